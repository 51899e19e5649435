#include "media/audiotagwriter.h"

#include "errlog/krondel.h"
#include "media/filestamp.h"
#include "media/mediainfosource.h"
#include "mediahelper/confinement.h"
#include "mediahelper/protocol.h"
#include "mediahelper/tagproof.h"
#include "platform/appfolders.h"
#include "platform/boundedread.h"
#include "platform/filesync.h"
#include "platform/services.h"
#include "platform/stoppoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>

#include <cctype>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// ------------------------------------------------------------------ the record of copies

// Each process that writes tags keeps one record file in the private data
// folder, locked for as long as the process lives: "P <path>" before a
// copy is made, "I <folder device> <identity> <path>" once it is made
// (before any byte is in it), "S <folder device> <identity> <file> <path>"
// before the file and its copy swap names (the file, of that identity,
// then lies at the copy's name until it is removed), "X <path>" when the
// name was taken already or what lies there is left to the user; it is
// emptied again when no copy is outstanding. Each line is on the disk before what
// it names happens, so that after a kill or a power cut the next start
// finds every copy and every file put aside. A record whose lock is free
// belongs to a process that is gone, however it ended.
// Where the file system makes files without a name, the copies of a folder
// are made so ahead, as a group, and one line "Q <folder device> <mark>
// <first number> <folder> <identity>..." names them all with one sync
// before any of them gets a name: the copy numbered n is named
// ".<base>.<mark><n>.<suffix>" beside its file, and the next start finds
// it by that name and its identity (see settleGroup).
const QString RecordPrefix = QStringLiteral("tagcopies-");
const QString RecordSuffix = QStringLiteral(".list");
// A record holds a few lines; a larger file is no record of ours.
constexpr qint64 RecordBytes = BoundedRead::MiB;

QString recordFolder()
{
    return QDir(AppFolders::commonDataFolder()).filePath(QStringLiteral("TagWrites"));
}

QByteArray hexPath(const QString &path)
{
    return QFile::encodeName(path).toHex();
}

// Letters and digits at random, for the names of copies.
QByteArray randomLetters(int count)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray letters;
    for (int i = 0; i < count; ++i)
        letters += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return letters;
}

bool lockedHere(int fd)
{
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// What tells a file from any other, also from one made later under the
// same name that got the same inode: device, inode and, where the file
// system keeps it, the time the file was made ("-" where not). Empty when
// nothing can be looked at, or for anything but a regular file with one
// name (an open file of none yet, too). name: a path, or empty for the
// open file fd.
QByteArray identityOf(int fd, const QByteArray &name)
{
    struct statx st;
    if (::statx(name.isEmpty() ? fd : AT_FDCWD, name.isEmpty() ? "" : name.constData(),
                name.isEmpty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_NLINK | STATX_INO | STATX_BTIME, &st) != 0 ||
        !S_ISREG(st.stx_mode) || (st.stx_nlink != 1 && !(name.isEmpty() && st.stx_nlink == 0)))
        return QByteArray();
    const QByteArray born = (st.stx_mask & STATX_BTIME)
                                ? QByteArray::number(qlonglong(st.stx_btime.tv_sec)) + '.' +
                                      QByteArray::number(st.stx_btime.tv_nsec)
                                : QByteArray("-");
    return QByteArray::number(qulonglong(makedev(st.stx_dev_major, st.stx_dev_minor))) + '\t' +
           QByteArray::number(qulonglong(st.stx_ino)) + '\t' + born;
}

class CopyRecord
{
public:
    static CopyRecord &instance()
    {
        static CopyRecord record;
        return record;
    }
    ~CopyRecord()
    {
        if (m_fd < 0)
            return;
        // Nothing outstanding: the record of a run that ended goes with it.
        if (m_outstanding == 0)
            ::unlink(m_file.constData());
        ::close(m_fd);
    }

    // A copy is under way from here until done().
    bool begin(QString &why)
    {
        if (!open(why))
            return false;
        ++m_outstanding;
        return true;
    }
    // Before the copy is made; false when it cannot be recorded (no copy
    // is made then).
    bool planned(const QString &copyPath, QString &why)
    {
        return add("P\t" + hexPath(copyPath) + '\n', why);
    }
    // The name was taken already: what lies there is not ours.
    void taken(const QString &copyPath)
    {
        QString ignored;
        add("X\t" + hexPath(copyPath) + '\n', ignored);
    }
    bool made(const QString &copyPath, dev_t folderDevice, const QByteArray &identity, QString &why)
    {
        return add("I\t" + QByteArray::number(qulonglong(folderDevice)) + '\t' + identity + '\t' +
                       hexPath(copyPath) + '\n',
                   why);
    }
    // Before the swap of names puts the file at filePath (of that
    // identity) at the copy's name.
    bool putAside(const QString &copyPath, dev_t folderDevice, const QByteArray &identity,
                  const QString &filePath, QString &why)
    {
        return add("S\t" + QByteArray::number(qulonglong(folderDevice)) + '\t' + identity + '\t' +
                       hexPath(filePath) + '\t' + hexPath(copyPath) + '\n',
                   why);
    }
    // The copy is gone (renamed into the file's place, or removed).
    void done()
    {
        if (m_outstanding > 0)
            --m_outstanding;
        emptyWhenIdle();
    }

    // A copy made ahead without a name in folder, its identity and its
    // number in the group; fd -1 when the file system makes no such file
    // (why empty) or the group cannot be recorded (why says so). groupSize:
    // how many the folder's group gets when a new one is made.
    struct Unnamed
    {
        int fd = -1;
        QByteArray identity;
        QByteArray mark; // the group's mark and the copy's number
        dev_t folderDevice = 0;
    };
    Unnamed takeUnnamed(const QByteArray &folder, int groupSize, QString &why)
    {
        // The spare copies of other folders go: a run over many folders
        // holds a few descriptors only. Their groups' lines stay.
        for (auto it = m_groups.begin(); it != m_groups.end(); ++it)
            if (it.key() != folder)
                closeCopies(*it);
        Group &group = m_groups[folder];
        if (group.copies.empty() && !makeGroup(folder, group, groupSize, why)) {
            m_groups.remove(folder);
            return Unnamed();
        }
        Unnamed copy = group.copies.front();
        group.copies.pop_front();
        return copy;
    }
    // The copies made ahead and not taken go (they never had a name), and
    // the record is emptied when no copy is outstanding either.
    void dropGroups()
    {
        for (Group &group : m_groups)
            closeCopies(group);
        m_groups.clear();
        emptyWhenIdle();
    }

private:
    CopyRecord() = default;

    // The copies of a group made ahead in one folder.
    struct Group
    {
        QByteArray mark;
        int next = 0; // the number of the next copy made
        int made = 0; // groups made in the folder so far
        std::deque<Unnamed> copies;
    };

    static void closeCopies(Group &group)
    {
        for (const Unnamed &copy : group.copies)
            ::close(copy.fd);
        group.copies.clear();
    }

    void emptyWhenIdle()
    {
        // A group's line stays while copies may still be named after it.
        if (m_outstanding == 0 && m_groups.isEmpty() && m_fd >= 0)
            (void)::ftruncate(m_fd, 0);
    }

    bool makeGroup(const QByteArray &folder, Group &group, int size, QString &why)
    {
        if (!open(why))
            return false;
        struct stat dir;
        if (::stat(folder.constData(), &dir) != 0)
            return false; // the named way tells why
        if (group.mark.isEmpty())
            group.mark = randomLetters(6);
        // Later groups of a folder grow: a large selection syncs its record
        // a few times a folder, a single file makes one copy.
        size = qBound(1, size << qMin(group.made, 3), 64);
        QByteArray line = "Q\t" + QByteArray::number(qulonglong(dir.st_dev)) + '\t' + group.mark +
                          '\t' + QByteArray::number(group.next) + '\t' + folder.toHex();
        std::deque<Unnamed> made;
        const auto dropMade = qScopeGuard([&made] {
            for (const Unnamed &copy : made)
                ::close(copy.fd);
        });
        for (int i = 0; i < size; ++i) {
            Unnamed copy;
            copy.fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            if (copy.fd < 0)
                break;
            copy.identity = identityOf(copy.fd, QByteArray());
            if (copy.identity.isEmpty()) {
                ::close(copy.fd);
                break;
            }
            copy.mark = group.mark + QByteArray::number(group.next + i);
            copy.folderDevice = dir.st_dev;
            made.push_back(copy);
            // Tabs inside an identity become commas: one field a copy.
            line += '\t' + QByteArray(copy.identity).replace('\t', ',');
        }
        if (made.empty())
            return false;
        if (!add(line + '\n', why))
            return false;
        group.next += int(made.size());
        ++group.made;
        group.copies = std::exchange(made, {});
        StopPoint::reach("tagwrite.grouped");
        return true;
    }

    bool open(QString &why)
    {
        if (m_fd >= 0)
            return true;
        const QString folder = recordFolder();
        const bool folderThere = QFileInfo(folder).isDir();
        if (!AppFolders::makePrivateFolder(folder)) {
            why = QStringLiteral("cannot make ") + folder;
            return false;
        }
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString file = QDir(folder).filePath(
                RecordPrefix + QString::number(QRandomGenerator::system()->generate64(), 36) +
                RecordSuffix);
            const int fd =
                ::open(QFile::encodeName(file).constData(),
                       O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                why = file + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
                return false;
            }
            // A start's tidy that took the new file for a dead one between
            // its making and its lock has removed it: a new one is made.
            struct stat st;
            if (lockedHere(fd) && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
                // The record's name on the disk before its first line
                // counts, and the folder's where it was made now.
                if (!FileSync::syncPath(folder, true, why) ||
                    (!folderThere &&
                     !FileSync::syncPath(QFileInfo(folder).absolutePath(), true, why))) {
                    why = folder + QStringLiteral(": ") + why;
                    ::unlink(QFile::encodeName(file).constData());
                    ::close(fd);
                    return false;
                }
                m_fd = fd;
                m_file = QFile::encodeName(file);
                return true;
            }
            ::close(fd);
        }
        why = QStringLiteral("no record file can be made in ") + folder;
        return false;
    }

    bool add(const QByteArray &line, QString &why)
    {
        // One write of a line opened for appending: lines of one record
        // never mix. On the disk before what it names is done.
        if (::write(m_fd, line.constData(), size_t(line.size())) == line.size() &&
            ::fdatasync(m_fd) == 0)
            return true;
        why = QFile::decodeName(m_file) + QStringLiteral(": ") +
              QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }

    int m_fd = -1;
    QByteArray m_file; // encoded: removed at the very end of the process
    int m_outstanding = 0;
    QHash<QByteArray, Group> m_groups; // by folder, encoded
};

