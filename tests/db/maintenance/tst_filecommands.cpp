/*
 * Drives the menu commands of DbFileCommands that change the catalogue, create a new one and start
 * a backup, and checks what each leaves behind. A test prepares files in a temporary
 * CatalogueFolder, scripts the dialogs, runs one command and then compares messages, settings,
 * open connections and files. The command reaches its window through a MainWindowHost whose
 * callbacks write into a HostLog, so the order of closing, reinitialising and ending can be
 * checked. The stored DB-Path, g_strMainDBPath and the DB_MAIN connection are shared state: init()
 * points them at a fresh catalogue before each test, and a refused or cancelled command must leave
 * them there.
 */
#include "db/dberror.h"
#include "db/maintenance/dbbackupwizzard.h"
#include "db/maintenance/dbfilecommands.h"
#include "maintenancetestsupport.h"
#include "platform/appfolders.h"

// Qt Test finds the private slots by name: init() and cleanup() run around every test and every
// data row, and a slot ending in _data supplies the rows for the test it is named after. Renaming
// one half of such a pair breaks the link without a compile error.
class TestFileCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void changeToAGoodCatalogue();
    void changeCancelledLeavesEverything();
    void changeRefusesUnusableFiles_data();
    void changeRefusesUnusableFiles();
    void changeToAnOlderCatalogueStoresItAndEnds();
    void changeToAnotherLanguageAsks_data();
    void changeToAnotherLanguageAsks();
    void newCatalogueFromTheTemplate_data();
    void newCatalogueFromTheTemplate();
    void newCatalogueRefusesAnOccupiedFolder();
    void newCatalogueWithoutTemplate();
    void newCatalogueRefusesAWrongTemplate();
    void backupCommandTellsTheOutcome_data();
    void backupCommandTellsTheOutcome();

