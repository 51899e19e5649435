// The DVD archive view's commands on My-DVD entries: deleting, lending and
// cover links (from the panel and for the selected rows), the preview
// cover, the trailer, the shop links and "more of this", the details
// panel's show/hide state and the grid's scroll tip and cell tool tips.

#include "platform/boundedread.h"
#include "views/dvdarchive/ctldvdarchiv.h"

#include "common/textcut.h"

#include "common/columnabstractionlayer.h"
#include "common/dbbitmap.h"
#include "common/directreads.h"
#include "common/treenodes.h"
#include "common/utilities.h"
#include "db/dbconnection.h"
#include "db/schema/schema.h"
#include "errlog/krondel.h"
#include "lending/lendingdialoghooks.h"
#include "lending/lendingrow.h"
#include "lending/verleihmanager.h"
#include "media/playerlayer.h"
#include "platform/services.h"
#include "platform/settingsstore.h"
#include "settings/user.h"
#include "shared/serviceaddress.h"
#include "views/dvdarchive/dvdarchivestore.h"
#include "views/previewcoverlabel.h"
#include "views/selectedrowsrun.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString Module = QStringLiteral("ctlDVDArchiv");
// Goes into the lending records as their category through LendingRow::save, so it is data and not
// display text and does not run through GetString.
const QString Kategorie = QStringLiteral("DVD-Archiv");

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

// Handles the events that are waiting and then returns. Slots of this view can run inside the
// call, so read members such as mblnDataChanged after it, not before.
void pump()
{
    Services::events().processEvents();
}

// Takes the error by value: the place is added to the copy only, and the caller's own ErrPair
// keeps the plain text it may still hand on or show.
void logError(ErrPair err, const QString &kind, const QString &procedure)
{
    err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, kind, procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

// One set of hooks for all instances of the view, built at the first call. The setter is static,
// so the dialogs can be replaced before a view exists.
LendingDialogHooks &lendingDialogs()
{
    static LendingDialogHooks hooks;
    return hooks;
}

// Empty until setCoverLinkWizard fills it. Calling an empty std::function throws, so
// ShowCoverVerknüpfung tests the hook before it calls it.
ctlDVDArchiv::CoverLinkWizard &coverLinkHook()
{
    static ctlDVDArchiv::CoverLinkWizard hook;
    return hook;
}

// Reads one program setting as text. An empty value counts as not set and gives the fallback, so a
// caller always gets usable text as long as its fallback is not empty.
QString setting(const char *key, const char *fallback)
{
    const QString v = Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                                QString::fromLatin1(key));
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

// The view's own open dialogs for the user's files (preview covers,
// trailers) when no dialog hook is set: they open in the fitting folder.
QString openFileName(QWidget *parent, const QString &title, const QString &filter,
                     AppFolders::FileKind kind)
{
    // The path is empty when the user cancels; the callers test for that and then leave the entry
    // as it is.
    const QString path =
        QFileDialog::getOpenFileName(parent, title, AppFolders::dialogStartFolder(kind), filter);
    AppFolders::rememberFolder(kind, path);
    return path;
}

// Turns the design sizes, kept in twips (1440 to the inch), into pixels of this widget. At 96 dpi
// 4830 twips give 4830 * 96 / 1440 = 322 pixels and 1500 give 100. The division cuts off, and a
// resolution of zero or less is replaced by 96.
int twipsToPixels(QWidget *w, int twips)
{
    const int dpi = w->logicalDpiY() > 0 ? w->logicalDpiY() : 96;
    return twips * dpi / 1440;
}

// The way back for the stored details height, so that the setting does not depend on the screen's
// resolution. At 96 dpi a pixel is 15 twips: 322 pixels become 4830. Sizes between two pixels are
// lost, as 1510 twips become 100 pixels and then 1500 twips.
int pixelsToTwips(QWidget *w, int pixels)
{
    const int dpi = w->logicalDpiY() > 0 ? w->logicalDpiY() : 96;
    return pixels * 1440 / dpi;
}

} // namespace

void ctlDVDArchiv::setLendingDialogs(LendDialog lend, ReturnDialog giveBack)
{
    lendingDialogs().set(std::move(lend), std::move(giveBack));
}

void ctlDVDArchiv::setCoverLinkWizard(CoverLinkWizard wizard)
{
    coverLinkHook() = std::move(wizard);
}

// ------------------------------------------------------------------ building

