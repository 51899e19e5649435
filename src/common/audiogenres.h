#pragma once

#include <QString>
#include <QStringList>

// The standard genre list of audio tags: the names an ID3v1 genre number
// (0 to 191, the original list with its later extensions) stands for. The
// audio analyser reports a tag's genre number by this name, and the
// template catalogue's genre list is made from it, so a genre read from a
// file finds its row.
namespace AudioGenres {

// Every name, in the order of the numbers (index = genre number).
const QStringList &names();

// The name of a genre number; "" for a number outside the list.
QString name(int number);

// The number of a name, letter case ignored; -1 when the list lacks it.
int number(const QString &name);

} // namespace AudioGenres
