#pragma once

#include <QByteArray>
#include <QLabel>
#include <QPixmap>

// The panel's preview-cover slot. It keeps the picture's bytes and decodes
// them only when the slot is painted (or its picture is asked for), read
// straight at the slot's size: a run that sets a picture for every entry
// while painting is held decodes only the pictures that are shown.
class PreviewCoverLabel : public QLabel
{
public:
    explicit PreviewCoverLabel(QWidget *parent = nullptr);

    // The picture's file bytes; empty or undecodable bytes show nothing.
    void setPicture(const QByteArray &bytes);
    void clearPicture();
    // Qt::KeepAspectRatio (the default) fits the picture into the slot;
    // Qt::IgnoreAspectRatio stretches it to the slot's size.
    void setAspectRatioMode(Qt::AspectRatioMode mode);

    // The slot shows only what setPicture gave it: QLabel's own picture and
    // clearing would leave the kept picture painted.
    void setPixmap(const QPixmap &) = delete;
    void clear() = delete;

    // The picture as the slot shows it, scaled to the slot (hides
    // QLabel::pixmap, which knows nothing of the bytes).
    QPixmap pixmap() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void decodePending() const;

    mutable QByteArray m_pending;
    mutable bool m_hasPending = false;
    mutable QPixmap m_shown;
    Qt::AspectRatioMode m_mode = Qt::KeepAspectRatio;
};
