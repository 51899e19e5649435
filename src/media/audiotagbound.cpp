#include "media/audiotagbound_p.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace AudioTagBound {

namespace {

// Reads a few bytes at an offset; fewer (or none) where the file ends.
class Reader
{
public:
    explicit Reader(const QString &fileName) : m_file(fileName)
    {
        if (m_file.open(QIODevice::ReadOnly))
            m_size = m_file.size();
    }

    qint64 size() const { return m_size; }

    QByteArray at(qint64 offset, qint64 count)
    {
        if (offset < 0 || offset >= m_size || !m_file.seek(offset))
            return {};
        return m_file.read(count);
    }

private:
    QFile m_file;
    qint64 m_size = 0;
};

quint32 be32(const QByteArray &bytes, int pos)
{
    return qFromBigEndian<quint32>(bytes.constData() + pos);
}

// An ID3v2 tag in front: its whole size, header and footer included; 0
// when there is none.
qint64 id3v2Size(Reader &file)
{
    const QByteArray h = file.at(0, 10);
    if (h.size() < 10 || !h.startsWith("ID3"))
        return 0;
    const auto b = [&h](int i) { return qint64(uchar(h[i]) & 0x7f); };
    const qint64 size = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
    return (uchar(h[5]) & 0x10) ? size + 10 : size;
}

// An APE tag at the end, in front of an ID3v1 tag if there is one: where it
// starts, with its header; -1 when the file has none over the bound.
qint64 apeStartOverBound(Reader &file)
{
    for (const qint64 behind : {qint64(0), qint64(128)}) {
        const qint64 footer = file.size() - behind - 32;
        const QByteArray f = file.at(footer, 32);
        if (f.size() < 32 || !f.startsWith("APETAGEX"))
            continue;
        // The size counts the items and the footer; a header adds 32.
        const qint64 size = qFromLittleEndian<quint32>(f.constData() + 12);
        const bool hasHeader = (uchar(f[23]) & 0x80) != 0;
        if (size <= MaxTagBytes)
            return -1;
        return qMax<qint64>(0, footer + 32 - size - (hasHeader ? 32 : 0));
    }
    return -1;
}

// A box of an MP4 file: its type, where it starts, and its size.
struct Box
{
    QByteArray type;
    qint64 offset = 0;
    qint64 size = 0;
    int header = 8;
};

// The child boxes of [from, to) until one of the type looked for.
Box findBox(Reader &file, qint64 from, qint64 to, const char *type)
{
    for (qint64 pos = from; pos + 8 <= to;) {
        const QByteArray h = file.at(pos, 16);
        if (h.size() < 8)
            break;
        Box box{h.mid(4, 4), pos, be32(h, 0), 8};
        if (box.size == 1 && h.size() == 16) {
            box.size = qint64(qFromBigEndian<quint64>(h.constData() + 8));
            box.header = 16;
        } else if (box.size == 0) {
            box.size = file.size() - pos; // up to the file's end
        }
        if (box.size < box.header)
            break;
        if (box.type == type)
            return box;
        pos += box.size;
    }
    return {};
}

// MP4: the tag lies in moov/udta/meta/ilst. Any of the three over the
// bound: the "udta" box is shown to the kit as a "free" box, which it
// passes over.
void inspectMp4(Reader &file, Layout &layout)
{
    const Box moov = findBox(file, 0, file.size(), "moov");
    if (moov.type.isEmpty())
        return;
    const Box udta = findBox(file, moov.offset + moov.header, moov.offset + moov.size, "udta");
    if (udta.type.isEmpty())
        return;
    bool over = udta.size > MaxTagBytes;
    const Box meta = findBox(file, udta.offset + udta.header, udta.offset + udta.size, "meta");
    if (!meta.type.isEmpty()) {
        over = over || meta.size > MaxTagBytes;
        // A full box: version and flags in front of its children.
        const Box ilst =
            findBox(file, meta.offset + meta.header + 4, meta.offset + meta.size, "ilst");
        over = over || ilst.size > MaxTagBytes;
    }
    if (over) {
        layout.overBound = true;
        layout.patches.append({udta.offset + 4, QByteArrayLiteral("free")});
    }
}

// FLAC: the kit keeps every metadata block but the padding. Over the bound
// together, the view holds the stream information alone, marked as the
// last block, and the audio frames after it.
void inspectFlac(Reader &file, qint64 start, Layout &layout)
{
    if (file.at(start, 4) != "fLaC")
        return;
    const qint64 first = start + 4;
    qint64 held = 0;
    qint64 afterFirst = -1;
    QByteArray firstHeader;
    bool last = false;
    qint64 pos = first;
    while (!last) {
        const QByteArray h = file.at(pos, 4);
        if (h.size() < 4)
            return; // cut short: the kit finds no audio either
        last = (uchar(h[0]) & 0x80) != 0;
        const int type = uchar(h[0]) & 0x7f;
        const qint64 length =
            (qint64(uchar(h[1])) << 16) | (qint64(uchar(h[2])) << 8) | qint64(uchar(h[3]));
        if (pos == first)
            firstHeader = h;
        else if (type != 1) // padding is read a block at a time and dropped
            held += 4 + length;
        pos += 4 + length;
        if (afterFirst < 0)
            afterFirst = pos;
    }
    if (held <= MaxTagBytes || (uchar(firstHeader[0]) & 0x7f) != 0)
        return;
    layout.overBound = true;
    layout.cuts.append({afterFirst, pos});
    layout.patches.append({first, QByteArray(1, char(0x80)) + firstHeader.mid(1)});
}

// Ogg: the kit reads the comment packet (the stream's second) whole, so
// a file whose comment packet is over the bound is not given to it.
void inspectOgg(Reader &file, Layout &layout)
{
    qint64 packet = 0; // the packet being walked
    qint64 commentBytes = 0;
    qint64 commentStart = -1;
    QByteArray serial;
    for (qint64 pos = 0; pos + 27 <= file.size();) {
        const QByteArray h = file.at(pos, 27);
        if (h.size() < 27 || !h.startsWith("OggS"))
            return;
        const int segments = uchar(h[26]);
        const QByteArray lacing = file.at(pos + 27, segments);
        if (lacing.size() < segments)
            return;
        qint64 body = 0;
        for (const char value : lacing)
            body += uchar(value);
        const bool ours = serial.isNull() || h.mid(14, 4) == serial;
        if (serial.isNull())
            serial = h.mid(14, 4);
        if (ours) {
            for (const char value : lacing) {
                if (packet == 1)
                    commentBytes += uchar(value);
                if (uchar(value) < 255 && ++packet > 1)
                    break;
            }
            if (packet >= 1 && commentStart < 0)
                commentStart = pos;
        }
        pos += 27 + segments + body;
        // Past the comment packet's end, or so far into it (pages without
        // data count too) that it is over the bound either way.
        const bool over = commentBytes > MaxTagBytes ||
                          (commentStart >= 0 && pos - commentStart > 2 * MaxTagBytes);
        if (over) {
            layout.overBound = true;
            layout.viewable = false;
            return;
        }
        if (packet > 1)
            return;
    }
}

// ASF: the kit reads the header object, which holds the tag, whole.
void inspectAsf(Reader &file, Layout &layout)
{
    static const QByteArray headerGuid = QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c");
    const QByteArray h = file.at(0, 24);
    if (h.size() < 24 || !h.startsWith(headerGuid))
        return;
    if (qint64(qFromLittleEndian<quint64>(h.constData() + 16)) > MaxTagBytes) {
        layout.overBound = true;
        layout.viewable = false;
    }
}

} // namespace

