/*
 * Builds one database file per layout language, fills both with the same seed rows, and compares
 * what the saved queries, grid views and lookup statements give back with literal text. The
 * connection name ties the steps together: initTestCase opens "de" and "en", rows() finds the
 * connection again by that name and turns a result set into strings, and cleanupTestCase closes
 * both. The data-driven tests run the same expectations against both languages, while several
 * later ones use a single language. The seed is shared state, so a test that changes rows does so
 * inside a transaction it rolls back, or issues only statements that must be refused.
 */
#include "db/dberror.h"
#include "db/dbfiles.h"
#include "dbtestsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Every saved query of the template catalogue on a small seeded catalogue,
// in the German and the English layout: the rows each must return, entries
// without lookups included, audio CDs lent as a whole grouped, and the
// English layout's own column names.
class TestDbQueries : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name and runs the tests in declaration order, between
    // initTestCase and cleanupTestCase. A slot ending in _data runs before its namesake and
    // supplies the table for it, so the two names must stay in step.
    void initTestCase();
    void cleanupTestCase();
    void savedQueriesReturnTheirRows_data();
    void savedQueriesReturnTheirRows();
    void gridViewsFillTheirColumns_data();
    void gridViewsFillTheirColumns();
    void englishLayoutNamesItsColumns();
    void returningMovesTheLendingToTheHistory();
    void lookupListStatements();
    void myDvdsReferencesAreEnforced();

private:
    // The returned text serves as connection name, as stem of the database file name and as prefix
    // of the data row tags. cleanupTestCase spells the same two names out, so a change here has to
    // be made there as well.
    static QString conn(Schema::Language lang)
    {
        return lang == Schema::Language::German ? QStringLiteral("de") : QStringLiteral("en");
    }
    QStringList rows(Schema::Language lang, const QString &statement, const QList<int> &columns);
    // Holds the directory with both database files; lives from initTestCase to cleanupTestCase,
    // longer than either connection.
    std::unique_ptr<DbTestServices> m_services;
};

// Lets the enum travel in a QVariant, which is how addColumn and QFETCH carry the lang column. It
// has to stand outside any namespace and before the first use in the test functions.
Q_DECLARE_METATYPE(Schema::Language)

