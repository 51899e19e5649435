/*
 * Connects the program's views, dialogs, wizards, database helpers and export engine with the
 * hooks through which the main window and the views reach them. registerAll is the entry point and
 * hands groups of related hooks to the helper functions above it. Control comes back later: a
 * command calls its hook, and the lambda or adapter class behind it converts the caller's types,
 * typically builds a dialog for that one call, and passes the result back. Two adapters live on
 * between calls, the cover exchange and the portable players.
 */
#include "app/programparts.h"

#include "app/apphooks.h"
#include "app/mainwindowdialogs.h"
#include "app/onlineparts.h"
#include "coverexchange/ctlmirelle.h"
#include "db/dbconnection.h"
#include "db/legacy/legacyconversion.h"
#include "db/maintenance/compaction.h"
#include "db/maintenance/dbbackupwizzard.h"
#include "db/maintenance/frmdbbackup.h"
#include "db/migration/dbmigrator.h"
#include "export/dataexport.h"
#include "export/export.h"
#include "export/exportdetails.h"
#include "export/frmexportassistent.h"
#include "lending/frmverleiherinnerung.h"
#include "lending/frmverleihhistorie.h"
#include "maintenance/frmauswahldateneditor.h"
#include "maintenance/frmauswahllistenaufraeumen.h"
#include "maintenance/frmfinddublettenentries.h"
#include "maintenance/frmfindnolinkentries.h"
#include "maintenance/frmspaltenauswahl.h"
#include "media/autoaddingrun.h"
#include "media/frmeinstellungenplayer.h"
#include "media/frmplayeruebersicht.h"
#include "media/playerwizzard.h"
#include "platform/services.h"
#include "printing/report/exportbridge.h"
#include "settings/frmeinstellungen.h"
#include "settings/user.h"

#include "views/audio/ctlaudio.h"
#include "views/categorykeys.h"
#include "views/cover/ctlcover.h"
#include "views/dvdarchive/ctldvdarchiv.h"
#include "views/video/ctlvideo.h"
#include "views/video/videoportableplayers.h"
#include "views/audio/viewautoaddtarget.h"
#include "wizards/wizardentries.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The cover view's cover exchange: a hidden cover-exchange control made for
// each call, owned by the view (in debug mode the search dialog outlives the
// call, so the control stays with the view until it goes).
class MirelleExchange : public CoverExchange
{
public:
    void searchCover(QWidget *owner, const CoverExchangeRequest &r,
                     const std::function<void(const QString &, const QString &)> &downloaded,
                     QString &searchName) override
    {
        auto *control = new ctlMirelle(owner);
        control->hide();
        // The callback is captured by value because the parameter is only a reference, and in
        // debug mode a cover can arrive after this call has returned. With the control as context
        // object the connection ends when the control goes.
        QObject::connect(
            control, &ctlMirelle::DownloadedCover, control,
            [downloaded](const QString &file, const QString &side) { downloaded(file, side); });
        control->SearchCover(owner, true, r.coverTyp, r.coverKategorie, &searchName, r.debugMode,
                             r.userId, r.language);
        if (!r.debugMode)
            delete control;
    }
    void uploadCover(QWidget *owner, const QString &fileName,
                     const CoverExchangeRequest &r) override
    {
        // The name comes from the request here, whereas searchCover uses the caller's separate
        // searchName. The interface returns nothing, so the caller gets no result of the upload
        // from this call.
        auto *control = new ctlMirelle(owner);
        control->hide();
        control->UploadCover(owner, fileName, true, r.coverTyp, r.coverKategorie, r.name,
                             r.debugMode, r.userId, r.language);
        if (!r.debugMode)
            delete control;
    }
};

// The backup assistant of the maintenance layer as the start-up uses it;
// its two signals reach the creator's callbacks.
class DbBackupAssistant : public BackupAssistant
{
public:
    DbBackupAssistant()
    {
        // The callbacks are looked at when the signal arrives, not when it is connected, so the
        // creator can set them after construction, and one left unset is skipped. Capturing this
        // is sound because the sender is a member and its connections end with it.
        QObject::connect(&m_wizzard, &DBBackupWizzard::BackupInitalized, [this] {
            if (BackupInitalized)
                BackupInitalized();
        });
        QObject::connect(&m_wizzard, &DBBackupWizzard::BackupFinished, [this] {
            if (BackupFinished)
                BackupFinished();
        });
    }

