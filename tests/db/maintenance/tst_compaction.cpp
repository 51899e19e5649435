/*
 * Runs the compaction of a catalogue and its user settings file and then checks the files, the
 * messages, the log and the progress window. init gives each test a fresh CatalogueFolder, the
 * test damages, thins or interrupts its files, and cleanup drops the folder and the global
 * handlers. Faults and a lack of space are injected through hooks, and a HostLog stands in for the
 * main window and records what a command calls. The executable is also its own helper: main looks
 * at the arguments first, so a test can start it again as a process that is killed, renames over a
 * catalogue or acts as a second copy.
 */
#include "../secondcopy.h"
#include "app/windows/busycompressionwindow.h"
#include "controls/ctlzintra.h"
#include "db/filediagnosis.h"
#include "db/enginecopy.h"
#include "db/maintenance/compaction.h"
#include "db/maintenance/mainwindowhost.h"
#include "maintenancetestsupport.h"
#include "support/fifo.h"
#include "support/smalldisk.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

#include <cstring>
#include <unistd.h>

using DbMaintenance::Phase;

namespace {

// main compares these flags with the first argument before the test framework sees the command
// line. Each flag is followed by two more arguments, which makes argc 4; with another count the
// flag is not recognised and the normal test run starts.
const char *const ChildFlag = "--compaction-child";
const char *const RenameFlag = "--rename-over";

// What the compaction of earlier versions did: a copy of the catalogue
// renamed over it, by a connection of this program's holding it open
// ("own") or not ("none").
int renameOver(const char *file, const char *mode)
{
    // Stays null in the "none" mode, where no connection is opened. The sqlite3_close at the end
    // then does nothing, so both modes can share the same way out.
    sqlite3 *db = nullptr;
    // Opening alone is not enough: SQLite puts off reading the file until the first statement. The
    // query on sqlite_master makes the connection really use the catalogue before the rename is
    // tried.
    if (std::strcmp(mode, "own") == 0 &&
        (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
         sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
             SQLITE_OK))
        return 2;
    // QFile::copy never overwrites, so a ".new" file that is already there ends the run with 3.
    // The exit codes 2, 3 and 4 tell a failed open, copy and rename apart.
    const QString copy = QString::fromLocal8Bit(file) + QStringLiteral(".new");
    if (!QFile::copy(QString::fromLocal8Bit(file), copy))
        return 3;
    // std::rename replaces an existing target on POSIX systems, where QFile::rename would refuse.
    // The connection is closed only after this call, because in the "own" mode the file has to be
    // held while the rename happens.
    const int rc = std::rename(QFile::encodeName(copy).constData(), file);
    sqlite3_close(db);
    return rc == 0 ? 0 : 4;
}

// The compacting child: the repair compaction of the two files, as the
// start runs it, in a process that a stop point may kill.
int runChild(const QString &mainFile, const QString &userFile)
{
    // The child shares no memory with the test that started it, so it sets up its own services and
    // both global paths. CompressDataBase takes no arguments and would otherwise not know the
    // test's folder.
    DbTestServices services;
    g_strDBFolder = QFileInfo(userFile).absolutePath();
    g_strMainDBPath = mainFile;
    setSystemBeepHandler([] {});
    CompressDataBase();
    // Reached only when no stop point ended the process. The parent then sees a normal exit, and
    // compactionKilledAt returns false.
    return 0;
}

// What lies in a folder besides the two catalogue files.
QStringList othersIn(const QString &folder)
{
    // On Unix the System filter adds entries that are not regular files, such as a FIFO. The test
    // that puts a FIFO in the record's place needs it, or the renamed FIFO would be missing from
    // the list. Subfolders are not listed.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QStringLiteral("Tavlin.db"));
    names.removeAll(QStringLiteral("UserSettings.db"));
    return names;
}

// Copies the files of the top level and leaves subfolders out. Hidden and special entries are
// listed too, so the record, the waiting copies and the kept originals of an interrupted swap all
// come along.
void copyFiles(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
}

// Opening with WriteOnly empties an existing file first, so afterwards the file holds exactly
// these bytes. That is how a test cuts a good copy down to its first third or half.
void putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// SQLite answers with the single word "ok" for a sound database and with a list of problems
// otherwise, so callers compare the result with "ok".
QString integrityOf(const QString &file)
{
    return valueOn(file, QStringLiteral("PRAGMA integrity_check")).toString();
}

// Adds and drops a table of junk, so that the file holds free pages.
bool thinUserFile(const QString &file)
{
    return execOn(file, {QStringLiteral("CREATE TABLE junk (x)"),
                         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                                        "FROM n WHERE i < 200) INSERT INTO junk SELECT "
                                        "randomblob(4000) FROM n"),
                         QStringLiteral("DROP TABLE junk")});
}

} // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name and
// the ending _data. One object serves the whole run, so anything that must not pass from one row
// to the next is made in init and dropped in cleanup.
class TestCompaction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void compactionShrinksAndKeepsEveryRow();
    void failureInAnyPhaseLeavesTheOriginal_data();
    void failureInAnyPhaseLeavesTheOriginal();
    void damagedFileIsReportedAndLeftAlone();
    void freeSpaceDecides_data();
    void freeSpaceDecides();
    void networkDriveIsNoticedAndTheRunGoesOn();
    void leftoverTemporariesAreRemoved_data();
    void leftoverTemporariesAreRemoved();
    void commandClosesCompactsReopensAndReinitialises();
    void commandOnAFileInUseTellsTheUserAndReopens();
    void refusedCommandStillReopens();
    void archiveCommandShowsOneRow();
    void dbConnectRepairRunsThisCompaction();
    void killBetweenTheRenamesIsCompletedAtNextStart_data();
    void killBetweenTheRenamesIsCompletedAtNextStart();
    void killBeforeTheRecordLeavesNothingAfterNextStart_data();
    void killBeforeTheRecordLeavesNothingAfterNextStart();
    void repairOnAFullDiskSaysTheDiskIsFull();
    void recordOfACopiedFolderLeavesTheFirstCatalogueWhole();
    void damagedCopyPutsTheOriginalsBack();
    void commitAfterTheSnapshotIsNeverWrittenOver_data();
    void commitAfterTheSnapshotIsNeverWrittenOver();
    void secondCopyRunningLosesNothing_data();
    void secondCopyRunningLosesNothing();
    void renameOverAHeldCatalogueEndsTheProgram_data();
    void renameOverAHeldCatalogueEndsTheProgram();
    void damagedRecordIsKeptAsideAndTheCleanUpGoesOn_data();
    void damagedRecordIsKeptAsideAndTheCleanUpGoesOn();

