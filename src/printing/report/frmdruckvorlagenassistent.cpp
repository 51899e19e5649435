/*
 * Builds and runs a modal wizard whose pages share one layout, where the visible page is the
 * current step. prepare stores the module and lists its templates, and the Weiter buttons lead
 * from step 1 through one of two step 2 pages to the tips page. Leaving step 2 settles
 * mstrTemplateFileName and, for a new or copied template, records in m_pending and m_pendingSource
 * what has to be written. Finish carries that out through writePending and then closes the dialog.
 * prepare must run before any step, since the template folder is derived from the module name.
 */
#include "printing/report/frmdruckvorlagenassistent.h"
#include "platform/boundedread.h"

#include "common/boundedtext.h"
#include "controls/ctlorvane.h"
#include "controls/dialogheader.h"
#include "controls/steppage.h"
#include "platform/services.h"
#include "platform/writefailure.h"
#include "printing/report/printout.h"
#include "printing/report/reporttemplates.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStyle>
#include <QVBoxLayout>
#include <cerrno>

namespace {

// Serves both as the object name and as the source given in error log entries and help calls.
const QString FormName = QStringLiteral("frmDruckvorlagenAssistent");

// Shows two paragraphs in one information box. first and second are text numbers, each passed to
// GetString together with its German wording.
void message(QWidget *parent, int first, const char *firstText, int second, const char *secondText)
{
    Services::messages().show(GetString(first, QString::fromUtf8(firstText)) +
                                  QStringLiteral("\n\n") +
                                  GetString(second, QString::fromUtf8(secondText)),
                              MessageService::Icon::Information, MessageService::Buttons::Ok,
                              MessageService::defaultTitle(), parent);
}

} // namespace

