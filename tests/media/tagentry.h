#pragma once

// The entry that reading an audio file makes, as the fields a tag write
// takes: what the tag-write tests hand the writer for a file unchanged.

#include "common/audiogenres.h"
#include "media/audioanalyser.h"
#include "media/audiotagwriter.h"

#include <QString>

inline AudioTagFields entryOf(const QString &path)
{
    ErrPair err;
    if (!AudioAnalyser().GetHeaderAndTag(path, err))
        return {};
    const AudioHeaderAndTag &read = udtAudioHeaderAndTag;
    AudioTagFields fields;
    fields.title = read.strTitle;
    fields.artist = read.strArtist;
    fields.album = read.strAlbum;
    fields.genre = read.strGenre.isEmpty() && read.bytGenreID > 0
                       ? AudioGenres::name(read.bytGenreID)
                       : read.strGenre;
    fields.year = read.strYear;
    fields.track = read.intTrack > 0 ? QString::number(read.intTrack) : QString();
    return fields;
}
