#include "views/selectedrowsrun.h"

#include "app/windows/progresswindow.h"
#include "db/pendingtrash.h"
#include "db/sqlitelayer.h"
#include "db/writegroup.h"
#include "platform/eventpump.h"
#include "platform/services.h"
#include "platform/stoppoint.h"
#include "platform/trash.h"
#include "views/categoryviewbase.h"
#include "views/gridmodel.h"
#include "views/sqlrecordset.h"
#include "views/storesupport.h"
#include "views/viewhelpers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QUrl>

#include <sqlite3.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ViewHelpers::pump;

// The progress window is drawn at most this often: drawing it for every
// entry cost more than writing the entry.
constexpr int DrawIntervalMs = 50;

// How the grid names an entry that cannot be read any more: the texts its
// row shows after the key; the key when the grid lacks the row.
QString shownName(const CategoryViewBase *view, const QString &id)
{
    const GridModel *model = view ? view->model() : nullptr;
    const int row = model ? model->rowOfId(id) : -1;
    if (row < 0)
        return id;
    QStringList texts;
    for (int c = 1; c < model->columnCount(); ++c) {
        const QString text = model->index(row, c).data().toString().trimmed();
        if (!text.isEmpty())
            texts << text;
    }
    return texts.isEmpty() ? id : texts.join(QStringLiteral(" – "));
}

