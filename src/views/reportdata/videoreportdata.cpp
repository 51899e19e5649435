/*
 * Turns one row of tblVideoMain into a VideoReportRecord and then presents that record in two
 * ways: as named fields for a report sink and as placeholder texts for an HTML template. Loading
 * resolves the row's foreign keys and link tables through the Steps table, then adds lending state
 * and location, and replaces the held record only at the end. The functions in VideoReport do no
 * loading themselves, so ensureLoaded or LoadCurrentReportExportData has to succeed before values
 * are reported or exported. Both outputs share runtimeText, megabytesText and ratingText, which
 * keeps reports and HTML pages consistent. Statements run through one StatementCache per
 * VideoReportData object.
 */
#include "views/reportdata/videoreportdata.h"

#include "common/localehelpers.h"

#include <QDir>

using namespace ReportData;

namespace {

const QString Module = QStringLiteral("ctlVideo");

// A lookup (key column of the row) or a link list (keyed by the entry).
struct Step
{
    // Pointer to the record field that receives the result. The load loop assigns through it, so
    // another lookup needs just another row in Steps, provided the target field is a QString.
    QString VideoReportRecord::*member;
    // Contains exactly one question mark: the lookup ID, or IDVideo for a link list. The text is
    // decoded as UTF-8 because column names such as Auflösung contain umlauts, so this source has
    // to stay UTF-8 encoded.
    const char *sql;
    const char *keyColumn; // nullptr: a link list of the entry
};

// Relies on the joining of adjacent string literals, so the arguments must be literals and not
// variables. With tblVideoStudio, tblStudio, Studio and IDStudio it yields: SELECT v.Studio FROM
// tblVideoStudio AS l INNER JOIN tblStudio AS v ON v.ID = l.IDStudio, followed by the filter on
// the film. The inner join drops links whose value row no longer exists, and the order by rowid
// gives the joined text a stable sequence.
#define LINK(table, valueTable, value, key)                                                        \
    "SELECT v." value " FROM " table " AS l INNER JOIN " valueTable " AS v ON v.ID = l." key       \
    " WHERE l.IDVideo = ? ORDER BY l.rowid"

// The steps don't depend on each other, so their order only sets the order of the queries.
// Languages and subtitles both take their names from tblSprache but reach it through different
// link tables and key columns. The location is not in this table; the loader queries it separately
// after the lending state.
const Step Steps[] = {
    {&VideoReportRecord::strJahr, "SELECT Jahr FROM tblJahr WHERE ID = ?", "nJahr"},
    {&VideoReportRecord::strVideoCodec, "SELECT Codec FROM tblVideoCodec WHERE ID = ?",
     "nVideoCodec"},
    {&VideoReportRecord::strAufloesung, "SELECT Auflösung FROM tblResolution WHERE ID = ?",
     "nAuflösung"},
    {&VideoReportRecord::strBildformat,
     LINK("tblVideoBildformat", "tblBildformat", "Bildformat", "IDBildformat"), nullptr},
    {&VideoReportRecord::strTVNorm, "SELECT TVNorm FROM tblTVNorm WHERE ID = ?", "nTVNorm"},
    {&VideoReportRecord::strFramerate, "SELECT Framerate FROM tblFps WHERE ID = ?", "nFramerate"},
    {&VideoReportRecord::strAudioCodec, "SELECT Codec FROM tblAudioCodec WHERE ID = ?",
     "nAudioCodec"},
    {&VideoReportRecord::strFrequenz, "SELECT Frequenz FROM tblFrequenz WHERE ID = ?", "nFrequenz"},
    {&VideoReportRecord::strBitDatenrate, "SELECT Datenrate FROM tblAudioDatenrate WHERE ID = ?",
     "nBitDatenrate"},
    {&VideoReportRecord::strTonformat,
     LINK("tblVideoTonformat", "tblTonformat", "Tonformat", "IDTonformat"), nullptr},
    {&VideoReportRecord::strRCCode, "SELECT RCCode FROM tblRCCode WHERE ID = ?", "nRCCode"},
    {&VideoReportRecord::strDVDTyp, "SELECT DVDTyp FROM tblDVDTyp WHERE ID = ?", "nDVDTyp"},
    {&VideoReportRecord::strSprache, LINK("tblVideoSprache", "tblSprache", "Sprache", "IDSprache"),
     nullptr},
    {&VideoReportRecord::strUntertitel,
     LINK("tblVideoUntertitel", "tblSprache", "Sprache", "IDUntertitel"), nullptr},
    {&VideoReportRecord::strSchauspieler,
     LINK("tblVideoSchauspieler", "tblSchauspieler", "Schauspieler", "IDSchauspieler"), nullptr},
    {&VideoReportRecord::strHerstellungsland,
     LINK("tblVideoHerstellungsland", "tblHerstellungsland", "Herstellungsland",
          "IDHerstellungsland"),
     nullptr},
    {&VideoReportRecord::strStudio, LINK("tblVideoStudio", "tblStudio", "Studio", "IDStudio"),
     nullptr},
    {&VideoReportRecord::strFSK, "SELECT FSK FROM tblFSK WHERE ID = ?", "nFSK"},
    {&VideoReportRecord::strVideoGenre, "SELECT VideoGenre FROM tblVideoGenre WHERE ID = ?",
     "nVideoGenre"},
    {&VideoReportRecord::strRegisseur,
     LINK("tblVideoRegisseur", "tblRegisseur", "Regisseur", "IDRegisseur"), nullptr},
    {&VideoReportRecord::strDrehbuch,
     LINK("tblVideoDrehbuch", "tblDrehbuch", "Drehbuch", "IDDrehbuch"), nullptr},
    {&VideoReportRecord::strMedium, "SELECT Medium FROM tblMedium WHERE ID = ?", "nMedium"},
    {&VideoReportRecord::strQuelle, "SELECT Quelle FROM tblQuelle WHERE ID = ?", "nQuelle"},
    {&VideoReportRecord::strDVDVerpackung,
     "SELECT DVDVerpackung FROM tblDVDVerpackung WHERE ID = ?", "nDVDVerpackung"},
    {&VideoReportRecord::strBesitzstatus, "SELECT Besitzstatus FROM tblBesitzstatus WHERE ID = ?",
     "nBesitzstatus"},
};

#undef LINK

} // namespace

