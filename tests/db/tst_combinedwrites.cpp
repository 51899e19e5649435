/*
 * Counts, fails and cuts short the writes that SQLite makes to one database file, then opens the
 * file again and checks its rows and its integrity. A replacement for SQLite's pwrite64 call does
 * the counting and failing; it and the tests share the g_ variables, which watchWrites resets. To
 * be killed in the middle of its work, a writer must be a process of its own, so this program
 * starts itself again with a flag and main sends that copy to runChild. The pictures are computed
 * from their row id, so a reader can check them without a stored original.
 */
#include "db/combinedwrites.h"
#include "db/dbfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

// Page writes of a database file gathered into larger writes: what reaches
// the file, what a failing write and a killed writer leave behind.
class TestCombinedWrites : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageWritesReachTheFileInFewCalls();
    void failedWriteFailsTheCommitAndKeepsTheCatalogue_data();
    void failedWriteFailsTheCommitAndKeepsTheCatalogue();
    void killedWriterLeavesEveryCommittedRow_data();
    void killedWriterLeavesEveryCommittedRow();

private:
    // One folder for the whole run; init gives each test row a new file in it and puts the path
    // into m_file.
    QTemporaryDir m_dir;
    QString m_file;
};

namespace {

const char *const ChildFlag = "--commit-child";
// 307,200 bytes, or 75 pages of 4096 bytes, so that a single row already spans many page writes.
constexpr int CoverBytes = 300 * 1024;

// The engine's own write call, replaced for a test: it counts the writes to
// one file and can fail the larger ones as a full disk does.
using Pwrite = ssize_t (*)(int, const void *, size_t, off_t);
Pwrite g_realPwrite = nullptr;
QByteArray g_watched; // the file whose writes are counted
int g_calls = 0;
qint64 g_bytes = 0;
int g_failLarge = 0; // > 0: that many writes over a page fail; < 0: all do

// Finds the file behind a descriptor through Linux's /proc and compares its path with g_watched
// byte for byte. The journal and the WAL have other names and so are not counted. readlink writes
// no terminating zero, hence the length n; a failed readlink counts as not watched.
bool isWatched(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target);
    return n > 0 && QByteArray(target, int(n)) == g_watched;
}

// Stands in for pwrite64 and must keep its contract: -1 with errno set on failure, otherwise the
// result of the real call. Writes to other files pass straight through.
ssize_t watchingPwrite(int fd, const void *data, size_t n, off_t offset)
{
    if (isWatched(fd)) {
        // Single pages of 4096 bytes still get through, so the failure hits the gathered writes. A
        // positive g_failLarge counts down to 0 and then lets writes pass; a negative one stays as
        // it is and keeps failing. Refused writes are not counted.
        if (n > 4096 && g_failLarge != 0) {
            if (g_failLarge > 0)
                --g_failLarge;
            errno = ENOSPC;
            return -1;
        }
        ++g_calls;
        g_bytes += qint64(n);
    }
    return g_realPwrite(fd, data, n, offset);
}

void watchWrites(const QString &file)
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    // Fetched once and kept. A second fetch while the replacement is installed would return
    // watchingPwrite itself, which would then call itself without end.
    if (!g_realPwrite)
        g_realPwrite = reinterpret_cast<Pwrite>(vfs->xGetSystemCall(vfs, "pwrite64"));
    g_watched = QFile::encodeName(file);
    g_calls = 0;
    g_bytes = 0;
    g_failLarge = 0;
    vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(watchingPwrite));
}

// A null pointer makes SQLite restore its own call, so this may also run when nothing was
// replaced. The counters are left alone because the test reads them afterwards.
void stopWatching()
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    vfs->xSetSystemCall(vfs, "pwrite64", nullptr);
    g_failLarge = 0;
}

// A cover-sized picture that differs for every row.
QByteArray coverOf(int id)
{
    QByteArray bytes(CoverBytes, Qt::Uninitialized);
    // Unsigned arithmetic wraps at 2^32, so the same id yields the same bytes in each process. The
    // multiplier is odd, so different ids start from different values: id 1 from 2654435762, id 2
    // from 1013904227 after the wrap.
    quint32 x = quint32(id) * 2654435761u + 1;
    for (char &c : bytes) {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte, as the low bits of such a generator repeat after short periods.
        c = char(x >> 24);
    }
    return bytes;
}

