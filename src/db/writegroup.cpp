#include "db/writegroup.h"

#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "db/statementcache.h"
#include "platform/services.h"
#include "platform/stoppoint.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <limits>
#include <sqlite3.h>

#include <cerrno>

namespace {

bool inTransaction(const QSqlDatabase &db)
{
    sqlite3 *h = SqliteLayer::handle(db);
    return h && !sqlite3_get_autocommit(h);
}

bool execOn(const QSqlDatabase &db, const QString &sql, QString &error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    error = q.lastError().text();
    return false;
}

// The statements that open and close the savepoints of entries and
// nested scopes, prepared once per connection: parsed anew for every
// entry they cost a run over many entries as much as a small write. One
// name serves all savepoints of a kind, since they nest strictly: RELEASE
// and ROLLBACK TO reach the innermost of that name, which is always the
// one being closed.
bool execCached(const QSqlDatabase &db, const QString &sql, QString &error)
{
    CachedStatement q = StatementCache::prepare(db, sql);
    if (q->exec())
        return true;
    error = q->lastError().text();
    return false;
}

const QString EntrySavepoint = QStringLiteral("tavlin_entry");
const QString ScopeSavepoint = QStringLiteral("tavlin_scope");

int intOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Switching temp_store drops the connection's temporary tables: only done
// while it has none.
bool noTempObjects(const QSqlDatabase &db)
{
    return intOf(db, QStringLiteral("SELECT count(*) FROM sqlite_temp_master")) == 0;
}

// The page cache a run over many entries gets (KiB): a catalogue of
// 100,000 entries fits whole.
constexpr int RunCacheKiB = 64 * 1024;
// Room beyond the catalogue's own pages for what a run writes (KiB).
constexpr int RunRoomKiB = 16 * 1024;

// The page cache's size in KiB: the pragma gives pages when positive,
// KiB when negative.
qint64 cacheKiB(int cacheSize, const QSqlDatabase &db)
{
    if (cacheSize < 0)
        return -qint64(cacheSize);
    return qint64(cacheSize) * qMax(0, intOf(db, QStringLiteral("PRAGMA page_size"))) / 1024;
}

// The run's page cache: the catalogue whole and room for the pages the
// run writes, up to RunCacheKiB. More would only keep pages the run wrote
// and reads no more (a cover's bytes), each fetched fresh from the system.
qint64 runCacheKiB(const QSqlDatabase &db)
{
    const qint64 pages = intOf(db, QStringLiteral("PRAGMA page_count"));
    const qint64 pageSize = intOf(db, QStringLiteral("PRAGMA page_size"));
    if (pages < 0 || pageSize <= 0)
        return RunCacheKiB;
    return qMin<qint64>(RunCacheKiB, pages * pageSize / 1024 + RunRoomKiB);
}

// Whether the page cache had to write changed pages into the file since
// it was last asked (a group whose changes outgrow the cache, a run of
// covers): each such write first syncs the journal, so the group is better
// committed then. Asking resets the count.
bool cacheOverflowed(const QSqlDatabase &db)
{
    sqlite3 *h = SqliteLayer::handle(db);
    int spilled = 0;
    int highest = 0;
    return h &&
           sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_SPILL, &spilled, &highest, 1) == SQLITE_OK &&
           spilled > 0;
}

// What the engine said of a statement, taken on the thread that ran it,
// before anything else on the connection speaks over it.
struct EngineSaid
{
    bool ok = true;
    bool autocommit = true;
    int code = SQLITE_OK;
    int systemErrno = 0;
    QString text;
    bool journalLeft = false;

    static EngineSaid of(sqlite3 *h, bool ok)
    {
        EngineSaid said;
        said.ok = ok;
        if (!h || ok)
            return said;
        said.autocommit = sqlite3_get_autocommit(h) != 0;
        said.code = sqlite3_extended_errcode(h);
        said.systemErrno = sqlite3_system_errno(h);
        said.text = QString::fromUtf8(sqlite3_errmsg(h));
        const char *file = sqlite3_db_filename(h, "main");
        said.journalLeft = file && *file &&
                           QFileInfo::exists(QString::fromUtf8(file) + QStringLiteral("-journal"));
        return said;
    }
};

// Whether a COMMIT the engine reported as failed is on the disk all the
// same. Only a fault after the journal's removal leaves it there: the
// folder's sync after it, or a removal reported as failed whose journal is
// gone. Any fault before makes the engine roll back with the journal, and
// a transaction still open was not committed at all.
bool committedAfterAll(const EngineSaid &said)
{
    if (!said.autocommit)
        return false;
    if (said.code == SQLITE_IOERR_DIR_FSYNC)
        return true;
    return said.code == SQLITE_IOERR_DELETE && !said.journalLeft;
}

