#include "mediahelper/audiotagreader.h"

#include "db/jetfunctions.h"
#include "db/schema/schema.h"
#include "media/mediaerrors_p.h"
#include "common/audiogenres.h"
#include "common/textcut.h"
#include "mediahelper/audiolengths.h"
#include "mediahelper/mediainfolibsource.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/asftag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2extendedheader.h>
#include <taglib/id3v2footer.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4atom.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>
#include <taglib/mpegproperties.h>
#include <taglib/oggflacfile.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/vorbisproperties.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace AudioAnalysis {

namespace {

// A read this large is a picture (or another large tag item).
constexpr unsigned long LargeReadBytes = 64 * 1024;

// TagLib reads a tag's picture in one large read. Met cold, the system's
// read-ahead answers a read by reading on past it, the more the larger the
// read (up to the device's read-ahead size, megabytes on some systems): a
// cover of 300 KB brought a megabyte of audio that nothing reads into
// memory. The bytes of a large read are asked for beforehand as they are,
// so the read finds them and reads nothing beyond.
class ExactReadStream : public TagLib::FileStream
{
public:
    explicit ExactReadStream(const QByteArray &encodedName)
        : TagLib::FileStream(encodedName.constData(), true), m_name(encodedName)
    {
    }
    ~ExactReadStream() override
    {
        if (m_hints >= 0)
            ::close(m_hints);
    }
    ExactReadStream(const ExactReadStream &) = delete;
    ExactReadStream &operator=(const ExactReadStream &) = delete;

