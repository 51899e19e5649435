/*
 * Carries a step dialog from the choice of a way over an optional second page to the tips, and
 * closes it in one place. A dialog adds its ways, step 2 pages and tips first, then calls
 * finishPages once, and runInit shows it. The forward buttons and the Return key call the same
 * click methods, which ask leaveStep1, recordStep2 and tipsOn how to go on. All ways out end in
 * unload, where m_unloaded makes closing happen once and mblnFinished separates finishing from
 * cancelling.
 */
#include "wizards/wizardframe.h"

#include "app/windows/busywindow.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "platform/services.h"
#include "shared/apphelp.h"
#include "wizards/numberblockwizzard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One runner shared by all wizards, created on first use. While it is empty, showModal falls back
// to exec.
WizardFrame::ModalRunner &modalRunner()
{
    static WizardFrame::ModalRunner runner;
    return runner;
}

// Returns the pointer it was given in its own type, so that a widget can be created, named and
// assigned in one expression.
template <typename T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

// The page frames' captions are bold; their contents are not (see
// finishPages).
void boldCaption(QGroupBox *page)
{
    QFont f = page->font();
    f.setBold(true);
    page->setFont(f);
}

} // namespace

// Applies to each wizard shown from now on, not just to one dialog.
void WizardFrame::setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

// Builds the first page and the tips page, but puts only the first into the stack. The tips page
// follows in finishPages, after the step 2 pages and tips of the particular dialog are known.
WizardFrame::WizardFrame(QWidget *owner, const QString &formName, const QString &title,
                         const QString &description, bool withDontShowAgain)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_formName(formName)
{
    setObjectName(formName);
    setWindowTitle(title);
    setModal(true);
    ctlOrvaneHeader = new ctlOrvane(this);
    ctlOrvaneHeader->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvaneHeader->setFormTitle(title);
    ctlOrvaneHeader->setFormDescription(description);
    ctlOrvaneHeader->setFormLogo32Px(QPixmap(QStringLiteral(":/shared/wizard.png")));
    ctlOrvaneHeader->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    m_stack = new QStackedWidget(this);
    fraStep1 = named(new QGroupBox(QStringLiteral("Was wollen Sie tun:"), m_stack), "fraStep1");
    boldCaption(fraStep1);
    auto *ways = named(new QWidget(fraStep1), "XPStyler02_Step1");
    m_wayLayout = new QVBoxLayout(ways);
    m_wayLayout->setContentsMargins(0, 0, 0, 0);
    auto *page1 = new QVBoxLayout(fraStep1);
    page1->addWidget(ways);
    page1->addStretch();
    // The button has no parent yet; it gets one when addButtons places it in a page's row.
    cmdStep1_Weiter = forwardButton("cmdStep1_Weiter", QStringLiteral("&Weiter"));
    m_stack->addWidget(fraStep1);

    // Created without a parent: the stack takes ownership only when finishPages adds the page.
    fraStep3 = named(new QGroupBox(QStringLiteral("Tipps:")), "fraStep3");
    boldCaption(fraStep3);
    m_tipLayout = new QVBoxLayout(fraStep3);
    if (withDontShowAgain)
        chkStep3_DontShowAgain = named(new QCheckBox(QStringLiteral("Tipp nicht mehr anzeigen")),
                                       "chkStep3_DontShowAgain");
    cmdStep3_Fertigstellen =
        forwardButton("cmdStep3_Fertigstellen", QStringLiteral("&Fertigstellen"));

    auto *body = headedFormBody(this, ctlOrvaneHeader, 90, 120, 90, 90, false);
    body->addWidget(m_stack);
    // Ties the window to the layout's size hint, so it cannot be resized by hand and follows what
    // fitHeight works out.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdStep1_Weiter, &QPushButton::clicked, this, [this] { cmdStep1_Weiter_Click(); });
    connect(cmdStep3_Fertigstellen, &QPushButton::clicked, this,
            [this] { cmdStep3_Fertigstellen_Click(); });
}

