/*
 * Runs the SQL of one migration step inside a single transaction, which the constructor opens and
 * finish() commits or rolls back. Changes go through run(), reads through readValue() and
 * currentColumns(). The first error that reaches fail() clears m_ok, and from then on run() and
 * readValue() return without touching the database. A step can therefore be written as a plain
 * sequence of calls whose outcome is read once, from finish(). What is to be added is looked up in
 * the ReferenceLayout, which is held by reference and must outlive the step.
 */
#include "db/migration/migrationstep.h"

#include "db/dberror.h"
#include "db/migration/dbmigrator.h"
#include "db/schema/tabledef.h"
#include "platform/services.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString ModuleName = QStringLiteral("DBMigrator");

} // namespace

MigrationStep::MigrationStep(const QSqlDatabase &db, const QString &procedure,
                             const ReferenceLayout &layout)
    : m_db(db), m_procedure(procedure), m_layout(layout)
{
    // If one of these checks fails, m_inTransaction stays false, so neither the destructor nor
    // finish() tries to roll back a transaction that was not opened here.
    if (!m_layout.valid()) {
        fail(DbError::GeneralFailure, m_layout.error());
        return;
    }
    if (!m_db.isOpen()) {
        fail(DbError::ClosedObject,
             QStringLiteral("Operation is not allowed when the object is closed."));
        return;
    }
    if (!m_db.transaction()) {
        fail(DbError::fromSqlError(m_db.lastError()), m_db.lastError().databaseText());
        return;
    }
    m_inTransaction = true;
}

MigrationStep::~MigrationStep()
{
    // Covers a step that is left without finish(). finish() clears the flag once it has committed
    // or rolled back, so nothing is undone twice.
    if (m_inTransaction)
        m_db.rollback();
}

void MigrationStep::fail(qint32 number, const QString &description)
{
    // Callers go on after a failure, so a later call must not replace the error that started it.
    if (!m_ok)
        return;
    m_ok = false;
    m_errNo = number ? number : DbError::GeneralFailure;
    m_errDescr = description;
}

bool MigrationStep::run(const QString &sql, const QVariantList &values, bool ignoreErrors)
{
    if (!m_ok)
        return false;
    // Counted before the hook is asked: the first statement has number 1, and refused or ignored
    // ones count too. Reads through readValue() do not.
    ++m_statements;
    if (!DBMigratorHooks::statementAllowed(m_procedure, m_statements)) {
        if (!ignoreErrors)
            fail(DbError::GeneralFailure,
                 QStringLiteral("Statement %1 of the step was refused.").arg(m_statements));
        return false;
    }
    QSqlQuery q(m_db);
    bool done = q.prepare(sql);
    if (done) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        done = q.exec();
    }
    // With ignoreErrors the failure shows in the return value alone and m_ok stays true;
    // storeIcon() relies on this to log the failure and go on.
    if (!done && !ignoreErrors)
        fail(DbError::fromSqlError(q.lastError()), q.lastError().databaseText());
    return done;
}

void MigrationStep::exec(const QString &sql, const QVariantList &values)
{
    run(sql, values, false);
}

void MigrationStep::execIgnoringErrors(const QString &sql, const QVariantList &values)
{
    run(sql, values, true);
}

QVariant MigrationStep::readValue(const QString &sql, const QVariant &fallback,
                                  const QVariantList &values)
{
    // A failed step answers with the fallback, so callers must choose one that leads them to do
    // nothing harmful.
    if (!m_ok)
        return fallback;
    QVariant value;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool done = q.prepare(sql);
    if (done) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        done = q.exec();
    }
    if (!done) {
        Krondel::logError(DbError::fromSqlError(q.lastError()), q.lastError().databaseText(),
                          ModuleName, QStringLiteral("Function"), m_procedure);
        return fallback;
    }
    if (q.next())
        value = q.value(0);
    return value.isNull() ? fallback : value;
}

