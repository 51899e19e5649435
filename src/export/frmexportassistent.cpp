/*
 * Runs the export assistant, a three-step dialog that ends in an SQL statement for the export.
 * Init() chains the parts: open() loads the stored options and may skip ahead, the dialog runs,
 * and collect() builds the statement. For HTML, the chosen template's configuration decides which
 * options can be used and whether the columns are picked in a further dialog. Leaving step 2 fixes
 * the format, Finish sets mblnFinished, and done() then stores the options, which has to happen
 * before collect() reads the sort setting back. g_objUser must exist before open() is called.
 */
#include "export/frmexportassistent.h"

#include "app/windows/busywindow.h"
#include "common/boundedtext.h"
#include "common/cdlistsql.h"
#include "common/columnabstractionlayer.h"
#include "common/lookuplists.h"
#include "controls/ctlorvane.h"
#include "controls/dialogheader.h"
#include "controls/steppage.h"
#include "export/exporttemplates.h"
#include "maintenance/columnsql.h"
#include "maintenance/frmspaltenauswahl.h"
#include "maintenance/frmspaltensortierung.h"
#include "platform/screenfit.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/apphelp.h"
#include "views/reportdata/reportcommon.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmExportAssistent");
// Shared by all assistants of the process, since it replaces the way their sub-dialogs are run and
// not a property of one window.
frmExportAssistent::DialogRunner s_runner;

// Runs the column chooser and the sort dialog. The assistant itself does not come through here;
// Init() calls its exec() directly. No result is handed back, so callers ask the dialog object
// afterwards.
void runDialog(QDialog &dialog)
{
    if (s_runner)
        s_runner(dialog);
    else
        dialog.exec();
}

// Returns the widget it was given, so that creating, naming and assigning fit in one expression.
// The name is decoded as UTF-8 because some object names contain umlauts.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

} // namespace

