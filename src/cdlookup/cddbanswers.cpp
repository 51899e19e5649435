/*
 * Turns a disc's table of contents into a CDDB disc ID and query, and reads the server's answers
 * into the shared HalvaneState. computeDiscIdentity() supplies the query, ParseLookupResult()
 * takes category and disc ID from the reply, and ParseReadResult() fills in album and tracks from
 * the entry. The lookup state links the steps: 2 stands for a direct match, 1 for one taken from a
 * list, 0 for nothing usable.
 */
#include "cdlookup/halvanestate.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

const QString Product = QStringLiteral("Halvane");
// The most tracks a CD holds.
constexpr int MaxTracks = 99;

// Fills err and logs the same text. It does not end the caller, which must return false itself.
void fail(ErrPair &err, qint32 number, const QString &description, const QString &procedure)
{
    err.lngErrNo = number;
    err.strErrDescr = Krondel::errorText(description, QStringLiteral("ctlHalvane"),
                                         QStringLiteral("Function"), procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr, 0, Product);
}

bool startsWithKey(const QString &line, const QString &key)
{
    return line.startsWith(key, Qt::CaseInsensitive);
}

// Splits a title at the first separator: [artist, title] or [value].
QStringList splitAtFirst(const QString &value, const QString &separator)
{
    const qsizetype at = value.indexOf(separator);
    if (at < 0)
        return {value};
    // Only the first separator counts: "A / B / C" gives "A" and "B / C".
    return {value.left(at), value.mid(at + separator.size())};
}

} // namespace

QStringList cddbCategories()
{
    return {QStringLiteral("blues"), QStringLiteral("classical"), QStringLiteral("country"),
            QStringLiteral("data"),  QStringLiteral("folk"),      QStringLiteral("jazz"),
            QStringLiteral("misc"),  QStringLiteral("newage"),    QStringLiteral("reggae"),
            QStringLiteral("rock"),  QStringLiteral("soundtrack")};
}

QString LeftZeroPad(const QString &text, int length)
{
    // Never shortens: "5" at length 2 becomes "05", while "123" stays as it is.
    return text.size() >= length ? text : QString(length - text.size(), QLatin1Char('0')) + text;
}

// Expects the start frames of the tracks and then the end of the disc, with 75 frames to the
// second. "150 15000 30000" has 2 tracks starting at seconds 2 and 200 and ending at 400. The
// digit sum is 2 + 2 = 4 and the playing time 398 (hex 18e), so the ID is 04018e02 and the query
// 04018e02+2+150+15000+400. A line without a space returns with ok false; a part that is no number
// throws, so callers must be ready for exceptions.
DiscIdentity computeDiscIdentity(const QString &tocLine)
{
    DiscIdentity id;
    if (!tocLine.contains(QLatin1Char(' ')))
        return id;
    // At most 100 parts; the last one keeps what follows.
    QStringList parts = tocLine.split(QLatin1Char(' '));
    if (parts.size() > 100) {
        // The joined rest keeps its spaces, so a line of 101 numbers fails the conversion below
        // and throws.
        const QString rest = parts.mid(99).join(QLatin1Char(' '));
        parts = parts.mid(0, 99);
        parts << rest;
    }
    QList<qint64> frames;
    for (const QString &p : std::as_const(parts)) {
        bool ok = false;
        const qint64 value = p.toLongLong(&ok);
        if (!ok)
            throw std::invalid_argument("Type mismatch");
        frames << value;
    }
    // The last number is the end of the disc, not a track, hence one less than the parts.
    const int n = int(parts.size()) - 1;
    const auto seconds = [&frames](int k) { return frames.at(k) / 75; };
    for (int i = 1; i <= n; ++i) {
        // Offsets far beyond any disc must not wrap the difference.
        qint64 difference = 0;
        if (__builtin_sub_overflow(frames.at(i), frames.at(i - 1), &difference))
            throw std::overflow_error("Overflow");
        id.trackLengths << qint32(difference / 75);
    }
    const qint64 t = seconds(n) - seconds(0);
    qint64 sum = 0;
    for (int j = 0; j < n; ++j) {
        // Adds the decimal digits of each track's start second; the end of the disc is left out.
        // isDigit() passes over a minus sign.
        for (const QChar c : QString::number(seconds(j)))
            if (c.isDigit())
                sum += c.digitValue();
    }
    const auto hex = [](qint64 v) { return QString::number(quint32(v), 16); };
    id.discId = (LeftZeroPad(hex(sum % 255), 2) + LeftZeroPad(hex(t), 4) + LeftZeroPad(hex(n), 2))
                    .toLower();
    QStringList query{id.discId, QString::number(n)};
    // The offsets go out as they were written, in frames, but the total length follows in seconds.
    query << parts.mid(0, n);
    query << QString::number(seconds(n));
    id.query = query.join(QLatin1Char('+'));
    id.trackCount = n;
    id.ok = true;
    return id;
}

