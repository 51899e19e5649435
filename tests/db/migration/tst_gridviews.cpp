// The grids' views list every entry once, whatever the lending history
// holds, and catalogues made with the earlier view definitions get the
// corrected ones when they are opened.

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/dbtestsupport.h"
#include "db/migration/dbmigrator.h"
#include "db/schema/schema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The join of the open lending as catalogues made by earlier builds hold
// it: every open lending of an entry, so an entry lent twice is listed twice.
QString oldLendingJoin(const QString &entryTable, const QString &category)
{
    // The fragment is spliced in where oldDefinitionsAreReplacedAtOpen() cuts a matched piece out,
    // so it keeps its trailing space; without it the next word of the view would run into
    // "nLeiher". Both names go in with one arg() call. The EXISTS leaves out lendings whose person
    // is no longer in tblLeiher.
    return QStringLiteral(
               "LEFT JOIN tblLeihhistorie ON tblLeihhistorie.nGeliehen = %1.ID "
               "AND tblLeihhistorie.Kategorie = '%2' AND tblLeihhistorie.Zurück = 0 "
               "AND EXISTS (SELECT 1 FROM tblLeiher AS L WHERE L.ID = tblLeihhistorie.nLeiher) "
               "LEFT JOIN tblLeiher ON tblLeiher.ID = tblLeihhistorie.nLeiher ")
        .arg(entryTable, category);
}

// The audio grid's view as earlier builds made it: its first part joined
// back to tblAudioMain for the lookups stored after the preview cover.
QString oldAudioGrid()
{
    // There is no ORDER BY or trailing semicolon here, because the text serves both as the body of
    // a CREATE VIEW and as a plain statement that gets its own ORDER BY appended. The inner join
    // reads tblAudioMain again, in addition to the read inside AudioMain_Part1.
    return QStringLiteral(
        "SELECT AudioMain_Part1.*, tblAudioCodec.Codec, tblFrequenz.Frequenz, "
        "tblAudioDatenrate.Datenrate, tblMedium.Medium, tblQuelle.Quelle, tblCover.Name "
        "FROM AudioMain_Part1 INNER JOIN tblAudioMain ON tblAudioMain.ID = AudioMain_Part1.ID "
        "LEFT JOIN tblAudioCodec ON tblAudioCodec.ID = tblAudioMain.nCodec "
        "LEFT JOIN tblFrequenz ON tblFrequenz.ID = tblAudioMain.nFrequenz "
        "LEFT JOIN tblAudioDatenrate ON tblAudioDatenrate.ID = tblAudioMain.nBitDatenrate "
        "LEFT JOIN tblMedium ON tblMedium.ID = tblAudioMain.nMedium "
        "LEFT JOIN tblQuelle ON tblQuelle.ID = tblAudioMain.nQuelle "
        "LEFT JOIN tblCover ON tblCover.ID = tblAudioMain.nCover");
}

} // namespace

// Each test works on its own freshly seeded catalogue. Qt Test runs init() and cleanup() around
// each data row, so a test may rewrite views or entries without disturbing the next one. The
// helpers run their SQL on m_db, which a test may point at another connection.
class TestGridViews : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds init() and cleanup() by name, and pairs a slot ending in _data with the test
    // of the same name, so renaming one of these changes what gets run.
    void init();
    void cleanup();
    void entryLentTwiceIsListedOnce_data();
    void entryLentTwiceIsListedOnce();
    void songLengthsCountTheirHoursOn_data();
    void songLengthsCountTheirHoursOn();
    void oldDefinitionsAreReplacedAtOpen();
    void gridReadsAsItsTwoPartsJoined_data();
    void gridReadsAsItsTwoPartsJoined();
    void gridReadsEachEntryOnce_data();
    void gridReadsEachEntryOnce();

