/*
 * Checks how tree-node rows are created, found and updated in two databases, and how filter text
 * becomes a condition with bound values. The node name decides which database a call works on, so
 * the tests write through the node functions and read back with plain SQL on one fixed connection.
 * All tests share one fixture, opened once; rows written by one test stay for the next, and so
 * each test uses node names of its own. Log checks compare the number of entries before and after
 * a call for the same reason.
 */
#include "commonfixture.h"

#include "common/treenodes.h"

// Tree-node rows in the database that the node's name routes to, and the
// criteria of saved filters as conditions of a statement.
class TestTreeNodes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void routesNodeNames_data();
    void routesNodeNames();
    void nodeRowsLiveInTheirDatabase();
    void filterWithApostrophesIsStoredAsTyped();
    void failureIsRaisedWithBothSuffixes();
    void fixFilterUsesTheUserDateFormat_data();
    void fixFilterUsesTheUserDateFormat();
    void fixFilterLogsWhatItCannotTranslate();
    void appendsWhereClause();

private:
    // Lives from initTestCase() to cleanupTestCase(); cleanup() between the tests does not touch
    // it, so tables and log entries carry over.
    std::unique_ptr<CommonFixture> m_fixture;
};

void TestTreeNodes::initTestCase()
{
    m_fixture = std::make_unique<CommonFixture>();
    QVERIFY(m_fixture->openCatalogue());
}

void TestTreeNodes::cleanupTestCase()
{
    m_fixture.reset();
}

void TestTreeNodes::cleanup()
{
    // The default locale belongs to the whole process. Resetting it after every test and data row
    // keeps a German or American date format from reaching the next one.
    QLocale::setDefault(QLocale::c());
}

void TestTreeNodes::routesNodeNames_data()
{
    // Database 1 is the user database and 0 the main catalogue, as nodeRowsLiveInTheirDatabase()
    // shows with real rows. Upper and lower case make no difference to the route.
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("database");
    QTest::newRow("root") << "Audio" << 1;
    QTest::newRow("root in small letters") << "audio" << 1;
    QTest::newRow("duplicates") << "Video.Dubletten" << 1;
    QTest::newRow("My DVDs") << "DVDArchiv.MyDVDs" << 1;
    QTest::newRow("private filter") << "Audio.User.Rock.Best" << 1;
    QTest::newRow("private branch in other case") << "cover.user.x" << 1;
    QTest::newRow("public filters") << "Audio.Global" << 0;
    QTest::newRow("automatic filter") << "Audio.Auto.Genre" << 0;
    QTest::newRow("public filter below") << "Video.Global.Action" << 0;
    // The second part alone does not decide: Dubletten below Video goes to 1, below Cover to 0.
    QTest::newRow("cover duplicates are no user node") << "Cover.Dubletten" << 0;
}

void TestTreeNodes::routesNodeNames()
{
    QFETCH(QString, node);
    QFETCH(int, database);
    QCOMPARE(int(TreeNodeDatabase(node)), database);
}

