#pragma once

#include <QString>

// The statements of the CD list of the audio category: one row per album,
// an album being an audio CD (CD tracks of one disc table of contents) or a
// digital album (file tracks of one album name with at least a minimum
// number of tracks). Each statement is a derived table that begins with
// " (SELECT" and ends with ") ", to stand behind FROM. Column names are the
// display names of the audio category (g_objColumnAbstractionLayer), read
// anew on every call.

// intMode 1 audio CDs, 2 digital albums, 3 both, 0 as the user settings
// say (AudioOutputCDList, AudioOutputDigitalTracksCDList); "" when nothing
// is chosen. intMinDigitalTracks -1 takes the user setting
// AudioOutputMinDigitalTracksPerAlbum. Each row is the AudioMain row of one
// track of the album with IDx (the album's key) and the artist column
// (display name of "Interpret" + "x"): the artist, or text 854 "Diverse"
// when the album name has several artists.
QString qryCDListe(int intMode, int intMinDigitalTracks);

// Every track of the qualifying digital albums with IDx and the album name
// (display name of "Album" + "x"), ordered by album and track number.
QString qryCDListeDigital_Ungrouped(int intMinDigitalTracks);

// An ORDER BY text in which the CD-number column (display name of "CDNr",
// exact letter case) sorts numbers first and by value, a missing number as
// 99999, then as text: "IsNumeric(V), IIF(V IS NULL, 99999, VAL(V)), V".
QString ModifyCDNrOrderClause(const QString &strOrderClause);

// Builds the module's statement templates; qryCDListe and
// qryCDListeDigital_Ungrouped call it first.
void InitSQLStatements();