// Creates all pages at once, so later steps just switch visibility. The template list stays empty
// until prepare is called, because the module is not known here.
frmDruckvorlagenAssistent::frmDruckvorlagenAssistent(QWidget *parent) : QDialog(parent)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Druckvorlagen-Assistent"));
    // This replaces the whole flag set, so the title bar gets just the hints named here.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ctlOrvane = dialogHeader(
        this, QStringLiteral("Druckvorlagen-Assistent"),
        QStringLiteral(
            "Unterstützt Sie beim Anlegen und Bearbeiten von Druckenvorlagen für die Berichte."));
    ctlOrvane->setFormLogo32Px(style()->standardPixmap(QStyle::SP_FileDialogContentsView));
    // Names are read as UTF-8 because one of them, fraStep2_Neu_BenötigteDaten, holds an umlaut
    // that the C++ member spells as oe.
    auto named = [](QWidget *w, const char *name) { w->setObjectName(QString::fromUtf8(name)); };
    // The index does not follow the step order: 1 belongs to step 1, 3 to the new-template page, 0
    // to the edit page and 2 to the tips page.
    StepPage::indexedButtons(cmdAbbrechen, this, QStringLiteral("&Abbrechen"), "cmdAbbrechen");
    for (QPushButton *cancel : cmdAbbrechen)
        connect(cancel, &QPushButton::clicked, this,
                &frmDruckvorlagenAssistent::cmdAbbrechen_Click);
    // Index 0 is the edit page and 1 the new-template page. cmdStep2_Weiter_Click picks its branch
    // by this number, so a button placed on the other page would check the wrong inputs.
    StepPage::indexedButtons(cmdStep2_Weiter, this, QStringLiteral("&Weiter"), "cmdStep2_Weiter");
    for (int i = 0; i < 2; ++i)
        connect(cmdStep2_Weiter[i], &QPushButton::clicked, this,
                [this, i] { cmdStep2_Weiter_Click(i); });

    fraStep1 = new QGroupBox(QStringLiteral("Was wollen Sie tun:"), this);
    named(fraStep1, "fraStep1");
    optStep1_Neu =
        new QRadioButton(QStringLiteral("Neue Druckvorlage erstellen und bearbeiten"), fraStep1);
    named(optStep1_Neu, "optStep1_Neu");
    // One option has to be checked from the start, since step 1 takes "not new" to mean "edit".
    optStep1_Neu->setChecked(true);
    optStep1_Bearbeiten = new QRadioButton(
        QStringLiteral("Bestehende Druckvorlage wählen (kopieren) und bearbeiten"), fraStep1);
    named(optStep1_Bearbeiten, "optStep1_Bearbeiten");
    cmdStep1_Weiter = new QPushButton(QStringLiteral("&Weiter"), fraStep1);
    named(cmdStep1_Weiter, "cmdStep1_Weiter");
    {
        auto *l = new QVBoxLayout(fraStep1);
        l->addWidget(optStep1_Neu);
        l->addWidget(optStep1_Bearbeiten);
        l->addStretch();
        l->addLayout(StepPage::buttonRow(cmdAbbrechen[1], cmdStep1_Weiter));
    }

    fraStep2_Neu = new QGroupBox(QStringLiteral("Einstellungen:"), this);
    named(fraStep2_Neu, "fraStep2_Neu");
    fraStep2_Neu_Berichttyp = new QGroupBox(QStringLiteral("Berichtart:"), fraStep2_Neu);
    named(fraStep2_Neu_Berichttyp, "fraStep2_Neu_Berichttyp");
    optStep2_Neu_BerichtTypListe =
        new QRadioButton(QStringLiteral("Listenbericht - einfach zu erstellende Listenberichte"),
                         fraStep2_Neu_Berichttyp);
    named(optStep2_Neu_BerichtTypListe, "optStep2_Neu_BerichtTypListe");
    optStep2_Neu_BerichtTypListe->setChecked(true);
    optStep2_Neu_BerichtTypDetail = new QRadioButton(
        QStringLiteral("Detailbericht - ermöglicht beliebig detaillierte Berichte"),
        fraStep2_Neu_Berichttyp);
    named(optStep2_Neu_BerichtTypDetail, "optStep2_Neu_BerichtTypDetail");
    {
        auto *l = new QVBoxLayout(fraStep2_Neu_Berichttyp);
        l->addWidget(optStep2_Neu_BerichtTypListe);
        l->addWidget(optStep2_Neu_BerichtTypDetail);
    }
    fraStep2_Neu_BenoetigteDaten = new QGroupBox(QStringLiteral("Benötigte Daten:"), fraStep2_Neu);
    named(fraStep2_Neu_BenoetigteDaten, "fraStep2_Neu_BenötigteDaten");
    lblStep2_BerichtName = new QLabel(QStringLiteral("Berichtname:"), fraStep2_Neu_BenoetigteDaten);
    named(lblStep2_BerichtName, "lblStep2_BerichtName");
    txtStep2_Neu_BerichtName = new QLineEdit(fraStep2_Neu_BenoetigteDaten);
    named(txtStep2_Neu_BerichtName, "txtStep2_Neu_BerichtName");
    // The bound covers the bare name; the extension is appended later in cmdStep2_Weiter_Click.
    // The copy name below gets the same bound.
    BoundedText::limit(txtStep2_Neu_BerichtName, 50);
    lblStep2_BerichtName->setBuddy(txtStep2_Neu_BerichtName);
    {
        auto *l = new QHBoxLayout(fraStep2_Neu_BenoetigteDaten);
        l->addWidget(lblStep2_BerichtName);
        l->addWidget(txtStep2_Neu_BerichtName, 1);
    }
    {
        auto *l = new QVBoxLayout(fraStep2_Neu);
        l->addWidget(fraStep2_Neu_Berichttyp);
        l->addWidget(fraStep2_Neu_BenoetigteDaten);
        l->addLayout(StepPage::buttonRow(cmdAbbrechen[3], cmdStep2_Weiter[1]));
    }

    fraStep2_Bearbeiten = new QGroupBox(QStringLiteral("Einstellungen:"), this);
    named(fraStep2_Bearbeiten, "fraStep2_Bearbeiten");
    fraStep2_Bearbeiten_Druckvorlage =
        new QGroupBox(QStringLiteral("Druckvorlage:"), fraStep2_Bearbeiten);
    named(fraStep2_Bearbeiten_Druckvorlage, "fraStep2_Bearbeiten_Druckvorlage");
    lblStep2_Bearbeiten_Vorlage = new QLabel(QStringLiteral("Bestehendes Druckdesign auswählen:"),
                                             fraStep2_Bearbeiten_Druckvorlage);
    named(lblStep2_Bearbeiten_Vorlage, "lblStep2_Bearbeiten_Vorlage");
    cboStep2_Bearbeiten_Vorlage = new QComboBox(fraStep2_Bearbeiten_Druckvorlage);
    named(cboStep2_Bearbeiten_Vorlage, "cboStep2_Bearbeiten_Vorlage");
    {
        auto *l = new QVBoxLayout(fraStep2_Bearbeiten_Druckvorlage);
        l->addWidget(lblStep2_Bearbeiten_Vorlage);
        l->addWidget(cboStep2_Bearbeiten_Vorlage);
    }
    fraStep2_Bearbeiten_Optionen =
        new QGroupBox(QStringLiteral("Weitere Optionen:"), fraStep2_Bearbeiten);
    named(fraStep2_Bearbeiten_Optionen, "fraStep2_Bearbeiten_Optionen");
    // Starts unchecked, so by default the chosen template itself is edited and no file is written.
    chkStep2_Bearbeiten_KopieErzeugen =
        new QCheckBox(QStringLiteral("Kopie der Druckvorlage erstellen und bearbeiten"),
                      fraStep2_Bearbeiten_Optionen);
    named(chkStep2_Bearbeiten_KopieErzeugen, "chkStep2_Bearbeiten_KopieErzeugen");
    lblStep2_Bearbeiten_KopieName =
        new QLabel(QStringLiteral("Berichtname:"), fraStep2_Bearbeiten_Optionen);
    named(lblStep2_Bearbeiten_KopieName, "lblStep2_Bearbeiten_KopieName");
    txtStep2_Bearbeiten_KopieName = new QLineEdit(fraStep2_Bearbeiten_Optionen);
    named(txtStep2_Bearbeiten_KopieName, "txtStep2_Bearbeiten_KopieName");
    BoundedText::limit(txtStep2_Bearbeiten_KopieName, 50);
    // toggled is emitted on a change only, so the disabled state that matches the unchecked box
    // has to be set by hand.
    txtStep2_Bearbeiten_KopieName->setEnabled(false);
    lblStep2_Bearbeiten_KopieName->setBuddy(txtStep2_Bearbeiten_KopieName);
    {
        auto *l = new QVBoxLayout(fraStep2_Bearbeiten_Optionen);
        l->addWidget(chkStep2_Bearbeiten_KopieErzeugen);
        auto *row = new QHBoxLayout;
        row->addWidget(lblStep2_Bearbeiten_KopieName);
        row->addWidget(txtStep2_Bearbeiten_KopieName, 1);
        l->addLayout(row);
    }
    {
        auto *l = new QVBoxLayout(fraStep2_Bearbeiten);
        l->addWidget(fraStep2_Bearbeiten_Druckvorlage);
        l->addWidget(fraStep2_Bearbeiten_Optionen);
        l->addLayout(StepPage::buttonRow(cmdAbbrechen[0], cmdStep2_Weiter[0]));
    }
    // The signal's bool goes straight into setEnabled, which keeps the name box usable exactly
    // while a copy is wanted.
    connect(chkStep2_Bearbeiten_KopieErzeugen, &QCheckBox::toggled, txtStep2_Bearbeiten_KopieName,
            &QWidget::setEnabled);

    fraStep3 = new QGroupBox(QStringLiteral("Tipps:"), this);
    named(fraStep3, "fraStep3");
    // The doubled backslashes put a literal backslash and n into the label. prepare turns these
    // pairs into real line breaks.
    lblStep3_Tipp = new QLabel(
        QStringLiteral(
            "Tavlin startet jetzt den Berichtdesigner, in welchem Sie per Assistent und "
            "übersichtlicher Oberfläche einfach Ihre Berichte erstellen oder bearbeiten "
            "können.\\nDetaillierte Beschreibungen zum Erstellen oder Bearbeiten von "
            "Berichten finden Sie in der Tavlin - Hilfe.\\n\\nBeachten Sie, dass der "
            "Berichtdesigner eine eigene Hilfe enthält, welche die allgemeine Arbeit mit "
            "dem Designer beschreibt."),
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
    StepPage::boldCaptions({fraStep1, fraStep2_Neu, fraStep2_Bearbeiten, fraStep3});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ctlOrvane);
    layout->addWidget(fraStep1);
    layout->addWidget(fraStep2_Neu);
    layout->addWidget(fraStep2_Bearbeiten);
    layout->addWidget(fraStep3);
    // The dialog keeps the size its layout asks for. Hidden pages take no room in a layout, so the
    // window shrinks or grows with the page shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // An explicit hide survives showing the dialog, so only step 1 appears at first. keyPressEvent
    // also relies on this, as it tells the step from the visible page.
    fraStep2_Neu->hide();
    fraStep2_Bearbeiten->hide();
    fraStep3->hide();
    setMinimumWidth(420);
    connect(cmdStep1_Weiter, &QPushButton::clicked, this,
            &frmDruckvorlagenAssistent::cmdStep1_Weiter_Click);
    connect(cmdStep3_Fertigstellen, &QPushButton::clicked, this,
            &frmDruckvorlagenAssistent::cmdStep3_Fertigstellen_Click);
}

