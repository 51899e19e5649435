#include "media/paintlimiter.h"

#include "db/writegroup.h"
#include "platform/services.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QThread>

PaintLimiter::PaintLimiter(int intervalMs, Clock clock)
    : m_clock(std::move(clock)), m_interval(intervalMs)
{
    m_timer.start();
    m_lastPaint = now();
    hold();
}

PaintLimiter::~PaintLimiter()
{
    release();
}

qint64 PaintLimiter::now() const
{
    return m_clock ? m_clock() : m_timer.elapsed();
}

bool PaintLimiter::eventFilter(QObject *watched, QEvent *event)
{
    // A window with an event loop of its own (a message box) lays out and
    // paints as usual, and timers held there would come again at once.
    if (!m_held || m_painting || !watched->isWidgetType() ||
        QThread::currentThread()->loopLevel() > m_loopLevel)
        return false;
    auto *w = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::UpdateRequest:
        // A window's request to paint what changed waits for the next
        // painting; the changed areas keep adding up meanwhile.
        if (!m_waiting.contains(w))
            m_waiting << w;
        return true;
    case QEvent::LayoutRequest:
        // Posted once until the layout has run: it is posted again with
        // the paint requests.
        if (!m_waitingLayout.contains(w))
            m_waitingLayout << w;
        return true;
    case QEvent::Timer:
        // An item view's timers (its delayed layout above all) keep
        // running and come again at the next pump.
        return qobject_cast<QAbstractItemView *>(w) != nullptr;
    default:
        return false;
    }
}

void PaintLimiter::repost()
{
    // Layouts first: what they move is painted in the same pass.
    for (const QPointer<QWidget> &w : std::as_const(m_waitingLayout)) {
        if (w)
            QCoreApplication::postEvent(w, new QEvent(QEvent::LayoutRequest));
    }
    m_waitingLayout.clear();
    for (const QPointer<QWidget> &w : std::as_const(m_waiting)) {
        if (w)
            QCoreApplication::postEvent(w, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
    m_waiting.clear();
}

void PaintLimiter::hold()
{
    if (m_held)
        return;
    m_loopLevel = QThread::currentThread()->loopLevel();
    qApp->installEventFilter(this);
    m_held = true;
}

void PaintLimiter::release()
{
    if (!m_held)
        return;
    qApp->removeEventFilter(this);
    m_held = false;
    repost();
}

void PaintLimiter::pump()
{
    const qint64 t = now();
    m_painting = m_held && t - m_lastPaint >= m_interval;
    if (m_painting) {
        repost();
        ++m_paints;
        m_lastPaint = t;
    }
    Services::events().processEvents();
    m_painting = false;
}

CommitTurns::CommitTurns(QWidget *runWindow, std::function<bool(int ms)> back)
    : m_window(runWindow), m_back(std::move(back))
{
    // Installed last, it sees each event before the paint limit does.
    qApp->installEventFilter(this);
}

CommitTurns::~CommitTurns()
{
    qApp->removeEventFilter(this);
}

bool CommitTurns::eventFilter(QObject *watched, QEvent *event)
{
    if (m_isBack)
        return false;
    switch (event->type()) {
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Paint:
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Expose:
    case QEvent::PlatformSurface:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::ApplicationStateChange:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::MouseMove:
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::EnabledChange:
    case QEvent::WindowTitleChange:
    case QEvent::ZOrderChange:
        return false;
    default:
        break;
    }
    QObject *owner = watched;
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    if (!owner)
        return false;
    auto *widget = static_cast<QWidget *>(owner);
    if (m_window && (widget == m_window || m_window->isAncestorOf(widget)))
        return false;
    // A widget's own timers are the toolkit's (a cursor's blink, a scroll
    // bar's repeat, an item view's layout; the program's timers are
    // QTimer objects), and an item view's queued calls lay out and scroll
    // rows it holds in memory; an object marked so reads nothing of the
    // catalogue either.
    if ((event->type() == QEvent::Timer && watched->isWidgetType()) ||
        (event->type() == QEvent::MetaCall && qobject_cast<QAbstractItemView *>(watched)))
        return false;
    if (watched->property(GroupedWrites::ReadsNoCatalogue).toBool())
        return false;
    m_back(-1);
    m_isBack = true;
    return false;
}
