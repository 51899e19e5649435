#include "db/sqlitelayer.h"
#include "db/statementcache.h"
#include "db/writegroup.h"
#include "support/savepointtrace.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

// Nesting writes and grouped runs on real SQLite files: what a failing entry,
// a refused commit and a kill of the writing process leave behind.
class TestWriteGroup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scopeNestsInsideAnOpenTransaction();
    void failingEntryIsRolledBackAlone_data();
    void failingEntryIsRolledBackAlone();
    void otherConnectionSeesOnlyCommittedGroups();
    void insideCallersTransactionNothingIsCommitted();
    void killLeavesWholeEntriesAndASoundFile_data();
    void killLeavesWholeEntriesAndASoundFile();
    void commitHooksSeeWhatTheCommitDid_data();
    void commitHooksSeeWhatTheCommitDid();
    void groupTheEngineRolledBackIsToldAsRefused();
    void largeGroupStaysOutOfTheFileUntilItsCommit_data();
    void largeGroupStaysOutOfTheFileUntilItsCommit();
    void runOfCoversKeepsTheCacheNearTheCatalogue();
    void savepointsArePreparedOnceForARun();
    void heldGroupCommitsOnlyWhenReleasedOrIsDropped_data();
    void heldGroupCommitsOnlyWhenReleasedOrIsDropped();
    void writtenOutGroupKeepsItsLockAgainstOtherPrograms_data();
    void writtenOutGroupKeepsItsLockAgainstOtherPrograms();
    void writeGetsInBetweenTheCommitsOfALongRun();
    void slowCommitsStretchTheInterval_data();
    void slowCommitsStretchTheInterval();
    void fullCacheCommitsOnlyAGroupOfQuickCommits_data();
    void fullCacheCommitsOnlyAGroupOfQuickCommits();

private:
    QTemporaryDir m_dir;
    QString m_file;
    QSqlDatabase m_db;
};

namespace {

const char *const ChildFlag = "--write-child";
const char *const OtherFlag = "--other-program";
const char *const LongRunFlag = "--long-run";

bool openDb(const QString &name, const QString &file, QSqlDatabase &db)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    return db.open() && SqliteLayer::prepare(db);
}

bool makeSchema(QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("CREATE TABLE entry(id INTEGER PRIMARY KEY, title TEXT)")) &&
           q.exec(QStringLiteral("CREATE TABLE part(entry INTEGER, n INTEGER)"));
}

// One entry is a row and its two parts: a half-written entry is visible as
// a row with fewer parts.
bool writeEntry(QSqlDatabase &db, int id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO entry(id, title) VALUES(?, ?)"));
    q.addBindValue(id);
    q.addBindValue(QStringLiteral("Entry %1").arg(id));
    if (!q.exec())
        return false;
    for (int n = 0; n < 2; ++n) {
        QSqlQuery p(db);
        p.prepare(QStringLiteral("INSERT INTO part(entry, n) VALUES(?, ?)"));
        p.addBindValue(id);
        p.addBindValue(n);
        if (!p.exec())
            return false;
    }
    return true;
}

// The table of large entries (covers) and one such entry.
bool makeCovers(QSqlDatabase &db)
{
    return QSqlQuery(db).exec(
        QStringLiteral("CREATE TABLE cover(id INTEGER PRIMARY KEY, bytes BLOB)"));
}

bool writeCover(QSqlDatabase &db, int id, const QByteArray &bytes)
{
    QSqlQuery i(db);
    i.prepare(QStringLiteral("INSERT INTO cover(id, bytes) VALUES(?, ?)"));
    i.addBindValue(id);
    i.addBindValue(bytes);
    return i.exec();
}

