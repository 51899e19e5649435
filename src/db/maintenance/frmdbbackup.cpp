/*
 * Builds the backup settings dialog in code, fills it from a DBBackupWizzard object that it owns
 * and hands the user's choices back through that object's setters. The constructor creates and
 * arranges the controls and then calls Form_Load, which needs them all to exist. OK and Übernehmen
 * both go through SaveSettings, whose result decides whether OK may close the dialog. A pointer
 * shared by the whole file lets unloadLoaded close the dialog from outside while showModal is
 * still waiting for it.
 */
#include "db/maintenance/frmdbbackup.h"

#include "app/windows/busywindow.h"
#include "common/boundedtext.h"
#include "common/directreads.h"
#include "common/general.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "db/jetfunctions.h"
#include "db/maintenance/dbbackupwizzard.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/apphelp.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString FormName = QStringLiteral("frmDBBackup");
// A QPointer turns null by itself when the dialog is destroyed, so the destructor need not clear
// it.
QPointer<frmDBBackup> s_open;

// Makes one choice of a frame. The frame must be its parent: radio buttons exclude each other
// among siblings, which keeps the interval choice and the procedure choice independent. Names and
// captions are read as UTF-8 because they hold umlauts.
QRadioButton *option(const char *name, const char *caption, QWidget *parent)
{
    auto *button = new QRadioButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setFont(QFont()); // the frame's bold title stays the frame's
    return button;
}

} // namespace