void ctlDVDArchiv::buildItems()
{
    // The literals contain umlauts, so they are read as UTF-8; Latin-1 would garble them. The
    // numbers used twice below, such as 59012, give the panel menu and the grid menu the same
    // wording.
    auto text = [](int number, const char *german) {
        return GetString(number, QString::fromUtf8(german));
    };

    // The header's two arrows beside the write protection.
    if (auto *outer = qobject_cast<QVBoxLayout *>(layout())) {
        // Relies on the header row being the second item of the outer layout, and on that layout
        // having at least two items. If the second item is no horizontal layout, both arrows stay
        // null, which is why setDetailsVisible tests picMinimize before using them.
        if (auto *top = qobject_cast<QHBoxLayout *>(outer->itemAt(1)->layout())) {
            picMinimize = new QToolButton(this);
            picMinimize->setObjectName(QStringLiteral("picMinimize"));
            picMinimize->setArrowType(Qt::UpArrow);
            picMinimize->setAutoRaise(true);
            picMinimize->setToolTip(text(59000, "Details ausblenden"));
            picMaximize = new QToolButton(this);
            picMaximize->setObjectName(QStringLiteral("picMaximize"));
            picMaximize->setArrowType(Qt::DownArrow);
            picMaximize->setAutoRaise(true);
            picMaximize->setToolTip(text(59001, "Details einblenden"));
            // The details start out visible, so only the hiding arrow is usable at first.
            // setDetailsVisible keeps the two arrows opposite from then on.
            picMaximize->setEnabled(false);
            top->addWidget(picMinimize);
            top->addWidget(picMaximize);
            connect(picMinimize, &QToolButton::clicked, this, [this] { setDetailsVisible(false); });
            connect(picMaximize, &QToolButton::clicked, this, [this] { setDetailsVisible(true); });
        }
    }
    // While children are collapsible, Qt lets a drag shrink a pane to nothing in spite of its
    // minimum height, and the two limits set below would not hold.
    splitter->setChildrenCollapsible(false);
    // The details never lower than their design height, the grid never
    // lower than its own. The design height is too low for the personal
    // details in the fonts of this platform: their own least height wins.
    tabDetails->setMinimumHeight(
        qMax(twipsToPixels(this, 4830), tabDetails->minimumSizeHint().height()));
    // The limit belongs to the widget around the grid, since that is what shares the height with
    // the details. restoreLayoutState uses the same 1500 twips as its lower bound; change both
    // together.
    m_grid->parentWidget()->setMinimumHeight(twipsToPixels(this, 1500));

    // The preview cover at the top of "Filmeigenschaften:".
    imgVorschaucover = new PreviewCoverLabel(fraOuterFrame->widget());
    imgVorschaucover->setObjectName(QStringLiteral("imgVorschaucover"));
    imgVorschaucover->setFrameShape(QFrame::Box);
    // The picture fills the box, stretched to its size.
    imgVorschaucover->setAspectRatioMode(Qt::IgnoreAspectRatio);
    // 118 x 160 pixels at 96 dpi. The fixed size keeps the fields beside the picture in place
    // whatever picture is loaded.
    imgVorschaucover->setFixedSize(twipsToPixels(this, 1770), twipsToPixels(this, 2400));
    imgVorschaucover->setToolTip(
        text(59002, "Maustaste drücken, um ein Vorschaucover hinzuzufügen"));
    // The press is caught in eventFilter, which passes its position on to imgVorschaucover_Click
    // for the menu.
    imgVorschaucover->installEventFilter(this);
    // The frame's fields move beside the picture.
    QWidget *fraFilmeigenschaften = txtTitel->parentWidget();
    if (auto *form = qobject_cast<QFormLayout *>(fraFilmeigenschaften->layout())) {
        auto *fields = new QWidget(fraFilmeigenschaften);
        auto *fieldForm = new QFormLayout(fields);
        fieldForm->setContentsMargins(0, 0, 0, 0);
        // Row 0 is taken each time because takeRow closes the gap, so the rows arrive in the new
        // form in their old order. takeRow, unlike removeRow, leaves the label and field widgets
        // alive, and members such as txtTitel stay valid.
        while (form->rowCount() > 0) {
            QFormLayout::TakeRowResult row = form->takeRow(0);
            QWidget *label = row.labelItem ? row.labelItem->widget() : nullptr;
            QLayoutItem *field = row.fieldItem;
            if (field && field->layout())
                fieldForm->addRow(label, field->layout());
            else if (field && field->widget())
                fieldForm->addRow(label, field->widget());
            // takeRow hands over the layout items. Deleting a widget's item frees only the wrapper
            // and not the label itself.
            delete row.labelItem;
            // A nested layout is its own layout item and belongs to the new form by now, so
            // deleting it here would destroy the moved row. Only the wrapper of a plain widget is
            // freed.
            if (field && !field->layout())
                delete field;
        }
        // A widget can hold one layout only: Qt refuses a new one while the old one is still set.
        // The form is empty at this point, so no field goes with it.
        delete form;
        auto *side = new QHBoxLayout(fraFilmeigenschaften);
        side->addWidget(imgVorschaucover, 0, Qt::AlignTop);
        side->addWidget(fields, 1);
    }
    mnuMiniCover = new QMenu(this);
    mnuMiniCover->setObjectName(QStringLiteral("mnuMiniCover"));
    mnuMiniCoverAdd = mnuMiniCover->addAction(text(59003, "Vorschaucover auswählen"));
    mnuMiniCoverAdd->setObjectName(QStringLiteral("mnuMiniCoverAdd"));
    mnuMiniCover->addSeparator();
    mnuMiniCoverDelete = mnuMiniCover->addAction(text(59004, "Vorschaucover löschen"));
    mnuMiniCoverDelete->setObjectName(QStringLiteral("mnuMiniCoverDelete"));
    connect(mnuMiniCoverAdd, &QAction::triggered, this, [this] { mnuMiniCoverAdd_Click(); });
    connect(mnuMiniCoverDelete, &QAction::triggered, this, [this] { mnuMiniCoverDelete_Click(); });

    // Lending: the menu of the frame "Verliehen:".
    QWidget *fraVerleih = lblVerliehenAn->parentWidget();
    fraVerleih->setObjectName(QStringLiteral("fraVerliehen"));
    imgVerleihen = new QToolButton(fraVerleih);
    imgVerleihen->setObjectName(QStringLiteral("imgVerleihen"));
    imgVerleihen->setText(text(59005, "Verleih..."));
    imgVerleihen->setToolTip(text(59006, "Maustaste für Optionen drücken"));
    if (auto *form = qobject_cast<QFormLayout *>(fraVerleih->layout()))
        form->addRow(imgVerleihen);
    mnuVerleih = new QMenu(text(59007, "Verleih"), this);
    mnuVerleih->setObjectName(QStringLiteral("mnuVerleih"));
    mnuVerleihVerleihen = mnuVerleih->addAction(text(59008, "DVD / Film verliehen"));
    mnuVerleihVerleihen->setObjectName(QStringLiteral("mnuVerleihVerleihen"));
    mnuVerleih->addSeparator();
    mnuVerleihZurück = mnuVerleih->addAction(text(59009, "DVD / Film zurück"));
    mnuVerleihZurück->setObjectName(QStringLiteral("mnuVerleihZurück"));
    connect(imgVerleihen, &QToolButton::clicked, this, [this] {
        // The menu opens at the button's lower left corner. The label beside it leads to the same
        // method through eventFilter, with the place of the click instead.
        ShowVerleihMenue(imgVerleihen->mapToGlobal(imgVerleihen->rect().bottomLeft()));
    });
    lblVerliehenAn->installEventFilter(this);
    // The value true marks the call as coming from the panel: the change then stays in the loaded
    // entry until it is saved. The grid menu's twin passes false and writes the selected rows at
    // once.
    connect(mnuVerleihVerleihen, &QAction::triggered, this, [this] { ShowVerleihManager(true); });
    connect(mnuVerleihZurück, &QAction::triggered, this,
            [this] { ShowVerleihManagerZurück(true); });

    // Cover link: the menu of the frame "Coververknüpfung:".
    QWidget *fraCover = lblCovereintrag->parentWidget();
    imgCover = new QToolButton(fraCover);
    imgCover->setObjectName(QStringLiteral("imgCover"));
    imgCover->setText(text(59010, "Cover..."));
    imgCover->setToolTip(text(59006, "Maustaste für Optionen drücken"));
    lblCovereintrag->setToolTip(text(59006, "Maustaste für Optionen drücken"));
    if (auto *box = qobject_cast<QBoxLayout *>(fraCover->layout()))
        box->addWidget(imgCover, 0, Qt::AlignLeft);
    mnuCover = new QMenu(text(59011, "Cover"), this);
    mnuCover->setObjectName(QStringLiteral("mnuCover"));
    mnuCoverNav = mnuCover->addAction(text(59012, "zu Cover navigieren"));
    mnuCoverNav->setObjectName(QStringLiteral("mnuCoverNav"));
    mnuCoverAdd = mnuCover->addAction(text(59013, "Eintrag mit Cover verknüpfen"));
    mnuCoverAdd->setObjectName(QStringLiteral("mnuCoverAdd"));
    mnuCover->addSeparator();
    mnuCoverDelete = mnuCover->addAction(text(59014, "Coververknüpfung löschen"));
    mnuCoverDelete->setObjectName(QStringLiteral("mnuCoverDelete"));
    connect(imgCover, &QToolButton::clicked, this,
            [this] { ShowCoverlinkMenue(imgCover->mapToGlobal(imgCover->rect().bottomLeft())); });
    // A label has no click signal, so the press is picked up in eventFilter.
    lblCovereintrag->installEventFilter(this);
    connect(mnuCoverNav, &QAction::triggered, this, [this] { mnuCoverNav_Click(); });
    connect(mnuCoverAdd, &QAction::triggered, this, [this] { ShowCoverVerknüpfung(true); });
    connect(mnuCoverDelete, &QAction::triggered, this, [this] { mnuCoverDelete_Click(); });

    // The trailer: a file dialog beside the box, files dropped on it.
    imgTrailerDragDrop = new QToolButton(txtTrailer->parentWidget());
    imgTrailerDragDrop->setObjectName(QStringLiteral("imgTrailerDragDrop"));
    imgTrailerDragDrop->setText(QStringLiteral("..."));
    imgTrailerDragDrop->setToolTip(text(59015, "Klicken Sie hier, um einen Trailer auszuwählen."));
    if (auto *form = qobject_cast<QFormLayout *>(txtTrailer->parentWidget()->layout())) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(txtTrailer, &row, &role);
        // The row is -1 when the box is not in the form; the button then stays outside the layout
        // and the form is left alone.
        if (row >= 0) {
            // The row is taken out and put back at the same index, so the trailer keeps its place
            // among the fields. The label and the box survive; only their layout items are deleted
            // before both go into the new row.
            QFormLayout::TakeRowResult taken = form->takeRow(row);
            QWidget *label = taken.labelItem ? taken.labelItem->widget() : nullptr;
            delete taken.labelItem;
            delete taken.fieldItem;
            auto *trailerRow = new QHBoxLayout;
            trailerRow->addWidget(txtTrailer, 1);
            trailerRow->addWidget(imgTrailerDragDrop);
            form->insertRow(row, label, trailerRow);
        }
    }
    connect(imgTrailerDragDrop, &QToolButton::clicked, this,
            [this] { imgTrailerDragDrop_DblClick(); });
    // A line edit would insert dropped data as text by itself. The filter sees drag and drop
    // events first and puts the local path of the file into the box.
    txtTrailer->setAcceptDrops(true);
    txtTrailer->installEventFilter(this);

    // Entering a box selects its whole text.
    for (QLineEdit *box : fraOuterFrame->widget()->findChildren<QLineEdit *>())
        box->installEventFilter(this);
    // If the loop has already reached this box, Qt moves the filter instead of adding it a second
    // time, so each event still passes through eventFilter once.
    txtFilmNr->installEventFilter(this);

    // The grid menu in its order: play, covers, lending, more of this,
    // shop, update and edit, take-over, delete.
    QAction *edit = mnuVideoDVDEdit;
    mnuPlayTrailer = new QAction(text(59016, "Play Trailer"), mnuDVDGrid);
    mnuPlayTrailer->setObjectName(QStringLiteral("mnuPlayTrailer"));
    // Every insertion goes directly before the edit entry, so the order of these calls is the
    // order in the menu. The edit entry has to stay in the menu until all of them are done; it is
    // moved only afterwards.
    mnuDVDGrid->insertAction(edit, mnuPlayTrailer);
    QAction *line01 = mnuDVDGrid->insertSeparator(edit);
    mnuCoverFunktionen = new QMenu(text(59017, "Coverfunktionen"), mnuDVDGrid);
    mnuCoverFunktionen->setObjectName(QStringLiteral("mnuCoverFunktionen"));
    // These are actions of their own and not those of the panel's menu: their state follows the
    // selected rows, while the panel's follows the loaded entry.
    mnuVideoCoverNav = mnuCoverFunktionen->addAction(text(59012, "zu Cover navigieren"));
    mnuVideoCoverNav->setObjectName(QStringLiteral("mnuVideoCoverNav"));
    mnuVideoCoverAdd = mnuCoverFunktionen->addAction(text(59013, "Eintrag mit Cover verknüpfen"));
    mnuVideoCoverAdd->setObjectName(QStringLiteral("mnuVideoCoverAdd"));
    mnuCoverFunktionen->addSeparator();
    mnuVideoCoverDelete = mnuCoverFunktionen->addAction(text(59014, "Coververknüpfung löschen"));
    mnuVideoCoverDelete->setObjectName(QStringLiteral("mnuVideoCoverDelete"));
    mnuDVDGrid->insertMenu(edit, mnuCoverFunktionen);
    QAction *line03 = mnuDVDGrid->insertSeparator(edit);
    mnuVerleihfunktionen = new QMenu(text(59018, "Verleihfunktionen"), mnuDVDGrid);
    mnuVerleihfunktionen->setObjectName(QStringLiteral("mnuVerleihfunktionen"));
    mnuVideoVerleihVerleihen = mnuVerleihfunktionen->addAction(text(59008, "DVD / Film verliehen"));
    mnuVideoVerleihVerleihen->setObjectName(QStringLiteral("mnuVideoVerleihVerleihen"));
    mnuVerleihfunktionen->addSeparator();
    mnuVideoVerleihZurück = mnuVerleihfunktionen->addAction(text(59009, "DVD / Film zurück"));
    mnuVideoVerleihZurück->setObjectName(QStringLiteral("mnuVideoVerleihZurück"));
    mnuDVDGrid->insertMenu(edit, mnuVerleihfunktionen);
    QAction *line05 = mnuDVDGrid->insertSeparator(edit);
    mnuDVDGridFastSearch = new QMenu(text(59019, "Weitere DVDs dieses"), mnuDVDGrid);
    mnuDVDGridFastSearch->setObjectName(QStringLiteral("mnuDVDGridFastSearch"));
    mnuDVDGridFastSearchFSK = mnuDVDGridFastSearch->addAction(text(59020, "FSKs"));
    mnuDVDGridFastSearchFSK->setObjectName(QStringLiteral("mnuDVDGridFastSearchFSK"));
    mnuDVDGridFastSearchGenre = mnuDVDGridFastSearch->addAction(text(59021, "Genres"));
    mnuDVDGridFastSearchGenre->setObjectName(QStringLiteral("mnuDVDGridFastSearchGenre"));
    mnuDVDGridFastSearchJahr = mnuDVDGridFastSearch->addAction(text(59022, "Jahres"));
    mnuDVDGridFastSearchJahr->setObjectName(QStringLiteral("mnuDVDGridFastSearchJahr"));
    mnuDVDGrid->insertMenu(edit, mnuDVDGridFastSearch);
    mnuDVDGridFastOrder = new QMenu(text(59023, "Kauf-/ Leihoptionen"), mnuDVDGrid);
    mnuDVDGridFastOrder->setObjectName(QStringLiteral("mnuDVDGridFastOrder"));
    mnuDVDGridFastOrderDVD = mnuDVDGridFastOrder->addAction(text(59024, "Diese DVD bestellen"));
    mnuDVDGridFastOrderDVD->setObjectName(QStringLiteral("mnuDVDGridFastOrderDVD"));
    mnuDVDGridFastOrderRentDVD =
        mnuDVDGridFastOrder->addAction(text(59025, "Diese DVD online leihen"));
    mnuDVDGridFastOrderRentDVD->setObjectName(QStringLiteral("mnuDVDGridFastOrderRentDVD"));
    mnuDVDGrid->insertMenu(edit, mnuDVDGridFastOrder);
    mnuDVDGrid->insertSeparator(edit);
    // "DVD-Daten aktualisieren" comes before "DVD-Daten bearbeiten".
    mnuDVDGrid->removeAction(mnuVideoDVDEdit);
    // Finds the separator in front of the take-over submenu, so that the edit entry can go before
    // it. If update, separator and take-over are at places 0, 1 and 2, take is 2, line04 is entry
    // 1, and the edit entry lands between update and separator. The test take > 0 covers a submenu
    // that is first or not found (-1).
    QAction *line04 = nullptr;
    const QList<QAction *> entries = mnuDVDGrid->actions();
    const int take = int(entries.indexOf(mnuDVDGridVerwalten->menuAction()));
    if (take > 0 && entries.at(take - 1)->isSeparator())
        line04 = entries.at(take - 1);
    // Without a separator the edit entry goes directly before the take-over submenu.
    mnuDVDGrid->insertAction(line04 ? line04 : mnuDVDGridVerwalten->menuAction(), mnuVideoDVDEdit);
    QAction *line06 = mnuDVDGrid->addSeparator();
    mnuVideoDelete = mnuDVDGrid->addAction(text(59026, "Eintrag löschen"));
    mnuVideoDelete->setObjectName(QStringLiteral("mnuVideoDelete"));
    // Marks the separators whose neighbours are shown in My DVDs only. flgDVDArchiv_MouseDown
    // reads the property and hides them in the archive, where they would otherwise stand in a row
    // with nothing between them. line04 can be null.
    for (QAction *a : {line01, line03, line05, line04, line06}) {
        if (a)
            a->setProperty("myDVDsOnly", true);
    }

    connect(mnuPlayTrailer, &QAction::triggered, this, [this] { PlayCurrentEntry(); });
    connect(mnuVideoCoverNav, &QAction::triggered, this, [this] { mnuCoverNav_Click(); });
    connect(mnuVideoCoverAdd, &QAction::triggered, this, [this] { ShowCoverVerknüpfung(false); });
    // Without a cover ID the run removes the links of the selected rows, after asking the user.
    connect(mnuVideoCoverDelete, &QAction::triggered, this,
            [this] { SetOrDeleteCoverLink(false, QString()); });
    connect(mnuVideoVerleihVerleihen, &QAction::triggered, this,
            [this] { ShowVerleihManager(false); });
    connect(mnuVideoVerleihZurück, &QAction::triggered, this,
            [this] { ShowVerleihManagerZurück(false); });
    connect(mnuDVDGridFastSearchFSK, &QAction::triggered, this,
            [this] { mnuDVDGridFastSearch_Click(0); });
    connect(mnuDVDGridFastSearchGenre, &QAction::triggered, this,
            [this] { mnuDVDGridFastSearch_Click(1); });
    connect(mnuDVDGridFastSearchJahr, &QAction::triggered, this,
            [this] { mnuDVDGridFastSearch_Click(2); });
    connect(mnuDVDGridFastOrderDVD, &QAction::triggered, this,
            [this] { mnuDVDGridFastOrder_Click(false); });
    connect(mnuDVDGridFastOrderRentDVD, &QAction::triggered, this,
            [this] { mnuDVDGridFastOrder_Click(true); });
    connect(mnuVideoDelete, &QAction::triggered, this, [this] { mnuVideoDelete_Click(); });

    // Scroll tip and cell tool tips of the grid.
    connect(m_grid->verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int) {
        // The view counts rows from 0, scrollTipText from 1. With no row at the top rowAt gives
        // -1, which becomes 0 and yields an empty tip.
        const QString tip = scrollTipText(m_grid->rowAt(0) + 1);
        if (!tip.isEmpty())
            QToolTip::showText(QCursor::pos(), tip, m_grid);
    });
    // Without tracking, Qt reports mouse moves only while a button is held, and the cell tool tips
    // would not follow the pointer.
    m_grid->viewport()->setMouseTracking(true);
    m_grid->viewport()->installEventFilter(this);

    // Has to come last: it may hide the details, which uses the arrows, and it sets the splitter
    // sizes, for which the minimum heights should already be in force.
    restoreLayoutState();
}

