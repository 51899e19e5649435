/*
 * Builds small SQLite catalogues and settings files in old layouts, filled with hand-made rows
 * that include blanks, near duplicates, overlong texts and keys that lead nowhere. Each build runs
 * through withFile(), which opens the file, starts a transaction and passes on a Builder that
 * stops at the first failing statement; the transaction is committed only if none failed. An old
 * catalogue takes its fixed lists from a template file, which must be filled beforehand. The rows
 * refer to each other by literal keys across the fill functions, so a key changed in one place
 * must be followed in the others.
 */
#include "legacyfixtures.h"

#include "db/migration/migrationfixtures.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace LegacyFixtures {

namespace {

// Runs statements until the first failure, which it remembers.
class Builder
{
public:
    // Keeps only a reference, so the connection must outlive the Builder.
    explicit Builder(QSqlDatabase &db) : m_db(db) {}
    // The error text doubles as the state: empty means that no statement has failed.
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Does nothing once a statement has failed, so callers can issue long runs without testing
    // each one, and the first cause is the one reported. Values are bound by position, the first
    // to the first question mark.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        if (!ok())
            return;
        QSqlQuery q(m_db);
        bool done = q.prepare(sql);
        if (done) {
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            done = q.exec();
        }
        // The bracketed statement is added even if the driver gives no text, so m_error cannot
        // stay empty after a failure. The cut at 200 characters keeps the long CREATE statements
        // from flooding the message.
        if (!done)
            m_error =
                q.lastError().text() + QStringLiteral(" [") + sql.left(200) + QLatin1Char(']');
    }

    // Builds one statement and runs it for each row: the columns ID and Name give "INSERT INTO t
    // (ID, Name) VALUES (?, ?)". A row must therefore list its values in the order of the columns,
    // and as many of them. No rows means no statement.
    void rows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
    {
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QStringLiteral(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        for (const QVariantList &r : rows)
            exec(sql, r);
    }

private:
    QSqlDatabase &m_db;
    QString m_error;
};

// Runs f on an open connection inside a transaction and returns true only after a successful
// commit. Queries that f creates should end with it, since the connection is closed and removed
// right after. On failure the rows and tables made by f are rolled back, and why, which may be
// null, gets the reason.
template <typename F> bool withFile(const QString &path, QString *why, F f)
{
    // Qt keeps connection names for the whole process, and adding a name already in use would
    // replace that connection; the UUID keeps calls apart, nested ones included.
    const QString name = QStringLiteral("legacy-fixture-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open() && db.transaction()) {
            Builder b(db);
            f(db, b);
            // If the commit itself fails, the Builder has no error text, and the message comes
            // from the connection instead.
            ok = b.ok() && db.commit();
            if (!ok) {
                if (why)
                    *why = b.error().isEmpty() ? db.lastError().text() : b.error();
                db.rollback();
            }
        } else if (why) {
            *why = db.lastError().text();
        }
        db.close();
    }
    // Has to stand outside the block above: Qt expects no QSqlDatabase object for the name to be
    // alive when it is removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The key-and-text rows of a table.
QList<QVariantList> readRows(const QString &path, const QString &sql)
{
    // A file that does not open and a query that fails both end in an empty list, with no message.
    // makeOldCatalogue() takes an empty list as an error and words its own.
    QList<QVariantList> out;
    withFile(path, nullptr, [&](QSqlDatabase &db, Builder &) {
        QSqlQuery q(db);
        q.exec(sql);
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
    });
    return out;
}

// An invalid QVariant is bound as SQL NULL. The rows below use it beside the empty text "", and
// the two are different values in the file.
const QVariant Null;

// The lists the old program kept fixed: table, value column.
const QList<QPair<QString, QString>> fixedLists = {
    {"tblAudioCodec", "Codec"},  {"tblVideoCodec", "Codec"},        {"tblFrequenz", "Frequenz"},
    {"tblMedium", "Medium"},     {"tblQuelle", "Quelle"},           {"tblTVNorm", "TVNorm"},
    {"tblRCCode", "RCCode"},     {"tblDVDTyp", "DVDTyp"},           {"tblFSK", "FSK"},
    {"tblCoverTyp", "CoverTyp"}, {"tblCoverKategorie", "Kategorie"}};

// The explicit ID column lets the fill functions choose their keys. AUTOINCREMENT makes SQLite
// remember the highest key used, even after its row is deleted.
QString lookupTable(const QString &table, const QString &column, const QString &type)
{
    return QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, %2 %3)")
        .arg(table, column, type);
}

