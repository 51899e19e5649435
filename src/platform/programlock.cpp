#include "platform/programlock.h"

#include "platform/boundedread.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QSysInfo>

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most a lock file of the program holds: its holder's process id,
// program name, host name and machine id, a line each.
constexpr qint64 LockBytes = 4096;

// A running holder keeps the system's own lock on the file from the moment
// it made it, before it writes its name into it: a file that cannot be read
// yet but is locked so is being written this instant.
bool lockedBySystem(const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool locked = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                        ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

QMutex s_toldMutex;

QSet<QString> &told()
{
    static QSet<QString> files;
    return files;
}

} // namespace

ProgramLock::ProgramLock(const QString &fileName, const QString &blocked)
    : m_lock(fileName), m_blocked(blocked)
{
    // Never stale by age: a holder that runs may hold it for hours.
    m_lock.setStaleLockTime(0);
}

ProgramLock::~ProgramLock() = default;

bool ProgramLock::tryLock(int waitMs)
{
    if (m_state == State::Taken)
        return true;
    m_told = false;
    m_state = attempt();
    // Only a holder that runs here is waited for. The lock file is looked
    // at again before each try: QLockFile reads it with a blocking open and
    // whole lines, so it gets only a file that can be read so.
    if (m_state == State::Busy && waitMs > 0) {
        const QDeadlineTimer deadline(waitMs);
        while (m_state == State::Busy && !deadline.hasExpired()) {
            QThread::msleep(ulong(qBound(qint64(1), deadline.remainingTime(), qint64(100))));
            m_state = attempt();
        }
    }
    if (m_state == State::Taken)
        return true;
    if (m_state == State::Unreadable || m_state == State::OtherMachine)
        tellOnce();
    return false;
}

ProgramLock::State ProgramLock::attempt()
{
    QByteArray content;
    const BoundedRead::OwnFile read = BoundedRead::readOwnFile(fileName(), LockBytes, content);
    if (read == BoundedRead::OwnFile::NotOwn || read == BoundedRead::OwnFile::NotReadable) {
        m_noFile = read == BoundedRead::OwnFile::NotOwn;
        return State::Unreadable;
    }
    // Missing or a file that can be read: a holder that is gone is taken
    // over by the lock itself.
    if (m_lock.tryLock(0))
        return State::Taken;
    if (m_lock.error() != QLockFile::LockFailedError)
        return State::CannotMake;
    return holderState();
}

bool ProgramLock::tryLock(int waitMs, QString &untold)
{
    untold.clear();
    m_untold = &untold;
    const bool taken = tryLock(waitMs);
    m_untold = nullptr;
    return taken;
}

void ProgramLock::unlock()
{
    if (m_state == State::Taken)
        m_lock.unlock();
    m_state = State::Free;
}

// Judged as QLockFile judges a holder it may take over: the machine's id,
// where both are known, decides whether the holder runs here, else the
// host name. Two computers of the same name sharing a folder are two
// machines.
ProgramLock::State ProgramLock::holderState()
{
    m_host.clear();
    m_noFile = false;
    QByteArray content;
    switch (BoundedRead::readOwnFile(fileName(), LockBytes, content)) {
    case BoundedRead::OwnFile::NotOwn:
        m_noFile = true;
        return State::Unreadable;
    case BoundedRead::OwnFile::NotReadable:
        return State::Unreadable;
    case BoundedRead::OwnFile::Missing:
        return State::Busy; // given back this instant: tried again when waited for
    case BoundedRead::OwnFile::Read:
        break;
    }
    const QList<QByteArray> lines = content.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok || pid <= 0 || lines.size() < 2)
        return lockedBySystem(fileName()) ? State::Busy : State::Unreadable;
    m_host = QString::fromUtf8(lines.value(2));
    const QByteArray holderId = lines.value(3);
    const QByteArray ourId = QSysInfo::machineUniqueId();
    m_sameName = m_host == QSysInfo::machineHostName();
    const bool here = !holderId.isEmpty() && !ourId.isEmpty() ? holderId == ourId
                                                              : m_host.isEmpty() || m_sameName;
    return here ? State::Busy : State::OtherMachine;
}

QString ProgramLock::reason() const
{
    const QString file = QDir::toNativeSeparators(fileName());
    switch (m_state) {
    case State::Unreadable:
        if (m_noFile)
            return GetString(23290, QStringLiteral("Die Sperrdatei %1 ist keine gewöhnliche "
                                                   "Datei oder viel zu groß; ob ein anderes "
                                                   "Tavlin sie hält, ist nicht festzustellen."))
                .arg(file);
        return GetString(23271, QStringLiteral("Die Sperrdatei %1 ist leer oder kann nicht "
                                               "gelesen werden; ob ein anderes Tavlin sie hält, "
                                               "ist nicht festzustellen."))
            .arg(file);
    case State::OtherMachine:
        if (m_sameName)
            return GetString(23291, QStringLiteral("Die Sperrdatei %1 gehört einem Tavlin auf "
                                                   "einem anderen Rechner, der ebenfalls %2 "
                                                   "heißt; ob es noch läuft, ist von hier aus "
                                                   "nicht festzustellen."))
                .arg(file, m_host);
        return GetString(23272, QStringLiteral("Die Sperrdatei %1 gehört einem Tavlin auf dem "
                                               "Rechner %2; ob es noch läuft, ist von hier aus "
                                               "nicht festzustellen."))
            .arg(file, m_host);
    case State::CannotMake:
        return GetString(23275, QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden "
                                               "(kein Schreibrecht im Ordner, oder der "
                                               "Datenträger ist voll)."))
            .arg(file);
    case State::Busy:
        return GetString(23274, QStringLiteral("Die Sperrdatei %1 wird von einem anderen "
                                               "laufenden Tavlin gehalten."))
            .arg(file);
    case State::Free:
    case State::Taken:
        break;
    }
    return QString();
}

void ProgramLock::tellOnce()
{
    {
        QMutexLocker locker(&s_toldMutex);
        if (told().contains(fileName()))
            return;
        told().insert(fileName());
    }
    tell();
}

void ProgramLock::tell()
{
    if (m_told || (m_state != State::Unreadable && m_state != State::OtherMachine))
        return;
    m_told = true;
    const QString text = MessageService::join(
        {reason(), m_blocked, QString(),
         GetString(23273, QStringLiteral("Wenn kein anderes Tavlin diesen Ordner mehr "
                                         "verwendet, löschen Sie die Sperrdatei; beim "
                                         "nächsten Mal geht es dann weiter."))});
    // A caller that tells the user in a message of its own takes the text.
    if (m_untold)
        *m_untold = text;
    else
        Services::messages().show(text, MessageService::Icon::Warning);
}
