/*
 * Shows one cover entry beside the grid of entries and handles its editing, pictures, viewer,
 * online exchange, printing and deletion. Selecting a row leads to loadEntry, which first saves a
 * pending edit and then fills m_entry and m_discs; SetValues carries them into the widgets. Name,
 * protection, type and category wait for saveEntry behind mblnDataChanged, while pictures are
 * stored at once. Type and category are held as marks in two lookup lists until a save. The scroll
 * bar's position picks the disc image. Events are pumped in mid-method, so flags such as
 * mblnIsSaving and m_settingValues guard against re-entry.
 */
#include "views/cover/ctlcover.h"
#include "platform/boundedread.h"

#include "app/windows/busycoverwindow.h"
#include "app/windows/progresswindow.h"
#include "common/boundedtext.h"
#include "common/directreads.h"
#include "common/systembeep.h"
#include "common/textcut.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "platform/writefailure.h"
#include "printing/cover/coverprint.h"
#include "settings/user.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"
#include "views/cover/coverlogic.h"
#include "views/cover/frmcoveransicht.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryFile>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cerrno>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;
using namespace CoverLogic;

namespace {

const QString Module = QStringLiteral("ctlCover");
// Taken by initGrid when the caller passes a blank statement.
const QString BaseStatement = QStringLiteral("SELECT * FROM CoverMain");

// Lets waiting events run now. Slots of this page can therefore run in the middle of the calling
// method, so state read before a call may have changed after it.
void pump()
{
    Services::events().processEvents();
}

void logFailure(const ErrPair &err, const QString &kind, const QString &procedure)
{
    Krondel::logError(err.lngErrNo, Krondel::errorText(err.strErrDescr, Module, kind, procedure));
}

// These two error numbers are treated as a lost connection. loadEntry and CreateNew ask for a
// restart on them, but only after tellReadRefused has had its say.
bool connectionLost(const ErrPair &err)
{
    return err.lngErrNo == -2147467259 || err.lngErrNo == 3704;
}

// Compares without regard to case; side names, picture types and category names all pass through
// here.
bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One set serves all instances of the page. An empty entry means the built-in way: presetWizard,
// the Qt dialogs or CoverPrint. Without an exchange the online commands do nothing. The exchange
// object is not owned and must outlive its use here.
struct Hooks
{
    NewCoverWizard wizard;
    CoverExchange *exchange = nullptr;
    CoverPrinter printer;
    CoverFileDialog open;
    CoverFileDialog save;
    CoverInputBox input;
};

// Created at first use, so the setters can be called before any page exists.
Hooks &hooks()
{
    static Hooks h;
    return h;
}

// Until the wizard comes: the preset choices, an empty entry by default.
bool presetWizard(QWidget *, NewCoverChoice &choice)
{
    // An option other than 1 or 2 becomes 1, so the 0 sent by the grid menu creates an empty
    // entry.
    if (choice.option != 1 && choice.option != 2)
        choice.option = 1;
    if (choice.name.trimmed().isEmpty())
        choice.name = GetString(50001, QStringLiteral("Neues Cover"));
    // An empty name gives 0 without a query, and a result that is no number gives 0 as well;
    // CoverStore::create stores such an id as null. The name is bound, while table and column come
    // from the two calls below.
    auto idOf = [](const QString &table, const QString &column, const QString &name) {
        if (name.isEmpty())
            return 0;
        return GetDBValueDirect(QStringLiteral("SELECT ID FROM %1 WHERE %2 = ? COLLATE NOCASE")
                                    .arg(table, column),
                                QString(), DB_MAIN, {name})
            .toInt();
    };
    choice.typId = idOf(QStringLiteral("tblCoverTyp"), QStringLiteral("CoverTyp"), choice.typName);
    choice.kategorieId = idOf(QStringLiteral("tblCoverKategorie"), QStringLiteral("Kategorie"),
                              choice.kategorieName);
    return true;
}

} // namespace

// ------------------------------------------------------------------ CoverBox

CoverBox::CoverBox(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setAcceptDrops(true);
    setMinimumSize(60, 60);
    // The width is set from outside by ArrangeCoverSides; the height follows the layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void CoverBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

// Marks the active side: a sunken panel with a line of 2 and a white ground instead of a plain box
// with a line of 1. The wider line shrinks the contents, so the picture is painted a little
// smaller.
void CoverBox::setMarked(bool marked)
{
    m_marked = marked;
    setFrameShadow(marked ? QFrame::Sunken : QFrame::Plain);
    setFrameShape(marked ? QFrame::Panel : QFrame::Box);
    setLineWidth(marked ? 2 : 1);
    update();
}

// The size follows the contents inside the frame line. A picture of 600 x 600 in contents of 200 x
// 300 is painted at 200 x 200; a null picture gives an empty size, which paintEvent skips.
QSize CoverBox::paintedSize() const
{
    return fitInBox(QSizeF(m_picture.size()), QSizeF(contentsRect().size())).toSize();
}

void CoverBox::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    if (m_marked)
        p.fillRect(contentsRect(), Qt::white);
    const QSize s = paintedSize();
    if (!s.isEmpty())
        p.drawImage(QRect(contentsRect().topLeft(), s), m_picture);
    // The painter has to end before the base class paints, because it opens its own on the same
    // widget and a widget takes one painter at a time.
    p.end();
    QFrame::paintEvent(event);
}

void CoverBox::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    // Any button but the right one counts as a click.
    if (event->button() == Qt::RightButton)
        emit rightClicked(event->globalPosition().toPoint());
    else
        emit clicked();
}

void CoverBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

// Lets every drag with URLs in; which of them are local files is sorted out at the drop.
void CoverBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CoverBox::dropEvent(QDropEvent *event)
{
    // URLs that are no local files fall out here, so the list may be empty when it is sent;
    // dropFiles ignores an empty list.
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    event->acceptProposedAction();
    emit filesDropped(files);
}

// ------------------------------------------------------------------ hooks

void ctlCover::setNewCoverWizard(NewCoverWizard wizard)
{
    hooks().wizard = std::move(wizard);
}

// Passing null switches the exchange off: the menus grey out its commands and searchOnline and
// uploadPicture return at once.
void ctlCover::setCoverExchange(CoverExchange *exchange)
{
    hooks().exchange = exchange;
}

void ctlCover::setCoverPrinter(CoverPrinter printer)
{
    hooks().printer = std::move(printer);
}

// An empty function brings back the Qt dialog for that direction.
void ctlCover::setFileDialogs(CoverFileDialog open, CoverFileDialog save)
{
    hooks().open = std::move(open);
    hooks().save = std::move(save);
}

void ctlCover::setInputBox(CoverInputBox box)
{
    hooks().input = std::move(box);
}

// ------------------------------------------------------------------ building

ctlCover::ctlCover(QWidget *parent) : CategoryViewBase(parent)
{
    setObjectName(Module);
    // Needed before buildPanel, which puts this word over the disc box. The widgets in turn must
    // exist before ClearDetails, which writes to them.
    mstrCDCaption = GetString(977, QStringLiteral("CD's"));
    buildPanel();
    buildMenus();
    ClearDetails();
    EnableDetails(false);
    EnableCoverSides(false);
    // Looked up once here and passed on with the exchange requests; a file added later has no
    // effect on this page.
    mblnMirelleDebugMode =
        !AppFolders::programFolder().isEmpty() &&
        QFile::exists(AppFolders::programFolder() + QStringLiteral("/MirelleDebugMode.cfg"));
    const QString visible = Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                                      QStringLiteral("CoverDetailsVisible"));
    // Accepts "0" and "False" as hidden; a missing or other value leaves the details visible, as
    // they are built.
    if (visible == QLatin1String("0") ||
        visible.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        setDetailsVisible(false);
}

ctlCover::~ctlCover()
{
    // Written in the form the constructor reads back: "-1" for visible, "0" for hidden.
    Services::settings().setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                                  QStringLiteral("CoverDetailsVisible"),
                                  mblnDetailsVisible ? QStringLiteral("-1") : QStringLiteral("0"));
    closeViewer();
}

