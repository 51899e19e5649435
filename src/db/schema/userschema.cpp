#include "db/schema/mainschema_p.h"

#include <QVariant>

// "UserSettings.db": the settings row's table, backup settings, column
// layouts, CDDB servers, portable players and the user's part of the tree.
namespace Schema {

using K = ColKind;

namespace {

struct SettingColumn
{
    const char *name;
    char type; // T text, B Boolean, Y Byte, I Integer, L Long, D Double
};

// tblUserSettings after ID, in file order (the settings object reads and
// writes the row by position). Three columns keep their stored names
// (AutoFilter...Limit) while their settings are called ...LimitCount.
const SettingColumn settingColumns[] = {
    {"GUID", 'T'},                                   // 1
    {"FullName", 'T'},                               // 2
    {"Code", 'T'},                                   // 3
    {"NickName", 'T'},                               // 4
    {"Geburtsjahr", 'T'},                            // 5
    {"Bundesland", 'T'},                             // 6
    {"Land", 'T'},                                   // 7
    {"LastOpenPathAudio", 'T'},                      // 8
    {"LastOpenPathVideo", 'T'},                      // 9
    {"LastOpenPathCover", 'T'},                      // 10
    {"CDROMLetter", 'T'},                            // 11
    {"DVDROMLetter", 'T'},                           // 12
    {"AutoImportSetting", 'Y'},                      // 13
    {"AudioTagBytes", 'L'},                          // 14
    {"CDDBServer", 'T'},                             // 15
    {"FuzzyMatchEnabled", 'B'},                      // 16
    {"AutoTagWrite", 'B'},                           // 17
    {"AutoCreateAudioFilter", 'B'},                  // 18
    {"PrintOverExcel", 'B'},                         // 19
    {"CDFrontEinfachDrucken", 'B'},                  // 20
    {"QuestionBeforDelete", 'B'},                    // 21
    {"TrackSubFolders", 'B'},                        // 22
    {"UseWinAmp4Audio", 'B'},                        // 23
    {"UseDefault4Audio", 'B'},                       // 24
    {"UseUserPlayer4Audio", 'B'},                    // 25
    {"UserPlayerPath4Audio", 'T'},                   // 26
    {"UseWinAmp4Video", 'B'},                        // 27
    {"UseDefault4Video", 'B'},                       // 28
    {"UseUserPlayer4Video", 'B'},                    // 29
    {"UserPlayerPath4Video", 'T'},                   // 30
    {"UserPlayerPath4DVD", 'T'},                     // 31
    {"AutoSyncDVDArchiv", 'B'},                      // 32
    {"AutoActivateMultiChange", 'B'},                // 33
    {"PrintCutLines", 'B'},                          // 34
    {"PrintCoverName", 'B'},                         // 35
    {"CD1PosX", 'D'},                                // 36
    {"CD1PosY", 'D'},                                // 37
    {"CD2PosX", 'D'},                                // 38
    {"CD2PosY", 'D'},                                // 39
    {"CoverFontName", 'T'},                          // 40
    {"CoverFontSize", 'Y'},                          // 41
    {"CoverFontBold", 'B'},                          // 42
    {"CoverFontItalic", 'B'},                        // 43
    {"CoverPrinter", 'T'},                           // 44
    {"UserDataHasChanged", 'B'},                     // 45
    {"BrenvikSettings", 'I'},                        // 46
    {"SortColAudioView", 'T'},                       // 47
    {"SortColAudioExport", 'T'},                     // 48
    {"SortColAudioPrint", 'T'},                      // 49
    {"SortColVideoView", 'T'},                       // 50
    {"SortColVideoExport", 'T'},                     // 51
    {"SortColVideoPrint", 'T'},                      // 52
    {"ShowVerleihErinnerungOnStartup", 'B'},         // 53
    {"SortColDVDArchivView", 'T'},                   // 54
    {"NewTippsAudioShow", 'B'},                      // 55
    {"NewTippsVideoShow", 'B'},                      // 56
    {"NewTippsCoverShow", 'B'},                      // 57
    {"NewCoverUseMirelleName", 'B'},                 // 58
    {"NewAudioShowCDDBDataBeforeUse", 'B'},          // 59
    {"NewAudioAutoFilterUseInterpretAndAlbum", 'B'}, // 60
    {"NewAudioAutoCreateCover", 'B'},                // 61
    {"NewVideoUseAutoAddingFileName", 'B'},          // 62
    {"NewVideoAutoCreateCover", 'B'},                // 63
    {"CoverLinkShowOnlyUnlinked", 'B'},              // 64
    {"CoverLinkTippsShow", 'B'},                     // 65
    {"NewAudioSearchOfflineCDDB", 'B'},              // 66
    {"NewVideoSearchOfflineBrenvik", 'B'},           // 67
    {"StartupModule", 'Y'},                          // 68
    {"AutoSearchUpdateTavlin", 'B'},                 // 69
    {"UseWinAmp4AudioCD", 'B'},                      // 70
    {"UseDefault4AudioCD", 'B'},                     // 71
    {"UseUserPlayer4AudioCD", 'B'},                  // 72
    {"UserPlayerPath4AudioCD", 'T'},                 // 73
    {"UseWinAmp4VideoCD", 'B'},                      // 74
    {"UseDefault4VideoCD", 'B'},                     // 75
    {"UseUserPlayer4VideoCD", 'B'},                  // 76
    {"OfflineCDDBFolder", 'T'},                      // 77
    {"OfflineCDDBTypeUnix", 'B'},                    // 78
    {"OfflineBrenvikPath", 'T'},                     // 79
    {"AutoLoadCDCoverAndEAN", 'B'},                  // 80
    {"AutoCreateDVDNumbers", 'B'},                   // 81
    {"DVDArchivTemplate", 'T'},                      // 82
    {"DVDArchivDBPath", 'T'},                        // 83
    {"DVDArchivIsActive", 'B'},                      // 84
    {"AutoFilterAudioAutoSync", 'B'},                // 85
    {"AutoFilterVideoAutoSync", 'B'},                // 86
    {"AutoFilterDVDArchivAutoSync", 'B'},            // 87
    {"ExportHTMLTemplateAudio", 'T'},                // 88
    {"ExportHTMLTemplateVideo", 'T'},                // 89
    {"ExportHTMLFastJump", 'B'},                     // 90
    {"ExportHTMLPaging", 'B'},                       // 91
    {"ExportHTMLPagingElements", 'I'},               // 92
    {"ExportHTMLCDPrint", 'B'},                      // 93
    {"ExportHTMLCDPrintDetails", 'B'},               // 94
    {"ExportHTMLDVDDetails", 'B'},                   // 95
    {"ExportHTMLDVDPersonalDetails", 'B'},           // 96
    {"ExportExcelHeader", 'B'},                      // 97
    {"ExportExcelHeaderText", 'T'},                  // 98
    {"ExportExcelColBorder", 'B'},                   // 99
    {"ExportExcelRowBorder", 'B'},                   // 100
    {"ExportExcelRowHighlighting", 'B'},             // 101
    {"PrintLLTemplateAudio", 'T'},                   // 102
    {"PrintLLTemplateVideo", 'T'},                   // 103
    {"PrintExcelHeader", 'B'},                       // 104
    {"PrintExcelHeaderText", 'T'},                   // 105
    {"PrintExcelColBorder", 'B'},                    // 106
    {"PrintExcelRowBorder", 'B'},                    // 107
    {"PrintExcelRowHighlighting", 'B'},              // 108
    {"PrintExcelPrintPageNo", 'B'},                  // 109
    {"PrintExcelOrientation", 'Y'},                  // 110
    {"NeuVideoDiscInsertInfoShow", 'B'},             // 111
    {"AudioOutputDigitalTracksCDList", 'B'},         // 112
    {"AudioOutputMinDigitalTracksPerAlbum", 'Y'},    // 113
    {"AudioModuleIsActive", 'B'},                    // 114
    {"VideoModuleIsActive", 'B'},                    // 115
    {"CoverModuleIsActive", 'B'},                    // 116
    {"AutoFilterAudioLimit", 'I'},                   // 117
    {"AutoFilterVideoLimit", 'I'},                   // 118
    {"AutoFilterDVDArchivLimit", 'I'},               // 119
    {"AutoCreateCDNumbers", 'B'},                    // 120
    {"AutoCreateDVDArchivNumbers", 'B'},             // 121
    {"AutoCreateCDNumbersFromBlocks", 'B'},          // 122
    {"AutoCreateDVDNumbersFromBlocks", 'B'},         // 123
    {"AutoCreateDVDArchivNumbersFromBlocks", 'B'},   // 124
    {"DVDArchivManagesDVDModule", 'Y'},              // 125
    {"AudioOutputTimeFormat", 'Y'},                  // 126
    {"VideoOutputTimeFormat", 'Y'},                  // 127
    {"NewTippsDVDArchivShow", 'B'},                  // 128
    {"NewDVDArchivAutoCreateCover", 'B'},            // 129
    {"ExportHTMLTemplateDVDArchiv", 'T'},            // 130
    {"PrintLLTemplateDVDArchiv", 'T'},               // 131
    {"DVDArchivOutputTimeFormat", 'Y'},              // 132
    {"SortColDVDArchivExport", 'T'},                 // 133
    {"SortColDVDArchivPrint", 'T'},                  // 134
    {"AudioOutputCDList", 'B'},                      // 135
};

// A new row gets a fresh identifier "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}"
// from the column default, so the settings object, which inserts only ID,
// always finds one. Built-in functions only: the stock shell reads it.
const char *guidDefault =
    "DEFAULT ('{' || upper(hex(randomblob(4))) || '-' || upper(hex(randomblob(2))) || '-4' || "
    "substr(upper(hex(randomblob(2))), 2) || '-' || substr('89AB', 1 + (abs(random()) % 4), 1) || "
    "substr(upper(hex(randomblob(2))), 2) || '-' || upper(hex(randomblob(6))) || '}')";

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

bool seedColumns(QSqlDatabase &db, const QString &category, Language lang, ErrPair &err)
{
    const bool dvd = category == QLatin1String("DVDArchiv");
    QList<QVariantList> rows;
    int hidden = 0;
    for (const GridColumn &g : gridColumns(category)) {
        const bool shown = g.order > 0;
        const int order = shown ? g.order : ++hidden;
        QVariantList row = {order,   shown ? -1 : 0, displayName(lang, g.nativeName),
                            g.width, order,          shown ? -1 : 0,
                            order,   shown ? -1 : 0};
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
    QList<ColumnDef> c;
    for (const SettingColumn &s : settingColumns) {
        const QString name = QString::fromUtf8(s.name);
        switch (s.type) {
        case 'T':
            if (name == QLatin1String("GUID"))
                c << col(name, K::Text, 38, QString::fromUtf8(guidDefault));
            else
                c << col(name, K::Text,
                         name.startsWith(QLatin1String("ExportHTMLTemplateDVDArchiv")) ||
                                 name.startsWith(QLatin1String("PrintLLTemplateDVDArchiv")) ||
                                 name.startsWith(QLatin1String("SortColDVDArchivExport")) ||
                                 name.startsWith(QLatin1String("SortColDVDArchivPrint"))
                             ? 50
                             : 255);
            break;
        case 'B':
            c << col(name, K::NullableBit);
            break;
        case 'Y':
            c << col(name, K::Byte);
            break;
        case 'I':
            c << col(name, K::Integer);
            break;
        case 'L':
            c << col(name, K::Long);
            break;
        case 'D':
            c << col(name, K::Double);
            break;
        }
    }
    return c;
}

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

QString rootStatement(const QString &category, Language lang, bool myDvds)
{
    QList<GridColumn> shown;
    for (const GridColumn &g : gridColumns(category)) {
        if (g.order > 0 && (myDvds || !g.myDvdsOnly))
            shown << g;
    }
    std::sort(shown.begin(), shown.end(),
              [](const GridColumn &a, const GridColumn &b) { return a.order < b.order; });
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
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(names.join(QStringLiteral(", ")), view, order);
}

bool createUserSettings(QSqlDatabase &db, Language lang, ErrPair &err)
{
    QList<TableDef> tables;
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
    if (!execAll(db, statements, err))
        return false;

    // The settings row is not shipped: the settings object creates row 1 on
    // its first load, and the column default gives it its own identifier.
    if (!insertRows(db, "tblBackupSettings",
                    {"BackupVerzeichnis", "Intervall", "BackupMax", "Verfahren"}, {{"", 0, 0, 0}},
                    err))
        return false;
    for (const char *category : {"Audio", "Video", "DVDArchiv"}) {
        if (!seedColumns(db, QString::fromUtf8(category), lang, err))
            return false;
    }
    if (!insertRows(db, "tblCDDBServer", {"CDDB-Server", "CDDB-Server-Position"},
                    {{"gnudb.gnudb.org", "(gnudb.org)"}}, err))
        return false;

    const QString dublettenAudio =
        rootStatement("Audio", lang)
            .replace(QStringLiteral(" FROM AudioMain "),
                     QStringLiteral(" FROM AudioMain INNER JOIN tmpAudioDublettenIDs ON "
                                    "AudioMain.ID = tmpAudioDublettenIDs.IDTwice "))
            .replace(QStringLiteral("SELECT ID,"), QStringLiteral("SELECT AudioMain.ID,"));
    const QString dublettenVideo =
        rootStatement("Video", lang)
            .replace(QStringLiteral(" FROM VideoMain "),
                     QStringLiteral(" FROM VideoMain INNER JOIN tmpVideoDublettenIDs ON "
                                    "VideoMain.ID = tmpVideoDublettenIDs.IDTwice "))
            .replace(QStringLiteral("SELECT ID,"), QStringLiteral("SELECT VideoMain.ID,"));
    const QString coverRoot = QStringLiteral("SELECT * FROM CoverMain ORDER BY %1")
                                  .arg(bracketed(displayName(lang, QStringLiteral("Name"))));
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
    return insertRows(db, "tblTreeMedien", {"NodeName", "NodeFilter"}, nodes, err) &&
           insertRows(db, "tblVersion", {"ID", "Version", "Language"},
                      {{1, CurrentVersion, languageCode(lang)}}, err);
}

} // namespace Schema
