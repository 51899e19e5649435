// Every window of the program, opened over the shipped program folder, finds
// its help page: F1 (or the Help menu) opens a page that exists in both
// languages, at an anchor that the page holds.

#include "views/cover/frmcoveransicht.h"
#include "online/frmdvdarchivupdate.h"
#include "online/frmupdatecenter.h"
#include "mainwindowfakes.h"

#include "app/frmfirststart.h"
#include "app/frmsplashscreen.h"
#include "app/frmtavlin.h"
#include "app/windows/aboutbox.h"
#include "app/windows/aboutsysinfo.h"
#include "app/windows/busybrenvikwindow.h"
#include "app/windows/busycompressionwindow.h"
#include "app/windows/busycoverwindow.h"
#include "app/windows/busymigrationwindow.h"
#include "app/windows/progresswindow.h"
#include "controls/frminfo.h"
#include "db/maintenance/frmdbbackup.h"
#include "db/statistics/frmstatistik.h"
#include "lending/frmverleiherinnerung.h"
#include "lending/frmverleihhistorie.h"
#include "lending/frmverleihmanager.h"
#include "media/frmanimationautoadding.h"
#include "media/frmeinstellungenplayer.h"
#include "media/frmplayerkonfiguration.h"
#include "media/frmplayeruebersicht.h"
#include "media/unreadfileswindow.h"
#include "settings/frmeinstellungen.h"
#include "shared/apphelp.h"
#include "views/audio/tagrefusals.h"

#include <QAction>
#include <QDesktopServices>
#include <QTabWidget>
#include <QUrl>

namespace {

// Both parts are adjacent string literals, so TAVLIN_BUILD_DIR has to be a quoted macro. Expected
// URLs and the page reads below all start from this folder.
const QString Shipped = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");

// A data row carries one of these tags instead of a window, because the window can only be built
// once the test body has run Fakes::install(). A new entry needs a case in open() as well as a
// row; without the case the row fails.
enum class Form {
    Main,
    HelpMenu,
    FirstStart,
    Settings,
    Statistics,
    Backup,
    About,
    SystemInfo,
    ComponentInfo,
    Splash,
    Migration,
    Compaction,
    Brenvik,
    CoverLoading,
    Progress,
    UpdateCenter,
    UpdateCenterInfo,
    DVDArchivUpdate,
    Lend,
    Return,
    LendingReminder,
    LendingHistory,
    CoverViewer,
    AutoAdding,
    UnreadFiles,
    TagsNotWritten,
    PlayerList,
    PlayerConfiguration,
    PlaybackPrograms,
};

// QDesktopServices hands a URL to a handler by calling a slot on a QObject by name, so this has to
// be a QObject whose slot takes a QUrl. No browser starts while it is registered.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Kept as a list rather than the last URL, so that a key press that opens two pages can be
    // told from one that opens a single page.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// A file that is missing or can't be opened gives an empty string. The callers need no existence
// check of their own, since their search for a title, an id or a link then fails.
QString readPage(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Shows the window, presses F1 in it and lets it go again.
void pressF1(QWidget *window)
{
    // The window is still open on return. Ending it is up to the caller, through the end of its
    // scope, unload() or close().
    window->show();
    // A failed check returns from this helper only. No key is sent, the caller still goes on to
    // end its window, and the row is already marked as failed.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F1);
}

// The tab is chosen before the key is pressed, because the expected anchor depends on the current
// tab. The window must contain a QTabWidget, as the result of findChild is used directly; the
// search goes through nested children too.
void pressF1OnTab(QWidget *window, int tab)
{
    window->findChild<QTabWidget *>()->setCurrentIndex(tab);
    pressF1(window);
}

} // namespace

// Needed for Form to be a column type in addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Form)

class TestHelpPages : public QObject
{
    Q_OBJECT

    UrlRecorder m_urls;

