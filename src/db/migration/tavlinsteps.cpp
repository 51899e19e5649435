// The steps of the main catalogue from version 2.0 to 2.5. Tables, columns,
// indexes and the final views come from the layout of a new catalogue
// (ReferenceLayout), so a migrated catalogue ends exactly like a new one;
// what only a step knows (intermediate views, changed rows) is written here.

#include "db/dbconnection.h"
#include "db/migration/dbmigrator.h"
#include "db/migration/migrationcontext.h"
#include "db/migration/migrationstep.h"
#include "db/schema/mainschema_p.h"
#include "platform/services.h"

#include <QStringList>
#include <algorithm>

namespace {

using Group = std::function<void(MigrationStep &)>;
using Schema::Language;

// The layout stays cached until the program ends, which satisfies the MigrationStep that keeps a
// reference to it.
const ReferenceLayout &layout()
{
    return ReferenceLayout::get(DbFiles::Kind::Main, MigrationContext::installationLanguage());
}

// The frame every main-catalogue step shares: the start message, the busy
// window with two stages, the two groups of statements and the new version.
bool runTavlinStep(const QString &procedure, int firstText, const QString &firstGerman,
                   int secondText, int thirdText, const QString &newVersion, const Group &first,
                   const Group &second, ErrPair &err)
{
    // Shown before the step object exists, so the message does not hold a transaction open.
    Services::messages().show(
        MessageService::join(
            {GetString(firstText, firstGerman),
             GetString(secondText, QStringLiteral("Dies kann einige Minuten dauern.")), QString(),
             GetString(thirdText, QStringLiteral("Bitte warten Sie und versuchen Sie nicht, "
                                                 "Tavlin erneut zu starten."))}),
        MessageService::Icon::Information, MessageService::Buttons::Ok,
        MessageService::defaultTitle());
    // The 2 is the number of stages and has to match the stage values 1 and 2 set below.
    MigrationContext::showBusyWindow(2);
    bool ok = false;
    {
        // The inner block ends the step object, and with it any open transaction, before the busy
        // window is taken down.
        MigrationStep step(connectionFor(DB_MAIN), procedure, layout());
        qint16 stage = 1;
        DBMigrator::AnimationProgress(stage);
        Services::events().processEvents();
        first(step);
        stage = 2;
        DBMigrator::AnimationProgress(stage);
        Services::events().processEvents();
        // Runs even if the first group failed. Its calls then do nothing, and finish() returns the
        // first error, so a group needs no checks of its own.
        second(step);
        ok = step.finish(newVersion, err);
    }
    // Reached after success and after failure alike, since errors come back through finish() and
    // err.
    MigrationContext::unloadBusyWindow();
    return ok;
}

// Tree nodes of the new catalogue, by name, in the order given.
void insertNodes(MigrationStep &s, const QStringList &names)
{
    // One call for each name makes the order of the list the order of insertion, whatever the
    // order in the reference. It also makes a single misspelt name fail the step, where one common
    // filter would let it pass.
    for (const QString &name : names) {
        s.insertReferenceRows(
            QStringLiteral("tblTreeMedien"),
            {QStringLiteral("NodeName"), QStringLiteral("NodeFilter"), QStringLiteral("NodeIcon")},
            [&name](const QVariantHash &row) {
                // The comparison is exact, including case. The name must be written as the schema
                // code has it.
                return row.value(QStringLiteral("NodeName")).toString() == name;
            });
    }
}

// Every tree node of the new catalogue below a folder name, in its order.
void insertNodesUnder(MigrationStep &s, const QString &prefix)
{
    // The rows come from the newest catalogue and are inserted without a check for existing ones.
    // If a later step adds a node under the same prefix, both steps would insert it, so such a
    // node needs a narrower prefix or insertNodes() here.
    s.insertReferenceRows(
        QStringLiteral("tblTreeMedien"),
        {QStringLiteral("NodeName"), QStringLiteral("NodeFilter"), QStringLiteral("NodeIcon")},
        [&prefix](const QVariantHash &row) {
            // The prefixes end with a dot, so the folder node itself does not match:
            // "Cover.Auto.Coverstatus." takes the nodes below that folder and leaves
            // "Cover.Auto.Coverstatus" out.
            return row.value(QStringLiteral("NodeName")).toString().startsWith(prefix);
        });
}

void insertMedia(MigrationStep &s, const QStringList &media, int isAudio)
{
    // isAudio is bound as given and follows the catalogue's Yes/No values: -1 for audio media, 0
    // for the others.
    for (const QString &m : media)
        s.exec(QStringLiteral("INSERT INTO tblMedium (Medium, IsAudioMedium) VALUES (?, ?)"),
               {m, isAudio});
}

void storeMediumIcon(MigrationStep &s, const QString &folder, const QString &medium,
                     const QString &file)
{
    // The medium's row must exist already, because storeIcon() updates and does not insert. An
    // unknown medium matches no row and is not an error. For folder V2.2 and file MPC.ico the path
    // is the data folder followed by /V2.2/MPC.ico.
    s.storeIcon(QStringLiteral("tblMedium"), QStringLiteral("Medium"), medium,
                MigrationContext::migrationDataFolder() + QLatin1Char('/') + folder +
                    QLatin1Char('/') + file);
}

void insertValues(MigrationStep &s, const QString &table, const QString &column,
                  const QStringList &values)
{
    // A plain insert: where a unique index refuses a value already present, the whole step fails.
    // Use insertValueIfMissing() for values a user may have entered.
    for (const QString &v : values)
        s.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                   .arg(Schema::quoted(table), Schema::quoted(column)),
               {v});
}

