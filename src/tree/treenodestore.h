#pragma once

#include "errlog/krondel.h"

#include <QList>
#include <QString>
#include <QVariant>

// The rows of tblTreeMedien behind the category trees, read and written for
// the tree control. Every statement goes to the database that a node's name
// routes to (common/treenodes.h: the roots, the special nodes and the
// private folders live in the user settings, the rest in the main
// catalogue). Names are compared without regard to letter case; the rows
// below a node are those whose name begins with the node's name and a dot,
// every character of it taken literally. Errors name the module
// "ctl_TreeView" and the procedure given.
namespace TreeNodeStore {

// A node's key as the tree holds it: the name in upper case, letter by
// letter, so that it keeps the length of the name (no "ß" to "SS"). The
// prefix arithmetic of copying and renaming relies on that.
QString upperKey(const QString &name);

struct Row
{
    QString name;
    QVariant filter; // NULL stays NULL
    QVariant icon;
    QVariant xml;
};

// NodeFilter of the row of that name; "" for a NULL filter. A name without
// a row fails with "no current record".
bool nodeFilter(const QString &name, QString &filter, ErrPair &err, const QString &procedure);

// The saved-filter XML of the row of that name; rowFound false when there
// is none.
bool nodeFilterXml(const QString &name, QString &xml, bool &rowFound, ErrPair &err,
                   const QString &procedure);

// The direct children of parent that are folders (NodeFilter "USER_FOLDER"),
// by name.
bool childFolders(const QString &parent, QList<Row> &rows, ErrPair &err, const QString &procedure);
// The direct children of parent that are saved or automatic filters (a
// NodeFilter that is neither NULL nor "USER_FOLDER", an icon beginning with
// "UserFilter" or "AutoFilter"), by name or, with keepTableOrder, in the
// order they were stored.
bool childFilters(const QString &parent, bool keepTableOrder, QList<Row> &rows, ErrPair &err,
                  const QString &procedure);

// Where the nodes of an automatic group come from: the values of column
// valueColumn of lookupTable, in value order (numeric for the audio CD
// number) or, with noOrder, in the order they were stored. With a count
// table only the values most used in it are given: the `limit` lookup IDs
// that most rows of countTable link to through linkColumn, with the IDs
// tied with the last of them.
struct AutoFilterSource
{
    QString lookupTable;
    QString valueColumn;
    bool noOrder = false;
    QString countTable;
    QString linkColumn;
    qint64 limit = 0;
};

// The one statement of a group (main catalogue).
QString autoFilterStatement(const AutoFilterSource &source);
bool autoFilterValues(const AutoFilterSource &source, QList<QVariant> &values, ErrPair &err,
                      const QString &procedure);

// The rows of a node, and with isFolder those below it, sorted by name (a
// folder before what it holds).
bool nodeRows(const QString &name, bool isFolder, QList<Row> &rows, ErrPair &err,
              const QString &procedure);

// The name a row takes when the node `source` is copied or moved to
// `target`: target for the node's own row, else target followed by the
// row's name after the first base.length() characters.
QString movedName(const QString &rowName, const QString &source, const QString &base,
                  const QString &target);

// Inserts copies of the node's rows under target into the database of
// target, in one transaction. With deleteSource the source rows are deleted
// in the same transaction (the other database attached), so a move between
// the user settings and the main catalogue never loses or doubles a node.
bool copyRows(const QString &source, const QString &base, const QString &target, bool isFolder,
              bool deleteSource, ErrPair &err, const QString &procedure);

// Deletes the node's row and, with isFolder, every row below it, in one
// transaction.
bool deleteRows(const QString &name, bool isFolder, ErrPair &err, const QString &procedure);

// Gives the node's row the new name and, with isFolder, every row below it
// the new name followed by the rest of its own, in one transaction on the
// database of the old name.
bool renameRows(const QString &oldName, const QString &newName, bool isFolder, ErrPair &err,
                const QString &procedure);

} // namespace TreeNodeStore
