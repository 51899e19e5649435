// The menu and toolbar state of the main window as a decision table: the
// page and the user options in, the enabled commands out.
#include "app/menustate.h"

#include <QtTest>

namespace {

// The table the window follows, by page (DVD archive, cover, video, audio),
// with the marks: on, off, A (archive on), AM (archive on and keeping own
// DVDs), S (archive file set and archive or video on), WA / WV (WinAmp for
// audio / video).
struct Row
{
    const char *toolbar;
    const char *key;
    const char *marks[4];
};
const Row Table[] = {
    {"tlbMain", "Neu", {"AM", "on", "on", "on"}},
    {"tlbMain", "AutoAdding", {"off", "off", "on", "on"}},
    {"tlbMain", "CDDB-Brenvik-Mirelle", {"AM", "on", "on", "on"}},
    {"tlbMain", "Save", {"off", "on", "on", "on"}},
    {"tlbMain", "Undo_Cancel", {"off", "off", "on", "on"}},
    {"tlbMain", "Export", {"off", "off", "on", "on"}},
    {"tlbMain", "Drucken", {"off", "on", "on", "on"}},
    {"tlbExtras", "FastSearch", {"A", "on", "on", "on"}},
    {"tlbExtras", "Filter", {"A", "on", "on", "on"}},
    {"tlbExtras", "MultiChange", {"off", "off", "on", "on"}},
    {"tlbExtras", "Sort", {"A", "on", "on", "on"}},
    {"tlbOnline", "OnlineSynchronisation", {"S", "S", "S", "S"}},
    {"tlbPlayer", "Play", {"off", "off", "on", "on"}},
    {"tlbPlayer", "Pause", {"off", "off", "WV", "WA"}},
    {"tlbPlayer", "Stop", {"off", "off", "WV", "WA"}},
    {"tlbPlayer", "Add2Playlist", {"off", "off", "off", "WA"}},
    {"", "mnuDateiNewEntry", {"AM", "on", "on", "on"}},
    {"", "mnuDateiNewFileAdd", {"off", "off", "on", "on"}},
    {"", "mnuDateiNewAutoAdd", {"off", "off", "on", "on"}},
    {"", "mnuDateiNewAudioCD", {"AM", "on", "on", "on"}},
    {"", "mnuDateiDatenExport", {"off", "off", "on", "on"}},
    {"", "mnuDateiDrucken", {"off", "on", "on", "on"}},
    {"", "mnuDateiDruckvorlagenBearbeiten", {"off", "off", "on", "on"}},
    {"", "mnuEditSaveChanges", {"off", "on", "on", "on"}},
    {"", "mnuEditCancelChanges", {"off", "off", "on", "on"}},
    {"", "mnuEditSelectAll", {"A", "on", "on", "on"}},
    {"", "mnuEditMultiChange", {"off", "off", "on", "on"}},
    {"", "mnuAnsichtSpalten", {"A", "off", "on", "on"}},
    {"", "mnuExtrasOnlineSynchronisation", {"S", "S", "S", "S"}},
    {"", "mnuExtrasArchivDBCompress", {"S", "S", "S", "S"}},
    {"", "mnuDatenSortieren", {"A", "on", "on", "on"}},
    {"", "mnuDatenFastSearch", {"A", "on", "on", "on"}},
    {"", "mnuDatenFilter", {"A", "on", "on", "on"}},
    {"", "mnuDatenUpdateAutoFilter", {"A", "off", "on", "on"}},
    {"", "mnuDatenBatchUpdate", {"off", "off", "on", "on"}},
    {"", "mnuDatenAuswahllistenAufräumen", {"off", "off", "on", "on"}},
    {"", "mnuDatenAuswahldatenEditieren", {"off", "off", "on", "on"}},
    {"", "mnuDatenCleanDBFindTwice", {"off", "off", "on", "on"}},
    {"", "mnuDatenCleanDBFindNoLink", {"off", "off", "on", "on"}},
};

bool markHolds(const QString &mark, const MenuState::Inputs &in)
{
    if (mark == QLatin1String("on"))
        return true;
    if (mark == QLatin1String("off"))
        return false;
    if (mark == QLatin1String("A"))
        return in.dvdArchivIsActive;
    if (mark == QLatin1String("AM"))
        return in.dvdArchivIsActive && in.dvdArchivManagesDVDModule == 1;
    if (mark == QLatin1String("S"))
        return !in.dvdArchivDBPath.isEmpty() && (in.dvdArchivIsActive || in.videoModuleIsActive);
    if (mark == QLatin1String("WA"))
        return in.useWinAmp4Audio;
    if (mark == QLatin1String("WV"))
        return in.useWinAmp4Video;
    qFatal("unknown mark");
}

const char *const PageNames[] = {"DVD archive", "cover", "video", "audio"};

} // namespace

