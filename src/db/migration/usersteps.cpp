// The steps of the user-settings database from version 2.0 to 2.5. They show
// nothing; the driver runs them after the steps of the main catalogue.

#include "db/dbconnection.h"
#include "db/migration/dbmigrator.h"
#include "db/migration/migrationcontext.h"
#include "db/migration/migrationstep.h"
#include "db/schema/mainschema_p.h"

#include <QStringList>

namespace {

using Group = std::function<void(MigrationStep &)>;
using Schema::Language;

// Runs one step on the user database: it builds the MigrationStep, lets the group of statements
// work on it, then hands the new version to finish(). The group returns nothing and err goes only
// to finish(), so the caller learns the outcome solely from what finish() returns.
bool runUserStep(const QString &procedure, const QString &newVersion, const Group &statements,
                 ErrPair &err)
{
    // The reference layout is chosen by the installation's language, the same source from which
    // steps 2.3 to 2.5 take the language for their column names.
    MigrationStep step(
        connectionFor(DB_USER), procedure,
        ReferenceLayout::get(DbFiles::Kind::User, MigrationContext::installationLanguage()));
    // Must come before finish(), so that the step is closed with its new version only after its
    // statements were issued.
    statements(step);
    return step.finish(newVersion, err);
}

// Settings columns appended to the settings row and the values the step
// writes into row 1 (a Yes/No column given 1 holds -1).
struct NewSetting
{
    const char *column;
    // A QVariant lets one list mix numbers and texts, as step 2.3 does with 0 and a template name.
    QVariant value;
};

// Adds all the columns in a single addColumns() call, then issues one UPDATE per setting. Only the
// row with ID 1 gets the values; if there is no such row, the columns are still added and the
// updates match nothing.
void addSettings(MigrationStep &s, const QList<NewSetting> &settings)
{
    QStringList columns;
    for (const NewSetting &n : settings)
        columns << QString::fromUtf8(n.column);
    s.addColumns(QStringLiteral("tblUserSettings"), columns);
    // A column name can't be bound as a parameter, so it is quoted and placed in the text, while
    // the value is bound. These updates need the columns from the call above.
    for (const NewSetting &n : settings)
        s.exec(QStringLiteral("UPDATE tblUserSettings SET %1 = ? WHERE ID = 1")
                   .arg(Schema::quoted(QString::fromUtf8(n.column))),
               {n.value});
}

// Turns a native column name into the name used in the given language. The literals hold umlauts,
// as in "Filmlänge", so they must be read as UTF-8 or the lookup would get a different name.
QString shown(Language language, const char *nativeName)
{
    return Schema::displayName(language, QString::fromUtf8(nativeName));
}

// The list statement of My DVDs as step 2.3 writes it.
QString myDvdsStatement(Language language)
{
    // ID is put in as it stands and isn't passed through shown(), unlike the names that follow.
    QStringList columns = {QStringLiteral("ID")};
    for (const char *c : {"FilmNr", "Filmtitel", "Originaltitel", "Filmlänge", "Genre", "Jahr",
                          "Land", "DVDVö", "Verliehen"})
        columns << shown(language, c);
    // Both texts go into one arg() call, so a percent sign in a column name isn't taken for a
    // placeholder. Where the names stay native, the result starts "SELECT ID, FilmNr, Filmtitel"
    // and ends "FROM DVDArchivMain ORDER BY Filmtitel". Step 2.4 searches for " FROM
    // DVDArchivMain", so that spelling has to stay.
    return QStringLiteral("SELECT %1 FROM DVDArchivMain ORDER BY %2")
        .arg(columns.join(QStringLiteral(", ")), shown(language, "Filmtitel"));
}

// The archive's list statement as it was before step 2.4 (the fallback
// when a node has none).
QString archivStatement(Language language)
{
    // Differs from the My DVDs list by leaving out FilmNr and Verliehen: ID and seven names here,
    // ID and nine names there.
    QStringList columns = {QStringLiteral("ID")};
    for (const char *c :
         {"Filmtitel", "Originaltitel", "Filmlänge", "Genre", "Jahr", "Land", "DVDVö"})
        columns << shown(language, c);
    return QStringLiteral("SELECT %1 FROM DVDArchivMain ORDER BY %2")
        .arg(columns.join(QStringLiteral(", ")), shown(language, "Filmtitel"));
}

// Adds the medium to the list statement of a DVD-archive node: after every
// " FROM DVDArchivMain" spelled exactly so.
void addMediumToNode(MigrationStep &s, Language language, const QString &node,
                     const QString &fallback)
{
    // Reads the node's present statement, so changes already made to it survive; the fallback
    // stands in only when readValue() finds nothing to return.
    QString statement = s.readValue(QStringLiteral("SELECT NodeFilter FROM tblTreeMedien WHERE "
                                                   "NodeName = ? COLLATE UNOCASE"),
                                    fallback, {node})
                            .toString();
    // The medium becomes the last selected column: "..., DVDVö FROM DVDArchivMain" turns into
    // "..., DVDVö, Medium FROM DVDArchivMain" with native names. The search is case-sensitive, and
    // a statement without that text stays as it is. Nothing checks for a medium already there, so
    // running this twice on a node would select it twice.
    statement.replace(QStringLiteral(" FROM DVDArchivMain"),
                      QStringLiteral(", ") + shown(language, "Medium") +
                          QStringLiteral(" FROM DVDArchivMain"));
    // Uses the same name comparison as the read above. It is an UPDATE, so for a node without a
    // row nothing is stored, not even the fallback.
    s.exec(QStringLiteral(
               "UPDATE tblTreeMedien SET NodeFilter = ? WHERE NodeName = ? COLLATE UNOCASE"),
           {statement, node});
}

} // namespace

