/*
 * Opens and closes the two named database connections and reads version and language from
 * tblVersion. DBConnect loops until both files are open or it gives up; in between it may let the
 * user wait for another program, or run the registered repair once. The other functions look a
 * connection up by name at each call instead of keeping a handle, so a reopened connection is
 * picked up at once. Handlers and the last failure live in file-local statics, and the language
 * that GetDBLanguage fixes decides the drive-type names.
 */
#include "db/dbconnection.h"

#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/filediagnosis.h"
#include "db/pendingtrash.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

const QString g_conMainDB = QStringLiteral("g_conMainDB");
const QString g_conUserDB = QStringLiteral("g_conUserDB");

QString g_strMainDBPath;
QString g_strDBFolder;

// Empty means that no language is fixed yet; GetDBLanguage tests for exactly that.
QString g_strDBLanguage;
QString g_strDeviceTypCDROM;
QString g_strDeviceTypDVDROM;
QString g_strDeviceTypFestplatte;
QString g_strDeviceTypNetzlaufwerk;
QString g_strDeviceTypSonstige;
QString g_strDeviceTypCDDVDROM;

namespace {

const QString ModuleName = QStringLiteral("modGlobalFunction");

// Returns a reference so that the setter can assign through it. The static inside the function is
// built on first use, so a handler can be registered even while other globals are still being
// initialised.
DbConnect::RepairHandler &repairHandler()
{
    static DbConnect::RepairHandler handler;
    return handler;
}

DbConnect::OpenedHandler &openedHandler()
{
    static DbConnect::OpenedHandler handler;
    return handler;
}

DbConnect::Failure &lastFailure()
{
    static DbConnect::Failure failure;
    return failure;
}

void logFailure(qint32 number, const QString &description, const QString &kind,
                const QString &procedure)
{
    Krondel::logError(number, Krondel::errorText(description, ModuleName, kind, procedure));
}

// Reads the first column of the first row. Each failure is logged under the caller's procedure
// name and gives an empty text with ok false; a table without rows gives an empty text with ok
// true.
QString readVersionRow(qint16 intDB, const QString &statement, const QString &procedure, bool &ok)
{
    ok = false;
    // Checked before connectionFor, which answers a wrong selector with an invalid connection: the
    // log then names the selector instead of a closed connection.
    if (intDB != DB_MAIN && intDB != DB_USER) {
        logFailure(5, QStringLiteral("Invalid database selector ") + QString::number(intDB),
                   QStringLiteral("Function"), procedure);
        return QString();
    }
    QSqlDatabase db = connectionFor(intDB);
    // Also catches a connection that was never registered, since an invalid QSqlDatabase reports
    // itself as not open.
    if (!db.isOpen()) {
        logFailure(DbError::ClosedObject,
                   QStringLiteral("Operation is not allowed when the object is closed."),
                   QStringLiteral("Function"), procedure);
        return QString();
    }
    QString text;
    {
        // The inner block destroys the query before processEvents runs below, so code started by
        // an event finds no statement of this function still active on the connection.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(statement)) {
            logFailure(DbError::fromSqlError(q.lastError()), q.lastError().databaseText(),
                       QStringLiteral("Function"), procedure);
            return QString();
        }
        if (q.next()) {
            const QVariant v = q.value(0);
            // A Null would turn into an empty text in toString and look like a successful read, so
            // it is logged as an error of its own.
            if (v.isNull()) {
                logFailure(DbError::InvalidUseOfNull, QStringLiteral("Invalid use of Null"),
                           QStringLiteral("Function"), procedure);
                return QString();
            }
            text = v.toString();
        }
    }
    Services::events().processEvents();
    ok = true;
    return text;
}

} // namespace

namespace {

// A delete with files that was stopped between the commit of its entries and
// the moves of their files left its list beside the catalogue: the files of
// the entries that are gone go to the trash now.
void completePendingTrash()
{
    // The false asks for the connection without opening it; DBConnect calls this only after both
    // opens have succeeded.
    const PendingTrash::Outcome left =
        PendingTrash::complete(QSqlDatabase::database(g_conMainDB, false));
    PendingTrash::tellLeftAlone(left);
    if (left.notMoved.isEmpty())
        return;
    // Builds the entry for one file: its path alone, or, when leftAt holds a place for the same
    // index, the path followed by where the file lies now.
    const QString list = MessageService::list(left.notMoved.size(), [&](qsizetype i) {
        const QString where = left.leftAt.value(i);
        return where.isEmpty() ? left.notMoved.at(i)
                               : left.notMoved.at(i) +
                                     GetString(23042, QStringLiteral(" – die Datei liegt jetzt "
                                                                     "hier: ")) +
                                     where;
    });
    Services::messages().show(
        MessageService::join({GetString(9240, QStringLiteral("Die Einträge dieser Dateien wurden "
                                                             "gelöscht, die Dateien konnten aber "
                                                             "nicht in den Papierkorb verschoben "
                                                             "werden:")),
                              list}),
        MessageService::Icon::Warning);
}

} // namespace

