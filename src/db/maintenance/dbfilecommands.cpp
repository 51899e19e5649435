/*
 * Carries out the database commands of the main window: switching to another catalogue, creating
 * one from the template, compacting, opening the backup settings and backing up on command. The
 * commands that change or copy a database hold s_running while they work, because pumping events
 * in the middle of one could otherwise start a second. A catalogue change follows a fixed order:
 * inspect the file, store its path, close and reopen the connections, then let the host initialise
 * itself again. Everything the window has to do goes through the callbacks in m_host. The backup
 * reports back through two signals, which drive the status text and the wait cursor.
 */
#include "db/maintenance/dbfilecommands.h"

#include "common/general.h"
#include "db/dbconnection.h"
#include "db/dbversion.h"
#include "db/dberror.h"
#include "db/maintenance/compaction.h"
#include "db/maintenance/dbbackupwizzard.h"
#include "db/maintenance/frmdbbackup.h"
#include "db/maintenance/maintenancefiles.h"
#include "db/schema/schema.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryFile>

namespace {

// Shared by all instances of DbFileCommands, so a command started through one also blocks those
// started through another.
bool s_running = false;

const QString WindowModule = QStringLiteral("frmTavlin");

void pump()
{
    Services::events().processEvents();
}

// The catalogue of every later start.
void storeMainDBPath(const QString &file)
{
    // The path is set in memory first. If the setting cannot be written, the failure is only
    // logged and the running program still goes on with the new file.
    g_strMainDBPath = file;
    if (!Services::settings().setValue(AppNames::Tavlin, AppNames::StartSettings,
                                       QStringLiteral("DB-Path"), file)) {
        Krondel::logError(DbError::GeneralFailure,
                          QStringLiteral("The setting DB-Path cannot be written"), WindowModule,
                          QStringLiteral("Sub"), QStringLiteral("StoreDBPath"));
    }
}

void showUnusableFile()
{
    Services::messages().show(
        GetString(1241, QStringLiteral("Die Verbindung zu den Tavlin - Datenbanken konnte nicht "
                                       "hergestellt werden.")) +
            QLatin1Char('\n') +
            GetString(1242, QStringLiteral("Scheinbar wurde die Datenbankstruktur beschädigt.")),
        MessageService::Icon::Critical);
}

void showNewerFile(const QString &version)
{
    Services::messages().show(
        GetString(514, QStringLiteral("Sie haben eine neuere Version der Datenbank (V")) + version +
            GetString(515, QStringLiteral("), welche nicht mit Ihrer installierten Tavlin - "
                                          "Version (")) +
            Schema::CurrentVersion + GetString(516, QStringLiteral(") kompatibel ist! ")),
        MessageService::Icon::Information);
}

// Copies the template into a temporary file beside the new catalogue.
bool copyTemplate(const QString &templateFile, QTemporaryFile &temp, ErrPair &err)
{
    // Returns true only when the whole template has been written and flushed. On failure err holds
    // 75 if either file could not be opened, or 61 if the copying broke off. A partial copy stays
    // with temp, which deletes it when it is destroyed.
    QFile source(templateFile);
    if (!source.open(QIODevice::ReadOnly) || !temp.open()) {
        err.lngErrNo = 75; // path/file access error
        // The source is opened first, and temp is not tried if that fails. An open source
        // therefore means that temp caused the error, and its text is the one to report.
        err.strErrDescr = (source.isOpen() ? temp.errorString() : source.errorString()) +
                          QStringLiteral(": ") + templateFile;
        return false;
    }
    // Copies in pieces of 1 << 20 = 1,048,576 bytes, so memory use does not grow with the
    // template. A file of 2.5 MiB takes three rounds: two full pieces and a half one.
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        // An empty piece before the end of the source means that reading failed. Without this test
        // the loop would never reach atEnd() and would not stop.
        if (chunk.isEmpty() || temp.write(chunk) != chunk.size()) {
            err.lngErrNo = 61; // disk full or another write failure
            err.strErrDescr = temp.errorString() + QStringLiteral(": ") + temp.fileName();
            return false;
        }
    }
    // Writes are buffered, so a full disk may show up only here, after every write() has reported
    // success.
    if (!temp.flush()) {
        err.lngErrNo = 61;
        err.strErrDescr = temp.errorString() + QStringLiteral(": ") + temp.fileName();
        return false;
    }
    // Closing keeps the file and its name. The caller goes on to read it and move it by that name.
    temp.close();
    return true;
}

} // namespace

