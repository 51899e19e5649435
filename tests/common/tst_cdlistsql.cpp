/*
 * Runs the SQL text built by the CD-list functions on a small seeded catalogue and compares the
 * rows that come back; the CD number ordering is checked as text too. The German catalogue and the
 * FakeUser are made once in initTestCase and shared through g_conMainDB and m_user, so the tests
 * on them only read the catalogue. Qt Test calls the private slots in the order of their
 * declaration, not of their definitions below.
 */
#include "commonfixture.h"
#include "fakeuser.h"

#include "common/cdlistsql.h"
#include "common/columnabstractionlayer.h"

// The CD-list statements run on a catalogue of audio CDs and digital
// albums, and the numeric order of CD numbers.
class TestCDListSql : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void listsAlbums_data();
    void listsAlbums();
    void userSettingsChoose_data();
    void userSettingsChoose();
    void diverseWithApostrophe();
    void digitalTracksUngrouped();
    void cdNumbersSortAsNumbers();
    void englishDisplayNames(); // last: it replaces the connections

private:
    static QStringList albums(const QString &statement,
                              const QString &artistColumn = QStringLiteral("Interpretx"))
    {
        // An empty statement gets its own marker, because a valid statement that finds no rows
        // already gives an empty list.
        if (statement.isEmpty())
            return {QStringLiteral("<empty>")};
        // The statement brings its own parentheses and serves as the FROM source. ID breaks the
        // tie between albums of the same name, and the two-argument arg() fills both places in one
        // pass, so a percent sign inside the statement is left alone.
        return CommonFixture::rows(g_conMainDB,
                                   QStringLiteral("SELECT Album, %1 FROM %2 ORDER BY Album, ID")
                                       .arg(artistColumn, statement));
    }
    std::unique_ptr<CommonFixture> m_fixture;
    std::unique_ptr<FakeUser> m_user;
};

namespace {
// Live has two discs (TOC1, TOC2), Shared is one disc with two artists, Digital One has four
// tracks stored out of song order, Small has two, and Loose has no album. Changing a row here
// shifts the expected lists of several tests.
const QStringList Seed = {
    "INSERT INTO tblInterpret (ID, Interpret) VALUES (1, 'Artist A'), (2, 'Artist B')",
    "INSERT INTO tblAlbum (ID, Album) VALUES (1, 'Live'), (2, 'Digital One'), (3, 'Small'), (4, "
    "'Shared')",
    "INSERT INTO tblCDNr (ID, CDNr) VALUES (1, '10'), (2, '2'), (3, 'x')",
    "INSERT INTO tblAudioMain (ID, Liedtitel, nInterpret, nAlbum, IsCD, AudioCDToc, SongNr, nCDNr) "
    "VALUES "
    "(1, 'L1', 1, 1, -1, 'TOC1', 1, 1), (2, 'L2', 1, 1, -1, 'TOC1', 2, 1), "
    "(3, 'L3', 1, 1, -1, 'TOC2', 1, 2), (4, 'L4', 1, 1, -1, 'TOC2', 2, 2), "
    "(5, 'S1', 1, 4, -1, 'TOC3', 1, 3), (6, 'S2', 2, 4, -1, 'TOC3', 2, 3), "
    "(7, 'D1', 2, 2, 0, NULL, 4, NULL), (8, 'D2', 2, 2, 0, NULL, 2, NULL), "
    "(9, 'D3', 2, 2, 0, NULL, 3, NULL), (10, 'D4', 2, 2, 0, NULL, 1, NULL), "
    "(11, 'M1', 1, 3, 0, NULL, 1, NULL), (12, 'M2', 1, 3, 0, NULL, 2, NULL), "
    "(13, 'Loose', 1, NULL, 0, NULL, 1, NULL)"};
} // namespace

void TestCDListSql::initTestCase()
{
    m_fixture = std::make_unique<CommonFixture>();
    QVERIFY(m_fixture->openCatalogue());
    QVERIFY(CommonFixture::exec(g_conMainDB, Seed));
    m_user = std::make_unique<FakeUser>();
}

void TestCDListSql::cleanupTestCase()
{
    m_user.reset();
    m_fixture.reset();
}

void TestCDListSql::cleanup()
{
    // Runs after each test and each data row, also when a comparison failed and returned early, so
    // a replaced text provider cannot reach the next test.
    Services::setTextProvider({});
}

void TestCDListSql::listsAlbums_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("audio CDs: one row per disc, several artists are Diverse")
        << 1 << 0 << QStringList({"Live|Artist A", "Live|Artist A", "Shared|Diverse"});
    // Digital One has 4 tracks and stays; Small has 2 and drops out.
    QTest::newRow("digital albums of at least 3 tracks")
        << 2 << 3 << QStringList({"Digital One|Artist B"});
    // Even with no minimum Loose is missing, since its nAlbum is NULL.
    QTest::newRow("every named digital album")
        << 2 << 0 << QStringList({"Digital One|Artist B", "Small|Artist A"});
    QTest::newRow("both") << 3 << 3
                          << QStringList({"Digital One|Artist B", "Live|Artist A", "Live|Artist A",
                                          "Shared|Diverse"});
}