QSqlDatabase connectionFor(qint16 intDB)
{
    // Any value other than DB_MAIN picks the user settings' name here, so selector 7 would reach
    // that connection without the range test that follows.
    const QString &name = intDB == DB_MAIN ? g_conMainDB : g_conUserDB;
    if ((intDB != DB_MAIN && intDB != DB_USER) || !QSqlDatabase::contains(name))
        return QSqlDatabase();
    // With false, a closed connection is handed back closed; the default argument would make QtSql
    // try to open it.
    return QSqlDatabase::database(name, false);
}

namespace DbConnect {
// Replaces the earlier handler. An empty one is allowed, as DBConnect tests the handler before it
// calls it.
void setRepairHandler(RepairHandler handler)
{
    repairHandler() = std::move(handler);
}

void setOpenedHandler(OpenedHandler handler)
{
    openedHandler() = std::move(handler);
}
} // namespace DbConnect

// Each round of the loop opens both files from the start. It ends with true when both are open,
// and with false when the driver is missing, when the user declines to wait for another program,
// or when an open still fails after the repair round.
bool DBConnect(ErrPair &err, const QString &strMainDBFile, const QString &strUserDBFile)
{
    const QString mainFile = strMainDBFile.isEmpty() ? g_strMainDBPath : strMainDBFile;
    const QString userFile = strUserDBFile.isEmpty()
                                 ? QDir(g_strDBFolder).filePath(QStringLiteral("UserSettings.db"))
                                 : strUserDBFile;
    // Cleared before the first attempt, so a success leaves no failure of an earlier call behind.
    lastFailure() = {};
    bool repaired = false;

    for (;;) {
        // Declared inside the loop so that each attempt starts with a clean error and driver flag;
        // only repaired carries over from round to round.
        ErrPair openErr;
        bool noDriver = false;
        QString failedFile;
        // On the retry the catalogue is opened again too: the repair may
        // have replaced it.
        if (!DbFiles::openConnection(g_conMainDB, mainFile, DbFiles::Kind::Main, openErr, false,
                                     &noDriver)) {
            // The user settings are tried only once the catalogue is open, so failedFile names the
            // first file that fails.
            failedFile = mainFile;
        } else if (!DbFiles::openConnection(g_conUserDB, userFile, DbFiles::Kind::User, openErr,
                                            false, &noDriver)) {
            failedFile = userFile;
        } else {
            // Comes before the opened handler and needs the catalogue open, because it compares
            // the left list with the entries still there.
            completePendingTrash();
            if (openedHandler())
                openedHandler()();
            Services::events().processEvents();
            err.clear();
            return true;
        }
        // A missing driver is ruled out first, since no waiting or repair of a file can help
        // there.
        const bool held = !noDriver && DbError::isHeldByAnother(openErr.strErrDescr);
        if (held) {
            // Another program holds the file longer than the engine waits: the
            // file is not damaged and is never repaired; the user may wait
            // for the other program and try again.
            const MessageService::Answer answer = Services::messages().show(
                MessageService::join(
                    {GetString(23402, QStringLiteral("Ein anderes Programm (etwa ein zweites "
                                                     "Tavlin) hält die Datenbank fest; Tavlin hat "
                                                     "%1 Sekunden darauf gewartet, dass sie frei "
                                                     "wird."))
                         .arg(SqliteLayer::BusyWaitMs / 1000),
                     GetString(9195, QStringLiteral("Datei:")) + QLatin1Char(' ') +
                         QDir::toNativeSeparators(failedFile),
                     GetString(23403, QStringLiteral("Die Datenbank ist nicht beschädigt und "
                                                     "bleibt, wie sie ist. Beenden Sie das andere "
                                                     "Programm oder warten Sie, bis es fertig "
                                                     "ist, und wählen Sie dann "
                                                     "\"Wiederholen\"."))}),
                MessageService::Icon::Warning, MessageService::Buttons::RetryCancel);
            // Retrying leaves repaired untouched: the user may wait three times and the one repair
            // is still available if the file then proves damaged. Any other answer falls through
            // to the failure exit, past the repair.
            if (answer == MessageService::Answer::Retry)
                continue;
        }
        // Diagnosed anew in each failing round, so after a repair lastFailure describes the file
        // as the repair left it.
        const DbDiagnosis::Fault fault =
            noDriver || held ? DbDiagnosis::Fault::None : DbDiagnosis::diagnose(failedFile);

        if (!noDriver && !held && !repaired) {
            // Names the file and what is wrong with it; the repair never
            // changes the file unless a checked copy is written into it.
            Services::messages().show(
                MessageService::join(
                    {GetString(1241, QStringLiteral("Die Verbindung zu den Tavlin - Datenbanken "
                                                    "konnte nicht hergestellt werden.")),
                     GetString(9195, QStringLiteral("Datei:")) + QLatin1Char(' ') +
                         QDir::toNativeSeparators(failedFile),
                     DbDiagnosis::describe(fault), QString(),
                     GetString(1243, QStringLiteral("Tavlin wird nun die Datenbankkompression "
                                                    "starten, und versuchen die "
                                                    "Datenbankstruktur zu reparieren."))}),
                MessageService::Icon::Critical);
            // The files may be replaced by the repair: no connection may
            // stay open on them meanwhile.
            DbFiles::closeConnection(g_conMainDB);
            // Closed whichever file failed: when the user settings fail, the catalogue is already
            // open.
            DbFiles::closeConnection(g_conUserDB);
            if (repairHandler())
                repairHandler()(mainFile, userFile);
            Services::events().processEvents();
            // Set even when no handler is registered; otherwise a lasting failure would repeat the
            // message and the attempt without end.
            repaired = true;
            continue;
        }

        lastFailure() = {failedFile, fault};
        // A failure without a number gets GeneralFailure, so err never carries 0 together with a
        // false result.
        err.lngErrNo = openErr.lngErrNo ? openErr.lngErrNo : DbError::GeneralFailure;
        err.strErrDescr =
            Krondel::errorText(openErr.strErrDescr, ModuleName, QStringLiteral("Function"),
                               QStringLiteral("DBConnect"));
        // The other failures have already shown a message box in this call; a missing driver
        // skipped both of those.
        if (noDriver) {
            Services::messages().show(
                MessageService::join(
                    {GetString(595, QStringLiteral("Die Verbindung zu den Tavlin - Datenbanken "
                                                   "konnte nicht hergestellt werden.")),
                     GetString(596, QStringLiteral("Starten Sie Tavlin bitte erneut.")), QString(),
                     GetString(597, QStringLiteral("Sollte dieses Problem weiterhin auftreten, so "
                                                   "liegt dies an einem beschädigten "
                                                   "Datenbanktreiber.")),
                     GetString(598, QStringLiteral("Nähere Informationen finden Sie in der ReadMe "
                                                   "unter Punkt 2.5 sowie Punkt 3."))}),
                MessageService::Icon::Critical);
        }
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
}

namespace DbConnect {
Failure lastFailure()
{
    // The leading :: picks the file-local accessor; without it the call would find this function
    // itself and recurse. The caller gets a copy.
    return ::lastFailure();
}
} // namespace DbConnect

bool DisconnectDB(ErrPair &err)
{
    err.clear();
    for (const QString &name : {g_conMainDB, g_conUserDB}) {
        // A connection that was never made or is already removed is skipped, so a second call
        // finds nothing left to close.
        if (!QSqlDatabase::contains(name))
            continue;
        // The temporary handle is gone at the end of this statement. removeDatabase needs that:
        // QtSql warns about a connection still in use while a copy of it exists.
        QSqlDatabase::database(name, false).close();
        Services::events().processEvents();
        QSqlDatabase::removeDatabase(name);
    }
    Services::events().processEvents();
    Services::events().wait(1000);
    Services::events().processEvents();
    return true;
}

QString GetDBVersion(qint16 intDB)
{
    bool ok = false;
    // The ok flag is dropped here, so a caller sees the same empty text for a failed read and for
    // an empty table.
    return readVersionRow(intDB, QStringLiteral("SELECT Version FROM tblVersion"),
                          QStringLiteral("GetDBVersion"), ok);
}

QString GetDBLanguage(qint16 intDB)
{
    bool ok = false;
    const QString language =
        readVersionRow(intDB, QStringLiteral("SELECT [Language] FROM tblVersion"),
                       QStringLiteral("GetDBLanguage"), ok);
    // The first non-empty language wins, whichever database it came from. If the catalogue gives
    // "DE" and the user settings then give "EN", the second call returns "EN" but the names stay
    // German.
    if (ok && g_strDBLanguage.isEmpty() && !language.isEmpty()) {
        g_strDBLanguage = language;
        InitDBMappingValues();
    }
    return language;
}

void InitDBMappingValues()
{
    if (g_strDBLanguage.compare(QLatin1String("DE"), Qt::CaseInsensitive) == 0) {
        g_strDeviceTypCDROM = QStringLiteral("CD-ROM");
        g_strDeviceTypDVDROM = QStringLiteral("DVD-ROM");
        g_strDeviceTypFestplatte = QStringLiteral("Festplatte");
        g_strDeviceTypNetzlaufwerk = QStringLiteral("Netzlaufwerk");
        g_strDeviceTypSonstige = QStringLiteral("Sonstige");
        g_strDeviceTypCDDVDROM = QStringLiteral("CD/DVD-ROM");
    } else if (g_strDBLanguage.compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0) {
        // Only the hard disk, network drive and other names differ from the German set. All six
        // are assigned even so, which keeps the set complete for one language.
        g_strDeviceTypCDROM = QStringLiteral("CD-ROM");
        g_strDeviceTypDVDROM = QStringLiteral("DVD-ROM");
        g_strDeviceTypFestplatte = QStringLiteral("Hard disk");
        g_strDeviceTypNetzlaufwerk = QStringLiteral("Network drive");
        g_strDeviceTypSonstige = QStringLiteral("Other");
        g_strDeviceTypCDDVDROM = QStringLiteral("CD/DVD-ROM");
    }
}
