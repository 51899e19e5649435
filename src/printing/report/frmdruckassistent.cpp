/*
 * Runs a modal three-step print wizard for the Audio, Video or DVD archive module and hands the
 * caller a print kind and an SQL statement. Init() loads stored settings into the pages, runs the
 * dialog, and only after a finished run builds the statement. The "Weiter" handlers show one page
 * at a time and freeze the choices; done() then writes them to the user settings, from which the
 * statement is built, so saving has to come before building. For table prints a column chooser may
 * replace the statement at the end.
 */
#include "printing/report/frmdruckassistent.h"

#include "common/boundedtext.h"
#include "common/cdlistsql.h"
#include "common/columnabstractionlayer.h"
#include "controls/ctlorvane.h"
#include "controls/dialogheader.h"
#include "controls/steppage.h"
#include "db/dbconnection.h"
#include "maintenance/columnsql.h"
#include "maintenance/frmspaltenauswahl.h"
#include "maintenance/frmspaltensortierung.h"
#include "platform/screenfit.h"
#include "platform/services.h"
#include "printing/report/printout.h"
#include "printing/report/reporttemplates.h"
#include "settings/user.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmDruckAssistent");

// Holds the replacement for the column chooser in a function-local static, so it is created on
// first use and shared by all dialog instances. While it is empty, Init() opens frmSpaltenauswahl
// itself.
frmDruckAssistent::ColumnChoice &columnChoice()
{
    static frmDruckAssistent::ColumnChoice c;
    return c;
}
// Same pattern for the sort dialog: empty means that cmdStep2_LL_Sortierung_Click() opens
// frmSpaltensortierung itself.
frmDruckAssistent::SortDialog &sortDialog()
{
    static frmDruckAssistent::SortDialog d;
    return d;
}

// Compares without regard to case, so "audio" and "Audio" count as the same module. Code below
// that needs the exact spelling, such as table names, picks its own literal after this test
// instead of reusing the caller's text.
bool isModule(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// For failures that come without an error number of their own: they are logged under one fixed
// number, and the text, kind and procedure tell them apart. Failures reported through an ErrPair
// are logged directly with the number they carry.
void logFailure(const QString &text, const QString &kind, const QString &procedure)
{
    Krondel::logError(12345, text, FormName, kind, procedure);
}

// Gives the column that identifies an entry: the song title for Audio, the film title for anything
// else, so Video and the DVD archive share one name. It serves as the selected column and as the
// fallback sort.
QString titleColumn(const QString &module)
{
    return VirtualColumnName(isModule(module, "Audio") ? QStringLiteral("Songtitel")
                                                       : QStringLiteral("Filmtitel"),
                             module);
}

} // namespace

// Affects dialogs that are already open too, because the callable is looked up only at the moment
// it is needed. Passing an empty one brings the built-in chooser back.
void frmDruckAssistent::setColumnChoice(ColumnChoice choice)
{
    columnChoice() = std::move(choice);
}
void frmDruckAssistent::setSortDialog(SortDialog dialog)
{
    sortDialog() = std::move(dialog);
}