namespace {

// The seeded catalogue: keys from 1000 keep clear of the template's rows.
const char *const seed[] = {
    "INSERT INTO tblInterpret (ID, Interpret) VALUES (1000, 'Artist A')",
    "INSERT INTO tblAlbum (ID, Album) VALUES (1000, 'Album A'), (1001, 'Album B')",
    "INSERT INTO tblAudioGenre (ID, AudioGenre) VALUES (1000, 'Test Genre')",
    "INSERT INTO tblJahr (ID, Jahr) VALUES (1000, 1999)",
    "INSERT INTO tblMedium (ID, Medium, IsAudioMedium) VALUES (1000, 'Test Medium', -1)",
    "INSERT INTO tblLeiher (ID, Person) VALUES (1000, 'Berta'), (1001, 'Carl')",
    "INSERT INTO tblCover (ID, Name, nCoverTyp, nCoverKategorie) VALUES (1000, 'Cover One', 1, 1), "
    "(1001, 'Cover Two', NULL, NULL)",
    "INSERT INTO tblDVDArchivStandort (ID, Standort) VALUES (1000, 'Shelf')",
    "INSERT INTO tblAudioMain (ID, Dateiname, Liedtitel, Liedlänge, nInterpret, nAlbum, nGenre, "
    "nJahr, "
    "nMedium, nCover, ErfasstAm) VALUES (1, 'a1.mp3', 'Song 1', 205, 1000, 1000, 1000, 1000, 1000, "
    "1000, "
    "'2024-01-01 10:00:00')",
    "INSERT INTO tblAudioMain (ID, Dateiname, Liedtitel, ErfasstAm) VALUES (2, 'a2.mp3', 'Song 2', "
    "'2024-01-02 10:00:00')",
    "INSERT INTO tblAudioMain (ID, Liedtitel, IsCD, AudioCDToc, nAlbum, ErfasstAm) VALUES "
    "(3, 'Track 1', -1, 'TOC1', 1001, '2024-01-03 10:00:00'), (4, 'Track 2', -1, 'TOC1', 1001, "
    "'2024-01-03 10:00:00')",
    "INSERT INTO tblAudioMain (ID, Dateiname, Liedtitel, nAlbum, nMedium, ErfasstAm) VALUES "
    "(5, 'a5.mp3', 'Song 5', 1000, 1000, '2024-01-05 10:00:00')",
    "INSERT INTO tblAudioMain (ID, Dateiname, Liedtitel, ErfasstAm) VALUES (6, 'a6.mp3', 'Song 6', "
    "'2024-01-06 10:00:00')",
    "INSERT INTO tblVideoMain (ID, Filmtitel, Filmlänge, nJahr, ErfasstAm) VALUES (1, 'Film One', "
    "5430, "
    "1000, '2024-01-01 10:00:00'), (2, 'Film Two', NULL, NULL, '2024-01-02 10:00:00'), "
    "(3, 'Film Three', 600, NULL, '2024-01-03 10:00:00')",
    "INSERT INTO tblDVDArchivMain (ID, Titel, Länge, nStandort, nBesitzstatus, nCover, ErfasstAm, "
    "Medium) "
    "VALUES (1, 'Disc One', 120, 1000, 1, 1000, '2024-01-01 10:00:00', 'DVD'), "
    "(2, 'Disc Two', NULL, NULL, NULL, NULL, '2024-01-02 10:00:00', NULL), "
    "(3, 'Disc Three', 95, NULL, NULL, NULL, '2024-01-03 10:00:00', 'DVD')",
    "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, Bis, Zurück, Bemerkung) "
    "VALUES "
    "(1000, 1, 'Audio', '2024-01-10 00:00:00', '2024-02-10 00:00:00', 0, NULL), "
    "(1001, 3, 'Audio', '2024-01-05 00:00:00', '2024-01-20 00:00:00', 0, NULL), "
    "(1001, 4, 'Audio', '2024-01-05 00:00:00', '2024-01-20 00:00:00', 0, NULL), "
    "(1000, 5, 'Audio', '2023-05-01 00:00:00', '2023-06-01 00:00:00', -1, 'ok'), "
    "(1000, 6, 'Audio', '2024-03-01 00:00:00', '2024-03-15 00:00:00', 0, NULL), "
    "(1001, 1, 'Video', '2024-01-01 00:00:00', '2024-01-31 00:00:00', 0, NULL), "
    "(1000, 3, 'Video', '2023-01-01 00:00:00', '2023-02-01 00:00:00', -1, NULL), "
    "(1000, 1, 'DVD-Archiv', '2024-02-01 00:00:00', '2024-02-28 00:00:00', 0, NULL), "
    "(1001, 3, 'DVD-Archiv', '2022-01-01 00:00:00', '2022-02-01 00:00:00', -1, NULL)",
};

// Spells a null out as NULL, because toString() would turn it into an empty string and an expected
// row could no longer tell a missing lookup from an empty text.
QString cell(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

} // namespace

// One failed step here ends the setup, and Qt Test then skips the test functions. The same seed
// text runs on both layouts, so the tables carry the German column names in each of them; the
// English names appear in the views.
void TestDbQueries::initTestCase()
{
    // Must come before the loop, since both database paths are built from its directory.
    m_services = std::make_unique<DbTestServices>();
    for (Schema::Language lang : {Schema::Language::German, Schema::Language::English}) {
        const QString path = m_services->dir.filePath(conn(lang) + QStringLiteral(".db"));
        QVERIFY(makeCatalogue(path, lang));
        ErrPair err;
        QVERIFY2(DbFiles::openConnection(conn(lang), path, DbFiles::Kind::Main, err),
                 qPrintable(err.strErrDescr));
        // The query lives only for one pass of the loop, so no query object from the setup is left
        // on the connection when it is closed. The false argument asks for the connection without
        // opening it if it is closed.
        QSqlQuery q(QSqlDatabase::database(conn(lang), false));
        // The array is run in order, lookup rows first and then the entries that refer to them by
        // key, so a reference finds its target. Umlauts in names such as Liedlänge are why the
        // text goes through fromUtf8.
        for (const char *s : seed)
            QVERIFY2(q.exec(QString::fromUtf8(s)), qPrintable(q.lastError().text()));
    }
}

// The connections are closed before the services object is released, because the open files lie in
// its directory.
void TestDbQueries::cleanupTestCase()
{
    DbFiles::closeConnection(QStringLiteral("de"));
    DbFiles::closeConnection(QStringLiteral("en"));
    m_services.reset();
}

// Runs the statement and gives one string per row, with the chosen columns joined by a bar in the
// order asked for; columns {0, 2} of a row 1, x, y give "1|y". An empty result is an empty list. A
// failed statement gives a single "ERROR ..." entry instead, so the caller's comparison fails and
// shows the database's message.
QStringList TestDbQueries::rows(Schema::Language lang, const QString &statement,
                                const QList<int> &columns)
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database(conn(lang), false));
    if (!q.exec(statement))
        return {QStringLiteral("ERROR ") + q.lastError().text()};
    while (q.next()) {
        QStringList parts;
        for (int c : columns)
            parts << cell(q.value(c));
        out << parts.join(u'|');
    }
    return out;
}

