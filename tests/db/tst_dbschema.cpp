/*
 * Runs the database generator once into a temporary directory and then checks the six files it
 * wrote, a German and an English one of each kind. The expected columns stand in constant arrays
 * of Expected, which the _data slots turn into one test row per file and object; the test slots
 * read the real file through objectColumns() or objects() and compare. Access goes through named
 * SQLite connections that are opened, queried in an inner block and closed again, because Qt wants
 * no query alive when its connection is removed. The generated files are shared by the tests, so a
 * test that writes has to work on a copy, or the final byte comparison with a second generator run
 * fails.
 */
#include "db/dbfiles.h"
#include "db/sqlitelayer.h"
#include "dbtestsupport.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

// The shipped databases, made by the build's generator, against the column
// lists of the file format: every table and view of the three files with
// its columns (names, count, and order where the program reads by
// position), the version rows, the stock sqlite3 shell, and the sample
// archive's data.
class TestDbSchema : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before the test functions, which then run in the order declared
    // here. A slot ending in _data is not a test itself: it fills the table of rows for the slot
    // of the same name, so both names have to be changed together.
    void initTestCase();
    void columnsFollowTheFileFormat_data();
    void columnsFollowTheFileFormat();
    void everyObjectIsDescribed_data();
    void everyObjectIsDescribed();
    void versionRowsCarryVersionAndLanguage_data();
    void versionRowsCarryVersionAndLanguage();
    void stockShellReadsEveryTableAndView_data();
    void stockShellReadsEveryTableAndView();
    void newSettingsRowGetsItsOwnIdentifier();
    void sampleArchiveRowsAreValid_data();
    void sampleArchiveRowsAreValid();
    void generatorIsDeterministic();
    void everyIconColumnIsFilled_data();
    void everyIconColumnIsFilled();

private:
    // Turns a path relative to the generator's output, such as MainDE, into one inside the
    // temporary directory.
    QString file(const QString &relative) const { return m_dir.filePath(relative); }
    QStringList objectColumns(const QString &path, const QString &object);
    QStringList objects(const QString &path);
    // Holds the generator's output for the whole run and is deleted with the test object. It is
    // created with the object, so initTestCase() can rely on it before any test runs.
    QTemporaryDir m_dir;
};

