/*
 * Tests ctlVideo without a main window, on the catalogue of a VideoFixture, with the look-up
 * control, wizards and input box replaced through the view's static setters. init() builds the
 * fixture, the user and a LookupWorld shared by the test and the fake control. A test then adjusts
 * user, catalogue or world, calls open() to create and fill the view, starts one action and reads
 * the outcome back by SQL. The static setters outlive a view, so cleanup() has to take them back
 * after each test.
 */
#include "videofixture.h"
#include "viewrows.h"

#include "common/systembeep.h"
#include "common/usersettingsaccess.h"
#include "settings/user.h"
#include "views/previewcoverlabel.h"
#include "views/video/ctlvideo.h"
#include "views/video/videolookupcontrol.h"
#include "wizards/numberblockwizzard.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

using Answer = MessageService::Answer;

namespace {

// What the fake look-up control answers, shared with the test.
struct LookupWorld
{
    // Handed out as it stands by BrenvikData(). Left at its default, it is a film without any
    // values.
    udtBrenvik_Data film;
    // The result of SearchBrenvik; false plays a user who cancels the search.
    bool takeFilm = true;
    // The titles asked for, one per SearchBrenvik call and in call order; media runs in step with
    // it.
    QStringList searches;
    QStringList media;
    // Its blnLoaded also decides whether SearchMiniCover reports a find.
    udtBrenvik_Data_Extended cover;
    QStringList coverSearches;
    VideoLookupControl::Settings settings;
};

// Keeps no state of its own: whatever it answers or records lies in the LookupWorld. The view owns
// the control and may drop it or ask for another one, and the test can still read all the calls.
class FakeLookup : public VideoLookupControl
{
public:
    explicit FakeLookup(std::shared_ptr<LookupWorld> world) : w(std::move(world)) {}
    void setSettings(const Settings &s) override { w->settings = s; }
    bool SearchBrenvik(const QString &title, bool, qint32 &, qint32 &errNo, QString &,
                       const QString &medium) override
    {
        w->searches << title;
        w->media << medium;
        // No error is reported, so a false result can only mean that the search was cancelled.
        errNo = 0;
        return w->takeFilm;
    }
    udtBrenvik_Data BrenvikData() const override { return w->film; }
    bool SearchMiniCover(const QString &title, qint32, qint32, qint32 &, QString &,
                         const QString &) override
    {
        w->coverSearches << title;
        return w->cover.blnLoaded;
    }
    udtBrenvik_Data_Extended BrenvikDataExtended() const override { return w->cover; }

private:
    std::shared_ptr<LookupWorld> w;
};

// Gives a fixed answer in place of the machine's own drive letter, so the results are the same on
// each computer.
struct NoDrive : UserSettingsAccess
{
    QString DVDROMLetter() const override { return QStringLiteral("-"); }
};

// The same size gives the same bytes within a run, so a test can call this again to learn how long
// the stored picture must be.
QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QByteArray bytes;
    // The buffer writes straight into bytes, which is complete once save() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The DVD information look-up of the video view with a fake control: the
// take-over written by the entry's save, a new disc entry filled from the
// look-up, and the batch update's three options.
class tst_VideoLookup : public QObject
{
    Q_OBJECT

private:
    // Declared before the view, so that even without cleanup() the view would be destroyed first
    // and the catalogue after it.
    std::unique_ptr<VideoFixture> fixture;
    std::unique_ptr<ctlVideo> view;
    std::shared_ptr<LookupWorld> world;
    // UserSettingsAccess is given its address, so it is a member and not a local of init();
    // cleanup() withdraws it.
    NoDrive noDrive;
    // Each status text the view sends, in order, gathered through the connection made in open().
    QStringList statuses;

    // Called by the tests and not by init(), so that a test can still change the user or the
    // catalogue before the view is created. The signals are connected before the first Init.
    void open()
    {
        view.reset(new ctlVideo);
        view->resize(1000, 760);
        connect(view.get(), &CategoryView::SetCurrentStatusInfo, this,
                [this](QString &s) { statuses << s; });
        // The host shows the rows of a batch's criteria on the user node.
        connect(view.get(), &CategoryView::SelectSpecialTreeNode, this,
                [this](QString &, QString &criteria) {
                    ErrPair e;
                    QVERIFY(view->Init(QStringLiteral("SELECT ID, Filmtitel, FilmNr, Medium FROM "
                                                      "VideoMain WHERE ") +
                                           criteria + QStringLiteral(" ORDER BY ID"),
                                       e));
                });
        ErrPair err;
        QVERIFY2(view->Init(QStringLiteral("SELECT ID, Filmtitel, FilmNr, Medium FROM VideoMain "
                                           "ORDER BY ID"),
                            err),
                 qPrintable(err.strErrDescr));
    }

