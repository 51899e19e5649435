/*
 * Opens, breaks, locks and replaces the program's two SQLite files, the main catalogue and the
 * user settings, and checks what DBConnect and its helpers make of them. Each test starts from two
 * freshly made files in a temporary folder and from cleared globals, since paths, language and
 * drive names live in global variables that outlast a test. When a file cannot be opened, control
 * runs from DBConnect through a message to the repair handler and back to a second try; tests put
 * their own handler there to see whether and with what it is called. A separate process plays the
 * other program that holds the catalogue.
 */
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/filediagnosis.h"
#include "dbtestsupport.h"
#include "platform/stoppoint.h"
#include "secondcopy.h"

#include <QSqlError>
#include <QSqlQuery>

class TestDbConnect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bothPathsEmptyOpenTheProgramFiles();
    void explicitPathsAreOpened();
    void unopenableFileIsRepairedOnceThenFails_data();
    void unopenableFileIsRepairedOnceThenFails();
    void successfulRepairLetsTheRetryOpen();
    void heldCatalogueIsNeverTakenForDamage();
    void diagnosisNamesWhatIsWrong_data();
    void diagnosisNamesWhatIsWrong();
    void versionAndLanguageReads_data();
    void versionAndLanguageReads();
    void firstLanguageReadFixesTheLanguage();
    void driveTypeNamesPerLanguage_data();
    void driveTypeNamesPerLanguage();
    void disconnectReleasesBothAndWaits();
    void shippedDatabasesAreInstalledOnlyWhenMissing();

private:
    // The globals filled by the first language read would otherwise carry over from one test to
    // the next.
    void resetGlobals();
    QString mainFile() const { return m_services->dir.filePath(QStringLiteral("db/Tavlin.db")); }
    QString userFile() const
    {
        return m_services->dir.filePath(QStringLiteral("db/UserSettings.db"));
    }
    // Holds the temporary folder and the recording services for messages and events. It is made
    // anew for each test row, so the counters start from nothing.
    std::unique_ptr<DbTestServices> m_services;
};

void TestDbConnect::resetGlobals()
{
    // The language goes too, not just the names derived from it, because a language once set is
    // not replaced by later reads.
    g_strDBLanguage.clear();
    for (QString *s :
         {&g_strDeviceTypCDROM, &g_strDeviceTypDVDROM, &g_strDeviceTypFestplatte,
          &g_strDeviceTypNetzlaufwerk, &g_strDeviceTypSonstige, &g_strDeviceTypCDDVDROM})
        s->clear();
}

// The order matters: the services come first because the paths are built from their folder, and
// the files are made before any test connects. The third argument of makeCatalogue, true, asks for
// a user settings file.
void TestDbConnect::init()
{
    m_services = std::make_unique<DbTestServices>();
    resetGlobals();
    g_strDBFolder = m_services->dir.filePath(QStringLiteral("db"));
    g_strMainDBPath = mainFile();
    QVERIFY(makeCatalogue(mainFile(), Schema::Language::German));
    QVERIFY(makeCatalogue(userFile(), Schema::Language::German, true));
    DbConnect::setRepairHandler({});
}

// Disconnects while the services still exist, since DisconnectDB waits through the recorded event
// service and the open files lie in the services' folder. The repair handler is cleared because
// the tests' lambdas refer to local variables that are gone by now.
void TestDbConnect::cleanup()
{
    ErrPair err;
    DisconnectDB(err);
    DbConnect::setRepairHandler({});
    m_services.reset();
}

void TestDbConnect::bothPathsEmptyOpenTheProgramFiles()
{
    ErrPair err;
    QVERIFY(DBConnect(err));
    QCOMPARE(err.lngErrNo, 0);
    QVERIFY(connectionFor(DB_MAIN).isOpen());
    QVERIFY(connectionFor(DB_USER).isOpen());
    // The mode=rw in the name lets SQLite open an existing file for writing but not create one, so
    // a missing database shows up as a failure instead of a new empty file.
    QVERIFY(
        connectionFor(DB_MAIN).databaseName().endsWith(QStringLiteral("/db/Tavlin.db?mode=rw")));
    QVERIFY(connectionFor(DB_USER).databaseName().endsWith(
        QStringLiteral("/db/UserSettings.db?mode=rw")));
    QCOMPARE(m_services->programMessages(), 0);
    // Foreign keys are on: My DVDs refuse an unknown storage place.
    QSqlQuery q(connectionFor(DB_MAIN));
    // SQLite enforces foreign keys per connection and has to be told to. The row names storage
    // place 99, which the new catalogue does not have, so its refusal shows that the setting
    // reached this connection.
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO tblDVDArchivMain (ID, Titel, ErfasstAm, nStandort) "
                                   "VALUES (1, 'x', '2024-01-01 00:00:00', 99)")));
    QCOMPARE(DbError::fromSqlError(q.lastError()), DbError::RowRefused);
}

