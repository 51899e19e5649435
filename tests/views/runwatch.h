#pragma once

#include "app/windows/progresswindow.h"
#include "platform/eventpump.h"
#include "views/selectedrowsrun.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>

// Follows the run over selected rows that is under way through its
// entryDone signal, for test pumps that act after entry k: the progress
// window is drawn only a few times a second, so its "k von n" is no exact
// count. Call done() from the pump's processEvents: the run pumps before
// its first entry, so the watch is connected before anything is written.
class RunWatch
{
public:
    // Entries the current run has written so far (0 without a run).
    qsizetype done()
    {
        SelectedRowsRun *run = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *r = w->findChild<SelectedRowsRun *>()) {
                run = r;
                break;
            }
        }
        if (run != m_run) {
            m_run = run;
            m_done = 0;
            if (run)
                QObject::connect(run, &SelectedRowsRun::entryDone, run,
                                 [this](qsizetype k, qsizetype) { m_done = k; });
        }
        return m_run ? m_done : 0;
    }

    // Presses Cancel of the visible progress window; false without one.
    static bool pressCancel()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *p = qobject_cast<frmAnimationFortschritt *>(w);
            if (p && p->isVisible()) {
                p->cmdAbbrechen->click();
                return true;
            }
        }
        return false;
    }

private:
    QPointer<SelectedRowsRun> m_run;
    qsizetype m_done = 0;
};

// A pump whose first pause lasts until the run asks for its end, that is
// until the run's entries are done within it; atEnd is told then (with
// cancel, after Cancel was pressed).
class PauseUntilDone : public EventPump
{
public:
    void processEvents() override {}
    void wait(int) override {}
    void beginWait(int) override { m_over = false; }
    bool waiting() const override { return !m_over; }
    void endWait() override { over(); }
    void endWaitUnless(const std::function<bool()> &) override
    {
        if (cancel)
            RunWatch::pressCancel();
        over();
    }
    void stopWait() override { over(); }
    std::function<void()> atEnd;
    bool cancel = false;

private:
    void over()
    {
        m_over = true;
        if (atEnd)
            atEnd();
    }
    bool m_over = true;
};
