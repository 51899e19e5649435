#pragma once

// A PCM WAV file of any length without its bytes on the disk: the header
// states the data chunk, and the file is extended to its size as a hole
// (8 kHz, mono, 8 bit: 8000 bytes a second, 1.35 GB for 47 hours).

#include <QFile>
#include <QtEndian>

namespace LongWav {

inline bool write(const QString &path, qint64 seconds)
{
    constexpr quint32 Rate = 8000;
    const qint64 dataBytes = seconds * Rate;
    if (dataBytes + 36 > qint64(0xffffffffU))
        return false;
    QByteArray header;
    const auto u32 = [&header](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        header.append(b, 4);
    };
    const auto u16 = [&header](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        header.append(b, 2);
    };
    header += "RIFF";
    u32(quint32(36 + dataBytes));
    header += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // channels
    u32(Rate);
    u32(Rate); // bytes a second
    u16(1);    // block
    u16(8);    // bits
    header += "data";
    u32(quint32(dataBytes));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header) == header.size() &&
           file.resize(header.size() + dataBytes);
}

} // namespace LongWav
