#pragma once

#include "errlog/krondel.h"
#include "views/pagedbuffer.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <vector>

class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

// The rows of a category grid: every cell of a statement's result as text,
// kept in one UTF-8 pool with offsets per row (no QVariant or QString per
// cell), both in pages of their own, so that 100,000 rows load near the
// speed of the engine and stay small. Column 0 is the row's key. The grid's
// sorting and filtering re-query (SqlRecordSet); where the order names
// result columns the model sorts the rows it read itself (loadSorted), in
// the order the engine would give them.
//
// A row's cells lie together in the pool, with a run of its own of
// columns + 1 offsets (each cell's start, then its end), a "slot". A saved
// row takes a new range at the pool's end and the other rows stay where
// they are; a row moved, inserted or removed only moves its slot number in
// the row order. The ranges no row uses any more are gathered up once they
// take a good share of the pool, so that a save costs the same in a grid of
// 10,000 rows as in one of 300,000.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the rows by those of the statement (values bound in order).
    // On failure the model keeps its rows and err holds the engine's error.
    bool load(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
              ErrPair &err);
    // The same three through a statement the caller keeps prepared (a query
    // on the connection that is read many times); it is left reset.
    bool load(const QSqlQuery &prepared, const QVariantList &values, ErrPair &err);
    bool appendRows(const QSqlQuery &prepared, const QVariantList &values, ErrPair &err);
    // A term of an order the model puts its rows in itself, as the
    // engine's ORDER BY of that result column does: NULL first, then
    // numbers by value, then texts, compared by the case- and accent-blind
    // collation (noCase) or byte by byte; descending turns all of it round.
    struct SortTerm
    {
        QString column;
        bool descending = false;
        bool noCase = true;
        // Texts compare by their length first (lengths "hh:mm:ss").
        bool byLength = false;
    };
    enum class SortedLoad { Done, Failed, Refused };
    // Loads the rows of a statement that has no order of its own and sorts
    // them by the terms; rows equal in every term keep the order they were
    // read in, as the engine's sort keeps them. Refused, the rows kept and
    // err empty, when a term names no single result column or a term's
    // column holds a blob (the engine's ORDER BY is the way then); Failed
    // as load() fails.
    SortedLoad loadSorted(const QSqlDatabase &db, const QString &statement,
                          const QVariantList &values, const QList<SortTerm> &terms, ErrPair &err);
    bool replaceRow(int row, const QSqlQuery &prepared, const QVariantList &values, ErrPair &err);
    // Appends the rows of a statement with the same columns (a new entry
    // joins the grid without reading all rows again). False, rows kept,
    // when it fails or its columns differ.
    bool appendRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                    ErrPair &err);
    // Replaces row (0-based) by the one row of a statement with the same
    // columns (a saved entry shows its new values without a reload).
    bool replaceRow(int row, const QSqlDatabase &db, const QString &statement,
                    const QVariantList &values, ErrPair &err);
    // Puts the one row of `one` (same columns) at row `to` of the grid:
    // a new row when `from` is -1, else row `from` replaced and moved there.
    // `to` counts the rows without `from`.
    bool putRow(int from, int to, const GridModel &one);
    // A row of the grid after a run over many entries: an old row
    // (0-based) kept as it is (fresh -1) or given the cells of row `fresh`
    // of the fresh rows, or a new row from them (row -1).
    struct Placed
    {
        int row = -1;
        int fresh = -1;
    };
    // The rows in a new order in one go: old rows not listed leave. The
    // views are told once, by a layout change where the same rows only
    // change places or cells, else by a reset. False, nothing changed, when
    // an old row comes twice or a fresh row does not fit.
    bool rearrange(const std::vector<Placed> &rows, const GridModel &fresh);
    // Drops one row (0-based).
    void removeRowAt(int row);
    // Drops the rows (0-based, any order) in one go: the views read the
    // model anew, as after a load.
    void dropRows(QList<int> rows);
    // Empties the model; with columns the header stays.
    void clearRows();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A cell's stored text (what filters and sorting compare); the display
    // role gives it as shownText() makes it.
    QString text(int row, int column) const;
    // A stored text as the grid shows it in a column of these kinds: a date
    // in the short date form, a fraction with the decimal sign of the
    // program's language, a yes/no value as the language's word.
    static QString shownText(const QString &stored, quint8 kinds);
    // A cell's UTF-8 bytes, valid until the rows change.
    QByteArrayView cell(int row, int column) const;

    // The storage types a column held in the rows read so far, as bits.
    enum Kind : quint8 {
        KindNull = 1,
        KindNumber = 2,
        KindText = 4,
        KindEmptyText = 8,
        KindBlob = 16,
        // A yes/no column of the catalogue (-1/0), shown as a word.
        KindYesNo = 32,
        // A fraction whose stored text (the engine's, 15 digits) does not
        // give its value back: each such cell's value is kept beside it.
        KindInexact = 64
    };
    quint8 columnKinds(int column) const
    {
        return column >= 0 && size_t(column) < m_kinds.size() ? m_kinds[size_t(column)] : 0;
    }
    // A cell's storage type as the engine gave it (SQLITE_INTEGER,
    // SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL): an empty cell
    // may be NULL, the empty text or a blob (whose bytes are not kept), a
    // number's digits may be a text.
    int cellType(int row, int column) const;
    // A fraction cell's value as the engine holds it, where the stored text
    // (which the grid shows) may round it: 0.1 + 0.2 comes after 0.3.
    double fraction(int row, int column) const;
    // Whether a cell holds what row otherRow of other holds in the same
    // column: the same bytes, storage type and value.
    bool sameCell(int row, int column, const GridModel &other, int otherRow) const;
    QString id(int row) const { return text(row, 0); }
    // The first row whose key equals strID (letter case ignored), or -1.
    int rowOfId(const QString &strID) const;
    // The first row of each key (exactly as given; -1 where none), from one
    // pass over the keys.
    QHash<QString, int> rowsOfIds(const QStringList &ids) const;
    // How often all rows' keys were read to find rows (rowOfId, rowsOfIds):
    // what a run over many entries costs beyond its own rows.
    int keyScans() const { return m_keyScans; }
    const QStringList &columns() const { return m_columns; }

    // The column shaded as the sort column (-1: none).
    void setShadedColumn(int column);
    int shadedColumn() const { return m_shaded; }

    // Bytes the rows take (pool, offsets and row order).
    qsizetype memoryUse() const;

