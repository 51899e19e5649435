#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The rules of the cover page that need no widget: which files are taken as
// pictures, their size in kilobytes, how a picture fits its box and the
// viewer, how wide the side boxes are per cover type, and the order in
// which the viewer pages through an entry's pictures.
namespace CoverLogic {

// The side names; they are also the picture columns of tblCover.
inline const QString Front = QStringLiteral("Front");
inline const QString Back = QStringLiteral("Back");
inline const QString Inlay = QStringLiteral("Inlay");
inline const QString Disc = QStringLiteral("CD");

// "Front", "Back" or "Inlay" (any case) as spelled in the table; "" for
// every other name, so that no other text reaches a statement.
QString sideColumn(const QString &side);

// "JPG" or "GIF" from the last three characters of the path (any case),
// "" for any other ending.
QString fileTypeOf(const QString &path);
// True when the bytes decode as a picture of that type ("JPG" a JPEG,
// "GIF" a GIF); a renamed file of another kind is refused.
bool decodesAs(const QByteArray &bytes, const QString &fileType);

// A picture as the cover tables keep it: their formats are JPEG and GIF.
struct StoredPicture
{
    QByteArray bytes;
    QString fileType; // "JPG" or "GIF"
    QImage image;
};
// Makes the bytes of a picture that arrived for a cover (dropped, chosen or
// downloaded) storable, by content whatever the file is called: JPEG and GIF
// stay as they are, every other picture that decodes (PNG, WebP, BMP, ...)
// becomes a JPEG of quality 90. False only for bytes that decode as no
// picture.
bool toStoredPicture(const QByteArray &bytes, StoredPicture &picture);
// The file length in kilobytes, rounded to two decimals.
double sizeKB(qint64 bytes);

// The size a picture is painted at in a box, from the box's top-left corner,
// keeping its aspect ratio: the largest size that fits the box. An empty
// picture or box gives an empty size.
QSizeF fitInBox(const QSizeF &picture, const QSizeF &box);

// What the viewer shows of a picture of pixelSize in a box (twips): the
// painted size and the zoom in percent of the picture's natural size
// (15 twips a pixel), rounded half to even.
struct ViewerFit
{
    QSizeF painted;
    int zoomPercent = 0;
};
ViewerFit fitViewer(const QSizeF &pixelSize, const QSizeF &boxTwips);

// Which side boxes a cover type shows and how wide each is (twips) in a
// frame of frameWidth twips: "DVD" front, inlay and disc; "Video" the front
// alone; "CD", no type and any other name all four.
struct BoxRow
{
    QStringList sides;
    double width = 0;
};
BoxRow arrangeBoxes(const QString &coverType, double frameWidth);

// Captions of the sides by cover type, as text numbers with their German
// text; disc caption empty when the type keeps the previous one.
struct SideCaptions
{
    QString front;
    QString inlay;
    QString disc; // "CD's" / "DVD's", or empty: unchanged
    bool backVisible = true;
    bool inlayVisible = true;
    bool discVisible = true;
};
SideCaptions captionsFor(const QString &coverType);

// The caption of the disc box: word + " (" + position + "/" + count + ")",
// or word + " (" + newText + ")" on the empty slot after the last image.
QString discCaption(const QString &word, int position, int count, const QString &newText);

// One step of the viewer's paging. Requests: 0 first, 1 previous, 2 next,
// 3 last. The state is the cover page's: its active side, which boxes are
// shown, and the disc scroll bar (position 0..maximum, maximum = number of
// disc images, so the last position is the empty slot).
struct PageState
{
    QString activeSide;
    bool backVisible = true;
    bool inlayVisible = true;
    bool discVisible = true;
    int discPosition = 0;
    int discMaximum = 0;
};
struct PageResult
{
    bool shown = false;      // false: the request does nothing
    QString side;            // the side shown
    int discPosition = 0;    // for "CD": the scroll position moved to
    bool emptyDisc = false;  // for "CD": an empty picture (no disc image)
};
PageResult page(int request, const PageState &state);

} // namespace CoverLogic
