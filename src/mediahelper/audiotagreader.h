#pragma once

// The media helper's half of an audio analysis: what TagLib, and the
// media-info library where TagLib does not describe the audio, read of a
// file (see media/audiotagreader_p.h for the values and the program's
// rules).

#include "media/audiotagreader_p.h"

#include <QString>

namespace TagLib {
class File;
}

namespace AudioAnalysis {

// Reads a file with TagLib. What TagLib does not describe is taken from the
// media-info library: the audio of a file TagLib cannot open or whose
// stream it does not know (raw AAC, AC-3 or FLAC in MP4, an Ogg file whose
// first stream is video, RF64), and the tag fields TagLib left empty where
// its parse of an ID3v2 tag or a Vorbis comment stopped at a damaged frame
// or comment. A length the file's bytes cannot hold and a bit rate below 1
// are not given (0). NotRecognised for a file neither library reads audio
// of, and anything that is not a regular file (a pipe would block the
// read). It meets the file's bytes as they are: the program calls it in the
// media-info helper, under the helper's limits (see protocol.h).
KitValues readFile(const QString &fileName);

// Where an ID3v2 tag appended to an MPEG file starts: found by its footer
// at the end, before an ID3v1 tag or an APE tag; -1 for none. TagLib reads
// (and writes) only the tag at the start.
long trailingId3v2Offset(TagLib::File &file);

// A number the media-info library answers; of several values joined with
// " / " (the library gives one for each part of a stream it met, as
// "44100 / 300164"), the first; 0 for no number.
double mediaInfoNumber(const QString &answer);

// Whether TagLib's parse of the file's own tag stopped early, leaving
// fields it holds unread (readFile takes those from the media-info
// library): an ID3v2 tag of an MPEG file, the Vorbis comment of a FLAC or
// Ogg Vorbis file.
bool tagParseStopped(TagLib::File *file);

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
