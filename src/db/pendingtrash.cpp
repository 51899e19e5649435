#include "db/pendingtrash.h"

#include "db/sqlitelayer.h"
#include "platform/appfolders.h"
#include "platform/boundedread.h"
#include "platform/driveidentity.h"
#include "platform/filesync.h"
#include "platform/programlock.h"
#include "platform/services.h"
#include "platform/settingsstore.h"
#include "platform/trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace PendingTrash {

namespace {

// A list larger than this is no list of this program's (a delete of a
// hundred thousand entries writes some 30 MB).
constexpr qint64 ListBytes = 256 * BoundedRead::MiB;

// The two tables whose entries have files.
const QStringList FileTables = {QStringLiteral("tblAudioMain"), QStringLiteral("tblVideoMain")};

QString cleanPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString catalogueFile(const QSqlDatabase &db)
{
    sqlite3 *h = SqliteLayer::handle(db);
    const char *name = h ? sqlite3_db_filename(h, "main") : nullptr;
    if (!name || !*name)
        return QString();
    return QFile::decodeName(name);
}

// The identity of a file as the list keeps it: inode, size and change
// time. A file deleted and written again may get the same inode and size;
// its change time is that of the new writing. On a file system that makes
// its inode numbers up at each mount (FAT, exFAT: its drive's identity
// says so) it is what that file system keeps: size and modification time
// (with the path, the name). Empty when it is no regular file (a folder, a
// link, a device) or cannot be looked at.
QJsonObject identityOf(const QString &path, const QString &drive)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    if (!DriveIdentity::keepsInodes(drive))
        return {{QStringLiteral("size"), qint64(st.st_size)},
                {QStringLiteral("modified"),
                 QStringLiteral("%1.%2")
                     .arg(qlonglong(st.st_mtim.tv_sec))
                     .arg(qlonglong(st.st_mtim.tv_nsec), 9, 10, QLatin1Char('0'))}};
    return {{QStringLiteral("inode"), QString::number(qulonglong(st.st_ino))},
            {QStringLiteral("size"), qint64(st.st_size)},
            {QStringLiteral("changed"),
             QStringLiteral("%1.%2")
                 .arg(qlonglong(st.st_ctim.tv_sec))
                 .arg(qlonglong(st.st_ctim.tv_nsec), 9, 10, QLatin1Char('0'))}};
}

// The device of a file's folder, as the list keeps it with the item: a
// file is looked for only in a folder on that device. (A folder's device is
// the one its files are listed and removed on; a file's own may differ, on
// an overlay of file systems.) Empty when the folder cannot be looked at.
QString folderDevice(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return QString();
    return QString::number(qulonglong(st.st_dev));
}

// The identity of the file system of a file's folder that survives a
// replug (DriveIdentity), looked up once per folder in a run: cache holds
// what was found, by device and folder (a mount of a subfolder is known
// apart from the file system it shows).
using Drives = std::map<QString, QString>;

QString folderDrive(const QString &path, const QString &device, Drives *cache)
{
    if (device.isEmpty())
        return QString();
    const QString folder = QFileInfo(path).absolutePath();
    const QString key = device + QChar(0) + folder;
    if (cache) {
        const auto it = cache->find(key);
        if (it != cache->end())
            return it->second;
    }
    const QString drive = DriveIdentity::of(folder);
    if (cache)
        cache->emplace(key, drive);
    return drive;
}

// Where a listed file is as far as can be seen now. Its folder must answer
// from the file system it was listed on: known by its identity where it
// had one when listed (a drive plugged in again answers from another
// device number), else by its device. One that answers from another (the
// empty mount point of a drive that is not mounted, another drive mounted
// there) or not at all (missing) proves nothing, nor does a look into it
// that is refused (no right to read it).
enum class Presence { There, Gone, Unknown };

Presence presenceOf(const QString &path, const QString &listedDevice, const QString &listedDrive,
                    Drives &drives)
{
    const QString device = folderDevice(path);
    if (device.isEmpty())
        return Presence::Unknown;
    if (!listedDrive.isEmpty()) {
        if (folderDrive(path, device, &drives) != listedDrive)
            return Presence::Unknown;
    } else if (!listedDevice.isEmpty() && device != listedDevice) {
        // Lists of earlier versions name no device.
        return Presence::Unknown;
    }
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return Presence::There;
    return errno == ENOENT ? Presence::Gone : Presence::Unknown;
}

