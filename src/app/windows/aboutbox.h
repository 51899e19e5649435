#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The program's version as the about box shows it.
struct ProgramVersion
{
    int major = 2;
    int minor = 5;
    int revision = 500;

    static ProgramVersion current();
};

// The about box of the help menu: product title, version and build number,
// and a button that shows facts about the system. Shown modally; OK (also
// Enter and Esc) closes it, F1 opens its help page.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr,
                      const ProgramVersion &version = ProgramVersion::current());

    // "Version 2.5" and "Build # 500" (at least three digits).
    static QString versionText(const ProgramVersion &version);
    static QString buildText(const ProgramVersion &version);

    // Shows the system facts; text 15 when they cannot be read.
    void StartSysInfo();

    // Where the kernel's files are read from ("/proc").
    void setProcFolder(const QString &folder) { m_procFolder = folder; }

    QLabel *imgSidebar = nullptr;
    QLabel *imgTavlinLogo = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblBuild = nullptr;
    QFrame *lnBottom = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_procFolder = QStringLiteral("/proc");
    bool m_placed = false;
};
