// Where the pictures of a cover lie on the print pages: the boxes of every
// cover type on A4 and US Letter, cut lines, disc pages and their scroll
// ranges, the cover name on the inside of a CD front, the preselected page
// and scrolling through the pages.

#include "printing/cover/coverprintlayout.h"

#include <QtTest>

using namespace CoverPrintLayout;

namespace {

// QPageSize is built from its id, so the sizes come from Qt's own table and not from numbers typed
// into the test. A name other than "Letter" falls through to A4, so a misspelt paper name in a
// data row would silently test A4.
QSize paperOf(const QString &name)
{
    return paperTwips(
        QPageSize(name == QLatin1String("Letter") ? QPageSize::Letter : QPageSize::A4));
}

// Builds the common starting point for the tests: front, back and inlay are all present, and the
// caller then changes single fields before calling layOut(). The defaults describe a simple,
// one-sided cover without disc pictures.
Input coverInput(const QString &type, const QString &paper, bool einfach = true,
                 bool twoSided = false, int discs = 0)
{
    Input in;
    in.printType = type;
    in.front = in.back = in.inlay = true;
    for (int i = 0; i < discs; ++i)
        in.discs.append(true);
    // The list ends with one entry for a missing picture, so it is never empty. With discs = 2 it
    // reads true, true, false, and the tests expect two disc boxes from it, not three.
    in.discs.append(false);
    in.bookletHas2Sites = twoSided;
    in.settings.cdFrontEinfachDrucken = einfach;
    in.paper = paperOf(paper);
    in.coverName = QStringLiteral("Greatest Hits");
    return in;
}

// Returns the first box that matches both picture and disc number, or null if the page has none.
// Boxes that are not discs carry disc -1, hence the default. The pointer refers into page.boxes,
// so the page must outlive it and its list must not change meanwhile.
const Box *findBox(const Page &page, Picture picture, int disc = -1)
{
    for (const Box &b : page.boxes) {
        if (b.picture == picture && b.disc == disc)
            return &b;
    }
    return nullptr;
}

// Compares with an absolute tolerance in twips. Places such as 778.975 have no exact binary form,
// and a tolerance relative to the value would be useless where the expected coordinate is 0.
bool near(double a, double b)
{
    return std::abs(a - b) < 0.001;
}

// Ten twips per character and point: simple to reckon with.
double tenPerPoint(const NameFont &font, const QString &text)
{
    // The width is strictly proportional to size and length, so expected results can be worked out
    // by hand: 13 characters at 14 points give 10 * 14 * 13 = 1820.
    return 10.0 * font.pointSize * text.size();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data fills the table for
// the slot of the same name, which then runs once per row. The class has no fields: each test
// builds its own Input and Result, so the tests don't depend on their order.
class TestCoverPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void paperSizes_data();
    void paperSizes();
    void pages_data();
    void pages();
    void boxes_data();
    void boxes();
    void absentPicturesLeaveBoxesBlank();
    void cutLines_data();
    void cutLines();
    void discs_data();
    void discs();
    void coverName_data();
    void coverName();
    void coverNameTooLongForEverySize();
    void preselection_data();
    void preselection();
    void unknownTypeLaysOutNothing();
    void scrollingDiscPages_data();
    void scrollingDiscPages();
    void pageThatFitsDoesNotMove();
};

void TestCoverPrintLayout::paperSizes_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QSize>("twips");
    // A twip is 1/1440 inch. A4 is 210 mm wide, so 210 / 25.4 * 1440 = 11905.5, rounded to 11906;
    // its height of 297 mm gives 16837.8, rounded to 16838.
    QTest::newRow("A4") << "A4" << QSize(11906, 16838);
    // Letter comes out whole: 8.5 * 1440 = 12240 and 11 * 1440 = 15840.
    QTest::newRow("Letter") << "Letter" << QSize(12240, 15840);
}

void TestCoverPrintLayout::paperSizes()
{
    QFETCH(QString, paper);
    QFETCH(QSize, twips);
    QCOMPARE(paperOf(paper), twips);
}

void TestCoverPrintLayout::pages_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("einfach");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<QString>("paper");
    // The length of this string is also the expected number of pages: "LPP" stands for three
    // pages, the first one in landscape.
    QTest::addColumn<QString>("orientations"); // P or L per page
    QTest::addColumn<QSize>("portrait");       // the page size in portrait
    QTest::addColumn<int>("captions");
    QTest::addColumn<bool>("othersEnabled");
    QTest::addColumn<int>("lastOrientation");

    // The page is 444 twips smaller than the paper in both directions: 11906 - 444 = 11462 and
    // 16838 - 444 = 16394. Letter follows the same rule with 12240 - 444 = 11796.
    const QSize a4(11462, 16394);
    const QSize letter(11796, 15396);
    const int p = int(Orientation::Portrait);
    const int l = int(Orientation::Landscape);
    QTest::newRow("CD simple A4") << "CD" << true << false << "A4"
                                  << "PPP" << a4 << int(Captions::Unchanged) << true << p;
    QTest::newRow("CD extended A4") << "CD" << false << false << "A4"
                                    << "LPP" << a4 << int(Captions::CdExtended) << true << p;
    // A two-sided booklet gets the extended pages even though the simple setting is on: the row
    // expects the same result as the extended one above, not the "PPP" of a simple cover.
    QTest::newRow("CD two-sided A4") << "CD" << true << true << "A4"
                                     << "LPP" << a4 << int(Captions::CdExtended) << true << p;
    QTest::newRow("DVD A4") << "DVD" << true << false << "A4"
                            << "LLL" << a4 << int(Captions::Dvd) << true << l;
    // A video has a single page, so the choices for inlay and discs are expected to be disabled.
    // It is the one type in this table for which they are.
    QTest::newRow("Video A4") << "Video" << true << false << "A4"
                              << "L" << a4 << int(Captions::Video) << false << l;
    QTest::newRow("CD extended Letter")
        << "CD" << false << false << "Letter"
        << "LPP" << letter << int(Captions::CdExtended) << true << p;
    QTest::newRow("DVD Letter") << "DVD" << true << false << "Letter"
                                << "LLL" << letter << int(Captions::Dvd) << true << l;
}