// Builds all pages up front as sibling group boxes in one layout; changing steps later only shows
// and hides them. Nothing here depends on the module or on user settings, those follow in
// prepare().
frmDruckAssistent::frmDruckAssistent(QWidget *parent) : QDialog(parent)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Druck-Assistent"));
    // setWindowFlags() replaces the whole set of flags, so the title bar and close button must be
    // named again here or they may be missing.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ctlOrvane = dialogHeader(
        this, QStringLiteral("Druck-Assistent"),
        QStringLiteral(
            "Unterstützt Sie beim Drucken der Audio- & Videodaten in verschiedene Formate."));
    ctlOrvane->setFormLogo32Px(style()->standardPixmap(QStyle::SP_FileDialogDetailedView));

    // Object names are set through fromUtf8() because some of them contain umlauts, for example
    // "chkStep2_Excel_Überschrift", while the C++ member is spelled with "Ue".
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromUtf8(name));
        return w;
    };
    // The button arrays have to exist before the pages are laid out, since each page takes its own
    // by index. Cancel is 1 on step 1, 3 on the report page, 0 on the table page and 2 on step 3.
    StepPage::indexedButtons(cmdAbbrechen, this, QStringLiteral("&Abbrechen"), "cmdAbbrechen");
    for (QPushButton *cancel : cmdAbbrechen)
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Index 0 belongs to the table page and index 1 to the report page. The lambda captures i by
    // value, so each button passes its own index to the shared handler.
    StepPage::indexedButtons(cmdStep2_Weiter, this, QStringLiteral("&Weiter"), "cmdStep2_Weiter");
    for (int i = 0; i < 2; ++i)
        connect(cmdStep2_Weiter[i], &QPushButton::clicked, this,
                [this, i] { cmdStep2_Weiter_Click(i); });

    // Step 1.
    fraStep1 = new QGroupBox(QStringLiteral("In welchem Format wollen Sie drucken:"), this);
    named(fraStep1, "fraStep1");
    optStep1_LL = new QRadioButton(
        QStringLiteral("Bericht - ermöglicht die beste Qualität und meisten Details"), fraStep1);
    named(optStep1_LL, "optStep1_LL");
    // The report is the preselected format; prepare() changes it only when the caller asks for the
    // other one.
    optStep1_LL->setChecked(true);
    optStep1_Excel = new QRadioButton(
        QStringLiteral("Tabelle - einfache und anpassbare Listenberichte"), fraStep1);
    named(optStep1_Excel, "optStep1_Excel");
    chkStep1_PrintOnlySelection =
        new QCheckBox(QStringLiteral("Nur aktuelle Ansicht / Auswahl drucken"), fraStep1);
    named(chkStep1_PrintOnlySelection, "chkStep1_PrintOnlySelection");
    cmdStep1_Weiter = new QPushButton(QStringLiteral("&Weiter"), fraStep1);
    named(cmdStep1_Weiter, "cmdStep1_Weiter");
    {
        auto *l = new QVBoxLayout(fraStep1);
        l->addWidget(optStep1_LL);
        l->addWidget(optStep1_Excel);
        auto *line = new QFrame(fraStep1);
        line->setFrameShape(QFrame::HLine);
        line->setObjectName(QStringLiteral("lnStep1_Seperator"));
        l->addWidget(line);
        l->addWidget(chkStep1_PrintOnlySelection);
        l->addStretch();
        l->addLayout(StepPage::buttonRow(cmdAbbrechen[1], cmdStep1_Weiter));
    }

    // Step 2, report.
    fraStep2_LL = new QGroupBox(QStringLiteral("Einstellungen:"), this);
    named(fraStep2_LL, "fraStep2_LL");
    fraStep2_LL_Druckvorlage = new QGroupBox(QStringLiteral("Druckvorlage:"), fraStep2_LL);
    named(fraStep2_LL_Druckvorlage, "fraStep2_LL_Druckvorlage");
    lblStep2_LL_Vorlage =
        new QLabel(QStringLiteral("Vorlage für Druckdesign auswählen:"), fraStep2_LL_Druckvorlage);
    named(lblStep2_LL_Vorlage, "lblStep2_LL_Vorlage");
    cboStep2_LL_Vorlage = new QComboBox(fraStep2_LL_Druckvorlage);
    named(cboStep2_LL_Vorlage, "cboStep2_LL_Vorlage");
    {
        auto *l = new QVBoxLayout(fraStep2_LL_Druckvorlage);
        l->addWidget(lblStep2_LL_Vorlage);
        l->addWidget(cboStep2_LL_Vorlage);
    }
    fraStep2_LL_PrintOptionen = new QGroupBox(QStringLiteral("Druckoptionen:"), fraStep2_LL);
    named(fraStep2_LL_PrintOptionen, "fraStep2_LL_PrintOptionen");
    chkStep2_LL_CDListe =
        new QCheckBox(QStringLiteral("Nur Liste der CDs drucken (ohne einzelne Songs)"),
                      fraStep2_LL_PrintOptionen);
    named(chkStep2_LL_CDListe, "chkStep2_LL_CDListe");
    chkStep2_LL_DigitalCDList =
        new QCheckBox(QStringLiteral("Druck von CD-Listen auch für digitale Daten (MP3, etc.)"),
                      fraStep2_LL_PrintOptionen);
    named(chkStep2_LL_DigitalCDList, "chkStep2_LL_DigitalCDList");
    txtStep2_LL_DigitalCDList = new QLineEdit(QStringLiteral("5"), fraStep2_LL_PrintOptionen);
    named(txtStep2_LL_DigitalCDList, "txtStep2_LL_DigitalCDList");
    // Two characters still allow input such as "-5" or an empty field, so storeSettings() checks
    // the number again before saving it.
    BoundedText::limit(txtStep2_LL_DigitalCDList, 2);
    txtStep2_LL_DigitalCDList->setAlignment(Qt::AlignCenter);
    // The width follows the font: three digits plus 16 pixels leaves some room around the two
    // characters that can be entered.
    txtStep2_LL_DigitalCDList->setFixedWidth(
        txtStep2_LL_DigitalCDList->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
    lblStep2_LL_DigitalCDListLabel = new QLabel(
        QStringLiteral("minimale Anzahl an Songs pro digitalem Album"), fraStep2_LL_PrintOptionen);
    named(lblStep2_LL_DigitalCDListLabel, "lblStep2_LL_DigitalCDListLabel");
    {
        auto *l = new QVBoxLayout(fraStep2_LL_PrintOptionen);
        l->addWidget(chkStep2_LL_CDListe);
        auto *line = new QFrame(fraStep2_LL_PrintOptionen);
        line->setFrameShape(QFrame::HLine);
        l->addWidget(line);
        l->addWidget(chkStep2_LL_DigitalCDList);
        auto *row = new QHBoxLayout;
        row->addSpacing(20);
        row->addWidget(txtStep2_LL_DigitalCDList);
        row->addWidget(lblStep2_LL_DigitalCDListLabel, 1);
        l->addLayout(row);
    }
    fraStep2_LL_Optionen = new QGroupBox(QStringLiteral("Weitere Optionen:"), fraStep2_LL);
    named(fraStep2_LL_Optionen, "fraStep2_LL_Optionen");
    lblStep2_LL_Laufzeit =
        new QLabel(QStringLiteral("Format der Laufzeit wählen:"), fraStep2_LL_Optionen);
    named(lblStep2_LL_Laufzeit, "lblStep2_LL_Laufzeit");
    optStep2_LL_LaufzeitSek = new QRadioButton(
        QStringLiteral("Laufzeit in Sekunden ausgeben (226 Sek.)"), fraStep2_LL_Optionen);
    named(optStep2_LL_LaufzeitSek, "optStep2_LL_LaufzeitSek");
    optStep2_LL_LaufzeitMin =
        new QRadioButton(QStringLiteral("Laufzeit in Minuten und Sekunden ausgeben (3:46 Min.)"),
                         fraStep2_LL_Optionen);
    named(optStep2_LL_LaufzeitMin, "optStep2_LL_LaufzeitMin");
    // This default also matters later: Form_Load() only reacts to the stored values 0 and 1, so
    // with any other value this button stays selected.
    optStep2_LL_LaufzeitMin->setChecked(true);
    lblStep2_LL_Sortierung =
        new QLabel(QStringLiteral("Daten nach folgender Spalte sortieren:"), fraStep2_LL_Optionen);
    named(lblStep2_LL_Sortierung, "lblStep2_LL_Sortierung");
    cboStep2_LL_Sortierung = new QComboBox(fraStep2_LL_Optionen);
    named(cboStep2_LL_Sortierung, "cboStep2_LL_Sortierung");
    cmdStep2_LL_Sortierung = new QToolButton(fraStep2_LL_Optionen);
    named(cmdStep2_LL_Sortierung, "cmdStep2_LL_Sortierung");
    cmdStep2_LL_Sortierung->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    cmdStep2_LL_Sortierung->setToolTip(QStringLiteral("Weitere Sortierung"));
    {
        auto *l = new QVBoxLayout(fraStep2_LL_Optionen);
        l->addWidget(lblStep2_LL_Laufzeit);
        l->addWidget(optStep2_LL_LaufzeitSek);
        l->addWidget(optStep2_LL_LaufzeitMin);
        auto *line = new QFrame(fraStep2_LL_Optionen);
        line->setFrameShape(QFrame::HLine);
        l->addWidget(line);
        l->addWidget(lblStep2_LL_Sortierung);
        auto *row = new QHBoxLayout;
        row->addWidget(cboStep2_LL_Sortierung, 1);
        row->addWidget(cmdStep2_LL_Sortierung);
        l->addLayout(row);
    }
    {
        auto *l = new QVBoxLayout(fraStep2_LL);
        l->addWidget(fraStep2_LL_Druckvorlage);
        l->addWidget(fraStep2_LL_PrintOptionen);
        l->addWidget(fraStep2_LL_Optionen);
        l->addLayout(StepPage::buttonRow(cmdAbbrechen[3], cmdStep2_Weiter[1]));
    }

    // Step 2, table print.
    fraStep2_Excel = new QGroupBox(QStringLiteral("Einstellungen:"), this);
    named(fraStep2_Excel, "fraStep2_Excel");
    fraStep2_Excel_DruckOptionen = new QGroupBox(QStringLiteral("Druckoptionen:"), fraStep2_Excel);
    named(fraStep2_Excel_DruckOptionen, "fraStep2_Excel_DruckOptionen");
    chkStep2_Excel_Ueberschrift =
        new QCheckBox(QStringLiteral("Überschrift drucken (Datumsplatzhalter ist $Datum)"),
                      fraStep2_Excel_DruckOptionen);
    named(chkStep2_Excel_Ueberschrift, "chkStep2_Excel_Überschrift");
    // The preset text survives only while no header text is stored; Form_Load() replaces it with a
    // stored one that is not empty.
    txtStep2_Excel_Ueberschrift =
        new QLineEdit(QStringLiteral("Tavlin V2 Druck vom $Datum"), fraStep2_Excel_DruckOptionen);
    named(txtStep2_Excel_Ueberschrift, "txtStep2_Excel_Überschrift");
    BoundedText::limit(txtStep2_Excel_Ueberschrift, 100);
    chkStep2_Excel_Spaltengitter =
        new QCheckBox(QStringLiteral("Spaltengitter drucken"), fraStep2_Excel_DruckOptionen);
    named(chkStep2_Excel_Spaltengitter, "chkStep2_Excel_Spaltengitter");
    chkStep2_Excel_Zeilengitter =
        new QCheckBox(QStringLiteral("Zeilengitter drucken"), fraStep2_Excel_DruckOptionen);
    named(chkStep2_Excel_Zeilengitter, "chkStep2_Excel_Zeilengitter");
    chkStep2_Excel_Einfaerben =
        new QCheckBox(QStringLiteral("Zeilen abwechselnd einfärben"), fraStep2_Excel_DruckOptionen);
    named(chkStep2_Excel_Einfaerben, "chkStep2_Excel_Einfärben");
    chkStep2_Excel_Seitenzahlen =
        new QCheckBox(QStringLiteral("Seitenzahlen drucken"), fraStep2_Excel_DruckOptionen);
    named(chkStep2_Excel_Seitenzahlen, "chkStep2_Excel_Seitenzahlen");
    {
        auto *l = new QVBoxLayout(fraStep2_Excel_DruckOptionen);
        l->addWidget(chkStep2_Excel_Ueberschrift);
        auto *row = new QHBoxLayout;
        row->addSpacing(20);
        row->addWidget(txtStep2_Excel_Ueberschrift, 1);
        l->addLayout(row);
        l->addWidget(chkStep2_Excel_Spaltengitter);
        l->addWidget(chkStep2_Excel_Zeilengitter);
        l->addWidget(chkStep2_Excel_Einfaerben);
        l->addWidget(chkStep2_Excel_Seitenzahlen);
    }
    lblStep2_Excel_Ausrichtung =
        new QGroupBox(QStringLiteral("Seitenausrichtung:"), fraStep2_Excel);
    named(lblStep2_Excel_Ausrichtung, "lblStep2_Excel_Ausrichtung");
    optStep2_Excel_Hochformat =
        new QRadioButton(QStringLiteral("Hochformat"), lblStep2_Excel_Ausrichtung);
    named(optStep2_Excel_Hochformat, "optStep2_Excel_Hochformat");
    // Portrait remains selected if the stored orientation is neither 0 nor 1.
    optStep2_Excel_Hochformat->setChecked(true);
    optStep2_Excel_Querformat =
        new QRadioButton(QStringLiteral("Querformat"), lblStep2_Excel_Ausrichtung);
    named(optStep2_Excel_Querformat, "optStep2_Excel_Querformat");
    {
        auto *l = new QVBoxLayout(lblStep2_Excel_Ausrichtung);
        l->addWidget(optStep2_Excel_Hochformat);
        l->addWidget(optStep2_Excel_Querformat);
    }
    fraStep2_Excel_Optionen = new QGroupBox(QStringLiteral("Weitere Optionen:"), fraStep2_Excel);
    named(fraStep2_Excel_Optionen, "fraStep2_Excel_Optionen");
    lblStep2_Excel_Laufzeit =
        new QLabel(QStringLiteral("Format der Laufzeit wählen:"), fraStep2_Excel_Optionen);
    named(lblStep2_Excel_Laufzeit, "lblStep2_Excel_Laufzeit");
    optStep2_Excel_LaufzeitSek = new QRadioButton(
        QStringLiteral("Laufzeit in Sekunden ausgeben (226 Sek.)"), fraStep2_Excel_Optionen);
    named(optStep2_Excel_LaufzeitSek, "optStep2_Excel_LaufzeitSek");
    optStep2_Excel_LaufzeitMin =
        new QRadioButton(QStringLiteral("Laufzeit in Minuten und Sekunden ausgeben (3:46 Min.)"),
                         fraStep2_Excel_Optionen);
    named(optStep2_Excel_LaufzeitMin, "optStep2_Excel_LaufzeitMin");
    optStep2_Excel_LaufzeitMin->setChecked(true);
    {
        auto *l = new QVBoxLayout(fraStep2_Excel_Optionen);
        l->addWidget(lblStep2_Excel_Laufzeit);
        l->addWidget(optStep2_Excel_LaufzeitSek);
        l->addWidget(optStep2_Excel_LaufzeitMin);
    }
    {
        auto *l = new QVBoxLayout(fraStep2_Excel);
        l->addWidget(fraStep2_Excel_DruckOptionen);
        l->addWidget(lblStep2_Excel_Ausrichtung);
        l->addWidget(fraStep2_Excel_Optionen);
        l->addLayout(StepPage::buttonRow(cmdAbbrechen[0], cmdStep2_Weiter[0]));
    }

    // Step 3.
    fraStep3 = new QGroupBox(QStringLiteral("Tipps:"), this);
    named(fraStep3, "fraStep3");
    lblStep3_Tipp = new QLabel(
        QStringLiteral("Tavlin druckt jetzt die gewünschten Daten in dem gewählten Format.\\n"
                       "Sofern vom aktuellen Druckformat unterstützt, können Sie die Spalten, "
                       "welche Sie drucken wollen und deren Sortierung festlegen.\\nAnschließend "
                       "werden alle Daten für den Druck vorbereitet und in einer Vorschau "
                       "angezeigt."),
        fraStep3);
    named(lblStep3_Tipp, "lblStep3_Tipp");
    lblStep3_Tipp->setWordWrap(true);
    cmdStep3_Fertigstellen = new QPushButton(QStringLiteral("&Fertigstellen"), fraStep3);
    named(cmdStep3_Fertigstellen, "cmdStep3_Fertigstellen");
    {
        auto *l = new QVBoxLayout(fraStep3);
        l->addWidget(lblStep3_Tipp);
        l->addStretch();
        l->addLayout(StepPage::buttonRow(cmdAbbrechen[2], cmdStep3_Fertigstellen));
    }
    StepPage::boldCaptions({fraStep1, fraStep2_LL, fraStep2_Excel, fraStep3});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ctlOrvane);
    layout->addWidget(fraStep1);
    layout->addWidget(fraStep2_LL);
    layout->addWidget(fraStep2_Excel);
    layout->addWidget(fraStep3);
    // Ties the window to the size hint of the layout. Hidden pages take no space in it, so the
    // window fits the visible step and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Step 1 is the only page left visible. showStep() keeps that rule from here on: one page at a
    // time.
    fraStep2_LL->hide();
    fraStep2_Excel->hide();
    fraStep3->hide();
    setMinimumWidth(420);

    connect(cmdStep1_Weiter, &QPushButton::clicked, this,
            &frmDruckAssistent::cmdStep1_Weiter_Click);
    connect(cmdStep3_Fertigstellen, &QPushButton::clicked, this,
            &frmDruckAssistent::cmdStep3_Fertigstellen_Click);
    connect(cmdStep2_LL_Sortierung, &QToolButton::clicked, this,
            &frmDruckAssistent::cmdStep2_LL_Sortierung_Click);
    // activated fires only for a choice made by the user, not for setCurrentIndex(). That is why
    // Form_Load() calls the handler by hand after selecting the stored template.
    connect(cboStep2_LL_Vorlage, &QComboBox::activated, this,
            &frmDruckAssistent::cboStep2_LL_Vorlage_Click);
    // clicked, too, stays silent when setChecked() is called from code, so code that changes the
    // box has to call the handler afterwards.
    connect(chkStep2_LL_DigitalCDList, &QCheckBox::clicked, this,
            &frmDruckAssistent::chkStep2_LL_DigitalCDList_Click);
    // toggled also fires for setChecked(), but only when the state really changes. Form_Load()
    // therefore sets the enabled state of the text field once more itself.
    connect(chkStep2_Excel_Ueberschrift, &QCheckBox::toggled, txtStep2_Excel_Ueberschrift,
            &QWidget::setEnabled);
}

