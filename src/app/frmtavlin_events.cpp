// The main window's handling of the events of the category tree and of the
// four category views.
#include "app/frmtavlin.h"

#include "app/appbackend.h"
#include "app/mainwindowdialogs.h"
#include "app/querymode.h"
#include "common/treenodes.h"
#include "db/dberror.h"
#include "platform/services.h"
#include "settings/user.h"
#include "views/categorykeys.h"
#include "views/categorytree.h"
#include "views/categoryview.h"
#include "views/gridrecordset.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>

namespace {

const QString Module = QStringLiteral("frmTavlin");
using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

// This criterion goes to the record set's setFilter and not into an SQL statement, where a
// comparison with NULL would match no row.
const QString EveryRow = QStringLiteral("ID <> NULL");

// The view names of the handlers' log entries, by KategorieIndex.
const char *const ViewNames[] = {"ctlDVDArchiv", "ctlCover", "ctlVideo", "ctlAudio"};

// The tab strip's answer to a position that holds no tab.
constexpr qint32 TabIndexError = 35600;

// Texts of the messages that differ per view only in their numbers.
struct ReconnectTexts
{
    // These are numbers for GetString, which each caller pairs with a German text as second
    // argument; the German text is the same for the four views.
    int broken;
    int restart;
    int problems;
};
// The rows follow the order of ViewNames, since both are indexed by the same KategorieIndex:
// position 1, ctlCover, takes texts 403, 404 and 405. A new category needs a row here, in
// CountNumbers and in ViewNames, because the handlers index without a range check.
const ReconnectTexts ReconnectNumbers[] = {
    {408, 409, 410}, {403, 404, 405}, {413, 414, 415}, {394, 395, 396}};

struct CountTexts
{
    int all;
    int current;
};
// Same order as ReconnectNumbers. The first number labels the total, the second the visible
// entries.
const CountTexts CountNumbers[] = {{406, 407}, {397, 398}, {411, 412}, {392, 393}};

// The question before a duplicates list is shown without a new search:
// nine texts, an empty line after the first, fourth and seventh; the fifth
// to seventh are one sentence around the menu's name, on one line.
QString dublettenQuestion(int kategorieIndex)
{
    // The nine texts have consecutive numbers, so Audio uses 372 to 380 and the other category 381
    // to 389. The order of the German array must match that numbering.
    const int first = kategorieIndex == Kategorie::Audio ? 372 : 381;
    const char *const german[] = {
        "Der Dubletten-Filter zeigt alle mehrfach vorhandenen Datensätze an.",
        "Hierbei kann Tavlin nicht automatisch erkennen, welcher Datensatz das Dublikat und "
        "welcher das Original ist.",
        "Daher werden im Dubletten-Filter immer min. 2 relevante Datensätze angezeigt.",
        "Anhand des \"Erfasst am\" - Datums, bzw. Ihrer eingegebenen Daten können Sie dann "
        "entscheiden, welcher Datensatz überflüssig ist.",
        "Die Aktualisierung sowie Kriterien für den Dubletten-Filter können Sie über das Menü ",
        "\"Daten - Datenbank aufräumen - Doppelte Einträge/ Daten finden\"",
        " starten.",
        "Drücken Sie \"Ja\", um den Dubletten-Filter jetzt zu aktualisieren.",
        "Drücken Sie \"Nein\", um den Dubletten-Filter ohne Aktualisierung anzuzeigen."};
    QStringList parts;
    // The text at index 4 starts the sentence about the menu, and 5 and 6 are appended to it
    // through parts.last(). This works because the empty line of index 3 is added before text 4
    // and that of index 6 only after text 6 is appended. The nine texts thus become seven lines
    // plus three empty ones, ten parts in all.
    for (int i = 0; i < 9; ++i) {
        const QString text = GetString(first + i, QString::fromUtf8(german[i]));
        if (i == 5 || i == 6)
            parts.last() += text;
        else
            parts << text;
        if (i == 0 || i == 3 || i == 6)
            parts << QString();
    }
    return MessageService::join(parts);
}

} // namespace

// ---------------------------------------------------------------- wiring