void TestCoverPrintLayout::pages()
{
    QFETCH(QString, type);
    QFETCH(bool, einfach);
    QFETCH(bool, twoSided);
    QFETCH(QString, paper);
    QFETCH(QString, orientations);
    QFETCH(QSize, portrait);
    QFETCH(int, captions);
    QFETCH(bool, othersEnabled);
    QFETCH(int, lastOrientation);

    // No disc pictures are passed here, yet CD and DVD rows expect three pages: the disc page
    // exists even when it has nothing to show.
    const Result r = layOut(coverInput(type, paper, einfach, twoSided));
    // This has to come before the loop. A failed QCOMPARE leaves the function, so orientations[k]
    // is never read past its end.
    QCOMPARE(r.pages.size(), orientations.size());
    for (int k = 0; k < r.pages.size(); ++k) {
        const Page &page = r.pages[k];
        const bool landscape = orientations[k] == QLatin1Char('L');
        QCOMPARE(page.orientation, landscape ? Orientation::Landscape : Orientation::Portrait);
        // The table holds the portrait size only; a landscape page must have the same size with
        // width and height swapped, for instance 16394 x 11462 on A4.
        QCOMPARE(page.size, landscape ? portrait.transposed() : portrait);
        QVERIFY(page.hasScrollBars);
        QCOMPARE(page.position, QPointF(0, 0));
    }
    // Enum values travel through the data table as int, so the result is cast to match the column.
    QCOMPARE(int(r.captions), captions);
    QCOMPARE(r.inlayEnabled, othersEnabled);
    QCOMPARE(r.discsEnabled, othersEnabled);
    QCOMPARE(int(r.orientation), lastOrientation);
    QCOMPARE(r.cdCover, type == QLatin1String("CD"));
}

