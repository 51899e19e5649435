/*
 * Leads the user through six pages at the first start and hands the choices to g_objUser at the
 * end. The constructor builds all pages at once and fills them from stored settings and files
 * found on disk; showStep() then shows one page at a time. Each forward button checks its own page
 * before it moves on. The choices stay in the widgets until the last page stores them, except the
 * backup settings, which page 4 writes at once. The last page may also convert version 1
 * databases. m_finishing separates a regular end from a cancel, which ends the whole program.
 */
#include "app/frmfirststart.h"

#include "app/appbackend.h"
#include "app/apphooks.h"
#include "app/folderglobals.h"
#include "common/boundedtext.h"
#include "common/fixedlists.h"
#include "common/general.h"
#include "common/utilities.h"
#include "controls/ctl_esmolt.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "db/dbconnection.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

const QString Module = QStringLiteral("frmFirstStart");
using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

// Form height per page, twips.
constexpr int PageHeight[7] = {0, 5095, 5660, 6235, 4645, 4645, 3970};
// Width of all pages in twips; at 15 twips to a pixel 7500 gives 500 pixels. The heights above are
// read with the step number, so their entry 0 is only a filler.
constexpr int FormWidth = 7500;
// What ticking the automatic backup proposes where nothing is set yet.
constexpr quint8 ProposedInterval = 7; // weekly
// Like the interval, proposed only where the stored value is 0.
constexpr quint8 ProposedBackupMax = 5;

// Empty unless setOldProgramFilesFolder() was called; a function-local static, so it outlives the
// single dialog.
QString &oldProgramFiles()
{
    static QString folder;
    return folder;
}

QString programFilesFolder()
{
    // The old program lay in its own folder beside the others; this
    // program's folder lies in the same place.
    if (!oldProgramFiles().isEmpty())
        return oldProgramFiles();
    // absolutePath() drops the last part of the path: a program folder "C:/Programs/Tavlin" gives
    // "C:/Programs". This relies on a path without a trailing separator.
    return QFileInfo(AppFolders::programFolder()).absolutePath();
}

// Builds the heading above a group of fields. The index runs on across the pages, from 0 on page 2
// to 9 on page 5, so a new heading needs a number of its own.
ctl_Esmolt *header(QWidget *parent, int index, const QString &title, const QString &description)
{
    auto *h = new ctl_Esmolt(parent);
    h->setProperty("Index", index);
    h->setSettingTitle(title);
    h->setSettingDescription(description);
    // Without a description no lines are kept free for one.
    if (description.isEmpty())
        h->setSettingDescriptionLines(0);
    return h;
}

