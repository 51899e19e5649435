// Converts catalogues of version 1.0 and 1.1 through the migration driver
// to version 2.0 and on to 2.5, and checks entry by entry what arrived.

#include "db/migration/dbmigrator.h"
#include "db/migration/migrationfixtures.h"
#include "db/migration/migrationmarker.h"
#include "db/dbpages.h"
#include "legacytestsupport.h"

using namespace LegacyTest;
using LegacyFixtures::longText;
using LegacyFixtures::picture;

namespace {

// The version the driver is asked to reach. The user settings are built at this version from the
// start, which leaves the catalogue as the file to convert.
const QString Current = QStringLiteral("2.5");

// Upper case because SQLite's hex() writes upper-case digits, while toHex() writes lower-case
// ones.
QString hexOf(char tag)
{
    return QString::fromLatin1(picture(tag).toHex().toUpper());
}

// The values of one many-valued field of a film, in the order of its links.
QStringList linksOf(const QString &path, const QString &title, const QString &linkTable,
                    const QString &linkColumn, const QString &valueTable,
                    const QString &valueColumn)
{
    // Table and column names cannot be bound as parameters, so they are put into the text, while
    // the title is bound. The inner joins drop a link whose film or value is missing; such links
    // need a check of their own. The rowid gives the order in which the links were inserted.
    return rowsOf(path,
                  QStringLiteral("SELECT v.%1 FROM %2 l JOIN %3 v ON v.ID = l.%4 JOIN tblVideoMain "
                                 "f ON f.ID = l.IDVideo WHERE f.Filmtitel = ? ORDER BY l.rowid")
                      .arg(valueColumn, linkTable, valueTable, linkColumn),
                  {title});
}

// Builds the files of a version-1 installation in the database folder and
// runs the driver on them (not the first start).
bool convert(Env &env, const QString &version, ErrPair &err,
             const std::function<void(const QString &)> &spoil = {})
{
    QString why;
    // The user settings are built only if the catalogue was. If either fails, err gets -1 and the
    // builder's reason, so a broken fixture shows up in the test's message like a failed
    // conversion.
    if (!LegacyFixtures::makeOldCatalogue(env.file(QStringLiteral("Tavlin.db")), version,
                                          env.templatePath(), &why) ||
        !MigrationFixtures::makeUserSettings(env.file(QStringLiteral("UserSettings.db")), Current,
                                             Schema::Language::German, &why)) {
        err = {-1, why};
        return false;
    }
    // Runs when both files are complete and the program has not connected yet. A test can damage
    // the catalogue here, or read its bytes as the state to compare with later.
    if (spoil)
        spoil(env.file(QStringLiteral("Tavlin.db")));
    if (!DBConnect(err))
        return false;
    bool firstStart = false;
    DBMigrator migrator;
    return migrator.MigrateDB2CurrentVersion(version, Current, Current, err, firstStart);
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot that shares its name; the genre test has
// none and runs once. Every test builds its own Env and fixtures, so none depends on what another
// left behind.
class tst_LegacyConversion : public QObject
{
    Q_OBJECT

private slots:
    void convertsOldCatalogue_data();
    void convertsOldCatalogue();
    void failedConversionLeavesOldCatalogue_data();
    void failedConversionLeavesOldCatalogue();
    void genresFollowTheCodeTheEntriesHold();
    void stoppedConversionStartsAgainFromTheOriginal_data();
    void stoppedConversionStartsAgainFromTheOriginal();
};

// The column name has to match the variable that QFETCH declares in the test.
void tst_LegacyConversion::convertsOldCatalogue_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("1.0") << QStringLiteral("1.0");
    QTest::newRow("1.1") << QStringLiteral("1.1");
}

// Converts once, closes the program's connection and then reads the resulting files through
// separate connections. Both versions share one set of expectations, and v10 switches the places
// where the clean-up of a 1.0 file makes a difference.
void tst_LegacyConversion::convertsOldCatalogue()
{
    QFETCH(QString, version);
    const bool v10 = version == QLatin1String("1.0");
    Env env;
    const QString main = env.file(QStringLiteral("Tavlin.db"));
    ErrPair err;
    QByteArray original;
    // The callback changes nothing; it takes the bytes of the finished fixture before the driver
    // can touch the file.
    QVERIFY2(
        convert(env, version, err, [&original](const QString &path) { original = bytesOf(path); }),
        qPrintable(err.strErrDescr));
    // Needs the program's connection, so it comes before the disconnect.
    QCOMPARE(GetDBVersion(DB_MAIN), Current);
    ErrPair ignored;
    DisconnectDB(ignored);

    // The old catalogue is still there as it was (the copies are kept).
    QCOMPARE(pagesOf(bytesOf(env.file(QStringLiteral("Tavlin_Old.db")))), pagesOf(original));
    // In the sorted order of databaseFolder(). Since the whole list is compared, a leftover
    // temporary file or marker would fail the test. Only for 1.1 is Tavlin_1_1.db also expected to
    // equal the starting file byte for byte.
    QStringList files = {QStringLiteral("Tavlin.db"), QStringLiteral("Tavlin_1_1.db"),
                         QStringLiteral("Tavlin_Old.db"), QStringLiteral("UserSettings.db")};
    QCOMPARE(env.databaseFolder(), files);
    if (!v10)
        QCOMPARE(bytesOf(env.file(QStringLiteral("Tavlin_1_1.db"))), original);

    // Audio entries: texts through their new keys, ratings times ten.
    const QString longTitle = longText(300).left(255);
    // The values follow the SELECT below. In the first row 70 is the rating, 184 the length, 17
    // the cover key, and the 1 after the borrower says that ErfasstAm is today. The fourth row
    // shows a title and an artist of 300 characters cut to 255. The last row keeps cover key 99
    // although tblCover has no such row, and its album keeps the bare line feed.
    QStringList audio = {
        "Zu spät | Die Ärzte | Geräusch | Rock | 1999 | 70 | 184 | 17 | MP3 | 128 | NULL | Anna "
        "Berg | 1 | MP3 | Festplatte",
        "Westerland | Die Ärzte | Nordlicht | Psychedelic | 2004 | 100 | 221 | NULL | PCM | 1411 | "
        "7 | "
        "Anna Berg | 1 | Audio-CD | CD-ROM",
        "Zoë „live“ | Zoë „Live“ Band | Nordlicht | Rock | NULL | 50 | 200 | NULL | PCM | 1411 | "
        "NULL | O'Brien | 1 | Audio-CD | CD-ROM",
        longTitle + " | " + longTitle +
            " | NULL | Gothic | 1985 | 0 | 61 | NULL | MP3 | 320 | NULL | NULL | 1 | MP3 | "
            "Festplatte",
        "Ohne Interpret | NULL | Auf dem Weg\nnach Hause | NULL | NULL | NULL | 5 | 99 | NULL | "
        "NULL | NULL | NULL | 1 | MP3 | Festplatte"};
    // Tracks expected from 1.0 only. They show the clean-up of lookup values: "Doppelt" and "Ost
    // klein" end at the one remaining row of their artist, and "Leerer Name" ends without an
    // artist.
    if (v10)
        audio << "Doppelt | Die Ärzte | Geräusch | Rock | 1999 | 30 | 100 | NULL | MP3 | 128 | "
                 "NULL | NULL | 1 | MP3 | Festplatte"
              << "Leerer Name | NULL | Geräusch | Rock | 1999 | 30 | 100 | NULL | MP3 | 128 | "
                 "NULL | NULL | 1 | MP3 | Festplatte"
              << "Ost klein | Mara Ost | Geräusch | Rock | 1999 | 30 | 100 | NULL | MP3 | 128 | "
                 "NULL | NULL | 1 | MP3 | Festplatte";
    // Left joins keep an entry in the result when one of its references is NULL or leads nowhere;
    // an inner join would hide exactly the rows with gaps.
    COMPARE_ROWS(
        rowsOf(main,
               QStringLiteral(
                   "SELECT a.Liedtitel, i.Interpret, al.Album, g.AudioGenre, j.Jahr, "
                   "a.Bewertung, a.Liedlänge, a.nCover, c.Codec, d.Datenrate, a.SongNr, "
                   "p.Person, a.ErfasstAm = ?, m.Medium, q.Quelle FROM tblAudioMain a "
                   "LEFT JOIN tblInterpret i ON i.ID = a.nInterpret LEFT JOIN tblAlbum al ON "
                   "al.ID = a.nAlbum LEFT JOIN tblAudioGenre g ON g.ID = a.nGenre LEFT JOIN "
                   "tblJahr j ON j.ID = a.nJahr LEFT JOIN tblAudioCodec c ON c.ID = a.nCodec "
                   "LEFT JOIN tblAudioDatenrate d ON d.ID = a.nBitDatenrate LEFT JOIN "
                   "tblLeiher p ON p.ID = a.nVerliehen LEFT JOIN tblMedium m ON m.ID = "
                   "a.nMedium LEFT JOIN tblQuelle q ON q.ID = a.nQuelle ORDER BY a.ID"),
               {today()}),
        audio);
    // Merged and copied values exist once; the CD bit rate was added once.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT count(*) FROM tblInterpret WHERE Interpret IN "
                                          "('Die Ärzte', 'Mara Ost')"))
                 .toInt(),
             2);
    // Two of the tracks above, "Westerland" and "Zoë „live“", use 1411, yet the list may hold it
    // once.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT count(*) FROM tblAudioDatenrate WHERE "
                                          "Datenrate = 1411"))
                 .toInt(),
             1);
    // A length of 404 shows that this column is not subject to the cut at 255 that the titles get.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT length(AudioCDToc) FROM tblAudioMain WHERE "
                                          "Liedtitel = 'Westerland'"))
                 .toInt(),
             404);

    // Films.
    const QString plot = v10 ? QStringLiteral("\"Ein U-Boot\" im Krieg.\r\nZweite Zeile\r\nDritte "
                                              "Zeile")
                             : QStringLiteral("„Ein U-Boot“ im Krieg.\nZweite Zeile\r\nDritte "
                                              "Zeile");
    // Again in the order of the SELECT. "Stille Küste" has its original title cut to 255, and its
    // source depends on the version. "Ohne Alles" shows that a film with hardly any values still
    // arrives, with NULL where nothing was set and with cover key 99 kept.
    const QStringList video = {
        "Das Boot | Das Boot | 8940 | 90 | 80 | 70 | 1985 | VC-1 | 720x576 | 25,000 | OGG | 320 | "
        "Krimi | 18 | Regal 1 | Ben Cramer | 1 | 1 | DVD | DVD-ROM | Director's Cut | -1",
        "Stille Küste | " + longTitle +
            " | 5400 | 100 | 0 | 100 | 1999 | NULL | 1920x1080 | "
            "23,976 | NULL | 128 | Drama | NULL | Regal 1 | Anna Berg | "
            "1 | 1 | AVI | " +
            (v10 ? "Festplatte" : "DVD-ROM") + " | NULL | 0",
        "Ohne Alles | NULL | NULL | NULL | NULL | NULL | NULL | Theora | NULL | NULL | NULL | NULL "
        "| "
        "NULL | 99 | NULL | NULL | 1 | 1 | NULL | NULL | NULL | 0"};
    // The ratings, the cover key, nBesitzstatus and IsDVD are read as stored; the other n columns
    // go through their lists, so a wrong key shows up as a wrong text or as NULL.
    COMPARE_ROWS(
        rowsOf(main,
               QStringLiteral(
                   "SELECT f.Filmtitel, f.Originaltitel, f.Filmlänge, f.Bewertung, "
                   "f.Bildqualität, f.Tonqualität, j.Jahr, vc.Codec, r.Auflösung, "
                   "fps.Framerate, ac.Codec, d.Datenrate, g.VideoGenre, f.nCover, s.Standort, "
                   "p.Person, f.nBesitzstatus, f.ErfasstAm = ?, m.Medium, q.Quelle, "
                   "f.Bemerkung, f.IsDVD FROM tblVideoMain f LEFT JOIN tblJahr j ON j.ID = "
                   "f.nJahr LEFT JOIN tblVideoCodec vc ON vc.ID = f.nVideoCodec LEFT JOIN "
                   "tblResolution r ON r.ID = f.nAuflösung LEFT JOIN tblFps fps ON fps.ID = "
                   "f.nFramerate LEFT JOIN tblAudioCodec ac ON ac.ID = f.nAudioCodec LEFT "
                   "JOIN tblAudioDatenrate d ON d.ID = f.nBitDatenrate LEFT JOIN "
                   "tblVideoGenre g ON g.ID = f.nVideoGenre LEFT JOIN tblVideoStandort s ON "
                   "s.ID = f.nStandort LEFT JOIN tblLeiher p ON p.ID = f.nVerliehen LEFT "
                   "JOIN tblMedium m ON m.ID = f.nMedium LEFT JOIN tblQuelle q ON q.ID = "
                   "f.nQuelle ORDER BY f.ID"),
               {today()}),
        video);
    // From 1.0 the plot is expected with straight quotes and CR LF at each line end. From 1.1 it
    // has the typographic quotes and one bare line feed beside a CR LF.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT Filminhalt FROM tblVideoMain WHERE Filmtitel = "
                                          "'Das Boot'"))
                 .toString(),
             plot);
    // Compared as raw bytes, so a picture converted to text on the way would be noticed.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT MiniCover FROM tblVideoMain WHERE Filmtitel = "
                                          "'Das Boot'"))
                 .toByteArray(),
             picture('M'));
    // Two films at one location share its row; the template's 23,976 serves.
    COMPARE_ROWS(rowsOf(main, QStringLiteral("SELECT Standort FROM tblVideoStandort")),
                 QStringList{QStringLiteral("Regal 1")});
    // MIN(ID) picks the earliest row with this text. If the conversion had added a second 23,976
    // and linked the film to that one, the comparison would give 0.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT nFramerate = (SELECT MIN(ID) FROM tblFps WHERE "
                                          "Framerate = '23,976') FROM tblVideoMain WHERE "
                                          "Filmtitel = 'Stille Küste'"))
                 .toInt(),
             1);

    // The nine many-valued fields.
    struct Field
    {
        // Plain char pointers, because QVERIFY2 takes its message as one and the link table's name
        // serves as that message.
        const char *link;
        const char *column;
        const char *values;
        const char *value;
        // Expected values of "Das Boot" and, below, of "Stille Küste", in link order; an empty
        // list means that no link may exist.
        QStringList boot;
        QStringList kueste;
    };
    // Languages and subtitles have separate link tables but share tblSprache, so the two rows
    // would reveal links that ended up in the wrong table. The subtitles of "Stille Küste" are the
    // one expectation here that depends on the version.
    const QList<Field> fields = {
        {"tblVideoBildformat", "IDBildformat", "tblBildformat", "Bildformat", {"16:9"}, {}},
        {"tblVideoTonformat",
         "IDTonformat",
         "tblTonformat",
         "Tonformat",
         {"Dolby Digital 5.1", "DTS"},
         {}},
        {"tblVideoSprache",
         "IDSprache",
         "tblSprache",
         "Sprache",
         {"Deutsch", "Englisch"},
         {"Deutsch"}},
        {"tblVideoUntertitel",
         "IDUntertitel",
         "tblSprache",
         "Sprache",
         {"Deutsch", "Englisch", "Französisch"},
         v10 ? QStringList{"Deutsch"} : QStringList{}},
        {"tblVideoSchauspieler",
         "IDSchauspieler",
         "tblSchauspieler",
         "Schauspieler",
         {"Jürgen Prochnow", "Hannelore Elsner"},
         {"Peter O'Toole"}},
        {"tblVideoHerstellungsland",
         "IDHerstellungsland",
         "tblHerstellungsland",
         "Herstellungsland",
         {"Deutschland"},
         {"USA"}},
        {"tblVideoStudio", "IDStudio", "tblStudio", "Studio", {}, {}},
        {"tblVideoRegisseur",
         "IDRegisseur",
         "tblRegisseur",
         "Regisseur",
         {"Wolfgang Petersen"},
         {"Doris Dörrie"}},
        {"tblVideoDrehbuch", "IDDrehbuch", "tblDrehbuch", "Drehbuch", {}, {}}};
    for (const Field &f : fields) {
        const QString link = QString::fromUtf8(f.link);
        const auto of = [&](const char *title) {
            return linksOf(main, QString::fromUtf8(title), link, QString::fromUtf8(f.column),
                           QString::fromUtf8(f.values), QString::fromUtf8(f.value));
        };
        // Lists are compared with their order: "DTS" before "Dolby Digital 5.1" would fail.
        QVERIFY2(of("Das Boot") == f.boot, f.link);
        QVERIFY2(of("Stille Küste") == f.kueste, f.link);
        // A film without links must stay without them, which would not hold if links were attached
        // to the wrong film key.
        QVERIFY2(of("Ohne Alles").isEmpty(), f.link);
    }
    // Every link points at a film and a value of the new catalogue.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT count(*) FROM tblVideoSprache l LEFT JOIN "
                                          "tblSprache v ON v.ID = l.IDSprache LEFT JOIN "
                                          "tblVideoMain f ON f.ID = l.IDVideo WHERE v.ID IS NULL "
                                          "OR f.ID IS NULL"))
                 .toInt(),
             0);

    // Covers and disc images keep their keys.
    const QStringList covers = {
        "17 | Geräusch – Cover | " + hexOf('F') + " | png | 4 |  | jpg | 0 | " + hexOf('I') +
            " | gif | 1.5 | 1 | 1 | 0",
        "18 | Stille Küste | " + hexOf('f') + " | jpg | 12.25 | " + hexOf('b') +
            " | jpg | 8 |  | NULL | NULL | 2 | NULL | 0",
        "20 | Ohne Bilder |  | NULL | NULL |  | NULL | NULL |  | NULL | NULL | 3 | NULL | 0"};
    // hex() makes the pictures comparable as text and turns NULL into an empty string. That is why
    // cover 20 shows blanks for its pictures but NULL for their types and sizes.
    COMPARE_ROWS(rowsOf(main, QStringLiteral("SELECT ID, Name, hex(Front), FrontDateityp, "
                                             "FrontDateigrösse, hex(Back), BackDateityp, "
                                             "BackDateigrösse, hex(Inlay), InlayDateityp, "
                                             "InlayDateigrösse, nCoverTyp, nCoverKategorie, "
                                             "Schreibgeschützt FROM tblCover ORDER BY ID")),
                 covers);
    // The keys 5, 9 and 11 keep their gaps. Disc 11 names cover 99, which does not exist, and is
    // still taken over.
    COMPARE_ROWS(rowsOf(main, QStringLiteral("SELECT CDID, CoverID, hex(CD), Dateityp, Dateigrösse "
                                             "FROM tblCD ORDER BY CDID")),
                 (QStringList{"5 | 17 | " + hexOf('C') + " | jpg | 2.5",
                              "9 | 18 | " + hexOf('D') + " | jpg | 3",
                              "11 | 99 | " + hexOf('X') + " | jpg | 1"}));

    // Borrowers once each; an open lending per lent entry, from and until
    // the day of the conversion, matching the entry's borrower.
    COMPARE_ROWS(rowsOf(main, QStringLiteral("SELECT Person FROM tblLeiher ORDER BY ID")),
                 (QStringList{"Anna Berg", "O'Brien", "Ben Cramer"}));
    // nGeliehen holds an ID of either main table, and the same number can occur in both, so each
    // join also tests Kategorie and COALESCE takes the title from the side that matched. Three
    // lent tracks and two lent films make five rows. The last column is 1 when the entry and its
    // history name the same borrower.
    COMPARE_ROWS(
        rowsOf(main,
               QStringLiteral(
                   "SELECT p.Person, h.Kategorie, COALESCE(a.Liedtitel, f.Filmtitel), h.Von "
                   "= ?, h.Bis = ?, h.Zurück, COALESCE(a.nVerliehen, f.nVerliehen) = "
                   "h.nLeiher FROM tblLeihhistorie h JOIN tblLeiher p ON p.ID = h.nLeiher "
                   "LEFT JOIN tblAudioMain a ON a.ID = h.nGeliehen AND h.Kategorie = 'Audio' "
                   "LEFT JOIN tblVideoMain f ON f.ID = h.nGeliehen AND h.Kategorie = 'Video' "
                   "ORDER BY h.ID"),
               {today(), today()}),
        (QStringList{"Anna Berg | Audio | Zu spät | 1 | 1 | 0 | 1",
                     "Anna Berg | Audio | Westerland | 1 | 1 | 0 | 1",
                     "O'Brien | Audio | Zoë „live“ | 1 | 1 | 0 | 1",
                     "Ben Cramer | Video | Das Boot | 1 | 1 | 0 | 1",
                     "Anna Berg | Video | Stille Küste | 1 | 1 | 0 | 1"}));

    // What could not be taken over as it stood is counted for the user and
    // listed in the error log.
    const QString report = env.messages->containing(QStringLiteral("nicht alles unverändert"));
    QVERIFY2(!report.isEmpty(), qPrintable(env.messages->shown.join(QStringLiteral("\n---\n"))));
    // A 1.1 file has one row more to drop: the link to film 77. The last check of this test
    // expects it in the list for 1.1 and not for 1.0.
    QVERIFY2(report.contains(QStringLiteral("Nicht übernommene Zeilen: ") +
                             QString::number(v10 ? 1 : 2)),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("Verweise auf fehlende Werte: 2")), qPrintable(report));
    // Keys of fixed lists and covers stay as they were, also where they name
    // no row; each such key is listed.
    QVERIFY2(report.contains(QStringLiteral("Beibehaltene Schlüssel ohne Listenwert: 3")),
             qPrintable(report));
    // The three are the title and the artist of the fourth track and the original title of "Stille
    // Küste", each cut from 300 to 255 characters.
    QVERIFY2(report.contains(QStringLiteral("gekürzte Texte: 3")), qPrintable(report));
    // The message itself gives only the counts; its last line names the file with the single
    // cases.
    const QString listed = env.reportNamedIn(report);
    for (const char *line :
         {"tblVideoSprache", "IDSprache 55", "nCover - tblCover: key 99 not in the new list, kept",
          "Originaltitel (300 > 255)"})
        QVERIFY2(listed.contains(QString::fromUtf8(line)), line);
    QCOMPARE(listed.contains(QStringLiteral("IDVideo 77 belongs to no film")), !v10);
}

