/*
 * Stands in for C library and SQLite functions inside a test program and aborts it when a call by
 * path would touch a database file in use. The SQLite wrappers keep a set of live connections; the
 * file calls resolve their path to a device and inode, compare that with those connections and
 * with the system's lock table, and only then issue the raw system call. Unlinks and fsyncs can
 * also go to a list that a test reads back. One mutex guards both the set and the list.
 */
#include "heldfiles.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Built on first use, so a file call made during another file's static initialisation still finds
// a constructed mutex. It is not recursive: nothing may hold it while calling holderOf() or
// note().
QMutex &lock()
{
    static QMutex m;
    return m;
}

QSet<sqlite3 *> &handles()
{
    static QSet<sqlite3 *> set;
    return set;
}

// A count rather than a flag, so that Allow objects can nest: the checks return only when the last
// one is gone.
std::atomic<int> s_allowed{0};
std::atomic<bool> s_noting{false};
QStringList s_noted;

// Follows symbolic links, so different paths to one file give the same pair. A missing path, or
// anything but a regular file, gives false, which holderOf() treats as not held.
bool inodeOf(const char *path, dev_t &dev, ino_t &ino, int dirFd = AT_FDCWD)
{
    struct stat st
    {
    };
    if (::fstatat(dirFd, path, &st, 0) != 0 || !S_ISREG(st.st_mode))
        return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

// Whether another process holds a lock on the inode (/proc/locks lists
// every lock with its owner; nothing is opened on the file itself, which
// would drop this process's own locks on it).
bool lockedByAnother(dev_t dev, ino_t ino)
{
    FILE *f = std::fopen("/proc/locks", "re");
    if (!f)
        return false;
    char line[512];
    bool found = false;
    const pid_t self = ::getpid();
    while (!found && std::fgets(line, sizeof line, f)) {
        int pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long inode = 0;
        // "1: POSIX  ADVISORY  WRITE 1234 08:01:56789 0 EOF"
        char kind[32], mode[32], access[32];
        // All seven conversions must succeed. In the sample, 08:01 is read as hexadecimal major
        // and minor and 56789 as a decimal inode. The entry of a waiting lock has an arrow after
        // its number, fails at the pid and is skipped.
        if (std::sscanf(line, "%*s %31s %31s %31s %d %x:%x:%lu", kind, mode, access, &pid, &major,
                        &minor, &inode) == 7 &&
            pid != self && inode == ino && makedev(major, minor) == dev)
            found = true;
    }
    std::fclose(f);
    return found;
}

// The database a live connection of this process holds at the inode, or
// another process's lock on it; empty when none.
QByteArray holderOf(const char *path, int dirFd = AT_FDCWD)
{
    if (s_allowed > 0)
        return {};
    dev_t dev = 0;
    ino_t ino = 0;
    if (!inodeOf(path, dev, ino, dirFd))
        return {};
    {
        const QMutexLocker locked(&lock());
        for (sqlite3 *db : std::as_const(handles())) {
            const char *name = sqlite3_db_filename(db, "main");
            dev_t d = 0;
            ino_t i = 0;
            // An in-memory or temporary database has no file name and is passed over. The name is
            // resolved anew at each check, so the comparison is with the file that is at that path
            // now.
            if (name && *name && inodeOf(name, d, i) && d == dev && i == ino)
                return QByteArray("a connection of this program");
        }
    }
    if (lockedByAnother(dev, ino))
        return QByteArray("another process");
    return {};
}

// Must run before the system call, so that the file is still untouched when the program aborts.
void check(const char *call, const char *path, int dirFd = AT_FDCWD)
{
    const QByteArray holder = holderOf(path, dirFd);
    if (holder.isEmpty())
        return;
    std::fprintf(stderr, "HELD FILE: %s of %s, which %s holds\n", call, path, holder.constData());
    std::fflush(stderr);
    std::abort();
}

void note(const char *what, const QString &path)
{
    if (!s_noting)
        return;
    const QMutexLocker locked(&lock());
    s_noted << QString::fromLatin1(what) + QLatin1Char(' ') + path;
}

QString pathOfFd(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    // readlink() adds no terminator, so the length is handed to QByteArray explicitly.
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

// RTLD_NEXT searches the objects after this one; an ordinary lookup by name could find the wrapper
// itself and recurse without end.
template <typename Fn> Fn next(const char *name)
{
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

// O_RDWR alone passes unchecked, while O_RDWR with O_TRUNC does not. The raw system call is needed
// because open() would lead back into the wrapper.
int openChecked(int dirFd, const char *path, int flags, mode_t mode)
{
    // The engine opens its files for reading and writing, never to cut them.
    if ((flags & O_TRUNC) || (flags & O_ACCMODE) == O_WRONLY)
        check("open for writing", path, dirFd);
    return int(::syscall(SYS_openat, dirFd, path, flags, mode));
}

mode_t modeOf(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

namespace HeldFiles {

Allow::Allow()
{
    ++s_allowed;
}

Allow::~Allow()
{
    --s_allowed;
}

// Each call starts an empty list; nothing switches the noting off again.
void startNoting()
{
    const QMutexLocker locked(&lock());
    s_noted.clear();
    s_noting = true;
}

QStringList noted()
{
    const QMutexLocker locked(&lock());
    return s_noted;
}

} // namespace HeldFiles

// The program's calls land here (the test program's own definitions come
// before the libraries'); each is then done as the library would.
extern "C" {

int sqlite3_open_v2(const char *file, sqlite3 **db, int flags, const char *vfs)
{
    static const auto real =
        next<int (*)(const char *, sqlite3 **, int, const char *)>("sqlite3_open_v2");
    const int rc = real(file, db, flags, vfs);
    // SQLite usually hands back a handle even when the open fails, and that handle needs closing
    // too, so the pointer decides here and not rc.
    if (*db) {
        const QMutexLocker locked(&lock());
        handles().insert(*db);
    }
    return rc;
}

int sqlite3_close(sqlite3 *db)
{
    static const auto real = next<int (*)(sqlite3 *)>("sqlite3_close");
    const int rc = real(db);
    // A close refused with SQLITE_BUSY leaves the connection open, so its handle has to stay in
    // the set.
    if (rc == SQLITE_OK) {
        const QMutexLocker locked(&lock());
        handles().remove(db);
    }
    return rc;
}

int sqlite3_close_v2(sqlite3 *db)
{
    static const auto real = next<int (*)(sqlite3 *)>("sqlite3_close_v2");
    {
        // A zombie connection keeps its file only until its statements go.
        const QMutexLocker locked(&lock());
        // Taken out before the real call, since that may free the handle and holderOf() must not
        // ask SQLite about a freed one.
        handles().remove(db);
    }
    return real(db);
}

int rename(const char *from, const char *to)
{
    // The target is checked as well, because a rename replaces the file already there.
    check("rename over", to);
    check("rename", from);
    return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    check("rename over", to, toDir);
    check("rename", from, fromDir);
    return int(::syscall(SYS_renameat2, fromDir, from, toDir, to, 0));
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    check("rename over", to, toDir);
    check("rename", from, fromDir);
    return int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

int unlink(const char *path)
{
    check("unlink", path);
    // Noted before the call, so an unlink that then fails is listed too.
    note("unlink", QFile::decodeName(path));
    return int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

int unlinkat(int dirFd, const char *path, int flags)
{
    if (!(flags & AT_REMOVEDIR))
        check("unlink", path, dirFd);
    return int(::syscall(SYS_unlinkat, dirFd, path, flags));
}

int truncate(const char *path, off_t length)
{
    check("truncate", path);
    return int(::syscall(SYS_truncate, path, length));
}

int truncate64(const char *path, off_t length)
{
    check("truncate", path);
    return int(::syscall(SYS_truncate, path, length));
}

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openChecked(AT_FDCWD, path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openChecked(AT_FDCWD, path, flags, mode);
}

int openat(int dirFd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openChecked(dirFd, path, flags, mode);
}

int openat64(int dirFd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openChecked(dirFd, path, flags, mode);
}

int fsync(int fd)
{
    note("sync", pathOfFd(fd));
    return int(::syscall(SYS_fsync, fd));
}

} // extern "C"
