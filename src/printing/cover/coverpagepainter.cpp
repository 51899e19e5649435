/*
 * Draws a laid-out cover page with a painter. paint scales the painter so that the layout's twips
 * can be used as they are, then draws the pictures, the cut lines over them and the name last.
 * CoverPictures::of finds the image for each box, and a null image is skipped.
 */
#include "printing/cover/coverpagepainter.h"

#include <QPainter>

namespace {

// The cut lines are as wide as one screen pixel.
constexpr double CutLineWidth = 15.0;

} // namespace

const QImage &CoverPictures::of(const CoverPrintLayout::Box &box) const
{
    // The function returns a reference, so the null image must outlive the call.
    static const QImage none;
    switch (box.picture) {
    case CoverPrintLayout::Picture::Front:
        return front;
    case CoverPrintLayout::Picture::Back:
        return back;
    case CoverPrintLayout::Picture::Inlay:
        return inlay;
    case CoverPrintLayout::Picture::Disc:
        // An index outside the list, such as -1, gives the null image.
        return box.disc >= 0 && box.disc < discs.size() ? discs[box.disc] : none;
    }
    return none;
}

namespace CoverPagePainter {

void paint(QPainter &painter, const CoverPrintLayout::Page &page, const CoverPictures &pictures,
           double devicePerTwip, const QColor &textColour)
{
    painter.save();
    painter.scale(devicePerTwip, devicePerTwip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Nothing is drawn beyond the page's edge.
    painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(page.size)), Qt::IntersectClip);
    for (const CoverPrintLayout::Box &box : page.boxes) {
        const QImage &image = pictures.of(box);
        if (!image.isNull())
            painter.drawImage(box.rect, image);
    }
    if (!page.cutLines.isEmpty()) {
        // The width is in twips and scales with the painter: 15 twips are 1/96 inch.
        painter.setPen(QPen(Qt::black, CutLineWidth));
        painter.setBrush(Qt::NoBrush);
        for (const QRectF &r : page.cutLines)
            painter.drawRect(r);
    }
    if (page.name) {
        const CoverPrintLayout::CoverName &name = *page.name;
        painter.setPen(textColour);
        const QFont font = CoverPrintLayout::nameFont(name.font);
        painter.setFont(font);
        if (name.clip)
            painter.setClipRect(*name.clip, Qt::IntersectClip);
        const QFontMetricsF metrics(font);
        // drawText takes the baseline, so the ascent is added to the name's top: 1400 and an
        // ascent of 220 give 1620.
        painter.drawText(QPointF(name.topLeft.x(), name.topLeft.y() + metrics.ascent()), name.text);
    }
    painter.restore();
}

} // namespace CoverPagePainter