// The flag v10 changes two things here: the declared type of AudioCDToc and the columns of the
// view VideoMain. No foreign keys are declared, which is what lets the fill functions store keys
// that have no matching row.
void createOldSchema(Builder &b, bool v10)
{
    b.exec(QStringLiteral("CREATE TABLE tblVersion (ID INTEGER PRIMARY KEY, Version TEXT(10))"));
    for (const char *catalogue : {"qryAudioAuswahldaten", "qryVideoAuswahldaten"})
        b.exec(QStringLiteral("CREATE TABLE %1 (VisibleTableName TEXT(50), RealTableName "
                              "TEXT(50), LinkColName TEXT(50), OrderColName TEXT(50), "
                              "mTableName TEXT(50))")
                   .arg(QString::fromUtf8(catalogue)));
    for (const auto &[table, column] : fixedLists)
        b.exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, %2 TEXT(50))")
                   .arg(table, column));
    const QList<QPair<const char *, const char *>> texts = {
        {"tblInterpret", "TEXT(255)"},    {"tblAlbum", "TEXT(255)"},
        {"tblCDNr", "TEXT(50)"},          {"tblResolution", "TEXT(50)"},
        {"tblBildformat", "TEXT(255)"},   {"tblFps", "TEXT(50)"},
        {"tblTonFormat", "TEXT(255)"},    {"tblSprache", "TEXT(255)"},
        {"tblSchauspieler", "TEXT(255)"}, {"tblHerstellungsland", "TEXT(255)"},
        {"tblStudio", "TEXT(255)"},       {"tblVideoGenre", "TEXT(50)"},
        {"tblRegisseur", "TEXT(255)"},    {"tblDrehbuch", "TEXT(255)"}};
    for (const auto &[table, type] : texts) {
        const QString t = QString::fromUtf8(table);
        // The column is named after the table without its first three letters, so tblAlbum gets
        // Album and tblTonFormat gets TonFormat. The two tables handled below do not follow that
        // pattern and would otherwise get columns that fillLookups() does not write to.
        QString column = t.mid(3);
        if (t == QLatin1String("tblResolution"))
            column = QStringLiteral("Auflösung");
        else if (t == QLatin1String("tblFps"))
            column = QStringLiteral("Framerate");
        b.exec(lookupTable(t, column, QString::fromUtf8(type)));
    }
    b.exec(
        lookupTable(QStringLiteral("tblJahr"), QStringLiteral("Jahr"), QStringLiteral("INTEGER")));
    b.exec(lookupTable(QStringLiteral("tblAudioDatenrate"), QStringLiteral("Datenrate"),
                       QStringLiteral("INTEGER")));
    b.exec(QStringLiteral("CREATE TABLE tblAudioGenre (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "AudioGenre TEXT(50), GenreCode INTEGER)"));
    b.exec(QStringLiteral(
        "CREATE TABLE tblCover (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(255), Front BLOB, "
        "FrontDateityp TEXT(10), FrontDateigrösse REAL, Back BLOB, BackDateityp TEXT(10), "
        "BackDateigrösse REAL, Inlay BLOB, InlayDateityp TEXT(10), InlayDateigrösse REAL, "
        "nCoverTyp INTEGER, nCoverKategorie INTEGER)"));
    b.exec(QStringLiteral("CREATE TABLE tblCD (CDID INTEGER PRIMARY KEY AUTOINCREMENT, CoverID "
                          "INTEGER, CD BLOB, Dateityp TEXT(10), Dateigrösse REAL)"));
    // SQLite does not enforce the length in TEXT(255), so the declared type matters only to code
    // that reads the schema. Texts of 300 characters and more are stored whole in such columns.
    b.exec(QStringLiteral(
               "CREATE TABLE tblAudioMain (ID INTEGER PRIMARY KEY AUTOINCREMENT, Dateiname "
               "TEXT(255), Dateipfad TEXT(255), Dateigrösse INTEGER, Liedtitel TEXT(255), "
               "Liedlänge INTEGER, Kanäle INTEGER, Verliehen TEXT(50), Bewertung INTEGER, IsCD "
               "INTEGER NOT NULL DEFAULT 0, AudioCDToc %1, MediumName TEXT(255), nInterpret "
               "INTEGER, nAlbum INTEGER, nGenre INTEGER, nJahr INTEGER, nCodec INTEGER, "
               "nFrequenz INTEGER, nBitDatenrate INTEGER, nMedium INTEGER, nQuelle INTEGER, "
               "nCover INTEGER, nCDNr INTEGER)")
               .arg(v10 ? QStringLiteral("TEXT(255)") : QStringLiteral("TEXT")));
    b.exec(QStringLiteral("CREATE INDEX tblAudioMain_nInterpret ON tblAudioMain(nInterpret)"));
    b.exec(QStringLiteral(
        "CREATE TABLE tblVideoMain (ID INTEGER PRIMARY KEY AUTOINCREMENT, Dateiname TEXT(255), "
        "Dateipfad TEXT(255), Dateigrösse INTEGER, Filmtitel TEXT(255), Originaltitel TEXT(255), "
        "Filmlänge INTEGER, Datenrate INTEGER, Verliehen TEXT(50), Filminhalt TEXT, Extras TEXT, "
        "Bewertung INTEGER, Standort TEXT(255), Bemerkung TEXT(255), IsDVD INTEGER NOT NULL "
        "DEFAULT 0, Bildqualität INTEGER, Tonqualität INTEGER, CDAnzahl INTEGER, MediumName "
        "TEXT(255), Kanäle INTEGER, MiniCover BLOB, nJahr INTEGER, nVideoCodec INTEGER, "
        "nAuflösung INTEGER, nTVNorm INTEGER, nFramerate INTEGER, nAudioCodec INTEGER, nFrequenz "
        "INTEGER, nBitDatenrate INTEGER, nRCCode INTEGER, nDVDTyp INTEGER, nFSK INTEGER, "
        "nVideoGenre INTEGER, nMedium INTEGER, nQuelle INTEGER, nCover INTEGER, mBildformat "
        "INTEGER, mTonformat INTEGER, mSprache INTEGER, mUntertitel INTEGER, mSchauspieler "
        "INTEGER, mHerstellungsland INTEGER, mStudio INTEGER, mRegisseur INTEGER, mDrehbuch "
        "INTEGER)"));
    // The name goes into both places of the statement: Sprache gives the table tblVideoSprache
    // with the columns IDVideo and IDSprache. There is no key or unique index, so the same pair
    // can be stored more than once, which fillVideo() makes use of.
    for (const char *link : {"Bildformat", "Tonformat", "Sprache", "Untertitel", "Schauspieler",
                             "Herstellungsland", "Studio", "Regisseur", "Drehbuch"})
        b.exec(QStringLiteral("CREATE TABLE tblVideo%1 (IDVideo INTEGER, ID%1 INTEGER)")
                   .arg(QString::fromUtf8(link)));
    // The 1.0 view lacks the Standort column that the other layout shows.
    b.exec(v10 ? QStringLiteral("CREATE VIEW VideoMain AS SELECT ID, Filmtitel FROM tblVideoMain")
               : QStringLiteral("CREATE VIEW VideoMain AS SELECT tblVideoMain.ID, "
                                "tblVideoMain.Filmtitel, tblVideoMain.Standort FROM tblVideoMain"));
}

