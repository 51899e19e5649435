// The main window's commands: routing to the view of the current page,
// toolbar buttons, the settings and column commands, and the maintenance
// and service dialogs.
#include "mainwindowfakes.h"

#include "db/schema/schema.h"
#include "shared/serviceaddress.h"

#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>

using namespace Fakes;

namespace {

// Adds to the loaded window what the tests below read back: which tabs stand in which order, and
// what the program wrote into its log file.
struct Window : LoadedWindow
{
    using LoadedWindow::LoadedWindow;

    // Takes a page index as Kategorie numbers it (0 DVD archive, 1 cover, 2 video, 3 audio), not a
    // tab position. The two differ because the tabs stand in another order and a switched-off
    // module has no tab.
    void showPage(int page)
    {
        // CalcCurrentKTabPos counts tabs from 1, as keyAt does below, while setCurrentIndex counts
        // from 0; hence the minus one.
        w->tabKategorie->setCurrentIndex(w->CalcCurrentKTabPos(Kategorie::modulOfIndex(page)) - 1);
        // Switching the page makes calls of its own; they are dropped so that a test sees just
        // what its command does afterwards.
        callLog().clear();
    }
    // Returns the keys from left to right, so comparing the list checks the order of the tabs as
    // well as their presence.
    QStringList tabKeys() const
    {
        QStringList keys;
        for (int p = 1; p <= w->tabKategorie->count(); ++p)
            keys << w->tabKategorie->keyAt(p);
        return keys;
    }
    QByteArray log() const
    {
        // The log lies in the data folder of the test's own world. If it cannot be opened the
        // result is empty, and a contains() check on it fails instead of passing by accident.
        QFile f(world.dataFolder() + QStringLiteral("/Log/LogFile.xml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The calls that reached any view.
QStringList viewCalls()
{
    // The dot belongs to the prefix: it separates a view's own calls from entries that merely
    // mention the category, such as a tree call ending in "3 Audio".
    return calls({QStringLiteral("Audio."), QStringLiteral("Video."), QStringLiteral("Cover."),
                  QStringLiteral("DVDArchiv.")});
}

using Command = void (*)(frmTavlin &);

} // namespace

// QTest keeps the values of a data row as meta types, so the function pointer must be declared
// before routing_data can use it as a column. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Command)

class TestMainWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before each data row too, not just before each test function. The call log
    // is shared by all tests, so without this a row could see the calls of the row before it.
    void init() { callLog().clear(); }

    void routing_data();
    void routing();
    void quickSearch_data();
    void quickSearch();
    void exportOfTheList_data();
    void exportOfTheList();
    void printingAndTemplates_data();
    void printingAndTemplates();
    void playerButtons_data();
    void playerButtons();
    void menuAndToolbarReachTheirCommands();
    void duplicateSearchCommand_data();
    void duplicateSearchCommand();

    void settingsWithoutChanges();
    void settingsSwitchOffTheShownModule();
    void settingsSwitchOnAModule();
    void settingsArchivePathOnly_data();
    void settingsArchivePathOnly();
    void settingsFailedInitStopsTheRest();

    void columnChooser_data();
    void columnChooser();

    void unregisteredDialogsStayDisabled();
    void orphanFinderStatementsRunOnTheCatalogue();
    void orphanFinderRefreshesTheView();
    void duplicateFinderIsPrepared();
    void lookupListDialogReconnects();
    void lookupListDialogInitFailure();
    void lendingReminder_data();
    void lendingReminder();
    void lendingReminderTimerFiresOnce();
    void updateCentre();
    void archiveUpdate_data();
    void archiveUpdate();
    void statisticsGetTheArchiveConnection();
    void bugReportEndsTheProgram();
    void webPages();
};

// ---------------------------------------------------------------- routing

void TestMainWindowCommands::routing_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("expected");
    // One command with the call it should cause on each page. An empty string means that the
    // command has no effect there, as UndoChanges on the cover page.
    struct Case
    {
        const char *name;
        // The lambdas in the table capture nothing, which is what lets them convert to this plain
        // function pointer. A lambda with a capture would not compile here.
        Command command;
        const char *calls[4]; // by page: DVD archive, cover, video, audio
    };
    // The number after CreateNew is the kind of entry asked for: CreateNewEntry hands its argument
    // 3 through, CreateNewOnlineEntry uses 2. UpdateAutoFilter is the odd one: audio and video
    // rebuild their tree, the archive view updates its own filters, the cover page does nothing.
    const Case cases[] = {
        {"CreateNewEntry",
         [](frmTavlin &w) { w.CreateNewEntry(3); },
         {"DVDArchiv.CreateNew 3 -1|-1||||", "Cover.CreateNew 3 -1|-1||||",
          "Video.CreateNew 3 -1|-1||||", "Audio.CreateNew 3 -1|-1||||"}},
        {"CreateNewOnlineEntry",
         [](frmTavlin &w) { w.CreateNewOnlineEntry(); },
         {"DVDArchiv.CreateNew 2 -1|-1||||", "Cover.CreateNew 2 -1|-1||||",
          "Video.CreateNew 2 -1|-1||||", "Audio.CreateNew 2 -1|-1||||"}},
        {"NewFileDetails",
         [](frmTavlin &w) { w.NewFileDetails(); },
         {"", "", "Video.OpenFile2Add", "Audio.OpenFile2Add"}},
        {"SortData",
         [](frmTavlin &w) { w.SortData(); },
         {"DVDArchiv.Sort", "Cover.Sort", "Video.Sort", "Audio.Sort"}},
        {"SaveChanges",
         [](frmTavlin &w) { w.SaveChanges(); },
         {"DVDArchiv.SaveChanges", "Cover.SaveChanges", "Video.SaveChanges", "Audio.SaveChanges"}},
        {"UndoChanges",
         [](frmTavlin &w) { w.UndoChanges(); },
         {"DVDArchiv.UndoChanges", "", "Video.UndoChanges", "Audio.UndoChanges"}},
        {"SelectAllEntries",
         [](frmTavlin &w) { w.SelectAllEntries(); },
         {"DVDArchiv.SelectAllEntrys", "Cover.SelectAllEntrys", "Video.SelectAllEntrys",
          "Audio.SelectAllEntrys"}},
        {"MultiChange",
         [](frmTavlin &w) { w.MultiChange(); },
         {"", "", "Video.MultiChange", "Audio.MultiChange"}},
        {"UpdateAutoFilter",
         [](frmTavlin &w) { w.UpdateAutoFilter(); },
         {"DVDArchiv.UpdateDVDArchivAutoFilters", "", "Tree.ReInitTreeView 2 Video",
          "Tree.ReInitTreeView 3 Audio"}},
        {"OpenFilterEditor",
         [](frmTavlin &w) {
             w.OpenFilterEditor(QStringLiteral("N"), QStringLiteral("<x/>"), true);
         },
         {"DVDArchiv.Search N|<x/>|1", "Cover.Search N|<x/>|1", "Video.Search N|<x/>|1",
          "Audio.Search N|<x/>|1"}},
        {"BatchUpdate",
         [](frmTavlin &w) { w.BatchUpdate(); },
         {"", "", "Video.BatchUpdate", "Audio.BatchUpdate"}},
    };
    // Must stand in the same order as the calls in each case, because one index is used for both.
    const char *const pages[] = {"DVD archive", "cover", "video", "audio"};
    for (const Case &c : cases) {
        // Eleven commands on four pages give 44 rows. Each row gets its own name, so a failure
        // tells both the command and the page.
        for (int page = 0; page < 4; ++page) {
            // An empty entry has to become an empty list. A list holding one empty string would
            // differ from the empty result of calls() and fail the row.
            const QString call = QString::fromLatin1(c.calls[page]);
            QTest::addRow("%s on the %s page", c.name, pages[page])
                << c.command << page << (call.isEmpty() ? QStringList() : QStringList{call});
        }
    }
}

// Runs one command on one page and compares everything that reached the views. Because all four
// views are watched, a call sent to the wrong view fails the row just as a lost one does.
void TestMainWindowCommands::routing()
{
    QFETCH(Command, command);
    QFETCH(int, page);
    QFETCH(QStringList, expected);
    Window win(page);

    command(*win.w);

    // Of the tree's calls just the rebuild is watched, since UpdateAutoFilter is routed there on
    // the audio and video pages. Other tree calls do not count in this test.
    QStringList got =
        calls({QStringLiteral("Audio."), QStringLiteral("Video."), QStringLiteral("Cover."),
               QStringLiteral("DVDArchiv."), QStringLiteral("Tree.ReInitTreeView")});
    // A rebuilt tree selects its root, which the tree reports as usual.
    got.removeIf([](const QString &c) {
        return c.contains(QStringLiteral(".GridData")) ||
               c.contains(QStringLiteral(".GetMyEntryCounts"));
    });
    // The lists must agree in order and number, so a command that reaches its view twice fails
    // here.
    QCOMPARE(got, expected);
    // On a page without the command the window stays silent: it neither calls a view nor shows a
    // message.
    QVERIFY(win.world.messages->shown.isEmpty());
}

void TestMainWindowCommands::quickSearch_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("tree");
    // A search that finds a list leaves its condition in the view's tag. The window puts that
    // condition into the tree node Video.User and then selects the node; the statement has to be
    // set first, so that the selection shows the new matches.
    QTest::newRow("list of matches")
        << "Titel Like '*Liebe*'"
        << QStringList{"Tree.SetTreeNodeStatement 2 Video.User|Titel Like '*Liebe*'|0",
                       "Tree.SelectTreeNode 2 Video.User"};
    // With an empty tag there is no condition to show, so the tree must stay untouched.
    QTest::newRow("jump to one entry") << "" << QStringList{};
}

void TestMainWindowCommands::quickSearch()
{
    QFETCH(QString, tag);
    QFETCH(QStringList, tree);
    Window win(Kategorie::Video);
    // The fake view offers this tag to the window, so it has to be set before FastSearch runs.
    win.view(Kategorie::Video)->fastSearchTag = tag;

    win.w->FastSearch();

    // All tree calls are compared, not just the two expected ones. For the jump row this proves
    // that no node was changed or selected.
    QCOMPARE(calls({QStringLiteral("Tree.")}), tree);
}

void TestMainWindowCommands::exportOfTheList_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("works");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("opened");
    // The question is asked after a successful export that named a file; the answer decides
    // whether that file is opened.
    const QString question =
        QStringLiteral("Der Export der aktuellen Ansicht in das gewünschte Format wurde "
                       "abgeschlossen.\nWollen Sie die exportierte Datei nun öffnen?");
    const QString failure = QStringLiteral("Es ist ein Fehler beim Export der Daten aufgetreten!");
    QTest::newRow("audio export opened") << 3 << true << "/tmp/liste.xlsx" << true
                                         << QStringList{question} << QStringList{"/tmp/liste.xlsx"};
    QTest::newRow("video export not opened")
        << 2 << true << "/tmp/liste.csv" << false << QStringList{question} << QStringList{};
    // An export that succeeds without naming a file stands for a cancelled wizard. Although Yes is
    // queued as the answer, there must be neither a question nor an opened file.
    QTest::newRow("cancelled wizard") << 0 << true << "" << true << QStringList{} << QStringList{};
    QTest::newRow("failure") << 0 << false << "" << true << QStringList{failure} << QStringList{};
    // The fake cover view would deliver a file and success. The empty lists show that the window
    // does not even ask it.
    QTest::newRow("cover page") << 1 << true << "/tmp/x" << true << QStringList{} << QStringList{};
}

