#include "views/storesupport.h"

#include "db/dbconnection.h"
#include "db/dberror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace StoreSupport {

QSqlDatabase mainDb()
{
    return QSqlDatabase::database(g_conMainDB, false);
}

bool fail(ErrPair &err, const QSqlError &e, const QString &module, const char *procedure)
{
    err.lngErrNo = e.isValid() ? DbError::fromSqlError(e) : DbError::ClosedObject;
    if (err.lngErrNo == 0)
        err.lngErrNo = DbError::GeneralFailure;
    err.strErrDescr = Krondel::errorText(
        e.isValid() && !e.text().isEmpty()
            ? e.text()
            : QStringLiteral("Operation is not allowed when the object is closed."),
        module, QStringLiteral("Function"), QString::fromLatin1(procedure));
    return false;
}

CachedStatement entryStatement(const QString &table)
{
    return StatementCache::prepare(
        mainDb(), QStringLiteral("SELECT %1.*, tblCover.Name AS CoverName FROM %1 "
                                 "LEFT JOIN tblCover ON tblCover.ID = %1.nCover WHERE %1.ID = ?")
                      .arg(table));
}

bool readEntry(QSqlQuery &q, const QString &strID, const QString &module, ErrPair &err)
{
    q.addBindValue(strID.toLongLong());
    if (!q.exec())
        return fail(err, q.lastError(), module, "load");
    if (!q.next()) {
        err.lngErrNo = 3021;
        err.strErrDescr = Krondel::errorText(
            QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
            module, QStringLiteral("Function"), QStringLiteral("load"));
        return false;
    }
    return true;
}

} // namespace StoreSupport
