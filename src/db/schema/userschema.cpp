/*
 * Builds the contents of a user settings database: it defines the tables, creates them all, then
 * inserts the starting rows. gridColumns() is the common source for two of these steps.
 * seedColumns() writes its entries into the column layout tables, and rootStatement() makes from
 * the same entries the SELECT texts stored in the tree nodes, so grid and query start with the
 * same columns. The language affects display names and the version row, while the native names
 * stay in the file as fixed keys.
 */
#include "db/schema/mainschema_p.h"
#include "settings/usersettingsrecord.h"

#include <QVariant>

// "UserSettings.db": the settings row's table, backup settings, column
// layouts, CDDB servers, portable players and the user's part of the tree.
namespace Schema {

using K = ColKind;

namespace {

// A new row gets a fresh identifier "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}"
// from the column default, so the settings object, which inserts only ID,
// always finds one. Built-in functions only: the stock shell reads it.
const char *guidDefault =
    "DEFAULT ('{' || upper(hex(randomblob(4))) || '-' || upper(hex(randomblob(2))) || '-4' || "
    "substr(upper(hex(randomblob(2))), 2) || '-' || substr('89AB', 1 + (abs(random()) % 4), 1) || "
    "substr(upper(hex(randomblob(2))), 2) || '-' || upper(hex(randomblob(6))) || '}')";

// The three layout tables share this shape; only the DVD one has the extra flag. seedColumns()
// must name the same columns, or its insert fails.
QList<ColumnDef> colsTableColumns(bool dvdArchiv)
{
    QList<ColumnDef> c = {
        col("ID", K::Counter),           col("Reihenfolge", K::Long),   col("IsVisible", K::Bit),
        col("SpalteShow", K::Text, 255), col("Spaltenbreite", K::Long), col("ExportOrder", K::Byte),
        col("IsExportCol", K::Bit),      col("PrintOrder", K::Byte),    col("IsPrintCol", K::Bit)};
    if (dvdArchiv)
        c << col("IsExtendedCol", K::Bit);
    c << col("NativeColName", K::Text, 255);
    return c;
}

// The category is both the key for gridColumns() and the middle of the table name, so "Audio"
// fills tblAudioCols.
bool seedColumns(QSqlDatabase &db, const QString &category, Language lang, ErrPair &err)
{
    const bool dvd = category == QLatin1String("DVDArchiv");
    QList<QVariantList> rows;
    int hidden = 0;
    for (const GridColumn &g : gridColumns(category)) {
        const bool shown = g.order > 0;
        // Hidden columns are numbered on their own from 1, in list order, so a number can occur
        // twice. In Audio, Dateigrösse is the third hidden column and gets 3, as does the visible
        // Songtitel; IsVisible tells them apart.
        const int order = shown ? g.order : ++hidden;
        // One number and one flag serve grid, export and print alike, so a fresh file exports and
        // prints just what the grid shows. True is written as -1, the form the triggers keep, so
        // they have nothing to correct.
        QVariantList row = {order,   shown ? -1 : 0, displayName(lang, g.nativeName),
                            g.width, order,          shown ? -1 : 0,
                            order,   shown ? -1 : 0};
        // The row and the name list below grow under the same condition and in the same place. The
        // values are bound by position, so changing only one of them would shift NativeColName
        // into the wrong column.
        if (dvd)
            row << (g.myDvdsOnly ? -1 : 0);
        row << g.nativeName;
        rows << row;
    }
    QStringList names = {"Reihenfolge", "IsVisible",   "SpalteShow", "Spaltenbreite",
                         "ExportOrder", "IsExportCol", "PrintOrder", "IsPrintCol"};
    if (dvd)
        names << "IsExtendedCol";
    names << "NativeColName";
    return insertRows(db, QStringLiteral("tbl%1Cols").arg(category), names, rows, err);
}

QString bracketed(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace

QList<ColumnDef> userSettingsColumns()
{
    // The settings record is the one description of the row: the settings
    // object loads and saves by it, and the table is made from it here.
    using UserSettingsRecord::FieldType;
    QList<ColumnDef> c;
    // The order of Fields becomes the column order of the table.
    for (const UserSettingsRecord::Field &f : UserSettingsRecord::Fields) {
        const QString name = f.columnName();
        switch (f.type) {
        case FieldType::Text:
            // Only this column gets the generated default. SQLite evaluates it anew for each
            // inserted row that leaves the column out. Two random bytes give four hex digits and
            // substr(..., 2) keeps three, so the fixed 4 and the digit picked from 89AB each
            // complete a group of four.
            if (f.position == UserSettingsRecord::GuidPosition)
                c << col(name, K::Text, f.width, QString::fromUtf8(guidDefault));
            else
                c << col(name, K::Text, f.width);
            break;
        case FieldType::Boolean: c << col(name, K::NullableBit); break;
        case FieldType::Byte: c << col(name, K::Byte); break;
        case FieldType::Integer: c << col(name, K::Integer); break;
        case FieldType::Long: c << col(name, K::Long); break;
        case FieldType::Double: c << col(name, K::Double); break;
        }
    }
    return c;
}

// Each entry holds the native name, the place among the visible columns (0 for hidden) and the
// width; the DVD list also marks columns for My DVDs only. The places in a category run from 1
// without gaps or repeats: to 11 for Audio, to 10 for Video and the DVD archive. Keep them
// distinct, since rootStatement() sorts by them. Any category other than Audio and Video gets the
// DVD list.
QList<GridColumn> gridColumns(const QString &category)
{
    if (category == QLatin1String("Audio")) {
        return {{"Dateiname", 0, 1500},  {"Dateipfad", 0, 2000},  {"Dateigrösse", 0, 955},
                {"Songtitel", 3, 2500},  {"Songlänge", 4, 800},   {"Kanäle", 0, 645},
                {"Bewertung", 9, 955},   {"IstCD", 0, 645},       {"Mediumname", 0, 1500},
                {"Interpret", 1, 2000},  {"Album", 2, 2000},      {"Genre", 5, 1200},
                {"Jahr", 6, 645},        {"CDNr", 7, 800},        {"SongNr", 8, 645},
                {"Tonqualität", 0, 955}, {"Bemerkung", 0, 1500},  {"Schreibgeschützt", 0, 645},
                {"ErfasstAm", 0, 1500},  {"EAN", 0, 1300},        {"Standort", 0, 1200},
                {"Verliehen", 11, 1200}, {"VerliehenAm", 0, 955}, {"VerliehenBis", 0, 955},
                {"Codec", 0, 955},       {"Frequenz", 0, 955},    {"Bitrate", 0, 955},
                {"Medium", 10, 955},     {"Quelle", 0, 955},      {"Cover", 0, 1500}};
    }
    if (category == QLatin1String("Video")) {
        return {
            {"Dateiname", 0, 1500},      {"Dateipfad", 0, 2000},     {"Dateigrösse", 0, 955},
            {"Filmtitel", 2, 2800},      {"Originaltitel", 3, 2000}, {"Filmlänge", 4, 800},
            {"Videobitrate", 0, 955},    {"Bewertung", 0, 955},      {"Standort", 9, 1200},
            {"Bemerkung", 0, 1500},      {"IstDVD", 0, 645},         {"Bildqualität", 0, 955},
            {"Tonqualität", 0, 955},     {"CDAnzahl", 0, 645},       {"Mediumname", 0, 1500},
            {"Kanäle", 0, 645},          {"Jahr", 6, 645},           {"Videocodec", 0, 955},
            {"Auflösung", 0, 955},       {"TVNorm", 0, 800},         {"Framerate", 0, 800},
            {"Audiocodec", 0, 955},      {"FilmNr", 1, 645},         {"InfoLink", 0, 1500},
            {"BewertungExtras", 0, 955}, {"Indiziert", 0, 645},      {"Schreibgeschützt", 0, 645},
            {"ErfasstAm", 0, 1500},      {"EAN", 0, 1300},           {"DVDVÖ", 0, 955},
            {"Verpackung", 0, 955},      {"Besitzstatus", 0, 955},   {"Verliehen", 10, 1200},
            {"VerliehenAm", 0, 955},     {"VerliehenBis", 0, 955},   {"Trailer", 0, 1500},
            {"RCCode", 0, 645},          {"DVDTyp", 0, 800},         {"FSK", 7, 955},
            {"Genre", 5, 1200},          {"Medium", 8, 955},         {"Quelle", 0, 955},
            {"Frequenz", 0, 955},        {"Audiobitrate", 0, 955},   {"Cover", 0, 1500}};
    }
    // DVD archive: the archive view's columns, then those only My DVDs has.
    return {{"Filmtitel", 2, 2800},
            {"Originaltitel", 3, 2000},
            {"FSK", 0, 955},
            {"Filmlänge", 4, 800},
            {"Genre", 5, 1200},
            {"Land", 7, 1200},
            {"Jahr", 6, 645},
            {"EAN", 0, 1300},
            {"DVDVö", 8, 955},
            {"Indiziert", 0, 645},
            {"DVDTyp", 0, 800},
            {"DVDAnzahl", 0, 645},
            {"RCCode", 0, 645},
            {"Verpackung", 0, 955},
            {"Medium", 10, 955},
            {"FilmNr", 1, 645, true},
            {"Bemerkung", 0, 955, true},
            {"Bewertung", 0, 955, true},
            {"Bildqualität", 0, 955, true},
            {"Tonqualität", 0, 955, true},
            {"BewertungExtras", 0, 955, true},
            {"Schreibgeschützt", 0, 645, true},
            {"ErfasstAm", 0, 955, true},
            {"Standort", 0, 955, true},
            {"Besitzstatus", 0, 955, true},
            {"Cover", 0, 955, true},
            {"Verliehen", 9, 955, true},
            {"VerliehenAm", 0, 955, true},
            {"VerliehenBis", 0, 955, true},
            {"Trailer", 0, 955, true}};
}

// Makes the SELECT for a category's tree node from its visible columns, under their display names.
// myDvds matters only for the DVD list, the one with marked entries.
QString rootStatement(const QString &category, Language lang, bool myDvds)
{
    QList<GridColumn> shown;
    for (const GridColumn &g : gridColumns(category)) {
        // Without myDvds the DVD list loses FilmNr (1) and Verliehen (9). The gaps do no harm,
        // because only the relative order is used.
        if (g.order > 0 && (myDvds || !g.myDvdsOnly))
            shown << g;
    }
    // std::sort does not keep equal elements in order; the result is fixed only because no place
    // occurs twice.
    std::sort(shown.begin(), shown.end(),
              [](const GridColumn &a, const GridColumn &b) { return a.order < b.order; });
    // ID always comes first and unbracketed; the duplicates queries in createUserSettings() search
    // for exactly "SELECT ID,".
    QStringList names = {QStringLiteral("ID")};
    for (const GridColumn &g : shown)
        names << bracketed(displayName(lang, g.nativeName));
    const QString view = category == QLatin1String("Audio")   ? QStringLiteral("AudioMain")
                         : category == QLatin1String("Video") ? QStringLiteral("VideoMain")
                                                              : QStringLiteral("DVDArchivMain");
    // Audio lists sort by artist, the others by title.
    const QString order = category == QLatin1String("Audio")
                              ? bracketed(displayName(lang, QStringLiteral("Interpret")))
                              : bracketed(displayName(lang, QStringLiteral("Filmtitel")));
    // For the German DVD archive this gives SELECT ID, [Filmtitel], [Originaltitel], [Filmlänge],
    // [Genre], [Jahr], [Land], [DVDVö], [Medium] FROM DVDArchivMain ORDER BY [Filmtitel].
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(names.join(QStringLiteral(", ")), view, order);
}

// Expects a database without these tables, as the CREATE statements have no IF NOT EXISTS. On the
// first failure it returns false and leaves what was already written to the caller's transaction.
bool createUserSettings(QSqlDatabase &db, Language lang, ErrPair &err)
{
    QList<TableDef> tables;
    // A plain key, not a Counter, put in front because userSettingsColumns() leaves ID out.
    QList<ColumnDef> settings = {col("ID", K::Long, 0, "PRIMARY KEY")};
    settings += userSettingsColumns();
    tables << TableDef{QStringLiteral("tblUserSettings"), settings, {}};
    tables << TableDef{QStringLiteral("tblBackupSettings"),
                       {col("ID", K::Counter), col("BackupVerzeichnis", K::Text, 255),
                        col("Intervall", K::Byte), col("BackupMax", K::Byte),
                        col("Verfahren", K::Byte)},
                       {}};
    tables << TableDef{QStringLiteral("tblAudioCols"), colsTableColumns(false), {}};
    tables << TableDef{QStringLiteral("tblVideoCols"), colsTableColumns(false), {}};
    tables << TableDef{QStringLiteral("tblDVDArchivCols"), colsTableColumns(true), {}};
    tables << TableDef{
        QStringLiteral("tblCDDBServer"),
        {col("CDDB-Server", K::Text, 255), col("CDDB-Server-Position", K::Text, 255)},
        {}};
    tables << TableDef{QStringLiteral("tblPlayerSettings"),
                       {col("ID", K::Counter), col("VolumeName", K::Text, 255, "NOT NULL"),
                        col("PlayerName", K::Text, 50, "NOT NULL"),
                        col("SupportedFormats", K::Text, 50, "NOT NULL"),
                        col("AutoCreateAlbumFolder", K::Bit), col("UseStartFolder", K::Bit),
                        col("StartFolderName", K::Text, 255), col("IsAudioPlayer", K::Bit)},
                       {}};
    tables << treeTable();
    tables << versionTable();
    QStringList statements;
    for (const TableDef &t : tables)
        statements << createStatements(t);
    // All tables are created before the first insert, so the order of the inserts below is free.
    if (!execAll(db, statements, err))
        return false;

    // The settings row is not shipped: the settings object creates row 1 on
    // its first load, and the column default gives it its own identifier.
    if (!insertRows(db, "tblBackupSettings",
                    {"BackupVerzeichnis", "Intervall", "BackupMax", "Verfahren"}, {{"", 0, 0, 0}},
                    err))
        return false;
    // These names must match the tbl...Cols tables above, as seedColumns() builds the table name
    // from them.
    for (const char *category : {"Audio", "Video", "DVDArchiv"}) {
        if (!seedColumns(db, QString::fromUtf8(category), lang, err))
            return false;
    }
    if (!insertRows(db, "tblCDDBServer", {"CDDB-Server", "CDDB-Server-Position"},
                    {{"gnudb.gnudb.org", "(gnudb.org)"}}, err))
        return false;

    // Narrows the Audio query to the IDs listed in tmpAudioDublettenIDs by editing its text. The
    // replacements depend on the exact wording and spaces of rootStatement(); if that changes,
    // they find nothing and the node would silently list every song. ID is given its view's name
    // so that it stays unambiguous in the join. The statement is only stored here, not run, so
    // neither the view nor the tmp table has to exist yet.
    const QString dublettenAudio =
        rootStatement("Audio", lang)
            .replace(QStringLiteral(" FROM AudioMain "),
                     QStringLiteral(" FROM AudioMain INNER JOIN tmpAudioDublettenIDs ON "
                                    "AudioMain.ID = tmpAudioDublettenIDs.IDTwice "))
            .replace(QStringLiteral("SELECT ID,"), QStringLiteral("SELECT AudioMain.ID,"));
    // The same edit for Video, with the same dependence on the wording of rootStatement().
    const QString dublettenVideo =
        rootStatement("Video", lang)
            .replace(QStringLiteral(" FROM VideoMain "),
                     QStringLiteral(" FROM VideoMain INNER JOIN tmpVideoDublettenIDs ON "
                                    "VideoMain.ID = tmpVideoDublettenIDs.IDTwice "))
            .replace(QStringLiteral("SELECT ID,"), QStringLiteral("SELECT VideoMain.ID,"));
    // Written out by hand because covers have no list in gridColumns(); rootStatement() would fall
    // through to the DVD columns and view.
    const QString coverRoot = QStringLiteral("SELECT * FROM CoverMain ORDER BY %1")
                                  .arg(bracketed(displayName(lang, QStringLiteral("Name"))));
    // DVDArchiv and DVDArchiv.MyDVDs read the same view; the second adds FilmNr in front and
    // Verliehen between DVDVö and Medium.
    const QList<QVariantList> nodes = {{"Audio", rootStatement("Audio", lang)},
                                       {"Audio.Dubletten", dublettenAudio},
                                       {"Audio.User", ""},
                                       {"Video", rootStatement("Video", lang)},
                                       {"Video.Dubletten", dublettenVideo},
                                       {"Video.User", ""},
                                       {"Cover", coverRoot},
                                       {"Cover.User", ""},
                                       {"DVDArchiv", rootStatement("DVDArchiv", lang)},
                                       {"DVDArchiv.MyDVDs", rootStatement("DVDArchiv", lang, true)},
                                       {"DVDArchiv.User", ""}};
    // The version row comes last and is written only if the nodes went in, so err keeps the first
    // failure.
    return insertRows(db, "tblTreeMedien", {"NodeName", "NodeFilter"}, nodes, err) &&
           insertRows(db, "tblVersion", {"ID", "Version", "Language"},
                      {{1, CurrentVersion, languageCode(lang)}}, err);
}

} // namespace Schema
