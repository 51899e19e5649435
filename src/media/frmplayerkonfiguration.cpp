/*
 * Builds the dialog that edits one portable player and hands the result to PlayerWizzard.
 * prepare() fills the format list for the module, loads a stored player through udtPlayerSettings
 * and copies it into the widgets. SaveSettings() goes the other way: widgets into
 * udtPlayerSettings, then checks, then PlayerWizzard::SaveSetting. The constructor only builds and
 * connects, so prepare() has to run before the dialog is shown or saved. The player has to be
 * chosen before a start folder, because the folder is measured against the root kept in the player
 * field.
 */
#include "media/frmplayerkonfiguration.h"

#include "app/windows/busywindow.h"
#include "common/boundedtext.h"
#include "common/general.h"
#include "controls/ctlorvane.h"
#include "controls/dialogheader.h"
#include "controls/twips.h"
#include "db/dbconnection.h"
#include "media/playerwizzard.h"
#include "platform/services.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString FormName = QStringLiteral("frmPlayerKonfiguration");

QFrame *line(QWidget *parent)
{
    auto *l = new QFrame(parent);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

void info(const QString &text)
{
    Services::messages().show(text, MessageService::Icon::Information);
}

// The volume a path lies on: the mounted volume with the longest root that
// holds it.
bool volumeOf(const QString &path, PlayerVolume &found)
{
    // Both sides are cleaned first, so a trailing slash or a ".." cannot spoil the text
    // comparison.
    const QString clean = QDir::cleanPath(path);
    int best = -1;
    for (const PlayerVolume &v : PlayerWizzard::volumeService().volumes()) {
        const QString root = QDir::cleanPath(v.rootPath);
        // The added slash keeps "/media/usb" from claiming "/media/usb2/Musik". The root "/" needs
        // its own case, since adding a slash to it would give "//", which no clean path starts
        // with.
        const bool holds = clean == root || root == QLatin1String("/") ||
                           clean.startsWith(root + QLatin1Char('/'));
        // The longest root wins because mounts nest. For "/media/usb/Musik" both "/" (length 1)
        // and "/media/usb" (length 10) hold the path, and the second is kept whatever order the
        // volumes come in.
        if (holds && root.size() > best) {
            best = int(root.size());
            found = v;
        }
    }
    // With no match best is still -1, the result is false and found stays as the caller passed it.
    return best >= 0;
}

} // namespace

