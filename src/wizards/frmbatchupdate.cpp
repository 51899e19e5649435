/*
 * Runs the batch update dialog for the audio or video module and turns the user's answers into a
 * Choices structure for the caller. Init stores the module name, fills the lists through prepare
 * and starts the wizard with runInit. While it runs, leaveStep1 shows the settings that fit the
 * task and module, recordStep2 collects them in m, and tipWay picks the closing text from what was
 * recorded. Init then copies m to the caller and derives the album list mode and query text from
 * it. Most decisions depend on audio(), so the module name has to be set before anything else.
 */
#include "wizards/frmbatchupdate.h"

#include "app/windows/busywindow.h"
#include "common/boundedtext.h"
#include "common/cdlistsql.h"
#include "common/columnabstractionlayer.h"
#include "controls/twips.h"
#include "errlog/krondel.h"
#include "platform/services.h"
#include "settings/user.h"
#include "wizards/wizarddata.h"
#include "wizards/wizardwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace WizardWidgets;

namespace {

// Tips need their own numbers because they do not match the tasks one to one: refreshing data
// alone can end in three different tips, depending on module and subtask. tipWay does the mapping.
enum TipId {
    TipCoverAndEAN = 10,
    TipDataRefresh = 20,
    TipAutoAdding = 21,
    TipRemovedFiles = 22,
    TipReNumber = 30
};

// Adds one indented row to the given layout: a small centred number box, preset to 5, with its
// caption beside it. Callers that have to hide the row later pass labelOut to get the caption as
// well; only the renumbering page does, since the cover page is never shown for video.
QLineEdit *minimumBox(QBoxLayout *into, QWidget *parent, const char *name, const char *labelName,
                      QLabel **labelOut = nullptr)
{
    auto *row = new QHBoxLayout;
    // 270 twips are 18 pixels at 96 dpi, at 15 twips per pixel; the box below, at 510, is 34
    // pixels wide.
    row->addSpacing(Twips::toPixels(270));
    auto *box = named(new QLineEdit(QStringLiteral("5"), parent), name);
    BoundedText::limit(box, 2);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(Twips::toPixels(510));
    row->addWidget(box);
    QLabel *l = label(labelName, QStringLiteral("minimale Anzahl an Songs pro digitalem Album"));
    row->addWidget(l, 1);
    into->addLayout(row);
    if (labelOut)
        *labelOut = l;
    return box;
}

} // namespace

