// The cover print window: what it shows after the layout, printing each
// ticked page as a job of its own in its orientation (written as PDF and
// read back with pdfinfo and pdftotext), the messages when nothing is
// ticked or the printer cannot be reached, the printer chosen for covers,
// and the cover view's print call from the wizard to the printed discs.

#include "coverprintfixture.h"

#include "printing/cover/coverprint.h"
#include "printing/cover/frmcoverprint.h"
#include "printing/cover/frmcoverprintassistent.h"
#include "shared/pdftarget.h"
#include "support/englishtables.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>

namespace {

// Images for one whole cover. The sizes keep bookletHas2Sites from seeing a double booklet by
// itself: front and inlay are square, so a test asks for two sides only through layOut's twoSided.
struct FixtureCover
{
    QImage front = picture(600, 600, Qt::darkRed);
    QImage back = picture(750, 590, Qt::darkGreen);
    QImage inlay = picture(600, 600, Qt::darkBlue);
    QList<QImage> discs;

    // discCount may be at most 9, since the hue 40 * i has to stay below 360. Three discs get the
    // hues 0, 40 and 80.
    explicit FixtureCover(int discCount = 0)
    {
        for (int i = 0; i < discCount; ++i)
            discs << picture(500, 500, QColor::fromHsv(40 * i, 200, 200));
        // The list ends with a null image whatever discCount is, so FixtureCover(3) holds four
        // entries and FixtureCover(0) one. Expected page counts in the tests follow discCount,
        // which means the null entry must not gain a page of its own.
        discs << QImage();
    }
};

// Runs SetPicture and reduces it to a bool that fits into QVERIFY, writing the error to the test
// output because the ErrPair ends here. Tests that check the error itself call SetPicture
// directly. The values the tests use for preselect are 1 for the front, 3 for the inlay, 4 for the
// discs and 0 for none.
bool layOut(frmCoverPrint &window, const QString &type, const FixtureCover &cover,
            bool twoSided = false, int preselect = 0, const QString &name = QString())
{
    ErrPair err;
    const bool ok = window.SetPicture(type, cover.front, cover.back, cover.inlay, cover.discs, name,
                                      twoSided, preselect, err);
    if (!ok)
        qWarning() << err.lngErrNo << err.strErrDescr;
    return ok;
}

// One letter per job in the order the jobs were opened, so a single string comparison checks
// number, order and orientation together. "LPP" stands for one landscape job followed by two
// portrait ones.
QString orientations(const PdfPrinters &printers)
{
    QString result;
    for (const PdfPrinters::Job &job : printers.jobs)
        result += job.orientation == QPageLayout::Landscape ? QLatin1Char('L') : QLatin1Char('P');
    return result;
}

// The orientation of each page of a PDF file, read by pdfinfo.
QString pdfOrientations(const QString &file)
{
    // Given a page range, pdfinfo writes one "Page n size:" line for each page; without it there
    // is a single "Page size:" line, which the pattern below does not match. The end value 99 is
    // cut to the real page count, so documents up to 99 pages are read whole.
    const QString out =
        runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                            QStringLiteral("-l"), QStringLiteral("99"), file});
    // MultilineOption lets ^ match at the start of every line, which is needed because the size
    // lines stand in the middle of pdfinfo's output.
    const QRegularExpression size(
        QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
        QRegularExpression::MultilineOption);
    QString result;
    for (auto it = size.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Width against height decides: 842 x 595 gives L, 595 x 842 gives P, and a square page
        // would count as P.
        result += m.captured(1).toDouble() > m.captured(2).toDouble() ? QLatin1Char('L')
                                                                      : QLatin1Char('P');
    }
    return result;
}

} // namespace

// QTest finds the tests through the private slots and runs each one once per row of the slot with
// the same name plus _data, so the two names must stay in step. setPdfChooser and setTextProvider
// are static calls: what they set outlives a test function, so a test that uses them has to put
// them back.
class TestCoverPrintWindow : public QObject
{
    Q_OBJECT

private slots:
    void printsEachTickedPage_data();
    void printsEachTickedPage();
    void coverNameOnExtendedFront();
    void nothingTicked();
    void printerUnreachableAtLayout();
    void printerCannotBeOpened();
    void runStopsAtFailingJob();
    void coverPrinter_data();
    void coverPrinter();
    void showsPreselectedPage_data();
    void showsPreselectedPage();
    void scrollBarsMovePages();
    void bookletHas2Sites_data();
    void bookletHas2Sites();
    void printCoverFromWizardToDiscs();
    void printCoverCancelled();
    void printCoverLayoutFails();
    void systemPrintersRefuseUnknownNames();
    void pdfWithoutAnyPrinter_data();
    void pdfWithoutAnyPrinter();
    void pdfNameFitsTheFileSystem_data();
    void pdfNameFitsTheFileSystem();
    void pdfNameTypedTooLongIsExplained_data();
    void pdfNameTypedTooLongIsExplained();
};