qint64 count(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// The writing child: entries 1..n into the file, grouped.
int runChild(const char *file, int n, int interval)
{
    QSqlDatabase db;
    if (!openDb(QStringLiteral("child"), QString::fromLocal8Bit(file), db))
        return 2;
    GroupedWrites group(db, interval);
    for (int id = 1; id <= n; ++id) {
        if (!group.entry([&] { return writeEntry(db, id); }))
            return 3;
    }
    return group.finish() ? 0 : 4;
}

// A run that commits again and again for ms milliseconds: it says "running"
// after its first commit and its entry count at the end.
int runLong(const char *file, int ms)
{
    QSqlDatabase db;
    if (!openDb(QStringLiteral("child"), QString::fromLocal8Bit(file), db))
        return 2;
    QElapsedTimer clock;
    clock.start();
    GroupedWrites group(db, 20);
    bool told = false;
    int id = 1;
    for (; clock.elapsed() < ms; ++id) {
        if (!group.entry([&] { return writeEntry(db, id); }))
            return 3;
        if (!told && group.committed() > 0) {
            std::printf("running\n");
            std::fflush(stdout);
            told = true;
        }
    }
    if (!group.finish())
        return 4;
    std::printf("%lld\n", group.committed());
    return 0;
}

// Another program at the file, as the stock shell is: it does not wait for
// a lock. "lock" asks the system whether anyone holds the engine's lock
// bytes, "read" counts the entries, "write" adds one. Prints what it saw.
int runOther(const char *file, const char *what)
{
    if (std::strcmp(what, "lock") == 0) {
        const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 2;
        // The engine's lock bytes start at 1 GiB: pending, reserved, shared.
        struct flock probe = {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0x40000000;
        probe.l_len = 512;
        const bool asked = ::fcntl(fd, F_GETLK, &probe) == 0;
        ::close(fd);
        if (!asked)
            return 3;
        std::printf("%s\n", probe.l_type == F_UNLCK ? "free" : "held");
        return 0;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 4;
    const bool read = std::strcmp(what, "read") == 0;
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                read ? "SELECT count(*) FROM entry"
                                     : "INSERT INTO entry(id, title) VALUES(1000000, 'other')",
                                -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        std::printf("%lld\n", sqlite3_column_int64(st, 0));
    else if (rc == SQLITE_DONE)
        std::printf("wrote\n");
    else
        std::printf("%s\n", (rc & 0xff) == SQLITE_BUSY ? "busy" : sqlite3_errstr(rc));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return 0;
}

} // namespace

void TestWriteGroup::init()
{
    QVERIFY(m_dir.isValid());
    static int n = 0;
    m_file = m_dir.filePath(QStringLiteral("t%1.db").arg(++n));
    QFile::remove(m_file);
    QVERIFY(openDb(QStringLiteral("main"), m_file, m_db));
    QVERIFY(makeSchema(m_db));
}

void TestWriteGroup::cleanup()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("main"));
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
}

void TestWriteGroup::scopeNestsInsideAnOpenTransaction()
{
    QVERIFY(m_db.transaction());
    QVERIFY(writeEntry(m_db, 1));
    {
        WriteScope inner(m_db);
        QVERIFY(inner.isOpen());
        QVERIFY(inner.isNested());
        QVERIFY(writeEntry(m_db, 2));
        // not committed: rolled back when it ends
    }
    {
        WriteScope inner(m_db);
        QVERIFY(writeEntry(m_db, 3));
        QVERIFY(inner.commit());
    }
    QVERIFY(m_db.commit());
    // Entry 2's scope ended without a commit; entries 1 and 3 stay whole.
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry WHERE id IN (1, 3)")), 2);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry")), 2);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM part WHERE entry = 2")), 0);
}

void TestWriteGroup::failingEntryIsRolledBackAlone_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("commit after each entry") << 0;
    QTest::newRow("one commit at the end") << 60000;
}

void TestWriteGroup::failingEntryIsRolledBackAlone()
{
    QFETCH(int, interval);
    GroupedWrites group(m_db, interval);
    QVERIFY(group.entry([&] { return writeEntry(m_db, 1); }));
    // Writes a row, then fails: nothing of it may stay.
    QVERIFY(!group.entry([&] {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("INSERT INTO entry(id, title) VALUES(2, 'half')"));
        return false;
    }));
    // A statement the engine refuses (duplicate key) after a part row.
    QVERIFY(!group.entry([&] {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("INSERT INTO part(entry, n) VALUES(1, 9)"));
        return writeEntry(m_db, 1);
    }));
    QVERIFY(group.entry([&] { return writeEntry(m_db, 3); }));
    QVERIFY(group.finish());
    QCOMPARE(group.kept(), qsizetype(2));
    QCOMPARE(group.committed(), qsizetype(2));
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry")), 2);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM part")), 4);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry WHERE id = 2")), 0);
}

