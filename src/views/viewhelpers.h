#pragma once

#include "errlog/krondel.h"
#include "platform/services.h"

#include <QString>

// Small helpers the views' sources share.
namespace ViewHelpers {

// Lets the waiting window events run.
inline void pump()
{
    Services::events().processEvents();
}

// Compares two texts without regard to case.
inline bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Completes the error text with module, kind and procedure and logs it.
inline void logError(ErrPair &err, const QString &module, const QString &kind,
                     const QString &procedure)
{
    err.strErrDescr = Krondel::errorText(err.strErrDescr, module, kind, procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

// A yes/no value as the user reads it, in the program's language.
inline QString yesNo(bool value)
{
    return value ? GetString(64110, QStringLiteral("Ja")) : GetString(64111, QStringLiteral("Nein"));
}

} // namespace ViewHelpers
