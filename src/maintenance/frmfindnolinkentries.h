#pragma once

#include "errlog/krondel.h"

#include <QDialog>
#include <QVariant>
#include <functional>

class ctlOrvane;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

// Finds the file entries of the audio or the video category whose file is
// gone, and lists them, deletes them (after asking) or relinks them to the
// first file of the same name under a chosen folder.
//
// The statements come from the main window: the load and count statements
// as they are, the delete statement with one "?" for the key, the update
// statement as "UPDATE <table> SET Dateipfad = ?", to which the finder adds
// the medium name and source of an optical drive and the key condition.
class frmFindNoLinkEntries : public QDialog
{
    Q_OBJECT

public:
    explicit frmFindNoLinkEntries(QWidget *parent = nullptr);
    ~frmFindNoLinkEntries() override;

    void Init(const QString &strSQLLoadStatement, const QString &strSQLCountStatement,
              const QString &strSQLDeleteStatement, const QString &strSQLUpdateStatement,
              bool blnAudio);

    static frmFindNoLinkEntries *loadedInstance();

    // The volume name of the medium that holds a path (QStorageInfo);
    // tests install their own. Empty restores the system's.
    using VolumeNameReader = std::function<QString(const QString &path)>;
    static void setVolumeNameReader(VolumeNameReader reader);

    bool isRunning() const { return m_running; }

    ::ctlOrvane *ctlOrvane = nullptr;
    QTableWidget *flgFoundEntries = nullptr;
    QLabel *lblInfoMessage = nullptr;
    QGroupBox *fraOptions = nullptr;
    QCheckBox *chkNetwork = nullptr;
    QRadioButton *optShowEntires = nullptr;
    QRadioButton *optKillEntries = nullptr;
    QRadioButton *optFindAlternatives = nullptr;
    QCheckBox *chkShowFileName = nullptr;
    QCheckBox *chkShowTitel = nullptr;
    QCheckBox *chkShowInterpret = nullptr;
    QCheckBox *chkShowPath = nullptr;
    QLabel *lblPath = nullptr;
    QLineEdit *txtPath = nullptr;
    QPushButton *cmdPath = nullptr;
    QGroupBox *fraFortschritt = nullptr;
    QProgressBar *prgStatus = nullptr;
    QPushButton *cmdSearch = nullptr;
    QPushButton *cmdKillSelectedEntries = nullptr;
    QPushButton *cmdClose = nullptr;

public Q_SLOTS:
    void cmdSearch_Click();
    void cmdKillSelectedEntries_Click();
    void cmdPath_Click();
    void cmdClose_Click();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Entry
    {
        qint64 id = 0;
        QString fileName;
        QString path;
        QVariant title;
        QVariant artist;
        QString source;
    };

    void updateModeControls();
    void ClearFoundEntries();
    void listEntry(const Entry &e);
    bool run(ErrPair &err, QString &procedure);
    bool FindAlternative(const QString &fileName, QString &fullPath);
    bool relink(const Entry &e, const QString &fullPath,
                const QList<QPair<QString, QString>> &sources, ErrPair &err);
    // Deletes the entries like the views do: read-only ones stay, lending
    // records and link rows go with the entry; one transaction.
    bool deleteEntries(const QList<qint64> &ids, int &deleted, ErrPair &err);
    void showFailure(const ErrPair &err, const QString &procedure);

    QString m_load;
    QString m_count;
    QString m_delete;
    QString m_update;
    bool blnAudio = true;
    bool m_stop = false;
    bool m_running = false;
    bool m_closeAfterRun = false;
};
