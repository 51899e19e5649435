/*
 * Shows a counter text, a progress bar and a cancel button during long work. The caller writes the
 * label and the bar; a click on the button only raises a signal, and the work itself decides when
 * to stop and unload the window. Unlike the other busy windows it keeps no shared instance, so
 * each caller creates and holds its own.
 */
#include "app/windows/progresswindow.h"

#include "controls/twips.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

frmAnimationFortschritt::frmAnimationFortschritt(QWidget *owner)
    : BusyWindow(QStringLiteral("frmAnimationFortschritt"), true, owner)
{
    setWindowTitle(QStringLiteral("Fortschrittsanzeige"));
    setHelpPage(QStringLiteral("Fortschritt_Animation.html"));

    fraMain = new QGroupBox(QStringLiteral("Fortschritt:"), this);
    fraMain->setObjectName(QStringLiteral("fraMain"));
    lblFortschritt = new QLabel(QStringLiteral("10000 von 10000"), fraMain);
    lblFortschritt->setObjectName(QStringLiteral("lblFortschritt"));
    lblFortschritt->setMinimumWidth(Twips::toPixels(1365));
    prgFortschritt = new QProgressBar(fraMain);
    prgFortschritt->setObjectName(QStringLiteral("prgFortschritt"));
    prgFortschritt->setRange(0, 100);
    prgFortschritt->setValue(0);
    prgFortschritt->setTextVisible(false);
    prgFortschritt->setFixedHeight(Twips::toPixels(285));
    prgFortschritt->setMinimumWidth(Twips::toPixels(2940));

    auto *frameLayout = new QHBoxLayout(fraMain);
    frameLayout->addWidget(lblFortschritt);
    frameLayout->addWidget(prgFortschritt, 1);

    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    cmdAbbrechen->setMinimumSize(Twips::toPixels(1185), Twips::toPixels(330));
    connect(cmdAbbrechen, &QPushButton::clicked, this, [this] {
        // The signal passes a reference to this local variable, so a handler must be connected
        // directly and copy the value before it returns. What it writes back is not read here.
        bool blnAbort = true;
        Q_EMIT AbortAnimationFortschritt(blnAbort);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(fraMain);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAbbrechen);
    layout->addLayout(buttons);

    fixSize(4755, 1245);
    AppWindows::localiseForm(this);
}