void TestCoverPrintLayout::boxes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("einfach");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("picture");
    // Discs count from 0 here although the row names count from 1, so "disc 2" has the value 1.
    // Pictures that are not discs use -1, the value findBox() expects for them.
    QTest::addColumn<int>("disc");
    QTest::addColumn<QRectF>("rect");

    const int front = int(Picture::Front);
    const int back = int(Picture::Back);
    const int inlay = int(Picture::Inlay);
    const int disc = int(Picture::Disc);
    // The worked example on A4.
    QTest::newRow("A4 simple front")
        << "CD" << true << false << "A4" << 0 << front << -1 << QRectF(2301, 1200, 6860, 6804);
    // Front and back are stacked with a gap of 500 twips and centred together. 6804 + 500 + 6690 =
    // 13994, which leaves (16394 - 13994) / 2 = 1200 above the front; the back then starts at 1200
    // + 6804 + 500 = 8504. Each is centred sideways by itself: (11462 - 8562) / 2 = 1450.
    QTest::newRow("A4 simple back")
        << "CD" << true << false << "A4" << 0 << back << -1 << QRectF(1450, 8504, 8562, 6690);
    // The inlay has its page to itself and is centred both ways: (11462 - 6860) / 2 = 2301 and
    // (16394 - 6804) / 2 = 4795.
    QTest::newRow("A4 simple inlay")
        << "CD" << true << false << "A4" << 1 << inlay << -1 << QRectF(2301, 4795, 6860, 6804);
    // On the landscape page, room is kept for two halves of 6860 twips each. The pair starts at
    // (16394 - 13720) / 2 = 1337, and the front takes the right half, at 1337 + 6860 = 8197.
    QTest::newRow("A4 extended front")
        << "CD" << false << false << "A4" << 0 << front << -1 << QRectF(8197, 2329, 6860, 6804);
    // A two-sided picture fills both halves, so it starts at 1337 and is twice as wide as the
    // one-sided front, while height and top stay the same.
    QTest::newRow("A4 two-sided front")
        << "CD" << true << true << "A4" << 0 << front << -1 << QRectF(1337, 2329, 13720, 6804);
    QTest::newRow("A4 extended back")
        << "CD" << false << false << "A4" << 1 << back << -1 << QRectF(1450, 1200, 8562, 6690);
    // The back above starts at the same 1200 as a simple front and ends at 1200 + 6690 = 7890. The
    // inlay follows after 443 twips, not after the 500 used between a simple front and back;
    // Letter has the same 443.
    QTest::newRow("A4 extended inlay")
        << "CD" << false << false << "A4" << 1 << inlay << -1 << QRectF(2301, 8333, 6860, 6804);
    QTest::newRow("A4 CD disc 1") << "CD" << true << false << "A4" << 2 << disc << 0
                                  << QRectF(2466.5, 778.975, 6634, 6634);
    QTest::newRow("A4 CD disc 2") << "CD" << true << false << "A4" << 2 << disc << 1
                                  << QRectF(2466.5, 9198.925, 6634, 6634);
    // The wrap is centred on the landscape page: (16394 - 15479) / 2 = 457.5 and (11462 - 10433) /
    // 2 = 514.5. Halves of a twip are kept, so the rectangles must stay floating point.
    QTest::newRow("A4 DVD wrap") << "DVD" << true << false << "A4" << 0 << front << -1
                                 << QRectF(457.5, 514.5, 15479, 10433);
    QTest::newRow("A4 DVD booklet")
        << "DVD" << true << false << "A4" << 1 << inlay << -1 << QRectF(4795, 628, 6804, 10206);
    // The booklet doubles from 6804 to 13608 and stays centred: (16394 - 13608) / 2 = 1393. Unlike
    // the CD front, a one-sided DVD booklet sits in the middle of the page and not in the right
    // half.
    QTest::newRow("A4 DVD two-sided booklet")
        << "DVD" << true << true << "A4" << 1 << inlay << -1 << QRectF(1393, 628, 13608, 10206);
    // DVD discs lie side by side on a landscape page, with the same 778.975 and 9198.925 that CD
    // discs have from top to bottom, here used as x.
    QTest::newRow("A4 DVD disc 1")
        << "DVD" << true << false << "A4" << 2 << disc << 0 << QRectF(778.975, 2361.5, 6634, 6634);
    QTest::newRow("A4 DVD disc 2")
        << "DVD" << true << false << "A4" << 2 << disc << 1 << QRectF(9198.925, 2361.5, 6634, 6634);
    QTest::newRow("A4 video wrap") << "Video" << true << false << "A4" << 0 << front << -1
                                   << QRectF(712.5, 344.5, 14969, 10773);
    // The same on US Letter (12240 x 15840 twips).
    QTest::newRow("Letter simple front")
        << "CD" << true << false << "Letter" << 0 << front << -1 << QRectF(2468, 701, 6860, 6804);
    QTest::newRow("Letter simple back")
        << "CD" << true << false << "Letter" << 0 << back << -1 << QRectF(1617, 8005, 8562, 6690);
    QTest::newRow("Letter simple inlay")
        << "CD" << true << false << "Letter" << 1 << inlay << -1 << QRectF(2468, 4296, 6860, 6804);
    QTest::newRow("Letter extended front")
        << "CD" << false << false << "Letter" << 0 << front << -1 << QRectF(7698, 2496, 6860, 6804);
    QTest::newRow("Letter two-sided front")
        << "CD" << true << true << "Letter" << 0 << front << -1 << QRectF(838, 2496, 13720, 6804);
    QTest::newRow("Letter extended back")
        << "CD" << false << false << "Letter" << 1 << back << -1 << QRectF(1617, 701, 8562, 6690);
    QTest::newRow("Letter extended inlay")
        << "CD" << false << false << "Letter" << 1 << inlay << -1 << QRectF(2468, 7834, 6860, 6804);
    // CD discs don't move with the paper: this is the same rectangle as for disc 2 on A4.
    QTest::newRow("Letter CD disc 2") << "CD" << false << false << "Letter" << 2 << disc << 1
                                      << QRectF(2466.5, 9198.925, 6634, 6634);
    // The wrap is wider than the page here, so centring gives a negative left edge: (15396 -
    // 15479) / 2 = -41.5. The box is expected to keep its full size and overhang on both sides,
    // not to be shrunk or moved to 0.
    QTest::newRow("Letter DVD wrap") << "DVD" << true << false << "Letter" << 0 << front << -1
                                     << QRectF(-41.5, 681.5, 15479, 10433);
    QTest::newRow("Letter DVD booklet")
        << "DVD" << true << false << "Letter" << 1 << inlay << -1 << QRectF(4296, 795, 6804, 10206);
    QTest::newRow("Letter DVD two-sided booklet")
        << "DVD" << true << true << "Letter" << 1 << inlay << -1 << QRectF(894, 795, 13608, 10206);
    QTest::newRow("Letter DVD disc 1") << "DVD" << true << false << "Letter" << 2 << disc << 0
                                       << QRectF(778.975, 2695.5, 6634, 6634);
    QTest::newRow("Letter video wrap") << "Video" << true << false << "Letter" << 0 << front << -1
                                       << QRectF(213.5, 511.5, 14969, 10773);
}

