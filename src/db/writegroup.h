#pragma once

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <limits>

// Writes that nest and writes that are grouped.
//
// WriteScope is what a store takes around the statements of one save: on a
// connection in autocommit mode it is a transaction of its own; inside a
// transaction that is already open (a grouped run, a caller's transaction) it
// is a savepoint, so the store's save can be part of a larger write and is
// still whole or absent. A scope that is not committed rolls back when it
// ends.
//
// GroupedWrites is what a run over many entries takes (multi-change, lending,
// automatic adding): one transaction that is committed at least every
// interval and at the end, each entry in a savepoint of its own. A failing
// entry is rolled back alone; the entries before it stay and reach the disk
// with the next commit. A kill loses at most the entries of the last
// interval, and the file stays sound (SQLite's journal). Where a commit
// takes long (entries spread over the whole file: each commit writes most
// pages of its indexes again), the interval stretches with it, up to
// SqliteLayer::LongestCommitIntervalMs, so that the commits stay a small
// share of the run. Whatever the interval, a group commits before its hold
// of the write lock, with the commit foreseen from what it has to write and
// how fast the disk took the last commits, reaches what another program
// waits for it (SqliteLayer::BusyWaitMs); a slow disk makes small groups.
class WriteScope
{
public:
    explicit WriteScope(const QSqlDatabase &db);
    ~WriteScope();
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

    // False when the transaction or savepoint could not be opened.
    bool isOpen() const { return m_open; }
    // True when the scope is a savepoint inside an outer transaction.
    bool isNested() const { return m_nested; }
    // Makes the writes stay (COMMIT or RELEASE); false with errorText set
    // when the engine refused, in which case everything was rolled back.
    // A COMMIT the disk failed after it was in place is stored: true, with
    // unconfirmed() set.
    bool commit();
    // Whether the commit is stored but the disk did not confirm it (its
    // folder's sync failed after the journal was removed).
    bool unconfirmed() const { return m_unconfirmed; }
    // Drops the writes of the scope.
    void rollback();
    QString errorText() const { return m_error; }

    // The reason of a write the disk refused, in words in the user's
    // language (full, read-only, an I/O error); empty for other reasons.
    enum class DiskFailure { Full, ReadOnly, Faulty };
    static QString diskFailureText(const QSqlDatabase &db);
    static QString diskFailureText(int extendedCode, int systemErrno);
    static QString diskFailureText(DiskFailure failure);
    // Whether the text is one of those reasons (a reason already in words).
    static bool isDiskFailureText(const QString &text);
    // What the user is told of a commit the disk did not confirm, and the
    // message that tells it.
    static QString unconfirmedText();
    static void tellUnconfirmed();

private:
    bool exec(const QString &sql);

    QSqlDatabase m_db;
    QString m_error;
    bool m_open = false;
    bool m_nested = false;
    bool m_unconfirmed = false;
};

class GroupedWrites
{
public:
    explicit GroupedWrites(const QSqlDatabase &db, int commitIntervalMs = 1000);
    // Commits what is pending.
    ~GroupedWrites();
    GroupedWrites(const GroupedWrites &) = delete;
    GroupedWrites &operator=(const GroupedWrites &) = delete;

    // Runs one entry's writes in a savepoint: kept when work returns true,
    // rolled back when it returns false. Commits the group when the interval
    // has passed since the last commit or, unless slow commits stretched the
    // interval, its changes outgrew the page cache. Returns what work
    // returned, or false when the savepoint could not be opened, the commit
    // failed or the engine rolled the group back by itself (then errorText()
    // says why, the uncommitted entries of the group are lost, committed()
    // tells how many entries are safe, and the after-commit hook hears of it
    // as of any refused commit).
    bool entry(const std::function<bool()> &work);

    // Commits now; the next entry opens a new transaction.
    bool commit();
    // Commits what is pending; to be called at the end of the run.
    bool finish() { return commit(); }

    // Entries kept since the start and entries already committed.
    qsizetype kept() const { return m_kept; }
    qsizetype committed() const { return m_committed; }
    QString errorText() const { return m_error; }
    // Whether a commit of the run is stored but the disk did not confirm it
    // (WriteScope::unconfirmed()); its entries count as committed.
    bool unconfirmed() const { return m_unconfirmed; }

    // The time between two commits as it stands: the interval given, or
    // longer after a slow commit (none for an interval of 0, a commit per
    // entry).
    int interval() const;