void TestMainWindowCommands::exportOfTheList()
{
    QFETCH(int, page);
    QFETCH(bool, works);
    QFETCH(QString, file);
    QFETCH(bool, yes);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, opened);
    Window win(page);
    QStringList openedFiles;
    // Collects the file names instead of starting a program for them, so that the test can compare
    // what would have been opened.
    MainDialogs::setOpener([&openedFiles](const QString &f) { openedFiles << f; });
    View *v = win.view(page);
    v->exportedFile = file;
    v->exportAnswer = works;
    // The panel gets a text beforehand, because finding it empty at the end proves something only
    // if it was not empty at the start.
    win.w->statusPanel(QStringLiteral("Status"))->setText(QStringLiteral("alt"));
    // The answer must be queued before the export, since the question comes up inside that call.
    // Rows without a question leave it unused.
    win.world.messages->queueAnswer(yes ? MessageService::Answer::Yes : MessageService::Answer::No);

    win.w->DatenExport(0);

    QCOMPARE(win.world.shownTexts(), messages);
    QCOMPARE(openedFiles, opened);
    // The cover view must not be called at all, each of the other views exactly once, whatever the
    // outcome of the export.
    QCOMPARE(calls({v->key + QStringLiteral(".DatenExport")}).size(), page == 1 ? 0 : 1);
    QVERIFY(win.panel("Status").isEmpty());
}

void TestMainWindowCommands::printingAndTemplates_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("templates");
    QTest::addColumn<QStringList>("messages");
    const QString print = QStringLiteral("Es ist ein Fehler beim Druck der Daten aufgetreten!");
    const QString tmpl =
        QStringLiteral("Es ist ein Fehler beim Bearbeiten der Druckvorlagen aufgetreten!");
    // Every row lets the view fail, so the rows differ in whether and how the window reports it.
    // Printing and editing templates have their own messages.
    QTest::newRow("audio print fails") << 3 << false << QStringList{print};
    QTest::newRow("archive print fails") << 0 << false << QStringList{print};
    // The cover view is called for printing, as the test checks, but its failure is not passed on
    // to the user.
    QTest::newRow("cover print tells nothing") << 1 << false << QStringList{};
    QTest::newRow("video templates fail") << 2 << true << QStringList{tmpl};
    QTest::newRow("cover has no templates") << 1 << true << QStringList{};
}

void TestMainWindowCommands::printingAndTemplates()
{
    QFETCH(int, page);
    QFETCH(bool, templates);
    QFETCH(QStringList, messages);
    Window win(page);
    // Set for all rows, also those that expect no message: without a failure an empty message list
    // would prove nothing.
    win.view(page)->printAnswer = false;

    if (templates)
        win.w->EditPrintTemplates();
    else
        win.w->PrintCurrentData();

    QCOMPARE(win.world.shownTexts(), messages);
    // Does nothing for rows without a message; the comparison before it has already settled the
    // number.
    for (const auto &m : win.world.messages->shown)
        QCOMPARE(m.icon, MessageService::Icon::Critical);
    // The logged digit tells whether a report engine was handed over, so the cover page expects
    // ".PrintCurrentData 0" and the audio page ".PrintCurrentData 1".
    if (!templates) {
        // The views get the window's report engine, the cover view none.
        QCOMPARE(calls({win.view(page)->key + QStringLiteral(".PrintCurrentData")}),
                 QStringList{win.view(page)->key + QStringLiteral(".PrintCurrentData ") +
                             (page == 1 ? QStringLiteral("0") : QStringLiteral("1"))});
        QVERIFY(win.panel("Status").isEmpty());
    }
}

