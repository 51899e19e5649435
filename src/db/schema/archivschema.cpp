/*
 * Creates the disc archive database and can fill it with invented discs. createDVDArchiv runs the
 * statements for the tables, then those for the views over them, and only then inserts the search
 * fields, update rows and version row. fillSampleArchive needs the disc table to exist already; it
 * draws its random values from one Sequence with a fixed seed, which ean13 and coverPicture
 * advance as well, so the order of the draws is part of the result. dvdArchivDiscColumns supplies
 * the columns that both this archive and the main catalogue extend. Errors come back as false with
 * err filled.
 */
#include "db/schema/mainschema_p.h"
#include "db/schema/sequence.h"
#include "db/sqlitelayer.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// "DVD-Archiv.db": the shipped catalogue of discs, and a deterministic
// sample of invented discs to ship in place of the real archive.
namespace Schema {

using K = ColKind;

// The disc columns that the DVD archive and My DVDs of the main catalogue
// share, in their order: a disc taken over from the archive keeps them.
QList<ColumnDef> dvdArchivDiscColumns()
{
    // ID is a plain Long key rather than a Counter, and fillSampleArchive supplies the number
    // itself. Each call returns a new list, so archivTable and mainCatalogueTables can append
    // their own columns without affecting each other. A column added here appears in both
    // databases, and the INSERT in fillSampleArchive, which names its columns one by one, has to
    // be extended by hand if the new column is to be filled.
    return {col("ID", K::Long, 0, "NOT NULL PRIMARY KEY"),
            col("Titel", K::Text, 255),
            col("Originaltitel", K::Text, 255),
            col("FSK", K::Text, 20),
            col("Länge", K::Long),
            col("Regie", K::Text, 255),
            col("Schauspieler", K::Memo),
            col("Genre", K::Text, 50),
            col("Land", K::Text, 255),
            col("Jahr", K::Integer),
            col("EAN", K::Text, 13),
            col("DVDVö", K::Date),
            col("Studio", K::Text, 50),
            col("Bildformate", K::Text, 255),
            col("Tonformate", K::Text, 255),
            col("Sprachen", K::Text, 255),
            col("Untertitel", K::Text, 255),
            col("Extras", K::Memo),
            col("Indiziert", K::Bit),
            col("DVDTyp", K::Text, 10),
            col("DVDAnzahl", K::Byte),
            col("Regionalcode", K::Text, 1),
            col("Verpackung", K::Text, 50),
            col("InfoLink", K::Text, 255),
            col("Inhalt", K::Memo),
            col("Cover", K::Binary),
            col("MultiBox", K::Bit)};
}

namespace {

// Adds Medium behind the shared columns, which makes it the 28th and last column here. The main
// catalogue's table of the same name puts further columns in between, so rows can't be copied from
// one to the other by position.
TableDef archivTable()
{
    QList<ColumnDef> columns = dvdArchivDiscColumns();
    columns << col("Medium", K::Text, 50);
    return TableDef{QStringLiteral("tblDVDArchivMain"),
                    columns,
                    {"tblDVDArchivMain_Titel(Titel)",
                     "tblDVDArchivMain_Originaltitel(Originaltitel)", "tblDVDArchivMain_EAN(EAN)",
                     "tblDVDArchivMain_Medium(Medium)"}};
}

// Makes a 13-digit number whose last digit is a valid EAN check digit: "40", ten drawn digits,
// then the check digit. It advances seq ten times.
QString ean13(Sequence &seq)
{
    QString digits = QStringLiteral("40");
    for (int i = 0; i < 10; ++i)
        digits += QChar(u'0' + seq.below(10));
    // Digits at even indexes weigh 1, those at odd indexes 3, and the check digit fills the sum up
    // to the next multiple of ten. With ten drawn zeros the sum is 4 * 1 + 0 * 3 = 4, the check
    // digit 6 and the result 4000000000006.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i].unicode() - '0') * (i % 2 ? 3 : 1);
    // The outer % 10 is for sums that are already a multiple of ten: for 40 the inner part gives
    // 10, which has to become the single digit 0.
    return digits + QChar(u'0' + (10 - sum % 10) % 10);
}

// Paints a small vertical colour gradient and returns it as PNG bytes for the Cover column. The
// hue is the only random part, so each cover costs exactly one draw from seq.
QByteArray coverPicture(Sequence &seq)
{
    QImage img(40, 56, QImage::Format_RGB32);
    const QColor top = QColor::fromHsv(seq.below(360), 160, 200);
    const QColor bottom = top.darker(220);
    for (int y = 0; y < img.height(); ++y) {
        // Dividing by height - 1 makes t reach exactly 1 in the last row: y = 0 gives the top
        // colour, y = 55 gives 55 / 55 and thus the bottom colour.
        const double t = double(y) / (img.height() - 1);
        const QRgb c = qRgb(int(top.red() + (bottom.red() - top.red()) * t),
                            int(top.green() + (bottom.green() - top.green()) * t),
                            int(top.blue() + (bottom.blue() - top.blue()) * t));
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, c);
    }
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded picture is there as soon as save()
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

} // namespace

bool createDVDArchiv(QSqlDatabase &db, Language lang, ErrPair &err)
{
    // All statements are collected in s and run in this order by one execAll call. Tables come
    // before the views that select from them, so a new view belongs behind its table.
    QStringList s = createStatements(archivTable());
    s << createStatements(versionTable());
    s << createStatements(TableDef{QStringLiteral("tblUpdateVersion"),
                                   {col("ID", K::Counter), col("LastUpdateVersion", K::Text, 8)},
                                   {}});
    // Has the same columns as the table of this name in the main catalogue, because both come from
    // suchColumns(false).
    s << createStatements(
        TableDef{QStringLiteral("qryDVDArchivSuchdaten"), suchColumns(false), {}});
    // Pairs of real column and the name passed to displayName. Long or technical columns such as
    // Schauspieler, Inhalt, Cover and InfoLink are left out, so a reader that needs them has to
    // query tblDVDArchivMain itself.
    const QList<QPair<QString, QString>> view = {{"ID", "ID"},
                                                 {"Titel", "Filmtitel"},
                                                 {"Originaltitel", "Originaltitel"},
                                                 {"FSK", "FSK"},
                                                 {"Länge", "Filmlänge"},
                                                 {"Genre", "Genre"},
                                                 {"Land", "Land"},
                                                 {"Jahr", "Jahr"},
                                                 {"EAN", "EAN"},
                                                 {"DVDVö", "DVDVö"},
                                                 {"Indiziert", "Indiziert"},
                                                 {"DVDTyp", "DVDTyp"},
                                                 {"DVDAnzahl", "DVDAnzahl"},
                                                 {"Regionalcode", "RCCode"},
                                                 {"Verpackung", "Verpackung"},
                                                 {"Medium", "Medium"}};
    QStringList cols;
    // The aliases are fixed in the language given at creation: Titel appears under whatever
    // displayName returns for "Filmtitel". Code that reads the view therefore needs the names of
    // the language stored in tblVersion, not those of the current user interface. The brackets
    // quote names that hold spaces or other special characters.
    for (const auto &[column, name] : view)
        cols
            << QStringLiteral("tblDVDArchivMain.[%1] AS [%2]").arg(column, displayName(lang, name));
    s << QStringLiteral("CREATE VIEW DVDArchivMain AS SELECT %1 FROM tblDVDArchivMain")
             .arg(cols.join(QStringLiteral(", ")));
    // The lists behind the automatic filters: distinct non-empty values;
    // the actor lists one row per disc, so that a cast shared by two discs
    // counts twice.
    for (const auto &[query, column] :
         QList<QPair<QString, QString>>{{"qryFSKList", "FSK"},
                                        {"qryGenreList", "Genre"},
                                        {"qryJahrList", "Jahr"},
                                        {"qrySchauspielerList", "Schauspieler"}}) {
        const bool perDisc = column == QLatin1String("Schauspieler");
        // For Genre this gives SELECT DISTINCT [Genre] ... ORDER BY [Genre]; for Schauspieler the
        // DISTINCT falls away and ", ID" is added to the ordering, which keeps discs with an
        // identical cast in a fixed order. All four values go into a single arg() call, so a
        // percent sign in one of them can't be taken for a placeholder.
        s << QStringLiteral("CREATE VIEW %1 AS SELECT %3[%2] FROM tblDVDArchivMain "
                            "WHERE [%2] IS NOT NULL AND [%2] <> '' ORDER BY [%2]%4")
                 .arg(query, column, perDisc ? QString() : QStringLiteral("DISTINCT "),
                      perDisc ? QStringLiteral(", ID") : QString());
    }
    if (!execAll(db, s, err))
        return false;
    // The rows follow the order of archivSearchFields, and their visible names are in the chosen
    // language. The three inserts below are chained with &&, so the first failure stops the rest.
    // tblVersion comes last: if an earlier insert fails, no version row is written.
    QList<QVariantList> search;
    for (const ArchivSearchField &f : archivSearchFields(lang))
        search << QVariantList{f.visibleName, "tblDVDArchivMain", "", f.column, f.noCompare};
    // Row 1: DVD updates, row 2: HD updates.
    return insertRows(db, "qryDVDArchivSuchdaten",
                      {"VisibleColName", "RealTableName", "LinkColName", "OrderColName",
                       "NoCompareSupported"},
                      search, err) &&
           insertRows(db, "tblUpdateVersion", {"LastUpdateVersion"}, {{"20080301"}, {"20061120"}},
                      err) &&
           insertRows(db, "tblVersion", {"ID", "Version", "Language"},
                      {{1, CurrentVersion, languageCode(lang)}}, err);
}

// Inserts discs with the IDs 1 to discCount, so a table that already holds one of these IDs makes
// the insert fail on the primary key. A count of 0 or less adds nothing and returns true. No
// transaction is opened here: unless the caller has one open, each row is committed on its own,
// which is slow for many discs and leaves the earlier rows in place after a failure.
bool fillSampleArchive(QSqlDatabase &db, Language lang, int discCount, ErrPair &err)
{
    const bool de = lang == Language::German;
    // The seed is a constant, so the discs don't vary from run to run. An added, removed or moved
    // draw changes the values of everything drawn after it.
    Sequence seq(0x7a61766c696e2d32ULL);
    // Where a list exists in German and English, both versions have the same length and the same
    // order, so one index means the same thing in either language ("Dunkle" and "Dark" are both
    // first). Keep them parallel when adding entries, or the two sample archives drift apart.
    const QList<QString> adjectives =
        de ? QList<QString>{"Dunkle",  "Letzte", "Stille", "Verlorene", "Goldene",
                            "Eiserne", "Wilde",  "Kalte",  "Ferne",     "Geheime"}
           : QList<QString>{"Dark", "Last", "Silent", "Lost",    "Golden",
                            "Iron", "Wild", "Cold",   "Distant", "Secret"};
    const QList<QString> nouns =
        de ? QList<QString>{"Stadt", "Grenze", "Nacht",   "Küste",  "Reise", "Spur",
                            "Insel", "Stunde", "Legende", "Brücke", "Wüste", "Flut"}
           : QList<QString>{"City",   "Border", "Night",  "Coast",  "Journey", "Trail",
                            "Island", "Hour",   "Legend", "Bridge", "Desert",  "Flood"};
    const QList<QString> originals = {"Shadow", "Harbor", "Echo",   "Frontier", "Signal",
                                      "Orbit",  "Winter", "Mirage", "Anthem",   "Ember"};
    const QList<QString> firstNames = {"Ada",   "Bruno", "Clara",  "Dario", "Elin", "Fiona", "Gero",
                                       "Hanna", "Ivo",   "Jana",   "Kurt",  "Lena", "Milo",  "Nora",
                                       "Oskar", "Pia",   "Rafael", "Selma", "Tilo", "Vera"};
    const QList<QString> lastNames = {"Albrecht", "Brandt", "Castell", "Dorn",   "Eklund",
                                      "Falk",     "Grau",   "Holm",    "Ibsen",  "Jarl",
                                      "Kessler",  "Lind",   "Moor",    "Nyberg", "Ost",
                                      "Quist",    "Rhode",  "Sand",    "Thal",   "Voss"};
    const QList<QString> genres =
        de ? QList<QString>{"Abenteuer", "Action", "Animation",       "Dokumentation", "Drama",
                            "Komödie",   "Krimi",  "Science-Fiction", "Thriller",      "Western"}
           : QList<QString>{"Adventure", "Action", "Animation",       "Documentary", "Drama",
                            "Comedy",    "Crime",  "Science Fiction", "Thriller",    "Western"};
    const QList<QString> countries =
        de ? QList<QString>{"Deutschland", "Frankreich", "Großbritannien",
                            "Italien",     "USA",        "Kanada"}
           : QList<QString>{"Germany", "France", "United Kingdom", "Italy", "USA", "Canada"};
    const QList<QString> studios = {"Nordlicht Film", "Aurora Pictures",
                                    "Kestrel Media",  "Brightwater Home Video",
                                    "Polar Verleih",  "Meridian Classics"};
    // "o. A." (ohne Altersbeschränkung) is the German archive's word.
    const QList<QString> ratings = {de ? "o. A." : "All ages", "06", "12", "16", "18"};
    const QList<QString> languages =
        de ? QList<QString>{"Deutsch", "Englisch", "Französisch", "Italienisch", "Spanisch"}
           : QList<QString>{"German", "English", "French", "Italian", "Spanish"};
    const QList<QString> cases = {"Amaray", "Keep Case", "Snapper", "Digipak", "Steelbook"};
    const QList<QString> extras =
        de ? QList<QString>{"Making-of",         "Audiokommentar", "Trailer",
                            "Entfallene Szenen", "Interviews",     "Bildergalerie"}
           : QList<QString>{"Making-of",      "Audio commentary", "Trailer",
                            "Deleted scenes", "Interviews",       "Picture gallery"};

    // Prepared once and executed again for each disc. The 28 column names, the 28 placeholders and
    // the 28 entries of row below must stay in the same order, because the values are bound by
    // position alone.
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "INSERT INTO tblDVDArchivMain (ID, Titel, Originaltitel, FSK, Länge, Regie, "
            "Schauspieler, "
            "Genre, Land, Jahr, EAN, DVDVö, Studio, Bildformate, Tonformate, Sprachen, Untertitel, "
            "Extras, Indiziert, DVDTyp, DVDAnzahl, Regionalcode, Verpackung, InfoLink, Inhalt, "
            "Cover, "
            "MultiBox, Medium) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, "
            "?, ?, ?, ?, ?, ?, ?)"))) {
        err.lngErrNo = -1;
        err.strErrDescr = q.lastError().text();
        return false;
    }
    auto person = [&] { return seq.pick(firstNames) + QLatin1Char(' ') + seq.pick(lastNames); };
    // Draws up to most entries and joins them with commas. A repeated entry is dropped and not
    // drawn again, so the result can be shorter than n but holds at least one entry: three draws
    // of Drama, Drama, Western would give "Drama, Western".
    auto pickSome = [&](const QList<QString> &list, int most) {
        QStringList out;
        const int n = 1 + seq.below(most);
        for (int i = 0; i < n; ++i) {
            const QString v = seq.pick(list);
            if (!out.contains(v))
                out << v;
        }
        return out.join(QStringLiteral(", "));
    };
    for (int id = 1; id <= discCount; ++id) {
        // One draw decides the medium by cumulative limits: below 78 is DVD, 78 to 92 Blu-ray
        // Disc, 93 to 97 HD DVD, the rest WMV HD. A draw of 85 thus gives a Blu-ray Disc. Region
        // and type are derived from it so that the three columns agree.
        const int kind = seq.below(100);
        const QString medium = kind < 78   ? QStringLiteral("DVD")
                               : kind < 93 ? QStringLiteral("Blu-ray Disc")
                               : kind < 98 ? QStringLiteral("HD DVD")
                                           : QStringLiteral("WMV HD");
        const QString region = medium == QLatin1String("HD DVD")         ? QStringLiteral("0")
                               : medium == QLatin1String("Blu-ray Disc") ? QStringLiteral("B")
                                                                         : QStringLiteral("2");
        // Only a DVD takes an extra draw here, to choose between the two disc types; the other
        // media have a fixed type and leave seq untouched.
        const QString type =
            medium == QLatin1String("DVD")
                ? (seq.chance(70) ? QStringLiteral("DVD-9") : QStringLiteral("DVD-5"))
            : medium == QLatin1String("Blu-ray Disc") ? QStringLiteral("BLU-RAY")
            : medium == QLatin1String("HD DVD")       ? QStringLiteral("HD-DVD")
                                                      : QStringLiteral("WMV-HD");
        const int year = 1950 + seq.below(58);
        const QString title =
            seq.pick(adjectives) + QLatin1Char(' ') + seq.pick(nouns) +
            (seq.chance(20) ? QStringLiteral(" %1").arg(2 + seq.below(3)) : QString());
        // The cast starts at two names, so actors.first() in the plot text below has something to
        // return. The same person may be drawn twice.
        QStringList actors;
        for (int i = 0, n = 2 + seq.below(4); i < n; ++i)
            actors << person();
        // The disc's release is counted from the film's year, but not from before 1997: a film of
        // 1965 with a draw of 31 days comes out on 1 February 1997.
        const QDate release = QDate(std::max(year, 1997), 1, 1).addDays(seq.below(3650));
        const QString plot = de ? QStringLiteral("Eine erfundene Geschichte über %1 in %2, erzählt "
                                                 "von %3.")
                                      .arg(title, seq.pick(countries), actors.first())
                                : QStringLiteral("An invented story about %1 in %2, told by %3.")
                                      .arg(title, seq.pick(countries), actors.first());
        // The elements of a braced list are evaluated from left to right, so the draws happen in
        // column order. Yes/no columns get -1 for yes and 0 for no. The title is reused as the
        // original title when no separate one is drawn.
        const QVariantList row = {
            id,
            title,
            seq.chance(60) ? QStringLiteral("The ") + seq.pick(originals) : title,
            seq.pick(ratings),
            80 + seq.below(100),
            person(),
            actors.join(QStringLiteral(", ")),
            seq.pick(genres),
            pickSome(countries, 2),
            year,
            ean13(seq),
            SqliteLayer::toDbDateTime(QDateTime(release, QTime(0, 0))),
            seq.pick(studios),
            seq.chance(70) ? QStringLiteral("16:9 (2.35:1)") : QStringLiteral("4:3 (1.33:1)"),
            de ? QStringLiteral("Deutsch (Dolby Digital 5.1), Englisch (DTS)")
               : QStringLiteral("English (Dolby Digital 5.1), German (DTS)"),
            pickSome(languages, 3),
            pickSome(languages, 4),
            pickSome(extras, 4),
            seq.chance(2) ? -1 : 0,
            type,
            1 + (seq.chance(15) ? 1 + seq.below(2) : 0),
            region,
            seq.pick(cases),
            QStringLiteral("https://example.org/discs/%1").arg(id),
            plot,
            coverPicture(seq),
            seq.chance(5) ? -1 : 0,
            medium};
        // Positions count from 0 here. All 28 are set again for each disc, so no value of the
        // previous disc remains.
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row.at(i));
        if (!q.exec()) {
            err.lngErrNo = -1;
            err.strErrDescr = q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace Schema
