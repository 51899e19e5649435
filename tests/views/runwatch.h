#pragma once

#include "app/windows/progresswindow.h"
#include "views/selectedrowsrun.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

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
