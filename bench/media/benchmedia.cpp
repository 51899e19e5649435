// Reads every audio and video file of a folder through AudioAnalyser and
// VideoAnalyser, and through bare TagLib and MediaInfo loops that read the
// same values, and prints files per second of each (best of the runs) and
// the video analyser's share of the bare loop's rate.
//
//   tavlin_bench_media <folder> [runs]

#include "media/audioanalyser.h"
#include "media/videoanalyser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <MediaInfo/MediaInfo.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <functional>

namespace {

QTextStream out(stdout);

// Best time of runs over the files; prints the number of files read
// successfully and gives files per second.
double measure(const QString &name, const QStringList &files, int runs,
               const std::function<bool(const QString &)> &read)
{
    qint64 best = std::numeric_limits<qint64>::max();
    int ok = 0;
    for (int run = 0; run < runs; ++run) {
        ok = 0;
        QElapsedTimer timer;
        timer.start();
        for (const QString &file : files)
            ok += read(file) ? 1 : 0;
        best = std::min(best, timer.nsecsElapsed());
    }
    const double seconds = double(best) / 1e9;
    out << QStringLiteral("%1: %2 files (%3 read) in %4 ms, %5 files/s\n")
               .arg(name, -28)
               .arg(files.size())
               .arg(ok)
               .arg(seconds * 1000.0, 0, 'f', 1)
               .arg(files.isEmpty() ? 0.0 : files.size() / seconds, 0, 'f', 0);
    out.flush();
    return files.isEmpty() ? 0.0 : files.size() / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        out << "usage: tavlin_bench_media <folder> [runs]\n";
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    AudioAnalyser audio;
    VideoAnalyser video;
    QStringList audioFiles;
    QStringList videoFiles;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        if (audio.IsValidFile(name))
            audioFiles << dir.filePath(name);
        if (video.IsValidFile(name))
            videoFiles << dir.filePath(name);
    }

    measure(QStringLiteral("bare TagLib loop"), audioFiles, runs, [](const QString &file) {
        const QByteArray encoded = QFile::encodeName(file);
        TagLib::FileRef ref(encoded.constData(), true, TagLib::AudioProperties::Average);
        if (ref.isNull() || !ref.tag() || !ref.audioProperties())
            return false;
        const TagLib::Tag *tag = ref.tag();
        volatile size_t sink = tag->title().size() + tag->artist().size() + tag->album().size() +
                               tag->genre().size() + tag->year() + tag->track() +
                               size_t(ref.audioProperties()->bitrate());
        (void)sink;
        return true;
    });
    measure(QStringLiteral("AudioAnalyser"), audioFiles, runs, [&audio](const QString &file) {
        ErrPair err;
        return audio.GetHeaderAndTag(file, err);
    });

    const double bare =
        measure(QStringLiteral("bare MediaInfo loop"), videoFiles, runs, [](const QString &file) {
            MediaInfoLib::MediaInfo info;
            info.Option(L"ParseSpeed", L"0.5");
            if (info.Open(file.toStdWString()) == 0)
                return false;
            volatile size_t sink = 0;
            for (const wchar_t *p : {L"Format", L"BitRate", L"FrameRate", L"Width", L"Height"})
                sink = sink + info.Get(MediaInfoLib::Stream_Video, 0, p).size();
            sink = sink + info.Get(MediaInfoLib::Stream_General, 0, L"Duration").size();
            for (const wchar_t *p : {L"Format", L"BitRate", L"SamplingRate", L"Channel(s)"})
                sink = sink + info.Get(MediaInfoLib::Stream_Audio, 0, p).size();
            info.Close();
            return true;
        });
    // Through the media-info helper beside this program, as the program
    // reads: one helper process for all the files.
    const double analyser =
        measure(QStringLiteral("VideoAnalyser"), videoFiles, runs, [&video](const QString &file) {
            ErrPair err;
            return video.GetHeader(file, err);
        });
    if (bare > 0)
        out << QStringLiteral("VideoAnalyser / bare MediaInfo loop: %1 (goal >= 0.5)\n")
                   .arg(analyser / bare, 0, 'f', 2);
    return 0;
}
