#pragma once

// A small file system of its own for tests of a full disk: a tmpfs of the
// given size mounted on a temporary folder, unmounted when the scope ends.
//
// Root mounts it as it is. An ordinary user may not mount, but may in a user
// namespace of his own: a test program that includes this header enters one
// (with a mount namespace) before main(), as unshare() wants a process of a
// single thread. The user keeps his own uid there and, of all the rights the
// namespace gives, only the one to mount: files are read and written with
// his rights as anywhere else, and the mounts are seen by this program and
// the programs it starts, nobody else.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace SmallDiskNamespace {

inline bool writeProc(const char *file, const char *text)
{
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::write(fd, text, std::strlen(text));
    ::close(fd);
    return n == ssize_t(std::strlen(text));
}

inline bool enter()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    char map[64];
    std::snprintf(map, sizeof map, "%u %u 1\n", unsigned(uid), unsigned(uid));
    if (!writeProc("/proc/self/uid_map", map))
        return false;
    writeProc("/proc/self/setgroups", "deny");
    std::snprintf(map, sizeof map, "%u %u 1\n", unsigned(gid), unsigned(gid));
    if (!writeProc("/proc/self/gid_map", map))
        return false;
    // Nothing mounted here reaches the namespace it came from.
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    // Only the right to mount stays; the namespace would also let the user
    // past the permission bits of his own files. That right is kept back
    // for the mount of an overlay alone (mountOverlay).
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    data[CAP_SYS_ADMIN / 32].effective = data[CAP_SYS_ADMIN / 32].permitted =
        1u << (CAP_SYS_ADMIN % 32);
    data[CAP_DAC_OVERRIDE / 32].permitted |= 1u << (CAP_DAC_OVERRIDE % 32);
    return ::syscall(SYS_capset, &header, data) == 0;
}

inline const bool entered = enter();

// The right to pass permission bits, in this thread, on or off again.
inline bool passBits(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned bit = 1u << (CAP_DAC_OVERRIDE % 32);
    if (on)
        data[CAP_DAC_OVERRIDE / 32].effective |= bit;
    else
        data[CAP_DAC_OVERRIDE / 32].effective &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace SmallDiskNamespace

// Mounts an overlay of folders (options as mount(2) takes them). The
// overlay works in its work folder (which it makes without any permission
// bits) with the rights of whoever mounted it, so in the namespace it is
// mounted with the right to pass them, which this process drops again at
// once; as root it is mounted as it is. -1 with errno set when it fails.
inline int mountOverlay(const char *source, const char *target, const char *options)
{
    const bool raise = SmallDiskNamespace::entered;
    if (raise && !SmallDiskNamespace::passBits(true))
        return -1;
    const int result = ::mount(source, target, "overlay", 0, options);
    const int error = errno;
    if (raise)
        SmallDiskNamespace::passBits(false);
    errno = error;
    return result;
}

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
