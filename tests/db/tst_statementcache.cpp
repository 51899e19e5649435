/*
 * Exercises a statement cache on temporary SQLite files through two named connections. Ahead of
 * each test, and of each data row, init writes a fresh a.db with three entries and opens it as
 * Main; cleanup closes and drops both names afterwards. A test takes a CachedStatement from
 * StatementCache::prepare, uses it through -> like a query and lets it go at the end of a block,
 * so the blocks decide when a statement is free again. Reuse is told by comparing engine statement
 * pointers, a changed file by the titles read back.
 */
#include "db/sqlitelayer.h"
#include "db/statementcache.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

// Cached statements on real SQLite files: reused while the connection stays,
// prepared again when it changes, and never holding the file between uses.
class TestStatementCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reusedWithNewValues();
    void followsTheConnection_data();
    void followsTheConnection();
    void releasedAfterUse_data();
    void releasedAfterUse();
    void statementInUseIsNotHandedOutTwice();
    void failedPrepareReportsTheEngine();

private:
    QString makeFile(const QString &name, const QStringList &titles);

    QTemporaryDir m_dir;
    QString m_file;
};

namespace {

const QString Main = QStringLiteral("cache_main");
const QString Other = QStringLiteral("cache_other");
// titleOf always asks with this one text, so repeated calls compete for the same cache entry on a
// connection.
const QString ByID = QStringLiteral("SELECT title FROM entry WHERE id = ?");

bool openDb(const QString &name, const QString &file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    return db.open() && SqliteLayer::prepare(db);
}

QString titleOf(const QString &connection, int id)
{
    // The false keeps Qt from opening a closed connection by itself, so a test sees the state it
    // has set up.
    CachedStatement st = StatementCache::prepare(QSqlDatabase::database(connection, false), ByID);
    st->addBindValue(id);
    // A failed run and a missing row both come back in angle brackets. With no row there is no
    // error text either, so the result is exactly "<>".
    if (!st->exec() || !st->next())
        return QStringLiteral("<%1>").arg(st->lastError().text());
    return st->value(0).toString();
}

sqlite3_stmt *statementOf(const QSqlQuery &q)
{
    const QVariant v = q.result()->handle();
    // The variant holds the statement pointer itself, so constData() points to that pointer and
    // one dereference yields it. The query still owns the statement: callers may compare the
    // result but must not finalize it.
    return v.isValid() ? *static_cast<sqlite3_stmt *const *>(v.constData()) : nullptr;
}

} // namespace

