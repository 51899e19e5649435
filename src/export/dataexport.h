#pragma once

#include "errlog/krondel.h"

#include <QString>

class ExportDetails;
class QSqlQuery;
class QWidget;

// The data export as the category views call it.
namespace DataExport {

// The export command of a view: opens the export wizard for the category
// ("Audio", "Video", "DVDArchiv"), runs the statement it gives on the main
// catalogue, restricted to strTreeFilter when the user kept "only the
// current view" (blnExportOnlySelection comes in true when the view is
// filtered), and exports the rows. strTreeFilter is the current tree node's
// condition without WHERE, its placeholders resolved; empty, or a whole
// statement ("SELECT ID, ..."), means no restriction. intExportType 0
// opens the wizard on its first step, 1 to 4 preselect a format.
//
// True when the run ended normally, was cancelled or found no rows;
// strSavedFileName then holds the written file (the first list page for
// HTML) or is empty when nothing was written. False with err when the
// export failed. details answers the HTML record placeholders; null takes
// the category's report data.
bool run(QWidget *owner, const QString &category, bool blnExportOnlySelection, qint16 intExportType,
         const QString &strTreeFilter, QString &strSavedFileName, ErrPair &err,
         ExportDetails *details = nullptr);

// The print through a workbook: writes the rows of rsData (executed; field
// 0 "ID", then the printed columns) as the temporary print workbook of the
// category with the print options (User.PrintExcel...), without asking.
// True with path set to the workbook (printWorkbookPath), which the caller
// previews, prints and deletes. A cancel in the progress window gives false
// with err.lngErrNo 12121 (the user's choice: end quietly); no rows gives
// true with path empty after the message. strSQLFilter is the rows'
// condition (for the progress count only).
bool writePrintWorkbook(QWidget *owner, QSqlQuery &rsData, const QString &category,
                        const QString &strSQLFilter, QString &path, ErrPair &err);

// "Tavlin - " + category + "-Druck.xlsx" in the temporary folder.
QString printWorkbookPath(const QString &category);

// The statement of the wizard restricted to a tree filter: "WHERE " +
// condition + " " before every "ORDER " (letter case ignored).
QString restrictStatement(const QString &statement, const QString &condition);

} // namespace DataExport
