/*
 * Installs the shipped database files, opens and closes named SQLite connections, and reads small
 * JSON files. Installation writes a temporary copy, syncs it and only then renames it into place.
 * Opening drops any connection of the same name, opens by URI, probes the schema and prepares the
 * connection; a failure at any stage leaves a number in the error pair. Separately, one stored
 * provider function supplies the user values.
 */
#include "db/dbfiles.h"

#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "platform/appfolders.h"
#include "platform/boundedread.h"
#include "platform/filesync.h"
#include "platform/services.h"
#include "platform/stoppoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const QString ModuleName = QStringLiteral("modGlobalFunction");

// Copies a shipped file into a private temporary file beside to and
// installs it there, on the disk before its name is. Another copy of the
// program started at the same time may install the file first and open
// it: it is then kept as it is, never replaced.
bool installCopy(const QString &from, const QString &to, QString &why)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        why = source.errorString();
        return false;
    }
    // Created in the target's folder so that the rename stays within one file system. Until
    // auto-removal is switched off, every return deletes it.
    QTemporaryFile temp(to + QStringLiteral(".XXXXXX.part"));
    if (!temp.open()) {
        why = temp.errorString();
        return false;
    }
    if (!FileSync::copyAll(source, temp, why))
        return false;
    // flush() hands Qt's buffer to the kernel and fsync() forces it to disk; in the other order
    // the last buffered bytes could miss the sync.
    if (!temp.flush() || ::fsync(temp.handle()) != 0 ||
        !temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    temp.close();
    StopPoint::reach("dbfiles.install.copied");
    if (!FileSync::renameNoReplace(temp.fileName(), to)) {
        // errno has to be read before another call can change it. The temporary copy is then
        // deleted by its destructor.
        if (errno == EEXIST)
            return true; // installed by another copy meanwhile
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    temp.setAutoRemove(false);
    // The result is not tested: the file is already in place, so a failed folder sync does not
    // undo the install.
    FileSync::syncPath(QFileInfo(to).absolutePath(), true, why); // the rename is done
    why.clear();
    return true;
}

DbUser::Provider &provider()
{
    // Built on first use, so a provider can be set even during static initialisation;
    // setProvider() and values() share it.
    static DbUser::Provider p;
    return p;
}

} // namespace

namespace DbFiles {

QString connectionUri(const QString &path, bool readOnly)
{
    // Full encoding keeps special characters in the name from ending the path: "a?b.db" becomes
    // "a%3Fb.db", so only the appended mode is read as the query.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
}

QString password(Kind kind)
{
    QString key;
    switch (kind) {
    case Kind::Main:
        key = QStringLiteral("MainDBPassword");
        break;
    case Kind::User:
        key = QStringLiteral("UserDBPassword");
        break;
    case Kind::DVDArchiv:
        key = QStringLiteral("DVDArchivDBPassword");
        break;
    }
    return Services::settings().text(AppNames::Tavlin, AppNames::StartSettings, key);
}

bool openConnection(const QString &connectionName, const QString &path, Kind kind, ErrPair &err,
                    bool readOnly, bool *noDriver)
{
    // Queries and handles still using a connection of this name must be gone before the call,
    // because it is removed here.
    closeConnection(connectionName);
    bool ok = false;
    if (noDriver)
        *noDriver = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        if (!db.isValid()) {
            err.lngErrNo = DbError::GeneralFailure;
            err.strErrDescr = db.lastError().text();
            if (err.strErrDescr.isEmpty())
                err.strErrDescr = QStringLiteral("The SQLite database driver is not available.");
            if (noDriver)
                *noDriver = true;
        } else {
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            db.setDatabaseName(connectionUri(path, readOnly));
            db.setPassword(password(kind));
            if (!db.open()) {
                err.lngErrNo = DbError::fromSqlError(db.lastError());
                err.strErrDescr = db.lastError().databaseText();
            } else {
                QString text;
                QSqlQuery probe(db);
                // Opening is lazy: reading the schema finds a file that is no
                // database or is damaged.
                const bool readable =
                    probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
                // Copied before finish(), which may reset the query's error; finish() then
                // releases the read statement before the connection is prepared or closed.
                const QSqlError probeError = probe.lastError();
                probe.finish();
                if (!readable) {
                    err.lngErrNo = DbError::fromSqlError(probeError);
                    err.strErrDescr = probeError.databaseText();
                } else if (!SqliteLayer::prepare(db, &text)) {
                    err.lngErrNo = DbError::GeneralFailure;
                    err.strErrDescr = text;
                } else {
                    ok = true;
                }
                if (!ok)
                    db.close();
            }
        }
    }
    // fromSqlError() gives 0 when the error object carries none; beside a false result that number
    // would read as success.
    if (!ok && err.lngErrNo == 0)
        err.lngErrNo = DbError::GeneralFailure;
    return ok;
}

void closeConnection(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // false keeps a closed connection from being opened just to be closed. The block ends the
        // handle's life before removeDatabase(), which requires that none is still in use.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QString folderOf(const QString &path)
{
    // Works on the text alone: "/a/b.db" gives "/a/", and "b.db" gives an empty string.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool installShippedDatabases(const QString &programFolder, const QString &databaseFolder,
                             bool english, ErrPair &err)
{
    if (!AppFolders::makePrivateFolder(databaseFolder)) {
        err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr = Krondel::errorText(
            QStringLiteral("Cannot create the database folder ") + databaseFolder, ModuleName,
            QStringLiteral("Function"), QStringLiteral("installShippedDatabases"));
        return false;
    }
    const QString shipped =
        programFolder + (english ? QStringLiteral("/Database/") : QStringLiteral("/Datenbank/"));
    const QList<QPair<QString, QString>> copies = {
        {shipped + QStringLiteral("UserSettings.db"), QStringLiteral("UserSettings.db")},
        {shipped + QStringLiteral("DVD-Archiv.db"), QStringLiteral("DVD-Archiv.db")},
        {shipped +
             (english ? QStringLiteral("New/Tavlin_New.db") : QStringLiteral("Neu/Tavlin_Neu.db")),
         QStringLiteral("Tavlin.db")},
    };
    for (const auto &[from, name] : copies) {
        const QString to = QDir(databaseFolder).filePath(name);
        // An existing file may hold the user's data and is left alone. This also lets a call that
        // failed halfway be repeated: files already installed are skipped.
        if (QFileInfo::exists(to))
            continue;
        QString why;
        if (!installCopy(from, to, why)) {
            err.lngErrNo = DbError::GeneralFailure;
            err.strErrDescr = Krondel::errorText(
                QStringLiteral("Cannot install ") + from + QStringLiteral(" as ") + to +
                    QStringLiteral(": ") + why,
                ModuleName, QStringLiteral("Function"), QStringLiteral("installShippedDatabases"));
            return false;
        }
    }
    return true;
}

bool readJsonObject(const QString &path, QJsonObject &object, QString &why)
{
    // A few names and paths: anything larger, or no regular file, is not
    // the program's.
    QByteArray text;
    if (BoundedRead::readOwnFile(path, BoundedRead::MiB, text) != BoundedRead::OwnFile::Read) {
        why = QStringLiteral("not a readable file of at most 1 MB");
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        why = parse.errorString();
        return false;
    }
    object = doc.object();
    return true;
}

} // namespace DbFiles

namespace DbUser {
void setProvider(Provider p)
{
    provider() = std::move(p);
}
DbUserValues values()
{
    // An empty std::function tests false; calling it would throw. A set provider is asked on every
    // call, so nothing is cached here.
    return provider() ? provider()() : DbUserValues();
}
} // namespace DbUser
