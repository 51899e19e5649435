#include "db/maintenance/dbbackupwizzard.h"
#include "maintenancetestsupport.h"
#include "support/fifo.h"
#include "support/smalldisk.h"
#include "support/unprivileged.h"

#include <QApplication>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>

#include <cstring>

namespace {

const char *const ChildFlag = "--backup-child";

// Stands for a FIFO in a table of lock files' contents.
const char *const Fifo = "<a FIFO>";

// The backing-up child: the user's backup command on the given day, on the
// catalogue of the folder, in a process that a stop point may kill.
int runChild(const QString &dbFolder, const QString &day)
{
    DbTestServices services;
    g_strDBFolder = dbFolder;
    g_strMainDBPath = dbFolder + QStringLiteral("/Tavlin.db");
    g_strDBLanguage = QStringLiteral("DE");
    ErrPair err;
    if (!DBConnect(err))
        return 2;
    const QDate date = QDate::fromString(day, Qt::ISODate);
    DBBackupWizzard::setClock([date] { return date; });
    DBBackupWizzard wizzard;
    wizzard.Init(err);
    return wizzard.StartBackup(true, err) ? 0 : 1;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void settingsAreReadAndEachWriteIsStored();
    void dueTest_data();
    void dueTest();
    void setsAppearOnTheirDueDates_data();
    void setsAppearOnTheirDueDates();
    void limitKeepsTheNewestSets();
    void otherFilesOfTheFolderStay_data();
    void otherFilesOfTheFolderStay();
    void cancelProcedureTellsTheUser();
    void missingFolderTellsTheUser();
    void tooLittleSpaceTellsTheUser();
    void fullDiskKeepsEveryOldSet_data();
    void fullDiskKeepsEveryOldSet();
    void backupIsACompleteCopyOfTheOpenFiles();
    void noDatePrefixOnTheNewestFileIsAnError();
    void onlyCompleteSetsCount_data();
    void onlyCompleteSetsCount();
    void killBetweenTheRenamesIsMadeGoodByTheNextBackup_data();
    void killBetweenTheRenamesIsMadeGoodByTheNextBackup();
    void killWhileASetOfTheDayIsAsideKeepsEverySet_data();
    void killWhileASetOfTheDayIsAsideKeepsEverySet();
    void copiesOfAKilledRunGoAtTheNextRunThatIsNotDue_data();
    void copiesOfAKilledRunGoAtTheNextRunThatIsNotDue();
    void backupWhileAnotherRunsIsNeverReportedAsMade_data();
    void backupWhileAnotherRunsIsNeverReportedAsMade();
    void userFilesNamedLikeSetFilesStay_data();
    void userFilesNamedLikeSetFilesStay();
    void lockThatProvesNothingBlocksTheBackupAndIsTold_data();
    void lockThatProvesNothingBlocksTheBackupAndIsTold();
    void readOnlyFolderFailsOnlyARunThatIsDue_data();
    void readOnlyFolderFailsOnlyARunThatIsDue();

private:
    QString backupFolder() const { return m_folder->path(QStringLiteral("backup")); }
    QStringList backupFiles() const
    {
        return QDir(backupFolder()).entryList(QDir::Files, QDir::Name);
    }
    void touch(const QString &name, const QByteArray &content = "x") const
    {
        QFile f(QDir(backupFolder()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void setSettings(const QString &folder, int interval, int max, int procedure) const
    {
        QSqlQuery q(connectionFor(DB_USER));
        q.prepare(QStringLiteral("UPDATE tblBackupSettings SET BackupVerzeichnis = ?, Intervall = "
                                 "?, BackupMax = ?, Verfahren = ? WHERE ID = 1"));
        q.addBindValue(folder);
        q.addBindValue(interval);
        q.addBindValue(max);
        q.addBindValue(procedure);
        QVERIFY(q.exec());
    }
    // Runs the user's backup command on the day in a child that is killed
    // at the stop point.
    void killedRun(const QString &stopAt, const QDate &day)
    {
        ErrPair err;
        DisconnectDB(err);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVLIN_STOP_AT"), stopAt);
        child.setProcessEnvironment(env);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(ChildFlag), m_folder->folder(), day.toString(Qt::ISODate)});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(DBConnect(err));
    }
    // One run as the start-up does it, on the given day.
    bool runOn(const QDate &day, bool forced, ErrPair &err, int *initialised = nullptr,
               int *finished = nullptr)
    {
        m_today = day;
        DBBackupWizzard wizzard;
        QSignalSpy started(&wizzard, &DBBackupWizzard::BackupInitalized);
        QSignalSpy ended(&wizzard, &DBBackupWizzard::BackupFinished);
        ErrPair initErr;
        wizzard.Init(initErr);
        const bool result = wizzard.StartBackup(forced, err);
        if (initialised)
            *initialised = started.count();
        if (finished)
            *finished = ended.count();
        return result;
    }

    std::unique_ptr<CatalogueFolder> m_folder;
    QDate m_today;
};

void TestBackup::init()
{
    m_folder = std::make_unique<CatalogueFolder>();
    QDir().mkpath(backupFolder());
    ErrPair err;
    QVERIFY(DBConnect(err));
    DBBackupWizzard::setClock([this] { return m_today; });
}

void TestBackup::cleanup()
{
    DBBackupWizzard::setClock({});
    m_folder.reset();
}

void TestBackup::settingsAreReadAndEachWriteIsStored()
{
    setSettings(QStringLiteral("/srv/backup"), 7, 5, 1);
    DBBackupWizzard wizzard;
    ErrPair err;
    QVERIFY(wizzard.Init(err));
    QCOMPARE(wizzard.BackupVerzeichnis(), QStringLiteral("/srv/backup"));
    QCOMPARE(wizzard.Intervall(), quint8(7));
    QCOMPARE(wizzard.BackupMax(), quint8(5));
    QCOMPARE(wizzard.Verfahren(), quint8(1));

    // Each write reaches the row at once; text is stored as typed.
    wizzard.setBackupVerzeichnis(QStringLiteral("/home/o'brien/Sicherung"));
    wizzard.setIntervall(14);
    wizzard.setBackupMax(12);
    wizzard.setVerfahren(2);
    QSqlQuery q(connectionFor(DB_USER));
    QVERIFY(q.exec(QStringLiteral("SELECT BackupVerzeichnis, Intervall, BackupMax, Verfahren FROM "
                                  "tblBackupSettings WHERE ID = 1")) &&
            q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("/home/o'brien/Sicherung"));
    QCOMPARE(q.value(1).toInt(), 14);
    QCOMPARE(q.value(2).toInt(), 12);
    QCOMPARE(q.value(3).toInt(), 2);

    // A Null where a number belongs fails Init.
    QVERIFY(q.exec(QStringLiteral("UPDATE tblBackupSettings SET BackupMax = NULL")));
    DBBackupWizzard other;
    QVERIFY(!other.Init(err));
    QCOMPARE(err.lngErrNo, 94);
    QVERIFY(err.strErrDescr.endsWith(QStringLiteral("(Modul DBBackupWizzard - Function Init)")));
}

void TestBackup::dueTest_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("newestSet"); // "" for an empty folder
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("backedUp");

    const QDate first(2006, 3, 1);
    QTest::newRow("never") << 0 << QString() << first << false << false;
    QTest::newRow("never, forced") << 0 << QString() << first << true << true;
    QTest::newRow("daily, set of today") << 1 << "2006.03.01" << first << false << false;
    QTest::newRow("daily, set of today, forced") << 1 << "2006.03.01" << first << true << true;
    QTest::newRow("daily, set of yesterday") << 1 << "2006.02.28" << first << false << true;
    QTest::newRow("daily, set dated tomorrow") << 1 << "2006.03.02" << first << false << true;
    QTest::newRow("2 days, after 1") << 2 << "2006.03.01" << first.addDays(1) << false << false;
    QTest::newRow("2 days, after 2") << 2 << "2006.03.01" << first.addDays(2) << false << true;
    QTest::newRow("weekly, on the 7th") << 7 << "2006.03.01" << QDate(2006, 3, 7) << false << false;
    QTest::newRow("weekly, on the 8th") << 7 << "2006.03.01" << QDate(2006, 3, 8) << false << true;
    QTest::newRow("weekly, set dated later")
        << 7 << "2006.03.10" << QDate(2006, 3, 8) << false << false;
    QTest::newRow("2 weeks, after 13") << 14 << "2006.03.01" << first.addDays(13) << false << false;
    QTest::newRow("2 weeks, after 14") << 14 << "2006.03.01" << first.addDays(14) << false << true;
    QTest::newRow("2 days, empty folder") << 2 << QString() << first << false << true;
    QTest::newRow("weekly, empty folder") << 7 << QString() << first << false << true;
    QTest::newRow("2 weeks, empty folder") << 14 << QString() << first << false << true;
    QTest::newRow("unknown interval") << 3 << QString() << first << false << false;
}

void TestBackup::dueTest()
{
    QFETCH(int, interval);
    QFETCH(QString, newestSet);
    QFETCH(QDate, today);
    QFETCH(bool, forced);
    QFETCH(bool, backedUp);
    setSettings(backupFolder(), interval, 50, 0);
    if (!newestSet.isEmpty()) {
        touch(newestSet + QStringLiteral("_Tavlin.db"));
        touch(newestSet + QStringLiteral("_UserSettings.db"));
        touch(QStringLiteral("2005.01.01_Tavlin.db")); // an older set never decides
    }
    const QString todayName = today.toString(QStringLiteral("yyyy.MM.dd"));
    const bool existedBefore =
        QFileInfo::exists(QDir(backupFolder()).filePath(todayName + QStringLiteral("_Tavlin.db")));

    ErrPair err;
    int initialised = 0;
    int finished = 0;
    QVERIFY(runOn(today, forced, err, &initialised, &finished));

    QCOMPARE(err.lngErrNo, 0);
    QCOMPARE(finished, 1);
    QCOMPARE(initialised, backedUp ? 1 : 0);
    const QString mainCopy =
        QDir(backupFolder()).filePath(todayName + QStringLiteral("_Tavlin.db"));
    const QString userCopy =
        QDir(backupFolder()).filePath(todayName + QStringLiteral("_UserSettings.db"));
    if (backedUp) {
        // Written now: a real database, even where a file of that name stood.
        QCOMPARE(valueOn(mainCopy, QStringLiteral("SELECT Version FROM tblVersion")),
                 QVariant(QStringLiteral("2.5")));
        QVERIFY(
            valueOn(userCopy, QStringLiteral("SELECT count(*) FROM tblBackupSettings")).isValid());
    } else {
        QCOMPARE(QFileInfo::exists(mainCopy), existedBefore);
    }
    QVERIFY(m_folder->messageTexts().isEmpty());
}

void TestBackup::setsAppearOnTheirDueDates_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("daily") << 1;
    QTest::newRow("every 2 days") << 2;
    QTest::newRow("weekly") << 7;
    QTest::newRow("every 2 weeks") << 14;
}