WizardFrame::~WizardFrame() = default;

// Auto-default is off so that Return is not taken by whichever button has the focus, but reaches
// keyPressEvent, which picks the step by the visible page. A negative index sets no Index
// property.
QPushButton *WizardFrame::forwardButton(const char *name, const QString &caption, int index)
{
    auto *b = named(new QPushButton(caption), name);
    b->setAutoDefault(false);
    b->setMinimumWidth(Twips::toPixels(1185));
    if (index >= 0)
        b->setProperty("Index", index);
    return b;
}

// The way number travels as a property of the button, where selectedWay and selectWay find it. An
// indented option sits in a nested row, yet the layout gives it the same parent widget as the
// others, so they still exclude one another.
QRadioButton *WizardFrame::addWay(const char *name, const QString &caption, int way, int indent)
{
    auto *option = named(new QRadioButton(caption), name);
    option->setProperty("way", way);
    if (indent > 0) {
        auto *row = new QHBoxLayout;
        row->addSpacing(Twips::toPixels(indent));
        row->addWidget(option);
        m_wayLayout->addLayout(row);
    } else {
        m_wayLayout->addWidget(option);
    }
    // The first way added is the preselected one, so the order of the calls matters.
    if (m_ways.isEmpty())
        option->setChecked(true);
    m_ways << option;
    return option;
}

// The page gets its box layout here because addButtons later casts the page's layout to one. Call
// it before finishPages, or the page misses the fonts and the localisation.
QGroupBox *WizardFrame::addStep2Page(const char *name, const QString &caption)
{
    auto *page = named(new QGroupBox(caption), name);
    boldCaption(page);
    new QVBoxLayout(page);
    m_stack->addWidget(page);
    m_step2Pages << page;
    return page;
}

QLabel *WizardFrame::tipLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = named(new QLabel(AppWindows::formatLineBreaks(text), parent), name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMinimumWidth(Twips::toPixels(4695));
    return label;
}

// The tip starts hidden; cmdStep2_Weiter_Click shows those whose way equals tipWay. Several tips
// may share a way and then appear together.
QLabel *WizardFrame::addTip(const char *name, const QString &text, int way)
{
    QLabel *label = tipLabel(fraStep3, name, text);
    m_tipLayout->addWidget(label);
    label->hide();
    m_tips << qMakePair(way, label);
    return label;
}

// Call it once, after all ways, pages and tips are added. The stretch goes in first so that the
// check box and the buttons sit at the bottom below the tips.
void WizardFrame::finishPages()
{
    m_tipLayout->addStretch();
    if (chkStep3_DontShowAgain)
        m_tipLayout->addWidget(chkStep3_DontShowAgain);
    addButtons(fraStep3, "XPStyler01_Step3", 2, cmdStep3_Fertigstellen);
    m_stack->addWidget(fraStep3);
    // Only the pages' own captions are bold: their contents say so
    // explicitly, or they would inherit the page's weight.
    QFont normal = font();
    // findChildren does not return the page itself, so the page keeps its bold caption while its
    // contents are reset.
    normal.setBold(false);
    for (int i = 0; i < m_stack->count(); ++i) {
        for (QWidget *w : m_stack->widget(i)->findChildren<QWidget *>())
            w->setFont(normal);
    }
    // Localisation runs over the whole form once it is built; the tips'
    // line breaks come after it.
    AppWindows::localiseForm(this);
    for (const auto &tip : std::as_const(m_tips))
        tip.second->setText(AppWindows::formatLineBreaks(tip.second->text()));
    m_stack->setCurrentWidget(fraStep1);
    fitHeight();
}

// The page must already have a box layout, since the cast is unchecked. Cancel is created anew for
// each page, while the forward button comes from the caller, who also connects it.
void WizardFrame::addButtons(QGroupBox *page, const char *stylerName, int cancelIndex,
                             QPushButton *forward)
{
    auto *cancel = forwardButton("cmdAbbrechen", QStringLiteral("&Abbrechen"), cancelIndex);
    connect(cancel, &QPushButton::clicked, this, [this] { cmdAbbrechen_Click(); });
    auto *row = named(new QWidget(page), stylerName);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch();
    l->addWidget(cancel);
    l->addWidget(forward);
    static_cast<QBoxLayout *>(page->layout())->addWidget(row);
}

