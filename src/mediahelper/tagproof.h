#pragma once

// What a tag write's proof compares, as the helper that reads the copy
// hands it to the program: the audio's digest and each tag item's digest
// (the items as mediahelper/tagitems.h lists them from a file's bytes). The
// program and the helper both link this part; the parse of a file's bytes
// is the helper's alone.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct AudioTagFields;

namespace TagItems {

// The six fields a write may change, as a set of these (the values of
// AudioTagCheck::Field).
enum Field { Title = 1, Artist = 2, Album = 4, Genre = 8, Year = 16, Track = 32 };

// ------------------------------------------------------------------ the proof

// What a proof compares: the audio's digest and each item's digest, with
// the text of the six fields' items, for the check of the written fields.
struct Summary
{
    QByteArray key;
    int field = 0;
    bool decoded = true;
    QByteArray digest; // of the value
    QString text;      // the six fields' items only, decoded, and not longer than MaxText
};
constexpr qsizetype MaxText = 1024;
// A file with more items than this is not proven (its write is refused).
constexpr qsizetype MaxItems = 4096;

struct Proof
{
    bool audioFound = false;
    qint64 audioBytes = 0;
    QByteArray audioDigest;
    bool tooMany = false; // more than MaxItems: the items are not listed
    QString unlisted;     // why tag bytes are left unlisted (see TagItems::list): not proven
    QList<Summary> items;
    bool sameAudio(const Proof &other) const
    {
        return audioFound && other.audioFound && audioBytes == other.audioBytes &&
               audioDigest == other.audioDigest;
    }
};

// A proof as lines, each ending in a line break ("A" the audio, "M" too
// many items, "U" why tag bytes are left unlisted, "I" an item), and back:
// false when a line is not of a proof.
QByteArray proofLines(const Proof &proof);
bool isProofLine(const QByteArray &line);
bool parseProofLine(const QByteArray &line, Proof &proof);

// A read of a file's proof by the helper in its reading mode (started with
// "--verify"), which opens nothing for writing and parses no tag with a
// tag library: the request is "V", the file's path (encoded as for
// MediaInfoProbe::request), its device and its inode, apart by tabs; the
// helper reads the file only when what stands at the path, not followed
// where it is a link, is the regular file of that identity. The answer is
// "O" and the proof's lines, or "E", a tab and why the file could not be
// read.
struct VerifyFile
{
    QString path; // empty: not such a request
    quint64 device = 0;
    quint64 inode = 0;
};
QByteArray verifyRequest(const VerifyFile &file);
VerifyFile requestedVerify(const QByteArray &line);
bool parseVerifyAnswer(const QList<QByteArray> &lines, Proof &proof);

// The first item of the file's that the copy does not hold as the file
// held it, leaving out the items of the fields written (several items of
// one name are compared as a set of values); null when none. decoded
// tells whether that item's value was text the format decodes.
const Summary *firstLost(const Proof &file, const Proof &copy, int written);

// The first field of those written ("title", "artist", "album", "genre",
// "year", "track") that an item of the copy carrying it does not hold as
// the entry has it (an ID3v1 item as much of it as ID3v1 holds), or that
// no item carries; or that an item still holds though the entry clears
// it; empty when each is written in every item that carries it.
QString firstUnwritten(const Proof &copy, int written, const AudioTagFields &fields);

// The genres of a TCON frame (or another tag's genre values) by their
// names: "(17)", "17" and "(17)Rock" all say "Rock".
QStringList genreNames(const QStringList &values);

} // namespace TagItems
