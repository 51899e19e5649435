#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes an MP3 whose ID3v2 tag claims 200 MB (a title, then a hole: no
// disk space) in front of the audio of the MP3 at audioFrom: a tag larger
// than any real one.
inline bool writeHugeTagMp3(const QString &path, const QString &audioFrom)
{
    QFile mp3(audioFrom);
    if (!mp3.open(QIODevice::ReadOnly))
        return false;
    const QByteArray audio = mp3.readAll();
    const qint64 tagBytes = 200LL * 1000 * 1000;
    QByteArray head("ID3\x04\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7)
        head += char((tagBytes >> shift) & 0x7f);
    head += QByteArray("TIT2\x00\x00\x00\x09\x00\x00\x03Huge Tag", 19);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() &&
           file.seek(10 + tagBytes) && file.write(audio) == audio.size();
}