    // Whether the run owns an open transaction right now.
    bool isOpen() const { return m_open; }
    // Whether the group runs its own transactions (false inside a caller's).
    bool ownsTransaction() const { return !m_outer; }

    // While held, the group is committed only when asked (commit(),
    // finish()): neither the interval nor a full page cache commits it.
    // Changes that outgrow the page cache meanwhile go into the file (the
    // journal keeps them undoable) and are committed with the first entry
    // after the hold.
    void hold(bool held) { m_held = held; }
    // Writes the open transaction's changes into the file and onto the
    // disk ahead of its commit (the journal keeps them undoable), so that
    // the commit has little left to wait for: for a held group whose run
    // has time to spare.
    void writeOut();
    // Drops the entries not committed yet and the open transaction with
    // them, without the commit hooks, as if they had not run. Inside a
    // caller's transaction nothing can be dropped: false.
    bool discard();

    // Work tied to the group's commits. before runs just ahead of each
    // commit of kept entries; false (with its error text) refuses the
    // commit, which then fails like one the engine refused. after runs once
    // the commit went through or was refused (committed tells which),
    // whether the run or the group itself committed.
    // Inside a caller's transaction both run where commit() counts the
    // entries as kept.
    using BeforeCommit = std::function<bool(QString &error)>;
    using AfterCommit = std::function<void(bool committed)>;
    void setCommitHooks(BeforeCommit before, AfterCommit after);

    // While set, the group's COMMIT (with the disk's syncs) runs on a
    // thread of its own, through the engine's own handle, and wait runs on
    // this thread meanwhile: it lets window events run, touching the
    // connection in no way, until back(ms), which waits up to ms for the
    // commit (-1: as long as it takes), says it is back. The outcome is the
    // same as of a commit on this thread. Where the engine is built without
    // threads, the commit runs here.
    using CommitWait = std::function<void(const std::function<bool(int ms)> &back)>;
    void setCommitWait(CommitWait wait) { m_wait = std::move(wait); }
    // The dynamic property (true) of an object whose events read and write
    // nothing of the catalogue, so that they may run while a commit is away.
    static constexpr char ReadsNoCatalogue[] = "tavlinReadsNoCatalogue";

private:
    bool begin();
    bool exec(const QString &sql);
    bool commitPending();
    // Whether the hold would outlast the time left for it, were the group
    // committed after one more entry as long as this one.
    bool holdEndsLate(qint64 entryMs) const;
    // Rolls the open transaction back; its entries are no longer kept.
    void dropPending();
    void afterCommit(bool committed);

    // Runs the COMMIT; false when the engine refused it, with m_error set
    // and, where the disk failed after it was in place, m_unconfirmed.
    bool execCommit();

    BeforeCommit m_before;
    AfterCommit m_after;
    CommitWait m_wait;

    QSqlDatabase m_db;
    QElapsedTimer m_sinceCommit;
    QElapsedTimer m_lastCommit; // invalid: no commit yet
    QString m_error;
    int m_interval;
    // How long the last commit took, with the work before it (ms), and that
    // work alone.
    qint64 m_commitMs = 0;
    qint64 m_hookMs = 0;
    // What a commit takes per KiB it writes (ms): measured by the group's
    // commits, until then that of a slow disk (about 1 MB/s), so that the
    // first group of a run stays small enough even for such a disk.
    double m_commitMsPerKiB = 2.0;
    // The file's pages when the transaction began (-1: unknown), its page
    // size, and what a commit of it would write, as last asked (KiB).
    qint64 m_pagesAtBegin = -1;
    int m_pageSize = 0;
    mutable qint64 m_pendingKiB = 0;
    mutable QElapsedTimer m_sinceSized;
    qsizetype m_kept = 0;
    qsizetype m_committed = 0;
    qsizetype m_pending = 0;
    bool m_open = false;
    bool m_held = false;
    bool m_spilled = false;
    bool m_unconfirmed = false;
    // Set when the connection was already inside a transaction that a caller
    // owns: the run then only adds savepoints and never commits.
    bool m_outer = false;
    // The connection's temp_store before the run switched it to memory
    // (-1: left alone).
    int m_tempStore = -1;
    // The connection's page cache size before the run enlarged it (min():
    // left alone).
    int m_cacheSize = std::numeric_limits<int>::min();
};
