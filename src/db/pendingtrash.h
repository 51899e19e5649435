#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Files that go to the trash with the entries a delete removes.
//
// A file is moved only after the commit that removed its entry's row, so a
// refused commit leaves row and file together. The files of a committed
// group are listed beside the catalogue file ("<catalogue>-trash") before
// the commit and the list is removed once they are moved: a process killed
// between the commit and the last move leaves the list, and complete(),
// run when the catalogue is opened, moves the files whose rows are gone and
// leaves those whose rows are still there (the commit did not happen).
//
// The list names the catalogue it was written for, and each file with the
// identity (inode and size) it had when it was listed: a list copied along
// with its folder, set beside another catalogue or edited by hand moves no
// file that it cannot vouch for.
namespace PendingTrash {

struct Item
{
    QString id;   // the entry's key in the table
    QString path; // its file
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
// read or names another machine is not waited for; the user is told once.
// why, when given, receives the reason a lock was not taken.
bool lock(const QSqlDatabase &db, int wait, QString *why = nullptr);
void unlock(const QSqlDatabase &db);

// Writes the list (replacing any) through a temporary file that reaches the
// disk before the rename. table names the rows the items' keys belong to.
bool write(const QSqlDatabase &db, const QString &table, const QList<Item> &items, QString &error);
void remove(const QSqlDatabase &db);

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
    // A list that could not be read, or that was written for another
    // catalogue, is kept under this name; empty when there was none.
    QString keptAside;
};

// Moves the listed files whose entries are gone and removes the list. Items
// whose row cannot be looked up, or whose file cannot be reached now (its
// folder is missing: a drive not mounted), stay listed for the next time.
// While another running copy holds the list's lock nothing is done.
Outcome complete(const QSqlDatabase &db);

// Tells the user, in one message, what complete() left alone: the paths it
// refused and the list it kept aside. Nothing when there is neither.
void tellLeftAlone(const Outcome &outcome);

} // namespace PendingTrash
