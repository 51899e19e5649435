#include "db/writegroup.h"

#include "db/sqlitelayer.h"
#include "db/statementcache.h"
#include "platform/stoppoint.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <limits>
#include <sqlite3.h>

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

} // namespace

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
    const bool ok = m_nested
                        ? execCached(m_db, QStringLiteral("RELEASE ") + ScopeSavepoint, m_error)
                        : exec(QStringLiteral("COMMIT"));
    if (!ok) {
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
    if (m_nested) {
        execCached(m_db, QStringLiteral("ROLLBACK TO ") + ScopeSavepoint, ignored);
        execCached(m_db, QStringLiteral("RELEASE ") + ScopeSavepoint, ignored);
    } else if (inTransaction(m_db)) {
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
    const bool ok = work();
    // What the engine said last, before the savepoint's end speaks over it.
    sqlite3 *h = SqliteLayer::handle(m_db);
    const QString engineSaid = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString();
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
        m_error = engineSaid;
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
    if (m_open && !m_held && ((m_spilled && due <= m_interval) || m_sinceCommit.elapsed() >= due) &&
        !commit())
        return false;
    return ok;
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
    const bool ok = commitPending();
    if (wrote && ok)
        m_commitMs = took.elapsed();
    if (pending)
        afterCommit(ok);
    return ok;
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
    m_open = false;
    if (!exec(QStringLiteral("COMMIT"))) {
        QString ignored;
        if (inTransaction(m_db))
            execOn(m_db, QStringLiteral("ROLLBACK"), ignored);
        m_kept -= m_pending;
        m_pending = 0;
        return false;
    }
    m_committed += m_pending;
    m_pending = 0;
    m_lastCommit.start();
    StopPoint::reach("groupedwrites.commit");
    return true;
}
