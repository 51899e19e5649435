#pragma once

#include <QStringList>

namespace DbFiles {

// The paths among `files` that this program cannot write, followed by the
// folders holding them that take no new files (the engine writes its
// journal there). SQLite opens such a file read-only without a word and
// only the first save fails, so the start asks this first. Missing files
// are left out; their folders are checked. Rights are those of the
// effective user, read-only mounts included.
QStringList unwritablePaths(const QStringList &files);

} // namespace DbFiles