// The result ends with a slash, so callers append a file name directly. It follows
// mstrCallingModule and is meaningful only after prepare.
QString frmDruckvorlagenAssistent::folder() const
{
    return PrintOut::templateFolder(mstrCallingModule);
}

// The module is stored first because GetLLReports reads the folder derived from it.
void frmDruckvorlagenAssistent::prepare(const QString &strCallingModule)
{
    mstrCallingModule = strCallingModule;
    modTessaly::LoadForm(this);
    // Done after LoadForm, so the conversion works on the text the label holds once the form is
    // loaded.
    lblStep3_Tipp->setText(
        lblStep3_Tipp->text().replace(QLatin1String("\\n"), QLatin1String("\n")));
    GetLLReports();
    // With no templates the index stays at -1, which cmdStep2_Weiter_Click checks before it uses
    // the selection.
    if (cboStep2_Bearbeiten_Vorlage->count() > 0)
        cboStep2_Bearbeiten_Vorlage->setCurrentIndex(0);
}

// exec blocks until the dialog closes. The file name is handed out even after a cancel, for
// example when the user got as far as step 3, so callers must go by the return value and not by a
// filled name.
bool frmDruckvorlagenAssistent::Init(const QString &strCallingModule, QString &strTemplateFileName)
{
    prepare(strCallingModule);
    exec();
    strTemplateFileName = mstrTemplateFileName;
    return mblnFinished;
}

