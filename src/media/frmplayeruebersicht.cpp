/*
 * Shows the stored portable players of one module and lets the user create, edit or delete them.
 * prepare() keeps the module, which then selects both the players listed and the kind of player
 * the configuration dialog works on. Each list item carries its player's ID, and that ID is what
 * editing and deleting pass on. After each of the three actions the list is read again from
 * PlayerWizzard, so the dialog holds no player data of its own to keep in step.
 */
#include "media/frmplayeruebersicht.h"

#include "app/windows/busywindow.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "media/frmplayerkonfiguration.h"
#include "media/playerwizzard.h"
#include "platform/services.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmPlayerÜbersicht");

// Holds the replacement for the modal configuration dialog. As a static inside a function it is
// built on first use, so it is ready however early setConfigurationRunner() is called. An empty
// function means the normal modal way.
frmPlayerÜbersicht::ConfigurationRunner &runner()
{
    static frmPlayerÜbersicht::ConfigurationRunner r;
    return r;
}

} // namespace

// The runner is shared by all instances and stays until it is replaced. Passing an empty function
// brings back the modal dialog.
void frmPlayerÜbersicht::setConfigurationRunner(ConfigurationRunner r)
{
    runner() = std::move(r);
}

// Builds and connects the widgets. The list stays empty until prepare() supplies the module.
frmPlayerÜbersicht::frmPlayerÜbersicht(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Player-Übersicht"));
    setModal(true);

    // The member has the same name as its class and hides it here, so the leading :: is needed to
    // reach the type.
    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("Player-Übersicht"));
    ctlOrvane->setFormDescription(
        QStringLiteral("Zeigt bereits konfigurierte portable Player an, und ermöglicht diese zu "
                       "bearbeiten oder weitere Player anzulegen."));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    lblPlayerOverview = new QLabel(QStringLiteral("Konfigurierte Player:"), this);
    lblPlayerOverview->setObjectName(QStringLiteral("lblPlayerOverview"));
    lstPlayerOverview = new QListWidget(this);
    lstPlayerOverview->setObjectName(QStringLiteral("lstPlayerOverview"));
    lstPlayerOverview->setMinimumSize(Twips::toPixels(2445), Twips::toPixels(1425));
    lblPlayerOverview->setBuddy(lstPlayerOverview);
    fraPlayerOptions = new QGroupBox(QStringLiteral("Optionen:"), this);
    fraPlayerOptions->setObjectName(QStringLiteral("fraPlayerOptions"));
    cmdPlayerCreate = new QPushButton(QStringLiteral("&Neuen Player anlegen"), fraPlayerOptions);
    cmdPlayerCreate->setObjectName(QStringLiteral("cmdPlayerCreate"));
    cmdPlayerEdit =
        new QPushButton(QStringLiteral("Gewählten Player &bearbeiten"), fraPlayerOptions);
    cmdPlayerEdit->setObjectName(QStringLiteral("cmdPlayerEdit"));
    cmdPlayerDelete =
        new QPushButton(QStringLiteral("Gewählten Player &löschen"), fraPlayerOptions);
    cmdPlayerDelete->setObjectName(QStringLiteral("cmdPlayerDelete"));
    cmdClose = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setMinimumSize(Twips::toPixels(1185), Twips::toPixels(330));
    auto *options = new QVBoxLayout(fraPlayerOptions);
    for (QPushButton *b : {cmdPlayerCreate, cmdPlayerEdit, cmdPlayerDelete}) {
        b->setMinimumSize(Twips::toPixels(2625), Twips::toPixels(330));
        options->addWidget(b);
    }
    options->addStretch();
    for (QPushButton *b : {cmdPlayerCreate, cmdPlayerEdit, cmdPlayerDelete, cmdClose})
        b->setAutoDefault(false);
    // Both need a player to work on, so they stay off until LoadConfiguredPlayers() finds one.
    cmdPlayerEdit->setEnabled(false);
    cmdPlayerDelete->setEnabled(false);

    auto *body = headedFormBody(this, ctlOrvane, 90, 120, 90, 90, true);
    auto *middle = new QHBoxLayout;
    auto *list = new QVBoxLayout;
    list->addWidget(lblPlayerOverview);
    list->addWidget(lstPlayerOverview, 1);
    middle->addLayout(list, 1);
    middle->addWidget(fraPlayerOptions);
    body->addLayout(middle, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    body->addLayout(bottom);

    // The ID -1 asks the configuration dialog for a new player. The list is reloaded even after a
    // cancel, because Übernehmen may have stored the player before that.
    connect(cmdPlayerCreate, &QPushButton::clicked, this, [this] {
        openConfiguration(-1);
        LoadConfiguredPlayers();
    });
    connect(cmdPlayerEdit, &QPushButton::clicked, this, &frmPlayerÜbersicht::cmdPlayerEdit_Click);
    connect(cmdPlayerDelete, &QPushButton::clicked, this,
            &frmPlayerÜbersicht::cmdPlayerDelete_Click);
    // Creating, editing and deleting take effect at once, so closing has nothing left to save.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    AppWindows::localiseForm(this);
    // Wide enough for the header's description in two lines.
    ctlOrvane->setMinimumWidth(Twips::toPixels(8400));
}

