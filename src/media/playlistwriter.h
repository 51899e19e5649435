#pragma once

#include <QSaveFile>
#include <QString>

// An .m3u playlist: one file path per line, CR LF, no header, UTF-8 (the
// paths are the file system's). Written through a temporary file that
// replaces the target when the writer is finished.
class PlaylistWriter
{
public:
    explicit PlaylistWriter(const QString &filePath);

    bool open();
    bool addPath(const QString &path);
    // Puts the lines written so far in place of the target.
    bool finish();
    // Why the list could not be written, and where.
    QString errorString() const;

private:
    bool done(bool ok);

    QSaveFile m_file;
    int m_errno = 0;
};
