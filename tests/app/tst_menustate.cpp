// The menu and toolbar state of the main window: the page, the user options
// and what the program has registered in, the enabled commands out. The
// expected states are the documented behaviour of each case, written out.
#include "app/menustate.h"

#include <QtTest>

namespace {

// Feeds MenuState a page number together with options and registrations, then compares what it
// decides with hand-written expectations. Options holds a baseline, inputs() turns it into the
// structure that decide() takes, and commandStates_data() stores one such structure for each row,
// together with command names and the expected state. commandStates() then runs once for each row
// and looks up the names. The remaining tests check the order of the decided items, the texts for
// each page, page numbers out of range and the commands that depend on registrations alone. The
// enumerator values matter: they are the page numbers passed in and the indexes into
// registered.views.
enum Page { Archive = 0, Cover = 1, Video = 2, Audio = 3 };

// The defaults are the baseline of the table: archive and video on, an archive file set, no
// player. A row states only what differs from it, and assigning {} returns to it. The rows also
// rely on a default Registrations counting everything as registered, since they only ever clear
// its flags.
struct Options
{
    bool archive = true; // DVD archive switched on
    bool video = true;   // video category switched on
    int manages = 1;     // 1: own DVDs kept in the archive (My DVDs)
    // No test creates this file, yet rows expect the archive commands enabled with it, so the path
    // being set is what counts. Clearing it stands for having no archive file.
    QString path = QStringLiteral("/data/DVD-Archiv.db");
    bool winAmpAudio = false;
    bool winAmpVideo = false;
    MenuState::Registrations registered;
};

// Every option has to be copied here. One left out would keep the default of Inputs, and rows that
// change it would test nothing. pageTexts() and the test for pages out of range fill Inputs
// themselves.
MenuState::Inputs inputs(int page, const Options &o)
{
    MenuState::Inputs in;
    in.page = page;
    in.dvdArchivIsActive = o.archive;
    in.videoModuleIsActive = o.video;
    in.dvdArchivManagesDVDModule = o.manages;
    in.dvdArchivDBPath = o.path;
    in.useWinAmp4Audio = o.winAmpAudio;
    in.useWinAmp4Video = o.winAmpVideo;
    in.registered = o.registered;
    return in;
}

// "tlbMain/Neu" for a button, "mnuDateiNewEntry" for a menu item.
QPair<QString, QString> command(const QString &name)
{
    // For "tlbMain/Neu" the slash is at 7, which gives "tlbMain" and "Neu". A menu item has no
    // slash, so indexOf returns -1 and the toolbar part stays empty, which is how menu items are
    // looked up in the decision.
    const qsizetype slash = name.indexOf(u'/');
    return slash < 0 ? qMakePair(QString(), name)
                     : qMakePair(name.left(slash), name.mid(slash + 1));
}

// Buttons and menu items for the same action are listed together because they must change state
// together.
const QStringList NewEntryCommands = {"tlbMain/Neu", "tlbMain/CDDB-Brenvik-Mirelle",
                                      "mnuDateiNewEntry", "mnuDateiNewAudioCD"};
// The rows about a missing archive view name only the two synchronisation commands, so they say
// nothing about compaction in that case.
const QStringList ArchiveUpdateCommands = {"tlbOnline/OnlineSynchronisation",
                                           "mnuExtrasOnlineSynchronisation",
                                           "mnuExtrasArchivDBCompress"};

} // namespace

// Lets the test table carry the structure in a column and QFETCH read it back. The macro must stay
// outside any namespace.
Q_DECLARE_METATYPE(MenuState::Inputs)

class TestMenuState : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by the suffix _data: it runs this one first and then
    // calls commandStates() once for each row.
    void commandStates_data();
    void commandStates();
    void everyRowIsSetOnEveryPage();
    void pageTexts_data();
    void pageTexts();
    void pageOutsideTheCategoriesChangesNothing();
    void standingCommandsFollowTheirDialogs();
};

