/*
 * Loads entries of a seeded audio catalogue and checks what reaches a report, an HTML page and the
 * cover files. A test first calls seed(), then lets an AudioReportData fill its record by entry
 * ID, and hands that record to SetValues4Report or SetValues4Export. What comes out is compared
 * with literal text, through a RecordingSink for reports and as a string for pages. The tests
 * share the settings object, one temporary folder and the global g_strDBLanguage, while the
 * catalogue is built anew by each seed(). Only declarations() works without a catalogue, because
 * it uses a default record.
 */
#include "common/commonfixture.h"
#include "reportsink.h"
#include "views/reportdata/audioreportdata.h"

#include "common/usersettingsaccess.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

using namespace ReportData;

namespace {

// Settings whose minimum a test can change after init() has installed the object. The report code
// asks through the virtual call, so a new value counts from the next load on.
class MinTracks : public UserSettingsAccess
{
public:
    // Neither init() nor cleanup() puts this back, so the value of the last load() row stays for
    // the tests after it. A new test that loads a digital album as a list entry has to set it
    // first.
    int minimum = 0;
    int AudioOutputMinDigitalTracksPerAlbum() const override { return minimum; }
};

// Lending that loses the catalogue connection while it is asked: the load
// after it cannot go on.
class BreakingLending : public LendingSource
{
public:
    bool load(qint32, qint64, const QString &, LendingState &) override
    {
        // QSqlDatabase handles of one name share one connection, so closing this handle also
        // closes the connection the running load is using. The false keeps database() from opening
        // the connection just to hand it over.
        QSqlDatabase::database(g_conMainDB, false).close();
        return false;
    }
};

} // namespace

// The audio report data over a seeded catalogue: the load of songs and CD
// list albums, the declared report fields in both languages and the HTML
// placeholders.
class tst_AudioReportData : public QObject
{
    Q_OBJECT

private:
    // Empty until seed() runs and emptied again by cleanup(), so a test that needs no catalogue
    // simply never fills it.
    std::unique_ptr<CommonFixture> fixture;
    MinTracks settings;
    // Lives as long as the test object, so the paths made from context() stay the same for the
    // whole run. Tests that check written files use folders of their own instead.
    QTemporaryDir temp;

