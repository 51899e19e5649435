/*
 * Holds the cover view's rules that need no widget: which pictures can be stored and in what form,
 * how large they are drawn, how boxes and captions follow the cover type, and which side a paging
 * request leads to. The functions keep no state between calls; each works from its arguments, and
 * the captions also draw on GetString. Picture bytes are judged by decoding them, while cover
 * types and side names are compared without regard to case. Paging takes a snapshot of the view in
 * PageState and returns the side to show, so the caller has to carry the result out.
 */
#include "views/cover/coverlogic.h"

#include "platform/services.h"
#include "shared/modtessaly.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <cmath>

namespace CoverLogic {

// Gives back the constant's own spelling, whatever case the caller used. A side outside these
// three gives an empty string, which callers must check for.
QString sideColumn(const QString &side)
{
    for (const QString &s : {Front, Back, Inlay}) {
        if (side.compare(s, Qt::CaseInsensitive) == 0)
            return s;
    }
    return {};
}

// Looks only at the last three characters, so "a.jpg" gives "JPG" while "a.jpeg" ends in "PEG" and
// gives an empty string.
QString fileTypeOf(const QString &path)
{
    const QString end = path.right(3).toUpper();
    return end == QLatin1String("JPG") || end == QLatin1String("GIF") ? end : QString();
}

bool decodesAs(const QByteArray &bytes, const QString &fileType)
{
    // The buffer has no file name, so the format comes from the content, not from an extension.
    QByteArray data(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    const bool right = fileType == QLatin1String("JPG")   ? format == "jpeg" || format == "jpg"
                       : fileType == QLatin1String("GIF") ? format == "gif"
                                                          : false;
    // A wrong format is turned down before the costly full decode; the right one must still decode
    // to an image.
    if (!right)
        return false;
    return !reader.read().isNull();
}

// JPEG and GIF bytes are stored unchanged, which avoids a second lossy compression; every other
// readable format is converted to JPEG.
bool toStoredPicture(const QByteArray &bytes, StoredPicture &picture)
{
    // Emptied first so that unreadable input leaves nothing of an earlier picture behind.
    picture = StoredPicture();
    QByteArray data(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    if (format == "jpeg" || format == "jpg" || format == "gif") {
        picture.bytes = bytes;
        picture.fileType = format == "gif" ? QStringLiteral("GIF") : QStringLiteral("JPG");
        picture.image = image;
        return true;
    }
    // JPEG has no transparency: transparent parts become white, as on paper.
    QImage flat(image.size(), QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill must come before the drawing.
    flat.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    QBuffer out(&picture.bytes);
    out.open(QIODevice::WriteOnly);
    if (!flat.save(&out, "JPEG", 90))
        return false;
    picture.fileType = QStringLiteral("JPG");
    // Decoded from the stored bytes, so the image shown matches what is stored, compression losses
    // included.
    picture.image = QImage::fromData(picture.bytes, "JPEG");
    return !picture.image.isNull();
}

// Rounds to two decimals: 1234 bytes are 1.2051 KB and give 1.21.
double sizeKB(qint64 bytes)
{
    return std::round(double(bytes) / 1024.0 * 100.0) / 100.0;
}

// Largest size with the picture's proportions that fits the box; small pictures are enlarged too.
// A 400 x 300 picture in a 200 x 100 box would be 150 high at full width, so the height decides:
// 133.3 x 100. Unusable sizes give an invalid QSizeF.
QSizeF fitInBox(const QSizeF &picture, const QSizeF &box)
{
    const double w = picture.width();
    const double h = picture.height();
    const double W = box.width();
    const double H = box.height();
    if (w < 1 || h < 1 || W <= 0 || H <= 0)
        return {};
    if (w > h) {
        QSizeF s(W, h * W / w);
        if (s.height() > H)
            s = QSizeF(w * H / h, H);
        return s;
    }
    QSizeF s(w * H / h, H);
    if (s.width() > W)
        s = QSizeF(W, h * W / w);
    return s;
}

// Converts pixels to twips at 15 each, then fits them as fitInBox does. For 800 x 600 pixels
// (12000 x 9000 twips) in a 6000 x 3000 box, full width would need a height of 4500, so 4000 x
// 3000 is painted at a zoom of 33.
ViewerFit fitViewer(const QSizeF &pixelSize, const QSizeF &boxTwips)
{
    ViewerFit fit;
    const double W = pixelSize.width() * 15.0;
    const double H = pixelSize.height() * 15.0;
    const double BW = boxTwips.width();
    const double BH = boxTwips.height();
    if (W <= 0 || H <= 0 || BW <= 0 || BH <= 0)
        return fit;
    double p = 0;
    if (H < W) {
        if (H / (W / BW) > BH) {
            fit.painted = QSizeF(W / (H / BH), BH);
            p = W / (H / BH);
        } else {
            fit.painted = QSizeF(BW, H / (W / BW));
            p = BW;
        }
    } else {
        if (W / (H / BH) > BW) {
            fit.painted = QSizeF(BW, H / (W / BW));
            p = BW;
        } else {
            fit.painted = QSizeF(W / (H / BH), BH);
            p = W / (H / BH);
        }
    }
    // In the default rounding mode nearbyint takes halves to the even number, so 12.5 becomes 12.
    fit.zoomPercent = int(std::nearbyint(p * 100.0 / W));
    return fit;
}

// The second value is the width left after a fixed amount, divided by the number of boxes: a DVD
// frame of 3705 gives 3000 / 3 = 1000.
BoxRow arrangeBoxes(const QString &coverType, double frameWidth)
{
    if (coverType.compare(QLatin1String("DVD"), Qt::CaseInsensitive) == 0)
        return {{Front, Inlay, Disc}, (frameWidth - 705) / 3};
    if (coverType.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0)
        return {{Front}, frameWidth - 225};
    return {{Front, Back, Inlay, Disc}, (frameWidth - 795) / 4};
}

// Captions and visibility flags not set for a type keep the defaults of SideCaptions.
SideCaptions captionsFor(const QString &coverType)
{
    SideCaptions c;
    if (coverType.compare(QLatin1String("CD"), Qt::CaseInsensitive) == 0) {
        c.front = GetString(983, QStringLiteral("Front"));
        c.inlay = GetString(984, QStringLiteral("Inlay"));
        c.disc = GetString(977, QStringLiteral("CD's"));
    } else if (coverType.compare(QLatin1String("DVD"), Qt::CaseInsensitive) == 0) {
        c.front = GetString(979, QStringLiteral("DVD-Hülle"));
        c.inlay = GetString(981, QStringLiteral("Booklet"));
        c.disc = GetString(982, QStringLiteral("DVD's"));
        c.backVisible = false;
    } else if (coverType.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0) {
        c.front = GetString(986, QStringLiteral("Video-Hülle"));
        c.backVisible = c.inlayVisible = c.discVisible = false;
    } else {
        c.front = GetString(988, QStringLiteral("Front"));
        c.inlay = GetString(990, QStringLiteral("Inlay"));
    }
    return c;
}

// Position is 0-based: 0 of 3 reads "(1/3)", while position 3, the slot after the last disc, shows
// newText.
QString discCaption(const QString &word, int position, int count, const QString &newText)
{
    const QString x = position >= count
                          ? newText
                          : QString::number(position + 1) + QLatin1Char('/') + QString::number(count);
    return word + QStringLiteral(" (") + x + QLatin1Char(')');
}

namespace {

bool is(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

PageResult show(const QString &side)
{
    PageResult r;
    r.shown = true;
    r.side = side;
    return r;
}

PageResult showDisc(int position, bool empty)
{
    PageResult r;
    r.shown = true;
    r.side = Disc;
    r.discPosition = position;
    r.emptyDisc = empty;
    return r;
}

} // namespace

// Request 0 goes to the front, 1 a step back, 2 a step forward and 3 to the end. discMaximum is
// the number of discs, so the last position is one less.
PageResult page(int request, const PageState &s)
{
    const int m = s.discMaximum;
    switch (request) {
    case 0:
        return show(Front);
    case 1:
        if (is(s.activeSide, Front) || is(s.activeSide, Back))
            return show(Front);
        if (is(s.activeSide, Inlay))
            return show(s.backVisible ? Back : Front);
        if (is(s.activeSide, Disc)) {
            // From disc 0 the step back leaves the discs for the inlay.
            if (s.discPosition - 1 >= 0)
                return showDisc(s.discPosition - 1, false);
            return show(Inlay);
        }
        return {};
    case 2:
        if (is(s.activeSide, Front)) {
            if (s.backVisible)
                return show(Back);
            // A hidden side is treated as the active one and the step repeated. With back, inlay
            // and discs all hidden this runs Front, Back, Inlay and ends at Front again; each call
            // moves one side on, so it ends.
            PageState next = s;
            next.activeSide = Back;
            return page(2, next);
        }
        if (is(s.activeSide, Back)) {
            if (s.inlayVisible)
                return show(Inlay);
            PageState next = s;
            next.activeSide = Inlay;
            return page(2, next);
        }
        if (is(s.activeSide, Inlay)) {
            if (!s.discVisible)
                return show(Front);
            // Without discs the empty slot is shown, at the position the view already has.
            return m != 0 ? showDisc(0, false) : showDisc(s.discPosition, true);
        }
        if (is(s.activeSide, Disc)) {
            if (m == 0)
                return showDisc(s.discPosition, true);
            // Stops at the last disc instead of wrapping round: with 3 discs, position 2 stays 2.
            const int p = s.discPosition + 1 > m - 1 ? m - 1 : s.discPosition + 1;
            return showDisc(p, false);
        }
        return {};
    case 3:
        if (!s.discVisible)
            return show(Front);
        return m != 0 ? showDisc(m - 1, false) : showDisc(s.discPosition, true);
    default:
        return {};
    }
}

} // namespace CoverLogic
