#include "media/audiotagwriter.h"

#include "media/audiotagedit.h"
#include "media/filestamp.h"
#include "media/mediainfosource.h"
#include "platform/services.h"
#include "platform/stoppoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The copy of a write in progress: ".<base name>.<six letters or digits>.
// <suffix>" beside "<base name>.<suffix>".
const QRegularExpression &copyPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.[A-Za-z0-9]{6}\\.([^.]+)$"));
    return pattern;
}

// An exclusive lock on a file for as long as the object lives. A writer
// holds it on its copy; the system drops it when the process ends, however
// it ends, so a copy nobody holds is a leftover of a write that was killed.
class CopyLock
{
public:
    explicit CopyLock(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~CopyLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CopyLock(const CopyLock &) = delete;
    CopyLock &operator=(const CopyLock &) = delete;

    bool take(bool wait) const
    {
        return m_fd >= 0 && ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0;
    }

private:
    int m_fd;
};

// Removes the copies that killed writes left in a folder: only names of the
// copy pattern beside their audio file, and only those no process holds.
// Such copies come from earlier processes only, so each folder is looked
// at once per run: a run over thousands of files in one folder reads it once.
void removeStaleCopies(const QString &folderPath)
{
    static QSet<QString> cleaned;
    if (cleaned.contains(folderPath))
        return;
    cleaned.insert(folderPath);
    const QDir folder(folderPath);
    const QStringList hidden =
        folder.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : hidden) {
        const QRegularExpressionMatch m = copyPattern().match(name);
        if (!m.hasMatch() ||
            !QFileInfo::exists(folder.filePath(m.captured(1) + QLatin1Char('.') + m.captured(2))))
            continue;
        const CopyLock lock(folder.filePath(name));
        if (lock.take(false))
            QFile::remove(folder.filePath(name));
    }
}

// Why a file's tag was not written, for the user: the file's path, then
// the reason.
QString reasonText(const QString &path, const QString &reason)
{
    return path + QStringLiteral(": ") + reason;
}

QString helperFailure(MediaInfoHelper::Outcome outcome)
{
    switch (outcome) {
    case MediaInfoHelper::Outcome::TimedOut:
        return GetString(61180, QStringLiteral("Der Tag wurde nicht geschrieben: das Schreiben "
                                               "dauerte zu lange."));
    case MediaInfoHelper::Outcome::NotStarted:
        return GetString(61181, QStringLiteral("Der Tag wurde nicht geschrieben: das "
                                               "Hilfsprogramm (tavlin-mediainfo) fehlt oder "
                                               "startet nicht."));
    default:
        return GetString(61182, QStringLiteral("Der Tag wurde nicht geschrieben: das Schreiben "
                                               "brauchte mehr Speicher oder Zeit als erlaubt oder "
                                               "brach ab."));
    }
}

// Why the helper left a file's tag as it was (the kinds of
// AudioTagEdit::Unwritable, with the names of what a write would lose).
QString unwritableReason(const QString &detail)
{
    const QString kind = detail.section(QLatin1Char(' '), 0, 0);
    const QString names = detail.section(QLatin1Char(' '), 1);
    if (kind == QLatin1String(AudioTagEdit::UnwritableAdts))
        return GetString(61240,
                         QStringLiteral("Ein AAC-Datenstrom (ADTS) hat keinen Tag, den "
                                        "das Programm schreiben kann; die Datei bleibt, wie sie "
                                        "ist."));
    if (kind == QLatin1String(AudioTagEdit::UnwritableTrailingId3v2))
        return GetString(61241, QStringLiteral("Die Datei trägt einen ID3v2-Tag an ihrem Ende; "
                                               "das Programm schreibt nur den Tag am Anfang einer "
                                               "Datei, und zwei Tags widersprächen sich. Die "
                                               "Datei bleibt, wie sie ist."));
    if (kind == QLatin1String(AudioTagEdit::UnwritableTwoChunks))
        return GetString(61242, QStringLiteral("Die Datei hat mehr als einen ID3- oder "
                                               "INFO-Block; beim Schreiben ginge einer davon "
                                               "verloren. Die Datei bleibt, wie sie ist."));
    return GetString(61243, QStringLiteral("Der Tag der Datei hat Einträge, die beim Schreiben "
                                           "verloren gingen; die Datei bleibt, wie sie ist:")) +
           QLatin1Char(' ') + names;
}

