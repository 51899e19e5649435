#pragma once

#include "errlog/krondel.h"
#include "maintenance/auswahllisten.h"

#include <QDialog>

class ctlOrvane;
class ctlZintra;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// Deletes, from every lookup list of a category, the values that nothing
// uses any more, and shows the counts of each list before and after.
class frmAuswahllistenAufraeumen : public QDialog
{
    Q_OBJECT

public:
    explicit frmAuswahllistenAufraeumen(QWidget *parent = nullptr);

    bool Init(const QString &strActiveTab, ErrPair &err);

    static frmAuswahllistenAufraeumen *loadedInstance();

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraOptions = nullptr;
    QCheckBox *chkGenre = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *prgStatus = nullptr;
    ::ctlZintra *ctlZintra = nullptr;
    QTableWidget *flgDetails = nullptr;
    QPushButton *cmdSearch = nullptr;
    QPushButton *cmdClose = nullptr;

public Q_SLOTS:
    void cmdSearch_Click();
    void cmdClose_Click();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString mstrActiveTab;
    QList<AuswahlListe> a2_strAuswahllisten;
    bool m_running = false;
};
