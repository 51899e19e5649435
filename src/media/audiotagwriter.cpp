#include "media/audiotagwriter.h"

#include "common/audiogenres.h"
#include "media/audiotagreader_p.h"
#include "media/mediaerrors_p.h"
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
#include <QtEndian>

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/fileref.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>

#include <algorithm>
#include <array>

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

bool sameFolded(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The number a track text starts with ("3" of "3/12"); 0 for none.
unsigned int trackNumberOf(const QString &text)
{
    return toNumber(text.section(QLatin1Char('/'), 0, 0));
}

// A file's own texts of the six fields, as the analysis takes them from
// its tags.
struct StoredFields
{
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString date;
    QString track;
};

StoredFields storedFields(TagLib::File *file)
{
    return {AudioAnalysis::fieldText(file, "TITLE"), AudioAnalysis::fieldText(file, "ARTIST"),
            AudioAnalysis::fieldText(file, "ALBUM"), AudioAnalysis::fieldText(file, "GENRE"),
            AudioAnalysis::dateText(file),           AudioAnalysis::fieldText(file, "TRACKNUMBER")};
}

// Which of the six fields an entry changes in a file.
struct Changes
{
    bool title = false;
    bool artist = false;
    bool album = false;
    bool genre = false;
    bool year = false;
    bool track = false;
    bool any() const { return title || artist || album || genre || year || track; }
};

// Which fields the entry changes. The entry came from reading the file, so
// a field is the file's where the entry holds the file's own text or what
// the catalogue made of it: cut to its column, a genre number by its name,
// and the lookup lists' values (artist, album, genre) in any letter case,
// as the lists match them. The year is the date's year (a full date or a
// date text that is no year came in as that), the track the number the
// catalogue shows (1 to 999).
Changes changesOf(const StoredFields &stored, const AudioTagFields &fields, unsigned int year,
                  unsigned int track)
{
    AudioAnalysis::KitValues values;
    values.title = stored.title;
    values.artist = stored.artist;
    values.album = stored.album;
    values.genre = stored.genre;
    AudioHeaderAndTag read;
    try {
        AudioAnalysis::fillRecord(values, read);
    } catch (const MediaErrors::Failure &) {
        // Raised for numbers only, which are compared below.
    }
    QString readGenre = read.strGenre;
    if (readGenre.isEmpty() && read.bytGenreID > 0)
        readGenre = AudioGenres::name(read.bytGenreID);
    auto lookupChanged = [](const QString &wanted, const QString &own, const QString &read) {
        return !sameFolded(wanted, own) && !sameFolded(wanted, read);
    };
    Changes changes;
    changes.title = fields.title != stored.title && fields.title != read.strTitle;
    changes.artist = lookupChanged(fields.artist, stored.artist, read.strArtist);
    changes.album = lookupChanged(fields.album, stored.album, read.strAlbum);
    changes.genre = lookupChanged(fields.genre, stored.genre, readGenre);
    changes.year = year != toNumber(AudioAnalysis::yearOfDate(stored.date));
    const unsigned int storedTrack = trackNumberOf(stored.track);
    changes.track = track != storedTrack && !(track == 0 && storedTrack > 999);
    return changes;
}

QString numberText(unsigned int number)
{
    return number > 0 ? QString::number(number) : QString();
}

// The APE tags of a file, whose item keys keep the letter case the file
// gave them.
QList<TagLib::APE::Tag *> apeTagsOf(TagLib::File *file)
{
    QList<TagLib::APE::Tag *> tags;
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
        tags << mpeg->APETag(false);
    else if (auto *ape = dynamic_cast<TagLib::APE::File *>(file))
        tags << ape->APETag(false);
    else if (auto *mpc = dynamic_cast<TagLib::MPC::File *>(file))
        tags << mpc->APETag(false);
    else if (auto *wavPack = dynamic_cast<TagLib::WavPack::File *>(file))
        tags << wavPack->APETag(false);
    tags.removeAll(nullptr);
    return tags;
}

// TagLib's setters name an APE item in capitals ("Title" becomes "TITLE");
// the keys a file had are given back their own spelling.
class ApeKeySpelling
{
public:
    explicit ApeKeySpelling(TagLib::File *file)
    {
        for (TagLib::APE::Tag *tag : apeTagsOf(file)) {
            QList<TagLib::String> keys;
            const TagLib::APE::ItemListMap &items = tag->itemListMap();
            for (auto it = items.begin(); it != items.end(); ++it)
                if (it->second.key() != it->first)
                    keys << it->second.key();
            m_keys << qMakePair(tag, keys);
        }
    }

    void restore() const
    {
        for (const auto &[tag, keys] : m_keys) {
            for (const TagLib::String &key : keys) {
                const TagLib::APE::ItemListMap &items = tag->itemListMap();
                const auto it = items.find(key.upper());
                if (it == items.end() || it->second.key() == key ||
                    it->second.type() != TagLib::APE::Item::Text)
                    continue;
                tag->setItem(key, TagLib::APE::Item(key, it->second.values()));
            }
        }
    }

private:
    QList<QPair<TagLib::APE::Tag *, QList<TagLib::String>>> m_keys;
};

// The attributes of a WMA tag beside its content description. TagLib
// sets a cleared field's standard attribute (WM/AlbumTitle and the like)
// to an empty text or 0, where it should be gone. Other writers leave
// plain-named copies of the fields ("title", "date"), which readers prefer
// over the standard ones: a changed field's copies get its new value, so
// none shows the old one, and a cleared field's copies go.
void tidyAsfAttributes(TagLib::File *file, const Changes &changes, const AudioTagFields &fields,
                       unsigned int year, unsigned int track)
{
    auto *asf = dynamic_cast<TagLib::ASF::File *>(file);
    if (!asf)
        return;
    const struct
    {
        bool changed;
        const char *name; // in lower case
        bool copy;
        QString value;
    } attributes[] = {{changes.album, "wm/albumtitle", false, fields.album},
                      {changes.genre, "wm/genre", false, fields.genre},
                      {changes.year, "wm/year", false, numberText(year)},
                      {changes.track, "wm/tracknumber", false, numberText(track)},
                      {changes.title, "title", true, fields.title},
                      {changes.artist, "author", true, fields.artist},
                      {changes.artist, "artist", true, fields.artist},
                      {changes.album, "album", true, fields.album},
                      {changes.genre, "genre", true, fields.genre},
                      {changes.year, "date", true, numberText(year)},
                      {changes.year, "year", true, numberText(year)},
                      {changes.track, "track", true, numberText(track)}};
    QList<QPair<TagLib::String, QString>> found;
    const TagLib::ASF::AttributeListMap &map = asf->tag()->attributeListMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = fromTagString(it->first).toLower();
        for (const auto &attribute : attributes)
            if (attribute.changed && key == QLatin1String(attribute.name) &&
                (attribute.copy || attribute.value.isEmpty()))
                found << qMakePair(it->first, attribute.value);
    }
    for (const auto &[name, value] : found) {
        if (value.isEmpty())
            asf->tag()->removeItem(name);
        else
            asf->tag()->setAttribute(name, TagLib::ASF::Attribute(toTagString(value)));
    }
}

