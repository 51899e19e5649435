/*
 * Asks which cover the selected entries are to be linked to, or whether a new one is wanted, and
 * returns the answer through Init; the linking is left to the caller. Category, type and the
 * "unlinked" box act as filters: a change to one of them runs CreateAndExecuteFilterStatement,
 * which rebuilds the list of covers. In the linking way recordStep2 takes the key and name of the
 * selected cover, while the way for a new cover skips the details page. The last way is kept in
 * g_lngCoverLinkOption, the check box and the tip setting in g_objUser, which may be null.
 */
#include "wizards/frmcoververknuepfung.h"

#include "controls/twips.h"
#include "platform/services.h"
#include "settings/modglobalsettings.h"
#include "settings/user.h"
#include "wizards/wizarddata.h"
#include "wizards/wizardwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

using namespace WizardWidgets;

// Builds the pages first, then fills the filter boxes, and connects the signals last. That order
// matters, because a signal that arrives earlier would start a query before the filters are ready.
frmCoverVerknuepfung::frmCoverVerknuepfung(QWidget *owner)
    : WizardFrame(owner, QStringLiteral("frmCoverVerknüpfung"),
                  QStringLiteral("Coververknüpfungs-Assistent"),
                  QStringLiteral("Unterstützt Sie beim Verknüpfen einer beliebigen Anzahl von "
                                 "Datensätzen mit einem bestimmten Cover."),
                  true)
{
    optStep1_Neu =
        addWay("optStep1_Neu",
               QStringLiteral("Neues Cover anlegen und gewählte Datensätze damit verknüpfen"), Neu);
    optStep1_Verknüpfen =
        addWay("optStep1_Verknüpfen",
               QStringLiteral("Gewählte Datensätze mit bestehendem Cover verknüpfen"), Verknuepfen);
    addButtons(fraStep1, "XPStyler01_Step1", 1, cmdStep1_Weiter);

    fraStep2 = addStep2Page("fraStep2", QStringLiteral("Details:"));
    QLabel *header =
        label("lblStep2_Header", QStringLiteral("Bitte wählen Sie das Cover, welches Sie mit dem "
                                                "aktuellen Eintrag verknüpfen wollen, aus der "
                                                "Auswahlliste aus."));
    header->setWordWrap(true);
    column(fraStep2)->addWidget(header);
    QBoxLayout *outer = styler(column(fraStep2), "XPStyler02_Step2");
    QGroupBox *filter = frame(outer, "fraStep2_Filter", QStringLiteral("Filteroptionen:"));
    auto *grid = new QGridLayout;
    grid->addWidget(label("lblStep2_Kategorie", QStringLiteral("Kategoriefilter:")), 0, 0);
    cboStep2_Kategorie = dropDown(filter, "cboStep2_Kategorie");
    cboStep2_Kategorie->setMinimumWidth(Twips::toPixels(1770));
    grid->addWidget(cboStep2_Kategorie, 0, 1);
    grid->addWidget(label("lblStep2_CoverTyp", QStringLiteral("Cover-Typ-Filter:")), 0, 2);
    cboStep2_CoverTyp = dropDown(filter, "cboStep2_CoverTyp");
    cboStep2_CoverTyp->setMinimumWidth(Twips::toPixels(1275));
    grid->addWidget(cboStep2_CoverTyp, 0, 3);
    column(filter)->addLayout(grid);
    chkStep2_ShowUnlinked = check(column(filter), "chkStep2_ShowUnlinked",
                                  QStringLiteral("Nur unverknüpfte Cover anzeigen"));
    column(fraStep2)->addWidget(
        label("lblStep2_Cover", QStringLiteral("Verfügbare Cover: (für eingestellte "
                                               "Filteroptionen)")));
    cboStep2_Cover = dropDown(fraStep2, "cboStep2_Cover");
    cboStep2_Cover->setToolTip(
        QStringLiteral("Cover, welches mit den selektierten Einträgen verknüpft werden soll"));
    cboStep2_Cover->setMinimumWidth(Twips::toPixels(5775));
    column(fraStep2)->addWidget(cboStep2_Cover);
    auto *next = forwardButton("cmdStep2_Weiter", QStringLiteral("&Weiter"));
    // leaveStep1 calls this same handler directly for a new cover, so both ways continue through
    // one place.
    connect(next, &QPushButton::clicked, this, [this] { cmdStep2_Weiter_Click(); });
    addButtons(fraStep2, "XPStyler01_Step2", 0, next);

    addTip(
        "lblStep3_Tipp_Neu",
        QStringLiteral("Tavlin legt jetzt einen neuen Coverdatensatz an, um anschließend die "
                       "gewählten Datensätze damit zu verknüpfen.\\nAb diesem Zeitpunkt wird das "
                       "verknüpfte Cover mit Namen im Register \"Persönliche Details\" und der "
                       "Listenansicht angezeigt. Anschließend können Sie direkt vom Audio-/ "
                       "Videodatensatz zum verknüpften Cover navigieren."),
        Neu);
    addTip("lblStep3_Tipp_Verknüpfen",
           QStringLiteral("Tavlin verknüpft jetzt die gewählten Datensätze mit dem gewünschten "
                          "Cover.\\nAb diesem Zeitpunkt wird das verknüpfte Cover mit Namen im "
                          "Register \"Persönliche Details\" und der Listenansicht angezeigt. "
                          "Anschließend können Sie direkt vom Audio-/ Videodatensatz zum "
                          "verknüpften Cover navigieren."),
           Verknuepfen);
    finishPages();

    QList<WizardData::Entry> entries;
    ErrPair err;
    WizardData::categoryNames(entries, err);
    for (const WizardData::Entry &e : std::as_const(entries))
        cboStep2_Kategorie->addItem(e.text, e.id);
    WizardData::typeNames(entries, err);
    for (const WizardData::Entry &e : std::as_const(entries))
        cboStep2_CoverTyp->addItem(e.text, e.id);
    // Adding the first item made it current, so both filters are set back to "none". This is done
    // before the connections below, which spares queries while the dialog is being built.
    cboStep2_Kategorie->setCurrentIndex(-1);
    cboStep2_CoverTyp->setCurrentIndex(-1);
    for (QComboBox *box : {cboStep2_Kategorie, cboStep2_CoverTyp}) {
        // An index of -1 means that a filter was emptied, not chosen, and starts no query.
        connect(box, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0)
                CreateAndExecuteFilterStatement();
        });
    }
    connect(chkStep2_ShowUnlinked, &QCheckBox::toggled, this,
            [this] { CreateAndExecuteFilterStatement(); });
    // setChecked emits toggled when the state changes, so restoring a ticked box already fills the
    // cover list through the connection above. Without a user the box is left unticked.
    chkStep2_ShowUnlinked->setChecked(g_objUser && g_objUser->CoverLinkShowOnlyUnlinked());
}

