#pragma once

#include <QPixmap>
#include <QWidget>

class PropertyBag;
class QLabel;

// The uniform header of dialogs, wizards, busy windows and category views:
// a white band with a form icon at the left, a bold title, a description of
// one or two lines and a product logo at the right. The localisation finds
// it by its class name and sets FormTitle and FormDescription by name.
class ctlOrvane : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPixmap FormLogo32Px READ FormLogo32Px WRITE setFormLogo32Px)
    Q_PROPERTY(QString FormTitle READ FormTitle WRITE setFormTitle)
    Q_PROPERTY(QString FormDescription READ FormDescription WRITE setFormDescription)
    Q_PROPERTY(QPixmap ProductLogo32Px READ ProductLogo32Px WRITE setProductLogo32Px)

public:
    explicit ctlOrvane(QWidget *parent = nullptr);

    QPixmap FormLogo32Px() const;
    void setFormLogo32Px(const QPixmap &picture);
    QString FormTitle() const;
    void setFormTitle(const QString &title);
    QString FormDescription() const;
    void setFormDescription(const QString &description);
    QPixmap ProductLogo32Px() const;
    void setProductLogo32Px(const QPixmap &picture);

    // The about box of the control, modal; a fresh one on every call.
    Q_INVOKABLE void ShowAbout();

    // The host form's stored settings: "FormLogo", "ProductLogo",
    // "FormTitle", "FormDescription".
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static const QString defaultTitle;
    static const QString defaultDescription;
    static constexpr int majorVersion = 2;
    static constexpr int minorVersion = 0;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutParts();

    QLabel *imgFormLogo = nullptr;
    QLabel *lblFormTitle = nullptr;
    QLabel *lblFormDescription = nullptr;
    QLabel *imgProductLogo = nullptr;
};

class QVBoxLayout;

// A form with this header across its top: the header flush with the
// window's edges and, below it, the body whose layout is returned, with
// the given margins in twips. fixedSize keeps the window at the size its
// contents need.
QVBoxLayout *headedFormBody(QWidget *form, ctlOrvane *header, int leftTwips, int topTwips,
                            int rightTwips, int bottomTwips, bool fixedSize);
