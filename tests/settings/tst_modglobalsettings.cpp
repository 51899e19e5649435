/*
 * Checks the reset of the session globals that hold the new-entry options and the quick search
 * settings. Each test first moves these globals away from their start values, then calls
 * InitSessionBasedVariables and looks at what came out. One test runs per catalogue language with
 * a column layer installed, the other runs with none and expects the reset to stop partway. All
 * state is global, so a test has to set up the column layer pointer before the reset.
 */
#include "settings/modglobalsettings.h"
#include "settingstestsupport.h"

#include "common/columnabstractionlayer.h"

namespace {

// Copy of the globals at one moment. The arrays run in the order audio, video, cover, DVD, so
// compare[2] belongs to the cover search.
struct Remembered
{
    qint32 audioNew, videoNew, coverNew, dvdNew, coverLink;
    QString audioCol, videoCol, coverCol, dvdCol;
    qint32 compare[4];
    qint32 mode[4];
};

Remembered now()
{
    // The values are matched to the members by position, so this list has to follow the
    // declaration order of Remembered.
    return {g_lngAudioNewOption,
            g_lngVideoNewOption,
            g_lngCoverNewOption,
            g_lngDVDArchivNewOption,
            g_lngCoverLinkOption,
            g_strAudioFastSearchCol,
            g_strVideoFastSearchCol,
            g_strCoverFastSearchCol,
            g_strDVDArchivFastSearchCol,
            {g_lngAudioFastSearchCompare, g_lngVideoFastSearchCompare, g_lngCoverFastSearchCompare,
             g_lngDVDArchivFastSearchCompare},
            {g_lngAudioFastSearchResultMode, g_lngVideoFastSearchResultMode,
             g_lngCoverFastSearchResultMode, g_lngDVDArchivFastSearchResultMode}};
}

// What the quick search and the wizards leave behind during a run.
void useEverything()
{
    // Every value set here differs from the start value the test expects, for example 3 against 1
    // and a cover link of 1 against 2. A global the reset skipped would therefore show up.
    g_lngAudioNewOption = g_lngVideoNewOption = 3;
    g_lngCoverNewOption = g_lngDVDArchivNewOption = 2;
    g_lngCoverLinkOption = 1;
    g_strAudioFastSearchCol = g_strVideoFastSearchCol = g_strCoverFastSearchCol =
        g_strDVDArchivFastSearchCol = QStringLiteral("Bemerkung");
    g_lngAudioFastSearchCompare = g_lngVideoFastSearchCompare = g_lngCoverFastSearchCompare =
        g_lngDVDArchivFastSearchCompare = 2;
    g_lngAudioFastSearchResultMode = g_lngVideoFastSearchResultMode =
        g_lngCoverFastSearchResultMode = g_lngDVDArchivFastSearchResultMode = 2;
}

} // namespace

class TestModGlobalSettings : public QObject
{
    Q_OBJECT

private slots:
    void startValues_data();
    void startValues();
    void withoutColumnNames();
};

void TestModGlobalSettings::startValues_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("German catalogue") << int(Schema::Language::German);
    QTest::newRow("English catalogue") << int(Schema::Language::English);
}

void TestModGlobalSettings::startValues()
{
    QFETCH(int, language);
    const auto lang = Schema::Language(language);
    SettingsWorld world;
    ErrPair err;
    QVERIFY(Schema::makeDatabaseFile(
        world.userDbPath(),
        [lang](QSqlDatabase &db, ErrPair &e) { return Schema::createUserSettings(db, lang, e); },
        err));
    QVERIFY(world.openConnection());
    g_strDBLanguage = Schema::languageCode(lang);
    ColumnAbstractionLayer columns;
    // The global points at a local object. It is cleared again before the first comparison,
    // because a failing QCOMPARE returns at once and would leave the pointer dangling.
    g_objColumnAbstractionLayer = &columns;

    // A reset forgets whatever the run chose so far.
    useEverything();
    modGlobalSettings::InitSessionBasedVariables();
    const Remembered r = now();
    g_objColumnAbstractionLayer = nullptr;
    g_strDBLanguage.clear();

    QCOMPARE(r.audioNew, 1);
    QCOMPARE(r.videoNew, 1);
    QCOMPARE(r.coverNew, 1);
    QCOMPARE(r.dvdNew, 1);
    QCOMPARE(r.coverLink, 2);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(r.compare[i], 0);
        QCOMPARE(r.mode[i], 1);
    }
    // The displayed names of the catalogue's language.
    QCOMPARE(r.audioCol, Schema::displayName(lang, QStringLiteral("Songtitel")));
    QCOMPARE(r.videoCol, Schema::displayName(lang, QStringLiteral("Filmtitel")));
    QCOMPARE(r.dvdCol, Schema::displayName(lang, QStringLiteral("Filmtitel")));
    QVERIFY(!r.coverCol.isEmpty());
    // Without this check the comparisons above would also pass if displayName merely returned the
    // German name it was given.
    if (lang == Schema::Language::English)
        QVERIFY(r.audioCol != QStringLiteral("Songtitel"));
    QCOMPARE(world.logEntries(), 0);
}

void TestModGlobalSettings::withoutColumnNames()
{
    SettingsWorld world;
    g_objColumnAbstractionLayer = nullptr;
    useEverything();
    modGlobalSettings::InitSessionBasedVariables();
    // The first value is set, the rest stay as they were; the failure is logged.
    QCOMPARE(g_lngAudioNewOption, 1);
    // The audio option is assigned before the first column name is needed. That lookup fails
    // without a layer, so the audio column and everything after it keep the values from
    // useEverything.
    QCOMPARE(g_strAudioFastSearchCol, QStringLiteral("Bemerkung"));
    QCOMPARE(g_lngVideoNewOption, 3);
    QCOMPARE(g_lngCoverLinkOption, 1);
    QCOMPARE(world.logEntries(), 1);
    QVERIFY(world.logText().contains(
        QStringLiteral("(Modul modGlobalSettings - Sub InitSessionBasedVariables)")));
}

QTEST_GUILESS_MAIN(TestModGlobalSettings)
#include "tst_modglobalsettings.moc"