// The module must be set before the list is loaded, as it decides which players are asked for.
void frmPlayerÜbersicht::prepare(const QString &strCallingModule)
{
    m_module = strCallingModule;
    LoadConfiguredPlayers();
}

void frmPlayerÜbersicht::Init(const QString &strCallingModule)
{
    prepare(strCallingModule);
    exec();
}

// Rebuilds the list and selects the first player, whichever was selected before. Clearing deletes
// the old items, so a caller must have read what it needs from an item before calling this. Also
// sets the edit and delete buttons to match whether there is a player at all.
void frmPlayerÜbersicht::LoadConfiguredPlayers()
{
    lstPlayerOverview->clear();
    for (const PlayerWizzard::PlayerEntry &p : PlayerWizzard().GetPlayerNameList(m_module)) {
        auto *item = new QListWidgetItem(p.name, lstPlayerOverview);
        item->setData(Qt::UserRole, p.id);
    }
    const bool any = lstPlayerOverview->count() > 0;
    if (any)
        lstPlayerOverview->setCurrentRow(0);
    cmdPlayerEdit->setEnabled(any);
    cmdPlayerDelete->setEnabled(any);
}

// Runs the configuration dialog for one player, or for a new one with -1, and returns when it is
// done, so that callers can reload the list straight after. Both branches prepare the dialog:
// Init() does so itself, while a runner receives it already prepared.
void frmPlayerÜbersicht::openConfiguration(qint32 id)
{
    frmPlayerKonfiguration dialog(this);
    if (runner()) {
        dialog.prepare(m_module, id);
        runner()(dialog);
    } else {
        dialog.Init(m_module, id);
    }
}

void frmPlayerÜbersicht::cmdPlayerEdit_Click()
{
    QListWidgetItem *item = lstPlayerOverview->currentItem();
    // The button is off for an empty list, but a filled list can also be without a current item,
    // and then there is no ID to read.
    if (!item) {
        Services::messages().show(
            GetString(61050, QStringLiteral("Bitte wählen Sie zuerst einen bereits konfigurierten "
                                            "Player, bevor Sie \"Gewählten Player bearbeiten\" "
                                            "drücken.")),
            MessageService::Icon::Information);
        return;
    }
    // The ID is read before the dialog opens, and the item is not touched again, since the reload
    // deletes it.
    openConfiguration(item->data(Qt::UserRole).toInt());
    LoadConfiguredPlayers();
}

void frmPlayerÜbersicht::cmdPlayerDelete_Click()
{
    QListWidgetItem *item = lstPlayerOverview->currentItem();
    if (!item) {
        Services::messages().show(
            GetString(61053, QStringLiteral("Bitte wählen Sie zuerst einen bereits konfigurierten "
                                            "Player, bevor Sie \"Gewählten Player löschen\" "
                                            "drücken.")),
            MessageService::Icon::Information);
        return;
    }
    // The name goes between two separately translated parts. With the built-in texts, a player
    // named Alpha gives: Wollen Sie den Player "Alpha" wirklich löschen?
    const QString question = GetString(61051, QStringLiteral("Wollen Sie den Player \"")) +
                             item->text() +
                             GetString(61052, QStringLiteral("\" wirklich löschen?"));
    // Only a clear Yes goes on to delete. Any other answer leaves the player and the list alone.
    if (Services::messages().show(question, MessageService::Icon::None,
                                  MessageService::Buttons::YesNo) != MessageService::Answer::Yes)
        return;
    PlayerWizzard().DeleteSetting(item->data(Qt::UserRole).toInt());
    LoadConfiguredPlayers();
}

void frmPlayerÜbersicht::keyPressEvent(QKeyEvent *event)
{
    // Neither Enter nor Escape has a button of its own here.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // The base class would close the dialog on Escape. The event is taken here instead, so the
        // dialog is left through Schließen or the window's own close button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Help opens on the release of F1, and other keys are passed on to QDialog.
void frmPlayerÜbersicht::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppWindows::openHelpPage(QStringLiteral("Player_Übersicht.html"), FormName);
        return;
    }
    QDialog::keyReleaseEvent(event);
}
