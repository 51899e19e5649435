#include "export/exportfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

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
