/*
 * Builds the CREATE VIEW statements of the catalogue as strings and runs none of them. The lending
 * views come first, then the grids for songs, films, the DVD archive and covers. Column lists pair
 * an SQL expression with a native name, and one list can feed two views: once under native names,
 * once through displayName in the language of the file. The SQL is glued from fragments, so the
 * spaces at their ends matter. Flags are compared with 0 and -1, the Jet values for false and
 * true; a row with another value is not found.
 */
#include "db/schema/mainschema_p.h"

// The saved queries of the main catalogue as SQLite views. They use only
// SQLite's own functions, so the stock sqlite3 shell reads them too; see
// sqlitelayer.h for how the Jet texts were carried over.
namespace Schema {

namespace {

// "expression AS [display name]".
QString as(Language lang, const QString &expression, const QString &nativeName)
{
    // The brackets quote the name for SQLite, so spaces and umlauts are allowed in it; a closing
    // bracket is not, as nothing escapes it. In an English file tblJahr.Jahr with the name Jahr
    // becomes tblJahr.Jahr AS [Year].
    return expression + QStringLiteral(" AS [") + displayName(lang, nativeName) + QLatin1Char(']');
}

// A view's columns: {expression, name}.
using ColumnList = QList<QPair<QString, QString>>;

// The columns under their own names ("table.name" stands alone).
QString namedColumns(const ColumnList &columns)
{
    QStringList cols;
    // The dot belongs to the test: tblAudioMain.ID with the name ID stays as it is, while
    // tblAudioMain.Liedtitel with Songtitel gets AS Songtitel, and so does a computed expression.
    // Names go in without quotes here, so they must be plain identifiers.
    for (const auto &[expr, name] : columns)
        cols << (expr.endsWith(QLatin1Char('.') + name) ? expr
                                                        : expr + QStringLiteral(" AS ") + name);
    return cols.join(QStringLiteral(", "));
}

// The columns under their display names.
QStringList displayColumns(Language lang, const ColumnList &columns)
{
    QStringList cols;
    for (const auto &[expr, name] : columns)
        cols << as(lang, expr, name);
    return cols;
}

// The lending queries of one kind: open ("Status") or returned ("Historie").
QStringList lendingViews(Language lang)
{
    // The due date is the one lending column whose name depends on the language: [Bis] or [Until].
    // The same text serves as the alias and in the ORDER BY of the combined views, which must name
    // the column as it was created.
    const QString bis =
        QLatin1Char('[') + displayName(lang, QStringLiteral("Bis")) + QLatin1Char(']');
    QStringList v;

    // nGeliehen holds the ID of a song, a film or a DVD, and the same number can occur in all
    // three tables; that is why the views also test Kategorie. The inner joins drop a lending
    // whose song or borrower no longer exists, while the left join keeps a song without an album.
    const QString audioFrom =
        QStringLiteral("FROM tblLeihhistorie INNER JOIN tblAudioMain ON tblAudioMain.ID = "
                       "tblLeihhistorie.nGeliehen "
                       "INNER JOIN tblLeiher ON tblLeiher.ID = tblLeihhistorie.nLeiher "
                       "LEFT JOIN tblAlbum ON tblAlbum.ID = tblAudioMain.nAlbum ");
    // Only the history views show the medium, so the status views are spared this join. A song
    // without a medium keeps its row, with Medium NULL.
    const QString audioHistFrom =
        audioFrom + QStringLiteral("LEFT JOIN tblMedium ON tblMedium.ID = tblAudioMain.nMedium ");

    // Songs one row each; the lent tracks of one CD (same borrower and
    // dates) one row keyed by its first track.
    v << QStringLiteral("CREATE VIEW qryVerleihStatusAudio AS "
                        "SELECT tblAudioMain.ID, tblLeihhistorie.Kategorie, "
                        "tblAlbum.Album || ' - ' || tblAudioMain.Liedtitel AS Titel, "
                        "tblLeiher.Person AS [Verliehen an], tblLeihhistorie.Von AS Am, "
                        "tblLeihhistorie.Bis AS %1 ")
                 .arg(bis) +
             audioFrom +
             QStringLiteral(
                 "WHERE tblLeihhistorie.Kategorie = 'Audio' AND tblLeihhistorie.Zurück = 0 "
                 "AND tblAudioMain.IsCD = 0 "
                 "UNION SELECT MIN(tblAudioMain.ID) AS ID, tblLeihhistorie.Kategorie, "
                 "tblAlbum.Album || ' (Audio-CD)' AS Titel, tblLeiher.Person AS [Verliehen an], "
                 "tblLeihhistorie.Von AS Am, tblLeihhistorie.Bis AS %1 ")
                 .arg(bis) +
             audioFrom +
             QStringLiteral(
                 "WHERE tblLeihhistorie.Kategorie = 'Audio' AND tblLeihhistorie.Zurück = 0 "
                 "AND tblAudioMain.IsCD = -1 "
                 "GROUP BY tblLeihhistorie.Kategorie, tblAlbum.Album, tblLeiher.Person, "
                 "tblLeihhistorie.Von, tblLeihhistorie.Bis, tblLeihhistorie.Zurück, "
                 "tblAudioMain.IsCD, tblAudioMain.AudioCDToc "
                 "ORDER BY Titel");

    // Built like the status view above: songs in the first half, CDs in the second, and the final
    // ORDER BY sorts the whole union. If tracks 11, 12 and 13 of one CD went to the same borrower
    // with the same dates, they give one row with ID 11. AudioCDToc keeps two CDs with the same
    // album title apart. Medium and Bemerkung are selected here and so belong to the GROUP BY as
    // well; tracks whose remarks differ come out as separate rows.
    v << QStringLiteral(
             "CREATE VIEW qryVerleihHistorieAudio AS "
             "SELECT tblAudioMain.ID, tblLeihhistorie.Kategorie, tblMedium.Medium, "
             "tblAlbum.Album || ' - ' || tblAudioMain.Liedtitel AS Titel, "
             "tblLeiher.Person AS [Verliehen an], tblLeihhistorie.Von, tblLeihhistorie.Bis AS %1, "
             "tblLeihhistorie.Bemerkung ")
                 .arg(bis) +
             audioHistFrom +
             QStringLiteral(
                 "WHERE tblLeihhistorie.Kategorie = 'Audio' AND tblLeihhistorie.Zurück = -1 "
                 "AND tblAudioMain.IsCD = 0 "
                 "UNION SELECT MIN(tblAudioMain.ID) AS ID, tblLeihhistorie.Kategorie, "
                 "tblMedium.Medium, tblAlbum.Album || ' (Audio-CD)' AS Titel, "
                 "tblLeiher.Person AS [Verliehen an], tblLeihhistorie.Von, "
                 "tblLeihhistorie.Bis AS %1, tblLeihhistorie.Bemerkung ")
                 .arg(bis) +
             audioHistFrom +
             QStringLiteral(
                 "WHERE tblLeihhistorie.Kategorie = 'Audio' AND tblLeihhistorie.Zurück = -1 "
                 "AND tblAudioMain.IsCD = -1 "
                 "GROUP BY tblLeihhistorie.Kategorie, tblMedium.Medium, tblAlbum.Album, "
                 "tblLeiher.Person, tblLeihhistorie.Von, tblLeihhistorie.Bis, "
                 "tblLeihhistorie.Bemerkung, tblLeihhistorie.Zurück, tblAudioMain.IsCD, "
                 "tblAudioMain.AudioCDToc "
                 "ORDER BY Titel");

    // One row for each open lending, with no IsCD test, grouping or union: a lent CD of twelve
    // tracks gives twelve rows here and one in qryVerleihStatusAudio. The columns and their order
    // match that view, so a reader can switch between the two.
    v << QStringLiteral("CREATE VIEW qryVerleihStatusAudio_Ungrouped AS "
                        "SELECT tblAudioMain.ID, tblLeihhistorie.Kategorie, "
                        "tblAlbum.Album || ' - ' || tblAudioMain.Liedtitel AS Titel, "
                        "tblLeiher.Person AS [Verliehen an], tblLeihhistorie.Von AS Am, "
                        "tblLeihhistorie.Bis AS %1 ")
                 .arg(bis) +
             audioFrom +
             QStringLiteral(
                 "WHERE tblLeihhistorie.Kategorie = 'Audio' AND tblLeihhistorie.Zurück = 0 "
                 "ORDER BY tblAlbum.Album || ' - ' || tblAudioMain.Liedtitel");

    // The returned counterpart, with the same eight columns in the same order as
    // qryVerleihHistorieAudio.
    v << QStringLiteral(
             "CREATE VIEW qryVerleihHistorieAudio_Ungrouped AS "
             "SELECT tblAudioMain.ID, tblLeihhistorie.Kategorie, tblMedium.Medium, "
             "tblAlbum.Album || ' - ' || tblAudioMain.Liedtitel AS Titel, "
             "tblLeiher.Person AS [Verliehen an], tblLeihhistorie.Von, tblLeihhistorie.Bis AS %1, "
             "tblLeihhistorie.Bemerkung ")
                 .arg(bis) +
             audioHistFrom +
             QStringLiteral(
                 "WHERE tblLeihhistorie.Kategorie = 'Audio' AND tblLeihhistorie.Zurück = -1 "
                 "ORDER BY tblAlbum.Album || ' - ' || tblAudioMain.Liedtitel");

    const QString videoFrom =
        QStringLiteral("FROM tblLeihhistorie INNER JOIN tblVideoMain ON tblVideoMain.ID = "
                       "tblLeihhistorie.nGeliehen "
                       "INNER JOIN tblLeiher ON tblLeiher.ID = tblLeihhistorie.nLeiher ");
    // The six columns stand in the order of the audio status view, because qryVerleihStatus
    // matches them by position. A column added or moved here has to be changed in the audio and
    // DVD status views too.
    v << QStringLiteral(
             "CREATE VIEW qryVerleihStatusVideo AS "
             "SELECT tblVideoMain.ID, tblLeihhistorie.Kategorie, tblVideoMain.Filmtitel AS Titel, "
             "tblLeiher.Person AS [Verliehen an], tblLeihhistorie.Von AS Am, tblLeihhistorie.Bis "
             "AS %1 ")
                 .arg(bis) +
             videoFrom +
             QStringLiteral(
                 "WHERE tblLeihhistorie.Kategorie = 'Video' AND tblLeihhistorie.Zurück = 0 "
                 "ORDER BY tblVideoMain.Filmtitel");
    // Eight columns in the order of the audio history view, for the union in qryVerleihHistorie.
    // The medium is joined here and not in videoFrom, as the status view does not show it.
    v << QStringLiteral(
             "CREATE VIEW qryVerleihHistorieVideo AS "
             "SELECT tblVideoMain.ID, tblLeihhistorie.Kategorie, tblMedium.Medium, "
             "tblVideoMain.Filmtitel AS Titel, tblLeiher.Person AS [Verliehen an], "
             "tblLeihhistorie.Von, tblLeihhistorie.Bis AS %1, tblLeihhistorie.Bemerkung ")
                 .arg(bis) +
             videoFrom +
             QStringLiteral(
                 "LEFT JOIN tblMedium ON tblMedium.ID = tblVideoMain.nMedium "
                 "WHERE tblLeihhistorie.Kategorie = 'Video' AND tblLeihhistorie.Zurück = -1 "
                 "ORDER BY tblVideoMain.Filmtitel");

    // nGeliehen is read as an ID of tblDVDArchivMain here, which holds only for rows of the
    // category DVD-Archiv, so both views below must test for it.
    const QString dvdFrom =
        QStringLiteral("FROM tblLeihhistorie INNER JOIN tblDVDArchivMain ON tblDVDArchivMain.ID = "
                       "tblLeihhistorie.nGeliehen "
                       "INNER JOIN tblLeiher ON tblLeiher.ID = tblLeihhistorie.nLeiher ");
    v << QStringLiteral("CREATE VIEW qryVerleihStatusDVDArchiv AS "
                        "SELECT tblDVDArchivMain.ID, tblLeihhistorie.Kategorie, "
                        "tblDVDArchivMain.Titel AS Titel, "
                        "tblLeiher.Person AS [Verliehen an], tblLeihhistorie.Von AS Am, "
                        "tblLeihhistorie.Bis AS %1 ")
                 .arg(bis) +
             dvdFrom +
             QStringLiteral(
                 "WHERE tblLeihhistorie.Kategorie = 'DVD-Archiv' AND tblLeihhistorie.Zurück = 0 "
                 "ORDER BY tblDVDArchivMain.Titel");
    // No lookup table is asked for the medium; the constant 'DVD' fills the third column, so that
    // the union with the audio and video history still has eight matching columns.
    v << QStringLiteral(
             "CREATE VIEW qryVerleihHistorieDVDArchiv AS "
             "SELECT tblDVDArchivMain.ID, tblLeihhistorie.Kategorie, 'DVD' AS Medium, "
             "tblDVDArchivMain.Titel AS Titel, tblLeiher.Person AS [Verliehen an], "
             "tblLeihhistorie.Von, tblLeihhistorie.Bis AS %1, tblLeihhistorie.Bemerkung ")
                 .arg(bis) +
             dvdFrom +
             QStringLiteral(
                 "WHERE tblLeihhistorie.Kategorie = 'DVD-Archiv' AND tblLeihhistorie.Zurück = -1 "
                 "ORDER BY tblDVDArchivMain.Titel");

    // UNION pairs the columns of its parts by position and takes their names from the first part,
    // the audio view. The sorting inside the parts cannot be relied on after the union, so the
    // order is set again here. SQLite sorts NULL before other values, which puts lendings without
    // a due date at the top.
    v << QStringLiteral("CREATE VIEW qryVerleihStatus AS SELECT * FROM qryVerleihStatusAudio "
                        "UNION SELECT * FROM qryVerleihStatusVideo "
                        "UNION SELECT * FROM qryVerleihStatusDVDArchiv "
                        "ORDER BY %1, Kategorie, Titel")
             .arg(bis);
    // Sorted by due date downwards; as NULL counts as the smallest value, rows without a due date
    // come last here.
    v << QStringLiteral("CREATE VIEW qryVerleihHistorie AS SELECT * FROM qryVerleihHistorieAudio "
                        "UNION SELECT * FROM qryVerleihHistorieVideo "
                        "UNION SELECT * FROM qryVerleihHistorieDVDArchiv "
                        "ORDER BY %1 DESC, Kategorie, Medium, Titel")
             .arg(bis);
    return v;
}

// The open lending of an entry, joined straight from the lending table and
// reached by the index on (Kategorie, nGeliehen). Joining the ordered view
// itself lets SQLite scan it once per entry when the outer statement sorts.
// The history may hold more than one open lending of an entry; only the
// newest is joined, so that the grid lists every entry exactly once.
QString openLendingJoin(const QString &entryTable, const QString &category)
{
    // The subquery yields one lending ID or NULL. NULL equals nothing, so an entry that is not
    // lent keeps its row, with borrower and dates NULL. If lendings 7 and 9 are both open with the
    // same Von, the higher ID wins and 9 is joined. The EXISTS test skips a lending without a
    // borrower row, which the inner joins of the lending views leave out too; otherwise it could
    // hide an older one that has a borrower. The category is put between quotes unescaped, so it
    // must not contain a quote.
    return QStringLiteral("LEFT JOIN tblLeihhistorie ON tblLeihhistorie.ID = ("
                          "SELECT H.ID FROM tblLeihhistorie AS H WHERE H.nGeliehen = %1.ID "
                          "AND H.Kategorie = '%2' AND H.Zurück = 0 "
                          "AND EXISTS (SELECT 1 FROM tblLeiher AS L WHERE L.ID = H.nLeiher) "
                          "ORDER BY H.Von DESC, H.ID DESC LIMIT 1) "
                          "LEFT JOIN tblLeiher ON tblLeiher.ID = tblLeihhistorie.nLeiher ")
        .arg(entryTable, category);
}

} // namespace

// Returns the SQL text that shows seconds as hh:mm:ss: 3725 gives 01:02:05 and 90000 gives
// 25:00:00. The NULL test is needed because printf would turn NULL into 00:00:00. The argument is
// pasted in four times without parentheses, so pass a column or an expression already enclosed in
// them. The pieces are joined with + because QString::arg would take %02 for a place marker; for
// the same reason, do not call arg on a view text that contains this.
QString songLengthExpression(const QString &seconds)
{
    // A time of day (time(..., 'unixepoch')) would start again at 0 after
    // 23:59:59.
    return QStringLiteral("CASE WHEN ") + seconds +
           QStringLiteral(" IS NULL THEN NULL ELSE printf('%02d:%02d:%02d', ") + seconds +
           QStringLiteral(" / 3600, ") + seconds + QStringLiteral(" / 60 % 60, ") + seconds +
           QStringLiteral(" % 60) END");
}

QStringList mainCatalogueViews(Language lang)
{
    // The grids below do not read these views; they fetch the open lending through
    // openLendingJoin.
    QStringList v = lendingViews(lang);

    // Every entry is listed whether or not its lookups are set; a lent
    // entry carries borrower and dates of its open lending.
    const ColumnList audioPart1 = {
        {"tblAudioMain.ID", "ID"},
        {"tblAudioMain.Dateiname", "Dateiname"},
        {"tblAudioMain.Dateipfad", "Dateipfad"},
        {"tblAudioMain.Dateigrösse", "Dateigrösse"},
        {"tblAudioMain.Liedtitel", "Songtitel"},
        {songLengthExpression(QStringLiteral("tblAudioMain.Liedlänge")), "Songlänge"},
        {"tblAudioMain.Kanäle", "Kanäle"},
        {"tblAudioMain.Bewertung", "Bewertung"},
        {"tblAudioMain.IsCD", "IstCD"},
        {"tblAudioMain.MediumName", "Mediumname"},
        {"tblInterpret.Interpret", "Interpret"},
        {"tblAlbum.Album", "Album"},
        {"tblAudioGenre.AudioGenre", "Genre"},
        {"tblJahr.Jahr", "Jahr"},
        {"tblCDNr.CDNr", "CDNr"},
        {"tblAudioMain.SongNr", "SongNr"},
        {"tblAudioMain.Tonqualität", "Tonqualität"},
        {"tblAudioMain.Bemerkung", "Bemerkung"},
        {"tblAudioMain.Schreibgeschützt", "Schreibgeschützt"},
        {"tblAudioMain.ErfasstAm", "ErfasstAm"},
        {"tblAudioMain.EAN", "EAN"},
        {"tblAudioStandort.Standort", "Standort"},
        {"tblLeiher.Person", "Verliehen"},
        {"tblLeihhistorie.Von", "VerliehenAm"},
        {"tblLeihhistorie.Bis", "VerliehenBis"}};
    // Left joins throughout, so a song with an empty lookup still appears. The text ends without a
    // space, so further joins must begin with one. The lending join supplies tblLeiher and
    // tblLeihhistorie, which the last three columns of the list refer to.
    const QString audioPart1From =
        QStringLiteral("FROM tblAudioMain "
                       "LEFT JOIN tblAudioGenre ON tblAudioMain.nGenre = tblAudioGenre.ID ") +
        openLendingJoin(QStringLiteral("tblAudioMain"), QStringLiteral("Audio")) +
        QStringLiteral("LEFT JOIN tblAlbum ON tblAlbum.ID = tblAudioMain.nAlbum "
                       "LEFT JOIN tblAudioStandort ON tblAudioStandort.ID = tblAudioMain.nStandort "
                       "LEFT JOIN tblCDNr ON tblCDNr.ID = tblAudioMain.nCDNr "
                       "LEFT JOIN tblInterpret ON tblInterpret.ID = tblAudioMain.nInterpret "
                       "LEFT JOIN tblJahr ON tblJahr.ID = tblAudioMain.nJahr");
    // This view has the native names in both languages, as namedColumns takes no language. SQL
    // that reads it must ask for Songtitel even in an English file, where AudioMain has SongTitle.
    v << QStringLiteral("CREATE VIEW AudioMain_Part1 AS SELECT ") + namedColumns(audioPart1) +
             QLatin1Char(' ') + audioPart1From;

    // AudioMain reads each row of tblAudioMain once, over the same joins as
    // AudioMain_Part1 and its own, rather than joining that view back to
    // the table and reading each song's row twice.
    QStringList cols = displayColumns(lang, audioPart1);
    // These six columns exist only in AudioMain, and each needs its table among the joins appended
    // below. Medium is the lookup text, while Mediumname in the shared list comes from the song's
    // own row.
    cols << as(lang, QStringLiteral("tblAudioCodec.Codec"), QStringLiteral("Codec"))
         << as(lang, QStringLiteral("tblFrequenz.Frequenz"), QStringLiteral("Frequenz"))
         << as(lang, QStringLiteral("tblAudioDatenrate.Datenrate"), QStringLiteral("Bitrate"))
         << as(lang, QStringLiteral("tblMedium.Medium"), QStringLiteral("Medium"))
         << as(lang, QStringLiteral("tblQuelle.Quelle"), QStringLiteral("Quelle"))
         << as(lang, QStringLiteral("tblCover.Name"), QStringLiteral("Cover"));
    // A column added to audioPart1 appears in both views. If it needs a further table, the join
    // belongs in audioPart1From and not in the text appended here, or AudioMain_Part1 would refer
    // to a table it does not join.
    v << QStringLiteral("CREATE VIEW AudioMain AS SELECT ") + cols.join(QStringLiteral(", ")) +
             QLatin1Char(' ') + audioPart1From +
             QStringLiteral(
                 " LEFT JOIN tblAudioCodec ON tblAudioCodec.ID = tblAudioMain.nCodec "
                 "LEFT JOIN tblFrequenz ON tblFrequenz.ID = tblAudioMain.nFrequenz "
                 "LEFT JOIN tblAudioDatenrate ON tblAudioDatenrate.ID = tblAudioMain.nBitDatenrate "
                 "LEFT JOIN tblMedium ON tblMedium.ID = tblAudioMain.nMedium "
                 "LEFT JOIN tblQuelle ON tblQuelle.ID = tblAudioMain.nQuelle "
                 "LEFT JOIN tblCover ON tblCover.ID = tblAudioMain.nCover");

    // Filmlänge: seconds to whole minutes, rounded.
    const ColumnList videoPart1 = {
        {"tblVideoMain.ID", "ID"},
        {"tblVideoMain.Dateiname", "Dateiname"},
        {"tblVideoMain.Dateipfad", "Dateipfad"},
        {"tblVideoMain.Dateigrösse", "Dateigrösse"},
        {"tblVideoMain.Filmtitel", "Filmtitel"},
        {"tblVideoMain.Originaltitel", "Originaltitel"},
        {"CAST(ROUND(tblVideoMain.Filmlänge / 60.0) AS INTEGER)", "Filmlänge"},
        {"tblVideoMain.Datenrate", "Videobitrate"},
        {"tblVideoMain.Bewertung", "Bewertung"},
        {"tblVideoStandort.Standort", "Standort"},
        {"tblVideoMain.Bemerkung", "Bemerkung"},
        {"tblVideoMain.IsDVD", "IstDVD"},
        {"tblVideoMain.Bildqualität", "Bildqualität"},
        {"tblVideoMain.Tonqualität", "Tonqualität"},
        {"tblVideoMain.CDAnzahl", "CDAnzahl"},
        {"tblVideoMain.MediumName", "Mediumname"},
        {"tblVideoMain.Kanäle", "Kanäle"},
        {"tblJahr.Jahr", "Jahr"},
        {"tblVideoCodec.Codec", "Videocodec"},
        {"tblResolution.Auflösung", "Auflösung"},
        {"tblTVNorm.TVNorm", "TVNorm"},
        {"tblFps.Framerate", "Framerate"},
        {"tblAudioCodec.Codec", "Audiocodec"},
        {"tblVideoMain.FilmNr", "FilmNr"},
        {"tblVideoMain.InfoLink", "InfoLink"},
        {"tblVideoMain.BewertungExtras", "BewertungExtras"},
        {"tblVideoMain.Indiziert", "Indiziert"},
        {"tblVideoMain.Schreibgeschützt", "Schreibgeschützt"},
        {"tblVideoMain.ErfasstAm", "ErfasstAm"},
        {"tblVideoMain.EAN", "EAN"},
        {"tblVideoMain.DVDVÖ", "DVDVÖ"},
        {"tblDVDVerpackung.DVDVerpackung", "Verpackung"},
        {"tblBesitzstatus.Besitzstatus", "Besitzstatus"},
        {"tblLeiher.Person", "Verliehen"},
        {"tblLeihhistorie.Von", "VerliehenAm"},
        {"tblLeihhistorie.Bis", "VerliehenBis"},
        {"tblVideoMain.Trailer", "Trailer"}};
    // Shared by both video views, so it joins just the lookups that videoPart1 shows. The audio
    // codec comes from the same table that the songs use, the video codec from one of its own.
    const QString videoPart1From =
        QStringLiteral("FROM tblVideoMain ") +
        openLendingJoin(QStringLiteral("tblVideoMain"), QStringLiteral("Video")) +
        QStringLiteral(
            "LEFT JOIN tblAudioCodec ON tblAudioCodec.ID = tblVideoMain.nAudioCodec "
            "LEFT JOIN tblBesitzstatus ON tblBesitzstatus.ID = tblVideoMain.nBesitzstatus "
            "LEFT JOIN tblDVDVerpackung ON tblDVDVerpackung.ID = tblVideoMain.nDVDVerpackung "
            "LEFT JOIN tblFps ON tblFps.ID = tblVideoMain.nFramerate "
            "LEFT JOIN tblJahr ON tblJahr.ID = tblVideoMain.nJahr "
            "LEFT JOIN tblResolution ON tblResolution.ID = tblVideoMain.nAuflösung "
            "LEFT JOIN tblTVNorm ON tblTVNorm.ID = tblVideoMain.nTVNorm "
            "LEFT JOIN tblVideoCodec ON tblVideoCodec.ID = tblVideoMain.nVideoCodec "
            "LEFT JOIN tblVideoStandort ON tblVideoStandort.ID = tblVideoMain.nStandort");
    // Filmlänge is computed, so namedColumns names it with AS. Dividing by 60.0 instead of 60
    // keeps the fraction for ROUND: 5370 seconds are 89.5 minutes and become 90, where
    // whole-number division would already have cut them to 89. A NULL length stays NULL.
    v << QStringLiteral("CREATE VIEW VideoMain_Part1 AS SELECT ") + namedColumns(videoPart1) +
             QLatin1Char(' ') + videoPart1From;

    // VideoMain reads each row of tblVideoMain once, over the same joins as
    // VideoMain_Part1 and its own: joined to that view, the engine walked
    // the pages of each film's cover twice to reach the columns stored
    // after it.
    cols = displayColumns(lang, videoPart1);
    // The audio bitrate comes from a lookup table, the video bitrate of the shared list straight
    // from the film's row; the separate names keep the two apart in the grid.
    cols << as(lang, QStringLiteral("tblRCCode.RCCode"), QStringLiteral("RCCode"))
         << as(lang, QStringLiteral("tblDVDTyp.DVDTyp"), QStringLiteral("DVDTyp"))
         << as(lang, QStringLiteral("tblFSK.FSK"), QStringLiteral("FSK"))
         << as(lang, QStringLiteral("tblVideoGenre.VideoGenre"), QStringLiteral("Genre"))
         << as(lang, QStringLiteral("tblMedium.Medium"), QStringLiteral("Medium"))
         << as(lang, QStringLiteral("tblQuelle.Quelle"), QStringLiteral("Quelle"))
         << as(lang, QStringLiteral("tblFrequenz.Frequenz"), QStringLiteral("Frequenz"))
         << as(lang, QStringLiteral("tblAudioDatenrate.Datenrate"), QStringLiteral("Audiobitrate"))
         << as(lang, QStringLiteral("tblCover.Name"), QStringLiteral("Cover"));
    v << QStringLiteral("CREATE VIEW VideoMain AS SELECT ") + cols.join(QStringLiteral(", ")) +
             QLatin1Char(' ') + videoPart1From +
             QStringLiteral(
                 " LEFT JOIN tblRCCode ON tblRCCode.ID = tblVideoMain.nRCCode "
                 "LEFT JOIN tblDVDTyp ON tblDVDTyp.ID = tblVideoMain.nDVDTyp "
                 "LEFT JOIN tblFSK ON tblFSK.ID = tblVideoMain.nFSK "
                 "LEFT JOIN tblVideoGenre ON tblVideoGenre.ID = tblVideoMain.nVideoGenre "
                 "LEFT JOIN tblMedium ON tblMedium.ID = tblVideoMain.nMedium "
                 "LEFT JOIN tblQuelle ON tblQuelle.ID = tblVideoMain.nQuelle "
                 "LEFT JOIN tblFrequenz ON tblFrequenz.ID = tblVideoMain.nFrequenz "
                 "LEFT JOIN tblAudioDatenrate ON tblAudioDatenrate.ID = tblVideoMain.nBitDatenrate "
                 "LEFT JOIN tblCover ON tblCover.ID = tblVideoMain.nCover");

    // The DVD archive keeps values such as FSK, Genre, Jahr and Medium in its own row, where the
    // films use lookup tables; only location, ownership status, cover and the lending are joined.
    // The length is passed on as stored, without the conversion to minutes that VideoMain makes.
    const ColumnList dvd = {{"tblDVDArchivMain.ID", "ID"},
                            {"tblDVDArchivMain.Titel", "Filmtitel"},
                            {"tblDVDArchivMain.Originaltitel", "Originaltitel"},
                            {"tblDVDArchivMain.FSK", "FSK"},
                            {"tblDVDArchivMain.Länge", "Filmlänge"},
                            {"tblDVDArchivMain.Genre", "Genre"},
                            {"tblDVDArchivMain.Land", "Land"},
                            {"tblDVDArchivMain.Jahr", "Jahr"},
                            {"tblDVDArchivMain.EAN", "EAN"},
                            {"tblDVDArchivMain.DVDVö", "DVDVö"},
                            {"tblDVDArchivMain.Indiziert", "Indiziert"},
                            {"tblDVDArchivMain.DVDTyp", "DVDTyp"},
                            {"tblDVDArchivMain.DVDAnzahl", "DVDAnzahl"},
                            {"tblDVDArchivMain.Regionalcode", "RCCode"},
                            {"tblDVDArchivMain.Verpackung", "Verpackung"},
                            {"tblDVDArchivMain.Medium", "Medium"},
                            {"tblDVDArchivMain.FilmNr", "FilmNr"},
                            {"tblDVDArchivMain.Bemerkung", "Bemerkung"},
                            {"tblDVDArchivMain.Bewertung", "Bewertung"},
                            {"tblDVDArchivMain.Bildqualität", "Bildqualität"},
                            {"tblDVDArchivMain.Tonqualität", "Tonqualität"},
                            {"tblDVDArchivMain.BewertungExtras", "BewertungExtras"},
                            {"tblDVDArchivMain.Schreibgeschützt", "Schreibgeschützt"},
                            {"tblDVDArchivMain.ErfasstAm", "ErfasstAm"},
                            {"tblDVDArchivStandort.Standort", "Standort"},
                            {"tblBesitzstatus.Besitzstatus", "Besitzstatus"},
                            {"tblCover.Name", "Cover"},
                            {"tblLeiher.Person", "Verliehen"},
                            {"tblLeihhistorie.Von", "VerliehenAm"},
                            {"tblLeihhistorie.Bis", "VerliehenBis"},
                            {"tblDVDArchivMain.Trailer", "Trailer"}};
    v << QStringLiteral("CREATE VIEW DVDArchivMain AS SELECT ") +
             displayColumns(lang, dvd).join(QStringLiteral(", ")) +
             QStringLiteral(" FROM tblDVDArchivMain ") +
             openLendingJoin(QStringLiteral("tblDVDArchivMain"), QStringLiteral("DVD-Archiv")) +
             QStringLiteral(
                 "LEFT JOIN tblBesitzstatus ON tblBesitzstatus.ID = tblDVDArchivMain.nBesitzstatus "
                 "LEFT JOIN tblCover ON tblCover.ID = tblDVDArchivMain.nCover "
                 "LEFT JOIN tblDVDArchivStandort ON tblDVDArchivStandort.ID = "
                 "tblDVDArchivMain.nStandort");

    // This form of arg replaces the four markers in one pass, so an inserted text is not searched
    // for markers again. Through the left joins, covers without a category or type are listed too.
    v << QStringLiteral(
             "CREATE VIEW CoverMain AS SELECT tblCover.ID, %1, %2, %3, %4 FROM tblCover "
             "LEFT JOIN tblCoverKategorie ON tblCoverKategorie.ID = tblCover.nCoverKategorie "
             "LEFT JOIN tblCoverTyp ON tblCoverTyp.ID = tblCover.nCoverTyp")
             .arg(as(lang, QStringLiteral("tblCover.Name"), QStringLiteral("Name")),
                  as(lang, QStringLiteral("tblCoverKategorie.Kategorie"),
                     QStringLiteral("Kategorie")),
                  as(lang, QStringLiteral("tblCoverTyp.CoverTyp"), QStringLiteral("CoverTyp")),
                  as(lang, QStringLiteral("tblCover.Schreibgeschützt"),
                     QStringLiteral("Schreibgeschützt")));
    // The statements have no IF NOT EXISTS, so running the list again on the same database fails
    // at a view that is already there.
    return v;
}

} // namespace Schema
