#pragma once

#include "app/apphooks.h"

#include <QHash>
#include <QMainWindow>
#include <QTabBar>
#include <memory>

class CategoryTree;
class CategoryView;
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

    // Menu and toolbar state for the page shown.
    void MakeMenueSettings();
    void EnableOrDisableSubMenues();
    void EnableOrDisableSaveAndCancel(bool blnEnabled, int kategorieIndex);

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
    // The report engine handed to the views (its "Language" property: 0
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
    void setItemsWithoutCommand();

    void Form_KeyUp(int keyCode);
    void mnuAnsichtSymbolleiste_Click();
    void mnuAnsichtStatusleiste_Click();
    void mnuAnsichtXPStyle_Click();
    void mnuHelpIndex_Click();
    void mnuHelpInfo_Click();
    void tmrDateTime_Timer();
    void tmrVerleihErinnerung_Timer();
    void unloadSecondaryWindows();
    void storeWindowState();

    // The handlers of view events that the status bar and the trees need.
    void onCurrentEntryCount(int kategorieIndex, qint32 lngAllEntries, qint32 lngCurrentEntries);
    void onDisableTreeAndRegister(int kategorieIndex, bool State);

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
    bool m_unloaded = false;
    bool m_loaded = false;
    // Window state captured before the window hides at unload.
    Qt::WindowStates m_closingState;
    QSize m_closingSize;
    int m_closingTreeWidth = 0;
    int m_pendingTreeWidth = 0;
    int m_growingTo = 0;
};
