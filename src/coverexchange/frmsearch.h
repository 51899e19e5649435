#pragma once

#include "coverexchange/coverservices.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>

class ctlOrvane;
class HttpClient;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;

// A drop field of the search dialog: shows the dropped picture scaled into
// its box (top left, proportions kept) and keeps the file's path in tag.
class CoverDropField : public QFrame
{
    Q_OBJECT
public:
    CoverDropField(int widthTwips, int heightTwips, const QString &hint, const QString &toolTip,
                   QWidget *parent = nullptr);

    QLabel *lblHint = nullptr;
    QString tag;
    QPixmap picture() const { return m_picture; }
    QSize drawnSize() const { return m_drawn; }
    // Draws the picture of the file; false (box unchanged) when it is none.
    bool LoadAndStretchCoverPreview(const QString &strFileName);
    void reset();

Q_SIGNALS:
    void dropped(const QMimeData *data);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QSize m_drawn;
};

// The preview label of a result row: a link drawn blue and underlined.
class PreviewLabel;

// The cover search: searches a cover service, lists the found titles with
// their sides and hands each saved side to the control as a picture file.
namespace Mirelle {
class frmSearch : public QDialog
{
    Q_OBJECT

public:
    explicit frmSearch(QWidget *parent = nullptr);
    ~frmSearch() override;

    void setTavlinExtensionEnabled(bool on) { m_extension = on; }
    void setCoverTyp(const QString &value) { m_coverTyp = value; }
    void setCoverKategorie(const QString &value) { m_coverKategorie = value; }
    QString CoverSearchName() const { return m_coverSearchName; }
    void setCoverSearchName(const QString &value) { m_coverSearchName = value; }
    QString SearchLanguage() const { return m_language; }
    void setSearchLanguage(const QString &value) { m_language = value; }
    QString UserID() const { return m_userId; }
    void setUserID(const QString &strUserGUID) { m_userId = strUserGUID; }

    // Loads the dialog and applies the host's values.
    void SetDefaultValues();

    // The picture file handed to the host (a private temporary folder).
    QString coverFilePath() const;

    // The window's own client (tests shorten its time-out).
    HttpClient &http() { return *m_http; }

    // What the rows hold.
    int rowCount() const { return m_rows.size(); }
    QString rowCaption(int row) const;
    QStringList rowSides(int row) const;
    int selectedList() const { return m_selectedList; }
    int englishService() const { return m_englishService; }
    void chooseSide(int list, int entry); // a user click on an entry

    // Takes dropped data on a field (as a drop on it would).
    void takeDrop(CoverDropField *field, const QMimeData *data);

    void cmdSuchen_Click();
    void cmdSpeichern_Click();
    void lstResults_DblClick(int index);
    void lblVorschau_Click(int index);

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraSuchkriterien = nullptr;
    QComboBox *cboKategorie = nullptr;
    QLineEdit *txtSuchbegriff = nullptr;
    QGroupBox *fraResults = nullptr;
    QScrollArea *fraLimiter = nullptr;
    QWidget *fraScroll = nullptr;
    QGroupBox *fraSpeichernAls = nullptr;
    CoverDropField *picFront = nullptr;
    CoverDropField *picBack = nullptr;
    CoverDropField *picInlay = nullptr;
    CoverDropField *picCD = nullptr;
    QRadioButton *optFront = nullptr;
    QRadioButton *optBack = nullptr;
    QRadioButton *optInlay = nullptr;
    QRadioButton *optCD = nullptr;
    QPushButton *cmdSuchen = nullptr;
    QPushButton *cmdSpeichern = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

Q_SIGNALS:
    void DownloadedCover(const QString &strCoverFileName, const QString &strCoverSide);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct ResultRow
    {
        QLabel *lblTitel = nullptr;
        PreviewLabel *lblVorschau = nullptr;
        QListWidget *lstResults = nullptr;
        QString caption;
        QString previewLink;
        QStringList links; // ma2_strResults column of this row
    };

    void ensureLoaded();
    void Form_Load();
    void cboKategorie_Click();
    void objStatus_StartSearch(const QString &strSearchText, const QString &strKategorie);
    bool ParseResult(const QByteArray &answer, const QString &strKategorie);
    bool ParseRequest(const QString &strCoverResultPageData);
    bool objStatus_StartDownload(const QString &strResultData);
    void lstResults_Click(int index);
    void ResetData();
    void addRow(const CoverServices::Row &row);
    ResultRow createRow(int index);
    void setResultsCount(const QString &count);
    bool writeCoverFile(const QByteArray &bytes);
    QString sideText() const;
    CoverDropField *chosenField() const;
    bool sendUsageNotice(const QString &keyword);
    void showSaveAs();
    void replaceServiceName();

    QList<ResultRow> m_rows;
    QVBoxLayout *m_rowsLayout = nullptr;
    HttpClient *m_http = nullptr;
    QTemporaryDir m_tempDir;
    bool m_loaded = false;
    bool m_extension = false;
    QString m_coverTyp;
    QString m_coverKategorie;
    QString m_coverSearchName;
    QString m_language = QStringLiteral("DE");
    QString m_userId;
    int m_englishService = 0;
    int m_selectedList = -1;
    bool m_clickBusy = false;
    bool m_searchReset = false; // the search button's tag "RESET"
    QString m_titleDesign;
    QString m_captionDesign;
    int m_dropCount = 0;
};
} // namespace Mirelle

// The hint how covers are dragged from the browser; shown after an English
// search until the user ticks "do not show again".
namespace Mirelle {
class frmSearchHelp : public QDialog
{
    Q_OBJECT
public:
    explicit frmSearchHelp(QWidget *parent = nullptr);
    // False when the user switched the hint off (nothing is shown then).
    static bool isWanted();
    // Shows the hint modally when it is wanted.
    static void showIfWanted(QWidget *parent);

    ::ctlOrvane *ctlOrvane = nullptr;
    QLabel *imgHilfe = nullptr;
    QCheckBox *chkDoNotShowAgain = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

    void cmdAbbrechen_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
} // namespace Mirelle
