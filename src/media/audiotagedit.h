#pragma once

// The tag writes of the media-info helper ("tavlin-mediainfo"): TagLib
// opens a user's audio file for a write in the helper's process only, under
// its limits. A write goes in two steps. The helper opens the file itself,
// read-only, and finds which fields the entry changes; only when there are
// any does the program copy the file beside it, and the helper writes the
// changes into the copy, going on from its parse of the file, and reads
// them back; the program puts the copy in the file's place (see
// AudioTagWriter).
//
// A request is one line. The first step: "W", then tab-separated the
// file's path (encoded as for MediaInfoProbe::request) and the six fields
// (percent-encoded UTF-8; a percent-encoded text never holds a tab). The
// answer is "O" and a line "unchanged" (the file holds every field) or
// "changed" (the entry changes its tag), or "E", a tab, the number of an
// AudioTagWriter::Error and a tab and a detail (the field that did not read
// back, what of the tags TagLib does not read), and ends like every answer with a line holding ".". After
// "changed" the helper holds the file open and waits for the second step:
// "C", a tab and the path of the copy (encoded as the file's), answered as
// the first step ("changed": the copy holds the new tag); "C" alone lets
// the file go without a write, and has no answer.

#include "media/audiotagwriter.h"
#include "media/tagitems.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace AudioTagEdit {

// The detail of an AudioTagWriter::Unwritable answer starts with one of
// these kinds; the names of what a write would lose may follow after a
// space.
inline constexpr char UnwritableAdts[] = "adts";
inline constexpr char UnwritableTrailingId3v2[] = "id3v2-at-end";
inline constexpr char UnwritableTwoChunks[] = "two-chunks";
inline constexpr char UnwritableItems[] = "items";

// How a step of a write ended.
struct Result
{
    AudioTagWriter::Error error = AudioTagWriter::NoError;
    QString detail; // the field that did not read back, what is wrong with the tags
    // The entry changes the file's tag (the first step), the copy holds the
    // new tag (the second); false: the file holds every field.
    bool changed = false;
    // With the copy written: the fields written (a set of TagItems::Field)
    // and the file's audio and items as read before the write, which the
    // program compares with another reader's read of the copy.
    int written = 0;
    bool proven = false; // proof holds the file's
    TagItems::Proof proof;
};

// One write in the helper, in its two steps. Used from one thread.
class Edit
{
public:
    Edit();
    ~Edit();
    Edit(const Edit &) = delete;
    Edit &operator=(const Edit &) = delete;

    // Opens the file read-only (its suffix names the format) and finds
    // which fields the entry changes: changed, the file held open for
    // writeCopy(); not changed, the file holds every field already.
    Result open(const QString &filePath, const AudioTagFields &fields);
    // After open() answered "changed": reads the file's audio, to be
    // compared with the copy's, while the program copies the file (the
    // file holds still until its copy replaces it, or the write is refused).
    // writeCopy() reads it itself when it was not taken here.
    void takeAudio();
    // Writes the changes open() found into the copy of the file, which
    // holds the file's bytes, and reads them back; the file is let go.
    // A file in which no audio is found is refused here.
    Result writeCopy(const QString &copyPath);
    // Lets the file go without a write.
    void close();

private:
    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
};

// An answer this large is none of ours (the copy's answer carries a line
// for each item of the file's tags).
constexpr qint64 MaxAnswerBytes = 8 * 1024 * 1024;

QByteArray request(const QString &filePath, const AudioTagFields &fields);
bool isRequest(const QByteArray &line);
// false when the line is no first step of ours.
bool parseRequest(const QByteArray &line, QString &filePath, AudioTagFields &fields);

// The second step; no copy (an empty path): the write ends.
QByteArray copyRequest(const QString &copyPath);
bool isCopyRequest(const QByteArray &line);
QString requestedCopy(const QByteArray &line);

// The answer's lines, each ending in a line break, without the end line.
QByteArray answer(const Result &result);
// The result of an answer's lines as MediaInfoProbe::AnswerScanner gives
// them; false when they are not one of ours.
bool parseAnswer(const QList<QByteArray> &lines, Result &result);

} // namespace AudioTagEdit
