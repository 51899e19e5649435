/*
 * Sets up a user's settings, databases and templates from what the installation ships. One
 * function reads an INI file into the settings store; the other three create their target folders
 * and copy missing files into them through one shared helper, so files the user already has
 * survive a repeated run. Each call gathers its outcome in a Result of its own, and nothing is
 * kept between calls. A failure turns ok false and adds a readable problem, but the work goes on
 * wherever the remaining items do not depend on it.
 */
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
    // QSettings opens a missing file as an empty one without an error, so without this test a
    // wrong path would pass as a successful import of nothing.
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
        // "Krondel/Tavlin V2/AppPath" splits into application, section and key. The same key under
        // a plain "[Krondel]" gives only two parts and has no place in the store. Such a key is
        // reported but leaves ok true, so the import can still succeed.
        if (parts.size() != 3) {
            r.problems
                << QStringLiteral("Ignored key without application and section: %1").arg(full);
            continue;
        }
        const QString &app = parts.at(0), &section = parts.at(1), &key = parts.at(2);
        // A value kept here is neither written nor a problem, so it appears in neither list of the
        // result.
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

namespace {

// Copies to a temporary name first, so an interrupted copy never looks like
// a finished file; the copy is private to the user.
void copyPrivately(const QString &from, const QString &to, Result &r)
{
    // The temporary file lies in the target's own folder, so the last step is a rename within one
    // folder and not another copy between drives.
    const QString part = to + QStringLiteral(".part");
    // QFile::copy refuses to overwrite, so a leftover from an interrupted run would make every
    // later attempt fail.
    QFile::remove(part);
    // The order matters: the copy takes over the source's permissions, and they are changed while
    // the file still has its temporary name, so it never appears under the final name with other
    // rights. This also makes the copy of a read-only shipped file writable for its owner.
    // QFile::rename fails if the target exists, which is why the callers test for that first.
    if (!QFile::copy(from, part) ||
        !QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner) ||
        !QFile::rename(part, to)) {
        QFile::remove(part);
        r.ok = false;
        r.problems << QStringLiteral("Cannot copy %1 to %2").arg(from, to);
        return;
    }
    // For copied files the list holds the target path, not a settings key.
    r.written << to;
}

} // namespace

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
    // With english set and the program folder "/opt/t" this is
    // "/opt/t/Database/New/Tavlin_New.db", otherwise "/opt/t/Datenbank/Neu/Tavlin_Neu.db". The
    // copy loses the language-dependent name and becomes "Tavlin.db" either way.
    const QString templ = shipped + (english ? QStringLiteral("New/Tavlin_New.db")
                                             : QStringLiteral("Neu/Tavlin_Neu.db"));
    const struct
    {
        QString from;
        QString to;
        bool optional;
    } copies[] = {
        {templ, databaseFolder + QStringLiteral("/Tavlin.db"), false},
        {shipped + QStringLiteral("UserSettings.db"),
         databaseFolder + QStringLiteral("/UserSettings.db"), false},
        // In the database folder the first-start wizard finds it, and its
        // updates and compaction never write into the program folder.
        {shipped + QStringLiteral("DVD-Archiv.db"),
         databaseFolder + QStringLiteral("/DVD-Archiv.db"), true},
    };
    for (const auto &c : copies) {
        // Tested before the source, so a missing shipped file is no failure once the user has a
        // copy.
        if (QFileInfo::exists(c.to))
            continue; // never replace the user's catalogue
        if (!QFileInfo(c.from).isFile()) {
            if (c.optional)
                continue;
            // A required file that is missing fails the result, but the loop goes on so that the
            // other databases still arrive.
            r.ok = false;
            r.problems << QStringLiteral("Shipped database missing: %1").arg(c.from);
            continue;
        }
        copyPrivately(c.from, c.to, r);
    }
    return r;
}

Result installArchiveTemplates(const QString &programFolder, const QString &templatesFolder,
                               bool english)
{
    Result r;
    const QString target = templatesFolder + QStringLiteral("/DVD-Archiv");
    if (!AppFolders::makePrivateFolder(target)) {
        r.ok = false;
        r.problems << QStringLiteral("Cannot create the template folder %1").arg(target);
        return r;
    }
    const QDir shipped(programFolder + QStringLiteral("/Ressourcen/DVD-Archiv-Vorlagen/") +
                       (english ? QStringLiteral("EN") : QStringLiteral("DE")));
    const QFileInfoList templates =
        shipped.entryInfoList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // The list is also empty when the language folder itself does not exist. Both cases count as a
    // failure here, unlike in installReportTemplates.
    if (templates.isEmpty()) {
        r.ok = false;
        r.problems << QStringLiteral("No shipped display templates in %1").arg(shipped.path());
        return r;
    }
    for (const QFileInfo &file : templates) {
        const QString to = target + QLatin1Char('/') + file.fileName();
        if (!QFileInfo::exists(to))
            copyPrivately(file.filePath(), to, r);
        // The shown entry's cover is written into the folder of the
        // template's name; the view creates none.
        const QString pictures = target + QLatin1Char('/') + file.completeBaseName();
        // Runs for kept templates too, so a deleted picture folder is made again on the next run.
        // completeBaseName drops only the last suffix: "List.big.html" gets the folder "List.big".
        if (!AppFolders::makePrivateFolder(pictures)) {
            r.ok = false;
            r.problems << QStringLiteral("Cannot create the folder %1").arg(pictures);
        }
    }
    return r;
}

Result installReportTemplates(const QString &programFolder, const QString &templatesFolder,
                              bool english)
{
    Result r;
    const QDir shipped(programFolder + QStringLiteral("/Ressourcen/Berichtvorlagen/") +
                       (english ? QStringLiteral("EN") : QStringLiteral("DE")));
    // The modules are independent: if one target folder cannot be made, the others are still
    // installed and ok ends up false.
    for (const QString &module : {QStringLiteral("Audio"), QStringLiteral("Video"),
                                  QStringLiteral("DVDArchiv")}) {
        const QString target = templatesFolder + QStringLiteral("/Report/") + module;
        if (!AppFolders::makePrivateFolder(target)) {
            r.ok = false;
            r.problems << QStringLiteral("Cannot create the template folder %1").arg(target);
            continue;
        }
        // Files of any suffix are taken. A module without a shipped folder gives an empty list and
        // passes without a problem, leaving just its empty target folder.
        const QFileInfoList templates =
            QDir(shipped.filePath(module)).entryInfoList(QDir::Files, QDir::Name);
        // The user's own templates of the same name stay.
        for (const QFileInfo &file : templates) {
            const QString to = target + QLatin1Char('/') + file.fileName();
            if (!QFileInfo::exists(to))
                copyPrivately(file.filePath(), to, r);
        }
    }
    return r;
}

} // namespace InstallSettings
