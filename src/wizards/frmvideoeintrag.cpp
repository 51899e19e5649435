/*
 * Three ways lead to a new video entry: an empty one, files read from disk, or a disc filled by a
 * look-up. The constructor builds the pages on top of WizardFrame and then presets them through
 * loadSettings. Init picks the starting way, lets runInit drive the wizard and copies the three
 * members set by recordStep2 to the caller. The overrides supply what differs here: which page
 * follows step 1, what is recorded, what is stored for the user, and which help page fits.
 * g_objUser may be null; the media list still works then, but no settings are read or stored.
 */
#include "wizards/frmvideoeintrag.h"

#include "controls/twips.h"
#include "settings/modglobalsettings.h"
#include "settings/user.h"
#include "wizards/wizarddata.h"
#include "wizards/wizardwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPixmap>
#include <QPushButton>

using namespace WizardWidgets;

// The order counts: the control pointers have no initial value in the class, and loadSettings
// writes to nearly all of them, so it has to come last, after the pages are built.
frmVideoEintrag::frmVideoEintrag(QWidget *owner)
    : WizardFrame(owner, QStringLiteral("frmVideoEintrag"),
                  QStringLiteral("Videodatensatz-Assistent"),
                  QStringLiteral("Unterstützt Sie beim Anlegen neuer Videodatensätze per "
                                 "AutoAdding und Brenvik."),
                  true)
{
    // The ways are added in the order Neu, AutoAdding, Brenvik, but their values are 1, 3 and 2.
    // Code that needs the way has to use the enum value, not the position on the page.
    optStep1_Neu =
        addWay("optStep1_Neu", QStringLiteral("Neuen, leeren Videodatensatz anlegen"), Neu);
    optStep1_AutoAdding = addWay(
        "optStep1_AutoAdding",
        QStringLiteral("Dateien von Festplatte einlesen und automatisch erkennen"), AutoAdding);
    optStep1_Brenvik =
        addWay("optStep1_Brenvik",
               QStringLiteral("Neue DVD, VCD, SVCD hinzufügen, und per Brenvik laden"), Brenvik);
    addButtons(fraStep1, "XPStyler01_Step1", 1, cmdStep1_Weiter);

    fraStep2_AutoAdding = addStep2Page("fraStep2_AutoAdding", QStringLiteral("Einstellungen:"));
    {
        QBoxLayout *outer = styler(column(fraStep2_AutoAdding), "XPStyler02_Step2_AutoAdding");
        // These shared options are read and written by loadAutoAddingOptions and
        // storeAutoAddingOptions. The file name box below is not part of them; loadSettings and
        // storeOnFinish handle it separately.
        addAutoAddingOptions(outer, "LineStep2_Trenner01");
        QGroupBox *more =
            frame(outer, "fraStep2_AutoAddingWeitereOptionen", QStringLiteral("Weitere Optionen:"));
        chkStep2_UseFilenameAsTitle = check(column(more), "chkStep2_UseFilenameAsTitle",
                                            QStringLiteral("Dateinamen als Filmtitel eintragen"));
        // Both step 2 pages have their own forward button under the same object name, and both
        // lead to the same handler, so a search by that name finds two.
        auto *next = forwardButton("cmdStep2_Weiter", QStringLiteral("&Weiter"), 0);
        connect(next, &QPushButton::clicked, this, [this] { cmdStep2_Weiter_Click(); });
        addButtons(fraStep2_AutoAdding, "XPStyler01_Step2_AutoAdding", 0, next);
    }

    fraStep2_Brenvik = addStep2Page("fraStep2_Brenvik", QStringLiteral("Einstellungen:"));
    {
        QBoxLayout *outer = styler(column(fraStep2_Brenvik), "XPStyler02_Step2_Brenvik");
        QGroupBox *options =
            frame(outer, "fraStep2_BrenvikOptionen", QStringLiteral("Brenvik Optionen:"));
        chkStep2_SearchOfflineBrenvik = check(column(options), "chkStep2_SearchOfflineBrenvik",
                                              QStringLiteral("OfflineBrenvik zuerst durchsuchen"));
        line(column(options), "LineStep2_Trenner03");
        QBoxLayout *actors = styler(column(options), "XPStyler03_Step2_Brenvik");
        // At 96 dpi 225 twips are 15 pixels; the indent sets the limited choices under the choice
        // of all actors.
        const int indent = Twips::toPixels(225);
        optStep2_BrenvikAll =
            option(actors, "optStep2_BrenvikAll", QStringLiteral("Alle Schauspieler hinzufügen"));
        optStep2_Brenvik10 =
            option(actors, "optStep2_Brenvik10",
                   QStringLiteral("Nur die ersten 10 Schauspieler hinzufügen"), false, indent);
        optStep2_Brenvik15 =
            option(actors, "optStep2_Brenvik15",
                   QStringLiteral("Nur die ersten 15 Schauspieler hinzufügen"), false, indent);
        optStep2_Brenvik20 =
            option(actors, "optStep2_Brenvik20",
                   QStringLiteral("Nur die ersten 20 Schauspieler hinzufügen"), false, indent);
        optStep2_Brenvik25 =
            option(actors, "optStep2_Brenvik25",
                   QStringLiteral("Nur die ersten 25 Schauspieler hinzufügen"), true, indent);
        QGroupBox *more =
            frame(outer, "fraStep2_BrenvikWeitereOptionen", QStringLiteral("Weitere Optionen:"));
        chkStep2_AutoCreateCover = check(column(more), "chkStep2_AutoCreateCover",
                                         QStringLiteral("Cover für neuen Datensatz anlegen"));
        QGroupBox *needed =
            frame(outer, "fraStep2_BenötigteDaten", QStringLiteral("Benötigte Daten:"));
        // The picture frame spans the first two rows beside the medium's label and box. Column 2
        // takes the spare width, and the number block box reaches across columns 1 and 2.
        auto *grid = new QGridLayout;
        grid->addWidget(label("lblStep2_Medium", QStringLiteral("Medium wählen:")), 0, 0);
        cboStep2_Medium = dropDown(needed, "cboStep2_Medium");
        cboStep2_Medium->setMinimumWidth(Twips::toPixels(1455));
        // With this policy the size hint follows the present entries; loadSettings needs that when
        // it reads the hint after filling the box.
        cboStep2_Medium->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        grid->addWidget(cboStep2_Medium, 1, 0);
        auto *picture = named(new QGroupBox(needed), "fraStep2_Medium");
        auto *pictureLayout = new QVBoxLayout(picture);
        pictureLayout->setContentsMargins(4, 4, 4, 4);
        imgStep2_Medium = named(new QLabel(picture), "imgStep2_Medium");
        // At 96 dpi 480 twips are 32 pixels. The fixed size keeps the layout still when the medium
        // changes or has no picture.
        imgStep2_Medium->setFixedSize(Twips::toPixels(480), Twips::toPixels(480));
        pictureLayout->addWidget(imgStep2_Medium);
        grid->addWidget(picture, 0, 1, 2, 1);
        grid->setColumnStretch(2, 1);
        lblStep2_NumberBlock = label("lblStep2_NumberBlock", QStringLiteral("Nummernblock:"));
        cboStep2_NumberBlock = dropDown(needed, "cboStep2_NumberBlock");
        cboStep2_NumberBlock->setMinimumWidth(Twips::toPixels(2895));
        grid->addWidget(lblStep2_NumberBlock, 2, 0);
        grid->addWidget(cboStep2_NumberBlock, 2, 1, 1, 2);
        column(needed)->addLayout(grid);
        auto *next = forwardButton("cmdStep2_Weiter", QStringLiteral("&Weiter"), 1);
        connect(next, &QPushButton::clicked, this, [this] { cmdStep2_Weiter_Click(); });
        addButtons(fraStep2_Brenvik, "XPStyler01_Step2_Brenvik", 3, next);
    }
    // Connected before loadSettings runs, so the picture also follows choices made by code, such
    // as the medium preset in Init.
    connect(cboStep2_Medium, &QComboBox::currentIndexChanged, this,
            [this] { showIconOf(cboStep2_Medium, imgStep2_Medium); });

    // In all three tips the break is written as a backslash and an n inside the text, not as a
    // newline character; a changed tip should keep that form.
    addTip("lblStep3_Tipp_Neu",
           QStringLiteral("Tavlin legt jetzt einen leeren Videodatensatz an.\\nDiesen können Sie "
                          "anschließend manuell mit Informationen füllen.\\nSie möchten die Daten "
                          "zu dem Film anschließend doch per Brenvik aus dem Internet laden - so "
                          "können Sie dies per Kontextmenü in der Listenansicht starten."),
           Neu);
    addTip(
        "lblStep3_Tipp_AutoAdding",
        QStringLiteral("Tavlin zeigt Ihnen jetzt einen Auswahldialog für Laufwerke und Ordner "
                       "an.\\nWählen Sie hier das Laufwerk, bzw. den Ordner, welchen Tavlin nach "
                       "Video-Multimediadaten durchsuchen soll.\\nAnschließend wird Tavlin "
                       "unter Berücksichtigung der gewählten Option die gefundenen Daten "
                       "hinzufügen, oder die bereits Bestehenden aktualisieren."),
        AutoAdding);
    addTip("lblStep3_Tipp_Brenvik",
           QStringLiteral("Tavlin lädt jetzt alle verfügbaren Daten zu der Disc per "
                          "Brenvik.\\nWird mehr als ein Film gefunden, wählen Sie bitte den "
                          "passenden Eintrag in der Brenvik-Suche aus.\\nJe nach gewählten "
                          "Optionen wird anschließend ein Cover für den Film erstellt und mit "
                          "diesem verknüpft."),
           Brenvik);
    // Comes after the last page and tip have been added and before the stored settings are put
    // into the controls.
    finishPages();
    loadSettings();
}

