#include "export/exportfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/appfolders.h"
#include "platform/boundedread.h"
#include "platform/filesync.h"
#include "platform/programlock.h"
#include "platform/services.h"
#include "platform/stoppoint.h"
#include "platform/writefailure.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace ExportFiles {

bool copyFolder(const QString &from, const QString &to)
{
    QDir source(from);
    if (!source.exists())
        return true;
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    const QFileInfoList entries =
        source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &e : entries) {
        const QString target = QDir(to).filePath(e.fileName());
        if (e.isSymLink())
            continue; // links in a template set are not followed
        if (e.isDir())
            ok = copyFolder(e.filePath(), target) && ok;
        else {
            QFile::remove(target);
            ok = QFile::copy(e.filePath(), target) && ok;
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther);
        }
    }
    return ok;
}

bool moveOver(const QString &from, const QString &to)
{
    // rename(2) replaces a file at the target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace ExportFiles

namespace SiteSwap {

namespace {

const QStringList DefaultSiteFolders = {QStringLiteral("Covers"), QStringLiteral("Resources"),
                                        QStringLiteral("Details")};

bool isPageName(const QString &file)
{
    return file.startsWith(QLatin1String("index"), Qt::CaseInsensitive) &&
           file.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

// The list of swaps under way. Each change is written whole through a
// temporary file and is on the disk, the folder's entry included, before
// the caller goes on.
QString pendingListPath()
{
    return QDir(AppFolders::commonDataFolder()).filePath(PendingListName);
}

QString listKey(const QString &target)
{
    return QDir::cleanPath(QFileInfo(target).absoluteFilePath());
}

// A list of a few folders; anything larger, or no regular file, is not the
// program's.
constexpr qint64 PendingListBytes = BoundedRead::MiB;

// The listed targets; read, when given, says how the list was read: NotOwn
// or NotReadable tell a list that lies there and cannot be read (it is then
// taken for an empty one, and the next change replaces it).
QStringList readPending(BoundedRead::OwnFile *read = nullptr)
{
    QByteArray text;
    const BoundedRead::OwnFile state =
        BoundedRead::readOwnFile(pendingListPath(), PendingListBytes, text);
    if (read)
        *read = state;
    QStringList targets;
    const QJsonArray list =
        QJsonDocument::fromJson(text).object().value(QStringLiteral("targets")).toArray();
    for (const QJsonValue &v : list) {
        const QString target = v.toString();
        if (QFileInfo(target).isAbsolute() && !targets.contains(target))
            targets << target;
    }
    return targets;
}

bool writePending(const QStringList &targets, QString &why)
{
    const QString path = pendingListPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (targets.isEmpty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            why = QStringLiteral("Cannot delete ") + path;
            return false;
        }
    } else {
        if (!AppFolders::makePrivateFolder(folder)) {
            why = QStringLiteral("Cannot create ") + folder;
            return false;
        }
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            why = WriteFailure::reason(f, errno);
            return false;
        }
        const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("targets"),
                                                           QJsonArray::fromStringList(targets)}})
                                    .toJson();
        f.write(text);
        if (!f.commit()) { // the file's bytes reach the disk before the rename
            why = WriteFailure::reason(f, errno);
            return false;
        }
    }
    return FileSync::syncPath(folder, true, why);
}

bool listTarget(const QString &target, QString &why)
{
    QStringList targets = readPending();
    const QString key = listKey(target);
    if (targets.contains(key))
        return true;
    targets << key;
    return writePending(targets, why);
}

void unlistTarget(const QString &target)
{
    QStringList targets = readPending();
    if (targets.removeAll(listKey(target)) == 0)
        return;
    QString why;
    writePending(targets, why); // a target left on the list is only looked at again
}

// Held while the list is read or changed and while a swap runs, so that
// the start of a second program never completes a swap that is still
// running. A holder that runs is waited for at most wait milliseconds;
// ProgramLock decides the rest.
class ListLock
{
public:
    explicit ListLock(int wait)
        : m_lock(pendingListPath() + QStringLiteral(".lock"),
                 GetString(23278, QStringLiteral("Solange sie dort liegt, werden unterbrochene "
                                                 "Exporte von Websites nicht abgeschlossen und "
                                                 "keine neuen Websites eingesetzt.")))
    {
        AppFolders::makePrivateFolder(QFileInfo(pendingListPath()).absolutePath());
        m_lock.tryLock(wait);
    }
    bool locked() const { return m_lock.isLocked(); }

private:
    ProgramLock m_lock;
};

