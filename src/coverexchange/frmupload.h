#pragma once

#include <QDialog>

class ctlOrvane;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// Sends one cover picture by anonymous FTP into the folder of a category
// on the cover-exchange site, under a title the user confirms.
class frmUpload : public QDialog
{
    Q_OBJECT

public:
    explicit frmUpload(QWidget *parent = nullptr);
    ~frmUpload() override;

    void setFileName(const QString &value) { m_fileName = value; }
    void setKillAfterUpload(bool value) { m_kill = value; }
    void setCoverTyp(const QString &value) { m_coverTyp = value; }
    void setCoverKategorie(const QString &value) { m_coverKategorie = value; }
    void setCoverUploadName(const QString &value) { m_uploadName = value; }
    QString UserID() const { return m_userId; }
    void setUserID(const QString &strUserGUID) { m_userId = strUserGUID; }

    void SetDefaultValues();
    void cmdSenden_Click();

    // Seconds without progress after which a transfer ends (60).
    void setTimeoutSeconds(int seconds) { m_timeout = seconds; }
    bool uploaded() const { return m_done; }
    // The remote path the last send used.
    QString lastRemotePath() const { return m_lastRemote; }

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraUploadkriterien = nullptr;
    QComboBox *cboKategorie = nullptr;
    QLineEdit *txtCovertitel = nullptr;
    QPushButton *cmdSenden = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void ensureLoaded();
    void objStatus_StartUpload();

    bool m_loaded = false;
    bool m_done = false;
    bool m_kill = false;
    bool m_closed = false;
    int m_timeout = 60;
    QString m_fileName;
    QString m_coverTyp;
    QString m_coverKategorie;
    QString m_uploadName;
    QString m_userId;
    QString m_lastRemote;
};
