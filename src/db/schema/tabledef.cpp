/*
 * Turns table definitions into SQLite statements and runs them. createStatements() lists a table's
 * statements in the order they must run, execAll() executes such a list, and insertRows() then
 * fills a table. Both runners stop at the first failure and report it through err. Neither opens a
 * transaction, so what was written before a failure stays unless the caller rolls it back.
 */
#include "db/schema/tabledef.h"

#include "db/dberror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Schema {

// The brackets let names with a hyphen, such as CDDB-Server, stand as identifiers.
QString quoted(const QString &identifier)
{
    return QLatin1Char('[') + identifier + QLatin1Char(']');
}

namespace {

QString sqlType(const ColumnDef &c)
{
    switch (c.kind) {
    case ColKind::Counter:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColKind::Long:
    case ColKind::Integer:
    case ColKind::Byte:
    case ColKind::NullableBit:
        return QStringLiteral("INTEGER");
    case ColKind::Bit:
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case ColKind::Double:
        return QStringLiteral("REAL");
    case ColKind::Text:
        // SQLite does not enforce the number; it only records the width in the declared type.
        return c.width > 0 ? QStringLiteral("TEXT(%1)").arg(c.width) : QStringLiteral("TEXT");
    case ColKind::Memo:
    case ColKind::Date:
        return QStringLiteral("TEXT");
    case ColKind::Binary:
        return QStringLiteral("BLOB");
    }
    return QString();
}

bool isBit(const ColumnDef &c)
{
    return c.kind == ColKind::Bit || c.kind == ColKind::NullableBit;
}

} // namespace

QStringList createStatements(const TableDef &table)
{
    QStringList out;
    QStringList cols;
    QStringList bits;
    for (const ColumnDef &c : table.columns) {
        QString def = quoted(c.name) + QLatin1Char(' ') + sqlType(c);
        // Follows the type directly, so a Long column with "PRIMARY KEY" reads INTEGER PRIMARY KEY
        // and becomes an alias of the rowid.
        if (!c.constraint.isEmpty())
            def += QLatin1Char(' ') + c.constraint;
        cols << def;
        if (isBit(c))
            bits << quoted(c.name);
    }
    out << QStringLiteral("CREATE TABLE %1 (%2)")
               .arg(quoted(table.name), cols.join(QStringLiteral(", ")));
    for (const QString &index : table.indexes) {
        // Splits the definition at the parenthesis: "ix(a, b)" gives the name "ix", which is
        // quoted, and "(a, b)", which is taken over as it stands.
        const qsizetype paren = index.indexOf(u'(');
        out << QStringLiteral("CREATE INDEX %1 ON %2%3")
                   .arg(quoted(index.left(paren)), quoted(table.name), index.mid(paren));
    }
    if (!bits.isEmpty()) {
        // Jet stored every true value as -1 ("SET Zurück = 1" reads back as
        // -1); these triggers keep that rule, so comparisons with -1 hold.
        QStringList when;
        QStringList sets;
        for (const QString &b : bits) {
            // For NULL this test yields NULL, not true, so an empty NullableBit alone does not
            // fire the trigger.
            when << QStringLiteral("NEW.%1 NOT IN (0, -1)").arg(b);
            sets << QStringLiteral(
                        "%1 = CASE WHEN %1 IS NULL THEN NULL WHEN %1 = 0 THEN 0 ELSE -1 END")
                        .arg(b);
        }
        // Corrects all yes/no columns of the row at once: 1 becomes -1, while 0 and NULL stay.
        // Afterwards the WHEN condition no longer holds, so this update does not set off another
        // round. It finds the row by rowid, so the table must have one.
        const QString body = QStringLiteral("BEGIN UPDATE %1 SET %2 WHERE rowid = NEW.rowid; END")
                                 .arg(quoted(table.name), sets.join(QStringLiteral(", ")));
        out << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3 %4")
                   .arg(quoted(table.name + QStringLiteral("_bool_insert")), quoted(table.name),
                        when.join(QStringLiteral(" OR ")), body);
        out << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN %4 %5")
                   .arg(quoted(table.name + QStringLiteral("_bool_update")),
                        bits.join(QStringLiteral(", ")), quoted(table.name),
                        when.join(QStringLiteral(" OR ")), body);
    }
    return out;
}

bool execAll(QSqlDatabase &db, const QStringList &statements, ErrPair &err)
{
    QSqlQuery q(db);
    for (const QString &s : statements) {
        if (!q.exec(s)) {
            DbError::fill(err, q.lastError(), QStringLiteral("Schema"), QStringLiteral("Function"),
                          QStringLiteral("execAll"));
            // Adds the start of the failed statement, at most 200 characters, since a CREATE TABLE
            // can be very long.
            err.strErrDescr += QStringLiteral(" [") + s.left(200) + QLatin1Char(']');
            return false;
        }
    }
    return true;
}

bool insertRows(QSqlDatabase &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows, ErrPair &err)
{
    // Ends before the prepare, so with no rows neither the table nor the column names are checked.
    if (rows.isEmpty())
        return true;
    QStringList names;
    for (const QString &c : columns)
        names << quoted(c);
    QStringList marks(columns.size(), QStringLiteral("?"));
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(quoted(table), names.join(QStringLiteral(", ")),
                            marks.join(QStringLiteral(", "))))) {
        DbError::fill(err, q.lastError(), QStringLiteral("Schema"), QStringLiteral("Function"),
                      QStringLiteral("insertRows"));
        return false;
    }
    for (const QVariantList &row : rows) {
        // Binds by position: each row needs its values in the order and number of columns.
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row.at(i));
        if (!q.exec()) {
            DbError::fill(err, q.lastError(), QStringLiteral("Schema"), QStringLiteral("Function"),
                          QStringLiteral("insertRows"));
            err.strErrDescr += QStringLiteral(" [") + table + QLatin1Char(']');
            return false;
        }
    }
    return true;
}

} // namespace Schema
