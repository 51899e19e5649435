#pragma once

// The writing helper's confinement by the kernel (Landlock): once confined,
// the process can open no file for writing, make, remove, rename or cut
// short none; the descriptors it holds already, or is handed later, keep
// their rights. So a file that took over the tag library writes nothing but
// the copy the program hands over. The program asks landlockAbi() too, to
// say in the log where the kernel cannot confine the helper.

#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace HelperConfinement {

// The kernel's Landlock version; 0 where it has none (or it is switched off).
inline int landlockAbi()
{
    const long version =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version < 0 ? 0 : int(version);
}

// Confines the calling process, and the processes it starts, for good.
// false where the kernel cannot (nothing is changed then).
inline bool confine()
{
    const int abi = landlockAbi();
    if (abi < 1)
        return false;
    // Every right that changes a file or a folder; none is granted anywhere.
    // The bits of later versions by their values, which older headers lack.
    constexpr std::uint64_t Refer = 1ULL << 13;    // version 2
    constexpr std::uint64_t Truncate = 1ULL << 14; // version 3
    struct landlock_ruleset_attr attr = {};
    attr.handled_access_fs = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                             LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                             LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                             LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                             LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM |
                             (abi >= 2 ? Refer : 0) | (abi >= 3 ? Truncate : 0);
    const int ruleset =
        int(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr.handled_access_fs, 0));
    if (ruleset < 0)
        return false;
    // No program it starts gains rights by its file's bits either.
    const bool done = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                      ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return done;
}

} // namespace HelperConfinement