// Returns 0 when no way is checked or none was added.
int WizardFrame::selectedWay() const
{
    for (QRadioButton *w : m_ways) {
        if (w->isChecked())
            return w->property("way").toInt();
    }
    return 0;
}

// An unknown number leaves the selection as it is: with ways 1, 2 and 3, asking for 5 keeps the
// checked one.
void WizardFrame::selectWay(int way)
{
    for (QRadioButton *w : std::as_const(m_ways)) {
        if (w->property("way").toInt() == way) {
            w->setChecked(true);
            return;
        }
    }
}

void WizardFrame::fitHeight()
{
    // Only the visible page counts for the window's size.
    for (int i = 0; i < m_stack->count(); ++i) {
        QWidget *page = m_stack->widget(i);
        // A stacked layout counts an ignored direction as zero. With pages 200 and 350 pixels
        // high, the stack asks for 200 while the first one shows. The width stays preferred for
        // all pages, so it does not jump between steps.
        page->setSizePolicy(QSizePolicy::Preferred, page == m_stack->currentWidget()
                                                        ? QSizePolicy::Preferred
                                                        : QSizePolicy::Ignored);
    }
    // The order matters: the old size hint is dropped, the layout recomputed, and only then is the
    // window resized to it.
    m_stack->updateGeometry();
    if (layout())
        layout()->activate();
    adjustSize();
}

void WizardFrame::showStep2(QGroupBox *page)
{
    m_stack->setCurrentWidget(page);
    fitHeight();
}

// The closed state is tested first because the stack keeps its current page after closing. A page
// that is neither the first nor the tips counts as step 2.
WizardFrame::Page WizardFrame::visiblePage() const
{
    if (m_unloaded)
        return Page::Closed;
    if (m_stack->currentWidget() == fraStep1)
        return Page::Step1;
    if (m_stack->currentWidget() == fraStep3)
        return Page::Tips;
    return Page::Step2;
}

void WizardFrame::cmdStep1_Weiter_Click()
{
    if (visiblePage() != Page::Step1)
        return;
    leaveStep1();
}

// Stops only when the form is closed or recordStep2 refuses, in which case the page stays open.
// The visible page is not checked, unlike in the other two forward steps. Without tips the wizard
// finishes right here.
void WizardFrame::cmdStep2_Weiter_Click()
{
    if (m_unloaded || !recordStep2())
        return;
    if (tipsOn()) {
        const int way = tipWay();
        for (const auto &tip : std::as_const(m_tips))
            tip.second->setVisible(tip.first == way);
        m_stack->setCurrentWidget(fraStep3);
        fitHeight();
        cmdStep3_Fertigstellen->setFocus();
    } else {
        mblnFinished = true;
        unload();
    }
}

void WizardFrame::cmdStep3_Fertigstellen_Click()
{
    if (visiblePage() != Page::Tips)
        return;
    // A ticked box means no more tips, hence the negation. The setting is changed only on
    // finishing; a cancel on the tips page leaves it alone.
    if (chkStep3_DontShowAgain)
        setTipsOn(!chkStep3_DontShowAgain->isChecked());
    mblnFinished = true;
    unload();
}

// mblnFinished is still false at this point, so unload closes without storing.
void WizardFrame::cmdAbbrechen_Click()
{
    unload();
}

// The flag is set before anything else, so a close or reject arriving meanwhile returns at once
// and storeOnFinish cannot run twice. mblnFinished must be set before the call.
void WizardFrame::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (mblnFinished)
        storeOnFinish();
    // Only a running modal call has a result to deliver; a wizard that ends before it is shown is
    // just hidden.
    if (m_inModal)
        done(mblnFinished ? Accepted : Rejected);
    else
        hide();
}

