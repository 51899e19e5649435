/*
 * Runs the dialog in which the user picks one of four ways to create an audio entry and sets the
 * options for it. Init turns the caller's preset or the remembered way into the starting
 * selection, hands control to the base class through runInit and then copies the recorded results
 * into its reference parameters. In between, the overridden hooks choose the settings page, record
 * the way and number block in members and write the options back. The options live in the shared
 * g_objUser, which may be null, so each use of it is guarded; the last way used is kept in
 * g_lngAudioNewOption.
 */
#include "wizards/frmaudioeintrag.h"

#include "controls/twips.h"
#include "settings/modglobalsettings.h"
#include "settings/user.h"
#include "wizards/wizardwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

using namespace WizardWidgets;

// Builds the pages in code. The Way values passed to addWay are the ones selectedWay() is compared
// with later, so a new way needs an enum value and a case in the switches below. The header leaves
// the widget pointers uninitialized, which is why they have to be set here before loadSettings
// touches them.
frmAudioEintrag::frmAudioEintrag(QWidget *owner)
    : WizardFrame(owner, QStringLiteral("frmAudioEintrag"),
                  QStringLiteral("Audiodatensatz-Assistent"),
                  QStringLiteral("Unterstützt Sie beim Anlegen neuer Audiodatensätze per "
                                 "AutoAdding und CDDB."),
                  true)
{
    optStep1_Neu =
        addWay("optStep1_Neu", QStringLiteral("Neuen, leeren Audiodatensatz anlegen"), Neu);
    optStep1_AutoAdding = addWay(
        "optStep1_AutoAdding",
        QStringLiteral("Dateien von Festplatte einlesen und automatisch erkennen"), AutoAdding);
    optStep1_CDDB = addWay("optStep1_CDDB",
                           QStringLiteral("Neue Audio-CD hinzufügen, und per CDDB laden"), CDDB);
    optStep1_CDDBDirect =
        addWay("optStep1_CDDBDirect", QStringLiteral("Neue Audio-CD von Hand hinzufügen (CD-Text)"),
               CDDBDirect);
    addButtons(fraStep1, "XPStyler01_Step1", 1, cmdStep1_Weiter);

    // Files from disk.
    fraStep2_AutoAdding = addStep2Page("fraStep2_AutoAdding", QStringLiteral("Einstellungen:"));
    {
        QBoxLayout *outer = styler(column(fraStep2_AutoAdding), "XPStyler02_Step2_AutoAdding");
        // These controls belong to AutoAddingOptions, so their values are loaded and stored
        // through its own two calls rather than box by box.
        addAutoAddingOptions(outer, "LineStep3_Trenner");
        auto *next = forwardButton("cmdStep2_Weiter", QStringLiteral("&Weiter"), 0);
        connect(next, &QPushButton::clicked, this, [this] { cmdStep2_Weiter_Click(); });
        addButtons(fraStep2_AutoAdding, "XPStyler01_Step2_AutoAdding", 0, next);
    }

    // Both CD ways.
    fraStep2_CDDB = addStep2Page("fraStep2_CDDB", QStringLiteral("Einstellungen:"));
    {
        QBoxLayout *outer = styler(column(fraStep2_CDDB), "XPStyler02_Step2_CDDB");
        QGroupBox *cddb = frame(outer, "fraStep2_CDDBOptionen", QStringLiteral("CDDB Optionen:"));
        // This box and the next two, FuzzyMatch and the preview, matter only for the CDDB lookup;
        // leaveStep1 disables them for the by-hand way.
        chkStep2_SearchOfflineCDDB = check(column(cddb), "chkStep2_SearchOfflineCDDB",
                                           QStringLiteral("OfflineCDDB zuerst durchsuchen"));
        line(column(cddb), "LineStep2_Trenner03");
        chkStep2_FuzzyMatch =
            check(column(cddb), "chkStep2_FuzzyMatch", QStringLiteral("FuzzyMatch aktivieren"));
        chkStep2_FuzzyMatch->setToolTip(
            QStringLiteral("Aktivieren Sie dieses Kästchen, wenn Ihnen bei einer CD, für die es "
                           "mehr als einen Datensatz auf dem CDDB-Server gibt, eine Auswahl "
                           "angezeigt werden soll"));
        chkStep2_ShowBeforeAdd = check(column(cddb), "chkStep2_ShowBeforeAdd",
                                       QStringLiteral("Anzeige der Daten vor Übernahme"));
        chkStep2_AutoCreateAudioFilter = check(
            column(cddb), "chkStep2_AutoCreateAudioFilter",
            QStringLiteral("Filter für neu hinzugefügte Audio-CD automatisch erstellen"), true);
        chkStep2_AddInterpretAlbumFilter =
            check(column(cddb), "chkStep2_AddInterpretAlbumFilter",
                  QStringLiteral("Als Name Interpret - Albumtitel verwenden"), true,
                  Twips::toPixels(270));
        QGroupBox *more = frame(outer, "fraStep2_Optionen", QStringLiteral("Weitere Optionen:"));
        chkStep2_AutoCreateCover = check(column(more), "chkStep2_AutoCreateCover",
                                         QStringLiteral("Cover für neue Audio-CD anlegen"));
        // Kept as a member because leaveStep1 shows this frame only when CD numbers are created
        // from number blocks.
        fraStep2_BenötigteDaten =
            frame(outer, "fraStep2_BenötigteDaten", QStringLiteral("Benötigte Daten:"));
        auto *row = new QHBoxLayout;
        row->addWidget(label("lblStep2_NumberBlock", QStringLiteral("Nummernblock:")));
        cboStep2_NumberBlock = dropDown(fraStep2_BenötigteDaten, "cboStep2_NumberBlock");
        cboStep2_NumberBlock->setMinimumWidth(Twips::toPixels(3075));
        row->addWidget(cboStep2_NumberBlock, 1);
        column(fraStep2_BenötigteDaten)->addLayout(row);
        // Has the same object name and handler as the button on the files page. recordStep2 tells
        // the ways apart by selectedWay(), not by the button pressed.
        auto *next = forwardButton("cmdStep2_Weiter", QStringLiteral("&Weiter"), 1);
        connect(next, &QPushButton::clicked, this, [this] { cmdStep2_Weiter_Click(); });
        addButtons(fraStep2_CDDB, "XPStyler01_Step2_CDDB", 3, next);
    }
    // The naming option means something only if a filter is created, so it follows that box. Its
    // own tick is kept while it is disabled.
    connect(chkStep2_AutoCreateAudioFilter, &QCheckBox::toggled, this,
            [this](bool on) { chkStep2_AddInterpretAlbumFilter->setEnabled(on); });

    // Tips are filed under the same Way values as the radio buttons, so each way has its own
    // closing text.
    addTip("lblStep3_Tipp_Neu",
           QStringLiteral("Tavlin legt jetzt einen leeren Audiodatensatz an.\\nDiesen können Sie "
                          "anschließend manuell mit Informationen füllen."),
           Neu);
    addTip(
        "lblStep3_Tipp_AutoAdding",
        QStringLiteral("Tavlin zeigt Ihnen jetzt einen Auswahldialog für Laufwerke und Ordner "
                       "an.\\nWählen Sie hier das Laufwerk, bzw. den Ordner, welchen Tavlin nach "
                       "Audio-Multimediadaten durchsuchen soll.\\nAnschließend wird Tavlin unter "
                       "Berücksichtigung der gewählten Option die gefundenen Daten hinzufügen, "
                       "oder die bereits Bestehenden aktualisieren."),
        AutoAdding);
    addTip("lblStep3_Tipp_CDDB",
           QStringLiteral("Tavlin erkennt jetzt die aktuell eingelegte Audio-CD und lädt "
                          "anschließend alle verfügbaren Daten per CDDB.\\nJe nach gewählten "
                          "Optionen wird anschließend ein Filter für diese CD angelegt, damit alle "
                          "Songs auf einen Blick angezeigt werden können.\\nZusätzlich kann ein "
                          "Cover erstellt und mit der CD verknüpft werden."),
           CDDB);
    addTip("lblStep3_Tipp_CDDBDirect",
           QStringLiteral("Tavlin erkennt jetzt die aktuell eingelegte Audio-CD und stellt Ihnen "
                          "ein Formular zur Eingabe aller relevanten Daten bereit.\\nJe nach "
                          "gewählten Optionen wird anschließend ein Filter für diese CD angelegt, "
                          "damit alle Songs auf einen Blick angezeigt werden können.\\nZusätzlich "
                          "kann ein Cover erstellt und mit der CD verknüpft werden."),
           CDDBDirect);
    finishPages();
    loadSettings();
}

