/*
 * Drives VideoStore against a seeded SQLite catalogue and checks the outcome, largely with SQL of
 * its own, so that a wrong write is not hidden by an equally wrong read. The usual path is to load
 * a record, change its fields or links, put chosen or typed lookup values beside it in
 * PendingLookups, save, and then query the tables. Every test function and every data row of it
 * starts on a fresh fixture, so a test may drop tables, add triggers or delete entries without
 * undoing it. The expected values rest on the seed: entry 1 is the full one, entry 4 the bare one,
 * entry 3 the protected one, and there is no entry 99.
 */
#include "otherprogram.h"
#include "videofixture.h"

#include "views/storesupport.h"
#include "views/video/videostore.h"

#include <QSqlField>
#include <QSqlRecord>

// The video view's data object on a real catalogue file: loading a row with
// its links, saving every column, new lookup values, link changes and the
// rollback of a failed save, deleting.
class tst_VideoStore : public QObject
{
    Q_OBJECT

private:
    // Set by init() and empty again after cleanup(). The helpers and tests use it without a check,
    // so they may run only between the two.
    std::unique_ptr<VideoFixture> fixture;

    // Gives the ids of one link list in the order the record holds them, so comparisons with the
    // result depend on order. A value that was only typed has no id yet and gives an empty string.
    static QStringList loaded(const VideoRecord &rec, VideoList list)
    {
        QStringList ids;
        for (const auto &v : rec.links[int(list)])
            ids << v.id;
        return ids;
    }

    // Saves the way an editor would: save() gets the edited record and, beside it, the link ids as
    // they are stored, and can tell added and removed links from the two. The stored ids are read
    // anew on each call, so a second save of the same record compares with what the first one
    // wrote. The error of this extra load goes to a local pair, which leaves err to the save
    // alone.
    bool saveAs(VideoRecord &rec, const VideoStore::PendingLookups &lookups,
                VideoStore::Inserted &inserted, ErrPair &err)
    {
        VideoRecord before;
        ErrPair e;
        VideoStore::load(rec.ID, before, e);
        // One list for each VideoList value, indexed by the enumerator; save() takes the whole
        // array, so it needs VideoListCount elements even where lists are empty.
        QStringList links[VideoListCount];
        for (int l = 0; l < VideoListCount; ++l)
            links[l] = loaded(before, VideoList(l));
        return VideoStore::save(rec, lookups, links, inserted, err);
    }

    // Looks up a key by its value, for seeded or newly added rows whose id the tests do not fix.
    // The value goes between single quotes as it is, so it must hold no apostrophe. All three
    // parts are filled in by one arg() call, so a percent sign followed by a digit in a value is
    // not taken for a place marker.
    QString idOf(const char *table, const char *column, const char *value)
    {
        return fixture->cell(
            QStringLiteral("SELECT ID FROM %1 WHERE %2 = '%3'")
                .arg(QLatin1String(table), QString::fromUtf8(column), QString::fromUtf8(value)));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, and skips the test when the
    // seeding check fails here.
    void init()
    {
        fixture = std::make_unique<VideoFixture>();
        QVERIFY(fixture->seed());
    }
    // Drops the fixture before the next init() builds one. Without it the assignment there would
    // construct the new fixture first and destroy the old one afterwards, and both would exist for
    // a moment.
    void cleanup() { fixture.reset(); }

    void loadReadsRowAndLinks()
    {
        VideoRecord rec;
        ErrPair err;
        QVERIFY2(VideoStore::load(QStringLiteral("1"), rec, err), qPrintable(err.strErrDescr));
        QCOMPARE(rec.Filmtitel, QStringLiteral("Alien"));
        QCOMPARE(rec.Filmlänge, 7020);
        QVERIFY(rec.IsDVD);
        QCOMPARE(loaded(rec, VideoList::Schauspieler), (QStringList{"901", "902"}));
        QCOMPARE(loaded(rec, VideoList::Sprache).size(), 2);
        // Subtitle links hold keys of the language table, so the expected id is looked up there.
        QCOMPARE(loaded(rec, VideoList::Untertitel),
                 QStringList{idOf("tblSprache", "Sprache", "Englisch")});
        QCOMPARE(rec.lookup[int(VideoLookup::Genre)], QStringLiteral("901"));
    }

    // Needs an entry whose columns and links are unset, which is what entry 4 of the seed is for.
    // Comparing with QString() proves only that the text is empty, as Qt treats a null and an
    // empty string as equal.
    void loadTurnsNullsIntoDefaults()
    {
        VideoRecord rec;
        ErrPair err;
        QVERIFY(VideoStore::load(QStringLiteral("4"), rec, err));
        QCOMPARE(rec.Dateiname, QString());
        QCOMPARE(rec.Dateigrösse, 0);
        QCOMPARE(rec.FilmNr, 0);
        QCOMPARE(rec.DVDVÖ, QString());
        QVERIFY(rec.MiniCover.isEmpty());
        QVERIFY(rec.nCover.isEmpty());
        QVERIFY(rec.CoverName.isEmpty());
        for (const QString &key : rec.lookup)
            QVERIFY(key.isEmpty());
        for (const auto &links : rec.links)
            QVERIFY(links.isEmpty());
    }

    // A link table that cannot be read fails the load and leaves the
    // caller's record as it was; so does an entry that is gone.
    void loadFailsWhole_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sabotage");
        // The main row of entry 1 can still be read here, so the failure comes only while the link
        // lists are read, when a careless load would already have filled part of the record.
        QTest::newRow("link table gone") << "1"
                                         << "DROP TABLE tblVideoDrehbuch";
        QTest::newRow("entry gone") << "99"
                                    << "";
    }
    void loadFailsWhole()
    {
        QFETCH(QString, id);
        QFETCH(QString, sabotage);
        if (!sabotage.isEmpty())
            QVERIFY(VideoFixture::exec(g_conMainDB, {sabotage}));
        VideoRecord rec;
        // A marker for a half-done load: had the row been copied into the record before the links
        // were read, the title would now be "Alien".
        rec.Filmtitel = QStringLiteral("kept");
        ErrPair err;
        QVERIFY(!VideoStore::load(id, rec, err));
        QVERIFY(err.isSet());
        QCOMPARE(rec.Filmtitel, QStringLiteral("kept"));
    }