    TagLib::ByteVector readBlock(unsigned long length) override
    {
        if (length >= LargeReadBytes) {
            if (m_hints < 0)
                m_hints = ::open(m_name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            const long at = tell();
            if (m_hints >= 0 && at >= 0)
                ::posix_fadvise(m_hints, off_t(at), off_t(length), POSIX_FADV_WILLNEED);
        }
        return TagLib::FileStream::readBlock(length);
    }

private:
    QByteArray m_name;
    // The file once more, opened at the first large read: the hints apply
    // to the file, not to the descriptor TagLib reads with.
    int m_hints = -1;
};

QString toQString(const TagLib::String &s)
{
    return QString::fromStdWString(s.toWString());
}

QByteArray toBytes(const TagLib::ByteVector &v)
{
    return QByteArray(v.data(), qsizetype(v.size()));
}

// A picture's bytes, or none for one above the bound: the size is looked
// at before the kit's buffer is copied.
QByteArray pictureBytes(const TagLib::ByteVector &v)
{
    return qint64(v.size()) > MaxPictureBytes ? QByteArray() : toBytes(v);
}

// A field from the first of the file's tags that holds it. Several values
// of one field (two ARTIST comments, say) are joined with "; ".
QString property(const QList<TagLib::PropertyMap> &maps, const char *key)
{
    for (const TagLib::PropertyMap &map : maps) {
        const auto it = map.find(key);
        if (it == map.end())
            continue;
        const QString value = toQString(it->second.toString("; "));
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

// Each tag's own field names and texts: the date and track texts as they
// stand (the base class would give numbers only).
template <typename TagType> void addTag(QList<TagLib::PropertyMap> &maps, TagType *tag)
{
    if (tag)
        maps << tag->properties();
}

} // namespace

long trailingId3v2Offset(TagLib::File &file)
{
    const long length = file.length();
    QList<long> ends{length};
    file.seek(length - 128);
    if (length >= 128 && file.readBlock(3) == TagLib::ByteVector("TAG", 3))
        ends << length - 128;
    // An APE tag may stand between the ID3v2 tag and the end (or the
    // ID3v1 tag): its footer states its size, and a flag its header.
    for (const long end : QList<long>(ends)) {
        if (end < 32)
            continue;
        file.seek(end - 32);
        const TagLib::ByteVector footer = file.readBlock(32);
        if (footer.size() == 32 && footer.startsWith("APETAGEX")) {
            const long size = long(footer.toUInt(12, false));
            const bool header = footer.toUInt(20, false) & 0x80000000u;
            if (size >= 32 && size <= end)
                ends << end - size - (header ? 32 : 0);
        }
    }
    for (const long end : ends) {
        if (end < 20)
            continue;
        file.seek(end - 10);
        const TagLib::ByteVector footer = file.readBlock(10);
        if (footer.size() != 10 || !footer.startsWith("3DI") || footer[3] != 4)
            continue;
        long size = 0;
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | (static_cast<unsigned char>(footer[i]) & 0x7f);
        const long start = end - 10 - size - 10;
        if (start <= 0)
            continue; // the tag at the start of the file
        file.seek(start);
        if (file.readBlock(3) == TagLib::ByteVector("ID3", 3))
            return start;
    }
    return -1;
}

namespace {

// An ID3v2 tag parsed from its bytes. TagLib takes a footer out of the
// frames' bytes as well (the size it states leaves the footer out
// already), so the tag is parsed as one without.
class AppendedId3v2Tag : public TagLib::ID3v2::Tag
{
public:
    AppendedId3v2Tag(TagLib::ByteVector header, const TagLib::ByteVector &frames)
    {
        header[5] = char(header[5] & ~0x10);
        this->header()->setData(header);
        parse(frames);
    }
};

// The bytes of an ID3v2 tag's extended header at the start of the tag's
// frames (its unsynchronisation undone): v2.4 states its whole size
// sync-safe, v2.3 its size without the four bytes that state it, as a
// plain number.
unsigned int id3v2ExtendedHeaderBytes(const TagLib::ByteVector &frames, unsigned int version)
{
    if (frames.size() < 4)
        return 0;
    return version == 3 ? 4 + frames.toUInt(0U, true)
                        : TagLib::ID3v2::SynchData::toUInt(frames.mid(0, 4));
}

// The ID3v2 tag at the start of an MPEG file whose header is followed by
// an extended header, parsed as a tag without one: TagLib's walk over its
// frames stops short of their end by the extended header's size (a last
// frame there is lost to it), and it takes a v2.3 extended header's size
// the v2.4 way, landing inside that header (every frame is lost). Null
// where the tag has none or its bytes are not there as its header states.
std::unique_ptr<TagLib::ID3v2::Tag> id3v2PastExtendedHeader(TagLib::MPEG::File &file,
                                                            TagLib::ID3v2::Tag *tag)
{
    if (!tag || !tag->header()->extendedHeader())
        return nullptr;
    const TagLib::ID3v2::Header *header = tag->header();
    file.seek(0);
    TagLib::ByteVector head = file.readBlock(TagLib::ID3v2::Header::size());
    TagLib::ByteVector data = file.readBlock(header->tagSize());
    if (head.size() != TagLib::ID3v2::Header::size() || !head.startsWith("ID3") ||
        data.size() != header->tagSize())
        return nullptr;
    if (header->unsynchronisation() && header->majorVersion() <= 3) {
        data = TagLib::ID3v2::SynchData::decode(data);
        head[5] = char(head[5] & ~0x80);
    }
    const unsigned int skip = id3v2ExtendedHeaderBytes(data, header->majorVersion());
    if (skip > data.size())
        return nullptr;
    head[5] = char(head[5] & ~0x40);
    return std::make_unique<AppendedId3v2Tag>(head, data.mid(skip));
}

TagLib::PropertyMap appendedId3v2Properties(TagLib::File &file, long offset)
{
    file.seek(offset);
    const TagLib::ByteVector header = file.readBlock(10);
    if (header.size() != 10)
        return {};
    long size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (static_cast<unsigned char>(header[i]) & 0x7f);
    const TagLib::ByteVector frames = file.readBlock(size);
    if (long(frames.size()) != size)
        return {};
    return AppendedId3v2Tag(header, frames).properties();
}

// The tags of a file in the order a field is looked for: the format's own
// tag first, then ID3v2, APE and ID3v1. A file may carry several (an
// encoder's ID3v2 tag naming only itself in front of a full ID3v1 tag), and
// each field comes from the first that has it.
QList<TagLib::PropertyMap> tagsInOrder(TagLib::File *file)
{
    QList<TagLib::PropertyMap> maps;
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file)) {
        TagLib::ID3v2::Tag *id3v2 = mpeg->ID3v2Tag(false);
        if (const auto past = id3v2PastExtendedHeader(*mpeg, id3v2))
            maps << past->properties();
        else
            addTag(maps, id3v2);
        // TagLib reads only the ID3v2 tag at the start; one appended at the
        // end is the file's tag as well.
        const long trailing = trailingId3v2Offset(*mpeg);
        if (trailing > 0)
            maps << appendedId3v2Properties(*mpeg, trailing);
        addTag(maps, mpeg->APETag(false));
        addTag(maps, mpeg->ID3v1Tag(false));
    } else if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        addTag(maps, flac->xiphComment(false));
        addTag(maps, flac->ID3v2Tag(false));
        addTag(maps, flac->ID3v1Tag(false));
    } else if (auto *ape = dynamic_cast<TagLib::APE::File *>(file)) {
        addTag(maps, ape->APETag(false));
        addTag(maps, ape->ID3v1Tag(false));
    } else if (auto *mpc = dynamic_cast<TagLib::MPC::File *>(file)) {
        addTag(maps, mpc->APETag(false));
        addTag(maps, mpc->ID3v1Tag(false));
    } else if (auto *wavPack = dynamic_cast<TagLib::WavPack::File *>(file)) {
        addTag(maps, wavPack->APETag(false));
        addTag(maps, wavPack->ID3v1Tag(false));
    } else if (auto *tta = dynamic_cast<TagLib::TrueAudio::File *>(file)) {
        addTag(maps, tta->ID3v2Tag(false));
        addTag(maps, tta->ID3v1Tag(false));
    } else if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file)) {
        if (wav->hasID3v2Tag())
            addTag(maps, wav->ID3v2Tag());
        if (wav->hasInfoTag())
            addTag(maps, wav->InfoTag());
    } else {
        maps << file->properties();
    }
    return maps;
}

QString mpegVersionText(TagLib::MPEG::Header::Version version)
{
    switch (version) {
    case TagLib::MPEG::Header::Version1:
        return QStringLiteral("1.0");
    case TagLib::MPEG::Header::Version2:
        return QStringLiteral("2.0");
    case TagLib::MPEG::Header::Version2_5:
        return QStringLiteral("2.5");
    }
    return QString();
}

// TagLib works out an MPEG file's bit rate from the size of the stream
// whenever a lame header is present, so a 128 kbit/s CBR file reads as 129.
// A lame header named "Info" (not "Xing") marks a constant bit rate: then
// the rate of the frames after it is the file's (the header's own frame
// may have a higher one, to hold the header at low rates).
qint32 mpegBitrate(TagLib::MPEG::File &file, const QString &fileName, qint32 computed)
{
    const long offset = file.firstFrameOffset();
    if (offset < 0)
        return computed;
    const TagLib::MPEG::Header header(&file, offset, false);
    if (!header.isValid() || header.layer() != 3)
        return computed;
    const bool mono = header.channelMode() == TagLib::MPEG::Header::SingleChannel;
    long sideInfo =
        header.version() == TagLib::MPEG::Header::Version1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    if (header.protectionEnabled())
        sideInfo += 2;
    file.seek(offset + 4 + sideInfo);
    if (file.readBlock(4) == TagLib::ByteVector("Info", 4)) {
        const qint32 next = nextMpegFrameBitrate(fileName, offset);
        return next > 0 ? next : header.bitrate();
    }
    return computed;
}

