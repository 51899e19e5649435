#pragma once

#include "errlog/krondel.h"

#include <QString>

class QAbstractItemView;
class QWidget;

// The saved widths of the visible columns of a category grid (a QTableView
// or QTreeView whose column 0 is the hidden row ID). The widths are stored
// in Spaltenbreite of the category's column table of the user settings in
// twips; grid column i (from 1) belongs to the i-th visible row in the
// order "IsVisible, Reihenfolge". In tblDVDArchivCols outside My DVDs the
// rows of My DVDs' own columns (IsExtendedCol -1) are left out.
class GridColWidth
{
public:
    bool GetColWidth(QAbstractItemView *flgGrid2Config, const QString &strColTable, ErrPair &err,
                     bool blnIsMyDVDArea);
    // All rows are written in one transaction.
    bool SetColWidth(QAbstractItemView *flgGrid2Config, const QString &strColTable, ErrPair &err,
                     bool blnIsMyDVDArea);

    // Twips of the stored widths and the widget's pixels.
    static int twipsToPixels(int twips, const QWidget *widget);
    static int pixelsToTwips(int pixels, const QWidget *widget);
};
