#pragma once

// Permission bits do not stop root from writing, and the tests may run as
// root. Inside this scope a root process acts as the user "nobody" on a
// folder tree handed over to that user, so a file made read-only there is
// read-only to the code under test as it is for an ordinary user. For any
// other user the scope changes nothing.

#include <QDirIterator>
#include <QFile>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

class UnprivilegedScope
{
public:
    static constexpr uid_t Nobody = 65534;

    explicit UnprivilegedScope(const QString &tree)
    {
        if (::geteuid() != 0)
            return;
        own(tree);
        QDirIterator it(tree, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            own(it.next());
        if (::setegid(Nobody) != 0)
            return;
        m_active = ::seteuid(Nobody) == 0;
        if (!m_active)
            [[maybe_unused]] const int g = ::setegid(0);
    }

    ~UnprivilegedScope()
    {
        if (!m_active)
            return;
        [[maybe_unused]] const int u = ::seteuid(0);
        [[maybe_unused]] const int g = ::setegid(0);
    }

    UnprivilegedScope(const UnprivilegedScope &) = delete;
    UnprivilegedScope &operator=(const UnprivilegedScope &) = delete;

    // True when the process runs as an ordinary user now (it was one, or
    // the switch worked).
    bool ok() const { return m_active || ::geteuid() != 0; }

private:
    static void own(const QString &path)
    {
        [[maybe_unused]] const int r =
            ::lchown(QFile::encodeName(path).constData(), Nobody, Nobody);
    }

    bool m_active = false;
};
