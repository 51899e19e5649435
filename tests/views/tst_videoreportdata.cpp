/*
 * Seeds a catalogue with four films and checks what the video report code reads from it and
 * prints. A test usually calls seed(), loads one film by ID into a VideoReportData, then passes
 * the record to SetValues4Report with a recording sink or the loaded object to SetValues4Export
 * with a template, and compares the text. The fixture is the state these steps share, so seed()
 * has to run before any load. One test works without a catalogue and compares the declared fields
 * with the filled ones. Another types a running time into the real video view first, so that
 * saving and printing are checked together.
 */
#include "common/commonfixture.h"
#include "reportsink.h"
#include "views/reportdata/videoreportdata.h"
#include "views/video/ctlvideo.h"

#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

using namespace ReportData;

namespace {

// Lending source that closes the main connection in the middle of a load and then reports failure.
// failedLoads() uses it to see how the loader behaves when the database goes away after part of
// the film has been read.
class BreakingLending : public LendingSource
{
public:
    bool load(qint32, qint64, const QString &, LendingState &) override
    {
        // The false argument fetches the handle without opening the connection. Closing through
        // this handle affects all users of the connection, since QSqlDatabase objects of one name
        // share it.
        QSqlDatabase::database(g_conMainDB, false).close();
        return false;
    }
};

// Wraps the fragment in a complete document, because xmllint parses whole pages, and pipes it in
// through standard input. Any text on standard error counts as a failure, even with exit code 0,
// and is handed back in why for the test message.
bool validHtml(const QString &html, QString &why)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--html"), QStringLiteral("--noout"), QStringLiteral("-")});
    p.write((QStringLiteral("<!DOCTYPE html><html><head><title>t</title></head><body>") + html +
             QStringLiteral("</body></html>"))
                .toUtf8());
    // Signals end of input. Without it xmllint would go on waiting for more text and
    // waitForFinished() would run into its timeout.
    p.closeWriteChannel();
    p.waitForFinished();
    why = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode() == 0 && why.isEmpty();
}

} // namespace

// The video report data over a seeded catalogue: lookups, link lists,
// lending, the 55 report fields and the HTML placeholders.
class tst_VideoReportData : public QObject
{
    Q_OBJECT

private:
    // Owns the open catalogue of the running test: created by seed(), released by cleanup().
    std::unique_ptr<CommonFixture> fixture;
    // Folder that context() passes on as tempFolder; the expected Cover path in load() is built
    // from it. It lasts as long as the test object, so it is shared by all tests.
    QTemporaryDir temp;

