#pragma once

#include <QByteArray>
#include <QString>

// The storage files are single-byte text in the Windows code page 1252
// whatever the locale of the machine, so that the files made on any system
// read the same everywhere (umlauts, the euro sign and typographic quotes
// included).
namespace Cp1252 {

QString decode(const QByteArray &bytes);

// False when a character has no place in the code page; bytes is then left
// incomplete and badChar names the first such character.
bool encode(const QString &text, QByteArray &bytes, QChar *badChar = nullptr);

} // namespace Cp1252
