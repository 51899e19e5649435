#pragma once

#include "views/reportdata/reportcommon.h"

#include <memory>

// The report and export data of the audio view: one song (or, in a CD
// list, the track that stands for an album) with every lookup resolved,
// its 31 report fields and the placeholders of the audio HTML templates.

struct AudioReportRecord
{
    QString strID;
    QString strDateiname;
    QString strDateipfad;
    qint32 lngDateigroesse = 0; // kilobytes
    QString strLiedtitel;
    qint32 lngLiedlaenge = 0; // seconds
    quint8 bytKanaele = 0;
    quint8 bytBewertung = 0;
    bool blnIsCD = false;
    QString strAudioCDToc;
    QString strMediumName;
    qint16 intSongNr = 0;
    quint8 bytTonqualitaet = 0;
    QString strBemerkung;
    QString strErfasstAm;
    QString strEAN;
    QString strCodec;
    QString strBitDatenrate;
    QString strFrequenz;
    QString strAlbum;
    QString strInterpret;
    QString strGenre;
    QString strJahr;
    QString strCDNr;
    QString strStandort;
    QString strVerliehenAn;
    QString strVerliehenVom;
    QString strVerliehenBis;
    QString strMedium;
    QString strQuelle;
    qint16 intTrackCount = 0;  // CD list only; kept by song loads
    qint32 lngLengthCount = 0; // seconds; CD list only; kept by song loads
};

class AudioReportData
{
public:
    // lending may be null: the catalogue's own lending rows are read.
    explicit AudioReportData(std::unique_ptr<ReportData::LendingSource> lending = nullptr,
                             QString shortDate = QStringLiteral("dd.MM.yyyy"));

    // Loads the entry into a fresh record and takes it over only when the
    // whole load succeeded; the preview cover goes to coverPath (when the
    // entry has one). On failure the record stays as it was and err is set.
    bool LoadCurrentReportExportData(const QString &strID, const QString &strFilePath,
                                     bool blnIsAudioCDList, ErrPair &err);

    // Loads only when strID differs (letter case ignored) from the record's.
    bool ensureLoaded(const QString &strID, const QString &strFilePath, bool blnIsAudioCDList,
                      ErrPair &err);

    const AudioReportRecord &record() const { return m_record; }

    // Writes the entry's preview cover to path; false when it has none or
    // the write fails.
    bool writePreviewCover(const QString &id, const QString &path);

    // Called once when a load finds the connection gone.
    std::function<void()> restartDBConnection;

private:
    AudioReportRecord m_record;
    std::unique_ptr<ReportData::LendingSource> m_lending;
    ReportData::StatementCache m_cache;
    QString m_shortDate;
};

namespace AudioReport {

// The preview-cover file of a print run for an entry.
QString previewCoverPath(const ReportData::ReportContext &ctx, const QString &id);

// The field catalogue in declaration order.
const QList<ReportData::FieldDef<AudioReportRecord>> &fields();

// DefineReportFields: clears the engine and declares every field with its
// sample.
void objPrint_DefineReportFields(ReportData::FieldSink &sink, bool blnIsListReport,
                                 const ReportData::ReportContext &ctx);

// Declares every field with the record's value.
bool SetValues4Report(ReportData::FieldSink &sink, bool bIsLLField, const AudioReportRecord &r,
                      const ReportData::ReportContext &ctx, ErrPair &err);

// The song length as playing-time text in the user's time format.
QString songLengthText(qint32 seconds, qint32 timeFormat);

// Replaces the audio placeholders of one template part with the record's
// values (escaped) and puts the cover beside the page.
QString SetValues4Export(const QString &strTemplateData, const QString &strCoverOutputPath,
                         bool blnIsDetailsTemplate, AudioReportData &data,
                         const ReportData::ReportContext &ctx);

} // namespace AudioReport
