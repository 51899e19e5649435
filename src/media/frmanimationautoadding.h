#pragma once

#include "app/windows/busywindow.h"

class ctlOrvane;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

// The progress window of the folder scan and of the automatic adding run.
// It starts in its searching look (a blinking notice, no progress bar);
// EnableAll(true) switches it to the adding look and ShowFinalStatus()
// uncovers the summary. The owner writes every value into its elements;
// Cancel only raises AbortAutoAdding. Only the program closes it: by the OK
// button once the owner enabled it, or by unload().
class frmAnimationAutoAdding : public BusyWindow
{
    Q_OBJECT

public:
    explicit frmAnimationAutoAdding(QWidget *owner = nullptr);

    void EnableAll(bool blnEnabled);
    void ShowFinalStatus();
    // "Audio" or "Video": chooses the help page.
    void setCurrentModule(const QString &strCurrentModule);
    QString helpPage() const;

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraMain = nullptr;
    QLabel *lblBlink = nullptr;
    QLabel *lblFortschritt = nullptr;
    QProgressBar *prgFortschritt = nullptr;
    QLabel *lblCurrentFileDescr = nullptr;
    QLabel *lblCurrentFile = nullptr;
    QLabel *lblStatus = nullptr;
    QTableWidget *flgDetails = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbbrechen = nullptr;
    QTimer *tmrBlink = nullptr;

Q_SIGNALS:
    // Raised with blnAbort true by every click on Cancel.
    void AbortAutoAdding(bool &blnAbort);

private:
    void tmrBlink_Timer();

    QString m_module;
    bool m_blink = false;
};
