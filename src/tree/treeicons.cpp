// The image list of the category trees: one icon per image key, drawn at
// run time (a small labelled badge, folders from the style's folder icon).
#include "tree/ctl_treeview.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace {

// Decides in draw() what is painted behind the label, and with it the label's rectangle and font
// size: a wide rounded bar, a small disc over the style's folder icon, or a disc nearly as large
// as the icon.
enum class Shape { Badge, Folder, Round };

// One row of the image table. The strings are UTF-8, so they are decoded with fromUtf8 before use;
// a key such as "Filter_Öffentlich" would not match its QString otherwise. A row that ends after
// its color is a Badge.
struct ImageDef
{
    const char *key;
    const char *label;
    QRgb color;
    Shape shape = Shape::Badge;
};

// Opaque ARGB values, shared by the rows of one group. The leading ff matters: draw() reads the
// color with fromRgba, so a value without it would paint an invisible shape.
constexpr QRgb Audio = 0xff2f6db5;
constexpr QRgb Video = 0xffb5432f;
constexpr QRgb Games = 0xff7a3fb0;
constexpr QRgb Misc = 0xff4f6470;
constexpr QRgb Auto = 0xff2e8b57;
constexpr QRgb Disc = 0xff6b6b6b;

// The keys in the order of the image list.
const ImageDef images[] = {
    {"Tavlin", "T", Misc},
    {"AudioCD", "CD", Audio},
    {"Cover", "C", Misc},
    {"WMA", "WMA", Audio},
    {"DivX", "DX", Video},
    {"Audio", "\u266A", Audio},
    {"DVD", "DVD", Disc},
    {"Kino", "\u25B6", Video},
    {"MP3", "MP3", Audio},
    {"TopTen", "10", Misc},
    {"Video", "V", Video},
    {"CD", "CD", Disc},
    {"MPEG", "MPG", Video},
    {"UserFilter_01", "1", 0xffd04040, Shape::Round},
    {"UserFilter_02", "2", 0xffd08030, Shape::Round},
    {"UserFilter_03", "3", 0xffc0a020, Shape::Round},
    {"UserFilter_04", "4", 0xff60a030, Shape::Round},
    {"UserFilter_05", "5", 0xff30a080, Shape::Round},
    {"UserFilter_06", "6", 0xff3090c0, Shape::Round},
    {"UserFilter_07", "7", 0xff3060d0, Shape::Round},
    {"UserFilter_08", "8", 0xff7050d0, Shape::Round},
    {"UserFilter_09", "9", 0xffb040b0, Shape::Round},
    {"UserFilter_10", "10", 0xff707070, Shape::Round},
    {"Dubletten", "=", Misc},
    {"Dreamcast", "DC", Games},
    {"GameCube", "GC", Games},
    {"N64", "64", Games},
    {"PC", "PC", Games},
    {"PlayStation", "PS", Games},
    {"PS2", "PS2", Games},
    {"X-Box", "X", Games},
    {"Music", "\u266B", Audio},
    {"Games", "G", Games},
    {"Filter_Auto", "A", Auto, Shape::Folder},
    {"Filter_Öffentlich", "\u00D6", 0xff3060d0, Shape::Folder},
    {"Filter_User", "P", 0xffd08030, Shape::Folder},
    {"Filter_Playlists", "\u266A", Audio, Shape::Folder},
    {"Filter_Ordner", "", 0, Shape::Folder},
    {"DVDArchiv", "A", Disc},
    {"AAC", "AAC", Audio},
    {"FLAC", "FLA", Audio},
    {"Ogg", "OGG", Audio},
    {"SVCD", "SV", Video},
    {"WMV", "WMV", Video},
    {"XviD", "XV", Video},
    {"AutoFilter_Video_Titel", "Ti", Auto},
    {"AutoFilter_Audio_Bewertung", "\u2605", Auto},
    {"AutoFilter_Audio_CDNr", "#", Auto},
    {"AutoFilter_Audio_Genre", "Ge", Auto},
    {"AutoFilter_Audio_Interpret", "In", Auto},
    {"AutoFilter_Audio_Jahr", "Ja", Auto},
    {"AutoFilter_Audio_Titel", "Ti", Auto},
    {"AutoFilter_Video_Besitzstatus", "Be", Auto},
    {"AutoFilter_Video_Bewertung", "\u2605", Auto},
    {"AutoFilter_Video_FSK", "18", Auto},
    {"AutoFilter_Video_Genre", "Ge", Auto},
    {"AutoFilter_Video_Jahr", "Ja", Auto},
    {"AutoFilter_Video_Schauspieler", "Sc", Auto},
    {"AutoFilter_Audio_Album", "Al", Auto},
    {"AVI", "AVI", Video},
    {"AutoFilter_Audio_Standort", "St", Auto},
    {"AutoFilter_Video_Standort", "St", Auto},
    {"AutoFilter_Cover_Coverstatus", "C", Auto},
    {"MPC", "MPC", Audio},
    {"APE", "APE", Audio},
    {"WAV", "WAV", Audio},
    {"MP4", "MP4", Audio},
    {"MKV", "MKV", Video},
    {"OGM", "OGM", Video},
    {"MOV", "MOV", Video},
    {"RM", "RM", Video},
    {"MyDVDs", "\u2605", Disc},
    {"HDDVD", "HD", Disc},
    {"BluRay", "BD", 0xff1f5fbf},
    {"WMVHD", "HD", Video},
    {"MPEG4", "M4", Video},
    {"LP", "LP", Audio},
};