void TestBackup::setsAppearOnTheirDueDates()
{
    QFETCH(int, interval);
    setSettings(backupFolder(), interval, 100, 0);
    const QDate start(2024, 2, 20); // over the end of a leap-year February
    QStringList expected;
    for (int day = 0; day < 40; ++day) {
        ErrPair err;
        QVERIFY(runOn(start.addDays(day), false, err));
        if (day % interval == 0) {
            const QString prefix = start.addDays(day).toString(QStringLiteral("yyyy.MM.dd"));
            expected << prefix + QStringLiteral("_Tavlin.db")
                     << prefix + QStringLiteral("_UserSettings.db");
        }
    }
    QCOMPARE(backupFiles(), expected);
}

void TestBackup::limitKeepsTheNewestSets()
{
    // More sets than the maximum: the oldest set goes before the new one
    // comes, so the folder holds the newest BackupMax + 1 sets.
    setSettings(backupFolder(), 1, 3, 1);
    const QDate start(2023, 12, 28);
    for (int day = 0; day < 10; ++day) {
        ErrPair err;
        QVERIFY(runOn(start.addDays(day), false, err));
    }
    QStringList expected;
    for (int day = 6; day < 10; ++day) {
        const QString prefix = start.addDays(day).toString(QStringLiteral("yyyy.MM.dd"));
        expected << prefix + QStringLiteral("_Tavlin.db")
                 << prefix + QStringLiteral("_UserSettings.db");
    }
    QCOMPARE(backupFiles(), expected);
    QVERIFY(m_folder->messageTexts().isEmpty());
}

