#pragma once

#include <QString>
#include <QStringList>

// What the column chooser, the sort dialog and the duplicate finder share:
// the user's sort settings by category and purpose, sort texts, and display
// names written into SQL as quoted identifiers.
namespace ColumnSql {

// The stored sort text of a category ("Audio", "Video", "DVDArchiv") for a
// purpose ("Ansicht", "Druck", "Export"), from g_objUser; "" for anything
// else or without a settings object.
QString sortSetting(const QString &category, const QString &purpose);
// Stores it; false for an unknown category or purpose.
bool setSortSetting(const QString &category, const QString &purpose, const QString &text);

// A display name as an identifier: "[name]".
QString quoted(const QString &displayName);

// One level of a sort text: "Name", "Name ASC" or "Name DESC".
struct SortLevel
{
    QString column;
    QString direction; // "" when the level has none
};
// The levels of a sort text, split at ", " and then at the first blank.
QList<SortLevel> parseSortText(const QString &text);

// A column as a sort term: quoted, its text compared as the grid compares it
// (without case and accents first).
QString sortTerm(const QString &displayName);

// The ORDER BY list of a sort text with every column quoted. With
// withCdNumber the CD-number column sorts through ModifyCDNrOrderClause
// (numbers first and by value). "" for an empty text.
QString orderByOf(const QString &sortText, bool withCdNumber);

} // namespace ColumnSql