QLabel *label(QWidget *parent, const QString &name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// The list is not editable, so a current index of -1 means that nothing was chosen. The page
// checks rely on this.
QComboBox *dropDownList(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(false);
    return c;
}

// A row indented under a settings-page header: label, field, optional button.
QWidget *fieldRow(QWidget *parent, QLabel *caption, QWidget *field, QWidget *button = nullptr)
{
    // Caption and field are created with the page as parent and move into the row here, so the row
    // owns them afterwards. The pointers kept in the form stay valid.
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("XPStylerRow"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(Twips::toPixels(1125), 0, 0, 0);
    caption->setParent(row);
    field->setParent(row);
    // A common minimum width lines up the fields of rows that follow each other.
    caption->setMinimumWidth(Twips::toPixels(2400));
    h->addWidget(caption);
    h->addWidget(field, 1);
    if (button) {
        button->setParent(row);
        h->addWidget(button);
    }
    return row;
}

// The same left indent as fieldRow(), for check boxes that carry their own text and need no
// caption.
QWidget *indented(QWidget *parent, QWidget *field)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("XPStylerRow"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(Twips::toPixels(1125), 0, 0, 0);
    field->setParent(row);
    h->addWidget(field, 1);
    return row;
}

} // namespace

// Has to be called before the dialog is constructed, because the constructor already looks for the
// old files. An empty folder brings back the one derived from the program folder.
void frmFirstStart::setOldProgramFilesFolder(const QString &folder)
{
    oldProgramFiles() = folder;
}

frmFirstStart::frmFirstStart(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(Module);
    setWindowTitle(QStringLiteral("Willkommen bei Tavlin V2"));
    setModal(true);
    // The pages must exist before Form_Load() runs, since it fills their lists and fields through
    // the member pointers.
    buildPages();
    Form_Load();
}

void frmFirstStart::logError(qint32 number, const QString &description, const QString &procedure)
{
    Krondel::logError(number, description, Module, QStringLiteral("Sub"), procedure);
}

// Creates the widgets of all six pages under a common header. A loop first makes what the pages
// share, the frame, the body layout and the two buttons, and the blocks after it add each page's
// own fields to body[s]. The object names are set by hand. Values, list entries and visibility are
// left to Form_Load().
void frmFirstStart::buildPages()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, Twips::toPixels(120));
    column->setSpacing(Twips::toPixels(120));

    ctlOrvane_ = new ctlOrvane(this);
    ctlOrvane_->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane_->setFormTitle(QStringLiteral("Willkommen bei Tavlin V2"));
    ctlOrvane_->setFormLogo32Px(QPixmap(QStringLiteral(":/shared/wizard.png")));
    ctlOrvane_->setFormDescription(
        QStringLiteral("Dieser Assistent wird Sie durch den ersten Start und die wichtigsten "
                       "Einstellungen von Tavlin V2 führen."));
    column->addWidget(ctlOrvane_);
    // The pages keep a margin to the window's edges; the header spans it.
    auto *pages = new QVBoxLayout;
    const int margin = Twips::toPixels(120);
    pages->setContentsMargins(margin, 0, margin, 0);
    column->addLayout(pages, 1);

    const QString captions[7] = {QString(),
                                 QStringLiteral("Willkommen:"),
                                 QStringLiteral("Persönliche Daten:"),
                                 QStringLiteral("Einstellungen:"),
                                 QStringLiteral("Updates, Aktualisierung && Backups:"),
                                 QStringLiteral("Datenübernahme aus Tavlin Ver. 1.x :"),
                                 QStringLiteral("Zusammenfassung:")};
    // Counted from 1 like the steps; entry 0 stays null and must not be used.
    QVBoxLayout *body[7] = {};
    for (int s = 1; s <= 6; ++s) {
        fraStep[s] = new QGroupBox(captions[s], this);
        fraStep[s]->setObjectName(QStringLiteral("fraStep%1").arg(s));
        auto *frame = new QVBoxLayout(fraStep[s]);
        frame->setSpacing(Twips::toPixels(60));
        body[s] = new QVBoxLayout;
        body[s]->setSpacing(Twips::toPixels(45));
        frame->addLayout(body[s]);
        // The stretch takes up spare height, which keeps the fields at the top and the buttons at
        // the bottom.
        frame->addStretch(1);

        // Cancel and forward at the bottom right.
        auto *buttons = new QWidget(fraStep[s]);
        // The first number is padded to two digits: page 3 gives "XPStyler03_Step3".
        buttons->setObjectName(
            QStringLiteral("XPStyler%1_Step%2").arg(s, 2, 10, QLatin1Char('0')).arg(s));
        auto *row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        // This array counts from 0 while the pages count from 1, so page 6 has its cancel button
        // at index 5.
        cmdAbbrechen[s - 1] = new QPushButton(QStringLiteral("&Abbrechen"), buttons);
        cmdAbbrechen[s - 1]->setObjectName(QStringLiteral("cmdAbbrechen"));
        cmdAbbrechen[s - 1]->setProperty("Index", s - 1);
        // Push buttons in a QDialog are auto-default otherwise, and Enter in a text field would
        // then press one of them.
        cmdAbbrechen[s - 1]->setAutoDefault(false);
        connect(cmdAbbrechen[s - 1], &QPushButton::clicked, this,
                &frmFirstStart::cmdAbbrechen_Click);
        row->addWidget(cmdAbbrechen[s - 1]);
        // Page 6 has no next page, so its forward button finishes the wizard and gets another
        // caption, name and slot.
        QPushButton *forward = new QPushButton(
            s < 6 ? QStringLiteral("&Weiter") : QStringLiteral("&Fertigstellen"), buttons);
        forward->setObjectName(s < 6 ? QStringLiteral("cmdStep%1_Weiter").arg(s)
                                     : QStringLiteral("cmdStep6_Fertigstellen"));
        forward->setAutoDefault(false);
        row->addWidget(forward);
        frame->addWidget(buttons);
        pages->addWidget(fraStep[s], 1);
        // Each page has its own slot because each has its own checks. The member pointers are set
        // here as well.
        switch (s) {
        case 1:
            cmdStep1_Weiter = forward;
            connect(forward, &QPushButton::clicked, this, &frmFirstStart::cmdStep1_Weiter_Click);
            break;
        case 2:
            cmdStep2_Weiter = forward;
            connect(forward, &QPushButton::clicked, this, &frmFirstStart::cmdStep2_Weiter_Click);
            break;
        case 3:
            cmdStep3_Weiter = forward;
            connect(forward, &QPushButton::clicked, this, &frmFirstStart::cmdStep3_Weiter_Click);
            break;
        case 4:
            cmdStep4_Weiter = forward;
            connect(forward, &QPushButton::clicked, this, &frmFirstStart::cmdStep4_Weiter_Click);
            break;
        case 5:
            cmdStep5_Weiter = forward;
            connect(forward, &QPushButton::clicked, this, &frmFirstStart::cmdStep5_Weiter_Click);
            break;
        case 6:
            cmdStep6_Fertigstellen = forward;
            connect(forward, &QPushButton::clicked, this,
                    &frmFirstStart::cmdStep6_Fertigstellen_Click);
            break;
        }
    }

    // Page 1.
    lblStep1_Willkommen = label(
        fraStep[1], QStringLiteral("lblStep1_Willkommen"),
        QStringLiteral("Herzlich willkommen bei Tavlin V2.\\n\\nBitte nehmen Sie auf den folgenden "
                       "Seiten die wichtigsten Einstellungen vor. Diese und weitere Einstellungen "
                       "können Sie jederzeit im Programm ändern.\\n\\nTipps:\\n- Mit der Taste F1 "
                       "öffnen Sie an jeder Stelle des Programms eine kontextbezogene Hilfe.\\n- "
                       "Einsteiger finden kurze Anleitungen in der Hilfe unter \"Einstieg\" und "
                       "auf den Hilfeseiten der Module."));
    // The text holds backslash and n as two characters; Form_Load() passes the label to
    // FormatLabelLinebrakes().
    lblStep1_Willkommen->setWordWrap(true);
    lblStep1_Willkommen->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body[1]->addWidget(lblStep1_Willkommen);

    // Page 2.
    QWidget *p2 = fraStep[2];
    body[2]->addWidget(header(p2, 0, QStringLiteral("Persönlich"), QString()));
    txtPersönlichBenutzername = new QLineEdit(p2);
    txtPersönlichBenutzername->setObjectName(QStringLiteral("txtPersönlichBenutzername"));
    BoundedText::limit(txtPersönlichBenutzername, 25);
    txtPersönlichBenutzername->setToolTip(
        QStringLiteral("Ihr Benutzername - Dieser kann frei gewählt werden und wird später z.B. "
                       "beim Export von Daten in die Exportdatei geschrieben."));
    body[2]->addWidget(fieldRow(
        p2, label(p2, QStringLiteral("lblPersönlichBenutzername"), QStringLiteral("Benutzername:")),
        txtPersönlichBenutzername));
    cboGeburtsjahr = dropDownList(p2, QStringLiteral("cboGeburtsjahr"));
    body[2]->addWidget(
        fieldRow(p2, label(p2, QStringLiteral("lblGeburtsjahr"), QStringLiteral("Geburtsjahr:")),
                 cboGeburtsjahr));
    cboLand = dropDownList(p2, QStringLiteral("cboLand"));
    body[2]->addWidget(
        fieldRow(p2, label(p2, QStringLiteral("lblLand"), QStringLiteral("Land:")), cboLand));
    cboBundesland = dropDownList(p2, QStringLiteral("cboBundesland"));
    body[2]->addWidget(
        fieldRow(p2, label(p2, QStringLiteral("lblBundesland"), QStringLiteral("Bundesland:")),
                 cboBundesland));
    // activated comes only from a choice made by the user. Filling the list or setting its index
    // in Form_Load() does not emit it, so the list of Bundesländer stays empty until a country is
    // picked.
    connect(cboLand, &QComboBox::activated, this, [this] { cboLand_Click(); });
    // Lets eventFilter() notice when the user enters this list before choosing a country.
    cboBundesland->installEventFilter(this);

    // Page 3.
    QWidget *p3 = fraStep[3];
    QLabel *general = label(p3, QStringLiteral("lblAllgemein"), QStringLiteral("Allgemein"));
    QFont bold = general->font();
    bold.setBold(true);
    general->setFont(bold);
    body[3]->addWidget(general);
    body[3]->addWidget(header(p3, 1, QStringLiteral("Startmodul"),
                              QStringLiteral("Festlegen des Moduls, in welchem Tavlin starten "
                                             "soll.")));
    cboAllgemeinStartmodul = dropDownList(p3, QStringLiteral("cboAllgemeinStartmodul"));
    body[3]->addWidget(fieldRow(
        p3, label(p3, QStringLiteral("lblAllgemeinStartmodul"), QStringLiteral("Startmodul:")),
        cboAllgemeinStartmodul));
    body[3]->addWidget(header(p3, 2, QStringLiteral("CD/ DVD"),
                              QStringLiteral("Festlegen der verfügbaren CD- & DVD-Laufwerke.")));
    cboAllgemeinCDDVDCDROM = dropDownList(p3, QStringLiteral("cboAllgemeinCDDVDCDROM"));
    cboAllgemeinCDDVDCDROM->setToolTip(QStringLiteral("Wählen Sie hier bitte Ihr CD-Laufwerk aus"));
    body[3]->addWidget(fieldRow(
        p3, label(p3, QStringLiteral("lblAllgemeinCDDVDCDROM"), QStringLiteral("CD-ROM :")),
        cboAllgemeinCDDVDCDROM));
    cboAllgemeinCDDVDDVDROM = dropDownList(p3, QStringLiteral("cboAllgemeinCDDVDDVDROM"));
    cboAllgemeinCDDVDDVDROM->setToolTip(
        QStringLiteral("Wählen Sie hier bitte Ihr DVD-Laufwerk aus"));
    body[3]->addWidget(fieldRow(
        p3, label(p3, QStringLiteral("lblAllgemeinCDDVDDVDROM"), QStringLiteral("DVD-ROM:")),
        cboAllgemeinCDDVDDVDROM));
    QLabel *archive = label(p3, QStringLiteral("lblDVDArchiv"), QStringLiteral("DVD-Archiv"));
    archive->setFont(bold);
    body[3]->addWidget(archive);
    body[3]->addWidget(header(p3, 3, QStringLiteral("Aktivieren"),
                              QStringLiteral("Aktivieren, bzw. deaktivieren des DVD-Archiv.")));
    chkDVDArchivAktivieren = new QCheckBox(QStringLiteral("DVD-Archiv aktivieren"), p3);
    chkDVDArchivAktivieren->setObjectName(QStringLiteral("chkDVDArchivAktivieren"));
    body[3]->addWidget(indented(p3, chkDVDArchivAktivieren));
    body[3]->addWidget(header(p3, 4, QStringLiteral("Datenbank"),
                              QStringLiteral("Auswahl der Datenbank des DVD-Archiv.")));
    txtDVDArchivDatenbank = new QLineEdit(p3);
    txtDVDArchivDatenbank->setObjectName(QStringLiteral("txtDVDArchivDatenbank"));
    BoundedText::limit(txtDVDArchivDatenbank, 255);
    cmdDVDArchivDatenbank = new QPushButton(QStringLiteral("..."), p3);
    cmdDVDArchivDatenbank->setObjectName(QStringLiteral("cmdDVDArchivDatenbank"));
    cmdDVDArchivDatenbank->setAutoDefault(false);
    cmdDVDArchivDatenbank->setFixedWidth(Twips::toPixels(450));
    body[3]->addWidget(fieldRow(p3,
                                label(p3, QStringLiteral("lblDVDArchivDatenbank"),
                                      QStringLiteral("DVD-Archiv - Datenbank:")),
                                txtDVDArchivDatenbank, cmdDVDArchivDatenbank));
    // SelectFileOpenPath() returns the present text when the dialog is cancelled, so the field can
    // be set without a test.
    connect(cmdDVDArchivDatenbank, &QPushButton::clicked, this, [this] {
        txtDVDArchivDatenbank->setText(SelectFileOpenPath(
            GetString(283, QStringLiteral("DVD-Archiv Datenbank auswählen")),
            GetString(284, QStringLiteral("DVD-Archiv Datenbank (DVD-Archiv.db)")),
            QStringLiteral("DVD-Archiv.db"), txtDVDArchivDatenbank->text()));
    });

    // Page 4.
    QWidget *p4 = fraStep[4];
    body[4]->addWidget(header(p4, 5, QStringLiteral("Updates"),
                              QStringLiteral("Festlegen der automatischen Updatesuche für "
                                             "Tavlin.")));
    chkAllgemeinUpdates =
        new QCheckBox(QStringLiteral("Automatisch nach Updates für Tavlin suchen"), p4);
    chkAllgemeinUpdates->setObjectName(QStringLiteral("chkAllgemeinUpdates"));
    body[4]->addWidget(indented(p4, chkAllgemeinUpdates));
    body[4]->addWidget(header(p4, 6, QStringLiteral("Aktualisieren"),
                              QStringLiteral("Festlegen der automatischen Aktualisierung des "
                                             "DVD-Archivs.")));
    chkDVDArchivAktualisieren =
        new QCheckBox(QStringLiteral("DVD-Archiv automatisch aktualisieren"), p4);
    chkDVDArchivAktualisieren->setObjectName(QStringLiteral("chkDVDArchivAktualisieren"));
    body[4]->addWidget(indented(p4, chkDVDArchivAktualisieren));
    body[4]->addWidget(header(p4, 7, QStringLiteral("Backups"),
                              QStringLiteral("Festlegen der automatisierten Backups der Tavlin - "
                                             "Datenbanken.")));
    chkAllgemeinBackups =
        new QCheckBox(QStringLiteral("Tavlin Datenbanken automatisch sichern"), p4);
    chkAllgemeinBackups->setObjectName(QStringLiteral("chkAllgemeinBackups"));
    body[4]->addWidget(indented(p4, chkAllgemeinBackups));

    // Page 5.
    QWidget *p5 = fraStep[5];
    lblStep5_Datenübernahme =
        label(p5, QStringLiteral("lblStep5_Datenübernahme"),
              QStringLiteral("Verwenden Sie bereits eine frühere Version von Tavlin (Ver. 1.x), so "
                             "können Sie Ihre bestehenden Daten problemlos in die neue Version "
                             "übernehmen."));
    // The paragraph is longer than the page is wide; without wrapping it would ask for a much
    // wider window.
    lblStep5_Datenübernahme->setWordWrap(true);
    body[5]->addWidget(lblStep5_Datenübernahme);
    body[5]->addWidget(header(p5, 8, QStringLiteral("Übernahme"),
                              QStringLiteral("Aktivieren der Datenübernahme aus Tavlin Version "
                                             "1.x .")));
    chkDatenübernahme = new QCheckBox(QStringLiteral("Datenübernahme aktivieren"), p5);
    chkDatenübernahme->setObjectName(QStringLiteral("chkDatenübernahme"));
    body[5]->addWidget(indented(p5, chkDatenübernahme));
    body[5]->addWidget(header(p5, 9, QStringLiteral("Datenbanken"),
                              QStringLiteral("Auswahl der bestehenden Version 1.x Datenbanken:")));
    txtDatenbankenV1UserDB = new QLineEdit(p5);
    txtDatenbankenV1UserDB->setObjectName(QStringLiteral("txtDatenbankenV1UserDB"));
    BoundedText::limit(txtDatenbankenV1UserDB, 255);
    cmdDatenbankenV1UserDB = new QPushButton(QStringLiteral("..."), p5);
    cmdDatenbankenV1UserDB->setObjectName(QStringLiteral("cmdDatenbankenV1UserDB"));
    cmdDatenbankenV1UserDB->setAutoDefault(false);
    cmdDatenbankenV1UserDB->setFixedWidth(Twips::toPixels(450));
    body[5]->addWidget(fieldRow(p5,
                                label(p5, QStringLiteral("lblDatenbankenV1UserDB"),
                                      QStringLiteral("UserSettings - Datenbank:")),
                                txtDatenbankenV1UserDB, cmdDatenbankenV1UserDB));
    txtDatenbankenV1Tavlin = new QLineEdit(p5);
    txtDatenbankenV1Tavlin->setObjectName(QStringLiteral("txtDatenbankenV1Tavlin"));
    BoundedText::limit(txtDatenbankenV1Tavlin, 255);
    cmdDatenbankenV1Tavlin = new QPushButton(QStringLiteral("..."), p5);
    cmdDatenbankenV1Tavlin->setObjectName(QStringLiteral("cmdDatenbankenV1Tavlin"));
    cmdDatenbankenV1Tavlin->setAutoDefault(false);
    cmdDatenbankenV1Tavlin->setFixedWidth(Twips::toPixels(450));
    body[5]->addWidget(fieldRow(
        p5,
        label(p5, QStringLiteral("lblDatenbankenV1Tavlin"), QStringLiteral("Tavlin - Datenbank:")),
        txtDatenbankenV1Tavlin, cmdDatenbankenV1Tavlin));
    // The pattern names one fixed file, so the dialog lists only files called UserSettings.db. The
    // field's present path serves as the preset.
    connect(cmdDatenbankenV1UserDB, &QPushButton::clicked, this, [this] {
        txtDatenbankenV1UserDB->setText(SelectFileOpenPath(
            GetString(281, QStringLiteral("UserSettings 1.x Datenbank auswählen")),
            GetString(282, QStringLiteral("UserSettings 1.x Datenbank (UserSettings.db)")),
            QStringLiteral("UserSettings.db"), txtDatenbankenV1UserDB->text()));
    });
    connect(cmdDatenbankenV1Tavlin, &QPushButton::clicked, this, [this] {
        txtDatenbankenV1Tavlin->setText(
            SelectFileOpenPath(GetString(279, QStringLiteral("Tavlin 1.x Datenbank auswählen")),
                               GetString(280, QStringLiteral("Tavlin 1.x Datenbank (Tavlin.db)")),
                               QStringLiteral("Tavlin.db"), txtDatenbankenV1Tavlin->text()));
    });

    // Page 6.
    lblStep6_Zusammenfassung =
        label(fraStep[6], QStringLiteral("lblStep6_Zusammenfassung"),
              QStringLiteral(
                  "Tavlin V2 wird jetzt gestartet.\\n\\nDie vorgenommenen Einstellungen werden "
                  "übernommen und die gewählten Aktionen nach dem Start ausgeführt. Hierzu "
                  "zählen, sofern aktiviert:\\n- Datenübernahme aus Version 1.x\\n- Backup "
                  "der Datenbanken\\n- Aktualisierung des DVD-Archiv\\n- Updatesuche für "
                  "Tavlin V2"));
    // The text is fixed and names the actions with "sofern aktiviert", so it need not be rebuilt
    // when the choices change.
    lblStep6_Zusammenfassung->setWordWrap(true);
    lblStep6_Zusammenfassung->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body[6]->addWidget(lblStep6_Zusammenfassung);
}

