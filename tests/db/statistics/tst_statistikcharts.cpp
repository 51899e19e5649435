/*
 * Checks the top ten statistics charts against tables filled with known counts, and the listing
 * that offers those charts. One table-driven test seeds a fresh database for each row of its data,
 * asks chartStatement for the SQL, and runs it both through readChartRows and directly, so that
 * the cut to ten rows is seen apart from the ties the SQL keeps. The other tests cover empty
 * tables, an invalid connection, and the agreement between the codes chartEntries lists and the
 * codes chartStatement accepts. The seed lists and their expected results belong together: a
 * changed count in one needs the matching change in the other.
 */
#include "db/dberror.h"
#include "db/statistics/statistikcharts.h"
#include "statistiktestsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace StatistikCharts;

// QTest keeps the cells of its data tables in QVariants, so the enum has to be known to the meta
// type system for addColumn<Module> and QFETCH. The macro must stand at global scope, outside any
// namespace.
Q_DECLARE_METATYPE(StatistikCharts::Module)

namespace {

// One value and how many rows are to carry it. The same type serves as input, where count is the
// number of rows inserted, and as expected result, where it is the counter the chart must show.
struct Seed
{
    // A text or a whole number for a year, so that one pair of loops can seed both kinds of chart.
    QVariant value;
    int count;
};

// Twelve values; three share the tenth place, and only the
// alphabetically first of them makes the top ten. "omega" is "Omega" in
// other letters and adds to it.
const QList<Seed> textSeeds = {{QStringLiteral("Omega"), 12},       {QStringLiteral("Beta"), 11},
                               {QStringLiteral("Zeta"), 10},        {QStringLiteral("Delta"), 9},
                               {QStringLiteral("Kappa"), 8},        {QStringLiteral("Gamma"), 7},
                               {QStringLiteral("Lambda"), 6},       {QStringLiteral("Sigma"), 5},
                               {QStringLiteral("Ypsilon"), 4},      {QStringLiteral("Tau"), 3},
                               {QStringLiteral("Alpha O'Neil"), 3}, {QStringLiteral("Mu"), 3},
                               {QStringLiteral("omega"), 2}};
// The expected text chart, in order. Omega has 12 + 2 = 14 because the two spellings are counted
// as one. Tau, Alpha O'Neil and Mu have 3 each; Alpha O'Neil sorts first and takes the tenth
// place. Its apostrophe also passes through the seeding and the query.
const QList<Seed> textTop = {{QStringLiteral("Omega"), 14},  {QStringLiteral("Beta"), 11},
                             {QStringLiteral("Zeta"), 10},   {QStringLiteral("Delta"), 9},
                             {QStringLiteral("Kappa"), 8},   {QStringLiteral("Gamma"), 7},
                             {QStringLiteral("Lambda"), 6},  {QStringLiteral("Sigma"), 5},
                             {QStringLiteral("Ypsilon"), 4}, {QStringLiteral("Alpha O'Neil"), 3}};

// The same shape with numbers: twelve different years, of which 2003, 1960 and 1980 share the
// tenth place with 3 each. The smallest, 1960, has to win, so the tie is settled by the value and
// not by the order of insertion, where 2003 comes first.
const QList<Seed> yearSeeds = {{2004, 12}, {1990, 11}, {2010, 10}, {1985, 9}, {2001, 8}, {1999, 7},
                               {2020, 6},  {1970, 5},  {2015, 4},  {2003, 3}, {1960, 3}, {1980, 3}};
const QList<Seed> yearTop = {{2004, 12}, {1990, 11}, {2010, 10}, {1985, 9}, {2001, 8},
                             {1999, 7},  {2020, 6},  {1970, 5},  {2015, 4}, {1960, 3}};

} // namespace

class tst_StatistikCharts : public QObject
{
    Q_OBJECT

private slots:
    void topTen_data();
    void topTen();
    void emptyCategoryGivesNoRows();
    void closedConnectionFails();
    void everyListedEntryHasAStatement_data();
    void everyListedEntryHasAStatement();
};

