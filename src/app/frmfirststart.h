#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ctlOrvane;

// The first-start wizard: six pages, forward only. It collects the user's
// profile, the start module, the CD and DVD drives, the DVD archive, the
// automatic updates and backups, and whether the databases of version 1.x
// are taken over. The finish stores the choices in g_objUser and saves
// them; cancelling (or closing the window) ends the program after a
// confirmation. Shown modally by the start-up while the user settings load.
class frmFirstStart : public QDialog
{
    Q_OBJECT

public:
    explicit frmFirstStart(QWidget *parent = nullptr);

    // The page shown, 1 to 6.
    int currentStep() const { return m_step; }

    void cmdStep1_Weiter_Click();
    void cmdStep2_Weiter_Click();
    void cmdStep3_Weiter_Click();
    void cmdStep4_Weiter_Click();
    void cmdStep5_Weiter_Click();
    void cmdStep6_Fertigstellen_Click();
    void cmdAbbrechen_Click();

    ctlOrvane *ctlOrvane_ = nullptr;
    QGroupBox *fraStep[7] = {}; // 1..6
    QPushButton *cmdAbbrechen[6] = {};
    QPushButton *cmdStep1_Weiter = nullptr;
    QPushButton *cmdStep2_Weiter = nullptr;
    QPushButton *cmdStep3_Weiter = nullptr;
    QPushButton *cmdStep4_Weiter = nullptr;
    QPushButton *cmdStep5_Weiter = nullptr;
    QPushButton *cmdStep6_Fertigstellen = nullptr;
    QLabel *lblStep1_Willkommen = nullptr;
    QLineEdit *txtPersönlichBenutzername = nullptr;
    QComboBox *cboGeburtsjahr = nullptr;
    QComboBox *cboLand = nullptr;
    QComboBox *cboBundesland = nullptr;
    QComboBox *cboAllgemeinStartmodul = nullptr;
    QComboBox *cboAllgemeinCDDVDCDROM = nullptr;
    QComboBox *cboAllgemeinCDDVDDVDROM = nullptr;
    QCheckBox *chkDVDArchivAktivieren = nullptr;
    QLineEdit *txtDVDArchivDatenbank = nullptr;
    QPushButton *cmdDVDArchivDatenbank = nullptr;
    QCheckBox *chkAllgemeinUpdates = nullptr;
    QCheckBox *chkDVDArchivAktualisieren = nullptr;
    QCheckBox *chkAllgemeinBackups = nullptr;
    QLabel *lblStep5_Datenübernahme = nullptr;
    QCheckBox *chkDatenübernahme = nullptr;
    QLineEdit *txtDatenbankenV1UserDB = nullptr;
    QLineEdit *txtDatenbankenV1Tavlin = nullptr;
    QPushButton *cmdDatenbankenV1UserDB = nullptr;
    QPushButton *cmdDatenbankenV1Tavlin = nullptr;
    QLabel *lblStep6_Zusammenfassung = nullptr;

    // Where the version-1 program kept its files (the program-files folder
    // of the old installation); tests point it elsewhere.
    static void setOldProgramFilesFolder(const QString &folder);

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    void Form_Load();
    void GetStartModules();
    void GetCDDrives();
    void showStep(int step);
    void CenterFormVertically();
    void cboLand_Click();
    QString SelectFileOpenPath(const QString &title, const QString &filterDescription,
                               const QString &pattern, const QString &currentPath);
    bool failCheck(int firstText, const QString &first, int secondText, const QString &second,
                   QWidget *focus);
    void takeOverVersion1();
    void logError(qint32 number, const QString &description, const QString &procedure);

    int m_step = 1;
    bool m_finishing = false;
};
