#include "media/audiotagwriter.h"

#include "platform/stoppoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryFile>

#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

TagLib::String toTagString(const QString &text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

QString fromTagString(const TagLib::String &text)
{
    return QString::fromStdString(text.to8Bit(true));
}

unsigned int toNumber(const QString &text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    return ok ? value : 0;
}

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
    removeStaleCopies(original.absolutePath());
    // The copy keeps the extension: TagLib picks the format by it.
    QTemporaryFile copy(original.absolutePath() + QStringLiteral("/.") +
                        original.completeBaseName() + QStringLiteral(".XXXXXX.") +
                        original.suffix());
    if (!copy.open())
        return fail(
            CopyFailed,
            QStringLiteral("No copy can be made beside %1: %2").arg(filePath, copy.errorString()));
    {
        QFile source(filePath);
        if (!source.open(QIODevice::ReadOnly))
            return fail(
                CopyFailed,
                QStringLiteral("%1 cannot be read: %2").arg(filePath, source.errorString()));
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(1 << 20);
            if (chunk.isEmpty() && source.error() != QFile::NoError)
                return fail(
                    CopyFailed,
                    QStringLiteral("%1 cannot be read: %2").arg(filePath, source.errorString()));
            if (copy.write(chunk) != chunk.size())
                return fail(CopyFailed, QStringLiteral("The copy of %1 cannot be written: %2")
                                            .arg(filePath, copy.errorString()));
        }
    }
    if (!copy.flush())
        return fail(CopyFailed, QStringLiteral("The copy of %1 cannot be written: %2")
                                    .arg(filePath, copy.errorString()));
    copy.close();
    const QByteArray copyPath = QFile::encodeName(copy.fileName());
    const CopyLock held(copy.fileName());
    held.take(true);

    const unsigned int year = toNumber(fields.year);
    const unsigned int track = toNumber(fields.track);
    {
        TagLib::FileRef file(copyPath.constData(), true);
        // A file without readable audio gets no tag either.
        if (file.isNull() || !file.tag() || !file.audioProperties() ||
            (file.audioProperties()->lengthInMilliseconds() <= 0 &&
             file.audioProperties()->bitrate() <= 0))
            return fail(
                NotAudio,
                QStringLiteral("%1 is no audio file whose tag can be written").arg(filePath));
        TagLib::Tag *tag = file.tag();
        tag->setTitle(toTagString(fields.title));
        tag->setArtist(toTagString(fields.artist));
        tag->setAlbum(toTagString(fields.album));
        tag->setGenre(toTagString(fields.genre));
        tag->setYear(year);
        tag->setTrack(track);
        if (auto *asf = dynamic_cast<TagLib::ASF::File *>(file.file())) {
            // Other writers leave plain-named copies of these fields, which
            // readers prefer over the standard ones: they would still show
            // the old values.
            QStringList stale;
            const TagLib::ASF::AttributeListMap &map = asf->tag()->attributeListMap();
            for (auto it = map.begin(); it != map.end(); ++it) {
                const QString key = fromTagString(it->first).toLower();
                for (const char *plain :
                     {"title", "author", "artist", "album", "genre", "date", "year", "track"})
                    if (key == QLatin1String(plain))
                        stale << fromTagString(it->first);
            }
            for (const QString &key : stale)
                asf->tag()->removeItem(toTagString(key));
        }
        if (!file.save())
            return fail(SaveFailed, QStringLiteral("The tag of %1 cannot be saved").arg(filePath));
    }
    {
        TagLib::FileRef check(copyPath.constData(), false);
        const TagLib::Tag *tag = check.isNull() ? nullptr : check.tag();
        if (!tag || fromTagString(tag->title()) != fields.title ||
            fromTagString(tag->artist()) != fields.artist ||
            fromTagString(tag->album()) != fields.album ||
            fromTagString(tag->genre()) != fields.genre || tag->year() != year ||
            tag->track() != track)
            return fail(CheckFailed,
                        QStringLiteral("The written tag of %1 does not read back").arg(filePath));
    }
    QFile::setPermissions(copy.fileName(), QFile::permissions(filePath));
    StopPoint::reach("tagwrite.copied");
    // rename() replaces the original in one step.
    if (std::rename(copyPath.constData(), QFile::encodeName(filePath).constData()) != 0)
        return fail(ReplaceFailed, QStringLiteral("%1 cannot be replaced").arg(filePath));
    copy.setAutoRemove(false);
    return true;
}
