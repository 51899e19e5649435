#pragma once

#include "platform/programlock.h"
#include "platform/writefailure.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <cerrno>

// A file that replaces its target only when it was written completely: the
// bytes go to a temporary file beside the target, which is renamed over it
// by commit(). Destroyed without commit, nothing of it stays.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &path) : m_file(path) {}
    bool open() { return done(m_file.open(QIODevice::WriteOnly)); }
    // A failed write is remembered; commit() then fails.
    void write(const QByteArray &bytes)
    {
        if (!m_failed && m_file.write(bytes) != bytes.size())
            m_failed = !done(false);
    }
    bool commit() { return !m_failed && done(m_file.commit()); }
    // Why the file could not be written, and where.
    QString errorString() const { return WriteFailure::reason(m_file, m_errno); }

private:
    // The system's reason of a call that failed, taken before other calls.
    bool done(bool ok)
    {
        if (!ok)
            m_errno = errno;
        return ok;
    }

    QSaveFile m_file;
    bool m_failed = false;
    int m_errno = 0;
};

namespace ExportFiles {

// Copies the folder from with everything below it into to (created);
// false when something could not be copied.
bool copyFolder(const QString &from, const QString &to);

// Moves the file or folder from onto to (same file system), replacing a
// file there; false when it fails.
bool moveOver(const QString &from, const QString &to);

} // namespace ExportFiles

// The swap of a web site the export built in a folder of its own (the build
// folder) into the folder the user chose. The export owns the pages
// ("index*.html") and the site folders there; nothing else in the folder
// is touched. The old pages and folders go aside into a hidden folder, the
// new ones move in, and the old ones are removed. A journal in the target
// records the swap, so that a swap stopped halfway (the program killed, the
// machine off) is completed by finish() at the next export into the folder
// or at the next start: the folder then holds the whole new site, never a
// mix of old and new pages. The start finds the folder through a list of
// swaps under way in the user's private data folder: a target is listed
// before anything in it moves and leaves the list once its swap is done.
namespace SiteSwap {

// Names of the hidden build and aside folders start with these.
inline const QString BuildPrefix = QStringLiteral(".tavlin-export-");
inline const QString AsidePrefix = QStringLiteral(".tavlin-export-old-");
// The journal's file name in the target.
inline const QString JournalName = QStringLiteral(".tavlin-export-swap");
// The marker inside a build folder, written when the folder is made.
inline const QString MarkerName = QStringLiteral(".tavlin-build");
// The list of the targets whose swap is under way, in the common data
// folder (AppFolders::commonDataFolder()).
inline const QString PendingListName = QStringLiteral("Tavlin_SiteSwaps.json");

// The hidden folder an export builds its site in, inside the target
// (BuildPrefix and six letters or digits), with a lock beside it
// ("<folder>.lock") held while the export runs, and a marker in it that
// names the folder as made (markBuild). The target is listed as a swap
// under way, so that the start finds the folder that a killed export left;
// finish() moves from or removes a build folder only when it holds its
// marker and its lock is free (its export is gone). Destroyed, the folder
// goes with whatever is left in it.
class BuildFolder
{
public:
    explicit BuildFolder(const QString &target);
    ~BuildFolder();
    BuildFolder(const BuildFolder &) = delete;
    BuildFolder &operator=(const BuildFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty() && m_marked && m_lock; }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    // False: the folder stays when this goes (a swap that stops halfway
    // needs it).
    void setAutoRemove(bool remove) { m_autoRemove = remove; }

private:
    QString m_target;
    QString m_path;
    QString m_error;
    bool m_autoRemove = true;
    bool m_marked = false;
    std::unique_ptr<ProgramLock> m_lock;
};

// Writes the marker into a build folder just made: its name and a random
// token, which the journal of the folder's swap names too, so that a
// folder of the same name made by anybody else is never taken for it.
// BuildFolder does it; so does a test that builds a folder by hand.
bool markBuild(const QString &build);

// The lock of a build folder, taken (null when another running export holds
// it, or when its file proves no holder: the user is then told once).
// BuildFolder takes it; so does a test that builds a folder by hand.
std::unique_ptr<ProgramLock> holdBuild(const QString &build);

// Moves the site built in build into target; siteFolders are the folders of
// a site. False with error set when the swap could not be done: the old
// site is then back in place, or, when the journal is still there, the swap
// is left for finish() to complete.
bool swap(const QString &target, const QString &build, const QStringList &siteFolders,
          QString &error);

// Completes a swap in target that was stopped halfway, then removes the
// build folders that killed exports left there (those whose lock is free),
// and the target from the list. A folder without a journal of ours loses
// nothing else. Returns false, and the target stays listed, when a journal
// was found but the swap could not be completed, when a running export
// still builds in the target, or when another running program is swapping
// a site (it is not waited for).
bool finish(const QString &target);

// The start's part: finish() for every target on the list. A target that
// cannot be reached now (a drive not mounted) or whose swap cannot be
// completed stays on the list for the next start. False when one stays,
// or at once when another running program holds the list's lock: its
// swaps are its own, and the next start looks again.
bool finishPending();

// The targets on the list (tests and the start look at it).
QStringList pendingTargets();

} // namespace SiteSwap