    // Builds the catalogue in the given language and fills it with the rows the data tables below
    // refer to by ID. It returns false when the catalogue cannot be opened, so callers wrap it in
    // QVERIFY and stop there.
    bool seed(Schema::Language language)
    {
        fixture = std::make_unique<CommonFixture>();
        if (!fixture->openCatalogue(language))
            return false;
        // Several tests lean on the same rows, so a change here moves their expected numbers.
        // Tracks 30 to 33 share album 902, but 33 has another AudioCDToc and must not count with
        // the rest. Entry 11 has two lending rows with Zurück 0, and only the one of Kategorie
        // Audio is its own; the Video row merely has the same number.
        return CommonFixture::exec(
            g_conMainDB,
            {"INSERT INTO tblInterpret (ID, Interpret) VALUES (901, 'Abba'), (902, 'Beatles')",
             "INSERT INTO tblAlbum (ID, Album) VALUES (901, 'Arrival'), (902, 'Rock''n''Roll'), "
             "(903, 'Digi'), (904, 'A&B <i>')",
             "INSERT INTO tblAudioGenre (ID, AudioGenre) VALUES (901, 'Pop')",
             "INSERT INTO tblJahr (ID, Jahr) VALUES (901, '1976')",
             "INSERT INTO tblCDNr (ID, CDNr) VALUES (901, '007')",
             "INSERT INTO tblAudioStandort (ID, Standort) VALUES (901, 'Regal')",
             "INSERT INTO tblAudioCodec (ID, Codec) VALUES (901, 'MP3')",
             "INSERT INTO tblFrequenz (ID, Frequenz) VALUES (901, '44100')",
             "INSERT INTO tblAudioDatenrate (ID, Datenrate) VALUES (901, '192')",
             "INSERT INTO tblMedium (ID, Medium) VALUES (901, 'Audio-CD')",
             "INSERT INTO tblQuelle (ID, Quelle) VALUES (901, 'CD-ROM')",
             "INSERT INTO tblLeiher (ID, Person) VALUES (901, 'Anna')",
             // 10 all keys NULL; 11 everything, a dangling genre, lent; 12 lent
             // without an open row.
             "INSERT INTO tblAudioMain (ID, Liedtitel, IsCD, Schreibgeschützt) VALUES "
             "(10, 'Leer', 0, 0)",
             "INSERT INTO tblAudioMain (ID, Dateiname, Dateipfad, Dateigrösse, Liedtitel, "
             "Liedlänge, Kanäle, nVerliehen, Bewertung, IsCD, MediumName, nInterpret, nAlbum, "
             "nGenre, nJahr, nCodec, nFrequenz, nBitDatenrate, nMedium, nQuelle, nCDNr, SongNr, "
             "Tonqualität, Bemerkung, Schreibgeschützt, ErfasstAm, EAN, nStandort) VALUES "
             "(11, 'a.mp3', '/m', 1536, 'Fernando', 226, 2, 901, 80, 0, 'Disk 1', 901, 901, 9999, "
             "901, 901, "
             "901, 901, 901, 901, 901, 4, 60, 'eins\r\nzwei', 0, '2024-03-02 00:00:00', '123', "
             "901), "
             "(12, 'b.mp3', NULL, 0, 'Lent', 3723, 2, 901, 0, 0, NULL, 902, NULL, NULL, NULL, "
             "NULL, "
             "NULL, NULL, NULL, NULL, NULL, 1, 0, NULL, 0, NULL, NULL, NULL)",
             "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, Bis, Zurück) "
             "VALUES (901, 11, 'Audio', '2024-05-01', '2024-06-01', 0), "
             "(901, 12, 'Audio', '2024-01-01', '2024-02-01', -1), "
             "(901, 11, 'Video', '2023-01-01', '2023-02-01', 0)",
             // CD T1: one artist; CD T2 (album with an apostrophe): two artists
             // and a track without one.
             "INSERT INTO tblAudioMain (ID, Liedtitel, Liedlänge, IsCD, AudioCDToc, nAlbum, "
             "nInterpret, SongNr, Schreibgeschützt) VALUES "
             "(20, 'One', 100, -1, 'T1', 901, 901, 1, 0), (21, 'Two', 200, -1, 'T1', 901, 901, 2, "
             "0), "
             "(30, 'R1', 60, -1, 'T2', 902, 901, 1, 0), (31, 'R2', 60, -1, 'T2', 902, 902, 2, 0), "
             "(32, 'R3', 61, -1, 'T2', 902, NULL, 3, 0), (33, 'Other CD', 99, -1, 'T3', 902, 901, "
             "1, 0)",
             // A digital album of three tracks.
             "INSERT INTO tblAudioMain (ID, Liedtitel, Liedlänge, IsCD, nAlbum, nInterpret, "
             "SongNr, Schreibgeschützt) VALUES (40, 'D1', 3599, 0, 903, 901, 1, 0), "
             "(41, 'D2', 100, 0, 903, 901, 2, 0), (42, 'D3', 1, 0, 903, 901, 3, 0)",
             // A digital album with a track longer than a day: its displayed
             // time wraps, the stored seconds do not.
             "INSERT INTO tblAlbum (ID, Album) VALUES (905, 'Long')",
             "INSERT INTO tblAudioMain (ID, Liedtitel, Liedlänge, IsCD, nAlbum, nInterpret, "
             "SongNr, Schreibgeschützt) VALUES (44, 'L1', 90000, 0, 905, 901, 1, 0), "
             "(45, 'L2', 60, 0, 905, 902, 2, 0)",
             // Hostile values for the HTML page.
             "INSERT INTO tblJahr (ID, Jahr) VALUES (902, '1999')",
             "INSERT INTO tblAudioMain (ID, Liedtitel, IsCD, nAlbum, nJahr, Bemerkung, "
             "Schreibgeschützt) VALUES (50, '<script>alert(1)</script> & ''q'' $Jahr', 0, 904, "
             "902, "
             "'a\r\nb\nc', 0)"});
    }

