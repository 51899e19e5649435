#include "mainwindowfakes.h"

#include "app/folderglobals.h"
#include "app/frmfirststart.h"
#include "app/frmtavlin.h"
#include "app/windows/busycompressionwindow.h"
#include "shared/qttranslations.h"
#include "support/screensize.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <functional>

namespace {

using Fakes::callLog;
using Fakes::makeUser;
using FakeView = Fakes::View;
using FakeTree = Fakes::Tree;

// Has to come before a frmTavlin is constructed: tests cast the window's views to FakeView right
// after the constructor, so the fakes must be in place by then.
void useFakes()
{
    Fakes::install();
}

// Gives an empty string for a key that is not stored, which the tests use to tell "not written"
// from a written value.
QString setting(AppWorld &world, const QString &section, const QString &key)
{
    return world.store->text(AppNames::Tavlin, section, key);
}

// Lists the tabs from left to right. keyAt() counts from 1, unlike currentIndex() and removeTab(),
// which count from 0.
QStringList tabKeys(const frmTavlin &w)
{
    QStringList keys;
    for (int p = 1; p <= w.tabKategorie->count(); ++p)
        keys << w.tabKategorie->keyAt(p);
    return keys;
}

} // namespace

// Each test builds its own world and window, but the call log, g_objUser and g_strInstallFolder
// are global. Whatever a test changes there must be set anew or put back before the next one
// relies on it.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Without this a test could find calls left over from the one before.
    void init() { callLog().clear(); }

    void shutDownRunsInOrder();
    void windowStateStored_data();
    void windowStateStored();
    void loadRestoresWindowState_data();
    void loadRestoresWindowState();
    void missingViewOptionsHideBars();
    void firstStartAndDailyContact_data();
    void firstStartAndDailyContact();
    void initRemovesTabsOfSwitchedOffCategoriesOnce();
    void futureTabPosition_data();
    void futureTabPosition();
    void entryCountsReachTheStatusBar_data();
    void entryCountsReachTheStatusBar();
    void statusBarShowsItsTextsWhole_data();
    void statusBarShowsItsTextsWhole();
    void archivePageCommands_data();
    void archivePageCommands();
    void visualStyleSwitchesTheManifest();
    void everyCommandExists();
    void englishStoragesReachEveryWindow();
    void menusHaveNoSharedAccessKeys_data();
    void menusHaveNoSharedAccessKeys();
};

void TestMainWindow::shutDownRunsInOrder()
{
    AppWorld world;
    useFakes();
    makeUser();
    // Registered as frmZusatz, frmVerleihHistorie, frmAbout, while the list expected below runs
    // the other way round. The order of registration is thus not the order of unloading.
    for (const QString &name : {QStringLiteral("frmZusatz"), QStringLiteral("frmVerleihHistorie"),
                                QStringLiteral("frmAbout")}) {
        AppHooks::addSecondaryWindowUnloader(
            name, [name] { Fakes::record(QStringLiteral("unload ") + name); });
    }
    frmTavlin w;
    w.Form_Load();
    // Leaves a busy window open, so that closing the main window has one to clear away.
    frmAnimationKompression::instance()->show();
    // Loading has filled the log and may have waited as well. Both are reset so that the checks
    // see just what closing does.
    callLog().clear();
    world.events->waitedMs = 0;

    w.close();

    // The order matters: the user ends first, then the four views, and the database is
    // disconnected when no view needs it any longer. The secondary windows come last.
    QCOMPARE(
        Fakes::calls({QStringLiteral("User."), QStringLiteral("Audio.Terminate"),
                      QStringLiteral("Video.Terminate"), QStringLiteral("Cover.Terminate"),
                      QStringLiteral("DVDArchiv.Terminate"), QStringLiteral("DisconnectDB"),
                      QStringLiteral("unload ")}),
        (QStringList{QStringLiteral("User.Terminate"), QStringLiteral("Audio.Terminate 0"),
                     QStringLiteral("Video.Terminate 0"), QStringLiteral("Cover.Terminate 0"),
                     QStringLiteral("DVDArchiv.Terminate 0"), QStringLiteral("DisconnectDB"),
                     QStringLiteral("unload frmAbout"), QStringLiteral("unload frmVerleihHistorie"),
                     QStringLiteral("unload frmZusatz")}));
    // loadedInstance() is asked, not instance(), so the question itself does not create the window
    // again.
    QVERIFY(frmAnimationKompression::loadedInstance() == nullptr);
    QVERIFY(w.objOnline == nullptr);
    // The waits asked for through world.events during closing add up to one second.
    QCOMPARE(world.events->waitedMs, 1000);
    QVERIFY(w.isUnloaded());
    // Closing the window stores its layout as well, not just a direct call of Form_Unload().
    QVERIFY(world.store->contains(AppNames::Tavlin, AppNames::ProgrammSettings,
                                  QStringLiteral("TreeSizeX")));
}

