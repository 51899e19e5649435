#include "media/playlistwriter.h"

#include "platform/writefailure.h"

#include <cerrno>

PlaylistWriter::PlaylistWriter(const QString &filePath) : m_file(filePath) {}

bool PlaylistWriter::open()
{
    return done(m_file.open(QIODevice::WriteOnly));
}

bool PlaylistWriter::addPath(const QString &path)
{
    const QByteArray line = path.toUtf8() + "\r\n";
    return done(m_file.write(line) == line.size());
}

bool PlaylistWriter::finish()
{
    return done(m_file.commit());
}

bool PlaylistWriter::done(bool ok)
{
    // The system's reason, before another call replaces it.
    if (!ok)
        m_errno = errno;
    return ok;
}

QString PlaylistWriter::errorString() const
{
    return WriteFailure::reason(m_file, m_errno);
}
