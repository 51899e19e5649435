#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opening a file or address with the program the desktop assigns to it.
//
// QDesktopServices hands the address to the desktop's opener (xdg-open) and
// reports success as soon as the opener started; when the opener then finds
// no program for it, only the terminal hears of it. Here the opener runs as
// a child the program watches, so that case reaches the user.
namespace DesktopOpen {

// Opens the address. False when nothing could be started at all. When the
// opener ends with an error (no program took the address), whenFailed runs
// later, in the GUI thread. Without a desktop session (another platform
// than xcb or wayland) the address goes to QDesktopServices as before.
bool openUrl(const QUrl &url, const std::function<void()> &whenFailed);
// openUrl() that runs tell whenever the address was not opened: at once when
// nothing could be started, later when the opener found no program.
bool openOrTell(const QUrl &url, const std::function<void()> &tell);

// The opener program used instead of the desktop's (tests); empty: the
// desktop's.
void setOpenerProgram(const QString &program);

} // namespace DesktopOpen
