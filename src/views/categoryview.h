#pragma once

#include "errlog/krondel.h"

#include <QString>
#include <QVariantList>
#include <QWidget>

class GridRecordSet;

// What a new entry is made from, beyond the option of CreateNew. The video
// view reads the DVD fields (option 2: a disc of the DVD information
// look-up, fed from the DVD archive); the cover view reads the cover fields
// as the wizard's preset and writes the new cover's ID and its final name
// back into them.
struct NewEntryRequest
{
    qint16 intBesitzstatus = -1;
    qint32 lngOfflineBrenvikID = -1; // -1: no archive entry chosen
    QString strDVDTitel;

    QString strCoverKategorie;
    QString strCoverTyp;
    QString strCoverID;
    QString strCoverName;
};

// The category view interface: what the main window calls on the audio,
// video, cover and DVD-archive views, and the events by which the views
// answer it. Views never call the main window, the tree or each other;
// they raise a signal, and the main window's handler does the work.
//
// Signals pass their arguments by reference: the handler runs inside the
// raising view's call (direct connection only) and may write answers into
// them, which the view reads after the signal returns.
//
// The first block of members is shared by all four views. The members after
// it exist only on some views (named at each); the others keep the default,
// which does nothing and answers success, and the main window never calls
// them there. The defaults of user commands write "reached no handler" into
// the error log, so that a command that lands on a view lacking it is found
// rather than silently ignored.
class CategoryView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // --- shared by all four views

    // (Re)opens the grid on the statement. With the category switched off
    // the view empties its grid and shows its switched-off notice. The DVD
    // archive alone reads the last two flags: keep its archive connection
    // open as it is, and show My DVDs instead of the archive list.
    virtual bool Init(const QString &strSQLStatement, ErrPair &err,
                      bool blnDoNotUseBaseSort = false, bool blnDoNotRestartDBConnection = false,
                      bool blnIsMyDVDArea = false) = 0;
    // Init on a statement whose "?" placeholders take the values in their
    // order. The main window loads a category narrowed by criteria that the
    // record set could not evaluate this way; the values are user data and
    // are bound, never pasted into the statement.
    virtual bool InitWithValues(const QString &strSQLStatement, const QVariantList &values,
                                ErrPair &err, bool blnDoNotUseBaseSort = false,
                                bool blnDoNotRestartDBConnection = false,
                                bool blnIsMyDVDArea = false) = 0;
    // Ends the view: on an expected end it saves a pending entry (and its
    // column widths), then closes its record sets and unloads its secondary
    // windows.
    virtual bool Terminate(bool blnIsUnexpectedTerminate, ErrPair &err) = 0;
    bool Terminate(bool blnIsUnexpectedTerminate = false)
    {
        ErrPair err;
        return Terminate(blnIsUnexpectedTerminate, err);
    }

    // The new-entry wizard of the category: 0 the user's last choice, 2 the
    // way that uses outside data, 3 reading new files.
    virtual bool CreateNew(qint16 intNewOption, NewEntryRequest &request) = 0;
    bool CreateNew(qint16 intNewOption)
    {
        NewEntryRequest request;
        return CreateNew(intNewOption, request);
    }

    virtual void SaveChanges() = 0;
    virtual void Sort() = 0;
    // The filter editor: a new filter in the folder strNodeFilterName, or
    // the saved filter strNodeFilterName with its XML.
    virtual void Search(const QString &strNodeFilterName, const QString &strNodeFilterInXML,
                        bool blnCreateFilter) = 0;
    // The quick search; blnSelectNode comes back true when the result is to
    // be shown as the category's private-filter node with strUserNodeTag as
    // its criteria.
    virtual bool FastSearch(QString &strUserNodeTag, bool &blnSelectNode, ErrPair &err) = 0;
    // Makes lngRow (1-based, 0 meaning 1) the current row and loads it.
    virtual void SelSpezificRow(qint32 lngRow) = 0;
    // The first grid row whose key column equals strID goes into lngRow.
    virtual bool GetRowFromID(qint32 &lngRow, const QString &strID) = 0;
    virtual void RestoreGridSort() = 0;
    // Counts the entries and raises CurrentEntryCount.
    virtual void GetMyEntryCounts() = 0;
    // Locks or unlocks the detail panel by the current entry's read-only mark.
    virtual void CheckSchreibschutz(bool blnExternalCall = false) = 0;
    virtual void SelectAllEntrys() = 0;
    // The grid's record set (AudioData, VideoData, CoverData, DVDArchivData).
    // Reading it makes the view count its entries and raise
    // CurrentEntryCount; it selects row 1 around the count unless
    // mblnShowOnlyFilterState is set, and clears that flag.
    virtual GridRecordSet *GridData() = 0;

    // Set before reading GridData when only the filter changed (audio,
    // video, DVD archive).
    bool mblnShowOnlyFilterState = false;

    // --- members of some views

    // Audio, video, DVD archive.
    virtual void SaveGridColWidth() {}
    virtual void UndoChanges() { noteDefaultReached("UndoChanges"); }
    virtual void PlayCurrentEntry() { noteDefaultReached("PlayCurrentEntry"); }
    virtual bool Bidirection(const QString &strBidirectionTyp, ErrPair &err)
    {
        Q_UNUSED(strBidirectionTyp)
        Q_UNUSED(err)
        return true;
    }
    // The report engine is the main window's one report control.
    virtual bool DatenExport(qint16 &intExportType, QString &strSavedFileName)
    {
        Q_UNUSED(intExportType)
        strSavedFileName.clear();
        noteDefaultReached("DatenExport");
        return true;
    }
    virtual bool PrintCurrentData(QObject *LL11Report)
    {
        Q_UNUSED(LL11Report)
        noteDefaultReached("PrintCurrentData");
        return true;
    }
    virtual bool EditPrintTemplates(QObject *LL11Report)
    {
        Q_UNUSED(LL11Report)
        noteDefaultReached("EditPrintTemplates");
        return true;
    }

    // Audio, video.
    virtual void EnableFileDeleting(bool blnEnabled) { Q_UNUSED(blnEnabled) }
    // The abort flag that the view's long loops poll.
    virtual void setESCAbort(bool blnAbort) { Q_UNUSED(blnAbort) }
    virtual void MultiChange() { noteDefaultReached("MultiChange"); }
    virtual void OpenFile2Add() { noteDefaultReached("OpenFile2Add"); }
    virtual void Pause() { noteDefaultReached("Pause"); }
    virtual void Stopp() { noteDefaultReached("Stopp"); }
    virtual bool BatchUpdate(ErrPair &err)
    {
        Q_UNUSED(err)
        noteDefaultReached("BatchUpdate");
        return true;
    }
    // Reads a media file into a new entry (blnIsNewEntry) or into the
    // current one; a view that cannot read files answers false. True with
    // the pair set: the entry was made, but the file not read fully.
    virtual bool GetANDSetFileInfos(const QString &strFileName, bool blnIsNewEntry, ErrPair &err)
    {
        Q_UNUSED(strFileName)
        Q_UNUSED(blnIsNewEntry)
        err.lngErrNo = 438;
        err.strErrDescr = QStringLiteral("Object doesn't support this property or method");
        return false;
    }
    // While true, RestoreGridSort does nothing.
    virtual void setDoNotRestoreSort(bool value) { Q_UNUSED(value) }

    // Audio.
    virtual void Add2Playlist() { noteDefaultReached("Add2Playlist"); }

    // Audio, video, cover.
    virtual void setEnableGrid(bool blnEnabled) { Q_UNUSED(blnEnabled) }

    // Cover.
    virtual void SaveCurrentData() {}

    // DVD archive.
    bool mblnIsMyDVDArea = false;
    virtual bool UpdateDVDArchivAutoFilters(ErrPair &err)
    {
        Q_UNUSED(err)
        return true;
    }
    virtual bool UpdateDVDArchivDB(bool blnCheckOnlyAvailability, ErrPair &err)
    {
        Q_UNUSED(blnCheckOnlyAvailability)
        Q_UNUSED(err)
        return false;
    }
    // The name of the view's open connection to the archive file.
    virtual QString DVDArchivConnection() const { return {}; }

