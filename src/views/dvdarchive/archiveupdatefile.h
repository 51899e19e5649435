#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The DVD-archive update file ("tavlin.csv", "tavlin_hd.csv"): one disc per
// line, fields separated by "|", single-byte text in code page 1252. This
// reader only turns lines into column values; it never touches a database.
// Each line becomes a disc, a refusal (line number and reason) or nothing
// (an empty line, or a line of the other package's width).
namespace ArchiveUpdateFile {

// The highest archive ID: own My-DVD entries start at 1000000.
constexpr qint32 MaxArchiveID = 999999;

// Widths of the archive columns the rules cut to.
constexpr int RegionCodeWidth = 1;

struct Options
{
    bool german = true; // the catalogue's language is "DE"
    bool hd = false;    // the package comes from the HD list

    // A normal package of a German catalogue has 23 fields, every other 24.
    int fieldCount() const { return german && !hd ? 23 : 24; }
    // The other width a well-formed line of the update service may have.
    int otherFieldCount() const { return fieldCount() == 23 ? 24 : 23; }
};

// The values of one disc, by archive column. A null QVariant is NULL.
struct Disc
{
    int line = 0;
    qint32 id = 0;
    QString titel;
    QString originaltitel;
    QString fsk;
    QVariant laenge;
    QString regie;
    QString schauspieler;
    QString genre;
    QString land;
    QVariant jahr;
    QVariant ean;
    QVariant dvdvoe;
    QString studio;
    QVariant bildformate; // null: the column keeps its value
    QString tonformate;
    QString sprachen;
    QString untertitel;
    QString extras;
    int indiziert = 0;
    QString dvdtyp;
    QVariant dvdanzahl;
    QString regionalcode;
    QString verpackung;
    QString infolink;
    int multibox = 0;
    QString medium;
    // Values that were taken after a change worth telling (a cut region code).
    QStringList notes;
};

struct Refusal
{
    int line = 0;
    QString reason;
};

struct LineResult
{
    enum class Kind { Disc, Ignored, Refused } kind = Kind::Ignored;
    Disc disc;
    QString reason; // Refused only
};

// The most refusals (and notes) a package keeps with their text; beyond
// them only the count grows, so a file of junk lines cannot fill memory.
constexpr int MaxKeptFindings = 1000;

struct Parsed
{
    QList<Disc> discs;
    QList<Refusal> refusals; // the first MaxKeptFindings
    int refusedLines = 0;    // all of them
};

// Bytes as code page 1252; for an English catalogue every "ï»¿" (a UTF-8
// byte-order mark read as 1252) is removed.
QString decode(const QByteArray &bytes, bool english);

// One line (already decoded), numbered from 1.
LineResult parseLine(const QString &line, int lineNumber, const Options &options);

// The longest line read; a longer one is refused without being held.
constexpr qsizetype MaxLineBytes = 1024 * 1024;
// The most characters of a field a refusal reason quotes.
constexpr qsizetype ExcerptLength = 60;

// Takes each disc as its line is read; false stops the reading there.
using DiscSink = std::function<bool(Disc &&disc)>;

// The whole file. Lines end at LF, CR LF or CR. The device is read in
// blocks, never whole.
Parsed parse(const QByteArray &bytes, const Options &options);
Parsed parse(QIODevice &device, const Options &options);
// The same with every disc handed to sink as it is read, so the discs of a
// large file are never held together; the result's discs stay empty.
Parsed parse(QIODevice &device, const Options &options, const DiscSink &sink);

// A field as a refusal reason quotes it: its first ExcerptLength
// characters, and "..." when it is longer.
QString excerpt(const QString &value);

// --- the rules of the fields, one function each --------------------------

// A whole number 1 ... MaxArchiveID ("0042" is 42), else nothing.
std::optional<qint32> archiveID(const QString &field);
// Trimmed and cut to width characters.
QString cleaned(const QString &field, int width);
// "6" -> "06", "16" -> "16", other text unchanged; then cleaned to 20.
QString fsk(const QString &field);
// Whether the text reads as a number in the user's locale (or the C one).
bool readsAsNumber(const QString &text, double *value = nullptr);
// Country and year: "USA/GB 1999" -> "USA, GB" and 1999.
void countryAndYear(const QString &field, QString &land, QString &jahr);
// "dd.mm.yyyy" as the stored date form; null for anything else.
QVariant releaseDate(const QString &field);
// The title word: up to and including the first blank; the first 12
// characters when that is shorter than 3 and the title longer than 2.
QString titleWord(const QString &title);

struct TitleWords
{
    QString title;
    QString original;
    // Whether text names the title: the title word (an empty one is in
    // every non-empty text), the original-title word (an empty one is
    // never tested) or "Hauptfilm".
    bool named(const QString &text) const;
};

// Picture formats: the value to write, or null to leave the column; sets
// multiFilm for a German catalogue when a non-empty field is not written.
QVariant pictureFormats(const QString &field, const TitleWords &words, bool german,
                        bool &multiFilm);

struct AudioTracks
{
    QString formats;
    QString languages;
};
// "Deutsch: DD 5.1, Englisch: DTS" -> formats and languages.
AudioTracks audioTracks(const QString &field, const TitleWords &words, bool german,
                        bool &multiFilm);
// The DVD type before its cut to 10 characters.
QString dvdType(const QString &field);
// The medium: codes 3, 4, 5 of HD and English packages, else "DVD".
QString medium(const QString &field, const Options &options);
// A Boolean column's value from the field: -1 or 0; nothing when the text
// is no Boolean. An empty field is 0.
std::optional<int> boolean(const QString &field);

// The archive ID a cover file names ("42.jpg" -> 42); nothing for a name
// without an extension or whose base name is no archive ID.
std::optional<qint32> coverID(const QString &fileName);

} // namespace ArchiveUpdateFile