bool committedAfterAll(const QSqlDatabase &db)
{
    return committedAfterAll(EngineSaid::of(SqliteLayer::handle(db), false));
}

// The pages a commit of the open transaction writes (KiB): the journal's
// copies of the pages it changed, and the pages it added to the file. The
// journal is read through the engine's own open file.
qint64 pendingKiB(const QSqlDatabase &db, qint64 pagesAtBegin, int pageSize)
{
    sqlite3 *h = SqliteLayer::handle(db);
    if (!h)
        return 0;
    qint64 bytes = 0;
    sqlite3_file *journal = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK &&
        journal && journal->pMethods && journal->pMethods->xFileSize(journal, &size) == SQLITE_OK)
        bytes = size;
    if (pagesAtBegin >= 0) {
        CachedStatement q = StatementCache::prepare(db, QStringLiteral("PRAGMA page_count"));
        if (q->exec() && q->next())
            bytes += qMax<qint64>(0, q->value(0).toLongLong() - pagesAtBegin) * pageSize;
        q->finish();
    }
    return bytes / 1024;
}

} // namespace

QString WriteScope::diskFailureText(const QSqlDatabase &db)
{
    sqlite3 *h = SqliteLayer::handle(db);
    return h ? diskFailureText(sqlite3_extended_errcode(h), sqlite3_system_errno(h)) : QString();
}

QString WriteScope::diskFailureText(int code, int systemErrno)
{
    if ((code & 0xff) == SQLITE_FULL)
        return diskFailureText(DiskFailure::Full);
    // A journal that cannot be made beside the file (no right to write, a
    // read-only file system) is an I/O error to the engine.
    const bool refused = systemErrno == EROFS || systemErrno == EACCES || systemErrno == EPERM;
    if ((code & 0xff) == SQLITE_READONLY || (code & 0xff) == SQLITE_CANTOPEN ||
        ((code & 0xff) == SQLITE_IOERR && refused))
        return diskFailureText(DiskFailure::ReadOnly);
    if ((code & 0xff) == SQLITE_IOERR)
        return diskFailureText(DiskFailure::Faulty);
    return QString();
}

QString WriteScope::diskFailureText(DiskFailure failure)
{
    switch (failure) {
    case DiskFailure::Full:
        return GetString(61074, QStringLiteral("Auf dem Datenträger des Katalogs ist kein Platz "
                                               "mehr frei."));
    case DiskFailure::ReadOnly:
        return GetString(61075, QStringLiteral("Der Katalog kann nicht geschrieben werden (kein "
                                               "Schreibrecht, oder sein Datenträger ist "
                                               "schreibgeschützt)."));
    case DiskFailure::Faulty:
        break;
    }
    return GetString(61077, QStringLiteral("Der Datenträger des Katalogs hat einen Fehler beim "
                                           "Lesen oder Schreiben gemeldet."));
}

bool WriteScope::isDiskFailureText(const QString &text)
{
    for (const DiskFailure failure :
         {DiskFailure::Full, DiskFailure::ReadOnly, DiskFailure::Faulty})
        if (text == diskFailureText(failure))
            return true;
    return false;
}

QString WriteScope::unconfirmedText()
{
    return GetString(9284, QStringLiteral("Die Änderungen sind gespeichert, aber der Datenträger "
                                          "des Katalogs hat nicht bestätigt, dass sie sicher "
                                          "darauf stehen: Ein Stromausfall könnte sie noch "
                                          "verlieren. Prüfen Sie den Datenträger."));
}

void WriteScope::tellUnconfirmed()
{
    Services::messages().show(unconfirmedText(), MessageService::Icon::Warning);
}

// A commit that writes at least this much (KiB) tells how fast the disk
// takes what the group's commits write.
constexpr qint64 MeasuredCommitKiB = 256;

// --- WriteScope ---------------------------------------------------------------

WriteScope::WriteScope(const QSqlDatabase &db) : m_db(db)
{
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("connection not open");
        return;
    }
    m_nested = inTransaction(m_db);
    if (m_nested) {
        m_open = execCached(m_db, QStringLiteral("SAVEPOINT ") + ScopeSavepoint, m_error);
    } else {
        m_open = SqliteLayer::beginWrite(m_db, &m_error);
    }
}

WriteScope::~WriteScope()
{
    if (m_open)
        rollback();
}

