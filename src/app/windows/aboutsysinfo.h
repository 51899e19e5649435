#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Facts about the system the program runs on, from QSysInfo and the /proc
// files of the kernel.
struct SystemFacts
{
    QString operatingSystem;
    QString kernel;
    QString architecture;
    QString hostName;
    QString processor;
    QString memory;
    QString qtVersion;

    // False when the kernel's files cannot be read at all (no cpuinfo and
    // no meminfo in procFolder).
    static bool read(const QString &procFolder, SystemFacts &facts);
};

// Reads the value named valueName from a file of "name: value" lines (such
// as /proc/cpuinfo) into keyVal; false, with keyVal empty, when the file or
// the value is missing.
bool GetKeyValue(const QString &keyFile, const QString &valueName, QString &keyVal);

// The window that the about box's "Systeminfo..." button shows.
class frmSysInfo : public QDialog
{
    Q_OBJECT

public:
    explicit frmSysInfo(const SystemFacts &facts, QWidget *parent = nullptr);

    QLabel *lblOperatingSystem = nullptr;
    QLabel *lblKernel = nullptr;
    QLabel *lblArchitecture = nullptr;
    QLabel *lblHostName = nullptr;
    QLabel *lblProcessor = nullptr;
    QLabel *lblMemory = nullptr;
    QLabel *lblQtVersion = nullptr;
    QPushButton *cmdOK = nullptr;
};
