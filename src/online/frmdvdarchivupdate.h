#pragma once

#include "errlog/krondel.h"

#include <QDialog>
#include <QStringList>

class ctlOrvane;
class HttpClient;
class QFrame;
class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QTimer;

// The DVD-archive update: asks the service which updates follow the last
// installed one, downloads their zip archives into the folder "DVD-Archiv"
// of the updates folder, unpacks each and hands it to the DVD archive view
// through InstallUpdate, which imports it. For a German archive a second
// stream of HD updates follows. The view creates one window per run.
class frmDVDArchivUpdate : public QDialog
{
    Q_OBJECT

public:
    explicit frmDVDArchivUpdate(QWidget *parent = nullptr,
                                QNetworkAccessManager *network = nullptr);
    ~frmDVDArchivUpdate() override;

    // Check mode: whether updates are waiting; nothing is shown. Otherwise
    // the window is shown modally, runs the update and returns whether a
    // pass went through its installation step.
    bool Init(QString &strLastUpdateVersion, QString &strLastUpdateVersionHD,
              bool blnCheckOnlyAvailability);

    // The download folder: the updates folder + "DVD-Archiv".
    static QString downloadFolder();

    // Milliseconds from showing the window to the start of the run.
    int startDelayMs = 1500;

    // The largest update archive taken (tests lower it: what it guards does
    // not depend on how large it is).
    static constexpr qint64 MaxArchiveBytes = 1024LL * 1024 * 1024;
    qint64 maxArchiveBytes = MaxArchiveBytes;

    HttpClient &http() { return *m_http; }

    ::ctlOrvane *ctlOrvane = nullptr;
    QFrame *fraStatusMain = nullptr;
    QLabel *lblStatusMain = nullptr;
    QLabel *lblDownloads = nullptr;
    QProgressBar *prgDownloads = nullptr;
    QLabel *lblDownloadStatus = nullptr;
    QLabel *lblInstallation = nullptr;
    QProgressBar *prgInstallation = nullptr;
    QLabel *lblInstallationsStatus = nullptr;
    QPushButton *cmdAbbrechen = nullptr;
    QPushButton *cmdFertigstellen = nullptr;
    QTimer *tmrStart = nullptr;

    void cmdAbbrechen_Click();
    void tmrStart_Timer();

Q_SIGNALS:
    // One unpacked update waits in the download folder. The handler imports
    // it, records strCurrentUpdateVersion as installed and sets
    // blnWasSuccessFull; left false, the window installs no further update.
    void InstallUpdate(const QString &strCurrentUpdateVersion, bool blnIsHDUpdate,
                       bool &blnWasSuccessFull);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Update
    {
        QString url;
        QString version;
    };

    bool UpdateDVDArchiv(const QString &archivState, bool hd);
    bool GetUpdateList(const QString &archivState, bool hd, QString &answer, ErrPair &err);
    bool GetUpdate(const Update &update, bool hd, ErrPair &err);
    bool UnzipUpdate(const QString &version, bool hd, ErrPair &err);
    bool prepareDownloadFolder(ErrPair &err);
    void unload();
    static QString archiveName(const QString &version, bool hd);

    HttpClient *m_http = nullptr;
    QString m_version;
    QString m_versionHD;
    bool m_installed = false;
    bool m_cancel = false;
    bool m_unloadByCode = false;
};