// Puts the changed fields, and only those, into the given tags.
void putChanges(TagLib::File *file, const QList<TagLib::Tag *> &tags, const Changes &changes,
                const AudioTagFields &fields, unsigned int year, unsigned int track)
{
    const ApeKeySpelling spelling(file);
    for (TagLib::Tag *tag : tags) {
        if (changes.title)
            tag->setTitle(toTagString(fields.title));
        if (changes.artist)
            tag->setArtist(toTagString(fields.artist));
        if (changes.album)
            tag->setAlbum(toTagString(fields.album));
        if (changes.genre)
            tag->setGenre(toTagString(fields.genre));
        if (changes.year)
            tag->setYear(year);
        if (changes.track)
            tag->setTrack(track);
    }
    spelling.restore();
    tidyAsfAttributes(file, changes, fields, year, track);
}

bool isLatin1(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xff; });
}

// Whether an ID3v1 tag holds the changed values whole: texts of at most 30
// characters, a genre of its list, a track up to 255. Its texts have no
// stated code page (readers take Latin-1 or UTF-8), so only ASCII is sure
// to read back as written.
bool fitsId3v1(const Changes &changes, const AudioTagFields &fields, unsigned int year,
               unsigned int track)
{
    auto fits = [](bool changed, const QString &text) {
        return !changed || (text.size() <= 30 && std::all_of(text.begin(), text.end(), [](QChar c) {
                                return c.unicode() < 0x80;
                            }));
    };
    return fits(changes.title, fields.title) && fits(changes.artist, fields.artist) &&
           fits(changes.album, fields.album) &&
           (!changes.genre || fields.genre.isEmpty() ||
            TagLib::ID3v1::genreIndex(toTagString(fields.genre)) < 255) &&
           (!changes.year || year <= 9999) && (!changes.track || track <= 255);
}

