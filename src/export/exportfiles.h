#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file that replaces its target only when it was written completely: the
// bytes go to a temporary file beside the target, which is renamed over it
// by commit(). Destroyed without commit, nothing of it stays.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::WriteOnly); }
    // A failed write is remembered; commit() then fails.
    void write(const QByteArray &bytes)
    {
        if (m_file.write(bytes) != bytes.size())
            m_failed = true;
    }
    bool commit() { return !m_failed && m_file.commit(); }
    QString errorString() const { return m_file.errorString(); }

private:
    QSaveFile m_file;
    bool m_failed = false;
};

namespace ExportFiles {

// Copies the folder from with everything below it into to (created);
// false when something could not be copied.
bool copyFolder(const QString &from, const QString &to);

// Moves the file or folder from onto to (same file system), replacing a
// file there; false when it fails.
bool moveOver(const QString &from, const QString &to);

} // namespace ExportFiles
