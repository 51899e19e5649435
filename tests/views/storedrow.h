#pragma once

// An entry's row as the catalogue stores it: every column with the kind the
// engine keeps it as and its exact value, to tell that a save left columns
// as they were, a NULL or a fraction included.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace StoredRow {

// "column: kind value" for each column of the table's row of that key, but
// those in except.
inline QStringList of(const QString &connection, const QString &table, const QString &id,
                      const QStringList &except = {})
{
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery info(db);
    QStringList columns;
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return {QStringLiteral("ERROR no table ") + table};
    while (info.next()) {
        const QString column = info.value(1).toString();
        if (!except.contains(column))
            columns << column;
    }
    QStringList parts;
    for (const QString &column : std::as_const(columns))
        parts << QStringLiteral("typeof([%1]) || ' ' || quote([%1])").arg(column);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3")
                    .arg(parts.join(QStringLiteral(", ")), table, id)) ||
        !q.next())
        return {QStringLiteral("ERROR no entry ") + id};
    QStringList out;
    for (int c = 0; c < columns.size(); ++c)
        out << columns.at(c) + QStringLiteral(": ") + q.value(c).toString();
    return out;
}

} // namespace StoredRow
