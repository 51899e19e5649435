/*
 * Checks how one DVD record travels from the catalogue into report fields and into HTML text. The
 * tests that need data call seed() first, which opens a new catalogue and fills it with four
 * records, then load one of them by ID through ensureLoaded() and hand the result to the static
 * report functions. Field output lands in a RecordingSink, where names, type codes and order can
 * be compared; HTML output is compared as a string and also parsed. The fixture is dropped after
 * every data row, so rows cannot see each other's changes, while the temporary folder lives as
 * long as the test object.
 */
#include "common/commonfixture.h"
#include "reportsink.h"
#include "views/reportdata/dvdarchivreportdata.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

using namespace ReportData;

namespace {

// Lending source whose load takes the main connection down and then reports failure, so that
// failedLoads() can provoke an error in the middle of loading a record.
class BreakingLending : public LendingSource
{
public:
    bool load(qint32, qint64, const QString &, LendingState &) override
    {
        // The second argument false fetches the connection as it stands; the default would open it
        // first if it were closed.
        QSqlDatabase::database(g_conMainDB, false).close();
        return false;
    }
};

// Runs a fragment through xmllint and returns the parser's messages in why, so a failed check can
// print them.
bool validHtml(const QString &html, QString &why)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--html"), QStringLiteral("--noout"), QStringLiteral("-")});
    // The fragment gets a doctype, a title and a body because the parser is given a whole
    // document; messages then concern the fragment and not a missing frame.
    p.write((QStringLiteral("<!DOCTYPE html><html><head><title>t</title></head><body>") + html +
             QStringLiteral("</body></html>"))
                .toUtf8());
    // Closing the channel sends end of input. Without it xmllint would go on waiting on "-" and
    // the wait below would run into its timeout.
    p.closeWriteChannel();
    p.waitForFinished();
    why = QString::fromUtf8(p.readAllStandardError());
    // Both conditions count: a message on the error channel fails the fragment even when the exit
    // code is 0.
    return p.exitCode() == 0 && why.isEmpty();
}

} // namespace

// The report data of My DVDs over a seeded catalogue: the load, the 40
// report fields with their rating, region and extras rules, and the HTML
// placeholders.
class tst_DVDArchivReportData : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CommonFixture> fixture;
    QTemporaryDir temp;

    // Opens a new catalogue and fills in the records 0, 5, 6 and 7. Only the exact text "DE" gives
    // the German schema, any other gives the English one. The table and column names in the
    // statements are the same for both.
    bool seed(const QString &language)
    {
        fixture = std::make_unique<CommonFixture>();
        if (!fixture->openCatalogue(language == QLatin1String("DE") ? Schema::Language::German
                                                                    : Schema::Language::English))
            return false;
        // The order matters: the lookup rows 901 come first, and foreign keys are off only while
        // the DVDs are inserted, because record 5 points to status 9999, which does not exist.
        // Record 6 names a borrower, but its DVD-Archiv loan is marked returned (-1) and its open
        // loan belongs to the category Video, so it must count as not lent.
        return CommonFixture::exec(
            g_conMainDB,
            {"INSERT INTO tblDVDArchivStandort (ID, Standort) VALUES (901, 'Regal 3')",
             "INSERT INTO tblBesitzstatus (ID, Besitzstatus) VALUES (901, 'Bestellt')",
             "INSERT INTO tblLeiher (ID, Person) VALUES (901, 'Carla')",
             "INSERT INTO tblDVDArchivMain (ID, Titel, Indiziert, Schreibgeschützt, ErfasstAm) "
             "VALUES (0, 'Null', 0, 0, '2024-01-02')",
             "PRAGMA foreign_keys = OFF",
             "INSERT INTO tblDVDArchivMain (ID, Titel, FSK, Länge, Schauspieler, Extras, "
             "Indiziert, DVDAnzahl, Regionalcode, Medium, FilmNr, Bemerkung, Bewertung, "
             "Schreibgeschützt, ErfasstAm, DVDVö, nStandort, nBesitzstatus, nVerliehen, Jahr) "
             "VALUES (5, 'Alien', '16', 85, 'X, Y, Z', 'A, B, C', -1, 2, '2', 'DVD', 42, "
             "'eins\r\nzwei', 90, 0, '2024-03-02', '2001-05-06', 901, 9999, 901, 1979), "
             "(6, 'Up', 'o. A.', 0, NULL, NULL, 0, 1, 'A', NULL, NULL, NULL, 0, 0, "
             "'2024-03-02', NULL, NULL, 901, 901, NULL), "
             "(7, '<i>&amp; $Jahr</i>', 'jk/spio', 0, NULL, NULL, 0, 1, NULL, NULL, NULL, NULL, "
             "0, 0, '2024-03-02', NULL, NULL, NULL, NULL, 2000)",
             "PRAGMA foreign_keys = ON",
             "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, Bis, Zurück) "
             "VALUES (901, 5, 'DVD-Archiv', '2024-05-01', '2024-06-01', 0), "
             "(901, 6, 'DVD-Archiv', '2024-05-01', '2024-06-01', -1), "
             "(901, 6, 'Video', '2024-05-01', '2024-06-01', 0)"});
    }

    // Time format 1 prints a runtime of 85 as "1:25 Std.", format 0 as "85 Min.". Fields not set
    // here keep the defaults of ReportContext.
    ReportContext context(int timeFormat = 1) const
    {
        ReportContext ctx;
        ctx.tempFolder = temp.path();
        ctx.timeFormat = timeFormat;
        return ctx;
    }

