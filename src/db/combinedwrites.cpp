#include "db/combinedwrites.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace {

// The most a database file gathers before it writes: 16 pages of 4 KB, which
// takes nearly all of the gain. The engine's own file layer writes less than
// 128 KB in one call (it masks a larger count), so a gathered write must
// stay below that.
constexpr int GatherBytes = 64 * 1024;

sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
bool g_installed = false;

struct File
{
    sqlite3_file base;  // the engine's view: our methods
    sqlite3_file *real; // the file as the underlying layer opened it
    bool gathers;       // a database file; journals and temporary files do not
    char *buffer;
    int length;
    sqlite3_int64 start;
    // A gathered write that failed where its call could not report it; the
    // next call that reports errors returns it.
    int failed;
};

File *fileOf(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

const sqlite3_io_methods *realMethods(File *f)
{
    return f->real->pMethods;
}

// Writes what was gathered; the file then holds exactly what the engine wrote.
int flush(File *f)
{
    if (f->length == 0)
        return SQLITE_OK;
    const int rc = realMethods(f)->xWrite(f->real, f->buffer, f->length, f->start);
    f->length = 0;
    if (rc != SQLITE_OK && f->failed == SQLITE_OK)
        f->failed = rc;
    return rc;
}

// Flushes and hands on an earlier failure, once, to a call that reports it.
int flushForReport(File *f)
{
    flush(f);
    const int rc = f->failed;
    f->failed = SQLITE_OK;
    return rc;
}

int xClose(sqlite3_file *pFile)
{
    File *f = fileOf(pFile);
    const int flushed = flushForReport(f);
    const int rc = realMethods(f)->xClose(f->real);
    std::free(f->buffer);
    f->buffer = nullptr;
    return flushed != SQLITE_OK ? flushed : rc;
}

int xRead(sqlite3_file *pFile, void *out, int amount, sqlite3_int64 offset)
{
    File *f = fileOf(pFile);
    if (const int rc = flushForReport(f); rc != SQLITE_OK)
        return rc;
    return realMethods(f)->xRead(f->real, out, amount, offset);
}

int xWrite(sqlite3_file *pFile, const void *data, int amount, sqlite3_int64 offset)
{
    File *f = fileOf(pFile);
    if (f->failed != SQLITE_OK)
        return flushForReport(f);
    if (!f->gathers)
        return realMethods(f)->xWrite(f->real, data, amount, offset);
    // A write that continues the gathered bytes joins them.
    if (f->length > 0 && offset == f->start + f->length && f->length + amount <= GatherBytes) {
        std::memcpy(f->buffer + f->length, data, size_t(amount));
        f->length += amount;
        return SQLITE_OK;
    }
    if (const int rc = flushForReport(f); rc != SQLITE_OK)
        return rc;
    if (amount >= GatherBytes / 2)
        return realMethods(f)->xWrite(f->real, data, amount, offset);
    if (!f->buffer) {
        f->buffer = static_cast<char *>(std::malloc(GatherBytes));
        if (!f->buffer)
            return realMethods(f)->xWrite(f->real, data, amount, offset);
    }
    std::memcpy(f->buffer, data, size_t(amount));
    f->length = amount;
    f->start = offset;
    return SQLITE_OK;
}

int xTruncate(sqlite3_file *pFile, sqlite3_int64 size)
{
    File *f = fileOf(pFile);
    if (const int rc = flushForReport(f); rc != SQLITE_OK)
        return rc;
    return realMethods(f)->xTruncate(f->real, size);
}

int xSync(sqlite3_file *pFile, int flags)
{
    File *f = fileOf(pFile);
    if (const int rc = flushForReport(f); rc != SQLITE_OK)
        return rc;
    return realMethods(f)->xSync(f->real, flags);
}

int xFileSize(sqlite3_file *pFile, sqlite3_int64 *size)
{
    File *f = fileOf(pFile);
    if (const int rc = flushForReport(f); rc != SQLITE_OK)
        return rc;
    return realMethods(f)->xFileSize(f->real, size);
}

int xLock(sqlite3_file *pFile, int level)
{
    File *f = fileOf(pFile);
    if (const int rc = flushForReport(f); rc != SQLITE_OK)
        return rc;
    return realMethods(f)->xLock(f->real, level);
}

// Another process may read the file once the lock is down: nothing may stay
// gathered. A failure stays for the next call to report.
int xUnlock(sqlite3_file *pFile, int level)
{
    File *f = fileOf(pFile);
    flush(f);
    return realMethods(f)->xUnlock(f->real, level);
}

int xCheckReservedLock(sqlite3_file *pFile, int *out)
{
    File *f = fileOf(pFile);
    return realMethods(f)->xCheckReservedLock(f->real, out);
}

int xFileControl(sqlite3_file *pFile, int op, void *arg)
{
    File *f = fileOf(pFile);
    if (op == SQLITE_FCNTL_SYNC) {
        // Sent before every sync of a database file, and in its place when
        // syncs are off: the engine checks its result.
        if (const int rc = flushForReport(f); rc != SQLITE_OK)
            return rc;
    } else {
        // Many controls are only hints whose result the engine drops; a
        // failure stays for the next call that reports.
        flush(f);
    }
    return realMethods(f)->xFileControl(f->real, op, arg);
}

int xSectorSize(sqlite3_file *pFile)
{
    File *f = fileOf(pFile);
    return realMethods(f)->xSectorSize(f->real);
}

int xDeviceCharacteristics(sqlite3_file *pFile)
{
    File *f = fileOf(pFile);
    return realMethods(f)->xDeviceCharacteristics(f->real);
}

int xShmMap(sqlite3_file *pFile, int region, int size, int extend, void volatile **out)
{
    File *f = fileOf(pFile);
    flush(f);
    return realMethods(f)->xShmMap(f->real, region, size, extend, out);
}

int xShmLock(sqlite3_file *pFile, int offset, int n, int flags)
{
    File *f = fileOf(pFile);
    flush(f);
    return realMethods(f)->xShmLock(f->real, offset, n, flags);
}

void xShmBarrier(sqlite3_file *pFile)
{
    File *f = fileOf(pFile);
    flush(f);
    realMethods(f)->xShmBarrier(f->real);
}

int xShmUnmap(sqlite3_file *pFile, int deleteFlag)
{
    File *f = fileOf(pFile);
    flush(f);
    return realMethods(f)->xShmUnmap(f->real, deleteFlag);
}

int xFetch(sqlite3_file *pFile, sqlite3_int64 offset, int amount, void **out)
{
    File *f = fileOf(pFile);
    if (const int rc = flushForReport(f); rc != SQLITE_OK) {
        *out = nullptr;
        return rc;
    }
    return realMethods(f)->xFetch(f->real, offset, amount, out);
}

int xUnfetch(sqlite3_file *pFile, sqlite3_int64 offset, void *page)
{
    File *f = fileOf(pFile);
    return realMethods(f)->xUnfetch(f->real, offset, page);
}

// One table per version the underlying file offers, so the engine never
// calls a method the file does not have.
sqlite3_io_methods methodsOfVersion(int version)
{
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    if (version >= 2) {
        m.xShmMap = xShmMap;
        m.xShmLock = xShmLock;
        m.xShmBarrier = xShmBarrier;
        m.xShmUnmap = xShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = xFetch;
        m.xUnfetch = xUnfetch;
    }
    return m;
}

const sqlite3_io_methods g_methods[3] = {methodsOfVersion(1), methodsOfVersion(2),
                                         methodsOfVersion(3)};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *pFile, int flags, int *outFlags)
{
    File *f = fileOf(pFile);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    f->real->pMethods = nullptr;
    f->gathers = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    f->buffer = nullptr;
    f->length = 0;
    f->start = 0;
    f->failed = SQLITE_OK;
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (!f->real->pMethods)
        return rc;
    if (rc != SQLITE_OK) {
        // The engine closes only what it sees open.
        f->real->pMethods->xClose(f->real);
        return rc;
    }
    const int version = f->real->pMethods->iVersion;
    f->base.pMethods = &g_methods[version >= 3 ? 2 : version == 2 ? 1 : 0];
    return SQLITE_OK;
}