// What a leftover's look found.
enum class Leftover {
    Settled, // removed, or gone already, or nothing of ours lies there
    Unknown, // cannot be looked at now (its folder missing or on another device)
};

// A recorded copy: removed when it is still the file the record names.
// The file a swap of names put aside at its name goes too, but only while
// the copy stands at the file's own name: had something else been swapped
// in there, the file stays where it lies. Anything else at the copy's name
// (a file of another kind, another file) is left alone and forgotten. No
// identity: killed between making the copy and recording its identity,
// when the copy held no byte yet.
struct Recorded
{
    QByteArray lines; // as recorded
    qulonglong folderDevice = 0;
    QByteArray identity; // the copy's
    QByteArray asideIdentity;
    QByteArray asideFrom; // the name the file put aside had
};

Leftover settle(const QByteArray &path, const Recorded &recorded)
{
    const bool made = !recorded.identity.isEmpty();
    const qulonglong folderDevice = recorded.folderDevice;
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    struct stat dir;
    if (::stat(folder.constData(), &dir) != 0 || !S_ISDIR(dir.st_mode) ||
        (made && qulonglong(dir.st_dev) != folderDevice))
        return Leftover::Unknown;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT ? Leftover::Settled : Leftover::Unknown;
    bool ours = !made ? S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size == 0
                      : identityOf(-1, path) == recorded.identity;
    if (!ours && made && !recorded.asideIdentity.isEmpty())
        ours = identityOf(-1, path) == recorded.asideIdentity &&
               identityOf(-1, recorded.asideFrom) == recorded.identity;
    if (ours)
        ::unlink(path.constData());
    return Leftover::Settled;
}

// A group of copies made ahead in one folder ("Q" lines), their
// identities by their numbers.
struct RecordedGroup
{
    QByteArray lines; // as recorded
    qulonglong folderDevice = 0;
    QMap<int, QByteArray> identities;
};

// The number of the group's copy a name in its folder is
// (".<base>.<mark><number>[.<suffix>]"), -1 for another name.
int numberInGroup(const QByteArray &name, const QByteArray &mark)
{
    const qsizetype at = name.lastIndexOf('.' + mark);
    if (at <= 0)
        return -1;
    qsizetype end = at + 1 + mark.size();
    const qsizetype digits = end;
    while (end < name.size() && std::isdigit(uchar(name.at(end))))
        ++end;
    if (end == digits || end - digits > 9 || (end < name.size() && name.at(end) != '.'))
        return -1;
    return name.mid(digits, end - digits).toInt();
}

// Each copy of a group found in its folder by its name is settled as a
// recorded one (see settle); where the copy stands at another name of the
// folder, the swap of names put what lies at the copy's name aside. Names
// the record left to the user (skip) stay.
Leftover settleGroup(const QByteArray &folder, const QByteArray &mark, const RecordedGroup &group,
                     const QSet<QByteArray> &skip)
{
    struct stat dir;
    if (::stat(folder.constData(), &dir) != 0 || !S_ISDIR(dir.st_mode) ||
        qulonglong(dir.st_dev) != group.folderDevice)
        return Leftover::Unknown;
    QHash<QByteArray, int> byInode; // the copies' inodes
    for (auto it = group.identities.cbegin(); it != group.identities.cend(); ++it)
        byInode.insert(it->split('\t').value(1), it.key());
    QMap<int, QByteArray> atCopyName, elsewhere;
    DIR *entries = ::opendir(folder.constData());
    if (!entries)
        return Leftover::Unknown;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        const int number = numberInGroup(name, mark);
        if (number >= 0 && group.identities.contains(number))
            atCopyName.insert(number, name);
        else if (const auto it = byInode.constFind(QByteArray::number(qulonglong(entry->d_ino)));
                 it != byInode.cend())
            elsewhere.insert(*it, name);
    }
    ::closedir(entries);
    Leftover result = Leftover::Settled;
    for (auto it = atCopyName.cbegin(); it != atCopyName.cend(); ++it) {
        const QByteArray path = folder + '/' + *it;
        if (skip.contains(path))
            continue;
        Recorded recorded{{}, group.folderDevice, group.identities.value(it.key()), {}, {}};
        if (elsewhere.contains(it.key())) {
            recorded.asideFrom = folder + '/' + elsewhere.value(it.key());
            recorded.asideIdentity = identityOf(-1, path);
        }
        if (settle(path, recorded) == Leftover::Unknown)
            result = Leftover::Unknown;
    }
    return result;
}

// Settles the copies of one record whose lock this process holds; false
// while one of them cannot be looked at (the record then keeps those).
bool settleRecord(int fd)
{
    QByteArray text;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) ||
        !BoundedRead::readAll(file, RecordBytes, text))
        return true; // no record of ours: nothing it names is touched
    file.close();
    QMap<QByteArray, Recorded> entries;
    QMap<std::pair<QByteArray, QByteArray>, RecordedGroup> groups; // by folder and mark
    QSet<QByteArray> leftToTheUser;
    QByteArray leftLines;
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast(); // a line a kill cut short names nothing
    for (const QByteArray &line : std::as_const(lines)) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() >= 6 && parts.at(0) == "Q") {
            bool device = false, numbered = false;
            const qulonglong folderDevice = parts.at(1).toULongLong(&device);
            const int first = parts.at(3).toInt(&numbered);
            const QByteArray folder = QByteArray::fromHex(parts.at(4));
            if (!device || !numbered || folder.isEmpty())
                continue;
            RecordedGroup &group = groups[{folder, parts.at(2)}];
            group.lines += line + '\n';
            group.folderDevice = folderDevice;
            for (qsizetype i = 5; i < parts.size(); ++i)
                group.identities.insert(first + int(i) - 5,
                                        QByteArray(parts.at(i)).replace(',', '\t'));
            continue;
        }
        const QByteArray path = QByteArray::fromHex(parts.last());
        if (path.isEmpty())
            continue;
        if (parts.size() == 2 && parts.at(0) == "P") {
            entries.insert(path, Recorded{line + '\n', 0, {}, {}, {}});
        } else if (parts.size() == 2 && parts.at(0) == "X") {
            entries.remove(path);
            leftToTheUser.insert(path);
            leftLines += line + '\n';
        } else if (parts.size() == 6 && parts.at(0) == "I") {
            bool ok = false;
            const qulonglong folderDevice = parts.at(1).toULongLong(&ok);
            if (ok)
                entries.insert(
                    path, Recorded{line + '\n', folderDevice, parts.mid(2, 3).join('\t'), {}, {}});
        } else if (parts.size() == 10 && parts.at(0) == "J") {
            bool ok = false;
            const qulonglong folderDevice = parts.at(1).toULongLong(&ok);
            if (ok)
                entries.insert(path, Recorded{line + '\n', folderDevice, parts.mid(2, 3).join('\t'),
                                              parts.mid(5, 3).join('\t'),
                                              QByteArray::fromHex(parts.at(8))});
        } else if (parts.size() == 7 && parts.at(0) == "S" && entries.contains(path)) {
            // The file put aside joins the copy it swapped names with.
            Recorded &entry = entries[path];
            entry.lines += line + '\n';
            entry.asideIdentity = parts.mid(2, 3).join('\t');
            entry.asideFrom = QByteArray::fromHex(parts.at(5));
        }
    }
    QByteArray kept;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (settle(it.key(), *it) == Leftover::Unknown)
            kept += it->lines;
    }
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (settleGroup(it.key().first, it.key().second, *it, leftToTheUser) == Leftover::Unknown)
            kept += it->lines;
    if (kept.isEmpty())
        return true;
    // What the user was left stays his at the next look, too.
    kept += leftLines;
    if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0)
        (void)::write(fd, kept.constData(), size_t(kept.size()));
    return false;
}

// ------------------------------------------------------------------ the copy

