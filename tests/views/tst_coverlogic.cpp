/*
 * Checks the rules and calculations behind the cover page with plain calls, without a window or a
 * catalogue. Table-driven slots come in pairs: QtTest runs the one ending in _data first, then its
 * partner once per row, and QFETCH picks up the values by column name and type. The two paging
 * tests complement each other: one feeds each result back into the state to walk through a cover,
 * the other checks single steps from a given state. The slots share no data, so their order does
 * not matter.
 */
#include "views/cover/coverlogic.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace CoverLogic;

// The cover page's rules that need no widget: accepted files, sizes,
// fitting, the viewer's zoom, box widths per type and the viewer's paging.
class tst_CoverLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileTypes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::newRow("upper jpg") << "/x/cover.JPG" << "JPG";
        QTest::newRow("mixed gif") << "/x/cover.Gif" << "GIF";
        // The dot is not needed: "coverjpg" ends in jpg and counts as JPG, while "cover.jpeg" two
        // rows up the alphabet of endings gives an empty type.
        QTest::newRow("no dot") << "/x/coverjpg" << "JPG";
        QTest::newRow("jpeg") << "/x/cover.jpeg" << "";
        QTest::newRow("png") << "/x/cover.png" << "";
        QTest::newRow("bmp") << "/x/cover.bmp" << "";
    }
    void fileTypes()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QCOMPARE(fileTypeOf(path), type);
    }

    void decodingDecides()
    {
        QImage pic(8, 6, QImage::Format_RGB32);
        pic.fill(Qt::red);
        QByteArray jpg;
        QBuffer b(&jpg);
        b.open(QIODevice::WriteOnly);
        // The picture is encoded into the byte array in memory, so the test needs no file. A Qt
        // without its JPEG writer would fail here and not in the checks below.
        QVERIFY(pic.save(&b, "JPG"));
        QVERIFY(decodesAs(jpg, QStringLiteral("JPG")));
        // A JPEG named .gif, text named .jpg, and nothing at all.
        QVERIFY(!decodesAs(jpg, QStringLiteral("GIF")));
        // Both conditions must hold: the bytes decode at all, and the format found is the one
        // asked for. Text fails the first, the JPEG asked for as GIF the second.
        QVERIFY(!decodesAs("just some text, not a picture", QStringLiteral("JPG")));
        QVERIFY(!decodesAs(QByteArray(), QStringLiteral("JPG")));
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<double>("kb");
        // The cast is required, because QtTest stops the run when a streamed value's type differs
        // from the column's, and a plain 1536 is an int.
        QTest::newRow("1536") << qint64(1536) << 1.5;
        // A kilobyte is 1024 bytes and the result has two decimals: 1000 / 1024 = 0.9766, which
        // becomes 0.98.
        QTest::newRow("1000") << qint64(1000) << 0.98;
        QTest::newRow("0") << qint64(0) << 0.0;
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(double, kb);
        QCOMPARE(sizeKB(bytes), kb);
    }

    void fit_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("painted");
        // The smaller of the two ratios decides: 2000 / 400 = 5 and 2000 / 300 = 6.67, so the
        // factor is 5 and the result 2000 x 1500. Small pictures are enlarged as well.
        QTest::newRow("landscape") << QSizeF(400, 300) << QSizeF(2000, 1500);
        QTest::newRow("portrait") << QSizeF(300, 400) << QSizeF(1500, 2000);
        QTest::newRow("square") << QSizeF(50, 50) << QSizeF(2000, 2000);
        QTest::newRow("empty") << QSizeF(0, 0) << QSizeF();
    }
    void fit()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, painted);
        QCOMPARE(fitInBox(picture, QSizeF(2000, 2000)), painted);
    }

    void viewerZoom_data()
    {
        QTest::addColumn<QSizeF>("pixels");
        QTest::addColumn<QSizeF>("painted");
        QTest::addColumn<int>("zoom");
        // The area is in twips, the picture in pixels, at 15 twips a pixel. The height limits the
        // square to 6000 twips, which is 400 pixels, and 400 / 300 gives 133 %.
        QTest::newRow("300x300") << QSizeF(300, 300) << QSizeF(6000, 6000) << 133;
        QTest::newRow("1600x400") << QSizeF(1600, 400) << QSizeF(8000, 2000) << 33;
        // A picture without a size gives zoom 0 instead of a division by zero.
        QTest::newRow("empty") << QSizeF(0, 0) << QSizeF() << 0;
    }
    void viewerZoom()
    {
        QFETCH(QSizeF, pixels);
        QFETCH(QSizeF, painted);
        QFETCH(int, zoom);
        const ViewerFit fit = fitViewer(pixels, QSizeF(8000, 6000));
        QCOMPARE(fit.painted, painted);
        QCOMPARE(fit.zoomPercent, zoom);
    }

    void widths_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("sides");
        QTest::addColumn<double>("width");
        // The four boxes take 4 x 1998.75 = 7995 of the 8790 passed in, the three of a DVD 8085.
        // The type is matched without regard to case, and an empty type is laid out like a CD.
        QTest::newRow("CD") << "cd" << QStringList{"Front", "Back", "Inlay", "CD"} << 1998.75;
        QTest::newRow("none") << "" << QStringList{"Front", "Back", "Inlay", "CD"} << 1998.75;
        QTest::newRow("DVD") << "DVD" << QStringList{"Front", "Inlay", "CD"} << 2695.0;
        QTest::newRow("Video") << "video" << QStringList{"Front"} << 8565.0;
    }
    void widths()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, sides);
        QFETCH(double, width);
        const BoxRow row = arrangeBoxes(type, 8790);
        QCOMPARE(row.sides, sides);
        QCOMPARE(row.width, width);
    }

    void captions()
    {
        // Positions count from 0, so position 1 of 3 reads 2/3. With no disc at all the given word
        // takes the place of the numbers.
        QCOMPARE(discCaption(QStringLiteral("CD's"), 1, 3, QStringLiteral("neu")),
                 QStringLiteral("CD's (2/3)"));
        QCOMPARE(discCaption(QStringLiteral("DVD's"), 0, 0, QStringLiteral("neu")),
                 QStringLiteral("DVD's (neu)"));
        QVERIFY(!captionsFor(QStringLiteral("DVD")).backVisible);
        const SideCaptions video = captionsFor(QStringLiteral("Video"));
        QVERIFY(!video.inlayVisible && !video.discVisible);
    }

    // "next" six times on a CD cover with three discs, then the edge rows
    // of the table.
    void pagingNextThroughACdCover()
    {
        // The visibility flags keep their defaults, which leave Back, Inlay and the discs
        // reachable.
        PageState s;
        s.activeSide = Front;
        s.discMaximum = 3;
        QStringList seen;
        for (int i = 0; i < 6; ++i) {
            const PageResult r = page(2, s);
            QVERIFY(r.shown);
            s.activeSide = r.side;
            if (r.side == Disc)
                s.discPosition = r.discPosition;
            seen << (r.side == Disc ? QStringLiteral("CD%1").arg(r.discPosition + 1) : r.side);
        }
        QCOMPARE(seen, (QStringList{"Back", "Inlay", "CD1", "CD2", "CD3", "CD3"}));
    }

    void paging_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("active");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("side");
        QTest::addColumn<int>("newPosition");
        QTest::addColumn<bool>("empty");
        // Requests are 0 first, 1 previous, 2 next and 3 last. A DVD has no back, so next from the
        // front lands on the inlay.
        QTest::newRow("DVD next from front") << "DVD" << "Front" << 0 << 2 << 2 << "Inlay" << 0 << false;
        QTest::newRow("DVD previous from booklet") << "DVD" << "Inlay" << 0 << 2 << 1 << "Front" << 0 << false;
        QTest::newRow("Video next") << "Video" << "Front" << 0 << 0 << 2 << "Front" << 0 << false;
        QTest::newRow("Video last") << "Video" << "Front" << 0 << 0 << 3 << "Front" << 0 << false;
        QTest::newRow("Video previous") << "Video" << "Front" << 0 << 0 << 1 << "Front" << 0 << false;
        QTest::newRow("no disc: last") << "CD" << "Front" << 0 << 0 << 3 << "CD" << 0 << true;
        QTest::newRow("no disc: next from inlay") << "CD" << "Inlay" << 0 << 0 << 2 << "CD" << 0 << true;
        QTest::newRow("previous from first disc") << "CD" << "CD" << 0 << 3 << 1 << "Inlay" << 0 << false;
        QTest::newRow("previous from second disc") << "CD" << "CD" << 1 << 3 << 1 << "CD" << 0 << false;
        // The maximum is the number of discs: with 3 of them the last one is at position 2.
        QTest::newRow("last with discs") << "CD" << "Front" << 0 << 3 << 3 << "CD" << 2 << false;
        QTest::newRow("first") << "CD" << "CD" << 2 << 3 << 0 << "Front" << 0 << false;
    }
    void paging()
    {
        QFETCH(QString, type);
        QFETCH(QString, active);
        QFETCH(int, position);
        QFETCH(int, maximum);
        QFETCH(int, request);
        QFETCH(QString, side);
        QFETCH(int, newPosition);
        QFETCH(bool, empty);
        const SideCaptions c = captionsFor(type);
        PageState s{active, c.backVisible, c.inlayVisible, c.discVisible, position, maximum};
        const PageResult r = page(request, s);
        QVERIFY(r.shown);
        QCOMPARE(r.side, side);
        // Position and empty flag have a meaning for the disc side alone; in the other rows those
        // two columns are just fillers.
        if (side == Disc) {
            QCOMPARE(r.discPosition, newPosition);
            QCOMPARE(r.emptyDisc, empty);
        }
        // An unknown request shows nothing, whatever the state.
        QVERIFY(!page(7, s).shown);
    }

    void sideColumnsComeFromAFixedList()
    {
        // The answer has the column's own spelling, not the caller's. Text that names no picture
        // column comes back empty, and so does CD.
        QCOMPARE(sideColumn(QStringLiteral("front")), QStringLiteral("Front"));
        QCOMPARE(sideColumn(QStringLiteral("INLAY")), QStringLiteral("Inlay"));
        QVERIFY(sideColumn(QStringLiteral("Name = 1; --")).isEmpty());
        QVERIFY(sideColumn(QStringLiteral("CD")).isEmpty());
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included below it;
// without it the meta-object would be missing at link time.
QTEST_MAIN(tst_CoverLogic)
#include "tst_coverlogic.moc"
