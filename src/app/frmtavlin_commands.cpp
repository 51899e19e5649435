// The main window's commands: the routing of menu, toolbar and tree
// commands to the view of the current page, the settings and column
// commands, and the maintenance and service dialogs.
#include "app/frmtavlin.h"

#include "app/appbackend.h"
#include "app/mainwindowdialogs.h"
#include "app/menustate.h"
#include "app/placeholderviews.h"
#include "common/columnabstractionlayer.h"
#include "db/maintenance/dbfilecommands.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/serviceaddress.h"
#include "views/categorykeys.h"
#include "views/categorytree.h"
#include "views/categoryview.h"
#include "views/gridrecordset.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>

namespace {

// Passed to Krondel::logError as the module name, so entries from here can be told from those of
// other modules.
const QString Module = QStringLiteral("frmTavlin");
using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

// Unpacks the number and text of an ErrPair for Krondel::logError. The qualified name inside is
// needed: without it the call would look for the two-argument helper that is being defined here.
void logError(const ErrPair &err, const QString &procedure)
{
    Krondel::logError(err.lngErrNo, err.strErrDescr, Module, QStringLiteral("Sub"), procedure);
}

// The sources whose entries the orphan finder leaves out: rows 1, 2, 5 and
// 6 of tblQuelle.
QString skippedSources()
{
    // The text starts in the middle of a comparison because the callers end their SQL with
    // "(tblQuelle.ID)<>" and close the bracket themselves. Put together it reads
    // "((tblQuelle.ID)<>1 And (tblQuelle.ID)<>2 And ... <>6)". A caller that wrote its own
    // operator or left out the closing bracket would produce broken SQL.
    return QStringLiteral("1 And (tblQuelle.ID)<>2 And (tblQuelle.ID)<>5 And (tblQuelle.ID)<>6");
}

// The categories of the settings command: switch, numbers, tab texts.
struct Category
{
    int index;
    // The number the tab position functions and selectCategoryTab work with. It is separate from
    // index: the archive row, for example, has 4 here, and SyncDVDArchiv passes the same 4 to
    // reach the archive tab.
    int modul;
    int caption;
    // Raw UTF-8 text, turned into a QString with fromUtf8 where the tab is inserted. The tool tip
    // has its own pair of number and text because the archive's tab text is padded with blanks
    // while its tool tip is not.
    const char *captionText;
    int toolTip;
    const char *toolTipText;
};
// The order matters. The loop in mnuExtrasEinstellungen_Click stops at the DVDArchiv row, so a row
// added after it would not be handled, and the archive part of that method fetches its row by
// position as element 3.
const Category SettingsCategories[] = {
    {Kategorie::Audio, 1, 447, "Audio", 447, "Audio"},
    {Kategorie::Video, 2, 448, "Video", 448, "Video"},
    {Kategorie::Cover, 3, 449, "Cover", 449, "Cover"},
    {Kategorie::DVDArchiv, 4, 450, "             DVD - Archiv                    ", 451,
     "DVD-Archiv"},
};

} // namespace

// ---------------------------------------------------------------- wiring

MenuState::Registrations frmTavlin::registrations() const
{
    // Collects which views and dialogs exist right now, as plain flags, so the menu state can
    // decide about commands without knowing the window or the dialogs.
    MenuState::Registrations r;
    // A placeholder view counts as absent. commandView applies the same test, so a command that is
    // disabled for lack of a view and a command that finds no handler follow one rule.
    for (int i = 0; i < Kategorie::Count; ++i)
        r.views[i] = view(i) && !qobject_cast<const PlaceholderView *>(view(i));
    r.tree = ctl_TreeView != nullptr;
    r.columnChooser = bool(MainDialogs::columnChooser());
    r.findNoLinkEntries = bool(MainDialogs::findNoLinkEntries());
    r.findDubletten = bool(MainDialogs::findDubletten());
    r.auswahldatenEditor = bool(MainDialogs::auswahldatenEditor());
    r.auswahllistenAufraeumen = bool(MainDialogs::auswahllistenAufraeumen());
    r.verleihErinnerung = bool(MainDialogs::verleihErinnerung());
    r.verleihHistorie = bool(MainDialogs::verleihHistorie());
    r.updateCenter = bool(MainDialogs::updateCenter());
    r.bugReport = bool(MainDialogs::bugReport());
    r.webSite = !MainDialogs::webSite().isEmpty();
    return r;
}

void frmTavlin::findUnavailableCommands()
{
    // Commands outside the menu state whose dialog belongs to a part of the
    // program that has not registered it; they stay disabled.
    const QHash<QString, QToolBar *> toolbars = {{QStringLiteral("tlbDatenbank"), tlbDatenbank},
                                                 {QStringLiteral("tlbOnline"), tlbOnline}};
    // Items that are enabled are skipped. The rest are resolved to their QAction, through the menu
    // when no toolbar is named and otherwise through one of the two toolbars in the table above.
    // An item that resolves to no action is passed over.
    for (const MenuState::Item &item : MenuState::standing(registrations())) {
        if (item.enabled)
            continue;
        QAction *command = item.toolbar.isEmpty()
                               ? menuItem(item.key)
                               : toolbarButton(toolbars.value(item.toolbar), item.key);
        if (!command)
            continue;
        // Being in this set outlasts the setEnabled call below: setCommandEnabled asks
        // commandAvailable, so later state changes cannot switch the command on again.
        m_unavailable.insert(command);
        command->setEnabled(false);
    }
}

// Gives the view that is to carry out a command, or nullptr after logging the command name when
// the page has no view or just a placeholder. Callers therefore need no message of their own and
// simply do nothing on nullptr. Commands that make no sense on a page have to test the page first,
// otherwise each click would land in the log.
CategoryView *frmTavlin::commandView(int kategorieIndex, const char *command) const
{
    CategoryView *v = view(kategorieIndex);
    if (v && !qobject_cast<PlaceholderView *>(v))
        return v;
    noteUnhandled(QString::fromUtf8(command));
    return nullptr;
}

void frmTavlin::noteUnhandled(const QString &command) const
{
    // The menu state keeps such commands disabled; one that still arrives
    // (a shortcut, a caller of the window) is a fault worth finding.
    Krondel::logError(5, QStringLiteral("The command reached no handler: ") + command, Module,
                      QStringLiteral("Sub"), command);
}

// A null command counts as unavailable, so callers can pass the result of a failed lookup.
bool frmTavlin::commandAvailable(const QAction *command) const
{
    return command && !m_unavailable.contains(command);
}

void frmTavlin::setCommandEnabled(QAction *command, bool enabled)
{
    // Unavailability wins over the wish of the caller: enabled = true on a command in
    // m_unavailable still leaves it disabled. A null command is ignored.
    if (command)
        command->setEnabled(enabled && commandAvailable(command));
}

