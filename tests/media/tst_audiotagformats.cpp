#include "mediafixture.h"
#include "support/englishtables.h"
#include "tagentry.h"

#include "common/audiogenres.h"
#include "media/audioanalyser.h"
#include "media/audiotagreader_p.h"
#include "media/audiotagwriter.h"
#include "mediahelper/audiotagreader.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

// Tag writes into the forms of tags a plain write would spoil: texts the
// catalogue holds cut or trimmed, an ID3v2.2 date with its day apart, an
// ID3v2 tag at the end of an MP3, an MP4 free-form item, a WAV file with
// two tag chunks of a kind, a raw AAC stream. Each file either takes the
// new title with every other field and its audio as before, or stays byte
// for byte with the reason told.
class tst_AudioTagFormats : public QObject
{
    Q_OBJECT

private:
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static bool writeAll(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return false;
        f.close();
        return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    static QByteArray digest(const QString &path)
    {
        return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha1);
    }

    static TagLib::String tagString(const QString &text)
    {
        return TagLib::String(text.toStdString(), TagLib::String::UTF8);
    }

    static QString text(const TagLib::String &value)
    {
        return QString::fromStdString(value.to8Bit(true));
    }

    static QByteArray syncSafe(quint32 n)
    {
        const char bytes[4] = {char((n >> 21) & 0x7f), char((n >> 14) & 0x7f),
                               char((n >> 7) & 0x7f), char(n & 0x7f)};
        return QByteArray(bytes, 4);
    }

    // The MPEG frames of an MP3 file: its bytes without the ID3v2 tag in
    // front and the ID3v1 tag at the end.
    static QByteArray mpegFrames(const QByteArray &data)
    {
        QByteArray frames = data;
        if (frames.startsWith("ID3") && frames.size() >= 10) {
            qint64 size = 0;
            for (int i = 6; i < 10; ++i)
                size = (size << 7) | (frames.at(i) & 0x7f);
            frames.remove(0, 10 + size + ((frames.at(5) & 0x10) ? 10 : 0));
        }
        if (frames.size() >= 128 && frames.mid(frames.size() - 128, 3) == "TAG")
            frames.chop(128);
        return frames;
    }

    // An ID3v2.2 tag: frames of three letters and three size bytes, the
    // texts in Latin-1.
    static QByteArray id3v22Tag(const QList<QPair<QByteArray, QByteArray>> &frames)
    {
        QByteArray body;
        for (const auto &[id, value] : frames) {
            const QByteArray data = '\0' + value;
            const int n = int(data.size());
            body += id + char((n >> 16) & 0xff) + char((n >> 8) & 0xff) + char(n & 0xff) + data;
        }
        body += QByteArray(64, '\0');
        return QByteArray("ID3\x02\x00\x00", 6) + syncSafe(quint32(body.size())) + body;
    }

    // An ID3v2.4 tag, its texts in UTF-8; with a footer ("3DI") where it is
    // appended to the file.
    static QByteArray id3v24Tag(const QList<QPair<QByteArray, QString>> &frames, bool footer)
    {
        QByteArray body;
        for (const auto &[id, value] : frames) {
            const QByteArray data = '\x03' + value.toUtf8();
            body += id + syncSafe(quint32(data.size())) + QByteArray(2, '\0') + data;
        }
        const QByteArray flags(1, footer ? '\x10' : '\0');
        const QByteArray size = syncSafe(quint32(body.size()));
        QByteArray tag = QByteArray("ID3\x04\x00", 5) + flags + size + body;
        if (footer)
            tag += QByteArray("3DI\x04\x00", 5) + flags + size;
        return tag;
    }

    // The fixture's MP3 frames alone (mp3_id3v1.mp3 without its ID3v1 tag).
    static QByteArray plainMp3()
    {
        return mpegFrames(readAll(MediaFixture::fixture(QStringLiteral("mp3_id3v1.mp3"))));
    }

