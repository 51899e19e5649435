/*
 * Runs the splash screen's start sequence against the folders, settings store and scripted dialogs
 * of an AppWorld, then checks the messages shown, exit codes, stored settings and files left
 * behind. A typical test prepares the world first, queues its answers in the order the messages
 * will come, and then calls start(), whose Form_Load() does the work before it returns. start()
 * swaps the main window and the wizard for counters, while tests that need the program's real
 * parts create a ShippedParts beforehand. Results also show in globals such as g_objUser and
 * g_strMainDBPath, and hooks set outside the world have to be put back. The executable has a
 * second role: called with the swap flag, it performs one site swap, so that a test can have that
 * process killed halfway.
 */
#include "apptestsupport.h"

#include "app/folderglobals.h"
#include "app/frmsplashscreen.h"
#include "app/frmtavlin.h"
#include "app/programparts.h"
#include "app/versioncheck.h"
#include "db/filediagnosis.h"
#include "db/maintenance/dbbackupwizzard.h"
#include "db/sqlitelayer.h"
#include "export/exportfiles.h"
#include "support/filesbelow.h"
#include "support/unprivileged.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>

#include <cstring>
#include <sqlite3.h>

namespace {

// main() compares its first argument with this flag and startMakesGoodWhatKilledRunsLeft() passes
// it to the child. Both use the one constant, because an argument that main() does not recognise
// goes on to QTest instead of the swap.
const char *const SwapChildFlag = "--site-swap-child";

// The swapping child: the web-site export's swap of a built site, in a
// process that a stop point may kill.
int runSwapChild(const QString &target, const QString &build, const QString &dataRoot)
{
    // A new process has none of the folder settings its parent made in memory, so the root comes
    // in as an argument and has to be set before the swap runs.
    AppFolders::setCommonDataRoot(dataRoot);
    QString error;
    // Both results are normal exits. The test that starts this child expects a crash exit, so
    // getting as far as a return value means that the stop point did not take effect.
    return SiteSwap::swap(
               target, build,
               {QStringLiteral("Covers"), QStringLiteral("Resources"), QStringLiteral("Details")},
               error)
               ? 0
               : 1;
}

// The registry file as it ships, not a copy made for the test, so the import is checked against
// the real settings. The path is joined by the compiler, which works only while TAVLIN_TEST_DATA
// is a string literal.
const QString kShippedReg =
    QStringLiteral(TAVLIN_TEST_DATA "/../../resources/program/Ressourcen/Tavlin.reg");

using Answer = MessageService::Answer;

// A backup assistant that reports what StartBackup is told to return.
class FakeBackup : public BackupAssistant
{
public:
    // Result and error number are set independently, because a failed backup with error number 0
    // is a case of its own: the assistant has already told the user, and the start must not report
    // it again.
    FakeBackup(bool result, qint32 errNo) : m_result(result), m_errNo(errNo) {}
    bool Init(ErrPair &) override { return true; }
    QString BackupVerzeichnis() const override { return {}; }
    quint8 Intervall() const override { return 1; }
    void setIntervall(quint8) override {}
    bool StartBackup(bool, ErrPair &err) override
    {
        // The callback is optional, so it is tested before the call. It is raised before the
        // outcome is set, so a listener hears of the backup in the failing cases as well as in the
        // good one.
        if (BackupInitalized)
            BackupInitalized();
        // The description is filled in even when the number is 0, so the rows with error number 0
        // also show that a text alone does not lead to a report.
        err.lngErrNo = m_errNo;
        err.strErrDescr = QStringLiteral("disk full");
        return m_result;
    }

private:
    bool m_result;
    qint32 m_errNo;
};

// A file that cannot be opened and an empty file both give an empty array, so a comparison proves
// something only against bytes known not to be empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the file if needed but not its folder, which has to exist. Empty bytes are allowed and
// leave a file of length zero. The file is closed when the function returns, so the next reader
// sees the full contents.
bool overwrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The bytes depend on the size alone, so a test can compare a file with a second call such as
// noise(8192) instead of keeping a copy. They begin 13, 151, 38, which is not the text an SQLite
// file starts with, so the result is not taken for a database.
QByteArray noise(int size)
{
    QByteArray bytes(size, '\0');
    // The values run from 0 to 250. The largest size used here is 16384, where the product reaches
    // about 130 million and fits an int; from about 271,000 bytes on it would overflow.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7919 + 13) % 251);
    return bytes;
}

// A catalogue with free pages, so that a compaction would rewrite it.
bool giveFreePages(const QString &catalogue)
{
    // The recursion counts from 1 to 2000, so 2000 long names go in, and deleting the IDs above 20
    // empties nearly all the pages they took. SQLite keeps such pages in the file unless
    // auto-vacuum is on, so a later compaction would show as changed bytes.
    return AppWorld::exec(catalogue,
                          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                                         "FROM n WHERE i < 2000) INSERT INTO tblInterpret "
                                         "(Interpret) SELECT printf('Artist %05d with a long "
                                         "name', i) FROM n")) &&
           AppWorld::exec(catalogue, QStringLiteral("DELETE FROM tblInterpret WHERE ID > 20"));
}

// The program's parts registered as main() does; the repair handler is
// the one global they set outside the hooks that AppWorld resets.
struct ShippedParts
{
    // Create it after the AppWorld, whose program folder it writes to, and before Form_Load(),
    // which uses the registered parts. Declared in that order, it is also destroyed before the
    // world.
    explicit ShippedParts(const AppWorld &world)
    {
        // The compaction's busy window shows the shipped animation.
        QFile::copy(QStringLiteral(TAVLIN_TEST_DATA
                                   "/../../resources/program/Ressourcen/Animation_Kompression.gif"),
                    world.programFolder() +
                        QStringLiteral("/Ressourcen/Animation_Kompression.gif"));
        ProgramParts::registerAll();
    }
    // A destructor does this because a failing QVERIFY leaves the test function at once; a reset
    // at the end of the test would be skipped and the handler would stay set for the next test.
    ~ShippedParts() { DbConnect::setRepairHandler({}); }
};

} // namespace