void TestBackup::otherFilesOfTheFolderStay_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<bool>("inDatabaseFolder");
    QTest::newRow("oldest set deleted, backup folder") << 1 << false;
    QTest::newRow("all sets deleted, backup folder") << 2 << false;
    QTest::newRow("oldest set deleted, database folder") << 1 << true;
    QTest::newRow("all sets deleted, database folder") << 2 << true;
}

void TestBackup::otherFilesOfTheFolderStay()
{
    QFETCH(int, procedure);
    QFETCH(bool, inDatabaseFolder);
    const QString folder = inDatabaseFolder ? m_folder->folder() : backupFolder();
    QDir dir(folder);
    setSettings(folder, 1, 1, procedure);
    // Files that are no backup sets, some with a date and an underscore.
    const QStringList others = {QStringLiteral("DVD-Archiv.db"), QStringLiteral("Notizen.db"),
                                QStringLiteral("2006.03.01_Archiv.db"),
                                QStringLiteral("2006.03.01_Tavlin.db.txt"),
                                QStringLiteral("2006.13.45_Tavlin.db")};
    for (const QString &name : others) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
    }
    for (const char *set : {"2006.03.01", "2006.03.02"}) {
        for (const char *suffix : {"_Tavlin.db", "_UserSettings.db"}) {
            QFile f(dir.filePath(QLatin1String(set) + QLatin1String(suffix)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    const QByteArray mainBefore = fileBytes(m_folder->mainFile());
    const QByteArray userBefore = fileBytes(m_folder->userFile());

    ErrPair err;
    QVERIFY(runOn(QDate(2006, 3, 5), false, err));

    for (const QString &name : others) {
        QFile f(dir.filePath(name));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
        QCOMPARE(f.readAll(), name.toUtf8());
    }
    QCOMPARE(fileBytes(m_folder->mainFile()), mainBefore);
    QCOMPARE(fileBytes(m_folder->userFile()), userBefore);
    QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("2006.03.01_Tavlin.db"))), false);
    QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("2006.03.02_UserSettings.db"))),
             procedure == 1);
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("2006.03.05_Tavlin.db"))));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("2006.03.05_UserSettings.db"))));
}

void TestBackup::cancelProcedureTellsTheUser()
{
    setSettings(backupFolder(), 1, 2, 0);
    for (const char *set : {"2006.03.01", "2006.03.02", "2006.03.03"}) {
        touch(QLatin1String(set) + QLatin1String("_Tavlin.db"));
        touch(QLatin1String(set) + QLatin1String("_UserSettings.db"));
    }

    ErrPair err;
    int initialised = 0;
    int finished = 0;
    QVERIFY(!runOn(QDate(2006, 3, 5), false, err, &initialised, &finished));

    QCOMPARE(err.lngErrNo, 0);
    QCOMPARE(initialised, 1);
    QCOMPARE(finished, 1);
    QCOMPARE(backupFiles().size(), 6);
    QCOMPARE(m_folder->messageTexts(),
             QStringList({QStringLiteral(
                 "Die maximale eingestelle Anzahl von Backups ist erreicht.\nDas "
                 "Datenbankbackup wurde abgebrochen.\n\nLöschen Sie die alten Backups von Hand "
                 "oder ändern Sie die Einstellungen des Datenbankbackups.")}));

    // Exactly the maximum: no procedure.
    QFile::remove(QDir(backupFolder()).filePath(QStringLiteral("2006.03.03_Tavlin.db")));
    QFile::remove(QDir(backupFolder()).filePath(QStringLiteral("2006.03.03_UserSettings.db")));
    QVERIFY(runOn(QDate(2006, 3, 5), false, err));
    QCOMPARE(backupFiles().size(), 6);
}

