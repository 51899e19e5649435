#pragma once

#include "errlog/krondel.h"
#include "media/mediainfosource.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The technical data of the last video file analysed.
struct VideoHeader
{
    QString strVideoCodec;      // program codec name, else the library's format name
    double dblVideoBitrate = 0; // kbit/s
    double dblFrameRate = 0;
    qint16 intWidth = 0;
    qint16 intHeight = 0;
    qint32 lngPlayTime = 0;     // whole seconds
    QString strAudioCodec;      // first audio stream, named like the video codec
    QString strAudioBitrate;    // kbit/s as text; empty when not a number
    QString strAudioSampleRate; // Hz as text; empty when not a number
    quint8 bytAudioChannels = 0;
};

// Every analysis overwrites it; the caller reads it right after the call.
extern VideoHeader udtVideoHeader;

// Reads codecs, bit rates, frame rate, picture size, play time and the
// first audio stream of one video file (libmediainfo) into udtVideoHeader,
// and knows the video file extensions the program accepts.
class VideoAnalyser
{
public:
    using SourceFactory = std::function<std::unique_ptr<MediaInfoSource>()>;

    // factory makes the media-info component for each analysis; empty:
    // the one over libmediainfo.
    explicit VideoAnalyser(SourceFactory factory = {});

    // Whether the name ends in one of SupportedTypes (letter case ignored).
    bool IsValidFile(const QString &strFileName) const;

    // Analyses one file. False with the pair filled (its text ending in
    // " (Modul VideoAnalyser - Function GetHeader)") and one log entry when
    // the file cannot be opened, holds no known stream or a value does not
    // fit its field; True when the record was filled.
    bool GetHeader(const QString &strFileName, ErrPair &err);

    // The filter of the open-file dialog for video files.
    QString VideoFileFilter() const;

    // The 16 accepted extensions, upper case.
    QStringList SupportedTypes() const { return m_a1_strSupportedTypes; }

    // The program's name of a codec text, or the text unchanged (letter
    // case ignored, first row of the table wins).
    static QString GetTavlinMatchCodec(const QString &strCodec);

private:
    QStringList m_a1_strSupportedTypes;
    SourceFactory m_factory;
};