private:
    // Record of one command run. The host's callbacks keep a reference to it, so it has to outlive
    // the command; the tests declare it before they build the host.
    struct HostLog
    {
        // Callbacks in the order they fired. Only the file dialog, close, init and end are entered
        // here; status texts go to their own list, so they don't disturb the comparisons.
        QStringList calls;
        QStringList statuses;
        QStringList offered; // files handed out by the open-file dialog
        QStringList answers;
        // Path of the main database as seen at the moment init is called. It stays empty if the
        // connection isn't open then, so a match proves the command had reconnected before it
        // called init.
        QString openMainAtInit;
    };
    MainWindowHost host(HostLog &log);
    // Reads the path that survives a restart. Tests compare it separately from g_strMainDBPath,
    // the path in the running program, because the two may differ: an older catalogue is stored
    // for the next start only.
    QString storedPath() const
    {
        return Services::settings().text(AppNames::Tavlin, AppNames::StartSettings,
                                         QStringLiteral("DB-Path"));
    }
    // A catalogue elsewhere, with a version and language of its own.
    QString otherCatalogue(const QString &name, Schema::Language language,
                           const QString &version = QStringLiteral("2.5")) const
    {
        // Each catalogue gets a folder of its own because the file name is fixed: "old" gives
        // old/Tavlin.db. The same name used twice in one test would give the same path.
        const QString file = m_folder->path(name + QStringLiteral("/Tavlin.db"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        makeCatalogue(file, language);
        // The version is overwritten after the file is built, so one helper serves the current
        // (2.5), older (2.4) and newer (2.6) cases.
        execOn(file, {QStringLiteral("UPDATE tblVersion SET Version = '%1'").arg(version)});
        return file;
    }

    // Rebuilt by init() and released by cleanup(), so no catalogue, message or log text carries
    // over from one row to the next. It is null outside that span.
    std::unique_ptr<CatalogueFolder> m_folder;
};

void TestFileCommands::init()
{
    m_folder = std::make_unique<CatalogueFolder>();
    // The path has to be stored before DBConnect below, since that is how the connection finds
    // this test's catalogue.
    Services::settings().setValue(AppNames::Tavlin, AppNames::StartSettings,
                                  QStringLiteral("DB-Path"), m_folder->mainFile());
    ErrPair err;
    QVERIFY(DBConnect(err));
}

void TestFileCommands::cleanup()
{
    // Several tests install a chooser that captures local variables by reference. Qt Test calls
    // cleanup() even after a failed check, so no chooser is left pointing at variables that are
    // gone.
    General::setFolderChooser({});
    AppFolders::setProgramFolder(QString());
    DBBackupWizzard::setClock({});
    m_folder.reset();
}

MainWindowHost TestFileCommands::host(HostLog &log)
{
    MainWindowHost h;
    // Really disconnects instead of just logging. Otherwise the old connection would still be open
    // at init and openMainAtInit would prove nothing about a reconnect.
    h.closeConnections = [&log] {
        log.calls << QStringLiteral("close");
        ErrPair err;
        DisconnectDB(err);
    };
    h.init = [&log] {
        log.calls << QStringLiteral("init");
        // The connection's database name is a file URL, so it is turned back into a local path
        // before it can be compared with the paths the tests use.
        log.openMainAtInit = connectionFor(DB_MAIN).isOpen()
                                 ? QUrl(connectionFor(DB_MAIN).databaseName()).toLocalFile()
                                 : QString();
    };
    h.setStatus = [&log](const QString &t) { log.statuses << t; };
    h.chooseFile = [&log](const QString &title, const QString &description,
                          const QString &pattern) {
        log.calls << QStringLiteral("choose ") + title + QStringLiteral(" | ") + description +
                         QStringLiteral(" | ") + pattern;
        // An exhausted list answers with an empty string, which stands for a cancelled dialog. A
        // test that offers nothing therefore tests the cancel, and a command that asks once too
        // often ends instead of hanging.
        return log.offered.isEmpty() ? QString() : log.offered.takeFirst();
    };
    h.unloadAndEnd = [&log] { log.calls << QStringLiteral("end"); };
    return h;
}

void TestFileCommands::changeToAGoodCatalogue()
{
    const QString other = otherCatalogue(QStringLiteral("other"), Schema::Language::German);
    HostLog log;
    log.offered << other;
    DbFileCommands(host(log)).mnuDateiChangeDB_Click();

    // The whole sequence is compared: the file is chosen while the old catalogue is still open,
    // and only then come close and init.
    QCOMPARE(log.calls,
             QStringList({QStringLiteral("choose Tavlin - Datenbank auswählen | Tavlin Datenbank "
                                         "(Tavlin.db) | Tavlin.db"),
                          QStringLiteral("close"), QStringLiteral("init")}));
    QCOMPARE(storedPath(), other);
    QCOMPARE(g_strMainDBPath, other);
    QCOMPARE(log.openMainAtInit, other);
    QVERIFY(m_folder->messageTexts().isEmpty());
}

void TestFileCommands::changeCancelledLeavesEverything()
{
    HostLog log;
    DbFileCommands(host(log)).mnuDateiChangeDB_Click();
    // The single entry is the file dialog itself, so neither close, init nor end was called.
    QCOMPARE(log.calls.size(), 1);
    QCOMPARE(storedPath(), m_folder->mainFile());
    QCOMPARE(g_strMainDBPath, m_folder->mainFile());
    QVERIFY(connectionFor(DB_MAIN).isOpen());
    QVERIFY(m_folder->messageTexts().isEmpty());
}

void TestFileCommands::changeRefusesUnusableFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Three different defects share this text: the user isn't told whether the file is missing, is
    // no database or lacks its version table.
    const QString unusable = QStringLiteral("Die Verbindung zu den Tavlin - Datenbanken konnte "
                                            "nicht hergestellt werden.\nScheinbar wurde die "
                                            "Datenbankstruktur beschädigt.");
    QTest::newRow("no database") << QStringLiteral("garbage") << unusable;
    QTest::newRow("missing file") << QStringLiteral("missing") << unusable;
    QTest::newRow("no version table") << QStringLiteral("noversion") << unusable;
    QTest::newRow("newer version")
        << QStringLiteral("newer")
        << QStringLiteral("Sie haben eine neuere Version der Datenbank (V2.6), welche nicht mit "
                          "Ihrer installierten Tavlin - Version (2.5) kompatibel ist! ");
}

void TestFileCommands::changeRefusesUnusableFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // For "missing" no branch below applies: the folder exists but the file doesn't, which lets
    // the test see whether opening it would create one.
    QString file = m_folder->path(QStringLiteral("other/Tavlin.db"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (kind == QLatin1String("garbage")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'g'));
    } else if (kind == QLatin1String("noversion")) {
        makeCatalogue(file, Schema::Language::German);
        QVERIFY(execOn(file, {QStringLiteral("DROP TABLE tblVersion")}));
    } else if (kind == QLatin1String("newer")) {
        file = otherCatalogue(QStringLiteral("newer"), Schema::Language::German,
                              QStringLiteral("2.6"));
    }
    HostLog log;
    log.offered << file;
    DbFileCommands(host(log)).mnuDateiChangeDB_Click();

    QCOMPARE(m_folder->messageTexts(), QStringList({message}));
    QCOMPARE(log.calls.size(), 1); // nothing closed, nothing ended
    QCOMPARE(storedPath(), m_folder->mainFile());
    QCOMPARE(g_strMainDBPath, m_folder->mainFile());
    // The candidate must be examined without giving up the current connection, so that after a
    // refusal the user can go on working with the old catalogue.
    QVERIFY(connectionFor(DB_MAIN).isOpen());
    if (kind == QLatin1String("missing"))
        QVERIFY(!QFileInfo::exists(file)); // looking at it created nothing
}

