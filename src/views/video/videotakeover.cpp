/*
 * Works out which fields of a video entry a looked-up film changes, without touching the entry or
 * the database. The map function returns the changes as a VideoTakeOver, in which whatever is left
 * unset means "leave as it is". Two choices steer it: a full take-over or a mere completion, and
 * whether the entry's medium is a disc or something else. The small functions before it clean the
 * film's texts, dates and lists, so that an unusable value drops out before it reaches the result.
 */
#include "views/video/videotakeover.h"
#include "common/textcut.h"
#include "views/viewhelpers.h"

#include <QDate>
#include <QLocale>

namespace {

using ViewHelpers::sameText;

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Decides which branch map takes. The whole name must match apart from case, so an empty medium is
// no disc.
bool isDisc(const QString &medium)
{
    for (const char *m : {"DVD", "Blu-ray Disc", "HD DVD", "WMV HD"})
        if (sameText(medium, QString::fromLatin1(m)))
            return true;
    return false;
}

// For these media the name itself is handed on as the type of the file scan.
bool isFileMediumForScan(const QString &medium)
{
    for (const char *m : {"AVI", "DivX", "WMV", "XviD", "MPEG", "MPEG4", "MKV", "OGM", "MOV", "RM"})
        if (sameText(medium, QString::fromLatin1(m)))
            return true;
    return false;
}

// Values added to a many-valued field: cleaned, empty ones and repeats
// (letter case ignored) left out; limit < 0 takes every element.
QStringList listValues(const QStringList &values, qint32 limit = -1)
{
    QStringList out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // The limit counts the elements looked at, not the ones kept: with a limit of 3, the
        // values "A", "", "a", "B" give only "A". A limit of 0 gives an empty list.
        if (limit >= 0 && i >= limit)
            break;
        // Cleaning comes before the comparison, so two long values that differ only after the 50th
        // character count as repeats.
        const QString value = VideoTakeOverMap::cleanListValue(values.at(i));
        if (value.isEmpty())
            continue;
        bool seen = false;
        for (const QString &v : std::as_const(out))
            seen = seen || sameText(v, value);
        if (!seen)
            out << value;
    }
    return out;
}

} // namespace

namespace VideoTakeOverMap {

QString tvNormOf(const QString &regionCode)
{
    const QString code = regionCode.trimmed();
    if (sameText(code, QStringLiteral("RC-2")))
        return QStringLiteral("PAL");
    if (sameText(code, QStringLiteral("RC-1")) || sameText(code, QStringLiteral("A/1")))
        return QStringLiteral("NTSC");
    return QString();
}

QString releaseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // The first format that fits wins, so the order settles ambiguous dates: "03/04/2005" is read
    // as month first and gives "2005-03-04" before the user's own format is tried.
    const QString formats[] = {QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy"),
                               QStringLiteral("yyyy-MM-dd"), QStringLiteral("MM/dd/yyyy"),
                               QLocale().dateFormat(QLocale::ShortFormat)};
    for (const QString &f : formats) {
        // Ten characters hold a full date with a four-digit year, so a time behind it is cut off:
        // "2005-03-04 00:00:00" is read as "2005-03-04".
        const QDate d = QDate::fromString(t.left(10), f);
        if (d.isValid() && d.year() > 1800)
            return d.toString(Qt::ISODate);
    }
    return QString();
}

QString cleanListValue(const QString &value)
{
    // The second trim removes a blank that the cut may have left at the end.
    return TextCut::left(value.trimmed(), 50).trimmed();
}

