#pragma once

#include "errlog/krondel.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The schema is code: each table is a list of column definitions in the
// order of the file format, and the CREATE statements are made from it.
namespace Schema {

// Column kinds of the catalogue files and their SQLite form:
// Counter  INTEGER PRIMARY KEY AUTOINCREMENT   (auto-numbered key)
// Long, Integer, Byte -> INTEGER; Double -> REAL; Text, Memo -> TEXT;
// Date -> TEXT "YYYY-MM-DD HH:MM:SS"; Binary -> BLOB;
// Bit  -> INTEGER NOT NULL DEFAULT 0, kept at -1/0 by triggers;
// NullableBit -> INTEGER without default (settings rows, whose NULL reads
// as the setting's own default), kept at -1/0 by the same triggers.
enum class ColKind {
    Counter,
    Long,
    Integer,
    Byte,
    Double,
    Text,
    Memo,
    Date,
    Binary,
    Bit,
    NullableBit
};

struct ColumnDef
{
    QString name;
    ColKind kind;
    int width = 0;      // text columns: the length the program cuts at (0: none given)
    QString constraint; // "NOT NULL", "UNIQUE", "PRIMARY KEY", "REFERENCES t(ID)", "DEFAULT (...)"
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    // Index definitions: "indexName(col, ...)" -> CREATE INDEX indexName ON table(col, ...).
    QStringList indexes;
};

inline ColumnDef col(const QString &name, ColKind kind, int width = 0,
                     const QString &constraint = QString())
{
    return ColumnDef{name, kind, width, constraint};
}

// The statements that create a table, its indexes and its Boolean triggers.
QStringList createStatements(const TableDef &table);

// Runs statements in order; the first failure fills err (module "Schema")
// and stops.
bool execAll(QSqlDatabase &db, const QStringList &statements, ErrPair &err);

// Inserts rows (values in column order) with one prepared statement.
bool insertRows(QSqlDatabase &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows, ErrPair &err);

// Quotes an identifier for SQL ("[name]").
QString quoted(const QString &identifier);

} // namespace Schema
