/*
 * Carries the comparison data of a tag write between two processes and judges it. A proof becomes
 * tab-separated lines on one side and is parsed back line by line on the other, with keys and
 * texts percent-encoded so that tabs and line breaks in them cannot split a line. Two checks work
 * on the parsed items: one finds an item the write should have left alone but that is gone from
 * the copy, the other a written field that the copy does not show with its new value.
 */
#include "mediahelper/tagproof.h"

#include "common/audiogenres.h"
#include "media/audiotagwriter.h"

#include <QFile>
#include <QHash>

#include <algorithm>

namespace TagItems {

// A plain number is looked up directly; any other value is taken apart from the left, one
// bracketed reference at a time, until plain text or nothing is left. "(17)(RX)Mix" gives "Rock",
// "Remix" and "Mix"; an empty value gives no name.
QStringList genreNames(const QStringList &values)
{
    QStringList names;
    for (const QString &value : values) {
        bool number = false;
        const int index = value.toInt(&number);
        if (number) {
            names << (AudioGenres::name(index).isEmpty() ? value : AudioGenres::name(index));
            continue;
        }
        QString rest = value;
        // "((" escapes a bracket that belongs to the text, so it ends the references; the last
        // step then drops one of the two: "((live)" becomes "(live)".
        while (rest.startsWith(QLatin1Char('(')) && !rest.startsWith(QLatin1String("(("))) {
            const qsizetype close = rest.indexOf(QLatin1Char(')'));
            if (close < 0)
                break;
            const QString ref = rest.mid(1, close - 1);
            rest = rest.mid(close + 1);
            const int n = ref.toInt(&number);
            QString name = number                       ? AudioGenres::name(n)
                           : ref == QLatin1String("RX") ? QStringLiteral("Remix")
                           : ref == QLatin1String("CR") ? QStringLiteral("Cover")
                                                        : QString();
            if (name.isEmpty())
                name = ref;
            // In "(17)Rock" the text after the bracket repeats the name; it is added once, by the
            // step after the loop.
            if (name != rest)
                names << name;
        }
        if (!rest.isEmpty())
            names << (rest.startsWith(QLatin1String("((")) ? rest.mid(1) : rest);
    }
    return names;
}

QByteArray proofLines(const Proof &proof)
{
    QByteArray out = "A\t" + QByteArray(proof.audioFound ? "1" : "0") + '\t' +
                     QByteArray::number(proof.audioBytes) + '\t' + proof.audioDigest + '\n';
    if (proof.tooMany)
        out += "M\n";
    if (!proof.unlisted.isEmpty())
        out += "U\t" + proof.unlisted.toUtf8().toPercentEncoding() + '\n';
    // The digest goes in as it is, so it must hold no tab or line break; key and text may hold
    // either.
    for (const Summary &item : proof.items)
        out += "I\t" + item.key.toPercentEncoding() + '\t' + QByteArray::number(item.field) + '\t' +
               (item.decoded ? '1' : '0') + '\t' + item.digest + '\t' +
               item.text.toUtf8().toPercentEncoding() + '\n';
    return out;
}

bool isProofLine(const QByteArray &line)
{
    return line.startsWith("A\t") || line.startsWith("I\t") || line.startsWith("U\t") ||
           line == "M";
}

bool parseProofLine(const QByteArray &line, Proof &proof)
{
    // The number of parts and the first part together pick the kind of line. A false result can
    // leave proof partly filled, so the caller has to discard it.
    const QByteArrayList parts = line.split('\t');
    bool ok = true;
    if (parts.size() == 4 && parts.at(0) == "A") {
        proof.audioFound = parts.at(1) == "1";
        proof.audioBytes = parts.at(2).toLongLong(&ok);
        proof.audioDigest = parts.at(3);
        return ok;
    }
    if (parts.size() == 1 && parts.at(0) == "M") {
        proof.tooMany = true;
        return true;
    }
    if (parts.size() == 2 && parts.at(0) == "U") {
        proof.unlisted = QString::fromUtf8(QByteArray::fromPercentEncoding(parts.at(1)));
        return !proof.unlisted.isEmpty();
    }
    // The item bound is checked before the new one is added, so a list of exactly MaxItems still
    // parses and the next item line is refused.
    if (parts.size() != 6 || parts.at(0) != "I" || proof.items.size() >= MaxItems)
        return false;
    Summary item;
    item.key = QByteArray::fromPercentEncoding(parts.at(1));
    item.field = parts.at(2).toInt(&ok);
    item.decoded = parts.at(3) == "1";
    item.digest = parts.at(4);
    item.text = QString::fromUtf8(QByteArray::fromPercentEncoding(parts.at(5)));
    proof.items << item;
    return ok;
}

QByteArray verifyRequest(const VerifyFile &file)
{
    return "V\t" + QFile::encodeName(file.path).toPercentEncoding() + '\t' +
           QByteArray::number(file.device) + '\t' + QByteArray::number(file.inode);
}

VerifyFile requestedVerify(const QByteArray &line)
{
    const QByteArrayList parts = line.split('\t');
    VerifyFile file;
    bool device = false;
    bool inode = false;
    if (parts.size() != 4 || parts.at(0) != "V")
        return file;
    file.device = parts.at(2).toULongLong(&device);
    file.inode = parts.at(3).toULongLong(&inode);
    // The path is set last and only when both numbers parse; an empty path is how the caller
    // recognises a line that is no request.
    if (device && inode)
        file.path = QFile::decodeName(QByteArray::fromPercentEncoding(parts.at(1)));
    return file;
}

bool parseVerifyAnswer(const QList<QByteArray> &lines, Proof &proof)
{
    proof = Proof();
    if (lines.value(0) != "O" || lines.size() < 2 || !lines.at(1).startsWith("A\t"))
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!parseProofLine(lines.at(i), proof))
            return false;
    return true;
}

