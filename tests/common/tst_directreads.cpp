/*
 * Checks the free functions that read values and counts with one call, and those that prepare text
 * for SQL, XML, filter names and input fields. The tests share one fixture seeded in initTestCase
 * and do not change its rows. Many compare the number of log entries before and after a call,
 * which tells a failed statement from one that found nothing or was not run. Beeps go to a counter
 * through a handler that is installed for the life of the test object.
 */
#include "commonfixture.h"

#include "common/directreads.h"
#include "common/systembeep.h"
#include "db/dberror.h"

#include <QComboBox>
#include <QLineEdit>

// Single values, lookup values, joined link values, counts and the text
// helpers for SQL, XML, node names and input.
class TestDirectReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void getDBValueDirect_data();
    void getDBValueDirect();
    void loadSelection_data();
    void loadSelection();
    void loadmSelection_data();
    void loadmSelection();
    void entryCounts();
    void entryCountsOfInvalidFilter_data();
    void entryCountsOfInvalidFilter();
    void masks();
    void filterNameDot();
    void cleanInput_data();
    void cleanInput();
    void preCleanComboKeepsCaret_data();
    void preCleanComboKeepsCaret();

private:
    std::unique_ptr<CommonFixture> m_fixture;
    // Counted by the handler set in initTestCase and set back to 0 by init.
    int m_beeps = 0;
};

void TestDirectReads::initTestCase()
{
    m_fixture = std::make_unique<CommonFixture>();
    QVERIFY(m_fixture->openCatalogue());
    // The tests rely on these rows: album 3 has no name, two of the three titles start with A, and
    // tstValues has a NULL in first place in group 2 and in the middle in group 3.
    QVERIFY(CommonFixture::exec(
        g_conMainDB,
        {"INSERT INTO tblAlbum (ID, Album) VALUES (1, 'Best of'), (2, 'O''Brien'), (3, NULL)",
         "INSERT INTO tblAudioMain (ID, Liedtitel, nAlbum) VALUES (1, 'Alpha', 1), (2, 'Amber', "
         "2), "
         "(3, 'Beta', NULL)",
         "CREATE TABLE tstValues (GrpID INTEGER, Val TEXT)",
         "INSERT INTO tstValues VALUES (1, 'A'), (1, 'B'), (1, 'C'), (2, NULL), (2, 'B'), (2, "
         "'C'), "
         "(3, 'A'), (3, NULL), (3, 'C')"}));
    setSystemBeepHandler([this] { ++m_beeps; });
}

void TestDirectReads::cleanupTestCase()
{
    // The handler holds a pointer to this object, so it is taken out before the object is
    // destroyed.
    setSystemBeepHandler({});
    m_fixture.reset();
}

// Qt Test calls init before each data row as well as before each plain test, so the beeps of one
// row do not add to those of the next.
void TestDirectReads::init()
{
    m_beeps = 0;
}

void TestDirectReads::getDBValueDirect_data()
{
    QTest::addColumn<QString>("sql");
    // QFETCH needs exactly the type declared here, which is why the rows write qint16(0) and not a
    // plain 0.
    QTest::addColumn<qint16>("selector");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("logged");
    // MAX over an empty table yields one row with NULL, and NULL + 1 is NULL again, so the default
    // comes back although a row was found.
    QTest::newRow("aggregate of an empty table") << "SELECT MAX(FilmNr)+1 FROM tblVideoMain"
                                                 << qint16(0) << QVariantList() << "default" << 0;
    QTest::newRow("no row") << "SELECT Album FROM tblAlbum WHERE ID = 99" << qint16(0)
                            << QVariantList() << "default" << 0;
    QTest::newRow("NULL value") << "SELECT Album FROM tblAlbum WHERE ID = 3" << qint16(0)
                                << QVariantList() << "default" << 0;
    QTest::newRow("value") << "SELECT Album FROM tblAlbum WHERE ID = 1" << qint16(0)
                           << QVariantList() << "Best of" << 0;
    QTest::newRow("number as digits")
        << "SELECT COUNT(*) FROM tblAudioMain" << qint16(0) << QVariantList() << "3" << 0;
    // Selector 1 reads from the user database.
    QTest::newRow("user settings")
        << "SELECT Version FROM tblVersion" << qint16(1) << QVariantList() << "2.5" << 0;
    // A bound value takes the apostrophe as it is; only text put into the statement itself needs
    // it doubled, as in the seed rows.
    QTest::newRow("bound text with apostrophe")
        << "SELECT ID FROM tblAlbum WHERE Album = ?" << qint16(0)
        << QVariantList{QStringLiteral("O'Brien")} << "2" << 0;
    // The statement is valid and would give "1", so the default and the log entry come from the
    // selector alone.
    QTest::newRow("selector 2") << "SELECT 1" << qint16(2) << QVariantList() << "default" << 1;
    // A failed statement gives the default too, and only the log entry sets it apart from a
    // missing row.
    QTest::newRow("invalid statement")
        << "SELEC 1" << qint16(0) << QVariantList() << "default" << 1;
}

