#pragma once

#include <QString>

// The user settings that the shared helpers read. The settings object sits
// above this library and registers itself at start-up (setInstance); until
// then, and after setInstance(nullptr), the defaults below answer.
class UserSettingsAccess
{
public:
    virtual ~UserSettingsAccess() = default;

    // The configured CD and DVD drive: the device path of an optical drive
    // ("/dev/sr0"), or "" when none is set.
    virtual QString CDROMLetter() const { return QString(); }
    virtual QString DVDROMLetter() const { return QString(); }

    // The CD list of the audio category: audio CDs, digital albums, and the
    // least number of tracks of a digital album (0 to 255).
    virtual bool AudioOutputCDList() const { return false; }
    virtual bool AudioOutputDigitalTracksCDList() const { return false; }
    virtual int AudioOutputMinDigitalTracksPerAlbum() const { return 0; }

    // The registered instance (never null). Ownership stays with the caller.
    static const UserSettingsAccess &instance();
    static void setInstance(const UserSettingsAccess *access);
};
