#include "export/exportencoding.h"

#include <QList>

namespace ExportEncoding {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves a byte unused.
constexpr char16_t High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendReference(QByteArray &out, char32_t c)
{
    out += "&#";
    out += QByteArray::number(quint32(c));
    out += ';';
}

} // namespace

QByteArray toCp1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i) {
            if (High[i] != 0 && High[i] == c) {
                found = i;
                break;
            }
        }
        if (found >= 0)
            out += char(0x80 + found);
        else
            appendReference(out, c);
    }
    return out;
}

QString fromCp1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = uchar(ch);
        if (b >= 0x80 && b <= 0x9F)
            out += QChar(High[b - 0x80] ? High[b - 0x80] : char16_t(0xFFFD));
        else
            out += QChar(b);
    }
    return out;
}

QByteArray toLatin1(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        if (c <= 0xFF)
            out += char(c);
        else
            appendReference(out, c);
    }
    return out;
}

namespace {

// The four characters XML and HTML write alike as entities; false for any
// other character.
bool appendMarkupEntity(QString &out, QChar c)
{
    switch (c.unicode()) {
    case '&':
        out += QLatin1String("&amp;");
        return true;
    case '<':
        out += QLatin1String("&lt;");
        return true;
    case '>':
        out += QLatin1String("&gt;");
        return true;
    case '"':
        out += QLatin1String("&quot;");
        return true;
    default:
        return false;
    }
}

} // namespace

QString xmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        if (appendMarkupEntity(out, c))
            continue;
        switch (c.unicode()) {
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        case '\n':
        case '\t':
            out += c;
            break;
        default:
            // XML 1.0 has no form for the other control characters.
            if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out += c;
        }
    }
    return out;
}

QString xmlName(const QString &name)
{
    QString out;
    for (QChar c : name) {
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
                        c == QLatin1Char('.');
        out += ok ? c : QLatin1Char('_');
    }
    if (out.isEmpty() || !(out.at(0).isLetter() || out.at(0) == QLatin1Char('_')) ||
        out.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        out.prepend(QLatin1Char('_'));
    return out;
}

QString htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        if (appendMarkupEntity(out, c))
            continue;
        switch (c.unicode()) {
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace ExportEncoding
