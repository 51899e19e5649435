#pragma once

#include <QPixmap>
#include <QWidget>

class PropertyBag;
class QLabel;

// Heads one group of options on a settings page: an icon, a title followed
// by an etched groove, and a description of one or two lines under it. The
// localisation finds it by its class name and sets SettingTitle and
// SettingDescription by name. The parts keep their places whatever the
// control's size.
class ctl_Esmolt : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPixmap SettingIcon READ SettingIcon WRITE setSettingIcon)
    Q_PROPERTY(QString SettingTitle READ SettingTitle WRITE setSettingTitle)
    Q_PROPERTY(QString SettingDescription READ SettingDescription WRITE setSettingDescription)
    Q_PROPERTY(
        int SettingDescriptionLines READ SettingDescriptionLines WRITE setSettingDescriptionLines)

public:
    explicit ctl_Esmolt(QWidget *parent = nullptr);

    QPixmap SettingIcon() const;
    void setSettingIcon(const QPixmap &icon);
    QString SettingTitle() const;
    void setSettingTitle(const QString &title);
    QString SettingDescription() const;
    void setSettingDescription(const QString &description);

    // 2 when the description is higher than one line, else 1.
    int SettingDescriptionLines() const;
    // The description becomes lines x 195 twips high (0 hides it). The
    // height is a signed 16-bit twip value: from 169 lines on (and for
    // anything outside 0..255) the write fails and the height stays.
    bool setSettingDescriptionLines(int lines);

    // The host form's stored settings: "SettingIcon", "SettingTitle",
    // "SettingDescription", "SettingDescriptionLines".
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    QSize sizeHint() const override;

    static const QString defaultTitle;
    static const QString defaultDescription;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitTitle();

    QLabel *lblSettingTitle = nullptr;
    QLabel *lblSettingDescription = nullptr;
    QLabel *imgSettingIcon = nullptr;
};