// The jobs column follows the pages: front, then inlay, then one page for every two discs, rounded
// up. Three discs with "FID" therefore give 1 + 1 + 2 = 4 jobs.
void TestCoverPrintWindow::printsEachTickedPage_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("einfach");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<int>("discs");
    QTest::addColumn<QString>("ticks"); // F, I, D
    QTest::addColumn<QString>("jobs");  // orientation per job

    // Three discs need two pages, the second only half filled. All four letters are P because the
    // simple CD front prints upright.
    QTest::newRow("CD simple, three discs") << "CD" << true << false << 3 << "FID"
                                            << "PPPP";
    QTest::newRow("CD extended, two discs") << "CD" << false << false << 2 << "FID"
                                            << "LPP";
    // einfach is true here as in the first row, yet the front comes out as L: a two-sided front is
    // laid out in landscape whatever the setting says.
    QTest::newRow("CD two-sided front") << "CD" << true << true << 1 << "FID"
                                        << "LPP";
    QTest::newRow("CD extended, front only") << "CD" << false << false << 0 << "F"
                                             << "L";
    QTest::newRow("CD inlay only") << "CD" << true << false << 0 << "I"
                                   << "P";
    // The disc page exists even when there is no disc picture, so ticking it still gives one job.
    QTest::newRow("CD without discs prints page 2 empty") << "CD" << true << false << 0 << "D"
                                                          << "P";
    // Four discs fill exactly two pages, so the total is the same four jobs as for three discs.
    // DVD pages, the disc pages included, are all landscape.
    QTest::newRow("DVD, four discs") << "DVD" << true << false << 4 << "FID"
                                     << "LLLL";
    QTest::newRow("DVD two-sided booklet") << "DVD" << true << true << 0 << "FI"
                                           << "LL";
    QTest::newRow("video") << "Video" << true << false << 0 << "F"
                           << "L";
}

// Compares what the window asked of the printer with what ended up in the PDF, so an orientation
// that was requested but not applied to the page shows up as well.
void TestCoverPrintWindow::printsEachTickedPage()
{
    QFETCH(QString, type);
    QFETCH(bool, einfach);
    QFETCH(bool, twoSided);
    QFETCH(int, discs);
    QFETCH(QString, ticks);
    QFETCH(QString, jobs);

    CoverPrintWorld world;
    // The settings are stored before the window is created, so it finds the row's values whether
    // it reads them on construction or during the layout.
    world.user().setCDFrontEinfachDrucken(einfach);
    world.user().setPrintCutLines(true);
    frmCoverPrint window;
    QVERIFY(layOut(window, type, FixtureCover(discs), twoSided));
    // Each box is set either way, not only ticked, so that a tick made by the layout could not add
    // a job to the row.
    window.chkFront->setChecked(ticks.contains(QLatin1Char('F')));
    window.chkInlay->setChecked(ticks.contains(QLatin1Char('I')));
    window.chkCDs->setChecked(ticks.contains(QLatin1Char('D')));
    window.cmdPrint->click();

    QCOMPARE(orientations(*world.printers), jobs);
    for (const PdfPrinters::Job &job : world.printers->jobs) {
        QCOMPARE(job.printer, QStringLiteral("Alpha"));
        const PdfInfo info = pdfInfo(job.file);
        // One page per file, since every ticked page is a job of its own; four disc pictures thus
        // appear as two files, not as one file with two pages.
        QCOMPARE(info.pages, 1);
        QCOMPARE(info.landscape(), job.orientation == QPageLayout::Landscape);
        // A4: 595 x 842 points.
        QCOMPARE(qRound(std::max(info.size.width(), info.size.height())), 842);
    }
    // A printed page loses its tick. Boxes the row never ticked pass here as well, so the check
    // says something about the printed ones only.
    QVERIFY(!window.chkFront->isChecked());
    QVERIFY(!window.chkInlay->isChecked());
    QVERIFY(!window.chkCDs->isChecked());
    // A run without trouble stays silent: neither a message nor a log entry.
    QVERIFY(world.messages->shown.isEmpty());
    QVERIFY(world.log().isEmpty());
}

// The cover name is looked for as text in the PDF, which works only while it is drawn with a font
// and not as part of an image.
void TestCoverPrintWindow::coverNameOnExtendedFront()
{
    CoverPrintWorld world;
    User &u = world.user();
    u.setCDFrontEinfachDrucken(false);
    u.setPrintCoverName(true);
    // A fixed font takes the test away from whatever font the user settings would hold otherwise.
    u.setCoverFontName(QStringLiteral("DejaVu Sans"));
    frmCoverPrint window;
    // Preselecting 1 makes the layout tick the front, so the test prints without touching the box.
    QVERIFY(layOut(window, QStringLiteral("CD"), FixtureCover(), false, 1,
                   QStringLiteral("Kind of Blue")));
    QVERIFY(window.chkFront->isChecked());
    window.cmdPrint->click();
    // The size is checked first because QCOMPARE leaves the function when it fails; jobs[0] is
    // then not reached on an empty list.
    QCOMPARE(world.printers->jobs.size(), 1);
    // The "-" makes pdftotext write to its standard output, where runTool can pick it up, instead
    // of into a file beside the PDF.
    const QString text =
        runTool(QStringLiteral("pdftotext"), {world.printers->jobs[0].file, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("Kind of Blue")), qPrintable(text));
    QCOMPARE(world.printers->jobs[0].orientation, QPageLayout::Landscape);

    // The simple front has no inside: no name.
    u.setCDFrontEinfachDrucken(true);
    // A second window in the same world: the jobs list goes on growing, so its job is jobs[1] and
    // the expected size is 2.
    frmCoverPrint simple;
    QVERIFY(layOut(simple, QStringLiteral("CD"), FixtureCover(), false, 1,
                   QStringLiteral("Kind of Blue")));
    simple.cmdPrint->click();
    QCOMPARE(world.printers->jobs.size(), 2);
    // Only the first word is searched for, so that a name printed in part or broken over two lines
    // is noticed too.
    QVERIFY(
        !runTool(QStringLiteral("pdftotext"), {world.printers->jobs[1].file, QStringLiteral("-")})
             .contains(QStringLiteral("Kind")));
}

