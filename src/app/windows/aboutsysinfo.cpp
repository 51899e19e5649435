/*
 * Collects facts about the computer and shows them in a small dialog. SystemFacts::read takes some
 * from QSysInfo and the processor and memory from two text files, which GetKeyValue searches for
 * one named line. The result is a filled SystemFacts, which frmSysInfo only displays; it reads
 * nothing itself. addFact makes each row of that dialog.
 */
#include "app/windows/aboutsysinfo.h"

#include "app/windows/busywindow.h"
#include "shared/apphelp.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSysInfo>
#include <QTextStream>
#include <QVBoxLayout>

// Returns the first line whose name matches, so on a machine with several cores, where cpuinfo
// repeats "model name", the first core's entry counts. keyVal is empty after a failure, and may be
// empty after a success when nothing follows the colon.
bool GetKeyValue(const QString &keyFile, const QString &valueName, QString &keyVal)
{
    keyVal.clear();
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // Cuts at the first colon, so a value may hold further ones; the name is trimmed because
        // blanks or tabs can stand before the colon.
        if (line.left(colon).trimmed().compare(valueName, Qt::CaseInsensitive) == 0) {
            keyVal = line.mid(colon + 1).trimmed();
            return true;
        }
    }
    return false;
}

bool SystemFacts::read(const QString &procFolder, SystemFacts &facts)
{
    facts.operatingSystem = QSysInfo::prettyProductName();
    facts.kernel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    facts.architecture = QSysInfo::currentCpuArchitecture();
    facts.hostName = QSysInfo::machineHostName();
    facts.qtVersion = QString::fromLatin1(qVersion());

    const bool cpu = GetKeyValue(procFolder + QStringLiteral("/cpuinfo"),
                                 QStringLiteral("model name"), facts.processor);
    QString memTotal;
    const bool mem =
        GetKeyValue(procFolder + QStringLiteral("/meminfo"), QStringLiteral("MemTotal"), memTotal);
    if (mem) {
        // "16318316 kB"
        bool ok = false;
        // Takes the text before the blank: 16318316 / 1024 gives 15935, the fraction dropped,
        // shown with the locale's digit grouping. A text that is no number is shown unchanged.
        const qlonglong kib = memTotal.section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
        facts.memory = ok ? QLocale().toString(kib / 1024) + QStringLiteral(" MB") : memTotal;
    }
    // One of the two is enough; a missing "model name" leaves the processor empty and the memory
    // still shown.
    return cpu || mem;
}

namespace {
QLabel *addFact(QFormLayout *form, QWidget *parent, const char *captionName, const QString &caption,
                const char *valueName, const QString &value)
{
    auto *captionLabel = new QLabel(caption, parent);
    captionLabel->setObjectName(QLatin1String(captionName));
    auto *valueLabel = new QLabel(value, parent);
    valueLabel->setObjectName(QLatin1String(valueName));
    // Lets the user mark a value with the mouse and copy it.
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(captionLabel, valueLabel);
    return valueLabel;
}
} // namespace

frmSysInfo::frmSysInfo(const SystemFacts &facts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSysInfo"));
    setWindowTitle(QStringLiteral("Systeminformationen"));
    // Needs the object name set above, which it passes on.
    AppHelp::installKey(this, QStringLiteral("Systeminformationen.html"), objectName());

    auto *form = new QFormLayout;
    lblOperatingSystem =
        addFact(form, this, "lblOperatingSystemCaption", QStringLiteral("Betriebssystem:"),
                "lblOperatingSystem", facts.operatingSystem);
    lblKernel = addFact(form, this, "lblKernelCaption", QStringLiteral("Kernel:"), "lblKernel",
                        facts.kernel);
    lblArchitecture = addFact(form, this, "lblArchitectureCaption", QStringLiteral("Architektur:"),
                              "lblArchitecture", facts.architecture);
    lblHostName = addFact(form, this, "lblHostNameCaption", QStringLiteral("Rechnername:"),
                          "lblHostName", facts.hostName);
    lblProcessor = addFact(form, this, "lblProcessorCaption", QStringLiteral("Prozessor:"),
                           "lblProcessor", facts.processor);
    lblMemory = addFact(form, this, "lblMemoryCaption", QStringLiteral("Arbeitsspeicher:"),
                        "lblMemory", facts.memory);
    lblQtVersion = addFact(form, this, "lblQtVersionCaption", QStringLiteral("Qt-Version:"),
                           "lblQtVersion", facts.qtVersion);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);
    // The dialog takes the size its texts need and follows them when localiseForm changes any; the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    AppWindows::localiseForm(this);
}
