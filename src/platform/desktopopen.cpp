/*
 * Hands an address to the desktop's opener as a child process and learns from its exit whether
 * that worked. openOrTell goes through openUrl, which asks openerProgram for a program and falls
 * back to QDesktopServices when it gets an empty name. Once a child is used, true means only that
 * a start was attempted; its failure is reported through the callback.
 */
#include "platform/desktopopen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <memory>
#include <QProcess>
#include <QStandardPaths>

namespace DesktopOpen {

namespace {

QString &openerOverride()
{
    static QString program;
    return program;
}

QString openerProgram()
{
    if (!openerOverride().isEmpty())
        return openerOverride();
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return {};
    // Empty when xdg-open is not in the PATH, which sends openUrl to QDesktopServices as well.
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

} // namespace

void setOpenerProgram(const QString &program)
{
    openerOverride() = program;
}

bool openUrl(const QUrl &url, const std::function<void()> &whenFailed)
{
    const QString program = openerProgram();
    if (program.isEmpty())
        return QDesktopServices::openUrl(url);

    // The opener may wait for the program it starts, so it is watched, not
    // waited for; it belongs to the application and ends with it at the
    // latest.
    auto *opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(program);
    opener->setArguments({url.isLocalFile() && !url.hasFragment()
                              ? url.toLocalFile()
                              : url.toString(QUrl::FullyEncoded)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // Both handlers below hold copies of fail; the shared flag lets whenFailed run once at most.
    auto told = std::make_shared<bool>(false);
    auto fail = [whenFailed, told] {
        if (*told)
            return;
        *told = true;
        if (whenFailed)
            whenFailed();
    };
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, fail](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             fail();
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, fail](QProcess::ProcessError error) {
                         // No finished signal follows a failed start, so the object is released
                         // here; a crash is left to the finished handler.
                         if (error == QProcess::FailedToStart) {
                             fail();
                             opener->deleteLater();
                         }
                     });
    opener->start();
    return true;
}

bool openOrTell(const QUrl &url, const std::function<void()> &tell)
{
    if (openUrl(url, tell))
        return true;
    if (tell)
        tell();
    return false;
}

} // namespace DesktopOpen
