/*
 * Turns a chart code into SQL and reads the result as pairs of value and count. chartEntries hands
 * out a category's codes, chartStatement looks a code up in two constant tables and builds the
 * statement, and readChartRows runs it on the connection the caller chose by onArchiv. One table's
 * charts count references to a lookup table, the other's count a column of tblDVDArchivMain; both
 * pass through topTen for order and limit. Nothing is kept between calls.
 */
#include "db/statistics/statistikcharts.h"

#include "db/dberror.h"
#include "db/sqlitelayer.h"

#include <QSqlError>
#include <QSqlQuery>

namespace StatistikCharts {

namespace {

// A chart over a lookup table: the value column V of table L, counted over
// the rows of R whose column K holds the lookup row's ID.
struct LookupChart
{
    Module module;
    int code;
    const char *valueTable;  // L
    const char *valueColumn; // V
    const char *refTable;    // R
    const char *keyColumn;   // K
};

// Module and code together pick the row and the first match wins, so each pair may occur only
// once; code 2 alone stands here for Audio, Video and Cover. What is counted are rows of refTable:
// for Video code 5 those of tblVideoSchauspieler, not of tblVideoMain.
constexpr LookupChart lookupCharts[] = {
    {Module::Audio, 1, "tblAudioGenre", "AudioGenre", "tblAudioMain", "nGenre"},
    {Module::Audio, 2, "tblMedium", "Medium", "tblAudioMain", "nMedium"},
    {Module::Audio, 3, "tblInterpret", "Interpret", "tblAudioMain", "nInterpret"},
    {Module::Audio, 4, "tblJahr", "Jahr", "tblAudioMain", "nJahr"},
    {Module::Audio, 5, "tblAudioCodec", "Codec", "tblAudioMain", "nCodec"},
    {Module::Video, 1, "tblVideoGenre", "VideoGenre", "tblVideoMain", "nVideoGenre"},
    {Module::Video, 2, "tblMedium", "Medium", "tblVideoMain", "nMedium"},
    {Module::Video, 3, "tblFSK", "FSK", "tblVideoMain", "nFSK"},
    {Module::Video, 4, "tblJahr", "Jahr", "tblVideoMain", "nJahr"},
    {Module::Video, 5, "tblSchauspieler", "Schauspieler", "tblVideoSchauspieler", "IDSchauspieler"},
    {Module::Video, 6, "tblHerstellungsland", "Herstellungsland", "tblVideoHerstellungsland",
     "IDHerstellungsland"},
    {Module::Video, 7, "tblStudio", "Studio", "tblVideoStudio", "IDStudio"},
    {Module::Video, 8, "tblBesitzstatus", "Besitzstatus", "tblVideoMain", "nBesitzstatus"},
    {Module::Video, 9, "tblBildformat", "Bildformat", "tblVideoBildformat", "IDBildformat"},
    {Module::Video, 10, "tblTonformat", "Tonformat", "tblVideoTonformat", "IDTonformat"},
    {Module::Video, 11, "tblVideoCodec", "Codec", "tblVideoMain", "nVideoCodec"},
    {Module::Video, 12, "tblAudioCodec", "Codec", "tblVideoMain", "nAudioCodec"},
    {Module::Cover, 1, "tblCoverKategorie", "Kategorie", "tblCover", "nCoverKategorie"},
    {Module::Cover, 2, "tblCoverTyp", "CoverTyp", "tblCover", "nCoverTyp"},
    {Module::DVDArchiv, 8, "tblBesitzstatus", "Besitzstatus", "tblDVDArchivMain", "nBesitzstatus"},
};

// A chart over one column of tblDVDArchivMain (the archive file's, or My
// DVDs' in the main catalogue), leaving out empty texts or NULL years.
enum class Skip { Nothing, EmptyText, Null };

struct ArchivChart
{
    int code;
    const char *column;
    Skip skip;
    bool onArchiv;
};

// These codes share Module::DVDArchiv with code 8 of lookupCharts and are searched first, so a
// number used in both would hide the lookup chart. Codes 1 and 5 give the same SQL and differ only
// in onArchiv.
constexpr ArchivChart archivCharts[] = {
    {1, "FSK", Skip::EmptyText, true},  {2, "Genre", Skip::EmptyText, true},
    {3, "Jahr", Skip::Null, true},      {4, "Medium", Skip::Nothing, true},
    {5, "FSK", Skip::EmptyText, false}, {6, "Genre", Skip::EmptyText, false},
    {7, "Jahr", Skip::Null, false},
};

// The ten most frequent values with the values tied at the tenth place (the
// reader takes the first ten rows); ties in alphabetical order.
QString topTen(const QString &grouped)
{
    return SqliteLayer::selectTopWithTies(
        QStringLiteral("[ChartData], [Counter]"), grouped, QStringLiteral("[Counter] DESC"),
        ChartTop, QStringLiteral("[ChartData] COLLATE ") + SqliteLayer::CollationName);
}

// Counting every entry of a large category by joining it row by row to
// the lookup table and grouping the values would sort all its rows. The
// entries are counted per key first, straight from the key's index, and
// only the few lookup values are then grouped. Count(V) counts no entry
// whose lookup value is NULL; the sum does the same.
QString lookupStatement(const LookupChart &c)
{
    const QString v = QLatin1String(c.valueTable) + QLatin1Char('.') + QLatin1String(c.valueColumn);
    // Grouping by value merges lookup rows the collation holds equal: if IDs 3 and 7 carry the
    // same genre with 40 and 2 songs, the inner query gives two rows and the outer one a single
    // row with 42. The inner join drops entries whose key is NULL or has no lookup row, and lookup
    // values without entries do not appear.
    const QString grouped =
        QStringLiteral("SELECT %1 AS [ChartData], "
                       "SUM(CASE WHEN %1 IS NULL THEN 0 ELSE Linked.Cnt END) AS [Counter] "
                       "FROM (SELECT %3 AS LinkID, COUNT(*) AS Cnt FROM %2 GROUP BY %3) AS Linked "
                       "INNER JOIN %4 ON %4.ID = Linked.LinkID GROUP BY %1 COLLATE %5")
            .arg(v, QLatin1String(c.refTable), QLatin1String(c.keyColumn),
                 QLatin1String(c.valueTable), SqliteLayer::CollationName);
    return topTen(grouped);
}

ChartStatement archivStatement(const ArchivChart &c)
{
    const QString v = QStringLiteral("tblDVDArchivMain.") + QLatin1String(c.column);
    ChartStatement s;
    s.onArchiv = c.onArchiv;
    QString where;
    // A comparison with NULL is never true in SQL, so the <> test drops NULL texts too, and a NULL
    // bound to it would leave the chart without rows. The placeholder and its value are added in
    // the same branch to keep their numbers equal.
    if (c.skip == Skip::EmptyText) {
        where = QStringLiteral(" WHERE %1 <> ?").arg(v);
        // An empty text, not a null one: a null QString would bind as NULL.
        s.values << QStringLiteral("");
    } else if (c.skip == Skip::Null) {
        where = QStringLiteral(" WHERE %1 IS NOT NULL").arg(v);
    }
    // COUNT of the column skips NULL, so under Skip::Nothing the rows without a medium form a
    // group whose counter is 0.
    s.sql = topTen(QStringLiteral("SELECT %1 AS [ChartData], COUNT(%1) AS [Counter] FROM "
                                  "tblDVDArchivMain%2 GROUP BY %1 COLLATE %3")
                       .arg(v, where, SqliteLayer::CollationName));
    return s;
}

} // namespace

// The code, not the position in the list, leads to the statement: the second Audio entry has code
// 3. A code given here needs its row in archivCharts or lookupCharts, or chartStatement returns
// false for it.
QList<ChartEntry> chartEntries(Module module, bool managesMyDVDs)
{
    switch (module) {
    case Module::Audio:
        return {{546, QStringLiteral("Genres der Songs"), 1},
                {547, QStringLiteral("Interpreten der Songs"), 3},
                {548, QStringLiteral("Jahre der Songs"), 4},
                {549, QStringLiteral("Codecs der Songs"), 5},
                {550, QStringLiteral("Medien der Songs"), 2}};
    case Module::Video:
        return {{551, QStringLiteral("Firma/Verleih der Filme"), 7},
                {552, QStringLiteral("FSKs der Filme"), 3},
                {553, QStringLiteral("Genres der Filme"), 1},
                {554, QStringLiteral("Jahre der Filme"), 4},
                {555, QStringLiteral("Länder der Filme"), 6},
                {556, QStringLiteral("Schauspieler der Filme"), 5},
                {557, QStringLiteral("Besitzstatus der Filme"), 8},
                {558, QStringLiteral("Bildformate der Filme"), 9},
                {559, QStringLiteral("Tonformate der Filme"), 10},
                {560, QStringLiteral("Videocodecs der Filme"), 11},
                {561, QStringLiteral("Audiocodecs der Filme"), 12},
                {562, QStringLiteral("Medien der Filme"), 2}};
    case Module::Cover:
        return {{563, QStringLiteral("Kategorien der Cover"), 1},
                {564, QStringLiteral("Typen der Cover"), 2}};
    case Module::DVDArchiv: {
        QList<ChartEntry> entries = {{565, QStringLiteral("FSKs der DVDs"), 1},
                                     {566, QStringLiteral("Genres der DVDs"), 2},
                                     {567, QStringLiteral("Jahre der DVDs"), 3},
                                     {1237, QStringLiteral("Medien der DVDs"), 4}};
        if (managesMyDVDs) {
            entries << ChartEntry{568, QStringLiteral("FSKs der eigenen DVDs"), 5}
                    << ChartEntry{569, QStringLiteral("Genres der eigenen DVDs"), 6}
                    << ChartEntry{570, QStringLiteral("Jahre der eigenen DVDs"), 7}
                    << ChartEntry{571, QStringLiteral("Besitzstatus der eigenen DVDs"), 8};
        }
        return entries;
    }
    }
    return {};
}

bool chartStatement(Module module, int code, ChartStatement &out)
{
    // Cleared first, so a false return leaves an empty statement and a lookup chart keeps onArchiv
    // false.
    out = ChartStatement();
    // An archive code not found here goes on to the lookup table: code 8 passes all rows of
    // archivCharts and matches there, to run on the main catalogue.
    if (module == Module::DVDArchiv) {
        for (const ArchivChart &c : archivCharts) {
            if (c.code == code) {
                out = archivStatement(c);
                return true;
            }
        }
    }
    for (const LookupChart &c : lookupCharts) {
        if (c.module == module && c.code == code) {
            out.sql = lookupStatement(c);
            return true;
        }
    }
    return false;
}

namespace {

// Leaves q executed and standing before its first row, so the caller has to call next(). A failed
// prepare skips binding and execution, and its error reaches err the same way as that of a failed
// exec.
bool run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QSqlQuery &q,
         ErrPair &err, const QString &module, const QString &procedure)
{
    const QString kind = QStringLiteral("Function");
    if (!db.isOpen()) {
        err.lngErrNo = DbError::ClosedObject;
        err.strErrDescr = Krondel::errorText(
            QStringLiteral("Operation is not allowed when the object is closed."), module, kind,
            procedure);
        return false;
    }
    q = QSqlQuery(db);
    // Has to be set before the query runs; the rows are read once in order, so Qt need not keep
    // them.
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &value : values)
            q.addBindValue(value);
        ok = q.exec();
    }
    if (!ok)
        DbError::fill(err, q.lastError(), module, kind, procedure);
    return ok;
}

} // namespace

