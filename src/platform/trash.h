#pragma once

#include <QString>

namespace Trash {

// Moves a file into the desktop's trash. False when it could not be moved
// there; the file is then where it was. Unlike QFile::moveToTrash alone, a
// move that ends outside a trash folder (Qt puts the file into "files"
// below the working folder when it cannot make the home trash) counts as
// failed and is undone.
bool moveFile(const QString &path);

} // namespace Trash