    // A write the file must refuse: false, the file byte for byte, and the
    // reason after the file's name, in German or English.
    static void checkRefused(const QString &path, const AudioTagFields &fields,
                             const QString &german, const QString &english)
    {
        const QByteArray before = digest(path);
        for (const bool inEnglish : {false, true}) {
            EnglishTables tables(QStringLiteral("media"));
            const SpeakEnglish language(tables, inEnglish);
            AudioTagWriter writer;
            QVERIFY(!writer.write(path, fields));
            QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::Unwritable);
            const QString told = writer.lastErrorText();
            QVERIFY2(told.startsWith(path + QStringLiteral(": ")), qPrintable(told));
            QVERIFY2(told.contains(inEnglish ? english : german), qPrintable(told));
            QCOMPARE(digest(path), before);
        }
        QCOMPARE(QDir(QFileInfo(path).absolutePath())
                     .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
                     .size(),
                 0);
    }

private Q_SLOTS:
    // The catalogue cuts an artist and an album to 100 characters (the
    // panel's boxes, the lookup lists) and stores a title without its end
    // spaces. Written back, such an entry changes nothing; with a new year,
    // the file keeps its whole texts beside it.
    void catalogueFormKeepsTheFilesText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("MP3, ID3v2.3") << QStringLiteral("id3v2");
        QTest::newRow("MP3, APE tag") << QStringLiteral("ape");
        QTest::newRow("FLAC") << QStringLiteral("flac");
    }
    void catalogueFormKeepsTheFilesText()
    {
        QFETCH(QString, kind);
        MediaFixture world;
        const QString path =
            world.dir.filePath(kind == QLatin1String("flac") ? QStringLiteral("song.flac")
                                                             : QStringLiteral("song.mp3"));
        const QString source = kind == QLatin1String("flac")  ? QStringLiteral("flac_tags.flac")
                               : kind == QLatin1String("ape") ? QStringLiteral("mp3_ape_id3v1.mp3")
                                                              : QStringLiteral("mp3_id3v23.mp3");
        QVERIFY(writeAll(path, readAll(MediaFixture::fixture(source))));
        QString artist;
        while (artist.size() < 2050)
            artist += QStringLiteral("Künstler ");
        artist = artist.left(2050);
        const QString album = QStringLiteral("Album ") + artist.mid(6);
        const QString title = QStringLiteral("  Titel mit Leerzeichen   ");
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("flac")) {
            TagLib::FLAC::File flac(name.constData());
            TagLib::Ogg::XiphComment *comment = flac.xiphComment(true);
            comment->setTitle(tagString(title));
            comment->setArtist(tagString(artist));
            comment->setAlbum(tagString(album));
            QVERIFY(flac.save());
        } else {
            TagLib::MPEG::File mpeg(name.constData());
            TagLib::Tag *tag = kind == QLatin1String("ape")
                                   ? static_cast<TagLib::Tag *>(mpeg.APETag(true))
                                   : static_cast<TagLib::Tag *>(mpeg.ID3v2Tag(true));
            tag->setTitle(tagString(title));
            tag->setArtist(tagString(artist));
            tag->setAlbum(tagString(album));
            QVERIFY(mpeg.save(
                kind == QLatin1String("ape") ? TagLib::MPEG::File::APE : TagLib::MPEG::File::ID3v2,
                TagLib::File::StripNone, TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate));
        }
        AudioTagFields fields = entryOf(path);
        QCOMPARE(fields.artist.size(), 255); // the column's cut
        fields.title = title.trimmed();
        fields.artist = artist.left(100);
        fields.album = album.left(100);
        const QByteArray before = digest(path);
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(digest(path), before);

        fields.year = QStringLiteral("1999");
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        const AudioAnalysis::KitValues read = AudioAnalysis::readFile(path);
        QCOMPARE(read.year, QStringLiteral("1999"));
        QCOMPARE(read.title, title);
        QCOMPARE(read.artist, artist);
        QCOMPARE(read.album, album);
    }

    // An ID3v2.2 tag holds the year in TYE and the day and month in TDA
    // ("DDMM"), the time in TIM. A write (TagLib writes ID3v2.4) keeps the
    // whole date while the year stays; a new year drops the old day.
    void id3v22DateKeepsItsDay_data()
    {
        QTest::addColumn<QByteArray>("time"); // TIM; empty: none
        QTest::addColumn<QString>("year");    // the entry's
        QTest::addColumn<QString>("date");    // the written file's
        QTest::newRow("a title written")
            << QByteArray() << QStringLiteral("2010") << QStringLiteral("2010-04-03");
        QTest::newRow("a title written, a time")
            << QByteArray("1530") << QStringLiteral("2010") << QStringLiteral("2010-04-03T15:30");
        QTest::newRow("a new year")
            << QByteArray() << QStringLiteral("1999") << QStringLiteral("1999");
    }
    void id3v22DateKeepsItsDay()
    {
        QFETCH(QByteArray, time);
        QFETCH(QString, year);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("v22.mp3"));
        QList<QPair<QByteArray, QByteArray>> frames = {
            {"TT2", "Alter Titel"}, {"TP1", "Fixture Artist"}, {"TAL", "Fixture Album"},
            {"TYE", "2010"},        {"TDA", "0304"},           {"TRK", "3/12"},
            {"TCO", "Rock"}};
        if (!time.isEmpty())
            frames.append({"TIM", time});
        const QByteArray audio = plainMp3();
        QVERIFY(writeAll(path, id3v22Tag(frames) + audio));
        AudioTagFields fields = entryOf(path);
        QCOMPARE(fields.year, QStringLiteral("2010"));
        const QByteArray before = digest(path);
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(digest(path), before);

        fields.title = QStringLiteral("Neuer Titel");
        fields.year = year;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        const QByteArray name = QFile::encodeName(path);
        TagLib::MPEG::File mpeg(name.constData());
        QVERIFY(mpeg.hasID3v2Tag());
        const TagLib::PropertyMap map = mpeg.ID3v2Tag()->properties();
        // The frame's text, as it stands (TagLib shows a time after a space).
        const TagLib::ID3v2::FrameList dates = mpeg.ID3v2Tag()->frameList("TDRC");
        QCOMPARE(int(dates.size()), 1);
        QTEST(text(dates.front()->toString()), "date");
        QCOMPARE(text(map["TITLE"].toString()), fields.title);
        QCOMPARE(text(map["ARTIST"].toString()), QStringLiteral("Fixture Artist"));
        QCOMPARE(text(map["ALBUM"].toString()), QStringLiteral("Fixture Album"));
        QCOMPARE(text(map["TRACKNUMBER"].toString()), QStringLiteral("3/12"));
        QCOMPARE(text(map["GENRE"].toString()), QStringLiteral("Rock"));
        QCOMPARE(mpegFrames(readAll(path)), audio);
    }

    // A frame of an ID3v2.2 tag that TagLib does not carry into the tag it
    // writes (the volume adjustment, which later versions dropped; an
    // experimental "XCM" frame) makes the write refused, and the user is
    // told what the file would lose in words.
    void id3v22FrameTagLibWouldDropIsRefused_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("english");
        QTest::newRow("volume adjustment")
            << QByteArray("RVA") << QByteArray::fromHex("0310ff00ff00")
            << "wie sie ist: die Lautstärkeanpassung (RVA)"
            << "left as it is: the volume adjustment (RVA)";
        QTest::newRow("a frame of its own") << QByteArray("XCM") << QByteArray("Eigenes Feld")
                                            << "wie sie ist: ein Eintrag eigener Art (XCM)"
                                            << "left as it is: an item of a kind of its own (XCM)";
    }
    void id3v22FrameTagLibWouldDropIsRefused()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, content);
        QFETCH(QString, german);
        QFETCH(QString, english);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("v22.mp3"));
        QVERIFY(
            writeAll(path, id3v22Tag({{"TT2", "Alter Titel"}, {"TSI", "123456"}}) + plainMp3()));
        // The frame as it stands, not a text: its bytes follow its header.
        QByteArray data = readAll(path);
        const QByteArray raw = frame + char(content.size() >> 16) + char(content.size() >> 8) +
                               char(content.size()) + content;
        data.insert(10, raw);
        const quint32 size = (quint32(data.at(6)) << 21) | (quint32(data.at(7)) << 14) |
                             (quint32(data.at(8)) << 7) | quint32(data.at(9));
        data.replace(6, 4, syncSafe(size + quint32(raw.size())));
        QVERIFY(writeAll(path, data));
        AudioTagFields fields = entryOf(path);
        QCOMPARE(fields.title, QStringLiteral("Alter Titel"));
        fields.title = QStringLiteral("Neuer Titel");
        checkRefused(path, fields, german, english);
    }

    // An ID3v2 tag appended to an MP3 (found by its footer, at the end or
    // before an ID3v1 tag) is the file's tag: it is read, a write of what
    // it holds changes nothing, and a new title is refused rather than put
    // into a second tag in front that would disagree with it.
    void tagAtTheEndOfAnMp3_data()
    {
        QTest::addColumn<bool>("id3v1");
        QTest::newRow("at the end") << false;
        QTest::newRow("before an ID3v1 tag") << true;
    }
    void tagAtTheEndOfAnMp3()
    {
        QFETCH(bool, id3v1);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("end.mp3"));
        QByteArray data = plainMp3() + id3v24Tag({{"TIT2", QStringLiteral("Titel am Ende")},
                                                  {"TPE1", QStringLiteral("Fixture Artist")},
                                                  {"TRCK", QStringLiteral("4")}},
                                                 true);
        if (id3v1) {
            QByteArray v1 = "TAG" + QByteArray("Kurz").leftJustified(30, '\0') +
                            QByteArray(30 + 30 + 4 + 30, '\0') + char(255);
            data += v1;
        }
        QVERIFY(writeAll(path, data));
        AudioTagFields fields = entryOf(path);
        QCOMPARE(fields.title, QStringLiteral("Titel am Ende"));
        QCOMPARE(fields.artist, QStringLiteral("Fixture Artist"));
        QCOMPARE(fields.track, QStringLiteral("4"));
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(readAll(path), data);

        fields.title = QStringLiteral("Neuer Titel");
        checkRefused(path, fields, QStringLiteral("ID3v2-Tag an ihrem Ende"),
                     QStringLiteral("ID3v2 tag at its end"));
    }

    // TagLib writes an MP4 tag's box anew from what it understood: an item
    // it writes back stays beside the new title; one it would leave out
    // (a free-form name holding a colon) makes the write refused.
    void mp4FreeFormItemIsKeptOrRefused_data()
    {
        QTest::addColumn<QByteArray>("itemName");
        QTest::addColumn<bool>("kept");
        QTest::newRow("an item TagLib writes back") << QByteArray("MyItem") << true;
        QTest::newRow("an item TagLib leaves out") << QByteArray("My:Ite") << false;
    }
    void mp4FreeFormItemIsKeptOrRefused()
    {
        QFETCH(QByteArray, itemName);
        QFETCH(bool, kept);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("free.m4a"));
        QVERIFY(writeAll(path, readAll(MediaFixture::fixture(QStringLiteral("mp4_aac.m4a")))));
        const QByteArray name = QFile::encodeName(path);
        {
            TagLib::MP4::File mp4(name.constData());
            mp4.tag()->setItem("----:com.apple.iTunes:MyItem",
                               TagLib::MP4::Item(TagLib::StringList(tagString("Wert"))));
            QVERIFY(mp4.save());
        }
        // The name as another tagger may spell it, in place (same length).
        QByteArray data = readAll(path);
        const qsizetype at = data.indexOf("MyItem");
        QVERIFY(at > 0);
        data.replace(at, 6, itemName);
        QVERIFY(writeAll(path, data));
        const QString key =
            QStringLiteral("----:com.apple.iTunes:") + QString::fromLatin1(itemName);
        const auto items = [&] {
            TagLib::MP4::File mp4(name.constData());
            QMap<QString, QString> found;
            const TagLib::MP4::ItemMap map = mp4.tag()->itemMap();
            for (auto it = map.begin(); it != map.end(); ++it)
                if (it->first != "\xa9nam")
                    found.insert(text(it->first), text(it->second.toStringList().toString("; ")));
            return found;
        };
        const QMap<QString, QString> before = items();
        QCOMPARE(before.value(key), QStringLiteral("Wert"));
        AudioTagFields fields = entryOf(path);
        const QByteArray unchanged = digest(path);
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(digest(path), unchanged);

        fields.title = QStringLiteral("Neuer Titel");
        if (!kept) {
            checkRefused(path, fields, QStringLiteral("verloren gingen"),
                         QStringLiteral("a write would lose"));
            return;
        }
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(entryOf(path).title, fields.title);
        QCOMPARE(items(), before);
    }

    // TagLib reads the first "ID3 " chunk and the first INFO list of a WAV
    // file and writes one of each back: a file with two of a kind is left
    // as it is, a write of what it holds changes nothing.
    void wavWithTwoTagChunksOfAKind_data()
    {
        QTest::addColumn<QByteArray>("second"); // the chunk's name
        QTest::newRow("two INFO lists") << QByteArray("LIST");
        QTest::newRow("two ID3 chunks") << QByteArray("id3 ");
    }
    void wavWithTwoTagChunksOfAKind()
    {
        QFETCH(QByteArray, second);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("two.wav"));
        QVERIFY(writeAll(path, readAll(MediaFixture::fixture(QStringLiteral("wav_tags.wav")))));
        const QByteArray name = QFile::encodeName(path);
        {
            TagLib::RIFF::WAV::File wav(name.constData());
            wav.ID3v2Tag()->setTitle(tagString(wav.InfoTag()->title().isEmpty()
                                                   ? QStringLiteral("Wav Titel")
                                                   : text(wav.InfoTag()->title())));
            QVERIFY(wav.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone,
                             TagLib::ID3v2::v4));
        }
        QByteArray body = second == "LIST"
                              ? QByteArray("INFOICMT\x0e\x00\x00\x00Zweiter Block\0", 26)
                              : id3v24Tag({{"TCOM", QStringLiteral("Zweiter Block")}}, false);
        QByteArray chunk = second;
        char size[4];
        qToLittleEndian<quint32>(quint32(body.size()), size);
        chunk.append(size, 4).append(body);
        if (body.size() & 1)
            chunk += '\0';
        QByteArray data = readAll(path) + chunk;
        qToLittleEndian<quint32>(quint32(data.size() - 8), data.data() + 4);
        QVERIFY(writeAll(path, data));

        AudioTagFields fields = entryOf(path);
        QVERIFY(!fields.title.isEmpty());
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(readAll(path), data);
        fields.title = QStringLiteral("Neuer Titel");
        checkRefused(path, fields, QStringLiteral("mehr als einen ID3- oder INFO-Block"),
                     QStringLiteral("more than one ID3 or INFO chunk"));
    }

    // A raw AAC stream (ADTS) has no tag that can be written: a write of
    // what was read from it succeeds without touching it, as for any file;
    // a real change is refused with the reason.
    void adtsStream()
    {
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("stream.aac"));
        QVERIFY(writeAll(path, readAll(MediaFixture::fixture(QStringLiteral("aac_adts.aac")))));
        ErrPair err;
        QVERIFY(AudioAnalyser().GetHeaderAndTag(path, err));
        AudioTagFields fields = entryOf(path);
        const QByteArray before = digest(path);
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::NoError);
        QCOMPARE(digest(path), before);

        fields.title = QStringLiteral("Neuer Titel");
        checkRefused(path, fields, QStringLiteral("AAC-Datenstrom (ADTS)"),
                     QStringLiteral("AAC stream (ADTS)"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tst_AudioTagFormats test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_audiotagformats.moc"
