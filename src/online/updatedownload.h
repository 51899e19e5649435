#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QIODevice>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>

#include <memory>

// What the update centre does with a downloaded program update or patch:
// it checks the bytes against what the service announced and keeps them
// in the updates folder for the user to install. Nothing downloaded is
// ever run or made executable.
namespace UpdateDownload {

// What the service's answer tells of a file; empty fields are not checked.
struct Expected
{
    qint64 size = -1;
    QString md5;    // hex
    QString sha256; // hex
};

// The largest update accepted when the answer names no size.
constexpr qint64 MaxUpdateBytes = 1024LL * 1024 * 1024;

// True when the bytes match every value given.
bool matches(const QByteArray &bytes, const Expected &expected);

// A file name for the address's last path segment that is safe in any
// folder: letters, digits, ".", "-" and "_" only (others become "_"), no
// leading dots, at most 120 characters; "Update.bin" when nothing is left.
QString safeFileName(const QUrl &address);

// Writes the bytes under the name into the folder (created private when
// missing) through a temporary file; an existing file is kept and the new
// one gets " (2)", " (3)" ... before its extension. The file is readable
// and writable by the user only. Returns the path, or "" on failure.
QString saveInto(const QString &folder, const QString &fileName, const QByteArray &bytes);

// Removes from the folder the hidden temporary files of downloads that a
// killed program left (".download-" and six letters or digits). A download
// that still runs holds a lock on its file and keeps it. Each download
// does this before it starts, and so does the start of the program.
void removeLeftovers(const QString &folder);

// A download on its way into a folder, written as it arrives: it lies
// under a hidden temporary name, is hashed on the way, and gets its own
// name (as saveInto() picks it) only when it matches what was expected.
// Unless kept, the temporary file goes with the object.
class IncomingFile : public QIODevice
{
public:
    IncomingFile(const QString &folder, const QString &fileName);
    ~IncomingFile() override;

    // Makes the folder (private) and the temporary file; false when either
    // cannot be made.
    bool start();
    qint64 written() const { return m_written; }
    // Where the download is being written. Where the file system gives
    // unnamed files, the file has no name until this or keep() gives it one.
    QString temporaryPath() const { return m_file ? m_file->fileName() : QString(); }
    bool matches(const Expected &expected) const;
    // Gives the file its name in the folder, readable and writable by the
    // user only. Returns the path, or "" on failure.
    QString keep();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QString m_folder;
    QString m_fileName;
    std::unique_ptr<QTemporaryFile> m_file;
    QCryptographicHash m_md5;
    QCryptographicHash m_sha256;
    qint64 m_written = 0;
};

} // namespace UpdateDownload
