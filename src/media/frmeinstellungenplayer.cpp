/*
 * Lets the user choose, once for media files and once for discs, between the default player, the
 * configured player and a program of their own. The same widgets serve audio and video: the module
 * name given to prepare() decides which settings of g_objUser are read and written, so it must be
 * set before anything is loaded or saved. Init() prepares the form and then blocks until it is
 * closed. OK and Übernehmen both write through SaveSettings; Abbrechen leaves the user's settings
 * as they are.
 */
#include "media/frmeinstellungenplayer.h"

#include "app/windows/busywindow.h"
#include "common/boundedtext.h"
#include "controls/ctlorvane.h"
#include "controls/dialogheader.h"
#include "controls/twips.h"
#include "media/playerlayer.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString FormName = QStringLiteral("frmEinstellungenPlayer");

// Holds the one file chooser that all instances of the dialog share, created on first use. While
// it is empty, SelectPlayerPath opens Qt's file dialog instead.
frmEinstellungenPlayer::FileChooser &chooser()
{
    static frmEinstellungenPlayer::FileChooser c;
    return c;
}

// Takes the text by value because QString::replace works in place. Each occurrence is replaced
// whatever its letter case, and a text without the word comes back unchanged.
QString replaceWord(QString text, const QString &from, const QString &to)
{
    return text.replace(from, to, Qt::CaseInsensitive);
}

// Plain pointers to the widgets of one group. The frame belongs to the dialog and the others to
// the frame, so a Group can be copied and dropped without freeing anything.
struct Group
{
    QGroupBox *frame;
    QRadioButton *useDefault;
    QRadioButton *useConfigured;
    QRadioButton *useSpecial;
    QLineEdit *path;
    QPushButton *choose;
};

// Builds one frame with its three choices, path field and button. The names of the option buttons
// are made from prefix and a fixed ending: "optPlayerSettingsExternal" gives
// "optPlayerSettingsExternalUseDefault", the same name as the member that the constructor sets
// from it.
Group makeGroup(QWidget *parent, const char *frameName, const QString &caption, const char *prefix,
                const QString &configuredCaption, const QString &specialCaption,
                const char *pathName, const char *buttonName)
{
    Group g;
    g.frame = new QGroupBox(caption, parent);
    g.frame->setObjectName(QString::fromLatin1(frameName));
    const QString p = QString::fromLatin1(prefix);
    g.useDefault = new QRadioButton(QStringLiteral("Standardplayer verwenden"), g.frame);
    g.useDefault->setObjectName(p + QStringLiteral("UseDefault"));
    g.useConfigured = new QRadioButton(configuredCaption, g.frame);
    g.useConfigured->setObjectName(p + QStringLiteral("UseWinAmp"));
    g.useSpecial = new QRadioButton(specialCaption, g.frame);
    g.useSpecial->setObjectName(p + QStringLiteral("UseSpecial"));
    g.path = new QLineEdit(g.frame);
    g.path->setObjectName(QString::fromLatin1(pathName));
    BoundedText::limit(g.path, 255);
    g.path->setMinimumWidth(Twips::toPixels(4875));
    g.choose = new QPushButton(QStringLiteral("..."), g.frame);
    g.choose->setObjectName(QString::fromLatin1(buttonName));
    g.choose->setAutoDefault(false);
    g.choose->setFixedWidth(Twips::toPixels(420));
    // Keeps at most one of the three checked. LoadSettings relies on this: it only ever checks
    // buttons and leaves the unchecking to the group.
    auto *buttons = new QButtonGroup(g.frame);
    buttons->addButton(g.useDefault);
    buttons->addButton(g.useConfigured);
    buttons->addButton(g.useSpecial);
    // No option is chosen until the settings are loaded.
    buttons->setExclusive(true);
    auto *sep = new QFrame(g.frame);
    sep->setFrameShape(QFrame::HLine);
    sep->setFrameShadow(QFrame::Sunken);
    auto *layout = new QGridLayout(g.frame);
    layout->addWidget(g.useDefault, 0, 0, 1, 2);
    layout->addWidget(g.useConfigured, 1, 0, 1, 2);
    layout->addWidget(sep, 2, 0, 1, 2);
    layout->addWidget(g.useSpecial, 3, 0, 1, 2);
    layout->addWidget(g.path, 4, 0);
    layout->addWidget(g.choose, 4, 1);
    layout->setColumnStretch(0, 1);
    return g;
}

} // namespace

