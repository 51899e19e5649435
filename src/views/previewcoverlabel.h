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

    // The picture as the slot shows it, scaled into the slot keeping its
    // aspect (hides QLabel::pixmap, which knows nothing of the bytes).
    QPixmap pixmap() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void decodePending() const;

    mutable QByteArray m_pending;
    mutable bool m_hasPending = false;
    mutable QPixmap m_shown;
};