// Dismisses a sort dialog that is still loaded, so that it does not outlive the wizard.
frmDruckAssistent::~frmDruckAssistent()
{
    if (frmSpaltensortierung *d = frmSpaltensortierung::loadedInstance())
        d->reject();
}

// Chooses the help page from the step on screen. Before the window is shown isVisible() is false
// for all pages, and the second half of the condition sends that case to the general page. Step 2
// and step 3 both follow the format chosen in step 1.
QString frmDruckAssistent::helpPage() const
{
    if (fraStep1->isVisible() ||
        (!fraStep2_LL->isVisible() && !fraStep2_Excel->isVisible() && !fraStep3->isVisible()))
        return QStringLiteral("Druck_Assistent.html");
    return optStep1_LL->isChecked() ? QStringLiteral("Druck_Assistent_Bericht.html")
                                    : QStringLiteral("Druck_Assistent_Excel.html");
}

// Sets the dialog up without showing it. The module must be stored before Form_Load(), which picks
// tables, templates and captions by it.
void frmDruckAssistent::prepare(const QString &strCallingModule, bool blnPrintOnlySelection,
                                qint32 intPrintOption)
{
    mstrCallingModule = strCallingModule;
    chkStep1_PrintOnlySelection->setChecked(blnPrintOnlySelection);
    Form_Load();
    // 0 means that the user chooses the format in step 1. With 1 (report) or 2 (table) the format
    // is preselected and step 1 is skipped by running its "Weiter" handler. Another value leaves
    // the selection alone but skips step 1 as well.
    if (intPrintOption != 0) {
        if (intPrintOption == 1)
            optStep1_LL->setChecked(true);
        else if (intPrintOption == 2)
            optStep1_Excel->setChecked(true);
        cmdStep1_Weiter_Click();
    }
}