// Each row ties a visible name to a lookup table, its text column and the place of the key. With
// an mTableName the key sits in that link table, as IDSprache does in tblVideoSprache; without one
// it sits in the main table, as nJahr does. Sprache and Untertitel share the lookup table
// tblSprache but have separate link tables, so a change to a language row touches both fields.
void fillCatalogues(Builder &b)
{
    const QStringList columns = {"VisibleTableName", "RealTableName", "LinkColName", "OrderColName",
                                 "mTableName"};
    b.rows(QStringLiteral("qryAudioAuswahldaten"), columns,
           {{"Interpret", "tblInterpret", "nInterpret", "Interpret", Null},
            {"Album", "tblAlbum", "nAlbum", "Album", Null},
            {"Jahr", "tblJahr", "nJahr", "Jahr", Null},
            {"Bitrate", "tblAudioDatenrate", "nBitDatenrate", "Datenrate", Null},
            {"CD-Nr.", "tblCDNr", "nCDNr", "CDNr", Null},
            {"Medium", "tblMedium", "nMedium", "Medium", Null},
            {"Quelle", "tblQuelle", "nQuelle", "Quelle", Null}});
    // Single-valued fields are marked both ways old files mark them.
    b.rows(QStringLiteral("qryVideoAuswahldaten"), columns,
           {{"Jahr", "tblJahr", "nJahr", "Jahr", Null},
            {"Auflösung", "tblResolution", "nAuflösung", "Auflösung", Null},
            {"Framerate", "tblFps", "nFramerate", "Framerate", ""},
            {"Genre", "tblVideoGenre", "nVideoGenre", "VideoGenre", Null},
            {"Bitrate (Audio)", "tblAudioDatenrate", "nBitDatenrate", "Datenrate", Null},
            {"Medium", "tblMedium", "nMedium", "Medium", ""},
            {"Quelle", "tblQuelle", "nQuelle", "Quelle", Null},
            {"Bildformat", "tblBildformat", "IDBildformat", "Bildformat", "tblVideoBildformat"},
            {"Tonformat", "tblTonFormat", "IDTonformat", "TonFormat", "tblVideoTonformat"},
            {"Sprache", "tblSprache", "IDSprache", "Sprache", "tblVideoSprache"},
            {"Untertitel", "tblSprache", "IDUntertitel", "Sprache", "tblVideoUntertitel"},
            {"Schauspieler", "tblSchauspieler", "IDSchauspieler", "Schauspieler",
             "tblVideoSchauspieler"},
            {"Land", "tblHerstellungsland", "IDHerstellungsland", "Herstellungsland",
             "tblVideoHerstellungsland"},
            {"Firma/Verleih", "tblStudio", "IDStudio", "Studio", "tblVideoStudio"},
            {"Regie", "tblRegisseur", "IDRegisseur", "Regisseur", "tblVideoRegisseur"},
            {"Drehbuch", "tblDrehbuch", "IDDrehbuch", "Drehbuch", "tblVideoDrehbuch"}});
}

