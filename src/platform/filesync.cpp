/*
 * Flushes, writes, copies and renames files with POSIX calls and Qt file devices. The functions
 * share no state and return false on failure. The cause is then in errno, except for copyAll,
 * which puts it in why; syncPath gives both.
 */
#include "platform/filesync.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace FileSync {

bool syncPath(const QString &path, bool folder, QString &why)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    // Saved at once, since the string conversion and close() may change errno.
    const int cause = errno;
    if (!ok)
        why = QString::fromLocal8Bit(std::strerror(cause));
    ::close(fd);
    errno = cause; // callers read why the sync failed
    return ok;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // May take fewer bytes than offered: with 4 of 10 written, the next call offers the
        // remaining 6.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool copyAll(QFileDevice &from, QFileDevice &to, QString &why)
{
    QByteArray chunk;
    while (!(chunk = from.read(1 << 20)).isEmpty()) {
        if (to.write(chunk) != chunk.size()) {
            why = to.errorString();
            return false;
        }
    }
    // An empty read means the end or an error; only error() tells them apart.
    if (from.error() != QFileDevice::NoError) {
        why = from.errorString();
        return false;
    }
    return true;
}

bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    // Just these two codes lead to the link; others, such as EEXIST, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // link() also fails on an existing target; until the unlink both names lead to the file.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

} // namespace FileSync
