/*
 * Shows the pages of one cover in a modal dialog and sends the ticked ones to a printer or a PDF
 * file. The constructor builds the widgets and picks the printer; SetPicture then has
 * CoverPrintLayout compute the pages, and applyLayout turns them into page widgets, scroll bars,
 * captions and ticks. Screen, printer and PDF draw the same m_layout.pages through
 * CoverPagePainter and differ only in scale and colour. An index means the same page in
 * m_layout.pages, picCover, m_positions and, for the pages that have bars, HScroll and VScroll.
 * Printing and PDF output share one reentry flag.
 */
#include "printing/cover/frmcoverprint.h"

#include "shared/pdftarget.h"

#include "controls/twips.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "platform/writefailure.h"
#include "printing/cover/coverprinters.h"
#include "settings/user.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cerrno>

using CoverPrintLayout::Orientation;

namespace {

const QString FormName = QStringLiteral("frmCoverPrint");
const QString HelpPage = QStringLiteral("Cover-Druck_Vorschau.html");
// The platform's printer error.
constexpr qint32 ErrPrinter = 482;
// A page that the cover does not have.
constexpr qint32 ErrNoSuchPage = 340;

void logSub(qint32 number, const QString &text, const QString &procedure)
{
    Krondel::logError(number, text, FormName, QStringLiteral("Sub"), procedure);
}

// Rounds to the nearest pixel. Positions and sizes stay in twips until they reach a widget, so
// this is the last step before move() or a size call.
int pixels(double twips)
{
    return qRound(twips / Twips::PerPixel);
}

QPageLayout::Orientation pageOrientation(Orientation o)
{
    return o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The static is created on first use and returned by reference, so setPdfChooser can replace it.
// It belongs to no window: a chooser set once serves the windows opened later too.
frmCoverPrint::PdfChooser &pdfChooser()
{
    static frmCoverPrint::PdfChooser chooser;
    return chooser;
}

// The paper of the pages when no printer is set up: the locale's usual one.
QPageSize paperWithoutPrinter()
{
    // Only the US system selects Letter; the UK imperial system is a separate value in QLocale and
    // gets A4 like the metric locales.
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageSize(letter ? QPageSize::Letter : QPageSize::A4);
}

} // namespace

CoverPageWidget::CoverPageWidget(const CoverPictures &pictures, QWidget *parent)
    : QWidget(parent), m_pictures(pictures)
{
    setObjectName(QStringLiteral("picCover"));
    // Qt fills the widget with the Base colour before paintEvent runs, so the painter only has to
    // draw pictures, lines and text.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

// Keeps the page for later paint events. update() is needed besides resize(): a new page of the
// same size would otherwise cause no repaint and leave the old pictures on screen.
void CoverPageWidget::setPage(const CoverPrintLayout::Page &page)
{
    m_page = page;
    resize(pixels(page.size.width()), pixels(page.size.height()));
    update();
}

// The scale turns twips into screen pixels. Lines and text take the palette's text colour so that
// they stand out from the Base background; on paper they are drawn in black instead.
void CoverPageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    CoverPagePainter::paint(painter, m_page, m_pictures, 1.0 / Twips::PerPixel,
                            palette().color(QPalette::Text));
}

// The order matters here: default page and widgets first, then the signal connections, and
// Form_Load last.
frmCoverPrint::frmCoverPrint(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Coverdruck"));
    setModal(true);

    // The viewport: pages larger than it scroll inside.
    fraViewport = new QWidget(this);
    fraViewport->setObjectName(QStringLiteral("OuterViewport"));
    // Qt clips child widgets to their parent, so moving a page widget inside this fixed frame is
    // all that scrolling does.
    fraViewport->setFixedSize(pixels(CoverPrintLayout::ViewportWidth),
                              pixels(CoverPrintLayout::ViewportHeight));

    fraVScroll = new QWidget(this);
    fraVScroll->setObjectName(QStringLiteral("fraVScroll"));
    m_vBars = new QVBoxLayout(fraVScroll);
    m_vBars->setContentsMargins(0, 0, 0, 0);

    fraHScroll = new QWidget(this);
    fraHScroll->setObjectName(QStringLiteral("fraHScroll"));
    // Created without a parent because it is nested into the strip layout further down, which
    // takes ownership; fraHScroll can have only one top-level layout.
    m_hBars = new QHBoxLayout;
    m_hBars->setContentsMargins(0, 0, 0, 0);

    XPStyler01 = new QWidget(fraHScroll);
    XPStyler01->setObjectName(QStringLiteral("XPStyler01"));

    fraViewOptions = new QGroupBox(QStringLiteral("Anzeigen von:"), XPStyler01);
    fraViewOptions->setObjectName(QStringLiteral("fraViewOptions"));
    XPStyler02 = new QWidget(fraViewOptions);
    XPStyler02->setObjectName(QStringLiteral("XPStyler02"));
    const auto option = [this](const char *name, const QString &caption) {
        // Radio buttons exclude each other only among siblings, so all three need XPStyler02 as
        // their parent.
        auto *b = new QRadioButton(caption, XPStyler02);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    optFront = option("optFront", QStringLiteral("Front/ Back"));
    optInlay = option("optInlay", QStringLiteral("Inlay"));
    optCDs = option("optCDs", QStringLiteral("CD's"));
    // Checked before toggled is connected, so ShowOnce does not run while there are no pages yet.
    optFront->setChecked(true);
    auto *views = new QHBoxLayout(XPStyler02);
    views->setContentsMargins(0, 0, 0, 0);
    for (QRadioButton *b : {optFront, optInlay, optCDs})
        views->addWidget(b);
    auto *viewFrame = new QVBoxLayout(fraViewOptions);
    viewFrame->addWidget(XPStyler02);

    fraPrintOptions = new QGroupBox(QStringLiteral("Drucken von:"), XPStyler01);
    fraPrintOptions->setObjectName(QStringLiteral("fraPrintOptions"));
    const auto box = [this](const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, fraPrintOptions);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    chkFront = box("chkFront", QStringLiteral("Front/ Back"));
    chkInlay = box("chkInlay", QStringLiteral("Inlay"));
    chkCDs = box("chkCDs", QStringLiteral("CD's"));
    auto *prints = new QHBoxLayout(fraPrintOptions);
    for (QCheckBox *c : {chkFront, chkInlay, chkCDs})
        prints->addWidget(c);

    cmdPrint = new QPushButton(QStringLiteral("&Drucken"), XPStyler01);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    // In a QDialog an auto-default button reacts to Enter. It is switched off for all three
    // buttons, so Enter starts no print job and does not close the window.
    cmdPrint->setAutoDefault(false);
    cmdPdf = new QPushButton(QStringLiteral("Als &PDF speichern..."), XPStyler01);
    cmdPdf->setObjectName(QStringLiteral("cmdPdf"));
    cmdPdf->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("&Schließen"), XPStyler01);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto *bottom = new QHBoxLayout(XPStyler01);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(fraViewOptions);
    bottom->addWidget(fraPrintOptions);
    bottom->addStretch();
    bottom->addWidget(cmdPrint, 0, Qt::AlignBottom);
    bottom->addWidget(cmdPdf, 0, Qt::AlignBottom);
    bottom->addWidget(cmdClose, 0, Qt::AlignBottom);

    auto *strip = new QVBoxLayout(fraHScroll);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addLayout(m_hBars);
    strip->addWidget(XPStyler01);

    auto *layout = new QGridLayout(this);
    // The dialog follows the size hint of its contents and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setHorizontalSpacing(0);
    layout->addWidget(fraViewport, 0, 0);
    layout->addWidget(fraVScroll, 0, 1);
    layout->addWidget(fraHScroll, 1, 0, 1, 2);

    // The page must be in m_layout before addPage runs, since addPage looks there to decide
    // whether to create scroll bars.
    m_layout.pages.append(CoverPrintLayout::defaultPage());
    addPage(0);
    picCover[0]->setPage(m_layout.pages[0]);
    m_positions.append(m_layout.pages[0].position);
    placePages();

    // A change of view emits toggled twice, once for the button going off and once for the one
    // going on. Only the latter switches the page, here and in the two handlers below.
    connect(optFront, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ShowOnce(0);
    });
    connect(optInlay, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ShowOnce(1);
    });
    connect(optCDs, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ShowOnce(2);
    });
    connect(cmdPrint, &QPushButton::clicked, this, &frmCoverPrint::cmdPrint_Click);
    connect(cmdPdf, &QPushButton::clicked, this, &frmCoverPrint::cmdPdf_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    AppHelp::installKey(this, HelpPage, FormName);

    Form_Load();
}