// QTest runs the private slots in the order they are declared, and a slot ending in _data supplies
// the rows for the slot of the same name. There is no common fixture: a test that needs a world
// makes its own as a local, so it is torn down even when a check ends the test early. Helpers
// belong in the plain private section, otherwise QTest would run them as tests.
class TestStartSequence : public QObject
{
    Q_OBJECT

private slots:
    void versionsComparedAsNumbers_data();
    void versionsComparedAsNumbers();

    void notInstalledOffersTheImport_data();
    void notInstalledOffersTheImport();
    void missingCatalogueIsAskedFor_data();
    void missingCatalogueIsAskedFor();
    void missingSettingsFileEnds();
    void databaseVersions_data();
    void databaseVersions();
    void differentLanguagesEnd();
    void firstStartShowsTheWizardWithTimersOff();
    void normalStartLoadsTheMainWindowOnce();
    void gridsAreReadWhileTheSplashWaits();
    void statusTimerStops_data();
    void statusTimerStops();
    void carriedOverSettings_data();
    void carriedOverSettings();
    void failedBackupIsReportedAndStartGoesOn_data();
    void failedBackupIsReportedAndStartGoesOn();
    void damagedSettingsFileLeavesTheCatalogueAlone();
    void damagedCatalogueIsNamedAndLeftAlone_data();
    void damagedCatalogueIsNamedAndLeftAlone();
    void unwritableFilesAreNamedBeforeTheMainWindow_data();
    void unwritableFilesAreNamedBeforeTheMainWindow();
    void startMakesGoodWhatKilledRunsLeft();

private:
    // A splash whose main window and wizard are only recorded.
    struct Run
    {
        // The callbacks installed by start() hold a reference to the Run, so it must stay in place
        // and outlive the splash, even where a test releases the splash from this pointer.
        std::unique_ptr<frmSplashScreen> splash;
        int mainWindowLoads = 0;
        int wizards = 0;
        // Sampled inside the wizard callback, because the timers are running again by the time
        // Form_Load() returns and a later look could not tell whether they had been off.
        bool timersRanDuringWizard = false;
    };
    static void start(Run &run)
    {
        run.splash = std::make_unique<frmSplashScreen>();
        // Both replacements have to be in place before Form_Load(), which may call for the wizard
        // straight away.
        run.splash->setMainWindowLoader([&run] { ++run.mainWindowLoads; });
        run.splash->setFirstStartRunner([&run] {
            ++run.wizards;
            run.timersRanDuringWizard =
                run.splash->tmrSplash->isActive() || run.splash->tmrLadestatus->isActive();
            g_objUser->setNickName(QStringLiteral("Anna"));
        });
        // The main window is loaded by a later tick of tmrSplash, not in this call. That is why
        // startupFinished() tells whether a start got through, while mainWindowLoads is still 0
        // even after a good one.
        run.splash->Form_Load();
    }
};

void TestStartSequence::versionsComparedAsNumbers_data()
{
    QTest::addColumn<QString>("mainVersion");
    QTest::addColumn<QString>("userVersion");
    // The outcome travels as an int, so the enum needs no registration as a Qt meta type to be
    // used in a test column.
    QTest::addColumn<int>("outcome");
    using O = VersionCheck::Outcome;
    QTest::newRow("same") << "2.5"
                          << "2.5" << int(O::Current);
    // A part that is absent counts as zero, so 2.5.0 and 2.5 are the same version.
    QTest::newRow("trailing zero part") << "2.5.0"
                                        << "2.5" << int(O::Current);
    QTest::newRow("main older") << "2.4"
                                << "2.5" << int(O::Older);
    QTest::newRow("settings older") << "2.5"
                                    << "2.0" << int(O::Older);
    // Part by part, 2 equals 2 and 10 is greater than 5. Compared as text or as a decimal
    // fraction, 2.10 would come out lower than 2.5 and a newer file would be offered for
    // migration.
    QTest::newRow("2.10 is newer than 2.5") << "2.10"
                                            << "2.5" << int(O::Newer);
    // The catalogue alone would give Older and the settings file alone Newer. The pair has to
    // count as Newer, because the program does not open files of a later version and a migration
    // cannot change that.
    QTest::newRow("newer wins over older") << "2.4"
                                           << "3.0" << int(O::Newer);
    QTest::newRow("empty") << ""
                           << "2.5" << int(O::Unreadable);
    QTest::newRow("text") << "2.5"
                          << "zwei" << int(O::Unreadable);
    // The empty middle part is not read as zero; the whole version counts as unreadable.
    QTest::newRow("empty part") << "2..5"
                                << "2.5" << int(O::Unreadable);
}

void TestStartSequence::versionsComparedAsNumbers()
{
    QFETCH(QString, mainVersion);
    QFETCH(QString, userVersion);
    QFETCH(int, outcome);
    QCOMPARE(int(VersionCheck::check(QStringLiteral("2.5"), mainVersion, userVersion)), outcome);
}

void TestStartSequence::notInstalledOffersTheImport_data()
{
    QTest::addColumn<bool>("haveAppPath");
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("no AppPath, refused") << false << false;
    QTest::newRow("no DB-Path, imported") << true << true;
}