// The copy's name beside the file: ".<the base name, cut short>.<mark: six
// letters or digits at random where none is given>.<suffix>", within the
// length a name may have; the suffix stays, as TagLib picks the format by
// it. Empty when no such name fits.
QString copyNameFor(const QFileInfo &file, const QByteArray &mark = QByteArray())
{
    QByteArray base = QFile::encodeName(file.completeBaseName());
    constexpr qsizetype BaseBytes = 40;
    if (base.size() > BaseBytes) {
        qsizetype cut = BaseBytes;
        // Never inside a character of several bytes.
        while (cut > 0 && (uchar(base.at(cut)) & 0xC0) == 0x80)
            --cut;
        base.truncate(cut);
    }
    QByteArray name = '.' + base + '.' + (mark.isEmpty() ? randomLetters(6) : mark);
    const QByteArray suffix = QFile::encodeName(file.suffix());
    if (!suffix.isEmpty())
        name += '.' + suffix;
    if (name.size() > NAME_MAX)
        return QString();
    return QDir(file.absolutePath()).filePath(QFile::decodeName(name));
}

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// The bytes of the open file src into the open, empty file dst.
bool copyBytes(int src, int dst, qint64 size, QString &why)
{
    qint64 done = 0;
    bool kernel = true;
    QByteArray buffer;
    while (done < size) {
        ssize_t n = -1;
        if (kernel) {
            n = ::copy_file_range(src, nullptr, dst, nullptr, size_t(size - done), 0);
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                          errno == EOPNOTSUPP || errno == EPERM)) {
                kernel = false;
                continue;
            }
        } else {
            if (buffer.isEmpty())
                buffer.resize(1 << 20);
            n = ::read(src, buffer.data(), size_t(qMin<qint64>(buffer.size(), size - done)));
            if (n > 0) {
                for (ssize_t written = 0; written < n;) {
                    const ssize_t w =
                        ::write(dst, buffer.constData() + written, size_t(n - written));
                    if (w <= 0) {
                        why = systemError(errno);
                        return false;
                    }
                    written += w;
                }
            }
        }
        if (n < 0) {
            why = systemError(errno);
            return false;
        }
        if (n == 0) {
            why = QStringLiteral("the file ended early");
            return false;
        }
        done += n;
    }
    return true;
}

// The names of the extended attributes of an open file; false when they
// cannot be listed (a file system without them has none).
bool attributeNames(int fd, QList<QByteArray> &names)
{
    names.clear();
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        QByteArray list(size, '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), size_t(list.size()));
        if (got < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (got < 0)
            return false;
        list.truncate(got);
        for (const QByteArray &name : list.split('\0'))
            if (!name.isEmpty())
                names << name;
        return true;
    }
}

// Gives the copy the file's extended attributes (the ones of its folder's
// defaults that the file has not go, too); false when they cannot all be
// carried over.
bool copyAttributes(int src, int dst, QString &why)
{
    QList<QByteArray> names, copyNames;
    if (!attributeNames(src, names) || !attributeNames(dst, copyNames)) {
        why = systemError(errno);
        return false;
    }
    for (const QByteArray &name : std::as_const(copyNames)) {
        if (!names.contains(name) && ::fremovexattr(dst, name.constData()) != 0 &&
            !name.startsWith("security.")) {
            why = QString::fromLatin1(name) + QStringLiteral(": ") + systemError(errno);
            return false;
        }
    }
    for (const QByteArray &name : std::as_const(names)) {
        QByteArray value;
        for (;;) {
            const ssize_t size = ::fgetxattr(src, name.constData(), nullptr, 0);
            if (size < 0)
                break;
            value.resize(size);
            const ssize_t got = ::fgetxattr(src, name.constData(), value.data(), size_t(size));
            if (got >= 0) {
                value.truncate(got);
                break;
            }
            if (errno != ERANGE)
                break;
        }
        if (::fsetxattr(dst, name.constData(), value.constData(), size_t(value.size()), 0) != 0) {
            why = QString::fromLatin1(name) + QStringLiteral(": ") + systemError(errno);
            return false;
        }
    }
    return true;
}

// Whether a copy's size fits a tag write into a file of that size: the
// six fields the entry holds (each in up to three tags, UTF-16 in some),
// padding the tag library adds, and texts a cleared field took with it.
// A copy cut short, left empty or another file is not.
bool plausibleSize(qint64 copy, qint64 original, const AudioTagFields &fields)
{
    const qint64 texts = QStringList{fields.title, fields.artist, fields.album,
                                     fields.genre, fields.year,   fields.track}
                             .join(QString())
                             .toUtf8()
                             .size();
    const qint64 grown = 64 * 1024 + 16 * texts;
    const qint64 shrunk = original / 4 + 4 * 1024;
    return copy > 0 && copy <= original + grown && copy >= original - shrunk;
}

// Asks the disk for the places of a file where its tags stand (its start
// and its end) in one go, before the helper's parse reads them piece by
// piece. The rest is read only once the write needs it (a file that holds
// every field already is not read through).
void prefetchTagPlaces(const QByteArray &name, const struct stat &st)
{
    constexpr off_t Head = 1 << 20;
    constexpr off_t Tail = 256 << 10;
    if (!S_ISREG(st.st_mode))
        return;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    if (st.st_size > Head + Tail) {
        (void)::posix_fadvise(fd, 0, Head, POSIX_FADV_WILLNEED);
        (void)::posix_fadvise(fd, st.st_size - Tail, Tail, POSIX_FADV_WILLNEED);
    } else {
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    }
    ::close(fd);
}

// Closes descriptors on a thread of its own. The last close of a file
// whose name is gone frees its blocks and its cached pages, which takes a
// file of some megabytes a few milliseconds the next file need not wait for.
class Closer
{
public:
    static Closer &instance()
    {
        // Never destroyed: its thread may still wait when the process ends.
        static Closer *closer = new Closer;
        return *closer;
    }
    void close(int fd)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
            m_fds.push_back(fd);
        }
        m_wake.notify_all();
    }
    // Returns once every descriptor handed over is closed: before a copy
    // takes room the old files' room is free again.
    void drain()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this] { return m_fds.empty() && !m_closing; });
    }

private:
    Closer() = default;
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_fds.empty(); });
            const int fd = m_fds.front();
            m_fds.pop_front();
            m_closing = true;
            lock.unlock();
            ::close(fd);
            lock.lock();
            m_closing = false;
            if (m_fds.empty())
                m_idle.notify_all();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<int> m_fds;
    bool m_closing = false;
    std::thread m_thread;
};

// Puts the copy in the file's place. Where the file system can swap two
// names in one step, what the swap brought to the file's name must be the
// copy held open (copyFd): anything put at the copy's name after the last
// look (a link another user of the folder swapped in) is swapped back out
// of the file's name. And the file taken out is looked at once more: a
// write into it after the last look is not lost, the two names are
// swapped back.
enum class Replaced {
    Done,
    Changed, // swapped back: the file as it was changed, the copy at its own name
    NotCopy, // swapped back: another file than the copy stood at the copy's name
    Failed,  // nothing moved
    Stuck,   // the swap back failed: the changed file lies at the copy's name
    Swapped, // the swap back failed: the file lies at the copy's name, another in its place
};