void TestCoverPrintLayout::boxes()
{
    QFETCH(QString, type);
    QFETCH(bool, einfach);
    QFETCH(bool, twoSided);
    QFETCH(QString, paper);
    QFETCH(int, page);
    QFETCH(int, picture);
    QFETCH(int, disc);
    QFETCH(QRectF, rect);

    // Two discs are passed so that both places on the disc page are filled for the disc rows; the
    // other rows are unaffected by them.
    const Result r = layOut(coverInput(type, paper, einfach, twoSided, 2));
    // Both this check and the one for a null box end the test on failure, so neither the page
    // index nor the pointer is used when it is invalid.
    QVERIFY(page < r.pages.size());
    const Box *box = findBox(r.pages[page], Picture(picture), disc);
    QVERIFY(box);
    QVERIFY2(near(box->rect.x(), rect.x()) && near(box->rect.y(), rect.y()) &&
                 near(box->rect.width(), rect.width()) && near(box->rect.height(), rect.height()),
             qPrintable(QStringLiteral("got %1,%2 %3x%4")
                            .arg(box->rect.x())
                            .arg(box->rect.y())
                            .arg(box->rect.width())
                            .arg(box->rect.height())));
    // A picture lies in one box of one page only.
    int count = 0;
    // The sum rises by one for each page that holds the picture, so a picture repeated on another
    // page would give 2.
    for (const Page &p : r.pages)
        count += findBox(p, Picture(picture), disc) ? 1 : 0;
    QCOMPARE(count, 1);
}

void TestCoverPrintLayout::absentPicturesLeaveBoxesBlank()
{
    Input in = coverInput(QStringLiteral("CD"), QStringLiteral("A4"), false, false, 2);
    in.front = false;
    in.back = false;
    // The second disc has a picture but the first has none. This is the case that decides whether
    // any disc is drawn.
    in.discs = {false, true, false};
    in.settings.printCutLines = true;
    in.settings.printCoverName = true;
    const Result r = layOut(in);
    // No front: page 0 stays empty, without cut lines or name.
    QVERIFY(r.pages[0].boxes.isEmpty());
    QVERIFY(r.pages[0].cutLines.isEmpty());
    QVERIFY(!r.pages[0].name);
    // Page 1 of an extended cover normally holds back and inlay. With the back missing only the
    // inlay remains, and the cut lines follow the boxes: one box, one outline.
    QCOMPARE(r.pages[1].boxes.size(), 1);
    QCOMPARE(r.pages[1].cutLines.size(), 1);
    // Without a first disc picture no disc is drawn at all.
    QVERIFY(r.pages[2].boxes.isEmpty());
}

void TestCoverPrintLayout::cutLines_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("einfach");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<bool>("option");
    QTest::addColumn<QList<QRectF>>("page0");
    QTest::addColumn<QList<QRectF>>("page1");

    // These are the same rectangles as in boxes_data(), since an outline runs exactly along the
    // edge of its picture. The order inside each list matters too, because the lists are compared
    // element by element.
    const QRectF front(2301, 1200, 6860, 6804);
    const QRectF back(1450, 8504, 8562, 6690);
    const QRectF inlay(2301, 4795, 6860, 6804);
    const QRectF bothHalves(1337, 2329, 13720, 6804);
    QTest::newRow("simple") << "CD" << true << false << true << QList<QRectF>{front, back}
                            << QList<QRectF>{inlay};
    QTest::newRow("simple without option")
        << "CD" << true << false << false << QList<QRectF>{} << QList<QRectF>{};
    // One outline over the inside and the front, for both kinds of front.
    QTest::newRow("extended") << "CD" << false << false << true << QList<QRectF>{bothHalves}
                              << QList<QRectF>{QRectF(1450, 1200, 8562, 6690),
                                               QRectF(2301, 8333, 6860, 6804)};
    QTest::newRow("two-sided") << "CD" << true << true << true << QList<QRectF>{bothHalves}
                               << QList<QRectF>{QRectF(1450, 1200, 8562, 6690),
                                                QRectF(2301, 8333, 6860, 6804)};
    QTest::newRow("extended without option")
        << "CD" << false << false << false << QList<QRectF>{} << QList<QRectF>{};
    QTest::newRow("DVD") << "DVD" << true << false << true
                         << QList<QRectF>{QRectF(457.5, 514.5, 15479, 10433)}
                         << QList<QRectF>{QRectF(4795, 628, 6804, 10206)};
    // A video has no second page; its empty list for page1 is not compared at all.
    QTest::newRow("video") << "Video" << true << false << true
                           << QList<QRectF>{QRectF(712.5, 344.5, 14969, 10773)} << QList<QRectF>{};
}

void TestCoverPrintLayout::cutLines()
{
    QFETCH(QString, type);
    QFETCH(bool, einfach);
    QFETCH(bool, twoSided);
    QFETCH(bool, option);
    QFETCH(QList<QRectF>, page0);
    QFETCH(QList<QRectF>, page1);

    // Three discs give CD and DVD a second disc page, so the loop at the end looks at pages 2 and
    // 3.
    Input in = coverInput(type, QStringLiteral("A4"), einfach, twoSided, 3);
    in.settings.printCutLines = option;
    const Result r = layOut(in);
    QCOMPARE(r.pages[0].cutLines, page0);
    // Guards the access for the video row, which has page 0 only.
    if (r.pages.size() > 1)
        QCOMPARE(r.pages[1].cutLines, page1);
    // Discs never get cut lines.
    for (int k = 2; k < r.pages.size(); ++k)
        QVERIFY(r.pages[k].cutLines.isEmpty());
}

