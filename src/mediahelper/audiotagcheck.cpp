#include "mediahelper/audiotagcheck.h"

#include "mediahelper/audiolengths.h"
#include "mediahelper/bytedigest.h"
#include "mediahelper/tagitems.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QtEndian>

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/generalencapsulatedobjectframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/popularimeterframe.h>
#include <taglib/privateframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/trueaudiofile.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unknownframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cstring>

namespace AudioTagCheck {

namespace {

// A file's bytes, read through a window: headers and tags by small reads
// near each other, the audio once from start to end.
class Source
{
public:
    explicit Source(const QString &path) : m_file(path)
    {
        m_ok = m_file.open(QIODevice::ReadOnly);
        m_size = m_ok ? m_file.size() : 0;
    }
    bool ok() const { return m_ok; }
    qint64 size() const { return m_size; }

    // Up to length bytes at pos, fewer at the file's end.
    QByteArray read(qint64 pos, qint64 length)
    {
        if (pos < 0 || pos >= m_size || length <= 0)
            return {};
        length = std::min(length, m_size - pos);
        if (!load(pos, length))
            return {};
        return m_window.mid(pos - m_start, length);
    }

    // length bytes at pos, valid up to the next call; nullptr where the
    // file has fewer.
    const uchar *peek(qint64 pos, qint64 length)
    {
        if (pos < 0 || length < 0 || pos + length > m_size || length > Window)
            return nullptr;
        if (!load(pos, length))
            return nullptr;
        return reinterpret_cast<const uchar *>(m_window.constData() + (pos - m_start));
    }

    // The first place at or after from where byte stands; -1: none. Goes
    // on in the window loaded, which a search that starts over and over
    // near the last one finds in place.
    qint64 find(uchar byte, qint64 from)
    {
        for (qint64 pos = std::max<qint64>(from, 0); pos < m_size;) {
            if (!(pos >= m_start && pos < m_start + m_window.size()) &&
                !load(pos, std::min<qint64>(Window, m_size - pos)))
                return -1;
            const char *data = m_window.constData() + (pos - m_start);
            const qint64 length = m_start + m_window.size() - pos;
            if (const void *hit = std::memchr(data, byte, size_t(length)))
                return pos + (static_cast<const char *>(hit) - data);
            pos += length;
        }
        return -1;
    }

    // Up to length bytes at pos into buffer, without the window; the
    // number read.
    qint64 readInto(qint64 pos, qint64 length, QByteArray &buffer)
    {
        length = std::min(length, m_size - pos);
        if (pos < 0 || length <= 0 || !m_file.seek(pos))
            return 0;
        buffer.resize(length);
        const qint64 got = m_file.read(buffer.data(), length);
        return std::max<qint64>(got, 0);
    }

    // The first place at or after from where pattern stands; -1: none.
    qint64 find(const QByteArray &pattern, qint64 from)
    {
        for (qint64 pos = std::max<qint64>(from, 0); pos + pattern.size() <= m_size;) {
            const qint64 length = std::min<qint64>(Window, m_size - pos);
            const QByteArray data = read(pos, length);
            const qsizetype hit = data.indexOf(pattern);
            if (hit >= 0)
                return pos + hit;
            if (pos + length >= m_size)
                return -1;
            pos += length - pattern.size() + 1;
        }
        return -1;
    }

private:
    // Headers are read in small windows; the audio passes in large reads
    // of its own (readInto()).
    static constexpr qint64 Window = 1 << 16;

    bool load(qint64 pos, qint64 length)
    {
        if (pos >= m_start && pos + length <= m_start + m_window.size())
            return true;
        if (!m_file.seek(pos))
            return false;
        m_window = m_file.read(std::max(length, Window));
        m_start = pos;
        return m_window.size() >= length;
    }

    QFile m_file;
    bool m_ok = false;
    qint64 m_size = 0;
    QByteArray m_window;
    qint64 m_start = 0;
};

quint32 be32(const uchar *p)
{
    return qFromBigEndian<quint32>(p);
}

quint32 le32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

quint32 syncSafe(const uchar *p)
{
    return (quint32(p[0] & 0x7f) << 21) | (quint32(p[1] & 0x7f) << 14) |
           (quint32(p[2] & 0x7f) << 7) | quint32(p[3] & 0x7f);
}

bool isSyncSafe(const uchar *p)
{
    return ((p[0] | p[1] | p[2] | p[3]) & 0x80) == 0;
}

// The size of an ID3v2.4 frame as TagLib reads it: syncsafe, or a plain
// number where some writers put one (a byte with its high bit set).
quint32 id3v24Size(const uchar *p)
{
    return isSyncSafe(p) ? syncSafe(p) : be32(p);
}

bool isFrameIdChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isFrameId(const char *id, int length)
{
    return std::all_of(id, id + length, isFrameIdChar);
}

bool allZero(const char *data, qsizetype length)
{
    return std::all_of(data, data + length, [](char c) { return c == 0; });
}

// ID3v2.3's whole-tag unsynchronisation taken out: each 0xFF 0x00 was 0xFF.
QByteArray resynchronised(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data.at(i));
        if (uchar(data.at(i)) == 0xff && i + 1 < data.size() && data.at(i + 1) == 0)
            ++i;
    }
    return out;
}

// Whether the zlib data of a compressed ID3v2 frame inflates (as TagLib
// inflates it, whatever size the frame states). A frame that does not
// would be saved empty.
bool inflates(const QByteArray &zlib, quint32 size)
{
    // A frame of more than this is none we keep in memory for a check.
    if (size == 0 || size > 64u * 1024 * 1024)
        return false;
    QByteArray withSize(4, '\0');
    qToBigEndian<quint32>(size, withSize.data());
    return !qUncompress(withSize + zlib).isEmpty();
}

// The ID3v2 tag's size with its header and footer; 0 where bytes hold no
// tag header.
qint64 id3v2TagSize(const uchar *header)
{
    if (std::memcmp(header, "ID3", 3) != 0 || header[3] < 2 || header[3] > 4 || header[4] == 0xff ||
        !isSyncSafe(header + 6))
        return 0;
    return 10 + qint64(syncSafe(header + 6)) + (header[3] == 4 && (header[5] & 0x10) ? 10 : 0);
}

// Where a frame stands in the padding of an ID3v2 tag's body that starts
// at from: a frame id (a capital first), a size that fits the tag; -1 for
// none.
qsizetype frameInPadding(const QByteArray &body, qsizetype from, int version)
{
    const int idLength = version == 2 ? 3 : 4;
    const int headerSize = version == 2 ? 6 : 10;
    const auto *data = reinterpret_cast<const uchar *>(body.constData());
    for (qsizetype pos = from; pos + headerSize <= body.size(); ++pos) {
        if (data[pos] < 'A' || data[pos] > 'Z' || !isFrameId(body.constData() + pos, idLength))
            continue;
        const uchar *size = data + pos + idLength;
        const qint64 length = version == 2   ? (qint64(size[0]) << 16) | (size[1] << 8) | size[2]
                              : version == 3 ? qint64(be32(size))
                                             : qint64(id3v24Size(size));
        if (length > 0 && pos + headerSize + length <= body.size())
            return pos;
    }
    return -1;
}

