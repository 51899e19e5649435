#include "platform/filesync.h"

#include <QFile>

#include <cerrno>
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
    const int cause = errno;
    if (!ok)
        why = QString::fromLocal8Bit(std::strerror(cause));
    ::close(fd);
    errno = cause; // callers read why the sync failed
    return ok;
}

} // namespace FileSync
