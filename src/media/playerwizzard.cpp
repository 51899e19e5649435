/*
 * Keeps the settings of portable players in the user database and copies media files onto the
 * player that is loaded. The global udtPlayerSettings is the shared state: LoadSetting() fills it,
 * SaveSetting() writes it back, and CopyFile2Player() takes the target volume, formats and folder
 * rules from it, so a player must be loaded or filled in before a copy. A player is remembered as
 * "root (label)" and looked up again among the mounted volumes for each copy. The volume list and
 * the copy progress go through replaceable hooks shared by the process.
 */
#include "media/playerwizzard.h"

#include "db/dbconnection.h"
#include "errlog/krondel.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>

#include <algorithm>

PlayerSettings udtPlayerSettings;

namespace {

const QString Module = QStringLiteral("PlayerWizzard");

class StorageVolumes : public VolumeService
{
public:
    QList<PlayerVolume> volumes() const override
    {
        QList<PlayerVolume> out;
        for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
            if (!s.isValid())
                continue;
            // Volumes that are not ready are listed too, with their flag; findPlayerRoot() is what
            // passes over them.
            out.append({s.rootPath(), s.name(), s.isReady(), s.bytesAvailable()});
        }
        return out;
    }
};

std::shared_ptr<VolumeService> &service()
{
    static std::shared_ptr<VolumeService> s = std::make_shared<StorageVolumes>();
    return s;
}

std::function<bool(qint64)> &progressHook()
{
    static std::function<bool(qint64)> hook;
    return hook;
}

QSqlDatabase userDb()
{
    // The false keeps Qt from opening a closed connection here; a query on it then fails and takes
    // the caller's error path.
    return QSqlDatabase::database(g_conUserDB, false);
}

void logFailure(const QString &procedure, const QString &text,
                const QString &kind = QStringLiteral("Function"))
{
    Krondel::logError(-1, text, Module, kind, procedure);
}

// Fills err and logs the same text, naming CopyFile2Player as the place, so it suits that method
// only. The caller still has to return its own CopyOutcome.
bool fail(ErrPair &err, qint32 number, const QString &text)
{
    err.lngErrNo = number;
    err.strErrDescr =
        text + Krondel::errorPlace(QStringLiteral("PlayerWizzard"), QStringLiteral("Function"),
                                   QStringLiteral("CopyFile2Player"));
    Krondel::logError(number, err.strErrDescr);
    return false;
}

// A path below root, or empty when relative would leave it.
QString inside(const QString &root, const QString &relative)
{
    const QString base = QDir::cleanPath(root);
    // Cleaning resolves ".." in the text before the comparison: root "/mnt/p" with "../x" becomes
    // "/mnt/x" and is turned down.
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + relative);
    // The added slash keeps a sibling such as "/mnt/p2" from passing as a folder below "/mnt/p". A
    // root of "/" already ends in one, and a second would match nothing.
    if (path == base ||
        path.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')))
        return path;
    return {};
}

} // namespace

QString PlayerWizzard::volumeName(const QString &root, const QString &label)
{
    return root + QStringLiteral(" (") + label + QLatin1Char(')');
}

bool PlayerWizzard::splitVolumeName(const QString &strVolumeName, QString &root, QString &label)
{
    // The label is the last parenthesised part: a mount root may itself
    // hold parentheses.
    const qsizetype open = strVolumeName.lastIndexOf(QStringLiteral(" ("));
    // Position 0 is refused along with "not found", since it would leave an empty root. root and
    // label are written only on success.
    if (open <= 0 || !strVolumeName.endsWith(QLatin1Char(')')))
        return false;
    root = strVolumeName.left(open);
    // The 3 stands for the space and the two parentheses: "/mnt/a (b) (MP3)" has 16 characters and
    // open is 10, so 3 characters are taken from position 12, giving "MP3".
    label = strVolumeName.mid(open + 2, strVolumeName.size() - open - 3);
    return true;
}

void PlayerWizzard::setVolumeService(std::shared_ptr<VolumeService> s)
{
    // Passing null brings back the real volume list, so service() never holds a null pointer and
    // volumeService() can dereference it unchecked.
    service() = s ? std::move(s) : std::make_shared<StorageVolumes>();
}