void TestFileCommands::changeToAnOlderCatalogueStoresItAndEnds()
{
    // 2.4 is below the installed 2.5. Unlike the newer 2.6, which is refused, this file is
    // accepted, but the program has to restart before it can use it.
    const QString old =
        otherCatalogue(QStringLiteral("old"), Schema::Language::German, QStringLiteral("2.4"));
    HostLog log;
    log.offered << old;
    DbFileCommands(host(log)).mnuDateiChangeDB_Click();

    QCOMPARE(storedPath(), old); // the next start converts it
    QCOMPARE(log.calls.last(), QStringLiteral("end"));
    QCOMPARE(m_folder->messageTexts(),
             QStringList({QStringLiteral("Sie versuchen eine veraltete Datenbankversion zu "
                                         "öffnen.\nUm diese in das aktuelle Format zu "
                                         "konvertieren, ist ein Neustart von Tavlin "
                                         "notwendig.\n\nDaher wird Tavlin nun beendet.")}));
}

void TestFileCommands::changeToAnotherLanguageAsks_data()
{
    QTest::addColumn<bool>("chooseAgain");
    QTest::newRow("yes: another file") << true;
    QTest::newRow("no: the program ends") << false;
}

void TestFileCommands::changeToAnotherLanguageAsks()
{
    QFETCH(bool, chooseAgain);
    const QString english = otherCatalogue(QStringLiteral("en"), Schema::Language::English);
    const QString german = otherCatalogue(QStringLiteral("de"), Schema::Language::German);
    // The answer is queued beforehand because the command shows its question and goes on within
    // the one call below.
    m_folder->services.messages->queueAnswer(chooseAgain ? MessageService::Answer::Yes
                                                         : MessageService::Answer::No);
    HostLog log;
    // The order matters: the English file comes first and triggers the question, as the settings
    // file is German. Yes opens the dialog again and receives the German file; No ends before that
    // one is taken.
    log.offered << english << german;
    DbFileCommands(host(log)).mnuDateiChangeDB_Click();

    const auto shown = m_folder->services.messages->shown;
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().buttons, MessageService::Buttons::YesNo);
    QVERIFY(shown.first().text.startsWith(
        QStringLiteral("Die Sprachversionen Ihrer Datenbanken (UserSettings.db [DE] / Tavlin.db "
                       "[EN]) unterscheiden sich.\n")));
    if (chooseAgain) {
        QCOMPARE(storedPath(), german);
        QCOMPARE(log.calls.last(), QStringLiteral("init"));
        QCOMPARE(log.openMainAtInit, german);
    } else {
        // The refused file is never stored.
        QCOMPARE(storedPath(), m_folder->mainFile());
        QCOMPARE(g_strMainDBPath, m_folder->mainFile());
        QCOMPARE(log.calls.last(), QStringLiteral("end"));
        QVERIFY(!log.calls.contains(QStringLiteral("close")));
    }
}

void TestFileCommands::newCatalogueFromTheTemplate_data()
{
    QTest::addColumn<bool>("englishLayout");
    QTest::newRow("German installation") << false;
    QTest::newRow("English installation") << true;
}

