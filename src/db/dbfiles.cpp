#include "db/dbfiles.h"

#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString ModuleName = QStringLiteral("modGlobalFunction");

// Renames over an existing file in one step (rename(2)).
bool atomicRename(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

DbUser::Provider &provider()
{
    static DbUser::Provider p;
    return p;
}

} // namespace

namespace DbFiles {

QString connectionUri(const QString &path, bool readOnly)
{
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
                    bool readOnly)
{
    closeConnection(connectionName);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        if (!db.isValid()) {
            err.lngErrNo = DbError::GeneralFailure;
            err.strErrDescr = db.lastError().text();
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
    if (!ok && err.lngErrNo == 0)
        err.lngErrNo = DbError::GeneralFailure;
    return ok;
}

void closeConnection(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool compactFiles(const QList<CompactionTarget> &targets, ErrPair &err)
{
    auto removeTemps = [&] {
        for (const CompactionTarget &t : targets)
            QFile::remove(t.tempFile);
    };
    removeTemps();
    const QString conn = QStringLiteral("tavlin-compaction-") + QUuid::createUuid().toString();
    bool ok = true;
    for (const CompactionTarget &t : targets) {
        ErrPair openErr;
        if (!openConnection(conn, t.file, Kind::Main, openErr, true)) {
            err = openErr;
            ok = false;
            break;
        }
        {
            QSqlDatabase db = QSqlDatabase::database(conn, false);
            QSqlQuery q(db);
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(t.tempFile);
            if (!q.exec()) {
                err.lngErrNo = DbError::fromSqlError(q.lastError());
                err.strErrDescr = q.lastError().databaseText();
                ok = false;
            }
        }
        closeConnection(conn);
        if (!ok)
            break;
        // The new file must be sound before it may replace the old one.
        ErrPair checkErr;
        if (!openConnection(conn, t.tempFile, Kind::Main, checkErr, true)) {
            err = checkErr;
            ok = false;
            break;
        }
        {
            QSqlDatabase db = QSqlDatabase::database(conn, false);
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() ||
                q.value(0).toString() != QLatin1String("ok")) {
                err.lngErrNo = DbError::GeneralFailure;
                err.strErrDescr =
                    q.lastError().isValid()
                        ? q.lastError().databaseText()
                        : QStringLiteral("Integrity check failed: ") + q.value(0).toString();
                ok = false;
            }
        }
        closeConnection(conn);
        if (!ok)
            break;
        QFile(t.tempFile).setPermissions(QFile(t.file).permissions());
    }
    if (!ok) {
        removeTemps();
        return false;
    }
    for (const CompactionTarget &t : targets) {
        QString why;
        if (!atomicRename(t.tempFile, t.file, &why)) {
            err.lngErrNo = DbError::GeneralFailure;
            err.strErrDescr = why;
            removeTemps();
            return false;
        }
    }
    return true;
}

bool repairCompaction(const QString &mainFile, const QString &userFile)
{
    ErrPair err;
    const QList<CompactionTarget> targets = {
        {mainFile, folderOf(mainFile) + QStringLiteral("TavlinTemp.db")},
        {userFile, folderOf(userFile) + QStringLiteral("UserSettingsTemp.db")},
    };
    if (compactFiles(targets, err))
        return true;
    Krondel::logError(err.lngErrNo,
                      Krondel::errorText(err.strErrDescr, ModuleName, QStringLiteral("Sub"),
                                         QStringLiteral("CompressDataBase")));
    return false;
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
        if (QFileInfo::exists(to))
            continue;
        const QString temp = to + QStringLiteral(".part");
        QFile::remove(temp);
        QString why;
        if (!QFile::copy(from, temp) ||
            !QFile(temp).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            !atomicRename(temp, to, &why)) {
            QFile::remove(temp);
            err.lngErrNo = DbError::GeneralFailure;
            err.strErrDescr = Krondel::errorText(
                QStringLiteral("Cannot install ") + from + QStringLiteral(" as ") + to, ModuleName,
                QStringLiteral("Function"), QStringLiteral("installShippedDatabases"));
            return false;
        }
    }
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
    return provider() ? provider()() : DbUserValues();
}
} // namespace DbUser
