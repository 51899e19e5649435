#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class QSqlDatabase;

// The orders in which the lookup lists and the tree's value nodes are read
// from their tables, so that values added later can be put in their place
// without reading a whole table again, and what a table holds now against
// what was read from it before.
namespace LookupOrder {

// As SQLite orders texts without a collation: by code point.
int compareBinary(QStringView a, QStringView b);
// As "ORDER BY IsNumeric(v), Val(v), v" orders texts: those that read as
// numbers first, then by their number, then by code point.
int compareCDNr(QStringView a, QStringView b);

// Rows of a lookup table, its highest key and whether every value is a
// text (no NULL, no number): only texts are ordered as above. Read through
// the table's index on its value column, without reading every row.
struct TableState
{
    qint64 rows = 0;
    qint64 maxId = 0;
    bool allText = true;
};
bool readState(const QSqlDatabase &db, const QString &table, const QString &column,
               TableState &state);

struct Row
{
    qint64 id = 0;
    QString value;
};
// The rows whose key is above afterId, by key; false when the table cannot
// be read or one of them holds no text.
bool readRowsAfter(const QSqlDatabase &db, const QString &table, const QString &column,
                   qint64 afterId, QList<Row> &rows);

} // namespace LookupOrder
