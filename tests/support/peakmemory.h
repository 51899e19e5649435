#pragma once

// The resident size of the test process, for limits on what hostile input
// may cost: reset() starts a new peak, peakKiB() reads the highest resident
// size since, residentKiB() the current one (all from /proc/self).

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace PeakMemory {

inline qint64 statusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

inline qint64 residentKiB()
{
    return statusKiB("VmRSS");
}

inline qint64 peakKiB()
{
    return statusKiB("VmHWM");
}

// Lets the peak start again from the current resident size.
inline bool reset()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

// The growth of the peak over the resident size when it was reset.
class Growth
{
public:
    Growth() : m_ok(reset()), m_base(residentKiB()) {}
    bool isValid() const { return m_ok && m_base >= 0; }
    qint64 mib() const { return (peakKiB() - m_base) / 1024; }

private:
    bool m_ok;
    qint64 m_base;
};

} // namespace PeakMemory
