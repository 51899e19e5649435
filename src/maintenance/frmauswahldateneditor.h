#pragma once

#include "errlog/krondel.h"
#include "maintenance/auswahllisten.h"

#include <QDialog>
#include <memory>

class ctlOrvane;
class frmAuswahldatenEditorFilterUpdater;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The lookup-list editor: renames a value of one lookup list of a
// category, or moves every row that uses it to another value and/or
// deletes it. Each action is written at once, in one transaction; saved
// filters can follow a renamed or moved value.
class frmAuswahldatenEditor : public QDialog
{
    Q_OBJECT

public:
    explicit frmAuswahldatenEditor(QWidget *parent = nullptr);
    ~frmAuswahldatenEditor() override;

    // Loads the category's lists and the first of them.
    bool Init(const QString &strActiveTab, ErrPair &err);

    // The open editor, if any (unloaded with the main window).
    static frmAuswahldatenEditor *loadedInstance();

    ::ctlOrvane *ctlOrvane = nullptr;
    QLabel *lblAuswahlliste = nullptr;
    QComboBox *cboAuswahlliste = nullptr;
    QLabel *lblAuswahldaten = nullptr;
    QListWidget *lstAuswahldaten = nullptr;
    QGroupBox *fraAktionen = nullptr;
    QRadioButton *optRename = nullptr;
    QRadioButton *optRelinkOrDelete = nullptr;
    QGroupBox *fraRename = nullptr;
    QLabel *lblRename = nullptr;
    QLineEdit *txtRename = nullptr;
    QGroupBox *fraRelink = nullptr;
    QLabel *lblRelink = nullptr;
    QComboBox *cboRelink = nullptr;
    QCheckBox *chkDelete = nullptr;
    QCheckBox *chkFilterUpdater = nullptr;
    QPushButton *cmdAusfuehren = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *lblAttention = nullptr;

public Q_SLOTS:
    void cboAuswahlliste_Click();
    void lstAuswahldaten_Click();
    void cmdAusfuehren_Click();
    void cmdClose_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ResetActionControls();
    void CheckUserSelection();
    void handToFilterUpdater(const QString &oldValue, const QString &newValue);
    void reloadList();
    void showFailure(const ErrPair &err, const QString &procedure);
    qint64 idOf(const QString &text) const;

    QString mstrActiveTab;
    QList<AuswahlListe> a2_strAuswahllisten;
    QList<QPair<QString, QString>> a2_strEintraege;
    bool mblnRenameMode = true;
    bool mblnIsNumericValue = false;
    QString m_lastTaken;
    std::unique_ptr<frmAuswahldatenEditorFilterUpdater> mfrmFilterUpdater;
};