// Fills the lists and sets the first values, in most cases from g_objUser. Where no archive path
// is stored it looks for a file in the database folder, and for version 1 files it looks in the
// old program's folder. It ends with showStep(1), which needs all pages to be built and the labels
// to have their final text, as it measures the window.
void frmFirstStart::Form_Load()
{
    modTessaly::LoadForm(this);
    for (int s = 2; s <= 6; ++s)
        fraStep[s]->hide();

    // Lists start without a choice (adding to an empty list would select
    // its first item).
    GetYears(cboGeburtsjahr);
    cboGeburtsjahr->setCurrentIndex(-1);
    GetLänder(cboLand);
    cboLand->setCurrentIndex(-1);
    GetStartModules();
    FormatLabelLinebrakes(lblStep1_Willkommen);
    GetCDDrives();

    // Without a user object the boxes read from it start unticked instead of failing on a null
    // pointer.
    const bool haveUser = g_objUser != nullptr;
    chkDVDArchivAktivieren->setChecked(haveUser && g_objUser->DVDArchivIsActive());
    // With an empty database folder this path would point into the current directory, which is why
    // the branch that uses it tests the folder first.
    const QString archive = QDir(g_strDBFolder).filePath(QStringLiteral("DVD-Archiv.db"));
    // A stored path wins and is shown even if its file is gone. Next comes an archive file in the
    // database folder, shown with the platform's separators.
    if (haveUser && !g_objUser->DVDArchivDBPath().isEmpty()) {
        txtDVDArchivDatenbank->setText(g_objUser->DVDArchivDBPath());
    } else if (!g_strDBFolder.isEmpty() && QFileInfo::exists(archive)) {
        txtDVDArchivDatenbank->setText(QDir::toNativeSeparators(archive));
    } else {
        // Overrides a stored "active": with no path, a ticked box would make page 3 refuse to go
        // on until the user unticks it or picks a file.
        chkDVDArchivAktivieren->setChecked(false);
        txtDVDArchivDatenbank->clear();
    }

    chkAllgemeinUpdates->setChecked(haveUser && g_objUser->AutoSearchUpdateTavlin());
    chkDVDArchivAktualisieren->setChecked(haveUser && g_objUser->AutoSyncDVDArchiv());
    // Ticked whatever is stored, so a user who just clicks through is taken to the backup dialog
    // on leaving page 4.
    chkAllgemeinBackups->setChecked(true);

    // The files of a version-1 installation, where they are.
    const QString oldFolder = programFilesFolder() + QStringLiteral("/Tavlin/Datenbank/");
    if (QFileInfo::exists(oldFolder + QStringLiteral("UserSettings.db")))
        txtDatenbankenV1UserDB->setText(oldFolder + QStringLiteral("UserSettings.db"));
    // The path the old version stored is taken without looking for the file. An empty value or
    // "Default" names no path, and then the old folder is searched instead.
    const QString oldPath = Services::settings().text(
        QStringLiteral("Tavlin"), AppNames::StartSettings, QStringLiteral("DB-Path"));
    if (!oldPath.isEmpty() && oldPath != QStringLiteral("Default"))
        txtDatenbankenV1Tavlin->setText(oldPath);
    else if (QFileInfo::exists(oldFolder + QStringLiteral("Tavlin.db")))
        txtDatenbankenV1Tavlin->setText(oldFolder + QStringLiteral("Tavlin.db"));

    FormatLabelLinebrakes(lblStep6_Zusammenfassung);
    // The takeover stays off until the user asks for it, although its paths may be filled in
    // already.
    chkDatenübernahme->setChecked(false);
    showStep(1);
}

