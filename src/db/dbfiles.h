#pragma once

#include "errlog/krondel.h"

#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// The three kinds of database file and what the program needs to open,
// compact and install them.
namespace DbFiles {

enum class Kind {
    Main,      // the main catalogue and every file with its layout (templates)
    User,      // "UserSettings.db"
    DVDArchiv, // "DVD-Archiv.db"
};

// The file's database password, a setting of the installation (per-user
// store, application "Tavlin V2", section "StartSettings", values
// "MainDBPassword", "UserDBPassword", "DVDArchivDBPassword"). SQLite files
// carry no password; it is handed to the connection as the original did,
// and the files are protected by the private database folder instead.
QString password(Kind kind);

// Opens (never creates) a database file on a named connection and prepares
// it (foreign keys, collation, functions). A file that does not exist, is
// no database or is damaged fails. On failure the connection is left
// closed and err is filled (module suffix given by the caller's names);
// noDriver, when given, tells whether it failed because the SQLite driver
// is missing rather than because of the file. Every connection of the
// program is opened here.
bool openConnection(const QString &connectionName, const QString &path, Kind kind, ErrPair &err,
                    bool readOnly = false, bool *noDriver = nullptr);

// The URI under which a file is opened: it never creates the file.
QString connectionUri(const QString &path, bool readOnly);

// Closes and removes a named connection; nothing happens when it does not
// exist.
void closeConnection(const QString &connectionName);

// The folder of a path, with a trailing separator, as the temporary
// targets are named ("folder of the path" + "TavlinTemp.db").
QString folderOf(const QString &path);

// Copies the shipped databases of the program folder into the database
// folder when they are missing there: "UserSettings.db" and "DVD-Archiv.db"
// of the language's folder ("Datenbank" or "Database") and, as "Tavlin.db",
// the template catalogue. The database folder is created private (0700).
bool installShippedDatabases(const QString &programFolder, const QString &databaseFolder,
                             bool english, ErrPair &err);

// The JSON object of a small bookkeeping file beside the databases (the
// markers of a migration or a compaction swap); false with why when the
// file cannot be read or holds no JSON object.
bool readJsonObject(const QString &path, QJsonObject &object, QString &why);

} // namespace DbFiles

// Values of the user settings that this layer reads. The settings object
// (which sits above the database layer) installs a provider; until then the
// values are empty.
struct DbUserValues
{
    QString dvdArchivDBPath;
    bool dvdArchivIsActive = false;
};

namespace DbUser {
using Provider = std::function<DbUserValues()>;
void setProvider(Provider provider);
DbUserValues values();
} // namespace DbUser