private slots:
    // Dates of the lending records follow the regional settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Qt Test calls this after every data row, not just after every function, so each seed()
    // starts without an older fixture.
    void cleanup() { fixture.reset(); }

    void load_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("timeFormat");
        QTest::addColumn<QStringList>("expected");
        // ID 0 is a valid key and must not be taken for "no record". Its NULL columns give empty
        // texts, except the runtime, which becomes "0:00 Std.".
        QTest::newRow("ID 0, keys NULL")
            << "DE"
            << "0" << 1
            << QStringList{
                   "ID=0",          "Titel=Null",           "FSK=",           "Länge=0:00 Std.",
                   "Standort=",     "Besitzstatus=",        "Verliehen=",     "Extras=",
                   "Regionalcode=", "ErfasstAm=02.01.2024", "Indiziert=false"};
        // Status 9999 has no lookup row: the field stays empty and the load still succeeds. A
        // numeric region gets a prefix, "2" to "RC-2", and the extras are split at their commas
        // into lines.
        QTest::newRow("rules, lent, dangling status") << "DE"
                                                      << "5" << 1
                                                      << QStringList{"FSK=FSK-16",
                                                                     "Länge=1:25 Std.",
                                                                     "Schauspieler=X, Y, Z",
                                                                     "Extras=A\r\nB\r\nC",
                                                                     "Regionalcode=RC-2",
                                                                     "Standort=Regal 3",
                                                                     "Besitzstatus=",
                                                                     "Verliehen=Carla",
                                                                     "VerliehenAm=01.05.2024",
                                                                     "VerliehenBis=01.06.2024",
                                                                     "DVDVö=06.05.2001",
                                                                     "Jahr=1979",
                                                                     "FilmNr=42",
                                                                     "Medium=DVD",
                                                                     "BewertungFilm=90",
                                                                     "DVDAnzahl=2",
                                                                     "Indiziert=true"};
        // The English schema changes the field names only; values such as "FSK-16" and "85 Min."
        // keep their German form.
        QTest::newRow("English, minutes")
            << "EN"
            << "5" << 0
            << QStringList{"Rating=FSK-16", "Runtime=85 Min.", "Region=RC-2",
                           "OwnshipStatus=", "Loaned=Carla"};
        // "o. A." becomes "ohne", and a letter region stays without the "RC-" prefix that a number
        // gets. The borrower is empty although the record's key is set, since only an open loan of
        // the category DVD-Archiv counts.
        QTest::newRow("o. A., letter region, lent without open row")
            << "DE"
            << "6" << 1
            << QStringList{"FSK=ohne", "Regionalcode=A",
                           "Verliehen=", "VerliehenBis=", "Besitzstatus=Bestellt"};
        QTest::newRow("JK/SPIO") << "DE"
                                 << "7" << 1 << QStringList{"FSK=JK-SPIO"};
    }
    void load()
    {
        QFETCH(QString, language);
        QFETCH(QString, id);
        QFETCH(int, timeFormat);
        QFETCH(QStringList, expected);
        QVERIFY(seed(language));
        DVDArchivReportData data;
        ErrPair err;
        QVERIFY(data.ensureLoaded(id, QString(), err));
        RecordingSink sink;
        QVERIFY(
            DVDArchivReport::SetValues4Report(sink, true, data.record(), context(timeFormat), err));
        // The full count guards against fields added or lost, which the partial lists of expected
        // values would not notice.
        QCOMPARE(sink.entries.size(), 40);
        for (const QString &e : expected) {
            // An entry has the form "Name=Value" and is cut at the first "=", so a value may
            // contain further ones. Comparing the rebuilt entry puts the field name into a failure
            // message.
            const QString name = e.section(QLatin1Char('='), 0, 0);
            QCOMPARE(name + QLatin1Char('=') + sink.value(name), e);
        }
        // Only the path is compared, for example CoverPreview5.jpg in the temporary folder;
        // whether a file exists there is not looked at.
        QCOMPARE(sink.value(QStringLiteral("Cover")),
                 QDir(temp.path())
                     .filePath(QStringLiteral("CoverPreview") + id + QStringLiteral(".jpg")));
    }

    void declarations_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("last");
        QTest::newRow("de") << "de"
                            << QStringList{"ErfasstAm", "Verliehen", "VerliehenAm", "VerliehenBis",
                                           "Trailer"};
        // "xx" stands for a language other than "de" and must fall back to the English names.
        QTest::newRow("en") << "xx"
                            << QStringList{"AddedOn", "Loaned", "LoanedOn", "LoanedUntil",
                                           "Trailer"};
    }
    void declarations()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, last);
        // The language is set directly in the global, so this test needs no catalogue and does not
        // call seed().
        g_strDBLanguage = language;
        RecordingSink samples;
        DVDArchivReport::objPrint_DefineReportFields(samples, false, context());
        // Both lists have to be emptied before the first field is declared.
        QCOMPARE(samples.calls.mid(0, 2), (QStringList{"clearFields", "clearVariables"}));
        QCOMPARE(samples.entries.size(), 40);
        // Index 35 starts the last five of the 40 fields, which makes their order part of the
        // check.
        QCOMPARE(samples.names().mid(35), last);
        QCOMPARE(samples.code(last.at(0)), CodeText);
        QCOMPARE(samples.value(last.at(0)), language == QLatin1String("de")
                                                ? QStringLiteral("14.10.2005")
                                                : QStringLiteral("04.10.2007"));
        RecordingSink values;
        ErrPair err;
        QVERIFY(DVDArchivReport::SetValues4Report(values, false, DVDArchivReportRecord{}, context(),
                                                  err));
        // Sample declaration and real values must yield the same names in the same order, even for
        // an empty record.
        QCOMPARE(values.names(), samples.names());
        // Picks positions 0, 2 and 3, the three dates, and leaves out the borrower and the
        // trailer. A missing date keeps the date type with an empty value, whereas the sample of
        // the first one is declared as text.
        for (const QString &date : last.mid(0, 1) + last.mid(2, 2)) {
            QCOMPARE(values.code(date), CodeDate);
            QCOMPARE(values.value(date), QString());
        }
    }

    // A failed load must leave the previously loaded record untouched, both when the ID is unknown
    // and when the connection breaks on the way.
    void failedLoads()
    {
        QVERIFY(seed(QStringLiteral("DE")));
        DVDArchivReportData data;
        ErrPair err;
        QVERIFY(data.ensureLoaded(QStringLiteral("5"), QString(), err));
        QVERIFY(!data.ensureLoaded(QStringLiteral("404"), QString(), err));
        QVERIFY(err.strErrDescr.endsWith(
            QStringLiteral(" (Modul ctlDVDArchiv - Function LoadCurrentReportExportData)")));
        QCOMPARE(data.record().lngID, 5);
        QCOMPARE(data.record().strTitel, QStringLiteral("Alien"));

        DVDArchivReportData broken(std::make_unique<BreakingLending>());
        // Record 0 has no borrower and has to load even with the breaking source; it is the state
        // that must survive the next failure.
        QVERIFY(broken.ensureLoaded(QStringLiteral("0"), QString(), err));
        int restarts = 0;
        // The callback only counts. It reopens nothing, which is why the connection is opened by
        // hand further down.
        broken.restartDBConnection = [&] { ++restarts; };
        err.clear();
        QVERIFY(!broken.ensureLoaded(QStringLiteral("5"), QString(), err));
        QCOMPARE(restarts, 1);
        QCOMPARE(broken.record().lngID, 0);
        QCOMPARE(broken.record().strTitel, QStringLiteral("Null"));
        // Record 5 has the rating 16, so an empty rating shows that none of its values slipped
        // into the kept record.
        QCOMPARE(broken.record().strFSK, QString());
        // The failed ID is asked for again: it loads again, not the old row.
        QVERIFY(QSqlDatabase::database(g_conMainDB, false).open());
        DVDArchivReportData again;
        QVERIFY(again.ensureLoaded(QStringLiteral("5"), QString(), err));
        QCOMPARE(again.record().strTitel, QStringLiteral("Alien"));
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("detailsTemplate");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("expected");
        // "$titelmitlink" is matched regardless of case, and as a whole, although "$Titel" is its
        // beginning. Line breaks in the remark become <br>, each extra gets a "- " in front, and
        // the flag reads "Wahr" where the report field has "true".
        QTest::newRow("list row, details on")
            << "DE"
            << "5" << true << false
            << "<p>$titelmitlink|$Titel|$FSK|$Regionalcode|$Extras|$Bemerkung|$Indiziert</p>"
            << "<p><a href='Details/5.html' target='_blank'>Alien</a>|Alien|FSK-16|RC-2|- "
               "A<br>- B<br>- C|eins<br>zwei|Wahr</p>";
        // On the details page itself the title is not linked, while $DetailLink still gives the
        // path. $VerliehenAm must not be read as $Verliehen followed by "Am", which would give
        // "CarlaAm".
        QTest::newRow("details page")
            << "DE"
            << "5" << true << true << "<p>$TitelMitLink $DetailLink $VerliehenAm $Verliehen</p>"
            << "<p>Alien Details/5.html 01.05.2024 Carla</p>";
        // An empty rating shows as "Blind" in the list, and without details pages the link target
        // is "#".
        QTest::newRow("Blind, details off")
            << "DE"
            << "0" << false << false << "<p>$FSK <a href='$DetailLink'>$ID</a> [$Extras]</p>"
            << "<p>Blind <a href='#'>0</a> []</p>";
        QTest::newRow("no Blind on details") << "DE"
                                             << "0" << false << true << "<p>[$FSK]</p>"
                                             << "<p>[]</p>";
        // The title is escaped, so its "&amp;" turns into "&amp;amp;". The "$Jahr" inside it stays
        // as text while the template's own becomes 2000: inserted values must not be searched for
        // placeholders again.
        QTest::newRow("hostile title") << "DE"
                                       << "7" << false << false << "<p>$Titel $Jahr $FSK</p>"
                                       << "<p>&lt;i&gt;&amp;amp; $Jahr&lt;/i&gt; 2000 JK-SPIO</p>";
        // "$FSK" is no field name in the English catalogue, and an unknown placeholder stays in
        // the text unchanged.
        QTest::newRow("English") << "EN"
                                 << "6" << false << false
                                 << "<p>$Rating $Region $FSK $OwnshipStatus</p>"
                                 << "<p>ohne A $FSK Bestellt</p>";
    }
    void placeholders()
    {
        QFETCH(QString, language);
        QFETCH(QString, id);
        QFETCH(bool, details);
        QFETCH(bool, detailsTemplate);
        QFETCH(QString, templ);
        QFETCH(QString, expected);
        QVERIFY(seed(language));
        DVDArchivReportData data;
        ErrPair err;
        QVERIFY(data.ensureLoaded(id, QString(), err));
        ReportContext ctx = context();
        ctx.detailsPages = details;
        const QString html =
            DVDArchivReport::SetValues4Export(templ, QString(), detailsTemplate, data, ctx);
        QCOMPARE(html, expected);
        QString why;
        // Besides matching the expected text, the result has to parse without a message, so an
        // error in the expectation itself is noticed too.
        QVERIFY2(validHtml(html, why), qPrintable(why));
    }

    // The cover beside the pages: a GIF cover is renamed, an entry without
    // one gets the placeholder picture; both under ".gif".
    void exportCovers()
    {
        QVERIFY(seed(QStringLiteral("DE")));
        QVERIFY(CommonFixture::exec(
            g_conMainDB, {"UPDATE tblDVDArchivMain SET Cover = X'474946383961' WHERE ID = 5"}));
        QTemporaryDir res, out;
        // The placeholder picture is the only file in the resources folder; record 0 has no cover
        // and must get its copy from here.
        QVERIFY(writeFile(res.filePath(QStringLiteral("blank_cover.gif")), "GIF89a-blank"));
        ReportContext ctx = context();
        ctx.resourcesFolder = res.path();
        DVDArchivReportData data;
        ErrPair err;
        QStringList names;
        for (const QString &id : {QStringLiteral("5"), QStringLiteral("0")}) {
            QVERIFY(data.ensureLoaded(id, QString(), err));
            // The path passed in ends in ".jpg", yet the text for $Cover is the bare file name
            // with the ending actually written, "5.gif" for record 5.
            names << DVDArchivReport::SetValues4Export(QStringLiteral("$Cover"),
                                                       out.filePath(id + ".jpg"), false, data, ctx);
        }
        QCOMPARE(names, (QStringList{QStringLiteral("5.gif"), QStringLiteral("0.gif")}));
        // The listing is sorted by name, hence 0 before 5, unlike the order of loading above.
        // Being complete, it also proves that no ".jpg" is left behind.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("0.gif"), QStringLiteral("5.gif")}));
    }
};

// Starts the tests with a core application only, so they run without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_DVDArchivReportData)
#include "tst_dvdarchivreportdata.moc"