QStringList MigrationStep::currentColumns(const QString &table) const
{
    // Unlike readValue() this asks the database even after the step has failed, which is why its
    // callers in this class test m_ok first.
    QStringList names;
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(Schema::quoted(table)))) {
        while (q.next())
            names << q.value(1).toString();
    }
    return names;
}

void MigrationStep::createTable(const QString &table)
{
    const QStringList statements = m_layout.tableStatements(table);
    if (statements.isEmpty())
        fail(DbError::TableNotFound, QStringLiteral("The layout has no table %1.").arg(table));
    // The statements come with CREATE TABLE first, as the indexes and triggers need the table. For
    // an unknown table the list is empty and the loop does nothing.
    for (const QString &s : statements)
        exec(s);
}

void MigrationStep::createView(const QString &view)
{
    const QString sql = m_layout.statement(view);
    if (sql.isEmpty())
        fail(DbError::TableNotFound, QStringLiteral("The layout has no view %1.").arg(view));
    // After fail() this call returns at once, so the empty statement is not sent to the database.
    exec(sql);
}

void MigrationStep::createIndex(const QString &index)
{
    const QString sql = m_layout.statement(index);
    if (sql.isEmpty())
        fail(DbError::TableNotFound, QStringLiteral("The layout has no index %1.").arg(index));
    exec(sql);
}

void MigrationStep::dropView(const QString &view)
{
    // There is no IF EXISTS: a view that is missing ends the step.
    exec(QStringLiteral("DROP VIEW %1").arg(Schema::quoted(view)));
}

void MigrationStep::addColumns(const QString &table, const QStringList &columns)
{
    for (const QString &c : columns) {
        const QString def = m_layout.columnDefinition(table, c);
        if (def.isEmpty())
            fail(DbError::MissingParameter,
                 QStringLiteral("The layout has no column %1.%2.").arg(table, c));
        exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(Schema::quoted(table), def));
    }
    // The triggers name their columns one by one, so they have to be written anew after the table
    // has grown.
    refreshBoolTriggers(table);
}

void MigrationStep::refreshBoolTriggers(const QString &table)
{
    if (!m_ok)
        return;
    const QStringList present = currentColumns(table);
    QStringList bits;
    // The reference describes the newest version and may list Yes/No columns that this table gets
    // in a later step. The triggers may name only those present now.
    for (const QString &b : m_layout.bitColumns(table)) {
        if (present.contains(b, Qt::CaseInsensitive))
            bits << b;
    }
    // Both triggers are dropped by their fixed names, such as tblVideoMain_bool_insert, before new
    // ones are made. Without Yes/No columns the table ends with neither.
    exec(QStringLiteral("DROP TRIGGER IF EXISTS %1")
             .arg(Schema::quoted(table + QStringLiteral("_bool_insert"))));
    exec(QStringLiteral("DROP TRIGGER IF EXISTS %1")
             .arg(Schema::quoted(table + QStringLiteral("_bool_update"))));
    for (const QString &s : boolTriggerStatements(table, bits))
        exec(s);
}

void MigrationStep::rebuildTable(const QString &table)
{
    if (!m_ok)
        return;
    const QStringList old = currentColumns(table);
    QStringList kept;
    // Columns found in both definitions are kept, in the reference's order. A column the reference
    // lacks is lost with its values; one that is new there gets its default.
    for (const ReferenceLayout::Column &c : m_layout.columns(table)) {
        if (old.contains(c.name, Qt::CaseInsensitive))
            kept << Schema::quoted(c.name);
    }
    const QString copy = QStringLiteral("temp.[tavlin_rebuild_%1]").arg(table);
    const QString columns = kept.join(QStringLiteral(", "));
    // The key counter goes with the table; keep it, so that deleted keys are
    // not handed out again.
    const QVariant counter = readValue(
        QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), QVariant(), {table});
    exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(copy));
    // CREATE TABLE AS copies values but no keys, so the rowid is saved as an ordinary column and
    // written back below; other tables can go on referring to the rows.
    exec(QStringLiteral("CREATE TABLE %1 AS SELECT rowid AS [tavlin_rowid], %2 FROM %3")
             .arg(copy, columns, Schema::quoted(table)));
    // The old table must go before createTable(), because the new one takes its name. Its indexes
    // and triggers go with it and come back from the reference.
    exec(QStringLiteral("DROP TABLE %1").arg(Schema::quoted(table)));
    createTable(table);
    exec(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT [tavlin_rowid], %2 FROM %3 "
                        "ORDER BY [tavlin_rowid]")
             .arg(Schema::quoted(table), columns, copy));
    exec(QStringLiteral("DROP TABLE %1").arg(copy));
    // Example: keys up to 7 were handed out and rows 6 and 7 deleted. Copying leaves the counter
    // at 5, max(5, 7) sets it to 7, and the next key is 8. A table without a counter is skipped.
    if (!counter.isNull())
        exec(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
             {counter, table});
}