// What in an ID3v2 tag (its bytes from its header on, as many as the file
// has) TagLib's parse does not take in. Its save writes the frames it read
// and nothing more, and writes no extended header.
QString id3v2Problem(const QByteArray &tag, qint64 *paddingAt = nullptr)
{
    const auto problem = [](const QString &what) { return QStringLiteral("ID3v2: ") + what; };
    const auto *head = reinterpret_cast<const uchar *>(tag.constData());
    if (tag.size() < 10 || id3v2TagSize(head) == 0)
        return problem(QStringLiteral("invalid header"));
    const int version = head[3];
    const quint32 declared = syncSafe(head + 6);
    if (qint64(declared) + 10 > tag.size())
        return problem(QStringLiteral("its size reaches past the file"));
    QByteArray body = tag.mid(10, declared);
    const uchar flags = head[5];
    if (version == 2 && (flags & 0x40))
        return problem(QStringLiteral("compressed tag"));
    if (version >= 3 && (flags & 0x40))
        return problem(QStringLiteral("extended header"));
    if (version <= 3 && (flags & 0x80))
        body = resynchronised(body);
    const int idLength = version == 2 ? 3 : 4;
    const int headerSize = version == 2 ? 6 : 10;
    const auto *data = reinterpret_cast<const uchar *>(body.constData());
    const qsizetype end = body.size();
    // A frame's size as TagLib reads it.
    const auto sizeAt = [&](qsizetype pos) {
        const uchar *frame = data + pos;
        if (version == 2)
            return (quint32(frame[3]) << 16) | (quint32(frame[4]) << 8) | frame[5];
        if (version == 3)
            return be32(frame + 4);
        // Some writers put plain sizes into ID3v2.4 frames; TagLib takes the
        // plain one where only it leads to a next frame.
        const auto nextIsFrame = [&](quint32 s) {
            const qsizetype next = pos + 10 + qsizetype(s);
            return next + 4 <= end && isFrameId(body.constData() + next, 4);
        };
        const quint32 size = id3v24Size(frame + 4);
        return size > 127 && !nextIsFrame(size) && nextIsFrame(be32(frame + 4)) ? be32(frame + 4)
                                                                                : size;
    };
    for (qsizetype pos = 0; pos < end;) {
        if (data[pos] == 0 || pos + headerSize > end ||
            !isFrameId(body.constData() + pos, idLength) || sizeAt(pos) == 0) {
            // The padding: TagLib's parse ends at its first zero byte, or at
            // bytes that are no frame's header or an empty frame, as other
            // readers' do, and its save writes it anew. Bytes a writer left
            // in it are lost to no reader, but for a frame standing there.
            const qsizetype frame = frameInPadding(body, pos, version);
            if (frame >= 0)
                return problem(QStringLiteral("a frame in the padding at byte %1").arg(frame + 10));
            // Where the padding stands in the tag's bytes (taken out of a
            // tag of unsynchronised bytes, it stands elsewhere).
            if (paddingAt && !(version <= 3 && (flags & 0x80)))
                *paddingAt = 10 + pos;
            break;
        }
        const QString id = QString::fromLatin1(body.constData() + pos, idLength);
        const uchar *frame = data + pos;
        const quint32 size = sizeAt(pos);
        if (pos + headerSize + qsizetype(size) > end)
            return problem(QStringLiteral("frame %1 reaches past the tag").arg(id));
        const QByteArray content = body.mid(pos + headerSize, size);
        const auto *fields = reinterpret_cast<const uchar *>(content.constData());
        if (version == 3) {
            // Its format flags: compression, encryption, grouping.
            const uchar frameFlags = frame[9];
            if (frameFlags & 0x40)
                return problem(QStringLiteral("encrypted frame %1").arg(id));
            // TagLib reads a group mark as the frame's first byte of data.
            if (frameFlags & 0x20)
                return problem(QStringLiteral("grouped frame %1").arg(id));
            if (frameFlags & 0x80) {
                if (content.size() <= 4 || !inflates(content.mid(4), be32(fields)))
                    return problem(
                        QStringLiteral("compressed frame %1 that does not inflate").arg(id));
            }
        } else if (version == 4) {
            // Its format flags: grouping, compression, encryption,
            // unsynchronisation, data-length indicator.
            const uchar frameFlags = frame[9];
            const bool unsynchronised = (frameFlags & 0x02) || (flags & 0x80);
            if (frameFlags & 0x04)
                return problem(QStringLiteral("encrypted frame %1").arg(id));
            if (frameFlags & 0x40)
                return problem(QStringLiteral("grouped frame %1").arg(id));
            // A data length with no room for it ends TagLib's parse there.
            if ((frameFlags & 0x01) && content.size() <= 4)
                return problem(QStringLiteral("frame %1 without room for its data length").arg(id));
            if (frameFlags & 0x08) {
                if (!(frameFlags & 0x01))
                    return problem(
                        QStringLiteral("compressed frame %1 without its length").arg(id));
                QByteArray zlib = content.mid(4);
                if (unsynchronised)
                    zlib = resynchronised(zlib);
                if (!inflates(zlib, syncSafe(fields)))
                    return problem(
                        QStringLiteral("compressed frame %1 that does not inflate").arg(id));
            } else if (frameFlags & 0x01) {
                // TagLib takes as many bytes as the data length says: fewer
                // cut the frame, more read into the frames behind it (but
                // for an unsynchronised frame, which is read apart).
                const QByteArray stored =
                    unsynchronised ? resynchronised(content.mid(4)) : content.mid(4);
                const qint64 stated = syncSafe(fields);
                if (stated < stored.size() || (stated > stored.size() && !unsynchronised))
                    return problem(QStringLiteral("frame %1 of a wrong data length").arg(id));
            }
        }
        pos += headerSize + qsizetype(size);
    }
    return {};
}

qint64 mpegFrameLength(const uchar *h, int &kind);

// Whether MPEG frames start in the padding of an ID3v2 tag (from its
// start up to the tag's end) and go on behind it: a tag said longer than
// it is, whose save would drop the audio it claims. Two frames in a row
// tell them from junk a writer left in the padding.
bool mpegRunCrosses(Source &source, qint64 start, qint64 tagEnd)
{
    for (qint64 pos = source.find(uchar(0xff), start); pos >= 0 && pos < tagEnd;
         pos = source.find(uchar(0xff), pos + 1)) {
        int kind = 0, next = 0;
        const uchar *h = source.peek(pos, 6);
        const qint64 length = h ? mpegFrameLength(h, kind) : 0;
        if (length == 0)
            continue;
        const uchar *second = source.peek(pos + length, 6);
        const qint64 secondLength = second ? mpegFrameLength(second, next) : 0;
        if (secondLength > 0 && next == kind && pos + length + secondLength > tagEnd)
            return true;
    }
    return false;
}

// An ID3v2 tag at pos of the file: its problem, and a second tag right
// behind it, which TagLib skips and its save drops.
QString id3v2ProblemAt(Source &source, qint64 pos, qint64 end)
{
    const uchar *head = source.peek(pos, 10);
    const qint64 size = head ? id3v2TagSize(head) : 0;
    if (size == 0)
        return QStringLiteral("ID3v2: invalid header");
    qint64 padding = -1;
    const QString problem = id3v2Problem(source.read(pos, std::min(size, end - pos)), &padding);
    if (!problem.isEmpty())
        return problem;
    if (padding >= 0 && mpegRunCrosses(source, pos + padding, pos + size))
        return QStringLiteral("ID3v2: its size reaches into the audio");
    const uchar *next = pos + size + 10 <= end ? source.peek(pos + size, 10) : nullptr;
    if (next && id3v2TagSize(next) > 0)
        return QStringLiteral("ID3v2: a second tag follows the first");
    return {};
}

// What of a Vorbis comment TagLib's parse does not take in: fields beyond
// the lengths or the count it states, fields without a name.
enum class CommentEnd {
    Exact,   // FLAC, Speex, Ogg FLAC: the comment fills its block (zero bytes may follow)
    Framing, // Vorbis: a framing bit follows
    Opus,    // Opus: padding may follow, or data TagLib drops
};

QString vorbisCommentProblem(const QByteArray &block, CommentEnd ending)
{
    const auto problem = [](const QString &what) {
        return QStringLiteral("Vorbis comment: ") + what;
    };
    const auto *data = reinterpret_cast<const uchar *>(block.constData());
    const qint64 end = block.size();
    if (end < 8)
        return problem(QStringLiteral("too short"));
    qint64 pos = 4 + qint64(le32(data));
    if (pos + 4 > end)
        return problem(QStringLiteral("the vendor's length reaches past the block"));
    const quint32 count = le32(data + pos);
    pos += 4;
    for (quint32 n = 0; n < count; ++n) {
        if (pos + 4 > end)
            return problem(QStringLiteral("%1 fields stated, %2 there").arg(count).arg(n));
        const qint64 length = le32(data + pos);
        pos += 4;
        if (pos + length > end)
            return problem(QStringLiteral("field %1 reaches past the block").arg(n + 1));
        const QByteArray field = block.mid(pos, length);
        const qsizetype equals = field.indexOf('=');
        if (equals <= 0)
            return problem(QStringLiteral("field %1 has no name").arg(n + 1));
        for (qsizetype i = 0; i < equals; ++i)
            if (field.at(i) < 0x20 || field.at(i) > 0x7d)
                return problem(QStringLiteral("field %1 has an invalid name").arg(n + 1));
        pos += length;
    }
    const qint64 rest = end - pos;
    switch (ending) {
    case CommentEnd::Exact:
        if (!allZero(block.constData() + pos, rest))
            return problem(QStringLiteral("%1 bytes after its fields").arg(rest));
        break;
    case CommentEnd::Framing:
        if (rest < 1 || !(data[pos] & 1) || !allZero(block.constData() + pos + 1, rest - 1))
            return problem(QStringLiteral("%1 bytes after its fields").arg(rest));
        break;
    case CommentEnd::Opus:
        if (rest > 0 && (data[pos] & 1))
            return problem(QStringLiteral("%1 bytes of data after its fields").arg(rest));
        break;
    }
    return {};
}

