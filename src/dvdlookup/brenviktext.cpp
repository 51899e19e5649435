/*
 * Cleans the text fields of film answers and brings dates into the system's format. The text
 * functions work by replacements whose order matters and then unify or remove line ends; the date
 * functions hand over to LocaleDate or parse with QDate and the system's pattern.
 */
#include "dvdlookup/brenviktext.h"

#include "dvdlookup/brenvikglobals.h"
#include "shared/localedate.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Ignoring case covers tags such as br and BR in one call. It applies to accented letters too: a
// search for 00C2 also finds 00E2.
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

} // namespace

namespace BrenvikText {

QString ReplaceStrangeCharacters(const QString &input, const QString &workingLanguage)
{
    QString text = input;
    const QString quote = QStringLiteral("\"");
    // The quotes go first, and patterns below count on it: the bytes E2 84 A2, read as code page
    // 1252, arrive as 00E2 201E 00A2 and are searched for as 00E2 0022 00A2.
    replaceAll(text, QString(QChar(0x201E)), quote);
    replaceAll(text, QString(QChar(0x201C)), quote);
    if (workingLanguage.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0) {
        // These patterns are UTF-8 bytes read as code page 1252: C3 A9, an accented e, arrives as
        // 00C3 00A9. Sequences starting with 00E2 must come before the removal of the single 00C2,
        // which would take their first character.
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
        // What is left of a dash that arrived as 00E2 20AC 201C: the quote step changed its last
        // character, and the removal of 00C2 took its first.
        replaceAll(text, fromUnicode({0x20AC, 0x0022}), QStringLiteral("-"));
        // A no-break space separates words like a blank.
        replaceAll(text, QString(QChar(0x00A0)), QStringLiteral(" "));
        for (const char *tag :
             {"<i>", "</i>", "<em>", "</em>", "<b>", "</b>", "<strong>", "</strong>"})
            replaceAll(text, QString::fromLatin1(tag), QString());
        // The lone LF is not matched by the CR LF replacement below, so a br tag keeps its line
        // break while CR LF pairs become blanks.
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
            // Skipping the LF of a pair keeps it from giving a second line end; the size test
            // covers a CR at the very end.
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
    // Breaks vanish without a blank in their place, and the caller's own string is changed as
    // well.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

DateFormat widenDateFormat(const QString &separator, const QString &rawPattern)
{
    const LocaleDate::DateFormat f = LocaleDate::widenDateFormat(separator, rawPattern);
    return {f.separator, f.pattern};
}

DateFormat GetSystemDateFormat()
{
    const LocaleDate::DateFormat f = LocaleDate::GetSystemDateFormat();
    return {f.separator, f.pattern};
}

void setLocaleDateFormat(const QString &separator, const QString &pattern)
{
    LocaleDate::setLocaleDateFormat(separator, pattern);
}

QString GetLocaleDateFromGerman(const QString &date)
{
    // Day, month and year are cut out by position, so a date without leading zeros is too short
    // and gives an empty text.
    if (date.size() != 10)
        return {};
    return LocaleDate::buildDate(date.mid(6, 4), date.mid(3, 2), date.mid(0, 2));
}

QString GetLocaleDateFromUS(const QString &date)
{
    return LocaleDate::GetLocaleDateFromYYYYMMDD(date);
}

QString reformatLocaleDate(const QString &date)
{
    // The same pattern reads and writes, so a text that does not fit it comes back empty.
    const DateFormat format = GetSystemDateFormat();
    const QDate parsed = QDate::fromString(date.trimmed(), format.pattern);
    return parsed.isValid() ? parsed.toString(format.pattern) : QString();
}

QString formatStoredDate(const QString &stored)
{
    // Only the first ten characters are read, so a time stored behind the date is ignored.
    const QDate date = QDate::fromString(stored.left(10), Qt::ISODate);
    return date.isValid() ? date.toString(GetSystemDateFormat().pattern) : QString();
}

} // namespace BrenvikText
