#pragma once

// "Let pending window events run" and the fixed waits of long work go
// through this service, so tests run without sleeping.
class EventPump
{
public:
    virtual ~EventPump() = default;
    virtual void processEvents() = 0;
    // Waits about ms milliseconds while window events keep running.
    virtual void wait(int ms) = 0;
};

class QtEventPump : public EventPump
{
public:
    void processEvents() override;
    void wait(int ms) override;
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