QString editFailure(const AudioTagEdit::Result &result)
{
    switch (result.error) {
    case AudioTagWriter::NotAudio:
        return GetString(61183, QStringLiteral("Die Datei ist keine Audiodatei, deren Tag "
                                               "geschrieben werden kann."));
    case AudioTagWriter::CheckFailed:
        return GetString(61184, QStringLiteral("Der geschriebene Tag liest sich nicht so "
                                               "zurück, wie er geschrieben wurde:")) +
               QLatin1Char(' ') + result.detail;
    case AudioTagWriter::Unwritable:
        return unwritableReason(result.detail);
    default:
        return GetString(61185, QStringLiteral("Der Tag konnte nicht gespeichert werden."));
    }
}

} // namespace

bool AudioTagWriter::fail(Error error, const QString &text)
{
    m_error = error;
    m_errorText = text;
    return false;
}

bool AudioTagWriter::write(const QString &filePath, const AudioTagFields &fields)
{
    m_error = NoError;
    m_errorText.clear();
    const QFileInfo original(filePath);
    // Whether or not this file needs a write: a killed write of another
    // file may have left its copy in the folder.
    removeStaleCopies(original.absolutePath());
    // TagLib opens the file in the helper only, under its limits: without
    // the helper no tag is written.
    const std::shared_ptr<MediaInfoHelper> helper = MediaInfoHelper::shared();
    if (!helper)
        return fail(NotRead,
                    reasonText(filePath, helperFailure(MediaInfoHelper::Outcome::NotStarted)));
    // The stamp before the helper reads the file is the one the file must
    // keep up to its replacement: the helper's parse, the copy and the file
    // then hold the same bytes.
    const FileStamp read = FileStamp::of(filePath);
    const auto notReadable = [&](const QString &detail) {
        return fail(
            CopyFailed,
            reasonText(filePath, GetString(61186, QStringLiteral("Die Datei kann nicht "
                                                                 "gelesen oder ihre Kopie "
                                                                 "nicht geschrieben "
                                                                 "werden.")) +
                                     (detail.isEmpty() ? QString() : QLatin1Char(' ') + detail)));
    };
    if (!read.valid)
        return notReadable(QString());
    const auto changed = [&] {
        return fail(NotRead,
                    reasonText(filePath, GetString(61187, QStringLiteral("Die Datei wurde "
                                                                         "verändert, während ihr "
                                                                         "Tag geschrieben wurde; "
                                                                         "sie bleibt, wie sie "
                                                                         "ist."))));
    };
    // The copy keeps the extension: TagLib picks the format by it.
    QTemporaryFile copy(original.absolutePath() + QStringLiteral("/.") +
                        original.completeBaseName() + QStringLiteral(".XXXXXX.") +
                        original.suffix());
    std::optional<CopyLock> held;
    // The copy is made once the helper found a field to change: the same
    // bytes as the file, then held against other writers.
    const auto makeCopy = [&] {
        if (!copy.open())
            return notReadable(copy.errorString());
        QFile source(filePath);
        if (!source.open(QIODevice::ReadOnly))
            return notReadable(source.errorString());
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(1 << 20);
            if (chunk.isEmpty() && source.error() != QFile::NoError)
                return notReadable(source.errorString());
            if (copy.write(chunk) != chunk.size())
                return notReadable(copy.errorString());
        }
        if (!copy.flush())
            return notReadable(copy.errorString());
        if (copy.size() != read.size || !(FileStamp::of(filePath) == read))
            return changed();
        copy.close();
        held.emplace(copy.fileName());
        held->take(true);
        return true;
    };

    // A file whose tag already holds every field is left alone, its bytes
    // and its time of change, and gets no copy. A helper that dies or runs
    // out of time leaves a copy that is thrown away.
    AudioTagEdit::Result edit;
    const MediaInfoHelper::Outcome outcome = helper->writeTags(
        filePath, fields, [&] { return makeCopy() ? copy.fileName() : QString(); }, edit);
    // The copy could not be made: the reason is set.
    if (m_error != NoError)
        return false;
    if (outcome != MediaInfoHelper::Outcome::Answered)
        return fail(NotRead, reasonText(filePath, helperFailure(outcome)));
    if (edit.error != NoError)
        return fail(edit.error, reasonText(filePath, editFailure(edit)));
    if (!edit.changed)
        return true;
    QFile::setPermissions(copy.fileName(), QFile::permissions(filePath));
    StopPoint::reach("tagwrite.copied");
    // A change made to the file meanwhile is not overwritten by the copy.
    if (!(FileStamp::of(filePath) == read))
        return changed();
    // rename() replaces the original in one step.
    if (std::rename(QFile::encodeName(copy.fileName()).constData(),
                    QFile::encodeName(filePath).constData()) != 0)
        return fail(ReplaceFailed,
                    reasonText(filePath, GetString(61188, QStringLiteral("Die Datei kann nicht "
                                                                         "ersetzt werden."))));
    copy.setAutoRemove(false);
    return true;
}