// Reads what the steps will read of the next entries, a few ahead of them,
// so that the disk fetches an entry's pages while the steps work on the
// ones before. The file is opened immutable: the reader takes no lock, so
// neither the run's writes nor another program ever wait for it. What it
// reads is thrown away, and any error (a page read half-written, a file
// gone) only ends the warming.
class PageWarmer
{
public:
    // Null when there is nothing to warm or no thread to be had.
    static std::unique_ptr<PageWarmer> start(const QStringList &ids,
                                             const SelectedRowsRun::Options::Warming &warm,
                                             const QSqlDatabase &db,
                                             std::atomic<qsizetype> &through)
    {
        QString file = warm.file;
        if (file.isEmpty()) {
            sqlite3 *h = SqliteLayer::handle(db);
            const char *name = h ? sqlite3_db_filename(h, "main") : nullptr;
            file = QString::fromUtf8(name ? name : "");
        }
        if (file.isEmpty() || warm.statements.isEmpty() || ids.size() < 2)
            return nullptr;
        std::unique_ptr<PageWarmer> warmer(new PageWarmer(through));
        warmer->m_uri = "file:" + QUrl::toPercentEncoding(file, "/") + "?immutable=1";
        for (const QString &id : ids)
            warmer->m_keys.push_back(id.toUtf8());
        for (const auto &[sql, values] : warm.statements) {
            Statement st{sql.toUtf8(), {}};
            for (qsizetype i = 0; i + 1 < values.size(); ++i)
                st.values.push_back(valueOf(values.at(i)));
            warmer->m_statements.push_back(std::move(st));
        }
        try {
            warmer->m_thread = std::thread([w = warmer.get()] { w->read(); });
        } catch (const std::system_error &) {
            return nullptr;
        }
        return warmer;
    }
    ~PageWarmer()
    {
        {
            const std::lock_guard<std::mutex> locked(m_lock);
            m_stop = true;
        }
        m_moved.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    PageWarmer(const PageWarmer &) = delete;
    PageWarmer &operator=(const PageWarmer &) = delete;

    // The step of entry j begins.
    void reached(qsizetype j)
    {
        {
            const std::lock_guard<std::mutex> locked(m_lock);
            m_reached = j;
        }
        m_moved.notify_all();
    }

private:
    explicit PageWarmer(std::atomic<qsizetype> &through) : m_through(through) {}

    struct Value
    {
        enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
        qint64 integer = 0;
        double real = 0;
        QByteArray bytes;
    };
    struct Statement
    {
        QByteArray sql;
        std::vector<Value> values; // without the key
    };

    // As QtSql binds the value: numbers as numbers, the rest as text.
    static Value valueOf(const QVariant &v)
    {
        if (v.isNull())
            return {};
        if (v.typeId() == QMetaType::Double)
            return {Value::Real, 0, v.toDouble(), {}};
        if (v.typeId() == QMetaType::QByteArray)
            return {Value::Blob, 0, 0, v.toByteArray()};
        bool integral = false;
        const qint64 n = v.typeId() == QMetaType::QString ? 0 : v.toLongLong(&integral);
        if (integral)
            return {Value::Integer, n, 0, {}};
        return {Value::Text, 0, 0, v.toString().toUtf8()};
    }

    static void bind(sqlite3_stmt *st, int i, const Value &v)
    {
        switch (v.kind) {
        case Value::Null:
            sqlite3_bind_null(st, i);
            break;
        case Value::Integer:
            sqlite3_bind_int64(st, i, v.integer);
            break;
        case Value::Real:
            sqlite3_bind_double(st, i, v.real);
            break;
        case Value::Text:
            sqlite3_bind_text(st, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
            break;
        case Value::Blob:
            sqlite3_bind_blob(st, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_STATIC);
            break;
        }
    }

    void read()
    {
        sqlite3 *db = nullptr;
        std::vector<sqlite3_stmt *> prepared;
        const auto close = qScopeGuard([&] {
            for (sqlite3_stmt *st : prepared)
                sqlite3_finalize(st);
            sqlite3_close(db);
        });
        if (sqlite3_open_v2(m_uri.constData(), &db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK ||
            !SqliteLayer::registerFunctions(db))
            return;
        // The pages are wanted in the system's cache, not in this one.
        sqlite3_exec(db, "PRAGMA cache_size=-512", nullptr, nullptr, nullptr);
        for (const Statement &s : m_statements) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, s.sql.constData(), int(s.sql.size()), &st, nullptr) !=
                    SQLITE_OK ||
                !st)
                return;
            prepared.push_back(st);
        }
        for (size_t k = 0; k < m_keys.size(); ++k) {
            {
                std::unique_lock<std::mutex> locked(m_lock);
                m_moved.wait(locked, [&] {
                    return m_stop || qsizetype(k) <= m_reached + SelectedRowsRun::warmAhead;
                });
                if (m_stop)
                    return;
                // An entry whose step began is read by the step.
                if (qsizetype(k) <= m_reached)
                    k = size_t(m_reached + 1);
                if (k >= m_keys.size())
                    return;
            }
            bool read = true;
            for (size_t i = 0; i < prepared.size() && read; ++i) {
                sqlite3_stmt *st = prepared[i];
                const std::vector<Value> &values = m_statements[i].values;
                for (size_t v = 0; v < values.size(); ++v)
                    bind(st, int(v + 1), values[v]);
                const QByteArray &key = m_keys[k];
                sqlite3_bind_text(st, int(values.size() + 1), key.constData(), int(key.size()),
                                  SQLITE_STATIC);
                // The first row reads the entry's pages.
                const int rc = sqlite3_step(st);
                read = rc == SQLITE_ROW || rc == SQLITE_DONE;
            }
            if (read) {
                m_through = qsizetype(k);
                StopPoint::reach("selectedrowsrun.warmed");
            }
            for (sqlite3_stmt *st : prepared)
                sqlite3_reset(st);
            if (!read)
                return;
        }
    }