DbFileCommands::DbFileCommands(MainWindowHost host, QObject *parent)
    : QObject(parent), m_host(std::move(host))
{
}

// If the object goes away between the two backup signals, its wait cursor would otherwise stay on
// the application's override stack.
DbFileCommands::~DbFileCommands()
{
    if (m_busyCursor)
        QGuiApplication::restoreOverrideCursor();
}

bool DbFileCommands::isRunning()
{
    return s_running;
}

// Both callers run storeMainDBPath first, so the new path is in place before the old connections
// are closed. Events are pumped around the pause so that pending work can finish before DBConnect
// opens the databases again.
void DbFileCommands::reconnect()
{
    if (m_host.closeConnections)
        m_host.closeConnections();
    pump();
    Services::events().wait(1000);
    pump();
    ErrPair ignored; // DBConnect tells the user itself
    DBConnect(ignored);
    pump();
}

void DbFileCommands::mnuDateiChangeDB_Click()
{
    ReentryGuard guard(s_running);
    // Without a file chooser from the host there is nothing to choose with, so the command ends
    // just as it does when another one is running.
    if (!guard.entered() || !m_host.chooseFile)
        return;
    // Repeats only when the user wants another file after a language mismatch. Every other outcome
    // returns from inside the loop.
    for (;;) {
        const QString file =
            m_host.chooseFile(GetString(430, QStringLiteral("Tavlin - Datenbank auswählen")),
                              GetString(431, QStringLiteral("Tavlin Datenbank (Tavlin.db)")),
                              QStringLiteral("Tavlin.db"));
        if (file.isEmpty())
            return;

        // The file is looked at before anything is stored or closed: a file
        // the program cannot use never becomes the catalogue of the next start.
        QString version;
        QString language;
        ErrPair err;
        const bool readable = DbMaintenance::readFileIdentity(file, version, language, err);
        bool numeric = false;
        // The order means something only if numeric was set, which is why the test for an unusable
        // file comes before both comparisons with 0.
        const int order = DbVersion::compare(version, Schema::CurrentVersion, &numeric);
        if (!readable || !numeric) {
            showUnusableFile();
            return;
        }
        if (order > 0) {
            showNewerFile(version);
            return;
        }
        if (order < 0) {
            // The next start converts it.
            storeMainDBPath(file);
            Services::messages().show(
                MessageService::join(
                    {GetString(432, QStringLiteral("Sie versuchen eine veraltete "
                                                   "Datenbankversion zu öffnen.")),
                     GetString(433, QStringLiteral("Um diese in das aktuelle Format zu "
                                                   "konvertieren, ist ein Neustart von Tavlin "
                                                   "notwendig.")),
                     QString(), GetString(434, QStringLiteral("Daher wird Tavlin nun beendet."))}),
                MessageService::Icon::Information);
            // The open connections are left as they are. The older file is not opened in this
            // session; only its path is kept for the next start.
            if (m_host.unloadAndEnd)
                m_host.unloadAndEnd();
            return;
        }
        if (language.compare(g_strDBLanguage, Qt::CaseInsensitive) != 0) {
            const MessageService::Answer answer = Services::messages().show(
                GetString(1226, QStringLiteral("Die Sprachversionen Ihrer Datenbanken "
                                               "(UserSettings.db [")) +
                    GetDBLanguage(DB_USER) + GetString(1227, QStringLiteral("] / Tavlin.db [")) +
                    language + GetString(1228, QStringLiteral("]) unterscheiden sich.")) +
                    QLatin1Char('\n') +
                    GetString(1229, QStringLiteral("Tavlin kann nur identische Sprachversionen "
                                                   "der Datenbanken laden.")) +
                    QStringLiteral("\n\n") +
                    GetString(1230, QStringLiteral("Wollen Sie jetzt eine andere Datenbank "
                                                   "auswählen? (Anderenfalls wird Tavlin "
                                                   "beendet!)")),
                MessageService::Icon::None, MessageService::Buttons::YesNo);
            // Nothing has been stored at this point, so the former catalogue stays set whether the
            // user chooses again or the program ends.
            if (answer == MessageService::Answer::Yes)
                continue;
            if (m_host.unloadAndEnd)
                m_host.unloadAndEnd();
            return;
        }
        storeMainDBPath(file);
        reconnect();
        if (m_host.init)
            m_host.init();
        return;
    }
}