// Builds the page from top to bottom: header row, details area, grid. The signals are connected at
// the end, when the widgets they touch exist.
void ctlCover::buildPanel()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);

    auto *headerRow = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(headerRow);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    ctlOrvaneHeader = new ctlOrvane(headerRow);
    ctlOrvaneHeader->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvaneHeader->setFormTitle(GetString(50002, QStringLiteral("Coververwaltung")));
    ctlOrvaneHeader->setFormDescription(GetString(
        50003, QStringLiteral("Hier verwalten Sie Ihre Cover für Audio & Video, um diese schnell "
                              "und einfach zu drucken.")));
    ctlOrvaneHeader->setFormLogo32Px(
        style()->standardIcon(QStyle::SP_DirIcon).pixmap(32, 32));
    headerLayout->addWidget(ctlOrvaneHeader, 1);
    picMinimize = new QToolButton(headerRow);
    picMinimize->setArrowType(Qt::UpArrow);
    picMinimize->setToolTip(GetString(50004, QStringLiteral("Details ausblenden")));
    picMaximize = new QToolButton(headerRow);
    picMaximize->setArrowType(Qt::DownArrow);
    picMaximize->setToolTip(GetString(50005, QStringLiteral("Details einblenden")));
    headerLayout->addWidget(picMinimize, 0, Qt::AlignBottom);
    headerLayout->addWidget(picMaximize, 0, Qt::AlignBottom);
    outer->addWidget(headerRow);

    // Holds whatever setDetailsVisible hides, which leaves the header with its two arrows and the
    // grid in place.
    m_detailsArea = new QWidget(this);
    auto *detailsLayout = new QVBoxLayout(m_detailsArea);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    chkSchreibschutz = new QCheckBox(GetString(50006, QStringLiteral("Schreibgeschützt")),
                                     m_detailsArea);
    chkSchreibschutz->setToolTip(
        GetString(50007, QStringLiteral("Schützt den Datensatz vor Veränderungen")));
    detailsLayout->addWidget(chkSchreibschutz, 0, Qt::AlignRight);

    tabDetails = new QTabWidget(m_detailsArea);
    auto *page = new QWidget(tabDetails);
    auto *pageLayout = new QGridLayout(page);

    auto *fraCoverDetails =
        new QGroupBox(GetString(50008, QStringLiteral("Cover-Details:")), page);
    auto *details = new QGridLayout(fraCoverDetails);
    txtName = new QLineEdit(fraCoverDetails);
    txtName->setObjectName(QStringLiteral("txtName"));
    // The same limit of 255 is applied again in saveEntry, because a name can also come from the
    // input box.
    BoundedText::limit(txtName, 255);
    details->addWidget(new QLabel(GetString(50030, QStringLiteral("Name:")), fraCoverDetails), 0,
                       0);
    details->addWidget(txtName, 0, 1, 1, 6);
    // The four facts in two rows of label, box and unit, so that they keep
    // their texts whole beside the format details at the window's least width.
    auto fact = [&](int row, int col, int number, const QString &label, const QString &unit) {
        auto *box = new QLineEdit(fraCoverDetails);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignCenter);
        // Five digits: pixel sizes and kilobytes of a cover picture, or its type.
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
        // Label, box and unit take col, col + 1 and col + 2. A fact at col 3 fills columns 3 to 5,
        // and the empty column 6 takes the spare width.
        details->addWidget(new QLabel(GetString(number, label), fraCoverDetails), row, col);
        details->addWidget(box, row, col + 1);
        if (!unit.isEmpty())
            details->addWidget(new QLabel(unit, fraCoverDetails), row, col + 2);
        return box;
    };
    txtBreite = fact(1, 0, 50031, QStringLiteral("Breite:"), QStringLiteral("Px"));
    txtHoehe = fact(1, 3, 50032, QStringLiteral("Höhe:"), QStringLiteral("Px"));
    txtDateityp = fact(2, 0, 50033, QStringLiteral("Typ:"), QString());
    txtDateigroesse = fact(2, 3, 50034, QStringLiteral("Grösse:"), QStringLiteral("KB"));
    details->setColumnStretch(6, 1);
    pageLayout->addWidget(fraCoverDetails, 0, 0);

    auto *fraFormat = new QGroupBox(GetString(50009, QStringLiteral("Format-Details:")), page);
    auto *format = new QHBoxLayout(fraFormat);
    auto iconFrame = [&](QGroupBox *&frame, QLabel *&icon, int number, const QString &caption,
                         int tipNumber, const QString &tip) {
        frame = new QGroupBox(GetString(number, caption), fraFormat);
        frame->setToolTip(GetString(tipNumber, tip));
        auto *l = new QVBoxLayout(frame);
        icon = new QLabel(frame);
        icon->setFixedSize(32, 32);
        icon->setAlignment(Qt::AlignCenter);
        l->addWidget(icon, 0, Qt::AlignCenter);
        // Both the frame and the icon inside it are watched, since a press may land on either;
        // eventFilter opens the same menu for both.
        frame->installEventFilter(this);
        icon->installEventFilter(this);
        format->addWidget(frame);
    };
    iconFrame(fraCoverKategorie, imgCoverKategorie, 50035, QStringLiteral("Kategorie:"), 50036,
              QStringLiteral("Wählen Sie hier mit der Maustaste die Coverkategorie"));
    iconFrame(fraCoverTyp, imgCoverTyp, 50037, QStringLiteral("Cover-Typ:"), 50038,
              QStringLiteral("Wählen Sie hier mit der Maustaste den Covertyp"));
    pageLayout->addWidget(fraFormat, 0, 1);

    fraCoverseiten = new QGroupBox(GetString(50039, QStringLiteral("Coverseiten:")), page);
    auto *sides = new QGridLayout(fraCoverseiten);
    auto box = [&](CoverBox *&b, QLabel *&label, int column, const QString &caption) {
        label = new QLabel(caption, fraCoverseiten);
        label->setAlignment(Qt::AlignCenter);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        b = new CoverBox(fraCoverseiten);
        sides->addWidget(label, 0, column);
        sides->addWidget(b, 1, column);
    };
    // The column numbers keep the boxes in the order front, back, inlay, disc. Sides that a cover
    // type lacks are hidden later, not removed.
    box(picCoverFront, lblFront, 0, GetString(988, QStringLiteral("Front")));
    box(picCoverBack, lblBack, 1, QStringLiteral("Back"));
    box(picCoverInlay, lblInlay, 2, GetString(990, QStringLiteral("Inlay")));
    box(picCoverCD, lblCDs, 3, mstrCDCaption);
    VScrollCD = new QScrollBar(Qt::Vertical, fraCoverseiten);
    // With no images the range is 0 to 0, and position 0 is the empty slot for a new one.
    VScrollCD->setRange(0, 0);
    sides->addWidget(VScrollCD, 1, 4);
    sides->setColumnStretch(5, 1);
    sides->setRowStretch(1, 1);
    pageLayout->addWidget(fraCoverseiten, 1, 0, 1, 2);
    // A resize of this frame reaches eventFilter, which works out the box widths again.
    fraCoverseiten->installEventFilter(this);
    pageLayout->setColumnStretch(0, 1);
    pageLayout->setRowStretch(1, 1);
    tabDetails->addTab(page, GetString(50040, QStringLiteral("Cover")));
    detailsLayout->addWidget(tabDetails, 1);
    outer->addWidget(m_detailsArea, 3);

    auto *gridArea = new QWidget(this);
    auto *gridLayout = new QGridLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // The grid belongs to the base class and exists already; here it is only moved into this
    // page's layout.
    m_grid->setParent(gridArea);
    gridLayout->addWidget(m_grid, 0, 0);
    lblNoEntriesFound = new QLabel(gridArea);
    lblNoEntriesFound->setAlignment(Qt::AlignCenter);
    lblNoEntriesFound->setFrameShape(QFrame::Box);
    QFont bold = lblNoEntriesFound->font();
    bold.setBold(true);
    lblNoEntriesFound->setFont(bold);
    lblNoEntriesFound->setToolTip(GetString(
        50041, QStringLiteral("Drücken Sie Strg+N (neu), um einen neuen Datensatz anzulegen")));
    lblNoEntriesFound->setText(GetString(
        953, QStringLiteral("Keine Datensätze für gewähltes Modul / Filter vorhanden")));
    lblNoEntriesFound->setAutoFillBackground(true);
    // Shares the grid's cell and lies centred over it. EnableDetails shows and hides it.
    gridLayout->addWidget(lblNoEntriesFound, 0, 0, Qt::AlignCenter);
    outer->addWidget(gridArea, 2);

    connect(picMinimize, &QToolButton::clicked, this, [this] { setDetailsVisible(false); });
    connect(picMaximize, &QToolButton::clicked, this, [this] { setDetailsVisible(true); });
    // textChanged also fires when the program sets the text. The entry takes the text either way,
    // but only the user's typing, with m_settingValues off, counts as a change.
    connect(txtName, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_entry.name = text;
        if (!m_settingValues)
            mblnDataChanged = true;
    });
    // clicked comes from the user alone, unlike toggled, so setChecked while loading marks nothing
    // as changed. CheckSchreibschutz then locks or frees the other fields at once.
    connect(chkSchreibschutz, &QCheckBox::clicked, this, [this](bool checked) {
        m_entry.schreibgeschuetzt = checked;
        mblnDataChanged = true;
        CheckSchreibschutz(false);
    });
    // side is captured by value, because the loop variable is gone when the slots run.
    for (const QString &side : {Front, Back, Inlay, Disc}) {
        CoverBox *b = boxOf(side);
        connect(b, &CoverBox::clicked, this, [this, side] { clickSide(side); });
        connect(b, &CoverBox::doubleClicked, this, [this, side] {
            // A disc opens only with a picture at the scroll position; a double click on the empty
            // slot does nothing.
            if (same(side, Disc)) {
                if (VScrollCD->value() < m_discs.size() &&
                    !m_discs.at(VScrollCD->value()).picture.isNull())
                    openDiscViewer();
            } else if (!pictureOf(side).isNull()) {
                // openViewer takes its side from mstrActiveCoverSide, so this has to be set first.
                mstrActiveCoverSide = side;
                openViewer();
            }
        });
        connect(b, &CoverBox::rightClicked, this, [this, side](const QPoint &pos) {
            // The menu is set up just before it opens, so its commands match the picture and the
            // protection of the moment.
            if (same(side, Disc)) {
                configDiscMenu();
                mnuCoverCD->popup(pos);
            } else {
                configSideMenu(side);
                mnuCover->popup(pos);
            }
        });
        connect(b, &CoverBox::filesDropped, this,
                [this, side](const QStringList &files) { dropFiles(side, files); });
    }
    // The box is refreshed before the disc side is clicked, so picture, caption, facts and mark
    // change together. setDiscPosition counts on this slot.
    connect(VScrollCD, &QScrollBar::valueChanged, this, [this] {
        refreshDiscBox();
        clickSide(Disc);
    });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        configGridMenu();
        mnuCoverGrid->popup(m_grid->viewport()->mapToGlobal(pos));
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
        // Makes the front the active side first, since openViewer shows the active one.
        clickSide(Front);
        openViewer();
    });
    // While the user drags the scroll box, the tip names the row at the top.
    connect(m_grid->verticalScrollBar(), &QScrollBar::sliderMoved, this, [this] {
        // rowAt gives the row under the top edge, or -1 below the last row. Adding 1 turns it into
        // the page's row count from 1, and -1 into 0, which is refused.
        const int row = m_grid->rowAt(0) + 1;
        if (row < 1)
            return;
        m_scrollTip = scrollTipText(row);
        QToolTip::showText(QCursor::pos(), m_scrollTip, m_grid);
    });
}

// Rows count from 1 here and from 0 in the model: for row 3 the text comes from model row 2,
// column 1, as "Datensatz 3: " and that text.
QString ctlCover::scrollTipText(qint32 row) const
{
    return GetString(50100, QStringLiteral("Datensatz ")) + QString::number(row) +
           QStringLiteral(": ") + m_model->text(row - 1, 1);
}

void ctlCover::setGridColumnWidths()
{
    // Type and category keep their widths, the write protection its
    // header's; the name takes what they leave, at any width of the view,
    // so that none of them is pushed out of sight.
    m_grid->setColumnHidden(0, true);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setColumnWidth(2, Twips::toPixels(920));
    m_grid->setColumnWidth(3, Twips::toPixels(860));
}