void TestMainWindow::windowStateStored_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("sizeStored");
    QTest::newRow("normal") << int(Qt::WindowNoState) << "0" << true;
    QTest::newRow("maximised") << int(Qt::WindowMaximized) << "2" << false;
    // A minimised window stores neither its state nor its size, so the next start does not open it
    // minimised. The key then reads as empty.
    QTest::newRow("minimised") << int(Qt::WindowMinimized) << "" << false;
}

void TestMainWindow::windowStateStored()
{
    QFETCH(int, state);
    QFETCH(QString, stored);
    QFETCH(bool, sizeStored);
    AppWorld world;
    useFakes();
    makeUser();
    frmTavlin w;
    w.Form_Load();
    // 900 x 650 pixels become 13500 x 9750 twips, the texts expected below.
    w.resize(900, 650);
    w.setWindowState(Qt::WindowStates(state));
    // Removes what the set-up or loading may have stored, so a value found afterwards was written
    // by Form_Unload().
    for (const char *key : {"WindowState", "WindowSizeX", "WindowSizeY", "TreeSizeX"})
        world.store->remove(AppNames::Tavlin, AppNames::ProgrammSettings, QString::fromLatin1(key));

    w.Form_Unload();

    QCOMPARE(setting(world, AppNames::ProgrammSettings, QStringLiteral("WindowState")), stored);
    // A maximised window keeps its size out of the store, since the size of the screen is no use
    // as the normal size of the window.
    QCOMPARE(setting(world, AppNames::ProgrammSettings, QStringLiteral("WindowSizeX")),
             sizeStored ? QStringLiteral("13500") : QString());
    QCOMPARE(setting(world, AppNames::ProgrammSettings, QStringLiteral("WindowSizeY")),
             sizeStored ? QStringLiteral("9750") : QString());
    // The tree width is always kept.
    QVERIFY(!setting(world, AppNames::ProgrammSettings, QStringLiteral("TreeSizeX")).isEmpty());
}

void TestMainWindow::loadRestoresWindowState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QSize>("size");
    QTest::newRow("normal with its size") << "0" << false << QSize(1000, 700);
    QTest::newRow("maximised") << "2" << true << QSize();
    // With a state that is not a number the stored size is ignored as well: the row expects 804 x
    // 600 although 1000 x 700 is in the store.
    QTest::newRow("not a number keeps the designed size") << "x" << false << QSize(804, 600);
}

void TestMainWindow::loadRestoresWindowState()
{
    QFETCH(QString, state);
    QFETCH(bool, maximised);
    QFETCH(QSize, size);
    AppWorld world;
    useFakes();
    makeUser();
    world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                          QStringLiteral("WindowState"), state);
    // Stored in every row: 15000 x 10500 twips are 1000 x 700 pixels, and the tree's 4500 twips
    // are 300 pixels.
    world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                          QStringLiteral("WindowSizeX"), QStringLiteral("15000"));
    world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                          QStringLiteral("WindowSizeY"), QStringLiteral("10500"));
    world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings, QStringLiteral("TreeSizeX"),
                          QStringLiteral("4500"));
    frmTavlin w;
    w.Form_Load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QCOMPARE(w.isMaximized(), maximised);
    // The maximised row has an invalid QSize, which skips these checks, because a maximised
    // window's size depends on the screen.
    if (size.isValid()) {
        QCOMPARE(w.height(), size.height());
        // The designed width cannot hold the stored tree beside the views
        // at their least width: the window grows rather than the tree.
        if (size.width() < 300 + w.tabTavlin->minimumWidth())
            QVERIFY(w.width() > size.width());
        else
            QCOMPARE(w.width(), size.width());
        // The tree keeps its stored 300 pixels in the row where the window had to grow for it,
        // too.
        QCOMPARE(w.treeWidth(), 300);
    }
}

