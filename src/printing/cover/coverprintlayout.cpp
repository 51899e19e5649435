/*
 * Works out, in twips, where each picture, cut line and the cover name lie on the pages of a cover
 * print, without drawing anything. layOut hands the input to a Builder, which picks the
 * arrangement by print type, sizes the pages, places the boxes and last chooses the page to show.
 * Page 0 takes the front, page 1 the inlay, and discs start on page 2; the extended CD layout also
 * puts the back on page 1. The scroll functions then move page positions for a finished layout,
 * and paperTwips and nameFont convert paper and font sizes to the same unit.
 */
#include "printing/cover/coverprintlayout.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

namespace CoverPrintLayout {

namespace {

// The smallest size the cover name shrinks to.
constexpr int SmallestNameSize = 1;
// The name keeps this much of the inside half free, half on each side.
constexpr int NameSideRoom = 300;
// The name's top lies this far below the front's top edge.
constexpr int NameTop = 1400;
// Distance between the front and the back in simple mode, halved.
constexpr int HalfGap = 250;

// Builds one Result step by step. The orientation in r is working state: sizePage reads it, so
// each layout sets it before sizing a page, and a page must exist before anything is put on it.
class Builder
{
public:
    explicit Builder(const Input &input) : in(input)
    {
        // A copy, since the DVD layout may widen the booklet in it while the input stays as it
        // was.
        r.sizes = input.sizes;
        r.orientation = input.orientation;
        r.pages.append(defaultPage());
    }

    Result run()
    {
        // The comparison is exact, case included. Any other type keeps the single default page
        // without boxes.
        if (in.printType == QLatin1String("CD"))
            layOutCd();
        else if (in.printType == QLatin1String("DVD"))
            layOutDvd();
        else if (in.printType == QLatin1String("Video"))
            layOutVideo();
        // Comes last because it checks the finished page count and which views are enabled.
        preselect();
        return r;
    }

private:
    const Input &in;
    Result r;

    QSize pageSize(Orientation o) const
    {
        // The paper is expected upright. With landscape the margin is taken off first and the
        // sides are swapped afterwards.
        const int w = in.paper.width() - PaperMargin;
        const int h = in.paper.height() - PaperMargin;
        return o == Orientation::Portrait ? QSize(w, h) : QSize(h, w);
    }

    // Creates page k when missing and sizes it to the paper in the current
    // orientation.
    void sizePage(int k)
    {
        // Fills any gap before k with default pages, so indexing below is valid; a page that
        // exists is only resized and keeps its boxes.
        while (r.pages.size() <= k)
            r.pages.append(defaultPage());
        Page &p = r.pages[k];
        p.orientation = r.orientation;
        p.size = pageSize(r.orientation);
        p.hasScrollBars = true;
        // A maximum of 0 means that the page fits the viewport in this direction and has nothing
        // to scroll.
        p.hScrollMax = p.size.width() <= ViewportWidth ? 0 : ScrollSteps;
        p.vScrollMax = p.size.height() <= ViewportHeight ? 0 : ScrollSteps;
    }

    void put(int page, Picture picture, const QRectF &rect, int disc = -1)
    {
        r.pages[page].boxes.append(Box{picture, disc, rect});
        // Discs get no outline; the other pictures are cut along their own box.
        if (in.settings.printCutLines && picture != Picture::Disc)
            r.pages[page].cutLines.append(rect);
    }

