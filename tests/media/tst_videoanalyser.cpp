/*
 * Tests VideoAnalyser::GetHeader, which fills the global udtVideoHeader and reports failures
 * through an ErrPair. Three kinds of source feed it: real fixture files, a FakeSource answering
 * from a table, and a MediaInfoHelper process. For the helper's bad behaviour this program starts
 * itself a second time with ProbeDoubleFlag, and main then runs probeDouble instead of the tests.
 * Requests reach the double as lines on stdin, and its answers go back on stdout. Because the
 * header is global, each test reads it straight after the GetHeader call it belongs to.
 */
#include "media/mediaerrors_p.h"
#include "mediahelper/protocol.h"
#include "media/videoanalyser.h"
#include "mediahelper/mediainfolibsource.h"
#include "mediafixture.h"

#include <QHash>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

#include <sys/stat.h>

// A media-info component answering from a table.
class FakeSource : public MediaInfoSource
{
public:
    using Values = QHash<QString, QString>; // "kind:parameter" -> text

    // The flag lives outside the source because the analyser owns the source through a unique_ptr,
    // so the test looks at the flag and not at the source. The bool must outlive the source; the
    // tests ensure this by declaring it before the analyser.
    FakeSource(Values values, bool *closed) : m_values(std::move(values)), m_closed(closed) {}
    bool Open(const QString &, ErrPair &err) override
    {
        // The markers "fail" and "throw" have no "kind:" prefix, so they cannot collide with a
        // parameter key. Their text is ignored; presence alone counts.
        if (m_values.contains(QStringLiteral("fail"))) {
            err.lngErrNo = 53;
            err.strErrDescr = QStringLiteral("File not found");
            return false;
        }
        return true;
    }
    QString Get(const QString &parameter, StreamKind kind, qint32) override
    {
        // Thrown only after Open has succeeded, so the analyser has to turn an exception into an
        // error number and still close the source.
        if (m_values.contains(QStringLiteral("throw")))
            throw std::bad_alloc();
        // The key is the stream kind as a number, a colon and the parameter: Width of the video
        // stream is looked up as "1:Width". A key missing from the table gives an empty string,
        // which is how a test says that the film lacks a value.
        return m_values.value(QString::number(int(kind)) + u':' + parameter);
    }
    void Close() override { *m_closed = true; }

private:
    Values m_values;
    bool *m_closed;
};

// QtTest runs the private slots as tests and calls a slot ending in _data first to fill the rows
// of its namesake. As the class with Q_OBJECT is declared in a .cpp, the .moc include at the end
// of the file is needed to link.
class TestVideoAnalyser : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every row, not just once per test function, so each row gets a
    // fresh fixture and the expected log counts of 0 or 1 refer to that row alone.
    void init() { fx = std::make_unique<MediaFixture>(); }
    void cleanup() { fx.reset(); }

    void fixtures_data();
    void fixtures();
    void unreadableFiles_data();
    void unreadableFiles();
    void largeSparseFile();
    void conversions_data();
    void conversions();
    void failures_data();
    void failures();
    void codecNames_data();
    void codecNames();
    void extensionsAndFilter();
    void helperUnderLimits_data();
    void helperUnderLimits();
    void programReadsThroughOneHelper();
    void helperAnswerOverTheBoundRefused();

private:
    static FakeSource::Values typical();
    // Set only between init() and cleanup(). The _data functions run before init(), so they must
    // not use it.
    std::unique_ptr<MediaFixture> fx;
};