// The CRC-8 of a FLAC frame header (polynomial 0x07).
quint8 crc8(const uchar *data, qsizetype length)
{
    quint8 crc = 0;
    for (qsizetype i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = quint8((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// Whether a FLAC frame header stands at pos: its sync code, no reserved
// codes, its CRC-8; first: it is the stream's first frame (number 0).
bool isFlacFrame(Source &source, qint64 pos, bool first)
{
    QByteArray bytes = source.read(pos, 16);
    if (bytes.size() < 6)
        return false;
    bytes.append(QByteArray(16 - bytes.size(), '\0'));
    const auto *h = reinterpret_cast<const uchar *>(bytes.constData());
    if (h[0] != 0xff || (h[1] & 0xfe) != 0xf8)
        return false;
    const int blockCode = h[2] >> 4;
    const int rateCode = h[2] & 0x0f;
    const int channels = h[3] >> 4;
    const int sampleSize = (h[3] >> 1) & 7;
    if (blockCode == 0 || rateCode == 15 || channels > 10 || sampleSize == 3 || (h[3] & 1))
        return false;
    qsizetype n = 4;
    // The frame's or sample's number, UTF-8 coded.
    const uchar lead = h[n];
    int extra = 0;
    if (lead < 0x80)
        extra = 0;
    else if ((lead & 0xe0) == 0xc0)
        extra = 1;
    else if ((lead & 0xf0) == 0xe0)
        extra = 2;
    else if ((lead & 0xf8) == 0xf0)
        extra = 3;
    else if ((lead & 0xfc) == 0xf8)
        extra = 4;
    else if ((lead & 0xfe) == 0xfc)
        extra = 5;
    else if (lead == 0xfe)
        extra = 6;
    else
        return false;
    if (first && lead != 0)
        return false;
    ++n;
    for (int i = 0; i < extra; ++i, ++n)
        if ((h[n] & 0xc0) != 0x80)
            return false;
    n += blockCode == 6 ? 1 : blockCode == 7 ? 2 : 0;
    n += rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14) ? 2 : 0;
    return n < 16 && crc8(h, n) == h[n];
}

// Where a FLAC stream's metadata starts ("fLaC"), behind an ID3v2 tag some
// writers put in front; -1: none.
qint64 flacStart(Source &source)
{
    qint64 pos = 0;
    const uchar *head = source.peek(0, 10);
    if (head && id3v2TagSize(head) > 0)
        pos = id3v2TagSize(head);
    const uchar *magic = source.peek(pos, 4);
    return magic && std::memcmp(magic, "fLaC", 4) == 0 ? pos : -1;
}

// Where the first frame of a FLAC stream whose metadata starts at start
// stands, found by its sync code and its header's CRC wherever the blocks
// say they end; -1: none.
qint64 firstFlacFrame(Source &source, qint64 start)
{
    for (qint64 pos = source.find(uchar(0xff), start + 4); pos >= 0;
         pos = source.find(uchar(0xff), pos + 1))
        if (isFlacFrame(source, pos, true))
            return pos;
    return -1;
}

QString flacProblem(Source &source, qint64 start)
{
    qint64 pos = start + 4;
    int comments = 0;
    for (bool last = false; !last;) {
        const uchar *h = source.peek(pos, 4);
        if (!h)
            return QStringLiteral("FLAC: a metadata block reaches past the file");
        last = h[0] & 0x80;
        const int type = h[0] & 0x7f;
        const qint64 length = (qint64(h[1]) << 16) | (qint64(h[2]) << 8) | h[3];
        if (type == 127)
            return QStringLiteral("FLAC: invalid metadata block");
        if (pos + 4 + length > source.size())
            return QStringLiteral("FLAC: a metadata block reaches past the file");
        if (type == 4) {
            if (++comments > 1)
                return QStringLiteral("FLAC: a second Vorbis comment");
            const QString problem =
                vorbisCommentProblem(source.read(pos + 4, length), CommentEnd::Exact);
            if (!problem.isEmpty())
                return QStringLiteral("FLAC: ") + problem;
        }
        pos += 4 + length;
    }
    // The audio starts behind the last block: a block that claims some of
    // it would have the save cut the first frame. Bytes of no block between
    // the two (a writer of shorter metadata leaves them) stay as they are:
    // the save rewrites the blocks alone.
    if (pos < source.size() && !isFlacFrame(source, pos, false)) {
        const qint64 frame = firstFlacFrame(source, start);
        if (frame >= 0 && frame < pos)
            return QStringLiteral("FLAC: a metadata block reaches into the audio");
    }
    return {};
}

// An APE tag at the file's end (in front of an ID3v1 tag): where its items
// start, or where its header starts when it has one; -1 without a tag.
// problem tells what in it TagLib's parse does not take in.
qint64 apeTagStart(Source &source, qint64 end, QString *problem)
{
    const uchar *footer = end >= 32 ? source.peek(end - 32, 32) : nullptr;
    if (!footer || std::memcmp(footer, "APETAGEX", 8) != 0)
        return -1;
    const qint64 size = le32(footer + 12);
    const quint32 count = le32(footer + 16);
    const quint32 flags = le32(footer + 20);
    const qint64 footerAt = end - 32;
    const qint64 itemsAt = end - size;
    const auto fail = [&](const QString &what) {
        if (problem)
            *problem = QStringLiteral("APE: ") + what;
        return qint64(-1);
    };
    if (size < 32 || itemsAt < 0)
        return fail(QStringLiteral("its size reaches past the file"));
    const bool hasHeader = flags & 0x80000000u;
    if (hasHeader) {
        const uchar *header = itemsAt >= 32 ? source.peek(itemsAt - 32, 32) : nullptr;
        if (!header || std::memcmp(header, "APETAGEX", 8) != 0 || le32(header + 12) != size)
            return fail(QStringLiteral("its size does not lead to its header"));
    }
    const QByteArray items = source.read(itemsAt, footerAt - itemsAt);
    const auto *data = reinterpret_cast<const uchar *>(items.constData());
    qint64 pos = 0;
    for (quint32 n = 0; n < count; ++n) {
        if (pos + 9 > items.size())
            return fail(QStringLiteral("%1 items stated, %2 there").arg(count).arg(n));
        const qint64 valueSize = le32(data + pos);
        qint64 keyEnd = pos + 8;
        while (keyEnd < items.size() && items.at(keyEnd) != 0) {
            if (items.at(keyEnd) < 0x20 || items.at(keyEnd) > 0x7e)
                return fail(QStringLiteral("item %1 has an invalid key").arg(n + 1));
            ++keyEnd;
        }
        const qint64 keyLength = keyEnd - pos - 8;
        if (keyEnd >= items.size() || keyLength < 2 || keyLength > 255)
            return fail(QStringLiteral("item %1 has an invalid key").arg(n + 1));
        if (keyEnd + 1 + valueSize > items.size())
            return fail(QStringLiteral("item %1 reaches past the tag").arg(n + 1));
        pos = keyEnd + 1 + valueSize;
    }
    if (pos != items.size())
        return fail(QStringLiteral("%1 bytes beside its items").arg(items.size() - pos));
    return hasHeader ? itemsAt - 32 : itemsAt;
}

// The end of a file's audio in front of the tags at its end: an ID3v1 tag,
// an APE tag.
qint64 trailingTagsStart(Source &source, QString *problem = nullptr)
{
    qint64 end = source.size();
    const uchar *v1 = end >= 128 ? source.peek(end - 128, 3) : nullptr;
    if (v1 && std::memcmp(v1, "TAG", 3) == 0)
        end -= 128;
    const qint64 ape = apeTagStart(source, end, problem);
    return ape >= 0 ? ape : end;
}

// The chunks of a RIFF (little-endian sizes) or IFF (big-endian) file.
struct Chunk
{
    QByteArray id;
    qint64 offset = 0; // of its body
    qint64 size = 0;   // of its body, cut at the file's end
    QByteArray form;   // the first four bytes of a LIST's body
};

// Walks the chunks; false where they do not hold together (a chunk id of
// no letters, a chunk past the file's end but for the audio's) before the
// audio's chunk: bytes of no chunk behind it (some writers leave them) are
// left out, as TagLib leaves them.
bool chunksOf(Source &source, bool bigEndian, QList<Chunk> &chunks)
{
    const qint64 end = source.size();
    bool audio = false;
    for (qint64 pos = 12; pos + 8 <= end;) {
        const uchar *h = source.peek(pos, 8);
        if (!h)
            return audio;
        for (int i = 0; i < 4; ++i)
            if (h[i] < 0x20 || h[i] > 0x7e)
                return audio;
        Chunk chunk;
        chunk.id = QByteArray(reinterpret_cast<const char *>(h), 4);
        const qint64 size = bigEndian ? be32(h + 4) : le32(h + 4);
        chunk.offset = pos + 8;
        chunk.size = std::min(size, end - chunk.offset);
        if (chunk.id == "LIST" && chunk.size >= 4)
            chunk.form = source.read(chunk.offset, 4);
        chunks << chunk;
        audio = audio || chunk.id == "data" || chunk.id == "SSND";
        // A recording cut short; a tag's chunk past the end is one TagLib
        // reads in part.
        if (chunk.size < size)
            return audio && chunk.id != "LIST" && chunk.id != "ID3 " && chunk.id != "id3 ";
        pos = chunk.offset + size + (size & 1);
    }
    return true;
}

bool isId3Chunk(const QByteArray &id)
{
    return id == "ID3 " || id == "id3 ";
}

// What of a RIFF INFO list TagLib does not take in: a field past its end,
// a field twice (the last one read wins).
QString infoProblem(const QByteArray &list)
{
    QList<QByteArray> seen;
    const auto *data = reinterpret_cast<const uchar *>(list.constData());
    qint64 pos = 4;
    while (pos + 8 <= list.size()) {
        const QByteArray id = list.mid(pos, 4);
        if (!std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7e; }))
            return QStringLiteral("INFO: invalid field id");
        const qint64 size = le32(data + pos + 4);
        if (pos + 8 + size > list.size())
            return QStringLiteral("INFO: field %1 reaches past the list")
                .arg(QString::fromLatin1(id));
        if (seen.contains(id))
            return QStringLiteral("INFO: field %1 twice").arg(QString::fromLatin1(id));
        seen << id;
        pos += 8 + size + (size & 1);
    }
    if (pos < list.size() && !allZero(list.constData() + pos, list.size() - pos))
        return QStringLiteral("INFO: data after its fields");
    return {};
}

QString riffProblem(Source &source, bool bigEndian)
{
    QList<Chunk> chunks;
    const QString kind = bigEndian ? QStringLiteral("AIFF") : QStringLiteral("WAV");
    if (!chunksOf(source, bigEndian, chunks))
        return kind + QStringLiteral(": its chunks do not hold together");
    int infos = 0;
    int id3s = 0;
    for (const Chunk &chunk : chunks) {
        if (!bigEndian && chunk.id == "LIST" && chunk.form == "INFO") {
            if (++infos > 1)
                return kind + QStringLiteral(": a second INFO list");
            const QString problem = infoProblem(source.read(chunk.offset, chunk.size));
            if (!problem.isEmpty())
                return kind + QStringLiteral(": ") + problem;
        } else if (isId3Chunk(chunk.id)) {
            if (++id3s > 1)
                return kind + QStringLiteral(": a second ID3 chunk");
            const QString problem = id3v2ProblemAt(source, chunk.offset, chunk.offset + chunk.size);
            if (!problem.isEmpty())
                return kind + QStringLiteral(": ") + problem;
        }
    }
    return {};
}

const QByteArray &asfHeaderGuid()
{
    static const QByteArray guid = QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C");
    return guid;
}

const QByteArray &asfDataGuid()
{
    static const QByteArray guid = QByteArray::fromHex("3626B2758E66CF11A6D900AA0062CE6C");
    return guid;
}

QString asfProblem(Source &source)
{
    const QByteArray head = source.read(0, 30);
    const qint64 headerSize = qFromLittleEndian<qint64>(head.constData() + 16);
    const quint32 objects = qFromLittleEndian<quint32>(head.constData() + 24);
    if (headerSize < 30 || headerSize > source.size())
        return QStringLiteral("WMA: its header's size reaches past the file");
    static const QByteArray descriptions[] = {
        QByteArray::fromHex("3326B2758E66CF11A6D900AA0062CE6C"),  // content description
        QByteArray::fromHex("40A4D0D207E3D21197F000A0C95EA850")}; // extended content description
    int found[2] = {0, 0};
    qint64 pos = 30;
    for (quint32 n = 0; n < objects; ++n) {
        const QByteArray object = source.read(pos, 24);
        const qint64 size =
            object.size() == 24 ? qFromLittleEndian<qint64>(object.constData() + 16) : 0;
        if (size < 24 || pos + size > headerSize)
            return QStringLiteral("WMA: its header's objects do not hold together");
        for (int i = 0; i < 2; ++i)
            if (object.startsWith(descriptions[i]) && ++found[i] > 1)
                return QStringLiteral("WMA: a second description");
        pos += size;
    }
    if (pos != headerSize)
        return QStringLiteral("WMA: its header's objects do not fill it");
    if (headerSize < source.size() && source.read(headerSize, 16) != asfDataGuid())
        return QStringLiteral("WMA: its header does not end at its audio");
    return {};
}

QString mp4ItemProblem(Source &source, qint64 start, qint64 end, bool freeform);

// What of an MP4 file's boxes TagLib's parse does not take in: a box past
// its parent's end, items of the tag holding other than data.
QString mp4BoxesProblem(Source &source, qint64 start, qint64 end, int depth, bool items)
{
    static const QByteArray containers[] = {"moov", "udta", "meta", "ilst",
                                            "trak", "mdia", "minf", "stbl"};
    if (depth > 8)
        return {};
    for (qint64 pos = start; pos < end;) {
        // A few bytes at the end of a box: a terminator of zeros some
        // writers put there; at the file's end, what TagLib leaves alone.
        if (pos + 8 > end) {
            const QByteArray rest = source.read(pos, end - pos);
            if (depth == 0 || allZero(rest.constData(), rest.size()))
                break;
            return QStringLiteral("MP4: bytes beside the boxes at byte %1").arg(pos);
        }
        const uchar *h = source.peek(pos, 16);
        if (!h && pos + 8 <= source.size())
            h = source.peek(pos, 8);
        if (!h)
            return QStringLiteral("MP4: a box reaches past the file");
        qint64 size = be32(h);
        qint64 headerSize = 8;
        if (size == 1) {
            if (pos + 16 > end)
                return QStringLiteral("MP4: a box reaches past its parent");
            size = qint64(qFromBigEndian<quint64>(h + 8) & 0x7fffffffffffffffULL);
            headerSize = 16;
        } else if (size == 0 && depth == 0) {
            size = end - pos;
        }
        const QByteArray type(reinterpret_cast<const char *>(h + 4), 4);
        // The last box of a file cut short: its audio, which no tag write
        // touches.
        if (depth == 0 && type == "mdat" && size >= headerSize && pos + size > end)
            break;
        if (size < headerSize || pos + size > end)
            return QStringLiteral("MP4: box %1 reaches past its parent")
                .arg(QString::fromLatin1(type));
        if (items) {
            // An item of the tag: data boxes, a freeform one's name first.
            const QString problem =
                mp4ItemProblem(source, pos + headerSize, pos + size, type == "----");
            if (!problem.isEmpty())
                return problem;
        } else if (std::find(std::begin(containers), std::end(containers), type) !=
                   std::end(containers)) {
            qint64 inner = pos + headerSize;
            // A "meta" box has a version and flags first (but from some
            // writers, where a box follows at once).
            if (type == "meta") {
                const uchar *next = source.peek(inner + 4, 4);
                if (!(next && std::memcmp(next, "hdlr", 4) == 0))
                    inner += 4;
            }
            const QString problem =
                mp4BoxesProblem(source, inner, pos + size, depth + 1, type == "ilst");
            if (!problem.isEmpty())
                return problem;
        }
        pos += size;
    }
    return {};
}

QString mp4ItemProblem(Source &source, qint64 start, qint64 end, bool freeform)
{
    int n = 0;
    for (qint64 pos = start; pos < end; ++n) {
        const uchar *h = pos + 8 <= end ? source.peek(pos, 8) : nullptr;
        if (!h)
            return QStringLiteral("MP4: bytes beside an item's data");
        const qint64 size = be32(h);
        const bool named =
            freeform && n < 2 &&
            (std::memcmp(h + 4, "mean", 4) == 0 || std::memcmp(h + 4, "name", 4) == 0);
        if (size < (named ? 12 : 16) || pos + size > end)
            return QStringLiteral("MP4: an item's data reaches past the item");
        if (!named && std::memcmp(h + 4, "data", 4) != 0)
            return QStringLiteral("MP4: an item holds a box other than data");
        pos += size;
    }
    return {};
}

// An Ogg page's header.
struct OggPage
{
    quint32 serial = 0;
    bool continued = false;
    QByteArray laces;
    qint64 body = 0; // where its body starts
    qint64 bodySize = 0;
};

bool oggPageAt(Source &source, qint64 pos, OggPage &page)
{
    const uchar *h = source.peek(pos, 27);
    if (!h || std::memcmp(h, "OggS", 4) != 0 || h[4] != 0)
        return false;
    page.serial = le32(h + 14);
    page.continued = h[5] & 1;
    const int segments = h[26];
    page.laces = source.read(pos + 27, segments);
    if (page.laces.size() != segments)
        return false;
    page.body = pos + 27 + segments;
    page.bodySize = 0;
    for (char lace : page.laces)
        page.bodySize += uchar(lace);
    return page.body + page.bodySize <= source.size();
}

// Goes through an Ogg file's packets, segment by segment: segment(serial,
// the packet's number in its stream, the segment's offset and length, it
// starts its packet) returns false to stop. A stretch that is no page is
// skipped to the next page, as players do.
template <typename Segment> void walkOgg(Source &source, Segment &&segment)
{
    QHash<quint32, qint64> packets; // the number of the packet under way
    QHash<quint32, bool> open;      // a packet goes on into the next page
    for (qint64 pos = 0; pos + 27 <= source.size();) {
        OggPage page;
        if (!oggPageAt(source, pos, page)) {
            const qint64 next = source.find(QByteArrayLiteral("OggS"), pos + 1);
            if (next < 0)
                return;
            pos = next;
            continue;
        }
        qint64 &number = packets[page.serial];
        bool &going = open[page.serial];
        if (going && !page.continued) {
            ++number; // a packet that ended without its last segment
            going = false;
        }
        qint64 at = page.body;
        for (char lace : page.laces) {
            const int length = uchar(lace);
            if (!segment(page.serial, number, !going, at, qint64(length)))
                return;
            at += length;
            going = length == 255;
            if (!going)
                ++number;
        }
        pos = page.body + page.bodySize;
    }
}

// The kinds of Ogg streams with a comment TagLib writes.
enum class OggKind { Other, Vorbis, Opus, Speex, Flac };

OggKind oggKindOf(const QByteArray &firstPacket)
{
    if (firstPacket.startsWith("\x01vorbis"))
        return OggKind::Vorbis;
    if (firstPacket.startsWith("OpusHead"))
        return OggKind::Opus;
    if (firstPacket.startsWith("Speex   "))
        return OggKind::Speex;
    if (firstPacket.startsWith("\x7f"
                               "FLAC"))
        return OggKind::Flac;
    return OggKind::Other;
}

// Whether a header packet of an Ogg stream is its comment, from its first
// bytes.
bool isOggComment(OggKind kind, qint64 number, const QByteArray &start)
{
    switch (kind) {
    case OggKind::Vorbis:
        return number == 1 && start.startsWith("\x03vorbis");
    case OggKind::Opus:
        return number == 1 && start.startsWith("OpusTags");
    case OggKind::Speex:
        return number == 1;
    case OggKind::Flac:
        return number >= 1 && number <= 16 && !start.isEmpty() && (uchar(start.at(0)) & 0x7f) == 4;
    case OggKind::Other:
        break;
    }
    return false;
}

// The first stream's first packets, up to its comment, each whole (a
// comment with pictures may run over many pages).
QString oggProblem(Source &source)
{
    constexpr qint64 MaxComment = 64LL * 1024 * 1024;
    QList<QByteArray> packets;
    bool first = true;
    quint32 stream = 0;
    OggKind kind = OggKind::Other;
    QString problem;
    walkOgg(source, [&](quint32 serial, qint64 number, bool starts, qint64 at, qint64 length) {
        if (first) {
            stream = serial;
            first = false;
        }
        if (serial != stream)
            return true;
        if (number >= 17)
            return false;
        if (starts)
            packets << QByteArray();
        if (packets.isEmpty() || packets.last().size() + length > MaxComment)
            return false;
        packets.last() += source.read(at, length);
        if (number == 0 && length < 255)
            kind = oggKindOf(packets.first());
        if (length < 255 && number >= 1 && isOggComment(kind, number, packets.last())) {
            const QByteArray &packet = packets.last();
            switch (kind) {
            case OggKind::Vorbis:
                problem = vorbisCommentProblem(packet.mid(7), CommentEnd::Framing);
                break;
            case OggKind::Opus:
                problem = vorbisCommentProblem(packet.mid(8), CommentEnd::Opus);
                break;
            case OggKind::Speex:
                problem = vorbisCommentProblem(packet, CommentEnd::Exact);
                break;
            case OggKind::Flac:
                problem = vorbisCommentProblem(packet.mid(4), CommentEnd::Exact);
                break;
            case OggKind::Other:
                break;
            }
            if (!problem.isEmpty())
                problem = QStringLiteral("Ogg: ") + problem;
            return false;
        }
        return kind != OggKind::Other || number == 0;
    });
    return problem;
}

enum class Format { Unknown, Mpeg, Flac, Ogg, Asf, Mp4, Wav, Aiff, TagsAtEnd };

bool isMp4BoxType(const uchar *type)
{
    static const char *const types[] = {"ftyp", "moov", "mdat", "free", "skip", "wide"};
    return std::any_of(std::begin(types), std::end(types),
                       [type](const char *t) { return std::memcmp(type, t, 4) == 0; });
}

// The magic codes of formats whose tags stand at their end only (and an
// ID3v2 tag in front of a True Audio stream).
qint64 tagsAtEndStart(Source &source)
{
    qint64 pos = 0;
    const uchar *head = source.peek(0, 10);
    if (head && id3v2TagSize(head) > 0)
        pos = id3v2TagSize(head);
    const uchar *magic = source.peek(pos, 4);
    if (!magic)
        return -1;
    for (const char *code : {"MAC ", "MPCK", "MP+", "wvpk", "TTA1"})
        if (std::memcmp(magic, code, std::strlen(code)) == 0)
            return pos;
    return -1;
}

Format formatOf(Source &source)
{
    const uchar *h = source.peek(0, 16);
    if (!h)
        return Format::Unknown;
    if (std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0)
        return Format::Wav;
    if (std::memcmp(h, "FORM", 4) == 0 &&
        (std::memcmp(h + 8, "AIFF", 4) == 0 || std::memcmp(h + 8, "AIFC", 4) == 0))
        return Format::Aiff;
    if (QByteArray(reinterpret_cast<const char *>(h), 16) == asfHeaderGuid())
        return Format::Asf;
    if (std::memcmp(h, "OggS", 4) == 0)
        return Format::Ogg;
    if (isMp4BoxType(h + 4))
        return Format::Mp4;
    if (flacStart(source) >= 0)
        return Format::Flac;
    if (tagsAtEndStart(source) >= 0)
        return Format::TagsAtEnd;
    return Format::Mpeg;
}

// The digest of the audio's bytes (see ByteDigest), read from a source.
class Digest
{
public:
    void add(const char *data, qsizetype length) { m_digest.add(data, length); }

    void add(Source &source, qint64 pos, qint64 length)
    {
        // The audio passes in reads of a megabyte.
        while (length > 0) {
            const qint64 got = source.readInto(pos, std::min<qint64>(length, 1 << 20), m_read);
            if (got <= 0)
                return;
            add(m_read.constData(), qsizetype(got));
            pos += got;
            length -= got;
        }
    }

    Payload result(bool found) const
    {
        Payload payload;
        payload.found = found;
        payload.bytes = m_digest.bytes();
        payload.digest = m_digest.result();
        return payload;
    }

private:
    ByteDigest m_digest;
    QByteArray m_read;
};

// The length of an MPEG audio or ADTS frame whose header stands at h; 0:
// none. kind tells frames of one stream from others.
qint64 mpegFrameLength(const uchar *h, int &kind)
{
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0)
        return 0;
    const int layer = (h[1] >> 1) & 3; // 0: ADTS (with version bits 2 or 3), 1: III, 2: II, 3: I
    if (layer == 0) {
        if ((h[1] & 0xf6) != 0xf0 || ((h[2] >> 2) & 0x0f) > 12)
            return 0;
        kind = 0x1000 | (h[2] & 0xfc);
        const qint64 length = (qint64(h[3] & 3) << 11) | (qint64(h[4]) << 3) | (h[5] >> 5);
        return length >= 7 ? length : 0;
    }
    const AudioAnalysis::MpegFrame frame = AudioAnalysis::mpegFrame(h);
    if (frame.length > 0)
        kind = frame.kind;
    return frame.length;
}