private:
    // What a command did to its main window, in order. The tests compare the whole lists, so an
    // extra, missing or swapped call fails as well.
    struct HostLog
    {
        QStringList calls;
        QStringList statuses;
        // Starts as false, so a command that never calls init fails the check just like one that
        // calls init before both connections are open again.
        bool openAtInit = false;
    };
    // The callbacks keep a reference to the log, which must outlive the returned host and the
    // command that uses it. With closeForReal false the close is logged but the connections stay
    // open, which imitates a main window that cannot let go of the files.
    MainWindowHost host(HostLog &log, bool closeForReal = true);
    // Compacts the folder's files in a child process that is killed at the
    // stop point; true when it ended there.
    bool compactionKilledAt(const QString &stopAt) const;
    // Leaves what an earlier version's swap of the two files left when it
    // was killed after `renamed` of its renames: the record, the checked
    // copies still waiting and the links to the originals.
    bool leaveInterruptedSwap(int renamed) const;

    // Holds the two database files of the current row, and also gives access to the messages and
    // the log text that the tests read.
    std::unique_ptr<CatalogueFolder> m_folder;
};

// Returns true only when the child crashed within 60 seconds. A normal exit means the stop point
// was never reached, and a timeout counts as a failure too; QProcess then kills the child when it
// goes out of scope.
bool TestCompaction::compactionKilledAt(const QString &stopAt) const
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set in the child's environment alone, so a compaction in the test process is not stopped.
    // The rest of the environment is passed on, since the child needs the same library and
    // platform settings to start.
    env.insert(QStringLiteral("TAVLIN_STOP_AT"), stopAt);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(ChildFlag), m_folder->mainFile(), m_folder->userFile()});
    return child.waitForFinished(60000) && child.exitStatus() == QProcess::CrashExit;
}

// Builds the state step by step in the order of a swap: both checked copies and the links to the
// originals, then the record, then the renames. With renamed at 1 the catalogue is already the
// compacted copy while UserSettingsTemp.db still waits; at 2 both copies are in place and only the
// record and the originals remain.
bool TestCompaction::leaveInterruptedSwap(int renamed) const
{
    const QString files[] = {m_folder->mainFile(), m_folder->userFile()};
    const QString copies[] = {QStringLiteral("TavlinTemp.db"),
                              QStringLiteral("UserSettingsTemp.db")};
    const QString originals[] = {QStringLiteral("Tavlin.db.Orig01"),
                                 QStringLiteral("UserSettings.db.Orig02")};
    QJsonArray entries;
    for (int i = 0; i < 2; ++i) {
        const QString copy = m_folder->folder() + QLatin1Char('/') + copies[i];
        const QString original = m_folder->folder() + QLatin1Char('/') + originals[i];
        ErrPair err;
        // A hard link gives the original a second name without copying it. When the first name is
        // removed further down, the content lives on under the second. link fails if that name
        // exists already, and the method then returns false.
        if (!DbMaintenance::writeCheckedCopy(files[i], copy, err) ||
            ::link(QFile::encodeName(files[i]).constData(),
                   QFile::encodeName(original).constData()) != 0)
            return false;
        // The entries carry the folder's path and not bare names. A record copied into another
        // folder therefore still points at the files of this one, which the test with the copied
        // folder builds on.
        entries.append(QJsonObject{{QStringLiteral("file"), files[i]},
                                   {QStringLiteral("temp"), copy},
                                   {QStringLiteral("original"), original}});
    }
    QFile record(m_folder->folder() + QStringLiteral("/Tavlin_Compaction.json"));
    if (!record.open(QIODevice::WriteOnly) ||
        record.write(QJsonDocument(QJsonObject{{QStringLiteral("files"), entries}}).toJson()) < 0)
        return false;
    // Closing writes out what QFile still buffers, so the record is complete on disk before the
    // first file is renamed.
    record.close();
    for (int i = 0; i < renamed; ++i) {
        // QFile::rename does not replace an existing file, so the old one has to go first. Its
        // content is not lost, because the link made above still holds it.
        if (!QFile::remove(files[i]) ||
            !QFile::rename(m_folder->folder() + QLatin1Char('/') + copies[i], files[i]))
            return false;
    }
    return true;
}

void TestCompaction::init()
{
    // QtTest calls init before and cleanup after each data row, not just once for a test function,
    // so the rows never see each other's files.
    m_folder = std::make_unique<CatalogueFolder>();
}

void TestCompaction::cleanup()
{
    // A successful run leaves its window open until the button is clicked. Unloading it here keeps
    // it from being found by a later test that expects no window.
    if (frmAnimationKompression *w = frmAnimationKompression::loadedInstance())
        w->unload();
    // The repair handler and the provider are global and would act on the next test. The archive
    // test's provider also refers to a local variable of that test, so it must not be called once
    // the test has returned.
    DbConnect::setRepairHandler({});
    DbUser::setProvider({});
    m_folder.reset();
}

MainWindowHost TestCompaction::host(HostLog &log, bool closeForReal)
{
    MainWindowHost h;
    // The log is captured by reference so that the test sees the entries. closeForReal is captured
    // by value, because the parameter no longer exists when the callback runs.
    h.closeConnections = [&log, closeForReal] {
        log.calls << QStringLiteral("close");
        ErrPair err;
        if (closeForReal)
            DisconnectDB(err);
    };
    // The connections are looked at in the moment of the call. A check after the command would not
    // show whether they were reopened before init or only later.
    h.init = [&log] {
        log.calls << QStringLiteral("init");
        log.openAtInit = connectionFor(DB_MAIN).isOpen() && connectionFor(DB_USER).isOpen();
    };
    h.setStatus = [&log](const QString &t) { log.statuses << t; };
    return h;
}

void TestCompaction::compactionShrinksAndKeepsEveryRow()
{
    QVERIFY(fillAndThin(m_folder->mainFile(), 400, 8000, 25));
    QVERIFY(execOn(m_folder->userFile(),
                   {QStringLiteral("UPDATE tblBackupSettings SET BackupVerzeichnis = "
                                   "'/backup' WHERE ID = 1")}));
    // The covers are compared by digest and not through the file's bytes, since a compaction
    // rearranges the pages while the rows must stay the same.
    const QByteArray digest = coverDigest(m_folder->mainFile());
    const qint64 before = QFileInfo(m_folder->mainFile()).size();

    CompressDataBase();

    // The size before was read after the thinning, so the bound measures what the compaction
    // itself gave back. A file of 4 MB would have to end below 1 MB.
    QVERIFY(QFileInfo(m_folder->mainFile()).size() < before / 4);
    QCOMPARE(coverDigest(m_folder->mainFile()), digest);
    QCOMPARE(valueOn(m_folder->mainFile(), QStringLiteral("SELECT count(*) FROM tblCover")),
             QVariant(25));
    QCOMPARE(valueOn(m_folder->userFile(),
                     QStringLiteral("SELECT BackupVerzeichnis FROM tblBackupSettings")),
             QVariant(QStringLiteral("/backup")));
    QVERIFY(!QFileInfo::exists(m_folder->folder() + QStringLiteral("/TavlinTemp.db")));
    QVERIFY(!QFileInfo::exists(m_folder->folder() + QStringLiteral("/UserSettingsTemp.db")));
    QCOMPARE(m_folder->messageTexts(),
             QStringList({QStringLiteral("Die Datenbank wurde erfolgreich komprimiert.")}));

    // The finished window stays open until its button closes it.
    frmAnimationKompression *w = frmAnimationKompression::loadedInstance();
    QVERIFY(w);
    QCOMPARE(w->prgKompression->value(), 100);
    QCOMPARE(w->lblKompression->text(),
             QStringLiteral("Datenbankkompression erfolgreich abgeschlossen."));
    // Clicking a disabled button does nothing in Qt, so the click further down depends on this.
    // That click is handled before it returns, which is why the window can be expected to be gone
    // on the very next line.
    QVERIFY(w->cmdComplete->isEnabled());
    QVERIFY(!w->ctlZintra->TimerEnabled());
    QVERIFY(w->detailText(1, 1).endsWith(QStringLiteral(" MB")));
    QVERIFY(w->detailText(2, 2).endsWith(QStringLiteral(" MB")));
    w->cmdComplete->click();
    QVERIFY(!frmAnimationKompression::loadedInstance());
}

