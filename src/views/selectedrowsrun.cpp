#include "views/selectedrowsrun.h"

#include "app/windows/progresswindow.h"
#include "db/writegroup.h"
#include "platform/eventpump.h"
#include "platform/services.h"
#include "views/categoryviewbase.h"
#include "views/viewhelpers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSqlDatabase>

#include <memory>

namespace {

using ViewHelpers::pump;

// The progress window is drawn at most this often: drawing it for every
// entry cost more than writing the entry.
constexpr int DrawIntervalMs = 50;

} // namespace

SelectedRowsRun::SelectedRowsRun(CategoryViewBase *view, QObject *parent)
    : QObject(parent ? parent : view), m_view(view)
{
}

SelectedRowsRun::~SelectedRowsRun()
{
    if (m_progress)
        m_progress->unload();
}

SelectedRowsRun::Result SelectedRowsRun::run(const QStringList &ids, const Options &options,
                                             const Step &step)
{
    Result result;
    m_abort = false;
    m_running = true;
    const QString remembered = m_view ? m_view->rowID(m_view->currentRow()) : QString();
    const QString total = QString::number(ids.size());

    m_progress = new frmAnimationFortschritt(m_view ? m_view->window() : nullptr);
    if (!options.title.isEmpty())
        m_progress->setWindowTitle(options.title);
    m_progress->prgFortschritt->setMaximum(int(ids.size()));
    m_progress->prgFortschritt->setValue(0);
    m_progress->lblFortschritt->setText(QStringLiteral("0") + options.ofWord + total);
    connect(m_progress, &frmAnimationFortschritt::AbortAnimationFortschritt, this,
            [this](bool &blnAbort) {
                if (blnAbort)
                    m_abort = true;
            });
    m_progress->show();
    pump();
    if (options.firstWait > 0)
        Services::events().wait(options.firstWait);

    // The entries share one transaction that is committed at least every
    // interval: a commit per entry would wait for the disk every time.
    std::unique_ptr<GroupedWrites> group;
    if (!options.connection.isEmpty())
        group = std::make_unique<GroupedWrites>(QSqlDatabase::database(options.connection, false),
                                                options.commitInterval);
    auto groupFailed = [&](qsizetype j) {
        result.err.lngErrNo = -1;
        result.err.strErrDescr = group->errorText();
        result.failedID = ids.at(j);
    };
    // Window events (a Cancel) still run between entries, a few dozen
    // times a second.
    PumpThrottle events;
    QElapsedTimer sinceDrawn;
    sinceDrawn.start();
    bool drawnFirst = false;
    auto draw = [&](qsizetype k) {
        if (!m_progress)
            return;
        m_progress->prgFortschritt->setValue(int(k));
        m_progress->lblFortschritt->setText(QString::number(k) + options.ofWord + total);
        sinceDrawn.restart();
    };
    for (qsizetype j = 0; j < ids.size(); ++j) {
        events.step();
        if (m_abort) {
            result.cancelled = true;
            break;
        }
        ErrPair err;
        bool ok = false;
        if (group) {
            ok = group->entry([&] { return step(ids.at(j), err); });
            if (!ok && !err.isSet()) {
                groupFailed(j);
                break;
            }
        } else {
            ok = step(ids.at(j), err);
        }
        if (!ok) {
            if (!err.isSet())
                err.lngErrNo = -1;
            result.err = err;
            result.failedID = ids.at(j);
            break;
        }
        ++result.done;
        if (!drawnFirst || sinceDrawn.elapsed() >= DrawIntervalMs) {
            draw(j + 1);
            drawnFirst = true;
        }
        emit entryDone(j + 1, ids.size());
    }
    if (group) {
        if (!group->finish() && result.ok()) {
            result.err.lngErrNo = -1;
            result.err.strErrDescr = group->errorText();
        }
        // What a refused commit lost is not done.
        result.done = group->committed();
    }
    finish(remembered, options.requery);
    m_running = false;
    m_abort = false;
    return result;
}

void SelectedRowsRun::finish(const QString &rememberedID, bool requery)
{
    if (m_progress) {
        m_progress->unload();
        m_progress = nullptr;
    }
    if (!m_view || !requery)
        return;
    ErrPair err;
    if (!m_view->recordSet()->Requery(err)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return;
    }
    pump();
    m_view->RestoreGridSort();
    qint32 row = 0;
    if (!rememberedID.isEmpty() && m_view->GetRowFromID(row, rememberedID))
        m_view->SelSpezificRow(row);
}