namespace {

// These paths are the layout the generator creates below its output directory, folder names
// included. They also serve as row names in the test output.
const QString MainDE = QStringLiteral("Datenbank/Neu/Tavlin_Neu.db");
const QString MainEN = QStringLiteral("Database/New/Tavlin_New.db");
const QString UserDE = QStringLiteral("Datenbank/UserSettings.db");
const QString UserEN = QStringLiteral("Database/UserSettings.db");
const QString ArchivDE = QStringLiteral("Datenbank/DVD-Archiv.db");
const QString ArchivEN = QStringLiteral("Database/DVD-Archiv.db");

// Skipping empty parts lets the column lists be written as several joined literals, each ending in
// a blank, without a doubled or trailing blank producing an empty name. The text is read as UTF-8
// because many names contain umlauts.
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

// One table or view and the columns it must have. The members are plain pointers to string
// literals, so the arrays below own nothing and need no clean-up.
struct Expected
{
    const char *object;
    const char *columns; // blank separated; "|" stands for a blank inside a name
    // When false, both lists are sorted before the comparison, so only the order is forgiven: a
    // missing, extra or doubled column still fails.
    bool ordered;        // the program reads the object by position
};

// Main catalogue: entry tables, infrastructure, lookup, link and lending
// tables, catalogue tables and saved queries.
const Expected mainObjects[] = {
    {"tblAudioMain",
     "ID Dateiname Dateipfad Dateigrösse Liedtitel Liedlänge Kanäle nVerliehen Bewertung IsCD "
     "AudioCDToc MediumName nInterpret nAlbum nGenre nJahr nCodec nFrequenz nBitDatenrate nMedium "
     "nQuelle nCover nCDNr SongNr Tonqualität Bemerkung Schreibgeschützt ErfasstAm EAN nStandort "
     "Vorschaucover",
     true},
    {"tblVideoMain",
     "ID Dateiname Dateipfad Dateigrösse Filmtitel Originaltitel Filmlänge Datenrate nVerliehen "
     "Filminhalt Extras Bewertung nStandort Bemerkung IsDVD Bildqualität Tonqualität CDAnzahl "
     "MediumName Kanäle MiniCover nJahr nVideoCodec nAuflösung nTVNorm nFramerate nAudioCodec "
     "nFrequenz nBitDatenrate nRCCode nDVDTyp nFSK nVideoGenre nMedium nQuelle nCover FilmNr "
     "InfoLink BewertungExtras Indiziert Schreibgeschützt ErfasstAm EAN DVDVÖ nDVDVerpackung "
     "nBesitzstatus Trailer",
     true},
    {"tblDVDArchivMain",
     "ID Titel Originaltitel FSK Länge Regie Schauspieler Genre Land Jahr EAN DVDVö Studio "
     "Bildformate Tonformate Sprachen Untertitel Extras Indiziert DVDTyp DVDAnzahl Regionalcode "
     "Verpackung InfoLink Inhalt Cover MultiBox FilmNr Bemerkung Bewertung Bildqualität "
     "Tonqualität BewertungExtras Schreibgeschützt ErfasstAm nStandort nBesitzstatus nCover "
     "nVerliehen Trailer Medium",
     true},
    {"tblCover",
     "ID Name Front FrontDateityp FrontDateigrösse Back BackDateityp BackDateigrösse Inlay "
     "InlayDateityp InlayDateigrösse nCoverTyp nCoverKategorie Schreibgeschützt",
     true},
    {"tblCD", "CDID CoverID CD Dateityp Dateigrösse", false},
    {"tblVersion", "ID Version Language", false},
    {"tblTreeMedien", "NodeName NodeFilter NodeIcon NodeFilterInXML", false},
    {"tblNummernBlöcke", "ID Name Startnummer Endnummer Modul", true},
    {"tmpAudioDublettenIDs", "IDTwice", true},
    {"tmpVideoDublettenIDs", "IDTwice", true},
    {"tblInterpret", "ID Interpret", false},
    {"tblAlbum", "ID Album", false},
    {"tblAudioGenre", "ID AudioGenre", false},
    {"tblCDNr", "ID CDNr", false},
    {"tblAudioStandort", "ID Standort", false},
    {"tblJahr", "ID Jahr", false},
    {"tblAudioDatenrate", "ID Datenrate", false},
    {"tblFrequenz", "ID Frequenz", false},
    {"tblAudioCodec", "ID Codec IsAudioCodec", false},
    {"tblMedium", "ID Medium IsAudioMedium Icon", false},
    {"tblQuelle", "ID Quelle Icon", false},
    {"tblLeiher", "ID Person", false},
    {"tblVideoStandort", "ID Standort", false},
    {"tblVideoCodec", "ID Codec", false},
    {"tblResolution", "ID Auflösung", false},
    {"tblTVNorm", "ID TVNorm", false},
    {"tblFps", "ID Framerate", false},
    {"tblRCCode", "ID RCCode", false},
    {"tblDVDTyp", "ID DVDTyp", false},
    {"tblFSK", "ID FSK", false},
    {"tblVideoGenre", "ID VideoGenre", false},
    {"tblDVDVerpackung", "ID DVDVerpackung", false},
    {"tblBesitzstatus", "ID Besitzstatus", false},
    {"tblDVDArchivStandort", "ID Standort", false},
    {"tblCoverTyp", "ID CoverTyp Icon", false},
    {"tblCoverKategorie", "ID Kategorie Icon", false},
    {"tblBildformat", "ID Bildformat", false},
    {"tblTonformat", "ID Tonformat", false},
    {"tblSprache", "ID Sprache", false},
    {"tblSchauspieler", "ID Schauspieler", false},
    {"tblHerstellungsland", "ID Herstellungsland", false},
    {"tblStudio", "ID Studio", false},
    {"tblRegisseur", "ID Regisseur", false},
    {"tblDrehbuch", "ID Drehbuch", false},
    {"tblVideoBildformat", "IDVideo IDBildformat", false},
    {"tblVideoTonformat", "IDVideo IDTonformat", false},
    {"tblVideoSprache", "IDVideo IDSprache", false},
    {"tblVideoUntertitel", "IDVideo IDUntertitel", false},
    {"tblVideoSchauspieler", "IDVideo IDSchauspieler", false},
    {"tblVideoHerstellungsland", "IDVideo IDHerstellungsland", false},
    {"tblVideoStudio", "IDVideo IDStudio", false},
    {"tblVideoRegisseur", "IDVideo IDRegisseur", false},
    {"tblVideoDrehbuch", "IDVideo IDDrehbuch", false},
    {"tblLeihhistorie", "ID nLeiher nGeliehen Kategorie Von Bis Zurück Bemerkung", false},
    {"qryAudioAuswahldaten", "VisibleTableName RealTableName LinkColName OrderColName", true},
    {"qryVideoAuswahldaten", "VisibleTableName RealTableName LinkColName OrderColName mTableName",
     true},
    {"qryDVDArchivAuswahldaten", "VisibleTableName RealTableName LinkColName OrderColName", true},
    {"qryAudioSuchdaten",
     "VisibleColName RealTableName LinkColName OrderColName NoCompareSupported", true},
    {"qryVideoSuchdaten",
     "VisibleColName RealTableName LinkColName OrderColName NoCompareSupported mTableName", true},
    {"qryDVDArchivSuchdaten",
     "VisibleColName RealTableName LinkColName OrderColName NoCompareSupported", true},
    {"AudioMain_Part1",
     "ID Dateiname Dateipfad Dateigrösse Songtitel Songlänge Kanäle Bewertung IstCD Mediumname "
     "Interpret Album Genre Jahr CDNr SongNr Tonqualität Bemerkung Schreibgeschützt ErfasstAm EAN "
     "Standort Verliehen VerliehenAm VerliehenBis",
     true},
    {"VideoMain_Part1",
     "ID Dateiname Dateipfad Dateigrösse Filmtitel Originaltitel Filmlänge Videobitrate Bewertung "
     "Standort Bemerkung IstDVD Bildqualität Tonqualität CDAnzahl Mediumname Kanäle Jahr "
     "Videocodec Auflösung TVNorm Framerate Audiocodec FilmNr InfoLink BewertungExtras Indiziert "
     "Schreibgeschützt ErfasstAm EAN DVDVÖ Verpackung Besitzstatus Verliehen VerliehenAm "
     "VerliehenBis Trailer",
     true},
    {"AudioMain",
     "ID Dateiname Dateipfad Dateigrösse Songtitel Songlänge Kanäle Bewertung IstCD Mediumname "
     "Interpret Album Genre Jahr CDNr SongNr Tonqualität Bemerkung Schreibgeschützt ErfasstAm EAN "
     "Standort Verliehen VerliehenAm VerliehenBis Codec Frequenz Bitrate Medium Quelle Cover",
     true},
    {"VideoMain",
     "ID Dateiname Dateipfad Dateigrösse Filmtitel Originaltitel Filmlänge Videobitrate Bewertung "
     "Standort Bemerkung IstDVD Bildqualität Tonqualität CDAnzahl Mediumname Kanäle Jahr "
     "Videocodec Auflösung TVNorm Framerate Audiocodec FilmNr InfoLink BewertungExtras Indiziert "
     "Schreibgeschützt ErfasstAm EAN DVDVÖ Verpackung Besitzstatus Verliehen VerliehenAm "
     "VerliehenBis Trailer RCCode DVDTyp FSK Genre Medium Quelle Frequenz Audiobitrate Cover",
     true},
    {"DVDArchivMain",
     "ID Filmtitel Originaltitel FSK Filmlänge Genre Land Jahr EAN DVDVö Indiziert DVDTyp "
     "DVDAnzahl RCCode Verpackung Medium FilmNr Bemerkung Bewertung Bildqualität Tonqualität "
     "BewertungExtras Schreibgeschützt ErfasstAm Standort Besitzstatus Cover Verliehen "
     "VerliehenAm VerliehenBis Trailer",
     true},
    {"CoverMain", "ID Name Kategorie CoverTyp Schreibgeschützt", true},
    {"qryVerleihStatusAudio", "ID Kategorie Titel Verliehen|an Am Bis", true},
    {"qryVerleihStatusAudio_Ungrouped", "ID Kategorie Titel Verliehen|an Am Bis", true},
    {"qryVerleihHistorieAudio", "ID Kategorie Medium Titel Verliehen|an Von Bis Bemerkung", true},
    {"qryVerleihHistorieAudio_Ungrouped",
     "ID Kategorie Medium Titel Verliehen|an Von Bis Bemerkung", true},
    {"qryVerleihStatusVideo", "ID Kategorie Titel Verliehen|an Am Bis", true},
    {"qryVerleihHistorieVideo", "ID Kategorie Medium Titel Verliehen|an Von Bis Bemerkung", true},
    {"qryVerleihStatusDVDArchiv", "ID Kategorie Titel Verliehen|an Am Bis", true},
    {"qryVerleihHistorieDVDArchiv", "ID Kategorie Medium Titel Verliehen|an Von Bis Bemerkung",
     true},
    {"qryVerleihStatus", "ID Kategorie Titel Verliehen|an Am Bis", true},
    {"qryVerleihHistorie", "ID Kategorie Medium Titel Verliehen|an Von Bis Bemerkung", true},
};

// Neighbouring literals are joined without a separator, so each line but the last must end in a
// blank. Without it "LastOpenPathAudio" and "LastOpenPathVideo" would become a single name and the
// comparison would fail. The order matters as well: newSettingsRowGetsItsOwnIdentifier() reads
// GUID as the second column of SELECT *.
const char *settingsColumns =
    "ID GUID FullName Code NickName Geburtsjahr Bundesland Land LastOpenPathAudio "
    "LastOpenPathVideo LastOpenPathCover CDROMLetter DVDROMLetter AutoImportSetting "
    "AudioTagBytes CDDBServer FuzzyMatchEnabled AutoTagWrite AutoCreateAudioFilter "
    "PrintOverExcel CDFrontEinfachDrucken QuestionBeforDelete TrackSubFolders UseWinAmp4Audio "
    "UseDefault4Audio UseUserPlayer4Audio UserPlayerPath4Audio UseWinAmp4Video UseDefault4Video "
    "UseUserPlayer4Video UserPlayerPath4Video UserPlayerPath4DVD AutoSyncDVDArchiv "
    "AutoActivateMultiChange PrintCutLines PrintCoverName CD1PosX CD1PosY CD2PosX CD2PosY "
    "CoverFontName CoverFontSize CoverFontBold CoverFontItalic CoverPrinter UserDataHasChanged "
    "BrenvikSettings SortColAudioView SortColAudioExport SortColAudioPrint SortColVideoView "
    "SortColVideoExport SortColVideoPrint ShowVerleihErinnerungOnStartup SortColDVDArchivView "
    "NewTippsAudioShow NewTippsVideoShow NewTippsCoverShow NewCoverUseMirelleName "
    "NewAudioShowCDDBDataBeforeUse NewAudioAutoFilterUseInterpretAndAlbum "
    "NewAudioAutoCreateCover NewVideoUseAutoAddingFileName NewVideoAutoCreateCover "
    "CoverLinkShowOnlyUnlinked CoverLinkTippsShow NewAudioSearchOfflineCDDB "
    "NewVideoSearchOfflineBrenvik StartupModule AutoSearchUpdateTavlin UseWinAmp4AudioCD "
    "UseDefault4AudioCD UseUserPlayer4AudioCD UserPlayerPath4AudioCD UseWinAmp4VideoCD "
    "UseDefault4VideoCD UseUserPlayer4VideoCD OfflineCDDBFolder OfflineCDDBTypeUnix "
    "OfflineBrenvikPath AutoLoadCDCoverAndEAN AutoCreateDVDNumbers DVDArchivTemplate "
    "DVDArchivDBPath DVDArchivIsActive AutoFilterAudioAutoSync AutoFilterVideoAutoSync "
    "AutoFilterDVDArchivAutoSync ExportHTMLTemplateAudio ExportHTMLTemplateVideo "
    "ExportHTMLFastJump ExportHTMLPaging ExportHTMLPagingElements ExportHTMLCDPrint "
    "ExportHTMLCDPrintDetails ExportHTMLDVDDetails ExportHTMLDVDPersonalDetails "
    "ExportExcelHeader ExportExcelHeaderText ExportExcelColBorder ExportExcelRowBorder "
    "ExportExcelRowHighlighting PrintLLTemplateAudio PrintLLTemplateVideo PrintExcelHeader "
    "PrintExcelHeaderText PrintExcelColBorder PrintExcelRowBorder PrintExcelRowHighlighting "
    "PrintExcelPrintPageNo PrintExcelOrientation NeuVideoDiscInsertInfoShow "
    "AudioOutputDigitalTracksCDList AudioOutputMinDigitalTracksPerAlbum AudioModuleIsActive "
    "VideoModuleIsActive CoverModuleIsActive AutoFilterAudioLimit AutoFilterVideoLimit "
    "AutoFilterDVDArchivLimit AutoCreateCDNumbers AutoCreateDVDArchivNumbers "
    "AutoCreateCDNumbersFromBlocks AutoCreateDVDNumbersFromBlocks "
    "AutoCreateDVDArchivNumbersFromBlocks DVDArchivManagesDVDModule AudioOutputTimeFormat "
    "VideoOutputTimeFormat NewTippsDVDArchivShow NewDVDArchivAutoCreateCover "
    "ExportHTMLTemplateDVDArchiv PrintLLTemplateDVDArchiv DVDArchivOutputTimeFormat "
    "SortColDVDArchivExport SortColDVDArchivPrint AudioOutputCDList";

const Expected userObjects[] = {
    {"tblUserSettings", settingsColumns, true},
    {"tblBackupSettings", "ID BackupVerzeichnis Intervall BackupMax Verfahren", true},
    {"tblAudioCols",
     "ID Reihenfolge IsVisible SpalteShow Spaltenbreite ExportOrder IsExportCol PrintOrder "
     "IsPrintCol NativeColName",
     false},
    {"tblVideoCols",
     "ID Reihenfolge IsVisible SpalteShow Spaltenbreite ExportOrder IsExportCol PrintOrder "
     "IsPrintCol NativeColName",
     false},
    {"tblDVDArchivCols",
     "ID Reihenfolge IsVisible SpalteShow Spaltenbreite ExportOrder IsExportCol PrintOrder "
     "IsPrintCol IsExtendedCol NativeColName",
     false},
    {"tblCDDBServer", "CDDB-Server CDDB-Server-Position", false},
    {"tblPlayerSettings",
     "ID VolumeName PlayerName SupportedFormats AutoCreateAlbumFolder UseStartFolder "
     "StartFolderName IsAudioPlayer",
     true},
    {"tblTreeMedien", "NodeName NodeFilter NodeIcon NodeFilterInXML", false},
    {"tblVersion", "ID Version Language", false},
};

// tblDVDArchivMain is not the same table as in the main catalogue. The first 27 columns agree, but
// Medium follows directly at index 27 here, while the catalogue has FilmNr to Trailer in between
// and Medium at index 40. Code reading by position therefore cannot use one index for both files.
const Expected archivObjects[] = {
    {"tblDVDArchivMain",
     "ID Titel Originaltitel FSK Länge Regie Schauspieler Genre Land Jahr EAN DVDVö Studio "
     "Bildformate Tonformate Sprachen Untertitel Extras Indiziert DVDTyp DVDAnzahl Regionalcode "
     "Verpackung InfoLink Inhalt Cover MultiBox Medium",
     true},
    {"tblVersion", "ID Version Language", false},
    {"tblUpdateVersion", "ID LastUpdateVersion", false},
    {"qryDVDArchivSuchdaten",
     "VisibleColName RealTableName LinkColName OrderColName NoCompareSupported", true},
    {"DVDArchivMain",
     "ID Filmtitel Originaltitel FSK Filmlänge Genre Land Jahr EAN DVDVö Indiziert DVDTyp "
     "DVDAnzahl RCCode Verpackung Medium",
     true},
    {"qryFSKList", "FSK", true},
    {"qryGenreList", "Genre", true},
    {"qryJahrList", "Jahr", true},
    {"qrySchauspielerList", "Schauspieler", true},
};

// The English layout names the shown columns of its grid views in English
// and the due date of its lending queries "Until".
QString english(const QString &object, const QString &column)
{
    // The names must match exactly, so the table tblDVDArchivMain keeps its German columns while
    // the view DVDArchivMain is translated.
    const bool grid =
        object == QLatin1String("AudioMain") || object == QLatin1String("VideoMain") ||
        object == QLatin1String("DVDArchivMain") || object == QLatin1String("CoverMain");
    // The prefix covers the status and the history queries, their _Ungrouped forms included. Of
    // their columns only Bis is translated; Am, Von and "Verliehen an" stay as they are in both
    // languages.
    const bool lending = object.startsWith(QLatin1String("qryVerleih"));
    // The English name is taken from Schema::displayName instead of a second list here, so the
    // generated views have to agree with that function.
    if (grid || (lending && column == QLatin1String("Bis")))
        return Schema::displayName(Schema::Language::English, column);
    return column;
}

QString sqlite3Shell()
{
    // The result is empty when no such program is on the search path; the caller has to check for
    // that before starting it.
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

} // namespace

// A failure here makes Qt Test skip the remaining tests, which would have no files to read.
void TestDbSchema::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QProcess gen;
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else. The 120
    // belongs together with the 120 rows that sampleArchiveRowsAreValid() counts and with the
    // argument generatorIsDeterministic() passes; change all three together.
    gen.start(QStringLiteral(TAVLIN_MAKEDB), {m_dir.path(), QStringLiteral("120")});
    // The limit is two minutes, in place of Qt's default of 30 seconds. The call also returns
    // false when the program could not be started, so no separate check of the start is needed.
    QVERIFY(gen.waitForFinished(120000));
    QVERIFY2(gen.exitCode() == 0, gen.readAllStandardError().constData());
}

