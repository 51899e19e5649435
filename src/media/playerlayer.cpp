/*
 * Opens files and addresses with the desktop's choice of program, and runs player commands as a
 * program with separate arguments. Program starts go through launch() and addresses through the
 * URL functions; both ask a replaceable hook first and turn to the system only when it is empty.
 * The hooks sit in function-local statics, so one setting holds for the whole process until it is
 * replaced. For the configured player, playerCommandLine() builds a list from the stored settings
 * with the program first, and player() takes it apart again for launch().
 */
#include "media/playerlayer.h"

#include "platform/desktopopen.h"
#include "platform/services.h"

#include <QDir>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace PlayerLayer {

namespace {

Launcher &launcher()
{
    static Launcher hook;
    return hook;
}

UrlOpener &opener()
{
    static UrlOpener hook;
    return hook;
}

bool launch(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    if (launcher())
        return launcher()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

QString setting(const char *key, const char *fallback)
{
    const QString value = Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                                    QString::fromLatin1(key));
    // An empty stored value counts as not set: clearing "PlayerPauseArgs" brings back "-u" rather
    // than running the player without arguments.
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

void setLauncher(Launcher hook)
{
    launcher() = std::move(hook);
}

void setUrlOpener(UrlOpener hook)
{
    opener() = std::move(hook);
}

bool openWithDefault(const QString &filePath)
{
    return openUrl(QUrl::fromLocalFile(filePath));
}

namespace {

std::function<void()> tellNotOpened(const QUrl &url)
{
    // Built now and captured by value, because the callback may run after the caller's url is
    // gone.
    const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile())
                                            : url.toDisplayString();
    return [shown] {
        Services::messages().show(
            MessageService::join({GetString(64130, QStringLiteral("Es wurde kein Programm "
                                                                  "gefunden, das dies öffnen "
                                                                  "kann:")),
                                  shown}),
            MessageService::Icon::Information, MessageService::Buttons::Ok);
    };
}

} // namespace

bool openUrl(const QUrl &url)
{
    if (opener())
        return opener()(url);
    // False when nothing could be started (the caller says why); a desktop
    // that found no program for the address is told here, once it knows.
    return DesktopOpen::openUrl(url, tellNotOpened(url));
}

bool openOrTell(const QUrl &url)
{
    if (opener()) {
        if (opener()(url))
            return true;
        // A hook answers at once, so the message is shown directly; on the desktop path it is
        // handed on as a callback.
        tellNotOpened(url)();
        return false;
    }
    return DesktopOpen::openOrTell(url, tellNotOpened(url));
}

void openOr(const QUrl &url, const std::function<void()> &otherwise)
{
    if (opener()) {
        if (!opener()(url) && otherwise)
            otherwise();
        return;
    }
    DesktopOpen::openOrTell(url, otherwise);
}

bool startProgram(const QString &program, const QString &filePath)
{
    return launch(program, {filePath});
}

QStringList playerCommandLine(Command command, const QString &filePath)
{
    QString args;
    switch (command) {
    case Command::Play:
        args = setting("PlayerPlayArgs", "%f");
        break;
    case Command::Enqueue:
        args = setting("PlayerEnqueueArgs", "-e %f");
        break;
    case Command::Pause:
        args = setting("PlayerPauseArgs", "-u");
        break;
    case Command::Stop:
        args = setting("PlayerStopArgs", "-s");
        break;
    }
    QStringList line{setting("PlayerProgram", "audacious")};
    // Split before the path goes in, so a path with spaces stays one argument: "-e %f" with "/m/a
    // b.mp3" gives "-e" and "/m/a b.mp3". Only a part that is exactly "%f" is replaced;
    // "--file=%f" is passed on unchanged.
    const QStringList parts = args.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        line << (part == QLatin1String("%f") ? filePath : part);
    return line;
}

namespace {
std::function<bool(const QString &)> &availabilityCheck()
{
    static std::function<bool(const QString &)> check;
    return check;
}
} // namespace

void setAvailabilityCheck(std::function<bool(const QString &)> check)
{
    availabilityCheck() = std::move(check);
}

bool configuredPlayerAvailable()
{
    const QString program = setting("PlayerProgram", "audacious");
    if (program.isEmpty())
        return false;
    if (availabilityCheck())
        return availabilityCheck()(program);
    return !QStandardPaths::findExecutable(program).isEmpty() ||
           (QFileInfo(program).isAbsolute() && QFileInfo(program).isExecutable());
}

bool player(Command command, const QString &filePath)
{
    QStringList line = playerCommandLine(command, filePath);
    // The list always begins with the program, so takeFirst() has an entry to take and leaves just
    // the arguments.
    const QString program = line.takeFirst();
    return launch(program, line);
}

} // namespace PlayerLayer
