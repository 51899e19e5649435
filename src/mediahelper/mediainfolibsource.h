#pragma once

#include "media/mediainfosource.h"

#include <memory>

// The component over libmediainfo, with a bounded parse: only regular
// files, and only as much of each as the library needs for its headers.
class MediaInfoLibSource : public MediaInfoSource
{
public:
    // parseSpeed: the library's share of a file to read, 0 to 1; 0.5
    // reads the headers and samples of the streams.
    explicit MediaInfoLibSource(double parseSpeed = 0.5);
    ~MediaInfoLibSource() override;

    bool Open(const QString &strFileName, ErrPair &err) override;
    QString Get(const QString &strParameter, StreamKind kind, qint32 streamNumber = 0) override;
    void Close() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