Replaced replaceWith(const QByteArray &copy, const QByteArray &file, const FileStamp &read,
                     int copyFd)
{
    if (::renameat2(AT_FDCWD, copy.constData(), AT_FDCWD, file.constData(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return Replaced::Failed;
        // No swap here (FAT, exFAT, some network file systems): one rename.
        return ::rename(copy.constData(), file.constData()) == 0 ? Replaced::Done
                                                                 : Replaced::Failed;
    }
    StopPoint::reach("tagwrite.swapped");
    const auto swapBack = [&] {
        return ::renameat2(AT_FDCWD, copy.constData(), AT_FDCWD, file.constData(),
                           RENAME_EXCHANGE) == 0;
    };
    struct stat held, placed;
    if (::fstat(copyFd, &held) != 0 || ::lstat(file.constData(), &placed) != 0 ||
        held.st_dev != placed.st_dev || held.st_ino != placed.st_ino)
        return swapBack() ? Replaced::NotCopy : Replaced::Swapped;
    // The rename changed the old file's time of change; its size and time
    // of modification tell a write.
    struct stat st;
    const bool same =
        ::lstat(copy.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == read.device &&
        st.st_ino == read.inode && qint64(st.st_size) == read.size &&
        st.st_mtim.tv_sec == read.modified.tv_sec && st.st_mtim.tv_nsec == read.modified.tv_nsec;
    if (same) {
        // Held open while its name goes (when it is still the file looked
        // at), so that freeing it is left to the closing thread.
        const int old = ::open(copy.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat held;
        ::unlink(copy.constData());
        if (old >= 0 && ::fstat(old, &held) == 0 && held.st_dev == st.st_dev &&
            held.st_ino == st.st_ino)
            Closer::instance().close(old);
        else if (old >= 0)
            ::close(old);
        return Replaced::Done;
    }
    return swapBack() ? Replaced::Changed : Replaced::Stuck;
}

// A name from a file or a tag as a message shows it: control characters
// and the characters that steer the writing direction or are not shown
// (a right-to-left override in a file name would turn the reason after it
// round) become "?".
QString shown(QString text)
{
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Format)
            c = QLatin1Char('?');
    return text;
}

// Why a file's tag was not written, for the user: the file's path, then
// the reason.
QString reasonText(const QString &path, const QString &reason)
{
    return shown(path) + QStringLiteral(": ") + reason;
}

// What a tag item is, in words, for the names of its tag's format ("APIC"
// in "ID3v2 APIC:Cover"); empty for one of another kind.
QString itemMeaning(const QString &tag, const QString &id)
{
    struct Meaning
    {
        int number;
        const char16_t *german;
        const char *ids; // blank-separated
    };
    static const Meaning Meanings[] = {
        {61340, u"das Bild", "APIC PIC PICTURE METADATA_BLOCK_PICTURE COVERART covr WM/Picture"},
        {61341, u"der Kommentar", "COMM COM COMMENT DESCRIPTION ©cmt ICMT comment"},
        {61342, u"ein Link", "WXXX WXX WOAR WAR WCOM WCM WPUB WPB WOAF WAF WOAS WAS WORS WPAY"},
        {61343, u"der Liedtext", "USLT ULT SYLT SLT LYRICS UNSYNCEDLYRICS ©lyr WM/Lyrics"},
        {61344, u"ein eigener Texteintrag", "TXXX TXX"},
        {61345, u"private Daten", "PRIV"},
        {61346, u"ein Kapitel", "CHAP"},
        {61347, u"das Inhaltsverzeichnis der Kapitel", "CTOC"},
        {61348, u"der Eigentumsnachweis", "OWNE"},
        {61349, u"der Komponist", "TCOM TCM COMPOSER ©wrt WM/Composer"},
        {61350, u"das Genre", "TCON TCO GENRE gnre ©gen WM/Genre IGNR genre"},
        {61351, u"die Bewertung", "POPM POP RATING WM/SharedUserRating"},
        {61352, u"die Lautstärkeanpassung", "RVA2 RVAD RVA REPLAYGAIN_TRACK_GAIN"},
        {61353, u"ein eingebettetes Objekt", "GEOB GEO"},
        {61354, u"der Albuminterpret", "TPE2 TP2 ALBUMARTIST aART WM/AlbumArtist"},
        {61355, u"die CD-Nummer", "TPOS TPA DISCNUMBER disk WM/PartOfSet"},
        {61356, u"der Wiedergabezähler", "PCNT CNT"},
    };
    // ID3v2 frames and MP4 free-form items carry a description after ":".
    const QString bare = tag == QLatin1String("ID3v2") ? id.section(QLatin1Char(':'), 0, 0) : id;
    for (const Meaning &meaning : Meanings) {
        const QStringList ids = QString::fromUtf8(meaning.ids).split(QLatin1Char(' '));
        // Vorbis and APE keys are read without regard to case.
        if (ids.contains(bare, tag == QLatin1String("Vorbis") || tag == QLatin1String("APE")
                                   ? Qt::CaseInsensitive
                                   : Qt::CaseSensitive))
            return GetString(meaning.number, QString::fromUtf16(meaning.german));
    }
    if (tag == QLatin1String("APE") &&
        bare.startsWith(QLatin1String("Cover Art"), Qt::CaseInsensitive))
        return GetString(61340, QStringLiteral("das Bild"));
    return QString();
}

// An item as the user reads it: what it is in words, its tag and key
// after it ("das Bild (Vorbis METADATA_BLOCK_PICTURE)"); an item of
// another kind by its tag and key ("der Eintrag „ID3v2 XYZW“").
QString itemName(const QByteArray &key)
{
    const QString name = shown(QString::fromUtf8(key));
    const QString meaning =
        itemMeaning(name.section(QLatin1Char(' '), 0, 0), name.section(QLatin1Char(' '), 1));
    if (meaning.isEmpty())
        return GetString(61307, QStringLiteral("der Eintrag „%1“")).arg(name);
    return meaning + QStringLiteral(" (") + name + QLatin1Char(')');
}

QString helperFailure(MediaInfoHelper::Outcome outcome)
{
    switch (outcome) {
    case MediaInfoHelper::Outcome::TimedOut:
        return GetString(61180, QStringLiteral("Der Tag wurde nicht geschrieben: das Schreiben "
                                               "dauerte zu lange."));
    case MediaInfoHelper::Outcome::NotStarted:
        return GetString(61181, QStringLiteral("Der Tag wurde nicht geschrieben: das "
                                               "Hilfsprogramm (tavlin-mediainfo) fehlt oder "
                                               "startet nicht."));
    default:
        return GetString(61182, QStringLiteral("Der Tag wurde nicht geschrieben: das Schreiben "
                                               "brauchte mehr Speicher oder Zeit als erlaubt oder "
                                               "brach ab."));
    }
}

QString fieldName(const QString &field)
{
    if (field == QLatin1String("title"))
        return GetString(61200, QStringLiteral("Titel"));
    if (field == QLatin1String("artist"))
        return GetString(61201, QStringLiteral("Interpret"));
    if (field == QLatin1String("album"))
        return GetString(61202, QStringLiteral("Album"));
    if (field == QLatin1String("genre"))
        return GetString(61203, QStringLiteral("Genre"));
    if (field == QLatin1String("year"))
        return GetString(61204, QStringLiteral("Jahr"));
    if (field == QLatin1String("track"))
        return GetString(61205, QStringLiteral("Titelnummer"));
    return QString();
}

QString changedText()
{
    return GetString(61187, QStringLiteral("Die Datei wurde verändert, während ihr Tag "
                                           "geschrieben wurde; sie bleibt, wie sie ist."));
}

QString copyRefusedText()
{
    return GetString(61210, QStringLiteral("Die Kopie mit dem neuen Tag ist nicht mehr die Datei, "
                                           "die Tavlin angelegt hat, oder sie ist unvollständig; "
                                           "die Datei bleibt, wie sie ist."));
}

QString copyFailedText()
{
    return GetString(61186, QStringLiteral("Die Datei kann nicht gelesen oder ihre Kopie nicht "
                                           "geschrieben werden."));
}

// What an item a write would lose is, in the user's words: the frames of
// an ID3v2.2 tag that later versions dropped, an MP4 item by its name (a
// free-form one by the name after its owner's), the frame id of another
// kind.
QString itemInWords(const QString &name)
{
    if (name == QLatin1String("RVA"))
        return GetString(61302, QStringLiteral("die Lautstärkeanpassung (RVA)"));
    if (name == QLatin1String("EQU"))
        return GetString(61303, QStringLiteral("die Klangregelung (EQU)"));
    if (name == QLatin1String("CRM"))
        return GetString(61304, QStringLiteral("ein verschlüsselter Eintrag (CRM)"));
    if (name == QLatin1String("LNK"))
        return GetString(61305, QStringLiteral("ein Verweis auf Tag-Daten anderswo (LNK)"));
    if (name.startsWith(QLatin1String("----:")))
        return GetString(61306, QStringLiteral("der eigene Eintrag „%1“"))
            .arg(name.section(QLatin1Char(':'), 2));
    if (name.size() == 4)
        return GetString(61307, QStringLiteral("der Eintrag „%1“")).arg(name);
    return GetString(61308, QStringLiteral("ein Eintrag eigener Art (%1)")).arg(name);
}

// Why the helper left a file's tag as it was (the kinds of
// AudioTagEdit::Unwritable, with the names of what a write would lose).
QString unwritableReason(const QString &detail)
{
    const QString kind = detail.section(QLatin1Char(' '), 0, 0);
    // The names follow the kind, ", " between them; "…" for more.
    QStringList names;
    for (const QString &name : detail.section(QLatin1Char(' '), 1).split(QStringLiteral(", ")))
        names << (name == QStringLiteral("…") ? name : itemInWords(name));
    if (kind == QLatin1String(AudioTagEdit::UnwritableAdts))
        return GetString(61240,
                         QStringLiteral("Ein AAC-Datenstrom (ADTS) hat keinen Tag, den "
                                        "das Programm schreiben kann; die Datei bleibt, wie sie "
                                        "ist."));
    if (kind == QLatin1String(AudioTagEdit::UnwritableTrailingId3v2))
        return GetString(61241, QStringLiteral("Die Datei trägt einen ID3v2-Tag an ihrem Ende; "
                                               "das Programm schreibt nur den Tag am Anfang einer "
                                               "Datei, und zwei Tags widersprächen sich. Die "
                                               "Datei bleibt, wie sie ist."));
    if (kind == QLatin1String(AudioTagEdit::UnwritableTwoChunks))
        return GetString(61242, QStringLiteral("Die Datei hat mehr als einen ID3- oder "
                                               "INFO-Block; beim Schreiben ginge einer davon "
                                               "verloren. Die Datei bleibt, wie sie ist."));
    if (kind == QLatin1String(AudioTagEdit::UnwritableUnopened))
        return GetString(61300, QStringLiteral("Das Programm kann den Tag dieser Audiodatei nicht "
                                               "schreiben: die Bibliothek, die Tags schreibt, "
                                               "kann die Datei nicht öffnen. Die Datei bleibt, "
                                               "wie sie ist."));
    if (kind == QLatin1String(AudioTagEdit::UnwritableId3v2InFront))
        return GetString(61301, QStringLiteral("Die Datei trägt einen ID3v2-Tag vor ihren "
                                               "Audiodaten, den das Programm in diesem Format "
                                               "nicht schreibt; er behielte den alten Wert, und "
                                               "zwei Tags widersprächen sich. Die Datei bleibt, "
                                               "wie sie ist."));
    if (kind == QLatin1String(AudioTagEdit::UnwritableApeAtTheEnd))
        return GetString(61311, QStringLiteral("Die Datei trägt an ihrem Ende einen APE-Tag, den "
                                               "das Programm in diesem Format nicht schreibt; er "
                                               "behielte den alten Wert, und zwei Tags "
                                               "widersprächen sich. Die Datei bleibt, wie sie "
                                               "ist."));
    return GetString(61243, QStringLiteral("Der Tag der Datei hat Einträge, die beim Schreiben "
                                           "verloren gingen; die Datei bleibt, wie sie ist:")) +
           QLatin1Char(' ') + names.join(QStringLiteral(", "));
}

// Failures of the helper's proofs, whose detail is the helper's finding.
bool isProofFailure(AudioTagWriter::Error error)
{
    return error == AudioTagWriter::TagNotWhole || error == AudioTagWriter::AudioNotKept ||
           error == AudioTagWriter::FieldNotKept;
}

QString editFailure(const AudioTagEdit::Result &result)
{
    switch (result.error) {
    case AudioTagWriter::NotAudio:
        return GetString(61183, QStringLiteral("Die Datei ist keine Audiodatei, deren Tag "
                                               "geschrieben werden kann."));
    case AudioTagWriter::CheckFailed: {
        // The helper names the field in English, or none.
        const QString field = fieldName(result.detail);
        if (field.isEmpty())
            return GetString(61206, QStringLiteral("Der geschriebene Tag liest sich nicht so "
                                                   "zurück, wie er geschrieben wurde."));
        return GetString(61184, QStringLiteral("Der geschriebene Tag liest sich nicht so "
                                               "zurück, wie er geschrieben wurde:")) +
               QLatin1Char(' ') + field;
    }
    case AudioTagWriter::NotRead:
        return changedText();
    case AudioTagWriter::CopyFailed:
        return copyFailedText();
    case AudioTagWriter::TagNotWhole: {
        const QString text =
            GetString(61270, QStringLiteral("Der Tag wurde nicht geschrieben; die Datei bleibt, "
                                            "wie sie ist. Ihre Tags enthalten mehr, als sich "
                                            "lesen lässt, und das Schreiben hätte es "
                                            "verloren."));
        // The helper's finding starts with the tag it is in ("ID3v2: …").
        const QString tag = shown(result.detail.section(QLatin1Char(':'), 0, 0).trimmed());
        if (tag.isEmpty() || !result.detail.contains(QLatin1Char(':')))
            return text;
        return text + QLatin1Char(' ') +
               GetString(61357, QStringLiteral("Verloren ginge ein Teil des Tags „%1“.")).arg(tag);
    }
    case AudioTagWriter::AudioNotKept:
        if (result.detail == QLatin1String(AudioTagEdit::NoAudioFound))
            return GetString(61309, QStringLiteral("Der Tag wurde nicht geschrieben; die Datei "
                                                   "bleibt, wie sie ist. In ihr sind keine "
                                                   "Audiodaten zu finden, an denen sich prüfen "
                                                   "ließe, dass das Schreiben sie unverändert "
                                                   "lässt."));
        return GetString(61271, QStringLiteral("Der Tag wurde nicht geschrieben; die Datei bleibt, "
                                               "wie sie ist. Die Audiodaten der Kopie wären nicht "
                                               "Byte für Byte die der Datei gewesen."));
    case AudioTagWriter::FieldNotKept: {
        const QString text =
            GetString(61272, QStringLiteral("Der Tag wurde nicht geschrieben; die Datei bleibt, "
                                            "wie sie ist. Ein anderes Feld der Datei hätte in "
                                            "der Kopie gefehlt oder sich geändert."));
        // The helper names the field by its tag and key ("ID3v2 TPE2").
        if (result.detail.isEmpty())
            return text;
        return text + QLatin1Char(' ') +
               GetString(61358, QStringLiteral("Es ist %1.")).arg(itemName(result.detail.toUtf8()));
    }
    case AudioTagWriter::Unwritable:
        return unwritableReason(result.detail);
    case AudioTagWriter::CopyRefused:
        return copyRefusedText();
    default:
        return GetString(61185, QStringLiteral("Der Tag konnte nicht gespeichert werden."));
    }
}

// Why the proof of a written copy failed, for the user and the log.
struct Refusal
{
    AudioTagWriter::Error error = AudioTagWriter::NoError;
    QString text;
    QString detail;
};

// The proof of a copy by a helper that did not write it: it read the file
// before the copy was written, and reads the copy the program holds open,
// whatever stands at its name by then. The copy's audio and every tag item
// the entry does not change must be the file's as that helper read them,
// and the fields written must hold the entry's values; the writing
// helper's own read of the file counts for nothing. original: the
// verifier's read of the file, null when it gave none; copy: its read of
// the copy, null when it could not be asked or gave none.
Refusal proofRefusal(const TagItems::Proof *original, const TagItems::Proof *copy,
                     const AudioTagEdit::Result &edit, const AudioTagFields &fields)
{
    Refusal refusal;
    const auto refuse = [&](AudioTagWriter::Error error, const QString &text,
                            const QString &detail) {
        refusal = {error, text, detail};
        return refusal;
    };
    const QString notKept = GetString(61290, QStringLiteral("Der Tag wurde nicht geschrieben; die "
                                                            "Datei bleibt, wie sie ist."));
    if (!edit.proven)
        return refuse(AudioTagWriter::CopyRefused,
                      notKept + QLatin1Char(' ') +
                          GetString(61293, QStringLiteral("Das Hilfsprogramm hat nicht gesagt, "
                                                          "was die Tags der Datei vor dem "
                                                          "Schreiben enthielten.")),
                      QStringLiteral("the helper's answer holds no proof"));
    const QString tooMany =
        notKept + QLatin1Char(' ') +
        GetString(61294, QStringLiteral("Ihre Tags haben mehr als %1 Einträge; so viele prüft "
                                        "das Schreiben nicht."))
            .arg(TagItems::MaxItems);
    if (!original)
        return refuse(AudioTagWriter::CheckFailed,
                      notKept + QLatin1Char(' ') +
                          GetString(61359, QStringLiteral("Die Datei ließ sich zur Prüfung "
                                                          "nicht lesen.")),
                      QStringLiteral("the file could not be read for the proof"));
    if (original->tooMany)
        return refuse(AudioTagWriter::ItemNotKept, tooMany, QString());
    if (!original->unlisted.isEmpty())
        return refuse(AudioTagWriter::TagNotWhole, editFailure({AudioTagWriter::TagNotWhole}),
                      QStringLiteral("not listed: ") + original->unlisted);
    if (!copy)
        return refuse(AudioTagWriter::CheckFailed,
                      notKept + QLatin1Char(' ') +
                          GetString(61292, QStringLiteral("Die Kopie mit dem neuen Tag ließ "
                                                          "sich zur Prüfung nicht lesen.")),
                      QStringLiteral("the copy could not be read for its proof"));
    if (copy->tooMany)
        return refuse(AudioTagWriter::ItemNotKept, tooMany, QString());
    if (!copy->unlisted.isEmpty())
        return refuse(AudioTagWriter::TagNotWhole, editFailure({AudioTagWriter::TagNotWhole}),
                      QStringLiteral("not listed in the copy: ") + copy->unlisted);
    if (!original->sameAudio(*copy))
        return refuse(
            AudioTagWriter::AudioNotKept, editFailure({AudioTagWriter::AudioNotKept}),
            QStringLiteral("another reader finds the copy's audio other than the file's"));
    if (const TagItems::Summary *lost = TagItems::firstLost(*original, *copy, edit.written)) {
        const QString name = itemName(lost->key);
        const QString why =
            lost->decoded
                ? GetString(61291, QStringLiteral("Ein Eintrag, den das Schreiben nicht ändern "
                                                  "sollte, hätte in der Kopie gefehlt oder sich "
                                                  "geändert: %1."))
                : GetString(61295, QStringLiteral("Ein Eintrag enthält Bytes, die nach den Regeln "
                                                  "seines Formats kein gültiger Text sind, und das "
                                                  "Schreiben hätte sie verändert: %1."));
        return refuse(AudioTagWriter::ItemNotKept, notKept + QLatin1Char(' ') + why.arg(name),
                      QStringLiteral("not kept: ") + shown(QString::fromUtf8(lost->key)));
    }
    const QString field = TagItems::firstUnwritten(*copy, edit.written, fields);
    if (!field.isEmpty())
        return refuse(AudioTagWriter::CheckFailed,
                      editFailure({AudioTagWriter::CheckFailed, field}),
                      QStringLiteral("another reader finds the field unwritten: ") + field);
    return refusal;
}

// An open descriptor that is closed with its scope.
struct Descriptor
{
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The folders the writes of the thread's open run renamed files in, in
// the order of their first rename; null while no run is open.
thread_local QStringList *t_runFolders = nullptr;
// The work of the open run for the shadow of its next sync of a copy.
thread_local std::function<void()> t_whileSyncing;

// The verifier's proof of a copy, asked and not yet taken. The answers come
// in the order asked: a write started within the work in a sync's shadow
// takes the answer of the write around it first and keeps it here for that
// write, so that the answers it takes are its own.
struct OpenProof
{
    MediaInfoHelper *verifier = nullptr; // null: none asked
    bool taken = false;
    bool answered = false;
    TagItems::Proof proof;

    void take()
    {
        if (verifier && !std::exchange(taken, true))
            answered = verifier->takeProof(proof) == MediaInfoHelper::Outcome::Answered;
    }
    // The proof of the copy, null when none was asked or given.
    const TagItems::Proof *copy()
    {
        take();
        return answered ? &proof : nullptr;
    }
    ~OpenProof() { take(); }
};
thread_local OpenProof *t_openProof = nullptr;

// Syncs a copy, whose proof (open) may be asked already. With the run's
// work for the sync's shadow, the sync runs on a thread of its own
// meanwhile. The system's error number, 0 once the copy is on the disk.
int syncCopy(int fd, OpenProof &open)
{
    const std::function<void()> work = std::exchange(t_whileSyncing, {});
    if (!work)
        return ::fsync(fd) == 0 ? 0 : errno;
    int error = 0;
    std::thread syncing;
    try {
        syncing = std::thread([fd, &error] { error = ::fsync(fd) == 0 ? 0 : errno; });
    } catch (const std::system_error &) {
        // No thread to be had: the copy is synced first, then the work runs.
        error = ::fsync(fd) == 0 ? 0 : errno;
    }
    OpenProof *const around = std::exchange(t_openProof, &open);
    {
        const auto joined = qScopeGuard([&] {
            t_openProof = around;
            if (syncing.joinable())
                syncing.join();
        });
        work();
    }
    return error;
}

// Whether the links at a song's name, one after the other, may be
// followed (see AudioTagWriter::mayFollowLink); true for a song that is no
// link. A link that cannot be looked at is not followed.
bool linksMayBeFollowed(const QString &filePath)
{
    QString name = QFileInfo(filePath).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray encoded = QFile::encodeName(name);
        struct stat link;
        if (::lstat(encoded.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true;
        const QString folder = QFileInfo(name).absolutePath();
        struct stat dir;
        char target[PATH_MAX];
        const ssize_t size = ::readlink(encoded.constData(), target, sizeof target);
        if (::stat(QFile::encodeName(folder).constData(), &dir) != 0 ||
            !AudioTagWriter::mayFollowLink(link.st_uid, dir.st_uid, dir.st_mode, ::geteuid()) ||
            size <= 0 || size_t(size) >= sizeof target)
            return false;
        name = QDir(folder).absoluteFilePath(QFile::decodeName(QByteArray(target, size)));
    }
    return false;
}

// Whether the copy is still as the verifier was asked to read it: the file
// held open (device, inode, size, time of change, which no process can put
// back) and the one at its name.
bool sameCopy(int fd, const QByteArray &name, const struct stat &proved)
{
    struct stat held, atName;
    return ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &atName) == 0 &&
           S_ISREG(atName.st_mode) && atName.st_nlink == 1 && held.st_dev == proved.st_dev &&
           held.st_ino == proved.st_ino && atName.st_dev == proved.st_dev &&
           atName.st_ino == proved.st_ino && held.st_size == proved.st_size &&
           held.st_ctim.tv_sec == proved.st_ctim.tv_sec &&
           held.st_ctim.tv_nsec == proved.st_ctim.tv_nsec;
}

// Whether the process pid holds the file open or mapped: a helper that
// kept the copy could change the song after it took the file's name. True
// too when its descriptors cannot be looked at.
bool holdsFile(qint64 pid, const struct stat &file)
{
    if (pid <= 0)
        return false;
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    const int dir = ::open((proc + "/fd").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return errno != ENOENT; // gone: it holds nothing
    bool holds = false;
    if (DIR *fds = ::fdopendir(dir)) {
        while (const dirent *entry = ::readdir(fds)) {
            struct stat st;
            if (entry->d_name[0] != '.' && ::fstatat(dir, entry->d_name, &st, 0) == 0 &&
                st.st_dev == file.st_dev && st.st_ino == file.st_ino)
                holds = true;
        }
        ::closedir(fds);
    } else {
        ::close(dir);
        return true;
    }
    // A mapping outlives its descriptor: "start-end perms offset major:minor inode path".
    QFile maps(QFile::decodeName(proc + "/maps"));
    if (!holds && maps.open(QIODevice::ReadOnly)) {
        const QByteArray device =
            QByteArray::number(major(file.st_dev), 16).rightJustified(2, '0') + ':' +
            QByteArray::number(minor(file.st_dev), 16).rightJustified(2, '0');
        const QByteArray inode = ' ' + QByteArray::number(qulonglong(file.st_ino)) + ' ';
        const QByteArray text = maps.readAll();
        // Only the lines that hold the inode's number are taken apart: the
        // helper maps some hundred pieces of its libraries.
        for (qsizetype at = text.indexOf(inode); at >= 0 && !holds;
             at = text.indexOf(inode, at + 1)) {
            const qsizetype start = text.lastIndexOf('\n', at) + 1;
            const qsizetype end = text.indexOf('\n', at);
            const QList<QByteArray> parts =
                text.mid(start, end < 0 ? -1 : end - start).simplified().split(' ');
            if (parts.size() >= 5 && ' ' + parts.at(4) + ' ' == inode && parts.at(3) == device)
                holds = true;
        }
    }
    return holds;
}

// Whether the writing helper (pid) may still hold the copy open or mapped.
// The kernel gives a write lease only while no other open file of the
// inode is there, by descriptor or mapping, in any process: then the
// helper's descriptors and mappings need no look (reading its map of some
// hundred pieces costs more than the rest of the last looks). The lease is
// taken on an open file of its own (fd becomes it): the descriptor handed
// to the helper shares the program's. Where no lease is given, for
// whatever reason, the helper is looked at.
bool helperMayHold(int &fd, qint64 pid, const struct stat &file)
{
    const int own =
        ::open(("/proc/self/fd/" + QByteArray::number(fd)).constData(), O_RDWR | O_CLOEXEC);
    struct stat st;
    if (own >= 0 && ::fstat(own, &st) == 0 && st.st_dev == file.st_dev &&
        st.st_ino == file.st_ino) {
        ::close(std::exchange(fd, own));
        // An open elsewhere while the lease stands would signal its break:
        // with a signal that is ignored unless handled, never SIGIO's end.
        if (::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
            (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
            return false;
        }
    } else if (own >= 0) {
        ::close(own);
    }
    return holdsFile(pid, file);
}

// Where the kernel cannot confine the writing helper (see
// mediahelper/confinement.h), writes go on as before; the log says so once.
void noteConfinementOnce()
{
    static bool noted = false;
    if (!std::exchange(noted, true) && HelperConfinement::landlockAbi() < 1)
        Krondel::logError(3001, QStringLiteral("The kernel offers no Landlock: the helper that "
                                               "writes tags runs unconfined and could write "
                                               "other files than the copy it is handed."));
}

void removeLeftoversOnce()
{
    static bool done = false;
    if (!std::exchange(done, true))
        AudioTagWriter::removeLeftoverCopies();
}

// ------------------------------------------------------------------ one file's write

// The write of one file, in two parts: prepare() has the helper plan the
// write, makes the copy, has the helper write the tag into it and the
// verifier read the file; complete() syncs the copy, proves it and puts it
// in the file's place. A run prepares the next file's write while the disk
// takes the copy in hand (see AudioTagWriter::Run::writeAhead). Whatever
// ends it, settle() removes the copy unless it took the file's place.
class PendingWrite
{
public:
    using enum AudioTagWriter::Error;

    PendingWrite(const QString &path, const AudioTagFields &entry) : filePath(path), fields(entry)
    {
    }
    ~PendingWrite() { settle(); }
    PendingWrite(const PendingWrite &) = delete;
    PendingWrite &operator=(const PendingWrite &) = delete;

    // Up to the copy written and the file read by the verifier; false with
    // the reason set.
    bool prepare();
    // After a prepare() that succeeded.
    bool complete();
    void settle();

    const QString filePath;
    const AudioTagFields fields;
    QString target; // the file a link names; empty until found
    // The stamp before the helper reads the file is the one the file must
    // keep up to its replacement.
    FileStamp read;
    bool prepared = false;
    AudioTagWriter::Error error = NoError;
    QString errorText;
    QString errorDetail;
    bool written = false; // see AudioTagWriter::tagWritten

private:
    bool fail(AudioTagWriter::Error number, const QString &text, const QString &detail = QString())
    {
        error = number;
        errorText = text;
        errorDetail = detail;
        return false;
    }
    bool notReadable(const QString &detail)
    {
        return fail(CopyFailed, reasonText(filePath, copyFailedText()), detail);
    }
    bool changed() { return fail(NotRead, reasonText(filePath, changedText())); }
    bool takeProof(TagItems::Proof &proof)
    {
        --proofsDue;
        return verifier->takeProof(proof) == MediaInfoHelper::Outcome::Answered;
    }
    bool makeCopy();

    std::shared_ptr<MediaInfoHelper> helper;
    QByteArray targetName;
    struct stat original = {};
    QFileInfo targetInfo;
    QString copyPath;
    QByteArray copyName;
    Descriptor copy;
    struct stat made = {};
    dev_t folderDevice = 0;
    bool recorded = false;
    bool asideRecorded = false; // the record names the file the swap puts aside
    // The verifier reads the file itself while its copy is made; its
    // answers are taken in the order asked, whatever ends the write.
    std::shared_ptr<MediaInfoHelper> verifier;
    int proofsDue = 0;
    AudioTagEdit::Result edit;
    TagItems::Proof originalProof;
    bool originalRead = false;
    bool plausible = false;
    bool settled = false;
};

// The target of the write whose copy syncs now, null for none.
thread_local const QString *t_inHand = nullptr;
// The write the open run prepared ahead, null for none.
thread_local std::unique_ptr<PendingWrite> t_ahead;

void PendingWrite::settle()
{
    if (std::exchange(settled, true))
        return;
    // The copy goes unless it took the file's place, and only when it is
    // still the file made here (or a link put in its place); another file
    // moved to its name is not the program's.
    if (copy.fd >= 0) {
        struct stat st;
        if (::lstat(copyName.constData(), &st) == 0 &&
            (S_ISLNK(st.st_mode) || (st.st_dev == made.st_dev && st.st_ino == made.st_ino)))
            ::unlink(copyName.constData());
        ::close(std::exchange(copy.fd, -1));
    }
    if (recorded)
        CopyRecord::instance().done();
    // Outside a run, the folder is synced already: the group goes.
    if (recorded && !t_runFolders)
        CopyRecord::instance().dropGroups();
    TagItems::Proof ignored;
    while (proofsDue > 0)
        takeProof(ignored);
}

// The copy is made once the helper found a field to change: the same
// bytes as the file, its owner and attributes, recorded before it is
// made.
bool PendingWrite::makeCopy()
{
    // A rename gives one name the new file; the others would keep the
    // old one.
    if (original.st_nlink > 1)
        return fail(
            NotKept,
            reasonText(filePath, GetString(61207, QStringLiteral("Die Datei hat weitere Namen "
                                                                 "(harte Verknüpfungen), die "
                                                                 "den alten Tag behielten; sie "
                                                                 "bleibt, wie sie ist."))));
    Descriptor source;
    source.fd = ::open(targetName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (source.fd < 0 || ::fstat(source.fd, &st) != 0)
        return notReadable(systemError(errno));
    if (st.st_dev != read.device || st.st_ino != read.inode)
        return changed();
    // The verifier answers in the order asked: the proof of a copy a
    // write around this one asked for (in its sync's shadow) comes first.
    if (t_openProof)
        t_openProof->take();
    verifier = MediaInfoHelper::verifier();
    if (verifier && verifier->askProof({target, quint64(st.st_dev), quint64(st.st_ino)}))
        ++proofsDue;
    Closer::instance().drain();
    QString why;
    if (!CopyRecord::instance().begin(why))
        return notReadable(why);
    recorded = true;
    // Where the file system makes a file without a name, the copy is
    // one of its folder's group, made so and recorded ahead (see
    // CopyRecord), and named now: nothing is left of it before it has
    // its name.
    const QByteArray folderName = QFile::encodeName(targetInfo.absolutePath());
    for (int attempt = 0; attempt < 16 && copy.fd < 0; ++attempt) {
        Descriptor unnamed;
        const CopyRecord::Unnamed taken =
            CopyRecord::instance().takeUnnamed(folderName, t_runFolders ? 16 : 1, why);
        unnamed.fd = taken.fd;
        if (unnamed.fd < 0 && !why.isEmpty())
            return notReadable(why);
        if (unnamed.fd < 0)
            break; // made with a name, below
        if (::fstat(unnamed.fd, &made) != 0)
            return notReadable(systemError(errno));
        copyPath = copyNameFor(targetInfo, taken.mark);
        if (copyPath.isEmpty())
            return notReadable(QStringLiteral("no name for the copy fits"));
        copyName = QFile::encodeName(copyPath);
        folderDevice = taken.folderDevice;
        asideRecorded = true;
        // A name taken already is not ours: the record's identity tells
        // its file from the copy.
        const QByteArray held = "/proc/self/fd/" + QByteArray::number(unnamed.fd);
        if (::linkat(AT_FDCWD, held.constData(), AT_FDCWD, copyName.constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            copy.fd = std::exchange(unnamed.fd, -1);
        else if (errno != EEXIST)
            return notReadable(systemError(errno));
    }
    if (asideRecorded && copy.fd < 0)
        return notReadable(QStringLiteral("no free name for the copy"));
    struct stat dir;
    for (int attempt = 0; attempt < 16 && copy.fd < 0; ++attempt) {
        copyPath = copyNameFor(targetInfo);
        if (copyPath.isEmpty())
            return notReadable(QStringLiteral("no name for the copy fits"));
        copyName = QFile::encodeName(copyPath);
        if (!CopyRecord::instance().planned(copyPath, why))
            return notReadable(why);
        copy.fd =
            ::open(copyName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (copy.fd < 0 && errno != EEXIST)
            return notReadable(systemError(errno));
        if (copy.fd < 0)
            CopyRecord::instance().taken(copyPath);
    }
    StopPoint::reach("tagwrite.made");
    if (!asideRecorded) {
        if (copy.fd < 0 || ::fstat(copy.fd, &made) != 0 ||
            ::stat(folderName.constData(), &dir) != 0)
            return notReadable(systemError(errno));
        folderDevice = dir.st_dev;
        const QByteArray named = identityOf(copy.fd, QByteArray());
        if (named.isEmpty() || !CopyRecord::instance().made(copyPath, dir.st_dev, named, why))
            return notReadable(why);
    }
    // Owner and group, then the attributes: where they cannot be kept,
    // the file is left as it is.
    if ((made.st_uid != original.st_uid || made.st_gid != original.st_gid) &&
        ::fchown(copy.fd, original.st_uid, original.st_gid) != 0)
        return fail(
            NotKept,
            reasonText(filePath, GetString(61208, QStringLiteral("Eigentümer oder Gruppe der "
                                                                 "Datei können nicht "
                                                                 "beibehalten werden; sie "
                                                                 "bleibt, wie sie ist."))),
            systemError(errno));
    if (!copyAttributes(source.fd, copy.fd, why))
        return fail(
            NotKept,
            reasonText(filePath, GetString(61209, QStringLiteral("Die erweiterten Attribute "
                                                                 "der Datei können nicht "
                                                                 "beibehalten werden; sie "
                                                                 "bleibt, wie sie ist."))),
            why);
    if (!copyBytes(source.fd, copy.fd, read.size, why))
        return notReadable(why);
    // The disk starts on the copy's bytes while the helper writes and
    // proves the tag; the sync before the rename then waits for little
    // more than the tag. Only a start: the sync is what counts.
    (void)::sync_file_range(copy.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    struct stat copied;
    if (::fstat(copy.fd, &copied) != 0 || qint64(copied.st_size) != read.size ||
        !(FileStamp::of(target) == read))
        return changed();
    StopPoint::reach("tagwrite.handed");
    return true;
}

bool PendingWrite::prepare()
{
    removeLeftoversOnce();
    // TagLib opens the file in the helper only, under its limits: without
    // the helper no tag is written.
    helper = MediaInfoHelper::shared();
    if (!helper)
        return fail(NotRead,
                    reasonText(filePath, helperFailure(MediaInfoHelper::Outcome::NotStarted)));
    noteConfinementOnce();
    // A link is followed: the file it names takes the tag, the link stays;
    // not one another user may have put there.
    if (!linksMayBeFollowed(filePath))
        return fail(LinkNotFollowed,
                    reasonText(filePath,
                               GetString(61360, QStringLiteral(
                                                    "An der Stelle der Datei steht eine "
                                                    "Verknüpfung, die ein anderer Benutzer "
                                                    "angelegt haben kann, in einem Ordner, in den "
                                                    "auch andere schreiben dürfen. Ihr wird nicht "
                                                    "gefolgt; keine Datei wird verändert."))));
    target = QFileInfo(filePath).canonicalFilePath();
    if (target.isEmpty())
        return notReadable(QStringLiteral("the file or its link's target is missing"));
    targetName = QFile::encodeName(target);
    // The stamp before the helper reads the file is the one the file must
    // keep up to its replacement: the helper's parse, the copy and the file
    // then hold the same bytes.
    read = FileStamp::of(target);
    if (!read.valid || ::lstat(targetName.constData(), &original) != 0)
        return notReadable(QString());
    prefetchTagPlaces(targetName, original);
    targetInfo = QFileInfo(target);
    // A file whose tag already holds every field is left alone, its bytes
    // and its time of change, and gets no copy. A helper that dies or runs
    // out of time leaves a copy that is thrown away.
    const MediaInfoHelper::Outcome outcome = helper->writeTags(
        target, fields,
        [&] {
            return makeCopy() ? AudioTagEdit::CopyFile{copyPath, quint64(made.st_dev),
                                                       quint64(made.st_ino), copy.fd}
                              : AudioTagEdit::CopyFile();
        },
        edit);
    // The copy could not be made: the reason is set.
    if (error != NoError)
        return false;
    if (outcome != MediaInfoHelper::Outcome::Answered)
        return fail(NotRead, reasonText(filePath, helperFailure(outcome)));
    if (edit.error != NoError)
        // What the helper found in the file is told in its own words in
        // the log; the user reads the reason in his language.
        return fail(edit.error, reasonText(filePath, editFailure(edit)),
                    isProofFailure(edit.error) ? edit.detail : QString());
    if (!edit.changed)
        return prepared = true;
    StopPoint::reach("tagwrite.copied");
    // The copy at its name is still the file made here, a regular file: a
    // helper that put another file or a link in its place vouches for
    // nothing. One cut short or emptied is refused after the proof, which
    // names what it lost.
    struct stat atName, held;
    if (::lstat(copyName.constData(), &atName) != 0 || !S_ISREG(atName.st_mode) ||
        atName.st_dev != made.st_dev || atName.st_ino != made.st_ino || atName.st_nlink != 1 ||
        ::fstat(copy.fd, &held) != 0)
        return fail(CopyRefused, reasonText(filePath, copyRefusedText()));
    plausible = plausibleSize(held.st_size, read.size, fields);
    // The mode last: a change of owner drops some of its bits.
    if (::fchmod(copy.fd, original.st_mode & 07777) != 0)
        return fail(
            NotKept,
            reasonText(filePath, GetString(61211, QStringLiteral("Die Zugriffsrechte der Datei "
                                                                 "können nicht beibehalten werden; "
                                                                 "sie bleibt, wie sie ist."))),
            systemError(errno));
    // The verifier's read of the file, then its read of the copy while the
    // copy goes to the disk. The copy must stay as it is when asked for
    // (its time of change too) up to the swap.
    originalRead = proofsDue > 0 && takeProof(originalProof);
    return prepared = true;
}

bool PendingWrite::complete()
{
    if (!edit.changed)
        return true;
    struct stat proved;
    if (::fstat(copy.fd, &proved) != 0)
        return fail(CopyRefused, reasonText(filePath, copyRefusedText()));
    OpenProof copyProof;
    if (edit.proven && originalRead && verifier &&
        verifier->askProof({copyPath, quint64(proved.st_dev), quint64(proved.st_ino)}))
        copyProof.verifier = verifier.get();
    // On the disk before it takes the file's name: after a power cut the
    // file holds the old bytes or the new, never none.
    const QString *const around = std::exchange(t_inHand, &target);
    const int syncError = syncCopy(copy.fd, copyProof);
    t_inHand = around;
    if (syncError != 0)
        return fail(
            ReplaceFailed,
            reasonText(filePath, GetString(61212, QStringLiteral("Die Kopie mit dem neuen Tag kann "
                                                                 "nicht auf den Datenträger "
                                                                 "geschrieben werden; die Datei "
                                                                 "bleibt, wie sie ist."))),
            systemError(syncError));
    // A change made to the file meanwhile is not overwritten by the copy.
    if (!(FileStamp::of(target) == read))
        return changed();
    // A helper that vouches for nothing and left a copy of a size no tag
    // write makes: the copy is not what the program made.
    if (!plausible && !edit.proven)
        return fail(CopyRefused, reasonText(filePath, copyRefusedText()));
    const Refusal refusal =
        proofRefusal(originalRead ? &originalProof : nullptr, copyProof.copy(), edit, fields);
    if (refusal.error != NoError)
        return fail(refusal.error, reasonText(filePath, refusal.text), refusal.detail);
    // A copy that changed after the verifier was asked, or was cut short or
    // emptied without a loss the proof sees, is not what was proven.
    if (!plausible || !sameCopy(copy.fd, copyName, proved))
        return fail(CopyRefused, reasonText(filePath, copyRefusedText()));
    const auto replaceFailed = [&](const QString &detail) {
        return fail(ReplaceFailed,
                    reasonText(filePath, GetString(61188, QStringLiteral("Die Datei kann nicht "
                                                                         "ersetzt werden."))),
                    detail);
    };
    // Last looks before the swap: the writing helper holds the copy no
    // more (first: once it let go, a change it made shows in the time of
    // change), the copy and the file are as proven.
    if (helperMayHold(copy.fd, helper->processId(), proved))
        return fail(CopyRefused,
                    reasonText(filePath,
                               GetString(61361, QStringLiteral("Das Hilfsprogramm, das den Tag "
                                                               "schrieb, hält die Kopie noch offen "
                                                               "und könnte sie weiter verändern; "
                                                               "die Datei bleibt, wie sie ist."))));
    if (!sameCopy(copy.fd, copyName, proved))
        return fail(CopyRefused, reasonText(filePath, copyRefusedText()));
    if (!(FileStamp::of(target) == read))
        return changed();
    StopPoint::reach("tagwrite.proven");
    // The file the swap puts at the copy's name is recorded first: a kill
    // right after the swap leaves it to the next start to remove.
    if (!asideRecorded) {
        const QByteArray aside = identityOf(-1, targetName);
        QString why;
        if (aside.isEmpty())
            return replaceFailed(
                QStringLiteral("the file is no longer a regular file of one name"));
        if (!CopyRecord::instance().putAside(copyPath, folderDevice, aside, target, why))
            return replaceFailed(why);
    }
    switch (replaceWith(copyName, targetName, read, copy.fd)) {
    case Replaced::Done:
        break;
    case Replaced::Changed:
        return changed();
    case Replaced::NotCopy:
        return fail(CopyRefused, reasonText(filePath, copyRefusedText()));
    case Replaced::Swapped: {
        // What lies at either name is left to the user.
        const int cause = errno;
        CopyRecord::instance().taken(copyPath);
        ::close(std::exchange(copy.fd, -1));
        return fail(ReplaceFailed,
                    reasonText(filePath, GetString(61220, QStringLiteral("An die Stelle der Kopie "
                                                                         "mit dem neuen Tag wurde "
                                                                         "eine andere Datei "
                                                                         "gesetzt, und die Datei "
                                                                         "konnte nicht "
                                                                         "zurückgetauscht werden; "
                                                                         "sie liegt unter %1."))
                                             .arg(QDir::toNativeSeparators(copyPath))),
                    systemError(cause));
    }
    case Replaced::Failed:
        return replaceFailed(systemError(errno));
    case Replaced::Stuck: {
        // Neither name is touched again: the user finds both, and the next
        // start leaves the changed file at the copy's name alone.
        const int cause = errno;
        CopyRecord::instance().taken(copyPath);
        ::close(std::exchange(copy.fd, -1));
        written = true;
        return fail(ReplaceFailed,
                    reasonText(filePath, GetString(61213, QStringLiteral("Die Datei wurde "
                                                                         "verändert, während "
                                                                         "ihr Tag geschrieben "
                                                                         "wurde, und bekam "
                                                                         "doch den neuen Tag; "
                                                                         "die veränderte "
                                                                         "Fassung liegt unter "
                                                                         "%1."))
                                             .arg(QDir::toNativeSeparators(copyPath))),
                    systemError(cause));
    }
    }
    // The copy took the file's name: nothing is left to remove.
    ::close(std::exchange(copy.fd, -1));
    StopPoint::reach("tagwrite.renamed");
    const QString folder = targetInfo.absolutePath();
    if (t_runFolders) {
        if (!t_runFolders->contains(folder))
            t_runFolders->append(folder);
        return true;
    }
    QString why;
    if (!FileSync::syncPath(folder, true, why))
        errorDetail = QStringLiteral("the folder did not reach the disk: ") + why;
    return true;
}

// The write prepared ahead for the file of filePath, taken when it is for
// these fields and the file is as it was then; one of the same file that
// does not fit goes (its copy removed): a file is in one write at a time.
std::unique_ptr<PendingWrite> takeAhead(const QString &filePath, const AudioTagFields &fields)
{
    if (!t_ahead ||
        (t_ahead->filePath != filePath &&
         (t_ahead->target.isEmpty() || QFileInfo(filePath).canonicalFilePath() != t_ahead->target)))
        return nullptr;
    std::unique_ptr<PendingWrite> ahead = std::move(t_ahead);
    if (ahead->filePath != filePath || ahead->fields != fields ||
        FileStamp::of(ahead->target.isEmpty() ? filePath : ahead->target) != ahead->read)
        return nullptr;
    return ahead;
}

} // namespace

bool AudioTagWriter::mayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode,
                                   uid_t user)
{
    if (linkOwner == user || linkOwner == 0)
        return true;
    return (folderOwner == user || folderOwner == 0) && (folderMode & (S_IWGRP | S_IWOTH)) == 0;
}

void AudioTagWriter::removeLeftoverCopies()
{
    const QDir folder(recordFolder());
    const QStringList names = folder.entryList({RecordPrefix + QLatin1Char('*') + RecordSuffix},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString file = folder.filePath(name);
        QString why;
        // Never a FIFO or a link put there, never waited for: a record
        // whose process still runs is held.
        const int fd = BoundedRead::openOwnFile(file, O_RDWR, why);
        if (fd < 0)
            continue;
        struct stat st;
        if (lockedHere(fd) && ::fstat(fd, &st) == 0 && st.st_nlink > 0 && settleRecord(fd))
            ::unlink(QFile::encodeName(file).constData());
        ::close(fd);
    }
}

AudioTagWriter::Run::Run()
{
    if (!t_runFolders) {
        t_runFolders = new QStringList;
        m_owner = true;
    }
}

AudioTagWriter::Run::~Run()
{
    if (!m_owner)
        return;
    finish();
    t_whileSyncing = {};
    delete std::exchange(t_runFolders, nullptr);
}

bool AudioTagWriter::Run::finish(QString *why, QString *failedFolder, int *error)
{
    if (!m_owner)
        return true;
    // A write prepared ahead and not reached goes, its file untouched.
    t_ahead.reset();
    Closer::instance().drain();
    const QStringList folders = std::exchange(*t_runFolders, QStringList());
    bool ok = true;
    for (const QString &folder : folders) {
        QString reason;
        if (!FileSync::syncPath(folder, true, reason)) {
            const int cause = errno;
            if (why && ok)
                *why = folder + QStringLiteral(": ") + reason;
            if (failedFolder && ok)
                *failedFolder = folder;
            if (error && ok)
                *error = cause;
            ok = false;
        }
    }
    // The renames are on the disk: the groups' lines are no longer needed.
    CopyRecord::instance().dropGroups();
    return ok;
}

void AudioTagWriter::Run::whileNextSyncs(std::function<void()> work)
{
    if (t_runFolders)
        t_whileSyncing = std::move(work);
}

void AudioTagWriter::Run::writeAhead(const QString &filePath, const AudioTagFields &fields)
{
    if (!t_runFolders)
        return;
    t_ahead.reset();
    // The file whose copy syncs now is written at its own turn.
    if (t_inHand && (filePath == *t_inHand || QFileInfo(filePath).canonicalFilePath() == *t_inHand))
        return;
    auto ahead = std::make_unique<PendingWrite>(filePath, fields);
    // A write that failed keeps its reason for its turn, and nothing else.
    if (!ahead->prepare())
        ahead->settle();
    t_ahead = std::move(ahead);
}

bool AudioTagWriter::write(const QString &filePath, const AudioTagFields &fields)
{
    std::unique_ptr<PendingWrite> pending = takeAhead(filePath, fields);
    if (!pending) {
        pending = std::make_unique<PendingWrite>(filePath, fields);
        pending->prepare();
    }
    const bool done = pending->prepared && pending->complete();
    pending->settle();
    m_error = pending->error;
    m_errorText = pending->errorText;
    m_errorDetail = pending->errorDetail;
    m_written = pending->written;
    return done;
}
