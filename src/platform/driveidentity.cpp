#include "platform/driveidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <blkid/blkid.h>
#include <cstring>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace DriveIdentity {

namespace {

QString &uuidLinks()
{
    static QString folder;
    return folder;
}

QString &mountTable()
{
    static QString file;
    return file;
}

// The file systems whose inode numbers are made up at each mount; they are
// known by their volume serial.
bool isFat(const QString &type)
{
    return type == QLatin1String("vfat") || type == QLatin1String("msdos") ||
           type == QLatin1String("exfat");
}

// What an identity of such a file system starts with.
const QLatin1String SerialMark("serial ");

// A field of /proc/self/mountinfo: blanks, tabs, line breaks and
// backslashes are written as octal escapes.
QString unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(c);
                i += 3;
                continue;
            }
        }
        out += field.at(i);
    }
    return QFile::decodeName(out);
}

struct Mount
{
    QString root;  // the folder of the file system the mount shows
    QString point; // where it is mounted
    QString type;
    QString source;
};

// The mount of the device that holds path: of the mounts of that device,
// the one whose mount point is the longest start of path.
bool mountOf(const QString &path, dev_t device, Mount &found)
{
    QFile info(mountTable().isEmpty() ? QStringLiteral("/proc/self/mountinfo") : mountTable());
    if (!info.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted =
        QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    bool any = false;
    for (const QByteArray &line : info.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        const qsizetype dash = f.indexOf("-");
        if (f.size() < 6 || dash < 6 || dash + 2 >= f.size() || f.at(2) != wanted)
            continue;
        Mount m{unescaped(f.at(3)), unescaped(f.at(4)), unescaped(f.at(dash + 1)),
                unescaped(f.at(dash + 2))};
        const bool below = m.point == QLatin1String("/") || path == m.point ||
                           path.startsWith(m.point + QLatin1Char('/'));
        if (below && (!any || m.point.size() > found.point.size())) {
            found = m;
            any = true;
        }
    }
    return any;
}

// The UUID under which the system names the block device (or, in tests,
// the file) that a mount names as its source.
QString uuidOf(const QString &source, dev_t device)
{
    const QString folder =
        uuidLinks().isEmpty() ? QStringLiteral("/dev/disk/by-uuid") : uuidLinks();
    const QString target = QFileInfo(source).canonicalFilePath();
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString link = dir.filePath(name);
        struct stat st;
        const bool sameDevice = ::stat(QFile::encodeName(link).constData(), &st) == 0 &&
                                S_ISBLK(st.st_mode) && st.st_rdev == device;
        if (sameDevice || (!target.isEmpty() && QFileInfo(link).canonicalFilePath() == target))
            return name;
    }
    return QString();
}

bool isShare(const QString &type)
{
    static const QStringList types = {QStringLiteral("nfs"),   QStringLiteral("nfs4"),
                                      QStringLiteral("cifs"),  QStringLiteral("smb3"),
                                      QStringLiteral("smbfs"), QStringLiteral("ceph"),
                                      QStringLiteral("9p"),    QStringLiteral("fuse.sshfs"),
                                      QStringLiteral("davfs"), QStringLiteral("fuse.rclone")};
    return types.contains(type);
}

} // namespace

QString of(const QString &folder)
{
    const QString path = QFileInfo(folder).canonicalFilePath();
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    Mount m;
    if (!mountOf(path, st.st_dev, m))
        return QString();
    const QString within = QLatin1Char(' ') + m.root;
    if (isFat(m.type) && m.source.startsWith(QLatin1Char('/'))) {
        QString serial = serialOf(m.source);
        if (serial.isEmpty())
            serial = uuidOf(m.source, st.st_dev);
        if (!serial.isEmpty())
            return SerialMark + serial + within;
        return QString();
    }
    if (m.source.startsWith(QLatin1Char('/'))) {
        const QString uuid = uuidOf(m.source, st.st_dev);
        if (!uuid.isEmpty())
            return QStringLiteral("uuid ") + uuid + within;
    }
    if (isShare(m.type))
        return QStringLiteral("share ") + m.type + QLatin1Char(' ') + m.source + within;
    // Their statfs id is made from the UUID in the superblock (others make
    // it from the device number, which a replug changes).
    struct statfs fs;
    if ((m.type == QLatin1String("ext2") || m.type == QLatin1String("ext3") ||
         m.type == QLatin1String("ext4") || m.type == QLatin1String("btrfs")) &&
        ::statfs(QFile::encodeName(path).constData(), &fs) == 0) {
        int id[2];
        static_assert(sizeof(id) == sizeof(fs.f_fsid));
        std::memcpy(id, &fs.f_fsid, sizeof(id));
        if (id[0] != 0 || id[1] != 0)
            return QStringLiteral("fsid ") + m.type + QLatin1Char(' ') +
                   QString::number(quint32(id[0]), 16) + QLatin1Char(':') +
                   QString::number(quint32(id[1]), 16) + within;
    }
    return QString();
}

bool keepsInodes(const QString &identity)
{
    return !identity.startsWith(SerialMark);
}

QString serialOf(const QString &device)
{
    // Only what the superblock says, never a cache of earlier looks.
    blkid_probe probe = blkid_new_probe_from_filename(QFile::encodeName(device).constData());
    if (!probe)
        return QString();
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID);
    QString serial;
    const char *value = nullptr;
    if (blkid_do_safeprobe(probe) == 0 &&
        blkid_probe_lookup_value(probe, "UUID", &value, nullptr) == 0 && value)
        serial = QString::fromLatin1(value);
    blkid_free_probe(probe);
    return serial;
}

void setUuidLinks(const QString &folder)
{
    uuidLinks() = folder;
}

void setMountTable(const QString &file)
{
    mountTable() = file;
}

} // namespace DriveIdentity
