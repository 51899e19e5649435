#pragma once

// The two halves of an audio analysis, apart so that each can be tested:
// what the tag kit (TagLib) reports for a file, and the rules that turn
// those values into the record.

#include "errlog/krondel.h"
#include "media/audioanalyser.h"

#include <QByteArray>
#include <QString>

namespace TagLib {
class File;
}

namespace AudioAnalysis {

// Format numbers of the record's codec table.
enum FormatNumber : qint16 {
    NotRecognised = 0,
    Mpeg = 1,
    Wma = 2,
    Ape = 3,
    Flac = 4,
    Wav = 5,
    OggVorbis = 6,
    Musepack = 7,
    Aac = 8,
    Mp4 = 9,
    OtherFormat = 10,
};

// Embedded pictures above this size are left out: the preview store takes
// small covers, and a huge one would only fill memory.
constexpr qint64 MaxPictureBytes = 16 * 1024 * 1024;

// What the kit reports for one file.
struct KitValues
{
    qint16 formatNumber = NotRecognised;
    qint32 bitrate = 0;    // kbit/s
    qint32 sampleRate = 0; // Hz
    qint32 channels = 0;
    qint64 durationMs = 0;
    qint32 nominalBitrate = 0; // kbit/s, Ogg Vorbis only
    QString versionAndLayer;   // MPEG only: "MPEG 1.0 Layer 3" and the like
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString year;       // the tag's date text as it stands (see yearOfDate)
    QString track;      // "3" or "3/12" as it stands
    QByteArray picture; // the first picture of an ID3v2, WMA or MP4 tag, if small enough
    // The codec's name where MediaInfo, not TagLib, described the audio
    // ("AC3", "FLAC", ...); empty otherwise.
    QString codec;
};

// Reads a file with TagLib. What TagLib does not describe is taken from the
// media-info library: the audio of a file TagLib cannot open or whose
// stream it does not know (raw AAC, AC-3 or FLAC in MP4, an Ogg file whose
// first stream is video, RF64), and the tag fields TagLib left empty where
// its parse of an ID3v2 tag or a Vorbis comment stopped at a damaged frame
// or comment. A length the file's bytes cannot hold and a bit rate below 1
// are not given (0). NotRecognised for a file neither library reads audio
// of, and anything that is not a regular file (a pipe would block the
// read). It meets the file's bytes as they are: the program calls it in the
// media-info helper, under the helper's limits (see audiotagprobe.h).
KitValues readFile(const QString &fileName);

// Steps of the analysis after the kit has read the file: fills rec from
// the values, the texts cut to the width of the catalogue column each goes
// to; a failure (an overflow) is raised as MediaErrors::Failure with rec
// holding the fields set before it.
void fillRecord(const KitValues &values, AudioHeaderAndTag &rec);

// Codec name of an MPEG version and layer text (letter case ignored).
QString GetTavlinMatchCodec(const QString &strVersionAndLayer);

// A text that reads completely as a number in the user's number format
// (or the C format), rounded to a whole number, halves to the even
// neighbour; 0 for any other text, and 0 with a log entry for a number
// beyond 32 bits.
qint32 GetNumericValue(const QString &strValue);

bool isNumeric(const QString &text);

// A number the media-info library answers; of several values joined with
// " / " (the library gives one for each part of a stream it met, as
// "44100 / 300164"), the first; 0 for no number.
double mediaInfoNumber(const QString &answer);

// The year a tag's date text gives: the text itself where it is a number,
// the year of a full date ("2010-05-01"; TagLib joins an ID3v2.3 tag's
// TYER and TDAT to one), none for any other text.
QString yearOfDate(const QString &date);

// Where an ID3v2 tag appended to an MPEG file starts: found by its footer
// at the end, before an ID3v1 tag or an APE tag; -1 for none. TagLib reads
// (and writes) only the tag at the start.
long trailingId3v2Offset(TagLib::File &file);

// A file's date text as readFile takes it, from the first of its tags that
// holds one.
QString dateText(TagLib::File *file);

// A text field (TITLE, ARTIST, ...) as readFile takes it: from the first of
// the file's tags that holds it, several values joined with "; ".
QString fieldText(TagLib::File *file, const char *key);

// A WMA field of several values keeps the first in the file's extended
// content description and the others in its metadata library (where
// TagLib writes them); TagLib lists them in the order those objects stand
// in the header, which is not the field's. This puts the values the
// description holds first, in its order, then the others, in the tag as
// TagLib read it from the file at path; other files stay as they are.
void putAsfValuesInOrder(TagLib::File *file, const QString &path);

} // namespace AudioAnalysis