void frmEinstellungenPlayer::setFileChooser(FileChooser c)
{
    // Counts for all instances of the dialog, also those already open. An empty function brings
    // Qt's file dialog back.
    chooser() = std::move(c);
}

frmEinstellungenPlayer::frmEinstellungenPlayer(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Player-Einstellungen"));
    setModal(true);

    ctlOrvane =
        dialogHeader(this, QStringLiteral("Player-Einstellungen"),
                     QStringLiteral("Player für Multimediadaten und Audio-CDs konfigurieren oder "
                                    "benutzerdefinierte Player auswählen."));

    // The captions of both groups are written for audio; prepare() rewords the second group when
    // the module is Video.
    const Group media =
        makeGroup(this, "fraPlayerSettingsMultiMedia",
                  QStringLiteral("Player für Multimediadaten:"), "optPlayerSettingsMultimedia",
                  QStringLiteral("Eingestellten Player als Multimediaplayer verwenden"),
                  QStringLiteral("Benutzerdefinierter Multimediaplayer"),
                  "txtPlayerSettingsMultimediaSpecialPlayer", "cmdUserPlayer4Multimedia");
    fraPlayerSettingsMultiMedia = media.frame;
    optPlayerSettingsMultimediaUseDefault = media.useDefault;
    optPlayerSettingsMultimediaUseWinAmp = media.useConfigured;
    optPlayerSettingsMultimediaUseSpecial = media.useSpecial;
    txtPlayerSettingsMultimediaSpecialPlayer = media.path;
    cmdUserPlayer4Multimedia = media.choose;
    const Group discs =
        makeGroup(this, "fraPlayerSettingsExternal", QStringLiteral("Player für Audio-CDs:"),
                  "optPlayerSettingsExternal",
                  QStringLiteral("Eingestellten Player als Audio-CD Player verwenden"),
                  QStringLiteral("Benutzerdefinierter CD-Player"),
                  "txtPlayerSettingsExternalSpecialPlayer", "cmdUserPlayer4External");
    fraPlayerSettingsExternal = discs.frame;
    optPlayerSettingsExternalUseDefault = discs.useDefault;
    optPlayerSettingsExternalUseWinAmp = discs.useConfigured;
    optPlayerSettingsExternalUseSpecial = discs.useSpecial;
    txtPlayerSettingsExternalSpecialPlayer = discs.path;
    cmdUserPlayer4External = discs.choose;

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    cmdÜbernehmen = new QPushButton(QStringLiteral("&Übernehmen"), this);
    cmdÜbernehmen->setObjectName(QStringLiteral("cmdÜbernehmen"));
    for (QPushButton *b : {cmdOK, cmdAbbrechen, cmdÜbernehmen}) {
        // Keeps a button from becoming the dialog's default just because it has the focus.
        b->setAutoDefault(false);
        b->setMinimumSize(Twips::toPixels(1185), Twips::toPixels(330));
    }

    auto *body = headedFormBody(this, ctlOrvane, 90, 120, 90, 90, true);
    body->addWidget(fraPlayerSettingsMultiMedia);
    body->addWidget(fraPlayerSettingsExternal);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(cmdÜbernehmen);
    body->addLayout(buttons);
    // The tab key goes from OK to Übernehmen and then to Abbrechen, unlike the order on screen,
    // where Abbrechen stands in the middle.
    setTabOrder(cmdOK, cmdÜbernehmen);
    setTabOrder(cmdÜbernehmen, cmdAbbrechen);

    // Saves first and closes afterwards; Übernehmen runs the same save but leaves the dialog open.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        SaveSettings();
        accept();
    });
    connect(cmdÜbernehmen, &QPushButton::clicked, this, &frmEinstellungenPlayer::SaveSettings);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdUserPlayer4Multimedia, &QPushButton::clicked, this,
            &frmEinstellungenPlayer::cmdUserPlayer4Multimedia_Click);
    connect(cmdUserPlayer4External, &QPushButton::clicked, this,
            &frmEinstellungenPlayer::cmdUserPlayer4External_Click);
    // Choosing the own program while no path is entered opens the file choice at once. clicked
    // comes from the user and not from setChecked, and the loading flag guards the case as well.
    // If the user cancels there, the path stays empty and SaveSettings falls back to the default
    // player.
    connect(optPlayerSettingsMultimediaUseSpecial, &QRadioButton::clicked, this, [this] {
        if (txtPlayerSettingsMultimediaSpecialPlayer->text().isEmpty() && !mblnLoadingSettings)
            cmdUserPlayer4Multimedia_Click();
    });
    connect(optPlayerSettingsExternalUseSpecial, &QRadioButton::clicked, this, [this] {
        if (txtPlayerSettingsExternalSpecialPlayer->text().isEmpty() && !mblnLoadingSettings)
            cmdUserPlayer4External_Click();
    });

    AppWindows::localiseForm(this);
    // Wide enough for the header's description in two lines.
    ctlOrvane->setMinimumWidth(Twips::toPixels(8400));
}