    void layOutCd()
    {
        const BoxSizes &s = r.sizes;
        r.cdCover = true;
        // A booklet of two pages does not fit the simple layout, so it forces the extended one
        // whatever the setting says.
        const bool extended = in.bookletHas2Sites || !in.settings.cdFrontEinfachDrucken;
        if (!extended) {
            r.orientation = Orientation::Portrait;
            for (int k = 0; k < 3; ++k)
                sizePage(k);
            const double w = r.pages[0].size.width();
            const double h = r.pages[0].size.height();
            // Front and back are centred as one block. Moving the front up and the back down by
            // 250 each leaves 500 twips between them and keeps the block in the middle.
            const double top = (h - (s.cdFrontHeight + s.cdBackHeight)) / 2;
            if (in.front)
                put(0, Picture::Front,
                    QRectF(w / 2 - s.cdFrontWidth / 2.0, top - HalfGap, s.cdFrontWidth,
                           s.cdFrontHeight));
            if (in.back)
                put(0, Picture::Back,
                    QRectF(w / 2 - s.cdBackWidth / 2.0, top + HalfGap + s.cdFrontHeight,
                           s.cdBackWidth, s.cdBackHeight));
            if (in.inlay)
                put(1, Picture::Inlay,
                    QRectF(w / 2 - s.cdInlayWidth / 2.0, (h - s.cdInlayHeight) / 2, s.cdInlayWidth,
                           s.cdInlayHeight));
        } else {
            // Page 0 is landscape to hold two front widths side by side; the orientation changes
            // back to portrait before pages 1 and 2 are sized.
            r.orientation = Orientation::Landscape;
            sizePage(0);
            r.captions = Captions::CdExtended;
            r.bookletHas2Sites = in.bookletHas2Sites;
            if (in.front)
                layOutExtendedFront();
            r.orientation = Orientation::Portrait;
            sizePage(1);
            sizePage(2);
            const double w = r.pages[1].size.width();
            const double h = r.pages[1].size.height();
            if (in.back)
                put(1, Picture::Back,
                    QRectF(w / 2 - s.cdBackWidth / 2.0,
                           (h - (s.cdBackHeight + s.cdFrontHeight)) / 2 - HalfGap, s.cdBackWidth,
                           s.cdBackHeight));
            if (in.inlay)
                put(1, Picture::Inlay,
                    QRectF(w / 2 - s.cdInlayWidth / 2.0,
                           (h - 2.0 * s.cdInlayHeight) / 2 + HalfGap + s.cdBackHeight,
                           s.cdInlayWidth, s.cdInlayHeight));
        }
        layOutDiscs(true, s.cdDiameter);
    }

    // Places the unfolded booklet on page 0, its fold at the middle of the page: the inside is the
    // left half, the front the right half. Page 0 must have been sized before.
    void layOutExtendedFront()
    {
        const BoxSizes &s = r.sizes;
        Page &p = r.pages[0];
        const double w = p.size.width();
        const double h = p.size.height();
        const double top = (h - s.cdFrontHeight) / 2;
        const QRectF whole(w / 2 - s.cdFrontWidth, top, 2.0 * s.cdFrontWidth, s.cdFrontHeight);
        if (in.bookletHas2Sites)
            p.boxes.append(Box{Picture::Front, -1, whole});
        else
            p.boxes.append(
                Box{Picture::Front, -1, QRectF(w / 2, top, s.cdFrontWidth, s.cdFrontHeight)});
        // One outline over both halves, the inside included.
        if (in.settings.printCutLines)
            p.cutLines.append(whole);
        // A two-page picture already covers the inside, so the name is printed only where that
        // half is empty.
        if (!in.bookletHas2Sites && in.settings.printCoverName)
            p.name = coverName(w, h);
    }