// Crosses the four phases with the two files, which gives eight rows. The phase travels as an int
// and is cast back where the test compares it.
void TestCompaction::failureInAnyPhaseLeavesTheOriginal_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<bool>("inUserSettings");
    const QList<QPair<const char *, Phase>> phases = {{"copy", Phase::Copy},
                                                      {"check", Phase::Check},
                                                      {"sync", Phase::Sync},
                                                      {"replace", Phase::Replace}};
    for (const auto &[name, phase] : phases) {
        QTest::addRow("catalogue, %s", name) << int(phase) << false;
        QTest::addRow("user settings, %s", name) << int(phase) << true;
    }
}

void TestCompaction::failureInAnyPhaseLeavesTheOriginal()
{
    QFETCH(int, phase);
    QFETCH(bool, inUserSettings);
    QVERIFY(fillAndThin(m_folder->mainFile(), 100, 4000, 10));
    const QByteArray mainBefore = fileBytes(m_folder->mainFile());
    const QByteArray userBefore = fileBytes(m_folder->userFile());
    const QByteArray digest = coverDigest(m_folder->mainFile());
    const QString failing =
        inUserSettings ? QStringLiteral("UserSettings") : QStringLiteral("Tavlin");
    // Returning true makes the step fail with the error filled in here. The name is matched by its
    // beginning because a phase may be given the copy or the file itself: "Tavlin" fits both
    // TavlinTemp.db and Tavlin.db, and neither of the settings file's names.
    DbMaintenance::setFaultHook([&](Phase p, const QString &target, ErrPair &err) {
        if (int(p) != phase || !QFileInfo(target).fileName().startsWith(failing))
            return false;
        err = {7, QStringLiteral("Out of memory")};
        return true;
    });

    CompressDataBase();

    // Both copies are made and checked before either file is written: a
    // failure of the settings file's copy leaves the catalogue as it was.
    // Only the write of the settings comes after the catalogue's, which
    // then keeps its compacted form with every row.
    QCOMPARE(fileBytes(m_folder->userFile()), userBefore);
    if (inUserSettings && phase == int(Phase::Replace))
        QCOMPARE(integrityOf(m_folder->mainFile()), QStringLiteral("ok"));
    else
        QCOMPARE(fileBytes(m_folder->mainFile()), mainBefore);
    QCOMPARE(coverDigest(m_folder->mainFile()), digest);
    // No temporary and no kept original stays behind.
    QCOMPARE(QDir(m_folder->folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("Tavlin.db"), QStringLiteral("UserSettings.db")}));
    // Not the provider's general failure: logged, nothing shown, window gone.
    QVERIFY(m_folder->messageTexts().isEmpty());
    // The injected text has to reach the error log together with the place where it was handled,
    // since no message tells the user about this kind of failure.
    QVERIFY(m_folder->logText().contains(
        QStringLiteral("Out of memory (Modul modGlobalFunction - Sub CompressDataBase)")));
    QVERIFY(!frmAnimationKompression::loadedInstance());
}

void TestCompaction::damagedFileIsReportedAndLeftAlone()
{
    // An SQLite file starts with a fixed header text, which a run of the letter x cannot match.
    // The size of 8192 bytes makes it a file that has content but no readable beginning, as
    // opposed to an empty one.
    QFile f(m_folder->mainFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(8192, 'x'));
    f.close();
    const QByteArray userBefore = fileBytes(m_folder->userFile());

    CompressDataBase();

    QCOMPARE(fileBytes(m_folder->mainFile()), QByteArray(8192, 'x'));
    QCOMPARE(fileBytes(m_folder->userFile()), userBefore);
    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 1);
    // The file and what is wrong with it in the user's words; the
    // engine's own text goes to the error log.
    QCOMPARE(texts.first(),
             QStringLiteral("Die Datenbank konnte aufgrund folgenden Fehlers nicht repariert, bzw. "
                            "komprimiert werden:\nDatei: ") +
                 m_folder->mainFile() +
                 QStringLiteral("\nDie Datei ist keine Datenbank, oder ihr Anfang ist zerstört."));
    QVERIFY(m_folder->logText().contains(QStringLiteral("Sub CompressDataBase")));
    QVERIFY(!frmAnimationKompression::loadedInstance());
}

// The rows bracket the limit without fixing it: 1.19 times the size must be refused and 1.25 times
// must be enough. A change of the limit within that gap goes unnoticed here.
void TestCompaction::freeSpaceDecides_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("compacted");
    QTest::newRow("1.1 times the catalogue: refused") << 1.1 << false;
    QTest::newRow("1.19 times: refused") << 1.19 << false;
    QTest::newRow("1.25 times: compacted") << 1.25 << true;
}

void TestCompaction::freeSpaceDecides()
{
    QFETCH(double, factor);
    QFETCH(bool, compacted);
    QVERIFY(fillAndThin(m_folder->mainFile(), 200, 4000, 10));
    const QByteArray before = fileBytes(m_folder->mainFile());
    const qint64 size = before.size();
    QString asked;
    // The answer replaces that of the real drive, so the result does not depend on the machine.
    // For a catalogue of 1,000,000 bytes the three rows report about 1,100,000, 1,190,000 and
    // 1,250,000 free bytes. The path is kept to check that the catalogue's own folder was asked
    // about.
    DbMaintenance::setSpaceProbe([&](const QString &path) {
        asked = path;
        return DbMaintenance::SpaceInfo{QStringLiteral("/srv"), qint64(size * factor)};
    });

    CompressDataBase();

    QCOMPARE(asked, m_folder->folder());
    // One comparison serves both outcomes: a refused run must leave the bytes as they were, and an
    // accepted one must change them.
    QCOMPARE(fileBytes(m_folder->mainFile()) != before, compacted);
    if (compacted) {
        QCOMPARE(m_folder->messageTexts().size(), 1);
    } else {
        QCOMPARE(m_folder->messageTexts(),
                 QStringList({QStringLiteral("Auf dem Laufwerk /srv steht nicht genügend freier "
                                             "Speicher zur Verfügung, um die Kompression "
                                             "durchzuführen.")}));
        QVERIFY(!frmAnimationKompression::loadedInstance()); // never shown
    }
}

