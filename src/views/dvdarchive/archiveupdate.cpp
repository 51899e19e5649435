// The DVD archive view's archive updates and automatic filters.

#include "views/archivefilterstate.h"
#include "views/dvdarchive/archivefilters.h"
#include "views/dvdarchive/archiveupdateimport.h"
#include "views/dvdarchive/archiveupdatewindow.h"
#include "views/dvdarchive/ctldvdarchiv.h"

#include "common/columnabstractionlayer.h"
#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "platform/services.h"
#include "platform/stoppoint.h"
#include "settings/user.h"

#include <QGuiApplication>

namespace {

const QString Module = QStringLiteral("ctlDVDArchiv");

// Runs waiting events in the middle of a long step. Handlers can run inside this call, so whatever
// they may change has to be looked up again afterwards.
void pump()
{
    Services::events().processEvents();
}

// "DE" counts in either letter case. Any other value, an empty one included, leads to packages of
// 24 fields.
bool germanCatalogue()
{
    return g_strDBLanguage.compare(QStringLiteral("DE"), Qt::CaseInsensitive) == 0;
}

// The error pair of a failed operation, logged once.
bool failed(ErrPair &err, const ErrPair &cause, const QString &procedure)
{
    err.lngErrNo = cause.lngErrNo;
    err.strErrDescr = cause.strErrDescr;
    // An error text that already tells where it arose keeps its place. The finished text then goes
    // to both the caller's err and the log.
    if (!Krondel::hasErrorPlace(err.strErrDescr))
        err.strErrDescr =
            Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"), procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}

// The hourglass for the length of a run.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take away one set elsewhere, as Qt keeps
    // override cursors on a stack.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

// Reads all sources from the open archive connection, builds the folders in memory and only then
// writes to the main catalogue, so a failed read leaves the nodes untouched.
bool ctlDVDArchiv::UpdateDVDArchivAutoFilters(ErrPair &err)
{
    err.clear();
    bool result = false;
    {
        // The inner block ends the hourglass before the status text is cleared, on success and
        // failure alike.
        WaitCursor hourglass;
        pump();
        QString status = GetString(1063, QStringLiteral("AutoFilter werden aktualisiert"));
        emit SetCurrentStatusInfo(status);

        ArchiveFilters::Sources sources;
        ErrPair e;
        if (!ArchiveFilters::readSources(archiveConnectionName(), sources, e)) {
            failed(err, e, QStringLiteral("UpdateDVDArchivAutoFilters"));
        } else {
            const auto column = [](const char *name) {
                return VirtualColumnName(QString::fromUtf8(name), QStringLiteral("DVDArchiv"));
            };
            const int limit = g_objUser ? g_objUser->AutoFilterDVDArchivLimitCount() : 500;
            const QList<ArchiveFilters::Actor> actors =
                ArchiveFilters::topActors(sources.actorLists, limit, [] { pump(); });
            // The actor folder is told separately whether its source gave rows: if all names are
            // shorter than 3 characters, actors is empty although there were rows.
            const QList<ArchiveFilters::Folder> folders = {
                ArchiveFilters::fskFolder(sources.fsk, column("FSK")),
                ArchiveFilters::genreFolder(sources.genres, column("Genre")),
                ArchiveFilters::yearFolder(sources.years, column("Jahr")),
                ArchiveFilters::actorFolder(actors, !sources.actorLists.isEmpty())};
            pump();
            if (!ArchiveFilters::writeFolders(g_conMainDB, folders, e)) {
                failed(err, e, QStringLiteral("UpdateDVDArchivAutoFilters"));
            } else {
                // Cleared only after the write succeeded. After a failure the mark stays, and a
                // later UpdateDVDArchivDB run finds the filters still owed.
                ArchiveFilterState::setRebuildPending(false);
                QString node = QStringLiteral("DVDArchiv");
                emit ReIntiTreeMedien(node);
                result = true;
            }
        }
    }
    pump();
    QString none;
    emit SetCurrentStatusInfo(none);
    return result;
}

void ctlDVDArchiv::objDVDArchivUpdate_InstallUpdate(const QString &strCurrentUpdateVersion,
                                                    bool blnIsHDUpdate, bool &blnWasSuccessFull)
{
    // Set first, so that each early return reports a failed installation.
    blnWasSuccessFull = false;
    if (!objDVDArchivUpdate)
        return;
    ArchiveUpdateFile::Options options;
    options.german = germanCatalogue();
    options.hd = blnIsHDUpdate;
    ArchiveUpdateImport::Report report;
    ErrPair err;
    const bool ok = ArchiveUpdateImport::importPackage(
        archiveConnectionName(), objDVDArchivUpdate->updateFolder(), strCurrentUpdateVersion,
        options, report, err);
    if (!ok) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return;
    }
    // Findings do not fail the package: they are logged and counted, and the installation still
    // counts as successful.
    if (report.hasFindings())
        Krondel::logError(0,
                          Krondel::errorText(report.logText(strCurrentUpdateVersion), Module,
                                             QStringLiteral("Sub"),
                                             QStringLiteral("objDVDArchivUpdate_InstallUpdate")));
    // Adds up over the packages of one run. UpdateDVDArchivDB sets it to zero at the start and
    // shows the sum at the end.
    m_skippedUpdateLines += report.skippedLines();
    blnWasSuccessFull = true;
}

// A check for availability returns the window's answer. A full run returns true once it reaches
// the end, even when nothing was installed.
bool ctlDVDArchiv::UpdateDVDArchivDB(bool blnCheckOnlyAvailability, ErrPair &err)
{
    const QString procedure = QStringLiteral("UpdateDVDArchivDB");
    err.clear();
    m_skippedUpdateLines = 0;
    const bool moduleOn = moduleIsActive();
    if (moduleOn) {
        // The main window shows the whole archive (and opens it).
        QString node = QStringLiteral("DVDArchiv");
        QString noFilter;
        // Has to come before ownConnection is worked out, because selecting the node may open the
        // archive.
        emit SelectSpecialTreeNode(node, noFilter);
        pump();
    }
    // With the module off, or no archive open, the file is opened for this
    // run only.
    const bool ownConnection = !moduleOn || DVDArchivConnection().isEmpty();
    ErrPair e;
    std::unique_ptr<ArchiveUpdateWindow> window;

    // The returns below go through here, so the window and a connection opened for this run do not
    // outlive it. The value is handed through unchanged.
    const auto finish = [&](bool value) {
        // Cleared before the window is destroyed, so the install slot finds null and not a
        // dangling pointer.
        objDVDArchivUpdate = nullptr;
        window.reset();
        if (ownConnection) {
            DbFiles::closeConnection(archiveConnectionName());
            pump();
        }
        return value;
    };

    if (ownConnection && !InitDBConnection(e)) {
        // Without an archive path there is nothing to open, so automatic syncing is switched off.
        if (g_objUser && g_objUser->DVDArchivDBPath().isEmpty() && g_objUser->AutoSyncDVDArchiv())
            g_objUser->setAutoSyncDVDArchiv(false);
        // A failure with error number 0 still ends the run with false, but is neither logged nor
        // passed on in err.
        if (e.lngErrNo != 0)
            failed(err, e, procedure);
        return finish(false);
    }
    const bool german = germanCatalogue();
    QString normal;
    QString hd;
    if (!ArchiveUpdateImport::readVersions(archiveConnectionName(), german, normal, hd, e)) {
        failed(err, e, procedure);
        return finish(false);
    }

    window = ArchiveUpdateWindows::create(this);
    objDVDArchivUpdate = window.get();
    // The slot answers through a reference, so it must have run before the emit returns; a queued
    // call would come too late.
    connect(window.get(), &ArchiveUpdateWindow::InstallUpdate, this,
            &ctlDVDArchiv::objDVDArchivUpdate_InstallUpdate, Qt::DirectConnection);
    // The filters are owed from before the first package goes in until
    // they are written; one owed by an earlier run is made now too.
    const bool syncFilters = moduleOn && !blnCheckOnlyAvailability &&
                             (!g_objUser || g_objUser->AutoFilterDVDArchivAutoSync());
    // Read before the mark is set below, otherwise the filters would seem owed in every run.
    const bool filtersOwed = syncFilters && ArchiveFilterState::rebuildPending();
    if (syncFilters)
        ArchiveFilterState::setRebuildPending(true);
    const bool answer = window->Init(normal, hd, blnCheckOnlyAvailability);

    if (blnCheckOnlyAvailability)
        return finish(answer);

    if (moduleOn) {
        // The grid shows the archive only when it was bound to it before.
        if (!ownConnection && !mblnIsMyDVDArea) {
            if (GridRecordSet *data = DVDArchivData()) {
                if (!data->Requery(e)) {
                    failed(err, e, procedure);
                    return finish(false);
                }
            }
            pump();
            // The sort is put back after the requery and before a row is picked, so row 1 is
            // chosen in the restored order.
            RestoreGridSort();
            pump();
            if (Rows() > 1)
                SelSpezificRow(1);
        }
        GetMyEntryCounts();
        if (syncFilters && (answer || filtersOwed)) {
            StopPoint::reach("archiveupdate.installed");
            // Failing filters do not fail the run: the method has logged the error itself, and the
            // mark stays set for a later run.
            ErrPair ignored;
            UpdateDVDArchivAutoFilters(ignored);
        } else if (syncFilters) {
            ArchiveFilterState::setRebuildPending(false); // nothing was installed
        }
    }
    if (m_skippedUpdateLines > 0) {
        Services::messages().show(
            GetString(60012, QStringLiteral("Zeilen der DVD-Archiv-Updates, die nicht übernommen "
                                            "werden konnten: ")) +
                QString::number(m_skippedUpdateLines) + QStringLiteral("\n\n") +
                GetString(60013, QStringLiteral("Die Gründe stehen im Fehlerprotokoll.")),
            MessageService::Icon::Information);
    }
    return finish(true);
}
