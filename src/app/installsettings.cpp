#include "app/installsettings.h"

#include "platform/appfolders.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace InstallSettings {

Result importSettingsFile(const QString &regFile, SettingsStore &store, bool overwrite)
{
    Result r;
    if (!QFileInfo(regFile).isFile()) {
        r.ok = false;
        r.problems << QStringLiteral("Settings file not found: %1").arg(regFile);
        return r;
    }
    QSettings reg(regFile, QSettings::IniFormat);
    if (reg.status() != QSettings::NoError) {
        r.ok = false;
        r.problems << QStringLiteral("Settings file cannot be read: %1").arg(regFile);
        return r;
    }
    // QSettings reads "[Krondel/Tavlin V2]" as nested groups, so every key
    // comes back as "Krondel/Tavlin V2/AppPath".
    const QStringList keys = reg.allKeys();
    for (const QString &full : keys) {
        const QStringList parts = full.split(QLatin1Char('/'));
        if (parts.size() != 3) {
            r.problems
                << QStringLiteral("Ignored key without application and section: %1").arg(full);
            continue;
        }
        const QString &app = parts.at(0), &section = parts.at(1), &key = parts.at(2);
        if (!overwrite && store.contains(app, section, key))
            continue;
        if (store.setValue(app, section, key, reg.value(full).toString())) {
            r.written << full;
        } else {
            r.ok = false;
            r.problems << QStringLiteral("Could not store %1").arg(full);
        }
    }
    return r;
}

Result installDatabases(const QString &programFolder, const QString &databaseFolder, bool english)
{
    Result r;
    if (!AppFolders::makePrivateFolder(databaseFolder)) {
        r.ok = false;
        r.problems << QStringLiteral("Cannot create the database folder %1").arg(databaseFolder);
        return r;
    }
    // The shipped files lie in the language's database folder of the
    // program folder.
    const QString shipped =
        programFolder + (english ? QStringLiteral("/Database/") : QStringLiteral("/Datenbank/"));
    const QString templ = shipped + (english ? QStringLiteral("New/Tavlin_New.db")
                                             : QStringLiteral("Neu/Tavlin_Neu.db"));
    const struct
    {
        QString from;
        QString to;
    } copies[] = {
        {templ, databaseFolder + QStringLiteral("/Tavlin.db")},
        {shipped + QStringLiteral("UserSettings.db"),
         databaseFolder + QStringLiteral("/UserSettings.db")},
    };
    for (const auto &c : copies) {
        if (QFileInfo::exists(c.to))
            continue; // never replace the user's catalogue
        if (!QFileInfo(c.from).isFile()) {
            r.ok = false;
            r.problems << QStringLiteral("Shipped database missing: %1").arg(c.from);
            continue;
        }
        // Copy to a temporary name first so an interrupted copy never looks
        // like a catalogue.
        const QString part = c.to + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(c.from, part) || !QFile::rename(part, c.to)) {
            QFile::remove(part);
            r.ok = false;
            r.problems << QStringLiteral("Cannot copy %1 to %2").arg(c.from, c.to);
            continue;
        }
        QFile::setPermissions(c.to, QFile::ReadOwner | QFile::WriteOwner);
        r.written << c.to;
    }
    return r;
}

} // namespace InstallSettings