// Takes over ownership of the lending source. The restartDBConnection callback is not a
// constructor argument; it is a public member that has to be set before the first load if it is to
// be used.
VideoReportData::VideoReportData(std::unique_ptr<LendingSource> lending, QString shortDate)
    : m_lending(std::move(lending)), m_shortDate(std::move(shortDate))
{
    // From here on m_lending is never null, which is why the loader calls it without a check.
    if (!m_lending)
        m_lending = std::make_unique<ManagerLendingSource>();
}

// Avoids repeating some thirty queries when several outputs need the same film. A hit returns
// before err or strFilePath is touched, so it neither writes a cover nor picks up changes made to
// the row since the last load; calling LoadCurrentReportExportData directly forces a fresh read.
bool VideoReportData::ensureLoaded(const QString &strID, const QString &strFilePath, ErrPair &err)
{
    // The check for an empty ID matters on a new object: without it, a request with an empty strID
    // would equal the empty record and count as loaded. The IDs are compared as text, so with "7"
    // loaded a request for "07" loads again.
    if (!m_record.strID.isEmpty() && strID.compare(m_record.strID, Qt::CaseInsensitive) == 0)
        return true;
    return LoadCurrentReportExportData(strID, strFilePath, err);
}

// Reads the picture straight from the table by id and does not use m_record, so it works for a
// film that isn't the loaded one and leaves the record unchanged.
bool VideoReportData::writePreviewCover(const QString &id, const QString &path)
{
    bool ok = false;
    // toLongLong clears ok for empty or non-numeric text, so such an id ends here before a
    // statement is run.
    const qint64 key = id.toLongLong(&ok);
    if (!ok || path.isEmpty())
        return false;
    QSqlQuery *q = m_cache.get(QStringLiteral("SELECT MiniCover FROM tblVideoMain WHERE ID = ?"));
    if (!q)
        return false;
    // The statement comes from the cache and is used again later, so the key is bound anew on each
    // call.
    q->bindValue(0, key);
    // A failed query, a missing row and a NULL cover all give the same false. The statement is
    // finished on this path too, so the cached query does not keep its result set open between
    // calls.
    if (!q->exec() || !q->next() || q->isNull(0)) {
        q->finish();
        return false;
    }
    // The bytes have to be fetched before finish, because a finished query no longer has a current
    // row to read from.
    const QByteArray bytes = q->value(0).toByteArray();
    q->finish();
    return writeFile(path, bytes);
}

