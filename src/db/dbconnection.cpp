#include "db/dbconnection.h"

#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

const QString g_conMainDB = QStringLiteral("g_conMainDB");
const QString g_conUserDB = QStringLiteral("g_conUserDB");

QString g_strMainDBPath;
QString g_strDBFolder;

QString g_strDBLanguage;
QString g_strDeviceTypCDROM;
QString g_strDeviceTypDVDROM;
QString g_strDeviceTypFestplatte;
QString g_strDeviceTypNetzlaufwerk;
QString g_strDeviceTypSonstige;
QString g_strDeviceTypCDDVDROM;

namespace {

const QString ModuleName = QStringLiteral("modGlobalFunction");

DbConnect::RepairHandler &repairHandler()
{
    static DbConnect::RepairHandler handler;
    return handler;
}

void logFailure(qint32 number, const QString &description, const QString &kind,
                const QString &procedure)
{
    Krondel::logError(number, Krondel::errorText(description, ModuleName, kind, procedure));
}

// Creates a fresh connection object under the name; false when the SQLite
// driver is missing.
bool createConnection(const QString &name, QString &why)
{
    DbFiles::closeConnection(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (!db.isValid()) {
        why = db.lastError().text();
        if (why.isEmpty())
            why = QStringLiteral("The SQLite database driver is not available.");
        return false;
    }
    return true;
}

void setUp(const QString &name, const QString &file, DbFiles::Kind kind)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    db.close();
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(DbFiles::connectionUri(file, false));
    db.setPassword(DbFiles::password(kind));
}

// Opens the prepared connection; a file that is missing, no database or
// damaged fails here.
bool openConnection(const QString &name, qint32 &number, QString &why)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.open()) {
        number = DbError::fromSqlError(db.lastError());
        why = db.lastError().databaseText();
        return false;
    }
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        number = DbError::fromSqlError(probe.lastError());
        why = probe.lastError().databaseText();
        probe.finish();
        db.close();
        return false;
    }
    probe.finish();
    QString text;
    if (!SqliteLayer::prepare(db, &text)) {
        number = DbError::GeneralFailure;
        why = text;
        db.close();
        return false;
    }
    return true;
}

