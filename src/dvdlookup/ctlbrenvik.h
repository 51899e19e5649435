#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// The DVD information look-up component: the control ctlBrenvik that a host
// form places (invisibly) and calls, the records it hands back by value, and
// the component's enumerations and medium conversions.

// The DVD information of one film. The lists hold at least one entry; an
// empty list is one empty entry.
struct udtBrenvik_Data
{
    QString strFilmtitel;
    QString strOriginaltitel;
    QString strFSK;
    qint16 intLaufzeit = 0;
    QString strGenre;
    QString strFilminhalt;
    QString strExtras;
    QString strStudio;
    quint8 bytCDAnzahl = 0;
    QString strDVDTyp;
    QString strRCCode;
    QString strEANCode;
    QString strVÖDatum;
    bool blnIndiziert = false;
    QString strVerpackung;
    QString strInfoLink;
    QString strMedium;
    QString strHerstellungsjahr;
    QString strMiniCoverPath;
    QStringList a1_strSchauspieler{QString()};
    QStringList a1_strBildformate{QString()};
    QStringList a1_strTonformate{QString()};
    QStringList a1_strSprachen{QString()};
    QStringList a1_strUntertitel{QString()};
    QStringList a1_strRegiesseure{QString()};
    QStringList a1_strHerstellungsland{QString()};

    bool operator==(const udtBrenvik_Data &) const = default;
};

// The result of a preview-cover search.
struct udtBrenvik_Data_Extended
{
    QString strMiniCoverPath;
    QString strDVDUPC;
    bool blnLoaded = false;

    bool operator==(const udtBrenvik_Data_Extended &) const = default;
};

enum enumSearchMode : qint32 {
    mintOnlineBrenvik = 0,
    mintOfflineBrenvik = 1,
    mintAmazonWS = 2,
};

enum enumMediaTypes : qint32 {
    mintAllTypes = 0,
    mintDVDVideo = 1,
    mintUMD = 2,
    mintHDDVD = 3,
    mintBLURAY = 4,
    mintWMVHD = 5,
    mintMiniDVD = 6,
};

namespace modGlobalFunctions {
// "HD DVD" 3, "Blu-ray Disc" 4, "WMV HD" 5, every other text 1; the
// comparison is exact.
qint32 GetMediaTypeFromMedium(const QString &strMedium);
// 3 "HD DVD", 4 "Blu-ray Disc", 5 "WMV HD", every other value "DVD".
QString GetMediumFromMediatype(qint32 intMediaType);
} // namespace modGlobalFunctions

// The control. Creating one starts the component's localisation; the
// component's loader lives until the last control has ended. The three
// archive properties and the search language are shared by every control
// of the component.
class ctlBrenvik : public QWidget
{
    Q_OBJECT

public:
    explicit ctlBrenvik(QWidget *parent = nullptr);
    ~ctlBrenvik() override;

    // Opens the search dialog; true when a film was taken, its data then in
    // BrenvikData(). False with lngErrNo > 0 after a logged failure; false
    // with the pair unchanged when the user cancelled.
    bool SearchBrenvik(const QString &strFilmtitel, bool blnSearchOfflineBrenvik = false,
                       qint32 lngOfflineDVDID = -1, qint32 *lngErrNo = nullptr,
                       QString *strErrDescr = nullptr,
                       const QString &strMedium = QStringLiteral("DVD"));

    // Runs the preview-cover wizard for a film title or code; the chosen
    // picture and code then stand in BrenvikDataExtended(), which is cleared
    // first. False with the error pair after a failed search.
    bool SearchMiniCover(const QString &strFilmtitel, qint32 intSearchMode = mintOnlineBrenvik,
                         qint32 lngOfflineDVDID = -1, qint32 *lngErrNo = nullptr,
                         QString *strErrDescr = nullptr,
                         const QString &strMedium = QStringLiteral("DVD"));

    // Appends the component's analysis to the analysis file.
    void KomponentAnalyse();
    // The components' about box, modal.
    void ShowAbout();

    udtBrenvik_Data BrenvikData() const { return m_data; }
    udtBrenvik_Data_Extended BrenvikDataExtended() const { return m_dataExtended; }

    QString DVDArchivDBPath() const;
    void setDVDArchivDBPath(const QString &path);
    QString DVDArchivTemplateFile() const;
    void setDVDArchivTemplateFile(const QString &path);
    QString DVDArchivTemplateImagePath() const;
    void setDVDArchivTemplateImagePath(const QString &path);
    QString UserID() const { return m_userID; }
    void setUserID(const QString &id) { m_userID = id; }
    QString DeveloperToken() const { return m_developerToken; }
    void setDeveloperToken(const QString &token) { m_developerToken = token; }
    QString SearchLanguage() const { return m_searchLanguage; }
    void setSearchLanguage(const QString &language);

    QSize sizeHint() const override;

private:
    udtBrenvik_Data m_data;
    udtBrenvik_Data_Extended m_dataExtended;
    QString m_userID;
    QString m_developerToken;
    QString m_searchLanguage;
};