// Paths handed to DBConnect win over the program's own files. The catalogue at the other path is
// English while the one made by init is German, so reading "EN" proves which file was opened.
void TestDbConnect::explicitPathsAreOpened()
{
    const QString otherMain = m_services->dir.filePath(QStringLiteral("old/Main.db"));
    const QString otherUser = m_services->dir.filePath(QStringLiteral("old/User.db"));
    QVERIFY(makeCatalogue(otherMain, Schema::Language::English));
    QVERIFY(makeCatalogue(otherUser, Schema::Language::English, true));
    ErrPair err;
    QVERIFY(DBConnect(err, otherMain, otherUser));
    QVERIFY(connectionFor(DB_MAIN).databaseName().contains(QStringLiteral("/old/Main.db")));
    QVERIFY(connectionFor(DB_USER).databaseName().contains(QStringLiteral("/old/User.db")));
    QCOMPARE(GetDBLanguage(DB_MAIN), QStringLiteral("EN"));
}

namespace {

// Ways a file breaks, applied to a sound database file.
enum class Breakage { RandomBytes, Truncated, Missing };

// Applies one kind of breakage and returns whether it worked. Truncated cuts the file in half
// without opening it, as QFile can resize by name.
bool breakFile(const QString &path, Breakage how)
{
    if (how == Breakage::Missing)
        return QFile::remove(path);
    QFile f(path);
    if (how == Breakage::Truncated)
        return f.resize(f.size() / 2);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray noise(8192, '\0');
    // A fixed pattern instead of real random numbers, so each run sees the same bytes. It starts
    // with 13 and 151, not with the text that opens an SQLite header.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    return f.write(noise) == noise.size();
}

} // namespace

void TestDbConnect::unopenableFileIsRepairedOnceThenFails_data()
{
    QTest::addColumn<bool>("brokenMain");
    // The enums travel as int, which spares declaring them as meta types; the test casts them
    // back.
    QTest::addColumn<int>("breakage");
    QTest::addColumn<int>("fault");
    using F = DbDiagnosis::Fault;
    QTest::newRow("main catalogue is random bytes")
        << true << int(Breakage::RandomBytes) << int(F::NotADatabase);
    QTest::newRow("main catalogue is truncated")
        << true << int(Breakage::Truncated) << int(F::Truncated);
    QTest::newRow("user settings are random bytes")
        << false << int(Breakage::RandomBytes) << int(F::NotADatabase);
    QTest::newRow("main catalogue is missing") << true << int(Breakage::Missing) << int(F::Missing);
}

