#pragma once

#include "errlog/krondel.h"

#include <QComboBox>
#include <QDialog>
#include <QTableWidget>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolBar;

// The filter editor: the user builds a filter for one category as an
// ordered list of expressions (rows of flgFilter), tests it on the view and
// saves it. It knows neither the database nor the criteria dialect; it asks
// its host (Search) through its events.
class frmSearch : public QDialog
{
    Q_OBJECT

public:
    explicit frmSearch(QWidget *parent = nullptr);

    bool SetPossibleCols(const QStringList &a1_strPossibleCols, ErrPair &err);
    bool ShowCompareValues() const { return mblnShowCompareValues; }
    void setShowCompareValues(bool value);
    bool SetFilterValues(const QString &strFilterName, const QString &strFilterInXML,
                         bool blnCreateFilter, ErrPair &err);

    // Commands.
    void AddAusdruck();
    void EditCurrentAusdruck();
    void DeleteCurrentAusdruck();
    void MoveAusdruck(bool blnDown);
    void SetFilter();
    void ResetFilter();
    // The editor's SaveFilter procedure (its event has the same name):
    // true once the host stored the filter.
    bool saveFilterCommand(bool blnUnloadForm);
    void DeleteFilter();
    void CheckUnsavedFilter(bool blnUnloadForm);
    void cmdOK_Click();
    void showHelp();

    // The input row's column and operator choices as leaving them does.
    void cboSpalte_LostFocus();
    void cboOperator_LostFocus();
    void toggleBracket(QLabel *label);

    QString filterName() const { return mstrFilterName; }
    bool createFilter() const { return mblnCreateFilter; }
    bool filterChanged() const { return mblnFilterChanged; }
    int editRow() const { return mintEditRow; }

    QToolBar *tlbMain = nullptr;
    QLabel *lblKlammerAuf = nullptr;
    QLabel *lblKlammerZu = nullptr;
    QComboBox *cboSpalte = nullptr;
    QComboBox *cboOperator = nullptr;
    QComboBox *cboVergleichswert = nullptr;
    QComboBox *cboUndOder = nullptr;
    QTableWidget *flgFilter = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbbrechen = nullptr;
    QPushButton *cmdÜbernehmen = nullptr;
    QAction *action(const QString &name) const;

Q_SIGNALS:
    void GetColDatatype(int &intColNr, int &intDataType, bool &blnIsBooleanDataType);
    void GetColVergleichswerte(QString &strColName, QComboBox *cboVergleichswerte);
    void LoadFilterFromXML(QString &strFilterInXML, QTableWidget *flgFilterGrid);
    void CreateFilterStringAndXMLFromGrid(QTableWidget *flgFilterGrid, QString &strFilter,
                                          QString &strFilterInXML, bool &blnSucceeded);
    void ProbeTestFilter(QString &strFilter, QString &strFilterInXML, bool &blnAktivate);
    void SaveFilter(QString &strFilter, QString &strFilterInXML, QString &strFilterName,
                    bool &blnCreateFilter, bool &blnSaved);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool FillComboOperator(int intListIndex, ErrPair &err);
    void GetVergleichswerte(int intListIndex);
    void ResetAusdruckInput();
    bool IsAusdruckInEdit();
    bool CreateFilterString(QString &strFilter, QString &strFilterInXML, ErrPair &err);
    void EnableMoveAusdruck(bool blnEnabled);
    void refreshMoveStates();
    void logError(const ErrPair &err, const QString &kind, const QString &procedure) const;

    bool mblnShowCompareValues = true;
    bool mblnAusdruckExists = false;
    int mintEditRow = -1;
    QString mstrFilterName;
    bool mblnCreateFilter = false;
    bool mblnFilterChanged = false;
    bool mblnIsNumeric = false;
    bool m_closingChecked = false;
};
