/*
 * Reads one audio entry with its looked-up texts from the database and hands it to the report
 * engine or to an HTML template. LoadCurrentReportExportData gathers the entry's row, artist,
 * lending and album totals in a copy and stores that in m_record at the end; ensureLoaded skips
 * the work when the entry is already there. The functions in AudioReport work from that record, so
 * a load has to come before them. One field table drives both the sample and the value
 * declarations, while SetValues4Export builds its own placeholder list.
 */
#include "views/reportdata/audioreportdata.h"

#include "common/cdlistsql.h"
#include "common/columnabstractionlayer.h"
#include "common/localehelpers.h"
#include "db/dbconnection.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"

#include <QDir>
#include <QSqlRecord>

using namespace ReportData;

namespace {

const QString Module = QStringLiteral("ctlAudio");

// Lookups in load order: member, statement (key bound), key column.
struct Lookup
{
    // The loader writes each result through this member pointer, so one loop serves all the
    // tables. The statement must have exactly one placeholder, and keyColumn must name a column of
    // the tblAudioMain row.
    QString AudioReportRecord::*member;
    const char *sql;
    const char *keyColumn;
};

// The album stands alone because the artist step of a CD list binds strAlbum. Moved behind that
// step, the artist count would compare against the album name of the previously loaded record.
const Lookup BeforeArtist[] = {
    {&AudioReportRecord::strAlbum, "SELECT Album FROM tblAlbum WHERE ID = ?", "nAlbum"}};
const Lookup AfterArtist[] = {
    {&AudioReportRecord::strGenre, "SELECT AudioGenre FROM tblAudioGenre WHERE ID = ?", "nGenre"},
    {&AudioReportRecord::strJahr, "SELECT Jahr FROM tblJahr WHERE ID = ?", "nJahr"},
    {&AudioReportRecord::strCDNr, "SELECT CDNr FROM tblCDNr WHERE ID = ?", "nCDNr"},
    {&AudioReportRecord::strStandort, "SELECT Standort FROM tblAudioStandort WHERE ID = ?",
     "nStandort"}};
const Lookup AfterLending[] = {
    {&AudioReportRecord::strCodec, "SELECT Codec FROM tblAudioCodec WHERE ID = ?", "nCodec"},
    {&AudioReportRecord::strFrequenz, "SELECT Frequenz FROM tblFrequenz WHERE ID = ?", "nFrequenz"},
    {&AudioReportRecord::strBitDatenrate, "SELECT Datenrate FROM tblAudioDatenrate WHERE ID = ?",
     "nBitDatenrate"},
    {&AudioReportRecord::strMedium, "SELECT Medium FROM tblMedium WHERE ID = ?", "nMedium"},
    {&AudioReportRecord::strQuelle, "SELECT Quelle FROM tblQuelle WHERE ID = ?", "nQuelle"}};

// The leading space lets the text follow "= ?" directly. In SQLite a COLLATE behind one operand
// sets the collation of that comparison, so here it governs the album name and not the AudioCDToc
// test before it.
QString collate()
{
    return QStringLiteral(" COLLATE ") + SqliteLayer::CollationName;
}

} // namespace

AudioReportData::AudioReportData(std::unique_ptr<LendingSource> lending, QString shortDate)
    : m_lending(std::move(lending)), m_shortDate(std::move(shortDate))
{
    // Replacing null here means the load can use m_lending without a check.
    if (!m_lending)
        m_lending = std::make_unique<ManagerLendingSource>();
}

bool AudioReportData::ensureLoaded(const QString &strID, const QString &strFilePath,
                                   bool blnIsAudioCDList, ErrPair &err)
{
    // A record that has loaded nothing has an empty ID and does not count as a match, so an empty
    // strID goes on to the load too. The CD-list flag is not compared: after a plain load of entry
    // 17, a CD-list request for 17 gets the record as it stands. A caller that changes the mode
    // needs a fresh object or has to call the load directly.
    if (strID.compare(m_record.strID, Qt::CaseInsensitive) == 0 && !m_record.strID.isEmpty())
        return true;
    return LoadCurrentReportExportData(strID, strFilePath, blnIsAudioCDList, err);
}

