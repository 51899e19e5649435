// The parts of the conversion one by one: the text rules, the clean-up of a
// 1.0 catalogue, the 1.0 -> 1.1 steps, the look-ups and list copies, and
// the user-settings steps.

#include "db/dbfiles.h"
#include "db/legacy/cataloguecopy.h"
#include "db/legacy/legacytext.h"
#include "db/legacy/oldcataloguecleanup.h"
#include "db/migration/migrationfixtures.h"
#include "legacytestsupport.h"

using namespace LegacyTest;

namespace {

// Two open connections as the program opens them (collation and like()).
struct Pair
{
    // Qt keeps connections in one process-wide table keyed by name, and adding a name twice
    // replaces the earlier connection. A fresh UUID for each Pair keeps test rows apart even if an
    // earlier one failed halfway.
    QString oldName = QStringLiteral("old-") + QUuid::createUuid().toString();
    QString newName = QStringLiteral("new-") + QUuid::createUuid().toString();
    // An empty newFile opens the old side alone, as the clean-up test needs. The && stops at the
    // first failure, so the new file is not touched if the old one cannot be opened. The ErrPair
    // is local: callers learn only that opening failed.
    bool open(const QString &oldFile, const QString &newFile)
    {
        ErrPair err;
        return DbFiles::openConnection(oldName, oldFile, DbFiles::Kind::Main, err) &&
               (newFile.isEmpty() ||
                DbFiles::openConnection(newName, newFile, DbFiles::Kind::Main, err));
    }
    // The false keeps QSqlDatabase::database() from opening a closed connection behind the test's
    // back. The result is a handle that shares the connection, so it should be gone before the
    // Pair is. Locals declared after the Pair, as in the tests below, are destroyed first.
    QSqlDatabase conOld() const { return QSqlDatabase::database(oldName, false); }
    QSqlDatabase conNew() const { return QSqlDatabase::database(newName, false); }
    // Runs after a failed or one-file open as well, so closeConnection() may be given a name under
    // which nothing was opened.
    ~Pair()
    {
        DbFiles::closeConnection(oldName);
        DbFiles::closeConnection(newName);
    }
};

} // namespace

// Qt Test calls a slot once for each row its "_data" partner adds, and a new Env is built inside
// each run that works on files. No run therefore depends on what an earlier one left in a
// catalogue.
class tst_LegacyParts : public QObject
{
    Q_OBJECT

private slots:
    void replaceStrangeCharacters_data();
    void replaceStrangeCharacters();
    void cleanupOfOldCatalogue();
    void catalogueStep11_data();
    void catalogueStep11();
    void lookupByKey_data();
    void lookupByKey();
    void listCopy_data();
    void listCopy();
    void userSettingsSteps_data();
    void userSettingsSteps();
    void reportReachesTheUserWhole();
};

void tst_LegacyParts::replaceStrangeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Only „ and “ turn into the plain quote; ” stays as it is. The second word shows both at
    // once: ”so“ becomes ”so".
    QTest::newRow("typographic quotes")
        << QStringLiteral("„Das Boot“ und ”so“") << QStringLiteral("\"Das Boot\" und ”so\"");
    // Each line feed without a CR before it gets one, also when two follow each other: "b\n\nc"
    // becomes "b\r\n\r\nc".
    QTest::newRow("bare line feeds")
        << QStringLiteral("a\nb\n\nc\n") << QStringLiteral("a\r\nb\r\n\r\nc\r\n");
    // The counterpart of the row above: an LF that already has its CR must not get a second one,
    // and a CR on its own is left alone.
    QTest::newRow("CR LF stays one") << QStringLiteral("a\r\nb\rc") << QStringLiteral("a\r\nb\rc");
    QTest::newRow("nothing to do") << QStringLiteral("Ärger") << QStringLiteral("Ärger");
}

void tst_LegacyParts::replaceStrangeCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LegacyText::ReplaceStrangeCharacters(text), expected);
}

