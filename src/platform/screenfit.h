#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// First sizes of windows that fit the screen they open on.
namespace ScreenFit {

// designed, made smaller where the window with its frame would not fit
// area, but never below minimum.
QSize fitted(const QSize &designed, const QSize &minimum, const QRect &area, const QMargins &frame);

// The first size of window: designed, or what fits the available area of
// the screen it opens on (QScreen::availableGeometry), frame included.
QSize firstSize(const QWidget *window, const QSize &designed);

// Moves window to the middle of the available area of its screen, frame
// included.
void centre(QWidget *window);

// Makes window larger towards wanted, but no larger than the available area
// of its screen holds with the frame, and moves it as far as it then needs
// to stay inside the area. It never gets smaller. False when it could not
// grow at all.
bool growTowards(QWidget *window, const QSize &wanted);

// Moves window as far as it needs to lie inside the available area of its
// screen, frame included (a window that grew, say with a wizard's next
// page, past the screen's edge).
void keepOnScreen(QWidget *window);

} // namespace ScreenFit