// Each entry carries its module number as item data, because its row says nothing after sorting.
// With the German texts the order becomes Audio, Cover, DVD-Archiv, Video, so row 1 is Cover,
// whose number is 3.
void frmFirstStart::GetStartModules()
{
    cboAllgemeinStartmodul->clear();
    const struct
    {
        int text;
        const char *german;
        int modul;
    } modules[] = {{285, "Audio", 1}, {286, "Video", 2}, {186, "Cover", 3}, {287, "DVD-Archiv", 4}};
    for (const auto &m : modules)
        cboAllgemeinStartmodul->addItem(GetString(m.text, QString::fromUtf8(m.german)), m.modul);
    // Sorted by the shown text, so the order may differ from one language to another.
    cboAllgemeinStartmodul->model()->sort(0);
    // Looks for module number 1, Audio, by its data, as its row depends on the sorting.
    cboAllgemeinStartmodul->setCurrentIndex(cboAllgemeinStartmodul->findData(1));
}

// Lists the optical drives for both choices. A drive is offered in both lists whatever its type,
// so a single combined drive can serve as CD and as DVD drive. The item data holds what is stored
// later; the text is only for display.
void frmFirstStart::GetCDDrives()
{
    cboAllgemeinCDDVDCDROM->clear();
    cboAllgemeinCDDVDDVDROM->clear();
    const QString notPresent = GetString(288, QStringLiteral("-- Nicht vorhanden --"));
    // Added before the drives, so "not present" is always the first entry of the DVD list. That
    // list is never empty, which is why the test further down counts the CD list.
    cboAllgemeinCDDVDDVDROM->addItem(notPresent, QStringLiteral("-"));
    const General general;
    for (const DriveInfo &drive : DriveProbe::instance().drives()) {
        if (drive.kind != DriveInfo::Kind::Optical)
            continue;
        const QString type = general.GetQuellDevices(drive.root);
        // An optical drive whose type is none of these three texts is left out of both lists.
        if (type != QStringLiteral("DVD-ROM") && type != QStringLiteral("CD-ROM") &&
            type != QStringLiteral("CD/DVD-ROM")) {
            continue;
        }
        // The root stands in where the drive reports no device name.
        const QString device = drive.device.isEmpty() ? drive.root : drive.device;
        const QString text = device + QStringLiteral(": ") + type;
        cboAllgemeinCDDVDCDROM->addItem(text, device);
        cboAllgemeinCDDVDDVDROM->addItem(text, device);
    }
    // A computer without an optical drive can still go on: the CD list then
    // offers the same "not present" entry, chosen already. It stores no
    // drive at all ("-" means "none" only for the DVD drive), so the
    // settings dialog later finds nothing to miss.
    if (cboAllgemeinCDDVDCDROM->count() == 0) {
        cboAllgemeinCDDVDCDROM->addItem(notPresent, QString());
        cboAllgemeinCDDVDCDROM->setCurrentIndex(0);
        cboAllgemeinCDDVDDVDROM->setCurrentIndex(0);
    } else {
        // With at least one drive nothing is preselected, so page 3 makes the user choose in both
        // lists.
        cboAllgemeinCDDVDCDROM->setCurrentIndex(-1);
        cboAllgemeinCDDVDDVDROM->setCurrentIndex(-1);
    }
}