void TestCompaction::networkDriveIsNoticedAndTheRunGoesOn()
{
    TestDrives drives(DriveInfo::Kind::Network);
    QVERIFY(fillAndThin(m_folder->mainFile(), 100, 4000, 10));
    const QByteArray before = fileBytes(m_folder->mainFile());

    CompressDataBase();

    const QStringList texts = m_folder->messageTexts();
    // The notice about the network drive comes first and does not stop the run. The success
    // message and the changed bytes show that the compaction was still carried out.
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts.at(0).startsWith(
        QStringLiteral("Ihre Datenbank liegt auf einem Netzlaufwerk.\n\nSollen Probleme")));
    QCOMPARE(texts.at(1), QStringLiteral("Die Datenbank wurde erfolgreich komprimiert."));
    QVERIFY(fileBytes(m_folder->mainFile()) != before);
}

void TestCompaction::leftoverTemporariesAreRemoved_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::newRow("success") << QStringLiteral("success");
    QTest::newRow("refused") << QStringLiteral("refused");
    QTest::newRow("failed") << QStringLiteral("failed");
}

void TestCompaction::leftoverTemporariesAreRemoved()
{
    QFETCH(QString, outcome);
    // Puts junk under both names that the compaction uses for its copies. It must be gone after
    // the run, however the run ends.
    for (const char *name : {"/TavlinTemp.db", "/UserSettingsTemp.db"}) {
        QFile f(m_folder->folder() + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("left over from a broken run");
    }
    if (outcome == QLatin1String("refused"))
        DbMaintenance::setSpaceProbe([](const QString &) {
            // No free byte at all, so the run is refused before it writes a copy. The old files
            // must be removed on this way out as well.
            return DbMaintenance::SpaceInfo{{}, 0};
        });
    if (outcome == QLatin1String("failed")) {
        // Fails in the check, when a copy has already been written. This row therefore also covers
        // a temporary that the run made itself, not just the junk from before.
        DbMaintenance::setFaultHook([](Phase p, const QString &, ErrPair &err) {
            err = {5, QStringLiteral("Invalid procedure call")};
            return p == Phase::Check;
        });
    }

    CompressDataBase();

    QVERIFY(!QFileInfo::exists(m_folder->folder() + QStringLiteral("/TavlinTemp.db")));
    QVERIFY(!QFileInfo::exists(m_folder->folder() + QStringLiteral("/UserSettingsTemp.db")));
}

void TestCompaction::commandClosesCompactsReopensAndReinitialises()
{
    QVERIFY(fillAndThin(m_folder->mainFile(), 200, 4000, 10));
    const QByteArray digest = coverDigest(m_folder->mainFile());
    const qint64 before = QFileInfo(m_folder->mainFile()).size();
    ErrPair err;
    QVERIFY(DBConnect(err));
    HostLog log;

    DbCompaction::compressCatalogueCommand(host(log));

    // The order matters: the connections have to be closed before the file is rewritten, and init
    // belongs after the reopening, which openAtInit confirms.
    QCOMPARE(log.calls, QStringList({QStringLiteral("close"), QStringLiteral("init")}));
    QVERIFY(log.openAtInit);
    // The empty text at the end clears the status line. Without it the main window would go on
    // showing that a compaction is running.
    QCOMPARE(log.statuses, QStringList({QStringLiteral("Datenbank wird optimiert"),
                                        QStringLiteral("Datenbank wird komprimiert"), QString()}));
    QVERIFY(QFileInfo(m_folder->mainFile()).size() < before);
    QCOMPARE(coverDigest(m_folder->mainFile()), digest);
    QCOMPARE(GetDBVersion(DB_MAIN), QStringLiteral("2.5"));
    QCOMPARE(m_folder->messageTexts(),
             QStringList({QStringLiteral("Die Datenbank wurde erfolgreich komprimiert.")}));
    // DisconnectDB's own wait, the frame's wait after closing, and the clean-up's.
    QCOMPARE(m_folder->services.events->waitedMs, 1000 + 1000 + 1000);
}

void TestCompaction::commandOnAFileInUseTellsTheUserAndReopens()
{
    ErrPair err;
    QVERIFY(DBConnect(err));
    const QByteArray before = fileBytes(m_folder->mainFile());
    HostLog log;

    // A main window that fails to close its connections.
    DbCompaction::compressCatalogueCommand(host(log, false));

    // The connections opened above are still open, so the command must not touch the file.
    // Comparing the bytes also catches a rewrite that would keep every row.
    QCOMPARE(fileBytes(m_folder->mainFile()), before);
    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts.first().startsWith(
        QStringLiteral("Entweder konnte der direkte Zugriff auf die Datenbank nicht erfolgen")));
    QVERIFY(texts.first().contains(QStringLiteral("\n\nSollte es dann noch immer nicht gehen")));
    // "close" is in the log because the host was asked to close, although it left the connections
    // open. init must follow even so, or the main window would stay without its data.
    QCOMPARE(log.calls, QStringList({QStringLiteral("close"), QStringLiteral("init")}));
    QVERIFY(log.openAtInit);
    QVERIFY(!frmAnimationKompression::loadedInstance());
}

void TestCompaction::refusedCommandStillReopens()
{
    ErrPair err;
    QVERIFY(DBConnect(err));
    DbMaintenance::setSpaceProbe([](const QString &) { return DbMaintenance::SpaceInfo{{}, 10}; });
    HostLog log;

    DbCompaction::compressCatalogueCommand(host(log));

    // No "close" here: the lack of space is noticed before the host is asked to let go of its
    // connections. init is called all the same, and the one status text is the empty one that
    // clears the line.
    QCOMPARE(log.calls, QStringList({QStringLiteral("init")}));
    QVERIFY(log.openAtInit);
    QCOMPARE(log.statuses, QStringList({QString()}));
    QCOMPARE(m_folder->messageTexts().size(), 1);
}