// Older catalogues have a unique index on these values (an insert of a known
// value failed there); here a known value is left alone instead of doubled.
void insertValueIfMissing(MigrationStep &s, const QString &table, const QString &column,
                          const QString &value)
{
    // The SELECT yields one row or none, so a known value inserts nothing. The value is bound
    // twice, once to be stored and once to be compared. UNOCASE is not built into SQLite and must
    // be registered on the connection; because errors are ignored here, its absence would show
    // only as a missing value.
    s.execIgnoringErrors(QStringLiteral("INSERT INTO %1 (%2) SELECT ? WHERE NOT EXISTS "
                                        "(SELECT 1 FROM %1 WHERE %2 = ? COLLATE UNOCASE)")
                             .arg(Schema::quoted(table), Schema::quoted(column)),
                         {value, value});
}

// The key of a lookup value, or 0 when the catalogue lacks it.
qlonglong lookupKey(MigrationStep &s, const QString &table, const QString &column,
                    const QString &value)
{
    // Without a match, or once the step has failed, the result is the fallback -1, so callers test
    // for key > 0 before they write it anywhere. If several rows match, the one with the lowest ID
    // is taken.
    return s
        .readValue(QStringLiteral("SELECT ID FROM %1 WHERE %2 = ? COLLATE UNOCASE ORDER BY ID")
                       .arg(Schema::quoted(table), Schema::quoted(column)),
                   -1, {value})
        .toLongLong();
}