    bool Init(ErrPair &err) override { return m_wizzard.Init(err); }
    QString BackupVerzeichnis() const override { return m_wizzard.BackupVerzeichnis(); }
    quint8 Intervall() const override { return m_wizzard.Intervall(); }
    void setIntervall(quint8 value) override { m_wizzard.setIntervall(value); }
    quint8 BackupMax() const override { return m_wizzard.BackupMax(); }
    void setBackupMax(quint8 value) override { m_wizzard.setBackupMax(value); }
    bool StartBackup(bool blnRaiseBackup, ErrPair &err) override
    {
        return m_wizzard.StartBackup(blnRaiseBackup, err);
    }

private:
    DBBackupWizzard m_wizzard;
};

// The column chooser and the duplicate finder as the main window opens
// them: one dialog per call, shown modally and released afterwards.
void registerColumnDialogs()
{
    // The dialog lives on the stack of the lambda, so it is gone when the call returns. If Init
    // fails, exec is never reached and the caller finds the reason in err.
    MainDialogs::setColumnChooser(
        [](QWidget *owner, const QString &strActiveTab, const QString &strActiveUsing,
           const QString &strActiveFunction, ErrPair &err, bool blnIsMyDVDArea) {
            frmSpaltenauswahl dialog(owner);
            if (!dialog.Init(strActiveTab, strActiveUsing, strActiveFunction, err, blnIsMyDVDArea))
                return false;
            dialog.exec();
            return true;
        });
    MainDialogs::setFindDubletten([](QWidget *owner, const MainDialogs::DublettenSetup &setup) {
        frmFindDublettenEntries dialog(owner);
        dialog.mstrActiveTab = setup.mstrActiveTab;
        // An empty caption keeps the text the check box was designed with.
        if (!setup.interpretCaption.isEmpty())
            dialog.chkInterpret_Originaltitel->setText(setup.interpretCaption);
        // The keys are object names of check boxes. A name the dialog does not have is skipped
        // without a message, so a renamed check box would silently keep its designed tag.
        for (auto it = setup.tags.cbegin(); it != setup.tags.cend(); ++it) {
            if (auto *box = dialog.findChild<QCheckBox *>(it.key()))
                frmFindDublettenEntries::setTag(box, it.value());
        }
        dialog.exec();
    });
    // The open dialog sits on the stack of the lambda above, inside its exec. It therefore must
    // not be deleted from here: reject ends exec, and the lambda then destroys the dialog itself.
    // When none is loaded, nothing happens. The other unloaders here work the same way.
    AppHooks::addSecondaryWindowUnloader(QStringLiteral("frmSpaltenauswahl"), [] {
        if (frmSpaltenauswahl *dialog = frmSpaltenauswahl::loadedInstance())
            dialog->reject();
    });
    AppHooks::addSecondaryWindowUnloader(QStringLiteral("frmFindDublettenEntries"), [] {
        if (frmFindDublettenEntries *dialog = frmFindDublettenEntries::loadedInstance())
            dialog->reject();
    });
}