// CustomizeWindowHint switches off the default title bar buttons, so the window gets just the
// title and the close button named here.
frmDBBackup::frmDBBackup(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Datenbankbackup-Assistent"));
    setModal(true);
    // showModal keeps the dialog on the stack; deleting it on close would free memory that was
    // never allocated on the heap.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The member has the same name as its class, so the type needs the leading :: to be found
    // here.
    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("Datenbankbackup-Assistent"));
    ctlOrvane->setFormDescription(QStringLiteral("Führt zu definierten Zeitpunkten eine Sicherung "
                                                 "der Tavlin- Datenbanken durch, um "
                                                 "Datenverlust vorzubeugen."));
    ctlOrvane->setFormLogo32Px(QPixmap(QStringLiteral(":/shared/backup.png")));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    lblBackupPath = new QLabel(QStringLiteral("Backupordner:"), this);
    lblBackupPath->setObjectName(QStringLiteral("lblBackupPath"));
    txtBackupPath = new QLineEdit(this);
    txtBackupPath->setObjectName(QStringLiteral("txtBackupPath"));
    // The same length that SaveSettings passes to CleanInput4DB; change both together.
    BoundedText::limit(txtBackupPath, 255);
    lblBackupPath->setBuddy(txtBackupPath);
    cmdBackupPath = new QPushButton(QStringLiteral("..."), this);
    cmdBackupPath->setObjectName(QStringLiteral("cmdBackupPath"));
    // Push buttons in a dialog are auto-default, so a focused one would take the Enter key away
    // from cmdOK. This holds for the other two buttons below as well.
    cmdBackupPath->setAutoDefault(false);
    cmdBackupPath->setFixedWidth(Twips::toPixels(375));

    // Said only when the folder holds set files without their partner.
    lblEinzelneDateien = new QLabel(this);
    lblEinzelneDateien->setObjectName(QStringLiteral("lblEinzelneDateien"));
    lblEinzelneDateien->setWordWrap(true);
    lblEinzelneDateien->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblEinzelneDateien->hide();

    fraSicherungsintervall = new QGroupBox(QStringLiteral("Sicherungsintervall:"), this);
    fraSicherungsintervall->setObjectName(QStringLiteral("fraSicherungsintervall"));
    QFont bold = fraSicherungsintervall->font();
    bold.setBold(true);
    fraSicherungsintervall->setFont(bold);
    optNie = option("optNie", "Nie sichern", fraSicherungsintervall);
    optTäglich = option("optTäglich", "Täglich", fraSicherungsintervall);
    opt2Tägig = option("opt2Tägig", "Alle 2 Tage", fraSicherungsintervall);
    optWöchentlich = option("optWöchentlich", "Wöchentlich", fraSicherungsintervall);
    opt2Wöchentlich = option("opt2Wöchentlich", "Alle 2 Wochen", fraSicherungsintervall);
    auto *intervals = new QVBoxLayout(fraSicherungsintervall);
    for (QRadioButton *b : {optNie, optTäglich, opt2Tägig, optWöchentlich, opt2Wöchentlich})
        intervals->addWidget(b);
    intervals->addStretch();

    lblMaxBackups = new QLabel(QStringLiteral("Max. Anzahl von gesicherten Backups:"), this);
    lblMaxBackups->setObjectName(QStringLiteral("lblMaxBackups"));
    txtMaxBackups = new QLineEdit(this);
    txtMaxBackups->setObjectName(QStringLiteral("txtMaxBackups"));
    // Two characters let the user type 99 at most, well inside the byte that SaveSettings insists
    // on.
    BoundedText::limit(txtMaxBackups, 2);
    txtMaxBackups->setFixedWidth(Twips::toPixels(495));
    lblMaxBackups->setBuddy(txtMaxBackups);

    fraVerfahrenNachMax = new QGroupBox(QStringLiteral("Verfahren nach Erreichen des Max.:"), this);
    fraVerfahrenNachMax->setObjectName(QStringLiteral("fraVerfahrenNachMax"));
    optAlleLöschen = option("optAlleLöschen", "Löschen aller Backups", fraVerfahrenNachMax);
    optNurÄltestenLöschen =
        option("optNurÄltestenLöschen", "Löschen des ältesten Backups", fraVerfahrenNachMax);
    optBackupAbbrechen = option("optBackupAbbrechen", "Backup abbrechen und Benutzer informieren",
                                fraVerfahrenNachMax);
    auto *procedures = new QVBoxLayout(fraVerfahrenNachMax);
    for (QRadioButton *b : {optAlleLöschen, optNurÄltestenLöschen, optBackupAbbrechen})
        procedures->addWidget(b);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    cmdAbbrechen->setAutoDefault(false);
    cmdÜbernehmen = new QPushButton(QStringLiteral("&Übernehmen"), this);
    cmdÜbernehmen->setObjectName(QStringLiteral("cmdÜbernehmen"));
    cmdÜbernehmen->setAutoDefault(false);

    // Header across the top; the folder row; the interval frame at the left
    // beside the maximum and the procedure frame; the buttons bottom right.
    auto *body = headedFormBody(this, ctlOrvane, 120, 120, 120, 120, true);
    body->setSpacing(Twips::toPixels(120));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(lblBackupPath);
    pathRow->addWidget(txtBackupPath, 1);
    pathRow->addWidget(cmdBackupPath);
    body->addLayout(pathRow);
    body->addWidget(lblEinzelneDateien);
    auto *middle = new QHBoxLayout;
    middle->addWidget(fraSicherungsintervall, 2);
    auto *right = new QVBoxLayout;
    auto *maxRow = new QHBoxLayout;
    maxRow->addWidget(lblMaxBackups);
    maxRow->addWidget(txtMaxBackups);
    maxRow->addStretch();
    right->addLayout(maxRow);
    right->addWidget(fraVerfahrenNachMax);
    middle->addLayout(right, 3);
    body->addLayout(middle);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(cmdÜbernehmen);
    body->addLayout(buttons);
    setMinimumWidth(Twips::toPixels(7000));

    connect(cmdBackupPath, &QPushButton::clicked, this, &frmDBBackup::cmdBackupPath_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmDBBackup::cmdOK_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &frmDBBackup::cmdAbbrechen_Click);
    connect(cmdÜbernehmen, &QPushButton::clicked, this, &frmDBBackup::cmdÜbernehmen_Click);

    // Runs before the next connect, so that filling txtMaxBackups while loading cannot bring up
    // the message of txtMaxBackups_Change.
    Form_Load();
    connect(txtMaxBackups, &QLineEdit::textChanged, this, &frmDBBackup::txtMaxBackups_Change);
    s_open = this;
}

