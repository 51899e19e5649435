#include "mediahelper/mediainfolibsource.h"

#include "media/mediaerrors_p.h"

#include <QFile>
#include <QFileInfo>

#include <MediaInfo/MediaInfo.h>

namespace {

const QString Module = QStringLiteral("VideoAnalyser");

MediaInfoLib::String toMi(const QString &text)
{
    return text.toStdWString();
}

} // namespace

struct MediaInfoLibSource::Private
{
    MediaInfoLib::MediaInfo info;
    bool open = false;
};

MediaInfoLibSource::MediaInfoLibSource(double parseSpeed) : d(std::make_unique<Private>())
{
    // Set here so that another library default cannot make large files
    // slow. No guessing at numbered sibling files either.
    d->info.Option(toMi(QStringLiteral("ParseSpeed")), toMi(QString::number(parseSpeed)));
    d->info.Option(toMi(QStringLiteral("File_TestContinuousFileNames")), toMi(QStringLiteral("0")));
}

MediaInfoLibSource::~MediaInfoLibSource()
{
    Close();
}

bool MediaInfoLibSource::Open(const QString &strFileName, ErrPair &err)
{
    Close();
    const QFileInfo fileInfo(strFileName);
    QFile file(strFileName);
    // Only regular files: a pipe or a device would never end.
    if (!fileInfo.exists()) {
        err.lngErrNo = MediaErrors::FileNotFound;
        err.strErrDescr = MediaErrors::description(MediaErrors::FileNotFound);
        return false;
    }
    if (!fileInfo.isFile() || !file.open(QIODevice::ReadOnly)) {
        err.lngErrNo = MediaErrors::PathFileAccess;
        err.strErrDescr = MediaErrors::description(MediaErrors::PathFileAccess);
        return false;
    }

    file.close();
    if (d->info.Open(toMi(strFileName)) == 0) {
        err.lngErrNo = MediaErrors::InvalidFileFormat;
        err.strErrDescr = MediaErrors::description(MediaErrors::InvalidFileFormat);
        return false;
    }
    d->open = true;

    // A file of random bytes, or one cut before its first stream header,
    // "opens" but holds nothing the library recognised.
    if (d->info.Count_Get(MediaInfoLib::Stream_Video) == 0 &&
        d->info.Count_Get(MediaInfoLib::Stream_Audio) == 0) {
        err.lngErrNo = MediaErrors::InvalidFileFormat;
        err.strErrDescr = MediaErrors::description(MediaErrors::InvalidFileFormat);
        Close();
        return false;
    }
    return true;
}

QString MediaInfoLibSource::Get(const QString &strParameter, StreamKind kind, qint32 streamNumber)
{
    if (!d->open || streamNumber < 0)
        return QString();
    const auto streamKind = kind == Video   ? MediaInfoLib::Stream_Video
                            : kind == Audio ? MediaInfoLib::Stream_Audio
                                            : MediaInfoLib::Stream_General;
    return QString::fromStdWString(
        d->info.Get(streamKind, size_t(streamNumber), toMi(strParameter)));
}

void MediaInfoLibSource::Close()
{
    if (d->open) {
        d->info.Close();
        d->open = false;
    }
}