namespace CddbAnswer {

// Reads at most three leading digits: "210 Found" gives 210, and an empty answer gives 0, which
// matches no code tested below.
int code(const QString &answer)
{
    int value = 0;
    for (const QChar c : answer.left(3)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

QStringList lines(const QString &answer)
{
    return answer.contains(QStringLiteral("\r\n")) ? answer.split(QStringLiteral("\r\n"))
                                                   : answer.split(QLatin1Char('\n'));
}

QStringList matchTitles(const QString &answer)
{
    const QStringList all = lines(answer);
    QStringList titles;
    for (qsizetype i = 1; i < all.size(); ++i) {
        const QString &line = all.at(i);
        if (line == QStringLiteral("."))
            break;
        const qsizetype first = line.indexOf(QLatin1Char(' '));
        const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(' '), first + 1);
        titles << (second < 0 ? line : line.mid(second + 1));
    }
    return titles;
}

bool isDiscId(const QString &id)
{
    // \A and \z demand exactly eight digits; "$" would also accept a line break after them.
    static const QRegularExpression eightHex(QStringLiteral("\\A[0-9a-fA-F]{8}\\z"));
    return eightHex.match(id).hasMatch();
}

// Returns false only when a fuzzy list ends without a choice. An unusable answer still returns
// true, with the state at 0, and a code not handled here leaves the state as it was.
bool ParseLookupResult(HalvaneState &s, const QString &strResult, bool fuzzy,
                       const std::function<int(const QStringList &)> &chooser, ErrPair &)
{
    const int answer = code(strResult);
    if (answer == 200) {
        // Skips the code and its space: "200 rock 1234abcd A / B" gives "rock".
        const QString category = strResult.mid(4).section(QLatin1Char(' '), 0, 0);
        if (cddbCategories().contains(category)) {
            s.mbytLookupState = 2;
            s.mstrCategory = category;
        } else {
            s.mbytLookupState = 0;
        }
    } else if (answer == 202) {
        s.mbytLookupState = 0;
    } else if (answer == 210 || answer == 211) {
        s.mbytLookupState = 1;
        int chosen = 1;
        if (fuzzy) {
            chosen = chooser ? chooser(matchTitles(strResult)) : 0;
            if (chosen <= 0) {
                s.mbytLookupState = 0;
                return false;
            }
        }
        // value() gives an empty string for a number past the end, which then fails the checks
        // below.
        const QString line = lines(strResult).value(chosen);
        const QString category = line.section(QLatin1Char(' '), 0, 0);
        const QString discId = line.section(QLatin1Char(' '), 1, 1);
        // What the server names goes into the next request: only a known
        // category and a well-formed disc ID are taken.
        if (cddbCategories().contains(category) && isDiscId(discId)) {
            s.mstrCategory = category;
            s.mstrDiscID = discId.toLower();
        } else {
            s.mbytLookupState = 0;
        }
    }
    return true;
}

bool ParseReadResult(HalvaneState &s, const QString &strResult, ErrPair &err)
{
    if (code(strResult) != 210) {
        // "No such CD entry" and every other answer: nothing was read.
        s.mbytLookupState = 0;
        return true;
    }
    udtCDDB_Data &d = s.mudtCDDBData;
    // Set before the lines are read, so it stays true when a bad revision number ends the reading
    // early.
    s.mblnFoundData = true;
    // While reading, the list ends with an empty spare entry. Each new track fills it and appends
    // the next spare.
    if (d.a2_strTrackInfos.isEmpty())
        d.a2_strTrackInfos.append(udtTrackInfo());
    // Title and notes may come in any number of lines: they are joined
    // first and read once, so an answer costs time in step with its length.
    QString title;
    QString notes;
    bool titleSeen = false;
    bool notesSeen = false;
    // Runs at the normal end and before the early return, so title and notes read up to then are
    // kept. A title without " / " serves as both artist and album name.
    const auto finish = [&] {
        if (titleSeen) {
            const QStringList parts = splitAtFirst(title, QStringLiteral(" / "));
            d.strInterpret = parts.at(0);
            d.strAlbumName = parts.value(1, parts.at(0));
        }
        if (notesSeen) {
            d.strNotesInfo = notes;
            // Replaced after joining, so a mark split between two EXTD lines is still found.
            d.strNotesInfo.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
        }
    };
    QString lastKey;
    for (const QString &line : lines(strResult)) {
        if (line == QStringLiteral("."))
            break;
        if (startsWithKey(line, QStringLiteral("# Revision:"))) {
            const QString value = line.mid(12).trimmed();
            bool ok = false;
            const int revision = value.toInt(&ok);
            // The revision must fit 16 bits: 40000 is reported as an overflow (6), "abc" as a type
            // mismatch (13).
            if (!ok || revision < -32768 || revision > 32767) {
                bool numeric = false;
                value.toLongLong(&numeric);
                finish();
                fail(err, numeric ? 6 : 13,
                     numeric ? QStringLiteral("Overflow") : QStringLiteral("Type mismatch"),
                     QStringLiteral("ParseReadResult"));
                return false;
            }
            s.mintRevision = qint16(revision);
        }
        if (startsWithKey(line, QStringLiteral("DYEAR=")))
            d.strCDYear = line.mid(6);
        // An empty genre leaves the earlier value in place, whereas an empty year above overwrites
        // it.
        if (startsWithKey(line, QStringLiteral("DGENRE=")) && !line.mid(7).isEmpty())
            d.strCDGenre = line.mid(7);
        if (startsWithKey(line, QStringLiteral("DTITLE="))) {
            title += line.mid(7);
            titleSeen = true;
        }
        if (startsWithKey(line, QStringLiteral("TTITLE"))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString key = eq < 0 ? line : line.left(eq);
            const QString value = eq < 0 ? QString() : line.mid(eq + 1);
            const int last = d.trackUpperBound();
            // A repeated key continues a long title: "TTITLE0=Long ti" and "TTITLE0=tle" join to
            // "Long title". The number in the key is only compared, never used as an index, so
            // tracks are stored in the order they arrive.
            if (!lastKey.isEmpty() && key.compare(lastKey, Qt::CaseInsensitive) == 0 && last > 0) {
                d.a2_strTrackInfos[last - 1][mintSongName] += value;
            } else if (last < MaxTracks) {
                QStringList parts = splitAtFirst(value, QStringLiteral(" - "));
                // " - " is tried before " / ". "A - B" gives artist A and song B; with neither,
                // the whole value is the song and the disc's artist is used.
                if (parts.size() < 2)
                    parts = splitAtFirst(value, QStringLiteral(" / "));
                auto &track = d.a2_strTrackInfos[last];
                // The disc's artist as the title lines so far give it.
                const QString artist =
                    titleSeen ? splitAtFirst(title, QStringLiteral(" / ")).at(0) : d.strInterpret;
                track[mintInterpret] = parts.size() > 1 ? parts.at(0) : artist;
                track[mintSongName] = parts.size() > 1 ? parts.at(1) : value;
                d.a2_strTrackInfos.append(udtTrackInfo());
            } else {
                // A disc holds at most 99 tracks: further ones are passed over.
                lastKey.clear();
                // Skips the assignment below, so the key stays empty and a later line repeating
                // track 99's key is not added to its title.
                continue;
            }
            lastKey = key;
        }
        if (startsWithKey(line, QStringLiteral("EXTD="))) {
            notes += line.mid(5);
            notesSeen = true;
        }
    }
    finish();
    // Drops the spare entry. An entry without tracks keeps its single empty one, so the list is
    // never left empty.
    if (d.trackUpperBound() > 0)
        d.a2_strTrackInfos.removeLast();
    return true;
}

} // namespace CddbAnswer
