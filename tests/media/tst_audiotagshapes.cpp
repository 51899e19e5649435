#include "damagedtags.h"
#include "mediafixture.h"
#include "support/englishtables.h"
#include "tagentry.h"

#include "media/audiotagwriter.h"
#include "platform/services.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QtEndian>

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>

using namespace DamagedTags;

namespace {

// The MPEG frames of the ID3v1-tagged fixture, without its tag.
QByteArray plainFrames()
{
    return mpegFrames(MediaFixture::fixture(QStringLiteral("mp3_id3v1.mp3")));
}

// An ID3v2 tag of the frames whose padding holds junk a writer left,
// after zeros zero bytes (none: directly behind the last frame, where
// TagLib's parse ends as at a zero byte): no frame stands in it.
QByteArray tagWithJunkInItsPadding(int version, const QByteArray &frames, int zeros = 24)
{
    const QByteArray padding = QByteArray(zeros, '\0') + QByteArray::fromHex("13a77f2e0091c4") +
                               "old bytes" + QByteArray(40, '\0');
    return QByteArray("ID3") + char(version) + '\0' + '\0' +
           syncSafe(quint32(frames.size() + padding.size())) + frames + padding;
}

// The frames a collection's file holds, the title first.
QByteArray framesOf(int version)
{
    return textFrame(version, "TIT2", "Alter Titel") + commonFrames(version);
}

// An ID3v2.4 frame of a text whose data-length indicator states length.
QByteArray frameWithDataLength(const QByteArray &id, const QByteArray &text, quint32 length)
{
    const QByteArray content = syncSafe(length) + '\0' + text;
    return id + syncSafe(quint32(content.size())) + '\0' + char(0x01) + content;
}

// The fixture's FLAC file with bytes between its metadata and its first
// frame, as a tagger that wrote shorter metadata over longer leaves them.
QByteArray flacWithOldMetadataBehind()
{
    const FlacBlocks flac =
        flacBlocks(readAll(MediaFixture::fixture(QStringLiteral("flac_tags.flac"))));
    const QByteArray whole = flacFile(flac);
    const QByteArray old =
        vorbisComment({"TITLE=Ein alter Titel", "ARTIST=Ein alter Interpret", "COMMENT=alt"});
    return whole.left(whole.size() - flac.audio.size()) + old + flac.audio;
}

// The boxes at the top of an MP4 file: type and bytes (with its header).
QList<QPair<QByteArray, QByteArray>> topBoxes(const QByteArray &mp4)
{
    QList<QPair<QByteArray, QByteArray>> boxes;
    for (qsizetype pos = 0; pos + 8 <= mp4.size();) {
        const quint32 size = qFromBigEndian<quint32>(mp4.constData() + pos);
        if (size < 8)
            return {};
        boxes.append({mp4.mid(pos + 4, 4), mp4.mid(pos, size)});
        pos += size;
    }
    return boxes;
}

// The fixture's M4A file with the size of the box of the given type (on
// the path moov, udta) off by error.
QByteArray mp4WithWrongSize(const QByteArray &type, int error)
{
    QByteArray mp4 = readAll(MediaFixture::fixture(QStringLiteral("mp4_aac.m4a")));
    const qsizetype moov = mp4.indexOf("moov") - 4;
    const qsizetype at = type == "moov" ? moov : mp4.indexOf(type, moov) - 4;
    if (moov < 0 || at < moov)
        return {};
    qToBigEndian<quint32>(quint32(int(qFromBigEndian<quint32>(mp4.constData() + at)) + error),
                          mp4.data() + at);
    return mp4;
}

// The fixture's M4A file without its media data: the tag is its last box.
QByteArray mp4WithItsTagLast()
{
    QByteArray out;
    for (const auto &[type, bytes] :
         topBoxes(readAll(MediaFixture::fixture(QStringLiteral("mp4_aac.m4a")))))
        if (type != "mdat")
            out += bytes;
    return out;
}

// A Monkey's Audio stream (version 3.99) of one second, its frame data
// made up: TagLib reads its length from the header alone.
QByteArray monkeysAudio()
{
    QByteArray data;
    for (int i = 0; i < 1200; ++i)
        data += char((i * 73 + 11) & 0xff);
    QByteArray out = QByteArray("MAC ") + char(0x96) + char(0x0f) + QByteArray(2, '\0');
    out += le32(52) + le32(24) + le32(0) + le32(0) + le32(quint32(data.size())) + le32(0) +
           le32(0) + QByteArray(16, '\0');
    QByteArray header(24, '\0');
    qToLittleEndian<quint16>(2000, header.data());
    qToLittleEndian<quint32>(73728, header.data() + 4);
    qToLittleEndian<quint32>(44100, header.data() + 8);
    qToLittleEndian<quint32>(1, header.data() + 12);
    qToLittleEndian<quint16>(16, header.data() + 16);
    qToLittleEndian<quint16>(2, header.data() + 18);
    qToLittleEndian<quint32>(44100, header.data() + 20);
    return out + header + data;
}

// A True Audio file as ffmpeg makes it, with an APE tag at its end that
// holds the title; empty when ffmpeg fails.
QByteArray trueAudioOfFfmpeg(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("made.tta"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                  MediaFixture::fixture(QStringLiteral("flac_tags.flac")),
                  QStringLiteral("-map_metadata"), QStringLiteral("-1"), QStringLiteral("-c:a"),
                  QStringLiteral("tta"), QStringLiteral("-metadata"),
                  QStringLiteral("title=Alter Titel"), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return readAll(path);
}

// A WAV file as a program writing to a pipe leaves it: the RIFF and data
// sizes 0xFFFFFFFF, as it could not go back to fill them in.
QByteArray wavOfAPipe()
{
    QByteArray wav = readAll(MediaFixture::fixture(QStringLiteral("wav_tags.wav")));
    qToLittleEndian<quint32>(0xffffffffu, wav.data() + 4);
    const qsizetype data = wav.indexOf("data", 12);
    if (data < 0)
        return {};
    qToLittleEndian<quint32>(0xffffffffu, wav.data() + data + 4);
    return wav;
}

} // namespace

// Tag writes into files of the shapes collections hold that a write could
// mistake for damage or leave with two tags that disagree: each file gets
// its new field in every tag a reader takes it from, every other field and
// its audio as before (as independent readers, ffprobe and ffmpeg, see
// them), or stays byte for byte with the real reason told; a write of what
// the catalogue read from a file changes nothing.
class tst_AudioTagShapes : public QObject
{
    Q_OBJECT

private:
    // The MD5 of a file's decoded audio, as ffmpeg decodes it.
    static QByteArray decodedAudio(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                 QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-f"),
                 QStringLiteral("md5"), QStringLiteral("-")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return p.readAllStandardOutput().trimmed();
    }