    std::atomic<qsizetype> &m_through;
    QByteArray m_uri;
    std::vector<QByteArray> m_keys;
    std::vector<Statement> m_statements;
    std::mutex m_lock;
    std::condition_variable m_moved;
    qsizetype m_reached = -1;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

// Runs one job at a time on a thread of its own, which lives as long as it.
class SelectedRowsRun::Beside
{
public:
    // Throws std::system_error when there is no thread to be had.
    Beside() : m_thread([this] { loop(); }) {}
    ~Beside()
    {
        {
            const std::lock_guard<std::mutex> locked(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    Beside(const Beside &) = delete;
    Beside &operator=(const Beside &) = delete;

    void start(std::function<void()> job)
    {
        {
            const std::lock_guard<std::mutex> locked(m_lock);
            m_job = std::move(job);
            m_busy = true;
        }
        m_changed.notify_all();
    }
    // Until the job started last has ended.
    void wait()
    {
        std::unique_lock<std::mutex> locked(m_lock);
        m_changed.wait(locked, [this] { return !m_busy; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> locked(m_lock);
        for (;;) {
            m_changed.wait(locked, [this] { return m_stop || m_job; });
            if (!m_job)
                return;
            const std::function<void()> job = std::exchange(m_job, nullptr);
            locked.unlock();
            job();
            locked.lock();
            m_busy = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    bool m_busy = false;
    bool m_stop = false;
    // Last: it starts once the rest is there.
    std::thread m_thread;
};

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
    m_folders = {};
    m_warmedThrough = -1;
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
    EventPump &pauses = Services::events();
    bool pausing = options.firstWait > 0;
    if (pausing)
        pauses.beginWait(options.firstWait);

    // The grid rows of the entries, each read right after its entry was
    // written: its pages are in the engine's cache then.
    std::shared_ptr<EntryRows> rows;
    if (m_view && (options.requery || options.keepRows))
        rows = std::make_shared<EntryRows>();
    // The entries share one transaction that is committed at least every
    // interval: a commit per entry would wait for the disk every time.
    std::unique_ptr<GroupedWrites> group;
    const QSqlDatabase db = options.connection.isEmpty()
                                ? QSqlDatabase()
                                : QSqlDatabase::database(options.connection, false);
    // The entries kept in the open group and the files to move with them.
    QStringList groupIDs;
    QList<Trash::Place> groupPlaces;
    int commitsSeen = 0;
    // The places whose files moved.
    auto moveFiles = [&](const QList<Trash::Place> &places) {
        QList<Trash::Place> moved;
        for (const Trash::Place &place : places) {
            if (Trash::moveReserved(place)) {
                moved << place;
            } else {
                result.notMoved << place.path;
                result.leftAt << QString();
            }
            StopPoint::reach("selectedrowsrun.moved");
        }
        return moved;
    };
    auto releaseAll = [](const QList<Trash::Place> &places) {
        for (const Trash::Place &place : places)
            Trash::release(place);
    };
    auto settleListed = [&] {
        // Moves what an earlier run left listed whose rows are gone.
        const PendingTrash::Outcome left = PendingTrash::complete(db);
        result.notMoved << left.notMoved;
        result.leftAt << left.leftAt;
        PendingTrash::tellLeftAlone(left);
    };
    // The list's lock is held while the run lasts, from its first item to
    // the last file it moves: another running copy then leaves the list
    // alone.
    bool listLocked = false;
    const auto unlockList = qScopeGuard([&] {
        if (listLocked)
            PendingTrash::unlock(db);
    });
    if (!options.connection.isEmpty()) {
        group = std::make_unique<GroupedWrites>(db, options.commitInterval);
        if (!options.trashTable.isEmpty()) {
            // Another copy that completes this catalogue's list moves a
            // few files; it is waited for that long.
            QString why;
            if (pausing) {
                pauses.endWait();
                pausing = false;
            }
            if (!PendingTrash::lock(db, 10 * 1000, &why)) {
                result.err.lngErrNo = -1;
                result.err.strErrDescr = why;
                result.failedID = ids.value(0);
                result.notDone = ids;
                finish(remembered, options.requery, {}, nullptr);
                m_running = false;
                m_abort = false;
                return result;
            }
            listLocked = true;
            m_listing = {db, options.trashTable, PendingTrash::listingOf(db), db.isValid()};
            settleListed();
        }
        group->setCommitHooks(
            [&](QString &error) {
                if (m_listed.isEmpty())
                    return true;
                // The list and the notes reach the disk before the rows go,
                // waited for side by side.
                bool listed = true;
                std::thread list;
                try {
                    list = std::thread([&] { listed = PendingTrash::sync(db, error); });
                } catch (const std::system_error &) {
                    listed = PendingTrash::sync(db, error);
                }
                const bool noted = Trash::sync(groupPlaces);
                if (list.joinable())
                    list.join();
                if (!listed)
                    return false;
                if (!noted) {
                    error =
                        GetString(23282, QStringLiteral("Die Vermerke im Papierkorb können nicht "
                                                        "geschrieben werden."));
                    return false;
                }
                StopPoint::reach("selectedrowsrun.listed");
                return true;
            },
            [&](bool committed) {
                ++commitsSeen;
                if (committed) {
                    // The list names the moves until they are on the disk;
                    // should that fail, the next completion of the list
                    // finds them done.
                    if (Trash::syncMoved(moveFiles(groupPlaces)) && !m_listed.isEmpty())
                        PendingTrash::done(db, options.trashTable, m_listed);
                } else {
                    result.notDone << groupIDs;
                    // Rows read of entries whose writes are gone show
                    // nothing that is stored.
                    if (rows)
                        rows->usable = false;
                    // The rows are there: their places in the trash and
                    // their items are dropped, and should the engine have
                    // refused after all rows went, their files follow them.
                    releaseAll(groupPlaces);
                    if (!m_listed.isEmpty())
                        settleListed();
                }
                groupIDs.clear();
                m_listed.clear();
                groupPlaces.clear();
            });
    }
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
    qsizetype stoppedAt = -1;
    // The entries whose step began.
    qsizetype reached = 0;
    // The pause is filled where the group can hold its writes back until
    // it is over and drop them all; a run whose files move at its commits
    // (a delete) waits it out first.
    if (pausing && (!group || !group->ownsTransaction() || !options.trashTable.isEmpty())) {
        pauses.endWait();
        pausing = false;
    }
    if (pausing)
        group->hold(true);
    // Ends the pause, waiting for what is left of it. A Cancel within it
    // ends it at once: the window closes, and what the run did meanwhile is
    // dropped.
    auto endPause = [&] {
        pausing = false;
        if (m_abort)
            pauses.stopWait();
        else
            pauses.endWaitUnless([this] { return m_abort; });
        if (!m_abort) {
            group->hold(false);
            return;
        }
        if (m_progress) {
            m_progress->unload();
            m_progress = nullptr;
        }
        pump();
        group->hold(false);
        group->discard();
        groupIDs.clear();
        result = Result();
        result.cancelled = true;
        if (rows)
            rows = std::make_shared<EntryRows>();
        reached = 0;
        stoppedAt = -1;
        if (options.dropped)
            options.dropped();
    };
    // Stopped before the run's end work, which it would only slow down.
    std::unique_ptr<PageWarmer> warmer = PageWarmer::start(ids, options.warm, db, m_warmedThrough);
    for (qsizetype j = 0; j < ids.size(); ++j) {
        if (warmer)
            warmer->reached(j);
        events.step();
        if (pausing && (m_abort || !pauses.waiting())) {
            endPause();
            if (result.cancelled)
                break;
            if (j > 0) {
                draw(j);
                drawnFirst = true;
            }
        }
        if (m_abort) {
            result.cancelled = true;
            break;
        }
        reached = j + 1;
        ErrPair err;
        bool ok = false;
        m_entryFiles.clear();
        if (group) {
            bool kept = false;
            const int commitsBefore = commitsSeen;
            ok = group->entry([&] {
                kept = step(ids.at(j), err);
                if (kept) {
                    groupIDs << ids.at(j);
                    groupPlaces << m_entryFiles;
                } else {
                    releaseAll(m_entryFiles);
                }
                return kept;
            });
            if (!ok && kept && commitsSeen == commitsBefore) {
                // The entry's savepoint could not be kept: nothing of it stays.
                groupIDs.removeLast();
                for (qsizetype k = 0; k < m_entryFiles.size(); ++k)
                    Trash::release(groupPlaces.takeLast());
            }
            if (!ok && !err.isSet()) {
                groupFailed(j);
                stoppedAt = j;
                break;
            }
        } else {
            ok = step(ids.at(j), err);
            if (ok)
                moveFiles(m_entryFiles);
            else
                releaseAll(m_entryFiles);
        }
        m_entryFiles.clear();
        if (!ok && err.lngErrNo == StoreSupport::EntryGone) {
            // Another program deleted the entry meanwhile: nothing of it is
            // left to change, and the others still are.
            result.gone << ids.at(j);
            result.goneNames << shownName(m_view, ids.at(j));
            continue;
        }
        if (!ok) {
            if (!err.isSet())
                err.lngErrNo = -1;
            result.err = err;
            result.failedID = ids.at(j);
            stoppedAt = j;
            break;
        }
        if (rows)
            m_view->readRowOf(ids.at(j), *rows);
        ++result.done;
        if (!pausing && (!drawnFirst || sinceDrawn.elapsed() >= DrawIntervalMs)) {
            draw(j + 1);
            drawnFirst = true;
        }
        emit entryDone(j + 1, ids.size());
    }
    m_entryFiles.clear();
    warmer.reset();
    // A run that ended within the pause keeps its writes back until the
    // pause is over; meanwhile they go onto the disk, so that the commit
    // after the pause is quick.
    if (pausing) {
        if (!m_abort && pauses.waiting()) {
            group->writeOut();
            if (options.aheadOfCommit && rows)
                options.aheadOfCommit(rows);
        }
        endPause();
    }
    if (group) {
        if (!group->finish() && result.ok()) {
            result.err.lngErrNo = -1;
            result.err.strErrDescr = group->errorText();
        }
        group->setCommitHooks({}, {});
        // What a refused commit lost is not done; a commit the disk did not
        // confirm is stored, and the user hears so.
        result.done = group->committed();
        if (group->unconfirmed())
            WriteScope::tellUnconfirmed();
    }
    // The counter ends at what is kept: it is drawn only a few times a
    // second, and the entries since the last drawing stay too.
    if (drawnFirst || result.done > 0) {
        draw(result.done);
        pump();
    }
    if (stoppedAt >= 0) {
        QSet<QString> listed(result.notDone.cbegin(), result.notDone.cend());
        for (qsizetype j = stoppedAt; j < ids.size(); ++j) {
            if (!listed.contains(ids.at(j)))
                result.notDone << ids.at(j);
        }
    }
    finish(remembered, options.requery, ids.mid(0, reached), rows.get());
    if (result.cancelled && result.done > 0)
        Services::messages().show(
            GetString(23517, QStringLiteral("Abgebrochen: %1 von %2 Einträgen sind erledigt und "
                                            "bleiben so, die übrigen sind unverändert."))
                .arg(result.done)
                .arg(ids.size()),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), m_view ? m_view->window() : nullptr);
    if (options.keepRows)
        result.rows = rows;
    m_beside.reset();
    m_listing = {};
    m_listed.clear();
    m_running = false;
    m_abort = false;
    return result;
}

Trash::Place SelectedRowsRun::reserveFor(const QString &id, const QString &file, QString &error)
{
    if (!m_listing.on)
        return Trash::reserve(file, nullptr, &m_folders);
    return Trash::reserve(
        file,
        [&](const Trash::Place &place) {
            const PendingTrash::Item item{id, place.path, place.info};
            if (!PendingTrash::add(m_listing.list, m_listing.table, item, error))
                return false;
            m_listed << item;
            return true;
        },
        &m_folders);
}

Trash::Place SelectedRowsRun::reserveInTrash(const QString &id, const QString &file)
{
    QString error;
    const Trash::Place place = reserveFor(id, file, error);
    if (!error.isEmpty())
        Krondel::logError(-1, error);
    return place;
}

void SelectedRowsRun::reserveInTrashBeside(const QString &id, const QString &file)
{
    m_besidePlace = {};
    m_besideError.clear();
    if (!m_beside) {
        try {
            m_beside = std::make_unique<Beside>();
        } catch (const std::system_error &) {
            // No thread to be had: the place is taken now.
            m_besidePlace = reserveFor(id, file, m_besideError);
            return;
        }
    }
    m_beside->start([this, id, file] { m_besidePlace = reserveFor(id, file, m_besideError); });
}

Trash::Place SelectedRowsRun::reservedInTrash()
{
    if (m_beside)
        m_beside->wait();
    if (!m_besideError.isEmpty())
        Krondel::logError(-1, std::exchange(m_besideError, QString()));
    return std::exchange(m_besidePlace, Trash::Place());
}

void SelectedRowsRun::finish(const QString &rememberedID, bool requery, const QStringList &reached,
                             EntryRows *read)
{
    if (m_progress) {
        m_progress->unload();
        m_progress = nullptr;
    }
    if (!m_view || !requery || !m_view->refreshRowsOf(reached, read))
        return;
    m_view->sortAndSelect(rememberedID);
}