private:
    // The pool's bytes; an empty text (never null) while nothing is stored.
    const char *poolData() const { return m_pool.data() ? m_pool.data() : ""; }
    size_t stride() const { return size_t(m_columns.size()) + 1; }
    size_t slotOf(int row) const { return m_order.empty() ? size_t(row) : m_order[size_t(row)]; }
    // Where the offsets of a row's slot begin.
    size_t firstOffset(int row) const { return slotOf(row) * stride(); }
    quint32 rowBytes(int row) const
    {
        const size_t first = firstOffset(row);
        return m_offsets[first + stride() - 1] - m_offsets[first];
    }
    // The row order as slot numbers, written out (it is implied while the
    // rows lie in their slots' order).
    void spellOutOrder();
    // Appends the cells of row `row` of `from` as a new slot; its number.
    quint32 appendSlot(const GridModel &from, int row);
    // Gives row `row` the cells of row 0 of `one`, at the pool's end.
    void rewriteRow(int row, const GridModel &one);
    // Gives a slot the cells of row fromRow of `from`, at the pool's end.
    void rewriteSlot(size_t slot, const GridModel &from, int fromRow);
    // Gathers the pool and offsets up in row order when unused ranges take
    // a good share of them.
    void compactIfWasteful();
    void compact();
    // Binds, reads every row of the statement into the model and resets it.
    // With terms, sorts the rows by them; refused (and false, err empty)
    // when it cannot.
    bool readRows(sqlite3 *h, sqlite3_stmt *stmt, const QVariantList &values, ErrPair &err,
                  const QList<SortTerm> *terms = nullptr, bool *refused = nullptr);
    bool appendFrom(const GridModel &extra, ErrPair &err);
    bool replaceFrom(int row, const GridModel &one);
    void mergeKinds(const GridModel &other);
    // Whether a column of these kinds has one storage type for its empty
    // cells and one for the others, so that a cell's text tells its type.
    static bool kindsTellTypes(quint8 kinds);
    // The value kept for a slot's cell of column c; NaN where its text
    // gives it.
    double keptFraction(size_t slot, int c) const;

    QStringList m_columns;
    PagedBuffer<char> m_pool;
    PagedBuffer<quint32> m_offsets; // slots * (columns + 1)
    PagedBuffer<quint32> m_order;   // row -> slot; empty: row r is slot r
    std::vector<quint8> m_kinds;    // per column
    // Per column whose kinds do not tell a cell's type (NULL beside the
    // empty text, numbers beside texts): each slot's type; else empty.
    std::vector<std::vector<quint8>> m_types;
    // Per column of KindInexact: each slot's value, NaN where the text
    // gives it; else empty.
    std::vector<std::vector<double>> m_exact;
    size_t m_slots = 0;
    size_t m_unusedBytes = 0; // pool bytes of no row
    size_t m_unusedSlots = 0; // slots of no row
    int m_rows = 0;
    int m_shaded = -1;
    mutable int m_keyScans = 0;
};
