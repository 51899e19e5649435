#include "platform/boundedread.h"

#include "platform/services.h"

#include <QFile>

namespace BoundedRead {

bool isTooLarge(const QFile &file, qint64 maxBytes)
{
    return !file.isSequential() && file.size() > maxBytes;
}

bool readAll(QFile &file, qint64 maxBytes, QByteArray &bytes)
{
    bytes.clear();
    if (isTooLarge(file, maxBytes))
        return false;
    // One byte more than the bound tells a file that grew meanwhile, or a
    // pipe, from one that fits. A read asks for what the file holds (a
    // read's buffer is as large as what it asks for, and the bytes keep
    // it): for a pipe, which may give its bytes a part at a time, a part.
    constexpr qint64 PipePart = 64 * 1024;
    while (bytes.size() <= maxBytes) {
        const qint64 room = maxBytes + 1 - bytes.size();
        const qint64 left = file.isSequential() ? PipePart : file.size() - file.pos() + 1;
        const QByteArray part = file.read(qBound<qint64>(1, left, room));
        if (part.isEmpty())
            break;
        bytes += part;
    }
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError) {
        bytes.clear();
        return false;
    }
    return true;
}

QString tooLargeText(const QString &path, qint64 maxBytes)
{
    return GetString(64140, QStringLiteral("Die Datei %1 ist größer als %2 MB und wird nicht "
                                           "gelesen."))
        .arg(path)
        .arg(maxBytes / MiB);
}

} // namespace BoundedRead