// The result points into file.items and is valid only while that list is unchanged. What the copy
// holds beyond the file's items is not reported.
const Summary *firstLost(const Proof &file, const Proof &copy, int written)
{
    QHash<QByteArray, int> held; // key and digest
    for (const Summary &item : copy.items)
        ++held[item.key + '\0' + item.digest];
    for (const Summary &item : file.items) {
        if (item.field & written)
            continue;
        // Equal items are counted, not just noted: if the file holds two and the copy one, the
        // first uses up the count and the second is returned as lost. A key missing from the copy
        // is inserted with 0.
        int &count = held[item.key + '\0' + item.digest];
        if (count == 0)
            return &item;
        --count;
    }
    return nullptr;
}

namespace {

// The number a text starts with ("6" of "6/12", "2001" of "2001-05-03");
// 0 for none.
unsigned int leadingNumber(const QString &text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    return text.left(digits).toUInt();
}

// The whole trimmed text has to be a number: "6" gives 6, "6/12" gives 0, unlike leadingNumber.
unsigned int numberOf(const QString &text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    return ok ? value : 0;
}

// The value an item holds for comparison with an entry's: an ASF value
// after its place ("L0S0:").
QString valueOf(const Summary &item)
{
    if (item.key.startsWith("ASF ")) {
        const qsizetype colon = item.text.indexOf(QLatin1Char(':'));
        return colon >= 0 ? item.text.mid(colon + 1) : item.text;
    }
    return item.text;
}

bool holds(int field, const QString &value, const QString &wanted)
{
    switch (field) {
    case Genre:
        // The raw comparison covers an entry that is itself a number or a reference: "17" becomes
        // "Rock" by name, yet still matches a wanted "17".
        return genreNames(value.split(QChar(0)))
                       .join(QChar(0))
                       .compare(wanted, Qt::CaseInsensitive) == 0 ||
               value.compare(wanted, Qt::CaseInsensitive) == 0;
    case Year:
    case Track:
        return leadingNumber(value) == numberOf(wanted);
    default:
        return value == wanted;
    }
}

// What an ID3v1 tag holds of a value written to it: a text of Latin-1 in
// its 30 characters, none of other text; a genre of its list, else none.
QString asId3v1(int field, const QString &wanted)
{
    if (field == Genre)
        return AudioGenres::number(wanted) >= 0 ? wanted : QString();
    const bool latin1 =
        std::all_of(wanted.begin(), wanted.end(), [](QChar c) { return c.unicode() <= 0xff; });
    return latin1 ? wanted.left(field == Year ? 4 : 30).trimmed() : QString();
}

} // namespace

QString firstUnwritten(const Proof &copy, int written, const AudioTagFields &fields)
{
    const struct
    {
        int field;
        const char *name;
        QString wanted;
        bool clears;
    } six[] = {{Title, "title", fields.title, fields.title.isEmpty()},
               {Artist, "artist", fields.artist, fields.artist.isEmpty()},
               {Album, "album", fields.album, fields.album.isEmpty()},
               {Genre, "genre", fields.genre, fields.genre.isEmpty()},
               {Year, "year", fields.year, numberOf(fields.year) == 0},
               {Track, "track", fields.track, numberOf(fields.track) == 0}};
    // Every item that carries a field written holds it, in each tag of the
    // file: a reader that prefers another tag, or another item of one,
    // reads the new value too.
    for (const auto &f : six) {
        if (!(written & f.field))
            continue;
        bool carried = false;
        for (const Summary &item : copy.items) {
            if (!(item.field & f.field))
                continue;
            carried = true;
            const QString value = valueOf(item);
            // A stored "0" counts as no value, so a cleared track may leave it behind.
            const bool empty = value.isEmpty() || value == QLatin1String("0");
            const QString wanted =
                item.key.startsWith("ID3v1 ") ? asId3v1(f.field, f.wanted) : f.wanted;
            if (f.clears
                    ? !empty
                    : !item.decoded || (wanted.isEmpty() ? !empty : !holds(f.field, value, wanted)))
                return QLatin1String(f.name);
        }
        // A cleared field may be missing from the copy altogether; a set one must be carried by at
        // least one item.
        if (!f.clears && !carried)
            return QLatin1String(f.name);
    }
    return {};
}

} // namespace TagItems
