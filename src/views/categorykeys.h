#pragma once

#include <QString>
#include <QtGlobal>

// The three numberings of the four categories.
//
//   category      key          KategorieIndex   ModulNummer
//   audio         "Audio"      3                1
//   video         "Video"      2                2
//   cover         "Cover"      1                3
//   DVD archive   "DVDArchiv"  0                4
//
// KategorieIndex is the page of the main window's view pages and the index
// of a tree; ModulNummer is what User::StartupModule stores.
namespace Kategorie {

enum Index : qint16 { DVDArchiv = 0, Cover = 1, Video = 2, Audio = 3 };

constexpr int Count = 4;

// "Audio", "Video", "Cover", "DVDArchiv"; empty outside 0..3.
QString keyOfIndex(int kategorieIndex);
// The index of a key (letter case ignored); -1 for any other text.
int indexOfKey(const QString &key);
// ModulNummer 1..4 to KategorieIndex 3..0; -1 for any other number.
int indexOfModul(int modulNummer);
// KategorieIndex 0..3 to ModulNummer 4..1; 0 for any other index.
int modulOfIndex(int kategorieIndex);

} // namespace Kategorie
