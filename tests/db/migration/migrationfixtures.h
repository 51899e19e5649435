#pragma once

#include "db/schema/schema.h"

#include <QString>

// Databases of the older versions 2.0 to 2.4 (and 2.5) for the migration
// tests. Each is the layout of a new file of the current version with the
// changes of the later steps undone, and a few rows of data that an older
// program would have written. Built on demand into temporary folders.
namespace MigrationFixtures {

bool makeMainCatalogue(const QString &path, const QString &version, Schema::Language language,
                       QString *why = nullptr);
bool makeUserSettings(const QString &path, const QString &version, Schema::Language language,
                      QString *why = nullptr);
bool makeDVDArchiv(const QString &path, const QString &version, Schema::Language language,
                   QString *why = nullptr);

// The CDDB servers that step 2.2 takes out of the list.
inline const QStringList retiredCddbServers = {QStringLiteral("freedb.freedb.org"),
                                               QStringLiteral("us.freedb.org")};

} // namespace MigrationFixtures