void TestWriteGroup::otherConnectionSeesOnlyCommittedGroups()
{
    QSqlDatabase reader;
    QVERIFY(openDb(QStringLiteral("reader"), m_file, reader));
    {
        GroupedWrites group(m_db, 60000);
        QVERIFY(group.entry([&] { return writeEntry(m_db, 1); }));
        QVERIFY(group.entry([&] { return writeEntry(m_db, 2); }));
        QVERIFY(group.isOpen());
        QCOMPARE(count(reader, QStringLiteral("SELECT count(*) FROM entry")), 0);
        QCOMPARE(group.committed(), qsizetype(0));
        QVERIFY(group.commit());
        QCOMPARE(count(reader, QStringLiteral("SELECT count(*) FROM entry")), 2);
        QVERIFY(group.entry([&] { return writeEntry(m_db, 3); }));
        // the destructor commits the rest
    }
    QCOMPARE(count(reader, QStringLiteral("SELECT count(*) FROM entry")), 3);
    reader.close();
}

void TestWriteGroup::insideCallersTransactionNothingIsCommitted()
{
    QVERIFY(m_db.transaction());
    {
        GroupedWrites group(m_db, 0);
        QVERIFY(group.entry([&] { return writeEntry(m_db, 1); }));
        QVERIFY(!group.entry([&] { return writeEntry(m_db, 1); }));
        QVERIFY(group.finish());
    }
    // Still the caller's transaction: its rollback drops the group's entries.
    QVERIFY(m_db.rollback());
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry")), 0);
}

void TestWriteGroup::killLeavesWholeEntriesAndASoundFile_data()
{
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<int>("interval");
    QTest::addColumn<qint64>("atLeast"); // entries that must have reached the disk
    QTest::addColumn<qint64>("atMost");
    QTest::newRow("mid-group, commit per entry") << "groupedwrites.entry:37" << 0 << 36ll << 37ll;
    QTest::newRow("mid-group, one long group") << "groupedwrites.entry:37" << 60000 << 0ll << 0ll;
    QTest::newRow("right after a commit") << "groupedwrites.commit:5" << 0 << 5ll << 5ll;
}

void TestWriteGroup::killLeavesWholeEntriesAndASoundFile()
{
    QFETCH(QString, stopAt);
    QFETCH(int, interval);
    QFETCH(qint64, atLeast);
    QFETCH(qint64, atMost);
    m_db.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVLIN_STOP_AT"), stopAt);
    child.setProcessEnvironment(env);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(ChildFlag), m_file, QStringLiteral("200"), QString::number(interval)});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QVERIFY(m_db.open());
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM pragma_integrity_check "
                                        "WHERE integrity_check <> 'ok'")),
             0);
    const qint64 entries = count(m_db, QStringLiteral("SELECT count(*) FROM entry"));
    QVERIFY2(entries >= atLeast && entries <= atMost, qPrintable(QString::number(entries)));
    // Every entry that is there is whole, and no part is there without it.
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM part")), 2 * entries);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM part WHERE entry NOT IN "
                                        "(SELECT id FROM entry)")),
             0);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry WHERE id > ") +
                             QString::number(entries)),
             0);
}

void TestWriteGroup::commitHooksSeeWhatTheCommitDid_data()
{
    QTest::addColumn<bool>("beforeRefuses");
    QTest::addColumn<bool>("readerHolds"); // another connection keeps reading
    QTest::addColumn<QString>("seen");     // the hooks' calls, in order
    QTest::addColumn<qint64>("stored");
    QTest::newRow("commit goes through")
        << false << false << "before|after:1|before|after:1" << 3ll;
    QTest::newRow("hook refuses") << true << false << "before|after:0" << 0ll;
    QTest::newRow("engine refuses") << false << true << "before|after:0" << 0ll;
}