    // Every column written by the save, read back by name.
    void saveWritesEveryColumn_data()
    {
        // Each data row runs the whole save again and looks at one column, so a failure names its
        // column. The expected values belong to the assignments in the test function below; change
        // both together.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Dateiname") << "Dateiname"
                                   << "film.mkv";
        QTest::newRow("Dateipfad") << "Dateipfad"
                                   << "/media/film.mkv";
        // The size is counted in units of 1024 bytes: 10000 MB * 1024 = 10240000. The same size in
        // bytes, 10485760000, would not fit a 32-bit integer.
        QTest::newRow("Dateigrösse 10000 MB") << "Dateigrösse"
                                              << "10240000";
        // The dash lies outside Latin-1 and the apostrophe would end a quoted SQL text, so the
        // title comes back whole only if the save passes it on without a loss of characters or a
        // break in the statement.
        QTest::newRow("Filmtitel") << "Filmtitel"
                                   << "Alien – Director's Cut";
        QTest::newRow("Originaltitel") << "Originaltitel"
                                       << "Alien";
        QTest::newRow("Filmlänge") << "Filmlänge"
                                   << "7260";
        QTest::newRow("Datenrate") << "Datenrate"
                                   << "9800";
        QTest::newRow("Filminhalt") << "Filminhalt"
                                    << "Im Weltraum\nhört dich niemand";
        QTest::newRow("Extras") << "Extras"
                                << "Kommentar";
        QTest::newRow("Bewertung") << "Bewertung"
                                   << "90";
        QTest::newRow("Bemerkung") << "Bemerkung"
                                   << "it's mine";
        QTest::newRow("IsDVD") << "IsDVD"
                               << "-1";
        QTest::newRow("Bildqualität") << "Bildqualität"
                                      << "80";
        QTest::newRow("Tonqualität") << "Tonqualität"
                                     << "70";
        QTest::newRow("CDAnzahl") << "CDAnzahl"
                                  << "2";
        QTest::newRow("MediumName") << "MediumName"
                                    << "ALIEN_D1";
        QTest::newRow("Kanäle") << "Kanäle"
                                << "6";
        // A number of 0 stands for none and is stored as NULL, the counterpart of the load, which
        // turns NULL into 0. The fixture's cell() shows an SQL NULL as the text NULL.
        QTest::newRow("FilmNr 0 is no number") << "FilmNr"
                                               << "NULL";
        QTest::newRow("InfoLink") << "InfoLink"
                                  << "http://example.org/alien";
        QTest::newRow("BewertungExtras") << "BewertungExtras"
                                         << "60";
        // The test sets this flag to true and expects -1, so true is stored as -1 and not as 1.
        // SQL that looks for flagged rows has to allow for that.
        QTest::newRow("Indiziert") << "Indiziert"
                                   << "-1";
        QTest::newRow("Schreibgeschützt") << "Schreibgeschützt"
                                          << "0";
        QTest::newRow("EAN") << "EAN"
                             << "4010232021304";
        QTest::newRow("DVDVÖ ISO") << "DVDVÖ"
                                   << "2004-05-06";
        QTest::newRow("Trailer") << "Trailer"
                                 << "/media/trailer.mov";
        QTest::newRow("nCover none") << "nCover"
                                     << "NULL";
        QTest::newRow("nVideoGenre") << "nVideoGenre"
                                     << "902";
        QTest::newRow("nJahr emptied") << "nJahr"
                                       << "NULL";
        // The column holds a key, not the text; the test function turns it into the name before
        // comparing.
        QTest::newRow("nMedium") << "nMedium"
                                 << "MKV";
        QTest::newRow("ErfasstAm untouched") << "ErfasstAm"
                                             << "NULL";
    }
    void saveWritesEveryColumn()
    {
        QFETCH(QString, column);
        QFETCH(QString, expected);
        VideoRecord rec;
        ErrPair err;
        // The load comes first so that fields the test does not set, such as IsDVD, go into the
        // save with the values of the row.
        QVERIFY(VideoStore::load(QStringLiteral("1"), rec, err));
        rec.Dateiname = QStringLiteral("film.mkv");
        rec.Dateipfad = QStringLiteral("/media/film.mkv");
        rec.Dateigrösse = 10240000;
        rec.Filmtitel = QStringLiteral("Alien – Director's Cut");
        rec.Originaltitel = QStringLiteral("Alien");
        rec.Filmlänge = 7260;
        rec.Datenrate = 9800;
        rec.Filminhalt = QStringLiteral("Im Weltraum\nhört dich niemand");
        rec.Extras = QStringLiteral("Kommentar");
        rec.Bewertung = 90;
        rec.Bemerkung = QStringLiteral("it's mine");
        rec.Bildqualität = 80;
        rec.Tonqualität = 70;
        rec.CDAnzahl = 2;
        rec.MediumName = QStringLiteral("ALIEN_D1");
        rec.Kanäle = 6;
        rec.FilmNr = 0;
        rec.InfoLink = QStringLiteral("http://example.org/alien");
        rec.BewertungExtras = 60;
        rec.Indiziert = true;
        rec.EAN = QStringLiteral("4010232021304");
        rec.DVDVÖ = QStringLiteral("2004-05-06");
        rec.Trailer = QStringLiteral("/media/trailer.mov");
        VideoStore::PendingLookups lookups;
        lookups.used[int(VideoLookup::Genre)] = true;
        lookups.values[int(VideoLookup::Genre)].id = QStringLiteral("902");
        // Marked as used but given neither an id nor a text: this is how a lookup is emptied, and
        // nJahr becomes NULL. A lookup that is not marked as used keeps its stored key.
        lookups.used[int(VideoLookup::Jahr)] = true;
        lookups.used[int(VideoLookup::Medium)] = true;
        lookups.values[int(VideoLookup::Medium)].id = idOf("tblMedium", "Medium", "MKV");
        VideoStore::Inserted inserted;
        QVERIFY2(saveAs(rec, lookups, inserted, err), qPrintable(err.strErrDescr));
        QString value =
            fixture->cell(QStringLiteral("SELECT [%1] FROM tblVideoMain WHERE ID = 1").arg(column));
        if (column == QLatin1String("nMedium"))
            value =
                fixture->cell(QStringLiteral("SELECT Medium FROM tblMedium WHERE ID = ") + value);
        QCOMPARE(value, expected);
    }