bool ctlDVDArchiv::eventFilter(QObject *watched, QEvent *event)
{
    // Every widget given this filter in buildItems sends its events here before it handles them
    // itself. True ends the event here; false lets the widget have it as well.
    const QEvent::Type type = event->type();
    if (watched == m_grid->viewport() && type == QEvent::MouseMove) {
        const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
        // The row is shifted to count from 1, with 0 for no row, while the column keeps the view's
        // count, with -1 for no column. gridMouseMoved expects just this mix.
        gridMouseMoved(m_grid->rowAt(p.y()) + 1, m_grid->columnAt(p.x()));
        // The grid still needs the move itself, for instance to select rows by dragging.
        return false;
    }
    if (watched == cboStatus && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            // Index -1 means no status at all, a state that cannot be picked from the list. The
            // key is swallowed so that the box does not act on it too.
            cboStatus->setCurrentIndex(-1);
            return true;
        }
    }
    if (type == QEvent::MouseButtonPress) {
        // The menus need screen coordinates. Each of the three methods returns true when its menu
        // applies, which uses up the press; on false the label gets the press as usual.
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (watched == lblVerliehenAn)
            return ShowVerleihMenue(global);
        if (watched == lblCovereintrag)
            return ShowCoverlinkMenue(global);
        if (watched == imgVorschaucover)
            return imgVorschaucover_Click(global);
    }
    if (watched == txtTrailer && (type == QEvent::DragEnter || type == QEvent::DragMove)) {
        // Enter and move events both derive from QDropEvent, so one cast serves the two. Any URL
        // is accepted while dragging; whether it is a local file is decided at the drop.
        auto *drag = static_cast<QDropEvent *>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
    }
    if (watched == txtTrailer && type == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        // Only the first dropped URL counts. If it is not a local file, the error is logged, the
        // box keeps its text, and the event is still used up so that the line edit does not insert
        // the data.
        if (urls.isEmpty() || !urls.first().isLocalFile()) {
            ErrPair err;
            err.lngErrNo = 461;
            err.strErrDescr = QStringLiteral("The dropped data holds no file.");
            logError(err, QStringLiteral("Sub"), QStringLiteral("txtTrailer_OLEDragDrop"));
            return true;
        }
        txtTrailer->setText(urls.first().toLocalFile());
        drop->acceptProposedAction();
        return true;
    }
    if (type == QEvent::FocusIn) {
        if (auto *box = qobject_cast<QLineEdit *>(watched)) {
            // After the click that gave the focus has placed the caret.
            QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
            return false;
        }
    }
    return CategoryViewBase::eventFilter(watched, event);
}

