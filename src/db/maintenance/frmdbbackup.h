#pragma once

#include <QDialog>
#include <memory>

class DBBackupWizzard;
class ctlOrvane;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The backup settings dialog: backup folder, interval, maximum number of
// sets and what happens at the maximum. It reads the settings once when it
// loads; OK and Übernehmen store them (each value at once), Abbrechen
// closes without storing anything more.
class frmDBBackup : public QDialog
{
    Q_OBJECT

public:
    explicit frmDBBackup(QWidget *owner = nullptr);
    ~frmDBBackup() override;

    // Shows a fresh dialog modally over owner and releases it afterwards.
    static void showModal(QWidget *owner);
    // Closes the dialog when one is open (the main window's shut-down).
    static void unloadLoaded();

    ::ctlOrvane *ctlOrvane = nullptr;
    QLabel *lblBackupPath = nullptr;
    QLineEdit *txtBackupPath = nullptr;
    QPushButton *cmdBackupPath = nullptr;
    QLabel *lblEinzelneDateien = nullptr; // set files without their partner, when any
    QGroupBox *fraSicherungsintervall = nullptr;
    QRadioButton *optNie = nullptr;
    QRadioButton *optTäglich = nullptr;
    QRadioButton *opt2Tägig = nullptr;
    QRadioButton *optWöchentlich = nullptr;
    QRadioButton *opt2Wöchentlich = nullptr;
    QLabel *lblMaxBackups = nullptr;
    QLineEdit *txtMaxBackups = nullptr;
    QGroupBox *fraVerfahrenNachMax = nullptr;
    QRadioButton *optAlleLöschen = nullptr;
    QRadioButton *optNurÄltestenLöschen = nullptr;
    QRadioButton *optBackupAbbrechen = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbbrechen = nullptr;
    QPushButton *cmdÜbernehmen = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void cmdBackupPath_Click();
    void txtMaxBackups_Change();
    bool SaveSettings();
    void cmdOK_Click();
    void cmdÜbernehmen_Click();
    void cmdAbbrechen_Click();
    void logError(qint32 number, const QString &description, const QString &kind,
                  const QString &procedure) const;

    std::unique_ptr<DBBackupWizzard> m_objDBBackupWizzard;
};