// The lookup-list editor, its clean-up and the orphaned-entry finder.
void registerLookupListDialogs()
{
    // On a failed Init the dialog is destroyed unshown and false is returned, with err filled in
    // by Init for the caller to report. The clean-up dialog below follows the same pattern.
    MainDialogs::setAuswahldatenEditor(
        [](QWidget *owner, const QString &strActiveTab, ErrPair &err) {
            frmAuswahldatenEditor dialog(owner);
            if (!dialog.Init(strActiveTab, err))
                return false;
            dialog.exec();
            return true;
        });
    MainDialogs::setAuswahllistenAufraeumen(
        [](QWidget *owner, const QString &strActiveTab, ErrPair &err) {
            frmAuswahllistenAufraeumen dialog(owner);
            if (!dialog.Init(strActiveTab, err))
                return false;
            dialog.exec();
            return true;
        });
    MainDialogs::setFindNoLinkEntries([](QWidget *owner, const MainDialogs::NoLinkStatements &s) {
        frmFindNoLinkEntries dialog(owner);
        // The order is load, count, delete, update. All four are plain strings, so the compiler
        // would not notice a swap, and a deleting statement could end up where a reading one
        // belongs.
        dialog.Init(s.strSQLLoadStatement, s.strSQLCountStatement, s.strSQLDeleteStatement,
                    s.strSQLUpdateStatement, s.blnAudio);
        dialog.exec();
    });
    AppHooks::addSecondaryWindowUnloader(QStringLiteral("frmAuswahldatenEditor"), [] {
        if (frmAuswahldatenEditor *dialog = frmAuswahldatenEditor::loadedInstance())
            dialog->reject();
    });
    // The name is registered with the umlaut although the class is spelled with "ae"; code that
    // looks for the unloader by name has to use this spelling.
    AppHooks::addSecondaryWindowUnloader(QStringLiteral("frmAuswahllistenAufräumen"), [] {
        if (frmAuswahllistenAufraeumen *dialog = frmAuswahllistenAufraeumen::loadedInstance())
            dialog->reject();
    });
    AppHooks::addSecondaryWindowUnloader(QStringLiteral("frmFindNoLinkEntries"), [] {
        if (frmFindNoLinkEntries *dialog = frmFindNoLinkEntries::loadedInstance())
            dialog->reject();
    });
}