// Fills the controls from the user's settings. Without a user the defaults from the constructor
// stay and the number block list is not filled.
void frmAudioEintrag::loadSettings()
{
    if (!g_objUser)
        return;
    const User &u = *g_objUser;
    loadAutoAddingOptions(u);
    if (!u.OfflineCDDBFolder().isEmpty()) {
        chkStep2_SearchOfflineCDDB->setChecked(u.NewAudioSearchOfflineCDDB());
    } else {
        // Without an offline folder there is nothing to search, so the box is cleared and locked.
        // leaveStep1 respects this lock.
        chkStep2_SearchOfflineCDDB->setChecked(false);
        chkStep2_SearchOfflineCDDB->setEnabled(false);
    }
    chkStep2_FuzzyMatch->setChecked(u.FuzzyMatchEnabled());
    chkStep2_ShowBeforeAdd->setChecked(u.NewAudioShowCDDBDataBeforeUse());
    chkStep2_AutoCreateAudioFilter->setChecked(u.AutoCreateAudioFilter());
    // Set explicitly because toggled is emitted only when the state changes; if setChecked left
    // the box as it was, the connected lambda did not run.
    chkStep2_AddInterpretAlbumFilter->setEnabled(chkStep2_AutoCreateAudioFilter->isChecked());
    chkStep2_AddInterpretAlbumFilter->setChecked(u.NewAudioAutoFilterUseInterpretAndAlbum());
    // The stored wish counts only while the cover module is active; otherwise the box is shown
    // unticked and locked.
    chkStep2_AutoCreateCover->setChecked(u.CoverModuleIsActive() && u.NewAudioAutoCreateCover());
    chkStep2_AutoCreateCover->setEnabled(u.CoverModuleIsActive());
    if (u.AutoCreateCDNumbersFromBlocks())
        fillNumberBlocks(cboStep2_NumberBlock, QStringLiteral("Audio"));
}