// ------------------------------------------------------------------ grid menu and events

void ctlDVDArchiv::flgDVDArchiv_MouseDown(const QPoint &globalPos)
{
    // Rows() is one more than the number of entries, as valid rows run from 1 to Rows() - 1. An
    // empty grid therefore gives 1 and not 0.
    const bool hasRows = Rows() > 1;
    // Runs before the rest, so that the states set below win over those it sets.
    enableGridMenu();
    for (QAction *a :
         {mnuPlayTrailer, mnuDVDGridFastSearchFSK, mnuDVDGridFastSearchGenre,
          mnuDVDGridFastSearchJahr, mnuVideoCoverNav, mnuVideoCoverAdd, mnuVideoCoverDelete,
          mnuVideoVerleihVerleihen, mnuVideoVerleihZurück, mnuVideoDelete})
        a->setEnabled(hasRows);
    for (QAction *a : {mnuDVDGridFastSearch->menuAction(), mnuDVDGridFastOrder->menuAction(),
                       mnuDVDGridFastOrderDVD, mnuDVDGridFastOrderRentDVD})
        a->setEnabled(true);
    for (QAction *a : mnuDVDGrid->actions()) {
        if (a->property("myDVDsOnly").toBool())
            a->setVisible(mblnIsMyDVDArea);
    }
    for (QAction *a : {mnuPlayTrailer, mnuCoverFunktionen->menuAction(),
                       mnuVerleihfunktionen->menuAction(), mnuVideoDelete})
        a->setVisible(mblnIsMyDVDArea);
    // Without a user object the cover module counts as active; ShowCoverlinkMenue follows the same
    // rule.
    mnuCoverFunktionen->menuAction()->setEnabled(!g_objUser || g_objUser->CoverModuleIsActive());
    mnuVerleihfunktionen->menuAction()->setEnabled(true);
    if (hasRows) {
        // With one row selected, the loaded entry decides what makes sense. An entry without
        // cover, lending or write protection keeps linking and lending, but loses cover
        // navigation, unlinking and return. With several rows it says nothing about the others, so
        // linking, unlinking, lending and return stay enabled.
        const qint32 n = selectedRowCount();
        const DVDArchivEntry &e = mudtCurrentEntry;
        if (n == 1 && e.strCoverID.isEmpty()) {
            mnuVideoCoverNav->setEnabled(false);
            mnuVideoCoverDelete->setEnabled(false);
        } else if (n > 1) {
            mnuVideoCoverNav->setEnabled(false);
        }
        if (n == 1 && e.blnSchreibgeschützt) {
            mnuVideoCoverAdd->setEnabled(false);
            mnuVideoCoverDelete->setEnabled(false);
        }
        // Updating and editing work on a single entry, so several selected rows switch both off,
        // as does write protection.
        if (n > 1 || e.blnSchreibgeschützt) {
            mnuVideoBrenvikQuery->setEnabled(false);
            mnuVideoDVDEdit->setEnabled(false);
        }
        if (n == 1 && !e.strVerliehen.isEmpty())
            mnuVideoVerleihVerleihen->setEnabled(false);
        if (n == 1 && e.strVerliehen.isEmpty())
            mnuVideoVerleihZurück->setEnabled(false);
    }
    // A null point sets the states without opening the menu. QPoint(0, 0) is null in this sense
    // too. The other menu methods of this view treat the point in the same way.
    if (!globalPos.isNull())
        mnuDVDGrid->popup(globalPos);
}

