#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

// Lets a long run over many files paint its windows only now and then. A
// run fills the same labels and panel for every file; painting them each
// time costs more than the file's own work. While a limiter holds, the
// windows' requests to paint what changed wait (the changed areas add up)
// until a pump at least an interval after the last painting. So do the
// requests to lay a window out again, and the item views' own layout
// passes: a grid lays out all its rows once for every row added, whatever
// the number of rows added since its last pass. Every other event (a click
// on Cancel) keeps running at every pump, and an event loop started while
// the limiter holds (a message box) is not held.
class PaintLimiter : public QObject
{
public:
    // Milliseconds since some fixed start; tests give their own clock.
    using Clock = std::function<qint64()>;

    explicit PaintLimiter(int intervalMs = 50, Clock clock = {});
    // Lets the waiting requests through.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void repost();
    qint64 now() const;

    QList<QPointer<QWidget>> m_waiting;
    QList<QPointer<QWidget>> m_waitingLayout;
    Clock m_clock;
    QElapsedTimer m_timer;
    qint64 m_lastPaint = 0;
    int m_interval;
    // The event loop the run goes on in; loops started inside it are left alone.
    int m_loopLevel = 0;
    int m_paints = 0;
    bool m_held = false;
    bool m_painting = false;
};

// Lets window events run while the catalogue's connection is busy on a
// thread of its own (a commit with the disk's syncs), for as long as it
// lives. The connection is no one else's meanwhile, so an event that may
// reach it (a timer or a posted call of another window, a click there)
// first waits until the commit is back (back(-1)), then runs. Painting and
// laying out, the mouse merely moving, the run's own window (its Cancel),
// the widgets' own timers, objects marked GroupedWrites::ReadsNoCatalogue
// and objects of no window (a helper's pipe) run at once.
class CommitTurns : public QObject
{
public:
    CommitTurns(QWidget *runWindow, std::function<bool(int ms)> back);
    ~CommitTurns();
    CommitTurns(const CommitTurns &) = delete;
    CommitTurns &operator=(const CommitTurns &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    std::function<bool(int ms)> m_back;
    // Set once the commit is back: every event runs then.
    bool m_isBack = false;
};