// What the decoder configuration of an MP4 file's first audio track says;
// 0 where it says nothing.
struct Mp4AudioConfig
{
    qint32 bitrate = 0; // kbit/s
    qint32 channels = 0;
};

// Channels of an AAC channel configuration (ISO 14496-3, 1.6.3.5); 0 for
// "given elsewhere" and reserved values.
qint32 aacChannels(unsigned int configuration)
{
    static const qint32 channels[16] = {0, 1, 2, 3, 4, 5, 6, 8, 0, 0, 0, 7, 8, 24, 8, 0};
    return channels[configuration & 0x0f];
}

// The AudioSpecificConfig at the start of data: object type, sampling
// frequency, channel configuration, each possibly in its escaped form.
qint32 audioSpecificChannels(const TagLib::ByteVector &data, int pos, int end)
{
    int bit = pos * 8;
    auto bits = [&](int count) -> qint64 {
        qint64 value = 0;
        for (int i = 0; i < count; ++i, ++bit) {
            if (bit / 8 >= end)
                return -1;
            value =
                (value << 1) | ((static_cast<unsigned char>(data[bit / 8]) >> (7 - bit % 8)) & 1);
        }
        return value;
    };
    qint64 objectType = bits(5);
    if (objectType == 31)
        objectType = 32 + bits(6);
    if (bits(4) == 15)
        bits(24); // explicit frequency
    const qint64 configuration = bits(4);
    if (objectType < 0 || configuration < 0)
        return 0;
    // Parametric stereo carries two channels in a mono stream.
    if (objectType == 29 && configuration == 1)
        return 2;
    return aacChannels(unsigned(configuration));
}

// TagLib rounds the mean bit rate of an MP4 audio track up twice, so a
// 128 kbit/s AAC file reads as 129, and it takes the channels from the
// sample entry, a field that MP4 writers may fill with the format's
// template value 2 whatever the stream holds (ffmpeg does for mono). Both stand in the track's "esds" box: the mean rate in the
// decoder configuration, the channels in the AAC configuration after it.
Mp4AudioConfig mp4AudioConfig(TagLib::MP4::File &file)
{
    Mp4AudioConfig config;
    TagLib::MP4::Atoms atoms(&file);
    TagLib::MP4::Atom *moov = atoms.find("moov");
    if (!moov)
        return config;
    for (TagLib::MP4::Atom *trak : moov->findall("trak")) {
        TagLib::MP4::Atom *hdlr = trak->find("mdia", "hdlr");
        TagLib::MP4::Atom *stsd = trak->find("mdia", "minf", "stbl", "stsd");
        if (!hdlr || !stsd)
            continue;
        file.seek(hdlr->offset);
        if (file.readBlock(hdlr->length).mid(16, 4) != TagLib::ByteVector("soun", 4))
            continue;
        file.seek(stsd->offset);
        const TagLib::ByteVector data = file.readBlock(stsd->length);
        const int size = int(data.size());
        int pos = data.find("esds");
        if (pos < 0)
            return config;
        pos += 8; // name, version and flags
        // A descriptor's size: one to four bytes, seven bits each.
        auto readSize = [&] {
            int value = 0;
            for (int i = 0; i < 4 && pos < size; ++i) {
                const unsigned char byte = static_cast<unsigned char>(data[pos++]);
                value = (value << 7) | (byte & 0x7f);
                if (!(byte & 0x80))
                    break;
            }
            return value;
        };
        if (pos >= size || data[pos] != 0x03) // ES descriptor
            return config;
        ++pos;
        readSize();
        if (pos + 3 > size)
            return config;
        const unsigned char flags = static_cast<unsigned char>(data[pos + 2]);
        pos += 3; // ES ID and flags
        if (flags & 0x80)
            pos += 2; // depends-on ES ID
        if (flags & 0x40 && pos < size)
            pos += 1 + static_cast<unsigned char>(data[pos]); // URL
        if (flags & 0x20)
            pos += 2;                         // OCR ES ID
        if (pos >= size || data[pos] != 0x04) // decoder configuration
            return config;
        ++pos;
        readSize();
        const unsigned char objectType = pos < size ? static_cast<unsigned char>(data[pos]) : 0;
        pos += 1 + 1 + 3 + 4; // object type, stream type, buffer size, maximum rate
        if (pos + 4 > size)
            return config;
        const unsigned int mean = data.toUInt(pos, true);
        if (mean > 0)
            config.bitrate = qint32(Jet::roundHalfEven(mean / 1000.0));
        pos += 4;
        // MPEG-4 or MPEG-2 AAC: its configuration follows as a descriptor.
        if ((objectType == 0x40 || (objectType >= 0x66 && objectType <= 0x68)) && pos < size &&
            data[pos] == 0x05) {
            ++pos;
            const int length = readSize();
            config.channels = audioSpecificChannels(data, pos, qMin(size, pos + length));
        }
        return config;
    }
    return config;
}

QByteArray id3v2Picture(TagLib::MPEG::File &file)
{
    if (!file.hasID3v2Tag())
        return QByteArray();
    const auto past = id3v2PastExtendedHeader(file, file.ID3v2Tag());
    const TagLib::ID3v2::FrameList frames =
        (past ? past.get() : file.ID3v2Tag())->frameListMap()["APIC"];
    for (TagLib::ID3v2::Frame *frame : frames) {
        if (auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame))
            return pictureBytes(picture->picture());
    }
    return QByteArray();
}

