#include "shared/localedate.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace {

QString g_separator;
QString g_pattern;

// The short-date pattern of the user's locale in the system's own letters
// and its separator: the first character that is not a pattern letter.
void localePattern(QString &separator, QString &pattern)
{
    if (!g_pattern.isEmpty() || !g_separator.isEmpty()) {
        separator = g_separator;
        pattern = g_pattern;
        return;
    }
    pattern = QLocale().dateFormat(QLocale::ShortFormat);
    separator.clear();
    for (const QChar c : pattern) {
        if (!c.isLetter()) {
            separator = QString(c);
            break;
        }
    }
}

} // namespace

namespace LocaleDate {

DateFormat widenDateFormat(const QString &separator, const QString &rawPattern)
{
    // Month and weekday names (MMM, dddd) would take the digits apart;
    // the short date is written in digits.
    QString pattern = rawPattern;
    pattern.replace(QRegularExpression(QStringLiteral("M{3,}")), QStringLiteral("MM"));
    pattern.replace(QRegularExpression(QStringLiteral("d{3,}")), QStringLiteral("dd"));
    if (!pattern.contains(QStringLiteral("MM"), Qt::CaseInsensitive))
        pattern.replace(QStringLiteral("M"), QStringLiteral("MM"), Qt::CaseInsensitive);
    if (!pattern.contains(QStringLiteral("dd"), Qt::CaseInsensitive))
        pattern.replace(QStringLiteral("d"), QStringLiteral("dd"), Qt::CaseInsensitive);
    if (!pattern.contains(QStringLiteral("yyyy"), Qt::CaseInsensitive))
        pattern.replace(QStringLiteral("yy"), QStringLiteral("yyyy"), Qt::CaseInsensitive);
    if (pattern.isEmpty() || separator.isEmpty())
        return {QStringLiteral("."), QStringLiteral("dd.MM.yyyy")};
    return {separator, pattern};
}

DateFormat GetSystemDateFormat()
{
    QString separator;
    QString pattern;
    localePattern(separator, pattern);
    return widenDateFormat(separator, pattern);
}

void setLocaleDateFormat(const QString &separator, const QString &pattern)
{
    g_separator = separator;
    g_pattern = pattern;
}

QString buildDate(const QString &year, const QString &month, const QString &day)
{
    const DateFormat format = GetSystemDateFormat();
    QString result = format.pattern;
    result.replace(QStringLiteral("yyyy"), year, Qt::CaseInsensitive);
    result.replace(QStringLiteral("dd"), day, Qt::CaseInsensitive);
    result.replace(QStringLiteral("MM"), month, Qt::CaseInsensitive);
    // Only what the pattern itself produces for a real date is a date.
    const QDate parsed = QDate::fromString(result, format.pattern);
    if (!parsed.isValid() || parsed.toString(format.pattern) != result)
        return {};
    return result;
}

QString GetLocaleDateFromYYYYMMDD(const QString &date)
{
    if (date.size() != 10)
        return {};
    return buildDate(date.mid(0, 4), date.mid(5, 2), date.mid(8, 2));
}

} // namespace LocaleDate