void TestStartSequence::notInstalledOffersTheImport()
{
    QFETCH(bool, haveAppPath);
    QFETCH(bool, answerYes);
    // install() is left out on purpose: its entries are what this test needs to be missing.
    AppWorld world;
    QVERIFY(
        QFile::copy(kShippedReg, world.programFolder() + QStringLiteral("/Ressourcen/Tavlin.reg")));
    // Each row leaves out a different entry: one has AppPath but no DB-Path, the other DB-Path but
    // no AppPath. Either gap is enough for the program to count as not installed for this user.
    if (haveAppPath) {
        world.store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"),
                              QStringLiteral("AppPath"), QStringLiteral("{app}"));
    } else {
        world.store->setValue(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("DB-Path"),
                              QStringLiteral("Default"));
    }
    world.messages->queueAnswer(answerYes ? Answer::Yes : Answer::No);
    Run run;
    start(run);

    // Both answers end the run. A successful import does not continue the start either; its
    // settings serve the next one.
    QCOMPARE(world.exitCodes.size(), 1);
    QVERIFY(world.shown(QStringLiteral("nicht für den aktuellen User installiert")));
    QCOMPARE(run.mainWindowLoads, 0);
    QVERIFY(!run.splash->startupFinished());
    const QString dbPath =
        world.store->text(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("DB-Path"));
    if (answerYes) {
        QVERIFY(world.shown(QStringLiteral("Registryschlüssel werden nun importiert")));
        // The installation's settings are there for the next start.
        QCOMPARE(dbPath, QStringLiteral("Default"));
        // The import is recognised by WindowState, which this test never stores itself. DB-Path
        // would prove nothing in the refused row, since the test put it there.
        QCOMPARE(world.store->text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                   QStringLiteral("WindowState")),
                 QStringLiteral("0"));
    } else {
        QVERIFY(world.shown(QStringLiteral("kann für den aktuellen User nicht gestartet werden")));
        QVERIFY(!world.store->contains(AppNames::Tavlin, AppNames::ProgrammSettings,
                                       QStringLiteral("WindowState")));
    }
}

void TestStartSequence::missingCatalogueIsAskedFor_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("cancelled") << false;
    QTest::newRow("another file") << true;
}

void TestStartSequence::missingCatalogueIsAskedFor()
{
    QFETCH(bool, choose);
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    // The catalogue is moved, not deleted, so the file chooser can hand back the same sound file
    // and the start can be followed to its end.
    const QString moved = world.path(QStringLiteral("elsewhere.db"));
    QVERIFY(QFile::rename(world.dbFolder() + QStringLiteral("/Tavlin.db"), moved));
    // An empty path stands for a cancelled dialog.
    world.chosenFile = choose ? moved : QString();
    Run run;
    start(run);

    QVERIFY(world.shown(QStringLiteral("Die Tavlin - Datenbank wurde nicht gefunden.")));
    QCOMPARE(world.dialogs.size(), 1);
    QVERIFY(world.dialogs.constFirst().endsWith(QStringLiteral("(Tavlin.db)")));
    const QString dbPath =
        world.store->text(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("DB-Path"));
    if (choose) {
        QVERIFY(world.exitCodes.isEmpty());
        QVERIFY(run.splash->startupFinished());
        QCOMPARE(dbPath, moved);
        QCOMPARE(g_strMainDBPath, moved);
    } else {
        QCOMPARE(world.exitCodes.size(), 1);
        QVERIFY(world.shown(QStringLiteral("keine Datenbank ausgewählt")));
        // Cancelling leaves the stored path as it was, whereas a choice replaces it with the full
        // path of the chosen file.
        QCOMPARE(dbPath, QStringLiteral("Default"));
    }
}

void TestStartSequence::missingSettingsFileEnds()
{
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(QFile::remove(world.dbFolder() + QStringLiteral("/UserSettings.db")));
    Run run;
    start(run);

    QCOMPARE(world.exitCodes.size(), 1);
    // The single message shows that the user is not also asked for another file, unlike with a
    // missing catalogue.
    QCOMPARE(world.messages->shown.size(), 1);
    QVERIFY(world.shown(QStringLiteral("UserSettings.db ist nicht im Ordner Datenbank")));
    // The second argument stops Qt from opening the connection during the lookup. With its default
    // the check would open the database itself and then find it open.
    QVERIFY(!QSqlDatabase::database(g_conMainDB, false).isOpen());
}

void TestStartSequence::databaseVersions_data()
{
    QTest::addColumn<QString>("mainVersion");
    QTest::addColumn<QString>("userVersion");
    QTest::addColumn<bool>("migrator"); // a migration driver is registered
    QTest::addColumn<int>("answer");    // to the migration question
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("message"); // part of a message shown
    QTest::addColumn<bool>("migrationOffered");

    const int yes = int(Answer::Yes);
    const int no = int(Answer::No);
    QTest::newRow("older, migrated")
        << "2.4"
        << "2.4" << true << yes << true << "Konvertierung Ihrer Datenbank (V2.4)" << true;
    QTest::newRow("older, refused")
        << "2.4"
        << "2.5" << true << no << false << "Konvertierung Ihrer Datenbank abgebrochen" << true;
    // The user agrees to the migration here, but nothing is registered to carry it out, so the
    // start has to end with an error message instead of going on with the old files.
    QTest::newRow("older, no driver")
        << "2.2"
        << "2.2" << false << yes << false << "sind Fehler aufgetreten" << true;
    QTest::newRow("newer catalogue")
        << "2.6"
        << "2.5" << true << yes << false << "neuere Version der Datenbank (V2.6)" << false;
    // The catalogue is current, so the message has to name 2.10, the version of the file that is
    // actually too new.
    QTest::newRow("newer settings named")
        << "2.5"
        << "2.10" << true << yes << false << "neuere Version der Datenbank (V2.10)" << false;
    QTest::newRow("unreadable") << ""
                                << "2.5" << true << yes << false << "konnte nicht gelesen werden"
                                << false;
}

