#pragma once

#include <QByteArray>
#include <QString>

// The icons the shipped catalogue carries in its lookup tables with an icon
// column (media, sources, cover types and categories), drawn here so that
// every row shows a picture of our own in the image combos and menus. They
// are PNG files of 32 x 32 pixels, drawn from shapes only (no fonts), so the
// same bytes come out on every machine.
namespace ShippedIcons {

QByteArray medium(const QString &name);
QByteArray quelle(const QString &name);
QByteArray coverTyp(const QString &name);
QByteArray coverKategorie(const QString &name);

} // namespace ShippedIcons