void TestBackup::missingFolderTellsTheUser()
{
    setSettings(m_folder->path(QStringLiteral("gone")), 1, 5, 0);
    ErrPair err;
    int initialised = 0;
    int finished = 0;
    QVERIFY(!runOn(QDate(2006, 3, 5), true, err, &initialised, &finished));
    QCOMPARE(err.lngErrNo, 0);
    QCOMPARE(initialised, 0);
    QCOMPARE(finished, 1);
    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts.first().startsWith(
        QStringLiteral("Das eingestelle Backupverzeichnis ist nicht vorhanden oder aktuell nicht "
                       "verfügbar!\n\nStellen Sie im Menü \"Extras - Datenbankbackup")));
}

void TestBackup::tooLittleSpaceTellsTheUser()
{
    setSettings(backupFolder(), 1, 5, 0);
    const qint64 both =
        QFileInfo(m_folder->mainFile()).size() + QFileInfo(m_folder->userFile()).size();
    DbMaintenance::setSpaceProbe([&](const QString &) {
        return DbMaintenance::SpaceInfo{QStringLiteral("/mnt/usb"), qint64(both * 1.15)};
    });
    ErrPair err;
    QVERIFY(!runOn(QDate(2006, 3, 5), false, err));
    QCOMPARE(err.lngErrNo, 0);
    QVERIFY(backupFiles().isEmpty());
    QCOMPARE(m_folder->messageTexts(),
             QStringList({QStringLiteral("Auf dem Laufwerk /mnt/usb steht nicht genügend freier "
                                         "Speicher für das Datenbankbackup zur Verfügung.\nDas "
                                         "Datenbankbackup wurde abgebrochen.")}));

    DbMaintenance::setSpaceProbe([&](const QString &) {
        return DbMaintenance::SpaceInfo{QStringLiteral("/mnt/usb"), qint64(both * 1.25)};
    });
    QVERIFY(runOn(QDate(2006, 3, 5), false, err));
    QCOMPARE(backupFiles().size(), 2);
}

void TestBackup::fullDiskKeepsEveryOldSet_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<bool>("fillsDuringCopy");
    QTest::newRow("delete the oldest, too little space") << 1 << false;
    QTest::newRow("delete all, too little space") << 2 << false;
    QTest::newRow("delete the oldest, disk fills during the copy") << 1 << true;
    QTest::newRow("delete all, disk fills during the copy") << 2 << true;
}

void TestBackup::fullDiskKeepsEveryOldSet()
{
    QFETCH(int, procedure);
    QFETCH(bool, fillsDuringCopy);
    // Sets above the limit on a disk without room for a new one: nothing
    // may go before the new set is complete.
    const qint64 both =
        QFileInfo(m_folder->mainFile()).size() + QFileInfo(m_folder->userFile()).size();
    const QByteArray oldContent(32 * 1024, 'o');
    SmallDisk disk(4 * oldContent.size() + 64 * 1024 + both / 2);
    QVERIFY(disk.mounted());
    const QString folder = disk.path();
    QStringList oldSets;
    for (const char *date : {"2006.03.01", "2006.03.02"}) {
        for (const char *suffix : {"_Tavlin.db", "_UserSettings.db"}) {
            const QString name = QLatin1String(date) + QLatin1String(suffix);
            QFile f(QDir(folder).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(oldContent), oldContent.size());
            oldSets << name;
        }
    }
    setSettings(folder, 1, 1, procedure);
    if (fillsDuringCopy) {
        // The drive reported room when the run began.
        DbMaintenance::setSpaceProbe([&](const QString &) {
            return DbMaintenance::SpaceInfo{QStringLiteral("/mnt/usb"), 10 * both};
        });
    }

    ErrPair err;
    int finished = 0;
    QVERIFY(!runOn(QDate(2006, 3, 5), false, err, nullptr, &finished));
    QCOMPARE(err.lngErrNo, 0);
    QCOMPARE(finished, 1);
    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().contains(QStringLiteral(" steht nicht genügend freier Speicher für das "
                                                   "Datenbankbackup zur Verfügung.")),
             qPrintable(texts.first()));
    // Every old set is there as it was, and nothing of the new one.
    QStringList present = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    present.removeAll(QStringLiteral("filler"));
    oldSets.sort();
    QCOMPARE(present, oldSets);
    for (const QString &name : std::as_const(oldSets))
        QCOMPARE(fileBytes(QDir(folder).filePath(name)), oldContent);
    if (fillsDuringCopy)
        QVERIFY(m_folder->logText().contains(QStringLiteral("full")));
}

void TestBackup::backupIsACompleteCopyOfTheOpenFiles()
{
    // Rows written through the program's open connection are in the copy,
    // and the connection stays usable.
    QSqlQuery q(connectionFor(DB_MAIN));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO tblInterpret (Interpret) VALUES ('Ärzte')")));
    setSettings(backupFolder(), 1, 5, 0);
    ErrPair err;
    QVERIFY(runOn(QDate(2024, 5, 17), true, err));
    const QString copy = QDir(backupFolder()).filePath(QStringLiteral("2024.05.17_Tavlin.db"));
    QCOMPARE(valueOn(copy, QStringLiteral("SELECT count(*) FROM tblInterpret WHERE Interpret = "
                                          "'Ärzte'")),
             QVariant(1));
    QCOMPARE(valueOn(copy, QStringLiteral("PRAGMA integrity_check")),
             QVariant(QStringLiteral("ok")));
    QCOMPARE(valueOn(QDir(backupFolder()).filePath(QStringLiteral("2024.05.17_UserSettings.db")),
                     QStringLiteral("SELECT Intervall FROM tblBackupSettings")),
             QVariant(1));
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM tblInterpret")));
    // No temporary file stays behind.
    QCOMPARE(backupFiles(), QStringList({QStringLiteral("2024.05.17_Tavlin.db"),
                                         QStringLiteral("2024.05.17_UserSettings.db")}));
}