void TestStartSequence::databaseVersions()
{
    QFETCH(QString, mainVersion);
    QFETCH(QString, userVersion);
    QFETCH(bool, migrator);
    QFETCH(int, answer);
    QFETCH(bool, starts);
    QFETCH(QString, message);
    QFETCH(bool, migrationOffered);
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases(mainVersion, userVersion));
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    QStringList migrations;
    if (migrator) {
        AppHooks::setMigrator([&migrations](const QString &main, const QString &user,
                                            const QString &program, ErrPair &, bool firstStart) {
            // Each call is recorded as one string, for example "2.4>2.4>2.5", with "!" added on a
            // first start. The expected string has no "!", so the comparison also checks that a
            // user with a nickname is not treated as new.
            migrations << main + QLatin1Char('>') + user + QLatin1Char('>') + program +
                              (firstStart ? QStringLiteral("!") : QString());
            // The files are not touched and still hold the old version, so a start that goes on
            // from here does so on the strength of this result.
            return true;
        });
    }
    world.messages->queueAnswer(Answer(answer)); // migration question or the first message
    world.messages->queueAnswer(Answer::No);     // "open another database next time?"
    Run run;
    start(run);

    QVERIFY2(world.shown(message), qPrintable(world.shownTexts().join(QStringLiteral("\n---\n"))));
    QCOMPARE(world.shown(QStringLiteral("Drücken Sie Ja um Ihre Datenbank")), migrationOffered);
    QCOMPARE(run.splash->startupFinished(), starts);
    QCOMPARE(world.exitCodes.size(), starts ? 0 : 1);
    if (starts)
        QCOMPARE(migrations, QStringList{mainVersion + QLatin1Char('>') + userVersion +
                                         QStringLiteral(">2.5")});
    else if (!migrationOffered)
        QVERIFY(migrations.isEmpty());
    // A newer file is never updated or replaced from here; the user is told
    // which one it is.
    if (message.startsWith(QStringLiteral("neuere"))) {
        QVERIFY(!world.shown(QStringLiteral("Download")));
        // Of the two rows with a newer file, only one has 2.6 as the catalogue's version; in the
        // other the settings file is the newer one and has to be named.
        const QString file = mainVersion == QStringLiteral("2.6")
                                 ? QStringLiteral("Tavlin.db")
                                 : QStringLiteral("UserSettings.db");
        QVERIFY(world.shown(file));
    }
}

void TestStartSequence::differentLanguagesEnd()
{
    AppWorld world;
    world.install();
    // The third argument is the catalogue's language and the fourth that of the settings file, as
    // the message expected below shows: DE for UserSettings.db and EN for Tavlin.db.
    QVERIFY(world.makeDatabases(QStringLiteral("2.5"), QStringLiteral("2.5"),
                                Schema::Language::English, Schema::Language::German));
    world.messages->queueAnswer(Answer::Ok);
    world.messages->queueAnswer(Answer::Yes); // open another database next time
    // The test does not create this file. The path is only stored for the next start, not opened
    // in this one.
    world.chosenFile = world.path(QStringLiteral("other/Tavlin.db"));
    Run run;
    start(run);

    QVERIFY(world.shown(QStringLiteral("(UserSettings.db [DE] / Tavlin.db [EN]) unterscheiden")));
    QCOMPARE(world.exitCodes.size(), 1);
    QVERIFY(!run.splash->startupFinished());
    QCOMPARE(
        world.store->text(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("DB-Path")),
        world.chosenFile);
}

void TestStartSequence::firstStartShowsTheWizardWithTimersOff()
{
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    // No nickname has been stored at this point, which is what makes this a first start.
    Run run;
    start(run);

    QCOMPARE(run.wizards, 1);
    QVERIFY(!run.timersRanDuringWizard);
    QVERIFY(run.splash->startupFinished());
    QVERIFY(run.splash->tmrSplash->isActive());
    QVERIFY(world.messages->shown.isEmpty());
    // The installer's placeholder gave way to the real folders.
    for (const QString &section : {QStringLiteral("Tavlin V2"), QStringLiteral("Varnel")}) {
        QCOMPARE(world.store->text(AppNames::Krondel, section, QStringLiteral("AppPath")),
                 world.programFolder());
        QCOMPARE(world.store->text(AppNames::Krondel, section, QStringLiteral("LogPath")),
                 world.dataFolder() + QStringLiteral("/Log"));
    }
}

void TestStartSequence::normalStartLoadsTheMainWindowOnce()
{
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    Run run;
    start(run);

    QCOMPARE(run.wizards, 0);
    QVERIFY2(world.messages->shown.isEmpty(),
             qPrintable(world.shownTexts().join(QLatin1Char('|'))));
    QVERIFY(world.exitCodes.isEmpty());
    QCOMPARE(g_strMainDBPath, world.dbFolder() + QStringLiteral("/Tavlin.db"));
    QCOMPARE(g_strDBLanguage, QStringLiteral("DE"));
    QCOMPARE(g_objUser->NickName(), QStringLiteral("Anna"));
    QVERIFY(run.splash->tmrSplash->isActive());
    QVERIFY(run.splash->tmrLadestatus->isActive());

    // The splash deletes itself when it unloads, so the unique_ptr has to give it up first or it
    // would be deleted twice. The QPointer turns null on deletion, which the last check waits for,
    // and run stays alive because the loader still counts in it.
    QPointer<frmSplashScreen> splash = run.splash.release();
    splash->tmrSplash_Timer();
    splash->tmrSplash_Timer(); // a late tick while the splash goes
    QCOMPARE(run.mainWindowLoads, 1);
    QVERIFY(!splash->tmrSplash->isActive());
    // The deletion comes through the event loop, so the check has to keep processing events. Until
    // then the object still exists, which is why its timer could be read just above.
    QTRY_VERIFY(splash.isNull()); // unloaded
}