bool sameIdentity(const QJsonObject &listed, const QJsonObject &now)
{
    if (now.isEmpty())
        return false;
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        if (listed.value(it.key()) != it.value())
            return false;
    }
    return true;
}

bool isBelow(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = cleanPath(folder) + QLatin1Char('/');
    return cleanPath(path).startsWith(root);
}

// Files of the program itself: the catalogue with everything named after it
// beside it, any database, the program's data and settings folders.
bool isProgramFile(const QString &path, const QString &catalogue)
{
    const QFileInfo info(path);
    const QFileInfo cat(catalogue);
    if (info.absolutePath() == cat.absolutePath() && info.fileName().startsWith(cat.fileName()))
        return true;
    if (isBelow(path, AppFolders::commonDataFolder()) ||
        isBelow(path, IniSettingsStore::defaultRoot()))
        return true;
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3", 16);
}

// The list: a first line that names the catalogue, then one line for each
// item, each a JSON object. Items are added at the end as a run goes; a
// last line that a kill cut short (no line end) is no item.
QByteArray headerLine(const QString &catalogue)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("catalogue"), catalogue}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

QByteArray itemLine(const QJsonObject &item)
{
    return QJsonDocument(item).toJson(QJsonDocument::Compact) + '\n';
}

// Replaces the list with these items, through a temporary file that reaches
// the disk before it takes the name (QSaveFile).
bool writeList(const QString &file, const QString &catalogue, const QList<QJsonObject> &items,
               QString &error)
{
    QByteArray text = headerLine(catalogue);
    for (const QJsonObject &item : items)
        text += itemLine(item);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        error = file + QStringLiteral(": ") + out.errorString();
        return false;
    }
    return true;
}

// Reads the list: false when it cannot be read or is not a list (then
// nothing of it is followed).
bool readList(const QString &file, QString &catalogue, QList<QJsonObject> &items)
{
    QByteArray text;
    if (BoundedRead::readOwnFile(file, ListBytes, text) != BoundedRead::OwnFile::Read)
        return false;
    QList<QByteArray> lines = text.split('\n');
    // What follows the last line end is a line being added when the
    // process was killed.
    lines.removeLast();
    if (lines.isEmpty())
        return false;
    QJsonParseError parsed;
    const QJsonObject header = QJsonDocument::fromJson(lines.takeFirst(), &parsed).object();
    if (parsed.error != QJsonParseError::NoError ||
        !header.value(QStringLiteral("catalogue")).isString())
        return false;
    catalogue = header.value(QStringLiteral("catalogue")).toString();
    for (const QByteArray &line : std::as_const(lines)) {
        const QJsonDocument doc = QJsonDocument::fromJson(line, &parsed);
        // A line cut short (a kill, a full disk), which the next item's
        // line break ended, names nothing: it is passed over, not the
        // whole list.
        if (parsed.error != QJsonParseError::NoError)
            continue;
        if (!doc.isObject() ||
            !FileTables.contains(doc.object().value(QStringLiteral("table")).toString()))
            return false;
        items << doc.object();
    }
    return true;
}

// What tells the items of a list apart.
QString itemKey(const QString &table, const QString &id, const QString &path, const QString &note)
{
    return QStringList{table, id, path, note}.join(QChar(0));
}

QString itemKey(const QJsonObject &o)
{
    return itemKey(
        o.value(QStringLiteral("table")).toString(), o.value(QStringLiteral("id")).toString(),
        o.value(QStringLiteral("path")).toString(), o.value(QStringLiteral("note")).toString());
}

