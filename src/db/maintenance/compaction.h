#pragma once

#include <QString>

struct MainWindowHost;

// Compaction of the catalogue files: each file is rewritten by the engine
// into a temporary file beside it ("TavlinTemp.db", "UserSettingsTemp.db",
// "DVD-ArchivTemp.db") and the copy is checked; only when every copy of the
// run is good do they take their files' places, each in one atomic rename,
// and a failed rename puts back the files already replaced. A failure at
// any point leaves every file as it was: the catalogue and its settings are
// compacted together or not at all. This is the one compaction of the
// program, also the repair that DBConnect runs. A run is shown in the busy
// window frmAnimationKompression, which stays open after success until the
// user closes it.

// The repair compaction of DBConnect: the main catalogue g_strMainDBPath,
// then g_strDBFolder + "/UserSettings.db". Closes nothing; reports its own
// failures.
void CompressDataBase();

namespace DbCompaction {

// The same on two given files (DBConnect's repair of the files it opened).
void compressCatalogueFiles(const QString &mainFile, const QString &userFile);

// A compaction of the two catalogue files that was stopped between its
// renames left a record in the folder of the main catalogue; this completes
// that swap (or undoes it where a copy is damaged or cannot take its
// place) and removes what the run left. A record is followed only when it
// names these two files, their copies and their originals beside them: one
// that names anything else (a folder copied with it names the first
// folder), or that cannot be read, changes no file; it is kept aside under
// a spare name and the user is told. False while a record stays where it
// was. Called at start before any file is opened, and by every compaction
// of the catalogue before it begins.
bool finishInterruptedSwap(const QString &mainFile, const QString &userFile);

// The start's look at the two catalogue files, before anything opens them:
// a recorded swap is completed (finishInterruptedSwap), then what a run
// stopped before its record left beside the files goes: the copies
// "TavlinTemp.db" and "UserSettingsTemp.db" with the engine's journals, and
// empty files under a spare name ("Tavlin.db.AbC123"). While a record is
// still there (it could not be read or completed) nothing is removed.
void recoverAtStart(const QString &mainFile, const QString &userFile);

// Makes this compaction the one DBConnect runs after a failed open.
void installRepairHandler();

// The main window's commands "Datenbank komprimieren" (both catalogue files)
// and "DVD-Archiv komprimieren" (the file the user settings name): close
// the main window's connections, compact, reopen with DBConnect and
// re-initialise the window, also after a refused or failed run.
void compressCatalogueCommand(const MainWindowHost &host);
void compressArchiveCommand(const MainWindowHost &host);

} // namespace DbCompaction
