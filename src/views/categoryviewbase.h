#pragma once

#include "views/categoryview.h"
#include "views/gridmodel.h"
#include "views/multichangelog.h"
#include "views/selectedrowsrun.h"
#include "views/sqlrecordset.h"
#include "views/storesupport.h"

#include <QItemSelection>
#include <QSet>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

class QTableView;
class QTimer;

// What the category views share: the grid over our own model, the record
// set that filters and sorts it by re-querying, the remembered sort and its
// shading, selection, counts and column widths. Rows and columns follow the
// grid numbering of the views: row 0 is the header, data rows are 1 to
// Rows() - 1, column 0 holds the row's key and is hidden.
//
// A view adds its detail panel through the hooks below: loading the entry
// of a row, emptying and locking the panel, and its count statement.
class CategoryViewBase : public CategoryView
{
    Q_OBJECT

public:
    explicit CategoryViewBase(QWidget *parent = nullptr);

    // Init is InitWithValues on a statement without placeholders.
    bool Init(const QString &strSQLStatement, ErrPair &err, bool blnDoNotUseBaseSort = false,
              bool blnDoNotRestartDBConnection = false, bool blnIsMyDVDArea = false) override
    {
        return InitWithValues(strSQLStatement, {}, err, blnDoNotUseBaseSort,
                              blnDoNotRestartDBConnection, blnIsMyDVDArea);
    }
    void SelSpezificRow(qint32 lngRow) override;
    bool GetRowFromID(qint32 &lngRow, const QString &strID) override;
    void RestoreGridSort() override;
    void Sort() override;
    void SelectAllEntrys() override;
    void GetMyEntryCounts() override;
    GridRecordSet *GridData() override;
    void setEnableGrid(bool blnEnabled) override;
    // True while many entries are added or refreshed in one go (the grid
    // is sorted once at the end); lookup lists that took new values are read
    // again once when it ends.
    void setDoNotRestoreSort(bool value) override;

    // Grid rows including the header row, as the views count them.
    qint32 Rows() const;
    // The key in column 0 of a grid row (1-based).
    QString rowID(qint32 lngRow) const;
    // The selected rows (0-based) and their keys, in the order they were
    // selected.
    QList<int> selectedRows() const;
    QStringList selectedIDs() const;
    qint32 selectedRowCount() const;
    // The grid's current row (0 when there is none) and column.
    qint32 currentRow() const;
    qint32 currentCol() const;
    void setCurrentCell(qint32 lngRow, qint32 lngCol, qint32 lngColSel = -1);
    // After a save on a row change failed: the cursor goes back to the row
    // of the entry whose edits stay in the panel, without loading it (or
    // another entry over the edits).
    void returnToUnsavedEntry(const QString &strID);

    QTableView *grid() const { return m_grid; }
    GridModel *model() const { return m_model; }
    SqlRecordSet *recordSet() { return &m_recordSet; }

    QString sortOrder() const { return mstrSortOrder; }
    qint32 sortCol() const { return mlngSortCol; }

    // Stores a non-empty condition as the criteria of the tree node, asks
    // the main window to show that node and counts again.
    void SelectSpecialNodeTree(const QString &strNodeName, const QString &strNewSQLFilter);
    // The condition of a "more of this" quick filter on a column of the
    // category: its displayed name, " = " and the value (quoted with its
    // apostrophes doubled, or bare). An entry without a value filters on
    // "= NULL", which the filter translator reads as "has no value".
    static QString quickFilterCondition(const QString &module, const QString &nativeColumn,
                                        const QString &value, bool quoted);
    // The text of a row's cell in the column of that displayed name ("" when
    // the grid shows no such column).
    QString cellByColumnName(qint32 lngRow, const QString &columnName) const;

    // The step before a run over the selected rows (lending, cover links):
    // such a run writes rows straight into the catalogue, so the panel's
    // pending edit is written first. Otherwise the entry loaded again after
    // the run (requeryAndSelect) would lose the edit, or the panel's later
    // save would write its old borrower or link over what the run wrote.
    // False: the edit could not be stored and the run must not start.
    // The automatic adding stores each file's entry through it as well.
    bool savePendingBeforeRun() { return savePendingEdit(); }
    // The same for a run that tells the catalogue's refusal itself (the
    // automatic adding): a save the catalogue refuses (held by another
    // program, or lost: DbError::isConnectionLoss) is neither told nor
    // restarts the connection under the run. why holds the failure, told
    // or not (empty when the view told a failure of its own, such as a
    // date it cannot take).
    bool savePendingBeforeRun(ErrPair &why);

