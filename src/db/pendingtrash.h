#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Files that go to the trash with the entries a delete removes.
//
// A file is moved only after the commit that removed its entry's row, so a
// refused commit leaves row and file together. Each file is listed beside
// the catalogue file ("<catalogue>-trash") before its note in the trash is
// written, and the list reaches the disk before the commit; once the files
// are moved their items leave the list. complete(), run when the catalogue
// is opened, finishes what a killed process left: it moves the files whose
// rows are gone, and for the rows still there (the commit did not happen)
// it drops the items with the notes they had taken in the trash.
//
// The list names the catalogue it was written for, and each file with the
// identity (inode, size and change time; on FAT and exFAT, whose inode
// numbers change with each mount, size and modification time) it had when
// it was listed, and with the device and the identity of the file system
// of its folder: a list
// copied along with its folder, set beside another catalogue or edited by
// hand moves no file that it cannot vouch for, nor does a listed file that
// was deleted and written again.
namespace PendingTrash {

struct Item
{
    QString id;   // the entry's key in the table
    QString path; // its file
    QString note; // its note in the trash (empty: none taken)
};

// The list's file for the catalogue of the connection; empty when the
// connection has no file.
QString listFile(const QSqlDatabase &db);

// The list's lock. A delete holds it from the moment its list is written
// until the list's files are moved and the list is gone, so that another
// running copy of the program never completes a list whose commit is still
// being made. Held by this process, it is taken again at once (a count);
// a lock left by a process that is gone is taken over, one whose holder
// still runs never is (wait is in milliseconds). A lock file that cannot be
// read or names another machine is not waited for; the user is told once
// in the run. why, when given, receives the reason a lock was not taken for
// the caller to tell: the lock then shows nothing itself, and the first
// time in the run such a file blocks, why also says what it blocks and how
// to clear it.
bool lock(const QSqlDatabase &db, int wait, QString *why = nullptr);
void unlock(const QSqlDatabase &db);

// Adds the item to the list (made, naming its catalogue, when there is
// none): written at once, without waiting for the disk. table names the
// rows the item's key belongs to. The caller holds the list's lock.
bool add(const QSqlDatabase &db, const QString &table, const Item &item, QString &error);

// The list of a connection's catalogue and the catalogue's file, looked up
// on the connection's thread: add() with it may run on another thread,
// while the connection's thread waits for it or works on the catalogue
// (nothing else of the list is done meanwhile).
struct Listing
{
    QString file;
    QString catalogue;
};
Listing listingOf(const QSqlDatabase &db);
bool add(const Listing &list, const QString &table, const Item &item, QString &error);

// Sees the list reach the disk; to be called before the commit.
bool sync(const QSqlDatabase &db, QString &error);

// Takes the items (their files moved or given up) off the list; the list
// goes when nothing else is on it. Items of earlier runs stay listed.
void done(const QSqlDatabase &db, const QString &table, const QList<Item> &items);

// What complete() could not finish.
struct Outcome
{
    // Files of gone entries that stayed where they were (leftAt: where one
    // lies when a move went half-way).
    QStringList notMoved;
    QStringList leftAt;
    // Listed paths that the list cannot vouch for and that were left alone:
    // a folder, a file of the program, a file still named by an entry, one
    // that is no longer the file that was listed.
    QStringList refused;
    // Files of gone entries that cannot be reached now (a drive not
    // mounted, a folder that cannot be read): they stay listed.
    QStringList unreachable;
    // A list that could not be read, or that was written for another
    // catalogue, is kept under this name; empty when there was none.
    QString keptAside;
};

// Moves the listed files whose entries are gone and removes the list; the
// notes that items of entries still there had taken are removed. An item
// is done only when its file is moved, or proven gone from its folder on
// the file system it was listed on: known by the identity that survives a
// replug (DriveIdentity: a USB disk plugged in again under another device
// number, a share mounted again) where it had one, else by its device
// number (as the items of earlier versions are). Items whose row cannot be
// looked up, or whose file cannot be reached now (its folder is missing,
// answers from another file system, the empty mount point of a drive that
// is not mounted or another drive mounted in its place, or cannot be
// read), stay listed for the next time.
// While another running copy holds the list's lock nothing is done.
Outcome complete(const QSqlDatabase &db);

// Tells the user, in one message, what complete() left alone: the paths it
// refused, the list it kept aside and, once per run each, the files it
// could not reach. Nothing when there is none of these.
void tellLeftAlone(const Outcome &outcome);

} // namespace PendingTrash
