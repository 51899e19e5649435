#pragma once

#include "app/windows/busywindow.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of long work, one per run. The caller sets the
// caption, shows it, writes the counter label and the bar after each step,
// lets window events run and tests its abort flag; the cancel button raises
// AbortAnimationFortschritt and leaves the window open. The caller unloads
// it when the work ends.
class frmAnimationFortschritt : public BusyWindow
{
    Q_OBJECT

public:
    explicit frmAnimationFortschritt(QWidget *owner = nullptr);

    QGroupBox *fraMain = nullptr;
    QProgressBar *prgFortschritt = nullptr;
    QLabel *lblFortschritt = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

Q_SIGNALS:
    // Raised with blnAbort True by every click on cmdAbbrechen; the
    // handler copies the value into its abort flag.
    void AbortAnimationFortschritt(bool &blnAbort);
};