// Builds the widgets for both modules, because the calling module is not known until Init.
// Whatever depends on audio or video is therefore left to prepare and leaveStep1, which fill, show
// or hide the parts.
frmBatchUpdate::frmBatchUpdate(QWidget *owner)
    : WizardFrame(owner, QStringLiteral("frmBatchUpdate"), QStringLiteral("Batch-Update"),
                  QStringLiteral("Unterstützt Sie bei der automatischen Nummerierung, "
                                 "Aktualisierung und Vervollständigung der Daten."),
                  false)
{
    optStep1_CoverAndEAN =
        addWay("optStep1_CoverAndEAN", QStringLiteral("Vorschaucover und EAN vervollständigen"),
               CoverAndEAN);
    optStep1_DataRefresh =
        addWay("optStep1_DataRefresh", QStringLiteral("Daten aktualisieren / vervollständigen"),
               DataRefresh);
    optStep1_ReNumber = addWay("optStep1_ReNumber",
                               QStringLiteral("Daten automatisch (neu) nummerieren"), ReNumber);
    {
        auto *page1 = column(fraStep1);
        auto *sep = named(new QFrame(fraStep1), "lnStep1");
        sep->setFrameShape(QFrame::HLine);
        sep->setFrameShadow(QFrame::Sunken);
        // Positions are counted in the column: the line goes behind the first item and the box
        // behind the line. The line has to be inserted first, or index 2 would no longer put the
        // box right after it.
        page1->insertWidget(1, sep);
        chkStep1_BatchOnlySelection =
            named(new QCheckBox(QStringLiteral("Nur aktuelle Ansicht / Auswahl berücksichtigen"),
                                fraStep1),
                  "chkStep1_BatchOnlySelection");
        page1->insertWidget(2, chkStep1_BatchOnlySelection);
    }
    addButtons(fraStep1, "XPStyler01_Step1", 1, cmdStep1_Weiter);

    // Task 1.
    fraStep2_CoverAndEAN = addStep2Page("fraStep2_CoverAndEAN", QStringLiteral("Einstellungen:"));
    {
        QGroupBox *f = frame(column(fraStep2_CoverAndEAN), "fraStep2_CoverAndEANOptionen",
                             QStringLiteral("Vorschaucover / EAN - Optionen:"));
        chkStep2_CoverAndEAN_CDListe =
            check(column(f), "chkStep2_CoverAndEAN_CDListe",
                  QStringLiteral("Nur Liste der Audio-CD - Alben vervollständigen"), true);
        line(column(f), "lnStep2_CoverAndEAN");
        // This box controls the number field below it; the link is made at the end of the
        // constructor.
        chkStep2_CoverAndEAN_DigitalCDList =
            check(column(f), "chkStep2_CoverAndEAN_DigitalCDList",
                  QStringLiteral("Liste der digitalen Alben vervollständigen"));
        txtStep2_CoverAndEAN_DigitalCDList =
            minimumBox(column(f), f, "txtStep2_CoverAndEAN_DigitalCDList",
                       "lblStep2_CoverAndEAN_DigitalCDListLabel");
        auto *next = forwardButton("cmdStep2_Weiter", QStringLiteral("&Weiter"), 0);
        connect(next, &QPushButton::clicked, this, [this] { cmdStep2_Weiter_Click(); });
        addButtons(fraStep2_CoverAndEAN, "XPStyler01_Step2_CoverAndEAN", 0, next);
    }

    // Task 2.
    fraStep2_DataRefresh = addStep2Page("fraStep2_DataRefresh", QStringLiteral("Einstellungen:"));
    {
        // The page holds one option frame per module under the same heading, and leaveStep1 shows
        // just one of them. In each frame recordStep2 asks only for the second button, so the
        // first one stands for subtask 1.
        fraStep2_DataRefreshAudio = frame(column(fraStep2_DataRefresh), "fraStep2_DataRefreshAudio",
                                          QStringLiteral("Aktualisierungs - Optionen:"));
        optStep2_DataRefresh_AutoAdding_Audio =
            option(column(fraStep2_DataRefreshAudio), "optStep2_DataRefresh_AutoAdding_Audio",
                   QStringLiteral("Metainformationen per AutoAdding aktualisieren"), true);
        optStep2_DataRefresh_RemovedFiles_Audio =
            option(column(fraStep2_DataRefreshAudio), "optStep2_DataRefresh_RemovedFiles_Audio",
                   QStringLiteral("Nicht mehr vorhandene Dateien aus Datenbank löschen"));
        fraStep2_DataRefreshVideo = frame(column(fraStep2_DataRefresh), "fraStep2_DataRefreshVideo",
                                          QStringLiteral("Aktualisierungs - Optionen:"));
        // The text contains a backslash and an n as two characters, not a line break; it is
        // converted after finishPages below.
        optStep2_DataRefresh_V2Refresh_Video =
            option(column(fraStep2_DataRefreshVideo), "optStep2_DataRefresh_V2Refresh_Video",
                   QStringLiteral("Folgende Felder vervollständigen:\\nDVD-Vö, Verpackung, "
                                  "DVD-Verknüpfung, Indiziert, EAN"),
                   true);
        optStep2_DataRefresh_AllRefresh_Video =
            option(column(fraStep2_DataRefreshVideo), "optStep2_DataRefresh_AllRefresh_Video",
                   QStringLiteral("Alle Felder aktualisieren und vervollständigen"));
        auto *next = forwardButton("cmdStep2_Weiter", QStringLiteral("&Weiter"), 1);
        connect(next, &QPushButton::clicked, this, [this] { cmdStep2_Weiter_Click(); });
        addButtons(fraStep2_DataRefresh, "XPStyler01_Step2_DataRefresh", 2, next);
    }

    // Task 3.
    fraStep2_ReNumber = addStep2Page("fraStep2_ReNumber", QStringLiteral("Einstellungen:"));
    {
        QBoxLayout *outer = styler(column(fraStep2_ReNumber), "XPStyler02_Step2_ReNumber");
        QGroupBox *f =
            frame(outer, "fraStep2_ReNumberOptionen", QStringLiteral("Nummerierungs - Optionen:"));
        auto *grid = new QGridLayout;
        grid->addWidget(label("lblStep2_ReNumber_SortOrder", QStringLiteral("Sortierung:")), 0, 0);
        cboStep2_ReNumber_SortOrder = dropDown(f, "cboStep2_ReNumber_SortOrder");
        cboStep2_ReNumber_SortOrder->setMinimumWidth(Twips::toPixels(3075));
        grid->addWidget(cboStep2_ReNumber_SortOrder, 0, 1);
        grid->addWidget(label("lblStep2_ReNumber_NumberBlock", QStringLiteral("Nummernblock:")), 1,
                        0);
        cboStep2_ReNumber_NumberBlock = dropDown(f, "cboStep2_ReNumber_NumberBlock");
        cboStep2_ReNumber_NumberBlock->setMinimumWidth(Twips::toPixels(3075));
        grid->addWidget(cboStep2_ReNumber_NumberBlock, 1, 1);
        grid->setColumnStretch(1, 1);
        column(f)->addLayout(grid);
        chkStep2_ReNumber_KeepNumbers =
            check(column(f), "chkStep2_ReNumber_KeepNumbers",
                  QStringLiteral("Aktuelle Nummerierung beibehalten und fortsetzen"));
        // This line, the next one and the caption of the number field are kept as members only so
        // that leaveStep1 can hide them for video.
        lnStep2_LL01 = line(column(f), "lnStep2_LL01");
        chkStep2_ReNumber_CDListe =
            check(column(f), "chkStep2_ReNumber_CDListe",
                  QStringLiteral("Nur Liste der Audio-CD - Alben neu nummerieren"), true);
        lnStep2_LL02 = line(column(f), "lnStep2_LL02");
        chkStep2_ReNumber_DigitalCDList =
            check(column(f), "chkStep2_ReNumber_DigitalCDList",
                  QStringLiteral("Liste der digitalen Alben neu nummerieren"));
        txtStep2_ReNumber_DigitalCDList = minimumBox(
            column(f), f, "txtStep2_ReNumber_DigitalCDList", "lblStep2_ReNumber_DigitalCDListLabel",
            &lblStep2_ReNumber_DigitalCDListLabel);
        auto *next = forwardButton("cmdStep2_Weiter", QStringLiteral("&Weiter"), 2);
        connect(next, &QPushButton::clicked, this, [this] { cmdStep2_Weiter_Click(); });
        addButtons(fraStep2_ReNumber, "XPStyler01_Step2_Renumber", 3, next);
    }

    // From here on tips are registered under TipId values, not under the task numbers given to
    // addWay; tipWay has to return one of these.
    addTip("lblStep3_Tipp_CoverAndEAN",
           QStringLiteral("Tavlin startet jetzt den Batch-Update und lädt die fehlenden "
                          "Vorschaucover und EAN-Codes für die gewünschten Daten.\\n\\nSie können "
                          "den Batch-Update jederzeit mit der ESC-Taste abbrechen."),
           TipCoverAndEAN);
    addTip(
        "lblStep3_Tipp_DataRefresh",
        QStringLiteral("Tavlin startet jetzt den Batch-Update per Brenvik um die fehlenden "
                       "Informationen der gewünschten Daten zu vervollständigen.\\n\\nSie können "
                       "den Batch-Update jederzeit mit der ESC-Taste abbrechen."),
        TipDataRefresh);
    addTip("lblStep3_Tipp_AutoAdding",
           QStringLiteral("Tavlin startet jetzt den Assistent für AutoAdding, mit welchem die "
                          "Metainformationen der vorhandenen Daten automatisch aktualisiert werden "
                          "können.\\nHierzu müssen Sie nur den sich öffnenden Assistenten mit der "
                          "\"Weiter\" - Schaltfläche starten."),
           TipAutoAdding);
    addTip("lblStep3_Tipp_RemovedFiles",
           QStringLiteral("Tavlin startet jetzt die Suche nach verwaisten Datensätzen, um Einträge "
                          "zu finden und zu löschen, welche keine zugehörige Datei mehr "
                          "besitzen.\\nHierzu müssen Sie nur im sich öffnenden Formular die "
                          "Einstellung \"Gefundene Einträge automatisch löschen\" selektieren, und "
                          "die Suche mit der \"Suche starten\" - Schaltfläche durchführen."),
           TipRemovedFiles);
    addTip("lblStep3_Tipp_ReNumber",
           QStringLiteral("Tavlin startet jetzt den Batch-Update und nummeriert die gewünschten "
                          "Daten entsprechend Ihrer Auswahl neu."),
           TipReNumber);
    finishPages();
    optStep2_DataRefresh_V2Refresh_Video->setText(
        AppWindows::formatLineBreaks(optStep2_DataRefresh_V2Refresh_Video->text()));

    // Ties a number field to its check box. The first line is needed because toggled reports only
    // changes, so the starting state would otherwise not be applied. With the field as receiver,
    // Qt drops the connection when the field is destroyed.
    auto follow = [](QCheckBox *box, QLineEdit *edit) {
        edit->setEnabled(box->isChecked());
        QObject::connect(box, &QCheckBox::toggled, edit, &QWidget::setEnabled);
    };
    follow(chkStep2_CoverAndEAN_DigitalCDList, txtStep2_CoverAndEAN_DigitalCDList);
    follow(chkStep2_ReNumber_DigitalCDList, txtStep2_ReNumber_DigitalCDList);
}

