#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace Trash {

namespace {

// A trash folder's "files" folder: <trash>/files, where <trash> is the home
// trash ("Trash") or a volume's (".Trash-<uid>", or ".Trash/<uid>").
bool inTrashFolder(const QString &pathInTrash)
{
    QDir files = QFileInfo(pathInTrash).absoluteDir();
    if (files.dirName() != QLatin1String("files"))
        return false;
    QDir trash = files;
    if (!trash.cdUp())
        return false;
    const QString name = trash.dirName();
    if (name == QLatin1String("Trash") || name.startsWith(QLatin1String(".Trash-")))
        return true;
    QDir parent = trash;
    return parent.cdUp() && parent.dirName() == QLatin1String(".Trash");
}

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

// The trash QFile::moveToTrash picks for the file, by the same rules. A
// file on the home's device is spared the look at the mounts (that is what
// costs most).
QString trashFolderFor(const QString &absolutePath)
{
    dev_t file = 0;
    dev_t home = 0;
    const bool onHomeDevice = deviceOf(QFileInfo(absolutePath).absolutePath(), file) &&
                              deviceOf(QDir::homePath(), home) && file == home;
    if (!onHomeDevice) {
        const QStorageInfo source(absolutePath);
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

} // namespace

bool canMove(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink())
        return false;
    const QString trash = trashFolderFor(file.absoluteFilePath());
    if (trash.isEmpty())
        return false;
    const QString files = folderIn(trash, QStringLiteral("files"));
    return writableFolder(files) && writableFolder(folderIn(trash, QStringLiteral("info"))) &&
           writableFolder(file.absolutePath()) && sameDevice(file.absolutePath(), files);
}

bool moveFile(const QString &path, QString *leftAt)
{
    if (leftAt)
        leftAt->clear();
    if (!canMove(path))
        return false;
    QString pathInTrash;
    if (!QFile::moveToTrash(path, &pathInTrash))
        return false;
    QString stays;
    const bool moved = keepOrPutBack(path, pathInTrash, &stays);
    if (leftAt)
        *leftAt = stays;
    return moved;
}

bool keepOrPutBack(const QString &path, const QString &pathInTrash, QString *leftAt)
{
    if (leftAt)
        leftAt->clear();
    if (inTrashFolder(pathInTrash))
        return true;
    const QFileInfo moved(pathInTrash);
    if (!QFile::rename(pathInTrash, path)) {
        // The file stays where Qt put it; the caller tells the user.
        if (leftAt)
            *leftAt = moved.absoluteFilePath();
        return false;
    }
    // Drop the note that came with it and the folders made for them when
    // they are empty.
    const QDir files = moved.absoluteDir();
    const QString info = files.absoluteFilePath(QStringLiteral("../info"));
    QFile::remove(info + QLatin1Char('/') + moved.fileName() + QStringLiteral(".trashinfo"));
    QDir().rmdir(info);
    QDir().rmdir(files.absolutePath());
    return false;
}

} // namespace Trash
