#pragma once

#include "errlog/krondel.h"

#include <QString>
#include <functional>
#include <memory>

namespace EngineCopy {
class Compaction;
}

// File work shared by the compaction, the backup and the catalogue file
// commands: online copies of a database file, atomic replacement, free
// space and the checks of a file before it is used. The seams for tests
// (free space, injected failures) live here too.
namespace DbMaintenance {

// The error number of a write that ran out of space ("Disk full"): the
// copies below give it instead of the engine's general failure, so that
// callers can tell the user the disk is full rather than blame the file.
constexpr qint32 DiskFull = 61;
// The error number of a file that another connection held longer than the
// program waits ("Permission denied"): the file was left as it was.
constexpr qint32 FileHeld = 70;

// The drive of a path as the messages name it, and the space the user may
// still write there (-1 when it cannot be read).
struct SpaceInfo
{
    QString root;
    qint64 bytesAvailable = -1;
};
using SpaceProbe = std::function<SpaceInfo(const QString &path)>;
// Tests install their own; an empty probe restores QStorageInfo.
void setSpaceProbe(SpaceProbe probe);
SpaceInfo spaceOf(const QString &path);

// The steps of writing a database file through a temporary one. A test
// hook may fail any of them (return true and fill err) to show what a
// failure at that point leaves behind.
enum class Phase {
    Copy,    // the engine writes the temporary file (VACUUM INTO)
    Check,   // the temporary file is read back (PRAGMA integrity_check)
    Sync,    // the temporary file is flushed to the disk
    Replace, // the temporary file takes the final name, or is written into the file
};
using FaultHook = std::function<bool(Phase phase, const QString &target, ErrPair &err)>;
void setFaultHook(FaultHook hook);

// Writes a consistent copy of the database `source` into `tempFile` (which
// must not exist or be empty), checks and syncs it. The source may be open
// elsewhere: the copy is the engine's own snapshot. False with err filled;
// a partly written tempFile is then removed.
bool writeCheckedCopy(const QString &source, const QString &tempFile, ErrPair &err);

// Compacts a database file in place, in two steps, so that the catalogue
// and its settings are both prepared before either is written. prepare()
// writes a compacted copy into tempFile (absent or empty), checks and syncs
// it; write() writes it into the file through the engine, in one
// transaction under its exclusive lock, so that other connections, of this
// program or another, keep their work and see the compacted file (a commit
// of another connection after the copy was taken makes it take the copy
// again). False with err filled (FileHeld when another connection held the
// file too long); the file is then as it was. tempFile goes with the object.
class CompactionInPlace
{
public:
    CompactionInPlace(const QString &file, const QString &tempFile);
    ~CompactionInPlace();
    CompactionInPlace(const CompactionInPlace &) = delete;
    CompactionInPlace &operator=(const CompactionInPlace &) = delete;

    bool prepare(ErrPair &err);
    bool write(ErrPair &err);

private:
    bool step(bool write, ErrPair &err);

    QString m_file;
    QString m_tempFile;
    ErrPair m_checkErr;
    std::unique_ptr<EngineCopy::Compaction> m_engine;
};

// Writes the whole content of the database source into the database
// target through the engine (as above); false with err filled.
bool writeIntoDatabase(const QString &source, const QString &target, ErrPair &err);

// Whether the file opens as a database and passes the engine's integrity
// check (read only); false with err filled.
bool isSoundDatabase(const QString &file, ErrPair &err);

// Moves tempFile over target in one step (a reader sees either the old or
// the new file, never a mix) and syncs the folder. With noReplace an
// existing target is never touched (false, err filled).
bool replaceFile(const QString &tempFile, const QString &target, ErrPair &err,
                 bool noReplace = false);

// A consistent copy of `source` under `target` in another folder, through a
// temporary file beside the target; an existing target is replaced only
// once the copy is complete. tempTemplate, when given, is the temporary
// file's path with "XXXXXX" for its unique part (default: target +
// ".XXXXXX").
bool onlineCopy(const QString &source, const QString &target, ErrPair &err,
                const QString &tempTemplate = QString());

// Whether a connection of this program holds the file open: such a file
// must not be replaced under it.
bool isOpenInProcess(const QString &file);

// Reads the version and the language of a catalogue file through a
// connection of its own (read only). False when the file cannot be opened
// or holds no readable version; the language is empty when it has none.
bool readFileIdentity(const QString &file, QString &version, QString &language, ErrPair &err);

// A file's size in MB with two decimals of the user's locale and text 457
// (" MB").
QString sizeText(const QString &file);

} // namespace DbMaintenance