// The work tied to a commit runs just ahead of it and learns afterwards
// whether the commit went through; a refusal by that work rolls the group
// back like one by the engine.
void TestWriteGroup::commitHooksSeeWhatTheCommitDid()
{
    QFETCH(bool, beforeRefuses);
    QFETCH(bool, readerHolds);
    QFETCH(QString, seen);
    QFETCH(qint64, stored);
    QSqlDatabase reader;
    QVERIFY(openDb(QStringLiteral("reader"), m_file, reader));
    QSqlQuery held(reader);
    if (readerHolds) {
        QVERIFY(reader.transaction());
        QVERIFY(held.exec(QStringLiteral("SELECT * FROM entry")));
        held.next();
        QSqlQuery(m_db).exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    }
    QStringList calls;
    {
        GroupedWrites group(m_db, 60000);
        group.setCommitHooks(
            [&](QString &error) {
                calls << QStringLiteral("before");
                // Nothing of the group has reached the file yet.
                if (count(reader, QStringLiteral("SELECT count(*) FROM entry")) !=
                    group.committed())
                    calls << QStringLiteral("too early");
                if (beforeRefuses)
                    error = QStringLiteral("list not written");
                return !beforeRefuses;
            },
            [&](bool committed) { calls << QStringLiteral("after:%1").arg(int(committed)); });
        QVERIFY(group.entry([&] { return writeEntry(m_db, 1); }));
        QVERIFY(group.entry([&] { return writeEntry(m_db, 2); }));
        const bool first = group.commit();
        QCOMPARE(first, !beforeRefuses && !readerHolds);
        if (first) {
            QVERIFY(group.entry([&] { return writeEntry(m_db, 3); }));
            QVERIFY(group.finish());
        } else {
            QCOMPARE(group.errorText().isEmpty(), false);
            if (beforeRefuses)
                QCOMPARE(group.errorText(), QStringLiteral("list not written"));
            QCOMPARE(group.kept(), qsizetype(0));
        }
        // Nothing is pending: no further calls.
        QVERIFY(group.commit());
    }
    held = QSqlQuery();
    if (readerHolds)
        reader.rollback();
    QCOMPARE(calls.join(QLatin1Char('|')), seen);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry")), stored);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM part")), 2 * stored);
    reader.close();
}

// A statement of an entry makes the engine roll the whole group back by
// itself (as a full disk or a failed write does): the group's entries are
// told as lost, like a refused commit's, and the entries after it go into
// a group of their own instead of being written one by one outside it.
void TestWriteGroup::groupTheEngineRolledBackIsToldAsRefused()
{
    QStringList calls;
    {
        GroupedWrites group(m_db, 60000);
        group.setCommitHooks({}, [&](bool committed) {
            calls << QStringLiteral("after:%1 (committed %2)")
                         .arg(int(committed))
                         .arg(group.committed());
        });
        QVERIFY(group.entry([&] { return writeEntry(m_db, 1); }));
        QVERIFY(group.entry([&] { return writeEntry(m_db, 2); }));
        // A conflict whose clause rolls back the transaction.
        QVERIFY(!group.entry([&] {
            QSqlQuery q(m_db);
            return q.exec(QStringLiteral("INSERT OR ROLLBACK INTO entry(id) VALUES (1)"));
        }));
        QVERIFY(!group.errorText().isEmpty());
        QCOMPARE(group.kept(), qsizetype(0));
        QVERIFY(group.entry([&] { return writeEntry(m_db, 4); }));
        // Still in the group, not in the file.
        QSqlDatabase reader;
        QVERIFY(openDb(QStringLiteral("reader"), m_file, reader));
        QCOMPARE(count(reader, QStringLiteral("SELECT count(*) FROM entry")), 0ll);
        reader.close();
        QVERIFY(group.finish());
        QCOMPARE(group.committed(), qsizetype(1));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    QCOMPARE(calls, (QStringList{"after:0 (committed 0)", "after:1 (committed 1)"}));
    QCOMPARE(count(m_db, QStringLiteral("SELECT group_concat(id) FROM entry")), 4ll);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM part")), 2ll);
}

void TestWriteGroup::largeGroupStaysOutOfTheFileUntilItsCommit_data()
{
    QTest::addColumn<int>("cacheSize"); // the connection's own, before the run
    QTest::newRow("engine's default") << -2000;
    QTest::newRow("in pages") << 500;
    QTest::newRow("larger than a run's") << -200000;
}

// A group that changes more pages than the connection's page cache holds
// writes nothing into the catalogue before its commits (the pages would be
// spilled into the file and read back for the next entries), and the
// connection's page cache is what it was once the run has ended.
void TestWriteGroup::largeGroupStaysOutOfTheFileUntilItsCommit()
{
    QFETCH(int, cacheSize);
    const QByteArray filler(900, 'x');
    {
        QVERIFY(m_db.transaction());
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("INSERT INTO entry(id, title) VALUES(?, ?)"));
        for (int id = 1; id <= 12000; ++id) {
            q.addBindValue(id);
            q.addBindValue(QString::fromLatin1(filler));
            QVERIFY(q.exec());
        }
        QVERIFY(m_db.commit());
    }
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize)));
    const auto fileBytes = [this] {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray committed = fileBytes();
    QVERIFY(committed.size() > 10 * 1024 * 1024);
    const QByteArray before = committed;
    int writtenBetween = 0;
    {
        GroupedWrites group(m_db, 60000);
        // Commits on the way (a group's hold is bounded by time) are fine;
        // pages written between them are not.
        group.setCommitHooks(
            [&](QString &) {
                writtenBetween += fileBytes() != committed;
                return true;
            },
            [&](bool) { committed = fileBytes(); });
        // Every other entry, as a run over rows picked in a sorted grid
        // meets them: a page is changed, left and changed again.
        for (int pass = 0; pass < 2; ++pass) {
            for (int id = 1 + pass; id <= 12000; id += 2) {
                QVERIFY(group.entry([&] {
                    QSqlQuery u(m_db);
                    u.prepare(QStringLiteral("UPDATE entry SET title = ? WHERE id = ?"));
                    u.addBindValue(QStringLiteral("changed %1").arg(id) +
                                   QString::fromLatin1(filler));
                    u.addBindValue(id);
                    return u.exec();
                }));
            }
        }
        QVERIFY(group.isOpen());
        QVERIFY(group.finish());
    }
    QVERIFY2(writtenBetween == 0, "changed pages were written before the commit");
    QVERIFY(fileBytes() != before);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry WHERE title LIKE 'changed%'")),
             12000);
    QCOMPARE(count(m_db, QStringLiteral("PRAGMA cache_size")), qint64(cacheSize));
}