QString TestStatementCache::makeFile(const QString &name, const QStringList &titles)
{
    const QString file = m_dir.filePath(name);
    // m_dir outlives the single rows, so a file of this name may be left from an earlier one, with
    // its table and entries.
    QFile::remove(file);
    {
        // The handle and the query live in a block of their own because removeDatabase warns while
        // any copy of the connection exists.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
        db.setDatabaseName(file);
        if (!db.open())
            return QString();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE entry(id INTEGER PRIMARY KEY, title TEXT)"));
        for (int i = 0; i < titles.size(); ++i) {
            q.prepare(QStringLiteral("INSERT INTO entry(id, title) VALUES(?, ?)"));
            // Ids follow the list from 1: for Alpha, Beta and Gamma they are 1, 2 and 3.
            q.addBindValue(i + 1);
            q.addBindValue(titles.at(i));
            q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mk"));
    return file;
}

void TestStatementCache::init()
{
    QVERIFY(m_dir.isValid());
    m_file = makeFile(QStringLiteral("a.db"),
                      {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    QVERIFY(openDb(Main, m_file));
    // A connection that the cache kept alive would make the removal warn.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
}

void TestStatementCache::cleanup()
{
    QSqlDatabase::database(Main, false).close();
    QSqlDatabase::removeDatabase(Main);
    // Only one row of one test adds Other. Elsewhere this yields an invalid handle, on which close
    // and the removal do nothing.
    QSqlDatabase::database(Other, false).close();
    QSqlDatabase::removeDatabase(Other);
}

void TestStatementCache::reusedWithNewValues()
{
    const QSqlDatabase db = QSqlDatabase::database(Main, false);
    // Kept for comparison only. The block below ends the first use, so that the statement is free
    // before titleOf asks for the same text.
    sqlite3_stmt *first = nullptr;
    {
        CachedStatement st = StatementCache::prepare(db, ByID);
        QVERIFY(st.isPrepared());
        first = statementOf(*st);
        QVERIFY(first);
    }
    // The ids change with each call and end on the smallest, so a value still bound from the call
    // before would give the wrong title.
    QCOMPARE(titleOf(Main, 2), QStringLiteral("Beta"));
    QCOMPARE(titleOf(Main, 3), QStringLiteral("Gamma"));
    QCOMPARE(titleOf(Main, 1), QStringLiteral("Alpha"));
    CachedStatement again = StatementCache::prepare(db, ByID);
    QCOMPARE(statementOf(*again), first);
    // Another text is another statement.
    CachedStatement other =
        StatementCache::prepare(db, QStringLiteral("SELECT count(*) FROM entry"));
    QVERIFY(statementOf(*other) != first);
}

void TestStatementCache::followsTheConnection_data()
{
    QTest::addColumn<bool>("remove");
    QTest::newRow("closed and opened on another file") << false;
    QTest::newRow("removed and added again on another file") << true;
}

void TestStatementCache::followsTheConnection()
{
    QFETCH(bool, remove);
    // Gets the statement prepared on the first file; without this there would be no old one that
    // could wrongly survive the change.
    QCOMPARE(titleOf(Main, 1), QStringLiteral("Alpha"));
    const QString second = makeFile(QStringLiteral("b.db"), {QStringLiteral("Andere")});
    if (remove) {
        QSqlDatabase::database(Main, false).close();
        QSqlDatabase::removeDatabase(Main);
        QVERIFY(openDb(Main, second));
    } else {
        // Here the connection keeps its name and its driver object and only the file changes, so
        // neither of them is enough to tell that a statement is out of date. The other branch
        // keeps the name alone.
        QSqlDatabase db = QSqlDatabase::database(Main, false);
        db.close();
        db.setDatabaseName(second);
        QVERIFY(db.open());
    }
    QCOMPARE(titleOf(Main, 1), QStringLiteral("Andere"));
    // The new file has no second entry (the old one had).
    QCOMPARE(titleOf(Main, 2), QStringLiteral("<>"));
}

void TestStatementCache::releasedAfterUse_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("another connection commits") << QStringLiteral("write");
    QTest::newRow("compaction into a new file") << QStringLiteral("vacuum");
    QTest::newRow("file restored from a backup") << QStringLiteral("restore");
}

void TestStatementCache::releasedAfterUse()
{
    QFETCH(QString, what);
    const QSqlDatabase db = QSqlDatabase::database(Main, false);
    {
        // Read one row of several and leave the rest unread.
        CachedStatement st = StatementCache::prepare(db, QStringLiteral("SELECT title FROM entry"));
        // Stepping without reaching the end leaves the statement active, and SQLite then keeps its
        // read lock. Unless the end of the block resets it, each of the three cases below is
        // blocked: the other connection's commit in rollback-journal mode, VACUUM, and a backup
        // into this connection.
        QVERIFY(st->exec());
        QVERIFY(st->next());
    }
    if (what == QLatin1String("write")) {
        QVERIFY(openDb(Other, m_file));
        QSqlQuery w(QSqlDatabase::database(Other, false));
        QVERIFY2(w.exec(QStringLiteral("INSERT INTO entry(title) VALUES('Delta')")),
                 qPrintable(w.lastError().text()));
        // The new row gets id 4, one above the largest of the three, and Main has to see what the
        // other connection committed.
        QCOMPARE(titleOf(Main, 4), QStringLiteral("Delta"));
    } else if (what == QLatin1String("vacuum")) {
        QSqlQuery v(db);
        QVERIFY2(v.exec(QStringLiteral("VACUUM")), qPrintable(v.lastError().text()));
        QCOMPARE(titleOf(Main, 3), QStringLiteral("Gamma"));
    } else {
        const QString backup = makeFile(QStringLiteral("backup.db"), {QStringLiteral("Saved")});
        sqlite3 *from = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(backup).constData(), &from), SQLITE_OK);
        // The destination comes first: the backup's pages replace the content under Main while
        // that stays open.
        sqlite3_backup *b = sqlite3_backup_init(SqliteLayer::handle(db), "main", from, "main");
        QVERIFY(b);
        // With -1 all pages are copied in one step, so success is SQLITE_DONE and not SQLITE_OK.
        QCOMPARE(sqlite3_backup_step(b, -1), SQLITE_DONE);
        QCOMPARE(sqlite3_backup_finish(b), SQLITE_OK);
        sqlite3_close(from);
        QCOMPARE(titleOf(Main, 1), QStringLiteral("Saved"));
    }
}

void TestStatementCache::statementInUseIsNotHandedOutTwice()
{
    const QSqlDatabase db = QSqlDatabase::database(Main, false);
    const QString all = QStringLiteral("SELECT id, title FROM entry ORDER BY id");
    QStringList seen;
    // Stays in use for the whole loop, while inner is taken and let go once per row. Were both the
    // same statement, running inner would put outer back on Alpha in every pass and the loop would
    // not get to Gamma.
    CachedStatement outer = StatementCache::prepare(db, all);
    QVERIFY(outer->exec());
    while (outer->next()) {
        // The same statement inside the loop must not reset the outer one.
        CachedStatement inner = StatementCache::prepare(db, all);
        QVERIFY(inner->exec());
        QVERIFY(inner->next());
        QCOMPARE(inner->value(1).toString(), QStringLiteral("Alpha"));
        seen << outer->value(1).toString() + u'=' + titleOf(Main, outer->value(0).toInt());
    }
    QCOMPARE(seen, QStringList({QStringLiteral("Alpha=Alpha"), QStringLiteral("Beta=Beta"),
                                QStringLiteral("Gamma=Gamma")}));
}

void TestStatementCache::failedPrepareReportsTheEngine()
{
    const QSqlDatabase db = QSqlDatabase::database(Main, false);
    CachedStatement st = StatementCache::prepare(db, QStringLiteral("SELECT x FROM missing"));
    QVERIFY(!st.isPrepared());
    // The object returned for a failed prepare must still carry the engine's message, which names
    // the table it did not find.
    QVERIFY(st->lastError().text().contains(QStringLiteral("missing")));
    QVERIFY(!st->exec());
    // Not kept: once the table exists the same text works.
    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE missing(x)"));
    CachedStatement again = StatementCache::prepare(db, QStringLiteral("SELECT x FROM missing"));
    QVERIFY(again.isPrepared());
    // The new table is empty, but a SELECT without rows still counts as executed.
    QVERIFY(again->exec());
}

QTEST_GUILESS_MAIN(TestStatementCache)
#include "tst_statementcache.moc"