// Shows one page, sizes and places the window for it and sets the focus. The checks are the
// business of the callers; this method goes to any page from 1 to 6 and ignores other numbers.
void frmFirstStart::showStep(int step)
{
    if (step < 1 || step > 6)
        return;
    // Done before the height is worked out, because a layout leaves hidden widgets out of
    // sizeHint().
    for (int s = 1; s <= 6; ++s)
        fraStep[s]->setVisible(s == step);
    // Kept for F1, which opens the help at the section of the current page.
    m_step = step;
    // The table gives the least height, and a page that needs more room, for example with a larger
    // font, gets it. If page 4 comes to 310 pixels by the table but asks for 340, the window is
    // 340 high.
    const int height = qMax(Twips::toPixels(PageHeight[step]), sizeHint().height());
    setFixedSize(Twips::toPixels(FormWidth), height);
    // Has to follow the resize, as it works with the new width and height.
    CenterFormVertically();
    // The widget that gets the focus on each page. Pages 1 and 6 only show text and have none, so
    // the focus is not set there.
    QWidget *first[7] = {nullptr,
                         nullptr,
                         txtPersönlichBenutzername,
                         cboAllgemeinStartmodul,
                         chkAllgemeinUpdates,
                         chkDatenübernahme,
                         nullptr};
    if (first[step])
        first[step]->setFocus();
}

