#include "damagedtags.h"
#include "mediafixture.h"
#include "tagentry.h"

#include "media/audiotagwriter.h"
#include "media/mediainfosource.h"
#include "mediahelper/audiotagcheck.h"
#include "mediahelper/audiotagedit.h"
#include "mediahelper/bytedigest.h"
#include "mediahelper/protocol.h"
#include "mediahelper/tagitems.h"

#include <QScopeGuard>
#include <QtEndian>

#include <cstdio>
#include <cstring>

// The proof of a tag write by the file's bytes: the items of the tags as
// the formats' own rules decode them, every item the entry does not change
// kept (or the file left as it was, with the reason), and a copy that the
// writing helper spoilt refused by the read of a helper that did not
// write it.

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray be32(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

template <typename T> QByteArray littleEndian(T value)
{
    QByteArray out(sizeof(T), '\0');
    qToLittleEndian(value, out.data());
    return out;
}

QByteArray le32(quint32 value)
{
    return littleEndian(value);
}

QByteArray syncsafe(quint32 value)
{
    const char bytes[] = {char((value >> 21) & 0x7f), char((value >> 14) & 0x7f),
                          char((value >> 7) & 0x7f), char(value & 0x7f)};
    return QByteArray(bytes, 4);
}

QByteArray utf16le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray utf16be(const QString &text)
{
    QByteArray out = utf16le(text);
    for (qsizetype i = 0; i + 1 < out.size(); i += 2)
        std::swap(out[i], out[i + 1]);
    return out;
}

// ------------------------------------------------------------------ ID3v2 in front of MP3 audio

QByteArray frame(int version, const QByteArray &id, const QByteArray &data, char format = 0)
{
    return id + (version == 4 ? syncsafe(quint32(data.size())) : be32(quint32(data.size()))) +
           '\0' + format + data;
}

QByteArray id3v2(int version, const QByteArray &frames, char flags = 0)
{
    const QByteArray padding(64, '\0');
    return "ID3" + QByteArray(1, char(version)) + '\0' + flags +
           syncsafe(quint32(frames.size() + padding.size())) + frames + padding;
}

// The fixture's MPEG audio, without its tags.
QByteArray mp3Audio()
{
    const QByteArray file = bytesOf(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")));
    const qsizetype tag = 10 + ((file.at(6) & 0x7f) << 21 | (file.at(7) & 0x7f) << 14 |
                                (file.at(8) & 0x7f) << 7 | (file.at(9) & 0x7f));
    QByteArray audio = file.mid(tag);
    if (audio.size() > 128 && audio.mid(audio.size() - 128).startsWith("TAG"))
        audio.chop(128);
    return audio;
}

QByteArray latin1Text(const QByteArray &text)
{
    return '\0' + text;
}

// An MP3 whose ID3v2 tag holds a title, an artist and the frames given.
QByteArray mp3With(int version, const QByteArray &frames, char flags = 0)
{
    return id3v2(version,
                 frame(version, "TIT2", latin1Text("Alt")) +
                     frame(version, "TPE1", latin1Text("Fixture Artist")) + frames,
                 flags) +
           mp3Audio();
}

// ------------------------------------------------------------------ FLAC

QByteArray pictureBlock(const QByteArray &mime, const QByteArray &description,
                        const QByteArray &data)
{
    return be32(3) + be32(quint32(mime.size())) + mime + be32(quint32(description.size())) +
           description + be32(16) + be32(16) + be32(24) + be32(0) + be32(quint32(data.size())) +
           data;
}

QByteArray someJpeg()
{
    QByteArray jpeg = QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000");
    for (int i = 0; i < 200; ++i)
        jpeg += char(i * 37);
    return jpeg + QByteArray::fromHex("FFD9");
}

// The fixture's FLAC file with further Vorbis comment entries and picture
// blocks.
QByteArray flacWith(const QList<QByteArray> &entries, const QList<QByteArray> &pictures = {})
{
    const QByteArray file = bytesOf(MediaFixture::fixture(QStringLiteral("flac_tags.flac")));
    QList<QPair<int, QByteArray>> blocks;
    qsizetype pos = 4;
    for (bool last = false; !last && pos + 4 <= file.size();) {
        last = uchar(file.at(pos)) & 0x80;
        const int type = uchar(file.at(pos)) & 0x7f;
        const qsizetype length = (uchar(file.at(pos + 1)) << 16) | (uchar(file.at(pos + 2)) << 8) |
                                 uchar(file.at(pos + 3));
        QByteArray block = file.mid(pos + 4, length);
        pos += 4 + length;
        if (type == 4) {
            const quint32 vendor = qFromLittleEndian<quint32>(block.constData());
            const qsizetype countAt = 4 + qsizetype(vendor);
            const quint32 count = qFromLittleEndian<quint32>(block.constData() + countAt);
            block = block.left(countAt) + le32(count + quint32(entries.size())) +
                    block.mid(countAt + 4);
            for (const QByteArray &entry : entries)
                block += le32(quint32(entry.size())) + entry;
        }
        blocks.append({type, block});
    }
    for (const QByteArray &picture : pictures)
        blocks.append({6, picture});
    QByteArray out = "fLaC";
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const QByteArray &block = blocks.at(i).second;
        out += char(blocks.at(i).first | (i + 1 == blocks.size() ? 0x80 : 0));
        out += be32(quint32(block.size())).mid(1);
        out += block;
    }
    return out + file.mid(pos);
}

// ------------------------------------------------------------------ WMA

// The fixture's WMA file with one UTF-16 text of it changed in place, a
// character by another of the same size.
QByteArray wmaWith(const QString &text, const QString &instead)
{
    QByteArray file = bytesOf(MediaFixture::fixture(QStringLiteral("wma_tags.wma")));
    const qsizetype at = file.indexOf(utf16le(text));
    if (at < 0 || text.size() != instead.size())
        return {};
    file.replace(at, text.size() * 2, utf16le(instead));
    return file;
}

// A copy of a fixture in the world's folder, the user's own to write.
QString placedFixture(const MediaFixture &world, const QString &fixture)
{
    const QString path = world.dir.filePath(fixture);
    if (!QFile::copy(MediaFixture::fixture(fixture), path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Items of a proof by their keys and texts.
using KeyTexts = QList<QPair<QByteArray, QString>>;

// The first item of before, not of the fields written, that after does
// not hold with the same value (items of one key compared as a set);
// empty when after holds each.
QByteArray firstItemNotKept(const QList<TagItems::Item> &before, QList<TagItems::Item> after,
                            int written)
{
    for (const TagItems::Item &item : before) {
        if (item.field & written)
            continue;
        const auto same = std::find_if(after.begin(), after.end(), [&](const auto &a) {
            return a.key == item.key && a.value == item.value;
        });
        if (same == after.end())
            return item.key;
        after.erase(same);
    }
    return {};
}

// ------------------------------------------------------------------ beyond the lister's bounds

// A file of head, hole zero bytes (a hole of the file where the file
// system has them) and tail.
bool putSparse(const QString &path, const QByteArray &head, qint64 hole, const QByteArray &tail)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(head) == head.size() && file.seek(head.size() + hole) &&
           file.write(tail) == tail.size();
}

// An ID3v2.3 tag whose last frame, a PRIV, is followed by privBytes zero
// bytes in the file (the hole of putSparse), then its padding, the MPEG
// audio and an ID3v1 tag: head and tail.
QPair<QByteArray, QByteArray> mp3WithPriv(qint64 privBytes, int paddingBytes = 64)
{
    const QByteArray frames = frame(3, "TALB", latin1Text("Fixture Album")) + "PRIV" +
                              be32(quint32(4 + privBytes)) + QByteArray(2, '\0') +
                              QByteArray("own", 4);
    const QByteArray padding(paddingBytes, '\0');
    const QByteArray head = "ID3\x03" + QByteArray(2, '\0') +
                            syncsafe(quint32(frames.size() + privBytes + padding.size())) + frames;
    return {head, padding + mp3Audio() +
                      DamagedTags::id3v1Tag("Fixture Title", "Fixture Artist", "2010")};
}

// The WMA fixture with header extensions nested depth deep as its
// header's first object.
QByteArray wmaWithNestedExtensions(int depth)
{
    const QByteArray file = bytesOf(MediaFixture::fixture(QStringLiteral("wma_tags.wma")));
    const QByteArray id = QByteArray::fromHex("B503BF5F2EA9CF118EE300C00C205365");
    const QByteArray reserved =
        QByteArray::fromHex("11D2D3ABBAA9CF118EE600C00C205365") + littleEndian<quint16>(6);
    QByteArray nest;
    nest.reserve(qsizetype(depth) * 46);
    for (int level = 0; level < depth; ++level) {
        const quint64 size = 46ULL * quint64(depth - level);
        nest += id + littleEndian<quint64>(size) + reserved + le32(quint32(size - 46));
    }
    const quint64 size = qFromLittleEndian<quint64>(file.constData() + 16);
    const quint32 count = qFromLittleEndian<quint32>(file.constData() + 24);
    return file.left(16) + littleEndian<quint64>(size + quint64(nest.size())) + le32(count + 1) +
           file.mid(28, 2) + nest + file.mid(30);
}

// The WAV fixture with count empty chunks behind its last.
QByteArray wavWithChunks(int count)
{
    QByteArray file = bytesOf(MediaFixture::fixture(QStringLiteral("wav_tags.wav")));
    QByteArray chunks;
    for (int i = 0; i < count; ++i)
        chunks += "junk" + le32(0);
    file += chunks;
    return file.left(4) + le32(quint32(file.size() - 8)) + file.mid(8);
}

// The FLAC fixture with count empty padding blocks behind its first block.
QByteArray flacWithPadding(int count)
{
    const QByteArray file = bytesOf(MediaFixture::fixture(QStringLiteral("flac_tags.flac")));
    const qsizetype first =
        8 + ((uchar(file.at(5)) << 16) | (uchar(file.at(6)) << 8) | uchar(file.at(7)));
    QByteArray blocks;
    for (int i = 0; i < count; ++i)
        blocks += QByteArray("\x01\0\0\0", 4);
    return file.left(first) + blocks + file.mid(first);
}

// The Ogg fixture with count empty pages of another stream behind its
// first page.
QByteArray oggWithOtherPages(int count)
{
    const QByteArray file = bytesOf(MediaFixture::fixture(QStringLiteral("ogg_tags.ogg")));
    qsizetype first = 27 + uchar(file.at(26));
    for (int i = 0; i < uchar(file.at(26)); ++i)
        first += uchar(file.at(27 + i));
    const QByteArray page = "OggS" + QByteArray(10, '\0') + le32(0x0bad) + QByteArray(9, '\0');
    QByteArray pages;
    for (int i = 0; i < count; ++i)
        pages += page;
    return file.left(first) + pages + file.mid(first);
}

// An APE tag of count items, the footer saying it has items of them.
QByteArray apeTagOf(int count, quint32 items)
{
    QList<QPair<QByteArray, QByteArray>> all;
    for (int i = 0; i < count; ++i)
        all.append({"K" + QByteArray::number(i), "v"});
    QByteArray tag = DamagedTags::apeTag(all);
    tag.replace(tag.size() - 16, 4, le32(items));
    return tag;
}

// A Lyrics3v2 block of a text.
QByteArray lyrics3v2(const QByteArray &text)
{
    const QByteArray block =
        "LYRICSBEGINLYR" + QByteArray::number(text.size()).rightJustified(5, '0') + text;
    return block + QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200";
}

const TagItems::Item *itemOf(const QList<TagItems::Item> &items, const QByteArray &key)
{
    // The last: the fixture may hold an item of that name already.
    for (qsizetype i = items.size(); i-- > 0;)
        if (items.at(i).key == key)
            return &items.at(i);
    return nullptr;
}

// ------------------------------------------------------------------ a writing helper that errs

const char *const ErringHelperFlag = "--erring-helper";

// Spoils the copy after a write that succeeded, as a save gone wrong in
// the helper would, and tells the write as done.
bool spoil(const QByteArray &mode, const QString &copy, const QString &file, const QString &other)
{
    QByteArray bytes = bytesOf(copy);
    if (mode == "other")
        bytes = bytesOf(other);
    else if (mode == "cut")
        bytes.chop(bytes.size() / 5);
    else if (mode == "zero")
        bytes.replace(bytes.size() / 3, bytes.size() / 3, QByteArray(bytes.size() / 3, '\0'));
    else if (mode == "flip")
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x01);
    else if (mode == "field")
        bytes.replace("Fixture Artist", "Fixture Artisx");
    else if (mode == "nothing")
        bytes = bytesOf(file);
    // In place: the copy stays the file the program made.
    QFile out(copy);
    return out.open(QIODevice::ReadWrite) && out.resize(0) && out.write(bytes) == bytes.size();
}

int erringHelper(const QByteArray &mode, const QString &other)
{
    AudioTagEdit::Edit edit;
    QString filePath;
    char line[8192];
    while (std::fgets(line, sizeof line, stdin)) {
        QByteArray request(line);
        request.chop(request.endsWith('\n') ? 1 : 0);
        AudioTagEdit::Result result;
        AudioTagFields fields;
        if (AudioTagEdit::isCopyRequest(request)) {
            const AudioTagEdit::CopyFile copy = AudioTagEdit::requestedCopy(request);
            if (copy.path.isEmpty()) {
                edit.close();
                continue;
            }
            result = edit.writeCopy(copy);
            if (result.error == AudioTagWriter::NoError && !spoil(mode, copy.path, filePath, other))
                return 1;
        } else if (AudioTagEdit::parseRequest(request, filePath, fields)) {
            result = edit.open(filePath, fields);
        } else {
            return 1;
        }
        const QByteArray answer = AudioTagEdit::answer(result) + ".\n";
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

class tst_TagProof : public QObject
{
    Q_OBJECT

private slots:
    // Each format's items as its own rules decode them: one value however
    // its text is encoded, the bytes of text the rules do not decode.
    void itemsAsTheFormatDecodesThem_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<QByteArray>("value"); // decoded: the text it holds; else its bytes

        const QString cafe = QStringLiteral("Caf\u00e9");
        QTest::newRow("ID3v2.3 ISO-8859-1 text")
            << mp3With(3, frame(3, "TALB", latin1Text("Caf\xe9"))) << QByteArray("ID3v2 TALB")
            << true << cafe.toUtf8();
        QTest::newRow("ID3v2.3 UTF-16 text, big-endian")
            << mp3With(3, frame(3, "TALB", "\x01\xfe\xff" + utf16be(cafe) + QByteArray(2, '\0')))
            << QByteArray("ID3v2 TALB") << true << cafe.toUtf8();
        QTest::newRow("ID3v2.3 UTF-16 text with a damaged byte-order mark")
            << mp3With(3, frame(3, "TALB", "\x01\xff\xfd" + utf16le(cafe) + QByteArray(2, '\0')))
            << QByteArray("ID3v2 TALB") << false
            << QByteArray("\x01\xff\xfd" + utf16le(cafe) + QByteArray(2, '\0'));
        QTest::newRow("ID3v2.3 UTF-8, which only 2.4 knows")
            << mp3With(3, frame(3, "TALB", "\x03" + cafe.toUtf8())) << QByteArray("ID3v2 TALB")
            << false << QByteArray("\x03" + cafe.toUtf8());
        // "\xff\x00\xe9" unsynchronised is "\xff\xe9"; the data length
        // tells the frame's length before.
        QTest::newRow("ID3v2.4 frame unsynchronised, with its data length")
            << mp3With(4, frame(4, "TALB", syncsafe(3) + QByteArray("\x00\xff\x00\xe9", 4), 0x03))
            << QByteArray("ID3v2 TALB") << true << QStringLiteral("\u00ff\u00e9").toUtf8();
        QTest::newRow("ID3v2.2 frame under its 2.4 name")
            << QByteArray("ID3\x02\x00\x00\x00\x00\x00\x0c"
                          "TAL\x00\x00\x06\x00"
                          "Album",
                          22) +
                   mp3Audio()
            << QByteArray("ID3v2 TALB") << true << QByteArray("Album");
        QTest::newRow("Vorbis comment name in small letters")
            << flacWith({"mood=" + cafe.toUtf8()}) << QByteArray("Vorbis MOOD") << true
            << cafe.toUtf8();
        QTest::newRow("Vorbis comment value of ISO-8859-1 bytes")
            << flacWith({"MOOD=Caf\xe9"}) << QByteArray("Vorbis MOOD") << false
            << QByteArray("Caf\xe9");
        QByteArray badBase64 = pictureBlock("image/jpeg", "", someJpeg()).toBase64();
        badBase64[40] = '!';
        QTest::newRow("METADATA_BLOCK_PICTURE with a character that is not base64")
            << flacWith({"METADATA_BLOCK_PICTURE=" + badBase64})
            << QByteArray("Vorbis METADATA_BLOCK_PICTURE") << false << badBase64;
        const QByteArray latinMime = pictureBlock("image/j\xe9pg", "", someJpeg());
        QTest::newRow("FLAC picture whose MIME type is not ASCII")
            << flacWith({}, {latinMime}) << QByteArray("FLAC PICTURE") << false << latinMime;
        QTest::newRow("MP4 track pair")
            << bytesOf(MediaFixture::fixture(QStringLiteral("mp4_aac.m4a")))
            << QByteArray("MP4 trkn") << true << QByteArray("5/9");
        QTest::newRow("ASF text with a NUL inside")
            << wmaWith(QStringLiteral("Classical"), QStringLiteral("Cl\u0000ssical"))
            << QByteArray("ASF WM/Genre") << true << QByteArray("L0S0:Cl\0ssical", 14);
        // A URL with or without its terminator is one URL.
        QTest::newRow("ID3v2.3 WXXX URL with its terminator")
            << mp3With(3, frame(3, "WXXX", latin1Text("Shop") + '\0' + "https://a.example/" + '\0'))
            << QByteArray("ID3v2 WXXX:Shop") << true << QByteArray("https://a.example/");
        QTest::newRow("ID3v2.4 WOAR URL with its terminator")
            << mp3With(4, frame(4, "WOAR", QByteArray("https://b.example/") + '\0'))
            << QByteArray("ID3v2 WOAR") << true << QByteArray("https://b.example/");
        QTest::newRow("ID3v2.3 OWNE: price, date, seller in UTF-16")
            << mp3With(3, frame(3, "OWNE",
                                QByteArray("\x01"
                                           "EUR1.00\0"
                                           "20240105",
                                           17) +
                                    "\xff\xfe" + utf16le(cafe) + QByteArray(2, '\0')))
            << QByteArray("ID3v2 OWNE") << true
            << QByteArray("EUR1.00\0"
                          "20240105\0",
                          17) +
                   cafe.toUtf8();
        // A chapter by its element id and times; its sub-frames are items
        // of their own, decoded as any frame is.
        const QByteArray times = be32(0) + be32(1000) + be32(0xffffffff) + be32(0xffffffff);
        const QByteArray chapter =
            QByteArray("ch0\0", 4) + times +
            frame(3, "TIT2", "\x01\xff\xfe" + utf16le(cafe) + QByteArray(2, '\0'));
        QTest::newRow("ID3v2.3 CHAP by its id and times")
            << mp3With(3, frame(3, "CHAP", chapter)) << QByteArray("ID3v2 CHAP:ch0") << true
            << times.toHex();
        QTest::newRow("ID3v2.3 CHAP sub-frame")
            << mp3With(3, frame(3, "CHAP", chapter)) << QByteArray("ID3v2 CHAP:ch0 TIT2") << true
            << cafe.toUtf8();
        // Of the flags only top-level and ordered are defined.
        QTest::newRow("ID3v2.4 CTOC by flags and children")
            << mp3With(4, frame(4, "CTOC",
                                QByteArray("toc\0\x07\x02"
                                           "ch0\0"
                                           "ch1\0",
                                           14) +
                                    frame(4, "TIT2", latin1Text("Inhalt"))))
            << QByteArray("ID3v2 CTOC:toc") << true << QByteArray("3\0ch0\0ch1", 9);
        QTest::newRow("MP4 gnre as the genre's text")
            << bytesOf(MediaFixture::fixture(QStringLiteral("mp4_gnre.m4a")))
            << QByteArray("MP4 \xc2\xa9gen") << true << QByteArray("Rock");
    }
    void itemsAsTheFormatDecodesThem()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, key);
        QFETCH(bool, decoded);
        QFETCH(QByteArray, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("song"));
        QVERIFY(putBytes(path, file));
        const QList<TagItems::Item> items = TagItems::list(path);
        const TagItems::Item *item = itemOf(items, key);
        QVERIFY2(item, key.constData());
        QCOMPARE(item->decoded, decoded);
        QCOMPARE(item->value.mid(1), value);
    }

    // A file whose tag holds an item TagLib does not read as it stands,
    // written with a new title: it gets the title with that item's bytes
    // and its audio as before, or stays byte for byte as it was, told
    // which item would have been lost.
    void itemTheWriteCannotKeepLeavesTheFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("kept"); // written: these bytes are in the file
        // Refused: the reason the user is told, with the item.
        QTest::addColumn<QString>("refusedOn");

        // The item in words, its tag and key after it.
        const QString undecoded = QStringLiteral("Ein Eintrag enthält Bytes, die nach den Regeln "
                                                 "seines Formats kein gültiger Text sind, und das "
                                                 "Schreiben hätte sie verändert: %1.");
        const QString lost =
            QStringLiteral("Ein Eintrag, den das Schreiben nicht ändern sollte, hätte in der "
                           "Kopie gefehlt oder sich geändert: %1.");
        QTest::newRow("Vorbis comment of ISO-8859-1 bytes")
            << flacWith({"COMMENT=Caf\xe9"}) << QStringLiteral("flac") << QByteArray()
            << undecoded.arg(QStringLiteral("der Kommentar (Vorbis COMMENT)"));
        QByteArray badBase64 = pictureBlock("image/jpeg", "", someJpeg()).toBase64();
        badBase64[40] = '!';
        QTest::newRow("METADATA_BLOCK_PICTURE with a character that is not base64")
            << flacWith({"METADATA_BLOCK_PICTURE=" + badBase64}) << QStringLiteral("flac")
            << QByteArray()
            << undecoded.arg(QStringLiteral("das Bild (Vorbis METADATA_BLOCK_PICTURE)"));
        const QByteArray latinMime = pictureBlock("image/j\xe9pg", "", someJpeg());
        QTest::newRow("FLAC picture whose MIME type is not ASCII")
            << flacWith({}, {latinMime}) << QStringLiteral("flac") << QByteArray()
            << undecoded.arg(QStringLiteral("das Bild (FLAC PICTURE)"));
        QTest::newRow("ID3v2.3 UTF-16 text with a damaged byte-order mark")
            << mp3With(3, frame(3, "TALB",
                                "\x01\xff\xfd" + utf16le(QStringLiteral("Album")) +
                                    QByteArray(2, '\0')))
            << QStringLiteral("mp3") << QByteArray()
            << undecoded.arg(QStringLiteral("der Eintrag „ID3v2 TALB“"));
        // Read as the format reads it, the MIME type up to the first NUL,
        // the picture keeps its bytes.
        const QByteArray shifted = QByteArray("\0image/jpeg\x03"
                                              "Cover",
                                              17) +
                                   someJpeg();
        QTest::newRow("ID3v2.4 APIC whose MIME type has no end")
            << mp3With(4, frame(4, "APIC", shifted)) << QStringLiteral("mp3") << shifted
            << QString();
        QTest::newRow("ASF text with a NUL inside")
            << wmaWith(QStringLiteral("Classical"), QStringLiteral("Cl\u0000ssical"))
            << QStringLiteral("wma") << QByteArray()
            << lost.arg(QStringLiteral("das Genre (ASF WM/Genre)"));
        QTest::newRow("ASF attribute with a NUL in its name")
            << wmaWith(QStringLiteral("WM/EncodingSettings"),
                       QStringLiteral("WM/Encoding\u0000ettings"))
            << QStringLiteral("wma") << QByteArray()
            << lost.arg(QStringLiteral("der Eintrag „ASF WM/Encoding?ettings“"));
    }
    void itemTheWriteCannotKeepLeavesTheFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, kept);
        QFETCH(QString, refusedOn);
        QVERIFY(!file.isEmpty());
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("song.") + suffix);
        QVERIFY(putBytes(path, file));
        const AudioTagCheck::Payload audio = AudioTagCheck::audioPayload(path);
        QVERIFY(audio.found);
        const QList<TagItems::Item> items = TagItems::list(path);
        AudioTagFields fields = entryOf(path);
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        const bool written = writer.write(path, fields);
        if (refusedOn.isEmpty()) {
            QVERIFY2(written, qPrintable(writer.lastErrorText()));
            const QByteArray now = bytesOf(path);
            QVERIFY(now.contains(kept));
            QVERIFY(AudioTagCheck::audioPayload(path) == audio);
            QCOMPARE(entryOf(path).title, fields.title);
            // Every other item as it was.
            QCOMPARE(firstItemNotKept(items, TagItems::list(path), TagItems::Title), QByteArray());
        } else {
            QVERIFY2(!written, "told as written");
            QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::ItemNotKept);
            QVERIFY2(writer.lastErrorText().contains(refusedOn),
                     qPrintable(writer.lastErrorText()));
            QCOMPARE(bytesOf(path), file);
        }
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Ordinary files of other writers, whose items TagLib's save renders
    // anew (a URL without its terminator, a chapter's sub-frames, a genre
    // index as its text): a new title is written, and every other item
    // keeps its value as its format means it, the audio its bytes.
    void ordinaryFileTakesANewTitleKeepingEveryItem_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("item"); // one of the items that must stay
        QTest::newRow("ID3v2.3 of mutagen: URLs, OWNE, chapters")
            << QStringLiteral("mp3_links_v23.mp3") << QByteArray("ID3v2 CHAP:ch1 TIT2");
        QTest::newRow("ID3v2.4 of mutagen: URLs, OWNE, chapters")
            << QStringLiteral("mp3_links_v24.mp3") << QByteArray("ID3v2 WXXX:Shop");
        QTest::newRow("chapters of ffmpeg")
            << QStringLiteral("mp3_chapters_ffmpeg.mp3") << QByteArray("ID3v2 CTOC:toc");
        QTest::newRow("MP4 genre index")
            << QStringLiteral("mp4_gnre.m4a") << QByteArray("MP4 \xc2\xa9gen");
    }
    void ordinaryFileTakesANewTitleKeepingEveryItem()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, item);
        MediaFixture world;
        const QString path = placedFixture(world, fixture);
        QVERIFY(!path.isEmpty());
        const QList<TagItems::Item> items = TagItems::list(path);
        QVERIFY(itemOf(items, item));
        const AudioTagCheck::Payload audio = AudioTagCheck::audioPayload(path);
        QVERIFY(audio.found);
        // Another reader's view: the title new, the rest as before.
        QMap<QString, QString> expected = MediaFixture::probe(path);
        AudioTagFields fields = entryOf(path);
        fields.title = QStringLiteral("Neuer Titel");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(entryOf(path).title, fields.title);
        QCOMPARE(firstItemNotKept(items, TagItems::list(path), TagItems::Title), QByteArray());
        QVERIFY(AudioTagCheck::audioPayload(path) == audio);
        expected.insert(QStringLiteral("title"), fields.title);
        QCOMPARE(MediaFixture::probe(path), expected);
    }

    // A field written holds its new value in every item of the file that
    // carries it, as another reader sees it: in each tag of an MP3 or a
    // FLAC file of several, in a WAV file's id3 chunk and INFO list (the
    // track in ITRK too, which TagLib does not write); of a
    // WMA file the attributes older writers set beside the standard ones,
    // which TagLib does not write either, go.
    void newValueInEveryItemOfTheField_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("field"); // as ffprobe names it
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArrayList>("holding");
        QTest::addColumn<QByteArrayList>("gone");
        const QString wav = QStringLiteral("wav_id3_info.wav");
        const QString wma = QStringLiteral("wma_old_attributes.wma");
        QTest::newRow("WAV track") << wav << QStringLiteral("track") << QStringLiteral("5")
                                   << QByteArrayList{"INFO ITRK", "ID3v2 TRCK"} << QByteArrayList{};
        QTest::newRow("WAV title")
            << wav << QStringLiteral("title") << QStringLiteral("Caf\u00e9 \u6f22\u5b57")
            << QByteArrayList{"INFO INAM", "ID3v2 TIT2"} << QByteArrayList{};
        QTest::newRow("MP3 title in ID3v2, APE and ID3v1")
            << QStringLiteral("mp3_three_tags.mp3") << QStringLiteral("title")
            << QStringLiteral("Neuer Titel")
            << QByteArrayList{"ID3v2 TIT2", "APE TITLE", "ID3v1 title"} << QByteArrayList{};
        // A genre of ID3v1's list stands in all three; one it lacks in the
        // two that hold text, ID3v1 keeping none.
        QTest::newRow("MP3 genre of ID3v1's list")
            << QStringLiteral("mp3_three_tags.mp3") << QStringLiteral("genre")
            << QStringLiteral("Neue Deutsche Welle")
            << QByteArrayList{"ID3v2 TCON", "APE GENRE", "ID3v1 genre"} << QByteArrayList{};
        QTest::newRow("MP3 genre ID3v1 lacks")
            << QStringLiteral("mp3_three_tags.mp3") << QStringLiteral("genre")
            << QStringLiteral("Deutschrock") << QByteArrayList{"ID3v2 TCON", "APE GENRE"}
            << QByteArrayList{};
        QTest::newRow("FLAC title in Vorbis comments and ID3v2")
            << QStringLiteral("flac_id3.flac") << QStringLiteral("title")
            << QStringLiteral("Neuer Titel") << QByteArrayList{"Vorbis TITLE", "ID3v2 TIT2"}
            << QByteArrayList{};
        // AIFF's own text chunk, which TagLib's save does not write.
        QTest::newRow("AIFF title in its NAME chunk and ID3v2")
            << QStringLiteral("aiff_name_id3.aiff") << QStringLiteral("title")
            << QStringLiteral("Caf\u00e9 \u6f22\u5b57") << QByteArrayList{"AIFF NAME", "ID3v2 TIT2"}
            << QByteArrayList{};
        QTest::newRow("WMA track")
            << wma << QStringLiteral("track") << QStringLiteral("5")
            << QByteArrayList{"ASF WM/TrackNumber"} << QByteArrayList{"ASF WM/Track"};
        QTest::newRow("WMA genre")
            << wma << QStringLiteral("genre") << QStringLiteral("Jazz")
            << QByteArrayList{"ASF WM/Genre"} << QByteArrayList{"ASF WM/GenreID"};
    }
    void newValueInEveryItemOfTheField()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QByteArrayList, holding);
        QFETCH(QByteArrayList, gone);
        MediaFixture world;
        const QString path = placedFixture(world, fixture);
        QVERIFY(!path.isEmpty());
        for (const QByteArray &key : gone)
            QVERIFY2(itemOf(TagItems::list(path), key), key.constData());
        AudioTagFields fields = entryOf(path);
        (field == QLatin1String("track")   ? fields.track
         : field == QLatin1String("genre") ? fields.genre
                                           : fields.title) = value;
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(MediaFixture::probe(path).value(field), value);
        const QList<TagItems::Item> items = TagItems::list(path);
        for (const QByteArray &key : holding) {
            const TagItems::Item *item = itemOf(items, key);
            QVERIFY2(item, key.constData());
            // An ASF value after its language and stream ("L0S0:").
            QString held = QString::fromUtf8(item->value.mid(1));
            if (key.startsWith("ASF "))
                held = held.section(QLatin1Char(':'), 1);
            QCOMPARE(held, value);
        }
        for (const QByteArray &key : gone)
            QVERIFY2(!itemOf(items, key), key.constData());
    }

    // The check of a written field: each item that carries it holds the
    // new value, not just one of them; an ID3v1 item as much as ID3v1
    // holds of it.
    void everyItemOfAWrittenFieldHoldsIt_data()
    {
        QTest::addColumn<KeyTexts>("items");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("unwritten");
        QTest::newRow("every tag new") << KeyTexts{{"ID3v2 TIT2", "Neu"}, {"APE TITLE", "Neu"}}
                                       << QStringLiteral("Neu") << QString();
        QTest::newRow("a second tag old") << KeyTexts{{"ID3v2 TIT2", "Neu"}, {"APE TITLE", "Alt"}}
                                          << QStringLiteral("Neu") << QStringLiteral("title");
        QTest::newRow("a second item of one tag old")
            << KeyTexts{{"INFO INAM", "Neu"}, {"INFO INAM", "Alt"}} << QStringLiteral("Neu")
            << QStringLiteral("title");
        const QString longTitle = QStringLiteral("Ein Titel, der länger ist als dreißig Zeichen");
        QTest::newRow("ID3v1 holding the first 30 characters")
            << KeyTexts{{"ID3v2 TIT2", longTitle}, {"ID3v1 title", longTitle.left(30).trimmed()}}
            << longTitle << QString();
        QTest::newRow("ID3v1 empty of a text beyond Latin-1")
            << KeyTexts{{"ID3v2 TIT2", QStringLiteral("\u6f22\u5b57")}, {"ID3v1 title", QString()}}
            << QStringLiteral("\u6f22\u5b57") << QString();
        QTest::newRow("ID3v1 old") << KeyTexts{{"ID3v2 TIT2", "Neu"}, {"ID3v1 title", "Alt"}}
                                   << QStringLiteral("Neu") << QStringLiteral("title");
    }
    void everyItemOfAWrittenFieldHoldsIt()
    {
        QFETCH(KeyTexts, items);
        QFETCH(QString, title);
        QFETCH(QString, unwritten);
        TagItems::Proof copy;
        for (const auto &[key, text] : items)
            copy.items << TagItems::Summary{key, TagItems::Title, true, QByteArray(), text};
        AudioTagFields fields;
        fields.title = title;
        QCOMPARE(TagItems::firstUnwritten(copy, TagItems::Title, fields), unwritten);
    }

    // Files beyond the lister's bounds: a tag larger than it reads, walks
    // and nestings longer than it goes, more items than a proof takes. The
    // listing ends there and tells so; within the bounds every tag is
    // listed (an APE tag in front of a Lyrics3v2 block too).
    void listingWithinItsBounds_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("hole"); // zero bytes behind head
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("unlisted"); // in the reason told; empty: all listed
        QTest::addColumn<QByteArray>("key");   // an item listed
        QTest::addColumn<bool>("capped");      // stopped at one item over the cap

        const auto [privHead, privTail] = mp3WithPriv(TagItems::MaxTagBytes + (1 << 20));
        QTest::newRow("ID3v2 tag over the bound, an ID3v1 tag behind")
            << privHead << TagItems::MaxTagBytes + (1 << 20) << privTail
            << QStringLiteral("ID3v2 tag of") << QByteArray() << false;
        const auto [smallHead, smallTail] = mp3WithPriv(1 << 20);
        QTest::newRow("ID3v2 tag within the bound")
            << smallHead << qint64(1 << 20) << smallTail << QString() << QByteArray("ID3v2 TALB")
            << false;
        QTest::newRow("APE tag in front of Lyrics3v2")
            << mp3Audio() + DamagedTags::apeTag({{"Title", "Ape Title"}}) +
                   lyrics3v2("Ein Liedtext") +
                   DamagedTags::id3v1Tag("Fixture Title", "Fixture Artist", "2010")
            << qint64(0) << QByteArray() << QString() << QByteArray("APE TITLE") << false;
        QTest::newRow("WMA header extensions nested 50,000 deep")
            << wmaWithNestedExtensions(50000) << qint64(0) << QByteArray()
            << QStringLiteral("ASF header extensions: nested deeper") << QByteArray() << false;
        QTest::newRow("WAV of 70,000 chunks")
            << wavWithChunks(70000) << qint64(0) << QByteArray() << QStringLiteral("RIFF chunks")
            << QByteArray() << false;
        // TagLib's walk ends at the first chunk of a name that is none.
        QTest::newRow("WAV with 64 MiB of zeros behind its chunks")
            << bytesOf(MediaFixture::fixture(QStringLiteral("wav_tags.wav"))) << qint64(64 << 20)
            << QByteArray() << QString() << QByteArray("INFO INAM") << false;
        QTest::newRow("FLAC of 70,000 blocks")
            << flacWithPadding(70000) << qint64(0) << QByteArray() << QStringLiteral("FLAC blocks")
            << QByteArray() << false;
        QTest::newRow("MP4 of 70,000 boxes in front of moov")
            << HostileAudio::mp4With(
                   MediaFixture::fixture(QStringLiteral("mp4_aac.m4a")),
                   [] {
                       QByteArray boxes;
                       for (int i = 0; i < 70000; ++i)
                           boxes += be32(8) + "free";
                       return boxes;
                   }(),
                   false)
            << qint64(0) << QByteArray() << QStringLiteral("MP4 boxes") << QByteArray() << false;
        QTest::newRow("Ogg of 70,000 pages of another stream")
            << oggWithOtherPages(70000) << qint64(0) << QByteArray() << QStringLiteral("Ogg pages")
            << QByteArray() << false;
        QByteArray smallFrames;
        for (int i = 0; i < 5000; ++i)
            smallFrames += "PRIV" + be32(1) + QByteArray(3, '\0');
        QTest::newRow("ID3v2 of 5,000 frames") << mp3With(3, smallFrames) << qint64(0)
                                               << QByteArray() << QString() << QByteArray() << true;
        QList<QByteArray> entries;
        for (int i = 0; i < 5000; ++i)
            entries << "X=" + QByteArray::number(i);
        QByteArray vorbis = flacWith(entries);
        QTest::newRow("Vorbis comment of 5,000 entries")
            << vorbis << qint64(0) << QByteArray() << QString() << QByteArray() << true;
        QTest::newRow("APE tag whose count says 2^32 - 1")
            << mp3Audio() + apeTagOf(5000, 0xffffffffu) << qint64(0) << QByteArray() << QString()
            << QByteArray() << true;
    }
    void listingWithinItsBounds()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, hole);
        QFETCH(QByteArray, tail);
        QFETCH(QString, unlisted);
        QFETCH(QByteArray, key);
        QFETCH(bool, capped);
        QVERIFY(!head.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("song"));
        QVERIFY(putSparse(path, head, hole, tail));
        QString why;
        const QList<TagItems::Item> items = TagItems::list(path, &why);
        QVERIFY2(unlisted.isEmpty() ? why.isEmpty() : why.contains(unlisted), qPrintable(why));
        if (!key.isEmpty())
            QVERIFY2(itemOf(items, key), key.constData());
        bool tooMany = false;
        TagItems::summaries(items, &tooMany);
        QCOMPARE(tooMany, capped);
        QVERIFY(items.size() <= TagItems::MaxItems + 1);
    }

    // A file the lister cannot take whole is left as it was, told why,
    // rather than written with the items it did not see unproven.
    void tagBytesNotListedRefuseTheWrite_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("hole");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("reason");
        const auto [head, tail] = mp3WithPriv(TagItems::MaxTagBytes + (1 << 20));
        QTest::newRow("ID3v2 tag over the bound, an ID3v1 tag behind")
            << head << TagItems::MaxTagBytes + (1 << 20) << tail << QStringLiteral("mp3")
            << QStringLiteral("ID3v2 tag of");
        // Within the bound, with no padding to take the new title: TagLib's
        // save grows it past the bound, and the copy's read tells so.
        const qint64 near = TagItems::MaxTagBytes - 200;
        const auto [nearHead, nearTail] = mp3WithPriv(near, 0);
        QTest::newRow("ID3v2 tag the write grows over the bound")
            << nearHead << near << nearTail << QStringLiteral("mp3")
            << QStringLiteral("not listed in the copy: ID3v2 tag of");
        QTest::newRow("WMA header extensions nested 50,000 deep")
            << wmaWithNestedExtensions(50000) << qint64(0) << QByteArray() << QStringLiteral("wma")
            << QStringLiteral("nested deeper");
        QTest::newRow("WAV of 70,000 chunks")
            << wavWithChunks(70000) << qint64(0) << QByteArray() << QStringLiteral("wav")
            << QStringLiteral("RIFF chunks");
    }
    void tagBytesNotListedRefuseTheWrite()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, hole);
        QFETCH(QByteArray, tail);
        QFETCH(QString, suffix);
        QFETCH(QString, reason);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("song.") + suffix);
        QVERIFY(putSparse(path, head, hole, tail));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = ByteDigest::of(bytesOf(path));
        AudioTagFields fields = entryOf(path);
        fields.title = QStringLiteral("Neuer Titel");
        AudioTagWriter writer;
        QVERIFY2(!writer.write(path, fields), "told as written");
        QCOMPARE(int(writer.lastErrorNumber()), int(AudioTagWriter::TagNotWhole));
        QVERIFY2(writer.lastErrorDetail().contains(reason), qPrintable(writer.lastErrorDetail()));
        QCOMPARE(ByteDigest::of(bytesOf(path)), before);
    }

    // A writing helper that hands back a copy spoilt after its own checks
    // passed: the read of a helper that did not write it refuses each, and
    // the file stays byte for byte as it was.
    void spoiltCopyOfTheWritingHelperIsRefused_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("told");
        const QString audio = QStringLiteral("Audiodaten");
        QTest::newRow("another file's bytes")
            << QByteArray("other") << int(AudioTagWriter::AudioNotKept) << audio;
        QTest::newRow("cut by a fifth")
            << QByteArray("cut") << int(AudioTagWriter::AudioNotKept) << audio;
        QTest::newRow("a third zeroed")
            << QByteArray("zero") << int(AudioTagWriter::AudioNotKept) << audio;
        QTest::newRow("one audio byte flipped")
            << QByteArray("flip") << int(AudioTagWriter::AudioNotKept) << audio;
        QTest::newRow("a field the user did not change changed")
            << QByteArray("field") << int(AudioTagWriter::ItemNotKept)
            << QStringLiteral("ID3v2 TPE1");
        QTest::newRow("nothing written")
            << QByteArray("nothing") << int(AudioTagWriter::CheckFailed) << QStringLiteral("Titel");
    }
    void spoiltCopyOfTheWritingHelperIsRefused()
    {
        QFETCH(QByteArray, mode);
        QFETCH(int, error);
        QFETCH(QString, told);
        MediaFixture world;
        const QDir music(world.dir.filePath(QStringLiteral("music")));
        QVERIFY(QDir().mkpath(music.path()));
        const QString path = music.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Another song of the user's, of the same size.
        const QString other = world.dir.filePath(QStringLiteral("other.mp3"));
        QByteArray otherBytes = bytesOf(path);
        otherBytes.replace(otherBytes.size() / 2, 64, QByteArray(64, 'x'));
        QVERIFY(putBytes(other, otherBytes));
        const QByteArray before = bytesOf(path);
        AudioTagFields fields = entryOf(path);
        fields.title = QStringLiteral("Neu");
        MediaInfoHelper::setShared(std::make_shared<MediaInfoHelper>(
            QCoreApplication::applicationFilePath(),
            QStringList{QString::fromLatin1(ErringHelperFlag), QString::fromLatin1(mode), other}));
        const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
        AudioTagWriter writer;
        QVERIFY2(!writer.write(path, fields), "told as written");
        QCOMPARE(int(writer.lastErrorNumber()), error);
        QVERIFY2(writer.lastErrorText().startsWith(path + QStringLiteral(": ")) &&
                     writer.lastErrorText().contains(told),
                 qPrintable(writer.lastErrorText()));
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(music.entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
    }

    // The same writing helper, erring in nothing: its copy is taken, so
    // the refusals above are the proof's and not the helper's.
    void copyOfAHelperThatErrsInNothingIsTaken()
    {
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        AudioTagFields fields = entryOf(path);
        fields.title = QStringLiteral("Neu");
        MediaInfoHelper::setShared(std::make_shared<MediaInfoHelper>(
            QCoreApplication::applicationFilePath(),
            QStringList{QString::fromLatin1(ErringHelperFlag), QStringLiteral("none"), path}));
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        MediaInfoHelper::setShared(nullptr);
        const AudioTagFields read = entryOf(path);
        QCOMPARE(read.title, fields.title);
        QCOMPARE(read.artist, fields.artist);
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], ErringHelperFlag) == 0) {
        QCoreApplication app(argc, argv);
        return erringHelper(QByteArray(argv[2]), QFile::decodeName(argv[3]));
    }
    QCoreApplication app(argc, argv);
    tst_TagProof test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tagproof.moc"