// Whether a RIFF INFO chunk holds the changed texts: it stores Latin-1.
bool fitsInfo(const Changes &changes, const AudioTagFields &fields)
{
    return (!changes.title || isLatin1(fields.title)) &&
           (!changes.artist || isLatin1(fields.artist)) &&
           (!changes.album || isLatin1(fields.album)) && (!changes.genre || isLatin1(fields.genre));
}

// The ID3v2 version to write: the one the file has (2.3 stays 2.3), 2.4
// for a new tag and for 2.2, which TagLib does not write.
TagLib::ID3v2::Version id3v2VersionOf(TagLib::ID3v2::Tag *tag, bool present)
{
    return present && tag && tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3
                                                                : TagLib::ID3v2::v4;
}

// Puts the changes into the tags the file has and saves them; no tag is
// filled from another. Where the file's only tag cannot hold a changed
// value (an ID3v1 tag a long title, a RIFF INFO chunk a text beyond
// Latin-1), or where it has none, the format's own tag is added, started
// with what the file's tag holds.
bool writeChanges(TagLib::FileRef &ref, const Changes &changes, const AudioTagFields &fields,
                  unsigned int year, unsigned int track)
{
    TagLib::File *file = ref.file();
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file)) {
        const bool hadId3v2 = mpeg->hasID3v2Tag();
        const bool hadApe = mpeg->hasAPETag();
        const bool hadId3v1 = mpeg->hasID3v1Tag();
        const bool id3v2 =
            hadId3v2 || (!hadApe && !(hadId3v1 && fitsId3v1(changes, fields, year, track)));
        if (id3v2 && !hadId3v2 && hadId3v1)
            TagLib::Tag::duplicate(mpeg->ID3v1Tag(), mpeg->ID3v2Tag(true), false);
        putChanges(file, {mpeg->tag()}, changes, fields, year, track);
        const int tags = (id3v2 ? TagLib::MPEG::File::ID3v2 : 0) |
                         (hadApe ? TagLib::MPEG::File::APE : 0) |
                         (hadId3v1 ? TagLib::MPEG::File::ID3v1 : 0);
        return mpeg->save(tags, TagLib::File::StripOthers,
                          id3v2VersionOf(mpeg->ID3v2Tag(), hadId3v2), TagLib::File::DoNotDuplicate);
    }
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file)) {
        const bool hadId3v2 = wav->hasID3v2Tag();
        const bool hadInfo = wav->hasInfoTag();
        const bool id3v2 = hadId3v2 || !hadInfo || !fitsInfo(changes, fields);
        if (id3v2 && !hadId3v2 && hadInfo)
            TagLib::Tag::duplicate(wav->InfoTag(), wav->ID3v2Tag(), false);
        // The file's tag object is its ID3v2 tag alone.
        QList<TagLib::Tag *> targets;
        if (id3v2)
            targets << wav->ID3v2Tag();
        if (hadInfo)
            targets << wav->InfoTag();
        putChanges(file, targets, changes, fields, year, track);
        const int tags = (id3v2 ? TagLib::RIFF::WAV::File::ID3v2 : 0) |
                         (hadInfo ? TagLib::RIFF::WAV::File::Info : 0);
        return wav->save(TagLib::RIFF::WAV::File::TagTypes(tags), TagLib::File::StripOthers,
                         id3v2VersionOf(wav->ID3v2Tag(), hadId3v2));
    }
    putChanges(file, {ref.tag()}, changes, fields, year, track);
    return file->save();
}

// The header of a WMA file: its size, its number of objects, and where one
// of its objects stands (-1: not there).
struct AsfObject
{
    qint64 headerSize = 0;
    quint32 objects = 0;
    qint64 offset = -1;
    qint64 size = 0;
};