// Returns the column names in the order of the table or view. An object that does not exist yields
// no rows and so an empty list, which differs from every expected list. If the file cannot be
// opened, the error text is returned as the only "column", so that the failed comparison shows the
// reason.
QStringList TestDbSchema::objectColumns(const QString &path, const QString &object)
{
    QStringList out;
    ErrPair err;
    // The calls that only read pass the trailing true; newSettingsRowGetsItsOwnIdentifier(), which
    // inserts a row, leaves it out.
    if (!DbFiles::openConnection(QStringLiteral("schema"), file(path), DbFiles::Kind::Main, err,
                                 true))
        return {QStringLiteral("cannot open: ") + err.strErrDescr};
    {
        // The false asks for the existing connection without opening it again, since
        // openConnection() has done so. The block around the query ends its life before the
        // connection is closed below.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("schema"), false));
        q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        q.addBindValue(object);
        if (q.exec()) {
            while (q.next())
                out << q.value(0).toString();
        }
    }
    DbFiles::closeConnection(QStringLiteral("schema"));
    return out;
}

// Lists the tables and views in the file, leaving out indexes and triggers. A file that cannot be
// opened gives an empty list, which everyObjectIsDescribed() reports as a difference.
QStringList TestDbSchema::objects(const QString &path)
{
    QStringList out;
    ErrPair err;
    if (!DbFiles::openConnection(QStringLiteral("schema"), file(path), DbFiles::Kind::Main, err,
                                 true))
        return {};
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("schema"), false));
        // An underscore in LIKE stands for any one character, so it is escaped with "!" to match
        // literally. The pattern removes SQLite's own tables, such as sqlite_sequence, which are
        // not part of the file format.
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND "
                              "name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name"));
        while (q.next())
            out << q.value(0).toString();
    }
    DbFiles::closeConnection(QStringLiteral("schema"));
    return out;
}

