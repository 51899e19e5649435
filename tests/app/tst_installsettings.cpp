/*
 * Checks how a user's folders are filled at installation: settings imported from a text file,
 * databases copied, and display and report templates laid out. Most tests build a small program
 * folder and a data folder inside a QTemporaryDir, call one static InstallSettings function, then
 * compare its result (ok, written, problems) with what is on disk. The rule behind most cases is
 * that a file or value the user already has stays, unless overwriting is asked for. One test
 * starts the built tavlin-install program instead, with its home folders redirected. The tests
 * share no state, so their order does not matter.
 */
#include "app/installsettings.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestInstallSettings : public QObject
{
    Q_OBJECT

private slots:
    void importWritesEveryValueOnce();
    void importOfMissingFileFails();
    void databasesCopiedOnlyWhenMissing_data();
    void databasesCopiedOnlyWhenMissing();
    void missingShippedDatabaseReported();
    void archiveReachesTheDatabaseFolder_data();
    void archiveReachesTheDatabaseFolder();
    void archiveTemplatesInstalled_data();
    void archiveTemplatesInstalled();
    void installerSetsUpANewUser();
    void reportTemplatesKeepTheUsersOwn();

private:
    // Creates the parent folders first, because QFile::open() does not make them. The file is
    // closed when f goes out of scope, so the content is on disk when the caller goes on. A
    // failing QVERIFY leaves just this helper: the test is marked as failed, but its body still
    // runs on.
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

void TestInstallSettings::importWritesEveryValueOnce()
{
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Tavlin.reg"));
    // Five values in three sections. The part of a section name before the slash and the part
    // after it become the first two arguments of the store's calls, as the checks below read them.
    writeFile(reg, "[Krondel/Tavlin V2]\nAppPath={app}\nLogPath={app}\n"
                   "[Tavlin V2/StartSettings]\nDB-Path=Default\nFirstStart=1\n"
                   "[Tavlin V2/ProgrammSettings]\nWindowSizeX=11940\n");
    // The store lives in the temporary folder, so the settings of the account running the test are
    // not touched.
    IniSettingsStore store(dir.filePath(QStringLiteral("cfg")));
    // The user already moved his catalogue: a reinstallation keeps that.
    store.setValue(QStringLiteral("Tavlin V2"), QStringLiteral("StartSettings"),
                   QStringLiteral("DB-Path"), QStringLiteral("/data/mine.db"));

    const auto r = InstallSettings::importSettingsFile(reg, store);
    QVERIFY(r.ok);
    // Of the five values in the file, DB-Path is already in the store, which leaves four to write.
    QCOMPARE(r.written.size(), 4);
    // The import stores {app} as it stands in the file; no folder is put in its place.
    QCOMPARE(store.text(QStringLiteral("Krondel"), QStringLiteral("Tavlin V2"),
                        QStringLiteral("AppPath")),
             QStringLiteral("{app}"));
    QCOMPARE(store.text(QStringLiteral("Tavlin V2"), QStringLiteral("StartSettings"),
                        QStringLiteral("DB-Path")),
             QStringLiteral("/data/mine.db"));
    QCOMPARE(store.text(QStringLiteral("Tavlin V2"), QStringLiteral("StartSettings"),
                        QStringLiteral("FirstStart")),
             QStringLiteral("1"));

    // With true as the third argument existing values are overwritten. All five count as written,
    // including the four that already hold the same text.
    const auto again = InstallSettings::importSettingsFile(reg, store, true);
    QVERIFY(again.ok);
    QCOMPARE(again.written.size(), 5);
    QCOMPARE(store.text(QStringLiteral("Tavlin V2"), QStringLiteral("StartSettings"),
                        QStringLiteral("DB-Path")),
             QStringLiteral("Default"));
}

void TestInstallSettings::importOfMissingFileFails()
{
    QTemporaryDir dir;
    IniSettingsStore store(dir.filePath(QStringLiteral("cfg")));
    const auto r =
        InstallSettings::importSettingsFile(dir.filePath(QStringLiteral("none.reg")), store);
    // An unreadable source has to show in the result: ok is false, exactly one problem is listed
    // and nothing counts as written.
    QVERIFY(!r.ok);
    QCOMPARE(r.problems.size(), 1);
    QVERIFY(r.written.isEmpty());
}

void TestInstallSettings::databasesCopiedOnlyWhenMissing_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("userHasCatalogue");
    QTest::newRow("german, fresh") << false << false;
    QTest::newRow("english, fresh") << true << false;
    QTest::newRow("german, catalogue kept") << false << true;
}