void DbFileCommands::mnuDateiNewDB_Click()
{
    ReentryGuard guard(s_running);
    if (!guard.entered())
        return;
    const QString procedure = QStringLiteral("mnuDateiNewDB_Click");
    auto logFailure = [&](const ErrPair &err) {
        Krondel::logError(err.lngErrNo, err.strErrDescr, WindowModule, QStringLiteral("Sub"),
                          procedure);
    };

    QString target;
    // Asks until the user picks a folder without a Tavlin.db or cancels, which returns an empty
    // folder. An existing catalogue is never offered for overwriting here.
    for (;;) {
        const QString folder = General().BrowseForFolder(
            nullptr,
            GetString(435, QStringLiteral("Bitte wählen Sie den Ordner für die neue Datenbank")),
            QString(), AppFolders::FileKind::Catalogue);
        if (folder.isEmpty())
            return;
        target = QDir(folder).filePath(QStringLiteral("Tavlin.db"));
        if (!QFileInfo::exists(target))
            break;
        Services::messages().show(
            MessageService::join(
                {GetString(436, QStringLiteral("In dem gewälten Ordner befindet sich bereits "
                                               "eine Datenbank.")),
                 QString(),
                 GetString(437, QStringLiteral("Löschen Sie diese bitte vorher von Hand oder "
                                               "wählen Sie einen anderen Ordner."))}),
            MessageService::Icon::Critical);
    }

    // The user gets the general advice to reinstall, while the precise reason goes only to the
    // log.
    auto refuseTemplate = [&](const QString &why) {
        Services::messages().show(
            GetString(438, QStringLiteral("Die Initialdatenbank von Tavlin ist nicht an der "
                                          "vorgesehenen Stelle vorhanden.")) +
                QLatin1Char('\n') +
                GetString(439, QStringLiteral("Installieren Sie Tavlin erneut, um dieses Problem "
                                              "zu beheben!")),
            MessageService::Icon::Critical);
        logFailure({12345, why});
    };
    const QString program = AppFolders::programFolder();
    QString templateFile = program + QStringLiteral("/Datenbank/Neu/Tavlin_Neu.db");
    // The German folder is tried first and the English one only if that file is missing. Whether
    // the template found fits the language in use is checked later, on the copy.
    if (!QFileInfo::exists(templateFile))
        templateFile = program + QStringLiteral("/Database/New/Tavlin_New.db");
    if (!QFileInfo::exists(templateFile)) {
        refuseTemplate(GetString(440, QStringLiteral("Initialdatenbank von Tavlin ist nicht an "
                                                     "der vorgesehenen Stelle vorhanden.")));
        return;
    }

    // The new file is built and checked under a temporary name; only a
    // complete, usable copy takes the name "Tavlin.db".
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    ErrPair err;
    // The name pattern extends the target path, so the copy lies in the target's folder and can
    // take its final name without crossing to another drive. Each early return below destroys temp
    // and with it the unfinished file.
    if (!copyTemplate(templateFile, temp, err)) {
        logFailure(err);
        return;
    }
    QString version;
    QString language;
    // The copy is inspected, not the template, so damage done while copying is noticed too.
    const bool readable = DbMaintenance::readFileIdentity(temp.fileName(), version, language, err);
    bool numeric = false;
    const bool current =
        DbVersion::compare(version, Schema::CurrentVersion, &numeric) == 0;
    // Unlike a file the user selects, the template must match the current version exactly; an
    // older one is refused and not left for conversion.
    if (!readable || !numeric || !current ||
        language.compare(g_strDBLanguage, Qt::CaseInsensitive) != 0) {
        refuseTemplate(QStringLiteral("The template database cannot be used (version \"") +
                       version + QStringLiteral("\", language \"") + language +
                       QStringLiteral("\"): ") + templateFile);
        return;
    }
    if (!DbMaintenance::replaceFile(temp.fileName(), target, err, true)) {
        logFailure(err);
        return;
    }
    // The file now belongs to the user as the catalogue. From here on temp must not delete
    // anything when it goes out of scope.
    temp.setAutoRemove(false);

    storeMainDBPath(target);
    reconnect();
    if (m_host.init)
        m_host.init();
    pump();
}