// Clearing first keeps a second prepare from listing templates twice. An unreadable folder is
// logged but does not stop the wizard; a new template can still be chosen.
void frmDruckvorlagenAssistent::GetLLReports()
{
    cboStep2_Bearbeiten_Vorlage->clear();
    QList<ReportTemplates::Entry> entries;
    if (!ReportTemplates::list(folder(), entries))
        Krondel::logError(76, QStringLiteral("The template folder cannot be read: ") + folder(),
                          FormName, QStringLiteral("Sub"), QStringLiteral("GetLLReports"));
    // The kind travels as item data because the shown name has no extension. cmdStep2_Weiter_Click
    // rebuilds the file name from both: kind 0 gives a list report, any other value a detail
    // report.
    for (const ReportTemplates::Entry &e : entries)
        cboStep2_Bearbeiten_Vorlage->addItem(e.name, e.kind);
}

// Shows exactly one page and hides the other three. Keep all pages in this list, because
// keyPressEvent takes visibility as the wizard's state.
void frmDruckvorlagenAssistent::showStep(QWidget *frame)
{
    for (QWidget *w :
         {static_cast<QWidget *>(fraStep1), static_cast<QWidget *>(fraStep2_Neu),
          static_cast<QWidget *>(fraStep2_Bearbeiten), static_cast<QWidget *>(fraStep3)})
        w->setVisible(w == frame);
    adjustSize();
}

