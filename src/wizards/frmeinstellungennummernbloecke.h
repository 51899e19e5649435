#pragma once

#include <QDialog>

class ctlOrvane;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Nummernblöcke konfigurieren": lists, creates, changes and deletes the
// number blocks of one category ("Audio", "Video" or "DVDArchiv"). Blocks
// are read and written through NumberBlockWizzard; the dialog edits and
// checks them.
class frmEinstellungenNummernBloecke : public QDialog
{
    Q_OBJECT

public:
    explicit frmEinstellungenNummernBloecke(QWidget *owner = nullptr);

    // Fills the list for the category and shows the dialog modally.
    void Init(const QString &strCallingModule);
    // The same without the modal loop (tests drive the dialog themselves).
    void prepare(const QString &strCallingModule);

    void lstNumberBlockOverview_Click();
    void cmdNumberBlockCreate_Click();
    void cmdNumberBlockEdit_Click();
    void cmdNumberBlockDelete_Click();
    void cmdÜbernehmen_Click();

    ctlOrvane *ctlOrvaneHeader = nullptr;
    QLabel *lblBlockOverview = nullptr;
    QListWidget *lstNumberBlockOverview = nullptr;
    QGroupBox *fraBlockProperties = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblVon = nullptr;
    QLineEdit *txtVon = nullptr;
    QLabel *lblBis = nullptr;
    QLineEdit *txtBis = nullptr;
    QPushButton *cmdÜbernehmen = nullptr;
    QPushButton *cmdNumberBlockCreate = nullptr;
    QPushButton *cmdNumberBlockEdit = nullptr;
    QPushButton *cmdNumberBlockDelete = nullptr;
    QPushButton *cmdClose = nullptr;

    qint16 settingID() const { return mintSettingID; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LoadConfiguredNumberBlocks();
    void SaveSettings();
    void EnableOrDisableEditFields(bool enabled);

    QString mstrCallingModule;
    quint8 mbytModul = 0;
    qint16 mintSettingID = -1;
};
