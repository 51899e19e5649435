/*
 * Walks the tags of an audio file straight from its bytes and lists what they hold as items: a
 * key, the song field it belongs to (0 for none), whether it decoded, and a value whose first
 * letter tells texts, numbers and bytes apart. list() picks one walker by the file's first 16
 * bytes; the walkers read through Bytes and put their finds into one Lister, whose item and step
 * limits they share. Once the Lister closes, the walks stop, and its reason goes back to the
 * caller. summaries() then turns the items into digests with short texts, for a comparison of two
 * listings.
 */
#include "mediahelper/tagitems.h"

#include "common/audiogenres.h"
#include "media/audiotagwriter.h"
#include "mediahelper/bytedigest.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace TagItems {

namespace {

// ------------------------------------------------------------------ reading

class Bytes
{
public:
    // The size is taken once, here, and later reads are measured against it. A file that does not
    // open keeps size 0, so read() gives empty bytes for whatever is asked.
    explicit Bytes(const QString &path) : m_file(path)
    {
        m_ok = m_file.open(QIODevice::ReadOnly);
        m_size = m_ok ? m_file.size() : 0;
    }
    bool ok() const { return m_ok; }
    qint64 size() const { return m_size; }
    // Exactly length bytes at pos; empty where the file has fewer or the
    // length is over the bound.
    QByteArray read(qint64 pos, qint64 length)
    {
        // The length is held to its bound before it is added to pos. A length of 0 gives empty
        // bytes as a failure does, which is why callers compare the size they got with the size
        // they asked for instead of testing for empty.
        if (pos < 0 || length <= 0 || length > MaxTagBytes || pos + length > m_size ||
            !m_file.seek(pos))
            return {};
        QByteArray data = m_file.read(length);
        // A short read counts as a failure, so callers see the whole part or nothing.
        return data.size() == length ? data : QByteArray();
    }

private:
    QFile m_file;
    bool m_ok = false;
    qint64 m_size = 0;
};

// This and the number readers after it do not check bounds: the caller must have made sure that
// the bytes from at on are there. The position may be unaligned.
quint32 le32(const QByteArray &d, qsizetype at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}
quint16 le16(const QByteArray &d, qsizetype at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}
quint64 le64(const QByteArray &d, qsizetype at)
{
    return qFromLittleEndian<quint64>(d.constData() + at);
}
quint32 be32(const QByteArray &d, qsizetype at)
{
    return qFromBigEndian<quint32>(d.constData() + at);
}
quint16 be16(const QByteArray &d, qsizetype at)
{
    return qFromBigEndian<quint16>(d.constData() + at);
}
quint32 be24(const QByteArray &d, qsizetype at)
{
    return (quint32(uchar(d.at(at))) << 16) | (quint32(uchar(d.at(at + 1))) << 8) |
           uchar(d.at(at + 2));
}
// Four bytes of seven bits, the top bit of each ignored: 00 00 02 01 is 2 * 128 + 1 = 257.
quint32 syncsafe(const QByteArray &d, qsizetype at)
{
    return (quint32(uchar(d.at(at)) & 0x7f) << 21) | (quint32(uchar(d.at(at + 1)) & 0x7f) << 14) |
           (quint32(uchar(d.at(at + 2)) & 0x7f) << 7) | (uchar(d.at(at + 3)) & 0x7f);
}

// A part of bytes, cut to what they hold.
QByteArrayView part(QByteArrayView bytes, qsizetype pos, qsizetype length = -1)
{
    // A position past the end becomes an empty view instead of an error, and -1 takes the rest.
    // The view points into the caller's bytes, which must outlive it.
    pos = std::clamp<qsizetype>(pos, 0, bytes.size());
    const qsizetype left = bytes.size() - pos;
    return bytes.sliced(pos, length < 0 || length > left ? left : length);
}

// Text in an encoding, decoded; false when the bytes are not of it.
bool decodeAs(QStringConverter::Encoding encoding, QByteArrayView bytes, QString &text)
{
    // Stateless makes a sequence cut off at the end an error instead of something kept for a next
    // call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // decode() returns a lazy object, and the conversion runs in this assignment. hasError() tells
    // nothing useful before it. On failure text still holds what was converted, so callers must go
    // by the result.
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool utf8(QByteArrayView bytes, QString &text)
{
    return decodeAs(QStringConverter::Utf8, bytes, text);
}

// Cannot fail: each byte becomes the character of the same number.
QString latin1(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes);
}

// An item's key: its tag (for a chapter's sub-frame, the chapter) and its
// own name, "ID3v2 TPE1", "ID3v2 CHAP:ch0 TIT2".
QByteArray keyOf(const QByteArray &where, const QByteArray &name)
{
    return where + ' ' + name;
}

// How deep and how long a listing goes: nestings and walks beyond these
// are left unlisted, and the file with them is not proven.
constexpr int MaxDepth = 8;
constexpr int MaxSteps = 1 << 16;

// Collects the items of one listing and holds its limits. A walker asks step(), nested() or fits()
// before it goes on; when one of them answers false, the walker ends and the items found so far
// stay in the list.
struct Lister
{
    QList<Item> items;
    QString unlisted; // why tag bytes are left unlisted; empty: none are
    // One count for the whole listing, not for a single walk: a tag in front, its chapters and the
    // FLAC blocks behind it draw on the same 65536 steps.
    int steps = 0;