QByteArray wmaPicture(TagLib::ASF::File &file)
{
    TagLib::ASF::Tag *tag = file.tag();
    if (!tag || !tag->contains("WM/Picture"))
        return QByteArray();
    const TagLib::ASF::AttributeList pictures = tag->attribute("WM/Picture");
    if (pictures.isEmpty())
        return QByteArray();
    const TagLib::ASF::Picture picture = pictures.front().toPicture();
    return picture.isValid() ? pictureBytes(picture.picture()) : QByteArray();
}

QByteArray mp4Picture(TagLib::MP4::File &file)
{
    TagLib::MP4::Tag *tag = file.tag();
    if (!tag || !tag->contains("covr"))
        return QByteArray();
    const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
    return covers.isEmpty() ? QByteArray() : pictureBytes(covers.front().data());
}

// Frames, samples and bytes of the AAC frames of a raw (ADTS) stream.
struct AdtsWalk
{
    qint64 frames = 0;
    qint64 samples = 0;
    qint64 bytes = 0;
};

// Walks the frame headers from the first one on: a stream has no index,
// and the headers are all that length and mean rate can be taken from.
AdtsWalk walkAdtsFrames(const QString &fileName)
{
    AdtsWalk walk;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return walk;
    const qint64 size = file.size();
    const uchar *data = file.map(0, size);
    if (!data)
        return walk;
    qint64 pos = 0;
    // An ID3v2 tag in front: ten bytes of header, a sync-safe size.
    if (size >= 10 && data[0] == 'I' && data[1] == 'D' && data[2] == '3') {
        pos = 10 + ((qint64(data[6] & 0x7f) << 21) | (qint64(data[7] & 0x7f) << 14) |
                    (qint64(data[8] & 0x7f) << 7) | qint64(data[9] & 0x7f));
        if (data[5] & 0x10)
            pos += 10; // footer
    }
    while (pos + 7 <= size) {
        const uchar *h = data + pos;
        if (h[0] != 0xff || (h[1] & 0xf6) != 0xf0)
            break;
        const qint64 length = (qint64(h[3] & 0x03) << 11) | (qint64(h[4]) << 3) | (h[5] >> 5);
        if (length < 7 || pos + length > size)
            break;
        ++walk.frames;
        walk.samples += 1024 * ((h[6] & 0x03) + 1);
        walk.bytes += length;
        pos += length;
    }
    file.unmap(const_cast<uchar *>(data));
    return walk;
}

// The file opened with the media-info library, here in the helper, under
// its limits; null when the library could not read it.
std::unique_ptr<MediaInfoSource> openInHelper(const QString &fileName)
{
    std::unique_ptr<MediaInfoSource> source = std::make_unique<MediaInfoLibSource>();
    ErrPair err;
    if (!source->Open(fileName, err))
        return nullptr;
    return source;
}

double helperNumber(MediaInfoSource &source, const char *parameter,
                    MediaInfoSource::StreamKind kind)
{
    return mediaInfoNumber(source.Get(QLatin1String(parameter), kind));
}

// The tag fields the media-info library reads, each only where values has
// none.
void addMissingTags(MediaInfoSource &source, KitValues &values)
{
    using Kind = MediaInfoSource::StreamKind;
    const auto fill = [&source](QString &field, const char *parameter) {
        if (field.isEmpty())
            field = source.Get(QLatin1String(parameter), Kind::General).trimmed();
    };
    fill(values.title, "Title");
    fill(values.artist, "Performer");
    fill(values.album, "Album");
    fill(values.genre, "Genre");
    fill(values.year, "Recorded_Date");
    fill(values.track, "Track/Position");
}

// The name of the codec table for the media-info library's audio format;
// the format's own name for one the table does not hold.
QString mediaInfoCodec(MediaInfoSource &source)
{
    using Kind = MediaInfoSource::StreamKind;
    const QString format = source.Get(QStringLiteral("Format"), Kind::Audio);
    if (format == QLatin1String("AC-3"))
        return QStringLiteral("AC3");
    if (format == QLatin1String("Vorbis"))
        return QStringLiteral("OGG Vorbis");
    if (format == QLatin1String("MPEG Audio"))
        return source.Get(QStringLiteral("Format_Profile"), Kind::Audio) == QLatin1String("Layer 3")
                   ? QStringLiteral("MP3")
                   : QStringLiteral("MP2");
    if (format == QLatin1String("PCM")) {
        const QString container = source.Get(QStringLiteral("Format"), Kind::General);
        return container == QLatin1String("Wave") || container == QLatin1String("RF64")
                   ? QStringLiteral("WAV")
                   : QStringLiteral("PCM");
    }
    return format;
}

// TagLib has no reader for raw AAC (ADTS) streams. The media-info library
// tells the format, the stream's header values and the tag; the length and
// the mean bit rate come from the frame headers (the library would have to
// parse the whole file for them).
KitValues readAdts(MediaInfoSource &source, const QString &fileName)
{
    KitValues values;
    using Kind = MediaInfoSource::StreamKind;
    values.sampleRate = qint32(helperNumber(source, "SamplingRate", Kind::Audio));
    values.channels = qint32(helperNumber(source, "Channel(s)", Kind::Audio));
    const AdtsWalk walk = walkAdtsFrames(fileName);
    if (values.sampleRate <= 0 || values.channels <= 0 || walk.samples == 0)
        return KitValues();
    values.formatNumber = Aac;
    const double seconds = double(walk.samples) / values.sampleRate;
    values.durationMs = qint64(Jet::roundHalfEven(seconds * 1000.0));
    values.bitrate = qint32(Jet::roundHalfEven(walk.bytes * 8 / seconds / 1000.0));
    addMissingTags(source, values);
    return values;
}