    // Builds the window for one row, asks it for help and ends it again, leaving only the recorded
    // URL for the test to judge. The tab counts for the main window, the settings and the
    // statistics; other forms ignore it.
    void open(Form form, int tab)
    {
        // The two main window cases bring their own fixture and return from here, so they neither
        // create the AppWorld below nor reach the message check at the end.
        switch (form) {
        case Form::Main: {
            Fakes::LoadedWindow window(tab);
            // Set after the fixture is built and before the key is pressed, so that the help
            // lookup works on the shipped pages. The same order is kept in the other branches.
            AppFolders::setProgramFolder(Shipped);
            pressF1(window.w.get());
            return;
        }
        case Form::HelpMenu: {
            Fakes::LoadedWindow window;
            AppFolders::setProgramFolder(Shipped);
            // This row takes the menu route: the entry is looked up by name and triggered, with no
            // key press and no wait for an active window.
            window.w->menuItem(QStringLiteral("mnuHelpIndex"))->trigger();
            return;
        }
        default:
            break;
        }

        // Declared outside the second switch, so it outlives the windows, which live in the inner
        // blocks of their cases.
        AppWorld world;
        AppFolders::setProgramFolder(Shipped);
        Fakes::makeUser();
        switch (form) {
        case Form::FirstStart: {
            frmFirstStart w;
            pressF1(&w);
            break;
        }
        case Form::Settings: {
            frmEinstellungen w;
            pressF1OnTab(&w, tab);
            break;
        }
        case Form::Statistics: {
            frmStatistik w;
            pressF1OnTab(&w, tab);
            break;
        }
        case Form::Backup: {
            frmDBBackup w;
            pressF1(&w);
            break;
        }
        case Form::About: {
            frmAbout w;
            pressF1(&w);
            break;
        }
        case Form::SystemInfo: {
            // The braces matter: with round brackets, w(SystemFacts()) would be read as the
            // declaration of a function.
            frmSysInfo w{SystemFacts()};
            pressF1(&w);
            break;
        }
        case Form::ComponentInfo: {
            frmInfo w(QStringLiteral("Halvane"), 2, 5, QPixmap());
            pressF1(&w);
            break;
        }
        case Form::Splash: {
            frmSplashScreen w;
            pressF1(&w);
            break;
        }
        case Form::Migration: {
            // The pointer comes from instance() and isn't owned here, so the end of the block
            // doesn't end the window; unload() is called for that. The next three cases work the
            // same way.
            auto *w = frmAnimationMigration::instance();
            pressF1(w);
            w->unload();
            break;
        }
        case Form::Compaction: {
            auto *w = frmAnimationKompression::instance();
            pressF1(w);
            w->unload();
            break;
        }
        case Form::Brenvik: {
            auto *w = frmAnimationBrenvik::instance();
            pressF1(w);
            w->unload();
            break;
        }
        case Form::CoverLoading: {
            auto *w = frmAnimationCoverLaden::instance();
            pressF1(w);
            w->unload();
            break;
        }
        case Form::Progress: {
            frmAnimationFortschritt w;
            pressF1(&w);
            w.unload();
            break;
        }
        case Form::UpdateCenter: {
            frmUpdateCenter w;
            pressF1(&w);
            break;
        }
        case Form::UpdateCenterInfo: {
            frmUpdateCenterInfo w;
            pressF1(&w);
            break;
        }
        case Form::DVDArchivUpdate: {
            frmDVDArchivUpdate w;
            pressF1(&w);
            break;
        }
        case Form::Lend: {
            frmVerleihManager w;
            pressF1(&w);
            break;
        }
        case Form::Return: {
            frmVerleihManagerZurück w;
            pressF1(&w);
            break;
        }
        case Form::LendingReminder: {
            frmVerleihErinnerung w;
            pressF1(&w);
            break;
        }
        case Form::LendingHistory: {
            frmVerleihHistorie w;
            pressF1(&w);
            break;
        }
        case Form::CoverViewer: {
            frmCoverAnsicht w;
            pressF1(&w);
            break;
        }
        case Form::AutoAdding: {
            auto *w = new frmAnimationAutoAdding;
            pressF1(w);
            w->unload();
            break;
        }
        case Form::UnreadFiles: {
            // Braces again keep this from being parsed as a function declaration.
            UnreadFilesWindow w(QString{});
            pressF1(&w);
            break;
        }
        case Form::TagsNotWritten: {
            TagRefusals refusals;
            refusals.add(QStringLiteral("/music/a.mp3"), QStringLiteral("/music/a.mp3: why"));
            refusals.add(QStringLiteral("/music/b.mp3"), QStringLiteral("/music/b.mp3: why"));
            FileListWindow *w = refusals.showList(nullptr);
            // Stops before pressF1 would call show() on a null pointer. The return leaves open()
            // only, so the test body still goes on to count the URLs.
            QVERIFY(w);
            pressF1(w);
            w->close();
            break;
        }
        case Form::PlayerList: {
            frmPlayerÜbersicht w;
            pressF1(&w);
            break;
        }
        case Form::PlayerConfiguration: {
            frmPlayerKonfiguration w;
            pressF1(&w);
            break;
        }
        case Form::PlaybackPrograms: {
            frmEinstellungenPlayer w;
            pressF1(&w);
            break;
        }
        // Catches a tag without a case, which would otherwise show no window. Main and HelpMenu
        // have returned before this switch.
        default:
            QFAIL("form not handled");
        }
        // The help request must not have raised a message. This runs after the window's block has
        // ended, so messages shown while it closes count too; on failure their texts are printed,
        // joined by a bar.
        QVERIFY2(world.messages->shown.isEmpty(), qPrintable(world.shownTexts().join(u'|')));
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip all the test functions, so a build without
        // help pages gives this one message instead of a failure in every row.
        QVERIFY2(QFileInfo(Shipped + QStringLiteral("/Help/de/index.html")).isFile(),
                 "the help pages are not in the build's program folder");
        // Local pages are opened as file URLs, so this scheme is the one to intercept. The slot is
        // named by a string and looked up at run time: renaming it in UrlRecorder would still
        // compile.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
    }
    // The handler is a member of this object, so it is unregistered before the object goes away.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Qt Test calls this before each data row, which makes the count of exactly one URL hold per
    // row.
    void init() { m_urls.opened.clear(); }