// Two discs are laid out but nothing is preselected, so all boxes are empty when the print button
// is clicked. The click must end in the one message and open no job.
void TestCoverPrintWindow::nothingTicked()
{
    CoverPrintWorld world;
    frmCoverPrint window;
    QVERIFY(layOut(window, QStringLiteral("CD"), FixtureCover(2)));
    window.cmdPrint->click();
    QVERIFY(world.printers->jobs.isEmpty());
    QCOMPARE(world.messages->shown.size(), 1);
    const RecordingMessageService::Shown &m = world.messages->shown[0];
    QCOMPARE(m.text, QStringLiteral("Sie haben keine Auswahl zum Drucken getroffen!\nBitte wählen "
                                    "Sie unten unter \"Drucken von:\" mindestens 1 Druckauftrag "
                                    "aus!"));
    QCOMPARE(m.icon, MessageService::Icon::Information);
    QCOMPARE(m.title, QStringLiteral("Tavlin V2"));
}

// An unreachable printer fails already in the layout, because the page sizes depend on its paper.
// printerCannotBeOpened covers the later failure, where the layout works and only the job does not
// open.
void TestCoverPrintWindow::printerUnreachableAtLayout()
{
    CoverPrintWorld world;
    world.printers->unreachable.insert(QStringLiteral("Alpha"));
    frmCoverPrint window;
    ErrPair err;
    FixtureCover cover;
    QVERIFY(!window.SetPicture(QStringLiteral("DVD"), cover.front, cover.back, cover.inlay,
                               cover.discs, QString(), false, 0, err));
    QCOMPARE(err.lngErrNo, 482);
    // Only the end of the description is compared: it names the module and function that failed,
    // while the text in front of it is left open.
    QVERIFY(
        err.strErrDescr.endsWith(QStringLiteral(" (Modul frmCoverPrint - Function SetPicture)")));
    // The window unloads itself after a failed layout, so a caller must not go on to show it.
    QVERIFY(window.isUnloaded());
    QCOMPARE(world.messages->shown.size(), 1);
    QCOMPARE(world.messages->shown[0].text,
             QStringLiteral("Drucker Alpha nicht verfügbar.\nDie Druckvorschau kann nicht "
                            "angezeigt werden!"));
    QCOMPARE(world.messages->shown[0].icon, MessageService::Icon::Critical);
    QVERIFY(world.log().contains(QStringLiteral("frmCoverPrint - Function SetPicture")));

    // An unknown type lays out nothing and needs no printer.
    frmCoverPrint other;
    // Alpha is still unreachable in this world, so the success proves that the printer was not
    // asked for an unknown type.
    QVERIFY(layOut(other, QStringLiteral("Tape"), cover));
    // One picture box is there even though no page was laid out.
    QCOMPARE(other.picCover.size(), 1);
}

// unopenable leaves the printer's paper readable, so SetPicture succeeds and the failure comes
// from cmdPrint. The user gets the same text as for a failed layout; the log tells the two apart
// by the procedure it names.
void TestCoverPrintWindow::printerCannotBeOpened()
{
    CoverPrintWorld world;
    world.printers->unopenable.insert(QStringLiteral("Alpha"));
    frmCoverPrint window;
    QVERIFY(layOut(window, QStringLiteral("CD"), FixtureCover(1)));
    window.chkFront->setChecked(true);
    window.chkInlay->setChecked(true);
    window.cmdPrint->click();
    QVERIFY(world.printers->jobs.isEmpty());
    QCOMPARE(world.messages->shown.size(), 1);
    QCOMPARE(world.messages->shown[0].text,
             QStringLiteral("Drucker Alpha nicht verfügbar.\nDie Druckvorschau kann nicht "
                            "angezeigt werden!"));
    // The ticks survive the failure, so the user can click print again without choosing the pages
    // anew.
    QVERIFY(window.chkFront->isChecked());
    QVERIFY(window.chkInlay->isChecked());
    QVERIFY(world.log().contains(QStringLiteral("frmCoverPrint - Sub cmdPrint_Click")));
}

// A tick is taken away after its own part has printed, not at the end of the run. This is what
// lets a broken run be continued without printing the finished pages twice.
void TestCoverPrintWindow::runStopsAtFailingJob()
{
    CoverPrintWorld world;
    // The printer opens two jobs and refuses the third. Front and inlay use them up, so the run
    // breaks at the first of the two disc pages.
    world.printers->openLimit = 2;
    frmCoverPrint window;
    QVERIFY(layOut(window, QStringLiteral("CD"), FixtureCover(3)));
    window.chkFront->setChecked(true);
    window.chkInlay->setChecked(true);
    window.chkCDs->setChecked(true);
    window.cmdPrint->click();
    // Front and inlay printed and unticked; the discs stay ticked.
    QCOMPARE(world.printers->jobs.size(), 2);
    QVERIFY(!window.chkFront->isChecked());
    QVERIFY(!window.chkInlay->isChecked());
    QVERIFY(window.chkCDs->isChecked());

    // Printing again prints what is still ticked.
    world.printers->openLimit = -1;
    window.cmdPrint->click();
    // Two jobs from the broken run plus two disc pages for three discs make 4. Had front and inlay
    // been printed again, there would be 6.
    QCOMPARE(world.printers->jobs.size(), 4);
    QVERIFY(!window.chkCDs->isChecked());
}