// Works through fixed stages: clear the old preview, read the main row, copy its plain columns,
// write the cover, resolve lookups and link lists, then add lending and location. Each return of
// an error comes before the assignment to m_record, so the previous film stays readable after a
// failed load.
bool VideoReportData::LoadCurrentReportExportData(const QString &strID, const QString &strFilePath,
                                                  ErrPair &err)
{
    // Done before the row is read, so it also happens when the entry can't be found or has no
    // cover. Moved further down, it could leave an old picture at this path.
    clearPreviewCover(strFilePath);
    qint64 key = 0;
    QSqlRecord row;
    // Supplies both inputs of the later stages: row holds the columns and foreign keys, while key
    // is the numeric ID that the link lists and the lending source are queried with.
    if (!readEntryRow(m_cache, QStringLiteral("tblVideoMain"), strID, key, row, err, Module,
                      restartDBConnection))
        return false;
    // A NULL or absent column gives a null QVariant, which converts to 0 or an empty string.
    // Numeric fields therefore can't tell "not entered" from zero; where that difference matters,
    // as for MiniCover and nVerliehen, isNull is asked instead.
    auto v = [&](const char *name) { return row.value(QString::fromUtf8(name)); };
    auto t = [&](const char *name) { return columnText(row, name); };

    VideoReportRecord r;
    r.strID = v("ID").toString();
    r.strDateiname = t("Dateiname");
    r.strDateipfad = t("Dateipfad");
    // Read as 64 bits and then narrowed to 32. Counted in kilobytes, a qint32 reaches about 2 TB.
    r.lngDateigroesse = qint32(v("Dateigrösse").toLongLong());
    r.strFilmtitel = t("Filmtitel");
    r.strOriginaltitel = t("Originaltitel");
    r.lngFilmlaenge = qint32(v("Filmlänge").toLongLong());
    r.lngDatenrate = qint32(v("Datenrate").toLongLong());
    r.strFilminhalt = t("Filminhalt");
    r.strExtras = t("Extras");
    // The cast keeps only the low eight bits, so this and the other byt fields need column values
    // from 0 to 255: 100 stays 100, but 256 would become 0.
    r.bytBewertung = quint8(v("Bewertung").toInt());
    r.strBemerkung = t("Bemerkung");
    r.bytBildqualitaet = quint8(v("Bildqualität").toInt());
    r.bytTonqualitaet = quint8(v("Tonqualität").toInt());
    r.bytCDAnzahl = quint8(v("CDAnzahl").toInt());
    r.strMediumName = t("MediumName");
    r.bytKanaele = quint8(v("Kanäle").toInt());
    r.lngFilmNr = qint32(v("FilmNr").toLongLong());
    r.strInfoLink = t("InfoLink");
    r.bytBewertungExtras = quint8(v("BewertungExtras").toInt());
    r.blnIndiziert = v("Indiziert").toInt() != 0;
    // Dates are turned into text at load time with m_shortDate. The record holds no date values,
    // and both the report fields and the HTML export pass on this text.
    r.strErfasstAm = dateText(v("ErfasstAm"), m_shortDate);
    r.strEAN = t("EAN");
    r.strDVDVOe = dateText(v("DVDVÖ"), m_shortDate);
    r.strTrailer = t("Trailer");

    // The result of the write is not checked, so a cover that can't be stored does not stop the
    // rest of the film from loading.
    if (!strFilePath.isEmpty() && !v("MiniCover").isNull())
        writeFile(strFilePath, v("MiniCover").toByteArray());

    // Shared by all the lookups below. Only ConnectionLost ends the load; after any other result
    // the loop goes on with the next step, so one lookup without a value does not cost the whole
    // record.
    RunResult rr = RunResult::Ok;
    for (const Step &s : Steps) {
        const QString sql = QString::fromUtf8(s.sql);
        // The key column decides the kind of step. For a film with ID 5 and nJahr 12, the year
        // lookup binds 12, whereas the studio list binds 5 and joins its names with a comma and a
        // space.
        r.*(s.member) = s.keyColumn ? selectValue(m_cache, sql, {v(s.keyColumn)}, rr)
                                    : selectJoined(m_cache, sql, {key}, QStringLiteral(", "), rr);
        // Leaves at the first loss instead of running the remaining steps against a dead
        // connection, which also keeps the restart callback to a single call per load.
        if (rr == RunResult::ConnectionLost)
            return connectionLost(err, Module, restartDBConnection);
    }

    // NULL means the film is not lent out, and the three lending fields stay empty.
    if (!v("nVerliehen").isNull()) {
        LendingState state;
        // The lending row is identified by its own ID together with the film's key and the kind
        // "Video". If the source returns false, the fields stay empty and the load still succeeds.
        // The dates are taken over as the source delivers them, without dateText.
        if (m_lending->load(qint32(v("nVerliehen").toLongLong()), key, QStringLiteral("Video"),
                            state)) {
            r.strVerliehenAn = state.verliehenAn;
            r.strVerliehenVom = state.verliehenVom;
            r.strVerliehenBis = state.verliehenBis;
        }
    }

    r.strStandort =
        selectValue(m_cache, QStringLiteral("SELECT Standort FROM tblVideoStandort WHERE ID = ?"),
                    {v("nStandort")}, rr);
    // rr can't still hold a loss from the loop, since that would have returned there, so this
    // concerns the location query alone.
    if (rr == RunResult::ConnectionLost)
        return connectionLost(err, Module, restartDBConnection);

    // Replaced as a whole, so that strID and all other fields belong to the same film;
    // ensureLoaded relies on this when it judges the record by its ID alone.
    m_record = r;
    return true;
}

