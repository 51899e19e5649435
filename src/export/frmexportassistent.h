#pragma once

#include <QDialog>
#include <functional>

class ctlOrvane;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

// The export wizard: format and scope, the options of the format, finish.
// Stores the options in the user's settings when finished and gives the
// format, the selection flag and the SELECT statement of the rows.
class frmExportAssistent : public QDialog
{
    Q_OBJECT

public:
    explicit frmExportAssistent(QWidget *parent = nullptr);
    ~frmExportAssistent() override;

    // Opens the wizard modally for the category ("Audio", "Video",
    // "DVDArchiv") and returns when it has closed: true after Finish.
    bool Init(const QString &strCallingModule, bool &blnExportOnlySelection,
              qint16 &intExportOption, QString &strSQLQuery);

    // Init in three parts, for tests: open() prepares the window without
    // showing it; after the window has closed, collect() builds the
    // statement and gives the results.
    void open(const QString &strCallingModule, bool blnExportOnlySelection, qint16 intExportOption);
    bool collect(bool &blnExportOnlySelection, qint16 &intExportOption, QString &strSQLQuery);

    // Runs the column chooser and the sort dialog modally; tests install
    // their own. An empty function restores exec().
    using DialogRunner = std::function<void(QDialog &dialog)>;
    static void setDialogRunner(DialogRunner runner);

    // The sort merge: the first word of the sort setting P becomes C unless
    // P already starts with C.
    static QString mergeSort(const QString &P, const QString &C);

    // The step shown: 1, 2 (options) or 3.
    int currentStep() const;
    bool finished() const { return mblnFinished; }
    // The help page of the step shown.
    QString helpPage() const;

    ::ctlOrvane *ctlOrvane = nullptr;
    QStackedWidget *pages = nullptr;
    QGroupBox *fraStep1 = nullptr;
    QRadioButton *optStep1_HTML = nullptr;
    QRadioButton *optStep1_Excel = nullptr;
    QRadioButton *optStep1_CSV = nullptr;
    QRadioButton *optStep1_XML = nullptr;
    QCheckBox *chkStep1_ExportOnlySelection = nullptr;
    QPushButton *cmdStep1_Weiter = nullptr;

    QGroupBox *fraStep2_HTML = nullptr;
    QGroupBox *fraStep2_HTML_Vorlage = nullptr;
    QLabel *lblStep2_HTML_Vorlage = nullptr;
    QComboBox *cboStep2_HTML_Vorlage = nullptr;
    QGroupBox *fraStep2_HTML_Optionen = nullptr;
    QCheckBox *chkStep2_HTML_Schnellsprungleiste = nullptr;
    QCheckBox *chkStep2_HTML_Blaettern = nullptr;
    QLineEdit *txtStep2_HTML_BlaetternElemente = nullptr;
    QLabel *lblStep2_HTML_BlaetternElemente = nullptr;
    QCheckBox *chkStep2_HTML_CDListe = nullptr;
    QCheckBox *chkStep2_HTML_CDListeDetails = nullptr;
    QCheckBox *chkStep2_HTML_DVDDetails = nullptr;
    QCheckBox *chkStep2_HTML_DVDPersonalDetails = nullptr;
    QFrame *linStep2_HTML_Digital = nullptr;
    QCheckBox *chkStep2_HTML_DigitalCDList = nullptr;
    QLineEdit *txtStep2_HTML_DigitalCDList = nullptr;
    QLabel *lblStep2_HTML_DigitalCDList = nullptr;
    QGroupBox *fraStep2_HTML_Weitere = nullptr;
    QLabel *lblStep2_HTML_Laufzeit = nullptr;
    QRadioButton *optStep2_HTML_LaufzeitSek = nullptr;
    QRadioButton *optStep2_HTML_LaufzeitMin = nullptr;
    QLabel *lblStep2_HTML_Sortierung = nullptr;
    QComboBox *cboStep2_HTML_Sortierung = nullptr;
    QToolButton *cmdStep2_HTML_Sortierung = nullptr;

    QGroupBox *fraStep2_Excel = nullptr;
    QGroupBox *fraStep2_Excel_Optionen = nullptr;
    QCheckBox *chkStep2_Excel_Ueberschrift = nullptr;
    QLineEdit *txtStep2_Excel_Ueberschrift = nullptr;
    QCheckBox *chkStep2_Excel_Spaltengitter = nullptr;
    QCheckBox *chkStep2_Excel_Zeilengitter = nullptr;
    QCheckBox *chkStep2_Excel_Einfaerben = nullptr;
    QGroupBox *fraStep2_Excel_Weitere = nullptr;
    QLabel *lblStep2_Excel_Laufzeit = nullptr;
    QRadioButton *optStep2_Excel_LaufzeitSek = nullptr;
    QRadioButton *optStep2_Excel_LaufzeitMin = nullptr;

    QGroupBox *fraStep3 = nullptr;
    QLabel *lblStep3_Tipp = nullptr;
    QPushButton *cmdStep3_Fertigstellen = nullptr;

    // Control arrays: cancel 0 spreadsheet page, 1 step 1, 2 step 3, 3 HTML
    // page; forward 0 spreadsheet page, 1 HTML page.
    QPushButton *cmdAbbrechen[4] = {};
    QPushButton *cmdStep2_Weiter[2] = {};

public Q_SLOTS:
    void cmdStep1_Weiter_Click();
    void cmdStep2_Weiter_Click(int Index);
    void cmdStep3_Fertigstellen_Click();
    void cmdAbbrechen_Click();
    void cmdStep2_HTML_Sortierung_Click();
    void cboStep2_HTML_Vorlage_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

public:
    void done(int r) override;

protected:
private:
    void Form_Load();
    void saveOptions();
    void GetHTMLTemplates(const QString &strCallingModule);
    void LoadHTMLTemplate(const QString &strTemplateName, const QString &strCallingModule);
    void pagingRule();
    void headingRule();
    void cdListRule();
    void digitalRule();
    void dvdDetailsRule();
    void showPage(QWidget *page);
    bool handleKey(QKeyEvent *event);
    void logError(qint32 number, const QString &text, const QString &kind,
                  const QString &procedure) const;
    bool isAudio() const;

    bool mblnExportOnlySelection = false;
    qint16 mintExportType = 0;
    bool mblnFinished = false;
    QString mstrCallingModule;
    bool mblnDynamicColumns = false;
    bool mblnDetailsOption = false;
    bool m_closing = false;
    QWidget *m_step1 = nullptr;
    QWidget *m_html = nullptr;
    QWidget *m_excel = nullptr;
    QWidget *m_step3 = nullptr;
};