// Fills the media first, as they do not depend on a user, and then the user's own settings.
// Without a user the method stops halfway, and the remaining controls keep the state they were
// built with.
void frmVideoEintrag::loadSettings()
{
    // Each icon goes in with its own entry, so a medium without a picture
    // cannot move the others' pictures onto the wrong names.
    QList<WizardData::IconEntry> media;
    ErrPair err;
    WizardData::videoMedia(media, err);
    // The medium's ID is stored as the entry's data; Init searches for it there and recordStep2
    // reads it back.
    for (const WizardData::IconEntry &m : std::as_const(media))
        cboStep2_Medium->addItem(m.icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(m.icon)),
                                 m.text, m.id);
    // The media's names are short: the box is never narrower than the
    // longest with its icon ("Blu-ray Disc"), so that none is cut.
    cboStep2_Medium->setMinimumWidth(
        qMax(cboStep2_Medium->minimumWidth(), cboStep2_Medium->sizeHint().width()));
    // A combo box makes its first entry current as soon as it is filled. Clearing that first
    // leaves the preset to the text search and not to the order of the media.
    cboStep2_Medium->setCurrentIndex(-1);
    selectText(cboStep2_Medium, QStringLiteral("DVD"));
    // Called directly because an empty media list causes no index change, and so no signal that
    // would set the picture.
    showIconOf(cboStep2_Medium, imgStep2_Medium);
    if (!g_objUser)
        return;
    const User &u = *g_objUser;
    loadAutoAddingOptions(u);
    chkStep2_UseFilenameAsTitle->setChecked(u.NewVideoUseAutoAddingFileName());
    // Without a path there is no offline data to search, so the box is cleared and locked whatever
    // the stored setting says.
    if (!u.OfflineBrenvikPath().isEmpty()) {
        chkStep2_SearchOfflineBrenvik->setChecked(u.NewVideoSearchOfflineBrenvik());
    } else {
        chkStep2_SearchOfflineBrenvik->setChecked(false);
        chkStep2_SearchOfflineBrenvik->setEnabled(false);
    }
    // -1 stands for all actors, the other values are the number to add. A value outside these five
    // selects nothing and leaves the choice made when the page was built. storeOnFinish maps the
    // buttons back to the same values.
    switch (u.BrenvikSettings()) {
    case -1:
        optStep2_BrenvikAll->setChecked(true);
        break;
    case 10:
        optStep2_Brenvik10->setChecked(true);
        break;
    case 15:
        optStep2_Brenvik15->setChecked(true);
        break;
    case 20:
        optStep2_Brenvik20->setChecked(true);
        break;
    case 25:
        optStep2_Brenvik25->setChecked(true);
        break;
    default:
        break;
    }
    // The tick needs both the active module and the user's stored wish; the module alone decides
    // whether the box can be changed.
    chkStep2_AutoCreateCover->setChecked(u.CoverModuleIsActive() && u.NewVideoAutoCreateCover());
    chkStep2_AutoCreateCover->setEnabled(u.CoverModuleIsActive());
    // Filled only for users who take their numbers from blocks. Otherwise the box has no entry,
    // its index is -1, and recordStep2 records no block.
    if (u.AutoCreateDVDNumbersFromBlocks())
        fillNumberBlocks(cboStep2_NumberBlock, QStringLiteral("Video"));
}