namespace {

// Every statement on the video list the engine runs, in order, between the
// test's own marks.
int recordVideoStatement(unsigned, void *events, void *stmt, void *)
{
    // The context pointer is the test's own list, so statements and marks end up in one sequence
    // and their order can be compared. The text is the statement as prepared, with its parameters
    // not filled in.
    const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt)));
    // A plain substring match, so statements on tblVideoMain are recorded as well as those on the
    // VideoMain view. A read that bypassed the view would therefore also show up after the wait.
    if (sql.contains(QLatin1String("VideoMain"), Qt::CaseInsensitive))
        static_cast<QStringList *>(events)->append(QStringLiteral("read: ") + sql);
    return 0;
}

} // namespace

void TestStartSequence::gridsAreReadWhileTheSplashWaits()
{
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    QVERIFY(AppWorld::exec(world.dbFolder() + QStringLiteral("/Tavlin.db"),
                           QStringLiteral("INSERT INTO tblVideoMain (Filmtitel) VALUES "
                                          "('Metropolis')")));
    ShippedParts parts(world);
    // start() is not used here because the real main window has to be loaded. The splash is a
    // plain heap object since it deletes itself after the wait.
    QPointer<frmSplashScreen> splash = new frmSplashScreen();
    splash->Form_Load();
    QVERIFY(splash->startupFinished());
    // The modules are chosen after Form_Load() but before events are processed, because the grids
    // are read during that processing and depend on which modules are active.
    g_objUser->setVideoModuleIsActive(true);
    g_objUser->setDVDArchivIsActive(false);
    // The wait ends when the test says so.
    splash->tmrSplash->stop();

    QStringList events;
    sqlite3 *h = SqliteLayer::handle(QSqlDatabase::database(g_conMainDB));
    QVERIFY(h);
    // Tracing belongs to one connection, so this sees what runs on the main connection and nothing
    // else. It has to be on before events are processed, or the early reads would be missed.
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, recordVideoStatement, &events);
    // This pass over the event loop does the preloading: the rows have to be read here, before the
    // first mark is written.
    QCoreApplication::processEvents(); // the splash is up and waits
    QVERIFY(splash->isVisible());
    QPointer<frmTavlin> w;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<frmTavlin *>(top)) {
            w = main;
            // A main window that already exists must stay hidden while the splash waits. It is
            // looked up again after the tick, so the test does not depend on when it was created.
            QVERIFY(!main->isVisible());
        }
    }
    events << QStringLiteral("wait over");
    splash->tmrSplash_Timer();
    events << QStringLiteral("main window shown");
    // Tracing has to end before the function does, because the callback writes to a local list and
    // the connection lives on.
    sqlite3_trace_v2(h, 0, nullptr, nullptr);

    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<frmTavlin *>(top))
            w = main;
    }
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTRY_VERIFY(splash.isNull());
    // The video grid read its rows while the splash waited (the list gives
    // the first whole match), and nothing on the list was read afterwards.
    const qsizetype waitOver = events.indexOf(QStringLiteral("wait over"));
    // The expression has to match a whole entry, and VideoMain has to follow FROM directly. A read
    // of tblVideoMain therefore does not count as the grid's own query.
    const qsizetype firstRead =
        events.indexOf(QRegularExpression(QStringLiteral("read: SELECT .* FROM VideoMain\\b.*")));
    QVERIFY2(firstRead >= 0 && firstRead < waitOver, qPrintable(events.join(QLatin1Char('\n'))));
    // From the first mark on, the list may hold the two marks and nothing between or after them,
    // so a single late read makes this fail.
    QCOMPARE(events.mid(waitOver),
             (QStringList{QStringLiteral("wait over"), QStringLiteral("main window shown")}));
    w->close();
}

void TestStartSequence::statusTimerStops_data()
{
    QTest::addColumn<bool>("autoSearch");
    QTest::addColumn<int>("lastStep");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no update search") << false << 8 << "Datenbestand abrufen .....";
    QTest::newRow("update search") << true << 11 << "Updatesuche (Software/Datenbank) ...";
}

void TestStartSequence::statusTimerStops()
{
    QFETCH(bool, autoSearch);
    QFETCH(int, lastStep);
    QFETCH(QString, caption);
    AppWorld world;
    // Form_Load() is not called here, so the test has to create the user whose update setting
    // decides how far the status steps go.
    g_objUser = std::make_unique<User>();
    g_objUser->setAutoSearchUpdateTavlin(autoSearch);
    frmSplashScreen splash;
    splash.EnableTimers(true);
    // The limit of 20 lies above both expected last steps, 8 and 11, so a timer that never stops
    // fails the comparison below instead of hanging the test.
    for (int i = 0; i < 20 && splash.tmrLadestatus->isActive(); ++i)
        splash.tmrLadestatus_Timer();
    QCOMPARE(splash.ladestatusStep(), lastStep);
    QCOMPARE(splash.lblLadestatus->text(), caption);
    // The bar ends at 8 in both rows: the further steps up to 11 during the update search change
    // the caption but leave the bar where it is.
    QCOMPARE(splash.prgLadestatus->value(), 8);
}