// AudioMain_Part1 as step 2.2 leaves it: the borrower straight from the
// entry's nVerliehen (step 2.4 brings the open lending instead).
QString audioMainPart1Of22()
{
    // Written out because the reference holds only the final form. AudioMain reads this view by
    // its column names and is not made again in step 2.2, so the aliases must stay as they are. A
    // length of 225 seconds is shown as 00:03:45. The LEFT JOINs keep entries that have no genre,
    // album or borrower.
    return QStringLiteral(
        "CREATE VIEW AudioMain_Part1 AS SELECT tblAudioMain.ID, tblAudioMain.Dateiname, "
        "tblAudioMain.Dateipfad, tblAudioMain.Dateigrösse, tblAudioMain.Liedtitel AS Songtitel, "
        "time(tblAudioMain.Liedlänge, 'unixepoch') AS Songlänge, tblAudioMain.Kanäle, "
        "tblLeiher.Person AS Verliehen, tblAudioMain.Bewertung, tblAudioMain.IsCD AS IstCD, "
        "tblAudioMain.MediumName AS Mediumname, tblInterpret.Interpret, tblAlbum.Album, "
        "tblAudioGenre.AudioGenre AS Genre, tblJahr.Jahr, tblCDNr.CDNr, tblAudioMain.SongNr, "
        "tblAudioMain.Tonqualität, tblAudioMain.Bemerkung, tblAudioMain.Schreibgeschützt, "
        "tblAudioMain.ErfasstAm, tblAudioMain.EAN, tblAudioStandort.Standort "
        "FROM tblAudioMain "
        "LEFT JOIN tblAudioGenre ON tblAudioMain.nGenre = tblAudioGenre.ID "
        "LEFT JOIN tblAlbum ON tblAlbum.ID = tblAudioMain.nAlbum "
        "LEFT JOIN tblAudioStandort ON tblAudioStandort.ID = tblAudioMain.nStandort "
        "LEFT JOIN tblCDNr ON tblCDNr.ID = tblAudioMain.nCDNr "
        "LEFT JOIN tblInterpret ON tblInterpret.ID = tblAudioMain.nInterpret "
        "LEFT JOIN tblJahr ON tblJahr.ID = tblAudioMain.nJahr "
        "LEFT JOIN tblLeiher ON tblLeiher.ID = tblAudioMain.nVerliehen");
}

// DVDArchivMain as step 2.3 leaves it: no medium, the borrower from
// nVerliehen as the last column (step 2.4 brings the final form).
QString dvdArchivMainOf23(Language language)
{
    // Each pair is a source column and the name under which it is shown; the order here is the
    // column order of the view. The texts are narrow strings with umlauts and are read with
    // fromUtf8() below, so this source file must stay in UTF-8.
    const QList<QPair<const char *, const char *>> columns = {
        {"tblDVDArchivMain.ID", "ID"},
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
        {"tblLeiher.Person", "Verliehen"}};
    QStringList select;
    // The second name goes through displayName(), so the headings follow the installation
    // language. The brackets allow headings with spaces or umlauts.
    for (const auto &[expression, name] : columns)
        select << QString::fromUtf8(expression) + QStringLiteral(" AS [") +
                      Schema::displayName(language, QString::fromUtf8(name)) + QLatin1Char(']');
    return QStringLiteral("CREATE VIEW DVDArchivMain AS SELECT ") +
           select.join(QStringLiteral(", ")) +
           QStringLiteral(
               " FROM tblDVDArchivMain "
               "LEFT JOIN tblBesitzstatus ON tblBesitzstatus.ID = tblDVDArchivMain.nBesitzstatus "
               "LEFT JOIN tblCover ON tblCover.ID = tblDVDArchivMain.nCover "
               "LEFT JOIN tblDVDArchivStandort ON tblDVDArchivStandort.ID = "
               "tblDVDArchivMain.nStandort "
               "LEFT JOIN tblLeiher ON tblLeiher.ID = tblDVDArchivMain.nVerliehen");
}

// tblDVDArchivMain (My DVDs) as step 2.3 creates it: the new catalogue's
// table without the columns that step 2.4 appends.
QStringList dvdArchivMainTableOf23()
{
    // The loop variable is a copy, so removing columns from it leaves the schema's own definition
    // unchanged.
    for (Schema::TableDef table : Schema::mainCatalogueTables()) {
        if (table.name != QLatin1String("tblDVDArchivMain"))
            continue;
        // Step 2.4 adds these two with ALTER TABLE, which would fail on a column that exists
        // already. A column added to this table by a future step must be left out here too. The
        // order of the remaining columns does not change.
        table.columns.erase(std::remove_if(table.columns.begin(), table.columns.end(),
                                           [](const Schema::ColumnDef &c) {
                                               return c.name == QLatin1String("Trailer") ||
                                                      c.name == QLatin1String("Medium");
                                           }),
                            table.columns.end());
        // The statements are generated from the shortened list, so any triggers among them do not
        // name a column that is missing.
        return Schema::createStatements(table);
    }
    return {};
}

} // namespace

