#include "mediahelper/audiotagedit.h"

#include "mediahelper/audiotagcheck.h"
#include "mediahelper/audiotagreader.h"
#include "mediahelper/tagitems.h"

#include "common/audiogenres.h"
#include "common/textcut.h"
#include "db/schema/schema.h"
#include "media/audiotagreader_p.h"
#include "media/mediaerrors_p.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4atom.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>
#include <taglib/trueaudiofile.h>
#include <taglib/unknownframe.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <array>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AudioTagEdit {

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

// A file's texts of the six fields as the catalogue read them: TagLib's,
// and where its parse of a tag stopped early, the media-info library's in
// the fields TagLib left empty, as the analysis takes them. A value the
// catalogue took from that second reader is no change the user made.
StoredFields fileFields(const QString &filePath, TagLib::File *file)
{
    StoredFields stored = storedFields(file);
    if (!AudioAnalysis::tagParseStopped(file))
        return stored;
    const AudioAnalysis::KitValues read = AudioAnalysis::readFile(filePath);
    const auto fill = [](QString &field, const QString &value) {
        if (field.isEmpty())
            field = value;
    };
    fill(stored.title, read.title);
    fill(stored.artist, read.artist);
    fill(stored.album, read.album);
    fill(stored.genre, read.genre);
    fill(stored.date, read.year);
    fill(stored.track, read.track);
    return stored;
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

// The spaces at both ends of a text gone, as the catalogue stores a title.
QString withoutEndSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

// Whether an entry's text is what the catalogue made of a file's text on
// its way in: cut to a column or to the width of the panel's box, the
// white space at its ends trimmed (the catalogue stores its texts so), in
// any order. Such a text keeps the file's whole text: a write never cuts
// or trims a field the catalogue holds shorter than the file.
bool isCatalogueForm(const QString &wanted, const QString &own, const QList<int> &widths,
                     Qt::CaseSensitivity cs)
{
    if (wanted.compare(own, cs) == 0)
        return true;
    // Nothing the catalogue makes of a text is longer than it.
    if (wanted.size() > own.size())
        return false;
    QStringList forms{own};
    // Read (the column's cut), shown (the box's cut), stored (trimmed and
    // cut to the list's width): three steps reach every form.
    for (int step = 0; step < 3; ++step) {
        const QStringList previous = forms;
        for (const QString &form : previous) {
            forms << form.trimmed() << withoutEndSpaces(form);
            for (int width : widths)
                forms << TextCut::left(form, width);
        }
        forms.removeDuplicates();
    }
    return std::any_of(forms.begin(), forms.end(),
                       [&](const QString &form) { return wanted.compare(form, cs) == 0; });
}

// The widths a field passes through on its way into the catalogue: its
// column's, and the panel's box (artist and album 100 characters, as their
// lookup lists take them).
QList<int> catalogueWidths(const char *table, const char *column, int boxWidth)
{
    return {Schema::textWidth(QLatin1String(table), QLatin1String(column)), boxWidth};
}

// Which fields the entry changes. The entry came from reading the file, so
// a field is the file's where the entry holds the file's own text or what
// the catalogue made of it: cut or trimmed (see isCatalogueForm), a genre
// number by its name, and the lookup lists' values (artist, album, genre)
// in any letter case, as the lists match them. The year is the date's year
// (a full date or a date text that is no year came in as that), the track
// the number the catalogue shows (1 to 999).
Changes changesOf(const StoredFields &stored, const AudioTagFields &fields, unsigned int year,
                  unsigned int track)
{
    AudioAnalysis::KitValues values;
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
    const QList<int> titleWidths = catalogueWidths("tblAudioMain", "Liedtitel", 255);
    const QList<int> artistWidths = catalogueWidths("tblInterpret", "Interpret", 100);
    const QList<int> albumWidths = catalogueWidths("tblAlbum", "Album", 100);
    const QList<int> genreWidths = catalogueWidths("tblAudioGenre", "AudioGenre", 50);
    Changes changes;
    changes.title = !isCatalogueForm(fields.title, stored.title, titleWidths, Qt::CaseSensitive);
    changes.artist =
        !isCatalogueForm(fields.artist, stored.artist, artistWidths, Qt::CaseInsensitive);
    changes.album = !isCatalogueForm(fields.album, stored.album, albumWidths, Qt::CaseInsensitive);
    changes.genre =
        !isCatalogueForm(fields.genre, stored.genre, genreWidths, Qt::CaseInsensitive) &&
        !sameFolded(fields.genre, readGenre);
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

// The total a track text holds after its number ("12" of "5/12"); empty
// for none.
QString totalOfTrackText(const TagLib::String &text)
{
    const QString total = fromTagString(text).section(QLatin1Char('/'), 1, 1).trimmed();
    return toNumber(total) > 0 ? total : QString();
}

// The total of a WMA track attribute, held in its first value as text.
QString totalOfAsfTrack(const TagLib::ASF::AttributeList &values)
{
    return values.isEmpty() || values.front().type() != TagLib::ASF::Attribute::UnicodeType
               ? QString()
               : totalOfTrackText(values.front().toString());
}

// The attributes of a WMA tag beside its content description. TagLib
// sets a cleared field's standard attribute (WM/AlbumTitle and the like)
// to an empty text or 0, where it should be gone. Other writers leave
// plain-named copies of the fields ("title", "date"), which readers prefer
// over the standard ones: a changed field's copies get its new value, so
// none shows the old one (a track's copy keeps its own total: "5/12"
// becomes "6/12"), and a cleared field's copies go.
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
                      // Set by older writers beside the standard ones, which
                      // TagLib writes alone: they go with a change of their
                      // field rather than keep the old one.
                      {changes.track, "wm/track", false, QString()},
                      {changes.genre, "wm/genreid", false, QString()},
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
        for (const auto &attribute : attributes) {
            if (!attribute.changed || key != QLatin1String(attribute.name) ||
                !(attribute.copy || attribute.value.isEmpty()))
                continue;
            QString value = attribute.value;
            const QString total =
                key == QLatin1String("track") ? totalOfAsfTrack(it->second) : QString();
            if (!value.isEmpty() && !total.isEmpty())
                value += QLatin1Char('/') + total;
            found << qMakePair(it->first, value);
        }
    }
    for (const auto &[name, value] : found) {
        if (value.isEmpty())
            asf->tag()->removeItem(name);
        else
            asf->tag()->setAttribute(name, TagLib::ASF::Attribute(toTagString(value)));
    }
}