    CoverName coverName(double w, double h) const
    {
        const BoxSizes &s = r.sizes;
        // The caller can supply its own way to measure text; without one the Qt font metrics are
        // used.
        const MeasureText measure = in.measure ? in.measure : MeasureText(measureText);
        const double limit = s.cdFrontWidth - NameSideRoom;
        CoverName name;
        name.text = in.coverName;
        name.font = NameFont{in.settings.coverFontName, 0, in.settings.coverFontBold,
                             in.settings.coverFontItalic};
        // One point less per try, down to one point at least.
        for (int k = 0;; ++k) {
            // A size of 12 tries 12, 11, 10 and so on; a setting of 0 or less is tried once, at 1.
            name.font.pointSize = std::max(SmallestNameSize, in.settings.coverFontSize - k);
            name.width = measure(name.font, name.text);
            // The second condition ends the loop for a name that never fits; its width then still
            // fails the test below, which leads to the clipped case.
            if (name.width < limit || name.font.pointSize <= SmallestNameSize)
                break;
        }
        const double top = (h - s.cdFrontHeight) / 2;
        const double insideLeft = w / 2 - s.cdFrontWidth;
        if (name.width < limit) {
            // Centres the name on the middle of the inside half, which lies half a front width
            // left of the fold. The half is a whole number: a width of 2001 gives 1000.
            const long half = std::lround(name.width) / 2;
            name.topLeft = QPointF(w / 2 - s.cdFrontWidth / 2.0 - half, top + NameTop);
        } else {
            // Too wide even at one point: starts where the widest fitting
            // name would and is cut off at the inside half's edges.
            name.topLeft = QPointF(insideLeft + NameSideRoom / 2, top + NameTop);
            name.clip = QRectF(insideLeft, top, s.cdFrontWidth, s.cdFrontHeight);
        }
        return name;
    }

    void layOutDvd()
    {
        BoxSizes &s = r.sizes;
        r.orientation = Orientation::Landscape;
        // Must precede the box below, which is centred by this width. The doubled value also stays
        // in the result's sizes.
        if (in.bookletHas2Sites)
            s.dvdBookletWidth *= 2;
        for (int k = 0; k < 3; ++k)
            sizePage(k);
        r.captions = Captions::Dvd;
        const double w = r.pages[0].size.width();
        const double h = r.pages[0].size.height();
        if (in.front)
            put(0, Picture::Front,
                QRectF(w / 2 - s.dvdCoverWidth / 2.0, (h - s.dvdCoverHeight) / 2, s.dvdCoverWidth,
                       s.dvdCoverHeight));
        if (in.inlay)
            put(1, Picture::Inlay,
                QRectF(w / 2 - s.dvdBookletWidth / 2.0, (h - s.dvdBookletHeight) / 2,
                       s.dvdBookletWidth, s.dvdBookletHeight));
        layOutDiscs(false, s.dvdDiameter);
    }

    void layOutVideo()
    {
        const BoxSizes &s = r.sizes;
        r.orientation = Orientation::Landscape;
        sizePage(0);
        r.captions = Captions::Video;
        // Only page 0 exists for this type, so preselect must not lead to the other views.
        r.inlayEnabled = false;
        r.discsEnabled = false;
        const double w = r.pages[0].size.width();
        const double h = r.pages[0].size.height();
        if (in.front)
            put(0, Picture::Front,
                QRectF(w / 2 - s.videoCoverWidth / 2.0, (h - s.videoCoverHeight) / 2,
                       s.videoCoverWidth, s.videoCoverHeight));
    }