frmCoverPrint::~frmCoverPrint() = default;

// Takes effect for the next PDF export of any window, because cmdPdf_Click asks pdfChooser() at
// the time of the click.
void frmCoverPrint::setPdfChooser(PdfChooser chooser)
{
    pdfChooser() = std::move(chooser);
}

// Chooses the printer in three steps: the system default, replaced by the user's cover printer if
// that is installed, and the first installed printer if there is still none. m_printer stays empty
// when nothing is installed; SetPicture then uses the locale's paper and printPage refuses to
// print.
void frmCoverPrint::Form_Load()
{
    modTessaly::LoadForm(this);
    CoverPrinterSystem &printers = CoverPrinters::system();
    // Kept apart from m_printer, which may change in the next steps, so that Form_Unload can put
    // the default back.
    mstrOldPrinter = printers.defaultPrinterName();
    m_printer = mstrOldPrinter;
    const QString wanted = g_objUser ? g_objUser->CoverPrinter() : QString();
    if (!wanted.isEmpty() && printers.printerNames().contains(wanted))
        m_printer = wanted;
    // No default but printers installed: the first of them.
    if (m_printer.isEmpty() && !printers.printerNames().isEmpty())
        m_printer = printers.printerNames().constFirst();
    // Each job sets its own orientation; this is where a new job starts.
    mintOldOrientation = Orientation::Portrait;
    m_orientation = mintOldOrientation;
    m_sizes = CoverPrintLayout::BoxSizes();
}

