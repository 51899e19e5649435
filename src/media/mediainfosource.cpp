#include "media/mediainfosource.h"

#include "media/mediaerrors_p.h"
#include "mediahelper/protocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <algorithm>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool fail(ErrPair &err, qint32 number, const QString &description)
{
    err.lngErrNo = number;
    err.strErrDescr = description;
    return false;
}

} // namespace

MediaInfoHelper::MediaInfoHelper(QString program, QStringList arguments, Limits limits)
    : m_program(std::move(program)), m_arguments(std::move(arguments)), m_limits(limits)
{
}

MediaInfoHelper::~MediaInfoHelper()
{
    stop();
}

QString MediaInfoHelper::helperProgram()
{
    if (!QCoreApplication::instance())
        return {};
    const QString path =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + MediaInfoProbe::programName();
    return QFileInfo(path).isExecutable() ? path : QString();
}

namespace {

// The helper the analysers share; set: chosen (by shared() or a test).
struct SharedHelper
{
    std::shared_ptr<MediaInfoHelper> helper;
    std::shared_ptr<MediaInfoHelper> verifier; // see MediaInfoHelper::verifier()
    bool set = false;
    bool dropRegistered = false;
    MediaInfoHelper::TagReader inThisProcess = nullptr;
};

SharedHelper &sharedHelper()
{
    static SharedHelper shared;
    return shared;
}

// The helper ends with the application, not at the exit of the process
// when Qt is gone.
void dropSharedHelper()
{
    sharedHelper() = SharedHelper();
}

void setSharedHelper(std::shared_ptr<MediaInfoHelper> helper)
{
    SharedHelper &shared = sharedHelper();
    shared.set = helper != nullptr;
    shared.helper = std::move(helper);
    if (shared.set && !shared.dropRegistered) {
        qAddPostRoutine(dropSharedHelper);
        shared.dropRegistered = true;
    }
}

} // namespace

void MediaInfoHelper::readInThisProcess(TagReader reader)
{
    sharedHelper().inThisProcess = reader;
}

MediaInfoHelper::TagReader MediaInfoHelper::inProcessReader()
{
    return sharedHelper().inThisProcess;
}

std::shared_ptr<MediaInfoHelper> MediaInfoHelper::shared()
{
    if (sharedHelper().inThisProcess)
        return nullptr;
    if (!sharedHelper().set) {
        const QString program = helperProgram();
        if (program.isEmpty())
            return nullptr;
        setSharedHelper(std::make_shared<MediaInfoHelper>(program));
    }
    return sharedHelper().helper;
}

void MediaInfoHelper::setShared(std::shared_ptr<MediaInfoHelper> helper)
{
    setSharedHelper(std::move(helper));
}

QString MediaInfoHelper::valueKey(int kind, const QString &name)
{
    return QString::number(kind) + QLatin1Char('/') + name;
}

bool MediaInfoHelper::start()
{
    m_process = std::make_unique<QProcess>();
    QProcess &helper = *m_process;
    helper.setProgram(m_program);
    helper.setArguments(m_arguments);
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.setStandardErrorFile(QProcess::nullDevice());
    const rlim_t dataBytes = rlim_t(m_limits.dataBytes);
    const rlim_t addressBytes = rlim_t(m_limits.addressBytes);
    const rlim_t stackBytes = rlim_t(m_limits.stackBytes);
    const rlim_t cpuSeconds = rlim_t(m_limits.cpuSeconds);
    // The socket the copies of tag writes go over, as descriptors.
    int sockets[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) == 0) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(AudioTagEdit::CopySocketVariable),
                           QString::number(sockets[1]));
        helper.setProcessEnvironment(environment);
    }
    const int helperEnd = sockets[1];
    helper.setChildProcessModifier([dataBytes, addressBytes, stackBytes, cpuSeconds, helperEnd] {
        // Only async-signal-safe calls here: this runs between fork and exec.
        const auto limit = [](int resource, rlim_t soft, rlim_t hard) {
            const struct rlimit value = {soft, hard};
            ::setrlimit(resource, &value);
        };
        limit(RLIMIT_DATA, dataBytes, dataBytes);
        if (addressBytes > 0)
            limit(RLIMIT_AS, addressBytes, addressBytes);
        if (stackBytes > 0)
            limit(RLIMIT_STACK, stackBytes, stackBytes);
        // The soft limit is the first file's time; the helper grants each
        // further file the same time on top of what it used.
        if (cpuSeconds > 0)
            limit(RLIMIT_CPU, cpuSeconds, RLIM_INFINITY);
        limit(RLIMIT_CORE, 0, 0);
        // A helper that outlives the program (killed while the helper was
        // busy) would read on for nobody.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The helper's end of the socket stays open in it, and only there.
        if (helperEnd >= 0)
            ::fcntl(helperEnd, F_SETFD, 0);
    });
    ++m_starts;
    helper.start(QIODevice::ReadWrite);
    if (helperEnd >= 0)
        ::close(helperEnd);
    m_copySocket = sockets[0];
    if (helper.waitForStarted())
        return true;
    stop();
    return false;
}

