// The run over selected entries: one transaction per entry, Cancel before
// the next entry, a failing entry leaves nothing and stops the run.

#include "views/selectedrowsrun.h"

#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Conn = QStringLiteral("runTest");

int count(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(Conn));
    q.exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class tst_SelectedRowsRun : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    SelectedRowsRun::Step writer()
    {
        // Two writes per entry; an entry named "bad" fails after the first.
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
            q.prepare(QStringLiteral("INSERT INTO t (id, part) VALUES (?, 2)"));
            q.addBindValue(id);
            return q.exec();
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
    }

    void cleanup()
    {
        QSqlDatabase::database(Conn).close();
        QSqlDatabase::removeDatabase(Conn);
    }

    void runsEachEntryInItsOwnTransaction_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("cancelAfter");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("failedID");

        const QStringList five{"1", "2", "3", "4", "5"};
        QTest::newRow("all") << five << 0 << 5 << 10 << false << QString();
        QTest::newRow("cancel after three") << five << 3 << 3 << 6 << true << QString();
        QTest::newRow("failure in the middle")
            << QStringList{"1", "2", "bad", "4"} << 0 << 2 << 4 << false << QStringLiteral("bad");
        QTest::newRow("nothing selected") << QStringList() << 0 << 0 << 0 << false << QString();
    }

    void runsEachEntryInItsOwnTransaction()
    {
        QFETCH(QStringList, ids);
        QFETCH(int, cancelAfter);
        QFETCH(int, done);
        QFETCH(int, rows);
        QFETCH(bool, cancelled);
        QFETCH(QString, failedID);

        SelectedRowsRun runner(nullptr);
        connect(&runner, &SelectedRowsRun::entryDone, &runner, [&](qsizetype k, qsizetype) {
            QVERIFY(runner.progressWindow());
            QVERIFY(runner.progressWindow()->isVisible());
            if (k == cancelAfter)
                runner.progressWindow()->cmdAbbrechen->click();
        });
        SelectedRowsRun::Options options;
        options.connection = Conn;
        const SelectedRowsRun::Result result = runner.run(ids, options, writer());

        QCOMPARE(int(result.done), done);
        QCOMPARE(result.cancelled, cancelled);
        QCOMPARE(result.failedID, failedID);
        QCOMPARE(result.ok(), failedID.isEmpty());
        if (!failedID.isEmpty())
            QCOMPARE(result.err.lngErrNo, 7);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM t")), rows);
        // Nothing of the failing entry stays, and no transaction is left open.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM t WHERE id = 'bad'")), 0);
        QVERIFY(QSqlDatabase::database(Conn).transaction());
        QVERIFY(QSqlDatabase::database(Conn).rollback());
        QVERIFY(!runner.progressWindow());
        QVERIFY(!runner.isRunning());
    }
};

QTEST_MAIN(tst_SelectedRowsRun)
#include "tst_selectedrowsrun.moc"
