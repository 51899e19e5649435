#pragma once

#include "errlog/krondel.h"

#include <QDialog>

class ctlOrvane;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The quick search: one text, one column, how to compare, and whether the
// view jumps to each match or lists them all. It asks its host (Search) for
// the column's data type and hands the search over through its event.
class frmFastSearch : public QDialog
{
    Q_OBJECT

public:
    explicit frmFastSearch(QWidget *parent = nullptr);

    // Fills the column list (item data: position + 1) and restores the
    // category's remembered settings.
    bool SetPossibleCols(const QStringList &a1_strPossibleCols, const QString &strCurrentCol,
                         const QString &strCallingModule, ErrPair &err);

    void cmdSearch_Click();
    // Raises GetColDatatype for the chosen column; a numeric one switches
    // the compare list to "Ganzes Feld".
    void CheckColDatatype(bool &blnIsNumeric);

    QLineEdit *txtSuchenNach = nullptr;
    QComboBox *cboSuchenIn = nullptr;
    QComboBox *cboVergleichen = nullptr;
    QRadioButton *optJump = nullptr;
    QRadioButton *optFilter = nullptr;
    QPushButton *cmdSearch = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

Q_SIGNALS:
    void Search(QString &strSearchFor, int &intSearchIn, quint8 &bytSearchMode,
                quint8 &bytResultMode);
    void GetColDatatype(int &intColNr, int &intDataType);

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rememberSettings();

    ctlOrvane *ctlOrvane_ = nullptr;
    QString mstrCallingModule;
};
