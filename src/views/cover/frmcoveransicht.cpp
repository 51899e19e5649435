/*
 * Shows one cover picture in a window with caption, file facts and zoom. SetCover brings a picture
 * in, keeps the unscaled image and draws it through SetZoom if a percentage was chosen earlier,
 * otherwise through StretchPicture. Both put a scaled copy into one label, resize the label to
 * match and call resetScrollBars, which ends in scrollTo. The choice in mintZoom outlives the
 * picture and a refit, so resizing the window changes what is drawn but not the choice. Two outer
 * scroll bars count tenths of the overhang and drive the hidden bars of the scroll area.
 */
#include "views/cover/frmcoveransicht.h"

#include "common/localehelpers.h"
#include "controls/twips.h"
#include "platform/screenfit.h"
#include "platform/services.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"
#include "views/cover/coverlogic.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString Module = QStringLiteral("frmCoverAnsicht");
}

frmCoverAnsicht::frmCoverAnsicht(QWidget *parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(Module);
    setWindowTitle(GetString(50010, QStringLiteral("Coveransicht")));
    QStyle *st = style();

    QMenu *datei = menuBar()->addMenu(GetString(50011, QStringLiteral("&Datei")));
    mnuDateiSaveAs = datei->addAction(GetString(50012, QStringLiteral("Cover &speichern unter")));
    mnuDateiSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuDateiCoverUpload = datei->addAction(GetString(50013, QStringLiteral("Cover &uploaden")));
    datei->addSeparator();
    mnuDateiCoverDrucken = datei->addAction(GetString(50014, QStringLiteral("Cover &drucken")));
    mnuDateiCoverDrucken->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    datei->addSeparator();
    mnuDateiBeenden = datei->addAction(GetString(50015, QStringLiteral("&Beenden")));
    QMenu *ansicht = menuBar()->addMenu(GetString(50016, QStringLiteral("&Ansicht")));
    QMenu *zoomMenu = ansicht->addMenu(GetString(50017, QStringLiteral("&Zoom")));
    // The submenu's own action is kept, so that disabling it greys out the whole zoom submenu at
    // once.
    mnuAnsichtZoom = zoomMenu->menuAction();
    auto *zoomButtonMenu = new QMenu(this);
    // The ampersand makes the first digit the access key, giving 2, 5, 7 and 1 without a clash. z
    // is captured by value because the loop variable is gone when an entry is clicked.
    for (int z : {25, 50, 75, 100}) {
        zoomMenu->addAction(QLatin1Char('&') + QString::number(z) + QStringLiteral(" %"), this,
                            [this, z] { SetZoom(z); });
        zoomButtonMenu->addAction(QString::number(z) + QStringLiteral(" %"), this,
                                  [this, z] { SetZoom(z); });
    }

    auto *tblMain = addToolBar(QStringLiteral("tblMain"));
    tblMain->setMovable(false);
    btnSave = tblMain->addAction(st->standardIcon(QStyle::SP_DialogSaveButton),
                                 GetString(50018, QStringLiteral("Cover speichern unter")));
    btnUpload = tblMain->addAction(st->standardIcon(QStyle::SP_ArrowUp),
                                   GetString(50019, QStringLiteral("Cover uploaden")));
    btnPrint = tblMain->addAction(st->standardIcon(QStyle::SP_FileDialogDetailedView),
                                  GetString(50020, QStringLiteral("Cover drucken")));
    auto *tblFunctions = addToolBar(QStringLiteral("tblFunctions"));
    tblFunctions->setMovable(false);
    btnFirst = tblFunctions->addAction(st->standardIcon(QStyle::SP_MediaSkipBackward),
                                       GetString(50021, QStringLiteral("Auf ersten Eintrag springen")));
    btnPreviews = tblFunctions->addAction(
        st->standardIcon(QStyle::SP_MediaSeekBackward),
        GetString(50022, QStringLiteral("Auf vorangehenden Eintrag springen")));
    btnNext = tblFunctions->addAction(st->standardIcon(QStyle::SP_MediaSeekForward),
                                      GetString(50023, QStringLiteral("Auf nächsten Eintrag springen")));
    btnLast = tblFunctions->addAction(st->standardIcon(QStyle::SP_MediaSkipForward),
                                      GetString(50024, QStringLiteral("Auf letzten Eintrag springen")));
    btnZoom = new QToolButton(tblFunctions);
    btnZoom->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    btnZoom->setToolTip(GetString(50025, QStringLiteral("Zoom wählen")));
    btnZoom->setMenu(zoomButtonMenu);
    btnZoom->setPopupMode(QToolButton::InstantPopup);
    tblFunctions->addWidget(btnZoom);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    lblCovername = new QLabel(central);
    lblCovername->setAlignment(Qt::AlignCenter);
    QFont bold = lblCovername->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblCovername->setFont(bold);
    layout->addWidget(lblCovername);
    auto *line = new QFrame(central);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    fraScroll = new QScrollArea(central);
    fraScroll->setFrameShape(QFrame::NoFrame);
    fraScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Made without a parent because QScrollArea::setWidget takes ownership of the label.
    picCover = new QLabel;
    picCover->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fraScroll->setWidget(picCover);
    // The label must keep the size that SetZoom and StretchPicture give it; a resizable widget
    // would be sized by the area, and the overhang could no longer be read from it.
    fraScroll->setWidgetResizable(false);
    // The area's own bars are hidden but still do the moving, on orders from scrollTo. As they
    // never appear, the viewport's size does not depend on the picture's, and a refit cannot set
    // off another viewport resize.
    fraScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fraScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The picture is fitted to the visible area whenever that changes size.
    fraScroll->viewport()->installEventFilter(this);
    HScroll = new QScrollBar(Qt::Horizontal, central);
    VScroll = new QScrollBar(Qt::Vertical, central);
    for (QScrollBar *bar : {HScroll, VScroll}) {
        // Eleven positions whatever the picture's size. The maximum must stay above zero, because
        // scrollTo divides by it.
        bar->setRange(0, 10);
        bar->setPageStep(2);
        bar->setSingleStep(1);
        bar->setEnabled(false);
        connect(bar, &QScrollBar::valueChanged, this, [this] { scrollTo(); });
    }
    HScroll->setObjectName(QStringLiteral("HScroll"));
    VScroll->setObjectName(QStringLiteral("VScroll"));
    auto *area = new QGridLayout;
    area->setSpacing(0);
    area->addWidget(fraScroll, 0, 0);
    area->addWidget(VScroll, 0, 1);
    area->addWidget(HScroll, 1, 0);
    layout->addLayout(area, 1);
    setCentralWidget(central);

    pnlDateiformat = new QLabel(this);
    pnlAufloesung = new QLabel(this);
    pnlDateigroesse = new QLabel(this);
    pnlZoom = new QLabel(this);
    for (QLabel *l : {pnlDateiformat, pnlAufloesung, pnlDateigroesse, pnlZoom})
        statusBar()->addWidget(l, 1);
    pnlZoom->setText(GetString(52, QStringLiteral("Zoom: 0%")));

    connect(mnuDateiSaveAs, &QAction::triggered, this, &frmCoverAnsicht::SaveCoverAs);
    connect(btnSave, &QAction::triggered, this, &frmCoverAnsicht::SaveCoverAs);
    connect(mnuDateiCoverUpload, &QAction::triggered, this, &frmCoverAnsicht::UploadCover);
    connect(btnUpload, &QAction::triggered, this, &frmCoverAnsicht::UploadCover);
    connect(mnuDateiCoverDrucken, &QAction::triggered, this, &frmCoverAnsicht::PrintCover);
    connect(btnPrint, &QAction::triggered, this, &frmCoverAnsicht::PrintCover);
    connect(mnuDateiBeenden, &QAction::triggered, this, &QWidget::close);
    // The request codes are 0 first, 1 previous, 2 next, 3 last. EnableCoverFunctions does not
    // touch these actions, so paging remains possible without a picture.
    connect(btnFirst, &QAction::triggered, this, [this] { emit GetCover(0); });
    connect(btnPreviews, &QAction::triggered, this, [this] { emit GetCover(1); });
    connect(btnNext, &QAction::triggered, this, [this] { emit GetCover(2); });
    connect(btnLast, &QAction::triggered, this, [this] { emit GetCover(3); });
    // Has to follow the creation of the actions and of btnZoom, which it dereferences.
    EnableCoverFunctions(false);
    // Below 7200 x 5000 twips the tool bar and the picture no longer fit.
    setMinimumSize(Twips::toPixels(7200), Twips::toPixels(5000));
    resize(ScreenFit::firstSize(this, QSize(566, 501)));
}

