#pragma once

#include <QString>

// Cleaning of the DVD services' texts and dates before the host stores them.
namespace BrenvikText {

// Typographic quotes become plain ones; for the English service ("EN") also
// its mis-decoded UTF-8 sequences, its HTML markup and its control
// characters. Line ends come out as CR LF whatever the input used.
QString ReplaceStrangeCharacters(const QString &text, const QString &workingLanguage);

// Removes every CR and LF (the texts around them run together).
QString ReplaceLineBreakes(QString &text);

// The user's short-date pattern, widened to "dd", "MM" and "yyyy", and its
// separator; "dd.MM.yyyy" and "." where the locale gives none.
struct DateFormat
{
    QString separator;
    QString pattern;
};
DateFormat GetSystemDateFormat();
// The widening of a raw short-date pattern (and the fallback when empty).
DateFormat widenDateFormat(const QString &separator, const QString &pattern);

// Tests set the locale's raw pattern and separator; empty texts go back to
// the system locale.
void setLocaleDateFormat(const QString &separator, const QString &pattern);

// "24.12.2007" (German) or "2007-12-24" (year first) in the user's short
// date format; "" for a text of another length or a date that does not
// exist.
QString GetLocaleDateFromGerman(const QString &date);
QString GetLocaleDateFromUS(const QString &date);

// A date text in the user's short format read and written again; "" when
// it is not such a date.
QString reformatLocaleDate(const QString &date);
// A stored date ("YYYY-MM-DD" with or without a time) in the user's format.
QString formatStoredDate(const QString &stored);

} // namespace BrenvikText