// Keys are given explicitly because the main and link rows name them as literals. A key already in
// the table makes the insert fail, and with it the whole build.
void values(Builder &b, const QString &table, const QString &column,
            const QList<QPair<int, QVariant>> &rows)
{
    for (const auto &[id, value] : rows)
        b.exec(QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (?, ?)").arg(table, column),
               {id, value});
}

// The ordinary rows already hold awkward texts: artist 4 is 300 characters long in a column
// declared for 255, artist 5 is an empty text but not NULL, and album 3 contains a line break.
// With v10 set, untidy copies of some rows are added under new keys.
void fillLookups(Builder &b, bool v10)
{
    values(
        b, "tblInterpret", "Interpret",
        {{1, "Die Ärzte"}, {2, "Mara Ost"}, {3, "Zoë „Live“ Band"}, {4, longText(300)}, {5, ""}});
    values(b, "tblAlbum", "Album",
           {{1, "Geräusch"}, {2, "Nordlicht"}, {3, "Auf dem Weg\nnach Hause"}});
    // The tracks refer to GenreCode and not to ID: their nGenre values 17, 67 and 49 are codes
    // here, and no row has them as ID. The last row differs from the first only in case and has
    // code 1, which is also the first row's ID, so reading nGenre as an ID would pick the wrong
    // row for track 3.
    b.rows("tblAudioGenre", {"ID", "AudioGenre", "GenreCode"},
           {{1, "Rock", 17},
            {2, "Psychadelic", 67},
            {3, "Pop", 13},
            {4, "Gothic", 49},
            {5, "rock", 1}});
    values(b, "tblJahr", "Jahr", {{1, 1999}, {2, 2004}, {3, 1985}});
    values(b, "tblAudioDatenrate", "Datenrate", {{1, 128}, {2, 192}, {3, 320}});
    values(b, "tblResolution", "Auflösung", {{1, "720x576"}, {2, "1920x1080"}});
    values(b, "tblBildformat", "Bildformat", {{1, "16:9"}, {2, "4:3"}});
    values(b, "tblFps", "Framerate", {{1, "25.000"}, {2, "23.976"}, {3, "29.97"}});
    values(b, "tblTonFormat", "TonFormat", {{1, "Dolby Digital 5.1"}, {2, "DTS"}});
    values(b, "tblSprache", "Sprache", {{1, "Deutsch"}, {2, "Englisch"}, {3, "Französisch"}});
    values(b, "tblSchauspieler", "Schauspieler",
           {{1, "Jürgen Prochnow"}, {2, "Hannelore Elsner"}, {3, "Peter O'Toole"}});
    values(b, "tblHerstellungsland", "Herstellungsland", {{1, "Deutschland"}, {2, "USA"}});
    values(b, "tblVideoGenre", "VideoGenre", {{1, "Krimi"}, {2, "Drama"}, {3, "Dokumentarfilm"}});
    values(b, "tblRegisseur", "Regisseur", {{1, "Wolfgang Petersen"}, {2, "Doris Dörrie"}});
    values(b, "tblDrehbuch", "Drehbuch", {{1, "Doris Dörrie"}});
    // tblCDNr and tblStudio stay empty.
    if (v10) {
        // What the clean-up merges and removes.
        values(b, "tblInterpret", "Interpret",
               {{6, " Die Ärzte"}, {7, "mara ost "}, {8, "   "}, {9, "50 Cent"}, {10, "50% "}});
        // These two differ only in the side on which the blank stands, and no album has the bare
        // text, so neither is a copy of a tidy row.
        values(b, "tblAlbum", "Album", {{4, " Pop"}, {5, "Pop "}});
        // Language 4 is language 1 with a blank at the end. In fillVideo() film 2 uses it both as
        // Sprache and as Untertitel, so both link tables are affected when the two rows become
        // one.
        values(b, "tblSprache", "Sprache", {{4, "Deutsch "}});
        values(b, "tblSchauspieler", "Schauspieler", {{4, " Jürgen Prochnow"}});
        // A genre of blanks only; film 3 points to it when v10 is set.
        values(b, "tblVideoGenre", "VideoGenre", {{4, "  "}});
        // This goes into a list already filled from the template, so key 20 must be free there.
        // Track 6 and film 2 refer to it by that number.
        values(b, "tblQuelle", "Quelle", {{20, "Festplatte "}});
    }
}

// Cover 17 has no back picture but still a type and a size of 0 for it, cover 18 has no inlay and
// leaves those columns NULL, and cover 20 has no pictures at all. Types and sizes are free values:
// picture() writes the same PNG header whatever the type says, and 72 bytes whatever the size
// says.
void fillCovers(Builder &b)
{
    b.rows("tblCover",
           {"ID", "Name", "Front", "FrontDateityp", "FrontDateigrösse", "Back", "BackDateityp",
            "BackDateigrösse", "Inlay", "InlayDateityp", "InlayDateigrösse", "nCoverTyp",
            "nCoverKategorie"},
           {{17, "Geräusch – Cover", picture('F'), "png", 4.0, Null, "jpg", 0.0, picture('I'),
             "gif", 1.5, 1, 1},
            {18, "Stille Küste", picture('f'), "jpg", 12.25, picture('b'), "jpg", 8.0, Null, Null,
             Null, 2, 5},
            {20, "Ohne Bilder", Null, Null, Null, Null, Null, Null, Null, Null, Null, 3, Null}});
    // The last disc picture belongs to cover 99, which is not among the covers above.
    b.rows("tblCD", {"CDID", "CoverID", "CD", "Dateityp", "Dateigrösse"},
           {{5, 17, picture('C'), "jpg", 2.5},
            {9, 18, picture('D'), "jpg", 3.0},
            {11, 99, picture('X'), "jpg", 1.0}});
}