// The menu entry disappears when upload is not offered, while the button stays visible and is only
// disabled. The flag is kept so that EnableCoverFunctions, run again by the next SetCover, does
// not switch the button back on.
void frmCoverAnsicht::setUploadOffered(bool offered)
{
    m_uploadOffered = offered;
    mnuDateiCoverUpload->setVisible(offered);
    btnUpload->setEnabled(offered && !mpicCover.isNull());
}

// The new image is stored first, because SetZoom, StretchPicture and resolutionText read it from
// the member. The file facts are written for an empty picture too, which then shows 0 by 0 pixels.
// err is left untouched and the result is true in either case.
bool frmCoverAnsicht::SetCover(const QImage &picture, const QString &strFileType,
                               double dblFileSize, const QString &strCoverNameAndPage,
                               ErrPair &err)
{
    Q_UNUSED(err)
    mpicCover = picture;
    if (!mpicCover.isNull()) {
        EnableCoverFunctions(true);
        if (mintZoom > 0)
            SetZoom(mintZoom);
        else
            StretchPicture();
    } else {
        EnableCoverFunctions(false);
        picCover->clear();
        // The label is shrunk before resetScrollBars, which then finds no overhang and disables
        // both bars.
        picCover->resize(0, 0);
        pnlZoom->setText(GetString(52, QStringLiteral("Zoom: 0%")));
        resetScrollBars();
    }
    pnlDateiformat->setText(GetString(53, QStringLiteral("Dateiformat : ")) + strFileType);
    pnlAufloesung->setText(resolutionText());
    pnlDateigroesse->setText(QLocale().toString(dblFileSize) + GetString(58, QStringLiteral(" KB")));
    lblCovername->setText(strCoverNameAndPage);
    return true;
}

