#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

// Lets a long run over many files paint its windows only now and then. A
// run fills the same labels and panel for every file; painting them each
// time costs more than the file's own work. While a limiter lives, the
// windows that were shown when it started take no paint requests, except
// during the pumps that pump() lets through at most every interval. Input
// events (a click on Cancel) keep running at every pump.
class PaintLimiter
{
public:
    // Milliseconds since some fixed start; tests give their own clock.
    using Clock = std::function<qint64()>;

    explicit PaintLimiter(int intervalMs = 50, Clock clock = {});
    // Paints once more with everything on.
    ~PaintLimiter();
    PaintLimiter(const PaintLimiter &) = delete;
    PaintLimiter &operator=(const PaintLimiter &) = delete;

    // Lets window events run (the event-pump service); the windows are
    // painted when the interval has passed since their last painting.
    void pump();

    // Painting as usual, for a question or a summary shown in between;
    // hold() takes the limit up again.
    void release();
    void hold();

    // How often the windows were let paint.
    int paints() const { return m_paints; }

private:
    void setUpdates(bool enabled);
    qint64 now() const;

    QList<QPointer<QWidget>> m_windows;
    Clock m_clock;
    QElapsedTimer m_timer;
    qint64 m_lastPaint = 0;
    int m_interval;
    int m_paints = 0;
    bool m_held = false;
};