// Paints the background for the shape on a transparent 16 by 16 pixmap, then centres the label on
// it in white. It needs a running QApplication, whose style and font it uses.
QIcon draw(const ImageDef &d)
{
    const int size = 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QString label = QString::fromUtf8(d.label);
    QColor textColor = Qt::white;
    QRectF textRect(0, 0, size, size);
    switch (d.shape) {
    case Shape::Folder: {
        const QIcon folder = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
        p.drawPixmap(0, 0, folder.pixmap(size, size));
        // Without a label the bare folder icon is the whole image, so the color 0 of
        // "Filter_Ordner" is never painted.
        if (label.isEmpty())
            return QIcon(pixmap);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(d.color));
        // The disc covers 7 to 16 in both directions, the lower right corner, and leaves the rest
        // of the folder visible. The label is confined to the same square.
        p.drawEllipse(QRectF(7, 7, 9, 9));
        textRect = QRectF(7, 7, 9, 9);
        break;
    }
    case Shape::Round:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(d.color));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        break;
    case Shape::Badge:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(d.color));
        // The bar runs from 2.5 to 13.5 down the icon and the text rectangle from 2 to 14, so both
        // are centred on 8.
        p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 2.5, 2.5);
        textRect = QRectF(0, 2, size, 12);
        break;
    }
    QFont font = QApplication::font();
    font.setBold(true);
    const int chars = int(label.size());
    // The longer the label, the smaller the type, so that it fits 16 pixels: "T" gets 10, "CD" 8
    // and "MP3" 6, while a folder's disc has room for 7 only. Symbols such as the star count as
    // one character.
    font.setPixelSize(d.shape == Shape::Folder ? 7 : chars >= 3 ? 6 : chars == 2 ? 8 : 10);
    font.setStretch(chars >= 3 ? QFont::Condensed : QFont::Unstretched);
    p.setFont(font);
    p.setPen(textColor);
    p.drawText(textRect, Qt::AlignCenter, label);
    return QIcon(pixmap);
}

} // namespace

// Lists the keys in table order, so a key's position in the result is its position in the image
// list.
QStringList ctl_TreeView::imageKeys()
{
    QStringList keys;
    for (const ImageDef &d : images)
        keys << QString::fromUtf8(d.key);
    return keys;
}

QIcon ctl_TreeView::imageIcon(const QString &imageKey)
{
    // Each icon is drawn at its first request and kept until the program ends, with the style and
    // font of that moment. The cache has no lock.
    static QHash<QString, QIcon> cache;
    auto it = cache.constFind(imageKey);
    if (it != cache.constEnd())
        return *it;
    QIcon icon;
    for (const ImageDef &d : images) {
        // The comparison respects letter case, so a key in other capitals counts as unknown.
        if (imageKey == QString::fromUtf8(d.key)) {
            icon = draw(d);
            break;
        }
    }
    // A key the image list lacks (a row written by hand) shows as a
    // saved filter.
    if (icon.isNull() && imageKey != QStringLiteral("UserFilter_01"))
        icon = imageIcon(QStringLiteral("UserFilter_01"));
    // An unknown key is stored under its own name with the fallback icon, so the table is searched
    // for it once. The fallback calls this method one level deep at most, since "UserFilter_01"
    // itself is excluded from it.
    cache.insert(imageKey, icon);
    return icon;
}