private:
    // Needs m_services, so it can't be called before init() has made it or after cleanup() has
    // reset it.
    QString file() const { return m_services->dir.filePath(QStringLiteral("Tavlin.db")); }
    // Runs the statements in order and stops at the first that fails. There is no transaction
    // here, so the ones before it stay applied; the warning names the statement that broke.
    bool exec(const QStringList &statements)
    {
        QSqlQuery q(m_db);
        for (const QString &s : statements) {
            if (!q.exec(s)) {
                qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
                return false;
            }
        }
        return true;
    }
    // Returns the first column of all rows, duplicates included, which is how a doubled entry
    // shows up. A failed statement gives a warning and an empty list. NULL and empty text both
    // come out as an empty string; use rows() where the difference matters.
    QStringList column(const QString &sql)
    {
        QStringList values;
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next())
            values << q.value(0).toString();
        return values;
    }
    // Two entries of each grid; entry 1 has two open lendings (Anna's
    // older, Bert's newer) and one returned, entry 2 none.
    bool seed()
    {
        // The last statement crosses three lendings with three categories, giving nine rows that
        // all lend out ID 1. Zurück is 0 for open and -1 for returned. Cleo's returned lending has
        // the latest date of all, so a view that picked the newest without checking Zurück would
        // show Cleo instead of Bert.
        return exec(
            {QStringLiteral("INSERT INTO tblLeiher (ID, Person) VALUES (1, 'Anna'), (2, 'Bert'), "
                            "(3, 'Cleo')"),
             QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, IsCD) VALUES (1, 'Eins', 0), "
                            "(2, 'Zwei', 0)"),
             QStringLiteral("INSERT INTO tblVideoMain (ID, Filmtitel) VALUES (1, 'Eins'), "
                            "(2, 'Zwei')"),
             QStringLiteral("INSERT INTO tblDVDArchivMain (ID, Titel, ErfasstAm) VALUES "
                            "(1, 'Eins', '2024-01-01'), (2, 'Zwei', '2024-01-01')"),
             QStringLiteral(
                 "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, Zurück) "
                 "SELECT l.nLeiher, 1, k.Kategorie, l.Von, l.Zurück FROM (SELECT 2 AS nLeiher, "
                 "'2024-03-01' AS Von, 0 AS Zurück UNION ALL SELECT 1, '2024-01-15', 0 UNION ALL "
                 "SELECT 3, '2024-05-01', -1) AS l, (SELECT 'Audio' AS Kategorie UNION ALL SELECT "
                 "'Video' UNION ALL SELECT 'DVD-Archiv') AS k")});
    }

    // All rows of a statement, each cell as text ("NULL" for none).
    QStringList rows(const QString &sql)
    {
        // The column count comes from the result itself, so SELECT * works for any view. Cells are
        // joined with "|", which lets a test look for a whole cell by putting the bar on both
        // sides of its text.
        QStringList out;
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << (q.isNull(c) ? QStringLiteral("NULL") : q.value(c).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // The steps of the statement's plan that read the entry table.
    QStringList entryReads(const QString &entryTable, const QString &statement)
    {
        // A plan row comes from rows() as something like "5|0|0|SCAN tblAudioMain", so the word
        // boundary before SCAN falls right after the bar. The one after the name keeps longer
        // table names with the same beginning from matching.
        const QRegularExpression entryRead(
            QStringLiteral("\\b(SCAN|SEARCH) %1\\b").arg(entryTable));
        // The result counts steps in the plan, not rows read: a scan over all entries is one step,
        // and a join back to the same table adds a second.
        QStringList reads;
        for (const QString &step : rows(QStringLiteral("EXPLAIN QUERY PLAN ") + statement)) {
            if (entryRead.match(step).hasMatch())
                reads << step;
        }
        return reads;
    }
    std::unique_ptr<DbTestServices> m_services;
    // A handle on the connection in use, not the connection itself. Qt can't remove a connection
    // cleanly while such a copy is held, so it is set to an empty QSqlDatabase before any close.
    QSqlDatabase m_db;
};

// The services come first because file() takes its path from them. A failed check here makes Qt
// Test skip the test itself, so the tests can rely on the seeded rows.
void TestGridViews::init()
{
    m_services = std::make_unique<DbTestServices>();
    QVERIFY(makeCatalogue(file(), Schema::Language::German));
    ErrPair err;
    QVERIFY(DbFiles::openConnection(QStringLiteral("grid"), file(), DbFiles::Kind::Main, err));
    // The false tells Qt not to open the connection itself; openConnection() has already done so.
    m_db = QSqlDatabase::database(QStringLiteral("grid"), false);
    QVERIFY(seed());
}

// The order matters: the handle goes before its connection is closed, and the services go last
// because the database file lies in their directory. Clearing the opened handler keeps the one set
// by oldDefinitionsAreReplacedAtOpen() from running in later tests.
void TestGridViews::cleanup()
{
    m_db = QSqlDatabase();
    DbFiles::closeConnection(QStringLiteral("grid"));
    DbConnect::setOpenedHandler({});
    m_services.reset();
}

void TestGridViews::entryLentTwiceIsListedOnce_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("audio") << QStringLiteral("AudioMain");
    QTest::newRow("video") << QStringLiteral("VideoMain");
    QTest::newRow("DVD archive") << QStringLiteral("DVDArchivMain");
}