void TestMenuState::commandStates_data()
{
    // The column names must match the QFETCH names in commandStates(), and the order must match
    // the values that row() streams in.
    QTest::addColumn<MenuState::Inputs>("in");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("enabled");

    // The inputs are built at once from the current o, so changing o afterwards does not affect
    // rows already added.
    auto row = [](const char *name, int page, const Options &o, const QStringList &commands,
                  bool enabled) { QTest::newRow(name) << inputs(page, o) << commands << enabled; };
    // One object serves all rows. Where no reset stands between two rows, the second deliberately
    // keeps the changes of the first.
    Options o;

    // New entries on the archive page only where own DVDs live in the
    // archive, and then only with the archive switched on.
    o = {};
    o.manages = 0;
    row("archive page, own DVDs in the video category", Archive, o, NewEntryCommands, false);
    o = {};
    row("archive page, own DVDs in the archive", Archive, o, NewEntryCommands, true);
    o.archive = false;
    row("archive page, own DVDs in the archive, archive off", Archive, o, NewEntryCommands, false);
    o = {};
    o.manages = 0;
    row("audio page ignores where own DVDs live", Audio, o, NewEntryCommands, true);

    // The archive update and the archive's compaction need an archive file
    // and the archive or the video category, on every page.
    for (int page : {Archive, Cover, Video, Audio}) {
        // The reset leaves the missing path as the only difference, so it alone must disable the
        // commands although archive and video are on.
        o = {};
        o.path.clear();
        // The name is formatted with the page number so that the four rows can be told apart in
        // the output.
        QTest::addRow("no archive file, page %d", page)
            << inputs(page, o) << ArchiveUpdateCommands << false;
    }
    o = {};
    o.archive = false;
    // This row and the next two cover the "or": either category alone is enough, and only with
    // both off are the commands disabled. Each row uses another page, as the page must not matter.
    row("archive file, video on, archive off", Cover, o, ArchiveUpdateCommands, true);
    o = {};
    o.video = false;
    row("archive file, archive on, video off", Audio, o, ArchiveUpdateCommands, true);
    o = {};
    o.archive = false;
    o.video = false;
    row("archive file, archive and video off", Video, o, ArchiveUpdateCommands, false);

    // The cover page saves and prints, and has nothing else of the list
    // commands.
    o = {};
    row("cover page saves and prints", Cover, o,
        {"tlbMain/Save", "mnuEditSaveChanges", "tlbMain/Drucken", "mnuDateiDrucken",
         "tlbExtras/FastSearch", "tlbExtras/Filter", "tlbExtras/Sort", "mnuEditSelectAll"},
        true);
    // The dialogs and the tree are registered here, so it is the page alone that takes these
    // commands away.
    row("cover page has no cancel, export, templates, multi-change, maintenance", Cover, o,
        {"tlbMain/Undo_Cancel", "mnuEditCancelChanges", "tlbMain/Export", "mnuDateiDatenExport",
         "mnuDateiDruckvorlagenBearbeiten", "tlbExtras/MultiChange", "mnuEditMultiChange",
         "mnuDatenBatchUpdate", "mnuDatenAuswahllistenAufräumen", "mnuDatenAuswahldatenEditieren",
         "mnuDatenCleanDBFindTwice", "mnuDatenCleanDBFindNoLink", "mnuAnsichtSpalten",
         "mnuDatenUpdateAutoFilter", "tlbMain/AutoAdding", "mnuDateiNewAutoAdd",
         "mnuDateiNewFileAdd"},
        false);

    // The player: Play on the audio and video pages whatever the player;
    // Pause and Stop follow the page's player option; the playlist is
    // audio's alone.
    o = {};
    row("play on audio without a player", Audio, o, {"tlbPlayer/Play"}, true);
    row("play on video without a player", Video, o, {"tlbPlayer/Play"}, true);
    row("no player commands on the cover page", Cover, o,
        {"tlbPlayer/Play", "tlbPlayer/Pause", "tlbPlayer/Stop", "tlbPlayer/Add2Playlist"}, false);
    // Stays set for the next two rows, which differ only in the page: the same option enables
    // Pause and Stop on audio and leaves them disabled on video.
    o.winAmpAudio = true;
    row("audio with the audio player", Audio, o,
        {"tlbPlayer/Pause", "tlbPlayer/Stop", "tlbPlayer/Add2Playlist"}, true);
    row("video ignores the audio player", Video, o,
        {"tlbPlayer/Pause", "tlbPlayer/Stop", "tlbPlayer/Add2Playlist"}, false);
    // Without this reset the audio player would still be on, and the last row of this group would
    // find Pause and Stop enabled on the audio page.
    o = {};
    o.winAmpVideo = true;
    row("video with the video player", Video, o, {"tlbPlayer/Pause", "tlbPlayer/Stop"}, true);
    row("the playlist stays audio's with the video player", Video, o, {"tlbPlayer/Add2Playlist"},
        false);
    row("audio ignores the video player", Audio, o, {"tlbPlayer/Pause", "tlbPlayer/Stop"}, false);

    // The archive page's list commands follow the archive switch; saving,
    // printing and the file commands are never offered there.
    const QStringList archiveList = {
        "tlbExtras/FastSearch", "tlbExtras/Filter",  "tlbExtras/Sort",
        "mnuEditSelectAll",     "mnuAnsichtSpalten", "mnuDatenSortieren",
        "mnuDatenFastSearch",   "mnuDatenFilter",    "mnuDatenUpdateAutoFilter"};
    o = {};
    row("archive page list commands, archive on", Archive, o, archiveList, true);
    o.archive = false;
    row("archive page list commands, archive off", Archive, o, archiveList, false);
    o = {};
    // The archive is switched on again here, so these commands are off because of the page and not
    // because of the switch.
    row("archive page never saves, prints or plays", Archive, o,
        {"tlbMain/Save", "tlbMain/Drucken", "tlbMain/Export", "mnuDateiDrucken",
         "mnuEditSaveChanges", "tlbPlayer/Play", "mnuDatenBatchUpdate"},
        false);

    // What the program has not registered stays disabled: a stand-in view
    // answers nothing, a missing dialog opens nothing.
    o = {};
    o.registered.views[Audio] = false;
    // With the player on, a disabled playlist command can only come from the missing view.
    o.winAmpAudio = true;
    row("audio page with a stand-in view", Audio, o,
        {"tlbMain/Neu", "tlbMain/Save", "tlbMain/Drucken", "tlbExtras/Sort", "tlbPlayer/Play",
         "tlbPlayer/Add2Playlist", "mnuDateiNewEntry", "mnuEditSelectAll", "mnuDatenBatchUpdate",
         "mnuDatenFilter", "mnuAnsichtSpalten"},
        false);
    // Same inputs as the row before, opposite result: these commands depend on dialogs, the tree
    // or the archive, none of which was cleared.
    row("a stand-in audio view leaves the dialogs and the archive file alone", Audio, o,
        {"mnuDatenCleanDBFindTwice", "mnuDatenAuswahldatenEditieren", "mnuExtrasArchivDBCompress",
         "tlbOnline/OnlineSynchronisation", "mnuDatenUpdateAutoFilter"},
        true);
    row("the video page keeps its own real view", Video, o,
        {"tlbMain/Neu", "tlbExtras/Sort", "tlbPlayer/Play"}, true);
    o = {};
    o.registered.views[Archive] = false;
    // The video page has its own view here, so what disables the update is the archive view,
    // although that page is not the current one.
    row("the archive update needs the archive view on every page", Video, o,
        {"tlbOnline/OnlineSynchronisation", "mnuExtrasOnlineSynchronisation"}, false);
    row("the archive's automatic filters need the archive view", Archive, o,
        {"mnuDatenUpdateAutoFilter", "mnuEditSelectAll"}, false);
    o = {};
    o.registered.tree = false;
    row("audio's automatic filters need the tree", Audio, o, {"mnuDatenUpdateAutoFilter"}, false);
    row("the archive's automatic filters do not", Archive, o, {"mnuDatenUpdateAutoFilter"}, true);
    o = {};
    o.registered.columnChooser = false;
    o.registered.findDubletten = false;
    o.registered.findNoLinkEntries = false;
    o.registered.auswahldatenEditor = false;
    o.registered.auswahllistenAufraeumen = false;
    row("unregistered dialogs", Audio, o,
        {"mnuAnsichtSpalten", "mnuDatenCleanDBFindTwice", "mnuDatenCleanDBFindNoLink",
         "mnuDatenAuswahldatenEditieren", "mnuDatenAuswahllistenAufräumen"},
        false);
    // The counterpart to the row before: clearing the dialog flags must not spread to commands
    // that the audio view answers itself.
    row("the view's own commands without those dialogs", Audio, o,
        {"tlbMain/Neu", "mnuDatenBatchUpdate", "tlbExtras/Sort"}, true);
}

