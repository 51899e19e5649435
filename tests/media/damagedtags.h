#pragma once

// Audio files whose tags hold more than a tag reader's parse takes in, or
// whose size fields point past their tags, made of the real encoded
// fixtures by a few bytes of code: a frame of a wrong size in the middle
// of an ID3v2 tag, a Vorbis comment of too short lengths, two INFO lists,
// a tag behind a tag, a header or a tag said larger than it is.

#include "hostileaudio.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

namespace DamagedTags {

using HostileAudio::be32;
using HostileAudio::readAll;

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray syncSafe(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[3 - i] = char((value >> (7 * i)) & 0x7f);
    return bytes;
}

// An ID3v2.3 or 2.4 frame; sizeError is added to the size it states.
inline QByteArray id3Frame(int version, const QByteArray &id, const QByteArray &content,
                           int sizeError = 0, char flags = 0)
{
    const quint32 size = quint32(content.size() + sizeError);
    return id + (version == 4 ? syncSafe(size) : be32(size)) + QByteArray(1, '\0') +
           QByteArray(1, flags) + content;
}

inline QByteArray textFrame(int version, const QByteArray &id, const QByteArray &text)
{
    return id3Frame(version, id, QByteArray(1, '\0') + text);
}

// A tag of the frames with 64 bytes of padding; sizeError is added to the
// size its header states.
inline QByteArray id3Tag(int version, const QByteArray &frames, int sizeError = 0, char flags = 0)
{
    const QByteArray body = frames + QByteArray(64, '\0');
    return QByteArray("ID3") + char(version) + '\0' + flags +
           syncSafe(quint32(body.size() + sizeError)) + body;
}

// An APE tag (version 2, header and footer) of the items, key and text.
inline QByteArray apeTag(const QList<QPair<QByteArray, QByteArray>> &items)
{
    QByteArray body;
    for (const auto &[key, value] : items)
        body += le32(quint32(value.size())) + le32(0) + key + '\0' + value;
    const auto frame = [&](quint32 flags) {
        return QByteArray("APETAGEX") + le32(2000) + le32(quint32(body.size() + 32)) +
               le32(quint32(items.size())) + le32(flags) + QByteArray(8, '\0');
    };
    return frame(0xa0000000u) + body + frame(0x80000000u);
}

// An ID3v1 tag of a title, an artist and a year.
inline QByteArray id3v1Tag(const QByteArray &title, const QByteArray &artist,
                           const QByteArray &year)
{
    return "TAG" + title.leftJustified(30, '\0', true) + artist.leftJustified(30, '\0', true) +
           QByteArray(30, '\0') + year.leftJustified(4, '\0', true) + QByteArray(30, '\0') +
           char(13);
}

// The fields a collection's file holds, as ID3v2 frames.
inline QByteArray commonFrames(int version)
{
    return textFrame(version, "TPE1", "Fixture Artist") +
           textFrame(version, "TALB", "Fixture Album") +
           textFrame(version, version == 4 ? "TDRC" : "TYER", "2010") +
           textFrame(version, "TRCK", "3/12") + textFrame(version, "TCON", "Rock") +
           textFrame(version, "TCOM", "Ein Komponist") +
           id3Frame(version, "COMM", QByteArray("\0eng", 4) + '\0' + "Ein Kommentar");
}

// A rating frame: e-mail, rating, a play counter of four bytes.
inline QByteArray popm(int version, int sizeError)
{
    return id3Frame(version, "POPM", QByteArray("a@b.c") + '\0' + char(0xc4) + be32(0x00000107),
                    sizeError);
}

// The MPEG frames of the ID3v1-tagged MP3 fixture, without its tag.
inline QByteArray mpegFrames(const QString &fixture)
{
    const QByteArray mp3 = readAll(fixture);
    return mp3.right(128).startsWith("TAG") ? mp3.left(mp3.size() - 128) : mp3;
}

// The metadata blocks of a FLAC file: type, body; and where its audio
// starts.
struct FlacBlocks
{
    QList<QPair<int, QByteArray>> blocks;
    QByteArray audio;
};

inline FlacBlocks flacBlocks(const QByteArray &flac)
{
    FlacBlocks found;
    qsizetype pos = 4;
    for (bool last = false; !last && pos + 4 <= flac.size();) {
        last = uchar(flac.at(pos)) & 0x80;
        const int length = (uchar(flac.at(pos + 1)) << 16) | (uchar(flac.at(pos + 2)) << 8) |
                           uchar(flac.at(pos + 3));
        found.blocks.append({uchar(flac.at(pos)) & 0x7f, flac.mid(pos + 4, length)});
        pos += 4 + length;
    }
    found.audio = flac.mid(pos);
    return found;
}

// lengthError is added to the stated length of the last block.
inline QByteArray flacFile(const FlacBlocks &flac, int lengthError = 0)
{
    QByteArray out = "fLaC";
    for (qsizetype n = 0; n < flac.blocks.size(); ++n) {
        const bool last = n + 1 == flac.blocks.size();
        const quint32 length = quint32(flac.blocks.at(n).second.size() + (last ? lengthError : 0));
        out += char(flac.blocks.at(n).first | (last ? 0x80 : 0));
        out += be32(length).mid(1);
        out += flac.blocks.at(n).second;
    }
    return out + flac.audio;
}

// A Vorbis comment of the fields; the first field's stated length is
// lengthError off.
inline QByteArray vorbisComment(const QList<QByteArray> &fields, int lengthError = 0)
{
    QByteArray out = le32(6) + "Tavlin" + le32(quint32(fields.size()));
    for (qsizetype n = 0; n < fields.size(); ++n)
        out += le32(quint32(fields.at(n).size() + (n == 0 ? lengthError : 0))) + fields.at(n);
    return out;
}

// The CRC of an Ogg page (polynomial 0x04c11db7), its CRC field zero.
inline quint32 oggCrc(const QByteArray &page)
{
    quint32 crc = 0;
    for (char c : page) {
        crc ^= quint32(uchar(c)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// An Ogg Vorbis file whose comment packet (on its second page, whole)
// has its first field's length stated lengthError off; empty when the
// fixture is not laid out so.
inline QByteArray oggWithCommentLength(const QByteArray &ogg, int lengthError)
{
    const qsizetype second = ogg.indexOf("OggS", 4);
    if (second < 0 || second + 27 > ogg.size())
        return {};
    const int segments = uchar(ogg.at(second + 26));
    const qsizetype body = second + 27 + segments;
    if (ogg.mid(body, 7) != QByteArray("\x03vorbis"))
        return {};
    QByteArray out = ogg;
    const qsizetype vendor = body + 7;
    const quint32 vendorLength = qFromLittleEndian<quint32>(ogg.constData() + vendor);
    const qsizetype first = vendor + 4 + vendorLength + 4;
    const quint32 length = qFromLittleEndian<quint32>(ogg.constData() + first);
    qToLittleEndian<quint32>(quint32(int(length) + lengthError), out.data() + first);
    qsizetype pageSize = 27 + segments;
    for (int n = 0; n < segments; ++n)
        pageSize += uchar(ogg.at(second + 27 + n));
    QByteArray page = out.mid(second, pageSize);
    page.replace(22, 4, QByteArray(4, '\0'));
    qToLittleEndian<quint32>(oggCrc(page), out.data() + second + 22);
    return out;
}

// A RIFF INFO list of the fields (id, text).
inline QByteArray infoList(const QList<QPair<QByteArray, QByteArray>> &fields)
{
    QByteArray body = "INFO";
    for (const auto &[id, text] : fields) {
        QByteArray value = text + '\0';
        body += id + le32(quint32(value.size())) + value;
        if (value.size() & 1)
            body += '\0';
    }
    return QByteArray("LIST") + le32(quint32(body.size())) + body;
}

// A WAV file with chunk appended, its RIFF size grown by it.
inline QByteArray wavWith(const QByteArray &wav, const QByteArray &chunk)
{
    QByteArray out = wav + chunk;
    qToLittleEndian<quint32>(quint32(out.size() - 8), out.data() + 4);
    return out;
}

} // namespace DamagedTags