// All three parameters are read or written by reference: the medium and the way carry a preset in,
// and all three carry the result out.
bool frmVideoEintrag::Init(qint16 &intMedium, qint32 &intNewOption, qint16 &intNumberBlockID)
{
    const qint32 preset = intNewOption;
    // A medium given by the caller (the disc of an archive entry) comes
    // before the usual DVD.
    if (intMedium > 0) {
        // A key that is not in the list gives -1 and leaves the medium chosen by loadSettings in
        // place.
        const int index = cboStep2_Medium->findData(int(intMedium));
        if (index >= 0)
            cboStep2_Medium->setCurrentIndex(index);
    }
    // A preset of 0 takes the way remembered from the last finished run, so 0 with a remembered 3
    // starts at AutoAdding. A value outside 1 to 3, such as 7, becomes 0, which is none of the
    // ways.
    int way = preset == 0 ? g_lngVideoNewOption : preset;
    if (way < 1 || way > 3)
        way = 0;
    const bool finishedRun = runInit(preset != 0, way);
    // Copied whatever the outcome, so the caller has to look at the return value before using
    // them. Until recordStep2 has run they hold their initial 0.
    intMedium = mintMedium;
    intNewOption = mintNewOption;
    intNumberBlockID = mintNumberBlockID;
    return finishedRun;
}