// Columns are picked by position because their names differ between the layouts while their places
// do not. Each case is added once per language, tagged for example "de AudioMain".
void TestDbQueries::savedQueriesReturnTheirRows_data()
{
    QTest::addColumn<Schema::Language>("lang");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QStringList>("expected");
    for (Schema::Language lang : {Schema::Language::German, Schema::Language::English}) {
        const QString l = conn(lang) + QLatin1Char(' ');
        // The values must be streamed in the order and with the types of the addColumn calls
        // above.
        auto row = [&](const char *query, const QList<int> &columns, const QStringList &expected) {
            QTest::newRow(qPrintable(l + QString::fromUtf8(query)))
                << lang << QString::fromUtf8(query) << columns << expected;
        };
        // Every entry once, with or without lookups (sorted by ID).
        row("AudioMain", {0, 10, 11, 22},
            {"1|Artist A|Album A|Berta", "2|NULL|NULL|NULL", "3|NULL|Album B|Carl",
             "4|NULL|Album B|Carl", "5|NULL|Album A|NULL", "6|NULL|NULL|Berta"});
        // Entry 5 has a lending too, but it is marked as returned, so the borrower column is NULL
        // just as for entry 2, which was never lent.
        row("AudioMain_Part1", {0, 4, 22},
            {"1|Song 1|Berta", "2|Song 2|NULL", "3|Track 1|Carl", "4|Track 2|Carl", "5|Song 5|NULL",
             "6|Song 6|Berta"});
        // The seed's film length is turned into whole minutes, rounded: 5430 / 60 = 90.5 reads 91,
        // and 600 reads 10. A film without length stays NULL rather than becoming 0. Film Three's
        // only lending is a returned one, hence no borrower.
        row("VideoMain", {0, 4, 6, 33},
            {"1|Film One|91|Carl", "2|Film Two|NULL|NULL", "3|Film Three|10|NULL"});
        // The year column shows the looked-up value, so key 1000 comes out as 1999.
        row("VideoMain_Part1", {0, 17}, {"1|1999", "2|NULL", "3|NULL"});
        row("DVDArchivMain", {0, 1, 24, 26, 27},
            {"1|Disc One|Shelf|Cover One|Berta", "2|Disc Two|NULL|NULL|NULL",
             "3|Disc Three|NULL|NULL|NULL"});
        // Category and type 1 are keys into the template's own lookup rows, which both layouts
        // name Audio and CD.
        row("CoverMain", {0, 1, 2, 3}, {"1000|Cover One|Audio|CD", "1001|Cover Two|NULL|NULL"});
        // A CD lent as a whole is one row keyed by its first track; a song
        // without album has a NULL title (sorted first).
        row("qryVerleihStatusAudio", {0, 2, 3},
            {"6|NULL|Berta", "1|Album A - Song 1|Berta", "3|Album B (Audio-CD)|Carl"});
        // Without the grouping, tracks 3 and 4 each get a row and the title ends in the track name
        // instead of "(Audio-CD)". The order is by title, again with the NULL title of song 6
        // first.
        row("qryVerleihStatusAudio_Ungrouped", {0, 2},
            {"6|NULL", "1|Album A - Song 1", "3|Album B - Track 1", "4|Album B - Track 2"});
        // Only entry 5 has Zurück set to -1 among the audio lendings. The history has the medium
        // ahead of the title, so the title sits at position 3 here and at 2 in the status query.
        row("qryVerleihHistorieAudio", {0, 2, 3, 7}, {"5|Test Medium|Album A - Song 5|ok"});
        row("qryVerleihHistorieAudio_Ungrouped", {0, 3}, {"5|Album A - Song 5"});
        row("qryVerleihStatusVideo", {0, 1, 2, 3}, {"1|Video|Film One|Carl"});
        row("qryVerleihHistorieVideo", {0, 1, 3}, {"3|Video|Film Three"});
        // Disc One's lending is still open and Disc Three's is returned, so each of the two
        // queries must show exactly the disc the other leaves out.
        row("qryVerleihStatusDVDArchiv", {0, 1, 2}, {"1|DVD-Archiv|Disc One"});
        row("qryVerleihHistorieDVDArchiv", {0, 2, 3}, {"3|DVD|Disc Three"});
        // The unions: by due date, the history latest first.
        row("qryVerleihStatus", {1, 0, 5},
            {"Audio|3|2024-01-20 00:00:00", "Video|1|2024-01-31 00:00:00",
             "Audio|1|2024-02-10 00:00:00", "DVD-Archiv|1|2024-02-28 00:00:00",
             "Audio|6|2024-03-15 00:00:00"});
        // The CD lent as a whole counts as one row in the status union above; the history holds
        // one returned lending from each of the three categories.
        row("qryVerleihHistorie", {1, 0, 6},
            {"Audio|5|2023-06-01 00:00:00", "Video|3|2023-02-01 00:00:00",
             "DVD-Archiv|3|2022-02-01 00:00:00"});
    }
}