// Fills the lists first and selects stored values afterwards, because a selection is looked up
// among the entries. Without a user object the lists are filled but the controls keep the defaults
// from the constructor.
void frmDruckAssistent::Form_Load()
{
    modTessaly::LoadForm(this);
    // The tip text contains a backslash followed by the letter n, not a line break. The
    // replacement runs after LoadForm() so that it works on the text the label has by then.
    lblStep3_Tipp->setText(
        lblStep3_Tipp->text().replace(QLatin1String("\\n"), QLatin1String("\n")));
    GetLLReports();
    // The sort list: the category's columns by display name.
    cboStep2_LL_Sortierung->clear();
    m_sortColumns.clear();
    {
        // The argument false keeps Qt from opening the connection here. If it is closed, exec()
        // fails and the failure is logged; the sort list then stays empty and the dialog still
        // opens.
        QSqlQuery q(QSqlDatabase::database(g_conUserDB, false));
        // The table name is made from one of three fixed words, for example tblAudioCols, so the
        // caller's module text never becomes part of the SQL. Any module that is neither Audio nor
        // Video uses the DVD archive table.
        if (q.exec(QStringLiteral("SELECT ID, SpalteShow FROM tbl%1Cols ORDER BY SpalteShow")
                       .arg(isModule(mstrCallingModule, "Audio") ? QStringLiteral("Audio")
                            : isModule(mstrCallingModule, "Video")
                                ? QStringLiteral("Video")
                                : QStringLiteral("DVDArchiv")))) {
            // m_sortColumns is more than the content of the list box: buildStatement() later
            // accepts only sort columns that occur in it.
            while (q.next())
                m_sortColumns << q.value(1).toString();
        } else {
            logFailure(q.lastError().text(), QStringLiteral("Sub"), QStringLiteral("Form_Load"));
        }
    }
    cboStep2_LL_Sortierung->addItems(m_sortColumns);
    if (!g_objUser)
        return;
    const QString stored = PrintOut::storedTemplate(mstrCallingModule);
    // The settings keep the file name with its extension, the list shows it without. "Liste.LRPT"
    // has its last dot at position 5 and is looked up as "Liste". A name without a dot, or one no
    // longer in the folder, gives -1 and so no selection.
    const int dot = stored.lastIndexOf(QLatin1Char('.'));
    cboStep2_LL_Vorlage->setCurrentIndex(
        dot < 0 ? -1 : cboStep2_LL_Vorlage->findText(stored.left(dot), Qt::MatchFixedString));
    // Brings the CD list options in line with the template just selected, which raised no signal.
    cboStep2_LL_Vorlage_Click();
    chkStep2_LL_CDListe->setChecked(g_objUser->AudioOutputCDList());
    chkStep2_LL_DigitalCDList->setChecked(g_objUser->AudioOutputDigitalTracksCDList());
    // Needed a second time: the call inside the template handler ran before the stored state of
    // the box was set.
    chkStep2_LL_DigitalCDList_Click();
    txtStep2_LL_DigitalCDList->setText(
        QString::number(g_objUser->AudioOutputMinDigitalTracksPerAlbum()));
    const bool audio = isModule(mstrCallingModule, "Audio");
    const quint8 time = audio ? g_objUser->AudioOutputTimeFormat()
                        : isModule(mstrCallingModule, "Video")
                            ? g_objUser->VideoOutputTimeFormat()
                            : g_objUser->DVDArchivOutputTimeFormat();
    // The stored format is applied to both pages, so the two pairs of buttons start out alike.
    // Each pair sits in its own group box and can be changed separately after that.
    if (time == 0) {
        optStep2_LL_LaufzeitSek->setChecked(true);
        optStep2_Excel_LaufzeitSek->setChecked(true);
    } else if (time == 1) {
        optStep2_LL_LaufzeitMin->setChecked(true);
        optStep2_Excel_LaufzeitMin->setChecked(true);
    }
    const QString sort =
        ColumnSql::sortSetting(audio                                  ? QStringLiteral("Audio")
                               : isModule(mstrCallingModule, "Video") ? QStringLiteral("Video")
                                                                      : QStringLiteral("DVDArchiv"),
                               QStringLiteral("Druck"));
    // Only the first column of the stored sort is shown. "Jahr DESC, Album" is cut at the first
    // blank to "Jahr"; in "Interpret, Album" the cut leaves "Interpret," and the comma is removed.
    // If the column is not in the list, nothing is selected.
    cboStep2_LL_Sortierung->setCurrentIndex(cboStep2_LL_Sortierung->findText(
        sort.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(',')), Qt::MatchFixedString));
    chkStep2_Excel_Ueberschrift->setChecked(g_objUser->PrintExcelHeader());
    // Covers the case where the stored value equals the current one: toggled does not fire then,
    // and the field would keep its old enabled state.
    txtStep2_Excel_Ueberschrift->setEnabled(chkStep2_Excel_Ueberschrift->isChecked());
    if (!g_objUser->PrintExcelHeaderText().isEmpty())
        txtStep2_Excel_Ueberschrift->setText(g_objUser->PrintExcelHeaderText());
    chkStep2_Excel_Spaltengitter->setChecked(g_objUser->PrintExcelColBorder());
    chkStep2_Excel_Zeilengitter->setChecked(g_objUser->PrintExcelRowBorder());
    chkStep2_Excel_Einfaerben->setChecked(g_objUser->PrintExcelRowHighlighting());
    chkStep2_Excel_Seitenzahlen->setChecked(g_objUser->PrintExcelPrintPageNo());
    if (g_objUser->PrintExcelOrientation() == 0)
        optStep2_Excel_Hochformat->setChecked(true);
    else if (g_objUser->PrintExcelOrientation() == 1)
        optStep2_Excel_Querformat->setChecked(true);
    // The same stored value has a different unit per module. For songs 0 prints seconds and 1
    // prints minutes with seconds, 226 being 3 * 60 + 46. For films 0 prints minutes and 1 prints
    // hours with minutes, 112 being 60 + 52.
    if (audio) {
        optStep2_LL_LaufzeitSek->setText(
            GetString(84, QStringLiteral("Laufzeit in Sekunden ausgeben (226 Sek.)")));
        optStep2_LL_LaufzeitMin->setText(
            GetString(85, QStringLiteral("Laufzeit in Minuten und Sekunden ausgeben (3:46 Min.)")));
    } else {
        optStep2_LL_LaufzeitSek->setText(
            GetString(86, QStringLiteral("Laufzeit in Minuten ausgeben (112 Min.)")));
        optStep2_LL_LaufzeitMin->setText(
            GetString(87, QStringLiteral("Laufzeit in Stunden und Minuten ausgeben (1:52 Std.)")));
    }
    // Copied from the report page so that both pages show the same wording for the module.
    optStep2_Excel_LaufzeitSek->setText(optStep2_LL_LaufzeitSek->text());
    optStep2_Excel_LaufzeitMin->setText(optStep2_LL_LaufzeitMin->text());
}

