#pragma once

#include "app/windows/busywindow.h"

class QGroupBox;
class QLabel;
class QProgressBar;

// Busy window of the cover view while it reads the picture sides of an
// entry: the caller writes lblWarten and steps prgStatus from 1 to 4.
class frmAnimationCoverLaden : public BusyWindow
{
    Q_OBJECT

public:
    // The one instance, loaded afresh after each unload.
    static frmAnimationCoverLaden *instance(QWidget *owner = nullptr);
    // Null while not loaded.
    static frmAnimationCoverLaden *loadedInstance();

    QGroupBox *fraMain = nullptr;
    QProgressBar *prgStatus = nullptr;
    QLabel *lblWarten = nullptr;

private:
    explicit frmAnimationCoverLaden(QWidget *owner);
};
