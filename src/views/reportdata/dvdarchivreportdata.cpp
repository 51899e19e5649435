/*
 * Reads one DVD-archive entry from the database and turns it into report fields or HTML template
 * text. LoadCurrentReportExportData builds a new record from the entry's row, two lookups and the
 * lending data, then stores it and sets m_loaded; ensureLoaded uses both to avoid a second read.
 * The functions in DVDArchivReport work from the stored record and therefore need a successful
 * load first. Report samples and values share one field table, while the export has its own
 * placeholder list and fetches the cover through the data object.
 */
#include "views/reportdata/dvdarchivreportdata.h"

#include "common/localehelpers.h"

#include <QDir>

using namespace ReportData;

namespace {
const QString Module = QStringLiteral("ctlDVDArchiv");
} // namespace

DVDArchivReportData::DVDArchivReportData(std::unique_ptr<LendingSource> lending, QString shortDate)
    : m_lending(std::move(lending)), m_shortDate(std::move(shortDate))
{
    // A null source is replaced at once, so the load can call m_lending without a check.
    if (!m_lending)
        m_lending = std::make_unique<ManagerLendingSource>();
}

bool DVDArchivReportData::ensureLoaded(const QString &strID, const QString &strFilePath,
                                       ErrPair &err)
{
    bool ok = false;
    // IDs are compared as numbers, so " 17 " and "17" mean the same entry. Text that is no number
    // goes on to the load.
    const qint64 id = strID.trimmed().toLongLong(&ok);
    // m_loaded keeps a new object from matching through the default ID of its empty record.
    if (m_loaded && ok && id == m_record.lngID)
        return true;
    return LoadCurrentReportExportData(strID, strFilePath, err);
}

// Reads the cover straight from the table by ID, so it depends neither on the loaded record nor on
// a preview file.
bool DVDArchivReportData::writeCover(qint32 id, const QString &path)
{
    if (path.isEmpty())
        return false;
    QSqlQuery *q = m_cache.get(QStringLiteral("SELECT Cover FROM tblDVDArchivMain WHERE ID = ?"));
    if (!q)
        return false;
    q->bindValue(0, id);
    // A failed query, an unknown ID and a NULL cover are all answered with false, and the cached
    // statement is released in each case.
    if (!q->exec() || !q->next() || q->isNull(0)) {
        q->finish();
        return false;
    }
    // Take the bytes before finish(); afterwards the result is no longer available.
    const QByteArray bytes = q->value(0).toByteArray();
    q->finish();
    return writeFile(path, bytes);
}