void TestDbSchema::columnsFollowTheFileFormat_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("ordered");
    // Takes a range of pointers, so that the three arrays of different length can share it. Each
    // entry becomes a row named after file and object, which lets a single object be picked out in
    // the test output.
    auto add = [&](const QString &path, const Expected *begin, const Expected *end,
                   bool isEnglish) {
        for (const Expected *e = begin; e != end; ++e) {
            const QString object = QString::fromUtf8(e->object);
            QStringList cols;
            // The name is taken by value because the next step changes it.
            for (QString c : words(e->columns)) {
                // The blank can be put back only after the list was split, and it has to be back
                // before the name is translated: "Verliehen|an" stays one word in the split and
                // becomes "Verliehen an" here.
                c.replace(u'|', u' ');
                cols << (isEnglish ? english(object, c) : c);
            }
            QTest::newRow(qPrintable(path + QLatin1Char(':') + object))
                << path << object << cols << e->ordered;
        }
    };
    add(MainDE, std::begin(mainObjects), std::end(mainObjects), false);
    add(MainEN, std::begin(mainObjects), std::end(mainObjects), true);
    add(UserDE, std::begin(userObjects), std::end(userObjects), false);
    // The settings file keeps its column names in both languages, so the English one is compared
    // untranslated, unlike the other two English files.
    add(UserEN, std::begin(userObjects), std::end(userObjects), false);
    add(ArchivDE, std::begin(archivObjects), std::end(archivObjects), false);
    add(ArchivEN, std::begin(archivObjects), std::end(archivObjects), true);
}