void TestMainWindowCommands::playerButtons_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("expected");
    // The expected calls follow the order in which the test clicks the buttons. Adding to the
    // playlist goes to the audio view on every page, even when the video or the cover page is
    // shown.
    QTest::newRow("audio") << 3
                           << QStringList{"Audio.PlayCurrentEntry", "Audio.Pause", "Audio.Stopp",
                                          "Audio.Add2Playlist"};
    QTest::newRow("video") << 2
                           << QStringList{"Video.PlayCurrentEntry", "Video.Pause", "Video.Stopp",
                                          "Audio.Add2Playlist"};
    QTest::newRow("cover") << 1 << QStringList{"Audio.Add2Playlist"};
    // The archive view has a Play command but no Pause and no Stop, so two of the four clicks
    // leave no trace.
    QTest::newRow("DVD archive") << 0
                                 << QStringList{"DVDArchiv.PlayCurrentEntry", "Audio.Add2Playlist"};
}

void TestMainWindowCommands::playerButtons()
{
    QFETCH(int, page);
    QFETCH(QStringList, expected);
    Window win(page);

    // All four buttons are clicked on each page through toolbarButtonClick, the window's own entry
    // point, rather than through the button. A button that has no target on the page must simply
    // be ignored.
    for (const char *key : {"Play", "Pause", "Stop", "Add2Playlist"})
        win.w->toolbarButtonClick(win.w->tlbPlayer, QString::fromLatin1(key));

    QCOMPARE(viewCalls(), expected);
}

// Goes through the real menu items and buttons, so it also checks how their names are tied to the
// commands, which the routing test skips by calling the methods directly.
void TestMainWindowCommands::menuAndToolbarReachTheirCommands()
{
    Window win(Kategorie::Audio);
    frmTavlin &w = *win.w;
    // Three ways lead to CreateNew and differ in the number passed: the plain menu entry gives 0,
    // the automatic one 3 and the online button 2.
    w.menuItem(QStringLiteral("mnuDateiNewEntry"))->trigger();
    w.menuItem(QStringLiteral("mnuDateiNewAutoAdd"))->trigger();
    // trigger() has no effect on an action that was explicitly disabled. The expected calls
    // therefore also show that these items are enabled on the audio page.
    w.toolbarButton(w.tlbMain, QStringLiteral("CDDB-Brenvik-Mirelle"))->trigger();
    w.toolbarButton(w.tlbMain, QStringLiteral("Save"))->trigger();
    w.toolbarButton(w.tlbExtras, QStringLiteral("Sort"))->trigger();
    w.menuItem(QStringLiteral("mnuDatenFilter"))->trigger();
    // A key compared without regard to case.
    w.toolbarButtonClick(w.tlbMain, QStringLiteral("undo_cancel"));
    // An unknown key must be ignored. Eight actions are started here but seven calls are expected.
    w.toolbarButtonClick(w.tlbMain, QStringLiteral("NoSuchButton"));

    QCOMPARE(viewCalls(),
             (QStringList{QStringLiteral("Audio.CreateNew 0 -1|-1||||"),
                          QStringLiteral("Audio.CreateNew 3 -1|-1||||"),
                          QStringLiteral("Audio.CreateNew 2 -1|-1||||"),
                          QStringLiteral("Audio.SaveChanges"), QStringLiteral("Audio.Sort"),
                          QStringLiteral("Audio.Search Audio.User.Meine||1"),
                          QStringLiteral("Audio.UndoChanges")}));
}

void TestMainWindowCommands::duplicateSearchCommand_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("searches");
    QTest::addColumn<QStringList>("nodes");
    // Yes first selects the category's root and then the duplicates node; No goes straight to the
    // duplicates node and runs no search.
    QTest::newRow("Yes searches") << 3 << true << 1
                                  << QStringList{"Tree.SelectTreeNode 3 Audio",
                                                 "Tree.SelectTreeNode 3 Audio.Dubletten"};
    QTest::newRow("No shows the list")
        << 2 << false << 0 << QStringList{"Tree.SelectTreeNode 2 Video.Dubletten"};
    QTest::newRow("No on the cover page only sets the flag") << 1 << false << 0 << QStringList{};
}

// Both answers must leave the refreshed flag set, also on the cover page, where nothing else
// happens.
void TestMainWindowCommands::duplicateSearchCommand()
{
    QFETCH(int, page);
    QFETCH(bool, yes);
    QFETCH(int, searches);
    QFETCH(QStringList, nodes);
    Window win(page);
    int searched = 0;
    MainDialogs::setFindDubletten(
        [&searched](QWidget *, const MainDialogs::DublettenSetup &) { ++searched; });
    // The window is set up again after the dialog has been registered, because the commands of
    // unregistered dialogs are disabled when the menu state is worked out.
    win.setUp();
    win.world.messages->queueAnswer(yes ? MessageService::Answer::Yes : MessageService::Answer::No);

    win.w->mnuDatenCleanDBFindTwice_Click();

    // A failed QCOMPARE leaves the test function, so first() below is reached only if there is
    // exactly one message.
    QCOMPARE(win.world.messages->shown.size(), 1);
    QVERIFY(win.world.shownTexts().first().startsWith(
        QStringLiteral("Die Dublettensuche sucht und zeigt alle mehrfach vorhandenen Datensätze "
                       "an.\n\nHierbei")));
    QCOMPARE(searched, searches);
    QCOMPARE(calls({QStringLiteral("Tree.SelectTreeNode")}), nodes);
    QVERIFY(win.w->mblnDublettenRefreshed);
}

// ---------------------------------------------------------------- settings

