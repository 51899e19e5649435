// The print, export and template commands of the DVD archive view (My
// DVDs): its part of the commands the three report views share.
#include "views/dvdarchive/ctldvdarchiv.h"

#include "views/reportcommands/reportpart.h"
#include "views/reportdata/dvdarchivreportdata.h"

// Builds the shared command object on the first call and keeps it, so later calls get the same
// one. The three commands below go through here and not through m_reportCommands, which is null
// until then.
ReportCommands &ctlDVDArchiv::reportCommands()
{
    // The object is given this view's pointer, and the lambda captures it too in order to emit the
    // view's signal, so neither may be used after the view is gone.
    if (!m_reportCommands)
        m_reportCommands = std::make_unique<ReportCommands>(
            this, ReportParts::make<DVDArchivReportData, DVDArchivReportRecord>(
                      QStringLiteral("DVDArchiv"), QStringLiteral("ctlDVDArchiv"), 1091, 1092,
                      &User::DVDArchivOutputTimeFormat,
                      {&DVDArchivReport::objPrint_DefineReportFields,
                       &DVDArchivReport::SetValues4Report, &DVDArchivReport::SetValues4Export},
                      [this] { emit RestartDBConnection(); }));
    return *m_reportCommands;
}

bool ctlDVDArchiv::DatenExport(qint16 &intExportType, QString &strSavedFileName)
{
    return reportCommands().DatenExport(intExportType, strSavedFileName);
}

bool ctlDVDArchiv::PrintCurrentData(QObject *LL11Report)
{
    return reportCommands().PrintCurrentData(LL11Report);
}

bool ctlDVDArchiv::EditPrintTemplates(QObject *LL11Report)
{
    return reportCommands().EditPrintTemplates(LL11Report);
}
