#include "platform/boundedread.h"

#include "platform/services.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedRead {

bool isTooLarge(const QFile &file, qint64 maxBytes)
{
    return !file.isSequential() && file.size() > maxBytes;
}

bool readAll(QFile &file, qint64 maxBytes, QByteArray &bytes)
{
    bytes.clear();
    if (isTooLarge(file, maxBytes))
        return false;
    // One byte more than the bound tells a file that grew meanwhile, or a
    // pipe, from one that fits. A read asks for what the file holds (a
    // read's buffer is as large as what it asks for, and the bytes keep
    // it): for a pipe, which may give its bytes a part at a time, a part.
    constexpr qint64 PipePart = 64 * 1024;
    while (bytes.size() <= maxBytes) {
        const qint64 room = maxBytes + 1 - bytes.size();
        const qint64 left = file.isSequential() ? PipePart : file.size() - file.pos() + 1;
        const QByteArray part = file.read(qBound<qint64>(1, left, room));
        if (part.isEmpty())
            break;
        bytes += part;
    }
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError) {
        bytes.clear();
        return false;
    }
    return true;
}

namespace {

// The open of a file of the program's own: something that is no regular
// file is never opened (a device's open may act), nor is a link followed,
// and the open never blocks (a FIFO put there after the look). A descriptor
// of a regular file, st its status; else -1, state and errno saying why.
int openOwn(const QByteArray &name, int flags, OwnFile &state, struct stat &st)
{
    if (::lstat(name.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            state = OwnFile::NotOwn;
            return -1;
        }
    } else if (errno != ENOENT || !(flags & O_CREAT)) {
        state = errno == ENOENT ? OwnFile::Missing : OwnFile::NotReadable;
        return -1;
    }
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        state = errno == ENOENT  ? OwnFile::Missing
                : errno == ELOOP ? OwnFile::NotOwn
                                 : OwnFile::NotReadable;
        return -1;
    }
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        const int error = errno;
        state = known ? OwnFile::NotOwn : OwnFile::NotReadable;
        ::close(fd);
        errno = error;
        return -1;
    }
    state = OwnFile::Read;
    return fd;
}

} // namespace

OwnFile readOwnFile(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    bytes.clear();
    OwnFile result = OwnFile::Read;
    struct stat st;
    const int fd = openOwn(QFile::encodeName(path), O_RDONLY, result, st);
    if (fd < 0)
        return result;
    if (st.st_size > maxBytes) {
        ::close(fd);
        return OwnFile::NotOwn;
    }
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = OwnFile::NotReadable;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    // One byte more than the file held tells one that grew meanwhile.
    if (result == OwnFile::Read && got > maxBytes)
        result = OwnFile::NotOwn;
    bytes.resize(result == OwnFile::Read ? got : 0);
    return result;
}

int openOwnFile(const QString &path, int flags, QString &why)
{
    OwnFile state = OwnFile::Read;
    struct stat st;
    const int fd = openOwn(QFile::encodeName(path), flags, state, st);
    if (fd < 0)
        why = state == OwnFile::NotOwn ? QStringLiteral("not a regular file")
                                       : QString::fromLocal8Bit(std::strerror(errno));
    return fd;
}

QString tooLargeText(const QString &path, qint64 maxBytes)
{
    return GetString(64140, QStringLiteral("Die Datei %1 ist größer als %2 MB und wird nicht "
                                           "gelesen."))
        .arg(path)
        .arg(maxBytes / MiB);
}

} // namespace BoundedRead