void TestMainWindowCommands::settingsWithoutChanges()
{
    Window win(Kategorie::Video);
    // The handler plays the user's part: it changes the settings while the dialog would be open,
    // and the command acts on the difference once the handler returns.
    MainDialogs::setSettingsDialog([](QWidget *) {
        g_objUser->setNickName(QStringLiteral("Bert"));
        g_objUser->setUseWinAmp4Video(true);
    });

    win.w->mnuExtrasEinstellungen_Click();

    QCOMPARE(win.panel("Benutzer"), QStringLiteral("Bert"));
    // Follows from the player option for video set in the handler above; it takes effect at once,
    // without a new window.
    QVERIFY(win.w->toolbarButton(win.w->tlbPlayer, QStringLiteral("Pause"))->isEnabled());
    QVERIFY(callLog().contains(QStringLiteral("Video.GridData 1")));
    QVERIFY(calls({QStringLiteral("Video.Init"), QStringLiteral("Video.Terminate"),
                   QStringLiteral("Tree.ReInitTreeView")})
                .isEmpty());
    QCOMPARE(win.tabKeys(), (QStringList{"Audio", "Video", "Cover", "DVDArchiv"}));
    QCOMPARE(win.w->tabTavlin->currentIndex(), int(Kategorie::Video));
    // The wait cursor must be taken back, or it would stay over the whole application after the
    // command.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Switches off the module whose page is open together with one in the background, so that the
// window has to leave a page that loses its tab.
void TestMainWindowCommands::settingsSwitchOffTheShownModule()
{
    Window win(Kategorie::Video);
    MainDialogs::setSettingsDialog([](QWidget *) {
        g_objUser->setVideoModuleIsActive(false);
        g_objUser->setCoverModuleIsActive(false);
    });

    win.w->mnuExtrasEinstellungen_Click();

    QCOMPARE(win.tabKeys(), (QStringList{"Audio", "DVDArchiv"}));
    // A module switched off is terminated and then initialised again. The video view, whose page
    // is shown, saves its column widths first; the cover view has no such call. The widths have to
    // be saved before Terminate, which the compared order checks.
    QCOMPARE(
        calls({QStringLiteral("Video.SaveGridColWidth"), QStringLiteral("Video.Terminate"),
               QStringLiteral("Video.Init"), QStringLiteral("Cover.SaveGridColWidth"),
               QStringLiteral("Cover.Terminate"), QStringLiteral("Cover.Init")}),
        (QStringList{QStringLiteral("Video.SaveGridColWidth"), QStringLiteral("Video.Terminate 0"),
                     QStringLiteral("Video.Init SELECT * FROM Video ORDER BY Titel"),
                     QStringLiteral("Cover.Terminate 0"),
                     QStringLiteral("Cover.Init SELECT * FROM Cover ORDER BY Titel")}));
    // The first remaining tab's page is shown and refreshed.
    QCOMPARE(win.w->tabTavlin->currentIndex(), int(Kategorie::Audio));
    QCOMPARE(win.w->tabKategorie->currentIndex(), 0);
    QVERIFY(callLog().contains(QStringLiteral("Tree.ShowTreeView 3")));
}

// The reverse case: the window starts with two tabs, and one module comes back while it is
// running.
void TestMainWindowCommands::settingsSwitchOnAModule()
{
    Window win(Kategorie::DVDArchiv);
    g_objUser->setVideoModuleIsActive(false);
    g_objUser->setCoverModuleIsActive(false);
    // Sets the window up anew with both modules off. Without it the window would still have the
    // tabs from its first start.
    win.setUp();
    QCOMPARE(win.tabKeys(), (QStringList{"Audio", "DVDArchiv"}));
    MainDialogs::setSettingsDialog([](QWidget *) { g_objUser->setCoverModuleIsActive(true); });

    win.w->mnuExtrasEinstellungen_Click();

    // The tab returns to its fixed place between audio and archive instead of being added at the
    // end. The video tab stays away, as that module is still off.
    QCOMPARE(win.tabKeys(), (QStringList{"Audio", "Cover", "DVDArchiv"}));
    // Tab indexes count from 0, so 1 is the second tab, the one just put back.
    QCOMPARE(win.w->tabKategorie->tabText(1), QStringLiteral("Cover"));
    QCOMPARE(win.w->tabKategorie->tabToolTip(1), QStringLiteral("Cover"));
    // One Init and one rebuild of the tree, both for the cover module alone. The other modules did
    // not change and must not be started again.
    QCOMPARE(calls({QStringLiteral("Cover.Init"), QStringLiteral("Tree.ReInitTreeView")}),
             (QStringList{QStringLiteral("Cover.Init SELECT * FROM Cover ORDER BY Titel"),
                          QStringLiteral("Tree.ReInitTreeView 1 Cover")}));
    // The first tab's page, not the re-activated one.
    QCOMPARE(win.w->tabTavlin->currentIndex(), int(Kategorie::Audio));
}

void TestMainWindowCommands::settingsArchivePathOnly_data()
{
    QTest::addColumn<QString>("newPath");
    QTest::addColumn<int>("manages");
    QTest::addColumn<bool>("reinit");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("another file") << "/data/Neu/DVD-Archiv.db" << 0 << true << false;
    // Paths are compared without regard to letter case, so this counts as no change and the
    // archive is not opened again.
    QTest::newRow("same file in other letter case") << "/DATA/dvd-archiv.db" << 0 << false << false;
    // The path stays the same but the archive now manages the user's own DVDs. That changes its
    // tree as well, so here the tree is rebuilt, while a new path alone only initialises the view
    // again.
    QTest::newRow("own DVDs moved to the archive") << "/data/DVD-Archiv.db" << 1 << true << true;
}

void TestMainWindowCommands::settingsArchivePathOnly()
{
    QFETCH(QString, newPath);
    QFETCH(int, manages);
    QFETCH(bool, reinit);
    QFETCH(bool, rebuilt);
    Window win(Kategorie::Cover);
    // Gives every row the same old path to compare with; the handler below then plays the user's
    // change.
    g_objUser->setDVDArchivDBPath(QStringLiteral("/data/DVD-Archiv.db"));
    MainDialogs::setSettingsDialog([newPath, manages](QWidget *) {
        g_objUser->setDVDArchivDBPath(newPath);
        g_objUser->setDVDArchivManagesDVDModule(quint8(manages));
    });

    win.w->mnuExtrasEinstellungen_Click();

    QCOMPARE(!calls({QStringLiteral("DVDArchiv.Init")}).isEmpty(), reinit);
    QCOMPARE(callLog().contains(QStringLiteral("Tree.ReInitTreeView 0 DVDArchiv")), rebuilt);
    // Unlike a module being switched off, a changed archive is initialised again without a
    // Terminate before it.
    QVERIFY(calls({QStringLiteral("DVDArchiv.Terminate")}).isEmpty());
    QCOMPARE(win.tabKeys(), (QStringList{"Audio", "Video", "Cover", "DVDArchiv"}));
    // A change shows the first tab's page afterwards.
    QCOMPARE(win.w->tabTavlin->currentIndex(),
             reinit ? int(Kategorie::Audio) : int(Kategorie::Cover));
}

// Audio is handled before video. When its Init fails, the command must stop there, write the error
// to the log and still leave the window usable.
void TestMainWindowCommands::settingsFailedInitStopsTheRest()
{
    Window win(Kategorie::Audio);
    win.view(Kategorie::Audio)->initFailsOn = QStringLiteral("Audio");
    // The number the fake view reports as the error of its failing Init.
    win.view(Kategorie::Audio)->initError = 3704;
    MainDialogs::setSettingsDialog([](QWidget *) {
        g_objUser->setAudioModuleIsActive(false);
        g_objUser->setVideoModuleIsActive(false);
    });

    win.w->mnuExtrasEinstellungen_Click();

    QVERIFY(calls({QStringLiteral("Video.Terminate"), QStringLiteral("Video.Init")}).isEmpty());
    // The audio tab was removed before the failure. The video tab is still there, although the
    // settings now say off, because the command never got that far.
    QCOMPARE(win.tabKeys(), (QStringList{"Video", "Cover", "DVDArchiv"}));
    QVERIFY(win.log().contains("(Modul frmTavlin - Sub mnuExtrasEinstellungen_Click)"));
    // Even after the failure the window moves to the first remaining tab, since the audio page it
    // showed has lost its own.
    QCOMPARE(win.w->tabTavlin->currentIndex(), int(Kategorie::Video));
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// ---------------------------------------------------------------- columns

void TestMainWindowCommands::columnChooser_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("myDVDs");
    QTest::addColumn<QStringList>("expected");
    // The order matters: the widths are saved before Init builds the grid anew, and the filter,
    // the sorting and the first row are restored after it. The statements of the root and the
    // duplicates node are emptied, as they were made for the old columns.
    QTest::newRow("saved filter kept")
        << 3 << "Jahr = 1999" << false
        << QStringList{"Audio.SaveGridColWidth",
                       "Tree.SetTreeNodeStatement 3 Audio||1",
                       "Tree.SetTreeNodeStatement 3 Audio.Dubletten||1",
                       "Audio.Init SELECT * FROM Audio ORDER BY Titel",
                       "Audio.setFilter Jahr = 1999",
                       "Audio.RestoreGridSort",
                       "Audio.SelSpezificRow 1",
                       "Audio.GetMyEntryCounts"};
    // This filter marks the duplicates list. It is put back like any other, but then the tree
    // selects the root, so the view ends on the whole list.
    QTest::newRow("duplicates list goes back to the root")
        << 2 << "ID <> NULL" << false
        << QStringList{"Video.SaveGridColWidth",
                       "Tree.SetTreeNodeStatement 2 Video||1",
                       "Tree.SetTreeNodeStatement 2 Video.Dubletten||1",
                       "Video.Init SELECT * FROM Video ORDER BY Titel",
                       "Video.setFilter ID <> NULL",
                       "Tree.SelectTreeNode 2 Video",
                       "Video.RestoreGridSort",
                       "Video.SelSpezificRow 1",
                       "Video.GetMyEntryCounts"};
    // In this area the second node is MyDVDs instead of Dubletten, and Init reads from MyDVDs. The
    // empty filter is set all the same.
    QTest::newRow("My DVDs stay")
        << 0 << "" << true
        << QStringList{"DVDArchiv.SaveGridColWidth",
                       "Tree.SetTreeNodeStatement 0 DVDArchiv||1",
                       "Tree.SetTreeNodeStatement 0 DVDArchiv.MyDVDs||1",
                       "DVDArchiv.Init SELECT * FROM DVDArchiv.MyDVDs ORDER BY Titel",
                       "DVDArchiv.setFilter ",
                       "DVDArchiv.RestoreGridSort",
                       "DVDArchiv.SelSpezificRow 1",
                       "DVDArchiv.GetMyEntryCounts"};
}

void TestMainWindowCommands::columnChooser()
{
    QFETCH(int, page);
    QFETCH(QString, filter);
    QFETCH(bool, myDVDs);
    QFETCH(QStringList, expected);
    Window win(page);
    QStringList asked;
    // Records what the window hands to the dialog and answers true, upon which the window builds
    // the view again as the rows expect.
    MainDialogs::setColumnChooser([&asked](QWidget *, const QString &tab, const QString &use,
                                           const QString &function, ErrPair &, bool myArea) {
        asked << tab + QLatin1Char('|') + use + QLatin1Char('|') + function + QLatin1Char('|') +
                     flag(myArea);
        return true;
    });
    win.setUp();
    // Fetched after setUp, because that makes a new window and the filter has to go into the view
    // this window uses.
    View *v = win.view(page);
    ErrPair err;
    v->recordSet.setFilter(filter, err);
    v->mblnIsMyDVDArea = myDVDs;
    // Drops the calls of setting up, which include an Init and would otherwise mix with those of
    // the command.
    callLog().clear();

    win.w->menuItem(QStringLiteral("mnuAnsichtSpalten"))->trigger();

    QCOMPARE(asked, QStringList{v->key + QStringLiteral("|Ansicht|Ansicht|") + flag(myDVDs)});
    // "Tree.Set" picks out the statement calls. Other tree calls are left out, and so are the grid
    // refreshes, which are removed next.
    QStringList got = calls({v->key + QLatin1Char('.'), QStringLiteral("Tree.Set"),
                             QStringLiteral("Tree.SelectTreeNode")});
    got.removeIf([](const QString &c) { return c.contains(QStringLiteral(".GridData")); });
    QCOMPARE(got, expected);
    if (myDVDs)
        QCOMPARE(v->lastInitFlags, QStringLiteral("011"));
}

// ---------------------------------------------------------------- maintenance

void TestMainWindowCommands::unregisteredDialogsStayDisabled()
{
    Window win(Kategorie::Audio);
    frmTavlin &w = *win.w;
    // Works out the enabled state of menus and buttons anew; the checks below read its result.
    w.MakeMenueSettings();
    // Most of these items wait for a dialog to be registered. The two help pages depend on the web
    // site setting instead, which is stored further down.
    for (const char *name :
         {"mnuDatenCleanDBFindNoLink", "mnuDatenCleanDBFindTwice", "mnuDatenAuswahldatenEditieren",
          "mnuDatenAuswahllistenAufräumen", "mnuExtrasVerleihErinnerung",
          "mnuExtrasVerleihHistorie", "mnuExtrasUpdateCenter", "mnuHelpBugReport",
          "mnuAnsichtSpalten", "mnuHelpFAQ", "mnuHelpForum"})
        QVERIFY2(!w.menuItem(QString::fromUtf8(name))->isEnabled(), name);
    QVERIFY(!w.toolbarButton(w.tlbOnline, QStringLiteral("UpdateCenter"))->isEnabled());
    // What the program offers now is enabled.
    for (const char *name : {"mnuExtrasEinstellungen", "mnuExtrasDBStatistik", "mnuExtrasDBBackup",
                             "mnuExtrasDBBackupStart", "mnuExtrasDBCompress", "mnuDateiNewDB",
                             "mnuDateiChangeDB", "mnuDatenBatchUpdate"})
        QVERIFY2(w.menuItem(QString::fromUtf8(name))->isEnabled(), name);
    for (const char *key : {"Statistik", "Backup", "Kompression"})
        QVERIFY2(w.toolbarButton(w.tlbDatenbank, QString::fromLatin1(key))->isEnabled(), key);

    // Registered, they follow the menu state.
    MainDialogs::setColumnChooser([](QWidget *, const QString &, const QString &, const QString &,
                                     ErrPair &, bool) { return true; });
    MainDialogs::setFindDubletten([](QWidget *, const MainDialogs::DublettenSetup &) {});
    win.world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                              QStringLiteral("WebSite"), QStringLiteral("https://tavlin.example"));
    // From here on the test uses win.w again and not the reference w, which still belongs to the
    // window before this setUp.
    win.setUp();
    QVERIFY(win.w->menuItem(QStringLiteral("mnuAnsichtSpalten"))->isEnabled());
    QVERIFY(win.w->menuItem(QStringLiteral("mnuDatenCleanDBFindTwice"))->isEnabled());
    QVERIFY(win.w->menuItem(QStringLiteral("mnuHelpFAQ"))->isEnabled());
    // Being registered is not enough: both commands also depend on the page, and the cover page
    // has neither columns to choose nor a search for duplicates.
    win.showPage(Kategorie::Cover);
    QVERIFY(!win.w->menuItem(QStringLiteral("mnuAnsichtSpalten"))->isEnabled());
    QVERIFY(!win.w->menuItem(QStringLiteral("mnuDatenCleanDBFindTwice"))->isEnabled());
}