    void select(const QString &id) { ViewRows::selectRowOf(*view, id); }

    QString cell(const QString &sql) const { return fixture->cell(sql); }

    // Writes a real PNG of 90 x 130 into the fixture's folder. An older file of that name is
    // replaced, and the file is closed on return, so the path can be used at once.
    QString writeCover(const QString &name)
    {
        const QString path = fixture->dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(pngBytes(90, 130));
        return path;
    }

    // A film whose values each put some conversion or duplicate rule to work; the tests that use
    // it state what must arrive in the catalogue.
    static udtBrenvik_Data alien()
    {
        udtBrenvik_Data d;
        d.strFilmtitel = QStringLiteral("Alien – Director's Cut");
        d.strOriginaltitel = QStringLiteral("Alien");
        d.strFSK = QStringLiteral("K-16");
        // In minutes; the catalogue stores seconds, so 135 becomes 135 * 60 = 8100.
        d.intLaufzeit = 135;
        d.strGenre = QStringLiteral("Science-Fiction");
        d.strEANCode = QStringLiteral("4010232000000");
        // A German date, which must be stored as 2003-10-24.
        d.strVÖDatum = QStringLiteral("24.10.2003");
        d.strVerpackung = QStringLiteral("Steelbook");
        d.strInfoLink = QStringLiteral("https://dvd.example/alien?id=1&x=2");
        d.strStudio = QStringLiteral("Fox");
        // The lower-case name differs only by case from an actor of entry 1, so it must find that
        // one and not create a second.
        d.a1_strSchauspieler = {QStringLiteral("sigourney weaver"), QStringLiteral("John Hurt")};
        // Klingonisch comes as a language and as a subtitle, yet it may be added to tblSprache
        // only once.
        d.a1_strSprachen = {QStringLiteral("Deutsch"), QStringLiteral("Klingonisch")};
        d.a1_strUntertitel = {QStringLiteral("Klingonisch")};
        d.a1_strBildformate = {QStringLiteral("2.35:1")};
        return d;
    }

private Q_SLOTS:
    // Fixed before the first test, so that texts and dates do not depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        fixture.reset(new VideoFixture);
        // Fills the catalogue, so it comes before everything that reads it.
        QVERIFY(fixture->seed());
        setSystemBeepHandler([] {});
        g_objUser.reset(new User);
        g_objUser->setVideoModuleIsActive(true);
        // These settings are the common starting point. A test that needs another value sets it
        // itself, before the action that reads it.
        g_objUser->setAutoFilterVideoAutoSync(false);
        g_objUser->setAutoCreateDVDNumbersFromBlocks(false);
        g_objUser->setDVDROMLetter(QStringLiteral("-"));
        g_objUser->setBrenvikSettings(-1);
        UserSettingsAccess::setInstance(&noDrive);
        world = std::make_shared<LookupWorld>();
        // Captures a copy of the shared pointer, so world must exist by now. Each control made
        // later works on the very object the test fills.
        ctlVideo::setLookupControlFactory(
            [w = world](QWidget *) { return std::make_unique<FakeLookup>(w); });
        statuses.clear();
    }
    // Qt Test calls this after a failed test too. The view goes first, while the user and the
    // catalogue it uses still exist. The empty functions matter as well: some tests install
    // lambdas that hold references to their own local variables, which are gone by now.
    void cleanup()
    {
        view.reset();
        g_objUser.reset();
        fixture.reset();
        UserSettingsAccess::setInstance(nullptr);
        ctlVideo::setLookupControlFactory({});
        ctlVideo::setBatchWizard({});
        ctlVideo::setInputBox({});
        ctlVideo::setNewEntryWizard({});
        setSystemBeepHandler({});
    }

