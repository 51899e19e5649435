#include "media/audiotagwriter.h"

#include "media/audiotagreader_p.h"
#include "media/mediainfosource.h"
#include "platform/stoppoint.h"

#include <QDateTime>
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
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>
#include <taglib/wavfile.h>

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

// Whether a file has readable audio: a file without gets no tag either.
bool isAudio(const TagLib::FileRef &file)
{
    return !file.isNull() && file.tag() && file.audioProperties() &&
           (file.audioProperties()->lengthInMilliseconds() > 0 ||
            file.audioProperties()->bitrate() > 0);
}

// The names of a WMA tag's plain-named copies of the fields. Other writers
// leave them, and readers prefer them over the standard ones: they would
// still show the old values.
QStringList staleAsfKeys(TagLib::File *file)
{
    QStringList stale;
    auto *asf = dynamic_cast<TagLib::ASF::File *>(file);
    if (!asf)
        return stale;
    const TagLib::ASF::AttributeListMap &map = asf->tag()->attributeListMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = fromTagString(it->first).toLower();
        for (const char *plain :
             {"title", "author", "artist", "album", "genre", "date", "year", "track"})
            if (key == QLatin1String(plain))
                stale << fromTagString(it->first);
    }
    return stale;
}

// The year of the file's date as the analysis reads it; 0 for none, and
// for a date text it cannot read.
unsigned int yearOf(TagLib::File *file)
{
    return toNumber(AudioAnalysis::yearOfDate(AudioAnalysis::dateText(file)));
}

// Puts the fields into the file's tag, each only where it differs from
// what the tag holds: a track "3/12" keeps its total and a full date its
// month and day while the number itself stays. A date the analysis could
// not read came into the catalogue as no year: without a year given it
// stays as it is. Whether anything changed.
bool applyFields(TagLib::FileRef &file, const AudioTagFields &fields, unsigned int year,
                 unsigned int track)
{
    TagLib::Tag *tag = file.tag();
    bool changed = false;
    // Compared with the text the analysis read: a field of several values
    // (two ARTIST comments) is left as it is when the entry kept its text.
    auto text = [&](const char *key, const QString &wanted,
                    void (TagLib::Tag::*set)(const TagLib::String &)) {
        if (AudioAnalysis::fieldText(file.file(), key) == wanted)
            return;
        (tag->*set)(toTagString(wanted));
        changed = true;
    };
    text("TITLE", fields.title, &TagLib::Tag::setTitle);
    text("ARTIST", fields.artist, &TagLib::Tag::setArtist);
    text("ALBUM", fields.album, &TagLib::Tag::setAlbum);
    text("GENRE", fields.genre, &TagLib::Tag::setGenre);
    if (yearOf(file.file()) != year) {
        tag->setYear(year);
        changed = true;
    }
    if (tag->track() != track) {
        tag->setTrack(track);
        changed = true;
    }
    const QStringList stale = staleAsfKeys(file.file());
    for (const QString &key : stale)
        static_cast<TagLib::ASF::File *>(file.file())->tag()->removeItem(toTagString(key));
    return changed || !stale.isEmpty();
}

// The ID3v2 version to write: the one the file has (2.3 stays 2.3), 2.4
// for a new tag and for 2.2, which TagLib does not write.
TagLib::ID3v2::Version id3v2VersionOf(TagLib::ID3v2::Tag *tag, bool present)
{
    return present && tag && tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3
                                                                : TagLib::ID3v2::v4;
}

// Saves the tags, an ID3v2 tag in the version the file had. An MPEG file
// always gets an ID3v2 tag, an ID3v1 or APE tag only where it had one.
bool saveTags(TagLib::FileRef &file)
{
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file.file())) {
        int tags = TagLib::MPEG::File::ID3v2;
        if (mpeg->hasID3v1Tag())
            tags |= TagLib::MPEG::File::ID3v1;
        if (mpeg->hasAPETag())
            tags |= TagLib::MPEG::File::APE;
        return mpeg->save(tags, TagLib::File::StripOthers,
                          id3v2VersionOf(mpeg->ID3v2Tag(), mpeg->hasID3v2Tag()),
                          TagLib::File::Duplicate);
    }
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file.file()))
        return wav->save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripOthers,
                         id3v2VersionOf(wav->ID3v2Tag(), wav->hasID3v2Tag()));
    return file.save();
}