bool DBMigrator::MigrationTavlinDB2_1(ErrPair &err)
{
    return runTavlinStep(
        QStringLiteral("MigrationTavlinDB2_1"), 636,
        QStringLiteral("Die Konvertierung der Datenbank von Version 2.0 nach Version 2.1 wird nun "
                       "gestartet."),
        637, 638, QStringLiteral("2.1"),
        [](MigrationStep &s) { s.createTable(QStringLiteral("qryAudioSuchdaten")); },
        [](MigrationStep &s) {
            // Despite the prefix of its name this is a table: createTable() finds no statements
            // for a view and would fail the step.
            s.createTable(QStringLiteral("qryVideoSuchdaten"));
            // The table must exist first. The filter accepts all rows, and columns not listed here
            // are left to the table's own defaults.
            s.insertReferenceRows(
                QStringLiteral("qryVideoSuchdaten"),
                {QStringLiteral("VisibleColName"), QStringLiteral("RealTableName"),
                 QStringLiteral("LinkColName"), QStringLiteral("OrderColName"),
                 QStringLiteral("NoCompareSupported"), QStringLiteral("mTableName")},
                [](const QVariantHash &) { return true; });
        },
        err);
}

bool DBMigrator::MigrationTavlinDB2_2(ErrPair &err)
{
    return runTavlinStep(
        QStringLiteral("MigrationTavlinDB2_2"), 639,
        QStringLiteral("Die Konvertierung der Datenbank von Version 2.1 nach Version 2.2 wird nun "
                       "gestartet."),
        640, 641, QStringLiteral("2.2"),
        [](MigrationStep &s) {
            // Takes the whole group of nodes below this folder, whereas the new formats are named
            // one by one, since Audio and Video already have nodes in the older catalogue.
            insertNodesUnder(s, QStringLiteral("Cover.Auto.Coverstatus."));
            insertNodes(s, {QStringLiteral("Audio.MPC"), QStringLiteral("Audio.APE"),
                            QStringLiteral("Audio.MP4"), QStringLiteral("Audio.WAV"),
                            QStringLiteral("Video.MKV"), QStringLiteral("Video.OGM"),
                            QStringLiteral("Video.MOV"), QStringLiteral("Video.RM")});
            // The media have to be in place before the icons are stored below, as
            // storeMediumIcon() changes existing rows. Audio formats get -1 and video formats 0 in
            // separate calls.
            insertMedia(s, {"MPC", "APE", "MP4", "WAV"}, -1);
            insertMedia(s, {"MKV", "OGM", "MOV", "RM"}, 0);
            // The file names are listed because they cannot be derived from the medium: OGM uses
            // Ogm.ico, which matters where file names are case-sensitive.
            const QList<QPair<const char *, const char *>> icons = {
                {"MPC", "MPC.ico"}, {"APE", "APE.ico"}, {"MP4", "MP4.ico"}, {"WAV", "WAV.ico"},
                {"MKV", "MKV.ico"}, {"OGM", "Ogm.ico"}, {"MOV", "MOV.ico"}, {"RM", "RM.ico"}};
            for (const auto &[medium, file] : icons)
                storeMediumIcon(s, QStringLiteral("V2.2"), QString::fromUtf8(medium),
                                QString::fromUtf8(file));
            // The audio formats are entered once more as codecs, since tblMedium and tblAudioCodec
            // are separate tables.
            for (const char *codec : {"MPC", "APE", "MP4", "WAV"})
                s.exec(QStringLiteral(
                           "INSERT INTO tblAudioCodec (Codec, IsAudioCodec) VALUES (?, -1)"),
                       {QString::fromUtf8(codec)});
        },
        [](MigrationStep &s) {
            // These three media are not inserted by this step. Where they exist they get a new
            // picture, and where one is missing nothing happens.
            storeMediumIcon(s, QStringLiteral("V2.2"), QStringLiteral("WMA"),
                            QStringLiteral("WMA2.ico"));
            storeMediumIcon(s, QStringLiteral("V2.2"), QStringLiteral("DivX"),
                            QStringLiteral("DivX2.ico"));
            storeMediumIcon(s, QStringLiteral("V2.2"), QStringLiteral("WMV"),
                            QStringLiteral("WMV2.ico"));
            s.createTable(QStringLiteral("tblNummernBlöcke"));
            // Two of the four views exist already and must be dropped, because CREATE VIEW fails
            // on a name in use. The two _Ungrouped views are new and are just created.
            s.dropView(QStringLiteral("qryVerleihStatusAudio"));
            s.dropView(QStringLiteral("qryVerleihHistorieAudio"));
            // SQLite looks up the names inside a view when it is used, not when it is created, so
            // the order of these four does not matter.
            for (const char *view :
                 {"qryVerleihStatusAudio", "qryVerleihHistorieAudio",
                  "qryVerleihStatusAudio_Ungrouped", "qryVerleihHistorieAudio_Ungrouped"})
                s.createView(QString::fromUtf8(view));
            // createView() would bring the final form, which belongs to step 2.4; this step needs
            // the intermediate one.
            s.dropView(QStringLiteral("AudioMain_Part1"));
            s.exec(audioMainPart1Of22());
        },
        err);
}

