#pragma once

// The items of a file's tags, read from its bytes by our own parser (no
// tag library): every Vorbis comment entry (Ogg Vorbis, Opus, Speex, FLAC),
// every FLAC picture block, every ASF attribute (content description,
// extended content description, metadata and metadata library objects),
// every MP4 "ilst" item, every APE item, every ID3v2 frame (versions 2 to
// 4, unsynchronisation and data-length indicators undone), the ID3v1 tag's
// fields, the RIFF INFO list's and AIFF's text chunks. A tag write proves
// by them that every item it did not change is in the written copy as it
// was in the file.
//
// An item's value is its comparable form, per format: the text decoded by
// the format's own rules where the item is text (an ID3v2 frame re-encoded
// from ISO-8859-1 to UTF-16 keeps its value; an MP4 track pair or an ASF
// number its number), else its bytes. Text that the format's rules do not
// decode (a Vorbis comment value that is not UTF-8, an ID3v2 UTF-16 text
// without its byte-order mark, a METADATA_BLOCK_PICTURE that is not
// base64) keeps its bytes and is marked as not decoded: any change of
// those bytes changes the item.
//
// Per format, what an item is and what of it is compared:
// - ID3v2: a frame by its 2.4 name (a 2.2 frame under the name a write
//   gives it, TORY as TDOR, IPLS as TIPL); text frames by their texts in
//   the encoding the frame states (ISO-8859-1; UTF-16 with its byte-order
//   mark; UTF-16BE and UTF-8 in 2.4 only), TCON by its genres' names
//   ("(17)" and "17" are "Rock"), the date frames (TYER, TDAT, TIME,
//   TDRC) as one date; COMM and USLT by language, description and text,
//   TXXX and WXXX by description and value, URLs without their
//   terminator, OWNE by price, date and seller, CHAP and CTOC by their
//   element id with their times or their flags and children (their
//   sub-frames items of their own, "ID3v2 CHAP:ch0 TIT2"), APIC by MIME
//   type, picture type, description and bytes; any other frame by its
//   bytes once its unsynchronisation, data-length indicator and group
//   byte are taken off. A frame whose flags say to drop it when the tag changes is none.
// - ID3v1: each field up to its first NUL, ISO-8859-1, trimmed; the genre
//   by its name.
// - Vorbis comments: an entry by its name in capitals and its UTF-8 value;
//   a METADATA_BLOCK_PICTURE by its decoded picture block.
// - FLAC: a picture block by its bytes (a MIME type of printable ASCII and
//   a UTF-8 description, or it is not decoded).
// - MP4: an "ilst" item (a freeform one by its mean and name) by its data
//   boxes' values: texts, numbers by their value, track and disc pairs; a
//   "gnre" genre index as the "\xa9gen" text it stands for.
// - APE: an item by its key in capitals, texts by their UTF-8 values,
//   other items by type and bytes.
// - ASF: an attribute by its name, wherever it stands (a write may move it
//   between the objects), with its language and stream; texts as UTF-16LE
//   without their terminating NULs, numbers and booleans by their value.
// - RIFF INFO, AIFF text chunks (NAME, AUTH, "(c) ", ANNO): an item by
//   its bytes without the terminating NULs.
//
// The parse is bounded: each tag is read once, at most MaxTagBytes of it,
// and stops at what does not hold together; nestings, walks and the item
// count are bounded too, and what is beyond a bound is told as unlisted.

#include "mediahelper/tagproof.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace TagItems {

struct Item
{
    QByteArray key;      // UTF-8: the tag and the item's name, "ID3v2 TPE1", "Vorbis ARTIST"
    int field = 0;       // the Field it holds, 0: none of the six
    bool decoded = true; // false: text the format's rules do not decode, value holds its bytes
    QByteArray value;
};

// A tag larger than this is not read (its items are not listed).
constexpr qint64 MaxTagBytes = 64LL * 1024 * 1024;

// Every item of every tag of the file at path, up to one more than
// MaxItems. The file's suffix does not matter: each format is known by
// its own bytes. unlisted: why tag bytes of the file are left unlisted (a
// tag over MaxTagBytes, nestings or walks beyond the lister's bounds);
// empty when none are.
QList<Item> list(const QString &path, QString *unlisted = nullptr);

// Whether a chunk of an AIFF file is one of its text chunks (NAME, AUTH,
// "(c) ", ANNO): a tag, listed as items, not audio.
bool isAiffTextChunk(const QByteArray &id);

// The items' summaries for a proof.
QList<Summary> summaries(const QList<Item> &items, bool *tooMany = nullptr);

} // namespace TagItems