bool insertCover(QSqlDatabase &db, int id, QString *error = nullptr)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO cover(id, bytes) VALUES(?, ?)"));
    q.addBindValue(id);
    q.addBindValue(coverOf(id));
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().databaseText();
    return false;
}

// Returns -1 when the query fails or gives no row, a value that no count can have, so a failure
// cannot pass for an expected 0.
qint64 count(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

bool open(const QString &name, const QString &file, QSqlDatabase &db)
{
    ErrPair err;
    if (!DbFiles::openConnection(name, file, DbFiles::Kind::Main, err))
        return false;
    db = QSqlDatabase::database(name);
    return true;
}

// Rows 1..n, every one with its own picture, and a sound file.
void checkRows(const QString &file, int n)
{
    QSqlDatabase db;
    QVERIFY(open(QStringLiteral("check"), file, db));
    // SQLite answers a sound file with the single row "ok", which the condition filters out; what
    // is left are complaints.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM pragma_integrity_check "
                                      "WHERE integrity_check <> 'ok'")),
             0);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM cover")), qint64(n));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT id, bytes FROM cover ORDER BY id")));
    int expected = 0;
    while (q.next()) {
        QCOMPARE(q.value(0).toInt(), ++expected);
        QVERIFY2(q.value(1).toByteArray() == coverOf(expected), qPrintable(q.value(0).toString()));
    }
    QCOMPARE(expected, n);
    // The handle is given up before the connection is closed by its name.
    db = QSqlDatabase();
    DbFiles::closeConnection(QStringLiteral("check"));
}

// The writing child: `commits` rows committed one by one, then either
// killed at once or after a transaction larger than its page cache has
// begun to write into the file.
int runChild(const QString &file, int commits, const QString &sync, const QString &journal,
             bool killMidTransaction)
{
    QSqlDatabase db;
    if (!open(QStringLiteral("child"), file, db))
        return 2;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = ") + journal) ||
        !q.exec(QStringLiteral("PRAGMA synchronous = ") + sync) ||
        !q.exec(QStringLiteral("PRAGMA cache_size = -2000")))
        return 3;
    for (int id = 1; id <= commits; ++id) {
        if (!db.transaction() || !insertCover(db, id) || !db.commit())
            return 4;
    }
    if (killMidTransaction) {
        if (!db.transaction())
            return 5;
        // 20 pictures, 6 MB, through a page cache of 2 MB.
        for (int id = commits + 1; id <= commits + 20; ++id) {
            if (!insertCover(db, id))
                return 6;
        }
    }
    ::kill(::getpid(), SIGKILL);
    // Reached only if the kill did not take effect. Like the codes 2 to 6 above, it makes the
    // process exit normally, which the parent tells apart from being killed.
    return 7;
}

} // namespace

void TestCombinedWrites::init()
{
    QVERIFY(m_dir.isValid());
    // Static, so the number goes on rising over all test rows and none of them meets a file left
    // by an earlier one.
    static int n = 0;
    m_file = m_dir.filePath(QStringLiteral("c%1.db").arg(++n));
    // An empty catalogue file with the one table, made without the layer's
    // connection.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(m_file).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE cover(id INTEGER PRIMARY KEY, bytes BLOB)", nullptr,
                          nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
}

// Runs after failed tests too. A failed check returns from the test at once, which could otherwise
// leave the replaced call and an open connection to the next test.
void TestCombinedWrites::cleanup()
{
    stopWatching();
    DbFiles::closeConnection(QStringLiteral("main"));
    DbFiles::closeConnection(QStringLiteral("check"));
}

void TestCombinedWrites::pageWritesReachTheFileInFewCalls()
{
    QSqlDatabase db;
    QVERIFY(open(QStringLiteral("main"), m_file, db));
    QVERIFY(CombinedWrites::installed());
    watchWrites(m_file);
    QVERIFY(db.transaction());
    for (int id = 1; id <= 10; ++id)
        QVERIFY(insertCover(db, id));
    QVERIFY(db.commit());
    stopWatching();
    // 3 MB of pages: one write call for each page would be about 750.
    QVERIFY2(g_bytes >= 10 * CoverBytes, qPrintable(QString::number(g_bytes)));
    // Demands at least eight pages per call on average. For exactly 3,072,000 bytes the limit
    // would be 3,072,000 / 32,768 = 93 calls.
    QVERIFY2(g_calls <= g_bytes / (8 * 4096), qPrintable(QString::number(g_calls)));
    db = QSqlDatabase();
    DbFiles::closeConnection(QStringLiteral("main"));
    checkRows(m_file, 10);
}