void TestMenuState::commandStates()
{
    QFETCH(MenuState::Inputs, in);
    QFETCH(QStringList, commands);
    QFETCH(bool, enabled);
    const MenuState::Decision d = MenuState::decide(in);
    QVERIFY(d.valid);
    for (const QString &name : commands) {
        const auto [toolbar, key] = command(name);
        // Checked before the state, so that a command missing from the decision is reported as
        // such and cannot pass for a disabled one.
        QVERIFY2(d.names(toolbar, key), qPrintable(name));
        QVERIFY2(d.enabled(toolbar, key) == enabled, qPrintable(name));
    }
}

void TestMenuState::everyRowIsSetOnEveryPage()
{
    // 16 toolbar buttons and 23 menu items, set in this order: the four
    // toolbars top to bottom, then the menu items; nothing else is touched.
    for (int page : {Archive, Cover, Video, Audio}) {
        const MenuState::Decision d = MenuState::decide(inputs(page, Options()));
        // The 16 buttons and 23 menu items add up to 39, whatever the page: a command that does
        // not apply is listed as disabled, not left out.
        QCOMPARE(d.items.size(), 39);
        QStringList order;
        for (const MenuState::Item &item : d.items) {
            // Only a change of toolbar adds an entry, so a run of equal names counts once. An item
            // out of place would make its toolbar appear twice and fail the comparison. The test
            // for an empty list comes first because constLast() needs an element.
            if (order.isEmpty() || order.constLast() != item.toolbar)
                order << item.toolbar;
        }
        QCOMPARE(order, (QStringList{"tlbMain", "tlbExtras", "tlbOnline", "tlbPlayer", ""}));
        for (const char *untouched :
             {"mnuExtrasEinstellungen", "mnuExtrasDBCompress", "UpdateCenter", "mnuHelpInfo",
              "Statistik", "mnuDateiNewDB", "mnuExtrasDBBackup"}) {
            // Each key is tried as a menu item and under two toolbars, so it cannot slip in under
            // any of the three.
            for (const char *toolbar : {"", "tlbOnline", "tlbDatenbank"})
                QVERIFY(!d.names(QString::fromLatin1(toolbar), QString::fromLatin1(untouched)));
        }
    }
}

