#pragma once

// The exchange between the program and its media-info helper
// ("tavlin-mediainfo"), which reads one file's headers in a process of its
// own so that a damaged file that stalls the library or eats memory costs
// that process only.
//
// The helper is started with the file's path and answers on its standard
// output in UTF-8, one line each:
//   "E" TAB number TAB description    the file could not be read
//   "O"                               the file was read; then
//   kind TAB name TAB value           for each parameter of parameters()
// Tabs and line breaks in values become blanks.

#include <QList>
#include <QString>

namespace MediaInfoProbe {

struct Parameter
{
    int kind; // MediaInfoSource::StreamKind
    QString name;
};

// Every parameter the video analysis asks for, of stream 0 of its kind.
QList<Parameter> parameters();

// The helper's program name, looked for beside the running program.
inline QString programName()
{
    return QStringLiteral("tavlin-mediainfo");
}

} // namespace MediaInfoProbe