QString ctlDVDArchiv::scrollTipText(qint32 lngRow) const
{
    // With three entries Rows() is 4, so rows 1 to 3 pass and 0 or 4 give no tip.
    if (lngRow < 1 || lngRow >= Rows())
        return QString();
    // The title column under its displayed name, whatever place the
    // column layout gave it.
    const Schema::Language language =
        g_strDBLanguage.compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0
            ? Schema::Language::English
            : Schema::Language::German;
    const QStringList titles{
        VirtualColumnName(QStringLiteral("Filmtitel"), QStringLiteral("DVDArchiv")),
        Schema::displayName(language, QStringLiteral("Filmtitel"))};
    int titleCol = -1;
    // The search starts at column 1, so column 0 is never taken for the title, and it stops at the
    // first column that carries one of the two names.
    for (int c = 1; c < m_model->columnCount() && titleCol < 0; ++c) {
        for (const QString &title : titles) {
            if (m_model->columns().at(c).compare(title, Qt::CaseInsensitive) == 0)
                titleCol = c;
        }
    }
    // Row 5 with the title "Alien" gives "Datensatz 5: Alien" in German. If the grid has no title
    // column, the tip ends after the colon.
    return GetString(1057, QStringLiteral("Datensatz ")) + QString::number(lngRow) +
           QStringLiteral(": ") + (titleCol > 0 ? m_model->text(lngRow - 1, titleCol) : QString());
}

void ctlDVDArchiv::gridMouseMoved(qint32 lngRow, qint32 lngCol)
{
    if (lngRow == mlngMouseRow && lngCol == mlngMouseCol)
        return;
    // The place is remembered even when it is outside the cells. Coming back to the same cell then
    // counts as a change, and its tool tip is set again.
    mlngMouseRow = lngRow;
    mlngMouseCol = lngCol;
    if (lngCol < 0 || lngRow < 1 || lngRow >= Rows())
        return;
    const QString cellText = m_model->text(lngRow - 1, lngCol);
    if (!cellText.isEmpty())
        m_grid->viewport()->setToolTip(cellText);
}

// ------------------------------------------------------------------ layout

void ctlDVDArchiv::setDetailsVisible(bool visible)
{
    // Kept as a flag because isVisible() is also false while a parent is hidden. storeLayoutState
    // could otherwise save the details as hidden although the user left them open.
    mblnDetailsVisible = visible;
    tabDetails->setVisible(visible);
    if (picMinimize) {
        picMinimize->setEnabled(visible);
        picMaximize->setEnabled(!visible);
    }
    if (visible) {
        // The splitter must have given the details their height before the scrolling below, or the
        // grid would scroll for its old, taller size and the current row could end up out of
        // sight.
        pump();
        const qint32 row = currentRow();
        // Rows count from 1 here and from 0 in the model, so 0 means that there is no current row.
        if (row > 0)
            m_grid->scrollTo(m_model->index(row - 1, 1), QAbstractItemView::PositionAtTop);
    }
}

void ctlDVDArchiv::restoreLayoutState()
{
    SettingsStore &store = Services::settings();
    const QString visible = store.text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                       QStringLiteral("DVDArchivDetailsVisible"));
    const QString sizeY = store.text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                     QStringLiteral("DVDArchivDetailsSizeY"));
    bool ok = false;
    const int twips = sizeY.toInt(&ok);
    // A missing, unreadable, zero or negative height leaves the splitter as it was built.
    if (ok && twips > 0) {
        const int details = twipsToPixels(this, twips);
        // The grid gets the rest of the height, but at least 100 pixels at 96 dpi. With details of
        // 322 pixels, a view 700 high leaves 378, while one 400 high leaves 78, which is raised to
        // 100. If the sum does not fit, Qt shares out the difference.
        splitter->setSizes({details, qMax(twipsToPixels(this, 1500), height() - details)});
    }
    // Only "0" and "False" hide the details. A missing setting or any other text, such as the "-1"
    // that storeLayoutState writes for visible, keeps them open.
    if (visible == QLatin1String("0") ||
        visible.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        setDetailsVisible(false);
}

void ctlDVDArchiv::storeLayoutState()
{
    SettingsStore &store = Services::settings();
    store.setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                   QStringLiteral("DVDArchivDetailsVisible"),
                   mblnDetailsVisible ? QStringLiteral("-1") : QStringLiteral("0"));
    const QList<int> sizes = splitter->sizes();
    // A hidden pane has size 0 in the splitter. Storing that would lose the height the user chose,
    // so the earlier value stays until the details are open again.
    if (mblnDetailsVisible && !sizes.isEmpty() && sizes.first() > 0)
        store.setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                       QStringLiteral("DVDArchivDetailsSizeY"),
                       QString::number(pixelsToTwips(this, sizes.first())));
}

// ------------------------------------------------------------------ runs over selected rows

bool ctlDVDArchiv::savePendingEdit()
{
    // True tells the caller that nothing stands in the way of going on, which also holds when
    // there was nothing to save. False means that the save failed and the edits are still open.
    if (!mblnDataChanged)
        return true;
    if (editMode())
        cmdFinishEdit_Click();
    // The false has the archive fields saved together with the user data.
    return SaveCurrentData(false);
}

void ctlDVDArchiv::afterRun(const QString &rememberedID)
{
    // The grid is read before the counts are raised, and on failed runs too, so that the view
    // shows what the database holds and not what was intended.
    requeryAndSelect(rememberedID);
    GetMyEntryCounts();
}

void ctlDVDArchiv::mnuVideoDelete_Click()
{
    // The IDs are fixed here, before the question, so the number the user confirms is the number
    // of entries the run gets.
    const QStringList ids = selectedIDs();
    if (ids.isEmpty() || !mblnIsMyDVDArea)
        return;
    // The user can switch this question off in the settings; without a user object it is asked.
    if (!g_objUser || g_objUser->QuestionBeforDelete()) {
        const QString question = GetString(1047, QStringLiteral("Wollen Sie wirklich diese ")) +
                                 QString::number(ids.size()) +
                                 GetString(1048, QStringLiteral(" Datensätze löschen?"));
        if (Services::messages().show(question, Icon::None, Buttons::YesNo) != Answer::Yes)
            return;
    }
    // The edits of an entry that goes are dropped; those of an entry that
    // stays are stored first, and the run waits while they cannot be.
    if (mblnDataChanged) {
        if (ids.contains(mstrCurrentID)) {
            // Clearing the flag keeps the later reload from saving an entry that is about to be
            // deleted. A lending still waiting for that save goes with it.
            mblnDataChanged = false;
            mobjNewVerleihManager.reset();
        } else if (!savePendingBeforeRun()) {
            return;
        }
    }
    SelectedRowsRun::Options options;
    options.title = GetString(1049, QStringLiteral("Löschen"));
    options.ofWord = GetString(1050, QStringLiteral(" von "));
    options.connection = g_conMainDB;
    // The runner is told not to read the grid again, because afterRun does so once at the end.
    options.requery = false;
    SelectedRowsRun runner(this);
    const SelectedRowsRun::Result result =
        runner.run(ids, options, [](const QString &id, ErrPair &err) {
            // The store reports here whether a row was removed. The run does not look at it and
            // goes by the return value and err.
            bool removed = false;
            return DVDArchivStore::remove(g_conMainDB, id, removed, err);
        });
    if (!result.ok())
        logError(result.err, QStringLiteral("Sub"), QStringLiteral("mnuVideoDelete_Click"));
    // The first row is loaded anew; a deleted entry leaves nothing behind.
    mstrCurrentID.clear();
    mudtCurrentEntry = DVDArchivEntry();
    afterRun(QString());
}