namespace VideoReport {

// Builds the name only and neither creates nor checks the file: a temp folder of /tmp and ID 42
// give /tmp/CoverPreview42.jpg. The Cover report field derives its value from this function, so
// the loader has to be given the same path for that field to point at the written picture.
QString previewCoverPath(const ReportContext &ctx, const QString &id)
{
    return QDir(ctx.tempFolder)
        .filePath(QStringLiteral("CoverPreview") + id + QStringLiteral(".jpg"));
}

// GetTimeFromLong is given minutes here, so the conversion has to come first: 5100 stored seconds
// are 85 minutes, or 1:25.
QString runtimeText(qint32 seconds, qint32 timeFormat)
{
    return GetTimeFromLong(WholeMinutes(seconds), timeFormat, QStringLiteral("Video"), true,
                           false);
}

using R = VideoReportRecord;
using C = ReportContext;

// The single definition of the video report fields, used both for declaring samples and for
// passing real values, so the two can't drift apart in name or order.
const QList<FieldDef<R>> &fields()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Names and sample texts are given German first, then English. Most getters copy a
    // record field, with byteMember for the quint8 ones; rating, runtime, cover path and file size
    // are computed by lambdas. The four date fields are the ones whose two type codes differ.
    static const QList<FieldDef<R>> table = {
        {"ID", "ID", CodeText, CodeText, same(QStringLiteral("123")), member(&R::strID)},
        {"Titel", "Title", CodeText, CodeText, both("Titel des Films", "The movies title"),
         member(&R::strFilmtitel)},
        {"Originaltitel", "OriginalTitle", CodeText, CodeText,
         both("Originaltitel des Films", "The movies original title"),
         member(&R::strOriginaltitel)},
        {"FSK", "Rating", CodeText, CodeText, both("FSK-16", "PG"),
         [](const R &r, const C &) { return QVariant(ratingText(r.strFSK, false)); }},
        {"Länge", "Runtime", CodeText, CodeText, both("1:25 Std.", "1:25 Hr."),
         [](const R &r, const C &c) {
             // The record keeps plain seconds and the format is applied on reading, so a changed
             // timeFormat takes effect without a reload, unlike the date format.
             return QVariant(runtimeText(r.lngFilmlaenge, c.timeFormat));
         }},
        {"Regie", "Direction", CodeText, CodeText, both("Regisseur", "Director"),
         member(&R::strRegisseur)},
        {"Schauspieler", "Actors", CodeText, CodeText, both("Schauspielerliste", "List of actors"),
         member(&R::strSchauspieler)},
        {"Genre", "Genre", CodeText, CodeText, same(QStringLiteral("Genre")),
         member(&R::strVideoGenre)},
        {"Land", "Country", CodeText, CodeText, both("Herstellungslandliste", "List of countries"),
         member(&R::strHerstellungsland)},
        {"Jahr", "Year", CodeText, CodeText, same(QStringLiteral("2005")), member(&R::strJahr)},
        {"EAN", "UPC", CodeText, CodeText, both("01234567890123", "0123456789012"),
         member(&R::strEAN)},
        {"DVDVö", "DVDRelease", CodeText, CodeDate, dateSample("01.01.2005", "01/01/2007"),
         member(&R::strDVDVOe)},
        {"Studio", "Studio", CodeText, CodeText, both("Studioliste", "List of studios"),
         member(&R::strStudio)},
        {"Bildformate", "VideoFormats", CodeText, CodeText,
         both("Bildformatliste", "List of video formats"), member(&R::strBildformat)},
        {"Tonformate", "AudioFormats", CodeText, CodeText,
         both("Tonformatliste", "List of audio formats"), member(&R::strTonformat)},
        {"Sprachen", "Languages", CodeText, CodeText, both("Sprachenliste", "List of languages"),
         member(&R::strSprache)},
        {"Untertitel", "Subtitles", CodeText, CodeText,
         both("Untertitelliste", "List of subtitles"), member(&R::strUntertitel)},
        {"Extras", "Extras", CodeText, CodeText,
         both("Die Extras der DVD...je nach dem lange Liste.", "DVD extras...may be a long list."),
         member(&R::strExtras)},
        {"Indiziert", "Indexed", CodeBool, CodeBool, same(false), member(&R::blnIndiziert)},
        {"DVDTyp", "DVDType", CodeText, CodeText, same(QStringLiteral("DVD-9")),
         member(&R::strDVDTyp)},
        {"DVDAnzahl", "DVDCount", CodeNumber, CodeNumber, same(qint16(2)),
         byteMember(&R::bytCDAnzahl)},
        {"Regionalcode", "Region", CodeText, CodeText, both("RC-2", "RC-1"), member(&R::strRCCode)},
        {"Verpackung", "Packaging", CodeText, CodeText, same(QStringLiteral("Amaray Case")),
         member(&R::strDVDVerpackung)},
        {"InfoLink", "InfoLink", CodeText, CodeText,
         both("Hyperlink zu www.example.de", "Hyperlink to www.example.com"),
         member(&R::strInfoLink)},
        {"Inhalt", "Topic", CodeText, CodeText,
         both("Der Inhalt des Films. Langer Text mit evtl. Formatierung.",
              "Topic/synopsis of the movie with formatting."),
         member(&R::strFilminhalt)},
        {"Cover", "Cover", CodePicture, CodePicture, same(QString()),
         [](const R &r, const C &c) { return QVariant(previewCoverPath(c, r.strID)); }},
        {"FilmNr", "MovieNo", CodeNumber, CodeNumber, same(qint16(111)), member(&R::lngFilmNr)},
        {"Drehbuch", "Script", CodeText, CodeText, both("Drehbuchautor", "Script writer"),
         member(&R::strDrehbuch)},
        {"Bemerkung", "Comment", CodeText, CodeText,
         both("Bemerkung zum Film oder der DVD. Kann ein recht langer Text sein!",
              "Comments on the movie/DVD. May be a long text!"),
         member(&R::strBemerkung)},
        {"Standort", "Location", CodeText, CodeText, both("Standort der DVD", "The DVDs location"),
         member(&R::strStandort)},
        {"Besitzstatus", "OwnshipStatus", CodeText, CodeText, both("In Besitz", "Owned"),
         member(&R::strBesitzstatus)},
        {"BewertungFilm", "ReviewMovie", CodeNumber, CodeNumber, same(qint16(100)),
         byteMember(&R::bytBewertung)},
        {"BewertungBild", "ReviewVideo", CodeNumber, CodeNumber, same(qint16(80)),
         byteMember(&R::bytBildqualitaet)},
        {"BewertungTon", "ReviewAudio", CodeNumber, CodeNumber, same(qint16(80)),
         byteMember(&R::bytTonqualitaet)},
        {"BewertungExtras", "ReviewExtras", CodeNumber, CodeNumber, same(qint16(60)),
         byteMember(&R::bytBewertungExtras)},
        {"ErfasstAm", "AddedOn", CodeText, CodeDate, dateSample("14.10.2005", "10/14/2007"),
         member(&R::strErfasstAm)},
        {"Verliehen", "Loaned", CodeText, CodeText, both("Erika Mustermann", "Jane Doe"),
         member(&R::strVerliehenAn)},
        {"VerliehenAm", "LoanedOn", CodeText, CodeDate, dateSample("24.10.2005", "10/24/2007"),
         member(&R::strVerliehenVom)},
        {"VerliehenBis", "LoanedUntil", CodeText, CodeDate, dateSample("04.11.2005", "11/04/2007"),
         member(&R::strVerliehenBis)},
        {"Trailer", "Trailer", CodeText, CodeText, both("Trailerlink", "Trailers link"),
         member(&R::strTrailer)},
        {"TVNorm", "TVNorm", CodeText, CodeText, both("PAL", "NTSC"), member(&R::strTVNorm)},
        {"Dateiname", "FileName", CodeText, CodeText, both("Name der Datei", "Name of the file"),
         member(&R::strDateiname)},
        {"Dateipfad", "FilePath", CodeText, CodeText, both("Pfad der Datei", "Path of the file"),
         member(&R::strDateipfad)},
        {"Dateigrösse", "FileSize", CodeNumber, CodeNumber, same(qint16(4500)),
         [](const R &r, const C &) { return QVariant(megabytesText(r.lngDateigroesse)); }},
        {"Mediumname", "MediaName", CodeText, CodeText,
         both("Name des Mediums", "Name of the media"), member(&R::strMediumName)},
        {"VideoCodec", "VideoCodec", CodeText, CodeText, same(QStringLiteral("DivX V.5.x")),
         member(&R::strVideoCodec)},
        {"VideoBitrate", "VideoBitRate", CodeNumber, CodeNumber, same(qint16(850)),
         member(&R::lngDatenrate)},
        {"VideoFramerate", "VideoFrameRate", CodeText, CodeText, both("25,000", "25.000"),
         member(&R::strFramerate)},
        {"VideoAuflösung", "VideoResolution", CodeText, CodeText, same(QStringLiteral("800x600")),
         member(&R::strAufloesung)},
        {"AudioCodec", "AudioCodec", CodeText, CodeText, same(QStringLiteral("MP3")),
         member(&R::strAudioCodec)},
        {"AudioBitrate", "AudioBitRate", CodeNumber, CodeNumber, same(qint16(128)),
         member(&R::strBitDatenrate)},
        {"AudioFrequenz", "AudioFrequency", CodeNumber, CodeNumber, same(qint32(44100)),
         member(&R::strFrequenz)},
        {"AudioKanäle", "AudioChannels", CodeNumber, CodeNumber, same(qint16(2)),
         byteMember(&R::bytKanaele)},
        {"Medium", "Media", CodeText, CodeText, same(QStringLiteral("DVD")), member(&R::strMedium)},
        {"Quelle", "Source", CodeText, CodeText, same(QStringLiteral("DVD-ROM")),
         member(&R::strQuelle)},
    };
    return table;
}

