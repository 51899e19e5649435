#pragma once

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The settings dialog: six pages of options of g_objUser. Shown modally on
// a fresh object (exec()); OK and Apply check the input, write it into
// g_objUser and save the settings row; Cancel and the close box save
// nothing. Callers read g_objUser again afterwards.
//
// Controls carry their objectName as the localisation keys them
// ("frmEinstellungen.TabMain.chkAudioAktivieren.Caption").
class frmEinstellungen : public QDialog
{
    Q_OBJECT

public:
    explicit frmEinstellungen(QWidget *parent = nullptr);
    ~frmEinstellungen() override;

    // The dialogs of other parts of the program that the page buttons open,
    // each modal and given the calling module ("Audio", "Video" or
    // "DVDArchiv"). The start-up installs them; a button whose dialog is not
    // installed stays disabled.
    struct SubDialogs
    {
        // Playback programs; writes its choices into g_objUser.
        std::function<void(const QString &module)> playerSettings;
        // The list of portable players.
        std::function<void(const QString &module)> portablePlayers;
        // The number-block manager.
        std::function<void(const QString &module)> numberBlocks;
    };
    static void setSubDialogs(const SubDialogs &dialogs);

    // Stands in for the open-file dialog in tests: gets the title, the
    // filter ("Name (pattern)") and the current path, returns the chosen
    // file or the current path for a cancel. Empty: the real dialog.
    using FileChooser = std::function<QString(QWidget *parent, const QString &title,
                                              const QString &filter, const QString &current)>;
    static void setFileChooser(FileChooser chooser);

    // The help page topic of a page of TabMain ("Einstellungen.html#Audio").
    static QString helpTopic(int page);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm();
    QWidget *buildAllgemein();
    QWidget *buildAudio();
    QWidget *buildVideo();
    QWidget *buildCover();
    QWidget *buildDVDArchiv();
    QWidget *buildPersönlich();
    void connectActions();

    void Form_Load();
    void showHelp();

    void LoadSettings();
    void LoadPlayerSubSettings();
    bool SaveSettings();

    void GetStartModules();
    void GetCDDrives();
    void GetCDDBServers();
    void GetDVDArchivTemplates();
    void selectStoredCDDBServer();

    void cmdOK_Click();
    void cmdÜbernehmen_Click();
    void cmdAbbrechen_Click();

    // The numbering rules of the pages " Audio", " Video" and " DVD-Archiv".
    struct Numbering
    {
        QCheckBox *chkAuto = nullptr;
        QCheckBox *chkBlocks = nullptr;
        QPushButton *cmdConfig = nullptr;
    };
    void numberingRule1(const Numbering &page);
    void numberingRule2(const Numbering &page);

    void cmdAudioCDDBOfflineCDDBFolder_Click();
    void cmdVideoBrenvikOfflineDBFile_Click();
    void cmdDVDArchivDatenbank_Click();
    QString SelectPlayerPath(const QString &strTitle, const QString &strFilterName,
                             const QString &strFilter, const QString &strCurrentPath);
    void cboLand_Click();
    void chkAudioTagWriting_Click(bool checked);
    void openSubDialog(const std::function<void(const QString &)> &dialog, const QString &module);

    // True while LoadSettings fills the controls.
    bool mblnIsLoading = false;
    // True while OK or Apply saves.
    bool m_saving = false;

    QTabWidget *TabMain = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbbrechen = nullptr;
    QPushButton *cmdÜbernehmen = nullptr;

    // " Allgemein"
    QComboBox *cboAllgemeinStartmodul = nullptr;
    QCheckBox *chkAllgemeinVerleih = nullptr;
    QCheckBox *chkAllgemeinUpdates = nullptr;
    QComboBox *cboAllgemeinCDDVDCDROM = nullptr;
    QComboBox *cboAllgemeinCDDVDDVDROM = nullptr;
    QCheckBox *chkAllgemeinLöschen = nullptr;

    // " Audio"
    QCheckBox *chkAudioAktivieren = nullptr;
    QCheckBox *chkAudioNeuAssistent = nullptr;
    QCheckBox *chkAudioSelectedMediaplayer = nullptr;
    QCheckBox *chkAudioSelectedExternalplayer = nullptr;
    QPushButton *cmdAudioPlayerconfig = nullptr;
    QPushButton *cmdAudioPortablePlayerConfig = nullptr;
    QCheckBox *chkAudioCDDBSearchOfflineCDDB = nullptr;
    QComboBox *cboAudioCDDBServer = nullptr;
    QLineEdit *txtAudioCDDBOfflineCDDBFolder = nullptr;
    QPushButton *cmdAudioCDDBOfflineCDDBFolder = nullptr;
    QCheckBox *chkAudioCDDBOfflineCDDBFormat = nullptr;
    QCheckBox *chkAudioCDDBVorschaucoverUndEAN = nullptr;
    Numbering m_audioNumbering;
    QCheckBox *chkAudioAutoFilter = nullptr;
    QLineEdit *txtAudioAutoFilterLimit = nullptr;
    QCheckBox *chkAudioTagWriting = nullptr;

    // " Video"
    QCheckBox *chkVideoAktivieren = nullptr;
    QCheckBox *chkVideoNeuAssistent = nullptr;
    QCheckBox *chkVideoSelectedMediaplayer = nullptr;
    QCheckBox *chkVideoSelectedExternalplayer = nullptr;
    QPushButton *cmdVideoPlayerconfig = nullptr;
    QPushButton *cmdVideoPortablePlayerConfig = nullptr;
    QCheckBox *chkVideoBrenvikSearchOfflineBrenvik = nullptr;
    QLineEdit *txtVideoBrenvikOfflineDBFile = nullptr;
    QPushButton *cmdVideoBrenvikOfflineDBFile = nullptr;
    QCheckBox *chkVideoOfflineBrenvikAktualisieren = nullptr;
    Numbering m_videoNumbering;
    QCheckBox *chkVideoAutoFilter = nullptr;
    QLineEdit *txtVideoAutoFilterLimit = nullptr;

    // " Cover"
    QCheckBox *chkCoverAktivieren = nullptr;
    QCheckBox *chkCoverNeuAssistent = nullptr;
    QCheckBox *chkCoverVerknüpfungsAssistent = nullptr;

    // " DVD-Archiv"
    QCheckBox *chkDVDArchivAktivieren = nullptr;
    QCheckBox *chkDVDArchivNeuAssistent = nullptr;
    QComboBox *cboDVDArchivTemplate = nullptr;
    QLineEdit *txtDVDArchivDatenbank = nullptr;
    QPushButton *cmdDVDArchivDatenbank = nullptr;
    QCheckBox *chkDVDArchivAktualisieren = nullptr;
    QRadioButton *optDVDArchivManageDVDsDVDArchiv = nullptr;
    QRadioButton *optDVDArchivManageDVDsVideoModule = nullptr;
    QButtonGroup *m_manageDVDs = nullptr;
    Numbering m_dvdArchivNumbering;
    QCheckBox *chkDVDArchivAutoFilter = nullptr;
    QLineEdit *txtDVDArchivAutoFilterLimit = nullptr;

    // " Persönlich"
    QLineEdit *txtPersönlichBenutzername = nullptr;
    QComboBox *cboGeburtsjahr = nullptr;
    QComboBox *cboLand = nullptr;
    QComboBox *cboBundesland = nullptr;
};