void TestBackup::noDatePrefixOnTheNewestFileIsAnError()
{
    setSettings(backupFolder(), 7, 5, 0);
    touch(QStringLiteral("2006.03.01_Tavlin.db"));
    touch(QStringLiteral("zzzzzzzzzz_Tavlin.db"));
    ErrPair err;
    int finished = 0;
    QVERIFY(!runOn(QDate(2006, 3, 20), false, err, nullptr, &finished));
    QCOMPARE(err.lngErrNo, 13);
    QVERIFY(
        err.strErrDescr.endsWith(QStringLiteral("(Modul DBBackupWizzard - Function StartBackup)")));
    QCOMPARE(finished, 1);
    QVERIFY(m_folder->logText().contains(QStringLiteral("zzzzzzzzzz")));
}

void TestBackup::onlyCompleteSetsCount_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QStringList>("expected");

    const auto set = [](const char *date) {
        return QStringList{QLatin1String(date) + QLatin1String("_Tavlin.db"),
                           QLatin1String(date) + QLatin1String("_UserSettings.db")};
    };
    // Ten killed runs: full-size copies under the reserved name of the copy
    // in progress, with the engine's journal.
    QStringList leftovers;
    for (int i = 0; i < 10; ++i) {
        const QString unique = QStringLiteral("aB%1x9").arg(i, 2, 10, QLatin1Char('0'));
        leftovers << QStringLiteral(".Tavlin-Backup-") + unique + QStringLiteral(".part")
                  << QStringLiteral(".Tavlin-Backup-") + unique + QStringLiteral(".part-journal");
    }
    // A copy the user made and named stays.
    const QStringList own = {"2006.03.01_Tavlin.db.backup"};
    QTest::newRow("leftovers of killed runs")
        << set("2006.03.01") + set("2006.03.02") + leftovers + own << 2 << 1
        << set("2006.03.01") + set("2006.03.02") + set("2006.03.05") + own;
    // A lone file is no set: it stays, and it does not count towards the
    // limit.
    QTest::newRow("lone catalogue file, cancel procedure")
        << set("2006.03.01") + set("2006.03.02") + QStringList{"2006.03.03_Tavlin.db"} << 2 << 0
        << set("2006.03.01") + set("2006.03.02") + QStringList{"2006.03.03_Tavlin.db"} +
               set("2006.03.05");
    QTest::newRow("lone settings file, delete the oldest")
        << set("2006.03.02") + set("2006.03.03") + QStringList{"2006.03.04_UserSettings.db"} << 2
        << 1
        << set("2006.03.02") + set("2006.03.03") + QStringList{"2006.03.04_UserSettings.db"} +
               set("2006.03.05");
    QTest::newRow("the oldest complete set goes, a lone older file stays")
        << QStringList{"2006.03.01_UserSettings.db"} + set("2006.03.02") + set("2006.03.03") +
               set("2006.03.04")
        << 2 << 1
        << QStringList{"2006.03.01_UserSettings.db"} + set("2006.03.03") + set("2006.03.04") +
               set("2006.03.05");
    QTest::newRow("all sets go, a lone file stays")
        << QStringList{"2006.03.01_Tavlin.db"} + set("2006.03.02") + set("2006.03.03") << 1 << 2
        << QStringList{"2006.03.01_Tavlin.db"} + set("2006.03.05");
}

void TestBackup::onlyCompleteSetsCount()
{
    QFETCH(QStringList, files);
    QFETCH(int, max);
    QFETCH(int, procedure);
    QFETCH(QStringList, expected);
    setSettings(backupFolder(), 1, max, procedure);
    for (const QString &name : files)
        touch(name, QByteArray(64 * 1024, 'x'));

    ErrPair err;
    QVERIFY2(runOn(QDate(2006, 3, 5), false, err), qPrintable(err.strErrDescr));
    QVERIFY(m_folder->messageTexts().isEmpty());
    expected.sort();
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    // The oldest file kept is one that was there, untouched.
    QFile kept(QDir(backupFolder()).filePath(expected.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray(64 * 1024, 'x'));
}

void TestBackup::killBetweenTheRenamesIsMadeGoodByTheNextBackup_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QStringList>("earlierSets");
    QTest::addColumn<QDate>("killedOn");
    QTest::addColumn<QDate>("nextRun");
    QTest::addColumn<QStringList>("expected"); // the sets after the next run
    QTest::addColumn<QStringList>("lone");     // files kept without their partner

    const QDate day(2006, 3, 8);
    // The killed run's renamed catalogue is a whole copy: a later day keeps
    // it, without counting it as a set.
    QTest::newRow("weekly, next start the day after")
        << 7 << QStringList{"2006-03-01"} << day << day.addDays(1)
        << QStringList{"2006.03.01", "2006.03.09"} << QStringList{"2006.03.08_Tavlin.db"};
    QTest::newRow("daily, next start the same day")
        << 1 << QStringList{"2006-03-07"} << day << day << QStringList{"2006.03.07", "2006.03.08"}
        << QStringList();
}