// A stored printer is used only if it is installed; an empty or unknown name falls back to the
// system's default, Alpha. The long side tells the papers apart in the PDF: 11 inches at 72 points
// are 792 for Letter, while A4 gives 842.
void TestCoverPrintWindow::coverPrinter_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("used");
    QTest::addColumn<int>("longSide"); // points of the paper

    QTest::newRow("chosen printer") << "Beta"
                                    << "Beta" << 792;
    QTest::newRow("none chosen") << ""
                                 << "Alpha" << 842;
    QTest::newRow("no longer installed") << "Gamma"
                                         << "Alpha" << 842;
}

void TestCoverPrintWindow::coverPrinter()
{
    QFETCH(QString, stored);
    QFETCH(QString, used);
    QFETCH(int, longSide);
    CoverPrintWorld world;
    // Beta gets another paper than Alpha, so a layout made for the wrong printer is noticed in the
    // page size. In twips (1440 to the inch) the page is 444 smaller than the paper both ways:
    // Letter 15840 - 444 = 15396 and 12240 - 444 = 11796, A4 16838 - 444 = 16394 and 11906 - 444 =
    // 11462.
    world.printers->paper.insert(QStringLiteral("Beta"), QPageSize(QPageSize::Letter));
    world.user().setCoverPrinter(stored);
    frmCoverPrint window;
    // The choice is made when the window is created, before any layout. oldPrinter keeps the
    // default so that closing can return to it.
    QCOMPARE(window.coverPrinter(), used);
    QCOMPARE(window.oldPrinter(), QStringLiteral("Alpha"));
    QVERIFY(layOut(window, QStringLiteral("DVD"), FixtureCover()));
    // The pages follow the cover printer's paper.
    QCOMPARE(window.layout().pages[0].size,
             used == QLatin1String("Beta") ? QSize(15396, 11796) : QSize(16394, 11462));
    window.chkFront->setChecked(true);
    window.cmdPrint->click();
    QCOMPARE(world.printers->jobs.size(), 1);
    QCOMPARE(world.printers->jobs[0].printer, used);
    const PdfInfo info = pdfInfo(world.printers->jobs[0].file);
    // The width is compared, not the longer side, so the value fits only if the DVD page really
    // lies in landscape.
    QCOMPARE(qRound(info.size.width()), longSide);
    QVERIFY(info.landscape());
    // Closing gives the window's printer back; the system's default stays.
    window.cmdClose->click();
    QCOMPARE(window.coverPrinter(), QStringLiteral("Alpha"));
    QCOMPARE(world.printers->defaultPrinterName(), QStringLiteral("Alpha"));
}

// visiblePages lists the indexes of the visible picture boxes, one digit each: page 0 is the
// front, 1 the inlay, and the discs start at 2.
void TestCoverPrintWindow::showsPreselectedPage_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("discs");
    QTest::addColumn<int>("preselect");
    QTest::addColumn<QString>("visiblePages");
    QTest::addColumn<QString>("ticked"); // F, I, D or empty
    QTest::addColumn<QString>("frontCaption");
    QTest::addColumn<bool>("othersEnabled");

    QTest::newRow("CD front") << "CD" << 2 << 1 << "0"
                              << "F"
                              << "Front/ Back" << true;
    // Four discs take pages 2 and 3, and the disc view shows both at once, hence "23".
    QTest::newRow("CD discs on two pages") << "CD" << 4 << 4 << "23"
                                           << "D"
                                           << "Front/ Back" << true;
    QTest::newRow("DVD booklet") << "DVD" << 0 << 3 << "1"
                                 << "I"
                                 << "DVD-Hülle" << true;
    // Without a preselection the front is shown but not ticked; being visible and being chosen for
    // printing are separate.
    QTest::newRow("nothing preselected") << "DVD" << 0 << 0 << "0"
                                         << ""
                                         << "DVD-Hülle" << true;
    // A video has nothing but its front, so the disc preselection falls back to page 0 with its
    // tick, and the other choices are disabled.
    QTest::newRow("video discs") << "Video" << 2 << 4 << "0"
                                 << "F"
                                 << "Video-Hülle" << false;
}

void TestCoverPrintWindow::showsPreselectedPage()
{
    QFETCH(QString, type);
    QFETCH(int, discs);
    QFETCH(int, preselect);
    QFETCH(QString, visiblePages);
    QFETCH(QString, ticked);
    QFETCH(QString, frontCaption);
    QFETCH(bool, othersEnabled);

    CoverPrintWorld world;
    frmCoverPrint window;
    QVERIFY(layOut(window, type, FixtureCover(discs), false, preselect));
    // isVisible is false for every child of a window that is not shown, so without this call no
    // page would count as visible.
    window.show();
    QString visible;
    for (int k = 0; k < window.picCover.size(); ++k) {
        if (window.picCover[k]->isVisible())
            visible += QString::number(k);
    }
    QCOMPARE(visible, visiblePages);
    QCOMPARE(window.chkFront->isChecked(), ticked == QLatin1String("F"));
    QCOMPARE(window.chkInlay->isChecked(), ticked == QLatin1String("I"));
    QCOMPARE(window.chkCDs->isChecked(), ticked == QLatin1String("D"));
    // The first digit is the page that stands for the view. For "23" that is 2: both disc pages
    // are moved by the scroll bars with index 2, and bar 3 stays hidden.
    const int shown = visiblePages.left(1).toInt();
    QCOMPARE(window.optFront->isChecked(), shown == 0);
    QCOMPARE(window.optCDs->isChecked(), shown == 2);
    QCOMPARE(window.optFront->text(), frontCaption);
    QCOMPARE(window.chkFront->text(), frontCaption);
    // One option button and one check box stand for the rest of the disabled controls.
    QCOMPARE(window.optInlay->isEnabled(), othersEnabled);
    QCOMPARE(window.chkCDs->isEnabled(), othersEnabled);
    // Only the shown page's scroll bars are there.
    for (int k = 0; k < window.HScroll.size(); ++k)
        QCOMPARE(window.VScroll[k]->isVisible(), k == shown);

    // Choosing another view shows that page.
    if (othersEnabled) {
        window.optInlay->click();
        QVERIFY(window.picCover[1]->isVisible());
        QVERIFY(!window.picCover[0]->isVisible());
        QVERIFY(!window.picCover[2]->isVisible());
    }
}