void TestInstallSettings::databasesCopiedOnlyWhenMissing()
{
    QFETCH(bool, english);
    QFETCH(bool, userHasCatalogue);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    // Both language templates are present with different contents, so taking the wrong one shows
    // in the comparison of the catalogue below.
    writeFile(program + QStringLiteral("/Datenbank/Neu/Tavlin_Neu.db"), "german template");
    writeFile(program + QStringLiteral("/Database/New/Tavlin_New.db"), "english template");
    // The settings database lies just in the folder of the chosen language. Looking in the other
    // one would make the call report a problem.
    writeFile(program + (english ? QStringLiteral("/Database") : QStringLiteral("/Datenbank")) +
                  QStringLiteral("/UserSettings.db"),
              "settings");
    // In the fresh rows neither data nor data/Datenbank exists yet, so installDatabases() has to
    // create the whole path.
    const QString dbFolder = dir.filePath(QStringLiteral("data/Datenbank"));
    if (userHasCatalogue)
        writeFile(dbFolder + QStringLiteral("/Tavlin.db"), "the user's own catalogue");

    const auto r = InstallSettings::installDatabases(program, dbFolder, english);
    // The problems are joined into the failure message, so a failed row names its cause.
    QVERIFY2(r.ok, qPrintable(r.problems.join(QLatin1Char('\n'))));
    QFile cat(dbFolder + QStringLiteral("/Tavlin.db"));
    QVERIFY(cat.open(QIODevice::ReadOnly));
    const QByteArray expected = userHasCatalogue ? "the user's own catalogue"
                                : english        ? "english template"
                                                 : "german template";
    QCOMPARE(cat.readAll(), expected);
    QVERIFY(QFile::exists(dbFolder + QStringLiteral("/UserSettings.db")));
    // No file with the .part ending may remain beside the catalogue once the call has returned.
    QVERIFY(!QFile::exists(dbFolder + QStringLiteral("/Tavlin.db.part")));
    // The mask 0x0077 covers the group and other bits of QFileDevice::Permissions. A folder with
    // mode 0700 leaves nothing and passes; mode 0750 would leave 0x0050 and fail.
    QCOMPARE(QFileInfo(dbFolder).permissions() & 0x0077, QFileDevice::Permissions());
}

void TestInstallSettings::missingShippedDatabaseReported()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    // The program folder has the settings database but no catalogue template, so exactly one of
    // the needed copies cannot be made.
    writeFile(program + QStringLiteral("/Datenbank/UserSettings.db"), "settings");
    const QString dbFolder = dir.filePath(QStringLiteral("db"));
    const auto r = InstallSettings::installDatabases(program, dbFolder, false);
    QVERIFY(!r.ok);
    QCOMPARE(r.problems.size(), 1);
    QVERIFY(!QFile::exists(dbFolder + QStringLiteral("/Tavlin.db")));
    // One missing source does not stop the rest: the settings database still arrives although the
    // result is not ok.
    QVERIFY(QFile::exists(dbFolder + QStringLiteral("/UserSettings.db")));
}

void TestInstallSettings::archiveReachesTheDatabaseFolder_data()
{
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<bool>("userHasArchive");
    QTest::newRow("shipped, fresh") << true << false;
    QTest::newRow("shipped, the user's archive kept") << true << true;
    // A program folder without the archive still installs the catalogue.
    QTest::newRow("not shipped") << false << false;
}

void TestInstallSettings::archiveReachesTheDatabaseFolder()
{
    QFETCH(bool, shipped);
    QFETCH(bool, userHasArchive);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    writeFile(program + QStringLiteral("/Datenbank/Neu/Tavlin_Neu.db"), "template");
    writeFile(program + QStringLiteral("/Datenbank/UserSettings.db"), "settings");
    if (shipped)
        writeFile(program + QStringLiteral("/Datenbank/DVD-Archiv.db"), "sample archive");
    const QString dbFolder = dir.filePath(QStringLiteral("data/Datenbank"));
    const QString archive = dbFolder + QStringLiteral("/DVD-Archiv.db");
    if (userHasArchive)
        writeFile(archive, "updated archive");

    const auto r = InstallSettings::installDatabases(program, dbFolder, false);
    QVERIFY2(r.ok, qPrintable(r.problems.join(QLatin1Char('\n'))));
    // The written list names just the files copied in this call. The archive is in it for the
    // first row alone: in the second the user's file stays, in the third there is nothing to copy.
    QCOMPARE(r.written.contains(archive), shipped && !userHasArchive);
    QFile file(archive);
    // In the row without a shipped archive the file must be absent, while r.ok above still holds:
    // the archive is optional, unlike the catalogue template.
    QCOMPARE(file.exists(), shipped || userHasArchive);
    if (file.exists()) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 userHasArchive ? QByteArray("updated archive") : QByteArray("sample archive"));
        // The permissions are checked on the copied archive alone. A file made by writeFile() has
        // whatever the process's defaults give it.
        if (!userHasArchive)
            QCOMPARE(file.permissions() & 0x0077, QFileDevice::Permissions());
    }
}

void TestInstallSettings::archiveTemplatesInstalled_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("userEdited");
    QTest::newRow("german") << false << false;
    QTest::newRow("english") << true << false;
    QTest::newRow("the user's template kept") << false << true;
}

