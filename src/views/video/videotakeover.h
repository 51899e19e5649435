#pragma once

#include "dvdlookup/ctlbrenvik.h"
#include "views/video/videorecord.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// What the view knows when it takes a looked-up film over.
struct VideoTakeOverContext
{
    QString medium;            // the entry's medium name ("" none)
    bool completeOnly = false; // fill only release date, packaging, link, indexed flag, EAN
    bool newEntry = false;     // the entry was just made from the disc in the DVD drive
    qint32 actorLimit = -1;    // how many actors are taken; negative: all
    QString dvdDrive;          // root of the DVD drive, "" when none is set
    QString dvdSource;         // the drive-type name that becomes a disc's source
};

// The field changes a looked-up film makes to an entry. Unset values leave
// the entry as it is: an empty or unreadable value of the film never
// replaces a stored one, and a completion fills only what is blank.
struct VideoTakeOver
{
    std::optional<QString> Filmtitel;
    std::optional<QString> Originaltitel;
    std::optional<QString> Filminhalt;
    std::optional<QString> Extras;
    std::optional<QString> EAN;
    std::optional<QString> InfoLink;
    std::optional<QString> DVDVÖ; // "YYYY-MM-DD"
    std::optional<QString> MediumName;
    std::optional<QString> Dateipfad;
    std::optional<QString> Quelle;
    std::optional<qint32> Filmlänge; // seconds
    std::optional<quint8> CDAnzahl;
    std::optional<bool> Indiziert;
    // Single-valued lookups by their text, in the order they are set. The
    // fixed lists (DVD type, region code, TV norm) take only a text they
    // hold; the age rating is added to its list when missing.
    QList<QPair<VideoLookup, QString>> lookups;
    // Values added to each many-valued field (cleaned, no repeats).
    QStringList added[VideoListCount];
    // The preview cover to store, and the temporary file to delete in any case.
    QString miniCoverPath;
    QString temporaryFile;
    // A data disc's biggest file whose details are read.
    struct FileScan
    {
        QString type;
        QString folder;
        bool keepSuperVideoCD = false;
    };
    std::optional<FileScan> scan;
};

namespace VideoTakeOverMap {

// The changes of the film to the entry; lookupTexts are the texts of the
// entry's single-valued lookups as they stand.
VideoTakeOver map(const udtBrenvik_Data &film, const VideoRecord &entry,
                  const QString (&lookupTexts)[VideoLookupCount], const VideoTakeOverContext &ctx);

// The TV norm of a region code: "PAL" for RC-2, "NTSC" for RC-1 and A/1,
// "" for any other.
QString tvNormOf(const QString &regionCode);

// A release date in one of the forms the services give ("dd.MM.yyyy",
// ISO, the user's short format) as "YYYY-MM-DD"; "" when it is no date.
QString releaseDate(const QString &text);

// Trimmed and cut to 50 characters, as many-valued fields take a value.
QString cleanListValue(const QString &value);

} // namespace VideoTakeOverMap
