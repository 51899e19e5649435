#pragma once

#include <QString>
#include <functional>

// Putting new content into a database file that other connections, of this
// program or of another, may hold open. The file is never renamed over,
// removed or rewritten beside the engine: its pages are written through the
// engine's online-backup interface in one write transaction under the
// engine's exclusive lock, so every other connection sees either the old or
// the new content, or waits for it.
namespace EngineCopy {

enum class Outcome {
    Written,
    Held,    // another connection held the file longer than the program waits
    Full,    // the drive ran out of space
    Refused, // the check refused the new content
    Failed,  // any other failure; why holds the engine's text
};

// Writes the whole content of the database `source` into the database
// `target`. Whatever fails, target stays as it was.
Outcome writeInto(const QString &source, const QString &target, QString &why);

// Checks a copy before it may be written into the file (false refuses it).
using CopyCheck = std::function<bool(const QString &tempFile)>;

// Compacts `target` in place: the engine writes a compacted snapshot of it
// into tempFile (absent or empty), check looks at it, and it is written into
// target only when no other connection committed to target since the
// snapshot was taken; else the snapshot is taken again, a few times, before
// the file counts as held. tempFile is left for the caller to remove.
Outcome compactInto(const QString &target, const QString &tempFile, const CopyCheck &check,
                    QString &why);

} // namespace EngineCopy
