#include "media/unreadfiles.h"

#include "errlog/krondel.h"
#include "media/playerlayer.h"
#include "media/unreadfileswindow.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

namespace {

// More failures than this end the run: the files are most likely not what
// the user meant to read.
constexpr int MaxReadFailures = 100;

} // namespace

UnreadFiles::Texts UnreadFiles::dropTexts(const QString &heading)
{
    return Texts{
        GetString(48020, QStringLiteral("Folgende Datei konnte nicht eingelesen werden:")),
        GetString(61014, QStringLiteral("Soll versucht werden, die verbleibenden Dateien "
                                        "einzulesen (fehlerhafte Dateien werden übersprungen)?")),
        heading,
        GetString(61019,
                  QStringLiteral("Es traten bei mehr als 100 Dateien Fehler beim Einlesen auf!")) +
            QLatin1Char('\n') +
            GetString(48022, QStringLiteral("Das Hinzufügen wird daher abgebrochen."))};
}

QString UnreadFiles::folder()
{
    // The process's own folder inside the user's private one: another
    // session of the same user never meets this run's list, nor this run
    // another's.
    return AppFolders::runTempFolder();
}

QString UnreadFiles::notAFileText()
{
    return GetString(61480, QStringLiteral("Dies ist keine gewöhnliche Datei, sondern eine Pipe, "
                                           "ein Gerät oder dergleichen; sie wird nicht gelesen: "));
}

void UnreadFiles::start()
{
    if (m_lines.isEmpty())
        m_lines << m_texts.heading;
}

QString UnreadFiles::reasonText(const QString &description, const QString &path)
{
    // The place in the program that the log adds is for the log alone.
    QString reason = Krondel::withoutErrorPlace(description);
    if (!path.isEmpty() && reason.endsWith(path)) {
        reason.chop(path.size());
        reason = reason.trimmed();
        if (reason.endsWith(QLatin1Char(':')))
            reason.chop(1);
    }
    reason = reason.trimmed();
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.')) &&
        !reason.endsWith(QLatin1Char('!')) && !reason.endsWith(QLatin1Char('?')))
        reason += QLatin1Char('.');
    return reason;
}

bool UnreadFiles::readFailed(const QString &file, const QString &reason,
                             const std::function<bool()> &settle, const QString &listed)
{
    if (m_readFailures == 0) {
        if (settle && !settle())
            return false;
        // The reason the log knows is said too: "damaged" or "gone" asks
        // for another answer than "not a sound file".
        const QString why = reasonText(reason, file);
        const QString question =
            m_texts.failedAt + QLatin1Char('\n') + file + QStringLiteral("\n\n") +
            (why.isEmpty() ? QString() : why + QStringLiteral("\n\n")) + m_texts.goOn;
        if (Services::messages().show(question, MessageService::Icon::None,
                                      MessageService::Buttons::YesNo) !=
            MessageService::Answer::Yes)
            return false;
    }
    ++m_readFailures;
    const QString why = reasonText(reason, file);
    listFile(file, why);
    if (!listed.isEmpty() && reasonText(listed, file) != why)
        listLines({QStringLiteral("    ") + listed});
    if (m_readFailures > MaxReadFailures) {
        if (settle)
            settle();
        Services::messages().show(m_texts.tooMany, MessageService::Icon::Critical);
        return false;
    }
    return true;
}

void UnreadFiles::listFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    start();
    m_lines << paths;
    m_files += int(paths.size());
}

void UnreadFiles::listFile(const QString &path, const QString &reason)
{
    listFiles({path});
    if (!reason.isEmpty())
        listLines({QStringLiteral("    ") + reason});
}

void UnreadFiles::listLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    start();
    m_lines << lines;
}

QString UnreadFiles::offer(const QString &logSuffix)
{
    if (m_lines.isEmpty())
        return {};
    // A new file of this run's own, readable by the user alone.
    const QString where = folder();
    QString list;
    bool written = false;
    if (!where.isEmpty()) {
        QTemporaryFile file(where + QLatin1Char('/') + fileNamePrefix() +
                            QStringLiteral("XXXXXX.txt"));
        file.setAutoRemove(false);
        if (file.open()) {
            list = file.fileName();
            QByteArray bytes;
            for (const QString &line : std::as_const(m_lines))
                bytes += line.toUtf8() + "\r\n";
            written = file.write(bytes) == bytes.size() && file.flush();
            file.close();
            if (!written)
                file.remove();
        }
    }
    if (!written) {
        Krondel::logError(75, QStringLiteral("The error list could not be written: ") + where +
                                  logSuffix);
        return {};
    }
    Services::events().processEvents();
    const MessageService::Answer show = Services::messages().show(
        GetString(61024, QStringLiteral("Es wurden Fehler beim Einlesen der Dateien gefunden.")) +
            QStringLiteral("\n\n") +
            GetString(61025, QStringLiteral("Wollen Sie sich eine Liste der Dateien, welche nicht "
                                            "eingelesen werden konnten, anzeigen lassen?")),
        MessageService::Icon::None, MessageService::Buttons::YesNo);
    if (show == MessageService::Answer::Yes) {
        PlayerLayer::openOr(QUrl::fromLocalFile(list),
                            [list] { UnreadFilesWindow::showList(list); });
        return list;
    }
    QFile::remove(list);
    return {};
}
