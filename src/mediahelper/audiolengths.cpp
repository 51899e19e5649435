#include "mediahelper/audiolengths.h"

#include <QElapsedTimer>
#include <QFile>

#include <taglib/mp4atom.h>
#include <taglib/mpegheader.h>
#include <taglib/oggfile.h>
#include <taglib/oggpageheader.h>
#include <taglib/tfile.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace AudioAnalysis {

std::optional<WideWave> readWideWave(TagLib::File &file)
{
    file.seek(0);
    const TagLib::ByteVector head = file.readBlock(12);
    if (head.size() != 12 || (!head.startsWith("RF64") && !head.startsWith("BW64")) ||
        head.mid(8, 4) != TagLib::ByteVector("WAVE", 4))
        return std::nullopt;
    const qint64 length = file.length();
    qint64 ds64Data = -1;
    bool format = false;
    WideWave wave;
    qint64 pos = 12;
    // The chunks in front of the audio are a handful.
    for (int n = 0; n < 64 && pos + 8 <= length; ++n) {
        file.seek(long(pos));
        const TagLib::ByteVector chunk = file.readBlock(8);
        if (chunk.size() != 8)
            break;
        const TagLib::ByteVector id = chunk.mid(0, 4);
        const qint64 size = chunk.toUInt(4U, false);
        if (id == TagLib::ByteVector("ds64", 4) && size >= 28) {
            // Sizes of the whole file, of the data, the sample count.
            ds64Data = file.readBlock(28).toLongLong(8U, false);
        } else if (id == TagLib::ByteVector("fmt ", 4) && size >= 16) {
            const TagLib::ByteVector fmt = file.readBlock(16);
            if (fmt.size() != 16)
                break;
            wave.channels = fmt.toUShort(2U, false);
            wave.sampleRate = qint32(std::min<quint32>(fmt.toUInt(4U, false), 0x7fffffffu));
            wave.bytesPerSecond = fmt.toUInt(8U, false);
            if (wave.bytesPerSecond == 0)
                wave.bytesPerSecond = qint64(wave.sampleRate) * fmt.toUShort(12U, false);
            format = true;
        } else if (id == TagLib::ByteVector("data", 4)) {
            const qint64 stated = size == 0xffffffffLL ? ds64Data : size;
            if (!format || stated < 0 || wave.sampleRate <= 0 || wave.channels <= 0)
                return std::nullopt;
            wave.dataBytes = std::min(stated, length - pos - 8);
            return wave;
        }
        pos += 8 + size + (size & 1);
    }
    return std::nullopt;
}

