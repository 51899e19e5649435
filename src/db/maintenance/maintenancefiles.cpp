/*
 * Copies, checks, compacts and swaps SQLite database files. onlineCopy chains writeCheckedCopy and
 * replaceFile, so a copy takes the target's name only after an integrity check and a sync to the
 * disk. CompactionInPlace runs the same check from inside the engine's compaction and reports
 * through engineWritten, as writeIntoDatabase does. Failures come back as false with an error
 * pair. Two process-wide hooks let tests fake the free space or make a chosen phase fail.
 */
#include "db/maintenance/maintenancefiles.h"

#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/enginecopy.h"
#include "platform/filesync.h"
#include "platform/services.h"
#include "platform/stoppoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A static inside the function exists from its first use on, and the returned reference is what
// setSpaceProbe assigns to. faultHook works the same way.
DbMaintenance::SpaceProbe &spaceProbe()
{
    static DbMaintenance::SpaceProbe probe;
    return probe;
}

DbMaintenance::FaultHook &faultHook()
{
    static DbMaintenance::FaultHook hook;
    return hook;
}

// True means that the phase is to fail. Without a hook nothing is called and the answer is false.
bool injectedFault(DbMaintenance::Phase phase, const QString &target, ErrPair &err)
{
    return faultHook() && faultHook()(phase, target, err);
}

// The same, with the general failure's number where the test gave none.
bool injectedFailure(DbMaintenance::Phase phase, const QString &target, ErrPair &err)
{
    if (!injectedFault(phase, target, err))
        return false;
    if (err.lngErrNo == 0)
        err.lngErrNo = DbError::GeneralFailure;
    return true;
}

// Call this right after the failing call, before another library call can overwrite errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// SQLite's SQLITE_FULL, primary or extended.
bool isFull(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // Extended codes keep the primary code in the low byte: 269 is 256 + 13, and 269 & 0xff gives
    // 13. Text that is not a number counts as not full.
    return ok && (code & 0xff) == 13;
}

// Connection names are global to the process, and adding a name twice replaces the first
// connection; the UUID keeps these short-lived ones apart from the rest.
QString uniqueConnectionName()
{
    return QStringLiteral("tavlin-maintenance-") +
           QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Checks the file over a connection of its own. A sound database answers with the single row "ok";
// otherwise the rows describe the damage, and the first of them goes into err.
bool integrityOk(const QString &file, ErrPair &err)
{
    const QString conn = uniqueConnectionName();
    ErrPair openErr;
    if (!DbFiles::openConnection(conn, file, DbFiles::Kind::Main, openErr, true)) {
        err = openErr;
        return false;
    }
    bool ok = true;
    {
        // The inner block destroys the database handle and the query before closeConnection, as Qt
        // requires before a connection is removed. The other functions here that open a connection
        // use the same block.
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) {
            err.lngErrNo = DbError::fromSqlError(q.lastError());
            if (err.lngErrNo == 0)
                err.lngErrNo = DbError::GeneralFailure;
            err.strErrDescr = q.lastError().databaseText();
            ok = false;
        } else if (q.value(0).toString() != QLatin1String("ok")) {
            err.lngErrNo = DbError::GeneralFailure;
            err.strErrDescr = QStringLiteral("The copy is damaged: ") + q.value(0).toString();
            ok = false;
        }
    }
    DbFiles::closeConnection(conn);
    return ok;
}

// A copy is sound and on the disk before it may take any file's place.
bool checkAndSync(const QString &tempFile, ErrPair &err)
{
    // The hook may leave the number at 0 here; writeCheckedCopy and engineWritten fill it in
    // afterwards.
    if (injectedFault(DbMaintenance::Phase::Check, tempFile, err) || !integrityOk(tempFile, err))
        return false;
    if (injectedFault(DbMaintenance::Phase::Sync, tempFile, err))
        return false;
    QString why;
    if (!FileSync::syncPath(tempFile, false, why)) {
        // A full disk may show up only now, when buffered data is forced out, so it gets its own
        // number here too.
        err.lngErrNo = errno == ENOSPC ? DbMaintenance::DiskFull : DbError::GeneralFailure;
        err.strErrDescr = why;
        return false;
    }
    return true;
}

// The error pair of an engine write that did not happen.
bool engineWritten(EngineCopy::Outcome outcome, const QString &why, const QString &file,
                   ErrPair &err)
{
    switch (outcome) {
    case EngineCopy::Outcome::Written:
        return true;
    case EngineCopy::Outcome::Refused:
        break; // the check filled err
    case EngineCopy::Outcome::Held:
        err.lngErrNo = DbMaintenance::FileHeld;
        err.strErrDescr = why + QStringLiteral(": ") + file;
        break;
    case EngineCopy::Outcome::Full:
        err.lngErrNo = DbMaintenance::DiskFull;
        err.strErrDescr = why + QStringLiteral(": ") + file;
        break;
    case EngineCopy::Outcome::Failed:
        err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr = why + QStringLiteral(": ") + file;
        break;
    }
    // Reached with 0 when the check refused the copy without giving a number.
    if (err.lngErrNo == 0)
        err.lngErrNo = DbError::GeneralFailure;
    return false;
}

} // namespace