void TestVideoAnalyser::fixtures_data()
{
    // The column types must match what the test hands to QTEST, which is why fixtures() casts the
    // integer fields to int. The audio bit rate is text, so a missing value is an empty string,
    // while a missing video bit rate is 0.0, as in the Matroska row.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<double>("videoBitrate");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("playTime");
    QTest::addColumn<QString>("audioCodec");
    QTest::addColumn<QString>("audioBitrate");
    QTest::addColumn<QString>("audioSampleRate");
    QTest::addColumn<int>("audioChannels");

    // As given to ffmpeg by make-fixtures.sh and as `mediainfo` prints them
    // (bit rates and lengths are the muxers' own).
    QTest::newRow("Matroska H.264 AAC") << "video_h264_aac.mkv"
                                        << "AVC" << 0.0 << 25.0 << 320 << 240 << 3 << "AAC"
                                        << ""
                                        << "44100" << 2;
    // Bit rates are expected in kbit/s with their fraction kept for video: 118605 bit/s becomes
    // 118.605.
    QTest::newRow("MP4 H.264 AAC 29.97") << "video_h264_aac.mp4"
                                         << "AVC" << 118.605 << 29.97 << 640 << 360 << 2 << "AAC"
                                         << "96"
                                         << "48000" << 1;
    QTest::newRow("AVI XviD MP3") << "video_xvid_mp3.avi"
                                  << "XviD V.1x" << 337.408 << 25.0 << 320 << 240 << 3 << "MP3"
                                  << "128"
                                  << "44100" << 2;
    QTest::newRow("AVI DivX 5 without audio")
        << "video_divx5_noaudio.avi"
        << "DivX V.5x" << 146.216 << 15.0 << 160 << 120 << 2 << ""
        << ""
        << "" << 0;
    QTest::newRow("MPEG-1 with Layer 2")
        << "video_mpeg1.mpg"
        << "MPEG-1 Video" << 502.701 << 25.0 << 352 << 288 << 2 << "MPEG Audio"
        << "192"
        << "44100" << 1;
}

void TestVideoAnalyser::fixtures()
{
    QFETCH(QString, file);
    VideoAnalyser analyser;
    ErrPair err;
    QVERIFY2(analyser.GetHeader(MediaFixture::fixture(file), err), qPrintable(err.strErrDescr));
    const VideoHeader &rec = udtVideoHeader;
    QTEST(rec.strVideoCodec, "videoCodec");
    QFETCH(double, videoBitrate);
    // Compared with a tolerance because the value comes from a division and need not equal the
    // literal bit for bit; 1e-9 is still far below the third decimal the rows use.
    QVERIFY2(qAbs(rec.dblVideoBitrate - videoBitrate) < 1e-9,
             qPrintable(QString::number(rec.dblVideoBitrate)));
    QFETCH(double, frameRate);
    QVERIFY2(qAbs(rec.dblFrameRate - frameRate) < 1e-9,
             qPrintable(QString::number(rec.dblFrameRate)));
    QTEST(int(rec.intWidth), "width");
    QTEST(int(rec.intHeight), "height");
    QTEST(int(rec.lngPlayTime), "playTime");
    QTEST(rec.strAudioCodec, "audioCodec");
    QTEST(rec.strAudioBitrate, "audioBitrate");
    QTEST(rec.strAudioSampleRate, "audioSampleRate");
    QTEST(int(rec.bytAudioChannels), "audioChannels");
    // A successful read must leave nothing in the log; the failing tests below expect exactly one
    // entry.
    QCOMPARE(fx->logEntries(), 0);
}

void TestVideoAnalyser::unreadableFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("errNo");
    QTest::newRow("zero bytes") << MediaFixture::fixture("damaged_empty.mkv")
                                << MediaErrors::InvalidFileFormat;
    QTest::newRow("cut in its headers")
        << MediaFixture::fixture("damaged_truncated.mkv") << MediaErrors::InvalidFileFormat;
    QTest::newRow("random bytes as AVI")
        << MediaFixture::fixture("damaged_random.avi") << MediaErrors::InvalidFileFormat;
    QTest::newRow("missing") << MediaFixture::fixture("no_such_film.avi")
                             << MediaErrors::FileNotFound;
    // "fifo" is a marker, not a path: the pipe has to be made in the fixture's directory, which
    // does not exist yet while the rows are built. unreadableFiles() replaces the marker.
    QTest::newRow("pipe") << QStringLiteral("fifo") << MediaErrors::PathFileAccess;
}

