#pragma once

// Choosing entries in a category view's grid the ways the view tests need:
// one entry made current, several rows selected at once, or several rows
// picked one after the other.

#include "views/gridmodel.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QStringList>
#include <QTableView>
#include <QtTest>

namespace ViewRows {

// The entry's row made current, as a click on it does.
template <class View> void selectRowOf(View &view, const QString &id)
{
    qint32 row = 0;
    QVERIFY(view.GetRowFromID(row, id));
    view.SelSpezificRow(row);
    QCOMPARE(view.currentID(), id);
}

// The entries' rows selected in one go.
template <class View> void selectRows(View &view, const QStringList &ids)
{
    QItemSelection selection;
    for (const QString &id : ids) {
        const int r = view.model()->rowOfId(id);
        selection.select(view.model()->index(r, 0),
                         view.model()->index(r, view.model()->columnCount() - 1));
    }
    view.grid()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// The entries' rows picked one after the other, as the user picks them.
template <class View> void pickRows(View &view, const QStringList &ids)
{
    view.grid()->selectionModel()->clearSelection();
    for (const QString &id : ids) {
        const int r = view.model()->rowOfId(id);
        view.grid()->selectionModel()->select(view.model()->index(r, 0),
                                              QItemSelectionModel::Select |
                                                  QItemSelectionModel::Rows);
    }
}

// The texts of a grid column, from the top row down.
template <class View> QStringList columnTexts(View &view, int column)
{
    QStringList out;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        out << view.model()->text(r, column);
    return out;
}

} // namespace ViewRows