void TestDirectReads::getDBValueDirect()
{
    QFETCH(QString, sql);
    QFETCH(qint16, selector);
    QFETCH(QVariantList, values);
    QFETCH(QString, expected);
    QFETCH(int, logged);
    const int before = m_fixture->logEntries();
    QCOMPARE(GetDBValueDirect(sql, QStringLiteral("default"), selector, values), expected);
    QCOMPARE(m_fixture->logEntries() - before, logged);
}

void TestDirectReads::loadSelection_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("logged");
    // A missing table shows whether the statement ran: it would be logged.
    QTest::newRow("no key: not run") << "SELECT x FROM tblMissing WHERE ID="
                                     << "" << 0;
    // A statement that ends right after "ID=" has no key to look for and gives empty text without
    // being run, whatever the case of the letters.
    QTest::newRow("no key in small letters: not run") << "SELECT x FROM tblMissing WHERE id="
                                                      << "" << 0;
    QTest::newRow("key without row") << "SELECT Album FROM tblAlbum WHERE ID=99"
                                     << "" << 0;
    QTest::newRow("value") << "SELECT Album FROM tblAlbum WHERE ID=1"
                           << "Best of" << 0;
    // Here a NULL value leaves a log entry, while GetDBValueDirect takes it silently; a key
    // without a row is not logged by either.
    QTest::newRow("NULL value is logged") << "SELECT Album FROM tblAlbum WHERE ID=3"
                                          << "" << 1;
    QTest::newRow("failure is logged") << "SELECT x FROM tblMissing WHERE ID=1"
                                       << "" << 1;
}

void TestDirectReads::loadSelection()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(int, logged);
    const int before = m_fixture->logEntries();
    QCOMPARE(LoadSelection(sql), expected);
    QCOMPARE(m_fixture->logEntries() - before, logged);
}

void TestDirectReads::loadmSelection_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three values") << "SELECT Val FROM tstValues WHERE GrpID = 1"
                                  << "A, B, C";
    // A NULL at the start leaves no separator, but one in the middle stays as an empty entry:
    // NULL, B, C gives "B, C", and A, NULL, C gives "A, , C".
    QTest::newRow("NULL first") << "SELECT Val FROM tstValues WHERE GrpID = 2"
                                << "B, C";
    QTest::newRow("NULL in the middle") << "SELECT Val FROM tstValues WHERE GrpID = 3"
                                        << "A, , C";
    QTest::newRow("no rows") << "SELECT Val FROM tstValues WHERE GrpID = 9"
                             << "";
    // The key is also found missing behind a qualified name and with a blank after the equals
    // sign.
    QTest::newRow("no key: not run") << "SELECT Val FROM tblMissing WHERE tblVideoMain.ID = "
                                     << "";
}

void TestDirectReads::loadmSelection()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    const int before = m_fixture->logEntries();
    QCOMPARE(LoadmSelection(sql, QStringLiteral(", ")), expected);
    // None of the rows may be logged. For the row with tblMissing this is the proof that the
    // statement was not run.
    QCOMPARE(m_fixture->logEntries(), before);
}

