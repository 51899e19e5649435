#pragma once

#include "printing/cover/coverprintlayout.h"

#include <QColor>
#include <QImage>
#include <QList>

class QPainter;

// The pictures of the cover being printed; a null image is an absent picture.
struct CoverPictures
{
    QImage front;
    QImage back;
    QImage inlay;
    QList<QImage> discs; // with the trailing empty element

    const QImage &of(const CoverPrintLayout::Box &box) const;
};

namespace CoverPagePainter {

// Draws one laid-out page with its top left at the painter's origin,
// devicePerTwip device pixels to a twip: each picture stretched into its
// box, the cut lines in black, the cover name in textColour.
void paint(QPainter &painter, const CoverPrintLayout::Page &page, const CoverPictures &pictures,
           double devicePerTwip, const QColor &textColour);

} // namespace CoverPagePainter