// A swap waits this long for another program's swap to end.
constexpr int SwapWait = 60 * 1000;

struct Journal
{
    QString build; // folder name in the target
    QString aside; // folder name in the target
    QString phase; // "aside": old items moving out; "in": new items moving in
    QStringList folders;
    QByteArray token; // the build folder's marker names it too
};

bool writeJournal(const QString &target, const Journal &j)
{
    QSaveFile f(QDir(target).filePath(JournalName));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = "build=" + j.build.toUtf8() + "\naside=" + j.aside.toUtf8() +
                            "\nphase=" + j.phase.toUtf8() +
                            "\nfolders=" + j.folders.join(QLatin1Char('/')).toUtf8() +
                            "\ntoken=" + j.token + "\n";
    return f.write(text) == text.size() && f.commit();
}

bool readJournal(const QString &target, Journal &j)
{
    QByteArray text;
    if (BoundedRead::readOwnFile(QDir(target).filePath(JournalName), 64 * 1024, text) !=
        BoundedRead::OwnFile::Read)
        return false;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "build")
            j.build = value;
        else if (key == "aside")
            j.aside = value;
        else if (key == "phase")
            j.phase = value;
        else if (key == "folders")
            j.folders = value.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        else if (key == "token")
            j.token = line.mid(eq + 1);
    }
    // Only names of the export's own hidden folders are taken: a journal
    // can never make the swap move anything else.
    auto ownName = [](const QString &name, const QString &prefix) {
        return name.startsWith(prefix) && !name.contains(QLatin1Char('/')) &&
               name != QLatin1String(".") && name != QLatin1String("..");
    };
    for (const QString &folder : std::as_const(j.folders)) {
        if (!DefaultSiteFolders.contains(folder))
            return false;
    }
    return ownName(j.build, BuildPrefix) && ownName(j.aside, AsidePrefix) &&
           (j.phase == QLatin1String("aside") || j.phase == QLatin1String("in"));
}

// The old site's items in the target: its pages and site folders.
QStringList siteItems(const QString &target, const QStringList &folders)
{
    const QDir dir(target);
    QStringList items;
    for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isPageName(file))
            items << file;
    }
    for (const QString &folder : folders) {
        if (QFileInfo(dir.filePath(folder)).exists() || QFileInfo(dir.filePath(folder)).isSymLink())
            items << folder;
    }
    return items;
}

bool moveItem(const QString &from, const QString &to)
{
    if (!ExportFiles::moveOver(from, to))
        return false;
    StopPoint::reach("siteswap.item");
    return true;
}

// Old items aside: everything of the site in the target goes into aside.
bool moveAside(const QString &target, const QString &aside, const QStringList &folders)
{
    bool ok = true;
    for (const QString &item : siteItems(target, folders))
        ok = moveItem(QDir(target).filePath(item), QDir(aside).filePath(item)) && ok;
    return ok;
}

// The token of the marker in a build folder: random, made with the
// folder, and named by the journal of the folder's swap. Empty when the
// folder holds no marker of ours for its name (a link is no folder).
QByteArray markerToken(const QString &build)
{
    const QFileInfo folder(build);
    const QString marker = QDir(build).filePath(MarkerName);
    if (!folder.isDir() || folder.isSymLink() || QFileInfo(marker).isSymLink())
        return QByteArray();
    QByteArray text;
    if (BoundedRead::readOwnFile(marker, 512, text) != BoundedRead::OwnFile::Read)
        return QByteArray();
    const QList<QByteArray> lines = text.split('\n');
    static const QRegularExpression tokenForm(QStringLiteral("^token=[0-9a-f]{32}$"));
    if (lines.size() < 2 || lines.at(0) != "folder=" + QFile::encodeName(folder.fileName()) ||
        !tokenForm.match(QString::fromLatin1(lines.at(1))).hasMatch())
        return QByteArray();
    return lines.at(1).mid(6);
}

// Whether build is a folder an export made: it holds the marker written
// into it then.
bool isMarkedBuild(const QString &build)
{
    return !markerToken(build).isEmpty();
}

