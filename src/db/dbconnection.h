#pragma once

#include "db/filediagnosis.h"
#include "errlog/krondel.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The program's two database connections and the operations that open and
// close them and read their identity. The connections are named QtSql
// connections: QSqlDatabase::database(g_conMainDB) is the main catalogue,
// QSqlDatabase::database(g_conUserDB) the user settings; connectionFor()
// picks one by the database selector that helpers take.

// Database selector: 0 the main catalogue, 1 the user settings.
enum DbSelector : qint16 { DB_MAIN = 0, DB_USER = 1 };

// Connection names.
extern const QString g_conMainDB;
extern const QString g_conUserDB;

// Set by the start-up before the first DBConnect: the full path of the main
// catalogue and the database folder that holds "UserSettings.db".
extern QString g_strMainDBPath;
extern QString g_strDBFolder;

// Language of the databases ("DE" or "EN"), fixed by the first successful
// GetDBLanguage of the program run, and the six drive-type names of that
// language (InitDBMappingValues).
extern QString g_strDBLanguage;
extern QString g_strDeviceTypCDROM;
extern QString g_strDeviceTypDVDROM;
extern QString g_strDeviceTypFestplatte;
extern QString g_strDeviceTypNetzlaufwerk;
extern QString g_strDeviceTypSonstige;
extern QString g_strDeviceTypCDDVDROM;

// The connection of a selector; an invalid QSqlDatabase for any other
// value or while it is not connected.
QSqlDatabase connectionFor(qint16 intDB);

// Opens both connections: the main catalogue from strMainDBFile (or
// g_strMainDBPath when empty), the user settings from strUserDBFile (or
// g_strDBFolder + "/UserSettings.db"). On a failed open it tells the user
// once which file fails and why, runs the repair (see
// DbConnect::setRepairHandler) and tries once more. Returns true when both
// are open; DbConnect::lastFailure() names the file that failed.
bool DBConnect(ErrPair &err, const QString &strMainDBFile = QString(),
               const QString &strUserDBFile = QString());

// Closes and releases both connections, then waits 1000 ms while window
// events run.
bool DisconnectDB(ErrPair &err);

// "SELECT Version FROM tblVersion" / "SELECT [Language] FROM tblVersion" on
// the selected connection; the empty text when nothing could be read (the
// failure is logged). The first language read fixes g_strDBLanguage.
QString GetDBVersion(qint16 intDB);
QString GetDBLanguage(qint16 intDB);

// Sets the six drive-type names for g_strDBLanguage ("DE" or "EN", any
// letter case); any other language leaves them as they are.
void InitDBMappingValues();

namespace DbConnect {
// The repair that DBConnect runs after the first failed open, given the two
// files of this call: the repair compaction of the maintenance layer, which
// the program registers at start (DbCompaction::installRepairHandler).
// Without one the open is simply tried once more.
using RepairHandler = std::function<void(const QString &mainFile, const QString &userFile)>;
void setRepairHandler(RepairHandler handler);

// Work on the freshly opened catalogue before anyone reads from it (the
// migration layer brings stored view definitions up to date). Runs after
// every successful DBConnect; failures are the handler's own to report.
using OpenedHandler = std::function<void()>;
void setOpenedHandler(OpenedHandler handler);

// The file whose open failed in the last DBConnect that returned false, and
// what is wrong with it (Fault::None when the database driver is missing).
// Empty after a successful DBConnect.
struct Failure
{
    QString file;
    DbDiagnosis::Fault fault = DbDiagnosis::Fault::None;
};
Failure lastFailure();
} // namespace DbConnect
