#pragma once

#include <QString>
#include <functional>

struct sqlite3;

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

// Compacts `target` in place, in two steps, so that several files can all
// be prepared before any of them is written. prepare() has the engine write
// a compacted snapshot of target into tempFile (absent or empty) and hands
// it to check; write() writes it into target only when no other connection
// committed to target since the snapshot was taken, else it takes the
// snapshot again (and checks it), a few times, before the file counts as
// held. tempFile is left for the caller to remove.
class Compaction
{
public:
    Compaction(const QString &target, const QString &tempFile, CopyCheck check);
    ~Compaction();
    Compaction(const Compaction &) = delete;
    Compaction &operator=(const Compaction &) = delete;

    // Written: the copy is taken and passed the check.
    Outcome prepare(QString &why);
    Outcome write(QString &why);

private:
    QString m_target;
    QString m_tempFile;
    CopyCheck m_check;
    sqlite3 *m_db = nullptr;
    unsigned m_snapshot = 0;
};

} // namespace EngineCopy
