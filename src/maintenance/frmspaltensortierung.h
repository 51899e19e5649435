#pragma once

#include "errlog/krondel.h"

#include <QDialog>
#include <QStringList>

class ctlOrvane;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The sort dialog: up to three sort levels (column and direction) for the
// printout or the exports of a category, stored as one text in the user's
// print or export sort setting ("Name ASC, Other DESC").
class frmSpaltensortierung : public QDialog
{
    Q_OBJECT

public:
    explicit frmSpaltensortierung(QWidget *parent = nullptr);

    // Fills the three levels, shows the dialog modally and returns true when
    // it has closed; strPrimarySortCol is then the level-1 column after OK,
    // unchanged after cancel. columns: the offered columns in list order
    // (null: every column of the category's column table). False with err
    // when the dialog could not be filled (nothing shown).
    bool Init(const QString &strActiveTab, const QString &strActiveUsing,
              const QString &strActiveFunction, QString &strPrimarySortCol,
              const QStringList *columns, ErrPair &err);

    // Init without showing the dialog (tests and Init itself).
    bool prepare(const QString &strActiveTab, const QString &strActiveUsing,
                 const QString &strActiveFunction, const QString &strPrimarySortCol,
                 const QStringList *columns, ErrPair &err);

    // The level-1 column after OK, as handed in otherwise.
    QString primarySortCol() const { return mstrPrimarySortCol; }

    // The open dialog, if any (the column chooser unloads it).
    static frmSpaltensortierung *loadedInstance();

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraSort01 = nullptr;
    QComboBox *cboSort01 = nullptr;
    QRadioButton *optSort01_ASC = nullptr;
    QRadioButton *optSort01_DESC = nullptr;
    QGroupBox *fraSort02 = nullptr;
    QComboBox *cboSort02 = nullptr;
    QRadioButton *optSort02_ASC = nullptr;
    QRadioButton *optSort02_DESC = nullptr;
    QGroupBox *fraSort03 = nullptr;
    QComboBox *cboSort03 = nullptr;
    QRadioButton *optSort03_ASC = nullptr;
    QRadioButton *optSort03_DESC = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

public Q_SLOTS:
    void cmdOK_Click();
    void cmdAbbrechen_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static QString noChoice();
    void fillLists(const QStringList &names);
    QString helpPage() const;

    QString mstrActiveTab;
    QString mstrActiveUsing;
    QString mstrActiveFunction;
    QString mstrPrimarySortCol;
    QString m_designDescription;
};
