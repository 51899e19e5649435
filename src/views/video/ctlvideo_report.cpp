// The video view's print, export and template commands: its part of the
// commands the three report views share.
#include "views/video/ctlvideo.h"

#include "views/reportcommands/reportpart.h"
#include "views/reportdata/videoreportdata.h"

// The shared command object is built on first use and kept, so later calls return the same one. It
// gets the video-specific report functions and the user's time format setting. The callback
// captures this view, which owns the object through m_reportCommands and passes the request on as
// its own signal.
ReportCommands &ctlVideo::reportCommands()
{
    if (!m_reportCommands)
        m_reportCommands = std::make_unique<ReportCommands>(
            this, ReportParts::make<VideoReportData, VideoReportRecord>(
                      QStringLiteral("Video"), QStringLiteral("ctlVideo"), 1160, 1161,
                      &User::VideoOutputTimeFormat,
                      {&VideoReport::objPrint_DefineReportFields, &VideoReport::SetValues4Report,
                       &VideoReport::SetValues4Export},
                      [this] { emit RestartDBConnection(); }));
    return *m_reportCommands;
}

// Both arguments are references handed straight on, so whatever the shared command writes to them
// reaches the caller.
bool ctlVideo::DatenExport(qint16 &intExportType, QString &strSavedFileName)
{
    return reportCommands().DatenExport(intExportType, strSavedFileName);
}

bool ctlVideo::PrintCurrentData(QObject *LL11Report)
{
    return reportCommands().PrintCurrentData(LL11Report);
}

bool ctlVideo::EditPrintTemplates(QObject *LL11Report)
{
    return reportCommands().EditPrintTemplates(LL11Report);
}
