#pragma once

#include "errlog/krondel.h"

#include <QDialog>
#include <functional>

class ctlOrvane;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The print wizard: the format (report or table print), its options, and
// the statement of the entries to print in print order.
class frmDruckAssistent : public QDialog
{
    Q_OBJECT

public:
    explicit frmDruckAssistent(QWidget *parent = nullptr);
    ~frmDruckAssistent() override;

    // Shows the wizard modally. intPrintOption in: 0 opens at step 1, 1 the
    // report page, 2 the table page. Out: the choices and the statement.
    bool Init(const QString &strCallingModule, bool &blnPrintOnlySelection, qint32 &intPrintOption,
              QString &strSQLQuery);

    // Prepares the window for a module without showing it (tests, Init).
    void prepare(const QString &strCallingModule, bool blnPrintOnlySelection,
                 qint32 intPrintOption);
    // The statement after Finish (Init calls it).
    QString buildStatement(ErrPair &err) const;

    // The print sort after choosing column c as the first: s unchanged when
    // it begins with c, else its first word replaced by c; empty s gives c.
    static QString mergeSort(const QString &s, const QString &c);
    // The ORDER BY list of a sort text with only the category's known
    // columns, quoted; the title column when none remains.
    static QString orderBy(const QString &module, const QString &sort, const QStringList &known,
                           bool cdList);

    // The column choice of the table print: prepares and shows the column
    // chooser and builds the statement of the chosen columns. Unset: the
    // program's column chooser.
    using ColumnChoice = std::function<bool(QWidget *owner, const QString &module, bool myDVDs,
                                            QString &statement, ErrPair &err)>;
    static void setColumnChoice(ColumnChoice choice);
    // The three-level sort dialog; unset: the program's sort dialog.
    using SortDialog = std::function<bool(QWidget *owner, const QString &module,
                                          const QString &function, QString &primary, ErrPair &err)>;
    static void setSortDialog(SortDialog dialog);
    // Whether a spreadsheet program is needed: our table print needs none,
    // so the table format is always offered.

    bool finished() const { return mblnFinished; }
    qint32 printOption() const { return mintPrintOption; }
    bool onlySelection() const { return mblnPrintOnlySelection; }

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraStep1 = nullptr;
    QRadioButton *optStep1_LL = nullptr;
    QRadioButton *optStep1_Excel = nullptr;
    QCheckBox *chkStep1_PrintOnlySelection = nullptr;
    QPushButton *cmdStep1_Weiter = nullptr;
    QGroupBox *fraStep2_LL = nullptr;
    QGroupBox *fraStep2_LL_Druckvorlage = nullptr;
    QLabel *lblStep2_LL_Vorlage = nullptr;
    QComboBox *cboStep2_LL_Vorlage = nullptr;
    QGroupBox *fraStep2_LL_PrintOptionen = nullptr;
    QCheckBox *chkStep2_LL_CDListe = nullptr;
    QCheckBox *chkStep2_LL_DigitalCDList = nullptr;
    QLineEdit *txtStep2_LL_DigitalCDList = nullptr;
    QLabel *lblStep2_LL_DigitalCDListLabel = nullptr;
    QGroupBox *fraStep2_LL_Optionen = nullptr;
    QLabel *lblStep2_LL_Laufzeit = nullptr;
    QRadioButton *optStep2_LL_LaufzeitSek = nullptr;
    QRadioButton *optStep2_LL_LaufzeitMin = nullptr;
    QLabel *lblStep2_LL_Sortierung = nullptr;
    QComboBox *cboStep2_LL_Sortierung = nullptr;
    QToolButton *cmdStep2_LL_Sortierung = nullptr;
    QGroupBox *fraStep2_Excel = nullptr;
    QGroupBox *fraStep2_Excel_DruckOptionen = nullptr;
    QCheckBox *chkStep2_Excel_Ueberschrift = nullptr;
    QLineEdit *txtStep2_Excel_Ueberschrift = nullptr;
    QCheckBox *chkStep2_Excel_Spaltengitter = nullptr;
    QCheckBox *chkStep2_Excel_Zeilengitter = nullptr;
    QCheckBox *chkStep2_Excel_Einfaerben = nullptr;
    QCheckBox *chkStep2_Excel_Seitenzahlen = nullptr;
    QGroupBox *lblStep2_Excel_Ausrichtung = nullptr;
    QRadioButton *optStep2_Excel_Hochformat = nullptr;
    QRadioButton *optStep2_Excel_Querformat = nullptr;
    QGroupBox *fraStep2_Excel_Optionen = nullptr;
    QLabel *lblStep2_Excel_Laufzeit = nullptr;
    QRadioButton *optStep2_Excel_LaufzeitSek = nullptr;
    QRadioButton *optStep2_Excel_LaufzeitMin = nullptr;
    QGroupBox *fraStep3 = nullptr;
    QLabel *lblStep3_Tipp = nullptr;
    QPushButton *cmdStep3_Fertigstellen = nullptr;
    QPushButton *cmdAbbrechen[4] = {};
    QPushButton *cmdStep2_Weiter[2] = {};

public Q_SLOTS:
    void cmdStep1_Weiter_Click();
    void cmdStep2_Weiter_Click(int index);
    void cmdStep3_Fertigstellen_Click();
    void cmdStep2_LL_Sortierung_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void Form_Load();
    void GetLLReports();
    void cboStep2_LL_Vorlage_Click();
    void chkStep2_LL_DigitalCDList_Click();
    void storeSettings();
    void showStep(QWidget *frame);
    QString helpPage() const;

    QString mstrCallingModule;
    bool mblnFinished = false;
    qint32 mintPrintOption = 0;
    bool mblnPrintOnlySelection = false;
    bool mblnIsCDListTemplate = false;
    QStringList m_sortColumns;
};
