#pragma once

// What another program does to the catalogue while a view has it open,
// through a connection of its own.

#include "db/dbconnection.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace OtherProgram {

// Deletes the entries of a category's main table; false when the engine
// refused.
inline bool deleteEntries(const QString &table, const QStringList &ids)
{
    const QString name = QStringLiteral("otherProgram");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        const QSqlDatabase main = QSqlDatabase::database(g_conMainDB, false);
        db.setDatabaseName(main.databaseName());
        db.setConnectOptions(main.connectOptions());
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)")
                            .arg(table, ids.join(QLatin1Char(','))));
            ok = ok && q.numRowsAffected() == ids.size();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace OtherProgram