void TestMainWindow::missingViewOptionsHideBars()
{
    AppWorld world;
    useFakes();
    makeUser();
    frmTavlin w;
    w.Form_Load();
    w.show();

    // With no options stored both bars count as switched off, and the zeros found in the store
    // below show that this default is written back.
    QVERIFY(!w.colBar->isVisible());
    QVERIFY(!w.stbInfo->isVisible());
    QVERIFY(!w.menuItem(QStringLiteral("mnuAnsichtXPStyle"))->isChecked());
    QCOMPARE(setting(world, AppNames::ProgrammSettings, QStringLiteral("AnsichtSymbolleiste")),
             QStringLiteral("0"));
    QCOMPARE(setting(world, AppNames::ProgrammSettings, QStringLiteral("AnsichtStatusleiste")),
             QStringLiteral("0"));

    // Triggering the menu item shows the bar at once and stores the choice. On is stored as -1 and
    // off as 0.
    w.menuItem(QStringLiteral("mnuAnsichtSymbolleiste"))->trigger();
    QVERIFY(w.colBar->isVisible());
    QCOMPARE(setting(world, AppNames::ProgrammSettings, QStringLiteral("AnsichtSymbolleiste")),
             QStringLiteral("-1"));
}

// The calls column lists the filter update and the synchronisation in the order in which they must
// happen. An empty list means that neither may run.
void TestMainWindow::firstStartAndDailyContact_data()
{
    QTest::addColumn<QString>("firstStart");
    QTest::addColumn<bool>("searchUpdates");
    QTest::addColumn<bool>("syncArchive");
    QTest::addColumn<bool>("videoAndArchiveOn");
    QTest::addColumn<QStringList>("calls");
    const QString filters = QStringLiteral("DVDArchiv.UpdateDVDArchivAutoFilters");
    const QString sync = QStringLiteral("Online.SyncTavlinWithServer");
    // The first start does both although neither automatic option is on.
    QTest::newRow("first start") << "1" << false << false << true << QStringList{filters, sync};
    QTest::newRow("later, updates searched") << "0" << true << false << false << QStringList{sync};
    QTest::newRow("later, archive sync") << "0" << false << true << true << QStringList{sync};
    // The archive is asked for, but with the video and archive categories off there is nothing to
    // synchronise, so no call is expected.
    QTest::newRow("later, archive sync without video or archive")
        << "0" << false << true << false << QStringList{};
    QTest::newRow("later, nothing asked") << "0" << false << false << true << QStringList{};
}

void TestMainWindow::firstStartAndDailyContact()
{
    QFETCH(QString, firstStart);
    QFETCH(bool, searchUpdates);
    QFETCH(bool, syncArchive);
    QFETCH(bool, videoAndArchiveOn);
    QFETCH(QStringList, calls);
    AppWorld world;
    useFakes();
    makeUser();
    g_objUser->setAutoSearchUpdateTavlin(searchUpdates);
    g_objUser->setAutoSyncDVDArchiv(syncArchive);
    g_objUser->setVideoModuleIsActive(videoAndArchiveOn);
    g_objUser->setDVDArchivIsActive(videoAndArchiveOn);
    // Set before Form_Load(), which reads the flag and then decides what to run.
    world.store->setValue(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("FirstStart"),
                          firstStart);
    frmTavlin w;
    w.Form_Load();

    QCOMPARE(Fakes::calls({QStringLiteral("DVDArchiv.UpdateDVDArchivAutoFilters"),
                           QStringLiteral("Online.SyncTavlinWithServer")}),
             calls);
    // The flag reads 0 in every row, so the steps of the first start are not repeated the next
    // time.
    QCOMPARE(setting(world, AppNames::StartSettings, QStringLiteral("FirstStart")),
             QStringLiteral("0"));
}

void TestMainWindow::initRemovesTabsOfSwitchedOffCategoriesOnce()
{
    AppWorld world;
    useFakes();
    makeUser();
    g_objUser->setCoverModuleIsActive(false);
    // Module numbers count from 1 in the order Audio, Video, Cover, DVDArchiv, so 2 opens the
    // video page.
    g_objUser->setStartupModule(2);
    frmTavlin w;
    w.Form_Load();

    // Every view is initialised, the switched-off one too.
    QCOMPARE(
        Fakes::calls({QStringLiteral("Audio.Init"), QStringLiteral("Video.Init"),
                      QStringLiteral("Cover.Init"), QStringLiteral("DVDArchiv.Init")}),
        (QStringList{QStringLiteral("Audio.Init SELECT * FROM Audio ORDER BY Titel"),
                     QStringLiteral("Video.Init SELECT * FROM Video ORDER BY Titel"),
                     QStringLiteral("Cover.Init SELECT * FROM Cover ORDER BY Titel"),
                     QStringLiteral("DVDArchiv.Init SELECT * FROM DVDArchiv ORDER BY Titel")}));
    // Cover loses its tab although its view was initialised above; the other three move together.
    QCOMPARE(tabKeys(w), (QStringList{QStringLiteral("Audio"), QStringLiteral("Video"),
                                      QStringLiteral("DVDArchiv")}));
    // The page, the tab and the tree are separate controls, so all three are checked to stand on
    // Video.
    QCOMPARE(w.tabTavlin->currentIndex(), int(Kategorie::Video));
    QCOMPARE(w.tabKategorie->keyAt(w.tabKategorie->currentIndex() + 1), QStringLiteral("Video"));
    // The fake tree remembers which category it was last asked to show. The cast holds because
    // useFakes() ran before the window was built.
    QCOMPARE(static_cast<FakeTree *>(w.ctl_TreeView)->shown, int(Kategorie::Video));
    QVERIFY(callLog().contains(QStringLiteral("Video.GetMyEntryCounts")));

    // A re-initialisation neither removes nor restores a tab.
    g_objUser->setCoverModuleIsActive(true);
    // The two options are now the reverse of what the tabs show. Init(true) must leave the tabs
    // alone, so Audio stays and Cover stays away.
    g_objUser->setAudioModuleIsActive(false);
    w.Init(true);
    QCOMPARE(tabKeys(w), (QStringList{QStringLiteral("Audio"), QStringLiteral("Video"),
                                      QStringLiteral("DVDArchiv")}));
}