// Takes the statements the window hands to the dialog and runs them on a real SQLite catalogue.
// That shows that the column names fit the schema and that the right rows are found, which
// comparing texts could not.
void TestMainWindowCommands::orphanFinderStatementsRunOnTheCatalogue()
{
    Window win(Kategorie::Audio);
    QList<MainDialogs::NoLinkStatements> handed;
    MainDialogs::setFindNoLinkEntries(
        [&handed](QWidget *, const MainDialogs::NoLinkStatements &s) { handed << s; });
    win.w->FindNoLinkEntries();
    win.showPage(Kategorie::Video);
    win.w->FindNoLinkEntries();
    QCOMPARE(handed.size(), 2);
    QVERIFY(handed.at(0).blnAudio);
    QVERIFY(!handed.at(1).blnAudio);

    // Entries with a file, except those of the sources 1, 2, 5 and 6.
    const QString file = win.world.path(QStringLiteral("Tavlin.db"));
    ErrPair err;
    // The program's own schema code creates the tables, so a renamed column makes the statements
    // fail here.
    QVERIFY(Schema::makeDatabaseFile(
        file,
        [](QSqlDatabase &db, ErrPair &e) {
            return Schema::createMainCatalogue(db, Schema::Language::German, e);
        },
        err));
    QList<QStringList> found;
    {
        // The connection lives in a block of its own: database and query objects must be gone
        // before removeDatabase is called below, or Qt warns that the connection is still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nl"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT min(ID), max(ID) FROM tblQuelle")));
        QVERIFY(q.next());
        // The statements leave out sources up to number 6, so the table of sources has to reach at
        // least that far.
        QVERIFY(q.value(1).toInt() >= 6);
        for (const char *table : {"tblAudioMain", "tblVideoMain"}) {
            const QString t = QString::fromLatin1(table);
            // The title column has another name in each table. The load statements hide this by
            // returning it as Titel, which is why one loop can read both.
            const QString title = t == QLatin1String("tblAudioMain") ? QStringLiteral("Liedtitel")
                                                                     : QStringLiteral("Filmtitel");
            // Two sources that are left out, 1 and 5, and two that count, 3 and 4. They are not in
            // ascending order, and the result is sorted before it is compared.
            for (int source : {1, 3, 5, 4}) {
                // The first arg() fills in table and title column together, the second puts the
                // source into all three places of %3. Source 3 gives 'T3', 'f3.mp3' and 3.
                QVERIFY2(q.exec(QStringLiteral("INSERT INTO %1 (%2, Dateiname, Dateipfad, nQuelle) "
                                               "VALUES ('T%3', 'f%3.mp3', '/m', %3)")
                                    .arg(t, title)
                                    .arg(source)),
                         qPrintable(q.lastError().text()));
            }
            // An entry without a file name but with a source that counts. It must not be found,
            // because there is no file whose loss could be noticed.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 (%2, Dateiname, Dateipfad, nQuelle) "
                                          "VALUES ('ohne', '', '/m', 3)")
                               .arg(t, title)));
        }
        for (const MainDialogs::NoLinkStatements &s : handed) {
            QStringList titles;
            QVERIFY2(q.exec(s.strSQLLoadStatement), qPrintable(q.lastError().text()));
            while (q.next())
                titles << q.value(QStringLiteral("Titel")).toString() + QLatin1Char('|') +
                              q.value(QStringLiteral("FileName")).toString();
            // Sorted before the count is added, so that the count stays the last element. For both
            // tables this gives T3, T4 and then 2.
            titles.sort();
            // The count has its own statement, which must use the same conditions as the load
            // statement; otherwise the number would not match the rows.
            QVERIFY2(q.exec(s.strSQLCountStatement), qPrintable(q.lastError().text()));
            QVERIFY(q.next());
            titles << q.value(QStringLiteral("Counter")).toString();
            found << titles;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("nl"));
    const QStringList expected{QStringLiteral("T3|f3.mp3"), QStringLiteral("T4|f4.mp3"),
                               QStringLiteral("2")};
    QCOMPARE(found, (QList<QStringList>{expected, expected}));
    // The ID is bound for each row. A write-protected entry is spared by the condition itself, and
    // IFNULL makes an entry with no value in that column count as unprotected.
    QCOMPARE(handed.at(0).strSQLDeleteStatement,
             QStringLiteral(
                 "DELETE FROM tblAudioMain WHERE ID = ? AND IFNULL(Schreibgeschützt, 0) = 0"));
    QCOMPARE(handed.at(1).strSQLUpdateStatement,
             QStringLiteral("UPDATE tblVideoMain SET Dateipfad = ?"));
}