const VolumeService &PlayerWizzard::volumeService()
{
    return *service();
}

void PlayerWizzard::setCopyProgressHook(std::function<bool(qint64)> hook)
{
    progressHook() = std::move(hook);
}

QString PlayerWizzard::findPlayerRoot(const QString &strVolumeName)
{
    QString root;
    QString label;
    // Without a label the second pass below would accept any ready volume that has no name.
    if (!splitVolumeName(strVolumeName, root, label) || label.isEmpty())
        return {};
    QList<PlayerVolume> volumes = volumeService().volumes();
    const auto clean = [](const QString &p) { return QDir::cleanPath(p); };
    for (const PlayerVolume &v : volumes) {
        // An exact match of root and label wins, which tells two players with the same label
        // apart.
        if (v.ready && clean(v.rootPath) == clean(root) && v.label == label)
            return v.rootPath;
    }
    // A player may be mounted elsewhere next time: one stored as "/media/a (MP3)" is still found
    // at "/media/b" by its label. Sorting by root makes the choice among equal labels independent
    // of the order in which the system lists them.
    std::sort(volumes.begin(), volumes.end(),
              [](const PlayerVolume &a, const PlayerVolume &b) { return a.rootPath < b.rootPath; });
    for (const PlayerVolume &v : volumes) {
        if (v.ready && v.label == label)
            return v.rootPath;
    }
    return {};
}

QList<PlayerWizzard::PlayerEntry> PlayerWizzard::GetPlayerNameList(const QString &strCallingModule)
{
    QList<PlayerEntry> out;
    QSqlQuery q(userDb());
    q.prepare(QStringLiteral("SELECT ID, PlayerName FROM tblPlayerSettings WHERE IsAudioPlayer=? "
                             "ORDER BY PlayerName"));
    // Flags are stored as -1 for true and 0 for false, and this compares for equality, so a row
    // written with 1 would not be listed. Any calling module other than exactly "Audio" gets the
    // players that are not audio players.
    q.addBindValue(strCallingModule == QLatin1String("Audio") ? -1 : 0);
    if (!q.exec()) {
        logFailure(QStringLiteral("GetPlayerNameList"), q.lastError().text());
        // A failed query is only logged; to the caller it looks the same as having no players.
        return out;
    }
    while (q.next())
        out.append({q.value(1).toString(), q.value(0).toInt()});
    return out;
}

void PlayerWizzard::CleanUpGlobalUDT()
{
    udtPlayerSettings = PlayerSettings();
}

void PlayerWizzard::LoadSetting(qint32 intSettingID)
{
    // Cleared before the query, so after a failure or an unknown ID the global holds the defaults
    // and not the player loaded before.
    CleanUpGlobalUDT();
    QSqlQuery q(userDb());
    q.prepare(QStringLiteral("SELECT ID, VolumeName, PlayerName, SupportedFormats, "
                             "AutoCreateAlbumFolder, UseStartFolder, StartFolderName, "
                             "IsAudioPlayer FROM tblPlayerSettings WHERE ID=?"));
    q.addBindValue(intSettingID);
    if (!q.exec()) {
        logFailure(QStringLiteral("LoadSetting"), q.lastError().text());
        return;
    }
    if (!q.next())
        return;
    PlayerSettings &p = udtPlayerSettings;
    p.intID = q.value(0).toInt();
    p.strVolumeName = q.value(1).toString();
    p.strPlayerName = q.value(2).toString();
    p.strSupportedFormats = q.value(3).toString();
    p.blnAutoCreateAlbumFolder = q.value(4).toInt() != 0;
    p.blnUseStartFolder = q.value(5).toInt() != 0;
    // A NULL folder name leaves the default from the cleared settings in place.
    if (!q.isNull(6))
        p.strStartFolderName = q.value(6).toString();
    p.blnIsAudioPlayer = q.value(7).toInt() != 0;
}