    // After a run over the entries ids: the grid shows what a re-query
    // would, reading only their rows where the place of each can be told
    // (the rows of entries that went leave together), else all rows. False
    // when the grid could not be read (logged).
    // Rows the run read already (readRowOf) are taken as read; the rows of
    // the entries in gone (a delete's) leave without a read. A refresh
    // worked out ahead (planned) is put in as it stands where it still
    // fits the grid.
    bool refreshRowsOf(const QStringList &ids, EntryRows *read = nullptr,
                       const QSet<QString> &gone = {}, const EntryRefresh *planned = nullptr);
    // Reads the grid row of the entry, as refreshRowsOf would, into rows
    // (right after a run wrote the entry).
    void readRowOf(const QString &id, EntryRows &rows) const { m_recordSet.readEntryRow(id, rows); }
    // After the grid was read again: its sort, and the entry selected (the
    // first row when it is gone or none is named), the only entry the
    // panel loads. A row (0-based) that shows the entry after the sort
    // spares the search for it.
    void sortAndSelect(const QString &strID, int rowHint = -1);

protected:
    // The filter editor and the quick search over this view's rows, the
    // same for every category: module is "Audio", "Video", "Cover" or
    // "DVDArchiv", connection the one the rows come from.
    void openFilterEditor(const QString &module, const QString &connection,
                          const QString &strNodeFilterName, const QString &strFilterInXML,
                          bool blnCreateFilter);
    bool openQuickSearch(const QString &module, const QString &connection, QString &strUserNodeTag,
                         bool &blnSelectNode, ErrPair &err);

    // Holds the view's painting back while its grid is opened and arranged
    // (Init): the window events let through between the steps would paint
    // the grid and the panel after each of them, and only the result is
    // worth painting. The view is painted once when the hold ends.
    class PaintHold
    {
    public:
        explicit PaintHold(QWidget *view) : m_view(view), m_held(view->updatesEnabled())
        {
            if (m_held)
                m_view->setUpdatesEnabled(false);
        }
        ~PaintHold()
        {
            if (m_held)
                m_view->setUpdatesEnabled(true);
        }
        PaintHold(const PaintHold &) = delete;
        PaintHold &operator=(const PaintHold &) = delete;

    private:
        QWidget *m_view;
        bool m_held;
    };

    // Opens the record set on the statement and sets up the columns
    // (column 0 hidden).
    bool openGrid(const QString &connection, const QString &statement, const QVariantList &values,
                  ErrPair &err);
    void closeGrid();
    // The statement a view opens its grid with: the given one, else the one
    // stored with the category's root node (the columns the user chose),
    // else the view's whole base query.
    static QString gridStatement(const QString &statement, const QString &rootNodeName,
                                 const QString &baseStatement);
    // Widens the columns whose heading would be cut.
    void fitHeaders();
    // The remembered sort column after the sort of order 1 (ASC), 2 (DESC)
    // or 0 (none): shades it and selects row 1.
    void afterSort(qint32 lngCol, qint32 intOrder);
    // RestoreGridSort without selecting row 1: true when the grid was read
    // again in the remembered order.
    bool restoreSortOrder();
    // The grid's row-change handling: loads the entry of the current row
    // when exactly one row is selected and it is not the row loaded last.
    void rowColChange();

