/*
 * Shows a small tool window with a waiting text beside a progress bar. The constructor only lays
 * the controls out; the text and the bar are public and are moved on by the caller. One window at
 * a time is kept in a guarded pointer, which instance() refills once the former window is
 * unloaded.
 */
#include "app/windows/busycoverwindow.h"

#include "controls/twips.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace {
QPointer<frmAnimationCoverLaden> s_instance;
}

frmAnimationCoverLaden *frmAnimationCoverLaden::instance(QWidget *owner)
{
    // The pointer may still lead to a closed window that waits for its deletion; that one must not
    // be reused.
    if (!s_instance || s_instance->isUnloaded())
        s_instance = new frmAnimationCoverLaden(owner);
    return s_instance;
}

frmAnimationCoverLaden *frmAnimationCoverLaden::loadedInstance()
{
    return s_instance && !s_instance->isUnloaded() ? s_instance.data() : nullptr;
}

frmAnimationCoverLaden::frmAnimationCoverLaden(QWidget *owner)
    : BusyWindow(QStringLiteral("frmAnimationCoverLaden"), true, owner)
{
    setWindowTitle(QStringLiteral("Laden der Cover . . ."));
    setHelpPage(QStringLiteral("CoverLaden_Animation.html"));

    fraMain = new QGroupBox(QStringLiteral("Cover werden geladen:"), this);
    fraMain->setObjectName(QStringLiteral("fraMain"));
    lblWarten = new QLabel(QStringLiteral("Bitte warten . . ."), fraMain);
    lblWarten->setObjectName(QStringLiteral("lblWarten"));
    lblWarten->setMinimumWidth(Twips::toPixels(1275));
    QPalette black = lblWarten->palette();
    // Set explicitly, so the text does not follow the text colour of the desktop's scheme.
    black.setColor(QPalette::WindowText, Qt::black);
    lblWarten->setPalette(black);
    prgStatus = new QProgressBar(fraMain);
    prgStatus->setObjectName(QStringLiteral("prgStatus"));
    // Four steps, so a value of 1 fills a quarter of the bar.
    prgStatus->setRange(0, 4);
    prgStatus->setValue(0);
    prgStatus->setTextVisible(false);
    prgStatus->setFixedHeight(Twips::toPixels(285));
    prgStatus->setMinimumWidth(Twips::toPixels(2940));

    auto *frameLayout = new QHBoxLayout(fraMain);
    frameLayout->addWidget(lblWarten);
    frameLayout->addWidget(prgStatus, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(fraMain);

    fixSize(4800, 840);
    AppWindows::localiseForm(this);
}
