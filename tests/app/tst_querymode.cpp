// A category statement narrowed by criteria that the record set refused:
// where the condition goes, and that the statement then finds the right
// rows with the user's values bound.
#include "app/querymode.h"
#include "common/treenodes.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Checks how a filter condition is worked into an existing SELECT, first as text and then by
// running the result. The text tests give QueryMode::narrow() a ready condition and compare the
// statement it returns. The database tests let FixFilterSQL4DQE() translate user criteria, narrow
// a statement with the outcome and execute it on an SQLite database in memory. Settings and
// messages are installed before the first test and removed after the last. Both database tests use
// the same connection name, so each must remove its connection before it ends.
class TestQueryMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Refused criteria are logged: the log goes to a private folder.
        QVERIFY(m_dir.isValid());
        auto *store = new IniSettingsStore(m_dir.path());
        // The log path is set before the store is installed, so nothing can be logged with the
        // path still unset.
        store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                        m_dir.path());
        Services::setSettings(store);
        Services::setMessages(new RecordingMessageService);
    }
    void cleanupTestCase()
    {
        // Runs while m_dir still exists; the folder goes only when the test object is destroyed.
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
    }

    void conditionGoesIntoTheOutermostQuery_data();
    void conditionGoesIntoTheOutermostQuery();
    void emptyConditionLeavesTheStatement();
    void narrowedStatementFindsTheRows_data();
    void narrowedStatementFindsTheRows();
    void untranslatableCriteriaMakeTheStatementFail();

private:
    QTemporaryDir m_dir;
};

void TestQueryMode::conditionGoesIntoTheOutermostQuery_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("narrowed");
    QTest::newRow("in front of ORDER BY")
        << "SELECT ID, [Interpret] FROM AudioMain ORDER BY [Interpret]"
        << "SELECT ID, [Interpret] FROM AudioMain WHERE ([Jahr] = ?) ORDER BY [Interpret]";
    QTest::newRow("without ORDER BY at the end") << "SELECT * FROM CoverMain"
                                                 << "SELECT * FROM CoverMain WHERE ([Jahr] = ?)";
    // AND binds more tightly than OR. Without the brackets around the old condition, every row
    // with a = 1 would pass whatever its year.
    QTest::newRow("joined to a WHERE of its own, OR kept together")
        << "SELECT * FROM t WHERE a = 1 OR b = 2 ORDER BY c"
        << "SELECT * FROM t WHERE (a = 1 OR b = 2) AND ([Jahr] = ?) ORDER BY c";
    // Of the four places that read ORDER BY, only the one outside brackets, quotes and the
    // sub-select counts. The WHERE inside the sub-select must not count either, or the condition
    // would be joined with AND instead of opening a WHERE.
    QTest::newRow("ORDER BY in names, texts and a sub-select is skipped")
        << "SELECT [Order By], 'x ORDER BY y' AS t FROM (SELECT * FROM u WHERE k = 1 ORDER BY z) "
           "ORDER BY [Order By]"
        << "SELECT [Order By], 'x ORDER BY y' AS t FROM (SELECT * FROM u WHERE k = 1 ORDER BY z) "
           "WHERE ([Jahr] = ?) ORDER BY [Order By]";
    // The double blank and the lower case must survive: the condition is inserted and the rest of
    // the text stays as it was.
    QTest::newRow("in front of GROUP BY, any letter case and blanks")
        << "select Jahr, count(*) from t group  by Jahr order by Jahr"
        << "select Jahr, count(*) from t WHERE ([Jahr] = ?) group  by Jahr order by Jahr";
    QTest::newRow("a name that only begins with ORDER is no clause")
        << "SELECT Ordernummer FROM t"
        << "SELECT Ordernummer FROM t WHERE ([Jahr] = ?)";
}

void TestQueryMode::conditionGoesIntoTheOutermostQuery()
{
    QFETCH(QString, statement);
    QFETCH(QString, narrowed);
    // Built by hand, so a failure here points to the placing and not to the translation of
    // criteria.
    SqlCondition condition;
    condition.sql = QStringLiteral("[Jahr] = ?");
    condition.values = {1999};
    const QueryMode::BoundStatement result = QueryMode::narrow(statement, condition);
    QCOMPARE(result.sql, narrowed);
    // The value travels beside the statement, which holds only the question mark.
    QCOMPARE(result.values, QVariantList{1999});
}