// The tags of a file that can hold a track's total in its number's field.
QList<TagLib::Tag *> tagsWithTotals(TagLib::File *file)
{
    QList<TagLib::Tag *> tags;
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
        tags << mpeg->ID3v2Tag(false);
    else if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file))
        tags << flac->xiphComment(false) << flac->ID3v2Tag(false);
    else if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
        tags << (wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr)
             << (wav->hasInfoTag() ? wav->InfoTag() : nullptr);
    else
        tags << file->tag(); // MP4, Ogg, AIFF: the format's own tag
    for (TagLib::APE::Tag *ape : apeTagsOf(file))
        tags << ape;
    tags.removeAll(nullptr);
    return tags;
}

// The total a tag's track field holds after its number ("12" of "5/12",
// of an MP4 track pair (5, 12)); empty for none.
QString trackTotalOf(TagLib::Tag *tag)
{
    if (auto *id3v2 = dynamic_cast<TagLib::ID3v2::Tag *>(tag)) {
        const TagLib::ID3v2::FrameList frames = id3v2->frameList("TRCK");
        return frames.isEmpty() ? QString() : totalOfTrackText(frames.front()->toString());
    }
    if (auto *ape = dynamic_cast<TagLib::APE::Tag *>(tag)) {
        const auto it = ape->itemListMap().find("TRACK");
        return it == ape->itemListMap().end() ? QString() : totalOfTrackText(it->second.toString());
    }
    if (auto *mp4 = dynamic_cast<TagLib::MP4::Tag *>(tag)) {
        const int total = mp4->contains("trkn") ? mp4->item("trkn").toIntPair().second : 0;
        return total > 0 ? QString::number(total) : QString();
    }
    if (auto *info = dynamic_cast<TagLib::RIFF::Info::Tag *>(tag))
        return totalOfTrackText(info->fieldText("IPRT").isEmpty() ? info->fieldText("ITRK")
                                                                  : info->fieldText("IPRT"));
    if (auto *asf = dynamic_cast<TagLib::ASF::Tag *>(tag))
        return totalOfAsfTrack(asf->attribute("WM/TrackNumber"));
    if (auto *xiph = dynamic_cast<TagLib::Ogg::XiphComment *>(tag)) {
        const TagLib::StringList numbers = xiph->fieldListMap()["TRACKNUMBER"];
        return numbers.isEmpty() ? QString() : totalOfTrackText(numbers.front());
    }
    return {};
}

// A new track number keeps the total the tag's field had with the old one:
// "5/12" becomes "6/12", the MP4 pair (5, 12) becomes (6, 12).
void putTrackWithTotal(TagLib::Tag *tag, unsigned int track, const QString &total)
{
    if (track == 0 || total.isEmpty())
        return;
    const TagLib::String text = toTagString(QString::number(track) + QLatin1Char('/') + total);
    if (auto *id3v2 = dynamic_cast<TagLib::ID3v2::Tag *>(tag)) {
        const TagLib::ID3v2::FrameList frames = id3v2->frameList("TRCK");
        if (!frames.isEmpty())
            frames.front()->setText(text);
    } else if (auto *ape = dynamic_cast<TagLib::APE::Tag *>(tag)) {
        ape->addValue("TRACK", text, true);
    } else if (auto *mp4 = dynamic_cast<TagLib::MP4::Tag *>(tag)) {
        mp4->setItem("trkn", TagLib::MP4::Item(int(track), int(toNumber(total))));
    } else if (auto *info = dynamic_cast<TagLib::RIFF::Info::Tag *>(tag)) {
        info->setFieldText("IPRT", text);
    } else if (auto *asf = dynamic_cast<TagLib::ASF::Tag *>(tag)) {
        asf->setAttribute("WM/TrackNumber", TagLib::ASF::Attribute(text));
    } else if (auto *xiph = dynamic_cast<TagLib::Ogg::XiphComment *>(tag)) {
        xiph->addField("TRACKNUMBER", text, true);
    }
}