bool DVDArchivReportData::LoadCurrentReportExportData(const QString &strID,
                                                      const QString &strFilePath, ErrPair &err)
{
    // Runs before the entry is read, so it also takes place when the load then fails.
    clearPreviewCover(strFilePath);
    qint64 key = 0;
    QSqlRecord row;
    // On success key holds the numeric ID, which the lending step needs, and row the entry's
    // columns.
    if (!readEntryRow(m_cache, QStringLiteral("tblDVDArchivMain"), strID, key, row, err, Module,
                      restartDBConnection))
        return false;
    // UTF-8 decoding is needed for column names with umlauts such as Länge and DVDVö.
    auto v = [&](const char *name) { return row.value(QString::fromUtf8(name)); };
    auto t = [&](const char *name) { return columnText(row, name); };

    // Starts from an empty record, unlike the audio load, which copies the previous one. Fields
    // that are not set below, such as the lending texts of an entry at home, are therefore empty
    // without being cleared.
    DVDArchivReportRecord r;
    r.lngID = qint32(v("ID").toLongLong());
    r.strTitel = t("Titel");
    r.strOriginaltitel = t("Originaltitel");
    r.strFSK = t("FSK");
    // Kept as the plain number; runtimeText formats it later in the user's time format.
    r.lngLaenge = qint32(v("Länge").toLongLong());
    r.strRegie = t("Regie");
    r.strSchauspieler = t("Schauspieler");
    r.strGenre = t("Genre");
    r.strLand = t("Land");
    r.strJahr = t("Jahr");
    r.strEAN = t("EAN");
    // Formatted once with the date format given at construction, so the record holds text and not
    // a date.
    r.strDVDVoe = dateText(v("DVDVö"), m_shortDate);
    r.strStudio = t("Studio");
    r.strBildformate = t("Bildformate");
    r.strTonformate = t("Tonformate");
    r.strSprachen = t("Sprachen");
    r.strUntertitel = t("Untertitel");
    r.strExtras = t("Extras");
    // Any number other than 0 counts as true, and NULL counts as false.
    r.blnIndiziert = v("Indiziert").toInt() != 0;
    r.strDVDTyp = t("DVDTyp");
    r.bytDVDAnzahl = quint8(v("DVDAnzahl").toInt());
    r.strRegionalcode = t("Regionalcode");
    r.strVerpackung = t("Verpackung");
    r.strInfoLink = t("InfoLink");
    r.strInhalt = t("Inhalt");

    // The cover is written only when a path was given and the entry has one. This happens before
    // the lookups, so the file can exist even though a later step ends the load.
    if (!strFilePath.isEmpty() && !v("Cover").isNull())
        writeFile(strFilePath, v("Cover").toByteArray());

    r.strMedium = t("Medium");
    r.lngFilmNr = qint32(v("FilmNr").toLongLong());
    r.bytBewertung = quint8(v("Bewertung").toInt());
    r.bytBildqualitaet = quint8(v("Bildqualität").toInt());
    r.bytTonqualitaet = quint8(v("Tonqualität").toInt());
    r.bytBewertungExtras = quint8(v("BewertungExtras").toInt());
    r.strErfasstAm = dateText(v("ErfasstAm"), m_shortDate);
    r.strBemerkung = t("Bemerkung");
    r.strTrailer = t("Trailer");

    RunResult rr = RunResult::Ok;
    // Most texts are stored in the entry's own row; the ownership status and the location are kept
    // as keys and need a lookup.
    r.strBesitzstatus = selectValue(
        m_cache, QStringLiteral("SELECT Besitzstatus FROM tblBesitzstatus WHERE ID = ?"),
        {v("nBesitzstatus")}, rr);
    // Only a lost connection stops the load here. After any other result the returned text is used
    // as it is.
    if (rr == RunResult::ConnectionLost)
        return connectionLost(err, Module, restartDBConnection);

    if (!v("nVerliehen").isNull()) {
        LendingState state;
        // The lending number and the entry's ID go over together with the module name
        // "DVD-Archiv", which is spelled differently from the "DVDArchiv" used for time
        // formatting. If nothing can be loaded, the three texts stay empty.
        if (m_lending->load(qint32(v("nVerliehen").toLongLong()), key, QStringLiteral("DVD-Archiv"),
                            state)) {
            r.strVerliehenAn = state.verliehenAn;
            r.strVerliehenVom = state.verliehenVom;
            r.strVerliehenBis = state.verliehenBis;
        }
    }

    r.strStandort = selectValue(
        m_cache, QStringLiteral("SELECT Standort FROM tblDVDArchivStandort WHERE ID = ?"),
        {v("nStandort")}, rr);
    if (rr == RunResult::ConnectionLost)
        return connectionLost(err, Module, restartDBConnection);

    // Record and flag change together, after the last step that can fail. A failed load thus
    // leaves the previous entry in place, and ensureLoaded still recognises it by its old ID.
    m_record = r;
    m_loaded = true;
    return true;
}

