#pragma once

#include <QString>

class QFileDevice;

// The reason shown and logged when a file cannot be written: that the disk
// is full where the system says so (or the file system has no room left),
// else the system's own reason, with the path of the file. A write that
// stops short without an error of its own (the file system ran out of room
// in the middle of it) would otherwise say "Unknown error".
namespace WriteFailure {

// systemError is errno as the failed call left it (0 when not known);
// qtReason the device's own error text, used when the system gave none.
QString reason(const QString &path, int systemError, const QString &qtReason = QString());
QString reason(const QFileDevice &file, int systemError);

} // namespace WriteFailure