// A run that writes covers (a few hundred KB each) into a small catalogue:
// the page cache holds the catalogue and room for the run, not every page
// of every cover written (they are not read again, and each such page is
// memory fetched fresh from the system), and the group is committed when
// its changes fill the cache. Everything written is kept.
void TestWriteGroup::runOfCoversKeepsTheCacheNearTheCatalogue()
{
    QVERIFY(makeCovers(m_db));
    sqlite3 *h = SqliteLayer::handle(m_db);
    QVERIFY(h);
    const QByteArray bytes(300 * 1024, 'c');
    int highest = 0;
    int commits = 0;
    {
        GroupedWrites group(m_db, 600000);
        group.setCommitHooks({}, [&](bool committed) { commits += committed ? 1 : 0; });
        for (int id = 1; id <= 300; ++id) {
            QVERIFY(group.entry([&] { return writeCover(m_db, id, bytes); }));
            int used = 0;
            int ignored = 0;
            sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_USED, &used, &ignored, 0);
            highest = qMax(highest, used);
        }
        QVERIFY(group.finish());
    }
    // The catalogue is nearly empty: room for the run and little more
    // (the whole run wrote 90 MB; a cache of 64 MB used to fill).
    QVERIFY2(highest < 24 * 1024 * 1024, qPrintable(QString::number(highest)));
    // Once the changes outgrow the cache the group is committed (a page
    // written out in between would first sync the journal, entry after
    // entry), long before its interval.
    QVERIFY2(commits >= 4, qPrintable(QString::number(commits)));
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM cover WHERE length(bytes) = %1")
                             .arg(bytes.size())),
             300);
}

