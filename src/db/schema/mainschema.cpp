/*
 * Describes the tables of the main catalogue as data and answers questions about their columns
 * from that description. mainCatalogueTables builds the full list with the help of lookup,
 * linkTable and the shared column functions, some of which also serve the archive database.
 * isYesNoColumn and textWidth each walk that list once, on their first call, and keep a static
 * index by table and column name. A column changed in the list therefore changes their answers as
 * well, with no second place to maintain.
 */
#include "db/schema/mainschema_p.h"
#include "db/schema/schema.h"

#include <QHash>
#include <QSet>

namespace Schema {

using K = ColKind;

namespace {

// A lookup table: key and one value column, indexed for its sorted lists
// and for finding a value by its text.
TableDef lookup(const QString &table, const QString &valueColumn, int width = 255,
                const QString &constraint = QString(), const QList<ColumnDef> &extra = {})
{
    // For example, lookup("tblFSK", "FSK", 20, "NOT NULL") gives the columns ID and FSK and the
    // index "tblFSK_FSK(FSK)". Extra columns go behind the value column and get no index.
    TableDef t{
        table,
        {col(QStringLiteral("ID"), K::Counter), col(valueColumn, K::Text, width, constraint)},
        {}};
    t.columns += extra;
    // SQLite creates an index of its own for a UNIQUE column, so a second one would only cost
    // space and time on writing. The test is case-sensitive: the constraint has to be written in
    // capitals.
    if (!constraint.contains(QLatin1String("UNIQUE")))
        t.indexes << table + QLatin1Char('_') + valueColumn + QLatin1Char('(') + valueColumn +
                         QLatin1Char(')');
    return t;
}

// Joins a video to any number of values, one row per pair. Each side has its own index, so both
// directions are quick: the values of a video and the videos of a value. There is no key and no
// REFERENCES, so the database neither refuses a repeated pair nor removes the links when a video
// is deleted; that is left to the code that writes.
TableDef linkTable(const QString &table, const QString &valueColumn)
{
    return TableDef{table,
                    {col(QStringLiteral("IDVideo"), K::Long), col(valueColumn, K::Long)},
                    {table + QStringLiteral("_IDVideo(IDVideo)"),
                     table + QLatin1Char('_') + valueColumn + QLatin1Char('(') + valueColumn +
                         QLatin1Char(')')}};
}

} // namespace

// The order of the list matters where a table has REFERENCES: what it refers to is listed first.
// Each call builds the whole list anew, so code that needs it often should keep what it derives
// from it, as isYesNoColumn and textWidth do.
QList<TableDef> mainCatalogueTables()
{
    QList<TableDef> t;
    // The Long columns starting with n carry no REFERENCES here, so the database accepts a number
    // without a matching row. The index over Dateiname and Dateipfad serves a search by file name
    // alone or by both, but is of little use for a path alone.
    t << TableDef{QStringLiteral("tblAudioMain"),
                  {col("ID", K::Counter),           col("Dateiname", K::Text, 255),
                   col("Dateipfad", K::Text, 255),  col("Dateigrösse", K::Long),
                   col("Liedtitel", K::Text, 255),  col("Liedlänge", K::Long),
                   col("Kanäle", K::Byte),          col("nVerliehen", K::Long),
                   col("Bewertung", K::Byte),       col("IsCD", K::Bit),
                   col("AudioCDToc", K::Memo),      col("MediumName", K::Text, 255),
                   col("nInterpret", K::Long),      col("nAlbum", K::Long),
                   col("nGenre", K::Long),          col("nJahr", K::Long),
                   col("nCodec", K::Long),          col("nFrequenz", K::Long),
                   col("nBitDatenrate", K::Long),   col("nMedium", K::Long),
                   col("nQuelle", K::Long),         col("nCover", K::Long),
                   col("nCDNr", K::Long),           col("SongNr", K::Integer),
                   col("Tonqualität", K::Byte),     col("Bemerkung", K::Text, 255),
                   col("Schreibgeschützt", K::Bit), col("ErfasstAm", K::Date),
                   col("EAN", K::Text, 13),         col("nStandort", K::Long),
                   col("Vorschaucover", K::Binary)},
                  {"tblAudioMain_Dateiname(Dateiname, Dateipfad)",
                   "tblAudioMain_nInterpret(nInterpret)", "tblAudioMain_nAlbum(nAlbum)",
                   "tblAudioMain_nGenre(nGenre)", "tblAudioMain_nJahr(nJahr)",
                   "tblAudioMain_nCodec(nCodec)", "tblAudioMain_nFrequenz(nFrequenz)",
                   "tblAudioMain_nBitDatenrate(nBitDatenrate)", "tblAudioMain_nMedium(nMedium)",
                   "tblAudioMain_nQuelle(nQuelle)", "tblAudioMain_nCover(nCover)",
                   "tblAudioMain_nCDNr(nCDNr)", "tblAudioMain_nStandort(nStandort)",
                   "tblAudioMain_nVerliehen(nVerliehen)"}};

    // Fields that can have several values, such as actors, studios or picture formats, have no
    // column here; they live in the linkTable tables further down. Not every n column is indexed:
    // nAuflösung, nTVNorm, nFramerate, nFrequenz, nBitDatenrate, nDVDTyp and nDVDVerpackung are
    // not, so a filter on one of these alone reads the whole table. DVDVÖ ends in a capital Ö,
    // while the disc table has DVDVö. SQLite ignores case only for ASCII letters, so SQL must use
    // the exact spelling for each table.
    t << TableDef{QStringLiteral("tblVideoMain"),
                  {col("ID", K::Counter),
                   col("Dateiname", K::Text, 255),
                   col("Dateipfad", K::Text, 255),
                   col("Dateigrösse", K::Long),
                   col("Filmtitel", K::Text, 255),
                   col("Originaltitel", K::Text, 255),
                   col("Filmlänge", K::Long),
                   col("Datenrate", K::Long),
                   col("nVerliehen", K::Long),
                   col("Filminhalt", K::Memo),
                   col("Extras", K::Memo),
                   col("Bewertung", K::Byte),
                   col("nStandort", K::Long),
                   col("Bemerkung", K::Text, 255),
                   col("IsDVD", K::Bit),
                   col("Bildqualität", K::Byte),
                   col("Tonqualität", K::Byte),
                   col("CDAnzahl", K::Byte),
                   col("MediumName", K::Text, 255),
                   col("Kanäle", K::Byte),
                   col("MiniCover", K::Binary),
                   col("nJahr", K::Long),
                   col("nVideoCodec", K::Long),
                   col("nAuflösung", K::Long),
                   col("nTVNorm", K::Long),
                   col("nFramerate", K::Long),
                   col("nAudioCodec", K::Long),
                   col("nFrequenz", K::Long),
                   col("nBitDatenrate", K::Long),
                   col("nRCCode", K::Long),
                   col("nDVDTyp", K::Long),
                   col("nFSK", K::Long),
                   col("nVideoGenre", K::Long),
                   col("nMedium", K::Long),
                   col("nQuelle", K::Long),
                   col("nCover", K::Long),
                   col("FilmNr", K::Long),
                   col("InfoLink", K::Text, 255),
                   col("BewertungExtras", K::Byte),
                   col("Indiziert", K::Bit),
                   col("Schreibgeschützt", K::Bit),
                   col("ErfasstAm", K::Date),
                   col("EAN", K::Text, 13),
                   col("DVDVÖ", K::Date),
                   col("nDVDVerpackung", K::Long),
                   col("nBesitzstatus", K::Long),
                   col("Trailer", K::Text, 255)},
                  {"tblVideoMain_Dateiname(Dateiname, Dateipfad)", "tblVideoMain_FilmNr(FilmNr)",
                   "tblVideoMain_nStandort(nStandort)", "tblVideoMain_nJahr(nJahr)",
                   "tblVideoMain_nVideoCodec(nVideoCodec)", "tblVideoMain_nAudioCodec(nAudioCodec)",
                   "tblVideoMain_nRCCode(nRCCode)", "tblVideoMain_nFSK(nFSK)",
                   "tblVideoMain_nVideoGenre(nVideoGenre)", "tblVideoMain_nMedium(nMedium)",
                   "tblVideoMain_nQuelle(nQuelle)", "tblVideoMain_nCover(nCover)",
                   "tblVideoMain_nBesitzstatus(nBesitzstatus)",
                   "tblVideoMain_nVerliehen(nVerliehen)"}};

    // Lookups that tblDVDArchivMain references must exist before it.
    t << lookup("tblDVDArchivStandort", "Standort", 255, "NOT NULL UNIQUE");
    // Unlike the locations above, these two tables allow the same text twice, so code that looks
    // up a value by its text can find more than one ID.
    t << lookup("tblBesitzstatus", "Besitzstatus", 50);
    t << lookup("tblLeiher", "Person", 50);
    // Front, back and inlay are stored in one row, each as a blob with its own file type and size.
    // It stands before tblDVDArchivMain because nCover there refers to it.
    t << TableDef{QStringLiteral("tblCover"),
                  {col("ID", K::Counter), col("Name", K::Text, 255), col("Front", K::Binary),
                   col("FrontDateityp", K::Text, 10), col("FrontDateigrösse", K::Double),
                   col("Back", K::Binary), col("BackDateityp", K::Text, 10),
                   col("BackDateigrösse", K::Double), col("Inlay", K::Binary),
                   col("InlayDateityp", K::Text, 10), col("InlayDateigrösse", K::Double),
                   col("nCoverTyp", K::Long), col("nCoverKategorie", K::Long),
                   col("Schreibgeschützt", K::Bit)},
                  {"tblCover_Name(Name)", "tblCover_nCoverTyp(nCoverTyp)",
                   "tblCover_nCoverKategorie(nCoverKategorie)"}};

    // Starting from the shared list keeps the first 27 columns equal to the archive's, so a disc
    // can be taken over by those names. Medium is appended separately in both databases and is the
    // 41st column here but the 28th there.
    QList<ColumnDef> myDvds = dvdArchivDiscColumns();
    // ErfasstAm is NOT NULL and has no default, so each insert has to supply it, also for a disc
    // taken over from the archive, which has no such column. The four columns with REFERENCES may
    // be NULL; any other value must exist in the table referred to, which SQLite checks only on
    // connections where foreign key enforcement is switched on.
    myDvds << col("FilmNr", K::Long)
           << col("Bemerkung", K::Text, 255)
           << col("Bewertung", K::Byte)
           << col("Bildqualität", K::Byte)
           << col("Tonqualität", K::Byte)
           << col("BewertungExtras", K::Byte)
           << col("Schreibgeschützt", K::Bit)
           << col("ErfasstAm", K::Date, 0, "NOT NULL")
           << col("nStandort", K::Long, 0, "REFERENCES tblDVDArchivStandort(ID)")
           << col("nBesitzstatus", K::Long, 0, "REFERENCES tblBesitzstatus(ID)")
           << col("nCover", K::Long, 0, "REFERENCES tblCover(ID)")
           << col("nVerliehen", K::Long, 0, "REFERENCES tblLeiher(ID)")
           << col("Trailer", K::Text, 255)
           << col("Medium", K::Text, 50);
    // The first four indexes lack the table's name as a prefix. Index names are unique across a
    // whole SQLite database, so no other table can use nCover or nVerliehen as an index name; the
    // audio and video tables avoid the clash with their prefix.
    t << TableDef{QStringLiteral("tblDVDArchivMain"), myDvds,
                  {"nStandort(nStandort)", "nBesitzstatus(nBesitzstatus)", "nCover(nCover)",
                   "nVerliehen(nVerliehen)", "tblDVDArchivMain_Titel(Titel)",
                   "tblDVDArchivMain_FilmNr(FilmNr)"}};

    // The key is called CDID rather than ID, so general code that expects an ID column doesn't fit
    // this table. One cover can have several rows here, found through the index on CoverID.
    t << TableDef{QStringLiteral("tblCD"),
                  {col("CDID", K::Counter), col("CoverID", K::Long), col("CD", K::Binary),
                   col("Dateityp", K::Text, 10), col("Dateigrösse", K::Double)},
                  {"tblCD_CoverID(CoverID)"}};
    t << versionTable();
    t << treeTable();
    t << TableDef{QStringLiteral("tblNummernBlöcke"),
                  {col("ID", K::Counter), col("Name", K::Text, 50, "NOT NULL"),
                   col("Startnummer", K::Long), col("Endnummer", K::Long), col("Modul", K::Byte)},
                  {}};
    // An ordinary table in spite of its prefix: it is part of the file, and its rows stay until
    // they are deleted. There is no key, so the same IDTwice can be stored more than once.
    t << TableDef{QStringLiteral("tmpAudioDublettenIDs"),
                  {col("IDTwice", K::Long)},
                  {"tmpAudioDublettenIDs_IDTwice(IDTwice)"}};
    t << TableDef{QStringLiteral("tmpVideoDublettenIDs"),
                  {col("IDTwice", K::Long)},
                  {"tmpVideoDublettenIDs_IDTwice(IDTwice)"}};

    // Lookup tables.
    t << lookup("tblInterpret", "Interpret");
    t << lookup("tblAlbum", "Album");
    t << lookup("tblAudioGenre", "AudioGenre", 50);
    t << lookup("tblCDNr", "CDNr", 50);
    t << lookup("tblAudioStandort", "Standort");
    // The years, data rates and frequencies are written out because lookup makes a text column. As
    // Long they sort by value, 96 before 128; as text "128" would come first.
    t << TableDef{QStringLiteral("tblJahr"),
                  {col("ID", K::Counter), col("Jahr", K::Long)},
                  {"tblJahr_Jahr(Jahr)"}};
    t << TableDef{QStringLiteral("tblAudioDatenrate"),
                  {col("ID", K::Counter), col("Datenrate", K::Long)},
                  {"tblAudioDatenrate_Datenrate(Datenrate)"}};
    t << TableDef{QStringLiteral("tblFrequenz"),
                  {col("ID", K::Counter), col("Frequenz", K::Long)},
                  {"tblFrequenz_Frequenz(Frequenz)"}};
    // The extra flag is a Bit column, so isYesNoColumn finds it in this list like those of the
    // main tables.
    t << lookup("tblAudioCodec", "Codec", 50, QString(), {col("IsAudioCodec", K::Bit)});
    t << lookup("tblMedium", "Medium", 50, QString(),
                {col("IsAudioMedium", K::Bit), col("Icon", K::Binary)});
    t << lookup("tblQuelle", "Quelle", 50, QString(), {col("Icon", K::Binary)});
    t << lookup("tblVideoStandort", "Standort");
    t << lookup("tblVideoCodec", "Codec", 50);
    t << lookup("tblResolution", "Auflösung", 50);
    t << lookup("tblTVNorm", "TVNorm", 50);
    t << lookup("tblFps", "Framerate", 50);
    t << lookup("tblRCCode", "RCCode", 50);
    t << lookup("tblDVDTyp", "DVDTyp", 50);
    // NOT NULL without UNIQUE: an entry must have a text, but the same text may occur twice, and
    // the index is still created by lookup.
    t << lookup("tblFSK", "FSK", 20, "NOT NULL");
    t << lookup("tblVideoGenre", "VideoGenre", 50);
    t << lookup("tblDVDVerpackung", "DVDVerpackung", 50);
    t << lookup("tblCoverTyp", "CoverTyp", 50, QString(), {col("Icon", K::Binary)});
    t << lookup("tblCoverKategorie", "Kategorie", 50, QString(), {col("Icon", K::Binary)});

    // Value tables of the many-valued video fields and their links.
    t << lookup("tblBildformat", "Bildformat");
    t << lookup("tblTonformat", "Tonformat");
    t << lookup("tblSprache", "Sprache");
    t << lookup("tblSchauspieler", "Schauspieler");
    t << lookup("tblHerstellungsland", "Herstellungsland");
    t << lookup("tblStudio", "Studio");
    t << lookup("tblRegisseur", "Regisseur");
    t << lookup("tblDrehbuch", "Drehbuch");
    t << linkTable("tblVideoBildformat", "IDBildformat");
    t << linkTable("tblVideoTonformat", "IDTonformat");
    t << linkTable("tblVideoSprache", "IDSprache");
    // The only link table here without a value table of the matching name; there is no
    // tblUntertitel in this list.
    t << linkTable("tblVideoUntertitel", "IDUntertitel");
    t << linkTable("tblVideoSchauspieler", "IDSchauspieler");
    t << linkTable("tblVideoHerstellungsland", "IDHerstellungsland");
    t << linkTable("tblVideoStudio", "IDStudio");
    t << linkTable("tblVideoRegisseur", "IDRegisseur");
    t << linkTable("tblVideoDrehbuch", "IDDrehbuch");

    // The category is part of the index because nGeliehen alone doesn't say which kind of item was
    // lent: number 5 can occur once per Kategorie. A query should therefore give Kategorie as
    // well, which is also what lets it use the index. Kategorie is NOT NULL for the same reason.
    t << TableDef{
        QStringLiteral("tblLeihhistorie"),
        {col("ID", K::Counter), col("nLeiher", K::Long), col("nGeliehen", K::Long),
         col("Kategorie", K::Text, 10, "NOT NULL"), col("Von", K::Date), col("Bis", K::Date),
         col("Zurück", K::Bit), col("Bemerkung", K::Text, 255)},
        {"tblLeihhistorie_nGeliehen(Kategorie, nGeliehen)", "tblLeihhistorie_nLeiher(nLeiher)"}};

    // Catalogue tables (ordinary tables despite the "qry" prefix).
    t << TableDef{QStringLiteral("qryAudioAuswahldaten"), auswahlColumns(false), {}};
    // Only the two video tables ask for the additional mTableName column, here and in
    // qryVideoSuchdaten. An insert that names mTableName works for those alone.
    t << TableDef{QStringLiteral("qryVideoAuswahldaten"), auswahlColumns(true), {}};
    t << TableDef{QStringLiteral("qryDVDArchivAuswahldaten"), auswahlColumns(false), {}};
    t << TableDef{QStringLiteral("qryAudioSuchdaten"), suchColumns(false), {}};
    t << TableDef{QStringLiteral("qryVideoSuchdaten"), suchColumns(true), {}};
    t << TableDef{QStringLiteral("qryDVDArchivSuchdaten"), suchColumns(false), {}};
    return t;
}

// Tells whether a column is declared as Bit or NullableBit in the main catalogue. Upper and lower
// case make no difference, umlauts included. An unknown table or column gives false, so a
// misspelled name looks like an ordinary column.
bool isYesNoColumn(const QString &table, const QString &column)
{
    // Built by the first call and only read afterwards; C++ makes the initialization of a local
    // static safe when several threads arrive at once. The entries are joined with a dot, so
    // ("tblVideoMain", "ISDVD") is looked up as "tblvideomain.isdvd" and found.
    static const QSet<QString> yesNo = [] {
        QSet<QString> names;
        for (const TableDef &t : mainCatalogueTables()) {
            for (const ColumnDef &c : t.columns) {
                if (c.kind == ColKind::Bit || c.kind == ColKind::NullableBit)
                    names.insert((t.name + QLatin1Char('.') + c.name).toCaseFolded());
            }
        }
        return names;
    }();
    return yesNo.contains((table + QLatin1Char('.') + column).toCaseFolded());
}

// Shared by the main catalogue and the archive. ID is a plain Long key and not a Counter, so the
// writer chooses it; createDVDArchiv stores its single row under 1.
TableDef versionTable()
{
    return TableDef{QStringLiteral("tblVersion"),
                    {col("ID", K::Long, 0, "PRIMARY KEY"), col("Version", K::Text, 10),
                     col("Language", K::Text, 2)},
                    {}};
}

// Has no key column, and the index on NodeName isn't unique, so two nodes may have the same name
// and a change by name affects both.
TableDef treeTable()
{
    return TableDef{QStringLiteral("tblTreeMedien"),
                    {col("NodeName", K::Text, 255), col("NodeFilter", K::Memo),
                     col("NodeIcon", K::Text, 50), col("NodeFilterInXML", K::Memo)},
                    {"tblTreeMedien_NodeName(NodeName)"}};
}

// The optional column comes last and may be NULL, so the first four columns are the same in both
// forms and one insert that names only these fits either.
QList<ColumnDef> auswahlColumns(bool withLinkTable)
{
    QList<ColumnDef> c = {col("VisibleTableName", K::Text, 50, "NOT NULL"),
                          col("RealTableName", K::Text, 50, "NOT NULL"),
                          col("LinkColName", K::Text, 50, "NOT NULL"),
                          col("OrderColName", K::Text, 50, "NOT NULL")};
    if (withLinkTable)
        c << col("mTableName", K::Text, 50);
    return c;
}

// Differs from auswahlColumns in that LinkColName may be NULL here, and in the flag
// NoCompareSupported. The archive database uses the form without mTableName, and createDVDArchiv
// inserts into exactly these five columns.
QList<ColumnDef> suchColumns(bool withLinkTable)
{
    QList<ColumnDef> c = {
        col("VisibleColName", K::Text, 50, "NOT NULL"),
        col("RealTableName", K::Text, 50, "NOT NULL"), col("LinkColName", K::Text, 50),
        col("OrderColName", K::Text, 50, "NOT NULL"), col("NoCompareSupported", K::Bit)};
    if (withLinkTable)
        c << col("mTableName", K::Text, 50);
    return c;
}

// Returns the declared width of a column, or -1 when the name is unknown or the column has no
// width. For example ("TBLFSK", "fsk") gives 20, while ("tblVersion", "ID"), declared with 0,
// gives -1. A caller has to treat -1 as "no limit known" and not use it as a length.
int textWidth(const QString &table, const QString &column)
{
    static const QHash<QString, int> widths = [] {
        QHash<QString, int> h;
        for (const TableDef &t : mainCatalogueTables()) {
            for (const ColumnDef &c : t.columns) {
                // Leaving out widths of 0 lets columns without a limit fall through to the same -1
                // as unknown names, so a caller never receives 0.
                if (c.width > 0)
                    h.insert(t.name.toLower() + QLatin1Char('.') + c.name.toLower(), c.width);
            }
        }
        return h;
    }();
    return widths.value(table.toLower() + QLatin1Char('.') + column.toLower(), -1);
}

} // namespace Schema
