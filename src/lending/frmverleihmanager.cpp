/*
 * Provides two modal dialogs, one for lending items to a person and one for taking them back. Each
 * collects its input in a new VerleihManager when OK is pressed, keeps it in m_result and sets
 * m_ok; Init then hands the object to the caller after exec() has returned. In the lending dialog
 * the number of days, the up/down control and the two dates depend on each other, and
 * txtTage_Change is the place where they are brought together. Small helpers build the parts that
 * both dialogs share.
 */
#include "lending/frmverleihmanager.h"

#include "app/windows/busywindow.h"
#include "common/boundedtext.h"
#include "common/lookuplists.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "db/dbconnection.h"
#include "lending/lendinglogo.h"
#include "platform/services.h"
#include "shared/apphelp.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString LendForm = QStringLiteral("frmVerleihManager");
const QString ReturnForm = QStringLiteral("frmVerleihManagerZurück");

// Returns the widget with its own type, so creating, naming and assigning fit in one expression.
// The name is read as UTF-8 because some, such as fraZurück, hold an umlaut.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

QDateEdit *datePicker(const char *name, QWidget *parent)
{
    auto *d = named(new QDateEdit(parent), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(LendingDates::shortFormat());
    d->setMinimumWidth(Twips::toPixels(1245));
    return d;
}

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = named(new QPushButton(caption, parent), name);
    // A focused auto-default button clicks itself on Enter. With this off the key is left to the
    // dialog's keyPressEvent, which treats it as OK.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setMinimumWidth(Twips::toPixels(1185));
    return b;
}

::ctlOrvane *header(QWidget *form)
{
    auto *h = new ::ctlOrvane(form);
    h->setObjectName(QStringLiteral("ctlOrvane"));
    h->setFormTitle(QStringLiteral("Verleihmanager"));
    h->setFormDescription(QStringLiteral("Hilft Ihnen, Audio- oder Videodaten schnell und "
                                         "übersichtlich an eine Person zu verleihen."));
    h->setFormLogo32Px(lendingLogo());
    h->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));
    return h;
}

// The row has no parent yet; the caller must add it to a layout, which then owns it.
QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

bool isEnter(const QKeyEvent *event)
{
    // Qt reports the main key as Return and the one on the number pad as Enter.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The short slanted line between the due date and the days.
class SlantLine : public QFrame
{
public:
    explicit SlantLine(QWidget *parent) : QFrame(parent)
    {
        setFixedSize(Twips::toPixels(150), Twips::toPixels(315));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        // Runs from the upper right to the lower left with a small margin. At 15 twips to the
        // pixel the widget is 10 by 21, and the line goes from (8, 2) to (1, 18).
        p.drawLine(width() - 2, 2, 1, height() - 3);
    }
};

} // namespace

// --- UpDownControl

UpDownControl::UpDownControl(QWidget *parent) : QWidget(parent)
{
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setArrowType(Qt::UpArrow);
    // Holding the button down repeats clicked, so the value keeps running.
    m_up->setAutoRepeat(true);
    m_down = new QToolButton(this);
    m_down->setObjectName(QStringLiteral("down"));
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAutoRepeat(true);
    for (QToolButton *b : {m_up, m_down}) {
        // Clicking an arrow leaves the keyboard focus where it was, for instance in the text field
        // beside it.
        b->setFocusPolicy(Qt::NoFocus);
        // Expanding vertically lets the two buttons share whatever height the control is given.
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setFixedWidth(Twips::toPixels(240));
    }
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(m_up);
    l->addWidget(m_down);
    // Both buttons step through setValue(), which also stops them at the limits.
    connect(m_up, &QToolButton::clicked, this, [this] { setValue(m_value + 1); });
    connect(m_down, &QToolButton::clicked, this, [this] { setValue(m_value - 1); });
}

void UpDownControl::setValue(int value)
{
    // Limits first, then compares: at 99 with a maximum of 99 a further step gives 100, is cut
    // back to 99 and sends no signal. The comparison also ends the circle between control and text
    // field, as setting the same value again is silent.
    value = qBound(m_min, value, m_max);
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}

void UpDownControl::setRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
    // Brings the current value into the new range and sends valueChanged if it had to move, so 120
    // becomes 99 under 0 to 99. Both limits must be set before this, with the minimum not above
    // the maximum.
    setValue(m_value);
}

// --- frmVerleihManager