void ctlCover::buildMenus()
{
    // The object name gives an action a fixed name that does not change with the language of its
    // caption.
    auto action = [this](QMenu *menu, const char *name, int number, const QString &text) {
        QAction *a = menu->addAction(GetString(number, text));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    mnuCoverGrid = new QMenu(this);
    mnuCoverGrid->setObjectName(QStringLiteral("mnuCoverGrid"));
    QMenu *functions = mnuCoverGrid->addMenu(GetString(50050, QStringLiteral("Coverfunktionen")));
    mnuCoverGridAnsicht = action(functions, "mnuCoverGridAnsicht", 50051,
                                 QStringLiteral("Grossansicht anzeigen"));
    mnuCoverGridNavigation = action(functions, "mnuCoverGridNavigation", 50052,
                                    QStringLiteral("zu Datensätzen navigieren"));
    mnuCoverGrid->addSeparator();
    mnuCoverGridMirelle =
        action(mnuCoverGrid, "mnuCoverGridMirelle", 50053, QStringLiteral("Cover online suchen"));
    mnuCoverGrid->addSeparator();
    mnuCoverGridNew = action(mnuCoverGrid, "mnuCoverGridNew", 50054, QStringLiteral("Neuer Eintrag"));
    mnuCoverGrid->addSeparator();
    mnuCoverGridDelete =
        action(mnuCoverGrid, "mnuCoverGridDelete", 50055, QStringLiteral("Eintrag löschen"));

    mnuCover = new QMenu(this);
    mnuCoverAnsicht = action(mnuCover, "mnuCoverAnsicht", 50056, QStringLiteral("Cover-Grossansicht"));
    mnuCover->addSeparator();
    mnuCoverAdd = action(mnuCover, "mnuCoverAdd", 50057, QStringLiteral("Cover auswählen"));
    mnuCoverOnlineSuchen =
        action(mnuCover, "mnuCoverOnlineSuchen", 50053, QStringLiteral("Cover online suchen"));
    mnuCover->addSeparator();
    mnuCoverSaveAs = action(mnuCover, "mnuCoverSaveAs", 50058, QStringLiteral("Cover speichern unter"));
    mnuCoverUpload = action(mnuCover, "mnuCoverUpload", 50059, QStringLiteral("Cover uploaden"));
    mnuCover->addSeparator();
    mnuCoverDel = action(mnuCover, "mnuCoverDel", 50060, QStringLiteral("Cover löschen"));

    mnuCoverCD = new QMenu(this);
    mnuCoverCDAnsicht =
        action(mnuCoverCD, "mnuCoverCDAnsicht", 50061, QStringLiteral("CD-Cover-Grossansicht"));
    mnuCoverCD->addSeparator();
    mnuCoverCDAdd = action(mnuCoverCD, "mnuCoverCDAdd", 50062, QStringLiteral("CD-Cover hinzufügen"));
    mnuCoverCDOnlineSuchen = action(mnuCoverCD, "mnuCoverCDOnlineSuchen", 50063,
                                    QStringLiteral("CD-Cover online suchen"));
    mnuCoverCD->addSeparator();
    mnuCoverCDSaveAs =
        action(mnuCoverCD, "mnuCoverCDSaveAs", 50064, QStringLiteral("CD-Cover speichern unter"));
    mnuCoverCDUpload =
        action(mnuCoverCD, "mnuCoverCDUpload", 50065, QStringLiteral("CD-Cover uploaden"));
    mnuCoverCD->addSeparator();
    mnuCoverCDDel = action(mnuCoverCD, "mnuCoverCDDel", 50066, QStringLiteral("CD-Cover löschen"));

    // Left empty here; fillTypMenu and fillKategorieMenu fill them just before they open.
    mnuCoverTyp = new QMenu(this);
    mnuCoverKategorie = new QMenu(this);

    connect(mnuCoverGridAnsicht, &QAction::triggered, this, [this] {
        clickSide(Front);
        openViewer();
    });
    connect(mnuCoverGridNavigation, &QAction::triggered, this, &ctlCover::navigateToRecords);
    connect(mnuCoverGridMirelle, &QAction::triggered, this, [this] { searchOnline(false); });
    // The 0 leaves the choice of option to the wizard.
    connect(mnuCoverGridNew, &QAction::triggered, this, [this] { CreateNew(0); });
    connect(mnuCoverGridDelete, &QAction::triggered, this, &ctlCover::deleteSelected);
    connect(mnuCoverAnsicht, &QAction::triggered, this, &ctlCover::openViewer);
    // The active side is read when the command runs, not when it is connected; configSideMenu has
    // set it as the menu opened.
    connect(mnuCoverAdd, &QAction::triggered, this, [this] { addPicture(mstrActiveCoverSide); });
    connect(mnuCoverOnlineSuchen, &QAction::triggered, this, [this] { searchOnline(false); });
    connect(mnuCoverSaveAs, &QAction::triggered, this,
            [this] { savePictureAs(mstrActiveCoverSide); });
    connect(mnuCoverUpload, &QAction::triggered, this,
            [this] { uploadPicture(mstrActiveCoverSide); });
    connect(mnuCoverDel, &QAction::triggered, this, [this] { deletePicture(mstrActiveCoverSide); });
    connect(mnuCoverCDAnsicht, &QAction::triggered, this, &ctlCover::openDiscViewer);
    connect(mnuCoverCDAdd, &QAction::triggered, this, [this] { addPicture(Disc); });
    connect(mnuCoverCDOnlineSuchen, &QAction::triggered, this, [this] { searchOnline(false); });
    connect(mnuCoverCDSaveAs, &QAction::triggered, this, [this] { savePictureAs(Disc); });
    connect(mnuCoverCDUpload, &QAction::triggered, this, [this] { uploadPicture(Disc); });
    connect(mnuCoverCDDel, &QAction::triggered, this, [this] { deletePicture(Disc); });
}

// Filled anew at each opening, so that the check mark follows the mark in the list. An entry hands
// chooseTyp its row number; -1 stands for no type.
void ctlCover::fillTypMenu()
{
    mnuCoverTyp->clear();
    for (qsizetype i = 0; i < ma2_strCoverTypen.rowCount(); ++i) {
        QAction *a = mnuCoverTyp->addAction(ma2_strCoverTypen.row(i).value);
        a->setCheckable(true);
        a->setChecked(ma2_strCoverTypen.row(i).mark == LookupList::Marked);
        connect(a, &QAction::triggered, this, [this, i] { chooseTyp(int(i)); });
    }
    mnuCoverTyp->addSeparator();
    mnuCoverTyp->addAction(GetString(50067, QStringLiteral("Auswahl löschen")), this,
                           [this] { chooseTyp(-1); });
}

// Works like fillTypMenu on the category list, with -1 again for no category.
void ctlCover::fillKategorieMenu()
{
    mnuCoverKategorie->clear();
    for (qsizetype i = 0; i < ma2_strCoverKategorien.rowCount(); ++i) {
        QAction *a = mnuCoverKategorie->addAction(ma2_strCoverKategorien.row(i).value);
        a->setCheckable(true);
        a->setChecked(ma2_strCoverKategorien.row(i).mark == LookupList::Marked);
        connect(a, &QAction::triggered, this, [this, i] { chooseKategorie(int(i)); });
    }
    mnuCoverKategorie->addSeparator();
    mnuCoverKategorie->addAction(GetString(50067, QStringLiteral("Auswahl löschen")), this,
                                 [this] { chooseKategorie(-1); });
}

// Serves two purposes: a resize of the sides' frame, which is passed on after the boxes are
// arranged, and mouse presses on the type and category icons, which end here.
bool ctlCover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fraCoverseiten && event->type() == QEvent::Resize)
        ArrangeCoverSides();
    // mblnDetailsEnabled is false for a protected entry and for an empty panel, so neither opens a
    // menu and type and category cannot be changed there.
    if (event->type() == QEvent::MouseButtonPress && mblnDetailsEnabled) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (watched == fraCoverTyp || watched == imgCoverTyp) {
            fillTypMenu();
            mnuCoverTyp->popup(pos);
            return true;
        }
        if (watched == fraCoverKategorie || watched == imgCoverKategorie) {
            fillKategorieMenu();
            mnuCoverKategorie->popup(pos);
            return true;
        }
    }
    return CategoryViewBase::eventFilter(watched, event);
}

// The two arrows take turns: one is enabled while the other is not.
void ctlCover::setDetailsVisible(bool visible)
{
    mblnDetailsVisible = visible;
    m_detailsArea->setVisible(visible);
    picMinimize->setEnabled(visible);
    picMaximize->setEnabled(!visible);
    if (visible) {
        // The layout has to settle before the scrolling, because the grid has just lost height and
        // the chosen row may lie outside it. The row number counts from 1, the model index from 0.
        pump();
        const qint32 row = currentRow();
        if (row > 0)
            m_grid->scrollTo(m_model->index(row - 1, 1), QAbstractItemView::PositionAtTop);
    }
}

void ctlCover::resizeEvent(QResizeEvent *event)
{
    CategoryViewBase::resizeEvent(event);
    ArrangeCoverSides();
}

// ------------------------------------------------------------------ life cycle

bool ctlCover::moduleIsActive() const
{
    return !g_objUser || g_objUser->CoverModuleIsActive();
}

QString ctlCover::countStatement() const
{
    return QStringLiteral("SELECT COUNT(ID) AS [Counted] FROM tblCover");
}

// Opens the grid, then shows the state of the module. A deactivated module ends with a closed
// grid, an empty panel and the tree switched off through the signal, whatever initGrid returned.
bool ctlCover::InitWithValues(const QString &strSQLStatement, const QVariantList &values,
                              ErrPair &err, bool blnDoNotUseBaseSort, bool, bool)
{
    err.clear();
    const bool result = initGrid(strSQLStatement, values, err, blnDoNotUseBaseSort);
    if (!result)
        logFailure(err, QStringLiteral("Function"), QStringLiteral("Init"));
    if (!moduleIsActive()) {
        closeGrid();
        pump();
        lblNoEntriesFound->setText(GetString(
            952, QStringLiteral(
                     "Cover-Modul wurde deaktiviert. Aktivierung in Einstellungen möglich.")));
        ClearDetails();
        EnableDetails(false);
        EnableCoverSides(false);
        pump();
        bool state = false;
        emit DisableTreeAndRegister(state);
    } else if (!blnDoNotUseBaseSort) {
        // Puts back the usual text, which an earlier call with the module switched off may have
        // replaced, and switches the tree on again.
        lblNoEntriesFound->setText(GetString(
            953, QStringLiteral("Keine Datensätze für gewähltes Modul / Filter vorhanden")));
        pump();
        bool state = true;
        emit DisableTreeAndRegister(state);
    }
    if (!result)
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                             QStringLiteral("Init"));
    return result;
}

// Replaces whatever the grid shows. An edit still pending belongs to the old grid, so it is saved
// before that grid closes.
bool ctlCover::initGrid(const QString &statement, const QVariantList &values, ErrPair &err,
                        bool blnDoNotUseBaseSort)
{
    if (m_recordSet.isOpen()) {
        pump();
        if (mblnDataChanged)
            SaveCurrentData();
        closeGrid();
        pump();
    }
    // A deactivated module is no error: true with the grid left closed, and InitWithValues does
    // the rest.
    if (!moduleIsActive())
        return true;
    const QString sql = statement.trimmed().isEmpty() ? BaseStatement : statement;
    if (!openGrid(g_conMainDB, sql, values, err))
        return false;
    // The lists are read once and kept over later calls until Terminate clears the flag. They must
    // be there before a row is selected, because loading an entry marks its type and category in
    // them.
    if (!m_initialised) {
        if (!loadLookupLists(err))
            return false;
        m_initialised = true;
    }
    pump();
    setGridColumnWidths();
    fitHeaders();
    // Without a base sort the sort columns stay as they are, and RestoreGridSort goes by them.
    if (!blnDoNotUseBaseSort) {
        mlngSortCol = 1;
        mlngSortColSel = 1;
    }
    RestoreGridSort();
    pump();
    SelSpezificRow(1);
    return true;
}

// A missing list stops the start, a missing icon does not: errors of LoadPicData are cleared, and
// chooseTyp and chooseKategorie show the name as text where there is no icon.
bool ctlCover::loadLookupLists(ErrPair &err)
{
    if (!LoadComboOrMenueData(ma2_strCoverTypen, true,
                              QStringLiteral("SELECT ID, CoverTyp FROM tblCoverTyp ORDER BY CoverTyp"),
                              nullptr, nullptr, err))
        return false;
    LoadPicData(QStringLiteral("SELECT Icon FROM tblCoverTyp WHERE ID = "), ma1_picCoverTypIcons,
                ma2_strCoverTypen, err);
    err.clear();
    if (!LoadComboOrMenueData(
            ma2_strCoverKategorien, true,
            QStringLiteral("SELECT ID, Kategorie FROM tblCoverKategorie ORDER BY Kategorie"),
            nullptr, nullptr, err))
        return false;
    LoadPicData(QStringLiteral("SELECT Icon FROM tblCoverKategorie WHERE ID = "),
                ma1_picCoverKategorieIcons, ma2_strCoverKategorien, err);
    err.clear();
    return true;
}

// An unexpected end drops the pending edit, so no write is tried any more; a normal one saves it
// before the grid closes.
bool ctlCover::Terminate(bool blnIsUnexpectedTerminate, ErrPair &err)
{
    err.clear();
    if (blnIsUnexpectedTerminate)
        mblnDataChanged = false;
    if (m_recordSet.isOpen()) {
        if (!blnIsUnexpectedTerminate && mblnDataChanged) {
            // Takes the focus out of the field being edited and lets its events run before the
            // values are saved.
            m_grid->setFocus();
            pump();
            SaveCurrentData();
        }
        closeGrid();
    }
    pump();
    closeViewer();
    // The lists are read again by the next Init.
    m_initialised = false;
    return true;
}