bool AudioReportData::writePreviewCover(const QString &id, const QString &path)
{
    // Text that is no whole number, or an empty path, ends here before the database is asked.
    bool ok = false;
    const qint64 key = id.toLongLong(&ok);
    if (!ok || path.isEmpty())
        return false;
    QSqlQuery *q =
        m_cache.get(QStringLiteral("SELECT Vorschaucover FROM tblAudioMain WHERE ID = ?"));
    if (!q)
        return false;
    q->bindValue(0, key);
    // A failed query, a missing row and a NULL cover all come out as false. finish() frees the
    // cached statement for its next use.
    if (!q->exec() || !q->next() || q->isNull(0)) {
        q->finish();
        return false;
    }
    // The bytes are copied out before finish(), because the result cannot be read afterwards.
    const QByteArray bytes = q->value(0).toByteArray();
    q->finish();
    return writeFile(path, bytes);
}

bool AudioReportData::LoadCurrentReportExportData(const QString &strID, const QString &strFilePath,
                                                  bool blnIsAudioCDList, ErrPair &err)
{
    clearPreviewCover(strFilePath);
    qint64 key = 0;
    QSqlRecord row;
    // The numeric ID comes back in key and the entry's columns in row; all later steps draw on
    // these two.
    if (!readEntryRow(m_cache, QStringLiteral("tblAudioMain"), strID, key, row, err, Module,
                      restartDBConnection))
        return false;
    // Column names such as Liedlänge hold umlauts, hence the UTF-8 decoding. A NULL column becomes
    // 0 in the number conversions below.
    auto v = [&](const char *name) { return row.value(QString::fromUtf8(name)); };
    auto text = [&](const char *name) { return columnText(row, name); };
    auto lost = [&]() { return connectionLost(err, Module, restartDBConnection); };

    // The new entry goes into a copy; the view's record changes only once
    // everything is read. The album totals carry over from the last CD-list
    // load, as the details page of an album relies on.
    AudioReportRecord r = m_record;
    // One result variable serves all the selectValue calls. Only ConnectionLost ends the load;
    // after any other outcome the returned value is kept and the next step runs.
    RunResult rr = RunResult::Ok;

    // The ID is taken from the row and not from strID, so ensureLoaded later compares with the
    // database's own form of it.
    r.strID = v("ID").toString();
    r.strDateiname = text("Dateiname");
    r.strDateipfad = text("Dateipfad");
    r.lngDateigroesse = qint32(v("Dateigrösse").toLongLong());
    r.strLiedtitel = text("Liedtitel");
    r.lngLiedlaenge = qint32(v("Liedlänge").toLongLong());
    r.bytKanaele = quint8(v("Kanäle").toInt());
    r.bytBewertung = quint8(v("Bewertung").toInt());
    r.blnIsCD = v("IsCD").toInt() != 0;
    r.strAudioCDToc = text("AudioCDToc");
    r.strMediumName = text("MediumName");
    r.intSongNr = qint16(v("SongNr").toInt());
    r.bytTonqualitaet = quint8(v("Tonqualität").toInt());
    r.strBemerkung = text("Bemerkung");
    // The date becomes text here, in the format given at construction. Reports and exports take
    // over that text, so ctx.shortDate has no influence on it.
    r.strErfasstAm = dateText(v("ErfasstAm"), m_shortDate);
    r.strEAN = text("EAN");

    // The preview cover; a file already at the path stays when there is none.
    if (!v("Vorschaucover").isNull() && !strFilePath.isEmpty())
        writeFile(strFilePath, v("Vorschaucover").toByteArray());

    // Runs one lookup table against the entry. The result is assigned before the connection is
    // checked, which is harmless because r is only the working copy.
    auto lookups = [&](const auto &table) {
        for (const Lookup &l : table) {
            r.*(l.member) = selectValue(m_cache, QString::fromUtf8(l.sql), {v(l.keyColumn)}, rr);
            if (rr == RunResult::ConnectionLost)
                return false;
        }
        return true;
    };

    if (!lookups(BeforeArtist))
        return lost();

    // The artist; in a CD list "Diverse" when the album has several.
    const QString ownArtist =
        selectValue(m_cache, QStringLiteral("SELECT Interpret FROM tblInterpret WHERE ID = ?"),
                    {v("nInterpret")}, rr);
    if (rr == RunResult::ConnectionLost)
        return lost();
    // The track's own artist is the answer for a song and the fallback for a CD-list entry.
    r.strInterpret = ownArtist;
    // Built only for a CD-list entry that is not a CD, and used twice below: for the artist count
    // and for the totals. It is joined in behind a bare "FROM", so the text has to bring its own
    // separation from the words around it.
    const QString digitalTracks =
        blnIsAudioCDList && !r.blnIsCD ? qryCDListeDigital_Ungrouped(-1) : QString();
    if (blnIsAudioCDList) {
        QString count;
        if (r.blnIsCD) {
            // Groups the album's tracks by artist and counts the groups: tracks by A, A and B give
            // 2. COUNT(Records) passes over NULL, so tracks without an artist do not add to the
            // number. Tracks belong together when both the AudioCDToc text and the album name
            // agree.
            count = selectValue(m_cache,
                                QStringLiteral("SELECT COUNT(Records) FROM (SELECT nInterpret AS "
                                               "Records FROM tblAlbum INNER JOIN tblAudioMain ON "
                                               "tblAlbum.ID = tblAudioMain.nAlbum WHERE "
                                               "AudioCDToc = ? AND Album = ?") +
                                    collate() + QStringLiteral(" GROUP BY nInterpret)"),
                                {r.strAudioCDToc, r.strAlbum}, rr);
        } else if (!digitalTracks.isEmpty()) {
            // A column name cannot be bound as a parameter, so it goes into the statement text, in
            // the square brackets that SQLite accepts as identifier quotes.
            const QString artist =
                VirtualColumnName(QStringLiteral("Interpret"), QStringLiteral("Audio"));
            // The same count for a digital album, whose tracks are the rows with this entry's ID
            // in IDx.
            count = selectValue(m_cache,
                                QStringLiteral("SELECT COUNT(Records) FROM (SELECT [") + artist +
                                    QStringLiteral("] AS Records FROM") + digitalTracks +
                                    QStringLiteral("WHERE IDx = ? GROUP BY [") + artist +
                                    QStringLiteral("])"),
                                {key}, rr);
        }
        if (rr == RunResult::ConnectionLost)
            return lost();
        // An empty count, as when neither statement was run, converts to 0 and leaves the track's
        // own artist; so does a count of 1. From 2 on the collective text takes its place.
        if (count.toInt() > 1)
            r.strInterpret = GetString(854, QStringLiteral("Diverse"));
    }

    if (!lookups(AfterArtist))
        return lost();

    // Lending.
    r.strVerliehenAn.clear();
    r.strVerliehenVom.clear();
    r.strVerliehenBis.clear();
    // The three texts are emptied first because r began as a copy of the previous record. An entry
    // that is not lent, or whose lending cannot be loaded, would otherwise show the last borrower.
    if (!v("nVerliehen").isNull()) {
        LendingState state;
        // The lending is looked up with both its own number and the entry's ID plus the module
        // name. A false result is not an error here: the texts stay empty and the load goes on.
        if (m_lending->load(qint32(v("nVerliehen").toLongLong()), key, QStringLiteral("Audio"),
                            state)) {
            r.strVerliehenAn = state.verliehenAn;
            r.strVerliehenVom = state.verliehenVom;
            r.strVerliehenBis = state.verliehenBis;
        }
    }

    if (!lookups(AfterLending))
        return lost();

    // Album totals: the stored seconds of the album's tracks, for CDs and
    // digital albums alike.
    if (blnIsAudioCDList) {
        QSqlQuery *q = nullptr;
        // q stays null when there is no digital track statement, and the totals are then 0.
        if (r.blnIsCD) {
            q = m_cache.get(
                QStringLiteral("SELECT COUNT(AudioCDToc), SUM(Liedlänge) FROM tblAlbum "
                               "INNER JOIN tblAudioMain ON tblAlbum.ID = "
                               "tblAudioMain.nAlbum WHERE AudioCDToc = ? AND Album = ?") +
                collate());
            if (q) {
                q->bindValue(0, r.strAudioCDToc);
                q->bindValue(1, r.strAlbum);
            }
        } else if (!digitalTracks.isEmpty()) {
            // The inner statement supplies the track IDs of the album; the join back to
            // tblAudioMain supplies their seconds.
            q = m_cache.get(QStringLiteral("SELECT COUNT(u.ID), SUM(m.Liedlänge) FROM") +
                            digitalTracks +
                            QStringLiteral("AS u INNER JOIN tblAudioMain AS m ON m.ID = u.ID "
                                           "WHERE u.IDx = ?"));
            if (q)
                q->bindValue(0, key);
        }
        // Zeroed before the query runs, so that the totals of another album cannot survive a
        // failed one. Three tracks of 200, 180 and 220 seconds then give 3 and 600.
        r.intTrackCount = 0;
        r.lngLengthCount = 0;
        if (q) {
            if (q->exec()) {
                if (q->next()) {
                    r.intTrackCount = qint16(q->value(0).toInt());
                    // SUM over no rows, or over NULL lengths alone, is NULL and converts to 0.
                    r.lngLengthCount = qint32(q->value(1).toLongLong());
                }
                q->finish();
            } else if (!QSqlDatabase::database(g_conMainDB, false).isOpen()) {
                return lost();
            }
        }
    }

    m_record = r;
    return true;
}