// Creates the widgets, lays them out and connects them. No player data is read here, and until
// prepare() sets m_module the dialog would count as not "Audio".
frmPlayerKonfiguration::frmPlayerKonfiguration(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Player-Konfiguration"));
    setModal(true);

    ctlOrvane = dialogHeader(
        this, QStringLiteral("Player-Konfiguration"),
        QStringLiteral("Ermöglicht die Konfiguration eines bestehenden oder neuen portablen "
                       "Players samt Namen, Formate und Optionen."));

    lblPlayerVolumeName = new QLabel(QStringLiteral("Player-Bezeichung:"), this);
    lblPlayerVolumeName->setObjectName(QStringLiteral("lblPlayerVolumeName"));
    txtPlayerVolumeName = new QLineEdit(this);
    txtPlayerVolumeName->setObjectName(QStringLiteral("txtPlayerVolumeName"));
    // The field is not for typing. Its text comes from PlayerWizzard::volumeName or from the
    // stored player, and SelectDriveOrFolder takes it apart again with splitVolumeName, so it must
    // keep that form.
    txtPlayerVolumeName->setEnabled(false);
    txtPlayerVolumeName->setMinimumWidth(Twips::toPixels(3255));
    cmdPlayerVolumeSelection = new QPushButton(QStringLiteral("..."), this);
    cmdPlayerVolumeSelection->setObjectName(QStringLiteral("cmdPlayerVolumeSelection"));
    cmdPlayerVolumeSelection->setAutoDefault(false);
    cmdPlayerVolumeSelection->setFixedWidth(Twips::toPixels(375));
    lblPlayerName = new QLabel(QStringLiteral("Player-Name:"), this);
    lblPlayerName->setObjectName(QStringLiteral("lblPlayerName"));
    txtPlayerName = new QLineEdit(this);
    txtPlayerName->setObjectName(QStringLiteral("txtPlayerName"));
    BoundedText::limit(txtPlayerName, 50);
    lblPlayerVolumeName->setBuddy(txtPlayerVolumeName);
    lblPlayerName->setBuddy(txtPlayerName);

    lblSupportedFormats = new QLabel(QStringLiteral("Unterstützte Formate:"), this);
    lblSupportedFormats->setObjectName(QStringLiteral("lblSupportedFormats"));
    lstSupportedFormats = new QListWidget(this);
    lstSupportedFormats->setObjectName(QStringLiteral("lstSupportedFormats"));
    lstSupportedFormats->setFlow(QListView::TopToBottom);
    // With the top-to-bottom flow, wrapping continues the formats in a second column once the
    // first is full.
    lstSupportedFormats->setWrapping(true);
    lstSupportedFormats->setResizeMode(QListView::Adjust);
    // Two columns of formats, as designed.
    const int column = Twips::toPixels(4000);
    lstSupportedFormats->setGridSize(QSize(column, Twips::toPixels(255)));
    // Room for two grid columns, the frame on both sides and 4 pixels to spare. With a column of
    // 260 pixels and a frame of 1 that is 520 + 2 + 4 = 526. Less width could push the second
    // column out of view.
    lstSupportedFormats->setFixedSize(2 * column + 2 * lstSupportedFormats->frameWidth() + 4,
                                      Twips::toPixels(1410));
    lblSupportedFormats->setBuddy(lstSupportedFormats);

    fraOptions = new QGroupBox(QStringLiteral("Optionen:"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    chkCreateAlbumFolder = new QCheckBox(
        QStringLiteral("Automatisch neue Ordner für Alben auf Player anlegen"), fraOptions);
    chkCreateAlbumFolder->setObjectName(QStringLiteral("chkCreateAlbumFolder"));
    chkUseStartFolder = new QCheckBox(
        QStringLiteral("Übertragung der Dateien in folgenden Start-Ordner:"), fraOptions);
    chkUseStartFolder->setObjectName(QStringLiteral("chkUseStartFolder"));
    txtStartFolder = new QLineEdit(fraOptions);
    txtStartFolder->setObjectName(QStringLiteral("txtStartFolder"));
    BoundedText::limit(txtStartFolder, 255);
    // The check box starts unchecked and sends no toggled signal for that, so the field and its
    // button are disabled by hand to match it.
    txtStartFolder->setEnabled(false);
    cmdStartFolderSelect = new QPushButton(QStringLiteral("..."), fraOptions);
    cmdStartFolderSelect->setObjectName(QStringLiteral("cmdStartFolderSelect"));
    cmdStartFolderSelect->setAutoDefault(false);
    cmdStartFolderSelect->setFixedWidth(Twips::toPixels(375));
    cmdStartFolderSelect->setEnabled(false);
    auto *options = new QGridLayout(fraOptions);
    options->addWidget(chkCreateAlbumFolder, 0, 0, 1, 3);
    options->addWidget(chkUseStartFolder, 1, 0, 1, 3);
    // The fixed spacer in column 0 indents the folder row beneath its check box, while both check
    // boxes span all three columns.
    options->addItem(new QSpacerItem(Twips::toPixels(270), 0, QSizePolicy::Fixed), 2, 0);
    options->addWidget(txtStartFolder, 2, 1);
    options->addWidget(cmdStartFolderSelect, 2, 2);
    options->setColumnStretch(1, 1);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdÜbernehmen = new QPushButton(QStringLiteral("&Übernehmen"), this);
    cmdÜbernehmen->setObjectName(QStringLiteral("cmdÜbernehmen"));
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    // Without autoDefault, QDialog does not pick one of these as the button that Enter presses.
    for (QPushButton *b : {cmdOK, cmdÜbernehmen, cmdAbbrechen}) {
        b->setAutoDefault(false);
        b->setMinimumSize(Twips::toPixels(1185), Twips::toPixels(330));
    }

    auto *body = headedFormBody(this, ctlOrvane, 90, 120, 90, 90, true);
    auto *fields = new QGridLayout;
    fields->addWidget(lblPlayerVolumeName, 0, 0);
    fields->addWidget(txtPlayerVolumeName, 0, 1);
    fields->addWidget(cmdPlayerVolumeSelection, 0, 2);
    fields->addWidget(lblPlayerName, 1, 0);
    fields->addWidget(txtPlayerName, 1, 1);
    fields->setColumnStretch(1, 1);
    body->addLayout(fields);
    body->addWidget(line(this));
    body->addWidget(lblSupportedFormats);
    body->addWidget(lstSupportedFormats, 1);
    body->addWidget(line(this));
    body->addWidget(fraOptions);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(cmdÜbernehmen);
    body->addLayout(buttons);
    // The focus follows the designed order: OK, Übernehmen, Abbrechen.
    setTabOrder(cmdOK, cmdÜbernehmen);
    setTabOrder(cmdÜbernehmen, cmdAbbrechen);

    connect(cmdPlayerVolumeSelection, &QPushButton::clicked, this,
            [this] { SelectDriveOrFolder(true); });
    connect(cmdStartFolderSelect, &QPushButton::clicked, this,
            [this] { SelectDriveOrFolder(false); });
    connect(chkUseStartFolder, &QCheckBox::toggled, this,
            &frmPlayerKonfiguration::chkUseStartFolder_Click);
    // OK closes the dialog only after a successful save. If a check or the save fails, the message
    // has been shown and the input stays open for correction.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (SaveSettings())
            accept();
    });
    // Übernehmen drops the result because the dialog stays open either way. What it has stored
    // remains stored when the user then leaves with Abbrechen.
    connect(cmdÜbernehmen, &QPushButton::clicked, this, [this] { SaveSettings(); });
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    AppWindows::localiseForm(this);
    // Wide enough for the header's description in two lines.
    ctlOrvane->setMinimumWidth(Twips::toPixels(8400));
}

