/*
 * Reads a database's tables and columns once and answers questions about them from memory, and
 * supplies the quoting and error helpers the conversion shares. The first call of table() loads
 * the whole layout; hasColumn, textWidth and isNumeric all reach it through column(). Names are
 * compared without regard to case, and tables or columns added after loading are not seen.
 */
#include "db/legacy/legacyschema.h"

#include "db/dberror.h"

#include <QRegularExpression>
#include <QSqlQuery>

LegacySchema::LegacySchema(const QSqlDatabase &db) : m_db(db) {}

const LegacySchema::Table *LegacySchema::table(const QString &name)
{
    // The flag is set before reading, so a failed read leaves an empty layout and is not repeated.
    // The hash is not changed after loading, which keeps the returned pointers valid as long as
    // the object lives.
    if (!m_loaded) {
        m_loaded = true;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        QStringList names;
        if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                  "AND name NOT LIKE 'sqlite_%'"))) {
            while (q.next())
                names << q.value(0).toString();
        }
        for (const QString &n : names) {
            Table t{n, {}};
            QSqlQuery info(m_db);
            if (info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(sqlName(n)))) {
                while (info.next())
                    t.columns << Column{info.value(1).toString(), info.value(2).toString()};
            }
            m_tables.insert(n.toLower(), t);
        }
    }
    const auto it = m_tables.constFind(name.toLower());
    return it == m_tables.cend() ? nullptr : &it.value();
}

const LegacySchema::Column *LegacySchema::column(const QString &tableName, const QString &column)
{
    const Table *t = table(tableName);
    if (!t || column.isEmpty())
        return nullptr;
    for (const Column &c : t->columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

bool LegacySchema::hasTable(const QString &name)
{
    return !name.isEmpty() && table(name) != nullptr;
}

bool LegacySchema::hasColumn(const QString &tableName, const QString &columnName)
{
    return column(tableName, columnName) != nullptr;
}

int LegacySchema::textWidth(const QString &tableName, const QString &columnName)
{
    const Column *c = column(tableName, columnName);
    if (!c)
        return 0;
    // TEXT(50), CHAR(50) and VARCHAR(50) give 50; a plain TEXT gives 0, meaning no declared limit.
    static const QRegularExpression declared(
        QStringLiteral("^\\s*(?:VAR)?(?:CHAR|TEXT)\\s*\\(\\s*(\\d+)\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = declared.match(c->type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

bool LegacySchema::isNumeric(const QString &tableName, const QString &columnName)
{
    const Column *c = column(tableName, columnName);
    if (!c)
        return false;
    // SQLite's affinity rules, in their order.
    const QString type = c->type.toUpper();
    // INT is tested first, so it wins over the text words; DATETIME or DECIMAL matches none of
    // them and counts as a number.
    if (type.contains(QLatin1String("INT")))
        return true;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("BLOB")) ||
        type.isEmpty())
        return false;
    return true;
}

// For example, a"b becomes "a""b".
QString sqlName(const QString &identifier)
{
    // Double quotes with doubled inner quotes: any name the file holds can
    // be written this way.
    return QLatin1Char('"') +
           QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void failWith(ErrPair &err, qint32 number, const QString &description, const QString &procedure)
{
    err.lngErrNo = number ? number : DbError::GeneralFailure;
    // The text is built before it is assigned, so description may be err.strErrDescr itself, as in
    // tavlin20.
    err.strErrDescr = Krondel::errorText(description, QStringLiteral("DBMigrator"),
                                         QStringLiteral("Function"), procedure);
}
