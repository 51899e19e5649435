#pragma once

#include "errlog/krondel.h"
#include "media/filestamp.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

namespace AudioAnalysis {
struct KitValues;
}
namespace AudioTagEdit {
struct CopyFile;
struct Result;
}
namespace TagItems {
struct Proof;
struct VerifyFile;
}
struct AudioTagFields;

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

// The helper process ("tavlin-mediainfo") that reads files for the
// program: a file whose reading stalls, crashes or eats memory ends that
// process, never the program. One helper reads many files in turn; it gets
// a time limit for each file (the wait for its answer, and the processor
// time the system grants it), a memory limit (its data segment and its
// whole address space) and a stack of the usual size, so that a file nested
// without end ends it too. Over any the file is unreadable, and the next
// file is read by a new helper. Used from one thread.
struct MediaInfoLimits
{
    int timeMs = 10000;
    int cpuSeconds = 30; // each file's; 0: none
    qint64 dataBytes = 768LL * 1024 * 1024;
    qint64 addressBytes = 1536LL * 1024 * 1024; // 0: none
    qint64 stackBytes = 8LL * 1024 * 1024;      // 0: as inherited
};

class MediaInfoHelper
{
public:
    using Limits = MediaInfoLimits;
    using Values = QHash<QString, QString>; // "kind/name" -> value

    // An answer is a few hundred bytes; a longer one is no answer of ours.
    static constexpr qint64 MaxAnswerBytes = 64 * 1024;

    // program and arguments start the helper (it is started on the first
    // read).
    explicit MediaInfoHelper(QString program, QStringList arguments = {}, Limits limits = Limits());
    ~MediaInfoHelper();
    MediaInfoHelper(const MediaInfoHelper &) = delete;
    MediaInfoHelper &operator=(const MediaInfoHelper &) = delete;

    // The helper beside the running program; empty when it is missing.
    static QString helperProgram();

    // The helper the analysers share for the program's run, with the
    // default limits; null when the helper program is missing.
    static std::shared_ptr<MediaInfoHelper> shared();
    // Tests: the helper shared() gives (null: the one beside the program).
    static void setShared(std::shared_ptr<MediaInfoHelper> helper);

    // Reads one file: values holds the parameters of
    // MediaInfoProbe::parameters(); false with the pair filled when the
    // file could not be read.
    bool read(const QString &fileName, Values &values, ErrPair &err);

    // How a request ended.
    enum class Outcome {
        Answered,   // the helper read the file
        Refused,    // the helper answered that it could not read the file
        TimedOut,   // no whole answer within the time limit
        Ended,      // the helper died on the file (crash, memory, processor time)
        TooLong,    // an answer over the bound, or not in the helper's form
        NotStarted, // the helper could not be started
    };

    // Reads one audio file's tag and audio properties with TagLib in the
    // helper (see mediahelper/protocol.h): values as AudioAnalysis::readFile gives
    // them when Answered.
    Outcome readTags(const QString &fileName, AudioAnalysis::KitValues &values);

    // Asks the helper already for the tags of files about to be read with
    // readTags, in that order, so that it reads the next file while the
    // program stores the last one. A file asked for already is not asked
    // again; a readTags of a file other than the next one asked for, or of
    // one changed since it was asked for, starts a new helper.
    void readTagsAhead(const QStringList &fileNames);

    // Writes the fields an entry changes into a copy of a file with TagLib
    // in the helper (see mediahelper/protocol.h), each step under the same
    // limits and wait as a read. The helper opens the file read-only first;
    // only when the entry changes its tag is copyFile called, to make the
    // copy and give its path and identity (an empty path: no copy could be
    // made, and the write ends there, the helper letting the file go), and
    // the helper writes the copy, that file only. result as
    // AudioTagEdit::Edit gives it when Answered: not changed, the file holds
    // every field and no copy was asked for. Over a limit the copy may be
    // half written.
    Outcome writeTags(const QString &fileName, const AudioTagFields &fields,
                      const std::function<AudioTagEdit::CopyFile()> &copyFile,
                      AudioTagEdit::Result &result);

    // Reads a file's audio and tag items for the proof of a tag write (see
    // TagItems::verifyRequest), under the same limits and wait as a read:
    // asked of the verifier(), a helper that wrote nothing. The request goes
    // at once (false: the helper could not be started), the answer is taken
    // by takeProof(), so that the helper reads while the program waits for
    // the disk; every askProof() is followed by its takeProof().
    bool askProof(const TagItems::VerifyFile &file);
    Outcome takeProof(TagItems::Proof &proof);
    // The helper in its reading mode that proves the program's tag writes;
    // null when the helper program is missing.
    static std::shared_ptr<MediaInfoHelper> verifier();

    // A benchmark comparing with the read in its own process (it links the
    // helper's code; the program does not): audio analyses in this process
    // read with reader, shared() gives no helper.
    using TagReader = AudioAnalysis::KitValues (*)(const QString &fileName);
    static void readInThisProcess(TagReader reader);
    // The reader set so; null: files are read in the helper.
    static TagReader inProcessReader();

    // While one is held, a wait for the helper's answer lets the window
    // events run (pump) every PumpIntervalMs, so that a file the helper
    // reads long does not stall the windows (the automatic adding holds one
    // for its run). A request of this helper from inside the pump, which
    // would cut into the answer awaited, is refused (NotStarted, a read's
    // PathFileAccess, no proof asked, nothing asked ahead).
    class PumpWhileWaiting
    {
    public:
        explicit PumpWhileWaiting(std::function<void()> pump);
        ~PumpWhileWaiting();
        PumpWhileWaiting(const PumpWhileWaiting &) = delete;
        PumpWhileWaiting &operator=(const PumpWhileWaiting &) = delete;

    private:
        std::function<void()> m_before;
    };
    static constexpr int PumpIntervalMs = 50;

    // How many helper processes were started so far.
    int starts() const { return m_starts; }
    // The running helper's process (0: none), whose descriptors the
    // program looks at before a copy it wrote takes the file's name.
    qint64 processId() const;

    // A key of Values.
    static QString valueKey(int kind, const QString &name);

private:
    bool start();
    void stop();
    // Sends one request (none when request is empty: its answer is the
    // next one due) and waits for its answer's lines (the end line taken
    // off).
    Outcome exchange(const QByteArray &request, qint64 maxAnswerBytes, QList<QByteArray> &lines);

    QString m_program;
    QStringList m_arguments;
    Limits m_limits;
    std::unique_ptr<QProcess> m_process;
    int m_copySocket = -1; // the program's end (see AudioTagEdit::CopySocketVariable)
    // Tag reads asked for ahead, their answers not yet taken, each with the
    // file's stamp when it was asked for.
    struct Ahead
    {
        QString fileName;
        FileStamp stamp;
    };
    QList<Ahead> m_ahead;
    QByteArray m_received; // what came after the last answer taken
    int m_starts = 0;
    bool m_waiting = false; // in exchange(), its pump running
};

// The component over a helper process.
class ProbedMediaInfoSource : public MediaInfoSource
{
public:
    explicit ProbedMediaInfoSource(std::shared_ptr<MediaInfoHelper> helper);

    bool Open(const QString &strFileName, ErrPair &err) override;
    QString Get(const QString &strParameter, StreamKind kind, qint32 streamNumber = 0) override;
    void Close() override;

    // The component the analysers read with: the shared helper. Without one
    // (a broken installation) every file is unreadable: the program never
    // parses a file itself.
    static std::unique_ptr<MediaInfoSource> guarded();

private:
    std::shared_ptr<MediaInfoHelper> m_helper;
    MediaInfoHelper::Values m_values;
};