    // Returns a fresh copy each time, so placeholders() can switch the details pages and
    // exportCovers() can set a resources folder without changing what other tests get.
    ReportContext context() const
    {
        ReportContext ctx;
        ctx.tempFolder = temp.path();
        ctx.timeFormat = 1;
        return ctx;
    }

    // Wraps the fragment in a minimal page and lets xmllint parse it, which has to be installed
    // where the tests run. The parser's messages go to why, so that the caller can show them when
    // the check fails.
    static bool validHtml(const QString &html, QString &why)
    {
        QProcess p;
        p.start(QStringLiteral("xmllint"),
                {QStringLiteral("--html"), QStringLiteral("--noout"), QStringLiteral("-")});
        p.write((QStringLiteral("<!DOCTYPE html><html><head><title>t</title></head><body>") + html +
                 QStringLiteral("</body></html>"))
                    .toUtf8());
        // The "-" argument makes xmllint read standard input to its end. Without closing the
        // channel it would go on waiting for more, and waitForFinished() would run into its
        // timeout.
        p.closeWriteChannel();
        p.waitForFinished();
        why = QString::fromUtf8(p.readAllStandardError());
        // The HTML parser repairs much of what it complains about, so the exit code alone says too
        // little. Any message counts as a failure, warnings included.
        return p.exitCode() == 0 && why.isEmpty();
    }

private slots:
    // Dates of the lending records follow the regional settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Qt Test calls this before each data row, not just once for a test function. The object
    // handed over is a member, so cleanup() has to take the pointer back before the test object
    // goes.
    void init() { UserSettingsAccess::setInstance(&settings); }
    // Also runs after a failed check has made a test return early, so the next row starts without
    // the old settings pointer and fixture.
    void cleanup()
    {
        UserSettingsAccess::setInstance(nullptr);
        fixture.reset();
    }