// The MPEG (or ADTS) frames of a file in front of the tags at its end:
// each run of at least three frames of one stream, each following the
// last, or ending where those tags start (its last frame may be cut short
// there); whatever stands between them (tags, whatever they say of their
// sizes) is left out.
Payload mpegPayload(Source &source)
{
    Digest digest;
    bool found = false;
    const qint64 limit = trailingTagsStart(source);
    for (qint64 pos = source.find(uchar(0xff), 0); pos >= 0 && pos < limit;) {
        qint64 end = pos;
        int frames = 0;
        int streamKind = -1;
        for (;;) {
            const uchar *h = end + 6 <= limit ? source.peek(end, 6) : nullptr;
            int kind = 0;
            const qint64 length = h ? mpegFrameLength(h, kind) : 0;
            if (length == 0 || (streamKind >= 0 && kind != streamKind))
                break;
            if (end + length > limit) {
                // The last frame, cut short: the tags at the end follow.
                if (frames > 0) {
                    end = limit;
                    ++frames;
                }
                break;
            }
            streamKind = kind;
            end += length;
            ++frames;
        }
        if (frames >= 3 || (frames >= 1 && end == limit)) {
            digest.add(source, pos, end - pos);
            found = true;
            pos = source.find(uchar(0xff), end);
        } else {
            pos = source.find(uchar(0xff), pos + 1);
        }
    }
    return digest.result(found);
}