void frmTavlin::connectViews()
{
    connect(ctl_TreeView, &CategoryTree::FilterSelected, this,
            &frmTavlin::ctl_TreeView_FilterSelected);
    connect(ctl_TreeView, &CategoryTree::FilterEdit, this, &frmTavlin::ctl_TreeView_FilterEdit);
    connect(ctl_TreeView, &CategoryTree::FilterCreate, this, &frmTavlin::ctl_TreeView_FilterCreate);
    connect(ctl_TreeView, &CategoryTree::UpdateDVDArchivAutoFilter, this,
            &frmTavlin::ctl_TreeView_UpdateDVDArchivAutoFilter);

    // Each lambda captures i by value, which is how the shared on... handlers learn which view
    // raised the event. Many signals carry non-const references: the slot runs inside the emit and
    // writes its answer into the view's own variable, so these connections must stay direct. A
    // queued one could not deliver an answer.
    for (int i = 0; i < Kategorie::Count; ++i) {
        CategoryView *v = view(i);
        connect(v, &CategoryView::RestartDBConnection, this,
                [this, i] { onRestartDBConnection(i); });
        connect(v, &CategoryView::CurrentEntryCount, this,
                [this, i](qint32 &all, qint32 &current) { onCurrentEntryCount(i, all, current); });
        connect(v, &CategoryView::SetCurrentStatusInfo, this,
                [this](QString &strStatus) { setStatusText(strStatus); });
        connect(v, &CategoryView::DisableTreeAndRegister, this,
                [this, i](bool &State) { onDisableTreeAndRegister(i, State); });
        connect(v, &CategoryView::SelectMainCategory, this, [this, i] { onSelectMainCategory(i); });
        connect(v, &CategoryView::SelectSpecialTreeNode, this,
                [this, i](QString &strNodeName, QString &strNewSQLFilter) {
                    onSelectSpecialTreeNode(i, strNodeName, strNewSQLFilter);
                });
        connect(v, &CategoryView::GetCurrentTreeNodeSQLFilter, this,
                [this, i](QString &strNodeSQLFilter) {
                    strNodeSQLFilter = ctl_TreeView->GetCurrentTreeNodeSQLFilter(qint16(i));
                });
        connect(v, &CategoryView::GetCurrentTreeNodeName, this,
                [this, i](QString &strNodeName) {
                    strNodeName = ctl_TreeView->GetCurrentTreeNodeName(qint16(i));
                });
        connect(v, &CategoryView::ReIntiTreeMedien, this,
                [this, i](QString &strNewNodeName) { reInitTreeView(i, strNewNodeName); });

        // The cover view is the target of Navigate2Cover and CreateCover, so it is not wired to
        // them. It also gets no BidirectionUsed connection, which matches the default branch of
        // onBidirectionUsed.
        if (i != Kategorie::Cover) {
            connect(v, &CategoryView::Navigate2Cover, this,
                    [this, i](QString &strCoverID) { onNavigate2Cover(i, strCoverID); });
            connect(v, &CategoryView::CreateCover, this,
                    [this, i](QString &kategorie, QString &typ, QString &id, QString &name,
                              bool &successful) {
                        onCreateCover(i, kategorie, typ, id, name, successful);
                    });
            connect(v, &CategoryView::BidirectionUsed, this,
                    [this, i](QString &typ) { onBidirectionUsed(i, typ); });
        }
        if (i == Kategorie::Audio || i == Kategorie::Video) {
            connect(v, &CategoryView::FileDetailsEnabled, this, [this](bool &blnIsEnabled) {
                setCommandEnabled(menuItem(QStringLiteral("mnuDateiNewFileAdd")), blnIsEnabled);
            });
            connect(v, &CategoryView::StartAutoAdding, this, &frmTavlin::CreateNewAutoAddEntry);
        }
        if (i != Kategorie::DVDArchiv) {
            connect(v, &CategoryView::SyncTavlinWithServer, this,
                    [this, i] { onSyncTavlinWithServer(i); });
        }
    }
    connect(ctlAudio, &CategoryView::StartSearchNoLinkEntries, this, &frmTavlin::FindNoLinkEntries);
    connect(ctlCover, &CategoryView::OtherEntryAffecteByChange, this,
            [this](QString &strOtherSide) { onOtherEntryAffecteByChange(strOtherSide); });
    connect(ctlCover, &CategoryView::Navigate2Records, this,
            [this](QString &strKategory, QString &strRecordIDList) {
                onNavigate2Records(strKategory, strRecordIDList);
            });
    connect(ctlDVDArchiv, &CategoryView::MyDVDDetailsEnabled, this,
            [this](bool &blnIsEnabled) { onMyDVDDetailsEnabled(blnIsEnabled); });
    connect(ctlDVDArchiv, &CategoryView::AddDVD2VideoModule, this,
            [this](qint32 &lngDVDID, QString &strDVDTitel, qint16 &intBesitzstatus) {
                onAddDVD2VideoModule(lngDVDID, strDVDTitel, intBesitzstatus);
            });
}

// ---------------------------------------------------------------- helpers

void frmTavlin::selectTreeNode(int kategorieIndex, const QString &strNodeName)
{
    // The raised counter lets a FilterSelected that comes from this call run at once, even while
    // another selection is being handled; without it the event would be put in the waiting list.
    // The handler restores the counter before it returns, so the decrement below always balances.
    ++m_filterNestingAllowed;
    ctl_TreeView->SelectTreeNode(qint16(kategorieIndex), strNodeName);
    --m_filterNestingAllowed;
}

// Rebuilding a tree can select a node as well, so it gets the same allowance as selectTreeNode.
void frmTavlin::reInitTreeView(int kategorieIndex, const QString &strNodeName)
{
    ++m_filterNestingAllowed;
    ctl_TreeView->ReInitTreeView(qint16(kategorieIndex), strNodeName);
    --m_filterNestingAllowed;
}

