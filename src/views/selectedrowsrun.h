#pragma once

#include "app/windows/progresswindow.h"
#include "db/pendingtrash.h"
#include "errlog/krondel.h"
#include "platform/trash.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class CategoryViewBase;
struct EntryRows;

// One step per entry over a list of entries (the selected rows of a view),
// shared by the views' lending, cover-link and delete runs.
//
// The run shows the progress window ("k von n", drawn a few times a second,
// not per entry) with its Cancel button,
// takes a Cancel before the next entry, and groups the steps' writes on the
// given connection: one transaction committed at least every interval and
// at the end, each step in a savepoint of its own, so the entries done
// before a failure or a Cancel stay written, the failing one leaves nothing,
// and a killed process loses at most the entries of the last interval. Every exit
// closes the progress window; when a view is given, its grid shows what a
// re-query would (the rows of the entries reached read again), sorted as
// before, and the entry that was current is selected again.
class SelectedRowsRun : public QObject
{
    Q_OBJECT

public:
    // The work on one entry: false stops the run with err set.
    using Step = std::function<bool(const QString &id, ErrPair &err)>;

    struct Options
    {
        // The progress window's caption.
        QString title;
        // The connection whose grouped transaction takes the steps' writes;
        // empty: none.
        QString connection;
        // Milliseconds between the commits of the group.
        int commitInterval = 1000;
        // The counter's word between the two numbers (" von ").
        QString ofWord = QStringLiteral(" von ");
        // Show the run's entries in the view's grid as they are now (their
        // rows read again) after the run.
        bool requery = true;
        // Without requery: the grid rows of the entries are read as they
        // are written and handed back (Result::rows), for the caller's
        // refresh of the grid.
        bool keepRows = false;
        // Milliseconds between showing the progress window and the first
        // entry, so the user sees what starts. With a connection of its own
        // the run works through that pause: what it writes meanwhile stays
        // in its open transaction, uncommitted and not shown, until the
        // pause is over; a Cancel within the pause drops it all, as if the
        // run had stopped before its first entry.
        int firstWait = 0;
        // Called when a Cancel within the pause dropped the entries the
        // steps had done: what the steps noted of them is void.
        std::function<void()> dropped;
        // With keepRows: called when the run's entries are done within the
        // pause, before their commit, with the rows read of them, so that
        // the caller can work out its refresh of the grid while the pause
        // lasts. The rows are what the commit stores only when the run
        // ends with them usable and not cancelled.
        std::function<void(const std::shared_ptr<EntryRows> &rows)> aheadOfCommit;
        // The table whose rows the steps delete when they hand files to
        // trashAfterCommit (named in the list of pending moves).
        QString trashTable;
        // What the steps read of each entry, read up to warmAhead entries
        // ahead of them on a connection of its own, so that the disk brings
        // an entry's pages into the system's cache while the steps work on
        // the entries before it; the rows read are thrown away. file is the
        // catalogue (empty: the connection's), each statement's last value
        // (left null) takes the key.
        struct Warming
        {
            QString file;
            QList<std::pair<QString, QVariantList>> statements;
        } warm;
    };
    static constexpr qsizetype warmAhead = 32;

    struct Result
    {
        qsizetype done = 0; // entries whose step succeeded and was committed
        bool cancelled = false;
        ErrPair err;      // the failure that stopped the run
        QString failedID; // the entry it stopped at
        // Entries whose step did not reach the catalogue: those of a refused
        // commit, the failing one and, after a failure, those not reached.
        QStringList notDone;
        // Entries another program deleted meanwhile: a step that finds its
        // entry gone (err StoreSupport::EntryGone) leaves nothing, and the
        // run goes on with the next.
        QStringList gone;
        // Their names as the grid showed them (the texts of their rows).
        QStringList goneNames;
        // Files handed to trashAfterCommit whose entries went but which did
        // not go to the trash; leftAt (same order) names where one lies when
        // its move went half-way, else it is empty and the file is in place.
        QStringList notMoved;
        QStringList leftAt;
        // With keepRows: the grid rows of the entries written.
        std::shared_ptr<EntryRows> rows;
        bool ok() const { return !err.isSet(); }
    };

    // Without a parent the run is the view's child while it lasts.
    explicit SelectedRowsRun(CategoryViewBase *view, QObject *parent = nullptr);
    ~SelectedRowsRun() override;

    Result run(const QStringList &ids, const Options &options, const Step &step);

    // For a step that deletes its entry: the file goes to the trash right
    // after the commit that removes the entry's rows, never before, so a
    // refused commit leaves entry and file together. The step takes the
    // file's place in the trash (reserveInTrash) before it deletes the rows;
    // the place is given back when the rows stay (a failed step, a refused
    // commit). Each file is listed beside the catalogue before its place is
    // taken (PendingTrash): whatever moment a kill stops the run at, the
    // next opening of the catalogue moves the files of the gone entries and
    // removes the notes of those still there.
    Trash::Place reserveInTrash(const QString &id, const QString &file);
    // The same on a thread beside the step, which deletes the entry's rows
    // meanwhile (and nothing else of the run): reservedInTrash() waits for
    // it and gives the place, invalid when none could be taken. The step
    // then undoes its delete, so that the entry stays with its file.
    void reserveInTrashBeside(const QString &id, const QString &file);
    Trash::Place reservedInTrash();
    void trashAfterCommit(const Trash::Place &place) { m_entryFiles << place; }

    // Asks the run to stop before the next entry (the Cancel button).
    void abort() { m_abort = true; }
    bool isRunning() const { return m_running; }
    // The last entry (0-based) read ahead of the steps (Options::warm),
    // -1 when none was.
    qsizetype warmedThrough() const { return m_warmedThrough; }
    frmAnimationFortschritt *progressWindow() const { return m_progress; }

Q_SIGNALS:
    // After entry number k (1-based) of n was written.
    void entryDone(qsizetype k, qsizetype n);

private:
    // Closes the progress window; with requery the view's grid shows the
    // rows of the entries reached as a re-query would.
    void finish(const QString &rememberedID, bool requery, const QStringList &reached,
                EntryRows *read);

    // Takes the place, listing the file first when the run has a list;
    // error says why the list refused it.
    Trash::Place reserveFor(const QString &id, const QString &file, QString &error);

    QList<Trash::Place> m_entryFiles;
    // What the run's places learned of the files' folders.
    Trash::FolderChecks m_folders;
    // The list of the run's files (a delete with files).
    struct Listing
    {
        QSqlDatabase db;
        QString table;
        // Looked up on the run's thread: the places may be taken beside it.
        PendingTrash::Listing list;
        bool on = false;
    } m_listing;
    // The thread that takes places beside the steps, made at its first use,
    // and what it found.
    class Beside;
    std::unique_ptr<Beside> m_beside;
    Trash::Place m_besidePlace;
    QString m_besideError;
    // The items listed since the group's last commit.
    QList<PendingTrash::Item> m_listed;
    QPointer<CategoryViewBase> m_view;
    QPointer<frmAnimationFortschritt> m_progress;
    bool m_abort = false;
    bool m_running = false;
    std::atomic<qsizetype> m_warmedThrough{-1};
};