void TestDbSchema::columnsFollowTheFileFormat()
{
    QFETCH(QString, path);
    QFETCH(QString, object);
    QFETCH(QStringList, expected);
    QFETCH(bool, ordered);
    QStringList actual = objectColumns(path, object);
    // Sorting both sides alike reduces the check to names and their count. For ordered objects the
    // lists stay as they are, and a column moved by one place fails.
    if (!ordered) {
        actual.sort();
        expected.sort();
    }
    QCOMPARE(actual, expected);
}

// This is the opposite direction of columnsFollowTheFileFormat(): that test finds listed objects
// that are missing or differ, this one finds objects in the file that no array lists. A table or
// view added to the generator therefore needs an entry in the matching array.
void TestDbSchema::everyObjectIsDescribed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("described");
    auto names = [](const Expected *begin, const Expected *end) {
        QStringList out;
        for (const Expected *e = begin; e != end; ++e)
            out << QString::fromUtf8(e->object);
        out.sort();
        return out;
    };
    // The object names are the same in both languages, only columns are translated, so each list
    // serves two files.
    const QStringList mainNames = names(std::begin(mainObjects), std::end(mainObjects));
    const QStringList userNames = names(std::begin(userObjects), std::end(userObjects));
    const QStringList archivNames = names(std::begin(archivObjects), std::end(archivObjects));
    QTest::newRow("German template") << MainDE << mainNames;
    QTest::newRow("English template") << MainEN << mainNames;
    QTest::newRow("German user settings") << UserDE << userNames;
    QTest::newRow("English user settings") << UserEN << userNames;
    QTest::newRow("German archive") << ArchivDE << archivNames;
    QTest::newRow("English archive") << ArchivEN << archivNames;
}