frmVerleihManager::frmVerleihManager(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(LendForm);
    setWindowTitle(QStringLiteral("Verleihmanager"));
    setModal(true);

    ctlOrvane = header(this);
    fraVerliehen = named(new QGroupBox(QStringLiteral("Verliehen:"), this), "fraVerliehen");
    lblVerliehenAn = named(new QLabel(QStringLiteral("An:"), fraVerliehen), "lblVerliehenAn");
    cboVerliehen = named(new QComboBox(fraVerliehen), "cboVerliehen");
    // Editable so that a person who is not in the list can be typed in; NoInsert keeps typed text
    // from becoming a list entry.
    cboVerliehen->setEditable(true);
    cboVerliehen->setInsertPolicy(QComboBox::NoInsert);
    cboVerliehen->setMinimumWidth(Twips::toPixels(3795));
    lblVerliehenAn->setBuddy(cboVerliehen);
    lblVerliehenAm = named(new QLabel(QStringLiteral("Am:"), fraVerliehen), "lblVerliehenAm");
    dtpVerliehenAm = datePicker("dtpVerliehenAm", fraVerliehen);
    lblVerliehenAm->setBuddy(dtpVerliehenAm);
    lblVerliehenBis = named(new QLabel(QStringLiteral("Bis:"), fraVerliehen), "lblVerliehenBis");
    dtpVerliehenBis = datePicker("dtpVerliehenBis", fraVerliehen);
    lblVerliehenBis->setBuddy(dtpVerliehenBis);
    txtTage = named(new QLineEdit(QStringLiteral("14"), fraVerliehen), "txtTage");
    BoundedText::limit(txtTage, 2);
    txtTage->setFixedWidth(Twips::toPixels(420));
    UpDownTage = named(new UpDownControl(fraVerliehen), "UpDownTage");
    // The same range that txtTage_Change accepts as text: one or two digits.
    UpDownTage->setRange(0, 99);
    UpDownTage->setFixedHeight(txtTage->sizeHint().height());
    lblTage = named(new QLabel(QStringLiteral("Tage"), fraVerliehen), "lblTage");
    cmdOK = button("cmdOK", QStringLiteral("&OK"), this);
    cmdAbbrechen = button("cmdAbbrechen", QStringLiteral("&Abbrechen"), this);

    auto *grid = new QGridLayout(fraVerliehen);
    grid->addWidget(lblVerliehenAn, 0, 0);
    grid->addWidget(cboVerliehen, 0, 1, 1, 2);
    grid->addWidget(lblVerliehenAm, 1, 0);
    grid->addWidget(dtpVerliehenAm, 1, 1);
    grid->addWidget(lblVerliehenBis, 2, 0);
    grid->addWidget(dtpVerliehenBis, 2, 1);
    auto *days = new QHBoxLayout;
    days->setSpacing(0);
    days->addWidget(new SlantLine(fraVerliehen));
    days->addSpacing(Twips::toPixels(60));
    days->addWidget(txtTage);
    days->addWidget(UpDownTage);
    days->addSpacing(Twips::toPixels(75));
    days->addWidget(lblTage);
    days->addStretch();
    grid->addLayout(days, 2, 2);
    grid->setColumnStretch(2, 1);

    auto *body = headedFormBody(this, ctlOrvane, 90, 120, 90, 90, true);
    body->addWidget(fraVerliehen);
    body->addLayout(buttonRow(cmdOK, cmdAbbrechen));

    connect(cmdOK, &QPushButton::clicked, this, &frmVerleihManager::cmdOK_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    // Runs before the three connections below, so setting the starting values does not call the
    // handlers; Form_Load sets the end date itself.
    Form_Load();
    connect(txtTage, &QLineEdit::textChanged, this, &frmVerleihManager::txtTage_Change);
    connect(UpDownTage, &UpDownControl::valueChanged, this, &frmVerleihManager::UpDownTage_Change);
    // The end date has no handler. A date picked there by hand leaves the number of days as it is,
    // and the next change of the days or the start date overwrites it.
    connect(dtpVerliehenAm, &QDateEdit::dateChanged, this,
            &frmVerleihManager::dtpVerliehenAm_Change);
}

frmVerleihManager::~frmVerleihManager() = default;

void frmVerleihManager::Form_Load()
{
    AppWindows::localiseForm(this);
    txtTage->setText(QStringLiteral("14"));
    UpDownTage->setValue(14);
    dtpVerliehenAm->setDate(LendingClock::today());
    // Must match the 14 given to the text field and the control above.
    dtpVerliehenBis->setDate(dtpVerliehenAm->date().addDays(14));
    ErrPair err;
    // A failed query is only logged. The list is then empty, but the dialog stays usable because
    // the person can be typed.
    if (!LoadComboData(QStringLiteral("SELECT ID, Person FROM tblLeiher ORDER BY Person COLLATE "
                                      "UNOCASE"),
                       cboVerliehen, false, err, DB_MAIN)) {
        cboVerliehen->clear();
        Krondel::logError(err.lngErrNo, err.strErrDescr);
    }
    // No person is preselected. The field starts empty, and cmdOK_Click insists on an entry, so
    // the user has to make a choice.
    cboVerliehen->setCurrentIndex(-1);
    cboVerliehen->setEditText(QString());
}

// The caller's pointer is cleared first and filled only after OK, so it is null when the dialog
// was cancelled or closed.
bool frmVerleihManager::Init(std::unique_ptr<VerleihManager> &objNewVerleihManager)
{
    objNewVerleihManager.reset();
    exec();
    if (m_ok)
        objNewVerleihManager = std::move(m_result);
    return m_ok;
}

void frmVerleihManager::txtTage_Change()
{
    // Whole days from 0 to 99; anything else is refused and becomes 1.
    static const QRegularExpression days(QStringLiteral("^[0-9]{1,2}$"));
    // An empty field doesn't match either, so clearing it also leads to the message and to 1.
    if (!days.match(txtTage->text()).hasMatch()) {
        Services::messages().show(GetString(590, QStringLiteral("Die Anzahl der Tage, für welche "
                                                                "verliehen werden soll, muss ein "
                                                                "numerischer Wert sein!")),
                                  MessageService::Icon::Information, MessageService::Buttons::Ok,
                                  MessageService::defaultTitle(), this);
        txtTage->setText(QStringLiteral("1")); // runs this step again with 1
        txtTage->setFocus();
        // The nested call has already set the control and the end date for 1.
        return;
    }
    const int n = txtTage->text().toInt();
    {
        // Without the block the control would write its number back into the field during typing:
        // "05" gives 5, and the text would turn into "5".
        const QSignalBlocker block(UpDownTage);
        UpDownTage->setValue(n);
    }
    // Counted from the start date, so 0 days makes both dates the same day.
    dtpVerliehenBis->setDate(dtpVerliehenAm->date().addDays(n));
}

void frmVerleihManager::UpDownTage_Change()
{
    // Goes by way of the text: the changed text runs txtTage_Change, which finds the control
    // already at this value and moves the end date.
    txtTage->setText(QString::number(UpDownTage->value()));
}

void frmVerleihManager::dtpVerliehenAm_Change()
{
    // Keeps the number of days and moves the end date along with the start date.
    txtTage_Change();
}

void frmVerleihManager::cmdOK_Click()
{
    // Blanks alone count as no person. The dialog stays open after the message, and nothing has
    // been stored yet.
    if (cboVerliehen->currentText().trimmed().isEmpty()) {
        Services::messages().show(GetString(589, QStringLiteral("Sie müssen in \"Verliehen an\" "
                                                                "eine Person angeben, an die Sie "
                                                                "verleihen möchten!")),
                                  MessageService::Icon::Information, MessageService::Buttons::Ok,
                                  MessageService::defaultTitle(), this);
        return;
    }
    auto obj = std::make_unique<VerleihManager>();
    // The text is passed on as it stands in the field; the trimming above serves the check only.
    obj->setVerliehenAn(cboVerliehen->currentText());
    obj->setVomDate(dtpVerliehenAm->date());
    obj->setBisDate(dtpVerliehenBis->date());
    // Result and flag are in place before accept() ends the dialog, because Init reads both after
    // exec(). The other ways of closing set neither.
    m_result = std::move(obj);
    m_ok = true;
    accept();
}

void frmVerleihManager::keyPressEvent(QKeyEvent *event)
{
    // Makes Enter work as OK, since neither button is a default button.
    if (isEnter(event)) {
        cmdOK_Click();
        return;
    }
    // QDialog would reject the dialog on Escape, so the key must not reach it.
    if (event->key() == Qt::Key_Escape)
        return; // the dialog has no cancel key
    QDialog::keyPressEvent(event);
}

void frmVerleihManager::keyReleaseEvent(QKeyEvent *event)
{
    // Opens the help page on lending; returns have a page of their own.
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Verleih_Manager_Verliehen.html"), LendForm,
                          QStringLiteral("Form_KeyUp"), this);
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// --- frmVerleihManagerZurück

frmVerleihManagerZurück::frmVerleihManagerZurück(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(ReturnForm);
    setWindowTitle(QStringLiteral("Verleihmanager"));
    setModal(true);

    ctlOrvane = header(this);
    fraZurück = named(new QGroupBox(QStringLiteral("Zurückerhalten:"), this), "fraZurück");
    lblVerliehenAn = named(new QLabel(QStringLiteral("Von:"), fraZurück), "lblVerliehenAn");
    txtVerliehenAn = named(new QLineEdit(fraZurück), "txtVerliehenAn");
    // The borrower is shown for information and can't be changed here.
    txtVerliehenAn->setEnabled(false);
    txtVerliehenAn->setMinimumWidth(Twips::toPixels(3795));
    lblVerliehenBis = named(new QLabel(QStringLiteral("Am:"), fraZurück), "lblVerliehenBis");
    dtpVerliehenBis = datePicker("dtpVerliehenBis", fraZurück);
    // A starting value; preset() sets the date again before Init shows the dialog.
    dtpVerliehenBis->setDate(LendingClock::today());
    lblVerliehenBis->setBuddy(dtpVerliehenBis);
    lblBemerkung = named(new QLabel(QStringLiteral("Bemerkung:"), fraZurück), "lblBemerkung");
    txtBemerkung = named(new QLineEdit(fraZurück), "txtBemerkung");
    BoundedText::limit(txtBemerkung, 255);
    lblBemerkung->setBuddy(txtBemerkung);
    cmdOK = button("cmdOK", QStringLiteral("&OK"), this);
    cmdAbbrechen = button("cmdAbbrechen", QStringLiteral("&Abbrechen"), this);

    auto *grid = new QGridLayout(fraZurück);
    grid->addWidget(lblVerliehenAn, 0, 0);
    grid->addWidget(txtVerliehenAn, 0, 1, 1, 2);
    grid->addWidget(lblVerliehenBis, 1, 0);
    grid->addWidget(dtpVerliehenBis, 1, 1);
    grid->addWidget(lblBemerkung, 2, 0, 1, 3);
    grid->addWidget(txtBemerkung, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);

    auto *body = headedFormBody(this, ctlOrvane, 90, 120, 90, 90, true);
    body->addWidget(fraZurück);
    body->addLayout(buttonRow(cmdOK, cmdAbbrechen));

    connect(cmdOK, &QPushButton::clicked, this, &frmVerleihManagerZurück::cmdOK_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    AppWindows::localiseForm(this);
}

frmVerleihManagerZurück::~frmVerleihManagerZurück() = default;

// Fills the dialog without showing it. The date is checked before any field is changed, so on
// false the dialog still holds its earlier contents. An empty due text is no error and stands for
// today.
bool frmVerleihManagerZurück::preset(const QString &strVerliehenAn, const QString &strVerliehenBis)
{
    QDate day = LendingClock::today();
    if (!strVerliehenBis.isEmpty()) {
        // A single row brings its due date as text, and that day is proposed as the day of return.
        // The text must be in the form that LendingDates reads as a short date.
        day = LendingDates::fromShortText(strVerliehenBis);
        if (!day.isValid()) {
            Krondel::logError(13, QStringLiteral("Type mismatch"), ReturnForm,
                              QStringLiteral("Function"), QStringLiteral("Init"));
            return false;
        }
    }
    // An empty name means that several rows are being returned together, possibly from different
    // persons.
    txtVerliehenAn->setText(strVerliehenAn.isEmpty()
                                ? GetString(591, QStringLiteral("-- MultiChange --"))
                                : strVerliehenAn);
    dtpVerliehenBis->setDate(day);
    return true;
}

bool frmVerleihManagerZurück::Init(std::unique_ptr<VerleihManager> &objNewVerleihManager,
                                   const QString &strVerliehenAn, const QString &strVerliehenBis)
{
    objNewVerleihManager.reset();
    // With an unreadable date the dialog never appears, and the caller gets the same false and
    // null pointer as after a cancel.
    if (!preset(strVerliehenAn, strVerliehenBis))
        return false;
    // Blocks until the dialog closes; only cmdOK_Click leaves a result behind. Each return needs a
    // new dialog object, as mnuGridZurück_Click makes one.
    exec();
    if (m_ok)
        objNewVerleihManager = std::move(m_result);
    return m_ok;
}

void frmVerleihManagerZurück::cmdOK_Click()
{
    // No input check is needed: the name can't be edited, the date field always holds a date, and
    // the remark may be empty.
    auto obj = std::make_unique<VerleihManager>();
    // For several rows this is the placeholder text from preset(); the caller collects the person
    // of each row itself.
    obj->setVerliehenAn(txtVerliehenAn->text());
    // Here the date is the day of return, while the lending dialog passes the due date through the
    // same setter. No start date is set, as each row brings its own.
    obj->setBisDate(dtpVerliehenBis->date());
    obj->setZurück(true);
    obj->setBemerkung(txtBemerkung->text());
    m_result = std::move(obj);
    m_ok = true;
    accept();
}

void frmVerleihManagerZurück::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        cmdOK_Click();
        return;
    }
    // Swallowed for the same reason as in the lending dialog: the base class would close the
    // window.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void frmVerleihManagerZurück::keyReleaseEvent(QKeyEvent *event)
{
    // Has its own page and passes ReturnForm, so the help call is told which of the two dialogs
    // asked.
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Verleih_Manager_Zurück.html"), ReturnForm,
                          QStringLiteral("Form_KeyUp"), this);
        return;
    }
    QDialog::keyReleaseEvent(event);
}
