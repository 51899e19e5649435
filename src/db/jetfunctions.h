#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>
#include <string>

// The text and number rules behind the SQL functions that sqlitelayer.cpp
// registers, kept apart so that they can be tested without a database.
namespace Jet {

// SQLite's LIKE (% any run, _ one character, optional escape character),
// ignoring letter case for all of Unicode.
bool likeMatch(QStringView text, QStringView pattern, QChar escape = QChar());

// Three-way comparison of the UNOCASE collation: letters first without case
// and accents ("Ä" with "A", "ß" as "ss"), ties then on the case-folded
// text, so that only texts differing in case alone compare equal.
int compareNoCase(QStringView a, QStringView b);

// The same two on UTF-8 text as SQLite stores it, without converting or
// allocating per call (they run once per row or per sort comparison).
bool likeMatchUtf8(const char *text, int textBytes, const std::u32string &foldedPattern,
                   char32_t escape, bool hasEscape);
int compareNoCaseUtf8(const char *a, int aBytes, const char *b, int bBytes);
// Two numbers that order texts as compareNoCaseUtf8() does wherever two
// texts' numbers differ (compared the first, then the second; made from
// their first letters at the first level); texts with equal numbers need
// the full comparison. Sorting many texts compares these first.
void noCaseOrderPrefix(const char *text, int bytes, quint64 (&key)[2]);
// Case-folds a UTF-8 pattern once for likeMatchUtf8().
std::u32string foldUtf8(const char *text, int bytes);
char32_t foldCodePoint(char32_t c);

// Val(): the number at the start of a text; blanks, tabs and line feeds are
// skipped, "&H" and "&O" prefixes read hexadecimal and octal; 0 when the
// text does not start with a number.
double val(QStringView text);

// IsNumeric() for a text: the trimmed text reads as a number in the C
// locale or in the user's locale.
bool isNumericText(QStringView text);
std::optional<double> toNumber(QStringView text);

// Banker's rounding as CLng/CInt do it (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// Format() for the number patterns ("0", "0.00", "#,##0.0") and the date
// patterns (yyyy, yy, mm, m, dd, d, hh, h, nn, n, ss, s) that statements use.
QString format(const QVariant &value, const QString &pattern);

} // namespace Jet
