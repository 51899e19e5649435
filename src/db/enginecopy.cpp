#include "db/enginecopy.h"

#include "db/sqlitelayer.h"

#include <QFile>

#include <sqlite3.h>

namespace {

using EngineCopy::Outcome;

// Snapshots taken before one that no other commit overtook; a run of the
// other program commits at most every LongestRunHoldMs, so more would only
// keep the user waiting.
constexpr int SnapshotAttempts = 3;

Outcome outcomeOf(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Outcome::Held;
    case SQLITE_FULL:
        return Outcome::Full;
    default:
        return Outcome::Failed;
    }
}

// A connection of its own, waiting for locks as every connection of the
// program does; null with why set when it cannot be had.
sqlite3 *openFile(const QString &file, bool readOnly, QString &why, int &rc)
{
    sqlite3 *db = nullptr;
    rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                         readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK && !SqliteLayer::applyFileSettings(db, &why))
        rc = sqlite3_extended_errcode(db);
    else if (rc != SQLITE_OK)
        why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Changes whenever a commit of any connection, of any process, reached
// the file since this connection last read it.
unsigned dataVersion(sqlite3 *db)
{
    unsigned version = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

// Copies source into target in one write transaction of target. With
// unchanged set, the write goes on only when target's data version, once
// its lock is held, is still that value.
Outcome backupInto(sqlite3 *target, const QString &source, QString &why,
                   const unsigned *unchanged = nullptr, bool *overtaken = nullptr)
{
    int rc = SQLITE_OK;
    sqlite3 *from = openFile(source, true, why, rc);
    if (!from)
        return outcomeOf(rc);
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", from, "main");
    if (!backup) {
        why = QString::fromUtf8(sqlite3_errmsg(target));
        const Outcome o = outcomeOf(sqlite3_extended_errcode(target));
        sqlite3_close(from);
        return o;
    }
    // No page is copied by the first step: it takes target's lock, after
    // which no other connection can commit until the copy is done.
    rc = sqlite3_backup_step(backup, 0);
    if (rc == SQLITE_OK && unchanged && dataVersion(target) != *unchanged) {
        sqlite3_backup_finish(backup); // nothing was written
        sqlite3_close(from);
        *overtaken = true;
        return Outcome::Held;
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    Outcome o = Outcome::Written;
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(target));
        o = outcomeOf(rc != SQLITE_DONE ? rc : finished);
    }
    sqlite3_close(from);
    return o;
}

void removeCopy(const QString &tempFile)
{
    QFile::remove(tempFile);
    QFile::remove(tempFile + QStringLiteral("-journal"));
}

} // namespace

namespace EngineCopy {

Outcome writeInto(const QString &source, const QString &target, QString &why)
{
    int rc = SQLITE_OK;
    sqlite3 *db = openFile(target, false, why, rc);
    if (!db)
        return outcomeOf(rc);
    const Outcome o = backupInto(db, source, why);
    sqlite3_close(db);
    return o;
}

Compaction::Compaction(const QString &target, const QString &tempFile, CopyCheck check)
    : m_target(target), m_tempFile(tempFile), m_check(std::move(check))
{
}

Compaction::~Compaction()
{
    sqlite3_close(m_db);
}

Outcome Compaction::prepare(QString &why)
{
    int rc = SQLITE_OK;
    if (!m_db && !(m_db = openFile(m_target, false, why, rc)))
        return outcomeOf(rc);
    removeCopy(m_tempFile);
    sqlite3_stmt *vacuum = nullptr;
    rc = sqlite3_prepare_v2(m_db, "VACUUM INTO ?", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray name = QFile::encodeName(m_tempFile);
        sqlite3_bind_text(vacuum, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(vacuum) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(m_db);
    }
    if (rc != SQLITE_OK)
        why = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(vacuum);
    if (rc != SQLITE_OK)
        return outcomeOf(rc);
    // The version the snapshot was read at.
    m_snapshot = dataVersion(m_db);
    if (m_check && !m_check(m_tempFile))
        return Outcome::Refused;
    return Outcome::Written;
}

Outcome Compaction::write(QString &why)
{
    if (!m_db)
        return Outcome::Failed;
    for (int attempt = 0; attempt < SnapshotAttempts; ++attempt) {
        if (attempt > 0) {
            const Outcome taken = prepare(why);
            if (taken != Outcome::Written)
                return taken;
        }
        bool overtaken = false;
        const Outcome o = backupInto(m_db, m_tempFile, why, &m_snapshot, &overtaken);
        if (!overtaken)
            return o;
    }
    why = QStringLiteral("database is locked");
    return Outcome::Held;
}

} // namespace EngineCopy
