#pragma once

#include "errlog/krondel.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class frmAnimationAutoAdding;

// The category view as the automatic adding run drives it.
class AutoAddTarget
{
public:
    virtual ~AutoAddTarget() = default;
    // Reads the file into a new entry (blnIsNewEntry) or the current one;
    // true with the pair set: the entry was made, but the file not read
    // fully. False: no entry; the pair holds the catalogue's number (see
    // DbError::isConnectionLoss) when the catalogue refused the entry, and
    // the file's otherwise.
    virtual bool GetANDSetFileInfos(const QString &strFileName, bool blnIsNewEntry,
                                    ErrPair &err) = 0;
    // Stores the entry that the last call filled, or the user's pending
    // edit; false when it could not be stored (the view has told the user).
    // Given why, it holds the failure (empty when there is none to give),
    // and a write the catalogue refuses (see DbError::isConnectionLoss) is
    // not told: the run tells that.
    virtual bool SaveChanges(ErrPair *why) = 0;
    // The entry that the last call filled was rolled back (it could not be
    // stored): the view drops its edits instead of storing them later.
    virtual void UndoChanges() = 0;
    // The catalogue refused a commit of the run: the entries the view took
    // as stored since the last commit are gone, its grid is read again.
    virtual void RequeryGrid() = 0;
    virtual bool GetRowFromID(qint32 &lngRow, const QString &strID) = 0;
    virtual void SelSpezificRow(qint32 lngRow) = 0;
    virtual void GetMyEntryCounts() = 0;
    virtual void setEnableGrid(bool blnEnabled) = 0;
    virtual void setDoNotRestoreSort(bool value) = 0;
    virtual void RestoreGridSort() = 0;
};

// What the main window hands to a run.
struct AutoAddHost
{
    QWidget *owner = nullptr;
    int kategorieIndex = 0; // 3 audio, 2 video
    AutoAddTarget *view = nullptr;
    std::function<void(bool enabled)> treeEnabled; // the category's tree
    std::function<void(bool enabled)> tabsEnabled; // both tab controls
    std::function<void()> reInitAudioTree;         // the audio tree with its automatic filters
    std::function<void(const QString &)> setStatus;
};

// How a run ended, for the caller and tests.
struct AutoAddSummary
{
    bool ran = false;  // a folder was chosen and the scan not cancelled
    int added = 0;     // entries added that reached the catalogue
    int updated = 0;   // entries refreshed that reached the catalogue
    int failed = 0;    // files listed as not read
    QString errorList; // the error list's path, empty when none was written
};

// The automatic adding run: the user picks a start folder; the folder scan
// finds the category's media files; each new file becomes an entry through
// the view, known files refresh their entries (import setting 1); the
// progress window shows the way and the summary, and the files that could
// not be read, with the folders not opened, are listed in
// "tmpAutoAdding_Errors.txt" in the user's private temporary folder.
//
// The entries are written in groups: one transaction committed at least
// every second and at the end, each file's entry (made, filled and stored)
// in a savepoint of its own, so a file that fails leaves nothing behind and
// a stop keeps every entry finished before it. The windows are painted at
// most 20 times a second; window events run between every two files.
namespace AutoAddingRun {

AutoAddSummary CreateNewAutoAddEntry(const AutoAddHost &host);

// The private temporary folder the run's error lists are written to.
QString errorListFolder();

// Tests: called instead of waiting for OK on the summary (the window is
// unloaded afterwards), and with the adding window once it is shown.
void setSummaryWait(std::function<void(frmAnimationAutoAdding *)> wait);
void setAddingWindowHook(std::function<void(frmAnimationAutoAdding *)> hook);
// Tests: the longest time between two commits of the entries (1000 ms).
void setCommitInterval(int ms);

} // namespace AutoAddingRun