qint64 MediaInfoHelper::processId() const
{
    return m_process && m_process->state() != QProcess::NotRunning ? m_process->processId() : 0;
}

void MediaInfoHelper::stop()
{
    m_ahead.clear();
    m_received.clear();
    if (!m_process)
        return;
    // An idle helper holds nothing worth waiting for; a busy one is
    // stopped because its file took too long.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
    m_process.reset();
    if (m_copySocket >= 0)
        ::close(std::exchange(m_copySocket, -1));
}

namespace {

std::function<void()> &waitPump()
{
    static std::function<void()> pump;
    return pump;
}

} // namespace

MediaInfoHelper::PumpWhileWaiting::PumpWhileWaiting(std::function<void()> pump)
    : m_before(std::exchange(waitPump(), std::move(pump)))
{
}

MediaInfoHelper::PumpWhileWaiting::~PumpWhileWaiting()
{
    waitPump() = std::move(m_before);
}

MediaInfoHelper::Outcome MediaInfoHelper::exchange(const QByteArray &request, qint64 maxAnswerBytes,
                                                   QList<QByteArray> &lines)
{
    lines.clear();
    if (m_waiting)
        return Outcome::NotStarted;
    if (!request.isEmpty()) {
        // A helper that died since its last answer (waitForFinished(0)
        // notes an end that no event loop has seen yet) is replaced before
        // the file is asked for, so the file is not blamed for it.
        if (m_process &&
            (m_process->state() == QProcess::NotRunning || m_process->waitForFinished(0)))
            stop();
        if (!m_process && !start())
            return Outcome::NotStarted;
        m_process->write(request + '\n');
    } else if (!m_process) {
        return Outcome::Ended;
    }
    // An answer asked for ahead is read from the helper it was asked of,
    // even when that helper has ended since: its answer may be complete.
    QProcess &helper = *m_process;

    // Answers asked for ahead may follow this one in the same bytes.
    QByteArray answer = std::exchange(m_received, QByteArray());
    MediaInfoProbe::AnswerScanner scanner(maxAnswerBytes);
    QElapsedTimer clock;
    clock.start();
    MediaInfoProbe::AnswerScanner::State state = MediaInfoProbe::AnswerScanner::State::Incomplete;
    for (;;) {
        // Read straight into the answer, with room for as much of it as is
        // announced: a picture's bytes are not copied again as they come.
        if (const qint64 available = helper.bytesAvailable(); available > 0) {
            const qsizetype had = answer.size();
            answer.reserve(qMax(scanner.leastSize(), had + qsizetype(available)));
            answer.resize(had + qsizetype(available));
            const qint64 got = helper.read(answer.data() + had, available);
            answer.resize(had + qsizetype(qMax<qint64>(0, got)));
        }
        state = scanner.scan(answer);
        // The size first: an answer over the bound is refused however its
        // bytes arrived, even when its end came in the same read, and as
        // soon as a value announces more bytes than the bound leaves.
        if (scanner.cost() > maxAnswerBytes ||
            state != MediaInfoProbe::AnswerScanner::State::Incomplete)
            break;
        if (helper.state() == QProcess::NotRunning)
            break;
        const qint64 left = m_limits.timeMs - clock.elapsed();
        if (left <= 0)
            break;
        // A copy: the pump may hold a pump of its own.
        const std::function<void()> pump = waitPump();
        if (!pump) {
            helper.waitForReadyRead(int(left));
            continue;
        }
        if (!helper.waitForReadyRead(int(qMin<qint64>(left, PumpIntervalMs)))) {
            // The helper is still reading (or has ended: the loop tells).
            m_waiting = true;
            const auto done = qScopeGuard([this] { m_waiting = false; });
            pump();
        }
    }
    const bool complete = state == MediaInfoProbe::AnswerScanner::State::Complete &&
                          scanner.cost() <= maxAnswerBytes;
    if (!complete) {
        const bool died = helper.state() == QProcess::NotRunning;
        const bool crashed =
            died && (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0);
        // The next file gets a new helper.
        stop();
        if (crashed)
            return Outcome::Ended;
        if (died || scanner.cost() > maxAnswerBytes ||
            state == MediaInfoProbe::AnswerScanner::State::Malformed)
            return Outcome::TooLong;
        return Outcome::TimedOut;
    }
    // What follows the answer is kept without a copy (taking off the front
    // of a buffer of its own moves no bytes).
    answer.remove(0, scanner.size());
    m_received = std::move(answer);
    lines = scanner.takeLines();
    return Outcome::Answered;
}