// Rebuilds the template list from the module's folder. A folder that cannot be read is logged and
// does not stop the dialog. Clearing the box also drops the selection, so the stored template has
// to be selected after this call.
void frmDruckAssistent::GetLLReports()
{
    cboStep2_LL_Vorlage->clear();
    QList<ReportTemplates::Entry> entries;
    if (!ReportTemplates::list(PrintOut::templateFolder(mstrCallingModule), entries))
        logFailure(QStringLiteral("The template folder cannot be read: ") +
                       PrintOut::templateFolder(mstrCallingModule),
                   QStringLiteral("Sub"), QStringLiteral("GetLLReports"));
    // The kind travels along as item data because the shown name has no extension; storeSettings()
    // needs it to put the right one back.
    for (const ReportTemplates::Entry &e : entries)
        cboStep2_LL_Vorlage->addItem(e.name, e.kind);
}

// Recomputes whether the selected template prints a CD list and enables the options that only make
// sense for one. With no selection the flag is false, whatever the name test says.
void frmDruckAssistent::cboStep2_LL_Vorlage_Click()
{
    mblnIsCDListTemplate = PrintOut::isCDListName(cboStep2_LL_Vorlage->currentText()) &&
                           cboStep2_LL_Vorlage->currentIndex() >= 0;
    chkStep2_LL_CDListe->setEnabled(mblnIsCDListTemplate);
    chkStep2_LL_DigitalCDList->setEnabled(mblnIsCDListTemplate);
    chkStep2_LL_DigitalCDList_Click();
}

