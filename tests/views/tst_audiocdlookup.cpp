// The audio view's side of the audio-CD look-up, end to end: the real view
// over a seeded catalogue, its look-up control, a fake drive holding a
// three-track disc, and the user's own entry standing in for the server.

#include "../shared/productsearchtestsupport.h"
#include "audiofixture.h"

#include "cdlookup/halvaneworld.h"
#include "common/general.h"
#include "platform/appfolders.h"
#include "settings/user.h"
#include "shared/productsearch.h"
#include "views/audio/ctlaudio.h"

#include <QSqlQuery>

using Answer = MessageService::Answer;

namespace {

// Start positions of the three tracks and the end of the disc, in CD frames of 1/75 second. The
// expected lengths follow from it: (18265 - 150) / 75 gives 241 whole seconds, then 224 and 216.
const QString Toc = QStringLiteral("150 18265 35122 51337");

// Stands in for the drive detection of the machine. Its one optical drive has the path that init()
// stores in the user's settings, so the look-up finds the chosen drive.
class OneDrive : public DriveProbe
{
public:
    QList<DriveInfo> drives() const override
    {
        return {DriveInfo{QStringLiteral("/dev/sr0"), QStringLiteral("/dev/sr0"),
                          DriveInfo::Kind::Optical}};
    }
};

} // namespace

// Each test calls open() to build the view, then CreateNew(2) to run a look-up, and checks the
// database, the recorded events and the scripted dialogs. The view keeps using members of this
// object, so they have to outlive it.
class tst_AudioCDLookup : public QObject
{
    Q_OBJECT

    std::unique_ptr<AudioFixture> fixture;
    // Declared after the fixture and therefore destroyed before it, should cleanup() not have
    // released both already.
    std::unique_ptr<ctlAudio> view;
    ScriptedDialogs dialogs;
    OneDrive drive;
    QString toc = Toc;
    QStringList events;

    // Called by the tests and not by init(), so that a test can first change settings or add rows
    // that the view should meet when it starts.
    void open()
    {
        view.reset(new ctlAudio);
        view->resize(900, 700);
        // The factory reads the member toc each time it is called, so a test can swap or remove
        // the disc after open(). The copy in "now" gives each look-up a disc that does not change
        // under way.
        view->setPimbrelFactory([this] {
            const QString now = toc;
            return std::make_unique<AnalysePimbrel>(std::vector<PimbrelWayFactory>{
                [now] { return std::make_unique<TocWay>(now, QString()); }});
        });
        // Only the address is passed, so answers set in dialogs after open() still take effect.
        view->halvane()->setDialogs(&dialogs);
        // The signals are written to one list in the order they arrive, each with its own prefix,
        // which lets a test check the sequence. The bool is recorded as 0 or 1.
        connect(view.get(), &CategoryView::SetCurrentStatusInfo, this,
                [this](QString &s) { events << QStringLiteral("status:") + s; });
        connect(view.get(), &CategoryView::DisableTreeAndRegister, this,
                [this](bool &s) { events << QStringLiteral("enabled:%1").arg(s); });
        connect(
            view.get(), &CategoryView::SelectSpecialTreeNode, this,
            [this](QString &node, QString &filter) { events << node + QLatin1Char('|') + filter; });
        connect(view.get(), &CategoryView::ReIntiTreeMedien, this,
                [this](QString &node) { events << QStringLiteral("tree:") + node; });
        connect(view.get(), &CategoryView::SyncTavlinWithServer, this,
                [this] { events << QStringLiteral("sync"); });
        // Plays the host's part: choosing the main category shows all entries again, so the filter
        // is emptied.
        connect(view.get(), &CategoryView::SelectMainCategory, this, [this] {
            ErrPair e;
            view->recordSet()->setFilter(QString(), e);
        });
        ErrPair err;
        QVERIFY2(view->Init(QStringLiteral("SELECT ID, Songtitel, Interpret, Album, Medium FROM "
                                           "AudioMain ORDER BY ID"),
                            err),
                 qPrintable(err.strErrDescr));
        // The second argument names a number block; cdNumberOfTheDisc() calls this again with the
        // ID of the block it inserted.
        view->setAudioCDChoice(true, 0);
        // Drops what opening the view has signalled, so the first event a test sees belongs to the
        // look-up.
        events.clear();
    }
    // One text per stored track of the disc, in the order of the IDs. It asks for the constant Toc
    // and not for the member, so it still means the first disc after a test has changed toc. A
    // NULL in one of the joined columns would make the whole text NULL.
    QStringList newTracks() const
    {
        return fixture->rows(g_conMainDB,
                             QStringLiteral("SELECT Dateiname || '|' || Liedtitel || '|' || "
                                            "Liedlänge || '|' || IsCD || '|' || SongNr FROM "
                                            "tblAudioMain WHERE AudioCDToc = '%1' ORDER BY ID")
                                 .arg(Toc));
    }

private Q_SLOTS:
    void init()
    {
        fixture.reset(new AudioFixture);
        QVERIFY(fixture->seed());
        DriveProbe::setInstance(&drive);
        // A new User for each test keeps settings changed by one test out of the next.
        g_objUser.reset(new User);
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setCDROMLetter(QStringLiteral("/dev/sr0"));
        g_objUser->setAutoCreateAudioFilter(true);
        // Cover loading, numbering and the preview of the data start switched off, and the tests
        // that need one of the first two turn it on. This keeps the other tests off the network.
        g_objUser->setAutoLoadCDCoverAndEAN(false);
        g_objUser->setAutoCreateCDNumbers(false);
        g_objUser->setNewAudioShowCDDBDataBeforeUse(false);
        // The test object lives through all tests, so recorded form calls and a changed disc have
        // to be reset, or counts such as formArgs.size() would run on.
        dialogs = ScriptedDialogs();
        toc = Toc;
        events.clear();
        // The hooks are static and replace windows that would wait for a user. The wizard answers
        // at once with option 2, and returning true means it was not cancelled.
        ctlAudio::setNewEntryWizard([](qint16 &option, bool &, qint16 &) {
            option = 2;
            return true;
        });
        ctlAudio::setSettingsDialog([] {});
    }
    // Qt Test calls this after a failed test too, so the static hooks and the drive probe do not
    // leak into the next one. The view goes first, while the user settings, the probe and the
    // fixture it works with still exist; the fixture goes last.
    void cleanup()
    {
        view.reset();
        ctlAudio::setNewEntryWizard({});
        ctlAudio::setSettingsDialog({});
        g_objUser.reset();
        DriveProbe::setInstance(nullptr);
        fixture.reset();
    }