// Turns a module number (1 Audio, 2 Video, 3 Cover, 4 DVDArchiv in the calls below) into a
// position on the tab strip, which depends on the tabs present. A result below 1 means there is no
// such tab: err is filled, nothing is switched, and the callers log it and stop.
bool frmTavlin::selectCategoryTab(int modulNummer, ErrPair &err)
{
    const int position = CalcCurrentKTabPos(modulNummer);
    if (position < 1) {
        err.lngErrNo = TabIndexError;
        err.strErrDescr = QStringLiteral("Index außerhalb des gültigen Bereichs");
        return false;
    }
    selectTabAt(position);
    return true;
}

// Positions count from 1 and the tab widget's indexes from 0, so position 1 selects index 0. A
// position outside the strip is ignored.
void frmTavlin::selectTabAt(int position)
{
    if (position < 1 || position > tabKategorie->count())
        return;
    // Selecting the tab that is already selected raises no change; its page
    // is made sure of all the same.
    if (tabKategorie->currentIndex() == position - 1)
        tabKategorie_Click();
    else
        tabKategorie->setCurrentIndex(position - 1);
}

// Without a user object every module counts as active. With one, the user's setting decides, and
// an index that is none of the four categories gives false.
bool frmTavlin::moduleIsActive(int kategorieIndex) const
{
    if (!g_objUser)
        return true;
    switch (kategorieIndex) {
    case Kategorie::Audio:
        return g_objUser->AudioModuleIsActive();
    case Kategorie::Video:
        return g_objUser->VideoModuleIsActive();
    case Kategorie::Cover:
        return g_objUser->CoverModuleIsActive();
    case Kategorie::DVDArchiv:
        return g_objUser->DVDArchivIsActive();
    }
    return false;
}

void frmTavlin::setStatusText(const QString &text)
{
    statusPanel(QStringLiteral("Status"))->setText(text);
}

// The logged name is built from view and event, for example ctlCover_Navigate2Records.
// kategorieIndex names the view that raised the event, not the view the handler was working on,
// and must be a valid index into ViewNames.
void frmTavlin::logHandlerError(const ErrPair &err, int kategorieIndex, const QString &event)
{
    Krondel::logError(err.lngErrNo, err.strErrDescr, Module, QStringLiteral("Sub"),
                      QString::fromLatin1(ViewNames[kategorieIndex]) + QLatin1Char('_') + event);
}

// ---------------------------------------------------------------- tree events

void frmTavlin::ctl_TreeView_FilterEdit(qint16 &, QString &strNodeName, QString &strNodeFilterAsXML)
{
    OpenFilterEditor(strNodeName, strNodeFilterAsXML, false);
}

// Shares the editor with FilterEdit; a new filter starts from an empty XML text and passes true as
// the last argument.
void frmTavlin::ctl_TreeView_FilterCreate(qint16 &, QString &strNodeBaseName)
{
    OpenFilterEditor(strNodeBaseName, QString(), true);
}

void frmTavlin::ctl_TreeView_UpdateDVDArchivAutoFilter()
{
    ErrPair ignored;
    ctlDVDArchiv->UpdateDVDArchivAutoFilters(ignored);
}