void TestDirectReads::entryCounts()
{
    const QString count = QStringLiteral("SELECT COUNT(ID) AS [Counted] FROM tblAudioMain");
    // Both start at -1, a value no count can have, so the checks show that the call has set them.
    qint32 all = -1;
    qint32 current = -1;
    ErrPair err;
    const int pumped = m_fixture->events->processed;
    // The filter "0" stands for no filter, so current takes the total of 3.
    QVERIFY(GetEntryCounts(all, current, count, QStringLiteral("0"), true, err));
    QCOMPARE(all, 3);
    QCOMPARE(current, 3);
    // Events are processed twice during a call, which the fixture's counter shows as a difference
    // of 2.
    QCOMPARE(m_fixture->events->processed - pumped, 2);

    // The star is the wildcard of saved filters and is translated for SQLite; Alpha and Amber
    // match, Beta does not.
    QVERIFY(GetEntryCounts(all, current, count, QStringLiteral("Liedtitel LIKE 'A*'"), true, err));
    QCOMPARE(all, 3);
    QCOMPARE(current, 2);

    // A record-set filter "ID <> NULL" counts every row.
    QVERIFY(GetEntryCounts(all, current, count, QStringLiteral("ID <> NULL"), true, err));
    QCOMPARE(current, 3);

    // With the flag off the filter is not counted, and current keeps whatever the caller had in
    // it, here 77.
    current = 77;
    QVERIFY(GetEntryCounts(all, current, count, QStringLiteral("Liedtitel LIKE 'A*'"), false, err));
    QCOMPARE(current, 77);
    QCOMPARE(err.lngErrNo, 0);
}

void TestDirectReads::entryCountsOfInvalidFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("not valid SQL") << "Liedtitel = = 'x'";
    QTest::newRow("cannot be translated") << "Liedtitel = 'x";
    // Put behind WHERE unchecked, this text would be valid SQL and bring in a row with 4242 as a
    // count, so it has to be refused and not merely fail to run.
    QTest::newRow("a second statement by UNION") << "ID = -1 GROUP BY ID UNION ALL SELECT 4242";
    // Grouping would turn the single count into one count for each title.
    QTest::newRow("grouping the count") << "ID > 0 GROUP BY Liedtitel";
    QTest::newRow("a megabyte of criteria")
        << QStringLiteral("Liedtitel LIKE '%1'").arg(QString(1024 * 1024, QLatin1Char('x')));
}

void TestDirectReads::entryCountsOfInvalidFilter()
{
    QFETCH(QString, filter);
    qint32 all = 0;
    qint32 current = 55;
    ErrPair err;
    const int before = m_fixture->logEntries();
    QVERIFY(!GetEntryCounts(all, current, QStringLiteral("SELECT COUNT(ID) FROM tblAudioMain"),
                            filter, true, err));
    QCOMPARE(err.lngErrNo, DbError::SyntaxError);
    QVERIFY(err.strErrDescr.endsWith(
        QLatin1String(" (Modul modGlobalFunction - Function GetEntryCounts)")));
    // The total is already filled in when the filter is refused, so after a failure all is 3 while
    // current keeps its 55.
    QCOMPARE(all, 3);
    QCOMPARE(current, 55);
    // The error goes back to the caller in err only; writing it to the log is left to the caller.
    QCOMPARE(m_fixture->logEntries(), before);
}

void TestDirectReads::masks()
{
    QCOMPARE(MaskApostrophe4SQL(QStringLiteral("Rock 'n' Roll")),
             QStringLiteral("Rock ''n'' Roll"));
    QCOMPARE(MaskApostrophe4SQL(QStringLiteral("plain")), QStringLiteral("plain"));
    QCOMPARE(MaskAmpersand4XML(QStringLiteral("Simon & Garfunkel")),
             QStringLiteral("Simon &amp; Garfunkel"));
    // An entity that is already there is masked again, "&lt;" becoming "&amp;lt;", so the function
    // must get raw text and be applied once only.
    QCOMPARE(MaskAmpersand4XML(QStringLiteral("a &lt; b")), QStringLiteral("a &amp;lt; b"));
    QCOMPARE(MaskAmpersand4XML(QStringLiteral("plain")), QStringLiteral("plain"));
}