void tst_LegacyParts::cleanupOfOldCatalogue()
{
    Env env;
    const QString file = env.file(QStringLiteral("Tavlin.db"));
    QVERIFY(LegacyFixtures::makeOldCatalogue(file, QStringLiteral("1.0"), env.templatePath()));
    {
        // The inner block ends the connection before the checks start. These take the file's path,
        // so they see what really reached the file and not the state of an open connection.
        Pair p;
        QVERIFY(p.open(file, QString()));
        QSqlDatabase db = p.conOld();
        ErrPair err;
        QVERIFY2(OldCatalogueCleanup::CleanupmTable(db, err), qPrintable(err.strErrDescr));
        // tblQuelle serves both songs and films through their nQuelle columns. A source merged in
        // the audio pass must therefore be re-keyed in tblVideoMain too, which the checks on films
        // further down rely on.
        QVERIFY2(OldCatalogueCleanup::TrimSpaces(db, QStringLiteral("Audio"), err),
                 qPrintable(err.strErrDescr));
        QVERIFY2(OldCatalogueCleanup::TrimSpaces(db, QStringLiteral("Video"), err),
                 qPrintable(err.strErrDescr));
    }
    // Padded values merge into their plain twin (letter case aside), the
    // first of two padded twins keeps its key, blank ones go, and a "%" is
    // no wildcard.
    COMPARE_ROWS(rowsOf(file, QStringLiteral("SELECT ID, Interpret FROM tblInterpret WHERE ID <> "
                                             "4 ORDER BY ID")),
                 (QStringList{"1 | Die Ärzte", "2 | Mara Ost", "3 | Zoë „Live“ Band", "5 | ",
                              "9 | 50 Cent", "10 | 50%"}));
    COMPARE_ROWS(
        rowsOf(file, QStringLiteral("SELECT ID, Album FROM tblAlbum ORDER BY ID")),
        (QStringList{"1 | Geräusch", "2 | Nordlicht", "3 | Auf dem Weg\nnach Hause", "4 | Pop"}));
    // Their entries follow; a blank value leaves NULL.
    COMPARE_ROWS(rowsOf(file, QStringLiteral("SELECT ID, nInterpret, nQuelle = (SELECT ID FROM "
                                             "tblQuelle WHERE Quelle = 'Festplatte') FROM "
                                             "tblAudioMain WHERE ID >= 6 ORDER BY ID")),
                 (QStringList{"6 | 1 | 1", "7 | NULL | 1", "8 | 2 | 1"}));
    // No film keeps a key of a deleted row, whichever pass deleted it.
    QCOMPARE(valueOf(file, QStringLiteral("SELECT nQuelle = (SELECT ID FROM tblQuelle WHERE "
                                          "Quelle = 'Festplatte') FROM tblVideoMain WHERE ID = 2"))
                 .toInt(),
             1);
    // Looks from the side of the films: neither the genre key 4 nor the source key 20 may still be
    // referred to. The next check looks from the side of the list, since re-keying alone would
    // pass here with the padded source still in place.
    QCOMPARE(valueOf(file, QStringLiteral("SELECT count(*) FROM tblVideoMain WHERE nVideoGenre = "
                                          "4 OR nQuelle = 20"))
                 .toInt(),
             0);
    QCOMPARE(valueOf(file, QStringLiteral("SELECT count(*) FROM tblQuelle WHERE ID = 20")).toInt(),
             0);
    // Link rows: no orphans, no repeated pairs, merged values linked once.
    COMPARE_ROWS(rowsOf(file, QStringLiteral("SELECT IDVideo, IDSprache FROM tblVideoSprache "
                                             "ORDER BY rowid")),
                 (QStringList{"1 | 1", "1 | 2", "2 | 1", "2 | 55"}));
    // Sorted by rowid and not by key, so the stored order of a film's subtitles is compared as
    // well as the set of them.
    COMPARE_ROWS(rowsOf(file, QStringLiteral("SELECT IDVideo, IDUntertitel FROM "
                                             "tblVideoUntertitel ORDER BY rowid")),
                 (QStringList{"1 | 1", "1 | 2", "1 | 3", "2 | 1"}));
    COMPARE_ROWS(rowsOf(file, QStringLiteral("SELECT IDVideo, IDSchauspieler FROM "
                                             "tblVideoSchauspieler ORDER BY rowid")),
                 (QStringList{"1 | 1", "1 | 2", "2 | 3"}));
}