void TestBackup::killBetweenTheRenamesIsMadeGoodByTheNextBackup()
{
    QFETCH(int, interval);
    QFETCH(QStringList, earlierSets);
    QFETCH(QDate, killedOn);
    QFETCH(QDate, nextRun);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, lone);
    setSettings(backupFolder(), interval, 10, 0);
    for (const QString &day : std::as_const(earlierSets)) {
        ErrPair err;
        QVERIFY(runOn(QDate::fromString(day, Qt::ISODate), true, err));
    }
    // What the settings hold from here on marks the sets written later.
    setSettings(backupFolder(), interval, 20, 0);
    killedRun(QStringLiteral("backup-set-renamed:1"), killedOn);
    // Stopped between its renames, the run left no set of its day that
    // looks complete.
    const QString killedPrefix = killedOn.toString(QStringLiteral("yyyy.MM.dd"));
    QVERIFY(!backupFiles().contains(killedPrefix + QStringLiteral("_UserSettings.db")));

    // The next start's backup, due by the complete sets alone.
    ErrPair err;
    int initialised = 0;
    QVERIFY2(runOn(nextRun, false, err, &initialised), qPrintable(err.strErrDescr));
    QCOMPARE(initialised, 1);
    QVERIFY(m_folder->messageTexts().isEmpty());
    QStringList files;
    for (const QString &prefix : std::as_const(expected))
        files << prefix + QStringLiteral("_Tavlin.db")
              << prefix + QStringLiteral("_UserSettings.db");
    files << lone;
    files.sort();
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    // The newest set is one whole set of the next run.
    const QString newest = QDir(backupFolder()).filePath(expected.last());
    QCOMPARE(valueOn(newest + QStringLiteral("_UserSettings.db"),
                     QStringLiteral("SELECT BackupMax FROM tblBackupSettings")),
             QVariant(20));
    QCOMPARE(
        valueOn(newest + QStringLiteral("_Tavlin.db"), QStringLiteral("PRAGMA integrity_check")),
        QVariant(QStringLiteral("ok")));
}

// A run that replaces the set of its day moves that set aside first. Killed
// before its new set is complete, it leaves the set aside: that set is a
// backup, and the next start puts it back, due or not; nothing of the
// killed run's is mixed into it. Killed once its new set is complete, the
// new set stands and the files aside go.
void TestBackup::killWhileASetOfTheDayIsAsideKeepsEverySet_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("stopAt");
    QTest::addColumn<int>("nextRunAfter"); // days after the killed run
    QTest::addColumn<bool>("newSetOfTheDay");

    QTest::newRow("weekly, killed before the first rename, next start the day after")
        << 7 << "backup-set-aside" << 1 << false;
    QTest::newRow("weekly, killed before the first rename, next start due")
        << 7 << "backup-set-aside" << 7 << false;
    QTest::newRow("weekly, killed after the first rename")
        << 7 << "backup-set-renamed:1" << 1 << false;
    QTest::newRow("daily, killed after the first rename, next start the same day")
        << 1 << "backup-set-renamed:1" << 0 << false;
    QTest::newRow("weekly, killed after the last rename")
        << 7 << "backup-set-renamed:2" << 1 << true;
}

void TestBackup::killWhileASetOfTheDayIsAsideKeepsEverySet()
{
    QFETCH(int, interval);
    QFETCH(QString, stopAt);
    QFETCH(int, nextRunAfter);
    QFETCH(bool, newSetOfTheDay);
    const QDate day(2006, 3, 8);
    setSettings(backupFolder(), interval, 10, 0);
    for (const QDate &earlier : {day.addDays(-7), day}) {
        ErrPair err;
        QVERIFY(runOn(earlier, true, err));
    }
    const auto contents = [this] {
        QMap<QString, QByteArray> files;
        for (const QString &name :
             QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            files.insert(name, fileBytes(QDir(backupFolder()).filePath(name)));
        return files;
    };
    QMap<QString, QByteArray> expected = contents();
    QCOMPARE(expected.size(), 4);
    // What the settings hold from here on marks the sets written later.
    setSettings(backupFolder(), interval, 20, 0);
    killedRun(stopAt, day);

    ErrPair err;
    const QDate next = day.addDays(nextRunAfter);
    QVERIFY2(runOn(next, false, err), qPrintable(err.strErrDescr));
    const QString dayPrefix = day.toString(QStringLiteral("yyyy.MM.dd"));
    // A set put back is told once, with its files, and logged; the next
    // run finds nothing to tell.
    const QStringList told = m_folder->messageTexts();
    if (newSetOfTheDay) {
        QCOMPARE(told, QStringList());
    } else {
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("Ein Backup wurde beim Erstellen "
                                                        "unterbrochen")),
                 qPrintable(told.first()));
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(
                     QDir(backupFolder()).filePath(dayPrefix + "_Tavlin.db"))),
                 qPrintable(told.first()));
        QVERIFY2(m_folder->logText().contains(dayPrefix + "_Tavlin.db"),
                 qPrintable(m_folder->logText()));
        ErrPair again;
        QVERIFY(runOn(next, false, again));
        QCOMPARE(m_folder->messageTexts().size(), 1);
    }
    QMap<QString, QByteArray> found = contents();
    for (const QString &suffix :
         {QStringLiteral("_Tavlin.db"), QStringLiteral("_UserSettings.db")}) {
        // The killed run's set, whole, replaced the set of its day (its
        // settings file tells which, below).
        if (newSetOfTheDay)
            expected.insert(dayPrefix + suffix, found.value(dayPrefix + suffix));
        if (next != day && next.addDays(-interval) >= day) {
            // Due by the sets put back: a new set of its own day.
            const QString name = next.toString(QStringLiteral("yyyy.MM.dd")) + suffix;
            QVERIFY2(found.contains(name), qPrintable(name));
            expected.insert(name, found.value(name));
        }
    }
    QCOMPARE(found.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(found.value(it.key()) == it.value(), qPrintable(it.key()));
    const QString newSet = QDir(backupFolder()).filePath(dayPrefix + "_UserSettings.db");
    QCOMPARE(valueOn(newSet, QStringLiteral("SELECT BackupMax FROM tblBackupSettings")),
             QVariant(newSetOfTheDay ? 20 : 10));
}