// Centres the window on the primary screen in both directions, within the area left free by task
// bars. With 1040 free pixels from the top and a window 340 high, it starts at (1040 - 340) / 2 =
// 350.
void frmFirstStart::CenterFormVertically()
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center().x() - width() / 2, area.top() + (area.height() - height()) / 2);
    }
}

// Shows what is missing and why it is needed, with a blank line between the two texts, and then
// puts the focus on the field in question. The focus is set after the message box has closed, or
// the box would take it back. The result is always false; the page slots do not use it and return
// by themselves.
bool frmFirstStart::failCheck(int firstText, const QString &first, int secondText,
                              const QString &second, QWidget *focus)
{
    Services::messages().show(MessageService::join({GetString(firstText, first), QString(),
                                                    GetString(secondText, second)}),
                              Icon::Information, Buttons::Ok, MessageService::defaultTitle(), this);
    if (focus)
        focus->setFocus();
    return false;
}

void frmFirstStart::cmdStep1_Weiter_Click()
{
    showStep(2);
}

// Checks the fields from top to bottom and stops at the first one missing, so the user sees one
// message at a time and lands on that field. Nothing is written to the user object here.
void frmFirstStart::cmdStep2_Weiter_Click()
{
    if (txtPersönlichBenutzername->text().isEmpty()) {
        failCheck(257, QStringLiteral("Sie haben keinen Benutzernamen angegeben."), 258,
                  QStringLiteral("Dieser wird aber zwingend benötigt."), txtPersönlichBenutzername);
        return;
    }
    if (cboGeburtsjahr->currentIndex() < 0) {
        failCheck(259, QStringLiteral("Sie haben kein Geburtsjahr angegeben."), 260,
                  QStringLiteral("Dies wird aber benötigt."), cboGeburtsjahr);
        return;
    }
    if (cboLand->currentIndex() < 0) {
        failCheck(261, QStringLiteral("Sie haben kein Land ausgewählt."), 262,
                  QStringLiteral("Dieses wird aber benötigt."), cboLand);
        return;
    }
    // Choosing a country clears this list's selection, so a changed country also needs a new
    // choice here.
    if (cboBundesland->currentIndex() < 0) {
        failCheck(263, QStringLiteral("Sie haben kein Bundesland ausgewählt."), 264,
                  QStringLiteral("Dieses wird aber benötigt."), cboBundesland);
        return;
    }
    showStep(3);
}

void frmFirstStart::cmdStep3_Weiter_Click()
{
    // On a computer without an optical drive GetCDDrives() has already selected the "not present"
    // entries, so both drive checks pass.
    if (cboAllgemeinCDDVDCDROM->currentIndex() < 0) {
        failCheck(267, QStringLiteral("Sie haben kein CD-ROM ausgewählt."), 269,
                  QStringLiteral("Diese Einstellung wird aber benötigt."), cboAllgemeinCDDVDCDROM);
        return;
    }
    if (cboAllgemeinCDDVDDVDROM->currentIndex() < 0) {
        failCheck(268, QStringLiteral("Sie haben kein DVD-ROM ausgewählt."), 269,
                  QStringLiteral("Diese Einstellung wird aber benötigt."), cboAllgemeinCDDVDDVDROM);
        return;
    }
    // Only an empty path is refused; whether the file exists is not looked at.
    if (chkDVDArchivAktivieren->isChecked() && txtDVDArchivDatenbank->text().isEmpty()) {
        failCheck(270,
                  QStringLiteral("Sie haben das DVD-Archiv aktiviert, aber keine DVD-Archiv "
                                 "Datenbank gewählt."),
                  271,
                  QStringLiteral("Wählen Sie eine DVD-Archiv Datenbank oder deaktivieren Sie die "
                                 "das DVD-Archiv."),
                  txtDVDArchivDatenbank);
        return;
    }
    // Page 4 offers the refresh of the archive only when the archive is in use. This runs on each
    // way out of page 3, and the tick itself is left as it is.
    chkDVDArchivAktualisieren->setEnabled(chkDVDArchivAktivieren->isChecked());
    showStep(4);
}

// Settles the backup settings, which the assistant writes at once and not with the other choices
// on page 6. When backups are wanted, missing values are proposed, the settings dialog is shown,
// and its result is read back with a new assistant. Without a registered assistant or dialog those
// parts are skipped and the wizard goes on.
void frmFirstStart::cmdStep4_Weiter_Click()
{
    if (chkAllgemeinBackups->isChecked()) {
        // Ticked means backups are wanted: the dialog opens on a weekly set
        // with five kept, not on the stored "never" with none kept.
        if (auto backup = AppHooks::createBackupAssistant()) {
            ErrPair err;
            backup->Init(err);
            // Only a 0 is replaced: a stored interval of 3 stays 3, while 0 becomes 7.
            if (backup->Intervall() == 0)
                backup->setIntervall(ProposedInterval);
            if (backup->BackupMax() == 0)
                backup->setBackupMax(ProposedBackupMax);
        }
        // The dialog is modal, so the code below runs after the user has closed it. The proposals
        // must be written before this call for the dialog to open on them.
        AppHooks::showBackupDialog(this);
        if (auto backup = AppHooks::createBackupAssistant()) {
            ErrPair err;
            backup->Init(err);
            // An interval without a backup folder would ask for backups that have no destination,
            // so it is set back to 0, which means never.
            if (backup->Intervall() != 0 && backup->BackupVerzeichnis().isEmpty())
                backup->setIntervall(0);
        }
    } else if (auto backup = AppHooks::createBackupAssistant()) {
        // The unticked box switches stored backups off as well, not only the proposal.
        backup->setIntervall(0);
    }
    showStep(5);
}

