#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class AnalysePimbrel;
class HttpClient;
class CompanionStatusWindow;

// Columns of a track in udtCDDB_Data::a2_strTrackInfos.
enum enumCDDBTrackArray {
    mintTrackNumber = 0,
    mintTrackTime = 1,
    mintInterpret = 2,
    mintSongName = 3,
    mintCDDBTrackArrayZahl = 3 // upper bound of the column index, not a column
};

using udtTrackInfo = std::array<QString, mintCDDBTrackArrayZahl + 1>;

// The disc record of the last look-up, handed to the host by value.
struct udtCDDB_Data
{
    QString strCDYear;
    QString strCDGenre;
    QString strInterpret;
    QString strAlbumName;
    QString strNotesInfo; // line breaks as CR LF
    // One entry per track, [track][column]; the track's upper bound is
    // size() - 1 (-1 before the first look-up).
    QList<udtTrackInfo> a2_strTrackInfos;

    int trackUpperBound() const { return int(a2_strTrackInfos.size()) - 1; }
};

// The preview cover of the last cover search.
struct udtCDDB_Data_Extended
{
    QString strMiniCoverPath;
    QString strCDUPC;
    bool blnLoaded = false;
};

// Arguments of the submission form (frmSubmitData::GetUserData).
struct SubmitFormArgs
{
    QString strPimbrel;
    QString strDiscID;
    QString strCategory; // in and out
    qint16 intRevision = 0;
    QString strDriveLetter;
    QStringList a1_strGenre;
    QStringList a1_strCategorie;
    udtCDDB_Data udtCDDBData;
    bool blnFoundData = false; // udtCDDBData holds a found entry
    qint16 intSendOption = 1;  // in and out
};

// The dialogs the look-up shows; the control uses its own forms unless a
// host (or a test) sets others.
class HalvaneDialogs
{
public:
    virtual ~HalvaneDialogs() = default;
    // 1-based number of the chosen disc title, 0 when cancelled.
    virtual int chooseMatch(const QStringList &titles) = 0;
    // 0 enter by hand, 1 search online, 2 cancel.
    virtual qint32 userAction(bool blnSearchedOffline) = 0;
    // The submission text, "" when cancelled.
    virtual QString userData(SubmitFormArgs &args) = 0;
};

struct HalvaneState;

// The audio-CD look-up control: reads the disc's TOC, computes its CDDB
// disc ID, finds its record on a CDDB server or in an offline CDDB folder,
// lets the user choose, review, enter and submit, and leaves the record in
// CDDBData. No events: results go back through the call's result, the
// error pair and the record-valued properties.
class ctlHalvane : public QWidget
{
    Q_OBJECT

public:
    explicit ctlHalvane(QWidget *parent = nullptr);
    ~ctlHalvane() override;

    void KomponentAnalyse();
    bool QueryCDDB(const QString &strCDROM_Letter, bool blnDirectInsert = false);
    bool QueryCDDB(const QString &strCDROM_Letter, bool blnDirectInsert, qint32 &lngErrNo,
                   QString &strErrDescr);
    // Empties the extended record and runs the preview-cover wizard for the
    // album title; a chosen cover then stands in CDDBDataExtended. False
    // with the error pair after a failed search.
    bool QueryMiniCover(const QString &strAlbumTitle, bool blnSearchAudioCDCover, qint32 &lngErrNo,
                        QString &strErrDescr);
    void ClearExtendedUDT();
    void ShowAbout();

    QString CDDBServer() const;
    void setCDDBServer(const QString &value);
    QString ApplicationName() const;
    void setApplicationName(const QString &value);
    QString ApplicationVersion() const;
    void setApplicationVersion(const QString &value);
    QString UserID() const;
    void setUserID(const QString &value);
    QString OfflineCDDBFolder() const;
    void setOfflineCDDBFolder(const QString &value);
    bool OfflineCDDBFileFormatUnix() const;
    void setOfflineCDDBFileFormatUnix(bool value);
    bool SearchOffline() const;
    void setSearchOffline(bool value);
    bool FuzzyMatchEnabled() const;
    void setFuzzyMatchEnabled(bool value);
    bool ShowData() const;
    void setShowData(bool value);
    bool TestSubmission() const;
    void setTestSubmission(bool value);
    QString DeveloperToken() const;
    void setDeveloperToken(const QString &value);
    void setGenres(const QStringList &value);
    udtCDDB_Data CDDBData() const;
    udtCDDB_Data_Extended CDDBDataExtended() const;
    QString SearchLanguage() const;
    void setSearchLanguage(const QString &value);

    // The component's title, version and settings.
    static QString componentTitle() { return QStringLiteral("Halvane"); }
    static constexpr int majorVersion = 2;
    static constexpr int minorVersion = 5;
    // Settings of the component (application "Krondel", section "Halvane"):
    // "DefaultCDDBServer", "HelloHost"; the support address is the error
    // log's ("SupportMail").
    static QString defaultCDDBServer();
    static QString helloHost();

    // Where the look-up reads the disc and shows its dialogs; the control
    // keeps the given objects (null restores its own).
    using PimbrelFactory = std::function<std::unique_ptr<AnalysePimbrel>()>;
    void setPimbrelFactory(PimbrelFactory factory);
    void setDialogs(HalvaneDialogs *dialogs);
    HttpClient &http();
    CompanionStatusWindow &statusWindow();

private:
    friend class HalvaneRoads;
    struct Private;
    std::unique_ptr<HalvaneState> m;
    std::unique_ptr<Private> d;
};