void TestMainWindowCommands::orphanFinderRefreshesTheView()
{
    Window win(Kategorie::Video);
    MainDialogs::setFindNoLinkEntries([](QWidget *, const MainDialogs::NoLinkStatements &) {
        // The dialog writes into the same log as the views, so the comparison shows what happens
        // before it opens and what after it closes.
        record(QStringLiteral("frmFindNoLinkEntries"));
    });
    win.w->FindNoLinkEntries();
    QStringList got = calls({QStringLiteral("Video."), QStringLiteral("frmFind")});
    got.removeIf([](const QString &c) { return c.contains(QStringLiteral(".GridData")); });
    // The first row is selected before the dialog opens. Afterwards the data is read again, then
    // sorting, row and counts are restored, in this order because Requery comes first and the rest
    // works on its result.
    QCOMPARE(got, (QStringList{"Video.SelSpezificRow 1", "frmFindNoLinkEntries", "Video.Requery",
                               "Video.RestoreGridSort", "Video.SelSpezificRow 1",
                               "Video.GetMyEntryCounts"}));

    callLog().clear();
    win.showPage(Kategorie::Cover);
    win.w->FindNoLinkEntries();
    // On the cover page the command must end before it opens the dialog or touches the view.
    QVERIFY(calls({QStringLiteral("frmFind"), QStringLiteral("Cover.")}).isEmpty());
}

// FindTwice fills in the dialog's setup from the current category: captions and tags that differ
// between audio and video have to arrive in their video form.
void TestMainWindowCommands::duplicateFinderIsPrepared()
{
    Window win(Kategorie::Video);
    QList<MainDialogs::DublettenSetup> setups;
    MainDialogs::setFindDubletten(
        [&setups](QWidget *, const MainDialogs::DublettenSetup &s) { setups << s; });

    win.w->FindTwice();

    QCOMPARE(setups.size(), 1);
    QCOMPARE(setups.first().mstrActiveTab, QStringLiteral("Video"));
    QCOMPARE(setups.first().interpretCaption, QStringLiteral("Originaltitel"));
    QCOMPARE(setups.first().tags.value(QStringLiteral("chkLaufzeit")), QStringLiteral("Filmlänge"));
    // The same two selections as for the answer Yes in duplicateSearchCommand: first the root,
    // then the list of duplicates.
    QCOMPARE(calls({QStringLiteral("Tree.SelectTreeNode")}),
             (QStringList{QStringLiteral("Tree.SelectTreeNode 2 Video"),
                          QStringLiteral("Tree.SelectTreeNode 2 Video.Dubletten")}));
    QVERIFY(win.w->mblnDublettenRefreshed);
    // The New submenu is refreshed at the end.
    QCOMPARE(viewCalls().last(), QStringLiteral("Video.GridData 1"));
}

