// The run over selected entries: the entries' writes grouped in one
// transaction committed at least every interval, Cancel before the next
// entry, a failing entry leaves nothing and stops the run, and a killed run
// leaves every entry whole or absent.

#include "views/selectedrowsrun.h"

#include "views/batchrunner.h"
#include "views/storesupport.h"

#include "db/sqlitelayer.h"
#include "db/writegroup.h"
#include "platform/eventpump.h"
#include "platform/services.h"
#include "platform/stoppoint.h"

#include <QLabel>
#include <QScopeGuard>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

const QString Conn = QStringLiteral("runTest");
const char *const ChildFlag = "--run-child";

int count(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(Conn));
    q.exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

// A pump whose fixed wait lasts until the test ends it (pauseOver), so the
// run fills it with entries; at its end it notes what another connection
// sees of the run's writes.
class PausePump : public EventPump
{
public:
    void processEvents() override { QCoreApplication::processEvents(); }
    void wait(int) override {}
    void beginWait(int ms) override { begun = ms; }
    bool waiting() const override { return !pauseOver; }
    void endWait() override
    {
        ++ended;
        if (seen)
            seenAtEnd = seen();
    }
    void stopWait() override
    {
        ++stopped;
        if (seen)
            seenAtEnd = seen();
    }
    bool pauseOver = false;
    int begun = 0;
    int ended = 0;
    int stopped = 0;
    std::function<int()> seen;
    int seenAtEnd = -1;
};

// The counter of the progress window when the window closes.
class CounterAtClose : public QObject
{
public:
    void watch(frmAnimationFortschritt *window)
    {
        if (window && !m_watched) {
            window->installEventFilter(this);
            m_watched = true;
        }
    }
    QString text;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            text = static_cast<frmAnimationFortschritt *>(watched)->lblFortschritt->text();
        return false;
    }

private:
    bool m_watched = false;
};

QStringList shownTexts(const RecordingMessageService *messages)
{
    QStringList texts;
    for (const auto &m : messages->shown)
        texts << m.text;
    return texts;
}

} // namespace

class tst_SelectedRowsRun : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    RecordingMessageService *m_messages = nullptr;

public:
    static SelectedRowsRun::Step writer()
    {
        // Two writes per entry; an entry named "bad" fails after the first,
        // one named "gone" finds after it that another program deleted it.
        return [](const QString &id, ErrPair &err) {
            QSqlQuery q(QSqlDatabase::database(Conn));
            q.prepare(QStringLiteral("INSERT INTO t (id, part) VALUES (?, 1)"));
            q.addBindValue(id);
            if (!q.exec())
                return false;
            if (id == QLatin1String("bad")) {
                err.lngErrNo = 7;
                err.strErrDescr = QStringLiteral("refused");
                return false;
            }
            if (id.startsWith(QLatin1String("gone")))
                return StoreSupport::entryGone(err, QStringLiteral("Test"), "step");
            q.prepare(QStringLiteral("INSERT INTO t (id, part) VALUES (?, 2)"));
            q.addBindValue(id);
            return q.exec();
        };
    }

    // The delete runs' step: both rows of an entry go in a scope of the
    // step's own (a savepoint inside the run's), as a delete that keeps a
    // row whose file stayed does.
    static SelectedRowsRun::Step deleter()
    {
        return [](const QString &id, ErrPair &) {
            QSqlDatabase db = QSqlDatabase::database(Conn);
            WriteScope entry(db);
            for (int part : {1, 2}) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("DELETE FROM t WHERE id = ? AND part = ?"));
                q.addBindValue(id);
                q.addBindValue(part);
                if (!q.exec())
                    return false;
            }
            return entry.commit();
        };
    }