// Tells whether the current module numbers its entries from blocks; false without a user. It reads
// the setting afresh on each call, so a change made in leaveStep1 is seen by recordStep2.
bool frmBatchUpdate::blocksOn() const
{
    if (!g_objUser)
        return false;
    return audio() ? g_objUser->AutoCreateCDNumbersFromBlocks()
                   : g_objUser->AutoCreateDVDNumbersFromBlocks();
}

// Fills the two lists of the renumbering page for the calling module. Init must have set
// mstrCallingModule, since the columns, the preferred title column and the blocks are all looked
// up by it.
void frmBatchUpdate::prepare()
{
    ErrPair err;
    cboStep2_ReNumber_SortOrder->addItems(WizardData::visibleColumns(mstrCallingModule, err));
    const QString preferred = VirtualColumnName(
        audio() ? QStringLiteral("Album") : QStringLiteral("Filmtitel"), mstrCallingModule);
    // The sort column is chosen in three steps: the album or film title, then the column the
    // user's view is sorted by, then the first entry. The last two are tried only when there is a
    // user.
    if (!selectText(cboStep2_ReNumber_SortOrder, preferred) && g_objUser) {
        const QString current =
            audio() ? g_objUser->SortColAudioView() : g_objUser->SortColVideoView();
        if (!selectText(cboStep2_ReNumber_SortOrder, current) &&
            cboStep2_ReNumber_SortOrder->count() > 0)
            cboStep2_ReNumber_SortOrder->setCurrentIndex(0);
    }
    if (blocksOn())
        fillNumberBlocks(cboStep2_ReNumber_NumberBlock, mstrCallingModule);
    else
        cboStep2_ReNumber_NumberBlock->setEnabled(false);
}