// The step dialogs behind the views' new-entry, cover-link and batch
// commands, and the number-block manager of the settings dialog.
void registerWizards()
{
    // The view keeps its option as qint16 while the wizard wants a qint32 reference, so a local
    // copy goes in and is narrowed on the way back. It is written back even if the wizard was not
    // finished, so the caller has to check the result before it uses the option.
    ctlAudio::setNewEntryWizard([](qint16 &option, bool &direct, qint16 &block) {
        qint32 way = option;
        const bool finished =
            Wizards::newAudioEntry(QApplication::activeWindow(), direct, way, block);
        option = qint16(way);
        return finished;
    });
    // No conversion is needed here, because the audio view already keeps this option as qint32;
    // name, id and option are changed directly through the references.
    ctlAudio::setCoverLinkWizard([](const QString &kategorie, const QString &typ, QString &name,
                                    QString &id, qint32 &option) {
        return Wizards::coverLink(QApplication::activeWindow(), kategorie, typ, name, id, option);
    });
    // Only blnBatchOnlySelection travels into the wizard. The other choices start from the
    // defaults of Wizards::BatchChoices, and whatever the caller had in those fields is
    // overwritten afterwards, also when the wizard was not finished. A new choice has to be added
    // to this copying or it will not reach the audio view.
    ctlAudio::setBatchWizard([](ctlAudio::BatchChoices &c) {
        Wizards::BatchChoices w;
        w.blnBatchOnlySelection = c.blnBatchOnlySelection;
        const bool finished =
            Wizards::batchUpdate(QApplication::activeWindow(), QStringLiteral("Audio"), w);
        c.intBatchOption = qint16(w.intBatchOption);
        c.blnBatchOnlySelection = w.blnBatchOnlySelection;
        c.strSQLQuery = w.strSQLQuery;
        c.intAudioSubTask = qint16(w.intAudioSubTask);
        c.intNumberBlockID = w.intNumberBlockID;
        c.blnBatchCDList = w.blnBatchCDList;
        c.blnBatchOnlyAudioCDList = w.blnBatchOnlyAudioCDList;
        c.blnBatchAlsoDigitalCDList = w.blnBatchAlsoDigitalCDList;
        c.intBatchDigitalCDListMin = w.intBatchDigitalCDListMin;
        c.blnKeepCurrentNumbers = w.blnKeepCurrentNumbers;
        return finished;
    });
    // Type and category always start at 0, whatever ids the caller's choice holds. The names and
    // the option do go in as they are, and the ids are written back next to them.
    ctlCover::setNewCoverWizard([](QWidget *owner, NewCoverChoice &c) {
        qint32 way = c.option;
        qint16 typ = 0;
        qint16 kategorie = 0;
        const bool finished =
            Wizards::newCoverEntry(owner, c.name, typ, kategorie, way, c.typName, c.kategorieName);
        c.option = qint16(way);
        c.typId = typ;
        c.kategorieId = kategorie;
        return finished;
    });
    // The wizard's number block is a qint16 and the view's a qint32, hence the local variable. It
    // starts at 0, so the block passed in is not seen by the wizard and is replaced in any case.
    // Note that the wizard takes the status before the option.
    ctlDVDArchiv::setNewEntryWizard([](qint16 &option, qint16 &status, qint32 &block) {
        qint32 way = option;
        qint16 chosenBlock = 0;
        const bool finished =
            Wizards::newDVDArchivEntry(QApplication::activeWindow(), status, way, chosenBlock);
        option = qint16(way);
        block = chosenBlock;
        return finished;
    });
    // The archive view keeps this option as qint16, so unlike the audio view it needs the detour
    // over a qint32.
    ctlDVDArchiv::setCoverLinkWizard([](const QString &kategorie, const QString &typ, QString &name,
                                        QString &id, qint16 &option) {
        qint32 way = option;
        const bool finished =
            Wizards::coverLink(QApplication::activeWindow(), kategorie, typ, name, id, way);
        option = qint16(way);
        return finished;
    });
    ctlVideo::setNewEntryWizard([](ctlVideo::NewEntryChoice &c) {
        // A negative medium, meaning none chosen yet, goes in as 0, and other values go in
        // unchanged: -1 becomes 0, 2 stays 2. After the call the choice holds the wizard's value,
        // so the negative one does not come back unless the wizard sets it.
        qint16 medium = c.intMedium < 0 ? qint16(0) : qint16(c.intMedium);
        qint32 way = c.intNewOption;
        qint16 block = 0;
        const bool finished =
            Wizards::newVideoEntry(QApplication::activeWindow(), medium, way, block);
        c.intNewOption = qint16(way);
        c.intMedium = medium;
        c.intNumberBlockID = block;
        return finished;
    });
    // Works like the audio batch wizard but copies fewer fields: the CD-list choices have no
    // counterpart in the video view, and the sub-task comes from intVideoSubTask.
    ctlVideo::setBatchWizard([](ctlVideo::BatchChoices &c) {
        Wizards::BatchChoices w;
        w.blnBatchOnlySelection = c.blnBatchOnlySelection;
        const bool finished =
            Wizards::batchUpdate(QApplication::activeWindow(), QStringLiteral("Video"), w);
        c.intBatchOption = w.intBatchOption;
        c.blnBatchOnlySelection = w.blnBatchOnlySelection;
        c.strSQLQuery = w.strSQLQuery;
        c.intVideoSubTask = w.intVideoSubTask;
        c.intNumberBlockID = w.intNumberBlockID;
        c.blnKeepCurrentNumbers = w.blnKeepCurrentNumbers;
        return finished;
    });
    // Category and cover type are only read by the view's choice here; name, id and option carry
    // the user's selection back.
    ctlVideo::setCoverLinkWizard([](ctlVideo::CoverLinkChoice &c) {
        qint32 way = c.intCoverLinkOption;
        const bool finished = Wizards::coverLink(QApplication::activeWindow(), c.strKategorie,
                                                 c.strCoverTyp, c.strCoverName, c.strCoverID, way);
        c.intCoverLinkOption = qint16(way);
        return finished;
    });
}

