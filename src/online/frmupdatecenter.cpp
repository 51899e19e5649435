/*
 * Asks the update service whether a newer program version or patches for the installed one exist,
 * lists them with info and download links, and fetches a chosen file into the updates folder. Init
 * drives the check: it requests the version first and asks for patches only if installed and
 * current version are equal. It stores each address, info text and expected size and checksums on
 * the labels or beside them, and the click handlers later pass these to showInfo or download. One
 * HttpClient serves checks and downloads, so download sets its limits and restores them
 * afterwards. Failures are logged, and shown only if m_userAsked is set where Init is concerned.
 */
#include "online/frmupdatecenter.h"

#include "app/windows/aboutbox.h"
#include "app/windows/busywindow.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "db/dbversion.h"
#include "online/online.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/httpclient.h"
#include "shared/modtessaly.h"
#include "shared/serviceaddress.h"
#include "shared/xmlguard.h"

#include <QCloseEvent>
#include <QDomDocument>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmUpdateCenter");
const QString HelpPage = QStringLiteral("Update_UpdateCenter.html");
// The raw information text of a link label; its tool tip shows it escaped.
const char *const InfoProperty = "infoText";
// Logged when an answer is empty or cannot be read as XML. A missing element is logged as 91 and a
// version that cannot be compared as 13.
constexpr int ErrXml = 1234;

// Starts from the widget's own font, so family and size stay and just the weight changes.
QFont boldFont(const QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    return f;
}

// The frames' bold titles are not passed on to the labels inside them.
QFont plainFont(bool underline = false)
{
    // Setting bold to false explicitly marks the weight as chosen. A font without that mark would
    // inherit the bold of the group box, even though its own weight is normal.
    QFont f;
    f.setBold(false);
    f.setUnderline(underline);
    return f;
}

// The text of a child element; false when it is missing.
bool childText(const QDomElement &parent, const QString &name, QString &text)
{
    // Looks at direct children and takes the first of that name. An element that is present but
    // empty counts as found and gives an empty text; if it is missing, text keeps its old value.
    const QDomElement e = parent.firstChildElement(name);
    if (e.isNull())
        return false;
    text = e.text().trimmed();
    return true;
}

// Size and checksums the answer may carry beside a download address.
UpdateDownload::Expected expectedOf(const QDomElement &parent, const QString &prefix)
{
    // The prefix selects the element names: an empty one reads Size, MD5 and SHA256, while "Patch"
    // reads PatchSize, PatchMD5 and PatchSHA256. All three are optional, and a missing one leaves
    // the default of Expected in place.
    UpdateDownload::Expected expected;
    QString text;
    if (childText(parent, prefix + QStringLiteral("Size"), text)) {
        bool ok = false;
        const qint64 size = text.toLongLong(&ok);
        // A text such as "12 KB" or "-1" is ignored rather than rejected, so the download is then
        // treated as one without an announced size.
        if (ok && size >= 0)
            expected.size = size;
    }
    childText(parent, prefix + QStringLiteral("MD5"), expected.md5);
    childText(parent, prefix + QStringLiteral("SHA256"), expected.sha256);
    return expected;
}

QString missingElement(const QString &names)
{
    // Names the elements the caller looked for; with several names it does not tell which of them
    // was absent.
    return GetString(64477, QStringLiteral("In der Antwort fehlt: %1")).arg(names);
}

QString message(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QString());
}

} // namespace

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // Plain text keeps a caption that comes from the service from being rendered as markup.
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    QPalette p = palette();
    // Blue is set for the active and inactive groups and not for the disabled one, so a link
    // without a target keeps the style's greyed look.
    p.setColor(QPalette::Active, QPalette::WindowText, Qt::blue);
    p.setColor(QPalette::Inactive, QPalette::WindowText, Qt::blue);
    setPalette(p);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A disabled label emits nothing. The window relies on this: links start disabled and are
    // enabled once their address or text has been stored.
    if (isEnabled())
        emit clicked();
}

void LinkLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The hand cursor follows the enabled state, so that it appears just while a click has an
    // effect.
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

frmUpdateCenterInfo::frmUpdateCenterInfo(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmUpdateCenterInfo"));
    setWindowTitle(QStringLiteral("Update Informationen"));
    setModal(true);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setMinimumSize(Twips::toPixels(5055), Twips::toPixels(1140));
    cmdClose = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    // The fixed-size constraint ties the window to the layout's size hint, so it grows and shrinks
    // with the wrapped text that showInfo puts into lblInfo.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lblInfo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    AppWindows::localiseForm(this);
}

