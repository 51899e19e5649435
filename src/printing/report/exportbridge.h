#pragma once

#include "errlog/krondel.h"
#include "printing/report/reportrenderer.h"

#include <QString>
#include <QVariantList>
#include <functional>

class QWidget;

// Where printing and the category views reach the data export, which
// registers itself at start: its wizard, the export of a record set, and
// the print mode that writes the print workbook. Unregistered, each says
// that the export is not available.
namespace ExportBridge {

// frmExportAssistent.Init: the module key; in and out the only-selection
// flag and the export type (0 asks, 1 HTML, 2 spreadsheet, 3 CSV, 4 XML);
// out the statement ("SELECT ID, ... FROM <module>Main ORDER BY ...").
// True when the user finished.
using Wizard = std::function<bool(QWidget *owner, const QString &module, bool &onlySelection,
                                  qint16 &exportType, QString &statement)>;

// ReplaceDetails, the HTML export's question for one template part of an
// entry; the answer goes into strReplacedTemplateData.
using ReplaceDetails = std::function<void(
    QString &strRecordID, QString &strTemplateData, QString &strReplacedTemplateData,
    QString &strCoverOutputPath, bool &blnIsDetailsTemplate, bool &blnIsAudioCDList)>;

// Export.DatenExport: the statement with its bound values (the filter's
// values at each "ORDER "), the filter as criteria, the module and type.
struct Request
{
    QString statement;
    QVariantList values;
    QString module;
    qint16 exportType = 0;
    QString filter;
    QWidget *owner = nullptr;
    ReplaceDetails replaceDetails;
};
// True also when nothing was exported (savedFileName then empty).
using DataExport =
    std::function<bool(const Request &request, QString &savedFileName, ErrPair &err)>;

// The export's print mode: writes the print workbook to workbookPath and
// hands back the same table for the table print. Error 12121: the user
// stopped it.
struct PrintRequest
{
    QString statement;
    QVariantList values;
    QString module;
    QString filter;
    QString workbookPath;
    QWidget *owner = nullptr;
};
using PrintWorkbook =
    std::function<bool(const PrintRequest &request, Report::Table &table, ErrPair &err)>;

constexpr qint32 UserStopped = 12121;

void setWizard(Wizard f);
void setDataExport(DataExport f);
void setPrintWorkbook(PrintWorkbook f);
const Wizard &wizard();
const DataExport &dataExport();
const PrintWorkbook &printWorkbook();

// Tells the user that the export is not part of this installation.
void tellNotAvailable();

} // namespace ExportBridge