bool DBMigrator::MigrationTavlinDB2_3(ErrPair &err)
{
    // Captured by value by the second group, which needs it for the headings of DVDArchivMain.
    const Language language = MigrationContext::installationLanguage();
    return runTavlinStep(
        QStringLiteral("MigrationTavlinDB2_3"), 642,
        QStringLiteral("Die Konvertierung der Datenbank von Version 2.2 nach Version 2.3 wird nun "
                       "gestartet."),
        643, 644, QStringLiteral("2.3"),
        [](MigrationStep &s) {
            insertNodesUnder(s, QStringLiteral("DVDArchiv.Auto.Bewertung."));
            // FSK becomes TEXT (20) NOT NULL.
            s.rebuildTable(QStringLiteral("tblFSK"));
            // Inserted after the rebuild, so the values meet the new definition of the column:
            // "Keine Jugendfreigabe" has exactly the 20 characters that the new type names.
            insertValues(s, QStringLiteral("tblFSK"), QStringLiteral("FSK"),
                         {"Infoprogramm", "JK/SPIO", "Keine Jugendfreigabe", "Ungeprueft"});
        },
        [language](MigrationStep &s) {
            // Kategorie becomes TEXT (10) NOT NULL ("DVD-Archiv").
            s.rebuildTable(QStringLiteral("tblLeihhistorie"));
            // Both tables are created before their reference rows are inserted below. Their column
            // lists differ, so the two inserts cannot share one.
            s.createTable(QStringLiteral("qryDVDArchivAuswahldaten"));
            s.createTable(QStringLiteral("qryDVDArchivSuchdaten"));
            s.insertReferenceRows(QStringLiteral("qryDVDArchivAuswahldaten"),
                                  {QStringLiteral("VisibleTableName"),
                                   QStringLiteral("RealTableName"), QStringLiteral("LinkColName"),
                                   QStringLiteral("OrderColName")},
                                  [](const QVariantHash &) { return true; });
            s.insertReferenceRows(QStringLiteral("qryDVDArchivSuchdaten"),
                                  {QStringLiteral("VisibleColName"),
                                   QStringLiteral("RealTableName"), QStringLiteral("OrderColName"),
                                   QStringLiteral("NoCompareSupported")},
                                  [](const QVariantHash &) { return true; });
            s.createTable(QStringLiteral("tblDVDArchivStandort"));
            // createTable() is not used here, as the reference's table already has the columns
            // Trailer and Medium that step 2.4 appends.
            for (const QString &statement : dvdArchivMainTableOf23())
                s.exec(statement);
            // The intermediate form again: the reference's view belongs to step 2.4, which drops
            // this one and creates the final view.
            s.exec(dvdArchivMainOf23(language));
            s.createView(QStringLiteral("qryVerleihStatusDVDArchiv"));
            s.createView(QStringLiteral("qryVerleihHistorieDVDArchiv"));
            // These two exist in the older catalogue and are replaced, while the two DVDArchiv
            // views above are new. A drop that finds no view would end the step.
            s.dropView(QStringLiteral("qryVerleihStatus"));
            s.dropView(QStringLiteral("qryVerleihHistorie"));
            s.createView(QStringLiteral("qryVerleihStatus"));
            s.createView(QStringLiteral("qryVerleihHistorie"));
        },
        err);
}

