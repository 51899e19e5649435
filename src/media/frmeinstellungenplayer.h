#pragma once

#include <QDialog>
#include <functional>

class ctlOrvane;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The playback programs of one category ("Audio" or "Video"): for its media
// files and for its discs, the desktop's default program, the configured
// player of the player layer (only when it is installed) or a program of the
// user's choice. OK and Übernehmen write the choice into g_objUser.
class frmEinstellungenPlayer : public QDialog
{
    Q_OBJECT

public:
    explicit frmEinstellungenPlayer(QWidget *owner = nullptr);

    void prepare(const QString &strCallingModule);
    // prepare(), then shown modally.
    void Init(const QString &strCallingModule);
    void SaveSettings();

    // Tests: stands in for the open-file dialog (title, current path; the
    // chosen file or current for a cancel).
    using FileChooser = std::function<QString(const QString &title, const QString &current)>;
    static void setFileChooser(FileChooser chooser);

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraPlayerSettingsMultiMedia = nullptr;
    QRadioButton *optPlayerSettingsMultimediaUseDefault = nullptr;
    QRadioButton *optPlayerSettingsMultimediaUseWinAmp = nullptr;
    QRadioButton *optPlayerSettingsMultimediaUseSpecial = nullptr;
    QLineEdit *txtPlayerSettingsMultimediaSpecialPlayer = nullptr;
    QPushButton *cmdUserPlayer4Multimedia = nullptr;
    QGroupBox *fraPlayerSettingsExternal = nullptr;
    QRadioButton *optPlayerSettingsExternalUseDefault = nullptr;
    QRadioButton *optPlayerSettingsExternalUseWinAmp = nullptr;
    QRadioButton *optPlayerSettingsExternalUseSpecial = nullptr;
    QLineEdit *txtPlayerSettingsExternalSpecialPlayer = nullptr;
    QPushButton *cmdUserPlayer4External = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbbrechen = nullptr;
    QPushButton *cmdÜbernehmen = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void LoadSettings();
    QString SelectPlayerPath(const QString &strDialogTitle, const QString &strCurrentPath);
    void cmdUserPlayer4Multimedia_Click();
    void cmdUserPlayer4External_Click();
    bool isAudio() const;

    QString mstrCallingModule;
    bool mblnLoadingSettings = false;
};