VideoTakeOver map(const udtBrenvik_Data &film, const VideoRecord &entry,
                  const QString (&lookupTexts)[VideoLookupCount], const VideoTakeOverContext &ctx)
{
    VideoTakeOver out;
    const bool full = !ctx.completeOnly;
    // A full take-over sets every value the film has; a completion only
    // fills what the entry leaves blank.
    auto text = [&](std::optional<QString> &target, const QString &value, const QString &current,
                    bool always) {
        if (isBlank(value))
            return;
        // With always set, a completion too may fill the field, provided the entry's is blank;
        // without it, only a full take-over sets it. An entry with EAN "456" keeps it in a
        // completion, while a full take-over replaces it.
        if (full || (always && isBlank(current)))
            target = value.trimmed();
    };
    // The same rule as for text, but measured against the entry's present lookup text. Results are
    // appended, so the order of the calls is the order in which the lookups are set.
    auto lookup = [&](VideoLookup kind, const QString &value, bool always) {
        if (isBlank(value))
            return;
        if (full || (always && isBlank(lookupTexts[int(kind)])))
            out.lookups.append({kind, value.trimmed()});
    };

    if (isDisc(ctx.medium)) {
        if (full) {
            lookup(VideoLookup::DVDTyp, film.strDVDTyp, false);
            lookup(VideoLookup::RegionalCode, film.strRCCode, false);
            // The TV norm is derived from the region code: "RC-2" adds "PAL". A code without a
            // known norm adds nothing, so the entry's norm stays.
            const QString norm = tvNormOf(film.strRCCode);
            if (!norm.isEmpty())
                out.lookups.append({VideoLookup::TVNorm, norm});
        }
        const QString date = releaseDate(film.strVÖDatum);
        // An unreadable date has become "" by now and leaves the stored one alone, even in a full
        // take-over.
        if (!date.isEmpty() && (full || entry.DVDVÖ.isEmpty()))
            out.DVDVÖ = date;
        lookup(VideoLookup::Verpackung, film.strVerpackung, true);
        if (full) {
            out.added[int(VideoList::Bildformat)] = listValues(film.a1_strBildformate);
            out.added[int(VideoList::Tonformat)] = listValues(film.a1_strTonformate);
            out.Quelle = ctx.dvdSource;
        }
        if (ctx.newEntry) {
            // The name comes from the entry's title as passed in, not from the film's title.
            out.MediumName = entry.Filmtitel;
            out.Dateipfad = ctx.dvdDrive;
        }
    } else if (ctx.newEntry && !ctx.dvdDrive.isEmpty()) {
        // The folders below are appended directly, so the root must end in exactly one slash: "D:"
        // becomes "D:/" and then "D:/MPEGAV/".
        const QString root = ctx.dvdDrive.endsWith(QLatin1Char('/'))
                                 ? ctx.dvdDrive
                                 : ctx.dvdDrive + QLatin1Char('/');
        // File media are searched from the root of the drive; the two Video-CD kinds are searched
        // in their fixed folder for their own file type. Another medium leaves scan unset.
        if (isFileMediumForScan(ctx.medium))
            out.scan = VideoTakeOver::FileScan{ctx.medium, root, false};
        else if (sameText(ctx.medium, QStringLiteral("Video-CD")))
            out.scan = VideoTakeOver::FileScan{QStringLiteral("DAT"),
                                               root + QStringLiteral("MPEGAV/"), false};
        else if (sameText(ctx.medium, QStringLiteral("Super Video-CD")))
            out.scan = VideoTakeOver::FileScan{QStringLiteral("MPG"),
                                               root + QStringLiteral("MPEG2/"), true};
    }

    if (full) {
        // A count of 0 means the film gives none, so the entry keeps its own.
        if (film.bytCDAnzahl > 0)
            out.CDAnzahl = film.bytCDAnzahl;
        text(out.Filmtitel, film.strFilmtitel, entry.Filmtitel, false);
        text(out.Originaltitel, film.strOriginaltitel, entry.Originaltitel, false);
        lookup(VideoLookup::Genre, film.strGenre, false);
        // The film's running time is in minutes, the entry's in seconds: 95 becomes 5700.
        if (film.intLaufzeit > 0)
            out.Filmlänge = qint32(film.intLaufzeit) * 60;
        lookup(VideoLookup::Jahr, film.strHerstellungsjahr, false);
        // Bypasses the lookup helper because this text is also cut to 20 characters.
        if (!isBlank(film.strFSK))
            out.lookups.append({VideoLookup::FSK, TextCut::left(film.strFSK.trimmed(), 20)});
    }
    // The flag is only ever set, in a completion too; a film that is not indexed does not clear
    // it.
    if (film.blnIndiziert && !entry.Indiziert)
        out.Indiziert = true;
    text(out.EAN, film.strEANCode, entry.EAN, true);
    text(out.InfoLink, film.strInfoLink, entry.InfoLink, true);

    if (full) {
        text(out.Filminhalt, film.strFilminhalt, entry.Filminhalt, false);
        text(out.Extras, film.strExtras, entry.Extras, false);
        out.added[int(VideoList::Schauspieler)] =
            listValues(film.a1_strSchauspieler, ctx.actorLimit);
        out.added[int(VideoList::Land)] = listValues(film.a1_strHerstellungsland);
        out.added[int(VideoList::Sprache)] = listValues(film.a1_strSprachen);
        out.added[int(VideoList::Untertitel)] = listValues(film.a1_strUntertitel);
        // The single studio is wrapped in a list to get the same cleaning; a blank one gives an
        // empty list.
        out.added[int(VideoList::Firma)] = listValues({film.strStudio});
        out.added[int(VideoList::Regie)] = listValues(film.a1_strRegiesseure);
        out.miniCoverPath = film.strMiniCoverPath;
    }
    // Set in a completion as well, where miniCoverPath stays empty: the cover is then not stored,
    // but its file is still named for deletion.
    out.temporaryFile = film.strMiniCoverPath;
    return out;
}

} // namespace VideoTakeOverMap
