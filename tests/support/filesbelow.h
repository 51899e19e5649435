#pragma once

// Every file below a folder with its bytes, keyed by its path relative to
// the folder: what a test compares to say that a folder was left as it was
// or became what it should. Whatever is no regular file is named without
// its bytes.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

#include <sys/stat.h>

inline QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A FIFO or a device is named, never opened: an open could wait for
        // ever, a read never end.
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            files.insert(QDir(root).relativeFilePath(path), "<no regular file>");
            continue;
        }
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return files;
}
