#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The mark of a migration under way. The migration of the two databases is
// one unit: the driver writes the marker once every safety copy is complete
// and before the first step changes a file, and removes it after the last
// step (or after it has put the copies back). A start that finds the marker
// knows that the program was stopped in between and restores the copies
// before it opens anything.
namespace MigrationMarker {

// The marker's file name in the database folder.
inline const QString FileName = QStringLiteral("Tavlin_Migration.json");

struct File
{
    QString path; // the database file
    QString copy; // its safety copy
};

struct Marker
{
    QList<File> files;
    // Files the run makes beside the databases and that go when it is
    // undone (the rebuilt catalogue of a version-1 conversion).
    QStringList leftovers;
};

QString pathIn(const QString &folder);
bool exists(const QString &folder);

// Written through a temporary file: the marker is either whole or absent.
bool write(const QString &folder, const Marker &marker, QString &why);
bool read(const QString &folder, Marker &marker, QString &why);
// Removes the marker and syncs its folder; false when it is still there or
// its removal could not be made durable.
bool remove(const QString &folder);

// Removes the temporary files that a stopped copy or rebuild leaves beside
// a file ("Tavlin_New.db.AbC123"): its name, a point and six letters or
// digits.
void removeTemporarySiblings(const QString &file);

// Gives a database file its safety copy back: the copy is written into the
// file through the engine, which first rolls back what the stopped run left
// in the file's journal; a missing file gets the copy's name.
bool restore(const File &file, QString &why);

} // namespace MigrationMarker
