/*
 * Provides the base of the busy windows and the localisation hook they call while being built.
 * Closing is refused unless it comes through unload(), which marks the close as the program's own,
 * runs the derived window's unloadHandler() and leaves the deletion to the event loop.
 */
#include "app/windows/busywindow.h"

#include "controls/twips.h"
#include "shared/apphelp.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSessionManager>

namespace AppWindows {

namespace {
FormLocaliser &localiser()
{
    // Created on first use, so it is ready however early a caller installs or asks for the
    // localiser.
    static FormLocaliser l;
    return l;
}
} // namespace

void setFormLocaliser(FormLocaliser l)
{
    localiser() = std::move(l);
}

void localiseForm(QWidget *form)
{
    if (localiser())
        localiser()(form);
}

QString formatLineBreaks(const QString &text)
{
    QString out = text;
    return out.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

} // namespace AppWindows

BusyWindow::BusyWindow(const QString &name, bool toolWindow, QWidget *owner)
    : QWidget(owner, (toolWindow ? Qt::Tool : Qt::Window) | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(name);
#ifndef QT_NO_SESSIONMANAGER
    // Logging off or shutting down while work runs is refused as well.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // With this window as context, the connection ends when the window is destroyed and the
        // session can end again.
        connect(app, &QGuiApplication::commitDataRequest, this, [](QSessionManager &manager) {
            if (manager.allowsInteraction())
                manager.cancel();
        });
    }
#endif
}

void BusyWindow::fixSize(int widthTwips, int heightTwips)
{
    const QSize designed(Twips::toPixels(widthTwips), Twips::toPixels(heightTwips));
    setFixedSize(designed.expandedTo(sizeHint()));
}

void BusyWindow::unload()
{
    if (m_unloaded)
        return;
    // Must be set before close(), because closeEvent() ignores the event without it.
    m_closingByProgram = true;
    close();
    m_unloaded = true;
    // Deferred, since unload() may run inside a signal of one of the window's own buttons.
    deleteLater();
}

void BusyWindow::SetTopMost()
{
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown) // changing the flags hides a window
        show();
}

void BusyWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closingByProgram) {
        event->ignore();
        return;
    }
    unloadHandler();
    event->accept();
}

void BusyWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !m_helpPage.isEmpty()) {
        AppHelp::openPage(m_helpPage, objectName(), QStringLiteral("Form_KeyUp"), this);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void BusyWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Places the window only once; a later show, such as the one in SetTopMost(), leaves it where
    // the user moved it.
    if (m_placed)
        return;
    m_placed = true;
    // Centred on the owner, or on the screen without one.
    QRect area;
    if (parentWidget())
        area = parentWidget()->window()->frameGeometry();
    else if (screen())
        area = screen()->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}