// Defined here and not in the header, because the unique_ptr member needs the complete
// DBBackupWizzard type to delete it and the header only declares the class.
frmDBBackup::~frmDBBackup() = default;

// Blocks in exec until the dialog is closed. The result is dropped, since SaveSettings has already
// handed over whatever was to be kept.
void frmDBBackup::showModal(QWidget *owner)
{
    frmDBBackup dialog(owner);
    dialog.exec();
}

// Rejecting ends the exec loop in showModal, which then destroys the dialog; values not yet
// applied are lost. Does nothing when no dialog exists.
void frmDBBackup::unloadLoaded()
{
    if (s_open)
        s_open->reject();
}

// Adds the form's name to each log entry. The namespace is needed, as the plain name would call
// this method again.
void frmDBBackup::logError(qint32 number, const QString &description, const QString &kind,
                           const QString &procedure) const
{
    Krondel::logError(number, description, FormName, kind, procedure);
}

// Copies the wizard's values into the controls. A stored interval or procedure without a button of
// its own leaves that frame unchecked, and SaveSettings then leaves the value as it was loaded.
void frmDBBackup::Form_Load()
{
    AppWindows::localiseForm(this);
    m_objDBBackupWizzard = std::make_unique<DBBackupWizzard>();
    ErrPair err;
    m_objDBBackupWizzard->Init(err); // what it could not read stays at its defaults
    txtBackupPath->setText(m_objDBBackupWizzard->BackupVerzeichnis());
    const QStringList lone = m_objDBBackupWizzard->loneSetFiles();
    // The constructor hid the label, so it takes up room in the layout only when there is
    // something to list.
    if (!lone.isEmpty()) {
        lblEinzelneDateien->setText(
            GetString(23281, QStringLiteral("Einzelne Dateien ohne ihren Partner bleiben "
                                            "erhalten, zählen aber nicht als Backup:")) +
            QLatin1Char('\n') +
            MessageService::list(lone.size(), [&lone](qsizetype i) { return lone.at(i); }));
        lblEinzelneDateien->show();
    }
    // The interval is held in days, so one week is 7 and two weeks are 14. A value such as 3
    // checks no button.
    switch (m_objDBBackupWizzard->Intervall()) {
    case 0:
        optNie->setChecked(true);
        break;
    case 1:
        optTäglich->setChecked(true);
        break;
    case 2:
        opt2Tägig->setChecked(true);
        break;
    case 7:
        optWöchentlich->setChecked(true);
        break;
    case 14:
        opt2Wöchentlich->setChecked(true);
        break;
    default:
        break;
    }
    txtMaxBackups->setText(QString::number(m_objDBBackupWizzard->BackupMax()));
    // The numbers run against the order on screen: 0 is the last button, 2 the first. SaveSettings
    // has to use the same mapping.
    switch (m_objDBBackupWizzard->Verfahren()) {
    case 0:
        optBackupAbbrechen->setChecked(true);
        break;
    case 1:
        optNurÄltestenLöschen->setChecked(true);
        break;
    case 2:
        optAlleLöschen->setChecked(true);
        break;
    default:
        break;
    }
}

void frmDBBackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtBackupPath->setFocus();
}

// Key releases that the focused control does not handle travel up to the dialog, so F1 works from
// the fields too.
void frmDBBackup::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Datenbankbackup_Assistent.html"), FormName,
                          QStringLiteral("Form_KeyUp"), this);
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void frmDBBackup::cmdBackupPath_Click()
{
    const QString folder = General().BrowseForFolder(
        this, GetString(79, QStringLiteral("Bitte Backupordner wählen")), QString(), AppFolders::FileKind::Catalogue);
    // An empty result leaves the field alone. A chosen folder only goes into the field;
    // SaveSettings hands it over later.
    if (!folder.isEmpty())
        txtBackupPath->setText(folder);
}

