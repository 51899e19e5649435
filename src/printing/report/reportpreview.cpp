/*
 * Shows a renderer's pages on screen as images and sends the same content to a printer or into a
 * PDF file. The constructor counts the pages, builds the window and draws the first page; after
 * that the page box calls showPage, and the buttons start printing and saving. Screen pages are
 * drawn at 96 dpi, while print and PDF are laid out anew at their device's resolution. The
 * renderer is copied, but the copy still points to the caller's document or table, so that data
 * must outlive the dialog.
 */
#include "printing/report/reportpreview.h"

#include "shared/pdftarget.h"

#include "platform/appfolders.h"
#include "platform/screenfit.h"
#include "platform/services.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

ReportPreview::PdfChooser &pdfChooser()
{
    // One chooser shared by all previews, created empty on first use, so it can be set before any
    // dialog exists.
    static ReportPreview::PdfChooser c;
    return c;
}

constexpr int PreviewDpi = 96;

} // namespace

void ReportPreview::setPdfChooser(PdfChooser chooser)
{
    pdfChooser() = std::move(chooser);
}

ReportPreview::ReportPreview(const Report::Renderer &renderer, const QString &title,
                             QWidget *parent)
    : QDialog(parent), m_renderer(renderer), m_title(title)
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(GetString(63001, QStringLiteral("Druckvorschau")) + QStringLiteral(" - ") +
                   title);
    m_pages = m_renderer.pageCount(PreviewDpi);

    auto *bar = new QHBoxLayout;
    cmdPrint = new QPushButton(GetString(63002, QStringLiteral("&Drucken...")), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPdf = new QPushButton(GetString(63003, QStringLiteral("Als &PDF speichern...")), this);
    cmdPdf->setObjectName(QStringLiteral("cmdPdf"));
    spnPage = new QSpinBox(this);
    spnPage->setObjectName(QStringLiteral("spnPage"));
    // The box counts from 1 while showPage counts from 0; the connection below subtracts the
    // difference.
    spnPage->setRange(1, qMax(1, m_pages));
    m_pageOf = new QLabel(GetString(63004, QStringLiteral("von %1")).arg(m_pages), this);
    auto *lblPage = new QLabel(GetString(63005, QStringLiteral("Seite")), this);
    lblPage->setBuddy(spnPage);
    cmdClose = new QPushButton(GetString(63006, QStringLiteral("&Schließen")), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    bar->addWidget(cmdPrint);
    bar->addWidget(cmdPdf);
    bar->addStretch();
    bar->addWidget(lblPage);
    bar->addWidget(spnPage);
    bar->addWidget(m_pageOf);
    bar->addStretch();
    bar->addWidget(cmdClose);

    m_page = new QLabel(this);
    m_page->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_page);
    // The label fills a larger window, which keeps the page centred; a page larger than the window
    // gets scroll bars.
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    resize(ScreenFit::firstSize(this, QSize(900, 760)));

    connect(cmdPrint, &QPushButton::clicked, this, &ReportPreview::printPages);
    connect(cmdPdf, &QPushButton::clicked, this, &ReportPreview::choosePdf);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(spnPage, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    AppHelp::installKey(this, QStringLiteral("Druckvorschau.html"), objectName());
    // The page box was given its range before its signal was connected, so nothing has drawn the
    // first page yet.
    showPage(0);
}

void ReportPreview::showPage(int page)
{
    const QRectF full = m_renderer.pageLayout().fullRectPixels(PreviewDpi);
    QImage img(full.size().toSize(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels. For a page out of range drawPage draws nothing, and the
    // sheet stays white.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_renderer.drawPage(p, page, PreviewDpi);
    p.end();
    m_page->setPixmap(QPixmap::fromImage(img));
}

bool ReportPreview::savePdf(const QString &path)
{
    QString error;
    if (m_renderer.writePdf(path, error))
        return true;
    Services::messages().show(GetString(63007, QStringLiteral("Die PDF-Datei kann nicht "
                                                              "geschrieben werden:")) +
                                  QLatin1Char('\n') + path + QLatin1Char('\n') + error,
                              MessageService::Icon::Critical);
    return false;
}

void ReportPreview::choosePdf()
{
    const QString path =
        PdfTarget::choose(this, cmdPdf->text().remove(QLatin1Char('&')), m_title, pdfChooser());
    // Without a path nothing is written and no message appears.
    if (path.isEmpty())
        return;
    savePdf(path);
}

void ReportPreview::printPages()
{
    QPrinter printer(QPrinter::HighResolution);
    // The layout has to be set before render, which shifts its drawing by the margins of this same
    // layout.
    printer.setPageLayout(m_renderer.pageLayout());
    printer.setDocName(m_title);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!m_renderer.render(printer))
        Services::messages().show(
            GetString(63008, QStringLiteral("Der Druck konnte nicht ausgeführt werden.")),
            MessageService::Icon::Critical);
}