// The year frames of the older ID3v2 versions (TYER, and TDAT for the
// day), which some writers put into an ID3v2.4 tag: TagLib reads them
// beside the TDRC frame it writes a year to, so a new year leaves none of
// them with the old date.
void dropOldYearFrames(TagLib::File *file)
{
    QList<TagLib::ID3v2::Tag *> tags;
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
        tags << mpeg->ID3v2Tag(false);
    else if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
        tags << (wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr);
    else if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file))
        tags << flac->ID3v2Tag(false);
    else
        tags << dynamic_cast<TagLib::ID3v2::Tag *>(file->tag()); // AIFF
    for (TagLib::ID3v2::Tag *tag : tags)
        if (tag)
            for (const char *id : {"TYER", "TDAT"})
                tag->removeFrames(id);
}

// A RIFF INFO list's track after TagLib's write of the changes: it stands
// in ITRK too where the list has it (TagLib writes IPRT alone), so that no
// reader of ITRK finds the old one.
void putInfoTrack(TagLib::RIFF::Info::Tag *info)
{
    if (info->fieldText("ITRK").isEmpty())
        return;
    const TagLib::String track = info->fieldText("IPRT");
    if (track.isEmpty())
        info->removeField("ITRK");
    else
        info->setFieldText("ITRK", track);
}

// An AIFF file's own text chunks NAME and AUTH, which readers take the
// title and the artist from and TagLib's save leaves as they were. TagLib
// writes chunks only through protected members of its RIFF file, reached
// here as members of the base (which a derived class may name).
struct AiffTextChunks : TagLib::RIFF::AIFF::File
{
    // The text into the file's chunks of that name, UTF-8 as readers take
    // it; an empty text takes them out. A file without one gets none.
    static void put(TagLib::RIFF::AIFF::File *aiff, const char *name, const QString &text)
    {
        using Riff = TagLib::RIFF::File;
        unsigned int (Riff::*count)() const = &AiffTextChunks::chunkCount;
        TagLib::ByteVector (Riff::*nameOf)(unsigned int) const = &AiffTextChunks::chunkName;
        void (Riff::*set)(unsigned int, const TagLib::ByteVector &) = &AiffTextChunks::setChunkData;
        void (Riff::*remove)(unsigned int) = &AiffTextChunks::removeChunk;
        Riff *riff = aiff;
        const QByteArray bytes = text.toUtf8();
        for (unsigned int i = (riff->*count)(); i-- > 0;) {
            if ((riff->*nameOf)(i) != TagLib::ByteVector(name, 4))
                continue;
            if (bytes.isEmpty())
                (riff->*remove)(i);
            else
                (riff->*set)(i, TagLib::ByteVector(bytes.constData(), unsigned(bytes.size())));
        }
    }
};