bool readChartRows(const QSqlDatabase &db, const ChartStatement &statement, QList<ChartRow> &rows,
                   ErrPair &err, const QString &module, const QString &procedure)
{
    rows.clear();
    QSqlQuery q;
    if (!run(db, statement.sql, statement.values, q, err, module, procedure))
        return false;
    // The size is tested before next(), so no eleventh row is fetched. With three values tied at
    // the tenth place the statement gives twelve rows, and the alphabetically first of the three
    // takes the last place.
    while (rows.size() < ChartTop && q.next())
        rows.append(ChartRow{q.value(0), q.value(1).toLongLong()});
    // next() returns false both at the end of the rows and on an error; only lastError tells them
    // apart. The rows read so far are dropped, so a failed read never shows as a shorter chart.
    if (q.lastError().isValid()) {
        rows.clear();
        DbError::fill(err, q.lastError(), module, QStringLiteral("Function"), procedure);
        return false;
    }
    return true;
}

bool readArchivCount(const QSqlDatabase &db, qint64 &count, ErrPair &err, const QString &module,
                     const QString &procedure)
{
    count = 0;
    QSqlQuery q;
    if (!run(db, QStringLiteral("SELECT COUNT(ID) AS [Counted] FROM tblDVDArchivMain"), {}, q, err,
             module, procedure))
        return false;
    if (q.next())
        count = q.value(0).toLongLong();
    return true;
}

} // namespace StatistikCharts