bool WriteScope::exec(const QString &sql)
{
    return execOn(m_db, sql, m_error);
}

bool WriteScope::commit()
{
    if (!m_open)
        return false;
    if (m_nested && !inTransaction(m_db)) {
        // The engine rolled the outer transaction back by itself (a full
        // disk, a failed write): its reason, not that the savepoint is gone.
        const QString disk = diskFailureText(m_db);
        m_error = disk.isEmpty() ? DbError::reasonForUser(
                                       QString::fromUtf8(sqlite3_errmsg(SqliteLayer::handle(m_db))))
                                 : disk;
        m_open = false;
        return false;
    }
    const bool ok = m_nested
                        ? execCached(m_db, QStringLiteral("RELEASE ") + ScopeSavepoint, m_error)
                        : exec(QStringLiteral("COMMIT"));
    if (!ok && !m_nested && committedAfterAll(m_db)) {
        m_unconfirmed = true;
        m_error = unconfirmedText();
        m_open = false;
        return true;
    }
    if (!ok) {
        const QString disk = diskFailureText(m_db);
        if (!disk.isEmpty())
            m_error = disk;
        rollback();
        return false;
    }
    m_open = false;
    return true;
}

void WriteScope::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    QString ignored;
    // A savepoint the engine already rolled back with its transaction is
    // gone; closing it would only speak over the engine's reason.
    if (m_nested && inTransaction(m_db)) {
        execCached(m_db, QStringLiteral("ROLLBACK TO ") + ScopeSavepoint, ignored);
        execCached(m_db, QStringLiteral("RELEASE ") + ScopeSavepoint, ignored);
    } else if (!m_nested && inTransaction(m_db)) {
        execOn(m_db, QStringLiteral("ROLLBACK"), ignored);
    }
}

// --- GroupedWrites --------------------------------------------------------------

GroupedWrites::GroupedWrites(const QSqlDatabase &db, int commitIntervalMs)
    : m_db(db), m_interval(commitIntervalMs)
{
    m_outer = inTransaction(m_db);
    // Each entry's savepoint keeps copies of the pages it changes; with the
    // temporary store in memory they stay there instead of going to a
    // temporary file, written and read back for every entry.
    if (!m_outer && m_db.isOpen()) {
        const int store = intOf(m_db, QStringLiteral("PRAGMA temp_store"));
        QString ignored;
        if (store >= 0 && store != 2 && noTempObjects(m_db) &&
            execOn(m_db, QStringLiteral("PRAGMA temp_store = MEMORY"), ignored))
            m_tempStore = store;
        // A run over many entries, picked in the grid's order, touches pages
        // all over the file. With the engine's small default page cache its
        // changed pages are spilled into the file before the commit and read
        // back for the next entries; the run gets room for them, and the
        // cache is given back when it ends.
        const int cache = intOf(m_db, QStringLiteral("PRAGMA cache_size"));
        const qint64 want = runCacheKiB(m_db);
        if (cache != -1 && cacheKiB(cache, m_db) < want &&
            execOn(m_db, QStringLiteral("PRAGMA cache_size = -%1").arg(want), ignored))
            m_cacheSize = cache;
    }
}

GroupedWrites::~GroupedWrites()
{
    commit();
    QString ignored;
    if (m_tempStore >= 0 && m_db.isOpen() && !inTransaction(m_db) && noTempObjects(m_db))
        execOn(m_db, QStringLiteral("PRAGMA temp_store = %1").arg(m_tempStore), ignored);
    // The pages beyond the old size go back to the heap, for the next run
    // or the next reading of the grid.
    if (m_cacheSize != std::numeric_limits<int>::min() && m_db.isOpen())
        execOn(m_db, QStringLiteral("PRAGMA cache_size = %1").arg(m_cacheSize), ignored);
}

bool GroupedWrites::exec(const QString &sql)
{
    return execOn(m_db, sql, m_error);
}

bool GroupedWrites::begin()
{
    if (m_open || m_outer)
        return true;
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("connection not open");
        return false;
    }
    // Right after a commit of the group, the lock stays free for a moment:
    // another program's write waiting for it takes it then.
    if (m_lastCommit.isValid() && m_lastCommit.elapsed() < SqliteLayer::LockGapMs)
        QThread::msleep(ulong(SqliteLayer::LockGapMs - m_lastCommit.elapsed()));
    if (!SqliteLayer::beginWrite(m_db, &m_error))
        return false;
    m_open = true;
    m_sinceCommit.start();
    m_pagesAtBegin = -1;
    CachedStatement pages = StatementCache::prepare(m_db, QStringLiteral("PRAGMA page_count"));
    if (pages->exec() && pages->next())
        m_pagesAtBegin = pages->value(0).toLongLong();
    pages->finish();
    if (m_pageSize <= 0)
        m_pageSize = qMax(0, intOf(m_db, QStringLiteral("PRAGMA page_size")));
    m_pendingKiB = 0;
    m_sinceSized.invalidate();
    // Pages written before the group began are not its own.
    cacheOverflowed(m_db);
    m_spilled = false;
    return true;
}

