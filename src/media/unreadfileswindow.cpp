#include "media/unreadfileswindow.h"

#include "platform/boundedread.h"
#include "platform/services.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

// The list as its file holds it, or why it could not be read.
QString listText(const QString &listPath)
{
    // The program wrote the list; a bound keeps a file put in its place from
    // filling the memory.
    constexpr qint64 MaxListBytes = 16 * BoundedRead::MiB;
    QFile file(listPath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && BoundedRead::readAll(file, MaxListBytes, bytes))
        return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return GetString(64483, QStringLiteral("Die Liste konnte nicht gelesen werden:")) +
           QLatin1Char('\n') +
           (file.error() != QFileDevice::NoError ? file.errorString() : QString());
}

} // namespace

UnreadFilesWindow::UnreadFilesWindow(const QString &listPath, QWidget *owner)
    : FileListWindow(GetString(64481, QStringLiteral("Nicht eingelesene Dateien")),
                     GetString(64482, QStringLiteral("Die Liste ist gespeichert in:")) +
                         QLatin1Char('\n') + QDir::toNativeSeparators(listPath),
                     listText(listPath), QStringLiteral("AutoAdding_Animation.html#UnreadList"),
                     owner),
      m_listPath(listPath)
{
    setObjectName(QStringLiteral("frmUnreadFiles"));
}

UnreadFilesWindow *UnreadFilesWindow::showList(const QString &listPath)
{
    auto *window = new UnreadFilesWindow(listPath, QApplication::activeWindow());
    showWindow(window);
    return window;
}
