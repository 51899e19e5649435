#pragma once

#include "dvdlookup/brenvikreader.h"
#include "dvdlookup/ctlbrenvik.h"
#include "errlog/krondel.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class ctlOrvane;
class CompanionStatusWindow;
class HttpClient;
class QButtonGroup;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class frmOfflineBrenvikDetailView;

// The search dialog of the DVD look-up: the user picks the database (the
// online service of the search language, or the offline DVD database),
// searches by title or EAN, picks one of the films found and takes it over
// with "Speichern"; the film's data then fills the dialog's record.
namespace Brenvik {
class frmSearch : public QDialog
{
    Q_OBJECT

public:
    explicit frmSearch(QWidget *parent = nullptr);
    ~frmSearch() override;

    // Runs the dialog modally; true when a film was taken over. data goes
    // in and comes back (also after a cancel).
    bool SearchDVD(const QString &strFilmtitel, udtBrenvik_Data &data, bool blnSearchOfflineBrenvik,
                   qint32 lngOfflineDVDID, ErrPair &err, const QString &strUserID,
                   const QString &strMedium, const QString &strSearchLanguage);

    // The commands, as the buttons and the rows call them.
    void cmdSuchen_Click();
    void cmdSpeichern_Click();
    void optSelection_Click(int index);
    void lblTitelResult_Click(int index);

    int rowCount() const { return m_rows.size(); }
    BrenvikReader::SearchRow row(int index) const { return m_rows.value(index); }
    int selectedRow() const { return mintSelectedRow; }
    bool dataLoaded() const { return mblnDataLoaded; }
    bool searchOffline() const { return mblnSearchOffline; }
    qint32 offlineDVDID() const { return mlngOfflineDVDID; }
    const udtBrenvik_Data &data() const { return mudtBrenvikData; }

    // An address the title click may hand to the browser: http or https.
    static bool isWebAddress(const QString &address);

    ctlOrvane *header = nullptr;
    QGroupBox *fraSearch = nullptr;
    QLabel *lblDatenbank = nullptr;
    QComboBox *cboDatenbank = nullptr;
    QLabel *lblFilmTitel = nullptr;
    QLineEdit *txtFilmTitel = nullptr;
    QGroupBox *fraResults = nullptr;
    QScrollArea *fraLimiter = nullptr;
    QPushButton *cmdSuchen = nullptr;
    QPushButton *cmdSpeichern = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void cboDatenbank_Click();
    void StartSearch(const QString &searchText, bool offline);
    void StartDownload(const QString &code);
    void ResetData();
    void showRows();
    bool runStatus(int textNumber, const QString &german, std::function<void()> step);
    QString fetchText(const QString &address, const QString &procedure);
    bool fetchCover(const QString &link, bool offline, QByteArray &bytes, QString &why);
    void sendUsageNotice();
    void info(int number, const QString &german);
    void logFailure(qint32 number, const QString &description, const QString &procedure);

    QString textOnline() const;
    QString textOffline() const;

    void fitColumns();

    QLabel *m_headFsk = nullptr;
    QLabel *m_headLength = nullptr;
    QLabel *m_headGenre = nullptr;
    QWidget *m_headScrollRoom = nullptr;
    int m_fskWidth = 40;
    int m_lengthWidth = 60;
    int m_genreWidth = 80;
    QWidget *m_rowArea = nullptr;
    QGridLayout *m_rowGrid = nullptr;
    QButtonGroup *m_options = nullptr;
    QList<QWidget *> m_rowWidgets;
    QList<BrenvikReader::SearchRow> m_rows;
    int m_filmCount = 0; // films in the answer; more than m_rows when it was cut
    HttpClient *m_http = nullptr;
    QPointer<CompanionStatusWindow> objStatus;
    QPointer<frmOfflineBrenvikDetailView> m_detailView;

    int mintSelectedRow = -1;
    bool mblnDataLoaded = false;
    udtBrenvik_Data mudtBrenvikData;
    bool mblnSearchOffline = false;
    qint32 mlngOfflineDVDID = -1;
    QString mstrMedium;
    QString mstrSearchLanguage;
    QString mstrUserID;
    bool mblnOfflineAnswer = false;
    bool m_resetNext = false;
};
} // namespace Brenvik
