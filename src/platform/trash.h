#pragma once

#include <QString>

namespace Trash {

// Whether the file could go to the trash now: the trash folder that
// QFile::moveToTrash picks for it (same rules: its file system's
// ".Trash/<uid>" or ".Trash-<uid>" away from the home, else the home trash)
// is there or can be made, its "files" and "info" are folders (made where
// missing) that can be written, and so is the file's own folder, on the
// same file system (the move is a rename). Qt does not check this itself
// and never returns when "info" is a plain file.
bool canMove(const QString &path);

// Moves a file into the desktop's trash; checks canMove first. False when
// it could not be moved there; the file is then where it was, unless
// leftAt is given a path: the file could not be put back and lies there.
// Unlike QFile::moveToTrash alone, a move that ends outside a trash folder
// (Qt puts the file into "files" below the working folder when it cannot
// make the home trash) counts as failed and is undone.
bool moveFile(const QString &path, QString *leftAt = nullptr);

// The end of moveFile, after QFile::moveToTrash put the file at
// pathInTrash: true when that lies in a trash folder. Otherwise the file is
// renamed back to path and the note and folders Qt made for it are removed
// when they are empty; false, with leftAt set to where the file stays when
// it could not be renamed back.
bool keepOrPutBack(const QString &path, const QString &pathInTrash, QString *leftAt);

} // namespace Trash