MpegFrame mpegFrame(const uchar *h)
{
    MpegFrame frame;
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0)
        return frame;
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;   // 1: III, 2: II, 3: I, 0: reserved
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return frame;
    static const int bitrates[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static const int rates[3][3] = {
        {11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    frame.bitrate = bitrates[table][bitrateIndex];
    const qint64 bitrate = qint64(frame.bitrate) * 1000;
    frame.sampleRate = rates[version == 0 ? 0 : version - 1][rateIndex];
    const int padding = (h[2] >> 1) & 1;
    frame.kind = (version << 4) | (layer << 2) | rateIndex;
    if (layer == 3) {
        frame.length = (12 * bitrate / frame.sampleRate + padding) * 4;
        frame.samples = 384;
    } else if (layer == 1 && !mpeg1) {
        frame.length = 72 * bitrate / frame.sampleRate + padding;
        frame.samples = 576;
    } else {
        frame.length = 144 * bitrate / frame.sampleRate + padding;
        frame.samples = 1152;
    }
    return frame;
}

namespace {

// A Xing (or Info) or VBRI header that states the stream's frames and
// bytes, as TagLib takes one: found anywhere in the first frame.
bool vbrHeaderIn(const TagLib::ByteVector &frame)
{
    for (const char *name : {"Xing", "Info"}) {
        const int at = frame.find(name);
        if (at >= 0 && unsigned(at) + 16 <= frame.size()) {
            if ((frame.toUInt(unsigned(at) + 4, true) & 0x03) == 0x03 &&
                frame.toUInt(unsigned(at) + 8, true) > 0 &&
                frame.toUInt(unsigned(at) + 12, true) > 0)
                return true;
        }
    }
    const int at = frame.find("VBRI");
    return at >= 0 && unsigned(at) + 18 <= frame.size() &&
           frame.toUInt(unsigned(at) + 10, true) > 0 && frame.toUInt(unsigned(at) + 14, true) > 0;
}

} // namespace

bool hasMpegVbrHeader(TagLib::File &file, long offset)
{
    const TagLib::MPEG::Header header(&file, offset, false);
    if (!header.isValid() || header.frameLength() <= 0)
        return false;
    file.seek(offset);
    return vbrHeaderIn(file.readBlock(unsigned(header.frameLength())));
}

namespace {

// The bytes of a file read in pieces of a bounded buffer: a stream of
// gigabytes is walked without mapping it (the helper's address space is
// bounded).
class PieceReader
{
public:
    // Pieces of pieceBytes; a reader of a few places (sparse) asks the
    // system to read no more than it asks for.
    PieceReader(const QString &fileName, qint64 pieceBytes, bool sparse)
        : m_file(fileName), m_pieceBytes(pieceBytes)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        m_size = m_file.size();
        if (sparse)
            ::posix_fadvise(m_file.handle(), 0, 0, POSIX_FADV_RANDOM);
    }
    bool isOpen() const { return m_file.isOpen(); }
    qint64 size() const { return m_size; }
    // The bytes from pos on, at least need of them where the file holds
    // them; null past the end.
    const uchar *at(qint64 pos, qint64 need)
    {
        if (pos < 0 || pos + need > m_size)
            return nullptr;
        if (pos < m_start || pos + need > m_start + m_buffer.size()) {
            m_buffer.resize(qsizetype(std::min(m_pieceBytes, m_size - pos)));
            const ssize_t got =
                ::pread(m_file.handle(), m_buffer.data(), size_t(m_buffer.size()), off_t(pos));
            m_buffer.resize(got > 0 ? qsizetype(got) : 0);
            m_start = pos;
            if (pos + need > m_start + m_buffer.size())
                return nullptr;
        }
        return reinterpret_cast<const uchar *>(m_buffer.constData()) + (pos - m_start);
    }

private:
    QFile m_file;
    qint64 m_pieceBytes;
    QByteArray m_buffer;
    qint64 m_start = 0;
    qint64 m_size = 0;
};

// A walk reads on in pieces of a megabyte; a look at a few frames at a
// place reads a few of them.
constexpr qint64 WalkPieceBytes = 1024 * 1024;
constexpr qint64 PlacePieceBytes = 16 * 1024;
// Streams from this size on are looked at in places before they are walked.
constexpr qint64 SampledStreamBytes = 1024 * 1024;

// The longest frame of any MPEG audio layer and rate (Layer II, 384
// kbit/s at 32 kHz, is 1728 bytes; MPEG 2.5 Layer III at 8 kHz 2880).
constexpr qint64 LongestMpegFrame = 2881;

// The frames of one stream as they follow one another: a frame of the
// stream stands at pos (a whole one), and past a damaged place the stream
// goes on where a frame stands that another frame follows (or the end).
class FrameFinder
{
public:
    explicit FrameFinder(PieceReader &reader) : m_reader(reader) {}
    int kind = -1;

    bool frameAt(qint64 pos, MpegFrame &frame)
    {
        const uchar *h = m_reader.at(pos, 4);
        if (!h)
            return false;
        frame = mpegFrame(h);
        return frame.length >= 4 && (kind < 0 || frame.kind == kind) &&
               pos + frame.length <= m_reader.size();
    }

    // The first place from pos on where a frame stands that another frame
    // of its stream follows, or the end; -1 for none up to limit.
    qint64 resync(qint64 pos, MpegFrame &frame, qint64 limit)
    {
        for (qint64 next = pos; next + 4 <= limit; ++next) {
            // With the next frame's header: a piece read here holds both.
            const uchar *h = m_reader.at(next, std::min(LongestMpegFrame + 4, limit - next));
            MpegFrame after;
            if (h && h[0] == 0xff && frameAt(next, frame) &&
                (next + frame.length == m_reader.size() || frameAt(next + frame.length, after)))
                return next;
        }
        return -1;
    }

private:
    PieceReader &m_reader;
};

} // namespace

MpegWalk walkMpegFrames(const QString &fileName, qint64 offset, qint64 budgetMs)
{
    MpegWalk walk;
    PieceReader reader(fileName, WalkPieceBytes, false);
    const qint64 size = reader.size();
    if (offset < 0 || !reader.isOpen() || offset + 4 > size)
        return walk;
    FrameFinder finder(reader);
    QElapsedTimer clock;
    clock.start();
    for (qint64 pos = offset; pos + 4 <= size;) {
        MpegFrame frame;
        if (!finder.frameAt(pos, frame)) {
            pos = finder.resync(pos + 1, frame, size);
            if (pos < 0)
                break;
        }
        finder.kind = frame.kind;
        walk.sampleRate = frame.sampleRate;
        ++walk.frames;
        walk.samples += frame.samples;
        walk.bytes += frame.length;
        pos += frame.length;
        // Looked at now and then: the clock costs more than a frame.
        if (budgetMs >= 0 && (walk.frames & 0xfff) == 0 && clock.elapsed() > budgetMs) {
            walk.complete = false;
            break;
        }
    }
    return walk;
}

bool mpegRatesDiffer(const QString &fileName, qint64 offset, qint64 end)
{
    PieceReader reader(fileName, PlacePieceBytes, true);
    end = std::min(end, reader.size());
    if (offset < 0 || !reader.isOpen() || offset + 4 > end)
        return false;
    FrameFinder finder(reader);
    MpegFrame frame;
    if (!finder.frameAt(offset, frame))
        return true;
    finder.kind = frame.kind;
    const qint32 rate = frame.bitrate;
    // A short stream is read whole at no more cost than a look at places
    // of it: it is walked.
    const qint64 span = end - offset;
    if (span < SampledStreamBytes)
        return true;
    // The first frames, then a few frames at each of places spread over
    // the stream, one every quarter megabyte and 32 at the most: a VBR
    // encoder changes the rate within a few frames, and a stream joined of
    // parts of different rates shows it at one of them.
    const int places = int(std::clamp<qint64>(span / (256 * 1024), 4, 32));
    constexpr int FramesEach = 8;
    for (int place = 0; place < places; ++place) {
        qint64 pos = offset + span * place / places;
        if (place > 0) {
            pos = finder.resync(pos, frame, std::min(end, pos + 8 * LongestMpegFrame));
            if (pos < 0)
                return true; // no frames there: the walk tells what stands there
        }
        for (int n = 0; n < FramesEach && finder.frameAt(pos, frame); ++n) {
            if (frame.bitrate != rate)
                return true;
            pos += frame.length;
        }
    }
    return false;
}

qint32 nextMpegFrameBitrate(const QString &fileName, qint64 offset)
{
    PieceReader reader(fileName, PlacePieceBytes, true);
    const uchar *h = reader.at(offset, 4);
    const MpegFrame header = h ? mpegFrame(h) : MpegFrame();
    if (header.length < 4)
        return 0;
    // Past a damaged header there, the first frame that another frame of
    // the stream follows (or the end).
    FrameFinder finder(reader);
    finder.kind = header.kind;
    const qint64 from = offset + header.length;
    MpegFrame frame;
    return finder.resync(from, frame, std::min(reader.size(), from + 3 * LongestMpegFrame)) >= 0
               ? frame.bitrate
               : 0;
}

namespace {

// The sample table box of an MP4 file's first audio track, or null.
TagLib::MP4::Atom *audioSampleTable(TagLib::File &file, TagLib::MP4::Atoms &atoms)
{
    TagLib::MP4::Atom *moov = atoms.find("moov");
    if (!moov)
        return nullptr;
    for (TagLib::MP4::Atom *trak : moov->findall("trak")) {
        TagLib::MP4::Atom *hdlr = trak->find("mdia", "hdlr");
        TagLib::MP4::Atom *stbl = trak->find("mdia", "minf", "stbl");
        if (!hdlr || !stbl)
            continue;
        file.seek(hdlr->offset);
        if (file.readBlock(hdlr->length).mid(16, 4) == TagLib::ByteVector("soun", 4))
            return stbl;
    }
    return nullptr;
}

} // namespace

qint32 mp4OpusChannels(TagLib::File &file)
{
    TagLib::MP4::Atoms atoms(&file);
    TagLib::MP4::Atom *stbl = audioSampleTable(file, atoms);
    TagLib::MP4::Atom *stsd = stbl ? stbl->find("stsd") : nullptr;
    if (!stsd)
        return 0;
    file.seek(stsd->offset);
    const TagLib::ByteVector data = file.readBlock(stsd->length);
    // The sample entry "Opus", in it the box "dOps": its version, then the
    // output channel count.
    const int entry = data.find("Opus");
    const int box = entry >= 0 ? data.find("dOps", unsigned(entry)) : -1;
    if (box < 0 || unsigned(box) + 6 > data.size())
        return 0;
    return static_cast<unsigned char>(data[box + 5]);
}

qint64 mp4AudioBytes(TagLib::File &file)
{
    TagLib::MP4::Atoms atoms(&file);
    TagLib::MP4::Atom *stbl = audioSampleTable(file, atoms);
    TagLib::MP4::Atom *stsz = stbl ? stbl->find("stsz") : nullptr;
    if (!stsz || stsz->length < 20)
        return 0;
    file.seek(stsz->offset);
    const TagLib::ByteVector data = file.readBlock(stsz->length);
    if (data.size() < 20)
        return 0;
    // Version and flags, one size for every sample (0: each its own), the
    // count of samples, their sizes.
    const qint64 each = data.toUInt(12U, true);
    const qint64 count = data.toUInt(16U, true);
    if (each > 0)
        return each * count;
    if (20 + count * 4 > qint64(data.size()))
        return 0;
    qint64 bytes = 0;
    for (qint64 i = 0; i < count; ++i)
        bytes += data.toUInt(unsigned(20 + i * 4), true);
    return bytes;
}

qint64 oggLastGranule(TagLib::Ogg::File &file)
{
    const TagLib::Ogg::PageHeader *last = file.lastPageHeader();
    return last && last->isValid() ? std::max<qint64>(last->absoluteGranularPosition(), 0) : 0;
}

} // namespace AudioAnalysis