    // The multi-change write over the log's keys: statusText in the status
    // bar while it runs, the progress window (title, " von ") with Cancel
    // and a pause before the first entry, then step per entry (the steps'
    // writes grouped on the grid's connection). Every exit, a Cancel or
    // a failure included, closes the window, empties the log, runs ended
    // (the view's flags), clears the status text and reads the entries'
    // rows again (refreshAndSelect), selecting the entry that was current.
    // The steps run through the pause; dropped is told when a Cancel
    // within it dropped what they did (SelectedRowsRun::Options::dropped).
    // A run done within the pause works out the grid's rows there too; the
    // grid shows them once the commit stored them.
    SelectedRowsRun::Result runMultiChange(MultiChangeLog &log, const QString &statusText,
                                           const QString &title, const QString &ofWord,
                                           const SelectedRowsRun::Step &step,
                                           const std::function<void()> &ended,
                                           const std::function<void()> &dropped = {});
    // What a delete over selected rows needs of the view.
    struct DeleteParts
    {
        QString title;  // the progress window's caption
        QString ofWord; // its counter's " von "
        QString table;  // the table of the entries' keys
        // Deletes the entry's rows; deleted false when it stays (write-
        // protected). False ends the run with err set.
        std::function<bool(const QString &id, bool &deleted, ErrPair &err)> remove;
        // With files: the file that goes to the trash with the entry (read
        // before its rows go), empty for none; keptBySource true when the
        // entry names a file that stays because its source is no disk.
        std::function<QString(const QString &id, bool &keptBySource)> fileOf;
        // A statement (the entry's key bound to its one value) that reads
        // the entry's row with the columns stored after its cover, as
        // fileOf and the delete read it: run for the next entries ahead of
        // their steps, so that the disk brings their pages in while the
        // entries before them go. Empty: nothing is read ahead.
        QString rowStatement;
        // The entry's name in the closing message.
        std::function<QString(const QString &id)> caption;
    };
    struct DeleteOutcome
    {
        SelectedRowsRun::Result run;
        int protectedCount = 0; // write-protected entries that stayed
        // The entries that are gone: deleted by the run (committed) or
        // by another program meanwhile.
        QSet<QString> gone;
    };
    // Deletes the entries in a grouped run on the grid's connection. With
    // files, an entry whose file's place in the trash cannot be taken now (no
    // rights, a full disk) stays, and a file goes to the trash only after the
    // commit that removed its entry (SelectedRowsRun::trashAfterCommit): a
    // refused commit leaves entries and files together. Ends with one
    // message naming the entries that were not deleted, the files that did
    // not go to the trash and the deleted entries whose files stayed because
    // of their source (a failure is logged under procedure as well). The
    // grid is not read again.
    DeleteOutcome deleteEntries(const QStringList &ids, bool withFile, const DeleteParts &parts,
                                const QString &module, const QString &procedure);

    // Tells the user after a run that changes entries how many of them were
    // not changed, names them (a long list cut after the first few; a key
    // given twice counts once) and gives the engine's reason when there is
    // one; then the names of the entries the run passed over because
    // another program deleted them (SelectedRowsRun::Result::goneNames).
    // Nothing when both are empty.
    static void tellNotChanged(const QStringList &ids, const QString &reason,
                               const std::function<QString(const QString &id)> &caption,
                               const QStringList &goneNames = {});

    // How a run's message names an entry: its title (or its file name when
    // it has none) with its file in brackets; the key when both are empty.
    static QString entryCaption(const QString &id, const QString &title, const QString &fileName,
                                const QString &path);

    // A run over grid rows (1-based) with the progress window (caption and
    // "k von n" counter) and its Cancel button: before each row the window
    // events run and a Cancel (copied into abortFlag, which the run clears
    // again) stops; the row is selected and loaded, then work gets the count
    // of rows reached and returns false to stop. The window is unloaded at
    // the end.
    void runOverRows(const QList<qint32> &rows, const QString &caption, const QString &von,
                     bool &abortFlag, const std::function<bool(qint32 count)> &work);
    // The same run over count steps that are no grid rows: work gets the
    // number of the step (1-based), after the window shows it.
    void runWithProgress(qint32 count, const QString &caption, const QString &von, bool &abortFlag,
                         const std::function<bool(qint32 step)> &work);
    // Makes the row (1-based) the current one, in view, without loading
    // its entry: the panel shows that entry already.
    void showCurrentRow(qint32 lngRow);
    // Reads the grid again in its sort and selects the entry (row 1 when it
    // is gone), which loads it anew into the panel.
    void requeryAndSelect(const QString &strID);
    // refreshRowsOf, then the grid's sort and the entry selected as
    // requeryAndSelect does.
    void refreshAndSelect(const QStringList &ids, const QString &strID, EntryRows *read = nullptr);
    // A new entry's row read alone and put where the grid's sort places it
    // (the whole grid read again only where its place cannot be told), the
    // window events let through, then the grid's sort restored as
    // RestoreGridSort does, without selecting row 1: the caller selects the
    // new row. Its row (1-based), 0 when the grid does not show it (err set
    // when no read worked).
    qint32 placeNewEntry(const QString &strID, ErrPair &err);
    // Writes the panel's pending edit, if any; false when it stays pending.
    virtual bool savePendingEdit() { return true; }
    // A save of the panel's entry failed with err: true when the run that
    // stores it takes the failure (a refusal of the catalogue, see
    // savePendingBeforeRun(ErrPair &)); the view then says nothing.
    bool saveFailureTaken(const ErrPair &err);
    // Tells that another program holds the catalogue: headline, the reason
    // in the user's words, then after (when not empty).
    static void tellHeld(const QString &headline, const ErrPair &err, const QString &after);
    // A save of the panel's entry failed with err (logged already): unless a
    // run takes the failure, the user learns that the entry was not stored;
    // the edits stay in the panel for the next Save. A catalogue another
    // program holds is said in the user's words and keeps the connection; a
    // lost one is restarted. headline opens the message (empty: the entry
    // could not be saved); without tell only the connection is seen to.
    void tellSaveFailed(const ErrPair &err, const QString &headline = QString(), bool tell = true);
    // A load or the making of a new entry failed with err (logged already):
    // true when another program holds the catalogue, which the user is then
    // told in his words; the caller leaves the panel, the grid and the
    // connection as they are. False for any other failure.
    bool tellReadRefused(const ErrPair &err, bool creating = false);
    // Another program changed fields of the panel's entry (others.columns)
    // that the user changed too: asks, naming them by their captions,
    // whether the user's values go over them (others.take Mine), the other
    // program's stay (Theirs), or nothing is saved yet (false, the panel
    // keeps the edits).
    bool askOverOtherChanges(StoreSupport::OtherChanges &others);
    // Runs save, a save of the panel's entry that weighs others, again
    // after each answer of askOverOtherChanges: true when it stored the
    // entry; false with err set when it failed, with err clear when the
    // user chose to save nothing yet.
    bool saveOverOtherChanges(StoreSupport::OtherChanges &others, ErrPair &err,
                              const std::function<bool(ErrPair &err)> &save);
    // The panel's widget that shows a column of the entry, null for none.
    virtual QWidget *fieldWidget(const QString &column) const
    {
        Q_UNUSED(column)
        return nullptr;
    }
    // The widget paired with column (a column name and its widget a pair),
    // null for none: what a fieldWidget of fixed widgets gives.
    static QWidget *widgetOf(const QString &column,
                             std::initializer_list<std::pair<const char *, QWidget *>> widgets);
    // The caption of the field a panel widget shows: the text of the label
    // beside it in its grid, without the colon; the widget's name if none.
    static QString fieldCaption(const QWidget *field);
    // After the entry savedID was saved: the grid shows what a re-query
    // would, reading only that entry's row where its place can be told
    // (sorted in, or dropped when it left the filter), and selects the
    // entry selectID (empty: the saved one), row 1 when it is not shown.
    void afterSave(const QString &savedID, const QString &selectID = QString());