void frmTavlin::connectCommands()
{
    // Ties a menu entry, found by its name, to a handler that takes no arguments. fromUtf8 is
    // needed because one of the names, mnuDatenAuswahllistenAufräumen, contains an umlaut that a
    // Latin-1 reading of the bytes would garble.
    auto on = [this](const char *name, auto handler) {
        connect(menuItem(QString::fromUtf8(name)), &QAction::triggered, this, handler);
    };
    // The handlers capture just this and read the current page, the file commands and the web
    // address when the command is triggered. What those are at the time of wiring plays no part.
    on("mnuDateiNewEntry", [this] { CreateNewEntry(0); });
    on("mnuDateiNewFileAdd", [this] { NewFileDetails(); });
    on("mnuDateiNewAutoAdd", [this] { CreateNewEntry(3); });
    on("mnuDateiNewAudioCD", [this] { CreateNewOnlineEntry(); });
    on("mnuDateiDruckvorlagenBearbeiten", [this] { EditPrintTemplates(); });
    on("mnuDateiDrucken", [this] { PrintCurrentData(); });
    on("mnuDateiDatenExport", [this] { DatenExport(0); });
    on("mnuDateiNewDB", [this] { m_fileCommands->mnuDateiNewDB_Click(); });
    on("mnuDateiChangeDB", [this] { m_fileCommands->mnuDateiChangeDB_Click(); });
    on("mnuEditSaveChanges", [this] { SaveChanges(); });
    on("mnuEditCancelChanges", [this] { UndoChanges(); });
    on("mnuEditSelectAll", [this] { SelectAllEntries(); });
    on("mnuEditMultiChange", [this] { MultiChange(); });
    on("mnuAnsichtSpalten", [this] { mnuAnsichtSpalten_Click(); });
    on("mnuExtrasEinstellungen", [this] { mnuExtrasEinstellungen_Click(); });
    on("mnuExtrasDBBackup", [this] { m_fileCommands->LoadBackupAssistent(); });
    on("mnuExtrasDBBackupStart", [this] { m_fileCommands->StartDBBackup(); });
    on("mnuExtrasDBStatistik", [this] { ShowStatistik(); });
    on("mnuExtrasVerleihHistorie", [this] { ShowVerleihHistorie(); });
    on("mnuExtrasVerleihErinnerung", [this] { ShowVerleihErinnerung(false); });
    on("mnuExtrasDBCompress", [this] { m_fileCommands->CompressDataBase(); });
    on("mnuExtrasArchivDBCompress", [this] { m_fileCommands->CompressArchivDataBase(); });
    on("mnuExtrasOnlineSynchronisation", [this] { SyncDVDArchiv(true); });
    on("mnuExtrasUpdateCenter", [this] { ShowUpdateCenter(true); });
    on("mnuDatenSortieren", [this] { SortData(); });
    on("mnuDatenFastSearch", [this] { FastSearch(); });
    // Reads the folder name from the tree of the current page at the moment of the click, so the
    // editor starts from the node the user is on. The Filter button in toolbarButtonClick makes
    // the same call and has to be kept in step.
    on("mnuDatenFilter", [this] {
        OpenFilterEditor(
            ctl_TreeView->GetCurrentTreeNodeFolderName(qint16(tabTavlin->currentIndex())),
            QString(), true);
    });
    on("mnuDatenUpdateAutoFilter", [this] { UpdateAutoFilter(); });
    on("mnuDatenBatchUpdate", [this] { BatchUpdate(); });
    on("mnuDatenAuswahllistenAufräumen", [this] { AuswahllistenAufräumen(); });
    on("mnuDatenAuswahldatenEditieren", [this] { ShowAuswahldatenEditor(); });
    on("mnuDatenCleanDBFindTwice", [this] { mnuDatenCleanDBFindTwice_Click(); });
    on("mnuDatenCleanDBFindNoLink", [this] { FindNoLinkEntries(); });
    on("mnuHelpFAQ",
       [this] { OpenWebPage(MainDialogs::webSite() + QStringLiteral("/Site/FAQs.aspx")); });
    on("mnuHelpForum",
       [this] { OpenWebPage(MainDialogs::webSite() + QStringLiteral("/Site/Forum.aspx")); });
    on("mnuHelpBugReport", [this] { SendBugReport(); });

    // The toolbars need one connection each instead of one per button: actionTriggered reports the
    // action, and its object name serves as the key in toolbarButtonClick. A button without an
    // object name, or with one that is not listed there, does nothing.
    for (QToolBar *toolbar : {tlbMain, tlbExtras, tlbDatenbank, tlbOnline, tlbPlayer}) {
        connect(toolbar, &QToolBar::actionTriggered, this, [this, toolbar](QAction *button) {
            toolbarButtonClick(toolbar, button->objectName());
        });
    }
}