// A nonzero intNewOption is a preset and makes the first runInit argument true; 0 falls back to
// the remembered way. With 0 passed in and 3 remembered, the call is runInit(false, 3); with 2
// passed in, it is runInit(true, 2). The outputs are written even when the run was not finished,
// so callers must look at the return value.
bool frmAudioEintrag::Init(bool &blnDirectDataInsert, qint32 &intNewOption,
                           qint16 &intNumberBlockID)
{
    const qint32 preset = intNewOption;
    int way = preset;
    if (preset == 0)
        way = g_lngAudioNewOption;
    // Only 1 to 3 can be preselected. CDDBDirect is 4 and therefore ends up as 0 too.
    if (way < 1 || way > 3)
        way = 0; // the design default stays
    const bool finishedRun = runInit(preset != 0, way);
    intNewOption = mintNewOption;
    blnDirectDataInsert = mblnDirectDataInsert;
    intNumberBlockID = mintNumberBlockID;
    return finishedRun;
}

void frmAudioEintrag::leaveStep1()
{
    switch (selectedWay()) {
    case AutoAdding:
        showStep2(fraStep2_AutoAdding);
        // Both settings pages have a button of this name, so the search returns a list; the files
        // page is built first. first() needs a non-empty list, so the name must match the one
        // given in the constructor.
        findChildren<QPushButton *>(QStringLiteral("cmdStep2_Weiter")).first()->setFocus();
        return;
    case CDDB:
    case CDDBDirect: {
        // When the check returns true, block numbering is switched off in the settings. This has
        // to happen before the frame's visibility is worked out below, because that reads the same
        // setting again.
        if (g_objUser &&
            numberBlockCheck(cboStep2_NumberBlock, g_objUser->AutoCreateCDNumbersFromBlocks(),
                             57021, 57022, 57023))
            g_objUser->setAutoCreateCDNumbersFromBlocks(false);
        const bool direct = selectedWay() == CDDBDirect;
        // isEnabled() is part of the condition so that a box locked for lack of an offline folder
        // is not unlocked here.
        chkStep2_SearchOfflineCDDB->setEnabled(!direct && chkStep2_SearchOfflineCDDB->isEnabled());
        chkStep2_FuzzyMatch->setEnabled(!direct);
        chkStep2_ShowBeforeAdd->setEnabled(!direct);
        fraStep2_BenötigteDaten->setVisible(g_objUser && g_objUser->AutoCreateCDNumbers() &&
                                            g_objUser->AutoCreateCDNumbersFromBlocks());
        showStep2(fraStep2_CDDB);
        return;
    }
    default:
        // An empty entry has no settings, so step 2 is confirmed at once without being shown.
        cmdStep2_Weiter_Click();
        return;
    }
}