// Called on each change of the text, whether typed or set by code.
void frmDBBackup::txtMaxBackups_Change()
{
    if (Jet::isNumericText(txtMaxBackups->text()))
        return;
    Services::messages().show(GetString(80, QStringLiteral("Die maximale Anzahl von Backups ist "
                                                           "ein numerisches Feld.")),
                              MessageService::Icon::Critical, MessageService::Buttons::Ok,
                              MessageService::defaultTitle(), this);
    // This fires textChanged again; the nested call finds "0" numeric and returns at once, so the
    // message is not repeated. Selecting the zero lets the next digit replace it.
    txtMaxBackups->setText(QStringLiteral("0"));
    txtMaxBackups->selectAll();
}

// Hands the values to the wizard in the order folder, interval, maximum, procedure. A false return
// stops at the value that did not pass; the ones before it are already set, the ones after it keep
// their old state.
bool frmDBBackup::SaveSettings()
{
    QString folder = txtBackupPath->text();
    m_objDBBackupWizzard->setBackupVerzeichnis(CleanInput4DB(folder, 255, false, true));
    if (optNie->isChecked())
        m_objDBBackupWizzard->setIntervall(0);
    else if (optTäglich->isChecked())
        m_objDBBackupWizzard->setIntervall(1);
    else if (opt2Tägig->isChecked())
        m_objDBBackupWizzard->setIntervall(2);
    else if (optWöchentlich->isChecked())
        m_objDBBackupWizzard->setIntervall(7);
    else if (opt2Wöchentlich->isChecked())
        m_objDBBackupWizzard->setIntervall(14);

    // Reads both values back from the wizard, so the test sees the cleaned folder text, and also
    // an interval that was loaded but matches no button. Only interval 0 may go without a folder.
    if (m_objDBBackupWizzard->BackupVerzeichnis().isEmpty() &&
        m_objDBBackupWizzard->Intervall() != 0) {
        Services::messages().show(
            GetString(77, QStringLiteral("Sie haben ein Intervall gewählt, aber keinen "
                                         "Backupordner.")) +
                QLatin1Char('\n') +
                GetString(78, QStringLiteral("Bitte wählen Sie auch einen Backupordner aus!")),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        return false;
    }

    // The field passed the numeric test; it must still fit a byte.
    const std::optional<double> number = Jet::toNumber(txtMaxBackups->text());
    if (!number) {
        logError(13, QStringLiteral("Type mismatch"), QStringLiteral("Function"),
                 QStringLiteral("SaveSettings"));
        return false;
    }
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. The range is tested after
    // rounding, so 255.4 passes as 255 while 255.5 becomes 256 and is refused.
    const double rounded = Jet::roundHalfEven(*number);
    // The finite test is needed because NaN passes both comparisons, and converting a double
    // outside the byte's range is undefined.
    if (!std::isfinite(rounded) || rounded < 0 || rounded > 255) {
        logError(6, QStringLiteral("Overflow"), QStringLiteral("Function"),
                 QStringLiteral("SaveSettings"));
        return false;
    }
    m_objDBBackupWizzard->setBackupMax(quint8(rounded));
    // The reverse of the mapping in Form_Load. With no button checked the loaded procedure stays.
    if (optBackupAbbrechen->isChecked())
        m_objDBBackupWizzard->setVerfahren(0);
    else if (optNurÄltestenLöschen->isChecked())
        m_objDBBackupWizzard->setVerfahren(1);
    else if (optAlleLöschen->isChecked())
        m_objDBBackupWizzard->setVerfahren(2);
    return true;
}

// A refused value keeps the dialog open, so the user can correct it.
void frmDBBackup::cmdOK_Click()
{
    if (SaveSettings())
        accept();
}

// The result does not matter here, as the dialog stays open either way.
void frmDBBackup::cmdÜbernehmen_Click()
{
    SaveSettings();
}

void frmDBBackup::cmdAbbrechen_Click()
{
    reject();
}
