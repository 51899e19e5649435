#pragma once

// What the program and its media helper ("tavlin-mediainfo") say to each
// other: the one header both sides share. The helper meets the user's files
// (MediaInfo, TagLib) in a process of its own, so that a damaged file that
// stalls a library, crashes it or eats memory costs that process only; the
// program itself links neither library and parses no outside file.
//
// The helper reads one file after the other for as long as it runs. Each
// request is one line on its standard input. A header read (MediaInfo) is
// the file's path (the bytes of its name, percent-encoded, so that any name
// fits one line). The answer comes on its standard output in UTF-8, one
// line each:
//   "E" TAB number TAB description    the file could not be read
//   "O"                               the file was read; then
//   kind TAB name TAB value           for each parameter of parameters()
// and ends with a line holding a single "." (a parameter line always has
// tabs). Tabs and line breaks in values become blanks. The helper ends at
// the end of its input.
//
// A value of bytes (a tag's picture) travels as it is, not encoded: its
// line is the value's name, a tab, "#" and the number of bytes in decimal,
// and the bytes follow that line's break, ending in a line break of their
// own. No other line has that form: a parameter line has two tabs, and a
// text value never begins with "#".

#include "media/audiotagreader_p.h"
#include "media/audiotagwriter.h"
#include "mediahelper/tagproof.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

#include <limits>
#include <utility>

namespace MediaInfoProbe {

struct Parameter
{
    int kind; // MediaInfoSource::StreamKind
    QString name;
};

// Every parameter the analyses ask for, of stream 0 of its kind: the video
// analysis' values and those of a raw AAC stream with its tag.
QList<Parameter> parameters();

// The helper's program name, looked for beside the running program.
inline QString programName()
{
    return QStringLiteral("tavlin-mediainfo");
}

// The request line for a file, without its line break, and back.
inline QByteArray request(const QString &fileName)
{
    return QFile::encodeName(fileName).toPercentEncoding();
}

inline QString requestedFile(const QByteArray &line)
{
    return QFile::decodeName(QByteArray::fromPercentEncoding(line));
}

// The line that ends every answer.
inline QByteArray answerEnd()
{
    return QByteArrayLiteral(".");
}

// Appends the line of a value of bytes and the bytes to out, without the
// last line break (the bytes are copied once, into out).
void appendBytesLine(QByteArray &out, QByteArrayView name, const QByteArray &bytes);

// Finds an answer's lines in the bytes the helper has sent so far, which
// may hold answers that follow it as well. Given the same buffer, grown, at
// every call, it takes each line once.
class AnswerScanner
{
public:
    // What the program holds for each line it keeps apart, beside the
    // line's bytes: its place in the list and its own allocation.
    static constexpr qsizetype LineCost = 64;

    // bound: once cost() is over it, scan() takes no more lines.
    explicit AnswerScanner(qsizetype bound = std::numeric_limits<qsizetype>::max())
        : m_bound(bound)
    {
    }

    enum class State {
        Incomplete, // the answer's end has not come yet
        Complete,   // lines() and size() hold the answer
        Malformed,  // a line announces bytes that are not there as told
    };
    State scan(const QByteArray &received);
    // The bytes the answer has at least: those received, or up to the end
    // of the bytes of a value announced and still coming.
    qsizetype leastSize() const { return m_least; }
    // What the answer costs at least: leastSize() and LineCost for each
    // line taken. Bounds an answer before its bytes arrive, and an answer
    // of many short lines by the memory its lines take.
    qsizetype cost() const { return m_least + m_lines.size() * LineCost; }
    // Once complete: the answer's size with its end line, and its lines
    // without the end line; the line of a value of bytes holds its name, the
    // tab and the bytes.
    qsizetype size() const { return m_size; }
    const QList<QByteArray> &lines() const { return m_lines; }
    // The lines handed over, each the only holder of its bytes.
    QList<QByteArray> takeLines() { return std::exchange(m_lines, {}); }

private:
    qsizetype m_next = 0;     // start of the first line not taken
    qsizetype m_searched = 0; // no line break from m_next up to here
    qsizetype m_least = 0;
    qsizetype m_size = 0;
    qsizetype m_bound;
    QList<QByteArray> m_lines;
};

} // namespace MediaInfoProbe

