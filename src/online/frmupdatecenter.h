#pragma once

#include "online/updatedownload.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPointer>

class ctlOrvane;
class HttpClient;
class QGroupBox;
class QGridLayout;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;

// A label drawn as a link (blue, underlined) that reports a click while
// it is enabled.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);
Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
};

// The information text of a version or a patch, shown modally.
class frmUpdateCenterInfo : public QDialog
{
    Q_OBJECT
public:
    explicit frmUpdateCenterInfo(QWidget *parent = nullptr);
    QLabel *lblInfo = nullptr;
    QPushButton *cmdClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The update centre: asks the service for the current program version and,
// when the installed one is current, for the patches that are not yet
// installed. A chosen file is downloaded with progress and cancel, checked,
// and kept in the updates folder; the user installs it after ending the
// program.
class frmUpdateCenter : public QDialog
{
    Q_OBJECT

public:
    // network: the manager the window's own client uses (null: its own).
    explicit frmUpdateCenter(QWidget *parent = nullptr, QNetworkAccessManager *network = nullptr);
    ~frmUpdateCenter() override;

    // Fills the window from the service without showing it. True when the
    // window holds a usable result; blnUpdatesAvailable tells whether a
    // newer version or a patch not yet installed exists.
    bool Init(bool &blnUpdatesAvailable);

    // Whether the user asked for the check: then a check that fails tells
    // him why; the automatic check at start only logs it.
    void setUserAsked(bool asked) { m_userAsked = asked; }

    // The installed version (the program's by default; tests set another).
    void setInstalledVersion(int major, int minor);
    QString installedVersionText() const;

    // The window's own client (tests shorten its time-out).
    HttpClient &http() { return *m_http; }

    // Where a downloaded file was saved by the last download ("" when none).
    QString lastSavedFile() const { return m_lastSaved; }

    // The largest update taken when the answer names no size, and the most
    // an announced size may be (tests lower it: what it guards does not
    // depend on how large it is).
    qint64 maxDownloadBytes = UpdateDownload::MaxUpdateBytes;

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *frmVersionsDetails = nullptr;
    QLabel *lblVersionInstalliertLabel = nullptr;
    QLabel *lblVersionInstalliert = nullptr;
    QLabel *lblVersionAktuellLabel = nullptr;
    QLabel *lblVersionAktuell = nullptr;
    LinkLabel *lblUpdateInfo = nullptr;
    LinkLabel *lblDownloadTavlin = nullptr;
    QGroupBox *fraVerfügbarePatches = nullptr;
    QLabel *lblNoUpdatesAvailable = nullptr;
    // Says how many patches of a long list have no row of their own.
    QLabel *lblPatchesLeftOut = nullptr;
    QList<QLabel *> lblUpdatesPatchesLabel;
    QList<LinkLabel *> lblUpdatesPatchesInfo;
    QList<LinkLabel *> lblUpdatesPatchesLink;
    QProgressBar *prgDownload = nullptr;
    QPushButton *cmdDownloadAbbrechen = nullptr;
    QPushButton *cmdClose = nullptr;

    // At most this many patch rows are made; each row is three labels, and
    // a list of thousands would make the window unusable.
    static constexpr int MaxPatchRows = 20;

    // The click handlers of the link labels.
    void lblDownloadTavlin_Click();
    void lblUpdateInfo_Click();
    void lblUpdatesPatchesLink_Click(int index);
    void lblUpdatesPatchesInfo_Click(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString GetServerData(const QString &address);
    // Logs why Init failed; the user who asked is told so.
    void initFailed(qint32 number, const QString &reason);
    void addPatchRow();
    void showNothingToHave();
    void showInfo(QLabel *label);
    void download(const QString &address, const UpdateDownload::Expected &expected);
    void setInfoText(QLabel *label, const QString &text);

    HttpClient *m_http = nullptr;
    QGridLayout *m_patchGrid = nullptr;
    QPointer<frmUpdateCenterInfo> m_info;
    QList<UpdateDownload::Expected> m_patchExpected;
    UpdateDownload::Expected m_versionExpected;
    QString m_lastSaved;
    int m_major;
    int m_minor;
    bool m_downloading = false;
    bool m_userAsked = false;
};