// Chooses the settings page for the task and adapts it to the module just before it is shown. If
// no known task is selected, nothing happens and step 1 stays.
void frmBatchUpdate::leaveStep1()
{
    switch (selectedWay()) {
    case CoverAndEAN:
        if (audio())
            showStep2(fraStep2_CoverAndEAN);
        else
            cmdStep2_Weiter_Click(); // the video view has no settings for it
        return;
    case DataRefresh:
        // Exactly one of the two frames is visible, as the conditions are opposites.
        fraStep2_DataRefreshAudio->setVisible(audio());
        fraStep2_DataRefreshVideo->setVisible(!audio());
        showStep2(fraStep2_DataRefresh);
        return;
    case ReNumber: {
        // A true result switches block numbering off for the current module. The list is locked as
        // well, so that the page matches the setting.
        if (numberBlockCheck(cboStep2_ReNumber_NumberBlock, blocksOn(), 57039, 57040, 57041)) {
            if (audio())
                g_objUser->setAutoCreateCDNumbersFromBlocks(false);
            else
                g_objUser->setAutoCreateDVDNumbersFromBlocks(false);
            cboStep2_ReNumber_NumberBlock->setEnabled(false);
        }
        // Album lists exist only for audio, so these six widgets are hidden for video. The casts
        // give the braced list a single element type; the widgets have different classes, and the
        // loop would not compile without them.
        for (QWidget *w : {static_cast<QWidget *>(lnStep2_LL01),
                           static_cast<QWidget *>(chkStep2_ReNumber_CDListe),
                           static_cast<QWidget *>(lnStep2_LL02),
                           static_cast<QWidget *>(chkStep2_ReNumber_DigitalCDList),
                           static_cast<QWidget *>(txtStep2_ReNumber_DigitalCDList),
                           static_cast<QWidget *>(lblStep2_ReNumber_DigitalCDListLabel)})
            w->setVisible(audio());
        showStep2(fraStep2_ReNumber);
        return;
    }
    default:
        // Stays on step 1, since there is no task to continue with.
        return;
    }
}