// The handler notes its call but repairs nothing, so the retry has to fail as well. This shows the
// whole sequence: first failure, one message, one repair, second failure without another message.
void TestDbConnect::unopenableFileIsRepairedOnceThenFails()
{
    QFETCH(bool, brokenMain);
    QFETCH(int, breakage);
    QFETCH(int, fault);
    const QString broken = brokenMain ? mainFile() : userFile();
    QVERIFY(breakFile(broken, Breakage(breakage)));
    // Read after the breakage, so that the later comparison shows the failed attempts left the
    // broken file as they found it, and the other file too.
    const QByteArray mainBefore = fileBytes(mainFile());
    const QByteArray userBefore = fileBytes(userFile());
    QStringList repairs;
    DbConnect::setRepairHandler([&](const QString &main, const QString &user) {
        // Nothing may hold the files open while they are repaired.
        QVERIFY(!connectionFor(DB_MAIN).isOpen() && !connectionFor(DB_USER).isOpen());
        repairs << main << user;
    });

    ErrPair err;
    QVERIFY(!DBConnect(err));
    // Two entries mean exactly one call, as each call adds both paths. The handler receives both
    // files whichever one is broken.
    QCOMPARE(repairs, QStringList({mainFile(), userFile()}));
    // One message before the repair naming the file and what is wrong,
    // none after the second failure.
    QCOMPARE(m_services->programMessages(), 1);
    const QString text = m_services->messages->shown.first().text;
    QVERIFY2(text.startsWith(
                 QStringLiteral(
                     "Die Verbindung zu den Tavlin - Datenbanken konnte nicht hergestellt werden.\n"
                     "Datei: ") +
                 broken + QLatin1Char('\n') + DbDiagnosis::describe(DbDiagnosis::Fault(fault))),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("ReadMe")));
    QCOMPARE(DbConnect::lastFailure().file, broken);
    QCOMPARE(int(DbConnect::lastFailure().fault), fault);
    QCOMPARE(err.lngErrNo, DbError::GeneralFailure);
    QVERIFY(err.strErrDescr.endsWith(
        QStringLiteral(" (Modul modGlobalFunction - Function DBConnect)")));
    QCOMPARE(fileBytes(mainFile()), mainBefore);
    QCOMPARE(fileBytes(userFile()), userBefore);
    // A failure of the user settings leaves the main catalogue open.
    QCOMPARE(connectionFor(DB_MAIN).isOpen(), !brokenMain);
    QVERIFY(!connectionFor(DB_USER).isOpen());

    // A later successful open forgets the failure.
    QVERIFY(makeCatalogue(broken + QStringLiteral(".new"), Schema::Language::German, !brokenMain));
    // The result is ignored on purpose of the missing case, where there is nothing to remove. For
    // the others the old file has to go, because QFile::rename does not overwrite.
    QFile::remove(broken);
    QVERIFY(QFile::rename(broken + QStringLiteral(".new"), broken));
    QVERIFY(DBConnect(err));
    QVERIFY(DbConnect::lastFailure().file.isEmpty());
}

void TestDbConnect::successfulRepairLetsTheRetryOpen()
{
    const QString good = mainFile() + QStringLiteral(".good");
    // The sound file is put aside under another name and serves the handler as the source of its
    // repair.
    QVERIFY(QFile::rename(mainFile(), good));
    QFile f(mainFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, '\x7f'));
    f.close();

    QStringList calls;
    DbConnect::setRepairHandler([&](const QString &main, const QString &user) {
        calls << main << user;
        // QFile::copy refuses to replace an existing file, so the broken one is removed first.
        QFile::remove(main);
        QFile::copy(good, main);
    });
    ErrPair err;
    QVERIFY(DBConnect(err));
    QCOMPARE(calls, QStringList({mainFile(), userFile()}));
    // The message comes before the repair, so there is one even though the connection succeeds in
    // the end.
    QCOMPARE(m_services->programMessages(), 1);
    QCOMPARE(GetDBVersion(DB_MAIN), QStringLiteral("2.5"));
}

void TestDbConnect::diagnosisNamesWhatIsWrong_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("fault");
    using F = DbDiagnosis::Fault;
    QTest::newRow("missing") << "remove" << int(F::Missing);
    QTest::newRow("a folder, not a file") << "folder" << int(F::NoAccess);
    QTest::newRow("random bytes") << "random" << int(F::NotADatabase);
    QTest::newRow("shorter than a header") << "short" << int(F::NotADatabase);
    QTest::newRow("header with an impossible page size") << "pagesize" << int(F::NotADatabase);
    QTest::newRow("cut at a page boundary") << "half" << int(F::Truncated);
    QTest::newRow("cut inside a page") << "odd" << int(F::Truncated);
    QTest::newRow("pages overwritten, size intact") << "pages" << int(F::Damaged);
}