    // Whether to go on: not past the item cap (one item over it tells that
    // there are too many), nor once something is left unlisted.
    bool open() const { return items.size() <= MaxItems && unlisted.isEmpty(); }
    void leave(const QString &why)
    {
        // The first reason stays, since what follows it is a consequence at best.
        if (unlisted.isEmpty())
            unlisted = why;
    }
    // One more part of a walk (a chunk, box, block, page, frame, object).
    bool step(const char *what)
    {
        // Step 65536 still passes; step 65537 closes the listing.
        if (++steps > MaxSteps)
            leave(QStringLiteral("%1: more than %2 parts to walk")
                      .arg(QLatin1String(what))
                      .arg(MaxSteps));
        return open();
    }
    bool nested(const char *what, int depth)
    {
        // Depth 8 is still walked, depth 9 is not. This is what ends the recursion through
        // chapters and ASF header extensions.
        if (depth > MaxDepth)
            leave(
                QStringLiteral("%1: nested deeper than %2").arg(QLatin1String(what)).arg(MaxDepth));
        return open();
    }
    // A tag of length bytes, which is read whole only within the bound.
    bool fits(const char *what, qint64 length)
    {
        if (length > MaxTagBytes)
            leave(QStringLiteral("%1 of %2 bytes, more than the %3 that are read")
                      .arg(QLatin1String(what))
                      .arg(length)
                      .arg(MaxTagBytes));
        return open();
    }
    void add(Item item)
    {
        // Lets one item more than MaxItems in and no further. That extra item makes open() false
        // and is how summaries() sees that there were too many; a cap at exactly MaxItems would
        // hide it.
        if (items.size() <= MaxItems)
            items.append(std::move(item));
    }
    // The leading "T" keeps a text from comparing equal to raw bytes of the same content, which
    // start with "B".
    void text(const QByteArray &key, int field, const QString &value)
    {
        add({key, field, true, "T" + value.toUtf8()});
    }
    // decoded says whether the content was understood as its format demands. Binary content that
    // is fine as it stands keeps true; a text that failed to decode is passed with false.
    void bytes(const QByteArray &key, int field, const QByteArray &value, bool decoded = true)
    {
        add({key, field, decoded, "B" + value});
    }
};

// ------------------------------------------------------------------ ID3v2

// The 2.2 frames as the 2.4 frames a write turns them into.
QByteArray id3v22Id(const QByteArray &id)
{
    // Built at the first call and kept. The mapping lets a 2.2 tag and the 2.4 tag written from it
    // list under the same keys: "TP1" and "TPE1" both become "ID3v2 TPE1".
    static const QHash<QByteArray, QByteArray> ids = {
        {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"},
        {"GEO", "GEOB"}, {"IPL", "TIPL"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"PIC", "APIC"},
        {"POP", "POPM"}, {"REV", "RVRB"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"},
        {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCP", "TCMP"}, {"TCR", "TCOP"},
        {"TDY", "TDLY"}, {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TKE", "TKEY"}, {"TLA", "TLAN"},
        {"TLE", "TLEN"}, {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"},
        {"TOR", "TDOR"}, {"TOT", "TOAL"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"},
        {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRC", "TSRC"}, {"TRK", "TRCK"},
        {"TSS", "TSSE"}, {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"},
        {"TXX", "TXXX"}, {"UFI", "UFID"}, {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"},
        {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"}, {"WXX", "WXXX"},
        {"TST", "TSOT"}, {"TSA", "TSOA"}, {"TSP", "TSOP"}, {"TS2", "TSO2"}, {"TSC", "TSOC"},
        {"TYE", "TYER"}, {"TDA", "TDAT"}, {"TIM", "TIME"}};
    // An identifier not in the table stays as it is, three letters long.
    return ids.value(id, id);
}

// Frames of one meaning under the names of two versions.
QByteArray id3v2Key(const QByteArray &id)
{
    if (id == "TORY")
        return "TDOR";
    if (id == "IPLS")
        return "TIPL";
    return id;
}

// The year is missing here on purpose of the flow: date frames are gathered in Id3v2Date and
// listed once, under Year. The results are flags, which the caller may combine with |.
int id3v2Field(const QByteArray &id)
{
    if (id == "TIT2")
        return Title;
    if (id == "TPE1")
        return Artist;
    if (id == "TALB")
        return Album;
    if (id == "TCON")
        return Genre;
    if (id == "TRCK")
        return Track;
    return 0;
}

// Drops the zero byte that follows an FF: FF 00 E0 becomes FF E0, and FF 00 00 becomes FF 00, as
// one zero goes for each FF. An FF at the very end stays.
QByteArray undoUnsync(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data.at(i));
        if (uchar(data.at(i)) == 0xff && i + 1 < data.size() && data.at(i + 1) == 0)
            ++i;
    }
    return out;
}

// The texts of an ID3v2 field in an encoding, one after the other, each
// ending at its terminator (the last may end at the data's end); false
// where the format's rules do not decode them. count: how many to take
// (-1: all); pos moves past those taken.
bool id3v2Texts(const QByteArray &data, qsizetype &pos, int encoding, int version, int count,
                QStringList &texts)
{
    // Encodings: 0 is Latin-1, 1 is UTF-16 with a byte-order mark, 2 is UTF-16 big-endian without
    // one, 3 is UTF-8. The last two came with version 2.4, so older tags that name them do not
    // decode.
    const bool wide = encoding == 1 || encoding == 2;
    if (encoding > 3 || (version < 4 && encoding > 1))
        return false;
    while (pos < data.size() && count != 0) {
        qsizetype end = pos;
        if (wide) {
            // Steps by whole units, so zeros of two neighbouring units are not taken for a
            // terminator: in 41 00 00 42 the zeros at offsets 1 and 2 belong to different
            // characters.
            while (end + 1 < data.size() && !(data.at(end) == 0 && data.at(end + 1) == 0))
                end += 2;
            // Without a terminator the text runs to the end of the data, an odd last byte
            // included, which then fails to decode.
            if (end + 1 >= data.size())
                end = data.size();
        } else {
            end = data.indexOf('\0', pos);
            if (end < 0)
                end = data.size();
        }
        const QByteArrayView bytes(data.constData() + pos, end - pos);
        QString text;
        if (encoding == 0) {
            text = latin1(bytes);
        } else if (encoding == 3) {
            if (!utf8(bytes, text))
                return false;
        } else if (encoding == 2) {
            if (!decodeAs(QStringConverter::Utf16BE, bytes, text))
                return false;
        } else if (!bytes.isEmpty()) {
            // UTF-16 starts with its byte-order mark.
            if (bytes.size() < 2 || bytes.size() % 2 != 0)
                return false;
            // An empty text needs no mark and stays empty. Each other text of a list must bring
            // its own mark, since it is looked for here once per text.
            const uchar a = uchar(bytes.at(0));
            const uchar b = uchar(bytes.at(1));
            QStringConverter::Encoding order;
            if (a == 0xff && b == 0xfe)
                order = QStringConverter::Utf16LE;
            else if (a == 0xfe && b == 0xff)
                order = QStringConverter::Utf16BE;
            else
                return false;
            // The mark itself is left out, so FF FE 41 00 and FE FF 00 41 both give "A" and list
            // alike.
            if (!decodeAs(order, part(bytes, 2), text))
                return false;
        }
        texts << text;
        // Past the terminator of two bytes or one. The bound matters for a last text without a
        // terminator, where end is already the size of the data.
        pos = std::min<qsizetype>(data.size(), end + (wide ? 2 : 1));
        if (count > 0)
            --count;
    }
    // With -1 the count never changes and the result is true. With 1 and no byte left the count
    // stays 1, so a frame that lacks its description is reported as not decoded.
    return count <= 0;
}

// Gathers the date frames of one walk. Versions 2.2 and 2.3 spread a date over three frames and
// 2.4 has one, and a listing must show the same item for both.
struct Id3v2Date
{
    QString year, date, time; // TYER, TDAT ("DDMM"), TIME ("HHMM")
    QString full;             // TDRC
    // Set by a decoded date frame even if its text is empty; the date item is then listed with an
    // empty value.
    bool any = false;
};

// A Latin-1 text up to its terminator, as a URL, a price or an element id
// is read; pos moves past the terminator.
QString latin1Text(const QByteArray &data, qsizetype &pos)
{
    // A missing terminator is accepted: the text then ends with the data, and pos stops at the
    // size.
    qsizetype end = data.indexOf('\0', pos);
    if (end < 0)
        end = data.size();
    const QString text = latin1(QByteArrayView(data.constData() + pos, end - pos));
    pos = std::min<qsizetype>(data.size(), end + 1);
    return text;
}

// Declared ahead because the two functions call each other: a chapter frame holds frames of its
// own.
void id3v2Frames(Lister &out, const QByteArray &body, qsizetype pos, int version,
                 const QByteArray &where, int depth);

// Turns the plain data of one frame into items. Date frames are the exception: they go into date,
// which the caller lists after its walk. data must already be free of grouping bytes, length
// fields and unsynchronisation.
void id3v2Frame(Lister &out, const QByteArray &rawId, const QByteArray &data, int version,
                Id3v2Date &date, const QByteArray &where, int depth)
{
    const QByteArray id = version == 2 ? id3v22Id(rawId) : rawId;
    const QByteArray key = keyOf(where, id3v2Key(id));
    // A chapter's sub-frames hold none of the song's fields.
    const auto fieldOf = [&](int field) { return depth == 0 ? field : 0; };
    // Right for the frames that begin with an encoding byte. URL and chapter frames have none;
    // their branches set pos back to 0 and do not use this value.
    const int encoding = data.isEmpty() ? 0 : uchar(data.at(0));
    QStringList texts;
    qsizetype pos = 1;
    // A frame that breaks its own format is kept whole, as bytes marked undecoded, so its content
    // still counts in a comparison.
    const auto undecoded = [&](int field) { out.bytes(key, fieldOf(field), data, false); };
    if (id.startsWith('T') && id != "TXXX") {
        // A date frame that does not decode is listed here by itself with the field Year and does
        // not enter the joined date.
        if (!id3v2Texts(data, pos, encoding, version, -1, texts))
            return undecoded(
                id3v2Field(id) |
                (id == "TYER" || id == "TDAT" || id == "TIME" || id == "TDRC" ? Year : 0));
        // Some writers end a text with extra terminators. "Rock" followed by two zero bytes reads
        // as "Rock" and an empty text; without this step it would differ from a plain "Rock".
        while (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        if (id == "TYER" || id == "TDAT" || id == "TIME" || id == "TDRC") {
            date.any = true;
            // Of several frames with the same identifier the last one counts, as the assignment
            // replaces the earlier text.
            const QString value = texts.join(QLatin1Char('/'));
            (id == "TYER"   ? date.year
             : id == "TDAT" ? date.date
             : id == "TIME" ? date.time
                            : date.full) = value;
            return;
        }
        if (id == "TCON")
            texts = genreNames(texts);
        // Values are joined with a NUL character, which cannot occur inside one of them here, so
        // the two values "A" and "B" stay different from the single value "A/B".
        return out.text(key, fieldOf(id3v2Field(id)), texts.join(QChar(0)));
    }
    if (id.startsWith('W') && id != "WXXX") {
        // A URL, Latin-1, whose terminator some writers add and others
        // (TagLib) leave off.
        pos = 0;
        return out.text(key, 0, latin1Text(data, pos));
    }
    if (id == "TXXX" || id == "WXXX") {
        QStringList description;
        // Takes exactly one text and leaves pos at the value behind it; the calls that follow
        // depend on that position.
        if (!id3v2Texts(data, pos, encoding, version, 1, description))
            return undecoded(0);
        if (id == "TXXX" && !id3v2Texts(data, pos, encoding, version, -1, texts))
            return undecoded(0);
        // The address is Latin-1 whatever the encoding byte says, which covers the description
        // alone.
        if (id == "WXXX")
            texts << latin1Text(data, pos);
        while (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        // The description is made part of the key, as a tag may hold many such frames: one
        // described "MOOD" lists as "ID3v2 TXXX:MOOD".
        return out.text(key + ':' + description.value(0).toUtf8(), 0, texts.join(QChar(0)));
    }
    if (id == "OWNE") {
        // The price paid, the date of purchase (eight characters), the
        // seller in the frame's encoding.
        const QString price = latin1Text(data, pos);
        // The date has a fixed width and no terminator. part() cuts silently at the end of the
        // data, so the test after pos += 8 is what finds a frame that is too short.
        const QString bought = latin1(part(data, pos, 8));
        pos += 8;
        if (pos > data.size() || !id3v2Texts(data, pos, encoding, version, -1, texts))
            return undecoded(0);
        return out.text(key, 0, price + QChar(0) + bought + QChar(0) + texts.value(0));
    }
    if (id == "CHAP" || id == "CTOC") {
        // A chapter or a table of contents by its element id; its times,
        // or its flags and its children, and each sub-frame an item of its
        // own.
        pos = 0;
        const QString element = latin1Text(data, pos);
        const QByteArray chapter = key + ':' + element.toUtf8();
        QString value;
        if (id == "CHAP") {
            // Sixteen bytes: start and end time, start and end offset, four bytes each. They go
            // into the value as 32 hexadecimal digits.
            if (pos + 16 > data.size())
                return undecoded(0);
            value = QString::fromLatin1(data.mid(pos, 16).toHex());
            pos += 16;
        } else {
            if (pos + 2 > data.size())
                return undecoded(0);
            // Only the top-level and ordered flags are defined.
            value = QString::number(uchar(data.at(pos)) & 0x03);
            // The stated number of children must really be there. If the data ends first, the
            // counter stays above 0 and the frame is listed as undecoded, with no item for its
            // sub-frames.
            int children = uchar(data.at(pos + 1));
            pos += 2;
            for (; children > 0 && pos < data.size(); --children)
                value += QChar(0) + latin1Text(data, pos);
            if (children > 0)
                return undecoded(0);
        }
        // Added before the sub-frames are walked, so the chapter itself stays in the list even if
        // its nesting is too deep.
        out.text(chapter, 0, value);
        if (out.nested("ID3v2 chapters", depth + 1))
            id3v2Frames(out, data, pos, version, chapter, depth + 1);
        return;
    }
    // The encoding byte and a three-letter language take four bytes. A shorter frame fails this
    // test and ends up as plain bytes at the end of the function.
    if ((id == "COMM" || id == "USLT") && data.size() >= 4) {
        QStringList description;
        pos = 4;
        if (!id3v2Texts(data, pos, encoding, version, 1, description) ||
            !id3v2Texts(data, pos, encoding, version, -1, texts))
            return undecoded(0);
        while (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        return out.text(key, 0,
                        latin1(part(data, 1, 3)) + QChar(0) + description.value(0) + QChar(0) +
                            texts.join(QChar(0)));
    }
    if (id == "APIC") {
        QString mime;
        if (version == 2) {
            // The least a 2.2 picture can have: encoding, three letters of format, picture type.
            if (data.size() < 5)
                return undecoded(0);
            // Version 2.2 names the format with three letters where later versions have a MIME
            // type. Translating "JPG" to "image/jpeg" lets the picture compare equal after it was
            // stored in the newer form.
            const QString format = latin1(part(data, 1, 3)).toUpper();
            mime = format == QLatin1String("JPG")   ? QStringLiteral("image/jpeg")
                   : format == QLatin1String("PNG") ? QStringLiteral("image/png")
                                                    : QStringLiteral("image/") + format;
            pos = 4;
        } else {
            // The search starts at 1, behind the encoding byte, which is itself 0 for Latin-1 and
            // would otherwise end the type at once.
            const qsizetype end = data.indexOf('\0', 1);
            if (end < 0)
                return undecoded(0);
            mime = latin1(part(data, 1, end - 1));
            pos = end + 1;
        }
        if (pos >= data.size())
            return undecoded(0);
        const char type = data.at(pos++);
        QStringList description;
        // One text only: what follows its terminator is the picture, and reading on would take
        // image bytes for text.
        if (!id3v2Texts(data, pos, encoding, version, 1, description))
            return undecoded(0);
        // The value is rebuilt from the decoded parts and leaves the encoding byte out, so a
        // description stored as Latin-1 in one file and UTF-16 in another gives the same value.
        return out.bytes(key, 0,
                         mime.toUtf8() + '\0' + type + description.value(0).toUtf8() + '\0' +
                             data.mid(pos));
    }
    // Other frames are compared byte for byte and count as decoded.
    out.bytes(key, 0, data);
}

// The frames of an ID3v2 tag's body (or of a chapter's sub-frames) from
// pos on; where: the key's start of their items.
void id3v2Frames(Lister &out, const QByteArray &body, qsizetype pos, int version,
                 const QByteArray &where, int depth)
{
    // Version 2.2 has three bytes of identifier and three of size; the later ones have four, four
    // and two bytes of flags.
    const int headerSize = version == 2 ? 6 : 10;
    // At or past the end of the body mid() returns too few bytes and the answer is false. Padding
    // fails as well, since zero bytes are no letters or digits, and that is how the walk finds the
    // end of the frames.
    const auto isId = [&](qsizetype at) {
        const QByteArray id = body.mid(at, version == 2 ? 3 : 4);
        return id.size() == (version == 2 ? 3 : 4) && std::all_of(id.begin(), id.end(), [](char c) {
                   return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
               });
    };
    Id3v2Date date;
    while (pos + headerSize <= body.size() && out.step("ID3v2 frames")) {
        const QByteArray id = body.mid(pos, version == 2 ? 3 : 4);
        if (!isId(pos))
            break;
        // The same bytes mean different sizes by version: 00 00 01 00 is 256 in 2.3 and 128 in
        // 2.4.
        qint64 size = version == 2   ? be24(body, pos + 3)
                      : version == 3 ? qint64(be32(body, pos + 4))
                                     : syncsafe(body, pos + 4);
        // Writers that put plain sizes into a 2.4 tag: the size after which
        // the next frame stands, as readers take it.
        if (version == 4 && size > 127 && !isId(pos + 10 + qsizetype(size)) &&
            isId(pos + 10 + qsizetype(be32(body, pos + 4))))
            size = be32(body, pos + 4);
        const uchar status = version == 2 ? 0 : uchar(body.at(pos + 8));
        const uchar format = version == 2 ? 0 : uchar(body.at(pos + 9));
        pos += headerSize;
        // A frame that claims more than is left ends the walk; the frames before it stay listed,
        // and the date gathered so far is still written below.
        if (size > body.size() - pos)
            break;
        // An empty frame holds nothing a reader takes, and a save drops it.
        if (size == 0)
            continue;
        QByteArray data = body.mid(pos, qsizetype(size));
        // Moved before the flags are judged, so that each continue below goes on with the next
        // frame.
        pos += qsizetype(size);
        // A frame the format says to drop when the tag changes is not kept.
        if ((version == 3 && (status & 0x80)) || (version == 4 && (status & 0x40)))
            continue;
        // Becomes false for compressed or encrypted content, which is not decoded here.
        bool plain = true;
        if (version == 3) {
            // Compressed, encrypted: its bytes as they are; grouped: the
            // group's byte first.
            plain = !(format & 0xc0);
            if (plain && (format & 0x20))
                data = data.mid(1);
        } else if (version == 4) {
            // The order follows the layout: the group byte stands first, then the four bytes of
            // the data length, then the content. Taking them off in another order would cut into
            // the content.
            if (format & 0x40)
                data = data.mid(1);
            plain = !(format & 0x0c);
            if (format & 0x02)
                data = undoUnsync(data.mid(format & 0x01 ? 4 : 0));
            else if (format & 0x01)
                data = data.mid(4);
        }
        // The format flags go in front of the bytes, so the same content under other flags gives
        // another value. The key keeps the identifier as the file has it.
        if (!plain)
            out.bytes(keyOf(where, id), 0, QByteArray(1, char(format)) + data);
        else
            id3v2Frame(out, id, data, version, date, where, depth);
    }
    // Done after the loop because the date frames may come in any order.
    if (date.any) {
        // One date, in whichever frames the version keeps it.
        QString value = date.full;
        // The full date wins over the parts. Otherwise year 2004, date 3112 (day, month) and time
        // 2359 become 2004-12-31T23:59. A time without a four-character date is left out, as is a
        // date of another length.
        if (value.isEmpty()) {
            value = date.year;
            if (date.date.size() == 4)
                value +=
                    QLatin1Char('-') + date.date.mid(2, 2) + QLatin1Char('-') + date.date.left(2);
            if (date.date.size() == 4 && date.time.size() == 4)
                value +=
                    QLatin1Char('T') + date.time.left(2) + QLatin1Char(':') + date.time.mid(2, 2);
        }
        out.text(keyOf(where, "date"), depth == 0 ? Year : 0, value);
    }
}

// An ID3v2 tag, its whole bytes (header included); the frames found go to
// out.
void id3v2Tag(Lister &out, const QByteArray &tag)
{
    // Bytes that do not start as a tag give no items and no reason; so do versions other than 2 to
    // 4.
    if (tag.size() < 10 || !tag.startsWith("ID3"))
        return;
    const int version = uchar(tag.at(3));
    const uchar flags = uchar(tag.at(5));
    if (version < 2 || version > 4)
        return;
    QByteArray body = tag.mid(10);
    if (version == 2 && (flags & 0x40)) {
        // A compressed 2.2 tag, which no reader decodes: its bytes.
        out.bytes("ID3v2 compressed", 0, body);
        return;
    }
    // Before 2.4 the scheme covers the whole body, the extended header included, so it is undone
    // before that header is read. In 2.4 it is marked per frame and handled in id3v2Frames().
    if (version < 4 && (flags & 0x80))
        body = undoUnsync(body);
    qsizetype pos = 0;
    if (version >= 3 && (flags & 0x40) && body.size() >= 4) {
        // In 2.3 the stated size leaves out its own four bytes, in 2.4 it counts the whole
        // extended header: a stated 6 skips 10 bytes in the first and 6 in the second.
        const qint64 extended = version == 3 ? qint64(be32(body, 0)) + 4 : syncsafe(body, 0);
        // An extended header longer than the body leaves nothing to walk instead of a position
        // outside it.
        pos = qsizetype(std::min<qint64>(extended, body.size()));
    }
    id3v2Frames(out, body, pos, version, "ID3v2", 0);
}

// The size of an ID3v2 tag at pos of the file, header and footer
// included; 0 for none.
qint64 id3v2SizeAt(Bytes &file, qint64 pos)
{
    const QByteArray header = file.read(pos, 10);
    if (header.size() < 10 || !header.startsWith("ID3"))
        return 0;
    // The stored size counts neither header nor footer. A stored 257 means 267 bytes in the file,
    // and 277 with the footer that version 2.4 allows.
    return 10 + qint64(syncsafe(header, 6)) +
           ((uchar(header.at(5)) & 0x10) && header.at(3) == 4 ? 10 : 0);
}

// ------------------------------------------------------------------ Vorbis comments

int vorbisField(const QString &name)
{
    // The names arrive in upper case from vorbisComment(), so a plain comparison is enough.
    if (name == QLatin1String("TITLE"))
        return Title;
    if (name == QLatin1String("ARTIST"))
        return Artist;
    if (name == QLatin1String("ALBUM"))
        return Album;
    if (name == QLatin1String("GENRE"))
        return Genre;
    if (name == QLatin1String("DATE") || name == QLatin1String("YEAR"))
        return Year;
    if (name == QLatin1String("TRACKNUMBER"))
        return Track;
    return 0;
}

// A FLAC picture block's bytes, as the format has them: a printable ASCII
// MIME type and a UTF-8 description, lengths that fit.
bool pictureBlockHolds(const QByteArray &block)
{
    // The fixed part of the block is eight numbers of four bytes: 32 bytes with an empty type,
    // description and picture. Being this long is also what lets the first lengths be read.
    if (block.size() < 32)
        return false;
    const quint32 mimeLength = be32(block, 4);
    // The bound leaves the 32 fixed bytes in place, so the description length read next lies
    // inside the block.
    if (mimeLength > quint32(block.size() - 32))
        return false;
    const QByteArray mime = block.mid(8, qsizetype(mimeLength));
    if (!std::all_of(mime.begin(), mime.end(), [](char c) { return c >= 0x20 && c <= 0x7e; }))
        return false;
    const qsizetype at = 8 + qsizetype(mimeLength);
    const quint32 descriptionLength = be32(block, at);
    // Behind at come 24 fixed bytes: the description's length, four numbers about the image and
    // the picture's length.
    if (descriptionLength > quint32(block.size() - at - 24))
        return false;
    QString description;
    if (!utf8(part(block, at + 4, descriptionLength), description))
        return false;
    const qsizetype dataAt = at + 4 + qsizetype(descriptionLength) + 16;
    // The picture must fill the rest exactly. With the type "image/png" (9 bytes) and no
    // description, at is 17, dataAt is 37 and the picture starts at 41.
    return be32(block, dataAt) == quint32(block.size() - dataAt - 4);
}

// Layout from pos on: vendor length, vendor, number of entries, then each entry behind its length,
// the lengths little-endian. pos skips whatever the container puts in front.
void vorbisComment(Lister &out, const QByteArray &data, qsizetype pos = 0)
{
    if (pos + 8 > data.size())
        return;
    const quint32 vendor = le32(data, pos);
    // Leaves room for the four bytes of the count that is read right after the vendor.
    if (vendor > quint32(data.size() - pos - 8))
        return;
    pos += 4 + qsizetype(vendor);
    const quint32 count = le32(data, pos);
    pos += 4;
    // The stated count is an upper limit: the walk also ends with the data or when the listing
    // closes.
    for (quint32 i = 0; i < count && pos + 4 <= data.size() && out.open(); ++i) {
        const quint32 length = le32(data, pos);
        // An entry that claims more than is left ends the walk, and the entries before it stay.
        if (length > quint32(data.size() - pos - 4))
            return;
        const QByteArray entry = data.mid(pos + 4, qsizetype(length));
        pos += 4 + qsizetype(length);
        const qsizetype equals = entry.indexOf('=');
        if (equals < 0) {
            // An entry without "=" has no name to make a key of, so it is kept whole under the
            // bare tag name, as undecoded.
            out.bytes("Vorbis", 0, entry, false);
            continue;
        }
        // Field names are ASCII and compared without letter case.
        const QString name = latin1(part(entry, 0, equals)).toUpper();
        const QByteArray key = keyOf("Vorbis", name.toUtf8());
        // Cut at the first "=", so a value may contain more of them.
        const QByteArray value = entry.mid(equals + 1);
        if (name == QLatin1String("METADATA_BLOCK_PICTURE")) {
            // The picture is listed as its decoded bytes, not its base64 text. Decoding stops at a
            // wrong character instead of skipping it; such a value, or one whose block does not
            // add up, is kept as it stands and marked undecoded.
            const auto picture =
                QByteArray::fromBase64Encoding(value, QByteArray::AbortOnBase64DecodingErrors);
            if (picture && pictureBlockHolds(*picture))
                out.bytes(key, 0, *picture);
            else
                out.bytes(key, 0, value, false);
            continue;
        }
        QString text;
        if (utf8(value, text))
            out.text(key, vorbisField(name), text);
        else
            out.bytes(key, vorbisField(name), value, false);
    }
}

void flac(Lister &out, Bytes &file, qint64 pos)
{
    // Past the "fLaC" marker, which the caller has checked.
    pos += 4;
    for (bool last = false; !last && out.step("FLAC blocks");) {
        const QByteArray header = file.read(pos, 4);
        if (header.size() < 4)
            return;
        // The top bit marks the last block, the other seven give its type.
        last = uchar(header.at(0)) & 0x80;
        const int type = uchar(header.at(0)) & 0x7f;
        const qint64 length = be24(header, 1);
        pos += 4;
        // Type 4 is a Vorbis comment and type 6 a picture. Other blocks are passed over by their
        // length and not read.
        if (type == 4 || type == 6) {
            const QByteArray block = file.read(pos, length);
            if (block.size() != length)
                return;
            if (type == 4)
                vorbisComment(out, block);
            else
                out.bytes("FLAC PICTURE", 0, block, pictureBlockHolds(block));
        }
        pos += length;
    }
}

// ------------------------------------------------------------------ Ogg

// The first packets of the file's first logical stream, up to count.
QList<QByteArray> oggPackets(Lister &out, Bytes &file, int count)
{
    QList<QByteArray> packets;
    QByteArray packet;
    qint64 pos = 0;
    qint64 taken = 0;
    // The serial number of the stream followed, empty until the first page has set it.
    QByteArray serial;
    while (packets.size() < count && out.step("Ogg pages")) {
        // A page header has 27 bytes, the last of which is the number of segments; one length byte
        // per segment follows, then the segments themselves.
        const QByteArray header = file.read(pos, 27);
        if (header.size() < 27 || !header.startsWith("OggS"))
            break;
        const int segments = uchar(header.at(26));
        const QByteArray lacing = file.read(pos + 27, segments);
        if (lacing.size() != segments)
            break;
        qint64 body = 0;
        for (char l : lacing)
            body += uchar(l);
        const qint64 start = pos + 27 + segments;
        // Moved to the next page before the serial is compared, so that the continue for a page of
        // another stream does not read the same page again.
        pos = start + body;
        if (serial.isEmpty())
            serial = header.mid(14, 4);
        else if (header.mid(14, 4) != serial)
            continue;
        const QByteArray data = file.read(start, body);
        if (data.size() != body)
            break;
        qsizetype at = 0;
        // A segment under 255 bytes ends its packet: 600 bytes come as 255, 255 and 90, and 255
        // bytes as 255 and 0. A packet still open at the end of a page stays in packet and goes on
        // with the stream's next page.
        for (char l : lacing) {
            packet.append(data.mid(at, uchar(l)));
            at += uchar(l);
            if (uchar(l) < 255) {
                packets << std::exchange(packet, QByteArray());
                if (packets.size() == count)
                    break;
            }
        }
        taken += body;
        // Counts the bytes of the followed stream's pages, which bounds the memory a packet
        // without an end can take.
        if (!out.fits("Ogg comment packet", taken))
            break;
    }
    return packets;
}

void ogg(Lister &out, Bytes &file)
{
    const QList<QByteArray> packets = oggPackets(out, file, 2);
    // The tag is in the second packet; the first tells which codec it is and so how the second
    // begins.
    if (packets.size() < 2)
        return;
    const QByteArray &first = packets.at(0);
    const QByteArray &comment = packets.at(1);
    // The offsets skip what each codec puts before the comment: a type byte and "vorbis" (7),
    // "OpusTags" (8), nothing for Speex, and the four-byte block header for FLAC.
    if (first.startsWith("\x01vorbis") && comment.startsWith("\x03vorbis"))
        vorbisComment(out, comment, 7);
    else if (first.startsWith("OpusHead") && comment.startsWith("OpusTags"))
        vorbisComment(out, comment, 8);
    else if (first.startsWith("Speex   "))
        vorbisComment(out, comment, 0);
    else if (first.startsWith("\x7f"
                              "FLAC") &&
             comment.size() > 4 && (comment.at(0) & 0x7f) == 4)
        vorbisComment(out, comment, 4);
}

// ------------------------------------------------------------------ MP4

int mp4Field(const QByteArray &name)
{
    if (name == "\xa9nam")
        return Title;
    // The literal is in two parts because a hexadecimal escape takes every hex digit that follows,
    // and "A" is one. "\xa9nam" needs no split, as "n" is none.
    if (name == "\xa9"
                "ART")
        return Artist;
    if (name == "\xa9"
                "alb")
        return Album;
    if (name == "\xa9gen" || name == "gnre")
        return Genre;
    if (name == "\xa9"
                "day")
        return Year;
    if (name == "trkn")
        return Track;
    return 0;
}

// The boxes in data from pos to end: (type, payload start, payload end).
struct Box
{
    // start and end are offsets into the data that boxesOf() was given, so a box can be read only
    // together with that same buffer.
    QByteArray type;
    qsizetype start = 0;
    qsizetype end = 0;
};

// Lists the boxes of one level without looking into them; callers go deeper by calling it again
// with a box's start and end.
QList<Box> boxesOf(Lister &out, const QByteArray &data, qsizetype pos, qsizetype end)
{
    QList<Box> boxes;
    while (pos + 8 <= end && out.step("MP4 boxes")) {
        qint64 size = be32(data, pos);
        qsizetype header = 8;
        // A size of 1 says that the real size follows the type as 64 bits, which makes the header
        // 16 bytes. A size of 0 means the box reaches to the end.
        if (size == 1 && pos + 16 <= end) {
            size = qint64(qFromBigEndian<quint64>(data.constData() + pos + 8));
            header = 16;
        } else if (size == 0) {
            size = end - pos;
        }
        // The size counts the header too. Refusing anything smaller also refuses a 64-bit size
        // that turned negative, and it guarantees that pos moves forward.
        if (size < header || size > end - pos)
            break;
        boxes.append({data.mid(pos + 4, 4), pos + header, pos + qsizetype(size)});
        pos += qsizetype(size);
    }
    return boxes;
}

// Builds two forms of the item side by side: texts, for when all of its data reads as text, and
// value, where each part carries a mark of its kind. The choice between them falls at the end.
void mp4Item(Lister &out, const QByteArray &ilst, const Box &item)
{
    QByteArray name = item.type;
    QByteArray value;
    bool decoded = true;
    bool text = true;
    QStringList texts;
    for (const Box &child : boxesOf(out, ilst, item.start, item.end)) {
        const QByteArray payload = ilst.mid(child.start, child.end - child.start);
        if (child.type == "mean" || child.type == "name") {
            if (item.type == "----") {
                // A "----" item gets its real name from these children: the texts behind their
                // four bytes of version and flags are added in the order they come, each after a
                // colon.
                name += ':' + payload.mid(4);
                continue;
            }
        }
        if (child.type != "data" || payload.size() < 8) {
            // Other children are not understood but not dropped either: type and bytes go into the
            // value, so a change in them changes the item.
            value += "\x1f"
                     "box " +
                     child.type + payload;
            text = false;
            continue;
        }
        // The lower 24 bits of the first number are the data type. The four bytes behind it are
        // left out of the value.
        const quint32 type = be32(payload, 0) & 0xffffff;
        const QByteArray bytes = payload.mid(8);
        QString decodedText;
        // An item of the "\xa9" names is text whatever type its data
        // states, as readers take it.
        if ((type == 1 || (type == 0 && name.startsWith('\xa9'))) && utf8(bytes, decodedText)) {
            texts << decodedText;
            value += "\x1fT" + decodedText.toUtf8();
        } else if (type == 2 && decodeAs(QStringConverter::Utf16BE, bytes, decodedText)) {
            texts << decodedText;
            value += "\x1fT" + decodedText.toUtf8();
        } else if ((type == 21 || type == 22) && !bytes.isEmpty() && bytes.size() <= 8) {
            // Starting from -1 for a signed number with its top bit set fills the upper bits with
            // ones: FF FE becomes -2, while as type 22 it becomes 65534.
            qint64 number = type == 21 && (bytes.at(0) & 0x80) ? -1 : 0;
            for (char b : bytes)
                number = (number << 8) | uchar(b);
            texts << QString::number(number);
            value += "\x1fI" + QByteArray::number(number);
        } else if (type == 0 && (name == "trkn" || name == "disk") && bytes.size() >= 6) {
            // Two bytes of filling, then number and total: 00 00 00 03 00 0C becomes "3/12". What
            // may follow is not looked at.
            const QString pair = QString::number(be16(bytes, 2)) + QLatin1Char('/') +
                                 QString::number(be16(bytes, 4));
            texts << pair;
            value += "\x1fP" + pair.toUtf8();
        } else if (type == 0 && name == "gnre" && bytes.size() == 2) {
            // The box stores the ID3v1 index plus one, so a stored 18 asks for the name of index
            // 17.
            const QString genre = AudioGenres::name(int(be16(bytes, 0)) - 1);
            texts << genre;
            value += "\x1fT" + genre.toUtf8();
        } else {
            // Types 1 and 2 promise text, so arriving here with one of them means it did not
            // decode. Other types, such as pictures, are bytes by nature and leave decoded as it
            // is.
            if (type == 1 || type == 2)
                decoded = false;
            text = false;
            value += "\x1f"
                     "B" +
                     QByteArray::number(type) + ':' + bytes;
        }
    }
    // The genre as an ID3v1 index is the genre's text to readers, and
    // TagLib's save writes it so.
    if (name == "gnre" && text && decoded && !texts.join(QString()).isEmpty())
        name = "\xa9gen";
    // Read as Latin-1 and written as UTF-8, the byte A9 becomes C2 A9, so the key is valid UTF-8
    // whatever bytes the name has.
    const QByteArray key = "MP4 " + QString::fromLatin1(name).toUtf8();
    const int field = mp4Field(name);
    // One part that is no text, or did not decode, moves the whole item to the marked form,
    // including the parts that were text.
    if (text && decoded)
        out.add({key, field, true, "T" + texts.join(QChar(0)).toUtf8()});
    else
        out.add({key, field, decoded, "B" + value});
}

void mp4(Lister &out, Bytes &file)
{
    // The "moov" box among the top-level boxes, read by their headers.
    qint64 pos = 0;
    while (pos + 8 <= file.size() && out.step("MP4 boxes")) {
        // Sixteen bytes cover a 64-bit size; near the end of the file eight must do.
        const QByteArray header = file.read(pos, 16 <= file.size() - pos ? 16 : 8);
        if (header.size() < 8)
            return;
        qint64 size = be32(header, 0);
        if (size == 1 && header.size() == 16)
            size = qint64(qFromBigEndian<quint64>(header.constData() + 8));
        else if (size == 0)
            size = file.size() - pos;
        // A box that does not fit the file ends the search, with nothing listed.
        if (size < 8 || size > file.size() - pos)
            return;
        // This box is read whole, within the bound for tags, and the search ends with it. Media
        // data in front of it is skipped by size and never loaded.
        if (header.mid(4, 4) == "moov") {
            if (!out.fits("MP4 moov box", size))
                return;
            const QByteArray moov = file.read(pos, size);
            // The items sit at moov, udta, meta, ilst. The offsets on all these levels count from
            // the start of moov, the one buffer they share.
            for (const Box &udta :
                 boxesOf(out, moov, size == be32(header, 0) ? 8 : 16, moov.size())) {
                if (udta.type != "udta")
                    continue;
                for (const Box &meta : boxesOf(out, moov, udta.start, udta.end)) {
                    if (meta.type != "meta")
                        continue;
                    // A full box, but for QuickTime's, whose first child
                    // follows at once.
                    const qsizetype start =
                        moov.mid(meta.start + 4, 4) == "hdlr" ? meta.start : meta.start + 4;
                    for (const Box &ilst : boxesOf(out, moov, start, meta.end))
                        if (ilst.type == "ilst")
                            for (const Box &item : boxesOf(out, moov, ilst.start, ilst.end))
                                mp4Item(out, moov, item);
                }
            }
            return;
        }
        pos += size;
    }
}

// ------------------------------------------------------------------ ASF

QByteArray guid(const char *hex)
{
    // The digits are written in the order the bytes stand in a file, so the result compares
    // directly with what was read.
    return QByteArray::fromHex(hex);
}

// An ASF text of UTF-16LE, its terminating NULs left out; false when it
// is not UTF-16.
bool asfText(QByteArrayView bytes, QString &text)
{
    // UTF-16 has two bytes per unit, so an odd length is refused before decoding; text is then
    // left untouched.
    if (bytes.size() % 2 != 0 || !decodeAs(QStringConverter::Utf16LE, bytes, text))
        return false;
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return true;
}

int asfField(const QString &name)
{
    // Names are matched without letter case, but the item's key keeps the case the file has.
    const QString n = name.toLower();
    if (n == QLatin1String("title"))
        return Title;
    if (n == QLatin1String("author") || n == QLatin1String("artist"))
        return Artist;
    if (n == QLatin1String("wm/albumtitle") || n == QLatin1String("album"))
        return Album;
    if (n == QLatin1String("wm/genre") || n == QLatin1String("genre") ||
        n == QLatin1String("wm/genreid"))
        return Genre;
    if (n == QLatin1String("wm/year") || n == QLatin1String("date") || n == QLatin1String("year"))
        return Year;
    if (n == QLatin1String("wm/tracknumber") || n == QLatin1String("track") ||
        n == QLatin1String("wm/track"))
        return Track;
    return 0;
}

void asfAttribute(Lister &out, QByteArrayView rawName, int type, QByteArrayView data, int language,
                  int stream)
{
    QString name;
    const bool nameDecoded = asfText(rawName, name);
    // A name that is not UTF-16 goes into the key as hexadecimal digits, so two such names still
    // differ, and the item is marked undecoded whatever its value is.
    const QByteArray key =
        nameDecoded ? keyOf("ASF", name.toUtf8()) : "ASF " + rawName.toByteArray().toHex();
    const int field = asfField(name);
    // Language and stream are part of the value, not of the key: "L0S0" for an attribute that
    // belongs to neither in particular. An attribute moved to another stream thus shows as
    // changed.
    const QByteArray place = 'L' + QByteArray::number(language) + 'S' + QByteArray::number(stream);
    QString text;
    if (type == 0 && asfText(data, text)) {
        out.add({key, field, nameDecoded, "T" + place + ':' + text.toUtf8()});
        return;
    }
    if (type >= 2 && type <= 5 && !data.isEmpty() && data.size() <= 8) {
        quint64 number = 0;
        // Numbers are little-endian, so the loop runs from the last byte to the first: 2A 00 00 00
        // gives 42. The width is not recorded, and 42 in two bytes lists the same.
        for (qsizetype i = data.size(); i-- > 0;)
            number = (number << 8) | uchar(data.at(i));
        // Type 2 is a truth value; anything but 0 becomes 1.
        if (type == 2)
            number = number != 0;
        out.add({key, field, nameDecoded, "I" + place + ':' + QByteArray::number(number)});
        return;
    }
    // Type 0 gets here only when its text did not decode, hence the false. For other types the
    // number is kept in front of the bytes, so the same bytes under another type differ.
    out.add({key, field, nameDecoded && type != 0,
             "B" + place + ':' + QByteArray::number(type) + ':' + data.toByteArray()});
}

void asfObjects(Lister &out, const QByteArray &header, qsizetype pos, qsizetype end, int depth)
{
    static const QByteArray contentDescription = guid("3326B2758E66CF11A6D900AA0062CE6C");
    static const QByteArray extendedDescription = guid("40A4D0D207E3D21197F000A0C95EA850");
    static const QByteArray headerExtension = guid("B503BF5F2EA9CF118EE300C00C205365");
    static const QByteArray metadata = guid("EACBF8C5AF5B77488467AA8C44FA4CCA");
    static const QByteArray metadataLibrary = guid("941C23449894D149A1411D134E457054");
    while (pos + 24 <= end && out.step("ASF objects")) {
        const QByteArray id = header.mid(pos, 16);
        // An object is a 16-byte identifier and an 8-byte size that counts these 24 bytes. The
        // size is compared unsigned, before it is narrowed, so a huge one cannot turn into a small
        // or negative length.
        const quint64 size = le64(header, pos + 16);
        if (size < 24 || size > quint64(end - pos))
            return;
        const qsizetype start = pos + 24;
        const qsizetype stop = pos + qsizetype(size);
        // The walk moves on here, so whatever the object's contents say has no influence on where
        // the next one is read.
        pos = stop;
        const QByteArrayView object(header.constData() + start, stop - start);
        if (id == contentDescription && object.size() >= 10) {
            static const char *const names[] = {"Title", "Author", "Copyright", "Description",
                                                "Rating"};
            // Five lengths of two bytes stand first, and the texts follow in the same order from
            // offset 10.
            qsizetype at = 10;
            for (int i = 0; i < 5; ++i) {
                const quint16 length = qFromLittleEndian<quint16>(object.data() + 2 * i);
                if (length > object.size() - at)
                    return;
                QString text;
                const QByteArrayView bytes = part(object, at, length);
                at += length;
                const QByteArray key = QByteArray("ASF ") + names[i];
                // An empty text gives no item. The others take the form asfAttribute() gives for
                // language 0 and stream 0, so the two sources can be compared.
                const int field = i == 0 ? Title : i == 1 ? Artist : 0;
                if (!asfText(bytes, text))
                    out.bytes(key, field, bytes.toByteArray(), false);
                else if (!text.isEmpty())
                    out.add({key, field, true, "TL0S0:" + text.toUtf8()});
            }
        } else if (id == extendedDescription && object.size() >= 2) {
            const int count = qFromLittleEndian<quint16>(object.data());
            qsizetype at = 2;
            for (int i = 0; i < count && out.open(); ++i) {
                if (at + 2 > object.size())
                    return;
                const quint16 nameLength = qFromLittleEndian<quint16>(object.data() + at);
                // Besides the name there must be room for its length in front and the type and
                // value length behind it, two bytes each.
                if (at + 2 + nameLength + 4 > object.size())
                    return;
                const QByteArrayView name = part(object, at + 2, nameLength);
                at += 2 + nameLength;
                const int type = qFromLittleEndian<quint16>(object.data() + at);
                const quint16 length = qFromLittleEndian<quint16>(object.data() + at + 2);
                at += 4;
                if (length > object.size() - at)
                    return;
                // Attributes of this object carry no language or stream, so both are 0.
                asfAttribute(out, name, type, part(object, at, length), 0, 0);
                at += length;
            }
        } else if ((id == metadata || id == metadataLibrary) && object.size() >= 2) {
            const int count = qFromLittleEndian<quint16>(object.data());
            qsizetype at = 2;
            for (int i = 0; i < count && out.open(); ++i) {
                if (at + 12 > object.size())
                    return;
                const int language = qFromLittleEndian<quint16>(object.data() + at);
                const int stream = qFromLittleEndian<quint16>(object.data() + at + 2);
                const quint16 nameLength = qFromLittleEndian<quint16>(object.data() + at + 4);
                const int type = qFromLittleEndian<quint16>(object.data() + at + 6);
                const quint32 length = qFromLittleEndian<quint32>(object.data() + at + 8);
                at += 12;
                // The name is checked first: only when it fits is the difference in the second
                // test not negative, which matters because it is turned into an unsigned number.
                if (nameLength > object.size() - at ||
                    length > quint64(object.size() - at - nameLength))
                    return;
                asfAttribute(out, part(object, at, nameLength), type,
                             part(object, at + nameLength, qsizetype(length)), language, stream);
                at += nameLength + qsizetype(length);
            }
        } else if (id == headerExtension && object.size() >= 22) {
            // The objects inside start behind 22 bytes of the extension's own fields. They are
            // walked by the same function, one level deeper.
            if (out.nested("ASF header extensions", depth + 1))
                asfObjects(out, header, start + 22, stop, depth + 1);
        }
    }
}

void asf(Lister &out, Bytes &file)
{
    // 24 bytes of object header, a four-byte count and two more bytes. The count is not used;
    // asfObjects() goes by the sizes.
    const QByteArray head = file.read(0, 30);
    if (head.size() < 30)
        return;
    const quint64 size = le64(head, 16);
    // Checked against the file's size before the conversion to a signed number, and against the
    // bound for tags before anything is read.
    if (size < 30 || size > quint64(file.size()) || !out.fits("ASF header", qint64(size)))
        return;
    const QByteArray header = file.read(0, qint64(size));
    asfObjects(out, header, 30, header.size(), 0);
}

// ------------------------------------------------------------------ RIFF, AIFF

int infoField(const QByteArray &id)
{
    if (id == "INAM")
        return Title;
    if (id == "IART")
        return Artist;
    if (id == "IPRD")
        return Album;
    if (id == "IGNR")
        return Genre;
    if (id == "ICRD")
        return Year;
    if (id == "IPRT" || id == "ITRK")
        return Track;
    return 0;
}

// A chunk's name as RIFF and AIFF allow it, and as TagLib's walk takes
// it: four characters of printable ASCII. Its walk ends at any other.
bool isChunkName(const QByteArray &id)
{
    return id.size() == 4 && std::all_of(id.begin(), id.end(),
                                         [](char c) { return uchar(c) >= 32 && uchar(c) < 128; });
}

void chunks(Lister &out, Bytes &file, bool bigEndian)
{
    // Behind the container's identifier, its size and the form type, four bytes each.
    qint64 pos = 12;
    while (pos + 8 <= file.size() && out.step("RIFF chunks")) {
        const QByteArray header = file.read(pos, 8);
        const QByteArray id = header.left(4);
        if (!isChunkName(id))
            return;
        const qint64 size = bigEndian ? be32(header, 4) : le32(header, 4);
        const qint64 start = pos + 8;
        // Chunks are padded to an even length and the stated size leaves the padding out: after 5
        // bytes of data the next chunk starts 6 bytes on.
        pos = start + size + (size & 1);
        if (size > file.size() - start)
            return;
        if (id == "id3 " || id == "ID3 ") {
            if (out.fits("ID3v2 chunk", size))
                id3v2Tag(out, file.read(start, size));
        } else if (bigEndian && isAiffTextChunk(id)) {
            // AIFF's own text chunks, which readers take the title and the
            // artist from too.
            if (!out.fits("AIFF text chunk", size))
                return;
            QByteArray value = file.read(start, size);
            while (value.endsWith('\0'))
                value.chop(1);
            // The bytes are not decoded here, but they are listed as belonging to title or artist,
            // because readers take those from these chunks as well.
            out.bytes(keyOf("AIFF", id), id == "NAME" ? Title : id == "AUTH" ? Artist : 0, value);
        } else if (!bigEndian && id == "LIST" && size >= 4 && file.read(start, 4) == "INFO") {
            if (!out.fits("INFO list", size))
                return;
            const QByteArray list = file.read(start, size);
            // Past the word "INFO", which is inside the list's size.
            qsizetype at = 4;
            while (at + 8 <= list.size() && out.open()) {
                const QByteArray itemId = list.mid(at, 4);
                const quint32 length = le32(list, at + 4);
                if (length > quint32(list.size() - at - 8))
                    break;
                QByteArray value = list.mid(at + 8, qsizetype(length));
                // Terminators and padding zeros vary between writers and are no part of the text.
                while (value.endsWith('\0'))
                    value.chop(1);
                out.bytes("INFO " + itemId, infoField(itemId), value);
                // Items in the list are padded to even lengths as the chunks are.
                at += 8 + qsizetype(length) + (length & 1);
            }
        }
    }
}

// ------------------------------------------------------------------ tags at the end

// The ID3v1 tag's fields; the tag's start, or -1 without one.
qint64 id3v1(Lister &out, Bytes &file)
{
    if (file.size() < 128)
        return -1;
    const QByteArray tag = file.read(file.size() - 128, 128);
    if (!tag.startsWith("TAG"))
        return -1;
    // Fields have a fixed width, filled up with zeros or blanks: the text ends at the first zero,
    // and blanks around it go.
    const auto field = [&](qsizetype at, qsizetype length) {
        QByteArray bytes = tag.mid(at, length);
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        return latin1(bytes).trimmed();
    };
    // Each of these fields is listed even when it is empty, so clearing one shows as a changed
    // value and not as a missing item.
    out.text("ID3v1 title", Title, field(3, 30));
    out.text("ID3v1 artist", Artist, field(33, 30));
    out.text("ID3v1 album", Album, field(63, 30));
    out.text("ID3v1 year", Year, field(93, 4));
    // Version 1.1 takes the last two bytes of the comment: a zero and then the track number. The
    // comment is then 28 bytes long instead of 30. A track of 0 counts as none.
    const bool track = tag.at(125) == 0 && tag.at(126) != 0;
    out.text("ID3v1 comment", 0, field(97, track ? 28 : 30));
    if (track)
        out.text("ID3v1 track", Track, QString::number(uchar(tag.at(126))));
    const int genre = uchar(tag.at(127));
    out.text("ID3v1 genre", Genre,
             AudioGenres::name(genre).isEmpty() ? QString() : AudioGenres::name(genre));
    // The caller looks for the tags in front of this position.
    return file.size() - 128;
}

int apeField(const QString &key)
{
    if (key == QLatin1String("TITLE"))
        return Title;
    if (key == QLatin1String("ARTIST"))
        return Artist;
    if (key == QLatin1String("ALBUM"))
        return Album;
    if (key == QLatin1String("GENRE"))
        return Genre;
    if (key == QLatin1String("YEAR"))
        return Year;
    if (key == QLatin1String("TRACK"))
        return Track;
    return 0;
}

// end is where the tag must end, with whatever follows it already taken off. It is found by its
// 32-byte footer and read backwards from there.
void ape(Lister &out, Bytes &file, qint64 end)
{
    if (end < 32)
        return;
    const QByteArray footer = file.read(end - 32, 32);
    if (!footer.startsWith("APETAGEX"))
        return;
    // The size counts the items and the footer, not the header in front, so the items begin at end
    // - size.
    const quint32 size = le32(footer, 12);
    const quint32 count = le32(footer, 16);
    if (size < 32 || size > end || !out.fits("APE tag", size))
        return;
    const QByteArray items = file.read(end - size, size - 32);
    qsizetype pos = 0;
    // Nine bytes is the least an item takes: length, flags and the terminator of its key.
    for (quint32 i = 0; i < count && pos + 9 <= items.size() && out.open(); ++i) {
        const quint32 length = le32(items, pos);
        const quint32 flags = le32(items, pos + 4);
        const qsizetype keyEnd = items.indexOf('\0', pos + 8);
        if (keyEnd < 0 || length > quint32(items.size() - keyEnd - 1))
            return;
        const QString name = latin1(part(items, pos + 8, keyEnd - pos - 8)).toUpper();
        const QByteArray value = items.mid(keyEnd + 1, qsizetype(length));
        pos = keyEnd + 1 + qsizetype(length);
        const QByteArray key = keyOf("APE", name.toUtf8());
        // Bits 1 and 2 of the flags give the type: 0 is UTF-8 text, so flags of 2 mean type 1,
        // binary.
        const int type = (flags >> 1) & 3;
        QString text;
        if (type == 0 && utf8(value, text)) {
            // Several values are kept apart by zero bytes; empty ones at the end are dropped, as
            // for ID3v2 texts.
            QStringList values = text.split(QChar(0));
            while (!values.isEmpty() && values.last().isEmpty())
                values.removeLast();
            out.text(key, apeField(name), values.join(QChar(0)));
        } else {
            // Type 0 arrives here only when it is not valid UTF-8, and is marked undecoded.
            out.bytes(key, apeField(name), QByteArray::number(type) + ':' + value, type != 0);
        }
    }
}

// Where a Lyrics3v2 block that ends at end starts (its size, six digits,
// and "LYRICS200" close it); end without one.
qint64 lyrics3v2Start(Bytes &file, qint64 end)
{
    // Nine letters and six digits. For an end under 15 the position is negative and the read comes
    // back empty, so the result is end.
    const QByteArray close = file.read(end - 15, 15);
    if (close.size() != 15 || !close.endsWith("LYRICS200"))
        return end;
    bool number = false;
    const qint64 size = close.left(6).toLongLong(&number);
    // The size covers the block from "LYRICSBEGIN" up to the digits. With end at 1000 and the
    // digits 000100 the block starts at 885.
    const qint64 start = end - 15 - size;
    // The opening word is checked too, so digits that happen to stand before the closing word do
    // not move the end of the APE tag to a wrong place.
    return number && size >= 11 && start >= 0 && file.read(start, 11) == "LYRICSBEGIN" ? start
                                                                                       : end;
}

bool startsWith(const QByteArray &head, qsizetype at, const char *magic)
{
    return head.mid(at).startsWith(magic);
}

} // namespace

QList<Item> list(const QString &path, QString *unlisted)
{
    Bytes file(path);
    Lister out;
    if (unlisted)
        unlisted->clear();
    if (!file.ok())
        return {};
    // Sixteen bytes are enough for the longest mark compared below, the ASF identifier. A shorter
    // file gives an empty or short head, which no container test accepts.
    const QByteArray head = file.read(0, std::min<qint64>(file.size(), 16));
    if (head.startsWith("OggS")) {
        ogg(out, file);
    } else if ((head.startsWith("RIFF") || head.startsWith("RF64")) &&
               startsWith(head, 8, "WAVE")) {
        chunks(out, file, false);
    } else if (head.startsWith("FORM") &&
               (startsWith(head, 8, "AIFF") || startsWith(head, 8, "AIFC"))) {
        chunks(out, file, true);
    } else if (head.startsWith(guid("3026B2758E66CF11A6D900AA0062CE6C"))) {
        asf(out, file);
    } else if (startsWith(head, 4, "ftyp")) {
        mp4(out, file);
    } else {
        // ID3v2 in front, a FLAC stream or other audio, and the tags at the
        // end (APE before a Lyrics3v2 block, before ID3v1).
        qint64 pos = 0;
        // A stated size beyond the end of the file is cut to it, so the frames that are there
        // still get listed. A tag over the bound closes the listing, and none of the steps below
        // run.
        if (const qint64 size = id3v2SizeAt(file, 0);
            size > 0 && out.fits("ID3v2 tag", std::min(size, file.size()))) {
            const QByteArray tag = file.read(0, std::min(size, file.size()));
            id3v2Tag(out, tag);
            // Other audio starts here; with no tag in front this stays 0.
            pos = tag.size();
        }
        if (out.open() && file.read(pos, 4) == "fLaC")
            flac(out, file, pos);
        // Runs before the APE search, which needs to know where an ID3v1 tag begins. -1 means that
        // the file's end is the place to look from.
        const qint64 v1 = out.open() ? id3v1(out, file) : -1;
        if (out.open())
            ape(out, file, lyrics3v2Start(file, v1 >= 0 ? v1 : file.size()));
    }
    if (unlisted)
        *unlisted = out.unlisted;
    return out.items;
}

// Letter case counts, and "(c) " includes its closing blank, as chunk names have four characters.
bool isAiffTextChunk(const QByteArray &id)
{
    return id == "NAME" || id == "AUTH" || id == "(c) " || id == "ANNO";
}

// ------------------------------------------------------------------ the proof

QList<Summary> summaries(const QList<Item> &items, bool *tooMany)
{
    // Set in both cases, so the caller can tell an empty list of a file without tags from one
    // refused for its length.
    if (tooMany)
        *tooMany = items.size() > MaxItems;
    if (items.size() > MaxItems)
        return {};
    QList<Summary> out;
    out.reserve(items.size());
    for (const Item &item : items) {
        // The digest covers the whole value with its leading kind letter, so equal content of
        // another kind gives another digest.
        Summary summary{item.key, item.field, item.decoded, ByteDigest::of(item.value), {}};
        // The text is kept for decoded items of a song field alone. The bound is four UTF-8 bytes
        // for each of MaxText characters and one for the kind letter, which mid(1) takes off; a
        // longer value has its digest and no text.
        if (item.field != 0 && item.decoded && item.value.size() <= 4 * MaxText + 1)
            summary.text = QString::fromUtf8(item.value.mid(1)).left(MaxText);
        out << summary;
    }
    return out;
}

} // namespace TagItems