// Runs one selection from the tree to its end. Placeholders in the criteria are filled in first,
// then applyFilterSelection is tried; if the record set refuses the criteria, the selection is
// rewritten as an SQL query and tried once more. Whatever the outcome, the code after the loop
// ends the busy state and restores the nesting state, so a new exit must pass through it too.
void frmTavlin::ctl_TreeView_FilterSelected(qint16 &intAktuelleKategorie, qint32 &intFilterAction,
                                            QString &strKategorieSQLStatement,
                                            QString &strNodeFilterAsKriteria, QString &strNodeKey)
{
    // A click in the tree while a selection is being handled (the pumps
    // below let it in) waits until this one is done; the window's own tree
    // calls may nest.
    if (m_filterRunning && m_filterNestingAllowed == 0) {
        m_deferredFilters.append({intAktuelleKategorie, intFilterAction, strKategorieSQLStatement,
                                  strNodeFilterAsKriteria, strNodeKey});
        return;
    }
    // Only the outermost call may clear m_filterRunning at the end; a nested one would otherwise
    // open the door while its caller is still working.
    const bool outermost = !m_filterRunning;
    // The allowance is spent on entry. If selectTreeNode raised it to 1, this call saves 1 and
    // works with 0, so a user's click let in by a pump is deferred; at the end 1 is put back and
    // selectTreeNode lowers it to 0.
    const int allowance = m_filterNestingAllowed;
    m_filterRunning = true;
    m_filterNestingAllowed = 0;

    setBusy(true);
    pump();
    Services::events().wait(500);
    pump();

    // Values that could not be asked for cancel the selection: the view
    // keeps what it shows rather than showing every row.
    const bool answered = MainDialogs::replacePlaceholders(strNodeFilterAsKriteria);

    bool queryMode = false;
    QString rootName;
    QVariantList values;
    // The body runs at most twice. Only the rewrite below continues the loop, and it sets
    // queryMode, which bars a second rewrite. With unanswered placeholders the body is skipped and
    // only the cleanup runs.
    while (answered) {
        ErrPair err;
        if (applyFilterSelection(intAktuelleKategorie, intFilterAction, strKategorieSQLStatement,
                                 values, strNodeFilterAsKriteria, queryMode, err))
            break;

        // Query mode: criteria the record set cannot evaluate become the
        // WHERE condition of the category's statement, values bound.
        const bool refused = err.lngErrNo == GridRecordSet::InvalidArguments ||
                             err.lngErrNo == GridRecordSet::ItemNotFound;
        // Only keys with a dot, those of nodes below a category's root, can be rewritten. A
        // refused filter on another key drops through to the log entry at the end of the loop.
        if (refused && !queryMode && strNodeKey.contains(QLatin1Char('.'))) {
            // The part before the first dot names the category, so the key DVDArchiv.MyDVDs gives
            // DVDArchiv. An unknown name leaves everything unchanged and the error is logged.
            const QString key = strNodeKey.section(QLatin1Char('.'), 0, 0);
            const int index = Kategorie::indexOfKey(key);
            bool known = true;
            switch (index) {
            case Kategorie::Audio:
                ctl_TreeView->setAudioDQEIsActive(true);
                break;
            case Kategorie::Video:
                ctl_TreeView->setVideoDQEIsActive(true);
                break;
            case Kategorie::Cover:
                ctl_TreeView->setCoverDQEIsActive(true);
                break;
            case Kategorie::DVDArchiv:
                ctl_TreeView->setDVDArchivDQEIsActive(true);
                break;
            default:
                known = false;
            }
            if (known) {
                // The statement to narrow is that of the category's root node. DVDArchiv has a
                // second root, DVDArchiv.MyDVDs, which is taken while the view shows that area, so
                // that the filter stays within it.
                rootName = Kategorie::keyOfIndex(index);
                if (index == Kategorie::DVDArchiv && ctlDVDArchiv->mblnIsMyDVDArea)
                    rootName = QStringLiteral("DVDArchiv.MyDVDs");
                const QString statement =
                    ctl_TreeView->GetTreeMainNodeStatement(qint16(index), rootName);
                const QueryMode::BoundStatement narrowed =
                    QueryMode::narrow(statement, FixFilterSQL4DQE(strNodeFilterAsKriteria));
                strKategorieSQLStatement = narrowed.sql;
                values = narrowed.values;
                // The action must change as well: action 0 would hand the refused criteria to the
                // record set again. Action 1 loads the new statement, and 2 does so with the
                // MyDVDs area switched on.
                intFilterAction = rootName == QStringLiteral("DVDArchiv.MyDVDs") ? 2 : 1;
                queryMode = true;
                continue;
            }
        }

        // A syntax error in query mode comes from the user's own criteria, so it is explained in a
        // message instead of logged. The root node is then selected, which raises a nested
        // selection and loads the view without the filter.
        if (queryMode && err.lngErrNo == DbError::SyntaxError) {
            Services::messages().show(
                MessageService::join(
                    {GetString(390, QStringLiteral("Ein Teil Ihres Filters ist logisch nicht "
                                                   "korrekt.")),
                     GetString(391, QStringLiteral("Überprüfen Sie z.B. die Klammersetzung."))}),
                Icon::Critical);
            queryMode = false;
            selectTreeNode(tabTavlin->currentIndex(), rootName);
            break;
        }
        // On the DVDArchiv root a missing parameter leads back to the root node without a message.
        // For DVDArchiv.MyDVDs and the other categories the same error is logged below.
        if (queryMode && err.lngErrNo == DbError::MissingParameter &&
            rootName == QStringLiteral("DVDArchiv")) {
            queryMode = false;
            selectTreeNode(tabTavlin->currentIndex(), QStringLiteral("DVDArchiv"));
            break;
        }
        Krondel::logError(err.lngErrNo, err.strErrDescr, Module, QStringLiteral("Sub"),
                          QStringLiteral("ctl_TreeView_FilterSelected"));
        break;
    }

    EnableOrDisableSubMenues();
    setBusy(false);
    pump();

    // Must come before control returns to selectTreeNode or reInitTreeView, which lower the
    // counter they raised.
    m_filterNestingAllowed = allowance;
    if (outermost) {
        m_filterRunning = false;
        // One timer is enough for all waiting selections, hence the flag. The timer starts them
        // from the event loop, after this handler has returned to the tree.
        if (!m_deferredFilters.isEmpty() && !m_filterReplayQueued) {
            m_filterReplayQueued = true;
            QTimer::singleShot(0, this, &frmTavlin::replayDeferredFilterSelections);
        }
    }
}