// Any name other than Audio, an empty one included, counts as not audio. LoadSettings then shows
// the video settings, while SaveSettings tests for Video by itself.
bool frmEinstellungenPlayer::isAudio() const
{
    return mstrCallingModule.compare(QLatin1String("Audio"), Qt::CaseInsensitive) == 0;
}

void frmEinstellungenPlayer::prepare(const QString &strCallingModule)
{
    mstrCallingModule = strCallingModule;
    // Needs the module name set just above, as it picks the audio or the video settings by it.
    LoadSettings();
    if (mstrCallingModule.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0) {
        // The new wording is made from the captions as they stand, so the words looked for must be
        // in the language of the captions. With the German texts, "Player für Audio-CDs:" becomes
        // "Player für DVDs, VCDs, etc.:", and "Benutzerdefinierter CD-Player" becomes
        // "Benutzerdefinierter DVD-Player". Audio needs no change.
        const QString audioCDs = GetString(61060, QStringLiteral("Audio-CDs"));
        const QString dvds = GetString(61062, QStringLiteral("DVDs, VCDs, etc."));
        const QString dvd = GetString(61063, QStringLiteral("DVD"));
        ctlOrvane->setFormDescription(replaceWord(ctlOrvane->FormDescription(), audioCDs, dvds));
        fraPlayerSettingsExternal->setTitle(
            replaceWord(fraPlayerSettingsExternal->title(), audioCDs, dvds));
        optPlayerSettingsExternalUseWinAmp->setText(
            replaceWord(optPlayerSettingsExternalUseWinAmp->text(),
                        GetString(61064, QStringLiteral("Audio-CD")), dvd));
        optPlayerSettingsExternalUseSpecial->setText(
            replaceWord(optPlayerSettingsExternalUseSpecial->text(),
                        GetString(61061, QStringLiteral("CD")), dvd));
    }
    // Comes last because the rewording can change how much room the captions need.
    adjustSize();
}

void frmEinstellungenPlayer::Init(const QString &strCallingModule)
{
    prepare(strCallingModule);
    exec();
}