void TestDbSchema::everyObjectIsDescribed()
{
    QFETCH(QString, path);
    QFETCH(QStringList, described);
    QStringList actual = objects(path);
    // The list arrives sorted by SQL, but is sorted again by the same function as the expected
    // one, so the comparison does not depend on the database's collation.
    actual.sort();
    QCOMPARE(actual, described);
}

void TestDbSchema::versionRowsCarryVersionAndLanguage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("language");
    QTest::newRow("German template") << MainDE << "DE";
    QTest::newRow("English template") << MainEN << "EN";
    QTest::newRow("German user settings") << UserDE << "DE";
    QTest::newRow("English user settings") << UserEN << "EN";
    QTest::newRow("German archive") << ArchivDE << "DE";
    QTest::newRow("English archive") << ArchivEN << "EN";
}

// The table must hold exactly one row, with ID 1. The language is the code of the file's own
// layout, so a German file copied into the English folder fails here.
void TestDbSchema::versionRowsCarryVersionAndLanguage()
{
    QFETCH(QString, path);
    QFETCH(QString, language);
    ErrPair err;
    QVERIFY(DbFiles::openConnection(QStringLiteral("version"), file(path), DbFiles::Kind::Main, err,
                                    true));
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("version"), false));
        QVERIFY(q.exec(QStringLiteral("SELECT ID, Version, [Language] FROM tblVersion")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("2.5"));
        QCOMPARE(q.value(2).toString(), language);
        // A second row would leave open which version counts, so finding one is an error.
        QVERIFY(!q.next());
    }
    DbFiles::closeConnection(QStringLiteral("version"));
}

void TestDbSchema::stockShellReadsEveryTableAndView_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &p : {MainDE, MainEN, UserDE, UserEN, ArchivDE, ArchivEN})
        QTest::newRow(qPrintable(p)) << p;
}

// Reads each object with the plain command line program instead of the application's connection.
// Selecting from a view makes the shell run the view's SQL, so a view needing a function or
// collation that only the application registers would fail here.
void TestDbSchema::stockShellReadsEveryTableAndView()
{
    QFETCH(QString, path);
    QVERIFY2(!sqlite3Shell().isEmpty(), "the sqlite3 shell is missing (scripts/deps.sh lists sqlite3)");
    QString script;
    // The brackets quote the name, which matters for names outside plain ASCII. One statement per
    // object goes into a single script, so the shell is started once per file.
    for (const QString &o : objects(path))
        script += QStringLiteral("SELECT * FROM [%1];\n").arg(o);
    QProcess shell;
    // With -bail the shell stops at the first error, so the error output shows the first cause and
    // not a series of later ones.
    shell.start(sqlite3Shell(), {QStringLiteral("-bail"), file(path)});
    QVERIFY(shell.waitForStarted());
    shell.write(script.toUtf8());
    // Closing the input is what ends the shell. Without it the program would wait for further
    // statements until the 60 seconds below have passed.
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished(60000));
    // The error output is compared before the exit code, so that a failure prints the shell's
    // message and not just a number.
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    QCOMPARE(shell.exitCode(), 0);
}