// Positions are in twips and widgets in pixels, with 15 twips to the pixel. The viewport is 7755
// twips high, a page 16394, so a page scrolled to its end starts at 7755 - 16394 = -8639.
void TestCoverPrintWindow::scrollBarsMovePages()
{
    CoverPrintWorld world;
    frmCoverPrint window;
    QVERIFY(layOut(window, QStringLiteral("CD"), FixtureCover(4), false, 4));
    // The vertical bar has ten steps for two disc pages below each other, against the five that
    // take a single page to its end further down. The horizontal bar keeps its five steps, since
    // the two pages do not lie side by side.
    QCOMPARE(window.VScroll[2]->maximum(), 10);
    QCOMPARE(window.HScroll[2]->maximum(), 5);
    window.VScroll[2]->setValue(10);
    // The far edge of page 3 at the viewport's bottom edge.
    const QList<QPointF> at = window.pagePositions();
    QCOMPARE(at[3].y() + 16394, 7755.0);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, so 1 is
    // added to get the edge.
    QCOMPARE(window.picCover[3]->geometry().bottom() + 1, window.fraViewport->height());
    // The widget sits on whole pixels, so the twip position is divided by 15 and rounded in the
    // same way before comparing.
    QCOMPARE(window.picCover[2]->y(), qRound(at[2].y() / 15));

    // Page 0 of a CD (portrait, 16394 twips high): five steps down to its end.
    window.optFront->click();
    window.VScroll[0]->setValue(5);
    QCOMPARE(window.pagePositions()[0], QPointF(0, 7755 - 16394));
}

// The DVD rows depend on the inlay, the CD rows on the front. Where the answer is expected to be
// no, the picture that must not count is often 900 x 10, which would turn the result if it were
// looked at.
void TestCoverPrintWindow::bookletHas2Sites_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QSize>("front");
    QTest::addColumn<QSize>("inlay");
    QTest::addColumn<bool>("twoSided");

    // One pixel wider than high is enough for a DVD booklet: 301 x 300 counts as two-sided, 300 x
    // 300 in the next row does not.
    QTest::newRow("DVD wide booklet") << "DVD" << QSize(10, 10) << QSize(301, 300) << true;
    QTest::newRow("DVD square booklet") << "DVD" << QSize(900, 10) << QSize(300, 300) << false;
    QTest::newRow("dvd in lower case") << "dvd" << QSize(10, 10) << QSize(400, 300) << true;
    // A CD front needs more than one and a half times its height: 301 / 200 = 1.505 passes, while
    // exactly 300 / 200 = 1.5 in the next row does not.
    QTest::newRow("CD wide front") << "CD" << QSize(301, 200) << QSize(10, 10) << true;
    QTest::newRow("CD front exactly 1.5") << "CD" << QSize(300, 200) << QSize(900, 10) << false;
    QTest::newRow("cd in lower case") << "cd" << QSize(400, 200) << QSize(10, 10) << true;
    QTest::newRow("no front") << "CD" << QSize() << QSize(10, 10) << false;
    QTest::newRow("video") << "Video" << QSize(900, 10) << QSize(900, 10) << false;
    QTest::newRow("no type") << "" << QSize(900, 10) << QSize(900, 10) << false;
}

void TestCoverPrintWindow::bookletHas2Sites()
{
    QFETCH(QString, type);
    QFETCH(QSize, front);
    QFETCH(QSize, inlay);
    QFETCH(bool, twoSided);
    // A default QSize is -1 x -1 and counts as empty, so the "no front" row hands over a null
    // image instead of asking picture() for a negative size.
    const QImage f = front.isEmpty() ? QImage() : picture(front.width(), front.height());
    const QImage i = inlay.isEmpty() ? QImage() : picture(inlay.width(), inlay.height());
    QCOMPARE(CoverPrint::bookletHas2Sites(type, f, i), twoSided);
}

