#include "platform/writefailure.h"

#include "platform/services.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>

namespace WriteFailure {

namespace {

// The folder of a file that may not exist yet, or the path itself.
QString existingPlace(const QString &path)
{
    QFileInfo info(path);
    while (!info.exists() && !info.absolutePath().isEmpty() &&
           info.absolutePath() != info.filePath())
        info = QFileInfo(info.absolutePath());
    return info.absoluteFilePath();
}

bool noRoomLeft(const QString &path)
{
    const QStorageInfo storage(existingPlace(path));
    return storage.isValid() && storage.bytesAvailable() == 0;
}

} // namespace

QString reason(const QString &path, int systemError, const QString &qtReason)
{
    // Qt's own text for a failed call is the system's text of its errno; a
    // write cut short leaves "Unknown error", which says nothing.
    const auto systemText = [](int code) { return QString::fromLocal8Bit(std::strerror(code)); };
    const bool qtSaysNothing = qtReason.isEmpty() || qtReason == QLatin1String("Unknown error");
    const bool full = systemError == ENOSPC || systemError == EDQUOT ||
                      qtReason == systemText(ENOSPC) || qtReason == systemText(EDQUOT) ||
                      (systemError == 0 && qtSaysNothing && !path.isEmpty() && noRoomLeft(path));
    QString why;
    if (full)
        why = GetString(9199, QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei"));
    else if (!qtSaysNothing)
        why = qtReason;
    else if (systemError != 0)
        why = systemText(systemError);
    else
        why = GetString(9200, QStringLiteral("Unbekannter Fehler"));
    if (path.isEmpty())
        return why;
    return why + QStringLiteral(" (") + QDir::toNativeSeparators(path) + QLatin1Char(')');
}

QString reason(const QFileDevice &file, int systemError)
{
    // A device error of its own with a text names the reason better than
    // an errno left over from another call.
    QString qtReason;
    if (file.error() != QFileDevice::NoError)
        qtReason = file.errorString();
    return reason(file.fileName(), systemError, qtReason);
}

} // namespace WriteFailure