// The position is one more than the number of present tabs with a lower module number. With Audio
// and Cover present, module 4 has both below it and goes to 3, while module 2 has Audio alone
// below it and goes to 2.
void TestMainWindow::futureTabPosition_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<int>("modul");
    QTest::addColumn<int>("position");
    const QStringList audioCover{QStringLiteral("Audio"), QStringLiteral("Cover")};
    const QStringList archiveOnly{QStringLiteral("DVDArchiv")};
    QTest::newRow("video behind audio") << audioCover << 2 << 2;
    QTest::newRow("archive behind cover") << audioCover << 4 << 3;
    QTest::newRow("audio first") << audioCover << 1 << 1;
    // The cases where no lower module is present give position 1, in front of the archive.
    QTest::newRow("nothing lower present, audio") << archiveOnly << 1 << 1;
    QTest::newRow("nothing lower present, video") << archiveOnly << 2 << 1;
    QTest::newRow("nothing lower present, cover") << archiveOnly << 3 << 1;
}

void TestMainWindow::futureTabPosition()
{
    QFETCH(QStringList, present);
    QFETCH(int, modul);
    QFETCH(int, position);
    AppWorld world;
    useFakes();
    // The window is not loaded here: the constructor alone already provides the tabs to choose
    // from.
    frmTavlin w;
    // Runs from the last tab to the first, because removing one shifts those behind it. Going
    // forwards would skip the tab after each removed one.
    for (int p = w.tabKategorie->count(); p >= 1; --p) {
        if (!present.contains(w.tabKategorie->keyAt(p)))
            w.tabKategorie->removeTab(p - 1);
    }
    QCOMPARE(w.CalcFutureKTabPos(modul), position);
    // Video is in neither list of present tabs, so each row expects 0, the answer for a category
    // without a tab.
    QCOMPARE(w.CalcCurrentKTabPos(2), present.contains(QStringLiteral("Video")) ? 2 : 0);
}

void TestMainWindow::entryCountsReachTheStatusBar_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("visible");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("cancel");
    // Saving and cancelling depend on the page as well as on the count: with 3 visible entries
    // audio allows both, cover just saving, and the archive neither while the own DVDs are kept in
    // the video category.
    QTest::newRow("audio with entries") << int(Kategorie::Audio) << 3 << true << true;
    QTest::newRow("audio empty") << int(Kategorie::Audio) << 0 << false << false;
    QTest::newRow("cover never cancels") << int(Kategorie::Cover) << 3 << true << false;
    QTest::newRow("archive, own DVDs in the video category")
        << int(Kategorie::DVDArchiv) << 3 << false << false;
}

void TestMainWindow::entryCountsReachTheStatusBar()
{
    QFETCH(int, page);
    QFETCH(int, visible);
    QFETCH(bool, save);
    QFETCH(bool, cancel);
    AppWorld world;
    useFakes();
    makeUser();
    // The page is an index from 0 while the user option holds a module number, so it is converted
    // first.
    g_objUser->setStartupModule(quint8(Kategorie::modulOfIndex(page)));
    frmTavlin w;
    auto *view = static_cast<FakeView *>(w.view(page));
    // Set before loading, because Form_Load() already lets the view report its counts.
    view->current = visible;
    w.Form_Load();
    // Reports the counts once more, so the panels are filled from this view whatever loading did
    // last.
    view->GetMyEntryCounts();

    // The total of 12 comes from the fake view itself; the test changes just the visible count.
    QCOMPARE(w.statusPanel(QStringLiteral("GesamtEinträge"))->text(),
             QStringLiteral("Gesamteinträge: 12"));
    QCOMPARE(w.statusPanel(QStringLiteral("AktuelleEinträge"))->text(),
             QStringLiteral("Sichtbare Einträge: ") + QString::number(visible));
    QCOMPARE(w.menuItem(QStringLiteral("mnuEditSaveChanges"))->isEnabled(), save);
    QCOMPARE(w.menuItem(QStringLiteral("mnuEditCancelChanges"))->isEnabled(), cancel);
    QCOMPARE(w.statusPanel(QStringLiteral("Benutzer"))->text(), QStringLiteral("Anna"));
}