void TestCompaction::archiveCommandShowsOneRow()
{
    const QString archive = m_folder->path(QStringLiteral("archive/DVD-Archiv.db"));
    QDir().mkpath(QFileInfo(archive).absolutePath());
    ErrPair err;
    QVERIFY(Schema::makeDatabaseFile(
        archive,
        [](QSqlDatabase &db, ErrPair &e) {
            return Schema::createDVDArchiv(db, Schema::Language::German, e) &&
                   Schema::fillSampleArchive(db, Schema::Language::German, 300, e);
        },
        err));
    // Keeps the rows whose ID is a multiple of 3: 1, 2, 4 and 5 go, 3 and 6 stay. The count is
    // read after this step, so it is the number that must survive the compaction.
    QVERIFY(execOn(archive, {QStringLiteral("DELETE FROM tblDVDArchivMain WHERE ID % 3 <> 0")}));
    const QVariant count =
        valueOn(archive, QStringLiteral("SELECT count(*) FROM tblDVDArchivMain"));
    const qint64 before = QFileInfo(archive).size();
    // The command receives only the host, so the path of the archive reaches it through this
    // provider. The lambda refers to the local variable archive; cleanup takes the provider away
    // after the test.
    DbUser::setProvider([&] { return DbUserValues{archive, true}; });
    QVERIFY(DBConnect(err));
    HostLog log;

    DbCompaction::compressArchiveCommand(host(log));

    QVERIFY(QFileInfo(archive).size() < before);
    QCOMPARE(valueOn(archive, QStringLiteral("SELECT count(*) FROM tblDVDArchivMain")), count);
    QVERIFY(!QFileInfo::exists(m_folder->path(QStringLiteral("archive/DVD-ArchivTemp.db"))));
    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts.at(0).startsWith(QStringLiteral("Die Kompression der DVD-Archiv Datenbank")));
    QCOMPARE(texts.at(1),
             QStringLiteral("Die DVD-Archiv Datenbank wurde erfolgreich komprimiert."));
    QCOMPARE(log.statuses,
             QStringList({QStringLiteral("DVD-Archiv Datenbank wird komprimiert"), QString()}));
    QCOMPARE(log.calls, QStringList({QStringLiteral("close"), QStringLiteral("init")}));
    frmAnimationKompression *w = frmAnimationKompression::loadedInstance();
    QVERIFY(w);
    // One file gives two rows and two files give three, as the second run below shows. The files
    // therefore start at row 1, with the name in column 0.
    QCOMPARE(w->detailRows(), 2);
    QCOMPARE(w->detailText(1, 0), QStringLiteral("DVD-Archiv"));
    QVERIFY(!w->detailText(1, 1).isEmpty());
    QVERIFY(!w->detailText(1, 2).isEmpty());

    // The next run starts with the window as designed.
    DbCompaction::compressCatalogueCommand(host(log));
    // The pointer is fetched again because the second run may have put a new window in place of
    // the first. The old pointer must not be used after that command.
    w = frmAnimationKompression::loadedInstance();
    QVERIFY(w);
    QCOMPARE(w->detailRows(), 3);
    QCOMPARE(w->detailText(1, 0), QStringLiteral("Tavlin"));
}

void TestCompaction::dbConnectRepairRunsThisCompaction()
{
    QFile f(m_folder->mainFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'z'));
    f.close();
    // Has to come before DBConnect, which turns to the handler when it cannot open the catalogue.
    // cleanup removes it again.
    DbCompaction::installRepairHandler();

    ErrPair err;
    // The repair cannot save a file without any database content, so the connection still fails.
    // The user gets two messages in this order: that the connection failed, then why the repair
    // did not work.
    QVERIFY(!DBConnect(err));

    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts.at(0).startsWith(QStringLiteral("Die Verbindung zu den Tavlin - Datenbanken")));
    QVERIFY(texts.at(1).startsWith(
        QStringLiteral("Die Datenbank konnte aufgrund folgenden Fehlers nicht repariert")));
    QCOMPARE(fileBytes(m_folder->mainFile()), QByteArray(4096, 'z'));
}

// The two points at which a swap can be cut off with at least one file replaced. In the first row
// the recovery still has a copy to move into place, in the second it has only to clear away what
// is left.
void TestCompaction::killBetweenTheRenamesIsCompletedAtNextStart_data()
{
    QTest::addColumn<int>("renamed");
    QTest::newRow("after the catalogue's rename") << 1;
    QTest::newRow("after both renames") << 2;
}

void TestCompaction::killBetweenTheRenamesIsCompletedAtNextStart()
{
    QFETCH(int, renamed);
    QVERIFY(fillAndThin(m_folder->mainFile(), 200, 4000, 10));
    QVERIFY(thinUserFile(m_folder->userFile()));
    const QByteArray covers = coverDigest(m_folder->mainFile());
    const auto freePages = [](const QString &file) {
        return valueOn(file, QStringLiteral("PRAGMA freelist_count")).toInt();
    };
    // Free pages beforehand make the zero after the recovery meaningful. It shows that the
    // compacted copies are in place, whereas originals put back would have their free pages again.
    QVERIFY(freePages(m_folder->mainFile()) > 0);
    QVERIFY(freePages(m_folder->userFile()) > 0);

    QVERIFY(leaveInterruptedSwap(renamed));
    QVERIFY(!othersIn(m_folder->folder()).isEmpty()); // the swap was under way

    // The next start, before anything opens the files.
    DbCompaction::recoverAtStart(m_folder->mainFile(), m_folder->userFile());

    // The record, the waiting copies and the links to the originals must all be gone, so that the
    // next start finds no unfinished swap.
    QCOMPARE(othersIn(m_folder->folder()), QStringList());
    QCOMPARE(freePages(m_folder->mainFile()), 0);
    QCOMPARE(freePages(m_folder->userFile()), 0);
    QCOMPARE(coverDigest(m_folder->mainFile()), covers);
    for (const QString &file : {m_folder->mainFile(), m_folder->userFile()})
        QCOMPARE(valueOn(file, QStringLiteral("PRAGMA integrity_check")),
                 QVariant(QStringLiteral("ok")));
}

// In both rows the child dies before a record exists, so nothing lists the files it left. The
// recovery has to know them by their names, and both database files must stay as they were.
void TestCompaction::killBeforeTheRecordLeavesNothingAfterNextStart_data()
{
    QTest::addColumn<QString>("stopAt");
    QTest::newRow("catalogue copied") << QStringLiteral("compaction.copied:1");
    QTest::newRow("both copied") << QStringLiteral("compaction.copied:2");
}