// New items in: everything left in build goes into the target.
bool moveIn(const QString &target, const QString &build)
{
    bool ok = true;
    const QDir dir(build);
    for (const QString &item :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (item == MarkerName)
            continue;
        const QString to = QDir(target).filePath(item);
        // A folder cannot be renamed over one that exists; the old one is
        // aside already, so anything there is a leftover of the swap.
        if (QFileInfo(to).isDir() && !QFileInfo(to).isSymLink())
            QDir(to).removeRecursively();
        ok = moveItem(dir.filePath(item), to) && ok;
    }
    return ok;
}

void removeFolder(const QString &path)
{
    if (!path.isEmpty() && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
}

// Completes the swap of the journal from its phase on.
bool complete(const QString &target, Journal j)
{
    const QDir dir(target);
    const QString build = dir.filePath(j.build);
    const QString aside = dir.filePath(j.aside);
    if (j.phase == QLatin1String("aside")) {
        if (!QDir().mkpath(aside) || !moveAside(target, aside, j.folders))
            return false;
        j.phase = QStringLiteral("in");
        if (!writeJournal(target, j))
            return false;
        StopPoint::reach("siteswap.in");
    }
    if (!moveIn(target, build))
        return false;
    // The new site is whole: from here on, only clean-up is left. The old
    // site goes while the journal still names it; the emptied build folder
    // is a build folder like any other.
    removeFolder(aside);
    QFile::remove(dir.filePath(JournalName));
    StopPoint::reach("siteswap.done");
    removeFolder(build);
    return true;
}

QString uniqueAsideName(const QString &target)
{
    for (;;) {
        const QString name =
            AsidePrefix + QString::number(QRandomGenerator::global()->generate64(), 36);
        if (!QFileInfo::exists(QDir(target).filePath(name)))
            return name;
    }
}

bool isBuildName(const QString &name)
{
    static const QRegularExpression pattern(QLatin1Char('^') +
                                            QRegularExpression::escape(BuildPrefix) +
                                            QStringLiteral("[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

// Whether a build folder holds nothing an export built: nothing at all, or
// its marker alone (whole or, killed as it was written, empty).
bool holdsNothingBuilt(const QString &build)
{
    const QDir dir(build);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return true;
    if (entries != QStringList{MarkerName})
        return false;
    const QFileInfo marker(dir.filePath(MarkerName));
    return marker.isFile() && !marker.isSymLink() && (marker.size() == 0 || isMarkedBuild(build));
}

// Build folders of exports that are gone: their name is an export's, they
// hold the marker made with them, and their lock is free or missing (an
// export killed before it took its lock). False when a running export
// still holds one. A folder without the marker is nobody's build folder,
// unless it holds nothing: an export killed before its marker was written
// left it (its lock, taken before the folder was made, is free).
bool removeLeftoverBuilds(const QString &target)
{
    bool allGone = true;
    const QDir dir(target);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!isBuildName(name) || QFileInfo(dir.filePath(name)).isSymLink())
            continue;
        if (!isMarkedBuild(dir.filePath(name))) {
            if (!holdsNothingBuilt(dir.filePath(name)))
                continue;
            const std::unique_ptr<ProgramLock> lock = holdBuild(dir.filePath(name));
            if (!lock) {
                allGone = false;
                continue;
            }
            // rmdir(2) alone: a folder that something was put into since
            // stays.
            QFile::remove(dir.filePath(name) + QLatin1Char('/') + MarkerName);
            ::rmdir(QFile::encodeName(dir.filePath(name)).constData());
            continue;
        }
        const QString lockName = dir.filePath(name + QStringLiteral(".lock"));
        if (!QFileInfo::exists(lockName)) {
            // Killed before it took its lock, it holds nothing but its
            // marker; anything else there is in use.
            const QDir build(dir.filePath(name));
            if (build.entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot) == QStringList{MarkerName})
                removeFolder(build.path());
            continue;
        }
        if (const std::unique_ptr<ProgramLock> lock = holdBuild(dir.filePath(name)))
            removeFolder(dir.filePath(name));
        else
            allGone = false;
    }
    // Locks whose folder is gone.
    for (const QString &name :
         dir.entryList({BuildPrefix + QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        const QString folder = name.chopped(5);
        if (isBuildName(folder) && !QFileInfo::exists(dir.filePath(folder)))
            holdBuild(dir.filePath(folder)); // taken and given back: the file goes
    }
    return allGone;
}

// A list that cannot be read names no target: it is put aside beside
// itself, and the user hears why, where it lies and that an interrupted
// export is completed by the next export into its folder.
void tellUnreadableList(BoundedRead::OwnFile read)
{
    const QString list = pendingListPath();
    QString aside;
    for (int n = 1; n < 1000 && aside.isEmpty(); ++n) {
        const QString name = list + QStringLiteral(".kept-%1").arg(n);
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            aside = name;
    }
    const bool kept = !aside.isEmpty() && ExportFiles::moveOver(list, aside);
    const QString text =
        read == BoundedRead::OwnFile::NotOwn
            ? GetString(23292, QStringLiteral("Die Liste der unterbrochenen Website-Exporte kann "
                                              "nicht gelesen werden (keine gewöhnliche Datei, "
                                              "oder viel zu groß): %1. Ein unterbrochener Export "
                                              "wird beim nächsten Export in seinen Ordner "
                                              "abgeschlossen."))
            : GetString(23294, QStringLiteral("Die Liste der unterbrochenen Website-Exporte kann "
                                              "nicht geöffnet oder gelesen werden: %1. Ein "
                                              "unterbrochener Export wird beim nächsten Export "
                                              "in seinen Ordner abgeschlossen."));
    Services::messages().show(text.arg(QDir::toNativeSeparators(kept ? aside : list)),
                              MessageService::Icon::Warning);
}

// finish() under the list's lock; the target stays listed. Only what a
// journal of ours names, and our own build folders, are touched.
bool finishHere(const QString &target)
{
    if (target.isEmpty() || !QFileInfo(target).isDir())
        return true;
    Journal j;
    const QString journal = QDir(target).filePath(JournalName);
    if (QFileInfo::exists(journal) && readJournal(target, j)) {
        const QString build = QDir(target).filePath(j.build);
        if (!j.token.isEmpty() && markerToken(build) == j.token) {
            if (!complete(target, j))
                return false;
        } else if (!QFileInfo::exists(build) && !QFileInfo(build).isSymLink()) {
            QFile::remove(journal); // nothing it names is left
        }
        // A folder of that name without the marker the journal names is
        // not the one it was written for: nothing moves or goes. (The
        // marker proves the folder by its token, not by where it lies on
        // the disk: a stick plugged in again keeps it.)
    }
    // A folder an export still builds in keeps the target listed.
    return removeLeftoverBuilds(target);
}

} // namespace

bool swap(const QString &target, const QString &build, const QStringList &siteFolders,
          QString &error)
{
    const QDir dir(target);
    Journal j;
    j.build = QFileInfo(build).fileName();
    j.aside = uniqueAsideName(target);
    j.phase = QStringLiteral("aside");
    j.folders = siteFolders;
    if (QFileInfo(build).absolutePath() != QFileInfo(target).absoluteFilePath() ||
        !j.build.startsWith(BuildPrefix)) {
        error = QStringLiteral("the build folder is not in the target");
        return false;
    }
    j.token = markerToken(build);
    if (j.token.isEmpty()) {
        error = QStringLiteral("the build folder carries no marker");
        return false;
    }
    const ListLock lock(SwapWait);
    QString why;
    if (!lock.locked()) {
        error = QStringLiteral("another program is swapping a site");
        return false;
    }
    // Listed before anything moves: whatever folder the settings name at
    // the next start, the start finds this one.
    if (!listTarget(target, why)) {
        error = QStringLiteral("the swap cannot be recorded: ") + why;
        return false;
    }
    StopPoint::reach("siteswap.listed");
    // The journal comes first: an aside folder never lies there without it.
    const QString aside = dir.filePath(j.aside);
    if (!writeJournal(target, j) || !QDir().mkpath(aside)) {
        QFile::remove(dir.filePath(JournalName));
        removeFolder(aside);
        unlistTarget(target);
        error = QStringLiteral("the swap cannot be recorded");
        return false;
    }
    StopPoint::reach("siteswap.aside");
    if (!moveAside(target, aside, siteFolders)) {
        // Back as it was: whatever went aside returns, the journal goes.
        const QDir asideDir(aside);
        for (const QString &item :
             asideDir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            ExportFiles::moveOver(asideDir.filePath(item), dir.filePath(item));
        QFile::remove(dir.filePath(JournalName));
        removeFolder(aside);
        unlistTarget(target);
        error = QStringLiteral("the old site cannot be moved aside");
        return false;
    }
    j.phase = QStringLiteral("in");
    if (!writeJournal(target, j)) {
        error = QStringLiteral("the swap cannot be recorded");
        return false;
    }
    StopPoint::reach("siteswap.in");
    if (!complete(target, j)) {
        error = QStringLiteral("the new site cannot be moved in");
        return false;
    }
    unlistTarget(target);
    return true;
}

bool finish(const QString &target)
{
    const ListLock lock(0);
    if (!lock.locked())
        return false;
    if (!finishHere(target))
        return false;
    unlistTarget(target);
    return true;
}

bool finishPending()
{
    const ListLock lock(0);
    if (!lock.locked())
        return false;
    BoundedRead::OwnFile read = BoundedRead::OwnFile::Missing;
    const QStringList targets = readPending(&read);
    if (read == BoundedRead::OwnFile::NotOwn || read == BoundedRead::OwnFile::NotReadable)
        tellUnreadableList(read);
    QStringList left;
    for (const QString &target : targets) {
        // A folder that cannot be reached now may be on a drive that is not
        // mounted: its journal waits there for a later start.
        if (!QFileInfo(target).isDir() || !finishHere(target))
            left << target;
    }
    if (left != targets) {
        QString why;
        writePending(left, why);
    }
    return left.isEmpty();
}

QStringList pendingTargets()
{
    return readPending();
}

std::unique_ptr<ProgramLock> holdBuild(const QString &build)
{
    auto lock = std::make_unique<ProgramLock>(
        build + QStringLiteral(".lock"),
        GetString(23279, QStringLiteral("Solange sie dort liegt, wird der Arbeitsordner %1 "
                                        "eines unterbrochenen Website-Exports nicht entfernt."))
            .arg(QDir::toNativeSeparators(build)));
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

bool markBuild(const QString &build)
{
    const QFileInfo folder(build);
    if (!folder.isDir() || folder.isSymLink())
        return false;
    const QByteArray token =
        QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0') +
        QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
    const QByteArray text =
        "folder=" + QFile::encodeName(folder.fileName()) + "\ntoken=" + token + "\n";
    QFile f(QDir(build).filePath(MarkerName));
    QString why;
    // On the disk before anything is built beside it: a power cut leaves
    // no folder full of pages that nothing proves ours.
    return f.open(QIODevice::NewOnly) && f.write(text) == text.size() && f.flush() &&
           FileSync::syncPath(f.fileName(), false, why);
}

BuildFolder::BuildFolder(const QString &target) : m_target(target)
{
    // Listed before anything is made in the target, and locked before the
    // folder is made: a kill at any moment leaves nothing that the start
    // does not find, and the start never takes the folder of an export
    // that runs for a leftover. (While another program swaps a site the
    // target stays unlisted; the next export into it removes the folder.)
    {
        const ListLock lock(0);
        QString why;
        if (lock.locked())
            listTarget(m_target, why);
    }
    static const QString letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (int attempt = 0; attempt < 100 && m_path.isEmpty(); ++attempt) {
        QString name = BuildPrefix;
        for (int i = 0; i < 6; ++i)
            name += letters.at(QRandomGenerator::system()->bounded(int(letters.size())));
        const QString path = QDir(target).filePath(name);
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            continue;
        std::unique_ptr<ProgramLock> lock = holdBuild(path);
        if (!lock) {
            // Where no lock file can be made, no folder can be either.
            QFile probe(path + QStringLiteral(".lock"));
            if (!probe.exists()) {
                if (!probe.open(QIODevice::NewOnly)) {
                    m_error = WriteFailure::reason(probe, errno);
                    break;
                }
                probe.remove();
            }
            continue;
        }
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
            const int code = errno;
            m_error = WriteFailure::reason(path, code);
            if (code != EEXIST)
                break;
            continue;
        }
        m_path = path;
        m_lock = std::move(lock);
    }
    if (m_path.isEmpty()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Cannot create a folder in ") + target;
        return;
    }
    StopPoint::reach("export-build-made");
    m_marked = markBuild(m_path);
    if (!m_marked)
        m_error = QStringLiteral("Cannot write ") + QDir(m_path).filePath(MarkerName);
    StopPoint::reach("export-build-marked");
}

BuildFolder::~BuildFolder()
{
    // The folder goes before its lock, so that nobody takes it for a
    // leftover on the way.
    if (m_autoRemove && !m_path.isEmpty())
        removeFolder(m_path);
    m_lock.reset();
    // A swap that could not be completed keeps its target listed.
    if (QFileInfo::exists(QDir(m_target).filePath(JournalName)))
        return;
    const ListLock lock(0);
    if (lock.locked())
        unlistTarget(m_target);
}

} // namespace SiteSwap
