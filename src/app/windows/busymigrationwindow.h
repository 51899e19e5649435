#pragma once

#include "app/windows/busywindow.h"

class ctlOrvane;
class ctlZintra;
class QGroupBox;
class QLabel;
class QProgressBar;

// Busy window of each migration step of the catalogue databases; it keeps
// itself above all other windows. The step sets prgProgress's maximum to
// its number of sub-steps, advances it with the fraProgress caption, and
// unloads the window at its end.
class frmAnimationMigration : public BusyWindow
{
    Q_OBJECT

public:
    static frmAnimationMigration *instance(QWidget *owner = nullptr);
    static frmAnimationMigration *loadedInstance();

    ::ctlOrvane *ctlOrvane = nullptr;
    QLabel *lblInfo = nullptr;
    ::ctlZintra *ctlZintra = nullptr;
    QGroupBox *fraProgress = nullptr;
    QProgressBar *prgProgress = nullptr;

private:
    explicit frmAnimationMigration(QWidget *owner);
};