void TestDirectReads::filterNameDot()
{
    m_fixture->messages->shown.clear();
    // With false as the second argument the dot is replaced without a message.
    QCOMPARE(CheckFilterName4Dot(QStringLiteral("Vol.2"), false), QStringLiteral("Vol_2"));
    QCOMPARE(CheckFilterName4Dot(QStringLiteral("Plain"), true), QStringLiteral("Plain"));
    QVERIFY(m_fixture->messages->shown.isEmpty());
    // Two dots are both replaced but give a single message.
    QCOMPARE(CheckFilterName4Dot(QStringLiteral("A.B.C"), true), QStringLiteral("A_B_C"));
    QCOMPARE(m_fixture->messages->shown.size(), 1);
    const auto &shown = m_fixture->messages->shown.first();
    QCOMPARE(shown.text, QStringLiteral("In Ihrem Filternamen ist ein Punkt enthalten, was nicht "
                                        "zulässig ist.\nDer Punkt wird jetzt entfernt und durch "
                                        "einen Tiefstrich ersetzt."));
    QCOMPARE(shown.icon, MessageService::Icon::Information);
    QCOMPARE(shown.title, QStringLiteral("Tavlin V2"));
}

void TestDirectReads::cleanInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<bool>("beep");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");
    // Trimming comes before cutting: the 10 characters shrink to the 7 of "abcdefg", of which 5
    // are kept. Cutting first would leave "abc".
    QTest::newRow("trim and cut with beep") << "  abcdefg " << 5 << true << true << "abcde" << 1;
    QTest::newRow("cut without beep") << "abcdefg" << 3 << false << false << "abc" << 0;
    // A limit of -1 means no limit, while 0 in the next row is a real limit that leaves nothing
    // and beeps.
    QTest::newRow("no limit") << " abcdefg " << -1 << true << true << "abcdefg" << 0;
    QTest::newRow("limit 0") << "abc" << 0 << true << false << "" << 1;
    QTest::newRow("short enough, no beep") << "abc" << 5 << true << false << "abc" << 0;
    // Without trimming the blanks count: " abc " has 5 characters, so the limit of 4 removes the
    // last blank and beeps.
    QTest::newRow("blanks counted without trim") << " abc " << 4 << true << false << " abc" << 1;
    QTest::newRow("only blanks are trimmed") << "\tabc " << -1 << false << true << "\tabc" << 0;
    // A character of two UTF-16 units is kept or left out whole, never split.
    QTest::newRow("emoji at the cut is left out")
        << QStringLiteral("ab\U0001F3B5c") << 3 << true << false << "ab" << 1;
    // The text has 2 + 2 + 1 = 5 UTF-16 units. A limit of 4 drops only the c, whereas 3 would fall
    // inside the pair, so the row above keeps just 2 units.
    QTest::newRow("emoji that fits stays") << QStringLiteral("ab\U0001F3B5c") << 4 << false << false
                                           << QStringLiteral("ab\U0001F3B5") << 0;
}

void TestDirectReads::cleanInput()
{
    QFETCH(QString, input);
    QFETCH(int, maxLen);
    QFETCH(bool, beep);
    QFETCH(bool, trim);
    QFETCH(QString, expected);
    QFETCH(int, beeps);
    QString text = input;
    // The cleaned text is both returned and written back to the argument, and the two have to
    // agree.
    QCOMPARE(CleanInput4DB(text, qint16(maxLen), beep, trim), expected);
    QCOMPARE(text, expected);
    QCOMPARE(m_beeps, beeps);
}

void TestDirectReads::preCleanComboKeepsCaret_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");
    // The caret at 6 would lie behind the shortened text, so it moves to its end at 5.
    QTest::newRow("one beyond at the end") << "abcdeX" << 6 << "abcde" << 5;
    // The cut takes the last character and not the one just typed: "abXcde" loses the e, and the
    // caret stays behind the X at 3.
    QTest::newRow("typed in the middle of a full text") << "abXcde" << 3 << "abXcd" << 3;
}

void TestDirectReads::preCleanComboKeepsCaret()
{
    QFETCH(QString, typed);
    QFETCH(int, caret);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);
    QComboBox combo;
    // A combo box has a line edit only while it is editable, so this comes before lineEdit() is
    // used.
    combo.setEditable(true);
    combo.setEditText(typed);
    // Setting the text moves the caret to the end, so the caret is placed afterwards.
    combo.lineEdit()->setCursorPosition(caret);
    PreCleanInput4DB(&combo, 5, true, false);
    QCOMPARE(combo.currentText(), expected);
    QCOMPARE(combo.lineEdit()->cursorPosition(), expectedCaret);
    QCOMPARE(m_beeps, 1);
}

QTEST_MAIN(TestDirectReads)
#include "tst_directreads.moc"