void TestTreeNodes::nodeRowsLiveInTheirDatabase()
{
    ErrPair err;
    const QString privateNode = QStringLiteral("Audio.User.Mine");
    const QString publicNode = QStringLiteral("Audio.Global.Ours");
    // A row that does not exist gives false with error number 0, which tells it apart from a
    // failed query that also gives false.
    QVERIFY(!IsNodeNameInDB(privateNode, err));
    QCOMPARE(err.lngErrNo, 0);
    QVERIFY(CreateNewTreeMedienNode(privateNode, QStringLiteral("Jahr = 1999"),
                                    QStringLiteral("UserFilter_03"), QStringLiteral("<Filter/>"),
                                    err));
    QVERIFY(CreateNewTreeMedienNode(publicNode, QString(), QStringLiteral("GlobalFilter"),
                                    QString(), err));
    // The lookup ignores letter case, while the row keeps the spelling it was created with; the
    // SELECT below asks for exactly that spelling.
    QVERIFY(IsNodeNameInDB(QStringLiteral("audio.user.MINE"), err));
    QCOMPARE(CommonFixture::rows(g_conUserDB, "SELECT NodeFilter, NodeIcon, NodeFilterInXML FROM "
                                              "tblTreeMedien WHERE NodeName = 'Audio.User.Mine'"),
             QStringList{"Jahr = 1999|UserFilter_03|<Filter/>"});
    // rows() joins the columns of a row with "|", so a lone "|" means that filter and XML both
    // read back empty.
    QCOMPARE(CommonFixture::rows(g_conMainDB,
                                 "SELECT NodeFilter, NodeFilterInXML FROM tblTreeMedien "
                                 "WHERE NodeName = 'Audio.Global.Ours'"),
             QStringList{"|"});

    // A row of that name in the main catalogue alone does not count for a
    // private node.
    QVERIFY(CommonFixture::exec(
        g_conMainDB, {"INSERT INTO tblTreeMedien (NodeName) VALUES ('Video.User.Only')"}));
    // The name sends the lookup to the user database, where this row was never written.
    QVERIFY(!IsNodeNameInDB(QStringLiteral("Video.User.Only"), err));

    // The root name "Audio" routes to the user database, so the private node created above is
    // found there. Its name is passed as a bound value for the question mark.
    QSqlQuery rows;
    QVERIFY(ExecuteFilterSQLOnDB(
        QStringLiteral("Audio"),
        QStringLiteral("SELECT NodeName FROM tblTreeMedien WHERE NodeName = ?"), true, rows, err,
        {QStringLiteral("Audio.User.Mine")}));
    QVERIFY(rows.next());
}

void TestTreeNodes::filterWithApostrophesIsStoredAsTyped()
{
    ErrPair err;
    const QString node = QStringLiteral("Audio.Global.O'Brien");
    QVERIFY(
        CreateNewTreeMedienNode(node, QString(), QStringLiteral("GlobalFilter"), QString(), err));
    // The doubled apostrophe is part of the filter's own syntax. It has to come back still
    // doubled, since the text is stored and not evaluated.
    const QString criteria = QStringLiteral("Interpret = 'Guns N'' Roses'");
    QVERIFY(SetNewTreeMedienNodeFilter(node, criteria, QStringLiteral("<x a='1'/>"), err));
    // Here the apostrophe in the node name is doubled because it stands in an SQL literal; the
    // stored name has one.
    QCOMPARE(CommonFixture::rows(g_conMainDB,
                                 "SELECT NodeFilter, NodeFilterInXML FROM tblTreeMedien "
                                 "WHERE NodeName = 'Audio.Global.O''Brien'"),
             QStringList{criteria + QStringLiteral("|<x a='1'/>")});

    // Updating a node that does not exist succeeds and changes nothing. The whole table is
    // compared in rowid order, so an inserted row or a change to another node would show up too.
    const QStringList before =
        CommonFixture::rows(g_conMainDB, "SELECT * FROM tblTreeMedien ORDER BY rowid");
    QVERIFY(SetNewTreeMedienNodeFilter(QStringLiteral("Audio.Global.Missing"), criteria, QString(),
                                       err));
    QCOMPARE(CommonFixture::rows(g_conMainDB, "SELECT * FROM tblTreeMedien ORDER BY rowid"),
             before);
}

void TestTreeNodes::failureIsRaisedWithBothSuffixes()
{
    // With the table renamed, every statement on tblTreeMedien in the main catalogue fails, which
    // is an easy way to get a genuine database error.
    QVERIFY(CommonFixture::exec(g_conMainDB,
                                {"ALTER TABLE tblTreeMedien RENAME TO tblTreeMedienAway"}));
    ErrPair err;
    const int before = m_fixture->logEntries();
    QVERIFY(!IsNodeNameInDB(QStringLiteral("Audio.Global.X"), err));
    QVERIFY(err.lngErrNo != 0);
    // The error passes through two functions and each appends its own suffix, the inner one first.
    // Each also writes a log entry, hence the difference of 2 below.
    QVERIFY(err.strErrDescr.endsWith(
        QLatin1String(" (Modul modGlobalFunction - Function ExecuteFilterSQLOnDB)"
                      " (Modul modGlobalFunction - Function IsNodeNameInDB)")));
    QCOMPARE(m_fixture->logEntries() - before, 2);
    QVERIFY(
        !SetNewTreeMedienNodeFilter(QStringLiteral("Audio.Global.X"), QString(), QString(), err));
    // The following tests use the same database, so the table gets its name back.
    QVERIFY(CommonFixture::exec(g_conMainDB,
                                {"ALTER TABLE tblTreeMedienAway RENAME TO tblTreeMedien"}));
}

