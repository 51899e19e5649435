// The audio view's print, export and template commands: its part of the
// commands the three report views share.
#include "views/audio/ctlaudio.h"

#include "common/cdlistsql.h"
#include "common/columnabstractionlayer.h"
#include "db/dbconnection.h"
#include "platform/appfolders.h"
#include "settings/user.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Put together afresh for every call, so a changed time format takes effect with the next report.
// Without a user object the format keeps its default.
ReportData::ReportContext audioContext()
{
    ReportData::ReportContext ctx;
    if (g_objUser)
        ctx.timeFormat = g_objUser->AudioOutputTimeFormat();
    ctx.tempFolder = AppFolders::runTempFolder();
    ctx.resourcesFolder = AppFolders::resourcesFolder();
    ctx.shortDate = QLocale().dateFormat(QLocale::ShortFormat);
    return ctx;
}

} // namespace

// The commands are built at the first call and reused from then on. The callbacks capture this
// view, which owns the commands, and reach the loaded record through the member, so they also find
// the object that a later freshRecord puts there.
ReportCommands &ctlAudio::reportCommands()
{
    if (m_reportCommands)
        return *m_reportCommands;
    // Runs once right here and again whenever the commands forget what was loaded. The reconnect
    // callback sits on the record object itself, so it has to be set again on each new one.
    auto freshRecord = [this] {
        mudtAudioReportData =
            std::make_unique<AudioReportData>(nullptr, QLocale().dateFormat(QLocale::ShortFormat));
        mudtAudioReportData->restartDBConnection = [this] { emit RestartDBConnection(); };
    };
    freshRecord();
    ReportCommands::Part part;
    part.forgetLoaded = freshRecord;
    part.moduleKey = QStringLiteral("Audio");
    part.moduleName = QStringLiteral("ctlAudio");
    part.noOptionExport = 875;
    part.noOptionPrint = 876;
    part.exportWritesCover = true;
    part.defineFields = [](ReportData::FieldSink &sink, bool isList) {
        AudioReport::objPrint_DefineReportFields(sink, isList, audioContext());
    };
    part.ensureLoaded = [this](const QString &id, const QString &cover, bool cdList, ErrPair &err) {
        return mudtAudioReportData->ensureLoaded(id, cover, cdList, err);
    };
    part.setValues = [this](ReportData::FieldSink &sink, bool isList, bool empty) {
        // This callback has no way to report an error, so the one SetValues4Report fills is
        // dropped. For an empty report a default record is passed instead of the loaded one.
        ErrPair ignored;
        AudioReport::SetValues4Report(sink, isList,
                                      empty ? AudioReportRecord() : mudtAudioReportData->record(),
                                      audioContext(), ignored);
    };
    part.setValues4Export = [this](const QString &templ, const QString &cover, bool details) {
        return AudioReport::SetValues4Export(templ, cover, details, *mudtAudioReportData,
                                             audioContext());
    };
    part.cdListDetails = [this](const QString &id, const QString &templ, const QString &cover,
                                QString &answer, ErrPair &err) {
        // The album's tracks, each filling one copy of the details part.
        const AudioReportRecord album = mudtAudioReportData->record();
        // The false keeps Qt from opening the connection here; it is expected to be open already.
        QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
        // A CD's tracks are found by its table of contents together with the album title, other
        // albums through the digital list by the id passed in. album is a copy, so loading tracks
        // further down can't change it.
        if (album.blnIsCD) {
            q.prepare(QStringLiteral(
                "SELECT tblAudioMain.ID FROM tblAlbum INNER JOIN tblAudioMain ON tblAlbum.ID = "
                "tblAudioMain.nAlbum WHERE AudioCDToc = ? AND Album = ? ORDER BY SongNr, "
                "Liedtitel"));
            q.addBindValue(album.strAudioCDToc);
            q.addBindValue(album.strAlbum);
        } else {
            // Column names can't be bound as values, so they are put into the statement in
            // brackets; the id is bound.
            q.prepare(QStringLiteral("SELECT ID FROM ") + qryCDListeDigital_Ungrouped(-1) +
                      QStringLiteral(" WHERE IDx = ? ORDER BY [") +
                      VirtualColumnName(QStringLiteral("SongNr"), QStringLiteral("Audio")) +
                      QStringLiteral("], [") +
                      VirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("Audio")) +
                      QStringLiteral("]"));
            q.addBindValue(id);
        }
        if (!q.exec()) {
            err.lngErrNo = 3001;
            err.strErrDescr = q.lastError().text();
            return false;
        }
        // All ids are read before the first track is loaded, so the loading never runs while this
        // query is still being stepped through.
        QStringList tracks;
        while (q.next())
            tracks << q.value(0).toString();
        answer.clear();
        // Each track is loaded into the shared record, which SetValues4Export then reads, so the
        // two calls must stay in this order. Every part starts with a line break: tracks A and B
        // give "\nA\nB". A failed load returns false at once and leaves the parts built so far in
        // answer.
        for (const QString &track : tracks) {
            if (!mudtAudioReportData->LoadCurrentReportExportData(track, cover, false, err))
                return false;
            answer += QLatin1Char('\n') + AudioReport::SetValues4Export(templ, cover, true,
                                                                        *mudtAudioReportData,
                                                                        audioContext());
        }
        return true;
    };
    // part is moved from here, so everything it needs must be set above.
    m_reportCommands = std::make_unique<ReportCommands>(this, std::move(part));
    return *m_reportCommands;
}

// This and the two methods below only forward; whichever is called first builds the shared
// commands.
bool ctlAudio::DatenExport(qint16 &intExportType, QString &strSavedFileName)
{
    return reportCommands().DatenExport(intExportType, strSavedFileName);
}

bool ctlAudio::PrintCurrentData(QObject *LL11Report)
{
    return reportCommands().PrintCurrentData(LL11Report);
}

bool ctlAudio::EditPrintTemplates(QObject *LL11Report)
{
    return reportCommands().EditPrintTemplates(LL11Report);
}
