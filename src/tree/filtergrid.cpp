/*
 * Moves filter expressions between a QTableWidget and FilterRow values, one table row per
 * expression. The functions for the whole grid go through those for one row, which tie each field
 * to its column and leave the item access to cell and setCell. After setRows the grid has at least
 * one row, and rows turns a lone blank row back into an empty list, so an empty filter survives
 * the round trip.
 */
#include "tree/filtergrid.h"

#include <QTableWidget>

namespace FilterGrid {

QStringList columnNames()
{
    // The order must match enum Column, whose values serve as the column indexes.
    return {QStringLiteral("KlammerAuf"), QStringLiteral("Spalte"),
            QStringLiteral("Operator"),   QStringLiteral("Vergleichswert"),
            QStringLiteral("KlammerZu"),  QStringLiteral("Verknüpfung"),
            QStringLiteral("IsNumeric")};
}

QString cell(const QTableWidget *grid, int r, int c)
{
    const QTableWidgetItem *item = grid->item(r, c);
    return item ? item->text() : QString();
}

void setCell(QTableWidget *grid, int r, int c, const QString &text)
{
    QTableWidgetItem *item = grid->item(r, c);
    // A new item lacks the editable flag, so the user can select the cell but not type into it.
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        grid->setItem(r, c, item);
    }
    item->setText(text);
}

FilterRow row(const QTableWidget *grid, int r)
{
    FilterRow f;
    f.KlammerAuf = cell(grid, r, KlammerAuf);
    f.Spalte = cell(grid, r, Spalte);
    f.Operator = cell(grid, r, Operator);
    f.Vergleichswert = cell(grid, r, Vergleichswert);
    f.KlammerZu = cell(grid, r, KlammerZu);
    f.Verknüpfung = cell(grid, r, Link);
    f.IsNumeric = cell(grid, r, IsNumeric);
    return f;
}

void setRow(QTableWidget *grid, int r, const FilterRow &f)
{
    setCell(grid, r, KlammerAuf, f.KlammerAuf);
    setCell(grid, r, Spalte, f.Spalte);
    setCell(grid, r, Operator, f.Operator);
    setCell(grid, r, Vergleichswert, f.Vergleichswert);
    setCell(grid, r, KlammerZu, f.KlammerZu);
    setCell(grid, r, Link, f.Verknüpfung);
    setCell(grid, r, IsNumeric, f.IsNumeric);
}

QList<FilterRow> rows(const QTableWidget *grid)
{
    QList<FilterRow> out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << row(grid, r);
    // Blank rows among several are kept.
    if (out.size() == 1 && out.first() == FilterRow{})
        out.clear();
    return out;
}

void setRows(QTableWidget *grid, const QList<FilterRow> &rows)
{
    grid->setRowCount(0);
    grid->setRowCount(qMax<qsizetype>(1, rows.size()));
    if (rows.isEmpty()) {
        setRow(grid, 0, FilterRow{});
        return;
    }
    for (int r = 0; r < rows.size(); ++r)
        setRow(grid, r, rows.at(r));
}

} // namespace FilterGrid
