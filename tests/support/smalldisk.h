#pragma once

// A small file system of its own for tests of a full disk: a tmpfs of the
// given size mounted on a temporary folder, unmounted when the scope ends.
// Mounting needs root (or a user namespace); where the test may not mount,
// mounted() is false and the test injects the failure at the lowest layer
// the code has for it instead, so the same outcome is checked either way.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/statvfs.h>

class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes)
    {
        if (!m_dir.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        m_mounted = ::mount("tavlin-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

    // Fills the disk with one file until fewer than `leave` bytes are free.
    bool fillUpTo(qint64 leave) const
    {
        QFile filler(m_dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'f');
        for (;;) {
            if (free() < leave)
                return true;
            if (filler.write(block) != block.size() || !filler.flush())
                return free() < leave;
        }
    }
    // Bytes still free for an ordinary write.
    qint64 free() const
    {
        struct statvfs s;
        if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &s) != 0)
            return -1;
        return qint64(s.f_bavail) * qint64(s.f_frsize);
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