void TestCoverPrintLayout::discs_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QList<int>>("discsPerPage"); // from page 2 on
    QTest::addColumn<int>("hMax");                // of page 2
    QTest::addColumn<int>("vMax");
    QTest::addColumn<QList<QPointF>>("positions"); // of pages 2 and up

    // Disc pages lie in a row with a gap of 250 twips, so each starts 16394 + 250 = 16644 after
    // the one before. Both steps are equal because the long side of A4 counts in both cases: the
    // height of a portrait CD page and the width of a landscape DVD page.
    const double cdStep = 16394 + 250;
    const double dvdStep = 16394 + 250;
    // Two discs fit on a page and an odd one takes a page of its own, so 0, 1 and 2 discs need one
    // disc page, 3 need two and 5 need three. With pages 0 and 1 in front, that makes 3, 4 and 5
    // pages.
    QTest::newRow("CD 0") << "CD" << 0 << 3 << QList<int>{0} << 5 << 5
                          << QList<QPointF>{QPointF(0, 0)};
    QTest::newRow("CD 1") << "CD" << 1 << 3 << QList<int>{1} << 5 << 5
                          << QList<QPointF>{QPointF(0, 0)};
    QTest::newRow("CD 2") << "CD" << 2 << 3 << QList<int>{2} << 5 << 5
                          << QList<QPointF>{QPointF(0, 0)};
    // The scroll range grows by 5 per disc page in the direction in which the pages are lined up:
    // vertically for CDs, so 2 pages give 10 and 3 give 15. The other direction stays at 5.
    QTest::newRow("CD 3") << "CD" << 3 << 4 << QList<int>{2, 1} << 5 << 10
                          << QList<QPointF>{QPointF(0, 0), QPointF(0, cdStep)};
    QTest::newRow("CD 5") << "CD" << 5 << 5 << QList<int>{2, 2, 1} << 5 << 15
                          << QList<QPointF>{QPointF(0, 0), QPointF(0, cdStep),
                                            QPointF(0, 2 * cdStep)};
    QTest::newRow("DVD 0") << "DVD" << 0 << 3 << QList<int>{0} << 5 << 5
                           << QList<QPointF>{QPointF(0, 0)};
    QTest::newRow("DVD 1") << "DVD" << 1 << 3 << QList<int>{1} << 5 << 5
                           << QList<QPointF>{QPointF(0, 0)};
    // For DVDs the roles are swapped: the pages stand side by side, so the horizontal range grows
    // and the vertical one stays at 5.
    QTest::newRow("DVD 3") << "DVD" << 3 << 4 << QList<int>{2, 1} << 10 << 5
                           << QList<QPointF>{QPointF(0, 0), QPointF(dvdStep, 0)};
    QTest::newRow("DVD 5") << "DVD" << 5 << 5 << QList<int>{2, 2, 1} << 15 << 5
                           << QList<QPointF>{QPointF(0, 0), QPointF(dvdStep, 0),
                                             QPointF(2 * dvdStep, 0)};
}

void TestCoverPrintLayout::discs()
{
    QFETCH(QString, type);
    QFETCH(int, count);
    QFETCH(int, pages);
    QFETCH(QList<int>, discsPerPage);
    QFETCH(int, hMax);
    QFETCH(int, vMax);
    QFETCH(QList<QPointF>, positions);

    const Result r = layOut(coverInput(type, QStringLiteral("A4"), true, false, count));
    QCOMPARE(r.pages.size(), pages);
    for (int k = 2; k < r.pages.size(); ++k) {
        const Page &page = r.pages[k];
        QCOMPARE(page.boxes.size(), discsPerPage[k - 2]);
        QCOMPARE(page.position, positions[k - 2]);
        QCOMPARE(page.size, r.pages[2].size);
        QCOMPARE(page.orientation, r.pages[2].orientation);
        // Only the first disc page has scroll bars; they serve the whole row, which is why its
        // range covers the later pages as well.
        QCOMPARE(page.hasScrollBars, k == 2);
        // Odd discs at position 1, even ones at position 2: the same places
        // on every disc page.
        for (int i = 0; i < page.boxes.size(); ++i) {
            // Disc numbers run on across pages: the first box on page 3 is 2 * (3 - 2) + 0 = 2,
            // the third disc.
            QCOMPARE(page.boxes[i].disc, 2 * (k - 2) + i);
            // The rectangle is relative to its own page, so it must equal that of page 2. The
            // lookup on page 2 finds both discs whenever a later disc page exists, because a page
            // is filled before the next one is started.
            QCOMPARE(page.boxes[i].rect, findBox(r.pages[2], Picture::Disc, i)->rect);
        }
    }
    QCOMPARE(r.pages[2].hScrollMax, hMax);
    QCOMPARE(r.pages[2].vScrollMax, vMax);
}

