#pragma once

#include "app/apphooks.h"
#include "app/menustate.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QTabBar>
#include <QVariantList>
#include <memory>

class CategoryTree;
class CategoryView;
class DbFileCommands;
class QLabel;
class QNetworkAccessManager;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolBar;

// The category tab strip of the main window: one tab per active category,
// keyed "Audio", "Video", "Cover", "DVDArchiv" (tab data). Captions may be
// padded with blanks to widen a tab; the strip draws them trimmed.
class CategoryTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;
    // 1-based position of the tab with that key (letter case ignored); 0
    // when absent.
    int positionOfKey(const QString &key) const;
    QString keyAt(int position) const;
    // The least width at which every category name shows in full, and the
    // room a tab needs beside its name.
    int leastWidth() const;
    int textPadding() const;

protected:
    QSize tabSizeHint(int index) const override;
    void initStyleOption(QStyleOptionTab *option, int tabIndex) const override;
};

// The main window: the category tree beside the four category views, the
// menus, the cool bar with five toolbars and the status bar. Its life cycle
// is Form_Load (localise, restore the view options and window state, create
// the online object, Init, first-start work or the daily contact), Init
// (tree and views on the open databases), CloseConnections, and Form_Unload
// (user settings saved, views ended, databases closed, secondary windows
// unloaded, window state stored), which runs when the window closes.
class frmTavlin : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmTavlin(QWidget *parent = nullptr);
    ~frmTavlin() override;

    void Form_Load();
    // The first part of Form_Load, up to Init with the grids filled, which
    // the start window runs while it waits; Form_Load then goes on from
    // there. It shows nothing and asks nothing but what Init reports.
    void LoadUpToTheGrids();
    bool gridsLoaded() const { return m_gridsLoaded; }
    void Init(bool blnReInit);
    void CloseConnections(bool blnIsUnexpectedTerminate);
    void Form_Unload();
    void Form_Resize();

    void ShowSymbolleiste(bool blnSetting);
    // The width of the category tree (tabKategorie), pixels.
    void setTreeWidth(int pixels);
    int treeWidth() const;
    void ShowStatusleiste(bool blnSetting);

    // Category switching.
    int CalcCurrentKTabPos(int modulNummer) const;
    int CalcFutureKTabPos(int modulNummer) const;
    void tabKategorie_Click();
    void tabTavlin_Click(int previousTab);

    // Menu and toolbar state for the page shown (the decision of
    // MenuState::decide, applied).
    void MakeMenueSettings();
    void EnableOrDisableSubMenues();
    void EnableOrDisableSaveAndCancel(bool blnEnabled, int kategorieIndex);
    // Whether a command can run at all: false for the commands whose dialog
    // no part of the program has registered; those stay disabled whatever
    // the menu state says.
    bool commandAvailable(const QAction *command) const;

    // The tree's events.
    void ctl_TreeView_FilterSelected(qint16 &intAktuelleKategorie, qint32 &intFilterAction,
                                     QString &strKategorieSQLStatement,
                                     QString &strNodeFilterAsKriteria, QString &strNodeKey);
    void ctl_TreeView_FilterEdit(qint16 &intAktuelleKategorie, QString &strNodeName,
                                 QString &strNodeFilterAsXML);
    void ctl_TreeView_FilterCreate(qint16 &intAktuelleKategorie, QString &strNodeBaseName);
    void ctl_TreeView_UpdateDVDArchivAutoFilter();

    // Commands routed to the view of the current page.
    void CreateNewEntry(qint16 intNewOption);
    void CreateNewOnlineEntry();
    void NewFileDetails();
    void SortData();
    void SaveChanges();
    void UndoChanges();
    void SelectAllEntries();
    void MultiChange();
    void UpdateAutoFilter();
    void OpenFilterEditor(const QString &strNodeName, const QString &strNodeFilterAsXML,
                          bool blnCreateFilter);
    void FastSearch();
    void DatenExport(qint16 intExportType);
    void PrintCurrentData();
    void EditPrintTemplates();
    void BatchUpdate();
    // The folder scan for new media files of the page's category.
    void CreateNewAutoAddEntry();
    void OpenFileOrURL(const QString &strFile);

    // Menu, toolbar and timer handlers.
    void mnuDatenCleanDBFindTwice_Click();
    void mnuExtrasEinstellungen_Click();
    void mnuAnsichtSpalten_Click();
    void toolbarButtonClick(QToolBar *toolbar, const QString &key);
    void tmrVerleihErinnerung_Timer();

    // Maintenance and service dialogs.
    void FindNoLinkEntries();
    void FindTwice();
    void ShowAuswahldatenEditor();
    void AuswahllistenAufräumen();
    void ShowVerleihErinnerung(bool blnAutomatic);
    void ShowVerleihHistorie();
    void ShowStatistik();
    void ShowUpdateCenter(bool blnUser);
    void SyncDVDArchiv(bool blnUser);
    void SendBugReport();
    void OpenWebPage(const QString &strAddress);

    // True from a lost connection's message until the reconnect has run.
    bool reconnectPending() const { return m_reconnectPending || m_reconnecting; }

    // The view of a KategorieIndex (0 DVD archive .. 3 audio).
    CategoryView *view(int kategorieIndex) const;
    // A menu item or submenu action by its name ("mnuDateiNewEntry").
    QAction *menuItem(const QString &name) const;
    // A toolbar button by its key ("Neu").
    QAction *toolbarButton(QToolBar *toolbar, const QString &key) const;
    QLabel *statusPanel(const QString &key) const;
    bool isUnloaded() const { return m_unloaded; }

    CategoryTree *ctl_TreeView = nullptr;
    CategoryView *ctlAudio = nullptr;
    CategoryView *ctlVideo = nullptr;
    CategoryView *ctlCover = nullptr;
    CategoryView *ctlDVDArchiv = nullptr;
    CategoryTabBar *tabKategorie = nullptr;
    QStackedWidget *tabTavlin = nullptr;
    // "Navigation" while a jump to a cover is under way.
    QString tabTavlinTag;
    QWidget *colBar = nullptr;
    QToolBar *tlbMain = nullptr;
    QToolBar *tlbExtras = nullptr;
    QToolBar *tlbDatenbank = nullptr;
    QToolBar *tlbOnline = nullptr;
    QToolBar *tlbPlayer = nullptr;
    QStatusBar *stbInfo = nullptr;
    QTimer *tmrDateTime = nullptr;
    QTimer *tmrVerleihErinnerung = nullptr;
    QNetworkAccessManager *InetHttp = nullptr;
    // The report engine handed to the views (its language: 0
    // German, 1 English).
    QObject *ctlListLabel11 = nullptr;
    std::unique_ptr<OnlineContact> objOnline;
    // True right after a duplicate search.
    bool mblnDublettenRefreshed = false;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbars();
    void buildStatusBar();
    void buildCentre();
    void connectViews();
    QAction *addMenuItem(QMenu *menu, const QString &name, const QString &caption,
                         const QKeySequence &shortcut = QKeySequence());
    QMenu *addSubMenu(QMenu *menu, const QString &name, const QString &caption);
    QAction *addButton(QToolBar *toolbar, const QString &key, const QString &toolTip,
                       const QIcon &icon);

    void showPage(int previousTab);
    void connectCommands();
    void findUnavailableCommands();
    void setCommandEnabled(QAction *command, bool enabled);
    // Which views are real and which dialogs are registered: what the menu
    // state needs to leave a command without a handler disabled.
    MenuState::Registrations registrations() const;
    // The view of the page for a command, or null (logged) while the page
    // holds a stand-in.
    CategoryView *commandView(int kategorieIndex, const char *command) const;
    void noteUnhandled(const QString &command) const;

    void Form_KeyUp(int keyCode);
    void mnuAnsichtSymbolleiste_Click();
    void mnuAnsichtStatusleiste_Click();
    void mnuAnsichtXPStyle_Click();
    void mnuHelpIndex_Click();
    void mnuHelpInfo_Click();
    void tmrDateTime_Timer();
    void unloadSecondaryWindows();
    void storeWindowState();

    // The handlers of the views' events; kategorieIndex names the raising
    // view.
    void onRestartDBConnection(int kategorieIndex);
    void runReconnect();
    void reconnectDatabases(bool blnIsUnexpectedTerminate);
    void onNavigate2Cover(int kategorieIndex, const QString &strCoverID);
    void onCreateCover(int kategorieIndex, QString &strCoverKategorie, QString &strCoverTyp,
                       QString &strCoverID, QString &strCoverName, bool &blnSuccessful);
    void onNavigate2Records(const QString &strKategory, const QString &strRecordIDList);
    void onAddDVD2VideoModule(qint32 lngDVDID, const QString &strDVDTitel, qint16 intBesitzstatus);
    void onBidirectionUsed(int kategorieIndex, const QString &strBidirectionTyp);
    void onOtherEntryAffecteByChange(const QString &strOtherSide);
    void onCurrentEntryCount(int kategorieIndex, qint32 lngAllEntries, qint32 lngCurrentEntries);
    void onMyDVDDetailsEnabled(bool blnIsEnabled);
    void onDisableTreeAndRegister(int kategorieIndex, bool State);
    void onSelectMainCategory(int kategorieIndex);
    void onSelectSpecialTreeNode(int kategorieIndex, const QString &strNodeName,
                                 const QString &strNewSQLFilter);
    void onSyncTavlinWithServer(int kategorieIndex);

    // One selection of a tree node: the work of FilterSelected's step 3 for
    // the category and action; false with the error pair when a step failed.
    bool applyFilterSelection(qint16 kategorie, qint32 action, const QString &statement,
                              const QVariantList &values, const QString &criteria, bool queryMode,
                              ErrPair &err);
    void replayDeferredFilterSelections();

    // Selecting a node or rebuilding a tree from the window's own code:
    // the FilterSelected that it raises runs even inside another one.
    void selectTreeNode(int kategorieIndex, const QString &strNodeName);
    void reInitTreeView(int kategorieIndex, const QString &strNodeName);
    // Selects the tab of a ModulNummer, which switches the page; false with
    // the tab strip's index error when the category has no tab.
    bool selectCategoryTab(int modulNummer, ErrPair &err);
    // Selects the tab at a 1-based position and makes sure its page shows.
    void selectTabAt(int position);
    bool moduleIsActive(int kategorieIndex) const;
    void setStatusText(const QString &text);
    void logHandlerError(const ErrPair &err, int kategorieIndex, const QString &event);

    void pump();
    void setBusy(bool busy);

    QWidget *m_treePane = nullptr;
    QSplitter *m_splitter = nullptr;
    QHash<QString, QAction *> m_menuItems;
    QHash<QString, QLabel *> m_panels;
    QHash<QString, QIcon> imglstToolBarMain;
    QString ma2_strModule[2][5];
    int m_shownPage = 0;
    int m_busy = 0;
    std::unique_ptr<DbFileCommands> m_fileCommands;
    QSet<const QAction *> m_unavailable;

    // Re-entry: a tree click that arrives while a node selection is being
    // handled waits and runs afterwards; the window's own tree calls may
    // nest (m_filterNestingAllowed).
    struct DeferredFilter
    {
        qint16 kategorie;
        qint32 action;
        QString statement;
        QString criteria;
        QString nodeKey;
    };
    bool m_filterRunning = false;
    int m_filterNestingAllowed = 0;
    bool m_filterReplayQueued = false;
    QList<DeferredFilter> m_deferredFilters;
    // A page change that arrives while one is being handled runs after it.
    bool m_tabClickRunning = false;
    bool m_tabClickPending = false;
    int m_tabClickPendingPrevious = 0;
    bool m_reconnectPending = false;
    bool m_reconnecting = false;
    bool m_inSettings = false;
    bool m_inColumnChooser = false;
    bool m_inExport = false;
    bool m_inPrint = false;
    bool m_inFilterEditor = false;
    bool m_inLookupDialog = false;
    // The automatic update checks run once per window life.
    bool m_updateCenterChecked = false;
    bool m_archivUpdateChecked = false;
    bool m_unloaded = false;
    bool m_loaded = false;
    bool m_gridsLoaded = false;
    // Window state captured before the window hides at unload.
    Qt::WindowStates m_closingState;
    QSize m_closingSize;
    int m_closingTreeWidth = 0;
    int m_pendingTreeWidth = 0;
    int m_growingTo = 0;
    int m_growingHeightTo = 0;
};