// Keeps a list that is not followed under a name of its own beside it.
QString keepAside(const QString &file)
{
    const QString base =
        file + QStringLiteral(".kept-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside) && n < 1000; ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    // rename(2) alone: whatever lies there is never opened to be copied.
    return ::rename(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) == 0
               ? aside
               : QString();
}

struct Held
{
    std::unique_ptr<ProgramLock> lock;
    int count = 0;
    // The identities of the drives of the files listed while the lock is
    // held, by folder: a run lists many files of one folder.
    Drives drives;
    // The list as add() keeps it open while the lock is held (a run adds
    // thousands of items), and whether it ends with a whole line then.
    int fd = -1;
    bool whole = false;

    Held() = default;
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    ~Held()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::map<QString, Held> &held()
{
    static std::map<QString, Held> h;
    return h;
}

// Closes the list that add() keeps open: it is replaced or removed now.
void forgetOpen(const QString &file)
{
    const auto it = held().find(file);
    if (it != held().end() && it->second.fd >= 0) {
        ::close(it->second.fd);
        it->second.fd = -1;
    }
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

QString listFile(const QSqlDatabase &db)
{
    const QString catalogue = catalogueFile(db);
    return catalogue.isEmpty() ? QString() : catalogue + QStringLiteral("-trash");
}

bool lock(const QSqlDatabase &db, int wait, QString *why)
{
    const QString file = listFile(db);
    if (file.isEmpty())
        return false;
    Held &h = held()[file];
    if (h.count > 0) {
        ++h.count;
        return true;
    }
    h.lock = std::make_unique<ProgramLock>(
        file + QStringLiteral(".lock"),
        GetString(23277, QStringLiteral("Solange sie dort liegt, werden die Dateien gelöschter "
                                        "Einträge dieses Katalogs nicht in den Papierkorb "
                                        "verschoben, und Einträge können nicht mit ihren "
                                        "Dateien gelöscht werden.")));
    // A caller that gives why tells the user itself, in one message with
    // what it could not do.
    QString untold;
    if (why ? !h.lock->tryLock(wait, untold) : !h.lock->tryLock(wait)) {
        if (why)
            *why = untold.isEmpty() ? h.lock->reason() : untold;
        held().erase(file);
        return false;
    }
    h.count = 1;
    return true;
}

void unlock(const QSqlDatabase &db)
{
    const QString file = listFile(db);
    const auto it = held().find(file);
    if (it == held().end())
        return;
    if (--it->second.count <= 0)
        held().erase(it);
}

Listing listingOf(const QSqlDatabase &db)
{
    const QString file = listFile(db);
    return file.isEmpty() ? Listing() : Listing{file, cleanPath(catalogueFile(db))};
}

bool add(const QSqlDatabase &db, const QString &table, const Item &item, QString &error)
{
    return add(listingOf(db), table, item, error);
}

bool add(const Listing &list, const QString &table, const Item &item, QString &error)
{
    const QString &file = list.file;
    if (file.isEmpty()) {
        error = QStringLiteral("the catalogue has no file");
        return false;
    }
    const QString device = folderDevice(item.path);
    const auto holder = held().find(file);
    const QString drive =
        folderDrive(item.path, device, holder != held().end() ? &holder->second.drives : nullptr);
    QJsonObject o = identityOf(item.path, drive);
    if (!device.isEmpty())
        o.insert(QStringLiteral("device"), device);
    if (!drive.isEmpty())
        o.insert(QStringLiteral("drive"), drive);
    o.insert(QStringLiteral("table"), table);
    o.insert(QStringLiteral("id"), item.id);
    o.insert(QStringLiteral("path"), item.path);
    o.insert(QStringLiteral("note"), item.note);
    QByteArray text = itemLine(o);
    Held *keep = holder != held().end() ? &holder->second : nullptr;
    const auto failed = [&](int fd, const QString &why) {
        error = file + QStringLiteral(": ") + why;
        if (keep && keep->fd == fd)
            keep->fd = -1;
        if (fd >= 0)
            ::close(fd);
        return false;
    };
    int fd = keep ? keep->fd : -1;
    if (fd < 0 || !keep->whole) {
        if (fd < 0) {
            // Opened as the opening reads it: a FIFO put in its place never
            // holds the delete up.
            QString why;
            fd = BoundedRead::openOwnFile(file, O_RDWR | O_APPEND | O_CREAT, why);
            if (fd < 0)
                return failed(fd, why);
        }
        struct stat st;
        char last = '\n';
        if (::fstat(fd, &st) != 0 || (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1))
            return failed(fd, QString::fromLocal8Bit(std::strerror(errno)));
        if (st.st_size == 0)
            text.prepend(headerLine(list.catalogue));
        else if (last != '\n')
            // A line cut short by a kill ends here, so that it stays one line.
            text.prepend('\n');
    }
    if (!FileSync::writeAll(fd, text))
        return failed(fd, QString::fromLocal8Bit(std::strerror(errno)));
    if (!keep) {
        ::close(fd);
        return true;
    }
    keep->fd = fd;
    keep->whole = true;
    return true;
}

bool sync(const QSqlDatabase &db, QString &error)
{
    const QString file = listFile(db);
    QString why;
    const int fd = BoundedRead::openOwnFile(file, O_RDONLY, why);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (!ok)
        why = fd < 0 ? why : QString::fromLocal8Bit(std::strerror(errno));
    // The items were written to the list as add() keeps it open: it must
    // still be the file of that name.
    const auto holder = held().find(file);
    struct stat named, written;
    if (ok && holder != held().end() && holder->second.fd >= 0 &&
        (::fstat(fd, &named) != 0 || ::fstat(holder->second.fd, &written) != 0 ||
         !sameFile(named, written))) {
        ok = false;
        why = QString::fromLocal8Bit(std::strerror(ESTALE));
    }
    if (!ok)
        error = file + QStringLiteral(": ") + why;
    if (fd >= 0)
        ::close(fd);
    // The list's name in its folder reaches the disk too.
    const int dir = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ok;
}

void done(const QSqlDatabase &db, const QString &table, const QList<Item> &items)
{
    const QString file = listFile(db);
    QString catalogue;
    QList<QJsonObject> listed;
    if (file.isEmpty() || !readList(file, catalogue, listed))
        return;
    QSet<QString> finished;
    finished.reserve(items.size());
    for (const Item &item : items)
        finished.insert(itemKey(table, item.id, item.path, item.note));
    QList<QJsonObject> left;
    for (const QJsonObject &o : std::as_const(listed)) {
        if (!finished.contains(itemKey(o)))
            left << o;
    }
    QString ignored;
    if (left.size() < listed.size())
        forgetOpen(file);
    if (left.isEmpty())
        QFile::remove(file);
    else if (left.size() < listed.size())
        writeList(file, catalogue, left, ignored);
}

Outcome complete(const QSqlDatabase &db)
{
    Outcome outcome;
    const QString file = listFile(db);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return outcome;
    // Another running copy is still making the commit of this list.
    if (!lock(db, 0))
        return outcome;
    const auto release = qScopeGuard([&db] { unlock(db); });
    const QString catalogue = cleanPath(catalogueFile(db));
    QString listedCatalogue;
    QList<QJsonObject> items;
    // Only a list written for this catalogue, about the two tables with
    // files, is followed.
    forgetOpen(file);
    if (!readList(file, listedCatalogue, items) || listedCatalogue != catalogue) {
        outcome.keptAside = keepAside(file);
        if (outcome.keptAside.isEmpty())
            outcome.keptAside = file;
        return outcome;
    }
    QList<QJsonObject> kept;
    std::map<QString, QSqlQuery> present;
    QSqlQuery named(db);
    bool canAsk = named.prepare(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM tblAudioMain WHERE Dateipfad = ?) + "
                       "(SELECT COUNT(*) FROM tblVideoMain WHERE Dateipfad = ?)"));
    for (const QString &table : FileTables) {
        QSqlQuery q(db);
        canAsk = q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE ID = ?").arg(table)) &&
                 canAsk;
        present.emplace(table, std::move(q));
    }
    // The files to move, each with the note it had taken.
    QStringList toMove;
    Drives drives;
    for (const QJsonObject &o : std::as_const(items)) {
        const Item item{o.value(QStringLiteral("id")).toString(),
                        o.value(QStringLiteral("path")).toString(),
                        o.value(QStringLiteral("note")).toString()};
        if (item.path.isEmpty())
            continue;
        QSqlQuery &row = present.at(o.value(QStringLiteral("table")).toString());
        row.bindValue(0, item.id);
        if (!canAsk || !row.exec() || !row.next()) {
            kept.append(o);
            continue;
        }
        const bool rowThere = row.value(0).toLongLong() > 0;
        row.finish();
        const Presence presence =
            presenceOf(item.path, o.value(QStringLiteral("device")).toString(),
                       o.value(QStringLiteral("drive")).toString(), drives);
        // Unreachable now, the item stays listed, with the note it took,
        // for the time its file can be moved or its note dropped.
        if (presence == Presence::Unknown) {
            kept.append(o);
            if (!rowThere)
                outcome.unreachable << item.path;
            continue;
        }
        // A note taken for a file that is not moved now goes; the note of a
        // file in the trash stays with it.
        Trash::dropLeftNote(item.path, item.note);
        // A row that is there was not deleted: its file stays with it.
        // Gone from its folder on its device: moved already.
        if (rowThere || presence == Presence::Gone)
            continue;
        if (!sameIdentity(o, identityOf(item.path, o.value(QStringLiteral("drive")).toString())) ||
            isProgramFile(item.path, catalogue)) {
            outcome.refused << item.path;
            continue;
        }
        named.bindValue(0, item.path);
        named.bindValue(1, item.path);
        if (!named.exec() || !named.next()) {
            kept.append(o);
            continue;
        }
        const bool stillNamed = named.value(0).toLongLong() > 0;
        named.finish();
        if (stillNamed) {
            outcome.refused << item.path;
            continue;
        }
        toMove << item.path;
    }
    // Every note reaches the disk before the first file moves.
    QList<Trash::Place> places;
    for (const QString &path : std::as_const(toMove)) {
        const Trash::Place place = Trash::reserve(path);
        if (!place.isValid()) {
            outcome.notMoved << path;
            outcome.leftAt << QString();
        }
        places << place;
    }
    const bool synced = Trash::sync(places);
    QList<Trash::Place> moved;
    for (const Trash::Place &place : std::as_const(places)) {
        if (!place.isValid())
            continue;
        if (synced && Trash::moveReserved(place)) {
            moved << place;
        } else {
            Trash::release(place);
            outcome.notMoved << place.path;
            outcome.leftAt << QString();
        }
    }
    // The moves reach the disk before the list that names them goes; if
    // they cannot, the list stays for the next completion.
    if (!Trash::syncMoved(moved))
        return outcome;
    QString ignored;
    if (kept.isEmpty())
        QFile::remove(file);
    else
        writeList(file, catalogue, kept, ignored);
    return outcome;
}

void tellLeftAlone(const Outcome &outcome)
{
    QStringList parts;
    if (!outcome.keptAside.isEmpty()) {
        parts << GetString(23166, QStringLiteral("Die Liste der Dateien, die nach einem "
                                                 "unterbrochenen Löschen in den Papierkorb "
                                                 "gehören, konnte nicht gelesen werden oder "
                                                 "gehört zu einer anderen Datenbank. Keine "
                                                 "Datei wurde verschoben; die Liste liegt jetzt "
                                                 "hier:")) +
                     QLatin1Char(' ') + QDir::toNativeSeparators(outcome.keptAside);
    }
    if (!outcome.refused.isEmpty()) {
        parts << GetString(23167, QStringLiteral("Diese Dateien standen auf der Liste eines "
                                                 "unterbrochenen Löschens und wurden nicht in "
                                                 "den Papierkorb verschoben: Jede ist nicht mehr "
                                                 "die Datei, die gelistet wurde (sie wurde "
                                                 "seitdem geändert oder ersetzt), oder ein "
                                                 "Eintrag nennt sie noch, oder sie gehört zum "
                                                 "Programm:"))
              << MessageService::list(outcome.refused.size(), [&outcome](qsizetype i) {
                     return QDir::toNativeSeparators(outcome.refused.at(i));
                 });
    }
    // Told once per run: each opening and each delete with files finds
    // them listed again until their drive or folder can be reached.
    static QSet<QString> toldUnreachable;
    QStringList unreachable;
    for (const QString &path : outcome.unreachable) {
        if (!toldUnreachable.contains(path))
            unreachable << path;
    }
    if (!unreachable.isEmpty()) {
        for (const QString &path : std::as_const(unreachable))
            toldUnreachable.insert(path);
        parts << GetString(23293, QStringLiteral("Diese Dateien gelöschter Einträge sind jetzt "
                                                 "nicht zu erreichen (ihr Laufwerk ist nicht "
                                                 "eingehängt, oder ihr Ordner kann nicht "
                                                 "gelesen werden). Sie bleiben vorgemerkt und "
                                                 "werden in den Papierkorb verschoben, sobald "
                                                 "Tavlin sie wieder erreicht:"))
              << MessageService::list(unreachable.size(), [&unreachable](qsizetype i) {
                     return QDir::toNativeSeparators(unreachable.at(i));
                 });
    }
    if (!parts.isEmpty())
        Services::messages().show(MessageService::join(parts), MessageService::Icon::Warning);
}

} // namespace PendingTrash
