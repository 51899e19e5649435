#pragma once

#include <QDialog>
#include <QStringList>

class ctlOrvane;
class QCheckBox;
class QGroupBox;
class QProgressBar;
class QPushButton;

// The duplicate finder of the audio and the video category: finds the
// entries that agree in every ticked column and writes their keys into the
// category's work table ("tmpAudioDublettenIDs", "tmpVideoDublettenIDs"),
// which the category's duplicates node lists.
class frmFindDublettenEntries : public QDialog
{
    Q_OBJECT

public:
    explicit frmFindDublettenEntries(QWidget *parent = nullptr);
    ~frmFindDublettenEntries() override;

    // "Audio" or "Video", set by the opener before the dialog is shown.
    QString mstrActiveTab = QStringLiteral("Audio");

    // The displayed column name a check box stands for.
    static QString tagOf(const QCheckBox *box);
    static void setTag(QCheckBox *box, const QString &columnName);

    // True while a search runs.
    bool isSearching() const { return m_searching; }

    // The open dialog, if any (unloaded with the main window).
    static frmFindDublettenEntries *loadedInstance();

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraAuswahl = nullptr;
    QCheckBox *chkDateiname = nullptr;
    QCheckBox *chkDateipfad = nullptr;
    QCheckBox *chkTitel = nullptr;
    QCheckBox *chkInterpret_Originaltitel = nullptr;
    QCheckBox *chkLaufzeit = nullptr;
    QCheckBox *chkDateigroesse = nullptr;
    QGroupBox *fraFortschritt = nullptr;
    QProgressBar *prgStatus = nullptr;
    QPushButton *cmdSearch = nullptr;
    QPushButton *cmdClose = nullptr;

public Q_SLOTS:
    void cmdSearch_Click();
    void cmdClose_Click();
    // During a search: stop it and close once the loop has stopped.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool search(const QStringList &columns, bool fileOnly, QString &failedProcedure);
    void dropWorkTables();

    bool m_stop = false;
    bool m_searching = false;
    bool m_closeAfterSearch = false;
};
