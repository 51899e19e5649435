/*
 * Finds the most recent dated backup of a catalogue or settings file. The backup folder is first
 * read from the settings database over a short-lived connection; then the folder's file names are
 * matched against a date-plus-suffix pattern and the latest valid date wins. A failure on the way
 * ends in an empty text, not in an error.
 */
#include "db/maintenance/newestbackup.h"

#include "db/dbfiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace {

QString backupFolder(const QString &userSettingsFile)
{
    // The random part keeps this connection from replacing one already registered with
    // QSqlDatabase under the same name.
    const QString conn =
        QStringLiteral("tavlin-backupfolder-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString folder;
    ErrPair err;
    if (DbFiles::openConnection(conn, userSettingsFile, DbFiles::Kind::User, err, true)) {
        // The query lives only inside this block, so it no longer holds the connection when that
        // is closed below.
        QSqlQuery q(QSqlDatabase::database(conn, false));
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT BackupVerzeichnis FROM tblBackupSettings WHERE ID=1")) &&
            q.next())
            folder = q.value(0).toString();
    }
    DbFiles::closeConnection(conn);
    return folder;
}

} // namespace

namespace DbMaintenance {

QString newestBackup(const QString &userSettingsFile, const QString &databaseFile)
{
    const QString folder = backupFolder(userSettingsFile);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    const bool settings = QFileInfo(databaseFile)
                              .fileName()
                              .compare(QLatin1String("UserSettings.db"), Qt::CaseInsensitive) == 0;
    const QString suffix =
        settings ? QStringLiteral("_UserSettings.db") : QStringLiteral("_Tavlin.db");
    QString newest;
    QDate newestDate;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        // The date takes ten characters, so a catalogue backup must be exactly 10 + 10 = 20 long;
        // longer names that merely end alike are passed over.
        if (name.size() != 10 + suffix.size() ||
            name.mid(10).compare(suffix, Qt::CaseInsensitive) != 0)
            continue;
        const QDate date = QDate::fromString(name.left(10), QStringLiteral("yyyy.MM.dd"));
        // The date comes from the name, not from the file's time stamp. On equal dates the first
        // name in sort order stays.
        if (date.isValid() && (!newestDate.isValid() || date > newestDate)) {
            newestDate = date;
            newest = QDir(folder).filePath(name);
        }
    }
    return newest;
}

} // namespace DbMaintenance