void DbFileCommands::CompressDataBase()
{
    ReentryGuard guard(s_running);
    if (guard.entered())
        DbCompaction::compressCatalogueCommand(m_host);
}

void DbFileCommands::CompressArchivDataBase()
{
    ReentryGuard guard(s_running);
    if (guard.entered())
        DbCompaction::compressArchiveCommand(m_host);
}

void DbFileCommands::LoadBackupAssistent()
{
    frmDBBackup::showModal(nullptr);
}

void DbFileCommands::StartDBBackup()
{
    ReentryGuard guard(s_running);
    if (!guard.entered())
        return;
    objDBBackupWizzard = std::make_unique<DBBackupWizzard>();
    // Both signals are emitted while StartBackup runs, so they have to be connected before it is
    // called.
    connect(objDBBackupWizzard.get(), &DBBackupWizzard::BackupInitalized, this,
            &DbFileCommands::objDBBackupWizzard_BackupInitalized);
    connect(objDBBackupWizzard.get(), &DBBackupWizzard::BackupFinished, this,
            &DbFileCommands::objDBBackupWizzard_BackupFinished);
    ErrPair err;
    objDBBackupWizzard->Init(err); // StartBackup decides from what it read
    // An error number left over from Init would otherwise look like a failure of the backup itself
    // in the test below.
    err.clear();
    // Passing true backs up whatever the interval says. A result of false with number 0 shows
    // nothing here, because the wizard has already told the user or another running copy holds the
    // folder.
    if (objDBBackupWizzard->StartBackup(true, err)) {
        Services::messages().show(GetString(456, QStringLiteral("Der Backup-Assistent hat die "
                                                                "Backups Ihrer Datenbanken "
                                                                "erfolgreich abgeschlossen.")),
                                  MessageService::Icon::Information);
    } else if (err.lngErrNo > 0) {
        Services::messages().show(
            GetString(453, QStringLiteral("Beim Ausführen des Backup-Assistenten ist ein Fehler "
                                          "aufgetreten.")) +
                QLatin1Char('\n') +
                GetString(454, QStringLiteral("Das geplante Backup konnte nicht durchgeführt "
                                              "werden!")) +
                QStringLiteral("\n\n") +
                GetString(455, QStringLiteral("Prüfen Sie Ihre Einstellungen unter dem Menü "
                                              "\"Extras\" - \"Datenbankbackup "
                                              "(Einstellungen)\".")),
            MessageService::Icon::Critical);
        Krondel::logError(err.lngErrNo, err.strErrDescr, WindowModule, QStringLiteral("Sub"),
                          QStringLiteral("StartDBBackup"));
    }
    objDBBackupWizzard.reset();
}

void DbFileCommands::objDBBackupWizzard_BackupInitalized()
{
    if (m_host.setStatus)
        m_host.setStatus(GetString(452, QStringLiteral("Backups werden ausgeführt")));
    // Qt stacks override cursors, and each one set needs its own restore. The flag makes sure that
    // a repeated signal adds no second one.
    if (!m_busyCursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_busyCursor = true;
    }
    // Lets the status text and the cursor appear before the copying keeps this thread busy.
    pump();
}

void DbFileCommands::objDBBackupWizzard_BackupFinished()
{
    if (m_host.setStatus)
        m_host.setStatus(QString());
    // BackupFinished also arrives after runs that never announced a start. Without the flag such a
    // run would remove an override cursor set by someone else.
    if (m_busyCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    pump();
}
