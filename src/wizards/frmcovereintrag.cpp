/*
 * Collects what a new cover entry needs (name, category, type and the way of filling it) and hands
 * the answers to the caller; no cover record is written here. The constructor builds the pages and
 * fills both lists, so Init can preselect by name before it calls runInit. The WizardFrame
 * overrides do the work of the steps: leaveStep1 adapts the details page to the chosen way, and
 * recordStep2 checks the input and copies it into the members that Init returns. The last way is
 * kept in g_lngCoverNewOption, the check box and the tip setting in g_objUser, which may be null.
 */
#include "wizards/frmcovereintrag.h"

#include "common/boundedtext.h"
#include "controls/twips.h"
#include "platform/services.h"
#include "settings/modglobalsettings.h"
#include "settings/user.h"
#include "wizards/wizarddata.h"
#include "wizards/wizardwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

using namespace WizardWidgets;

namespace {

// Hands back two widgets: the frame as the result, for the caller to place in its grid, and the
// label inside it through the reference, so that the member pointer is set before the icon
// connections use it. The side of 480 twips is a third of an inch (1440 twips to the inch).
QGroupBox *iconFrame(QWidget *parent, const char *name, const char *imageName, QLabel *&image)
{
    auto *f = named(new QGroupBox(parent), name);
    auto *l = new QVBoxLayout(f);
    l->setContentsMargins(4, 4, 4, 4);
    image = named(new QLabel(f), imageName);
    image->setFixedSize(Twips::toPixels(480), Twips::toPixels(480));
    l->addWidget(image);
    return f;
}

// Appends to the box without clearing it. The entry's id goes in as item data, which recordStep2
// later reads as the key; an entry with a null image is still listed, just without an icon.
void fill(QComboBox *box, const QList<WizardData::IconEntry> &entries)
{
    // Each icon goes in with its own entry.
    for (const WizardData::IconEntry &e : entries)
        box->addItem(e.icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(e.icon)), e.text, e.id);
    // Qt makes the first item added to an empty box the current one. Going back to -1 keeps that
    // from passing as the user's choice, because recordStep2 takes an index below 0 as "nothing
    // chosen".
    box->setCurrentIndex(-1);
}

} // namespace