    // Opens a new catalogue and fills it, returning false if either step fails. The comparison is
    // case-sensitive: "DE" gives the German catalogue and any other value the English one. The
    // inserts use the German table names in both cases.
    bool seed(const QString &language)
    {
        fixture = std::make_unique<CommonFixture>();
        if (!fixture->openCatalogue(language == QLatin1String("DE") ? Schema::Language::German
                                                                    : Schema::Language::English))
            return false;
        // Film 10 has a title and flags but no keys. Film 11 fills nearly everything, with medium
        // 9999 that is not inserted here. Film 12 names a lender, but its Video loan is returned
        // (-1) and the open row (0) belongs to Audio. Film 13 has markup, quotes and a placeholder
        // in its title. The subtitle links go in as 902, 901, so the expected "Englisch, Deutsch"
        // is neither ID order nor alphabetical order.
        return CommonFixture::exec(
            g_conMainDB,
            {"INSERT INTO tblSchauspieler (ID, Schauspieler) VALUES (901, 'Zoe'), (902, 'Adam'), "
             "(903, 'Mia')",
             "INSERT INTO tblSprache (ID, Sprache) VALUES (901, 'Deutsch'), (902, 'Englisch')",
             "INSERT INTO tblFSK (ID, FSK) VALUES (901, 'jk/spio'), (902, 'FSK-16')",
             "INSERT INTO tblVideoGenre (ID, VideoGenre) VALUES (901, 'Drama')",
             "INSERT INTO tblBesitzstatus (ID, Besitzstatus) VALUES (901, 'In Besitz')",
             "INSERT INTO tblVideoStandort (ID, Standort) VALUES (901, 'Keller')",
             "INSERT INTO tblJahr (ID, Jahr) VALUES (901, '1999')",
             "INSERT INTO tblRegisseur (ID, Regisseur) VALUES (901, 'Lang')",
             "INSERT INTO tblLeiher (ID, Person) VALUES (901, 'Bert')",
             "INSERT INTO tblVideoMain (ID, Filmtitel, IsDVD, Indiziert, Schreibgeschützt) VALUES "
             "(10, 'Leer', 0, 0, 0)",
             "INSERT INTO tblVideoMain (ID, Dateiname, Dateigrösse, Filmtitel, Originaltitel, "
             "Filmlänge, Datenrate, nVerliehen, Filminhalt, Extras, Bewertung, nStandort, "
             "Bemerkung, IsDVD, CDAnzahl, Kanäle, nJahr, nFSK, nVideoGenre, nMedium, FilmNr, "
             "Indiziert, Schreibgeschützt, ErfasstAm, DVDVÖ, nBesitzstatus) VALUES "
             "(11, 'f.mkv', 1536, 'Metropolis', 'M', 6300, 850, 901, 'Zeile 1\r\nZeile 2', "
             "'Trailer\r\nMaking-of', 90, 901, 'b', -1, 2, 6, 901, 901, 901, 9999, 7, -1, 0, "
             "'2024-03-02', '2001-05-06', 901), "
             "(12, NULL, 0, 'Lent', NULL, 0, 0, 901, NULL, NULL, 0, NULL, NULL, 0, 0, 0, NULL, "
             "902, NULL, NULL, 0, 0, 0, NULL, NULL, NULL), "
             "(13, NULL, 0, '<b>&amp; $Jahr ''x''</b>', NULL, 0, 0, NULL, NULL, NULL, 0, NULL, "
             "NULL, 0, 0, 0, 901, NULL, NULL, NULL, 0, 0, 0, NULL, NULL, NULL)",
             "INSERT INTO tblVideoSchauspieler (IDVideo, IDSchauspieler) VALUES (11, 901), "
             "(11, 902), (11, 903), (12, 902)",
             "INSERT INTO tblVideoSprache (IDVideo, IDSprache) VALUES (11, 901)",
             "INSERT INTO tblVideoUntertitel (IDVideo, IDUntertitel) VALUES (11, 902), (11, 901)",
             "INSERT INTO tblVideoRegisseur (IDVideo, IDRegisseur) VALUES (11, 901)",
             "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, Bis, Zurück) "
             "VALUES (901, 11, 'Video', '2024-05-01', '2024-06-01', 0), "
             "(901, 12, 'Video', '2024-01-01', '2024-02-01', -1), "
             "(901, 12, 'Audio', '2024-01-01', '2024-02-01', 0)"});
    }

    // Base context for the tests, which override single members where needed. In the expected
    // values, time format 1 prints hours ("1:45 Std."), 0 prints minutes ("105 Min."), and 2
    // prints a bare "0" for a film without a length.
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
    // Runs after each data row as well as after each plain test. Dropping the fixture here matters
    // because seed() constructs the new one before the assignment would release the old one.
    void cleanup() { fixture.reset(); }

