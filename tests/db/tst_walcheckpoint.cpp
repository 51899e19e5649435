#include "db/dbfiles.h"
#include "db/sqlitelayer.h"
#include "dbtestsupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>
#include <cstring>
#include <sqlite3.h>

// A catalogue connection in WAL mode whose checkpoint cannot write the
// database file (a full or failing disk): the checkpoint says so, and every
// committed change is still there after the catalogue is opened again.
class TestWalCheckpoint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedCheckpointWriteLosesNothing_data();
    void failedCheckpointWriteLosesNothing();
};

namespace {

// A file layer over the engine's default one whose writes to database files
// (not journals, not the WAL) fail while g_failWrites is set. It is the
// process's default before the first connection opens, so it lies below
// anything the program itself puts between the engine and the files.
std::atomic<bool> g_failWrites{false};
std::atomic<int> g_failedWrites{0};
sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_failing;

struct FailingFile
{
    sqlite3_file base;
    bool mainDb;
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

FailingFile *of(sqlite3_file *f)
{
    return reinterpret_cast<FailingFile *>(f);
}

int fClose(sqlite3_file *f)
{
    sqlite3_file *real = of(f)->real();
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int fRead(sqlite3_file *f, void *buf, int n, sqlite3_int64 at)
{
    return of(f)->real()->pMethods->xRead(of(f)->real(), buf, n, at);
}
int fWrite(sqlite3_file *f, const void *buf, int n, sqlite3_int64 at)
{
    if (of(f)->mainDb && g_failWrites) {
        ++g_failedWrites;
        return SQLITE_IOERR_WRITE;
    }
    return of(f)->real()->pMethods->xWrite(of(f)->real(), buf, n, at);
}
int fTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return of(f)->real()->pMethods->xTruncate(of(f)->real(), size);
}
int fSync(sqlite3_file *f, int flags)
{
    return of(f)->real()->pMethods->xSync(of(f)->real(), flags);
}
int fFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return of(f)->real()->pMethods->xFileSize(of(f)->real(), size);
}
int fLock(sqlite3_file *f, int lock)
{
    return of(f)->real()->pMethods->xLock(of(f)->real(), lock);
}
int fUnlock(sqlite3_file *f, int lock)
{
    return of(f)->real()->pMethods->xUnlock(of(f)->real(), lock);
}
int fCheckReservedLock(sqlite3_file *f, int *out)
{
    return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out);
}
int fFileControl(sqlite3_file *f, int op, void *arg)
{
    return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg);
}
int fSectorSize(sqlite3_file *f)
{
    return of(f)->real()->pMethods->xSectorSize(of(f)->real());
}
int fDeviceCharacteristics(sqlite3_file *f)
{
    return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
}
int fShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return of(f)->real()->pMethods->xShmMap(of(f)->real(), region, size, extend, out);
}
int fShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags);
}
void fShmBarrier(sqlite3_file *f)
{
    of(f)->real()->pMethods->xShmBarrier(of(f)->real());
}
int fShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), deleteFlag);
}
int fFetch(sqlite3_file *f, sqlite3_int64 at, int n, void **out)
{
    // Pages are read through xRead, so that nothing bypasses the layer.
    Q_UNUSED(f);
    Q_UNUSED(at);
    Q_UNUSED(n);
    *out = nullptr;
    return SQLITE_OK;
}
int fUnfetch(sqlite3_file *f, sqlite3_int64 at, void *p)
{
    Q_UNUSED(f);
    Q_UNUSED(at);
    Q_UNUSED(p);
    return SQLITE_OK;
}

const sqlite3_io_methods g_methods = {
    3,         fClose,      fRead,          fWrite,     fTruncate, fSync,
    fFileSize, fLock,       fUnlock,        fCheckReservedLock,    fFileControl,
    fSectorSize, fDeviceCharacteristics, fShmMap, fShmLock, fShmBarrier, fShmUnmap,
    fFetch,    fUnfetch};

int vOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    FailingFile *file = of(f);
    file->base.pMethods = nullptr;
    file->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    std::memset(file->real(), 0, size_t(g_base->szOsFile));
    const int rc = g_base->xOpen(g_base, name, file->real(), flags, outFlags);
    if (file->real()->pMethods)
        file->base.pMethods = &g_methods;
    return rc;
}

bool installFailingLayer()
{
    g_base = sqlite3_vfs_find(nullptr);
    if (!g_base)
        return false;
    g_failing = *g_base;
    g_failing.zName = "tavlin-test-failing-writes";
    g_failing.szOsFile = int(sizeof(FailingFile)) + g_base->szOsFile;
    g_failing.xOpen = vOpen;
    g_failing.pNext = nullptr;
    return sqlite3_vfs_register(&g_failing, 1) == SQLITE_OK;
}