// The radio choice stays in force after its page is hidden: keyPressEvent reads it again to pick
// the step 2 index and the help section.
void frmDruckvorlagenAssistent::cmdStep1_Weiter_Click()
{
    if (optStep1_Neu->isChecked()) {
        showStep(fraStep2_Neu);
        txtStep2_Neu_BerichtName->setFocus();
    } else {
        showStep(fraStep2_Bearbeiten);
        cboStep2_Bearbeiten_Vorlage->setFocus();
    }
}

// Accepts a name that is not empty and passes isValidName. Otherwise it shows the two texts
// numbered first and second and puts the focus back into box, so the user can correct the entry on
// the same page. Callers pass the name already trimmed and without extension.
bool frmDruckvorlagenAssistent::checkName(const QString &name, int first, int second,
                                          QLineEdit *box)
{
    // A name must become a file of this folder and nothing else.
    if (!name.isEmpty() && ReportTemplates::isValidName(name))
        return true;
    message(this, first, "Der Berichtname wird für das Erstellen eines neuen Berichtes benötigt.",
            second, "Bitte tragen Sie diesen in das entsprechende Feld ein.");
    box->setFocus();
    return false;
}

// Settles the file name in one of three ways: new template, copy, or the chosen file itself. Wrong
// input returns early and keeps the page; every other path ends in leaveStep2.
void frmDruckvorlagenAssistent::cmdStep2_Weiter_Click(int index)
{
    if (index == 1) {
        const QString name = txtStep2_Neu_BerichtName->text().trimmed();
        if (!checkName(name, 91, 92, txtStep2_Neu_BerichtName))
            return;
        // The radio button decides the extension, so the name "Alben" becomes "Alben.lrpt" as a
        // list report and "Alben.drpt" as a detail report. The empty source name stands for a new
        // template.
        mstrTemplateFileName = CreateNewTemplate(name + (optStep2_Neu_BerichtTypListe->isChecked()
                                                             ? QStringLiteral(".lrpt")
                                                             : QStringLiteral(".drpt")),
                                                 QString());
    } else if (chkStep2_Bearbeiten_KopieErzeugen->isChecked()) {
        const QString name = txtStep2_Bearbeiten_KopieName->text().trimmed();
        if (!checkName(name, 93, 94, txtStep2_Bearbeiten_KopieName))
            return;
        // The index is -1 when the folder holds no templates. Without this check a source name
        // made of nothing but an extension would be passed on.
        if (cboStep2_Bearbeiten_Vorlage->currentIndex() < 0) {
            Krondel::logError(5, QStringLiteral("No template chosen"), FormName,
                              QStringLiteral("Sub"), QStringLiteral("cmdStep2_Weiter_Click"));
            return;
        }
        // A copy keeps the kind of its source: copying "Alben" of kind 0 under the name "Neu" asks
        // for "Neu.lrpt" from "Alben.lrpt". The letter case on disk may differ, which
        // CreateNewTemplate sorts out.
        const QString ext = cboStep2_Bearbeiten_Vorlage->currentData().toInt() == 0
                                ? QStringLiteral(".lrpt")
                                : QStringLiteral(".drpt");
        mstrTemplateFileName =
            CreateNewTemplate(name + ext, cboStep2_Bearbeiten_Vorlage->currentText() + ext);
    } else {
        if (cboStep2_Bearbeiten_Vorlage->currentIndex() < 0) {
            Krondel::logError(5, QStringLiteral("No template chosen"), FormName,
                              QStringLiteral("Sub"), QStringLiteral("cmdStep2_Weiter_Click"));
            return;
        }
        // Editing in place writes nothing, so a write noted by an earlier pass must not be left
        // for Finish.
        m_pending = false;
        mstrTemplateFileName =
            cboStep2_Bearbeiten_Vorlage->currentText() +
            (cboStep2_Bearbeiten_Vorlage->currentData().toInt() == 0 ? QStringLiteral(".LRPT")
                                                                     : QStringLiteral(".DRPT"));
    }
    leaveStep2();
}