// The audio of a file TagLib does not describe, as the media-info library
// reads it: its first audio stream (an Ogg file may hold a video stream
// before it). NotRecognised without an audio stream of a known rate and
// channels; knownChannels stands in for channels the library does not give
// (it gives none for Opus in MP4).
KitValues readByMediaInfo(const QString &fileName, qint32 knownChannels = 0)
{
    const std::unique_ptr<MediaInfoSource> opened = openInHelper(fileName);
    if (!opened)
        return KitValues();
    MediaInfoSource &source = *opened;
    using Kind = MediaInfoSource::StreamKind;
    if (source.Get(QStringLiteral("Format"), Kind::General) == QLatin1String("ADTS"))
        return readAdts(source, fileName);
    KitValues values;
    values.sampleRate = qint32(helperNumber(source, "SamplingRate", Kind::Audio));
    values.channels = qint32(helperNumber(source, "Channel(s)", Kind::Audio));
    if (values.channels <= 0)
        values.channels = knownChannels;
    if (values.sampleRate <= 0 || values.channels <= 0)
        return KitValues();
    values.formatNumber = OtherFormat;
    values.codec = mediaInfoCodec(source);
    double ms = helperNumber(source, "Duration", Kind::Audio);
    if (ms <= 0)
        ms = helperNumber(source, "Duration", Kind::General);
    values.durationMs = qint64(Jet::roundHalfEven(ms));
    double bitrate = helperNumber(source, "BitRate", Kind::Audio);
    if (bitrate <= 0)
        bitrate = helperNumber(source, "BitRate_Nominal", Kind::Audio);
    values.bitrate = qint32(Jet::roundHalfEven(bitrate / 1000.0));
    addMissingTags(source, values);
    return values;
}

// A frame id as TagLib's frame factory takes it: capital letters and
// digits.
bool frameIdValid(const TagLib::ByteVector &id)
{
    for (const char c : id) {
        if ((c < 'A' || c > 'Z') && (c < '0' || c > '9'))
            return false;
    }
    return true;
}

// Whether TagLib's parse of the ID3v2 tag at the start of an MPEG file
// stopped at a frame it refused (a wrong identifier or size), leaving the
// frames after it unread. The walk goes over the frame headers as TagLib's
// parse does (its sizes, its tolerance of v2.4 sizes written the v2.3 way,
// its checks of a frame): frame after frame until the padding or the end,
// or until a frame TagLib would not create.
bool id3v2ParseStopped(TagLib::MPEG::File &file)
{
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(false);
    if (!tag)
        return false;
    file.seek(0);
    if (file.readBlock(3) != TagLib::ByteVector("ID3", 3))
        return false;
    const TagLib::ID3v2::Header *header = tag->header();
    const unsigned int version = header->majorVersion();
    if (version < 2 || version > 4)
        return false;
    file.seek(TagLib::ID3v2::Header::size());
    TagLib::ByteVector data = file.readBlock(header->tagSize());
    if (data.size() != header->tagSize())
        return false; // cut: not a stop in the frames
    if (header->unsynchronisation() && version <= 3)
        data = TagLib::ID3v2::SynchData::decode(data);
    unsigned int pos = 0;
    unsigned int end = data.size();
    // To the end of the frames, as the parse without the extended header
    // goes (see tagsInOrder).
    if (header->extendedHeader()) {
        const unsigned int skip = id3v2ExtendedHeaderBytes(data, version);
        if (skip <= data.size())
            pos += skip;
    }
    if (header->footerPresent() && TagLib::ID3v2::Footer::size() <= end)
        end -= TagLib::ID3v2::Footer::size();
    const unsigned int headerSize = version < 3 ? 6 : 10;
    while (end > headerSize && pos < end - headerSize) {
        if (data[int(pos)] == 0)
            return false; // padding
        const TagLib::ByteVector rest = data.mid(pos);
        TagLib::ByteVector id = rest.mid(0, version < 3 ? 3 : 4);
        unsigned int size = 0;
        bool lengthIndicator = false;
        if (version < 3) {
            size = rest.toUInt(3, 3, true);
        } else if (version == 3) {
            size = rest.toUInt(4U, true);
            if (id.size() == 4 && id[3] == 0)
                id = id.mid(0, 3); // v2.2 frames in a v2.3 tag, as one tagger writes them
        } else {
            size = TagLib::ID3v2::SynchData::toUInt(rest.mid(4, 4));
            // Sizes written the v2.3 way, as TagLib reads them.
            if (size > 127) {
                const TagLib::ByteVector next = rest.mid(size + 10, 4);
                if (next.size() != 4 || !frameIdValid(next)) {
                    const unsigned int plain = rest.toUInt(4U, true);
                    const TagLib::ByteVector other = rest.mid(plain + 10, 4);
                    if (other.size() == 4 && frameIdValid(other))
                        size = plain;
                }
            }
            lengthIndicator = rest.size() > 9 && (rest[9] & 0x01);
        }
        const unsigned int expected = version < 3 || id.size() == 3 ? 3 : 4;
        if (id.size() != expected || size <= (lengthIndicator ? 4u : 0u) || size > rest.size() ||
            !frameIdValid(id))
            return true;
        pos += size + headerSize;
    }
    return false;
}

// Whether TagLib's parse of a Vorbis comment (its bytes after the packet
// type) stopped before its last comment, as its parse goes: it reads none
// when the count of comments is more than the bytes can hold, and stops at
// a comment that runs past the end.
bool xiphParseStopped(const TagLib::ByteVector &data)
{
    const qint64 size = data.size();
    if (size < 8)
        return false;
    qint64 pos = 4 + qint64(data.toUInt(0U, false));
    if (pos + 4 > size)
        return true;
    const qint64 count = data.toUInt(unsigned(pos), false);
    pos += 4;
    if (count > (size - 8) / 4)
        return true;
    for (qint64 i = 0; i < count; ++i) {
        if (pos + 4 > size)
            return true;
        pos += 4 + qint64(data.toUInt(unsigned(pos), false));
        if (pos > size)
            return true;
    }
    return false;
}