private slots:
    void init()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Conn);
        db.setDatabaseName(m_dir.filePath(QStringLiteral("run.db")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS t")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (id TEXT, part INTEGER)")));
        m_messages = new RecordingMessageService;
        Services::setMessages(m_messages);
    }

    void cleanup()
    {
        Services::setMessages(nullptr);
        m_messages = nullptr;
        QSqlDatabase::database(Conn).close();
        QSqlDatabase::removeDatabase(Conn);
    }

    void keepsTheEntriesDoneBeforeCancelOrFailure_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("failedID");
        QTest::addColumn<QStringList>("gone");

        const QStringList five{"1", "2", "3", "4", "5"};
        QTest::newRow("all") << five << 0 << 5 << 10 << false << QString() << QStringList();
        QTest::newRow("cancel after three")
            << five << 3 << 3 << 6 << true << QString() << QStringList();
        QTest::newRow("failure in the middle") << QStringList{"1", "2", "bad", "4"} << 0 << 2 << 4
                                               << false << QStringLiteral("bad") << QStringList();
        QTest::newRow("gone entries passed over")
            << QStringList{"gone1", "2", "gone3", "4"} << 0 << 2 << 4 << false << QString()
            << QStringList{"gone1", "gone3"};
        QTest::newRow("nothing selected")
            << QStringList() << 0 << 0 << 0 << false << QString() << QStringList();
    }

    void keepsTheEntriesDoneBeforeCancelOrFailure()
    {
        QFETCH(QStringList, ids);
        QFETCH(int, cancelAfter);
        QFETCH(int, done);
        QFETCH(int, rows);
        QFETCH(bool, cancelled);
        QFETCH(QString, failedID);
        QFETCH(QStringList, gone);

        SelectedRowsRun runner(nullptr);
        CounterAtClose counter;
        connect(&runner, &SelectedRowsRun::entryDone, &runner, [&](qsizetype k, qsizetype) {
            QVERIFY(runner.progressWindow());
            QVERIFY(runner.progressWindow()->isVisible());
            counter.watch(runner.progressWindow());
            if (k == cancelAfter)
                runner.progressWindow()->cmdAbbrechen->click();
        });
        SelectedRowsRun::Options options;
        options.connection = Conn;
        const SelectedRowsRun::Result result = runner.run(ids, options, writer());
        // The counter ends at what is kept, and a Cancel that keeps entries
        // says how many.
        if (done > 0)
            QCOMPARE(counter.text, QStringLiteral("%1 von %2").arg(done).arg(ids.size()));
        QCOMPARE(
            shownTexts(m_messages),
            cancelled
                ? QStringList{QStringLiteral(
                                  "Abgebrochen: %1 von %2 Einträgen sind erledigt und bleiben so, "
                                  "die übrigen sind unverändert.")
                                  .arg(done)
                                  .arg(ids.size())}
                : QStringList());

        QCOMPARE(int(result.done), done);
        QCOMPARE(result.cancelled, cancelled);
        QCOMPARE(result.failedID, failedID);
        QCOMPARE(result.ok(), failedID.isEmpty());
        if (!failedID.isEmpty())
            QCOMPARE(result.err.lngErrNo, 7);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM t")), rows);
        QCOMPARE(result.gone, gone);
        QCOMPARE(result.goneNames, gone); // no grid to name them
        QVERIFY(result.notDone.isEmpty() || !failedID.isEmpty());
        // Nothing of the failing or gone entries stays, and no transaction
        // is left open.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM t WHERE id = 'bad' OR id LIKE "
                                      "'gone%'")),
                 0);
        QVERIFY(QSqlDatabase::database(Conn).transaction());
        QVERIFY(QSqlDatabase::database(Conn).rollback());
        QVERIFY(!runner.progressWindow());
        QVERIFY(!runner.isRunning());
    }

    void warmsTheNextEntriesWithoutALock_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("warms");

        const QString row = QStringLiteral("SELECT * FROM t WHERE id = ?");
        QTest::newRow("ahead of the steps") << QStringLiteral("run.db") << row << true;
        QTest::newRow("file missing") << QStringLiteral("missing/run.db") << row << false;
        QTest::newRow("statement refused")
            << QStringLiteral("run.db") << QStringLiteral("SELECT nosuch FROM t WHERE id = ?")
            << false;
    }

    void warmsTheNextEntriesWithoutALock()
    {
        QFETCH(QString, file);
        QFETCH(QString, sql);
        QFETCH(bool, warms);

        const QString path = m_dir.filePath(file);
        QSqlDatabase db = QSqlDatabase::database(Conn);
        QStringList ids;
        QVERIFY(db.transaction());
        QSqlQuery insert(db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO t (id, part) VALUES (?, 0)")));
        for (int i = 1; i <= 100; ++i) {
            ids << QString::number(i);
            insert.addBindValue(ids.last());
            QVERIFY(insert.exec());
        }
        QVERIFY(db.commit());

        // Noted on the reader's thread, each time it has read an entry, its
        // statement still on the entry's row: whether another connection
        // could take the file's exclusive lock at that moment, and how far
        // ahead of the steps it is.
        SelectedRowsRun runner(nullptr);
        std::atomic<int> warmed{0};
        std::atomic<qsizetype> stepBegun{-1};
        std::atomic<int> lockRefused{0};
        std::atomic<qsizetype> maxLead{0};
        StopPoint::setAction("selectedrowsrun.warmed", [&] {
            ++warmed;
            const qsizetype lead = runner.warmedThrough() - stepBegun;
            qsizetype seen = maxLead;
            while (lead > seen && !maxLead.compare_exchange_weak(seen, lead)) {
            }
            sqlite3 *other = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READWRITE,
                                nullptr) != SQLITE_OK ||
                sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
                ++lockRefused;
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        });
        const auto noAction =
            qScopeGuard([] { StopPoint::setAction("selectedrowsrun.warmed", nullptr); });

        // Each step lets the reader get as far ahead as it may (waiting for
        // it a long while) before it reads its entry: the next step then
        // finds its entry read before it began.
        int unwarmedSteps = 0;
        int stalls = 0;
        int rowsRead = 0;
        const SelectedRowsRun::Step step = [&](const QString &id, ErrPair &) {
            const qsizetype j = ids.indexOf(id);
            stepBegun = j;
            if (warms) {
                if (j > 0 && runner.warmedThrough() < j)
                    ++unwarmedSteps;
                const qsizetype ahead = std::min(j + SelectedRowsRun::warmAhead, ids.size() - 1);
                QDeadlineTimer patience(30 * 1000);
                while (runner.warmedThrough() < ahead && !patience.hasExpired())
                    QThread::msleep(1);
                if (runner.warmedThrough() < ahead)
                    ++stalls;
            }
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT part FROM t WHERE id = ?"));
            q.addBindValue(id);
            if (q.exec() && q.next())
                ++rowsRead;
            return true;
        };
        SelectedRowsRun::Options options;
        options.warm.file = path;
        options.warm.statements = {{sql, {QVariant()}}};
        const SelectedRowsRun::Result result = runner.run(ids, options, step);

        QVERIFY(result.ok());
        QVERIFY(!result.cancelled);
        QCOMPARE(int(result.done), 100);
        QCOMPARE(rowsRead, 100);
        QCOMPARE(unwarmedSteps, 0);
        QCOMPARE(stalls, 0);
        QCOMPARE(runner.warmedThrough(), warms ? 99 : -1);
        // Every entry but perhaps the first, whose step began at once.
        QVERIFY(warms ? warmed >= 99 : warmed == 0);
        QCOMPARE(lockRefused.load(), 0);
        // As far as warmAhead beyond the entry whose step began, never
        // further (one more while the step's note of itself lags).
        if (warms)
            QVERIFY(maxLead >= SelectedRowsRun::warmAhead);
        QVERIFY(maxLead <= SelectedRowsRun::warmAhead + 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM t")), 100);
        QVERIFY(!runner.isRunning());
    }

    void commitsAtLeastEveryInterval_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("seenAfterThree"); // rows another connection sees then
        QTest::newRow("one group for the whole run") << 600000 << 0;
        QTest::newRow("interval passed after every entry") << 0 << 6;
    }

    void commitsAtLeastEveryInterval()
    {
        QFETCH(int, interval);
        QFETCH(int, seenAfterThree);
        QSqlDatabase reader =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(QSqlDatabase::database(Conn).databaseName());
        QVERIFY(reader.open());
        int seen = -1;
        {
            SelectedRowsRun runner(nullptr);
            connect(&runner, &SelectedRowsRun::entryDone, &runner, [&](qsizetype k, qsizetype) {
                if (k == 3) {
                    QSqlQuery q(reader);
                    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM t")) && q.next())
                        seen = q.value(0).toInt();
                }
            });
            SelectedRowsRun::Options options;
            options.connection = Conn;
            options.commitInterval = interval;
            const SelectedRowsRun::Result result =
                runner.run({"1", "2", "3", "4", "5"}, options, writer());
            QVERIFY(result.ok());
            QCOMPARE(int(result.done), 5);
        }
        QCOMPARE(seen, seenAfterThree);
        QSqlQuery q(reader);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM t")) && q.next());
        QCOMPARE(q.value(0).toInt(), 10);
        q = QSqlQuery();
        reader.close();
        reader = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    }

    // The batch update's entries are grouped the same way: what an entry
    // writes (its task, or selecting it, which stores the one before) is
    // in the run's transaction, committed at the interval and at the end.
    void batchUpdateGroupsTheEntriesWrites_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("seenDuringThird"); // rows another connection sees then
        QTest::newRow("one group for the whole run") << 600000 << 0;
        QTest::newRow("interval passed after every entry") << 0 << 4;
    }

    void batchUpdateGroupsTheEntriesWrites()
    {
        QFETCH(int, interval);
        QFETCH(int, seenDuringThird);
        QSqlDatabase reader =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(QSqlDatabase::database(Conn).databaseName());
        QVERIFY(reader.open());
        auto seen = [&reader] {
            QSqlQuery q(reader);
            return q.exec(QStringLiteral("SELECT COUNT(*) FROM t")) && q.next() ? q.value(0).toInt()
                                                                                : -1;
        };
        int seenThen = -1;
        QStringList selected;
        BatchRunner::Hooks hooks;
        hooks.connection = Conn;
        hooks.commitInterval = interval;
        hooks.select = [&](const QString &id) { selected << id; };
        hooks.work = [&](const QString &id) {
            if (id == QLatin1String("3"))
                seenThen = seen();
            ErrPair err;
            writer()(id, err);
            return BatchRunner::Step::Next;
        };
        const BatchRunner::Outcome outcome = BatchRunner::run(
            {"1", "2", "3"}, {QStringLiteral("("), QStringLiteral(" von "), QStringLiteral(")")},
            hooks);
        QCOMPARE(outcome, BatchRunner::Outcome::Completed);
        QCOMPARE(selected, QStringList({"1", "2", "3"}));
        QCOMPARE(seenThen, seenDuringThird);
        QCOMPARE(seen(), 6);
        reader.close();
        reader = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    }

    // The pause before the first entry is filled with the run's work: the
    // entries go into the open transaction, nothing of them is committed
    // or counted on screen before the pause is over, and a Cancel within
    // it drops them all, as a Cancel before the first entry did.
    void pauseIsFilledButHoldsTheWritesBack_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("pauseEndsAfter"); // entries done when the pause is over
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("failedID");

        const QStringList five{"1", "2", "3", "4", "5"};
        QTest::newRow("run outlasts the pause") << five << 3 << 0 << 5 << 10 << false << QString();
        QTest::newRow("run ends within the pause")
            << QStringList{"1", "2", "3"} << 99 << 0 << 3 << 6 << false << QString();
        QTest::newRow("cancel within the pause drops everything")
            << five << 3 << 2 << 0 << 0 << true << QString();
        QTest::newRow("cancel after the pause keeps what is done")
            << five << 3 << 4 << 4 << 8 << false << QString();
        QTest::newRow("failure within the pause keeps the entries before it")
            << QStringList{"1", "2", "bad", "4"} << 99 << 0 << 2 << 4 << false
            << QStringLiteral("bad");
    }

    void pauseIsFilledButHoldsTheWritesBack()
    {
        QFETCH(QStringList, ids);
        QFETCH(int, pauseEndsAfter);
        QFETCH(int, cancelAfter);
        QFETCH(int, done);
        QFETCH(int, rows);
        QFETCH(bool, dropped);
        QFETCH(QString, failedID);
        QSqlDatabase reader =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(QSqlDatabase::database(Conn).databaseName());
        // It looks without waiting for a lock.
        reader.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(reader.open());
        auto *pump = new PausePump;
        pump->seen = [&reader] {
            QSqlQuery q(reader);
            return q.exec(QStringLiteral("SELECT COUNT(*) FROM t")) && q.next() ? q.value(0).toInt()
                                                                                : -1;
        };
        Services::setEvents(pump);
        const auto restore = qScopeGuard([] { Services::setEvents(new QtEventPump); });
        int droppedCalls = 0;
        bool windowOpenAtDrop = false;
        QStringList shownInPause;
        CounterAtClose counter;
        {
            SelectedRowsRun runner(nullptr);
            connect(&runner, &SelectedRowsRun::entryDone, &runner, [&](qsizetype k, qsizetype) {
                counter.watch(runner.progressWindow());
                if (!pump->pauseOver)
                    shownInPause << runner.progressWindow()->lblFortschritt->text();
                if (k == pauseEndsAfter)
                    pump->pauseOver = true;
                if (k == cancelAfter)
                    runner.progressWindow()->cmdAbbrechen->click();
            });
            SelectedRowsRun::Options options;
            options.connection = Conn;
            options.firstWait = 1500;
            // One group for the run: only the pause's end may commit.
            options.commitInterval = 0;
            options.dropped = [&] {
                ++droppedCalls;
                windowOpenAtDrop = runner.progressWindow() != nullptr;
            };
            const SelectedRowsRun::Result result = runner.run(ids, options, writer());
            QCOMPARE(int(result.done), done);
            QCOMPARE(result.failedID, failedID);
            QCOMPARE(result.cancelled, cancelAfter > 0);
        }
        QCOMPARE(pump->begun, 1500);
        // A Cancel within the pause ends it at once, closing the window
        // before the held writes are dropped; otherwise the rest of the
        // pause is waited out.
        QCOMPARE(pump->ended, dropped ? 0 : 1);
        QCOMPARE(pump->stopped, dropped ? 1 : 0);
        QVERIFY(!windowOpenAtDrop);
        QCOMPARE(counter.text, QStringLiteral("%1 von %2").arg(done).arg(ids.size()));
        QCOMPARE(shownTexts(m_messages).size(), cancelAfter > 0 && done > 0 ? 1 : 0);
        // Nothing of the run was committed while the pause lasted (another
        // connection sees none of its rows, or finds the file locked while
        // the rows of a run done early go onto the disk), and the counter
        // stood at nought.
        QVERIFY2(pump->seenAtEnd == 0 || pump->seenAtEnd == -1,
                 qPrintable(QString::number(pump->seenAtEnd)));
        QVERIFY(!shownInPause.isEmpty());
        for (const QString &text : std::as_const(shownInPause))
            QCOMPARE(text, QStringLiteral("0 von %1").arg(ids.size()));
        QCOMPARE(droppedCalls, dropped ? 1 : 0);
        QCOMPARE(pump->seen(), rows);
        QVERIFY(QSqlDatabase::database(Conn).transaction());
        QVERIFY(QSqlDatabase::database(Conn).rollback());
        reader.close();
        reader = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    }

    void killLeavesWholeEntriesAndASoundFile_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("atLeast"); // entries that must have reached the disk
        QTest::addColumn<int>("atMost");
        QTest::addColumn<int>("pause"); // before the first entry, in ms
        QTest::addColumn<QString>("killAt");
        const QString entry37 = QStringLiteral("groupedwrites.entry:37");
        QTest::newRow("interval passed after every entry")
            << false << 0 << 36 << 37 << 0 << entry37;
        QTest::newRow("killed within the first interval")
            << false << 600000 << 0 << 0 << 0 << entry37;
        QTest::newRow("deleting, interval passed after every entry")
            << true << 0 << 36 << 37 << 0 << entry37;
        QTest::newRow("deleting, killed within the first interval")
            << true << 600000 << 0 << 0 << 0 << entry37;
        // The run works through its pause but commits nothing before it is
        // over, whatever its interval, not even once all its entries went
        // into the file ahead of the commit.
        QTest::newRow("killed within the pause") << false << 0 << 0 << 0 << 600000 << entry37;
        QTest::newRow("killed within the pause, its entries written out")
            << false << 0 << 0 << 0 << 600000 << QStringLiteral("groupedwrites.writtenout:1");
    }

    void killLeavesWholeEntriesAndASoundFile()
    {
        QFETCH(bool, deleting);
        QFETCH(int, interval);
        QFETCH(int, atLeast);
        QFETCH(int, atMost);
        QFETCH(int, pause);
        QFETCH(QString, killAt);
        if (deleting) {
            // Entries "1" to "200", two rows each, for the run to delete.
            QSqlQuery fill(QSqlDatabase::database(Conn));
            QVERIFY(fill.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                "INSERT INTO t (id, part) SELECT CAST(i AS TEXT), p FROM n, "
                "(SELECT 1 AS p UNION ALL SELECT 2)")));
        }
        const QString file = QSqlDatabase::database(Conn).databaseName();
        QSqlDatabase::database(Conn).close();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVLIN_STOP_AT"), killAt);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag), file, QString::number(interval),
                     deleting ? QStringLiteral("delete") : QStringLiteral("write"),
                     QString::number(pause)});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QVERIFY(QSqlDatabase::database(Conn).open());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM pragma_integrity_check "
                                      "WHERE integrity_check <> 'ok'")),
                 0);
        const int present = count(QStringLiteral("SELECT COUNT(DISTINCT id) FROM t"));
        // Entries the run wrote or deleted that reached the disk: the first ones.
        const int entries = deleting ? 200 - present : present;
        QVERIFY2(entries >= atLeast && entries <= atMost, qPrintable(QString::number(entries)));
        // Every entry there is whole.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM t")), 2 * present);
        QCOMPARE(count((deleting ? QStringLiteral("SELECT COUNT(*) FROM t WHERE CAST(id AS "
                                                  "INTEGER) <= ")
                                 : QStringLiteral("SELECT COUNT(*) FROM t WHERE CAST(id AS "
                                                  "INTEGER) > ")) +
                       QString::number(entries)),
                 0);
    }
};

namespace {

// The run that is killed: entries "1" to "200" written into the file, or
// deleted from it.
int runChild(const QString &file, int interval, bool deleting, int pause)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Conn);
    db.setDatabaseName(file);
    if (!db.open() || !SqliteLayer::prepare(db))
        return 2;
    QStringList ids;
    for (int i = 1; i <= 200; ++i)
        ids << QString::number(i);
    SelectedRowsRun runner(nullptr);
    SelectedRowsRun::Options options;
    options.connection = Conn;
    options.commitInterval = interval;
    options.firstWait = pause;
    const SelectedRowsRun::Step step =
        deleting ? tst_SelectedRowsRun::deleter() : tst_SelectedRowsRun::writer();
    return runner.run(ids, options, step).ok() ? 0 : 3;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], ChildFlag) == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                        std::strcmp(argv[4], "delete") == 0, std::atoi(argv[5]));
    tst_SelectedRowsRun test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_selectedrowsrun.moc"
