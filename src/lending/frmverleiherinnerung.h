#pragma once

#include "lending/verleihmanager.h"

#include <QDialog>
#include <memory>

class ctlOrvane;
class LendingGrid;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;

// The reminder: the open lendings that are due (or, on request, all open
// lendings), from which the user marks entries as returned.
class frmVerleihErinnerung : public QDialog
{
    Q_OBJECT

public:
    explicit frmVerleihErinnerung(QWidget *owner = nullptr);
    ~frmVerleihErinnerung() override;

    // The main window's entry: with blnOnlyWhenDue the window is shown only
    // when something is due. True when it was shown.
    static bool showReminder(QWidget *owner, bool blnOnlyWhenDue);

    // Data rows of the list.
    int dataRows() const;

    ::ctlOrvane *ctlOrvane = nullptr;
    QLabel *lblHeader = nullptr;
    LendingGrid *flgVerliehen = nullptr;
    QLabel *lblInfoMessage = nullptr;
    QCheckBox *chkShowAll = nullptr;
    QPushButton *cmdSchliessen = nullptr;
    QMenu *mnuGrid = nullptr;
    QAction *mnuGridZurück = nullptr;

    // Marks the selected rows as returned (the context menu's command).
    void mnuGridZurück_Click();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void LoadList();
    void AfterDataRefresh();
    void flgVerliehen_ContextMenu(const QPoint &pos);

    QString m_headerTemplate;
    std::unique_ptr<LendingRecordSet> m_rs;
};
