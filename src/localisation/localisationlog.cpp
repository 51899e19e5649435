/*
 * Hands each entry to the observer, if one is set, and then to the error log.
 */
#include "localisation/localisationlog.h"

#include "errlog/krondel.h"

namespace {
LocalisationLog::Observer &observer()
{
    // Created on first use, so static initialisation order cannot matter.
    static LocalisationLog::Observer o;
    return o;
}
} // namespace

namespace LocalisationLog {

void write(qint32 number, const QString &text, qint32 line, const QString &product)
{
    if (observer())
        observer()(number, text, product);
    clsKrondel().ErrLog(number, text, line, product);
}

void setObserver(Observer o)
{
    observer() = std::move(o);
}

} // namespace LocalisationLog
