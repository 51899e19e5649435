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
//
// A FAT or exFAT file system (a USB stick, a camera's card) is known by the
// volume serial in its boot sector, read from the device itself (libblkid)
// or, where the device cannot be read, from its UUID link. Such a file
// system makes its inode numbers up at each mount: its files are known by
// what it keeps of them (name, size, modification time).
namespace DriveIdentity {

// The identity of the file system that holds folder, as mounted now; empty
// when it has none or folder cannot be looked at.
QString of(const QString &folder);

// Whether the files of the file system of this identity keep their inode
// numbers from one mount to the next (false for FAT and exFAT).
bool keepsInodes(const QString &identity);

// The volume serial (for other file systems their UUID) that the file
// system on device (a block device, or an image of one in a file) carries,
// as libblkid reads it without mounting it ("1234-ABCD"); empty when there
// is none or the device cannot be read.
QString serialOf(const QString &device);

// Tests: a folder of links named after UUIDs, each to the device (or any
// file named as a mount's source) of that file system, in place of
// /dev/disk/by-uuid. Empty restores it.
void setUuidLinks(const QString &folder);

// Tests: a file read in place of /proc/self/mountinfo (the same lines).
// Empty restores it.
void setMountTable(const QString &file);

} // namespace DriveIdentity