bool ctlDVDArchiv::ShowVerleihMenue(const QPoint &globalPos)
{
    // A lent disc can only come back and one that is not lent can only be lent, so exactly one
    // entry is enabled. This is done before the checks below, so the actions match the entry even
    // when no menu opens.
    mnuVerleihVerleihen->setEnabled(mudtCurrentEntry.strVerliehen.isEmpty());
    mnuVerleihZurück->setEnabled(!mudtCurrentEntry.strVerliehen.isEmpty());
    if (!mblnIsMyDVDArea || mstrCurrentID.isEmpty())
        return false;
    // A lending or return that waits for the save bars a second one. Locked details bar the menu
    // too, unless the lock comes from the entry's write protection: a write-protected disc can
    // still be lent and returned.
    if (mobjNewVerleihManager || (mblnDetailsLocked && !mudtCurrentEntry.blnSchreibgeschützt))
        return false;
    if (!globalPos.isNull())
        mnuVerleih->popup(globalPos);
    return true;
}

void ctlDVDArchiv::ShowVerleihManager(bool blnFromDetails)
{
    std::unique_ptr<VerleihManager> lending;
    if (!lendingDialogs().askLend(window(), lending))
        return;
    // From the grid the dialog's result is written at once for all selected rows, and the panel is
    // not touched.
    if (!blnFromDetails) {
        SetOrDeleteVerleihStatus(lending);
        return;
    }
    // From the panel nothing is written yet. The record is kept as the pending lending, and the
    // labels below show the state that the save will bring.
    mobjNewVerleihManager = std::move(lending);
    // Trimmed and cut to 50 characters just as in SetOrDeleteVerleihStatus, so both ways use the
    // same borrower name for the same input.
    mudtCurrentEntry.strVerliehen =
        TextCut::left(mobjNewVerleihManager->VerliehenAn().trimmed(), 50);
    lblVerliehenAn->setText(mudtCurrentEntry.strVerliehen);
    lblVerliehenAm->setText(mobjNewVerleihManager->VerliehenVom());
    lblVerliehenBis->setText(mobjNewVerleihManager->VerliehenBis());
    mblnDataChanged = true;
}

void ctlDVDArchiv::ShowVerleihManagerZurück(bool blnFromDetails)
{
    QString person;
    QString until;
    // The borrower and the end date are filled in only when they belong to one entry. Several rows
    // can have different borrowers, so the dialog then opens without them. The date comes from the
    // label, where showLendingOfEntry put it.
    if (blnFromDetails || selectedRowCount() == 1) {
        person = mudtCurrentEntry.strVerliehen;
        until = lblVerliehenBis->text();
    }
    std::unique_ptr<VerleihManager> giveBack;
    if (!lendingDialogs().askReturn(window(), giveBack, person, until))
        return;
    if (!blnFromDetails) {
        SetOrDeleteVerleihStatus(giveBack);
        return;
    }
    mobjNewVerleihManager = std::move(giveBack);
    mudtCurrentEntry.strVerliehen.clear();
    lblVerliehenAn->clear();
    lblVerliehenAm->clear();
    lblVerliehenBis->clear();
    mblnDataChanged = true;
}

void ctlDVDArchiv::SetOrDeleteVerleihStatus(std::unique_ptr<VerleihManager> &objVerleihManager)
{
    const QStringList ids = selectedIDs();
    // Copied before the pending edits are saved, because saving reads the grid again and may
    // change the current entry.
    const QString remembered = mstrCurrentID;
    if (ids.isEmpty() || !savePendingBeforeRun()) {
        // The record is used up on every way out of this method, so the caller's pointer is empty
        // afterwards.
        objVerleihManager.reset();
        return;
    }
    const bool giveBack = objVerleihManager->Zurück();
    QString borrower;
    if (!giveBack) {
        ErrPair err;
        const QString name = TextCut::left(objVerleihManager->VerliehenAn().trimmed(), 50);
        // The borrower is looked up once, before the run starts. A failure here therefore leaves
        // all selected rows unchanged. For a return the ID stays empty.
        if (!DVDArchivStore::borrowerID(g_conMainDB, name, borrower, err) || borrower.isEmpty()) {
            // The lookup can end without an error and still give no ID. Only then is the message
            // about the missing borrower set; a database error keeps its own text.
            if (!err.isSet()) {
                err.lngErrNo = 12345;
                err.strErrDescr = GetString(
                    59027, QStringLiteral("Für den Verleih ist kein Entleiher angegeben."));
            }
            logError(err, QStringLiteral("Sub"), QStringLiteral("SetOrDeleteVerleihStatus"));
            objVerleihManager.reset();
            return;
        }
        QString typ = QStringLiteral("Verliehen");
        emit BidirectionUsed(typ);
    }
    // Each row and its lending record in one transaction; the loaded
    // entry's panel is not touched and is read again afterwards.
    SelectedRowsRun::Options options;
    options.title = GetString(1083, QStringLiteral("FastChange"));
    options.ofWord = GetString(1084, QStringLiteral(" von "));
    options.connection = g_conMainDB;
    options.requery = false;
    options.firstWait = 1500;
    SelectedRowsRun runner(this);
    // One record serves all rows. The lambda holds it by reference, so it may be released only
    // after the run has ended.
    VerleihManager &lending = *objVerleihManager;
    const SelectedRowsRun::Result result =
        runner.run(ids, options, [&](const QString &id, ErrPair &err) {
            // The row's own update is passed in as a step, so that LendingRow::save can carry it
            // out together with the lending record of the same entry.
            return LendingRow::save(
                lending, borrower, id, Kategorie,
                [&](const QString &borrowerID, ErrPair &stepErr) {
                    return DVDArchivStore::setBorrower(g_conMainDB, id, borrowerID, stepErr);
                },
                err);
        });
    objVerleihManager.reset();
    if (!result.ok())
        logError(result.err, QStringLiteral("Sub"), QStringLiteral("SetOrDeleteVerleihStatus"));
    afterRun(remembered);
}

void ctlDVDArchiv::showLendingOfEntry()
{
    // Cleared first, so that an entry that is not lent, or one whose record cannot be read, does
    // not show the dates of the entry before it.
    lblVerliehenAm->clear();
    lblVerliehenBis->clear();
    if (mudtCurrentEntry.strVerliehen.isEmpty() || mstrCurrentID.isEmpty())
        return;
    QString von;
    QString bis;
    ErrPair err;
    if (!DVDArchivStore::openLending(g_conMainDB, QString::number(mudtCurrentEntry.lngID), von, bis,
                                     err))
        return;
    // The stored text is turned into a date and then into the short display form; the labels do
    // not show the stored text itself.
    lblVerliehenAm->setText(LendingDates::toShortText(LendingDates::fromStored(von)));
    lblVerliehenBis->setText(LendingDates::toShortText(LendingDates::fromStored(bis)));
}

// ------------------------------------------------------------------ cover link

bool ctlDVDArchiv::ShowCoverlinkMenue(const QPoint &globalPos)
{
    const QList<QAction *> entries{mnuCoverNav, mnuCoverAdd, mnuCoverDelete};
    if (Rows() < 2 || !mblnIsMyDVDArea || mstrCurrentID.isEmpty()) {
        for (QAction *a : entries)
            a->setEnabled(false);
        return false;
    }
    for (QAction *a : entries)
        a->setEnabled(true);
    const DVDArchivEntry &e = mudtCurrentEntry;
    // Without a cover there is nothing to go to or to remove, and locked details allow no new
    // link, so no menu is left to show.
    if (e.strCoverID.isEmpty() && mblnDetailsLocked)
        return false;
    if (e.strCoverID.isEmpty()) {
        mnuCoverNav->setEnabled(false);
        mnuCoverDelete->setEnabled(false);
    }
    // A write-protected entry that has a cover keeps only the navigation to it.
    if (e.blnSchreibgeschützt) {
        mnuCoverAdd->setEnabled(false);
        mnuCoverDelete->setEnabled(false);
    }
    if (g_objUser && !g_objUser->CoverModuleIsActive())
        return false;
    if (!globalPos.isNull())
        mnuCover->popup(globalPos);
    return true;
}