void frmTavlin::replayDeferredFilterSelections()
{
    m_filterReplayQueued = false;
    // The list is emptied before the first replay. Clicks deferred during a replay therefore
    // collect in a fresh list and, as the flag is already cleared, get a timer of their own.
    const QList<DeferredFilter> waiting = std::exchange(m_deferredFilters, {});
    // Each entry is copied because the handler takes non-const references and may rewrite action,
    // statement and criteria. m_unloaded is tested before every entry, since the events handled
    // during the previous one may have closed the window.
    for (DeferredFilter f : waiting) {
        if (m_unloaded)
            return;
        ctl_TreeView_FilterSelected(f.kategorie, f.action, f.statement, f.criteria, f.nodeKey);
    }
}

// Returns false only when a load or a filter failed, with the reason in err, which the caller
// examines for the switch to query mode. A missing view or an action the category does not know
// counts as done. Action 0 filters the rows already loaded and 1 loads the statement; 2 means the
// duplicates list for Audio and Video and the MyDVDs area for DVDArchiv.
bool frmTavlin::applyFilterSelection(qint16 kategorie, qint32 action, const QString &statement,
                                     const QVariantList &values, const QString &criteria,
                                     bool queryMode, ErrPair &err)
{
    CategoryView *v = view(kategorie);
    if (!v)
        return true;
    // Each use reads the grid's record set afresh; the read makes the view
    // count its entries.
    auto setFilter = [&](const QString &filter) {
        GridRecordSet *rs = v->GridData();
        return !rs || rs->setFilter(filter, err);
    };
    // In query mode the statement contains markers for values, so it has to go through
    // InitWithValues together with them. Only DVDArchiv takes the two further arguments, the last
    // of which selects the MyDVDs area.
    auto init = [&](bool myDVDArea) {
        if (kategorie == Kategorie::DVDArchiv) {
            return queryMode ? v->InitWithValues(statement, values, err, true, true, myDVDArea)
                             : v->Init(statement, err, true, true, myDVDArea);
        }
        return queryMode ? v->InitWithValues(statement, values, err, true)
                         : v->Init(statement, err, true);
    };
    // In query mode the criteria are already part of the statement, so the record set is given a
    // condition it can evaluate instead of the criteria it refused.
    const QString loadedFilter = queryMode ? EveryRow : QString();

    // Nothing is reloaded here. This is the path on which criteria reach the record set directly,
    // and a refusal goes back to the caller, which can retry them as SQL.
    if (action == 0) {
        if (!setFilter(criteria))
            return false;
        pump();
        v->RestoreGridSort();
        return true;
    }

    switch (kategorie) {
    case Kategorie::Audio:
    case Kategorie::Video:
        if (action == 1) {
            v->SaveGridColWidth();
            pump();
            if (!init(false))
                return false;
            v->EnableFileDeleting(false);
            v->mblnShowOnlyFilterState = true;
            if (!setFilter(loadedFilter))
                return false;
            pump();
        } else if (action == 2) {
            // The question comes up only if the list was not just refreshed. On Yes the flag is
            // set and FindTwice takes over, so this selection ends without loading. The next
            // action 2 finds the flag set, shows the list without asking and clears it, so that
            // the one after asks again. Audio and Video share the flag.
            if (!mblnDublettenRefreshed) {
                const Answer answer = Services::messages().show(dublettenQuestion(kategorie),
                                                                Icon::None, Buttons::YesNo);
                if (answer == Answer::Yes) {
                    mblnDublettenRefreshed = true;
                    FindTwice();
                    return true;
                }
            }
            mblnDublettenRefreshed = false;
            v->SaveGridColWidth();
            pump();
            if (!init(false))
                return false;
            if (!setFilter(EveryRow))
                return false;
            // File deleting is switched on only for the duplicates list; action 1 switches it off
            // again. It comes after loading and filtering, so a failure in either leaves it as it
            // was.
            v->EnableFileDeleting(true);
            v->RestoreGridSort();
        }
        return true;
    case Kategorie::Cover:
        // Unlike the other categories, Cover saves no column widths, restores the sort order here
        // and has no action 2.
        if (action == 1) {
            pump();
            if (!init(false))
                return false;
            if (!setFilter(loadedFilter))
                return false;
            pump();
            v->RestoreGridSort();
        }
        return true;
    case Kategorie::DVDArchiv:
        if (action == 1 || action == 2) {
            v->SaveGridColWidth();
            pump();
            // Action 2 is the MyDVDs area. The caller relies on this when it picks 2 for the root
            // DVDArchiv.MyDVDs.
            if (!init(action == 2))
                return false;
            v->mblnShowOnlyFilterState = true;
            if (!setFilter(loadedFilter))
                return false;
            pump();
        }
        return true;
    }
    return true;
}

// ---------------------------------------------------------------- view events

