#include "media/paintlimiter.h"

#include "platform/services.h"

#include <QApplication>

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

void PaintLimiter::setUpdates(bool enabled)
{
    for (const QPointer<QWidget> &w : std::as_const(m_windows)) {
        if (w)
            w->setUpdatesEnabled(enabled);
    }
}

void PaintLimiter::hold()
{
    if (m_held)
        return;
    // The windows on screen now; one opened later (a question) paints as
    // usual.
    m_windows.clear();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->updatesEnabled())
            m_windows << w;
    }
    setUpdates(false);
    m_held = true;
}

void PaintLimiter::release()
{
    if (!m_held)
        return;
    setUpdates(true);
    m_held = false;
    m_windows.clear();
}

void PaintLimiter::pump()
{
    const qint64 t = now();
    const bool paint = m_held && t - m_lastPaint >= m_interval;
    if (paint) {
        // Turning updates on asks for a whole painting, done by this pump.
        setUpdates(true);
        ++m_paints;
        m_lastPaint = t;
    }
    Services::events().processEvents();
    if (paint)
        setUpdates(false);
}