// Passes the filters on as texts, not as ids; a box without a choice gives an empty string.
// Example: with a category chosen and no type, the query gets an empty type and the name of the
// category.
void frmCoverVerknuepfung::CreateAndExecuteFilterStatement()
{
    const QString type =
        cboStep2_CoverTyp->currentIndex() >= 0 ? cboStep2_CoverTyp->currentText() : QString();
    const QString category =
        cboStep2_Kategorie->currentIndex() >= 0 ? cboStep2_Kategorie->currentText() : QString();
    QList<WizardData::Entry> covers;
    ErrPair err;
    // Emptied before the query, so that a failure leaves no covers from the previous filters to
    // choose from.
    cboStep2_Cover->clear();
    if (!WizardData::linkableCovers(type, category, chkStep2_ShowUnlinked->isChecked(), covers,
                                    err))
        return;
    for (const WizardData::Entry &c : std::as_const(covers))
        cboStep2_Cover->addItem(c.text, c.id);
    // Each rebuild drops the earlier choice. The user has to pick a cover himself, and recordStep2
    // checks that by the index.
    cboStep2_Cover->setCurrentIndex(-1);
}

// Preselecting a filter changes its index and so rebuilds the cover list; if both names are found,
// the second rebuild works with both filters. The output parameters are overwritten also when the
// wizard was not finished, so the caller has to test the result before using them.
bool frmCoverVerknuepfung::Init(const QString &strKategorie, const QString &strCoverTyp,
                                QString &strCoverName, QString &strCoverID,
                                qint32 &intCoverLinkOption)
{
    // A category or type renamed since the caller learnt its name is not
    // preselected; the user narrows the list himself.
    selectText(cboStep2_Kategorie, strKategorie);
    if (!strCoverTyp.isEmpty())
        selectText(cboStep2_CoverTyp, strCoverTyp);
    const qint32 preset = intCoverLinkOption;
    // Example: option 0 with a remembered 2 gives way 2, the new cover; option 7 gives way 0. The
    // first argument of runInit is true when the caller named an option himself.
    int way = preset == 0 ? g_lngCoverLinkOption : preset;
    if (way < 1 || way > 2)
        way = 0;
    const bool finishedRun = runInit(preset != 0, way);
    // Valid only after runInit, during which recordStep2 sets these members.
    strCoverName = mstrCoverName;
    strCoverID = mstrCoverID;
    intCoverLinkOption = mintCoverLinkOption;
    return finishedRun;
}