void TestDbSchema::newSettingsRowGetsItsOwnIdentifier()
{
    // The insert goes to a copy because generatorIsDeterministic() later compares the generated
    // file byte by byte with a fresh one.
    const QString copy = m_dir.filePath(QStringLiteral("UserSettingsCopy.db"));
    QVERIFY(QFile::copy(file(UserDE), copy));
    ErrPair err;
    QVERIFY(DbFiles::openConnection(QStringLiteral("settings"), copy, DbFiles::Kind::User, err));
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("settings"), false));
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM tblUserSettings")) && q.next());
        // The shipped table is empty, so the ID 1 used below cannot collide with an existing row.
        QCOMPARE(q.value(0).toInt(), 0);
        // Only the ID is given. Whatever stands in GUID afterwards was filled in without the
        // caller's help.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblUserSettings (ID) VALUES (1)")));
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM tblUserSettings WHERE ID = 1")) && q.next());
        const QString guid = q.value(1).toString();
        // The form is a random (version 4) identifier in braces and capitals: the third group
        // starts with 4, the fourth with 8, 9, A or B. {0F1E2D3C-4B5A-4978-8A6B-5C4D3E2F1A0B}
        // passes; with 1978 as the third group, or in small letters, it would not.
        QVERIFY2(
            QRegularExpression(
                QStringLiteral(
                    "^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$"))
                .match(guid)
                .hasMatch(),
            qPrintable(guid));
        // Every other setting is NULL, so each reads as its own default.
        for (int i = 2; i < q.record().count(); ++i)
            QVERIFY2(q.value(i).isNull(), qPrintable(q.record().fieldName(i)));
        // The test has not inserted this row itself: a backup settings row with ID 1 must be there
        // without the caller writing one.
        QVERIFY(
            q.exec(QStringLiteral("SELECT ID, BackupVerzeichnis, Intervall, BackupMax, Verfahren "
                                  "FROM tblBackupSettings")) &&
            q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // QString treats null and empty as equal, and toInt() reads NULL as 0, so this line and
        // the next accept a column that is NULL as well as one holding the plain default.
        QCOMPARE(q.value(1).toString(), QString());
        QCOMPARE(q.value(2).toInt(), 0);
    }
    DbFiles::closeConnection(QStringLiteral("settings"));
}

// Each archive speaks its language: the rating without an age limit too.
void TestDbSchema::sampleArchiveRowsAreValid_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QStringList>("ratings");
    // The ratings are compared as text, so the leading zero counts: a 6 stored as a number would
    // read as "6" and fail. The order within the list has no meaning.
    QTest::newRow("German") << ArchivDE << QStringList{"o. A.", "06", "12", "16", "18"};
    QTest::newRow("English") << ArchivEN << QStringList{"All ages", "06", "12", "16", "18"};
}

// Checks each film of the sample archive by itself and then the number of films. The messages name
// the column or value at fault where a bare comparison would not show it.
void TestDbSchema::sampleArchiveRowsAreValid()
{
    QFETCH(QString, archive);
    QFETCH(QStringList, ratings);
    ErrPair err;
    QVERIFY(DbFiles::openConnection(QStringLiteral("archive"), file(archive),
                                    DbFiles::Kind::DVDArchiv, err, true));
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("archive"), false));
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM tblDVDArchivMain ORDER BY ID")));
        int rows = 0;
        while (q.next()) {
            ++rows;
            // With the rows sorted by ID, comparing with the running count demands the IDs 1, 2, 3
            // and so on, without gap or repeat.
            QCOMPARE(q.value(0).toInt(), rows);
            // No column of the sample may be NULL, optional ones included.
            for (int i = 0; i < q.record().count(); ++i)
                QVERIFY2(!q.value(i).isNull(), qPrintable(q.record().fieldName(i)));
            const QString ean = q.value(QStringLiteral("EAN")).toString();
            // This has to come before the checksum, which reads 13 characters by index and takes
            // each for a digit from 0 to 9.
            QVERIFY(QRegularExpression(QStringLiteral("^\\d{13}$")).match(ean).hasMatch());
            // The EAN-13 checksum: digits weigh 1 and 3 in turn, starting with 1, and the sum
            // including the check digit must be a multiple of 10. For 1234567890128 the digits at
            // even indexes add up to 34, the others to 22, which gives 34 + 3 * 22 = 100.
            int sum = 0;
            for (int i = 0; i < 13; ++i)
                sum += (ean[i].unicode() - '0') * (i % 2 ? 3 : 1);
            QCOMPARE(sum % 10, 0);
            QVERIFY2(ratings.contains(q.value(QStringLiteral("FSK")).toString()),
                     qPrintable(q.value(QStringLiteral("FSK")).toString()));
            const QString medium = q.value(QStringLiteral("Medium")).toString();
            const QString region = q.value(QStringLiteral("Regionalcode")).toString();
            // The region depends on the medium: "0" for HD DVD, "B" for Blu-ray Disc and "2" for
            // anything else. It is text, since Blu-ray regions are letters.
            QCOMPARE(region, medium == QLatin1String("HD DVD")         ? QStringLiteral("0")
                             : medium == QLatin1String("Blu-ray Disc") ? QStringLiteral("B")
                                                                       : QStringLiteral("2"));
            // A yes/no column holds 0 or -1 here; a 1 for yes would be rejected.
            QVERIFY(
                QStringList({"0", "-1"}).contains(q.value(QStringLiteral("Indiziert")).toString()));
            // An empty or damaged picture decodes to a null image, so this demands real image data
            // and not merely a filled column.
            QVERIFY(!QImage::fromData(q.value(QStringLiteral("Cover")).toByteArray()).isNull());
            QVERIFY(
                SqliteLayer::fromDbDateTime(q.value(QStringLiteral("DVDVö")).toString()).isValid());
        }
        QCOMPARE(rows, 120);
        QVERIFY(
            q.exec(QStringLiteral("SELECT LastUpdateVersion FROM tblUpdateVersion ORDER BY ID")));
        // Steps to the second row by ID, so the table needs at least two; only the second one's
        // value is compared.
        QVERIFY(q.next() && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("20061120"));
    }
    DbFiles::closeConnection(QStringLiteral("archive"));
}

