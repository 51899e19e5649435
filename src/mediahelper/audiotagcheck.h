#pragma once

// The proofs a tag write in the media-info helper gives before the program
// puts the written copy in the file's place (see audiotagedit.h): the
// file's tags hold no more than TagLib's parse of them takes in (what it
// did not read, its save would drop); the copy's audio is byte for byte the
// file's, found by the audio's own structure and not by the tags' size
// fields (a wrong size misleads a parse of the original and of the copy
// alike); and a fresh read of the copy shows every field of every tag as
// the read of the file did, but for the fields written.
//
// Each works on a file's bytes of its own, bounded: it reads a tag once,
// follows the audio's frames or packets once, and stops at what does not
// hold together.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace TagLib {
class File;
}

namespace AudioTagCheck {

// Where a file's tags hold more than TagLib's parse of them takes in: the
// tag and what is wrong with it ("ID3v2: frame POPM reaches past the
// tag"); empty when the tags hold nothing more. The file's suffix does not
// matter: each kind of tag is looked for where it stands.
QString unreadTagData(const QString &path);

// Whether an ID3v2 tag stands behind the audio of an MPEG file, in front
// of the tags at its end (an APE tag, an ID3v1 tag): a tag header whose
// size ends the tag where those start, with a footer or without. TagLib
// reads only the tag at the start.
bool hasAppendedId3v2(const QString &path);

// The audio of a file as its own structure shows it: the MPEG frames of
// an MP3 (wherever its tags say they end), the frames of a FLAC stream,
// the packets of an Ogg stream but for its comment, the data object of a
// WMA file, the "mdat" boxes of an MP4 file, the chunks of a WAV or AIFF
// file but for its tags, the bytes of other formats in front of the tags
// at their end.
struct Payload
{
    bool found = false; // false: no audio where the format has it
    qint64 bytes = 0;
    QByteArray digest;
    bool operator==(const Payload &other) const
    {
        return found == other.found && bytes == other.bytes && digest == other.digest;
    }
    bool operator!=(const Payload &other) const { return !(*this == other); }
};
Payload audioPayload(const QString &path);

// The six fields a write may change, as a set of these.
enum Field { Title = 1, Artist = 2, Album = 4, Genre = 8, Year = 16, Track = 32 };

// Every field of every tag of a parsed file ("ID3v2 COMM" and what it
// holds, a picture with its bytes), as TagLib read them.
struct Entry
{
    QString name;  // the tag and the field's key, e.g. "ID3v2 TPE1"
    int field = 0; // the Field it is of the six, 0: none of them
    QByteArray value;
};
QList<Entry> tagContents(TagLib::File *file);

// The first field of a tag the file had that the copy does not hold as
// the file did ("ID3v2 TPE2"), leaving out the fields of the set written;
// empty when every other field is as it was. A tag the copy has and the
// file had not (started by the write from another tag) is not compared.
QString firstChangedField(const QList<Entry> &file, const QList<Entry> &copy, int written);

} // namespace AudioTagCheck
