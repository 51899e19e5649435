#pragma once

#include <QDialog>

class ctlOrvane;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// One portable player: the volume it is found by, its name, the media it
// plays and where copied files go on it. Works on udtPlayerSettings and
// stores through PlayerWizzard.
class frmPlayerKonfiguration : public QDialog
{
    Q_OBJECT

public:
    explicit frmPlayerKonfiguration(QWidget *owner = nullptr);

    // Prepares the dialog: -1 a new player, else the stored player's ID.
    void prepare(const QString &strCallingModule, qint32 intSettingID);
    // prepare(), then shown modally.
    void Init(const QString &strCallingModule, qint32 intSettingID);

    qint32 settingID() const { return m_settingID; }
    bool SaveSettings();
    QString GetSupportedFormats() const;
    void SetSupportedFormats(const QString &list);

    ::ctlOrvane *ctlOrvane = nullptr;
    QLabel *lblPlayerVolumeName = nullptr;
    QLineEdit *txtPlayerVolumeName = nullptr;
    QPushButton *cmdPlayerVolumeSelection = nullptr;
    QLabel *lblPlayerName = nullptr;
    QLineEdit *txtPlayerName = nullptr;
    QLabel *lblSupportedFormats = nullptr;
    QListWidget *lstSupportedFormats = nullptr;
    QGroupBox *fraOptions = nullptr;
    QCheckBox *chkCreateAlbumFolder = nullptr;
    QCheckBox *chkUseStartFolder = nullptr;
    QLineEdit *txtStartFolder = nullptr;
    QPushButton *cmdStartFolderSelect = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdÜbernehmen = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void LoadAllDigitalFormats();
    void SelectDriveOrFolder(bool playerField);
    void chkUseStartFolder_Click();

    qint32 m_settingID = -1;
    QString m_module;
};