void TestFileCommands::newCatalogueFromTheTemplate()
{
    QFETCH(bool, englishLayout);
    const QString program = m_folder->path(QStringLiteral("program"));
    // Both layouts hold a German template, because the language has to match the settings file.
    // The rows differ only in folder and file names, so they test the search for the template and
    // not the language check.
    const QString templateFile =
        program + (englishLayout ? QStringLiteral("/Database/New/Tavlin_New.db")
                                 : QStringLiteral("/Datenbank/Neu/Tavlin_Neu.db"));
    QDir().mkpath(QFileInfo(templateFile).absolutePath());
    QVERIFY(makeCatalogue(templateFile, Schema::Language::German));
    AppFolders::setProgramFolder(program);
    const QString target = m_folder->path(QStringLiteral("neu"));
    QDir().mkpath(target);
    General::setFolderChooser([&](QWidget *, const QString &) { return target; });

    HostLog log;
    DbFileCommands(host(log)).mnuDateiNewDB_Click();

    const QString created = target + QStringLiteral("/Tavlin.db");
    // The template is copied byte for byte under the fixed name Tavlin.db, and the next check
    // shows that no other file is left beside it.
    QCOMPARE(fileBytes(created), fileBytes(templateFile));
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList({QStringLiteral("Tavlin.db")}));
    QCOMPARE(storedPath(), created);
    // No "choose" entry appears, since the folder comes from General's chooser and not from the
    // host's file dialog.
    QCOMPARE(log.calls, QStringList({QStringLiteral("close"), QStringLiteral("init")}));
    QCOMPARE(log.openMainAtInit, created);
    QVERIFY(m_folder->messageTexts().isEmpty());
}

void TestFileCommands::newCatalogueRefusesAnOccupiedFolder()
{
    const QString program = m_folder->path(QStringLiteral("program"));
    QDir().mkpath(program + QStringLiteral("/Datenbank/Neu"));
    QVERIFY(makeCatalogue(program + QStringLiteral("/Datenbank/Neu/Tavlin_Neu.db"),
                          Schema::Language::German));
    AppFolders::setProgramFolder(program);
    // First the folder of the open catalogue, then a cancel.
    QStringList folders = {m_folder->folder()};
    // Hands out the occupied folder once and then cancels. A chooser that kept returning it would
    // keep a command that asks again from ever finishing.
    General::setFolderChooser([&](QWidget *, const QString &) {
        return folders.isEmpty() ? QString() : folders.takeFirst();
    });
    // Taken before the command runs, so the comparison shows that the existing catalogue was not
    // overwritten, even with a usable template at hand.
    const QByteArray before = fileBytes(m_folder->mainFile());

    HostLog log;
    DbFileCommands(host(log)).mnuDateiNewDB_Click();

    QCOMPARE(fileBytes(m_folder->mainFile()), before);
    QCOMPARE(m_folder->messageTexts(),
             QStringList({QStringLiteral("In dem gewälten Ordner befindet sich bereits eine "
                                         "Datenbank.\n\nLöschen Sie diese bitte vorher von Hand "
                                         "oder wählen Sie einen anderen Ordner.")}));
    QVERIFY(log.calls.isEmpty());
    QCOMPARE(storedPath(), m_folder->mainFile());
}

void TestFileCommands::newCatalogueWithoutTemplate()
{
    // This folder is never created, so neither layout of the template can be found in it.
    AppFolders::setProgramFolder(m_folder->path(QStringLiteral("empty-program")));
    const QString target = m_folder->path(QStringLiteral("neu"));
    QDir().mkpath(target);
    General::setFolderChooser([&](QWidget *, const QString &) { return target; });

    HostLog log;
    DbFileCommands(host(log)).mnuDateiNewDB_Click();

    QCOMPARE(m_folder->messageTexts(),
             QStringList({QStringLiteral("Die Initialdatenbank von Tavlin ist nicht an der "
                                         "vorgesehenen Stelle vorhanden.\nInstallieren Sie Tavlin "
                                         "erneut, um dieses Problem zu beheben!")}));
    QVERIFY(m_folder->logText().contains(
        QStringLiteral("Initialdatenbank von Tavlin ist nicht an der vorgesehenen Stelle "
                       "vorhanden. (Modul frmTavlin - Sub mnuDateiNewDB_Click)")));
    // The chosen folder must stay empty: a leftover file would count as an existing database on
    // the next try.
    QVERIFY(QDir(target).isEmpty());
    QVERIFY(log.calls.isEmpty());
    QCOMPARE(storedPath(), m_folder->mainFile());
}