// Keys of the fixed lists by their texts.
QVariant keyOf(const QList<QVariantList> &list, const QString &text)
{
    // Compares the whole text, case included, and takes the first match. A text missing from the
    // template gives Null, which is stored without an error, so a renamed list entry shows up only
    // as an empty column.
    for (const QVariantList &r : list) {
        if (r.at(1).toString() == text)
            return r.at(0);
    }
    return Null;
}

// Tracks 1 to 5 go into both layouts, 6 to 8 only into 1.0. The keys of medium, codec, frequency
// and source are looked up in the template's lists, while those of artist, album, genre, year and
// bit rate are the literals of fillLookups().
void fillAudio(Builder &b, const QHash<QString, QList<QVariantList>> &fixed, bool v10)
{
    const QVariant mp3 = keyOf(fixed["tblMedium"], "MP3");
    const QVariant cd = keyOf(fixed["tblMedium"], "Audio-CD");
    const QVariant mp3Codec = keyOf(fixed["tblAudioCodec"], "MP3");
    const QVariant hz44 = keyOf(fixed["tblFrequenz"], "44100");
    const QVariant disk = keyOf(fixed["tblQuelle"], "Festplatte");
    const QVariant cdrom = keyOf(fixed["tblQuelle"], "CD-ROM");
    // Each row below lists its 23 values in exactly this order. A value left out or swapped shifts
    // the rest into the wrong columns, and SQLite would store most of them without complaint,
    // since it does not insist on the declared types.
    const QStringList columns = {"ID",         "Dateiname", "Dateipfad",     "Dateigrösse",
                                 "Liedtitel",  "Liedlänge", "Kanäle",        "Verliehen",
                                 "Bewertung",  "IsCD",      "AudioCDToc",    "MediumName",
                                 "nInterpret", "nAlbum",    "nGenre",        "nJahr",
                                 "nCodec",     "nFrequenz", "nBitDatenrate", "nMedium",
                                 "nQuelle",    "nCover",    "nCDNr"};
    // Tracks 2 and 3 are the CD tracks, with IsCD -1 and no path or size; the others have 0. Track
    // 2 holds a TOC of 4 + 400 = 404 characters, track 3 none. Track 4 points to album 99 and
    // track 5 to cover 99, neither of which exists, and track 5 also uses the artist with the
    // empty name. Verliehen occurs with outer blanks, without them, as blanks only and as NULL.
    QList<QVariantList> rows = {
        {1,
         "01 Zu spät.mp3",
         "/musik/ärzte/",
         4200311,
         "Zu spät",
         184,
         2,
         "  Anna Berg  ",
         7,
         0,
         Null,
         "",
         1,
         1,
         17,
         1,
         mp3Codec,
         hz44,
         1,
         mp3,
         disk,
         17,
         Null},
        {2,
         "Track07",
         Null,
         Null,
         "Westerland",
         221,
         2,
         "Anna Berg",
         10,
         -1,
         QStringLiteral("TOC ") + longText(400),
         "Nordlicht CD",
         1,
         2,
         67,
         2,
         mp3Codec,
         hz44,
         2,
         cd,
         cdrom,
         Null,
         Null},
        {3, "TrackA7", Null, Null, "Zoë „live“", 200,  2,    "O'Brien", 5,     -1,   Null, "",
         3, 2,         1,    Null, Null,         Null, Null, cd,        cdrom, Null, Null},
        {4, "lang.mp3", "/musik/", 1000, longText(300), 61,   1, "   ", 0,    0,    Null, "",
         4, 99,         49,        3,    mp3Codec,      hz44, 3, mp3,   disk, Null, Null},
        {5,    "leer.mp3", "/musik/", 10,   "Ohne Interpret",
         5,    1,          Null,      Null, 0,
         Null, "",         5,         3,    Null,
         Null, Null,       Null,      Null, mp3,
         disk, 99,         Null}};
    // These tracks use the untidy artists: 6 points to artist 6, a copy of 1 with a leading blank;
    // 7 to artist 8, which is blanks only; and 8 to artist 7, a copy of 2 in lower case with a
    // trailing blank. Track 6 also uses source 20. Merging or removing those rows therefore has to
    // deal with keys still in use.
    if (v10) {
        rows << QVariantList{6,         "06 Ärzte.mp3",
                             "/musik/", 20,
                             "Doppelt", 100,
                             2,         Null,
                             3,         0,
                             Null,      "",
                             6,         1,
                             17,        1,
                             mp3Codec,  hz44,
                             1,         mp3,
                             20,        Null,
                             Null}
             << QVariantList{7,
                             "07 leer.mp3",
                             "/musik/",
                             20,
                             "Leerer Name",
                             100,
                             2,
                             Null,
                             3,
                             0,
                             Null,
                             "",
                             8,
                             1,
                             17,
                             1,
                             mp3Codec,
                             hz44,
                             1,
                             mp3,
                             disk,
                             Null,
                             Null}
             << QVariantList{8, "08 Ost.mp3", "/musik/", 20,   "Ost klein", 100, 2, Null,     3,
                             0, Null,         "",        7,    1,           17,  1, mp3Codec, hz44,
                             1, mp3,          disk,      Null, Null};
    }
    b.rows("tblAudioMain", columns, rows);
}

