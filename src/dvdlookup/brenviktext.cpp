#include "dvdlookup/brenviktext.h"

#include "dvdlookup/brenvikglobals.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace {

QString g_separator;
QString g_pattern;

void replaceAll(QString &text, const QString &find, const QString &with)
{
    text.replace(find, with, Qt::CaseInsensitive);
}

QString fromUnicode(std::initializer_list<char16_t> codes)
{
    QString s;
    for (const char16_t c : codes)
        s += QChar(c);
    return s;
}

// The short-date pattern of the user's locale in the system's own letters
// and its separator: the first character that is not a pattern letter.
void localePattern(QString &separator, QString &pattern)
{
    if (!g_pattern.isEmpty() || !g_separator.isEmpty()) {
        separator = g_separator;
        pattern = g_pattern;
        return;
    }
    pattern = QLocale::system().dateFormat(QLocale::ShortFormat);
    separator.clear();
    for (const QChar c : pattern) {
        if (!c.isLetter()) {
            separator = QString(c);
            break;
        }
    }
}

QString buildDate(const QString &year, const QString &month, const QString &day)
{
    const BrenvikText::DateFormat format = BrenvikText::GetSystemDateFormat();
    QString result = format.pattern;
    replaceAll(result, QStringLiteral("yyyy"), year);
    replaceAll(result, QStringLiteral("dd"), day);
    replaceAll(result, QStringLiteral("MM"), month);
    // Only what the pattern itself produces for a real date is a date.
    const QDate parsed = QDate::fromString(result, format.pattern);
    if (!parsed.isValid() || parsed.toString(format.pattern) != result)
        return {};
    return result;
}

} // namespace

namespace BrenvikText {

QString ReplaceStrangeCharacters(const QString &input, const QString &workingLanguage)
{
    QString text = input;
    const QString quote = QStringLiteral("\"");
    replaceAll(text, QString(QChar(0x201E)), quote);
    replaceAll(text, QString(QChar(0x201C)), quote);
    if (workingLanguage.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0) {
        replaceAll(text, fromUnicode({0x00E2, 0x20AC, 0x00A6}), QStringLiteral("..."));
        replaceAll(text, fromUnicode({0x00C2, 0x00AE}), QString());
        replaceAll(text, fromUnicode({0x00E2, 0x0022, 0x00A2}), QString());
        replaceAll(text, fromUnicode({0x00E2, 0x20AC, 0x2122}), QStringLiteral("'"));
        replaceAll(text, fromUnicode({0x00C3, 0x00A9}), QStringLiteral("e"));
        replaceAll(text, fromUnicode({0x00C3, 0x00A8}), QStringLiteral("e"));
        replaceAll(text, fromUnicode({0x00C3, 0x00AF}), QStringLiteral("i"));
        replaceAll(text, fromUnicode({0x00C3, 0x00A7}), QStringLiteral("c"));
        replaceAll(text, fromUnicode({0x00E2, 0x20AC, 0x0153}), quote);
        replaceAll(text, fromUnicode({0x00E2, 0x20AC, 0x009D}), quote);
        replaceAll(text, QString(QChar(0x201C)), quote); // code page 1252: 147
        replaceAll(text, QString(QChar(0x201D)), quote); // 148
        replaceAll(text, fromUnicode({0x00C2, 0x0020, 0x00C2}), QString());
        replaceAll(text, QString(QChar(0x00C2)), QString());
        replaceAll(text, QString(QChar(0x2013)), QStringLiteral("-"));
        replaceAll(text, fromUnicode({0x20AC, 0x0022}), QStringLiteral("-"));
        // A no-break space separates words like a blank.
        replaceAll(text, QString(QChar(0x00A0)), QStringLiteral(" "));
        for (const char *tag :
             {"<i>", "</i>", "<em>", "</em>", "<b>", "</b>", "<strong>", "</strong>"})
            replaceAll(text, QString::fromLatin1(tag), QString());
        replaceAll(text, QStringLiteral("<br>"), QStringLiteral("\n"));
        replaceAll(text, QStringLiteral("\f"), QStringLiteral(" "));
        replaceAll(text, QStringLiteral("\r\n"), QStringLiteral(" "));
        replaceAll(text, QStringLiteral("\v"), QStringLiteral(" "));
    }
    // One pass over the line ends: CR LF, a lone CR and a lone LF each
    // become one CR LF.
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString ReplaceLineBreakes(QString &text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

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

QString GetLocaleDateFromGerman(const QString &date)
{
    if (date.size() != 10)
        return {};
    return buildDate(date.mid(6, 4), date.mid(3, 2), date.mid(0, 2));
}

QString GetLocaleDateFromUS(const QString &date)
{
    if (date.size() != 10)
        return {};
    return buildDate(date.mid(0, 4), date.mid(5, 2), date.mid(8, 2));
}

QString reformatLocaleDate(const QString &date)
{
    const DateFormat format = GetSystemDateFormat();
    const QDate parsed = QDate::fromString(date.trimmed(), format.pattern);
    return parsed.isValid() ? parsed.toString(format.pattern) : QString();
}

QString formatStoredDate(const QString &stored)
{
    const QDate date = QDate::fromString(stored.left(10), Qt::ISODate);
    return date.isValid() ? date.toString(GetSystemDateFormat().pattern) : QString();
}

} // namespace BrenvikText
