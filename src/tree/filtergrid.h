#pragma once

#include "tree/filterxml.h"

class QTableWidget;

// The criteria grid of the filter editor: seven text columns (KlammerAuf,
// Spalte, Operator, Vergleichswert, KlammerZu, Verknüpfung, IsNumeric), one
// expression per row, row 0 first. An empty filter is one empty row.
namespace FilterGrid {

enum Column { KlammerAuf, Spalte, Operator, Vergleichswert, KlammerZu, Link, IsNumeric };
constexpr int ColumnCount = 7;

// The column names, which are also the XML element names.
QStringList columnNames();

// The rows of the grid; a grid whose only row is empty gives none.
QList<FilterRow> rows(const QTableWidget *grid);
// Replaces the grid's rows; no rows leaves one empty row.
void setRows(QTableWidget *grid, const QList<FilterRow> &rows);

FilterRow row(const QTableWidget *grid, int r);
void setRow(QTableWidget *grid, int r, const FilterRow &row);
QString cell(const QTableWidget *grid, int r, int c);
void setCell(QTableWidget *grid, int r, int c, const QString &text);

} // namespace FilterGrid