// The minimum number of songs can be edited only if the digital option is ticked and the template
// is a CD list. Both handlers end here, so the field is right whichever of the two changed.
void frmDruckAssistent::chkStep2_LL_DigitalCDList_Click()
{
    txtStep2_LL_DigitalCDList->setEnabled(chkStep2_LL_DigitalCDList->isChecked() &&
                                          mblnIsCDListTemplate);
}

// Shows the given page and hides the other three. The size is adjusted after the switch, as it
// depends on which page is visible.
void frmDruckAssistent::showStep(QWidget *frame)
{
    for (QWidget *w : {static_cast<QWidget *>(fraStep1), static_cast<QWidget *>(fraStep2_LL),
                       static_cast<QWidget *>(fraStep2_Excel), static_cast<QWidget *>(fraStep3)})
        w->setVisible(w == frame);
    adjustSize();
    // A page taller than the last grows the window downwards, past the
    // bottom of a small screen.
    if (isVisible())
        ScreenFit::keepOnScreen(this);
}

// Opens the settings page for the chosen format and puts the focus on that page's own "Weiter"
// button. The CD options are shown for Audio only.
void frmDruckAssistent::cmdStep1_Weiter_Click()
{
    if (optStep1_LL->isChecked()) {
        fraStep2_LL_PrintOptionen->setVisible(isModule(mstrCallingModule, "Audio"));
        showStep(fraStep2_LL);
        cmdStep2_Weiter[1]->setFocus();
    } else {
        showStep(fraStep2_Excel);
        cmdStep2_Weiter[0]->setFocus();
    }
}

