/*
 * Hands out the registered settings, or a default object while none is registered.
 */
#include "common/usersettingsaccess.h"

namespace {
const UserSettingsAccess *&current()
{
    static const UserSettingsAccess *access = nullptr;
    return access;
}
} // namespace

const UserSettingsAccess &UserSettingsAccess::instance()
{
    static const UserSettingsAccess defaults;
    return current() ? *current() : defaults;
}

void UserSettingsAccess::setInstance(const UserSettingsAccess *access)
{
    // Only the pointer is kept: unregister the object before it is destroyed.
    current() = access;
}
