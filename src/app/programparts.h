#pragma once

// Connects the start-up and the main window with the parts of the program
// that they reach through hooks: the repair compaction of DBConnect, the
// backup assistant and its settings dialog, and the migration driver.
// main() calls it once, before the first database connection.
namespace ProgramParts {

void registerAll();

} // namespace ProgramParts