void TestInstallSettings::archiveTemplatesInstalled()
{
    QFETCH(bool, english);
    QFETCH(bool, userEdited);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString shipped = program + QStringLiteral("/Ressourcen/DVD-Archiv-Vorlagen/");
    // The placeholders differ by language, $Titel against $Title, so the file content tells which
    // language folder was used.
    writeFile(shipped + QStringLiteral("DE/Standard.html"), "<h1>$Titel</h1>");
    // A file that is not a template lies beside the real one, to prove that it is left out of the
    // copy.
    writeFile(shipped + QStringLiteral("DE/liesmich.txt"), "no template");
    writeFile(shipped + QStringLiteral("EN/Standard.html"), "<h1>$Title</h1>");
    const QString templates = dir.filePath(QStringLiteral("data/Templates"));
    const QString standard = templates + QStringLiteral("/DVD-Archiv/Standard.html");
    if (userEdited)
        writeFile(standard, "<h1>mine: $Titel</h1>");

    const auto r = InstallSettings::installArchiveTemplates(program, templates, english);
    QVERIFY2(r.ok, qPrintable(r.problems.join(QLatin1Char('\n'))));
    QFile file(standard);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), userEdited ? QByteArray("<h1>mine: $Titel</h1>")
                             : english  ? QByteArray("<h1>$Title</h1>")
                                        : QByteArray("<h1>$Titel</h1>"));
    // Only templates, each with the folder that takes the entry's cover.
    QCOMPARE(QDir(templates + QStringLiteral("/DVD-Archiv")).entryList(QDir::Files),
             QStringList{QStringLiteral("Standard.html")});
    // The folder takes the template's name without its ending. It has to exist in the row with the
    // user's own template too, where the HTML file itself is not replaced.
    QVERIFY(QFileInfo(templates + QStringLiteral("/DVD-Archiv/Standard")).isDir());
}

// The installer as shipped: a new user on a German installation gets the
// sample archive and a display template beside the catalogue.
void TestInstallSettings::installerSetsUpANewUser()
{
    QTemporaryDir home;
    // The program starts with the caller's whole environment; just the three folder variables are
    // replaced, so everything it writes below them lands in the temporary home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QProcess install;
    install.setProcessEnvironment(env);
    install.start(QStringLiteral(TAVLIN_BUILD_DIR "/bin/tavlin-install"), {});
    // Fails if the program cannot be started or still runs after 60 seconds. The exit code below
    // has a meaning after this alone.
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

    const QString data = home.filePath(QStringLiteral("data/Tavlin V2"));
    const QString shipped =
        QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin/Datenbank/DVD-Archiv.db");
    QFile archive(data + QStringLiteral("/Datenbank/DVD-Archiv.db"));
    QFile original(shipped);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    QVERIFY(original.open(QIODevice::ReadOnly));
    // Compared with QVERIFY, so a difference does not print the bytes of two databases.
    QVERIFY(archive.readAll() == original.readAll());
    QFile standard(data + QStringLiteral("/Templates/DVD-Archiv/Standard.html"));
    QVERIFY(standard.open(QIODevice::ReadOnly));
    const QByteArray page = standard.readAll();
    // $Titel is the German spelling of the placeholder, which shows that the German template was
    // installed.
    QVERIFY(page.contains("$Titel"));
    QVERIFY(page.contains("$Inhalt"));
    QVERIFY(QFileInfo(data + QStringLiteral("/Templates/DVD-Archiv/Standard")).isDir());
    // The report templates of each category, the audio CD list among them.
    for (const char *t : {"/Templates/Report/Audio/CD-Liste.LRPT", "/Templates/Report/Audio/Liste.LRPT",
                          "/Templates/Report/Video/Karte.DRPT", "/Templates/Report/DVDArchiv/Liste.LRPT"})
        QVERIFY2(QFileInfo(data + QString::fromUtf8(t)).size() > 0, t);
}

// Shipped report templates go in beside the user's; one the user changed
// under a shipped name stays as it is.
void TestInstallSettings::reportTemplatesKeepTheUsersOwn()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString shipped = program + QStringLiteral("/Ressourcen/Berichtvorlagen/");
    writeFile(shipped + QStringLiteral("EN/Audio/CD-List.LRPT"), "<tavlinreport/>");
    writeFile(shipped + QStringLiteral("EN/Video/List.LRPT"), "<tavlinreport/>");
    const QString templates = dir.filePath(QStringLiteral("data/Templates"));
    // Written before the installation under a name that is also shipped, with a different content,
    // so an overwrite would be seen.
    writeFile(templates + QStringLiteral("/Report/Video/List.LRPT"), "mine");
    const auto r = InstallSettings::installReportTemplates(program, templates, true);
    QVERIFY2(r.ok, qPrintable(r.problems.join(QLatin1Char('\n'))));
    QFile own(templates + QStringLiteral("/Report/Video/List.LRPT"));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("mine"));
    QVERIFY(QFileInfo::exists(templates + QStringLiteral("/Report/Audio/CD-List.LRPT")));
    // Nothing is shipped for DVDArchiv here, yet its folder must be made.
    QVERIFY(QFileInfo(templates + QStringLiteral("/Report/DVDArchiv")).isDir());
}

// Runs with a QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(TestInstallSettings)
#include "tst_installsettings.moc"
