/*
 * Builds the about box in code and fills it from a ProgramVersion. The constructor creates the
 * widgets, lays them out, localises them, writes the version texts and fixes the size last, since
 * the size depends on the final texts. Measures are given in twips and turned into pixels by
 * Twips::toPixels. Once shown, the box reacts to its buttons and to F1; the system button reads
 * the facts first and opens frmSysInfo only when that worked.
 */
#include "app/windows/aboutbox.h"

#include "app/windows/aboutsysinfo.h"
#include "app/windows/busywindow.h"
#include "controls/twips.h"
#include "platform/services.h"
#include "shared/apphelp.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Takes the numbers from build macros, so the defaults in the struct apply only to an object made
// without this call.
ProgramVersion ProgramVersion::current()
{
    ProgramVersion v;
    v.major = TAVLIN_VERSION_MAJOR;
    v.minor = TAVLIN_VERSION_MINOR;
    v.revision = TAVLIN_BUILD_NUMBER;
    return v;
}

QString frmAbout::versionText(const ProgramVersion &version)
{
    return GetString(1, QStringLiteral("Version ")) + QString::number(version.major) +
           QLatin1Char('.') + QString::number(version.minor);
}

QString frmAbout::buildText(const ProgramVersion &version)
{
    // Pads to three digits with zeros: 7 gives "007", while 1234 is kept whole.
    return GetString(2, QStringLiteral("Build # ")) +
           QStringLiteral("%1").arg(version.revision, 3, 10, QLatin1Char('0'));
}

frmAbout::frmAbout(QWidget *parent, const ProgramVersion &version)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Info zu Tavlin V2"));

    imgSidebar = new QLabel(this);
    imgSidebar->setObjectName(QStringLiteral("imgSidebar"));
    imgSidebar->setPixmap(QPixmap(QStringLiteral(":/appwindows/sidebar.png")));
    // The picture is stretched to the fixed size below, whatever its own measures.
    imgSidebar->setScaledContents(true);
    imgSidebar->setFixedSize(Twips::toPixels(1110), Twips::toPixels(3150));

    // The logo lies on the banner.
    imgTavlinLogo = new QLabel(imgSidebar);
    imgTavlinLogo->setObjectName(QStringLiteral("imgTavlinLogo"));
    imgTavlinLogo->setPixmap(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));
    // Coordinates count from the banner, the logo's parent: 90 and 105 are the dialog's left and
    // top margins, taken off so that 360 and 225 twips in the dialog become 270 and 120 here.
    imgTavlinLogo->setGeometry(Twips::toPixels(360 - 90), Twips::toPixels(225 - 105),
                               Twips::toPixels(480), Twips::toPixels(480));

    lblTitle = new QLabel(QStringLiteral("Tavlin V2"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    QPalette black = lblTitle->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lblTitle->setPalette(black);

    lblVersion = new QLabel(QStringLiteral("Version"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setMinimumWidth(Twips::toPixels(870));
    lblBuild = new QLabel(QStringLiteral("Build"), this);
    lblBuild->setObjectName(QStringLiteral("lblBuild"));
    lblBuild->setMinimumWidth(Twips::toPixels(1050));

    lnBottom = new QFrame(this);
    lnBottom->setObjectName(QStringLiteral("lnBottom"));
    lnBottom->setFrameShape(QFrame::HLine);
    lnBottom->setFrameShadow(QFrame::Sunken);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdOK->setMinimumSize(Twips::toPixels(1262), Twips::toPixels(345));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    cmdSysInfo = new QPushButton(QStringLiteral("&Systeminfo..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Keeps Enter on OK even while this button has the focus; an auto-default button would take it
    // over.
    cmdSysInfo->setAutoDefault(false);
    cmdSysInfo->setMinimumSize(Twips::toPixels(1262), Twips::toPixels(345));
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(lblTitle);
    auto *versionRow = new QHBoxLayout;
    versionRow->setSpacing(Twips::toPixels(90));
    versionRow->addWidget(lblVersion);
    versionRow->addWidget(lblBuild);
    versionRow->addStretch();
    texts->addLayout(versionRow);
    texts->addStretch();

    auto *top = new QHBoxLayout;
    top->setSpacing(Twips::toPixels(105));
    top->addWidget(imgSidebar, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(Twips::toPixels(60));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips::toPixels(90), Twips::toPixels(105), Twips::toPixels(75),
                               Twips::toPixels(90));
    layout->setSpacing(Twips::toPixels(75));
    layout->addLayout(top);
    layout->addWidget(lnBottom);
    layout->addLayout(bottom);

    // Each step on its own: a failure leaves that label as designed.
    AppWindows::localiseForm(this);
    // Written after localiseForm, so these texts stand whatever it put into the two labels.
    lblVersion->setText(versionText(version));
    lblBuild->setText(buildText(version));

    const QSize designed(Twips::toPixels(6465), Twips::toPixels(4545));
    // The designed size is a minimum: each side grows on its own when longer texts need more room,
    // and is fixed after that.
    setFixedSize(designed.expandedTo(sizeHint()));
}

void frmAbout::StartSysInfo()
{
    SystemFacts facts;
    if (!SystemFacts::read(m_procFolder, facts)) {
        Services::messages().show(
            GetString(15, QStringLiteral("Systeminformationen sind momentan nicht verfügbar")),
            MessageService::Icon::None, MessageService::Buttons::Ok, MessageService::defaultTitle(),
            this);
        return;
    }
    // The dialog lives on the stack; exec returns once it is closed, and the about box is then
    // still open.
    frmSysInfo info(facts, this);
    info.exec();
}

void frmAbout::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("_Lizenzvertrag-About.html"), objectName(),
                          QStringLiteral("Form_KeyUp"), this);
        event->accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void frmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the box on the first show only, so a later show keeps the place it was moved to.
    if (m_placed)
        return;
    m_placed = true;
    // On a free area of 1920 x 1040 at 0,0 a box of 400 x 300 goes to 760,370: centre 959,519 less
    // 199,149.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}