// The portable players as the video view copies to them.
class VideoPlayersFromMedia : public VideoPortablePlayers
{
public:
    QList<Player> players() override
    {
        QList<Player> list;
        // Asks a temporary wizard, so that listing the players does not disturb m_wizzard, which
        // may already have a player's settings loaded for copying.
        for (const PlayerWizzard::PlayerEntry &e :
             PlayerWizzard().GetPlayerNameList(QStringLiteral("Video")))
            list.append({e.name, e.id});
        return list;
    }
    void configure() override
    {
        frmPlayerÜbersicht dialog(QApplication::activeWindow());
        // No exec follows, and the dialog is destroyed when this method returns, so everything the
        // user does in it has to happen within Init.
        dialog.Init(QStringLiteral("Video"));
    }
    bool connect(qint32 playerID) override
    {
        // The settings have to be loaded first, because the next line looks for the drive by the
        // volume name in udtPlayerSettings. An empty root means that no attached drive fits; the
        // user is then told and the caller gets false, so it should not start to copy.
        m_wizzard.LoadSetting(playerID);
        if (!PlayerWizzard::findPlayerRoot(udtPlayerSettings.strVolumeName).isEmpty())
            return true;
        Services::messages().show(
            GetString(61000, QStringLiteral("Der gewählte portable Player ist aktuell nicht "
                                            "verfügbar.")) +
                QStringLiteral("\n\n") +
                GetString(61001, QStringLiteral("Stellen Sie sicher, dass dieser an Ihren Rechner "
                                                "(USB) angeschlossen ist, und starten Sie die "
                                                "Übertragung erneut!")),
            MessageService::Icon::Critical);
        return false;
    }
    Outcome copy(qint32 formatID, const QString &filePath, QString &errorText) override
    {
        ErrPair err;
        // Works on the same m_wizzard that connect loaded, so connect must have succeeded for the
        // wanted player before the first copy.
        switch (m_wizzard.CopyFile2Player(formatID, filePath, QString(), err)) {
        case CopyOutcome::Copied:
            return Outcome::Copied;
        case CopyOutcome::Unsupported:
            return Outcome::Unsupported;
        case CopyOutcome::Missing:
            return Outcome::Missing;
        case CopyOutcome::NoRoom:
            return Outcome::NoRoom;
        case CopyOutcome::AlreadyThere:
            return Outcome::AlreadyThere;
        // These two leave the switch and are the outcomes that fill errorText; the others return
        // at once and leave it untouched. There is no default branch, so a compiler can point out
        // an outcome added later, which until then would also count as failed.
        case CopyOutcome::PlayerNotFound:
        case CopyOutcome::Failed:
            break;
        }
        errorText = err.strErrDescr;
        return Outcome::Failed;
    }

private:
    PlayerWizzard m_wizzard;
};

// The data export as printing and the views' export command reach it.
class BridgedDetails : public ExportDetails
{
public:
    // Keeps its own copy of the callback, so the request it came from is not needed for later
    // calls.
    explicit BridgedDetails(ExportBridge::ReplaceDetails f) : m_f(std::move(f)) {}
    void ReplaceDetails(const QString &strRecordID, const QString &strTemplateData,
                        QString &strReplacedTemplateData, const QString &strCoverOutputPath,
                        bool blnIsDetailsTemplate, bool blnIsAudioCDList) override
    {
        // The callback works on copies, so changes it makes to the id, the template part, the
        // cover path or the two flags are lost. Only strReplacedTemplateData is the caller's own
        // variable and takes the result back.
        QString id = strRecordID;
        QString part = strTemplateData;
        QString cover = strCoverOutputPath;
        bool details = blnIsDetailsTemplate;
        bool cdList = blnIsAudioCDList;
        m_f(id, part, strReplacedTemplateData, cover, details, cdList);
    }

private:
    ExportBridge::ReplaceDetails m_f;
};

// Prepares and runs a statement with its values bound by position: the first value fills the first
// placeholder, the second the next. A failure in either step ends in the same error pair, with the
// database's own text. On success err is left as it was, so callers must go by the return value.
bool runBound(QSqlQuery &q, const QString &statement, const QVariantList &values, ErrPair &err)
{
    // Has to be set before the statement runs. It spares the query from caching rows, but they can
    // then be read only once, from first to last.
    q.setForwardOnly(true);
    if (q.prepare(statement)) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (q.exec())
            return true;
    }
    err.lngErrNo = 3001;
    err.strErrDescr = q.lastError().text();
    return false;
}