void TestMainWindowCommands::lookupListDialogReconnects()
{
    Window win(Kategorie::Video);
    MainDialogs::setAuswahllistenAufraeumen([](QWidget *, const QString &tab, ErrPair &) {
        record(QStringLiteral("frmAuswahllistenAufräumen ") + tab);
        return true;
    });
    win.setUp();
    // Set after setUp, so it has no part in how the window first came up and matters when the
    // command initialises the window again.
    g_objUser->setStartupModule(1);

    win.w->menuItem(QStringLiteral("mnuDatenAuswahllistenAufräumen"))->trigger();

    // The view lets go of its data before the database is disconnected, and the tree is built
    // after the new connection. "wait" is watched too, although no such call is expected, so a
    // pause in between would fail the test.
    QCOMPARE(
        calls({QStringLiteral("frmAuswahl"), QStringLiteral("Video.Terminate"),
               QStringLiteral("DisconnectDB"), QStringLiteral("wait"), QStringLiteral("DBConnect"),
               QStringLiteral("Tree.Init"), QStringLiteral("Tree.SelectTreeNode")}),
        (QStringList{QStringLiteral("frmAuswahllistenAufräumen Video"),
                     QStringLiteral("Video.Terminate 0"), QStringLiteral("DisconnectDB"),
                     QStringLiteral("DBConnect |"), QStringLiteral("Tree.Init"),
                     QStringLiteral("Tree.SelectTreeNode 2 Video")}));
    // Init shows the start category; the command goes back to its own.
    QCOMPARE(win.w->tabTavlin->currentIndex(), int(Kategorie::Video));
}

void TestMainWindowCommands::lookupListDialogInitFailure()
{
    Window win(Kategorie::Audio);
    // The dialog fails in its own Init: it returns false and fills in the error, whose text
    // already names the module it comes from.
    MainDialogs::setAuswahldatenEditor([](QWidget *, const QString &, ErrPair &err) {
        err.lngErrNo = 3021;
        err.strErrDescr = QStringLiteral("Kein aktueller Datensatz (Modul frmAuswahldatenEditor "
                                         "- Function Init)");
        return false;
    });
    win.w->ShowAuswahldatenEditor();
    // Without a dialog nothing can have changed, so the connection is left as it is.
    QVERIFY(calls({QStringLiteral("DisconnectDB"), QStringLiteral("DBConnect")}).isEmpty());
    // The log must name the command that opened the dialog, not just the dialog's own function
    // from the error text.
    QVERIFY(win.log().contains("(Modul frmTavlin - Sub ShowAuswahldatenEditor)"));
}

void TestMainWindowCommands::lendingReminder_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("due");
    QTest::addColumn<bool>("requeried");
    QTest::newRow("automatic, nothing due") << true << false << false;
    QTest::newRow("automatic, due lendings") << true << true << true;
    // Opened by the user, the reminder appears even if nothing is due, and the views are read
    // again afterwards.
    QTest::newRow("by the user") << false << false << true;
}

void TestMainWindowCommands::lendingReminder()
{
    QFETCH(bool, automatic);
    QFETCH(bool, due);
    QFETCH(bool, requeried);
    Window win(Kategorie::Video);
    // With this setting the archive view takes part too, which is why three views are read again
    // and not two.
    g_objUser->setDVDArchivManagesDVDModule(1);
    QList<bool> asked;
    MainDialogs::setVerleihErinnerung([&asked, due](QWidget *, bool onlyWhenDue) {
        asked << onlyWhenDue;
        // The result tells whether the dialog was shown. Automatic with nothing due gives false
        // and no Requery; a call by the user gives true whatever is due.
        return !onlyWhenDue || due;
    });

    win.w->ShowVerleihErinnerung(automatic);

    QCOMPARE(asked, QList<bool>{automatic});
    QCOMPARE(calls({QStringLiteral("Audio.Requery"), QStringLiteral("Video.Requery"),
                    QStringLiteral("DVDArchiv.Requery")})
                 .size(),
             requeried ? 3 : 0);
    // First rows, counts and menu state in every case.
    QCOMPARE(
        calls({QStringLiteral("Audio.SelSpezificRow"), QStringLiteral("DVDArchiv.SelSpezificRow")})
            .size(),
        2);
    // The video page is the one shown, so its view gets the first row once with the others and
    // once more after its counts.
    QCOMPARE(
        calls({QStringLiteral("Video.GetMyEntryCounts"), QStringLiteral("Video.SelSpezificRow")})
            .mid(0),
        (QStringList{QStringLiteral("Video.SelSpezificRow 1"),
                     QStringLiteral("Video.GetMyEntryCounts"),
                     QStringLiteral("Video.SelSpezificRow 1")}));
}

void TestMainWindowCommands::lendingReminderTimerFiresOnce()
{
    Window win;
    QList<bool> timerRunningWhileOpen;
    QList<bool> automatic;
    // The handler needs the window that setUp creates later, so it captures this pointer by
    // reference. The pointer has to be filled before the timer's method runs.
    frmTavlin *w = nullptr;
    MainDialogs::setVerleihErinnerung(
        [&timerRunningWhileOpen, &automatic, &w](QWidget *, bool onlyWhenDue) {
            timerRunningWhileOpen << w->tmrVerleihErinnerung->isActive();
            automatic << onlyWhenDue;
            return false;
        });
    // Must be set before setUp, because the timer is started while the window comes up.
    g_objUser->setShowVerleihErinnerungOnStartup(true);
    win.setUp();
    w = win.w.get();
    QVERIFY(w->tmrVerleihErinnerung->isActive());
    QCOMPARE(w->tmrVerleihErinnerung->interval(), 5000);

    // Called directly, so the test does not wait for the five seconds to pass. The timer is
    // therefore still active at this point, and it is up to the method to stop it.
    w->tmrVerleihErinnerung_Timer();

    // Switched off before the reminder opens, so it cannot come twice.
    QCOMPARE(timerRunningWhileOpen, QList<bool>{false});
    QCOMPARE(automatic, QList<bool>{true});
    QVERIFY(!w->tmrVerleihErinnerung->isActive());
}

namespace {
// Stands in for the update dialog: it reports what the test asked for and logs its calls, so the
// test can tell a check from a shown window.
class Centre : public MainDialogs::UpdateCenter
{
public:
    Centre(bool works, bool updates) : m_works(works), m_updates(updates) {}
    // There are two separate results: the return value says whether the check worked, the
    // reference whether there are updates. The kind of caller goes into the log, to tell automatic
    // checks from those of the user.
    bool Init(bool &available, bool user) override
    {
        record(user ? QStringLiteral("UpdateCenter.Init user")
                    : QStringLiteral("UpdateCenter.Init"));
        available = m_updates;
        return m_works;
    }
    // Returns at once, where a real modal window would hold up the test.
    void showModal(QWidget *) override { record(QStringLiteral("UpdateCenter.show")); }

private:
    bool m_works;
    bool m_updates;
};
} // namespace

