#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace

bool moveFile(const QString &path)
{
    QString pathInTrash;
    if (!QFile::moveToTrash(path, &pathInTrash))
        return false;
    if (inTrashFolder(pathInTrash))
        return true;
    // Put it back, and drop the note that came with it and the folders
    // made for them when they are empty.
    const QFileInfo moved(pathInTrash);
    QFile::rename(pathInTrash, path);
    QDir files = moved.absoluteDir();
    const QString info = files.absoluteFilePath(QStringLiteral("../info"));
    QFile::remove(info + QLatin1Char('/') + moved.fileName() + QStringLiteral(".trashinfo"));
    QDir().rmdir(info);
    QDir().rmdir(files.absolutePath());
    return false;
}

} // namespace Trash
