/*
 * Defines the program's folder paths, which are empty until assigned, and joins the version's
 * major and minor number with a dot.
 */
#include "app/folderglobals.h"

#include "app/windows/aboutbox.h"

QString g_strInstallFolder;
QString g_strResourcesFolder;
QString g_strMigrationDataFolder;
QString g_strLogFolder;
QString g_strTemplatesFolder;
QString g_strUpdatesFolder;
QString g_strTempFolder;

QString ProgramVersionText()
{
    const ProgramVersion v = ProgramVersion::current();
    return QString::number(v.major) + QLatin1Char('.') + QString::number(v.minor);
}