// Writes three films, sets their m columns and then fills the link tables. Film 1 has a value in
// every column listed here, film 2 is partly filled, and film 3 is nearly empty.
void fillVideo(Builder &b, const QHash<QString, QList<QVariantList>> &fixed, bool v10)
{
    const QVariant dvd = keyOf(fixed["tblMedium"], "DVD");
    const QVariant avi = keyOf(fixed["tblMedium"], "AVI");
    const QVariant pal = keyOf(fixed["tblTVNorm"], "PAL");
    const QVariant rc2 = keyOf(fixed["tblRCCode"], "RC-2");
    const QVariant dvd9 = keyOf(fixed["tblDVDTyp"], "DVD-9");
    const QVariant fsk12 = keyOf(fixed["tblFSK"], "FSK-12");
    const QVariant hz48 = keyOf(fixed["tblFrequenz"], "48000");
    const QVariant dvdrom = keyOf(fixed["tblQuelle"], "DVD-ROM");
    // Dateiname, Dateipfad and Dateigrösse are not in the list and stay NULL for the films; the m
    // columns are set by the updates further down.
    const QStringList columns = {
        "ID",           "Filmtitel",     "Originaltitel", "Filmlänge",  "Datenrate",  "Verliehen",
        "Filminhalt",   "Extras",        "Bewertung",     "Standort",   "Bemerkung",  "IsDVD",
        "Bildqualität", "Tonqualität",   "CDAnzahl",      "MediumName", "Kanäle",     "MiniCover",
        "nJahr",        "nVideoCodec",   "nAuflösung",    "nTVNorm",    "nFramerate", "nAudioCodec",
        "nFrequenz",    "nBitDatenrate", "nRCCode",       "nDVDTyp",    "nFSK",       "nVideoGenre",
        "nMedium",      "nQuelle",       "nCover"};
    // The inhalt text of film 1 mixes a bare line feed with a carriage return and line feed. Film
    // 2 has the Standort of film 1 with a blank at the end, and an original title of 300
    // characters. Film 3 points to year 42 and cover 99, which do not exist, and its Standort is
    // blanks only. The codec keys are plain numbers, not looked up in the template.
    QList<QVariantList> rows = {
        {1,
         "Das Boot",
         "Das Boot",
         8940,
         4500,
         "Ben Cramer",
         QStringLiteral("„Ein U-Boot“ im Krieg.\nZweite Zeile\r\nDritte Zeile"),
         "Making-of",
         9,
         "Regal 1",
         "Director's Cut",
         -1,
         8,
         7,
         1,
         "",
         6,
         picture('M'),
         3,
         6,
         1,
         pal,
         1,
         7,
         hz48,
         3,
         rc2,
         dvd9,
         fsk12,
         1,
         dvd,
         dvdrom,
         18},
        {2,
         "Stille Küste",
         longText(300),
         5400,
         1200,
         "Anna Berg",
         Null,
         Null,
         10,
         "Regal 1 ",
         Null,
         0,
         0,
         10,
         2,
         "",
         2,
         Null,
         1,
         1,
         2,
         pal,
         2,
         11,
         hz48,
         1,
         rc2,
         Null,
         fsk12,
         2,
         avi,
         v10 ? QVariant(20) : dvdrom,
         Null},
        {3,    "Ohne Alles", Null, Null, Null, Null,
         Null, Null,         Null, "  ", Null, 0,
         Null, Null,         Null, Null, Null, Null,
         42,   18,           Null, Null, Null, 5,
         Null, Null,         Null, Null, Null, v10 ? QVariant(4) : Null,
         Null, Null,         99}};
    b.rows("tblVideoMain", columns, rows);
    // The key under which each film files its links is its own key.
    for (const char *m : {"mBildformat", "mTonformat", "mSprache", "mUntertitel", "mSchauspieler",
                          "mHerstellungsland", "mStudio", "mRegisseur", "mDrehbuch"})
        b.exec(QStringLiteral("UPDATE tblVideoMain SET %1 = ID").arg(QString::fromUtf8(m)));
    // Stores pairs of film key and value key. The field name is used for the table and for its
    // second column, so it must be one of the names for which createOldSchema() made a link table.
    auto links = [&b](const char *field, const QList<QPair<int, int>> &pairs) {
        for (const auto &[film, value] : pairs)
            b.exec(QStringLiteral("INSERT INTO tblVideo%1 (IDVideo, ID%1) VALUES (?, ?)")
                       .arg(QString::fromUtf8(field)),
                   {film, value});
    };
    links("Bildformat", {{1, 1}});
    links("Tonformat", {{1, 1}, {1, 2}});
    links("Sprache", {{1, 1}, {1, 2}, {2, 1}});
    // These values are keys of tblSprache, as there is no lookup table of its own for Untertitel.
    links("Untertitel", {{1, 1}, {1, 2}, {1, 3}});
    links("Schauspieler", {{1, 1}, {1, 2}, {2, 3}});
    links("Herstellungsland", {{1, 1}, {2, 2}});
    // Studio and Drehbuch get no links at all, so their link tables stay empty although each film
    // has mStudio and mDrehbuch set.
    links("Regisseur", {{1, 1}, {2, 2}});
    // A link to a deleted language and a link of a deleted film.
    links("Sprache", {{2, 55}, {77, 2}});
    if (v10) {
        // With the pair stored above, film 1 now has language 1 three times. Film 2 has languages
        // 1 and 4, which are the same text but for a blank, so joining them would leave it with a
        // double link as well.
        links("Sprache", {{1, 1}, {1, 1}, {2, 4}});
        links("Untertitel", {{2, 4}});
        // Actor 4 is actor 1 with a leading blank, and film 1 is linked to both. Film 88 does not
        // exist.
        links("Schauspieler", {{1, 4}, {88, 1}});
    }
}

} // namespace