// Puts the changed fields, and only those, into the given tags.
void putChanges(TagLib::File *file, const QList<TagLib::Tag *> &tags, const Changes &changes,
                const AudioTagFields &fields, unsigned int year, unsigned int track)
{
    const ApeKeySpelling spelling(file);
    if (changes.year)
        dropOldYearFrames(file);
    QList<QPair<TagLib::Tag *, QString>> totals;
    if (changes.track)
        for (TagLib::Tag *tag : tagsWithTotals(file))
            totals << qMakePair(tag, trackTotalOf(tag));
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
    // A WAV file's INFO list takes the total of the file's other tag where
    // it has none of its own: both then state the same track.
    QString fileTotal;
    for (const auto &[tag, total] : totals)
        if (fileTotal.isEmpty())
            fileTotal = total;
    for (const auto &[tag, total] : totals) {
        const bool info = dynamic_cast<TagLib::RIFF::Info::Tag *>(tag) != nullptr;
        putTrackWithTotal(tag, track, total.isEmpty() && info ? fileTotal : total);
    }
    for (TagLib::Tag *tag : tags)
        if (auto *info = dynamic_cast<TagLib::RIFF::Info::Tag *>(tag); info && changes.track)
            putInfoTrack(info);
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

// The text of an ID3v2.2 frame TagLib does not know (TDA, TIM): an
// encoding byte, then the text.
QString unknownFrameText(TagLib::ID3v2::Frame *frame)
{
    auto *unknown = dynamic_cast<TagLib::ID3v2::UnknownFrame *>(frame);
    if (!unknown || unknown->data().isEmpty())
        return {};
    const TagLib::ByteVector data = unknown->data();
    const auto encoding = TagLib::String::Type(static_cast<unsigned char>(data[0]));
    if (encoding != TagLib::String::Latin1 && encoding != TagLib::String::UTF16)
        return {};
    return fromTagString(TagLib::String(data.mid(1), encoding)).remove(QChar(0)).trimmed();
}

// An ID3v2.2 tag keeps a date's day and month in TDA ("DDMM") and its
// time in TIM ("HHMM") beside the year; TagLib knows neither frame and
// leaves them out when it writes the tag (as ID3v2.4). While the year
// stays, they go into the year's frame as one date ("2010-04-03"), as
// ID3v2.4 holds it; a new year drops them with the old date.
void keepId3v22Date(TagLib::MPEG::File *mpeg, bool yearChanged)
{
    TagLib::ID3v2::Tag *tag = mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    if (!tag || tag->header()->majorVersion() != 2)
        return;
    const TagLib::ID3v2::FrameList dayFrames = tag->frameList("TDA");
    const TagLib::ID3v2::FrameList timeFrames = tag->frameList("TIM");
    const TagLib::ID3v2::FrameList years = tag->frameList("TDRC");
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    const QString year = years.isEmpty() ? QString() : fromTagString(years.front()->toString());
    const QString day = dayFrames.isEmpty() ? QString() : unknownFrameText(dayFrames.front());
    const QString time = timeFrames.isEmpty() ? QString() : unknownFrameText(timeFrames.front());
    if (!yearChanged && fourDigits.match(year).hasMatch() && fourDigits.match(day).hasMatch()) {
        const QDate date(year.toInt(), day.mid(2, 2).toInt(), day.left(2).toInt());
        if (date.isValid()) {
            QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
            const QTime clock(time.left(2).toInt(), time.mid(2, 2).toInt());
            if (fourDigits.match(time).hasMatch() && clock.isValid())
                text += clock.toString(QStringLiteral("'T'HH:mm"));
            years.front()->setText(toTagString(text));
        }
    }
    for (TagLib::ID3v2::Frame *frame : dayFrames)
        tag->removeFrame(frame);
    for (TagLib::ID3v2::Frame *frame : timeFrames)
        tag->removeFrame(frame);
}

// The frames of an ID3v2.2 tag that TagLib could not carry over into a
// later version (their names keep three letters) and would leave out of
// the written tag; TDA and TIM go into the date (see keepId3v22Date), and
// TSI (the audio's size in bytes, which later versions dropped) tells
// nothing once the tag is written.
QStringList lostId3v22Frames(TagLib::File *file)
{
    auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file);
    TagLib::ID3v2::Tag *tag = mpeg && mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    QStringList lost;
    if (!tag || tag->header()->majorVersion() != 2)
        return lost;
    for (TagLib::ID3v2::Frame *frame : tag->frameList()) {
        const TagLib::ByteVector id = frame->frameID();
        if (id.size() != 4 && id != "TDA" && id != "TIM" && id != "TSI")
            lost << QString::fromLatin1(id.data(), int(id.size()));
    }
    lost.removeDuplicates();
    return lost;
}

// The detail of a refusal for items a write would lose: the kind, then the
// first few names (an answer has room for a few hundred characters).
QString lostItemsDetail(const QStringList &names)
{
    constexpr int Shown = 8;
    QStringList shown;
    for (const QString &name : names.mid(0, Shown))
        shown << TextCut::left(name, 60);
    QString detail =
        QLatin1String(UnwritableItems) + QLatin1Char(' ') + shown.join(QStringLiteral(", "));
    if (names.size() > Shown)
        detail += QStringLiteral(", …");
    return detail;
}

// Whether a WAV file has two "ID3 " chunks or two INFO lists: TagLib reads
// the first of each, and a save removes them all and writes the first one
// back, so the other would be lost.
bool hasTwoTagChunks(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() != 12 || !head.startsWith("RIFF"))
        return false;
    int id3 = 0;
    int info = 0;
    for (qint64 pos = 12; pos + 8 <= file.size();) {
        if (!file.seek(pos))
            break;
        const QByteArray chunk = file.read(12);
        if (chunk.size() < 8)
            break;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const QByteArray name = chunk.left(4);
        if (name == "ID3 " || name == "id3 ")
            ++id3;
        else if (name == "LIST" && chunk.mid(8, 4) == "INFO")
            ++info;
        pos += 8 + qint64(size) + (size & 1);
    }
    return id3 > 1 || info > 1;
}

// The items of an MP4 file's tag (the atoms of its "ilst" box) other than
// the six fields, a free-form item by its full name
// ("----:com.apple.iTunes:..."), one name for each atom: what a write must
// keep. TagLib writes the box anew from what it understood of it.
QStringList mp4ItemNames(TagLib::File *file)
{
    QStringList names;
    auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file);
    if (!mp4)
        return names;
    TagLib::MP4::Atoms atoms(mp4);
    TagLib::MP4::Atom *ilst = atoms.find("moov", "udta", "meta", "ilst");
    if (!ilst)
        return names;
    // "\251" is the copyright sign that starts the names of the texts.
    static const char *const fields[] = {"\251nam", "\251ART", "\251alb", "\251gen",
                                         "gnre",    "\251day", "trkn"};
    for (TagLib::MP4::Atom *item : ilst->children) {
        if (std::any_of(std::begin(fields), std::end(fields),
                        [&](const char *field) { return item->name == field; }))
            continue;
        QString name = QString::fromLatin1(item->name.data(), int(item->name.size()));
        if (item->name == "----") {
            // Its "mean" and "name" atoms name it; its data atoms follow.
            mp4->seek(item->offset + 8);
            const TagLib::ByteVector data =
                mp4->readBlock(qBound(0L, item->length - 8, 64L * 1024));
            for (unsigned int pos = 0, n = 0; n < 2 && pos + 12 <= data.size(); ++n) {
                const unsigned int size = data.toUInt(pos, true);
                if (size < 12 || pos + size > data.size())
                    break;
                name += QLatin1Char(':') +
                        QString::fromUtf8(data.mid(pos + 12, size - 12).data(), size - 12);
                pos += size;
            }
        }
        names << name;
    }
    names.sort();
    return names;
}