// Needs no record: the sink gets the sample texts from fields(), so a layout can be set up before
// any film is loaded.
void objPrint_DefineReportFields(FieldSink &sink, bool blnIsListReport, const ReportContext &ctx)
{
    declareSamples(fields(), sink, blnIsListReport, ctx);
}

// Expects a loaded record, because a default one would simply deliver empty texts and zeros. There
// is no failure path: the result is true and the error pair is not written.
bool SetValues4Report(FieldSink &sink, bool bIsLLField, const VideoReportRecord &r,
                      const ReportContext &ctx, ErrPair &)
{
    declareValues(fields(), sink, bIsLLField, r, ctx);
    return true;
}

// Returns the filled template as a new string and leaves saving it to the caller; the cover is the
// one file written directly here. data is not const because writing the cover runs a query through
// its statement cache.
QString SetValues4Export(const QString &strTemplateData, const QString &strCoverOutputPath,
                         bool blnIsDetailsTemplate, VideoReportData &data, const ReportContext &ctx)
{
    // Stays valid and unchanged throughout, since writePreviewCover does not modify the record.
    const VideoReportRecord &r = data.record();
    const bool g = isGerman();
    // A relative link, Details/42.html for ID 42, so it fits pages that lie beside the Details
    // folder. The ID is escaped because it ends up inside an HTML attribute.
    const QString detailLink =
        QStringLiteral("Details/") + htmlText(r.strID) + QStringLiteral(".html");
    const QString title = htmlText(r.strFilmtitel);
    // Only list pages link their titles, and only if details pages are produced; a details page is
    // itself the target. The title is already escaped at this point and must not be escaped again.
    const QString titleWithLink = !blnIsDetailsTemplate && ctx.detailsPages
                                      ? QStringLiteral("<a href='") + detailLink +
                                            QStringLiteral("' target='_blank'>") + title +
                                            QStringLiteral("</a>")
                                      : title;

    // The record holds no image, so the cover is read from the database again. This comes before
    // exportCover so that the picture is in place when its reference is worked out. A film without
    // a cover is no error here; exportCover is also given the path of blank_cover.gif.
    if (!strCoverOutputPath.isEmpty())
        data.writePreviewCover(r.strID, strCoverOutputPath);
    const QString cover =
        exportCover(strCoverOutputPath, r.strID,
                    QDir(ctx.resourcesFolder).filePath(QStringLiteral("blank_cover.gif")));

    // The third argument goes in as finished HTML, so database text has to pass through htmlText
    // or extrasHtml first. The name depends on the language: the runtime entry becomes $Länge in
    // German and $Runtime in English, never both.
    auto p = [g](const char *de, const char *en, const QString &html) {
        return Placeholder{QLatin1Char('$') + QString::fromUtf8(g ? de : en), html};
    };
    // Gives plain digits without group separators, so 1500 stays 1500 in both languages.
    auto n = [](qint64 x) { return QString::number(x); };
    // Order matters wherever one name begins another: $TitelMitLink stands before $Titel,
    // $Mediumname before $Medium, and $VerliehenAm and $VerliehenBis before $Verliehen, likewise
    // in English. Replaced in list order, the short name would otherwise cut into the long one and
    // leave its tail in the page. New entries have to keep to this.
    const QList<Placeholder> list = {
        p("ID", "ID", htmlText(r.strID)),
        p("Dateiname", "FileName", htmlText(r.strDateiname)),
        p("Dateipfad", "FilePath", htmlText(r.strDateipfad)),
        p("Dateigrösse", "FileSize", htmlText(megabytesText(r.lngDateigroesse))),
        p("Mediumname", "MediaName", htmlText(r.strMediumName)),
        p("TitelMitLink", "TitleWithLink", titleWithLink),
        p("Titel", "Title", title),
        p("Originaltitel", "OriginalTitle", htmlText(r.strOriginaltitel)),
        p("FSK", "Rating", htmlText(ratingText(r.strFSK, !blnIsDetailsTemplate))),
        p("FilmNr", "MovieNo", n(r.lngFilmNr)),
        p("Länge", "Runtime", htmlText(runtimeText(r.lngFilmlaenge, ctx.timeFormat))),
        p("Regie", "Direction", htmlText(r.strRegisseur)),
        p("Drehbuch", "Script", htmlText(r.strDrehbuch)),
        p("Schauspieler", "Actors", htmlText(r.strSchauspieler)),
        p("Genre", "Genre", htmlText(r.strVideoGenre)),
        p("Land", "Country", htmlText(r.strHerstellungsland)),
        p("Jahr", "Year", htmlText(r.strJahr)),
        p("EAN", "UPC", htmlText(r.strEAN)),
        p("DVDVö", "DVDRelease", htmlText(r.strDVDVOe)),
        p("Studio", "Studio", htmlText(r.strStudio)),
        p("Bildformate", "VideoFormats", htmlText(r.strBildformat)),
        p("Tonformate", "AudioFormats", htmlText(r.strTonformat)),
        p("Sprachen", "Languages", htmlText(r.strSprache)),
        p("Untertitel", "Subtitles", htmlText(r.strUntertitel)),
        p("Indiziert", "Indexed", htmlText(booleanWord(r.blnIndiziert))),
        p("TVNorm", "TVNorm", htmlText(r.strTVNorm)),
        p("DVDTyp", "DVDType", htmlText(r.strDVDTyp)),
        p("DVDAnzahl", "DVDCount", n(r.bytCDAnzahl)),
        p("Regionalcode", "Region", htmlText(r.strRCCode)),
        p("Verpackung", "Packaging", htmlText(r.strDVDVerpackung)),
        p("InfoLink", "InfoLink", htmlText(r.strInfoLink)),
        p("VideoCodec", "VideoCodec", htmlText(r.strVideoCodec)),
        p("VideoBitrate", "VideoBitRate", n(r.lngDatenrate)),
        p("VideoFramerate", "VideoFrameRate", htmlText(r.strFramerate)),
        p("VideoAuflösung", "VideoResolution", htmlText(r.strAufloesung)),
        p("AudioCodec", "AudioCodec", htmlText(r.strAudioCodec)),
        p("AudioBitrate", "AudioBitRate", htmlText(r.strBitDatenrate)),
        p("AudioFrequenz", "AudioFrequency", htmlText(r.strFrequenz)),
        p("AudioKanäle", "AudioChannels", n(r.bytKanaele)),
        p("Medium", "Media", htmlText(r.strMedium)),
        p("Quelle", "Source", htmlText(r.strQuelle)),
        p("Bemerkung", "Comment", htmlText(r.strBemerkung)),
        p("Standort", "Location", htmlText(r.strStandort)),
        p("Besitzstatus", "OwnshipStatus", htmlText(r.strBesitzstatus)),
        p("BewertungFilm", "ReviewMovie", n(r.bytBewertung)),
        p("BewertungBild", "ReviewVideo", n(r.bytBildqualitaet)),
        p("BewertungTon", "ReviewAudio", n(r.bytTonqualitaet)),
        p("BewertungExtras", "ReviewExtras", n(r.bytBewertungExtras)),
        p("ErfasstAm", "AddedOn", htmlText(r.strErfasstAm)),
        p("VerliehenAm", "LoanedOn", htmlText(r.strVerliehenVom)),
        p("VerliehenBis", "LoanedUntil", htmlText(r.strVerliehenBis)),
        p("Verliehen", "Loaned", htmlText(r.strVerliehenAn)),
        p("Trailer", "Trailer", htmlText(r.strTrailer)),
        p("Inhalt", "Topic", htmlText(r.strFilminhalt)),
        p("Extras", "Extras", extrasHtml(r.strExtras)),
        p("Cover", "Cover", htmlText(cover)),
        p("DetailLink", "DetailsLink", ctx.detailsPages ? detailLink : QStringLiteral("#")),
    };
    return fillPlaceholders(strTemplateData, list);
}

} // namespace VideoReport