// A run killed while it wrote its copies leaves them; the next start's run
// removes them although no backup is due, unless another running program
// is backing up into the folder (the copies are then its work).
void TestBackup::copiesOfAKilledRunGoAtTheNextRunThatIsNotDue_data()
{
    QTest::addColumn<bool>("anotherRunning");
    QTest::newRow("no other run") << false;
    QTest::newRow("another program backing up") << true;
}

void TestBackup::copiesOfAKilledRunGoAtTheNextRunThatIsNotDue()
{
    QFETCH(bool, anotherRunning);
    setSettings(backupFolder(), 7, 10, 0);
    ErrPair err;
    QVERIFY(runOn(QDate(2006, 3, 1), true, err));
    killedRun(QStringLiteral("backup-set-written"), QDate(2006, 3, 2));
    const QStringList set = {QStringLiteral("2006.03.01_Tavlin.db"),
                             QStringLiteral("2006.03.01_UserSettings.db")};
    const auto files = [this] {
        QStringList names = QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    const QStringList killed = files();
    QCOMPARE(killed.filter(QStringLiteral(".part")).size(), 2);

    std::unique_ptr<QLockFile> other;
    if (anotherRunning) {
        other = std::make_unique<QLockFile>(
            QDir(backupFolder()).filePath(QStringLiteral(".Tavlin-Backup.lock")));
        QVERIFY(other->tryLock(0));
    }
    int initialised = 0;
    QVERIFY(runOn(QDate(2006, 3, 3), false, err, &initialised));
    QCOMPARE(initialised, 0); // none is due
    if (anotherRunning) {
        QStringList expected = killed;
        expected << QStringLiteral(".Tavlin-Backup.lock"); // the killed run's, taken over
        expected.removeDuplicates();
        expected.sort();
        QCOMPARE(files(), expected);
    } else {
        QCOMPARE(files(), set);
    }
}

// A backup the user asks for while another running copy holds the folder
// makes nothing and says so; one that is due is left to that copy, silently.
// Neither is ever reported as done.
void TestBackup::backupWhileAnotherRunsIsNeverReportedAsMade_data()
{
    QTest::addColumn<bool>("forced");
    QTest::newRow("asked for") << true;
    QTest::newRow("due") << false;
}

void TestBackup::backupWhileAnotherRunsIsNeverReportedAsMade()
{
    QFETCH(bool, forced);
    setSettings(backupFolder(), 7, 10, 0);
    QLockFile other(QDir(backupFolder()).filePath(QStringLiteral(".Tavlin-Backup.lock")));
    QVERIFY(other.tryLock(0));
    ErrPair err;
    QVERIFY(!runOn(QDate(2006, 3, 1), forced, err));
    if (forced) {
        QCOMPARE(err.lngErrNo, 75);
        QVERIFY2(err.strErrDescr.contains(QStringLiteral(".Tavlin-Backup.lock")),
                 qPrintable(err.strErrDescr));
    } else {
        QCOMPARE(err.lngErrNo, 0);
        QVERIFY(m_folder->messageTexts().isEmpty());
    }
    QCOMPARE(QDir(backupFolder()).entryList({QStringLiteral("2006.03.01_*")}, QDir::Files),
             QStringList());
}

// The only files the assistant removes besides complete sets over the
// limit are the copies in progress under its own reserved name. A lone set
// file and the user's own files named like set files stay, at a start that
// is not due as at a backup.
void TestBackup::userFilesNamedLikeSetFilesStay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("made");
    QTest::newRow("a start, nothing due") << QDate(2023, 5, 3) << false << false;
    QTest::newRow("a due backup") << QDate(2023, 5, 10) << false << true;
    QTest::newRow("a backup asked for") << QDate(2023, 5, 3) << true << true;
}

void TestBackup::userFilesNamedLikeSetFilesStay()
{
    QFETCH(QDate, day);
    QFETCH(bool, forced);
    QFETCH(bool, made);
    setSettings(backupFolder(), 7, 1, 0);
    const QStringList set = {QStringLiteral("2023.05.02_Tavlin.db"),
                             QStringLiteral("2023.05.02_UserSettings.db")};
    const QStringList users = {
        QStringLiteral("2023.05.01_Tavlin.db"), // a whole backup whose partner is missing
        QStringLiteral("2023.05.02_Tavlin.db.Backup"),
        QStringLiteral("2023.05.02_Tavlin.db.kopie1"),
        QStringLiteral("2023.05.02_Tavlin.db.ALT123"),
        QStringLiteral("2023.05.02_UserSettings.db.v2copy"),
        QStringLiteral("2023.05.02_UserSettings.db.XyZ123"),
        QStringLiteral(".Tavlin-Backup-1.part"),
        QStringLiteral(".Tavlin-Backup-abcdef.part.old"),
    };
    for (const QString &name : set + users)
        touch(name, name.toUtf8());
    // What a killed run of this version left.
    const QStringList killed = {QStringLiteral(".Tavlin-Backup-aB12x9.part"),
                                QStringLiteral(".Tavlin-Backup-aB12x9.part-journal")};
    for (const QString &name : killed)
        touch(name);

    ErrPair err;
    QVERIFY2(runOn(day, forced, err), qPrintable(err.strErrDescr));
    QVERIFY(m_folder->messageTexts().isEmpty());
    for (const QString &name : set + users) {
        QFile f(QDir(backupFolder()).filePath(name));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
        QCOMPARE(f.readAll(), name.toUtf8());
    }
    for (const QString &name : killed)
        QVERIFY2(!QFileInfo::exists(QDir(backupFolder()).filePath(name)), qPrintable(name));
    // The lone file does not count: one complete set is not over the limit
    // of one, so the new set is made.
    const QString prefix = day.toString(QStringLiteral("yyyy.MM.dd"));
    QCOMPARE(
        QFileInfo::exists(QDir(backupFolder()).filePath(prefix + QStringLiteral("_Tavlin.db"))),
        made);
}

