/*
 * Shows a cover from its file bytes and decodes late: setting a picture only stores the bytes and
 * asks for a repaint, and the first paint or pixmap() call turns them into a scaled pixmap that
 * later paints reuse.
 */
#include "views/previewcoverlabel.h"

#include "views/previewcoverstore.h"

#include <QPainter>
#include <QStyle>

PreviewCoverLabel::PreviewCoverLabel(QWidget *parent) : QLabel(parent) {}

void PreviewCoverLabel::setPicture(const QByteArray &bytes)
{
    m_pending = bytes;
    m_hasPending = !bytes.isEmpty();
    m_shown = QPixmap();
    update();
}

void PreviewCoverLabel::clearPicture()
{
    setPicture(QByteArray());
}

void PreviewCoverLabel::setAspectRatioMode(Qt::AspectRatioMode mode)
{
    m_mode = mode;
}

QPixmap PreviewCoverLabel::pixmap() const
{
    decodePending();
    return m_shown;
}

void PreviewCoverLabel::decodePending() const
{
    if (!m_hasPending)
        return;
    // Dropped before decoding, so bytes that give no image are tried once and not on every paint.
    m_hasPending = false;
    const QImage image = PreviewCoverStore::scaledImage(m_pending, contentsRect().size(), m_mode);
    m_pending.clear();
    m_shown = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

void PreviewCoverLabel::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so that the cover lies on top of it.
    QLabel::paintEvent(event);
    decodePending();
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    const QRect target = QStyle::alignedRect(
        layoutDirection(), alignment(), m_shown.deviceIndependentSize().toSize(), contentsRect());
    painter.drawPixmap(target, m_shown);
}