// An empty file name means that CreateNewTemplate refused or that the user declined to overwrite.
// The wizard then stays on step 2, so another name can be tried.
void frmDruckvorlagenAssistent::leaveStep2()
{
    if (mstrTemplateFileName.isEmpty()) {
        message(this, 95,
                "Das Erzeugen einer Neuen oder der Kopie einer Vorlage wurde abgebrochen.", 96,
                "Bitte geben Sie einen gültigen Berichtnamen ein, und beenden Sie den "
                "Assistenten korrekt.");
        return;
    }
    showStep(fraStep3);
    cmdStep3_Fertigstellen->setFocus();
}

// Runs the checks in order: folder present, source differs from target, overwriting agreed, source
// name resolved. Only when all are passed is the write noted for writePending.
QString frmDruckvorlagenAssistent::CreateNewTemplate(const QString &newFileName,
                                                     const QString &sourceFileName)
{
    // Reset before the checks, so each early return leaves nothing to write from a previous
    // attempt.
    m_pending = false;
    const QString target = folder() + newFileName;
    // Caught here, before the user finishes, because QSaveFile does not create missing folders.
    if (!QFileInfo(folder()).isDir()) {
        Krondel::logError(76, QStringLiteral("The template folder is missing: ") + folder(),
                          FormName, QStringLiteral("Function"),
                          QStringLiteral("CreateNewTemplate"));
        return {};
    }
    // Compared without regard to case, so copying "Alben.lrpt" to "alben.lrpt" is refused too. For
    // a new template the source is empty and the test is skipped.
    if (!sourceFileName.isEmpty() &&
        sourceFileName.compare(newFileName, Qt::CaseInsensitive) == 0) {
        Krondel::logError(58, QStringLiteral("A template cannot be copied onto itself: ") + target,
                          FormName, QStringLiteral("Function"),
                          QStringLiteral("CreateNewTemplate"));
        return {};
    }
    // A file that differs only in letter case is the same template.
    QString existing;
    // A plain exists() would follow the file system's own case rule, so the names are compared one
    // by one. Should several match, the last one listed is kept.
    for (const QString &f : QDir(folder()).entryList(QDir::Files))
        if (f.compare(newFileName, Qt::CaseInsensitive) == 0)
            existing = f;
    if (!existing.isEmpty()) {
        const auto answer = Services::messages().show(
            GetString(97, QStringLiteral("Die von Ihnen ausgewählte Druckvorlage besteht schon.")) +
                QStringLiteral("\n\n") +
                GetString(98, QStringLiteral("Wollen Sie diese überschreiben?")),
            MessageService::Icon::None, MessageService::Buttons::YesNo,
            MessageService::defaultTitle(), this);
        // Any answer but Yes gives back an empty name with no write noted, and leaveStep2 then
        // reports the cancelled creation.
        if (answer != MessageService::Answer::Yes)
            return {};
    }
    // The source is the listed file, whatever the letter case of its name.
    QString source = sourceFileName;
    // Needed on file systems that tell case apart: the caller asks for "Alben.lrpt" while the
    // folder may hold "Alben.LRPT". If nothing matches, the name stays as it was and opening it
    // fails later in writePending.
    if (!source.isEmpty() && !QFileInfo::exists(folder() + source)) {
        for (const QString &f : QDir(folder()).entryList(QDir::Files))
            if (f.compare(sourceFileName, Qt::CaseInsensitive) == 0)
                source = f;
    }
    m_pending = true;
    m_pendingSource = source;
    // Returning the existing spelling makes the write replace that file. With "ALBEN.LRPT" on disk
    // and "Alben.lrpt" asked for, the result is "ALBEN.LRPT" and no second file appears beside it.
    return existing.isEmpty() ? newFileName : existing;
}