namespace DbMaintenance {

bool isSoundDatabase(const QString &file, ErrPair &err)
{
    // Tested first because SQLite by default creates a missing file, and an empty database would
    // pass the check.
    if (!QFileInfo(file).isFile()) {
        err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr = QStringLiteral("No file: ") + file;
        return false;
    }
    return integrityOk(file, err);
}

void setSpaceProbe(SpaceProbe probe)
{
    spaceProbe() = std::move(probe);
}

// A volume that is not valid or not ready leaves the result at SpaceInfo's defaults, so callers
// must expect those.
SpaceInfo spaceOf(const QString &path)
{
    if (spaceProbe())
        return spaceProbe()(path);
    QStorageInfo storage(path);
    SpaceInfo info;
    if (storage.isValid() && storage.isReady()) {
        info.root = storage.rootPath();
        info.bytesAvailable = storage.bytesAvailable();
    }
    return info;
}

void setFaultHook(FaultHook hook)
{
    faultHook() = std::move(hook);
}

// Writes a compacted, consistent copy of source with VACUUM INTO, then checks and syncs it. On any
// failure tempFile is deleted, so it must never name a file worth keeping.
bool writeCheckedCopy(const QString &source, const QString &tempFile, ErrPair &err)
{
    err.clear();
    bool ok = !injectedFault(Phase::Copy, tempFile, err);
    if (ok) {
        const QString conn = uniqueConnectionName();
        ErrPair openErr;
        if (!DbFiles::openConnection(conn, source, DbFiles::Kind::Main, openErr, true)) {
            err = openErr;
            ok = false;
        } else {
            {
                QSqlDatabase db = QSqlDatabase::database(conn, false);
                QSqlQuery q(db);
                q.prepare(QStringLiteral("VACUUM INTO ?"));
                // Binding the name spares any quoting, even for a path with an apostrophe in it.
                q.addBindValue(tempFile);
                if (!q.exec()) {
                    err.lngErrNo = isFull(q.lastError()) ? DbMaintenance::DiskFull
                                                         : DbError::fromSqlError(q.lastError());
                    if (err.lngErrNo == 0)
                        err.lngErrNo = DbError::GeneralFailure;
                    err.strErrDescr = q.lastError().databaseText();
                    ok = false;
                }
            }
            DbFiles::closeConnection(conn);
        }
    }
    // The copy must be sound and on the disk before it may replace anything.
    if (ok)
        ok = checkAndSync(tempFile, err);
    if (!ok) {
        QFile::remove(tempFile);
        // The engine writes the copy through a journal beside it.
        QFile::remove(tempFile + QStringLiteral("-journal"));
        if (err.lngErrNo == 0)
            err.lngErrNo = DbError::GeneralFailure;
    }
    return ok;
}

CompactionInPlace::CompactionInPlace(const QString &file, const QString &tempFile)
    : m_file(file), m_tempFile(tempFile)
{
    // The callback can only say yes or no, so the reason for a refusal travels through m_checkErr
    // to step. It captures this, so the object has to stay at its address as long as the engine
    // exists.
    m_engine =
        std::make_unique<EngineCopy::Compaction>(file, tempFile, [this](const QString &copy) {
            if (!checkAndSync(copy, m_checkErr))
                return false;
            StopPoint::reach("compaction.copied");
            return true;
        });
}

CompactionInPlace::~CompactionInPlace()
{
    // The engine goes first, so that it has let go of the temporary file before that is removed;
    // left to itself the member would be destroyed only after this body.
    m_engine.reset();
    QFile::remove(m_tempFile);
    QFile::remove(m_tempFile + QStringLiteral("-journal"));
}

bool CompactionInPlace::prepare(ErrPair &err)
{
    return step(false, err);
}

bool CompactionInPlace::write(ErrPair &err)
{
    return step(true, err);
}

// Shared body of prepare and write. Preparing counts as the Copy phase on the temporary file,
// writing as the Replace phase on the database itself.
bool CompactionInPlace::step(bool write, ErrPair &err)
{
    err.clear();
    // Cleared for each step, so that a refusal from an earlier one is not reported again.
    m_checkErr.clear();
    if (write ? injectedFailure(Phase::Replace, m_file, err)
              : injectedFailure(Phase::Copy, m_tempFile, err))
        return false;
    QString why;
    const EngineCopy::Outcome outcome = write ? m_engine->write(why) : m_engine->prepare(why);
    err = m_checkErr; // what the check found, when it refused the copy
    return engineWritten(outcome, why, m_file, err);
}

// Runs no integrity check of its own on source; a caller who needs one calls isSoundDatabase
// first.
bool writeIntoDatabase(const QString &source, const QString &target, ErrPair &err)
{
    err.clear();
    if (injectedFailure(Phase::Replace, target, err))
        return false;
    QString why;
    // why is passed by reference, so engineWritten sees the text that writeInto has put there.
    return engineWritten(EngineCopy::writeInto(source, target, why), why, target, err);
}

// Renames within one file system, where the swap is atomic: others see either the old file or the
// new one. Across file systems the rename fails. With noReplace an existing target makes it fail
// as well.
bool replaceFile(const QString &tempFile, const QString &target, ErrPair &err, bool noReplace)
{
    err.clear();
    if (injectedFailure(Phase::Replace, target, err))
        return false;
    const QByteArray from = QFile::encodeName(tempFile);
    const QByteArray to = QFile::encodeName(target);
    int rc = 0;
    if (noReplace)
        rc = FileSync::renameNoReplace(tempFile, target) ? 0 : -1;
    else
        rc = std::rename(from.constData(), to.constData());
    if (rc != 0) {
        err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr = systemError() + QStringLiteral(": ") + target;
        return false;
    }
    QString why;
    FileSync::syncPath(QFileInfo(target).absolutePath(), true,
                       why); // best effort: the rename is done
    return true;
}

bool onlineCopy(const QString &source, const QString &target, ErrPair &err,
                const QString &tempTemplate)
{
    err.clear();
    // By default the temporary file lies beside the target, which keeps both on one file system
    // for the rename. A template passed in has to ensure the same.
    QTemporaryFile temp(tempTemplate.isEmpty() ? target + QStringLiteral(".XXXXXX") : tempTemplate);
    if (!temp.open()) {
        err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr = temp.errorString() + QStringLiteral(": ") + target;
        return false;
    }
    const QString tempName = temp.fileName();
    temp.close(); // an empty file that the engine may write into
    if (!writeCheckedCopy(source, tempName, err))
        return false;
    if (!replaceFile(tempName, target, err))
        return false;
    // After the rename the old name is no longer ours. On the earlier returns the destructor still
    // removes what is left under it.
    temp.setAutoRemove(false);
    return true;
}

// Compares canonical paths, so links and ".." do not hide a match. A file that does not exist has
// no canonical path and counts as not open.
bool isOpenInProcess(const QString &file)
{
    const QString wanted = QFileInfo(file).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen())
            continue;
        QString path = db.databaseName();
        if (path.startsWith(QLatin1String("file:"))) {
            path = QUrl(path).toLocalFile();
            const qsizetype query = path.indexOf(u'?');
            if (query >= 0)
                path.truncate(query);
        }
        if (QFileInfo(path).canonicalFilePath() == wanted)
            return true;
    }
    return false;
}

