#include "platform/trash.h"

#include "platform/filesync.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Trash {

namespace {

// The folder name below top, made when missing (only that level); empty
// when it is no folder afterwards.
QString folderIn(const QString &top, const QString &name)
{
    const QString path = QDir(top).filePath(name);
    if (QDir(top).mkdir(name))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(path).isDir() ? path : QString();
}

bool isStickyFolder(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_mode & S_ISVTX);
}

bool deviceOf(const QString &path, dev_t &device)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = st.st_dev;
    return true;
}

// The trash QFile::moveToTrash picks for a file of the folder (absolute),
// by the same rules. A folder on the home's device is spared the look at
// the mounts (that is what costs most).
QString trashFolderFor(const QString &folder)
{
    dev_t file = 0;
    dev_t home = 0;
    const bool onHomeDevice =
        deviceOf(folder, file) && deviceOf(QDir::homePath(), home) && file == home;
    if (!onHomeDevice) {
        const QStorageInfo source(folder);
        if (source.isValid() && source != QStorageInfo(QDir::home())) {
            const QString uid = QString::number(::getuid());
            const QString shared = QDir(source.rootPath()).filePath(QStringLiteral(".Trash"));
            QString trash;
            if (isStickyFolder(shared))
                trash = folderIn(shared, uid);
            if (trash.isEmpty())
                trash = folderIn(source.rootPath(), QStringLiteral(".Trash-") + uid);
            if (!trash.isEmpty())
                return trash;
        }
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : folderIn(data, QStringLiteral("Trash"));
}

// A rename works only within one file system.
bool sameDevice(const QString &a, const QString &b)
{
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

bool writableFolder(const QString &path)
{
    return !path.isEmpty() && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

// Writes the whole note to a file that is made now (or emptied when
// reuse) and checks that it reached the file system; the file is removed
// when any of that fails.
bool writeNote(const QString &info, const QByteArray &text, bool reuse)
{
    const QByteArray name = QFile::encodeName(info);
    const int flags = O_WRONLY | O_CLOEXEC | (reuse ? O_TRUNC : O_CREAT | O_EXCL);
    const int fd = ::open(name.constData(), flags, 0600);
    if (fd < 0)
        return false;
    const bool written = FileSync::writeAll(fd, text);
    // The note starts on its way to the disk now: the sync before the
    // commit then only waits for it.
    if (written)
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    // Some file systems report a full disk only when the file is closed.
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return true;
    ::unlink(name.constData());
    return false;
}

// How the files are waited for: whole (fsync: contents and the file's own
// bookkeeping, each on its own reaching the disk), or their contents only
// (their pages written out, without waiting for the disk's cache).
enum class Wait { Whole, Contents };

// Waits for the files, a few waiters side by side (none beside the caller
// for a handful). False when one could not be opened or written.
bool syncFiles(const QList<QByteArray> &files, Wait how)
{
    constexpr qsizetype Waiters = 8;
    constexpr qsizetype FilesPerWaiter = 8;
    std::atomic<qsizetype> next{0};
    std::atomic<bool> ok{true};
    const auto wait = [&] {
        for (qsizetype i = next++; i < files.size(); i = next++) {
            const int fd = ::open(files.at(i).constData(), O_RDONLY | O_CLOEXEC);
            const bool written =
                fd >= 0 &&
                (how == Wait::Whole
                     ? ::fsync(fd) == 0
                     : ::sync_file_range(fd, 0, 0,
                                         SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                             SYNC_FILE_RANGE_WAIT_AFTER) == 0);
            if (!written)
                ok = false;
            if (fd >= 0)
                ::close(fd);
        }
    };
    std::vector<std::thread> others;
    const qsizetype extra = qMin(Waiters - 1, files.size() / FilesPerWaiter);
    for (qsizetype k = 0; k < extra; ++k) {
        try {
            others.emplace_back(wait);
        } catch (const std::system_error &) {
            // No thread to be had: the others and the caller wait for all.
            break;
        }
    }
    wait();
    for (std::thread &t : others)
        t.join();
    return ok;
}

// Whether the folder's file system writes its changes through a journal
// that takes them in order (ext3 and ext4 with their journal, XFS): a sync
// of one change there waits for every change made before it.
bool journalKeepsOrder(const QString &folder)
{
    constexpr unsigned long Ext = 0xEF53; // ext2, ext3 and ext4 share it
    constexpr unsigned long Xfs = 0x58465342;
    struct statfs fs
    {
    };
    struct stat st
    {
    };
    const QByteArray name = QFile::encodeName(folder);
    if (::statfs(name.constData(), &fs) != 0 || ::stat(name.constData(), &st) != 0)
        return false;
    if (static_cast<unsigned long>(fs.f_type) == Xfs)
        return true;
    if (static_cast<unsigned long>(fs.f_type) != Ext)
        return false;
    // An ext file system made (or mounted) without a journal has none: the
    // system names its journal's task, or "<none>".
    const QString device =
        QFileInfo(
            QStringLiteral("/sys/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev)))
            .canonicalFilePath();
    QFile task(QStringLiteral("/sys/fs/ext4/%1/journal_task").arg(QFileInfo(device).fileName()));
    if (device.isEmpty() || !task.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = task.readAll().trimmed();
    return !text.isEmpty() && text != "<none>";
}

// Makes a change of the folder (its times) and syncs it: on a file system
// of journalKeepsOrder, everything written before reaches the disk with it.
bool syncAfterAll(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::futimens(fd, nullptr) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The notes of places taken and not yet moved to or given back: two
// entries naming one file take two places.
QSet<QString> &heldNotes()
{
    static QSet<QString> notes;
    return notes;
}
QMutex heldNotesLock;

// A note in "info" that no file in "files" belongs to and that was left by
// a move of this very file which did not end: empty (killed while it was
// written) or naming the file (killed before the rename).
bool leftByThisFile(const QString &info, const QString &inFiles, const QByteArray &pathLine)
{
    if (heldNotes().contains(info))
        return false;
    const QFileInfo note(info);
    if (!note.isFile() || note.isSymLink() || QFileInfo::exists(inFiles) ||
        QFileInfo(inFiles).isSymLink())
        return false;
    if (note.size() == 0)
        return true;
    if (note.size() > 64 * 1024)
        return false;
    QFile in(info);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = in.readAll().split('\n');
    return lines.contains(pathLine);
}

// Whether anything is there under the name, a link that leads nowhere
// included.
bool present(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The trash for files of the folder (absolute) when canMove's checks of
// the folder pass, else empty.
QString checkedTrashFor(const QString &folder)
{
    const QString trash = trashFolderFor(folder);
    if (trash.isEmpty())
        return QString();
    const QString files = folderIn(trash, QStringLiteral("files"));
    const bool usable = writableFolder(files) &&
                        writableFolder(folderIn(trash, QStringLiteral("info"))) &&
                        writableFolder(folder) && sameDevice(folder, files);
    return usable ? trash : QString();
}

} // namespace

QString FolderChecks::trashFor(const QString &folder)
{
    auto it = m_trashOf.constFind(folder);
    if (it == m_trashOf.constEnd())
        it = m_trashOf.insert(folder, checkedTrashFor(folder));
    return *it;
}

bool canMove(const QString &path)
{
    const QFileInfo file(path);
    return present(path) && !checkedTrashFor(file.absolutePath()).isEmpty();
}

Place reserve(const QString &path, const std::function<bool(const Place &)> &beforeNote,
              FolderChecks *checks)
{
    const QFileInfo file(path);
    if (!present(path))
        return {};
    const QString folder = file.absolutePath();
    const QString trash = checks ? checks->trashFor(folder) : checkedTrashFor(folder);
    if (trash.isEmpty())
        return {};
    const QString absolute = file.absoluteFilePath();
    const QString files = QDir(trash).filePath(QStringLiteral("files"));
    const QString infoFolder = QDir(trash).filePath(QStringLiteral("info"));
    const QByteArray pathLine = "Path=" + QUrl::toPercentEncoding(absolute, "/");
    const QByteArray note =
        "[Trash Info]\n" + pathLine + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toUtf8() +
        "\n";
    const QString stem = file.completeBaseName();
    const QString suffix = file.suffix();
    const QMutexLocker locked(&heldNotesLock);
    for (int n = 0; n < 10000; ++n) {
        QString name = file.fileName();
        if (n > 0) {
            name = stem + QLatin1Char('-') + QString::number(n).rightJustified(4, QLatin1Char('0'));
            if (!suffix.isEmpty())
                name += QLatin1Char('.') + suffix;
        }
        const QString inFiles = QDir(files).filePath(name);
        const QString info = QDir(infoFolder).filePath(name + QStringLiteral(".trashinfo"));
        // A name is free when neither its note nor its file is there; the
        // note of a killed move of this file is taken again.
        if (present(inFiles))
            continue;
        const bool reuse = present(info);
        if (reuse && !leftByThisFile(info, inFiles, pathLine))
            continue;
        if (beforeNote && !beforeNote(Place{absolute, inFiles, info}))
            return {};
        if (!writeNote(info, note, reuse)) {
            // Taken meanwhile by another program: the next name.
            if (!reuse && errno == EEXIST)
                continue;
            return {};
        }
        heldNotes().insert(info);
        return Place{absolute, inFiles, info};
    }
    return {};
}

bool moveReserved(const Place &place)
{
    if (!place.isValid())
        return false;
    if (::rename(QFile::encodeName(place.path).constData(),
                 QFile::encodeName(place.inTrash).constData()) != 0) {
        release(place);
        return false;
    }
    const QMutexLocker locked(&heldNotesLock);
    heldNotes().remove(place.info);
    return true;
}

bool syncMoved(const QList<Place> &moved)
{
    QSet<QString> folders;
    for (const Place &place : moved) {
        if (!place.isValid())
            continue;
        folders << QFileInfo(place.path).absolutePath() << QFileInfo(place.inTrash).absolutePath();
    }
    QList<QByteArray> each;
    each.reserve(folders.size());
    for (const QString &folder : std::as_const(folders))
        each << QFile::encodeName(folder);
    return syncFiles(each, Wait::Whole);
}

void release(const Place &place)
{
    if (!place.isValid())
        return;
    const QMutexLocker locked(&heldNotesLock);
    if (heldNotes().remove(place.info))
        QFile::remove(place.info);
}

bool sync(const QList<Place> &places)
{
    // Only what the places wrote reaches the disk: each note, then the
    // folders that list them up to the trash's own folder (either may be
    // new). A sync of the whole file system would wait for every other
    // program's writes on it too.
    QSet<QString> folders;
    // The folder that holds the trash, synced where it can be read.
    QSet<QString> above;
    // The notes by the "info" folder that lists them.
    QHash<QString, QList<QByteArray>> notesIn;
    for (const Place &place : places) {
        if (place.isValid())
            notesIn[QFileInfo(place.info).absolutePath()] << QFile::encodeName(place.info);
    }
    // Each note started on its way to the disk when it was written. On a
    // file system whose journal takes its changes in order, the notes are
    // waited for together: their contents are written out, then a change
    // of their folder made after all of them is synced, and its journal
    // carries every change before it (the notes' sizes and blocks, the new
    // names in "info" and the trash's folders) to the disk in one go.
    // Elsewhere each note is synced, and the folders that list them; the
    // waits run side by side, so that the disk takes several in one go. A
    // file each waiter is open at a time (a group may hold thousands).
    // The folders are waited for beside the notes: each sync stands for
    // what it names alone, so their order does not matter.
    bool ok = true;
    QList<QByteArray> each;
    for (auto it = notesIn.cbegin(); it != notesIn.cend(); ++it) {
        if (journalKeepsOrder(it.key()) && syncFiles(it.value(), Wait::Contents) &&
            syncAfterAll(it.key()))
            continue;
        each << it.value();
        const QString trash = QFileInfo(it.key()).absolutePath();
        folders << it.key() << trash;
        above << QFileInfo(trash).absolutePath();
    }
    for (const QString &folder : std::as_const(folders))
        each << QFile::encodeName(folder);
    ok = syncFiles(each, Wait::Whole) && ok;
    for (const QString &folder : std::as_const(above)) {
        const int fd =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return ok;
}

void dropLeftNote(const QString &path, const QString &info)
{
    const QFileInfo note(info);
    static const QString suffix = QStringLiteral(".trashinfo");
    if (info.isEmpty() || !note.fileName().endsWith(suffix) ||
        note.absoluteDir().dirName() != QLatin1String("info"))
        return;
    QDir trash = note.absoluteDir();
    trash.cdUp();
    const QString inFiles =
        trash.filePath(QStringLiteral("files/") + note.fileName().chopped(suffix.size()));
    const QByteArray pathLine =
        "Path=" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/");
    const QMutexLocker locked(&heldNotesLock);
    if (leftByThisFile(note.absoluteFilePath(), inFiles, pathLine))
        QFile::remove(note.absoluteFilePath());
}

bool moveFile(const QString &path, QString *leftAt)
{
    if (leftAt)
        leftAt->clear();
    const Place place = reserve(path);
    if (place.isValid() && !sync({place})) {
        release(place);
        return false;
    }
    return moveReserved(place);
}

} // namespace Trash