void TestMainWindow::statusBarShowsItsTextsWhole_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("German") << false;
    QTest::newRow("English") << true;
}

// The window as it first opens on the laptop's screen, with a long name and
// large counts: every panel but the running action's shows its text whole.
void TestMainWindow::statusBarShowsItsTextsWhole()
{
    QFETCH(bool, english);
    AppWorld world;
    useFakes();
    world.useLanguage(english);
    makeUser();
    // Replaces the short name makeUser() has given, so that the panel has to hold a wide one.
    g_objUser->setNickName(QStringLiteral("Jürgen Sammer"));
    world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                          QStringLiteral("AnsichtStatusleiste"), QStringLiteral("-1"));
    // Sets the default locale of the process, on which the form of dates and numbers depends; it
    // has to be in place before the window writes its panels.
    QtTranslations::applyLocale(english ? QStringLiteral("EN") : QStringLiteral("DE"));
    // Puts the C locale back however the test ends, since a failing check returns early.
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    frmTavlin w;
    auto *view = static_cast<FakeView *>(w.view(Kategorie::Audio));
    // Set before loading, so the window measures its panels with six-digit numbers from the start.
    view->all = 123456;
    view->current = 123456;
    w.Form_Load();
    view->GetMyEntryCounts();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The clock's first tick.
    QTRY_VERIFY(!w.statusPanel(QStringLiteral("DateTime"))->text().isEmpty());
    // The clock's text may have changed what its panel needs, so the layout is brought up to date
    // before measuring.
    QCoreApplication::processEvents();
    QVERIFY(w.stbInfo->isVisible());
    // frameGeometry() includes the title bar, so the whole window has to fit on the screen, not
    // just its content.
    QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));
    QCOMPARE(w.statusPanel(QStringLiteral("Benutzer"))->text(), QStringLiteral("Jürgen Sammer"));
    // The Status panel is left out: it shows the running action and may be cut.
    for (const QString &key : {QStringLiteral("GesamtEinträge"), QStringLiteral("AktuelleEinträge"),
                               QStringLiteral("Benutzer"), QStringLiteral("DateTime")}) {
        const QLabel *panel = w.statusPanel(key);
        QVERIFY(!panel->text().isEmpty());
        const int needs = panel->fontMetrics().horizontalAdvance(panel->text());
        // contentsRect() is the room inside the label's frame, so a panel whose outer width just
        // equals its text would fail.
        QVERIFY2(panel->contentsRect().width() >= needs,
                 qPrintable(QStringLiteral("%1 needs %2, has %3: %4")
                                .arg(key)
                                .arg(needs)
                                .arg(panel->contentsRect().width())
                                .arg(panel->text())));
    }
    // For a look, beside the other windows' pictures.
    const QString grabs = QStringLiteral(TAVLIN_BUILD_DIR "/test-output/grabs");
    // save() does not create folders, so the path is made first.
    QVERIFY(QDir().mkpath(grabs));
    QVERIFY(w.stbInfo->grab().save(grabs + (english ? QStringLiteral("/statusbar-en.png")
                                                    : QStringLiteral("/statusbar-de.png"))));
    modTessaly::TerminateTessaly();
}

// The two rows change both conditions together: where the own DVDs are managed, and whether the
// path of an archive file is set.
void TestMainWindow::archivePageCommands_data()
{
    QTest::addColumn<int>("managesOwnDVDs");
    QTest::addColumn<QString>("archivePath");
    QTest::addColumn<bool>("newEntry");
    QTest::addColumn<bool>("archiveUpdate");
    QTest::newRow("own DVDs in video, no archive file") << 0 << "" << false << false;
    QTest::newRow("own DVDs in the archive") << 1 << "/data/DVD-Archiv.db" << true << true;
}

