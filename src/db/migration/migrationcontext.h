#pragma once

#include "db/schema/schema.h"

#include <QString>

// What every migration step shares: the installation's language and the
// folder of the migration data.
namespace MigrationContext {

// The language of the installation: the databases' language once it is
// known (g_strDBLanguage), else the installed localisation; German when
// neither says "EN". Files that reach 2.5 are marked with it.
Schema::Language installationLanguage();
QString languageCode();

// The program folder's "Ressourcen/Migrationsdaten", or
// "Resources/Migrationdata" where the German folder is missing.
QString migrationDataFolder();

// Shows the migration's busy window (when the program has windows) with a
// progress bar of the given maximum, and unloads it again.
void showBusyWindow(int maximum);
void unloadBusyWindow();

// The hourglass while a step of the archive runs.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_set = false;
};

} // namespace MigrationContext