namespace DVDArchivReport {

// Entry 17 gives CoverPreview17.jpg in the temp folder. Load the entry with this same path as
// strFilePath, because the Cover field only names the file and does not create it.
QString previewCoverPath(const ReportContext &ctx, qint32 id)
{
    return QDir(ctx.tempFolder)
        .filePath(QStringLiteral("CoverPreview") + QString::number(id) + QStringLiteral(".jpg"));
}

// Takes minutes, where the audio counterpart takes seconds; the module name is passed along with
// them.
QString runtimeText(qint32 minutes, qint32 timeFormat)
{
    return GetTimeFromLong(minutes, timeFormat, QStringLiteral("DVDArchiv"), true, false);
}

using R = DVDArchivReportRecord;
using C = ReportContext;

// Each row holds the German and the English name, two type codes (different only for the four date
// fields), a sample and a way to read the value. Plain members are read through member() and byte
// numbers through byteMember(); a lambda is used where the text is formed first, as for rating,
// runtime, extras, region and cover. The table is built at the first call and shared from then on,
// so rows must not capture anything that belongs to one entry or one user.
const QList<FieldDef<R>> &fields()
{
    static const QList<FieldDef<R>> table = {
        {"ID", "ID", CodeText, CodeText, same(QStringLiteral("123")), member(&R::lngID)},
        {"Titel", "Title", CodeText, CodeText, both("Titel der DVD", "The DVDs title"),
         member(&R::strTitel)},
        {"Originaltitel", "OriginalTitle", CodeText, CodeText,
         both("Originaltitel der DVD", "The DVDs original title"), member(&R::strOriginaltitel)},
        {"FSK", "Rating", CodeText, CodeText, both("FSK-16", "PG"),
         [](const R &r, const C &) { return QVariant(dvdRatingText(r.strFSK, false)); }},
        {"Länge", "Runtime", CodeText, CodeText, both("1:25 Std.", "1:25 Hr."),
         [](const R &r, const C &c) { return QVariant(runtimeText(r.lngLaenge, c.timeFormat)); }},
        {"Regie", "Direction", CodeText, CodeText, both("Regisseur", "Director"),
         member(&R::strRegie)},
        {"Schauspieler", "Actors", CodeText, CodeText, both("Schauspielerliste", "List of actors"),
         member(&R::strSchauspieler)},
        {"Genre", "Genre", CodeText, CodeText, same(QStringLiteral("Genre")), member(&R::strGenre)},
        {"Land", "Country", CodeText, CodeText, both("Herstellungslandliste", "List of countries"),
         member(&R::strLand)},
        {"Jahr", "Year", CodeText, CodeText, same(QStringLiteral("2005")), member(&R::strJahr)},
        {"EAN", "UPC", CodeText, CodeText, both("01234567890123", "0123456789012"),
         member(&R::strEAN)},
        {"DVDVö", "DVDRelease", CodeText, CodeDate, dateSample("01.01.2005", "01/01/2007"),
         member(&R::strDVDVoe)},
        {"Studio", "Studio", CodeText, CodeText, both("Studioliste", "List of studios"),
         member(&R::strStudio)},
        {"Bildformate", "VideoFormats", CodeText, CodeText,
         both("Bildformatliste", "List of video formats"), member(&R::strBildformate)},
        {"Tonformate", "AudioFormats", CodeText, CodeText,
         both("Tonformatliste", "List of audio formats"), member(&R::strTonformate)},
        {"Sprachen", "Languages", CodeText, CodeText, both("Sprachenliste", "List of languages"),
         member(&R::strSprachen)},
        {"Untertitel", "Subtitles", CodeText, CodeText,
         both("Untertitelliste", "List of subtitles"), member(&R::strUntertitel)},
        {"Extras", "Extras", CodeText, CodeText,
         both("Die Extras der DVD...je nach dem lange Liste.", "DVD extras...may be a long list."),
         [](const R &r, const C &) { return QVariant(dvdExtrasLines(r.strExtras)); }},
        {"Indiziert", "Indexed", CodeBool, CodeBool, same(false), member(&R::blnIndiziert)},
        {"DVDTyp", "DVDType", CodeText, CodeText, same(QStringLiteral("DVD-9")),
         member(&R::strDVDTyp)},
        {"DVDAnzahl", "DVDCount", CodeNumber, CodeNumber, same(qint16(2)),
         byteMember(&R::bytDVDAnzahl)},
        {"Regionalcode", "Region", CodeText, CodeText, both("RC-2", "RC-1"),
         [](const R &r, const C &) { return QVariant(regionText(r.strRegionalcode)); }},
        {"Verpackung", "Packaging", CodeText, CodeText, same(QStringLiteral("Amaray Case")),
         member(&R::strVerpackung)},
        {"InfoLink", "InfoLink", CodeText, CodeText,
         both("Hyperlink zu www.example.de", "Hyperlink to www.example.com"),
         member(&R::strInfoLink)},
        {"Medium", "Media", CodeText, CodeText, same(QStringLiteral("DVD")), member(&R::strMedium)},
        {"Inhalt", "Topic", CodeText, CodeText,
         both("Der Inhalt des Films. Langer Text mit evtl. Formatierung.",
              "Topic/synopsis of the movie with formatting."),
         member(&R::strInhalt)},
        {"Cover", "Cover", CodePicture, CodePicture, same(QString()),
         [](const R &r, const C &c) { return QVariant(previewCoverPath(c, r.lngID)); }},
        {"FilmNr", "MovieNo", CodeNumber, CodeNumber, same(qint16(111)), member(&R::lngFilmNr)},
        {"Bemerkung", "Comment", CodeText, CodeText,
         both("Bemerkung zum Film oder der DVD. Kann ein recht langer Text sein!",
              "Comments on the DVD. May be a long text!"),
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
        {"ErfasstAm", "AddedOn", CodeText, CodeDate, dateSample("14.10.2005", "10/04/2007"),
         member(&R::strErfasstAm)},
        {"Verliehen", "Loaned", CodeText, CodeText, both("Erika Mustermann", "Jane Doe"),
         member(&R::strVerliehenAn)},
        {"VerliehenAm", "LoanedOn", CodeText, CodeDate, dateSample("24.10.2005", "10/24/2007"),
         member(&R::strVerliehenVom)},
        {"VerliehenBis", "LoanedUntil", CodeText, CodeDate, dateSample("04.11.2005", "11/04/2007"),
         member(&R::strVerliehenBis)},
        {"Trailer", "Trailer", CodeText, CodeText, both("Trailerlink", "Trailers link"),
         member(&R::strTrailer)},
    };
    return table;
}

void objPrint_DefineReportFields(FieldSink &sink, bool blnIsListReport, const ReportContext &ctx)
{
    // Both this and SetValues4Report walk the same table, so a field added there is declared with
    // its sample and filled with its value.
    declareSamples(fields(), sink, blnIsListReport, ctx);
}

// Nothing here sets an error and the result is true in all cases. The parameters fit the values
// pointer of ReportParts::Functions, so keep them even though the ErrPair is not used.
bool SetValues4Report(FieldSink &sink, bool bIsLLField, const DVDArchivReportRecord &r,
                      const ReportContext &ctx, ErrPair &)
{
    declareValues(fields(), sink, bIsLLField, r, ctx);
    return true;
}

QString SetValues4Export(const QString &strTemplateData, const QString &strCoverOutputPath,
                         bool blnIsDetailsTemplate, DVDArchivReportData &data,
                         const ReportContext &ctx)
{
    // A reference to the entry loaded last; it must not be reloaded while the placeholders are
    // being built.
    const DVDArchivReportRecord &r = data.record();
    const bool g = isGerman();
    const QString id = QString::number(r.lngID);
    // Entry 17 gives Details/17.html, relative to the exported page. The ID is a number here and
    // needs no escaping.
    const QString detailLink = QStringLiteral("Details/") + id + QStringLiteral(".html");
    const QString title = htmlText(r.strTitel);
    // The title becomes a link on list pages when details pages are exported, and stays plain text
    // on the details page itself. It is escaped before the link is put around it, so the whole
    // must not be escaped a second time.
    const QString titleWithLink = !blnIsDetailsTemplate && ctx.detailsPages
                                      ? QStringLiteral("<a href='") + detailLink +
                                            QStringLiteral("' target='_blank'>") + title +
                                            QStringLiteral("</a>")
                                      : title;

    // Written first, so that exportCover is called with the path after the attempt. An entry
    // without a cover gives false, which is ignored here.
    if (!strCoverOutputPath.isEmpty())
        data.writeCover(r.lngID, strCoverOutputPath);
    // The blank picture from the resources folder is passed as the substitute.
    const QString cover =
        exportCover(strCoverOutputPath, id,
                    QDir(ctx.resourcesFolder).filePath(QStringLiteral("blank_cover.gif")));

    // The name gets a "$" in front and follows the program's language: $Titel in a German
    // template, $Title in an English one. The value is taken as HTML, so free text has to come
    // through htmlText.
    auto p = [g](const char *de, const char *en, const QString &html) {
        return Placeholder{QLatin1Char('$') + QString::fromUtf8(g ? de : en), html};
    };
    // Widens the byte and 32-bit members to one type, so that all of them are written as decimal
    // numbers.
    auto n = [](qint64 x) { return QString::number(x); };
    // Names that begin like a longer one come after it: $Titel after $TitelMitLink, $Verliehen
    // after $VerliehenAm and $VerliehenBis. Keep this when adding entries, so that replacing in
    // list order cannot cut into a longer name. The rating passes true for list pages and false
    // for details pages, while the report field passes false. The extras go in without htmlText
    // because dvdExtrasHtml delivers HTML already. Without details pages $DetailLink becomes "#",
    // which keeps a template's link on the same page.
    const QList<Placeholder> list = {
        p("ID", "ID", id),
        p("TitelMitLink", "TitleWithLink", titleWithLink),
        p("Titel", "Title", title),
        p("Originaltitel", "OriginalTitle", htmlText(r.strOriginaltitel)),
        p("FSK", "Rating", htmlText(dvdRatingText(r.strFSK, !blnIsDetailsTemplate))),
        p("FilmNr", "MovieNo", n(r.lngFilmNr)),
        p("Länge", "Runtime", htmlText(runtimeText(r.lngLaenge, ctx.timeFormat))),
        p("Regie", "Direction", htmlText(r.strRegie)),
        p("Schauspieler", "Actors", htmlText(r.strSchauspieler)),
        p("Genre", "Genre", htmlText(r.strGenre)),
        p("Land", "Country", htmlText(r.strLand)),
        p("Jahr", "Year", htmlText(r.strJahr)),
        p("EAN", "UPC", htmlText(r.strEAN)),
        p("DVDVö", "DVDRelease", htmlText(r.strDVDVoe)),
        p("Studio", "Studio", htmlText(r.strStudio)),
        p("Bildformate", "VideoFormats", htmlText(r.strBildformate)),
        p("Tonformate", "AudioFormats", htmlText(r.strTonformate)),
        p("Sprachen", "Languages", htmlText(r.strSprachen)),
        p("Untertitel", "Subtitles", htmlText(r.strUntertitel)),
        p("Indiziert", "Indexed", htmlText(booleanWord(r.blnIndiziert))),
        p("DVDTyp", "DVDType", htmlText(r.strDVDTyp)),
        p("DVDAnzahl", "DVDCount", n(r.bytDVDAnzahl)),
        p("Regionalcode", "Region", htmlText(regionText(r.strRegionalcode))),
        p("Verpackung", "Packaging", htmlText(r.strVerpackung)),
        p("InfoLink", "InfoLink", htmlText(r.strInfoLink)),
        p("Medium", "Media", htmlText(r.strMedium)),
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
        p("Inhalt", "Topic", htmlText(r.strInhalt)),
        p("Extras", "Extras", dvdExtrasHtml(r.strExtras)),
        p("Cover", "Cover", htmlText(cover)),
        p("DetailLink", "DetailsLink", ctx.detailsPages ? detailLink : QStringLiteral("#")),
    };
    return fillPlaceholders(strTemplateData, list);
}

} // namespace DVDArchivReport
