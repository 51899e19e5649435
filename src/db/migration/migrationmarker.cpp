/*
 * Keeps the record of a running migration as a JSON file in the database folder and puts back the
 * files it lists. What write stores, pairs of database and safety copy plus the leftovers, read
 * turns into a Marker again after a stop, and each pair can then go to restore. The marker must
 * outlast the restores, because the pairs are read from it.
 */
#include "db/migration/migrationmarker.h"

#include "db/dbfiles.h"

#include "db/migration/safetycopy.h"
#include "platform/filesync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

namespace MigrationMarker {

QString pathIn(const QString &folder)
{
    return QDir(folder).filePath(FileName);
}

bool exists(const QString &folder)
{
    // QDir takes an empty path as the working directory, so without the first test a marker lying
    // there would be found.
    return !folder.isEmpty() && QFileInfo::exists(pathIn(folder));
}

bool write(const QString &folder, const Marker &marker, QString &why)
{
    QJsonArray files;
    for (const File &f : marker.files)
        files.append(
            QJsonObject{{QStringLiteral("path"), f.path}, {QStringLiteral("copy"), f.copy}});
    QJsonObject root{{QStringLiteral("files"), files},
                     {QStringLiteral("leftovers"), QJsonArray::fromStringList(marker.leftovers)}};
    QSaveFile out(pathIn(folder));
    if (!out.open(QIODevice::WriteOnly)) {
        why = out.errorString();
        return false;
    }
    out.write(QJsonDocument(root).toJson());
    // The result of write() needs no check of its own: QSaveFile remembers a write error, and
    // commit() then fails and leaves an earlier marker untouched.
    if (!out.commit()) {
        why = out.errorString();
        return false;
    }
    return true;
}

bool read(const QString &folder, Marker &marker, QString &why)
{
    QJsonObject root;
    if (!DbFiles::readJsonObject(pathIn(folder), root, why))
        return false;
    marker = Marker();
    for (const QJsonValue &v : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject o = v.toObject();
        const File f{o.value(QStringLiteral("path")).toString(),
                     o.value(QStringLiteral("copy")).toString()};
        // A missing key or a value that is not a string also arrives here as an empty string. One
        // bad entry rejects the whole marker, though the entries before it are already in
        // marker.files.
        if (f.path.isEmpty() || f.copy.isEmpty()) {
            why = QStringLiteral("A file of the marker has no path or no copy.");
            return false;
        }
        marker.files << f;
    }
    for (const QJsonValue &v : root.value(QStringLiteral("leftovers")).toArray())
        marker.leftovers << v.toString();
    return true;
}

bool remove(const QString &folder)
{
    // QFile::remove also fails when there is no file, which counts as success here.
    if (!QFile::remove(pathIn(folder)))
        return !exists(folder);
    // The removal reaches the disk before the migration is told done, so
    // that a power cut after it never brings the marker back.
    QString why;
    return FileSync::syncPath(folder, true, why);
}

void removeTemporarySiblings(const QString &file)
{
    const QFileInfo info(file);
    // The name is escaped so that its point matches only a point: for "Tavlin.db",
    // "Tavlin.db.AbC123" matches, but "Tavlin.db.bak" and "Tavlin_db.AbC123" do not.
    const QRegularExpression temporary(QLatin1Char('^') +
                                       QRegularExpression::escape(info.fileName()) +
                                       QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QDir dir = info.absoluteDir();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (temporary.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}

bool restore(const File &file, QString &why)
{
    // Through the engine: it rolls back what the stopped migration left in
    // the journal, and another program holding the file keeps a sound file.
    return SafetyCopy::writeInto(file.copy, file.path, why);
}

} // namespace MigrationMarker