void tst_LegacyConversion::failedConversionLeavesOldCatalogue_data()
{
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<QString>("expected"); // in the error text
    // The error text has to name what failed: the copy of the one table that the test drops, or
    // the template that is absent.
    QTest::newRow("a copy fails") << true << QStringLiteral("tblCDCopy");
    QTest::newRow("no template") << false << QStringLiteral("Initialdatenbank");
}

// Breaks the conversion in one of two ways and checks that the folder looks as it did before the
// start. Both ways also have to name the same conversion step in the error text.
void tst_LegacyConversion::failedConversionLeavesOldCatalogue()
{
    QFETCH(bool, withTemplate);
    QFETCH(QString, expected);
    Env env(withTemplate);
    if (!withTemplate) {
        // The old catalogue's fixed lists still come from a template.
        QVERIFY(LegacyFixtures::makeTemplate20(env.dir.filePath(QStringLiteral("t.db")),
                                               Schema::Language::German));
        QDir().mkpath(QFileInfo(env.templatePath()).absolutePath());
        // Put in place for building the fixture only; the callback below removes it again before
        // the driver starts.
        QVERIFY(QFile::copy(env.dir.filePath(QStringLiteral("t.db")), env.templatePath()));
    }
    QByteArray original;
    ErrPair err;
    // The damage is done after the fixture is built, because building it needs the intact
    // template.
    const bool converted = convert(env, QStringLiteral("1.1"), err, [&](const QString &path) {
        if (withTemplate)
            withFile(path, [](QSqlDatabase &db) { QSqlQuery(db).exec("DROP TABLE tblCD"); });
        else
            QFile::remove(env.templatePath());
        // Read after the damage: the catalogue without tblCD is the state that has to come back.
        original = bytesOf(path);
    });
    QVERIFY(!converted);
    QVERIFY2(err.strErrDescr.contains(expected), qPrintable(err.strErrDescr));
    QVERIFY2(err.strErrDescr.contains(QStringLiteral("MigrationTavlinDB2_0")),
             qPrintable(err.strErrDescr));
    // Comparing two truth values checks both directions: this number must appear when the template
    // is missing and must not appear when a copy fails. The advice to reinstall is tested in the
    // same way.
    QCOMPARE(err.lngErrNo == 12345, !withTemplate);
    QCOMPARE(env.messages->anyContains(QStringLiteral("Installieren Sie Tavlin erneut")),
             !withTemplate);
    // The old catalogue is back as it was, and nothing of the rebuild stays.
    QCOMPARE(pagesOf(bytesOf(env.file(QStringLiteral("Tavlin.db")))), pagesOf(original));
    // Neither Tavlin_Old.db nor Tavlin_1_1.db may remain, unlike after a successful run.
    QCOMPARE(env.databaseFolder(),
             (QStringList{QStringLiteral("Tavlin.db"), QStringLiteral("UserSettings.db")}));
    // The summary of changed data belongs to a finished conversion and must not be shown for one
    // that was undone.
    QVERIFY(!env.messages->anyContains(QStringLiteral("nicht alles unverändert")));
}