// The version is required, the language optional: it stays empty when it cannot be read, and the
// result is still true.
bool readFileIdentity(const QString &file, QString &version, QString &language, ErrPair &err)
{
    version.clear();
    language.clear();
    err.clear();
    const QString conn = uniqueConnectionName();
    if (!DbFiles::openConnection(conn, file, DbFiles::Kind::Main, err, true))
        return false;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT Version FROM tblVersion"))) {
            DbError::fill(err, q.lastError(), QStringLiteral("modGlobalFunction"),
                          QStringLiteral("Function"), QStringLiteral("GetDBVersion"));
        } else if (!q.next() || q.value(0).isNull()) {
            err.lngErrNo = DbError::InvalidUseOfNull;
            err.strErrDescr = QStringLiteral("The file holds no version.");
        } else {
            version = q.value(0).toString();
            ok = true;
        }
        // Files from before the language column simply have none.
        QSqlQuery l(db);
        l.setForwardOnly(true);
        if (ok && l.exec(QStringLiteral("SELECT [Language] FROM tblVersion")) && l.next())
            language = l.value(0).toString();
    }
    DbFiles::closeConnection(conn);
    return ok;
}

// Counts 1024 * 1024 bytes as one MB, so 1572864 bytes give 1.50, with the decimal sign of the
// locale. A missing file has size 0 and shows as zero.
QString sizeText(const QString &file)
{
    const double mb = double(QFileInfo(file).size()) / 1024.0 / 1024.0;
    return QLocale().toString(mb, 'f', 2) + GetString(457, QStringLiteral(" MB"));
}

} // namespace DbMaintenance
