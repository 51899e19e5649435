#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// What tells a file unchanged since it was looked at: the same file (device
// and inode), its size, and its times of modification and of change to the
// nanosecond. A rewrite within the same millisecond, or one that puts the
// old modification time back, still changes the time of change.
struct FileStamp
{
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    timespec modified{};
    timespec changed{};

    // The stamp of a regular file as it is now; not valid for anything else.
    static FileStamp of(const QString &path)
    {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return {};
        return {true, st.st_dev, st.st_ino, qint64(st.st_size), st.st_mtim, st.st_ctim};
    }

    bool operator==(const FileStamp &other) const
    {
        const auto same = [](const timespec &a, const timespec &b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return valid == other.valid && device == other.device && inode == other.inode &&
               size == other.size && same(modified, other.modified) && same(changed, other.changed);
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};