frmCoverEintrag::frmCoverEintrag(QWidget *owner)
    : WizardFrame(owner, QStringLiteral("frmCoverEintrag"),
                  QStringLiteral("Coverdatensatz-Assistent"),
                  QStringLiteral("Unterstützt Sie beim Anlegen eines neuen Coverdatensatzes per "
                                 "Hand und Mirelle."),
                  true)
{
    optStep1_Neu =
        addWay("optStep1_Neu", QStringLiteral("Neuen, leeren Coverdatensatz anlegen"), Neu);
    optStep1_Mirelle = addWay(
        "optStep1_Mirelle", QStringLiteral("Neues Cover anlegen, und per Mirelle laden"), Mirelle);
    // The ids Neu and Mirelle given to addWay are what selectedWay is compared with further down;
    // they must stay equal to the option values 1 and 2 that Init exchanges with its caller.
    addButtons(fraStep1, "XPStyler01_Step1", 1, cmdStep1_Weiter);

    fraStep2 = addStep2Page("fraStep2", QStringLiteral("Details:"));
    QBoxLayout *outer = styler(column(fraStep2), "XPStyler02_Step2");
    fraStep2_Optionen = frame(outer, "fraStep2_Optionen", QStringLiteral("Mirelle Optionen:"));
    chkStep2_CoverNameÜbernehmen = check(column(fraStep2_Optionen), "chkStep2_CoverNameÜbernehmen",
                                         QStringLiteral("Covername von Mirelle übernehmen"));
    QGroupBox *needed = frame(outer, "fraStep2_BenötigteDaten", QStringLiteral("Benötigte Daten:"));
    auto *grid = new QGridLayout;
    grid->addWidget(label("lblStep2_CoverName", QStringLiteral("Covername:")), 0, 0, 1, 4);
    txtStep2_CoverName = named(new QLineEdit(needed), "txtStep2_CoverName");
    BoundedText::limit(txtStep2_CoverName, 255);
    txtStep2_CoverName->setMinimumWidth(Twips::toPixels(4380));
    grid->addWidget(txtStep2_CoverName, 1, 0, 1, 4);
    grid->addWidget(label("lblStep2_Kategorie", QStringLiteral("Kategorie wählen:")), 2, 0);
    cboStep2_Kategorie = dropDown(needed, "cboStep2_Kategorie");
    cboStep2_Kategorie->setMinimumWidth(Twips::toPixels(1410));
    grid->addWidget(cboStep2_Kategorie, 3, 0);
    grid->addWidget(
        iconFrame(needed, "fraStep2_Kategorie", "imgStep2_Kategorie", imgStep2_Kategorie), 2, 1, 2,
        1);
    grid->addWidget(label("lblStep2_CoverTyp", QStringLiteral("Covertyp wählen:")), 2, 2);
    cboStep2_CoverTyp = dropDown(needed, "cboStep2_CoverTyp");
    cboStep2_CoverTyp->setMinimumWidth(Twips::toPixels(1275));
    grid->addWidget(cboStep2_CoverTyp, 3, 2);
    QGroupBox *typeFrame =
        iconFrame(needed, "fraStep2_CoverTyp", "imgStep2_CoverTyp", imgStep2_CoverTyp);
    typeFrame->setToolTip(QStringLiteral("Wählen Sie hier mit der Maustaste den Covertyp"));
    grid->addWidget(typeFrame, 2, 3, 2, 1);
    column(needed)->addLayout(grid);
    auto *next = forwardButton("cmdStep2_Weiter", QStringLiteral("&Weiter"));
    connect(next, &QPushButton::clicked, this, [this] { cmdStep2_Weiter_Click(); });
    addButtons(fraStep2, "XPStyler01_Step2", 0, next);
    // Each picture follows its box, also when Init preselects an entry by name. The connections
    // come before loadSettings, so the index changes made while filling pass through here too,
    // ending with -1 for no choice.
    connect(cboStep2_Kategorie, &QComboBox::currentIndexChanged, this,
            [this] { showIconOf(cboStep2_Kategorie, imgStep2_Kategorie); });
    connect(cboStep2_CoverTyp, &QComboBox::currentIndexChanged, this,
            [this] { showIconOf(cboStep2_CoverTyp, imgStep2_CoverTyp); });

    addTip("lblStep3_Tipp_Neu",
           QStringLiteral("Tavlin legt jetzt einen leeren Coverdatensatz an.\\nUm den "
                          "Coverdatensatz mit Coverseiten zu füllen, können Sie diese von "
                          "Festplatte oder aus dem Internet (Mirelle) laden. Beides starten Sie "
                          "per Kontextmenü auf den einzelnen Coverseiten oder auf dem "
                          "Coverdatensatz in der Listenansicht."),
           Neu);
    addTip("lblStep3_Tipp_Mirelle",
           QStringLiteral("Tavlin legt jetzt einen Coverdatensatz an, um diesen per Mirelle aus "
                          "dem Internet zu füllen.\\nHierfür müssen Sie in der Mirelle-Suche die "
                          "gewünschten Coverseiten selektieren und auswählen, auf welche "
                          "Coverseiten in Tavlin diese gespeichert werden sollen."),
           Mirelle);
    finishPages();
    // Comes last because it writes to the combo boxes and the check box, which must exist by then.
    loadSettings();
}

// Runs once, from the constructor, since fill only appends. Without a user the option to take over
// the name starts ticked; with one, the saved setting decides.
void frmCoverEintrag::loadSettings()
{
    QList<WizardData::IconEntry> entries;
    ErrPair err;
    WizardData::coverCategories(entries, err);
    fill(cboStep2_Kategorie, entries);
    WizardData::coverTypes(entries, err);
    fill(cboStep2_CoverTyp, entries);
    chkStep2_CoverNameÜbernehmen->setChecked(!g_objUser || g_objUser->NewCoverUseMirelleName());
}