// The cover view's call with a CD cover of three discs and the disc view
// preselected: the wizard, then the window on the disc pages, printed.
void TestCoverPrintWindow::printCoverFromWizardToDiscs()
{
    CoverPrintWorld world;
    world.user().setCoverPrinter(QStringLiteral("Beta"));
    FixtureCover cover(3);
    bool wizardSeen = false;
    bool windowSeen = false;
    // printCover blocks while its windows are open, so the handler has to be registered before the
    // call. It sets up the one for the print window before it returns, because that window follows
    // within the same printCover call.
    whenModal<frmCoverPrintAssistent>([&](frmCoverPrintAssistent *w) {
        wizardSeen = true;
        w->chkPrintCutLines->setChecked(true);
        w->cmdStep1_Weiter->click();
        whenModal<frmCoverPrint>([&](frmCoverPrint *window) {
            windowSeen = true;
            QVERIFY(window->optCDs->isChecked());
            QVERIFY(window->chkCDs->isChecked());
            QVERIFY(!window->chkFront->isChecked());
            // Front, inlay and two pages for three discs. The extra null image in the list adds
            // none.
            QCOMPARE(window->picCover.size(), 4);
            QVERIFY(window->picCover[2]->isVisible());
            QVERIFY(window->picCover[3]->isVisible());
            QVERIFY(!window->picCover[0]->isVisible());
            QCOMPARE(window->VScroll[2]->maximum(), 10);
            window->cmdPrint->click();
            QVERIFY(!window->chkCDs->isChecked());
            window->cmdClose->click();
        });
    });
    ErrPair err;
    // The 4 preselects the discs, which is why the window is expected with the disc view open and
    // only the disc box ticked.
    QVERIFY(CoverPrint::printCover(QStringLiteral("CD"), cover.front, cover.back, cover.inlay,
                                   cover.discs, QStringLiteral("Fixture"), 4, err));
    // The flags prove that the handlers ran. Without them the checks inside the handlers could be
    // skipped unnoticed.
    QVERIFY(wizardSeen);
    QVERIFY(windowSeen);
    QVERIFY(!err.isSet());
    // The tick set in the wizard has reached the user's settings, not just this one print run.
    QVERIFY(world.user().PrintCutLines());
    QCOMPARE(world.printers->jobs.size(), 2);
    for (const PdfPrinters::Job &job : world.printers->jobs) {
        QCOMPARE(job.printer, QStringLiteral("Beta"));
        QCOMPARE(job.orientation, QPageLayout::Portrait);
        QCOMPARE(pdfInfo(job.file).pages, 1);
    }
    // Both windows are gone.
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().cbegin(),
                         QApplication::topLevelWidgets().cend(), [](QWidget *w) {
                             return qobject_cast<frmCoverPrint *>(w) ||
                                    qobject_cast<frmCoverPrintAssistent *>(w);
                         }));
}

// Cancelling the wizard is no failure: printCover returns true with the error unset, and the
// caller can tell it from a print only by the missing jobs.
void TestCoverPrintWindow::printCoverCancelled()
{
    CoverPrintWorld world;
    FixtureCover cover(1);
    whenModal<frmCoverPrintAssistent>([](frmCoverPrintAssistent *w) {
        w->chkPrintCutLines->setChecked(true);
        w->cmdAbbrechen->click();
    });
    ErrPair err;
    QVERIFY(CoverPrint::printCover(QStringLiteral("CD"), cover.front, cover.back, cover.inlay,
                                   cover.discs, QStringLiteral("Fixture"), 1, err));
    QVERIFY(!err.isSet());
    // No print window; the settings are stored all the same.
    QVERIFY(world.user().PrintCutLines());
    QVERIFY(world.printers->jobs.isEmpty());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<frmCoverPrint *>(w) && !qobject_cast<frmCoverPrintAssistent *>(w));
}

// The wizard runs through normally and the layout behind it fails. printCover passes on the number
// from SetPicture and adds no message of its own, so the user sees exactly one.
void TestCoverPrintWindow::printCoverLayoutFails()
{
    CoverPrintWorld world;
    world.printers->unreachable.insert(QStringLiteral("Alpha"));
    FixtureCover cover;
    whenModal<frmCoverPrintAssistent>(
        [](frmCoverPrintAssistent *w) { w->cmdStep1_Weiter->click(); });
    ErrPair err;
    QVERIFY(!CoverPrint::printCover(QStringLiteral("Video"), cover.front, cover.back, cover.inlay,
                                    cover.discs, QString(), 0, err));
    QCOMPARE(err.lngErrNo, 482);
    QCOMPARE(world.messages->shown.size(), 1);
    QCOMPARE(world.messages->shown[0].text,
             QStringLiteral("Drucker Alpha nicht verfügbar.\nDie Druckvorschau kann nicht "
                            "angezeigt werden!"));
}

// The system's printers: a name that is not installed gives no paper and no
// job, so the window reports the printer instead of printing elsewhere.
void TestCoverPrintWindow::systemPrintersRefuseUnknownNames()
{
    // The real printer system of the machine, without a CoverPrintWorld. No job is opened, so the
    // test leaves nothing on paper wherever it runs.
    QtCoverPrinterSystem printers;
    const QString unknown = QStringLiteral("Tavlin test printer that is not installed");
    // Makes sure of the premise: on a machine that had a printer of this name, the checks below
    // would mean nothing.
    QVERIFY(!printers.printerNames().contains(unknown));
    QVERIFY(!printers.paperSize(unknown).isValid());
    QVERIFY(!printers.paperSize(QString()).isValid());
    QVERIFY(!printers.openJob(unknown, QPageSize(QPageSize::A4), QPageLayout::Portrait,
                              QStringLiteral("x")));
    QVERIFY(!printers.openJob(QString(), QPageSize(QPageSize::A4), QPageLayout::Portrait,
                              QStringLiteral("x")));
}

// With no printer set up at all the window still lays the pages out on
// the usual paper and saves the ticked ones as one PDF file, each page in the
// orientation it would print in; printing says that no printer is set up.
void TestCoverPrintWindow::pdfWithoutAnyPrinter_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("einfach");
    QTest::addColumn<int>("discs");
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QString>("pages"); // orientation per page

    QTest::newRow("CD extended, two discs") << "CD" << false << 2 << "FID"
                                            << "LPP";
    QTest::newRow("DVD, two discs") << "DVD" << true << 2 << "FID"
                                    << "LLL";
    QTest::newRow("video") << "Video" << true << 0 << "F"
                           << "L";
}