// The tag reads of the media-info helper ("tavlin-mediainfo"): TagLib reads
// a user's audio file in the helper's process, under its limits, and the
// values come back over its channel.
//
// A request is one line: "T", a tab and the file's path encoded as for
// MediaInfoProbe::request (a percent-encoded path never holds a tab, so the
// helper tells the two kinds of request apart). The answer is "O" and one
// line per field of AudioAnalysis::KitValues, name TAB value, the value
// encoded so that it holds no tab or line break (numbers in decimal, texts
// percent-encoded UTF-8), bytes as they are (see above), and
// ends like every answer of the helper with a line holding a single ".".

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
// back, what of the tags TagLib does not read), and ends like every answer
// with a line holding ".". After "changed" the helper holds the file open
// and waits for the second step: "C", a tab and the path of the copy
// (encoded as the file's), a tab and the copy's device and inode in
// decimal, tab-separated, answered as the first step ("changed": the copy
// holds the new tag); "C" alone lets the file go without a write, and has
// no answer. The helper writes only into the file of that identity: what
// stands at the copy's name is opened without following a link and written
// only when it is the file the program made (anything else is answered
// AudioTagWriter::CopyRefused).

namespace AudioTagEdit {

// The detail of an AudioTagWriter::Unwritable answer starts with one of
// these kinds; the names of what a write would lose may follow after a
// space.
inline constexpr char UnwritableAdts[] = "adts";
inline constexpr char UnwritableTrailingId3v2[] = "id3v2-at-end";
inline constexpr char UnwritableTwoChunks[] = "two-chunks";
inline constexpr char UnwritableItems[] = "items";
inline constexpr char UnwritableUnopened[] = "unopened";
inline constexpr char UnwritableId3v2InFront[] = "id3v2-in-front";
inline constexpr char UnwritableApeAtTheEnd[] = "ape-at-end";

// The detail of an AudioTagWriter::AudioNotKept answer for a file in which
// no audio is found (there is none to compare the copy's with).
inline constexpr char NoAudioFound[] = "no audio found in the file";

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

// An answer this large is none of ours (the copy's answer carries a line
// for each item of the file's tags).
constexpr qint64 MaxAnswerBytes = 8 * 1024 * 1024;

QByteArray request(const QString &filePath, const AudioTagFields &fields);
bool isRequest(const QByteArray &line);
// false when the line is no first step of ours.
bool parseRequest(const QByteArray &line, QString &filePath, AudioTagFields &fields);

// The copy the program made for the second step: its path and the
// identity of the file it made there.
struct CopyFile
{
    QString path; // empty: no copy, the write ends
    quint64 device = 0;
    quint64 inode = 0;
    int fd = -1; // the program's descriptor of it, handed over beside the request
};

// The copy itself goes to the helper as a descriptor, over a socket the
// helper inherits (its number in this environment variable): a confined
// helper cannot open any file for writing (see confinement.h). Each second
// step with a copy is preceded by the copy's descriptor on that socket.
inline constexpr char CopySocketVariable[] = "TAVLIN_COPY_SOCKET";
// false when it did not go (the helper then opens nothing for writing).
bool sendDescriptor(int socket, int fd);
// The next descriptor on the socket; -1 when none comes.
int receiveDescriptor(int socket);

// The second step; no copy (an empty path): the write ends.
QByteArray copyRequest(const CopyFile &copy);
bool isCopyRequest(const QByteArray &line);
// The copy a second step names; an empty path for "C" alone or a line
// that is not one of ours.
CopyFile requestedCopy(const QByteArray &line);

// The answer's lines, each ending in a line break, without the end line.
QByteArray answer(const Result &result);
// The result of an answer's lines as MediaInfoProbe::AnswerScanner gives
// them; false when they are not one of ours.
bool parseAnswer(const QList<QByteArray> &lines, Result &result);

} // namespace AudioTagEdit
