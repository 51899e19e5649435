/*
 * Draws the lookup-table icons and returns each as PNG bytes. The four functions at the end take a
 * row's name, turn it into a colour, choose a shape by comparing that name, and pass a drawing
 * lambda to icon(), which supplies the canvas and encodes the result. A name that matches none of
 * the comparisons still gets a picture, because each function ends in a default shape. The shape
 * helpers paint back to front with literal coordinates on the 32-pixel canvas. No state is kept
 * between calls, so the name alone decides the icon.
 */
#include "db/schema/shippedicons_p.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace ShippedIcons {

namespace {

// Changes the canvas only: the shape helpers carry coordinates laid out for 32 pixels, so another
// value would crop them or leave a margin.
constexpr int Size = 32;

// A colour of its own per name, the same on every run (qHash is seeded).
QColor colourOf(const QString &name)
{
    // Starts at 7 and takes each character as h * 31 + code; unsigned overflow wraps, so long
    // names are fine. "LP" gives 293, then 9163, and so hue 163. Case counts here, though is()
    // ignores it: "lp" gets the same shape in another colour.
    uint h = 7;
    for (const QChar c : name)
        h = h * 31 + c.unicode();
    // The remainder keeps the hue within 0 to 359. Saturation and value are fixed, so icons differ
    // in hue only, and two names may land on the same one.
    return QColor::fromHsv(int(h % 360), 170, 210);
}

// Runs draw on a fresh canvas before returning, which is why the callers' lambdas may capture
// their locals by reference.
template <class Draw> QByteArray icon(Draw draw)
{
    QImage image(Size, Size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill the area around the shape would be
    // random instead of transparent.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved, so that all drawing has
        // reached the image by then.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QColor Outline(60, 60, 60);

void disc(QPainter &p, const QColor &ring)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(225, 228, 232));
    // Radius 14.5 plus half the pen spans 1 to 31, so the rim is not cut. The smaller circles that
    // follow each cover the middle of the one before.
    p.drawEllipse(QPointF(16, 16), 14.5, 14.5);
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(QPointF(16, 16), 10, 10);
    p.setBrush(QColor(245, 245, 245));
    p.drawEllipse(QPointF(16, 16), 5, 5);
    p.setPen(QPen(Outline, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 2.5, 2.5);
}

void vinyl(QPainter &p, const QColor &label)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(QPointF(16, 16), 14.5, 14.5);
    p.setPen(QPen(QColor(80, 80, 80), 0.8));
    // The grooves are outlines only. The smallest, at 8.5, stays outside the label's radius of
    // 5.5.
    p.setBrush(Qt::NoBrush);
    for (double r : {12.0, 10.0, 8.5})
        p.drawEllipse(QPointF(16, 16), r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(label);
    p.drawEllipse(QPointF(16, 16), 5.5, 5.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 1.5, 1.5);
}

void tape(QPainter &p, const QColor &label)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(45, 45, 50));
    // The half coordinates used for outlines put a one-pixel pen on whole pixels: at x = 2.5 it
    // covers 2 to 3, which stays sharp despite antialiasing.
    p.drawRoundedRect(QRectF(2.5, 7.5, 27, 17), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(label);
    p.drawRect(QRectF(5, 9.5, 22, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(9, 16, 14, 6));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 19), 2, 2);
    p.drawEllipse(QPointF(20, 19), 2, 2);
}

void file(QPainter &p, const QColor &band)
{
    QPainterPath page;
    page.moveTo(6.5, 2.5);
    page.lineTo(20.5, 2.5);
    page.lineTo(26.5, 8.5);
    page.lineTo(26.5, 29.5);
    page.lineTo(6.5, 29.5);
    // Joins the last point to the first, which gives the page its left edge.
    page.closeSubpath();
    p.setPen(QPen(Outline, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(20.5, 2.5), QPointF(20.5, 8.5));
    p.drawLine(QPointF(20.5, 8.5), QPointF(26.5, 8.5));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    // Runs from x = 7 to 26, exactly between the inner edges of the outlines at 6.5 and 26.5.
    p.drawRect(QRectF(7, 18, 19, 8));
    p.setBrush(QColor(170, 170, 170));
    for (double y : {11.0, 14.0})
        p.drawRect(QRectF(9, y, 10, 1.5));
}

// Leaves the painter without a pen; opticalDrive() relies on that for its borderless slot and
// lamp.
void driveBox(QPainter &p, const QColor &front)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(200, 203, 208));
    p.drawRoundedRect(QRectF(2.5, 10.5, 27, 12), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(front);
    p.drawRect(QRectF(4, 19, 24, 2));
}

void opticalDrive(QPainter &p, const QColor &colour)
{
    driveBox(p, colour);
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(6, 14, 16, 2));
    p.setBrush(QColor(80, 200, 80));
    p.drawEllipse(QPointF(25.5, 15), 1.5, 1.5);
}

void hardDisk(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(190, 193, 198));
    p.drawRoundedRect(QRectF(4.5, 2.5, 23, 27), 2, 2);
    p.setBrush(QColor(235, 236, 238));
    p.drawEllipse(QPointF(16, 13), 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(16, 13), 2.5, 2.5);
    p.setPen(QPen(Outline, 1.5));
    p.drawLine(QPointF(22, 25), QPointF(17, 16));
}