// Sets the module and ID, then fills the widgets. The order matters: LoadAllDigitalFormats() reads
// m_module, and SetSupportedFormats() can tick only items that are already in the list. With a
// negative ID nothing is loaded and the fields keep what they had after construction.
void frmPlayerKonfiguration::prepare(const QString &strCallingModule, qint32 intSettingID)
{
    m_settingID = intSettingID;
    m_module = strCallingModule;
    LoadAllDigitalFormats();
    PlayerWizzard wizzard;
    wizzard.CleanUpGlobalUDT();
    if (intSettingID >= 0) {
        // LoadSetting leaves its result in the global udtPlayerSettings, which the lines below
        // copy into the widgets.
        wizzard.LoadSetting(intSettingID);
        const PlayerSettings &p = udtPlayerSettings;
        txtPlayerVolumeName->setText(p.strVolumeName);
        txtPlayerName->setText(p.strPlayerName);
        SetSupportedFormats(p.strSupportedFormats);
        chkCreateAlbumFolder->setChecked(p.blnAutoCreateAlbumFolder);
        chkUseStartFolder->setChecked(p.blnUseStartFolder);
        // setChecked sends toggled only when the state changes. The direct call brings the folder
        // field and button in line even if the stored value equals the current one.
        chkUseStartFolder_Click();
        txtStartFolder->setText(p.strStartFolderName);
    }
    // Video players have no album folders.
    chkCreateAlbumFolder->setVisible(strCallingModule != QLatin1String("Video"));
    // Runs after the album check box is shown or hidden, so the dialog shrinks to the rows that
    // are left.
    adjustSize();
}

void frmPlayerKonfiguration::Init(const QString &strCallingModule, qint32 intSettingID)
{
    prepare(strCallingModule, intSettingID);
    exec();
}

// Rebuilds the list with the media of the current module, leaving out the physical ones. Each item
// carries its tblMedium ID under Qt::UserRole, by which the selection is saved and restored. All
// items start unchecked.
void frmPlayerKonfiguration::LoadAllDigitalFormats()
{
    lstSupportedFormats->clear();
    static const QStringList physical = {
        QStringLiteral("Audio-CD"), QStringLiteral("LP"),
        QStringLiteral("DVD"),      QStringLiteral("Blu-ray Disc"),
        QStringLiteral("HD DVD"),   QStringLiteral("WMV HD"),
        QStringLiteral("Video-CD"), QStringLiteral("Super Video-CD"),
        QStringLiteral("Video")};
    // The false keeps Qt from opening the connection here, so it must already be open. If it is
    // not, the query fails and goes to the error branch.
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    q.prepare(QStringLiteral("SELECT ID, Medium FROM tblMedium WHERE IsAudioMedium=? ORDER BY "
                             "Medium"));
    // The column is matched against -1 for "Audio" and 0 for any other module.
    q.addBindValue(m_module == QLatin1String("Audio") ? -1 : 0);
    if (!q.exec()) {
        Krondel::logError(-1, q.lastError().text(), FormName, QStringLiteral("Sub"),
                          QStringLiteral("LoadAllDigitalFormats"));
        // The list has been cleared by now and stays empty. SaveSettings() then refuses to store
        // the player, as no format can be ticked.
        return;
    }
    while (q.next()) {
        if (q.isNull(1))
            continue;
        const QString medium = q.value(1).toString();
        // The names are compared exactly, so a medium spelled "dvd" would stay in the list
        // although "DVD" is left out.
        if (physical.contains(medium, Qt::CaseSensitive))
            continue;
        auto *item = new QListWidgetItem(medium, lstSupportedFormats);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, q.value(0).toInt());
    }
}