// Printing and saving are tried in one window after another: printing must refuse with a message
// and keep the ticks, since the same ticks then decide the pages of the PDF.
void TestCoverPrintWindow::pdfWithoutAnyPrinter()
{
    QFETCH(QString, type);
    QFETCH(bool, einfach);
    QFETCH(int, discs);
    QFETCH(QString, ticks);
    QFETCH(QString, pages);

    CoverPrintWorld world;
    // Both the list and the default are cleared; a default left behind would still be a printer to
    // fall back on.
    world.printers->names.clear();
    world.printers->defaultName.clear();
    world.user().setCDFrontEinfachDrucken(einfach);
    frmCoverPrint window;
    QVERIFY(layOut(window, type, FixtureCover(discs), false, 0, QStringLiteral("Kind of Blue")));
    QVERIFY(!window.isUnloaded());
    QVERIFY(world.messages->shown.isEmpty());
    window.chkFront->setChecked(ticks.contains(QLatin1Char('F')));
    window.chkInlay->setChecked(ticks.contains(QLatin1Char('I')));
    window.chkCDs->setChecked(ticks.contains(QLatin1Char('D')));

    window.cmdPrint->click();
    QCOMPARE(world.messages->shown.size(), 1);
    QCOMPARE(world.messages->shown[0].text,
             QStringLiteral("Es ist kein Drucker eingerichtet.\nSie können die Seiten als "
                            "PDF-Datei speichern."));
    QVERIFY(world.printers->jobs.isEmpty());

    QTemporaryDir out;
    QString suggested;
    // The chooser takes the place of the save dialog. It returns "cover" without an ending, and
    // the file is then looked for as cover.pdf, so the window has to add the ending itself.
    frmCoverPrint::setPdfChooser([&](QWidget *, const QString &suggestion) {
        suggested = suggestion;
        return out.filePath(QStringLiteral("cover"));
    });
    window.cmdPdf->click();
    // Put back straight after the click and before any check, because a failing check leaves the
    // function while the lambda still refers to its local variables.
    frmCoverPrint::setPdfChooser({});
    QVERIFY(suggested.endsWith(QStringLiteral("/Kind of Blue.pdf")));
    const QString file = out.filePath(QStringLiteral("cover.pdf"));
    const PdfInfo info = pdfInfo(file);
    // Here all ticked pages go into one file, unlike printing, so the page count equals the number
    // of letters.
    QCOMPARE(info.pages, int(pages.size()));
    // A4: 595 x 842 points.
    QCOMPARE(qRound(std::max(info.size.width(), info.size.height())), 842);
    QCOMPARE(pdfOrientations(file), pages);
    // Still the one message from the print attempt: saving succeeded without another.
    QCOMPARE(world.messages->shown.size(), 1);
    QVERIFY(world.printers->jobs.isEmpty());
    // Nothing ticked: told, no file.
    QFile::remove(file);
    window.chkFront->setChecked(false);
    window.chkInlay->setChecked(false);
    window.chkCDs->setChecked(false);
    // The chooser offers a valid path, so if the window went on to save with nothing ticked, the
    // file would appear and the next check would fail.
    frmCoverPrint::setPdfChooser([&](QWidget *, const QString &) { return file; });
    window.cmdPdf->click();
    frmCoverPrint::setPdfChooser({});
    QVERIFY(!QFile::exists(file));
    QCOMPARE(world.messages->shown.size(), 2);
}

// "Als PDF speichern" proposes the cover's name cut to what a file name may
// be (255 bytes with ".pdf"), at the end of a whole character; a name typed
// too long is told and a fitting one proposed again.
void TestCoverPrintWindow::pdfNameFitsTheFileSystem_data()
{
    QTest::addColumn<QString>("coverName");
    // 255 bytes less 4 for ".pdf" leave 251 bytes of UTF-8 for the name, but the column counts
    // UTF-16 units, as QString::left() does.
    QTest::addColumn<int>("kept"); // characters (UTF-16) of the name proposed
    QTest::newRow("letters") << QString(509, QLatin1Char('a')) << 251;
    // Each of these letters takes two bytes: 125 make 250, and one more would make 252, over the
    // limit of 251.
    QTest::newRow("umlauts") << QString(254, QChar(0xE4)) + QLatin1Char('x') << 125;
    // The e would just fit as byte 251, but its accent is a character of its own with two more
    // bytes. Cutting between them would change the letter, so both go and 250 remain.
    QTest::newRow("accent at the cut")
        << QString(250, QLatin1Char('a')) + QStringLiteral("e\u0301") +
               QString(200, QLatin1Char('b'))
        << 250;
    // The sign takes four bytes in UTF-8 and two units in UTF-16: 249 + 4 = 253 is too much. Only
    // whole signs may be kept, so the two free bytes stay unused.
    QTest::newRow("sign of two halves at the cut")
        << QString(249, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(40)
        << 249;
}

void TestCoverPrintWindow::pdfNameFitsTheFileSystem()
{
    QFETCH(QString, coverName);
    QFETCH(int, kept);
    CoverPrintWorld world;
    world.printers->names.clear();
    world.printers->defaultName.clear();
    frmCoverPrint window;
    QVERIFY(layOut(window, QStringLiteral("CD"), FixtureCover(1), false, 0, coverName));
    window.chkFront->setChecked(true);
    QTemporaryDir out;
    // The expected lengths rest on this limit; on a file system with another one the test stops
    // here instead of failing on the names.
    QCOMPARE(PdfTarget::maxNameBytes(out.path()), 255);
    QStringList suggested;
    // Called once per question. The first answer is too long and brings the message and a second
    // question, the second answer accepts the proposal, so exactly two calls are expected.
    frmCoverPrint::setPdfChooser([&](QWidget *, const QString &suggestion) {
        suggested << suggestion;
        // First the cover's whole name is typed, then the proposal taken.
        return suggested.size() == 1 ? out.filePath(coverName)
                                     : out.filePath(QFileInfo(suggestion).fileName());
    });
    window.cmdPdf->click();
    frmCoverPrint::setPdfChooser({});
    QCOMPARE(suggested.size(), 2);
    const QString proposal = coverName.left(kept) + QStringLiteral(".pdf");
    QCOMPARE(QFileInfo(suggested[0]).fileName(), proposal);
    // The second proposal is compared with its full path: it stays in the folder the user chose
    // with the name that was too long.
    QCOMPARE(suggested[1], out.filePath(proposal));
    QCOMPARE(world.messages->shown.size(), 1);
    QVERIFY2(world.messages->shown[0].text.startsWith(
                 QStringLiteral("Der Dateiname ist zu lang: hier sind höchstens 255 Bytes")),
             qPrintable(world.messages->shown[0].text));
    QVERIFY(QFileInfo::exists(out.filePath(proposal)));
}

// In the save dialog itself a name too long is explained below the name
// field while it is typed, whether the dialog greys Save for it or the
// ".pdf" still to come makes it too long; a fitting name typed over it
// clears the line.
void TestCoverPrintWindow::pdfNameTypedTooLongIsExplained_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("explained");
    QTest::addColumn<bool>("english");
    QTest::newRow("letters, Save greyed") << QString(300, QLatin1Char('a')) << true << false;
    // 252 bytes would fit alone, but with ".pdf" they make 256, one over the limit.
    QTest::newRow("fits only without .pdf") << QString(252, QLatin1Char('a')) << true << false;
    // 130 characters look short, but at two bytes each they take 260, so the limit has to be
    // counted in bytes.
    QTest::newRow("umlauts, fewer characters than bytes")
        << QString(130, QChar(0xE4)) << true << false;
    QTest::newRow("fitting name") << QStringLiteral("Cover vorne") << false << false;
    // The longest name that fits: 251 + 4 = 255 bytes. The ending is already typed and must not be
    // counted a second time.
    QTest::newRow("fitting name with .pdf")
        << QString(251, QLatin1Char('a')) + ".pdf" << false << false;
    QTest::newRow("letters, Save greyed, English")
        << QString(300, QLatin1Char('a')) << true << true;
}