void registerExportBridge()
{
    ExportBridge::setWizard([](QWidget *owner, const QString &module, bool &onlySelection,
                               qint16 &exportType, QString &statement) {
        frmExportAssistent wizard(owner);
        // As with the player overview, the assistant's whole run has to take place inside Init,
        // since the object ends with this call.
        return wizard.Init(module, onlySelection, exportType, statement);
    });
    ExportBridge::setDataExport(
        [](const ExportBridge::Request &r, QString &savedFileName, ErrPair &err) {
            // The false keeps Qt from opening a closed connection on its own; the statement then
            // fails in runBound and the export stops there.
            QSqlQuery rows(QSqlDatabase::database(g_conMainDB, false));
            if (!runBound(rows, r.statement, r.values, err))
                return false;
            // Declared before the engine so that it is destroyed after it, as the engine gets only
            // a bare pointer. Without a callback in the request that pointer is null.
            std::unique_ptr<ExportDetails> details;
            if (r.replaceDetails)
                details = std::make_unique<BridgedDetails>(r.replaceDetails);
            Export engine(r.owner, details.get());
            return engine.DatenExport(rows, r.exportType, r.module, savedFileName, false, err,
                                      r.filter);
        });
    ExportBridge::setPrintWorkbook(
        [](const ExportBridge::PrintRequest &r, Report::Table &table, ErrPair &err) {
            QSqlQuery rows(QSqlDatabase::database(g_conMainDB, false));
            if (!runBound(rows, r.statement, r.values, err))
                return false;
            QString path;
            if (!DataExport::writePrintWorkbook(r.owner, rows, r.module, r.filter, path, err))
                return false;
            // Ends with success, but without a workbook at the requested place and with the table
            // as the caller passed it.
            if (path.isEmpty())
                return true; // no rows: the user was told
            if (path != r.workbookPath) {
                // The old file has to go first, because QFile::rename does not overwrite an
                // existing one.
                QFile::remove(r.workbookPath);
                QFile::rename(path, r.workbookPath);
            }
            // The same rows as a table for our own print.
            QSqlQuery again(QSqlDatabase::database(g_conMainDB, false));
            // The first query is forward-only and was handed to the workbook writer, so its rows
            // cannot be read again; the same statement is run a second time with the same values.
            if (!runBound(again, r.statement, r.values, err))
                return false;
            const QSqlRecord rec = again.record();
            table.sheetName = r.module;
            table.headers.clear();
            // Starts at 1, so the first column of the statement is left out of the print. The row
            // loop below must start at the same index, or cells and headers would shift against
            // each other: columns a, b, c give the headers b, c and rows with two cells.
            for (int i = 1; i < rec.count(); ++i)
                table.headers << rec.fieldName(i);
            while (again.next()) {
                QStringList row;
                // A NULL in the database becomes an empty cell, so each row has as many cells as
                // there are headers.
                for (int i = 1; i < rec.count(); ++i)
                    row << again.value(i).toString();
                table.rows << row;
            }
            return true;
        });
}

// The automatic adding run, and the settings dialog's sub-dialogs: the
// playback programs, the portable players and the number-block manager.
void registerMediaParts()
{
    // One shared object serves the video view for all its calls, which is what lets copy find the
    // settings that connect loaded.
    ctlVideo::setPortablePlayers(std::make_shared<VideoPlayersFromMedia>());
    MainDialogs::setAutoAdding([](const MainDialogs::AutoAddingHandover &h) {
        // The target below wraps the view, so without one there is nothing to add to and the
        // command does nothing.
        if (!h.view)
            return;
        ViewAutoAddTarget target(h.view);
        AutoAddHost host;
        host.owner = h.owner;
        host.kategorieIndex = h.kategorieIndex;
        // The host only points to the target, which lives on this stack. The run therefore has to
        // be finished with it when CreateNewAutoAddEntry returns.
        host.view = &target;
        host.treeEnabled = h.treeEnabled;
        host.tabsEnabled = h.tabsEnabled;
        host.reInitAudioTree = h.reInitAudioTree;
        host.setStatus = h.setStatus;
        AutoAddingRun::CreateNewAutoAddEntry(host);
    });
    // The three entries are gathered first and handed over in one step, so a new sub-dialog has to
    // be added before setSubDialogs is called.
    frmEinstellungen::SubDialogs dialogs;
    dialogs.numberBlocks = [](const QString &module) {
        Wizards::manageNumberBlocks(QApplication::activeWindow(), module);
    };
    dialogs.playerSettings = [](const QString &module) {
        // The settings dialog is itself modal, so the active modal widget is taken as parent to
        // keep this dialog in front of it.
        frmEinstellungenPlayer dialog(QApplication::activeModalWidget());
        dialog.Init(module);
    };
    dialogs.portablePlayers = [](const QString &module) {
        frmPlayerÜbersicht dialog(QApplication::activeModalWidget());
        dialog.Init(module);
    };
    frmEinstellungen::setSubDialogs(dialogs);
}

} // namespace

