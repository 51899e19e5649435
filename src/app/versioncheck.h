#pragma once

#include <QString>

// Database versions against the program's version ("2.5", "2.10"), compared
// as numbers part by part, so "2.10" is newer than "2.5" and "2.5" equals
// "2.5.0".
namespace VersionCheck {

// -1, 0 or 1 as a is older, equal or newer than b; false in ok when either
// is no version (empty, or anything but dot-separated whole numbers).
int compare(const QString &a, const QString &b, bool *ok = nullptr);

bool isReadable(const QString &version);

enum class Outcome {
    Current,    // both databases at the program's version
    Older,      // at least one older, none newer: a migration is offered
    Newer,      // at least one newer than the program
    Unreadable, // at least one version could not be read
};

// The outcome for the two databases. Unreadable wins over everything, then
// Newer: a file the program does not know is never migrated.
Outcome check(const QString &programVersion, const QString &mainVersion,
              const QString &userVersion);

} // namespace VersionCheck
