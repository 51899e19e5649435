#pragma once

#include "common/filtertranslator.h"
#include "views/gridmodel.h"
#include "views/gridrecordset.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QHash>

#include <memory>
#include <vector>

class GridModel;
class QSqlDatabase;

// The grid rows of a run's entries, each read right after its entry was
// written, while the pages it touched are still in the engine's cache:
// read after the run they come from the file again, the pictures' pages
// too, which cost as much as the writes themselves.
struct EntryRows
{
    EntryRows();
    ~EntryRows();
    // The rows read, at most one for each entry.
    std::unique_ptr<GridModel> rows;
    // Each entry read: its row in rows, -1 when it read none (it left the
    // filter or is gone).
    QHash<QString, int> at;
    // The statement and values they were read with.
    QString statement;
    QVariantList values;
    // False once one of them may not show what the catalogue holds (a write
    // rolled back after its read, a read that failed): the run's rows are
    // then read after it.
    bool usable = true;
};

// A refresh of a run's rows worked out (SqlRecordSet::planEntries) before
// it is shown (applyEntries): a run that ends within its first pause does
// the work while it holds its writes back, and shows it once they are
// committed.
struct EntryRefresh
{
    EntryRefresh();
    ~EntryRefresh();
    // The grid's rows in their new order, of the grid and of fresh.
    std::vector<GridModel::Placed> rows;
    // The rows read; fresh is either own or the rows of the run's EntryRows.
    std::unique_ptr<GridModel> own;
    const GridModel *fresh = nullptr;
    bool planned = false;
    // Where the grid's row (0-based) goes, -1 where it leaves.
    int newRowOf(int row) const;
};

// The record set behind a category grid: the statement the view was opened
// on, the filter criteria of the tree (translated to a bound WHERE clause)
// and the sort, all applied by re-querying into the grid's model.
class SqlRecordSet : public GridRecordSet
{
public:
    explicit SqlRecordSet(GridModel *model) : m_model(model) {}

    // A new statement on a connection; filter and sort are dropped. Loads
    // the rows.
    bool open(const QString &connection, const QString &statement, const QVariantList &values,
              ErrPair &err);
    void close();
    bool isOpen() const { return m_open; }

    QString Filter() const override;
    bool setFilter(const QString &criteria, ErrPair &err) override;
    bool Requery(ErrPair &err) override;
    // Appends the row of the entry strID at the end of the grid, without
    // re-querying the others (its filter and sort are not applied).
    bool appendRow(const QString &strID, ErrPair &err);
    // Reads the row of the entry strID (0-based row of the grid) again.
    bool refreshRow(const QString &strID, int row, ErrPair &err);
    // After the entry strID was saved: reads its row alone with the filter
    // and puts it where a re-query would show it (row: its 0-based row), or
    // drops it when it left the filter (row -1). False, nothing changed,
    // when its place cannot be told without reading all rows (an order the
    // grid cannot compare, equal sort values the engine put in its order)
    // or the read failed (err set). A row given in `row` that shows the
    // entry spares the search for it.
    bool refreshEntry(const QString &strID, int &row, ErrPair &err);
    // The same for a new entry, whose key the grid cannot hold yet: its
    // row is placed without searching the grid for it.
    bool placeNewEntry(const QString &strID, int &row, ErrPair &err);
    // After a run over many entries: each entry's row as refreshEntry puts
    // it, the rows of entries that left the filter taken out together. False
    // when the place of one cannot be told or a read failed (err set): the
    // grid is then to be read again as a whole.
    // Rows the run read already (readEntryRow) are taken as read; the rows
    // of the entries in gone (known to be deleted) leave without a read.
    bool refreshEntries(const QStringList &ids, ErrPair &err, EntryRows *read = nullptr,
                        const QSet<QString> &gone = {});
    // refreshEntries in two steps: the rows read and placed into plan,
    // the grid left as it is; then put into the grid, which must not have
    // changed since (false, nothing changed, when plan does not fit it).
    // read must outlast plan.
    bool planEntries(const QStringList &ids, ErrPair &err, EntryRows *read,
                     const QSet<QString> &gone, EntryRefresh &plan);
    bool applyEntries(const EntryRefresh &plan);
    // Reads the entry's row as refreshEntries would, into rows.
    void readEntryRow(const QString &strID, EntryRows &rows) const;
    // The statement that reads one entry's row with the filter, its values
    // with the key's last (left null).
    QString entryStatement(QVariantList &values) const;

    // Sorts by the named result column, "ASC" or "DESC" ("" keeps the
    // order of the statement). Re-queries.
    bool setSort(const QString &column, const QString &order, ErrPair &err);
    // Sort without re-querying (the next Requery applies it).
    void setSortOnly(const QString &column, const QString &order);
    // Columns whose texts are lengths "hh:mm:ss" (two hour places at least,
    // no other leading zeros): sorted by them, a longer text is the longer
    // length, so they sort by their length first and then as texts.
    void setLengthColumns(const QStringList &columns) { m_lengthColumns = columns; }

    // The statement that reads the rows in the grid's order, and its values
    // (benchmarks, tests).
    QString currentStatement(QVariantList *values = nullptr) const;
    QString statement() const { return m_statement; }
    QString connection() const { return m_connection; }
    QString sortColumn() const { return m_sortColumn; }
    QString sortOrder() const { return m_sortOrder; }

private:
    // The order the rows come in, as far as a single row can be placed by
    // it: the record set's sort (ties by the key), else the statement's own
    // ORDER BY, each term a result column or an expression over them with
    // its collation and direction (ties by the key where the rows were
    // read so).
    struct Level
    {
        int column = -1;    // a result column, or
        QString expression; // an expression over them
        QList<int> columns; // the result columns it reads
        bool descending = false;
        QString collation;
    };
    struct Order
    {
        enum Kind { None, Sorted, Unknown } kind = None;
        QList<Level> levels;
        bool keyBreaksTies = false;
    };
    Order order() const;
    QString keyColumn() const;
    // The statement that reads the rows in the grid's order; keyTies: with
    // the key (the first result column, or key) after the statement's own
    // ORDER BY terms.
    QString statementFor(QVariantList *values, bool keyTies, QString key = QString()) const;
    // The rows of the current statement into the model.
    bool loadRows(ErrPair &err);
    bool sortsByLength() const;
    // The rows as the engine orders them (the grid cannot sort them itself).
    bool loadAsEngineOrders(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                            ErrPair &err);
    class RowOrder;
    // refreshEntry, and placeNewEntry with isNew.
    bool putEntry(const QString &strID, int &row, bool isNew, ErrPair &err);
    // The statement that reads one entry's row (kept prepared by the
    // statement cache: adding many entries reads one row each).
    QString rowStatement() const;

    GridModel *m_model;
    QString m_connection;
    QString m_statement;
    QVariantList m_values;
    QString m_criteria;
    SqlCondition m_condition;
    QString m_sortColumn;
    QString m_sortOrder;
    QStringList m_lengthColumns;
    // The loaded rows equal in the statement's own order follow in key
    // order (else the engine chose theirs).
    bool m_keyBreaksTies = false;
    bool m_open = false;
};
