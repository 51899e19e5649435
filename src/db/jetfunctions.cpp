/*
 * Matches, compares, reads and formats texts and numbers by the rules the SQL functions need. LIKE
 * folds pattern and text to code points and hands both to one matcher. A comparison goes through
 * up to three steps: an ASCII loop, then first-level units from PrimaryReader, then case-folded
 * code points to settle a tie. noCaseOrderPrefix() packs units from that same reader, so its
 * numbers agree with the comparison. What stays between calls is a table built once and some
 * per-thread buffers.
 */
#include "db/jetfunctions.h"

#include "db/sqlitelayer.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Reads the code point at i (joining a surrogate pair) and advances i.
char32_t nextCodePoint(QStringView s, qsizetype &i)
{
    const char16_t c = s[i].unicode();
    ++i;
    if (QChar::isHighSurrogate(c) && i < s.size() && s[i].isLowSurrogate()) {
        const char16_t low = s[i].unicode();
        ++i;
        return QChar::surrogateToUcs4(c, low);
    }
    return c;
}

// Simple case folding of one code point (keeps the length).
inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

void foldInto(QStringView s, std::u32string &out)
{
    out.clear();
    out.reserve(size_t(s.size()));
    qsizetype i = 0;
    while (i < s.size())
        out.push_back(fold(nextCodePoint(s, i)));
}

// Needs p < end and moves p by at least one byte, so the decoding loops come to an end. The lead
// byte gives the number n of bytes to follow and the mask: 0xC3 0xA4 has n = 1, 0xC3 & 0x1F = 3,
// then 3 << 6 | 0x24 = 0xE4, "ä". A sequence cut short by end yields the bits read so far.
inline char32_t decodeUtf8(const unsigned char *&p, const unsigned char *end)
{
    const unsigned c = *p++;
    if (c < 0x80)
        return c;
    const int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = c & (0x3Fu >> n);
    for (int i = 0; i < n && p < end; ++i)
        cp = (cp << 6) | (*p++ & 0x3Fu);
    return cp;
}

// Both sides must be folded already. Only the last "%" is remembered: on a mismatch it takes one
// more character and matching resumes after it. "%ab" on "aab" first tries at 0, fails at the
// second "a", restarts at 1 and matches.
bool matchFolded(const std::u32string &p, const std::u32string &s, char32_t esc, bool hasEsc)
{
    size_t pi = 0, si = 0;
    size_t starP = std::u32string::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size()) {
            const char32_t c = p[pi];
            if (hasEsc && c == esc) {
                // The escape makes the next pattern character literal. As the last pattern
                // character, or before one that differs from the text, it counts as a mismatch.
                if (pi + 1 < p.size() && p[pi + 1] == s[si]) {
                    pi += 2;
                    ++si;
                    continue;
                }
            } else if (c == U'%') {
                while (pi < p.size() && p[pi] == U'%')
                    ++pi;
                if (pi == p.size())
                    return true;
                starP = pi;
                starS = si;
                continue;
            } else if (c == U'_' || c == s[si]) {
                ++pi;
                ++si;
                continue;
            }
        }
        if (starP == std::u32string::npos)
            return false;
        pi = starP;
        si = ++starS;
    }
    // The text is used up, so what is left of the pattern has to match nothing, which "%" can do.
    while (pi < p.size() && p[pi] == U'%')
        ++pi;
    return pi == p.size();
}

} // namespace