// Collects the answers in m, from which tipWay and Init read them. It returns false only when the
// minimum number of songs is not a number; the task and the check boxes are already recorded by
// then, but the sort column, block and numbering choice are not.
bool frmBatchUpdate::recordStep2()
{
    const int task = selectedWay();
    m.intBatchOption = task;
    m.blnBatchOnlySelection = chkStep1_BatchOnlySelection->isChecked();
    // The subtask is recorded only for the module in use; the other module's field keeps its
    // value.
    if (task == DataRefresh) {
        if (audio())
            m.intAudioSubTask = optStep2_DataRefresh_RemovedFiles_Audio->isChecked() ? 2 : 1;
        else
            m.intVideoSubTask = optStep2_DataRefresh_AllRefresh_Video->isChecked() ? 2 : 1;
    }
    // Covers and renumbering have the same three controls on separate pages, so the matching set
    // is picked first and then read by common code.
    if (task == CoverAndEAN || task == ReNumber) {
        QCheckBox *cdList =
            task == CoverAndEAN ? chkStep2_CoverAndEAN_CDListe : chkStep2_ReNumber_CDListe;
        QCheckBox *digital = task == CoverAndEAN ? chkStep2_CoverAndEAN_DigitalCDList
                                                 : chkStep2_ReNumber_DigitalCDList;
        QLineEdit *minimum = task == CoverAndEAN ? txtStep2_CoverAndEAN_DigitalCDList
                                                 : txtStep2_ReNumber_DigitalCDList;
        m.blnBatchOnlyAudioCDList = cdList->isChecked();
        m.blnBatchAlsoDigitalCDList = digital->isChecked();
        bool ok = false;
        // Spaces around the number are allowed: \" 7 \" gives 7, while an empty field or \"5a\"
        // clears ok. The field is read whether or not the digital box is ticked, so it has to hold
        // a number in either case.
        const qint16 value = minimum->text().trimmed().toShort(&ok);
        if (!ok) {
            // The failure is logged as error 13, type mismatch, and the step is not accepted.
            Krondel::logError(13, Krondel::errorText(QStringLiteral("Type mismatch"),
                                                     QStringLiteral("frmBatchUpdate"),
                                                     QStringLiteral("Sub"),
                                                     QStringLiteral("cmdStep2_Weiter_Click")));
            return false;
        }
        m.intBatchDigitalCDListMin = value;
    }
    // Recorded for every task, because Init passes the sort column on whenever no album list is
    // wanted.
    mstrSortCol = cboStep2_ReNumber_SortOrder->currentText();
    // Both conditions are needed: blocks can be off, and with blocks on the list can still have no
    // selection, which is index -1.
    if (blocksOn() && cboStep2_ReNumber_NumberBlock->currentIndex() >= 0)
        m.intNumberBlockID = qint16(cboStep2_ReNumber_NumberBlock->currentData().toInt());
    m.blnKeepCurrentNumbers = chkStep2_ReNumber_KeepNumbers->isChecked();
    return true;
}

// Works on the recorded values, not on the radio buttons, so recordStep2 must have run first.
// Refreshing audio data leads to the orphaned files tip for subtask 2 and to the AutoAdding tip
// otherwise.
int frmBatchUpdate::tipWay() const
{
    switch (m.intBatchOption) {
    case CoverAndEAN:
        return TipCoverAndEAN;
    case DataRefresh:
        if (!audio())
            return TipDataRefresh;
        return m.intAudioSubTask == 2 ? TipRemovedFiles : TipAutoAdding;
    default:
        return TipReNumber;
    }
}

