#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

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

} // namespace UpdateDownload