void TestMenuState::pageTexts_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("newTip");
    QTest::addColumn<QString>("lookupTip");
    QTest::addColumn<QString>("lookupCaption");
    // The column is an int, so the enumerator needs the cast: the table checks the streamed type.
    // Tip and caption differ only in the ampersand, which marks the shortcut letter in a menu.
    QTest::newRow("audio") << int(Audio) << "Neu_Audio"
                           << "Neuer Audiodatensatz"
                           << "Neue Audio-CD hinzufügen (CDDB)"
                           << "Neue Audio-&CD hinzufügen (CDDB)";
    QTest::newRow("video") << int(Video) << "Neu_Video"
                           << "Neuer Videodatensatz"
                           << "Neue DVD hinzufügen (Brenvik)"
                           << "Neue &DVD hinzufügen (Brenvik)";
    QTest::newRow("cover") << int(Cover) << "Neu_Cover"
                           << "Neuer Coverdatensatz"
                           << "Neues Cover hinzufügen (Mirelle)"
                           << "Neues &Cover hinzufügen (Mirelle)";
    QTest::newRow("DVD archive") << int(Archive) << "Neu_DVDArchiv"
                                 << "Neue DVD verwalten"
                                 << "Neue DVD zur Verwaltung hinzufügen"
                                 << "Neue &DVD zur Verwaltung hinzufügen";
}

void TestMenuState::pageTexts()
{
    QFETCH(int, page);
    QFETCH(QString, picture);
    QFETCH(QString, newTip);
    QFETCH(QString, lookupTip);
    QFETCH(QString, lookupCaption);
    // Only the page is set, so the texts must not depend on any switch or path being filled in.
    MenuState::Inputs in;
    in.page = page;
    const MenuState::Decision d = MenuState::decide(in);
    QCOMPARE(d.newPicture, picture);
    QCOMPARE(d.newToolTip, newTip);
    QCOMPARE(d.lookupToolTip, lookupTip);
    QCOMPARE(d.lookupCaption, lookupCaption);
}

void TestMenuState::pageOutsideTheCategoriesChangesNothing()
{
    // The nearest values outside the range 0 to 3. The archive is switched on below so that the
    // page number is what makes the decision invalid.
    for (int page : {-1, 4}) {
        MenuState::Inputs in;
        in.page = page;
        in.dvdArchivIsActive = true;
        const MenuState::Decision d = MenuState::decide(in);
        QVERIFY(!d.valid);
        QVERIFY(d.items.isEmpty());
    }
}

void TestMenuState::standingCommandsFollowTheirDialogs()
{
    MenuState::Registrations r;
    r.verleihHistorie = false;
    r.webSite = false;
    QStringList off;
    // Gathers every disabled command, so one switched off by mistake fails the test just as a
    // missing one does. The names are joined in the form that command() takes apart, and the
    // comparison also fixes their order.
    for (const MenuState::Item &item : MenuState::standing(r)) {
        if (!item.enabled)
            off << (item.toolbar.isEmpty() ? item.key : item.toolbar + u'/' + item.key);
    }
    QCOMPARE(off, (QStringList{"mnuExtrasVerleihHistorie", "tlbDatenbank/VerleihHistorie",
                               "mnuHelpFAQ", "mnuHelpForum"}));
}

// Creates no application object, so these tests must not come to need widgets or an event loop.
QTEST_APPLESS_MAIN(TestMenuState)
#include "tst_menustate.moc"
