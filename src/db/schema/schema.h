#pragma once

#include "db/schema/tabledef.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The three database layouts at the current schema version and the files
// made from them: the template catalogues, the shipped user settings and
// the sample DVD archive. Everything here writes into an empty database on
// an open connection; makeDatabaseFile() builds a whole file.
namespace Schema {

enum class Language { German, English };

// "DE" or "EN", as tblVersion.[Language] holds it.
QString languageCode(Language language);

// Schema version of the files this program writes.
inline const QString CurrentVersion = QStringLiteral("2.5");

// Main catalogue (template "Tavlin_Neu.db" / "Tavlin_New.db"): tables,
// indexes, views and the template's fixed rows.
bool createMainCatalogue(QSqlDatabase &db, Language language, ErrPair &err);

// "UserSettings.db": tables and the rows a fresh file brings.
bool createUserSettings(QSqlDatabase &db, Language language, ErrPair &err);

// "DVD-Archiv.db": tables, views and version rows, no discs.
bool createDVDArchiv(QSqlDatabase &db, Language language, ErrPair &err);

// Adds discCount invented discs to an archive made by createDVDArchiv():
// the same discs for the same count, every column filled with valid data.
bool fillSampleArchive(QSqlDatabase &db, Language language, int discCount, ErrPair &err);

// Builds a new database file: runs build in one transaction on a file
// beside path and moves it to path only when everything succeeded. An
// existing file at path is replaced.
bool makeDatabaseFile(const QString &path,
                      const std::function<bool(QSqlDatabase &, ErrPair &)> &build, ErrPair &err);

// The column list of tblUserSettings after ID, in file order: one entry per
// stored setting. Swap this for the settings descriptor when it exists.
QList<ColumnDef> userSettingsColumns();

// The width a text column of the main catalogue is cut at (UTF-16 units,
// as TextCut counts them); -1 for a column without one or one not known.
int textWidth(const QString &table, const QString &column);

// The SQL expression of a song length (seconds) as the grid shows it,
// "hh:mm:ss" with the hours counted on past 23 ("25:00:00", "100:00:00"),
// as the detail panel shows them; NULL for none.
QString songLengthExpression(const QString &seconds);

// Display name of a grid or query column in a layout: the German (native)
// name itself in a German file, its English name in an English one.
QString displayName(Language language, const QString &nativeName);

// Whether a column of the catalogue holds a yes/no value (-1/0): the grids
// show those as words.
bool isYesNoColumn(const QString &table, const QString &column);

} // namespace Schema
