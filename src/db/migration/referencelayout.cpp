/*
 * Builds the newest schema once for each file kind and language in an in-memory database and keeps
 * what it reads back from it. get() finds or creates the cached object, and build() fills it with
 * the CREATE statements from sqlite_master, the column descriptions and the rows of the tables.
 * The database is then closed, and the query methods answer from these lists and hashes alone.
 * build() has to end with m_valid set before the content may be used; otherwise m_error holds the
 * reason.
 */
#include "db/migration/referencelayout.h"

#include "db/schema/tabledef.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <map>
#include <memory>

namespace {

bool buildSchema(QSqlDatabase &db, DbFiles::Kind kind, Schema::Language language, ErrPair &err)
{
    switch (kind) {
    case DbFiles::Kind::Main:
        return Schema::createMainCatalogue(db, language, err);
    case DbFiles::Kind::User:
        return Schema::createUserSettings(db, language, err);
    case DbFiles::Kind::DVDArchiv:
        return Schema::createDVDArchiv(db, language, err);
    }
    return false;
}

} // namespace

const ReferenceLayout &ReferenceLayout::get(DbFiles::Kind kind, Schema::Language language)
{
    // The objects sit behind pointers and stay in the map until the program ends, so a returned
    // reference remains valid while other layouts are added. A failed build is kept as well and is
    // not tried again.
    static std::map<std::pair<int, int>, std::unique_ptr<ReferenceLayout>> cache;
    auto &slot = cache[{int(kind), int(language)}];
    if (!slot) {
        slot.reset(new ReferenceLayout);
        slot->build(kind, language);
    }
    return *slot;
}

void ReferenceLayout::build(DbFiles::Kind kind, Schema::Language language)
{
    // The random part keeps the connection name from replacing one that is already registered.
    const QString name = QStringLiteral("tavlin-reference-") + QUuid::createUuid().toString();
    {
        // The connection and its queries live in this inner block because removeDatabase() expects
        // that no object still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ErrPair err;
        if (!db.open()) {
            m_error = db.lastError().text();
        } else if (!db.transaction()) {
            m_error = db.lastError().text();
        } else if (!buildSchema(db, kind, language, err)) {
            m_error = err.strErrDescr;
            db.rollback();
        } else if (!db.commit()) {
            m_error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // Indexes that SQLite makes itself for a UNIQUE or PRIMARY KEY constraint have no SQL
            // text. They return with their CREATE TABLE and are left out here.
            q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                  "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                                  "ORDER BY rowid"));
            while (q.next())
                m_objects << Object{q.value(0).toString(), q.value(1).toString(),
                                    q.value(2).toString(), q.value(3).toString()};
            q.finish();
            for (const Object &o : std::as_const(m_objects)) {
                if (o.type != QLatin1String("table"))
                    continue;
                QList<Column> cols;
                QSqlQuery info(db);
                info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(Schema::quoted(o.name)));
                // The fields of table_info read here are 1 name, 2 type, 3 the NOT NULL flag and 4
                // the default as SQL text, which is null when the column has none.
                while (info.next())
                    cols << Column{info.value(1).toString(), info.value(2).toString(),
                                   info.value(3).toInt() != 0, info.value(4)};
                m_columns.insert(o.name, cols);

                Rows rows;
                QSqlQuery all(db);
                all.exec(
                    QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Schema::quoted(o.name)));
                // Taken before the first row is read, so an empty table still gets its column
                // names.
                const QSqlRecord record = all.record();
                for (int i = 0; i < record.count(); ++i)
                    rows.columns << record.fieldName(i);
                while (all.next()) {
                    QVariantList row;
                    for (int i = 0; i < record.count(); ++i)
                        row << all.value(i);
                    rows.values << row;
                }
                m_rows.insert(o.name, rows);
            }
            m_valid = true;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString ReferenceLayout::statement(const QString &name) const
{
    for (const Object &o : m_objects) {
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return o.sql;
    }
    return QString();
}

QStringList ReferenceLayout::tableStatements(const QString &table) const
{
    QStringList out;
    // The outer loop goes by type, so the table comes before its indexes and triggers wherever
    // they stand in m_objects.
    for (const QString &type :
         {QStringLiteral("table"), QStringLiteral("index"), QStringLiteral("trigger")}) {
        for (const Object &o : m_objects) {
            if (o.type == type && o.table.compare(table, Qt::CaseInsensitive) == 0)
                out << o.sql;
        }
    }
    return out;
}

QStringList ReferenceLayout::indexStatements(const QString &table) const
{
    QStringList out;
    for (const Object &o : m_objects) {
        if (o.type == QLatin1String("index") && o.table.compare(table, Qt::CaseInsensitive) == 0)
            out << o.sql;
    }
    return out;
}

QList<ReferenceLayout::Column> ReferenceLayout::columns(const QString &table) const
{
    // This lookup is by exact spelling, unlike statement(), which ignores case. An unknown table
    // gives an empty list.
    return m_columns.value(table);
}

QString ReferenceLayout::columnDefinition(const QString &table, const QString &column) const
{
    for (const Column &c : m_columns.value(table)) {
        if (c.name.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        // Example: name X, type TEXT, NOT NULL and default '' give "[X] TEXT NOT NULL DEFAULT ''".
        // The default is already SQL text with its quotes. SQLite refuses to add a NOT NULL column
        // without a default, so the schema must give one to any such column that a step adds.
        QString def = Schema::quoted(c.name) + QLatin1Char(' ') + c.type;
        if (c.notNull)
            def += QStringLiteral(" NOT NULL");
        if (!c.defaultValue.isNull())
            def += QStringLiteral(" DEFAULT ") + c.defaultValue.toString();
        return def;
    }
    return QString();
}

QStringList ReferenceLayout::bitColumns(const QString &table) const
{
    // The update trigger names every Yes/No column: "AFTER UPDATE OF [a], [b] ON".
    static const QRegularExpression updateOf(QStringLiteral("AFTER UPDATE OF (.*?) ON "));
    // The column list is read from the trigger text, so the pattern depends on how the schema code
    // words it. "[a], [b]" gives a and b. Without that trigger the text is empty and so is the
    // list.
    const QString sql = statement(table + QStringLiteral("_bool_update"));
    const QRegularExpressionMatch m = updateOf.match(sql);
    QStringList bits;
    if (!m.hasMatch())
        return bits;
    static const QRegularExpression name(QStringLiteral("\\[([^\\]]+)\\]"));
    auto it = name.globalMatch(m.captured(1));
    while (it.hasNext())
        bits << it.next().captured(1);
    return bits;
}

ReferenceLayout::Rows ReferenceLayout::rows(const QString &table) const
{
    return m_rows.value(table);
}

QStringList boolTriggerStatements(const QString &table, const QStringList &bitColumns)
{
    if (bitColumns.isEmpty())
        return {};
    // A throwaway table definition with just these columns lets the schema code write the
    // triggers; its CREATE TABLE is dropped by the prefix test below.
    Schema::TableDef def{table, {}, {}};
    for (const QString &b : bitColumns)
        def.columns << Schema::col(b, Schema::ColKind::Bit);
    QStringList out;
    for (const QString &s : Schema::createStatements(def)) {
        if (s.startsWith(QLatin1String("CREATE TRIGGER")))
            out << s;
    }
    return out;
}