void tst_StatistikCharts::topTen_data()
{
    // A lookup chart names the lookup table and value column, and the
    // referring table and its key column. A column chart of the DVD
    // archive names only the column of tblDVDArchivMain ("" for the
    // referring table). skipEmpty: empty texts and NULLs are not counted.
    QTest::addColumn<Module>("module");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("valueTable");
    QTest::addColumn<QString>("valueColumn");
    QTest::addColumn<QString>("refTable");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<bool>("years");
    QTest::addColumn<bool>("onArchiv");
    QTest::addColumn<bool>("skipEmpty");

    // Fills one data row for a chart that counts references to a lookup table. onArchiv and
    // skipEmpty are fixed to false here: these charts read the main database, and skipEmpty is
    // looked at only in the branch for column charts.
    const auto lookup = [](const char *name, Module m, int code, const char *l, const char *v,
                           const char *r, const char *k, bool years = false) {
        QTest::newRow(name) << m << code << QString::fromUtf8(l) << QString::fromUtf8(v)
                            << QString::fromUtf8(r) << QString::fromUtf8(k) << years << false
                            << false;
    };
    lookup("audio genres", Module::Audio, 1, "tblAudioGenre", "AudioGenre", "tblAudioMain",
           "nGenre");
    lookup("audio media", Module::Audio, 2, "tblMedium", "Medium", "tblAudioMain", "nMedium");
    lookup("audio artists", Module::Audio, 3, "tblInterpret", "Interpret", "tblAudioMain",
           "nInterpret");
    lookup("audio years", Module::Audio, 4, "tblJahr", "Jahr", "tblAudioMain", "nJahr", true);
    lookup("audio codecs", Module::Audio, 5, "tblAudioCodec", "Codec", "tblAudioMain", "nCodec");
    lookup("video genres", Module::Video, 1, "tblVideoGenre", "VideoGenre", "tblVideoMain",
           "nVideoGenre");
    lookup("video media", Module::Video, 2, "tblMedium", "Medium", "tblVideoMain", "nMedium");
    lookup("video ratings", Module::Video, 3, "tblFSK", "FSK", "tblVideoMain", "nFSK");
    lookup("video years", Module::Video, 4, "tblJahr", "Jahr", "tblVideoMain", "nJahr", true);
    lookup("video actors", Module::Video, 5, "tblSchauspieler", "Schauspieler",
           "tblVideoSchauspieler", "IDSchauspieler");
    lookup("video countries", Module::Video, 6, "tblHerstellungsland", "Herstellungsland",
           "tblVideoHerstellungsland", "IDHerstellungsland");
    lookup("video studios", Module::Video, 7, "tblStudio", "Studio", "tblVideoStudio", "IDStudio");
    lookup("video ownership", Module::Video, 8, "tblBesitzstatus", "Besitzstatus", "tblVideoMain",
           "nBesitzstatus");
    lookup("video picture formats", Module::Video, 9, "tblBildformat", "Bildformat",
           "tblVideoBildformat", "IDBildformat");
    lookup("video sound formats", Module::Video, 10, "tblTonformat", "Tonformat",
           "tblVideoTonformat", "IDTonformat");
    lookup("video video codecs", Module::Video, 11, "tblVideoCodec", "Codec", "tblVideoMain",
           "nVideoCodec");
    lookup("video audio codecs", Module::Video, 12, "tblAudioCodec", "Codec", "tblVideoMain",
           "nAudioCodec");
    lookup("cover categories", Module::Cover, 1, "tblCoverKategorie", "Kategorie", "tblCover",
           "nCoverKategorie");
    lookup("cover types", Module::Cover, 2, "tblCoverTyp", "CoverTyp", "tblCover", "nCoverTyp");
    lookup("my dvds ownership", Module::DVDArchiv, 8, "tblBesitzstatus", "Besitzstatus",
           "tblDVDArchivMain", "nBesitzstatus");

    // Fills one data row for a chart that groups a column of the table itself. The two empty
    // strings leave refTable empty, which is what makes topTen take its column branch.
    const auto column = [](const char *name, int code, const char *c, bool years, bool onArchiv,
                           bool skipEmpty) {
        QTest::newRow(name) << Module::DVDArchiv << code << QStringLiteral("tblDVDArchivMain")
                            << QString::fromUtf8(c) << QString() << QString() << years << onArchiv
                            << skipEmpty;
    };
    column("archive ratings", 1, "FSK", false, true, true);
    column("archive genres", 2, "Genre", false, true, true);
    column("archive years", 3, "Jahr", true, true, true);
    // The one column chart without skipEmpty: no blank rows are seeded for it, so this test says
    // nothing about how it counts them.
    column("archive media", 4, "Medium", false, true, false);
    column("my dvds ratings", 5, "FSK", false, false, true);
    column("my dvds genres", 6, "Genre", false, false, true);
    column("my dvds years", 7, "Jahr", true, false, true);
}

