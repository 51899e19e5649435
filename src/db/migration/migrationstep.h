#pragma once

#include "db/migration/referencelayout.h"
#include "errlog/krondel.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

// One migration step on one open connection: its statements run in one
// transaction, so a step that fails leaves the file exactly at the version
// before it. The first failing statement ends the step; later calls do
// nothing. finish() writes the new version, commits, and on failure rolls
// back, logs and fills the error pair with the step's module suffix
// " (Modul DBMigrator - Function <step>)".
class MigrationStep
{
public:
    MigrationStep(const QSqlDatabase &db, const QString &procedure, const ReferenceLayout &layout);
    ~MigrationStep();
    MigrationStep(const MigrationStep &) = delete;
    MigrationStep &operator=(const MigrationStep &) = delete;

    bool ok() const { return m_ok; }
    const QSqlDatabase &database() const { return m_db; }

    // One statement, values bound in order.
    void exec(const QString &sql, const QVariantList &values = {});
    // A statement whose failure the step skips (logged nowhere, as asked).
    void execIgnoringErrors(const QString &sql, const QVariantList &values = {});
    // The first value of the first row; the fallback when there is none, it
    // is NULL, or the read fails (a failed read is logged, never ends the
    // step).
    QVariant readValue(const QString &sql, const QVariant &fallback,
                       const QVariantList &values = {});

    // Layout changes taken from the reference layout.
    void createTable(const QString &table); // with its indexes and Boolean triggers
    void createView(const QString &view);
    void createIndex(const QString &index);
    void dropView(const QString &view);
    // Appends columns in the given order, then renews the table's Boolean
    // triggers so that new Yes/No columns are kept at -1/0 too.
    void addColumns(const QString &table, const QStringList &columns);
    // Gives a table the reference's definition (column types and
    // constraints), keeping its rows, their keys and the key counter.
    void rebuildTable(const QString &table);
    // Inserts the reference's rows of a table that the filter accepts
    // (given the row as column name -> value), the given columns only; the
    // step fails when the reference has none.
    void insertReferenceRows(const QString &table, const QStringList &columns,
                             const std::function<bool(const QVariantHash &row)> &filter);
    // Stores a picture file as the Icon of the rows whose keyColumn equals
    // key. A missing or unreadable file is logged and the step goes on.
    void storeIcon(const QString &table, const QString &keyColumn, const QString &key,
                   const QString &file);

    // The columns the table has now ("" list when it does not exist).
    QStringList currentColumns(const QString &table) const;

    // Writes version (when not empty) into tblVersion row 1 and commits.
    bool finish(const QString &version, ErrPair &err);

private:
    bool run(const QString &sql, const QVariantList &values, bool ignoreErrors);
    void fail(qint32 number, const QString &description);
    void refreshBoolTriggers(const QString &table);

    QSqlDatabase m_db;
    QString m_procedure;
    const ReferenceLayout &m_layout;
    bool m_ok = true;
    bool m_inTransaction = false;
    int m_statements = 0;
    qint32 m_errNo = 0;
    QString m_errDescr;
};
