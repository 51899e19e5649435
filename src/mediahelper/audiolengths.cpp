#include "mediahelper/audiolengths.h"

#include <QFile>

#include <taglib/mp4atom.h>
#include <taglib/mpegheader.h>
#include <taglib/oggfile.h>
#include <taglib/oggpageheader.h>
#include <taglib/tfile.h>

#include <algorithm>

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
    const qint64 bitrate = qint64(bitrates[table][bitrateIndex]) * 1000;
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

qint32 nextMpegFrameBitrate(TagLib::File &file, long offset)
{
    const TagLib::MPEG::Header header(&file, offset, false);
    if (!header.isValid() || header.frameLength() <= 0)
        return 0;
    const TagLib::MPEG::Header next(&file, offset + header.frameLength(), false);
    return next.isValid() ? next.bitrate() : 0;
}

MpegWalk walkMpegFrames(const QString &fileName, qint64 offset)
{
    MpegWalk walk;
    QFile file(fileName);
    if (offset < 0 || !file.open(QIODevice::ReadOnly))
        return walk;
    const qint64 size = file.size();
    if (offset + 4 > size)
        return walk;
    const uchar *data = file.map(0, size);
    if (!data)
        return walk;
    int kind = -1;
    // Whether a frame of the stream stands at pos: a whole one.
    const auto frameAt = [&](qint64 pos, MpegFrame &frame) {
        if (pos + 4 > size)
            return false;
        frame = mpegFrame(data + pos);
        return frame.length >= 4 && (kind < 0 || frame.kind == kind) && pos + frame.length <= size;
    };
    for (qint64 pos = offset; pos + 4 <= size;) {
        MpegFrame frame;
        if (!frameAt(pos, frame)) {
            // Past a damaged place the stream goes on where a frame stands
            // that another frame follows (or the end).
            qint64 next = pos + 1;
            for (; next + 4 <= size; ++next) {
                MpegFrame after;
                if (data[next] == 0xff && frameAt(next, frame) &&
                    (next + frame.length == size || frameAt(next + frame.length, after)))
                    break;
            }
            if (next + 4 > size)
                break;
            pos = next;
        }
        kind = frame.kind;
        walk.sampleRate = frame.sampleRate;
        ++walk.frames;
        walk.samples += frame.samples;
        walk.bytes += frame.length;
        pos += frame.length;
    }
    file.unmap(const_cast<uchar *>(data));
    return walk;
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