// Seeds the table or tables of one chart, reads the chart and compares it place by place with the
// expected list. The code path depends on two columns: refTable decides how rows are seeded, years
// decides which seed and result lists are used.
void tst_StatistikCharts::topTen()
{
    QFETCH(Module, module);
    QFETCH(int, code);
    QFETCH(QString, valueTable);
    QFETCH(QString, valueColumn);
    QFETCH(QString, refTable);
    QFETCH(QString, keyColumn);
    QFETCH(bool, years);
    QFETCH(bool, onArchiv);
    QFETCH(bool, skipEmpty);

    StatistikFiles files;
    QVERIFY(files.open());
    ChartStatement statement;
    QVERIFY(chartStatement(module, code, statement));
    QCOMPARE(statement.onArchiv, onArchiv);
    // The statement itself says which file it belongs to. Its flag was compared with the data row
    // just before, so seeding and reading use the same connection.
    const QSqlDatabase db = onArchiv ? StatistikFiles::archiv() : StatistikFiles::main();
    Seeder seed{db};

    const QList<Seed> &seeds = years ? yearSeeds : textSeeds;
    if (!refTable.isEmpty()) {
        for (const Seed &s : seeds) {
            // The lookup row has to come first, since its id is what the referring rows store. An
            // id of 0 counts as a failed insert.
            const int id = seed.lookup(valueTable, valueColumn, s.value);
            QVERIFY(id);
            for (int i = 0; i < s.count; ++i)
                QVERIFY(seed.reference(refTable, keyColumn, id));
        }
        // A value nobody uses, and references without a value.
        QVERIFY(
            seed.lookup(valueTable, valueColumn, years ? QVariant(1900) : QVariant("Unbenutzt")));
        // Twenty is more than the largest real count, 14 for texts and 12 for years. If NULL keys
        // were counted, they would take the first place and the comparison below would fail.
        for (int i = 0; i < 20; ++i)
            QVERIFY(seed.reference(refTable, keyColumn, QVariant()));
    } else {
        for (const Seed &s : seeds) {
            for (int i = 0; i < s.count; ++i)
                QVERIFY(seed.column(valueTable, valueColumn, s.value));
        }
        // Blank rows are added for charts that must leave them out. A text chart gets 20 NULLs and
        // 20 empty strings, a year chart just the 20 NULLs; either group would outnumber the
        // largest real count.
        if (skipEmpty) {
            for (int i = 0; i < 20; ++i) {
                QVERIFY(seed.column(valueTable, valueColumn, QVariant()));
                if (!years)
                    QVERIFY(seed.column(valueTable, valueColumn, QStringLiteral("")));
            }
        }
    }

    QList<ChartRow> rows;
    ErrPair err;
    QVERIFY2(
        readChartRows(db, statement, rows, err, QStringLiteral("tst"), QStringLiteral("topTen")),
        qPrintable(err.strErrDescr));
    const QList<Seed> &expected = years ? yearTop : textTop;
    // Has to hold before the loop below, which indexes both lists with the same i.
    QCOMPARE(rows.size(), expected.size());

    // The statement itself keeps the two values tied with the tenth (Jet's
    // TOP 10); the chart reads the first ten.
    QSqlQuery all(db);
    QVERIFY(all.prepare(statement.sql));
    for (const QVariant &value : statement.values)
        all.addBindValue(value);
    QVERIFY2(all.exec(), qPrintable(all.lastError().text()));
    int statementRows = 0;
    while (all.next())
        ++statementRows;
    // Twelve different values were seeded and the ninth place has 4, so the three values with 3
    // all belong to the tied tenth place: 9 + 3 = 12 rows, two more than the chart shows.
    QCOMPARE(statementRows, ChartTop + 2);
    // The place goes into the failure text, counted from 1. Texts are compared without regard to
    // case because the group of "Omega" and "omega" may be shown in either spelling; years are
    // compared as numbers.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString at = QStringLiteral("place %1").arg(i + 1);
        if (years)
            QVERIFY2(rows[i].data.toInt() == expected[i].value.toInt(), qPrintable(at));
        else
            QVERIFY2(rows[i].data.toString().compare(expected[i].value.toString(),
                                                     Qt::CaseInsensitive) == 0,
                     qPrintable(at + QStringLiteral(": ") + rows[i].data.toString()));
        QVERIFY2(rows[i].counter == expected[i].count, qPrintable(at));
    }
}

