/*
 * Runs pending Qt events during long work: at once, through a fixed pause, or thinned out over
 * many steps. beginWait stores a length and starts the clock that waiting, endWait and
 * endWaitUnless measure against; a length of zero means no wait is open. PumpThrottle gets its
 * pump from Services at each step.
 */
#include "platform/eventpump.h"

#include "platform/services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

void QtEventPump::processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void QtEventPump::wait(int ms)
{
    if (!QCoreApplication::instance() || ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void QtEventPump::beginWait(int ms)
{
    m_waitMs = qMax(0, ms);
    m_waitClock.start();
}

bool QtEventPump::waiting() const
{
    return m_waitMs > 0 && m_waitClock.elapsed() < m_waitMs;
}

void QtEventPump::endWait()
{
    const qint64 left = m_waitMs > 0 ? m_waitMs - m_waitClock.elapsed() : 0;
    // Cleared before wait() runs events, so a handler called there finds waiting() false.
    m_waitMs = 0;
    if (left > 0)
        wait(int(left));
}

void QtEventPump::endWaitUnless(const std::function<bool()> &stop)
{
    // In short steps, so that a stop is seen within one of them.
    constexpr qint64 StepMs = 20;
    while (m_waitMs > 0 && !stop()) {
        const qint64 left = m_waitMs - m_waitClock.elapsed();
        if (left <= 0)
            break;
        wait(int(qMin(left, StepMs)));
    }
    m_waitMs = 0;
}

PumpThrottle::PumpThrottle(int intervalMs) : m_interval(intervalMs) {}

void PumpThrottle::step()
{
    EventPump &pump = Services::events();
    if (pump.seesEveryStep()) {
        pump.processEvents();
        return;
    }
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    const qint64 now = clock.elapsed();
    // With an interval of 20 and the last run at 100 ms, a step at 119 returns and one at 120
    // runs.
    if (m_last >= 0 && now - m_last < m_interval)
        return;
    m_last = now;
    pump.processEvents();
}
