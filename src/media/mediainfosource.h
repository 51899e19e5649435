#pragma once

#include "errlog/krondel.h"

#include <QHash>
#include <QString>
#include <QStringList>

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

// The component run in the helper process ("tavlin-mediainfo"): a file
// whose reading stalls or eats memory ends that process, never the
// program. The helper gets a time limit (the wait for its answer) and a
// memory limit (its data segment); over either the file is unreadable.
struct MediaInfoLimits
{
    int timeMs = 10000;
    qint64 dataBytes = 768LL * 1024 * 1024;
};

class ProbedMediaInfoSource : public MediaInfoSource
{
public:
    using Limits = MediaInfoLimits;

    // program and arguments start the helper; the file's path is added
    // last.
    explicit ProbedMediaInfoSource(QString program, QStringList arguments = {},
                                   Limits limits = Limits());

    // The helper beside the running program; empty when it is missing.
    static QString helperProgram();

    bool Open(const QString &strFileName, ErrPair &err) override;
    QString Get(const QString &strParameter, StreamKind kind, qint32 streamNumber = 0) override;
    void Close() override;

private:
    QString m_program;
    QStringList m_arguments;
    Limits m_limits;
    QHash<QString, QString> m_values; // "kind/name" -> value
};
