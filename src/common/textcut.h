#pragma once

#include <QString>

// Cutting a text to a column's width. Widths count UTF-16 code units, as
// QString::size() does; a cut never splits a surrogate pair (a character
// outside the Basic Multilingual Plane, such as an emoji): such a character
// either fits whole or is left out whole. A split pair would be stored as
// invalid UTF-8.
namespace TextCut {

// The longest start of text that is at most width units long and ends on a
// character boundary. A negative width keeps the whole length. A high
// surrogate left at the end without its partner is dropped either way.
QString left(const QString &text, qsizetype width);

// The same in place; returns whether anything was cut.
bool truncate(QString &text, qsizetype width);

} // namespace TextCut
