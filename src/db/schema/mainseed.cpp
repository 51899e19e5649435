/*
 * Creates the tables and views of the main catalogue and fills in the rows a new catalogue starts
 * with. createMainCatalogue runs the DDL first and then seedMainCatalogue, which adds lookup
 * values, icons, tree nodes, field lists and finally the version row. The steps are chained by
 * their bool results and pass on the same ErrPair, so the first failure ends the run. Their order
 * matters: icons are set on lookup rows that must already exist. The language selects labels,
 * lookup texts and the column names used in tree filters, while the field lists keep the same
 * native table and column names in both languages.
 */
#include "db/schema/mainschema_p.h"

#include "common/audiogenres.h"
#include "db/dberror.h"
#include "db/schema/shippedicons_p.h"

#include <QSqlError>
#include <QSqlQuery>

#include <QVariant>

// The fixed rows of the template catalogue: lookup values, tree nodes and
// the catalogue tables, in German or English.
namespace Schema {

namespace {

// Wraps each text in a row of its own, because insertRows takes rows of values. No key is passed,
// so in an empty table a row's key follows from its place in the list: the first text gets 1.
// Where other code relies on a key, append new texts at the end instead of inserting them in
// between.
bool values(QSqlDatabase &db, const QString &table, const QString &column, const QStringList &list,
            ErrPair &err)
{
    QList<QVariantList> rows;
    for (const QString &v : list)
        rows << QVariantList{v};
    return insertRows(db, table, {column}, rows, err);
}

// Nothing checks that the two lists agree in length or order. Where a key or a parallel list
// depends on the position, entry i must mean the same in both, as with tblBesitzstatus and the
// cover status names in seedTree.
QStringList tr(Language lang, const QStringList &german, const QStringList &english)
{
    return lang == Language::German ? german : english;
}

// The tree filters compare with these texts literally (Medium = 'FLAC'), so a renamed medium needs
// the same change in seedTree. "Audio-CD" is the exception, since its node tests IstCD instead.
const QStringList audioMedia = {"Audio-CD", "AAC", "APE", "FLAC", "LP", "MP3",
                                "MP4",      "MPC", "OGG", "WAV",  "WMA"};
const QStringList videoMedia = {
    "DVD", "Blu-ray Disc", "HD DVD", "WMV HD", "Video", "Video-CD", "Super Video-CD",
    "AVI", "DivX",         "MKV",    "MOV",    "MPEG",  "MPEG4",    "OGM",
    "RM",  "WMV",          "XviD"};

// Runs one insert per lookup table and returns at the first that fails. Rows inserted before that
// are not removed here, so the caller has to treat the catalogue as incomplete when it gets false.
bool seedLookups(QSqlDatabase &db, Language lang, ErrPair &err)
{
    // One table holds both kinds of media, told apart by the flag: -1 for audio, 0 for video. The
    // 11 audio entries go in first, which makes "DVD" the twelfth row. A further audio medium
    // would therefore shift the position of every video medium.
    QList<QVariantList> media;
    for (const QString &m : audioMedia)
        media << QVariantList{m, -1};
    for (const QString &m : videoMedia)
        media << QVariantList{m, 0};
    if (!insertRows(db, "tblMedium", {"Medium", "IsAudioMedium"}, media, err))
        return false;

    // Same flag convention as for the media: ten codecs are stored with -1, then four with 0. The
    // latter share the table, but a selection on IsAudioCodec = -1 leaves them out.
    QList<QVariantList> codecs;
    for (const char *c : {"AAC", "APE", "FLAC", "MP3", "MP4", "MPC", "OGG", "PCM", "WAV", "WMA"})
        codecs << QVariantList{QString::fromUtf8(c), -1};
    for (const char *c : {"AC3", "DTS", "LPCM", "MP2"})
        codecs << QVariantList{QString::fromUtf8(c), 0};
    if (!insertRows(db, "tblAudioCodec", {"Codec", "IsAudioCodec"}, codecs, err))
        return false;

    // The drive-type names under which entries record their source.
    if (!values(db, "tblQuelle", "Quelle",
                tr(lang,
                   {"CD-ROM", "DVD-ROM", "Festplatte", "Netzlaufwerk", "Sonstige", "CD/DVD-ROM"},
                   {"CD-ROM", "DVD-ROM", "Hard disk", "Network drive", "Other", "CD/DVD-ROM"}),
                err))
        return false;

    QList<QVariantList> rows;
    for (int f : {22050, 32000, 44100, 48000, 96000})
        rows << QVariantList{f};
    if (!insertRows(db, "tblFrequenz", {"Frequenz"}, rows, err))
        return false;
    // The list is reused for the next table. Without clearing it, the five frequencies would also
    // be inserted as data rates.
    rows.clear();
    for (int r : {64, 96, 128, 160, 192, 224, 256, 320})
        rows << QVariantList{r};
    if (!insertRows(db, "tblAudioDatenrate", {"Datenrate"}, rows, err))
        return false;

    // The genres audio tags name by number, in their order (key = number + 1),
    // so a genre the analyser reads and a converted 1.x genre find their row.
    if (!values(db, "tblAudioGenre", "AudioGenre", AudioGenres::names(), err))
        return false;
    // Each list is sorted in its own language, so the same position can mean different genres: the
    // first row is "Abenteuer" in a German catalogue but "Action" in an English one. Code that
    // handles both languages must go by the text and not by the key.
    if (!values(
            db, "tblVideoGenre", "VideoGenre",
            tr(lang,
               {"Abenteuer", "Action", "Animation", "Dokumentation", "Drama", "Fantasy", "Horror",
                "Komödie", "Krimi", "Musik", "Science-Fiction", "Thriller", "Western"},
               {"Action", "Adventure", "Animation", "Comedy", "Crime", "Documentary", "Drama",
                "Fantasy", "Horror", "Music", "Science Fiction", "Thriller", "Western"}),
            err))
        return false;
    if (!values(db, "tblTVNorm", "TVNorm", {"NTSC", "PAL", "SECAM"}, err))
        return false;
    // Frame rates are stored as text with the decimal sign of the language, "23,976" or "23.976".
    // A lookup by text has to use the matching form.
    if (!values(db, "tblFps", "Framerate",
                tr(lang, {"23,976", "24", "25", "29,97", "30", "50", "59,94"},
                   {"23.976", "24", "25", "29.97", "30", "50", "59.94"}),
                err))
        return false;
    if (!values(db, "tblResolution", "Auflösung",
                {"352x240", "352x288", "480x576", "720x480", "720x576", "1280x720", "1920x1080"},
                err))
        return false;
    if (!values(db, "tblRCCode", "RCCode",
                {"RC-0", "RC-1", "RC-2", "RC-3", "RC-4", "RC-5", "RC-6", "RC-7", "RC-8", "A/1",
                 "B/2", "C/3"},
                err))
        return false;
    if (!values(db, "tblDVDTyp", "DVDTyp",
                {"DVD-5", "DVD-9", "DVD-10", "DVD-18", "BLU-RAY", "HD-DVD", "WMV-HD"}, err))
        return false;
    // Age ratings: German and foreign codes, stored in this order (the list
    // is read without ORDER BY).
    if (!values(db, "tblFSK", "FSK",
                {"FSK-0", "FSK-06", "FSK-12", "FSK-16", "FSK-18", "Infoprogramm", "JK/SPIO",
                 "Keine Jugendfreigabe", "Ungeprueft", "UK-12A", "UC", "U", "R18", "G", "NC-17",
                 "NR"},
                err))
        return false;
    if (!values(db, "tblDVDVerpackung", "DVDVerpackung",
                {"Amaray", "Blu-Ray Case", "Digipak", "HD-DVD Case", "Keep Case", "Pappschuber",
                 "Snapper", "Steelbook"},
                err))
        return false;
    // Keys 1 to 3 are fixed: the archive's take-over commands use them.
    if (!values(db, "tblBesitzstatus", "Besitzstatus",
                tr(lang, {"In Besitz", "Bestellt", "Auf Wunschliste", "Verkauft"},
                   {"Owned", "Ordered", "On wish list", "Sold"}),
                err))
        return false;
    // Cover types 2 and 3 have no back side, type 3 neither inlay nor disc.
    if (!values(db, "tblCoverTyp", "CoverTyp", {"CD", "DVD", "Video"}, err))
        return false;
    // The same eight names appear in the Cover nodes of seedTree, whose filters compare with them,
    // and seedIcons passes them to the drawing function. A change here has to be made there too.
    if (!values(db, "tblCoverKategorie", "Kategorie",
                {"Audio", "Video", "Dreamcast", "GameCube", "PC", "PS2", "PSX", "X-Box"}, err))
        return false;
    // Converted 1.x films keep the codec keys 5, 6, 18 and 19, so the list
    // reaches key 19.
    if (!values(db, "tblVideoCodec", "Codec",
                {"DivX", "H.264", "MPEG-1 Video", "MPEG-2 Video", "MPEG-4 Video", "VC-1", "WMV",
                 "XviD", "Cinepak", "DivX 3", "DivX 4", "DivX 5", "DivX 6", "Indeo", "MPEG-4 V3",
                 "RealVideo", "Sorenson", "Theora", "WMV 9"},
                err))
        return false;
    if (!values(db, "tblBildformat", "Bildformat",
                {"1.33:1 (4:3)", "1.78:1 (16:9)", "1.85:1", "2.35:1"}, err))
        return false;
    if (!values(db, "tblTonformat", "Tonformat",
                {"DTS", "Dolby Digital 2.0", "Dolby Digital 5.1", "Mono", "Stereo"}, err))
        return false;
    // As with the video genres, positions differ between the languages: row 1 is "Deutsch" or
    // "English". The countries below are sorted per language in the same way.
    if (!values(db, "tblSprache", "Sprache",
                tr(lang, {"Deutsch", "Englisch", "Französisch", "Italienisch", "Spanisch"},
                   {"English", "French", "German", "Italian", "Spanish"}),
                err))
        return false;
    return values(db, "tblHerstellungsland", "Herstellungsland",
                  tr(lang, {"Deutschland", "Frankreich", "Großbritannien", "Italien", "USA"},
                     {"France", "Germany", "Italy", "United Kingdom", "USA"}),
                  err);
}

// Collects all nodes in memory and writes them with a single insert at the end. NodeName is a
// dotted path such as "Audio.Auto.Titel.A" that starts with the name of its tree, and NodeFilter
// is the criterion that selects the entries under the node.
bool seedTree(QSqlDatabase &db, Language lang, ErrPair &err)
{
    // Filters name their columns by display name, which depends on the catalogue language, so
    // native names go through displayName first. The cover status filters are the exception: they
    // query the tables directly and use native column names.
    const auto n = [lang](const char *native) {
        return displayName(lang, QString::fromUtf8(native));
    };
    QList<QVariantList> rows;
    // Appends to rows by reference, so nodes are stored in the order of the calls. Without an icon
    // argument the row gets a null QVariant, which is stored as NULL.
    auto node = [&rows](const QString &name, const QString &filter,
                        const QVariant &icon = QVariant()) {
        rows << QVariantList{name, filter, icon};
    };
    const QString medium = n("Medium");

    // Fixed nodes of the four trees (criteria in the record-set dialect).
    node("Audio.CD", n("IstCD") + " = -1");
    for (const char *m : {"AAC", "APE", "FLAC", "MP3", "MP4", "MPC", "OGG", "WAV", "WMA", "LP"})
        node(QStringLiteral("Audio.") + m, QStringLiteral("%1 = '%2'").arg(medium, m));
    // The first text becomes part of the node path, the second must equal the text in tblMedium.
    // They differ for two media: node "Video.VideoCD" filters on 'Video-CD' and "Video.SVideoCD"
    // on 'Super Video-CD'.
    const QList<QPair<QString, QString>> videoNodes = {{"DVD", "DVD"},
                                                       {"Blu-ray Disc", "Blu-ray Disc"},
                                                       {"HD DVD", "HD DVD"},
                                                       {"WMV HD", "WMV HD"},
                                                       {"Video", "Video"},
                                                       {"VideoCD", "Video-CD"},
                                                       {"SVideoCD", "Super Video-CD"},
                                                       {"AVI", "AVI"},
                                                       {"DivX", "DivX"},
                                                       {"MKV", "MKV"},
                                                       {"MOV", "MOV"},
                                                       {"MPEG", "MPEG"},
                                                       {"MPEG4", "MPEG4"},
                                                       {"OGM", "OGM"},
                                                       {"RM", "RM"},
                                                       {"WMV", "WMV"},
                                                       {"XviD", "XviD"}};
    for (const auto &[key, value] : videoNodes)
        node(QStringLiteral("Video.") + key, QStringLiteral("%1 = '%2'").arg(medium, value));
    for (const char *c : {"Audio", "Video", "Dreamcast", "GameCube", "PC", "PS2", "PSX", "X-Box"})
        node(QStringLiteral("Cover.") + c, QStringLiteral("%1 = '%2'").arg(n("Kategorie"), c));
    for (const char *m : {"DVD", "Blu-ray Disc", "HD DVD", "WMV HD"})
        node(QStringLiteral("DVDArchiv.") + m, QStringLiteral("%1 = '%2'").arg(medium, m));

    // Cover status filters.
    const QString coverIcon = QStringLiteral("AutoFilter_Cover_Coverstatus");
    // Runs parallel to coverFilters: name i belongs to filter i. The loop below counts by the
    // names, so both language lists and the filter list need the same length and order.
    const QStringList coverNames = tr(lang,
                                      {"Keine Coverseiten", "Kein Frontcover/DVD-Hülle/Video-Hülle",
                                       "Kein Backcover", "Kein Inlay/Booklet", "Keine CDs/DVDs"},
                                      {"No cover sides", "No front cover/DVD case/video case",
                                       "No back cover", "No inlay/booklet", "No CDs/DVDs"});
    // The LEFT JOIN keeps covers that have no row in tblCD; their CD column comes out as NULL, so
    // they count as having no disc. The numbers compared with nCoverTyp are keys of tblCoverTyp,
    // which seedLookups fills as CD (1), DVD (2) and Video (3). Reordering that list would make
    // these filters exclude the wrong types.
    const QStringList coverFilters = {
        "ID IN (SELECT ID FROM tblCover LEFT JOIN tblCD ON tblCover.ID = tblCD.CoverID WHERE Front "
        "IS NULL AND Back IS NULL AND Inlay IS NULL AND CD IS NULL)",
        "ID IN (SELECT ID FROM tblCover WHERE Front IS NULL)",
        "ID IN (SELECT ID FROM tblCover WHERE Back IS NULL AND (nCoverTyp <> 2 AND nCoverTyp <> "
        "3))",
        "ID IN (SELECT ID FROM tblCover WHERE Inlay IS NULL AND nCoverTyp <> 3)",
        "ID IN (SELECT ID FROM tblCover LEFT JOIN tblCD ON tblCover.ID = tblCD.CoverID WHERE CD IS "
        "NULL AND nCoverTyp <> 3)"};
    for (int i = 0; i < coverNames.size(); ++i)
        node(QStringLiteral("Cover.Auto.Coverstatus.") + coverNames[i], coverFilters[i], coverIcon);

    // Rating filters: a folder per rating column with 0 % to 100 %.
    auto ratingFolders = [&](const QString &base, const QString &icon,
                             const QList<QPair<QString, QString>> &folders) {
        // Adds 12 rows per folder: the folder itself, then eleven steps from 0 to 100. The folder
        // node carries the marker USER_FOLDER in place of a criterion.
        for (const auto &[folder, column] : folders) {
            const QString key = base + QLatin1Char('.') + folder;
            node(key, QStringLiteral("USER_FOLDER"), icon);
            // For the folder "Film" under "Video.Auto.Bewertung" and v = 70 this gives the node
            // "Video.Auto.Bewertung.Film.70 %" with a filter ending in "= 70". The comparison is
            // exact, so a rating of 75 appears under no step. In the name pattern only %1 is
            // replaced; the last percent sign has no digit after it and stays as text.
            for (int v = 0; v <= 100; v += 10)
                node(key + QStringLiteral(".%1 %").arg(v),
                     QStringLiteral("%1 = %2").arg(column).arg(v), icon);
        }
    };
    // Pairs a folder label with the rating column it filters on. tr works on lists, so a single
    // word is passed as a list of one and taken out again with front().
    const QList<QPair<QString, QString>> videoRatings = {
        {tr(lang, {"Bild"}, {"Picture"}).front(), n("Bildqualität")},
        {QStringLiteral("Extras"), n("BewertungExtras")},
        {QStringLiteral("Film"), n("Bewertung")},
        {tr(lang, {"Ton"}, {"Sound"}).front(), n("Tonqualität")}};
    // The archive and the video tree share the same four rating columns. With 48 rows for each of
    // them and 24 for audio, the rating filters make up 120 nodes.
    ratingFolders("DVDArchiv.Auto.Bewertung", "AutoFilter_Video_Bewertung", videoRatings);
    ratingFolders("Video.Auto.Bewertung", "AutoFilter_Video_Bewertung", videoRatings);
    ratingFolders("Audio.Auto.Bewertung", "AutoFilter_Audio_Bewertung",
                  {{tr(lang, {"Lied"}, {"Song"}).front(), n("Bewertung")},
                   {tr(lang, {"Ton"}, {"Sound"}).front(), n("Tonqualität")}});

    // Title filters by first letter.
    for (char c = 'A'; c <= 'Z'; ++c) {
        // The star is the wildcard of the filter dialect, so "A*" matches titles that begin with
        // A. Only the letters A to Z get a node; a title that starts with a digit has none here.
        node(QStringLiteral("Audio.Auto.Titel.") + QLatin1Char(c),
             QStringLiteral("%1 LIKE '%2*'").arg(n("Songtitel")).arg(QLatin1Char(c)),
             QStringLiteral("AutoFilter_Audio_Titel"));
        node(QStringLiteral("Video.Auto.Titel.") + QLatin1Char(c),
             QStringLiteral("%1 LIKE '%2*'").arg(n("Filmtitel")).arg(QLatin1Char(c)),
             QStringLiteral("AutoFilter_Video_Titel"));
    }
    return insertRows(db, "tblTreeMedien", {"NodeName", "NodeFilter", "NodeIcon"}, rows, err);
}

// Fills the tables that describe which fields can be selected or searched. A row joins a visible
// label to the lookup table, the linking column and the column that holds the text. The values are
// matched to the column names by position, so a new column needs a value in each row of its list.
bool seedCatalogueTables(QSqlDatabase &db, Language lang, ErrPair &err)
{
    // Only labels go through this helper. Table and column names are written directly, because
    // they are the same in both languages.
    const auto v = [lang](const char *de, const char *en) {
        return QString::fromUtf8(lang == Language::German ? de : en);
    };
    QList<QVariantList> audio = {
        {v("Album", "Album"), "tblAlbum", "nAlbum", "Album"},
        {v("CD-Nr.", "CD no."), "tblCDNr", "nCDNr", "CDNr"},
        {v("Codec", "Codec"), "tblAudioCodec", "nCodec", "Codec"},
        {v("Bitrate", "Bit rate"), "tblAudioDatenrate", "nBitDatenrate", "Datenrate"},
        {v("Frequenz", "Frequency"), "tblFrequenz", "nFrequenz", "Frequenz"},
        {v("Genre", "Genre"), "tblAudioGenre", "nGenre", "AudioGenre"},
        {v("Interpret", "Artist"), "tblInterpret", "nInterpret", "Interpret"},
        {v("Jahr", "Year"), "tblJahr", "nJahr", "Jahr"},
        {v("Leiher", "Borrower"), "tblLeiher", "nVerliehen", "Person"},
        {v("Medium", "Media"), "tblMedium", "nMedium", "Medium"},
        {v("Quelle", "Source"), "tblQuelle", "nQuelle", "Quelle"},
        {v("Standort", "Location"), "tblAudioStandort", "nStandort", "Standort"}};
    if (!insertRows(db, "qryAudioAuswahldaten",
                    {"VisibleTableName", "RealTableName", "LinkColName", "OrderColName"}, audio,
                    err))
        return false;

    const QVariant none; // NULL: a single-valued field
    // Fields that can hold several values per film name a link table in the last place and use a
    // link column starting with "ID"; single-valued ones use an "n" column and NULL. tblSprache
    // occurs twice, for language and for subtitles, so the real table name alone does not identify
    // a row: the link column and link table do.
    QList<QVariantList> video = {
        {v("Audiocodec", "Audio codec"), "tblAudioCodec", "nAudioCodec", "Codec", none},
        {v("Auflösung", "Resolution"), "tblResolution", "nAuflösung", "Auflösung", none},
        {v("Besitzstatus", "Ownership status"), "tblBesitzstatus", "nBesitzstatus", "Besitzstatus",
         none},
        {v("Bildformat", "Picture format"), "tblBildformat", "IDBildformat", "Bildformat",
         "tblVideoBildformat"},
        {v("Bitrate (Audio)", "Bit rate (audio)"), "tblAudioDatenrate", "nBitDatenrate",
         "Datenrate", none},
        {v("Drehbuch", "Screenplay"), "tblDrehbuch", "IDDrehbuch", "Drehbuch", "tblVideoDrehbuch"},
        {v("DVD-Typ", "Disc type"), "tblDVDTyp", "nDVDTyp", "DVDTyp", none},
        {v("Firma/Verleih", "Studio/Distributor"), "tblStudio", "IDStudio", "Studio",
         "tblVideoStudio"},
        {v("Framerate", "Frame rate"), "tblFps", "nFramerate", "Framerate", none},
        {v("Frequenz", "Frequency"), "tblFrequenz", "nFrequenz", "Frequenz", none},
        {v("FSK", "Age rating"), "tblFSK", "nFSK", "FSK", none},
        {v("Genre", "Genre"), "tblVideoGenre", "nVideoGenre", "VideoGenre", none},
        {v("Jahr", "Year"), "tblJahr", "nJahr", "Jahr", none},
        {v("Land", "Country"), "tblHerstellungsland", "IDHerstellungsland", "Herstellungsland",
         "tblVideoHerstellungsland"},
        {v("Leiher", "Borrower"), "tblLeiher", "nVerliehen", "Person", none},
        {v("Medium", "Media"), "tblMedium", "nMedium", "Medium", none},
        {v("Quelle", "Source"), "tblQuelle", "nQuelle", "Quelle", none},
        {v("Regie", "Director"), "tblRegisseur", "IDRegisseur", "Regisseur", "tblVideoRegisseur"},
        {v("Regionalcode", "Region code"), "tblRCCode", "nRCCode", "RCCode", none},
        {v("Schauspieler", "Actors"), "tblSchauspieler", "IDSchauspieler", "Schauspieler",
         "tblVideoSchauspieler"},
        {v("Sprache", "Language"), "tblSprache", "IDSprache", "Sprache", "tblVideoSprache"},
        {v("Standort", "Location"), "tblVideoStandort", "nStandort", "Standort", none},
        {v("Tonformat", "Sound format"), "tblTonformat", "IDTonformat", "Tonformat",
         "tblVideoTonformat"},
        {v("TV-Norm", "TV standard"), "tblTVNorm", "nTVNorm", "TVNorm", none},
        {v("Untertitel", "Subtitles"), "tblSprache", "IDUntertitel", "Sprache",
         "tblVideoUntertitel"},
        {v("Verpackung", "Packaging"), "tblDVDVerpackung", "nDVDVerpackung", "DVDVerpackung", none},
        {v("Videocodec", "Video codec"), "tblVideoCodec", "nVideoCodec", "Codec", none}};
    if (!insertRows(
            db, "qryVideoAuswahldaten",
            {"VisibleTableName", "RealTableName", "LinkColName", "OrderColName", "mTableName"},
            video, err))
        return false;
    if (!insertRows(db, "qryDVDArchivAuswahldaten",
                    {"VisibleTableName", "RealTableName", "LinkColName", "OrderColName"},
                    {{v("Standort", "Location"), "tblDVDArchivStandort", "nStandort", "Standort"}},
                    err))
        return false;

    // Plot and extras are texts in tblVideoMain itself, so they have neither a link column nor a
    // link table, and NoCompareSupported is -1. The other fields reach their texts through a
    // lookup table and a link table and have 0.
    QList<QVariantList> search = {
        {v("Inhalt", "Plot"), "tblVideoMain", "", "Filminhalt", -1, ""},
        {v("Extras", "Extras"), "tblVideoMain", "", "Extras", -1, ""},
        {v("Bildformat", "Picture format"), "tblBildformat", "IDBildformat", "Bildformat", 0,
         "tblVideoBildformat"},
        {v("Drehbuch", "Screenplay"), "tblDrehbuch", "IDDrehbuch", "Drehbuch", 0,
         "tblVideoDrehbuch"},
        {v("Firma/Verleih", "Studio/Distributor"), "tblStudio", "IDStudio", "Studio", 0,
         "tblVideoStudio"},
        {v("Land", "Country"), "tblHerstellungsland", "IDHerstellungsland", "Herstellungsland", 0,
         "tblVideoHerstellungsland"},
        {v("Regie", "Director"), "tblRegisseur", "IDRegisseur", "Regisseur", 0,
         "tblVideoRegisseur"},
        {v("Schauspieler", "Actors"), "tblSchauspieler", "IDSchauspieler", "Schauspieler", 0,
         "tblVideoSchauspieler"},
        {v("Sprache", "Language"), "tblSprache", "IDSprache", "Sprache", 0, "tblVideoSprache"},
        {v("Tonformat", "Sound format"), "tblTonformat", "IDTonformat", "TonFormat", 0,
         "tblVideoTonformat"},
        {v("Untertitel", "Subtitles"), "tblSprache", "IDUntertitel", "Sprache", 0,
         "tblVideoUntertitel"}};
    if (!insertRows(db, "qryVideoSuchdaten",
                    {"VisibleColName", "RealTableName", "LinkColName", "OrderColName",
                     "NoCompareSupported", "mTableName"},
                    search, err))
        return false;

    // The archive keeps these fields as columns of tblDVDArchivMain, so the link column stays NULL
    // and the value column goes into OrderColName. Labels and flags come from archivSearchFields,
    // which keeps this table in step with the other users of that list.
    QList<QVariantList> archiv;
    for (const ArchivSearchField &f : archivSearchFields(lang))
        archiv << QVariantList{f.visibleName, "tblDVDArchivMain", QVariant(), f.column,
                               f.noCompare};
    return insertRows(
        db, "qryDVDArchivSuchdaten",
        {"VisibleColName", "RealTableName", "LinkColName", "OrderColName", "NoCompareSupported"},
        archiv, err);
}

} // namespace

// Only the label changes with the language; the column name is the same in both. The studio is the
// one field with noCompare 0, all others have -1.
QList<ArchivSearchField> archivSearchFields(Language lang)
{
    const bool de = lang == Language::German;
    return {{de ? "Regie" : "Director", "Regie", -1},
            {de ? "Schauspieler" : "Actors", "Schauspieler", -1},
            {de ? "Firma/Verleih" : "Studio/Distributor", "Studio", 0},
            {de ? "Bildformat" : "Picture format", "Bildformate", -1},
            {de ? "Tonformat" : "Sound format", "Tonformate", -1},
            {de ? "Sprache" : "Language", "Sprachen", -1},
            {de ? "Untertitel" : "Subtitles", "Untertitel", -1},
            {"Extras", "Extras", -1},
            {de ? "Inhalt" : "Plot", "Inhalt", -1}};
}

// Every row of the lookup tables with an icon column gets its icon.
bool seedIcons(QSqlDatabase &db, ErrPair &err)
{
    // Ties a lookup table to its name column and to the function that draws an icon from a name. A
    // further table with icons needs only another entry below, provided it has the columns ID and
    // Icon.
    struct IconTable
    {
        const char *table;
        const char *column;
        QByteArray (*draw)(const QString &name);
    };
    // The drawing functions receive the name as stored. For tblQuelle that depends on the
    // catalogue language ("Festplatte" or "Hard disk"), and no language is passed along, so a
    // drawing function has to work from either text.
    static const IconTable tables[] = {
        {"tblMedium", "Medium", &ShippedIcons::medium},
        {"tblQuelle", "Quelle", &ShippedIcons::quelle},
        {"tblCoverTyp", "CoverTyp", &ShippedIcons::coverTyp},
        {"tblCoverKategorie", "Kategorie", &ShippedIcons::coverKategorie}};
    for (const IconTable &t : tables) {
        const QString table = QString::fromLatin1(t.table);
        QSqlQuery rows(db);
        QSqlQuery update(db);
        // The || stops at the first failure: if the SELECT fails, the UPDATE is never prepared.
        // That is why the error is taken from rows if it has one there, and otherwise from update.
        if (!rows.exec(QStringLiteral("SELECT ID, %1 FROM %2")
                           .arg(quoted(QString::fromLatin1(t.column)), quoted(table))) ||
            !update.prepare(
                QStringLiteral("UPDATE %1 SET Icon = ? WHERE ID = ?").arg(quoted(table)))) {
            DbError::fill(err, rows.lastError().isValid() ? rows.lastError() : update.lastError(),
                          QStringLiteral("Schema"), QStringLiteral("Function"),
                          QStringLiteral("seedIcons"));
            return false;
        }
        // All keys and names are read first and the SELECT is finished before the first UPDATE, so
        // the table is not changed while a query is still stepping through it.
        QList<QPair<QVariant, QString>> keys;
        while (rows.next())
            keys.append({rows.value(0), rows.value(1).toString()});
        rows.finish();
        for (const auto &[id, name] : keys) {
            // Positions count from 0 in the order of the question marks: 0 is Icon, 1 is ID. The
            // statement is prepared once per table and only rebound for each row.
            update.bindValue(0, t.draw(name));
            update.bindValue(1, id);
            if (!update.exec()) {
                DbError::fill(err, update.lastError(), QStringLiteral("Schema"),
                              QStringLiteral("Function"), QStringLiteral("seedIcons"));
                return false;
            }
        }
    }
    return true;
}

// Expects freshly created tables, as nothing here looks for existing rows. The && chain runs from
// left to right and stops at the first false, so icons follow the lookups they belong to. The
// version row comes last and is written only when everything before it has succeeded.
bool seedMainCatalogue(QSqlDatabase &db, Language lang, ErrPair &err)
{
    return seedLookups(db, lang, err) && seedIcons(db, err) && seedTree(db, lang, err) &&
           seedCatalogueTables(db, lang, err) &&
           insertRows(db, "tblVersion", {"ID", "Version", "Language"},
                      {{1, CurrentVersion, languageCode(lang)}}, err);
}

// Collects all statements first, the tables ahead of the views that read from them, and runs them
// in that order. Seeding starts only if all of them succeeded, since the inserts need the tables.
// On false, the database may hold part of the catalogue.
bool createMainCatalogue(QSqlDatabase &db, Language language, ErrPair &err)
{
    QStringList statements;
    for (const TableDef &t : mainCatalogueTables())
        statements << createStatements(t);
    statements << mainCatalogueViews(language);
    return execAll(db, statements, err) && seedMainCatalogue(db, language, err);
}

} // namespace Schema