void tst_LegacyParts::catalogueStep11_data()
{
    QTest::addColumn<bool>("spoiled");
    QTest::newRow("converted") << false;
    QTest::newRow("a statement fails") << true;
}

void tst_LegacyParts::catalogueStep11()
{
    QFETCH(bool, spoiled);
    Env env;
    const QString main = env.file(QStringLiteral("Tavlin.db"));
    const QString user = env.file(QStringLiteral("UserSettings.db"));
    QVERIFY(LegacyFixtures::makeOldCatalogue(main, QStringLiteral("1.0"), env.templatePath()));
    QVERIFY(
        MigrationFixtures::makeUserSettings(user, QStringLiteral("2.5"), Schema::Language::German));
    // Losing tblVersion lets the step get as far as writing its version number and fail there,
    // which leaves earlier work to be undone. That makes it a test of the rollback and not just of
    // the error message.
    if (spoiled) // the version row cannot be written
        withFile(main, [](QSqlDatabase &db) { QSqlQuery(db).exec("DROP TABLE tblVersion"); });
    ErrPair err;
    QVERIFY(DBConnect(err));
    LegacyConversion steps;
    // Held in a variable so that the connection is closed whichever way the step ends. A QVERIFY
    // here would leave the function at once on failure, before DisconnectDB().
    const bool done = steps.MigrationTavlinDB1_1(err);
    // A separate pair for closing: the step's own err must survive, as its text is checked below
    // when the step was made to fail.
    ErrPair ignored;
    DisconnectDB(ignored);

    QCOMPARE(done, !spoiled);
    // Expected in both rows, so this message announces the step and is no sign that it succeeded.
    QVERIFY(env.messages->anyContains(QStringLiteral("von Version 1.0 nach Version 1.1")));
    if (spoiled) {
        // Nothing of the step stays, the tidying included.
        QVERIFY(err.strErrDescr.endsWith(
            QStringLiteral("(Modul DBMigrator - Function MigrationTavlinDB1_1)")));
        // Ten performers are the untouched list. The clean-up test above ends with six of them
        // besides ID 4, so a merge that had survived the failure would show as a smaller count.
        QCOMPARE(valueOf(main, QStringLiteral("SELECT count(*) FROM tblInterpret")).toInt(), 10);
        // The film text still opens with the typographic quote; had the character replacement
        // stayed, a plain " would stand here.
        QCOMPARE(valueOf(main, QStringLiteral("SELECT Filminhalt FROM tblVideoMain WHERE ID = 1"))
                     .toString()
                     .left(1),
                 QStringLiteral("„"));
        return;
    }
    QCOMPARE(valueOf(main, QStringLiteral("SELECT Version FROM tblVersion")).toString(),
             QStringLiteral("1.1"));
    // SQLite has no ALTER TABLE for the type of an existing column, so a new type means building
    // the table anew and moving the rows over. The checks that follow cover what such a rebuild
    // can lose.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT type FROM pragma_table_info('tblAudioMain') "
                                          "WHERE name = 'AudioCDToc'"))
                 .toString(),
             QStringLiteral("TEXT"));
    // The rebuilt table keeps its rows, keys and index.
    COMPARE_ROWS(rowsOf(main, QStringLiteral("SELECT ID, Liedtitel FROM tblAudioMain WHERE ID IN "
                                             "(2, 8) ORDER BY ID")),
                 (QStringList{"2 | Westerland", "8 | Ost klein"}));
    // Dropping a table drops its indexes with it, so the index has to be created again on the
    // rebuilt one.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                          "'tblAudioMain_nInterpret'"))
                 .toInt(),
             1);
    // VideoMain yields the genre as text where tblVideoMain holds a key. Frame rates still have a
    // decimal point at 1.1; the comma comes with the list copy. Spaces in Standort are kept: one
    // after the second "Regal 1", and two as the whole value of the third film. NULL is spelled
    // out, so it can be told from blank text.
    COMPARE_ROWS(
        rowsOf(main, QStringLiteral("SELECT Filmtitel, Standort, Framerate, Genre FROM "
                                    "VideoMain ORDER BY ID")),
        (QStringList{"Das Boot | Regal 1 | 25.000 | Krimi",
                     "Stille Küste | Regal 1  | 23.976 | Drama", "Ohne Alles |    | NULL | NULL"}));
    // The same field as in the failed case, now with both text rules applied: plain quotes, and CR
    // LF at each line break.
    QCOMPARE(valueOf(main, QStringLiteral("SELECT Filminhalt FROM tblVideoMain WHERE ID = 1"))
                 .toString(),
             QStringLiteral("\"Ein U-Boot\" im Krieg.\r\nZweite Zeile\r\nDritte Zeile"));
}