// TagLib reads an MP4 text item only up to its first NUL byte and writes
// it back so: the texts an item holds with NUL bytes at their end (some
// writers end every text so) get them back before the save, so that the
// items the write does not change keep their bytes.
void keepMp4TextEnds(TagLib::MP4::File *mp4)
{
    TagLib::MP4::Atoms atoms(mp4);
    TagLib::MP4::Atom *ilst = atoms.find("moov", "udta", "meta", "ilst");
    if (!ilst)
        return;
    TagLib::MP4::Tag *tag = mp4->tag();
    for (TagLib::MP4::Atom *atom : ilst->children) {
        // An item's own box holds its data boxes (a free-form one its
        // names first); a small one is read whole.
        if (atom->length < 8 || atom->length > 64L * 1024)
            continue;
        mp4->seek(atom->offset + 8);
        const TagLib::ByteVector data = mp4->readBlock(atom->length - 8);
        TagLib::String key(atom->name, TagLib::String::Latin1);
        QList<TagLib::ByteVector> texts;
        for (unsigned int pos = 0; pos + 8 <= data.size();) {
            const unsigned int size = data.toUInt(pos, true);
            if (size < 8 || pos + size > data.size())
                break;
            const TagLib::ByteVector type = data.mid(pos + 4, 4);
            if ((type == "mean" || type == "name") && size >= 12)
                key += TagLib::String(":") +
                       TagLib::String(data.mid(pos + 12, size - 12), TagLib::String::UTF8);
            else if (type == "data" && size >= 16 && data.toUInt(pos + 8, true) == 1)
                texts << data.mid(pos + 16, size - 16);
            pos += size;
        }
        if (!tag->contains(key))
            continue;
        const TagLib::StringList read = tag->item(key).toStringList();
        if (read.size() != unsigned(texts.size()))
            continue;
        TagLib::StringList kept;
        bool same = true;
        bool ended = false; // a text of them ends in NUL bytes
        auto value = read.begin();
        for (const TagLib::ByteVector &text : texts) {
            const TagLib::ByteVector own = value->data(TagLib::String::UTF8);
            const unsigned int nuls = text.size() >= own.size() ? text.size() - own.size() : 0;
            if (!text.startsWith(own) || text.mid(own.size()) != TagLib::ByteVector(nuls, '\0')) {
                same = false;
                break;
            }
            std::wstring wide = value->toWString();
            wide.append(nuls, L'\0');
            kept.append(TagLib::String(wide));
            ended = ended || nuls > 0;
            ++value;
        }
        if (same && ended)
            tag->setItem(key, TagLib::MP4::Item(kept));
    }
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
        keepId3v22Date(mpeg, changes.year);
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
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file))
        keepMp4TextEnds(mp4);
    putChanges(file, {ref.tag()}, changes, fields, year, track);
    if (!file->save())
        return false;
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(file)) {
        if (changes.title)
            AiffTextChunks::put(aiff, "NAME", fields.title);
        if (changes.artist)
            AiffTextChunks::put(aiff, "AUTH", fields.artist);
    }
    return true;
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
bool dropAddedEmptyTexts(int copyFd, const AsfDescription &before)
{
    QFile file;
    if (!file.open(copyFd, QIODevice::ReadWrite, QFileDevice::DontCloseHandle) || !file.seek(0))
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

// A file's stream that can go over to a copy of the file: TagLib parses
// the file opened read-only, and saves what it parsed into the copy, which
// holds the same bytes. Its name stays the one it was made with (name:
// the path opened, unless given), whose suffix tells TagLib the format.
class MovableStream : public TagLib::IOStream
{
public:
    explicit MovableStream(const QString &path, const QString &name = QString())
        : m_name(QFile::encodeName(name.isEmpty() ? path : name)),
          m_stream(std::make_unique<TagLib::FileStream>(QFile::encodeName(path).constData(), true))
    {
    }

    // false, the stream staying on the file, when the copy cannot be
    // opened for writing or is not of the file's length.
    bool moveTo(int copyFd)
    {
        // The stream closes the descriptor it is given: its own.
        const int own = ::fcntl(copyFd, F_DUPFD_CLOEXEC, 0);
        if (own < 0)
            return false;
        auto copy = std::make_unique<TagLib::FileStream>(own, false);
        if (!copy->isOpen() || copy->readOnly() || copy->length() != m_stream->length())
            return false;
        copy->seek(m_stream->tell());
        m_stream = std::move(copy);
        return true;
    }

    TagLib::FileName name() const override { return m_name.constData(); }
    TagLib::ByteVector readBlock(unsigned long length) override
    {
        return m_stream->readBlock(length);
    }
    void writeBlock(const TagLib::ByteVector &data) override { m_stream->writeBlock(data); }
    void insert(const TagLib::ByteVector &data, unsigned long start, unsigned long replace) override
    {
        m_stream->insert(data, start, replace);
    }
    void removeBlock(unsigned long start, unsigned long length) override
    {
        m_stream->removeBlock(start, length);
    }
    bool readOnly() const override { return m_stream->readOnly(); }
    bool isOpen() const override { return m_stream->isOpen(); }
    void seek(long offset, Position p) override { m_stream->seek(offset, p); }
    void clear() override { m_stream->clear(); }
    long tell() const override { return m_stream->tell(); }
    long length() override { return m_stream->length(); }
    void truncate(long length) override { m_stream->truncate(length); }

private:
    QByteArray m_name;
    std::unique_ptr<TagLib::FileStream> m_stream;
};

// The copy the program made, held by the identity it named: the
// descriptor the program handed over, or (where none came) opened at its
// name without following a link; either only when it is the file made (a
// regular file of that device and inode). Every later read goes through
// the descriptor ("/proc/self/fd/<n>"), which no name swapped in can
// redirect, and every write through fd() itself: a confined helper can
// open nothing for writing. Invalid when it is anything else.
class HeldCopy
{
public:
    explicit HeldCopy(const CopyFile &copy)
    {
        m_fd = copy.fd >= 0 ? copy.fd
                            : ::open(QFile::encodeName(copy.path).constData(),
                                     O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                          quint64(st.st_dev) != copy.device || quint64(st.st_ino) != copy.inode)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldCopy()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldCopy(const HeldCopy &) = delete;
    HeldCopy &operator=(const HeldCopy &) = delete;

    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // A path that opens the held file itself, for reading.
    QString path() const { return QStringLiteral("/proc/self/fd/") + QString::number(m_fd); }

private:
    int m_fd = -1;
};

// What a write puts into the copy.
struct Plan
{
    QString filePath; // the file's: its suffix names the format of the copy
    AudioTagFields fields;
    unsigned int year = 0;
    unsigned int track = 0;
    Changes changes;
    AsfDescription description; // the file's, before the write
    // The file as read before the write: every field of its tags, its
    // audio.
    QList<AudioTagCheck::Entry> contents;
    AudioTagCheck::Payload audio;
    bool audioTaken = false; // audio holds the file's
    QStringList mp4Items;    // the file's, before the write (see mp4ItemNames)
    // The file's tag items read from its bytes, before the write.
    QList<TagItems::Summary> items;
    bool tooManyItems = false;
};

// The fields of the six a write changes, as a set.
static_assert(int(AudioTagCheck::Title) == int(TagItems::Title) &&
              int(AudioTagCheck::Track) == int(TagItems::Track));
int writtenFields(const Changes &changes)
{
    return (changes.title ? AudioTagCheck::Title : 0) |
           (changes.artist ? AudioTagCheck::Artist : 0) |
           (changes.album ? AudioTagCheck::Album : 0) | (changes.genre ? AudioTagCheck::Genre : 0) |
           (changes.year ? AudioTagCheck::Year : 0) | (changes.track ? AudioTagCheck::Track : 0);
}

// What a write may go on from: the file's tags hold nothing TagLib's parse
// left unread (its save would drop that), and its audio is found, to be
// compared with the copy's. Taken from the file as it is before the write.
Result provePlan(const QString &filePath, TagLib::File *file, Plan &plan)
{
    Result result;
    const QString unread = AudioTagCheck::unreadTagData(filePath);
    if (!unread.isEmpty()) {
        result.error = AudioTagWriter::TagNotWhole;
        result.detail = unread;
        return result;
    }
    // Tag bytes the lister leaves unlisted would be proven by nothing.
    QString unlisted;
    const QList<TagItems::Item> items = TagItems::list(filePath, &unlisted);
    if (!unlisted.isEmpty()) {
        result.error = AudioTagWriter::TagNotWhole;
        result.detail = QStringLiteral("not listed: ") + unlisted;
        return result;
    }
    plan.contents = AudioTagCheck::tagContents(file);
    plan.items = TagItems::summaries(items, &plan.tooManyItems);
    result.changed = true;
    return result;
}

// The file's audio, to be compared with the copy's; false when none is
// found.
bool takeAudio(const QString &filePath, Plan &plan)
{
    if (!plan.audioTaken) {
        plan.audio = AudioTagCheck::audioPayload(filePath);
        plan.audioTaken = true;
    }
    return plan.audio.found;
}

Result noAudio()
{
    Result result;
    result.error = AudioTagWriter::AudioNotKept;
    result.detail = QLatin1String(NoAudioFound);
    return result;
}

// The copy, read afresh, holds every field of the file's tags but the
// written ones as TagLib read them in the file. Its audio is proven by the
// program, by a read of another helper (see AudioTagWriter).
Result proveCopy(TagLib::File *copy, const Plan &plan)
{
    Result result;
    const QString changed = AudioTagCheck::firstChangedField(
        plan.contents, AudioTagCheck::tagContents(copy), writtenFields(plan.changes));
    if (!changed.isEmpty()) {
        result.error = AudioTagWriter::FieldNotKept;
        result.detail = changed;
        return result;
    }
    result.changed = true;
    return result;
}

// Reads the changed fields back from the written copy, once the empty
// texts TagLib added to a WMA file's description are out again.
Result checkCopy(const QString &copyPath, int copyFd, const Plan &plan)
{
    Result result;
    const auto failed = [&result](AudioTagWriter::Error error, const QString &detail = {}) {
        result.error = error;
        result.detail = detail;
        return result;
    };
    if (!dropAddedEmptyTexts(copyFd, plan.description))
        return failed(AudioTagWriter::SaveFailed);
    // The changed fields read back as the entry has them. The others are
    // TagLib's to keep (a field of several values is not compared with a
    // text it was joined to).
    MovableStream checked(copyPath, plan.filePath);
    TagLib::FileRef check(&checked, false);
    if (check.isNull() || !check.tag())
        return failed(AudioTagWriter::CheckFailed);
    AudioAnalysis::putAsfValuesInOrder(check.file(), copyPath);
    const StoredFields written = storedFields(check.file());
    const Changes &changes = plan.changes;
    const AudioTagFields &fields = plan.fields;
    const char *wrong = nullptr;
    if (changes.title && written.title != fields.title)
        wrong = "title";
    else if (changes.artist && written.artist != fields.artist)
        wrong = "artist";
    else if (changes.album && written.album != fields.album)
        wrong = "album";
    else if (changes.genre && !sameFolded(written.genre, fields.genre))
        wrong = "genre";
    else if (changes.year && toNumber(AudioAnalysis::yearOfDate(written.date)) != plan.year)
        wrong = "year";
    else if (changes.track && trackNumberOf(written.track) != plan.track)
        wrong = "track";
    if (wrong)
        return failed(AudioTagWriter::CheckFailed, QLatin1String(wrong));
    // An item of an MP4 tag that TagLib did not write back is refused
    // rather than lost.
    if (!plan.mp4Items.isEmpty()) {
        QStringList lost = plan.mp4Items;
        for (const QString &name : mp4ItemNames(check.file()))
            lost.removeOne(name);
        lost.removeDuplicates();
        if (!lost.isEmpty())
            return failed(AudioTagWriter::Unwritable, lostItemsDetail(lost));
    }
    return proveCopy(check.file(), plan);
}

// A file TagLib does not open, whose audio and tag the catalogue read with
// the media-info library (a raw AAC stream, RF64, a WAV file of a pipe, an
// Ogg file of video and sound, an MP4 file whose boxes do not hold
// together): nothing writes its tag. An entry that holds what the file gave
// changes nothing and succeeds; any other is refused with the reason.
Result openUnopened(const QString &filePath, const AudioTagFields &fields)
{
    Result result;
    const AudioAnalysis::KitValues values = AudioAnalysis::readFile(filePath);
    if (values.formatNumber == AudioAnalysis::NotRecognised) {
        result.error = AudioTagWriter::NotAudio;
        return result;
    }
    const StoredFields stored{values.title, values.artist, values.album,
                              values.genre, values.year,   values.track};
    if (changesOf(stored, fields, toNumber(fields.year), toNumber(fields.track)).any()) {
        result.error = AudioTagWriter::Unwritable;
        result.detail = QLatin1String(
            values.formatNumber == AudioAnalysis::Aac ? UnwritableAdts : UnwritableUnopened);
    }
    return result;
}

// Whether a tag holds a field the write changes.
bool holdsChanged(const TagLib::Tag &tag, const Changes &changes)
{
    return (changes.title && !tag.title().isEmpty()) ||
           (changes.artist && !tag.artist().isEmpty()) ||
           (changes.album && !tag.album().isEmpty()) || (changes.genre && !tag.genre().isEmpty()) ||
           (changes.year && tag.year() > 0) || (changes.track && tag.track() > 0);
}

// Whether an ID3v2 tag TagLib neither reads nor writes stands in front of
// a file whose own tag is an APE tag (Monkey's Audio, Musepack, WavPack),
// holding a field the write changes: a reader that takes the field from it
// would show the old value beside the new one.
bool id3v2InFrontHolds(TagLib::File *file, const QString &filePath, const Changes &changes)
{
    if (!dynamic_cast<TagLib::APE::File *>(file) && !dynamic_cast<TagLib::MPC::File *>(file) &&
        !dynamic_cast<TagLib::WavPack::File *>(file))
        return false;
    QFile bytes(filePath);
    if (!bytes.open(QIODevice::ReadOnly) || !bytes.read(3).startsWith("ID3"))
        return false;
    return holdsChanged(TagLib::ID3v2::Tag(file, 0), changes);
}

// Whether an APE tag TagLib neither reads nor writes stands at the end of
// a True Audio file (in front of an ID3v1 tag), holding a field the write
// changes: ffmpeg tags the files it makes so.
bool apeTagAtTheEndHolds(TagLib::File *file, const QString &filePath, const Changes &changes)
{
    if (!dynamic_cast<TagLib::TrueAudio::File *>(file))
        return false;
    QFile bytes(filePath);
    if (!bytes.open(QIODevice::ReadOnly))
        return false;
    qint64 end = bytes.size();
    if (end >= 128 && bytes.seek(end - 128) && bytes.read(3) == "TAG")
        end -= 128;
    if (end < 32 || !bytes.seek(end - 32) || bytes.read(8) != "APETAGEX")
        return false;
    return holdsChanged(TagLib::APE::Tag(file, long(end - 32)), changes);
}

} // namespace

// The stream goes before the parse of it, which does not own it.
struct Edit::Parsed
{
    explicit Parsed(const QString &filePath)
        : filePath(filePath), stream(filePath), ref(&stream, true)
    {
    }
    QString filePath;
    MovableStream stream;
    TagLib::FileRef ref;
    Plan plan;
};

Edit::Edit() = default;
Edit::~Edit() = default;

Result Edit::open(const QString &filePath, const AudioTagFields &fields)
{
    close();
    Result result;
    auto parsed = std::make_unique<Parsed>(filePath);
    if (!isAudio(parsed->ref))
        return openUnopened(filePath, fields);
    Plan &plan = parsed->plan;
    plan.filePath = filePath;
    plan.fields = fields;
    plan.year = toNumber(fields.year);
    plan.track = toNumber(fields.track);
    plan.description = asfDescription(filePath);
    // A WMA field's values are saved in the order read: the first in the
    // description, as before.
    AudioAnalysis::putAsfValuesInOrder(parsed->ref.file(), filePath);
    plan.changes =
        changesOf(fileFields(filePath, parsed->ref.file()), fields, plan.year, plan.track);
    result.changed = plan.changes.any();
    if (!result.changed)
        return result;
    // What a write would lose or leave beside the new tag: the file stays
    // as it is.
    TagLib::File *file = parsed->ref.file();
    QString unwritable;
    auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file);
    const QStringList lostFrames = lostId3v22Frames(file);
    if (mpeg && (AudioAnalysis::trailingId3v2Offset(*mpeg) > 0 ||
                 AudioTagCheck::hasAppendedId3v2(filePath)))
        unwritable = QLatin1String(UnwritableTrailingId3v2);
    else if (id3v2InFrontHolds(file, filePath, plan.changes))
        unwritable = QLatin1String(UnwritableId3v2InFront);
    else if (apeTagAtTheEndHolds(file, filePath, plan.changes))
        unwritable = QLatin1String(UnwritableApeAtTheEnd);
    else if (dynamic_cast<TagLib::RIFF::WAV::File *>(file) && hasTwoTagChunks(filePath))
        unwritable = QLatin1String(UnwritableTwoChunks);
    else if (!lostFrames.isEmpty())
        unwritable = lostItemsDetail(lostFrames);
    if (!unwritable.isEmpty()) {
        result.changed = false;
        result.error = AudioTagWriter::Unwritable;
        result.detail = unwritable;
        return result;
    }
    plan.mp4Items = mp4ItemNames(file);
    // An ID3v2.2 date's day and time go into its date frame as the write
    // puts them there, before the file's fields are taken to compare the
    // copy with: the date moves, its value stays.
    if (mpeg)
        keepId3v22Date(mpeg, plan.changes.year);
    result = provePlan(filePath, file, plan);
    if (result.changed)
        m_parsed = std::move(parsed);
    return result;
}