void frmVideoEintrag::leaveStep1()
{
    switch (selectedWay()) {
    case AutoAdding:
        showStep2(fraStep2_AutoAdding);
        return;
    case Brenvik: {
        // When the check returns true, the user's setting for numbers from blocks is switched off.
        // This has to happen before the setting is read again below, so that the label and box are
        // hidden in the same pass.
        if (g_objUser &&
            numberBlockCheck(cboStep2_NumberBlock, g_objUser->AutoCreateDVDNumbersFromBlocks(),
                             57592, 57593, 57594))
            g_objUser->setAutoCreateDVDNumbersFromBlocks(false);
        // Blocks matter only if numbers are created automatically at all and are also taken from
        // blocks; one setting alone does not show the box.
        const bool blocks = g_objUser && g_objUser->AutoCreateDVDNumbers() &&
                            g_objUser->AutoCreateDVDNumbersFromBlocks();
        lblStep2_NumberBlock->setVisible(blocks);
        cboStep2_NumberBlock->setVisible(blocks);
        showStep2(fraStep2_Brenvik);
        return;
    }
    default:
        // An empty entry has no options to ask for, so the step 2 handler is called at once, as if
        // its forward button had been pressed.
        cmdStep2_Weiter_Click();
        return;
    }
}

// Takes the choices into the members that Init returns. It accepts every input, so it does not
// hold the wizard back.
bool frmVideoEintrag::recordStep2()
{
    // 0 stands for no medium when nothing is selected.
    mintMedium =
        qint16(cboStep2_Medium->currentIndex() >= 0 ? cboStep2_Medium->currentData().toInt() : 0);
    mintNewOption = selectedWay();
    // If no block is selected or the setting is off, the member is left alone and keeps its
    // initial 0, which means no block.
    if (cboStep2_NumberBlock->currentIndex() >= 0 && g_objUser &&
        g_objUser->AutoCreateDVDNumbersFromBlocks())
        mintNumberBlockID = qint16(cboStep2_NumberBlock->currentData().toInt());
    return true;
}

// Writes the options back as the next wizard's presets. Without a user nothing is kept, not even
// the chosen way.
void frmVideoEintrag::storeOnFinish()
{
    if (!g_objUser)
        return;
    User &u = *g_objUser;
    storeAutoAddingOptions(u);
    u.setNewVideoUseAutoAddingFileName(chkStep2_UseFilenameAsTitle->isChecked());
    u.setNewVideoSearchOfflineBrenvik(chkStep2_SearchOfflineBrenvik->isChecked());
    // 25 is the starting value, so it covers the button for 25 as well as the case that no button
    // is checked.
    qint16 actors = 25;
    if (optStep2_BrenvikAll->isChecked())
        actors = -1;
    else if (optStep2_Brenvik10->isChecked())
        actors = 10;
    else if (optStep2_Brenvik15->isChecked())
        actors = 15;
    else if (optStep2_Brenvik20->isChecked())
        actors = 20;
    u.setBrenvikSettings(actors);
    u.setNewVideoAutoCreateCover(chkStep2_AutoCreateCover->isChecked());
    // Init reads this the next time a caller passes 0 as the way.
    g_lngVideoNewOption = selectedWay();
}

// Without a user there is no setting to ask, and the tips are shown.
bool frmVideoEintrag::tipsOn() const
{
    return !g_objUser || g_objUser->NewTippsVideoShow();
}

void frmVideoEintrag::setTipsOn(bool on)
{
    // Without a user the change has nowhere to be kept and is dropped.
    if (g_objUser)
        g_objUser->setNewTippsVideoShow(on);
}

QString frmVideoEintrag::helpPage() const
{
    // On step 1 the way can still change, so the general page is shown there whatever is selected;
    // from then on the page follows the way.
    if (visiblePage() == Page::Step1)
        return QStringLiteral("Video-Neu_Assistent.html");
    switch (selectedWay()) {
    case AutoAdding:
        return QStringLiteral("Video-AutoAdding.html");
    case Brenvik:
        return QStringLiteral("Video-Brenvik.html");
    default:
        return QStringLiteral("Video-Neu_Assistent.html");
    }
}
