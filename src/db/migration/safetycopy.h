#pragma once

#include <QString>

// The safety copies of the migration.
namespace SafetyCopy {

// Copies a closed database file to another path in the same or another
// folder, through a temporary file beside the target; an existing target is
// replaced only once the copy is complete. A plain byte copy, unless a
// journal beside the file shows that it was not closed cleanly: then SQLite's
// backup API copies it (opening the file applies the journal first).
bool copyDatabaseFile(const QString &from, const QString &to, QString &why);

// Gives the file at from the path to in one step, replacing a file there.
bool replaceFile(const QString &from, const QString &to, QString &why);

} // namespace SafetyCopy
