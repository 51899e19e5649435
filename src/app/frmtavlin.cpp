/*
 * Builds and runs the main window: a category tab strip with the tree on the left, a stack with
 * one view per category on the right, and menus, tool bands and a status bar around them. The
 * constructor creates and wires the controls, LoadUpToTheGrids applies the stored settings and
 * fills tree and views through Init, and Form_Load adds the service contact and the reminder
 * timer. A tab click changes the stacked page, and that change runs showPage, which updates menu
 * state, tree and counts. Form_Resize reconciles minimum sizes, tree width and screen, and is
 * entered again through resize events. Form_Unload runs once and closes user, connections and
 * secondary windows before the window state is stored. Many steps pump the event loop, so handlers
 * can run in the middle of a method; flags such as m_unloaded and m_tabClickRunning exist for
 * that.
 */
#include "app/frmtavlin.h"
#include "printing/report/qtreportengine.h"

#include "app/appbackend.h"
#include "app/folderglobals.h"
#include "app/mainwindowdialogs.h"
#include "app/menustate.h"
#include "app/windows/aboutbox.h"
#include "app/windows/busycompressionwindow.h"
#include "common/utilities.h"
#include "controls/twips.h"
#include "db/dbconnection.h"
#include "db/maintenance/dbfilecommands.h"
#include "db/writegroup.h"
#include "platform/screenfit.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"
#include "tree/search.h"
#include "views/archivefilterstate.h"
#include "views/categorykeys.h"
#include "views/categorytree.h"
#include "views/categoryview.h"
#include "views/gridrecordset.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Used as the module name in log entries and help calls and also as the window's object name, so a
// change shows in all of them.
const QString Module = QStringLiteral("frmTavlin");
using Icon = MessageService::Icon;

// Logs under the kind "Sub". The two tab position functions return a value and call
// Krondel::logError directly with "Function" instead.
void logError(const ErrPair &err, const QString &procedure)
{
    Krondel::logError(err.lngErrNo, err.strErrDescr, Module, QStringLiteral("Sub"), procedure);
}

// A status bar panel that is never narrower than its text (nor than
// least): the bar's stretch would otherwise share out the room by the
// panels' weights alone and cut a long user name.
class WholeTextPanel : public QLabel
{
public:
    // least is in pixels, so a caller that thinks in twips converts first.
    WholeTextPanel(int least, QWidget *parent) : QLabel(parent), m_least(least) {}
    QSize minimumSizeHint() const override
    {
        // expandedTo takes the larger value per dimension: a text 80 pixels wide with a least of
        // 60 gives 80, a text 20 wide gives 60. The 0 leaves the label's own height as it is.
        return QLabel::minimumSizeHint().expandedTo(QSize(m_least, 0));
    }

private:
    int m_least;
};

// Callers have to cope with an empty text: optionValue reads it as off, and storedNumber reports
// it as no number.
QString programSetting(const QString &key)
{
    return Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings, key);
}

// Writes under the same section that programSetting reads, so a value stored here is what the next
// start finds.
void storeProgramSetting(const QString &key, const QString &value)
{
    Services::settings().setValue(AppNames::Tavlin, AppNames::ProgrammSettings, key, value);
}

// The view options are stored as a 16-bit integer: "-1" on, "0" off.
QString optionText(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

// Takes a number or the word True: "-1" and "1" are on, "0" is off, "true" is on in any case of
// letters, and an empty or other text is off.
bool optionValue(const QString &text)
{
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    if (ok)
        return n != 0.0;
    return text.trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

// A stored whole number; false for a missing or non-numeric value.
bool storedNumber(const QString &text, int &value)
{
    bool ok = false;
    // value is overwritten even on failure, because toInt then gives 0. A caller's preset is lost,
    // and only the return value tells a stored 0 from a missing number.
    value = text.trimmed().toInt(&ok);
    return ok;
}

// Minimum sizes of the layout (twips): views and tree never narrower, the
// window never smaller.
constexpr int MinViewWidth = 9150;
// This is a floor only: Form_Resize raises it when the localised category names need more room,
// and does the same for the views.
constexpr int MinTreeWidth = 2730;
// With 1440 twips to the inch, 12060 twips are 8.375 inches, which is 804 pixels at 96 dpi.
constexpr int MinWindowWidth = 12060;
constexpr int MinWindowHeight = 9000;

// Help page per view page (KategorieIndex).
const char *const HelpPages[] = {"DVD-Archiv-Modul.html", "Cover-Modul.html", "Video-Modul.html",
                                 "Audio-Modul.html"};

// Looks the icon up by name in the desktop's icon theme and takes the style's standard picture
// where the theme has none. It asks the application's style, so a QApplication must exist.
QIcon themed(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(name),
                            QApplication::style()->standardIcon(fallback));
}

} // namespace

// ---------------------------------------------------------------- tab strip

