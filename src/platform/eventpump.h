#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>

// "Let pending window events run" and the fixed waits of long work go
// through this service, so tests run without sleeping.
class EventPump
{
public:
    virtual ~EventPump() = default;
    virtual void processEvents() = 0;
    // Waits about ms milliseconds while window events keep running.
    virtual void wait(int ms) = 0;
    // Whether a long loop's pump (PumpThrottle) must reach this pump at
    // every step. Test pumps see every step, so a test can act at row k;
    // the real pump is reached a few dozen times a second.
    virtual bool seesEveryStep() const { return true; }

    // A fixed wait that the caller fills with work done in small steps:
    // beginWait, then steps while waiting() holds (window events running
    // between them through processEvents or a PumpThrottle), then endWait,
    // which waits for what is left of it. A pump that cannot tell time
    // waits at beginWait and is never waiting(), so the caller's work all
    // comes after the wait. One such wait at a time.
    virtual void beginWait(int ms) { wait(ms); }
    virtual bool waiting() const { return false; }
    virtual void endWait() {}
    // endWait, but what is left of the wait ends as soon as stop() holds
    // (it is asked while window events run, a Cancel among them).
    virtual void endWaitUnless(const std::function<bool()> &stop)
    {
        Q_UNUSED(stop);
        endWait();
    }
    // Ends the wait at once, without waiting for what is left of it (the
    // user cancelled the work that filled it).
    virtual void stopWait() {}
};

class QtEventPump : public EventPump
{
public:
    void processEvents() override;
    void wait(int ms) override;
    bool seesEveryStep() const override { return false; }
    void beginWait(int ms) override;
    bool waiting() const override;
    void endWait() override;
    void endWaitUnless(const std::function<bool()> &stop) override;
    void stopWait() override { m_waitMs = 0; }

private:
    QElapsedTimer m_waitClock;
    int m_waitMs = 0;
};

// Lets window events run at the steps of a long loop (rows, files), but
// reaches the real event loop at most once per interval: with 100,000 rows
// the event loop would cost more than the work. The first step always runs
// the events, and a Cancel pressed meanwhile is seen within the interval.
class PumpThrottle
{
public:
    explicit PumpThrottle(int intervalMs = 20);
    void step();

private:
    qint64 m_last = -1;
    int m_interval;
};

// Counts the calls and returns at once.
class CountingEventPump : public EventPump
{
public:
    void processEvents() override { ++processed; }
    void wait(int ms) override { waitedMs += ms; ++waits; }
    int processed = 0;
    int waits = 0;
    long long waitedMs = 0;
};

// Guards a handler that lets window events run against being entered again.
class ReentryGuard
{
public:
    explicit ReentryGuard(bool &flag) : m_flag(flag), m_entered(!flag) { m_flag = true; }
    ~ReentryGuard()
    {
        if (m_entered)
            m_flag = false;
    }
    // False when the handler is already running further up the stack.
    bool entered() const { return m_entered; }
    ReentryGuard(const ReentryGuard &) = delete;
    ReentryGuard &operator=(const ReentryGuard &) = delete;

private:
    bool &m_flag;
    bool m_entered;
};