    // Discs 1 and 2 on page 2, 3 and 4 on page 3 and so on; CD pages stack
    // downwards, DVD pages to the right.
    void layOutDiscs(bool cd, int d)
    {
        // Without a first disc none is placed, even if later ones are there.
        if (in.discs.isEmpty() || !in.discs.first())
            return;
        // The last element is the trailing empty one and is not counted: a list of three entries
        // means two discs.
        const int n = int(in.discs.size()) - 1;
        if (n > 2) {
            addDiscPages(n, cd);
            // Taken only after the pages were added, since appending can move the list's elements
            // and leave an older reference dangling.
            Page &p2 = r.pages[2];
            (cd ? p2.vScrollMax : p2.hScrollMax) = ScrollSteps * r.discPageCount();
        }
        const Settings &st = in.settings;
        for (int i = 0; i < n; ++i) {
            const int page = 2 + i / 2;
            const double x = (i % 2 == 0 ? st.cd1PosX : st.cd2PosX) * TwipsPerCm;
            const double y = (i % 2 == 0 ? st.cd1PosY : st.cd2PosY) * TwipsPerCm;
            QRectF box;
            if (cd) {
                // The settings give the disc's centre in centimetres, the box needs its top left
                // corner: half the diameter comes off, and a fixed shift is applied in each
                // direction.
                box = QRectF(x - d / 2.0 - 170, y - d / 2.0 - 114, d, d);
            } else {
                // The positions are given for a portrait sheet: turned a quarter.
                const double h = r.pages[2].size.height();
                // The sheet's y becomes the distance from the left edge, and its x is measured
                // upwards from the bottom edge. The fixed shifts turn with it, which is why 170 is
                // added here and subtracted for a CD.
                box = QRectF(y - d / 2.0 - 114, h - (d / 2.0 + x) + 170, d, d);
            }
            // A missing disc leaves its place empty; the others keep their positions and their
            // index into the pictures.
            if (in.discs.value(i))
                put(page, Picture::Disc, box, i);
        }
    }

    void addDiscPages(int count, bool vertical)
    {
        // Pages needed beyond page 2, which already holds two discs: 3 or 4 discs need one more, 5
        // or 6 need two.
        const int more = count % 2 == 0 ? (count - 2) / 2 : (count - 1) / 2;
        for (int m = 0; m < more; ++m) {
            // Each page is placed from the one before it, so the offsets add up along the column
            // or row. The reference is not used after the append, which may move the pages.
            const Page &before = r.pages.last();
            Page p;
            p.orientation = r.pages[2].orientation;
            p.size = r.pages[2].size;
            // Further disc pages have no scroll bars of their own; the scroll functions move them
            // along with page 2.
            p.hasScrollBars = false;
            if (vertical)
                p.position = QPointF(p.position.x(),
                                     before.position.y() + before.size.height() + DiscPageGap);
            else
                p.position = QPointF(before.position.x() + before.size.width() + DiscPageGap,
                                     p.position.y());
            r.pages.append(p);
        }
    }