int CategoryTabBar::positionOfKey(const QString &key) const
{
    // Positions are one-based so that 0 can mean "no such tab"; callers subtract 1 before they
    // hand the result to the tab bar. With only Audio and Cover left in the strip, "cover" gives
    // 2.
    for (int i = 0; i < count(); ++i) {
        if (tabData(i).toString().compare(key, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

// The reverse of positionOfKey, also one-based. A position outside the strip gives an empty key,
// so a strip without a current tab (index -1, position 0) needs no special case in the caller.
QString CategoryTabBar::keyAt(int position) const
{
    return position >= 1 && position <= count() ? tabData(position - 1).toString() : QString();
}

// Works in two steps: the width of the blanks around the caption is taken off, and if the tabs
// together still exceed the strip, each one's padding shrinks to an equal share. Form_Resize uses
// leastWidth() as the pane's minimum, so the two calculations must stay in step.
QSize CategoryTabBar::tabSizeHint(int index) const
{
    const QFontMetrics metrics = fontMetrics();
    // The archive's caption has 13 blanks in front and 20 behind, while initStyleOption draws it
    // trimmed, so their width must not count. The base class hint is called by its full name; an
    // unqualified call would come back into this method without end.
    const auto naturalWidth = [this, &metrics](int i) {
        const QString text = tabText(i);
        return QTabBar::tabSizeHint(i).width() -
               (metrics.horizontalAdvance(text) - metrics.horizontalAdvance(text.trimmed()));
    };
    QSize size = QTabBar::tabSizeHint(index);
    size.setWidth(naturalWidth(index));
    // Where the strip is narrower than the tabs want (the default tree
    // width), the tabs give up their padding before a category name is cut
    // or hidden behind the scroll buttons.
    int natural = 0;
    // Sum of the bare text widths, without padding; what the strip has left beyond it is shared
    // out below.
    int texts = 0;
    for (int i = 0; i < count(); ++i) {
        natural += naturalWidth(i);
        texts += metrics.horizontalAdvance(tabText(i).trimmed());
    }
    // The condition also protects the division below: without tabs natural is 0 and cannot exceed
    // a positive width, so count() is at least 1 inside the block.
    if (width() > 0 && natural > width()) {
        // Never less than the style's own padding: below it the style clips
        // the name at both ends.
        const int padding = qMax(textPadding(), (width() - texts) / count());
        // A strip 200 wide with four tabs whose texts add up to 140 leaves (200 - 140) / 4 = 15
        // per tab, so a 40 wide name gets 55. The integer division rounds down, so rounding cannot
        // push the tabs past the strip, and qMin keeps a tab from growing beyond its natural
        // width.
        size.setWidth(
            qMin(size.width(), metrics.horizontalAdvance(tabText(index).trimmed()) + padding));
    }
    return size;
}

// The smallest padding a tab may have. tabSizeHint and leastWidth both take it from here, so that
// the pane's minimum width and the tabs' real widths rest on the same figure.
int CategoryTabBar::textPadding() const
{
    return style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this) + 2;
}

// The width at which the tabs present fit with their least padding: texts of 30, 32, 33 and 70
// with a padding of 26 need 165 + 104 + 2 = 271. It falls when Init removes a tab and rises with
// longer localised names.
int CategoryTabBar::leastWidth() const
{
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width += metrics.horizontalAdvance(tabText(i).trimmed()) + textPadding();
    return width + 2;
}

// Trims for drawing only. tabText() keeps its blanks, which is why tabSizeHint has to subtract
// their width; dropping one of the two would cut names or leave gaps.
void CategoryTabBar::initStyleOption(QStyleOptionTab *option, int tabIndex) const
{
    QTabBar::initStyleOption(option, tabIndex);
    option->text = option->text.trimmed();
}

// ---------------------------------------------------------------- window

frmTavlin::frmTavlin(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(Module);
    setWindowTitle(QStringLiteral("Tavlin V2"));

    // The views open the filter editor and the quick search through the
    // tree's search class, unless another one was registered.
    if (!hasCategorySearchFactory())
        setCategorySearchFactory([](QWidget *owner) -> std::unique_ptr<CategorySearch> {
            return std::make_unique<Search>(owner);
        });

    // Category table by ModulNummer; row 0 stays empty.
    const QStringList keys = {QString(), QStringLiteral("Audio"), QStringLiteral("Video"),
                              QStringLiteral("Cover"), QStringLiteral("DVDArchiv")};
    // The first index 0 holds the module number as text and 1 the tab key, so for module 3 they
    // are "3" and "Cover". Column 0 stays empty, which makes CalcCurrentKTabPos(0) return 0.
    // Module numbers run against the page indexes: audio is module 1 but page 3, the archive
    // module 4 but page 0.
    for (int n = 1; n <= 4; ++n) {
        ma2_strModule[0][n] = QString::number(n);
        ma2_strModule[1][n] = keys.at(n);
    }

    // Pictures for the one Neu button, which changes with the category. The list must be filled
    // before buildCentre, because buildToolbars takes the first picture from it; MakeMenueSettings
    // later picks by the key that the decision names.
    imglstToolBarMain.insert(QStringLiteral("Neu_Audio"),
                             themed("audio-x-generic", QStyle::SP_MediaVolume));
    imglstToolBarMain.insert(QStringLiteral("Neu_Video"),
                             themed("video-x-generic", QStyle::SP_MediaPlay));
    imglstToolBarMain.insert(QStringLiteral("Neu_Cover"),
                             themed("image-x-generic", QStyle::SP_FileIcon));
    imglstToolBarMain.insert(QStringLiteral("Neu_DVDArchiv"),
                             themed("media-optical", QStyle::SP_DriveDVDIcon));

    // Handed to the service contact in LoadUpToTheGrids. As a child of the window it is destroyed
    // after the window's members, so objOnline does not outlive it.
    InetHttp = new QNetworkAccessManager(this);
    ctlListLabel11 = new QtReportEngine(this);
    ctlListLabel11->setObjectName(QStringLiteral("ctlListLabel11"));

    buildMenus();
    buildCentre();
    buildStatusBar();
    connectViews();

    // The commands on the catalogue files (change, new, compaction, backup).
    MainWindowHost host;
    // The callbacks capture this window. That holds because m_fileCommands is a member and goes
    // with it.
    host.window = this;
    host.closeConnections = [this] { CloseConnections(false); };
    // true tells Init that the strip is already set up: tabs of inactive modules are taken out on
    // the first filling only.
    host.init = [this] { Init(true); };
    host.setStatus = [this](const QString &text) { setStatusText(text); };
    host.chooseFile = [this](const QString &title, const QString &filterDescription,
                             const QString &pattern) {
        return AppDialogs::getOpenFileName(this, title, filterDescription, pattern, QString());
    };
    // Goes through closeEvent, so ending from a file command runs the same Form_Unload as closing
    // by hand.
    host.unloadAndEnd = [this] { close(); };
    m_fileCommands = std::make_unique<DbFileCommands>(std::move(host));

    findUnavailableCommands();
    connectCommands();

    tmrDateTime = new QTimer(this);
    tmrDateTime->setObjectName(QStringLiteral("tmrDateTime"));
    // Two ticks a second keep the shown seconds from trailing the real time by much more than half
    // a second.
    tmrDateTime->setInterval(500);
    connect(tmrDateTime, &QTimer::timeout, this, &frmTavlin::tmrDateTime_Timer);
    // The clock reads nothing of the catalogue: it goes on during a run's
    // commit.
    tmrDateTime->setProperty(GroupedWrites::ReadsNoCatalogue, true);
    tmrDateTime->start();
    tmrVerleihErinnerung = new QTimer(this);
    tmrVerleihErinnerung->setObjectName(QStringLiteral("tmrVerleihErinnerung"));
    // Only prepared here: Form_Load starts it if the user wants reminders at startup, and
    // Form_Unload stops it.
    tmrVerleihErinnerung->setInterval(5000);
    connect(tmrVerleihErinnerung, &QTimer::timeout, this, &frmTavlin::tmrVerleihErinnerung_Timer);

    // Set before the resize below, because QWidget bounds a requested size by the minimum. The
    // 11940 by 8310 twips asked for there lie under this minimum in both directions, so the
    // minimum decides.
    setMinimumSize(Twips::toPixels(MinWindowWidth), Twips::toPixels(MinWindowHeight));
    resize(ScreenFit::firstSize(this, QSize(Twips::toPixels(11940), Twips::toPixels(8310))));
    ScreenFit::centre(this);

    // The window sees its keys before the control that has the focus.
    qApp->installEventFilter(this);
}

frmTavlin::~frmTavlin()
{
    // The filter sits on the application object, so it is taken off before this window's members
    // are gone and events could still reach it.
    qApp->removeEventFilter(this);
    // Override cursors form a stack for the whole application. A window destroyed while busy would
    // leave the wait cursor on, so every open setBusy(true) is undone; each call lowers m_busy,
    // which ends the loop.
    while (m_busy > 0)
        setBusy(false);
}

// name becomes both the object name and the key in m_menuItems, by which menuItem() and the menu
// state find the entry. It must be unique, as a second entry with the same name would replace the
// first in the table.
QAction *frmTavlin::addMenuItem(QMenu *menu, const QString &name, const QString &caption,
                                const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_menuItems.insert(name, action);
    return action;
}

// A null menu puts the new menu into the menu bar. The menu's own action is registered under the
// name, so a whole submenu can be looked up and switched like a single entry.
QMenu *frmTavlin::addSubMenu(QMenu *menu, const QString &name, const QString &caption)
{
    QMenu *sub = menu ? menu->addMenu(caption) : menuBar()->addMenu(caption);
    sub->setObjectName(name);
    m_menuItems.insert(name, sub->menuAction());
    return sub;
}

// Connects only quitting, the three view options, the help index, the about box and the refresh of
// the Neu submenu; the other entries just get their name, caption and shortcut here.
void frmTavlin::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuBar"));

    QMenu *datei = addSubMenu(nullptr, QStringLiteral("mnuDatei"), QStringLiteral("&Datei"));
    QMenu *neu = addSubMenu(datei, QStringLiteral("mnuDateiNeu"), QStringLiteral("&Neu"));
    // Brings the AutoAdding entry up to date just before the submenu opens, as what it depends on
    // can change without a page change.
    connect(neu, &QMenu::aboutToShow, this, &frmTavlin::EnableOrDisableSubMenues);
    addMenuItem(neu, QStringLiteral("mnuDateiNewEntry"), QStringLiteral("&Neuer Datensatz"),
                QKeySequence(Qt::CTRL | Qt::Key_N));
    addMenuItem(neu, QStringLiteral("mnuDateiNewFileAdd"),
                QStringLiteral("Neue Dateidetails &hinzufügen"));
    addMenuItem(neu, QStringLiteral("mnuDateiNewAutoAdd"),
                QStringLiteral("Neue Dateien &einlesen (AutoAdding)"));
    addMenuItem(neu, QStringLiteral("mnuDateiNewAudioCD"),
                QStringLiteral("Neue Audio-&CD hinzufügen (CDDB)"),
                QKeySequence(Qt::CTRL | Qt::Key_D));
    datei->addSeparator();
    addMenuItem(datei, QStringLiteral("mnuDateiDruckvorlagenBearbeiten"),
                QStringLiteral("Druck&vorlagen erstellen/bearbeiten"));
    addMenuItem(datei, QStringLiteral("mnuDateiDrucken"), QStringLiteral("Daten &drucken"),
                QKeySequence(Qt::CTRL | Qt::Key_P));
    addMenuItem(datei, QStringLiteral("mnuDateiDatenExport"), QStringLiteral("Daten &exportieren"),
                QKeySequence(Qt::CTRL | Qt::Key_E));
    datei->addSeparator();
    addMenuItem(datei, QStringLiteral("mnuDateiNewDB"), QStringLiteral("Neue Datenbank &anlegen"));
    addMenuItem(datei, QStringLiteral("mnuDateiChangeDB"), QStringLiteral("Datenbank &wechseln"));
    datei->addSeparator();
    connect(addMenuItem(datei, QStringLiteral("mnuDateiBeenden"), QStringLiteral("&Beenden")),
            &QAction::triggered, this, &QWidget::close);

    QMenu *edit = addSubMenu(nullptr, QStringLiteral("mnuEdit"), QStringLiteral("&Bearbeiten"));
    addMenuItem(edit, QStringLiteral("mnuEditSaveChanges"),
                QStringLiteral("Änderungen &übernehmen"), QKeySequence(Qt::CTRL | Qt::Key_S));
    addMenuItem(edit, QStringLiteral("mnuEditCancelChanges"),
                QStringLiteral("Änderungen &verwerfen"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addSeparator();
    addMenuItem(edit, QStringLiteral("mnuEditSelectAll"),
                QStringLiteral("&Alle Datensätze markieren"), QKeySequence(Qt::CTRL | Qt::Key_A));
    edit->addSeparator();
    addMenuItem(edit, QStringLiteral("mnuEditMultiChange"),
                QStringLiteral("&MultiChange aktivieren"), QKeySequence(Qt::CTRL | Qt::Key_M));

    QMenu *ansicht = addSubMenu(nullptr, QStringLiteral("mnuAnsicht"), QStringLiteral("&Ansicht"));
    addMenuItem(ansicht, QStringLiteral("mnuAnsichtSpalten"), QStringLiteral("Spalten &wählen"));
    ansicht->addSeparator();
    QAction *symbol = addMenuItem(ansicht, QStringLiteral("mnuAnsichtSymbolleiste"),
                                  QStringLiteral("Symbol&leiste"));
    QAction *status = addMenuItem(ansicht, QStringLiteral("mnuAnsichtStatusleiste"),
                                  QStringLiteral("&Statusleiste"));
    ansicht->addSeparator();
    QAction *xpStyle = addMenuItem(ansicht, QStringLiteral("mnuAnsichtXPStyle"),
                                   QStringLiteral("&XP - Style / Theme"));
    // Checked is only a starting value, since LoadUpToTheGrids sets the stored one. setChecked
    // does not emit triggered, so neither place runs the click handlers connected below.
    for (QAction *a : {symbol, status, xpStyle}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    // The handlers invert the check themselves.
    connect(symbol, &QAction::triggered, this, [this, symbol] {
        // Qt has already switched the check when triggered arrives. It is put back here and the
        // handler switches it again: on, click, off, put back to on, handler turns it off and
        // stores "0". Without this line a click would change nothing.
        symbol->setChecked(!symbol->isChecked());
        mnuAnsichtSymbolleiste_Click();
    });
    connect(status, &QAction::triggered, this, [this, status] {
        status->setChecked(!status->isChecked());
        mnuAnsichtStatusleiste_Click();
    });
    connect(xpStyle, &QAction::triggered, this, [this, xpStyle] {
        // Putting the check back matters here for a second reason: the handler returns early if
        // its rename fails, and the entry then still shows the state before the click.
        xpStyle->setChecked(!xpStyle->isChecked());
        mnuAnsichtXPStyle_Click();
    });

    QMenu *extras = addSubMenu(nullptr, QStringLiteral("mnuExtras"), QStringLiteral("&Extras"));
    addMenuItem(extras, QStringLiteral("mnuExtrasEinstellungen"), QStringLiteral("&Einstellungen"));
    extras->addSeparator();
    addMenuItem(extras, QStringLiteral("mnuExtrasDBBackup"),
                QStringLiteral("Datenbank&backup (Einstellungen)"));
    addMenuItem(extras, QStringLiteral("mnuExtrasDBBackupStart"),
                QStringLiteral("&Datenbankbackup (ausführen)"));
    extras->addSeparator();
    addMenuItem(extras, QStringLiteral("mnuExtrasDBStatistik"),
                QStringLiteral("Datenbank&statistik"));
    extras->addSeparator();
    addMenuItem(extras, QStringLiteral("mnuExtrasVerleihHistorie"),
                QStringLiteral("Verleih&historie"));
    addMenuItem(extras, QStringLiteral("mnuExtrasVerleihErinnerung"),
                QStringLiteral("Verleiherinne&rungen"));
    extras->addSeparator();
    addMenuItem(extras, QStringLiteral("mnuExtrasDBCompress"),
                QStringLiteral("Datenbank &komprimieren"));
    addMenuItem(extras, QStringLiteral("mnuExtrasArchivDBCompress"),
                QStringLiteral("DVD-&Archiv komprimieren"));
    extras->addSeparator();
    addMenuItem(extras, QStringLiteral("mnuExtrasOnlineSynchronisation"),
                QStringLiteral("DVD-Archiv ak&tualisieren"));
    addMenuItem(extras, QStringLiteral("mnuExtrasUpdateCenter"),
                QStringLiteral("Tavlin akt&ualisieren"));

    QMenu *daten = addSubMenu(nullptr, QStringLiteral("mnuDaten"), QStringLiteral("Date&n"));
    addMenuItem(daten, QStringLiteral("mnuDatenSortieren"), QStringLiteral("&Sortieren"),
                QKeySequence(Qt::CTRL | Qt::Key_O));
    daten->addSeparator();
    addMenuItem(daten, QStringLiteral("mnuDatenFastSearch"), QStringLiteral("D&urchsuchen"),
                QKeySequence(Qt::CTRL | Qt::Key_F));
    addMenuItem(daten, QStringLiteral("mnuDatenFilter"), QStringLiteral("&Filter erstellen"));
    daten->addSeparator();
    addMenuItem(daten, QStringLiteral("mnuDatenUpdateAutoFilter"),
                QStringLiteral("AutoFilter aktualisie&ren"));
    addMenuItem(daten, QStringLiteral("mnuDatenBatchUpdate"),
                QStringLiteral("&Batch-Update ausführen"));
    daten->addSeparator();
    QMenu *cleanup = addSubMenu(daten, QStringLiteral("mnuAuswahldatenCleanup"),
                                QStringLiteral("&Auswahldaten aufräumen"));
    addMenuItem(cleanup, QStringLiteral("mnuDatenAuswahllistenAufräumen"),
                QStringLiteral("Auswahllisten &aufräumen"));
    addMenuItem(cleanup, QStringLiteral("mnuDatenAuswahldatenEditieren"),
                QStringLiteral("Auswahldaten &bearbeiten"));
    daten->addSeparator();
    QMenu *cleanDB = addSubMenu(daten, QStringLiteral("mnuDatenCleanDB"),
                                QStringLiteral("&Datenbank aufräumen"));
    addMenuItem(cleanDB, QStringLiteral("mnuDatenCleanDBFindTwice"),
                QStringLiteral("&Doppelte Einträge/ Dateien finden"));
    addMenuItem(cleanDB, QStringLiteral("mnuDatenCleanDBFindNoLink"),
                QStringLiteral("&Verwaiste Einträge finden"));

    QMenu *help = addSubMenu(nullptr, QStringLiteral("mnuHelp"), QStringLiteral("&Hilfe"));
    connect(addMenuItem(help, QStringLiteral("mnuHelpIndex"), QStringLiteral("&Hilfe zu Tavlin")),
            &QAction::triggered, this, &frmTavlin::mnuHelpIndex_Click);
    addMenuItem(help, QStringLiteral("mnuHelpFAQ"), QStringLiteral("&FAQ (online)"));
    addMenuItem(help, QStringLiteral("mnuHelpForum"), QStringLiteral("&Support-Forum (online)"));
    help->addSeparator();
    addMenuItem(help, QStringLiteral("mnuHelpBugReport"), QStringLiteral("Bug&Report senden"));
    help->addSeparator();
    connect(addMenuItem(help, QStringLiteral("mnuHelpInfo"), QStringLiteral("Inf&o zu Tavlin")),
            &QAction::triggered, this, &frmTavlin::mnuHelpInfo_Click);
}

// key becomes the object name that toolbarButton searches for. The tool tip doubles as the
// action's text, which the bands do not show because they display icons only.
QAction *frmTavlin::addButton(QToolBar *toolbar, const QString &key, const QString &toolTip,
                              const QIcon &icon)
{
    QAction *action = toolbar->addAction(icon, toolTip);
    action->setObjectName(key);
    action->setToolTip(toolTip);
    return action;
}

// All bands share the one container colBar, so ShowSymbolleiste can hide or show them together.
// The buttons are created without handlers.
void frmTavlin::buildToolbars()
{
    colBar = new QWidget(this);
    colBar->setObjectName(QStringLiteral("colBar"));
    auto *bands = new QHBoxLayout(colBar);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(Twips::toPixels(60));
    // Makes one band with a least width in twips and appends it to the row, so the order of the
    // calls below is the order on screen.
    auto makeBand = [this, bands](const QString &name, int minWidthTwips) {
        auto *toolbar = new QToolBar(colBar);
        toolbar->setObjectName(name);
        toolbar->setMovable(false);
        toolbar->setFloatable(false);
        toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        toolbar->setIconSize(QSize(20, 20));
        toolbar->setMinimumWidth(Twips::toPixels(minWidthTwips));
        toolbar->setMinimumHeight(Twips::toPixels(330));
        bands->addWidget(toolbar);
        return toolbar;
    };
    tlbMain = makeBand(QStringLiteral("tlbMain"), 2700);
    tlbExtras = makeBand(QStringLiteral("tlbExtras"), 1395);
    tlbDatenbank = makeBand(QStringLiteral("tlbDatenbank"), 1725);
    tlbOnline = makeBand(QStringLiteral("tlbOnline"), 705);
    tlbPlayer = makeBand(QStringLiteral("tlbPlayer"), 1500);
    // The stretch at the end takes the spare width, which keeps the bands together at the left.
    bands->addStretch(1);

    // Picture and tool tip for audio are only the initial state; MakeMenueSettings replaces both
    // according to the current page.
    addButton(tlbMain, QStringLiteral("Neu"), QStringLiteral("Neuer Audiodatensatz"),
              imglstToolBarMain.value(QStringLiteral("Neu_Audio")));
    addButton(tlbMain, QStringLiteral("AutoAdding"), QStringLiteral("AutoAdding"),
              themed("folder-open", QStyle::SP_DirOpenIcon));
    // MakeMenueSettings compares with this exact key to set the tool tip, so the two spellings
    // must be changed together.
    addButton(tlbMain, QStringLiteral("CDDB-Brenvik-Mirelle"),
              QStringLiteral("Neue Audio-CD hinzufügen (CDDB)"),
              themed("network-server", QStyle::SP_DriveNetIcon));
    addButton(tlbMain, QStringLiteral("Save"), QStringLiteral("Änderungen übernehmen"),
              themed("document-save", QStyle::SP_DialogSaveButton));
    addButton(tlbMain, QStringLiteral("Undo_Cancel"), QStringLiteral("Änderungen verwerfen"),
              themed("edit-undo", QStyle::SP_DialogDiscardButton));
    addButton(tlbMain, QStringLiteral("Drucken"), QStringLiteral("Daten drucken"),
              themed("document-print", QStyle::SP_FileDialogDetailedView));
    addButton(tlbMain, QStringLiteral("Export"), QStringLiteral("Daten exportieren"),
              themed("document-send", QStyle::SP_ArrowRight));

    addButton(tlbExtras, QStringLiteral("FastSearch"), QStringLiteral("Suche"),
              themed("edit-find", QStyle::SP_FileDialogContentsView));
    addButton(tlbExtras, QStringLiteral("Filter"), QStringLiteral("Filter erstellen"),
              themed("view-filter", QStyle::SP_FileDialogListView));
    addButton(tlbExtras, QStringLiteral("MultiChange"), QStringLiteral("MultiChange aktivieren"),
              themed("edit-select-all", QStyle::SP_DialogApplyButton));
    addButton(tlbExtras, QStringLiteral("Sort"), QStringLiteral("Sortieren"),
              themed("view-sort-ascending", QStyle::SP_ArrowDown));

    addButton(tlbDatenbank, QStringLiteral("VerleihErinnerung"),
              QStringLiteral("Verleiherinnerungen"),
              themed("appointment-soon", QStyle::SP_MessageBoxInformation));
    addButton(tlbDatenbank, QStringLiteral("VerleihHistorie"), QStringLiteral("Verleihhistorie"),
              themed("document-open-recent", QStyle::SP_FileDialogInfoView));
    addButton(tlbDatenbank, QStringLiteral("Statistik"), QStringLiteral("Datenbankstatistik"),
              themed("x-office-spreadsheet", QStyle::SP_FileDialogDetailedView));
    addButton(tlbDatenbank, QStringLiteral("Backup"), QStringLiteral("Datenbankbackup"),
              themed("drive-harddisk", QStyle::SP_DriveHDIcon));
    addButton(tlbDatenbank, QStringLiteral("Kompression"), QStringLiteral("Datenbank komprimieren"),
              themed("package-x-generic", QStyle::SP_BrowserReload));

    addButton(tlbOnline, QStringLiteral("OnlineSynchronisation"),
              QStringLiteral("DVD-Archiv aktualisieren"),
              themed("view-refresh", QStyle::SP_BrowserReload));
    addButton(tlbOnline, QStringLiteral("UpdateCenter"), QStringLiteral("Tavlin aktualisieren"),
              themed("software-update-available", QStyle::SP_ArrowUp));

    addButton(tlbPlayer, QStringLiteral("Play"), QStringLiteral("Play"),
              themed("media-playback-start", QStyle::SP_MediaPlay));
    addButton(tlbPlayer, QStringLiteral("Pause"), QStringLiteral("Pause"),
              themed("media-playback-pause", QStyle::SP_MediaPause));
    addButton(tlbPlayer, QStringLiteral("Stop"), QStringLiteral("Stop"),
              themed("media-playback-stop", QStyle::SP_MediaStop));
    addButton(tlbPlayer, QStringLiteral("Add2Playlist"), QStringLiteral("Zur Playlist hinzufügen"),
              themed("list-add", QStyle::SP_FileDialogNewFolder));
}

void frmTavlin::buildCentre()
{
    auto *centre = new QWidget(this);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(Twips::toPixels(45), 0, Twips::toPixels(45), 0);
    column->setSpacing(Twips::toPixels(60));
    // Has to come first, because it creates the colBar that is put into the column next.
    buildToolbars();
    column->addWidget(colBar);

    // fraResize: the splitter between the tree and the views.
    m_splitter = new QSplitter(Qt::Horizontal, centre);
    m_splitter->setObjectName(QStringLiteral("fraResizeOuter"));
    // Otherwise dragging the handle could fold the tree or the views away entirely, past their
    // minimum widths.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(Twips::toPixels(105));

    // The tab strip frames the tree: tabs on top, the tree below them.
    m_treePane = new QWidget(m_splitter);
    m_treePane->setObjectName(QStringLiteral("tabKategorieOuter"));
    auto *treeColumn = new QVBoxLayout(m_treePane);
    treeColumn->setContentsMargins(0, 0, 0, 0);
    treeColumn->setSpacing(0);
    tabKategorie = new CategoryTabBar(m_treePane);
    tabKategorie->setObjectName(QStringLiteral("tabKategorie"));
    // The tabs keep the widths that tabSizeHint works out instead of being stretched over the
    // strip.
    tabKategorie->setExpanding(false);
    tabKategorie->setUsesScrollButtons(true);
    tabKategorie->setDrawBase(true);
    struct TabDef
    {
        QString caption;
        QString key;
        QString toolTip;
    };
    // The tabs stand in the order of the module numbers 1 to 4. Positions shift once Init removes
    // a tab, so later code finds a tab by its key and not by its place here.
    const TabDef tabs[] = {
        {QStringLiteral("Audio"), QStringLiteral("Audio"), QStringLiteral("Audio")},
        {QStringLiteral("Video"), QStringLiteral("Video"), QStringLiteral("Video")},
        {QStringLiteral("Cover"), QStringLiteral("Cover"), QStringLiteral("Cover")},
        {QString(13, QLatin1Char(' ')) + QStringLiteral("DVD - Archiv") +
             QString(20, QLatin1Char(' ')),
         QStringLiteral("DVDArchiv"), QStringLiteral("DVD-Archiv")},
    };
    for (const TabDef &t : tabs) {
        const int i = tabKategorie->addTab(t.caption);
        // The key is kept apart from the caption, so a localised or padded caption does not
        // disturb the lookups.
        tabKategorie->setTabData(i, t.key);
        tabKategorie->setTabToolTip(i, t.toolTip);
    }
    treeColumn->addWidget(tabKategorie);
    ctl_TreeView = AppHooks::createTree(m_treePane);
    ctl_TreeView->setObjectName(QStringLiteral("ctl_TreeView"));
    treeColumn->addWidget(ctl_TreeView, 1);
    m_treePane->setMinimumWidth(Twips::toPixels(MinTreeWidth));

    // tabTavlin: one page per category, page index = KategorieIndex.
    tabTavlin = new QStackedWidget(m_splitter);
    tabTavlin->setObjectName(QStringLiteral("tabTavlin"));
    tabTavlin->setMinimumWidth(Twips::toPixels(MinViewWidth));
    // Both arrays must follow the numeric order of the page indexes, archive 0 to audio 3: the
    // loop variable is at once the category passed to createView, the place in these arrays and
    // the page in the stack. A swapped row would show one category under another's tab.
    CategoryView **views[] = {&ctlDVDArchiv, &ctlCover, &ctlVideo, &ctlAudio};
    const char *const names[] = {"ctlDVDArchiv", "ctlCover", "ctlVideo", "ctlAudio"};
    for (int i = 0; i < Kategorie::Count; ++i) {
        CategoryView *v = AppHooks::createView(i, tabTavlin);
        v->setObjectName(QString::fromLatin1(names[i]));
        // Each detail sheet's tabs show whole; the view's least width then
        // counts them, and the window keeps that room (Form_Resize).
        for (QTabWidget *sheets : v->findChildren<QTabWidget *>()) {
            sheets->setUsesScrollButtons(false);
            sheets->setElideMode(Qt::ElideNone);
        }
        *views[i] = v;
        tabTavlin->addWidget(v);
    }
    m_splitter->addWidget(m_treePane);
    m_splitter->addWidget(tabTavlin);
    // With stretch 0 for the tree and 1 for the views, a wider window gives its extra room to the
    // views and the tree keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    column->addWidget(m_splitter, 1);
    setCentralWidget(centre);

    // Connected only after tabs and pages are in place. The first tab and the first page added
    // change the current index, and the handlers would otherwise run on a half-built window.
    connect(tabKategorie, &QTabBar::currentChanged, this, [this] { tabKategorie_Click(); });
    // The signal names only the new page. m_shownPage remembers the one being left, which showPage
    // needs in order to save the cover.
    connect(tabTavlin, &QStackedWidget::currentChanged, this, [this](int page) {
        const int previous = m_shownPage;
        m_shownPage = page;
        tabTavlin_Click(previous);
    });
    // Start value for the lambda above, whose signal was not connected yet when the first page
    // became current.
    m_shownPage = tabTavlin->currentIndex();
}

void frmTavlin::buildStatusBar()
{
    stbInfo = new QStatusBar(this);
    stbInfo->setObjectName(QStringLiteral("stbInfo"));
    stbInfo->setSizeGripEnabled(true);
    struct PanelDef
    {
        QString key;
        QString toolTip;
        int stretch;
    };
    // The last figure is the stretch. The five add up to 11, so Status gets 4 of 11 parts of the
    // spare width; the keys are those that statusPanel looks up.
    const PanelDef panels[] = {
        {QStringLiteral("GesamtEinträge"),
         QStringLiteral("Gesamtanzahl der Einträge in dieser Kategorie"), 2},
        {QStringLiteral("AktuelleEinträge"),
         QStringLiteral("Aktuelle Anzahl der Einträge in Auswahl"), 2},
        {QStringLiteral("Status"), QStringLiteral("Aktive Aktionen"), 4},
        {QStringLiteral("Benutzer"), QStringLiteral("Benutzername"), 1},
        {QStringLiteral("DateTime"), QStringLiteral("Datum - Zeit"), 2},
    };
    for (const PanelDef &p : panels) {
        // The running action's panel takes what room is left, and may cut a
        // long text; the others (counts, the user's name, the clock) keep
        // their texts whole.
        const bool whole = p.key != QLatin1String("Status");
        QLabel *label =
            whole ? new WholeTextPanel(Twips::toPixels(900), stbInfo) : new QLabel(stbInfo);
        label->setObjectName(p.key);
        label->setToolTip(p.toolTip);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (!whole)
            label->setMinimumWidth(Twips::toPixels(900));
        // Permanent widgets are not covered when the status bar shows a temporary message.
        stbInfo->addPermanentWidget(label, p.stretch);
        m_panels.insert(p.key, label);
    }
    stbInfo->setMinimumHeight(Twips::toPixels(285));
    setStatusBar(stbInfo);
}

// Gives null for an index outside the four categories, for instance -1. showPage and Init check
// for that where the page may be unknown.
CategoryView *frmTavlin::view(int kategorieIndex) const
{
    switch (kategorieIndex) {
    case Kategorie::Audio:
        return ctlAudio;
    case Kategorie::Video:
        return ctlVideo;
    case Kategorie::Cover:
        return ctlCover;
    case Kategorie::DVDArchiv:
        return ctlDVDArchiv;
    }
    return nullptr;
}

// An unknown name gives null, and most callers use the result unchecked, so names have to match
// those in buildMenus.
QAction *frmTavlin::menuItem(const QString &name) const
{
    return m_menuItems.value(name);
}

// Compares without regard to case and returns null if the band has no such button.
QAction *frmTavlin::toolbarButton(QToolBar *toolbar, const QString &key) const
{
    for (QAction *a : toolbar->actions()) {
        if (a->objectName().compare(key, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

// Null for an unknown key; the callers rely on the keys set in buildStatusBar.
QLabel *frmTavlin::statusPanel(const QString &key) const
{
    return m_panels.value(key);
}

// Lets waiting events run in the middle of a longer step. Handlers may therefore run inside this
// call, a page change or a close among them, so a method must not assume its state is unchanged
// afterwards.
void frmTavlin::pump()
{
    Services::events().processEvents();
}

// Calls nest: Form_Load or Init can each switch it on, and the cursor returns to normal only when
// every true has had its false. A surplus false is ignored, so it cannot take away a cursor that
// other code has set.
void frmTavlin::setBusy(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busy;
    } else if (m_busy > 0) {
        QApplication::restoreOverrideCursor();
        --m_busy;
    }
}

// ---------------------------------------------------------------- life cycle

void frmTavlin::LoadUpToTheGrids()
{
    // Can be called early, to read the grids while the window is still hidden, and is called again
    // by Form_Load, where it then does nothing.
    if (m_gridsLoaded)
        return;
    // Set before the work and not after it, because the pumps below could let a second call in
    // while the first is still reading.
    m_gridsLoaded = true;
    modTessaly::LoadForm(this);

    // Only DE (0) and EN (1) are passed on; with another language the report engine keeps the
    // setting it has.
    if (g_strDBLanguage.compare(QStringLiteral("DE"), Qt::CaseInsensitive) == 0)
        static_cast<ReportEngine *>(ctlListLabel11)->setLanguage(0);
    else if (g_strDBLanguage.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0)
        static_cast<ReportEngine *>(ctlListLabel11)->setLanguage(1);

    // View options: a missing value means off.
    QAction *symbol = menuItem(QStringLiteral("mnuAnsichtSymbolleiste"));
    QAction *status = menuItem(QStringLiteral("mnuAnsichtStatusleiste"));
    QAction *xpStyle = menuItem(QStringLiteral("mnuAnsichtXPStyle"));
    // setChecked does not run the click handlers, so the stored value is shown here and applied by
    // the two Show calls below.
    symbol->setChecked(optionValue(programSetting(QStringLiteral("AnsichtSymbolleiste"))));
    status->setChecked(optionValue(programSetting(QStringLiteral("AnsichtStatusleiste"))));
    xpStyle->setChecked(optionValue(programSetting(QStringLiteral("AnsichtXPStyle"))));
    // Also writes the option back, so a value that was missing stands in the settings as "0" from
    // now on.
    ShowSymbolleiste(symbol->isChecked());
    ShowStatusleiste(status->isChecked());

    pump();
    DisableReBarTheme(colBar);

    // Window state and size; values that are missing or no numbers keep the
    // designed size.
    int state = -1;
    // 2 opens maximised and 0 takes the stored size, provided both of its numbers are readable.
    // Any other state, such as 1, keeps the designed size; storeWindowState itself writes just 0
    // or 2.
    if (storedNumber(programSetting(QStringLiteral("WindowState")), state)) {
        int width = 0;
        int height = 0;
        if (state == 2) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else if (state == 0 &&
                   storedNumber(programSetting(QStringLiteral("WindowSizeX")), width) &&
                   storedNumber(programSetting(QStringLiteral("WindowSizeY")), height)) {
            // A size stored on a larger screen, or by the installation,
            // still opens on this one whole.
            resize(
                ScreenFit::firstSize(this, QSize(Twips::toPixels(width), Twips::toPixels(height))));
            ScreenFit::centre(this);
        }
    }
    int treeWidth = 0;
    // The window can still be hidden here. Form_Resize then leaves the width in
    // m_pendingTreeWidth, and showEvent applies it.
    if (storedNumber(programSetting(QStringLiteral("TreeSizeX")), treeWidth))
        setTreeWidth(Twips::toPixels(treeWidth));

    statusPanel(QStringLiteral("Benutzer"))->setText(g_objUser ? g_objUser->NickName() : QString());

    objOnline = AppHooks::createOnline();
    // Without a contact object the window works on; Form_Load tests the pointer again before it
    // uses it.
    if (objOnline) {
        ErrPair err;
        objOnline->Init(InetHttp, err);
        // Connected before Form_Load starts the contact, so an answer finds its receiver.
        connect(objOnline.get(), &OnlineContact::Check4TavlinUpdate, this,
                [this] { ShowUpdateCenter(false); });
        connect(objOnline.get(), &OnlineContact::Check4DVDArchivUpdate, this,
                [this] { SyncDVDArchiv(false); });
    }

    // The views get their data here, after the settings that shape the window. false makes this
    // the filling that removes the tabs of inactive modules.
    Init(false);
    pump();
}

void frmTavlin::Form_Load()
{
    // Does nothing if the grids were already read beforehand; a caller that skipped the early
    // reading gets it done here.
    LoadUpToTheGrids();

    // The first start builds the archive's automatic filters and always
    // makes the service contact; later starts as the user settings say.
    int firstStart = 0;
    // A missing or unreadable value leaves 0, so it counts as a later start.
    storedNumber(Services::settings().text(AppNames::Tavlin, AppNames::StartSettings,
                                           QStringLiteral("FirstStart")),
                 firstStart);
    ErrPair err;
    if (firstStart == 1) {
        // Cleared before the work begins, so a start broken off after this point is treated as a
        // later one next time.
        Services::settings().setValue(AppNames::Tavlin, AppNames::StartSettings,
                                      QStringLiteral("FirstStart"), QStringLiteral("0"));
        if (g_objUser && g_objUser->DVDArchivIsActive()) {
            setBusy(true);
            pump();
            ctlDVDArchiv->UpdateDVDArchivAutoFilters(err);
            setBusy(false);
        }
        if (objOnline)
            objOnline->SyncTavlinWithServer(false, err);
    } else {
        // An archive update whose filters were not written (the program was
        // stopped, or the write failed) is owed its filters.
        if (ArchiveFilterState::rebuildPending() && g_objUser && g_objUser->DVDArchivIsActive()) {
            setBusy(true);
            pump();
            ctlDVDArchiv->UpdateDVDArchivAutoFilters(err);
            setBusy(false);
        }
    }
    // The first start has made its contact above already. Later it takes either the wish for
    // program updates, or archive synchronisation with the video or the archive module active:
    // synchronisation switched on with only audio active makes no contact.
    if (firstStart != 1 && g_objUser && objOnline &&
        (g_objUser->AutoSearchUpdateTavlin() ||
         (g_objUser->AutoSyncDVDArchiv() &&
          (g_objUser->VideoModuleIsActive() || g_objUser->DVDArchivIsActive())))) {
        objOnline->SyncTavlinWithServer(false, err);
    }

    if (g_objUser && g_objUser->ShowVerleihErinnerungOnStartup())
        tmrVerleihErinnerung->start();
    pump();

    // Closing steps.
    pump();
    if (g_objUser && g_objUser->StartupModule() == tabKategorie->currentIndex() + 1)
        MakeMenueSettings();
    pump();
    m_loaded = true;
}

// Fills the tree first and then each view, because a view needs the statement the tree gives for
// its main node. The first failure stops the run and is logged, and no start page is set then.
// blnReInit is true when the catalogue file was changed under a running window.
void frmTavlin::Init(bool blnReInit)
{
    setBusy(true);
    pump();
    ErrPair err;
    bool ok = ctl_TreeView->Init(err);
    if (ok) {
        struct Step
        {
            int index;
            int modul;
            bool active;
        };
        // Without a user object every module counts as active and all tabs stay.
        const bool user = g_objUser != nullptr;
        const Step steps[] = {
            {Kategorie::Audio, 1, !user || g_objUser->AudioModuleIsActive()},
            {Kategorie::Video, 2, !user || g_objUser->VideoModuleIsActive()},
            {Kategorie::Cover, 3, !user || g_objUser->CoverModuleIsActive()},
            {Kategorie::DVDArchiv, 4, !user || g_objUser->DVDArchivIsActive()},
        };
        // Views of inactive modules are filled as well; such a module loses only its tab.
        for (const Step &s : steps) {
            const QString key = Kategorie::keyOfIndex(s.index);
            const QString statement = ctl_TreeView->GetTreeMainNodeStatement(s.index, key);
            if (!view(s.index)->Init(statement, err)) {
                ok = false;
                break;
            }
            if (!blnReInit && !s.active) {
                // Looked up afresh for each module, because every removal shifts the rest: with
                // audio and cover inactive, audio goes from position 1, and cover is then found at
                // 2 instead of 3.
                const int position = CalcCurrentKTabPos(s.modul);
                if (position > 0) {
                    // Removing the current tab makes another one current. Unblocked, that would
                    // switch the page and run showPage while later views are still unfilled.
                    const QSignalBlocker block(tabKategorie);
                    tabKategorie->removeTab(position - 1);
                }
            }
            pump();
        }
    }
    if (ok) {
        AppBackend::instance().initSessionBasedVariables();

        // The start category's page, then its tab.
        const int startModul = g_objUser ? g_objUser->StartupModule() : 1;
        // The user setting is a module number, the stack needs a page index; module 1 becomes the
        // audio page. A number without a page leaves the stack as it is.
        const int page = Kategorie::indexOfModul(startModul);
        if (page >= 0) {
            // The signal is held back and m_shownPage set by hand, so that tabTavlin_Click runs
            // exactly once below, even if the page was current already and no signal would have
            // come.
            const QSignalBlocker block(tabTavlin);
            tabTavlin->setCurrentIndex(page);
            m_shownPage = page;
        }
        // 0 stands for the archive's page as the one left, so showPage does not save a cover at
        // this point.
        tabTavlin_Click(0);
        const int position = CalcCurrentKTabPos(startModul);
        // Comes after the page is set, so the strip's signal asks for the page already shown and
        // the stack reports no change. If the start module's tab was removed, the position is 0
        // and the strip stays put.
        if (position > 0)
            tabKategorie->setCurrentIndex(position - 1);
        pump();

        MakeMenueSettings();
        pump();

        if (CategoryView *start = view(page)) {
            start->GetMyEntryCounts();
            start->CheckSchreibschutz(true);
        }
    } else {
        logError(err, QStringLiteral("Init"));
    }

    setBusy(false);
    pump();
    // Filled views can ask for other minimum sizes than empty ones, so the layout is worked out
    // again.
    Form_Resize();
}

// The views are ended before the disconnect, while the databases are still open. The file commands
// call this too and then refill the window through Init(true).
void frmTavlin::CloseConnections(bool blnIsUnexpectedTerminate)
{
    for (CategoryView *v : {ctlAudio, ctlVideo, ctlCover, ctlDVDArchiv})
        v->Terminate(blnIsUnexpectedTerminate);
    ErrPair err;
    if (!AppBackend::instance().DisconnectDB(err))
        logError(err, QStringLiteral("CloseConnections"));
}

void frmTavlin::Form_Unload()
{
    if (m_unloaded)
        return;
    // Set at once, because the pumps and the wait below can deliver another close; that call then
    // returns without effect.
    m_unloaded = true;

    AppBackend::instance().terminateUser();
    pump();
    CloseConnections(false);
    pump();

    // From here on every step goes on whatever the one before did.
    unloadSecondaryWindows();
    // Dropped while the window, and with it InetHttp, still exists.
    objOnline.reset();
    AppBackend::instance().releaseColumnLayer();
    modTessaly::TerminateTessaly();

    // State, size and tree width are noted while the window is still shown; the events handled
    // after hide() can then no longer alter what is stored.
    m_closingState = windowState();
    m_closingSize = size();
    m_closingTreeWidth = treeWidth();
    // Both timers stop before the last pump and the wait, so they do not fire on closed
    // connections during it.
    tmrDateTime->stop();
    tmrVerleihErinnerung->stop();
    hide();
    pump();
    Services::events().wait(1000);
    storeWindowState();
}

void frmTavlin::unloadSecondaryWindows()
{
    // The fixed order of the secondary windows; each is unloaded only when
    // it is loaded.
    const QStringList order = {QStringLiteral("frmAbout"),
                               QStringLiteral("frmAnimationAutoAdding"),
                               QStringLiteral("frmAnimationKompression"),
                               QStringLiteral("frmAuswahldatenEditor"),
                               QStringLiteral("frmAuswahllistenAufräumen"),
                               QStringLiteral("frmBugReport"),
                               QStringLiteral("frmDBBackup"),
                               QStringLiteral("frmEinstellungen"),
                               QStringLiteral("frmFindDublettenEntries"),
                               QStringLiteral("frmFindNoLinkEntries"),
                               QStringLiteral("frmSpaltenauswahl"),
                               QStringLiteral("frmStatistik"),
                               QStringLiteral("frmUpdateCenter"),
                               QStringLiteral("frmVerleihErinnerung"),
                               QStringLiteral("frmVerleihHistorie")};
    for (const QString &name : order) {
        // These two windows have a way of their own to be unloaded; an unloader registered under
        // the same name runs in addition.
        if (name == QStringLiteral("frmAnimationKompression")) {
            if (auto *w = frmAnimationKompression::loadedInstance())
                w->unload();
        } else if (name == QStringLiteral("frmDBBackup")) {
            AppHooks::unloadBackupDialog();
        }
        if (AppHooks::Unloader unload = AppHooks::secondaryWindowUnloader(name))
            unload();
    }
    // Windows registered under names outside the fixed order follow last. The check against the
    // list keeps the others from being unloaded twice.
    for (const QString &name : AppHooks::secondaryWindowNames()) {
        if (!order.contains(name)) {
            if (AppHooks::Unloader unload = AppHooks::secondaryWindowUnloader(name))
                unload();
        }
    }
}

void frmTavlin::storeWindowState()
{
    // A minimised window leaves state and size as they were stored before, so the next start does
    // not open it minimised; only the tree width is written.
    if (!(m_closingState & Qt::WindowMinimized)) {
        const bool maximised = m_closingState & Qt::WindowMaximized;
        storeProgramSetting(QStringLiteral("WindowState"),
                            maximised ? QStringLiteral("2") : QStringLiteral("0"));
        // A maximised or full screen size is not stored, so the last normal size survives. After a
        // full screen close the state is "0" with that earlier size.
        if (!maximised && !(m_closingState & Qt::WindowFullScreen)) {
            // Stored in twips, the unit in which LoadUpToTheGrids reads it back.
            storeProgramSetting(QStringLiteral("WindowSizeX"),
                                QString::number(Twips::fromPixels(m_closingSize.width())));
            storeProgramSetting(QStringLiteral("WindowSizeY"),
                                QString::number(Twips::fromPixels(m_closingSize.height())));
        }
    }
    // Written in every case. treeWidth() supplies a wanted width that was not yet laid out, so it
    // is not lost if the window was never shown.
    storeProgramSetting(QStringLiteral("TreeSizeX"),
                        QString::number(Twips::fromPixels(m_closingTreeWidth)));
}

void frmTavlin::closeEvent(QCloseEvent *event)
{
    // Unloading the window never cancels and ends the program.
    Form_Unload();
    event->accept();
    QCoreApplication::quit();
}

bool frmTavlin::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of every object in the application. isWidgetType() makes the cast
    // valid, and comparing window() leaves the keys of dialogs and other windows alone.
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F1 || key == Qt::Key_Escape) {
            Form_KeyUp(key);
            // The release ends here: the focused control does not get it, and it cannot travel on
            // to a parent widget and trigger the action a second time.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmTavlin::Form_KeyUp(int keyCode)
{
    const int page = tabTavlin->currentIndex();
    if (keyCode == Qt::Key_F1) {
        // An empty stack has the index -1, which must not reach the table of help pages.
        if (page >= 0 && page < Kategorie::Count)
            AppHelp::openPage(QString::fromLatin1(HelpPages[page]), Module,
                              QStringLiteral("Form_KeyUp"), this);
    } else if (keyCode == Qt::Key_Escape) {
        // Only the audio and the video view are told to abort; on the other two pages Escape has
        // no effect.
        if (page == Kategorie::Audio || page == Kategorie::Video)
            view(page)->setESCAbort(true);
    }
}

// ---------------------------------------------------------------- layout

void frmTavlin::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmTavlin::setTreeWidth(int pixels)
{
    // The splitter can share out its width only once it has one.
    m_pendingTreeWidth = pixels;
    Form_Resize();
}

// A width still waiting for its layout counts before the pane's real one, so closing early stores
// what was wanted.
int frmTavlin::treeWidth() const
{
    return m_pendingTreeWidth > 0 ? m_pendingTreeWidth : m_treePane->width();
}

void frmTavlin::Form_Resize()
{
    // The layouts place everything; what is left is the tree's width. The
    // tree never goes below its least width, and the window grows rather
    // than leave the views less than theirs; only a maximised window, which
    // cannot grow, narrows the tree instead.
    // Whatever width was stored, the tree keeps room for its category names
    // (they are known only once the form is localised).
    const int least = qMax(Twips::toPixels(MinTreeWidth), tabKategorie->leastWidth());
    // Set only on a change, as a new minimum makes the layout run again and can lead back here
    // through a resize event.
    if (m_treePane->minimumWidth() != least)
        m_treePane->setMinimumWidth(least);
    // Likewise the views keep room for their localised panels: no label or
    // tab of any category is cut at the window's least width.
    int leastView = Twips::toPixels(MinViewWidth);
    int leastHeight = 0;
    // Takes the largest need over all pages, hidden ones included, so that switching the category
    // does not change the window's size.
    for (int i = 0; i < tabTavlin->count(); ++i) {
        const QSize hint = tabTavlin->widget(i)->minimumSizeHint();
        leastView = qMax(leastView, hint.width());
        leastHeight = qMax(leastHeight, hint.height());
    }
    // Above the views lie the menu and the bands, below them the status
    // bar. The views get no more height than the tallest window the screen
    // holds leaves them: a view that needs more keeps the space there is,
    // and the status bar stays in the window.
    const bool laidOut = tabTavlin->isVisible();
    // The views' top edge measured in the window, which covers the menu and the bands. Before the
    // window is shown that position means nothing, so it counts as 0 and the height steps below
    // are skipped.
    const int above = laidOut ? tabTavlin->mapTo(this, QPoint()).y() : 0;
    const int below = stbInfo->isVisible() ? stbInfo->sizeHint().height() : 0;
    // If the tallest window the screen holds is 1000 high, with 80 above and 25 below, the views
    // can claim 895: a need of 950 is cut to 895, one of 600 stays.
    if (laidOut)
        leastHeight =
            qMax(0, qMin(leastHeight,
                         ScreenFit::firstSize(this, QSize(width(), QWIDGETSIZE_MAX)).height() -
                             above - below));
    if (tabTavlin->minimumWidth() != leastView)
        tabTavlin->setMinimumWidth(leastView);
    if (tabTavlin->minimumHeight() != leastHeight)
        tabTavlin->setMinimumHeight(leastHeight);
    // With 80 above, 600 for the views and 25 below, 705 is needed; a window 650 high is asked to
    // grow to that.
    const int needed = above + leastHeight + below;
    if (laidOut && needed > height() &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
        m_growingHeightTo != needed) {
        // Remembers the height asked for. If the window comes back without having reached it, the
        // same request is not made again, which would loop; the method goes on with the space
        // there is.
        m_growingHeightTo = needed;
        if (ScreenFit::growTowards(this, QSize(width(), needed)))
            return; // the resize event lays the window out again
    }
    // Reached when the height suffices or cannot be had. Clearing the mark lets a later need of
    // the same height be asked for again.
    m_growingHeightTo = 0;
    const int room = m_splitter->width() - m_splitter->handleWidth();
    // While the splitter is hidden or has no width, a pending tree width is kept for showEvent.
    if (!m_splitter->isVisible() || room <= 0)
        return;
    // A stored or requested width comes first, otherwise the present one, and neither below the
    // pane's minimum.
    const int wanted = qMax(m_treePane->minimumWidth(),
                            m_pendingTreeWidth > 0 ? m_pendingTreeWidth : m_treePane->width());
    // A tree of 250 and views of at least 610 in a room of 800 lack 60 pixels, so a window 820
    // wide is asked to become 880.
    const int deficit = wanted + tabTavlin->minimumWidth() - room;
    const bool canGrow = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    if (deficit > 0 && canGrow && m_growingTo != width() + deficit) {
        // Kept so that the resize event this causes works with the same wanted width and not with
        // whatever the splitter made of it in between.
        m_pendingTreeWidth = wanted;
        m_growingTo = width() + deficit;
        // An unchanged room means the layout has not followed yet, so the resize event does the
        // rest. If the splitter is already wider, the method goes on with the new width.
        if (ScreenFit::growTowards(this, QSize(m_growingTo, height())) &&
            m_splitter->width() - m_splitter->handleWidth() == room)
            return; // the resize event lays the window out again
    }
    // Read again because the window may have grown since room was taken.
    const int space = m_splitter->width() - m_splitter->handleWidth();
    // A maximised window with 800 to share and views of 610 leaves the tree 190 of the 250 wanted.
    // If even its minimum does not fit, the minimum wins; the inner qMax keeps the upper bound
    // from falling below the lower one, which qBound requires.
    const int tree = qBound(m_treePane->minimumWidth(), wanted,
                            qMax(m_treePane->minimumWidth(), space - tabTavlin->minimumWidth()));
    // The request is settled. From here on the pane's real width counts, so a width the user drags
    // stays.
    m_pendingTreeWidth = 0;
    m_growingTo = 0;
    // Skipped if nothing changes, which spares the splitter another round of layout.
    if (tree != m_treePane->width())
        m_splitter->setSizes({tree, space - tree});
}

// The first moment at which the splitter is visible, so a width held back while the window was
// hidden takes effect here.
void frmTavlin::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    Form_Resize();
}

// Shows or hides all bands together and stores the choice at once. The views move up or down with
// it, so the height is worked out again.
void frmTavlin::ShowSymbolleiste(bool blnSetting)
{
    colBar->setVisible(blnSetting);
    storeProgramSetting(QStringLiteral("AnsichtSymbolleiste"), optionText(blnSetting));
    Form_Resize();
}

void frmTavlin::ShowStatusleiste(bool blnSetting)
{
    stbInfo->setVisible(blnSetting);
    storeProgramSetting(QStringLiteral("AnsichtStatusleiste"), optionText(blnSetting));
    Form_Resize();
}

// Expects the check as it was before the click and inverts it itself; the lambda in buildMenus
// puts Qt's own change back first. A direct call therefore works as well.
void frmTavlin::mnuAnsichtSymbolleiste_Click()
{
    QAction *item = menuItem(QStringLiteral("mnuAnsichtSymbolleiste"));
    item->setChecked(!item->isChecked());
    ShowSymbolleiste(item->isChecked());
}

void frmTavlin::mnuAnsichtStatusleiste_Click()
{
    QAction *item = menuItem(QStringLiteral("mnuAnsichtStatusleiste"));
    item->setChecked(!item->isChecked());
    ShowStatusleiste(item->isChecked());
}

void frmTavlin::mnuAnsichtXPStyle_Click()
{
    // The visual style changes at the next start (main() reads the option);
    // a side-by-side manifest beside the program is switched with it.
    QAction *item = menuItem(QStringLiteral("mnuAnsichtXPStyle"));
    const bool on = !item->isChecked();
    const QDir folder(g_strInstallFolder);
    const QString active = folder.filePath(QStringLiteral("Tavlin.exe.manifest"));
    const QString inactive = folder.filePath(QStringLiteral("Tavlin.exe.manifxxx"));
    // Switching on renames manifxxx to manifest, switching off does the reverse.
    const QString from = on ? inactive : active;
    const QString to = on ? active : inactive;
    // A missing source file is no failure, and the option alone is switched. QFile::rename does
    // not overwrite, so an existing target makes it fail; the entry and the setting then keep
    // their old state.
    if (QFile::exists(from) && !QFile::rename(from, to)) {
        Krondel::logError(75, QStringLiteral("Pfad/Datei-Zugriffsfehler: ") + from, Module,
                          QStringLiteral("Sub"), QStringLiteral("mnuAnsichtXPStyle_Click"));
        return;
    }
    item->setChecked(on);
    storeProgramSetting(QStringLiteral("AnsichtXPStyle"), optionText(on));
    Services::messages().show(
        MessageService::join(
            {GetString(426, QStringLiteral("Eingeschaltet zeigt Tavlin seine Fenster im Stil Ihrer "
                                           "Arbeitsoberfläche, ausgeschaltet im einfachen "
                                           "klassischen Stil.")),
             QString(),
             GetString(427, QStringLiteral("Um die Änderungen zu aktivieren, müssen Sie Tavlin "
                                           "neu starten."))}),
        Icon::Information);
}

void frmTavlin::mnuHelpIndex_Click()
{
    AppHelp::openPage(QStringLiteral("index.html"), Module, QStringLiteral("mnuHelpIndex_Click"),
                      this);
}

void frmTavlin::mnuHelpInfo_Click()
{
    frmAbout about(this);
    about.exec();
}

void frmTavlin::tmrDateTime_Timer()
{
    const QLocale locale = QLocale();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // The long format names the time zone; the clock shows the time alone.
    timeFormat.remove(QLatin1Char('t'));
    // Removing the zone letter can leave a blank at the end, so "HH:mm:ss t" is trimmed to
    // "HH:mm:ss".
    statusPanel(QStringLiteral("DateTime"))
        ->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat) +
                  QStringLiteral(" - ") +
                  locale.toString(QTime::currentTime(), timeFormat.trimmed()));
}

// ---------------------------------------------------------------- categories

int frmTavlin::CalcCurrentKTabPos(int modulNummer) const
{
    // Gives the one-based place a module's tab has now, or 0 if it has none: with the audio tab
    // removed, video (module 2) is at 1. The range check protects the table access below; 0 is
    // accepted and has an empty key.
    if (modulNummer < 0 || modulNummer > 4) {
        Krondel::logError(9, QStringLiteral("Index außerhalb des gültigen Bereichs"), Module,
                          QStringLiteral("Function"), QStringLiteral("CalcCurrentKTabPos"));
        return 0;
    }
    const QString key = ma2_strModule[1][modulNummer];
    if (key.isEmpty())
        return 0;
    return tabKategorie->positionOfKey(key);
}

int frmTavlin::CalcFutureKTabPos(int modulNummer) const
{
    // Gives the one-based place where a module's tab belongs if it were put in, so that the tabs
    // keep the order of their module numbers.
    if (modulNummer < 0 || modulNummer > 4) {
        Krondel::logError(9, QStringLiteral("Index außerhalb des gültigen Bereichs"), Module,
                          QStringLiteral("Function"), QStringLiteral("CalcFutureKTabPos"));
        return 0;
    }
    if (ma2_strModule[0][modulNummer].toInt() <= 1)
        return 1;
    // Right behind the nearest lower module whose tab is present.
    for (int m = ma2_strModule[0][modulNummer - 1].toInt(); m >= 1; --m) {
        // For the archive (module 4) with audio and video present but no cover, m = 3 finds
        // nothing and m = 2 finds position 2, so the result is 3.
        const int position = tabKategorie->positionOfKey(ma2_strModule[1][m]);
        if (position > 0)
            return position + 1;
    }
    // None of the lower modules has a tab, so the new one goes to the front.
    return 1;
}

void frmTavlin::tabKategorie_Click()
{
    // Goes through the key because the strip can have fewer tabs than the stack has pages. The
    // stack reports a change only if the page really differs, and that signal runs
    // tabTavlin_Click.
    const int page = Kategorie::indexOfKey(tabKategorie->keyAt(tabKategorie->currentIndex() + 1));
    if (page >= 0)
        tabTavlin->setCurrentIndex(page);
}

void frmTavlin::tabTavlin_Click(int previousTab)
{
    // The pump below lets a further page change in; it runs once this one
    // is done, with the page it left.
    if (m_tabClickRunning) {
        // Only the first page left is kept. Going from page 3 to 1 and on to 2 during a run ends
        // in a single showPage(3), which reads the current index and shows page 2.
        if (!m_tabClickPending)
            m_tabClickPendingPrevious = previousTab;
        m_tabClickPending = true;
        return;
    }
    {
        ReentryGuard guard(m_tabClickRunning);
        showPage(previousTab);
    }
    while (m_tabClickPending) {
        // Cleared before the call, so a change that arrives during this showPage is noted again
        // and the loop takes another turn.
        m_tabClickPending = false;
        ReentryGuard guard(m_tabClickRunning);
        showPage(m_tabClickPendingPrevious);
    }
}

void frmTavlin::showPage(int previousTab)
{
    // The menus are set first, since the pump further down can let a command in that must already
    // match the new page.
    MakeMenueSettings();
    const int page = tabTavlin->currentIndex();
    ctl_TreeView->ShowTreeView(page);
    if (CategoryView *v = view(page)) {
        v->GetMyEntryCounts();
        v->CheckSchreibschutz(true);
        pump();
        if (page == Kategorie::Cover &&
            tabTavlinTag.compare(QStringLiteral("Navigation"), Qt::CaseInsensitive) == 0) {
            // The mark works once: it is cleared before the node is selected, so a later visit to
            // the cover page keeps its own selection.
            tabTavlinTag.clear();
            selectTreeNode(Kategorie::Cover, QStringLiteral("Cover"));
        }
    }
    // Leaving the cover page is what saves its data, and it happens after the new page has been
    // set up.
    if (previousTab == Kategorie::Cover)
        ctlCover->SaveCurrentData();
}

// ---------------------------------------------------------------- menu state

void frmTavlin::MakeMenueSettings()
{
    // The rules are in MenuState::decide; this method collects the page, the user's settings and
    // the registered parts, and applies the answer. An invalid decision leaves everything as it
    // is.
    MenuState::Inputs inputs = MenuState::Inputs::fromUser(tabTavlin->currentIndex());
    inputs.registered = registrations();
    const MenuState::Decision decision = MenuState::decide(inputs);
    if (!decision.valid)
        return;
    // Each band a decision names must be listed here, because toolbarButton uses the pointer
    // unchecked. tlbDatenbank is not in the list, so its buttons are not switched from here.
    const QHash<QString, QToolBar *> toolbars = {{QStringLiteral("tlbMain"), tlbMain},
                                                 {QStringLiteral("tlbExtras"), tlbExtras},
                                                 {QStringLiteral("tlbOnline"), tlbOnline},
                                                 {QStringLiteral("tlbPlayer"), tlbPlayer}};
    for (const MenuState::Item &item : decision.items) {
        // An item without a toolbar is a menu entry. Its key must exist in m_menuItems, as the
        // caption is set on the result directly.
        if (item.toolbar.isEmpty()) {
            QAction *command = menuItem(item.key);
            setCommandEnabled(command, item.enabled);
            if (item.key == QStringLiteral("mnuDateiNewAudioCD"))
                command->setText(decision.lookupCaption);
            continue;
        }
        QAction *button = toolbarButton(toolbars.value(item.toolbar), item.key);
        if (item.key == QStringLiteral("Neu")) {
            button->setIcon(imglstToolBarMain.value(decision.newPicture));
            button->setToolTip(decision.newToolTip);
        }
        setCommandEnabled(button, item.enabled);
        if (item.key == QStringLiteral("CDDB-Brenvik-Mirelle"))
            button->setToolTip(decision.lookupToolTip);
    }
}

void frmTavlin::EnableOrDisableSubMenues()
{
    const int page = tabTavlin->currentIndex();
    // The run is off until a part of the program registered it.
    if (page == Kategorie::DVDArchiv || page == Kategorie::Cover || !MainDialogs::autoAdding()) {
        // This method only switches AutoAdding off; switching it on is left to MakeMenueSettings.
        setCommandEnabled(menuItem(QStringLiteral("mnuDateiNewAutoAdd")), false);
        setCommandEnabled(toolbarButton(tlbMain, QStringLiteral("AutoAdding")), false);
    }
    if (!g_objUser)
        return;
    bool active = false;
    switch (page) {
    case Kategorie::Audio:
        active = g_objUser->AudioModuleIsActive();
        break;
    case Kategorie::Video:
        active = g_objUser->VideoModuleIsActive();
        break;
    case Kategorie::Cover:
        active = g_objUser->CoverModuleIsActive();
        break;
    case Kategorie::DVDArchiv:
        active = g_objUser->DVDArchivIsActive();
        break;
    }
    // An inactive module, or a page outside the four, is not read.
    if (!active)
        return;
    CategoryView *v = view(page);
    // The cover view has no such flag; its read saves a pending cover.
    if (page != Kategorie::Cover)
        v->mblnShowOnlyFilterState = true;
    // The flag must be set before this call, which reads it. The cover view is read in the
    // ordinary way.
    v->GridData();
}

// Saving follows blnEnabled for all four categories, while discarding does so for audio and video
// only and stays off for cover and archive. An index outside the four switches the save commands
// alone and leaves the discard commands untouched.
void frmTavlin::EnableOrDisableSaveAndCancel(bool blnEnabled, int kategorieIndex)
{
    // A stand-in view counts its entries too, but saves nothing.
    if (kategorieIndex >= 0 && kategorieIndex < Kategorie::Count)
        blnEnabled = blnEnabled && registrations().views[kategorieIndex];
    setCommandEnabled(menuItem(QStringLiteral("mnuEditSaveChanges")), blnEnabled);
    setCommandEnabled(toolbarButton(tlbMain, QStringLiteral("Save")), blnEnabled);
    QAction *cancel = menuItem(QStringLiteral("mnuEditCancelChanges"));
    QAction *undo = toolbarButton(tlbMain, QStringLiteral("Undo_Cancel"));
    if (kategorieIndex == Kategorie::DVDArchiv || kategorieIndex == Kategorie::Cover) {
        setCommandEnabled(cancel, false);
        setCommandEnabled(undo, false);
    } else if (kategorieIndex == Kategorie::Video || kategorieIndex == Kategorie::Audio) {
        setCommandEnabled(cancel, blnEnabled);
        setCommandEnabled(undo, blnEnabled);
    }
}