// Translates the way into the values Init hands out. Both CD ways report 2 and differ only in the
// direct flag: CDDBDirect, 4 in the enum, becomes 2 with mblnDirectDataInsert true.
bool frmAudioEintrag::recordStep2()
{
    switch (selectedWay()) {
    case Neu:
        mintNewOption = 1;
        break;
    case CDDB:
        mintNewOption = 2;
        break;
    case CDDBDirect:
        mintNewOption = 2;
        mblnDirectDataInsert = true;
        break;
    case AutoAdding:
        mintNewOption = 3;
        break;
    default:
        break;
    }
    // An index of -1 means no block is selected; the ID then keeps its value, which starts at 0.
    if (cboStep2_NumberBlock->currentIndex() >= 0 && g_objUser &&
        g_objUser->AutoCreateCDNumbersFromBlocks())
        mintNumberBlockID = qint16(cboStep2_NumberBlock->currentData().toInt());
    return true;
}

// Writes the options of all pages, whichever way was chosen. Without a user nothing is kept, not
// even the way for the next call.
void frmAudioEintrag::storeOnFinish()
{
    if (!g_objUser)
        return;
    User &u = *g_objUser;
    storeAutoAddingOptions(u);
    u.setNewAudioSearchOfflineCDDB(chkStep2_SearchOfflineCDDB->isChecked());
    u.setFuzzyMatchEnabled(chkStep2_FuzzyMatch->isChecked());
    u.setNewAudioShowCDDBDataBeforeUse(chkStep2_ShowBeforeAdd->isChecked());
    u.setAutoCreateAudioFilter(chkStep2_AutoCreateAudioFilter->isChecked());
    u.setNewAudioAutoFilterUseInterpretAndAlbum(chkStep2_AddInterpretAlbumFilter->isChecked());
    u.setNewAudioAutoCreateCover(chkStep2_AutoCreateCover->isChecked());
    switch (selectedWay()) {
    case Neu:
        g_lngAudioNewOption = 1;
        break;
    case AutoAdding:
        g_lngAudioNewOption = 3;
        break;
    case CDDB:
        g_lngAudioNewOption = 2;
        break;
    default:
        break; // the by-hand way is never remembered
    }
}

bool frmAudioEintrag::tipsOn() const
{
    // Tips are on when there is no user to ask.
    return !g_objUser || g_objUser->NewTippsAudioShow();
}

void frmAudioEintrag::setTipsOn(bool on)
{
    if (g_objUser)
        g_objUser->setNewTippsAudioShow(on);
}

// Step 1 has the general page; after that the chosen way decides. Both CD ways share one page, and
// the empty entry falls back to the general one.
QString frmAudioEintrag::helpPage() const
{
    if (visiblePage() == Page::Step1)
        return QStringLiteral("Audio-Neu_Assistent.html");
    switch (selectedWay()) {
    case AutoAdding:
        return QStringLiteral("Audio-AutoAdding.html");
    case CDDB:
    case CDDBDirect:
        return QStringLiteral("Audio-CDDB.html");
    default:
        return QStringLiteral("Audio-Neu_Assistent.html");
    }
}
