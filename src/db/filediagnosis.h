#pragma once

#include <QString>

// What keeps a database file from opening, found by reading the file's
// first bytes and its size (the file is never opened for writing), and how
// the messages name it in the user's words.
namespace DbDiagnosis {

enum class Fault {
    None,         // nothing found in the file itself
    Missing,      // no file of that name
    NoAccess,     // the user may not read and write it
    NotADatabase, // its start is not that of a database (another file, random bytes)
    Truncated,    // a database whose end is missing
    Damaged,      // a database whose content the engine cannot read
    DiskFull,     // a sound file on a drive without free space
};

// The fault of a file that failed to open. A file that looks sound from
// outside is DiskFull when its drive has no room left (the engine then
// fails for want of space, not because of the file), else Damaged.
Fault diagnose(const QString &path);

// One sentence for the fault (localised).
QString describe(Fault fault);

} // namespace DbDiagnosis