void frmCoverPrint::Form_Unload()
{
    m_orientation = mintOldOrientation;
    m_printer = mstrOldPrinter;
}

// reject(), the close box and a failed SetPicture all end here, and it can be reached more than
// once. m_unloaded makes Form_Unload run only the first time.
void frmCoverPrint::done(int result)
{
    if (!m_unloaded) {
        m_unloaded = true;
        Form_Unload();
    }
    QDialog::done(result);
}

void frmCoverPrint::keyPressEvent(QKeyEvent *event)
{
    // The window closes by its button or its close box only.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject(), so the event is consumed here and not passed
        // on.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Stores the pictures, describes them as flags for the layout, finds the paper, lays the pages out
// and shows them. Returns false only if a known print type has no valid paper; err is then filled,
// the user told and the window closed. An unknown type skips the paper lookup and still goes
// through layOut.
bool frmCoverPrint::SetPicture(const QString &strPrintType, const QImage &stdPicFront,
                               const QImage &stdPicBack, const QImage &stdPicInlay,
                               const QList<QImage> &a1_stdPicCDs, const QString &strCoverName,
                               bool blnBookletHas2Sites, int intPreselectCover, ErrPair &err)
{
    err.clear();
    mblnBookletHas2Sites = false;
    mblnCDCover = false;
    m_pictures = CoverPictures{stdPicFront, stdPicBack, stdPicInlay, a1_stdPicCDs};
    m_coverName = strCoverName;

    CoverPrintLayout::Input in;
    in.printType = strPrintType;
    in.front = !stdPicFront.isNull();
    in.back = !stdPicBack.isNull();
    in.inlay = !stdPicInlay.isNull();
    // One flag per element, empty ones included, because the layout derives the number of discs
    // from the last index. Two pictures followed by an empty image give true, true, false: last
    // index 2, so two discs.
    for (const QImage &disc : a1_stdPicCDs)
        in.discs.append(!disc.isNull());
    in.coverName = strCoverName;
    in.bookletHas2Sites = blnBookletHas2Sites;
    in.preselectCover = intPreselectCover;
    // Sizes and orientation come from the previous layout, or from Form_Load before the first one.
    in.sizes = m_sizes;
    in.orientation = m_orientation;
    if (g_objUser) {
        const User &u = *g_objUser;
        // The values are matched to the fields of Settings by position only. A swap of two
        // neighbours of the same type, such as the bold and italic flags, would compile without
        // complaint, so keep this order in step with the struct. Without a user the defaults of
        // Settings apply.
        in.settings = CoverPrintLayout::Settings{u.CDFrontEinfachDrucken(),
                                                 u.PrintCutLines(),
                                                 u.PrintCoverName(),
                                                 u.CoverFontName(),
                                                 u.CoverFontSize(),
                                                 u.CoverFontBold(),
                                                 u.CoverFontItalic(),
                                                 u.CD1PosX(),
                                                 u.CD1PosY(),
                                                 u.CD2PosX(),
                                                 u.CD2PosY()};
    }

    // The comparison is exact and case-sensitive, as in the layout: "cd" counts as unknown.
    const bool known = strPrintType == QLatin1String("CD") ||
                       strPrintType == QLatin1String("DVD") ||
                       strPrintType == QLatin1String("Video");
    if (known) {
        // Without any printer the pages are laid out on the usual paper, to
        // be saved as PDF.
        m_paper = m_printer.isEmpty() ? paperWithoutPrinter()
                                      : CoverPrinters::system().paperSize(m_printer);
        if (!m_paper.isValid()) {
            err.lngErrNo = ErrPrinter;
            err.strErrDescr =
                Krondel::errorText(QStringLiteral("Druckerfehler"), FormName,
                                   QStringLiteral("Function"), QStringLiteral("SetPicture"));
            Krondel::logError(err.lngErrNo, err.strErrDescr);
            tellPrinterUnavailable(m_printer);
            // Also runs Form_Unload, so the printer and orientation are put back before the caller
            // sees false.
            done(QDialog::Rejected);
            return false;
        }
        in.paper = CoverPrintLayout::paperTwips(m_paper);
        Services::events().processEvents();
    }

    // The members below are copies of parts of the result that the print and PDF code reads later.
    // They must be set before applyLayout, which works from m_layout.
    m_layout = CoverPrintLayout::layOut(in);
    m_sizes = m_layout.sizes;
    m_orientation = m_layout.orientation;
    mblnCDCover = m_layout.cdCover;
    mblnBookletHas2Sites = m_layout.bookletHas2Sites;
    applyLayout();
    return true;
}

// Creates the widget for one page and, if the layout asks for them, its two scroll bars. Bars are
// appended to their lists, so a bar's index equals its page's index only as long as the pages with
// bars come first, without gaps. An index outside the layout yields a default page, which has no
// bars.
void frmCoverPrint::addPage(int index)
{
    auto *page = new CoverPageWidget(m_pictures, fraViewport);
    page->setProperty("Index", index);
    page->setVisible(index == 0);
    picCover.append(page);
    if (!m_layout.pages.value(index).hasScrollBars)
        return;
    auto *h = new QScrollBar(Qt::Horizontal, fraHScroll);
    h->setObjectName(QStringLiteral("HScroll"));
    h->setProperty("Index", index);
    h->setFixedWidth(pixels(11445));
    // The bars run from 0 to small maxima such as 5. Qt's default page step of 10 would jump
    // across that whole range with one click.
    h->setPageStep(1);
    auto *v = new QScrollBar(Qt::Vertical, fraVScroll);
    v->setObjectName(QStringLiteral("VScroll"));
    v->setProperty("Index", index);
    v->setFixedHeight(pixels(CoverPrintLayout::ViewportHeight));
    v->setPageStep(1);
    h->setVisible(index == 0);
    v->setVisible(index == 0);
    m_hBars->addWidget(h);
    m_vBars->addWidget(v);
    HScroll.append(h);
    VScroll.append(v);
    // The index is captured by value, as it has to outlive this call; the slot uses it for both
    // the bar and the page.
    connect(h, &QScrollBar::valueChanged, this, [this, index] { HScroll_Change(index); });
    connect(v, &QScrollBar::valueChanged, this, [this, index] { VScroll_Change(index); });
}

// Brings the widgets in line with m_layout: adds missing pages, resets positions, sets bar ranges,
// then captions, enabled states, ticks and view. Widgets are added but not removed, so after a
// smaller layout picCover can be longer than m_layout.pages.
void frmCoverPrint::applyLayout()
{
    for (int k = int(picCover.size()); k < m_layout.pages.size(); ++k)
        addPage(k);
    m_positions.clear();
    for (int k = 0; k < m_layout.pages.size(); ++k) {
        const CoverPrintLayout::Page &page = m_layout.pages[k];
        picCover[k]->setPage(page);
        m_positions.append(page.position);
        if (k < HScroll.size()) {
            // A new range can clamp the bar's value and emit valueChanged. Without the blockers
            // that would scroll m_positions while it is still being filled.
            const QSignalBlocker bh(HScroll[k]);
            const QSignalBlocker bv(VScroll[k]);
            HScroll[k]->setRange(0, page.hScrollMax);
            VScroll[k]->setRange(0, page.vScrollMax);
        }
    }
    placePages();

    using CoverPrintLayout::Captions;
    switch (m_layout.captions) {
    case Captions::Unchanged:
        break;
    case Captions::CdExtended:
        // The casts give the initializer list a single element type; a radio button and a check
        // box share only the base class.
        for (QAbstractButton *b :
             {static_cast<QAbstractButton *>(optFront), static_cast<QAbstractButton *>(chkFront)})
            b->setText(GetString(67, QStringLiteral("Front")));
        for (QAbstractButton *b :
             {static_cast<QAbstractButton *>(optInlay), static_cast<QAbstractButton *>(chkInlay)})
            b->setText(GetString(68, QStringLiteral("Back/ Inlay")));
        break;
    case Captions::Dvd:
        optFront->setText(GetString(69, QStringLiteral("DVD-Hülle")));
        chkFront->setText(optFront->text());
        optInlay->setText(GetString(70, QStringLiteral("Booklet")));
        chkInlay->setText(optInlay->text());
        optCDs->setText(GetString(71, QStringLiteral("DVD's")));
        chkCDs->setText(optCDs->text());
        break;
    // Only the front captions change for a video; the other two pairs keep their text.
    case Captions::Video:
        optFront->setText(GetString(72, QStringLiteral("Video-Hülle")));
        chkFront->setText(optFront->text());
        break;
    }
    optInlay->setEnabled(m_layout.inlayEnabled);
    chkInlay->setEnabled(m_layout.inlayEnabled);
    optCDs->setEnabled(m_layout.discsEnabled);
    chkCDs->setEnabled(m_layout.discsEnabled);

    using CoverPrintLayout::View;
    // Ticks the box of the preselected picture and clears none, so boxes that are already ticked
    // stay so.
    if (m_layout.ticked) {
        QCheckBox *tick = *m_layout.ticked == View::Front   ? chkFront
                          : *m_layout.ticked == View::Inlay ? chkInlay
                                                            : chkCDs;
        tick->setChecked(true);
    }
    QRadioButton *view = m_layout.view == View::Front   ? optFront
                         : m_layout.view == View::Inlay ? optInlay
                                                        : optCDs;
    // toggled is blocked and ShowOnce called directly, because the signal would not come if this
    // button were already checked. This way the view is refreshed exactly once in both cases. The
    // other buttons still go off, which their handlers ignore.
    const QSignalBlocker blocker(view);
    view->setChecked(true);
    // Relies on the values of View (0, 1, 2) being the page indices.
    ShowOnce(int(m_layout.view));
}

// Rounds afresh from the twips in m_positions each time, so rounding errors do not add up over
// many scroll steps. Widgets without a position stay where they are.
void frmCoverPrint::placePages()
{
    for (int k = 0; k < picCover.size() && k < m_positions.size(); ++k)
        picCover[k]->move(pixels(m_positions[k].x()), pixels(m_positions[k].y()));
}

// The first loop shows one page with its bars and hides the others that have bars. Disc pages form
// a stack and appear together: with five pages, index 2 shows pages 2, 3 and 4, moved by the bars
// of page 2, while index 0 or 1 hides all three.
void frmCoverPrint::ShowOnce(int intIndex)
{
    for (int k = 0; k < HScroll.size(); ++k) {
        picCover[k]->setVisible(k == intIndex);
        HScroll[k]->setVisible(k == intIndex);
        VScroll[k]->setVisible(k == intIndex);
    }
    if (picCover.size() - 1 > 2) {
        for (int k = 2; k < picCover.size(); ++k)
            picCover[k]->setVisible(intIndex == 2);
    }
}

// scrollHorizontally works out the new positions in m_positions itself; placePages then moves the
// widgets. VScroll_Change does the same for the vertical bar.
void frmCoverPrint::HScroll_Change(int index)
{
    CoverPrintLayout::scrollHorizontally(m_layout, m_positions, index, HScroll[index]->value(),
                                         HScroll[index]->maximum(), optCDs->isChecked());
    placePages();
}

void frmCoverPrint::VScroll_Change(int index)
{
    CoverPrintLayout::scrollVertically(m_layout, m_positions, index, VScroll[index]->value(),
                                       VScroll[index]->maximum(), optCDs->isChecked());
    placePages();
}

// An empty name means that no printer is set up, and the text points to the PDF export; otherwise
// it names the printer that cannot be used.
void frmCoverPrint::tellPrinterUnavailable(const QString &printer)
{
    const QStringList lines =
        printer.isEmpty()
            ? QStringList{GetString(63100, QStringLiteral("Es ist kein Drucker eingerichtet.")),
                          GetString(63101, QStringLiteral("Sie können die Seiten als PDF-Datei "
                                                          "speichern."))}
            : QStringList{GetString(73, QStringLiteral("Drucker ")) + printer +
                              GetString(74, QStringLiteral(" nicht verfügbar.")),
                          GetString(75, QStringLiteral("Die Druckvorschau kann nicht "
                                                       "angezeigt werden!"))};
    // SetPicture can fail before the dialog is on screen; the message then belongs to the parent
    // window instead of an invisible one.
    Services::messages().show(MessageService::join(lines), MessageService::Icon::Critical,
                              MessageService::Buttons::Ok, MessageService::defaultTitle(),
                              isVisible() ? this : parentWidget());
}

// Prints one page as a job of its own and returns whether that worked. The caller uses the result
// to decide whether to go on and whether to clear the print box.
bool frmCoverPrint::printPage(int index, Orientation orientation)
{
    if (index >= m_layout.pages.size()) {
        logSub(ErrNoSuchPage,
               QStringLiteral("Seite ") + QString::number(index) +
                   QStringLiteral(" existiert nicht"),
               QStringLiteral("cmdPrint_Click"));
        return false;
    }
    if (m_printer.isEmpty()) {
        tellPrinterUnavailable(m_printer);
        return false;
    }
    CoverPrinterSystem &printers = CoverPrinters::system();
    // SetPicture looks up the paper only for the known print types, so it may still be unset here.
    if (!m_paper.isValid())
        m_paper = printers.paperSize(m_printer);
    // Declared before the painter so that it is destroyed after it: a paint device must outlive
    // the painter working on it. If the paper is invalid the job stays null and is handled like
    // one that could not be opened.
    std::unique_ptr<QPagedPaintDevice> job;
    if (m_paper.isValid())
        job = printers.openJob(m_printer, m_paper, pageOrientation(orientation),
                               QStringLiteral("Tavlin V2 - ") + m_coverName);
    QPainter painter;
    if (!job || !painter.begin(job.get())) {
        logSub(ErrPrinter, QStringLiteral("Druckerfehler: ") + m_printer,
               QStringLiteral("cmdPrint_Click"));
        tellPrinterUnavailable(m_printer);
        return false;
    }
    // Drawn again at the printer's resolution, from the printable area's corner.
    CoverPagePainter::paint(painter, m_layout.pages[index], m_pictures, job->logicalDpiX() / 1440.0,
                            Qt::black);
    // A failure may show only when the output is finished, so this result counts too and keeps the
    // print box ticked.
    if (!painter.end()) {
        logSub(ErrPrinter, QStringLiteral("Druckerfehler: ") + m_printer,
               QStringLiteral("cmdPrint_Click"));
        return false;
    }
    return true;
}

// Works through front, inlay and discs in that order and clears each box once its pages are
// printed. The first failure stops the run and leaves that box and the later ones ticked, so
// another click continues there. A disc box is cleared only after its last page, so a retry prints
// all disc pages again.
void frmCoverPrint::cmdPrint_Click()
{
    // cmdPdf_Click uses the same flag. Clicks can arrive while events are processed or a message
    // is open, and neither action may start inside the other.
    ReentryGuard entry(m_printing);
    if (!entry.entered())
        return;
    if (!chkFront->isChecked() && !chkInlay->isChecked() && !chkCDs->isChecked()) {
        Services::messages().show(
            MessageService::join(
                {GetString(65, QStringLiteral("Sie haben keine Auswahl zum Drucken getroffen!")),
                 GetString(66, QStringLiteral("Bitte wählen Sie unten unter \"Drucken von:\" "
                                              "mindestens 1 Druckauftrag aus!"))}),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        return;
    }
    if (chkFront->isChecked()) {
        const bool einfach = g_objUser ? g_objUser->CDFrontEinfachDrucken() : true;
        // Landscape is needed for a CD front that is not printed single, and for a booklet with
        // two pages side by side. Without a user the single front is assumed.
        const bool landscapeFront = (mblnCDCover && !einfach) || mblnBookletHas2Sites;
        if (landscapeFront) {
            m_orientation = Orientation::Landscape;
            Services::events().processEvents();
        }
        const bool printed = printPage(0, m_orientation);
        // Put back before the result is checked, so a failed print also leaves the orientation at
        // portrait.
        if (landscapeFront) {
            m_orientation = Orientation::Portrait;
            Services::events().processEvents();
        }
        if (!printed)
            return;
        chkFront->setChecked(false);
    }
    if (chkInlay->isChecked()) {
        // The inlay and disc pages of a CD are upright; those of other cover types lie sideways.
        m_orientation = mblnCDCover ? Orientation::Portrait : Orientation::Landscape;
        if (!printPage(1, m_orientation))
            return;
        chkInlay->setChecked(false);
    }
    if (chkCDs->isChecked()) {
        m_orientation = mblnCDCover ? Orientation::Portrait : Orientation::Landscape;
        // The lower bound of 3 makes page 2 be tried even if there is no widget for it; printPage
        // then logs the missing page and the box stays ticked. With five widgets the loop prints
        // pages 2, 3 and 4.
        for (int k = 2; k < qMax<qsizetype>(3, picCover.size()); ++k) {
            if (!printPage(k, m_orientation))
                return;
        }
        chkCDs->setChecked(false);
    }
}

// Collects what the print button would print, as pairs of page index and orientation, without
// printing or changing a box. Returns false, after telling the user, if nothing is ticked.
bool frmCoverPrint::tickedPages(QList<TickedPage> &pages)
{
    pages.clear();
    if (!chkFront->isChecked() && !chkInlay->isChecked() && !chkCDs->isChecked()) {
        Services::messages().show(
            MessageService::join(
                {GetString(65, QStringLiteral("Sie haben keine Auswahl zum Drucken getroffen!")),
                 GetString(66, QStringLiteral("Bitte wählen Sie unten unter \"Drucken von:\" "
                                              "mindestens 1 Druckauftrag aus!"))}),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        return false;
    }
    const Orientation sidePages = mblnCDCover ? Orientation::Portrait : Orientation::Landscape;
    if (chkFront->isChecked()) {
        const bool einfach = g_objUser ? g_objUser->CDFrontEinfachDrucken() : true;
        const bool landscapeFront = (mblnCDCover && !einfach) || mblnBookletHas2Sites;
        // Falls back on the orientation stored in the layout, not on m_orientation, which print
        // jobs change.
        pages.append({0, landscapeFront ? Orientation::Landscape : m_layout.orientation});
    }
    if (chkInlay->isChecked())
        pages.append({1, sidePages});
    if (chkCDs->isChecked()) {
        for (int k = 2; k < qMax<qsizetype>(3, picCover.size()); ++k)
            pages.append({k, sidePages});
    }
    return true;
}

// Writes the pages into one PDF in the order of the list and returns false with the reason in why.
// Until commit() succeeds, an existing file at path keeps its content.
bool frmCoverPrint::writePdf(const QString &path, const QList<TickedPage> &pages, QString &why)
{
    // Written beside the target and put in its place only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // errno has to be read straight after the failed call, before another call can overwrite
        // it.
        why = WriteFailure::reason(file, errno);
        return false;
    }
    {
        // The inner block ends the painter and destroys the writer before commit(), so the PDF is
        // complete by the time the file is put in place.
        QPdfWriter writer(&file);
        writer.setTitle(QStringLiteral("Tavlin V2 - ") + m_coverName);
        writer.setCreator(QStringLiteral("Tavlin V2"));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        for (int n = 0; n < pages.size(); ++n) {
            const TickedPage &p = pages[n];
            // tickedPages can list a page that the layout lacks; it is left out here instead of
            // ending the export.
            if (p.index >= m_layout.pages.size())
                continue;
            // Size and orientation apply to the page that is started next, so both are set before
            // begin() or newPage(). That lets upright and sideways pages share one file.
            writer.setPageSize(m_paper);
            writer.setPageOrientation(pageOrientation(p.orientation));
            // Tests the painter and not n == 0, since the first entries may have been skipped: if
            // page 1 is missing from the list 1, 2, page 2 still has to begin the document.
            if (!painter.isActive()) {
                if (!painter.begin(&writer)) {
                    why = QStringLiteral("QPdfWriter");
                    file.cancelWriting();
                    return false;
                }
            } else {
                writer.newPage();
            }
            // Dividing by 1440 gives device units per twip. At 1200 dpi a CD front 6860 twips wide
            // becomes 6860 x 1200 / 1440, about 5717 units, or 4.76 inches.
            CoverPagePainter::paint(painter, m_layout.pages[p.index], m_pictures,
                                    writer.logicalDpiX() / 1440.0, Qt::black);
        }
        if (painter.isActive())
            painter.end();
    }
    // Write errors from the drawing above also surface here: QSaveFile remembers them and refuses
    // to replace the target.
    if (!file.commit()) {
        why = WriteFailure::reason(file, errno);
        return false;
    }
    return true;
}

// Checks the selection first, so no file dialog appears when nothing is ticked. Unlike printing,
// the export leaves the boxes ticked.
void frmCoverPrint::cmdPdf_Click()
{
    ReentryGuard entry(m_printing);
    if (!entry.entered())
        return;
    QList<TickedPage> pages;
    if (!tickedPages(pages))
        return;
    // Uses the paper of the layout if there is one, then the printer's, and at last the locale's
    // usual paper, so a missing printer does not prevent the export. The result stays in m_paper
    // for later jobs.
    if (!m_paper.isValid())
        m_paper = m_printer.isEmpty() ? paperWithoutPrinter()
                                      : CoverPrinters::system().paperSize(m_printer);
    if (!m_paper.isValid())
        m_paper = paperWithoutPrinter();
    QString name = m_coverName.trimmed();
    // A slash would be taken for a folder separator: "Live 1/2" is suggested as "Live 1-2". A name
    // that is empty or only spaces is replaced by the window title.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name.isEmpty())
        name = windowTitle();
    // text() returns a copy, so removing the shortcut mark affects only the text handed to the
    // chooser and not the button.
    const QString path =
        PdfTarget::choose(this, cmdPdf->text().remove(QLatin1Char('&')), name, pdfChooser());
    if (path.isEmpty())
        return;
    QString why;
    if (!writePdf(path, pages, why)) {
        logSub(ErrPrinter, QStringLiteral("PDF: ") + why, QStringLiteral("cmdPdf_Click"));
        Services::messages().show(
            GetString(63102, QStringLiteral("Die PDF-Datei kann nicht geschrieben werden:")) +
                QLatin1Char('\n') + path + QLatin1Char('\n') + why,
            MessageService::Icon::Critical, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
    }
}