void TestMainWindowCommands::updateCentre()
{
    Window win;
    // Points the service at the local machine, so that the test contacts no server outside.
    ServiceAddress::setBaseAddress(QStringLiteral("http://127.0.0.1:9/"));
    bool works = true;
    bool updates = false;
    // The two flags are captured by reference and read each time a centre is made. Changing them
    // later in the test therefore changes the next check.
    MainDialogs::setUpdateCenter([&] { return std::make_unique<Centre>(works, updates); });
    const QStringList watched{QStringLiteral("UpdateCenter."), QStringLiteral("Online.Sync")};

    // Automatic without updates: checked, nothing shown; a second automatic
    // call only makes the service contact.
    win.w->ShowUpdateCenter(false);
    win.w->ShowUpdateCenter(false);
    QCOMPARE(calls(watched), (QStringList{"UpdateCenter.Init", "Online.SyncTavlinWithServer",
                                          "Online.SyncTavlinWithServer"}));
    // The user's call always checks and shows.
    callLog().clear();
    // The automatic check has already run in this window, which must not hold back a check asked
    // for by the user. The window is shown although there are no updates.
    win.w->ShowUpdateCenter(true);
    QCOMPARE(calls(watched), (QStringList{"UpdateCenter.Init user", "UpdateCenter.show",
                                          "Online.SyncTavlinWithServer"}));
    // A failed check shows no window, even for the user (the centre has
    // told him why).
    callLog().clear();
    works = false;
    win.w->ShowUpdateCenter(true);
    QCOMPARE(calls(watched),
             (QStringList{"UpdateCenter.Init user", "Online.SyncTavlinWithServer"}));
    QVERIFY(win.panel("Status").isEmpty());

    // The online object's event runs the automatic check of a new window.
    win.setUp();
    works = true;
    updates = true;
    emit win.w->objOnline->Check4TavlinUpdate();
    QCOMPARE(calls(watched), (QStringList{"UpdateCenter.Init", "UpdateCenter.show",
                                          "Online.SyncTavlinWithServer"}));
}

void TestMainWindowCommands::archiveUpdate_data()
{
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("archiveOn");
    QTest::addColumn<bool>("updatesExist");
    QTest::addColumn<qint32>("updateError");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("page");
    // The trailing 1 asks the archive just to look for updates, the 0 lets it carry them out. An
    // automatic run looks first and stops there if nothing is found, so the video page stays.
    QTest::newRow("automatic, no updates")
        << false << true << false << 0
        << QStringList{"DVDArchiv.UpdateDVDArchivDB 1", "Online.SyncTavlinWithServer"} << 2;
    QTest::newRow("automatic, updates")
        << false << true << true << 0
        << QStringList{"DVDArchiv.UpdateDVDArchivDB 1", "DVDArchiv.UpdateDVDArchivDB 0",
                       "Online.SyncTavlinWithServer"}
        << 0;
    // The user's call skips the look and updates at once. The update runs even with the archive
    // switched off, but the page does not change, since there is no archive page to go to.
    QTest::newRow("user, archive switched off")
        << true << false << false << 0
        << QStringList{"DVDArchiv.UpdateDVDArchivDB 0", "Online.SyncTavlinWithServer"} << 2;
    // The value -1 stands for an update that stops without an error number. The archive page is
    // shown, but the service is not contacted after an unfinished update.
    QTest::newRow("user, update stopped without error: no contact")
        << true << true << false << -1 << QStringList{"DVDArchiv.UpdateDVDArchivDB 0"} << 0;
}

void TestMainWindowCommands::archiveUpdate()
{
    QFETCH(bool, user);
    QFETCH(bool, archiveOn);
    QFETCH(bool, updatesExist);
    QFETCH(qint32, updateError);
    QFETCH(QStringList, expected);
    QFETCH(int, page);
    Window win(Kategorie::Video);
    ServiceAddress::setBaseAddress(QStringLiteral("http://127.0.0.1:9/"));
    g_objUser->setDVDArchivIsActive(archiveOn);
    View *archive = win.view(Kategorie::DVDArchiv);
    archive->archiveUpdatesExist = updatesExist;
    // Turns the one column into two answers: 0 works, -1 fails with error 0, and a positive number
    // would fail with that number.
    archive->archiveUpdateWorks = updateError == 0;
    archive->archiveUpdateError = updateError > 0 ? updateError : 0;

    win.w->SyncDVDArchiv(user);

    QCOMPARE(calls({QStringLiteral("DVDArchiv.UpdateDVDArchivDB"),
                    QStringLiteral("Online.SyncTavlinWithServer")}),
             expected);
    // The archive page (0) is expected where an update was really started with the archive
    // switched on, and the video page (2) otherwise.
    QCOMPARE(win.w->tabTavlin->currentIndex(), page);
    QVERIFY(win.panel("Status").isEmpty());
}

// Button and menu item must lead to the same dialog with the same archive connection, so the name
// is expected twice.
void TestMainWindowCommands::statisticsGetTheArchiveConnection()
{
    Window win;
    QStringList shown;
    MainDialogs::setStatistics(
        [&shown](QWidget *, const QString &connection) { shown << connection; });
    win.w->toolbarButton(win.w->tlbDatenbank, QStringLiteral("Statistik"))->trigger();
    win.w->menuItem(QStringLiteral("mnuExtrasDBStatistik"))->trigger();
    QCOMPARE(shown, (QStringList{"conDVDArchiv", "conDVDArchiv"}));
}

void TestMainWindowCommands::bugReportEndsTheProgram()
{
    Window win;
    int reports = 0;
    MainDialogs::setBugReport([&reports](QWidget *) { ++reports; });
    // The dialog is registered before this, so the menu item is enabled in the new window and
    // trigger() has an effect.
    win.setUp();
    ServiceAddress::setBaseAddress(QStringLiteral("http://127.0.0.1:9/"));

    win.w->menuItem(QStringLiteral("mnuHelpBugReport"))->trigger();

    // The dialog comes up once, and its message, the closing of the window and the end of the user
    // object follow from the same command.
    QCOMPARE(reports, 1);
    QCOMPARE(win.world.shownTexts(),
             QStringList{QStringLiteral(
                 "Beim Laden des BugReports wurde eine Analyse der einzelnen Komponenten von "
                 "Tavlin durchgeführt.\nDies macht einen Neustart von Tavlin notwendig!\n\n"
                 "Tavlin wird daher beendet.")});
    // The window object still exists and can be asked; it has only been unloaded.
    QVERIFY(win.w->isUnloaded());
    QVERIFY(callLog().contains(QStringLiteral("User.Terminate")));
}

void TestMainWindowCommands::webPages()
{
    Window win;
    QStringList opened;
    MainDialogs::setOpener([&opened](const QString &address) { opened << address; });
    // The help commands take the site from the settings and are disabled without it, so it has to
    // be stored before the window is set up.
    win.world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                              QStringLiteral("WebSite"), QStringLiteral("https://tavlin.example"));
    win.setUp();

    win.w->menuItem(QStringLiteral("mnuHelpFAQ"))->trigger();
    win.w->menuItem(QStringLiteral("mnuHelpForum"))->trigger();

    // The setting has no slash at its end; the window adds the path of the page, beginning with
    // one.
    QCOMPARE(opened, (QStringList{"https://tavlin.example/Site/FAQs.aspx",
                                  "https://tavlin.example/Site/Forum.aspx"}));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the test class with its Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestMainWindowCommands)
#include "tst_mainwindowcommands.moc"