bool PlayerWizzard::SaveSetting(ErrPair &err)
{
    err.clear();
    const PlayerSettings &p = udtPlayerSettings;
    QSqlQuery q(userDb());
    // An ID of -1 marks a player that has no row yet. Both statements name the seven columns in
    // the same order, so the bindings below serve either one; a new column must be added to both
    // and to the bindings at the same position.
    if (p.intID == -1)
        q.prepare(QStringLiteral("INSERT INTO tblPlayerSettings (VolumeName, PlayerName, "
                                 "SupportedFormats, AutoCreateAlbumFolder, UseStartFolder, "
                                 "StartFolderName, IsAudioPlayer) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    else
        q.prepare(QStringLiteral("UPDATE tblPlayerSettings SET VolumeName=?, PlayerName=?, "
                                 "SupportedFormats=?, AutoCreateAlbumFolder=?, UseStartFolder=?, "
                                 "StartFolderName=?, IsAudioPlayer=? WHERE ID=?"));
    q.addBindValue(p.strVolumeName);
    q.addBindValue(p.strPlayerName);
    q.addBindValue(p.strSupportedFormats);
    q.addBindValue(p.blnAutoCreateAlbumFolder ? -1 : 0);
    q.addBindValue(p.blnUseStartFolder ? -1 : 0);
    q.addBindValue(p.strStartFolderName);
    q.addBindValue(p.blnIsAudioPlayer ? -1 : 0);
    // The eighth placeholder exists only in the UPDATE.
    if (p.intID != -1)
        q.addBindValue(p.intID);
    bool ok = q.exec();
    // An UPDATE that matches no row still succeeds in SQL, so the row count is what reveals that
    // the player was deleted in the meantime.
    if (ok && p.intID != -1 && q.numRowsAffected() != 1) {
        ok = false;
        err.strErrDescr = QStringLiteral("The player no longer exists");
    }
    if (!ok) {
        err.lngErrNo = err.lngErrNo ? err.lngErrNo : 3021;
        if (err.strErrDescr.isEmpty())
            err.strErrDescr = q.lastError().text();
        err.strErrDescr +=
            Krondel::errorPlace(QStringLiteral("PlayerWizzard"), QStringLiteral("Function"),
                                QStringLiteral("SaveSetting"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    if (p.intID == -1)
        udtPlayerSettings.intID = q.lastInsertId().toInt();
    return true;
}

bool PlayerWizzard::DeleteSetting(qint32 intSettingID)
{
    QSqlQuery q(userDb());
    q.prepare(QStringLiteral("DELETE FROM tblPlayerSettings WHERE ID=?"));
    q.addBindValue(intSettingID);
    if (!q.exec()) {
        logFailure(QStringLiteral("DeleteSetting"), q.lastError().text());
        return false;
    }
    // Deleting an ID that has no row also returns true. The global settings are left as they are,
    // even when they hold the deleted player.
    return true;
}

CopyOutcome PlayerWizzard::CopyFile2Player(qint32 intFormatID, const QString &strFilePath,
                                           const QString &strAlbumName, ErrPair &err)
{
    const PlayerSettings &p = udtPlayerSettings;
    QString storedRoot;
    QString storedLabel;
    // The two parts are not used further; the split only separates a malformed stored name, which
    // is an error, from a player that is merely not connected, which gets a message to the user
    // below.
    if (!splitVolumeName(p.strVolumeName, storedRoot, storedLabel)) {
        fail(err, 5,
             QStringLiteral("The player's volume is not stored as \"root (label)\": ") +
                 p.strVolumeName);
        return CopyOutcome::Failed;
    }
    const QString root = findPlayerRoot(p.strVolumeName);
    if (root.isEmpty()) {
        Services::messages().show(
            GetString(61000, QStringLiteral("Der gewählte portable Player ist aktuell nicht "
                                            "verfügbar.")) +
                QStringLiteral("\n\n") +
                GetString(61001, QStringLiteral("Stellen Sie sicher, dass dieser an Ihren Rechner "
                                                "(USB) angeschlossen ist, und starten Sie die "
                                                "Übertragung erneut!")),
            MessageService::Icon::Critical);
        return CopyOutcome::PlayerNotFound;
    }

    bool supported = false;
    // Reading stops at the first match. With "1;x;3", format 1 is accepted, while format 3 fails
    // at "x" as not a number. An empty list supports nothing.
    for (const QString &piece : p.strSupportedFormats.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const int id = piece.trimmed().toInt(&isNumber);
        if (!isNumber) {
            fail(err, 13, QStringLiteral("Type mismatch in the supported formats: ") + piece);
            return CopyOutcome::Failed;
        }
        if (id == intFormatID) {
            supported = true;
            break;
        }
    }
    if (!supported)
        return CopyOutcome::Unsupported;

    const QFileInfo source(strFilePath);
    if (strFilePath.isEmpty() || !source.exists() || !source.isFile())
        return CopyOutcome::Missing;

    // Stays 0 if the volume disappeared after findPlayerRoot(), and the copy then ends as NoRoom.
    qint64 available = 0;
    for (const PlayerVolume &v : volumeService().volumes()) {
        if (QDir::cleanPath(v.rootPath) == QDir::cleanPath(root))
            available = v.bytesAvailable;
    }
    // The file must be strictly smaller than the free space: 1000 bytes do not go into 1000 free.
    // The size of an older copy is not credited, because it stays on the player until the new one
    // is complete.
    if (source.size() >= available)
        return CopyOutcome::NoRoom;

    QString target = QDir::cleanPath(root);
    if (p.blnUseStartFolder && !p.strStartFolderName.isEmpty()) {
        const QString start = inside(root, p.strStartFolderName);
        // The start folder is used only if it already exists inside the root; otherwise the copy
        // goes to the root without an error.
        if (!start.isEmpty() && QFileInfo(start).isDir())
            target = start;
    }
    if (!strAlbumName.isEmpty() && p.blnAutoCreateAlbumFolder) {
        // Names made only of dots, such as "..", are refused along with separators, so the album
        // is always one folder directly below the target.
        const bool onlyDots = strAlbumName.count(QLatin1Char('.')) == strAlbumName.size();
        if (strAlbumName.contains(QLatin1Char('/')) || strAlbumName.contains(QLatin1Char('\\')) ||
            onlyDots) {
            fail(err, 76,
                 QStringLiteral("The album name cannot be a folder name: ") + strAlbumName);
            return CopyOutcome::Failed;
        }
        const QString album = target + QLatin1Char('/') + strAlbumName;
        // mkdir() makes a single level, which is enough since target exists by now. The folder
        // stays even if the copy fails later.
        if (!QFileInfo(album).isDir() && !QDir().mkdir(album)) {
            fail(err, 75, QStringLiteral("Path/File access error: ") + album);
            return CopyOutcome::Failed;
        }
        target = album;
    }

    // A file of the same name is replaced (an updated file reaches the
    // player), but only once the new copy is complete.
    const QString destination = target + QLatin1Char('/') + source.fileName();

    QFile in(strFilePath);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(err, 75, QStringLiteral("Path/File access error: ") + strFilePath);
        return CopyOutcome::Failed;
    }
    // QSaveFile writes beside the target and renames at commit.
    QSaveFile out(destination);
    // With the fallback on, Qt could write straight into the existing file where it cannot create
    // a temporary one, and an interrupted copy would then destroy the old file.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        fail(err, 75,
             QStringLiteral("Path/File access error: ") + destination + QStringLiteral(" (") +
                 out.errorString() + QLatin1Char(')'));
        return CopyOutcome::Failed;
    }
    qint64 written = 0;
    QByteArray block;
    // Reads 1 MiB at a time. The hook gets the running total, so a file of 2.5 MiB reports
    // 1048576, 2097152 and 2621440; returning false stops the copy, even after the last block.
    while (!(block = in.read(1 << 20)).isEmpty()) {
        if (out.write(block) != block.size()) {
            out.cancelWriting();
            break;
        }
        written += block.size();
        if (progressHook() && !progressHook()(written)) {
            out.cancelWriting();
            break;
        }
    }
    // read() returns an empty block both at the end of the file and on an error, so without this
    // check a source that broke off would be committed as a shortened copy.
    if (in.error() != QFileDevice::NoError)
        out.cancelWriting();
    // After cancelWriting(), commit() returns false and leaves any existing destination untouched,
    // so a failed write, a failed read and a stop by the hook all end here as Failed.
    if (!out.commit()) {
        fail(err, 75, QStringLiteral("The copy was not completed: ") + destination);
        return CopyOutcome::Failed;
    }
    return CopyOutcome::Copied;
}