void TestCoverPrintWindow::pdfNameTypedTooLongIsExplained()
{
    QFETCH(QString, typed);
    QFETCH(bool, explained);
    QFETCH(bool, english);
    // Declared before the scope guard on purpose. Locals are destroyed in reverse order, so the
    // text provider, which refers to tables, is taken away before tables is gone.
    EnglishTables tables(QStringLiteral("shared"));
    if (english)
        Services::setTextProvider(
            [&tables](int number, const QString &text) { return tables.GetString(number, text); });
    // Runs on every way out of the function, a failed check included, so later tests get the
    // German texts again.
    const auto german = qScopeGuard([] { Services::setTextProvider(nullptr); });
    CoverPrintWorld world;
    frmCoverPrint window;
    QVERIFY(layOut(window, QStringLiteral("CD"), FixtureCover(1), false, 0, "Cover"));
    window.chkFront->setChecked(true);
    QTemporaryDir out;
    bool dialogSeen = false;
    bool shown = false;
    QString reasonText;
    QString inField;
    // cmdPdf->click() does not return while the dialog is open, so the typing is queued beforehand
    // and runs in the dialog's own event loop.
    QTimer::singleShot(0, &window, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Without a QFileDialog in front nothing is touched; dialogSeen stays false and the test
        // fails on it after the click.
        if (!dialog)
            return;
        dialogSeen = true;
        dialog->setDirectory(out.path());
        // fileNameEdit is the name field of Qt's own file dialog. A native dialog has no such
        // child; inField would then stay empty and fail the comparison with typed.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (edit) {
            // Over a name too long, key by key as a user types: presses and
            // releases.
            edit->setText(QString(300, QLatin1Char('z')));
            // With everything selected, the first key replaces the 300 letters. The rows with a
            // fitting name thus start from a name that is too long and show that the explanation
            // goes away again.
            edit->selectAll();
            // Real key events are sent because QLineEdit::setText() does not emit textEdited, as
            // typing does. The character travels as the event's text, so the key code can stay
            // unknown.
            for (const QChar c : typed)
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            inField = edit->text();
        }
        // Read while the dialog is still open, since isVisible() would be false for the label once
        // the dialog is closed.
        if (auto *reason = dialog->findChild<QLabel *>(QStringLiteral("lblNameTooLong"))) {
            shown = reason->isVisible();
            reasonText = reason->text();
        }
        // Ends the dialog as a cancel, which lets cmdPdf->click() return and the checks below run.
        dialog->reject();
    });
    window.cmdPdf->click();

    QVERIFY(dialogSeen);
    QCOMPARE(inField, typed);
    QCOMPARE(shown, explained);
    if (explained)
        QCOMPARE(reasonText,
                 english ? QStringLiteral("The file name is too long: at most 255 bytes are "
                                          "allowed here (umlauts and special characters count "
                                          "more than once).")
                         : QStringLiteral("Der Dateiname ist zu lang: hier sind höchstens 255 "
                                          "Bytes erlaubt (Umlaute und Sonderzeichen zählen "
                                          "mehrfach)."));
    // The explanation in the dialog takes the place of a message box, and the cancelled dialog
    // leaves no file in the folder.
    QVERIFY(world.messages->shown.isEmpty());
    QVERIFY(QDir(out.path()).isEmpty());
}

// Creates the QApplication that the windows need before it runs the slots. The .moc file is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestCoverPrintWindow)
#include "tst_coverprintwindow.moc"
