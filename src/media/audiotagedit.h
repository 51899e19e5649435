#pragma once

// The tag writes of the media-info helper ("tavlin-mediainfo"): TagLib
// opens a user's audio file for a write in the helper's process only, under
// its limits. The program makes a copy of the file beside it and sends the
// fields; the helper writes the changed fields into the copy and reads them
// back; the program puts the copy in the file's place (see AudioTagWriter).
//
// A request is one line: "W", then tab-separated the file's path and its
// copy's path (encoded as for MediaInfoProbe::request) and the six fields
// (percent-encoded UTF-8; a percent-encoded text never holds a tab). The
// answer is "O" and a line "changed" or "unchanged", or "E", a tab, the
// number of an AudioTagWriter::Error and a tab and a detail (the field that
// did not read back), and ends like every answer with a line holding ".".

#include "media/audiotagwriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace AudioTagEdit {

// How the write into a copy ended.
struct Result
{
    AudioTagWriter::Error error = AudioTagWriter::NoError;
    QString detail;       // the field that did not read back
    bool changed = false; // the copy holds a new tag; false: the file holds every field
};

// Writes the fields the entry changes into the copy of a file (the copy's
// suffix names the format) and reads them back. The copy is left as it is
// when the file holds every field already.
Result editCopy(const QString &copyPath, const AudioTagFields &fields);

// An answer this large is none of ours.
constexpr qint64 MaxAnswerBytes = 4096;

QByteArray request(const QString &filePath, const QString &copyPath, const AudioTagFields &fields);
bool isRequest(const QByteArray &line);
// false when the line is no write request of ours.
bool parseRequest(const QByteArray &line, QString &filePath, QString &copyPath,
                  AudioTagFields &fields);

// The answer's lines, each ending in a line break, without the end line.
QByteArray answer(const Result &result);
// The result of an answer's lines as MediaInfoProbe::AnswerScanner gives
// them; false when they are not one of ours.
bool parseAnswer(const QList<QByteArray> &lines, Result &result);

} // namespace AudioTagEdit