    // Qt Test pairs this with the test by the _data suffix, and the column names must match the
    // QFETCH names. The page column holds a file name, optionally followed by # and an anchor;
    // without an anchor, the opened URL must have none either.
    void everyWindowFindsItsPage_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("page");
        QTest::newRow("main window, archive")
            << Form::Main << int(Kategorie::DVDArchiv) << "DVD-Archiv-Modul.html";
        QTest::newRow("main window, cover")
            << Form::Main << int(Kategorie::Cover) << "Cover-Modul.html";
        QTest::newRow("main window, video")
            << Form::Main << int(Kategorie::Video) << "Video-Modul.html";
        QTest::newRow("main window, audio")
            << Form::Main << int(Kategorie::Audio) << "Audio-Modul.html";
        QTest::newRow("help menu") << Form::HelpMenu << 0 << "index.html";
        QTest::newRow("first start") << Form::FirstStart << 0 << "Einstieg.html#Step1";
        // The position in this array is the tab index and the text is the anchor, so the order
        // must follow the tabs of the window. Tab 3, for example, expects
        // Einstellungen.html#Cover.
        const char *const settings[] = {"Allgemein", "Audio",     "Video",
                                        "Cover",     "DVDArchiv", "Persoenlich"};
        for (int tab = 0; tab < 6; ++tab) {
            QTest::addRow("settings, %s", settings[tab])
                << Form::Settings << tab
                << QStringLiteral("Einstellungen.html#") + QLatin1String(settings[tab]);
        }
        // Same scheme as the settings, with five tabs: tab 4 expects Statistik.html#DVDArchiv. The
        // loop bound has to change together with the array.
        const char *const statistics[] = {"Allgemein", "Audio", "Video", "Cover", "DVDArchiv"};
        for (int tab = 0; tab < 5; ++tab) {
            QTest::addRow("statistics, %s", statistics[tab])
                << Form::Statistics << tab
                << QStringLiteral("Statistik.html#") + QLatin1String(statistics[tab]);
        }
        QTest::newRow("backup") << Form::Backup << 0 << "Datenbankbackup_Assistent.html";
        QTest::newRow("about") << Form::About << 0 << "_Lizenzvertrag-About.html";
        QTest::newRow("system info") << Form::SystemInfo << 0 << "Systeminformationen.html";
        QTest::newRow("component info") << Form::ComponentInfo << 0 << "Komponenten-Info.html";
        QTest::newRow("start window") << Form::Splash << 0 << "Programmstart.html";
        QTest::newRow("migration") << Form::Migration << 0 << "Migration_Animation.html";
        QTest::newRow("compaction") << Form::Compaction << 0 << "Kompression_Animation.html";
        QTest::newRow("Brenvik") << Form::Brenvik << 0 << "Brenvik_Animation.html";
        QTest::newRow("cover loading") << Form::CoverLoading << 0 << "CoverLaden_Animation.html";
        QTest::newRow("progress") << Form::Progress << 0 << "Fortschritt_Animation.html";
        QTest::newRow("update centre") << Form::UpdateCenter << 0 << "Update_UpdateCenter.html";
        // Shares its page with the update centre row, so only the anchor tells the two apart. The
        // rows for unread files and unwritten tags also point into a page that another row uses.
        QTest::newRow("update information")
            << Form::UpdateCenterInfo << 0 << "Update_UpdateCenter.html#UpdateInfo";
        QTest::newRow("archive update") << Form::DVDArchivUpdate << 0 << "DVD-Archiv-Update.html";
        QTest::newRow("lend") << Form::Lend << 0 << "Verleih_Manager_Verliehen.html";
        QTest::newRow("return") << Form::Return << 0 << "Verleih_Manager_Zurück.html";
        QTest::newRow("lending reminder")
            << Form::LendingReminder << 0 << "Verleih_Erinnerung.html";
        QTest::newRow("lending history") << Form::LendingHistory << 0 << "Verleih_Historie.html";
        QTest::newRow("cover viewer") << Form::CoverViewer << 0 << "Cover-Ansicht.html";
        QTest::newRow("automatic adding") << Form::AutoAdding << 0 << "AutoAdding_Animation.html";
        QTest::newRow("files not read")
            << Form::UnreadFiles << 0 << "AutoAdding_Animation.html#UnreadList";
        QTest::newRow("tags not written")
            << Form::TagsNotWritten << 0 << "Audio-Modul.html#TagRefusals";
        QTest::newRow("player list") << Form::PlayerList << 0 << "Player_Übersicht.html";
        QTest::newRow("player configuration")
            << Form::PlayerConfiguration << 0 << "Player_Konfiguration.html";
        QTest::newRow("playback programs")
            << Form::PlaybackPrograms << 0 << "Einstellungen_Player.html";
    }