void TestTreeNodes::fixFilterUsesTheUserDateFormat_data()
{
    // Both rows name the same day, 24 December 2006, in the short form of their locale, and must
    // lead to the same bound value.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("criteria");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << "ErfasstAm >= 24.12.2006";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << "ErfasstAm >= 12/24/2006";
}

void TestTreeNodes::fixFilterUsesTheUserDateFormat()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, criteria);
    // FixFilterSQL4DQE() has no locale parameter, so the default has to be set before the call.
    QLocale::setDefault(locale);
    const SqlCondition c = FixFilterSQL4DQE(criteria + QStringLiteral(" AND Album LIKE '*x*'"));
    QVERIFY2(c.isValid(), qPrintable(c.errorText));
    // Field names are put in brackets and each literal becomes a question mark. The values follow
    // in the order of the marks: the date as ISO text with a time, and the pattern *x* as %x%.
    QCOMPARE(c.sql, QStringLiteral("[ErfasstAm] >= ? AND [Album] LIKE ?"));
    QCOMPARE(c.values,
             QVariantList({QStringLiteral("2006-12-24 00:00:00"), QStringLiteral("%x%")}));
}

void TestTreeNodes::fixFilterLogsWhatItCannotTranslate()
{
    const int before = m_fixture->logEntries();
    // A second statement after the semicolon makes the whole text invalid; the first comparison is
    // not kept on its own.
    const SqlCondition c = FixFilterSQL4DQE(QStringLiteral("Jahr = 1; DROP TABLE tblAudioMain"));
    QVERIFY(!c.isValid());
    QCOMPARE(m_fixture->logEntries() - before, 1);
    QVERIFY(m_fixture->lastLogText().endsWith(
        QLatin1String("(Modul modGlobalFunction - Function FixFilterSQL4DQE)")));
}

void TestTreeNodes::appendsWhereClause()
{
    // With an empty first condition the second is returned unchanged, even with its leading space.
    const QString further =
        QStringLiteral(" ID IN (SELECT ID FROM tblAudioMain WHERE Vorschaucover IS NULL)");
    const SqlCondition alone = FixAndAppendWhereClause(SqlCondition(), further);
    QCOMPARE(alone.sql, further);
    QVERIFY(alone.values.isEmpty());

    const SqlCondition first =
        FilterTranslator::translate(QStringLiteral("Jahr = 1999 OR Jahr = 2000"),
                                    {QStringLiteral("."), QStringLiteral("dd.MM.yyyy")});
    SqlCondition second;
    second.sql = QStringLiteral("Bewertung > ?");
    second.values = {50};
    const SqlCondition joined = FixAndAppendWhereClause(first, second);
    // AND binds tighter than OR. Without the parentheses the rating would apply to the year 2000
    // alone, and every row of 1999 would pass.
    QCOMPARE(joined.sql, QStringLiteral("([Jahr] = ? OR [Jahr] = ?) AND Bewertung > ?"));
    // The values are joined in the same order as the texts, since the question marks are filled by
    // position.
    QCOMPARE(joined.values, QVariantList({1999, 2000, 50}));

    // An untranslatable first part makes the joined condition invalid as well. Its SQL keeps the
    // InvalidSql marker, so a broken filter does not turn into one that merely lacks a
    // restriction.
    const SqlCondition broken =
        FixAndAppendWhereClause(FilterTranslator::translate(QStringLiteral("(")), further);
    QVERIFY(!broken.isValid());
    QVERIFY(broken.sql.contains(FilterTranslator::InvalidSql));
}

QTEST_MAIN(TestTreeNodes)
#include "tst_treenodes.moc"