    // A lookup list of the view (the view's own number for it) took new
    // values: it and its combo box are read again now, or, while many
    // entries are added in one go, once at the end of the run. Each read
    // takes the whole list, so one per new value would make a run over a
    // large catalogue slow in the number of values it brings.
    void lookupValuesAdded(int list);
    // Reads the list (and its combo box) again from the catalogue.
    virtual void reloadLookupList(int list) { Q_UNUSED(list) }

    // The view's part.
    virtual bool loadEntry(const QString &strID, ErrPair &err) = 0;
    virtual void clearAndDisableDetails() = 0;
    virtual bool moduleIsActive() const = 0;
    virtual QString countStatement() const = 0;
    // A load failed; the view logs and handles it.
    virtual void loadFailed(const ErrPair &err) = 0;

    QTableView *m_grid = nullptr;
    GridModel *m_model = nullptr;
    SqlRecordSet m_recordSet{nullptr};

    qint32 mlngSortCol = 0;
    qint32 mlngSortColSel = 0;
    QString mstrSortOrder;
    quint8 mbytSortOrder = 0;
    // Sort on the remembered column descends unless the last Sort command
    // descended (also before the first one); otherwise only an ascending
    // Sort is reversed.
    bool m_sortDescendsFirst = false;
    bool mblnDoNotRestoreSort = false;
    qint32 mlngCurrentRow = 0;

private:
    void sortBy(qint32 lngCol, const QString &order);
    // The sort column and order remembered, its column shaded.
    void rememberSort(qint32 lngCol, qint32 intOrder);
    void onCurrentChanged();
    void onHeaderClicked(int section);
    void notePicks(const QItemSelection &selected, const QItemSelection &deselected);
    void forgetPicks();

    bool m_settingCursor = false;
    ErrPair *m_saveFailure = nullptr; // set while savePendingBeforeRun(ErrPair &) runs
    // The rows in the order they were picked, and the same rows as a set.
    QList<int> m_selectionOrder;
    QSet<int> m_picked;
    // The lookup lists to read again when the run of many entries ends.
    QList<int> m_staleLookups;
    // While many entries are added in one go, the cursor follows the
    // current row at most 20 times a second: moving it lays out the grid.
    QTimer *m_cursorTimer = nullptr;
    void placeCursor(qint32 lngRow);
};
