#pragma once

#include "errlog/krondel.h"
#include "media/copyoutcome.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// One portable player: the working copy of a row of tblPlayerSettings.
struct PlayerSettings
{
    qint32 intID = -1; // -1: a new player, not stored yet
    // "<mount root> (<label>)": where the volume was mounted when the player
    // was configured, and its label, by which it is found again.
    QString strVolumeName;
    QString strPlayerName;
    QString strSupportedFormats; // tblMedium IDs joined by ";"
    bool blnAutoCreateAlbumFolder = false;
    bool blnUseStartFolder = false;
    QString strStartFolderName; // relative to the player's root
    bool blnIsAudioPlayer = true;
};

// The one player record the dialogs and the copy runs hand to each other.
extern PlayerSettings udtPlayerSettings;

// A mounted volume as the copy sees it.
struct PlayerVolume
{
    QString rootPath;
    QString label;
    bool ready = true;
    qint64 bytesAvailable = 0;
};

// The mounted volumes; tests install a fake.
class VolumeService
{
public:
    virtual ~VolumeService() = default;
    virtual QList<PlayerVolume> volumes() const = 0;
};

// Player rows, the players of one kind, and the copy of one file to the
// loaded player. The table lives in the user-settings database.
class PlayerWizzard
{
public:
    struct PlayerEntry
    {
        QString name;
        qint32 id = 0;
    };

    // The players of the module ("Audio": audio players; anything else:
    // video players), ordered by name.
    QList<PlayerEntry> GetPlayerNameList(const QString &strCallingModule);
    // Fills udtPlayerSettings from the row; reset when there is none.
    void LoadSetting(qint32 intSettingID);
    // Adds (intID -1) or updates the row of udtPlayerSettings; afterwards
    // intID is the row's key. False, logged, when it could not be stored.
    bool SaveSetting(ErrPair &err);
    bool DeleteSetting(qint32 intSettingID);
    void CleanUpGlobalUDT();

    // Copies one file to the player in udtPlayerSettings. The file goes to
    // a temporary name first and gets its own name only once complete, so
    // an unplugged player keeps no cut-off file; an existing file of that
    // name is never replaced. err is filled for Failed only.
    CopyOutcome CopyFile2Player(qint32 intFormatID, const QString &strFilePath,
                                const QString &strAlbumName, ErrPair &err);

    // The root of the volume the stored player is on now: the stored root
    // when it still carries the label, else the first volume (by root path)
    // with that label; empty when none does or the name holds no label.
    static QString findPlayerRoot(const QString &strVolumeName);
    // "<root> (<label>)"; an empty label cannot identify a player.
    static QString volumeName(const QString &root, const QString &label);
    static bool splitVolumeName(const QString &strVolumeName, QString &root, QString &label);

    // Null restores the real one (QStorageInfo).
    static void setVolumeService(std::shared_ptr<VolumeService> service);
    static const VolumeService &volumeService();
    // Tests: asked after each written block with the bytes so far; false
    // breaks the copy off as an unplugged player would.
    static void setCopyProgressHook(std::function<bool(qint64 written)> hook);
};
