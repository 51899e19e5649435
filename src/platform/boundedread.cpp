#include "platform/boundedread.h"

#include "platform/services.h"

#include <QFile>

#include <cerrno>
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

OwnFile readOwnFile(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    bytes.clear();
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT ? OwnFile::Missing : OwnFile::NotReadable;
    if (!S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return OwnFile::NotReadable;
    // Whatever took the name since the look is not waited for either.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? OwnFile::Missing : OwnFile::NotReadable;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes;
    if (ok) {
        bytes.resize(qsizetype(st.st_size) + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += n;
        }
        // One byte more than the file held tells one that grew meanwhile.
        ok = ok && got <= maxBytes;
        bytes.resize(ok ? got : 0);
    }
    ::close(fd);
    return ok ? OwnFile::Read : OwnFile::NotReadable;
}

QString tooLargeText(const QString &path, qint64 maxBytes)
{
    return GetString(64140, QStringLiteral("Die Datei %1 ist größer als %2 MB und wird nicht "
                                           "gelesen."))
        .arg(path)
        .arg(maxBytes / MiB);
}

} // namespace BoundedRead
