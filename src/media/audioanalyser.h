#pragma once

#include "errlog/krondel.h"

#include <QString>
#include <QStringList>

// The technical data and the tag of the last audio file analysed.
struct AudioHeaderAndTag
{
    QString strCodec;      // "MP3", "WMA", "APE", "FLAC", "WAV", "OGG Vorbis", "MPC", "AAC",
                           // "MP4"; "Unknown" for MPEG audio other than Layer 3
    QString strBitrate;    // kbit/s, decimal digits; empty when not a number
    QString strSampleRate; // Hz, decimal digits; empty when not a number
    quint8 bytChannels = 0;
    qint32 lngDuration = 0;            // whole seconds
    bool blnDurationEstimated = false; // reckoned from part of the file, not read
    QString strTitle;
    QString strArtist;
    QString strAlbum;
    QString strGenre;      // empty when the tag held a bracketed genre number
    quint8 bytGenreID = 0; // that number, else 0
    QString strYear;       // empty when not a number
    qint16 intTrack = 0;   // the number before "/"
    bool blnHasPicture = false;
    QByteArray bytPicture; // the first embedded picture's bytes, as stored in the file
    // Why the file could not be read at all (it crashed, stalled or overfilled
    // the reading helper); empty otherwise. Localised, without the path.
    QString strReadFailure;
};

// Every analysis overwrites it; the caller reads it right after the call.
extern AudioHeaderAndTag udtAudioHeaderAndTag;

// Reads format, bit rate, sample rate, channels, length and the tag of one
// audio file (TagLib) into udtAudioHeaderAndTag, and knows the audio file
// extensions the program accepts.
class AudioAnalyser
{
public:
    AudioAnalyser();

    // Whether the name ends in one of SupportedTypes (letter case ignored).
    bool IsValidFile(const QString &strFileName) const;

    // Analyses one file: TagLib reads it in the media-info helper, under
    // the helper's limits. False, with the pair untouched and nothing
    // logged, for a file that holds no audio of a known format (empty,
    // damaged, not a regular file) and for one the helper could not read
    // (the record's strReadFailure says why); False with the pair filled
    // for a failure while reading its values; True when the record was
    // filled.
    bool GetHeaderAndTag(const QString &strFileName, ErrPair &err);

    // The files about to be analysed, in that order, the next one first:
    // the helper reads ahead while the program stores what it read.
    static void ReadAhead(const QStringList &files);

    // The filter of the open-file dialog for audio files.
    QString AudioFileFilter() const;

    // The 15 accepted extensions, upper case.
    QStringList SupportedTypes() const { return m_a1_strSupportedTypes; }

private:
    QStringList m_a1_strSupportedTypes;
};