bool MediaInfoHelper::read(const QString &fileName, Values &values, ErrPair &err)
{
    values.clear();
    if (m_waiting)
        return fail(err, MediaErrors::PathFileAccess,
                    MediaErrors::description(MediaErrors::PathFileAccess));
    // Answers of tag reads asked for ahead would come first.
    if (!m_ahead.isEmpty())
        stop();
    QList<QByteArray> lines;
    switch (exchange(MediaInfoProbe::request(fileName), MaxAnswerBytes, lines)) {
    case Outcome::Answered:
    case Outcome::Refused:
        break;
    case Outcome::NotStarted:
        return fail(err, MediaErrors::PathFileAccess,
                    MediaErrors::description(MediaErrors::PathFileAccess));
    case Outcome::Ended:
        return fail(err, MediaErrors::OutOfMemory,
                    MediaErrors::description(MediaErrors::OutOfMemory));
    case Outcome::TooLong:
        return fail(err, MediaErrors::InvalidFileFormat,
                    MediaErrors::description(MediaErrors::InvalidFileFormat));
    case Outcome::TimedOut:
        return fail(err, MediaErrors::InvalidFileFormat,
                    QStringLiteral("File not readable: reading its headers took too long"));
    }
    const QString first = QString::fromUtf8(lines.value(0));
    if (first.startsWith(QLatin1String("E\t"))) {
        const QStringList parts = first.split(QLatin1Char('\t'));
        bool ok = false;
        const qint32 number = parts.value(1).toInt(&ok);
        return fail(err, ok ? number : MediaErrors::InvalidFileFormat,
                    parts.value(2, MediaErrors::description(MediaErrors::InvalidFileFormat)));
    }
    if (first != QLatin1String("O"))
        return fail(err, MediaErrors::InvalidFileFormat,
                    MediaErrors::description(MediaErrors::InvalidFileFormat));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = QString::fromUtf8(lines.at(i)).split(QLatin1Char('\t'));
        if (parts.size() == 3)
            values.insert(valueKey(parts.at(0).toInt(), parts.at(1)), parts.at(2));
    }
    return true;
}

MediaInfoHelper::Outcome MediaInfoHelper::readTags(const QString &fileName,
                                                   AudioAnalysis::KitValues &values)
{
    values = AudioAnalysis::KitValues();
    if (m_waiting)
        return Outcome::NotStarted;
    // The answer due next is that of the first file asked for ahead: when
    // another file is read instead, that helper's answers are not ours. Nor
    // is the answer for a file that changed since it was asked for (a run
    // that ended early leaves one waiting, and the file may be read again
    // much later): it is asked for anew.
    const bool askedAhead = !m_ahead.isEmpty() && m_ahead.first().fileName == fileName &&
                            m_ahead.first().stamp == FileStamp::of(fileName);
    if (askedAhead)
        m_ahead.removeFirst();
    else if (!m_ahead.isEmpty())
        stop();
    QList<QByteArray> lines;
    const Outcome outcome = exchange(askedAhead ? QByteArray() : AudioTagProbe::request(fileName),
                                     AudioTagProbe::MaxAnswerBytes, lines);
    if (outcome != Outcome::Answered)
        return outcome;
    if (lines.value(0) != "O")
        return Outcome::Refused;
    // The lines are handed over, so that a picture's bytes become the value
    // where they lie.
    lines.removeFirst();
    if (!AudioTagProbe::parse(std::move(lines), values)) {
        values = AudioAnalysis::KitValues();
        return Outcome::Refused;
    }
    return Outcome::Answered;
}

