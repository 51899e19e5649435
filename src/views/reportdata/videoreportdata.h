#pragma once

#include "views/reportdata/reportcommon.h"

#include <memory>

// The report and export data of the video view: one film with every lookup
// resolved and every many-valued field joined, its 55 report fields and the
// placeholders of the video HTML templates.

struct VideoReportRecord
{
    QString strID;
    QString strDateiname;
    QString strDateipfad;
    qint32 lngDateigroesse = 0; // kilobytes
    QString strFilmtitel;
    QString strOriginaltitel;
    qint32 lngFilmlaenge = 0; // seconds, as the video view stores them
    qint32 lngDatenrate = 0;
    QString strFilminhalt;
    QString strExtras;
    quint8 bytBewertung = 0;
    QString strBemerkung;
    quint8 bytBildqualitaet = 0;
    quint8 bytTonqualitaet = 0;
    quint8 bytCDAnzahl = 0;
    QString strMediumName;
    quint8 bytKanaele = 0;
    qint32 lngFilmNr = 0;
    QString strInfoLink;
    quint8 bytBewertungExtras = 0;
    bool blnIndiziert = false;
    QString strErfasstAm;
    QString strEAN;
    QString strDVDVOe;
    QString strTrailer;
    QString strJahr;
    QString strVideoCodec;
    QString strAufloesung;
    QString strBildformat;
    QString strTVNorm;
    QString strFramerate;
    QString strAudioCodec;
    QString strFrequenz;
    QString strBitDatenrate;
    QString strTonformat;
    QString strRCCode;
    QString strDVDTyp;
    QString strSprache;
    QString strUntertitel;
    QString strSchauspieler;
    QString strHerstellungsland;
    QString strStudio;
    QString strFSK;
    QString strVideoGenre;
    QString strRegisseur;
    QString strDrehbuch;
    QString strMedium;
    QString strQuelle;
    QString strDVDVerpackung;
    QString strBesitzstatus;
    QString strStandort;
    QString strVerliehenAn;
    QString strVerliehenVom;
    QString strVerliehenBis;
};

class VideoReportData
{
public:
    // lending may be null: the catalogue's own lending rows are read.
    explicit VideoReportData(std::unique_ptr<ReportData::LendingSource> lending = nullptr,
                             QString shortDate = QStringLiteral("dd.MM.yyyy"));

    // Loads the entry into a fresh record and takes it over only when the
    // whole load succeeded; the preview cover goes to strFilePath when that
    // is not empty and the entry has one.
    bool LoadCurrentReportExportData(const QString &strID, const QString &strFilePath,
                                     ErrPair &err);

    // Loads only when strID differs (letter case ignored) from the record's.
    bool ensureLoaded(const QString &strID, const QString &strFilePath, ErrPair &err);

    const VideoReportRecord &record() const { return m_record; }

    // Writes the entry's preview cover to path; false when it has none.
    bool writePreviewCover(const QString &id, const QString &path);

    // Called once when a load finds the connection gone.
    std::function<void()> restartDBConnection;

private:
    VideoReportRecord m_record;
    std::unique_ptr<ReportData::LendingSource> m_lending;
    ReportData::StatementCache m_cache;
    QString m_shortDate;
};

namespace VideoReport {

QString previewCoverPath(const ReportData::ReportContext &ctx, const QString &id);

// The running time in the user's time format: the stored seconds become
// whole minutes as the grid shows them (WholeMinutes).
QString runtimeText(qint32 seconds, qint32 timeFormat);

const QList<ReportData::FieldDef<VideoReportRecord>> &fields();

void objPrint_DefineReportFields(ReportData::FieldSink &sink, bool blnIsListReport,
                                 const ReportData::ReportContext &ctx);

bool SetValues4Report(ReportData::FieldSink &sink, bool bIsLLField, const VideoReportRecord &r,
                      const ReportData::ReportContext &ctx, ErrPair &err);

QString SetValues4Export(const QString &strTemplateData, const QString &strCoverOutputPath,
                         bool blnIsDetailsTemplate, VideoReportData &data,
                         const ReportData::ReportContext &ctx);

} // namespace VideoReport