// Joins the IDs of the ticked items with semicolons, in list order, which is by medium name and
// not by ID. Ticked items with the IDs 7 and 3 give "7;3", and no tick gives an empty string,
// which SaveSettings() treats as a missing choice.
QString frmPlayerKonfiguration::GetSupportedFormats() const
{
    QStringList ids;
    for (int i = 0; i < lstSupportedFormats->count(); ++i) {
        const QListWidgetItem *item = lstSupportedFormats->item(i);
        if (item->checkState() == Qt::Checked)
            ids << QString::number(item->data(Qt::UserRole).toInt());
    }
    return ids.join(QLatin1Char(';'));
}

// Ticks the items whose IDs appear in the list and never unticks one, so it counts on a freshly
// loaded list. "3;;7" ticks 3 and 7, as empty pieces are skipped. An ID without an item is passed
// over without a message.
void frmPlayerKonfiguration::SetSupportedFormats(const QString &list)
{
    for (const QString &piece : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = piece.toInt(&ok);
        if (!ok) {
            Krondel::logError(13, QStringLiteral("Type mismatch: ") + piece, FormName,
                              QStringLiteral("Sub"), QStringLiteral("SetSupportedFormats"));
            // A piece that is not a number ends the whole run. For "3;x;7" item 3 stays ticked and
            // 7 is not reached.
            return;
        }
        for (int i = 0; i < lstSupportedFormats->count(); ++i) {
            QListWidgetItem *item = lstSupportedFormats->item(i);
            if (item->data(Qt::UserRole).toInt() == id) {
                item->setCheckState(Qt::Checked);
                break;
            }
        }
    }
}

// Lets the folder be edited only while the option is on. Switching it off keeps the text, so
// switching it on again brings the same folder back.
void frmPlayerKonfiguration::chkUseStartFolder_Click()
{
    const bool on = chkUseStartFolder->isChecked();
    txtStartFolder->setEnabled(on);
    cmdStartFolderSelect->setEnabled(on);
}

// Serves both "..." buttons: true picks the player's volume, false picks the start folder on it.
// An empty path from the folder dialog changes nothing.
void frmPlayerKonfiguration::SelectDriveOrFolder(bool playerField)
{
    const QString title =
        playerField
            ? GetString(61044, QStringLiteral("Bitte wählen Sie Ihren portablen Player aus:"))
            : GetString(61045, QStringLiteral("Bitte wählen Sie den gewünschten "
                                              "Startordner Ihres Players:"));
    const QString path = General().BrowseForFolder(this, title, QString());
    if (path.isEmpty())
        return;
    // Any folder on the player will do, since volumeOf() climbs to the volume that holds it. If no
    // volume holds the path, the field keeps its old value.
    if (playerField) {
        PlayerVolume volume;
        if (!volumeOf(path, volume))
            return;
        // A player is found again by its label only.
        if (volume.label.isEmpty()) {
            info(GetString(61046, QStringLiteral("Der gewählte Datenträger hat keine "
                                                 "Bezeichnung und kann daher nicht als "
                                                 "portabler Player erkannt werden.")));
            return;
        }
        txtPlayerVolumeName->setText(
            PlayerWizzard::volumeName(QDir::cleanPath(volume.rootPath), volume.label));
        return;
    }
    // The start folder is kept relative to the player's root, so that it
    // follows the player to whatever place it is mounted at.
    QString root;
    QString label;
    const QString clean = QDir::cleanPath(path);
    // Takes the root back out of the player field. If that fails, or the folder lies elsewhere,
    // control falls through to the message at the end and the start folder is left as it was.
    if (PlayerWizzard::splitVolumeName(txtPlayerVolumeName->text(), root, label)) {
        root = QDir::cleanPath(root);
        if (clean == root) {
            txtStartFolder->setText(QString());
            return;
        }
        if (clean.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'))) {
            // With the root "/media/usb", the choice "/media/usb/Musik/Neu" is kept as
            // "Musik/Neu".
            txtStartFolder->setText(QDir(root).relativeFilePath(clean));
            return;
        }
    }
    info(GetString(61047, QStringLiteral("Der Startordner muss auf dem gewählten Player liegen.")));
}