Layout inspect(const QString &fileName)
{
    Layout layout;
    Reader file(fileName);
    if (file.size() == 0)
        return layout;
    const QByteArray head = file.at(0, 8);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (head.mid(4, 4) == "ftyp" || suffix == QLatin1String("mp4") ||
        suffix == QLatin1String("m4a") || suffix == QLatin1String("m4p")) {
        inspectMp4(file, layout);
        return layout;
    }
    if (head.startsWith("OggS")) {
        inspectOgg(file, layout);
        return layout;
    }
    if (head.startsWith(QByteArray::fromHex("3026b275"))) {
        inspectAsf(file, layout);
        return layout;
    }
    // The formats with an ID3v2 tag in front (MPEG, FLAC, Monkey's Audio,
    // Musepack and the like) and an APE tag at the end.
    const qint64 id3v2 = id3v2Size(file);
    if (id3v2 > MaxTagBytes) {
        layout.overBound = true;
        layout.cuts.append({0, qMin(id3v2, file.size())});
    }
    inspectFlac(file, id3v2, layout);
    const qint64 ape = apeStartOverBound(file);
    if (ape >= 0) {
        layout.overBound = true;
        layout.cuts.append({qMax(ape, id3v2), file.size()});
    }
    return layout;
}

FileView::FileView(TagLib::FileName name, qint64 readLimit, const Layout &layout)
    : TagLib::FileStream(name, true), m_readLimit(readLimit), m_patches(layout.patches)
{
    if (!isOpen())
        return;
    // Not FileStream::length(): it goes through this view's seek and tell.
    const qint64 fileLength = QFileInfo(QFile::decodeName(QByteArray(name))).size();
    qint64 at = 0;
    const auto keep = [&](qint64 to) {
        to = qMin(to, fileLength);
        if (to > at) {
            m_pieces.append({at, m_length, to - at});
            m_length += to - at;
        }
    };
    for (const Cut &cut : layout.cuts) {
        keep(cut.begin);
        at = qMax(at, cut.end);
    }
    keep(fileLength);
}