// Runs once for every row of the table built by the _data slot.
void TestDbQueries::savedQueriesReturnTheirRows()
{
    QFETCH(Schema::Language, lang);
    QFETCH(QString, query);
    QFETCH(QList<int>, columns);
    QFETCH(QStringList, expected);
    // The lending queries bring their own order, which is part of what is checked, so nothing is
    // appended for them. The other views get ORDER BY 1, their ID column, to make the comparison
    // independent of the order in which rows happen to be read.
    const bool unionOrView = query.startsWith(QLatin1String("qryVerleih"));
    const QString statement = QStringLiteral("SELECT * FROM ") + query +
                              (unionOrView ? QString() : QStringLiteral(" ORDER BY 1"));
    QCOMPARE(rows(lang, statement, columns), expected);
}

// Spells out complete rows of 31 columns, so a column that is added, dropped or moved within a
// view shows up as a shifted value.
void TestDbQueries::gridViewsFillTheirColumns_data()
{
    QTest::addColumn<Schema::Language>("lang");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("expected");
    for (Schema::Language lang : {Schema::Language::German, Schema::Language::English}) {
        const QString l = conn(lang) + QLatin1Char(' ');
        // The ownership status is a lookup text of the template and follows the layout's language;
        // the seed stores only key 1 for it.
        const QString owned = lang == Schema::Language::German ? QStringLiteral("In Besitz")
                                                               : QStringLiteral("Owned");
        // The length of 205 seconds is shown as a time: 3 * 60 + 25 gives 00:03:25. Two columns
        // the seed does not set read 0 instead of NULL.
        QTest::newRow(qPrintable(l + "audio entry with every lookup"))
            << lang << "SELECT * FROM AudioMain WHERE ID = 1"
            << QStringList({"1",
                            "a1.mp3",
                            "NULL",
                            "NULL",
                            "Song 1",
                            "00:03:25",
                            "NULL",
                            "NULL",
                            "0",
                            "NULL",
                            "Artist A",
                            "Album A",
                            "Test Genre",
                            "1999",
                            "NULL",
                            "NULL",
                            "NULL",
                            "NULL",
                            "0",
                            "2024-01-01 10:00:00",
                            "NULL",
                            "NULL",
                            "Berta",
                            "2024-01-10 00:00:00",
                            "2024-02-10 00:00:00",
                            "NULL",
                            "NULL",
                            "NULL",
                            "Test Medium",
                            "NULL",
                            "Cover One"});
        // The length of 120 comes out as stored, unlike in VideoMain, where it is converted to
        // minutes.
        QTest::newRow(qPrintable(l + "My DVD with storage, status and cover"))
            << lang << "SELECT * FROM DVDArchivMain WHERE ID = 1"
            << QStringList({"1",
                            "Disc One",
                            "NULL",
                            "NULL",
                            "120",
                            "NULL",
                            "NULL",
                            "NULL",
                            "NULL",
                            "NULL",
                            "0",
                            "NULL",
                            "NULL",
                            "NULL",
                            "NULL",
                            "DVD",
                            "NULL",
                            "NULL",
                            "NULL",
                            "NULL",
                            "NULL",
                            "NULL",
                            "0",
                            "2024-01-01 10:00:00",
                            "Shelf",
                            owned,
                            "Cover One",
                            "Berta",
                            "2024-02-01 00:00:00",
                            "2024-02-28 00:00:00",
                            "NULL"});
    }
}

