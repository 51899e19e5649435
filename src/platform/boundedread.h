#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// A file from outside (a picture the user picks, a template, a language
// file, a part of an update package) is read whole only up to the size its
// reader states: a larger one is refused from its size, before its bytes
// are read, so that no file can make the program ask for memory it cannot
// have.
namespace BoundedRead {

constexpr qint64 MiB = 1024 * 1024;

// The bounds of the program's readers.
constexpr qint64 PictureBytes = 64 * MiB;  // covers, preview pictures, icons
constexpr qint64 TemplateBytes = 8 * MiB;  // HTML and report templates
constexpr qint64 LanguageBytes = 16 * MiB; // language text files
constexpr qint64 TextBytes = 1 * MiB;      // a disc's plot text in an update package

// Reads the open file whole into bytes; false, with bytes empty, for a file
// over maxBytes (a pipe or device is read up to one byte more than the
// bound) or when it cannot be read.
bool readAll(QFile &file, qint64 maxBytes, QByteArray &bytes);

// Whether the open file is over maxBytes; false for one that can still be
// read (a read error is left to the reader).
bool isTooLarge(const QFile &file, qint64 maxBytes);

// A small file the program keeps for itself beside its data (a lock file, a
// list of work to finish) is read only when it is a regular file of at most
// maxBytes: never through a link, and never with an open that can block or
// a read without end (a FIFO, a folder or a device put in its place).
enum class OwnFile {
    Missing,    // no file of that name
    Read,       // bytes hold it whole
    NotOwn,     // something else lies there: no regular file, or one far larger
    NotReadable // a regular file of its size that cannot be opened or read
};
OwnFile readOwnFile(const QString &path, qint64 maxBytes, QByteArray &bytes);
// Opens such a file with these open(2) flags (O_RDONLY; O_RDWR | O_APPEND |
// O_CREAT to add to it, made when missing) in the same way: a descriptor of
// a regular file, else -1 with why (in English, for the log) set.
int openOwnFile(const QString &path, int flags, QString &why);

// "Die Datei … ist größer als … MB und wird nicht gelesen."
QString tooLargeText(const QString &path, qint64 maxBytes);

} // namespace BoundedRead
