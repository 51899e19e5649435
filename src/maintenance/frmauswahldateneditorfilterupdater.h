#pragma once

#include "errlog/krondel.h"

#include <QDialog>

class ctlOrvane;
class QCheckBox;
class QLabel;
class QPushButton;

// Rewrites the saved filters that compare a lookup list's column with a
// value that the lookup-list editor renamed or moved, after asking which
// filters (public ones of the catalogue, private ones of the user
// settings) to change. The choices last as long as the instance, that is
// one opening of the editor.
class frmAuswahldatenEditorFilterUpdater : public QDialog
{
    Q_OBJECT

public:
    explicit frmAuswahldatenEditorFilterUpdater(QWidget *parent = nullptr);

    // Does the whole work before it returns (asking first unless the
    // do-not-ask choice is remembered).
    void Init(const QString &strAktuelleKategorie, const QString &strAktuelleAuswahlListe,
              const QString &strOldValue, const QString &strNewValue, bool blnChangeBothKategories);

    // Rewrites the filters of one kind below "<category>.Global" or
    // "<category>.User": every condition on the column whose value equals
    // the old value (letter case ignored, as the filter reads it) takes the
    // new value. Other conditions, folders and filters that do not read
    // stay as they are. number is the count of filters written.
    static bool rewriteFilters(const QString &category, bool privateFilters,
                               const QString &columnName, const QString &oldValue,
                               const QString &newValue, int &number, ErrPair &err);

    ::ctlOrvane *ctlOrvane = nullptr;
    QLabel *lblMain = nullptr;
    QLabel *lblDetails = nullptr;
    QCheckBox *chkUpdateGlobalFilters = nullptr;
    QCheckBox *chkUpdatePrivateFilters = nullptr;
    QCheckBox *chkDontAskAgain = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

public Q_SLOTS:
    void cmdOK_Click();
    void cmdAbbrechen_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void UpdateFilters();

    QString mstrAktuelleKategorie;
    QString mstrAktuelleAuswahlListe;
    QString mstrOldValue;
    QString mstrNewValue;
    bool mblnChangeBothKategories = false;
    bool mblnUpdateGlobalFilters = true;
    bool mblnUpdatePrivateFilters = false;
    bool mblnDontAskAgain = false;
};