void tst_LegacyParts::lookupByKey_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("misspelt genre") << QVariant(67) << QVariant(QStringLiteral("Psychedelic"));
    // The text comes back as the old catalogue spells it. Letter case is disregarded only in the
    // second look-up, from text to the new ID.
    QTest::newRow("other letter case") << QVariant(1) << QVariant(QStringLiteral("rock"));
    QTest::newRow("key as text") << QVariant(QStringLiteral("17"))
                                 << QVariant(QStringLiteral("Rock"));
    // A key without a row and a missing key both give a null value, not an empty text and not an
    // error.
    QTest::newRow("deleted row") << QVariant(999) << QVariant();
    QTest::newRow("no key") << QVariant() << QVariant();
}

void tst_LegacyParts::lookupByKey()
{
    QFETCH(QVariant, key);
    QFETCH(QVariant, expected);
    Env env;
    const QString old = env.file(QStringLiteral("Tavlin.db"));
    QVERIFY(LegacyFixtures::makeOldCatalogue(old, QStringLiteral("1.1"), env.templatePath()));
    Pair p;
    QVERIFY(p.open(old, env.templatePath()));
    ConversionReport report;
    CatalogueCopy copy(p.conOld(), p.conNew(), report);
    // First half of the way a key takes: old key to text here, then text to the new catalogue's ID
    // with LoadSelectionIDByValue(). The key column is named by the caller because genres are
    // found by GenreCode and not by ID.
    const QVariant text =
        copy.LoadSelectionValueByID(QStringLiteral("tblAudioGenre"), QStringLiteral("AudioGenre"),
                                    QStringLiteral("GenreCode"), key);
    // Compared apart from the text, since a null QVariant and an empty string both give "" from
    // toString().
    QCOMPARE(text.isNull(), expected.isNull());
    QCOMPARE(text.toString(), expected.toString());
    // The text finds the template's genre whatever its letter case.
    if (expected == QVariant(QStringLiteral("rock")))
        QCOMPARE(copy.LoadSelectionIDByValue(QStringLiteral("tblAudioGenre"),
                                             QStringLiteral("AudioGenre"), text),
                 valueOf(env.templatePath(),
                         QStringLiteral("SELECT ID FROM tblAudioGenre WHERE AudioGenre = "
                                        "'Rock'")));
}

void tst_LegacyParts::listCopy_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<int>("cut");
    // "added" lists what must follow the template's own rows, and "cut" how many values were
    // shortened. Here 25.000 arrives as "25,000".
    QTest::newRow("frame rates take a decimal comma")
        << QStringLiteral("tblFps") << QStringLiteral("Framerate")
        << QStringList{"25,000", "23,976", "29,97"} << 0;
    QTest::newRow("other points stay")
        << QStringLiteral("tblBildformat") << QStringLiteral("Bildformat")
        << QStringList{"16:9", "4:3"} << 0;
    // The 300-character name arrives as its first 255 characters and counts as one cut. The empty
    // name is copied like the others, and „Live“ keeps its quotes, as the list copy does not
    // replace characters.
    QTest::newRow("long and empty values")
        << QStringLiteral("tblInterpret") << QStringLiteral("Interpret")
        << QStringList{"Die Ärzte", "Mara Ost", "Zoë „Live“ Band",
                       LegacyFixtures::longText(300).left(255), ""}
        << 1;
    QTest::newRow("empty list") << QStringLiteral("tblStudio") << QStringLiteral("Studio")
                                << QStringList{} << 0;
}

