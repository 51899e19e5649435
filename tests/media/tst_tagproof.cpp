#include "mediafixture.h"
#include "tagentry.h"

#include "mediahelper/audiotagcheck.h"
#include "mediahelper/audiotagedit.h"
#include "mediahelper/protocol.h"
#include "media/audiotagwriter.h"
#include "media/mediainfosource.h"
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

QByteArray le32(quint32 value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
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
            QList<TagItems::Item> after = TagItems::list(path);
            for (const TagItems::Item &item : std::as_const(items)) {
                if (item.field == TagItems::Title)
                    continue;
                const auto same = std::find_if(after.begin(), after.end(), [&](const auto &a) {
                    return a.key == item.key && a.value == item.value;
                });
                QVERIFY2(same != after.end(), item.key.constData());
                after.erase(same);
            }
        } else {
            QVERIFY2(!written, "told as written");
            QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::ItemNotKept);
            QVERIFY2(writer.lastErrorText().contains(refusedOn),
                     qPrintable(writer.lastErrorText()));
            QCOMPARE(bytesOf(path), file);
        }
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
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