void TestMainWindow::archivePageCommands()
{
    QFETCH(int, managesOwnDVDs);
    QFETCH(QString, archivePath);
    QFETCH(bool, newEntry);
    QFETCH(bool, archiveUpdate);
    AppWorld world;
    useFakes();
    makeUser();
    g_objUser->setDVDArchivManagesDVDModule(quint8(managesOwnDVDs));
    g_objUser->setDVDArchivDBPath(archivePath);
    g_objUser->setStartupModule(4);
    frmTavlin w;
    w.Form_Load();
    // Works out the enabled states anew from the user options; the menu item and the tool button
    // of each command are then checked as a pair.
    w.MakeMenueSettings();

    QCOMPARE(w.menuItem(QStringLiteral("mnuDateiNewEntry"))->isEnabled(), newEntry);
    QCOMPARE(w.toolbarButton(w.tlbMain, QStringLiteral("Neu"))->isEnabled(), newEntry);
    // On the archive page this item is reused for adding a DVD, whatever its name says. The text
    // is the same in both rows.
    QCOMPARE(w.menuItem(QStringLiteral("mnuDateiNewAudioCD"))->text(),
             QStringLiteral("Neue &DVD zur Verwaltung hinzufügen"));
    QCOMPARE(w.menuItem(QStringLiteral("mnuExtrasOnlineSynchronisation"))->isEnabled(),
             archiveUpdate);
    QCOMPARE(w.toolbarButton(w.tlbOnline, QStringLiteral("OnlineSynchronisation"))->isEnabled(),
             archiveUpdate);
    // Nothing can be played on the archive page, while selecting all entries remains possible.
    QVERIFY(!w.toolbarButton(w.tlbPlayer, QStringLiteral("Play"))->isEnabled());
    QVERIFY(w.menuItem(QStringLiteral("mnuEditSelectAll"))->isEnabled());
}

void TestMainWindow::visualStyleSwitchesTheManifest()
{
    AppWorld world;
    useFakes();
    // The global folder tells the window where to look for the manifest, so it points into the
    // temporary program folder.
    g_strInstallFolder = world.programFolder();
    const QString manifest = world.programFolder() + QStringLiteral("/Tavlin.exe.manifest");
    const QString switchedOff = world.programFolder() + QStringLiteral("/Tavlin.exe.manifxxx");
    QFile f(manifest);
    // The file stays empty, as the window just renames it and the test looks at the names alone.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    frmTavlin w;
    QAction *item = w.menuItem(QStringLiteral("mnuAnsichtXPStyle"));
    // Starts from "on", because trigger() flips a checkable item before its handler runs. The
    // first trigger therefore switches off. setChecked() does not emit triggered(), so nothing is
    // renamed yet.
    item->setChecked(true);

    item->trigger();
    QVERIFY(!item->isChecked());
    // Switching off renames the manifest and does not delete it, so that the second trigger can
    // bring it back.
    QVERIFY(QFile::exists(switchedOff));
    QVERIFY(!QFile::exists(manifest));
    QCOMPARE(setting(world, AppNames::ProgrammSettings, QStringLiteral("AnsichtXPStyle")),
             QStringLiteral("0"));
    // The style changes with the next start, so the user has to be told.
    QVERIFY(world.shown(QStringLiteral("müssen Sie Tavlin neu starten")));

    item->trigger();
    QVERIFY(item->isChecked());
    QVERIFY(QFile::exists(manifest));
    QCOMPARE(setting(world, AppNames::ProgrammSettings, QStringLiteral("AnsichtXPStyle")),
             QStringLiteral("-1"));
    // The folder belongs to this test's world and is gone when it ends, so the global must not
    // keep pointing to it.
    g_strInstallFolder.clear();
}