QString frmCoverAnsicht::resolutionText() const
{
    return GetString(54, QStringLiteral("Breite: ")) + QString::number(mpicCover.width()) +
           GetString(55, QStringLiteral(" Pixel   |  ")) + GetString(56, QStringLiteral(" Höhe: ")) +
           QString::number(mpicCover.height()) + GetString(57, QStringLiteral(" Pixel"));
}

// The label is the one place that keeps the percentage of a fitted picture. With 50 chosen and the
// window then enlarged, zoom() still returns 50 while this text gives the fitted percentage.
QString frmCoverAnsicht::zoomText() const
{
    return pnlZoom->text();
}

QString frmCoverAnsicht::caption() const
{
    return lblCovername->text();
}

QSize frmCoverAnsicht::paintedSize() const
{
    return picCover->size();
}

// Stores the choice before looking for a picture, so a percentage set while none is loaded applies
// to the next SetCover.
void frmCoverAnsicht::SetZoom(int intZoom)
{
    mintZoom = intZoom;
    if (mpicCover.isNull())
        return;
    // Multiplying first keeps the fraction until the division, which rounds: 333 pixels at 50
    // percent give 16650 / 100 = 166.5, so 167.
    const QSize natural = mpicCover.size() * intZoom / 100;
    const QImage scaled =
        mpicCover.scaled(natural, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picCover->setPixmap(QPixmap::fromImage(scaled));
    picCover->resize(natural);
    pnlZoom->setText(GetString(51, QStringLiteral("Zoom: ")) + QString::number(intZoom) +
                     QLatin1Char('%'));
    resetScrollBars();
}

QPoint frmCoverAnsicht::picturePosition() const
{
    return picCover->pos();
}

QSize frmCoverAnsicht::visibleArea() const
{
    return fraScroll->viewport()->size();
}

void frmCoverAnsicht::resetScrollBars()
{
    // Each new picture or zoom starts at the top-left corner.
    const QSize box = picCover->size();
    const QSize frame = fraScroll->viewport()->size();
    {
        // Without the blockers each setValue could run scrollTo while the enabled flags still
        // describe the previous picture. The single call at the end does the move once both are
        // right.
        const QSignalBlocker h(HScroll);
        const QSignalBlocker v(VScroll);
        HScroll->setValue(0);
        VScroll->setValue(0);
    }
    // A bar is enabled only for a real overhang; a picture exactly as wide as the viewport leaves
    // it off. scrollTo reads these flags, so they are set before it runs.
    HScroll->setEnabled(box.width() > frame.width());
    VScroll->setEnabled(box.height() > frame.height());
    scrollTo();
}

void frmCoverAnsicht::scrollTo()
{
    // Position p of 10 moves the picture by p tenths of what it overhangs.
    const QSize box = picCover->size();
    const QSize frame = fraScroll->viewport()->size();
    // A disabled bar counts as offset 0. Otherwise, an 800 pixel wide picture in a 500 pixel
    // viewport at position 5 gives -(300 * 5) / 10 = -150. Integer division drops fractions, but
    // position 10 yields the full overhang.
    const int left = HScroll->isEnabled()
                         ? -((box.width() - frame.width()) * HScroll->value()) / HScroll->maximum()
                         : 0;
    const int top = VScroll->isEnabled()
                        ? -((box.height() - frame.height()) * VScroll->value()) / VScroll->maximum()
                        : 0;
    fraScroll->horizontalScrollBar()->setValue(-left);
    fraScroll->verticalScrollBar()->setValue(-top);
}

void frmCoverAnsicht::StretchPicture()
{
    if (mpicCover.isNull()) {
        pnlZoom->setText(GetString(51, QStringLiteral("Zoom: ")) + QStringLiteral("0%"));
        return;
    }
    // The viewport in twips, as the picture's natural size counts 15 twips
    // a pixel.
    const QSize box = fraScroll->viewport()->size();
    const CoverLogic::ViewerFit fit =
        CoverLogic::fitViewer(QSizeF(mpicCover.size()), QSizeF(box) * 15.0);
    // Back from twips to whole pixels: 4510 / 15 = 300.67, rounded to 301. If either side rounds
    // to 0, the drawn picture and the zoom text stay as they were.
    const QSize painted = (fit.painted / 15.0).toSize();
    if (painted.isEmpty())
        return;
    picCover->setPixmap(QPixmap::fromImage(
        mpicCover.scaled(painted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    picCover->resize(painted);
    pnlZoom->setText(GetString(51, QStringLiteral("Zoom: ")) + QString::number(fit.zoomPercent) +
                     QLatin1Char('%'));
    resetScrollBars();
}

void frmCoverAnsicht::EnableCoverFunctions(bool blnEnabled)
{
    // btnUpload is left out of the list because it also depends on the offer. Disabling the save
    // and print actions turns off Ctrl+S and Ctrl+P as well.
    for (QAction *a : {mnuAnsichtZoom, mnuDateiSaveAs, mnuDateiCoverDrucken, mnuDateiCoverUpload,
                       btnSave, btnPrint})
        a->setEnabled(blnEnabled);
    btnZoom->setEnabled(blnEnabled);
    btnUpload->setEnabled(blnEnabled && m_uploadOffered);
}

void frmCoverAnsicht::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A zoomed picture is fitted again when the window changes size.
    if (mintZoom > 0 && !mpicCover.isNull()) {
        // Pending layout changes are applied now, so that StretchPicture reads the viewport's new
        // size rather than the old one.
        centralWidget()->layout()->activate();
        StretchPicture();
    }
}

// Covers the case resizeEvent leaves out, a picture with no chosen percentage. Testing mintZoom
// keeps the two from both fitting the same resize.
bool frmCoverAnsicht::eventFilter(QObject *watched, QEvent *event)
{
    // A resize fits the picture again; the chosen zoom comes back with the
    // next picture. The scroll bars a zoomed picture brings are no resize
    // of the window.
    if (watched == fraScroll->viewport() && event->type() == QEvent::Resize && mintZoom == 0 &&
        !mpicCover.isNull())
        StretchPicture();
    // The resize is only observed; the base class's answer is returned so that the viewport still
    // handles the event itself.
    return QMainWindow::eventFilter(watched, event);
}

void frmCoverAnsicht::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Cover-Ansicht.html"), Module,
                          QStringLiteral("Form_KeyUp"), this);
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}