void tst_LegacyParts::listCopy()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QStringList, added);
    QFETCH(int, cut);
    Env env;
    const QString old = env.file(QStringLiteral("Tavlin.db"));
    const QString target = env.file(QStringLiteral("Tavlin_New.db"));
    QVERIFY(LegacyFixtures::makeOldCatalogue(old, QStringLiteral("1.1"), env.templatePath()));
    // The list copy writes to its target, so it works on a copy and the template itself stays as
    // it was.
    QVERIFY(QFile::copy(env.templatePath(), target));
    // Taken before the copy as the base for comparison. Sorting by ID puts the old values last
    // only if they get keys above the template's.
    const QStringList before =
        rowsOf(target, QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(column, table));
    // Declared outside the block because its counts are read after the connections are closed.
    ConversionReport report;
    {
        Pair p;
        QVERIFY(p.open(old, target));
        CatalogueCopy copy(p.conOld(), p.conNew(), report);
        ErrPair err;
        QVERIFY2(copy.nTableCopy(table, table, column, column, err), qPrintable(err.strErrDescr));
        // Shortening a value is not an error: it goes into the report, and err stays at 0 even in
        // the row with the long name.
        QCOMPARE(err.lngErrNo, 0);
    }
    // The template's rows stay; the old values follow under new keys.
    COMPARE_ROWS(rowsOf(target, QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(column, table)),
                 before + added);
    QCOMPARE(report.count(ConversionReport::Kind::TextCut), cut);
    QCOMPARE(report.count(ConversionReport::Kind::RowNotTaken), 0);
}

void tst_LegacyParts::userSettingsSteps_data()
{
    QTest::addColumn<bool>("firstStart");
    QTest::newRow("first start") << true;
    QTest::newRow("later start") << false;
}

void tst_LegacyParts::userSettingsSteps()
{
    QFETCH(bool, firstStart);
    Env env;
    const QString main = env.file(QStringLiteral("Tavlin.db"));
    const QString user = env.dir.filePath(QStringLiteral("old/UserSettings.db"));
    QDir().mkpath(env.dir.filePath(QStringLiteral("old")));
    QVERIFY(QFile::copy(env.templatePath(), main));
    QVERIFY(LegacyFixtures::makeOldUserSettings(user, QStringLiteral("1.0")));
    const QStringList nodesBefore =
        rowsOf(main, QStringLiteral("SELECT NodeName FROM tblTreeMedien ORDER BY rowid"));
    ErrPair err;
    QVERIFY(DBConnect(err, main, user));
    LegacyConversion steps;
    QVERIFY2(steps.MigrationUserDB1_1(err), qPrintable(err.strErrDescr));
    // The step is handed a copy, so the checks below still go by the value of the test row
    // whatever the step does with its argument.
    bool first = firstStart;
    // Needs the 1.1 step before it. It carries the filters into the main catalogue and leaves the
    // version of the old settings file alone, which is why that file still reads 1.1 below.
    QVERIFY2(steps.MigrationUserDB2_0(first, err), qPrintable(err.strErrDescr));
    ErrPair ignored;
    DisconnectDB(ignored);

    // 1.0 -> 1.1 in place; a filter node that is there already stays.
    QCOMPARE(valueOf(user, QStringLiteral("SELECT Version FROM tblVersion")).toString(),
             QStringLiteral("1.1"));
    COMPARE_ROWS(rowsOf(user, QStringLiteral("SELECT NodeName, NodeFilter, NodeIcon FROM "
                                             "tblTreeMedien WHERE NodeName LIKE '%Verliehen%' "
                                             "ORDER BY rowid")),
                 (QStringList{"Audio.User.-- Verliehen -- | Verliehen <> NULL | UserFilter_01",
                              "Video.User.-- Verliehen -- | Verliehen <> NULL AND Verliehen <> '' "
                              "| UserFilter_08"}));
    QVERIFY(valueOf(user, QStringLiteral("SELECT NodeFilterInXML FROM tblTreeMedien WHERE "
                                         "NodeName = 'Video.User.-- Verliehen --'"))
                .toString()
                .contains(QStringLiteral("<Spalte>Verliehen</Spalte><Operator>5</Operator>")));
    // The two columns added at the end of the list start out hidden, so the user's film view looks
    // as before.
    COMPARE_ROWS(rowsOf(user, QStringLiteral("SELECT Reihenfolge, IsVisible, SpalteShow, "
                                             "Spaltenbreite FROM tblVideoCols WHERE Reihenfolge "
                                             ">= 30")),
                 (QStringList{"30 | 0 | Bemerkung | 995", "31 | 0 | Standort | 995"}));
    COMPARE_ROWS(rowsOf(user, QStringLiteral("SELECT BackupVerzeichnis, Intervall, BackupMax, "
                                             "Verfahren FROM tblBackupSettings")),
                 QStringList{" | 0 | 0 | 0"});
    QCOMPARE(valueOf(user, QStringLiteral("SELECT BrenvikSettings FROM tblUserSettings")).toInt(),
             -1);

    // 1.1 -> 2.0: private filters become public ones of the new catalogue,
    // only on the first start.
    QStringList nodes = nodesBefore;
    // The part "User" of a node name becomes "Global": "Audio.User.-- Verliehen --" turns into
    // "Audio.Global.-- Verliehen --". The new nodes go behind the existing ones, audio before
    // video. On a later start the list must stay exactly as it was.
    if (firstStart)
        nodes << "Audio.Global.-- Verliehen --"
              << "Audio.Global.Krimis"
              << "Video.Global.-- Verliehen --"
              << "Video.Global.Große Filme";
    COMPARE_ROWS(rowsOf(main, QStringLiteral("SELECT NodeName FROM tblTreeMedien ORDER BY rowid")),
                 nodes);
    // A later start still succeeds, but the user is told why the filters were not taken over.
    QCOMPARE(env.messages->anyContains(QStringLiteral("nur beim ersten Start")), !firstStart);
    if (firstStart)
        COMPARE_ROWS(rowsOf(main, QStringLiteral("SELECT NodeFilter, NodeIcon, NodeFilterInXML "
                                                 "FROM tblTreeMedien WHERE NodeName = "
                                                 "'Audio.Global.Krimis'")),
                     QStringList{"Genre = 'Krimi' | UserFilter_02 | <Filter/>"});
}