// Checks the report page, then moves on to step 3. The index tells which page the click came from
// and matters only for the check; the print kind itself is read from the buttons of step 1.
void frmDruckAssistent::cmdStep2_Weiter_Click(int index)
{
    // A CD list prints whole albums, taken from CDs, digital data or both. With neither box ticked
    // nothing would be left to print, so the user stays on the page. This also means that a
    // finished Audio CD list print has at least one box ticked.
    if (index == 1 && isModule(mstrCallingModule, "Audio") &&
        PrintOut::isCDListName(cboStep2_LL_Vorlage->currentText()) &&
        cboStep2_LL_Vorlage->currentIndex() >= 0 && !chkStep2_LL_CDListe->isChecked() &&
        !chkStep2_LL_DigitalCDList->isChecked()) {
        Services::messages().show(
            GetString(88, QStringLiteral("Sie haben als Druckvorlage eine CD-Liste gewählt.")) +
                QLatin1Char('\n') +
                GetString(89, QStringLiteral("Diese druckt nur vollständige Alben "
                                             "(Audio-CDs/digitale Alben).")) +
                QStringLiteral("\n\n") +
                GetString(90, QStringLiteral("Um den Albendruck auszuführen, müssen Sie min. eine "
                                             "der entsprechenden Druck-Optionen aktivieren!")),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        return;
    }
    // The choices are frozen here, 1 for report and 2 for table. Both storeSettings() and Init()
    // work with these members and do not read the step 1 controls again.
    mblnPrintOnlySelection = chkStep1_PrintOnlySelection->isChecked();
    mintPrintOption = optStep1_LL->isChecked() ? 1 : 2;
    showStep(fraStep3);
    cmdStep3_Fertigstellen->setFocus();
}

// The flag has to be set before accept(), because accept() runs done(), which reads it to decide
// whether to save.
void frmDruckAssistent::cmdStep3_Fertigstellen_Click()
{
    mblnFinished = true;
    accept();
}

// accept() and reject() both end here, which makes it the one place for saving. Settings are
// written before exec() returns, since Init() reads the template and the sort back right after
// that. A cancelled run changes no settings.
void frmDruckAssistent::done(int result)
{
    if (mblnFinished)
        storeSettings();
    QDialog::done(result);
}

// Opens the sort dialog for several columns. primary goes in as the column selected now and is
// read again afterwards to update the list box; a name that is not in the list clears the
// selection. On failure the error is logged and the selection stays.
void frmDruckAssistent::cmdStep2_LL_Sortierung_Click()
{
    QString primary = cboStep2_LL_Sortierung->currentText();
    ErrPair err;
    const QString function =
        optStep1_LL->isChecked() ? QStringLiteral("Bericht") : QStringLiteral("Excel");
    bool ok = false;
    if (sortDialog()) {
        ok = sortDialog()(this, mstrCallingModule, function, primary, err);
    } else {
        frmSpaltensortierung dialog(this);
        ok = dialog.Init(mstrCallingModule, QStringLiteral("Druck"), function, primary, nullptr,
                         err);
    }
    if (!ok) {
        Krondel::logError(err.lngErrNo, err.strErrDescr, FormName, QStringLiteral("Sub"),
                          QStringLiteral("cmdStep2_LL_Sortierung_Click"));
        return;
    }
    cboStep2_LL_Sortierung->setCurrentIndex(
        cboStep2_LL_Sortierung->findText(primary, Qt::MatchFixedString));
}

// Puts column c in first place of the stored sort s and keeps the direction and the further
// levels. For example "Interpret DESC, Jahr ASC" with "Album" becomes "Album DESC, Jahr ASC". An
// empty s gives just c; an empty c matches at position 0, so s comes back unchanged.
QString frmDruckAssistent::mergeSort(const QString &s, const QString &c)
{
    if (s.isEmpty())
        return c;
    if (s.indexOf(c, 0, Qt::CaseInsensitive) == 0)
        return s;
    const QString first = s.section(QLatin1Char(' '), 0, 0);
    QString out = s;
    const qsizetype at = out.indexOf(first, 0, Qt::CaseInsensitive);
    out.replace(at, first.size(), c);
    return out;
}

// Writes only the settings of the page that was used: option 1 saves the report page, option 2 the
// table page. Values of the other page, even if changed before, are not stored.
void frmDruckAssistent::storeSettings()
{
    if (!g_objUser)
        return;
    const bool audio = isModule(mstrCallingModule, "Audio");
    const bool video = isModule(mstrCallingModule, "Video");
    // Each module has its own time format, where 0 and 1 stand for the first and second button of
    // the pair.
    auto setTime = [&](quint8 v) {
        if (audio)
            g_objUser->setAudioOutputTimeFormat(v);
        else if (video)
            g_objUser->setVideoOutputTimeFormat(v);
        else
            g_objUser->setDVDArchivOutputTimeFormat(v);
    };
    if (mintPrintOption == 1) {
        QString name;
        // Puts back the extension that the list does not show: kind 0 gives ".LRPT", any other
        // kind ".DRPT". Without a selection an empty name is stored.
        if (cboStep2_LL_Vorlage->currentIndex() >= 0)
            name = cboStep2_LL_Vorlage->currentText() +
                   (cboStep2_LL_Vorlage->currentData().toInt() == 0 ? QStringLiteral(".LRPT")
                                                                    : QStringLiteral(".DRPT"));
        if (audio)
            g_objUser->setPrintLLTemplateAudio(name);
        else if (video)
            g_objUser->setPrintLLTemplateVideo(name);
        else
            g_objUser->setPrintLLTemplateDVDArchiv(name);
        // For the other modules the CD options are hidden, so this writes back the ticks that
        // Form_Load() had set.
        g_objUser->setAudioOutputCDList(chkStep2_LL_CDListe->isChecked());
        g_objUser->setAudioOutputDigitalTracksCDList(chkStep2_LL_DigitalCDList->isChecked());
        bool ok = false;
        const int min = txtStep2_LL_DigitalCDList->text().trimmed().toInt(&ok);
        // The setting is a quint8, so the cast is reached only for 0 to 255. An empty field, text
        // or "-5" fails the test and the stored minimum stays as it was.
        if (ok && min >= 0 && min <= 255)
            g_objUser->setAudioOutputMinDigitalTracksPerAlbum(quint8(min));
        setTime(optStep2_LL_LaufzeitSek->isChecked() ? 0 : 1);
        const QString category = audio   ? QStringLiteral("Audio")
                                 : video ? QStringLiteral("Video")
                                         : QStringLiteral("DVDArchiv");
        // Merged, not overwritten: the list box knows just the first column, while the stored sort
        // may hold further levels set in the sort dialog.
        ColumnSql::setSortSetting(
            category, QStringLiteral("Druck"),
            mergeSort(ColumnSql::sortSetting(category, QStringLiteral("Druck")),
                      cboStep2_LL_Sortierung->currentText()));
    } else if (mintPrintOption == 2) {
        g_objUser->setPrintExcelHeader(chkStep2_Excel_Ueberschrift->isChecked());
        g_objUser->setPrintExcelHeaderText(txtStep2_Excel_Ueberschrift->text());
        g_objUser->setPrintExcelColBorder(chkStep2_Excel_Spaltengitter->isChecked());
        g_objUser->setPrintExcelRowBorder(chkStep2_Excel_Zeilengitter->isChecked());
        g_objUser->setPrintExcelRowHighlighting(chkStep2_Excel_Einfaerben->isChecked());
        g_objUser->setPrintExcelPrintPageNo(chkStep2_Excel_Seitenzahlen->isChecked());
        g_objUser->setPrintExcelOrientation(optStep2_Excel_Querformat->isChecked() ? 1 : 0);
        setTime(optStep2_Excel_LaufzeitSek->isChecked() ? 0 : 1);
    }
}

// Turns the stored sort into the ORDER BY list. Columns missing from known are dropped, so a sort
// that names a column no longer present does not break the query. With known "Jahr" and "Album",
// the levels Jahr DESC, Land and Album leave "Jahr DESC, Album".
QString frmDruckAssistent::orderBy(const QString &module, const QString &sort,
                                   const QStringList &known, bool cdList)
{
    const bool audio = isModule(module, "Audio");
    const QString artist = VirtualColumnName(QStringLiteral("Interpret"), QStringLiteral("Audio"));
    QStringList kept;
    // The level is a copy on purpose, since its column name may be changed below.
    for (ColumnSql::SortLevel level : ColumnSql::parseSortText(sort)) {
        const bool isKnown = std::any_of(known.cbegin(), known.cend(), [&](const QString &k) {
            return k.compare(level.column, Qt::CaseInsensitive) == 0;
        });
        if (!isKnown)
            continue;
        // In the CD list the artist is sorted under its column name with an "x" appended. This
        // must follow the check against known, which compares the name as written in the sort.
        if (cdList && level.column.compare(artist, Qt::CaseInsensitive) == 0)
            level.column = artist + QLatin1Char('x');
        // A missing direction stays missing and leaves the order to SQL; anything given that is
        // not DESC counts as ASC.
        const QString dir = level.direction.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral(" DESC")
                            : level.direction.isEmpty() ? QString()
                                                        : QStringLiteral(" ASC");
        kept << level.column + dir;
    }
    // Without a usable sort the entries go by their title.
    if (kept.isEmpty())
        return ColumnSql::quoted(titleColumn(module));
    return ColumnSql::orderByOf(kept.join(QStringLiteral(", ")), audio);
}

// Builds the statement from the saved settings, not from the controls, so it belongs after done().
// It also needs m_sortColumns from Form_Load(): if that list is empty, all sort levels are dropped
// and the title decides the order.
QString frmDruckAssistent::buildStatement(ErrPair &err) const
{
    Q_UNUSED(err)
    const bool audio = isModule(mstrCallingModule, "Audio");
    // Normalises the module name, because the key becomes part of the table name below, as in
    // "AudioMain".
    const QString key = audio                                  ? QStringLiteral("Audio")
                        : isModule(mstrCallingModule, "Video") ? QStringLiteral("Video")
                                                               : QStringLiteral("DVDArchiv");
    const QString sort = ColumnSql::sortSetting(key, QStringLiteral("Druck"));
    const QString title = ColumnSql::quoted(titleColumn(key));
    if (audio && mintPrintOption == 1 && PrintOut::isCDListName(PrintOut::storedTemplate(key))) {
        const QString album =
            ColumnSql::quoted(VirtualColumnName(QStringLiteral("Album"), QStringLiteral("Audio")));
        // The album column is given the alias of the title column, so the result has the same two
        // columns, ID and title, as the plain statement below.
        return QStringLiteral("SELECT ID, ") + album + QStringLiteral(" AS ") + title +
               QStringLiteral(" FROM ") + qryCDListe(0, -1) + QStringLiteral(" ORDER BY ") +
               orderBy(key, sort, m_sortColumns, true);
    }
    return QStringLiteral("SELECT ID, ") + title + QStringLiteral(" FROM ") + key +
           QStringLiteral("Main ORDER BY ") + orderBy(key, sort, m_sortColumns, false);
}

// Runs the whole wizard and blocks until it closes. Returns false after a cancel and leaves
// strSQLQuery untouched then. The two other references are input and output: they preset the
// dialog and are overwritten even if the user cancels.
bool frmDruckAssistent::Init(const QString &strCallingModule, bool &blnPrintOnlySelection,
                             qint32 &intPrintOption, QString &strSQLQuery)
{
    prepare(strCallingModule, blnPrintOnlySelection, intPrintOption);
    exec();
    blnPrintOnlySelection = mblnPrintOnlySelection;
    intPrintOption = mintPrintOption;
    if (!mblnFinished)
        return false;
    ErrPair err;
    strSQLQuery = buildStatement(err);
    const bool audio = isModule(mstrCallingModule, "Audio");
    // Only a note for the user: a CD list is selected by album, so a filter on song fields can
    // give unexpected results. The print goes on after it.
    if (audio && mintPrintOption == 1 &&
        PrintOut::isCDListName(PrintOut::storedTemplate(QStringLiteral("Audio"))) &&
        mblnPrintOnlySelection) {
        Services::messages().show(
            GetString(81, QStringLiteral("Beim Druck von CD-Listen wird die Auswahl \"Nur aktuelle "
                                         "Ansicht / Auswahl berücksichtigen\" nur für Filter "
                                         "folgender Felder unterstützt: ")) +
                GetString(82, QStringLiteral("Interpret, Album, Genre, Jahr, CD-Nr, Medium")) +
                QStringLiteral("\n\n") +
                GetString(83, QStringLiteral("Sollten andere, songspezifische Felder im aktuellen "
                                             "Filter vorhanden sein, kann dies zu unerwünschten "
                                             "Resultaten führen!")),
            MessageService::Icon::Information);
    }
    if (mintPrintOption == 2) {
        const bool myDVDs = isModule(mstrCallingModule, "DVDArchiv");
        // Works on a copy, so that strSQLQuery keeps the plain statement if the column choice
        // fails.
        QString statement = strSQLQuery;
        ErrPair choiceErr;
        bool ok = false;
        if (columnChoice()) {
            ok = columnChoice()(this, mstrCallingModule, myDVDs, statement, choiceErr);
        } else {
            frmSpaltenauswahl dialog(this);
            ok = dialog.Init(mstrCallingModule, QStringLiteral("Druck"), QStringLiteral("Excel"),
                             choiceErr, myDVDs);
            if (ok) {
                // The result of exec() is not looked at: however the chooser is closed, the
                // statement is then created from it.
                dialog.exec();
                // The second Init() reports into an ErrPair of its own, which keeps choiceErr for
                // the call whose failure is logged below.
                ErrPair again;
                dialog.Init(mstrCallingModule, QStringLiteral("Druck"), QStringLiteral("Excel"),
                            again, myDVDs);
                Services::events().processEvents();
                ok = dialog.CreateSQLStatement(statement, choiceErr, myDVDs);
            }
        }
        // A failed column choice does not cancel the print. It is logged, the caller gets the
        // statement from buildStatement(), and Init() still returns true.
        if (ok)
            strSQLQuery = statement;
        else
            Krondel::logError(choiceErr.lngErrNo, choiceErr.strErrDescr, FormName,
                              QStringLiteral("Function"), QStringLiteral("Init"));
    }
    return true;
}

// Handles F1, Enter and Escape itself and returns without calling QDialog, whose own handling
// would press a default button on Enter and close the dialog on Escape.
void frmDruckAssistent::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(helpPage(), FormName, QStringLiteral("Form_KeyUp"), this);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter does the same as the forward button of the visible page. If neither step 1 nor
        // step 3 is showing it must be step 2, where the format gives the button index: 1 for the
        // report, 0 for the table.
        if (fraStep1->isVisible())
            cmdStep1_Weiter_Click();
        else if (fraStep3->isVisible())
            cmdStep3_Fertigstellen_Click();
        else
            cmdStep2_Weiter_Click(optStep1_LL->isChecked() ? 1 : 0);
        return;
    }
    // Escape is swallowed, so a stray key press does not throw the entries away. Leaving the
    // wizard early takes "Abbrechen" or the close button.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
