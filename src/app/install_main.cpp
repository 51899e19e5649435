// tavlin-install: prepares Tavlin for the current user as an installer
// would: the per-user settings from the installation's settings file, the
// private data folders, and the shipped databases when missing.
#include "app/installsettings.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {
bool englishInstallation()
{
    // "Language.ini" names the storage whose language the user chose; an
    // English choice gets the English database layout.
    QFile ini(AppFolders::programFolder() + QStringLiteral("/Language.ini"));
    if (!ini.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString text = QString::fromUtf8(ini.readAll()).toUpper();
    return text.contains(QStringLiteral("EN")) && !text.contains(QStringLiteral("DE"));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const bool english = englishInstallation();
    if (!AppFolders::ensureCommonFolders(english)) {
        err << "Cannot create " << AppFolders::commonDataFolder() << "\n";
        return 1;
    }
    auto settings = InstallSettings::importSettingsFile(
        AppFolders::resourcesFolder() + QStringLiteral("/Tavlin.reg"), Services::settings());
    auto dbs = InstallSettings::installDatabases(AppFolders::programFolder(),
                                                 AppFolders::databaseFolder(), english);
    for (const QString &p : settings.problems + dbs.problems)
        err << p << "\n";
    return settings.ok && dbs.ok ? 0 : 1;
}
