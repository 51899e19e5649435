#pragma once

#include "dvdlookup/ctlbrenvik.h"

#include <QString>
#include <memory>

class QWidget;

// What the video view asks of the DVD information control: its settings,
// the film search and the preview-cover search with their result records.
// The program uses the control itself; tests put a fake in its place.
class VideoLookupControl
{
public:
    struct Settings
    {
        QString DVDArchivDBPath;
        QString DVDArchivTemplateFile;
        QString DVDArchivTemplateImagePath;
        QString UserID;
        QString DeveloperToken;
        QString SearchLanguage;
    };

    virtual ~VideoLookupControl() = default;
    virtual void setSettings(const Settings &settings) = 0;
    // True when the user took a film (then in BrenvikData); false with
    // lngErrNo > 0 after a failure, with 0 when the user cancelled.
    virtual bool SearchBrenvik(const QString &strFilmtitel, bool blnSearchOfflineBrenvik,
                               qint32 &lngOfflineBrenvikID, qint32 &lngErrNo, QString &strErrDescr,
                               const QString &strMedium) = 0;
    virtual udtBrenvik_Data BrenvikData() const = 0;
    virtual bool SearchMiniCover(const QString &strFilmtitel, qint32 intSearchMode,
                                 qint32 lngOfflineBrenvikID, qint32 &lngErrNo, QString &strErrDescr,
                                 const QString &strMedium) = 0;
    virtual udtBrenvik_Data_Extended BrenvikDataExtended() const = 0;

    // The control of the DVD look-up component, hidden inside parent.
    static std::unique_ptr<VideoLookupControl> createDefault(QWidget *parent);
};
