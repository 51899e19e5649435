#pragma once

// The program's half of an audio analysis: what the tag kit (TagLib, in the
// media helper) reports for a file, and the rules that turn those values
// into the record. The helper's half is mediahelper/audiotagreader.h.

#include "errlog/krondel.h"
#include "media/audioanalyser.h"

#include <QByteArray>
#include <QString>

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
    // The length is reckoned from part of the file (its frames were too
    // many to walk in the time a read has), not read.
    bool durationEstimated = false;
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

// The year a tag's date text gives: the text itself where it is a number,
// the year of a full date ("2010-05-01"; TagLib joins an ID3v2.3 tag's
// TYER and TDAT to one), none for any other text.
QString yearOfDate(const QString &date);

} // namespace AudioAnalysis