bool DBMigrator::MigrationTavlinDB2_4(ErrPair &err)
{
    const Language language = MigrationContext::installationLanguage();
    return runTavlinStep(
        QStringLiteral("MigrationTavlinDB2_4"), 645,
        QStringLiteral("Die Konvertierung der Datenbank von Version 2.3 nach Version 2.4 wird nun "
                       "gestartet."),
        646, 647, QStringLiteral("2.4"),
        [language](MigrationStep &s) {
            insertValues(s, QStringLiteral("tblDVDTyp"), QStringLiteral("DVDTyp"),
                         {"BLU-RAY", "HD-DVD", "WMV-HD"});
            // A user may have entered these cases by hand. The comparison ignores case, so an
            // existing "blu-ray case" stays the only entry.
            for (const char *box : {"Blu-Ray Case", "HD-DVD Case"})
                insertValueIfMissing(s, QStringLiteral("tblDVDVerpackung"),
                                     QStringLiteral("DVDVerpackung"), QString::fromUtf8(box));
            insertMedia(s, {"Blu-ray Disc", "HD DVD", "WMV HD"}, 0);
            // Here the file name follows from the medium, as in "HD DVD.ico", so a new medium in
            // this list needs a picture of exactly that name.
            for (const char *medium : {"Blu-ray Disc", "HD DVD", "WMV HD"})
                storeMediumIcon(s, QStringLiteral("V2.4"), QString::fromUtf8(medium),
                                QString::fromUtf8(medium) + QStringLiteral(".ico"));
            // This is a stored value and not a translated label, so the language is decided now.
            // Any language other than English gets the German word.
            insertValues(s, QStringLiteral("tblBesitzstatus"), QStringLiteral("Besitzstatus"),
                         {language == Language::English ? QStringLiteral("Sold")
                                                        : QStringLiteral("Verkauft")});
            // These must be in the catalogue before the lookups below ask for their keys. An
            // existing entry keeps its key and is used as it is.
            for (const char *codec : {"MPEG-1 Video", "MPEG-2 Video", "MPEG-4 Video"})
                insertValueIfMissing(s, QStringLiteral("tblVideoCodec"), QStringLiteral("Codec"),
                                     QString::fromUtf8(codec));

            // The old MPEG-4 codec values: films on (Super) Video-CDs were
            // MPEG-1 (MPEG-2) all along, every other one is MPEG-4.
            const QString oldCodecs = QStringLiteral(
                "SELECT ID FROM tblVideoCodec WHERE Codec = 'MPEG4 V1' COLLATE UNOCASE "
                "OR Codec = 'MPEG4 V2' COLLATE UNOCASE");
            const QList<QPair<const char *, const char *>> discs = {
                {"MPEG-1 Video", "Video-CD"}, {"MPEG-2 Video", "Super Video-CD"}};
            // The discs come before the general rule. A film on Video-CD with codec MPEG4 V1 gets
            // MPEG-1 Video here and is no longer found by the update that follows; the same codec
            // on another medium becomes MPEG-4 Video there. In the opposite order these updates
            // would find no film.
            for (const auto &[codec, medium] : discs) {
                const qlonglong key = lookupKey(s, QStringLiteral("tblVideoCodec"),
                                                QStringLiteral("Codec"), QString::fromUtf8(codec));
                // A key of -1 means the codec is missing; writing it would leave the films with a
                // codec that does not exist.
                if (key > 0)
                    s.exec(QStringLiteral("UPDATE tblVideoMain SET nVideoCodec = ? WHERE nMedium "
                                          "IN (SELECT ID FROM tblMedium WHERE Medium = ? COLLATE "
                                          "UNOCASE) AND nVideoCodec IN (") +
                               oldCodecs + QLatin1Char(')'),
                           {key, QString::fromUtf8(medium)});
            }
            // The S-MPEG entries join only for the general rule, so a film with such a codec
            // becomes MPEG-4 Video even on a Video-CD. The new names do not match this condition
            // and survive the DELETE.
            const QString allOld = oldCodecs + QStringLiteral(" OR Codec LIKE '%S-MPEG%'");
            const qlonglong mpeg4 =
                lookupKey(s, QStringLiteral("tblVideoCodec"), QStringLiteral("Codec"),
                          QStringLiteral("MPEG-4 Video"));
            if (mpeg4 > 0)
                s.exec(QStringLiteral("UPDATE tblVideoMain SET nVideoCodec = ? WHERE nVideoCodec "
                                      "IN (") +
                           allOld + QLatin1Char(')'),
                       {mpeg4});
            // Has to come last: the updates above find their films through these very rows.
            s.exec(QStringLiteral("DELETE FROM tblVideoCodec WHERE ID IN (") + allOld +
                   QLatin1Char(')'));

            // The new nodes get their keys in this order, with the DVDArchiv nodes before the
            // Video nodes.
            insertNodes(s,
                        {QStringLiteral("DVDArchiv.DVD"), QStringLiteral("DVDArchiv.Blu-ray Disc"),
                         QStringLiteral("DVDArchiv.HD DVD"), QStringLiteral("DVDArchiv.WMV HD"),
                         QStringLiteral("Video.Blu-ray Disc"), QStringLiteral("Video.HD DVD"),
                         QStringLiteral("Video.WMV HD")});
        },
        [](MigrationStep &s) {
            s.addColumns(QStringLiteral("tblVideoMain"), {QStringLiteral("Trailer")});
            // The same two columns that dvdArchivMainTableOf23() leaves out, appended in this
            // order.
            s.addColumns(QStringLiteral("tblDVDArchivMain"),
                         {QStringLiteral("Trailer"), QStringLiteral("Medium")});
            // There is no WHERE: films entered before this version had no medium, so all of them
            // are set to DVD. Step 2.5 reads this column to find high-definition discs.
            s.exec(QStringLiteral("UPDATE tblDVDArchivMain SET Medium = 'DVD'"));
            // SQLite keeps a view's column list as written: AudioMain and
            // VideoMain, which name the columns of their _Part1 views, are
            // made again together with them.
            for (const char *view :
                 {"DVDArchivMain", "AudioMain_Part1", "VideoMain_Part1", "AudioMain", "VideoMain"})
                s.dropView(QString::fromUtf8(view));
            // The final forms from the reference replace the intermediate views of steps 2.2 and
            // 2.3. The drops above need those views to exist, so the steps have to run in version
            // order.
            for (const char *view :
                 {"DVDArchivMain", "AudioMain_Part1", "VideoMain_Part1", "AudioMain", "VideoMain"})
                s.createView(QString::fromUtf8(view));
        },
        err);
}

