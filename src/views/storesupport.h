#pragma once

#include "db/statementcache.h"
#include "errlog/krondel.h"
#include "views/datamark.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QSqlError;
class QSqlQuery;
class QSqlRecord;
class WriteScope;

// What the views' data objects share around their queries on the main
// catalogue.
namespace StoreSupport {

// The main catalogue's connection, not opened again when it is closed.
QSqlDatabase mainDb();

// Fills err from a failed query (a connection that is closed or gone gives
// the closed-object number and text) and returns false; module names the
// data object in the error text.
bool fail(ErrPair &err, const QSqlError &e, const QString &module, const char *procedure);

// Fills err for a write scope that could not be opened or committed and
// returns false: the engine's reason is the scope's own, the connection's
// last error belongs to another statement (empty after a refused BEGIN).
bool scopeFailed(ErrPair &err, const WriteScope &scope, const QString &module,
                 const char *procedure);

// The cached statement on the main catalogue that reads one entry of a
// category's main table, with the name of its cover as CoverName, and its
// text (the key its one value).
CachedStatement entryStatement(const QString &table);
QString entrySql(const QString &table);

// Runs entryStatement's q for the entry of that key and places it on the
// row; a failed query or a missing entry fills err (procedure "load") and
// returns false.
bool readEntry(QSqlQuery &q, const QString &strID, const QString &module, ErrPair &err);

// Reads the entry of that key with q, a cached statement that selects one
// table's row by its key, into row: one field a column, the values as the
// engine holds them (NULL as a null value, whole numbers as qlonglong,
// fractions as double, text as QString, a picture as QByteArray). Straight
// from the engine: the driver describes every column anew for each row,
// which cost a run over many entries more than the read. A failed query or
// a missing entry fills err (procedure "load") and returns false. shape,
// when given, takes the number of the row's fields (not 0): rows of one
// number have fields of the same names in the same order. values, when
// given, takes the row's values too, in the order of its fields: reading
// them from the record copies a field for every value.
bool readEntryRow(CachedStatement &q, const QString &strID, const QString &module, QSqlRecord &row,
                  ErrPair &err, quint64 *shape = nullptr, QVariantList *values = nullptr);

// The number err takes for an entry that is no longer in the catalogue
// (another program deleted it): a run over many entries passes over it.
constexpr qint32 EntryGone = 3021;
// Fills err for an entry that is gone, in the user's language, and returns
// false.
bool entryGone(ErrPair &err, const QString &module, const char *procedure);

// The positions of a record's fields by name, letter case ignored, as
// QSqlRecord::indexOf finds them, without comparing the name with every
// field before it: each search starts after the field found last, so that
// names asked in the record's order are found at the first comparison.
// Two fields of one name are not told apart.
class FieldIndex
{
public:
    explicit FieldIndex(const QSqlRecord &record);
    // -1 when the record has no such field.
    int operator()(const QString &name) const;

private:
    QStringList m_names;
    mutable qsizetype m_next = 0;
};

// The positions of named columns in rows, found as FieldIndex finds them
// when asked in the order given (-1 for a column the row has none of). They
// are found again only for a row whose fields are named otherwise than
// those of the row before: the rows of a run come from one statement, and
// searching each row's fields by name cost a run over many entries as much
// as the engine's read.
class ColumnPositions
{
public:
    explicit ColumnPositions(const QStringList &names);
    // shape: readEntryRow's number of the row's fields, 0 when not known
    // (the row's fields are then compared by name).
    const QList<int> &in(const QSqlRecord &row, quint64 shape = 0) const;

private:
    QStringList m_names;
    mutable QStringList m_fields; // of the row the positions were found for
    mutable quint64 m_shape = 0;  // and its number, when known
    mutable QList<int> m_positions;
    mutable bool m_found = false;
};

// Whether a value the engine gave for a column is the value a statement
// binding `bound` would store there: both NULL (a null text or picture
// binds NULL), the same bytes, the same text, or the same number. Values of
// different kinds (a number and a text) count as different.
bool sameStoredValue(const QVariant &stored, const QVariant &bound);

// The number err takes for a save refused because another program changed
// fields of the entry, since the panel read it, that the user changed too.
constexpr qint32 ChangedByAnother = 3197;

// What a single save does with such fields: Refuse writes nothing and
// fails with ChangedByAnother, naming them in columns; Mine writes the
// user's values over them; Theirs leaves them as the other program wrote
// them and writes the user's other changes.
struct OtherChanges
{
    enum class Take { Refuse, Mine, Theirs };
    Take take = Take::Refuse;
    // The columns both changed.
    QStringList columns;
    // Whether another program changed any column since the read: what the
    // panel shows is then read again after the save.
    bool any = false;
};

// The main catalogue's mark as it stands (not known when the connection
// cannot tell).
DataMark dataMark();

// A save's values of the columns names, in the form the save binds: as
// the entry was read, as the panel has them, and those of a row (of all
// columns or of some: a column the row lacks gives an empty value).
// readMark: dataMark() as it was before the entry was read.
struct SaveValues
{
    const QStringList &names;
    const QVariantList &then;
    const QVariantList &now;
    std::function<QVariantList(const QSqlRecord &row)> valuesOf;
    DataMark readMark = {};
};
// Weighs a save of the entry strID against its row in table as it is
// stored now, read here (inside the save's write transaction). changed are
// the positions the save writes, compared only where compared(position)
// holds. With values.readMark known, nothing is read while the catalogue's
// mark stands; else only the columns written are read, and others.any
// holds (whatever else changed, the panel reads it again). Without it the
// whole row is read and compared. Fills others and, for
// Theirs, takes the fields both changed out of changed. False (err filled)
// when the row cannot be read, or others.take is Refuse and there are such
// fields.
bool weighOtherChanges(const QString &table, const QString &strID, const SaveValues &values,
                       QList<qsizetype> &changed, OtherChanges &others, ErrPair &err,
                       const QString &module, const std::function<bool(qsizetype)> &compared = {});

// The mark a record read with mark `read` takes once its save wrote it
// (inside the save's transaction): the catalogue's as it stands when the
// save found `read` standing, else none.
DataMark markAfterSave(const DataMark &read, const OtherChanges *others);

} // namespace StoreSupport