AsfObject asfObject(QFile &file, const QByteArray &guid)
{
    AsfObject found;
    if (!file.seek(0))
        return found;
    const QByteArray head = file.read(30);
    static const QByteArray headerGuid = QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C");
    if (head.size() != 30 || !head.startsWith(headerGuid))
        return found;
    found.headerSize = qFromLittleEndian<qint64>(head.constData() + 16);
    found.objects = qFromLittleEndian<quint32>(head.constData() + 24);
    qint64 pos = 30;
    for (quint32 i = 0; i < found.objects && pos + 24 <= found.headerSize; ++i) {
        if (!file.seek(pos))
            break;
        const QByteArray object = file.read(24);
        const qint64 size =
            object.size() == 24 ? qFromLittleEndian<qint64>(object.constData() + 16) : 0;
        if (size < 24 || pos + size > found.headerSize)
            break;
        if (object.startsWith(guid)) {
            found.offset = pos;
            found.size = size;
            break;
        }
        pos += size;
    }
    return found;
}

const QByteArray &asfDescriptionGuid()
{
    static const QByteArray guid = QByteArray::fromHex("3326B2758E66CF11A6D900AA0062CE6C");
    return guid;
}

// The content description of a WMA file (title, author, copyright,
// comment, rating): where it stands and the lengths of its five texts.
struct AsfDescription : AsfObject
{
    std::array<quint16, 5> lengths{};
};

AsfDescription asfDescription(QFile &file)
{
    AsfDescription found;
    static_cast<AsfObject &>(found) = asfObject(file, asfDescriptionGuid());
    if (found.offset < 0)
        return found;
    const QByteArray lengths = file.seek(found.offset + 24) ? file.read(10) : QByteArray();
    if (found.size < 34 || lengths.size() != 10) {
        found.offset = -1;
        return found;
    }
    for (int n = 0; n < 5; ++n)
        found.lengths[n] = qFromLittleEndian<quint16>(lengths.constData() + 2 * n);
    return found;
}

AsfDescription asfDescription(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? asfDescription(file) : AsfDescription();
}