// Escape arrives here through QDialog and so counts as a cancel.
void WizardFrame::reject()
{
    unload();
}

void WizardFrame::closeEvent(QCloseEvent *event)
{
    unload();
    event->accept();
}

// Return goes forward even when the cancel button has the focus. Other keys, Escape among them,
// are left to QDialog.
void WizardFrame::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(helpPage(), m_formName, QStringLiteral("Form_KeyUp"), this);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        switch (visiblePage()) {
        case Page::Step1:
            cmdStep1_Weiter_Click();
            break;
        case Page::Tips:
            cmdStep3_Fertigstellen_Click();
            break;
        case Page::Step2:
            cmdStep2_Weiter_Click();
            break;
        case Page::Closed:
            break;
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void WizardFrame::showModal()
{
    m_waited = true;
    m_inModal = true;
    if (modalRunner())
        modalRunner()(this);
    else
        exec();
    m_inModal = false;
    // A runner that returns with the dialog still open closes it as a cancel.
    unload();
}

// The way is selected first because leaving step 1 depends on it. With preset, step 1 is passed
// before the window appears; if that already finishes the wizard, it is never shown and the result
// is returned directly.
bool WizardFrame::runInit(bool preset, int way)
{
    selectWay(way);
    if (preset) {
        cmdStep1_Weiter_Click();
        if (!m_unloaded)
            showModal();
    } else {
        showModal();
    }
    return mblnFinished;
}

// ------------------------------------------------------------------ helpers

QComboBox *WizardFrame::dropDown(QWidget *parent, const char *name)
{
    auto *box = named(new QComboBox(parent), name);
    box->setEditable(false);
    // Keeps a long entry from widening the box, and with it the fixed-size window.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// With nothing selected the old picture stays. An entry without an icon clears the picture but
// still sets its text as the tooltip.
void WizardFrame::showIconOf(QComboBox *box, QLabel *image)
{
    const int i = box->currentIndex();
    if (i < 0)
        return;
    const QIcon icon = box->itemIcon(i);
    image->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(Twips::toPixels(480)));
    image->setToolTip(box->itemText(i));
}

// The comparison is exact, letter case included, and the first match wins. Without a match the
// current selection stays.
bool WizardFrame::selectText(QComboBox *box, const QString &text)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == text) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// The block's key is stored as the item's data. A list of three rows gives two items, and the test
// i + 1 < size also copes with an empty list.
void WizardFrame::fillNumberBlocks(QComboBox *box, const QString &module)
{
    box->clear();
    NumberBlockWizzard blocks;
    QVector<NumberBlockName> list;
    blocks.GetNumberBlockNameList(module, list);
    // The last row of the list is its spare empty row.
    for (qsizetype i = 0; i + 1 < list.size(); ++i)
        box->addItem(list.at(i).text, list.at(i).id.toInt());
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

// Fill the box first, as its count decides. True means that the message was shown and the caller
// has to switch block numbering off; this method changes no setting itself.
bool WizardFrame::numberBlockCheck(QComboBox *box, bool fromBlocksOn, int first, int second,
                                   int third)
{
    if (!fromBlocksOn || box->count() > 0)
        return false;
    Services::messages().show(
        GetString(first, QStringLiteral("Sie haben in den Einstellungen die automatische "
                                        "Blocknummerierung gewählt.")) +
            QLatin1Char('\n') +
            GetString(second, QStringLiteral("Aktuell sind keine Nummernblöcke definiert, weshalb "
                                             "die Blocknummerierung nicht möglich ist!")) +
            QStringLiteral("\n\n") +
            GetString(third, QStringLiteral("Die Blocknummerierung wird nun deaktiviert - Sie "
                                            "können diese in den Einstellungen wieder aktivieren "
                                            "sowie Nummernblöcke anlegen!")),
        MessageService::Icon::Information, MessageService::Buttons::Ok,
        MessageService::defaultTitle(), this);
    return true;
}
