// tavlin-install: prepares Tavlin for the current user as an installer
// would: the per-user settings from the installation's settings file, the
// private data folders, and the shipped databases and the archive's display
// templates when missing.
#include "app/installsettings.h"
#include "export/exporttemplates.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/modtessaly.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    // The installed localisation decides the database layout, as the
    // installer of each language ships its own.
    const bool english =
        modGlobalFunction::GetCurrentLocalization().compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0;
    if (!AppFolders::ensureCommonFolders(english)) {
        err << "Cannot create " << AppFolders::commonDataFolder() << "\n";
        return 1;
    }
    auto settings = InstallSettings::importSettingsFile(
        AppFolders::resourcesFolder() + QStringLiteral("/Tavlin.reg"), Services::settings());
    auto dbs = InstallSettings::installDatabases(AppFolders::programFolder(),
                                                 AppFolders::databaseFolder(), english);
    auto templates = InstallSettings::installArchiveTemplates(
        AppFolders::programFolder(), AppFolders::templatesFolder(), english);
    QStringList exportProblems;
    const bool exportSets = ExportTemplates::install(
        AppFolders::programFolder(), AppFolders::templatesFolder(), english, exportProblems);
    auto reports = InstallSettings::installReportTemplates(
        AppFolders::programFolder(), AppFolders::templatesFolder(), english);
    for (const QString &p :
         settings.problems + dbs.problems + templates.problems + exportProblems + reports.problems)
        err << p << "\n";
    return settings.ok && dbs.ok && templates.ok && exportSets && reports.ok ? 0 : 1;
}
