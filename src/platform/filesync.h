#pragma once

#include <QString>

namespace FileSync {

// Flushes a file, or a folder's entries (a rename or a removal in it), to
// the disk. False with why set when it cannot; errno then tells why.
bool syncPath(const QString &path, bool folder, QString &why);

} // namespace FileSync
