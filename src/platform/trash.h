#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace Trash {

// Whether the file could go to the trash now: the trash folder that
// QFile::moveToTrash picks for it (same rules: its file system's
// ".Trash/<uid>" or ".Trash-<uid>" away from the home, else the home trash)
// is there or can be made, its "files" and "info" are folders (made where
// missing) that can be written, and so is the file's own folder, on the
// same file system (the move is a rename). Qt does not check this itself
// and never returns when "info" is a plain file.
bool canMove(const QString &path);

// A place in the trash taken for one file: its note (the ".trashinfo" the
// desktop restores it by) is written whole, the file is not moved yet.
struct Place
{
    QString path;    // the file, absolute
    QString inTrash; // where it goes in the trash's "files"
    QString info;    // its note in the trash's "info"
    bool isValid() const { return !info.isEmpty(); }
};

// What a run that takes places for many files learns of their folders:
// the trash each folder's files go to, with canMove's checks of the folder
// done once (a delete of thousands of files in a few folders would look at
// the mounts and the rights for every file). It holds while the run lasts;
// a folder changed meanwhile shows when the file is moved.
class FolderChecks
{
public:
    // The trash for files of the folder (absolute), empty when they
    // cannot go to one; looked at on the first call for the folder only.
    QString trashFor(const QString &folder);

private:
    QHash<QString, QString> m_trashOf;
};

// Takes a place in the trash for the file (checks canMove first): writes
// its note and sees it reach the file system. An invalid place when that
// fails (a full disk, no rights); nothing is left in the trash then. A note
// that a killed move of this same file left without its file (empty, or
// naming this file) is used again rather than taking the next name.
// beforeNote, when given, learns the place just before its note is
// written, so that whoever must clean up after a kill knows the note's
// name first; false from it takes no place.
// checks, when given, holds what earlier calls of the run learned of the
// file's folder.
Place reserve(const QString &path, const std::function<bool(const Place &)> &beforeNote = nullptr,
              FolderChecks *checks = nullptr);

// Sees the notes of the places and the folders that list them reach the
// disk, so that no file lies in the trash after a power cut with a note
// that was lost. On a file system whose journal takes its changes in order
// (ext3 and ext4 with their journal, XFS) the notes are written out and
// one sync of their folder carries them all; elsewhere each is synced, a
// few at a time (the disk takes the waits of several files together).
// False when the system reports a failure.
bool sync(const QList<Place> &places);

// Removes a note that a place taken for the file left without its file:
// the note lies in a trash's "info", no file of its name is in "files",
// and it is empty or names this file. Anything else stays. A place this
// program holds now is left to its holder.
void dropLeftNote(const QString &path, const QString &info);

// Moves the file to its place; when that fails its note is removed and the
// file stays where it was.
bool moveReserved(const Place &place);

// Sees the moves of the places reach the disk: the folders of both ends of
// each rename (the trash's "files" and the folders the files came from),
// each synced once. Until then a power cut can bring a moved file back to
// its folder, so whatever names the moves as done (a list of pending
// moves) is dropped only after this. False when the system reports a
// failure.
bool syncMoved(const QList<Place> &moved);

// Gives the place back: its note is removed, the file stays.
void release(const Place &place);

// Moves a file into the desktop's trash: reserve, sync, then moveReserved. False
// when it could not be moved there; the file is then where it was (leftAt
// is cleared: a rename either moves the file or leaves it in place).
bool moveFile(const QString &path, QString *leftAt = nullptr);

} // namespace Trash