void Edit::takeAudio()
{
    if (m_parsed)
        AudioTagEdit::takeAudio(m_parsed->filePath, m_parsed->plan);
}

Result Edit::writeCopy(const CopyFile &copy)
{
    std::unique_ptr<Parsed> parsed = std::move(m_parsed);
    Result result;
    result.error = AudioTagWriter::SaveFailed;
    if (!parsed)
        return result;
    // What a link or another file put at the copy's name would get is
    // never written: only the file the program made, by its descriptor.
    const HeldCopy held(copy);
    if (!held.valid()) {
        result.error = AudioTagWriter::CopyRefused;
        result.detail = QStringLiteral("the copy's name holds another file");
        return result;
    }
    const QString copyPath = held.path();
    // The file's audio, unless taken while the copy was made; it is read
    // before the file is let go.
    if (!AudioTagEdit::takeAudio(parsed->filePath, parsed->plan))
        return noAudio();
    if (!parsed->stream.moveTo(held.fd()))
        return result;
    const Plan plan = parsed->plan;
    if (!writeChanges(parsed->ref, plan.changes, plan.fields, plan.year, plan.track))
        return result;
    // The copy is closed, all its bytes written, before it is read again.
    parsed.reset();
    result = checkCopy(copyPath, held.fd(), plan);
    if (result.changed) {
        result.written = writtenFields(plan.changes);
        result.proven = true;
        result.proof.audioFound = plan.audio.found;
        result.proof.audioBytes = plan.audio.bytes;
        result.proof.audioDigest = plan.audio.digest;
        result.proof.tooMany = plan.tooManyItems;
        result.proof.items = plan.items;
    }
    return result;
}

void Edit::close()
{
    m_parsed.reset();
}

} // namespace AudioTagEdit