void ctlDVDArchiv::ShowCoverVerknüpfung(bool blnFromDetails)
{
    QString kategorie = QStringLiteral("Video");
    QString typ = QStringLiteral("DVD");
    QString coverName;
    QString coverID;
    qint16 option = 0;
    // Until the wizard is wired in, its stand-in cancels.
    const bool finished =
        coverLinkHook() && coverLinkHook()(kategorie, typ, coverName, coverID, option);
    // This also covers a wizard that has not been set: the test before the call makes finished
    // false.
    if (!finished)
        return;
    // The option starts at 0, so a wizard that finishes without setting it ends up here, and no
    // link is changed.
    if (option == 0) {
        ErrPair err;
        err.lngErrNo = 12345;
        err.strErrDescr = GetString(
            1090, QStringLiteral("NoOption wurde im CoverVerknüpfungs-Assistenten zurückgegeben!"));
        logError(err, QStringLiteral("Sub"), QStringLiteral("ShowCoverVerknüpfung"));
        return;
    }
    // For a new cover the receiver of CreateCover answers through the arguments, which requires a
    // direct connection. If nobody answers, successful stays false and no link is made. The new
    // cover gets the loaded entry's title, even when several rows are selected.
    if (option == 2) {
        coverName = mudtCurrentEntry.strTitel;
        coverID.clear();
        bool successful = false;
        emit CreateCover(kategorie, typ, coverID, coverName, successful);
        if (!successful || coverID.isEmpty())
            return;
    }
    // The panel changes only the loaded entry in memory and leaves the writing to the save. From
    // the grid menu the link is written to every selected row right away.
    if (blnFromDetails) {
        mudtCurrentEntry.strCoverID = coverID;
        lblCovereintrag->setText(coverName);
        mblnDataChanged = true;
        return;
    }
    SetOrDeleteCoverLink(true, coverID);
}

void ctlDVDArchiv::SetOrDeleteCoverLink(bool blnSetLink, const QString &strCoverID)
{
    const QStringList ids = selectedIDs();
    const QString remembered = mstrCurrentID;
    if (ids.isEmpty())
        return;
    // Only removing asks first. For a single row the question names the cover of the loaded entry;
    // for several there is no one name to show.
    if (!blnSetLink) {
        const QString question =
            ids.size() == 1
                ? GetString(1085, QStringLiteral("Wollen Sie die Verknüpfung zum Cover \"")) +
                      mudtCurrentEntry.strCoverName +
                      GetString(1086, QStringLiteral("\" wirklich löschen?"))
                : GetString(1087, QStringLiteral("Wollen Sie die Verknüpfung zu den Covern "
                                                 "wirklich löschen?"));
        if (Services::messages().show(question, Icon::None, Buttons::YesNo) != Answer::Yes)
            return;
    }
    // Comes after the question, so that answering No does not save the pending edits either.
    if (!savePendingBeforeRun())
        return;
    SelectedRowsRun::Options options;
    options.title = GetString(1088, QStringLiteral("FastChange"));
    options.ofWord = GetString(1089, QStringLiteral(" von "));
    options.connection = g_conMainDB;
    options.requery = false;
    options.firstWait = 1500;
    SelectedRowsRun runner(this);
    // An empty ID stands for no cover, so setting and removing share the same run.
    const QString cover = blnSetLink ? strCoverID : QString();
    const SelectedRowsRun::Result result =
        runner.run(ids, options, [&cover](const QString &id, ErrPair &err) {
            return DVDArchivStore::setCoverLink(g_conMainDB, id, cover, err);
        });
    if (!result.ok())
        logError(result.err, QStringLiteral("Sub"), QStringLiteral("SetOrDeleteCoverLink"));
    afterRun(remembered);
}

void ctlDVDArchiv::mnuCoverNav_Click()
{
    // Waiting events are handled before mblnDataChanged is read, since they may still change it.
    pump();
    // Navigating leaves this entry, so open edits are stored first. If that fails the view stays
    // where it is and the edits are kept.
    if (mblnDataChanged && !SaveCurrentData(false))
        return;
    QString id = mudtCurrentEntry.strCoverID;
    emit Navigate2Cover(id);
}

void ctlDVDArchiv::mnuCoverDelete_Click()
{
    // Changes only the loaded entry, without a question; the link in the database stays until the
    // entry is saved. The grid menu's entry goes through SetOrDeleteCoverLink instead, which asks
    // and writes at once.
    mudtCurrentEntry.strCoverID.clear();
    lblCovereintrag->clear();
    mblnDataChanged = true;
}

// ------------------------------------------------------------------ preview cover

bool ctlDVDArchiv::imgVorschaucover_Click(const QPoint &globalPos)
{
    // Unlike the lending menu, this one makes no exception for write protection: locked details
    // always bar it.
    if (mblnDetailsLocked || !mblnIsMyDVDArea || mstrCurrentID.isEmpty())
        return false;
    mnuMiniCoverDelete->setEnabled(!mudtCurrentEntry.bytCover.isEmpty());
    if (!globalPos.isNull())
        mnuMiniCover->popup(globalPos);
    return true;
}

void ctlDVDArchiv::mnuMiniCoverAdd_Click()
{
    const QString title = GetString(
        1041, QStringLiteral("Bitte wählen Sie ein Vorschaucover aus (ca. 120x170 Pixel)."));
    const QString filter =
        GetString(1042, QStringLiteral("Vorschaucover")) + QStringLiteral(" (*.jpg *.gif)");
    const auto kind = AppFolders::FileKind::Pictures;
    const QString path = fileChooser() ? fileChooser()(this, title, filter, kind)
                                       : openFileName(this, title, filter, kind);
    if (path.isEmpty())
        return;
    ErrPair err;
    if (!AddVorschaucover(path, err)) {
        // The log has the place; the user hears why the picture was not taken.
        Services::messages().show(Krondel::withoutErrorPlace(err.strErrDescr), Icon::Warning);
        return;
    }
    // The picture itself is already in the database by now; the flag marks the rest of the entry
    // for saving.
    mblnDataChanged = true;
}