void TestQueryMode::emptyConditionLeavesTheStatement()
{
    const QString statement = QStringLiteral("SELECT * FROM AudioMain ORDER BY ID");
    // An empty condition must not leave an empty WHERE behind, which would be a syntax error.
    const QueryMode::BoundStatement result = QueryMode::narrow(statement, SqlCondition());
    QCOMPARE(result.sql, statement);
    QVERIFY(result.values.isEmpty());
}

void TestQueryMode::narrowedStatementFindsTheRows_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QList<int>>("ids");
    const QString ordered = QStringLiteral("SELECT ID FROM AudioMain ORDER BY ID");
    const QString unordered = QStringLiteral("SELECT ID FROM AudioMain");
    // The doubled apostrophe stands for one, so the value is o'brien and must find O'Brien in row
    // 2.
    QTest::newRow("apostrophe in the value, other letter case")
        << ordered << "Interpret = 'o''brien'" << QList<int>{2};
    // SQLite's own LIKE ignores case for ASCII letters only and uses % as its wildcard, so both
    // the ä and the * need extra handling to find row 3.
    QTest::newRow("wildcard on a non-ASCII letter")
        << ordered << "Interpret Like 'äp*'" << QList<int>{3};
    // The year leaves rows 3 and 4, and the second part must drop row 4, whose name is NULL. Taken
    // literally, a comparison with NULL is never true in SQL and would find nothing.
    QTest::newRow("statement without ORDER BY is narrowed too")
        << unordered << "Jahr >= 2000 AND Interpret <> NULL" << QList<int>{3};
    // The value reads x' OR '1'='1 and equals no name. Were it to become part of the statement,
    // the condition would hold for all rows.
    QTest::newRow("a quote in the value stays a value")
        << ordered << "Interpret = 'x'' OR ''1''=''1'" << QList<int>{};
}

void TestQueryMode::narrowedStatementFindsTheRows()
{
    QFETCH(QString, statement);
    QFETCH(QString, criteria);
    QFETCH(QList<int>, ids);
    QList<int> found;
    {
        // The inner block ends the life of the database object and its queries before
        // removeDatabase(), which requires that nothing uses the connection any more.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("querymode"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QString error;
        QVERIFY2(SqliteLayer::prepare(db, &error), qPrintable(error));
        QSqlQuery setup(db);
        QVERIFY(setup.exec(QStringLiteral(
            "CREATE TABLE AudioMain (ID INTEGER PRIMARY KEY, Interpret TEXT, Jahr INTEGER)")));
        QVERIFY(setup.exec(QStringLiteral("INSERT INTO AudioMain VALUES (1, 'Nena', 1983), "
                                          "(2, 'O''Brien', 1999), (3, 'Äpfelbäume', 2004), "
                                          "(4, NULL, 2010)")));

        const QueryMode::BoundStatement narrowed =
            QueryMode::narrow(statement, FixFilterSQL4DQE(criteria));
        // All criteria in the table contain a value, so an empty list would mean that it had been
        // written into the text.
        QVERIFY(!narrowed.values.isEmpty());
        QSqlQuery q(db);
        QVERIFY2(q.prepare(narrowed.sql), qPrintable(q.lastError().text()));
        // Values are bound by position, so their order must be that of the question marks.
        for (const QVariant &v : narrowed.values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        while (q.next())
            found << q.value(0).toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("querymode"));
    // Compared only after the connection is gone, since a failed comparison returns at once and
    // would skip the removal.
    QCOMPARE(found, ids);
}

void TestQueryMode::untranslatableCriteriaMakeTheStatementFail()
{
    // Criteria that try to end the statement are never dropped: the
    // narrowed statement cannot be prepared.
    bool prepared = true;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("querymode"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QVERIFY(SqliteLayer::prepare(db));
        QSqlQuery setup(db);
        // Both columns used below exist, so a failure cannot come from an unknown name.
        QVERIFY(setup.exec(QStringLiteral("CREATE TABLE AudioMain (ID INTEGER, Jahr INTEGER)")));
        const QueryMode::BoundStatement narrowed =
            QueryMode::narrow(QStringLiteral("SELECT ID FROM AudioMain ORDER BY ID"),
                              FixFilterSQL4DQE(QStringLiteral("Jahr = 1; DELETE FROM AudioMain")));
        QSqlQuery q(db);
        // Failing at either step counts, and exec() is not reached if prepare() has refused the
        // statement.
        prepared = q.prepare(narrowed.sql) && q.exec();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("querymode"));
    QVERIFY(!prepared);
}

// Provides a core application without a GUI, which Qt needs for loading the SQL driver.
QTEST_GUILESS_MAIN(TestQueryMode)
#include "tst_querymode.moc"