void TestStartSequence::carriedOverSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("value");
    QTest::newRow("False and another name") << "AutoLoadCDCoverAndEAN=False|Other=1" << false;
    QTest::newRow("a number") << "Other=x|AutoLoadCDCoverAndEAN=0" << false;
    // The text is not a Boolean, so it is ignored and the setting keeps the value it had, which is
    // true.
    QTest::newRow("no Boolean text keeps the setting") << "AutoLoadCDCoverAndEAN=perhaps" << true;
    // Splitting at the bars leaves empty pieces at the end; they must not stop the setting before
    // them from being applied.
    QTest::newRow("empty piece after the setting") << "AutoLoadCDCoverAndEAN=0||" << false;
}

void TestStartSequence::carriedOverSettings()
{
    QFETCH(QString, stored);
    QFETCH(bool, value);
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    world.store->setValue(AppNames::Tavlin, AppNames::StartSettings,
                          QStringLiteral("tmpMigrateSettings"), stored);
    Run run;
    start(run);

    QVERIFY(run.splash->startupFinished());
    QCOMPARE(g_objUser->AutoLoadCDCoverAndEAN(), value);
    // The entry is removed once it has been read, even when its value could not be used, so it
    // cannot override a later change at the next start.
    QVERIFY(!world.store->contains(AppNames::Tavlin, AppNames::StartSettings,
                                   QStringLiteral("tmpMigrateSettings")));
}

void TestStartSequence::failedBackupIsReportedAndStartGoesOn_data()
{
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("errNo");
    QTest::addColumn<bool>("reported");
    QTest::newRow("error") << false << 5 << true;
    QTest::newRow("stopped with its own message") << false << 0 << false;
    QTest::newRow("done") << true << 0 << false;
}

void TestStartSequence::failedBackupIsReportedAndStartGoesOn()
{
    QFETCH(bool, result);
    QFETCH(int, errNo);
    QFETCH(bool, reported);
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    AppHooks::setBackupFactory(
        [result, errNo] { return std::make_unique<FakeBackup>(result, errNo); });
    Run run;
    start(run);

    QCOMPARE(world.shown(QStringLiteral("Das geplante Backup konnte nicht durchgeführt werden!")),
             reported);
    QVERIFY(run.splash->startupFinished());
    // The status text of the backup step is there in every row, whether the backup succeeded or
    // not.
    QCOMPARE(run.splash->lblLadestatus->text(), QStringLiteral("Backups werden ausgeführt"));
    QVERIFY(world.exitCodes.isEmpty());
}

void TestStartSequence::damagedSettingsFileLeavesTheCatalogueAlone()
{
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    const QString catalogue = world.dbFolder() + QStringLiteral("/Tavlin.db");
    const QString settings = world.dbFolder() + QStringLiteral("/UserSettings.db");
    QVERIFY(giveFreePages(catalogue));
    QVERIFY(overwrite(settings, noise(8192)));
    // Taken after the free pages were made, so the comparison below reacts to a rewrite by the
    // start and not to the test's own preparation.
    const QByteArray catalogueBefore = fileBytes(catalogue);
    ShippedParts parts(world);
    Run run;
    start(run);

    // The repair compacts both files together or neither: the sound
    // catalogue is not rewritten on its own.
    QCOMPARE(fileBytes(catalogue), catalogueBefore);
    QCOMPARE(fileBytes(settings), noise(8192));
    // Hidden files are listed too, so a temporary file left over from the abandoned repair would
    // be noticed.
    QCOMPARE(QDir(world.dbFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("Tavlin.db"), QStringLiteral("UserSettings.db")}));
    QCOMPARE(world.exitCodes.size(), 1);
    QCOMPARE(run.mainWindowLoads, 0);
    const QStringList texts = world.shownTexts();
    const QString named = QStringLiteral("Datei: ") + settings + QLatin1Char('\n') +
                          DbDiagnosis::describe(DbDiagnosis::Fault::NotADatabase);
    // Three messages in a fixed order: the repair is announced, the repair has failed, the program
    // closes. Each has to name the settings file and its fault.
    QVERIFY2(texts.size() == 3, qPrintable(texts.join(QStringLiteral("\n---\n"))));
    QVERIFY(texts.at(0).contains(named));
    QVERIFY(texts.at(0).contains(QStringLiteral("Datenbankkompression starten")));
    QVERIFY(texts.at(1).startsWith(QStringLiteral("Die Datenbank konnte aufgrund folgenden "
                                                  "Fehlers nicht repariert")));
    QVERIFY(texts.at(1).contains(named));
    QVERIFY(texts.at(2).startsWith(QStringLiteral("Tavlin kann diese Datenbank nicht öffnen")));
    QVERIFY(texts.at(2).contains(named));
    // No pointer to documents that do not exist; another catalogue would
    // not help with a damaged settings file, so none is offered.
    QVERIFY(!texts.join(QLatin1Char('|')).contains(QStringLiteral("ReadMe")));
    QVERIFY(!world.shown(QStringLiteral("eine andere Datenbank öffnen")));
}

void TestStartSequence::damagedCatalogueIsNamedAndLeftAlone_data()
{
    QTest::addColumn<bool>("truncated");
    QTest::addColumn<bool>("backups");
    QTest::newRow("truncated, backups kept") << true << true;
    QTest::newRow("random bytes, backups kept") << false << true;
    QTest::newRow("random bytes, no backup folder") << false << false;
}

