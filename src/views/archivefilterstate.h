#pragma once

// The DVD archive's automatic filters are owed after an update changed the
// archive until the new nodes are written: the mark is set before an
// update is installed and cleared once the nodes are written, so that a
// rebuild stopped by a kill or a failure is made by the next start or
// update. It lives in the settings store, which writes it to the disk at
// once.
namespace ArchiveFilterState {

bool rebuildPending();
void setRebuildPending(bool pending);

} // namespace ArchiveFilterState
