/*
 * Turns the language of a database file into its two-letter code and native column names into the
 * names shown in that file. Views and the code that queries them have to get their names from the
 * same table here, because an English view knows a column only by its English name. Changing an
 * entry therefore changes the columns of newly created views, while existing files keep the old
 * ones.
 */
#include "db/schema/schema.h"

#include <QHash>

namespace Schema {

QString languageCode(Language language)
{
    // Any value other than German gives EN, just as displayName treats it as English.
    return language == Language::German ? QStringLiteral("DE") : QStringLiteral("EN");
}

// English display names of the columns of the grid views (AudioMain,
// VideoMain, CoverMain, DVDArchivMain) and of the lending queries. A German
// file shows the native names. Criteria, root statements and the column
// tables (SpalteShow) of an English file use these names.
QString displayName(Language language, const QString &nativeName)
{
    if (language == Language::German)
        return nativeName;
    // Built once, on the first call for a language other than German. The lookup is
    // case-sensitive, so DVDVÖ of the films and DVDVö of the DVD archive need an entry each. Two
    // native names may share an English one only if they never meet in one view: CDAnzahl belongs
    // to VideoMain and DVDAnzahl to DVDArchivMain, so both can be DiscCount.
    static const QHash<QString, QString> english = {
        {QStringLiteral("Dateiname"), QStringLiteral("FileName")},
        {QStringLiteral("Dateipfad"), QStringLiteral("FilePath")},
        {QStringLiteral("Dateigrösse"), QStringLiteral("FileSize")},
        {QStringLiteral("Songtitel"), QStringLiteral("SongTitle")},
        {QStringLiteral("Songlänge"), QStringLiteral("SongLength")},
        {QStringLiteral("Kanäle"), QStringLiteral("Channels")},
        {QStringLiteral("Bewertung"), QStringLiteral("Rating")},
        {QStringLiteral("IstCD"), QStringLiteral("IsCD")},
        {QStringLiteral("Mediumname"), QStringLiteral("MediumName")},
        {QStringLiteral("Interpret"), QStringLiteral("Artist")},
        {QStringLiteral("Jahr"), QStringLiteral("Year")},
        {QStringLiteral("CDNr"), QStringLiteral("CDNo")},
        {QStringLiteral("SongNr"), QStringLiteral("TrackNo")},
        {QStringLiteral("Tonqualität"), QStringLiteral("SoundQuality")},
        {QStringLiteral("Bemerkung"), QStringLiteral("Remark")},
        {QStringLiteral("Schreibgeschützt"), QStringLiteral("ReadOnly")},
        {QStringLiteral("ErfasstAm"), QStringLiteral("CreatedOn")},
        {QStringLiteral("Standort"), QStringLiteral("Location")},
        {QStringLiteral("Verliehen"), QStringLiteral("LentTo")},
        {QStringLiteral("VerliehenAm"), QStringLiteral("LentOn")},
        {QStringLiteral("VerliehenBis"), QStringLiteral("LentUntil")},
        {QStringLiteral("Frequenz"), QStringLiteral("Frequency")},
        {QStringLiteral("Medium"), QStringLiteral("Media")},
        {QStringLiteral("Quelle"), QStringLiteral("Source")},
        {QStringLiteral("Filmtitel"), QStringLiteral("Title")},
        {QStringLiteral("Originaltitel"), QStringLiteral("OriginalTitle")},
        {QStringLiteral("Filmlänge"), QStringLiteral("Length")},
        {QStringLiteral("Videobitrate"), QStringLiteral("VideoBitrate")},
        {QStringLiteral("Audiobitrate"), QStringLiteral("AudioBitrate")},
        {QStringLiteral("IstDVD"), QStringLiteral("IsDVD")},
        {QStringLiteral("Bildqualität"), QStringLiteral("PictureQuality")},
        {QStringLiteral("CDAnzahl"), QStringLiteral("DiscCount")},
        {QStringLiteral("DVDAnzahl"), QStringLiteral("DiscCount")},
        {QStringLiteral("Videocodec"), QStringLiteral("VideoCodec")},
        {QStringLiteral("Audiocodec"), QStringLiteral("AudioCodec")},
        {QStringLiteral("Auflösung"), QStringLiteral("Resolution")},
        {QStringLiteral("TVNorm"), QStringLiteral("TVStandard")},
        {QStringLiteral("Framerate"), QStringLiteral("FrameRate")},
        {QStringLiteral("FilmNr"), QStringLiteral("FilmNo")},
        {QStringLiteral("BewertungExtras"), QStringLiteral("ExtrasRating")},
        {QStringLiteral("Indiziert"), QStringLiteral("Indexed")},
        {QStringLiteral("DVDVÖ"), QStringLiteral("ReleaseDate")},
        {QStringLiteral("DVDVö"), QStringLiteral("ReleaseDate")},
        {QStringLiteral("Verpackung"), QStringLiteral("Packaging")},
        {QStringLiteral("Besitzstatus"), QStringLiteral("OwnershipStatus")},
        {QStringLiteral("RCCode"), QStringLiteral("RegionCode")},
        {QStringLiteral("DVDTyp"), QStringLiteral("DiscType")},
        {QStringLiteral("FSK"), QStringLiteral("AgeRating")},
        {QStringLiteral("Land"), QStringLiteral("Country")},
        {QStringLiteral("Kategorie"), QStringLiteral("Category")},
        {QStringLiteral("CoverTyp"), QStringLiteral("CoverType")},
        // Lending: only the due date is renamed (the lending window reads
        // the other columns by position).
        {QStringLiteral("Bis"), QStringLiteral("Until")},
    };
    // A name without an entry comes back unchanged: ID, Album, Genre and EAN are the same in both
    // languages. A misspelled name passes through in the same way, without an error, and shows up
    // as a native name in an English file.
    return english.value(nativeName, nativeName);
}

} // namespace Schema