// Branches first on the toolbar and then on the button key, because a key has a meaning just
// within its own toolbar. Most branches end in the same methods as the menu, so checks on page,
// view and re-entry sit in those methods and not here. The player buttons have no menu counterpart
// and do their page checks on the spot.
void frmTavlin::toolbarButtonClick(QToolBar *toolbar, const QString &key)
{
    // Keys are compared without regard to case. The names are read as Latin-1, so a key with an
    // umlaut could not be written here as a UTF-8 literal.
    auto is = [&key](const char *name) {
        return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    const int page = tabTavlin->currentIndex();
    if (toolbar == tlbMain) {
        if (is("Neu"))
            CreateNewEntry(0);
        else if (is("AutoAdding"))
            CreateNewEntry(3);
        else if (is("CDDB-Brenvik-Mirelle"))
            CreateNewOnlineEntry();
        else if (is("Save"))
            SaveChanges();
        else if (is("Undo_Cancel"))
            UndoChanges();
        else if (is("Drucken"))
            PrintCurrentData();
        else if (is("Export"))
            DatenExport(0);
    } else if (toolbar == tlbExtras) {
        if (is("FastSearch"))
            FastSearch();
        else if (is("Filter"))
            OpenFilterEditor(ctl_TreeView->GetCurrentTreeNodeFolderName(qint16(page)), QString(),
                             true);
        else if (is("MultiChange"))
            MultiChange();
        else if (is("Sort"))
            SortData();
    } else if (toolbar == tlbDatenbank) {
        if (is("VerleihErinnerung"))
            ShowVerleihErinnerung(false);
        else if (is("VerleihHistorie"))
            ShowVerleihHistorie();
        else if (is("Statistik"))
            ShowStatistik();
        else if (is("Backup"))
            m_fileCommands->LoadBackupAssistent();
        else if (is("Kompression"))
            m_fileCommands->CompressDataBase();
    } else if (toolbar == tlbOnline) {
        if (is("OnlineSynchronisation"))
            SyncDVDArchiv(true);
        else if (is("UpdateCenter"))
            ShowUpdateCenter(true);
    } else if (toolbar == tlbPlayer) {
        if (is("Play")) {
            // Play is left out on the cover page alone, whereas Pause and Stop below are limited
            // to audio and video. On the archive page Play therefore reaches the view and the
            // other two do nothing, without a log entry.
            if (page != Kategorie::Cover) {
                if (CategoryView *v = commandView(page, "Play"))
                    v->PlayCurrentEntry();
            }
        } else if (is("Pause")) {
            if (page == Kategorie::Audio || page == Kategorie::Video) {
                if (CategoryView *v = commandView(page, "Pause"))
                    v->Pause();
            }
        } else if (is("Stop")) {
            if (page == Kategorie::Audio || page == Kategorie::Video) {
                if (CategoryView *v = commandView(page, "Stop"))
                    v->Stopp();
            }
        } else if (is("Add2Playlist")) {
            // Goes to the audio view whichever page is open. On the video page, for instance, the
            // button adds what the audio view offers.
            if (CategoryView *v = commandView(Kategorie::Audio, "Add2Playlist"))
                v->Add2Playlist();
        }
    }
}

// ---------------------------------------------------------------- routing

void frmTavlin::CreateNewEntry(qint16 intNewOption)
{
    // The option is handed through unchanged. The menu and the toolbar use 0 and 3 here, while
    // CreateNewOnlineEntry calls the same method of the view with 2.
    if (CategoryView *v = commandView(tabTavlin->currentIndex(), "CreateNewEntry"))
        v->CreateNew(intNewOption);
}

void frmTavlin::CreateNewOnlineEntry()
{
    if (CategoryView *v = commandView(tabTavlin->currentIndex(), "CreateNewOnlineEntry"))
        v->CreateNew(2);
}

void frmTavlin::NewFileDetails()
{
    const int page = tabTavlin->currentIndex();
    // The page is tested before commandView so that the command does nothing on the other pages.
    // Without the test, a placeholder there would be logged as a missing handler.
    if (page == Kategorie::Audio || page == Kategorie::Video) {
        if (CategoryView *v = commandView(page, "NewFileDetails"))
            v->OpenFile2Add();
    }
}

void frmTavlin::SortData()
{
    if (CategoryView *v = commandView(tabTavlin->currentIndex(), "SortData"))
        v->Sort();
}

void frmTavlin::SaveChanges()
{
    if (CategoryView *v = commandView(tabTavlin->currentIndex(), "SaveChanges"))
        v->SaveChanges();
}

void frmTavlin::UndoChanges()
{
    const int page = tabTavlin->currentIndex();
    // The cover page is left out before a view is looked up, so undo there neither reaches the
    // view nor writes to the log.
    if (page != Kategorie::Cover) {
        if (CategoryView *v = commandView(page, "UndoChanges"))
            v->UndoChanges();
    }
}

void frmTavlin::SelectAllEntries()
{
    if (CategoryView *v = commandView(tabTavlin->currentIndex(), "SelectAllEntries"))
        v->SelectAllEntrys();
}

void frmTavlin::MultiChange()
{
    const int page = tabTavlin->currentIndex();
    if (page == Kategorie::Audio || page == Kategorie::Video) {
        if (CategoryView *v = commandView(page, "MultiChange"))
            v->MultiChange();
    }
}

// Audio and video refresh their automatic filters by rebuilding the whole tree under the root key
// of the page. The archive keeps the tree and lets its view do the work. On the cover page nothing
// happens.
void frmTavlin::UpdateAutoFilter()
{
    switch (tabTavlin->currentIndex()) {
    case Kategorie::Audio:
    case Kategorie::Video:
        if (!ctl_TreeView) {
            noteUnhandled(QStringLiteral("UpdateAutoFilter"));
            break;
        }
        reInitTreeView(tabTavlin->currentIndex(), Kategorie::keyOfIndex(tabTavlin->currentIndex()));
        break;
    case Kategorie::DVDArchiv: {
        // The call needs a place for its error. Nothing here reads it, so a failure has to be
        // looked for in the view.
        ErrPair ignored;
        if (CategoryView *v = commandView(Kategorie::DVDArchiv, "UpdateAutoFilter"))
            v->UpdateDVDArchivAutoFilters(ignored);
        break;
    }
    default:
        break;
    }
}

void frmTavlin::OpenFilterEditor(const QString &strNodeName, const QString &strNodeFilterAsXML,
                                 bool blnCreateFilter)
{
    // Has to come before pump(): a second filter command that arrives while the first is still
    // running finds the flag set and leaves at once, so the editor is not opened on top of itself.
    ReentryGuard guard(m_inFilterEditor);
    if (!guard.entered())
        return;
    // Read before pump(), so the view chosen is the one of the page the command was given on, even
    // if the current page changes in between.
    const int page = tabTavlin->currentIndex();
    pump();
    if (CategoryView *v = commandView(page, "OpenFilterEditor"))
        v->Search(strNodeName, strNodeFilterAsXML, blnCreateFilter);
}

// Asks the view to run its search dialog and then stores the result as the user node of the tree.
// The view answers through two variables: the filter and whether a node is to be selected at all.
// If selectNode stays false, the tree is left as it was.
void frmTavlin::FastSearch()
{
    const int page = tabTavlin->currentIndex();
    CategoryView *v = commandView(page, "FastSearch");
    if (!v)
        return;
    QString nodeFilter;
    bool selectNode = false;
    ErrPair ignored;
    v->FastSearch(nodeFilter, selectNode, ignored);
    if (!selectNode)
        return;
    // For the audio page this gives "Audio.User". The statement has to be stored before the node
    // is selected, because selecting first would show the node with the filter of the previous
    // search.
    const QString node = Kategorie::keyOfIndex(page) + QStringLiteral(".User");
    ctl_TreeView->SetTreeNodeStatement(qint16(page), node, nodeFilter);
    selectTreeNode(page, node);
}

// Picks the texts by page, shows the status, lets the view export and then reports. The view's
// answer has three outcomes: false brings the error message, true with an empty file name ends
// quietly, and true with a name asks whether to open the file. The ways out after the status text
// is set all clear it again.
void frmTavlin::DatenExport(qint16 intExportType)
{
    ReentryGuard guard(m_inExport);
    if (!guard.entered())
        return;
    // Keeps the status text and the failure message of a page together, so the switch is the one
    // place to extend. On the video page, for example, 344 is shown while the export runs and 345
    // if it fails.
    struct Texts
    {
        int status;
        const char *statusText;
        int failure;
    };
    const int page = tabTavlin->currentIndex();
    Texts texts{};
    switch (page) {
    case Kategorie::Audio:
        texts = {342, "Datenexport Audio aktiv", 343};
        break;
    case Kategorie::Video:
        texts = {344, "Datenexport Video aktiv", 345};
        break;
    case Kategorie::DVDArchiv:
        texts = {346, "Datenexport DVD-Archiv aktiv", 347};
        break;
    // The cover page has no export and ends up here, before commandView could log it.
    default:
        setStatusText(QString());
        return;
    }
    setStatusText(GetString(texts.status, QString::fromUtf8(texts.statusText)));
    pump();
    // Filled by the view with the name of the file it wrote. It stays empty if the view has
    // nothing to offer for opening.
    QString savedFile;
    qint16 type = intExportType;
    CategoryView *v = commandView(page, "DatenExport");
    if (!v) {
        setStatusText(QString());
        return;
    }
    if (!v->DatenExport(type, savedFile)) {
        Services::messages().show(
            GetString(texts.failure,
                      QStringLiteral("Es ist ein Fehler beim Export der Daten aufgetreten!")),
            Icon::Critical);
    } else if (!savedFile.isEmpty()) {
        const Answer answer = Services::messages().show(
            GetString(348, QStringLiteral("Der Export der aktuellen Ansicht in das gewünschte "
                                          "Format wurde abgeschlossen.")) +
                QLatin1Char('\n') +
                GetString(349, QStringLiteral("Wollen Sie die exportierte Datei nun öffnen?")),
            Icon::None, Buttons::YesNo);
        if (answer == Answer::Yes)
            OpenFileOrURL(savedFile);
    }
    setStatusText(QString());
}

// Follows the same pattern as DatenExport, with a guard of its own, so a running export does not
// block printing through this flag. Unlike the export it also serves the cover page.
void frmTavlin::PrintCurrentData()
{
    ReentryGuard guard(m_inPrint);
    if (!guard.entered())
        return;
    struct Texts
    {
        int status;
        const char *statusText;
        int failure;
    };
    const int page = tabTavlin->currentIndex();
    Texts texts{};
    switch (page) {
    case Kategorie::Audio:
        texts = {350, "Audiodruck aktiv", 351};
        break;
    case Kategorie::Video:
        texts = {352, "Videodruck aktiv", 353};
        break;
    case Kategorie::Cover:
        // The failure number is 0 because it is not read for covers: the branch below passes over
        // the answer of the cover print.
        texts = {354, "Coverdruck aktiv", 0};
        break;
    case Kategorie::DVDArchiv:
        texts = {355, "DVD-Archiv Druck aktiv", 356};
        break;
    default:
        setStatusText(QString());
        return;
    }
    setStatusText(GetString(texts.status, QString::fromUtf8(texts.statusText)));
    pump();
    CategoryView *v = commandView(page, "PrintCurrentData");
    if (!v) {
        setStatusText(QString());
        return;
    }
    if (page == Kategorie::Cover) {
        // The cover print answers nothing: it tells its own failures.
        v->PrintCurrentData(nullptr);
    } else if (!v->PrintCurrentData(ctlListLabel11)) {
        Services::messages().show(
            GetString(texts.failure,
                      QStringLiteral("Es ist ein Fehler beim Druck der Daten aufgetreten!")),
            Icon::Critical);
    }
    setStatusText(QString());
}

void frmTavlin::EditPrintTemplates()
{
    // Set by the switch for the three pages that have templates. The others return there, so 0
    // never reaches GetString.
    int failure = 0;
    const int page = tabTavlin->currentIndex();
    switch (page) {
    case Kategorie::Audio:
        failure = 357;
        break;
    case Kategorie::Video:
        failure = 358;
        break;
    case Kategorie::DVDArchiv:
        failure = 359;
        break;
    default:
        return;
    }
    CategoryView *v = commandView(page, "EditPrintTemplates");
    // The order of the two tests matters. With no view, commandView has already logged the
    // command, and the short circuit keeps both the call and the message from happening.
    if (v && !v->EditPrintTemplates(ctlListLabel11)) {
        Services::messages().show(
            GetString(failure, QStringLiteral("Es ist ein Fehler beim Bearbeiten der "
                                              "Druckvorlagen aufgetreten!")),
            Icon::Critical);
    }
}

void frmTavlin::BatchUpdate()
{
    const int page = tabTavlin->currentIndex();
    if (page == Kategorie::Audio || page == Kategorie::Video) {
        ErrPair ignored;
        if (CategoryView *v = commandView(page, "BatchUpdate"))
            v->BatchUpdate(ignored);
    }
}

// Starts the scan dialog and hands it callbacks in place of the window's controls, so the dialog
// can lock the tree and the tabs, rebuild the audio tree and write status texts without knowing
// the form. If no dialog is registered, nothing happens and nothing is logged.
void frmTavlin::CreateNewAutoAddEntry()
{
    const MainDialogs::AutoAdding &scan = MainDialogs::autoAdding();
    if (!scan)
        return;
    // Captured by value in the tree callback below. The tree that was locked is thus the one
    // unlocked later, even if another page has become current by then.
    const int page = tabTavlin->currentIndex();
    MainDialogs::AutoAddingHandover handover;
    handover.owner = this;
    handover.kategorieIndex = page;
    // Taken from view() and not from commandView, so the dialog may also receive a placeholder or
    // null and nothing is logged for it.
    handover.view = view(page);
    handover.treeEnabled = [this, page](bool enabled) {
        ctl_TreeView->treeMedienEnabled(qint16(page), enabled, true);
    };
    // Both tab controls are switched together. With one of them still enabled the user could
    // change the category while the tree is locked.
    handover.tabsEnabled = [this](bool enabled) {
        tabTavlin->setEnabled(enabled);
        tabKategorie->setEnabled(enabled);
    };
    // Tied to the audio tree whatever page the scan was started on, unlike the treeEnabled
    // callback, which uses the captured page.
    handover.reInitAudioTree = [this] {
        ctl_TreeView->ReInitTreeView(qint16(Kategorie::Audio), QStringLiteral("Audio"));
    };
    handover.setStatus = [this](const QString &text) { setStatusText(text); };
    // The callbacks hold a pointer to this window and must not be called after it is gone.
    scan(handover);
}

void frmTavlin::OpenFileOrURL(const QString &strFile)
{
    MainDialogs::open(strFile);
}

// ---------------------------------------------------------------- menu handlers

void frmTavlin::mnuDatenCleanDBFindTwice_Click()
{
    // The question decides between a new search and a look at the last result. Yes goes through
    // FindTwice, which runs the finder and selects the duplicates node itself. Any other answer
    // just selects that node.
    const Answer answer = Services::messages().show(
        MessageService::join(
            {GetString(441, QStringLiteral("Die Dublettensuche sucht und zeigt alle mehrfach "
                                           "vorhandenen Datensätze an.")),
             QString(),
             GetString(442, QStringLiteral("Hierbei kann Tavlin nicht automatisch erkennen, "
                                           "welcher Datensatz das Dublikat und welcher das "
                                           "Original ist.")),
             GetString(443, QStringLiteral("Daher werden im Dubletten-Filter immer min. 2 "
                                           "relevante Datensätze angezeigt.")),
             GetString(444, QStringLiteral("Anhand des \"Erfasst am\" - Datums, bzw. Ihrer "
                                           "eingegebenen Daten können Sie dann entscheiden, "
                                           "welcher Datensatz überflüssig ist.")),
             QString(),
             GetString(445, QStringLiteral("Drücken Sie \"Ja\", um die Dublettensuche zu starten "
                                           "und damit den Dubletten-Filter zu aktualisieren.")),
             GetString(446, QStringLiteral("Drücken Sie \"Nein\", um den Dubletten-Filter ohne "
                                           "Aktualisierung anzuzeigen."))}),
        Icon::None, Buttons::YesNo);
    if (answer == Answer::Yes) {
        FindTwice();
        return;
    }
    // Set before the node is selected, in the same order as in FindTwice.
    mblnDublettenRefreshed = true;
    const int page = tabTavlin->currentIndex();
    if (page == Kategorie::Video)
        selectTreeNode(Kategorie::Video, QStringLiteral("Video.Dubletten"));
    else if (page == Kategorie::Audio)
        selectTreeNode(Kategorie::Audio, QStringLiteral("Audio.Dubletten"));
}

void frmTavlin::tmrVerleihErinnerung_Timer()
{
    // Once per program run, also while the reminder of this call is open.
    tmrVerleihErinnerung->stop();
    ShowVerleihErinnerung(true);
}

// ---------------------------------------------------------------- settings

void frmTavlin::mnuExtrasEinstellungen_Click()
{
    // The guard covers the dialog as well as the rebuilding after it, during which a second
    // settings command could otherwise start on half-changed tabs. Without a user object there are
    // no settings to compare, so the command ends here.
    ReentryGuard guard(m_inSettings);
    if (!guard.entered() || !g_objUser)
        return;

    // The state has to be read before the dialog opens. Afterwards g_objUser is asked again, and
    // the difference decides which tabs, views and trees are rebuilt.
    const bool before[] = {g_objUser->DVDArchivIsActive(), g_objUser->CoverModuleIsActive(),
                           g_objUser->VideoModuleIsActive(), g_objUser->AudioModuleIsActive()};
    const int managesBefore = g_objUser->DVDArchivManagesDVDModule();
    const QString pathBefore = g_objUser->DVDArchivDBPath();
    bool changed = false;

    setBusy(true);
    pump();
    setBusy(false);
    MainDialogs::showSettingsDialog(this);

    ErrPair err;
    bool failed = false;
    // The menus and the name in the status bar are refreshed whatever the dialog changed, as they
    // do not depend on the comparison below.
    MakeMenueSettings();
    statusPanel(QStringLiteral("Benutzer"))->setText(g_objUser->NickName());
    EnableOrDisableSubMenues();
    setBusy(true);
    pump();

    // Adds the tab of a category that was switched on. The position functions count from 1 and the
    // tab bar from 0, hence the subtraction: position 3 becomes index 2. The place is calculated
    // before the insertion because the tab does not exist yet, and looked up again afterwards for
    // the tool tip.
    auto insertTab = [this](const Category &c) {
        // Inserting a tab can move the current index, and the tab bar would report that as a
        // change of tab. Blocking its signals keeps the tab handlers from running while the view
        // behind the tab is not yet loaded.
        const QSignalBlocker block(tabKategorie);
        const int at = CalcFutureKTabPos(c.modul) - 1;
        const int i =
            tabKategorie->insertTab(at, GetString(c.caption, QString::fromUtf8(c.captionText)));
        // The key stored with the tab identifies the category independently of its position, which
        // shifts as tabs come and go.
        tabKategorie->setTabData(i, Kategorie::keyOfIndex(c.index));
        const int position = CalcCurrentKTabPos(c.modul);
        if (position > 0)
            tabKategorie->setTabToolTip(position - 1,
                                        GetString(c.toolTip, QString::fromUtf8(c.toolTipText)));
    };
    // Takes out the tab of a category that was switched off. If the tab is not there, it fills the
    // shared err and returns false, so the caller can stop and have the error logged at the end.
    auto removeTab = [this, &err](const Category &c) {
        const int position = CalcCurrentKTabPos(c.modul);
        // Positions count from 1, so anything below 1 means the tab was not found. Going on would
        // pass -1 to the tab bar for a position of 0.
        if (position < 1) {
            err.lngErrNo = 35600;
            err.strErrDescr = QStringLiteral("Index außerhalb des gültigen Bereichs");
            return false;
        }
        const QSignalBlocker block(tabKategorie);
        tabKategorie->removeTab(position - 1);
        return true;
    };

    // Audio, video and cover, in this order.
    for (const Category &c : SettingsCategories) {
        // The archive depends on more than its switch and is handled separately below. Leaving the
        // loop here relies on its row being the last of the table.
        if (c.index == Kategorie::DVDArchiv)
            break;
        const bool now = moduleIsActive(c.index);
        if (now == before[c.index])
            continue;
        changed = true;
        CategoryView *v = view(c.index);
        const QString key = Kategorie::keyOfIndex(c.index);
        // Order matters when switching off: the column widths are saved while the grid still
        // exists, then the view is terminated, then its tab is removed. The cover view is the one
        // whose widths are not saved.
        if (!now) {
            if (c.index != Kategorie::Cover)
                v->SaveGridColWidth();
            v->Terminate();
            if (!removeTab(c)) {
                failed = true;
                break;
            }
        } else {
            insertTab(c);
        }
        // Runs after switching off as well as after switching on, with the main statement of the
        // category's tree. A failure leaves the loop, so the remaining categories stay as they
        // are, and the archive part is skipped too because it tests failed.
        if (!v->Init(ctl_TreeView->GetTreeMainNodeStatement(qint16(c.index), key), err)) {
            failed = true;
            break;
        }
        // The tree is rebuilt just for a category that was switched on. One that was switched off
        // has lost its tab and needs no tree.
        if (now) {
            reInitTreeView(c.index, key);
            pump();
        }
        // The counts belong to what is on screen, so a category in the background does not touch
        // them.
        if (tabTavlin->currentIndex() == c.index) {
            v->GetMyEntryCounts();
            pump();
        }
    }

    // The DVD archive: its switch, its file or where own DVDs are kept.
    const bool archivNow = g_objUser->DVDArchivIsActive();
    const bool archivSwitched = archivNow != before[Kategorie::DVDArchiv];
    const bool managesChanged = g_objUser->DVDArchivManagesDVDModule() != managesBefore;
    // Compared without regard to case: a path retyped as "C:\DATA" instead of "C:\Data" names the
    // same file on Windows and does not cause a reload.
    const bool pathChanged =
        g_objUser->DVDArchivDBPath().compare(pathBefore, Qt::CaseInsensitive) != 0;
    if (!failed && (pathChanged || managesChanged || archivSwitched)) {
        changed = true;
        const Category &c = SettingsCategories[3];
        // A tab is removed or inserted just when the switch itself changed. If the file path alone
        // is different, both branches are passed over, the tab stays where it is and the view is
        // loaded again below.
        if (archivSwitched && !archivNow) {
            ctlDVDArchiv->SaveGridColWidth();
            ctlDVDArchiv->Terminate();
            failed = !removeTab(c);
        } else if (archivSwitched) {
            insertTab(c);
        }
        // Not reached when removeTab failed, so err still holds the reason for that failure when
        // it is logged.
        if (!failed && !ctlDVDArchiv->Init(ctl_TreeView->GetTreeMainNodeStatement(
                                               Kategorie::DVDArchiv, QStringLiteral("DVDArchiv")),
                                           err))
            failed = true;
        if (!failed) {
            // A new path alone does not rebuild the tree. That takes an active archive together
            // with a change of its switch or of where own DVDs are kept.
            if (archivNow && (managesChanged || archivSwitched)) {
                reInitTreeView(Kategorie::DVDArchiv, QStringLiteral("DVDArchiv"));
                pump();
            }
            if (tabTavlin->currentIndex() == Kategorie::DVDArchiv) {
                ctlDVDArchiv->GetMyEntryCounts();
                pump();
            }
        }
    }
    // One place logs for the loop and for the archive part. Since the first failure ends the work,
    // err describes the step that stopped it.
    if (failed)
        logError(err, QStringLiteral("mnuExtrasEinstellungen_Click"));

    setBusy(false);
    pump();
    // Also runs after a failure, because changed is set before the work on a category begins. The
    // window is then brought back to a defined tab and laid out anew even if part of the
    // rebuilding did not take place.
    if (changed) {
        selectTabAt(1);
        pump();
        tabTavlin_Click(0);
        Form_Resize();
    }
}

// ---------------------------------------------------------------- column chooser

void frmTavlin::mnuAnsichtSpalten_Click()
{
    // Keeps the command from starting again while the modal dialog is open or the view is being
    // loaded.
    ReentryGuard guard(m_inColumnChooser);
    if (!guard.entered())
        return;
    const MainDialogs::ColumnChooser &chooser = MainDialogs::columnChooser();
    const int page = tabTavlin->currentIndex();
    QString root;
    QString special;
    // Chooses the root node and the second node whose statement also depends on the columns: the
    // duplicates for audio and video, the own DVDs for the archive. The cover page returns here,
    // ahead of the check for a registered dialog, so it is not logged.
    switch (page) {
    case Kategorie::Audio:
        root = QStringLiteral("Audio");
        special = QStringLiteral("Audio.Dubletten");
        break;
    case Kategorie::Video:
        root = QStringLiteral("Video");
        special = QStringLiteral("Video.Dubletten");
        break;
    case Kategorie::DVDArchiv:
        root = QStringLiteral("DVDArchiv");
        special = QStringLiteral("DVDArchiv.MyDVDs");
        break;
    default:
        return;
    }
    if (!chooser) {
        noteUnhandled(QStringLiteral("mnuAnsichtSpalten_Click"));
        return;
    }
    CategoryView *v = commandView(page, "mnuAnsichtSpalten_Click");
    if (!v)
        return;
    // Saves the widths the user sees now, before the dialog opens and before Init loads the grid
    // anew.
    v->SaveGridColWidth();
    pump();

    const bool archive = page == Kategorie::DVDArchiv;
    // The area is asked for on the archive page alone. It decides further down whether the node
    // for own DVDs or the root is loaded again.
    const bool myDVDArea = archive && ctlDVDArchiv->mblnIsMyDVDArea;
    ErrPair err;
    // The dialog shows itself modally; the view reloads whether the user
    // confirmed or cancelled.
    if (!chooser(this, root, QStringLiteral("Ansicht"), QStringLiteral("Ansicht"), err,
                 myDVDArea)) {
        logError(err, QStringLiteral("mnuAnsichtSpalten_Click"));
        return;
    }

    // Both nodes are reset, not just the visible one, since the column choice applies to both.
    // This has to happen before GetTreeMainNodeStatement fetches the statement for the reload.
    ctl_TreeView->SetTreeNodeStatement(qint16(page), root, QString(), true);
    ctl_TreeView->SetTreeNodeStatement(qint16(page), special, QString(), true);
    const QString node = myDVDArea ? special : root;
    GridRecordSet *rs = v->GridData();
    // The filter is read before Init, which loads the view anew. "0" stands for no recordset and
    // is turned into an empty filter when it is put back, while a real filter text is restored as
    // it was.
    const QString remembered = rs ? rs->Filter() : QStringLiteral("0");
    const QString statement = ctl_TreeView->GetTreeMainNodeStatement(qint16(page), node);
    // The archive has to be told again which area it shows. The other views are loaded with the
    // statement alone.
    const bool ok =
        archive ? v->Init(statement, err, false, true, myDVDArea) : v->Init(statement, err);
    if (!ok) {
        logError(err, QStringLiteral("mnuAnsichtSpalten_Click"));
        return;
    }
    pump();
    // Fetched a second time because Init may have replaced the recordset, and the pointer from
    // before must not be used any more.
    rs = v->GridData();
    if (rs && !rs->setFilter(remembered == QStringLiteral("0") ? QString() : remembered, err)) {
        logError(err, QStringLiteral("mnuAnsichtSpalten_Click"));
        return;
    }
    // An exact comparison of text: just a filter spelled this way leads to the node being selected
    // again.
    if (remembered == QStringLiteral("ID <> NULL"))
        selectTreeNode(page, node);
    pump();
    // The steps build on each other. The sort order is restored after the filter is set, the first
    // row is selected in the sorted grid, and the counts are read last, from the finished state.
    v->RestoreGridSort();
    pump();
    v->SelSpezificRow(1);
    pump();
    v->GetMyEntryCounts();
}

// ---------------------------------------------------------------- maintenance

void frmTavlin::FindNoLinkEntries()
{
    // Builds the SQL for the current page, hands it to the finder dialog and reloads the grid
    // afterwards. The dialog works with both tables because the statements give it the same column
    // names and blnAudio tells it which table it is dealing with.
    const int page = tabTavlin->currentIndex();
    if (page != Kategorie::Audio && page != Kategorie::Video)
        return;
    const MainDialogs::FindNoLinkEntries &finder = MainDialogs::findNoLinkEntries();
    if (!finder) {
        noteUnhandled(QStringLiteral("FindNoLinkEntries"));
        return;
    }
    CategoryView *v = view(page);
    v->SelSpezificRow(1);

    MainDialogs::NoLinkStatements s;
    if (page == Kategorie::Audio) {
        // The aliases FileName, Path and Titel are the same in the video statement. The inner join
        // drops entries without a source, while the left join keeps songs without an artist.
        // Entries without a file name or path are left out, as there is no file to look for.
        s.strSQLLoadStatement =
            QStringLiteral("SELECT tblAudioMain.ID, tblAudioMain.Dateiname AS FileName, "
                           "tblAudioMain.Dateipfad AS Path, tblAudioMain.Liedtitel AS Titel, "
                           "tblInterpret.Interpret, tblQuelle.Quelle FROM tblAudioMain INNER "
                           "JOIN tblQuelle ON tblQuelle.ID = tblAudioMain.nQuelle LEFT JOIN "
                           "tblInterpret ON tblInterpret.ID = tblAudioMain.nInterpret "
                           "WHERE (((tblAudioMain.Dateiname)<>'') AND "
                           "((tblAudioMain.Dateipfad)<>'') AND ((tblQuelle.ID)<>") +
            skippedSources() + QStringLiteral("))");
        // Has to keep the same conditions as the load statement. If one of them is changed alone,
        // the count no longer matches the rows that are loaded.
        s.strSQLCountStatement =
            QStringLiteral("SELECT Count(tblAudioMain.ID) AS [Counter] FROM tblQuelle INNER JOIN "
                           "tblAudioMain ON tblQuelle.ID = tblAudioMain.nQuelle WHERE "
                           "(((tblQuelle.ID)<>") +
            skippedSources() +
            QStringLiteral(") AND ((tblAudioMain.Dateiname)<>'') AND "
                           "((tblAudioMain.Dateipfad)<>''))");
        // The entry is bound by its ID and has to be free of write protection. IFNULL treats a
        // missing mark as not protected: NULL becomes 0 and the row is deleted, whereas 1 leaves
        // the row in place and the statement affects no rows.
        s.strSQLDeleteStatement = QStringLiteral(
            "DELETE FROM tblAudioMain WHERE ID = ? AND IFNULL(Schreibgeschützt, 0) = 0");
        s.strSQLUpdateStatement = QStringLiteral("UPDATE tblAudioMain SET Dateipfad = ?");
        s.blnAudio = true;
    } else {
        // The video counterpart has no artist column, and Filmtitel takes the place of Liedtitel
        // under the shared alias Titel.
        s.strSQLLoadStatement =
            QStringLiteral("SELECT tblVideoMain.ID, tblVideoMain.Dateiname AS FileName, "
                           "tblVideoMain.Dateipfad AS Path, tblVideoMain.Filmtitel AS Titel, "
                           "tblQuelle.Quelle FROM tblQuelle INNER JOIN tblVideoMain ON "
                           "tblQuelle.ID = tblVideoMain.nQuelle WHERE "
                           "(((tblVideoMain.Dateiname)<>'') AND ((tblVideoMain.Dateipfad)<>'') "
                           "AND ((tblQuelle.ID)<>") +
            skippedSources() + QStringLiteral("))");
        s.strSQLCountStatement =
            QStringLiteral("SELECT Count([tblVideoMain].[ID]) AS [Counter] FROM tblQuelle INNER "
                           "JOIN tblVideoMain ON tblQuelle.ID = tblVideoMain.nQuelle WHERE "
                           "(((tblQuelle.ID)<>") +
            skippedSources() +
            QStringLiteral(") AND ((tblVideoMain.Dateiname)<>'') AND "
                           "((tblVideoMain.Dateipfad)<>''))");
        s.strSQLDeleteStatement = QStringLiteral(
            "DELETE FROM tblVideoMain WHERE ID = ? AND IFNULL(Schreibgeschützt, 0) = 0");
        s.strSQLUpdateStatement = QStringLiteral("UPDATE tblVideoMain SET Dateipfad = ?");
        s.blnAudio = false;
    }
    finder(this, s);

    ErrPair err;
    GridRecordSet *rs = v->GridData();
    // The dialog may have deleted entries or changed paths, so the grid has to fetch its rows
    // again. If that fails, the sorting, selection and counting below are skipped.
    if (rs && !rs->Requery(err)) {
        logError(err, QStringLiteral("FindNoLinkEntries"));
        return;
    }
    pump();
    v->RestoreGridSort();
    pump();
    v->SelSpezificRow(1);
    pump();
    v->GetMyEntryCounts();
}

void frmTavlin::FindTwice()
{
    // The page is read once and used for the selection before the search as well as for the one
    // after it, so the user ends up on the duplicates of the category the search was started in.
    const int page = tabTavlin->currentIndex();
    MainDialogs::DublettenSetup setup;
    if (page == Kategorie::Audio) {
        // Goes back to the root node first, so the search does not start from a node with a
        // narrower filter, such as the duplicates of an earlier run.
        selectTreeNode(Kategorie::Audio, QStringLiteral("Audio"));
        pump();
        setup.mstrActiveTab = QStringLiteral("Audio");
        setup.interpretCaption = GetString(338, QStringLiteral("Interpret"));
    } else if (page == Kategorie::Video) {
        selectTreeNode(Kategorie::Video, QStringLiteral("Video"));
        pump();
        setup.mstrActiveTab = QStringLiteral("Video");
        // Audio and video share one dialog. For video the artist field gets the caption of the
        // original title, and the tags below point the three check boxes to video columns. For
        // audio the tags stay empty.
        setup.interpretCaption = GetString(339, QStringLiteral("Originaltitel"));
        const QString video = QStringLiteral("Video");
        setup.tags.insert(QStringLiteral("chkInterpret_Originaltitel"),
                          VirtualColumnName(QStringLiteral("Originaltitel"), video));
        setup.tags.insert(QStringLiteral("chkLaufzeit"),
                          VirtualColumnName(QStringLiteral("Filmlänge"), video));
        setup.tags.insert(QStringLiteral("chkTitel"),
                          VirtualColumnName(QStringLiteral("Filmtitel"), video));
    }
    if (const MainDialogs::FindDubletten &finder = MainDialogs::findDubletten())
        finder(this, setup);
    else
        noteUnhandled(QStringLiteral("FindTwice"));
    mblnDublettenRefreshed = true;
    if (page == Kategorie::Audio)
        selectTreeNode(Kategorie::Audio, QStringLiteral("Audio.Dubletten"));
    else if (page == Kategorie::Video)
        selectTreeNode(Kategorie::Video, QStringLiteral("Video.Dubletten"));
    EnableOrDisableSubMenues();
}

namespace {

// The category key of the lookup-list dialogs by page, with its ModulNummer.
bool lookupCategory(int page, QString &key, int &modul)
{
    // The numbers are those of SettingsCategories, which is why 3 is missing: covers have no
    // lookup lists. For a page not listed the result is false and both outputs keep their values,
    // so callers must not use them then.
    switch (page) {
    case Kategorie::Audio:
        key = QStringLiteral("Audio");
        modul = 1;
        return true;
    case Kategorie::Video:
        key = QStringLiteral("Video");
        modul = 2;
        return true;
    case Kategorie::DVDArchiv:
        key = QStringLiteral("DVDArchiv");
        modul = 4;
        return true;
    }
    return false;
}

} // namespace

void frmTavlin::ShowAuswahldatenEditor()
{
    // The flag is shared with AuswahllistenAufräumen. Each of the two dialogs therefore also keeps
    // the other from opening while it is at work on the same lists.
    ReentryGuard guard(m_inLookupDialog);
    if (!guard.entered())
        return;
    QString key;
    int modul = 0;
    const MainDialogs::LookupListDialog &dialog = MainDialogs::auswahldatenEditor();
    // Checked ahead of the page, so a dialog that is not registered is logged on the cover page
    // too. A registered one simply does nothing there.
    if (!dialog)
        noteUnhandled(QStringLiteral("ShowAuswahldatenEditor"));
    if (!dialog || !lookupCategory(tabTavlin->currentIndex(), key, modul))
        return;
    ErrPair err;
    // A false answer is logged and ends the method before the databases are reconnected, so the
    // views stay as they are.
    if (!dialog(this, key, err)) {
        logError(err, QStringLiteral("ShowAuswahldatenEditor"));
        return;
    }
    pump();
    // The lists changed underneath every view: all of them load again.
    reconnectDatabases(false);
    pump();
    ErrPair tabErr;
    // Returns to the category the dialog was opened from, using the key and number taken before it
    // opened. The tab comes first, then the root node of its tree, then the click handler for the
    // tab.
    if (!selectCategoryTab(modul, tabErr)) {
        logError(tabErr, QStringLiteral("ShowAuswahldatenEditor"));
        return;
    }
    selectTreeNode(Kategorie::indexOfKey(key), key);
    pump();
    tabKategorie_Click();
}

void frmTavlin::AuswahllistenAufräumen()
{
    // Same course as ShowAuswahldatenEditor with a different dialog: run it, reconnect, go back to
    // the tab and node of the category. A change to the steps after the dialog usually belongs in
    // both methods.
    ReentryGuard guard(m_inLookupDialog);
    if (!guard.entered())
        return;
    QString key;
    int modul = 0;
    const MainDialogs::LookupListDialog &dialog = MainDialogs::auswahllistenAufraeumen();
    if (!dialog)
        noteUnhandled(QStringLiteral("AuswahllistenAufräumen"));
    if (!dialog || !lookupCategory(tabTavlin->currentIndex(), key, modul))
        return;
    ErrPair err;
    if (!dialog(this, key, err)) {
        logError(err, QStringLiteral("AuswahllistenAufräumen"));
        return;
    }
    pump();
    reconnectDatabases(false);
    pump();
    ErrPair tabErr;
    if (!selectCategoryTab(modul, tabErr)) {
        logError(tabErr, QStringLiteral("AuswahllistenAufräumen"));
        return;
    }
    selectTreeNode(Kategorie::indexOfKey(key), key);
    pump();
    tabKategorie_Click();
}

// Called by the timer with true and by the menu and toolbar with false. The difference shows when
// no reminder is registered: the user's command is logged, the timer's call passes quietly.
void frmTavlin::ShowVerleihErinnerung(bool blnAutomatic)
{
    // The archive takes part just when it keeps the own DVDs. This flag is used again when the
    // views are refreshed. Without a user object it is false.
    const bool archiveKeepsOwn = g_objUser && g_objUser->DVDArchivManagesDVDModule() == 1;
    ctlAudio->SelSpezificRow(1);
    ctlVideo->SelSpezificRow(1);
    if (archiveKeepsOwn)
        ctlDVDArchiv->SelSpezificRow(1);

    // Tells whether the reminder actually appeared. If not, no entry can have changed through it
    // and the grids are not queried again.
    bool shown = false;
    if (const MainDialogs::LendingReminder &reminder = MainDialogs::verleihErinnerung())
        shown = reminder(this, blnAutomatic);
    else if (!blnAutomatic)
        noteUnhandled(QStringLiteral("ShowVerleihErinnerung"));

    if (shown) {
        // Entries may have been returned.
        QList<CategoryView *> refresh;
        // Collects the views whose entries may have changed, limited to active modules. The
        // archive has to be active and also keep the own DVDs.
        if (moduleIsActive(Kategorie::Audio))
            refresh << ctlAudio;
        if (moduleIsActive(Kategorie::Video))
            refresh << ctlVideo;
        if (archiveKeepsOwn && g_objUser->DVDArchivIsActive())
            refresh << ctlDVDArchiv;
        for (CategoryView *v : refresh) {
            ErrPair err;
            GridRecordSet *rs = v->GridData();
            // A failure ends the whole method, so the views after it in the list, the menu
            // settings and the counts are not refreshed.
            if (rs && !rs->Requery(err)) {
                logError(err, QStringLiteral("ShowVerleihErinnerung"));
                return;
            }
            pump();
            v->RestoreGridSort();
        }
    }
    pump();
    const int page = tabTavlin->currentIndex();
    // The archive page keeps its menu state and its selected row. For the other pages the menus
    // are set anew and the first row is selected after the counts are read.
    if (page != Kategorie::DVDArchiv)
        MakeMenueSettings();
    if (CategoryView *v = view(page)) {
        v->GetMyEntryCounts();
        if (page != Kategorie::DVDArchiv)
            v->SelSpezificRow(1);
    }
}

void frmTavlin::ShowVerleihHistorie()
{
    if (const MainDialogs::ModalWindow &history = MainDialogs::verleihHistorie())
        history(this);
    else
        noteUnhandled(QStringLiteral("ShowVerleihHistorie"));
}

void frmTavlin::ShowStatistik()
{
    // The statistics cover the archive as well, so they are given the connection held by the
    // archive view.
    MainDialogs::showStatistics(this, ctlDVDArchiv->DVDArchivConnection());
}

void frmTavlin::ShowUpdateCenter(bool blnUser)
{
    // Without the service's address the user's command explains where to
    // set it; the automatic check stays silent (nothing could be sent).
    if (blnUser && ServiceAddress::isUnset(ServiceAddress::baseSetting())) {
        ServiceAddress::tellUnset(ServiceAddress::baseSetting(), this);
        return;
    }
    setStatusText(GetString(340, QStringLiteral("Suche nach Tavlin Updates")));
    // The automatic check runs at most once per program run, the user's command as often as it is
    // given. The flag is set by either, so an automatic call after a manual one skips the check
    // and goes straight to the server contact below.
    if (blnUser || !m_updateCenterChecked) {
        m_updateCenterChecked = true;
        if (const MainDialogs::UpdateCenterFactory &factory = MainDialogs::updateCenter()) {
            if (std::unique_ptr<MainDialogs::UpdateCenter> centre = factory()) {
                bool updatesAvailable = false;
                // Init has to run first because it fills updatesAvailable. After a successful Init
                // the user sees the window even without updates, while the automatic check opens
                // it just when there are some. If the factory returns nothing, no window is shown.
                if (centre->Init(updatesAvailable, blnUser) && (blnUser || updatesAvailable))
                    centre->showModal(this);
            }
        } else if (blnUser) {
            noteUnhandled(QStringLiteral("ShowUpdateCenter"));
        }
    }
    ErrPair err;
    // Follows the update check whatever its outcome. A missing objOnline is logged like any other
    // error and does not end the method, so the status text is still cleared.
    if (!objOnline) {
        err.lngErrNo = 91;
        err.strErrDescr = QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt");
        logError(err, QStringLiteral("ShowUpdateCenter"));
    } else if (!objOnline->SyncTavlinWithServer(false, err)) {
        logError(err, QStringLiteral("ShowUpdateCenter"));
    }
    setStatusText(QString());
}

void frmTavlin::SyncDVDArchiv(bool blnUser)
{
    // The user's command needs the archive view; the automatic check at
    // start asks it and finds nothing to do.
    if (blnUser && !commandView(Kategorie::DVDArchiv, "SyncDVDArchiv"))
        return;
    if (blnUser && ServiceAddress::isUnset(ServiceAddress::baseSetting())) {
        ServiceAddress::tellUnset(ServiceAddress::baseSetting(), this);
        return;
    }
    setStatusText(GetString(341, QStringLiteral("Suche nach DVD-Archiv Aktualisierungen")));
    ErrPair err;
    // Stays true unless an update was tried and failed. The server is thus also contacted when
    // there was nothing to update or the automatic check had already run.
    bool contact = true;
    if (blnUser || !m_archivUpdateChecked) {
        m_archivUpdateChecked = true;
        // The user's command goes straight to the update. The automatic check first asks the
        // archive, with true as the first argument, whether there is something to do, and starts
        // the update with false just on a positive answer.
        bool update = blnUser;
        if (!blnUser) {
            ErrPair ignored;
            update = ctlDVDArchiv->UpdateDVDArchivDB(true, ignored);
        }
        if (update) {
            // An active archive is brought to the front before its database is updated. An
            // inactive one has no tab to select, so the update runs without this step.
            if (g_objUser && g_objUser->DVDArchivIsActive()) {
                if (!selectCategoryTab(4, err)) {
                    logError(err, QStringLiteral("SyncDVDArchiv"));
                    setStatusText(QString());
                    return;
                }
                pump();
            }
            if (!ctlDVDArchiv->UpdateDVDArchivDB(false, err)) {
                // A false answer without an error number is not logged. It still prevents the
                // server contact.
                if (err.lngErrNo > 0)
                    logError(err, QStringLiteral("SyncDVDArchiv"));
                contact = false;
            }
        }
    }
    if (contact) {
        // Clears what the update may have left in err, so a failure of the server contact is not
        // logged with an older text.
        err.clear();
        if (!objOnline) {
            err.lngErrNo = 91;
            err.strErrDescr =
                QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt");
            logError(err, QStringLiteral("SyncDVDArchiv"));
        } else if (!objOnline->SyncTavlinWithServer(false, err)) {
            logError(err, QStringLiteral("SyncDVDArchiv"));
        }
    }
    setStatusText(QString());
}

void frmTavlin::SendBugReport()
{
    const MainDialogs::ModalWindow &report = MainDialogs::bugReport();
    if (!report) {
        noteUnhandled(QStringLiteral("SendBugReport"));
        return;
    }
    // A report that cannot be sent is not started: no analysis, no restart.
    if (ServiceAddress::isUnset(ServiceAddress::baseSetting())) {
        ServiceAddress::tellUnset(ServiceAddress::baseSetting(), this);
        return;
    }
    // The window closes afterwards whatever the user did in the report, as no answer is read from
    // it. The two checks above are therefore the last point at which the program simply goes on
    // running.
    report(this);
    Services::messages().show(
        GetString(1271, QStringLiteral("Beim Laden des BugReports wurde eine Analyse der "
                                       "einzelnen Komponenten von Tavlin durchgeführt.")) +
            QLatin1Char('\n') +
            GetString(1272, QStringLiteral("Dies macht einen Neustart von Tavlin notwendig!")) +
            QStringLiteral("\n\n") + GetString(1273, QStringLiteral("Tavlin wird daher beendet.")),
        Icon::Information);
    // Comes after the message, so the user learns why the program ends before the window
    // disappears.
    close();
}

void frmTavlin::OpenWebPage(const QString &strAddress)
{
    // Shares MainDialogs::open with OpenFileOrURL. The address must be complete when it arrives,
    // and the help commands put it together from webSite() and the path of the page.
    MainDialogs::open(strAddress);
}