void frmTavlin::onRestartDBConnection(int kategorieIndex)
{
    // One reconnect at a time: requests while one is pending or running
    // (also from the re-initialisation itself) join it.
    if (m_reconnectPending || m_reconnecting || m_unloaded)
        return;
    // Set before the message is shown, so that another request arriving while it is open returns
    // at the check above and the user sees one message and one reconnect.
    m_reconnectPending = true;
    const ReconnectTexts &n = ReconnectNumbers[kategorieIndex];
    Services::messages().show(
        GetString(n.broken, QStringLiteral("Die Datenbankverbindung ist unterbrochen worden.")) +
            QLatin1Char('\n') +
            GetString(n.restart, QStringLiteral("Die Verbindung wird nun neu gestartet.")) +
            QStringLiteral("\n\n") +
            GetString(n.problems, QStringLiteral("Sollte es dennoch Probleme geben, so starten "
                                                 "Sie Tavlin bitte erneut!")),
        Icon::Critical);
    if (kategorieIndex == Kategorie::Audio || kategorieIndex == Kategorie::Video)
        view(kategorieIndex)->setESCAbort(true);
    // The view's loading code is still on the stack: the views are ended
    // and initialised again only after it has returned.
    QTimer::singleShot(0, this, &frmTavlin::runReconnect);
}

void frmTavlin::runReconnect()
{
    // From here m_reconnecting takes over from m_reconnectPending. It stays set until the guard
    // leaves scope, so a RestartDBConnection raised by the re-initialisation is ignored and does
    // not start the cycle again.
    m_reconnectPending = false;
    if (m_unloaded)
        return;
    ReentryGuard guard(m_reconnecting);
    if (!guard.entered())
        return;
    // Nothing of the window may run while the views are ended.
    setEnabled(false);
    reconnectDatabases(true);
    setEnabled(true);
}

// The order matters: the old connections are closed and pending events handled before the new
// connection is made, and Init(true) comes last because the views are initialised on it.
void frmTavlin::reconnectDatabases(bool blnIsUnexpectedTerminate)
{
    CloseConnections(blnIsUnexpectedTerminate);
    pump();
    Services::events().wait(1000);
    ErrPair ignored; // DBConnect tells the user itself
    AppBackend::instance().DBConnect(ignored);
    pump();
    Init(true);
}

void frmTavlin::onNavigate2Cover(int kategorieIndex, const QString &strCoverID)
{
    // Set before the tab is switched, so that code run by the switch already finds it.
    tabTavlinTag = QStringLiteral("Navigation");
    ErrPair err;
    if (!selectCategoryTab(3, err)) {
        logHandlerError(err, kategorieIndex, QStringLiteral("Navigate2Cover"));
        return;
    }
    pump();
    // The record is given by ID but the grid is moved by row, so the ID is translated first. This
    // needs the cover tab in front and its events handled, hence the pump above.
    qint32 row = 0;
    ctlCover->GetRowFromID(row, strCoverID);
    ctlCover->SelSpezificRow(row);
}

void frmTavlin::onCreateCover(int kategorieIndex, QString &strCoverKategorie, QString &strCoverTyp,
                              QString &strCoverID, QString &strCoverName, bool &blnSuccessful)
{
    // Cleared first, so that the early return below also reports a failure to the raising view.
    blnSuccessful = false;
    ErrPair err;
    if (!selectCategoryTab(3, err)) {
        logHandlerError(err, kategorieIndex, QStringLiteral("CreateCover"));
        return;
    }
    pump();
    NewEntryRequest request;
    request.strCoverKategorie = strCoverKategorie;
    request.strCoverTyp = strCoverTyp;
    request.strCoverID = strCoverID;
    request.strCoverName = strCoverName;
    const bool created = ctlCover->CreateNew(0, request);
    // The cover view's answers go straight back to the raising view.
    strCoverID = request.strCoverID;
    strCoverName = request.strCoverName;
    if (created)
        blnSuccessful = true;
}

// Shows the records belonging to a cover in their own category. The name is compared without
// regard to case and gives two numbers: modul for the tab strip and index for views and tree. An
// unknown name leaves modul at 0, counts as inactive and ends in the same message as a disabled
// module.
void frmTavlin::onNavigate2Records(const QString &strKategory, const QString &strRecordIDList)
{
    int modul = 0;
    int index = 0;
    bool active = false;
    if (strKategory.compare(QStringLiteral("Audio"), Qt::CaseInsensitive) == 0) {
        modul = 1;
        index = Kategorie::Audio;
    } else if (strKategory.compare(QStringLiteral("Video"), Qt::CaseInsensitive) == 0) {
        modul = 2;
        index = Kategorie::Video;
    } else if (strKategory.compare(QStringLiteral("DVDArchiv"), Qt::CaseInsensitive) == 0) {
        modul = 4;
        index = Kategorie::DVDArchiv;
    }
    if (modul != 0)
        active = moduleIsActive(index);
    if (!active) {
        Services::messages().show(
            GetString(399, QStringLiteral("Die Navigation zu den Datensätzen im ")) + strKategory +
                GetString(400, QStringLiteral("-Modul ist nicht möglich, da dieses Modul aktuell "
                                              "deaktiviert ist!")) +
                QStringLiteral("\n\n") +
                GetString(401, QStringLiteral("Sie können das Modul in den Einstellungen auf der "
                                              "Registerkarte ")) +
                strKategory + GetString(402, QStringLiteral(" aktivieren.")),
            Icon::Information);
        return;
    }
    ErrPair err;
    if (!selectCategoryTab(modul, err)) {
        logHandlerError(err, Kategorie::Cover, QStringLiteral("Navigate2Records"));
        return;
    }
    pump();
    // DVDArchiv is first moved to its MyDVDs root, so that the selection of the .User node below
    // starts from that area.
    if (index == Kategorie::DVDArchiv)
        selectTreeNode(Kategorie::DVDArchiv, QStringLiteral("DVDArchiv.MyDVDs"));
    pump();
    const QString node = Kategorie::keyOfIndex(index) + QStringLiteral(".User");
    // The statement must be stored before the node is selected, because the selection uses it. The
    // list is inserted as it stands and must already be separated by commas: 3,7 becomes ID IN
    // (3,7).
    ctl_TreeView->SetTreeNodeStatement(
        qint16(index), node, QStringLiteral("ID IN (") + strRecordIDList + QLatin1Char(')'));
    selectTreeNode(index, node);
}

