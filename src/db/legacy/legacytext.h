#pragma once

#include <QString>

// Text rules of the conversion of version-1 catalogues.
namespace LegacyText {

// The typographic opening quotation marks „ and “ become the plain quotation
// mark, and every line feed that has no carriage return before it becomes
// carriage return and line feed. A line break that is already CR LF stays
// as it is.
QString ReplaceStrangeCharacters(const QString &strText);

// The text without the blanks (spaces, nothing else) at both ends, as the
// old program trimmed lookup values and names.
QString trimBlanks(const QString &text);

// The key under which two texts count as the same value: letter case is
// ignored the way the catalogue's collation ignores it.
QString foldKey(const QString &text);

} // namespace LegacyText
