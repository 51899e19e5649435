/*
 * Fits top-level windows to the free area of their screen, with the frame reckoned in.
 * availableArea and frameOf do the measuring, fitted does the arithmetic on plain values, and the
 * remaining functions apply the result to a widget. An empty area means that no screen is known:
 * sizes are then held only to the minimum, and moves are skipped.
 */
#include "platform/screenfit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ScreenFit {

namespace {

QRect availableArea(const QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The frame the window manager puts around the window. Before the first
// show nobody knows it: a title bar of about two lines of text and a thin
// border are reckoned.
QMargins frameOf(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // Two equal rectangles mean that no frame is known, so such a window gets the estimate even
    // when it is visible.
    if (window->isVisible() && outer != inner)
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const int border = 4;
    return QMargins(border, 2 * window->fontMetrics().height(), border, border);
}

} // namespace

QSize fitted(const QSize &designed, const QSize &minimum, const QRect &area, const QMargins &frame)
{
    if (area.isEmpty())
        return designed.expandedTo(minimum);
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    // The minimum is applied last and so wins over the room. With an area of 1366x768 and margins
    // of 4, 40, 4, 4 the room is 1358x724: 1400x700 becomes 1358x700, but a minimum width of 1400
    // would stay 1400.
    return designed.boundedTo(room).expandedTo(minimum);
}

QSize firstSize(const QWidget *window, const QSize &designed)
{
    return fitted(designed, window->minimumSize(), availableArea(window), frameOf(window));
}

void centre(QWidget *window)
{
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QMargins frame = frameOf(window);
    // move() places the corner of the frame, not of the contents, so the outer size is the one to
    // centre.
    const QSize outer = window->size().grownBy(frame);
    // A window larger than the area keeps its title bar on the screen.
    window->move(area.left() + qMax(0, (area.width() - outer.width()) / 2),
                 area.top() + qMax(0, (area.height() - outer.height()) / 2));
}

bool growTowards(QWidget *window, const QSize &wanted)
{
    const QSize size = firstSize(window, wanted.expandedTo(window->size()));
    if (size.width() <= window->width() && size.height() <= window->height())
        return false;
    // firstSize can return less than the present size where the window already exceeds the room.
    // At 800x900 in a room of 1000x700, wanting 900x600 yields 900x700; expandedTo keeps the
    // height, giving 900x900.
    window->resize(size.expandedTo(window->size()));
    // Has to follow the resize, since it measures the window's current size.
    keepOnScreen(window);
    return true;
}

void keepOnScreen(QWidget *window)
{
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QRect outer(window->pos(), window->size().grownBy(frameOf(window)));
    const QPoint over(qMax(0, outer.right() - area.right()),
                      qMax(0, outer.bottom() - area.bottom()));
    // With the area ending at 999, a window from 300 to 1099 is 100 over and moves to 200. One
    // larger than the area stops at its left or top edge and hangs over on the far side.
    if (!over.isNull())
        window->move(qMax(area.left(), outer.left() - over.x()),
                     qMax(area.top(), outer.top() - over.y()));
}

} // namespace ScreenFit