// A FLAC stream's frames: from its first frame, found by its sync code and
// its header's CRC wherever the metadata blocks say they end, to the tags
// at the file's end.
Payload flacPayload(Source &source)
{
    Digest digest;
    const qint64 frame = firstFlacFrame(source, flacStart(source));
    if (frame < 0)
        return digest.result(false);
    const qint64 end = trailingTagsStart(source);
    digest.add(source, frame, end - frame);
    return digest.result(end > frame);
}

// An Ogg file's packets but for the first stream's comment, whatever pages
// carry them.
Payload oggPayload(Source &source)
{
    Digest digest;
    bool first = true;
    quint32 stream = 0;
    OggKind kind = OggKind::Other;
    bool skipping = false;
    QByteArray firstPacket;
    walkOgg(source, [&](quint32 serial, qint64 number, bool starts, qint64 at, qint64 length) {
        if (first) {
            stream = serial;
            first = false;
        }
        if (serial == stream && number == 0 && firstPacket.size() < 64)
            firstPacket += source.read(at, std::min<qint64>(length, 64));
        if (serial == stream && number == 1 && starts)
            kind = oggKindOf(firstPacket);
        if (starts)
            skipping = serial == stream && number <= 16 &&
                       isOggComment(kind, number, source.read(at, std::min<qint64>(length, 8)));
        if (!skipping) {
            // A packet's bounds count: the segment's length goes with it.
            const char lace = char(length);
            digest.add(&lace, 1);
            if (const uchar *segment = source.peek(at, length))
                digest.add(reinterpret_cast<const char *>(segment), qsizetype(length));
        }
        return true;
    });
    return digest.result(!first);
}