protected:
    // Logs that a command reached the default above instead of a view's own
    // answer (module: the view's class).
    void noteDefaultReached(const char *command) const;

Q_SIGNALS:
    // All four views.
    void ReIntiTreeMedien(QString &strNewNodeName);
    void CurrentEntryCount(qint32 &lngAllEntries, qint32 &lngCurrentEntries);
    void SetCurrentStatusInfo(QString &strStatus);
    void RestartDBConnection();
    void DisableTreeAndRegister(bool &State);
    void SelectMainCategory();
    void SelectSpecialTreeNode(QString &strNodeName, QString &strNewSQLFilter);
    void GetCurrentTreeNodeSQLFilter(QString &strNodeSQLFilter);
    void GetCurrentTreeNodeName(QString &strNodeName);

    // Audio, video, DVD archive.
    void Navigate2Cover(QString &strCoverID);
    void CreateCover(QString &strCoverKategorie, QString &strCoverTyp, QString &strCoverID,
                     QString &strCoverName, bool &blnSuccessful);
    void BidirectionUsed(QString &strBidirectionTyp);

    // Audio, video.
    void FileDetailsEnabled(bool &blnIsEnabled);
    void StartAutoAdding();

    // Audio, video, cover.
    void SyncTavlinWithServer();

    // Audio.
    void StartSearchNoLinkEntries();

    // Cover.
    void OtherEntryAffecteByChange(QString &strOtherSide);
    void Navigate2Records(QString &strKategory, QString &strRecordIDList);

    // DVD archive.
    void MyDVDDetailsEnabled(bool &blnIsEnabled);
    void AddDVD2VideoModule(qint32 &lngDVDID, QString &strDVDTitel, qint16 &intBesitzstatus);
};