bool DBMigrator::MigrationUserDB2_1(ErrPair &err)
{
    // The group is empty because this version changes no tables or rows; the step still passes
    // through finish() to record 2.1.
    return runUserStep(
        QStringLiteral("MigrationUserDB2_1"), QStringLiteral("2.1"), [](MigrationStep &) {}, err);
}

bool DBMigrator::MigrationUserDB2_2(ErrPair &err)
{
    return runUserStep(
        QStringLiteral("MigrationUserDB2_2"), QStringLiteral("2.2"),
        [](MigrationStep &s) {
            // The installation's list of public CDDB servers: two that closed,
            // three that joined.
            for (const char *host : {"freedb.freedb.org", "us.freedb.org"})
                s.exec(QStringLiteral("DELETE FROM tblCDDBServer WHERE [CDDB-Server] = ?"),
                       {QString::fromUtf8(host)});
            // Each pair is the host and its position text, in the order of the two columns in the
            // INSERT below.
            const QList<QPair<const char *, const char *>> servers = {
                {"fr.freedb.org", "(Courbevoie, France)"},
                {"jp.freedb.org", "(Shizuoka, Shizuoka, Japan)"},
                {"au.freedb.org", "(Melbourne, Australia)"}};
            // The brackets are needed because of the hyphens: bare, CDDB-Server would be read as
            // CDDB minus Server.
            for (const auto &[host, position] : servers)
                s.exec(QStringLiteral("INSERT INTO tblCDDBServer ([CDDB-Server], "
                                      "[CDDB-Server-Position]) VALUES (?, ?)"),
                       {QString::fromUtf8(host), QString::fromUtf8(position)});

            // Gives one addColumns() call and fifteen updates of row 1. Yes/No settings and plain
            // numbers such as the limit of 500 are passed alike as integers; the column decides
            // how they are held.
            addSettings(s, {{"NeuVideoDiscInsertInfoShow", 1},
                            {"AudioOutputDigitalTracksCDList", 0},
                            {"AudioOutputMinDigitalTracksPerAlbum", 5},
                            {"AudioModuleIsActive", 1},
                            {"VideoModuleIsActive", 1},
                            {"CoverModuleIsActive", 1},
                            {"AutoFilterAudioLimit", 500},
                            {"AutoFilterVideoLimit", 500},
                            {"AutoFilterDVDArchivLimit", 500},
                            {"AutoCreateCDNumbers", 1},
                            {"AutoCreateDVDArchivNumbers", 1},
                            {"AutoCreateCDNumbersFromBlocks", 0},
                            {"AutoCreateDVDNumbersFromBlocks", 0},
                            {"AutoCreateDVDArchivNumbersFromBlocks", 0},
                            {"DVDArchivManagesDVDModule", 0}});

            // The time formats become per category.
            s.addColumns(
                QStringLiteral("tblUserSettings"),
                {QStringLiteral("AudioOutputTimeFormat"), QStringLiteral("VideoOutputTimeFormat")});
            // Copies the user's existing choice instead of setting a default, and has no WHERE, so
            // every row is carried over. The print format becomes the audio format.
            s.exec(QStringLiteral("UPDATE tblUserSettings SET AudioOutputTimeFormat = "
                                  "PrintTimeFormat"));
            // The export format, in the same way, becomes the video format.
            s.exec(QStringLiteral("UPDATE tblUserSettings SET VideoOutputTimeFormat = "
                                  "ExportTimeFormat"));
            // The old columns may go only now: dropped before the two copies, their values would
            // be lost and the copies would have no source.
            s.exec(QStringLiteral("ALTER TABLE tblUserSettings DROP COLUMN PrintTimeFormat"));
            s.exec(QStringLiteral("ALTER TABLE tblUserSettings DROP COLUMN ExportTimeFormat"));

            // Only the name is given, so the columns must come from the step's own knowledge of
            // the layout. No rows are added here.
            s.createTable(QStringLiteral("tblPlayerSettings"));
        },
        err);
}