// The Vorbis comment block of a FLAC file as TagLib takes it (the first
// one), found by walking the metadata block headers; empty when there is
// none or the stream does not start where expected.
TagLib::ByteVector flacCommentBlock(TagLib::FLAC::File &file)
{
    file.seek(0);
    const TagLib::ByteVector head = file.readBlock(10);
    long pos = 0;
    if (head.size() == 10 && head.startsWith("ID3")) {
        pos = 10 + long(TagLib::ID3v2::SynchData::toUInt(head.mid(6, 4)));
        if (head[5] & 0x10)
            pos += 10; // footer
    }
    file.seek(pos);
    if (file.readBlock(4) != TagLib::ByteVector("fLaC", 4))
        return TagLib::ByteVector();
    pos += 4;
    // A stream has a handful of blocks; a walk over hundreds is no stream.
    for (int n = 0; n < 256; ++n) {
        file.seek(pos);
        const TagLib::ByteVector header = file.readBlock(4);
        if (header.size() != 4)
            break;
        const unsigned int length = header.toUInt(1U, 3U, true);
        if ((header[0] & 0x7f) == 4)
            return file.readBlock(length);
        if (header[0] & 0x80)
            break; // the last block
        pos += 4 + long(length);
    }
    return TagLib::ByteVector();
}

} // namespace

bool tagParseStopped(TagLib::File *file)
{
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
        return id3v2ParseStopped(*mpeg);
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        const TagLib::ByteVector block = flacCommentBlock(*flac);
        return !block.isEmpty() && xiphParseStopped(block);
    }
    if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file)) {
        const TagLib::ByteVector packet = vorbis->packet(1);
        return packet.size() > 7 && xiphParseStopped(packet.mid(7));
    }
    return false;
}

namespace {

// The fewest bits a second of the file's audio takes in its format.
double lowestBitsPerSecond(const KitValues &values)
{
    // A FLAC frame holds up to 65535 samples in 8 bytes at the least (its
    // header, a constant subframe, its check sum): silence at a low sample
    // rate takes far below 1 kbit/s. (Where the media-info library read the
    // stream, the bound below tells a header without audio.)
    if (values.formatNumber == Flac && values.codec.isEmpty() && values.sampleRate > 0)
        return values.sampleRate * 64.0 / 65535.0;
    // Below 1 kbit/s no codec of the other formats read here keeps audio.
    return 1000.0;
}

// Values a file's bytes cannot hold are not the file's: a length longer
// than its bytes could carry at the lowest rate audio is coded with, a bit
// rate of 0 or below, a sample rate above the highest any format states,
// a bit rate above the one of uncoded samples of 64 bits at its sample
// rate and channels. Where the media-info library read the audio, such a
// length means it read a header and no audio: the file is not recognised.
void dropImpossible(KitValues &values, qint64 fileBytes)
{
    // The largest rate a FLAC stream can state (20 bits), above every rate
    // audio is recorded at.
    constexpr qint32 HighestSampleRate = 1 << 20;
    if (values.sampleRate > HighestSampleRate)
        values.sampleRate = 0;
    // As the readers round it (half up, as TagLib does: 5644.8 kbit/s of
    // 64-bit stereo at 44.1 kHz is 5645).
    const double highestKbits =
        std::floor((values.sampleRate > 0 ? values.sampleRate : HighestSampleRate) *
                       double(qMax(values.channels, 1)) * 64.0 / 1000.0 +
                   0.5);
    if (values.bitrate > highestKbits)
        values.bitrate = 0;
    if (values.nominalBitrate > highestKbits)
        values.nominalBitrate = 0;
    if (values.durationMs > 0 &&
        values.durationMs / 1000.0 * lowestBitsPerSecond(values) > double(fileBytes) * 8.0) {
        if (!values.codec.isEmpty() || values.formatNumber == Aac) {
            values = KitValues();
            return;
        }
        values.durationMs = 0;
        values.bitrate = 0;
    }
    if (values.durationMs < 0)
        values.durationMs = 0;
    if (values.bitrate < 0)
        values.bitrate = 0;
    if (values.nominalBitrate < 0)
        values.nominalBitrate = 0;
}

// A WAV file of a wide form: its audio as its chunks state it, its tag as
// TagLib read it, and the fields TagLib found none of as the media-info
// library reads them.
KitValues wideWaveValues(const WideWave &wave, TagLib::File &file, const QString &fileName)
{
    KitValues values;
    values.formatNumber = Wav;
    values.sampleRate = wave.sampleRate;
    values.channels = wave.channels;
    if (wave.bytesPerSecond > 0) {
        values.durationMs =
            qint64(Jet::roundHalfEven(wave.dataBytes * 1000.0 / double(wave.bytesPerSecond)));
        values.bitrate = qint32(Jet::roundHalfEven(wave.bytesPerSecond * 8 / 1000.0));
    }
    const QList<TagLib::PropertyMap> tags = tagsInOrder(&file);
    values.title = property(tags, "TITLE");
    values.artist = property(tags, "ARTIST");
    values.album = property(tags, "ALBUM");
    values.genre = property(tags, "GENRE");
    values.year = property(tags, "DATE");
    values.track = property(tags, "TRACKNUMBER");
    if (values.title.isEmpty() && values.artist.isEmpty() && values.album.isEmpty()) {
        if (const std::unique_ptr<MediaInfoSource> source = openInHelper(fileName))
            addMissingTags(*source, values);
    }
    return values;
}

// A walk over the frames of a long VBR file stops after this long, well
// within the time the program grants the helper for a file.
constexpr qint64 MpegWalkBudgetMs = 4000;

// The length and mean rate of the frames walked. A walk that stopped short
// gives them for the whole stream by its part walked (streamBytes from the
// first frame to the end), told as estimated.
void takeWalkedLength(KitValues &values, const MpegWalk &walk, qint64 streamBytes)
{
    if (walk.frames <= 0 || walk.sampleRate <= 0 || walk.bytes <= 0)
        return;
    double seconds = double(walk.samples) / walk.sampleRate;
    const double kbits = walk.bytes * 8 / seconds / 1000.0;
    if (!walk.complete) {
        seconds = streamBytes * 8 / (kbits * 1000.0);
        values.durationEstimated = true;
    }
    values.durationMs = qint64(Jet::roundHalfEven(seconds * 1000.0));
    values.bitrate = qint32(Jet::roundHalfEven(kbits));
}

} // namespace