QString readVersionRow(qint16 intDB, const QString &statement, const QString &procedure, bool &ok)
{
    ok = false;
    if (intDB != DB_MAIN && intDB != DB_USER) {
        logFailure(5, QStringLiteral("Invalid database selector ") + QString::number(intDB),
                   QStringLiteral("Function"), procedure);
        return QString();
    }
    QSqlDatabase db = connectionFor(intDB);
    if (!db.isOpen()) {
        logFailure(DbError::ClosedObject,
                   QStringLiteral("Operation is not allowed when the object is closed."),
                   QStringLiteral("Function"), procedure);
        return QString();
    }
    QString text;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(statement)) {
            logFailure(DbError::fromSqlError(q.lastError()), q.lastError().databaseText(),
                       QStringLiteral("Function"), procedure);
            return QString();
        }
        if (q.next()) {
            const QVariant v = q.value(0);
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

QSqlDatabase connectionFor(qint16 intDB)
{
    const QString &name = intDB == DB_MAIN ? g_conMainDB : g_conUserDB;
    if ((intDB != DB_MAIN && intDB != DB_USER) || !QSqlDatabase::contains(name))
        return QSqlDatabase();
    return QSqlDatabase::database(name, false);
}

namespace DbConnect {
void setRepairHandler(RepairHandler handler)
{
    repairHandler() = std::move(handler);
}
} // namespace DbConnect

bool DBConnect(ErrPair &err, const QString &strMainDBFile, const QString &strUserDBFile)
{
    enum class Phase { None, Creating, Opening };
    const QString mainFile = strMainDBFile.isEmpty() ? g_strMainDBPath : strMainDBFile;
    const QString userFile = strUserDBFile.isEmpty()
                                 ? QDir(g_strDBFolder).filePath(QStringLiteral("UserSettings.db"))
                                 : strUserDBFile;
    Phase phase = Phase::Creating;
    bool repaired = false;
    bool reuseMain = false;
    qint32 number = 0;
    QString why;

    for (;;) {
        bool failed = false;
        // Main catalogue: a fresh object, or after the repair the one held.
        if (!reuseMain) {
            phase = Phase::Creating;
            failed = !createConnection(g_conMainDB, why);
            if (failed)
                number = DbError::GeneralFailure;
        } else {
            phase = Phase::None;
        }
        if (!failed) {
            setUp(g_conMainDB, mainFile, DbFiles::Kind::Main);
            phase = Phase::Opening;
            failed = !openConnection(g_conMainDB, number, why);
        }
        if (!failed) {
            phase = Phase::Creating;
            failed = !createConnection(g_conUserDB, why);
            if (failed)
                number = DbError::GeneralFailure;
        }
        if (!failed) {
            setUp(g_conUserDB, userFile, DbFiles::Kind::User);
            phase = Phase::Opening;
            failed = !openConnection(g_conUserDB, number, why);
        }
        if (!failed) {
            Services::events().processEvents();
            err.clear();
            return true;
        }

        if (phase == Phase::Opening && !repaired) {
            Services::messages().show(
                MessageService::join(
                    {GetString(1241, QStringLiteral("Die Verbindung zu den Tavlin - Datenbanken "
                                                    "konnte nicht hergestellt werden.")),
                     GetString(1242, QStringLiteral("Scheinbar wurde die Datenbankstruktur "
                                                    "beschädigt.")),
                     QString(),
                     GetString(1243, QStringLiteral("Tavlin wird nun die Datenbankkompression "
                                                    "starten, und versuchen die "
                                                    "Datenbankstruktur zu reparieren.")),
                     GetString(1244,
                               QStringLiteral("Sollte die Reparatur, bzw. Kompression nicht "
                                              "erfolgreich durchgeführt werden können, oder das "
                                              "Problem nicht beheben, sehen Sie bitte in die "
                                              "ReadMe unter Punkt 2.19."))}),
                MessageService::Icon::Critical);
            // The files are replaced by the repair: the catalogue must not
            // stay open on the old file meanwhile.
            QSqlDatabase::database(g_conMainDB, false).close();
            if (repairHandler())
                repairHandler()(mainFile, userFile);
            else
                DbFiles::repairCompaction(mainFile, userFile);
            Services::events().processEvents();
            repaired = true;
            reuseMain = true;
            continue;
        }

        err.lngErrNo = number ? number : DbError::GeneralFailure;
        err.strErrDescr = Krondel::errorText(why, ModuleName, QStringLiteral("Function"),
                                             QStringLiteral("DBConnect"));
        if (phase == Phase::Creating) {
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

bool DisconnectDB(ErrPair &err)
{
    err.clear();
    for (const QString &name : {g_conMainDB, g_conUserDB}) {
        if (!QSqlDatabase::contains(name))
            continue;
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
    return readVersionRow(intDB, QStringLiteral("SELECT Version FROM tblVersion"),
                          QStringLiteral("GetDBVersion"), ok);
}

QString GetDBLanguage(qint16 intDB)
{
    bool ok = false;
    const QString language =
        readVersionRow(intDB, QStringLiteral("SELECT [Language] FROM tblVersion"),
                       QStringLiteral("GetDBLanguage"), ok);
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
        g_strDeviceTypCDROM = QStringLiteral("CD-ROM");
        g_strDeviceTypDVDROM = QStringLiteral("DVD-ROM");
        g_strDeviceTypFestplatte = QStringLiteral("Hard disk");
        g_strDeviceTypNetzlaufwerk = QStringLiteral("Network drive");
        g_strDeviceTypSonstige = QStringLiteral("Other");
        g_strDeviceTypCDDVDROM = QStringLiteral("CD/DVD-ROM");
    }
}
