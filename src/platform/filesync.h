#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace FileSync {

// Flushes a file, or a folder's entries (a rename or a removal in it), to
// the disk. False with why set when it cannot; errno then tells why.
bool syncPath(const QString &path, bool folder, QString &why);

// Writes all the bytes to the open file, again after an interrupted call.
// False when a write fails or writes nothing (errno then tells why, ENOSPC
// for nothing written).
bool writeAll(int fd, const QByteArray &bytes);

// Copies what is left to read of from into to, a MiB at a time. False
// with why (the failing side's error) when a read or a write fails.
bool copyAll(QFileDevice &from, QFileDevice &to, QString &why);

// Moves a file to a name in one step unless that name exists: an existing
// file, which another program may hold open, is never replaced (false,
// errno EEXIST). Where the file system lacks the flag for it, a hard link
// does the same.
bool renameNoReplace(const QString &from, const QString &to);

} // namespace FileSync
