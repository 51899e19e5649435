#pragma once

// Linked into the test programs that replace, restore or repair catalogue
// files: it catches, by the path, every rename, removal, truncation or
// open for writing of a database file that a live SQLite connection of the
// process holds, or that another process holds a lock on, and ends the test
// program with a message naming the call and the file. The engine's own
// work on its files goes through its open descriptors and is never caught.

#include <QStringList>

namespace HeldFiles {

// While one lives, the calls are allowed (a test that damages a file on
// purpose under a connection of its own).
class Allow
{
public:
    Allow();
    ~Allow();
    Allow(const Allow &) = delete;
    Allow &operator=(const Allow &) = delete;
};

// Starts noting "unlink <path>" and "sync <path>" (an fsync, with the
// descriptor's path) in order, and gives what was noted since.
void startNoting();
QStringList noted();

} // namespace HeldFiles