    void preselect()
    {
        const auto choose = [this](View v) {
            // A page the cover type lacks is never shown or ticked: page 0
            // takes its place.
            if (int(v) >= r.pages.size() || (v == View::Inlay && !r.inlayEnabled) ||
                (v == View::Discs && !r.discsEnabled))
                v = View::Front;
            r.view = v;
            r.ticked = v;
        };
        switch (in.preselectCover) {
        case 1:
            choose(View::Front);
            break;
        case 2:
            // The back has no view of its own. In the extended CD layout it lies on page 1, the
            // inlay's page, and in the simple one below the front on page 0.
            choose(in.bookletHas2Sites || !in.settings.cdFrontEinfachDrucken ? View::Inlay
                                                                             : View::Front);
            break;
        case 3:
            choose(View::Inlay);
            break;
        case 4:
            choose(View::Discs);
            break;
        default:
            r.view = View::Front;
            // Without a preselected cover the front is shown, but no page is ticked.
            r.ticked.reset();
            break;
        }
    }
};

} // namespace

QSize paperTwips(const QPageSize &pageSize)
{
    const QSizeF def = pageSize.definitionSize();
    // Twips per unit of the paper's own definition. A4 is 210 by 297 mm, which gives 11906 by
    // 16838 twips.
    double factor = 0;
    switch (pageSize.definitionUnits()) {
    case QPageSize::Millimeter:
        factor = 1440.0 / 25.4;
        break;
    case QPageSize::Inch:
        factor = 1440.0;
        break;
    case QPageSize::Cicero:
        factor = 1440.0 / 72.0 * 12.0 * 1.066978;
        break;
    case QPageSize::Didot:
        factor = 1440.0 / 72.0 * 1.066978;
        break;
    case QPageSize::Pica:
        factor = 240.0;
        break;
    case QPageSize::Point:
        factor = 20.0;
        break;
    }
    QSize size(int(std::lround(def.width() * factor)), int(std::lround(def.height() * factor)));
    // The result is upright even for a size defined wider than high, as pageSize expects;
    // landscape is applied there.
    if (size.width() > size.height())
        size.transpose();
    return size;
}

QFont nameFont(const NameFont &font)
{
    QFont f(font.name);
    // A point is 20 twips and one unit of the layout is one twip, so 12 points become 240 pixels.
    // QFont does not accept a pixel size of 0, hence the lower limit.
    f.setPixelSize(std::max(1, font.pointSize) * 20);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

double measureText(const NameFont &font, const QString &text)
{
    // Uses the same font as the painting does, so the width is in twips and matches what is drawn.
    return QFontMetricsF(nameFont(font)).horizontalAdvance(text);
}

Page defaultPage()
{
    Page p;
    p.size = QSize(DefaultPageWidth, DefaultPageHeight);
    p.hasScrollBars = true;
    return p;
}

Result layOut(const Input &input)
{
    return Builder(input).run();
}

void scrollHorizontally(const Result &layout, QList<QPointF> &positions, int index, int value,
                        int maximum, bool discView)
{
    // A maximum of 0 would divide by zero below. The positions list must run parallel to the
    // layout's pages, because the index is checked against the pages only.
    if (index < 0 || index >= layout.pages.size() || maximum <= 0)
        return;
    const double w = layout.pages[index].size.width();
    if (w <= ViewportWidth)
        return;
    const int p = layout.discPageCount();
    // p pages have p - 1 gaps, so the row is w * p + DiscPageGap * (p - 1) wide. At the maximum,
    // page 2 is shifted left by that less the viewport, which brings the last page's right edge to
    // the viewport's.
    if (discView && !layout.cdCover && p > 1 && index == 2) {
        // The row of DVD disc pages moves as one.
        positions[index].setX(
            -((w * p - (ViewportWidth - DiscPageGap * p + DiscPageGap)) / maximum) * value);
        for (int k = index + 1; k < positions.size(); ++k)
            positions[k].setX(positions[k - 1].x() + layout.pages[k - 1].size.width() +
                              DiscPageGap);
    } else {
        // Runs from 0 at value 0 to the width that does not fit at the maximum: a page 3000 wider
        // than the viewport stands at -1500 halfway.
        positions[index].setX(-((w - ViewportWidth) / maximum) * value);
    }
}

void scrollVertically(const Result &layout, QList<QPointF> &positions, int index, int value,
                      int maximum, bool discView)
{
    if (index < 0 || index >= layout.pages.size() || maximum <= 0)
        return;
    const double h = layout.pages[index].size.height();
    if (h <= ViewportHeight)
        return;
    const int p = layout.discPageCount();
    // Only page 2 carries further disc pages with it; these follow as a column for a CD and as a
    // row otherwise.
    const bool further = discView && p > 1 && index == 2;
    if (further && layout.cdCover) {
        // The column of CD disc pages moves as one.
        positions[index].setY(
            -((h * p - (ViewportHeight - DiscPageGap * p + DiscPageGap)) / maximum) * value);
        for (int k = index + 1; k < positions.size(); ++k)
            positions[k].setY(positions[k - 1].y() + layout.pages[k - 1].size.height() +
                              DiscPageGap);
        // The whole column has been placed; the single-page formula below would overwrite page 2's
        // position.
        return;
    }
    // Used for single pages and for the DVD row, where the pages lie side by side and only one
    // page height has to be scrolled.
    positions[index].setY(-((h - ViewportHeight) / maximum) * value);
    if (further) {
        // The row of DVD disc pages keeps one top edge.
        for (int k = index + 1; k < positions.size(); ++k)
            positions[k].setY(positions[index].y());
    }
}

} // namespace CoverPrintLayout
