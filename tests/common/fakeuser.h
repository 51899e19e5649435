/*
 * Replaces the program's user settings while the object lives, so a test steers code that reads
 * them by writing the public fields which the overridden getters return.
 */
#pragma once

#include "common/usersettingsaccess.h"

// The user settings that a test sets; installed for the object's life.
class FakeUser : public UserSettingsAccess
{
public:
    FakeUser() { setInstance(this); }
    // Null is installed here, not whichever instance was set before.
    ~FakeUser() override { setInstance(nullptr); }

    QString CDROMLetter() const override { return cdrom; }
    QString DVDROMLetter() const override { return dvdrom; }
    bool AudioOutputCDList() const override { return cdList; }
    bool AudioOutputDigitalTracksCDList() const override { return digitalList; }
    int AudioOutputMinDigitalTracksPerAlbum() const override { return minDigitalTracks; }

    QString cdrom;
    QString dvdrom;
    bool cdList = false;
    bool digitalList = false;
    int minDigitalTracks = 0;
};