// Turns a sound file into one of eight broken forms and asks for the diagnosis. Most forms are
// prepared in bytes and written in one place further down; the missing file, the folder and the
// random bytes are put in place directly.
void TestDbConnect::diagnosisNamesWhatIsWrong()
{
    QFETCH(QString, change);
    QFETCH(int, fault);
    const QString path = mainFile();
    const QByteArray sound = fileBytes(path);
    // The cases below rely on this size: "pages" overwrites three whole pages after the first, and
    // "half" must still leave at least one page.
    QVERIFY(sound.size() >= 4 * 4096);
    QByteArray bytes = sound;
    if (change == QLatin1String("remove") || change == QLatin1String("folder")) {
        QVERIFY(QFile::remove(path));
        // A folder under the file's own name: the path exists but cannot be read as a file.
        if (change == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        // Empty bytes make the writing step below skip these two cases, which would otherwise
        // create the file again.
        bytes.clear();
    } else if (change == QLatin1String("random")) {
        QVERIFY(breakFile(path, Breakage::RandomBytes));
        bytes = fileBytes(path);
    } else if (change == QLatin1String("short")) {
        // An SQLite header is 100 bytes long, so 60 bytes cannot hold one.
        bytes = sound.left(60);
    } else if (change == QLatin1String("pagesize")) {
        // The page size is stored in the bytes 16 and 17, high byte first: 0x0300 is 768.
        bytes[16] = char(0x03);
        bytes[17] = char(0x00); // 768: no power of two
    } else if (change == QLatin1String("half")) {
        // The division by 4096 drops the remainder, so the cut falls on a page boundary. A file of
        // five pages, 20,480 bytes, gives 10,240 / 4096 = 2 pages, or 8,192 bytes.
        bytes = sound.left(sound.size() / 2 / 4096 * 4096);
    } else if (change == QLatin1String("odd")) {
        // Taking 100 bytes off leaves the last page incomplete.
        bytes = sound.left(sound.size() - 100);
    } else if (change == QLatin1String("pages")) {
        // Pages two to four are overwritten; the first page with the header and the file's length
        // stay, so neither of them gives the damage away.
        bytes.replace(4096, 3 * 4096, QByteArray(3 * 4096, '\xee'));
    }
    if (!bytes.isEmpty() && bytes != fileBytes(path)) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    const QByteArray before = fileBytes(path);
    QCOMPARE(int(DbDiagnosis::diagnose(path)), fault);
    QCOMPARE(fileBytes(path), before); // only read
    QVERIFY(!DbDiagnosis::describe(DbDiagnosis::Fault(fault)).isEmpty());
}

void TestDbConnect::versionAndLanguageReads_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("language");
    QTest::newRow("template") << QString() << "2.5"
                              << "DE";
    QTest::newRow("empty tblVersion") << "DELETE FROM tblVersion"
                                      << ""
                                      << "";
    // Clears one column of the row. The language in the same row must still be read, while a
    // missing row or table empties both answers.
    QTest::newRow("NULL version") << "UPDATE tblVersion SET Version = NULL"
                                  << ""
                                  << "DE";
    QTest::newRow("no tblVersion") << "DROP TABLE tblVersion"
                                   << ""
                                   << "";
}

void TestDbConnect::versionAndLanguageReads()
{
    QFETCH(QString, change);
    QFETCH(QString, version);
    QFETCH(QString, language);
    ErrPair err;
    QVERIFY(DBConnect(err));
    // The change is made through the open connection after DBConnect, so the test is about the
    // reads and not about whether such a file can be opened.
    if (!change.isEmpty()) {
        QSqlQuery q(connectionFor(DB_MAIN));
        QVERIFY(q.exec(change));
    }
    QCOMPARE(GetDBVersion(DB_MAIN), version);
    QCOMPARE(GetDBLanguage(DB_MAIN), language);
    // A number that is neither of the two databases gives an empty text instead of an error.
    QCOMPARE(GetDBVersion(7), QString());
}

// The two files get different languages to tell them apart. The first read sets the global
// language and the drive names; the second still returns its own file's "DE" but must leave both
// globals as they are.
void TestDbConnect::firstLanguageReadFixesTheLanguage()
{
    QVERIFY(QFile::remove(userFile()));
    QVERIFY(makeCatalogue(userFile(), Schema::Language::English, true));
    ErrPair err;
    QVERIFY(DBConnect(err));
    QCOMPARE(GetDBLanguage(DB_USER), QStringLiteral("EN"));
    QCOMPARE(g_strDBLanguage, QStringLiteral("EN"));
    QCOMPARE(g_strDeviceTypFestplatte, QStringLiteral("Hard disk"));
    QCOMPARE(GetDBLanguage(DB_MAIN), QStringLiteral("DE"));
    QCOMPARE(g_strDBLanguage, QStringLiteral("EN"));
    QCOMPARE(g_strDeviceTypFestplatte, QStringLiteral("Hard disk"));
}