bool DBMigrator::MigrationTavlinDB2_5(ErrPair &err)
{
    return runTavlinStep(
        QStringLiteral("MigrationTavlinDB2_5"), 1274,
        QStringLiteral("Die Konvertierung der Datenbank von Version 2.4 nach Version 2.5 wird nun "
                       "gestartet."),
        1275, 1276, QStringLiteral("2.5"),
        [](MigrationStep &s) {
            insertNodes(s, {QStringLiteral("Video.MPEG4"), QStringLiteral("Audio.LP")});
            // Two calls because the flag differs: MPEG4 is a video medium (0), LP an audio medium
            // (-1). Both come before their icons.
            insertMedia(s, {"MPEG4"}, 0);
            insertMedia(s, {"LP"}, -1);
            storeMediumIcon(s, QStringLiteral("V2.5"), QStringLiteral("MPEG4"),
                            QStringLiteral("MPEG4.ico"));
            storeMediumIcon(s, QStringLiteral("V2.5"), QStringLiteral("LP"),
                            QStringLiteral("LP.ico"));
            // "B/2" must be inserted before the region codes are assigned below, where its key is
            // looked up. "RC-0" is not added here and is expected from the existing catalogue.
            insertValues(s, QStringLiteral("tblRCCode"), QStringLiteral("RCCode"),
                         {"RC-7", "RC-8", "A/1", "B/2", "C/3"});
            insertValues(s, QStringLiteral("tblFSK"), QStringLiteral("FSK"),
                         {"UK-12A", "UC", "U", "R18", "G", "NC-17", "NR"});
            // Texts compare without regard to case, as the catalogue's look-ups do.
            s.exec(QStringLiteral(
                "UPDATE tblFSK SET FSK = 'FSK-06' WHERE FSK = 'FSK-6' COLLATE UNOCASE"));
            // This table stores the rating as bare text without the "FSK-" prefix, so it needs its
            // own change to follow the renamed entry. The match is on the whole value: '6' becomes
            // '06', while '16' stays.
            s.exec(QStringLiteral("UPDATE tblDVDArchivMain SET FSK = '06' WHERE FSK = '6'"));
            // Region codes of the high-definition media. Without the code in
            // the catalogue the films keep theirs rather than get no valid key.
            const QList<QPair<const char *, const char *>> codes = {{"RC-0", "HD DVD"},
                                                                    {"B/2", "Blu-ray Disc"}};
            // Example: the key of B/2 is written to the films in tblVideoMain whose medium is
            // Blu-ray Disc, whatever region code they had before.
            for (const auto &[code, medium] : codes) {
                const qlonglong key = lookupKey(s, QStringLiteral("tblRCCode"),
                                                QStringLiteral("RCCode"), QString::fromUtf8(code));
                if (key > 0)
                    s.exec(QStringLiteral("UPDATE tblVideoMain SET nRCCode = ? WHERE nMedium IN "
                                          "(SELECT ID FROM tblMedium WHERE Medium = ? COLLATE "
                                          "UNOCASE)"),
                           {key, QString::fromUtf8(medium)});
            }
            // tblDVDArchivMain holds both the medium and the region code as text, so no key is
            // looked up, and the short forms '0' and 'B' are stored in place of RC-0 and B/2.
            s.exec(QStringLiteral("UPDATE tblDVDArchivMain SET Regionalcode = '0' WHERE Medium = "
                                  "'HD DVD' COLLATE UNOCASE"));
            s.exec(QStringLiteral("UPDATE tblDVDArchivMain SET Regionalcode = 'B' WHERE Medium = "
                                  "'Blu-ray Disc' COLLATE UNOCASE"));
        },
        [](MigrationStep &s) {
            // The look-up of entries by file name and path (the folder scan
            // asks it for every file found) needs its index; a file made
            // without it gets it here.
            for (const char *index : {"tblAudioMain_Dateiname", "tblVideoMain_Dateiname"}) {
                // Creating an index that exists is an error and would end the step, hence the
                // check. The fallback 0 means that a failed read leads to an attempt to create the
                // index.
                if (s.readValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                               "'index' AND name = ?"),
                                0, {QString::fromLatin1(index)})
                        .toInt() == 0)
                    s.createIndex(QString::fromLatin1(index));
            }
            // The column has to exist before the UPDATE below can fill it. That statement has no
            // WHERE and sets the language in every row, while finish() later writes the version
            // into row 1.
            s.addColumns(QStringLiteral("tblVersion"), {QStringLiteral("Language")});
            s.exec(QStringLiteral("UPDATE tblVersion SET [Language] = ?"),
                   {MigrationContext::languageCode()});
        },
        err);
}
