#pragma once

#include <QString>

// Offline CDDB folders: one folder per category below the root. Unix
// layout: one file per disc named by its disc ID; Windows layout: range
// files "XXtoYY" holding every disc whose ID starts with a byte from XX to
// YY. Files are read line by line in code page 1252; lines end at LF and
// lose their trailing blanks and CR, and empty lines are passed over. An
// entry of more than 10,000 lines, or a line of more than 4,096 characters,
// is refused and logged: the disc is then not found in that file.
namespace mQueryFS {

// The file of the category folder that can hold the disc, or "".
QString GetPossibleFile(const QString &root, const QString &category, const QString &discId,
                        bool unixLayout);
// category + " " + disc ID + " " + the DTITLE values, or "".
QString GetCDTitle(const QString &root, const QString &category, const QString &fileName,
                   const QString &discId, const QString &endMarker, bool unixLayout);
// The entry's lines, each followed by CR LF, and a closing ".", or "".
QString GetCDInfo(const QString &root, const QString &category, const QString &fileName,
                  const QString &discId, const QString &endMarker, bool unixLayout);

} // namespace mQueryFS