// Both paths are required only when the takeover is ticked. Their files are not opened here; a
// wrong path shows up when takeOverVersion1() connects.
void frmFirstStart::cmdStep5_Weiter_Click()
{
    if (chkDatenübernahme->isChecked() && txtDatenbankenV1UserDB->text().isEmpty()) {
        failCheck(272,
                  QStringLiteral("Sie haben die Datenübernahme aktiviert, aber keine UserSettings "
                                 "- Datenbank gewählt."),
                  273,
                  QStringLiteral("Wählen Sie eine UserSettings-Datenbank oder deaktivieren Sie "
                                 "die Datenübernahme."),
                  txtDatenbankenV1UserDB);
        return;
    }
    if (chkDatenübernahme->isChecked() && txtDatenbankenV1Tavlin->text().isEmpty()) {
        failCheck(274,
                  QStringLiteral("Sie haben die Datenübernahme aktiviert, aber keine Tavlin - "
                                 "Datenbank gewählt."),
                  275,
                  QStringLiteral("Wählen Sie eine Tavlin - Datenbank oder deaktivieren Sie die "
                                 "Datenübernahme."),
                  txtDatenbankenV1Tavlin);
        return;
    }
    showStep(6);
}

// Copies the choices into the user object, saves them and, if wanted, converts the version 1 data.
// The save comes first, while the program's own databases are still connected, because the
// takeover swaps the connections. A failed save is reported and skips the takeover, but the wizard
// still ends as accepted.
void frmFirstStart::cmdStep6_Fertigstellen_Click()
{
    // Without a user object the copying is skipped, and the default backend's saveUser() then
    // reports the error that is shown below.
    if (g_objUser) {
        User &u = *g_objUser;
        u.setNickName(txtPersönlichBenutzername->text());
        u.setGeburtsjahr(cboGeburtsjahr->currentText());
        u.setLand(cboLand->currentText());
        u.setBundesland(cboBundesland->currentText());
        // The item data is the module number, not the row: "Cover" stores 3 wherever sorting has
        // put it.
        u.setStartupModule(quint8(cboAllgemeinStartmodul->currentData().toInt()));
        // The data is the device, or an empty text when no optical drive was found.
        u.setCDROMLetter(cboAllgemeinCDDVDCDROM->currentData().toString());
        // Here "not present" is stored as "-", unlike the empty text for the CD drive.
        u.setDVDROMLetter(cboAllgemeinCDDVDDVDROM->currentData().toString());
        u.setDVDArchivIsActive(chkDVDArchivAktivieren->isChecked());
        u.setDVDArchivDBPath(txtDVDArchivDatenbank->text());
        u.setOfflineBrenvikPath(txtDVDArchivDatenbank->text());
        // Tests the values just set in the user object, so that an active archive is not kept
        // without a path.
        if (u.DVDArchivIsActive() && u.DVDArchivDBPath().isEmpty())
            u.setDVDArchivIsActive(false);
        u.setAutoSearchUpdateTavlin(chkAllgemeinUpdates->isChecked());
        u.setAutoSyncDVDArchiv(chkDVDArchivAktualisieren->isChecked());
    }
    // The takeover needs both files; with one missing it is dropped without a message, as page 5
    // has already asked for them.
    if (chkDatenübernahme->isChecked() &&
        (txtDatenbankenV1UserDB->text().isEmpty() || txtDatenbankenV1Tavlin->text().isEmpty())) {
        chkDatenübernahme->setChecked(false);
    }

    ErrPair err;
    if (!AppBackend::instance().saveUser(err)) {
        // Told, not passed over: the start goes on with the choices held in
        // memory, and the end of the program saves them again.
        logError(err.lngErrNo, err.strErrDescr, QStringLiteral("cmdStep6_Fertigstellen_Click"));
        Services::messages().show(
            MessageService::join(
                {GetString(9110, QStringLiteral("Ihre Einstellungen konnten nicht gespeichert "
                                                "werden:")),
                 err.strErrDescr, QString(),
                 GetString(9111, QStringLiteral("Tavlin startet mit den gewählten Einstellungen "
                                                "und versucht beim Beenden erneut, sie zu "
                                                "speichern."))}),
            Icon::Critical, Buttons::Ok, MessageService::defaultTitle(), this);
    } else if (chkDatenübernahme->isChecked()) {
        // Reached only after a successful save, because this is the else branch of the failed one.
        takeOverVersion1();
        // Set by takeOverVersion1() only when the conversion failed and the program was told to
        // end. With an exit handler installed endProgram() returns, and the dialog must not be
        // accepted then.
        if (m_finishing)
            return; // the program has ended
    }
    // Must be set before done(), since closeEvent() and reject() ask about cancelling for as long
    // as it is false.
    m_finishing = true;
    done(QDialog::Accepted);
}

