#pragma once

#include "db/dbfiles.h"
#include "db/schema/schema.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The layout of a database at the program's schema version, as the schema
// code builds it (in memory): the statements of its tables, indexes,
// triggers and views, its columns, and the rows a new file brings. The
// migration steps take from it what they add to an older file, so that a
// migrated file ends with the same tables, columns and views as a new one.
class ReferenceLayout
{
public:
    struct Column
    {
        QString name;
        QString type;
        bool notNull = false;
        QVariant defaultValue; // as written in the schema; null when none
    };

    struct Rows
    {
        QStringList columns;
        QList<QVariantList> values;
    };

    // The layout of a kind of file in a language, built once per program run.
    // On failure valid() is false and error() says why.
    static const ReferenceLayout &get(DbFiles::Kind kind, Schema::Language language);

    bool valid() const { return m_valid; }
    const QString &error() const { return m_error; }

    // The CREATE statement of a table, index, trigger or view ("" if none).
    QString statement(const QString &name) const;
    // CREATE TABLE of a table followed by its indexes and triggers.
    QStringList tableStatements(const QString &table) const;
    // The indexes of a table (CREATE INDEX statements).
    QStringList indexStatements(const QString &table) const;

    QList<Column> columns(const QString &table) const;
    // "[name] TYPE [NOT NULL] [DEFAULT value]": the column as ALTER TABLE
    // ... ADD COLUMN adds it ("" when the table has no such column).
    QString columnDefinition(const QString &table, const QString &column) const;
    // The Yes/No columns of a table, in column order (those its Boolean
    // triggers keep at -1/0).
    QStringList bitColumns(const QString &table) const;

    Rows rows(const QString &table) const;

private:
    ReferenceLayout() = default;
    void build(DbFiles::Kind kind, Schema::Language language);

    struct Object
    {
        QString type;
        QString name;
        QString table;
        QString sql;
    };

    bool m_valid = false;
    QString m_error;
    QList<Object> m_objects;
    QHash<QString, QList<Column>> m_columns;
    QHash<QString, Rows> m_rows;
};

// The statements of a table's Boolean triggers for the given Yes/No columns
// (none when the list is empty), exactly as the schema code writes them.
QStringList boolTriggerStatements(const QString &table, const QStringList &bitColumns);