void TestCoverPrintLayout::coverName_data()
{
    QTest::addColumn<bool>("einfach");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<bool>("option");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size"); // 0: no name
    QTest::addColumn<double>("left");

    // 13 characters at 14 points: 1820 twips wide, centred on the inside
    // half (its middle at 8197 - 3430 = 4767).
    QTest::newRow("fits") << false << false << true << "Greatest Hits" << 14 << 4767.0 - 910;
    // 50 characters: 14 points give 7000 twips, 13 points 6500 (< 6560).
    QTest::newRow("shrinks one point")
        << false << false << true << QString(50, QLatin1Char('x')) << 13 << 4767.0 - 3250;
    // 6560 twips exactly is too wide still: 41 characters at 16 points.
    QTest::newRow("limit is exclusive")
        << false << false << true << QString(41, QLatin1Char('y')) << 15 << 4767.0 - 3075;
    // These three rows expect no name for different reasons: the option is off, the picture covers
    // both halves, or a simple front has no inside half to write on.
    QTest::newRow("option off") << false << false << false << "Greatest Hits" << 0 << 0.0;
    QTest::newRow("two-sided front") << true << true << true << "Greatest Hits" << 0 << 0.0;
    QTest::newRow("simple front") << true << false << true << "Greatest Hits" << 0 << 0.0;
}

void TestCoverPrintLayout::coverName()
{
    QFETCH(bool, einfach);
    QFETCH(bool, twoSided);
    QFETCH(bool, option);
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(double, left);

    Input in = coverInput(QStringLiteral("CD"), QStringLiteral("A4"), einfach, twoSided);
    in.coverName = name;
    in.settings.printCoverName = option;
    // Only the row made of 'y' starts at 16 points, where 41 characters are exactly 41 * 10 * 16 =
    // 6560 twips wide. At 15 points they are 6150 wide, which is below the limit, and half of that
    // is the 3075 in the table.
    in.settings.coverFontSize = name.startsWith(QLatin1Char('y')) ? 16 : 14;
    in.settings.coverFontName = QStringLiteral("DejaVu Sans");
    in.settings.coverFontBold = true;
    // Replaces the real font measure, so the expected sizes don't depend on the fonts installed on
    // the machine.
    in.measure = tenPerPoint;
    const Result r = layOut(in);
    // Whatever the row, the name may appear on page 0 only.
    for (int k = 1; k < r.pages.size(); ++k)
        QVERIFY(!r.pages[k].name);
    if (size == 0) {
        QVERIFY(!r.pages[0].name);
        return;
    }
    QVERIFY(r.pages[0].name);
    const CoverName &written = *r.pages[0].name;
    QCOMPARE(written.text, name);
    QCOMPARE(written.font.pointSize, size);
    QCOMPARE(written.font.name, QStringLiteral("DejaVu Sans"));
    QVERIFY(written.font.bold);
    QVERIFY(!written.font.italic);
    // The top is 1400 twips below the upper edge of the inside half: 2329 + 1400 = 3729. It stays
    // there for each font size; only the left edge depends on the width.
    QCOMPARE(written.topLeft, QPointF(left, 3729));
    QVERIFY(!written.clip);
}

// Mend: the font stops at one point; a name still too wide is cut off at
// the inside half instead of the size going below one point.
void TestCoverPrintLayout::coverNameTooLongForEverySize()
{
    Input in = coverInput(QStringLiteral("CD"), QStringLiteral("A4"), false, false);
    in.settings.printCoverName = true;
    // 700 characters are still 700 * 10 * 1 = 7000 twips wide at one point, above the limit of
    // 6560, so no size can fit.
    in.coverName = QString(700, QLatin1Char('W'));
    QList<int> tried;
    // Records each size that is tried, which shows how the search runs and not just where it ends.
    // The lambda holds a reference to the local list, so it must not be called after this function
    // has returned.
    in.measure = [&tried](const NameFont &font, const QString &text) {
        tried << font.pointSize;
        return tenPerPoint(font, text);
    };
    const Result r = layOut(in);
    QVERIFY(r.pages[0].name);
    const CoverName &name = *r.pages[0].name;
    QCOMPARE(name.font.pointSize, 1);
    // Fourteen measurements ending at 1 mean one try for each size from 14 down to 1. The font
    // size is not set in this test, so the search starts from the default of the settings.
    QCOMPARE(tried.size(), 14);
    QCOMPARE(tried.last(), 1);
    QVERIFY(name.clip);
    QCOMPARE(*name.clip, QRectF(1337, 2329, 6860, 6804));
    // A name that is cut off starts at a margin of 150 twips and is not centred, as centring would
    // hide its beginning. The same margin on both sides explains the limit: 6860 - 2 * 150 = 6560.
    QCOMPARE(name.topLeft, QPointF(1337 + 150, 3729));

    // The same with the real font measure: it ends as well.
    in.measure = nullptr;
    in.settings.coverFontName = QStringLiteral("DejaVu Sans");
    // The text is long enough not to depend on the exact font: even at 3 twips per character it
    // would be 9000 wide, well over 6560.
    in.coverName = QString(3000, QLatin1Char('W'));
    const Result real = layOut(in);
    QCOMPARE(real.pages[0].name->font.pointSize, 1);
    QVERIFY(real.pages[0].name->clip);
    // A font size of 0 is taken as one point.
    in.settings.coverFontSize = 0;
    // A short text fits at one point, so this case shows that the size is raised to 1 without the
    // name being cut off.
    in.coverName = QStringLiteral("Short");
    const Result zero = layOut(in);
    QCOMPARE(zero.pages[0].name->font.pointSize, 1);
    QVERIFY(!zero.pages[0].name->clip);
}