// Called before work that leaves the entry, such as creating or searching. Moving the focus to the
// grid ends the editing of a field first.
void ctlCover::SaveChanges()
{
    m_grid->setFocus();
    pump();
    if (mblnDataChanged)
        SaveCurrentData();
    // More than one row is this page's test for at least one entry; without one there is no
    // protection to show.
    if (Rows() > 1)
        CheckSchreibschutz(false);
}

// The viewer does not delete itself on closing, so it is deleted here. showInViewer builds a new
// one when the next picture is asked for.
void ctlCover::closeViewer()
{
    if (objCoverAnsicht) {
        objCoverAnsicht->close();
        delete objCoverAnsicht.data();
    }
}

// ------------------------------------------------------------------ loading and saving

void ctlCover::loadFailed(const ErrPair &err)
{
    logFailure(err, QStringLiteral("Sub"), QStringLiteral("flgCover_RowColChange"));
}

// Brings the entry of strID into the panel, saving a pending edit first. True also covers the
// cases where nothing is loaded on purpose: a save under way, an edit that could not be saved, an
// empty grid. False is a failed read.
bool ctlCover::loadEntry(const QString &strID, ErrPair &err)
{
    closeViewer();
    // A save re-sorts the grid, which moves the cursor and leads back here. Without this return
    // the load would replace the entry that is being saved.
    if (mblnIsSaving)
        return true;
    if (mblnDataChanged) {
        pump();
        // Kept from before the save, because the cursor has to return to this entry if the save
        // fails.
        const QString pendingID = m_entry.id;
        mblnIsSaving = true;
        const bool saved = saveEntry();
        mblnIsSaving = false;
        if (!saved) {
            // The edits stay in the panel: the cursor goes back to their
            // entry instead of loading another one over them (or saving
            // again and again as each move lands here).
            returnToUnsavedEntry(pendingID);
            return true;
        }
        // The save re-read and re-sorted the grid; the row the user chose
        // is selected again by its key and loaded once.
        qint32 row = 0;
        // Selecting the row leads to a fresh call with nothing pending, and that call does the
        // loading; hence the return right after it.
        if (m_entry.id != strID && GetRowFromID(row, strID)) {
            SelSpezificRow(row);
            return true;
        }
        // The entry asked for is the one just saved and still in the panel, or the grid is empty:
        // there is nothing to load.
        if (m_entry.id == strID || Rows() < 2)
            return true;
    }
    if (Rows() < 2)
        return true;
    // Restored right after the reads and before any error handling, so no way out leaves the wait
    // cursor behind.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The busy window, not during a cover search: it steps on as the sides
    // and then the disc images are read.
    QPointer<frmAnimationCoverLaden> busy;
    if (!mblnSearchRunning) {
        busy = frmAnimationCoverLaden::instance(window());
        busy->show();
    }
    // Does nothing without a busy window, which covers both a search and a window closed in
    // between.
    auto step = [&busy](int value, int number, const QString &text) {
        if (!busy)
            return;
        busy->lblWarten->setText(GetString(number, text));
        busy->prgStatus->setValue(value);
    };
    // Read into locals: after a failed read the panel still holds its old entry and discs.
    CoverEntry entry;
    QList<DiscImage> discs;
    step(1, 50101, QStringLiteral("Bitte warten "));
    bool ok = CoverStore::load(strID, entry, err);
    step(2, 50102, QStringLiteral("Bitte warten ."));
    step(3, 50103, QStringLiteral("Bitte warten .."));
    step(4, 50104, QStringLiteral("Bitte warten ..."));
    // The discs are read only if the entry itself was, and err keeps the first failure.
    ok = ok && CoverStore::discs(strID, discs, err);
    QApplication::restoreOverrideCursor();
    if (busy)
        busy->unload();
    if (!ok) {
        if (connectionLost(err)) {
            logFailure(err, QStringLiteral("Function"), QStringLiteral("LoadCurrentData"));
            // Held by another program: the panel keeps its entry, and the
            // cursor goes back to it.
            if (tellReadRefused(err)) {
                returnToUnsavedEntry(m_entry.id);
                return true;
            }
            emit RestartDBConnection();
        }
        return false;
    }
    m_entry = entry;
    m_discs = discs;
    ErrPair ignored;
    // The old marks go first. SetValues then takes type and category from these lists and not from
    // m_entry, so the lists must be right before it runs.
    ClearSelection(ma2_strCoverTypen, ignored);
    ClearSelection(ma2_strCoverKategorien, ignored);
    if (!m_entry.typId.isNull())
        SetSelection(ma2_strCoverTypen, m_entry.typId.toString(), QString(), ignored);
    if (!m_entry.kategorieId.isNull())
        SetSelection(ma2_strCoverKategorien, m_entry.kategorieId.toString(), QString(), ignored);
    SetValues();
    pump();
    // Comes after SetValues, which enables the details for any entry; here a protected one is
    // locked again.
    CheckSchreibschutz(false);
    pump();
    return true;
}

// Copies m_entry, m_discs and the marks of the two lists into the widgets. m_settingValues is on
// meanwhile, so the text set here does not count as an edit.
void ctlCover::SetValues()
{
    m_settingValues = true;
    EnableDetails(true);
    txtName->setText(m_entry.name);
    chkSchreibschutz->setChecked(m_entry.schreibgeschuetzt);
    // GetSelection puts the marked row into index; with no mark it stays -1, and chooseTyp then
    // clears the icon. The false keeps the entry from being marked as changed.
    qint32 index = -1;
    GetSelection(ma2_strCoverTypen, index, false);
    chooseTyp(index, false);
    index = -1;
    GetSelection(ma2_strCoverKategorien, index, false);
    chooseKategorie(index, false);
    picCoverFront->setPicture(m_entry.front);
    picCoverBack->setPicture(m_entry.back);
    picCoverInlay->setPicture(m_entry.inlay);
    {
        // Without the blocker a changed value would run the scroll slot and make the disc the
        // active side in mid-load.
        QSignalBlocker block(VScrollCD);
        // The maximum is the count, not the last index: three images take positions 0 to 2, and 3
        // is the empty slot.
        VScrollCD->setRange(0, int(m_discs.size()));
        VScrollCD->setValue(0);
    }
    refreshDiscBox();
    // A newly loaded entry starts with its front as the active side, which also fills the facts.
    clickSide(Front);
    m_settingValues = false;
    mblnDataChanged = false;
}

void ctlCover::SaveCurrentData()
{
    saveEntry();
}

// Asks for a missing name, takes type and category from the lists and writes the entry. False
// leaves mblnDataChanged on, so the edit stays pending and can be saved later.
bool ctlCover::saveEntry()
{
    if (!mblnDataChanged)
        return true;
    // Cancel keeps the stored name; the question never comes twice in a
    // row for the same save.
    while (m_entry.name.trimmed().isEmpty()) {
        SystemBeep();
        QString answer;
        const QString prompt =
            GetString(963, QStringLiteral("Der Covername muss angegeben werden.")) +
            QLatin1Char('\n') + GetString(964, QStringLiteral("Bitte geben Sie ihn nun ein."));
        bool ok = false;
        // Cancel comes back as ok false. A blank answer given with OK is put into the entry, and
        // the loop condition then tests it.
        if (hooks().input)
            ok = hooks().input(this, prompt, answer);
        else
            answer = QInputDialog::getText(this, MessageService::defaultTitle(), prompt,
                                           QLineEdit::Normal, QString(), &ok);
        if (!ok) {
            ErrPair err;
            CoverEntry stored;
            // After a cancel the name comes from the store; if it cannot be read or is blank too,
            // the default name is taken, so an empty name is not written.
            if (CoverStore::load(m_entry.id, stored, err) && !stored.name.trimmed().isEmpty())
                m_entry.name = stored.name;
            else
                m_entry.name = GetString(50001, QStringLiteral("Neues Cover"));
            break;
        }
        m_entry.name = answer;
    }
    // Cut first, then trimmed, so the result has at most 255 characters and no blank at either
    // end.
    m_entry.name = TextCut::left(m_entry.name, 255).trimmed();
    qint32 index = -1;
    // With true GetSelection returns the id of the marked row, elsewhere with false its text. The
    // choices made in the menus live in these marks, so this is where they enter the entry.
    const QString typ = GetSelection(ma2_strCoverTypen, index, true);
    m_entry.typId = typ.isEmpty() ? QVariant() : QVariant(typ);
    const QString kat = GetSelection(ma2_strCoverKategorien, index, true);
    m_entry.kategorieId = kat.isEmpty() ? QVariant() : QVariant(kat);
    ErrPair err;
    // What another program wrote since the panel read the entry is weighed.
    StoreSupport::OtherChanges others;
    // The lambda may be run by the base class with its own err; others collects what another
    // program changed.
    if (!saveOverOtherChanges(others, err, [&](ErrPair &saveErr) {
            return CoverStore::save(m_entry, saveErr, &others);
        })) {
        // False without an error set is a save that was given up, so there is nothing to log or
        // tell; the edit stays pending.
        if (!err.isSet())
            return false;
        logFailure(err, QStringLiteral("Sub"), QStringLiteral("SaveCurrentData"));
        tellSaveFailed(err);
        return false;
    }
    mblnDataChanged = false;
    pump();
    // The panel shows what is stored, the other program's values with it.
    if (others.any && !mblnIsSaving) {
        ErrPair loadErr;
        const QString id = m_entry.id; // the load replaces m_entry
        if (!loadEntry(id, loadErr))
            loadFailed(loadErr);
    }
    afterSave(m_entry.id);
    return true;
}

// Maps the column names used by CoverStore::save to the widgets that show them; type and category
// are stood for by their frames.
QWidget *ctlCover::fieldWidget(const QString &column) const
{
    return widgetOf(column, {{"Name", txtName},
                             {"Schreibgeschützt", chkSchreibschutz},
                             {"nCoverTyp", fraCoverTyp},
                             {"nCoverKategorie", fraCoverKategorie}});
}

// Empties widgets, entry and discs alike. The entry without an id is what dropFiles and
// searchOnline take as no entry.
void ctlCover::ClearDetails()
{
    m_settingValues = true;
    chooseTyp(-1, false);
    chooseKategorie(-1, false);
    txtName->clear();
    for (QLineEdit *e : {txtBreite, txtHoehe, txtDateityp, txtDateigroesse})
        e->clear();
    chkSchreibschutz->setChecked(false);
    for (CoverBox *b : {picCoverFront, picCoverBack, picCoverInlay, picCoverCD}) {
        b->setPicture(QImage());
        b->setMarked(false);
    }
    m_entry = CoverEntry();
    m_discs.clear();
    {
        // Shrinking the range would move the value and start the scroll slot while the panel is
        // half cleared.
        QSignalBlocker block(VScrollCD);
        VScrollCD->setRange(0, 0);
    }
    m_settingValues = false;
    mblnDataChanged = false;
}

void ctlCover::clearAndDisableDetails()
{
    ClearDetails();
    EnableDetails(false);
    EnableCoverSides(false);
    // Brings the disc caption back to the empty slot, which the blocked scroll bar did not do.
    refreshDiscBox();
}