namespace ProgramParts {

// Has to run before the main window works out its menus and creates its views, because a command
// whose entry is missing is disabled there.
void registerAll()
{
    DbCompaction::installRepairHandler();
    // Each time the handler runs, the views of the main database are refreshed. The error pair
    // stays local, so a failed refresh does not keep the connection from being used.
    DbConnect::setOpenedHandler([] {
        ErrPair ignored; // logged by the refresh; the old views keep working
        DBMigrator::RefreshCatalogueViews(connectionFor(DB_MAIN), ignored);
    });
    AppHooks::setBackupFactory([] { return std::make_unique<DbBackupAssistant>(); });
    AppHooks::setBackupDialog([](QWidget *owner) { frmDBBackup::showModal(owner); });
    AppHooks::setBackupDialogUnloader([] { frmDBBackup::unloadLoaded(); });
    AppHooks::setMigrator(&migrateDatabases);
    AppHooks::setMigrationRecovery([](const QString &strDBFolder) {
        // A compaction stopped between its renames is completed, and what
        // one stopped earlier left is removed, before anything opens the
        // files.
        DbCompaction::recoverAtStart(g_strMainDBPath,
                                     QDir(strDBFolder).filePath(QStringLiteral("UserSettings.db")));
        // Comes after the compaction's recovery, so that it finds the database files under their
        // final names. Its result alone decides what the caller is told.
        return DBMigrator::RecoverInterruptedMigration(strDBFolder);
    });
    registerLegacyConversion();
    OnlineParts::registerAll();
    MainDialogs::setVerleihErinnerung(&frmVerleihErinnerung::showReminder);
    MainDialogs::setVerleihHistorie(&frmVerleihHistorie::showHistory);
    AppHooks::setViewCreator(
        Kategorie::Audio, [](QWidget *parent) -> CategoryView * { return new ctlAudio(parent); });
    AppHooks::setViewCreator(
        Kategorie::Video, [](QWidget *parent) -> CategoryView * { return new ctlVideo(parent); });
    // The archive file is looked for where it was; the user's own files
    // (preview covers, trailers) in their folders, with their own filter.
    ctlDVDArchiv::setFileChooser([](QWidget *parent, const QString &title, const QString &filter,
                                    AppFolders::FileKind kind) {
        // For the user's own files the kind is passed on, without a suggested name or place. For
        // the catalogue the usual file name and the path from the user's options are offered.
        // g_objUser is read when the chooser opens, not at registration, so a user set up later
        // and a changed path are both taken into account.
        if (kind != AppFolders::FileKind::Catalogue)
            return AppDialogs::getOpenFileName(parent, title, filter, QString(), QString(), kind);
        return AppDialogs::getOpenFileName(parent, title, filter, QStringLiteral("DVD-Archiv.db"),
                                           g_objUser ? g_objUser->DVDArchivDBPath() : QString());
    });
    AppHooks::setViewCreator(Kategorie::DVDArchiv, [](QWidget *parent) -> CategoryView * {
        return new ctlDVDArchiv(parent);
    });
    registerColumnDialogs();
    // Static because the cover view is given only its address and uses it long after this function
    // has returned.
    static MirelleExchange exchange;
    ctlCover::setCoverExchange(&exchange);
    AppHooks::setViewCreator(
        Kategorie::Cover, [](QWidget *parent) -> CategoryView * { return new ctlCover(parent); });
    registerLookupListDialogs();
    registerWizards();
    registerMediaParts();
    registerExportBridge();
}

} // namespace ProgramParts