    // Each expected entry has the form name=value. Fields that are not listed are covered just by
    // the count in load(), so a new field needs its own entry to have its value checked.
    void load_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("timeFormat");
        QTest::addColumn<QStringList>("expected");
        // Missing keys print as empty text, but numbers keep their format: a length of zero is
        // "0:00 Std." and a size of zero is "0,00".
        QTest::newRow("all keys NULL") << "DE"
                                       << "10" << 1 << QStringList{"ID=10",
                                                                   "Titel=Leer",
                                                                   "Jahr=",
                                                                   "Schauspieler=",
                                                                   "FSK=",
                                                                   "Verliehen=",
                                                                   "VerliehenBis=",
                                                                   "Länge=0:00 Std.",
                                                                   "Dateigrösse=0,00",
                                                                   "Indiziert=false",
                                                                   "Besitzstatus="};
        // The stored length 6300 is in seconds: 6300 / 60 = 105 minutes, or 1:45. The size 1536 is
        // divided by 1024 and prints as 1,50. The unknown medium 9999 gives an empty field instead
        // of a failed load, and the rating "jk/spio" comes out as "JK-SPIO".
        QTest::newRow("three actors, lent, dangling medium")
            << "DE"
            << "11" << 1
            << QStringList{"Schauspieler=Zoe, Adam, Mia",
                           "Sprachen=Deutsch",
                           "Untertitel=Englisch, Deutsch",
                           "Regie=Lang",
                           "Land=",
                           "Medium=",
                           "FSK=JK-SPIO",
                           "Länge=1:45 Std.",
                           "Dateigrösse=1,50",
                           "Verliehen=Bert",
                           "VerliehenAm=01.05.2024",
                           "VerliehenBis=01.06.2024",
                           "ErfasstAm=02.03.2024",
                           "DVDVö=06.05.2001",
                           "Indiziert=true",
                           "DVDAnzahl=2",
                           "AudioKanäle=6",
                           "FilmNr=7",
                           "VideoBitrate=850",
                           "BewertungFilm=90",
                           "Standort=Keller",
                           "Besitzstatus=In Besitz",
                           "Extras=Trailer\r\nMaking-of"};
        // Only the field names change with the catalogue language. Looked-up texts stay as stored,
        // and the unit is still "Min.".
        QTest::newRow("English, minutes")
            << "EN"
            << "11" << 0 << QStringList{"Actors=Zoe, Adam, Mia", "Runtime=105 Min.",
                                        "Rating=JK-SPIO",        "OwnshipStatus=In Besitz",
                                        "Loaned=Bert",           "Subtitles=Englisch, Deutsch"};
        // The lender key of film 12 is set, yet the name must be empty: a returned Video loan and
        // an open Audio loan with the same ID do not count as lent.
        QTest::newRow("lent without open row")
            << "DE"
            << "12" << 2
            << QStringList{"Verliehen=", "VerliehenAm=", "Schauspieler=Adam", "FSK=FSK-16",
                           "Länge=0"};
    }
    // Loads one film and fills a report from it. The sink must receive exactly 55 entries whatever
    // the film lacks, so empty values are still passed on.
    void load()
    {
        QFETCH(QString, language);
        QFETCH(QString, id);
        QFETCH(int, timeFormat);
        QFETCH(QStringList, expected);
        QVERIFY(seed(language));
        VideoReportData data;
        ErrPair err;
        QVERIFY(data.LoadCurrentReportExportData(id, QString(), err));
        RecordingSink sink;
        QVERIFY(
            VideoReport::SetValues4Report(sink, false, data.record(), context(timeFormat), err));
        QCOMPARE(sink.entries.size(), 55);
        for (const QString &e : expected) {
            // Takes the part before the first equals sign as the name. The whole entry is then
            // rebuilt and compared, so a value may itself contain that sign and a failure message
            // shows the field name.
            const QString name = e.section(QLatin1Char('='), 0, 0);
            QCOMPARE(name + QLatin1Char('=') + sink.value(name), e);
        }
        // The field carries the path of the preview, not the picture. It is filled in even though
        // this load was given an empty path and wrote no file.
        QCOMPARE(sink.value(QStringLiteral("Cover")),
                 QDir(temp.path())
                     .filePath(QStringLiteral("CoverPreview") + id + QStringLiteral(".jpg")));
    }

    // The language values go straight into the global and not through seed(), so lower-case "de"
    // is right here. The two rows also differ in asField, which covers both ways of passing
    // entries.
    void declarations_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("asField");
        QTest::addColumn<QStringList>("first");
        QTest::newRow("de") << "de" << true
                            << QStringList{"ID", "Titel", "Originaltitel", "FSK", "Länge", "Regie"};
        QTest::newRow("en") << "EN" << false << QStringList{"ID",     "Title",   "OriginalTitle",
                                                            "Rating", "Runtime", "Direction"};
    }
    // Compares the sample fields declared for designing a report with the values supplied when it
    // is printed. Both lists must hold the same names in the same order.
    void declarations()
    {
        QFETCH(QString, language);
        QFETCH(bool, asField);
        QFETCH(QStringList, first);
        // No catalogue is opened in this test, so the language that selects the field names is set
        // by hand.
        g_strDBLanguage = language;
        const bool german = language == QLatin1String("de");
        RecordingSink samples;
        VideoReport::objPrint_DefineReportFields(samples, asField, context());
        // Old fields and variables must be cleared before the first one is declared; otherwise
        // entries of an earlier definition could remain.
        QCOMPARE(samples.calls.mid(0, 2), (QStringList{"clearFields", "clearVariables"}));
        QCOMPARE(samples.entries.size(), 55);
        QCOMPARE(samples.names().mid(0, first.size()), first);
        const QString status =
            german ? QStringLiteral("Besitzstatus") : QStringLiteral("OwnshipStatus");
        QVERIFY(samples.names().contains(status));
        const QString release = german ? QStringLiteral("DVDVö") : QStringLiteral("DVDRelease");
        // The release date is declared as text with a sample date, whereas the filled report
        // passes it with the date code, as checked further down. The sample year also depends on
        // the language: 2005 in German, 2007 in English.
        QCOMPARE(samples.code(release), CodeText);
        QCOMPARE(samples.value(release),
                 german ? QStringLiteral("01.01.2005") : QStringLiteral("01.01.2007"));
        const QString indexed = german ? QStringLiteral("Indiziert") : QStringLiteral("Indexed");
        QCOMPARE(samples.code(indexed), CodeBool);
        QCOMPARE(samples.value(indexed), QStringLiteral("false"));
        QCOMPARE(samples.names().last(),
                 german ? QStringLiteral("Quelle") : QStringLiteral("Source"));

        // A default-constructed record stands for a film with no data at all. It must still
        // produce every declared field.
        RecordingSink values;
        ErrPair err;
        QVERIFY(
            VideoReport::SetValues4Report(values, asField, VideoReportRecord{}, context(), err));
        // Fails as soon as a field is added, renamed or moved in one of the two lists but not in
        // the other.
        QCOMPARE(values.names(), samples.names());
        QCOMPARE(values.code(release), CodeDate);
        for (const auto &e : values.entries)
            QCOMPARE(e.asField, asField);
    }

    // The running time printed is the one the video view saved: the view
    // stores seconds, the report prints the whole minutes its grid shows
    // (a half minute rounds up).
    void runtimeSavedByTheView_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("timeFormat");
        QTest::addColumn<QString>("printed");
        QTest::newRow("2 hours, hours") << "2:00:00" << 1 << "2:00 Std.";
        QTest::newRow("2 hours, minutes") << "2:00:00" << 0 << "120 Min.";
        // 89 seconds are about 1.48 minutes, just below the half, so this rounds down to 1.
        QTest::newRow("89 seconds") << "0:01:29" << 0 << "1 Min.";
        QTest::newRow("90 seconds") << "0:01:30" << 0 << "2 Min.";
        // 150 seconds are exactly 2.5 minutes. Rounding halves to the nearest even number would
        // give 2, so this row pins rounding up, as does 5430 seconds (90.5 minutes, printed as
        // 91).
        QTest::newRow("150 seconds") << "0:02:30" << 0 << "3 Min.";
        QTest::newRow("5430 seconds") << "1:30:30" << 0 << "91 Min.";
        QTest::newRow("85 minutes") << "1:25:00" << 1 << "1:25 Std.";
    }
    // Types a length into the view, saves it and then reads the film again through the report
    // code. The view lives in an inner block and is gone before that load, so the printed value
    // has to come from the database.
    void runtimeSavedByTheView()
    {
        QFETCH(QString, typed);
        QFETCH(int, timeFormat);
        QFETCH(QString, printed);
        QVERIFY(seed(QStringLiteral("DE")));
        {
            ctlVideo view;
            view.resize(1000, 760);
            ErrPair err;
            QVERIFY2(
                view.Init(QStringLiteral("SELECT ID, Filmtitel, Filmlänge FROM VideoMain WHERE ID = 10"),
                          err),
                qPrintable(err.strErrDescr));
            // Rows are counted from 1 here but from 0 in the model, where the same film is read
            // below as row 0. The check of currentID() confirms that film 10 is selected.
            view.SelSpezificRow(1);
            QCOMPARE(view.currentID(), QStringLiteral("10"));
            view.txtLänge->setFocus();
            // Delete removes the selected old text, and home(false) puts the cursor at the start
            // without selecting, so the typed characters begin at the first position.
            view.txtLänge->selectAll();
            QTest::keyClick(view.txtLänge, Qt::Key_Delete);
            view.txtLänge->home(false);
            QTest::keyClicks(view.txtLänge, typed);
            // QLineEdit emits this signal on Return or on losing focus. Simulated typing does
            // neither, so it is raised by hand before saving.
            emit view.txtLänge->editingFinished();
            view.SaveChanges();
            QVERIFY(!view.dataChanged());
            // Column 2 is Filmlänge, the third column of the query. The grid shows plain minutes,
            // so it can be compared only in the rows that print minutes.
            if (timeFormat == 0)
                QCOMPARE(view.model()->text(0, 2) + QStringLiteral(" Min."), printed);
            QVERIFY(view.Terminate());
        }
        VideoReportData data;
        ErrPair err;
        QVERIFY(data.LoadCurrentReportExportData(QStringLiteral("10"), QString(), err));
        RecordingSink sink;
        QVERIFY(
            VideoReport::SetValues4Report(sink, false, data.record(), context(timeFormat), err));
        QCOMPARE(sink.value(QStringLiteral("Länge")), printed);
        // The HTML export formats the length on a separate route from the report sink, and both
        // must print the same text.
        const QString page = VideoReport::SetValues4Export(QStringLiteral("$Länge"), QString(),
                                                           false, data, context(timeFormat));
        QCOMPARE(page, printed);
    }

    // A failed load must leave the previously loaded record complete. This is checked for an
    // unknown ID and for a connection that closes halfway through.
    void failedLoads()
    {
        QVERIFY(seed(QStringLiteral("DE")));
        VideoReportData data;
        ErrPair err;
        QVERIFY(data.ensureLoaded(QStringLiteral("11"), QString(), err));
        QVERIFY(!data.ensureLoaded(QStringLiteral("404"), QString(), err));
        QVERIFY(err.strErrDescr.endsWith(
            QStringLiteral(" (Modul ctlVideo - Function LoadCurrentReportExportData)")));
        QCOMPARE(data.record().strID, QStringLiteral("11"));
        QCOMPARE(data.record().strSchauspieler, QStringLiteral("Zoe, Adam, Mia"));

        VideoReportData broken(std::make_unique<BreakingLending>());
        // Film 10 has no lender and loads even with the breaking source. Film 11 is lent, so its
        // load gets as far as the lending step and fails there.
        QVERIFY(broken.ensureLoaded(QStringLiteral("10"), QString(), err));
        int restarts = 0;
        // Counts the calls made to reconnect; the failed load below must ask for exactly one.
        broken.restartDBConnection = [&] { ++restarts; };
        err.clear();
        QVERIFY(!broken.ensureLoaded(QStringLiteral("11"), QString(), err));
        QCOMPARE(restarts, 1);
        // The record must still be film 10 throughout. Actors of film 11 showing up here would
        // mean that the failed load had written into the record before it was complete.
        QCOMPARE(broken.record().strID, QStringLiteral("10"));
        QCOMPARE(broken.record().strSchauspieler, QString());
        QCOMPARE(broken.record().strFilmtitel, QStringLiteral("Leer"));
    }

    // Follows the preview file over several loads that use the same path, with and without a
    // picture.
    void previewCover()
    {
        QVERIFY(seed(QStringLiteral("DE")));
        QVERIFY(CommonFixture::exec(
            g_conMainDB, {"UPDATE tblVideoMain SET MiniCover = X'FFD8FF00' WHERE ID = 11"}));
        QTemporaryDir run;
        VideoReportData data;
        ErrPair err;
        // An empty path writes nothing; a path with a picture writes it.
        QVERIFY(data.LoadCurrentReportExportData(QStringLiteral("11"), QString(), err));
        QVERIFY(QDir(run.path()).entryList(QDir::Files).isEmpty());
        const QString path = run.filePath(QStringLiteral("CoverPreview11.jpg"));
        QVERIFY(data.LoadCurrentReportExportData(QStringLiteral("11"), path, err));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The length is given explicitly because the last byte is zero; a QByteArray built from
        // the bare literal would stop before it.
        QCOMPARE(f.readAll(), QByteArray("\xff\xd8\xff\x00", 4));
        // The next load has to delete this file, which Windows refuses while it is open.
        f.close();
        // The run's file is cleared before each entry: one without a picture,
        // or one that cannot be read, never shows the previous entry's.
        QVERIFY(data.LoadCurrentReportExportData(QStringLiteral("10"), path, err));
        QVERIFY(!QFile::exists(path));
        QVERIFY(data.LoadCurrentReportExportData(QStringLiteral("11"), path, err));
        QVERIFY(QFile::exists(path));
        QVERIFY(!data.LoadCurrentReportExportData(QStringLiteral("404"), path, err));
        QVERIFY(!QFile::exists(path));
    }

    // The column details says whether details pages are exported at all; detailsTemplate says
    // whether the template is itself such a page. Together they decide how links and missing
    // ratings are printed.
    void placeholders_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("detailsTemplate");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("expected");
        // Names match in any letter case, and the longer name must win: $VerliehenBis gives the
        // date, not the lender followed by "Bis", and $titelmitlink is not taken for $titel.
        QTest::newRow("case, prefix, list row")
            << "DE"
            << "11" << true << false
            << "<p>$titelmitlink|$TITEL|$fsk|$Länge|$Indiziert|$VerliehenBis|$Verliehen</p>"
            << "<p><a href='Details/11.html' "
               "target='_blank'>Metropolis</a>|Metropolis|JK-SPIO|1:45 "
               "Std.|Wahr|01.06.2024|Bert</p>";
        // On the details page the title is plain text instead of a link, while $DetailLink still
        // gives the path.
        QTest::newRow("details page")
            << "DE"
            << "11" << true << true << "<p>$TitelMitLink $DetailLink $FSK</p>"
            << "<p>Metropolis Details/11.html JK-SPIO</p>";
        // A missing rating prints "Blind" on a list row, and without details pages the link
        // becomes "#". On a details template, as in the next row, the rating stays empty.
        QTest::newRow("Blind on a list row")
            << "DE"
            << "10" << false << false << "<p>$FSK $DetailLink $Indiziert</p>"
            << "<p>Blind # Falsch</p>";
        QTest::newRow("no Blind on a details page") << "DE"
                                                    << "10" << false << true << "<p>[$FSK]</p>"
                                                    << "<p>[]</p>";
        // Each line of Extras gets a leading dash, and a CR LF pair becomes a single line break.
        // Adjacent placeholders are joined without a separator, hence "Making-ofb".
        QTest::newRow("extras and CR LF")
            << "DE"
            << "11" << false << false << "<p>$Extras</p><p>$Inhalt</p><p>$Extras$Bemerkung</p>"
            << "<p>- Trailer<br>- Making-of</p><p>Zeile 1<br>Zeile 2</p><p>- Trailer<br>- "
               "Making-ofb</p>";
        QTest::newRow("no extras") << "DE"
                                   << "10" << false << false << "<p>[$Extras]</p>"
                                   << "<p>[]</p>";
        // The title is escaped exactly once, so the ampersand of an entity already in it is
        // escaped too. Its own $Jahr stays as text while the one in the template becomes 1999:
        // inserted values are not searched for placeholders again.
        QTest::newRow("hostile title")
            << "DE"
            << "13" << true << false << "<p>$TitelMitLink $Jahr</p>"
            << "<p><a href='Details/13.html' target='_blank'>&lt;b&gt;&amp;amp; $Jahr "
               "&#39;x&#39;&lt;/b&gt;</a> 1999</p>";
        // Names follow the catalogue language, so the German $Titel is unknown here and stays in
        // the page unchanged.
        QTest::newRow("English") << "EN"
                                 << "11" << false << false
                                 << "<p>$Title $Titel $OwnshipStatus $Runtime</p>"
                                 << "<p>Metropolis $Titel In Besitz 1:45 Std.</p>";
    }
    // Fills one template and compares it character by character. The result also goes through
    // validHtml(), so a wrong expectation with broken markup would fail as well.
    void placeholders()
    {
        QFETCH(QString, language);
        QFETCH(QString, id);
        QFETCH(bool, details);
        QFETCH(bool, detailsTemplate);
        QFETCH(QString, templ);
        QFETCH(QString, expected);
        QVERIFY(seed(language));
        VideoReportData data;
        ErrPair err;
        QVERIFY(data.LoadCurrentReportExportData(id, QString(), err));
        ReportContext ctx = context();
        ctx.detailsPages = details;
        const QString html =
            VideoReport::SetValues4Export(templ, QString(), detailsTemplate, data, ctx);
        QCOMPARE(html, expected);
        QString why;
        QVERIFY2(validHtml(html, why), qPrintable(why));
    }

    // Film 11 has a picture and is written as 11.jpg. Film 10 has none, so the blank cover from
    // the resources folder is used, and its file becomes 10.gif although a .jpg path was
    // requested.
    void exportCover()
    {
        QVERIFY(seed(QStringLiteral("DE")));
        QVERIFY(CommonFixture::exec(
            g_conMainDB, {"UPDATE tblVideoMain SET MiniCover = X'FFD8FF00' WHERE ID = 11"}));
        QTemporaryDir res, out;
        QVERIFY(writeFile(res.filePath(QStringLiteral("blank_cover.gif")), "GIF89a"));
        ReportContext ctx = context();
        ctx.resourcesFolder = res.path();
        VideoReportData data;
        ErrPair err;
        for (const QString &id : {QStringLiteral("11"), QStringLiteral("10")}) {
            QVERIFY(data.LoadCurrentReportExportData(id, QString(), err));
            VideoReport::SetValues4Export(QStringLiteral("$Cover"), out.filePath(id + ".jpg"),
                                          false, data, ctx);
        }
        // entryList() sorts by name by default, so 10 comes before 11 even though film 11 is
        // exported first.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("10.gif"), QStringLiteral("11.jpg")}));
    }
};

// In a widgets build this macro creates the QApplication that ctlVideo needs. The moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_VideoReportData)
#include "tst_videoreportdata.moc"
