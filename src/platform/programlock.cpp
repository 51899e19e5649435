#include "platform/programlock.h"

#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A running holder keeps the system's own lock on the file from the moment
// it made it, before it writes its name into it: a file that cannot be read
// yet but is locked so is being written this instant.
bool lockedBySystem(const QString &fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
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
    // A holder that is gone is taken over by the lock itself.
    if (m_lock.tryLock(0)) {
        m_state = State::Taken;
        return true;
    }
    m_state = holderState();
    if (m_state == State::Busy && waitMs > 0) {
        if (m_lock.tryLock(waitMs)) {
            m_state = State::Taken;
            return true;
        }
        m_state = holderState();
    }
    if (m_state == State::Unreadable || m_state == State::OtherMachine)
        tellOnce();
    return false;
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

ProgramLock::State ProgramLock::holderState()
{
    if (m_lock.error() != QLockFile::LockFailedError)
        return State::CannotMake;
    qint64 pid = 0;
    QString app;
    m_host.clear();
    if (!m_lock.getLockInfo(&pid, &m_host, &app))
        return lockedBySystem(fileName()) ? State::Busy : State::Unreadable;
    if (!m_host.isEmpty() && m_host != QSysInfo::machineHostName())
        return State::OtherMachine;
    return State::Busy;
}

QString ProgramLock::reason() const
{
    const QString file = QDir::toNativeSeparators(fileName());
    switch (m_state) {
    case State::Unreadable:
        return GetString(23271, QStringLiteral("Die Sperrdatei %1 ist leer oder kann nicht "
                                               "gelesen werden; ob ein anderes Tavlin sie hält, "
                                               "ist nicht festzustellen."))
            .arg(file);
    case State::OtherMachine:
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
