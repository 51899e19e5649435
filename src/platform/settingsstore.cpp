/*
 * Stores settings through a short-lived QSettings object that each call opens on the application's
 * INI file; the store itself holds only the root folder. Writing creates that folder first, while
 * reading leaves it alone and falls back to the default value.
 */
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace {
// A slash inside key would put the value in a deeper group, where keys() does not list it.
QString groupKey(const QString &section, const QString &key)
{
    // QSettings treats "/" as a group separator; section names never hold one.
    return section + QLatin1Char('/') + key;
}
} // namespace

IniSettingsStore::IniSettingsStore(const QString &rootFolder) : m_root(rootFolder) {}

QString IniSettingsStore::defaultRoot()
{
    // The generic location leaves out the application's name, so programs of one user share this
    // root.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tavlin");
}

QString IniSettingsStore::fileFor(const QString &application) const
{
    return m_root + QLatin1Char('/') + application + QStringLiteral(".ini");
}

QVariant IniSettingsStore::value(const QString &application, const QString &section,
                                 const QString &key, const QVariant &defaultValue) const
{
    QSettings s(fileFor(application), QSettings::IniFormat);
    return s.value(groupKey(section, key), defaultValue);
}

bool IniSettingsStore::setValue(const QString &application, const QString &section,
                                const QString &key, const QVariant &value)
{
    if (!QDir().mkpath(m_root))
        return false;
    // Runs on every write, so a folder that already existed is narrowed to its owner too. The
    // execute right is what lets the owner enter it.
    QFile::setPermissions(m_root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSettings s(fileFor(application), QSettings::IniFormat);
    s.setValue(groupKey(section, key), value);
    // Writes now, so that status() covers the write to disk; left to the destructor, a failure
    // would come after the result was decided.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool IniSettingsStore::contains(const QString &application, const QString &section,
                                const QString &key) const
{
    QSettings s(fileFor(application), QSettings::IniFormat);
    return s.contains(groupKey(section, key));
}

void IniSettingsStore::remove(const QString &application, const QString &section,
                              const QString &key)
{
    QSettings s(fileFor(application), QSettings::IniFormat);
    // QSettings also removes any settings grouped below this key.
    s.remove(groupKey(section, key));
    s.sync();
}

QStringList IniSettingsStore::keys(const QString &application, const QString &section) const
{
    QSettings s(fileFor(application), QSettings::IniFormat);
    s.beginGroup(section);
    // Yields only the direct keys, without the section prefix. The group needs no endGroup because
    // s ends here.
    return s.childKeys();
}