void tst_StatistikCharts::emptyCategoryGivesNoRows()
{
    StatistikFiles files;
    QVERIFY(files.open());
    for (Module m : {Module::Audio, Module::Video, Module::Cover}) {
        ChartStatement statement;
        QVERIFY(chartStatement(m, 1, statement));
        // The list starts with a row in it, so the check for an empty list also proves that
        // readChartRows drops what the caller's list held before. No rows is a success, not an
        // error.
        QList<ChartRow> rows{ChartRow{1, 1}};
        ErrPair err;
        QVERIFY(readChartRows(StatistikFiles::main(), statement, rows, err, QStringLiteral("tst"),
                              QStringLiteral("x")));
        QVERIFY(rows.isEmpty());
    }
}

void tst_StatistikCharts::closedConnectionFails()
{
    ChartStatement statement;
    QVERIFY(chartStatement(Module::DVDArchiv, 2, statement));
    QList<ChartRow> rows;
    ErrPair err;
    // A default-constructed QSqlDatabase is an invalid connection. The call has to return false
    // and fill err, and the module and function names handed in have to end up at the end of the
    // description.
    QVERIFY(!readChartRows(QSqlDatabase(), statement, rows, err, QStringLiteral("frmStatistik"),
                           QStringLiteral("GetAndSetChartData")));
    QCOMPARE(err.lngErrNo, DbError::ClosedObject);
    QVERIFY(err.strErrDescr.endsWith(
        QStringLiteral(" (Modul frmStatistik - Function GetAndSetChartData)")));

    // Starts at a value other than 0 so that the last check shows the count being reset on
    // failure, not merely left alone.
    qint64 count = 42;
    QVERIFY(!readArchivCount(QSqlDatabase(), count, err, QStringLiteral("frmStatistik"),
                             QStringLiteral("GetDVDArchivCounts")));
    QCOMPARE(count, 0);
}

void tst_StatistikCharts::everyListedEntryHasAStatement_data()
{
    QTest::addColumn<Module>("module");
    QTest::addColumn<bool>("managesMyDVDs");
    QTest::addColumn<QList<int>>("codes");
    // The codes stand in the order the entries are listed, which need not be numeric: here chart 2
    // comes last.
    QTest::newRow("audio") << Module::Audio << false << QList<int>{1, 3, 4, 5, 2};
    QTest::newRow("video") << Module::Video << false
                           << QList<int>{7, 3, 1, 4, 6, 5, 8, 9, 10, 11, 12, 2};
    QTest::newRow("cover") << Module::Cover << false << QList<int>{1, 2};
    QTest::newRow("archive only") << Module::DVDArchiv << false << QList<int>{1, 2, 3, 4};
    // With managesMyDVDs set, the archive module lists the charts 5 to 8 after its first four; the
    // row above expects them to be absent without it.
    QTest::newRow("archive and my dvds")
        << Module::DVDArchiv << true << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
}

void tst_StatistikCharts::everyListedEntryHasAStatement()
{
    QFETCH(Module, module);
    QFETCH(bool, managesMyDVDs);
    QFETCH(QList<int>, codes);

    QList<int> listed;
    // Each listed code must yield a statement, otherwise a user could pick an entry that has no
    // chart behind it.
    for (const ChartEntry &entry : chartEntries(module, managesMyDVDs)) {
        listed << entry.code;
        ChartStatement statement;
        QVERIFY2(chartStatement(module, entry.code, statement), qPrintable(entry.german));
        // Only the archive's own charts read the archive file.
        QCOMPARE(statement.onArchiv, module == Module::DVDArchiv && entry.code <= 4);
    }
    // Comparing whole lists checks order, missing entries and duplicates at once.
    QCOMPARE(listed, codes);
    ChartStatement none;
    // The code 99 appears in none of the data rows, so it stands for an unknown chart and has to
    // be refused with false.
    QVERIFY(!chartStatement(module, 99, none));
}

QTEST_GUILESS_MAIN(tst_StatistikCharts)
#include "tst_statistikcharts.moc"