QStringList values(const QString &connection)
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database(connection));
    if (!q.exec(QStringLiteral("SELECT x FROM kept ORDER BY rowid")))
        return {QStringLiteral("<unreadable>")};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

void TestWalCheckpoint::initTestCase()
{
    QVERIFY(installFailingLayer());
}

void TestWalCheckpoint::failedCheckpointWriteLosesNothing_data()
{
    // How the connection syncs: without syncs nothing after the
    // checkpoint's writes could still tell of a failed one.
    QTest::addColumn<QString>("synchronous");
    // Another connection reads the state before the last changes during
    // the checkpoint: only the frames before them are copied, and the file
    // keeps its size.
    QTest::addColumn<bool>("olderReader");
    // The disk writes again before the next change, which then follows the
    // failed checkpoint: the WAL must not be started over under lost pages.
    // Else it fails until the catalogue is closed, and closing cannot copy
    // the WAL's pages into the file either.
    QTest::addColumn<bool>("recoversBeforeClose");
    QTest::newRow("no syncs, an older reader, disk fails until closed")
        << QStringLiteral("OFF") << true << false;
    QTest::newRow("no syncs, an older reader, disk recovers")
        << QStringLiteral("OFF") << true << true;
    QTest::newRow("no syncs, disk fails until closed") << QStringLiteral("OFF") << false << false;
    QTest::newRow("full syncs, disk fails until closed")
        << QStringLiteral("FULL") << false << false;
    QTest::newRow("normal syncs, an older reader, disk recovers")
        << QStringLiteral("NORMAL") << true << true;
}

void TestWalCheckpoint::failedCheckpointWriteLosesNothing()
{
    QFETCH(QString, synchronous);
    QFETCH(bool, olderReader);
    QFETCH(bool, recoversBeforeClose);
    DbTestServices services;
    const QString file = services.dir.filePath(QStringLiteral("Tavlin.db"));
    const QString conn = QStringLiteral("wal");
    sqlite3 *reader = nullptr;
    sqlite3_stmt *reading = nullptr;
    const auto closeReader = [&] {
        sqlite3_finalize(reading);
        reading = nullptr;
        sqlite3_close(reader);
        reader = nullptr;
    };
    const auto closed = qScopeGuard(closeReader);
    {
        // A new, empty catalogue file.
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    ErrPair err;
    QVERIFY2(DbFiles::openConnection(conn, file, DbFiles::Kind::Main, err),
             qPrintable(err.strErrDescr));
    {
        QSqlDatabase db = QSqlDatabase::database(conn);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        q.finish();
        // Only the test checkpoints.
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous=") + synchronous));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE kept (x TEXT)")));
        // Enough rows for several pages, each committed on its own.
        for (int i = 0; i < 200; ++i) {
            if (i == 150 && olderReader) {
                QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &reader,
                                         SQLITE_OPEN_READONLY, nullptr),
                         SQLITE_OK);
                QCOMPARE(sqlite3_prepare_v2(reader, "SELECT x FROM kept", -1, &reading, nullptr),
                         SQLITE_OK);
                QCOMPARE(sqlite3_step(reading), SQLITE_ROW);
            }
            q.prepare(QStringLiteral("INSERT INTO kept (x) VALUES (?)"));
            q.addBindValue(QStringLiteral("committed %1 ").arg(i) + QString(60, QLatin1Char('x')));
            QVERIFY(q.exec());
        }
    }
    const QStringList committed = values(conn);
    QCOMPARE(committed.size(), 200);

    g_failedWrites = 0;
    g_failWrites = true;
    const auto healed = qScopeGuard([] { g_failWrites = false; });
    sqlite3 *h = SqliteLayer::handle(QSqlDatabase::database(conn));
    QVERIFY(h);
    int logFrames = -1;
    int copied = -1;
    const int rc = sqlite3_wal_checkpoint_v2(h, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                             &copied);
    QVERIFY(g_failedWrites > 0);
    closeReader();
    QStringList expected = committed;
    if (recoversBeforeClose) {
        g_failWrites = false;
        QSqlQuery q(QSqlDatabase::database(conn));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO kept (x) VALUES ('after')")));
        expected << QStringLiteral("after");
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")));
    }
    QCOMPARE(values(conn), expected);
    DbFiles::closeConnection(conn);
    g_failWrites = false;

    const QString again = QStringLiteral("again");
    QVERIFY2(DbFiles::openConnection(again, file, DbFiles::Kind::Main, err),
             qPrintable(err.strErrDescr));
    QCOMPARE(values(again), expected);
    QSqlQuery check(QSqlDatabase::database(again));
    QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
    check.finish();
    DbFiles::closeConnection(again);
    // The failure was told by the checkpoint itself.
    QCOMPARE(rc & 0xff, SQLITE_IOERR);
}

QTEST_GUILESS_MAIN(TestWalCheckpoint)
#include "tst_walcheckpoint.moc"
