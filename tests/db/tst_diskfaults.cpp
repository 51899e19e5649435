#include "db/sqlitelayer.h"
#include "db/statementcache.h"
#include "db/writegroup.h"
#include "dbtestsupport.h"
#include "support/faultydisk.h"
#include "support/smalldisk.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <cerrno>
#include <sqlite3.h>

// What the grouped writes and single saves do on a disk that is slow or
// fails (support/faultydisk.h).
// The catalogue lies in memory (tmpfs), so that its syncs take only the
// time the layer gives them, whatever else the machine's disk is doing.
class TestDiskFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void runHoldsTheLockShorterThanOthersWait();
    void commitTheDiskDidNotConfirmIsStored_data();
    void commitTheDiskDidNotConfirmIsStored();
    void diskRefusingWritesIsToldInWords_data();
    void diskRefusingWritesIsToldInWords();

private:
    QString m_file;
    QSqlDatabase m_db;
    std::unique_ptr<DbTestServices> m_services;
    std::unique_ptr<SmallDisk> m_disk;
};

namespace {

using namespace FaultyDisk;

qint64 count(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

// What is in the file, read by a connection of its own once the disk
// works again.
qint64 stored(const QString &file)
{
    qint64 n = -1;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(file);
        if (db.open())
            n = count(db, QStringLiteral("SELECT count(*) FROM entry"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return n;
}

bool insert(const QSqlDatabase &db, int id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO entry(id, title) VALUES(?, ?)"));
    q.addBindValue(id);
    q.addBindValue(QStringLiteral("Entry %1").arg(id));
    return q.exec();
}

// An entry's save as the stores write it: a scope of its own, rolled back
// when a statement fails.
bool save(const QSqlDatabase &db, int id)
{
    WriteScope scope(db);
    if (!scope.isOpen())
        return false;
    if (!insert(db, id)) {
        scope.rollback();
        return false;
    }
    return scope.commit();
}

} // namespace

void TestDiskFaults::initTestCase()
{
    QVERIFY(FaultyDisk::install());
}

void TestDiskFaults::init()
{
    g_fault = Fault::None;
    g_bytesPerMs = 0;
    g_holds.clear();
    m_services = std::make_unique<DbTestServices>();
    m_disk = std::make_unique<SmallDisk>(64 * 1024 * 1024);
    QVERIFY(m_disk->mounted());
    m_file = m_disk->path() + QStringLiteral("/Tavlin.db");
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("main"));
    m_db.setDatabaseName(m_file);
    QVERIFY(m_db.open() && SqliteLayer::prepare(m_db));
    QVERIFY(QSqlQuery(m_db).exec(
        QStringLiteral("CREATE TABLE entry(id INTEGER PRIMARY KEY, title TEXT)")));
}

void TestDiskFaults::cleanup()
{
    g_fault = Fault::None;
    g_bytesPerMs = 0;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("main"));
    m_disk.reset();
    m_services.reset();
}

// A run changes every entry of a catalogue of 10 MB on a disk that writes
// 2 MB a second: each of its holds of the write lock, its commit included,
// ends before another program's wait for the lock runs out, and every
// change is stored.
void TestDiskFaults::runHoldsTheLockShorterThanOthersWait()
{
    const int entries = 10000;
    const QString filler(900, QLatin1Char('x'));
    {
        QVERIFY(m_db.transaction());
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("INSERT INTO entry(id, title) VALUES(?, ?)"));
        for (int id = 1; id <= entries; ++id) {
            q.addBindValue(id);
            q.addBindValue(filler);
            QVERIFY(q.exec());
        }
        QVERIFY(m_db.commit());
    }
    g_holds.clear();
    g_bytesPerMs = 2 * 1024;
    {
        GroupedWrites group(m_db, 1000);
        CachedStatement u = StatementCache::prepare(
            m_db, QStringLiteral("UPDATE entry SET title = ? WHERE id = ?"));
        for (int id = 1; id <= entries; ++id) {
            QVERIFY(group.entry([&] {
                u->addBindValue(QStringLiteral("changed ") + filler);
                u->addBindValue(id);
                return u->exec();
            }));
        }
        QVERIFY(group.finish());
        QCOMPARE(group.committed(), qsizetype(entries));
    }
    g_bytesPerMs = 0;
    for (const qint64 held : std::as_const(g_holds))
        QVERIFY2(held < SqliteLayer::BusyWaitMs,
                 qPrintable(QStringLiteral("held %1 ms").arg(held)));
    QVERIFY(g_holds.size() > 1);
    QCOMPARE(count(m_db, QStringLiteral("SELECT count(*) FROM entry WHERE title LIKE 'changed%'")),
             qint64(entries));
}

void TestDiskFaults::commitTheDiskDidNotConfirmIsStored_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("run");    // a run's grouped writes, else a single save
    QTest::addColumn<bool>("thread"); // the run's commit on a thread of its own
    QTest::addColumn<bool>("kept");
    QTest::newRow("save, folder sync after the journal's removal")
        << Fault::FolderSyncAfterRemoval << false << false << true;
    QTest::newRow("run, folder sync after the journal's removal")
        << Fault::FolderSyncAfterRemoval << true << false << true;
    QTest::newRow("run on a thread, folder sync after the journal's removal")
        << Fault::FolderSyncAfterRemoval << true << true << true;
    QTest::newRow("save, sync of the catalogue before it")
        << Fault::FileSync << false << false << false;
    QTest::newRow("run, sync of the catalogue before it")
        << Fault::FileSync << true << false << false;
    QTest::newRow("run on a thread, sync of the catalogue before it")
        << Fault::FileSync << true << true << false;
}