// A report far beyond what one entry of the error log holds (a catalogue
// of tens of thousands of entries): every line stands in the file the
// message and the log entry name.
void tst_LegacyParts::reportReachesTheUserWhole()
{
    Env env;
    ConversionReport report;
    // 6000 entries of two kinds, interleaved. The missing key is the row number plus 5000, so row
    // 1 names key 5001 and the two numbers cannot be mixed up unnoticed.
    for (int i = 1; i <= 3000; ++i) {
        report.add(ConversionReport::Kind::ReferenceLost, QStringLiteral("tblAudioMain"), i,
                   QStringLiteral("nInterpret %1: no such row in tblInterpret").arg(i + 5000));
        report.add(ConversionReport::Kind::TextCut, QStringLiteral("tblVideoMain"), i,
                   QStringLiteral("Originaltitel (300 > 255)"));
    }
    // The file is compared character by character, so the line feed after the last line belongs to
    // the expected text.
    const QString whole = report.lines().join(QLatin1Char('\n')) + QLatin1Char('\n');
    // Guards the test itself: 196608 characters mean about 33 for each entry. Should the wording
    // of the lines ever shrink below that, the report would no longer be long enough to prove the
    // point.
    QVERIFY(whole.size() > 64 * 1024 * 3);
    report.logAndTell(QStringLiteral("MigrationTavlinDB2_0"));

    const QString message = env.messages->containing(QStringLiteral("nicht alles unverändert"));
    // Counts are given for each kind: 3000 lost references, not the 6000 entries of the whole
    // report.
    QVERIFY2(message.contains(QStringLiteral("Verweise auf fehlende Werte: 3000")),
             qPrintable(message));
    QCOMPARE(env.reportNamedIn(message), whole);
    // Relies on the path being the last line of the message, with nothing after it, not even a
    // line feed.
    const QString path = message.section(QLatin1Char('\n'), -1);
    QVERIFY2(env.log().contains(path), qPrintable(env.log()));
    // Nothing but the report itself is left in the data folder.
    QCOMPARE(QDir(AppFolders::commonDataFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(path).fileName()});
}

// Supplies main() with the application object and runs the slots. The .moc file has to be included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_LegacyParts)
#include "tst_legacyparts.moc"
