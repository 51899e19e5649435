/*
 * Arranges four child labels, two pictures and two texts, on a white header band, and offers a
 * helper that puts such a band on top of a form. The labels hold the property values themselves,
 * so setters write to them and getters read from them. Each resize event runs layoutParts, which
 * keeps the product logo at the right edge and stretches the texts, while the form logo stays at
 * the left. headedFormBody places the band above a second layout that the caller fills.
 */
#include "controls/ctlorvane.h"

#include "controls/twips.h"

#include <QVBoxLayout>

#include "controls/frminfo.h"
#include "controls/propertybag.h"
#include "controls/twips.h"

#include <QLabel>
#include <QResizeEvent>

const QString ctlOrvane::defaultTitle = QStringLiteral("Formtitel");
const QString ctlOrvane::defaultDescription =
    QStringLiteral("Hier kommt die Formbeschreibung hin...diese kann auch durchaus 1 - 2  Zeilen "
                   "einnehmen");

namespace {
QLabel *pictureBox(QWidget *parent, const char *name, int leftTwips)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(Twips::toPixels(leftTwips), Twips::toPixels(60), Twips::toPixels(480),
                       Twips::toPixels(480));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// An image that is not stretched takes the size of its picture; with no
// picture it keeps its box.
void setPicture(QLabel *image, const QPixmap &picture)
{
    image->setPixmap(picture);
    // deviceIndependentSize divides by the pixmap's pixel ratio, so a 64 x 64 pixmap with ratio 2
    // makes the label 32 x 32.
    if (!picture.isNull())
        image->resize(picture.deviceIndependentSize().toSize());
}
} // namespace

ctlOrvane::ctlOrvane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlOrvane"));
    // The band is white whatever the desktop's colours, so its text is black.
    QPalette pal = palette();
    // The child labels inherit this palette, so the text colour below reaches both texts.
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    // A child widget does not fill its background by default; without this the white would not
    // show.
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    imgFormLogo = pictureBox(this, "imgFormLogo", 60);
    imgProductLogo = pictureBox(this, "imgProductLogo", 5460);

    lblFormTitle = new QLabel(defaultTitle, this);
    lblFormTitle->setObjectName(QStringLiteral("lblFormTitle"));
    QFont titleFont = font();
    titleFont.setPointSizeF(9.75);
    titleFont.setBold(true);
    lblFormTitle->setFont(titleFont);
    lblFormTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFormTitle->setGeometry(Twips::toPixels(660), Twips::toPixels(60), Twips::toPixels(4000),
                              Twips::toPixels(240));

    lblFormDescription = new QLabel(defaultDescription, this);
    lblFormDescription->setObjectName(QStringLiteral("lblFormDescription"));
    QFont descriptionFont = font();
    descriptionFont.setPointSizeF(8.25);
    lblFormDescription->setFont(descriptionFont);
    lblFormDescription->setWordWrap(true);
    lblFormDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFormDescription->setGeometry(Twips::toPixels(660), Twips::toPixels(315),
                                    Twips::toPixels(4680), Twips::toPixels(420));

    // The starting boxes above match this width: layoutParts works out the same positions and
    // widths for 6000 twips.
    resize(Twips::toPixels(6000), Twips::toPixels(750));
}

QSize ctlOrvane::sizeHint() const
{
    return {Twips::toPixels(6000), Twips::toPixels(750)};
}

QSize ctlOrvane::minimumSizeHint() const
{
    // Width 0 lets a layout make the band narrower than the 6000 twips of sizeHint.
    return {0, Twips::toPixels(735)};
}

QPixmap ctlOrvane::FormLogo32Px() const
{
    return imgFormLogo->pixmap();
}
void ctlOrvane::setFormLogo32Px(const QPixmap &picture)
{
    setPicture(imgFormLogo, picture);
}
QString ctlOrvane::FormTitle() const
{
    return lblFormTitle->text();
}
void ctlOrvane::setFormTitle(const QString &title)
{
    lblFormTitle->setText(title);
}
QString ctlOrvane::FormDescription() const
{
    return lblFormDescription->text();
}
void ctlOrvane::setFormDescription(const QString &description)
{
    lblFormDescription->setText(description);
}
QPixmap ctlOrvane::ProductLogo32Px() const
{
    return imgProductLogo->pixmap();
}
void ctlOrvane::setProductLogo32Px(const QPixmap &picture)
{
    setPicture(imgProductLogo, picture);
}

void ctlOrvane::ShowAbout()
{
    frmInfo::showFor(QStringLiteral("Orvane"), majorVersion, minorVersion,
                     QPixmap(QStringLiteral(":/controls/orvane.png")));
}

void ctlOrvane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // layoutParts uses the labels unchecked, so they have to exist before a resize event arrives.
    layoutParts();
}

void ctlOrvane::layoutParts()
{
    const int w = Twips::fromPixels(width());
    // Each step on its own: a width that would be negative leaves that label
    // as it was, the logo may move past the left edge.
    const int logoWidth = Twips::fromPixels(imgProductLogo->width());
    // At 6000 twips with a 480-twip logo the left edge is 6000 - 480 - 60 = 5460; at 500 it is
    // -40.
    imgProductLogo->move(Twips::toPixels(w - logoWidth - 60), imgProductLogo->y());
    if (w - 2000 >= 0)
        lblFormTitle->resize(Twips::toPixels(w - 2000), lblFormTitle->height());
    // The description starts at 660 and ends 660 short of the right edge: at 6000 it is 4680 wide
    // and stops at 5340, before a 480-twip logo at 5460.
    if (w - 1320 >= 0)
        lblFormDescription->resize(Twips::toPixels(w - 1320), lblFormDescription->height());
}

void ctlOrvane::ReadProperties(const PropertyBag &bag)
{
    QPixmap picture;
    // The stored keys lack the 32Px of the property names. They must stay the same as in
    // WriteProperties, or saved pictures are no longer found.
    if (PropertyBag::toPicture(bag.ReadProperty(QStringLiteral("FormLogo"), QString()), picture))
        setFormLogo32Px(picture);
    if (PropertyBag::toPicture(bag.ReadProperty(QStringLiteral("ProductLogo"), QString()), picture))
        setProductLogo32Px(picture);
    // Unlike the pictures, the texts are overwritten on each call: a bag without the key brings
    // back the default text.
    setFormTitle(bag.ReadProperty(QStringLiteral("FormTitle"), defaultTitle).toString());
    setFormDescription(
        bag.ReadProperty(QStringLiteral("FormDescription"), defaultDescription).toString());
}

void ctlOrvane::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("FormLogo"), FormLogo32Px(), QString());
    bag.WriteProperty(QStringLiteral("ProductLogo"), ProductLogo32Px(), QString());
    bag.WriteProperty(QStringLiteral("FormTitle"), FormTitle(), QString());
    bag.WriteProperty(QStringLiteral("FormDescription"), FormDescription(), QString());
}

QVBoxLayout *headedFormBody(QWidget *form, ctlOrvane *header, int leftTwips, int topTwips,
                            int rightTwips, int bottomTwips, bool fixedSize)
{
    // Giving form to the constructor installs the layout there, so form must not have one yet.
    // addWidget makes header a child of form, and addLayout hands body to the outer layout, which
    // then owns it.
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window then follows the layout's size hint, and the user cannot resize it.
    if (fixedSize)
        layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(header);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(Twips::toPixels(leftTwips), Twips::toPixels(topTwips),
                             Twips::toPixels(rightTwips), Twips::toPixels(bottomTwips));
    layout->addLayout(body);
    return body;
}
