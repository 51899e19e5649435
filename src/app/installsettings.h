#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;

// The installation's settings file "Tavlin.reg" (an INI text whose section
// names are "<application>/<section>") and the copying of the shipped
// databases: what an installer does for a new user.
namespace InstallSettings {

struct Result
{
    bool ok = true;
    QStringList written;  // "application/section/key" of every value written
    QStringList problems; // readable descriptions of what failed
};

// Writes the values of the file into the store. Values already present are
// kept unless overwrite is set, so a second installation does not undo the
// user's window state or chosen catalogue.
Result importSettingsFile(const QString &regFile, SettingsStore &store, bool overwrite = false);

// Copies "Tavlin.db" (from the template catalogue), "UserSettings.db" and
// the sample archive "DVD-Archiv.db" from the program folder's "Datenbank"
// ("Database" for english) into the database folder when they are missing
// there. The archive is optional: a program folder without one is no fault.
Result installDatabases(const QString &programFolder, const QString &databaseFolder, bool english);

// Copies the shipped display templates of the DVD archive (the program
// folder's "Ressourcen/DVD-Archiv-Vorlagen/DE" or ".../EN") into
// templatesFolder + "/DVD-Archiv", each with the empty folder of its name
// beside it that takes the pictures of the shown entry. A template already
// there is the user's and is kept.
// The shipped report templates of the installation's language into
// "Report/<module>" of the templates folder, where missing.
Result installReportTemplates(const QString &programFolder, const QString &templatesFolder,
                              bool english);
Result installArchiveTemplates(const QString &programFolder, const QString &templatesFolder,
                               bool english);

} // namespace InstallSettings