void frmUpdateCenterInfo::keyPressEvent(QKeyEvent *event)
{
    // Opens the same help page as the main window, but at the anchor for the info window. The
    // event is accepted so that it does not travel on to the parent, which would open the page
    // again.
    if (event->key() == Qt::Key_F1) {
        AppWindows::openHelpPage(HelpPage + QStringLiteral("#UpdateInfo"), objectName());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

frmUpdateCenter::frmUpdateCenter(QWidget *parent, QNetworkAccessManager *network)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    // The running program's version is the default. setInstalledVersion can replace major and
    // minor before Init; the revision is read afresh in Init.
    const ProgramVersion version = ProgramVersion::current();
    m_major = version.major;
    m_minor = version.minor;
    m_http = new HttpClient(network, this);

    setObjectName(FormName);
    setWindowTitle(QStringLiteral("UpdateCenter"));
    setModal(true);

    // The leading :: is needed because the member ctlOrvane has the same name as its class and
    // hides it here.
    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("UpdateCenter"));
    ctlOrvane->setFormDescription(
        QStringLiteral("Automatische Suche nach Updates für die installierte Version als auch "
                       "nach aktuelleren Versionen von Tavlin."));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    frmVersionsDetails = new QGroupBox(QStringLiteral("Versionsdetails:"), this);
    frmVersionsDetails->setObjectName(QStringLiteral("frmVersionsDetails"));
    frmVersionsDetails->setFont(boldFont(frmVersionsDetails));
    const auto label = [](const char *name, const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        l->setObjectName(QString::fromUtf8(name));
        l->setFont(plainFont());
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    const auto link = [](const char *name, const QString &text, QWidget *parent) {
        auto *l = new LinkLabel(text, parent);
        l->setObjectName(QString::fromUtf8(name));
        // The font set here replaces the one from the LinkLabel constructor, so the underline has
        // to be asked for again.
        l->setFont(plainFont(true));
        // Stays disabled until Init has an address or an info text for it.
        l->setEnabled(false);
        return l;
    };
    lblVersionInstalliertLabel =
        label("lblVersionInstalliertLabel", QStringLiteral("Installierte Tavlin Version:"),
              frmVersionsDetails);
    lblVersionInstalliert =
        label("lblVersionInstalliert", QStringLiteral("--.--"), frmVersionsDetails);
    lblVersionAktuellLabel = label("lblVersionAktuellLabel",
                                   QStringLiteral("Aktuelle Tavlin Version:"), frmVersionsDetails);
    lblVersionAktuell = label("lblVersionAktuell", QStringLiteral("--.--"), frmVersionsDetails);
    lblUpdateInfo = link("lblUpdateInfo", QStringLiteral("Updateinfo"), frmVersionsDetails);
    lblDownloadTavlin = link("lblDownloadTavlin", QStringLiteral("Download"), frmVersionsDetails);
    auto *versions = new QGridLayout(frmVersionsDetails);
    versions->addWidget(lblVersionInstalliertLabel, 0, 0);
    versions->addWidget(lblVersionInstalliert, 0, 1);
    versions->addWidget(lblVersionAktuellLabel, 1, 0);
    versions->addWidget(lblVersionAktuell, 1, 1);
    versions->addWidget(lblUpdateInfo, 1, 2);
    versions->addWidget(lblDownloadTavlin, 1, 3);
    versions->setColumnStretch(1, 1);

    fraVerfügbarePatches = new QGroupBox(QStringLiteral("Updates für installierte Version:"), this);
    fraVerfügbarePatches->setObjectName(QStringLiteral("fraVerfügbarePatches"));
    fraVerfügbarePatches->setFont(boldFont(fraVerfügbarePatches));
    fraVerfügbarePatches->setMinimumWidth(Twips::toPixels(5460));
    lblNoUpdatesAvailable =
        label("lblNoUpdatesAvailable", QStringLiteral("Momentan sind keine Updates verfügbar."),
              fraVerfügbarePatches);
    lblNoUpdatesAvailable->setWordWrap(true);
    // Shares the grid cells of patch row 0, so either the note or that row may be visible.
    // showNothingToHave makes the switch.
    lblNoUpdatesAvailable->hide();
    auto *patches = new QVBoxLayout(fraVerfügbarePatches);
    m_patchGrid = new QGridLayout;
    m_patchGrid->setColumnStretch(0, 1);
    patches->addLayout(m_patchGrid);
    // Row 0 is built here, before localiseForm runs, because later rows copy their captions from
    // it. It needs m_patchGrid and the group box to exist already.
    addPatchRow();
    // The note takes the place of the first patch row.
    m_patchGrid->addWidget(lblNoUpdatesAvailable, 0, 0, 1, 3);
    lblPatchesLeftOut = new QLabel(fraVerfügbarePatches);
    lblPatchesLeftOut->setObjectName(QStringLiteral("lblPatchesLeftOut"));
    lblPatchesLeftOut->setFont(plainFont());
    lblPatchesLeftOut->setTextFormat(Qt::PlainText);
    lblPatchesLeftOut->setWordWrap(true);
    lblPatchesLeftOut->hide();
    patches->addWidget(lblPatchesLeftOut);

    prgDownload = new QProgressBar(this);
    prgDownload->setObjectName(QStringLiteral("prgDownload"));
    prgDownload->hide();
    cmdDownloadAbbrechen = new QPushButton(QStringLiteral("A&bbrechen"), this);
    cmdDownloadAbbrechen->setObjectName(QStringLiteral("cmdDownloadAbbrechen"));
    // Without this the button could become the default one when it gets the focus, and Enter would
    // then cancel the download instead of going to cmdClose.
    cmdDownloadAbbrechen->setAutoDefault(false);
    cmdDownloadAbbrechen->hide();
    cmdClose = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);

    auto *body = headedFormBody(this, ctlOrvane, 120, 120, 120, 120, true);
    body->addWidget(frmVersionsDetails);
    body->addWidget(fraVerfügbarePatches);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(prgDownload, 1);
    bottom->addWidget(cmdDownloadAbbrechen);
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    body->addLayout(bottom);
    setMinimumWidth(Twips::toPixels(6285));

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    // The abort reaches the client while download() is still waiting for it. The result then comes
    // back as Aborted, and download() does the tidying up.
    connect(cmdDownloadAbbrechen, &QPushButton::clicked, m_http, &HttpClient::abort);
    connect(lblDownloadTavlin, &LinkLabel::clicked, this,
            &frmUpdateCenter::lblDownloadTavlin_Click);
    connect(lblUpdateInfo, &LinkLabel::clicked, this, &frmUpdateCenter::lblUpdateInfo_Click);
    connect(m_http, &HttpClient::progress, this, [this](qint64 received, qint64 total) {
        if (total > 0) {
            // Multiplies before dividing, in 64 bits, so the percentage is not lost to integer
            // division: 512 of 2048 bytes gives 51200 / 2048 = 25.
            prgDownload->setMaximum(100);
            prgDownload->setValue(int(received * 100 / total));
        } else {
            // A minimum and maximum of 0 turn the bar into a busy indicator, used when the total
            // size is not known. The next report with a total sets the maximum back to 100.
            prgDownload->setMaximum(0);
        }
    });

    AppWindows::localiseForm(this);
}