KitValues readFile(const QString &fileName)
{
    KitValues values;
    // Only regular files: TagLib would wait forever on a pipe.
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() == 0)
        return values;

    const QByteArray encoded = QFile::encodeName(fileName);
    ExactReadStream stream(encoded);
    if (!stream.isOpen())
        return values;
    TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Average);
    if (ref.isNull() || !ref.file()->isValid()) {
        values = readByMediaInfo(fileName);
        dropImpossible(values, info.size());
        return values;
    }
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(ref.file())) {
        if (const std::optional<WideWave> wide = readWideWave(*wav)) {
            values = wideWaveValues(*wide, *wav, fileName);
            dropImpossible(values, info.size());
            return values;
        }
    }
    const TagLib::AudioProperties *properties = ref.audioProperties();
    // TagLib opens a file whose audio it does not know (AC-3, FLAC or Opus
    // in MP4, an Ogg file whose first stream is video) or in which it
    // found no audio frame (it accepts an MPEG file of random bytes and
    // reports zeros): the media-info library reads its audio, and the tag
    // TagLib read keeps its fields.
    if (!properties || properties->sampleRate() <= 0 || properties->channels() <= 0) {
        auto *mp4 = dynamic_cast<TagLib::MP4::File *>(ref.file());
        values = readByMediaInfo(fileName, mp4 ? mp4OpusChannels(*mp4) : 0);
        if (values.formatNumber == NotRecognised)
            return values;
        const QList<TagLib::PropertyMap> tags = tagsInOrder(ref.file());
        const auto keep = [&tags](QString &field, const char *key) {
            const QString text = property(tags, key);
            if (!text.isEmpty())
                field = text;
        };
        keep(values.title, "TITLE");
        keep(values.artist, "ARTIST");
        keep(values.album, "ALBUM");
        keep(values.genre, "GENRE");
        keep(values.year, "DATE");
        keep(values.track, "TRACKNUMBER");
        dropImpossible(values, info.size());
        return values;
    }

    TagLib::File *file = ref.file();
    putAsfValuesInOrder(file, fileName);
    values.bitrate = properties->bitrate();
    values.sampleRate = properties->sampleRate();
    values.channels = properties->channels();
    values.durationMs = properties->lengthInMilliseconds();

    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file)) {
        values.formatNumber = Mpeg;
        const auto *mp = mpeg->audioProperties();
        values.versionAndLayer =
            QStringLiteral("MPEG %1 Layer %2").arg(mpegVersionText(mp->version())).arg(mp->layer());
        values.bitrate = mpegBitrate(*mpeg, fileName, values.bitrate);
        // Without a VBR header TagLib reckons length and rate from the first
        // frame as if every frame were like it: right for a constant rate
        // (the stream's size gives the length), else the frames tell them.
        const long first = mpeg->firstFrameOffset();
        if (first >= 0 && !hasMpegVbrHeader(*mpeg, first) &&
            mpegRatesDiffer(fileName, first, info.size()))
            takeWalkedLength(values, walkMpegFrames(fileName, first, MpegWalkBudgetMs),
                             info.size() - first);
        values.picture = id3v2Picture(*mpeg);
    } else if (auto *asf = dynamic_cast<TagLib::ASF::File *>(file)) {
        values.formatNumber = Wma;
        values.picture = wmaPicture(*asf);
    } else if (dynamic_cast<TagLib::APE::File *>(file)) {
        values.formatNumber = Ape;
    } else if (dynamic_cast<TagLib::FLAC::File *>(file)) {
        values.formatNumber = Flac;
    } else if (auto *oggFlac = dynamic_cast<TagLib::Ogg::FLAC::File *>(file)) {
        values.formatNumber = Flac;
        // A stream that does not state its samples (as ffmpeg writes it in
        // Ogg) has them in the granule position of its last page.
        if (values.durationMs <= 0) {
            const qint64 samples = oggLastGranule(*oggFlac);
            if (samples > 0) {
                values.durationMs =
                    qint64(Jet::roundHalfEven(samples * 1000.0 / values.sampleRate));
                if (values.bitrate <= 0 && values.durationMs > 0)
                    values.bitrate =
                        qint32(Jet::roundHalfEven(info.size() * 8.0 / values.durationMs));
            }
        }
    } else if (dynamic_cast<TagLib::RIFF::WAV::File *>(file)) {
        values.formatNumber = Wav;
    } else if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file)) {
        values.formatNumber = OggVorbis;
        // bits per second in the identification header
        values.nominalBitrate =
            qint32(std::lround(vorbis->audioProperties()->bitrateNominal() / 1000.0));
    } else if (dynamic_cast<TagLib::MPC::File *>(file)) {
        values.formatNumber = Musepack;
    } else if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file)) {
        values.formatNumber = Mp4;
        const Mp4AudioConfig config = mp4AudioConfig(*mp4);
        if (config.bitrate > 0) {
            values.bitrate = config.bitrate;
        } else if (values.durationMs > 0) {
            // A track without a stated mean (ALAC): TagLib gives the rate of
            // the uncoded samples; the samples' bytes give the coded one.
            const qint64 bytes = mp4AudioBytes(*mp4);
            if (bytes > 0)
                values.bitrate = qint32(Jet::roundHalfEven(bytes * 8.0 / values.durationMs));
        }
        if (config.channels > 0)
            values.channels = config.channels;
        values.picture = mp4Picture(*mp4);
    } else {
        values.formatNumber = OtherFormat;
    }

    const QList<TagLib::PropertyMap> tags = tagsInOrder(file);
    values.title = property(tags, "TITLE");
    values.artist = property(tags, "ARTIST");
    values.album = property(tags, "ALBUM");
    values.genre = property(tags, "GENRE");
    values.year = dateText(file);
    values.track = property(tags, "TRACKNUMBER");
    // The fields after a frame or comment TagLib refused are lost to it; the
    // media-info library reads past such a place.
    if (tagParseStopped(file)) {
        if (const std::unique_ptr<MediaInfoSource> source = openInHelper(fileName))
            addMissingTags(*source, values);
    }
    dropImpossible(values, info.size());
    return values;
}