void TestCompaction::killBeforeTheRecordLeavesNothingAfterNextStart()
{
    QFETCH(QString, stopAt);
    QVERIFY(fillAndThin(m_folder->mainFile(), 200, 4000, 10));
    QVERIFY(thinUserFile(m_folder->userFile()));
    const QByteArray mainBefore = fileBytes(m_folder->mainFile());
    const QByteArray userBefore = fileBytes(m_folder->userFile());
    const QString folder = m_folder->folder();
    // A failing QVERIFY returns from this lambda and not from the test. The failure is still
    // recorded, so the row is reported as failed even though the lines after the call run on.
    const auto put = [&folder](const char *name, const QByteArray &bytes) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Spare names an earlier run reserved by empty files; files with
    // content under such names are not the compaction's.
    put("Tavlin.db.Ab3dE9", QByteArray());
    put("UserSettings.db.x7Yz01", QByteArray());
    // "backup" has six characters, just like the endings of the reserved spare names. The name
    // alone does not tell the files apart; it is the content that keeps this one from being
    // removed.
    put("Tavlin.db.backup", "the user's own copy");
    put("Tavlin.db.Qw12Er", "not empty");

    QVERIFY(compactionKilledAt(stopAt));
    // Makes sure that the kill really left a copy behind. Otherwise the recovery would have
    // nothing to clear and the checks below would prove little.
    QVERIFY(othersIn(folder).contains(QStringLiteral("TavlinTemp.db")));

    DbCompaction::recoverAtStart(m_folder->mainFile(), m_folder->userFile());

    QStringList left = othersIn(folder);
    // QDir sorts by name without regard to case by default, which would put "backup" before
    // "Qw12Er". Sorting the list itself goes by character code, where the capital Q comes before
    // the small b, and the expected list is written in that order.
    left.sort();
    QCOMPARE(left,
             (QStringList{QStringLiteral("Tavlin.db.Qw12Er"), QStringLiteral("Tavlin.db.backup")}));
    QCOMPARE(fileBytes(m_folder->mainFile()), mainBefore);
    QCOMPARE(fileBytes(m_folder->userFile()), userBefore);
    // A second start finds nothing more to do.
    DbCompaction::recoverAtStart(m_folder->mainFile(), m_folder->userFile());
    QCOMPARE(fileBytes(m_folder->mainFile()), mainBefore);
    QCOMPARE(othersIn(folder).size(), 2);
}

void TestCompaction::repairOnAFullDiskSaysTheDiskIsFull()
{
    // A sound catalogue on a drive that fills while the copy is written.
    QVERIFY(fillAndThin(m_folder->mainFile(), 200, 4000, 100));
    const qint64 size = QFileInfo(m_folder->mainFile()).size();
    // Room for about three times the catalogue plus the settings file. The filler then takes up
    // the space in two steps, so the test chooses how much is left at each point.
    SmallDisk disk(3 * size + QFileInfo(m_folder->userFile()).size());
    QVERIFY(disk.mounted());
    const QString folder = disk.path();
    QVERIFY(QFile::copy(m_folder->mainFile(), folder + QStringLiteral("/Tavlin.db")));
    QVERIFY(QFile::copy(m_folder->userFile(), folder + QStringLiteral("/UserSettings.db")));
    QVERIFY(disk.fillUpTo(size / 2));
    // CompressDataBase finds its files through these globals, so from here on it works on the
    // small disk. m_folder goes on serving the messages and the log.
    g_strDBFolder = folder;
    g_strMainDBPath = folder + QStringLiteral("/Tavlin.db");
    // The file does not change between the two diagnoses. The answer turns from Damaged into
    // DiskFull through the fill level of the drive alone.
    QCOMPARE(DbDiagnosis::diagnose(g_strMainDBPath), DbDiagnosis::Fault::Damaged);
    QVERIFY(disk.fillUpTo(4096));
    QCOMPARE(DbDiagnosis::diagnose(g_strMainDBPath), DbDiagnosis::Fault::DiskFull);
    // The drive reported room when the run began.
    DbMaintenance::setSpaceProbe([&](const QString &) {
        // Ten times the size gets the run past the space check at its beginning, so it fails
        // later, while writing. The drive name given here must turn up again in the message.
        return DbMaintenance::SpaceInfo{QStringLiteral("/media/stick"), 10 * size};
    });
    const QByteArray mainBefore = fileBytes(g_strMainDBPath);

    CompressDataBase();

    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.first(),
             QStringLiteral("Die Datenbank konnte aufgrund folgenden Fehlers nicht repariert, bzw. "
                            "komprimiert werden:\nDatei: ") +
                 g_strMainDBPath +
                 QStringLiteral("\nAuf dem Laufwerk /media/stick steht nicht genügend freier "
                                "Speicher zur Verfügung, um die Kompression durchzuführen."));
    QCOMPARE(fileBytes(g_strMainDBPath), mainBefore);
    QStringList left = othersIn(folder);
    // The filler belongs to the small disk and not to the compaction, so it is taken out before
    // the folder is checked for leftovers.
    left.removeAll(QStringLiteral("filler"));
    QCOMPARE(left, QStringList());
    QVERIFY(m_folder->logText().contains(QStringLiteral("Sub CompressDataBase")));
}