bool ctlDVDArchiv::AddVorschaucover(const QString &strPath, ErrPair &err)
{
    err.clear();
    // The last three characters decide, in any case: "a.JPG" is taken, "a.jpeg" is not. A path
    // that is empty, is no file or has another ending is passed over without an error, so true
    // does not prove that a picture was stored.
    const QString suffix = strPath.right(3);
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile() ||
        (suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) != 0 &&
         suffix.compare(QLatin1String("gif"), Qt::CaseInsensitive) != 0))
        return true;
    qint32 width = 0;
    qint32 height = 0;
    GetPictureSizeFromFile(strPath, width, height);
    // The limits are twice the recommended 120x170, and passing one of them is enough: 200x300
    // gives no hint, 250x300 does. It is only a hint, and the picture is stored all the same.
    if (width > 240 || height > 340) {
        Services::messages().show(
            GetString(1093, QStringLiteral("Das gewählte Vorschaucover ist deutlich größer als "
                                           "120x170 Pixel.")) +
                QStringLiteral("\n") +
                GetString(1094, QStringLiteral("Dies kann die Datenbankgröße unnötig steigern und "
                                               "die Performance verschlechtern.")) +
                QStringLiteral("\n\n") +
                GetString(1095, QStringLiteral("Verwenden Sie daher als Vorschaucover keine echten "
                                               "Covers aus der Coververwaltung!")),
            Icon::Information);
    }
    // Writes the file straight into the row of the loaded entry, without waiting for the entry to
    // be saved. The ID is a number and therefore needs no quoting in the statement.
    DBBitmap bitmap;
    if (!bitmap.Bitmap2DB(QStringLiteral("SELECT Cover FROM tblDVDArchivMain WHERE ID = ") +
                              QString::number(mudtCurrentEntry.lngID),
                          strPath, err, 0)) {
        // Only what was stored is shown.
        logError(err, QStringLiteral("Function"), QStringLiteral("AddVorschaucover"));
        return false;
    }
    QFile file(strPath);
    // The copy for the display is read only after the database has taken the picture, and with an
    // upper limit, so a huge file cannot fill the memory.
    if (file.open(QIODevice::ReadOnly))
        BoundedRead::readAll(file, BoundedRead::PictureBytes, mudtCurrentEntry.bytCover);
    showPreviewCover();
    return true;
}

void ctlDVDArchiv::mnuMiniCoverDelete_Click()
{
    if (Services::messages().show(
            GetString(1043, QStringLiteral("Wollen Sie das Vorschaucover wirklich löschen?")),
            Icon::None, Buttons::YesNo) != Answer::Yes)
        return;
    ErrPair err;
    // The database comes first: if clearing fails, the entry and the display keep their picture
    // and still match what is stored.
    if (!DVDArchivStore::clearPreviewCover(g_conMainDB, mstrCurrentID, err)) {
        logError(err, QStringLiteral("Sub"), QStringLiteral("mnuMiniCoverDelete_Click"));
        return;
    }
    mudtCurrentEntry.bytCover.clear();
    showPreviewCover();
    mblnDataChanged = true;
}

void ctlDVDArchiv::showPreviewCover()
{
    imgVorschaucover->setPicture(mudtCurrentEntry.bytCover);
}

// ------------------------------------------------------------------ trailer

void ctlDVDArchiv::imgTrailerDragDrop_DblClick()
{
    if (mblnDetailsLocked)
        return;
    const QString title = GetString(1081, QStringLiteral("Trailer auswählen"));
    const QString filter = GetString(1082, QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)");
    const auto kind = AppFolders::FileKind::Videos;
    const QString path = fileChooser() ? fileChooser()(this, title, filter, kind)
                                       : openFileName(this, title, filter, kind);
    // Cancelling the dialog keeps the path that was there.
    if (!path.isEmpty())
        txtTrailer->setText(path);
}

void ctlDVDArchiv::PlayCurrentEntry()
{
    // A trailer can be moved or deleted after it was linked, so the file is checked at each start
    // and not only when the path is entered.
    const QString path = mudtCurrentEntry.strTrailer;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Services::messages().show(
            GetString(1046, QStringLiteral("Der ausgewählte Datensatz enthält keinen Pfad zu einem "
                                           "Trailer, oder der vorhandene Trailer wurde gelöscht.")),
            Icon::Information);
        return;
    }
    if (!PlayerLayer::openWithDefault(path)) {
        Services::messages().show(
            GetString(1044, QStringLiteral("Es ist kein Standardplayer für das Format des Trailers "
                                           "vorhanden.")) +
                QStringLiteral("\n") +
                GetString(1045, QStringLiteral("Der Trailer kann daher nicht abgespielt werden.")),
            Icon::Information);
    }
}

// ------------------------------------------------------------------ more of this, shop

void ctlDVDArchiv::mnuDVDGridFastSearch_Click(int which)
{
    // The order must match the numbers that buildItems passes: 0 FSK, 1 genre, 2 year. A number
    // outside this range is moved to the nearest end.
    static const char *const natives[] = {"FSK", "Genre", "Jahr"};
    const QString column = VirtualColumnName(QString::fromLatin1(natives[qBound(0, which, 2)]),
                                             QStringLiteral("DVDArchiv"));
    const DVDArchivEntry &e = mudtCurrentEntry;
    QString criterion;
    if (which < 2) {
        const QString value = which == 0 ? e.strFSK : e.strGenre;
        // An apostrophe in the value would end the SQL text too early, so it is masked. Genre
        // "Action" gives the column name followed by = 'Action'.
        criterion = column + QStringLiteral(" = '") + MaskApostrophe4SQL(value) + QLatin1Char('\'');
    } else {
        // A year is a number; an entry without one asks for the entries
        // without a year.
        bool numeric = false;
        // Only whether the year is a whole number matters here, not its value. The text goes into
        // the filter without quotes, so "2004" gives = 2004, and text that is no number never gets
        // there.
        e.strJahr.toInt(&numeric);
        criterion =
            column + (numeric ? QStringLiteral(" = ") + e.strJahr : QStringLiteral(" = NULL"));
    }
    SelectSpecialNodeTree(QStringLiteral("DVDArchiv.User"), criterion);
}

void ctlDVDArchiv::SelectSpecialNodeTree(const QString &strNodeName, const QString &strNewSQLFilter)
{
    // The caller has already built the filter as text, so changing the row here does not alter it,
    // even though the loaded entry may change.
    SelSpezificRow(1);
    if (!strNewSQLFilter.isEmpty()) {
        ErrPair err;
        // The node must have its new filter before it is selected. If storing it fails, the
        // selection stays away, so the tree does not open the node with its old filter.
        if (!SetNewTreeMedienNodeFilter(strNodeName, strNewSQLFilter, QString(), err)) {
            logError(err, QStringLiteral("Sub"), QStringLiteral("SelectSpecialNodeTree"));
            return;
        }
    }
    QString node = strNodeName;
    QString filter = strNewSQLFilter;
    emit SelectSpecialTreeNode(node, filter);
    GetMyEntryCounts();
}

QString ctlDVDArchiv::shopAddress(bool rent) const
{
    // Only "DE" counts as German here; every other database language, an empty one included, asks
    // for the English page.
    const bool german = g_strDBLanguage.compare(QLatin1String("DE"), Qt::CaseInsensitive) == 0;
    // Buying has one setting for all languages, renting one for German and one for the rest. Each
    // has its own default for when the setting is empty.
    QString affiliate = setting("ShopAffiliateBuy", "Amazon");
    if (rent)
        affiliate = german ? setting("ShopAffiliateRentDE", "Amazon")
                           : setting("ShopAffiliateRent", "Netflix");
    const ServiceAddress::Identity who;
    // The values are encoded, so a title cannot change the address.
    return ServiceAddress::request(
        QStringLiteral("AffiliateRedirect.aspx"),
        {{QStringLiteral("ID"),
          ServiceAddress::idFromGuid(g_objUser ? g_objUser->GUID() : QString())},
         {QStringLiteral("Version"),
          QString::number(who.major) + QLatin1Char('.') + QString::number(who.minor)},
         {QStringLiteral("Country"), g_objUser ? g_objUser->Land() : QString()},
         {QStringLiteral("Affiliate"), affiliate},
         {QStringLiteral("Mode"), rent ? QStringLiteral("Rent") : QStringLiteral("Buy")},
         {QStringLiteral("Language"), german ? QStringLiteral("DE") : QStringLiteral("EN-US")},
         {QStringLiteral("Search"), QStringLiteral("Movie")},
         {QStringLiteral("Keyword"), mudtCurrentEntry.strTitel}});
}

void ctlDVDArchiv::mnuDVDGridFastOrder_Click(bool rent)
{
    const QString address = shopAddress(rent);
    // Without a service address nothing is opened.
    if (!address.isEmpty())
        PlayerLayer::openOrTell(QUrl(address));
}
