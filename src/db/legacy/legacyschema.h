#pragma once

#include "errlog/krondel.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the conversion needs to know of a catalogue file's layout. Names of
// tables and columns that the conversion reads from the file itself (the
// lookup catalogues of a version-1 file) are only ever put into a statement
// after they were found here, as names of the file's own tables and columns.
class LegacySchema
{
public:
    explicit LegacySchema(const QSqlDatabase &db);

    bool hasTable(const QString &table);
    bool hasColumn(const QString &table, const QString &column);
    // The length a text column is declared with ("TEXT(50)" -> 50); 0 for
    // every other column.
    int textWidth(const QString &table, const QString &column);
    // Whether a column compares as a number (INTEGER, REAL or NUMERIC
    // affinity).
    bool isNumeric(const QString &table, const QString &column);

private:
    struct Column
    {
        QString name;
        QString type;
    };
    struct Table
    {
        QString name;
        QList<Column> columns;
    };
    const Table *table(const QString &name);
    const Column *column(const QString &table, const QString &column);

    QSqlDatabase m_db;
    QHash<QString, Table> m_tables; // by lower-case name
    bool m_loaded = false;
};

// The identifier quoted for a statement.
QString sqlName(const QString &identifier);

// Fills the error pair from a failed statement and adds the module suffix
// " (Modul DBMigrator - Function <procedure>)".
void failWith(ErrPair &err, qint32 number, const QString &description, const QString &procedure);