void TestVideoAnalyser::unreadableFiles()
{
    QFETCH(QString, path);
    if (path == QLatin1String("fifo")) {
        path = fx->dir.filePath(QStringLiteral("pipe.mkv"));
        // Opening a pipe for reading normally blocks until a writer comes, and none comes here, so
        // an analyser that simply opened the path would hang the test. Mode 0600 lets the owner
        // read it, so the expected error is not due to missing permissions.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    VideoAnalyser analyser;
    // A leftover from an earlier film. The check for 0 further down proves that a failing
    // GetHeader clears the global header instead of leaving old values for the caller to show.
    udtVideoHeader.intWidth = 99;
    ErrPair err;
    QVERIFY(!analyser.GetHeader(path, err));
    QTEST(err.lngErrNo, "errNo");
    // The suffix names where the error arose; it is appended to the description, so the reason
    // itself comes first.
    QVERIFY2(
        err.strErrDescr.endsWith(QStringLiteral(" (Modul VideoAnalyser - Function GetHeader)")),
        qPrintable(err.strErrDescr));
    QCOMPARE(udtVideoHeader.intWidth, qint16(0));
    QCOMPARE(fx->logEntries(), 1);
}

void TestVideoAnalyser::largeSparseFile()
{
    // A film beyond 4 GiB: the real header at the start, then a hole. The
    // library sees the whole size and reads only what its parse needs.
    const QString path = fx->dir.filePath(QStringLiteral("large.mkv"));
    // The copy is needed because the file is resized next, which must not touch the shared
    // fixture.
    QVERIFY(QFile::copy(MediaFixture::fixture("video_h264_aac.mkv"), path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The ll suffix makes the whole product 64 bits wide; in int it would overflow. 5 * 1024 *
    // 1024 * 1024 is 5368709120, the size expected from the library below, and more than 32 bits
    // can hold.
    QVERIFY(file.resize(5ll * 1024 * 1024 * 1024));
    file.close();

    MediaInfoLibSource source;
    ErrPair openErr;
    // The library is asked directly first, to show that it sees the full size; only then does the
    // analyser read the same file. Its values must equal those of the short original in
    // fixtures_data().
    QVERIFY(source.Open(path, openErr));
    QCOMPARE(source.Get(QStringLiteral("FileSize"), MediaInfoSource::General),
             QStringLiteral("5368709120"));
    source.Close();

    VideoAnalyser analyser;
    ErrPair err;
    QVERIFY2(analyser.GetHeader(path, err), qPrintable(err.strErrDescr));
    QCOMPARE(udtVideoHeader.strVideoCodec, QStringLiteral("AVC"));
    QCOMPARE(udtVideoHeader.intWidth, qint16(320));
    QCOMPARE(udtVideoHeader.lngPlayTime, 3);
}

FakeSource::Values TestVideoAnalyser::typical()
{
    // A complete, well-formed film that the tables alter one entry at a time. It has no CodecID,
    // so the codec name comes from Format. Rates are in bit/s and the duration is in milliseconds,
    // as the analyser receives them before converting.
    return {{"1:Format", "AVC"},  {"1:BitRate", "1500000"}, {"1:FrameRate", "25.000"},
            {"1:Width", "720"},   {"1:Height", "576"},      {"0:Duration", "5423500"},
            {"2:Format", "AC-3"}, {"2:BitRate", "448000"},  {"2:SamplingRate", "48000"},
            {"2:Channel(s)", "6"}};
}

void TestVideoAnalyser::conversions_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("text");
    // Names an entry of the map that conversions() builds from the header; a name not in that map
    // would compare as an empty string.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    QTest::newRow("video bit rate in kbit/s") << "1:BitRate"
                                              << "1500000"
                                              << "videoBitrate"
                                              << "1500";
    // Text that is no number gives 0 for video, but an empty string for audio further down,
    // because the audio fields are text.
    QTest::newRow("video bit rate unreadable") << "1:BitRate"
                                               << "n/a"
                                               << "videoBitrate"
                                               << "0";
    QTest::newRow("frame rate 25") << "1:FrameRate"
                                   << "25"
                                   << "frameRate"
                                   << "25";
    // The frame rate rows expect a value with two digits before the decimal point, wherever the
    // point stood in the input: 25000 and 2.5 both end as 25, and 2997 and 29970 both as 29.97.
    // Zero has to stay zero, since no scaling could bring it into that range.
    QTest::newRow("frame rate 25000") << "1:FrameRate"
                                      << "25000"
                                      << "frameRate"
                                      << "25";
    QTest::newRow("frame rate 29970") << "1:FrameRate"
                                      << "29970"
                                      << "frameRate"
                                      << "29.97";
    QTest::newRow("frame rate 2997") << "1:FrameRate"
                                     << "2997"
                                     << "frameRate"
                                     << "29.97";
    QTest::newRow("frame rate 2.5") << "1:FrameRate"
                                    << "2.5"
                                    << "frameRate"
                                    << "25";
    QTest::newRow("frame rate 0") << "1:FrameRate"
                                  << "0"
                                  << "frameRate"
                                  << "0";
    // 5423500 ms is 5423.5 s, exactly between two whole seconds; the even one, 5424, is expected.
    QTest::newRow("play time half to even") << "0:Duration"
                                            << "5423500"
                                            << "playTime"
                                            << "5424";
    QTest::newRow("play time 0") << "0:Duration"
                                 << "0"
                                 << "playTime"
                                 << "0";
    // 2592000000 ms is above 2147483647, the largest signed 32-bit number, so the milliseconds
    // must be read in a wider type. The resulting 2592000 seconds fit into 32 bits again.
    QTest::newRow("play time of 30 days is not cut") << "0:Duration"
                                                     << "2592000000"
                                                     << "playTime"
                                                     << "2592000";
    QTest::newRow("play time with fraction") << "0:Duration"
                                             << "3023.456"
                                             << "playTime"
                                             << "3";
    QTest::newRow("audio bit rate") << "2:BitRate"
                                    << "128000"
                                    << "audioBitrate"
                                    << "128";
    QTest::newRow("audio bit rate empty") << "2:BitRate"
                                          << ""
                                          << "audioBitrate"
                                          << "";
    QTest::newRow("audio bit rate no number") << "2:BitRate"
                                              << "VBR"
                                              << "audioBitrate"
                                              << "";
    QTest::newRow("sample rate") << "2:SamplingRate"
                                 << "44100"
                                 << "audioSampleRate"
                                 << "44100";
    // Two rates in one text are not a single number, so the field stays empty rather than taking
    // the first of them.
    QTest::newRow("sample rate of two layers") << "2:SamplingRate"
                                               << "48000 / 24000"
                                               << "audioSampleRate"
                                               << "";
    QTest::newRow("no audio stream") << "2:Channel(s)"
                                     << ""
                                     << "audioChannels"
                                     << "0";
}

void TestVideoAnalyser::conversions()
{
    QFETCH(QString, parameter);
    QFETCH(QString, text);
    QFETCH(QString, field);
    FakeSource::Values values = typical();
    // insert() replaces the entry of the same key, so the row's text is the one difference from
    // the typical film.
    values.insert(parameter, text);
    bool closed = false;
    // The factory copies the table for each source it makes. Both captures are by reference, so
    // values and closed have to stay alive as long as the analyser may ask for a source.
    VideoAnalyser analyser([&] { return std::make_unique<FakeSource>(values, &closed); });
    ErrPair err;
    QVERIFY(analyser.GetHeader(QStringLiteral("film.mkv"), err));
    QVERIFY(closed);
    const VideoHeader &rec = udtVideoHeader;
    // Every field is turned into text so that one "expected" column can serve numbers and strings
    // alike.
    const QHash<QString, QString> fields{{"videoBitrate", QString::number(rec.dblVideoBitrate)},
                                         {"frameRate", QString::number(rec.dblFrameRate)},
                                         {"playTime", QString::number(rec.lngPlayTime)},
                                         {"audioBitrate", rec.strAudioBitrate},
                                         {"audioSampleRate", rec.strAudioSampleRate},
                                         {"audioChannels", QString::number(rec.bytAudioChannels)}};
    QTEST(fields.value(field), "expected");
    // An odd text in one parameter must not disturb the others: the width is still that of the
    // typical film.
    QCOMPARE(rec.intWidth, qint16(720));
}

void TestVideoAnalyser::failures_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("errNo");
    // What strVideoCodec holds after the failure. It is empty when the source fails before giving
    // a value, and "AVC" when a later field overflows, so the header keeps what was filled in up
    // to then.
    QTest::addColumn<QString>("codecKept");
    QTest::newRow("cannot open") << "fail"
                                 << "" << 53 << "";
    QTest::newRow("library out of memory") << "throw"
                                           << "" << int(MediaErrors::OutOfMemory) << "";
    // The width field is a qint16, which ends at 32767, so 40000 must be reported and not wrap to
    // a negative width.
    QTest::newRow("width beyond 16 bits") << "1:Width"
                                          << "40000" << int(MediaErrors::Overflow) << "AVC";
    // A byte ends at 255; cut to a byte, 300 channels would show as 44.
    QTest::newRow("channels beyond a byte") << "2:Channel(s)"
                                            << "300" << int(MediaErrors::Overflow) << "AVC";
    // The limit applies after the conversion to kbit/s: 40000000 bit/s is 40000, above 32767.
    QTest::newRow("audio bit rate beyond 16 bits")
        << "2:BitRate"
        << "40000000" << int(MediaErrors::Overflow) << "AVC";
}

void TestVideoAnalyser::failures()
{
    QFETCH(QString, parameter);
    QFETCH(QString, text);
    FakeSource::Values values = typical();
    values.insert(parameter, text);
    bool closed = false;
    VideoAnalyser analyser([&] { return std::make_unique<FakeSource>(values, &closed); });
    ErrPair err;
    QVERIFY(!analyser.GetHeader(QStringLiteral("film.mkv"), err));
    // Holds for the "fail" row too: the source is closed even when Open returned false.
    QVERIFY(closed);
    QTEST(err.lngErrNo, "errNo");
    QVERIFY(
        err.strErrDescr.endsWith(QStringLiteral(" (Modul VideoAnalyser - Function GetHeader)")));
    // The header is global and earlier rows left "AVC" in it, so an empty codec here also shows
    // that GetHeader cleared it before it failed.
    QTEST(udtVideoHeader.strVideoCodec, "codecKept");
    QCOMPARE(fx->logEntries(), 1);
}

void TestVideoAnalyser::codecNames_data()
{
    QTest::addColumn<QString>("codecId");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("codec");
    QTest::newRow("DX50") << "DX50"
                          << "MPEG-4 Visual"
                          << ""
                          << ""
                          << "DivX V.5x";
    // Codec ids are matched without regard to case, and a known id wins over the format: "dx50"
    // gives "DivX V.5x" although the format says "MPEG-4 Visual". An unknown id such as "FMP4"
    // leaves the format as the name.
    QTest::newRow("dx50, letter case") << "dx50"
                                       << "MPEG-4 Visual"
                                       << ""
                                       << ""
                                       << "DivX V.5x";
    QTest::newRow("DIV3") << "DIV3"
                          << "MPEG-4 Visual"
                          << ""
                          << ""
                          << "DivX V.3x";
    QTest::newRow("Cinepak") << "cvid"
                             << "Cinepak"
                             << ""
                             << ""
                             << "Cinepack";
    QTest::newRow("other id, format stands") << "FMP4"
                                             << "MPEG-4 Visual"
                                             << ""
                                             << ""
                                             << "MPEG-4 Visual";
    QTest::newRow("H264 stays") << ""
                                << "H264"
                                << ""
                                << ""
                                << "H264";
    QTest::newRow("MPEG-2 video") << ""
                                  << "MPEG Video"
                                  << "Version 2"
                                  << ""
                                  << "MPEG-2 Video";
    // For "MPEG Audio" the profile decides: Layer 3 gives "MP3" in either version, while Layer 2
    // keeps the format. For "MPEG Video" it is the version that enters the name.
    QTest::newRow("MPEG-1 Layer 3") << "55"
                                    << "MPEG Audio"
                                    << "Version 1"
                                    << "Layer 3"
                                    << "MP3";
    QTest::newRow("MPEG-2 Layer 3 is MP3, not MP3 Pro") << ""
                                                        << "MPEG Audio"
                                                        << "Version 2"
                                                        << "Layer 3"
                                                        << "MP3";
    QTest::newRow("Layer 2 keeps the format") << ""
                                              << "MPEG Audio"
                                              << "Version 1"
                                              << "Layer 2"
                                              << "MPEG Audio";
}

void TestVideoAnalyser::codecNames()
{
    QFETCH(QString, codecId);
    QFETCH(QString, format);
    QFETCH(QString, version);
    QFETCH(QString, profile);
    FakeSource::Values values = typical();
    // The same texts for the video and the audio stream: both are named
    // by one rule.
    for (const char *kind : {"1", "2"}) {
        values.insert(QLatin1String(kind) + QStringLiteral(":CodecID"), codecId);
        values.insert(QLatin1String(kind) + QStringLiteral(":Format"), format);
        values.insert(QLatin1String(kind) + QStringLiteral(":Format_Version"), version);
        values.insert(QLatin1String(kind) + QStringLiteral(":Format_Profile"), profile);
    }
    // Not checked here, but FakeSource::Close writes through the pointer, so it must point to a
    // living bool.
    bool closed = false;
    VideoAnalyser analyser([&] { return std::make_unique<FakeSource>(values, &closed); });
    ErrPair err;
    QVERIFY(analyser.GetHeader(QStringLiteral("film.avi"), err));
    QTEST(udtVideoHeader.strVideoCodec, "codec");
    QTEST(udtVideoHeader.strAudioCodec, "codec");
}

void TestVideoAnalyser::extensionsAndFilter()
{
    VideoAnalyser analyser;
    QVERIFY(analyser.IsValidFile(QStringLiteral("Film.MkV")));
    QVERIFY(analyser.IsValidFile(QStringLiteral("film.mp4v")));
    QVERIFY(!analyser.IsValidFile(QStringLiteral("film.mp3")));
    QVERIFY(!analyser.IsValidFile(QStringLiteral("film")));
    // The count and both ends pin the list. The filter text has an order of its own, starting with
    // *.divx while the list starts with AVI, so a new type has to be checked in both.
    QCOMPARE(analyser.SupportedTypes().size(), 16);
    QCOMPARE(analyser.SupportedTypes().first(), QStringLiteral("AVI"));
    QCOMPARE(analyser.SupportedTypes().last(), QStringLiteral("MP4V"));
    QVERIFY(analyser.VideoFileFilter().startsWith(QStringLiteral("Videodateien (*.divx,*.avi,")));
    QVERIFY(analyser.VideoFileFilter().endsWith(QStringLiteral(";*.rm;*.rv;*.rmvb")));
}

// The helper process as damaged files make it behave: it answers, refuses
// the file, stalls for ever, dies, or asks for memory without end, as the
// name of the file asked for says ("answer-1.mkv", "stall.mkv"). This test
// program plays the helper when started with ProbeDoubleFlag.
const char *const ProbeDoubleFlag = "--probe-double";

int probeDouble()
{
    char line[4096];
    // One request per line, one answer per request. The loop ends with exit code 0 when the parent
    // closes the pipe and fgets returns null.
    while (std::fgets(line, sizeof line, stdin)) {
        // requestedFile() turns the request line back into a path. baseName() stops at the first
        // dot, so "answer-1.mkv" gives "answer-1". The file need not exist, since only its name is
        // used.
        const QString name =
            QFileInfo(MediaInfoProbe::requestedFile(QByteArray(line).trimmed())).baseName();
        if (name.startsWith(QLatin1String("answer"))) {
            // The width tells the files apart.
            std::printf("O\n0\tDuration\t61500\n1\tFormat\tAVC\n1\tWidth\t%d\n"
                        "1\tHeight\t576\n1\tFrameRate\t25.000\n2\tFormat\tAAC\n"
                        "2\tChannel(s)\t2\n.\n",
                        700 + name.section(u'-', 1).toInt());
        } else if (name == QLatin1String("refuse")) {
            // A refusal opens with "E", an error number and a reason, and is closed by the same
            // dot. It is a complete answer, so the helper can go on to the next file.
            std::fputs("E\t321\tFile not readable: no audio or video stream of a known "
                       "format\n.\n",
                       stdout);
        } else if (name == QLatin1String("stall")) {
            std::fputs("O\n0\tDuration\t61500\n", stdout); // begun, never ended
            // Output to a pipe is held back until the buffer fills, so without the flush the
            // parent would not see that an answer had begun.
            std::fflush(stdout);
            // pause() returns after a handled signal, hence the loop.
            for (;;)
                ::pause();
        } else if (name == QLatin1String("long")) {
            // Half as long again as an answer may be: the bound's worth
            // first, then, once that is read, the rest with the answer's end,
            // so that the end comes with the bytes that cross the bound.
            const QByteArray answer = "O\n0\tDuration\t61500\n0\tTitle\t" +
                                      QByteArray(MediaInfoHelper::MaxAnswerBytes * 3 / 2, 'a') +
                                      "\n.\n";
            const qint64 first = MediaInfoHelper::MaxAnswerBytes;
            for (const auto &[from, to] : {std::pair<qint64, qint64>(0, first),
                                           std::pair<qint64, qint64>(first, answer.size())}) {
                ::usleep(300 * 1000);
                // Each part in one write, past the buffering of stdio.
                for (qint64 pos = from; pos < to;) {
                    // write() may take fewer bytes than offered, so the loop advances by what was
                    // written. Going past stdio keeps the order because every earlier answer was
                    // flushed at the end of its turn.
                    const ssize_t written = ::write(1, answer.constData() + pos, size_t(to - pos));
                    if (written <= 0)
                        return 1;
                    pos += written;
                }
            }
        } else if (name == QLatin1String("announce")) {
            // Bytes announced past the bound, never sent.
            std::printf("O\nCover\t#%lld\n", MediaInfoHelper::MaxAnswerBytes * 10);
            std::fflush(stdout);
            for (;;)
                ::pause();
        } else if (name == QLatin1String("crash")) {
            std::abort();
        } else {
            // "hog": memory without end, as a damaged file made the library ask.
            QList<char *> blocks;
            for (;;) {
                char *block = new char[16 * 1024 * 1024];
                // Writing to the block makes the system back it with real memory; untouched pages
                // might cost nothing. When the limit is reached, new throws and the uncaught
                // exception ends the process.
                std::memset(block, 1, 16 * 1024 * 1024);
                blocks << block;
            }
        }
        // The parent waits for the answer before it sends more, so an answer left in the buffer
        // would block both sides.
        std::fflush(stdout);
    }
    return 0;
}

std::shared_ptr<MediaInfoHelper> doubleHelper(int timeMs)
{
    MediaInfoHelper::Limits limits;
    limits.timeMs = timeMs;
    // 96 MiB is ample for the short answers of the double, yet is used up after a few of the 16
    // MiB blocks of "hog", so that row ends quickly.
    limits.dataBytes = 96LL * 1024 * 1024;
    // Runs this very executable again; the flag makes main() branch into probeDouble().
    // applicationFilePath() needs the QCoreApplication that main() creates before the tests.
    return std::make_shared<MediaInfoHelper>(QCoreApplication::applicationFilePath(),
                                             QStringList{QString::fromLatin1(ProbeDoubleFlag)},
                                             limits);
}

void TestVideoAnalyser::helperUnderLimits_data()
{
    QTest::addColumn<QString>("hostile");
    QTest::addColumn<int>("errNo");
    // 1 where the helper survives the bad file, as after a refusal, and 2 where it is stopped or
    // dies and a new one serves the rest.
    QTest::addColumn<int>("starts"); // helper processes for the whole batch
    QTest::addColumn<int>("timeMs");
    QTest::addColumn<QString>("says"); // the reason's start; empty: not compared
    // Limits far beyond what the double needs to answer; the row that
    // stalls waits out the program's own limit.
    QTest::newRow("refuses the file")
        << "refuse" << int(MediaErrors::InvalidFileFormat) << 1 << 30000 << QString();
    QTest::newRow("stalls") << "stall" << int(MediaErrors::InvalidFileFormat) << 2
                            << MediaInfoLimits().timeMs
                            << QStringLiteral(
                                   "File not readable: reading its headers took too long");
    // Refused when announced, not waited for until the time is up.
    QTest::newRow("announces more than the bound")
        << "announce" << int(MediaErrors::InvalidFileFormat) << 2 << 30000
        << MediaErrors::description(MediaErrors::InvalidFileFormat);
    QTest::newRow("dies") << "crash" << int(MediaErrors::OutOfMemory) << 2 << 30000 << QString();
    QTest::newRow("eats memory") << "hog" << int(MediaErrors::OutOfMemory) << 2 << 30000
                                 << QString();
}

// A batch of films read in turn by one helper, a damaged one in the middle:
// the damaged file alone fails, within the limits, and the helper it
// stopped is replaced for the rest of the batch.
void TestVideoAnalyser::helperUnderLimits()
{
    QFETCH(QString, hostile);
    QFETCH(int, errNo);
    QFETCH(int, starts);
    QFETCH(int, timeMs);
    QFETCH(QString, says);
    const std::shared_ptr<MediaInfoHelper> helper = doubleHelper(timeMs);
    // Every source the analyser asks for shares this one helper, so the process outlives the
    // single film and starts() counts for the whole batch.
    VideoAnalyser analyser([&] { return std::make_unique<ProbedMediaInfoSource>(helper); });
    const auto film = [&](const QString &name) {
        return fx->dir.filePath(name + QStringLiteral(".mkv"));
    };
    // Films 1 to 3 show the helper working, film 4 is the bad one, and films 5 and 6 show that
    // reading recovers. The widths 701 to 706 prove that an answer belongs to its own film and is
    // not left over from another.
    for (int i = 1; i <= 6; ++i) {
        ErrPair err;
        if (i == 4) {
            QVERIFY(!analyser.GetHeader(film(hostile), err));
            QCOMPARE(err.lngErrNo, errNo);
            QVERIFY2(err.strErrDescr.endsWith(
                         QStringLiteral(" (Modul VideoAnalyser - Function GetHeader)")),
                     qPrintable(err.strErrDescr));
            // An empty "says" passes here for any text, since every string starts with the empty
            // one.
            QVERIFY2(err.strErrDescr.startsWith(says), qPrintable(err.strErrDescr));
            QCOMPARE(udtVideoHeader.intWidth, qint16(0));
            continue;
        }
        QVERIFY2(analyser.GetHeader(film(QStringLiteral("answer-%1").arg(i)), err),
                 qPrintable(err.strErrDescr));
        const VideoHeader &rec = udtVideoHeader;
        QCOMPARE(rec.strVideoCodec, QStringLiteral("AVC"));
        QCOMPARE(int(rec.intWidth), 700 + i);
        QCOMPARE(int(rec.intHeight), 576);
        QCOMPARE(rec.dblFrameRate, 25.0);
        QCOMPARE(int(rec.lngPlayTime), 62);
        QCOMPARE(rec.strAudioCodec, QStringLiteral("AAC"));
        QCOMPARE(int(rec.bytAudioChannels), 2);
    }
    QCOMPARE(helper->starts(), starts);
    // Of the six films only the fourth may reach the log.
    QCOMPARE(fx->logEntries(), 1);
}

// The program's own way: every analyser reads through the one helper
// beside the program, the real one, whatever the file gives.
void TestVideoAnalyser::programReadsThroughOneHelper()
{
    // Drops a helper that an earlier test may have used, so that the count of starts begins at
    // zero.
    MediaInfoHelper::setShared(nullptr);
    const std::shared_ptr<MediaInfoHelper> helper = MediaInfoHelper::shared();
    QVERIFY2(helper, "tavlin-mediainfo is built beside the tests");
    // Getting the shared helper does not start its process; the first read does.
    QCOMPARE(helper->starts(), 0);
    // A name with a line break and a tab travels in one request line.
    const QString oddName = fx->dir.filePath(QStringLiteral("Film\nmit\tZeichen ä.mkv"));
    QVERIFY(QFile::copy(MediaFixture::fixture("video_h264_aac.mkv"), oddName));
    QStringList films{oddName};
    for (const char *name : {"video_h264_aac.mkv", "video_h264_aac.mp4", "video_xvid_mp3.avi",
                             "video_divx5_noaudio.avi", "video_mpeg1.mpg"})
        films << MediaFixture::fixture(QLatin1String(name));
    for (int round = 0; round < 2; ++round) {
        for (const QString &film : films) {
            // A new analyser for each film, so the single start counted at the end cannot be due
            // to one analyser holding on to its helper.
            VideoAnalyser analyser;
            ErrPair err;
            QVERIFY2(analyser.GetHeader(film, err), qPrintable(err.strErrDescr));
            QVERIFY(udtVideoHeader.intWidth > 0);
        }
        VideoAnalyser analyser;
        ErrPair err;
        // A damaged file in each round is refused without costing the process: fourteen reads in
        // two rounds, still one start.
        QVERIFY(!analyser.GetHeader(MediaFixture::fixture("damaged_random.avi"), err));
        QCOMPARE(err.lngErrNo, MediaErrors::InvalidFileFormat);
    }
    QCOMPARE(helper->starts(), 1);
}

// An answer over the bound is refused whether its end came with the bytes
// that crossed the bound or later: the same file, the same verdict, each
// time; the file after it is read by a new helper.
void TestVideoAnalyser::helperAnswerOverTheBoundRefused()
{
    const std::shared_ptr<MediaInfoHelper> helper = doubleHelper(30000);
    const QString longAnswer = fx->dir.filePath(QStringLiteral("long.mkv"));
    const QString answer = fx->dir.filePath(QStringLiteral("answer-1.mkv"));
    for (int i = 0; i < 5; ++i) {
        MediaInfoHelper::Values values;
        ErrPair err;
        QVERIFY2(!helper->read(longAnswer, values, err), qPrintable(QString::number(i)));
        QCOMPARE(err.lngErrNo, MediaErrors::InvalidFileFormat);
        // A refused answer must hand over none of the values that came before the bound was
        // crossed.
        QVERIFY(values.isEmpty());
        err.clear();
        QVERIFY2(helper->read(answer, values, err), qPrintable(err.strErrDescr));
        QCOMPARE(values.value(
                     MediaInfoHelper::valueKey(MediaInfoSource::Video, QStringLiteral("Width"))),
                 QStringLiteral("701"));
    }
    // Each long answer costs one helper. The first start meets the first long answer; the
    // replacement reads answer-1.mkv and then meets the next long one. Five rounds thus use five
    // helpers up, and the sixth reads the last good file.
    QCOMPARE(helper->starts(), 6);
}

int main(int argc, char **argv)
{
    // Must come before anything else: without this branch the child would run the whole test
    // suite, which would start further children. The double needs no application object.
    if (argc >= 2 && std::strcmp(argv[1], ProbeDoubleFlag) == 0)
        return probeDouble();
    QCoreApplication app(argc, argv);
    TestVideoAnalyser test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_videoanalyser.moc"
