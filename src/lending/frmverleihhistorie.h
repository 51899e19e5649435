#pragma once

#include "lending/verleihmanager.h"

#include <QDialog>
#include <memory>

class ctlOrvane;
class LendingGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The history of closed lendings, the latest first, narrowed to one
// borrower or one title of a category.
class frmVerleihHistorie : public QDialog
{
    Q_OBJECT

public:
    explicit frmVerleihHistorie(QWidget *owner = nullptr);
    ~frmVerleihHistorie() override;

    // The main window's entry: shown modally, then released.
    static void showHistory(QWidget *owner);

    int dataRows() const;

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraFilterOptionen = nullptr;
    QLabel *lblFilterListe = nullptr;
    QComboBox *cboFilterliste = nullptr;
    QLabel *lblFilterAuswahl = nullptr;
    QComboBox *cboFilterauswahl = nullptr;
    LendingGrid *flgHistorie = nullptr;
    QLabel *lblInfoMessage = nullptr;
    QPushButton *cmdSchliessen = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    bool LoadHistorie(const QString &strCondition, const QVariantList &values = {});
    void cboFilterliste_Click();
    void cboFilterauswahl_Click();
    void AfterDataRefresh();
    QString headerName(int column) const;

    std::unique_ptr<LendingRecordSet> m_rs;
};