bool GroupedWrites::entry(const std::function<bool()> &work)
{
    if (!begin())
        return false;
    if (!execCached(m_db, QStringLiteral("SAVEPOINT ") + EntrySavepoint, m_error))
        return false;
    QElapsedTimer working;
    working.start();
    const bool ok = work();
    const qint64 workMs = working.elapsed();
    // What the engine said last, before the savepoint's end speaks over it.
    sqlite3 *h = SqliteLayer::handle(m_db);
    const QString engineSaid = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString();
    const int engineCode = h ? sqlite3_extended_errcode(h) : SQLITE_OK;
    const int systemErrno = h ? sqlite3_system_errno(h) : 0;
    QString ignored;
    const bool released =
        ok && execCached(m_db, QStringLiteral("RELEASE ") + EntrySavepoint, m_error);
    if (!released) {
        execCached(m_db, QStringLiteral("ROLLBACK TO ") + EntrySavepoint, ignored);
        execCached(m_db, QStringLiteral("RELEASE ") + EntrySavepoint, ignored);
    }
    if (m_open && !inTransaction(m_db)) {
        // The engine rolled the whole group back by itself (a full disk or
        // a failed write in the middle of a statement): its entries are
        // lost as by a refused commit, and the next entry must not run
        // outside a transaction.
        m_open = false;
        const QString disk = WriteScope::diskFailureText(engineCode, systemErrno);
        m_error = disk.isEmpty() ? engineSaid : disk;
        m_kept -= m_pending;
        const bool lost = m_pending > 0 || ok;
        m_pending = 0;
        if (lost)
            afterCommit(false);
        return false;
    }
    if (ok && !released)
        return false;
    if (ok) {
        ++m_kept;
        ++m_pending;
        StopPoint::reach("groupedwrites.entry");
    }
    if (m_open && cacheOverflowed(m_db))
        m_spilled = true;
    // A group whose commits are slow (its interval stretched) goes on past
    // a full page cache to its interval: writing pages out between commits
    // costs less there than committing more often, as each new group
    // journals again the pages its entries share with the last one.
    const int due = interval();
    if (m_open && !m_held &&
        ((m_spilled && due <= m_interval) || m_sinceCommit.elapsed() >= due ||
         holdEndsLate(workMs)) &&
        !commit())
        return false;
    return ok;
}

bool GroupedWrites::holdEndsLate(qint64 entryMs) const
{
    // Another program waits BusyWaitMs for the lock; the group's hold, from
    // its begin to the end of its commit, ends well before, with room for
    // a commit slower than foreseen. The next entry takes about as long as
    // this one.
    constexpr qint64 HoldBudgetMs = SqliteLayer::BusyWaitMs * 3 / 4;
    const qint64 held = m_sinceCommit.elapsed() + entryMs + m_hookMs;
    if (held >= HoldBudgetMs)
        return true;
    // The size of the transaction is asked a few hundred times a second
    // at most, not after each quick entry.
    if (!m_sinceSized.isValid() || m_sinceSized.elapsed() >= 2) {
        m_pendingKiB = pendingKiB(m_db, m_pagesAtBegin, m_pageSize);
        m_sinceSized.start();
    }
    return double(HoldBudgetMs - held) <= double(m_pendingKiB) * m_commitMsPerKiB;
}

void GroupedWrites::writeOut()
{
    if (!m_open || m_pending == 0)
        return;
    sqlite3 *h = SqliteLayer::handle(m_db);
    if (!h || sqlite3_db_cacheflush(h) != SQLITE_OK)
        return;
    // The pages are in the file now, the journal synced before them, so a
    // crash still rolls them back; their way to the disk starts here. The
    // sync goes through the engine's own open file: a descriptor of our
    // own, once closed, would take the engine's locks on the file with it
    // (POSIX locks belong to the process), and the next program to open
    // the catalogue would roll its journal back under the open group.
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) != SQLITE_OK)
        return;
    StopPoint::reach("groupedwrites.writtenout");
}

