#pragma once

#include <QLockFile>
#include <QString>

// A lock file held by a running copy of the program while it works on
// something that copies share (a list beside the catalogue, a folder). One
// rule for every such lock:
// - a holder proven gone (this machine, its process no longer runs) gives
//   the lock up, however old the file is;
// - a holder that runs on this machine is waited for as long as the caller
//   allows;
// - a file that cannot be read (empty or garbled, say cut off by a crash;
//   no regular file, or one far larger than a lock file: it is then never
//   opened so that the open could block or the read take long) or that
//   names another machine (a shared folder; a computer of the same name
//   with another machine id is another machine) proves nothing either way:
//   it is neither taken nor waited for. The work it guards is left undone,
//   and the user is told, once per run for each file, which file blocks
//   what and how to clear it.
class ProgramLock
{
public:
    enum class State {
        Free,         // not tried yet, or given back
        Taken,        // held by this program
        Busy,         // a running copy on this machine holds it
        Unreadable,   // the file names no holder that can be read
        OtherMachine, // the file names a holder on another machine
        CannotMake,   // the file cannot be made (no rights, a full disk)
    };

    // blocked: one sentence in the user's language saying what stays undone
    // while the file blocks it.
    ProgramLock(const QString &fileName, const QString &blocked);
    ~ProgramLock();
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    // Tries to take the lock, waiting at most waitMs for a running holder
    // on this machine. True when taken. An unreadable or foreign file is
    // told to the user (once per run and file) and not waited for.
    bool tryLock(int waitMs = 0);
    // The same for a caller that tells the user in a message of its own:
    // nothing is shown here; the message about an unreadable or foreign
    // file goes into untold instead, the first time in the run it blocks
    // (empty otherwise).
    bool tryLock(int waitMs, QString &untold);
    void unlock();
    // Shows the message about the file that blocks the lock now, unless
    // this attempt showed it already: for work the user asked for, which
    // is answered every time.
    void tell();

    bool isLocked() const { return m_state == State::Taken; }
    State state() const { return m_state; }
    QString fileName() const { return m_lock.fileName(); }
    // Why the lock was not taken, in the user's language, naming the file.
    QString reason() const;

private:
    State attempt();
    State holderState();
    void tellOnce();

    QLockFile m_lock;
    QString m_blocked;
    QString m_host;
    State m_state = State::Free;
    bool m_told = false;
    bool m_noFile = false;   // Unreadable: no regular file of a lock's size
    bool m_sameName = false; // OtherMachine: it has this computer's name
    QString *m_untold = nullptr; // set while tryLock(waitMs, untold) runs
};
