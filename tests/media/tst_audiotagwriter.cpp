#include "hostileaudio.h"
#include "mediafixture.h"

#include "media/audioanalyser.h"
#include "media/audiotagprobe.h"
#include "media/audiotagwriter.h"
#include "media/mediainfosource.h"
#include "media/playerlayer.h"
#include "media/playlistwriter.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char *const ChildFlag = "--tag-write-child";

// The writing child: one tag write, in a process a stop point may kill.
int runChild(const QString &path)
{
    AudioTagFields fields;
    fields.title = QStringLiteral("Neu");
    AudioTagWriter writer;
    return writer.write(path, fields) ? 0 : 1;
}

// A helper that reads every file as an MP3 and changes it while it reads
// (appends a byte), as another program writing the file meanwhile would.
const char *const ChangingHelperFlag = "--changing-helper";

int changingHelper()
{
    char line[4096];
    while (std::fgets(line, sizeof line, stdin)) {
        QFile file(AudioTagProbe::requestedFile(QByteArray(line).trimmed()));
        if (file.open(QIODevice::Append))
            file.write("x", 1);
        file.close();
        AudioAnalysis::KitValues values;
        values.formatNumber = AudioAnalysis::Mpeg;
        values.sampleRate = 44100;
        values.channels = 2;
        const QByteArray answer = AudioTagProbe::answer(values) + ".\n";
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

// Tag writing checked by an independent reader (ffprobe), the file left
// whole when writing fails; the playlist file and the player's command lines.
class tst_AudioTagWriter : public QObject
{
    Q_OBJECT

private:
    // The tags ffprobe reads from the container and the first stream, keys
    // in lower case.
    static QMap<QString, QString> probe(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-show_entries"),
                 QStringLiteral("format_tags:stream_tags"), QStringLiteral("-of"),
                 QStringLiteral("json"), path});
        if (!p.waitForFinished(30000))
            return {};
        const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QMap<QString, QString> tags;
        auto take = [&](const QJsonObject &o) {
            const QJsonObject t = o.value(QStringLiteral("tags")).toObject();
            for (auto it = t.begin(); it != t.end(); ++it)
                tags.insert(it.key().toLower(), it.value().toString());
        };
        take(root.value(QStringLiteral("format")).toObject());
        const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
        if (!streams.isEmpty())
            take(streams.first().toObject());
        return tags;
    }

    static QByteArray digest(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }

private Q_SLOTS:
    void writtenTagReadsBack_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3 id3v2.3") << QStringLiteral("mp3_id3v23.mp3");
        QTest::newRow("mp3 id3v1 only") << QStringLiteral("mp3_id3v1.mp3");
        QTest::newRow("flac") << QStringLiteral("flac_tags.flac");
        QTest::newRow("ogg vorbis") << QStringLiteral("ogg_tags.ogg");
        QTest::newRow("mp4") << QStringLiteral("mp4_aac.m4a");
        QTest::newRow("wma") << QStringLiteral("wma_tags.wma");
    }
    void writtenTagReadsBack()
    {
        QFETCH(QString, fixture);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const QFile::Permissions before = QFile::permissions(path);

        AudioTagFields fields;
        fields.title = QStringLiteral("Grüße aus Köln");
        fields.artist = QStringLiteral("Die Ärzte");
        fields.album = QStringLiteral("Album's Name");
        fields.genre = QStringLiteral("Rock");
        fields.year = QStringLiteral("1999");
        fields.track = QStringLiteral("7");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));

        const QMap<QString, QString> tags = probe(path);
        QCOMPARE(tags.value(QStringLiteral("title")), fields.title);
        QCOMPARE(tags.value(QStringLiteral("artist")), fields.artist);
        QCOMPARE(tags.value(QStringLiteral("album")), fields.album);
        QCOMPARE(tags.value(QStringLiteral("genre")), fields.genre);
        QVERIFY2(tags.value(QStringLiteral("date")).startsWith(QLatin1String("1999")) ||
                     tags.value(QStringLiteral("year")) == QLatin1String("1999") ||
                     tags.value(QStringLiteral("wm/year")) == QLatin1String("1999"),
                 qPrintable(QStringList(tags.keys()).join(QLatin1Char(','))));
        QCOMPARE(tags.value(QStringLiteral("track")).section(QLatin1Char('/'), 0, 0),
                 QStringLiteral("7"));
        // The audio stays playable for the analyser, the file keeps its
        // rights, and no copy is left beside it.
        ErrPair err;
        QVERIFY(AudioAnalyser().GetHeaderAndTag(path, err));
        QCOMPARE(udtAudioHeaderAndTag.strTitle, fields.title);
        QCOMPARE(QFile::permissions(path), before);
        QCOMPARE(QDir(world.dir.path())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(fixture.section('.', 0, 0))
                     .size(),
                 1);
    }

    // A title written alone changes the title alone: an ID3v2 tag keeps
    // its version, a track of a total and a full date keep their form
    // while their numbers stay.
    void titleWriteKeepsTheRestOfTheTag_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("track");
        QTest::addColumn<int>("id3v2Version"); // 0: no ID3v2 tag
        QTest::addColumn<QString>("probedTrack");
        QTest::addColumn<QString>("probedDate");
        QTest::newRow("mp3 id3v2.3")
            << QStringLiteral("mp3_id3v23.mp3") << QStringLiteral("Rock") << QStringLiteral("1999")
            << QStringLiteral("3") << 3 << QStringLiteral("3/12") << QStringLiteral("1999");
        QTest::newRow("mp3 id3v2.4")
            << QStringLiteral("mp3_id3v24.mp3") << QStringLiteral("Pop (Live)")
            << QStringLiteral("2010") << QStringLiteral("12") << 4 << QStringLiteral("12")
            << QStringLiteral("2010-05-01");
        QTest::newRow("mp4") << QStringLiteral("mp4_aac.m4a") << QStringLiteral("Jazz")
                             << QStringLiteral("2015") << QStringLiteral("5") << 0
                             << QStringLiteral("5/9") << QStringLiteral("2015");
    }
    void titleWriteKeepsTheRestOfTheTag()
    {
        QFETCH(QString, fixture);
        QFETCH(int, id3v2Version);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

        // What the catalogue holds of the file, with a new title.
        AudioTagFields fields;
        fields.title = QStringLiteral("Neuer Titel \U0001F3B5");
        fields.artist = QStringLiteral("Fixture Artist");
        fields.album = QStringLiteral("Fixture Album");
        QFETCH(QString, genre);
        QFETCH(QString, year);
        QFETCH(QString, track);
        fields.genre = genre;
        fields.year = year;
        fields.track = track;
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(4);
        if (id3v2Version > 0) {
            QVERIFY(head.startsWith("ID3"));
            QCOMPARE(int(head.at(3)), id3v2Version);
        }
        const QMap<QString, QString> tags = probe(path);
        QCOMPARE(tags.value(QStringLiteral("title")), fields.title);
        QTEST(tags.value(QStringLiteral("track")), "probedTrack");
        QTEST(tags.value(QStringLiteral("date")), "probedDate");
        QCOMPARE(tags.value(QStringLiteral("genre")), genre);
    }

    // A file whose tag already holds every field is not written: same
    // bytes, same time of change, no copy.
    void fileHoldingTheTagIsLeftAlone_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("track");
        QTest::newRow("mp3 id3v2.3") << QStringLiteral("mp3_id3v23.mp3") << QStringLiteral("Rock")
                                     << QStringLiteral("1999") << QStringLiteral("3");
        QTest::newRow("flac") << QStringLiteral("flac_tags.flac") << QStringLiteral("(0)")
                              << QStringLiteral("1985") << QStringLiteral("7");
        QTest::newRow("mp4") << QStringLiteral("mp4_aac.m4a") << QStringLiteral("Jazz")
                             << QStringLiteral("2015") << QStringLiteral("5");
    }
    void fileHoldingTheTagIsLeftAlone()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, genre);
        QFETCH(QString, year);
        QFETCH(QString, track);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ErrPair err;
        QVERIFY(AudioAnalyser().GetHeaderAndTag(path, err));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)),
                                  QFileDevice::FileModificationTime));
        }
        const QDateTime changed = QFileInfo(path).lastModified();
        const QByteArray before = digest(path);

        AudioTagFields fields;
        fields.title = udtAudioHeaderAndTag.strTitle;
        fields.artist = QStringLiteral("Fixture Artist");
        fields.album = QStringLiteral("Fixture Album");
        fields.genre = genre;
        fields.year = year;
        fields.track = track;
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(digest(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), changed);
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // One field that differs, and the file is written.
        fields.album = QStringLiteral("Anderes Album");
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(probe(path).value(QStringLiteral("album")), fields.album);
        QVERIFY(QFileInfo(path).lastModified() != changed);
    }

    // The date as taggers write it, read into the catalogue and written back
    // with a new title: an ID3v2.3 tag's TYER and TDAT and an ID3v2.4 full
    // date give the year and stay whole, a date text that gives no year
    // stays as the file had it.
    void dateKeptThroughReadAndWrite_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("dateText"); // put in by ffmpeg; empty: the fixture's
        QTest::addColumn<QString>("year");     // what the analysis reads
        QTest::addColumn<QString>("probedDate");
        QTest::addColumn<int>("id3v2Version"); // 0: no ID3v2 tag
        QTest::newRow("ID3v2.3 TYER and TDAT")
            << QStringLiteral("mp3_id3v23_date.mp3") << QString() << QStringLiteral("2010")
            << QStringLiteral("2010-05-01") << 3;
        QTest::newRow("ID3v2.4 full TDRC") << QStringLiteral("mp3_id3v24.mp3") << QString()
                                           << QStringLiteral("2010")
                                           << QStringLiteral("2010-05-01") << 4;
        QTest::newRow("Vorbis date that is no year")
            << QStringLiteral("flac_tags.flac") << QStringLiteral("1970s") << QString()
            << QStringLiteral("1970s") << 0;
    }
    void dateKeptThroughReadAndWrite()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, dateText);
        QFETCH(int, id3v2Version);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        if (dateText.isEmpty()) {
            QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        } else {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                          MediaFixture::fixture(fixture), QStringLiteral("-map"),
                          QStringLiteral("0:a"), QStringLiteral("-c"), QStringLiteral("copy"),
                          QStringLiteral("-metadata"), QStringLiteral("date=") + dateText, path});
            QVERIFY(ffmpeg.waitForFinished(30000));
            QCOMPARE(ffmpeg.exitCode(), 0);
            QCOMPARE(probe(path).value(QStringLiteral("date")), dateText);
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

        ErrPair err;
        QVERIFY(AudioAnalyser().GetHeaderAndTag(path, err));
        const AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
        QTEST(rec.strYear, "year");
        AudioTagFields fields;
        fields.title = QStringLiteral("Neuer Titel");
        fields.artist = rec.strArtist;
        fields.album = rec.strAlbum;
        fields.genre = probe(path).value(QStringLiteral("genre"));
        fields.year = rec.strYear;
        fields.track = rec.intTrack > 0 ? QString::number(rec.intTrack) : QString();
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));

        const QMap<QString, QString> tags = probe(path);
        QCOMPARE(tags.value(QStringLiteral("title")), fields.title);
        QTEST(tags.value(QStringLiteral("date")), "probedDate");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(4);
        if (id3v2Version > 0)
            QCOMPARE(int(head.at(3)), id3v2Version);
    }

    // An ID3v1 tag is written where the file had one, and only there.
    void id3v1OnlyWhereTheFileHadOne_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("hadId3v1");
        QTest::newRow("ID3v2.3 alone") << QStringLiteral("mp3_id3v23.mp3") << false;
        QTest::newRow("ID3v2.3 alone, a date") << QStringLiteral("mp3_id3v23_date.mp3") << false;
        QTest::newRow("ID3v2.4 alone") << QStringLiteral("mp3_id3v24.mp3") << false;
        QTest::newRow("ID3v2.4 and ID3v1") << QStringLiteral("mp3_tsse_id3v1.mp3") << true;
        QTest::newRow("ID3v1 alone") << QStringLiteral("mp3_id3v1.mp3") << true;
    }
    void id3v1OnlyWhereTheFileHadOne()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, hadId3v1);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const auto lastBlock = [&path] {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly) || !f.seek(f.size() - 128))
                return QByteArray();
            return f.read(128);
        };
        QCOMPARE(lastBlock().startsWith("TAG"), hadId3v1);

        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        fields.artist = QStringLiteral("Fixture Artist");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        const QByteArray block = lastBlock();
        QCOMPARE(block.startsWith("TAG"), hadId3v1);
        if (hadId3v1) // title: 30 bytes after "TAG", padded with zeros
            QCOMPARE(block.mid(3, 30), QByteArray("Neu").leftJustified(30, '\0'));
        QCOMPARE(probe(path).value(QStringLiteral("title")), fields.title);
    }

    // A field of several values (two ARTIST comments) reads as one text;
    // writing the entry back with that text keeps both values.
    void severalValuesOfAFieldStay()
    {
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("a.flac"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("flac_tags.flac")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray name = QFile::encodeName(path);
        {
            TagLib::FileRef file(name.constData());
            QVERIFY(!file.isNull());
            TagLib::PropertyMap map = file.file()->properties();
            TagLib::StringList artists;
            artists.append(TagLib::String("Erster", TagLib::String::UTF8));
            artists.append(TagLib::String("Zweiter", TagLib::String::UTF8));
            map.replace("ARTIST", artists);
            file.file()->setProperties(map);
            QVERIFY(file.save());
        }
        AudioAnalyser analyser;
        ErrPair err;
        QVERIFY(analyser.GetHeaderAndTag(path, err));
        QCOMPARE(udtAudioHeaderAndTag.strArtist, QStringLiteral("Erster; Zweiter"));

        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        fields.artist = udtAudioHeaderAndTag.strArtist;
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        TagLib::FileRef file(name.constData());
        QVERIFY(!file.isNull());
        const TagLib::StringList stored = file.file()->properties()["ARTIST"];
        QCOMPARE(int(stored.size()), 2);
        QCOMPARE(QString::fromStdString(stored.front().to8Bit(true)), QStringLiteral("Erster"));
        QCOMPARE(QString::fromStdString(stored.back().to8Bit(true)), QStringLiteral("Zweiter"));
        QCOMPARE(QString::fromStdString(file.tag()->title().to8Bit(true)), fields.title);
    }

    // TagLib opens the file in the program only once the helper has read
    // it under its limits and only while it stays as the helper read it: a
    // file over the helper's memory, one it crashes on and one changed
    // since are refused and left as they are.
    void fileNotReadSafelyIsLeftAsItWas_data()
    {
        QTest::addColumn<QString>("helperFlag");
        QTest::addColumn<bool>("changes"); // the helper appends a byte
        QTest::newRow("tag whose reading is over the helper's memory") << QString() << false;
        QTest::newRow("the helper crashes on it") << QStringLiteral("--crash-on") << false;
        QTest::newRow("changed while the helper read it")
            << QString::fromLatin1(ChangingHelperFlag) << true;
    }
    void fileNotReadSafelyIsLeftAsItWas()
    {
        QFETCH(QString, helperFlag);
        QFETCH(bool, changes);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("file.mp3"));
        if (helperFlag.isEmpty()) {
            // Four megabytes of NUL bytes in one APE item make TagLib build
            // over a gigabyte of strings.
            QVERIFY(HostileAudio::writeMp3WithNulApeItem(
                path, MediaFixture::fixture(QStringLiteral("mp3_id3v1.mp3")), 4 * 1000 * 1000));
        } else {
            QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        std::shared_ptr<MediaInfoHelper> helper;
        if (helperFlag == QLatin1String("--crash-on"))
            helper = std::make_shared<MediaInfoHelper>(MediaInfoHelper::helperProgram(),
                                                       QStringList{helperFlag, path});
        else if (changes)
            helper = std::make_shared<MediaInfoHelper>(QCoreApplication::applicationFilePath(),
                                                       QStringList{helperFlag});
        MediaInfoHelper::setShared(helper);
        const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
        QByteArray before;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        }
        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        QVERIFY(!writer.write(path, fields));
        QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::NotRead);
        QVERIFY(writer.lastErrorText().contains(path));
        if (changes) {
            // The change made meanwhile is kept, not overwritten.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().endsWith('x'));
        } else {
            QCOMPARE(digest(path), before);
        }
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void emptyTrackAndYearAreRemoved()
    {
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("a.flac"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("flac_tags.flac")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        AudioTagFields fields;
        fields.title = QStringLiteral("T");
        AudioTagWriter writer;
        QVERIFY(writer.write(path, fields));
        const QMap<QString, QString> tags = probe(path);
        QVERIFY(!tags.contains(QStringLiteral("track")));
        QVERIFY(!tags.contains(QStringLiteral("date")));
        QVERIFY(!tags.contains(QStringLiteral("artist")));
    }

    void brokenFileStaysAsItWas_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("empty") << QStringLiteral("damaged_empty.mp3");
        QTest::newRow("random bytes") << QStringLiteral("damaged_random.ogg");
        QTest::newRow("truncated") << QStringLiteral("damaged_truncated.flac");
    }
    void brokenFileStaysAsItWas()
    {
        QFETCH(QString, fixture);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = digest(path);
        AudioTagFields fields;
        fields.title = QStringLiteral("X");
        AudioTagWriter writer;
        QVERIFY(!writer.write(path, fields));
        QVERIFY(writer.lastErrorNumber() != AudioTagWriter::NoError);
        QVERIFY(!writer.lastErrorText().isEmpty());
        QCOMPARE(digest(path), before);
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The next write in the folder removes the copy, whether it changes its
    // file or finds the file's tag holding every field already.
    void copiesOfKilledWritesAreRemovedByTheNextWrite_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("fileChanges");
        QTest::newRow("next write changes its file") << QStringLiteral("Anders") << true;
        QTest::newRow("next file holds its tag already") << QStringLiteral("Second Title") << false;
    }
    void copiesOfKilledWritesAreRemovedByTheNextWrite()
    {
        QFETCH(QString, title);
        QFETCH(bool, fileChanges);
        MediaFixture world;
        const QDir folder(world.dir.path());
        const QString song = folder.filePath(QStringLiteral("song.mp3"));
        const QString other = folder.filePath(QStringLiteral("other.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), song));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), other));
        QFile::setPermissions(song, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = digest(song);

        // A write killed after its copy was complete.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVLIN_STOP_AT"), QStringLiteral("tagwrite.copied"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag), song});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(digest(song), before);
        const QStringList left =
            folder.entryList({QStringLiteral(".song.*.mp3")}, QDir::Files | QDir::Hidden);
        QCOMPARE(left.size(), 1);

        // A copy a running write still holds, and hidden files of the user
        // that only look alike (no audio file of that name beside them).
        const QString running = folder.filePath(QStringLiteral(".other.Ab12Cd.mp3"));
        QVERIFY(QFile::copy(other, running));
        const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        const QString own = folder.filePath(QStringLiteral(".mix.Ab12Cd.mp3"));
        QVERIFY(QFile::copy(other, own));

        // The next write in that folder, of another file.
        const QByteArray otherBefore = digest(other);
        AudioTagFields fields;
        fields.title = title;
        fields.artist = QStringLiteral("Fixture Artist");
        fields.album = QStringLiteral("Fixture Album");
        fields.genre = QStringLiteral("Rock");
        fields.year = QStringLiteral("1999");
        fields.track = QStringLiteral("3");
        AudioTagWriter writer;
        QVERIFY2(writer.write(other, fields), qPrintable(writer.lastErrorText()));
        ::close(held);
        QCOMPARE(digest(other) != otherBefore, fileChanges);

        QStringList expected = {QStringLiteral(".mix.Ab12Cd.mp3"),
                                QStringLiteral(".other.Ab12Cd.mp3"), QStringLiteral("other.mp3"),
                                QStringLiteral("song.mp3")};
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        QCOMPARE(digest(song), before);
    }

    void playlistLinesWithCrLf()
    {
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("list.m3u"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content that is replaced\n");
        old.close();
        PlaylistWriter writer(path);
        QVERIFY(writer.open());
        QVERIFY(writer.addPath(QStringLiteral("/musik/ä.mp3")));
        QVERIFY(writer.addPath(QStringLiteral("/musik/b c.flac")));
        QVERIFY(writer.finish());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("/musik/\xc3\xa4.mp3\r\n/musik/b c.flac\r\n"));
    }

    void playerCommandLines_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("line");
        const QString file = QStringLiteral("/m/a b;rm -rf x.mp3");
        QTest::newRow("play") << int(PlayerLayer::Command::Play)
                              << QStringList{QStringLiteral("audacious"), file};
        QTest::newRow("enqueue") << int(PlayerLayer::Command::Enqueue)
                                 << QStringList{QStringLiteral("audacious"), QStringLiteral("-e"),
                                                file};
        QTest::newRow("pause") << int(PlayerLayer::Command::Pause)
                               << QStringList{QStringLiteral("audacious"), QStringLiteral("-u")};
        QTest::newRow("stop") << int(PlayerLayer::Command::Stop)
                              << QStringList{QStringLiteral("audacious"), QStringLiteral("-s")};
    }
    void playerCommandLines()
    {
        QFETCH(int, command);
        QFETCH(QStringList, line);
        MediaFixture world;
        QStringList started;
        PlayerLayer::setLauncher([&](const QString &program, const QStringList &args) {
            started = QStringList{program} + args;
            return true;
        });
        // The file is one argument, whatever it holds: no shell sees it.
        QVERIFY(PlayerLayer::player(PlayerLayer::Command(command),
                                    QStringLiteral("/m/a b;rm -rf x.mp3")));
        PlayerLayer::setLauncher({});
        QCOMPARE(started, line);

        world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                              QStringLiteral("PlayerProgram"), QStringLiteral("vlc"));
        world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                              QStringLiteral("PlayerEnqueueArgs"),
                              QStringLiteral("--playlist-enqueue %f"));
        QCOMPARE(
            PlayerLayer::playerCommandLine(PlayerLayer::Command::Enqueue, QStringLiteral("/x.mp3")),
            (QStringList{QStringLiteral("vlc"), QStringLiteral("--playlist-enqueue"),
                         QStringLiteral("/x.mp3")}));
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], ChangingHelperFlag) == 0)
        return changingHelper();
    if (argc == 3 && std::strcmp(argv[1], ChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    tst_AudioTagWriter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_audiotagwriter.moc"