Q_DECLARE_METATYPE(MenuState::Inputs)

class TestMenuState : public QObject
{
    Q_OBJECT

private slots:
    void followsTheTable_data();
    void followsTheTable();
    void pageTexts_data();
    void pageTexts();
    void pageOutsideTheCategoriesChangesNothing();
};

void TestMenuState::followsTheTable_data()
{
    QTest::addColumn<MenuState::Inputs>("inputs");

    struct State
    {
        const char *name;
        bool archive;
        bool video;
        int manages;
        const char *path;
        bool winAmpAudio;
        bool winAmpVideo;
    };
    const State states[] = {
        {"everything on, own DVDs in the archive", true, true, 1, "/data/DVD-Archiv.db", true,
         true},
        {"own DVDs in the video category", true, true, 0, "/data/DVD-Archiv.db", false, false},
        {"own DVDs kept by an unknown mode 2", true, true, 2, "/data/DVD-Archiv.db", true, false},
        {"archive switched off, video on", false, true, 1, "/data/DVD-Archiv.db", false, true},
        {"archive and video off", false, false, 1, "/data/DVD-Archiv.db", true, true},
        {"no archive file", true, true, 1, "", false, false},
    };
    for (const State &s : states) {
        for (int page = 0; page < 4; ++page) {
            MenuState::Inputs in;
            in.page = page;
            in.dvdArchivIsActive = s.archive;
            in.videoModuleIsActive = s.video;
            in.dvdArchivManagesDVDModule = s.manages;
            in.dvdArchivDBPath = QString::fromLatin1(s.path);
            in.useWinAmp4Audio = s.winAmpAudio;
            in.useWinAmp4Video = s.winAmpVideo;
            QTest::addRow("%s page, %s", PageNames[page], s.name) << in;
        }
    }
}

void TestMenuState::followsTheTable()
{
    QFETCH(MenuState::Inputs, inputs);
    const MenuState::Decision d = MenuState::decide(inputs);
    QVERIFY(d.valid);

    QList<MenuState::Item> expected;
    for (const Row &r : Table) {
        expected.append({QString::fromLatin1(r.toolbar), QString::fromUtf8(r.key),
                         markHolds(QString::fromLatin1(r.marks[inputs.page]), inputs)});
    }
    // The same commands, in the order the window sets them.
    QCOMPARE(d.items.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const MenuState::Item &got = d.items.at(i);
        const MenuState::Item &want = expected.at(i);
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1 %2: got %3, want %4")
                                             .arg(want.toolbar, want.key)
                                             .arg(got.enabled)
                                             .arg(want.enabled)));
    }
    // Commands outside the category's business are never named.
    for (const char *untouched : {"mnuExtrasEinstellungen", "mnuExtrasDBCompress", "UpdateCenter",
                                  "mnuHelpInfo", "Statistik"}) {
        QVERIFY(!d.names(QString(), QString::fromLatin1(untouched)));
        QVERIFY(!d.names(QStringLiteral("tlbOnline"), QString::fromLatin1(untouched)));
        QVERIFY(!d.names(QStringLiteral("tlbDatenbank"), QString::fromLatin1(untouched)));
    }
}

void TestMenuState::pageTexts_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("newTip");
    QTest::addColumn<QString>("lookupTip");
    QTest::addColumn<QString>("lookupCaption");
    QTest::newRow("audio") << 3 << "Neu_Audio"
                           << "Neuer Audiodatensatz"
                           << "Neue Audio-CD hinzufügen (CDDB)"
                           << "Neue Audio-&CD hinzufügen (CDDB)";
    QTest::newRow("video") << 2 << "Neu_Video"
                           << "Neuer Videodatensatz"
                           << "Neue DVD hinzufügen (Brenvik)"
                           << "Neue &DVD hinzufügen (Brenvik)";
    QTest::newRow("cover") << 1 << "Neu_Cover"
                           << "Neuer Coverdatensatz"
                           << "Neues Cover hinzufügen (Mirelle)"
                           << "Neues &Cover hinzufügen (Mirelle)";
    QTest::newRow("DVD archive") << 0 << "Neu_DVDArchiv"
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
    for (int page : {-1, 4}) {
        MenuState::Inputs in;
        in.page = page;
        in.dvdArchivIsActive = true;
        const MenuState::Decision d = MenuState::decide(in);
        QVERIFY(!d.valid);
        QVERIFY(d.items.isEmpty());
    }
}

QTEST_APPLESS_MAIN(TestMenuState)
#include "tst_menustate.moc"