// A WMA file's data object and what follows it, found by its GUID wherever
// the header says it ends.
Payload asfPayload(Source &source)
{
    Digest digest;
    const qint64 data = source.find(asfDataGuid(), 30);
    if (data < 0)
        return digest.result(false);
    digest.add(source, data, source.size() - data);
    return digest.result(true);
}

// The bodies of an MP4 file's "mdat" boxes. A file whose boxes hold
// together to its end, a "moov" box among them, and none of media data
// (a file cut to its header and tag) has its audio found, of no bytes: the
// copy's must be as empty.
Payload mp4Payload(Source &source)
{
    Digest digest;
    bool found = false;
    bool header = false;
    qint64 pos = 0;
    while (pos + 8 <= source.size()) {
        const uchar *h = source.peek(pos, 16);
        if (!h)
            h = source.peek(pos, 8);
        qint64 size = be32(h);
        qint64 headerSize = 8;
        if (size == 1 && pos + 16 <= source.size()) {
            size = qint64(qFromBigEndian<quint64>(h + 8) & 0x7fffffffffffffffULL);
            headerSize = 16;
        } else if (size == 0) {
            size = source.size() - pos;
        }
        if (size < headerSize)
            break;
        const bool mdat = std::memcmp(h + 4, "mdat", 4) == 0;
        header = header || std::memcmp(h + 4, "moov", 4) == 0;
        const qint64 end = std::min(pos + size, source.size());
        if (mdat) {
            digest.add(source, pos + headerSize, end - pos - headerSize);
            found = true;
        }
        pos = end;
    }
    return digest.result(found || (header && pos == source.size()));
}

// The chunks of a WAV or AIFF file but for its tags, each with its id.
Payload chunkPayload(Source &source, bool bigEndian)
{
    Digest digest;
    QList<Chunk> chunks;
    chunksOf(source, bigEndian, chunks);
    bool found = false;
    for (const Chunk &chunk : chunks) {
        // AIFF's text chunks are tags too: a write changes them, and the
        // proof compares them as items.
        if (isId3Chunk(chunk.id) || (!bigEndian && chunk.id == "LIST" && chunk.form == "INFO") ||
            (bigEndian && TagItems::isAiffTextChunk(chunk.id)))
            continue;
        found = found || chunk.id == "data" || chunk.id == "SSND";
        digest.add(chunk.id.constData(), 4);
        digest.add(source, chunk.offset, chunk.size);
    }
    return digest.result(found);
}

// The bytes from a format's magic code to the tags at the file's end.
Payload tagsAtEndPayload(Source &source)
{
    Digest digest;
    const qint64 start = std::max<qint64>(tagsAtEndStart(source), 0);
    const qint64 end = trailingTagsStart(source);
    digest.add(source, start, end - start);
    return digest.result(end > start);
}

} // namespace

QString unreadTagData(const QString &path)
{
    Source source(path);
    if (!source.ok())
        return {};
    switch (formatOf(source)) {
    case Format::Wav:
        return riffProblem(source, false);
    case Format::Aiff:
        return riffProblem(source, true);
    case Format::Asf:
        return asfProblem(source);
    case Format::Ogg:
        return oggProblem(source);
    case Format::Mp4:
        return mp4BoxesProblem(source, 0, source.size(), 0, false);
    case Format::Unknown:
        return {};
    case Format::Mpeg:
    case Format::Flac:
    case Format::TagsAtEnd:
        break;
    }
    const uchar *head = source.peek(0, 10);
    if (head && std::memcmp(head, "ID3", 3) == 0) {
        const QString problem = id3v2ProblemAt(source, 0, source.size());
        if (!problem.isEmpty())
            return problem;
    }
    if (const qint64 flac = flacStart(source); flac >= 0) {
        const QString problem = flacProblem(source, flac);
        if (!problem.isEmpty())
            return problem;
    }
    QString problem;
    trailingTagsStart(source, &problem);
    return problem;
}

namespace {

// Where "ID3" starts last in data, before end; -1: nowhere. memrchr passes
// the audio in long strides, where a search for the three bytes went byte
// by byte through the whole file.
qsizetype lastId3Before(const QByteArray &data, qsizetype end)
{
    const char *base = data.constData();
    for (qsizetype top = std::min(end, data.size() - 2); top > 0;) {
        const void *hit = ::memrchr(base, 'I', size_t(top));
        if (!hit)
            return -1;
        const qsizetype at = static_cast<const char *>(hit) - base;
        if (base[at + 1] == 'D' && base[at + 2] == '3')
            return at;
        top = at;
    }
    return -1;
}

} // namespace

bool hasAppendedId3v2(const QString &path)
{
    Source source(path);
    if (!source.ok())
        return false;
    const qint64 limit = trailingTagsStart(source);
    constexpr qint64 Window = 1 << 16;
    // From the end back, in windows that overlap by a header's bytes.
    for (qint64 top = limit; top > 0;) {
        const qint64 from = std::max<qint64>(0, top - Window);
        const QByteArray window = source.read(from, std::min(top - from + 9, limit - from));
        for (qsizetype hit = lastId3Before(window, window.size()); hit >= 0;
             hit = lastId3Before(window, hit)) {
            const qint64 at = from + hit;
            const uchar *head = at > 0 && at < top ? source.peek(at, 10) : nullptr;
            if (head && id3v2TagSize(head) > 0 && at + id3v2TagSize(head) == limit)
                return true;
        }
        top = from;
    }
    return false;
}

Payload audioPayload(const QString &path)
{
    Source source(path);
    if (!source.ok())
        return {};
    switch (formatOf(source)) {
    case Format::Wav:
        return chunkPayload(source, false);
    case Format::Aiff:
        return chunkPayload(source, true);
    case Format::Asf:
        return asfPayload(source);
    case Format::Ogg:
        return oggPayload(source);
    case Format::Mp4:
        return mp4Payload(source);
    case Format::Flac:
        return flacPayload(source);
    case Format::TagsAtEnd:
        return tagsAtEndPayload(source);
    case Format::Mpeg:
        return mpegPayload(source);
    case Format::Unknown:
        break;
    }
    return {};
}