// Connects to the version 1 files instead of the program's own, reads their versions and has them
// migrated. If they cannot be opened, the own files are connected again and the start goes on
// without the old data. If the migration fails, the program is ended. After a success the
// connections stay as the migration left them and the user settings are saved once more.
void frmFirstStart::takeOverVersion1()
{
    AppBackend &backend = AppBackend::instance();
    ErrPair err;
    backend.DisconnectDB(err);
    // Pending events are handled before and after the pause, so that work queued by the disconnect
    // can finish before new files are opened.
    Services::events().processEvents();
    Services::events().wait(1000);
    Services::events().processEvents();
    // One error pair serves all calls here, so it is cleared before each further one; an old error
    // could otherwise be taken for a new one.
    err.clear();
    // The main database comes first and the user database second, the reverse of their order on
    // page 5.
    if (!backend.DBConnect(err, txtDatenbankenV1Tavlin->text(), txtDatenbankenV1UserDB->text())) {
        // The start goes on with the program's own files.
        logError(err.lngErrNo, err.strErrDescr, QStringLiteral("cmdStep6_Fertigstellen_Click"));
        err.clear();
        // Without paths the backend opens its default files.
        backend.DBConnect(err);
        return;
    }
    // Read from the version 1 files, which are the ones connected now; the migration needs these
    // as its starting versions.
    const QString userVersion = backend.GetDBVersion(DB_USER);
    const QString mainVersion = backend.GetDBVersion(DB_MAIN);
    // The wizard is out of the way while the migration runs, so the error message below is shown
    // without it as owner.
    hide();
    err.clear();
    if (!AppHooks::migrate(mainVersion, userVersion, ProgramVersionText(), err, true)) {
        Services::messages().show(
            MessageService::join(
                {GetString(276, QStringLiteral("Bei der Übernahme der Daten aus einer früheren "
                                               "Version von Tavlin sind Fehler aufgetreten.")),
                 QString(),
                 GetString(277, QStringLiteral("Sollten Sie bei einem erneuten Versuch den selben "
                                               "Fehler erneut erhalten, so füllen Sie bitte den "
                                               "BugReport, welcher mit Tavlin installiert wurde, "
                                               "aus."))}),
            Icon::Critical);
        // Tells the calling slot that the program is ending and keeps closeEvent() from asking
        // about a cancel.
        m_finishing = true;
        AppExit::endProgram();
        return;
    }
    // The converted files carry the old settings row; the choices made here
    // are the newer ones.
    err.clear();
    // g_objUser still holds the choices in memory and writes them over the converted row. A
    // failure is only logged, since the data itself has been converted.
    if (!backend.saveUser(err))
        logError(err.lngErrNo, err.strErrDescr, QStringLiteral("cmdStep6_Fertigstellen_Click"));
}

// Serves the six cancel buttons, Esc and the window's close button. "No" leaves the wizard on its
// page with everything entered. "Yes" explains that the program cannot start without the wizard
// and then ends it. Backup settings from page 4 are already written by then and stay.
void frmFirstStart::cmdAbbrechen_Click()
{
    const Answer answer = Services::messages().show(
        MessageService::join(
            {GetString(253, QStringLiteral("Sie haben den Startassistenten für Tavlin V2 nicht "
                                           "abgeschlossen.")),
             QString(), GetString(254, QStringLiteral("Wollen Sie diesen wirklich beenden?"))}),
        Icon::None, Buttons::YesNo, MessageService::defaultTitle(), this);
    if (answer != Answer::Yes)
        return;
    Services::messages().show(
        MessageService::join(
            {GetString(255, QStringLiteral("Da der Startassistent nicht abgeschlossen wurde, kann "
                                           "Tavlin nicht gestartet werden und wird somit "
                                           "beendet.")),
             QString(),
             GetString(256, QStringLiteral("Sie haben die Möglichkeit, den Startassistenten beim "
                                           "nächsten Start abzuschliessen."))}),
        Icon::Information, Buttons::Ok, MessageService::defaultTitle(), this);
    AppExit::endProgram();
}

// The base method is not called, so Esc cannot close the dialog by itself and the start never sees
// a rejected wizard from here.
void frmFirstStart::reject()
{
    // Esc: the same as the cancel buttons.
    if (!m_finishing)
        cmdAbbrechen_Click();
}

// Lets the window close only at a regular end and then unloads the backup dialog too.
void frmFirstStart::closeEvent(QCloseEvent *event)
{
    if (m_finishing) {
        AppHooks::unloadBackupDialog();
        event->accept();
        return;
    }
    // Ignored before the question is asked, so the window stays open if the user answers "No".
    event->ignore();
    cmdAbbrechen_Click();
}

void frmFirstStart::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        // The current page picks the section: on page 3 this opens "Einstieg.html#Step3".
        AppHelp::openPage(QStringLiteral("Einstieg.html#Step%1").arg(m_step), Module,
                          QStringLiteral("Form_KeyUp"), this);
        event->accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// Reminds the user to pick a country when the list of Bundesländer gets the focus too early. It
// only informs: the event goes on to the base class, and page 2 makes the binding check.
bool frmFirstStart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboBundesland && event->type() == QEvent::FocusIn) {
        // The cast is valid because a FocusIn event is a QFocusEvent.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only a move of the focus by the user; coming back from the message
        // box is none.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            cboLand->currentIndex() < 0) {
            Services::messages().show(GetString(278, QStringLiteral("Bitte erst ein Land "
                                                                    "auswählen.")),
                                      Icon::Information, Buttons::Ok,
                                      MessageService::defaultTitle(), this);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Refills the dependent list for the new country and clears its selection, so that a Bundesland of
// the country chosen before cannot remain.
void frmFirstStart::cboLand_Click()
{
    GetBundesländer(cboLand->currentText(), cboBundesland);
    cboBundesland->setCurrentIndex(-1);
}

// Asks for a file and returns its path, or currentPath when the user cancels. If the description
// or the pattern is empty, both are replaced, so that the two still fit together, and the dialog
// then lists programs.
QString frmFirstStart::SelectFileOpenPath(const QString &title, const QString &filterDescription,
                                          const QString &pattern, const QString &currentPath)
{
    QString description = filterDescription;
    QString files = pattern;
    if (filterDescription.isEmpty() || pattern.isEmpty()) {
        description = GetString(289, QStringLiteral("Programme ")) + QStringLiteral("(EXE)");
        files = QStringLiteral("*.exe");
    }
    // currentPath is the preset. The kind Documents is given in place of the default, which is the
    // kind of the catalogue's own files.
    const QString chosen =
        AppDialogs::getOpenFileName(this, title, description, files, currentPath,
                                    AppFolders::FileKind::Documents);
    // A cancelled dialog gives back the preset.
    return chosen.isEmpty() ? currentPath : chosen;
}
