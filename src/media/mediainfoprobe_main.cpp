// The media-info helper: reads the headers of the files it is asked for,
// one after the other, and prints what the analyses need (see
// mediainfoprobe.h). Its limits of time and memory are set by the program
// that starts it.
//
// "--stall-on <file>" is for tests of those limits: the helper gives no
// answer for that file for a minute, as a file that stalls the library
// does, whatever the speed of the machine.
#include "media/mediainfoprobe.h"
#include "media/mediainfosource.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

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

} // namespace

int main(int argc, char **argv)
{
    // Sets the locale as the program has it (UTF-8), which the library's
    // conversion of file names to bytes goes by.
    QCoreApplication app(argc, argv);
    QString stallOn;
    if (argc == 3 && std::strcmp(argv[1], "--stall-on") == 0) {
        stallOn = QFile::decodeName(argv[2]);
    } else if (argc != 1) {
        std::fputs("usage: tavlin-mediainfo [--stall-on file] (file paths on standard input, "
                   "see mediainfoprobe.h)\n",
                   stderr);
        return 2;
    }
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString fileName = MediaInfoProbe::requestedFile(QByteArray::fromStdString(line));
        if (!stallOn.isEmpty() && fileName == stallOn)
            std::this_thread::sleep_for(std::chrono::minutes(1));
        try {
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
    }
    return 0;
}