    // The expected list names just the fields a row is about, and load() compares no others apart
    // from the cover path. With cdList true the entry is loaded as the album of a list, with false
    // as a single song.
    void load_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("cdList");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QStringList>("expected"); // "Field=value"
        // Missing values differ by field: the looked-up names and the song number stay empty,
        // while file size, length and totals show a formatted zero.
        QTest::newRow("all keys NULL") << "DE"
                                       << "10" << false << 0
                                       << QStringList{"ID=10",
                                                      "Songtitel=Leer",
                                                      "SongNr=",
                                                      "Interpret=",
                                                      "Album=",
                                                      "Genre=",
                                                      "Verliehen=",
                                                      "VerliehenAm=",
                                                      "Dateigrösse=0,00",
                                                      "Songlänge=0:00 Min.",
                                                      "GesamtTracks=0",
                                                      "GesamtLänge=0 Min."};
        // Genre 9999 has no row in tblAudioGenre, and the entry must still load, with that field
        // empty. The size is divided by 1024, so 1536 gives 1,50, and 226 seconds are 3 times 60
        // plus 46, shown as 3:46. The loan dates come from the Audio row of 2024, not from the
        // Video row of 2023.
        QTest::newRow("dangling lookup, lent") << "DE"
                                               << "11" << false << 0
                                               << QStringList{"Genre=",
                                                              "Album=Arrival",
                                                              "Interpret=Abba",
                                                              "Jahr=1976",
                                                              "CDNr=007",
                                                              "Standort=Regal",
                                                              "Codec=MP3",
                                                              "Frequenz=44100",
                                                              "Bitrate=192",
                                                              "Medium=Audio-CD",
                                                              "Quelle=CD-ROM",
                                                              "Dateigrösse=1,50",
                                                              "Songlänge=3:46 Min.",
                                                              "Kanäle=2",
                                                              "BewertungSong=80",
                                                              "BewertungTon=60",
                                                              "SongNr=4",
                                                              "Bemerkung=eins\r\nzwei",
                                                              "ErfasstAm=02.03.2024",
                                                              "EAN=123",
                                                              "Mediumname=Disk 1",
                                                              "Verliehen=Anna",
                                                              "VerliehenAm=01.05.2024",
                                                              "VerliehenBis=01.06.2024"};
        // Only the field names change with the catalogue language. The values keep the German date
        // and decimal comma.
        QTest::newRow("English names")
            << "EN"
            << "11" << false << 0 << QStringList{"Artist=Abba",   "SongTitle=Fernando",
                                                 "Loaned=Anna",   "LoanedOn=01.05.2024",
                                                 "FileSize=1,50", "ReviewAudio=60",
                                                 "UPC=123",       "MediaName=Disk 1",
                                                 "TotalTracks=0"};
        // Entry 12 names a borrower, but its one lending row has Zurück -1, so the three loan
        // fields stay empty. Its 3723 seconds are 1 hour, 2 minutes and 3 seconds, and from an
        // hour on the unit is Std. instead of Min.
        QTest::newRow("lent without open row")
            << "DE"
            << "12" << false << 0
            << QStringList{"Verliehen=", "VerliehenAm=", "VerliehenBis=", "Songlänge=1:02:03 Std.",
                           "Interpret=Beatles"};
        // Tracks 20 and 21 last 100 and 200 seconds, together 300, which is 5 minutes. Both have
        // the same artist, so the name stays instead of turning into Diverse.
        QTest::newRow("CD one artist") << "DE"
                                       << "20" << true << 0
                                       << QStringList{"Interpret=Abba", "GesamtTracks=2",
                                                      "GesamtLänge=5 Min.", "Songtitel=One"};
        // Tracks 30 to 32 last 60 + 60 + 61 = 181 seconds, shown as 3 minutes, so a started minute
        // is not rounded up. Were track 33 of the other CD counted as well, there would be 4
        // tracks and 280 seconds.
        QTest::newRow("CD two artists, apostrophe")
            << "DE"
            << "30" << true << 0
            << QStringList{"Interpret=Diverse", "GesamtTracks=3", "GesamtLänge=3 Min.",
                           "Album=Rock'n'Roll"};
        // The same CD as in the row before, but loaded as a single song: the track keeps its own
        // artist and no totals are gathered.
        QTest::newRow("CD track outside the list")
            << "DE"
            << "31" << false << 0 << QStringList{"Interpret=Beatles", "GesamtTracks=0"};
        // The minimum itself is enough: three tracks with a minimum of 3 count as an album. 3599 +
        // 100 + 1 = 3700 seconds are 61.67 minutes and show as 62, so the rest is not cut off
        // either.
        QTest::newRow("digital album at the minimum")
            << "DE"
            << "40" << true << 3
            << QStringList{"Interpret=Abba", "GesamtTracks=3", "GesamtLänge=62 Min."};
        // 90000 + 60 = 90060 seconds are 1501 minutes. A sum over times of day would take 86400
        // off the first track and arrive at only 61 minutes.
        QTest::newRow("digital album, track above a day, two artists")
            << "DE"
            << "44" << true << 0
            << QStringList{"Interpret=Diverse", "GesamtTracks=2", "GesamtLänge=1501 Min."};
        // Three tracks against a minimum of 4: the entry still loads, but as a plain song with its
        // own artist and zero totals.
        QTest::newRow("digital album below the minimum")
            << "DE"
            << "40" << true << 4
            << QStringList{"Interpret=Abba", "GesamtTracks=0", "GesamtLänge=0 Min."};
    }
    void load()
    {
        QFETCH(QString, language);
        QFETCH(QString, id);
        QFETCH(bool, cdList);
        QFETCH(int, minimum);
        QFETCH(QStringList, expected);
        // Has to be set before the load, since the album rows differ from each other only by this
        // number and the entry.
        settings.minimum = minimum;
        QVERIFY(seed(language == QLatin1String("DE") ? Schema::Language::German
                                                     : Schema::Language::English));
        // The field names follow this global, not the record. It is set after seed(), so this
        // value is the one in force when the sink is filled.
        g_strDBLanguage = language == QLatin1String("DE") ? QStringLiteral("de") : language;
        AudioReportData data;
        ErrPair err;
        QVERIFY(data.LoadCurrentReportExportData(id, QString(), cdList, err));
        QVERIFY(!err.isSet());
        RecordingSink sink;
        QVERIFY(AudioReport::SetValues4Report(sink, true, data.record(), context(), err));
        QCOMPARE(sink.entries.size(), 31);
        for (const QString &e : expected) {
            const QString name = e.section(QLatin1Char('='), 0, 0);
            // Name and value are compared as one string, so a failure shows which field was wrong.
            // The name ends at the first equals sign, and an entry such as "Genre=" demands an
            // empty value.
            QCOMPARE(name + QLatin1Char('=') + sink.value(name), e);
        }
        // The path is built from the temporary folder and the ID, even for entries without a
        // picture. Whether a file lies there is not checked here; previewCover() does that.
        QCOMPARE(sink.value(QStringLiteral("Cover")),
                 QDir(temp.path())
                     .filePath(QStringLiteral("CoverPreview") + id + QStringLiteral(".jpg")));
    }

    // The album totals of a CD list stay for the tracks of its details page.
    void totalsSurviveSongLoads()
    {
        QVERIFY(seed(Schema::Language::German));
        AudioReportData data;
        ErrPair err;
        QVERIFY(data.LoadCurrentReportExportData(QStringLiteral("30"), QString(), true, err));
        // The same object is used again on purpose. A new one would report 0 tracks for entry 31,
        // as the row "CD track outside the list" shows, whereas here the 3 tracks and 181 seconds
        // of the list load must remain while the artist changes.
        QVERIFY(data.LoadCurrentReportExportData(QStringLiteral("31"), QString(), false, err));
        QCOMPARE(data.record().intTrackCount, qint16(3));
        QCOMPARE(data.record().lngLengthCount, 181);
        QCOMPARE(data.record().strInterpret, QStringLiteral("Beatles"));
    }

    // The lists fix the order of the fields as well as their names. declarations() picks the file
    // size, the added date and the loan date by the positions 3, 12 and 21, so a field put in
    // before one of them shifts those numbers, and both languages have to stay in step.
    void declarations_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("asField");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("de, list") << "de" << true
                                  << QStringList{"ID",           "Dateiname",    "Dateipfad",
                                                 "Dateigrösse",  "Mediumname",   "Songtitel",
                                                 "Songlänge",    "Kanäle",       "BewertungSong",
                                                 "BewertungTon", "SongNr",       "Bemerkung",
                                                 "ErfasstAm",    "Interpret",    "Album",
                                                 "Genre",        "Jahr",         "CDNr",
                                                 "EAN",          "Standort",     "Verliehen",
                                                 "VerliehenAm",  "VerliehenBis", "Codec",
                                                 "Frequenz",     "Bitrate",      "Cover",
                                                 "Medium",       "Quelle",       "GesamtLänge",
                                                 "GesamtTracks"};
        QTest::newRow("en, card") << "" << false
                                  << QStringList{
                                         "ID",         "FileName",    "FilePath",    "FileSize",
                                         "MediaName",  "SongTitle",   "Length",      "Channels",
                                         "ReviewSong", "ReviewAudio", "SongNo",      "Comment",
                                         "AddedOn",    "Artist",      "Album",       "Genre",
                                         "Year",       "CDNo",        "UPC",         "Location",
                                         "Loaned",     "LoanedOn",    "LoanedUntil", "Codec",
                                         "Frequency",  "BitRate",     "Cover",       "Media",
                                         "Source",     "TotalLength", "TotalTracks"};
    }
    void declarations()
    {
        QFETCH(QString, language);
        QFETCH(bool, asField);
        QFETCH(QStringList, names);
        g_strDBLanguage = language;
        // Any language that is not empty counts as German here, so a new row with a code such as
        // EN would be checked against the German sample dates.
        const bool german = !language.isEmpty();
        RecordingSink samples;
        AudioReport::objPrint_DefineReportFields(samples, asField, context());
        // The declaration starts by emptying the sink, so fields of an earlier report cannot
        // remain. Filling in values must not do that, which is checked further down.
        QCOMPARE(samples.calls.mid(0, 2), (QStringList{"clearFields", "clearVariables"}));
        QCOMPARE(samples.names(), names);
        const QString added = names.at(12), lentOn = names.at(21);
        // Sample dates are declared as text, whereas the real values of the same two fields are
        // sent with the date code.
        QCOMPARE(samples.code(added), CodeText);
        QCOMPARE(samples.value(added),
                 german ? QStringLiteral("14.10.2005") : QStringLiteral("14.10.2007"));
        QCOMPARE(samples.value(lentOn),
                 german ? QStringLiteral("24.10.2005") : QStringLiteral("24.10.2007"));
        QCOMPARE(samples.value(names.at(3)), QStringLiteral("650"));
        QCOMPARE(samples.value(QStringLiteral("Cover")), QString());
        QCOMPARE(samples.code(QStringLiteral("Cover")), CodePicture);
        for (const auto &e : samples.entries)
            QCOMPARE(e.asField, asField);

        RecordingSink values;
        ErrPair err;
        // A default record, without any load, must still give the full set of fields in the
        // declared order. Dates and numbers keep their type codes even when they have no value.
        QVERIFY(
            AudioReport::SetValues4Report(values, asField, AudioReportRecord{}, context(), err));
        QVERIFY(!values.calls.contains(QStringLiteral("clearFields")));
        QCOMPARE(values.names(), names);
        QCOMPARE(values.code(added), CodeDate);
        QCOMPARE(values.code(lentOn), CodeDate);
        QCOMPARE(values.code(names.at(3)), CodeNumber);
    }

    // Failures leave the record of the last good load and are loaded
    // again on the next request.
    void failedLoads()
    {
        QVERIFY(seed(Schema::Language::German));
        AudioReportData data;
        ErrPair err;
        QVERIFY(data.ensureLoaded(QStringLiteral("11"), QString(), false, err));
        // The first ID is a number without an entry, the second is no number at all. Both must end
        // in the same reported error and leave entry 11 in the record.
        for (const QString &bad : {QStringLiteral("999"), QStringLiteral("abc")}) {
            // Emptied before each request, so that the message checked below comes from this one.
            err.clear();
            QVERIFY(!data.ensureLoaded(bad, QString(), false, err));
            QVERIFY(err.strErrDescr.endsWith(
                QStringLiteral(" (Modul ctlAudio - Function LoadCurrentReportExportData)")));
            QCOMPARE(data.record().strID, QStringLiteral("11"));
            QCOMPARE(data.record().strLiedtitel, QStringLiteral("Fernando"));
        }

        // A connection lost halfway (during the lending read of entry 11).
        auto breaking = std::make_unique<BreakingLending>();
        // The report data takes over the lending source, so breaking is empty from here on.
        AudioReportData broken(std::move(breaking));
        // Entry 10 has no borrower, so it loads although the lending source would close the
        // connection. It provides the good record that the failing load must leave alone.
        QVERIFY(broken.ensureLoaded(QStringLiteral("10"), QString(), false, err));
        int restarts = 0;
        // The callback only counts and does not reconnect, which is why the test opens the
        // connection itself further down.
        broken.restartDBConnection = [&] { ++restarts; };
        err.clear();
        QVERIFY(!broken.ensureLoaded(QStringLiteral("11"), QString(), false, err));
        QCOMPARE(restarts, 1);
        QCOMPARE(err.lngErrNo, -2147467259);
        QCOMPARE(broken.record().strID, QStringLiteral("10"));
        QCOMPARE(broken.record().strLiedtitel, QStringLiteral("Leer"));
        // Entry 11 has the artist Abba. An empty name here shows that nothing of the half-read
        // entry got into the record.
        QCOMPARE(broken.record().strInterpret, QString());
        // The next request for 12 loads again once the connection is back.
        QVERIFY(QSqlDatabase::database(g_conMainDB, false).open());
        // A new object with the ordinary lending source, because the broken one would close the
        // connection again as soon as entry 11 is read.
        AudioReportData again;
        QVERIFY(again.ensureLoaded(QStringLiteral("10"), QString(), false, err));
        QVERIFY(again.ensureLoaded(QStringLiteral("11"), QString(), false, err));
        QCOMPARE(again.record().strCodec, QStringLiteral("MP3"));
    }

    void previewCover()
    {
        QVERIFY(seed(Schema::Language::German));
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(
            q.prepare(QStringLiteral("UPDATE tblAudioMain SET Vorschaucover = ? WHERE ID = 11")));
        q.addBindValue(QByteArray("\xff\xd8\xff-jpeg"));
        QVERIFY(q.exec());
        QTemporaryDir run;
        AudioReportData data;
        ErrPair err;
        const QString with = run.filePath(QStringLiteral("CoverPreview11.jpg"));
        // The second argument is the file for the preview cover, and the load itself writes it.
        // The picture must arrive byte for byte as stored.
        QVERIFY(data.LoadCurrentReportExportData(QStringLiteral("11"), with, false, err));
        QFile f(with);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\xff\xd8\xff-jpeg"));
        // Closed before the next load, which has to remove the file; some platforms refuse to
        // delete a file that is still open.
        f.close();
        // An entry without a picture leaves no earlier picture in the file.
        QVERIFY(data.LoadCurrentReportExportData(QStringLiteral("10"), with, false, err));
        QVERIFY(!QFile::exists(with));
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("detailsTemplate");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("expected");
        // Some names begin with another name, so the longer one has to win. If $Medium were
        // replaced first, $MEDIUMNAME would turn into "Audio-CDNAME", and $VerliehenAm would
        // likewise become "AnnaAm".
        QTest::newRow("letter case, prefixes")
            << "DE"
            << "11" << false << false
            << "<p>$songtitel|$MEDIUMNAME|$Medium|$AlbumMitLink|$Album|$VerliehenAm|$Verliehen</p>"
            << "<p>Fernando|Disk 1|Audio-CD|Arrival|Arrival|01.05.2024|Anna</p>";
        QTest::newRow("details on, list row")
            << "DE"
            << "11" << true << false << "<p>$AlbumMitLink $DetailLink</p>"
            << "<p><a href='Details/11.html' target='_blank'>Arrival</a> Details/11.html</p>";
        // On the details page itself the album is plain text, as a link would lead back to the
        // same page. $DetailLink is still filled in.
        QTest::newRow("details on, details page")
            << "DE"
            << "11" << true << true << "<p>$AlbumMitLink $DetailLink</p>"
            << "<p>Arrival Details/11.html</p>";
        QTest::newRow("details off")
            << "DE"
            << "11" << false << false << "<p>$AlbumMitLink <a href='$DetailLink'>x</a></p>"
            << "<p>Arrival <a href='#'>x</a></p>";
        // Only the pair CR LF becomes a line break tag; the lone LF stays in the text as it is.
        QTest::newRow("CR LF versus lone LF") << "DE"
                                              << "50" << false << false << "<p>$Bemerkung</p>"
                                              << "<p>a<br>b\nc</p>";
        // The title itself contains "$Jahr", which must remain as text, while the $Jahr of the
        // template becomes 1999. Inserted values may therefore not be searched for placeholders
        // again. The escaping also has to happen just once, or &lt; would turn into &amp;lt;.
        QTest::newRow("hostile values")
            << "DE"
            << "50" << true << false << "<p>$Songtitel / $AlbumMitLink / $Jahr</p>"
            << "<p>&lt;script&gt;alert(1)&lt;/script&gt; &amp; &#39;q&#39; $Jahr / <a "
               "href='Details/50.html' target='_blank'>A&amp;B &lt;i&gt;</a> / 1999</p>";
        // With English names the German $Songtitel is unknown and stays in the page. It differs
        // from $SongTitle by more than letter case, so ignoring case does not make them match.
        QTest::newRow("English, German names stay")
            << "EN"
            << "11" << false << false << "<p>$SongTitle $Songtitel $FileSize $Loaned</p>"
            << "<p>Fernando $Songtitel 1,50 Anna</p>";
        QTest::newRow("song list totals")
            << "DE"
            << "11" << false << false << "<p>$GesamtTracks $GesamtLänge $Songlänge</p>"
            << "<p>0 0 Min. 3:46 Min.</p>";
        // The cover name ends in .gif although the target is passed in as 10.jpg, and it appears
        // even though this context names no resources folder.
        QTest::newRow("blind cover") << "DE"
                                     << "10" << false << false << "<img src='$Cover'>"
                                     << "<img src='10.gif'>";
    }
    void placeholders()
    {
        QFETCH(QString, language);
        QFETCH(QString, id);
        QFETCH(bool, details);
        QFETCH(bool, detailsTemplate);
        QFETCH(QString, templ);
        QFETCH(QString, expected);
        QVERIFY(seed(language == QLatin1String("DE") ? Schema::Language::German
                                                     : Schema::Language::English));
        AudioReportData data;
        ErrPair err;
        QVERIFY(data.LoadCurrentReportExportData(id, QString(), false, err));
        ReportContext ctx = context();
        ctx.detailsPages = details;
        QTemporaryDir out;
        // The second argument is where the cover should go. It lies in a folder made for this row,
        // so no picture from another row can be found there.
        const QString html = AudioReport::SetValues4Export(
            templ, out.filePath(id + QStringLiteral(".jpg")), detailsTemplate, data, ctx);
        QCOMPARE(html, expected);
        QString why;
        QVERIFY2(validHtml(html, why), qPrintable(why));
    }

    // Export covers: the preview cover is written beside the page; with
    // none the shipped placeholder picture is copied under ".gif".
    void exportCovers()
    {
        QVERIFY(seed(Schema::Language::German));
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(q.exec(QStringLiteral("UPDATE tblAudioMain SET Vorschaucover = X'47494638396100' "
                                      "WHERE ID = 11")));
        QTemporaryDir res, out;
        QVERIFY(writeFile(res.filePath(QStringLiteral("blank_cover_audio.gif")), "GIF89a"));
        ReportContext ctx = context();
        ctx.resourcesFolder = res.path();
        AudioReportData data;
        ErrPair err;
        QVERIFY(data.LoadCurrentReportExportData(QStringLiteral("11"), QString(), false, err));
        // The name asked for ends in .jpg, but the page gets the name under which the picture was
        // really written.
        QCOMPARE(AudioReport::SetValues4Export(QStringLiteral("$Cover"),
                                               out.filePath(QStringLiteral("11.jpg")), false, data,
                                               ctx),
                 QStringLiteral("11.gif"));
        // The same object goes on from entry 11 to entry 10, so the picture of the first must not
        // be used for the second.
        QVERIFY(data.LoadCurrentReportExportData(QStringLiteral("10"), QString(), false, err));
        QCOMPARE(AudioReport::SetValues4Export(QStringLiteral("$Cover"),
                                               out.filePath(QStringLiteral("10.jpg")), false, data,
                                               ctx),
                 QStringLiteral("10.gif"));
        // Exactly these two files may exist, so nothing is left under the .jpg names that were
        // asked for. QDir sorts by name, which makes the order dependable.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("10.gif"), QStringLiteral("11.gif")}));
    }
};

// Runs with a QCoreApplication only, so code reached from these tests must not need widgets or
// pixmaps. The moc file is included after it because the Q_OBJECT class is declared in this source
// and not in a header.
QTEST_GUILESS_MAIN(tst_AudioReportData)
#include "tst_audioreportdata.moc"