void frmEinstellungenPlayer::LoadSettings()
{
    // Without a user the form keeps its state: no option checked and empty paths when it is new.
    if (!g_objUser)
        return;
    const User &u = *g_objUser;
    const bool audio = isAudio();
    const bool configured = PlayerLayer::configuredPlayerAvailable();
    mblnLoadingSettings = true;
    // The last true choice of a group wins, as with option buttons.
    const auto set = [](QRadioButton *def, QRadioButton *conf, QRadioButton *own, bool d, bool c,
                        bool o) {
        // Only true values act. If all three are false, the buttons stay as they are, so a new
        // form shows no choice. If d and o are both true, the default is checked first and then
        // the own program, which unchecks the default through the button group.
        if (d)
            def->setChecked(true);
        if (c)
            conf->setChecked(true);
        if (o)
            own->setChecked(true);
    };
    set(optPlayerSettingsMultimediaUseDefault, optPlayerSettingsMultimediaUseWinAmp,
        optPlayerSettingsMultimediaUseSpecial, audio ? u.UseDefault4Audio() : u.UseDefault4Video(),
        audio ? u.UseWinAmp4Audio() : u.UseWinAmp4Video(),
        audio ? u.UseUserPlayer4Audio() : u.UseUserPlayer4Video());
    // Only disables the button and does not uncheck it. A stored choice of the configured player
    // therefore stays checked while that player is not available, and SaveSettings, which reads
    // isChecked(), writes it back unchanged.
    optPlayerSettingsMultimediaUseWinAmp->setEnabled(configured);
    txtPlayerSettingsMultimediaSpecialPlayer->setText(audio ? u.UserPlayerPath4Audio()
                                                            : u.UserPlayerPath4Video());
    set(optPlayerSettingsExternalUseDefault, optPlayerSettingsExternalUseWinAmp,
        optPlayerSettingsExternalUseSpecial,
        audio ? u.UseDefault4AudioCD() : u.UseDefault4VideoCD(),
        audio ? u.UseWinAmp4AudioCD() : u.UseWinAmp4VideoCD(),
        audio ? u.UseUserPlayer4AudioCD() : u.UseUserPlayer4VideoCD());
    optPlayerSettingsExternalUseWinAmp->setEnabled(configured);
    // For video the path of this group is kept under the DVD name, while its three flags go by the
    // VideoCD names. SaveSettings uses the same pairing, and the two must stay in step.
    txtPlayerSettingsExternalSpecialPlayer->setText(audio ? u.UserPlayerPath4AudioCD()
                                                          : u.UserPlayerPath4DVD());
    mblnLoadingSettings = false;
}

void frmEinstellungenPlayer::SaveSettings()
{
    if (!g_objUser)
        return;
    User &u = *g_objUser;
    const bool audio = isAudio();
    const bool video = mstrCallingModule.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0;
    // An unknown module must stop here: the branches below only ask for audio, so their else parts
    // would overwrite the video settings.
    if (!audio && !video)
        return;
    // An own program without a path is no choice: the default program holds.
    const auto choice = [](QRadioButton *def, QRadioButton *conf, QRadioButton *own,
                           const QString &path, bool &d, bool &c, bool &o) {
        // All three results are assigned on each call, so d, c and o can serve the second group
        // without a reset. An own program with an empty path turns (false, false, true) into
        // (true, false, false). A path of nothing but spaces is not empty and keeps the choice,
        // and a group with nothing checked gives three times false.
        d = def->isChecked();
        c = conf->isChecked();
        o = own->isChecked();
        if (path.isEmpty() && o) {
            o = false;
            d = true;
        }
    };
    bool d = false, c = false, o = false;
    const QString mediaPath = txtPlayerSettingsMultimediaSpecialPlayer->text();
    choice(optPlayerSettingsMultimediaUseDefault, optPlayerSettingsMultimediaUseWinAmp,
           optPlayerSettingsMultimediaUseSpecial, mediaPath, d, c, o);
    if (audio) {
        u.setUseDefault4Audio(d);
        u.setUseWinAmp4Audio(c);
        u.setUseUserPlayer4Audio(o);
        // The path is stored whichever player is chosen, so it is there again when the user
        // returns to the own program.
        u.setUserPlayerPath4Audio(mediaPath);
    } else {
        u.setUseDefault4Video(d);
        u.setUseWinAmp4Video(c);
        u.setUseUserPlayer4Video(o);
        u.setUserPlayerPath4Video(mediaPath);
    }
    // The same steps for the second group, with its own path, so one group falling back to the
    // default leaves the other's choice alone.
    const QString discPath = txtPlayerSettingsExternalSpecialPlayer->text();
    choice(optPlayerSettingsExternalUseDefault, optPlayerSettingsExternalUseWinAmp,
           optPlayerSettingsExternalUseSpecial, discPath, d, c, o);
    if (audio) {
        u.setUseDefault4AudioCD(d);
        u.setUseWinAmp4AudioCD(c);
        u.setUseUserPlayer4AudioCD(o);
        u.setUserPlayerPath4AudioCD(discPath);
    } else {
        u.setUseDefault4VideoCD(d);
        u.setUseWinAmp4VideoCD(c);
        u.setUseUserPlayer4VideoCD(o);
        u.setUserPlayerPath4DVD(discPath);
    }
}

