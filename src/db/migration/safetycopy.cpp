/*
 * Copies database files and puts one in the place of another so that the target is not left half
 * written. copyDatabaseFile() looks for a journal beside the source and picks a byte copy or
 * SQLite's backup; both write to a temporary file first. replaceFile() is the final rename, and
 * writeInto() uses it when the target does not exist yet.
 */
#include "db/migration/safetycopy.h"

#include "db/dberror.h"
#include "db/enginecopy.h"
#include "db/sqlitelayer.h"
#include "platform/filesync.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace SafetyCopy {

namespace {

bool hasJournal(const QString &file)
{
    return QFileInfo::exists(file + QStringLiteral("-journal")) ||
           QFileInfo::exists(file + QStringLiteral("-wal"));
}

bool byteCopy(const QString &from, const QString &to, QString &why)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        why = in.errorString();
        return false;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        why = out.errorString();
        return false;
    }
    if (!FileSync::copyAll(in, out, why)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        why = out.errorString();
        return false;
    }
    return true;
}

bool backupCopy(const QString &from, const QString &to, QString &why)
{
    // Created in the target's folder because a rename cannot cross file systems.
    QTemporaryFile temp(QFileInfo(to).absolutePath() + QStringLiteral("/XXXXXX.copy"));
    if (!temp.open()) {
        why = temp.errorString();
        return false;
    }
    const QString tempPath = temp.fileName();
    temp.close();
    sqlite3 *source = nullptr;
    sqlite3 *target = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(from).constData(), &source, SQLITE_OPEN_READWRITE,
                              nullptr) == SQLITE_OK &&
              sqlite3_open_v2(QFile::encodeName(tempPath).constData(), &target,
                              SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              SqliteLayer::applyFileSettings(source) && SqliteLayer::applyFileSettings(target);
    if (ok) {
        sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        // The backup must be finished even after a failed step, since this frees it; it can also
        // report an error of its own.
        if (backup && sqlite3_backup_finish(backup) != SQLITE_OK)
            ok = false;
    }
    // The message belongs to a handle, so it is read before both are closed. Backup errors are
    // stored at the target.
    if (!ok)
        why = QString::fromUtf8(sqlite3_errmsg(target ? target : source));
    sqlite3_close(target);
    sqlite3_close(source);
    if (ok && !replaceFile(tempPath, to, why))
        ok = false;
    // After the rename the temporary name is gone, so there is nothing left to remove.
    if (ok)
        temp.setAutoRemove(false);
    return ok;
}

} // namespace

bool copyDatabaseFile(const QString &from, const QString &to, QString &why)
{
    return hasJournal(from) ? backupCopy(from, to, why) : byteCopy(from, to, why);
}

bool replaceFile(const QString &from, const QString &to, QString &why)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool writeInto(const QString &from, const QString &to, QString &why)
{
    if (!QFileInfo::exists(to))
        return replaceFile(from, to, why);
    const EngineCopy::Outcome outcome = EngineCopy::writeInto(from, to, why);
    if (outcome == EngineCopy::Outcome::Held)
        why = DbError::reasonForUser(why);
    // The source is kept on failure, so the content is not lost and the call can be repeated.
    if (outcome != EngineCopy::Outcome::Written)
        return false;
    QFile::remove(from);
    return true;
}

} // namespace SafetyCopy