// A run over many entries opens a savepoint for each entry and each of
// its nested scopes (one of them rolled back here): the statements that
// open and close them are prepared for the first entries and reused, so
// a run of many entries prepares no more of them than a run of two.
void TestWriteGroup::savepointsArePreparedOnceForARun()
{
    sqlite3 *h = SqliteLayer::handle(m_db);
    QVERIFY(h);
    auto traced = [&](int entries, int from) {
        // Each run starts with no statement prepared.
        StatementCache::clear();
        SavepointTrace trace;
        trace.install(h);
        GroupedWrites group(m_db, 60 * 1000);
        for (int id = from; id < from + entries; ++id) {
            group.entry([&] {
                WriteScope scope(m_db);
                if (!writeEntry(m_db, id))
                    return false;
                WriteScope dropped(m_db);
                writeEntry(m_db, id + 1000000);
                dropped.rollback();
                return scope.commit();
            });
        }
        const bool finished = group.finish();
        SavepointTrace::remove(h);
        return finished ? trace : SavepointTrace{-1, -1};
    };
    const SavepointTrace two = traced(2, 1);
    const SavepointTrace many = traced(40, 100);
    QVERIFY(two.runs > 0);
    QCOMPARE(many.runs, two.runs * 20);
    QCOMPARE(many.fresh, two.fresh);
    QCOMPARE(count(m_db, QStringLiteral("SELECT COUNT(*) FROM entry")), 42);
    QCOMPARE(count(m_db, QStringLiteral("SELECT COUNT(*) FROM part")), 84);
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], OtherFlag) == 0)
        return runOther(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], LongRunFlag) == 0) {
        QCoreApplication app(argc, argv);
        return runLong(argv[2], std::atoi(argv[3]));
    }
    if (argc == 5 && std::strcmp(argv[1], ChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    QCoreApplication app(argc, argv);
    TestWriteGroup test;
    return QTest::qExec(&test, argc, argv);
}

// A held group (a run working through its pause) is committed neither at
// its interval nor when its changes outgrow the page cache; once released
// it commits at its next entry for either reason, and dropped it leaves
// nothing of its entries, those already written into the file included.
void TestWriteGroup::heldGroupCommitsOnlyWhenReleasedOrIsDropped_data()
{
    QTest::addColumn<bool>("covers"); // entries big enough to outgrow the cache
    QTest::addColumn<bool>("drop");
    QTest::addColumn<bool>("writeOut"); // its changes into the file ahead of the commit
    QTest::newRow("released") << false << false << false;
    QTest::newRow("dropped") << false << true << false;
    QTest::newRow("outgrowing the cache, released") << true << false << false;
    QTest::newRow("outgrowing the cache, dropped") << true << true << false;
    QTest::newRow("written out, released") << false << false << true;
    QTest::newRow("written out, dropped") << false << true << true;
}

void TestWriteGroup::heldGroupCommitsOnlyWhenReleasedOrIsDropped()
{
    QFETCH(bool, covers);
    QFETCH(bool, drop);
    QFETCH(bool, writeOut);
    QVERIFY(makeCovers(m_db));
    const QByteArray bytes(300 * 1024, 'c');
    auto write = [&](int id) {
        return covers ? writeCover(m_db, id, bytes) : writeEntry(m_db, id);
    };
    const int entries = covers ? 60 : 3;
    int commits = 0;
    {
        // Plain entries: the interval has passed after every one. Covers:
        // only their outgrowing the cache calls for a commit.
        GroupedWrites group(m_db, covers ? 600000 : 0);
        group.setCommitHooks({}, [&](bool committed) { commits += committed ? 1 : 0; });
        group.hold(true);
        for (int id = 1; id <= entries; ++id)
            QVERIFY(group.entry([&] { return write(id); }));
        QCOMPARE(commits, 0);
        QCOMPARE(group.committed(), qsizetype(0));
        QVERIFY(group.isOpen());
        if (writeOut) {
            auto bytes = [this] {
                QFile f(m_file);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            };
            const QByteArray before = bytes();
            group.writeOut();
            // The entries' pages are in the file, yet not committed.
            QVERIFY(bytes() != before);
            QVERIFY(group.isOpen());
            QCOMPARE(commits, 0);
        }
        if (drop) {
            QVERIFY(group.discard());
            QVERIFY(!group.isOpen());
            QCOMPARE(group.kept(), qsizetype(0));
        }
        group.hold(false);
        QVERIFY(group.entry([&] { return write(entries + 1); }));
        // A dropped group's spill is gone with it: one more cover alone
        // waits for the end of the run.
        const bool due = !(covers && drop);
        QCOMPARE(commits, due ? 1 : 0);
        QCOMPARE(group.committed(), qsizetype(due ? (drop ? 1 : entries + 1) : 0));
    }
    QSqlDatabase reader;
    QVERIFY(openDb(QStringLiteral("reader"), m_file, reader));
    QCOMPARE(count(reader, covers ? QStringLiteral("SELECT count(*) FROM cover")
                                  : QStringLiteral("SELECT count(*) FROM entry")),
             qint64(drop ? 1 : entries + 1));
    reader.close();
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
}

// A run that ends within its pause writes its group into the file ahead of
// the commit. Until that commit the engine's lock must stay: another
// program that opens the file meanwhile would take the journal for one left
// by a crash and roll it back under the open group, and the group's commit
// would then break the file. Whoever comes finds the catalogue busy, and
// after the commit it holds the run's entries and nothing else.
void TestWriteGroup::writtenOutGroupKeepsItsLockAgainstOtherPrograms_data()
{
    QTest::addColumn<QStringList>("others"); // what the other programs do, in turn
    QTest::addColumn<QStringList>("saw");
    QTest::newRow("a reader") << QStringList{"read"} << QStringList{"busy"};
    QTest::newRow("a writer") << QStringList{"write"} << QStringList{"busy"};
    QTest::newRow("a reader, then a writer")
        << QStringList{"read", "write"} << QStringList{"busy", "busy"};
    QTest::newRow("a look at the locks, then a reader")
        << QStringList{"lock", "read"} << QStringList{"held", "busy"};
}

void TestWriteGroup::writtenOutGroupKeepsItsLockAgainstOtherPrograms()
{
    QFETCH(QStringList, others);
    QFETCH(QStringList, saw);
    const int entries = 300;
    QStringList seen;
    {
        GroupedWrites group(m_db, 1000);
        group.hold(true);
        for (int id = 1; id <= entries; ++id)
            QVERIFY(group.entry([&] { return writeEntry(m_db, id); }));
        group.writeOut();
        QVERIFY(QFileInfo::exists(m_file + QStringLiteral("-journal")));
        for (const QString &other : std::as_const(others)) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(OtherFlag), m_file, other});
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitCode(), 0);
            seen << QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        }
        group.hold(false);
        QVERIFY2(group.finish(), qPrintable(group.errorText()));
        QCOMPARE(group.committed(), qsizetype(entries));
    }
    QCOMPARE(seen, saw);
    m_db.close();
    QVERIFY(m_db.open());
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM pragma_integrity_check "
                                        "WHERE integrity_check <> 'ok'")),
             0);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry")), qint64(entries));
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM part")), qint64(2 * entries));
}