QString frmEinstellungenPlayer::SelectPlayerPath(const QString &strDialogTitle,
                                                 const QString &strCurrentPath)
{
    // A chooser that was set takes the place of the file dialog and gets the same title and
    // current path. Otherwise the dialog starts in the folder that AppFolders names for programs,
    // and its filter (*) lists files with any name.
    const QString chosen =
        chooser()
            ? chooser()(strDialogTitle, strCurrentPath)
            : QFileDialog::getOpenFileName(
                  this, strDialogTitle,
                  AppFolders::dialogStartFolder(AppFolders::FileKind::Programs, strCurrentPath),
                  GetString(61065, QStringLiteral("Programme ")) + QStringLiteral("(*)"));
    // Cancelling gives an empty string, and then the current path is returned, so callers can put
    // the result into their field unchecked. The folder is remembered only for a path that is
    // really new.
    if (chosen.isEmpty() || chosen == strCurrentPath)
        return strCurrentPath;
    AppFolders::rememberFolder(AppFolders::FileKind::Programs, chosen);
    return chosen;
}

void frmEinstellungenPlayer::cmdUserPlayer4Multimedia_Click()
{
    const QString title = isAudio() ? GetString(61066, QStringLiteral("Audioplayer auswählen"))
                                    : GetString(61067, QStringLiteral("Videoplayer auswählen"));
    // After a cancelled choice this sets the text that was there before. The path is only in the
    // field so far; it reaches the settings through SaveSettings.
    txtPlayerSettingsMultimediaSpecialPlayer->setText(
        SelectPlayerPath(title, txtPlayerSettingsMultimediaSpecialPlayer->text()));
}

void frmEinstellungenPlayer::cmdUserPlayer4External_Click()
{
    // The disc group's title follows the module, as its captions do: audio CD player for Audio,
    // DVD player for any other module.
    const QString title = isAudio() ? GetString(61068, QStringLiteral("Audio-CD Player auswählen"))
                                    : GetString(61069, QStringLiteral("DVD Player auswählen"));
    txtPlayerSettingsExternalSpecialPlayer->setText(
        SelectPlayerPath(title, txtPlayerSettingsExternalSpecialPlayer->text()));
}

void frmEinstellungenPlayer::keyPressEvent(QKeyEvent *event)
{
    // Takes Escape, Return and Enter away from QDialog, which would reject the dialog on Escape
    // and press a default button on the other two. So none of these keys closes the form by way of
    // QDialog and loses or saves entries unasked.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmEinstellungenPlayer::keyReleaseEvent(QKeyEvent *event)
{
    // Help opens when F1 is let go, not when it is pressed; other keys go on to QDialog.
    if (event->key() == Qt::Key_F1) {
        AppWindows::openHelpPage(QStringLiteral("Einstellungen_Player.html"), FormName);
        return;
    }
    QDialog::keyReleaseEvent(event);
}