namespace {

// The texts of a WMA file's extended content description, name and value,
// in their order; empty when it has none or its header is not as written.
QList<QPair<QString, QString>> asfDescribedTexts(const QString &path)
{
    QList<QPair<QString, QString>> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    static const QByteArray headerGuid = QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C");
    static const QByteArray describedGuid = QByteArray::fromHex("40A4D0D207E3D21197F000A0C95EA850");
    const QByteArray head = file.read(30);
    if (head.size() != 30 || !head.startsWith(headerGuid))
        return texts;
    const qint64 headerSize = qFromLittleEndian<qint64>(head.constData() + 16);
    const quint32 objects = qFromLittleEndian<quint32>(head.constData() + 24);
    // The description holds texts of at most 64 KiB each; more than a few
    // megabytes is no description worth ordering by.
    constexpr qint64 MaxBytes = 16LL * 1024 * 1024;
    QByteArray body;
    for (qint64 pos = 30, n = 0; n < objects && pos + 24 <= headerSize; ++n) {
        if (!file.seek(pos))
            return texts;
        const QByteArray object = file.read(24);
        const qint64 size =
            object.size() == 24 ? qFromLittleEndian<qint64>(object.constData() + 16) : 0;
        if (size < 24 || size > headerSize - pos)
            return texts;
        if (object.startsWith(describedGuid)) {
            if (size > MaxBytes)
                return texts;
            body = file.read(size - 24);
            break;
        }
        pos += size;
    }
    const auto number = [&body](qsizetype at) {
        return at + 2 <= body.size() ? int(qFromLittleEndian<quint16>(body.constData() + at)) : -1;
    };
    const auto utf16 = [&body](qsizetype at, int bytes) {
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(body.constData() + at),
                                          bytes / 2);
        while (text.endsWith(QChar(0)))
            text.chop(1);
        return text;
    };
    const int count = number(0);
    qsizetype at = 2;
    for (int i = 0; i < count; ++i) {
        const int nameBytes = number(at);
        if (nameBytes < 0 || at + 2 + nameBytes + 4 > body.size())
            break;
        const QString name = utf16(at + 2, nameBytes);
        at += 2 + nameBytes;
        const int type = number(at);
        const int valueBytes = number(at + 2);
        if (at + 4 + valueBytes > body.size())
            break;
        if (type == 0) // a text
            texts << qMakePair(name, utf16(at + 4, valueBytes));
        at += 4 + valueBytes;
    }
    return texts;
}

} // namespace

void putAsfValuesInOrder(TagLib::File *file, const QString &path)
{
    auto *asf = dynamic_cast<TagLib::ASF::File *>(file);
    if (!asf || !asf->tag())
        return;
    QList<TagLib::String> several;
    const TagLib::ASF::AttributeListMap &map = asf->tag()->attributeListMap();
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->second.size() > 1)
            several << it->first;
    if (several.isEmpty())
        return;
    const QList<QPair<QString, QString>> described = asfDescribedTexts(path);
    for (const TagLib::String &name : several) {
        TagLib::ASF::AttributeList rest = asf->tag()->attribute(name);
        TagLib::ASF::AttributeList ordered;
        const QString key = toQString(name);
        for (const auto &[describedName, value] : described) {
            if (describedName != key)
                continue;
            for (auto it = rest.begin(); it != rest.end(); ++it) {
                if (it->type() == TagLib::ASF::Attribute::UnicodeType &&
                    toQString(it->toString()) == value) {
                    ordered.append(*it);
                    rest.erase(it);
                    break;
                }
            }
        }
        if (ordered.isEmpty())
            continue;
        for (const TagLib::ASF::Attribute &attribute : rest)
            ordered.append(attribute);
        asf->tag()->setAttribute(name, ordered);
    }
}

QString dateText(TagLib::File *file)
{
    return property(tagsInOrder(file), "DATE");
}

QString fieldText(TagLib::File *file, const char *key)
{
    return property(tagsInOrder(file), key);
}

double mediaInfoNumber(const QString &answer)
{
    const qsizetype joint = answer.indexOf(QLatin1String(" / "));
    return QStringView(answer).left(joint < 0 ? answer.size() : joint).trimmed().toDouble();
}

} // namespace AudioAnalysis