// Also keeps the flag that eventFilter tests before it opens the type and category menus. The text
// over the grid appears whenever the details are off, so a caller that locks an existing entry has
// to hide it again.
void ctlCover::EnableDetails(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(txtName), static_cast<QWidget *>(imgCoverTyp),
                       static_cast<QWidget *>(imgCoverKategorie),
                       static_cast<QWidget *>(chkSchreibschutz)})
        w->setEnabled(enabled);
    mblnDetailsEnabled = enabled;
    lblNoEntriesFound->setVisible(!enabled);
}

// Concerns the boxes and the scroll bar only. chooseTyp switches them on with a type and off
// without one.
void ctlCover::EnableCoverSides(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(picCoverFront), static_cast<QWidget *>(picCoverBack),
                       static_cast<QWidget *>(picCoverInlay), static_cast<QWidget *>(picCoverCD),
                       static_cast<QWidget *>(VScrollCD)})
        w->setEnabled(enabled);
}

// Locks or frees the panel by the entry's protection flag.
void ctlCover::CheckSchreibschutz(bool blnExternalCall)
{
    // On a call from outside, the visible text over the grid means that no entry is shown, and the
    // panel must stay locked.
    if (blnExternalCall && lblNoEntriesFound->isVisible())
        return;
    if (m_entry.schreibgeschuetzt) {
        EnableDetails(false);
        // Two widgets stay usable on a protected entry: the check box, or the protection could not
        // be lifted, and the scroll bar, so that the discs can still be looked through.
        chkSchreibschutz->setEnabled(true);
        VScrollCD->setEnabled(true);
        // EnableDetails(false) has just shown this text, but here there is an entry.
        lblNoEntriesFound->setVisible(false);
    } else {
        EnableDetails(true);
    }
}

// ------------------------------------------------------------------ types and categories

QString ctlCover::coverTypName() const
{
    // The name is read from the list's mark, so it follows a choice in the menu before that choice
    // is saved.
    qint32 index = -1;
    return GetSelection(ma2_strCoverTypen, index, false);
}

QString ctlCover::kategorieName() const
{
    qint32 index = -1;
    return GetSelection(ma2_strCoverKategorien, index, false);
}