// What tells a file unchanged: its size and its time of change.
struct FileStamp
{
    qint64 size = -1;
    QDateTime changed;
    bool operator==(const FileStamp &other) const
    {
        return size == other.size && changed == other.changed;
    }
};

FileStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {info.size(), info.lastModified()};
}

// Whether the helper reads the file as audio, under its limits.
bool helperReads(const QString &path)
{
    const std::shared_ptr<MediaInfoHelper> helper = MediaInfoHelper::shared();
    AudioAnalysis::KitValues values;
    return helper && helper->readTags(path, values) == MediaInfoHelper::Outcome::Answered &&
           values.formatNumber != AudioAnalysis::NotRecognised;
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
    const unsigned int year = toNumber(fields.year);
    const unsigned int track = toNumber(fields.track);
    const QFileInfo original(filePath);
    // Whether or not this file needs a write: a killed write of another
    // file may have left its copy in the folder.
    removeStaleCopies(original.absolutePath());
    // TagLib meets the file here only as the helper read it safely: the
    // stamp before the helper's read is the one the file must keep up to
    // its replacement.
    const FileStamp read = stampOf(filePath);
    if (read.size < 0 || !helperReads(filePath))
        return fail(NotRead,
                    QStringLiteral("%1 could not be read safely and is left as it is").arg(filePath));
    const auto changed = [&] {
        return fail(NotRead, QStringLiteral("%1 changed while its tag was written and is left as "
                                            "it is")
                                 .arg(filePath));
    };
    if (!(stampOf(filePath) == read))
        return changed();
    {
        // A file whose tag already holds every field is left alone, its
        // bytes and its time of change.
        const QByteArray originalPath = QFile::encodeName(filePath);
        TagLib::FileStream stream(originalPath.constData(), true);
        if (stream.isOpen()) {
            TagLib::FileRef file(&stream, true);
            if (!isAudio(file))
                return fail(
                    NotAudio,
                    QStringLiteral("%1 is no audio file whose tag can be written").arg(filePath));
            if (!applyFields(file, fields, year, track))
                return true;
        }
    }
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
    if (copy.size() != read.size || !(stampOf(filePath) == read))
        return changed();
    copy.close();
    const QByteArray copyPath = QFile::encodeName(copy.fileName());
    const CopyLock held(copy.fileName());
    held.take(true);

    {
        TagLib::FileRef file(copyPath.constData(), true);
        if (!isAudio(file))
            return fail(
                NotAudio,
                QStringLiteral("%1 is no audio file whose tag can be written").arg(filePath));
        applyFields(file, fields, year, track);
        if (!saveTags(file))
            return fail(SaveFailed, QStringLiteral("The tag of %1 cannot be saved").arg(filePath));
    }
    {
        TagLib::FileRef check(copyPath.constData(), false);
        const TagLib::Tag *tag = check.isNull() ? nullptr : check.tag();
        TagLib::File *read = check.file();
        if (!tag || AudioAnalysis::fieldText(read, "TITLE") != fields.title ||
            AudioAnalysis::fieldText(read, "ARTIST") != fields.artist ||
            AudioAnalysis::fieldText(read, "ALBUM") != fields.album ||
            AudioAnalysis::fieldText(read, "GENRE") != fields.genre || yearOf(read) != year ||
            tag->track() != track)
            return fail(CheckFailed,
                        QStringLiteral("The written tag of %1 does not read back").arg(filePath));
    }
    QFile::setPermissions(copy.fileName(), QFile::permissions(filePath));
    StopPoint::reach("tagwrite.copied");
    // A change made to the file meanwhile is not overwritten by the copy.
    if (!(stampOf(filePath) == read))
        return changed();
    // rename() replaces the original in one step.
    if (std::rename(copyPath.constData(), QFile::encodeName(filePath).constData()) != 0)
        return fail(ReplaceFailed, QStringLiteral("%1 cannot be replaced").arg(filePath));
    copy.setAutoRemove(false);
    return true;
}