void frmTavlin::onAddDVD2VideoModule(qint32 lngDVDID, const QString &strDVDTitel,
                                     qint16 intBesitzstatus)
{
    ErrPair err;
    // The new entry is created in the video view, so its tab has to be in front first. Without
    // that tab nothing is created and the error is logged under DVDArchiv, the view that asked.
    if (!selectCategoryTab(2, err)) {
        logHandlerError(err, Kategorie::DVDArchiv, QStringLiteral("AddDVD2VideoModule"));
        return;
    }
    pump();
    NewEntryRequest request;
    request.intBesitzstatus = intBesitzstatus;
    request.lngOfflineBrenvikID = lngDVDID;
    request.strDVDTitel = strDVDTitel;
    ctlVideo->CreateNew(2, request);
}

void frmTavlin::onBidirectionUsed(int kategorieIndex, const QString &strBidirectionTyp)
{
    // The two other views that keep lookup lists, in this order.
    QList<CategoryView *> others;
    switch (kategorieIndex) {
    case Kategorie::Audio:
        others = {ctlVideo, ctlDVDArchiv};
        break;
    case Kategorie::Video:
        others = {ctlAudio, ctlDVDArchiv};
        break;
    case Kategorie::DVDArchiv:
        others = {ctlAudio, ctlVideo};
        break;
    default:
        return;
    }
    // Stops at the first failure: if the first view reports an error, the second is not called for
    // this change.
    for (CategoryView *other : others) {
        ErrPair err;
        if (!other->Bidirection(strBidirectionTyp, err)) {
            logHandlerError(err, kategorieIndex, QStringLiteral("BidirectionUsed"));
            return;
        }
    }
}

// A change in the cover view may alter data another view is showing, so that view reads its
// records again. Names are compared without regard to case; an unknown name or an inactive module
// does nothing.
void frmTavlin::onOtherEntryAffecteByChange(const QString &strOtherSide)
{
    CategoryView *other = nullptr;
    if (strOtherSide.compare(QStringLiteral("Audio"), Qt::CaseInsensitive) == 0) {
        if (moduleIsActive(Kategorie::Audio))
            other = ctlAudio;
    } else if (strOtherSide.compare(QStringLiteral("Video"), Qt::CaseInsensitive) == 0) {
        if (moduleIsActive(Kategorie::Video))
            other = ctlVideo;
    } else if (strOtherSide.compare(QStringLiteral("DVDArchiv"), Qt::CaseInsensitive) == 0) {
        // Stricter than moduleIsActive: without a user object DVDArchiv is left alone, and it must
        // also be set to manage the DVDs itself.
        if (g_objUser && g_objUser->DVDArchivIsActive() &&
            g_objUser->DVDArchivManagesDVDModule() == 1)
            other = ctlDVDArchiv;
    }
    if (!other)
        return;
    ErrPair err;
    GridRecordSet *rs = other->GridData();
    if (rs && !rs->Requery(err)) {
        logHandlerError(err, Kategorie::Cover, QStringLiteral("OtherEntryAffecteByChange"));
        return;
    }
    // The sort order is restored after the new read. A view without a record set skips the read
    // but still gets this step.
    pump();
    other->RestoreGridSort();
}

void frmTavlin::onCurrentEntryCount(int kategorieIndex, qint32 lngAllEntries,
                                    qint32 lngCurrentEntries)
{
    const CountTexts &n = CountNumbers[kategorieIndex];
    statusPanel(QStringLiteral("GesamtEinträge"))
        ->setText(GetString(n.all, QStringLiteral("Gesamteinträge: ")) +
                  QString::number(lngAllEntries));
    statusPanel(QStringLiteral("AktuelleEinträge"))
        ->setText(GetString(n.current, QStringLiteral("Sichtbare Einträge: ")) +
                  QString::number(lngCurrentEntries));
    // Three categories switch saving on or off with the visible count. DVDArchiv is only ever
    // switched off here: with 0 entries, or when the user setting is 0. With 5 entries and the
    // setting at 1 the commands keep the state onMyDVDDetailsEnabled gave them.
    if (kategorieIndex != Kategorie::DVDArchiv) {
        EnableOrDisableSaveAndCancel(lngCurrentEntries != 0, kategorieIndex);
    } else if (lngCurrentEntries == 0 || (lngCurrentEntries > 0 && g_objUser &&
                                          g_objUser->DVDArchivManagesDVDModule() == 0)) {
        EnableOrDisableSaveAndCancel(false, Kategorie::DVDArchiv);
    }
}