void TestDbConnect::driveTypeNamesPerLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("names");
    // The order has to match the list of globals built in driveTypeNamesPerLanguage, as the two
    // are compared place by place.
    const QStringList german = {"CD-ROM",       "DVD-ROM",  "Festplatte",
                                "Netzlaufwerk", "Sonstige", "CD/DVD-ROM"};
    const QStringList english = {"CD-ROM",        "DVD-ROM", "Hard disk",
                                 "Network drive", "Other",   "CD/DVD-ROM"};
    QTest::newRow("DE") << "DE" << german;
    QTest::newRow("de counts as German") << "de" << german;
    QTest::newRow("EN") << "EN" << english;
    QTest::newRow("en") << "en" << english;
    // init cleared the names before this row, so six empty texts show that an unknown language
    // sets none of them.
    QTest::newRow("other code leaves them empty") << "FR" << QStringList(6, QString());
}

void TestDbConnect::driveTypeNamesPerLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, names);
    g_strDBLanguage = language;
    InitDBMappingValues();
    QCOMPARE(
        QStringList({g_strDeviceTypCDROM, g_strDeviceTypDVDROM, g_strDeviceTypFestplatte,
                     g_strDeviceTypNetzlaufwerk, g_strDeviceTypSonstige, g_strDeviceTypCDDVDROM}),
        names);
}

// The first call runs without any connection and still has to succeed and wait; the wait is
// recorded by the event service. After the second call the connection names must be gone from Qt's
// list, and a read without a connection gives an empty text.
void TestDbConnect::disconnectReleasesBothAndWaits()
{
    ErrPair err;
    QVERIFY(DisconnectDB(err));
    QCOMPARE(m_services->events->waitedMs, 1000);
    QVERIFY(DBConnect(err));
    QVERIFY(DisconnectDB(err));
    QVERIFY(!QSqlDatabase::contains(g_conMainDB));
    QVERIFY(!QSqlDatabase::contains(g_conUserDB));
    QVERIFY(!connectionFor(DB_MAIN).isValid());
    QCOMPARE(GetDBVersion(DB_MAIN), QString());
}