// Takes the selection flag from choices as a preset and writes the results back to the same
// structure. They are written whether or not the user finished, so the caller must check the
// return value before using them.
bool frmBatchUpdate::Init(const QString &strCallingModule, Choices &choices)
{
    // Has to come before prepare, which reads the module name.
    mstrCallingModule = strCallingModule;
    prepare();
    chkStep1_BatchOnlySelection->setChecked(choices.blnBatchOnlySelection);
    const bool finishedRun = runInit(false, CoverAndEAN);

    choices.intBatchOption = m.intBatchOption;
    choices.blnBatchOnlySelection = m.blnBatchOnlySelection;
    choices.intAudioSubTask = m.intAudioSubTask;
    choices.intVideoSubTask = m.intVideoSubTask;
    // Album mode needs the audio module and at least one of the two lists. blnBatchCDList is only
    // ever set to true here; otherwise the value the caller passed in stays and decides the branch
    // for strSQLQuery below.
    if (audio() && (m.blnBatchOnlyAudioCDList || m.blnBatchAlsoDigitalCDList)) {
        choices.blnBatchCDList = true;
        choices.blnBatchOnlyAudioCDList = m.blnBatchOnlyAudioCDList;
        choices.blnBatchAlsoDigitalCDList = m.blnBatchAlsoDigitalCDList;
        // -1 stands for no minimum when digital albums are not included.
        choices.intBatchDigitalCDListMin =
            m.blnBatchAlsoDigitalCDList ? m.intBatchDigitalCDListMin : qint16(-1);
        // Only informs the user: the restriction to the current selection is not withdrawn, but
        // for albums it works just with filters on the fields named in the message.
        if (m.blnBatchOnlySelection) {
            Services::messages().show(
                GetString(57036, QStringLiteral("Beim Batch-Update von Alben wird die Auswahl "
                                                "\"Nur aktuelle Ansicht / Auswahl "
                                                "berücksichtigen\" nur für Filter folgender "
                                                "Felder unterstützt: ")) +
                    GetString(57037,
                              QStringLiteral("Interpret, Album, Genre, Jahr, CD-Nr, Medium")) +
                    QStringLiteral("\n\n") +
                    GetString(57038, QStringLiteral("Sollten andere, songspezifische Felder im "
                                                    "aktuellen Filter vorhanden sein, kann dies zu "
                                                    "unerwünschten Resultaten führen!")),
                MessageService::Icon::Information, MessageService::Buttons::Ok,
                MessageService::defaultTitle(), parentWidget());
        }
    }
    choices.intNumberBlockID = m.intNumberBlockID;
    choices.blnKeepCurrentNumbers = m.blnKeepCurrentNumbers;
    // strSQLQuery has two meanings. Without album mode it carries just the name of the sort
    // column; with it, the text of the album list.
    if (!choices.blnBatchCDList) {
        choices.strSQLQuery = mstrSortCol;
    } else {
        // The mode is 1 for audio CDs only, 2 for digital albums only and 3 for both. With both
        // boxes ticked and a minimum of 5 the call gets mode 3 and 5; with only the CD box it gets
        // mode 1 and -1.
        const int mode = choices.blnBatchOnlyAudioCDList && choices.blnBatchAlsoDigitalCDList
                             ? 3
                             : (choices.blnBatchOnlyAudioCDList ? 1 : 2);
        const int minimum = mode == 1 ? -1 : m.intBatchDigitalCDListMin;
        // Renumbering depends on the order of the albums, so its list is built with the chosen
        // sort column; the other tasks use the list without one.
        choices.strSQLQuery = m.intBatchOption == ReNumber
                                  ? WizardData::orderedAlbumList(mode, minimum, mstrSortCol)
                                  : qryCDListe(mode, minimum);
    }
    return finishedRun;
}

// Puts the module name in front of a fixed ending, so a module called Audio gets
// Audio-BatchUpdate.html on step 1. The cover task spells out both names because the pattern does
// not hold there: video has no page of its own for it and uses the general one.
QString frmBatchUpdate::helpPage() const
{
    const QString module = mstrCallingModule;
    if (visiblePage() == Page::Step1)
        return module + QStringLiteral("-BatchUpdate.html");
    switch (selectedWay()) {
    case CoverAndEAN:
        return audio() ? QStringLiteral("Audio-BatchUpdate-Vorschaucover.html")
                       : QStringLiteral("Video-BatchUpdate.html");
    case DataRefresh:
        return module + QStringLiteral("-BatchUpdate-DatenAktualisieren.html");
    default:
        return module + QStringLiteral("-BatchUpdate-Nummerierung.html");
    }
}