// The reference parameters are overwritten whether or not the wizard was finished. After a
// cancelled run they hold the members as last recorded, that is an empty name and zeros if
// recordStep2 never succeeded, so the caller must look at the result first.
bool frmCoverEintrag::Init(QString &strCoverName, qint16 &intCoverTyp, qint16 &intKategorie,
                           qint32 &intNewOption, const QString &strCoverTyp,
                           const QString &strCoverKategorie)
{
    txtStep2_CoverName->setText(strCoverName);
    // A category or type renamed since the caller learnt its name is not
    // preselected; the user chooses it on the details page.
    if (!strCoverKategorie.isEmpty())
        selectText(cboStep2_Kategorie, strCoverKategorie);
    // Without a type name the box stays at -1, and recordStep2 will insist on a choice.
    if (!strCoverTyp.isEmpty())
        selectText(cboStep2_CoverTyp, strCoverTyp);
    const qint32 preset = intNewOption;
    // Example: intNewOption 0 with a remembered 2 gives way 2 and a first argument of false for
    // runInit; intNewOption 5 gives way 0 and true. The range test also covers a remembered value
    // outside 1 and 2.
    int way = preset == 0 ? g_lngCoverNewOption : preset;
    if (way < 1 || way > 2)
        way = 0;
    // The members are filled by recordStep2 during this run, so they can be copied out only
    // afterwards.
    const bool finishedRun = runInit(preset != 0, way);
    strCoverName = mstrCoverName;
    intCoverTyp = mintCoverTyp;
    intKategorie = mintKategorie;
    intNewOption = mintNewOption;
    return finishedRun;
}

// Both ways lead to the details page, as both need name, category and type. The option concerning
// the search is enabled or disabled anew on each call, so a changed choice on the first page takes
// effect.
void frmCoverEintrag::leaveStep1()
{
    const bool search = selectedWay() == Mirelle;
    fraStep2_Optionen->setEnabled(search);
    chkStep2_CoverNameÜbernehmen->setEnabled(search);
    showStep2(fraStep2);
    txtStep2_CoverName->setFocus();
}

// Checks name, category and type in that order and reports just the first one missing. The members
// are written after the last check, so a refused attempt leaves them unchanged.
bool frmCoverEintrag::recordStep2()
{
    // Joins the two message parts with a line break, puts the focus on the control to be filled
    // and returns false, so that a check can report and refuse in one statement.
    auto missing = [this](int first, const QString &firstText, int second,
                          const QString &secondText, QWidget *focus) {
        Services::messages().show(GetString(first, firstText) + QLatin1Char('\n') +
                                      GetString(second, secondText),
                                  MessageService::Icon::Information, MessageService::Buttons::Ok,
                                  MessageService::defaultTitle(), this);
        focus->setFocus();
        return false;
    };
    if (txtStep2_CoverName->text().isEmpty())
        return missing(57059, QStringLiteral("Sie haben noch keinen Covernamen eingegeben."), 57060,
                       QStringLiteral("Dieser ist aber unbedingt nötig!"), txtStep2_CoverName);
    if (cboStep2_Kategorie->currentIndex() < 0)
        return missing(57061, QStringLiteral("Sie haben noch keine Kategorie ausgewählt."), 57062,
                       QStringLiteral("Diese ist aber unbedingt nötig!"), cboStep2_Kategorie);
    if (cboStep2_CoverTyp->currentIndex() < 0)
        return missing(57063, QStringLiteral("Sie haben noch keinen Covertyp ausgewählt."), 57064,
                       QStringLiteral("Dieser ist aber unbedingt nötig!"), cboStep2_CoverTyp);
    // The keys come from the item data, not from the position in the list. They are narrowed to 16
    // bits, so ids must fit that range.
    mintCoverTyp = qint16(cboStep2_CoverTyp->currentData().toInt());
    mintKategorie = qint16(cboStep2_Kategorie->currentData().toInt());
    mstrCoverName = txtStep2_CoverName->text();
    mintNewOption = selectedWay() == Mirelle ? 2 : 1;
    return true;
}

// Remembers the way in the global, where the next Init with option 0 picks it up. The check box is
// kept in the user settings and therefore needs a user.
void frmCoverEintrag::storeOnFinish()
{
    if (g_objUser)
        g_objUser->setNewCoverUseMirelleName(chkStep2_CoverNameÜbernehmen->isChecked());
    g_lngCoverNewOption = selectedWay() == Mirelle ? 2 : 1;
}

// Without a user the tips are shown, and setTipsOn then has nowhere to keep a change.
bool frmCoverEintrag::tipsOn() const
{
    return !g_objUser || g_objUser->NewTippsCoverShow();
}

void frmCoverEintrag::setTipsOn(bool on)
{
    if (g_objUser)
        g_objUser->setNewTippsCoverShow(on);
}

// The first page has one help page for both ways; from then on the chosen way decides.
QString frmCoverEintrag::helpPage() const
{
    if (visiblePage() == Page::Step1)
        return QStringLiteral("Cover-Neu_Assistent.html");
    return selectedWay() == Mirelle ? QStringLiteral("Cover-Mirelle.html")
                                    : QStringLiteral("Cover-Neu_Manuell.html");
}
