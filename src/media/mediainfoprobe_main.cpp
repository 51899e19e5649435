// The media-info helper: reads the headers of one file and prints what the
// video analysis needs (see mediainfoprobe.h). Its limits of time and
// memory are set by the program that starts it.
#include "media/mediainfoprobe.h"
#include "media/mediainfosource.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <exception>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: tavlin-mediainfo FILE\n", stderr);
        return 2;
    }
    try {
        MediaInfoLibSource source;
        ErrPair err;
        if (!source.Open(args.at(1), err)) {
            print(QStringLiteral("E\t") + QString::number(err.lngErrNo) + QLatin1Char('\t') +
                  oneLine(err.strErrDescr));
            return 0;
        }
        print(QStringLiteral("O"));
        for (const MediaInfoProbe::Parameter &p : MediaInfoProbe::parameters())
            print(QString::number(p.kind) + QLatin1Char('\t') + p.name + QLatin1Char('\t') +
                  oneLine(source.Get(p.name, MediaInfoSource::StreamKind(p.kind))));
        source.Close();
    } catch (const std::exception &) {
        // The library asked for more memory than the limit allows.
        std::fflush(stdout);
        return 3;
    }
    std::fflush(stdout);
    return 0;
}