bool DBMigrator::MigrationUserDB2_3(ErrPair &err)
{
    // Read once and captured by value, so all names this step writes are in one language.
    const Language language = MigrationContext::installationLanguage();
    return runUserStep(
        QStringLiteral("MigrationUserDB2_3"), QStringLiteral("2.3"),
        [language](MigrationStep &s) {
            // Creates the node that step 2.4 later looks up by this name to add the medium.
            s.exec(QStringLiteral("INSERT INTO tblTreeMedien (NodeName, NodeFilter) VALUES "
                                  "('DVDArchiv.MyDVDs', ?)"),
                   {myDvdsStatement(language)});
            // The two sort columns hold the displayed name, not the native one, in keeping with
            // SpalteShow, which also stores displayed names.
            addSettings(
                s, {{"NewTippsDVDArchivShow", -1},
                    {"NewDVDArchivAutoCreateCover", 0},
                    {"ExportHTMLTemplateDVDArchiv", QStringLiteral("Tavlin DVD-Liste")},
                    {"PrintLLTemplateDVDArchiv", QStringLiteral("Tavlin DVD-Liste 5x DVD.drpt")},
                    {"DVDArchivOutputTimeFormat", 0},
                    {"SortColDVDArchivExport", shown(language, "Filmtitel")},
                    {"SortColDVDArchivPrint", shown(language, "Filmtitel")}});

            // Has to precede the inserts, which already fill IsExtendedCol. Rows that were there
            // before get no value in that column from this step.
            s.addColumns(QStringLiteral("tblDVDArchivCols"),
                         {QStringLiteral("ExportOrder"), QStringLiteral("IsExportCol"),
                          QStringLiteral("PrintOrder"), QStringLiteral("IsPrintCol"),
                          QStringLiteral("IsExtendedCol")});
            // One row to insert into tblDVDArchivCols; visible uses -1 for yes and 0 for no, and
            // the hidden ones carry order 0.
            struct MyDvdsColumn
            {
                const char *name;
                int order;
                int visible;
                int width;
            };
            // The two visible entries take the places they have in the My DVDs statement: FilmNr
            // is first of its nine names and Verliehen ninth. Rows already in the table aren't
            // renumbered.
            const MyDvdsColumn columns[] = {{"FilmNr", 1, -1, 645},
                                            {"Bemerkung", 0, 0, 955},
                                            {"Bewertung", 0, 0, 955},
                                            {"Bildqualität", 0, 0, 955},
                                            {"Tonqualität", 0, 0, 955},
                                            {"BewertungExtras", 0, 0, 955},
                                            {"Schreibgeschützt", 0, 0, 645},
                                            {"ErfasstAm", 0, 0, 955},
                                            {"Standort", 0, 0, 955},
                                            {"Besitzstatus", 0, 0, 955},
                                            {"Cover", 0, 0, 955},
                                            {"Verliehen", 9, -1, 955}};
            // Every row added here is marked as extended by the fixed -1 in the statement.
            for (const MyDvdsColumn &c : columns)
                s.exec(QStringLiteral("INSERT INTO tblDVDArchivCols (Reihenfolge, IsVisible, "
                                      "SpalteShow, Spaltenbreite, IsExtendedCol) VALUES (?, ?, ?, "
                                      "?, -1)"),
                       {c.order, c.visible, shown(language, c.name), c.width});

            // Has no WHERE, so old and newly inserted rows alike start from 0. It must stand
            // between the inserts and the numbering below: later, it would wipe the numbers;
            // earlier, the new rows would miss the 0.
            s.exec(QStringLiteral("UPDATE tblDVDArchivCols SET ExportOrder = 0, PrintOrder = 0"));
            int n = 0;
            for (const char *name : {"FilmNr", "Filmtitel", "Originaltitel", "Filmlänge", "Genre",
                                     "Jahr", "Land", "DVDVö", "FSK"}) {
                // Counts before use, so FilmNr gets 1, Filmtitel 2 and FSK 9, the same number for
                // export and print. A name without a matching row changes nothing but still uses
                // up its number.
                ++n;
                s.exec(QStringLiteral("UPDATE tblDVDArchivCols SET ExportOrder = ?, IsExportCol = "
                                      "-1, PrintOrder = ?, IsPrintCol = -1 WHERE SpalteShow = ?"),
                       {n, n, shown(language, name)});
            }
        },
        err);
}

