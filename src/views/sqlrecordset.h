#pragma once

#include "common/filtertranslator.h"
#include "views/gridrecordset.h"

#include <QString>
#include <QVariantList>

class GridModel;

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

    // Sorts by the named result column, "ASC" or "DESC" ("" keeps the
    // order of the statement). Re-queries.
    bool setSort(const QString &column, const QString &order, ErrPair &err);
    // Sort without re-querying (the next Requery applies it).
    void setSortOnly(const QString &column, const QString &order);

    // The statement as it runs now and its values (benchmarks, tests).
    QString currentStatement(QVariantList *values = nullptr) const;
    QString statement() const { return m_statement; }
    QString sortColumn() const { return m_sortColumn; }
    QString sortOrder() const { return m_sortOrder; }

private:
    GridModel *m_model;
    QString m_connection;
    QString m_statement;
    QVariantList m_values;
    QString m_criteria;
    SqlCondition m_condition;
    QString m_sortColumn;
    QString m_sortOrder;
    bool m_open = false;
};
