#pragma once

#include "errlog/krondel.h"

#include <QString>

#include <memory>

// The media-info component: opens a file, answers parameter names of its
// general (0), video (1) and audio (2) streams, and closes it.
class MediaInfoSource
{
public:
    enum StreamKind { General = 0, Video = 1, Audio = 2 };

    virtual ~MediaInfoSource() = default;
    // False with the pair filled when the file cannot be opened or holds
    // no stream of a format the library knows.
    virtual bool Open(const QString &strFileName, ErrPair &err) = 0;
    virtual QString Get(const QString &strParameter, StreamKind kind, qint32 streamNumber = 0) = 0;
    virtual void Close() = 0;
};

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
