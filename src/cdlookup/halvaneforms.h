#pragma once

#include "cdlookup/halvane.h"

#include <QDialog>
#include <QPixmap>

#include <functional>

class ctlOrvane;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

// The component's logo (a disc), drawn once.
QPixmap halvaneLogo();

// The choice among several matches of a query.
class frmFuzzyMatch : public QDialog
{
    Q_OBJECT

public:
    explicit frmFuzzyMatch(QWidget *parent = nullptr);
    // Fills the list, selects the first entry and shows the dialog modally:
    // the 1-based number of the chosen entry, 0 when cancelled.
    int GetSelection(const QStringList &a1_strCDDBResults);
    // The first steps of GetSelection, without showing the dialog.
    void prepare(const QStringList &a1_strCDDBResults);
    int result() const { return m_result; }

    ctlOrvane *ctlOrvane_ = nullptr;
    QGroupBox *fraMain = nullptr;
    QListWidget *lstCDDBResults = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbort = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    int m_result = 1;
};

// What to do when a search found nothing.
class frmEntryWizzard : public QDialog
{
    Q_OBJECT

public:
    explicit frmEntryWizzard(QWidget *parent = nullptr);
    // 0 enter by hand, 1 search online, 2 cancel.
    qint32 GetUserAction(bool blnSearchedOffline);
    void prepare(bool blnSearchedOffline);
    qint32 action() const { return m_action; }

    ctlOrvane *ctlOrvane_ = nullptr;
    QGroupBox *fraStep1 = nullptr;
    QRadioButton *optStep1_OnlineCDDB = nullptr;
    QRadioButton *optStep1_Submit = nullptr;
    QRadioButton *optStep1_Cancel = nullptr;
    QPushButton *cmdStep1_Weiter = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    qint32 m_action = 2;
};

// Entry, review and submission of a disc's data.
class frmSubmitData : public QDialog
{
    Q_OBJECT

public:
    // mediaText: the CD-Text line of the disc in a drive.
    explicit frmSubmitData(std::function<QString(const QString &)> mediaText,
                           QWidget *parent = nullptr);

    // Fills the form, shows it modally and returns the submission text
    // ("" when cancelled); the chosen category and send option come back
    // into args.
    QString GetUserData(SubmitFormArgs &args);
    // Steps 1 to 9 of GetUserData without showing the form.
    void prepare(const SubmitFormArgs &args);
    // After the form closed: the text, and the category and option back.
    QString finish(SubmitFormArgs &args) const;

    bool ValidateData();
    void cmdAdd_Click();
    void cmdSenden_Click();
    void selectRow(int row);

    ctlOrvane *ctlOrvane_ = nullptr;
    QGroupBox *fraAlbumInfos = nullptr;
    QLabel *lblAlbumInterpret = nullptr;
    QLineEdit *txtAlbumInterpret = nullptr;
    QLabel *lblAlbumName = nullptr;
    QLineEdit *txtAlbum = nullptr;
    QLabel *lblJahr = nullptr;
    QLineEdit *txtJahr = nullptr;
    QLabel *lblGenre = nullptr;
    QComboBox *cboGenre = nullptr;
    QLabel *lblKategorie = nullptr;
    QComboBox *cboKategorie = nullptr;
    QLabel *lblNotes = nullptr;
    QPlainTextEdit *txtNotes = nullptr;
    QGroupBox *fraTrackInfos = nullptr;
    QTableWidget *flgTracks = nullptr;
    QLabel *lblNr = nullptr;
    QLineEdit *txtNr = nullptr;
    QLabel *lblInterpret = nullptr;
    QLineEdit *txtInterpret = nullptr;
    QLabel *lblSongtitel = nullptr;
    QLineEdit *txtSongtitel = nullptr;
    QToolButton *cmdAdd = nullptr;
    QGroupBox *fraOptionen = nullptr;
    QComboBox *cboOptionen = nullptr;
    QLabel *lblErrormessages = nullptr;
    QPushButton *cmdSenden = nullptr;
    QPushButton *cmdAbbrechen = nullptr;
    QLabel *imgHalvane = nullptr;

    QString submitText() const { return m_submitText; }
    // Background of a field or of a title cell: red when marked.
    static bool isMarked(const QWidget *field);
    bool isCellMarked(int row) const;

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadCDDBData(const udtCDDB_Data &data);
    void CheckForCDText(const QString &strDriveLetter);
    void showCurrentRow();
    void txtJahr_Change();
    void setCell(int row, int column, const QString &text);
    QString cell(int row, int column) const;
    static void mark(QWidget *field, bool red);
    void markCell(int row, bool red);

    std::function<QString(const QString &)> m_mediaText;
    QString m_submitText;
    QString m_discId;
    qint16 m_revision = 0;
    QString m_category;
    qint16 m_sendOption = 1;
    QStringList m_toc;
    int m_trackCount = 0;
    bool m_inYearChange = false;
};