    static QString text(const TagLib::String &value)
    {
        return QString::fromStdString(value.to8Bit(true));
    }

    // The titles and years of each tag an MP3 or APE file holds, tag by
    // tag ("ID3v1 2010"), as TagLib reads each of them.
    static QStringList titlesAndYears(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        QStringList found;
        const auto add = [&found](const char *kind, TagLib::Tag *tag) {
            if (tag && !tag->isEmpty())
                found << QStringLiteral("%1 %2 %3")
                             .arg(QLatin1String(kind), text(tag->title()))
                             .arg(tag->year());
        };
        if (path.endsWith(QLatin1String(".mp3"))) {
            TagLib::MPEG::File mpeg(name.constData(), false);
            add("ID3v2", mpeg.ID3v2Tag(false));
            add("APE", mpeg.APETag(false));
            add("ID3v1", mpeg.ID3v1Tag(false));
        }
        return found;
    }

    static QString copiesBeside(const QString &path)
    {
        return QDir(QFileInfo(path).absolutePath())
            .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
            .join(QLatin1Char(','));
    }

    // A refused write, in German and in English: false, the error, the
    // reason after the file's name, the file byte for byte, no copy.
    static void checkRefused(const QString &path, const AudioTagFields &fields, int error,
                             const QString &german, const QString &english)
    {
        const QByteArray before = readAll(path);
        for (const bool inEnglish : {false, true}) {
            EnglishTables tables(QStringLiteral("media"));
            const SpeakEnglish language(tables, inEnglish);
            AudioTagWriter writer;
            QVERIFY2(!writer.write(path, fields), "written");
            QCOMPARE(int(writer.lastErrorNumber()), error);
            const QString told = writer.lastErrorText();
            QVERIFY2(told.startsWith(path + QStringLiteral(": ")), qPrintable(told));
            QVERIFY2(told.contains(inEnglish ? english : german), qPrintable(told));
            QVERIFY(readAll(path) == before);
        }
        QCOMPARE(copiesBeside(path), QString());
    }

