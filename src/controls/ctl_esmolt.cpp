/*
 * Builds the heading of a settings group from three child labels at fixed twip positions and
 * paints an etched groove behind them. The labels are the only store: setters write text, picture
 * and height into them and getters read them back. A new title also resizes its label, and since
 * that label is opaque, its width decides where the visible groove begins. ReadProperties and
 * WriteProperties carry the same four values between the labels and a PropertyBag.
 */
#include "controls/ctl_esmolt.h"

#include "controls/propertybag.h"
#include "controls/twips.h"

#include <QLabel>
#include <QPainter>

const QString ctl_Esmolt::defaultTitle = QStringLiteral("Titel");
const QString ctl_Esmolt::defaultDescription =
    QStringLiteral("Beschreibung der Einstellung. Maximal 2 Zeilen!!!");

namespace {
// Height of one text line; n description lines take n times this, and a label higher than this
// counts as two lines.
constexpr int kLineTwips = 195;
// Lies 15 twips right of the 660-twip title box set in the constructor, so that box leaves the
// whole groove visible.
constexpr int kGrooveLeft = 675;
constexpr int kGrooveRight = 6930;
constexpr int kGrooveGreyTop = 105;
constexpr int kGrooveWhiteTop = 120;
} // namespace

ctl_Esmolt::ctl_Esmolt(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctl_Esmolt"));
    // Layouts neither stretch nor shrink the control; they give it the size from sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont base = font();
    base.setPointSizeF(8.25);
    setFont(base);

    // The title is opaque and lies above the groove, so the groove shows
    // only to the right of it.
    lblSettingTitle = new QLabel(defaultTitle, this);
    lblSettingTitle->setObjectName(QStringLiteral("lblSettingTitle"));
    lblSettingTitle->setAutoFillBackground(true);
    lblSettingTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSettingTitle->setGeometry(0, 0, Twips::toPixels(660), Twips::toPixels(kLineTwips));

    lblSettingDescription = new QLabel(defaultDescription, this);
    lblSettingDescription->setObjectName(QStringLiteral("lblSettingDescription"));
    lblSettingDescription->setWordWrap(true);
    lblSettingDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSettingDescription->setGeometry(Twips::toPixels(1125), Twips::toPixels(225),
                                       Twips::toPixels(5775), Twips::toPixels(kLineTwips));

    imgSettingIcon = new QLabel(this);
    imgSettingIcon->setObjectName(QStringLiteral("imgSettingIcon"));
    imgSettingIcon->setScaledContents(true);
    imgSettingIcon->setGeometry(Twips::toPixels(90), Twips::toPixels(270), Twips::toPixels(480),
                                Twips::toPixels(480));
    imgSettingIcon->setPixmap(QPixmap(QStringLiteral(":/controls/esmolt.png")));

    resize(sizeHint());
}

QSize ctl_Esmolt::sizeHint() const
{
    return {Twips::toPixels(7035), Twips::toPixels(825)};
}

QPixmap ctl_Esmolt::SettingIcon() const
{
    return imgSettingIcon->pixmap();
}
void ctl_Esmolt::setSettingIcon(const QPixmap &icon)
{
    imgSettingIcon->setPixmap(icon);
}

QString ctl_Esmolt::SettingTitle() const
{
    return lblSettingTitle->text();
}

void ctl_Esmolt::setSettingTitle(const QString &title)
{
    lblSettingTitle->setText(title);
    fitTitle();
}

void ctl_Esmolt::fitTitle()
{
    // One line sized to its text, then 185 twips wider.
    lblSettingTitle->adjustSize();
    // The extra width leaves a gap between the last letter and the groove. adjustSize has to come
    // first, since it would undo the widening.
    lblSettingTitle->resize(lblSettingTitle->width() + Twips::toPixels(185),
                            lblSettingTitle->height());
    // The label now covers a different stretch of the groove, so the groove has to be drawn again.
    update();
}

QString ctl_Esmolt::SettingDescription() const
{
    return lblSettingDescription->text();
}

void ctl_Esmolt::setSettingDescription(const QString &description)
{
    lblSettingDescription->setText(description);
}

int ctl_Esmolt::SettingDescriptionLines() const
{
    // Any height above 195 twips reads as 2, so 3 lines (585 twips) also read back as 2.
    return Twips::fromPixels(lblSettingDescription->height()) > kLineTwips ? 2 : 1;
}

bool ctl_Esmolt::setSettingDescriptionLines(int lines)
{
    // The product is formed only for counts within 0 to 255, so it cannot overflow. 168 lines give
    // 32760 twips and pass; 169 give 32955 and are refused.
    if (lines < 0 || lines > 255 || lines * kLineTwips > 32767)
        return false;
    lblSettingDescription->resize(lblSettingDescription->width(),
                                  Twips::toPixels(lines * kLineTwips));
    return true;
}

void ctl_Esmolt::ReadProperties(const PropertyBag &bag)
{
    QPixmap icon;
    // The icon changes only when toPicture reports success; otherwise the present one stays.
    if (PropertyBag::toPicture(bag.ReadProperty(QStringLiteral("SettingIcon"), QString()), icon))
        setSettingIcon(icon);
    setSettingTitle(bag.ReadProperty(QStringLiteral("SettingTitle"), defaultTitle).toString());
    setSettingDescription(
        bag.ReadProperty(QStringLiteral("SettingDescription"), defaultDescription).toString());
    // Here the height has no 16-bit limit; a value that is no number is skipped.
    bool ok = false;
    // With no stored count the description becomes one line high, whatever its height was before.
    const int lines =
        bag.ReadProperty(QStringLiteral("SettingDescriptionLines"), QStringLiteral("1")).toInt(&ok);
    if (ok && lines >= 0)
        lblSettingDescription->resize(lblSettingDescription->width(),
                                      Twips::toPixels(lines * kLineTwips));
}

void ctl_Esmolt::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("SettingIcon"), SettingIcon(), QString());
    bag.WriteProperty(QStringLiteral("SettingTitle"), SettingTitle(), QString());
    bag.WriteProperty(QStringLiteral("SettingDescription"), SettingDescription(), QString());
    // This is the getter's 1 or 2, not the real height: 585 twips are stored as 2 and come back as
    // 390.
    bag.WriteProperty(QStringLiteral("SettingDescriptionLines"), qint16(SettingDescriptionLines()),
                      QString());
}

// Qt paints a parent before its children, so the title label covers the left part of what is drawn
// here.
void ctl_Esmolt::paintEvent(QPaintEvent *)
{
    // Grey line with a white line one pixel below: an etched groove.
    QPainter painter(this);
    const int left = Twips::toPixels(kGrooveLeft);
    const int right = Twips::toPixels(kGrooveRight);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawLine(left, Twips::toPixels(kGrooveGreyTop), right, Twips::toPixels(kGrooveGreyTop));
    painter.setPen(Qt::white);
    painter.drawLine(left, Twips::toPixels(kGrooveWhiteTop), right,
                     Twips::toPixels(kGrooveWhiteTop));
}
