#pragma once

#include "app/windows/busywindow.h"

class ctlOrvane;
class ctlZintra;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// Busy window of the compaction of the databases. The compaction writes
// the progress, the step label and the file sizes into flgDetails, stops
// the animation and enables cmdComplete at the end; the window stays open
// until the user presses it.
class frmAnimationKompression : public BusyWindow
{
    Q_OBJECT

public:
    static frmAnimationKompression *instance(QWidget *owner = nullptr);
    static frmAnimationKompression *loadedInstance();

    // flgDetails addressed like a grid with a header row: row 0 is the
    // header, column 0 the database names, columns 1 and 2 the sizes.
    void setDetailText(int row, int col, const QString &text);
    QString detailText(int row, int col) const;
    // Rows including the header row (3 at load; 2 for the DVD archive).
    void setDetailRows(int rows);
    int detailRows() const;

    ::ctlOrvane *ctlOrvane = nullptr;
    QLabel *lblKompression = nullptr;
    QProgressBar *prgKompression = nullptr;
    ::ctlZintra *ctlZintra = nullptr;
    QTableWidget *flgDetails = nullptr;
    QPushButton *cmdComplete = nullptr;

private:
    explicit frmAnimationKompression(QWidget *owner);
};