    static QString place(const MediaFixture &world, const QString &suffix, const QByteArray &bytes)
    {
        const QString path = world.dir.filePath(QStringLiteral("song.") + suffix);
        if (!HostileAudio::writeAll(path, bytes))
            return {};
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

private Q_SLOTS:
    // Files whose tags or audio stand in shapes that hold nothing a write
    // would lose: junk a writer left in an ID3v2 tag's padding or between a
    // FLAC file's metadata and its first frame, an APE tag behind a last
    // MPEG frame cut short, an M4A file whose tag is its last box, two tags
    // of an MP3 that both hold the year. The field changed is in every tag
    // that held it; every other field and the decoded audio are as before.
    void writtenWhereNothingIsLost_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("field"); // "title" or "year"
        const QByteArray frames = plainFrames();
        const QByteArray shortLast = frames.left(frames.size() - 100);
        const QByteArray ape = apeTag({{"Title", "Alter Titel"},
                                       {"Artist", "Fixture Artist"},
                                       {"Album", "Fixture Album"},
                                       {"Comment", "Ein Kommentar, lang genug, dass der Tag "
                                                   "weiter reicht als der letzte Frame"},
                                       {"Track", "3/12"}});
        QTest::newRow("ID3v2.3, junk in its padding")
            << "mp3" << tagWithJunkInItsPadding(3, framesOf(3)) + frames << "title";
        QTest::newRow("ID3v2.4, junk in its padding")
            << "mp3" << tagWithJunkInItsPadding(4, framesOf(4)) + frames << "title";
        QTest::newRow("ID3v2.3, junk directly behind its last frame")
            << "mp3" << tagWithJunkInItsPadding(3, framesOf(3), 0) + frames << "title";
        QTest::newRow("ID3v2.4, junk directly behind its last frame")
            << "mp3" << tagWithJunkInItsPadding(4, framesOf(4), 0) + frames << "title";
        QTest::newRow("ID3v2.3, an empty last frame")
            << "mp3" << id3Tag(3, framesOf(3) + id3Frame(3, "TENC", QByteArray())) + frames
            << "title";
        QTest::newRow("FLAC, old metadata in front of the first frame")
            << "flac" << flacWithOldMetadataBehind() << "title";
        QTest::newRow("APE tag behind a short last frame") << "mp3" << shortLast + ape << "title";
        QTest::newRow("APE and ID3v1 tags behind a short last frame")
            << "mp3" << shortLast + ape + id3v1Tag("Alter Titel", "Fixture Artist", "2010")
            << "title";
        QTest::newRow("ID3v2 tag, then a short last frame and an APE tag")
            << "mp3" << id3Tag(4, framesOf(4)) + shortLast + ape << "title";
        QTest::newRow("M4A, its tag the last box") << "m4a" << mp4WithItsTagLast() << "title";
        QTest::newRow("ID3v2.4 and ID3v1, a new year")
            << "mp3"
            << id3Tag(4, framesOf(4)) + frames + id3v1Tag("Alter Titel", "Fixture Artist", "2010")
            << "year";
        // Some writers put the year of an ID3v2.4 tag into a TYER frame,
        // which TagLib reads beside the TDRC frame it writes.
        QTest::newRow("ID3v2.4 of a TYER frame, and ID3v1, a new year")
            << "mp3"
            << id3Tag(4, textFrame(4, "TIT2", "Alter Titel") + textFrame(4, "TYER", "2010") +
                             textFrame(4, "TPE1", "Fixture Artist")) +
                   frames + id3v1Tag("Alter Titel", "Fixture Artist", "2010")
            << "year";
        QTest::newRow("ID3v2.3 and ID3v1, a new year")
            << "mp3"
            << id3Tag(3, framesOf(3)) + frames + id3v1Tag("Alter Titel", "Fixture Artist", "2010")
            << "year";
    }
    void writtenWhereNothingIsLost()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, field);
        MediaFixture world;
        const QString path = place(world, suffix, bytes);
        QVERIFY(!path.isEmpty());
        QMap<QString, QString> expected = MediaFixture::probe(path);
        QVERIFY(!expected.isEmpty());
        const QByteArray audio = decodedAudio(path);
        const QStringList tagsBefore = titlesAndYears(path);
        AudioTagFields fields = entryOf(path);
        QVERIFY(!fields.title.isEmpty());
        if (field == QLatin1String("title")) {
            fields.title = QStringLiteral("Neuer Titel");
            // (ffprobe reads no APE tag of an MP3 without an ID3v1 tag.)
            if (expected.contains(QStringLiteral("title")))
                expected.insert(QStringLiteral("title"), fields.title);
        } else {
            QCOMPARE(fields.year, QStringLiteral("2010"));
            fields.year = QStringLiteral("1999");
            for (const QString &key : {QStringLiteral("date"), QStringLiteral("year")})
                if (expected.contains(key))
                    expected.insert(key, fields.year);
        }
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(MediaFixture::probe(path), expected);
        QCOMPARE(decodedAudio(path), audio);
        QCOMPARE(entryOf(path).title, fields.title);
        QCOMPARE(entryOf(path).year, fields.year);
        // Each tag that held the field holds the new value.
        QStringList tagsExpected;
        for (const QString &line : tagsBefore) {
            QStringList parts = line.split(QLatin1Char(' '));
            if (field == QLatin1String("title"))
                parts = QStringList{parts.first()} << fields.title.split(QLatin1Char(' '))
                                                   << parts.last();
            else
                parts.last() = fields.year;
            tagsExpected << parts.join(QLatin1Char(' '));
        }
        QCOMPARE(titlesAndYears(path), tagsExpected);
        QCOMPARE(copiesBeside(path), QString());
    }

    // A tag whose frame TagLib's parse stops at (a data-length indicator
    // with no room for the length) or reads otherwise than it stands (a
    // stated length two bytes too large, which reads into the next frame; a
    // group mark, which it takes for the text's encoding): the catalogue
    // took the fields behind it from the second reader, and a write-back of
    // what it read changes nothing; a new title is refused, as the write
    // would lose or change those fields.
    void frameTagLibMisreadsChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray frames = plainFrames();
        const QByteArray head =
            textFrame(4, "TIT2", "Alter Titel") + textFrame(4, "TPE1", "Fixture Artist");
        const QByteArray rest = textFrame(4, "TALB", "Fixture Album") +
                                textFrame(4, "TCON", "80s") + textFrame(4, "TRCK", "3/12") +
                                id3Frame(4, "TCMP", QByteArray(1, '\0') + "1");
        QTest::newRow("ID3v2.4, a data-length indicator with no room for it")
            << id3Tag(4, head + "TENC" + syncSafe(2) + '\0' + char(0x01) + QByteArray(2, '\0') +
                             rest) +
                   frames;
        QTest::newRow("ID3v2.4, an empty frame in front of others")
            << id3Tag(4, head + id3Frame(4, "TENC", QByteArray()) + rest) + frames;
        QTest::newRow("ID3v2.4, a data length two bytes too large")
            << id3Tag(4, head + frameWithDataLength("TENC", "Encoder", 10) + rest) + frames;
        QTest::newRow("ID3v2.4, a grouped frame")
            << id3Tag(4, head +
                             id3Frame(4, "TCOM", QByteArray(1, char(0x81)) + '\0' + "Komponist", 0,
                                      char(0x40)) +
                             rest) +
                   frames;
        QTest::newRow("ID3v2.3, a grouped frame")
            << id3Tag(3, textFrame(3, "TIT2", "Alter Titel") +
                             id3Frame(3, "TCOM", QByteArray(1, char(0x81)) + '\0' + "Komponist", 0,
                                      char(0x20)) +
                             commonFrames(3)) +
                   frames;
    }
    void frameTagLibMisreadsChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        MediaFixture world;
        const QString path = place(world, QStringLiteral("mp3"), bytes);
        AudioTagFields fields = entryOf(path);
        QCOMPARE(fields.title, QStringLiteral("Alter Titel"));
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QVERIFY(readAll(path) == bytes);
        QCOMPARE(copiesBeside(path), QString());

        fields.title = QStringLiteral("Neuer Titel");
        checkRefused(path, fields, AudioTagWriter::TagNotWhole,
                     QStringLiteral("Ihre Tags enthalten mehr, als sich lesen lässt"),
                     QStringLiteral("hold more than can be read"));
    }

    // Files the catalogue reads with the second reader because TagLib does
    // not open them: a write of what was read succeeds without a write (and
    // without a copy), as for any file; a change is refused with the reason
    // that the program cannot write this file's tag, not as no audio file.
    void fileTagLibDoesNotOpen_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("RF64") << "wav"
                              << readAll(MediaFixture::fixture(QStringLiteral("wav_rf64.wav")));
        QTest::newRow("WAV written to a pipe") << "wav" << wavOfAPipe();
        QTest::newRow("Ogg, video and sound")
            << "ogg" << readAll(MediaFixture::fixture(QStringLiteral("ogg_theora_vorbis.ogg")));
        QTest::newRow("M4A, the udta box said longer") << "m4a" << mp4WithWrongSize("udta", 16);
        QTest::newRow("M4A, the moov box said longer") << "m4a" << mp4WithWrongSize("moov", 16);
    }
    void fileTagLibDoesNotOpen()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        MediaFixture world;
        const QString path = place(world, suffix, bytes);
        ErrPair err;
        QVERIFY2(AudioAnalyser().GetHeaderAndTag(path, err), qPrintable(err.strErrDescr));
        AudioTagFields fields = entryOf(path);
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QVERIFY(readAll(path) == bytes);
        QCOMPARE(copiesBeside(path), QString());

        fields.title = QStringLiteral("Neuer Titel");
        checkRefused(path, fields, AudioTagWriter::Unwritable,
                     QStringLiteral("kann den Tag dieser Audiodatei nicht schreiben"),
                     QStringLiteral("cannot write the tag of this audio file"));
    }

    // Two tags a reader may take a field from, of which TagLib writes one:
    // an ID3v2 tag in front of an APE file, an ID3v2.3 tag appended to an
    // MP3 without a footer. A new title would leave them disagreeing: the
    // write is refused with the reason; the write of what was read changes
    // nothing.
    void tagsThatWouldDisagree_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("english");
        QTest::newRow("APE file, an ID3v2 tag in front")
            << "ape" << id3Tag(3, framesOf(3)) + monkeysAudio()
            << "einen ID3v2-Tag vor ihren Audiodaten"
            << "an ID3v2 tag in front of its audio";
        QTest::newRow("MP3, an ID3v2.3 tag appended without a footer")
            << "mp3" << plainFrames() + id3Tag(3, framesOf(3)) << "ID3v2-Tag an ihrem Ende"
            << "ID3v2 tag at its end";
        QTest::newRow("MP3, an ID3v2.3 tag appended in front of an ID3v1 tag")
            << "mp3"
            << plainFrames() + id3Tag(3, framesOf(3)) +
                   id3v1Tag("Alter Titel", "Fixture Artist", "2010")
            << "ID3v2-Tag an ihrem Ende"
            << "ID3v2 tag at its end";
        const QTemporaryDir made;
        QTest::newRow("True Audio, an APE tag at its end")
            << "tta" << trueAudioOfFfmpeg(made.path()) << "an ihrem Ende einen APE-Tag"
            << "an APE tag at its end";
    }
    void tagsThatWouldDisagree()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, german);
        QFETCH(QString, english);
        QVERIFY(!bytes.isEmpty());
        MediaFixture world;
        const QString path = place(world, suffix, bytes);
        AudioTagFields fields = entryOf(path);
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QVERIFY(readAll(path) == bytes);
        fields.title = QStringLiteral("Neuer Titel");
        checkRefused(path, fields, AudioTagWriter::Unwritable, german, english);
    }

    // Text items of an M4A file that end in NUL bytes, as some writers end
    // every text: a new title leaves the other items' bytes as they were.
    void mp4TextsKeepTheirEndingNuls()
    {
        MediaFixture world;
        const QString path = place(world, QStringLiteral("m4v"),
                                   readAll(MediaFixture::fixture(QStringLiteral("mp4_aac.m4a"))));
        const QByteArray name = QFile::encodeName(path);
        const auto ending = [](const char *text) {
            std::wstring wide = TagLib::String(text).toWString();
            wide.append(2, L'\0');
            return TagLib::String(wide);
        };
        {
            TagLib::MP4::File mp4(name.constData());
            mp4.tag()->setItem("\251cmt",
                               TagLib::MP4::Item(TagLib::StringList(ending("Ein Kommentar"))));
            mp4.tag()->setItem("\251too", TagLib::MP4::Item(TagLib::StringList(ending("Lavf"))));
            QVERIFY(mp4.save());
        }
        // Each text's data box whole: its size counts the NUL bytes.
        const auto dataBox = [](const QByteArray &text) {
            return be32(quint32(16 + text.size())) + "data" + be32(1) + be32(0) + text;
        };
        const QByteArray comment = dataBox(QByteArray("Ein Kommentar") + QByteArray(2, '\0'));
        const QByteArray tool = dataBox(QByteArray("Lavf") + QByteArray(2, '\0'));
        QVERIFY(readAll(path).contains(comment) && readAll(path).contains(tool));
        AudioTagFields fields = entryOf(path);
        fields.title = QStringLiteral("Neuer Titel");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(entryOf(path).title, fields.title);
        QVERIFY(readAll(path).contains(comment));
        QVERIFY(readAll(path).contains(tool));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tst_AudioTagShapes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_audiotagshapes.moc"
