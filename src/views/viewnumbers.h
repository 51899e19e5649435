#pragma once

#include <QLocale>
#include <QString>

// A number typed in a view's field: in the user's locale, else in the C
// locale (a stored value read back); false when it is no number.
inline bool readNumber(const QString &text, double &value)
{
    bool ok = false;
    value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}