void TestCDListSql::listsAlbums()
{
    QFETCH(int, mode);
    QFETCH(int, minimum);
    QFETCH(QStringList, expected);
    const QString statement = qryCDListe(mode, minimum);
    QVERIFY(statement.startsWith(QLatin1String(" (SELECT")));
    QVERIFY(statement.endsWith(QLatin1String(") ")));
    QCOMPARE(albums(statement), expected);
}

void TestCDListSql::userSettingsChoose_data()
{
    QTest::addColumn<bool>("cdList");
    QTest::addColumn<bool>("digitalList");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing chosen") << false << false << 0 << QStringList({"<empty>"});
    // Digital One's 4 tracks miss the minimum of 5, so the statement is not empty but yields no
    // rows.
    QTest::newRow("digital, minimum 5 from the settings") << false << true << 5 << QStringList();
    QTest::newRow("digital, minimum 2 from the settings")
        << false << true << 2 << QStringList({"Digital One|Artist B", "Small|Artist A"});
    // The minimum is inclusive: Digital One has exactly 4 tracks.
    QTest::newRow("both") << true << true << 4
                          << QStringList({"Digital One|Artist B", "Live|Artist A", "Live|Artist A",
                                          "Shared|Diverse"});
}

void TestCDListSql::userSettingsChoose()
{
    QFETCH(bool, cdList);
    QFETCH(bool, digitalList);
    QFETCH(int, minimum);
    QFETCH(QStringList, expected);
    m_user->cdList = cdList;
    m_user->digitalList = digitalList;
    m_user->minDigitalTracks = minimum;
    // Mode 0 and minimum -1 leave both choices to the user settings, here the fields just set on
    // m_user.
    QCOMPARE(albums(qryCDListe(0, -1)), expected);
}

void TestCDListSql::diverseWithApostrophe()
{
    // An apostrophe ends an SQL string unless it is doubled. If it were not escaped, rows() would
    // return a single ERROR entry and the comparison would fail.
    Services::setTextProvider([](int number, const QString &german) {
        return number == 854 ? QStringLiteral("Various' Artists") : german;
    });
    QCOMPARE(albums(qryCDListe(1, 0)).last(), QStringLiteral("Shared|Various' Artists"));
}

void TestCDListSql::digitalTracksUngrouped()
{
    const QString statement = qryCDListeDigital_Ungrouped(3);
    // No ORDER BY is added, so the statement itself must deliver song order 1 to 4, which is IDs
    // 10, 8, 9, 7. IDx is the same in each row, here the album's lowest track ID.
    QCOMPARE(CommonFixture::rows(g_conMainDB,
                                 QStringLiteral("SELECT ID, IDx, Albumx, SongNr FROM") + statement),
             QStringList({"10|7|Digital One|1", "8|7|Digital One|2", "9|7|Digital One|3",
                          "7|7|Digital One|4"}));
}

void TestCDListSql::englishDisplayNames()
{
    // This fixture opens its files under the same connection names, and its destructor then closes
    // them and clears the services, so a test placed after this one would have neither.
    CommonFixture english;
    QVERIFY(english.openCatalogue(Schema::Language::English));
    QVERIFY(CommonFixture::exec(g_conMainDB, Seed));
    g_objColumnAbstractionLayer = new ColumnAbstractionLayer;
    const QStringList rows = albums(qryCDListe(3, 3), QStringLiteral("Artistx"));
    const QStringList ungrouped = CommonFixture::rows(
        g_conMainDB, QStringLiteral("SELECT ID, Albumx FROM") + qryCDListeDigital_Ungrouped(3));
    // The layer is deleted before the comparisons, because a failing QCOMPARE returns at once and
    // would leave the global pointer set.
    delete g_objColumnAbstractionLayer;
    g_objColumnAbstractionLayer = nullptr;
    QCOMPARE(rows, QStringList({"Digital One|Artist B", "Live|Artist A", "Live|Artist A",
                                "Shared|Diverse"}));
    // One row per track of Digital One; an unknown column name would give one ERROR row instead.
    QCOMPARE(ungrouped.size(), 4);
}

void TestCDListSql::cdNumbersSortAsNumbers()
{
    QCOMPARE(ModifyCDNrOrderClause(QStringLiteral("Album, Songtitel")),
             QStringLiteral("Album, Songtitel"));
    // The column name is matched with its exact case, so small letters pass through unchanged.
    QCOMPARE(ModifyCDNrOrderClause(QStringLiteral("cdnr")), QStringLiteral("cdnr"));
    const QString order = ModifyCDNrOrderClause(QStringLiteral("CDNr, SongNr"));
    QCOMPARE(order,
             QStringLiteral("IsNumeric(CDNr), IIF(CDNr IS NULL, 99999, VAL(CDNr)), CDNr, SongNr"));
    // Numeric values come first, 2 before 10 although text order would reverse them, then x, and
    // NULL last through the 99999. The filter drops ID 13, which would add a third NULL.
    QCOMPARE(CommonFixture::rows(g_conMainDB,
                                 QStringLiteral("SELECT CDNr FROM AudioMain WHERE SongNr = 1 "
                                                "AND ID <> 13 ORDER BY ") +
                                     order),
             QStringList({"2", "10", "x", "NULL", "NULL"}));
}

QTEST_MAIN(TestCDListSql)
#include "tst_cdlistsql.moc"
