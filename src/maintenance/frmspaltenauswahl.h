#pragma once

#include "errlog/krondel.h"

#include <QDialog>

class ctlOrvane;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

// The column chooser: which columns of a category the list view, the
// printout or the exports show, in which order, and (the tick) by which
// column they sort. OK stores the choice in the category's column table,
// the sort setting and, for the list view, the tree's statements.
class frmSpaltenauswahl : public QDialog
{
    Q_OBJECT

public:
    explicit frmSpaltenauswahl(QWidget *parent = nullptr);
    ~frmSpaltenauswahl() override;

    // Fills the dialog for the category ("Audio", "Video", "DVDArchiv") and
    // the purpose ("Ansicht", "Druck", "Export"); the caller then shows it
    // modally. False with err when it cannot be filled.
    bool Init(const QString &strActiveTab, const QString &strActiveUsing,
              const QString &strActiveFunction, ErrPair &err, bool blnIsMyDVDArea);

    // The SELECT of the category's list query with the stored choice of the
    // purpose and the sort of the tick. False with err.
    bool CreateSQLStatement(QString &strSQLStatement, ErrPair &err, bool blnIsMyDVDArea);

    // The statement of the duplicates node built from the same choice: the
    // rows of the work table only, the capture date just before the medium.
    bool CreateDublettenStatement(QString &strSQLStatement, ErrPair &err);

    // The open dialog, if any (unloaded with the main window).
    static frmSpaltenauswahl *loadedInstance();

    ::ctlOrvane *ctlOrvane = nullptr;
    QLabel *lblBeschreibung = nullptr;
    QLabel *lblAvailableCols = nullptr;
    QListWidget *lstAvailableCols = nullptr;
    QLabel *lblSelectedCols = nullptr;
    QLabel *imgSortierung = nullptr;
    QListWidget *lstSelectedCols = nullptr;
    QToolButton *cmdUp = nullptr;
    QToolButton *cmdDown = nullptr;
    QToolButton *cmdSelectSelected = nullptr;
    QToolButton *cmdSelectAll = nullptr;
    QToolButton *cmdRemoveSelected = nullptr;
    QToolButton *cmdRemoveAll = nullptr;
    QPushButton *cmdSortierung = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

public Q_SLOTS:
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdSelectSelected_Click();
    void cmdSelectAll_Click();
    void cmdRemoveSelected_Click();
    void cmdRemoveAll_Click();
    void cmdSortierung_Click();
    void cmdOK_Click();
    void cmdAbbrechen_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString GetSortOrderCol(bool blnOnlyColName) const;
    void tickOnly(QListWidgetItem *item);
    void lstSelectedCols_ItemCheck(QListWidgetItem *item);
    void updateArrows();
    void moveSelected(int step);
    void addAvailableSorted(QListWidgetItem *item);
    QStringList chosenColumns(bool blnIsMyDVDArea, ErrPair &err) const;
    QString sortClause(bool forDuplicates, bool blnIsMyDVDArea, ErrPair &err) const;
    bool storeChoice(ErrPair &err);
    QString helpPage() const;
    bool fail(ErrPair &err, qint32 number, const QString &text, const QString &procedure) const;

    QString mstrActiveTab;
    QString mstrActiveUsing;
    QString mstrActiveFunction;
    bool mblnIsMyDVDArea = false;
    QString mstrOrderCol;
    QString mstrFlagCol;
    QString mstrSortCols;
    bool mblnItemCheckBusy = false;
    QString m_designDescription;
    QString m_designExplanation;
};
