/*
 * Collects the files whose tag was not written and words them for the user, as a message part and
 * as a window. Refused files stand first in one list and cancelled ones behind them, and a counter
 * of the cancelled marks the border. messagePart speaks of the refused files alone, while showList
 * covers both groups.
 */
#include "views/audio/tagrefusals.h"

#include "media/filelistwindow.h"
#include "platform/services.h"

#include <QDir>
#include <QStringList>

namespace {

QString heading()
{
    return GetString(48003, QStringLiteral("Der Tag folgender Dateien konnte nicht geschrieben "
                                           "werden; die Dateien sind unverändert:"));
}

} // namespace

void TagRefusals::add(const QString &path, const QString &description)
{
    // The list names the file on a line of its own; its reason follows.
    const QString named = path + QStringLiteral(": ");
    QString reason = description.startsWith(named) ? description.mid(named.size()) : description;
    // The window shows two lines per file, path and reason, so a reason must not break into more.
    // With 2 refused and 1 cancelled file the new one goes in at index 3 - 1 = 2, just ahead of
    // the cancelled one.
    reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Refusals stand before the files a Cancel left.
    m_files.insert(m_files.size() - m_cancelled,
                   File{QDir::toNativeSeparators(path), reason, description});
}

void TagRefusals::addCancelled(const QString &path)
{
    // The append at the end and the counter belong together: size() and the insert position in add
    // are both derived from them.
    m_files.append({path,
                    GetString(48050, QStringLiteral("Abgebrochen, bevor ihr Tag geschrieben wurde; "
                                                    "sie behält ihren alten Tag.")),
                    QString()});
    ++m_cancelled;
}

QString TagRefusals::messagePart() const
{
    if (isEmpty())
        return QString();
    // The full description is used here because it already names the path.
    if (size() == 1)
        return heading() + QStringLiteral("\n\n") + m_files.first().description;
    return GetString(48040, QStringLiteral("Der Tag von %1 Dateien konnte nicht geschrieben "
                                           "werden; die Dateien sind unverändert. Ein eigenes "
                                           "Fenster nennt jede mit dem Grund."))
        .arg(size());
}

FileListWindow *TagRefusals::showList(QWidget *owner) const
{
    // Both groups count: one refused and one cancelled file open the window, although size() is 1.
    if (m_files.size() < 2)
        return nullptr;
    QStringList lines;
    for (const File &file : m_files)
        lines << file.path << QStringLiteral("    ") + file.reason;
    auto *window = new FileListWindow(
        GetString(48041, QStringLiteral("Nicht geschriebene Tags")),
        GetString(48042, QStringLiteral("Der Tag dieser %1 Dateien konnte nicht geschrieben "
                                        "werden; die Dateien sind unverändert:"))
            .arg(m_files.size()),
        lines.join(QLatin1Char('\n')), QStringLiteral("Audio-Modul.html#TagRefusals"), owner);
    window->setObjectName(windowName());
    FileListWindow::showWindow(window);
    return window;
}