// The expected cells are joined into a one-element list, so the statement must also return exactly
// one row; a second row would fail the comparison.
void TestDbQueries::gridViewsFillTheirColumns()
{
    QFETCH(Schema::Language, lang);
    QFETCH(QString, statement);
    QFETCH(QStringList, expected);
    // Becomes 0, 1, 2 and so on up to the last expected cell, so the length of the expected list
    // decides how many columns are read.
    QList<int> all;
    for (int i = 0; i < expected.size(); ++i)
        all << i;
    QCOMPARE(rows(lang, statement, all), QStringList(expected.join(u'|')));
}

// Checks the name found at a given position in both layouts, then uses one of the English names in
// a condition.
void TestDbQueries::englishLayoutNamesItsColumns()
{
    struct Name
    {
        const char *query;
        int column;
        const char *german;
        const char *english;
    };
    // Positions count from 0 and hold for both languages. "Verliehen an" is listed with the same
    // text twice because the English layout keeps that name.
    const Name names[] = {{"AudioMain", 10, "Interpret", "Artist"},
                          {"AudioMain", 28, "Medium", "Media"},
                          {"VideoMain", 4, "Filmtitel", "Title"},
                          {"DVDArchivMain", 13, "RCCode", "RegionCode"},
                          {"CoverMain", 2, "Kategorie", "Category"},
                          {"CoverMain", 3, "CoverTyp", "CoverType"},
                          {"qryVerleihStatus", 5, "Bis", "Until"},
                          {"qryVerleihStatus", 3, "Verliehen an", "Verliehen an"},
                          {"qryVerleihHistorie", 6, "Bis", "Until"}};
    for (const Name &n : names) {
        for (Schema::Language lang : {Schema::Language::German, Schema::Language::English}) {
            QSqlQuery q(QSqlDatabase::database(conn(lang), false));
            QVERIFY(q.exec(QStringLiteral("SELECT * FROM ") + QString::fromUtf8(n.query)));
            // The record describes the result columns as soon as the statement has run, so no row
            // has to be fetched first.
            QCOMPARE(q.record().fieldName(n.column),
                     QString::fromUtf8(lang == Schema::Language::German ? n.german : n.english));
        }
    }
    // The lending window reads the due column by its name.
    QCOMPARE(
        rows(Schema::Language::English,
             QStringLiteral("SELECT ID FROM qryVerleihStatus WHERE Until <= '2024-01-31 00:00:00'"),
             {0}),
        QStringList({"3", "1"}));
}

// Marks Film One's open lending as returned and follows it through the views. rows() uses the same
// "de" connection as q, so it sees the change while the transaction is still open.
void TestDbQueries::returningMovesTheLendingToTheHistory()
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("de"), false));
    QVERIFY(q.exec(QStringLiteral("BEGIN")));
    // As the lending code writes it: any true value is stored as -1.
    QVERIFY(q.exec(QStringLiteral("UPDATE tblLeihhistorie SET Zurück = 1, Bemerkung = '' WHERE "
                                  "Kategorie = 'Video' AND nGeliehen = 1")));
    // Written as 1 and read back as -1. The views and other statements compare flags with -1, so a
    // stored 1 would be missed by a test for equality.
    QCOMPARE(
        rows(Schema::Language::German,
             QStringLiteral(
                 "SELECT Zurück FROM tblLeihhistorie WHERE Kategorie = 'Video' AND nGeliehen = 1"),
             {0}),
        QStringList({"-1"}));
    // An empty list can only mean no rows here, since a failed statement would have given an ERROR
    // entry.
    QCOMPARE(
        rows(Schema::Language::German, QStringLiteral("SELECT * FROM qryVerleihStatusVideo"), {0}),
        QStringList());
    // Film One now stands beside Film Three, whose lending was returned in the seed.
    QCOMPARE(rows(Schema::Language::German, QStringLiteral("SELECT * FROM qryVerleihHistorieVideo"),
                  {0}),
             QStringList({"1", "3"}));
    QCOMPARE(rows(Schema::Language::German,
                  QStringLiteral("SELECT Verliehen FROM VideoMain WHERE ID = 1"), {0}),
             QStringList({"NULL"}));
    // Puts Film One back on loan, as the seed has it and the other tests expect.
    QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
}

