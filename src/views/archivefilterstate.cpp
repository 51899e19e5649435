/*
 * Keeps one yes/no mark in the settings store. A missing entry reads as false, so clearing the
 * mark removes the entry instead of storing a false.
 */
#include "views/archivefilterstate.h"

#include "platform/services.h"

namespace {

const QString Key = QStringLiteral("DVDArchivAutoFilterPending");

} // namespace

namespace ArchiveFilterState {

bool rebuildPending()
{
    return Services::settings()
        .value(AppNames::Tavlin, AppNames::ProgrammSettings, Key, false)
        .toBool();
}

void setRebuildPending(bool pending)
{
    if (pending)
        Services::settings().setValue(AppNames::Tavlin, AppNames::ProgrammSettings, Key, true);
    else
        Services::settings().remove(AppNames::Tavlin, AppNames::ProgrammSettings, Key);
}

} // namespace ArchiveFilterState
