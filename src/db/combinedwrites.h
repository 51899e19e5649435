#pragma once

// The engine writes a database file one page (4 KB) at a time: a commit of
// a few hundred cover pictures means tens of thousands of system calls and a
// slow sync of many small writes. This layer sits between the engine and the
// file system: page writes that follow each other in a database file are
// gathered into one larger write. Everything the engine can see or rely on
// stays as it was: the gathered bytes reach the file before any other call
// on the file (a read, a size, a lock or unlock, a truncation, shared memory,
// any file control, among them the one the engine sends before every sync
// of the file and in place of the sync when syncs are off), so the engine's
// order of writes and syncs holds for journals, commits and other
// connections. Journals and temporary files are written as the engine
// writes them.
//
// A failed gathered write is reported by the next call that can report it;
// the engine then rolls back as it does after any failed write.
namespace CombinedWrites {

// Makes the layer the engine's default for every database opened after it,
// in every connection of the process. Safe to call any number of times and
// from any thread; the first call decides.
void install();

// True when the layer is the engine's default.
bool installed();

} // namespace CombinedWrites