namespace AudioReport {

// Entry 17 gives CoverPreview17.jpg in the temp folder. The Cover field reports this path without
// looking whether the file exists, so the picture appears only if the load was given the same
// path.
QString previewCoverPath(const ReportContext &ctx, const QString &id)
{
    return QDir(ctx.tempFolder)
        .filePath(QStringLiteral("CoverPreview") + id + QStringLiteral(".jpg"));
}

// The length goes over in seconds together with the name "Audio"; the DVD archive's counterpart
// passes minutes with its own module name.
QString songLengthText(qint32 seconds, qint32 timeFormat)
{
    return GetTimeFromLong(seconds, timeFormat, QStringLiteral("Audio"), true, false);
}

using R = AudioReportRecord;
using C = ReportContext;

// Each row holds the German and the English field name, two type codes (they differ only for the
// date fields), the sample and the function that reads the value. The table is built once and the
// reference stays valid. Time format and folders still follow each call, because the functions
// receive the context instead of capturing it. A new field needs a row here for reports and a
// separate entry in SetValues4Export for templates.
const QList<FieldDef<R>> &fields()
{
    static const QList<FieldDef<R>> table = {
        {"ID", "ID", CodeText, CodeText, same(QStringLiteral("123")),
         [](const R &r, const C &) { return QVariant(r.strID); }},
        {"Dateiname", "FileName", CodeText, CodeText, both("Name der Datei", "Name of the file"),
         [](const R &r, const C &) { return QVariant(r.strDateiname); }},
        {"Dateipfad", "FilePath", CodeText, CodeText, both("Pfad der Datei", "Path of the file"),
         [](const R &r, const C &) { return QVariant(r.strDateipfad); }},
        {"Dateigrösse", "FileSize", CodeNumber, CodeNumber, same(qint16(650)),
         [](const R &r, const C &) { return QVariant(megabytesText(r.lngDateigroesse)); }},
        {"Mediumname", "MediaName", CodeText, CodeText,
         both("Name des Mediums", "Name of the media"),
         [](const R &r, const C &) { return QVariant(r.strMediumName); }},
        {"Songtitel", "SongTitle", CodeText, CodeText, both("Titel des Songs", "The songs title"),
         [](const R &r, const C &) { return QVariant(r.strLiedtitel); }},
        {"Songlänge", "Length", CodeText, CodeText, same(QStringLiteral("3:46 Min.")),
         [](const R &r, const C &c) {
             // The record keeps raw seconds, and the user's format is applied only here.
             return QVariant(songLengthText(r.lngLiedlaenge, c.timeFormat));
         }},
        {"Kanäle", "Channels", CodeNumber, CodeNumber, same(qint16(2)),
         [](const R &r, const C &) { return QVariant(int(r.bytKanaele)); }},
        {"BewertungSong", "ReviewSong", CodeNumber, CodeNumber, same(qint16(80)),
         [](const R &r, const C &) { return QVariant(int(r.bytBewertung)); }},
        {"BewertungTon", "ReviewAudio", CodeNumber, CodeNumber, same(qint16(60)),
         [](const R &r, const C &) { return QVariant(int(r.bytTonqualitaet)); }},
        // Songs start at 1; an entry without a number has an empty cell, as
        // in the grid.
        {"SongNr", "SongNo", CodeNumber, CodeNumber, same(qint16(14)),
         [](const R &r, const C &) {
             // Number 7 stays a number, while 0 becomes an empty string and not a printed zero.
             return r.intSongNr > 0 ? QVariant(r.intSongNr) : QVariant(QString());
         }},
        {"Bemerkung", "Comment", CodeText, CodeText,
         both("Bemerkung zum Song. Kann ein recht langer Text sein!",
              "Comment on the song. Can be long text!"),
         [](const R &r, const C &) { return QVariant(r.strBemerkung); }},
        {"ErfasstAm", "AddedOn", CodeText, CodeDate,
         [](bool g, const C &c) {
             // g selects the German sample. The pattern next to each text describes how that text
             // is written, day first or month first, and must be changed along with it;
             // c.shortDate is the user's own format.
             return QVariant(g ? sampleDate(QStringLiteral("14.10.2005"),
                                            QStringLiteral("dd.MM.yyyy"), c.shortDate)
                               : sampleDate(QStringLiteral("10/14/2007"),
                                            QStringLiteral("MM/dd/yyyy"), c.shortDate));
         },
         [](const R &r, const C &) { return QVariant(r.strErfasstAm); }},
        {"Interpret", "Artist", CodeText, CodeText, both("Interpret des Songs", "The songs artist"),
         [](const R &r, const C &) { return QVariant(r.strInterpret); }},
        {"Album", "Album", CodeText, CodeText, both("Album des Songs", "Album of the song"),
         [](const R &r, const C &) { return QVariant(r.strAlbum); }},
        {"Genre", "Genre", CodeText, CodeText, same(QStringLiteral("Genre")),
         [](const R &r, const C &) { return QVariant(r.strGenre); }},
        {"Jahr", "Year", CodeText, CodeText, same(QStringLiteral("2005")),
         [](const R &r, const C &) { return QVariant(r.strJahr); }},
        {"CDNr", "CDNo", CodeText, CodeText, same(QStringLiteral("001")),
         [](const R &r, const C &) { return QVariant(r.strCDNr); }},
        {"EAN", "UPC", CodeText, CodeText, both("01234567890123", "0123456789012"),
         [](const R &r, const C &) { return QVariant(r.strEAN); }},
        {"Standort", "Location", CodeText, CodeText, both("Standort der CD", "Location of the CD"),
         [](const R &r, const C &) { return QVariant(r.strStandort); }},
        {"Verliehen", "Loaned", CodeText, CodeText, both("Erika Mustermann", "Jane Doe"),
         [](const R &r, const C &) { return QVariant(r.strVerliehenAn); }},
        {"VerliehenAm", "LoanedOn", CodeText, CodeDate,
         [](bool g, const C &c) {
             // Text and pattern belong together here as well: 10/24/2007 would not fit a pattern
             // that starts with the day.
             return QVariant(g ? sampleDate(QStringLiteral("24.10.2005"),
                                            QStringLiteral("dd.MM.yyyy"), c.shortDate)
                               : sampleDate(QStringLiteral("10/24/2007"),
                                            QStringLiteral("MM/dd/yyyy"), c.shortDate));
         },
         [](const R &r, const C &) { return QVariant(r.strVerliehenVom); }},
        {"VerliehenBis", "LoanedUntil", CodeText, CodeDate,
         [](bool g, const C &c) {
             return QVariant(g ? sampleDate(QStringLiteral("04.11.2005"),
                                            QStringLiteral("dd.MM.yyyy"), c.shortDate)
                               : sampleDate(QStringLiteral("11/04/2007"),
                                            QStringLiteral("MM/dd/yyyy"), c.shortDate));
         },
         [](const R &r, const C &) { return QVariant(r.strVerliehenBis); }},
        {"Codec", "Codec", CodeText, CodeText, same(QStringLiteral("PCM")),
         [](const R &r, const C &) { return QVariant(r.strCodec); }},
        {"Frequenz", "Frequency", CodeNumber, CodeNumber, same(qint32(44100)),
         [](const R &r, const C &) { return QVariant(r.strFrequenz); }},
        {"Bitrate", "BitRate", CodeNumber, CodeNumber, same(qint16(128)),
         [](const R &r, const C &) { return QVariant(r.strBitDatenrate); }},
        {"Cover", "Cover", CodePicture, CodePicture, same(QString()),
         [](const R &r, const C &c) { return QVariant(previewCoverPath(c, r.strID)); }},
        {"Medium", "Media", CodeText, CodeText, same(QStringLiteral("Audio-CD")),
         [](const R &r, const C &) { return QVariant(r.strMedium); }},
        {"Quelle", "Source", CodeText, CodeText, same(QStringLiteral("CD-ROM")),
         [](const R &r, const C &) { return QVariant(r.strQuelle); }},
        {"GesamtLänge", "TotalLength", CodeText, CodeText, same(QStringLiteral("74:35 Min.")),
         [](const R &r, const C &) { return QVariant(totalLengthText(r.lngLengthCount)); }},
        {"GesamtTracks", "TotalTracks", CodeNumber, CodeNumber, same(qint16(14)),
         [](const R &r, const C &) { return QVariant(r.intTrackCount); }},
    };
    return table;
}

void objPrint_DefineReportFields(FieldSink &sink, bool blnIsListReport, const ReportContext &ctx)
{
    // Samples and values come from the same table, so the names declared here match those that
    // SetValues4Report fills.
    declareSamples(fields(), sink, blnIsListReport, ctx);
}

bool SetValues4Report(FieldSink &sink, bool bIsLLField, const AudioReportRecord &r,
                      const ReportContext &ctx, ErrPair &)
{
    // Nothing in here reports a failure: the result is true in all cases and the ErrPair stays
    // untouched.
    declareValues(fields(), sink, bIsLLField, r, ctx);
    return true;
}

QString SetValues4Export(const QString &strTemplateData, const QString &strCoverOutputPath,
                         bool blnIsDetailsTemplate, AudioReportData &data, const ReportContext &ctx)
{
    // Works on the entry loaded last, so ensureLoaded must have succeeded before. data is not
    // const because the cover is read through its statement cache.
    const AudioReportRecord &r = data.record();
    const bool g = isGerman();
    // Entry 17 gives Details/17.html, a path relative to the exported page.
    const QString detailLink =
        QStringLiteral("Details/") + htmlText(r.strID) + QStringLiteral(".html");
    const QString album = htmlText(r.strAlbum);
    // Only a list page links the album, and only when details pages are exported; a details page
    // would link to itself. The album text is already escaped, so the finished link must not be
    // escaped again.
    const QString albumWithLink = !blnIsDetailsTemplate && ctx.detailsPages
                                      ? QStringLiteral("<a href='") + detailLink +
                                            QStringLiteral("' target='_blank'>") + album +
                                            QStringLiteral("</a>")
                                      : album;

    // The cover is written before exportCover gets the same path. The result is ignored, since an
    // entry without a cover is no reason to stop the export.
    if (!strCoverOutputPath.isEmpty())
        data.writePreviewCover(r.strID, strCoverOutputPath);
    // The blank audio picture is handed over as the substitute image.
    const QString cover =
        exportCover(strCoverOutputPath, r.strID,
                    QDir(ctx.resourcesFolder).filePath(QStringLiteral("blank_cover_audio.gif")));

    // Puts "$" before the name in the current language, so a German template uses $Songtitel and
    // an English one $SongTitle. The third argument goes in as HTML: free text has to pass through
    // htmlText first.
    auto p = [g](const char *de, const char *en, const QString &html) {
        return Placeholder{QLatin1Char('$') + QString::fromUtf8(g ? de : en), html};
    };
    // Longer names stand before the names they begin with: $AlbumMitLink before $Album,
    // $VerliehenAm before $Verliehen, $Mediumname before $Medium. Keep that order, so that a
    // replacement working down the list cannot hit the start of a longer name.
    const QList<Placeholder> list = {
        p("ID", "ID", htmlText(r.strID)),
        p("Dateiname", "FileName", htmlText(r.strDateiname)),
        p("Dateipfad", "FilePath", htmlText(r.strDateipfad)),
        p("Dateigrösse", "FileSize", htmlText(megabytesText(r.lngDateigroesse))),
        p("Mediumname", "MediaName", htmlText(r.strMediumName)),
        p("Songtitel", "SongTitle", htmlText(r.strLiedtitel)),
        p("Songlänge", "Length", htmlText(songLengthText(r.lngLiedlaenge, ctx.timeFormat))),
        p("Kanäle", "Channels", QString::number(r.bytKanaele)),
        p("BewertungSong", "ReviewSong", QString::number(r.bytBewertung)),
        p("BewertungTon", "ReviewAudio", QString::number(r.bytTonqualitaet)),
        p("SongNr", "SongNo", QString::number(r.intSongNr)),
        p("Bemerkung", "Comment", htmlText(r.strBemerkung)),
        p("ErfasstAm", "AddedOn", htmlText(r.strErfasstAm)),
        p("Interpret", "Artist", htmlText(r.strInterpret)),
        p("AlbumMitLink", "AlbumWithLink", albumWithLink),
        p("Album", "Album", album),
        p("Genre", "Genre", htmlText(r.strGenre)),
        p("Jahr", "Year", htmlText(r.strJahr)),
        p("CDNr", "CDNo", htmlText(r.strCDNr)),
        p("EAN", "UPC", htmlText(r.strEAN)),
        p("Standort", "Location", htmlText(r.strStandort)),
        p("VerliehenAm", "LoanedOn", htmlText(r.strVerliehenVom)),
        p("VerliehenBis", "LoanedUntil", htmlText(r.strVerliehenBis)),
        p("Verliehen", "Loaned", htmlText(r.strVerliehenAn)),
        p("Codec", "Codec", htmlText(r.strCodec)),
        p("Frequenz", "Frequency", htmlText(r.strFrequenz)),
        p("Bitrate", "BitRate", htmlText(r.strBitDatenrate)),
        p("Medium", "Media", htmlText(r.strMedium)),
        p("Quelle", "Source", htmlText(r.strQuelle)),
        p("Cover", "Cover", htmlText(cover)),
        p("GesamtLänge", "TotalLength", htmlText(totalLengthText(r.lngLengthCount))),
        p("GesamtTracks", "TotalTracks", QString::number(r.intTrackCount)),
        p("DetailLink", "DetailsLink", ctx.detailsPages ? detailLink : QStringLiteral("#")),
    };
    return fillPlaceholders(strTemplateData, list);
}

} // namespace AudioReport