    void everyWindowFindsItsPage()
    {
        QFETCH(Form, form);
        QFETCH(int, tab);
        QFETCH(QString, page);
        Fakes::install();
        open(form, tab);
        AppFolders::setProgramFolder(Shipped);

        // Also guards the next line, since constFirst() needs a list that isn't empty. A window
        // that ignored F1 fails here with 0.
        QCOMPARE(m_urls.opened.size(), 1);
        const QUrl url = m_urls.opened.constFirst();
        // Einstieg.html#Step1 splits into Einstieg.html and Step1, while index.html leaves the
        // anchor empty.
        const QString file = page.section(QLatin1Char('#'), 0, 0);
        const QString anchor = page.section(QLatin1Char('#'), 1);
        // The shipped installation is German.
        QCOMPARE(url.toLocalFile(), Shipped + QStringLiteral("/Help/de/") + file);
        QCOMPARE(url.fragment(), anchor);
        // The key press opened only the German page. The English one is checked by reading it,
        // which relies on both languages using the same file names and anchor ids.
        for (const char *language : {"de", "en"}) {
            const QString text = readPage(Shipped + QStringLiteral("/Help/") +
                                          QLatin1String(language) + QLatin1Char('/') + file);
            QVERIFY2(text.contains(QStringLiteral("<title>")), language);
            // Rows without an anchor skip this, as the search would otherwise be for an empty id.
            // The closing quote in the pattern keeps Step1 from matching Step10.
            if (!anchor.isEmpty()) {
                QVERIFY2(text.contains(QStringLiteral("id=\"") + anchor + QLatin1Char('"')),
                         language);
            }
        }
        AppFolders::setProgramFolder(QString());
    }

    // The wizard's pages each have their anchor, in both languages.
    void firstStartPagesHaveAnchors()
    {
        for (const char *language : {"de", "en"}) {
            const QString text =
                readPage(Shipped + QStringLiteral("/Help/") + QLatin1String(language) +
                         QStringLiteral("/Einstieg.html"));
            // The first start row only opens Step1; the anchors of the later steps are covered
            // here.
            for (int step = 1; step <= 6; ++step)
                QVERIFY(text.contains(QStringLiteral("id=\"Step%1\"").arg(step)));
        }
    }

    // Every page of one language has its twin in the other.
    void languagesHaveTheSamePages()
    {
        const QStringList filter{QStringLiteral("*.html")};
        // entryList sorts by name by default, so the two lists can be compared directly, element
        // by element.
        const QStringList german = QDir(Shipped + QStringLiteral("/Help/de")).entryList(filter);
        // A folder that doesn't exist gives an empty list, and two empty lists would compare
        // equal. This check rules that out.
        QVERIFY(german.contains(QStringLiteral("index.html")));
        QCOMPARE(QDir(Shipped + QStringLiteral("/Help/en")).entryList(filter), german);
    }

    // Every page can be found from the contents (resources/help/link-pages.py
    // adds the missing ones).
    void contentsLinkEveryPage()
    {
        for (const char *lang : {"de", "en"}) {
            const QString folder = Shipped + QStringLiteral("/Help/") + QLatin1String(lang);
            // If the contents page can't be read, the text is empty and all the other pages are
            // reported as missing.
            const QString contents = readPage(folder + QStringLiteral("/index.html"));
            QStringList missing;
            for (const QString &page : QDir(folder).entryList({QStringLiteral("*.html")})) {
                // The contents page needn't link itself. The pattern has no closing quote, so a
                // link with an anchor after the file name counts as well. The name must appear as
                // it is on disk; a percent-encoded umlaut wouldn't match.
                if (page != QLatin1String("index.html") &&
                    !contents.contains(QStringLiteral("href=\"") + page))
                    missing << page;
            }
            // Pages are collected first, so one failure names all those missing in a language. It
            // ends the test, so gaps in English show up only once German passes.
            QVERIFY2(missing.isEmpty(), qPrintable(QLatin1String(lang) + QStringLiteral(": ") +
                                                   missing.join(QStringLiteral(", "))));
        }
    }
};

// Both Q_OBJECT classes are defined in this source file, so the moc output has to be included
// after them.
QTEST_MAIN(TestHelpPages)
#include "tst_helppages.moc"
