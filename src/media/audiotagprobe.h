#pragma once

// The tag reads of the media-info helper ("tavlin-mediainfo"): TagLib reads
// a user's audio file in the helper's process, under its limits, and the
// values come back over its channel.
//
// A request is one line: "T", a tab and the file's path encoded as for
// MediaInfoProbe::request (a percent-encoded path never holds a tab, so the
// helper tells the two kinds of request apart). The answer is "O" and one
// line per field of AudioAnalysis::KitValues, name TAB value, the value
// encoded so that it holds no tab or line break (numbers in decimal, texts
// percent-encoded UTF-8), bytes as they are (see mediainfoprobe.h), and
// ends like every answer of the helper with a line holding a single ".".

#include "media/audiotagreader_p.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace AudioTagProbe {

// Longest text of a field that travels, in UTF-16 units: far wider than
// any catalogue column, so that a tag's huge text cannot swell the answer.
constexpr qsizetype MaxTextUnits = 64 * 1024;

// Bound of a whole answer: the largest picture taken and every text field
// at its longest (a UTF-16 unit is at most 9 bytes once percent-encoded).
constexpr qint64 MaxAnswerBytes = AudioAnalysis::MaxPictureBytes + 16 * MaxTextUnits * 9 + 4096;

QByteArray request(const QString &fileName);

// Whether a request line asks for a tag read; the file it names.
bool isRequest(const QByteArray &line);
QString requestedFile(const QByteArray &line);

// The answer's lines for the values, each ending in a line break, without
// the end line.
QByteArray answer(const AudioAnalysis::KitValues &values);

// The values of an answer's lines as MediaInfoProbe::AnswerScanner gives
// them (its first line "O" taken off); false when a line is not one of ours.
bool parse(const QList<QByteArray> &lines, AudioAnalysis::KitValues &values);
// The same, taking the lines: a picture's bytes become the value without a
// copy where its line has no other holder.
bool parse(QList<QByteArray> &&lines, AudioAnalysis::KitValues &values);

} // namespace AudioTagProbe
