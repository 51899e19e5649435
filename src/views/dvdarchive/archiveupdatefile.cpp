/*
 * Turns the bytes of an update package into discs and refusals, holding no state between calls.
 * The parse that takes a sink cuts the device's bytes into lines, decodes each and gives it to
 * parseLine; the other two forms of parse end up there. parseLine checks the number of fields,
 * then runs the field rules in order, because the title words must exist before picture formats
 * and audio tracks are judged. A finished disc goes to the sink, while a refusal costs only its
 * own line and reading goes on.
 */
#include "views/dvdarchive/archiveupdatefile.h"

#include "common/textcut.h"
#include "db/sqlitelayer.h"
#include "localisation/storages/cp1252.h"
#include "platform/services.h"
#include "views/viewnumbers.h"

#include <QBuffer>
#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <limits>

namespace ArchiveUpdateFile {

namespace {

// A UTF-8 byte-order mark as code page 1252 shows it.
const QString ByteOrderMark = QStringLiteral("\u00EF\u00BB\u00BF");

bool containsNoCase(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

// The texts of a ", "-joined list, each once (letter case ignored). The
// texts seen are kept folded in a set, so a long list costs linear time.
struct OnceList
{
    QStringList list;
    QSet<QString> seen;

    void add(const QString &text)
    {
        // An empty part, as in "Deutsch,,Englisch", leaves no gap in the joined list.
        if (text.isEmpty())
            return;
        if (!seen.contains(text.toCaseFolded())) {
            seen.insert(text.toCaseFolded());
            // The first spelling met is kept: "DTS" followed by "dts" gives just "DTS".
            list << text;
        }
    }
};

QString refusedValue(const QString &column, const QString &value)
{
    return GetString(60004, QStringLiteral("Der Wert passt nicht in die Spalte ")) + column +
           QStringLiteral(": \"") + excerpt(value) + QLatin1Char('"');
}

// A number field of a whole-number column: null when the text is no
// number, refused (nothing) when the number lies outside the column.
std::optional<QVariant> wholeNumber(const QString &field, qint64 min, qint64 max)
{
    double value = 0;
    // A null QVariant inside the optional means NULL and the line is kept; only an empty optional
    // makes parseLine refuse the line.
    if (!readsAsNumber(field, &value))
        return QVariant();
    // Whole-number columns round halves to the even neighbour.
    const double rounded = std::nearbyint(value);
    // The rounded value is tested while still a double, so the cast below cannot overflow. For a
    // column of 0 to 255, 255.4 becomes 255 and fits, while 255.5 becomes 256 and is refused.
    if (!std::isfinite(rounded) || rounded < double(min) || rounded > double(max))
        return std::nullopt;
    return QVariant(qint64(rounded));
}

} // namespace

QString decode(const QByteArray &bytes, bool english)
{
    QString text = Cp1252::decode(bytes);
    // Left in front of the first field, these characters would keep the ID from matching the digit
    // pattern in archiveID.
    if (english)
        text.remove(ByteOrderMark);
    return text;
}

std::optional<qint32> archiveID(const QString &field)
{
    // Nine digits at most keep toInt() within 32 bits. Signs and decimal marks do not match, so
    // "+42" is no ID.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = field.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const qint32 id = t.toInt();
    if (id < 1 || id > MaxArchiveID)
        return std::nullopt;
    return id;
}

QString cleaned(const QString &field, int width)
{
    // Trimmed before the cut, so leading blanks do not use up the width.
    return TextCut::left(field.trimmed(), width);
}

bool readsAsNumber(const QString &text, double *value)
{
    double v = 0;
    if (text.trimmed().isEmpty() || !readNumber(text, v) || !std::isfinite(v))
        return false;
    // Written on success only; after a false the caller's variable is unchanged.
    if (value)
        *value = v;
    return true;
}

QString fsk(const QString &field)
{
    double value = 0;
    if (readsAsNumber(field, &value)) {
        // The pattern "00": at least two digits, halves away from zero.
        const double r = std::round(value);
        // Below this bound the double converts to qint64 exactly. A larger number falls through
        // and is kept as its text.
        if (std::fabs(r) < 1e15) {
            const qint64 n = qint64(r);
            // The sign is added after the padding, so -6 becomes "-06"; padding "-6" itself would
            // add nothing.
            QString digits = QString::number(n < 0 ? -n : n).rightJustified(2, QLatin1Char('0'));
            return cleaned(n < 0 ? QLatin1Char('-') + digits : digits, 20);
        }
    }
    return cleaned(field, 20);
}

void countryAndYear(const QString &field, QString &land, QString &jahr)
{
    land.clear();
    jahr.clear();
    if (field.isEmpty())
        return;
    QString text = field;
    // With all separators turned into blanks, one split serves every spelling: "USA-GB, 1999"
    // gives the tokens "USA", "GB" and "1999".
    for (QChar c : {QLatin1Char('/'), QLatin1Char('-'), QLatin1Char(',')})
        text.replace(c, QLatin1Char(' '));
    QStringList countries;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool number = readsAsNumber(token);
        // Single characters and numbers are not taken as countries.
        if (token.size() > 1 && !number)
            countries << token;
        // The last four-character number wins: "1999/2004" gives 2004.
        if (token.size() == 4 && number)
            jahr = token;
    }
    land = countries.join(QStringLiteral(", "));
    // A year glued to the last country ("Kanada2004").
    if (land.size() >= 4 && readsAsNumber(land.right(4))) {
        // "Kanada2004" was gathered as a country because the whole token is no number. Its last
        // four characters now replace any year found before, and "Kanada" stays.
        jahr = land.right(4);
        land.chop(4);
    }
    land = cleaned(land, 255);
}

QVariant releaseDate(const QString &field)
{
    // The field is not trimmed first, so one with a blank around the date gives null.
    if (field.size() != 10)
        return QVariant();
    static const QRegularExpression twoDigits(QStringLiteral("^[0-9]{2}$"));
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // The characters between the parts are not looked at: "24/12/2004" reads like "24.12.2004".
    const QString day = field.mid(0, 2);
    const QString month = field.mid(3, 2);
    const QString year = field.mid(6, 4);
    if (!twoDigits.match(day).hasMatch() || !twoDigits.match(month).hasMatch() ||
        !fourDigits.match(year).hasMatch())
        return QVariant();
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    // Digits alone do not make a date: "31.02.2004" passes the patterns and ends here as null.
    if (!date.isValid())
        return QVariant();
    return SqliteLayer::toDbDateTime(QDateTime(date, QTime(0, 0)));
}

QString titleWord(const QString &title)
{
    if (title.isEmpty())
        return QString();
    const qsizetype blank = title.indexOf(QLatin1Char(' '));
    // The blank stays part of the word, so "Das " from "Das Boot" is not found in "Dasein".
    QString word = blank < 0 ? title : title.left(blank + 1);
    // The blank counts towards the length: "Er " has 3 characters and stays, while "A " from "A
    // Beautiful Mind" is too short and becomes "A Beautiful ".
    if (word.size() < 3 && title.size() > 2)
        word = title.left(12);
    return word;
}

// The test looks for a part of the text, not a whole word: with the title "Alien", the text
// "Aliens: 16:9" names it too.
bool TitleWords::named(const QString &text) const
{
    if (text.isEmpty())
        return false;
    const QString titleW = titleWord(title);
    const QString originalW = titleWord(original);
    return titleW.isEmpty() || containsNoCase(text, titleW) ||
           (!originalW.isEmpty() && containsNoCase(text, originalW)) ||
           containsNoCase(text, QStringLiteral("Hauptfilm"));
}

QVariant pictureFormats(const QString &field, const TitleWords &words, bool german, bool &multiFilm)
{
    const QString t = field.trimmed();
    if (t.isEmpty())
        return QVariant();
    if (!words.named(t))
        return cleaned(t, 255);
    // The flag is only ever raised, so picture formats and audio tracks can share one. Other
    // catalogues leave the column alone too, but without raising it.
    if (german)
        multiFilm = true;
    return QVariant();
}

AudioTracks audioTracks(const QString &field, const TitleWords &words, bool german, bool &multiFilm)
{
    OnceList languages;
    OnceList formats;
    for (const QString &item : field.split(QLatin1Char(','))) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            // An entry without a colon is taken for a language at first; the check after the loop
            // may still turn the list into formats.
            languages.add(item.trimmed());
            continue;
        }
        languages.add(item.left(colon).trimmed());
        // Only the text up to a second colon counts: "Deutsch: DTS: 5.1" gives the format "DTS".
        formats.add(item.mid(colon + 1).section(QLatin1Char(':'), 0, 0).trimmed());
    }
    AudioTracks out;
    out.languages = languages.list.join(QStringLiteral(", "));
    out.formats = formats.list.join(QStringLiteral(", "));
    // No format at all means the field was a plain list such as "DD 5.1, DTS", gathered as
    // languages, so it moves over as a whole.
    if (out.formats.trimmed().isEmpty() && !out.languages.trimmed().isEmpty()) {
        out.formats = out.languages;
        out.languages.clear();
    }
    // Runs after the move, so a plain list of formats is not tested against the title. With the
    // title "Alien", "Alien: DTS, Deutsch: DTS" loses both languages and keeps "DTS".
    if (german && !out.languages.trimmed().isEmpty() && words.named(out.languages)) {
        multiFilm = true;
        out.languages.clear();
    }
    // Cut only now, so that the title was looked for in the uncut list.
    out.formats = cleaned(out.formats, 255);
    out.languages = cleaned(out.languages, 255);
    return out;
}