// Builds all pages once, independent of the category. Texts, visibility and values that depend on
// audio or film are set later by Form_Load(), so the window is not ready for use until open() has
// run.
frmExportAssistent::frmExportAssistent(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Export-Assistent"));
    setModal(true);

    ctlOrvane = dialogHeader(
        this, QStringLiteral("Export-Assistent"),
        QStringLiteral(
            "Unterstützt Sie beim Exportieren der Audio- & Video- daten in verschiedene Formate."));
    ctlOrvane->setFormLogo32Px(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(32, 32));

    // The index of a button tells its page, not its order: Cancel 1 is on step 1, 3 on the HTML
    // page, 0 on the spreadsheet page and 2 on step 3.
    StepPage::indexedButtons(cmdAbbrechen, this, QStringLiteral("&Abbrechen"), "cmdAbbrechen");
    for (QPushButton *cancel : cmdAbbrechen) {
        // No step button is auto-default, because handleKey() decides what Enter does on the step
        // shown.
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, &frmExportAssistent::cmdAbbrechen_Click);
    }
    StepPage::indexedButtons(cmdStep2_Weiter, this, QStringLiteral("&Weiter"), "cmdStep2_Weiter");
    // Index 0 is the spreadsheet page's button and 1 the HTML page's. The index is passed on, and
    // cmdStep2_Weiter_Click() runs its HTML checks for 1 only.
    for (int i = 0; i < 2; ++i) {
        cmdStep2_Weiter[i]->setAutoDefault(false);
        connect(cmdStep2_Weiter[i], &QPushButton::clicked, this,
                [this, i] { cmdStep2_Weiter_Click(i); });
    }

    // Step 1.
    m_step1 = new QWidget(this);
    fraStep1 =
        named(new QGroupBox(QStringLiteral("In welches Format wollen Sie exportieren:"), m_step1),
              "fraStep1");
    optStep1_HTML = named(new QRadioButton(QStringLiteral("HTML - ermöglicht die meisten "
                                                          "Einstellungen und Details"),
                                           fraStep1),
                          "optStep1_HTML");
    optStep1_Excel = named(new QRadioButton(QStringLiteral("XLSX-Arbeitsmappe - einfache und "
                                                           "anpassbare Listenberichte"),
                                            fraStep1),
                           "optStep1_Excel");
    optStep1_CSV = named(new QRadioButton(QStringLiteral("CSV - Listenberichte für einfache "
                                                         "Weiterverarbeitung"),
                                          fraStep1),
                         "optStep1_CSV");
    optStep1_XML = named(new QRadioButton(QStringLiteral("XML - Listenberichte für Verarbeitung "
                                                         "durch weitere Software"),
                                          fraStep1),
                         "optStep1_XML");
    chkStep1_ExportOnlySelection =
        named(new QCheckBox(QStringLiteral("Nur aktuelle Ansicht / Auswahl exportieren"), fraStep1),
              "chkStep1_ExportOnlySelection");
    // One format is checked from the start, so the step buttons find a choice even if the user
    // touches nothing.
    optStep1_HTML->setChecked(true);
    {
        auto *l = new QVBoxLayout(fraStep1);
        for (QWidget *w :
             {static_cast<QWidget *>(optStep1_HTML), static_cast<QWidget *>(optStep1_Excel),
              static_cast<QWidget *>(optStep1_CSV), static_cast<QWidget *>(optStep1_XML)})
            l->addWidget(w);
        l->addSpacing(8);
        l->addWidget(chkStep1_ExportOnlySelection);
    }
    cmdStep1_Weiter = named(new QPushButton(QStringLiteral("&Weiter"), m_step1), "cmdStep1_Weiter");
    cmdStep1_Weiter->setAutoDefault(false);
    {
        auto *l = new QVBoxLayout(m_step1);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(fraStep1);
        l->addLayout(StepPage::buttonRow(cmdAbbrechen[1], cmdStep1_Weiter));
    }

    // Step 2, HTML.
    m_html = new QWidget(this);
    fraStep2_HTML = named(new QGroupBox(QStringLiteral("Einstellungen:"), m_html), "fraStep2_HTML");
    fraStep2_HTML_Vorlage = named(new QGroupBox(QStringLiteral("Exportvorlage:"), fraStep2_HTML),
                                  "fraStep2_HTML_Vorlage");
    lblStep2_HTML_Vorlage = named(
        new QLabel(QStringLiteral("Vorlage für Exportdesign auswählen:"), fraStep2_HTML_Vorlage),
        "lblStep2_HTML_Vorlage");
    cboStep2_HTML_Vorlage = named(new QComboBox(fraStep2_HTML_Vorlage), "cboStep2_HTML_Vorlage");
    {
        auto *l = new QVBoxLayout(fraStep2_HTML_Vorlage);
        l->addWidget(lblStep2_HTML_Vorlage);
        l->addWidget(cboStep2_HTML_Vorlage);
    }
    fraStep2_HTML_Optionen = named(new QGroupBox(QStringLiteral("Exportoptionen:"), fraStep2_HTML),
                                   "fraStep2_HTML_Optionen");
    chkStep2_HTML_Schnellsprungleiste =
        named(new QCheckBox(QStringLiteral("Schnellsprungleiste einblenden (0-9 - A-Z)"),
                            fraStep2_HTML_Optionen),
              "chkStep2_HTML_Schnellsprungleiste");
    chkStep2_HTML_Blaettern =
        named(new QCheckBox(QStringLiteral("Blättern-Funktion aktivieren"), fraStep2_HTML_Optionen),
              "chkStep2_HTML_Blättern");
    txtStep2_HTML_BlaetternElemente =
        named(new QLineEdit(fraStep2_HTML_Optionen), "txtStep2_HTML_BlätternElemente");
    BoundedText::limit(txtStep2_HTML_BlaetternElemente, 4);
    txtStep2_HTML_BlaetternElemente->setAlignment(Qt::AlignCenter);
    // Wide enough for five digits, one more than the limit set above, plus a margin of 12 pixels.
    // The field for the digital albums takes over this width so that the two line up.
    txtStep2_HTML_BlaetternElemente->setFixedWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 12);
    lblStep2_HTML_BlaetternElemente =
        named(new QLabel(QStringLiteral("Datensätze pro Seite"), fraStep2_HTML_Optionen),
              "lblStep2_HTML_BlätternElemente");
    chkStep2_HTML_CDListe =
        named(new QCheckBox(QStringLiteral("Nur Liste der CDs exportieren (ohne einzelne Songs)"),
                            fraStep2_HTML_Optionen),
              "chkStep2_HTML_CDListe");
    chkStep2_HTML_CDListeDetails =
        named(new QCheckBox(QStringLiteral("Detailseite mit Songs für jede CD in Liste erstellen"),
                            fraStep2_HTML_Optionen),
              "chkStep2_HTML_CDListeDetails");
    chkStep2_HTML_DVDDetails =
        named(new QCheckBox(QStringLiteral("Detailseite für jeden Film in Liste erstellen"),
                            fraStep2_HTML_Optionen),
              "chkStep2_HTML_DVDDetails");
    chkStep2_HTML_DVDPersonalDetails =
        named(new QCheckBox(QStringLiteral("Persönliche Details mit exportieren"),
                            fraStep2_HTML_Optionen),
              "chkStep2_HTML_DVDPersonalDetails");
    linStep2_HTML_Digital = named(new QFrame(fraStep2_HTML_Optionen), "linStep2_HTML_Digital");
    linStep2_HTML_Digital->setFrameShape(QFrame::HLine);
    linStep2_HTML_Digital->setFrameShadow(QFrame::Sunken);
    chkStep2_HTML_DigitalCDList = named(
        new QCheckBox(QStringLiteral("Export von CD-Listen auch für digitale Daten (MP3, etc.)"),
                      fraStep2_HTML_Optionen),
        "chkStep2_HTML_DigitalCDList");
    txtStep2_HTML_DigitalCDList =
        named(new QLineEdit(fraStep2_HTML_Optionen), "txtStep2_HTML_DigitalCDList");
    BoundedText::limit(txtStep2_HTML_DigitalCDList, 2);
    txtStep2_HTML_DigitalCDList->setAlignment(Qt::AlignCenter);
    txtStep2_HTML_DigitalCDList->setFixedWidth(txtStep2_HTML_BlaetternElemente->width());
    lblStep2_HTML_DigitalCDList =
        named(new QLabel(QStringLiteral("minimale Anzahl an Songs pro digitalem Album"),
                         fraStep2_HTML_Optionen),
              "lblStep2_HTML_DigitalCDList");
    {
        auto *g = new QGridLayout(fraStep2_HTML_Optionen);
        // The width of a check box's indicator plus the gap to its label. Rows indented by it
        // start under the label text of the box they depend on.
        const int indent = style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        g->addWidget(chkStep2_HTML_Schnellsprungleiste, 0, 0, 1, 2);
        g->addWidget(chkStep2_HTML_Blaettern, 1, 0, 1, 2);
        auto *paging = new QHBoxLayout;
        paging->setContentsMargins(indent, 0, 0, 0);
        paging->addWidget(txtStep2_HTML_BlaetternElemente);
        paging->addWidget(lblStep2_HTML_BlaetternElemente);
        paging->addStretch();
        g->addLayout(paging, 2, 0, 1, 2);
        // The CD-list and the DVD boxes share their places.
        g->addWidget(chkStep2_HTML_CDListe, 3, 0, 1, 2);
        g->addWidget(chkStep2_HTML_DVDDetails, 3, 0, 1, 2);
        auto *second = new QHBoxLayout;
        second->setContentsMargins(indent, 0, 0, 0);
        second->addWidget(chkStep2_HTML_CDListeDetails);
        second->addWidget(chkStep2_HTML_DVDPersonalDetails);
        g->addLayout(second, 4, 0, 1, 2);
        g->addWidget(linStep2_HTML_Digital, 5, 0, 1, 2);
        g->addWidget(chkStep2_HTML_DigitalCDList, 6, 0, 1, 2);
        auto *digital = new QHBoxLayout;
        digital->setContentsMargins(indent, 0, 0, 0);
        digital->addWidget(txtStep2_HTML_DigitalCDList);
        digital->addWidget(lblStep2_HTML_DigitalCDList);
        digital->addStretch();
        g->addLayout(digital, 7, 0, 1, 2);
    }
    fraStep2_HTML_Weitere = named(new QGroupBox(QStringLiteral("Weitere Optionen:"), fraStep2_HTML),
                                  "fraStep2_HTML_Weitere");
    lblStep2_HTML_Laufzeit =
        named(new QLabel(QStringLiteral("Format der Laufzeit wählen:"), fraStep2_HTML_Weitere),
              "lblStep2_HTML_Laufzeit");
    // The two radio buttons get no text here because the units differ by category; Form_Load()
    // fills them in.
    optStep2_HTML_LaufzeitSek =
        named(new QRadioButton(fraStep2_HTML_Weitere), "optStep2_HTML_LaufzeitSek");
    optStep2_HTML_LaufzeitMin =
        named(new QRadioButton(fraStep2_HTML_Weitere), "optStep2_HTML_LaufzeitMin");
    optStep2_HTML_LaufzeitMin->setChecked(true);
    lblStep2_HTML_Sortierung = named(
        new QLabel(QStringLiteral("Daten nach folgender Spalte sortieren:"), fraStep2_HTML_Weitere),
        "lblStep2_HTML_Sortierung");
    cboStep2_HTML_Sortierung =
        named(new QComboBox(fraStep2_HTML_Weitere), "cboStep2_HTML_Sortierung");
    cmdStep2_HTML_Sortierung =
        named(new QToolButton(fraStep2_HTML_Weitere), "cmdStep2_HTML_Sortierung");
    cmdStep2_HTML_Sortierung->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    cmdStep2_HTML_Sortierung->setToolTip(QStringLiteral("Weitere Sortierung"));
    {
        auto *l = new QVBoxLayout(fraStep2_HTML_Weitere);
        l->addWidget(lblStep2_HTML_Laufzeit);
        l->addWidget(optStep2_HTML_LaufzeitSek);
        l->addWidget(optStep2_HTML_LaufzeitMin);
        l->addWidget(lblStep2_HTML_Sortierung);
        auto *sort = new QHBoxLayout;
        sort->addWidget(cboStep2_HTML_Sortierung, 1);
        sort->addWidget(cmdStep2_HTML_Sortierung);
        l->addLayout(sort);
    }
    {
        auto *l = new QVBoxLayout(fraStep2_HTML);
        l->addWidget(fraStep2_HTML_Vorlage);
        l->addWidget(fraStep2_HTML_Optionen);
        l->addWidget(fraStep2_HTML_Weitere);
        auto *page = new QVBoxLayout(m_html);
        page->setContentsMargins(0, 0, 0, 0);
        page->addWidget(fraStep2_HTML);
        page->addLayout(StepPage::buttonRow(cmdAbbrechen[3], cmdStep2_Weiter[1]));
    }

    // Step 2, spreadsheet.
    m_excel = new QWidget(this);
    fraStep2_Excel =
        named(new QGroupBox(QStringLiteral("Einstellungen:"), m_excel), "fraStep2_Excel");
    fraStep2_Excel_Optionen =
        named(new QGroupBox(QStringLiteral("Exportoptionen:"), fraStep2_Excel),
              "fraStep2_Excel_Optionen");
    chkStep2_Excel_Ueberschrift =
        named(new QCheckBox(QStringLiteral("Überschrift anzeigen (Datumsplatzhalter ist $Datum)"),
                            fraStep2_Excel_Optionen),
              "chkStep2_Excel_Überschrift");
    txtStep2_Excel_Ueberschrift =
        named(new QLineEdit(fraStep2_Excel_Optionen), "txtStep2_Excel_Überschrift");
    BoundedText::limit(txtStep2_Excel_Ueberschrift, 100);
    chkStep2_Excel_Spaltengitter =
        named(new QCheckBox(QStringLiteral("Spaltengitter anzeigen"), fraStep2_Excel_Optionen),
              "chkStep2_Excel_Spaltengitter");
    chkStep2_Excel_Zeilengitter =
        named(new QCheckBox(QStringLiteral("Zeilengitter anzeigen"), fraStep2_Excel_Optionen),
              "chkStep2_Excel_Zeilengitter");
    chkStep2_Excel_Einfaerben = named(
        new QCheckBox(QStringLiteral("Zeilen abwechselnd einfärben"), fraStep2_Excel_Optionen),
        "chkStep2_Excel_Einfärben");
    {
        auto *l = new QVBoxLayout(fraStep2_Excel_Optionen);
        l->addWidget(chkStep2_Excel_Ueberschrift);
        l->addWidget(txtStep2_Excel_Ueberschrift);
        l->addWidget(chkStep2_Excel_Spaltengitter);
        l->addWidget(chkStep2_Excel_Zeilengitter);
        l->addWidget(chkStep2_Excel_Einfaerben);
    }
    fraStep2_Excel_Weitere =
        named(new QGroupBox(QStringLiteral("Weitere Optionen:"), fraStep2_Excel),
              "fraStep2_Excel_Weitere");
    lblStep2_Excel_Laufzeit =
        named(new QLabel(QStringLiteral("Format der Laufzeit wählen:"), fraStep2_Excel_Weitere),
              "lblStep2_Excel_Laufzeit");
    // These share a parent of their own, so Qt treats them as a group separate from the HTML
    // page's pair and checking one leaves the other page alone.
    optStep2_Excel_LaufzeitSek =
        named(new QRadioButton(fraStep2_Excel_Weitere), "optStep2_Excel_LaufzeitSek");
    optStep2_Excel_LaufzeitMin =
        named(new QRadioButton(fraStep2_Excel_Weitere), "optStep2_Excel_LaufzeitMin");
    optStep2_Excel_LaufzeitMin->setChecked(true);
    {
        auto *l = new QVBoxLayout(fraStep2_Excel_Weitere);
        l->addWidget(lblStep2_Excel_Laufzeit);
        l->addWidget(optStep2_Excel_LaufzeitSek);
        l->addWidget(optStep2_Excel_LaufzeitMin);
        auto *f = new QVBoxLayout(fraStep2_Excel);
        f->addWidget(fraStep2_Excel_Optionen);
        f->addWidget(fraStep2_Excel_Weitere);
        auto *page = new QVBoxLayout(m_excel);
        page->setContentsMargins(0, 0, 0, 0);
        page->addWidget(fraStep2_Excel);
        page->addLayout(StepPage::buttonRow(cmdAbbrechen[0], cmdStep2_Weiter[0]));
    }

    // Step 3.
    m_step3 = new QWidget(this);
    fraStep3 = named(new QGroupBox(QStringLiteral("Tipps:"), m_step3), "fraStep3");
    // The "\\n" in this text is a backslash and an n, not a line break. Form_Load() passes the
    // label through formatLineBreaks() once the form has been localised.
    lblStep3_Tipp = named(
        new QLabel(QStringLiteral(
                       "Tavlin exportiert jetzt die gewünschten Daten in das gewählte Format.\\n"
                       "Sofern vom aktuellen Exportformat, bzw. der Exportvorlage unterstützt, "
                       "können Sie die Spalten, welche Sie exportieren wollen und deren "
                       "Sortierung festlegen.\\nAnschließend werden alle Daten in die von Ihnen "
                       "angegebene Datei/ Ordner exportiert."),
                   fraStep3),
        "lblStep3_Tipp");
    lblStep3_Tipp->setWordWrap(true);
    {
        auto *l = new QVBoxLayout(fraStep3);
        l->addWidget(lblStep3_Tipp);
    }
    cmdStep3_Fertigstellen =
        named(new QPushButton(QStringLiteral("&Fertigstellen"), m_step3), "cmdStep3_Fertigstellen");
    cmdStep3_Fertigstellen->setAutoDefault(false);
    {
        auto *l = new QVBoxLayout(m_step3);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(fraStep3);
        l->addLayout(StepPage::buttonRow(cmdAbbrechen[2], cmdStep3_Fertigstellen));
    }

    // The order of the pages carries no meaning: showPage() and currentStep() compare widget
    // pointers, not indexes.
    pages = new QStackedWidget(this);
    for (QWidget *p : {m_step1, m_html, m_excel, m_step3})
        pages->addWidget(p);
    auto *layout = new QVBoxLayout(this);
    // Ties the window to the layout's size hint. This is what lets it grow and shrink with the
    // page that showPage() selects, and resizeEvent() then corrects its position.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ctlOrvane);
    layout->addWidget(pages);

    connect(cmdStep1_Weiter, &QPushButton::clicked, this,
            &frmExportAssistent::cmdStep1_Weiter_Click);
    connect(cmdStep3_Fertigstellen, &QPushButton::clicked, this,
            &frmExportAssistent::cmdStep3_Fertigstellen_Click);
    connect(cmdStep2_HTML_Sortierung, &QToolButton::clicked, this,
            &frmExportAssistent::cmdStep2_HTML_Sortierung_Click);
    // activated() comes only from a choice made by the user. Filling the list or setting its index
    // in Form_Load() therefore reads no configuration; cmdStep1_Weiter_Click() does that when the
    // page is entered.
    connect(cboStep2_HTML_Vorlage, &QComboBox::activated, this,
            [this](int) { cboStep2_HTML_Vorlage_Click(); });
    // toggled() also fires when code changes a box, so the rules follow the changes
    // LoadHTMLTemplate() makes. It stays silent when the state does not change, which is why the
    // rules are also called directly in places.
    connect(chkStep2_HTML_Blaettern, &QCheckBox::toggled, this, [this] { pagingRule(); });
    connect(chkStep2_Excel_Ueberschrift, &QCheckBox::toggled, this, [this] { headingRule(); });
    connect(chkStep2_HTML_CDListe, &QCheckBox::toggled, this, [this] { cdListRule(); });
    connect(chkStep2_HTML_DigitalCDList, &QCheckBox::toggled, this, [this] { digitalRule(); });
    connect(chkStep2_HTML_DVDDetails, &QCheckBox::toggled, this, [this] { dvdDetailsRule(); });

    // The window sees every key before its controls.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    showPage(m_step1);
}