// Moves the mark to one row, shows its icon or name and fits the sides to the type. Any index
// outside the list means no type and switches the boxes off. markChanged is false when a load or a
// clearing calls.
void ctlCover::chooseTyp(int index, bool markChanged)
{
    ErrPair ignored;
    ClearSelection(ma2_strCoverTypen, ignored);
    if (index < 0 || index >= ma2_strCoverTypen.rowCount()) {
        imgCoverTyp->clear();
        imgCoverTyp->setToolTip(QString());
        EnableCoverSides(false);
        if (markChanged)
            mblnDataChanged = true;
    } else {
        ma2_strCoverTypen.row(index).mark = LookupList::Marked;
        // Icons are kept at the same positions as the list rows; value gives a null image where
        // there is none, and the name stands in for it.
        const QImage icon = ma1_picCoverTypIcons.value(index);
        if (icon.isNull())
            imgCoverTyp->setText(ma2_strCoverTypen.row(index).value);
        else
            imgCoverTyp->setPixmap(QPixmap::fromImage(icon.scaled(
                32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        imgCoverTyp->setToolTip(ma2_strCoverTypen.row(index).value);
        if (markChanged)
            mblnDataChanged = true;
        EnableCoverSides(true);
    }
    // Last, because the captions are chosen by the marked type, which has just changed.
    SetCoverSideCaptions();
}

// The same steps as chooseTyp, but a category has no effect on the boxes or captions.
void ctlCover::chooseKategorie(int index, bool markChanged)
{
    ErrPair ignored;
    ClearSelection(ma2_strCoverKategorien, ignored);
    if (index < 0 || index >= ma2_strCoverKategorien.rowCount()) {
        imgCoverKategorie->clear();
        imgCoverKategorie->setToolTip(QString());
    } else {
        ma2_strCoverKategorien.row(index).mark = LookupList::Marked;
        const QImage icon = ma1_picCoverKategorieIcons.value(index);
        if (icon.isNull())
            imgCoverKategorie->setText(ma2_strCoverKategorien.row(index).value);
        else
            imgCoverKategorie->setPixmap(QPixmap::fromImage(icon.scaled(
                32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        imgCoverKategorie->setToolTip(ma2_strCoverKategorien.row(index).value);
    }
    if (markChanged)
        mblnDataChanged = true;
}

// Applies the rules of the marked type: captions, tool tips and which of back, inlay and disc are
// visible. The front is not hidden by any type.
void ctlCover::SetCoverSideCaptions()
{
    const SideCaptions c = captionsFor(coverTypName());
    lblFront->setText(c.front);
    picCoverFront->setToolTip(c.front);
    // An empty inlay text keeps the caption that stands there, and the tool tip then takes the
    // same text.
    lblInlay->setText(c.inlay.isEmpty() ? lblInlay->text() : c.inlay);
    picCoverInlay->setToolTip(lblInlay->text());
    lblBack->setText(GetString(50068, QStringLiteral("Back")));
    if (!c.disc.isEmpty()) {
        // Kept in a member because refreshDiscBox builds the caption from this word each time the
        // scroll bar moves.
        mstrCDCaption = c.disc;
        picCoverCD->setToolTip(mstrCDCaption);
    }
    picCoverBack->setVisible(c.backVisible);
    lblBack->setVisible(c.backVisible);
    picCoverInlay->setVisible(c.inlayVisible);
    lblInlay->setVisible(c.inlayVisible);
    picCoverCD->setVisible(c.discVisible);
    lblCDs->setVisible(c.discVisible);
    VScrollCD->setVisible(c.discVisible);
    refreshDiscBox();
    // A type with fewer sides leaves more room for the rest, so the widths are worked out again.
    ArrangeCoverSides();
}

// Runs on each resize and change of type. Only the sides that the type shows get a width; hidden
// ones keep theirs until they are shown again.
void ctlCover::ArrangeCoverSides()
{
    // A resize can arrive before buildPanel has made the frame.
    if (!fraCoverseiten)
        return;
    // The frame's width in twips decides the boxes' width by type.
    const double frameTwips = fraCoverseiten->width() * 15.0;
    // Widths come back in twips, at 15 to a pixel. A box of 2100 twips is 140 pixels; a scroll bar
    // 16 pixels wide takes a quarter of that, 4, which leaves 136. No box gets less than 60.
    const BoxRow row = arrangeBoxes(coverTypName(), frameTwips);
    // The scroll bar and the frame's margins take their share first.
    const int width = qMax(60, int(row.width / 15.0) - VScrollCD->sizeHint().width() / 4);
    for (const QString &side : row.sides) {
        boxOf(side)->setFixedWidth(width);
        labelOf(side)->setFixedWidth(width);
    }
}

// ------------------------------------------------------------------ pictures

CoverBox *ctlCover::boxOf(const QString &side) const
{
    if (same(side, Back))
        return picCoverBack;
    if (same(side, Inlay))
        return picCoverInlay;
    if (same(side, Disc))
        return picCoverCD;
    return picCoverFront;
}

// Falls back to the front's label in the same way as boxOf, so a box and its label stay a pair.
QLabel *ctlCover::labelOf(const QString &side) const
{
    if (same(side, Back))
        return lblBack;
    if (same(side, Inlay))
        return lblInlay;
    if (same(side, Disc))
        return lblCDs;
    return lblFront;
}

// Unlike boxOf this has no fallback: an unknown side gives a null image. For the disc the scroll
// position decides, and the empty slot gives a null image too.
QImage ctlCover::pictureOf(const QString &side) const
{
    if (same(side, Front))
        return m_entry.front;
    if (same(side, Back))
        return m_entry.back;
    if (same(side, Inlay))
        return m_entry.inlay;
    if (same(side, Disc))
        return VScrollCD->value() < m_discs.size() ? m_discs.at(VScrollCD->value()).picture
                                                   : QImage();
    return {};
}

QString ctlCover::typeOf(const QString &side) const
{
    if (same(side, Front))
        return m_entry.frontType;
    if (same(side, Back))
        return m_entry.backType;
    if (same(side, Inlay))
        return m_entry.inlayType;
    if (same(side, Disc))
        return VScrollCD->value() < m_discs.size() ? m_discs.at(VScrollCD->value()).type
                                                   : QString();
    return {};
}

double ctlCover::sizeOf(const QString &side) const
{
    if (same(side, Front))
        return m_entry.frontSize;
    if (same(side, Back))
        return m_entry.backSize;
    if (same(side, Inlay))
        return m_entry.inlaySize;
    // Disc sizes are held as text, so they are converted here; the empty slot counts as 0.
    if (same(side, Disc))
        return VScrollCD->value() < m_discs.size() ? m_discs.at(VScrollCD->value()).size.toDouble()
                                                   : 0;
    return 0;
}

// Shows the image at the scroll position. On the last position, equal to the count, the box is
// empty and the caption reads like "CD's (neu)".
void ctlCover::refreshDiscBox()
{
    const int pos = VScrollCD->value();
    picCoverCD->setPicture(pos < m_discs.size() ? m_discs.at(pos).picture : QImage());
    lblCDs->setText(discCaption(mstrCDCaption, pos, int(m_discs.size()),
                                GetString(1002, QStringLiteral("neu"))));
}

// A scroll bar reports a new value only when it changes. At the same position the slot would not
// run, so its two steps are done here by hand.
void ctlCover::setDiscPosition(int position)
{
    if (VScrollCD->value() == position) {
        refreshDiscBox();
        clickSide(Disc);
    } else {
        VScrollCD->setValue(position);
    }
}

// A null picture has a width and height of 0, so an empty side shows 0 x 0 pixels.
void ctlCover::showFacts(const QImage &picture, const QString &type, const QString &size)
{
    txtBreite->setText(QString::number(picture.width()));
    txtHoehe->setText(QString::number(picture.height()));
    txtDateityp->setText(type);
    txtDateigroesse->setText(size);
}

// Makes a side the active one, which the viewer, the side menu and the print command go by, shows
// its facts and marks its box.
void ctlCover::clickSide(const QString &side)
{
    // Stores the name in its fixed spelling; a name that is no side falls back to the front just
    // below.
    mstrActiveCoverSide = same(side, Disc) ? Disc : sideColumn(side);
    if (mstrActiveCoverSide.isEmpty())
        mstrActiveCoverSide = Front;
    if (same(side, Disc)) {
        const int pos = VScrollCD->value();
        if (pos < m_discs.size())
            showFacts(m_discs.at(pos).picture, m_discs.at(pos).type,
                      QLocale().toString(m_discs.at(pos).size.toDouble()));
        else
            showFacts(QImage(), QString(), QString());
    } else {
        showFacts(pictureOf(side), typeOf(side), QLocale().toString(sizeOf(side)));
    }
    // Goes through all four boxes, so the mark of the side that was active before is taken away as
    // well.
    for (CoverBox *b : {picCoverFront, picCoverBack, picCoverInlay, picCoverCD})
        b->setMarked(b == boxOf(mstrActiveCoverSide));
}

// Reads the discs again and widens the scroll range to match. After a failed read the list is
// empty and the range shrinks to the empty slot.
void ctlCover::reloadDiscs()
{
    ErrPair err;
    if (!CoverStore::discs(m_entry.id, m_discs, err))
        logFailure(err, QStringLiteral("Sub"), QStringLiteral("GetDiscImages"));
    // The value may be pulled back by a smaller maximum; the blocker leaves the refresh to the
    // caller.
    QSignalBlocker block(VScrollCD);
    VScrollCD->setMaximum(int(m_discs.size()));
}

// Takes a picture file into the active entry and stores it at once. Only a database error gives
// false; an empty path, a refused file, an unknown side and a protected entry return true with
// nothing stored.
bool ctlCover::CreateNewCoverBitmap(const QString &strPath, const QString &side, ErrPair &err)
{
    err.clear();
    if (strPath.isEmpty())
        return true;
    QFile file(strPath);
    StoredPicture stored;
    // The picture is taken by its content whatever the file is called; what
    // decodes as no picture is told before a byte is written.
    QByteArray read;
    // The size is looked at before the bytes are read, so that a huge file is not pulled into
    // memory.
    if (file.open(QIODevice::ReadOnly) &&
        BoundedRead::isTooLarge(file, BoundedRead::PictureBytes)) {
        Services::messages().show(BoundedRead::tooLargeText(strPath, BoundedRead::PictureBytes),
                                  Icon::Information, Buttons::Ok);
        return true;
    }
    // A file that cannot be opened, read or decoded ends in the same message, and in each case
    // before the store is touched.
    if (!file.isOpen() || !BoundedRead::readAll(file, BoundedRead::PictureBytes, read) ||
        !toStoredPicture(read, stored)) {
        Services::messages().show(
            GetString(991, QStringLiteral("Sie haben keine gültige Datei ausgewählt.")) +
                QLatin1Char('\n') +
                GetString(63110, QStringLiteral("Die Datei enthält kein Bild, das gelesen "
                                                "werden kann.")),
            Icon::Information, Buttons::Ok);
        return true;
    }
    const QByteArray &bytes = stored.bytes;
    const QString &type = stored.fileType;
    // Measured on the bytes that get stored. A PNG that became a JPEG counts with its new length,
    // not with the length of the file.
    const double size = sizeKB(bytes.size());
    const QImage &picture = stored.image;
    if (same(side, Disc)) {
        QString cdid;
        if (!CoverStore::addDisc(m_entry.id, bytes, type, size, cdid, err)) {
            logFailure(err, QStringLiteral("Function"), QStringLiteral("CreateNewCoverBitmap"));
            return false;
        }
        if (cdid.isEmpty())
            return true; // write-protected
        // The scroll bar keeps its value while the maximum grows: with two discs it stood on slot
        // 2, and after the insert 2 is the new image and 3 the empty slot.
        reloadDiscs();
        // The image took the empty slot the scroll bar stands on.
        refreshDiscBox();
        lblCDs->setText(discCaption(mstrCDCaption, VScrollCD->value(), int(m_discs.size()),
                                    GetString(1012, QStringLiteral("neu"))));
        clickSide(Disc);
        // The image is stored already; the flag makes the next saveEntry run for the entry as
        // well.
        mblnDataChanged = true;
        return true;
    }
    const QString column = sideColumn(side);
    if (column.isEmpty())
        return true;
    bool written = false;
    if (!CoverStore::storeSide(m_entry.id, column, bytes, type, size, written, err)) {
        logFailure(err, QStringLiteral("Function"), QStringLiteral("CreateNewCoverBitmap"));
        return false;
    }
    // The entry is protected or gone, so the box keeps the picture that is stored.
    if (!written)
        return true;
    // The copy in memory is brought in line with the store, which spares reading the entry again.
    if (column == Front) {
        m_entry.front = picture;
        m_entry.frontType = type;
        m_entry.frontSize = size;
    } else if (column == Back) {
        m_entry.back = picture;
        m_entry.backType = type;
        m_entry.backSize = size;
    } else {
        m_entry.inlay = picture;
        m_entry.inlayType = type;
        m_entry.inlaySize = size;
    }
    boxOf(column)->setPicture(picture);
    // Makes the changed side the active one and shows the new size and type.
    clickSide(column);
    mblnDataChanged = true;
    return true;
}

// A side holds one picture and takes the first file dropped; the disc box takes them all, one
// image for each file.
void ctlCover::dropFiles(const QString &side, const QStringList &files)
{
    if (m_entry.schreibgeschuetzt || m_entry.id.isEmpty() || files.isEmpty())
        return;
    ErrPair err;
    if (!same(side, Disc)) {
        if (!CreateNewCoverBitmap(files.first(), side, err))
            logFailure(err, QStringLiteral("Sub"), QStringLiteral("picCover_OLEDragDrop"));
        return;
    }
    for (const QString &file : files) {
        // Moves to the empty slot before each file, because the insert before it has raised the
        // maximum by one.
        setDiscPosition(VScrollCD->maximum());
        CreateNewCoverBitmap(file, Disc, err);
    }
}

// Asks for a file and hands it to CreateNewCoverBitmap. The filter is only a help for the dialog:
// what counts as a picture is decided there by content.
void ctlCover::addPicture(const QString &side)
{
    const bool disc = same(side, Disc);
    const QString title = disc ? GetString(1005, QStringLiteral("Bitte wählen Sie ein CD-Cover aus."))
                               : GetString(1003, QStringLiteral("Bitte wählen Sie ein Cover aus."));
    const QString filter = (disc ? GetString(1006, QStringLiteral("Coverdaten"))
                                 : GetString(1004, QStringLiteral("Coverdaten"))) +
                           QStringLiteral(" (*.jpg *.jpeg *.gif *.png *.webp *.bmp *.JPG *.JPEG "
                                          "*.GIF *.PNG *.WEBP *.BMP)");
    const QString folder = AppFolders::dialogStartFolderAfter(
        AppFolders::FileKind::Pictures, g_objUser ? g_objUser->LastOpenPathCover() : QString());
    // The function set through setFileDialogs goes before the Qt dialog. Both give an empty path
    // on cancel.
    const QString path = hooks().open
                             ? hooks().open(this, title, filter, folder)
                             : QFileDialog::getOpenFileName(this, title, folder, filter);
    if (path.isEmpty())
        return;
    AppFolders::rememberFolder(AppFolders::FileKind::Pictures, path);
    if (g_objUser)
        g_objUser->setLastOpenPathCover(QFileInfo(path).absolutePath());
    // A disc image goes into the empty slot, wherever the scroll bar stood before.
    if (disc)
        setDiscPosition(VScrollCD->maximum());
    ErrPair err;
    CreateNewCoverBitmap(path, disc ? Disc : side, err);
}

// Deletes in the store first and then loads the entry again, so that boxes, discs and scroll range
// show what is left.
void ctlCover::deletePicture(const QString &side)
{
    ErrPair err;
    bool ok = true;
    if (same(side, Disc)) {
        const int pos = VScrollCD->value();
        // The empty slot has no key and nothing to delete.
        if (pos >= m_discs.size())
            return;
        ok = CoverStore::deleteDisc(m_entry.id, m_discs.at(pos).cdid, err);
    } else {
        ok = CoverStore::deleteSide(m_entry.id, side, err);
    }
    if (!ok) {
        logFailure(err, QStringLiteral("Sub"), QStringLiteral("mnuCoverDel_Click"));
        return;
    }
    // Reload the entry as it is stored; a pending edit is kept.
    const bool changed = mblnDataChanged;
    const QString name = m_entry.name;
    const bool prot = m_entry.schreibgeschuetzt;
    const QVariant typ = m_entry.typId;
    const QVariant kat = m_entry.kategorieId;
    // Switched off before the load, or loadEntry would save the entry and return without reading
    // it again.
    mblnDataChanged = false;
    if (!loadEntry(m_entry.id, err)) {
        logFailure(err, QStringLiteral("Sub"), QStringLiteral("mnuCoverDel_Click"));
        return;
    }
    if (changed) {
        m_settingValues = true;
        txtName->setText(name);
        m_entry.schreibgeschuetzt = prot;
        m_entry.typId = typ;
        m_entry.kategorieId = kat;
        m_settingValues = false;
        mblnDataChanged = true;
    }
}

// Proposes a name, asks until the path is free or may be overwritten, and then writes the stored
// bytes.
void ctlCover::savePictureAs(const QString &side)
{
    const bool disc = same(side, Disc);
    const int pos = VScrollCD->value();
    if (disc && pos >= m_discs.size())
        return;
    const QString type = typeOf(side);
    // For an entry "X" the first disc gives "X_CD01", with the position counted from 1 and filled
    // to two digits; a side gives "X_" and its caption.
    QString proposal = m_entry.name + (disc ? QStringLiteral("_CD") +
                                                   QStringLiteral("%1").arg(pos + 1, 2, 10,
                                                                            QLatin1Char('0'))
                                            : QLatin1Char('_') + labelOf(side)->text());
    // A cover name may hold characters no file name takes ("AC/DC").
    static const QRegularExpression badCharacters(QStringLiteral("[?/\\\\:*<>|\"]"));
    proposal.remove(badCharacters);
    const QString folder = AppFolders::dialogStartFolderAfter(
        AppFolders::FileKind::Pictures, g_objUser ? g_objUser->LastOpenPathCover() : QString());
    proposal = folder + QLatin1Char('/') + proposal;
    QString filter;
    // The filter follows the stored type, since the bytes are written as they are and not
    // converted.
    if (same(type, QStringLiteral("JPG")))
        filter = GetString(994, QStringLiteral("JPEG Bitmaps")) + QStringLiteral(" (*.jpg)");
    else if (same(type, QStringLiteral("GIF")))
        filter = GetString(995, QStringLiteral("CompuServe-Bitmap")) + QStringLiteral(" (*.gif)");
    const QString title = GetString(993, QStringLiteral("Cover speichern unter"));
    QString path;
    // A No to the overwrite question leads back to the dialog; an empty path ends the whole
    // command.
    for (;;) {
        path = hooks().save ? hooks().save(this, title, filter, proposal)
                            : QFileDialog::getSaveFileName(this, title, proposal, filter, nullptr,
                                                           QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty())
            return;
        AppFolders::rememberFolder(AppFolders::FileKind::Pictures, path);
        if (g_objUser)
            g_objUser->setLastOpenPathCover(QFileInfo(path).absolutePath());
        // Adds the ending when the last three characters are not the type: "cover" with a JPG
        // becomes "cover.jpg". This is done before the test for an existing file, so that the test
        // sees the final name.
        if (!same(path.right(3), type))
            path += QLatin1Char('.') + type.toLower();
        if (!QFile::exists(path))
            break;
        const Answer a = Services::messages().show(
            GetString(996, QStringLiteral("Die von Ihnen ausgewählte Datei besteht schon.")) +
                QLatin1Char('\n') + GetString(997, QStringLiteral("Wollen Sie sie überschreiben?")),
            Icon::None, Buttons::YesNo);
        if (a == Answer::Yes)
            break;
    }
    // Read from the store and not encoded from the shown image, so the file holds the stored
    // picture without another loss of quality.
    QByteArray bytes;
    ErrPair err;
    const bool ok = disc ? CoverStore::discBytes(m_entry.id.isEmpty() ? QString()
                                                                      : m_discs.at(pos).cdid,
                                                 bytes, err)
                         : CoverStore::sideBytes(m_entry.id, side, bytes, err);
    if (!ok) {
        logFailure(err, QStringLiteral("Function"), QStringLiteral("SaveCover2File"));
        return;
    }
    QSaveFile out(path);
    // QSaveFile writes beside the target and puts the file in place at commit, so a write that
    // fails leaves an existing file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        // Taken before any other call can overwrite errno.
        const int code = errno;
        err.lngErrNo = 75;
        err.strErrDescr = WriteFailure::reason(out, code);
        logFailure(err, QStringLiteral("Function"), QStringLiteral("SaveCover2File"));
    }
}

// ------------------------------------------------------------------ menus

void ctlCover::configGridMenu()
{
    const bool data = Rows() > 1;
    const bool single = selectedRowCount() < 2;
    mnuCoverGridDelete->setEnabled(data);
    mnuCoverGridMirelle->setEnabled(data && single && !m_entry.schreibgeschuetzt &&
                                    hooks().exchange);
    mnuCoverGridAnsicht->setEnabled(data && single);
    const QString k = kategorieName();
    mnuCoverGridNavigation->setEnabled(data && single &&
                                       (same(k, QStringLiteral("Audio")) ||
                                        same(k, QStringLiteral("Video"))));
}

// Sets the active side as well, because the commands of this menu act on mstrActiveCoverSide.
void ctlCover::configSideMenu(const QString &side)
{
    mstrActiveCoverSide = sideColumn(side);
    const bool picture = !pictureOf(side).isNull();
    const bool prot = m_entry.schreibgeschuetzt;
    const bool exchange = hooks().exchange != nullptr;
    const bool german = g_strDBLanguage != QLatin1String("EN");
    mnuCoverAnsicht->setEnabled(picture);
    mnuCoverSaveAs->setEnabled(picture);
    // Uploading needs a picture and an exchange, and the command is hidden when the database
    // language is "EN".
    mnuCoverUpload->setEnabled(picture && exchange);
    mnuCoverUpload->setVisible(german);
    mnuCoverDel->setEnabled(picture && !prot);
    mnuCoverAdd->setEnabled(!prot);
    mnuCoverOnlineSuchen->setEnabled(!prot && exchange);
}

// Adding and searching are offered on the empty slot only; viewing, saving, uploading and deleting
// need an image at the scroll position.
void ctlCover::configDiscMenu()
{
    mstrActiveCoverSide = Disc;
    const bool empty = VScrollCD->value() >= m_discs.size();
    const bool prot = m_entry.schreibgeschuetzt;
    const bool exchange = hooks().exchange != nullptr;
    mnuCoverCDAdd->setEnabled(empty && !prot);
    mnuCoverCDOnlineSuchen->setEnabled(empty && !prot && exchange);
    mnuCoverCDAnsicht->setEnabled(!empty);
    mnuCoverCDSaveAs->setEnabled(!empty);
    mnuCoverCDUpload->setEnabled(!empty && exchange);
    mnuCoverCDUpload->setVisible(g_strDBLanguage != QLatin1String("EN"));
    mnuCoverCDDel->setEnabled(!empty && !prot);
}

// ------------------------------------------------------------------ viewer

void ctlCover::showInViewer(const QImage &picture, const QString &type, double size, QLabel *label,
                            bool show)
{
    if (!objCoverAnsicht) {
        objCoverAnsicht = new frmCoverAnsicht(window());
        // Closing by the user then only hides the window, and the next call can show it again;
        // closeViewer does the deleting.
        objCoverAnsicht->setAttribute(Qt::WA_DeleteOnClose, false);
        // Decided when the window is made; an exchange set later counts from the next window on.
        objCoverAnsicht->setUploadOffered(g_strDBLanguage != QLatin1String("EN") &&
                                          hooks().exchange);
        connect(objCoverAnsicht, &frmCoverAnsicht::GetCover, this, &ctlCover::viewerRequest);
        connect(objCoverAnsicht, &frmCoverAnsicht::SaveCoverAs, this, &ctlCover::viewerSave);
        connect(objCoverAnsicht, &frmCoverAnsicht::UploadCover, this, &ctlCover::viewerUpload);
        connect(objCoverAnsicht, &frmCoverAnsicht::PrintCover, this, &ctlCover::viewerPrint);
    }
    ErrPair err;
    if (!objCoverAnsicht->SetCover(picture, type, size,
                                   m_entry.name + QStringLiteral(" - ") + label->text(), err)) {
        logFailure(err, QStringLiteral("Sub"), QStringLiteral("mnuCoverAnsicht_Click"));
        return;
    }
    if (show) {
        objCoverAnsicht->show();
        objCoverAnsicht->raise();
    }
}

void ctlCover::openViewer()
{
    // sideColumn knows the three sides of tblCover and gives an empty text for the disc.
    const QString side = sideColumn(mstrActiveCoverSide);
    if (side.isEmpty()) {
        // A disc is shown through its own command; the window still opens.
        if (!objCoverAnsicht)
            showInViewer(QImage(), QString(), 0, lblFront, false);
        objCoverAnsicht->show();
        return;
    }
    showInViewer(pictureOf(side), typeOf(side), sizeOf(side), labelOf(side), true);
}

void ctlCover::openDiscViewer()
{
    showInViewer(pictureOf(Disc), typeOf(Disc), sizeOf(Disc), lblCDs, true);
}

// Answers the paging buttons of the viewer: the page's state goes to CoverLogic::page, and the
// result moves both the panel and the viewer.
void ctlCover::viewerRequest(qint32 intCoverRequest)
{
    PageState state;
    state.activeSide = mstrActiveCoverSide;
    // isHidden asks whether the box itself was hidden for the type. isVisible would also be false
    // when only a parent is out of sight, such as after the details were folded away.
    state.backVisible = !picCoverBack->isHidden();
    state.inlayVisible = !picCoverInlay->isHidden();
    state.discVisible = !picCoverCD->isHidden();
    state.discPosition = VScrollCD->value();
    state.discMaximum = VScrollCD->maximum();
    const PageResult r = page(intCoverRequest, state);
    if (!r.shown)
        return;
    if (same(r.side, Disc)) {
        // The scroll bar moves first, because pictureOf, typeOf and sizeOf read the disc at its
        // position.
        setDiscPosition(r.discPosition);
        if (r.emptyDisc)
            showInViewer(QImage(), QString(), 0, lblCDs, false);
        else
            showInViewer(pictureOf(Disc), typeOf(Disc), sizeOf(Disc), lblCDs, false);
        return;
    }
    clickSide(r.side);
    showInViewer(pictureOf(r.side), typeOf(r.side), sizeOf(r.side), labelOf(r.side), false);
}

// Saves what the panel has as its active side, which paging keeps in step with the viewer.
void ctlCover::viewerSave()
{
    if (!sideColumn(mstrActiveCoverSide).isEmpty() || same(mstrActiveCoverSide, Disc))
        savePictureAs(mstrActiveCoverSide);
}

// Takes the active side under the same test as viewerSave.
void ctlCover::viewerUpload()
{
    if (!sideColumn(mstrActiveCoverSide).isEmpty() || same(mstrActiveCoverSide, Disc))
        uploadPicture(mstrActiveCoverSide);
}

// Turns the active side into the page to preselect, 1 for the front up to 4 for the disc; 0 means
// no preselection.
void ctlCover::viewerPrint()
{
    int page = 0;
    if (same(mstrActiveCoverSide, Front))
        page = 1;
    else if (same(mstrActiveCoverSide, Back))
        page = 2;
    else if (same(mstrActiveCoverSide, Inlay))
        page = 3;
    else if (same(mstrActiveCoverSide, Disc))
        page = 4;
    PrintCover(page);
}

// ------------------------------------------------------------------ exchange

CoverExchangeRequest ctlCover::exchangeRequest() const
{
    CoverExchangeRequest r;
    r.coverTyp = coverTypName();
    r.coverKategorie = kategorieName();
    r.name = m_entry.name;
    const QString guid = g_objUser ? g_objUser->GUID() : QString();
    // Drops the first and the last character, so "{abc}" becomes "abc"; a text shorter than two
    // characters gives an empty id.
    r.userId = guid.size() >= 2 ? guid.mid(1, guid.size() - 2) : QString();
    r.language = g_strDBLanguage;
    r.debugMode = mblnMirelleDebugMode;
    return r;
}

// Runs the search of the exchange for the current entry, with the tree switched off meanwhile.
// Pictures come in through the callback during the call and are stored at once.
void ctlCover::searchOnline(bool blnIsNewEntry)
{
    CoverExchange *exchange = hooks().exchange;
    if (!exchange || m_entry.id.isEmpty())
        return;
    QString status = GetString(1011, QStringLiteral("Mirelle wird ausgeführt"));
    emit SetCurrentStatusInfo(status);
    pump();
    bool state = false;
    emit DisableTreeAndRegister(state);
    pump();
    // A copy that the exchange may change; m_entry.name is not touched by it.
    QString name = m_entry.name;
    exchange->searchCover(
        this, exchangeRequest(),
        [this](const QString &file, const QString &side) { downloadedCover(file, side); }, name);
    // Only for a new entry, and only if the user setting asks for it. Setting the text counts as
    // an edit, so the name is written with the next save.
    if (blnIsNewEntry && g_objUser && g_objUser->NewCoverUseMirelleName() && !name.isEmpty())
        txtName->setText(name);
    emit SyncTavlinWithServer();
    state = true;
    emit DisableTreeAndRegister(state);
    pump();
    status.clear();
    emit SetCurrentStatusInfo(status);
}

void ctlCover::downloadedCover(const QString &file, QString side)
{
    // "Default" stands for the side that is active in the panel at this moment.
    if (same(side, QStringLiteral("Default")))
        side = mstrActiveCoverSide;
    ErrPair err;
    // Moves to the empty slot first, so that the new image appears at the scroll position.
    if (same(side, Disc))
        setDiscPosition(VScrollCD->maximum());
    CreateNewCoverBitmap(file, same(side, Disc) ? Disc : side, err);
    // The file is deleted whether or not its picture was stored; one that cannot be deleted is
    // only logged.
    if (QFile::exists(file) && !QFile::remove(file)) {
        err.lngErrNo = 75;
        err.strErrDescr = QStringLiteral("Path/File access error");
        logFailure(err, QStringLiteral("Sub"), QStringLiteral("ctlMirelle_DownloadedCover"));
    }
}

// Sends the stored bytes of a picture to the exchange by way of a temporary file.
void ctlCover::uploadPicture(const QString &side)
{
    CoverExchange *exchange = hooks().exchange;
    if (!exchange)
        return;
    const bool disc = same(side, Disc);
    const int pos = VScrollCD->value();
    if (disc && pos >= m_discs.size())
        return;
    QByteArray bytes;
    ErrPair err;
    const bool ok = disc ? CoverStore::discBytes(m_discs.at(pos).cdid, bytes, err)
                         : CoverStore::sideBytes(m_entry.id, side, bytes, err);
    if (!ok) {
        logFailure(err, QStringLiteral("Sub"), QStringLiteral("mnuCoverUpload_Click"));
        return;
    }
    CoverExchangeRequest request = exchangeRequest();
    // Built like the file name in savePictureAs, so the third disc of "X" goes out as "X_CD03".
    request.name = m_entry.name + (disc ? QStringLiteral("_CD") +
                                              QStringLiteral("%1").arg(pos + 1, 2, 10,
                                                                       QLatin1Char('0'))
                                        : QLatin1Char('_') + labelOf(side)->text());
    QString fileName;
    if (!bytes.isEmpty()) {
        // A private temporary file; the exchange deletes it when done.
        QTemporaryFile tmp(AppFolders::tempFolder() + QStringLiteral("/tmpCover-XXXXXX.") +
                           typeOf(side));
        // The object goes out of scope before the exchange is called and would take the file with
        // it.
        tmp.setAutoRemove(false);
        if (tmp.open() && tmp.write(bytes) == bytes.size()) {
            // Set only after a complete write; otherwise the exchange gets an empty file name.
            fileName = tmp.fileName();
            tmp.close();
        }
    }
    exchange->uploadCover(this, fileName, request);
}

// ------------------------------------------------------------------ create and delete

bool ctlCover::CreateNew(qint16 intNewOption, NewEntryRequest &request)
{
    NewCoverChoice choice;
    choice.name = request.strCoverName;
    choice.option = intNewOption;
    choice.typName = request.strCoverTyp;
    choice.kategorieName = request.strCoverKategorie;
    // The pending edit of the old entry is saved before the wizard opens and the selection moves
    // on.
    SaveChanges();
    const NewCoverWizard &wizard = hooks().wizard;
    const bool finished = wizard ? wizard(this, choice) : presetWizard(this, choice);
    bool result = false;
    // A cancelled wizard skips all of this and gives false without an error.
    if (finished) {
        ErrPair err;
        if (choice.option == 1 || choice.option == 2) {
            // The filter goes first, so that the new row is in the grid; a
            // host that cannot remove it stops the creation.
            for (int tries = 0; m_recordSet.Filter() != QLatin1String("0") && tries < 3; ++tries) {
                // The signal asks the host to drop its filter, and the pump lets that happen
                // before the next look. After three tries the loop gives up.
                emit SelectMainCategory();
                pump();
            }
            QString newID;
            if (m_recordSet.Filter() != QLatin1String("0")) {
                err.lngErrNo = 12345;
                err.strErrDescr = GetString(
                    974, QStringLiteral("Es ist ein Fehler beim Anlegen des neuen Datensatzes "
                                        "aufgetreten. Die aktuelle Zeile konnte nicht per "
                                        "GetRowFromID bestimmt werden."));
            } else if (CoverStore::create(TextCut::left(choice.name, 255).trimmed(), choice.typId,
                                          choice.kategorieId, newID, err)) {
                ErrPair e2;
                // The grid has to read its rows again before the new key can be found in it.
                m_recordSet.Requery(e2);
                pump();
                RestoreGridSort();
                qint32 row = 0;
                if (!GetRowFromID(row, newID)) {
                    Services::messages().show(
                        GetString(972, QStringLiteral("Es ist ein Fehler beim Anlegen des neuen "
                                                      "Datensatzes aufgetreten.")) +
                            QStringLiteral("\n\n") +
                            GetString(973, QStringLiteral("Bitte versuchen Sie es erneut.")),
                        Icon::Critical, Buttons::Ok);
                    err.lngErrNo = 12345;
                    err.strErrDescr = GetString(
                        974, QStringLiteral("Es ist ein Fehler beim Anlegen des neuen Datensatzes "
                                            "aufgetreten. Die aktuelle Zeile konnte nicht per "
                                            "GetRowFromID bestimmt werden."));
                } else {
                    // Loads the new entry into the panel, so m_entry is the new one from here on.
                    // searchOnline below depends on that.
                    SelSpezificRow(row);
                    // The new entry is saved, with its name checked, when
                    // the user leaves it.
                    mblnDataChanged = true;
                    txtName->setFocus();
                    request.strCoverID = newID;
                    request.strCoverName = m_entry.name;
                    result = true;
                    if (choice.option == 2)
                        searchOnline(true);
                }
            }
            if (!result) {
                logFailure(err, QStringLiteral("Function"), QStringLiteral("CreateNew"));
                // A refused read is told to the user; a restart is asked for only if that was not
                // the case and the error is one of a lost connection.
                if (!tellReadRefused(err, true) && connectionLost(err))
                    emit RestartDBConnection();
            }
        } else {
            // Option 3 and any other unknown option end here with an error number and text of
            // their own.
            err.lngErrNo = choice.option == 3 ? 1234 : 12345;
            err.strErrDescr =
                choice.option == 3
                    ? GetString(966, QStringLiteral(
                                         "AutoAdding-Option im Neu-Assistenten nicht implementiert."))
                    : GetString(967, QStringLiteral("NoOption wurde im Neu-Assistenten zurückgegeben!"));
            logFailure(err, QStringLiteral("Function"), QStringLiteral("CreateNew"));
        }
    }
    GetMyEntryCounts();
    return result;
}

// Deletes the selected entries one by one, each in its own transaction, so that stopping or
// failing halfway keeps what was deleted so far.
void ctlCover::deleteSelected()
{
    const QStringList ids = selectedIDs();
    if (ids.isEmpty())
        return;
    // Without a user object the question is asked, as if the setting were on.
    if (!g_objUser || g_objUser->QuestionBeforDelete()) {
        const QString question = GetString(1007, QStringLiteral("Wollen Sie wirklich diese ")) +
                                 QString::number(ids.size()) +
                                 GetString(1008, QStringLiteral(" Datensätze löschen?"));
        if (Services::messages().show(question, Icon::None, Buttons::YesNo) != Answer::Yes)
            return;
    }
    // A pending change of a cover that stays is kept, not dropped.
    if (mblnDataChanged) {
        // An edit of an entry that is about to go is dropped; saving it would be wasted and could
        // ask for a name.
        if (ids.contains(m_entry.id))
            mblnDataChanged = false;
        else
            SaveCurrentData();
    }
    auto *progress = new frmAnimationFortschritt(window());
    progress->setWindowTitle(GetString(1009, QStringLiteral("Löschen")));
    const QString von = GetString(1010, QStringLiteral(" von "));
    progress->prgFortschritt->setMaximum(int(ids.size()));
    progress->prgFortschritt->setValue(0);
    progress->lblFortschritt->setText(QStringLiteral("0") + von + QString::number(ids.size()));
    mblnAbortRequested = false;
    connect(progress, &frmAnimationFortschritt::AbortAnimationFortschritt, this,
            [this](bool &abort) { mblnAbortRequested = abort; });
    progress->show();
    LinkChanges changes;
    int handled = 0;
    bool failed = false;
    for (const QString &id : ids) {
        // Lets the progress window paint and a click on its cancel button arrive before the next
        // entry.
        pump();
        // The text "ID" is the heading of the key column and not a key.
        if (same(id, QStringLiteral("ID")))
            continue;
        if (mblnAbortRequested) {
            mblnAbortRequested = false;
            break;
        }
        ErrPair err;
        bool deleted = false;
        if (!CoverStore::remove(id, changes, deleted, err)) {
            logFailure(err, QStringLiteral("Sub"), QStringLiteral("mnuCoverGridDelete_Click"));
            failed = true;
            break;
        }
        // Counts protected entries too, because remove passes them over without an error.
        ++handled;
        progress->lblFortschritt->setText(QString::number(handled) + von +
                                          QString::number(ids.size()));
        progress->prgFortschritt->setValue(handled);
    }
    // What changed is told also when the loop stopped early.
    const std::pair<bool, const char *> told[] = {
        {changes.audio, "Audio"}, {changes.video, "Video"}, {changes.myDvd, "DVDArchiv"}};
    // Tells the host which other categories lost a link to a cover, so that they can show it.
    for (const auto &[flag, name] : told) {
        if (!flag)
            continue;
        pump();
        QString side = QLatin1String(name);
        emit OtherEntryAffecteByChange(side);
    }
    progress->close();
    progress->deleteLater();
    Q_UNUSED(failed)
    ErrPair err;
    // Comes after the loop, so the grid is read once and not after each entry.
    m_recordSet.Requery(err);
    pump();
    RestoreGridSort();
    SelSpezificRow(1);
    GetMyEntryCounts();
}

// ------------------------------------------------------------------ search, navigation, print

void ctlCover::Search(const QString &strNodeFilterName, const QString &strNodeFilterInXML,
                      bool blnCreateFilter)
{
    SaveChanges();
    // While this is on, loadEntry shows no busy window for the entries that come up during the
    // search.
    mblnSearchRunning = true;
    openFilterEditor(QStringLiteral("Cover"), g_conMainDB, strNodeFilterName, strNodeFilterInXML,
                     blnCreateFilter);
    mblnSearchRunning = false;
}

// Saves the panel only if the grid has an entry, then runs the quick search with the same flag as
// Search.
bool ctlCover::FastSearch(QString &strUserNodeTag, bool &blnSelectNode, ErrPair &err)
{
    if (Rows() > 1) {
        if (mstrSortOrder.isEmpty())
            mstrSortOrder = QStringLiteral("ASC");
        SaveChanges();
    }
    mblnSearchRunning = true;
    const bool ok =
        openQuickSearch(QStringLiteral("Cover"), g_conMainDB, strUserNodeTag, blnSelectNode, err);
    mblnSearchRunning = false;
    return ok;
}

// Looks up which entries use this cover and hands them to the host. The ids go as one text, such
// as "3,8", all from one category.
void ctlCover::navigateToRecords()
{
    CoverLinks found;
    ErrPair err;
    if (!CoverStore::links(m_entry.id, found, err)) {
        logFailure(err, QStringLiteral("Sub"), QStringLiteral("mnuCoverGridNavigation_Click"));
        return;
    }
    if (found.ids.isEmpty()) {
        Services::messages().show(
            GetString(1001, QStringLiteral("Es sind aktuell keine Datensätze mit dem aktuellen "
                                           "Cover verknüpft.")),
            Icon::Information, Buttons::Ok);
        return;
    }
    QString kategorie = found.kategorie;
    QString list = found.ids.join(QLatin1Char(','));
    emit Navigate2Records(kategorie, list);
}

// Prints with no page preselected; failures are logged in PrintCover and do not change the result
// here.
bool ctlCover::PrintCurrentData(QObject *LL11Report)
{
    Q_UNUSED(LL11Report)
    PrintCover(0);
    return true;
}

// Gathers the pictures held in the panel, not those in the store, into one job.
void ctlCover::PrintCover(int intPreselectCover)
{
    CoverPrintJob job;
    job.coverType = coverTypName();
    job.front = m_entry.front;
    job.back = m_entry.back;
    job.inlay = m_entry.inlay;
    for (const DiscImage &d : m_discs)
        job.discs << d.picture;
    // The extra empty image matches the empty slot of the scroll bar, so two discs give a list of
    // three.
    job.discs << QImage();
    job.coverName = m_entry.name;
    // Of use to a printer set through setCoverPrinter; the built-in CoverPrint::printCover is not
    // given this value.
    job.bookletHas2Sites = CoverPrint::bookletHas2Sites(job.coverType, job.front, job.inlay);
    job.preselect = intPreselectCover;
    ErrPair err;
    const bool ok = hooks().printer
                        ? hooks().printer(this, job, err)
                        : CoverPrint::printCover(job.coverType, job.front, job.back, job.inlay,
                                                 job.discs, job.coverName, job.preselect, err,
                                                 this);
    if (!ok)
        logFailure(err, QStringLiteral("Sub"), QStringLiteral("PrintCurrentData"));
}