// A folder copied right after a killed compaction carries the record, which
// names the first folder's files. By the time the copy is opened the first
// catalogue is being compacted again: its copy is half written.
void TestCompaction::recordOfACopiedFolderLeavesTheFirstCatalogueWhole()
{
    QVERIFY(fillAndThin(m_folder->mainFile(), 200, 4000, 10));
    QVERIFY(thinUserFile(m_folder->userFile()));
    QVERIFY(leaveInterruptedSwap(1));
    const QString copy = m_folder->path(QStringLiteral("copy"));
    // The copy has to be made before the first folder is recovered, because the recovery removes
    // the record and the originals that are meant to come along.
    copyFiles(m_folder->folder(), copy);
    const QString record = copy + QStringLiteral("/Tavlin_Compaction.json");
    QVERIFY(QFileInfo::exists(record));

    DbCompaction::recoverAtStart(m_folder->mainFile(), m_folder->userFile());
    QCOMPARE(othersIn(m_folder->folder()), QStringList());
    const QByteArray mainBefore = fileBytes(m_folder->mainFile());
    const QByteArray userBefore = fileBytes(m_folder->userFile());
    const QString halfMain = m_folder->folder() + QStringLiteral("/TavlinTemp.db");
    const QString halfUser = m_folder->folder() + QStringLiteral("/UserSettingsTemp.db");
    // These half files lie under the very names that the copied record gives for its waiting
    // copies. A recovery of the copied folder that followed the record blindly would move or
    // delete them.
    putBytes(halfMain, mainBefore.left(mainBefore.size() / 2));
    putBytes(halfUser, userBefore.left(userBefore.size() / 2));
    // The count of messages starts anew here, so that the single message expected below is known
    // to come from opening the copied folder.
    m_folder->services.messages->shown.clear();

    const QString copyMain = copy + QStringLiteral("/Tavlin.db");
    const QString copyUser = copy + QStringLiteral("/UserSettings.db");
    DbCompaction::recoverAtStart(copyMain, copyUser);

    // The first catalogue and its copies in the making are untouched.
    QCOMPARE(fileBytes(m_folder->mainFile()), mainBefore);
    QCOMPARE(fileBytes(m_folder->userFile()), userBefore);
    QCOMPARE(fileBytes(halfMain), mainBefore.left(mainBefore.size() / 2));
    QCOMPARE(fileBytes(halfUser), userBefore.left(userBefore.size() / 2));
    QCOMPARE(integrityOf(m_folder->mainFile()), QStringLiteral("ok"));
    // The copy opens, and its user hears once what was found and where.
    QCOMPARE(integrityOf(copyMain), QStringLiteral("ok"));
    QCOMPARE(integrityOf(copyUser), QStringLiteral("ok"));
    QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().contains(record), qPrintable(texts.first()));
    QVERIFY2(texts.first().contains(m_folder->mainFile()), qPrintable(texts.first()));
    // The record is moved and not deleted: its old name is free, and one file with a longer name
    // holds it. The next start finds no record any more, which is why the second call further down
    // adds no message.
    QVERIFY(!QFileInfo::exists(record));
    const QStringList aside =
        QDir(copy).entryList({QStringLiteral("Tavlin_Compaction.json.*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY(texts.first().contains(aside.first()));
    // The two originals came along with the folder: full copies from
    // before the compaction. They stay, and the message names them as
    // files that can go.
    const QStringList originals = QDir(copy).entryList(
        {QStringLiteral("Tavlin.db.??????"), QStringLiteral("UserSettings.db.??????")},
        QDir::Files, QDir::Name);
    // Six question marks fit endings of exactly six characters, such as Orig01 and Orig02. In the
    // copied folder these are full files of their own, since copying a hard link copies the
    // content.
    QCOMPARE(originals.size(), 2);
    QVERIFY2(texts.first().contains(QStringLiteral("können Sie sie löschen:")),
             qPrintable(texts.first()));
    for (const QString &name : originals) {
        QVERIFY2(texts.first().contains(copy + QLatin1Char('/') + name), qPrintable(name));
        QVERIFY(QFileInfo(copy + QLatin1Char('/') + name).size() > 0);
    }
    // A repeated start must be quiet. It shows no second message, leaves the first catalogue alone
    // and still does not remove the two originals.
    DbCompaction::recoverAtStart(copyMain, copyUser);
    QCOMPARE(m_folder->messageTexts().size(), 1);
    QCOMPARE(fileBytes(m_folder->mainFile()), mainBefore);
    QCOMPARE(QDir(copy).entryList({QStringLiteral("Tavlin.db.??????"),
                                   QStringLiteral("UserSettings.db.??????")},
                                  QDir::Files, QDir::Name),
             originals);
}

// A copy named by the record that no longer opens (the disk lost what was
// written) never takes its file's place: the catalogue gets its original
// back, and the user is told.
void TestCompaction::damagedCopyPutsTheOriginalsBack()
{
    QVERIFY(fillAndThin(m_folder->mainFile(), 200, 4000, 10));
    QVERIFY(thinUserFile(m_folder->userFile()));
    const QByteArray mainBefore = fileBytes(m_folder->mainFile());
    const QByteArray userBefore = fileBytes(m_folder->userFile());
    // At this point the catalogue is already the compacted copy while the settings still wait for
    // theirs. The recovery therefore has to undo a finished rename and not merely skip the one to
    // come.
    QVERIFY(leaveInterruptedSwap(1));
    const QString userCopy = m_folder->folder() + QStringLiteral("/UserSettingsTemp.db");
    const QByteArray written = fileBytes(userCopy);
    QVERIFY(!written.isEmpty());
    // Cutting the copy to a third of its length means it can no longer pass as a whole database.
    // The check before this line makes sure there was something to cut.
    putBytes(userCopy, written.left(written.size() / 3));

    DbCompaction::recoverAtStart(m_folder->mainFile(), m_folder->userFile());

    // The catalogue was replaced and has to come back, and it is compared through pagesOf. The
    // settings file was never replaced, so it must match byte for byte.
    QCOMPARE(pagesOf(fileBytes(m_folder->mainFile())), pagesOf(mainBefore));
    QCOMPARE(fileBytes(m_folder->userFile()), userBefore);
    QCOMPARE(othersIn(m_folder->folder()), QStringList());
    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().contains(userCopy), qPrintable(texts.first()));
}

// A record that cannot be read stops nothing: it is kept aside under a
// name of its own, the user is told where, and the start's clean-up goes on.
// A FIFO in its place is never opened to be read (the open would wait for
// ever).
void TestCompaction::damagedRecordIsKeptAsideAndTheCleanUpGoesOn_data()
{
    QTest::addColumn<bool>("fifo"); // else cut short
    QTest::newRow("cut short") << false;
    QTest::newRow("a FIFO") << true;
}

void TestCompaction::damagedRecordIsKeptAsideAndTheCleanUpGoesOn()
{
    QFETCH(bool, fifo);
    const QString folder = m_folder->folder();
    const QString record = folder + QStringLiteral("/Tavlin_Compaction.json");
    // Declared outside the branch so that the FIFO object lives until the checks at the end, where
    // it is asked whether a reader was found.
    std::unique_ptr<FifoFile> pipe;
    if (fifo) {
        pipe = std::make_unique<FifoFile>(record);
        QVERIFY(pipe->made());
    } else {
        // The text stops in the middle of the first entry, so no JSON parser can make a document
        // of it. The same bytes must be found again in the file kept aside.
        putBytes(record, "{\"files\": [{\"file\": ");
    }
    // An ordinary leftover next to the damaged record. Its disappearance shows that the clean-up
    // went on; the record kept aside is the one file allowed to remain.
    putBytes(folder + QStringLiteral("/TavlinTemp.db"), "left by a killed run");
    const QByteArray mainBefore = fileBytes(m_folder->mainFile());

    DbCompaction::recoverAtStart(m_folder->mainFile(), m_folder->userFile());

    const QStringList left = othersIn(folder);
    QCOMPARE(left.size(), 1);
    QVERIFY(left.first().startsWith(QStringLiteral("Tavlin_Compaction.json.")));
    const QString kept = folder + QLatin1Char('/') + left.first();
    if (fifo) {
        QVERIFY(!pipe->readerFound());
        // What was kept is still not a regular file, so the FIFO was moved under its new name and
        // not copied into a file, which would have meant reading from it.
        QVERIFY(!QFileInfo(kept).isFile());
    } else {
        QCOMPARE(fileBytes(kept), QByteArray("{\"files\": [{\"file\": "));
    }
    QCOMPARE(fileBytes(m_folder->mainFile()), mainBefore);
    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().contains(record) && texts.first().contains(left.first()),
             qPrintable(texts.first()));
}