void GroupedWrites::dropPending()
{
    if (m_open) {
        m_open = false;
        QString ignored;
        if (inTransaction(m_db))
            execOn(m_db, QStringLiteral("ROLLBACK"), ignored);
    }
    m_kept -= m_pending;
    m_pending = 0;
}

bool GroupedWrites::discard()
{
    if (m_outer)
        return m_pending == 0;
    dropPending();
    return true;
}

void GroupedWrites::setCommitHooks(BeforeCommit before, AfterCommit after)
{
    m_before = std::move(before);
    m_after = std::move(after);
}

void GroupedWrites::afterCommit(bool committed)
{
    if (m_after)
        m_after(committed);
}

int GroupedWrites::interval() const
{
    // The commits take at most about a ninth of the run.
    constexpr qint64 CommitShare = 8;
    if (m_interval <= 0 || m_interval >= SqliteLayer::LongestCommitIntervalMs)
        return m_interval;
    return int(qBound(qint64(m_interval), CommitShare * m_commitMs,
                      qint64(SqliteLayer::LongestCommitIntervalMs)));
}

bool GroupedWrites::commit()
{
    const bool pending = m_pending > 0;
    QElapsedTimer took;
    took.start();
    QString refusal;
    if (pending && (m_open || m_outer) && m_before && !m_before(refusal)) {
        m_error = refusal;
        dropPending();
        afterCommit(false);
        return false;
    }
    const bool wrote = pending && m_open;
    const qint64 hookMs = took.elapsed();
    const qint64 kib = wrote ? pendingKiB(m_db, m_pagesAtBegin, m_pageSize) : 0;
    const bool ok = commitPending();
    if (wrote && ok) {
        m_commitMs = took.elapsed();
        m_hookMs = hookMs;
        // What the disk takes for what a commit writes, once the commit
        // wrote enough to tell it from the syncs' own time.
        if (kib >= MeasuredCommitKiB)
            m_commitMsPerKiB = double(m_commitMs - hookMs) / double(kib);
    }
    if (pending)
        afterCommit(ok);
    return ok;
}

bool GroupedWrites::execCommit()
{
    sqlite3 *h = SqliteLayer::handle(m_db);
    EngineSaid said;
    if (!m_wait || !h || !sqlite3_threadsafe()) {
        said = EngineSaid::of(h, exec(QStringLiteral("COMMIT")));
    } else {
        // The window's thread lets events run meanwhile and leaves the
        // connection alone until the commit is back; the engine's state is
        // taken where the commit ran.
        QThread *worker = QThread::create([h, &said] {
            // As the driver runs it: stepped, then reset before the engine
            // is asked why.
            sqlite3_stmt *commit = nullptr;
            bool ok = sqlite3_prepare_v2(h, "COMMIT", -1, &commit, nullptr) == SQLITE_OK;
            int stepErrno = 0;
            if (ok) {
                errno = 0;
                ok = sqlite3_step(commit) == SQLITE_DONE;
                stepErrno = errno;
                sqlite3_reset(commit);
            }
            said = EngineSaid::of(h, ok);
            // The engine does not keep the system's reason of every failed
            // step (a journal that could not be removed); this thread's
            // errno right after it is that reason.
            if (!ok && said.systemErrno == 0)
                said.systemErrno = stepErrno;
            sqlite3_finalize(commit);
        });
        worker->start();
        m_wait([worker](int ms) {
            return ms < 0 ? worker->wait() : worker->wait(QDeadlineTimer(ms));
        });
        worker->wait();
        delete worker;
        if (!said.ok)
            m_error = QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                                said.text, QSqlError::ConnectionError, QString::number(said.code))
                          .text();
    }
    if (said.ok)
        return true;
    if (committedAfterAll(said)) {
        // The disk failed after the commit was in place: it is stored,
        // and whoever tells the run's outcome says it is not confirmed.
        m_unconfirmed = true;
        return true;
    }
    const QString disk = WriteScope::diskFailureText(said.code, said.systemErrno);
    if (!disk.isEmpty())
        m_error = disk;
    return false;
}

bool GroupedWrites::commitPending()
{
    if (m_outer) {
        // The caller's transaction decides; what is in it counts as kept.
        m_committed += m_pending;
        m_pending = 0;
        return true;
    }
    if (!m_open)
        return true;
    if (!execCommit()) {
        dropPending();
        return false;
    }
    m_open = false;
    m_committed += m_pending;
    m_pending = 0;
    m_lastCommit.start();
    StopPoint::reach("groupedwrites.commit");
    return true;
}