void frmTavlin::onMyDVDDetailsEnabled(bool blnIsEnabled)
{
    // Creating entries depends on this alone, so it stays possible while no details are shown.
    // Without a user object it is false.
    const bool keepsOwnDVDs =
        g_objUser && g_objUser->DVDArchivManagesDVDModule() == 1 && g_objUser->DVDArchivIsActive();
    setCommandEnabled(toolbarButton(tlbMain, QStringLiteral("Neu")), keepsOwnDVDs);
    setCommandEnabled(menuItem(QStringLiteral("mnuDateiNewEntry")), keepsOwnDVDs);
    // The two audio CD commands are the reverse of the rest: they are available only while the
    // details are disabled.
    setCommandEnabled(toolbarButton(tlbMain, QStringLiteral("CDDB-Brenvik-Mirelle")),
                      keepsOwnDVDs && !blnIsEnabled);
    setCommandEnabled(menuItem(QStringLiteral("mnuDateiNewAudioCD")),
                      keepsOwnDVDs && !blnIsEnabled);
    for (const char *key : {"Save", "Undo_Cancel", "Export", "Drucken"})
        setCommandEnabled(toolbarButton(tlbMain, QString::fromLatin1(key)), blnIsEnabled);
    setCommandEnabled(toolbarButton(tlbPlayer, QStringLiteral("Play")), blnIsEnabled);
    // One of these names contains an umlaut, so the conversion must be fromUtf8; fromLatin1 would
    // turn it into two characters and ask for a different menu name. The toolbar keys above are
    // plain ASCII.
    for (const char *name :
         {"mnuDateiDatenExport", "mnuDateiDrucken", "mnuDateiDruckvorlagenBearbeiten",
          "mnuEditSaveChanges", "mnuEditCancelChanges", "mnuDatenAuswahllistenAufräumen",
          "mnuDatenAuswahldatenEditieren"})
        setCommandEnabled(menuItem(QString::fromUtf8(name)), blnIsEnabled);
}

void frmTavlin::onDisableTreeAndRegister(int kategorieIndex, bool State)
{
    // Despite the event's name, State true enables and false disables. The tree also needs to know
    // whether the module is active at all.
    ctl_TreeView->treeMedienEnabled(qint16(kategorieIndex), State, moduleIsActive(kategorieIndex));
    view(kategorieIndex)->setEnabled(State);
    if (kategorieIndex != Kategorie::DVDArchiv)
        view(kategorieIndex)->setEnableGrid(State);
    pump();
}

void frmTavlin::onSelectMainCategory(int kategorieIndex)
{
    if (tabTavlin->currentIndex() != kategorieIndex) {
        tabTavlin->setCurrentIndex(kategorieIndex);
        // The tab strip shows the same category as the page.
        const int position = CalcCurrentKTabPos(Kategorie::modulOfIndex(kategorieIndex));
        if (position > 0) {
            // The page has already been changed above, so the strip only follows. Without the
            // blocker its change signal would start the tab handling a second time.
            const QSignalBlocker block(tabKategorie);
            tabKategorie->setCurrentIndex(position - 1);
        }
    }
    // Called directly so that it also runs when the page was already in front. The argument is
    // never the category being opened: 0 is DVDArchiv's own index, so that category passes Cover
    // instead.
    tabTavlin_Click(kategorieIndex == Kategorie::DVDArchiv ? Kategorie::Cover : 0);
    selectTreeNode(kategorieIndex, Kategorie::keyOfIndex(kategorieIndex));
    pump();
}

void frmTavlin::onSelectSpecialTreeNode(int kategorieIndex, const QString &strNodeName,
                                        const QString &strNewSQLFilter)
{
    // An empty filter leaves the node's stored statement as it is. A new one has to be stored
    // before the selection, which works with it.
    if (!strNewSQLFilter.isEmpty())
        ctl_TreeView->SetTreeNodeStatement(qint16(kategorieIndex), strNodeName, strNewSQLFilter);
    selectTreeNode(kategorieIndex, strNodeName);
}

void frmTavlin::onSyncTavlinWithServer(int kategorieIndex)
{
    ErrPair err;
    // A missing online object is treated like a failed synchronisation: err is filled by hand and
    // both cases end in the one log call below. Only success returns early.
    if (!objOnline) {
        err.lngErrNo = 91;
        err.strErrDescr = QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt");
    } else if (objOnline->SyncTavlinWithServer(false, err)) {
        return;
    }
    logHandlerError(err, kategorieIndex, QStringLiteral("SyncTavlinWithServer"));
}