void TestDbConnect::shippedDatabasesAreInstalledOnlyWhenMissing()
{
    const QString program = m_services->dir.filePath(QStringLiteral("program"));
    // The main catalogue ships under a different name and folder than it is installed under:
    // Database/New/Tavlin_New.db becomes Tavlin.db in the target.
    QVERIFY(makeCatalogue(program + QStringLiteral("/Database/New/Tavlin_New.db"),
                          Schema::Language::English));
    QVERIFY(makeCatalogue(program + QStringLiteral("/Database/UserSettings.db"),
                          Schema::Language::English, true));
    QVERIFY(makeCatalogue(program + QStringLiteral("/Database/DVD-Archiv.db"),
                          Schema::Language::English));
    const QString target = m_services->dir.filePath(QStringLiteral("data/Tavlin V2/Database"));
    QVERIFY(QDir().mkpath(target));
    // Its content is plain text and no database, so the later comparison would notice if the file
    // had been replaced or altered in any way.
    QFile kept(target + QStringLiteral("/UserSettings.db"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("the user's own file");
    kept.close();

    ErrPair err;
    QVERIFY(DbFiles::installShippedDatabases(program, target, true, err));
    QCOMPARE(fileBytes(target + QStringLiteral("/UserSettings.db")),
             QByteArray("the user's own file"));
    QCOMPARE(fileBytes(target + QStringLiteral("/Tavlin.db")),
             fileBytes(program + QStringLiteral("/Database/New/Tavlin_New.db")));
    QVERIFY(QFile::exists(target + QStringLiteral("/DVD-Archiv.db")));
    // In Qt's permission flags the two low hex digits belong to group and others, so the mask
    // 0x0077 picks out their rights. The result must be empty: only the owner may use the folder
    // and the catalogue.
    QCOMPARE(QFileInfo(target).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(QFileInfo(target + QStringLiteral("/Tavlin.db")).permissions() & 0x0077,
             QFileDevice::Permissions());
    // A German installation without its files fails and says what is missing.
    QVERIFY(!DbFiles::installShippedDatabases(program, target + QStringLiteral("2"), false, err));
    QVERIFY(err.strErrDescr.contains(QStringLiteral("Datenbank/UserSettings.db")));

    // Another copy of the program, started at the same moment, installs the
    // files first and opens them: they stay its own, and no temporary file
    // is left beside them.
    const QString raced = m_services->dir.filePath(QStringLiteral("data/raced"));
    const QStringList names = {QStringLiteral("UserSettings.db"), QStringLiteral("DVD-Archiv.db"),
                               QStringLiteral("Tavlin.db")};
    // The action runs inside the installation at the named stop point and creates those target
    // files that do not exist yet. This puts the other copy's files in place at a chosen moment
    // instead of leaving the race to chance.
    StopPoint::setAction("dbfiles.install.copied", [&] {
        for (const QString &name : names) {
            QFile other(raced + QLatin1Char('/') + name);
            if (!other.exists() && other.open(QIODevice::WriteOnly))
                other.write("the other copy's " + name.toUtf8());
        }
    });
    const bool installed = DbFiles::installShippedDatabases(program, raced, true, err);
    // Cleared before the first check, because a failed check leaves the function and the action
    // refers to its local variables.
    StopPoint::setAction("dbfiles.install.copied", {});
    QVERIFY2(installed, qPrintable(err.strErrDescr));
    for (const QString &name : names)
        QCOMPARE(fileBytes(raced + QLatin1Char('/') + name), "the other copy's " + name.toUtf8());
    QStringList sorted = names;
    sorted.sort();
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    QCOMPARE(QDir(raced).entryList(QDir::Files | QDir::Hidden, QDir::Name), sorted);
}

// A second copy started while another program holds the catalogue longer
// than the engine waits: the file is never repaired; the user reads that
// another program holds it and may try again.
void TestDbConnect::heldCatalogueIsNeverTakenForDamage()
{
    QProcess holder;
    QVERIFY(SecondCopy::startHolder(holder, mainFile()));
    const QByteArray before = fileBytes(mainFile());
    int repairs = 0;
    DbConnect::setRepairHandler([&repairs](const QString &, const QString &) { ++repairs; });
    // The answers are given in this order: Retry makes DBConnect try again and fail again, Cancel
    // ends it. Hence the two messages expected below.
    m_services->messages->queueAnswer(MessageService::Answer::Retry);
    m_services->messages->queueAnswer(MessageService::Answer::Cancel);

    ErrPair err;
    const bool opened = DBConnect(err);
    // The holder ends once its input is closed. This happens before the checks, so a failed one
    // does not leave the other process holding the file.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(60000));

    QVERIFY(!opened);
    QCOMPARE(repairs, 0);
    const QList<RecordingMessageService::Shown> shown = m_services->messages->shown;
    QCOMPARE(shown.size(), 2); // the first answer tried again
    for (const RecordingMessageService::Shown &m : shown) {
        QVERIFY2(m.text.startsWith(QStringLiteral("Ein anderes Programm (etwa ein zweites "
                                                  "Tavlin) hält die Datenbank fest")),
                 qPrintable(m.text));
        QVERIFY(m.text.contains(QDir::toNativeSeparators(mainFile())));
        QCOMPARE(m.buttons, MessageService::Buttons::RetryCancel);
    }
    QCOMPARE(fileBytes(mainFile()), before);
    QCOMPARE(DbConnect::lastFailure().file, mainFile());
    // Once the other program is done, the start opens the catalogue.
    QVERIFY(DBConnect(err));
}

int main(int argc, char **argv)
{
    // The same program serves as the second process. This has to be asked before the tests are set
    // up; a negative result means an ordinary test run, anything else is the exit code of the
    // helper.
    const int child = SecondCopy::runIfAsked(argc, argv);
    if (child >= 0)
        return child;
    QCoreApplication app(argc, argv);
    TestDbConnect test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dbconnect.moc"
