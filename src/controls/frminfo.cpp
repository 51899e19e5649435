/*
 * Builds a small fixed-size about box from a component's name, version and icon and runs it
 * modally. showFor does both steps: it creates the box on the stack and blocks in exec until the
 * user closes it. The constructor lays out icon, text and button, taking the text from infoText,
 * which ends with makerLine. Sizes are given in twips and converted, so 480 twips become 32
 * pixels.
 */
#include "controls/frminfo.h"

#include "controls/twips.h"
#include "shared/apphelp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

frmInfo::frmInfo(const QString &componentName, int majorVersion, int minorVersion,
                 const QPixmap &icon, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Info zum ") + componentName + QStringLiteral("-Steuerelement"));
    setWindowIcon(QIcon(icon));
    // The object name is passed on to the help key here, so it has to be set before this call.
    AppHelp::installKey(this, QStringLiteral("Komponenten-Info.html"), objectName());

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setPixmap(icon);
    imgIcon->setFixedSize(Twips::toPixels(480), Twips::toPixels(480));
    imgIcon->setScaledContents(true);

    lblInfo = new QLabel(infoText(componentName, majorVersion, minorVersion), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setMinimumSize(Twips::toPixels(4965), Twips::toPixels(780));

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setMinimumSize(Twips::toPixels(780), Twips::toPixels(375));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(Twips::toPixels(90), Twips::toPixels(225), Twips::toPixels(90),
                               Twips::toPixels(120));
    layout->setSpacing(Twips::toPixels(150));
    layout->addWidget(imgIcon, 0, Qt::AlignTop);
    layout->addWidget(lblInfo, 1);
    layout->addWidget(cmdOK, 0, Qt::AlignTop);

    // The designed size, 449 by 79 pixels, is only a lower bound: expandedTo takes the larger
    // width and the larger height, so a long component name widens the box.
    const QSize designed(Twips::toPixels(6735), Twips::toPixels(1185));
    setFixedSize(designed.expandedTo(sizeHint()));
    // Centring uses rect(), so it has to follow setFixedSize. Without a screen the position is
    // left to the window system.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QString frmInfo::infoText(const QString &componentName, int majorVersion, int minorVersion)
{
    return QStringLiteral("Steuerelement ") + componentName + QLatin1Char(',') + QLatin1Char('\n') +
           QStringLiteral("Version ") + QString::number(majorVersion) + QLatin1Char('.') +
           QString::number(minorVersion) + QStringLiteral("\n\n") + makerLine();
}

QString frmInfo::makerLine()
{
    return QStringLiteral("Copyright © Die Tavlin-Entwickler");
}

void frmInfo::showFor(const QString &componentName, int majorVersion, int minorVersion,
                      const QPixmap &icon)
{
    frmInfo box(componentName, majorVersion, minorVersion, icon);
    box.exec();
}