void TestCoverPrintLayout::preselection_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("einfach");
    QTest::addColumn<bool>("twoSided");
    QTest::addColumn<int>("preselect");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("ticked"); // -1: nothing

    const int front = int(View::Front);
    const int inlay = int(View::Inlay);
    const int discs = int(View::Discs);
    // Values outside 1 to 4 show the front but tick nothing, which sets them apart from an
    // explicit 1, where the front is shown and ticked.
    QTest::newRow("none") << "CD" << true << false << 0 << front << -1;
    QTest::newRow("out of range") << "CD" << true << false << 7 << front << -1;
    QTest::newRow("front") << "CD" << true << false << 1 << front << front;
    // The back has no view of its own. It leads to the page it is printed on: page 0 next to a
    // simple front, page 1 above the inlay for an extended or two-sided cover.
    QTest::newRow("back simple") << "CD" << true << false << 2 << front << front;
    QTest::newRow("back extended") << "CD" << false << false << 2 << inlay << inlay;
    QTest::newRow("back two-sided") << "CD" << true << true << 2 << inlay << inlay;
    QTest::newRow("inlay") << "CD" << true << false << 3 << inlay << inlay;
    QTest::newRow("discs") << "CD" << true << false << 4 << discs << discs;
    QTest::newRow("DVD back") << "DVD" << true << false << 2 << front << front;
    // The setting for simple fronts decides this for a DVD as well, although its pages are the
    // same either way.
    QTest::newRow("DVD back extended") << "DVD" << false << false << 2 << inlay << inlay;
    QTest::newRow("DVD discs") << "DVD" << true << false << 4 << discs << discs;
    // Mend: a page the type lacks gives way to page 0.
    QTest::newRow("video front") << "Video" << true << false << 1 << front << front;
    QTest::newRow("video back extended") << "Video" << false << false << 2 << front << front;
    QTest::newRow("video inlay") << "Video" << true << false << 3 << front << front;
    QTest::newRow("video discs") << "Video" << true << false << 4 << front << front;
    QTest::newRow("unknown type discs") << "Tape" << true << false << 4 << front << front;
}

void TestCoverPrintLayout::preselection()
{
    QFETCH(QString, type);
    QFETCH(bool, einfach);
    QFETCH(bool, twoSided);
    QFETCH(int, preselect);
    QFETCH(int, view);
    QFETCH(int, ticked);

    Input in = coverInput(type, QStringLiteral("A4"), einfach, twoSided);
    in.preselectCover = preselect;
    const Result r = layOut(in);
    QCOMPARE(int(r.view), view);
    // Checked before the value is read, since an empty optional must not be dereferenced.
    QCOMPARE(r.ticked.has_value(), ticked >= 0);
    if (ticked >= 0)
        QCOMPARE(int(*r.ticked), ticked);
    // The view doubles as a page index, so it must name a page that exists. This matters for a
    // video and for unknown types, which have a single page.
    QVERIFY(int(r.view) < r.pages.size());
}

void TestCoverPrintLayout::unknownTypeLaysOutNothing()
{
    // Lower-case "cd" belongs here because types are compared with regard to case; the empty
    // string shows that a missing type is treated the same way.
    for (const QString &type : {QStringLiteral("cd"), QStringLiteral("Tape"), QString()}) {
        Input in = coverInput(type, QStringLiteral("A4"), false, true, 3);
        in.orientation = Orientation::Landscape;
        const Result r = layOut(in);
        QCOMPARE(r.pages.size(), 1);
        // The page keeps a fixed size and ignores the paper: a known type on A4 would have 11462 x
        // 16394 or the same turned round.
        QCOMPARE(r.pages[0].size, QSize(11460, 14636));
        QVERIFY(r.pages[0].boxes.isEmpty());
        QCOMPARE(r.captions, Captions::Unchanged);
        QVERIFY(r.inlayEnabled && r.discsEnabled);
        QVERIFY(!r.cdCover);
        // The input asked for a two-sided booklet, but the result drops that for an unknown type,
        // whereas the orientation passed in is handed through unchanged.
        QVERIFY(!r.bookletHas2Sites);
        QCOMPARE(r.orientation, Orientation::Landscape);
        QCOMPARE(r.sizes.dvdBookletWidth, 6804);
    }
}