QString dvdType(const QString &field)
{
    if (field.isEmpty())
        return QString();
    // Steps 1 and 2 need "DVD" and the character after "DVD-"; a field
    // without them is read by its last word.
    const qsizetype k = field.indexOf(QLatin1String("DVD"), 0, Qt::CaseInsensitive);
    // The length test guards at(k + 4). "HD-DVD" has "DVD" at 3 and nothing at 7, so it goes on to
    // the last-word rule.
    if (k >= 0 && k + 4 < field.size()) {
        const QChar c = field.at(k + 4);
        if (c.isDigit()) {
            QString type = field.mid(k);
            // "DVD-18" fits in 6 characters and is returned whole. "DVD-10 Digipak" is cut to
            // "DVD-10 ", whose blank parseLine trims; a longer text without a blank gives an empty
            // type.
            if (type.size() > 6) {
                const qsizetype blank = type.indexOf(QLatin1Char(' '));
                type = blank < 0 ? QString() : type.left(blank + 1);
            }
            return type;
        }
        if (c.toUpper() == QLatin1Char('A'))
            return QStringLiteral("DVD-Audio");
        if (c.toUpper() == QLatin1Char('P'))
            return QStringLiteral("DVD-Plus");
    }
    // The last word; a field without a blank is one word.
    const QString word = field.mid(field.lastIndexOf(QLatin1Char(' ')) + 1).trimmed();
    for (const char *known : {"BLU-RAY", "HD-DVD", "WMV-HD"}) {
        // The word is returned in the field's own spelling, so "Blu-ray" stays as written.
        if (word.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return word;
    }
    // Whatever no rule above recognised, such as "Box", becomes this type; only an empty field
    // gives an empty one.
    return QStringLiteral("DVD-9");
}

QString medium(const QString &field, const Options &options)
{
    // Decided before the field is looked at, because these packages have 23 fields and no medium
    // code.
    if (options.german && !options.hd)
        return QStringLiteral("DVD");
    const QString code = field.trimmed();
    if (code == QLatin1String("3"))
        return QStringLiteral("HD DVD");
    if (code == QLatin1String("4"))
        return QStringLiteral("Blu-ray Disc");
    if (code == QLatin1String("5"))
        return QStringLiteral("WMV HD");
    return QStringLiteral("DVD");
}

std::optional<int> boolean(const QString &field)
{
    const QString t = field.trimmed();
    if (t.isEmpty())
        return 0;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Wahr"), Qt::CaseInsensitive) == 0)
        return -1;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Falsch"), Qt::CaseInsensitive) == 0)
        return 0;
    double value = 0;
    if (!readsAsNumber(t, &value))
        return std::nullopt;
    // Any number but zero is true and stored as -1, so "2" gives -1.
    return value != 0 ? -1 : 0;
}

std::optional<qint32> coverID(const QString &fileName)
{
    // The last dot counts: "42.back.jpg" has the base name "42.back", which is no ID.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    return archiveID(fileName.left(dot));
}

LineResult parseLine(const QString &line, int lineNumber, const Options &options)
{
    LineResult result;
    if (line.isEmpty())
        return result;
    const QStringList f = line.split(QLatin1Char('|'));
    if (f.size() == options.otherFieldCount())
        return result; // the other package's width: skipped as the service expects
    auto refuse = [&](const QString &reason) {
        result.kind = LineResult::Kind::Refused;
        result.reason = reason;
        return result;
    };
    // Past this check fields 0 to 22 exist in both widths, so only field 23 needs a size test
    // further down.
    if (f.size() != options.fieldCount())
        return refuse(GetString(60001, QStringLiteral("Anzahl der Felder: ")) +
                      QString::number(f.size()) + GetString(60002, QStringLiteral(" statt ")) +
                      QString::number(options.fieldCount()));
    const std::optional<qint32> id = archiveID(f.at(0));
    if (!id)
        return refuse(GetString(60003, QStringLiteral("Die Nummer des Eintrags ist keine ganze "
                                                      "Zahl von 1 bis 999999: \"")) +
                      excerpt(f.at(0)) + QLatin1Char('"'));

    // Filled apart from result and copied in at the end, so a refused line carries no half-filled
    // disc.
    Disc d;
    d.line = lineNumber;
    d.id = *id;
    d.titel = cleaned(f.at(1), 255);
    d.originaltitel = cleaned(f.at(2), 255);
    // Built from the trimmed titles, as a leading blank would hide the first word from titleWord.
    const TitleWords words{d.titel, d.originaltitel};
    bool multiFilm = false;
    d.fsk = fsk(f.at(3));
    const auto laenge = wholeNumber(f.at(4), std::numeric_limits<qint32>::min(),
                                    std::numeric_limits<qint32>::max());
    if (!laenge)
        return refuse(refusedValue(QStringLiteral("Länge"), f.at(4)));
    d.laenge = *laenge;
    d.regie = cleaned(f.at(5), 255);
    // Taken as it stands, neither trimmed nor cut.
    d.schauspieler = f.at(6);
    d.genre = cleaned(f.at(7), 50);
    QString jahr;
    countryAndYear(f.at(8), d.land, jahr);
    // Without a year in the field jahr is empty, which gives NULL and no refusal.
    const auto year =
        wholeNumber(jahr, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    if (!year)
        return refuse(refusedValue(QStringLiteral("Jahr"), jahr));
    d.jahr = *year;
    const QString ean = cleaned(f.at(9), 13);
    // "n/a" in any letter case is stored as NULL, not as text.
    d.ean = ean.compare(QLatin1String("n/a"), Qt::CaseInsensitive) == 0 ? QVariant() : ean;
    d.dvdvoe = releaseDate(f.at(10));
    d.studio = cleaned(f.at(11), 50);
    d.bildformate = pictureFormats(f.at(12), words, options.german, multiFilm);
    const AudioTracks tracks = audioTracks(f.at(13), words, options.german, multiFilm);
    d.tonformate = tracks.formats;
    d.sprachen = tracks.languages;
    d.untertitel = cleaned(f.at(14), 255);
    d.extras = f.at(15);
    const std::optional<int> indiziert = boolean(f.at(16));
    if (!indiziert)
        return refuse(refusedValue(QStringLiteral("Indiziert"), f.at(16)));
    d.indiziert = *indiziert;
    d.dvdtyp = cleaned(dvdType(f.at(17)), 10);
    const auto discs = wholeNumber(f.at(18), 0, 255);
    if (!discs)
        return refuse(refusedValue(QStringLiteral("DVDAnzahl"), f.at(18)));
    d.dvdanzahl = *discs;
    const QString region = f.at(19).trimmed();
    d.regionalcode = cleaned(region, RegionCodeWidth);
    // Compared with the trimmed text, so blanks alone make no note. "2/4" is stored as "2" with a
    // note, and the disc is still taken.
    if (d.regionalcode != region)
        d.notes << GetString(60005, QStringLiteral("Regionalcode gekürzt: \"")) + excerpt(region) +
                       QStringLiteral("\" -> \"") + d.regionalcode + QLatin1Char('"');
    d.verpackung = cleaned(f.at(20), 50);
    d.infolink = cleaned(f.at(21), 255);
    const std::optional<int> multibox = boolean(f.at(22));
    if (!multibox)
        return refuse(refusedValue(QStringLiteral("MultiBox"), f.at(22)));
    d.multibox = *multibox;
    // Has to follow both pictureFormats and audioTracks, as either may raise the flag. It can turn
    // 0 into -1 but never the reverse.
    if (multiFilm && d.multibox == 0)
        d.multibox = -1;
    d.medium = medium(f.size() > 23 ? f.at(23) : QString(), options);

    result.kind = LineResult::Kind::Disc;
    result.disc = d;
    return result;
}

QString excerpt(const QString &value)
{
    if (value.size() <= ExcerptLength)
        return value;
    return TextCut::left(value, ExcerptLength) + QStringLiteral("...");
}

Parsed parse(const QByteArray &bytes, const Options &options)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return parse(buffer, options);
}

Parsed parse(QIODevice &device, const Options &options)
{
    QList<Disc> discs;
    // This sink never stops the reading. It gathers into a list of its own, because the called
    // parse leaves the discs of its result empty.
    Parsed parsed = parse(device, options, [&discs](Disc &&d) {
        discs << std::move(d);
        return true;
    });
    parsed.discs = std::move(discs);
    return parsed;
}

Parsed parse(QIODevice &device, const Options &options, const DiscSink &sink)
{
    Parsed parsed;
    int number = 0;
    bool stopped = false;
    const auto refuse = [&](const QString &reason) {
        ++parsed.refusedLines;
        if (parsed.refusals.size() < MaxKeptFindings)
            parsed.refusals << Refusal{number, reason};
    };
    const auto take = [&](const QByteArray &bytes, bool tooLong) {
        // Counts every line, also empty, ignored and over-long ones, so a refusal's number is the
        // line's place in the file.
        ++number;
        if (tooLong) {
            refuse(GetString(60014, QStringLiteral("Die Zeile ist länger als erlaubt.")));
            return;
        }
        LineResult r = parseLine(decode(bytes, !options.german), number, options);
        // A false from the sink ends both loops below and also skips the rest of the text after
        // them.
        if (r.kind == LineResult::Kind::Disc)
            stopped = !sink(std::move(r.disc));
        else if (r.kind == LineResult::Kind::Refused)
            refuse(r.reason);
    };

    // Read in blocks: the file may be far larger than memory allows. Lines
    // end at LF, CR LF or CR; a line over the limit is refused, not held.
    QByteArray line;
    bool tooLong = false;
    bool afterCr = false;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    while (!stopped) {
        const qint64 n = device.read(block.data(), block.size());
        if (n <= 0)
            break;
        qsizetype start = 0;
        for (qsizetype i = 0; i < n && !stopped; ++i) {
            const char c = block.at(i);
            if (c != '\n' && c != '\r')
                continue;
            // In "a\r\nb" the CR has already ended "a", so the LF right behind it is skipped. In
            // "a\rb\n" the LF is not at start and ends "b" as usual.
            if (c == '\n' && afterCr && i == start) {
                // The LF of a CR LF that a block boundary or the CR split.
                afterCr = false;
                start = i + 1;
                continue;
            }
            if (!tooLong)
                line.append(block.constData() + start, i - start);
            // The size is tested again because the part just added may have carried the line over
            // the limit.
            take(line, tooLong || line.size() > MaxLineBytes);
            line.clear();
            tooLong = false;
            afterCr = c == '\r';
            start = i + 1;
        }
        if (start < n && !stopped) {
            // The block ended inside a line, so an LF opening the next block ends that line and
            // must not be skipped.
            afterCr = false;
            if (!tooLong) {
                line.append(block.constData() + start, n - start);
                if (line.size() > MaxLineBytes) {
                    // From here to the line's end nothing more is stored, so at most the limit
                    // plus one block is held, and the line is refused once.
                    tooLong = true;
                    line.clear();
                }
            }
        }
    }
    // The text after the last line end is a line too (empty ones are ignored).
    if (!stopped)
        take(line, tooLong);
    return parsed;
}

} // namespace ArchiveUpdateFile
