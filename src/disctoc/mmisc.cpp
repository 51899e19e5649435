/*
 * Turns the raw answers of a drive into the text lines the rest of the program uses, and builds
 * the command that asks for them. The decoders check sizes before they index, so a short answer
 * ends the decoding instead of reading past the data. Broken TOC headers, missing descriptors and
 * track numbers above 99 are also logged through Krondel.
 */
#include "disctoc/mmisc.h"

#include "errlog/krondel.h"
#include "localisation/storages/cp1252.h"

#include <array>

namespace {

const QString Product = QStringLiteral("Pimbrel");
constexpr qint32 ErrSubscript = 9;
constexpr qint32 ErrOverflow = 6;

void logDecodeError(qint32 number, const QString &description, const QString &procedure, int line)
{
    Krondel::logError(number,
                      Krondel::errorText(description, QStringLiteral("mMisc"),
                                         QStringLiteral("Function"), procedure),
                      line, Product);
}

// Only blanks count for trimming; a TAB stays part of the text.
QString trimBlanks(const QString &text)
{
    // Text made only of blanks ends with from equal to to and comes out empty.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

} // namespace

namespace mMisc {

QString processTOC(const QByteArray &udtTOC)
{
    const auto byteAt = [&udtTOC](qsizetype i) { return quint8(udtTOC.at(i)); };
    if (udtTOC.size() < 4) {
        logDecodeError(ErrSubscript, QStringLiteral("Subscript out of range"),
                       QStringLiteral("processTOC"), __LINE__);
        return {};
    }
    const int first = byteAt(2);
    const int last = byteAt(3);
    if (last < first) {
        logDecodeError(ErrOverflow, QStringLiteral("Overflow"), QStringLiteral("processTOC"),
                       __LINE__);
        return {};
    }
    // Tracks 1 to 12 give 12. A header of 0 and 0, or more than 99 tracks, gives an empty line
    // without a log entry.
    const int n = last - first + 1;
    if ((first == 0 && last == 0) || n < 1 || n > 99)
        return {};

    QString line;
    bool valid = false;
    // The extra round reads the lead-out, so three tracks need 4 + 8 * 4 = 36 bytes.
    for (int k = 0; k <= n; ++k) {
        const qsizetype at = 4 + 8 * qsizetype(k);
        if (at + 8 > udtTOC.size()) {
            // The drive returned fewer descriptors than its header announced.
            logDecodeError(ErrSubscript, QStringLiteral("Subscript out of range"),
                           QStringLiteral("processTOC"), __LINE__);
            return {};
        }
        const qint64 frames = (qint64(byteAt(at + 5)) * 60 + byteAt(at + 6)) * 75 + byteAt(at + 7);
        line += QLatin1Char(' ') + QString::number(frames);
        // One descriptor with this bit is enough to make the whole line count; without any, the
        // result is empty.
        if (byteAt(at + 1) & 0x10)
            valid = true;
    }
    return valid ? line.mid(1) : QString();
}

QString processTEXT(const QByteArray &udtCDText)
{
    // The cast keeps bytes from 0x80 up positive where char is signed; the type test below relies
    // on it.
    const auto byteAt = [&udtCDText](qsizetype i) { return quint8(udtCDText.at(i)); };
    // Lives outside the pack loop because a text may start in one pack and end in a later one;
    // only a zero byte completes it.
    QString gathered;
    QString albumTitle;
    QString albumPerformer;
    QString notes;
    std::array<QString, 100> trackSlots; // 1 to 99 used
    int highest = 0;
    bool found = false;

    for (int k = 0; k <= 255; ++k) {
        const qsizetype at = 4 + 18 * qsizetype(k);
        if (at + 18 > udtCDText.size())
            break;
        // Packs must be numbered 0, 1, 2 and so on. The first one out of order ends the reading,
        // and what was completed before it is kept.
        if (byteAt(at + 2) != k)
            break;
        const int type = byteAt(at);
        if (type < 0x80 || type > 0x85)
            continue;
        found = true;
        // The track number of the pack's first text; 0 stands for the album.
        int t = byteAt(at + 1);
        if (t > highest)
            highest = t;
        // The text is in bytes 4 to 15 of the pack; the last two bytes are not looked at.
        for (int i = 0; i < 12; ++i) {
            const char c = udtCDText.at(at + 4 + i);
            if (c != 0) {
                // A "|" of the disc would be read as a field separator.
                gathered += c == '|' ? QChar(0x00A6) : Cp1252::decode(QByteArray(1, c)).at(0);
                continue;
            }
            const QString trimmed = trimBlanks(gathered);
            switch (type) {
            case 0x80:
            case 0x81:
                if (t > 0 && (type == 0x80 || !trimmed.isEmpty())) {
                    if (t > 99) {
                        logDecodeError(ErrSubscript, QStringLiteral("Subscript out of range"),
                                       QStringLiteral("processTEXT"), __LINE__);
                        return {};
                    }
                    // A title replaces the slot and a performer is put in front of it, so titles
                    // have to come first: "Song", then "Band", gives "Band / Song". An empty
                    // performer leaves the title alone.
                    trackSlots[t] =
                        type == 0x80 ? trimmed : trimmed + QStringLiteral(" / ") + trackSlots[t];
                } else if (t == 0) {
                    (type == 0x80 ? albumTitle : albumPerformer) = trimmed;
                }
                // A pack can hold several texts: starting at track 3, the first zero byte files
                // its text under 3 and the next one under 4.
                ++t;
                break;
            case 0x85:
                notes += gathered;
                break;
            default:
                break;
            }
            // Also drops the text of accepted types that are not used, so that it cannot run into
            // the next one.
            gathered.clear();
        }
    }
    if (!found)
        return {};

    // Year and genre stay empty but keep their separators, so the fields match the positions in
    // enumCDText.
    QString line = albumPerformer + QLatin1Char('|') + albumTitle + QStringLiteral("|||") + notes +
                   QLatin1Char('|');
    for (int i = 1; i <= highest; ++i) {
        if (i > 99) {
            logDecodeError(ErrSubscript, QStringLiteral("Subscript out of range"),
                           QStringLiteral("processTEXT"), __LINE__);
            break;
        }
        line += trackSlots[i];
        if (i < highest)
            line += QLatin1Char('|');
    }
    return line;
}

QByteArray readTocCommand(quint8 format, quint16 allocationLength)
{
    QByteArray cdb(10, '\0');
    cdb[0] = char(0x43);
    cdb[1] = char(0x02);
    cdb[2] = char(format);
    // The length goes in high byte first: 804 is 0x0324, stored as 0x03 and 0x24.
    cdb[7] = char(allocationLength >> 8);
    cdb[8] = char(allocationLength & 0xFF);
    return cdb;
}

} // namespace mMisc
