#pragma once

#include "views/reportdata/reportcommon.h"

#include <memory>

// The report and export data of the DVD-archive view (My DVDs in the main
// catalogue): one DVD with its location, ownership and lending, its 40
// report fields and the placeholders of the DVD-archive HTML templates.

struct DVDArchivReportRecord
{
    qint32 lngID = 0;
    QString strTitel;
    QString strOriginaltitel;
    QString strFSK;
    qint32 lngLaenge = 0; // minutes
    QString strRegie;
    QString strSchauspieler;
    QString strGenre;
    QString strLand;
    QString strJahr;
    QString strEAN;
    QString strDVDVoe;
    QString strStudio;
    QString strBildformate;
    QString strTonformate;
    QString strSprachen;
    QString strUntertitel;
    QString strExtras; // ", " between the extras, as stored
    bool blnIndiziert = false;
    QString strDVDTyp;
    quint8 bytDVDAnzahl = 0;
    QString strRegionalcode;
    QString strVerpackung;
    QString strInfoLink;
    QString strInhalt;
    QString strMedium;
    qint32 lngFilmNr = 0;
    QString strBemerkung;
    quint8 bytBewertung = 0;
    quint8 bytBildqualitaet = 0;
    quint8 bytTonqualitaet = 0;
    quint8 bytBewertungExtras = 0;
    QString strErfasstAm;
    QString strTrailer;
    QString strBesitzstatus;
    QString strStandort;
    QString strVerliehenAn;
    QString strVerliehenVom;
    QString strVerliehenBis;
};

class DVDArchivReportData
{
public:
    // lending may be null: the catalogue's own lending rows are read.
    explicit DVDArchivReportData(std::unique_ptr<ReportData::LendingSource> lending = nullptr,
                                 QString shortDate = QStringLiteral("dd.MM.yyyy"));

    // Loads the entry into a fresh record and takes it over only when the
    // whole load succeeded; the cover goes to strFilePath when that is not
    // empty and the entry has one.
    bool LoadCurrentReportExportData(const QString &strID, const QString &strFilePath,
                                     ErrPair &err);

    // Loads only when no entry is loaded yet or strID, read as a number,
    // differs from the record's ID (0 is an ID like any other).
    bool ensureLoaded(const QString &strID, const QString &strFilePath, ErrPair &err);

    const DVDArchivReportRecord &record() const { return m_record; }

    bool writeCover(qint32 id, const QString &path);

    std::function<void()> restartDBConnection;

private:
    DVDArchivReportRecord m_record;
    bool m_loaded = false;
    std::unique_ptr<ReportData::LendingSource> m_lending;
    ReportData::StatementCache m_cache;
    QString m_shortDate;
};

namespace DVDArchivReport {

QString previewCoverPath(const ReportData::ReportContext &ctx, qint32 id);

// The running time (minutes) in the user's time format.
QString runtimeText(qint32 minutes, qint32 timeFormat);

const QList<ReportData::FieldDef<DVDArchivReportRecord>> &fields();

void objPrint_DefineReportFields(ReportData::FieldSink &sink, bool blnIsListReport,
                                 const ReportData::ReportContext &ctx);

bool SetValues4Report(ReportData::FieldSink &sink, bool bIsLLField, const DVDArchivReportRecord &r,
                      const ReportData::ReportContext &ctx, ErrPair &err);

QString SetValues4Export(const QString &strTemplateData, const QString &strCoverOutputPath,
                         bool blnIsDetailsTemplate, DVDArchivReportData &data,
                         const ReportData::ReportContext &ctx);

} // namespace DVDArchivReport