// A lock file in the backup folder that cannot be read, or that a program
// on another machine wrote, is neither taken nor waited for: nothing is
// written, nothing is removed, a due backup is not reported as made, and
// the user hears once which file blocks the folder and how to clear it. A
// backup the user asks for is answered each time.
void TestBackup::lockThatProvesNothingBlocksTheBackupAndIsTold_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<int>("told"); // messages after two runs
    const QByteArray running = QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray elsewhere = running + "\ntst_backup\nnas-keller.example\n";
    // Two computers of one name: the machine id tells them apart.
    const QByteArray sameName = running + "\ntst_backup\n" + QSysInfo::machineHostName().toUtf8() +
                                "\n0123456789abcdef0123456789abcdef\n";
    for (const bool forced : {false, true}) {
        const char *run = forced ? "asked for" : "due";
        const int told = forced ? 2 : 1;
        QTest::addRow("empty, %s", run) << QByteArray() << forced << told;
        QTest::addRow("another machine, %s", run) << elsewhere << forced << told;
        QTest::addRow("another machine of this host name, %s", run) << sameName << forced << told;
        // Never opened to be read: the open would wait for ever.
        QTest::addRow("a FIFO, %s", run) << QByteArray(Fifo) << forced << told;
    }
}

void TestBackup::lockThatProvesNothingBlocksTheBackupAndIsTold()
{
    QFETCH(QByteArray, lock);
    QFETCH(bool, forced);
    QFETCH(int, told);
    setSettings(backupFolder(), 1, 10, 0);
    const QString lockFile = QDir(backupFolder()).filePath(QStringLiteral(".Tavlin-Backup.lock"));
    std::unique_ptr<FifoFile> fifo;
    if (lock == Fifo) {
        fifo = std::make_unique<FifoFile>(lockFile);
        QVERIFY(fifo->made());
    } else {
        touch(QStringLiteral(".Tavlin-Backup.lock"), lock);
    }
    touch(QStringLiteral(".Tavlin-Backup-aB12x9.part"));
    const QStringList before = QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden);

    for (const QDate &day : {QDate(2006, 3, 1), QDate(2006, 3, 2)}) {
        ErrPair err;
        int initialised = 0;
        QVERIFY(!runOn(day, forced, err, &initialised));
        QCOMPARE(err.lngErrNo, 0);
        QCOMPARE(initialised, 0);
    }
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), before);
    if (fifo) {
        QVERIFY(!fifo->readerFound());
        QVERIFY(fifo->stillThere());
    } else {
        QCOMPARE(fileBytes(lockFile), lock);
    }
    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), told);
    const QString file = QDir::toNativeSeparators(
        QDir(backupFolder()).filePath(QStringLiteral(".Tavlin-Backup.lock")));
    for (const QString &text : texts) {
        QVERIFY2(text.startsWith(QStringLiteral("Die Sperrdatei ") + file), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("werden in diesem Ordner keine Backups erstellt")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("löschen Sie die Sperrdatei")), qPrintable(text));
    }
}

// A backup folder that cannot be written to costs nothing at a start that
// has no backup to make; a run that is due or asked for fails and names
// the folder.
void TestBackup::readOnlyFolderFailsOnlyARunThatIsDue_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("fails");
    QTest::newRow("nothing due") << QDate(2006, 3, 3) << false << false;
    QTest::newRow("due") << QDate(2006, 3, 9) << false << true;
    QTest::newRow("asked for") << QDate(2006, 3, 3) << true << true;
}

void TestBackup::readOnlyFolderFailsOnlyARunThatIsDue()
{
    QFETCH(QDate, day);
    QFETCH(bool, forced);
    QFETCH(bool, fails);
    QTemporaryDir readOnly;
    const QString folder = readOnly.path();
    for (const char *name :
         {"2006.03.01_Tavlin.db", "2006.03.01_UserSettings.db", ".Tavlin-Backup-aB12x9.part"}) {
        QFile f(QDir(folder).filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther |
                                              QFile::ExeOther));
    setSettings(folder, 7, 10, 0);
    ErrPair err;
    bool result = false;
    {
        const UnprivilegedScope user(folder);
        QVERIFY(user.ok());
        result = runOn(day, forced, err);
    }
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(result, !fails);
    QCOMPARE(err.lngErrNo, 0);
    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), fails ? 1 : 0);
    if (fails) {
        QVERIFY2(texts.first().contains(QStringLiteral("im Backupordner ") + folder),
                 qPrintable(texts.first()));
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], ChildFlag) == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_backup.moc"
