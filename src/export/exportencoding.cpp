/*
 * Converts text to and from the single-byte encodings of the export files and escapes values for
 * HTML and XML. The Windows-1252 writers share appendChar, which emits the code page byte or,
 * failing that, a numeric reference. appendHtmlFromUtf8 decodes, escapes and encodes in one pass
 * over the raw bytes, while xmlEscaped and htmlEscaped return text that still has to be encoded.
 * Escaping must come before encoding, since the references added by the encoders contain an
 * ampersand that would otherwise be escaped again. No state is kept between calls.
 */
#include "export/exportencoding.h"

#include <QList>

namespace ExportEncoding {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page leaves a byte unused.
constexpr char16_t High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The number is decimal: U+4E2D is written as "&#20013;".
void appendReference(QByteArray &out, char32_t c)
{
    out += "&#";
    out += QByteArray::number(quint32(c));
    out += ';';
}

} // namespace

namespace {

// The Windows-1252 byte of a character, or -1 when the code page has none.
int cp1252Byte(char32_t c)
{
    // In these ranges the byte equals the code point. Everything else is looked up in High, where
    // the index gives the byte: U+20AC stands at index 0 and becomes 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i) {
        if (High[i] != 0 && High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

void appendChar(QByteArray &out, char32_t c)
{
    const int b = cp1252Byte(c);
    if (b >= 0)
        out += char(b);
    else
        appendReference(out, c);
}

} // namespace

void appendCp1252(QByteArray &out, QStringView text)
{
    const qsizetype n = text.size();
    const char16_t *u = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = u[i];
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            // Both halves are joined before encoding, so U+1F600 gives the single reference
            // "&#128512;" and not two. The extra step of i passes over the low half.
            c = QChar::surrogateToUcs4(char16_t(c), u[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD; // a lone half of a pair
        }
        appendChar(out, c);
    }
}

QByteArray toCp1252(const QString &text)
{
    QByteArray out;
    // Only a starting size; each reference takes several bytes and lets the array grow.
    out.reserve(text.size());
    appendCp1252(out, text);
    return out;
}

void appendHtmlFromUtf8(QByteArray &out, QByteArrayView utf8)
{
    const auto *p = reinterpret_cast<const uchar *>(utf8.data());
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = p[i];
        // Markup characters need checking only here, because every byte of a multi-byte UTF-8
        // sequence is 0x80 or above.
        if (b < 0x80) {
            switch (b) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '\r':
                // Only the pair becomes a break; a CR or LF on its own is copied as it is. The LF
                // is skipped here and the CR by the common step below.
                if (i + 1 < n && p[i + 1] == '\n') {
                    out += "<br>";
                    ++i;
                } else {
                    out += char(b);
                }
                break;
            default:
                out += char(b);
            }
            ++i;
            continue;
        }
        // One UTF-8 sequence; anything malformed stands for U+FFFD.
        int len = 0;
        char32_t c = 0;
        // The lead byte fixes the length and supplies the top bits. 0xC0, 0xC1 and bytes above
        // 0xF4 can start no valid sequence, and stray continuation bytes match no range either, so
        // len stays 0.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            c = b & 0x07;
        }
        // The length is tested first so that the loop below never reads past the end of the view.
        bool valid = len > 0 && i + len <= n;
        // Each continuation byte adds six bits: E2 82 AC starts with 0x02, grows to 0x82 and then
        // to 0x20AC, which appendChar writes as byte 0x80.
        for (int k = 1; valid && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Rejects overlong forms, surrogates and values beyond Unicode: E0 80 80 would give 0, F4
        // 90 80 80 would give 0x110000. Two-byte forms need no test, as their lead byte starts at
        // 0xC2.
        if (valid && ((len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
                      (len == 4 && (c < 0x10000 || c > 0x10FFFF))))
            valid = false;
        if (!valid) {
            appendReference(out, 0xFFFD);
            // Only one byte is skipped, so decoding resumes at the next possible lead byte. A text
            // cut off after E2 82 therefore ends in two references.
            ++i;
            continue;
        }
        appendChar(out, c);
        i += len;
    }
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
    // Going by whole code points turns a surrogate pair into one reference. U+20AC becomes
    // "&#8364;" here, not the byte 0x80 it has in Windows-1252.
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
    // The apostrophe is left to the callers, because XML gets "&apos;" and HTML gets "&#39;".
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
        // The test runs per UTF-16 unit, so a character stored as a surrogate pair turns into two
        // underscores.
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
                        c == QLatin1Char('.');
        out += ok ? c : QLatin1Char('_');
    }
    // A name may not start with a digit, "-" or ".", and names beginning with "xml" are reserved.
    // "1st Date" first becomes "1st_Date" and then "_1st_Date"; an empty name becomes "_".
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
        // Line breaks and control characters pass unchanged, unlike in appendHtmlFromUtf8, which
        // turns CR LF into a break tag.
        default:
            out += c;
        }
    }
    return out;
}

} // namespace ExportEncoding
