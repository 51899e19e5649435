#pragma once

#include "db/schema/schema.h"

// Pieces of the three layouts, shared between the schema files.
namespace Schema {

QList<TableDef> mainCatalogueTables();
TableDef versionTable();
TableDef treeTable();
QList<ColumnDef> auswahlColumns(bool withLinkTable);
QList<ColumnDef> suchColumns(bool withLinkTable);
QList<ColumnDef> dvdArchivDiscColumns();

// CREATE VIEW statements of the main catalogue, in dependency order.
QStringList mainCatalogueViews(Language language);

// The template's fixed rows.
bool seedMainCatalogue(QSqlDatabase &db, Language language, ErrPair &err);

// The grid columns of a category: native name, shown by default, default
// width in twips, and (DVD archive) whether only My DVDs has it. The root
// statements and the column tables of the user settings are made from it.
struct GridColumn
{
    QString nativeName;
    int order; // Reihenfolge of a shown column (0: hidden)
    int width;
    bool myDvdsOnly = false;
};
QList<GridColumn> gridColumns(const QString &category); // "Audio", "Video", "DVDArchiv"

// "SELECT ID, <shown columns> FROM <view> ORDER BY <first>" of a category.
QString rootStatement(const QString &category, Language language, bool myDvds = false);

// The nine extended search fields of the DVD archive (shared by the main
// catalogue and the archive file): visible name, value column, no-compare.
struct ArchivSearchField
{
    QString visibleName;
    QString column;
    int noCompare;
};
QList<ArchivSearchField> archivSearchFields(Language language);

} // namespace Schema
