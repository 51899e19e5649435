// The media-info helper: reads the headers of the files it is asked for,
// one after the other, and prints what the analyses need (see
// protocol.h); reads audio files' tags with TagLib when asked so and
// writes them into a copy of the file (see audiotagedit.h). Its limits of
// time and memory are set by the program that starts it.
//
// "--stall-on <file>" and "--crash-on <file>" are for tests of those
// limits: the helper gives no answer for that file for a minute, as a file
// that stalls a library does, or dies at it, as a file that overflows a
// library's stack makes it, whatever the speed of the machine.
#include "mediahelper/audiotagedit.h"
#include "mediahelper/audiotagreader.h"
#include "mediahelper/confinement.h"
#include "mediahelper/mediainfolibsource.h"
#include "mediahelper/protocol.h"
#include "mediahelper/tagverify.h"
#include "platform/heaptuning.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

void print(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void answer(const QString &fileName)
{
    MediaInfoLibSource source;
    ErrPair err;
    if (!source.Open(fileName, err)) {
        print(QStringLiteral("E\t") + QString::number(err.lngErrNo) + QLatin1Char('\t') +
              oneLine(err.strErrDescr));
        return;
    }
    print(QStringLiteral("O"));
    for (const MediaInfoProbe::Parameter &p : MediaInfoProbe::parameters())
        print(QString::number(p.kind) + QLatin1Char('\t') + p.name + QLatin1Char('\t') +
              oneLine(source.Get(p.name, MediaInfoSource::StreamKind(p.kind))));
    source.Close();
}

void answerTags(const QString &fileName)
{
    const QByteArray lines = AudioTagProbe::answer(AudioAnalysis::readFile(fileName));
    std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
}

void answerWrite(const AudioTagEdit::Result &result)
{
    const QByteArray lines = AudioTagEdit::answer(result);
    std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
}

// An answer with a picture is hundreds of kilobytes: in a pipe of the
// usual 64 KiB it would pass in many turns of the two processes, each a
// wait for the scheduler on a busy machine. A larger pipe takes it at once
// (best effort: the system's bound for pipes may be lower).
void widenAnswerPipe()
{
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1024 * 1024);
}

// The program gives the helper a processor time for its first file (the
// soft limit) and no hard one: each file gets that time anew, counted from
// what the files before it used, so that a long-lived helper is not ended
// by the sum of many good files.
void grantProcessorTime(rlim_t perFile)
{
    struct rusage usage
    {
    };
    if (perFile == RLIM_INFINITY || ::getrusage(RUSAGE_SELF, &usage) != 0)
        return;
    const rlim_t used = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
    struct rlimit limit
    {
    };
    if (::getrlimit(RLIMIT_CPU, &limit) != 0)
        return;
    limit.rlim_cur =
        limit.rlim_max == RLIM_INFINITY ? used + perFile : std::min(limit.rlim_max, used + perFile);
    ::setrlimit(RLIMIT_CPU, &limit);
}

} // namespace

int main(int argc, char **argv)
{
    // Sets the locale as the program has it (UTF-8), which the library's
    // conversion of file names to bytes goes by.
    QCoreApplication app(argc, argv);
    // A cover passes through buffers of a few hundred KB (the tag read, the
    // picture, its answer): kept for the next file, not mapped anew each time.
    HeapTuning::keepFreedMemoryForReuse();
    // The reading mode, in which a process that wrote no copy reads it for
    // the proof of the write.
    if (argc == 2 && std::strcmp(argv[1], "--verify") == 0)
        return TagVerify::run();
    QString stallOn;
    QString crashOn;
    if (argc == 3 && std::strcmp(argv[1], "--stall-on") == 0) {
        stallOn = QFile::decodeName(argv[2]);
    } else if (argc == 3 && std::strcmp(argv[1], "--crash-on") == 0) {
        crashOn = QFile::decodeName(argv[2]);
    } else if (argc != 1) {
        std::fputs("usage: tavlin-mediainfo [--verify | --stall-on file | --crash-on file] "
                   "(requests on standard input, see protocol.h)\n",
                   stderr);
        return 2;
    }
    // The socket the program hands each copy over by, as a descriptor.
    int copySocket = -1;
    if (const char *socket = std::getenv(AudioTagEdit::CopySocketVariable)) {
        copySocket = std::atoi(socket);
        ::unsetenv(AudioTagEdit::CopySocketVariable);
    }
    // From here on the helper writes nothing but the copies it is handed:
    // a file that took over a library cannot reach any other.
    HelperConfinement::confine();
    struct rlimit cpu
    {
    };
    const rlim_t perFile = ::getrlimit(RLIMIT_CPU, &cpu) == 0 ? cpu.rlim_cur : RLIM_INFINITY;
    widenAnswerPipe();
    std::ios::sync_with_stdio(false);
    // A tag write between its two steps: the file parsed, the copy awaited.
    AudioTagEdit::Edit edit;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QByteArray request = QByteArray::fromStdString(line);
        const bool tags = AudioTagProbe::isRequest(request);
        const bool write = AudioTagEdit::isRequest(request);
        const bool copy = AudioTagEdit::isCopyRequest(request);
        QString fileName;
        AudioTagEdit::CopyFile copyFile;
        AudioTagFields fields;
        if (write)
            AudioTagEdit::parseRequest(request, fileName, fields);
        else if (copy)
            copyFile = AudioTagEdit::requestedCopy(request);
        else
            fileName = tags ? AudioTagProbe::requestedFile(request)
                            : MediaInfoProbe::requestedFile(request);
        if (copy && !copyFile.path.isEmpty() && copySocket >= 0)
            copyFile.fd = AudioTagEdit::receiveDescriptor(copySocket);
        if (copy && copyFile.path.isEmpty()) {
            edit.close();
            continue;
        }
        if (!stallOn.isEmpty() && fileName == stallOn)
            std::this_thread::sleep_for(std::chrono::minutes(1));
        if (!crashOn.isEmpty() && fileName == crashOn)
            std::abort();
        grantProcessorTime(perFile);
        try {
            if (write)
                answerWrite(edit.open(fileName, fields));
            else if (copy)
                answerWrite(edit.writeCopy(copyFile));
            else if (tags)
                answerTags(fileName);
            else
                answer(fileName);
        } catch (const std::exception &) {
            // The library asked for more memory than the limit allows: the
            // answer stays unfinished, and the program starts a new helper.
            std::fflush(stdout);
            return 3;
        }
        std::fwrite(MediaInfoProbe::answerEnd().constData(), 1, 1, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        // While the program copies a file whose tag changes, the file's
        // audio is read here.
        if (write) {
            try {
                edit.takeAudio();
            } catch (const std::exception &) {
                return 3;
            }
        }
    }
    return 0;
}
