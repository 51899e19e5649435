/*
 * Lets the user choose between an empty DVD entry and taking over the selected DVD, and collects
 * the ownership status and, if used, the number block for it. Unlike the lists of a dialog filled
 * on construction, those here are loaded by Init, because the status to preselect is known only
 * then. leaveStep1 shows the settings page for the take-over and skips it for an empty entry, but
 * recordStep2 runs its status check for both ways. Init returns the recorded members; the last way
 * stays in g_lngDVDArchivNewOption and the other settings in g_objUser, which may be null.
 */
#include "wizards/frmdvdarchiveintrag.h"

#include "controls/twips.h"
#include "errlog/krondel.h"
#include "settings/modglobalsettings.h"
#include "settings/user.h"
#include "wizards/wizarddata.h"
#include "wizards/wizardwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

using namespace WizardWidgets;

// Only builds the controls; the status and block lists stay empty until Init calls loadSettings.
frmDVDArchivEintrag::frmDVDArchivEintrag(QWidget *owner)
    : WizardFrame(
          owner, QStringLiteral("frmDVDArchivEintrag"), QStringLiteral("DVD-Datensatz-Assistent"),
          QStringLiteral("Unterstützt Sie beim Anlegen neuer DVD-Datensätze per Eingabe und "
                         "durch Übernahme aus dem Archiv."),
          true)
{
    optStep1_Neu =
        addWay("optStep1_Neu", QStringLiteral("Neuen, leeren DVD-Datensatz anlegen"), Neu);
    optStep1_Brenvik =
        addWay("optStep1_Brenvik",
               QStringLiteral("Aktuell selektierte DVD zur Verwaltung hinzufügen"), Brenvik);
    addButtons(fraStep1, "XPStyler01_Step1", 1, cmdStep1_Weiter);

    fraStep2_Brenvik = addStep2Page("fraStep2_Brenvik", QStringLiteral("Einstellungen:"));
    QBoxLayout *outer = styler(column(fraStep2_Brenvik), "XPStyler02_Step2_Brenvik");
    QGroupBox *more =
        frame(outer, "fraStep2_BrenvikWeitereOptionen", QStringLiteral("Weitere Optionen:"));
    chkStep2_AutoCreateCover = check(column(more), "chkStep2_AutoCreateCover",
                                     QStringLiteral("Cover für neue DVD anlegen"));
    QGroupBox *needed = frame(outer, "fraStep2_BenötigteDaten", QStringLiteral("Benötigte Daten:"));
    auto *grid = new QGridLayout;
    grid->addWidget(label("lblStep2_Status", QStringLiteral("Besitzstatus:")), 0, 0);
    cboStep2_Status = dropDown(needed, "cboStep2_Status");
    cboStep2_Status->setMinimumWidth(Twips::toPixels(2895));
    grid->addWidget(cboStep2_Status, 0, 1);
    lblStep2_NumberBlock = label("lblStep2_NumberBlock", QStringLiteral("Nummernblock:"));
    cboStep2_NumberBlock = dropDown(needed, "cboStep2_NumberBlock");
    grid->addWidget(lblStep2_NumberBlock, 1, 0);
    grid->addWidget(cboStep2_NumberBlock, 1, 1);
    grid->setColumnStretch(1, 1);
    column(needed)->addLayout(grid);
    auto *next = forwardButton("cmdStep2_Weiter", QStringLiteral("&Weiter"), 1);
    connect(next, &QPushButton::clicked, this, [this] { cmdStep2_Weiter_Click(); });
    addButtons(fraStep2_Brenvik, "XPStyler01_Step2_Brenvik", 3, next);

    addTip("lblStep3_Tipp_Neu",
           QStringLiteral("Tavlin legt jetzt einen leeren DVD-Datensatz an.\\nDiesen können Sie "
                          "anschließend manuell mit Informationen füllen - über die Schaltfläche "
                          "\"Bearbeiten beenden\" wechseln Sie anschließend wieder in die gewohnte "
                          "Ansicht.\\nUm diese DVD später erneut zu bearbeiten, wählen Sie im "
                          "Kontextmenü \"DVD-Daten bearbeiten\"."),
           Neu);
    addTip("lblStep3_Tipp_Brenvik",
           QStringLiteral("Tavlin übernimmt jetzt die aktuell selektierte DVD aus dem DVD-Archiv "
                          "und speichert automatisch alle verfügbaren Informationen.\\nJe nach "
                          "gewählten Optionen wird anschließend ein Cover für die DVD erstellt und "
                          "mit dieser verknüpft."),
           Brenvik);
    finishPages();
}

// Reads mintBesitzstatus, so Init has to set it first. The statuses are appended without clearing,
// which expects a box that is still empty.
void frmDVDArchivEintrag::loadSettings()
{
    QList<WizardData::Entry> statuses;
    ErrPair err;
    WizardData::ownershipStatuses(statuses, err);
    for (const WizardData::Entry &s : std::as_const(statuses))
        cboStep2_Status->addItem(s.text, s.id);
    // A cover can be created along with the DVD only while the cover module is active; otherwise
    // the box is unticked and disabled. The flag also includes the null test, so the next line may
    // use g_objUser when it is true.
    const bool cover = g_objUser && g_objUser->CoverModuleIsActive();
    chkStep2_AutoCreateCover->setChecked(cover && g_objUser->NewDVDArchivAutoCreateCover());
    chkStep2_AutoCreateCover->setEnabled(cover);
    int index = cboStep2_Status->findData(int(mintBesitzstatus));
    // A status that is not in the list is replaced by the one with key 1: for a given 9 without an
    // entry, 1 is looked up. If that is missing too, the index stays -1 and recordStep2 refuses to
    // go on.
    if (index < 0)
        index = cboStep2_Status->findData(1);
    cboStep2_Status->setCurrentIndex(index);
    // The block list is loaded only if the user takes numbers from blocks; otherwise the box
    // remains empty and no block is recorded.
    if (g_objUser && g_objUser->AutoCreateDVDArchivNumbersFromBlocks())
        fillNumberBlocks(cboStep2_NumberBlock, QStringLiteral("DVDArchiv"));
}

