#pragma once

#include <QString>

namespace DbMaintenance {

// The newest dated backup ("yyyy.MM.dd_Tavlin.db", or
// "yyyy.MM.dd_UserSettings.db" for the settings file) of a catalogue file,
// found in the backup folder that the settings file names. Everything is
// only read; the empty text when the folder cannot be read or holds no
// backup of that file.
QString newestBackup(const QString &userSettingsFile, const QString &databaseFile);

} // namespace DbMaintenance