bool DBMigrator::MigrationUserDB2_4(ErrPair &err)
{
    // Must be the language in which SpalteShow and the node statements were written, as the new
    // names join them.
    const Language language = MigrationContext::installationLanguage();
    return runUserStep(
        QStringLiteral("MigrationUserDB2_4"), QStringLiteral("2.4"),
        [language](MigrationStep &s) {
            // The column must exist before the update that follows can set it.
            s.addColumns(QStringLiteral("tblUserSettings"), {QStringLiteral("AudioOutputCDList")});
            s.exec(
                QStringLiteral("UPDATE tblUserSettings SET AudioOutputCDList = -1 WHERE ID = 1"));

            // The names are compared whole, so "DVDArchiv" doesn't also match "DVDArchiv.MyDVDs";
            // each node needs its own call and its own fallback.
            addMediumToNode(s, language, QStringLiteral("DVDArchiv"), archivStatement(language));
            addMediumToNode(s, language, QStringLiteral("DVDArchiv.MyDVDs"),
                            myDvdsStatement(language));

            // Lending and trailer columns, hidden.
            const QList<QPair<const char *, QStringList>> hidden = {
                {"tblAudioCols", {"VerliehenAm", "VerliehenBis"}},
                {"tblVideoCols", {"VerliehenAm", "VerliehenBis", "Trailer"}}};
            for (const auto &[table, names] : hidden) {
                // The table name goes in by arg() since it can't be bound. Trailer is added for
                // video only, so audio gets two rows and video three.
                for (const QString &name : names)
                    s.exec(QStringLiteral("INSERT INTO %1 (Reihenfolge, IsVisible, SpalteShow, "
                                          "Spaltenbreite, ExportOrder, IsExportCol, PrintOrder, "
                                          "IsPrintCol) VALUES (0, 0, ?, 955, 0, 0, 0, 0)")
                               .arg(QString::fromUtf8(table)),
                           {Schema::displayName(language, name)});
            }
            // Needs its own INSERT because tblDVDArchivCols also has IsExtendedCol, set to -1
            // here.
            for (const char *name : {"VerliehenAm", "VerliehenBis", "Trailer"})
                s.exec(QStringLiteral("INSERT INTO tblDVDArchivCols (Reihenfolge, IsVisible, "
                                      "SpalteShow, Spaltenbreite, ExportOrder, IsExportCol, "
                                      "PrintOrder, IsPrintCol, IsExtendedCol) VALUES (0, 0, ?, "
                                      "955, 0, 0, 0, 0, -1)"),
                       {shown(language, name)});

            // The medium, shown last in the list of the archive and of My DVDs.
            const int order = s.readValue(QStringLiteral("SELECT Max(Reihenfolge) + 1 FROM "
                                                         "tblDVDArchivCols WHERE IsVisible = -1"),
                                          10)
                                  .toInt();
            // The order is one above the highest visible one: with Verliehen last at 9, the medium
            // gets 10, which is also the default. Hidden rows, such as the three just added, don't
            // count. Unlike those, this row is visible and not marked as extended.
            s.exec(QStringLiteral("INSERT INTO tblDVDArchivCols (Reihenfolge, IsVisible, "
                                  "SpalteShow, Spaltenbreite, ExportOrder, IsExportCol, "
                                  "PrintOrder, IsPrintCol, IsExtendedCol) VALUES (?, -1, ?, 955, "
                                  "0, 0, 0, 0, 0)"),
                   {order, shown(language, "Medium")});
        },
        err);
}

