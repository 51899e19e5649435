#pragma once

// A preview cover far larger than any panel shows it, and a decoding limit
// under which such a picture cannot be decoded whole: a view that shows the
// cover under the limit reads it at the size it shows.

#include "views/previewcoverlabel.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QtTest>

namespace LargeCover {

// 1600x1200 pixels: 7.3 MB decoded whole.
inline const QSize Size(1600, 1200);
inline const QColor Colour(200, 30, 40);

inline QByteArray jpeg()
{
    QImage picture(Size, QImage::Format_RGB32);
    picture.fill(Colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes;
}

// Decoding above 2 MB fails while this lives.
class DecodeLimit
{
public:
    DecodeLimit() : m_limit(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(2);
    }
    ~DecodeLimit() { QImageReader::setAllocationLimit(m_limit); }
    DecodeLimit(const DecodeLimit &) = delete;
    DecodeLimit &operator=(const DecodeLimit &) = delete;

private:
    int m_limit;
};

// Whether the colour is the cover's, allowing for the JPEG's rounding.
inline bool isCoverColour(const QColor &c)
{
    return qAbs(c.red() - Colour.red()) < 12 && c.green() < 50 && c.blue() < 55;
}

// The slot shows the picture at size, and paints it: the cover's colour at
// the slot's middle.
inline void verifyShown(PreviewCoverLabel *slot, const QSize &size)
{
    QCOMPARE(slot->pixmap().size(), size);
    const QImage painted = slot->grab().toImage();
    const QColor middle = painted.pixelColor(painted.rect().center());
    QVERIFY2(isCoverColour(middle), qPrintable(middle.name()));
}

} // namespace LargeCover
