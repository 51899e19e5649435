#pragma once

#include "controls/previewcoverwizard.h"
#include "dvdlookup/ctlbrenvik.h"
#include "errlog/krondel.h"

class HttpClient;
class CompanionStatusWindow;

namespace Brenvik {

// The preview-cover wizard of the DVD look-up: asks the DVD services, the
// offline DVD database or the product search for a film, shows up to five
// candidates as rows and hands the chosen picture (a private file) and the
// film's code back. One wizard serves one search.
class frmMiniCoverWizzard : public PreviewCoverWizard
{
    Q_OBJECT

public:
    explicit frmMiniCoverWizzard(QWidget *parent = nullptr);
    ~frmMiniCoverWizzard() override;

    enum Field { Filmtitel, FSK, Laufzeit, Genre, EAN };

    bool SearchMiniCover(const QString &strFilmtitel,
                         udtBrenvik_Data_Extended &udtBrenvikDataExtended, qint32 intSearchMode,
                         qint32 lngOfflineDVDID, qint32 &lngErrNo, QString &strErrDescr,
                         const QString &strDeveloperToken, const QString &strMedium,
                         const QString &strSearchLanguage);

    // The answer readers; they fill the rows.
    bool ParseBrenvikSearch(const QString &answer, bool &found, ErrPair &err);
    bool ParseAmazonSearch(const QUrl &request, bool &found, ErrPair &err);

    void cmdOK_Click();
    const udtBrenvik_Data_Extended &result() const { return mudtBrenvikDataExtended; }
    QString lastRequest() const { return m_lastRequest; }

    static QString candidatePrefix() { return QStringLiteral("tmpMiniCovers_Brenvik"); }
    static QString chosenFileName() { return QStringLiteral("tmpMiniCover_Brenvik.jpg"); }

protected:
    void done(int result) override;

private:
    QString GetMiniCover(const QString &link, int row);
    void openHelp();

    HttpClient *m_http = nullptr;
    udtBrenvik_Data_Extended mudtBrenvikDataExtended;
    qint32 mlngOfflineDVDID = -1;
    QString mstrMedium;
    QString mstrSearchLanguage;
    bool mblnOfflineAnswer = false;
    QString m_folder;
    QString m_lastRequest;
};

} // namespace Brenvik
