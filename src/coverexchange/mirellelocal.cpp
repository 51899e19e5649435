/*
 * Gives the cover windows their texts, message boxes, log entries, drawn pictures and access to
 * the browser. One text loader is shared by those who hold the pointer from acquire(); text() and
 * load() merely look it up and manage without it. Messages and log entries are marked with the
 * same product name.
 */
#include "coverexchange/mirellelocal.h"

#include "errlog/krondel.h"
#include "localisation/loader/tessaly.h"
#include "platform/appfolders.h"
#include "platform/desktopopen.h"
#include "platform/services.h"
#include "shared/modtessaly.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QWidget>

namespace MirelleLocal {

namespace {
// Weak, so the loader lives only as long as a caller of acquire() keeps its pointer; after that
// the next acquire() builds a new one.
std::weak_ptr<Tessaly> s_loader;
Opener s_opener;
} // namespace

std::shared_ptr<Tessaly> acquire()
{
    if (auto loader = s_loader.lock())
        return loader;
    auto loader = std::make_shared<Tessaly>();
    // The loader is set up before it is published in s_loader, so text() and load() do not find a
    // half-prepared one.
    modTessaly::InitTessaly(*loader, FileName, Product, AppFolders::programFolder());
    s_loader = loader;
    return loader;
}

QString text(int number, const QString &german)
{
    // With no loader alive the German text passed in is used as it is, so callers need not call
    // acquire() first.
    if (auto loader = s_loader.lock())
        return loader->GetString(number, german);
    return german;
}

void load(QWidget *form)
{
    if (auto loader = s_loader.lock())
        loader->Load(form->objectName(), form, true);
}

MessageService::Answer message(QWidget *parent, const QString &text, MessageService::Icon icon,
                               MessageService::Buttons buttons)
{
    return Services::messages().show(text, icon, buttons, Product, parent);
}

void log(qint32 number, const QString &description, const QString &module, const QString &kind,
         const QString &procedure)
{
    Krondel::logError(number, description, module, kind, procedure, Product);
}

namespace {

// Sizes follow the rectangle: a width of 150 gives the disc a radius of 33. The painter is left
// without a pen and with the hill's green brush, so callers set both again before drawing on.
void drawCover(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(40, 60, 110), 1.5));
    p.setBrush(QColor(90, 140, 210));
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(QColor(250, 210, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(r.center() + QPointF(-r.width() * 0.12, -r.height() * 0.1), r.width() * 0.22,
                  r.width() * 0.22);
    p.setBrush(QColor(60, 110, 60));
    QPainterPath hill;
    hill.moveTo(r.left() + 1, r.bottom() - 1);
    hill.lineTo(r.left() + r.width() * 0.45, r.top() + r.height() * 0.55);
    hill.lineTo(r.right() - 1, r.bottom() - 1);
    p.drawPath(hill);
}

} // namespace

QPixmap picture(Picture which)
{
    if (which == Picture::DragHint) {
        QPixmap pm(520, 260);
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The browser with the cover's side ...
        p.setPen(QPen(QColor(120, 120, 120), 2));
        p.setBrush(QColor(245, 245, 245));
        p.drawRoundedRect(QRectF(10, 20, 230, 220), 6, 6);
        p.setBrush(QColor(210, 210, 210));
        p.drawRect(QRectF(10, 20, 230, 26));
        drawCover(p, QRectF(50, 70, 150, 150));
        // ... dragged onto the drop field of the dialog.
        p.setPen(QPen(QColor(200, 60, 40), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(210, 140), QPointF(330, 140));
        p.setBrush(QColor(200, 60, 40));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(345, 140), QPointF(322, 126), QPointF(322, 154)}));
        p.setPen(QPen(QColor(120, 120, 120), 2, Qt::DashLine));
        p.setBrush(QColor(235, 245, 255));
        p.drawRect(QRectF(360, 60, 150, 160));
        drawCover(p, QRectF(375, 80, 120, 120));
        return pm;
    }
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The cover ends at 24 of the 32 pixels, which leaves room at the lower right for the sign
    // drawn over it.
    drawCover(p, QRectF(2, 2, 22, 22));
    if (which == Picture::Upload) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 60));
        p.drawPolygon(QPolygonF({QPointF(24, 12), QPointF(17, 21), QPointF(21, 21), QPointF(21, 30),
                                 QPointF(27, 30), QPointF(27, 21), QPointF(31, 21)}));
    } else {
        // Any value other than Upload and DragHint gets the magnifier: first the handle, then the
        // half-transparent lens.
        p.setPen(QPen(QColor(50, 50, 50), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 24), QPointF(30, 30));
        p.setPen(QPen(QColor(50, 50, 50), 2));
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QPointF(19, 19), 7, 7);
    }
    return pm;
}

void setOpener(Opener opener)
{
    s_opener = std::move(opener);
}

void openWeb(const QUrl &address)
{
    // A set opener replaces the desktop completely, including the message on failure; an empty one
    // restores the default.
    if (s_opener)
        s_opener(address);
    else
        DesktopOpen::openOrTell(address, [shown = address.toDisplayString()] {
            message(nullptr,
                    MessageService::join({text(37, QStringLiteral("Die Seite konnte nicht im "
                                                                  "Browser geöffnet werden:")),
                                          shown}),
                    MessageService::Icon::Information, MessageService::Buttons::Ok);
        });
}

} // namespace MirelleLocal
