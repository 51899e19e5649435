/*
 * Converts between single-byte text and QString through one table for the bytes 0x80 to 0x9F;
 * bytes outside that range equal their Unicode value. Encoding searches the same table backwards,
 * so both directions agree.
 */
#include "localisation/storages/cp1252.h"

namespace {
// 0x80..0x9F; the five unused positions keep their C1 control characters,
// as the platform's own conversion does.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

namespace Cp1252 {

QString decode(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative without the cast and miss the
        // table range.
        const auto b = static_cast<unsigned char>(c);
        *d++ = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

bool encode(const QString &text, QByteArray &bytes, QChar *badChar)
{
    bytes.clear();
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Code units 0x80 to 0x9F go to the search as well: U+0081 is found at index 1 and becomes
        // byte 0x81, while U+0080 is refused.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(static_cast<char>(u));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i) {
            if (kHigh[i] == u) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            if (badChar)
                *badChar = ch;
            return false;
        }
        bytes.append(static_cast<char>(0x80 + found));
    }
    return true;
}

} // namespace Cp1252