// Checks statements that depend on sorting functions, on stored order and on rows the template
// must already contain.
void TestDbQueries::lookupListStatements()
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("de"), false));
    QVERIFY(q.exec(QStringLiteral("BEGIN")));
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO tblCDNr (CDNr) VALUES ('10'), ('B7'), ('2'), ('A')")));
    // Numbers come first and in numeric order, where a plain text sort would put 10 before 2; the
    // last key settles entries with equal VAL. The whole list is compared, so the template's own
    // tblCDNr has to be empty.
    QCOMPARE(rows(Schema::Language::German,
                  QStringLiteral(
                      "SELECT ID, CDNr FROM tblCDNr ORDER BY IsNumeric(CDNr), VAL(CDNr), CDNr"),
                  {1}),
             QStringList({"2", "10", "A", "B7"}));
    QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
    // Read without ORDER BY, the age ratings come in stored order.
    QCOMPARE(
        rows(Schema::Language::German, QStringLiteral("SELECT ID, FSK FROM tblFSK"), {1}).mid(0, 3),
        QStringList({"FSK-0", "FSK-06", "FSK-12"}));
    // Checked by presence and absence, not as a full list, because the seed's "Test Medium" is
    // flagged as audio as well.
    const QStringList audioMedia = rows(
        Schema::Language::German,
        QStringLiteral("SELECT ID, Medium FROM tblMedium WHERE IsAudioMedium = -1 ORDER BY Medium"),
        {1});
    QVERIFY(audioMedia.contains(QStringLiteral("WAV")));
    QVERIFY(!audioMedia.contains(QStringLiteral("DVD")));
    // The drive-type names of the layout's language are the sources.
    QVERIFY(rows(Schema::Language::English, QStringLiteral("SELECT Quelle FROM tblQuelle"), {0})
                .contains(QStringLiteral("Hard disk")));
    // The rows that later statements select by their text are there.
    QCOMPARE(rows(Schema::Language::German,
                  QStringLiteral("SELECT count(*) FROM tblMedium WHERE Medium IN ('Video-CD', "
                                 "'Super Video-CD', 'WMA', 'DivX', 'WMV')"),
                  {0}),
             QStringList({"5"}));
    // These two keys are fixed in the template, so they must keep standing for DVD and Video.
    QCOMPARE(rows(Schema::Language::German,
                  QStringLiteral("SELECT CoverTyp FROM tblCoverTyp WHERE ID IN (2, 3)"), {0}),
             QStringList({"DVD", "Video"}));
}

// Each statement must fail and map to RowRefused. As none of them changes a row, no transaction is
// needed.
void TestDbQueries::myDvdsReferencesAreEnforced()
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("de"), false));
    // The seed already holds a storage place named Shelf, so this one is refused as a duplicate.
    QVERIFY(
        !q.exec(QStringLiteral("INSERT INTO tblDVDArchivStandort (Standort) VALUES ('Shelf')")));
    QCOMPARE(DbError::fromSqlError(q.lastError()), DbError::RowRefused);
    // Cover 1000 is in use by Disc One and by Song 1, so it cannot be removed while they refer to
    // it.
    QVERIFY(!q.exec(QStringLiteral("DELETE FROM tblCover WHERE ID = 1000")));
    QCOMPARE(DbError::fromSqlError(q.lastError()), DbError::RowRefused);
    // The row fills in key, title and date, leaving the ownership status 999, which has no lookup
    // row, as the reason for the refusal.
    QVERIFY(
        !q.exec(QStringLiteral("INSERT INTO tblDVDArchivMain (ID, Titel, ErfasstAm, nBesitzstatus) "
                               "VALUES (9, 'x', '2024-01-01 00:00:00', 999)")));
    QCOMPARE(DbError::fromSqlError(q.lastError()), DbError::RowRefused);
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc file is
// included below because a Q_OBJECT class defined in a source file needs its generated code in the
// same translation unit.
QTEST_GUILESS_MAIN(TestDbQueries)
#include "tst_dbqueries.moc"