MediaInfoHelper::Outcome
MediaInfoHelper::writeTags(const QString &fileName, const AudioTagFields &fields,
                           const std::function<AudioTagEdit::CopyFile()> &copyFile,
                           AudioTagEdit::Result &result)
{
    result = AudioTagEdit::Result();
    if (m_waiting)
        return Outcome::NotStarted;
    // Answers of tag reads asked for ahead would come first.
    if (!m_ahead.isEmpty())
        stop();
    QList<QByteArray> lines;
    const Outcome outcome =
        exchange(AudioTagEdit::request(fileName, fields), AudioTagEdit::MaxAnswerBytes, lines);
    if (outcome != Outcome::Answered)
        return outcome;
    if (!AudioTagEdit::parseAnswer(lines, result))
        return Outcome::TooLong;
    if (result.error != AudioTagWriter::NoError || !result.changed)
        return Outcome::Answered;
    // The helper holds the file open and waits for the copy, made now: a
    // file the entry does not change is never copied.
    const AudioTagEdit::CopyFile copy = copyFile();
    // The copy's descriptor first: the helper takes it on the request.
    if (!copy.path.isEmpty() && m_copySocket >= 0 &&
        !AudioTagEdit::sendDescriptor(m_copySocket, copy.fd)) {
        stop();
        return Outcome::Ended;
    }
    m_process->write(AudioTagEdit::copyRequest(copy) + '\n');
    if (copy.path.isEmpty()) {
        m_process->waitForBytesWritten(0);
        return Outcome::Answered;
    }
    // The answer due is the copy's, from the helper that holds the file.
    const Outcome written = exchange(QByteArray(), AudioTagEdit::MaxAnswerBytes, lines);
    if (written != Outcome::Answered)
        return written;
    return AudioTagEdit::parseAnswer(lines, result) ? Outcome::Answered : Outcome::TooLong;
}

bool MediaInfoHelper::askProof(const TagItems::VerifyFile &file)
{
    if (m_waiting)
        return false;
    if (!m_ahead.isEmpty() ||
        (m_process && (m_process->state() == QProcess::NotRunning || m_process->waitForFinished(0))))
        stop();
    if (!m_process && !start())
        return false;
    m_process->write(TagItems::verifyRequest(file) + '\n');
    m_process->waitForBytesWritten(0);
    return true;
}

MediaInfoHelper::Outcome MediaInfoHelper::takeProof(TagItems::Proof &proof)
{
    proof = TagItems::Proof();
    QList<QByteArray> lines;
    const Outcome outcome = exchange(QByteArray(), AudioTagEdit::MaxAnswerBytes, lines);
    if (outcome != Outcome::Answered)
        return outcome;
    return TagItems::parseVerifyAnswer(lines, proof) ? Outcome::Answered : Outcome::Refused;
}

std::shared_ptr<MediaInfoHelper> MediaInfoHelper::verifier()
{
    // One for the program's run: it reads one copy after the other, each
    // after the writing helper let it go.
    SharedHelper &shared = sharedHelper();
    if (!shared.verifier) {
        const QString program = helperProgram();
        if (program.isEmpty())
            return nullptr;
        shared.verifier =
            std::make_shared<MediaInfoHelper>(program, QStringList{QStringLiteral("--verify")});
        if (!std::exchange(shared.dropRegistered, true))
            qAddPostRoutine(dropSharedHelper);
    }
    return shared.verifier;
}

void MediaInfoHelper::readTagsAhead(const QStringList &fileNames)
{
    if (m_waiting)
        return;
    if (m_process && (m_process->state() == QProcess::NotRunning || m_process->waitForFinished(0)))
        stop();
    if (!m_process && !start())
        return;
    for (const QString &fileName : fileNames) {
        if (std::any_of(m_ahead.cbegin(), m_ahead.cend(),
                        [&](const Ahead &a) { return a.fileName == fileName; }))
            continue;
        // The stamp before the request: the helper reads the file after it.
        m_ahead.append({fileName, FileStamp::of(fileName)});
        m_process->write(AudioTagProbe::request(fileName) + '\n');
    }
    // The requests go to the helper now, not when the program next waits
    // for an answer: it reads while the program stores.
    m_process->waitForBytesWritten(0);
}

ProbedMediaInfoSource::ProbedMediaInfoSource(std::shared_ptr<MediaInfoHelper> helper)
    : m_helper(std::move(helper))
{
}

std::unique_ptr<MediaInfoSource> ProbedMediaInfoSource::guarded()
{
    if (std::shared_ptr<MediaInfoHelper> helper = MediaInfoHelper::shared())
        return std::make_unique<ProbedMediaInfoSource>(std::move(helper));
    return std::make_unique<ProbedMediaInfoSource>(nullptr);
}

bool ProbedMediaInfoSource::Open(const QString &strFileName, ErrPair &err)
{
    Close();
    if (!m_helper)
        return fail(err, MediaErrors::PathFileAccess,
                    MediaErrors::description(MediaErrors::PathFileAccess));
    return m_helper->read(strFileName, m_values, err);
}

QString ProbedMediaInfoSource::Get(const QString &strParameter, StreamKind kind,
                                   qint32 streamNumber)
{
    if (streamNumber != 0)
        return QString();
    return m_values.value(MediaInfoHelper::valueKey(kind, strParameter));
}

void ProbedMediaInfoSource::Close()
{
    m_values.clear();
}