void TestCoverPrintLayout::scrollingDiscPages_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<QPointF>>("discPages"); // pages 2 and 3 afterwards

    // Four CDs: pages 2 and 3 one below the other; the vertical bar of page
    // 2 runs through both (maximum 10): at 10 the far edge of page 3 meets
    // the viewport's bottom.
    const double cdEnd = -(16394.0 * 2 - (7755 - 250 * 2 + 250));
    // In numbers: 32788 - 7505 = 25283, so page 2 ends at -25283 and page 3 at -25283 + 16644 =
    // -8639. The lower edge of page 3 is then at -8639 + 16394 = 7755, the height of the viewport.
    QTest::newRow("CD down to the end")
        << "CD" << false << 10
        << QList<QPointF>{QPointF(0, cdEnd), QPointF(0, cdEnd + 16394 + 250)};
    // The movement is linear: 5 of 10 gives half the way, -12641.5, and the distance of 16644
    // between the two pages is kept.
    QTest::newRow("CD halfway") << "CD" << false << 5
                                << QList<QPointF>{QPointF(0, cdEnd / 2),
                                                  QPointF(0, cdEnd / 2 + 16394 + 250)};
    // Only page 2 follows the horizontal bar (2 twips on A4).
    QTest::newRow("CD sideways") << "CD" << true << 5
                                 << QList<QPointF>{QPointF(-2, 0), QPointF(0, 16644)};
    // Four DVDs: side by side; the horizontal bar moves the row.
    const double dvdEnd = -(16394.0 * 2 - (11460 - 250 * 2 + 250));
    // The same sum with the viewport's width: 32788 - 11210 = 21578 puts page 3 at -21578 + 16644
    // = -4934, and its right edge at -4934 + 16394 = 11460.
    QTest::newRow("DVD to the right end")
        << "DVD" << true << 10 << QList<QPointF>{QPointF(dvdEnd, 0), QPointF(dvdEnd + 16644, 0)};
    // The vertical bar moves both together.
    QTest::newRow("DVD down") << "DVD" << false << 5
                              << QList<QPointF>{QPointF(0, -(11462.0 - 7755)),
                                                QPointF(16644, -(11462.0 - 7755))};
}

void TestCoverPrintLayout::scrollingDiscPages()
{
    QFETCH(QString, type);
    QFETCH(bool, horizontal);
    QFETCH(int, value);
    QFETCH(QList<QPointF>, discPages);

    const Result r = layOut(coverInput(type, QStringLiteral("A4"), true, false, 4));
    // Four discs give exactly two disc pages. The table describes pages 2 and 3, so both must
    // exist before their positions are read.
    QCOMPARE(r.pages.size(), 4);
    // The positions are a copy that the scroll functions change in place; the layout itself is
    // passed along and stays as it was.
    QList<QPointF> positions;
    for (const Page &p : r.pages)
        positions << p.position;
    const Page &p2 = r.pages[2];
    if (horizontal)
        scrollHorizontally(r, positions, 2, value, p2.hScrollMax, true);
    else
        scrollVertically(r, positions, 2, value, p2.vScrollMax, true);
    for (int k = 0; k < 2; ++k) {
        QVERIFY2(near(positions[2 + k].x(), discPages[k].x()) &&
                     near(positions[2 + k].y(), discPages[k].y()),
                 qPrintable(QStringLiteral("page %1 at %2,%3")
                                .arg(2 + k)
                                .arg(positions[2 + k].x())
                                .arg(positions[2 + k].y())));
    }
    // Pages 0 and 1 stay where they were.
    QCOMPARE(positions[0], QPointF(0, 0));
    QCOMPARE(positions[1], QPointF(0, 0));
}

void TestCoverPrintLayout::pageThatFitsDoesNotMove()
{
    // A5 in portrait is narrower than the viewport: no sideways range.
    Input in = coverInput(QStringLiteral("CD"), QStringLiteral("A4"));
    // Replaces the A4 paper from coverInput(). A5 is 148 mm wide, about 8391 twips, and less 444
    // that is well under the viewport's width of 11460.
    in.paper = paperTwips(QPageSize(QPageSize::A5));
    const Result r = layOut(in);
    QCOMPARE(r.pages[0].hScrollMax, 0);
    QCOMPARE(r.pages[0].vScrollMax, 5);
    // One entry per page: a CD without disc pictures has three pages. All start at the origin.
    QList<QPointF> positions{QPointF(), QPointF(), QPointF()};
    // The bar is given a range of 5 although the page has none, so this shows that the function
    // itself leaves a page alone that fits, whatever value arrives.
    scrollHorizontally(r, positions, 0, 3, 5, false);
    QCOMPARE(positions[0], QPointF(0, 0));
    scrollVertically(r, positions, 0, 5, 5, false);
    // At the end of the range the page has moved up by just the part that does not fit, so its
    // lower edge meets the bottom of the viewport at 7755.
    QCOMPARE(positions[0], QPointF(0, -(r.pages[0].size.height() - 7755.0)));

    // A6 in landscape is lower than the viewport as well.
    in.printType = QStringLiteral("Video");
    // A6 is 105 x 148 mm. Turned to landscape and less the 444 twips it is about 7947 x 5509,
    // smaller than the viewport of 11460 x 7755 in both directions, so neither bar gets a range.
    in.paper = paperTwips(QPageSize(QPageSize::A6));
    const Result video = layOut(in);
    QCOMPARE(video.pages[0].vScrollMax, 0);
    QCOMPARE(video.pages[0].hScrollMax, 0);
}

// This macro supplies main() and creates the application object, which Qt needs before fonts can
// be measured, as the test with the real measure does. The moc file is included below because the
// class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestCoverPrintLayout)
#include "tst_coverprintlayout.moc"
