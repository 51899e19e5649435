#pragma once

#include "errlog/krondel.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

// Reads every row of a statement straight from the connection's sqlite3
// handle into one flat, row-major list of cells: the fast load of a whole
// grid (100,000 rows), without QtSql's per-row bookkeeping. Values arrive
// as SQLite holds them: NULL as an invalid QVariant, integers as qlonglong,
// reals as double, text as QString, blobs as QByteArray.
struct RowSet
{
    QStringList columns;
    QList<QVariant> cells;

    qsizetype rowCount() const { return columns.isEmpty() ? 0 : cells.size() / columns.size(); }
    const QVariant &at(qsizetype row, qsizetype column) const
    {
        return cells.at(row * columns.size() + column);
    }
};

// Runs the statement with the values bound in order (user text always goes
// this way). On failure returns false and fills err (module suffix
// "RowReader - Function readRows").
bool readRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
              RowSet &out, ErrPair &err);
