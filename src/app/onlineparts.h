#pragma once

// Connects the main window with the online services: its online object (the
// daily service contact), the update centre behind the Extras command, and
// the help opener of the online windows. main() calls it once; tests call
// it to run the main window with the real online parts.
namespace OnlineParts {

void registerAll();

} // namespace OnlineParts
