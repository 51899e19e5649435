#include "views/selectedrowsrun.h"

#include "app/windows/progresswindow.h"
#include "platform/services.h"
#include "views/categoryviewbase.h"
#include "views/viewhelpers.h"

#include <QLabel>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

using ViewHelpers::pump;

bool beginStep(const QString &connection, ErrPair &err)
{
    if (connection.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (db.transaction())
        return true;
    err.lngErrNo = db.lastError().nativeErrorCode().toInt();
    if (err.lngErrNo == 0)
        err.lngErrNo = -1;
    err.strErrDescr = db.lastError().text();
    return false;
}

bool endStep(const QString &connection, bool commit, ErrPair &err)
{
    if (connection.isEmpty())
        return commit;
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!commit) {
        db.rollback();
        return false;
    }
    if (db.commit())
        return true;
    err.lngErrNo = db.lastError().nativeErrorCode().toInt();
    if (err.lngErrNo == 0)
        err.lngErrNo = -1;
    err.strErrDescr = db.lastError().text();
    db.rollback();
    return false;
}

} // namespace

SelectedRowsRun::SelectedRowsRun(CategoryViewBase *view, QObject *parent)
    : QObject(parent), m_view(view)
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

    for (qsizetype j = 0; j < ids.size(); ++j) {
        pump();
        if (m_abort) {
            result.cancelled = true;
            break;
        }
        ErrPair err;
        bool ok = beginStep(options.connection, err);
        if (ok)
            ok = step(ids.at(j), err);
        ok = endStep(options.connection, ok, err) && ok;
        if (!ok) {
            if (!err.isSet())
                err.lngErrNo = -1;
            result.err = err;
            result.failedID = ids.at(j);
            break;
        }
        ++result.done;
        if (m_progress) {
            m_progress->prgFortschritt->setValue(int(j + 1));
            m_progress->lblFortschritt->setText(QString::number(j + 1) + options.ofWord + total);
        }
        emit entryDone(j + 1, ids.size());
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