// A run of another program that commits again and again for longer than a
// write waits for a lock: the write gets in between two of its commits, in
// about one hold, and is not refused for a lock that is let go every second.
void TestWriteGroup::writeGetsInBetweenTheCommitsOfALongRun()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(LongRunFlag), m_file,
                 QString::number(SqliteLayer::BusyWaitMs + 3000)});
    QVERIFY(child.waitForStarted());
    while (!child.canReadLine())
        QVERIFY(child.waitForReadyRead(60000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("running"));
    QSqlError error;
    QVERIFY2(SqliteLayer::beginWrite(m_db, error), qPrintable(error.text()));
    QSqlQuery q(m_db);
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO entry(id, title) VALUES(-1, 'between')")),
             qPrintable(q.lastError().text()));
    QVERIFY2(q.exec(QStringLiteral("COMMIT")), qPrintable(q.lastError().text()));
    // The write went in while the run still ran.
    QCOMPARE(child.state(), QProcess::Running);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const qint64 written = child.readAllStandardOutput().trimmed().toLongLong();
    QVERIFY(written > 0);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry")), written + 1);
}

void TestWriteGroup::slowCommitsStretchTheInterval_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("commitMs"); // how long the work before a commit takes
    QTest::newRow("quick commits") << 400 << 0;
    QTest::newRow("slow commits") << 400 << 100;
    QTest::newRow("very slow commits") << 400 << 600;
    QTest::newRow("a commit for each entry") << 0 << 100;
}