void TestMainWindow::everyCommandExists()
{
    AppWorld world;
    useFakes();
    frmTavlin w;
    // The commands are looked up by object name, as the other code does with menuItem(). A renamed
    // or lost item fails here with its name in the message.
    const QStringList items = {"mnuDatei",
                               "mnuDateiNeu",
                               "mnuDateiNewEntry",
                               "mnuDateiNewFileAdd",
                               "mnuDateiNewAutoAdd",
                               "mnuDateiNewAudioCD",
                               "mnuDateiDruckvorlagenBearbeiten",
                               "mnuDateiDrucken",
                               "mnuDateiDatenExport",
                               "mnuDateiNewDB",
                               "mnuDateiChangeDB",
                               "mnuDateiBeenden",
                               "mnuEdit",
                               "mnuEditSaveChanges",
                               "mnuEditCancelChanges",
                               "mnuEditSelectAll",
                               "mnuEditMultiChange",
                               "mnuAnsicht",
                               "mnuAnsichtSpalten",
                               "mnuAnsichtSymbolleiste",
                               "mnuAnsichtStatusleiste",
                               "mnuAnsichtXPStyle",
                               "mnuExtras",
                               "mnuExtrasEinstellungen",
                               "mnuExtrasDBBackup",
                               "mnuExtrasDBBackupStart",
                               "mnuExtrasDBStatistik",
                               "mnuExtrasVerleihHistorie",
                               "mnuExtrasVerleihErinnerung",
                               "mnuExtrasDBCompress",
                               "mnuExtrasArchivDBCompress",
                               "mnuExtrasOnlineSynchronisation",
                               "mnuExtrasUpdateCenter",
                               "mnuDaten",
                               "mnuDatenSortieren",
                               "mnuDatenFastSearch",
                               "mnuDatenFilter",
                               "mnuDatenUpdateAutoFilter",
                               "mnuDatenBatchUpdate",
                               "mnuAuswahldatenCleanup",
                               "mnuDatenAuswahllistenAufräumen",
                               "mnuDatenAuswahldatenEditieren",
                               "mnuDatenCleanDB",
                               "mnuDatenCleanDBFindTwice",
                               "mnuDatenCleanDBFindNoLink",
                               "mnuHelp",
                               "mnuHelpIndex",
                               "mnuHelpFAQ",
                               "mnuHelpForum",
                               "mnuHelpBugReport",
                               "mnuHelpInfo"};
    for (const QString &name : items)
        QVERIFY2(w.menuItem(name), qPrintable(name));
    // The six menus are mnuDatei, mnuEdit, mnuAnsicht, mnuExtras, mnuDaten and mnuHelp; one more
    // at the top level would fail.
    QCOMPARE(w.menuBar()->actions().size(), 6);

    const QList<QPair<QToolBar *, QStringList>> buttons = {
        {w.tlbMain,
         {"Neu", "AutoAdding", "CDDB-Brenvik-Mirelle", "Save", "Undo_Cancel", "Drucken", "Export"}},
        {w.tlbExtras, {"FastSearch", "Filter", "MultiChange", "Sort"}},
        {w.tlbDatenbank,
         {"VerleihErinnerung", "VerleihHistorie", "Statistik", "Backup", "Kompression"}},
        {w.tlbOnline, {"OnlineSynchronisation", "UpdateCenter"}},
        {w.tlbPlayer, {"Play", "Pause", "Stop", "Add2Playlist"}}};
    // The size check catches additional buttons and the lookup catches missing ones. Separators
    // would count as actions too, so a tool bar must hold the listed buttons and nothing else.
    for (const auto &[toolbar, keys] : buttons) {
        QCOMPARE(toolbar->actions().size(), keys.size());
        for (const QString &key : keys)
            QVERIFY2(w.toolbarButton(toolbar, key), qPrintable(key));
    }
    // findChildren() gives direct children in the order in which they were added, so the
    // comparison below fixes the order of the panels as well as their names.
    QStringList panels;
    for (const QLabel *label : w.stbInfo->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        panels << label->objectName();
    QCOMPARE(panels,
             (QStringList{"GesamtEinträge", "AktuelleEinträge", "Status", "Benutzer", "DateTime"}));
}

void TestMainWindow::englishStoragesReachEveryWindow()
{
    // The storages the build writes from the language tables, chosen by an
    // English "Language.ini".
    AppWorld world;
    useFakes();
    const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
    QFile ini(built + QStringLiteral("/Language.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QFile english(world.programFolder() + QStringLiteral("/Language.ini"));
    QVERIFY(english.open(QIODevice::WriteOnly));
    // The language is chosen by the ending of the names in the file, so turning _DE into _EN
    // selects the English storages.
    english.write(ini.readAll().replace("_DE", "_EN"));
    english.close();
    // The first argument is the existing folder and the second the link to it. The storages are
    // read from the build folder and not copied.
    QVERIFY(QFile::link(built + QStringLiteral("/Language"),
                        world.programFolder() + QStringLiteral("/Language")));
    // Comes after the ini file and the link are in place, since it reads both; the windows below
    // take their texts from what it loaded.
    modTessaly::InitTessaly();

    frmTavlin w;
    // The main window gets its texts by this call, while the wizard further down shows its English
    // texts as soon as it is built.
    modTessaly::LoadForm(&w);
    QCOMPARE(w.menuItem(QStringLiteral("mnuDatei"))->text(), QStringLiteral("&File"));
    QCOMPARE(w.menuItem(QStringLiteral("mnuDatenCleanDBFindTwice"))->text(),
             QStringLiteral("Find &duplicate entries/ files"));
    QCOMPARE(w.toolbarButton(w.tlbPlayer, QStringLiteral("Add2Playlist"))->toolTip(),
             QStringLiteral("Add to playlist"));
    QCOMPARE(w.statusPanel(QStringLiteral("DateTime"))->toolTip(), QStringLiteral("Date - time"));
    // Tool tips are counted from 0 here, so 3 is the fourth tab.
    QCOMPARE(w.tabKategorie->tabToolTip(3), QStringLiteral("DVD archive"));

    frmFirstStart wizard;
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Welcome to Tavlin V2"));
    // The doubled ampersand stands for one visible "&"; a single one would mark an access key.
    QCOMPARE(wizard.fraStep[4]->title(), QStringLiteral("Updates, refresh && backups:"));
    QCOMPARE(wizard.cmdAbbrechen[5]->text(), QStringLiteral("&Cancel"));
    QCOMPARE(wizard.chkDatenübernahme->text(), QStringLiteral("Switch the data take-over on"));
    QVERIFY(wizard.lblStep6_Zusammenfassung->text().startsWith(
        QStringLiteral("Tavlin V2 will now start.\n\n")));
    // The second argument is the German wording, so the English answer can come from the loaded
    // storage alone.
    QCOMPARE(GetString(9104, QStringLiteral("Tavlin wird nun beendet.")),
             QStringLiteral("Tavlin will now close."));
}

void TestMainWindow::menusHaveNoSharedAccessKeys_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::newRow("German") << QByteArray("_DE");
    QTest::newRow("English") << QByteArray("_EN");
}

// In every menu of the main window (the menu bar too) each access key opens
// one item: Alt+D, B reaches the item it shows.
void TestMainWindow::menusHaveNoSharedAccessKeys()
{
    QFETCH(QByteArray, language);
    AppWorld world;
    useFakes();
    const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
    QFile ini(built + QStringLiteral("/Language.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QFile chosen(world.programFolder() + QStringLiteral("/Language.ini"));
    QVERIFY(chosen.open(QIODevice::WriteOnly));
    // For the German row this replaces _DE by itself and leaves the file as built, so both rows
    // take the same path.
    chosen.write(ini.readAll().replace("_DE", language));
    chosen.close();
    QVERIFY(QFile::link(built + QStringLiteral("/Language"),
                        world.programFolder() + QStringLiteral("/Language")));
    modTessaly::InitTessaly();
    frmTavlin w;
    modTessaly::LoadForm(&w);

    // Clashes are collected and reported together at the end, so one run shows them all.
    QStringList clashes;
    int menus = 0;
    // A std::function and not auto, because the lambda calls itself by name for submenus.
    const std::function<void(const QString &, const QList<QAction *> &)> walk =
        [&](const QString &where, const QList<QAction *> &actions) {
            ++menus;
            // Made anew for each menu: the same key may be used in different menus, just not twice
            // within one.
            QHash<QChar, QString> taken;
            for (QAction *a : actions) {
                const QString text = a->text();
                // Looks for the first single ampersand with a character behind it. In "Suche &&
                // &Filter" the pair at 6 is skipped, the search goes on at 8 and finds the one at
                // 9, so the key is f. An ampersand at the very end marks nothing.
                for (qsizetype i = text.indexOf(QLatin1Char('&')); i >= 0 && i + 1 < text.size();
                     i = text.indexOf(QLatin1Char('&'), i + 2)) {
                    if (text.at(i + 1) == QLatin1Char('&'))
                        continue;
                    // Access keys do not depend on case, so "&D" and "&d" count as the same key.
                    const QChar key = text.at(i + 1).toLower();
                    if (taken.contains(key))
                        clashes << where + QStringLiteral(": ") + taken.value(key) +
                                       QStringLiteral(" / ") + text;
                    // After a clash the later item takes the entry, so a third item with this key
                    // is reported against the second.
                    taken.insert(key, text);
                    break;
                }
                // The path grows with each level, for example "menu bar>&Datei", so a clash can be
                // traced to its menu.
                if (a->menu())
                    walk(where + QLatin1Char('>') + text, a->menu()->actions());
            }
        };
    walk(QStringLiteral("menu bar"), w.menuBar()->actions());
    // The bar itself counts as one and its six menus as six more, so fewer than seven would mean
    // that the walk did not reach them and an empty clash list proves nothing.
    QVERIFY(menus > 6);
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
}

// On a laptop's screen of 1366 x 768 pixels, where the stored window sizes fit.
TAVLIN_TEST_MAIN_ON_SCREEN(TestMainWindow, 1366, 768)
#include "tst_mainwindow.moc"