// The disk fails a commit's last step, after its journal was removed: the
// commit is stored, counted as stored and told as not confirmed. A fault
// before that step rolls it back, and it is told as refused, in words.
void TestDiskFaults::commitTheDiskDidNotConfirmIsStored()
{
    QFETCH(Fault, fault);
    QFETCH(bool, run);
    QFETCH(bool, thread);
    QFETCH(bool, kept);
    const int entries = run ? 20 : 1;
    // The thread's commit waits for the disk until this thread has turned.
    int turns = 0;
    bool committed = false;
    bool unconfirmed = false;
    QString error;
    qsizetype told = 0;
    if (run) {
        GroupedWrites group(m_db, 60000);
        for (int id = 1; id <= entries; ++id)
            QVERIFY(group.entry([&] { return save(m_db, id); }));
        if (thread) {
            g_holdSyncs = true;
            group.setCommitWait([&](const std::function<bool(int)> &back) {
                while (!back(1))
                    if (g_syncWaiting && ++turns == 3)
                        g_holdSyncs = false;
            });
        }
        g_fault = fault;
        committed = group.finish();
        unconfirmed = group.unconfirmed();
        error = group.errorText();
        told = group.committed();
    } else {
        WriteScope scope(m_db);
        QVERIFY(scope.isOpen());
        QVERIFY(insert(m_db, 1));
        g_fault = fault;
        committed = scope.commit();
        unconfirmed = scope.unconfirmed();
        error = scope.errorText();
        told = committed ? 1 : 0;
    }
    g_fault = Fault::None;
    g_holdSyncs = false;
    QCOMPARE(turns, thread ? 3 : 0);
    QCOMPARE(committed, kept);
    QCOMPARE(unconfirmed, kept);
    QCOMPARE(stored(m_file), qint64(told));
    QCOMPARE(told, qsizetype(kept ? entries : 0));
    if (!kept)
        QCOMPARE(error, WriteScope::diskFailureText(SQLITE_IOERR_FSYNC, 0));
    // The connection goes on writing.
    QVERIFY(save(m_db, 1000));
    QCOMPARE(stored(m_file), qint64(told + 1));
}

void TestDiskFaults::diskRefusingWritesIsToldInWords_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("code"); // what the disk's refusal is, in the engine's terms
    QTest::addColumn<int>("systemErrno");
    QTest::newRow("turned read-only") << Fault::ReadOnly << int(SQLITE_IOERR_WRITE) << EROFS;
    QTest::newRow("full") << Fault::Full << int(SQLITE_FULL) << 0;
}

// The disk refuses writes in the middle of a run whose entries save in
// scopes of their own (a delete, a multi-change): the engine rolls the
// group back by itself. The run tells the disk's reason in words, not that
// a savepoint is missing, and what it counts as committed is what the file
// holds.
void TestDiskFaults::diskRefusingWritesIsToldInWords()
{
    QFETCH(Fault, fault);
    QFETCH(int, code);
    QFETCH(int, systemErrno);
    const QString words = WriteScope::diskFailureText(code, systemErrno);
    QVERIFY(!words.isEmpty());
    // Entries of a few to a page: deleting them changes page after page.
    const int entries = 200;
    {
        QVERIFY(m_db.transaction());
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("INSERT INTO entry(id, title) VALUES(?, ?)"));
        for (int id = 1; id <= entries; ++id) {
            q.addBindValue(id);
            q.addBindValue(QString(1000, QLatin1Char('x')));
            QVERIFY(q.exec());
        }
        QVERIFY(m_db.commit());
    }
    auto remove = [this](int id) {
        WriteScope scope(m_db);
        if (!scope.isOpen())
            return false;
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("DELETE FROM entry WHERE id = ?"));
        q.addBindValue(id);
        if (!q.exec()) {
            scope.rollback();
            return false;
        }
        return scope.commit();
    };
    GroupedWrites group(m_db, 60000);
    for (int id = 1; id <= 50; ++id)
        QVERIFY(group.entry([&] { return remove(id); }));
    QVERIFY(group.commit());
    for (int id = 51; id <= 60; ++id)
        QVERIFY(group.entry([&] { return remove(id); }));
    g_fault = fault;
    int id = 61;
    while (id <= entries && group.entry([&] { return remove(id); }))
        ++id;
    QVERIFY(id <= entries);
    QCOMPARE(group.errorText(), words);
    group.finish();
    g_fault = Fault::None;
    QVERIFY(!group.errorText().contains(QLatin1String("savepoint")));
    QCOMPARE(group.committed(), qsizetype(50));
    QCOMPARE(stored(m_file), qint64(entries - group.committed()));
}

QTEST_GUILESS_MAIN(TestDiskFaults)
#include "tst_diskfaults.moc"