namespace Jet {

char32_t foldCodePoint(char32_t c)
{
    return fold(c);
}

std::u32string foldUtf8(const char *text, int bytes)
{
    std::u32string out;
    out.reserve(size_t(bytes));
    auto *p = reinterpret_cast<const unsigned char *>(text);
    const auto *end = p + bytes;
    while (p < end)
        out.push_back(fold(decodeUtf8(p, end)));
    return out;
}

bool likeMatchUtf8(const char *text, int textBytes, const std::u32string &foldedPattern,
                   char32_t escape, bool hasEscape)
{
    thread_local std::u32string s;
    s.clear();
    auto *p = reinterpret_cast<const unsigned char *>(text);
    const auto *end = p + textBytes;
    while (p < end)
        s.push_back(fold(decodeUtf8(p, end)));
    // The pattern is folded, so the escape has to be folded too: "X" would not be found in a
    // pattern that now holds "x".
    return matchFolded(foldedPattern, s, fold(escape), hasEscape);
}

namespace {

// What a code point sorts as at the first level: case folded, accents and
// other marks dropped, letters such as "ß" and "æ" spelt out. A combining
// mark on its own sorts as nothing.
struct Primary
{
    char32_t units[3] = {};
    quint8 count = 0;
};

// Folds c, then adds its units to out, which holds three; a fourth is dropped. "Ä" folds to "ä",
// decomposes to "a" and U+0308, and the mark adds nothing, which leaves "a".
void appendPrimary(char32_t c, Primary &out, int depth = 0)
{
    const auto push = [&out](char32_t u) {
        if (out.count < 3)
            out.units[out.count++] = u;
    };
    c = fold(c);
    if (c < 0x80) {
        push(c);
        return;
    }
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return;
    default:
        break;
    }
    // These letters have no decomposition in Unicode, so they are spelt out here. Lower case is
    // enough because c is folded.
    switch (c) {
    case 0xDF: // ß
        push(U's');
        push(U's');
        return;
    case 0xE6: // æ
        push(U'a');
        push(U'e');
        return;
    case 0x153: // œ
        push(U'o');
        push(U'e');
        return;
    case 0xF8: // ø
        push(U'o');
        return;
    case 0x111: // đ
        push(U'd');
        return;
    case 0x142: // ł
        push(U'l');
        return;
    default:
        break;
    }
    const QChar::Decomposition tag = QChar::decompositionTag(c);
    // Superscripts and other tagged forms keep their own unit, so "²" does not sort as "2". The
    // parts go through the same rules again, with depth bounding the recursion; if they leave no
    // unit, the character stands for itself.
    if (depth < 4 && (tag == QChar::Canonical || tag == QChar::Compat)) {
        const QString parts = QChar::decomposition(c);
        Primary spelt;
        qsizetype i = 0;
        while (i < parts.size())
            appendPrimary(nextCodePoint(parts, i), spelt, depth + 1);
        if (spelt.count > 0) {
            for (quint8 k = 0; k < spelt.count; ++k)
                push(spelt.units[k]);
            return;
        }
    }
    push(c);
}

// The first-level units of the alphabets in everyday use, worked out once.
constexpr char32_t PrimaryTableEnd = 0x3000;

// Beyond the table only case is folded, and the result sits in a per-thread buffer that the next
// such call overwrites, so a caller has to copy the units at once.
const Primary &primaryOf(char32_t c)
{
    static const std::vector<Primary> table = [] {
        std::vector<Primary> t(PrimaryTableEnd);
        for (char32_t i = 0; i < PrimaryTableEnd; ++i)
            appendPrimary(i, t[i]);
        return t;
    }();
    if (c < PrimaryTableEnd)
        return table[c];
    thread_local Primary other;
    other = Primary();
    other.units[0] = fold(c);
    other.count = 1;
    return other;
}

// Reads a UTF-8 text as first-level units.
class PrimaryReader
{
public:
    PrimaryReader(const char *text, int bytes)
        : m_p(reinterpret_cast<const unsigned char *>(text)), m_end(m_p + bytes)
    {
    }
    // Hands out the units left over from the last character before decoding further. "æ" gives "a"
    // now and leaves "e" pending; a combining mark gives none, so the loop goes on.
    bool next(char32_t &unit)
    {
        for (;;) {
            if (m_at < m_count) {
                unit = m_pending[m_at++];
                return true;
            }
            if (m_p >= m_end)
                return false;
            if (*m_p < 0x80) {
                const char32_t c = *m_p++;
                unit = (c >= 'A' && c <= 'Z') ? c + 32 : c;
                return true;
            }
            // Set before the unit count is known, so that a mark that sorts as nothing still leads
            // to the second-level comparison.
            m_nonAscii = true;
            const Primary &p = primaryOf(decodeUtf8(m_p, m_end));
            if (p.count == 0)
                continue;
            unit = p.units[0];
            m_count = p.count;
            m_at = 1;
            for (quint8 k = 1; k < p.count; ++k)
                m_pending[k] = p.units[k];
            return true;
        }
    }
    bool sawNonAscii() const { return m_nonAscii; }

private:
    const unsigned char *m_p;
    const unsigned char *m_end;
    char32_t m_pending[3] = {};
    quint8 m_count = 0;
    quint8 m_at = 0;
    bool m_nonAscii = false;
};

// The second level: code points compared after case folding alone. Where one text is the start of
// the other, the shorter sorts first.
int compareFoldedUtf8(const char *a, int aBytes, const char *b, int bBytes)
{
    auto *p = reinterpret_cast<const unsigned char *>(a);
    auto *q = reinterpret_cast<const unsigned char *>(b);
    const auto *pe = p + aBytes;
    const auto *qe = q + bBytes;
    while (p < pe && q < qe) {
        char32_t x, y;
        if (*p < 0x80 && *q < 0x80) {
            x = fold(*p++);
            y = fold(*q++);
        } else {
            x = fold(decodeUtf8(p, pe));
            y = fold(decodeUtf8(q, qe));
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (p < pe)
        return 1;
    if (q < qe)
        return -1;
    return 0;
}

} // namespace

int compareNoCaseUtf8(const char *a, int aBytes, const char *b, int bBytes)
{
    if (aBytes == bBytes && std::memcmp(a, b, size_t(aBytes)) == 0)
        return 0;
    // ASCII runs compare byte by byte, folding only where they differ; the
    // first non-ASCII byte hands over to the first-level reader below.
    const auto *p = reinterpret_cast<const unsigned char *>(a);
    const auto *q = reinterpret_cast<const unsigned char *>(b);
    const int shorter = aBytes < bBytes ? aBytes : bBytes;
    int i = 0;
    for (; i < shorter; ++i) {
        const unsigned c = p[i];
        const unsigned d = q[i];
        // All bytes before i were ASCII and equal without case, so i is a character boundary in
        // both texts and the readers can start there.
        if ((c | d) >= 0x80)
            break;
        if (c != d) {
            const unsigned fc = (c >= 'A' && c <= 'Z') ? c + 32 : c;
            const unsigned fd = (d >= 'A' && d <= 'Z') ? d + 32 : d;
            if (fc != fd)
                return fc < fd ? -1 : 1;
        }
    }
    // First level: letters without case and accents, so "Ärzte" sorts
    // beside "Arzte"; texts equal there are told apart by their case-folded
    // letters, which keeps "=" case-blind but accent-exact.
    PrimaryReader x(a + i, aBytes - i), y(b + i, bBytes - i);
    for (;;) {
        char32_t u, v;
        const bool moreX = x.next(u);
        const bool moreY = y.next(v);
        // The text that runs out first sorts first, as "Haus" before "Hausboot".
        if (!moreX || !moreY) {
            if (moreX != moreY)
                return moreX ? 1 : -1;
            break;
        }
        if (u != v)
            return u < v ? -1 : 1;
    }
    // Plain ASCII equal at the first level is equal without case.
    if (!x.sawNonAscii() && !y.sawNonAscii())
        return 0;
    // "Ärzte" and "Arzte" tie on their units; here 0xE4 against 0x61 gives 1.
    return compareFoldedUtf8(a, aBytes, b, bBytes);
}

void noCaseOrderPrefix(const char *text, int bytes, quint64 (&key)[2])
{
    // The first six first-level units, each one more than its value (0:
    // the text ended there), 21 bits each, three to a word. A unit too
    // large for its bits ends the prefix with the largest value: texts that
    // share it up to there are told apart by the full comparison only.
    constexpr quint64 Largest = (quint64(1) << 21) - 1;
    PrimaryReader reader(text, bytes);
    key[0] = key[1] = 0;
    bool more = true;
    for (int k = 0; k < 6; ++k) {
        char32_t unit = 0;
        quint64 value = 0;
        if (more && reader.next(unit)) {
            // "Ab" gives 98, 99 and then zeros, so key[0] is 98 << 42 | 99 << 21. Adding one keeps
            // the end of a text below any unit, and the largest code point, 0x10FFFF, still fits.
            value = std::min<quint64>(quint64(unit) + 1, Largest);
            more = value != Largest;
        } else {
            more = false;
        }
        key[k / 3] = (key[k / 3] << 21) | value;
    }
}

bool likeMatch(QStringView text, QStringView pattern, QChar escape)
{
    thread_local std::u32string p, s;
    foldInto(pattern, p);
    foldInto(text, s);
    return matchFolded(p, s, fold(escape.unicode()), !escape.isNull());
}

int compareNoCase(QStringView a, QStringView b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return compareNoCaseUtf8(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

// Blanks are removed throughout, not just in front, so "1 615 Road" reads as 1615.
double val(QStringView text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s.append(c);
    }
    // "&H1F" gives 31. A prefix alone has length 2 and falls through to the decimal part, which
    // gives 0.
    if (s.size() > 2 && s[0] == u'&') {
        const QChar kind = s[1].toUpper();
        const int base = kind == u'H' ? 16 : (kind == u'O' ? 8 : 0);
        if (base) {
            qsizetype end = 2;
            while (end < s.size()) {
                const int digit = s[end].isDigit() ? s[end].unicode() - '0'
                                  : (s[end].toLower() >= u'a' && s[end].toLower() <= u'f')
                                      ? s[end].toLower().unicode() - 'a' + 10
                                      : 99;
                if (digit >= base)
                    break;
                ++end;
            }
            bool ok = false;
            // Without a digit after the prefix, or beyond 64 bits, ok is false and the result is
            // 0.
            const qlonglong v = QStringView(s).mid(2, end - 2).toLongLong(&ok, base);
            return ok ? double(v) : 0.0;
        }
    }
    // Longest prefix of the form [sign] digits [. digits] [(e|d) [sign] digits].
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
            ++i;
    }
    // A sign or a point without digits is no number; ".5" passes because its digit moves i on.
    if (i == digitsStart || (i == digitsStart + 1 && s[digitsStart] == u'.'))
        return 0.0;
    qsizetype end = i;
    // An exponent counts only with a digit in it: "1.5d3" gives 1500, "12e" gives 12.
    if (i < s.size() && (s[i].toLower() == u'e' || s[i].toLower() == u'd')) {
        qsizetype k = i + 1;
        if (k < s.size() && (s[k] == u'+' || s[k] == u'-'))
            ++k;
        const qsizetype expDigits = k;
        while (k < s.size() && s[k].isDigit() && s[k].unicode() < 128)
            ++k;
        if (k > expDigits)
            end = k;
    }
    QString number = s.left(end);
    number.replace(u'd', u'e').replace(u'D', u'e');
    return number.toDouble();
}

std::optional<double> toNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C locale goes first, so "1.500" is 1.5 even where the user's locale groups thousands
    // with a point.
    double d = QLocale::c().toDouble(t, &ok);
    if (ok)
        return d;
    d = QLocale().toDouble(t, &ok);
    if (ok)
        return d;
    return std::nullopt;
}

bool isNumericText(QStringView text)
{
    return toNumber(text).has_value();
}

double roundHalfEven(double value)
{
    // Ties go to the even neighbour under the default floating-point rounding mode, which
    // nearbyint() follows.
    return std::nearbyint(value);
}

QString format(const QVariant &value, const QString &pattern)
{
    if (value.isNull())
        return QString();
    // A "0" or "#" makes it a number pattern even if date letters occur, as in "0 h".
    const bool isDatePattern =
        !pattern.isEmpty() &&
        pattern.contains(QRegularExpression(QStringLiteral("[yYmMdDhHnNsS]"))) &&
        !pattern.contains(u'0') && !pattern.contains(u'#');
    if (pattern.isEmpty())
        return value.toString();
    if (isDatePattern) {
        QDateTime dt = value.typeId() == QMetaType::QDateTime
                           ? value.toDateTime()
                           : SqliteLayer::fromDbDateTime(value.toString());
        if (!dt.isValid())
            return value.toString();
        // VB letters -> values; "mm" right after an hour means minutes.
        QString out;
        bool lastWasHour = false;
        for (qsizetype i = 0; i < pattern.size();) {
            const QChar c = pattern[i].toLower();
            qsizetype n = 1;
            while (i + n < pattern.size() && pattern[i + n].toLower() == c)
                ++n;
            // Runs of three or more still give two digits: "ddd" on the 5th gives "05".
            auto pad = [](int v, qsizetype w) {
                return QString::number(v).rightJustified(w >= 2 ? 2 : 1, u'0');
            };
            switch (c.unicode()) {
            case 'y':
                out += n >= 4 ? QString::number(dt.date().year()) : pad(dt.date().year() % 100, 2);
                lastWasHour = false;
                break;
            case 'm':
                out += lastWasHour ? pad(dt.time().minute(), n) : pad(dt.date().month(), n);
                lastWasHour = false;
                break;
            case 'd':
                out += pad(dt.date().day(), n);
                lastWasHour = false;
                break;
            case 'h':
                out += pad(dt.time().hour(), n);
                lastWasHour = true;
                break;
            case 'n':
                out += pad(dt.time().minute(), n);
                lastWasHour = false;
                break;
            case 's':
                out += pad(dt.time().second(), n);
                lastWasHour = false;
                break;
            case '\\':
                if (i + 1 < pattern.size())
                    out += pattern[i + 1];
                // Exactly two characters are passed here, whatever run was counted, so the escaped
                // letter is not read again as a date part.
                n = 2;
                break;
            default:
                out += QString(n, pattern[i]);
                // A colon or blanks keep the hour in mind, so "hh:mm" and "hh mm" show minutes; in
                // "hh-mm" the dash clears it and "mm" is the month.
                if (c != u':')
                    lastWasHour = lastWasHour && c == u' ';
                break;
            }
            i += n;
        }
        return out;
    }
    bool ok = false;
    double d = value.toDouble(&ok);
    if (!ok) {
        const auto n = toNumber(value.toString());
        if (!n)
            return value.toString();
        d = *n;
    }
    const qsizetype point = pattern.indexOf(u'.');
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    const int decimals = int(fracPart.count(u'0') + fracPart.count(u'#'));
    const int minInt = int(intPart.count(u'0'));
    const bool group = intPart.contains(u',');
    // VB's Format rounds half away from zero.
    const double scale = std::pow(10.0, decimals);
    // The sign is left out until the end, so that -0.004 with "0.00" rounds to 0 and gets no
    // minus.
    const double rounded = std::round(std::fabs(d) * scale) / scale;
    QLocale loc;
    if (!group)
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = loc.toString(rounded, 'f', decimals);
    const QChar dec = loc.decimalPoint().front();
    qsizetype intLen = text.indexOf(dec);
    if (intLen < 0)
        intLen = text.size();
    // With "#.00" the zero before the decimal sign goes, with "000" 7 becomes "007", and "#" alone
    // shows 0 as an empty text.
    if (minInt == 0 && text.startsWith(u'0') && intLen == 1)
        text.remove(0, 1);
    else if (intLen < minInt)
        text.prepend(QString(minInt - intLen, u'0'));
    if (d < 0 && rounded != 0.0)
        text.prepend(u'-');
    return text;
}

} // namespace Jet