void networkDrive(QPainter &p, const QColor &colour)
{
    // Moves only the box up by 6, which makes room for the cable below. The restore also brings
    // back the earlier pen and brush, so both are set again afterwards.
    p.save();
    p.translate(0, -6);
    driveBox(p, colour);
    p.restore();
    p.setPen(QPen(Outline, 1.5));
    // Starts at 17, where the moved box ends: 22.5 - 6 plus half the pen.
    p.drawLine(QPointF(16, 17), QPointF(16, 25));
    p.drawLine(QPointF(5, 25), QPointF(27, 25));
    p.setPen(QPen(Outline, 1));
    p.setBrush(colour);
    for (double x : {5.0, 16.0, 27.0})
        p.drawRect(QRectF(x - 2.5, 25.5, 5, 4));
}

void otherBox(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(colour.lighter(130));
    p.drawRoundedRect(QRectF(3.5, 6.5, 25, 19), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Outline);
    for (double x : {10.0, 16.0, 22.0})
        p.drawEllipse(QPointF(x, 16), 2, 2);
}

void jewelCase(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(230, 235, 240));
    p.drawRect(QRectF(2.5, 2.5, 27, 27));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(7, 4, 21, 24));
    p.setPen(QPen(Outline, 1));
    p.drawLine(QPointF(6.5, 3), QPointF(6.5, 29));
}

void dvdCase(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(25, 25, 30));
    p.drawRoundedRect(QRectF(6.5, 1.5, 19, 29), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(9, 4, 15, 24));
}

void note(QPainter &p, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour.darker(130));
    p.drawEllipse(QPointF(10, 24), 5, 4);
    p.drawEllipse(QPointF(23, 21), 5, 4);
    p.setPen(QPen(colour.darker(130), 2.5));
    // The stems overlap the right edges of the heads, and the beam goes on last to cover the stem
    // tops.
    p.drawLine(QPointF(14.5, 24), QPointF(14.5, 5));
    p.drawLine(QPointF(27.5, 21), QPointF(27.5, 3));
    p.setPen(QPen(colour.darker(130), 4));
    p.drawLine(QPointF(14.5, 6), QPointF(27.5, 4));
}

void filmStrip(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(QRectF(2.5, 5.5, 27, 21));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Gives five holes per edge, at 4.5, 9.5, 14.5, 19.5 and 24.5; the next, 29.5, fails the test.
    for (double x = 4.5; x < 29; x += 5) {
        p.drawRect(QRectF(x, 7, 2.5, 2));
        p.drawRect(QRectF(x, 23, 2.5, 2));
    }
    p.setBrush(colour);
    p.drawRect(QRectF(5, 11, 10, 10));
    p.drawRect(QRectF(17, 11, 10, 10));
}

void monitor(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(70, 70, 75));
    p.drawRoundedRect(QRectF(2.5, 3.5, 27, 19), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(5, 6, 22, 14));
    p.setBrush(QColor(120, 120, 125));
    p.drawRect(QRectF(13, 23, 6, 4));
    p.drawRect(QRectF(8, 27, 16, 2.5));
}

void gamepad(QPainter &p, const QColor &colour)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 9.5, 29, 15), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    // The two bars share the centre (10, 17) and so form a cross.
    p.drawRect(QRectF(6, 15.5, 8, 3));
    p.drawRect(QRectF(8.5, 13, 3, 8));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(21, 15), 1.8, 1.8);
    p.drawEllipse(QPointF(25, 19), 1.8, 1.8);
}

// Compares whole names, ignoring case: "Video" does not match "Video-CD", so the order of the
// tests in the callers does not matter.
bool is(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray medium(const QString &name)
{
    const QColor c = colourOf(name);
    if (is(name, {"Audio-CD", "DVD", "Blu-ray Disc", "HD DVD", "Video-CD", "Super Video-CD"}))
        return icon([&](QPainter &p) { disc(p, c); });
    if (is(name, {"LP"}))
        return icon([&](QPainter &p) { vinyl(p, c); });
    if (is(name, {"Video"}))
        return icon([&](QPainter &p) { tape(p, c); });
    // The file formats.
    return icon([&](QPainter &p) { file(p, c); });
}

// German and English names choose the same shape, but the colour comes from the spelling, so the
// two languages may show different colours. Any other name is drawn as an optical drive.
QByteArray quelle(const QString &name)
{
    const QColor c = colourOf(name);
    if (is(name, {"Festplatte", "Hard disk"}))
        return icon([&](QPainter &p) { hardDisk(p, c); });
    if (is(name, {"Netzlaufwerk", "Network drive"}))
        return icon([&](QPainter &p) { networkDrive(p, c); });
    if (is(name, {"Sonstige", "Other"}))
        return icon([&](QPainter &p) { otherBox(p, c); });
    return icon([&](QPainter &p) { opticalDrive(p, c); });
}

// "DVD" is a case here but a disc in medium(); every name not listed becomes a jewel case.
QByteArray coverTyp(const QString &name)
{
    const QColor c = colourOf(name);
    if (is(name, {"DVD"}))
        return icon([&](QPainter &p) { dvdCase(p, c); });
    if (is(name, {"Video"}))
        return icon([&](QPainter &p) { tape(p, c); });
    return icon([&](QPainter &p) { jewelCase(p, c); });
}

QByteArray coverKategorie(const QString &name)
{
    const QColor c = colourOf(name);
    if (is(name, {"Audio"}))
        return icon([&](QPainter &p) { note(p, c); });
    if (is(name, {"Video"}))
        return icon([&](QPainter &p) { filmStrip(p, c); });
    if (is(name, {"PC"}))
        return icon([&](QPainter &p) { monitor(p, c); });
    // The game consoles.
    return icon([&](QPainter &p) { gamepad(p, c); });
}

} // namespace ShippedIcons