long FileView::length()
{
    return long(m_length);
}

long FileView::tell() const
{
    return long(m_pos);
}

void FileView::seek(long offset, Position p)
{
    qint64 target = offset;
    if (p == Current)
        target += m_pos;
    else if (p == End)
        target += m_length;
    m_pos = qMax<qint64>(0, target);
}

TagLib::ByteVector FileView::readBlock(unsigned long length)
{
    const qint64 left = qMax<qint64>(0, m_length - m_pos);
    if (m_readLimit >= 0 && qint64(length) > m_readLimit) {
        m_pos += qMin<qint64>(qint64(length), left);
        return TagLib::ByteVector();
    }
    TagLib::ByteVector data;
    qint64 wanted = qMin<qint64>(qint64(length), left);
    for (const Piece &piece : std::as_const(m_pieces)) {
        if (wanted <= 0)
            break;
        if (m_pos >= piece.view + piece.length || m_pos < piece.view)
            continue;
        const qint64 from = piece.file + (m_pos - piece.view);
        const qint64 count = qMin(wanted, piece.view + piece.length - m_pos);
        if (FileStream::tell() != from)
            FileStream::seek(long(from), Beginning);
        TagLib::ByteVector part = FileStream::readBlock(static_cast<unsigned long>(count));
        // Offsets of the patches are the file's own.
        for (const Patch &patch : std::as_const(m_patches)) {
            for (qsizetype i = 0; i < patch.bytes.size(); ++i) {
                const qint64 offset = patch.offset + i;
                if (offset >= from && offset < from + qint64(part.size()))
                    part[static_cast<unsigned int>(offset - from)] = patch.bytes.at(i);
            }
        }
        if (data.isEmpty())
            data = part;
        else
            data.append(part);
        m_pos += qint64(part.size());
        wanted -= qint64(part.size());
        if (qint64(part.size()) < count)
            break;
    }
    return data;
}

} // namespace AudioTagBound