namespace {

QByteArray bytesOf(const TagLib::String &text)
{
    return QByteArray::fromStdString(text.to8Bit(true));
}

QByteArray bytesOf(const TagLib::ByteVector &data)
{
    return QByteArray(data.data(), qsizetype(data.size()));
}

QByteArray bytesOf(const TagLib::StringList &texts)
{
    QByteArray joined;
    for (const TagLib::String &text : texts)
        joined += bytesOf(text) + '\0';
    return joined;
}

// The fields of the six a tag's key is of.
int fieldOfKey(const char *tag, const QString &key)
{
    static const struct
    {
        const char *tag;
        const char *key;
        int field;
    } keys[] = {
        {"ID3v2", "TIT2", Title},
        {"ID3v2", "TPE1", Artist},
        {"ID3v2", "TALB", Album},
        {"ID3v2", "TCON", Genre},
        {"ID3v2", "TDRC", Year},
        {"ID3v2", "TYER", Year},
        {"ID3v2", "TDAT", Year},
        {"ID3v2", "TRCK", Track},
        {"ID3v1", "title", Title},
        {"ID3v1", "artist", Artist},
        {"ID3v1", "album", Album},
        {"ID3v1", "genre", Genre},
        {"ID3v1", "year", Year},
        {"ID3v1", "track", Track},
        {"APE", "TITLE", Title},
        {"APE", "ARTIST", Artist},
        {"APE", "ALBUM", Album},
        {"APE", "GENRE", Genre},
        {"APE", "YEAR", Year},
        {"APE", "TRACK", Track},
        {"Vorbis", "TITLE", Title},
        {"Vorbis", "ARTIST", Artist},
        {"Vorbis", "ALBUM", Album},
        {"Vorbis", "GENRE", Genre},
        {"Vorbis", "DATE", Year},
        {"Vorbis", "TRACKNUMBER", Track},
        {"MP4", "\xc2\xa9nam", Title},
        {"MP4",
         "\xc2\xa9"
         "ART",
         Artist},
        {"MP4",
         "\xc2\xa9"
         "alb",
         Album},
        {"MP4", "\xc2\xa9gen", Genre},
        {"MP4", "gnre", Genre},
        {"MP4",
         "\xc2\xa9"
         "day",
         Year},
        {"MP4", "trkn", Track},
        {"WMA", "Title", Title},
        {"WMA", "Author", Artist},
        {"WMA", "WM/AlbumTitle", Album},
        {"WMA", "WM/Genre", Genre},
        {"WMA", "WM/Year", Year},
        {"WMA", "WM/TrackNumber", Track},
        {"WMA", "WM/Track", Track},
        {"WMA", "WM/GenreID", Genre},
        {"WMA", "title", Title},
        {"WMA", "author", Artist},
        {"WMA", "artist", Artist},
        {"WMA", "album", Album},
        {"WMA", "genre", Genre},
        {"WMA", "date", Year},
        {"WMA", "year", Year},
        {"WMA", "track", Track},
        {"INFO", "INAM", Title},
        {"INFO", "IART", Artist},
        {"INFO", "IPRD", Album},
        {"INFO", "IGNR", Genre},
        {"INFO", "ICRD", Year},
        {"INFO", "IPRT", Track},
        {"INFO", "ITRK", Track},
    };
    // Keys that tags hold in any letter case.
    const bool folded = std::strcmp(tag, "APE") == 0 || std::strcmp(tag, "Vorbis") == 0 ||
                        std::strcmp(tag, "WMA") == 0;
    int fields = 0;
    for (const auto &k : keys)
        if (std::strcmp(k.tag, tag) == 0 &&
            key.compare(QString::fromUtf8(k.key),
                        folded ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            fields |= k.field;
    return fields;
}

class Contents
{
public:
    void add(const char *tag, const QString &key, const QByteArray &value)
    {
        m_entries.append(
            {QString::fromLatin1(tag) + QLatin1Char(' ') + key, fieldOfKey(tag, key), value});
    }
    QList<Entry> take() { return std::move(m_entries); }

private:
    QList<Entry> m_entries;
};

QByteArray id3v2Value(TagLib::ID3v2::Frame *frame)
{
    using namespace TagLib::ID3v2;
    if (auto *text = dynamic_cast<TextIdentificationFrame *>(frame))
        return bytesOf(text->fieldList());
    if (auto *comment = dynamic_cast<CommentsFrame *>(frame))
        return bytesOf(comment->language()) + '\0' + bytesOf(comment->description()) + '\0' +
               bytesOf(comment->text());
    if (auto *lyrics = dynamic_cast<UnsynchronizedLyricsFrame *>(frame))
        return bytesOf(lyrics->language()) + '\0' + bytesOf(lyrics->description()) + '\0' +
               bytesOf(lyrics->text());
    if (auto *url = dynamic_cast<UserUrlLinkFrame *>(frame))
        return bytesOf(url->description()) + '\0' + bytesOf(url->url());
    if (auto *url = dynamic_cast<UrlLinkFrame *>(frame))
        return bytesOf(url->url());
    if (auto *picture = dynamic_cast<AttachedPictureFrame *>(frame))
        return bytesOf(picture->mimeType()) + '\0' + QByteArray::number(int(picture->type())) +
               '\0' + bytesOf(picture->description()) + '\0' + bytesOf(picture->picture());
    if (auto *object = dynamic_cast<GeneralEncapsulatedObjectFrame *>(frame))
        return bytesOf(object->mimeType()) + '\0' + bytesOf(object->fileName()) + '\0' +
               bytesOf(object->description()) + '\0' + bytesOf(object->object());
    if (auto *rating = dynamic_cast<PopularimeterFrame *>(frame))
        return bytesOf(rating->email()) + '\0' + QByteArray::number(rating->rating()) + '\0' +
               QByteArray::number(rating->counter());
    if (auto *id = dynamic_cast<UniqueFileIdentifierFrame *>(frame))
        return bytesOf(id->owner()) + '\0' + bytesOf(id->identifier());
    if (auto *data = dynamic_cast<PrivateFrame *>(frame))
        return bytesOf(data->owner()) + '\0' + bytesOf(data->data());
    if (auto *unknown = dynamic_cast<UnknownFrame *>(frame))
        return bytesOf(unknown->data());
    // Other frames as TagLib renders them, without their header.
    return bytesOf(frame->render()).mid(10);
}

void addId3v2(Contents &contents, TagLib::ID3v2::Tag *tag)
{
    if (!tag)
        return;
    // An ID3v2.3 tag's date and time frames are read into its TDRC frame,
    // which is compared, and written anew from it.
    const bool dateRead = !tag->frameList("TDRC").isEmpty();
    for (TagLib::ID3v2::Frame *frame : tag->frameList())
        if (!(dateRead && (frame->frameID() == "TDAT" || frame->frameID() == "TIME")))
            contents.add("ID3v2", QString::fromLatin1(bytesOf(frame->frameID())),
                         id3v2Value(frame));
}

void addId3v1(Contents &contents, TagLib::ID3v1::Tag *tag)
{
    if (!tag)
        return;
    contents.add("ID3v1", QStringLiteral("title"), bytesOf(tag->title()));
    contents.add("ID3v1", QStringLiteral("artist"), bytesOf(tag->artist()));
    contents.add("ID3v1", QStringLiteral("album"), bytesOf(tag->album()));
    contents.add("ID3v1", QStringLiteral("comment"), bytesOf(tag->comment()));
    contents.add("ID3v1", QStringLiteral("genre"), QByteArray::number(tag->genreNumber()));
    contents.add("ID3v1", QStringLiteral("year"), QByteArray::number(tag->year()));
    contents.add("ID3v1", QStringLiteral("track"), QByteArray::number(tag->track()));
}

void addApe(Contents &contents, TagLib::APE::Tag *tag)
{
    if (!tag)
        return;
    const TagLib::APE::ItemListMap &items = tag->itemListMap();
    for (auto it = items.begin(); it != items.end(); ++it) {
        // A text's empty values at its end are NUL bytes TagLib does not
        // write all of: they hold no text, and an item of them none.
        TagLib::StringList texts = it->second.values();
        while (!texts.isEmpty() && texts.back().isEmpty())
            texts.erase(--texts.end());
        const QByteArray data = bytesOf(it->second.value());
        if (texts.isEmpty() && data.isEmpty())
            continue;
        contents.add("APE", QString::fromLatin1(bytesOf(it->first)),
                     QByteArray::number(int(it->second.type())) + '\0' + data + bytesOf(texts));
    }
}

void addPicture(Contents &contents, const char *tag, TagLib::FLAC::Picture *picture)
{
    contents.add(tag, QStringLiteral("picture"), bytesOf(picture->render()));
}

void addXiph(Contents &contents, TagLib::Ogg::XiphComment *comment)
{
    if (!comment)
        return;
    contents.add("Vorbis", QStringLiteral("vendor"), bytesOf(comment->vendorID()));
    const TagLib::Ogg::FieldListMap &fields = comment->fieldListMap();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        contents.add("Vorbis", QString::fromStdString(it->first.to8Bit(true)).toUpper(),
                     bytesOf(it->second));
    for (TagLib::FLAC::Picture *picture : comment->pictureList())
        addPicture(contents, "Vorbis", picture);
}

void addMp4(Contents &contents, TagLib::MP4::Tag *tag)
{
    if (!tag)
        return;
    const TagLib::MP4::ItemMap &items = tag->itemMap();
    for (auto it = items.begin(); it != items.end(); ++it) {
        const TagLib::MP4::Item &item = it->second;
        const TagLib::String &key = it->first;
        QByteArray value = QByteArray::number(int(item.atomDataType())) + '\0' +
                           bytesOf(item.toStringList()) + '\0';
        for (const TagLib::ByteVector &data : item.toByteVectorList())
            value += bytesOf(data) + '\0';
        for (const TagLib::MP4::CoverArt &cover : item.toCoverArtList())
            value += QByteArray::number(int(cover.format())) + '\0' + bytesOf(cover.data()) + '\0';
        // A number is read only for the keys TagLib parses as one: an item
        // of texts leaves it unset.
        if (key == "trkn" || key == "disk")
            value += QByteArray::number(item.toIntPair().first) + '/' +
                     QByteArray::number(item.toIntPair().second);
        else if (key == "cpil" || key == "pgap" || key == "pcst" || key == "hdvd" || key == "shwm")
            value += QByteArray::number(item.toBool());
        else if (key == "tmpo" || key == "\251mvi" || key == "\251mvc")
            value += QByteArray::number(item.toInt());
        else if (key == "tvsn" || key == "tves" || key == "cnID" || key == "sfID" ||
                 key == "atID" || key == "geID" || key == "cmID")
            value += QByteArray::number(item.toUInt());
        else if (key == "plID")
            value += QByteArray::number(item.toLongLong());
        else if (key == "stik" || key == "rtng" || key == "akID")
            value += QByteArray::number(item.toByte());
        contents.add("MP4", QString::fromStdString(it->first.to8Bit(true)), value);
    }
}

void addAsf(Contents &contents, TagLib::ASF::Tag *tag)
{
    if (!tag)
        return;
    contents.add("WMA", QStringLiteral("Title"), bytesOf(tag->title()));
    contents.add("WMA", QStringLiteral("Author"), bytesOf(tag->artist()));
    contents.add("WMA", QStringLiteral("Copyright"), bytesOf(tag->copyright()));
    contents.add("WMA", QStringLiteral("Description"), bytesOf(tag->comment()));
    contents.add("WMA", QStringLiteral("Rating"), bytesOf(tag->rating()));
    const TagLib::ASF::AttributeListMap &map = tag->attributeListMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        for (const TagLib::ASF::Attribute &attribute : it->second) {
            QByteArray value = QByteArray::number(int(attribute.type())) + '\0' +
                               QByteArray::number(attribute.language()) + '/' +
                               QByteArray::number(attribute.stream()) + '\0';
            switch (attribute.type()) {
            case TagLib::ASF::Attribute::UnicodeType:
                value += bytesOf(attribute.toString());
                break;
            case TagLib::ASF::Attribute::BoolType:
            case TagLib::ASF::Attribute::DWordType:
            case TagLib::ASF::Attribute::QWordType:
            case TagLib::ASF::Attribute::WordType:
                value += QByteArray::number(attribute.toULongLong());
                break;
            default:
                value += bytesOf(attribute.toByteVector());
                break;
            }
            contents.add("WMA", QString::fromStdString(it->first.to8Bit(true)), value);
        }
    }
}

void addInfo(Contents &contents, TagLib::RIFF::Info::Tag *tag)
{
    if (!tag)
        return;
    const TagLib::RIFF::Info::FieldListMap map = tag->fieldListMap();
    for (auto it = map.begin(); it != map.end(); ++it)
        contents.add("INFO", QString::fromLatin1(bytesOf(it->first)), bytesOf(it->second));
}

} // namespace

QList<Entry> tagContents(TagLib::File *file)
{
    Contents contents;
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file)) {
        addId3v2(contents, mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr);
        addApe(contents, mpeg->hasAPETag() ? mpeg->APETag() : nullptr);
        addId3v1(contents, mpeg->hasID3v1Tag() ? mpeg->ID3v1Tag() : nullptr);
    } else if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        addXiph(contents, flac->hasXiphComment() ? flac->xiphComment() : nullptr);
        addId3v2(contents, flac->hasID3v2Tag() ? flac->ID3v2Tag() : nullptr);
        addId3v1(contents, flac->hasID3v1Tag() ? flac->ID3v1Tag() : nullptr);
        for (TagLib::FLAC::Picture *picture : flac->pictureList())
            addPicture(contents, "FLAC", picture);
    } else if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file)) {
        addMp4(contents, mp4->tag());
    } else if (auto *asf = dynamic_cast<TagLib::ASF::File *>(file)) {
        addAsf(contents, asf->tag());
    } else if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file)) {
        addId3v2(contents, wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr);
        addInfo(contents, wav->hasInfoTag() ? wav->InfoTag() : nullptr);
    } else if (auto *ape = dynamic_cast<TagLib::APE::File *>(file)) {
        addApe(contents, ape->hasAPETag() ? ape->APETag() : nullptr);
        addId3v1(contents, ape->hasID3v1Tag() ? ape->ID3v1Tag() : nullptr);
    } else if (auto *mpc = dynamic_cast<TagLib::MPC::File *>(file)) {
        addApe(contents, mpc->hasAPETag() ? mpc->APETag() : nullptr);
        addId3v1(contents, mpc->hasID3v1Tag() ? mpc->ID3v1Tag() : nullptr);
    } else if (auto *wavPack = dynamic_cast<TagLib::WavPack::File *>(file)) {
        addApe(contents, wavPack->hasAPETag() ? wavPack->APETag() : nullptr);
        addId3v1(contents, wavPack->hasID3v1Tag() ? wavPack->ID3v1Tag() : nullptr);
    } else if (auto *tta = dynamic_cast<TagLib::TrueAudio::File *>(file)) {
        addId3v2(contents, tta->hasID3v2Tag() ? tta->ID3v2Tag() : nullptr);
        addId3v1(contents, tta->hasID3v1Tag() ? tta->ID3v1Tag() : nullptr);
    } else if (auto *comment =
                   dynamic_cast<TagLib::Ogg::XiphComment *>(file ? file->tag() : nullptr)) {
        addXiph(contents, comment);
    } else if (auto *id3v2 = dynamic_cast<TagLib::ID3v2::Tag *>(file ? file->tag() : nullptr)) {
        addId3v2(contents, id3v2); // AIFF
    } else if (file) {
        const TagLib::PropertyMap properties = file->properties();
        for (auto it = properties.begin(); it != properties.end(); ++it)
            contents.add("Tag", QString::fromStdString(it->first.to8Bit(true)),
                         bytesOf(it->second));
    }
    return contents.take();
}

QString firstChangedField(const QList<Entry> &file, const QList<Entry> &copy, int written)
{
    // The tags the file had, by the first word of the names.
    QSet<QString> tags;
    for (const Entry &entry : file)
        tags.insert(entry.name.section(QLatin1Char(' '), 0, 0));
    const auto kept = [&](const QList<Entry> &entries) {
        QList<QPair<QString, QByteArray>> list;
        for (const Entry &entry : entries)
            if (!(entry.field & written) &&
                tags.contains(entry.name.section(QLatin1Char(' '), 0, 0)))
                list.append(qMakePair(entry.name, entry.value));
        std::sort(list.begin(), list.end());
        return list;
    };
    const QList<QPair<QString, QByteArray>> before = kept(file);
    const QList<QPair<QString, QByteArray>> after = kept(copy);
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i) {
        if (i >= before.size())
            return after.at(i).first;
        if (i >= after.size() || before.at(i) != after.at(i))
            return before.at(i).first;
    }
    return {};
}

} // namespace AudioTagCheck
