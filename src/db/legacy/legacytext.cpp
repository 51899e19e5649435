/*
 * Text helpers of the conversion: one normalises quotes and line ends, one trims, and one folds
 * text through Jet::foldUtf8 for use as a key.
 */
#include "db/legacy/legacytext.h"

#include "db/jetfunctions.h"

namespace LegacyText {

QString ReplaceStrangeCharacters(const QString &strText)
{
    QString out;
    out.reserve(strText.size() + 16);
    for (qsizetype i = 0; i < strText.size(); ++i) {
        const QChar c = strText.at(i);
        if (c == QChar(0x201E) || c == QChar(0x201C)) {
            out += QLatin1Char('"');
        } else if (c == QLatin1Char('\n')) {
            // "a\nb" becomes "a\r\nb", while an existing "\r\n" stays as it is, so a second run
            // changes nothing.
            if (i == 0 || strText.at(i - 1) != QLatin1Char('\r'))
                out += QLatin1Char('\r');
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only the space character goes; tabs and line breaks stay, unlike with QString::trimmed().
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString foldKey(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::u32string folded = Jet::foldUtf8(utf8.constData(), int(utf8.size()));
    return QString::fromUcs4(folded.data(), qsizetype(folded.size()));
}

} // namespace LegacyText
