/*
 * Asks the system for write access to each existing file, then once to each distinct folder, and
 * collects the refused paths.
 */
#include "db/writecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace DbFiles {

namespace {

bool mayWrite(const QString &path, int mode)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

} // namespace

QStringList unwritablePaths(const QStringList &files)
{
    QStringList unwritable;
    QStringList folders;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (info.exists() && !mayWrite(info.absoluteFilePath(), W_OK))
            unwritable << QDir::toNativeSeparators(info.absoluteFilePath());
        const QString folder = info.absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const QString &folder : std::as_const(folders)) {
        // Creating a file in a folder takes the search right (X_OK) as well as the write right, so
        // a folder lacking either is listed.
        if (!mayWrite(folder, W_OK | X_OK))
            unwritable << QDir::toNativeSeparators(folder);
    }
    return unwritable;
}

} // namespace DbFiles
