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
// Puts the database at from in the place of the database at to, which
// another program may hold open: its content is written into to through
// the engine (a missing to simply gets the name), and from goes. False with
// why in the user's words when another program held to too long; to is
// then as it was.
bool writeInto(const QString &from, const QString &to, QString &why);

} // namespace SafetyCopy