// The file system's own calls go to the underlying layer unchanged.
int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_real->xDelete(g_real, name, syncDir);
}

int xAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_real->xAccess(g_real, name, flags, out);
}

int xFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}

void *xDlOpen(sqlite3_vfs *, const char *name)
{
    return g_real->xDlOpen(g_real, name);
}

void xDlError(sqlite3_vfs *, int n, char *out)
{
    g_real->xDlError(g_real, n, out);
}

void (*xDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_real->xDlSym(g_real, handle, symbol);
}

void xDlClose(sqlite3_vfs *, void *handle)
{
    g_real->xDlClose(g_real, handle);
}

int xRandomness(sqlite3_vfs *, int n, char *out)
{
    return g_real->xRandomness(g_real, n, out);
}

int xSleep(sqlite3_vfs *, int microseconds)
{
    return g_real->xSleep(g_real, microseconds);
}

int xCurrentTime(sqlite3_vfs *, double *out)
{
    return g_real->xCurrentTime(g_real, out);
}

int xGetLastError(sqlite3_vfs *, int n, char *out)
{
    return g_real->xGetLastError(g_real, n, out);
}

int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return g_real->xCurrentTimeInt64(g_real, out);
}

int xSetSystemCall(sqlite3_vfs *, const char *name, sqlite3_syscall_ptr call)
{
    return g_real->xSetSystemCall(g_real, name, call);
}

sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs *, const char *name)
{
    return g_real->xGetSystemCall(g_real, name);
}

const char *xNextSystemCall(sqlite3_vfs *, const char *name)
{
    return g_real->xNextSystemCall(g_real, name);
}

void installOnce()
{
    if (sqlite3_initialize() != SQLITE_OK)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real)
        return;
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = g_real->iVersion < 3 ? g_real->iVersion : 3;
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "tavlin-combined";
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = g_real->xDlOpen ? xDlOpen : nullptr;
    g_vfs.xDlError = g_real->xDlError ? xDlError : nullptr;
    g_vfs.xDlSym = g_real->xDlSym ? xDlSym : nullptr;
    g_vfs.xDlClose = g_real->xDlClose ? xDlClose : nullptr;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = g_real->xGetLastError ? xGetLastError : nullptr;
    if (g_vfs.iVersion >= 2)
        g_vfs.xCurrentTimeInt64 = g_real->xCurrentTimeInt64 ? xCurrentTimeInt64 : nullptr;
    if (g_vfs.iVersion >= 3) {
        g_vfs.xSetSystemCall = g_real->xSetSystemCall ? xSetSystemCall : nullptr;
        g_vfs.xGetSystemCall = g_real->xGetSystemCall ? xGetSystemCall : nullptr;
        g_vfs.xNextSystemCall = g_real->xNextSystemCall ? xNextSystemCall : nullptr;
    }
    g_installed = sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

static_assert(sizeof(File) % 8 == 0, "the underlying file follows ours, aligned");

} // namespace

namespace CombinedWrites {

void install()
{
    static std::once_flag once;
    std::call_once(once, installOnce);
}

bool installed()
{
    return g_installed;
}

} // namespace CombinedWrites