// Gives 8 + 64 = 72 bytes: a PNG header followed by the tag repeated. It is no picture that could
// be decoded; the tag only makes each blob different, so a test can tell which one ended up where.
QByteArray picture(char tag)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += QByteArray(64, tag);
    return bytes;
}

// The repeated piece is 10 characters long, so longText(300) is 30 whole pieces and ends in a
// blank, which trimming would cut to 299. The length counts characters, not bytes: in UTF-8 each
// piece takes 12 bytes because of its two umlauts. Zero or less gives an empty text.
QString longText(int n)
{
    QString text;
    while (text.size() < n)
        text += QStringLiteral("Überlänge ");
    return text.left(n);
}

// Makes a filled 2.0 catalogue first, then finds out which tables a fresh one leaves empty and
// clears just those in the file. Tables that a fresh catalogue fills by itself keep their rows,
// apart from the tree nodes deleted at the end.
bool makeTemplate20(const QString &path, Schema::Language language, QString *why)
{
    if (!MigrationFixtures::makeMainCatalogue(path, QStringLiteral("2.0"), language, why))
        return false;
    // The tables a new catalogue leaves empty lose the fixtures' sample rows.
    QStringList empty;
    {
        const QString name = QStringLiteral("legacy-fresh-") + QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            // The fresh catalogue lives in memory and vanishes with its connection, so nothing has
            // to be cleaned up on disk.
            db.setDatabaseName(QStringLiteral(":memory:"));
            ErrPair err;
            if (db.open() && Schema::createMainCatalogue(db, language, err)) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "name NOT LIKE 'sqlite_%'"));
                // The names are collected before any table is counted, so the listing query is
                // finished when the counting starts.
                QStringList tables;
                while (q.next())
                    tables << q.value(0).toString();
                for (const QString &t : tables) {
                    QSqlQuery c(db);
                    if (c.exec(QStringLiteral("SELECT count(*) FROM [%1]").arg(t)) && c.next() &&
                        c.value(0).toInt() == 0)
                        empty << t;
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // If the fresh catalogue could not be made, the list is empty, and going on would return a
    // template that still has the sample rows. The limit also catches a list that is suspiciously
    // short.
    if (empty.size() < 10) {
        if (why)
            *why = QStringLiteral("no fresh catalogue to compare with");
        return false;
    }
    return withFile(path, why, [&](QSqlDatabase &db, Builder &b) {
        QSqlQuery q(db);
        // A table known to the fresh catalogue may be absent from the file, and a DELETE on it
        // would fail the whole build, so its presence is asked first.
        for (const QString &t : empty) {
            if (q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = '%1'").arg(t)) &&
                q.next()) {
                b.exec(QStringLiteral("DELETE FROM [%1]").arg(t));
                // Without this, AUTOINCREMENT would go on counting after the deleted sample rows;
                // with the entry gone, the next key in the table is 1 again.
                b.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {t});
            }
        }
        // Goes by the node's name and not by the test for empty tables: a name such as
        // Audio.Global.X is deleted, while Audio.User.X is left alone by this statement.
        b.exec(QStringLiteral("DELETE FROM tblTreeMedien WHERE NodeName LIKE '%.Global.%'"));
    });
}

