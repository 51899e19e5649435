#pragma once

// A new entry made in a view whose grid is open, checked to take its place
// alone: the grid is neither read again nor searched for it (the placing
// tells its row), no statement steps through the table's rows (the entries
// are counted from the pages), the cursor goes straight to it (the first
// row's entry is not loaded on the way), and a fresh query of the whole
// grid shows it at that row.

#include "support/fullscancounter.h"
#include "views/gridmodel.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStringList>
#include <QTableView>
#include <QTest>

// Makes the new entry with CreateNew(option) on the connection's table and
// gives its ID in id (a failed check returns early, as QTest's do).
template <class View>
void makeNewEntryPlacedAlone(View &view, const QString &connection, const QString &table,
                             int option, QString &id)
{
    const QString first = view.rowID(1);
    QStringList visited;
    const QMetaObject::Connection watch =
        QObject::connect(view.grid()->selectionModel(), &QItemSelectionModel::currentRowChanged,
                         [&](const QModelIndex &current) {
                             visited << view.rowID(current.row() + 1);
                         });
    QSignalSpy reread(view.model(), &QAbstractItemModel::modelReset);
    const int scans = view.model()->keyScans();
    FullScanCounter counter(connection, table);
    QVERIFY(counter.watching());
    const bool made = view.CreateNew(option);
    counter.stop();
    QObject::disconnect(watch);
    QVERIFY(made);
    QCOMPARE(reread.size(), 0);
    QCOMPARE(view.model()->keyScans(), scans);
    QVERIFY2(counter.mostRows <= 1, qPrintable(counter.worst()));
    QVERIFY2(!visited.contains(first), qPrintable(visited.join(QLatin1Char(' '))));
    id = view.currentID();
    const qint32 placed = view.currentRow();
    QCOMPARE(view.rowID(placed), id);
    ErrPair err;
    QVERIFY(view.recordSet()->Requery(err));
    qint32 row = 0;
    QVERIFY(view.GetRowFromID(row, id));
    QCOMPARE(row, placed);
}
