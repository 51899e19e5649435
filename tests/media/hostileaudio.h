#pragma once

// Hostile audio files made of a fixture by a few bytes of code: each one
// crashes, stalls or fills the memory of a tag reader that meets it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace HostileAudio {

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// An MP4 file (a fixture whose "moov" box comes last) with extra put at the
// start of its "moov" box (at its end: atMoovEnd), or in front of it; empty
// when the fixture is not laid out so.
inline QByteArray mp4With(const QString &fixture, const QByteArray &extra, bool insideMoov,
                          bool atMoovEnd = false)
{
    const QByteArray data = readAll(fixture);
    qint64 moov = -1;
    for (qint64 pos = 0; pos + 8 <= data.size();) {
        const quint32 size = qFromBigEndian<quint32>(data.constData() + pos);
        if (size < 8)
            return {};
        if (data.mid(pos + 4, 4) == "moov")
            moov = pos;
        pos += size;
    }
    if (moov < 0)
        return {};
    const QByteArray body = data.mid(moov + 8);
    if (!insideMoov)
        return data.left(moov) + extra + data.mid(moov);
    return data.left(moov) + be32(quint32(8 + extra.size() + body.size())) + "moov" +
           (atMoovEnd ? body + extra : extra + body);
}

// One 16-byte box whose 64-bit size says 2^63 - 1.
inline QByteArray endlessBox()
{
    QByteArray box = be32(1) + "free";
    QByteArray size(8, '\0');
    qToBigEndian<quint64>(0x7fffffffffffffffULL, size.data());
    return box + size;
}

// "udta" boxes nested depth deep.
inline QByteArray nestedUdta(int depth)
{
    QByteArray boxes;
    boxes.reserve(qsizetype(depth) * 8);
    for (int level = 0; level < depth; ++level)
        boxes += be32(quint32(8 * (depth - level))) + "udta";
    return boxes;
}

// An MP3 fixture with an APE tag in front of its last 128 bytes (its
// ID3v1 tag) holding one item of nulBytes NUL bytes.
inline bool writeMp3WithNulApeItem(const QString &path, const QString &fixture, qint64 nulBytes)
{
    const QByteArray mp3 = readAll(fixture);
    if (mp3.size() < 128)
        return false;
    QByteArray item(8, '\0');
    qToLittleEndian<quint32>(quint32(nulBytes), item.data());
    item += QByteArray("Comment") + '\0' + QByteArray(nulBytes, '\0');
    QByteArray footer = "APETAGEX";
    QByteArray numbers(24, '\0');
    qToLittleEndian<quint32>(2000, numbers.data());
    qToLittleEndian<quint32>(quint32(item.size() + 32), numbers.data() + 4);
    qToLittleEndian<quint32>(1, numbers.data() + 8);
    footer += numbers;
    return writeAll(path, mp3.left(mp3.size() - 128) + item + footer + mp3.right(128));
}

} // namespace HostileAudio
