/*
 * Answers two questions about catalogued CDs from the main connection: whether a disc's TOC text
 * is present on a CD entry, and which CD number comes next.
 */
#include "views/audio/audiostore.h"

#include "db/dbconnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>

namespace AudioStore {

bool isDiscCatalogued(const QString &strAudioCDToc, bool &found, ErrPair &err)
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    q.prepare(
        QStringLiteral("SELECT AudioCDToc FROM tblAudioMain WHERE AudioCDToc = ? AND IsCD = -1"));
    q.addBindValue(strAudioCDToc);
    if (!q.exec()) {
        err.lngErrNo = 3001;
        err.strErrDescr = q.lastError().text();
        return false;
    }
    found = q.next();
    return true;
}

qint32 nextCDNumber()
{
    // Texts that are no whole number are passed over: 7, A3 and 12 give 13. A failed query leaves
    // 1, and the result stops at the largest qint32.
    qint64 next = 1;
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    if (q.exec(QStringLiteral("SELECT CDNr FROM tblCDNr"))) {
        while (q.next()) {
            bool ok = false;
            const qint64 n = q.value(0).toString().trimmed().toLongLong(&ok);
            if (ok && n > 0 && n + 1 > next)
                next = qMin<qint64>(n + 1, std::numeric_limits<qint32>::max());
        }
    }
    return qint32(next);
}

} // namespace AudioStore
