/*
 * Paints the picture in code, a lined card with an arrow leading out to the right, and returns it
 * by value on a transparent ground.
 */
#include "lending/lendinglogo.h"

#include <QPainter>
#include <QPainterPath>

QPixmap lendingLogo()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The catalogue card.
    p.setPen(QPen(QColor(60, 60, 90), 1.5));
    p.setBrush(QColor(250, 246, 220));
    p.drawRoundedRect(QRectF(3, 5, 18, 23), 2, 2);
    p.setPen(QPen(QColor(120, 120, 150), 1.2));
    // Four lines, at y = 11, 15, 19 and 23, inside the card that spans 5 to 28.
    for (int y = 11; y <= 23; y += 4)
        p.drawLine(QPointF(7, y), QPointF(17, y));
    // The arrow towards the borrower.
    p.setPen(QPen(QColor(30, 110, 200), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(15, 17), QPointF(28, 17));
    QPainterPath head;
    head.moveTo(23, 11);
    head.lineTo(29, 17);
    head.lineTo(23, 23);
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
    return pm;
}