// The status is handed over in both directions. If the wizard is cancelled before anything was
// recorded, the caller gets back his own status, with 0 for the way and the block; the result
// tells the two cases apart.
bool frmDVDArchivEintrag::Init(qint16 &intBesitzstatus, qint32 &intNewOption,
                               qint16 &intNumberBlockID)
{
    mintBesitzstatus = intBesitzstatus;
    loadSettings();
    const qint32 preset = intNewOption;
    // Example: option 0 with a remembered 2 preselects the take-over; option 4 is out of range and
    // becomes way 0, while runInit is still told that the caller gave an option.
    int way = preset == 0 ? g_lngDVDArchivNewOption : preset;
    if (way < 1 || way > 2)
        way = 0;
    const bool finishedRun = runInit(preset != 0, way);
    // Set after a finished and a cancelled run alike, so unloaded() says that the dialog is over,
    // not how it ended.
    mblnUnloaded = true;
    intBesitzstatus = mintBesitzstatus;
    intNewOption = mintNewOption;
    intNumberBlockID = mintNumberBlockID;
    return finishedRun;
}

void frmDVDArchivEintrag::leaveStep1()
{
    // An empty entry has no settings to ask for, so the handler of the page's button is called
    // directly. The status preselected by loadSettings is then the one recorded.
    if (selectedWay() != Brenvik) {
        cmdStep2_Weiter_Click();
        return;
    }
    // If the check returns true, numbering from blocks is switched off in the user settings. This
    // has to come before the visibility is worked out below, which reads the same setting.
    if (g_objUser &&
        numberBlockCheck(cboStep2_NumberBlock, g_objUser->AutoCreateDVDArchivNumbersFromBlocks(),
                         57100, 57101, 57102))
        g_objUser->setAutoCreateDVDArchivNumbersFromBlocks(false);
    // The block controls appear only if numbers are assigned automatically and are also taken from
    // blocks; one setting alone is not enough.
    const bool blocks = g_objUser && g_objUser->AutoCreateDVDArchivNumbers() &&
                        g_objUser->AutoCreateDVDArchivNumbersFromBlocks();
    lblStep2_NumberBlock->setVisible(blocks);
    cboStep2_NumberBlock->setVisible(blocks);
    showStep2(fraStep2_Brenvik);
}

bool frmDVDArchivEintrag::recordStep2()
{
    // Without a status the choices cannot be recorded: the dialog stays.
    if (cboStep2_Status->currentIndex() < 0) {
        // A missing status goes to the error log rather than to a message box, and the false
        // result keeps the choices from being recorded.
        Krondel::logError(
            91, Krondel::errorText(QStringLiteral("Es ist kein Besitzstatus gewählt."),
                                   QStringLiteral("frmDVDArchivEintrag"), QStringLiteral("Sub"),
                                   QStringLiteral("cmdStep2_Weiter_Click")));
        return false;
    }
    mintBesitzstatus = qint16(cboStep2_Status->currentData().toInt());
    // The values of Way are the option numbers themselves, so no mapping is needed; renumbering
    // the enum would change what Init returns and what is remembered.
    mintNewOption = selectedWay();
    // The block counts only if one is selected and the setting is still on, which leaveStep1 may
    // have changed. Otherwise the member keeps its value, at first 0 for no block.
    if (cboStep2_NumberBlock->currentIndex() >= 0 && g_objUser &&
        g_objUser->AutoCreateDVDArchivNumbersFromBlocks())
        mintNumberBlockID = qint16(cboStep2_NumberBlock->currentData().toInt());
    return true;
}

// The way goes into the global, from which Init takes it when called with option 0; the cover
// option is a user setting and is not kept without a user.
void frmDVDArchivEintrag::storeOnFinish()
{
    if (g_objUser)
        g_objUser->setNewDVDArchivAutoCreateCover(chkStep2_AutoCreateCover->isChecked());
    g_lngDVDArchivNewOption = selectedWay();
}

// Without a user the tips are on, and setTipsOn leaves it at that.
bool frmDVDArchivEintrag::tipsOn() const
{
    return !g_objUser || g_objUser->NewTippsDVDArchivShow();
}

void frmDVDArchivEintrag::setTipsOn(bool on)
{
    if (g_objUser)
        g_objUser->setNewTippsDVDArchivShow(on);
}

// The page about the take-over is shown once the first page has been left with that way chosen, so
// it also serves the pages after the settings; the first page and the empty entry share the
// general one.
QString frmDVDArchivEintrag::helpPage() const
{
    if (visiblePage() != Page::Step1 && selectedWay() == Brenvik)
        return QStringLiteral("DVD-Archiv-Zur Verwaltung hinzufügen.html#Schritt2");
    return QStringLiteral("DVD-Archiv-Neu_Assistent.html");
}