void TestCombinedWrites::failedWriteFailsTheCommitAndKeepsTheCatalogue_data()
{
    QTest::addColumn<int>("failures"); // writes over a page that fail; -1: all
    QTest::addColumn<int>("cacheKB");  // the connection's page cache
    // The transaction under test writes nine pictures, about 2,700 KB. They fit into 20,000 KB and
    // reach the file at the commit; with 1,000 KB the cache overflows and pages are written while
    // rows are still being inserted.
    QTest::newRow("one write fails at the commit") << 1 << 20000;
    QTest::newRow("the disk stays full") << -1 << 20000;
    QTest::newRow("a write out of a full cache fails") << 1 << 1000;
    QTest::newRow("full cache, the disk stays full") << -1 << 1000;
}

void TestCombinedWrites::failedWriteFailsTheCommitAndKeepsTheCatalogue()
{
    QFETCH(int, failures);
    QFETCH(int, cacheKB);
    QSqlDatabase db;
    QVERIFY(open(QStringLiteral("main"), m_file, db));
    QVERIFY(db.transaction());
    for (int id = 1; id <= 3; ++id)
        QVERIFY(insertCover(db, id));
    QVERIFY(db.commit());
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKB));

    watchWrites(m_file);
    g_failLarge = failures;
    QString error;
    bool written = db.transaction();
    // Stops at the first failed insert and keeps its message. The commit is tried only when all
    // inserts went through, so error holds the text of the step that failed first.
    for (int id = 4; written && id <= 12; ++id)
        written = insertCover(db, id, &error);
    if (written) {
        written = db.commit();
        error = db.lastError().databaseText();
    }
    // Rolled back while the replaced call is still in place, so with -1 the large writes go on
    // failing during the rollback as well.
    if (!written)
        db.rollback();
    stopWatching();
    QVERIFY(!written);
    // The disk's refusal, as the engine reports a full disk.
    QCOMPARE(error, QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)));
    db = QSqlDatabase();
    DbFiles::closeConnection(QStringLiteral("main"));
    checkRows(m_file, 3);
}

void TestCombinedWrites::killedWriterLeavesEveryCommittedRow_data()
{
    QTest::addColumn<QString>("sync");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<bool>("midTransaction");
    // Eight rows from two by two by two settings. Even with synchronous OFF the committed rows
    // must survive, because data handed to the kernel outlives a killed process; data still held
    // in the process's own memory would be lost.
    for (const char *sync : {"FULL", "OFF"}) {
        for (const char *journal : {"DELETE", "WAL"}) {
            for (bool mid : {false, true}) {
                QTest::addRow("%s, %s, %s", sync, journal,
                              mid ? "killed while a transaction writes" : "killed after a commit")
                    << QString::fromLatin1(sync) << QString::fromLatin1(journal) << mid;
            }
        }
    }
}

void TestCombinedWrites::killedWriterLeavesEveryCommittedRow()
{
    QFETCH(QString, sync);
    QFETCH(QString, journal);
    QFETCH(bool, midTransaction);
    QProcess child;
    // The flag and five values make argc 7 with the program name, which is what main checks for. A
    // changed argument list has to be changed in both places.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(ChildFlag), m_file, QStringLiteral("6"), sync, journal,
                 midTransaction ? QStringLiteral("mid") : QStringLiteral("after")});
    QVERIFY(child.waitForFinished(60000));
    // Proves that the child got as far as its kill. A normal exit would mean that one of its steps
    // failed, and the rows would then say nothing.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    checkRows(m_file, 6);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Decided before QTest sees the arguments, which it would take for its own options. The
    // application object exists already because Qt's SQL drivers are loaded as plugins.
    if (argc == 7 && std::strcmp(argv[1], ChildFlag) == 0) {
        return runChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                        QString::fromLatin1(argv[4]), QString::fromLatin1(argv[5]),
                        std::strcmp(argv[6], "mid") == 0);
    }
    TestCombinedWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_combinedwrites.moc"