void TestGridViews::entryLentTwiceIsListedOnce()
{
    QFETCH(QString, view);
    // The IDs are compared as a list, so a view that joins both open lendings fails with 1, 1, 2.
    QCOMPARE(column(QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(view)),
             QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    // The newest open lending is the one shown; the returned one never.
    QCOMPARE(column(QStringLiteral("SELECT Verliehen || ' ' || VerliehenAm FROM %1 WHERE ID = 1")
                        .arg(view)),
             QStringList({QStringLiteral("Bert 2024-03-01")}));
    // Counting with IS NULL is needed because column() would show a missing name as an empty
    // string. The count of 1 also proves that an entry without any lending stays in the grid.
    QCOMPARE(
        column(
            QStringLiteral("SELECT count(*) FROM %1 WHERE ID = 2 AND Verliehen IS NULL").arg(view)),
        QStringList({QStringLiteral("1")}));
}

// The rows lie on both sides of a full day: 86399 is the last second before it, and 90000 is 25 *
// 3600, which a time of day would show as 01:00:00. 169023 is 46 * 3600 + 57 * 60 + 3, and 360000
// needs three digits for its hours. The invalid variants stand for a song without a length.
void TestGridViews::songLengthsCountTheirHoursOn_data()
{
    QTest::addColumn<QVariant>("seconds");
    QTest::addColumn<QVariant>("shown");
    QTest::newRow("3:46") << QVariant(226) << QVariant(QStringLiteral("00:03:46"));
    QTest::newRow("23:59:59") << QVariant(86399) << QVariant(QStringLiteral("23:59:59"));
    QTest::newRow("25 h") << QVariant(90000) << QVariant(QStringLiteral("25:00:00"));
    QTest::newRow("46:57:03") << QVariant(169023) << QVariant(QStringLiteral("46:57:03"));
    QTest::newRow("100 h") << QVariant(360000) << QVariant(QStringLiteral("100:00:00"));
    QTest::newRow("none") << QVariant() << QVariant();
}

// The grid's length is a playing time, not a time of day.
void TestGridViews::songLengthsCountTheirHoursOn()
{
    QFETCH(QVariant, seconds);
    QFETCH(QVariant, shown);
    QSqlQuery q(m_db);
    QVERIFY(q.prepare(QStringLiteral("UPDATE tblAudioMain SET Liedlänge = ? WHERE ID = 1")));
    // An entry without a length is bound as a typed null integer, so the column is set to NULL.
    q.addBindValue(seconds.isValid() ? seconds : QVariant(QMetaType(QMetaType::Int)));
    QVERIFY(q.exec());
    QVERIFY(q.exec(QStringLiteral("SELECT Songlänge FROM AudioMain WHERE ID = 1")) && q.next());
    // Null is checked on its own first, since toString() would turn a NULL length into an empty
    // string and hide the difference.
    QCOMPARE(q.value(0).isNull(), !shown.isValid());
    if (shown.isValid())
        QCOMPARE(q.value(0).toString(), shown.toString());
}

// Works in three stages: turn the current view definitions back into the old ones, prove that the
// old faults really show, then open the catalogue the way the program does and check that they are
// gone.
void TestGridViews::oldDefinitionsAreReplacedAtOpen()
{
    // A catalogue of the current version whose grid views were made by an
    // earlier build.
    QStringList rewrite;
    // The parts stand before the grids that read from them. The views are created in this order
    // and dropped in reverse.
    const QStringList views = {"AudioMain_Part1", "VideoMain_Part1", "AudioMain", "VideoMain",
                               "DVDArchivMain"};
    QStringList definitions;
    for (const QString &view : views) {
        QString sql =
            column(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(view))
                .value(0);
        // Matches the current lending join, capturing the entry table and the category. The lazy
        // .*? ends at the first "LIMIT 1)". The join to tblLeiher belongs to the match because
        // oldLendingJoin() brings its own; leaving it out would join that table twice.
        static const QRegularExpression join(
            QStringLiteral("LEFT JOIN tblLeihhistorie ON tblLeihhistorie\\.ID = \\(SELECT H\\.ID "
                           "FROM tblLeihhistorie AS H WHERE H\\.nGeliehen = (\\w+)\\.ID AND "
                           "H\\.Kategorie = '([^']+)'.*?LIMIT 1\\) (LEFT JOIN tblLeiher ON "
                           "tblLeiher\\.ID = tblLeihhistorie\\.nLeiher )"));
        // A definition without this join is left as it is here; not every view in the list has to
        // contain it.
        const QRegularExpressionMatch m = join.match(sql);
        if (m.hasMatch())
            sql.replace(m.capturedStart(), m.capturedLength(),
                        oldLendingJoin(m.captured(1), m.captured(2)));
        // The song length as a time of day.
        sql.replace(Schema::songLengthExpression(QStringLiteral("tblAudioMain.Liedlänge")),
                    QStringLiteral("time(tblAudioMain.Liedlänge, 'unixepoch')"));
        // Replaces the whole definition, whatever the two substitutions above did to it.
        if (view == QLatin1String("AudioMain"))
            sql = QStringLiteral("CREATE VIEW AudioMain AS ") + oldAudioGrid();
        definitions << sql;
    }
    for (auto it = views.crbegin(); it != views.crend(); ++it)
        rewrite << QStringLiteral("DROP VIEW [%1]").arg(*it);
    rewrite << definitions;
    // 90000 seconds is one day and 3600 seconds, so the old expression wraps round to 01:00:00,
    // while the corrected one has to show 25:00:00.
    rewrite << QStringLiteral("UPDATE tblAudioMain SET Liedlänge = 90000 WHERE ID = 1");
    QVERIFY(exec(rewrite));
    // DISTINCT is needed because the old join lists entry 1 twice. This check and the next make
    // sure the old definitions are in force; without them the test could pass with nothing to
    // replace.
    QCOMPARE(column(QStringLiteral("SELECT DISTINCT Songlänge FROM AudioMain WHERE ID = 1")),
             QStringList({QStringLiteral("01:00:00")}));
    // Entry 1 comes twice, once for each open lending, and entry 2 once.
    QCOMPARE(column(QStringLiteral("SELECT count(*) FROM VideoMain")).value(0),
             QStringLiteral("3"));
    m_db = QSqlDatabase();
    DbFiles::closeConnection(QStringLiteral("grid"));

    // The program's open runs the refresh.
    DbConnect::setOpenedHandler([] {
        // QVERIFY2 returns from the lambda, not from the test: a failed refresh is recorded as a
        // failure, but the test goes on after DBConnect().
        ErrPair err;
        QVERIFY2(DBMigrator::RefreshCatalogueViews(connectionFor(DB_MAIN), err),
                 qPrintable(err.strErrDescr));
    });
    g_strMainDBPath = file();
    g_strDBFolder = m_services->dir.path();
    QVERIFY(makeCatalogue(m_services->dir.filePath(QStringLiteral("UserSettings.db")),
                          Schema::Language::German, true));
    ErrPair err;
    QVERIFY(DBConnect(err));
    m_db = connectionFor(DB_MAIN);
    // Each grid is folded into one string, so a doubled entry, a wrong lender and a missing entry
    // all show in one comparison. The ifnull is needed because joining text with NULL gives NULL,
    // which group_concat skips, and entry 2 would vanish from the result.
    for (const QString &view : {"AudioMain", "VideoMain", "DVDArchivMain"}) {
        QCOMPARE(column(QStringLiteral("SELECT group_concat(ID || ':' || ifnull(Verliehen, '-')) "
                                       "FROM (SELECT * FROM %1 ORDER BY ID)")
                            .arg(view)),
                 QStringList({QStringLiteral("1:Bert,2:-")}));
    }
    QCOMPARE(column(QStringLiteral("SELECT DISTINCT Songlänge FROM AudioMain WHERE ID = 1")),
             QStringList({QStringLiteral("25:00:00")}));
    // The old AudioMain reads tblAudioMain twice, once in its first part and once in the join
    // back, so a single read shows that this view was replaced too.
    QCOMPARE(entryReads(QStringLiteral("tblAudioMain"), QStringLiteral("SELECT * FROM AudioMain"))
                 .size(),
             1);
    m_db = QSqlDatabase();
    QVERIFY(DisconnectDB(err));
}

// The order of the lookup list and the numbers in the fill statement belong together:
// tblVideoGenre is fourth, so it gets ID 1004 and nVideoGenre is set to 1004. Inserting a table in
// the middle shifts all IDs after it. The fill touches entry 1 alone, which leaves entry 2 to
// cover the unset lookups. The 70000-byte preview is larger than SQLite's biggest page, so it must
// spill onto further pages.
void TestGridViews::gridReadsAsItsTwoPartsJoined_data()
{
    QTest::addColumn<QStringList>("lookups");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("lookupShown");

    // Each lookup table gets one value, ID 1001 for the first and so on.
    QTest::newRow("video")
        << QStringList({"tblRCCode", "tblDVDTyp", "tblFSK", "tblVideoGenre", "tblMedium",
                        "tblQuelle", "tblFrequenz", "tblAudioDatenrate", "tblJahr", "tblVideoCodec",
                        "tblResolution", "tblTVNorm", "tblFps", "tblAudioCodec", "tblBesitzstatus",
                        "tblDVDVerpackung", "tblVideoStandort"})
        << QStringLiteral(
               "UPDATE tblVideoMain SET nRCCode = 1001, nDVDTyp = 1002, nFSK = 1003, nVideoGenre "
               "= 1004, nMedium = 1005, nQuelle = 1006, nFrequenz = 1007, nBitDatenrate = 1008, "
               "nJahr = 1009, nVideoCodec = 1010, nAuflösung = 1011, nTVNorm = 1012, nFramerate "
               "= 1013, nAudioCodec = 1014, nBesitzstatus = 1015, nDVDVerpackung = 1016, "
               "nStandort = 1017, nCover = 5, "
               "Filmlänge = 5430, MiniCover = zeroblob(70000), Trailer = 't.mkv' WHERE ID = 1")
        << QStringLiteral(
               "SELECT VideoMain_Part1.*, tblRCCode.RCCode, tblDVDTyp.DVDTyp, tblFSK.FSK, "
               "tblVideoGenre.VideoGenre, tblMedium.Medium, tblQuelle.Quelle, "
               "tblFrequenz.Frequenz, tblAudioDatenrate.Datenrate, tblCover.Name FROM "
               "VideoMain_Part1 INNER JOIN tblVideoMain ON tblVideoMain.ID = VideoMain_Part1.ID "
               "LEFT JOIN tblRCCode ON tblRCCode.ID = tblVideoMain.nRCCode "
               "LEFT JOIN tblDVDTyp ON tblDVDTyp.ID = tblVideoMain.nDVDTyp "
               "LEFT JOIN tblFSK ON tblFSK.ID = tblVideoMain.nFSK "
               "LEFT JOIN tblVideoGenre ON tblVideoGenre.ID = tblVideoMain.nVideoGenre "
               "LEFT JOIN tblMedium ON tblMedium.ID = tblVideoMain.nMedium "
               "LEFT JOIN tblQuelle ON tblQuelle.ID = tblVideoMain.nQuelle "
               "LEFT JOIN tblFrequenz ON tblFrequenz.ID = tblVideoMain.nFrequenz "
               "LEFT JOIN tblAudioDatenrate ON tblAudioDatenrate.ID = tblVideoMain.nBitDatenrate "
               "LEFT JOIN tblCover ON tblCover.ID = tblVideoMain.nCover "
               "ORDER BY VideoMain_Part1.ID")
        << QStringLiteral("VideoMain") << QStringLiteral("|VideoGenre 1004|");
    // The expected rows come from the old audio definition, run over the current first part. The
    // length of 90061 seconds is 25:01:01, again past a full day.
    QTest::newRow("audio")
        << QStringList({"tblAudioGenre", "tblAlbum", "tblAudioStandort", "tblCDNr", "tblInterpret",
                        "tblJahr", "tblAudioCodec", "tblFrequenz", "tblAudioDatenrate", "tblMedium",
                        "tblQuelle"})
        << QStringLiteral(
               "UPDATE tblAudioMain SET nGenre = 1001, nAlbum = 1002, nStandort = 1003, nCDNr = "
               "1004, nInterpret = 1005, nJahr = 1006, nCodec = 1007, nFrequenz = 1008, "
               "nBitDatenrate = 1009, nMedium = 1010, nQuelle = 1011, nCover = 5, "
               "Liedlänge = 90061, SongNr = 7, Vorschaucover = zeroblob(70000) WHERE ID = 1")
        << oldAudioGrid() + QStringLiteral(" ORDER BY AudioMain_Part1.ID")
        << QStringLiteral("AudioMain") << QStringLiteral("|AudioGenre 1001|");
}

// A grid's view reads as its first part joined back to the entry table for
// the lookups stored after the preview cover, column for column, with its
// lookups, cover and lending set or not.
void TestGridViews::gridReadsAsItsTwoPartsJoined()
{
    QFETCH(QStringList, lookups);
    QFETCH(QString, fill);
    QFETCH(QString, joined);
    QFETCH(QString, view);
    QFETCH(QString, lookupShown);
    QStringList seeding;
    int id = 1000;
    for (const QString &name : lookups) {
        const QString valueColumn =
            column(QStringLiteral("SELECT name FROM pragma_table_info('%1') "
                                  "WHERE cid = 1")
                       .arg(name))
                .value(0);
        // The value repeats its column name and ID, as in "VideoGenre 1004", so a lookup joined to
        // the wrong table or column can't pass unnoticed. The counter is raised before use, so the
        // first ID is 1001.
        seeding << QStringLiteral("INSERT INTO %1 (ID, [%2]) VALUES (%3, '%4 %3')")
                       .arg(name, valueColumn)
                       .arg(++id)
                       .arg(valueColumn);
    }
    seeding << QStringLiteral("INSERT INTO tblCover (ID, Name) VALUES (5, 'Vorne')") << fill;
    QVERIFY(exec(seeding));
    const QStringList parts = rows(joined);
    // Without this check two failed statements would give two empty lists that compare as equal.
    // The checks below do the same for the content: they prove that lookups, lending and cover are
    // really filled in entry 1, the first row by ID.
    QCOMPARE(parts.size(), 2);
    QVERIFY(parts.at(0).contains(lookupShown));
    QVERIFY(parts.at(0).contains(QStringLiteral("|Bert|2024-03-01|")));
    QVERIFY(parts.at(0).endsWith(QStringLiteral("|Vorne")));
    // Compares cell by cell in column order, so a column that is moved, missing or added in the
    // view fails as well as a wrong value.
    QCOMPARE(rows(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(view)), parts);
}

// Each grid is read whole and for a single entry. The second form puts the ID condition outside a
// subquery, so SQLite has to carry it into the view without adding another read of the entry
// table.
void TestGridViews::gridReadsEachEntryOnce_data()
{
    QTest::addColumn<QString>("entryTable");
    QTest::addColumn<QString>("statement");
    QTest::newRow("video: the whole grid")
        << QStringLiteral("tblVideoMain")
        << QStringLiteral("SELECT ID, Filmtitel, Genre, FSK, Verliehen, Trailer FROM VideoMain");
    QTest::newRow("video: one entry's row")
        << QStringLiteral("tblVideoMain")
        << QStringLiteral("SELECT * FROM (SELECT ID, Filmtitel, Genre, FSK, Verliehen, Trailer "
                          "FROM VideoMain) WHERE ID = 1");
    QTest::newRow("audio: the whole grid")
        << QStringLiteral("tblAudioMain")
        << QStringLiteral("SELECT ID, Songtitel, Interpret, Genre, Verliehen, Codec, Cover "
                          "FROM AudioMain");
    QTest::newRow("audio: one entry's row")
        << QStringLiteral("tblAudioMain")
        << QStringLiteral("SELECT * FROM (SELECT ID, Songtitel, Interpret, Genre, Verliehen, "
                          "Codec, Cover FROM AudioMain) WHERE ID = 1");
}

// The grid's rows read each entry's row once: the columns the grid shows
// lie after the preview cover, and every read of the row walks the cover's
// pages to reach them.
void TestGridViews::gridReadsEachEntryOnce()
{
    QFETCH(QString, entryTable);
    QFETCH(QString, statement);
    const QStringList reads = entryReads(entryTable, statement);
    // No match at all fails too, which guards against a plan whose wording the pattern doesn't
    // recognise. The message lists the steps found.
    QVERIFY2(reads.size() == 1, qPrintable(reads.join(QLatin1String("; "))));
}

// Supplies main() and runs the slots. The .moc file has to be included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TestGridViews)
#include "tst_gridviews.moc"