// Copies the widgets into udtPlayerSettings, checks them and stores them. The checks run from
// player to start folder and stop at the first gap, so one attempt shows one message. Returns true
// only once SaveSetting has succeeded.
bool frmPlayerKonfiguration::SaveSettings()
{
    // The reference fills the global itself. SaveSetting is given nothing but err, so the values
    // must be in place there before it is called.
    PlayerSettings &p = udtPlayerSettings;
    p.intID = m_settingID;
    p.strVolumeName = txtPlayerVolumeName->text();
    p.strPlayerName = txtPlayerName->text();
    p.strSupportedFormats = GetSupportedFormats();
    p.blnAutoCreateAlbumFolder = chkCreateAlbumFolder->isChecked();
    p.blnUseStartFolder = chkUseStartFolder->isChecked();
    p.strStartFolderName = txtStartFolder->text();
    p.blnIsAudioPlayer = m_module == QLatin1String("Audio");

    // Joins the reason and the advice into one message with a blank line between them.
    const auto two = [](const QString &a, const QString &b) {
        info(a + QStringLiteral("\n\n") + b);
    };
    if (p.strVolumeName.isEmpty()) {
        two(GetString(61030,
                      QStringLiteral("Die Player-Bezeichnung ist notwendig, um Ihren "
                                     "portablen Player eindeutig identifizieren zu können.")),
            GetString(61031, QStringLiteral("Bitte wählen Sie Ihren Player über die "
                                            "\"...\"-Schaltfläche aus.")));
        return false;
    }
    if (p.strPlayerName.isEmpty()) {
        two(GetString(61032, QStringLiteral("Der Player-Name ist notwendig, um Ihren portablen "
                                            "Player einfacher erkennen zu können.")),
            GetString(61033,
                      QStringLiteral("Bitte tragen Sie einen Player-Namen in das Feld ein.")));
        return false;
    }
    if (p.strSupportedFormats.isEmpty()) {
        info(GetString(61034, QStringLiteral("Sie müssen mindestens ein unterstütztes Format für "
                                             "Ihren portablen Player wählen.")));
        return false;
    }
    // The folder is required only while its option is on. With the option off, any text left in
    // the field is still stored.
    if (p.blnUseStartFolder && p.strStartFolderName.isEmpty()) {
        two(GetString(61035, QStringLiteral("Der Start-Ordner ist notwendig, wenn Sie die Option "
                                            "\"Übertragung in Startordner\" aktiviert haben.")),
            GetString(61036, QStringLiteral("Bitte wählen Sie den Start-Ordner über die "
                                            "\"...\"-Schaltfläche aus.")));
        return false;
    }
    ErrPair err;
    if (!PlayerWizzard().SaveSetting(err)) {
        Services::messages().show(
            GetString(61037, QStringLiteral("Der Player konnte nicht gespeichert werden.")) +
                QStringLiteral("\n\n") + err.strErrDescr,
            MessageService::Icon::Critical);
        return false;
    }
    // A new player goes in with -1. Taking the ID back lets a second Übernehmen pass on the one
    // SaveSetting left in udtPlayerSettings, and settingID() reports it too.
    m_settingID = udtPlayerSettings.intID;
    return true;
}

// Help opens when F1 is released. Other keys go on to QDialog.
void frmPlayerKonfiguration::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppWindows::openHelpPage(QStringLiteral("Player_Konfiguration.html"), FormName);
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void frmPlayerKonfiguration::keyPressEvent(QKeyEvent *event)
{
    // Neither Enter nor Escape has a button of its own here.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // QDialog would reject the dialog on Escape. Accepting the event here without calling the
        // base class keeps a stray key from discarding the input.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
