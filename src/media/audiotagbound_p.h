#pragma once

// A tag larger than any real one: found from its size fields alone, before
// the tag kit reads anything, and a view of the file in which the kit does
// not meet it.

#include <QByteArray>
#include <QList>
#include <QString>

#include <taglib/tfilestream.h>

namespace AudioTagBound {

// No real tag comes near this; the tag kit holds a tag in memory whole
// (several copies of it while parsing), so a larger one is not read.
constexpr qint64 MaxTagBytes = 32 * 1024 * 1024;

// Bytes of the file put in place of the file's own, at an offset.
struct Patch
{
    qint64 offset = 0;
    QByteArray bytes;
};

// Bytes of the file left out of the view, from begin to end.
struct Cut
{
    qint64 begin = 0;
    qint64 end = 0;
};

// Where the tags of a file lie, as far as a tag over the bound goes.
struct Layout
{
    bool overBound = false; // some tag's size fields claim more than MaxTagBytes
    // The kit can read the file without that tag through a view: the
    // file's bytes without the cuts (in the file's order, apart), the
    // patches applied. False: the tag is part of what the kit must read (an
    // Ogg comment packet, an ASF header), so the file is read another way.
    bool viewable = true;
    QList<Cut> cuts;
    QList<Patch> patches;
};

// Reads only the size fields of the file's tags: an ID3v2 tag in front, an
// APE tag at the end, an MP4 file's "udta", "meta" and "ilst" boxes, the
// metadata blocks of a FLAC stream, the comment packet of an Ogg stream,
// the header object of an ASF file.
Layout inspect(const QString &fileName);

// The file as the kit reads it: a view of its bytes (a layout's cuts and
// patches; the whole file by default) where no single read may exceed a
// bound (-1: none), a longer one skipped and given back empty.
class FileView : public TagLib::FileStream
{
public:
    FileView(TagLib::FileName name, qint64 readLimit, const Layout &layout = Layout());

    TagLib::ByteVector readBlock(unsigned long length) override;
    void seek(long offset, Position p = Beginning) override;
    long tell() const override;
    long length() override;

private:
    // A stretch of the file in the view: where it starts in the file and
    // in the view, and its length.
    struct Piece
    {
        qint64 file = 0;
        qint64 view = 0;
        qint64 length = 0;
    };

    qint64 m_readLimit;
    QList<Piece> m_pieces;
    QList<Patch> m_patches;
    qint64 m_length = 0;
    qint64 m_pos = 0;
};

} // namespace AudioTagBound
