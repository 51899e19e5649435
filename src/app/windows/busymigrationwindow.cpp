/*
 * Builds the window shown during a database migration: heading, explanatory text, animation and a
 * framed progress bar. The constructor localises the texts, turns their line break marks into real
 * ones, raises the window above others and only then fixes the size. The caller advances the bar
 * and its caption and ends the window with unload(), after which instance() creates a new one.
 */
#include "app/windows/busymigrationwindow.h"

#include "controls/ctlorvane.h"
#include "controls/ctlzintra.h"
#include "controls/twips.h"
#include "errlog/krondel.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
QPointer<frmAnimationMigration> s_instance;
}

frmAnimationMigration *frmAnimationMigration::instance(QWidget *owner)
{
    // A window that was unloaded but not yet deleted counts as gone, so a following migration step
    // gets a new one with its bar at 0.
    if (!s_instance || s_instance->isUnloaded())
        s_instance = new frmAnimationMigration(owner);
    return s_instance;
}

frmAnimationMigration *frmAnimationMigration::loadedInstance()
{
    return s_instance && !s_instance->isUnloaded() ? s_instance.data() : nullptr;
}

frmAnimationMigration::frmAnimationMigration(QWidget *owner)
    : BusyWindow(QStringLiteral("frmAnimationMigration"), true, owner)
{
    setWindowTitle(QStringLiteral("Migration der Datenbank"));
    setHelpPage(QStringLiteral("Migration_Animation.html"));

    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setFormTitle(QStringLiteral("Datenbankmigration"));
    ctlOrvane->setFormDescription(QStringLiteral("Vorhandene Daten einer früheren Version werden "
                                                 "an die aktuelle Tavlin - Datenbank angepasst."));
    ctlOrvane->setFormLogo32Px(QPixmap(QStringLiteral(":/appwindows/migration.png")));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));
    ctlOrvane->setFixedHeight(Twips::toPixels(735));

    lblInfo = new QLabel(QStringLiteral("Die Datenbankmigration wird durchgeführt. Bitte haben Sie "
                                        "Geduld.\\nDieser Vorgang kann einige Minuten dauern."),
                         this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setMinimumSize(Twips::toPixels(5145), Twips::toPixels(420));

    ctlZintra = new ::ctlZintra(this);
    ctlZintra->setObjectName(QStringLiteral("ctlZintra"));

    fraProgress = new QGroupBox(QStringLiteral("Schritt n von m :"), this);
    fraProgress->setObjectName(QStringLiteral("fraProgress"));
    prgProgress = new QProgressBar(fraProgress);
    prgProgress->setObjectName(QStringLiteral("prgProgress"));
    // A starting range only; the running step replaces the maximum with its own number of
    // sub-steps.
    prgProgress->setRange(0, 10);
    prgProgress->setValue(0);
    prgProgress->setTextVisible(false);
    prgProgress->setFixedHeight(Twips::toPixels(240));
    auto *frameLayout = new QVBoxLayout(fraProgress);
    frameLayout->addWidget(prgProgress);

    auto *body = headedFormBody(this, ctlOrvane, 232, 120, 232, 90, false);
    body->setSpacing(Twips::toPixels(120));
    body->addWidget(lblInfo);
    body->addWidget(ctlZintra, 0, Qt::AlignHCenter);
    body->addStretch();
    body->addWidget(fraProgress);

    AppWindows::localiseForm(this);
    // Must follow the localisation, which may put in a text that again holds a backslash and an n.
    // It must also precede fixSize(), since the break changes the width and height the label asks
    // for.
    lblInfo->setText(AppWindows::formatLineBreaks(lblInfo->text()));
    // The window is not visible yet, so this only sets the flag and does not show it.
    SetTopMost();
    if (!ctlZintra->LoadGifFile(
            AppFolders::resourcesFolder() + QStringLiteral("/Animation_Migration.gif"), false)) {
        // A missing animation is logged and does not stop the migration; the window goes on
        // without the picture.
        Krondel::logError(1234,
                          GetString(20, QStringLiteral("Fehler beim Laden des animierten Gif für "
                                                       "die Migrationsanimation.")),
                          objectName(), QStringLiteral("Sub"), QStringLiteral("Form_Load"));
        ctlZintra->hide(); // shown without animation, in its designed size
    } else {
        Services::events().processEvents();
    }
    // Measured after all texts are final, so longer localised texts widen the window beyond 6015
    // by 2715 twips.
    fixSize(6015, 2715);
}
