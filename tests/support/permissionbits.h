#pragma once

// Permission bits do not stop root, and the tests may run as root. Inside
// this scope a root thread gives up, in its effective set only, the rights
// to pass them (and to act as any file's owner): a folder made unreadable
// (chmod 000) is then unreadable to the code under test as it is for an
// ordinary user, while root's own files stay open to it as to their owner.
// The rights come back when the scope ends. For any other user (a test
// program in its own user namespace holds no such right) it changes nothing.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class PermissionBitsScope
{
public:
    PermissionBitsScope()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct bound[2] = {m_saved[0], m_saved[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            bound[cap / 32].effective &= ~(1u << (cap % 32));
        m_active = ::syscall(SYS_capset, &m_header, bound) == 0;
    }
    ~PermissionBitsScope()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    PermissionBitsScope(const PermissionBitsScope &) = delete;
    PermissionBitsScope &operator=(const PermissionBitsScope &) = delete;

    // True when the permission bits bind this thread now (it was no root,
    // or the rights were given up).
    bool ok() const { return m_active || ::geteuid() != 0; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_active = false;
};
