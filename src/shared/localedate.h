#pragma once

#include <QString>

// The user's short-date form and the conversion of year-first dates
// ("2007-10-15") into it, shared by the look-up components. Tests inject
// the locale's raw pattern and separator.
namespace LocaleDate {

// The short-date pattern widened to "dd", "MM" and "yyyy", and its
// separator; "dd.MM.yyyy" and "." where the locale gives none.
struct DateFormat
{
    QString separator;
    QString pattern;
};
DateFormat GetSystemDateFormat();
// The widening of a raw short-date pattern (and the fallback when empty).
DateFormat widenDateFormat(const QString &separator, const QString &pattern);
// Sets the locale's raw pattern and separator; empty texts go back to the
// system locale.
void setLocaleDateFormat(const QString &separator, const QString &pattern);

// Year, month and day put into the user's pattern; "" when they give no
// real date.
QString buildDate(const QString &year, const QString &month, const QString &day);
// "2007-10-15" in the user's short form; "" for a text of another length
// or a date that does not exist.
QString GetLocaleDateFromYYYYMMDD(const QString &date);

} // namespace LocaleDate