void tst_LegacyConversion::genresFollowTheCodeTheEntriesHold()
{
    // Entries of 1.0 hold the genre's code, not its row's ID; the rows are
    // chosen so that IDs and codes of different genres meet.
    Env env;
    const QString main = env.file(QStringLiteral("Tavlin.db"));
    // The note sign is one character but two UTF-16 units, so this title has 256 units. A plain
    // cut at 255 would keep half of the pair; the expected result is the 254 x alone.
    const QString emojiTitle = QString(254, QLatin1Char('x')) + QStringLiteral("\U0001F3B5");
    ErrPair err;
    QVERIFY2(convert(env, QStringLiteral("1.0"), err,
                     [&emojiTitle](const QString &path) {
                         withFile(path, [&emojiTitle](QSqlDatabase &db) {
                             QSqlQuery q(db);
                             q.exec("INSERT INTO qryAudioAuswahldaten (VisibleTableName, "
                                    "RealTableName, LinkColName, OrderColName) VALUES ('Genre', "
                                    "'tblAudioGenre', 'nGenre', 'AudioGenre')");
                             q.exec("DELETE FROM tblAudioGenre");
                             // Each row is ID, code, name. Code 9 is Metal while ID 9 is Jazz, so
                             // "Ost klein", which holds 9, would turn into Jazz if the number were
                             // read as an ID. In the same way 81 is Deutschrock by code but "jazz
                             // " by ID, and 84 and 86 swap HÖRBUCH with the blank name.
                             q.exec("INSERT INTO tblAudioGenre (ID, GenreCode, AudioGenre) VALUES "
                                    "(9, 8, 'Jazz'), (10, 9, 'Metal'), (81, 80, 'jazz '), "
                                    "(82, 81, 'Deutschrock'), (84, 86, '  '), "
                                    "(86, 84, 'HÖRBUCH')");
                             const QList<QPair<const char *, int>> tracks = {
                                 {"Zu spät", 80},  {"Westerland", 81},  {"Doppelt", 84},
                                 {"Ost klein", 9}, {"Leerer Name", 86}, {"Ohne Interpret", 8}};
                             for (const auto &[title, code] : tracks) {
                                 q.prepare(
                                     "UPDATE tblAudioMain SET nGenre = ? WHERE Liedtitel = ?");
                                 q.addBindValue(code);
                                 q.addBindValue(QString::fromUtf8(title));
                                 q.exec();
                             }
                             // Has to follow the loop, which still finds this track by its old
                             // title.
                             q.prepare("UPDATE tblAudioMain SET Liedtitel = ? WHERE Liedtitel = "
                                       "'Ohne Interpret'");
                             q.addBindValue(emojiTitle);
                             q.exec();
                         });
                     }),
             qPrintable(err.strErrDescr));
    ErrPair ignored;
    DisconnectDB(ignored);

    // "jazz " merged into Jazz; Metal stays Metal; a genre the new list
    // lacks is reported, not moved elsewhere; a blank genre is removed.
    const QString emojiCut = QString(254, QLatin1Char('x'));
    // The renamed track keeps its ID and so stands between "Westerland" and "Doppelt" in the order
    // by ID.
    COMPARE_ROWS(rowsOf(main,
                        QStringLiteral("SELECT a.Liedtitel, g.AudioGenre FROM tblAudioMain a "
                                       "LEFT JOIN tblAudioGenre g ON g.ID = a.nGenre WHERE "
                                       "a.Liedtitel IN ('Zu spät', 'Westerland', 'Doppelt', "
                                       "'Ost klein', 'Leerer Name', ?) ORDER BY a.ID"),
                        {emojiCut}),
                 (QStringList{"Zu spät | Jazz", "Westerland | NULL", emojiCut + " | Jazz",
                              "Doppelt | NULL", "Leerer Name | NULL", "Ost klein | Metal"}));
    const QString listed =
        env.reportNamedIn(env.messages->containing(QStringLiteral("nicht alles unverändert")));
    // ID 2 is "Westerland" with code 81 and ID 6 is "Doppelt" with code 84. The report has to give
    // the genre's name, since the old code means nothing in the new catalogue.
    for (const char *line : {"ID 2: nGenre - tblAudioGenre: \"Deutschrock\" not in the new list",
                             "ID 6: nGenre - tblAudioGenre: \"HÖRBUCH\" not in the new list"})
        QVERIFY2(listed.contains(QString::fromUtf8(line)), line);
    // The search is case-sensitive and aims at the old spelling: a genre that was merged lost
    // nothing and must not be reported.
    QVERIFY(!listed.contains(QStringLiteral("jazz")));

    // The title cut to its column keeps whole characters: valid UTF-8.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT count(*) FROM tblAudioMain WHERE Liedtitel = ?"),
                     {emojiCut})
                 .toInt(),
             1);
    // The cast to BLOB makes substr count bytes instead of characters. Hex 78 is the letter x, so
    // three of them show that no remains of the cut character follow the last x.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT hex(substr(CAST(Liedtitel AS BLOB), -3)) FROM "
                                          "tblAudioMain WHERE Liedtitel LIKE 'xxx%'"))
                 .toString(),
             QStringLiteral("787878"));
}

