#pragma once

#include <QList>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

class QFont;

// Where the pictures of one cover lie on the pages that the cover print
// window shows and prints. Everything is in twips (1440 per inch, 567 per
// centimetre), page origin top left, and depends only on the input: the
// window draws the result scaled to the screen and printing draws it again
// at the printer's own resolution.
namespace CoverPrintLayout {

// The part of the window that shows a page; larger pages scroll inside it.
constexpr int ViewportWidth = 11460;
constexpr int ViewportHeight = 7755;
// A page is the printer's paper less this in each direction.
constexpr int PaperMargin = 444;
// Page 0 before anything is laid out.
constexpr int DefaultPageWidth = 11460;
constexpr int DefaultPageHeight = 14636;
// The gap between disc pages stacked one after the other.
constexpr int DiscPageGap = 250;
// Twips per centimetre, also for the disc positions of the settings.
constexpr double TwipsPerCm = 567.0;
// The maximum of a page's scroll bars (the stacking bar of P disc pages: 5 x P).
constexpr int ScrollSteps = 5;

enum class Orientation { Portrait = 1, Landscape = 2 };

// The box sizes; the window's load sets them to these values.
struct BoxSizes
{
    int cdFrontWidth = 6860;
    int cdFrontHeight = 6804;
    int cdBackWidth = 8562;
    int cdBackHeight = 6690;
    int cdInlayWidth = 6860;
    int cdInlayHeight = 6804;
    int cdDiameter = 6634;
    int dvdCoverWidth = 15479;
    int dvdCoverHeight = 10433;
    int dvdBookletWidth = 6804;
    int dvdBookletHeight = 10206;
    int dvdDiameter = 6634;
    int videoCoverWidth = 14969;
    int videoCoverHeight = 10773;
};

// The cover-print settings the layout reads.
struct Settings
{
    bool cdFrontEinfachDrucken = true;
    bool printCutLines = false;
    bool printCoverName = false;
    QString coverFontName = QStringLiteral("Arial");
    int coverFontSize = 14;
    bool coverFontBold = false;
    bool coverFontItalic = false;
    double cd1PosX = 10.5;
    double cd1PosY = 7.425;
    double cd2PosX = 10.5;
    double cd2PosY = 22.275;
};

// The font of the cover name at a size in points.
struct NameFont
{
    QString name;
    int pointSize = 0;
    bool bold = false;
    bool italic = false;
};

// Width of text in the font, in twips.
using MeasureText = std::function<double(const NameFont &font, const QString &text)>;

struct Input
{
    QString printType;  // "CD", "DVD" or "Video", exactly; anything else lays out nothing
    bool front = false; // which pictures are present
    bool back = false;
    bool inlay = false;
    // One flag per element of the disc-picture array, the trailing empty
    // element included: its last index is the number of discs.
    QList<bool> discs;
    QString coverName;
    bool bookletHas2Sites = false;
    int preselectCover = 0;
    Settings settings;
    BoxSizes sizes;
    // The printer's paper, in twips, as it lies in portrait orientation.
    QSize paper;
    // Orientation of the printer before the layout (kept by unknown types).
    Orientation orientation = Orientation::Portrait;
    MeasureText measure; // empty: measureText()
};

enum class Picture { Front, Back, Inlay, Disc };

struct Box
{
    Picture picture = Picture::Front;
    int disc = -1; // element of the disc-picture array for Picture::Disc
    QRectF rect;
};

struct CoverName
{
    QString text;
    NameFont font;
    QPointF topLeft; // top of the text line
    double width = 0;
    // Set when even one point is too wide: the text is cut off here.
    std::optional<QRectF> clip;
};

struct Page
{
    Orientation orientation = Orientation::Portrait;
    QSize size;
    QPointF position; // top left in the viewport before any scrolling
    QList<Box> boxes;
    QList<QRectF> cutLines;
    std::optional<CoverName> name;
    // Pages 0 to 2 have a pair of scroll bars; further disc pages none.
    bool hasScrollBars = false;
    int hScrollMax = ScrollSteps;
    int vScrollMax = ScrollSteps;
};

// The captions the view options and print boxes get.
enum class Captions { Unchanged, CdExtended, Dvd, Video };

// The three view options and the print box beside each.
enum class View { Front = 0, Inlay = 1, Discs = 2 };

struct Result
{
    QList<Page> pages; // index = page number
    bool cdCover = false;
    bool bookletHas2Sites = false;                   // page 0 of a CD holds a two-page front
    Orientation orientation = Orientation::Portrait; // of the last pages sized
    BoxSizes sizes;                                  // the booklet width may be doubled
    Captions captions = Captions::Unchanged;
    bool inlayEnabled = true;
    bool discsEnabled = true;
    View view = View::Front;
    std::optional<View> ticked;

    int discPageCount() const { return pages.size() > 2 ? int(pages.size()) - 2 : 0; }
};

// The paper of a page size in twips, portrait.
QSize paperTwips(const QPageSize &pageSize);

// The font used to measure and to write the cover name: its pixel size is
// the point size in twips, so that the text scales with the page.
QFont nameFont(const NameFont &font);
// Width of text in that font, in twips.
double measureText(const NameFont &font, const QString &text);

// Page 0 as the window shows it before a layout.
Page defaultPage();

Result layOut(const Input &input);

// Positions of all pages after the horizontal or vertical bar of page index
// was moved to value; discView: the disc view option is chosen.
void scrollHorizontally(const Result &layout, QList<QPointF> &positions, int index, int value,
                        int maximum, bool discView);
void scrollVertically(const Result &layout, QList<QPointF> &positions, int index, int value,
                      int maximum, bool discView);

} // namespace CoverPrintLayout