    // An emptied release date is NULL, never text or a zero mask.
    void releaseDateEmptyIsNull()
    {
        // Stores a date first, as clearing the field proves something only if the row held a value
        // before.
        QVERIFY(VideoFixture::exec(g_conMainDB,
                                   {"UPDATE tblVideoMain SET DVDVÖ = '2001-02-03' WHERE ID = 1"}));
        VideoRecord rec;
        ErrPair err;
        QVERIFY(VideoStore::load(QStringLiteral("1"), rec, err));
        QCOMPARE(rec.DVDVÖ, QStringLiteral("2001-02-03"));
        rec.DVDVÖ.clear();
        VideoStore::Inserted inserted;
        QVERIFY(saveAs(rec, {}, inserted, err));
        QCOMPARE(fixture->cell("SELECT DVDVÖ IS NULL FROM tblVideoMain WHERE ID = 1"),
                 QStringLiteral("1"));
    }

    // Typed values of editable lookups: a value that differs only in letter
    // case takes the existing row, a new one is added once.
    void editableLookups_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("valueColumn");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("rowsAdded");
        QTest::addColumn<QString>("stored");
        QTest::newRow("genre case-blind") << int(VideoLookup::Genre) << "wELTRAUMHORROR"
                                          << "tblVideoGenre"
                                          << "VideoGenre"
                                          << "nVideoGenre" << 0 << "Weltraumhorror";
        // The built-in case folding of SQLite covers ASCII letters only, so "ÄRZTEDRAMA" and
        // "Ärztedrama" would count as different there. This row fails if the search for an
        // existing value is left to it.
        QTest::newRow("genre umlaut case-blind") << int(VideoLookup::Genre) << "ÄRZTEDRAMA"
                                                 << "tblVideoGenre"
                                                 << "VideoGenre"
                                                 << "nVideoGenre" << 0 << "Ärztedrama";
        // The spaces around the typed text are cut off before the value is stored, so the row
        // added reads "Weltraumwestern".
        QTest::newRow("genre new") << int(VideoLookup::Genre) << "  Weltraumwestern  "
                                   << "tblVideoGenre"
                                   << "VideoGenre"
                                   << "nVideoGenre" << 1 << "Weltraumwestern";
        QTest::newRow("place new") << int(VideoLookup::Standort) << "Regal Ö"
                                   << "tblVideoStandort"
                                   << "Standort"
                                   << "nStandort" << 1 << "Regal Ö";
        QTest::newRow("year known") << int(VideoLookup::Jahr) << "1979"
                                    << "tblJahr"
                                    << "Jahr"
                                    << "nJahr" << 0 << "1979";
        QTest::newRow("year new") << int(VideoLookup::Jahr) << "2001"
                                  << "tblJahr"
                                  << "Jahr"
                                  << "nJahr" << 1 << "2001";
        QTest::newRow("borrower case-blind") << int(VideoLookup::Verliehen) << "ANNA"
                                             << "tblLeiher"
                                             << "Person"
                                             << "nVerliehen" << 0 << "Anna";
    }
    // Uses entry 4 because its lookups are empty: whatever the join finds afterwards was put there
    // by this save. The join follows the stored key to the value, so it checks both the key in the
    // entry and the spelling in the lookup table.
    void editableLookups()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, table);
        QFETCH(QString, valueColumn);
        QFETCH(QString, column);
        QFETCH(int, rowsAdded);
        QFETCH(QString, stored);
        const int before = fixture->cell("SELECT COUNT(*) FROM " + table).toInt();
        VideoRecord rec;
        ErrPair err;
        QVERIFY(VideoStore::load(QStringLiteral("4"), rec, err));
        VideoStore::PendingLookups lookups;
        lookups.used[kind] = true;
        lookups.values[kind].text = typed;
        VideoStore::Inserted inserted;
        QVERIFY2(saveAs(rec, lookups, inserted, err), qPrintable(err.strErrDescr));
        QCOMPARE(fixture->cell("SELECT COUNT(*) FROM " + table).toInt(), before + rowsAdded);
        QCOMPARE(fixture->cell(QStringLiteral("SELECT t.%1 FROM tblVideoMain m JOIN %2 t ON t.ID = "
                                              "m.%3 WHERE m.ID = 4")
                                   .arg(valueColumn, table, column)),
                 stored);
        // The save reports only the lookups for which it added a row: none for a value that was
        // found, one for a new value.
        QCOMPARE(inserted.lookups.size(), rowsAdded);
        // The same text again adds nothing.
        QVERIFY(saveAs(rec, lookups, inserted, err));
        QCOMPARE(fixture->cell("SELECT COUNT(*) FROM " + table).toInt(), before + rowsAdded);
    }

    // Many-valued fields: adding by key and by typed text, removing one and
    // all; languages and subtitles share tblSprache.
    void links()
    {
        VideoRecord rec;
        ErrPair err;
        QVERIFY(VideoStore::load(QStringLiteral("1"), rec, err));
        // A reference into the record, so the edits below change what is saved. Of the seeded 901
        // and 902 only 902 stays. The key 903 and the typed "jonathan PRYCE" mean the same person
        // and must give one link, and "Ian Holm" is new, so four values end as three links.
        auto &actors = rec.links[int(VideoList::Schauspieler)];
        actors.removeFirst(); // Sigourney Weaver
        actors << LookupLinks::LinkValue{QStringLiteral("903"), QString()};
        actors << LookupLinks::LinkValue{QString(), QStringLiteral("jonathan PRYCE")};
        actors << LookupLinks::LinkValue{QString(), QStringLiteral("Ian Holm")};
        rec.links[int(VideoList::Sprache)] << LookupLinks::LinkValue{QString(), "Klingonisch"};
        // Differs from the language entry only in its first letter. Both lists must end at the
        // same new row of tblSprache, which keeps the spelling "Klingonisch"; a search made
        // separately for each list before anything is inserted would add two rows.
        rec.links[int(VideoList::Untertitel)] << LookupLinks::LinkValue{QString(), "klingonisch"};
        rec.links[int(VideoList::Untertitel)].removeFirst(); // Englisch
        // This also drops the "Klingonisch" added above, so it is put in again on the next line.
        // The list then differs from the stored one in every link.
        rec.links[int(VideoList::Sprache)].clear();          // remove all …
        rec.links[int(VideoList::Sprache)] << LookupLinks::LinkValue{QString(), "Klingonisch"};
        VideoStore::Inserted inserted;
        QVERIFY2(saveAs(rec, {}, inserted, err), qPrintable(err.strErrDescr));
        QCOMPARE(fixture->rows(g_conMainDB,
                               "SELECT s.Schauspieler FROM tblVideoSchauspieler l JOIN "
                               "tblSchauspieler s ON s.ID = l.IDSchauspieler WHERE l.IDVideo = 1 "
                               "ORDER BY 1"),
                 (QStringList{"Ian Holm", "Jonathan Pryce", "Tom Skerritt"}));
        QCOMPARE(fixture->cell("SELECT COUNT(*) FROM tblSchauspieler WHERE Schauspieler = 'Ian "
                               "Holm'"),
                 QStringLiteral("1"));
        QCOMPARE(fixture->cell("SELECT COUNT(*) FROM tblSprache WHERE Sprache = 'Klingonisch'"),
                 QStringLiteral("1"));
        const QString klingon = idOf("tblSprache", "Sprache", "Klingonisch");
        QCOMPARE(
            fixture->rows(g_conMainDB, "SELECT IDSprache FROM tblVideoSprache WHERE IDVideo = 1"),
            QStringList{klingon});
        QCOMPARE(fixture->rows(g_conMainDB,
                               "SELECT IDUntertitel FROM tblVideoUntertitel WHERE IDVideo = 1"),
                 QStringList{klingon});
        // Tells the caller which lists got new values, so only these appear here; the genre and
        // other single lookups are reported separately.
        QVERIFY(inserted.lists.contains(VideoList::Schauspieler));
        QVERIFY(inserted.lists.contains(VideoList::Sprache));
        // Other entries keep their links.
        QCOMPARE(fixture->cell("SELECT COUNT(*) FROM tblVideoSchauspieler WHERE IDVideo IN (2, 3)"),
                 QStringLiteral("2"));
    }

    // Links the user left alone are not rewritten, and links whose value
    // row is missing are not deleted by a save.
    void saveTouchesOnlyChangedLinks()
    {
        // Adds a link to a director key that has no row of its own. The stored ids and the record
        // both come from load(), so the two agree on this list whatever load() makes of the link,
        // and the save has no reason to touch it.
        QVERIFY(
            VideoFixture::exec(g_conMainDB, {"INSERT INTO tblVideoRegisseur (IDVideo, IDRegisseur) "
                                             "VALUES (1, 4711)"}));
        // Remembers the identity of the link row. A save that deletes all links and inserts them
        // again could leave the same keys behind, which a count or a join would not show, but the
        // rows can then get other rowids.
        const QString rowidBefore = fixture->cell(
            "SELECT rowid FROM tblVideoSchauspieler WHERE IDVideo = 1 AND IDSchauspieler = 902");
        VideoRecord rec;
        ErrPair err;
        QVERIFY(VideoStore::load(QStringLiteral("1"), rec, err));
        rec.links[int(VideoList::Schauspieler)] << LookupLinks::LinkValue{"903", QString()};
        VideoStore::Inserted inserted;
        QVERIFY(saveAs(rec, {}, inserted, err));
        QCOMPARE(fixture->cell("SELECT rowid FROM tblVideoSchauspieler WHERE IDVideo = 1 AND "
                               "IDSchauspieler = 902"),
                 rowidBefore);
        QCOMPARE(fixture->cell("SELECT COUNT(*) FROM tblVideoRegisseur WHERE IDVideo = 1"),
                 QStringLiteral("1"));
    }

    // A save that fails at any step leaves the file as it was: no lookup
    // row, no link, no column.
    void failedSaveRollsBack_data()
    {
        // Each trigger stops the save at a different kind of statement. RAISE(ABORT) undoes only
        // the statement that fired it and leaves the transaction open, so whatever was written
        // earlier goes away only if the save itself rolls back.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("link insert refused")
            << "CREATE TRIGGER refuse BEFORE INSERT ON tblVideoStudio BEGIN "
               "SELECT RAISE(ABORT, 'refused'); END";
        QTest::newRow("lookup insert refused")
            << "CREATE TRIGGER refuse BEFORE INSERT ON tblVideoGenre BEGIN "
               "SELECT RAISE(ABORT, 'refused'); END";
        QTest::newRow("row update refused")
            << "CREATE TRIGGER refuse BEFORE UPDATE ON tblVideoMain BEGIN "
               "SELECT RAISE(ABORT, 'refused'); END";
    }
    void failedSaveRollsBack()
    {
        QFETCH(QString, trigger);
        QVERIFY(VideoFixture::exec(g_conMainDB, {trigger}));
        const QStringList before = fixture->snapshot();
        VideoRecord rec;
        ErrPair err;
        QVERIFY(VideoStore::load(QStringLiteral("1"), rec, err));
        // The title, the new company link and the new genre together make sure that each of the
        // three triggers is reached. Without one of them, the data row for its trigger would see a
        // save that succeeds.
        rec.Filmtitel = QStringLiteral("changed");
        rec.links[int(VideoList::Schauspieler)] << LookupLinks::LinkValue{QString(), "Ian Holm"};
        rec.links[int(VideoList::Firma)] << LookupLinks::LinkValue{QString(), "Fox"};
        VideoStore::PendingLookups lookups;
        lookups.used[int(VideoLookup::Genre)] = true;
        lookups.values[int(VideoLookup::Genre)].text = QStringLiteral("Weltraumwestern");
        VideoStore::Inserted inserted;
        const VideoRecord edited = rec;
        QVERIFY(!saveAs(rec, lookups, inserted, err));
        QVERIFY(err.isSet());
        QCOMPARE(fixture->snapshot(), before);
        // Values that were rolled back must not be reported as added, or the caller would offer
        // keys that are not in the catalogue.
        QVERIFY(inserted.lookups.isEmpty() && inserted.lists.isEmpty());
        // The caller's record keeps the user's values.
        QCOMPARE(rec.Filmtitel, edited.Filmtitel);
        QCOMPARE(rec.links[int(VideoList::Firma)].size(), 1);
        // "Fox" must still be without a key. A key taken from the rolled-back insert would make
        // the next save link to a row that does not exist.
        QVERIFY(rec.links[int(VideoList::Firma)].first().id.isEmpty());
    }

    // A save writes the columns whose values changed and no other: a
    // change of the genre leaves the picture and the other indexed columns
    // alone, and an entry that did not change is not written. A save that
    // compares with the row as a multi-change read it in the same
    // transaction, without its lists, writes the same and leaves the links.
    // The positions of columns found once serve rows of the same fields
    // only: rows whose fields differ in order, number, name or letter case
    // have them found anew, as a search by name finds them.
    void columnPositionsFollowTheRowsFields_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        // Turns each text into one list of field names. Empty parts are skipped, so the empty text
        // gives a row with no fields and not one field without a name.
        auto rows = [](std::initializer_list<const char *> fields) {
            QList<QStringList> out;
            for (const char *f : fields)
                out << QString::fromLatin1(f).split(u' ', Qt::SkipEmptyParts);
            return out;
        };
        QTest::newRow("same fields") << rows({"ID Filmtitel nCover", "ID Filmtitel nCover"});
        QTest::newRow("other order") << rows({"ID Filmtitel nCover", "nCover ID Filmtitel"});
        QTest::newRow("one missing, then back")
            << rows({"ID Filmtitel nCover", "ID nCover", "ID Filmtitel nCover"});
        // For the names nCover, ID, Filmtitel the first row gives 1, 0, -1 and the second 1, 0, 2.
        // The -1 for a missing field must not be kept for the second row.
        QTest::newRow("one more") << rows({"ID nCover", "ID nCover Filmtitel CoverName"});
        QTest::newRow("letter case") << rows({"id FILMTITEL nCover", "ID Filmtitel NCOVER"});
        // Both rows have three fields and differ in one name, so comparing the number of fields is
        // not enough: Filmtitel is at 1 in the first row and at -1 in the second.
        QTest::newRow("a name changed") << rows({"ID Filmtitel nCover", "ID Titel nCover"});
        QTest::newRow("no fields") << rows({"ID Filmtitel", "", "Filmtitel ID"});
    }
    void columnPositionsFollowTheRowsFields()
    {
        QFETCH(QList<QStringList>, rows);
        const QStringList names = {"nCover", "ID", "Filmtitel"};
        // One object serves all rows of the case, since the point is what it remembers from one
        // row to the next. The results come in the order of these names and not in that of the
        // row: "ID Filmtitel nCover" gives 2, 0, 1.
        const StoreSupport::ColumnPositions positions(names);
        for (const QStringList &fields : std::as_const(rows)) {
            QSqlRecord row;
            for (const QString &f : fields)
                row.append(QSqlField(f));
            QList<int> expected;
            for (const QString &name : names)
                expected << row.indexOf(name);
            QCOMPARE(positions.in(row), expected);
        }
    }

    void saveWritesOnlyChangedColumns_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asRead");
        QTest::addColumn<QStringList>("written");
        // Runs each change both ways: with the save reading the stored row itself, and with the
        // row handed in by the caller. The expected lists are sorted as the query sorts them, with
        // capitals before small letters.
        for (const bool asRead : {false, true}) {
            const QByteArray how = asRead ? ", row as read" : "";
            QTest::newRow("genre" + how) << "genre" << asRead << QStringList{"nVideoGenre", "row"};
            QTest::newRow("picture" + how)
                << "picture" << asRead << QStringList{"MiniCover", "row"};
            QTest::newRow("remark emptied" + how)
                << "remark" << asRead << QStringList{"Bemerkung", "row"};
            QTest::newRow("nothing" + how) << "nothing" << asRead << QStringList{};
        }
    }
    void saveWritesOnlyChangedColumns()
    {
        QFETCH(QString, change);
        QFETCH(bool, asRead);
        QFETCH(QStringList, written);
        // Gives the row a large picture, a remark and a date, so that a needless write of them
        // would be noticed and the remark has something to be emptied of. This must run before the
        // triggers exist, or it would be logged as well.
        QVERIFY(VideoFixture::exec(
            g_conMainDB, {"UPDATE tblVideoMain SET MiniCover = zeroblob(70000), Bemerkung = "
                          "'mine', DVDVÖ = '2001-02-03' WHERE ID = 1"}));
        VideoRecord rec;
        ErrPair err;
        VideoStore::Inserted inserted;
        QStringList setup = {"CREATE TABLE written (what TEXT)",
                             "CREATE TRIGGER w_row AFTER UPDATE ON tblVideoMain BEGIN "
                             "INSERT INTO written VALUES ('row'); END"};
        // An UPDATE OF trigger fires when the column is named in the SET part, even if the value
        // stays the same. The log therefore shows columns that were rewritten without need, which
        // comparing values could not.
        for (const char *column : {"MiniCover", "nVideoGenre", "nJahr", "Bemerkung", "Filmtitel",
                                   "Dateigrösse", "DVDVÖ"})
            setup << QStringLiteral("CREATE TRIGGER [w_%1] AFTER UPDATE OF [%1] ON tblVideoMain "
                                    "BEGIN INSERT INTO written VALUES ('%1'); END")
                         .arg(QString::fromUtf8(column));
        QVERIFY(VideoFixture::exec(g_conMainDB, setup));
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        VideoStore::StoredRow stored;
        if (asRead) {
            // On this path the test holds the transaction around both the read and the save and
            // commits it below; the stored row is a valid base for comparison only as long as
            // nothing else can change the entry in between.
            QVERIFY(db.transaction());
            QVERIFY2(VideoStore::loadForChange(QStringLiteral("1"), {}, rec, stored, err),
                     qPrintable(err.strErrDescr));
            QVERIFY(rec.links[int(VideoList::Schauspieler)].isEmpty());
        } else {
            QVERIFY(VideoStore::load(QStringLiteral("1"), rec, err));
        }
        VideoStore::PendingLookups lookups;
        if (change == QLatin1String("genre")) {
            lookups.used[int(VideoLookup::Genre)] = true;
            lookups.values[int(VideoLookup::Genre)].id = QStringLiteral("902");
        } else if (change == QLatin1String("picture")) {
            rec.MiniCover = QByteArray(70000, 'p');
        } else if (change == QLatin1String("remark")) {
            // An empty text that is not null: the remark is expected back as an empty text and not
            // as NULL, which the quote() query at the end tells apart.
            rec.Bemerkung = QLatin1String("");
        }
        if (asRead) {
            // The record was read without its lists, so the stored side must be given as empty
            // too. With both sides empty there is no difference, and the two actor links survive
            // the save.
            const QStringList none[VideoListCount];
            QVERIFY2(VideoStore::save(rec, lookups, none, inserted, err, {}, &stored),
                     qPrintable(err.strErrDescr));
            QVERIFY(db.commit());
        } else {
            QVERIFY2(saveAs(rec, lookups, inserted, err), qPrintable(err.strErrDescr));
        }
        // DISTINCT keeps the result independent of how many UPDATE statements the save uses. In
        // the "nothing" case the log must be empty, so not even an UPDATE without a real change is
        // allowed.
        QCOMPARE(fixture->rows(g_conMainDB, "SELECT DISTINCT what FROM written ORDER BY what"),
                 written);
        QCOMPARE(fixture->cell("SELECT COUNT(*) FROM tblVideoSchauspieler WHERE IDVideo = 1"),
                 QStringLiteral("2"));
        // The row holds what the save was given; a record read for a change
        // of many entries holds no cover, and the stored one stays.
        VideoRecord back;
        QVERIFY(VideoStore::load(QStringLiteral("1"), back, err));
        QCOMPARE(back.MiniCover, change == QLatin1String("picture") ? QByteArray(70000, 'p')
                                                                    : QByteArray(70000, '\0'));
        // Holds both when the field is NULL and when the row has no such field, as
        // QSqlRecord::value() gives an invalid value for an unknown name.
        if (asRead)
            QVERIFY(stored.row.value(QStringLiteral("MiniCover")).isNull());
        QCOMPARE(back.lookup[int(VideoLookup::Genre)],
                 change == QLatin1String("genre") ? QStringLiteral("902") : QStringLiteral("901"));
        QCOMPARE(fixture->cell("SELECT quote(Bemerkung) FROM tblVideoMain WHERE ID = 1"),
                 change == QLatin1String("remark") ? QStringLiteral("''")
                                                   : QStringLiteral("'mine'"));
    }

    // An entry another program deleted is told as gone, in the user's
    // language, by every step a run over entries takes, and nothing is
    // written for it (no lending of an entry that is not there).
    void goneEntryIsToldAsGone_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("load") << "load";
        QTest::newRow("save of a changed title") << "save";
        QTest::newRow("borrower") << "borrower";
        QTest::newRow("delete") << "delete";
    }
    void goneEntryIsToldAsGone()
    {
        QFETCH(QString, step);
        VideoRecord rec;
        ErrPair err;
        // Loaded while the entry still exists, because the save step needs a full record of an
        // entry that disappears afterwards.
        QVERIFY(VideoStore::load(QStringLiteral("2"), rec, err));
        QVERIFY(OtherProgram::deleteEntries(QStringLiteral("tblVideoMain"), {"2"}));
        bool ok = true;
        if (step == QLatin1String("load")) {
            ok = VideoStore::load(QStringLiteral("2"), rec, err);
        } else if (step == QLatin1String("save")) {
            rec.Filmtitel = QStringLiteral("Brazil II");
            VideoStore::Inserted inserted;
            const QStringList none[VideoListCount];
            ok = VideoStore::save(rec, {}, none, inserted, err);
        } else if (step == QLatin1String("borrower")) {
            ok = VideoStore::setBorrower(QStringLiteral("2"), QStringLiteral("901"), err);
        } else {
            // Starts as true so that remove() has to set it to false itself when it fails.
            bool deleted = true;
            ok = VideoStore::remove(QStringLiteral("2"), deleted, err);
            QVERIFY(!deleted);
        }
        QVERIFY(!ok);
        // Callers can tell a missing entry from other failures by this number. The text is
        // compared only at its beginning, so details may follow it.
        QCOMPARE(err.lngErrNo, StoreSupport::EntryGone);
        QVERIFY2(
            err.strErrDescr.startsWith(QStringLiteral(
                "Der Eintrag ist nicht mehr im Katalog; ein anderes Programm hat ihn gelöscht.")),
            qPrintable(err.strErrDescr));
        QCOMPARE(fixture->cell("SELECT COUNT(*) FROM tblVideoMain WHERE ID = 2"),
                 QStringLiteral("0"));
    }

    // A delete with files reads the entry's file and source alone.
    void fileOfReadsPathAndSource_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("source");
        QTest::newRow("file on the hard disk") << "2" << true << "/nowhere/brazil.avi"
                                               << "Festplatte";
        // An entry without a file is a success with empty results; only a missing entry returns
        // false and sets the error.
        QTest::newRow("no file") << "4" << true << ""
                                 << "";
        QTest::newRow("entry gone") << "99" << false << ""
                                    << "";
    }
    void fileOfReadsPathAndSource()
    {
        QFETCH(QString, id);
        QFETCH(bool, found);
        QFETCH(QString, path);
        QFETCH(QString, source);
        // Both outputs start with a text no entry has, so the "no file" case shows that they are
        // overwritten with empty values and not simply left alone.
        QString file = QStringLiteral("before");
        QString sourceID = QStringLiteral("before");
        ErrPair err;
        QCOMPARE(VideoStore::fileOf(id, file, sourceID, err), found);
        QCOMPARE(err.isSet(), !found);
        if (!found)
            return;
        QCOMPARE(file, path);
        // The source comes back as a key. The name in the data row only decides whether one is
        // expected, and the key is then looked up for "Festplatte".
        QCOMPARE(sourceID,
                 source.isEmpty() ? QString() : idOf("tblQuelle", "Quelle", "Festplatte"));
    }

    void removeKeepsProtectedAndOtherCategories()
    {
        // Entry 3 is protected, and keeping it is not an error: remove() returns true and reports
        // through the flag that nothing was deleted. A caller has to look at both.
        bool deleted = true;
        ErrPair err;
        QVERIFY(VideoStore::remove(QStringLiteral("3"), deleted, err));
        QVERIFY(!deleted);
        QCOMPARE(fixture->cell("SELECT COUNT(*) FROM tblVideoSchauspieler WHERE IDVideo = 3"),
                 QStringLiteral("1"));
        QVERIFY(VideoStore::remove(QStringLiteral("2"), deleted, err));
        QVERIFY(deleted);
        QCOMPARE(fixture->cell("SELECT COUNT(*) FROM tblVideoMain WHERE ID = 2"),
                 QStringLiteral("0"));
        QCOMPARE(fixture->cell("SELECT COUNT(*) FROM tblVideoSchauspieler WHERE IDVideo = 2"),
                 QStringLiteral("0"));
        // The lending history is shared by several categories, and the entry number alone does not
        // identify a video. The audio row with the same number 2 must stay when the video rows go.
        QCOMPARE(fixture->rows(g_conMainDB, "SELECT Kategorie FROM tblLeihhistorie WHERE "
                                            "nGeliehen = 2"),
                 QStringList{"Audio"});
    }

    void removeRollsBackWhenAStepFails()
    {
        // Refuses the delete of the main row, so links or history rows removed before it in the
        // same call have to come back, which the comparison of the snapshots shows.
        QVERIFY(VideoFixture::exec(g_conMainDB,
                                   {"CREATE TRIGGER refuse BEFORE DELETE ON tblVideoMain BEGIN "
                                    "SELECT RAISE(ABORT, 'refused'); END"}));
        const QStringList before = fixture->snapshot();
        bool deleted = true;
        ErrPair err;
        QVERIFY(!VideoStore::remove(QStringLiteral("1"), deleted, err));
        QVERIFY(!deleted);
        QCOMPARE(fixture->snapshot(), before);
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc code has to
// be included after it; through it Qt Test finds the private slots to run.
QTEST_MAIN(tst_VideoStore)
#include "tst_videostore.moc"