void TestStartSequence::damagedCatalogueIsNamedAndLeftAlone()
{
    QFETCH(bool, truncated);
    QFETCH(bool, backups);
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    const QString catalogue = world.dbFolder() + QStringLiteral("/Tavlin.db");
    const QString backupFolder = world.path(QStringLiteral("backups"));
    if (backups) {
        QVERIFY(QDir().mkpath(backupFolder));
        // Only the first two are finished copies of the catalogue, and the later of them has to be
        // named. The settings copy and the unfinished .part file carry still later dates, so a
        // search by date alone would pick the wrong file.
        for (const char *name : {"2026.03.01_Tavlin.db", "2026.11.30_Tavlin.db",
                                 "2026.12.01_UserSettings.db", "2026.12.02_Tavlin.db.part"})
            QVERIFY(overwrite(backupFolder + QLatin1Char('/') + QLatin1String(name), "x"));
        QVERIFY(
            AppWorld::exec(world.dbFolder() + QStringLiteral("/UserSettings.db"),
                           QStringLiteral("UPDATE tblBackupSettings SET BackupVerzeichnis = '") +
                               backupFolder + QStringLiteral("' WHERE ID = 1")));
    }
    const QByteArray sound = fileBytes(catalogue);
    // Half a file keeps its valid SQLite header but is shorter than the header says: of 32768
    // bytes, 16384 remain. It is therefore reported as truncated, while noise has no valid header
    // and is reported as not a database.
    QVERIFY(overwrite(catalogue, truncated ? sound.left(sound.size() / 2) : noise(16384)));
    const QByteArray damaged = fileBytes(catalogue);
    world.messages->queueAnswer(Answer::Ok);  // the repair announced
    world.messages->queueAnswer(Answer::Ok);  // the repair failed
    world.messages->queueAnswer(Answer::Ok);  // Tavlin closes
    world.messages->queueAnswer(Answer::Yes); // open another database next time
    world.chosenFile = world.path(QStringLiteral("other/Tavlin.db"));
    ShippedParts parts(world);
    Run run;
    start(run);

    QCOMPARE(fileBytes(catalogue), damaged);
    QCOMPARE(world.exitCodes.size(), 1);
    QCOMPARE(run.mainWindowLoads, 0);
    const QString named = QStringLiteral("Datei: ") + catalogue + QLatin1Char('\n') +
                          DbDiagnosis::describe(truncated ? DbDiagnosis::Fault::Truncated
                                                          : DbDiagnosis::Fault::NotADatabase);
    const QStringList texts = world.shownTexts();
    QCOMPARE(texts.size(), 4);
    QVERIFY2(texts.at(0).contains(named), qPrintable(texts.at(0)));
    QVERIFY(texts.at(1).startsWith(QStringLiteral("Die Datenbank konnte aufgrund folgenden "
                                                  "Fehlers nicht repariert")));
    QVERIFY(texts.at(1).contains(named));
    QVERIFY(texts.at(2).contains(named));
    const QString newest = QStringLiteral("Die neueste Sicherung dieser Datei liegt hier:\n") +
                           backupFolder + QStringLiteral("/2026.11.30_Tavlin.db");
    // The newest copy has to be named exactly when there are backups. Without them, the next check
    // also rules out any mention of a backup.
    QCOMPARE(texts.at(2).contains(newest), backups);
    QVERIFY(!texts.at(2).contains(QStringLiteral("Sicherung")) || backups);
    // The way out of the empty catalogue: another one at the next start.
    QVERIFY(texts.at(3).contains(QStringLiteral("eine andere Datenbank öffnen")));
    QCOMPARE(
        world.store->text(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("DB-Path")),
        world.chosenFile);
}

void TestStartSequence::unwritableFilesAreNamedBeforeTheMainWindow_data()
{
    QTest::addColumn<QString>("readOnly"); // relative to the database folder
    QTest::addColumn<bool>("folder");
    QTest::newRow("catalogue") << QStringLiteral("Tavlin.db") << false;
    QTest::newRow("settings") << QStringLiteral("UserSettings.db") << false;
    QTest::newRow("database folder") << QString() << true;
}

void TestStartSequence::unwritableFilesAreNamedBeforeTheMainWindow()
{
    QFETCH(QString, readOnly);
    QFETCH(bool, folder);
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    const QString path = folder ? world.dbFolder() : world.dbFolder() + QLatin1Char('/') + readOnly;
    QFile::Permissions rights = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // A folder also needs the execute right, or the files inside could not be reached at all and
    // would look missing instead of read-only.
    if (folder)
        rights |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(path, rights));

    Run run;
    {
        // On Unix the root user can write despite these permission bits, so the start runs inside
        // this scope and the test stops if it could not be set up. The block ends the scope before
        // the rights are given back.
        UnprivilegedScope scope(world.path(QString()));
        QVERIFY(scope.ok());
        start(run);
    }
    // The write right is restored before the checks, since a failing check returns at once and
    // files in a read-only folder cannot be deleted afterwards.
    QVERIFY(QFile::setPermissions(path, rights | QFile::WriteOwner));

    QVERIFY2(!world.messages->shown.isEmpty(), "no message");
    const auto &first = world.messages->shown.first();
    QCOMPARE(first.icon, MessageService::Icon::Warning);
    // Only the heading and the line after it are compared, so the affected path has to come first
    // while the rest of the wording stays free.
    QCOMPARE(first.text.split(QLatin1Char('\n')).mid(0, 2),
             (QStringList{QStringLiteral("Tavlin kann in die folgenden Dateien oder Ordner nicht "
                                         "schreiben:"),
                          path}));
    // Told before anything else, and the start goes on to the main window.
    QCOMPARE(run.mainWindowLoads, 0);
    QVERIFY(world.exitCodes.isEmpty());
    QVERIFY(run.splash->startupFinished());
}

