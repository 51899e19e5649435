#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Field positions of the CD-Text line (split at "|").
enum enumCDText {
    mintAlbumArtist = 0,
    mintAlbumName = 1,
    mintAlbumYear = 2,
    mintAlbumGenre = 3,
    mintAlbumNotes = 4,
    mintAlbumTracks = 5
};

// One way of reaching a drive. InitPimbrel reads the TOC of the disc in the
// drive, and its CD-Text when asked; true when a TOC was read (also when
// its line came out empty, which ends the search for a way).
class PimbrelDriveWay
{
public:
    virtual ~PimbrelDriveWay() = default;
    virtual bool InitPimbrel(const QString &strDrive, bool blnGetCDText) = 0;
    virtual QString GetTOC() const = 0;
    virtual QString GetTEXT() const = 0;
};

using PimbrelWayFactory = std::function<std::unique_ptr<PimbrelDriveWay>()>;

// Table of contents and CD-Text of the audio CD in a drive. A drive is its
// device path ("/dev/sr0"). Create one object per call and drop it.
//
// The TOC line: the start frames of the tracks and of the lead-out, decimal,
// joined by one blank ("150 18265 35122 51337"); empty when no TOC was read.
// The CD-Text line: album artist|album|year|genre|notes|track 1|...|track N;
// empty without CD-Text.
class AnalysePimbrel
{
public:
    // The ways of this machine: SG_IO first, then the CD-ROM ioctls.
    AnalysePimbrel();
    // Other ways, tried in the given order (tests).
    explicit AnalysePimbrel(std::vector<PimbrelWayFactory> ways);
    ~AnalysePimbrel();

    void KomponentAnalyse();
    QString GetPimbrel(const QString &DriveLetter);
    QString GetMediaText(const QString &DriveLetter);

    static QString defaultDevice() { return QStringLiteral("/dev/sr0"); }

private:
    std::vector<PimbrelWayFactory> m_ways;
    bool m_readCDText = false;
    QString m_cdText;
};