    void aDiscBecomesOneEntryPerTrack()
    {
        open();
        QVERIFY(view->CreateNew(2));
        view->SaveChanges();
        // The lengths are the differences of neighbouring positions in Toc, divided by 75 and
        // rounded down. A yes in IsCD is stored as -1.
        QCOMPARE(newTracks(), (QStringList{QStringLiteral("Track01.cda|Own 1|241|-1|1"),
                                           QStringLiteral("Track02.cda|Own 2|224|-1|2"),
                                           QStringLiteral("Track03.cda|Own 3|216|-1|3")}));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT DISTINCT MediumName FROM tblAudioMain WHERE "
                                              "AudioCDToc <> ''")),
                 QStringLiteral("Own Album"));
        QCOMPARE(dialogs.formArgs.size(), 1);
        // The CDDB disc ID worked out from Toc: the digit sums of the start seconds 2, 243 and 468
        // are 2 + 9 + 18 = 29 (1d), the playing time is 684 - 2 = 682 seconds (02aa), and there
        // are 3 tracks (03).
        QCOMPARE(dialogs.formArgs.at(0).strDiscID, QStringLiteral("1d02aa03"));
        QCOMPARE(dialogs.formArgs.at(0).strDriveLetter, QStringLiteral("/dev/sr0"));
        // The album's filter node, and the tree and tabs locked meanwhile.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT NodeIcon FROM tblTreeMedien WHERE NodeName "
                                              "= 'Audio.Global.Own Album'")),
                 QStringLiteral("UserFilter_03"));
        // The frame around a look-up: status text and lock come first, unlock and an empty status
        // last. The tree and sync events are only checked for being there, not for their place.
        QCOMPARE(events.first(), QStringLiteral("status:CDDB wird ausgeführt"));
        QCOMPARE(events.at(1), QStringLiteral("enabled:0"));
        QVERIFY(events.contains(QStringLiteral("tree:Audio.Global.Own Album")));
        QVERIFY(events.contains(QStringLiteral("sync")));
        QCOMPARE(events.at(events.size() - 2), QStringLiteral("enabled:1"));
        QCOMPARE(events.last(), QStringLiteral("status:"));
        QVERIFY(!view->cddbQueryRunning());
    }

    void cdNumberOfTheDisc_data()
    {
        QTest::addColumn<bool>("fromBlock");
        QTest::addColumn<QString>("usedInBlock");
        QTest::addColumn<QString>("expected");
        // Without a block the number follows the one in use, 902 giving 903. From the block 50 to
        // 60 the next after 51 is 52, although 902 is in the table too. With 60 used the block has
        // no number left, and the tracks are stored without one.
        QTest::newRow("running on") << false << QString() << QStringLiteral("903");
        QTest::newRow("from the block") << true << QStringLiteral("51") << QStringLiteral("52");
        QTest::newRow("block used up: no number")
            << true << QStringLiteral("60") << QStringLiteral("NULL");
    }
    void cdNumberOfTheDisc()
    {
        QFETCH(bool, fromBlock);
        QFETCH(QString, usedInBlock);
        QFETCH(QString, expected);
        QVERIFY(CommonFixture::exec(
            g_conMainDB, {QStringLiteral("INSERT INTO tblCDNr (CDNr) VALUES ('902')"),
                          QStringLiteral("INSERT INTO tblNummernBlöcke (ID, Name, Startnummer, "
                                         "Endnummer, Modul) VALUES (5, 'Block', 50, 60, 0)")}));
        if (!usedInBlock.isEmpty())
            QVERIFY(CommonFixture::exec(g_conMainDB, {QStringLiteral("INSERT INTO tblCDNr (CDNr) "
                                                                     "VALUES ('%1')")
                                                          .arg(usedInBlock)}));
        // Set before open(), so the view is built with the numbering already switched on.
        g_objUser->setAutoCreateCDNumbers(true);
        g_objUser->setAutoCreateCDNumbersFromBlocks(fromBlock);
        open();
        // 5 is the ID of the block inserted above and replaces the 0 given in open(). It is passed
        // in the "running on" row as well, where the setting keeps the block from being used.
        view->setAudioCDChoice(true, 5);
        QVERIFY(view->CreateNew(2));
        view->SaveChanges();
        // DISTINCT must leave one row, which proves that the three tracks share their number. The
        // outer join keeps tracks without a number in the result, shown as 'NULL'.
        QCOMPARE(fixture->rows(g_conMainDB,
                               QStringLiteral("SELECT DISTINCT IFNULL(c.CDNr, 'NULL') FROM "
                                              "tblAudioMain m LEFT JOIN tblCDNr c ON c.ID = "
                                              "m.nCDNr WHERE m.AudioCDToc = '%1'")
                                   .arg(Toc)),
                 QStringList{expected});
    }

    void aCataloguedDiscIsShownInstead()
    {
        open();
        QVERIFY(view->CreateNew(2));
        view->SaveChanges();
        events.clear();
        // The answer has to be queued before the call, because the question comes up inside
        // CreateNew().
        fixture->messages->queueAnswer(Answer::No);
        QVERIFY(!view->CreateNew(2));
        QCOMPARE(newTracks().size(), 3);
        QVERIFY(fixture->messages->shown.last().text.startsWith(
            QStringLiteral("Die eingelegte CD ist bereits in der Datenbank aufgenommen.")));
        // Instead of new rows, the view asks for a filter on the tracks that carry this disc's
        // contents list.
        QVERIFY(events.contains(
            QStringLiteral(
                "Audio.User|ID IN(SELECT ID FROM tblAudioMain WHERE IsCD=-1 AND AudioCDToc='") +
            Toc + QStringLiteral("')")));
        // Still one form in total, the one of the first look-up: the known disc is noticed before
        // a form is opened.
        QCOMPARE(dialogs.formArgs.size(), 1);
    }

    void noDriveOrNoDisc()
    {
        open();
        // Changed after open() on purpose: the drive is read from the settings when the look-up
        // starts, not when the view is built.
        g_objUser->setCDROMLetter(QString());
        fixture->messages->queueAnswer(Answer::No);
        QVERIFY(!view->CreateNew(2));
        QVERIFY(fixture->messages->shown.last().text.startsWith(
            QStringLiteral("Es wurde bisher noch kein CD-ROM-Laufwerk")));
        QVERIFY(events.contains(QStringLiteral("sync")));

        events.clear();
        g_objUser->setCDROMLetter(QStringLiteral("/dev/sr0"));
        // An empty contents list plays the part of an empty drive. The drive is set again above,
        // so this second attempt gets past the drive question and fails at the disc, with an error
        // box and without a sync.
        toc.clear();
        QVERIFY(!view->CreateNew(2));
        QCOMPARE(fixture->messages->shown.last().icon, MessageService::Icon::Critical);
        QVERIFY(fixture->messages->shown.last().text.startsWith(
            QStringLiteral("Es ist keine CD im CD-Laufwerk eingelegt.")));
        QVERIFY(!events.contains(QStringLiteral("sync")));
        // The status text is cleared after a failed look-up as well.
        QCOMPARE(events.last(), QStringLiteral("status:"));
        QVERIFY(newTracks().isEmpty());
        QVERIFY(dialogs.formArgs.isEmpty());
    }

    void albumFilterKeepsTheTitle()
    {
        open();
        dialogs.album = QStringLiteral("Rock & Roll's <Vol. 2>");
        QVERIFY(view->CreateNew(2));
        // This is SQL text for the queries below: the doubled apostrophe stands for a single one
        // in the stored name. The dot of "Vol. 2" is an underscore in the node name, whose parts
        // are themselves divided by dots.
        const QString key = QStringLiteral("Audio.Global.Rock & Roll''s <Vol_ 2>");
        // Here the doubled apostrophe is really stored, since the filter is an SQL condition
        // itself. The album title keeps its dot, so the filter still matches the tracks.
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT NodeFilter FROM tblTreeMedien WHERE NodeName = '") +
                     key + QLatin1Char('\'')),
                 QStringLiteral("Album = 'Rock & Roll''s <Vol. 2>' AND IstCD = True"));
        const QString xml = fixture->cell(
            QStringLiteral("SELECT NodeFilterInXML FROM tblTreeMedien WHERE NodeName = '") + key +
            QLatin1Char('\''));
        // In the XML form the ampersand and the angle brackets are escaped, while the apostrophe
        // stands single and unescaped.
        QVERIFY(xml.contains(
            QStringLiteral("<Vergleichswert>Rock &amp; Roll's &lt;Vol. 2&gt;</Vergleichswert>")));
        QVERIFY(
            xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n")));
        QCOMPARE(xml.count(QStringLiteral("<Verknüpfung>UND</Verknüpfung>")), 2);
        // A second disc of the same album makes no second node.
        toc = QStringLiteral("150 20000 40000");
        // The contents list has to differ from the first one, or the disc would be taken as
        // already catalogued. The album name still comes from dialogs.album, so the existing node
        // is used again.
        QVERIFY(view->CreateNew(2));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblTreeMedien WHERE NodeName "
                                              "LIKE 'Audio.Global.%'")),
                 QStringLiteral("1"));
    }

    void cancelledLookUpWritesNothing()
    {
        open();
        // Confirmation is refused in the scripted form, and CreateNew() reports false. Neither
        // tracks nor an album node may be left behind.
        dialogs.confirm = false;
        QVERIFY(!view->CreateNew(2));
        QVERIFY(newTracks().isEmpty());
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblTreeMedien WHERE NodeName "
                                              "LIKE 'Audio.Global.%'")),
                 QStringLiteral("0"));
    }

    // With the automatic cover, the new disc's tracks are shown, taken into
    // multi-change and linked by the next save to one new cover named after
    // the album; without it, nothing is asked of the cover view.
    void newDiscWithAutomaticCover_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("links");
        // 88 is the cover ID handed back by the CreateCover handler below, once per track; a dash
        // stands for a track without a cover.
        QTest::newRow("on") << true << "88,88,88";
        QTest::newRow("off") << false << "-,-,-";
    }
    void newDiscWithAutomaticCover()
    {
        QFETCH(bool, automatic);
        QFETCH(QString, links);
        g_objUser->setNewAudioAutoCreateCover(automatic);
        open();
        // The host shows the node's rows.
        connect(view.get(), &CategoryView::SelectSpecialTreeNode, this,
                [this](QString &, QString &filter) {
                    // open() only records this signal, so the test does the host's work here: it
                    // applies the filter and goes to the first row, which gives the view the new
                    // tracks to select.
                    ErrPair e;
                    QVERIFY2(view->recordSet()->setFilter(filter, e), qPrintable(e.strErrDescr));
                    view->SelSpezificRow(1);
                });
        QStringList covers;
        // The arguments are references, and the view reads its answer from them when the signal
        // returns: ok tells whether the cover row was inserted, id which one it is.
        connect(view.get(), &CategoryView::CreateCover, this,
                [&covers](QString &kategorie, QString &typ, QString &id, QString &name, bool &ok) {
                    covers << kategorie + QLatin1Char('/') + typ + QLatin1Char('/') + name;
                    ok = CommonFixture::exec(
                        g_conMainDB,
                        {QStringLiteral("INSERT INTO tblCover (ID, Name) VALUES (88, 'neu')")});
                    id = QStringLiteral("88");
                });
        QVERIFY(view->CreateNew(2));
        // The tracks are selected by CreateNew() already; the cover itself is linked by the
        // SaveChanges() that follows.
        QCOMPARE(view->multiChangeActive(), automatic);
        if (automatic)
            QCOMPARE(view->selectedRowCount(), 3);
        view->SaveChanges();
        // One entry, although three tracks are saved: the cover is asked for once and shared.
        QCOMPARE(covers,
                 automatic ? QStringList{QStringLiteral("Audio/CD/Own Album")} : QStringList());
        // IFNULL is needed because GROUP_CONCAT leaves out NULL values, and the row without covers
        // would then not show its three dashes.
        QCOMPARE(fixture->cell(
                     QStringLiteral(
                         "SELECT GROUP_CONCAT(IFNULL(nCover, '-'), ',') FROM (SELECT nCover FROM "
                         "tblAudioMain WHERE AudioCDToc = '%1' ORDER BY ID)")
                         .arg(Toc)),
                 links);
        // Entries up to ID 4 must stay without a cover, which shows that the multi-change reached
        // the new tracks only.
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT COUNT(*) FROM tblAudioMain WHERE nCover IS NOT NULL AND ID <= 4")),
                 QStringLiteral("0"));
        QCOMPARE(newTracks().size(), 3);
    }

    // The preview cover the look-up found is stored with every new track,
    // with the disc's EAN; its hand-over file goes after the last track.
    void previewCoverOfTheLookUpIsStored()
    {
        FakeHttpServer shop;
        QTemporaryDir data;
        AppFolders::setCommonDataRoot(data.path());
        const QString host = QStringLiteral("127.0.0.1:%1").arg(shop.port());
        // Both hosts point to the local test server, so no request leaves the machine.
        ProductSearch::setHosts({host, host});
        shop.on("/pic.png", FakeHttpServer::bytes(ProductSearchFixture::picture()));
        // The answer to the product search names the picture on the same server, so the look-up
        // needs two requests: the search first, then pic.png.
        shop.on("/onca/xml",
                FakeHttpServer::text(ProductSearchFixture::answer(ProductSearchFixture::item(
                    "Own Album", shop.base().toLatin1() + "pic.png", "<EAN>7320000000001</EAN>"))));
        g_objUser->setAutoLoadCDCoverAndEAN(true);
        open();
        QVERIFY(view->CreateNew(2));
        view->SaveChanges();
        const QString handover = ProductSearch::handoverFolder();
        // Proves that the search was really sent; the stored values are checked separately below.
        QVERIFY(!shop.requestsTo("/onca/xml").isEmpty());
        const QString size = QString::number(ProductSearchFixture::picture().size());
        // The stored picture is compared by its length in bytes, joined with the EAN. The same
        // text is expected three times, once for each track.
        QCOMPARE(fixture->rows(g_conMainDB,
                               QStringLiteral("SELECT IFNULL(length(Vorschaucover), '-') || ':' || "
                                              "IFNULL(EAN, '-') FROM tblAudioMain WHERE "
                                              "AudioCDToc = '%1' ORDER BY ID")
                                   .arg(Toc)),
                 QStringList(3, size + QStringLiteral(":7320000000001")));
        QVERIFY(QDir(handover).entryList({QStringLiteral("tmpMiniCover*")}, QDir::Files).isEmpty());
        // The folder root is a global setting and would otherwise go on naming the temporary
        // directory, which is deleted when this test ends.
        AppFolders::setCommonDataRoot({});
    }
};

// The view is a widget, so this test needs the full application object that QTEST_MAIN creates.
QTEST_MAIN(tst_AudioCDLookup)
#include "tst_audiocdlookup.moc"