// A run whose commits take long (its entries spread over the whole file)
// commits less often, so that its commits stay a small share of it; never
// less often than another program waiting for the lock can bear.
void TestWriteGroup::slowCommitsStretchTheInterval()
{
    QFETCH(int, interval);
    QFETCH(int, commitMs);
    const qint64 longest = SqliteLayer::LongestCommitIntervalMs;
    int commits = 0;
    GroupedWrites group(m_db, interval);
    group.setCommitHooks(
        [&](QString &) {
            QThread::msleep(ulong(commitMs));
            return true;
        },
        [&](bool committed) { commits += committed ? 1 : 0; });
    QCOMPARE(group.interval(), interval);
    // A first commit large enough to tell how fast the disk is: the
    // group's hold then foresees quick commits of its own writes.
    QVERIFY(makeCovers(m_db));
    QVERIFY(group.entry(
        [&] { return writeEntry(m_db, 1) && writeCover(m_db, 1, QByteArray(1024 * 1024, 'c')); }));
    QElapsedTimer commitTook;
    commitTook.start();
    QVERIFY(group.commit());
    const qint64 took = commitTook.elapsed() + 1;
    // Eight times what the commit took, within the interval given and the
    // longest; none for a commit per entry.
    const auto stretched = [&](qint64 ms) {
        return interval == 0 ? 0 : qMax<qint64>(interval, qMin(longest, 8 * ms));
    };
    const qint64 now = group.interval();
    QVERIFY2(now >= stretched(commitMs) && now <= stretched(took),
             qPrintable(QString::number(now)));
    // The next commit comes once that time has passed since the last one,
    // not before. The entries come at a user's pace: a loop as fast as the
    // machine goes would pile up enough to write that the hold's own bound
    // commits first on a loaded disk.
    const int before = commits;
    QElapsedTimer writing;
    writing.start();
    qint64 committedAt = -1;
    for (int id = 2; commits == before && writing.elapsed() < now + 10000; ++id) {
        QThread::msleep(20);
        QVERIFY(group.entry([&] { return writeEntry(m_db, id); }));
        if (commits > before)
            committedAt = writing.elapsed();
    }
    QVERIFY2(committedAt >= now, qPrintable(QString::number(committedAt)));
    QVERIFY(group.finish());
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry")), qint64(group.committed()));
}

void TestWriteGroup::fullCacheCommitsOnlyAGroupOfQuickCommits_data()
{
    QTest::addColumn<int>("commitMs"); // how long the work before a commit takes
    QTest::newRow("quick commits") << 0;
    QTest::newRow("slow commits") << 300;
}

// Changes that outgrow the page cache commit a group whose commits are
// quick (a page written out in between would first sync the journal); a
// group whose commits are slow writes them out and goes on to its
// stretched interval, as each commit costs more than those writes.
void TestWriteGroup::fullCacheCommitsOnlyAGroupOfQuickCommits()
{
    QFETCH(int, commitMs);
    QVERIFY(makeCovers(m_db));
    const QByteArray bytes(300 * 1024, 'c');
    const int interval = 2000;
    QElapsedTimer writing;
    QList<qint64> commitsAt;
    GroupedWrites group(m_db, interval);
    group.setCommitHooks(
        [&](QString &) {
            QThread::msleep(ulong(commitMs));
            return true;
        },
        [&](bool committed) {
            if (committed && writing.isValid())
                commitsAt << writing.elapsed();
        });
    // Large enough to tell how fast the disk is.
    QVERIFY(group.entry([&] { return writeCover(m_db, 1000, QByteArray(1024 * 1024, 'c')); }));
    QVERIFY(group.commit());
    const qint64 now = group.interval();
    if (commitMs > 0)
        QVERIFY2(now > interval, qPrintable(QString::number(now)));
    writing.start();
    // 30 MB, well beyond the cache the small catalogue gets.
    for (int id = 1; id <= 100; ++id)
        QVERIFY(group.entry([&] { return writeCover(m_db, id, bytes); }));
    if (now == interval) {
        // Committed on the way, the cache full long before the interval.
        QVERIFY(!commitsAt.isEmpty());
    } else {
        // Never before the stretched interval, however full the cache.
        for (const qint64 at : std::as_const(commitsAt))
            QVERIFY2(at >= now, qPrintable(QString::number(at)));
    }
    QVERIFY(group.finish());
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM cover WHERE id <= 100")), 100);
}

#include "tst_writegroup.moc"