void TestFileCommands::newCatalogueRefusesAWrongTemplate()
{
    // A template of another language than the settings file cannot be used.
    const QString program = m_folder->path(QStringLiteral("program"));
    QDir().mkpath(program + QStringLiteral("/Datenbank/Neu"));
    QVERIFY(makeCatalogue(program + QStringLiteral("/Datenbank/Neu/Tavlin_Neu.db"),
                          Schema::Language::English));
    AppFolders::setProgramFolder(program);
    const QString target = m_folder->path(QStringLiteral("neu"));
    QDir().mkpath(target);
    General::setFolderChooser([&](QWidget *, const QString &) { return target; });

    HostLog log;
    DbFileCommands(host(log)).mnuDateiNewDB_Click();

    // Only the number of messages is checked, not the wording. What matters here is that the
    // target is empty again and that the open catalogue was neither closed nor replaced.
    QCOMPARE(m_folder->messageTexts().size(), 1);
    QVERIFY(QDir(target).isEmpty());
    QVERIFY(log.calls.isEmpty());
    QCOMPARE(storedPath(), m_folder->mainFile());
    QCOMPARE(g_strMainDBPath, m_folder->mainFile());
}

void TestFileCommands::backupCommandTellsTheOutcome_data()
{
    // The folder name also selects the case: "gone" is not created, "failing" gets the fault hook,
    // and "backup" runs undisturbed.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("written")
        << QStringLiteral("backup")
        << QStringLiteral("Der Backup-Assistent hat die Backups Ihrer Datenbanken erfolgreich "
                          "abgeschlossen.");
    QTest::newRow("missing folder: only the assistant's message")
        << QStringLiteral("gone")
        << QStringLiteral("Das eingestelle Backupverzeichnis ist nicht vorhanden oder aktuell "
                          "nicht verfügbar!");
    QTest::newRow("copy fails: the command's error message")
        << QStringLiteral("failing")
        << QStringLiteral("Beim Ausführen des Backup-Assistenten ist ein Fehler aufgetreten.\nDas "
                          "geplante Backup konnte nicht durchgeführt werden!\n\nPrüfen Sie Ihre "
                          "Einstellungen unter dem Menü \"Extras\" - \"Datenbankbackup "
                          "(Einstellungen)\".");
}

void TestFileCommands::backupCommandTellsTheOutcome()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    const QString path = m_folder->path(folder);
    if (folder != QLatin1String("gone"))
        QDir().mkpath(path);
    if (folder == QLatin1String("failing")) {
        // The engine fails to write the copy (a full disk, say).
        DbMaintenance::setFaultHook([](DbMaintenance::Phase p, const QString &, ErrPair &err) {
            err = {DbError::GeneralFailure, QStringLiteral("database or disk is full")};
            return p == DbMaintenance::Phase::Copy;
        });
    }
    // The backup settings are in the user database, which init() has already connected. The path
    // is bound instead of being pasted into the statement, so quotes in it do no harm.
    QSqlQuery q(connectionFor(DB_USER));
    q.prepare(QStringLiteral("UPDATE tblBackupSettings SET BackupVerzeichnis = ?, Intervall = 0, "
                             "BackupMax = 5, Verfahren = 0"));
    q.addBindValue(path);
    QVERIFY(q.exec());
    // The date becomes part of the backup's file name, so it is fixed: 2 January 2024 gives
    // 2024.01.02_Tavlin.db, which is looked for below.
    DBBackupWizzard::setClock([] { return QDate(2024, 1, 2); });

    HostLog log;
    DbFileCommands(host(log)).StartDBBackup();

    // Exactly one message is expected in every row, so the assistant and the command must not both
    // report the same failure. With a missing folder the run is never announced in the status
    // panel; it is only cleared.
    const QStringList texts = m_folder->messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().startsWith(message), qPrintable(texts.first()));
    // The status panel shows the run and is emptied at the end.
    if (folder == QLatin1String("gone"))
        QCOMPARE(log.statuses, QStringList({QString()}));
    else
        QCOMPARE(log.statuses,
                 QStringList({QStringLiteral("Backups werden ausgeführt"), QString()}));
    // Compares two truth values, so one line covers all rows: the file must exist for "backup" and
    // must not for the other two.
    QCOMPARE(QFileInfo::exists(path + QStringLiteral("/2024.01.02_Tavlin.db")),
             folder == QLatin1String("backup"));
    if (folder == QLatin1String("failing")) {
        QVERIFY(QDir(path).isEmpty()); // no half-written copy stays
        // The engine's text comes first, followed by the procedures the error passed through from
        // the inside out: StartBackup, then StartDBBackup. This shows that the original cause
        // survives up to the command.
        QVERIFY(m_folder->logText().contains(
            QStringLiteral("database or disk is full (Modul DBBackupWizzard - Function "
                           "StartBackup) (Modul frmTavlin - Sub StartDBBackup)")));
    }
}

// Supplies main(). As the test class is declared in this .cpp, the moc output has to be included
// after it; without that the Q_OBJECT code would be missing at link time.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
