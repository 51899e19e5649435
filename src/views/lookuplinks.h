#pragma once

#include "errlog/krondel.h"

#include <QList>
#include <QString>
#include <QStringList>

// Lookup values and many-valued fields over link tables, as the views keep
// them: a lookup table (ID, value column) and, for a many-valued field, a
// link table (entry column, value column) of the entry's value IDs. Every
// statement runs on the main catalogue with its values bound; callers run
// the writes inside their own transaction.
namespace LookupLinks {

struct LinkTable
{
    const char *key;         // the list's name ("Schauspieler", …)
    const char *valueTable;  // lookup table
    const char *valueColumn; // its value column
    const char *linkTable;   // link table
    const char *entryColumn; // entry key in the link table
    const char *linkColumn;  // value key in the link table
};

// A value of a many-valued field: the key of its lookup row, or "" with the
// text of a value the user typed that is looked up or added on saving.
struct LinkValue
{
    QString id;
    QString text;
};

// The value IDs linked to the entry, in the order of the lookup table's
// value. False (err filled) when the link table cannot be read.
bool readLinks(const LinkTable &def, const QString &entryID, QStringList &ids, ErrPair &err);

// The key of the lookup row whose value equals text, letter case ignored
// (Unicode), or "" when there is none.
QString findValue(const QString &table, const QString &column, const QString &text, ErrPair &err);

// The key of text in the lookup table, added when it is new. inserted tells
// whether a row was added.
bool resolveValue(const QString &table, const QString &column, const QString &text, QString &id,
                  bool &inserted, ErrPair &err);

// Brings the entry's links in line with values: typed values are resolved
// (and added to the lookup table when new), links the list no longer holds
// are deleted and new ones inserted; links present before and after stay
// untouched. before is the list of IDs the entry was loaded with. The
// values' IDs are filled in; inserted tells whether a lookup row was added.
bool writeLinks(const LinkTable &def, const QString &entryID, const QStringList &before,
                QList<LinkValue> &values, bool &inserted, ErrPair &err);

} // namespace LookupLinks