    // A full look-up of an existing DVD: every value reaches the catalogue
    // with the entry's save, new lookup values and links included; the age
    // rating the list lacks is added once, however often it comes.
    void lookUpExistingDisc()
    {
        world->film = alien();
        // Must be a real file: its content is stored in the entry, and the file is gone
        // afterwards, as checked below.
        world->film.strMiniCoverPath = writeCover(QStringLiteral("cover.png"));
        open();
        select(QStringLiteral("1"));
        view->mnuVideoBrenvikQuery_Click();
        // The search runs with the title the entry had before the look-up, not with the one the
        // film brings.
        QCOMPARE(world->searches, QStringList{QStringLiteral("Alien")});
        QCOMPARE(world->media, QStringList{QStringLiteral("DVD")});
        // The menu handler saves the entry by itself, so nothing is left open.
        QVERIFY(!view->dataChanged());
        // In SQL a single NULL turns the whole chain of || into NULL, so one comparison proves
        // that all six values are there.
        QCOMPARE(cell("SELECT Filmtitel || '|' || Originaltitel || '|' || EAN || '|' || DVDVÖ || "
                      "'|' || InfoLink || '|' || Filmlänge FROM tblVideoMain WHERE ID = 1"),
                 QStringLiteral("Alien – Director's Cut|Alien|4010232000000|2003-10-24|"
                                "https://dvd.example/alien?id=1&x=2|8100"));
        QCOMPARE(
            cell("SELECT FSK FROM tblFSK f JOIN tblVideoMain v ON v.nFSK = f.ID WHERE v.ID = 1"),
            QStringLiteral("K-16"));
        QCOMPARE(cell("SELECT VideoGenre FROM tblVideoGenre g JOIN tblVideoMain v ON v.nVideoGenre "
                      "= g.ID WHERE v.ID = 1"),
                 QStringLiteral("Science-Fiction"));
        QCOMPARE(cell("SELECT DVDVerpackung FROM tblDVDVerpackung g JOIN tblVideoMain v ON "
                      "v.nDVDVerpackung = g.ID WHERE v.ID = 1"),
                 QStringLiteral("Steelbook"));
        // The actor already linked in other letter case stays one link.
        QCOMPARE(fixture->rows(g_conMainDB,
                               "SELECT s.Schauspieler FROM tblVideoSchauspieler l JOIN "
                               "tblSchauspieler s ON s.ID = l.IDSchauspieler WHERE l.IDVideo = 1 "
                               "ORDER BY 1"),
                 (QStringList{"John Hurt", "Sigourney Weaver", "Tom Skerritt"}));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblSprache WHERE Sprache = 'Klingonisch'"),
                 QStringLiteral("1"));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoUntertitel l JOIN tblSprache s ON s.ID = "
                      "l.IDUntertitel WHERE l.IDVideo = 1 AND s.Sprache = 'Klingonisch'"),
                 QStringLiteral("1"));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoStudio WHERE IDVideo = 1"),
                 QStringLiteral("1"));
        // The picture is stored in the entry itself, byte for byte as long as the file was.
        QCOMPARE(cell("SELECT length(MiniCover) FROM tblVideoMain WHERE ID = 1"),
                 QString::number(pngBytes(90, 130).size()));
        QVERIFY(!QFile::exists(world->film.strMiniCoverPath));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Alien – Director's Cut"));

        // The same film a second time, now without its picture file. Neither a lookup row nor a
        // link may be doubled.
        view->mnuVideoBrenvikQuery_Click();
        QCOMPARE(cell("SELECT COUNT(*) FROM tblFSK WHERE FSK = 'K-16'"), QStringLiteral("1"));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoSchauspieler WHERE IDVideo = 1"),
                 QStringLiteral("3"));
    }

    // Multi-change covers several entries; what concerns one entry is not
    // offered in it: the preview-cover menu stays closed, and a look-up ends
    // the mode and fills the current entry alone.
    void multiChangeGivesWayToOneEntry()
    {
        world->film = alien();
        open();
        // Picked in this order, entry 1 comes last and is the current one, as the titles at the
        // end show: 1 is changed and 2 is still Brazil.
        ViewRows::pickRows(*view, {QStringLiteral("2"), QStringLiteral("1")});
        view->MultiChange();
        QVERIFY(view->multiChangeActive());
        QTest::mousePress(view->imgCoverVorschau, Qt::LeftButton);
        const bool menuShown = view->mnuMiniCover->isVisible();
        // Closed before the check, so that a menu wrongly shown does not stay open when QVERIFY
        // leaves the test.
        view->mnuMiniCover->close();
        QVERIFY(!menuShown);
        QVERIFY(view->QueryBrenvikAndAddBrenvikData(false, -1, QString(), false));
        QVERIFY(!view->multiChangeActive());
        QCOMPARE(fixture->rows(g_conMainDB, "SELECT Filmtitel FROM tblVideoMain WHERE ID IN (1, "
                                            "2) ORDER BY ID"),
                 (QStringList{"Alien – Director's Cut", "Brazil"}));
    }

    // Cancelling the search changes nothing, and an empty film keeps every
    // value the entry has.
    void cancelledAndEmptyLookUps()
    {
        open();
        select(QStringLiteral("2"));
        // Taken before the search, so that the comparison also notices a change outside entry 2.
        const QStringList before = fixture->snapshot();
        world->takeFilm = false;
        QVERIFY(!view->QueryBrenvikAndAddBrenvikData(false, -1, QString(), false));
        QCOMPARE(fixture->snapshot(), before);
        world->takeFilm = true;
        world->film = udtBrenvik_Data();
        QVERIFY(view->QueryBrenvikAndAddBrenvikData(false, -1, QString(), false));
        // The running time of 8520 seconds (142 minutes) and the genre ID stay, although the empty
        // film brings neither: a missing value does not overwrite one that is there.
        QCOMPARE(
            cell("SELECT Filmtitel || '|' || Filmlänge || '|' || nVideoGenre FROM tblVideoMain "
                 "WHERE ID = 2"),
            QStringLiteral("Brazil|8520|902"));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoSchauspieler WHERE IDVideo = 2"),
                 QStringLiteral("1"));
    }

    // A new disc entry filled by the look-up: the film names it, its lists
    // and preview cover are saved with it, and its source is the DVD drive's.
    void newDiscEntryFromLookUp()
    {
        open();
        // Looked up by name, so that the test does not depend on the ID the fixture gave the
        // medium.
        const qint32 dvd = cell("SELECT ID FROM tblMedium WHERE Medium = 'DVD'").toInt();
        ErrPair err;
        // Creates the entry directly, without the new-entry wizard. Its ID is noted, and the last
        // check makes sure that the look-up has filled this entry and not moved on to another.
        QVERIFY2(view->CreateNewEntry(dvd, 1, err), qPrintable(err.strErrDescr));
        const QString id = view->currentID();
        world->film = alien();
        world->film.strMiniCoverPath = writeCover(QStringLiteral("new.png"));
        QVERIFY(view->QueryBrenvikAndAddBrenvikData(true, -1, QString(), false));
        // The new entry has no title yet, so there is exactly one search, and it runs with an
        // empty title.
        QCOMPARE(world->searches, QStringList{QString()});
        QCOMPARE(cell("SELECT Filmtitel FROM tblVideoMain WHERE ID = " + id),
                 QStringLiteral("Alien – Director's Cut"));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoSchauspieler WHERE IDVideo = " + id),
                 QStringLiteral("2"));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoBildformat WHERE IDVideo = " + id),
                 QStringLiteral("1"));
        QCOMPARE(cell("SELECT Quelle FROM tblQuelle q JOIN tblVideoMain v ON v.nQuelle = q.ID "
                      "WHERE v.ID = " +
                      id),
                 QStringLiteral("DVD-ROM"));
        QVERIFY(cell("SELECT MiniCover IS NOT NULL FROM tblVideoMain WHERE ID = " + id) ==
                QStringLiteral("1"));
        QCOMPARE(view->currentID(), id);
    }

    // A disc taken over from the archive keeps the archive's medium: the
    // new-entry wizard's preset (DVD) gives way to it, for an HD DVD as for
    // a Blu-ray Disc; a medium the list lacks leaves the preset.
    void archiveTakeOverKeepsTheArchiveMedium_data()
    {
        QTest::addColumn<QString>("archiveMedium");
        QTest::addColumn<QString>("saved");
        QTest::newRow("HD DVD") << "HD DVD" << "HD DVD";
        QTest::newRow("Blu-ray Disc") << "Blu-ray Disc" << "Blu-ray Disc";
        // A medium that tblMedium does not contain cannot be assigned, so the wizard's DVD stays.
        QTest::newRow("unknown medium") << "Laserdisc" << "DVD";
    }
    void archiveTakeOverKeepsTheArchiveMedium()
    {
        QFETCH(QString, archiveMedium);
        QFETCH(QString, saved);
        g_objUser->setAutoCreateDVDNumbers(false);
        open();
        const qint32 dvd = cell("SELECT ID FROM tblMedium WHERE Medium = 'DVD'").toInt();
        // Confirms with DVD as the medium in each case. Only if the film's medium is applied after
        // the wizard's choice can HD DVD or Blu-ray Disc end up in the entry.
        ctlVideo::setNewEntryWizard([dvd](ctlVideo::NewEntryChoice &choice) {
            choice.intNewOption = 2;
            choice.intMedium = dvd;
            return true;
        });
        world->film = alien();
        world->film.strMedium = archiveMedium;
        NewEntryRequest request;
        request.lngOfflineBrenvikID = 4711;
        request.strDVDTitel = QStringLiteral("Alien");
        QVERIFY(view->CreateNew(2, request));
        const QString id = view->currentID();
        QCOMPARE(cell("SELECT Filmtitel FROM tblVideoMain WHERE ID = " + id),
                 QStringLiteral("Alien – Director's Cut"));
        QCOMPARE(cell("SELECT m.Medium FROM tblMedium m JOIN tblVideoMain v ON v.nMedium = m.ID "
                      "WHERE v.ID = " +
                      id),
                 saved);
        // The panel must show the same medium as the saved entry, not the wizard's preset.
        QCOMPARE(view->imgMedium->text(), saved);
    }

    // The new-entry wizard of a disc taken over from the archive opens on
    // the disc's medium, read from the archive file.
    void archiveTakeOverOffersTheDiscMedium_data()
    {
        QTest::addColumn<qint32>("archiveID");
        QTest::addColumn<QString>("offered"); // empty: none, the wizard's own
        QTest::newRow("HD DVD") << 4711 << "HD DVD";
        QTest::newRow("Blu-ray Disc") << 4712 << "Blu-ray Disc";
        QTest::newRow("not in the archive") << 4713 << "";
    }
    void archiveTakeOverOffersTheDiscMedium()
    {
        QFETCH(qint32, archiveID);
        QFETCH(QString, offered);
        const QString archive = fixture->dir.filePath(QStringLiteral("DVD-Archiv.db"));
        {
            // The block ends the life of the query and the connection object, which Qt requires
            // before removeDatabase. After that the file is closed and the view can open it by its
            // path.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("archiveFile"));
            db.setDatabaseName(archive);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE tblDVDArchivMain (ID INTEGER PRIMARY KEY, "
                                          "Titel TEXT, Medium TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO tblDVDArchivMain VALUES (4711, 'Alien', "
                                          "'HD DVD'), (4712, 'Aliens', 'Blu-ray Disc')")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("archiveFile"));
        g_objUser->setDVDArchivDBPath(archive);
        open();
        // Neither a medium's ID nor the -1 for no preset, so a wizard that was not called at all
        // makes the comparison fail.
        qint32 given = -2;
        ctlVideo::setNewEntryWizard([&given](ctlVideo::NewEntryChoice &choice) {
            given = choice.intMedium;
            // Only the preset passed in is of interest, so the fake declines and no entry is asked
            // for.
            return false;
        });
        NewEntryRequest request;
        request.lngOfflineBrenvikID = archiveID;
        request.strDVDTitel = QStringLiteral("Alien");
        view->CreateNew(2, request);
        // The archive file gives the medium's name, while the wizard works with IDs of the
        // catalogue, so the name has to be translated through tblMedium. Disc 4713 has no row in
        // the archive and leaves -1.
        QCOMPARE(given,
                 offered.isEmpty()
                     ? -1
                     : cell("SELECT ID FROM tblMedium WHERE Medium = '" + offered + "'").toInt());
    }

    // Renumbering: the film numbers of entries in scope are cleared and
    // given anew in the grid's order; a write-protected entry keeps its own.
    void batchRenumbers()
    {
        open();
        ctlVideo::setBatchWizard([](ctlVideo::BatchChoices &c) {
            c.intBatchOption = 3;
            c.blnKeepCurrentNumbers = false;
            c.strSQLQuery = QStringLiteral("Filmtitel");
            return true;
        });
        ErrPair err;
        QVERIFY(view->BatchUpdate(err));
        // Entry 3 is write-protected and keeps 9. The others are numbered on from there: 1 gets
        // 10, 2 gets 11 and 4 gets 12, so the kept number is not given out twice.
        QCOMPARE(fixture->rows(g_conMainDB, "SELECT ID || ':' || IFNULL(FilmNr, '-') FROM "
                                            "tblVideoMain ORDER BY ID"),
                 (QStringList{"1:10", "2:11", "3:9", "4:12"}));
        QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("erfolgreich")));
        QVERIFY(g_objUser->AutoFilterVideoAutoSync() == false);
        // The run clears the status line at its end: the last text sent is empty.
        QCOMPARE(statuses.last(), QString());
    }

    // A number emptied or typed as 0 in the panel is no number: stored as
    // NULL, a run that keeps the numbers gives that entry the next free one.
    void keptNumbersFillAnEmptiedOne_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("emptied") << QString();
        QTest::newRow("zero") << QStringLiteral("0");
    }
    void keptNumbersFillAnEmptiedOne()
    {
        QFETCH(QString, typed);
        open();
        select(QStringLiteral("2"));
        view->txtFilmNr->setFocus();
        // Edits the field as a user would, by deleting and inserting; setText() would not emit
        // textEdited. In the emptied case insert() adds nothing.
        view->txtFilmNr->selectAll();
        view->txtFilmNr->del();
        view->txtFilmNr->insert(typed);
        view->SaveChanges();
        QVERIFY(!view->dataChanged());
        // IFNULL makes a real NULL visible as a word, which tells it from a stored 0 or an empty
        // text.
        QCOMPARE(cell("SELECT IFNULL(FilmNr, 'NULL') FROM tblVideoMain WHERE ID = 2"),
                 QStringLiteral("NULL"));
        ctlVideo::setBatchWizard([](ctlVideo::BatchChoices &c) {
            c.intBatchOption = 3;
            c.blnKeepCurrentNumbers = true;
            c.strSQLQuery = QStringLiteral("Filmtitel");
            return true;
        });
        ErrPair err;
        QVERIFY(view->BatchUpdate(err));
        // Entries 1 and 3 keep 7 and 9. Numbering goes on after the highest number, so entry 2
        // gets 10 and entry 4 gets 11, while the gap at 8 stays open.
        QCOMPARE(fixture->rows(g_conMainDB, "SELECT ID || ':' || IFNULL(FilmNr, '-') FROM "
                                            "tblVideoMain ORDER BY ID"),
                 (QStringList{"1:7", "2:10", "3:9", "4:11"}));
    }

    // Esc stops the run before the next entry; the closing message then
    // lacks "erfolgreich".
    void batchStopsOnEscape()
    {
        open();
        // Switched on here, against the setting in init(), so that the last check can tell
        // restored from merely off.
        g_objUser->setAutoFilterVideoAutoSync(true);
        ctlVideo::setBatchWizard([](ctlVideo::BatchChoices &c) {
            c.intBatchOption = 3;
            c.blnKeepCurrentNumbers = true;
            return true;
        });
        // Without old numbers, COUNT(FilmNr), which skips NULL, counts just the entries this run
        // has numbered.
        QSqlQuery(QSqlDatabase::database(g_conMainDB))
            .exec(QStringLiteral("UPDATE tblVideoMain SET FilmNr = NULL"));
        // The status text of the first entry serves as the moment Esc is pressed. The entry in
        // hand is still finished and the second is not begun, so exactly one number is given.
        connect(view.get(), &CategoryView::SetCurrentStatusInfo, this, [this](QString &s) {
            if (s.contains(QStringLiteral("(1 von")))
                view->setESCAbort(true);
        });
        ErrPair err;
        QVERIFY(view->BatchUpdate(err));
        QCOMPARE(cell("SELECT COUNT(FilmNr) FROM tblVideoMain"), QStringLiteral("1"));
        QCOMPARE(fixture->messages->shown.last().text,
                 QStringLiteral("Die Batch-Updates wurden beendet."));
        // The setting switched off for the run is back.
        QVERIFY(g_objUser->AutoFilterVideoAutoSync());
    }

    // A used-up number block ends the run with its own message; the
    // entries numbered before keep their numbers.
    void batchEndsWithTheNumberBlock()
    {
        // Set before open(), as init() switches the number blocks off.
        g_objUser->setAutoCreateDVDNumbersFromBlocks(true);
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // The block 100 to 101 holds two numbers, but three entries want one, so it runs out in
        // the middle of the run.
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO tblNummernBlöcke (ID, Name, Startnummer, "
                                         "Endnummer, Modul) VALUES (77, 'Regal', 100, 101, ?)")));
        q.addBindValue(NumberBlockWizzard::moduleCode(QStringLiteral("Video")));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        open();
        ctlVideo::setBatchWizard([](ctlVideo::BatchChoices &c) {
            c.intBatchOption = 3;
            c.intNumberBlockID = 77;
            c.strSQLQuery = QStringLiteral("Filmtitel");
            return true;
        });
        ErrPair err;
        QVERIFY(view->BatchUpdate(err));
        // Entry 1 gets 100 and entry 2 gets 101; nothing is left for 4. Entry 3 is write-protected
        // and keeps 9, which uses up none of the block.
        QCOMPARE(fixture->rows(g_conMainDB, "SELECT ID || ':' || IFNULL(FilmNr, '-') FROM "
                                            "tblVideoMain ORDER BY ID"),
                 (QStringList{"1:100", "2:101", "3:9", "4:-"}));
        // The block's own message is the last one shown, so the usual closing text must not follow
        // it. BatchUpdate still returns true for such a run.
        QVERIFY(!fixture->messages->shown.last().text.contains(QStringLiteral("Batch-Updates")));
    }

    // Option 1 asks for each entry without a preview cover that is not
    // write-protected, and stores what the search found.
    void batchFindsPreviewCovers()
    {
        // Any content that is not NULL counts as a preview cover, so entry 2 is passed over.
        QSqlQuery(QSqlDatabase::database(g_conMainDB))
            .exec(QStringLiteral("UPDATE tblVideoMain SET MiniCover = x'FFD8FF' WHERE ID = 2"));
        open();
        QStringList asked;
        // Answers like a user who accepts the proposed title unchanged, and notes which titles
        // were proposed.
        ctlVideo::setInputBox([&asked](const QString &, const QString &proposal) {
            asked << proposal;
            return proposal;
        });
        world->cover.blnLoaded = true;
        world->cover.strDVDUPC = QStringLiteral("0123456789012");
        ctlVideo::setBatchWizard([this](ctlVideo::BatchChoices &c) {
            c.intBatchOption = 1;
            c.strSQLQuery = QStringLiteral("Filmtitel");
            // A new picture file for every search.
            world->cover.strMiniCoverPath = QString();
            return true;
        });
        QString path = writeCover(QStringLiteral("found.png"));
        world->cover.strMiniCoverPath = path;
        // Each search hands over a fresh temporary picture.
        connect(view.get(), &CategoryView::SetCurrentStatusInfo, this, [this](QString &) {
            world->cover.strMiniCoverPath = writeCover(QStringLiteral("found.png"));
        });
        ErrPair err;
        QVERIFY(view->BatchUpdate(err));
        // Four entries less Brazil, which has a cover, and less the write-protected entry 3 leave
        // two questions.
        QCOMPARE(asked, (QStringList{"Alien", "Dune"}));
        // Each row reads ID, cover yes or no, EAN. The searched entries 1 and 4 also receive the
        // strDVDUPC of the find as their EAN, while entry 2 keeps its cover and gets none.
        QCOMPARE(fixture->rows(g_conMainDB, "SELECT ID || ':' || (MiniCover IS NOT NULL) || ':' || "
                                            "IFNULL(EAN, '') FROM tblVideoMain ORDER BY ID"),
                 (QStringList{"1:1:0123456789012", "2:1:", "3:0:", "4:1:0123456789012"}));
    }
};

QTEST_MAIN(tst_VideoLookup)
#include "tst_videolookup.moc"