// Only the exact text "1.0" selects the 1.0 layout; any other version gets the later one, and the
// given text is written to tblVersion as it stands.
bool makeOldCatalogue(const QString &path, const QString &version, const QString &templatePath,
                      QString *why)
{
    // The lists are read and checked before the file at path is removed, so an unusable template
    // leaves an existing file there untouched.
    QHash<QString, QList<QVariantList>> fixed;
    for (const auto &[table, column] : fixedLists) {
        fixed.insert(table, readRows(templatePath, QStringLiteral("SELECT ID, %1 FROM %2 ORDER BY "
                                                                  "ID")
                                                       .arg(column, table)));
        if (fixed.value(table).isEmpty()) {
            if (why)
                *why = QStringLiteral("the template has no rows in ") + table;
            return false;
        }
    }
    // Starts from nothing, because the CREATE statements would fail on tables left from an earlier
    // run.
    QFile::remove(path);
    const bool v10 = version == QLatin1String("1.0");
    return withFile(path, why, [&](QSqlDatabase &, Builder &b) {
        // The tables must come first. The fills after them use explicit keys that the database
        // does not check against each other, so they do not depend on rows written by one another.
        createOldSchema(b, v10);
        b.exec(QStringLiteral("INSERT INTO tblVersion (ID, Version) VALUES (1, ?)"), {version});
        fillCatalogues(b);
        // The rows keep their template keys. keyOf() takes its keys from the same lists, so what
        // fillAudio() and fillVideo() store matches the rows written here.
        for (const auto &[table, column] : fixedLists) {
            for (const QVariantList &r : fixed.value(table))
                b.exec(QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (?, ?)").arg(table, column),
                       r);
        }
        fillLookups(b, v10);
        fillCovers(b);
        fillAudio(b, fixed, v10);
        fillVideo(b, fixed, v10);
    });
}

// Makes the settings file without any template. Apart from the version text, 1.0 differs from the
// later layout by one column in tblUserSettings and by the table tblBackupSettings, both of which
// it lacks.
bool makeOldUserSettings(const QString &path, const QString &version, QString *why)
{
    QFile::remove(path);
    const bool v10 = version == QLatin1String("1.0");
    return withFile(path, why, [&](QSqlDatabase &, Builder &b) {
        b.exec(
            QStringLiteral("CREATE TABLE tblVersion (ID INTEGER PRIMARY KEY, Version TEXT(10))"));
        b.exec(QStringLiteral("INSERT INTO tblVersion (ID, Version) VALUES (1, ?)"), {version});
        b.exec(QStringLiteral("CREATE TABLE tblTreeMedien (NodeName TEXT(255) UNIQUE, NodeFilter "
                              "TEXT, NodeIcon TEXT(50), NodeFilterInXML TEXT)"));
        b.exec(QStringLiteral("CREATE TABLE tblVideoCols (Reihenfolge INTEGER, IsVisible INTEGER, "
                              "SpalteShow TEXT(50), Spaltenbreite INTEGER)"));
        // The placeholder receives either nothing or a comma with the extra column, so the closing
        // bracket fits both cases.
        b.exec(QStringLiteral("CREATE TABLE tblUserSettings (ID INTEGER PRIMARY KEY, NickName "
                              "TEXT(50)%1)")
                   .arg(v10 ? QString() : QStringLiteral(", BrenvikSettings INTEGER")));
        b.exec(QStringLiteral("INSERT INTO tblUserSettings (ID, NickName) VALUES (1, 'jö')"));
        b.rows("tblVideoCols", {"Reihenfolge", "IsVisible", "SpalteShow", "Spaltenbreite"},
               {{1, -1, "Filmtitel", 2000}, {2, -1, "Genre", 900}});
        // NodeName is UNIQUE, so two rows of the same name here would fail the build, and code
        // that later adds a node already present has to allow for that.
        b.rows("tblTreeMedien", {"NodeName", "NodeFilter", "NodeIcon", "NodeFilterInXML"},
               {{"Audio.User.Krimis", "Genre = 'Krimi'", "UserFilter_02", "<Filter/>"},
                {"Video.User.Große Filme", "Filmlänge > 150", "UserFilter_05", "<Filter/>"},
                // A node the step 1.1 adds as well: it stays as it is.
                {"Audio.User.-- Verliehen --", "Verliehen <> NULL", "UserFilter_01", Null},
                {"Audio.CD", "IstCD = -1", Null, Null}});
        // The extra column is set by an update because the insert above is shared by both layouts
        // and does not name it. The backup table is created but gets no row.
        if (!v10) {
            b.exec(QStringLiteral("UPDATE tblUserSettings SET BrenvikSettings = -1"));
            b.exec(QStringLiteral("CREATE TABLE tblBackupSettings (ID INTEGER PRIMARY KEY "
                                  "AUTOINCREMENT, BackupVerzeichnis TEXT(255), Intervall "
                                  "INTEGER, BackupMax INTEGER, Verfahren INTEGER)"));
        }
    });
}

} // namespace LegacyFixtures