// Expects mstrTemplateFileName to hold the result of the CreateNewTemplate call that set
// m_pending. After a failure m_pending stays true, so pressing Finish again repeats the attempt.
bool frmDruckvorlagenAssistent::writePending()
{
    // Nothing is noted when an existing template is edited in place, and that counts as success.
    if (!m_pending)
        return true;
    QByteArray bytes;
    // For a new template bytes stays empty, which produces a file of size 0.
    // PrintOut::EditLLTemplate recognises a fresh template by that size.
    if (!m_pendingSource.isEmpty()) {
        QFile source(folder() + m_pendingSource);
        if (!source.open(QIODevice::ReadOnly)) {
            Krondel::logError(53, source.errorString() + QStringLiteral(": ") + source.fileName(),
                              FormName, QStringLiteral("Function"),
                              QStringLiteral("CreateNewTemplate"));
            return false;
        }
        // The source is read completely, within the limit, before the target is opened. A failed
        // read therefore leaves an existing target untouched.
        if (!BoundedRead::readAll(source, BoundedRead::TemplateBytes, bytes)) {
            Krondel::logError(7,
                              BoundedRead::tooLargeText(source.fileName(),
                                                        BoundedRead::TemplateBytes),
                              FormName, QStringLiteral("Function"),
                              QStringLiteral("CreateNewTemplate"));
            return false;
        }
    }
    // A new template is an empty file; a copy replaces the target only once
    // it is complete.
    QSaveFile target(folder() + mstrTemplateFileName);
    // The order matters: a short write stops before commit, and QSaveFile then drops its temporary
    // file instead of replacing the target.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() ||
        !target.commit()) {
        Krondel::logError(75, WriteFailure::reason(target, errno), FormName,
                          QStringLiteral("Function"), QStringLiteral("CreateNewTemplate"));
        return false;
    }
    // Cleared only after the commit, so a further call would not write the file again.
    m_pending = false;
    return true;
}

// When the write fails the wizard stays open on the tips page, where the user can retry or cancel.
void frmDruckvorlagenAssistent::cmdStep3_Fertigstellen_Click()
{
    if (!writePending()) {
        message(this, 95,
                "Das Erzeugen einer Neuen oder der Kopie einer Vorlage wurde abgebrochen.", 96,
                "Bitte geben Sie einen gültigen Berichtnamen ein, und beenden Sie den "
                "Assistenten korrekt.");
        return;
    }
    // Init returns this flag and not the result of exec, so it has to be set on the way to accept.
    mblnFinished = true;
    accept();
}

// Closing by the title bar ends in QDialog::reject without passing here. That is enough, as a
// noted write is carried out by Finish alone.
void frmDruckvorlagenAssistent::cmdAbbrechen_Click()
{
    // Nothing was written before Finish, so nothing is to be removed.
    m_pending = false;
    reject();
}

// Handles F1, Enter and Escape itself, because QDialog would otherwise press a default button on
// Enter and close on Escape. Other keys go on to the base class.
void frmDruckvorlagenAssistent::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        QString page = QStringLiteral("Druck_Editor.html");
        // Past step 1 the help opens at the section for the chosen path: on the tips page with
        // "edit" selected, the page is "Druck_Editor.html#Schritt2B". On step 1 no section is
        // added.
        if (!fraStep1->isVisible() && (fraStep2_Neu->isVisible() ||
                                       fraStep2_Bearbeiten->isVisible() || fraStep3->isVisible()))
            page += optStep1_Neu->isChecked() ? QStringLiteral("#Schritt2A")
                                              : QStringLiteral("#Schritt2B");
        AppHelp::openPage(page, FormName, QStringLiteral("Form_KeyUp"), this);
        return;
    }
    // Enter does what the forward button of the visible page does. Both step 2 pages share one
    // slot, so the radio choice is mapped to its index: 1 for new, 0 for edit.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (fraStep3->isVisible())
            cmdStep3_Fertigstellen_Click();
        else if (fraStep2_Neu->isVisible() || fraStep2_Bearbeiten->isVisible())
            cmdStep2_Weiter_Click(optStep1_Neu->isChecked() ? 1 : 0);
        else
            cmdStep1_Weiter_Click();
        return;
    }
    // Swallowed on purpose of the dialog's flow: passed on, it would make QDialog reject and
    // discard the entries.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