// stopAt must equal the name of a point the driver reports, character by character, because the
// probe compares whole strings.
void tst_LegacyConversion::stoppedConversionStartsAgainFromTheOriginal_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("stopAt");
    QTest::newRow("1.0, after the clean-up in place")
        << QStringLiteral("1.0") << QStringLiteral("after 1.0 -> 1.1 of Tavlin.db");
    QTest::newRow("1.0, between the copy aside and the rename")
        << QStringLiteral("1.0") << QStringLiteral("swap");
    QTest::newRow("1.1, between the copy aside and the rename")
        << QStringLiteral("1.1") << QStringLiteral("swap");
    // The latest of the stops: the rebuilt catalogue is already in place and has been migrated
    // further, so recovery has to replace it and cannot just delete temporary files.
    QTest::newRow("1.1, after the catalogue reached 2.3")
        << QStringLiteral("1.1") << QStringLiteral("after 2.2 -> 2.3 of Tavlin.db");
}

// Plays three phases on one folder: a run stopped at the given point, the recovery at the next
// start, and a second, complete conversion from the recovered file.
void tst_LegacyConversion::stoppedConversionStartsAgainFromTheOriginal()
{
    QFETCH(QString, version);
    QFETCH(QString, stopAt);
    Env env;
    const QString main = env.file(QStringLiteral("Tavlin.db"));
    // A temporary file of a rebuild stopped long ago.
    QFile stale(env.file(QStringLiteral("Tavlin_New.db.Ab12Cd")));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QByteArray original;
    // convert() also returns false for other failures; this flag proves that the run got as far as
    // the intended point.
    bool reached = false;
    // Returning true stops the driver at that point. The flag is only ever set, so a later point
    // cannot clear it.
    DBMigratorHooks::setInterruptionProbe([&](const QString &point) {
        reached = reached || point == stopAt;
        return point == stopAt;
    });
    ErrPair err;
    QVERIFY(!convert(env, version, err,
                     [&original](const QString &path) { original = bytesOf(path); }));
    QVERIFY(reached);
    // The catalogue file exists at every point of the stop.
    QVERIFY(QFileInfo::exists(main));
    // Without this the second run would stop at the same point again.
    DBMigratorHooks::setInterruptionProbe({});

    // The next start: the original comes back page for page, and nothing
    // of the stopped run stays beside it.
    QVERIFY(DBMigrator::RecoverInterruptedMigration(env.dbFolder()));
    // Compared by pages and against the bytes taken before the first run, so a 1.0 file that was
    // already cleaned up in place must be back in its uncleaned state.
    QCOMPARE(pagesOf(bytesOf(main)), pagesOf(original));
    QVERIFY(env.messages->anyContains(QStringLiteral("aus den Sicherheitskopien "
                                                     "wiederhergestellt")));
    // Three leftovers are ruled out: the rebuilt file, the old temporary file put there at the
    // beginning, and the marker of the interrupted migration.
    QVERIFY(!env.databaseFolder().contains(QStringLiteral("Tavlin_New.db")));
    QVERIFY(!env.databaseFolder().contains(QStringLiteral("Tavlin_New.db.Ab12Cd")));
    QVERIFY(!env.databaseFolder().contains(MigrationMarker::FileName));

    // ... and converts from it.
    QVERIFY2(DBConnect(err), qPrintable(err.strErrDescr));
    // The old version number shows that the second run starts from the beginning and does not
    // resume in the middle.
    QCOMPARE(GetDBVersion(DB_MAIN), version);
    bool firstStart = false;
    DBMigrator migrator;
    // The driver is called directly, because convert() would build new fixtures over the recovered
    // file and so hide a faulty recovery.
    QVERIFY2(migrator.MigrateDB2CurrentVersion(version, Current, Current, err, firstStart),
             qPrintable(err.strErrDescr));
    QCOMPARE(GetDBVersion(DB_MAIN), Current);
    // The copy set aside by the second run must hold the original too, not a state from the
    // stopped run.
    QCOMPARE(pagesOf(bytesOf(env.file(QStringLiteral("Tavlin_Old.db")))), pagesOf(original));
}

// Supplies main() and the application object. The include after it is needed because a class with
// Q_OBJECT defined in a .cpp file gets its meta-object code from a .moc file of the same name.
QTEST_MAIN(tst_LegacyConversion)
#include "tst_legacyconversion.moc"
