#pragma once

#include "cdlookup/halvane.h"
#include "controls/previewcoverwizard.h"
#include "errlog/krondel.h"

class HttpClient;
class CompanionStatusWindow;

namespace Halvane {

// The preview-cover wizard of the audio-CD look-up: searches the product
// search for an album, shows up to five covers as cards and hands the
// chosen picture (a private file) and the album's code back. One wizard
// serves one search.
class frmMiniCoverWizzard : public PreviewCoverWizard
{
    Q_OBJECT

public:
    explicit frmMiniCoverWizzard(HttpClient &http, QWidget *parent = nullptr);
    ~frmMiniCoverWizzard() override;

    // What the cards show, by field.
    enum Field { Album, Interpret, Release, EAN };

    bool SearchMiniCover(const QString &strAlbumTitle, udtCDDB_Data_Extended &udtCDDBDataExtended,
                         const QString &strDeveloperToken, bool blnFuzzyMatchEnabled,
                         bool blnSearchAudioCDCover, qint32 &lngErrNo, QString &strErrDescr,
                         const QString &strSearchLanguage);

    void cmdOK_Click();
    const udtCDDB_Data_Extended &result() const { return mudtMiniCoverResult; }
    // The last request, for the log and for tests: the key masked.
    QString lastRequest() const { return m_lastRequest; }

    static QString candidatePrefix() { return QStringLiteral("tmpMiniCovers_CDDB"); }
    static QString chosenFileName() { return QStringLiteral("tmpMiniCover_CDDB.jpg"); }

protected:
    void done(int result) override;

private:
    enum class Outcome { Read, NotLoaded, Failed };
    Outcome ParseSearch(const QUrl &request, bool &found, ErrPair &err);
    void openHelp();

    HttpClient &m_http;
    udtCDDB_Data_Extended mudtMiniCoverResult;
    bool mblnSearchAudioCDCover = true;
    QString mstrSearchLanguage;
    QString m_folder;
    QString m_lastRequest;
};

} // namespace Halvane
