#pragma once

#include <QString>
#include <QtGlobal>

// Choices of the quick search and of the first page of the new-entry
// wizards, remembered per category for the rest of the program run and
// never stored. The main window's initialisation resets them with
// InitSessionBasedVariables() after the category views are initialised;
// until the first call the numbers are 0 and the texts empty.

// New-audio wizard: 1 new empty entry, 2 audio CD from the CD look-up,
// 3 files read from disk.
extern qint32 g_lngAudioNewOption;
// Quick search: the column chosen in "Suchen in" (its displayed name), the
// index chosen in "Vergleichen" (0 part of the field, 1 whole field, 2 start
// of the field) and the result mode (1 jump to the result, 2 list view).
extern QString g_strAudioFastSearchCol;
extern qint32 g_lngAudioFastSearchCompare;
extern qint32 g_lngAudioFastSearchResultMode;

// New-video wizard: 1 new empty entry, 2 disc from the DVD information
// look-up, 3 files read from disk.
extern qint32 g_lngVideoNewOption;
extern QString g_strVideoFastSearchCol;
extern qint32 g_lngVideoFastSearchCompare;
extern qint32 g_lngVideoFastSearchResultMode;

// New-cover wizard: 1 new empty entry, 2 cover from the cover search.
extern qint32 g_lngCoverNewOption;
extern QString g_strCoverFastSearchCol;
extern qint32 g_lngCoverFastSearchCompare;
extern qint32 g_lngCoverFastSearchResultMode;

// New My-DVD wizard: 1 new empty entry, 2 the selected archive DVD.
extern qint32 g_lngDVDArchivNewOption;
extern QString g_strDVDArchivFastSearchCol;
extern qint32 g_lngDVDArchivFastSearchCompare;
extern qint32 g_lngDVDArchivFastSearchResultMode;

// Cover-link wizard: 1 link with an existing cover, 2 create a new cover
// and link it.
extern qint32 g_lngCoverLinkOption;

namespace modGlobalSettings {

// Gives the 17 values their start values, category by category; the column
// values are the displayed names of "Songtitel" (Audio), "Filmtitel"
// (Video), "Name" (Cover) and "Filmtitel" (DVDArchiv) from
// g_objColumnAbstractionLayer. Without that object the failure is logged
// and the values not reached yet keep theirs.
void InitSessionBasedVariables();

} // namespace modGlobalSettings
