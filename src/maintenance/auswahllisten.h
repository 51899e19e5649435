#pragma once

#include "errlog/krondel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// One editable lookup list of a category, as a row of the list catalogue
// "qry" + key + "Auswahldaten" names it.
struct AuswahlListe
{
    QString VisibleTableName;
    QString RealTableName;
    QString LinkColName;
    QString OrderColName;
    QString mTableName; // video only; empty for a single-valued field
};

// A column that holds IDs of a lookup table. In a link table the rows are
// pairs of an entry and a value (IDVideo, column).
struct ListReference
{
    QString table;
    QString column;
    bool linkTable = false;

    bool operator==(const ListReference &) const = default;
};

// The lookup lists of the catalogue and the changes of their values. Every
// change runs in one transaction on the main catalogue: a failing statement
// leaves the file as it was.
namespace AuswahlListen {

// The lists of the category (ordered by VisibleTableName).
bool readCatalogue(const QString &key, QList<AuswahlListe> &lists, ErrPair &err);

// Every column of the catalogue that refers to the list's table: the
// entries of all categories whose catalogue names the table, the link
// tables, My DVDs and the lending history for borrowers and the DVD
// archive's own lists.
QList<ListReference> references(const AuswahlListe &list, ErrPair &err);

// ID and value of every row, sorted by value; numeric when the value
// column holds numbers.
bool readEntries(const AuswahlListe &list, QList<QPair<QString, QString>> &entries, bool &numeric,
                 ErrPair &err);

// Whether a row holds the value (letter case ignored for text, as a number
// for a numeric list; a text that is no number fails).
bool valueExists(const AuswahlListe &list, const QString &value, bool numeric, bool &exists,
                 ErrPair &err);

// The number of rows (entries, link pairs, lending records) that use the
// value.
bool useCount(const AuswahlListe &list, qint64 id, qint64 &number, ErrPair &err);

// Writes the new value into the row.
bool rename(const AuswahlListe &list, qint64 id, const QString &value, ErrPair &err);

// Moves every use of oldId to newId (when newId is valid and not oldId;
// link pairs that would be there twice are dropped), then, with
// blnDelete, clears what still uses oldId and deletes the value.
bool relinkAndDelete(const AuswahlListe &list, qint64 oldId, const QVariant &newId, bool blnDelete,
                     ErrPair &err);

// Deletes the values no reference uses. With blnKeepGenres a genre list
// keeps its IDs up to the category's limit (126 audio, 53 otherwise); the
// source list always keeps the fixed keys 1, 2, 5, 6 and the sources named
// like a drive type. before and after are the row counts.
bool cleanUp(const QString &key, const AuswahlListe &list, bool blnKeepGenres, qint64 &before,
             qint64 &after, ErrPair &err);

// The ID limit of the predefined genres of a category.
int genreLimit(const QString &key);

} // namespace AuswahlListen