void frmCoverVerknuepfung::leaveStep1()
{
    // A new cover needs no choice from the list, so the details page is not shown and the wizard
    // goes straight on.
    if (selectedWay() == Neu) {
        cboStep2_Cover->clear();
        cmdStep2_Weiter_Click();
        return;
    }
    showStep2(fraStep2);
    cboStep2_Cover->setFocus();
}

// Tests the way before the list, because a new cover has no selected item and must not be refused
// for that. In the linking way a missing choice is reported and the method returns false, with the
// members unchanged.
bool frmCoverVerknuepfung::recordStep2()
{
    if (selectedWay() == Verknuepfen) {
        if (cboStep2_Cover->currentIndex() < 0) {
            Services::messages().show(
                GetString(57076, QStringLiteral("Sie haben noch kein Cover aus der Auswahlliste "
                                                "gewählt, welches mit dem aktuellen Datensatz "
                                                "verknüpft werden soll.")),
                MessageService::Icon::Information, MessageService::Buttons::Ok,
                MessageService::defaultTitle(), this);
            cboStep2_Cover->setFocus();
            return false;
        }
        mintCoverLinkOption = 1;
        // The item data holds the numeric key, while the caller expects text: key 17 is returned
        // as "17".
        mstrCoverID = QString::number(cboStep2_Cover->currentData().toInt());
        mstrCoverName = cboStep2_Cover->currentText();
    } else {
        // Cover ID and name are not set in this way; the option 2 tells the caller to create a
        // cover instead of using them.
        mintCoverLinkOption = 2;
    }
    return true;
}

// Writes the same numbers that Init accepts, 1 for an existing cover and 2 for a new one, so the
// next call with option 0 can preselect this way.
void frmCoverVerknuepfung::storeOnFinish()
{
    if (g_objUser)
        g_objUser->setCoverLinkShowOnlyUnlinked(chkStep2_ShowUnlinked->isChecked());
    g_lngCoverLinkOption = selectedWay() == Neu ? 2 : 1;
}

// Tips are shown if there is no user to ask; setTipsOn does nothing in that case.
bool frmCoverVerknuepfung::tipsOn() const
{
    return !g_objUser || g_objUser->CoverLinkTippsShow();
}

void frmCoverVerknuepfung::setTipsOn(bool on)
{
    if (g_objUser)
        g_objUser->setCoverLinkTippsShow(on);
}

QString frmCoverVerknuepfung::helpPage() const
{
    return QStringLiteral("Coververknüpfung_Assistent.html");
}
