#pragma once

#include <QString>

// The program's folders, set once by the start-up (InitProductConsts) and
// read by the main window and its dialogs. Lower layers ask AppFolders for
// the same places. Paths use "/" and carry no trailing separator unless
// said.
extern QString g_strInstallFolder;   // the program folder
extern QString g_strResourcesFolder; // "Ressourcen", else "Resources"
extern QString
    g_strMigrationDataFolder;        // "Ressourcen/Migrationsdaten", else "Resources/Migrationdata"
extern QString g_strLogFolder;       // data folder + "/Log"
extern QString g_strTemplatesFolder; // data folder + "/Templates/" (trailing "/")
extern QString g_strUpdatesFolder;   // data folder + "/Updates/" (trailing "/")
extern QString g_strTempFolder;      // the temporary folder

// The program's version as the databases carry it: major "." minor ("2.5").
QString ProgramVersionText();