frmUpdateCenter::~frmUpdateCenter()
{
    // Stops a running transfer while the window's members still exist, since the progress handler
    // works on prgDownload. The client itself is a child and is destroyed later by QObject.
    m_http->abort();
    delete m_info;
}

// Has to be called before Init, which reads both numbers for the label, the request and the
// comparison. The label does not change until then.
void frmUpdateCenter::setInstalledVersion(int major, int minor)
{
    m_major = major;
    m_minor = minor;
}

QString frmUpdateCenter::installedVersionText() const
{
    // Major 5 and minor 2 give "5.2". There is no zero padding and no revision; the revision
    // travels separately in the identity sent to the service.
    return QString::number(m_major) + QLatin1Char('.') + QString::number(m_minor);
}

// Appends one row to three label lists and m_patchExpected. The four must grow together, because
// one index is used for all of them and the bounds check in the click handler looks at just one
// list.
void frmUpdateCenter::addPatchRow()
{
    // The current count is the index of the new row: 0 in the constructor, then 1, 2 and so on
    // from Init.
    const int row = int(lblUpdatesPatchesLabel.size());
    auto *name = new QLabel(QStringLiteral("Update/Patch"), fraVerfügbarePatches);
    name->setObjectName(QStringLiteral("lblUpdatesPatchesLabel"));
    name->setProperty("Index", row);
    name->setFont(plainFont());
    name->setTextFormat(Qt::PlainText);
    name->setEnabled(false);
    auto *info = new LinkLabel(QStringLiteral("Info"), fraVerfügbarePatches);
    info->setObjectName(QStringLiteral("lblUpdatesPatchesInfo"));
    info->setProperty("Index", row);
    auto *load = new LinkLabel(QStringLiteral("Download"), fraVerfügbarePatches);
    load->setObjectName(QStringLiteral("lblUpdatesPatchesLink"));
    load->setProperty("Index", row);
    for (LinkLabel *l : {info, load}) {
        l->setFont(plainFont(true));
        // Init enables the labels of the row after filling them in.
        l->setEnabled(false);
    }
    if (row > 0) {
        // A new row takes the captions of the first (localised) one.
        name->setText(lblUpdatesPatchesLabel[0]->text());
        info->setText(lblUpdatesPatchesInfo[0]->text());
        load->setText(lblUpdatesPatchesLink[0]->text());
    }
    // A child added to a window that is already visible stays hidden until it is shown. Row 0 is
    // created before the window appears and needs no such call.
    if (row > 0) {
        for (QLabel *l : {static_cast<QLabel *>(name), static_cast<QLabel *>(info),
                          static_cast<QLabel *>(load)})
            l->show();
    }
    m_patchGrid->addWidget(name, row, 0);
    m_patchGrid->addWidget(info, row, 1);
    m_patchGrid->addWidget(load, row, 2);
    lblUpdatesPatchesLabel << name;
    lblUpdatesPatchesInfo << info;
    lblUpdatesPatchesLink << load;
    m_patchExpected << UpdateDownload::Expected();
    // The row is captured by value, so each link keeps its own index after this function has
    // returned. Rows are not removed or reordered, which keeps the index valid.
    connect(info, &LinkLabel::clicked, this, [this, row] { lblUpdatesPatchesInfo_Click(row); });
    connect(load, &LinkLabel::clicked, this, [this, row] { lblUpdatesPatchesLink_Click(row); });
}

