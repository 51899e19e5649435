#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// The outside players: the program associated with a file, a program the
// user chose, and the configured player that also pauses, stops and takes
// files into its playlist. Programs start as a program and its arguments,
// never through a shell.
//
// The configured player is read from the section "ProgrammSettings" of the
// settings store: "PlayerProgram" (default "audacious") and one argument
// list per command, "%f" standing for the file as one argument:
// "PlayerPlayArgs" ("%f"), "PlayerEnqueueArgs" ("-e %f"), "PlayerPauseArgs"
// ("-u"), "PlayerStopArgs" ("-s").
namespace PlayerLayer {

enum class Command { Play, Enqueue, Pause, Stop };

// The program associated with the file; false when none takes it.
bool openWithDefault(const QString &filePath);
// An address or folder in the program the desktop opens it with.
bool openUrl(const QUrl &url);
// openUrl() that tells the user itself when nothing took the address.
bool openOrTell(const QUrl &url);
// openUrl() that runs otherwise when nothing took the address: at once when
// nothing could be started, later when the desktop found no program.
void openOr(const QUrl &url, const std::function<void()> &otherwise);
// A program started with the file as its one argument; false when it
// does not start.
bool startProgram(const QString &program, const QString &filePath);
// The configured player's command (the file is ignored for pause and stop).
bool player(Command command, const QString &filePath = QString());

// Whether the configured player's program is installed (found as given or
// on the search path); the playback settings offer it only then.
bool configuredPlayerAvailable();
// Tests: stands in for the search; empty restores it.
void setAvailabilityCheck(std::function<bool(const QString &program)> check);

// The program and arguments the configured player's command runs.
QStringList playerCommandLine(Command command, const QString &filePath);

// Stand-ins for tests: they receive what would be started or opened.
using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;
using UrlOpener = std::function<bool(const QUrl &url)>;
void setLauncher(Launcher launcher); // empty: QProcess::startDetached
void setUrlOpener(UrlOpener opener); // empty: QDesktopServices::openUrl

} // namespace PlayerLayer
