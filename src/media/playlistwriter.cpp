#include "media/playlistwriter.h"

PlaylistWriter::PlaylistWriter(const QString &filePath) : m_file(filePath) {}

bool PlaylistWriter::open()
{
    return m_file.open(QIODevice::WriteOnly);
}

bool PlaylistWriter::addPath(const QString &path)
{
    const QByteArray line = path.toUtf8() + "\r\n";
    return m_file.write(line) == line.size();
}

bool PlaylistWriter::finish()
{
    return m_file.commit();
}
