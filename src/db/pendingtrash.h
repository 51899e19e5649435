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
namespace PendingTrash {

struct Item
{
    QString id;   // the entry's key in the table
    QString path; // its file
};

// The list's file for the catalogue of the connection; empty when the
// connection has no file.
QString listFile(const QSqlDatabase &db);

// Writes the list (replacing any) through a temporary file that reaches the
// disk before the rename. table names the rows the items' keys belong to.
bool write(const QSqlDatabase &db, const QString &table, const QList<Item> &items,
           QString &error);
void remove(const QSqlDatabase &db);

// What complete() could not finish: files of gone entries that stayed where
// they were (leftAt: where one lies when a move went half-way).
struct Outcome
{
    QStringList notMoved;
    QStringList leftAt;
};

// Moves the listed files whose entries are gone and removes the list. Items
// whose row cannot be looked up stay listed for the next time.
Outcome complete(const QSqlDatabase &db);

} // namespace PendingTrash
