#pragma once

// The exchange between the program and its media-info helper
// ("tavlin-mediainfo"), which reads files' headers in a process of its own
// so that a damaged file that stalls the library or eats memory costs that
// process only.
//
// The helper reads one file after the other for as long as it runs. Each
// request is one line on its standard input: the file's path (the bytes of
// its name, percent-encoded, so that any name fits one line). The answer
// comes on its standard output in UTF-8, one line each:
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
