#include "media/directorywalker.h"

#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The files of folder whose names the program cannot carry: such a name
// decodes with replacement characters, which encode back to other bytes,
// so the name read from the folder never reaches the file again (Qt's own
// listing leaves these names out).
QStringList namesNotCarriedIn(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == ".." || QFile::encodeName(QFile::decodeName(raw)) == raw)
            continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
            names << QFile::decodeName(raw);
    }
    ::closedir(dir);
    names.sort();
    return names;
}

} // namespace

QString DirectoryWalker::nameNotCarriedReason()
{
    return GetString(64480, QStringLiteral("Der Dateiname ist in der Zeichenkodierung des Systems "
                                           "(UTF-8) nicht gültig; benennen Sie die Datei um, damit "
                                           "sie eingelesen werden kann."));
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
    for (const QString &name : namesNotCarriedIn(folder))
        m_notCarried << QDir(folder).filePath(name);
    if (visit(folder, files) == Visit::Stop) {
        m_stopped = true;
        return true;
    }
    for (const QString &sub : folders) {
        Services::events().processEvents();
        if (m_cancelled && m_cancelled()) {
            m_wasCancelled = true;
            return true;
        }
        walkFolder(sub, visit, err, module);
        if (m_stopped || m_wasCancelled)
            return true;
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