// Another program commits after the compacted snapshot was taken and
// before it is written into the file: the snapshot is taken again, and
// when the other program keeps committing the file counts as held. Its
// commits are kept either way.
void TestCompaction::commitAfterTheSnapshotIsNeverWrittenOver_data()
{
    // The number is an upper limit for the commits made in between. With 1 a second snapshot can
    // succeed; 99 is enough for a commit before each attempt, until the compaction gives up.
    QTest::addColumn<int>("commits");
    QTest::addColumn<int>("outcome");
    QTest::newRow("one commit in between") << 1 << int(EngineCopy::Outcome::Written);
    QTest::newRow("a commit before every write") << 99 << int(EngineCopy::Outcome::Held);
}

void TestCompaction::commitAfterTheSnapshotIsNeverWrittenOver()
{
    QFETCH(int, commits);
    QFETCH(int, outcome);
    const QString file = m_folder->mainFile();
    QVERIFY(fillAndThin(file, 200, 4000, 10));
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE,
                             nullptr),
             SQLITE_OK);
    int done = 0;
    // Without a BEGIN each INSERT is a transaction of its own and is committed at once. done
    // counts only the inserts that SQLite accepted, so at the end it is the exact number of rows
    // the file must hold.
    const auto commitBetween = [&](const QString &) {
        if (done < commits &&
            sqlite3_exec(other, "INSERT INTO tblLeiher (Person) VALUES ('In between')", nullptr,
                         nullptr, nullptr) == SQLITE_OK)
            ++done;
        return true;
    };
    QString why;
    EngineCopy::Compaction compaction(file, m_folder->folder() + QStringLiteral("/TavlinTemp.db"),
                                      commitBetween);
    // Written here means that the snapshot was made. The catalogue itself is replaced by write
    // alone, which is why the outcome of the test is taken from there.
    QCOMPARE(int(compaction.prepare(why)), int(EngineCopy::Outcome::Written));
    const EngineCopy::Outcome result = compaction.write(why);
    sqlite3_close(other);

    QCOMPARE(int(result), outcome);
    QCOMPARE(valueOn(file, QStringLiteral("SELECT count(*) FROM tblLeiher WHERE Person = "
                                          "'In between'"))
                 .toInt(),
             done);
    QCOMPARE(integrityOf(file), QStringLiteral("ok"));
    // Compacted only when written.
    QCOMPARE(valueOn(file, QStringLiteral("PRAGMA freelist_count")).toInt() == 0,
             result == EngineCopy::Outcome::Written);
}

// A compaction or a repair started while a second copy of the program
// commits one group after another: every group the second copy was told is
// stored stays stored and the catalogue is sound, whether the compaction
// got the file to itself or was refused and said so.
void TestCompaction::secondCopyRunningLosesNothing_data()
{
    QTest::addColumn<bool>("repair");
    QTest::newRow("compaction command") << false;
    QTest::newRow("repair at start") << true;
}

void TestCompaction::secondCopyRunningLosesNothing()
{
    QFETCH(bool, repair);
    QVERIFY(fillAndThin(m_folder->mainFile(), 200, 4000, 10));
    // The runner is started with this path and stopped through it, so both calls have to be given
    // the same one.
    const QString stop = m_folder->path(QStringLiteral("stop"));
    QProcess runner;
    QVERIFY(SecondCopy::startRunner(runner, m_folder->mainFile(), stop));
    HostLog log;
    ErrPair err;
    if (repair) {
        // The repair happens at a start, before the program has opened its databases, so there is
        // no DBConnect on this path. The command in the other branch needs open connections to
        // begin with.
        CompressDataBase();
    } else {
        QVERIFY(DBConnect(err));
        DbCompaction::compressCatalogueCommand(host(log));
    }
    // The runner is stopped before anything is counted. Its answer is the number of groups it was
    // told are stored, which must equal the number of rows found afterwards.
    const long told = SecondCopy::stopRunner(runner, stop);
    DisconnectDB(err);

    // Without a single commit the comparison below would hold with zero on both sides and prove
    // nothing.
    QVERIFY(told > 0);
    QCOMPARE(valueOn(m_folder->mainFile(),
                     QStringLiteral("SELECT count(*) FROM tblLeiher WHERE Person = 'Second copy'"))
                 .toLongLong(),
             qlonglong(told));
    QCOMPARE(integrityOf(m_folder->mainFile()), QStringLiteral("ok"));
    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 1);
    // Timing decides whether the compaction gets the file to itself, so both messages are right.
    // What must not happen is silence, a second message or some other text.
    QVERIFY2(texts.first() == QStringLiteral("Die Datenbank wurde erfolgreich komprimiert.") ||
                 texts.first().startsWith(QStringLiteral("Die Datenbank wurde nicht komprimiert: "
                                                         "ein anderes Programm")),
             qPrintable(texts.first()));
}

// The tests' own check: a rename over a catalogue file that a connection
// holds ends the program, whoever holds it; with nobody holding it the
// rename is done.
void TestCompaction::renameOverAHeldCatalogueEndsTheProgram_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("a connection of this program") << QStringLiteral("own");
    QTest::newRow("another process") << QStringLiteral("other");
    QTest::newRow("nobody") << QStringLiteral("none");
}

void TestCompaction::renameOverAHeldCatalogueEndsTheProgram()
{
    QFETCH(QString, holder);
    QProcess other;
    // The holder has to be running before the child tries its rename. Its own process keeps the
    // file open, so the child can be told "none" and the connection is still a foreign one.
    if (holder == QStringLiteral("other"))
        QVERIFY(SecondCopy::startHolder(other, m_folder->mainFile()));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(RenameFlag), m_folder->mainFile(),
                 holder == QStringLiteral("own") ? holder : QStringLiteral("none")});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray said = child.readAllStandardError();
    // The end of its input lets the holder finish, and the test waits for that before it goes on.
    // In the other two rows no holder was started and these calls have nothing to do.
    other.closeWriteChannel();
    other.waitForFinished(60000);

    if (holder == QStringLiteral("none")) {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    } else {
        // The rename must not return with an error, it has to end the process. The text on the
        // error output shows that the check for held files did it, and not some other crash.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(
            said.contains("HELD FILE: rename over of " + QFile::encodeName(m_folder->mainFile())),
            said.constData());
    }
}

int main(int argc, char **argv)
{
    // A negative result means that the arguments do not ask for the second copy, and the start
    // goes on. Any other value is the exit code of that role, so it must be returned before a
    // QApplication or a test exists.
    const int secondCopy = SecondCopy::runIfAsked(argc, argv);
    if (secondCopy >= 0)
        return secondCopy;
    // Needs no QApplication, because it works with file calls and SQLite alone. The four arguments
    // are the program, the flag, the catalogue and the mode.
    if (argc == 4 && std::strcmp(argv[1], RenameFlag) == 0)
        return renameOver(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], ChildFlag) == 0) {
        // The child runs the real compaction with its progress window, so it needs a QApplication
        // of its own. The paths arrive in the order in which compactionKilledAt passes them:
        // catalogue first, settings second.
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    TestCompaction test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_compaction.moc"
