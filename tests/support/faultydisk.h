#pragma once

// A disk that is slow or fails, for tests of what the program's writes do
// then: a layer over the engine's default file layer, made the default for
// connections opened after install(). Its syncs take the time a slow disk
// takes for what was written since (g_bytesPerMs), it notes how long the
// catalogue's write lock is held (g_holds), and it fails writes and syncs
// the way a failing disk does (g_fault).

#include "platform/messageservice.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <functional>
#include <sqlite3.h>

namespace FaultyDisk {

enum class Fault {
    None,
    FolderSyncAfterRemoval, // the journal is removed, its folder's sync fails
    FileSync,               // the catalogue's sync before the journal's removal fails
    ReadOnly,               // writes fail as on a file system remounted read-only
    Full,                   // writes fail as on a full disk
};

inline Fault g_fault = Fault::None;
// How many bytes a sync writes per millisecond (0: at once).
inline qint64 g_bytesPerMs = 0;
// The catalogue's holds of the write lock, from RESERVED or more back to
// SHARED or less (ms).
inline QList<qint64> g_holds;

// While set, a sync waits (up to SyncHoldBoundMs) before it writes, as
// on a disk that takes long; g_syncWaiting tells that one waits.
inline std::atomic<bool> g_holdSyncs{false};
inline std::atomic<bool> g_syncWaiting{false};
constexpr qint64 SyncHoldBoundMs = 20000;

inline sqlite3_vfs *g_base = nullptr;
inline sqlite3_vfs g_layer;
// The engine's own methods of each kind of file (the catalogue's, the
// journal's), and ours over each.
inline QHash<const sqlite3_io_methods *, sqlite3_io_methods *> g_ours;

struct OpenFile
{
    const sqlite3_io_methods *methods = nullptr;
    bool journal = false;
    qint64 unsynced = 0;
    QElapsedTimer held;
};
inline QHash<sqlite3_file *, OpenFile> g_files;

inline int fWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    if (g_fault == Fault::ReadOnly) {
        errno = EROFS;
        return SQLITE_IOERR_WRITE;
    }
    if (g_fault == Fault::Full)
        return SQLITE_FULL;
    g_files[f].unsynced += amount;
    return g_files[f].methods->xWrite(f, data, amount, offset);
}

inline int fSync(sqlite3_file *f, int flags)
{
    if (g_holdSyncs) {
        g_syncWaiting = true;
        QElapsedTimer held;
        held.start();
        while (g_holdSyncs && held.elapsed() < SyncHoldBoundMs)
            QThread::msleep(1);
        g_syncWaiting = false;
    }
    OpenFile &file = g_files[f];
    if (g_fault == Fault::FileSync && !file.journal)
        return SQLITE_IOERR_FSYNC;
    if (g_bytesPerMs > 0)
        QThread::msleep(ulong(file.unsynced / g_bytesPerMs));
    file.unsynced = 0;
    return file.methods->xSync(f, flags);
}

inline int fLock(sqlite3_file *f, int level)
{
    OpenFile &file = g_files[f];
    const int rc = file.methods->xLock(f, level);
    if (rc == SQLITE_OK && level >= SQLITE_LOCK_RESERVED && !file.journal && !file.held.isValid())
        file.held.start();
    return rc;
}

inline int fUnlock(sqlite3_file *f, int level)
{
    OpenFile &file = g_files[f];
    if (level <= SQLITE_LOCK_SHARED && file.held.isValid()) {
        g_holds << file.held.elapsed();
        file.held.invalidate();
    }
    return file.methods->xUnlock(f, level);
}

inline int fClose(sqlite3_file *f)
{
    const sqlite3_io_methods *methods = g_files.take(f).methods;
    return methods->xClose(f);
}

inline int vOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    const int rc = g_base->xOpen(g_base, name, f, flags, outFlags);
    if (rc != SQLITE_OK || !f->pMethods)
        return rc;
    sqlite3_io_methods *&ours = g_ours[f->pMethods];
    if (!ours) {
        ours = new sqlite3_io_methods(*f->pMethods);
        ours->xWrite = fWrite;
        ours->xSync = fSync;
        ours->xLock = fLock;
        ours->xUnlock = fUnlock;
        ours->xClose = fClose;
    }
    OpenFile &file = g_files[f];
    file = OpenFile();
    file.methods = f->pMethods;
    file.journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
    f->pMethods = ours;
    return rc;
}

inline int vDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    const int rc = g_base->xDelete(g_base, name, g_fault == Fault::None ? syncDir : 0);
    if (rc == SQLITE_OK && syncDir && g_fault == Fault::FolderSyncAfterRemoval)
        return SQLITE_IOERR_DIR_FSYNC;
    return rc;
}

inline bool install()
{
    g_base = sqlite3_vfs_find(nullptr);
    if (!g_base)
        return false;
    g_layer = *g_base;
    g_layer.zName = "tavlin-test-failing-disk";
    g_layer.xOpen = vOpen;
    g_layer.xDelete = vDelete;
    g_layer.pNext = nullptr;
    return sqlite3_vfs_register(&g_layer, 1) == SQLITE_OK;
}

// Gives the engine its own layer again for connections opened from now on;
// those opened meanwhile keep this one.
inline void remove()
{
    sqlite3_vfs_unregister(&g_layer);
}

// The layer for the connections opened while it lives, its fault cleared
// when it ends.
struct Installed
{
    Installed() : ok(install()) {}
    ~Installed()
    {
        g_fault = Fault::None;
        g_holdSyncs = false;
        remove();
    }
    Installed(const Installed &) = delete;
    Installed &operator=(const Installed &) = delete;
    const bool ok;
};

// What the program told while it did act on a disk that fails the sync of
// the catalogue's folder after each commit removed its journal (the commits
// are stored, the disk does not confirm them).
inline QStringList toldWhileUnconfirmed(RecordingMessageService &messages,
                                        const std::function<void()> &act)
{
    messages.shown.clear();
    g_fault = Fault::FolderSyncAfterRemoval;
    act();
    g_fault = Fault::None;
    QStringList told;
    for (const RecordingMessageService::Shown &shown : std::as_const(messages.shown))
        told << shown.text;
    return told;
}

} // namespace FaultyDisk
