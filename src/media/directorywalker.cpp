#include "media/directorywalker.h"

#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool readFolder(const QString &folder, QFileInfoList &entries, ErrPair &err)
{
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir()) {
        err.lngErrNo = DirectoryWalker::PathNotFound;
        err.strErrDescr = QStringLiteral("Path not found: ") + folder;
        return false;
    }
    // Asked of the system as the process acts now; a folder that cannot be
    // opened would otherwise list as empty.
    DIR *probe = ::opendir(QFile::encodeName(folder).constData());
    if (probe)
        ::closedir(probe);
    if (!probe ||
        ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), X_OK, AT_EACCESS) != 0) {
        err.lngErrNo = DirectoryWalker::PermissionDenied;
        err.strErrDescr = QStringLiteral("Permission denied: ") + folder;
        return false;
    }
    const QDir dir(folder);
    entries = dir.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return true;
}

bool isCarried(const QByteArray &raw)
{
    return QFile::encodeName(QFile::decodeName(raw)) == raw;
}

// The entries of the folder at the path raw, in name order: the regular
// files (or links to them) and the folders (no links to folders); all of
// them, or only those whose names the program cannot carry. Such a name
// decodes with replacement characters, which encode back to other bytes,
// so the name read from the folder never reaches the entry again (Qt's own
// listing leaves these names out).
struct RawEntries
{
    bool opened = false;
    QList<QByteArray> files;
    QList<QByteArray> folders;
};

RawEntries rawEntriesOf(const QByteArray &raw, bool onlyNotCarried)
{
    RawEntries entries;
    DIR *dir = ::opendir(raw.constData());
    if (!dir)
        return entries;
    entries.opened = true;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || (onlyNotCarried && isCarried(name)))
            continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(info.st_mode))
            entries.folders << name;
        else if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
            entries.files << name;
    }
    ::closedir(dir);
    std::sort(entries.files.begin(), entries.files.end());
    std::sort(entries.folders.begin(), entries.folders.end());
    return entries;
}

} // namespace

QString DirectoryWalker::nameNotCarriedReason()
{
    return GetString(64480, QStringLiteral("Der Name der Datei oder eines ihrer Ordner ist in der "
                                           "Zeichenkodierung des Systems (UTF-8) nicht gültig; "
                                           "benennen Sie ihn um, damit die Datei eingelesen werden "
                                           "kann."));
}

bool DirectoryWalker::walk(const QString &root, const FolderVisitor &visit, ErrPair &err,
                           const QString &module)
{
    m_stopped = false;
    m_wasCancelled = false;
    m_notOpened.clear();
    m_notCarried.clear();
    err.clear();
    if (root.isEmpty()) {
        err.lngErrNo = PathNotFound;
        err.strErrDescr = QStringLiteral("No folder given");
        return false;
    }
    QFileInfoList entries;
    if (!readFolder(root, entries, err))
        return false;
    return walkFolder(root, visit, err, module);
}

bool DirectoryWalker::walkFolder(const QString &folder, const FolderVisitor &visit, ErrPair &err,
                                 const QString &module)
{
    QFileInfoList entries;
    ErrPair readErr;
    if (!readFolder(folder, entries, readErr)) {
        m_notOpened << folder;
        if (readErr.lngErrNo != PermissionDenied)
            Krondel::logError(readErr.lngErrNo, readErr.strErrDescr, module,
                              QStringLiteral("Function"), QStringLiteral("TrackFolders"));
        return true; // the parent goes on with its next folder
    }
    QStringList files;
    QStringList folders;
    for (const QFileInfo &e : entries) {
        if (e.isSymLink() && e.isDir())
            continue;
        if (e.isDir()) {
            if (!m_take || m_take(e.absoluteFilePath()))
                folders << e.absoluteFilePath();
        } else {
            files << e.fileName();
        }
    }
    const QByteArray raw = QFile::encodeName(folder);
    const RawEntries notCarried = rawEntriesOf(raw, true);
    for (const QByteArray &name : notCarried.files)
        m_notCarried << QFile::decodeName(raw + '/' + name);
    if (visit(folder, files) == Visit::Stop) {
        m_stopped = true;
        return true;
    }
    for (const QString &sub : folders) {
        if (!goOn())
            return true;
        walkFolder(sub, visit, err, module);
        if (m_stopped || m_wasCancelled)
            return true;
    }
    // The folders whose names cannot be carried come last: nothing below
    // them is visited, but every file there is reported.
    for (const QByteArray &name : notCarried.folders) {
        const QByteArray sub = raw + '/' + name;
        if (m_take && !m_take(QFile::decodeName(sub)))
            continue;
        if (!goOn() || !reportFilesBelow(sub))
            return true;
    }
    return true;
}

bool DirectoryWalker::goOn()
{
    Services::events().processEvents();
    if (m_cancelled && m_cancelled()) {
        m_wasCancelled = true;
        return false;
    }
    return true;
}

bool DirectoryWalker::reportFilesBelow(const QByteArray &raw)
{
    const RawEntries entries = rawEntriesOf(raw, false);
    if (!entries.opened)
        m_notOpened << QFile::decodeName(raw);
    for (const QByteArray &name : entries.files)
        m_notCarried << QFile::decodeName(raw + '/' + name);
    for (const QByteArray &name : entries.folders) {
        if (!goOn() || !reportFilesBelow(raw + '/' + name))
            return false;
    }
    return true;
}

bool findFileInTree(const QString &root, const QString &fileName, QString &foundFolder,
                    ErrPair &err, const std::function<bool()> &cancelled)
{
    foundFolder.clear();
    DirectoryWalker walker;
    walker.setCancelCheck(cancelled);
    return walker.walk(
        root,
        [&](const QString &folder, const QStringList &files) {
            if (!files.contains(fileName, Qt::CaseSensitive))
                return DirectoryWalker::Visit::Continue;
            foundFolder = folder;
            return DirectoryWalker::Visit::Stop;
        },
        err);
}
