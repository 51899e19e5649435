#include "media/paintlimiter.h"

#include "platform/services.h"

#include <QApplication>
#include <QEvent>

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
    // A window's request to paint what changed waits for the next painting;
    // the changed areas keep adding up meanwhile.
    if (m_held && !m_painting && event->type() == QEvent::UpdateRequest &&
        watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (!m_waiting.contains(w))
            m_waiting << w;
        return true;
    }
    return false;
}

void PaintLimiter::repost()
{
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