void TestStartSequence::startMakesGoodWhatKilledRunsLeft()
{
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    const QString userFile = world.dbFolder() + QStringLiteral("/UserSettings.db");

    // A web-site export killed while it swapped its site in.
    const QString site = world.path(QStringLiteral("site"));
    const QString build = site + QStringLiteral("/.tavlin-export-k1ll3d");
    const QMap<QString, QByteArray> newSite = {{QStringLiteral("Index_01.html"), "new page"},
                                               {QStringLiteral("Covers/2.jpg"), "new cover"}};
    // The two sets differ in each way that matters: Index_01.html is in both and has to be
    // replaced, Index_02.html and the old cover have to go, and the new cover has to arrive.
    const QMap<QString, QByteArray> oldSite = {{QStringLiteral("Index_01.html"), "old page"},
                                               {QStringLiteral("Index_02.html"), "old page 2"},
                                               {QStringLiteral("Covers/1.jpg"), "old cover"}};
    const auto put = [](const QString &folder, const QMap<QString, QByteArray> &files) {
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            // Names such as Covers/1.jpg lie in a subfolder, and overwrite() does not create
            // folders.
            QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + it.key()).absolutePath());
            QVERIFY(overwrite(folder + QLatin1Char('/') + it.key(), it.value()));
        }
    };
    put(site, oldSite);
    put(build, newSite);
    QVERIFY(SiteSwap::markBuild(build));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The stop point is set in the child's environment only, so the start this process runs later
    // is not stopped. The rest is copied from the system, so the child finds the same libraries.
    env.insert(QStringLiteral("TAVLIN_STOP_AT"), QStringLiteral("siteswap.item:2"));
    child.setProcessEnvironment(env);
    // The child is this same executable. With the program name, the flag and three paths it gets
    // the five arguments that main() checks for.
    child.start(
        QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(SwapChildFlag), site, build, world.path(QStringLiteral("common"))});
    QVERIFY(child.waitForFinished(30000));
    // A normal exit would mean that the swap ran to its end or failed cleanly, and there would be
    // nothing half done for the start to repair.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // Since then the audio file dialogs moved the remembered folder.
    QVERIFY(AppWorld::exec(userFile, QStringLiteral("UPDATE tblUserSettings SET LastOpenPathAudio "
                                                    "= '") +
                                         world.path(QStringLiteral("music")) +
                                         QStringLiteral("' WHERE ID = 1")));

    // A compaction killed before its record.
    QVERIFY(overwrite(world.dbFolder() + QStringLiteral("/TavlinTemp.db"), noise(8192)));
    QVERIFY(overwrite(world.dbFolder() + QStringLiteral("/UserSettingsTemp.db"), noise(4096)));
    QVERIFY(overwrite(world.dbFolder() + QStringLiteral("/Tavlin.db.Ab3dE9"), QByteArray()));

    // A weekly backup killed between its renames the day before.
    const QString backups = world.path(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(backups));
    // One complete set and one catalogue copy without its settings file, as left when a backup is
    // killed between its two renames.
    for (const char *name :
         {"2026.11.30_Tavlin.db", "2026.11.30_UserSettings.db", "2026.12.09_Tavlin.db"})
        QVERIFY(overwrite(backups + QLatin1Char('/') + QLatin1String(name), noise(4096)));
    QVERIFY(AppWorld::exec(userFile, QStringLiteral("UPDATE tblBackupSettings SET "
                                                    "BackupVerzeichnis = '") +
                                         backups +
                                         QStringLiteral("', Intervall = 7, BackupMax = 10, "
                                                        "Verfahren = 0 WHERE ID = 1")));
    // The clock stands ten days after the complete set and one day after the lone copy. With an
    // interval of 7 a backup is due only if the lone copy is not counted, so the two new files
    // show which one the start went by.
    DBBackupWizzard::setClock([] { return QDate(2026, 12, 10); });
    // The clock is global, so it is reset by a guard that also runs when a check ends the test
    // early.
    const auto clockBack = qScopeGuard([] { DBBackupWizzard::setClock({}); });

    ShippedParts parts(world);
    Run run;
    start(run);

    QVERIFY2(world.messages->shown.isEmpty(),
             qPrintable(world.shownTexts().join(QLatin1Char('|'))));
    // The interrupted swap is carried through to the new site, not rolled back to the old one.
    QCOMPARE(filesBelow(site), newSite);
    QCOMPARE(SiteSwap::pendingTargets(), QStringList());
    for (const char *left : {"TavlinTemp.db", "UserSettingsTemp.db", "Tavlin.db.Ab3dE9"})
        QVERIFY2(!QFileInfo::exists(world.dbFolder() + QLatin1Char('/') + QLatin1String(left)),
                 left);
    // The killed backup's lone catalogue copy is kept; it counts as no set,
    // so the backup of the day is made.
    QCOMPARE(
        QDir(backups).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{QStringLiteral("2026.11.30_Tavlin.db"),
                     QStringLiteral("2026.11.30_UserSettings.db"),
                     QStringLiteral("2026.12.09_Tavlin.db"), QStringLiteral("2026.12.10_Tavlin.db"),
                     QStringLiteral("2026.12.10_UserSettings.db")}));
    QVERIFY(run.splash->startupFinished());
}

// Written out in place of QTEST_MAIN because the child's case has to branch off before QTest sees
// the arguments.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The count is tested first, so argv[1] to argv[4] are read only when they exist.
    if (argc == 5 && std::strcmp(argv[1], SwapChildFlag) == 0)
        return runSwapChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QString::fromLocal8Bit(argv[4]));
    TestStartSequence test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startsequence.moc"
