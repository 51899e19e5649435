#pragma once

#include <QString>

// The program's folders.
//
// Program folder: the shipped files (language storages, "Ressourcen",
// help pages, report and export templates). It is <binary>/../share/tavlin,
// both in the build tree and in an installed prefix.
//
// Common application-data folder "Tavlin V2": the user's data, under the
// user's data location. It holds "Datenbank" ("Database" where the German
// folder is missing), "Log", "Templates" and "Updates"; all are private to
// the user (0700).
//
// Tests point both roots at temporary folders with the setters.
namespace AppFolders {

QString programFolder();
void setProgramFolder(const QString &path); // empty: back to the default

QString languageFolder();      // programFolder + "/Language"
QString resourcesFolder();     // "Ressourcen", or "Resources" where that is missing
QString migrationDataFolder(); // resourcesFolder + "/Migrationsdaten"
QString helpFolder();          // programFolder + "/Help"

// The folder that holds "Tavlin V2" (the platform's common application data).
QString commonDataRoot();
void setCommonDataRoot(const QString &path); // empty: back to the default

QString commonDataFolder(); // commonDataRoot + "/Tavlin V2"
QString databaseFolder();   // ".../Datenbank", or ".../Database" where only that exists
QString logFolder();
QString templatesFolder();
QString updatesFolder();
// The user's private temporary folder: "Tavlin-<uid>" below the system's
// temporary folder, a real folder owned by the user with permissions 0700.
// Where that name is taken by someone else or by a link, or the folder is
// open to others (what lies in it cannot be trusted), a fresh folder with
// an unforeseeable name is used instead. Empty when none can be made.
QString tempFolder();
// A folder of this process's own inside tempFolder(), named unforeseeably
// and removed when the program ends: files that must carry a fixed name
// (a print run's preview covers, its workbook) go here.
QString runTempFolder();

// Creates the common data folders that are missing, private to the user.
// english picks "Database" as the database folder when neither exists yet.
bool ensureCommonFolders(bool english = false);

// Where a file or folder dialog opens: preset when it names an existing
// folder, or a file whose folder exists; else the database folder; else the
// user's home. Never the process's working folder.
QString dialogStartFolder(const QString &preset = QString());

// What a file dialog for the user's own files is about; each kind remembers
// its own folder. Catalogue: the catalogue's own files and folders
// (databases, backups), which open in the database folder. Programs:
// programs the user picks (players), which open in the home folder.
// DataExport: the files of a data export (CSV, workbook, XML); WebExport:
// the output folder of a web-site export; AutoAddingMusic and
// AutoAddingVideos: the start folders of the automatic adding.
enum class FileKind {
    Music,
    Videos,
    Pictures,
    Documents,
    Catalogue,
    Programs,
    DataExport,
    WebExport,
    AutoAddingMusic,
    AutoAddingVideos
};

// Where a file dialog for the user's own files opens: preset (a remembered
// folder, or a file whose folder exists) when it names one; else the
// folder last chosen for the kind; else the user's standard folder of that
// kind when it exists; else the home folder. Never the database folder.
QString dialogStartFolder(FileKind kind, const QString &preset = QString());
// The same for a view that kept its own last folder in an older setting
// before the kinds had theirs: that folder counts only while nothing was
// chosen for the kind since, wherever in the program.
QString dialogStartFolderAfter(FileKind kind, const QString &olderRemembered);

// Remembers the folder of what a dialog of that kind chose (a file's folder,
// or the folder itself), so the next dialog of the kind opens there, also
// after a restart: the folders are kept in the section "DialogFolders" of
// the program's settings, one value per kind. An empty path is ignored.
void rememberFolder(FileKind kind, const QString &chosenPath);
// The folder remembered for the kind; empty when none was.
QString rememberedFolder(FileKind kind);

// Creates one folder (and its parents) with permissions 0700.
bool makePrivateFolder(const QString &path);

} // namespace AppFolders
