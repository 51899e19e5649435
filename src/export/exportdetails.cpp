/*
 * Fills template parts with the values of one catalogue entry: a handler loads the entry into its
 * report data object and passes that to the category's SetValues4Export. forCategory picks the
 * handler and gives it a context built from the time format, the details flag and the resources
 * folder. Both handlers remember the entry they loaded last, so successive parts for the same
 * record can share one load. When a load fails, the handler returns without filling that part.
 */
#include "export/exportdetails.h"

#include "db/dbconnection.h"
#include "platform/appfolders.h"
#include "views/reportdata/audioreportdata.h"
#include "views/reportdata/dvdarchivreportdata.h"
#include "views/reportdata/videoreportdata.h"

#include <QSqlQuery>

namespace {

ReportData::ReportContext contextFor(int timeFormat, bool detailsPages)
{
    ReportData::ReportContext ctx;
    ctx.timeFormat = timeFormat;
    ctx.detailsPages = detailsPages;
    ctx.resourcesFolder = AppFolders::resourcesFolder();
    return ctx;
}

class AudioDetails : public ExportDetails
{
public:
    explicit AudioDetails(const ReportData::ReportContext &ctx) : m_ctx(ctx) {}

    void ReplaceDetails(const QString &strRecordID, const QString &strTemplateData,
                        QString &strReplacedTemplateData, const QString &strCoverOutputPath,
                        bool blnIsDetailsTemplate, bool blnIsAudioCDList) override
    {
        if (blnIsDetailsTemplate && blnIsAudioCDList) {
            // The songs of the CD last loaded for its list row or head.
            for (const QString &song : songsOf(strRecordID)) {
                if (!load(song, false))
                    return;
                strReplacedTemplateData +=
                    QStringLiteral("\r\n") + AudioReport::SetValues4Export(strTemplateData,
                                                                           strCoverOutputPath, true,
                                                                           m_data, m_ctx);
            }
            return;
        }
        // A details head belongs to a CD of the list.
        const bool cdList = blnIsAudioCDList || blnIsDetailsTemplate;
        // cdList is false only when both flags are false; a details head therefore loads its
        // record in the same way as a row of the CD list.
        if (!load(strRecordID, cdList))
            return;
        strReplacedTemplateData = AudioReport::SetValues4Export(
            strTemplateData, strCoverOutputPath, blnIsDetailsTemplate, m_data, m_ctx);
    }

private:
    // Loads a record unless it is already held. The flag belongs to the key because the same id is
    // loaded differently as a CD and as a single track. A failed load leaves m_loaded false, so
    // the next call for the same id tries again.
    bool load(const QString &id, bool cdList)
    {
        if (m_loaded && id == m_lastId && cdList == m_lastCdList)
            return true;
        ErrPair err;
        m_loaded = m_data.LoadCurrentReportExportData(id, QString(), cdList, err);
        m_lastId = id;
        m_lastCdList = cdList;
        return m_loaded;
    }

    // The songs of the CD or digital album of a track, by song number and
    // title.
    QStringList songsOf(const QString &id)
    {
        // CD tracks belong together when both AudioCDToc and nAlbum agree; IS also matches two
        // null albums. Digital tracks are joined by nAlbum with =, which null never satisfies, so
        // one without an album yields an empty list. The list is also empty when the query fails.
        QStringList ids;
        QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT m.ID FROM tblAudioMain AS t INNER JOIN tblAudioMain AS m ON "
            "((t.IsCD <> 0 AND m.IsCD <> 0 AND m.AudioCDToc = t.AudioCDToc AND "
            "m.nAlbum IS t.nAlbum) OR (t.IsCD = 0 AND m.IsCD = 0 AND m.nAlbum = t.nAlbum)) "
            "WHERE t.ID = ? ORDER BY m.SongNr, m.Liedtitel, m.ID"));
        q.addBindValue(id.toLongLong());
        if (q.exec()) {
            while (q.next())
                ids << q.value(0).toString();
        }
        return ids;
    }

    ReportData::ReportContext m_ctx;
    AudioReportData m_data;
    QString m_lastId;
    bool m_lastCdList = false;
    bool m_loaded = false;
};

// One handler for both film categories: Data is the report data class and Fill the function that
// writes its values. The CD list flag has no meaning here and is ignored.
template <typename Data, typename Fill> class FilmDetails : public ExportDetails
{
public:
    FilmDetails(const ReportData::ReportContext &ctx, Fill fill) : m_ctx(ctx), m_fill(fill) {}

    void ReplaceDetails(const QString &strRecordID, const QString &strTemplateData,
                        QString &strReplacedTemplateData, const QString &strCoverOutputPath,
                        bool blnIsDetailsTemplate, bool) override
    {
        if (!m_loaded || strRecordID != m_lastId) {
            ErrPair err;
            m_loaded = m_data.LoadCurrentReportExportData(strRecordID, QString(), err);
            m_lastId = strRecordID;
        }
        if (!m_loaded)
            return;
        strReplacedTemplateData =
            m_fill(strTemplateData, strCoverOutputPath, blnIsDetailsTemplate, m_data, m_ctx);
    }

private:
    ReportData::ReportContext m_ctx;
    Fill m_fill;
    Data m_data;
    QString m_lastId;
    bool m_loaded = false;
};

template <typename Data, typename Fill>
std::unique_ptr<ExportDetails> film(const ReportData::ReportContext &ctx, Fill fill)
{
    // Fill is deduced from the argument, so callers name only the report data class.
    return std::make_unique<FilmDetails<Data, Fill>>(ctx, fill);
}

} // namespace

std::unique_ptr<ExportDetails> ExportDetails::forCategory(const QString &category, int timeFormat,
                                                          bool detailsPages)
{
    const ReportData::ReportContext ctx = contextFor(timeFormat, detailsPages);
    if (category.compare(QLatin1String("Audio"), Qt::CaseInsensitive) == 0)
        return std::make_unique<AudioDetails>(ctx);
    if (category.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0)
        return film<VideoReportData>(ctx, &VideoReport::SetValues4Export);
    // Any category other than Audio and Video ends here, an unknown name included.
    return film<DVDArchivReportData>(ctx, &DVDArchivReport::SetValues4Export);
}