void MigrationStep::insertReferenceRows(const QString &table, const QStringList &columns,
                                        const std::function<bool(const QVariantHash &)> &filter)
{
    if (!m_ok)
        return;
    const ReferenceLayout::Rows rows = m_layout.rows(table);
    QStringList names;
    for (const QString &c : columns)
        names << Schema::quoted(c);
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(Schema::quoted(table), names.join(QStringLiteral(", ")),
                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    int inserted = 0;
    for (const QVariantList &values : rows.values) {
        QVariantHash row;
        // The filter sees the whole reference row, also the columns that are not inserted. A
        // column left out of the list, such as the key, is filled by the table itself.
        for (int i = 0; i < rows.columns.size(); ++i)
            row.insert(rows.columns.at(i), values.at(i));
        if (!filter(row))
            continue;
        QVariantList bound;
        // The lookup is by exact spelling; a name the reference row does not have would be bound
        // as NULL.
        for (const QString &c : columns)
            bound << row.value(c);
        exec(sql, bound);
        ++inserted;
    }
    // No accepted row means that a name in the step no longer matches the reference, which would
    // otherwise pass unnoticed.
    if (inserted == 0)
        fail(DbError::RowRefused, QStringLiteral("The layout has no such rows in %1.").arg(table));
}

void MigrationStep::storeIcon(const QString &table, const QString &keyColumn, const QString &key,
                              const QString &file)
{
    if (!m_ok)
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        Krondel::logError(53, f.errorString() + QStringLiteral(" (") + file + QLatin1Char(')'),
                          ModuleName, QStringLiteral("Function"), m_procedure);
        return;
    }
    const QByteArray bytes = f.readAll();
    // Event handlers that run here find the step's transaction still open.
    Services::events().processEvents();
    if (!run(QStringLiteral("UPDATE %1 SET [Icon] = ? WHERE %2 = ?")
                 .arg(Schema::quoted(table), Schema::quoted(keyColumn)),
             {bytes, key}, true))
        Krondel::logError(DbError::GeneralFailure,
                          QStringLiteral("The picture could not be stored (%1).").arg(file),
                          ModuleName, QStringLiteral("Function"), m_procedure);
    Services::events().processEvents();
}

bool MigrationStep::finish(const QString &version, ErrPair &err)
{
    // The version is written in the same transaction as the changes, so the file cannot show the
    // new number without them.
    if (!version.isEmpty())
        exec(QStringLiteral("UPDATE tblVersion SET Version = ? WHERE ID = 1"), {version});
    if (m_ok && m_inTransaction) {
        if (m_db.commit()) {
            // Cleared only after a successful commit; a failed one leaves it set, so that the
            // rollback below runs.
            m_inTransaction = false;
        } else {
            fail(DbError::fromSqlError(m_db.lastError()), m_db.lastError().databaseText());
        }
    }
    if (m_ok)
        return true;
    if (m_inTransaction) {
        m_db.rollback();
        m_inTransaction = false;
    }
    err.lngErrNo = m_errNo;
    err.strErrDescr =
        Krondel::errorText(m_errDescr, ModuleName, QStringLiteral("Function"), m_procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}
