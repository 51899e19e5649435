#pragma once

#include <QString>

// What tells a file system apart from every other one across a replug: a
// USB disk plugged in again, in another order, gets another device number,
// a share mounted again does too, but each keeps the identity given here.
// A different drive mounted at the same place has another one.
//
// For a file system on a block device it is the UUID the system names it
// by (the links of /dev/disk/by-uuid); for a network share the share's
// address (server and export); for the disk file systems whose statfs id is
// made from their UUID (ext2/3/4, btrfs) that id. The folder the mount
// shows of the file system (a bind mount of a subfolder) is part of it.
// Empty for a file system with no such identity (a tmpfs, an overlay): it
// is known by its device number alone.
namespace DriveIdentity {

// The identity of the file system that holds folder, as mounted now; empty
// when it has none or folder cannot be looked at.
QString of(const QString &folder);

// Tests: a folder of links named after UUIDs, each to the device (or any
// file named as a mount's source) of that file system, in place of
// /dev/disk/by-uuid. Empty restores it.
void setUuidLinks(const QString &folder);

} // namespace DriveIdentity