frmExportAssistent::~frmExportAssistent() = default;

// Applies to assistants already open as well as to later ones. An empty runner brings back the
// plain exec().
void frmExportAssistent::setDialogRunner(DialogRunner runner)
{
    s_runner = std::move(runner);
}

// Chooses between the two layouts: audio has the CD-list and digital album options, and every
// other module gets the film options.
bool frmExportAssistent::isAudio() const
{
    return mstrCallingModule.compare(QLatin1String("Audio"), Qt::CaseInsensitive) == 0;
}

// Adds the form's name, so that callers supply just the number, the text and the procedure
// concerned.
void frmExportAssistent::logError(qint32 number, const QString &text, const QString &kind,
                                  const QString &procedure) const
{
    Krondel::logError(number, Krondel::errorText(text, FormName, kind, procedure));
}

// The HTML and the spreadsheet page both count as step 2; callers that need to tell them apart
// look at the format buttons.
int frmExportAssistent::currentStep() const
{
    QWidget *w = pages->currentWidget();
    return w == m_step1 ? 1 : w == m_step3 ? 3 : 2;
}

void frmExportAssistent::showPage(QWidget *page)
{
    // Only the page shown takes room.
    for (int i = 0; i < pages->count(); ++i) {
        QWidget *w = pages->widget(i);
        // A stacked widget asks for room for its largest page. A page whose policy is Ignored
        // drops out of that calculation, so a small page such as step 3 does not keep the height
        // of the HTML page.
        w->setSizePolicy(w == page ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                         w == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    pages->setCurrentWidget(page);
    // The stack is measured first, since the dialog's own size is worked out from it.
    pages->adjustSize();
    adjustSize();
}

// Runs for a size change while the window is shown. The first resize has no valid old size and is
// left alone, so the initial placement is not disturbed.
void frmExportAssistent::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A page of another size (or a page whose options change its size)
    // makes the window grow or shrink to both sides alike: its middle stays
    // where the user saw it, in the vertical middle of its screen, and the
    // window whole on the screen. Its old left side would leave a wider page
    // far off the middle.
    if (!isVisible() || !event->oldSize().isValid())
        return;
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // Half the change in width moves the left edge: at x 300, growing from 500 to 640 gives 300 +
    // (500 - 640) / 2 = 230. Vertically the frame is centred: with an area from 0 to 1039 the
    // middle is 519, and a frame 600 high starts at 219. Neither edge goes above or left of the
    // available area.
    move(qMax(area.left(), x() + (event->oldSize().width() - event->size().width()) / 2),
         qMax(area.top(), area.center().y() - frameGeometry().height() / 2));
    ScreenFit::keepOnScreen(this);
}

// Prepares the dialog without running it. An option of 0 starts at step 1; 1 to 4 preselect HTML,
// XLSX, CSV or XML and leave step 1 as if its button had been pressed. Another number also moves
// on, with the format that is already checked.
void frmExportAssistent::open(const QString &strCallingModule, bool blnExportOnlySelection,
                              qint16 intExportOption)
{
    mstrCallingModule = strCallingModule;
    // Comes first because it ends by showing step 1, which would undo the skip below, and because
    // the template list must be filled before the HTML page is entered.
    Form_Load();
    chkStep1_ExportOnlySelection->setChecked(blnExportOnlySelection);
    if (intExportOption != 0) {
        switch (intExportOption) {
        case 1:
            optStep1_HTML->setChecked(true);
            break;
        case 2:
            optStep1_Excel->setChecked(true);
            break;
        case 3:
            optStep1_CSV->setChecked(true);
            break;
        case 4:
            optStep1_XML->setChecked(true);
            break;
        default:
            break;
        }
        // For HTML and XLSX this leads to their options page, for CSV and XML straight on to step
        // 3.
        cmdStep1_Weiter_Click();
    }
}

// Blocks until the dialog is closed. The selection flag and the format are preselections on the
// way in and the user's choice on the way out; the return value says whether an export is wanted.
bool frmExportAssistent::Init(const QString &strCallingModule, bool &blnExportOnlySelection,
                              qint16 &intExportOption, QString &strSQLQuery)
{
    open(strCallingModule, blnExportOnlySelection, intExportOption);
    exec();
    return collect(blnExportOnlySelection, intExportOption, strSQLQuery);
}

// Brings the form to the state of the stored settings for mstrCallingModule, which must be set
// before. Lists are filled before an entry is selected in them, and boxes are set before the rules
// that depend on them.
void frmExportAssistent::Form_Load()
{
    AppWindows::localiseForm(this);
    // Has to follow the localising, which may replace the label's text.
    lblStep3_Tipp->setText(AppWindows::formatLineBreaks(lblStep3_Tipp->text()));
    GetHTMLTemplates(mstrCallingModule);

    // The sort list: the display names of the category's columns.
    const bool known = mstrCallingModule == QLatin1String("Audio") ||
                       mstrCallingModule == QLatin1String("Video") ||
                       mstrCallingModule == QLatin1String("DVDArchiv");
    // The module name becomes part of a table name, so the query is made for these three exact
    // names only: "Audio" reads tblAudioCols. For another module the sort list is not filled.
    if (known) {
        ErrPair err;
        LoadComboData(QStringLiteral("SELECT ID, SpalteShow FROM tbl") + mstrCallingModule +
                          QStringLiteral("Cols ORDER BY SpalteShow"),
                      cboStep2_HTML_Sortierung, true, err, 1);
    }
    // A stored template that is no longer in the list gives index -1, which means no selection.
    // LoadHTMLTemplate() then gets an empty name and returns without an error.
    cboStep2_HTML_Vorlage->setCurrentIndex(cboStep2_HTML_Vorlage->findText(
        ExportTemplates::chosen(mstrCallingModule), Qt::MatchFixedString | Qt::MatchCaseSensitive));

    User &u = *g_objUser;
    chkStep2_HTML_Schnellsprungleiste->setChecked(u.ExportHTMLFastJump());
    chkStep2_HTML_Blaettern->setChecked(u.ExportHTMLPaging());
    // Called directly as well, because setChecked() sends no signal when the stored value equals
    // the box's present state, and the field would keep its old enabled state.
    pagingRule();
    txtStep2_HTML_BlaetternElemente->setText(QString::number(u.ExportHTMLPagingElements()));
    chkStep2_HTML_CDListe->setChecked(u.AudioOutputCDList());
    // This and the details rules below work with the mblnDetailsOption known so far.
    // LoadHTMLTemplate() applies them again once the template's configuration has been read.
    cdListRule();
    chkStep2_HTML_CDListeDetails->setChecked(u.ExportHTMLCDPrintDetails());
    chkStep2_HTML_DVDDetails->setChecked(u.ExportHTMLDVDDetails());
    dvdDetailsRule();
    chkStep2_HTML_DVDPersonalDetails->setChecked(u.ExportHTMLDVDPersonalDetails());
    chkStep2_HTML_DigitalCDList->setChecked(u.AudioOutputDigitalTracksCDList());
    digitalRule();
    txtStep2_HTML_DigitalCDList->setText(QString::number(u.AudioOutputMinDigitalTracksPerAlbum()));

    // The category has one time format for HTML and spreadsheet alike, so it sets both pairs of
    // buttons: 0 checks the first button, another value the second. saveOptions() writes 0 or 1
    // back.
    const int format = isAudio() ? u.AudioOutputTimeFormat()
                       : mstrCallingModule == QLatin1String("Video")
                           ? u.VideoOutputTimeFormat()
                           : u.DVDArchivOutputTimeFormat();
    (format == 0 ? optStep2_HTML_LaufzeitSek : optStep2_HTML_LaufzeitMin)->setChecked(true);
    const QString sort = ColumnSql::sortSetting(mstrCallingModule, QStringLiteral("Export"));
    // The text up to the first blank: "Jahr DESC" gives "Jahr". If the sort list has no such
    // entry, nothing is selected, and mergeSort() later leaves the stored sort as it is.
    const QString primary = sort.section(QLatin1Char(' '), 0, 0);
    cboStep2_HTML_Sortierung->setCurrentIndex(
        primary.isEmpty() ? -1
                          : cboStep2_HTML_Sortierung->findText(
                                primary, Qt::MatchFixedString | Qt::MatchCaseSensitive));

    chkStep2_Excel_Ueberschrift->setChecked(u.ExportExcelHeader());
    headingRule();
    txtStep2_Excel_Ueberschrift->setText(u.ExportExcelHeaderText());
    chkStep2_Excel_Spaltengitter->setChecked(u.ExportExcelColBorder());
    chkStep2_Excel_Zeilengitter->setChecked(u.ExportExcelRowBorder());
    chkStep2_Excel_Einfaerben->setChecked(u.ExportExcelRowHighlighting());
    (format == 0 ? optStep2_Excel_LaufzeitSek : optStep2_Excel_LaufzeitMin)->setChecked(true);

    const bool audio = isAudio();
    // The CD-list and film boxes occupy the same grid cells, so one set has to be hidden whenever
    // the other is shown.
    chkStep2_HTML_CDListe->setVisible(audio);
    chkStep2_HTML_CDListeDetails->setVisible(audio);
    chkStep2_HTML_DVDDetails->setVisible(!audio);
    chkStep2_HTML_DVDPersonalDetails->setVisible(!audio);
    // The reduced layout of video and the DVD archive has no digital line.
    linStep2_HTML_Digital->setVisible(audio);
    chkStep2_HTML_DigitalCDList->setVisible(audio);
    txtStep2_HTML_DigitalCDList->setVisible(audio);
    lblStep2_HTML_DigitalCDList->setVisible(audio);
    if (audio) {
        optStep2_HTML_LaufzeitSek->setText(
            GetString(62226, QStringLiteral("Laufzeit in Sekunden ausgeben (226 Sek.)")));
        optStep2_HTML_LaufzeitMin->setText(GetString(
            62227, QStringLiteral("Laufzeit in Minuten und Sekunden ausgeben (3:46 Min.)")));
    } else {
        // For films the same two settings mean other units than for audio: the first gives minutes
        // (112), the second hours and minutes (1:52), whatever the buttons' names say.
        optStep2_HTML_LaufzeitSek->setText(
            GetString(62228, QStringLiteral("Laufzeit in Minuten ausgeben (112 Min.)")));
        optStep2_HTML_LaufzeitMin->setText(GetString(
            62229, QStringLiteral("Laufzeit in Stunden und Minuten ausgeben (1:52 Std.)")));
    }
    // Copied after the HTML texts are set, so both pages offer the same wording for the one stored
    // format.
    optStep2_Excel_LaufzeitSek->setText(optStep2_HTML_LaufzeitSek->text());
    optStep2_Excel_LaufzeitMin->setText(optStep2_HTML_LaufzeitMin->text());
    showPage(m_step1);
}

// Changes only whether the number can be edited; the number itself stays and is still read when
// the options are saved.
void frmExportAssistent::pagingRule()
{
    txtStep2_HTML_BlaetternElemente->setEnabled(chkStep2_HTML_Blaettern->isChecked());
}

void frmExportAssistent::headingRule()
{
    txtStep2_Excel_Ueberschrift->setEnabled(chkStep2_Excel_Ueberschrift->isChecked());
}

// Details per CD need a template that supports them and at least one kind of CD list, from CDs or
// from digital albums. With neither list chosen, the box is greyed but keeps its check mark.
void frmExportAssistent::cdListRule()
{
    chkStep2_HTML_CDListeDetails->setEnabled(
        mblnDetailsOption &&
        (chkStep2_HTML_CDListe->isChecked() || chkStep2_HTML_DigitalCDList->isChecked()));
}

// The minimum number of songs can be edited when the digital box is checked and the template
// exports CD lists. cdListRule() follows because the digital box is one of its conditions too.
void frmExportAssistent::digitalRule()
{
    txtStep2_HTML_DigitalCDList->setEnabled(chkStep2_HTML_DigitalCDList->isChecked() &&
                                            g_objUser->ExportHTMLCDPrint());
    cdListRule();
}

// For films mblnDetailsOption tells whether the template has personal details. They appear on the
// film's detail page, so they also need the box for detail pages.
void frmExportAssistent::dvdDetailsRule()
{
    chkStep2_HTML_DVDPersonalDetails->setEnabled(mblnDetailsOption &&
                                                 chkStep2_HTML_DVDDetails->isChecked());
}

// Empties the list first, so a missing folder leaves no templates of another category behind. The
// missing folder is logged and the assistant goes on without a template.
void frmExportAssistent::GetHTMLTemplates(const QString &strCallingModule)
{
    cboStep2_HTML_Vorlage->clear();
    if (!QFileInfo::exists(ExportTemplates::categoryFolder(strCallingModule))) {
        logError(76,
                 QStringLiteral("Path not found: ") +
                     ExportTemplates::categoryFolder(strCallingModule),
                 QStringLiteral("Sub"), QStringLiteral("GetHTMLTemplates"));
        return;
    }
    cboStep2_HTML_Vorlage->addItems(ExportTemplates::list(strCallingModule));
}

// Fits the HTML page to a template: reads its flags, enables what it offers, then clears the boxes
// it does not offer. The first missing or unreadable flag is logged and ends the method, so the
// clearing and the rules below run only for a complete configuration. A box cleared here is not
// checked again by a later template that offers it.
void frmExportAssistent::LoadHTMLTemplate(const QString &strTemplateName,
                                          const QString &strCallingModule)
{
    const QString procedure = QStringLiteral("LoadHTMLTemplate");
    // No set chosen (none installed): there is no configuration to read,
    // and nothing has gone wrong.
    if (strTemplateName.isEmpty())
        return;
    ExportTemplates::Config config;
    QString error;
    if (!config.load(ExportTemplates::configFile(strCallingModule, strTemplateName), error)) {
        logError(12345,
                 GetString(62233, QStringLiteral("Es ist ein Fehler beim Lesen der "
                                                 "Template-Config aufgetreten.")) +
                     QLatin1Char(' ') + error,
                 QStringLiteral("Sub"), procedure);
        return;
    }
    // Chooses which of the two element names is looked up in the configuration, so a template must
    // use the names that belong to the program's language.
    const bool g = ReportData::isGerman();
    bool quick = false, browse = false, dynamic = false, supported = false, second = false;
    // Captures by reference and so logs the error text as the latest flag() call left it. It
    // returns nothing, which allows "return fail();" in this void method.
    auto fail = [&] { logError(12345, error, QStringLiteral("Sub"), procedure); };
    if (!config.flag(QStringLiteral("Schnellsprungleiste"), QStringLiteral("QuickAccessBar"), g,
                     quick, error))
        return fail();
    chkStep2_HTML_Schnellsprungleiste->setEnabled(quick);
    if (!config.flag(QStringLiteral("Blätternleiste"), QStringLiteral("BrowseBar"), g, browse,
                     error))
        return fail();
    chkStep2_HTML_Blaettern->setEnabled(browse);
    if (!config.flag(QStringLiteral("DynamischeSpalten"), QStringLiteral("DynamicColumns"), g,
                     dynamic, error))
        return fail();
    // With dynamic columns, collect() opens the column chooser, which supplies the statement. The
    // sort controls here are therefore disabled, and saveOptions() leaves the stored sort alone.
    mblnDynamicColumns = dynamic;
    cboStep2_HTML_Sortierung->setEnabled(!dynamic);
    cmdStep2_HTML_Sortierung->setEnabled(!dynamic);
    const QString dG = QStringLiteral("Details"), dE = QStringLiteral("Details");
    if (isAudio()) {
        bool cd = false;
        if (!config.flag(QStringLiteral("CDExport"), QStringLiteral("CDExport"), g, cd, error, dG,
                         dE))
            return fail();
        // Goes into the user settings at once, not at Finish, because digitalRule(),
        // cmdStep2_Weiter_Click(), saveOptions() and collect() read it from there.
        g_objUser->setExportHTMLCDPrint(cd);
        if (!config.flag(QStringLiteral("Unterstützt"), QStringLiteral("Supported"), g, supported,
                         error, dG, dE))
            return fail();
        // For audio this member says whether the template supports details per CD. For films, in
        // the branch below, it says whether personal details are supported, and the general
        // support goes straight to the detail box.
        mblnDetailsOption = supported;
    } else {
        if (!config.flag(QStringLiteral("Unterstützt"), QStringLiteral("Supported"), g, supported,
                         error, dG, dE))
            return fail();
        chkStep2_HTML_DVDDetails->setEnabled(supported);
        if (!config.flag(QStringLiteral("Persönlich"), QStringLiteral("Personal"), g, second, error,
                         dG, dE))
            return fail();
        mblnDetailsOption = second;
    }
    if (!chkStep2_HTML_Schnellsprungleiste->isEnabled())
        chkStep2_HTML_Schnellsprungleiste->setChecked(false);
    if (!chkStep2_HTML_Blaettern->isEnabled())
        chkStep2_HTML_Blaettern->setChecked(false);
    // Needed even if nothing was cleared above, since an unchanged box sends no signal.
    pagingRule();
    if (isAudio()) {
        chkStep2_HTML_CDListe->setEnabled(g_objUser->ExportHTMLCDPrint());
        cdListRule();
        chkStep2_HTML_DigitalCDList->setEnabled(g_objUser->ExportHTMLCDPrint());
        digitalRule();
    } else {
        if (!chkStep2_HTML_DVDDetails->isEnabled())
            chkStep2_HTML_DVDDetails->setChecked(false);
        dvdDetailsRule();
    }
    // What the set cannot do is not only greyed but off, so the stored
    // options say what the export will do.
    if (isAudio() && !g_objUser->ExportHTMLCDPrint()) {
        // Clearing these sends toggled() if they were checked, which runs cdListRule() and
        // digitalRule() again and greys the fields that depend on them.
        chkStep2_HTML_CDListe->setChecked(false);
        chkStep2_HTML_DigitalCDList->setChecked(false);
    }
    // Clears the audio and the film box together; the one that does not belong to the category is
    // hidden, so this has no visible effect there.
    if (!mblnDetailsOption) {
        chkStep2_HTML_CDListeDetails->setChecked(false);
        chkStep2_HTML_DVDPersonalDetails->setChecked(false);
    }
}

void frmExportAssistent::cboStep2_HTML_Vorlage_Click()
{
    LoadHTMLTemplate(cboStep2_HTML_Vorlage->currentText(), mstrCallingModule);
}

// HTML and XLSX have an options page of their own. CSV and XML have none and go on to step 3
// through the step 2 handler, which also records the choice.
void frmExportAssistent::cmdStep1_Weiter_Click()
{
    if (optStep1_HTML->isChecked()) {
        showPage(m_html);
        // Reads the configuration of the template already selected, for which no activated()
        // signal was sent. It also runs again for each fresh entry to the page.
        cboStep2_HTML_Vorlage_Click();
        cmdStep2_Weiter[1]->setFocus();
    } else if (optStep1_Excel->isChecked()) {
        showPage(m_excel);
        cmdStep2_Weiter[0]->setFocus();
    } else {
        // Index 0 keeps the HTML checks out of the way; the format is taken from the radio
        // buttons, not from the index.
        cmdStep2_Weiter_Click(0);
    }
}

// Checks the HTML page and then records the choice. A failed check shows a message and returns
// before anything is recorded, so the user stays on the page.
void frmExportAssistent::cmdStep2_Weiter_Click(int Index)
{
    if (Index == 1) {
        // A template for CD lists has nothing to export unless CDs or digital albums are chosen,
        // so one of the two boxes is required here.
        if (isAudio() && g_objUser->ExportHTMLCDPrint() && !chkStep2_HTML_CDListe->isChecked() &&
            !chkStep2_HTML_DigitalCDList->isChecked()) {
            Services::messages().show(
                MessageService::join(
                    {GetString(62230, QStringLiteral("Sie haben als Exportvorlage eine CD-Liste "
                                                     "gewählt.")),
                     GetString(62231, QStringLiteral("Diese exportiert nur vollständige Alben "
                                                     "(Audio-CDs/digitale Alben).")),
                     QString(),
                     GetString(62232, QStringLiteral("Um den Albenexport auszuführen, müssen Sie "
                                                     "min. eine der entsprechenden "
                                                     "Export-Optionen aktivieren!"))}),
                MessageService::Icon::Information);
            return;
        }
        // The pages need at least one record each.
        bool ok = false;
        const int perPage = txtStep2_HTML_BlaetternElemente->text().trimmed().toInt(&ok);
        // The number matters only while paging is on. "0", "-5", "abc" and an empty field are
        // turned down, the last two because toInt() clears ok.
        if (chkStep2_HTML_Blaettern->isChecked() && (!ok || perPage < 1)) {
            Services::messages().show(
                GetString(62702, QStringLiteral("Bitte geben Sie für die Datensätze pro Seite "
                                                "eine Zahl von 1 bis 9999 ein.")),
                MessageService::Icon::Information);
            txtStep2_HTML_BlaetternElemente->setFocus();
            return;
        }
    }
    mblnExportOnlySelection = chkStep1_ExportOnlySelection->isChecked();
    // The same numbers 1 to 4 that open() accepts. From here on saveOptions() and collect() go by
    // this member and not by the buttons.
    mintExportType = optStep1_HTML->isChecked()    ? 1
                     : optStep1_Excel->isChecked() ? 2
                     : optStep1_CSV->isChecked()   ? 3
                                                   : 4;
    showPage(m_step3);
    cmdStep3_Fertigstellen->setFocus();
}

void frmExportAssistent::cmdStep3_Fertigstellen_Click()
{
    // Set before accept(), which calls done(): done() saves the options only if it finds this flag
    // set.
    mblnFinished = true;
    accept();
}

// Ends in done() with mblnFinished still false, so the form's options are not stored and collect()
// returns false.
void frmExportAssistent::cmdAbbrechen_Click()
{
    reject();
}

void frmExportAssistent::done(int r)
{
    // Every way of closing ends here (the close box rejects); the options
    // are stored only after Finish.
    if (!m_closing) {
        m_closing = true;
        if (mblnFinished)
            saveOptions();
    }
    QDialog::done(r);
}

// Puts the column C in the place of the first word of the stored sort P and keeps what follows:
// "Jahr DESC" with "Album" gives "Album DESC".
QString frmExportAssistent::mergeSort(const QString &P, const QString &C)
{
    // No column chosen in the list: the setting stays as it is.
    if (P.isEmpty() || C.isEmpty())
        return P;
    // If P already begins with C, in whatever case, it is returned unchanged: "Jahr DESC" with
    // "Jahr" keeps its direction.
    const qsizetype at = P.indexOf(C, 0, Qt::CaseInsensitive);
    if (at == 0 && !C.isEmpty())
        return P;
    const QString first = P.section(QLatin1Char(' '), 0, 0);
    QString out = P;
    const qsizetype pos = out.indexOf(first, 0, Qt::CaseInsensitive);
    if (pos >= 0)
        out.replace(pos, first.size(), C);
    return out;
}

// Stores the options of the format that was exported. CSV and XML have no page, so nothing is
// stored for them, and what was set on the page of another format is dropped.
void frmExportAssistent::saveOptions()
{
    User &u = *g_objUser;
    const bool audio = isAudio();
    // Writes the one time format of the category, 0 for the first button of a pair and 1 for the
    // second. HTML and spreadsheet share it, so the last export decides for both.
    auto setFormat = [&](bool first) {
        const quint8 f = first ? 0 : 1;
        if (audio)
            u.setAudioOutputTimeFormat(f);
        else if (mstrCallingModule == QLatin1String("Video"))
            u.setVideoOutputTimeFormat(f);
        else
            u.setDVDArchivOutputTimeFormat(f);
    };
    if (mintExportType == 1) {
        const QString name = cboStep2_HTML_Vorlage->currentText();
        if (audio)
            u.setExportHTMLTemplateAudio(name);
        else if (mstrCallingModule == QLatin1String("Video"))
            u.setExportHTMLTemplateVideo(name);
        else
            u.setExportHTMLTemplateDVDArchiv(name);
        // Options the set does not offer are stored off.
        u.setExportHTMLFastJump(chkStep2_HTML_Schnellsprungleiste->isChecked() &&
                                chkStep2_HTML_Schnellsprungleiste->isEnabled());
        u.setExportHTMLPaging(chkStep2_HTML_Blaettern->isChecked() &&
                              chkStep2_HTML_Blaettern->isEnabled());
        bool ok = false;
        const int perPage = txtStep2_HTML_BlaetternElemente->text().trimmed().toInt(&ok);
        // The setter takes a qint16, so the range is checked before the cast, which would
        // otherwise turn a larger number into a different one.
        if (!ok || perPage < -32768 || perPage > 32767) {
            logError(13, QStringLiteral("Type mismatch"), QStringLiteral("Sub"),
                     QStringLiteral("Form_Unload"));
            return;
        }
        u.setExportHTMLPagingElements(qint16(perPage));
        // Stored true only if the category, the box, the template's details and its CD lists all
        // agree. For films it is therefore stored as false.
        u.setExportHTMLCDPrintDetails(audio && chkStep2_HTML_CDListeDetails->isChecked() &&
                                      mblnDetailsOption && u.ExportHTMLCDPrint());
        if (!audio) {
            // This local hides the member of the same name, the page stack. Personal details are
            // stored on only together with the detail pages that would hold them.
            const bool pages =
                chkStep2_HTML_DVDDetails->isChecked() && chkStep2_HTML_DVDDetails->isEnabled();
            u.setExportHTMLDVDDetails(pages);
            u.setExportHTMLDVDPersonalDetails(pages && mblnDetailsOption &&
                                              chkStep2_HTML_DVDPersonalDetails->isChecked());
        }
        if (audio) {
            u.setAudioOutputCDList(chkStep2_HTML_CDListe->isChecked());
            u.setAudioOutputDigitalTracksCDList(chkStep2_HTML_DigitalCDList->isChecked());
            const int minimum = txtStep2_HTML_DigitalCDList->text().trimmed().toInt(&ok);
            // The setting is a quint8, hence the limits 0 to 255 before the cast.
            if (!ok || minimum < 0 || minimum > 255) {
                logError(13, QStringLiteral("Type mismatch"), QStringLiteral("Sub"),
                         QStringLiteral("Form_Unload"));
                return;
            }
            u.setAudioOutputMinDigitalTracksPerAlbum(quint8(minimum));
        }
        setFormat(optStep2_HTML_LaufzeitSek->isChecked());
        // With dynamic columns the sort list is disabled and its entry says nothing about the
        // export, so the stored sort is kept.
        if (!mblnDynamicColumns) {
            const QString P = ColumnSql::sortSetting(mstrCallingModule, QStringLiteral("Export"));
            ColumnSql::setSortSetting(mstrCallingModule, QStringLiteral("Export"),
                                      mergeSort(P, cboStep2_HTML_Sortierung->currentText()));
        }
    } else if (mintExportType == 2) {
        u.setExportExcelHeader(chkStep2_Excel_Ueberschrift->isChecked());
        u.setExportExcelHeaderText(txtStep2_Excel_Ueberschrift->text());
        u.setExportExcelColBorder(chkStep2_Excel_Spaltengitter->isChecked());
        u.setExportExcelRowBorder(chkStep2_Excel_Zeilengitter->isChecked());
        u.setExportExcelRowHighlighting(chkStep2_Excel_Einfaerben->isChecked());
        setFormat(optStep2_Excel_LaufzeitSek->isChecked());
    }
}

// Turns the finished dialog into the export's statement. The selection flag and the format are
// written even when the dialog was cancelled; the statement is not touched then and false is
// returned. Call it after the dialog has closed, since it relies on the settings done() stored.
bool frmExportAssistent::collect(bool &blnExportOnlySelection, qint16 &intExportOption,
                                 QString &strSQLQuery)
{
    blnExportOnlySelection = mblnExportOnlySelection;
    intExportOption = mintExportType;
    if (!mblnFinished)
        return false;
    // Translates a column's native name into the one used for the given category.
    auto V = [](const char *native, const QString &category) {
        return VirtualColumnName(QString::fromUtf8(native), category);
    };
    // Puts a column name in square brackets for SQL. A closing bracket inside the name would end
    // the quoting early, so it is removed: "A]B" becomes "[AB]". The copy is needed because
    // remove() changes the string it works on.
    auto q = [](const QString &name) {
        QString n = name;
        return QLatin1Char('[') + n.remove(QLatin1Char(']')) + QLatin1Char(']');
    };
    const QString sort = ColumnSql::sortSetting(mstrCallingModule, QStringLiteral("Export"));
    const bool audio = isAudio();
    const QString title =
        audio ? V("Songtitel", QStringLiteral("Audio")) : V("Filmtitel", mstrCallingModule);
    // An empty sort orders by the title column.
    auto orderBy = [&](const QString &text, bool cdNumber) {
        const QString o = ColumnSql::orderByOf(text, cdNumber);
        return o.isEmpty() ? ColumnSql::sortTerm(title) : o;
    };
    // Templates for CD lists export albums instead of songs and need a statement of their own.
    if (audio && mintExportType == 1 && g_objUser->ExportHTMLCDPrint()) {
        QString text = sort;
        // In the CD list's sort the artist column is addressed with an x at its end: "Interpret
        // DESC" becomes "Interpretx DESC". The change is made on a copy, so the stored sort is not
        // affected.
        const QString artist = V("Interpret", QStringLiteral("Audio"));
        if (text.contains(artist, Qt::CaseInsensitive))
            text.replace(artist, artist + QLatin1Char('x'), Qt::CaseInsensitive);
        // The album is returned under the title column's name, so the result has the same two
        // columns as the statement for songs and films. No blanks are added around the text from
        // qryCDListe(), which has to bring its own separators.
        strSQLQuery = QStringLiteral("SELECT ID, ") + q(V("Album", QStringLiteral("Audio"))) +
                      QStringLiteral(" AS ") + q(title) + QStringLiteral(" FROM") +
                      qryCDListe(0, -1) + QStringLiteral("ORDER BY ") + orderBy(text, true);
        // Keeps the column chooser below from opening for a CD list, as its statement would
        // replace this one.
        mblnDynamicColumns = false;
        if (mblnExportOnlySelection)
            Services::messages().show(
                MessageService::join(
                    {GetString(62223, QStringLiteral("Beim Export von CD-Listen wird die Auswahl "
                                                     "\"Nur aktuelle Ansicht / Auswahl "
                                                     "berücksichtigen\" nur für Filter folgender "
                                                     "Felder unterstützt: ")) +
                         GetString(62224, QStringLiteral("Interpret, Album, Genre, Jahr, CD-Nr, "
                                                         "Medium")),
                     QString(),
                     GetString(62225, QStringLiteral("Sollten andere, songspezifische Felder im "
                                                     "aktuellen Filter vorhanden sein, kann dies "
                                                     "zu unerwünschten Resultaten führen!"))}),
                MessageService::Icon::Information);
    } else {
        // Gives AudioMain, VideoMain or DVDArchivMain, depending on the module.
        const QString source = mstrCallingModule + QStringLiteral("Main");
        // With dynamic columns this is just a starting point sorted by title: the chooser's
        // statement replaces it below. It remains in force if the chooser fails.
        strSQLQuery = QStringLiteral("SELECT ID, ") + q(title) + QStringLiteral(" FROM ") + source +
                      QStringLiteral(" ORDER BY ") +
                      (mblnDynamicColumns ? ColumnSql::sortTerm(title) : orderBy(sort, audio));
    }
    // XLSX, CSV and XML have freely chosen columns, as do HTML templates with dynamic columns. An
    // HTML template with fixed columns is done at this point.
    if (mintExportType != 1 || mblnDynamicColumns) {
        // "Excel" stands for XLSX, CSV and XML alike, so these three share one purpose in the
        // chooser.
        const QString purpose =
            mintExportType == 1 ? QStringLiteral("HTML") : QStringLiteral("Excel");
        const bool myDvds = mstrCallingModule == QLatin1String("DVDArchiv");
        frmSpaltenauswahl chooser(this);
        ErrPair err;
        // A failure here or in the two later calls is logged, yet true is returned: the user has
        // finished the assistant, and the export goes on with the statement built above.
        if (!chooser.Init(mstrCallingModule, QStringLiteral("Export"), purpose, err, myDvds)) {
            logError(err.lngErrNo, err.strErrDescr, QStringLiteral("Function"),
                     QStringLiteral("Init"));
            return true;
        }
        // How the user closed the chooser is not asked. The statement is made from the state that
        // the second Init() sets up.
        runDialog(chooser);
        ErrPair again;
        if (!chooser.Init(mstrCallingModule, QStringLiteral("Export"), purpose, again, myDvds)) {
            logError(again.lngErrNo, again.strErrDescr, QStringLiteral("Function"),
                     QStringLiteral("Init"));
            return true;
        }
        Services::events().processEvents();
        QString statement;
        ErrPair made;
        if (!chooser.CreateSQLStatement(statement, made, myDvds)) {
            logError(made.lngErrNo, made.strErrDescr, QStringLiteral("Function"),
                     QStringLiteral("Init"));
            return true;
        }
        strSQLQuery = statement;
    }
    return true;
}

// Lets the user set a sort beyond the one column of the list. The dialog starts from the column
// selected here, and its main column is selected in the list afterwards.
void frmExportAssistent::cmdStep2_HTML_Sortierung_Click()
{
    frmSpaltensortierung dialog(this);
    ErrPair err;
    const QString purpose =
        optStep1_HTML->isChecked() ? QStringLiteral("HTML") : QStringLiteral("Excel");
    if (!dialog.prepare(mstrCallingModule, QStringLiteral("Export"), purpose,
                        cboStep2_HTML_Sortierung->currentText(), nullptr, err)) {
        logError(err.lngErrNo, err.strErrDescr, QStringLiteral("Sub"),
                 QStringLiteral("cmdStep2_HTML_Sortierung_Click"));
        return;
    }
    runDialog(dialog);
    const int index = cboStep2_HTML_Sortierung->findText(
        dialog.primarySortCol(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A column missing from the list leaves the selection alone; index -1 would clear it.
    if (index >= 0)
        cboStep2_HTML_Sortierung->setCurrentIndex(index);
}

// Step 1 and the formats CSV and XML share the general page. Step 3 shows the page of the chosen
// format, just as step 2 does.
QString frmExportAssistent::helpPage() const
{
    if (currentStep() == 1)
        return QStringLiteral("Export_Assistent.html");
    if (optStep1_HTML->isChecked())
        return QStringLiteral("Export_Assistent_HTML.html");
    if (optStep1_Excel->isChecked())
        return QStringLiteral("Export_Assistent_Excel.html");
    return QStringLiteral("Export_Assistent.html");
}

// Returns true for a key that has been dealt with and must go no further. Enter and Escape act on
// the press and F1 on the release, so the other half of each stroke is passed on.
bool frmExportAssistent::handleKey(QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Enter presses the forward button of the step whatever control has the focus, even
        // Cancel. In step 2 the index follows the format: 1 for HTML, otherwise 0.
        const int s = currentStep();
        if (s == 1)
            cmdStep1_Weiter_Click();
        else if (s == 3)
            cmdStep3_Fertigstellen_Click();
        else
            cmdStep2_Weiter_Click(optStep1_HTML->isChecked() ? 1 : 0);
        return true;
    }
    // Swallowed because QDialog would otherwise reject on Escape and close the assistant.
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_Escape)
        return true; // Escape has no meaning here
    if (event->type() == QEvent::KeyRelease && event->key() == Qt::Key_F1) {
        AppHelp::openPage(helpPage(), FormName, QStringLiteral("Form_KeyUp"), this);
        return true;
    }
    return false;
}

// Receives the keys of the child widgets that existed when the constructor installed it. Returning
// true keeps a handled key from the control, so Enter in a text field moves on to the next step.
bool frmExportAssistent::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (handleKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Needed besides the filter, which is installed on the children and not on the dialog: this covers
// keys sent to the window itself. Keys that handleKey() leaves alone get QDialog's usual
// treatment.
void frmExportAssistent::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

// The counterpart for releases, which is where F1 opens the help when the window itself has the
// focus.
void frmExportAssistent::keyReleaseEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyReleaseEvent(event);
}
