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

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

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

} // namespace MediaInfoProbe