// Runs the generator again with the same argument into another directory and compares all six
// files byte for byte. Anything that differs between runs, such as a time stamp or a random value,
// would show. It also relies on the earlier tests having left the first set untouched: SQLite
// counts changes in the file header, so even a write that was undone later would make the files
// differ.
void TestDbSchema::generatorIsDeterministic()
{
    QTemporaryDir again;
    QProcess gen;
    gen.start(QStringLiteral(TAVLIN_MAKEDB), {again.path(), QStringLiteral("120")});
    QVERIFY(gen.waitForFinished(120000));
    QCOMPARE(gen.exitCode(), 0);
    for (const QString &p : {MainDE, MainEN, UserDE, UserEN, ArchivDE, ArchivEN})
        QVERIFY2(fileBytes(file(p)) == fileBytes(QDir(again.path()).filePath(p)), qPrintable(p));
}

void TestDbSchema::everyIconColumnIsFilled_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    // Only the two main catalogues contain these tables. The numbers are the exact row counts, so
    // adding a lookup row means raising the number here.
    for (const QString &p : {MainDE, MainEN}) {
        QTest::addRow("%s media", qPrintable(p)) << p << "tblMedium" << 28;
        QTest::addRow("%s sources", qPrintable(p)) << p << "tblQuelle" << 6;
        QTest::addRow("%s cover types", qPrintable(p)) << p << "tblCoverTyp" << 3;
        QTest::addRow("%s cover categories", qPrintable(p)) << p << "tblCoverKategorie" << 8;
    }
}

// The shipped catalogue's lookup rows with an icon column all carry a
// picture that decodes, and no two rows of a table share one.
void TestDbSchema::everyIconColumnIsFilled()
{
    QFETCH(QString, path);
    QFETCH(QString, table);
    QFETCH(int, rows);
    ErrPair err;
    QVERIFY(DbFiles::openConnection(QStringLiteral("icons"), file(path), DbFiles::Kind::Main, err,
                                    true));
    // Collects the raw picture data. Equal pictures fall together in the set, which makes its size
    // the number of different ones.
    QSet<QByteArray> seen;
    int count = 0;
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("icons"), false));
        // A table name cannot be bound as a parameter, so it is appended to the text; it comes
        // from the fixed rows above.
        QVERIFY(q.exec(QStringLiteral("SELECT ID, Icon FROM ") + table));
        while (q.next()) {
            ++count;
            const QByteArray bytes = q.value(1).toByteArray();
            const QImage icon = QImage::fromData(bytes);
            // A NULL icon gives an empty byte array and thus a null image, so missing and
            // undecodable pictures fail alike, named by table and ID.
            QVERIFY2(!icon.isNull(), qPrintable(table + QLatin1Char(' ') + q.value(0).toString()));
            QCOMPARE(icon.size(), QSize(32, 32));
            seen.insert(bytes);
        }
    }
    DbFiles::closeConnection(QStringLiteral("icons"));
    // The two counts find different errors. If two of the three cover types shared an icon, count
    // would still be 3 and pass, while the set would hold 2 and fail.
    QCOMPARE(count, rows);
    QCOMPARE(int(seen.size()), rows);
}

// The guiless main creates no GUI application, so the test needs no display; decoding a QImage
// works without one. As the class is declared in a source file and not in a header, the moc output
// has to be included after it.
QTEST_GUILESS_MAIN(TestDbSchema)
#include "tst_dbschema.moc"