void frmUpdateCenter::setInfoText(QLabel *label, const QString &text)
{
    // The raw text is kept apart from the tool tip because showInfo displays it as plain text,
    // where escaped characters such as &lt; would appear literally.
    label->setProperty(InfoProperty, text);
    // Escaped, so that markup in the service's text is shown, not rendered.
    label->setToolTip(text.isEmpty()
                          ? QString()
                          : QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>"));
}

// Returns the answer text, or an empty string on any failure, so the caller needs to test just for
// empty. Logging and the message to the user are done here; the caller must not report the failure
// a second time.
QString frmUpdateCenter::GetServerData(const QString &address)
{
    if (address.isEmpty()) {
        // No service address is set: nothing is sent, so nothing failed
        // either; the check at every start must not fill the log with it.
        return {};
    }
    const HttpClient::Result r = m_http->get(QUrl(address));
    qint32 number = 0;
    QString reason;
    if (!r.ok()) {
        number = r.noConnection() ? 35761 : 1234;
        // The address in the reason holds no key: the client leaves the
        // query out of its texts.
        reason = r.errorText;
    } else if (r.text().trimmed().isEmpty()) {
        // A reply that succeeded but holds nothing except white space is treated as a failure too,
        // otherwise it would surface later as a misleading XML error.
        number = ErrXml;
        reason = GetString(64479, QStringLiteral("Die Antwort von %1 ist leer."))
                     .arg(HttpClient::loggableAddress(QUrl(address)));
    } else {
        return r.text();
    }
    // Reached by the two failure branches alone; a usable answer has already been returned. The
    // log entry is written whether or not the user started the check.
    Krondel::logError(number, reason, FormName, QStringLiteral("Function"),
                      QStringLiteral("GetServerData"));
    // A check the user did not ask for stays silent, so that being offline does not bring up a
    // message box.
    if (m_userAsked) {
        Services::messages().show(
            GetString(576, QStringLiteral("Es konnten keine Daten vom Server empfangen werden.")) +
                QLatin1Char('\n') +
                GetString(577, QStringLiteral("Stellen Sie sicher, das Sie mit dem Internet "
                                              "verbunden sind und versuchen Sie es erneut.")) +
                QStringLiteral("\n\n") + reason,
            MessageService::Icon::Critical, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
    }
    return {};
}

// Reports an answer that arrived but could not be used, while GetServerData covers those that did
// not arrive. It does not end Init; each caller returns false afterwards.
void frmUpdateCenter::initFailed(qint32 number, const QString &reason)
{
    Krondel::logError(number, reason, FormName, QStringLiteral("Function"), QStringLiteral("Init"));
    if (!m_userAsked)
        return;
    Services::messages().show(
        GetString(64476, QStringLiteral("Die Antwort des Update-Dienstes konnte nicht gelesen "
                                        "werden.")) +
            QStringLiteral("\n\n") + reason,
        MessageService::Icon::Critical, MessageService::Buttons::Ok, MessageService::defaultTitle(),
        this);
}

// The return value tells whether the check could be completed, blnUpdatesAvailable whether there
// is something to download. True with blnUpdatesAvailable false therefore means that nothing is on
// offer, and false means that no statement is possible.
bool frmUpdateCenter::Init(bool &blnUpdatesAvailable)
{
    blnUpdatesAvailable = false;
    const QString installed = installedVersionText();
    lblVersionInstalliert->setText(installed);

    // The same identity goes into both requests, so the patches are asked for the version that was
    // compared.
    ServiceAddress::Identity who;
    who.guid = OnlineUserSettings::instance().GUID();
    who.major = m_major;
    who.minor = m_minor;
    who.revision = ProgramVersion::current().revision;
    const QString localisation = modGlobalFunction::GetCurrentLocalization();

    QString answer = GetServerData(
        ServiceAddress::updateCenter(who, localisation, ServiceAddress::ModeVersionUpdate));
    // Already logged and shown by GetServerData where needed, or no address is set.
    if (answer.isEmpty())
        return false;
    QDomDocument doc;
    if (!XmlGuard::setContent(doc, answer)) {
        initFailed(ErrXml, GetString(573, QStringLiteral("XML-UpdateCenter_Version-Dokument konnte "
                                                         "nicht geladen werden.")));
        return false;
    }
    // The root must be Version and hold AktuelleVersion. Link and Updateinfo are required later,
    // and just when the current version is newer, so an answer without them is still good for an
    // up-to-date program.
    const QDomElement version = doc.documentElement();
    QString current;
    if (version.tagName() != QLatin1String("Version") ||
        !childText(version, QStringLiteral("AktuelleVersion"), current)) {
        initFailed(91, missingElement(QStringLiteral("Version/AktuelleVersion")));
        return false;
    }
    bool comparable = false;
    // Negative means the installed version is older than the current one: installed 5.2 against
    // 5.3 takes the first branch below, equal versions go on to the patches, and a newer installed
    // version ends with nothing to offer.
    const int order = DbVersion::compare(installed, current, &comparable);
    if (!comparable) {
        // The text comes from the service and is cut to 40 characters, which keeps an unexpectedly
        // long value from filling the message and the log.
        initFailed(13, GetString(64478, QStringLiteral("Die Version der Antwort ist keine "
                                                       "Versionsnummer: %1"))
                           .arg(current.left(40)));
        return false;
    }
    // Set before the branches, so the current version is shown whatever the comparison gave.
    lblVersionAktuell->setText(current);

    if (order < 0) {
        QString address;
        QString info;
        // Both texts are read before any link is enabled; a half-complete answer leaves the window
        // without a download to click.
        if (!childText(version, QStringLiteral("Link"), address) ||
            !childText(version, QStringLiteral("Updateinfo"), info)) {
            initFailed(91, missingElement(QStringLiteral("Version/Link, Version/Updateinfo")));
            return false;
        }
        // The click handler reads the address back from this property, so it must be set before
        // the link is enabled.
        lblDownloadTavlin->setProperty("Tag", address);
        m_versionExpected = expectedOf(version, QString());
        lblDownloadTavlin->setEnabled(true);
        setInfoText(lblUpdateInfo, info);
        lblUpdateInfo->setEnabled(true);
        blnUpdatesAvailable = true;
        // Patches are not requested in this case: the new version comes first, and the note in the
        // patch frame says so.
        lblNoUpdatesAvailable->setText(
            GetString(574, QStringLiteral("Installieren Sie die aktuelle Version (s.o.), um alle "
                                          "Updates zu erhalten!")));
        showNothingToHave();
        return true;
    }
    if (order > 0) {
        // The installed version is ahead of the one the service names, so neither a download nor
        // patches are offered and the note keeps its default text.
        showNothingToHave();
        return true;
    }

    // Reached only with equal versions. doc and answer are reused; nothing from the first answer
    // is needed any more.
    answer = GetServerData(
        ServiceAddress::updateCenter(who, localisation, ServiceAddress::ModeVersionPatches));
    if (answer.isEmpty())
        return false;
    if (!XmlGuard::setContent(doc, answer)) {
        initFailed(ErrXml, GetString(575, QStringLiteral("XML-UpdateCenter_UpdatesPatches-Dokument "
                                                         "konnte nicht geladen werden.")));
        return false;
    }
    const QDomElement list = doc.documentElement();
    // An UpdatesPatches element without children is valid and leads to the note that no updates
    // are available.
    if (list.tagName() != QLatin1String("UpdatesPatches")) {
        initFailed(91, missingElement(QStringLiteral("UpdatesPatches")));
        return false;
    }
    // Every patch is read before the window shows any of them.
    struct Patch
    {
        QString name, info, link;
        UpdateDownload::Expected expected;
    };
    QList<Patch> open;
    // Every child element counts as a patch, whatever its tag name. One incomplete entry rejects
    // the whole list, and since the labels are filled after this loop, no partial list appears.
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        Patch p;
        if (!childText(e, QStringLiteral("PatchName"), p.name) ||
            !childText(e, QStringLiteral("PatchInfo"), p.info) ||
            !childText(e, QStringLiteral("PatchLink"), p.link)) {
            initFailed(91, missingElement(QStringLiteral("PatchName, PatchInfo, PatchLink")));
            return false;
        }
        p.expected = expectedOf(e, QStringLiteral("Patch"));
        // The patch's installer leaves a marker named like its file, with
        // ".cfg" in place of ".exe", in the program folder.
        QString marker = p.link.section(QLatin1Char('/'), -1);
        // A link ending in "/files/patch12.exe" gives "patch12.exe" and then "patch12.cfg". If
        // that file exists in the program folder, the patch counts as installed and is left out.
        marker.replace(QStringLiteral(".exe"), QStringLiteral(".cfg"));
        // An empty name (a link ending in a slash), "." or ".." would point at an existing folder,
        // and the patch would wrongly count as installed. A backslash could lead into another
        // folder on Windows. Such entries skip the test and stay on the list.
        const bool plainName = !marker.isEmpty() && marker != QLatin1String(".") &&
                               marker != QLatin1String("..") && !marker.contains(QLatin1Char('\\'));
        if (plainName &&
            QFileInfo(AppFolders::programFolder() + QLatin1Char('/') + marker).exists())
            continue;
        open << p;
    }
    // At most MaxPatchRows patches get a row, in the order of the answer. With two more than that,
    // the note below reports 2.
    const int shown = int(qMin<qsizetype>(open.size(), MaxPatchRows));
    for (int row = 0; row < shown; ++row) {
        // Row 0 exists since the constructor, so a single patch needs no new row.
        if (row > 0)
            addPatchRow();
        lblUpdatesPatchesLabel[row]->setText(open[row].name);
        setInfoText(lblUpdatesPatchesInfo[row], open[row].info);
        lblUpdatesPatchesLink[row]->setProperty("Tag", open[row].link);
        // Belongs to the same row as the address in Tag; download checks the received file against
        // it.
        m_patchExpected[row] = open[row].expected;
        lblUpdatesPatchesLabel[row]->setEnabled(true);
        lblUpdatesPatchesInfo[row]->setEnabled(true);
        lblUpdatesPatchesLink[row]->setEnabled(true);
        blnUpdatesAvailable = true;
    }
    if (open.size() > shown) {
        lblPatchesLeftOut->setText(
            GetString(40007, QStringLiteral("%1 weitere Updates/ Patches werden nicht angezeigt."))
                .arg(open.size() - shown));
        lblPatchesLeftOut->show();
    }
    // Covers an empty list as well as one whose patches are all installed already.
    if (open.isEmpty())
        showNothingToHave();
    return true;
}

// Hides the three labels of row 0 and shows the note lying in the same cells. Init calls it before
// any further row has been filled.
void frmUpdateCenter::showNothingToHave()
{
    lblUpdatesPatchesLabel[0]->hide();
    lblUpdatesPatchesInfo[0]->hide();
    lblUpdatesPatchesLink[0]->hide();
    lblNoUpdatesAvailable->show();
}

void frmUpdateCenter::lblDownloadTavlin_Click()
{
    download(lblDownloadTavlin->property("Tag").toString(), m_versionExpected);
}

void frmUpdateCenter::lblUpdatesPatchesLink_Click(int index)
{
    // m_patchExpected is as long as this list, so the one check covers both accesses below.
    if (index < 0 || index >= lblUpdatesPatchesLink.size())
        return;
    download(lblUpdatesPatchesLink[index]->property("Tag").toString(), m_patchExpected[index]);
}

void frmUpdateCenter::lblUpdateInfo_Click()
{
    showInfo(lblUpdateInfo);
    delete m_info;
}

void frmUpdateCenter::lblUpdatesPatchesInfo_Click(int index)
{
    if (index >= 0 && index < lblUpdatesPatchesInfo.size())
        showInfo(lblUpdatesPatchesInfo[index]);
}

void frmUpdateCenter::showInfo(QLabel *label)
{
    // Created on first use, with this window as parent.
    if (!m_info)
        m_info = new frmUpdateCenterInfo(this);
    m_info->lblInfo->setText(label->property(InfoProperty).toString());
    // The label's place inside its frame, taken as it is.
    m_info->move(geometry().topLeft() + label->pos());
    // Blocks until the info window is closed, so its text cannot be replaced by another click in
    // the meantime.
    m_info->exec();
}

namespace {

// Why a download failed, in the user's words: the message says what the
// log records.
QString downloadFailure(const HttpClient::Result &r)
{
    // A local write error comes first: it explains the failure better than the state of the
    // transfer, which may look like a broken connection or have no special text.
    if (!r.writeError.isEmpty())
        return r.writeError;
    switch (r.failure) {
    case HttpClient::Failure::NoConnection:
        return GetString(40020, QStringLiteral("Der Server war nicht zu erreichen oder hat nicht "
                                               "mehr geantwortet."));
    case HttpClient::Failure::HttpStatus:
        return GetString(40021,
                         QStringLiteral("Der Server hat die Datei nicht geliefert (Status %1)."))
            .arg(r.httpStatus);
    case HttpClient::Failure::Truncated:
        return GetString(40022, QStringLiteral("Die Verbindung brach ab, bevor die Datei "
                                               "vollständig war."));
    case HttpClient::Failure::TooLarge:
        return GetString(40023, QStringLiteral("Die Datei ist größer als angekündigt oder als "
                                               "erlaubt."));
    case HttpClient::Failure::BadAddress:
        return GetString(40006, QStringLiteral("Die Downloadadresse ist ungültig."));
    // These have no wording of their own and fall back to the client's text. The caller has
    // already dealt with success and Aborted before it asks for a reason.
    case HttpClient::Failure::None:
    case HttpClient::Failure::Aborted:
    case HttpClient::Failure::Other:
        break;
    }
    return r.errorText;
}

} // namespace

// Explains the procedure, checks address and announced size, then fetches into a temporary file,
// checks that and gives it its final name. Each failing step tells the user and returns, so
// m_lastSaved changes only after a complete success. The downloaded file is not started from here.
void frmUpdateCenter::download(const QString &address, const UpdateDownload::Expected &expected)
{
    // The window still handles clicks while a transfer runs, so a second link could otherwise
    // start another download on the same client and progress bar.
    if (m_downloading)
        return;
    MessageService &messages = Services::messages();
    messages.show(
        message({GetString(578, QStringLiteral("Sie sind dabei, sich ein Update/ Patch für Tavlin "
                                               "herunterzuladen.")),
                 QStringLiteral("\n"),
                 GetString(579, QStringLiteral("Bestätigen Sie hierzu den folgenden "
                                               "Dateidownload-Dialog.")),
                 QStringLiteral("\n\n"),
                 GetString(580, QStringLiteral("Um das Update/ Patch zu installieren, warten Sie "
                                               "bis dieses vollständig heruntergeladen ist.")),
                 QStringLiteral("\n"),
                 GetString(581, QStringLiteral("Beenden Sie anschließend Tavlin und installieren "
                                               "Sie das Update/ Patch durch starten der "
                                               "heruntergeladenen Datei."))}),
        MessageService::Icon::Information, MessageService::Buttons::Ok,
        MessageService::defaultTitle(), this);

    const QUrl url(address);
    // Separates what the user reads from what is logged; the log text carries the technical
    // detail. An empty log text gives the message alone.
    const auto fail = [&](const QString &text, const QString &logText) {
        if (!logText.isEmpty())
            Krondel::logError(1234, logText, FormName, QStringLiteral("Sub"),
                              QStringLiteral("Download"));
        messages.show(text, MessageService::Icon::Critical, MessageService::Buttons::Ok,
                      MessageService::defaultTitle(), this);
    };
    // The address comes from the service's answer and is tested before any file is created or
    // request sent.
    if (!HttpClient::isAllowedScheme(url)) {
        fail(GetString(40006, QStringLiteral("Die Downloadadresse ist ungültig.")),
             QStringLiteral("Ungültige Downloadadresse: ") + HttpClient::loggableAddress(url));
        return;
    }

    // A size beyond the ceiling is refused before anything is fetched.
    if (expected.size > maxDownloadBytes) {
        fail(GetString(40002, QStringLiteral("Der Download des Updates/ Patches ist "
                                             "fehlgeschlagen.")) +
                 QStringLiteral("\n\n") +
                 GetString(40023, QStringLiteral("Die Datei ist größer als angekündigt oder als "
                                                 "erlaubt.")),
             QStringLiteral("Die angekündigte Größe ist größer als erlaubt: ") +
                 HttpClient::loggableAddress(url));
        return;
    }

    // Shared by the two steps that depend on the folder: opening the temporary file and giving it
    // its final name.
    const auto folderFailed = [&] {
        fail(GetString(40005, QStringLiteral("Die Datei konnte nicht im Update-Ordner "
                                             "gespeichert werden.")) +
                 QLatin1Char('\n') + AppFolders::updatesFolder(),
             QStringLiteral("Die Datei konnte nicht gespeichert werden in ") +
                 AppFolders::updatesFolder());
    };
    // The file goes straight into the updates folder under a temporary
    // name; it gets its own name only after the checks.
    UpdateDownload::IncomingFile incoming(AppFolders::updatesFolder(),
                                          UpdateDownload::safeFileName(url));
    // Done before the client's settings are changed, so this early return has nothing to restore.
    if (!incoming.start()) {
        folderFailed();
        return;
    }

    m_downloading = true;
    // An announced size is the exact limit: with 5000000 announced, the transfer may not go beyond
    // 5000000 bytes. Without one, the general ceiling applies.
    m_http->setMaxBytes(expected.size >= 0 ? expected.size : maxDownloadBytes);
    m_http->setDeadlineMs(HttpClient::LongDownloadDeadlineMs);
    m_http->setAllowUserInput(true);
    // Resets what an earlier download left behind, including the busy state with its maximum of 0.
    prgDownload->setRange(0, 100);
    prgDownload->setValue(0);
    prgDownload->show();
    cmdDownloadAbbrechen->show();
    cmdDownloadAbbrechen->setEnabled(true);
    // Returns when the transfer has ended in one way or another. Progress reports, the cancel
    // button and closing the window all act on m_http during this call.
    const HttpClient::Result r = m_http->download(url, incoming);
    // Restored before the result is looked at, so that every return below leaves the client with
    // its default limits for the next request.
    m_http->setAllowUserInput(false);
    m_http->setMaxBytes(HttpClient::DefaultMaxBytes);
    m_http->setDeadlineMs(HttpClient::DeadlineFitsTheCap);
    prgDownload->hide();
    cmdDownloadAbbrechen->hide();
    m_downloading = false;

    // Tested ahead of the general failure, because a cancelled download is the user's wish: it
    // gets an information message and no log entry.
    if (r.failure == HttpClient::Failure::Aborted) {
        messages.show(GetString(40004, QStringLiteral("Der Download wurde abgebrochen.")),
                      MessageService::Icon::Information, MessageService::Buttons::Ok,
                      MessageService::defaultTitle(), this);
        return;
    }
    if (!r.ok()) {
        fail(GetString(40002, QStringLiteral("Der Download des Updates/ Patches ist "
                                             "fehlgeschlagen.")) +
                 QStringLiteral("\n\n") + downloadFailure(r),
             r.errorText);
        return;
    }
    // A transfer without errors can still deliver the wrong content, so size and checksums are
    // compared before the file gets its final name.
    if (!incoming.matches(expected)) {
        fail(GetString(40003, QStringLiteral("Die heruntergeladene Datei ist unvollständig oder "
                                             "beschädigt und wurde verworfen.")),
             QStringLiteral("Größe oder Prüfsumme stimmen nicht: ") +
                 HttpClient::loggableAddress(url));
        return;
    }
    // Gives the path under which the file was stored, or an empty string if that failed. It must
    // follow the check above, so that a rejected file does not appear under its proper name.
    const QString saved = incoming.keep();
    if (saved.isEmpty()) {
        folderFailed();
        return;
    }
    m_lastSaved = saved;
    messages.show(GetString(40001, QStringLiteral("Das Update/ Patch wurde heruntergeladen und "
                                                  "gespeichert:")) +
                      QLatin1Char('\n') + saved,
                  MessageService::Icon::Information, MessageService::Buttons::Ok,
                  MessageService::defaultTitle(), this);
}

void frmUpdateCenter::keyPressEvent(QKeyEvent *event)
{
    // Handled before QDialog sees the key; all other keys, such as Escape and Enter, keep their
    // usual dialog behaviour.
    if (event->key() == Qt::Key_F1) {
        AppWindows::openHelpPage(HelpPage, objectName());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmUpdateCenter::closeEvent(QCloseEvent *event)
{
    // Closing ends a running download.
    m_http->abort();
    // The info window may not have been opened, so the pointer is tested first.
    if (m_info)
        m_info->close();
    QDialog::closeEvent(event);
}