bool DBMigrator::MigrationUserDB2_5(ErrPair &err)
{
    const Language language = MigrationContext::installationLanguage();
    return runUserStep(
        QStringLiteral("MigrationUserDB2_5"), QStringLiteral("2.5"),
        [language](MigrationStep &s) {
            // Pairs each column table with the category name under which Schema::gridColumns()
            // lists its columns.
            const QList<QPair<const char *, const char *>> tables = {
                {"tblAudioCols", "Audio"},
                {"tblVideoCols", "Video"},
                {"tblDVDArchivCols", "DVDArchiv"}};
            for (const auto &[table, category] : tables) {
                const QString name = QString::fromUtf8(table);
                // The rows must start with NULL here, as both updates below pick the rows still to
                // fill by that.
                s.addColumns(name, {QStringLiteral("NativeColName")});
                // An English layout shows English names: find the native one.
                if (language == Language::English) {
                    // Goes from each native name to its English one and marks the rows showing it;
                    // the row showing the English name for Filmtitel thus gets "Filmtitel". If two
                    // native names shared an English one, the first would win, because the second
                    // finds no NULL left.
                    for (const Schema::GridColumn &g :
                         Schema::gridColumns(QString::fromUtf8(category)))
                        s.exec(QStringLiteral("UPDATE %1 SET NativeColName = ? WHERE SpalteShow = "
                                              "? AND NativeColName IS NULL")
                                   .arg(name),
                               {g.nativeName, Schema::displayName(language, g.nativeName)});
                }
                // Fills what is left: all rows in a layout that isn't English, otherwise those
                // whose name matched no grid column. Run before the lookup, it would leave no NULL
                // and the English names would remain.
                s.exec(QStringLiteral("UPDATE %1 SET NativeColName = SpalteShow WHERE "
                                      "NativeColName IS NULL")
                           .arg(name));
            }
            s.addColumns(QStringLiteral("tblVersion"), {QStringLiteral("Language")});
            // Without a WHERE, every row of tblVersion gets the language code.
            s.exec(QStringLiteral("UPDATE tblVersion SET [Language] = ?"),
                   {MigrationContext::languageCode()});
        },
        err);
}