// TagLib writes a WMA file's content description with all five texts, an
// empty one as a lone terminator: readers list those as empty fields. The
// empty texts are taken out of the copy again (but for a lone terminator
// the file had itself), and the description where the file had none and
// nothing is left in it.
bool dropAddedEmptyTexts(const QString &copyPath, const AsfDescription &before)
{
    QFile file(copyPath);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const AsfDescription after = asfDescription(file);
    if (after.offset < 0)
        return true;
    if (!file.seek(after.offset + 34))
        return false;
    QList<QByteArray> texts;
    for (quint16 length : after.lengths) {
        texts << file.read(length);
        if (texts.last().size() != length)
            return true; // not as TagLib writes it: left as it is
    }
    bool dropped = false;
    for (int n = 0; n < 5; ++n) {
        // A lone terminator the file itself had stays.
        const bool hadEmpty = before.offset >= 0 && before.lengths[n] == 2;
        if (!hadEmpty && !texts[n].isEmpty() && texts[n].count('\0') == texts[n].size()) {
            texts[n].clear();
            dropped = true;
        }
    }
    if (!dropped)
        return true;
    QByteArray object;
    const bool keep =
        before.offset >= 0 ||
        std::any_of(texts.begin(), texts.end(), [](const QByteArray &t) { return !t.isEmpty(); });
    if (keep) {
        object = asfDescriptionGuid();
        qint64 size = 34;
        for (const QByteArray &t : texts)
            size += t.size();
        char buffer[8];
        qToLittleEndian<qint64>(size, buffer);
        object.append(buffer, 8);
        for (const QByteArray &t : texts) {
            qToLittleEndian<quint16>(quint16(t.size()), buffer);
            object.append(buffer, 2);
        }
        for (const QByteArray &t : texts)
            object.append(t);
    }
    const qint64 shrink = after.size - object.size();
    const qint64 oldSize = file.size();
    // What follows the description moves down by the bytes left out.
    qint64 from = after.offset + after.size;
    qint64 to = after.offset + object.size();
    while (from < oldSize) {
        if (!file.seek(from))
            return false;
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty() || !file.seek(to) || file.write(chunk) != chunk.size())
            return false;
        from += chunk.size();
        to += chunk.size();
    }
    char buffer[8];
    if (!file.seek(after.offset) || file.write(object) != object.size())
        return false;
    qToLittleEndian<qint64>(after.headerSize - shrink, buffer);
    if (!file.seek(16) || file.write(buffer, 8) != 8)
        return false;
    qToLittleEndian<quint32>(after.objects - (keep ? 0 : 1), buffer);
    if (!file.seek(24) || file.write(buffer, 4) != 4)
        return false;
    // The file properties state the file's size.
    const AsfObject properties =
        asfObject(file, QByteArray::fromHex("A1DCAB8C47A9CF118EE400C00C205365"));
    if (properties.offset >= 0 && properties.size >= 48 && file.seek(properties.offset + 40)) {
        const QByteArray stated = file.read(8);
        if (stated.size() == 8 && qFromLittleEndian<qint64>(stated.constData()) == oldSize) {
            qToLittleEndian<qint64>(oldSize - shrink, buffer);
            if (!file.seek(properties.offset + 40) || file.write(buffer, 8) != 8)
                return false;
        }
    }
    return file.resize(oldSize - shrink);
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
    const FileStamp read = FileStamp::of(filePath);
    if (!read.valid || !helperReads(filePath))
        return fail(
            NotRead,
            QStringLiteral("%1 could not be read safely and is left as it is").arg(filePath));
    const auto changed = [&] {
        return fail(NotRead, QStringLiteral("%1 changed while its tag was written and is left as "
                                            "it is")
                                 .arg(filePath));
    };
    if (!(FileStamp::of(filePath) == read))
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
            if (!changesOf(storedFields(file.file()), fields, year, track).any())
                return true;
        }
    }
    const AsfDescription description = asfDescription(filePath);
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
    if (copy.size() != read.size || !(FileStamp::of(filePath) == read))
        return changed();
    copy.close();
    const QByteArray copyPath = QFile::encodeName(copy.fileName());
    const CopyLock held(copy.fileName());
    held.take(true);

    // What the file holds and what the entry changes of it, from the copy:
    // the same bytes as the file, now held against other writers.
    StoredFields stored;
    Changes changes;
    {
        TagLib::FileRef file(copyPath.constData(), true);
        if (!isAudio(file))
            return fail(
                NotAudio,
                QStringLiteral("%1 is no audio file whose tag can be written").arg(filePath));
        stored = storedFields(file.file());
        changes = changesOf(stored, fields, year, track);
        if (!changes.any())
            return true;
        if (!writeChanges(file, changes, fields, year, track))
            return fail(SaveFailed, QStringLiteral("The tag of %1 cannot be saved").arg(filePath));
    }
    if (!dropAddedEmptyTexts(copy.fileName(), description))
        return fail(SaveFailed, QStringLiteral("The tag of %1 cannot be saved").arg(filePath));
    {
        // The changed fields read back as the entry has them, the others
        // as the file had them.
        TagLib::FileRef check(copyPath.constData(), false);
        if (check.isNull() || !check.tag())
            return fail(CheckFailed,
                        QStringLiteral("The written tag of %1 does not read back").arg(filePath));
        const StoredFields written = storedFields(check.file());
        auto same = [](bool changed, const QString &wanted, const QString &before,
                       const QString &now) { return now == (changed ? wanted : before); };
        const char *wrong = nullptr;
        if (!same(changes.title, fields.title, stored.title, written.title))
            wrong = "title";
        else if (!same(changes.artist, fields.artist, stored.artist, written.artist))
            wrong = "artist";
        else if (!same(changes.album, fields.album, stored.album, written.album))
            wrong = "album";
        else if (!(changes.genre ? sameFolded(written.genre, fields.genre)
                                 : written.genre == stored.genre))
            wrong = "genre";
        else if (!(changes.year ? toNumber(AudioAnalysis::yearOfDate(written.date)) == year
                                : written.date == stored.date))
            wrong = "year";
        else if (!(changes.track ? trackNumberOf(written.track) == track
                                 : written.track == stored.track))
            wrong = "track";
        if (wrong)
            return fail(CheckFailed, QStringLiteral("The written tag of %1 does not read back: %2")
                                         .arg(filePath, QLatin1String(wrong)));
    }
    QFile::setPermissions(copy.fileName(), QFile::permissions(filePath));
    StopPoint::reach("tagwrite.copied");
    // A change made to the file meanwhile is not overwritten by the copy.
    if (!(FileStamp::of(filePath) == read))
        return changed();
    // rename() replaces the original in one step.
    if (std::rename(copyPath.constData(), QFile::encodeName(filePath).constData()) != 0)
        return fail(ReplaceFailed, QStringLiteral("%1 cannot be replaced").arg(filePath));
    copy.setAutoRemove(false);
    return true;
}
