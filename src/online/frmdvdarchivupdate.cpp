/*
 * Fetches the list of available packages for the DVD archive, downloads them, unpacks them and
 * hands each one to the program for installation, first for the DVD stream and then, with a German
 * database, for HD. Init() either only asks whether something is available or runs the modal
 * window, whose single-shot timer starts the passes once the event loop runs. UpdateDVDArchiv() is
 * one whole pass: it empties the download folder, loads and parses the list, loads the packages
 * and installs them in list order. The steps share one HTTP client, one download folder and the
 * m_cancel flag, which the pass looks at between packages. Failures are logged where they occur;
 * the user sees a general message.
 */
#include "online/frmdvdarchivupdate.h"

#include "app/windows/aboutbox.h"
#include "app/windows/busywindow.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "db/dbconnection.h"
#include "online/online.h"
#include "online/updatearchive.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "platform/writefailure.h"
#include "shared/httpclient.h"
#include "shared/serviceaddress.h"
#include "shared/xmlguard.h"

#include <QCloseEvent>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>
#include <cerrno>

namespace {

const QString FormName = QStringLiteral("frmDVDArchivUpdate");
const QString HelpPage = QStringLiteral("DVD-Archiv-Update.html");
// The same number is used for other failures below, so the procedure name given to fill() is what
// sets an unpacking error apart.
constexpr int ErrUnzip = 1234;

void logError(const ErrPair &err)
{
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

// Sets the caller's error and logs it in one step. A function that fails calls this once, so its
// callers must not log the same error again.
void fill(ErrPair &err, qint32 number, const QString &text, const QString &procedure)
{
    err.lngErrNo = number;
    err.strErrDescr = Krondel::errorText(text, FormName, QStringLiteral("Function"), procedure);
    logError(err);
}

// Decides whether there is an HD pass at all; any database language other than "DE" gets the DVD
// stream only.
bool isGerman()
{
    return g_strDBLanguage == QLatin1String("DE");
}

// The stream's word in a message: "DVD-" or "HD-", each with its own number.
QString stream(bool hd, int normalNumber)
{
    // The HD text sits directly after the DVD text: stream(false, 108) reads text 108 and
    // stream(true, 108) reads 109. A caller passes the lower number of such a pair, so the
    // sentence's next text comes two numbers later, here 110.
    return hd ? GetString(normalNumber + 1, QStringLiteral("HD-"))
              : GetString(normalNumber, QStringLiteral("DVD-"));
}

} // namespace

// Builds the window only; nothing is loaded until Init() starts the timer. The flags ask for a
// title bar without a close button, and closeEvent() covers the other ways of closing.
frmDVDArchivUpdate::frmDVDArchivUpdate(QWidget *parent, QNetworkAccessManager *network)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("DVD-Archiv Update"));
    setModal(true);
    // The list requests and the package downloads share this client, so settings changed for one
    // kind of request have to be put back for the other.
    m_http = new HttpClient(network, this);

    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("DVD-Archiv Update"));
    ctlOrvane->setFormDescription(QStringLiteral("Es wird nach Aktualisierungen gesucht, um die "
                                                 "Daten des DVD-Archivs zu aktualisieren."));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    const auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromUtf8(name));
        // Plain text keeps a text that happens to contain angle brackets from being taken for rich
        // text.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    fraStatusMain = new QFrame(this);
    fraStatusMain->setObjectName(QStringLiteral("fraStatusMain"));
    fraStatusMain->setFrameShape(QFrame::NoFrame);
    fraStatusMain->setAutoFillBackground(true); // covers the bars beneath it
    lblStatusMain = new QLabel(QStringLiteral("Laden der DVD-Updateliste . . ."), fraStatusMain);
    lblStatusMain->setObjectName(QStringLiteral("lblStatusMain"));
    lblStatusMain->setAlignment(Qt::AlignCenter);
    QFont big = lblStatusMain->font();
    big.setPointSize(12);
    big.setBold(true);
    lblStatusMain->setFont(big);
    auto *statusLayout = new QVBoxLayout(fraStatusMain);
    statusLayout->addWidget(lblStatusMain);

    lblDownloads = label("lblDownloads", QStringLiteral("Verfügbare DVD-Updates werden geladen :"));
    prgDownloads = new QProgressBar(this);
    prgDownloads->setObjectName(QStringLiteral("prgDownloads"));
    prgDownloads->setTextVisible(false);
    lblDownloadStatus = label("lblDownloadStatus", QStringLiteral("xxx von yyy"));
    lblDownloadStatus->setAlignment(Qt::AlignCenter);
    lblDownloadStatus->hide();
    lblInstallation =
        label("lblInstallation", QStringLiteral("Geladene DVD-Updates werden installiert :"));
    prgInstallation = new QProgressBar(this);
    prgInstallation->setObjectName(QStringLiteral("prgInstallation"));
    prgInstallation->setTextVisible(false);
    lblInstallationsStatus = label("lblInstallationsStatus", QStringLiteral("xxx von yyy"));
    lblInstallationsStatus->setAlignment(Qt::AlignCenter);
    lblInstallationsStatus->hide();
    cmdAbbrechen = new QPushButton(QStringLiteral("A&bbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    // A QDialog may let Enter press an auto-default button; without this, Enter could trigger the
    // cancel question.
    cmdAbbrechen->setAutoDefault(false);
    cmdFertigstellen = new QPushButton(QStringLiteral("&Fertigstellen"), this);
    cmdFertigstellen->setObjectName(QStringLiteral("cmdFertigstellen"));
    cmdFertigstellen->setEnabled(false);
    tmrStart = new QTimer(this);
    tmrStart->setObjectName(QStringLiteral("tmrStart"));
    // One pass sequence per start: a repeating timer could fire again while tmrStart_Timer() is
    // still working and events are being processed.
    tmrStart->setSingleShot(true);

    // The status frame lies over the progress area while a list loads.
    auto *progress = new QWidget(this);
    auto *bars = new QVBoxLayout(progress);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->addWidget(lblDownloads);
    bars->addWidget(prgDownloads);
    bars->addWidget(lblDownloadStatus);
    bars->addSpacing(Twips::toPixels(120));
    bars->addWidget(lblInstallation);
    bars->addWidget(prgInstallation);
    bars->addWidget(lblInstallationsStatus);
    auto *area = new QGridLayout;
    area->addWidget(progress, 0, 0);
    area->addWidget(fraStatusMain, 0, 0);
    // The progress widget was created after the frame and shares its grid cell, so it would
    // otherwise be stacked on top and the status text would be hidden.
    fraStatusMain->raise();

    auto *body = headedFormBody(this, ctlOrvane, 120, 120, 120, 120, true);
    body->addLayout(area);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(cmdFertigstellen);
    body->addLayout(buttons);
    setMinimumWidth(Twips::toPixels(5520));

    connect(cmdAbbrechen, &QPushButton::clicked, this, &frmDVDArchivUpdate::cmdAbbrechen_Click);
    connect(cmdFertigstellen, &QPushButton::clicked, this, &frmDVDArchivUpdate::unload);
    connect(tmrStart, &QTimer::timeout, this, &frmDVDArchivUpdate::tmrStart_Timer);

    AppWindows::localiseForm(this);
    // Form_Load: the status frame shows, the counts are empty or hidden.
    fraStatusMain->show();
    // Done after localiseForm(), so that no placeholder or translated text is left in the label
    // before the first count is known.
    lblDownloadStatus->setText(QString());
    lblInstallationsStatus->hide();
    cmdFertigstellen->setEnabled(false);
}

frmDVDArchivUpdate::~frmDVDArchivUpdate()
{
    // Ends a request that may still be running before the dialog's members and child objects go
    // away.
    m_http->abort();
}

// A subfolder of its own, because prepareDownloadFolder() deletes everything it finds here. Other
// content of the updates folder stays untouched.
QString frmDVDArchivUpdate::downloadFolder()
{
    return AppFolders::updatesFolder() + QStringLiteral("/DVD-Archiv");
}

// Download and unpacking both build the file name here, so they agree on it. Version "20240115"
// gives "20240115.zip" for DVD and "20240115_hd.zip" for HD.
QString frmDVDArchivUpdate::archiveName(const QString &version, bool hd)
{
    return version + (hd ? QStringLiteral("_hd.zip") : QStringLiteral(".zip"));
}

// With blnCheckOnlyAvailability the window is not shown and the result tells whether either list
// holds an entry. Otherwise the call blocks until the window has closed and returns m_installed.
// The two version strings are the states from which the DVD and HD lists are requested.
bool frmDVDArchivUpdate::Init(QString &strLastUpdateVersion, QString &strLastUpdateVersionHD,
                              bool blnCheckOnlyAvailability)
{
    m_version = strLastUpdateVersion;
    m_versionHD = strLastUpdateVersionHD;
    if (blnCheckOnlyAvailability) {
        QString normal;
        QString hd;
        ErrPair err;
        // One failed request ends the check with false, the same result as "nothing new"; the
        // difference is only in the log. For a database that is not German the HD call succeeds
        // with an empty answer.
        if (!GetUpdateList(m_version, false, normal, err) ||
            !GetUpdateList(m_versionHD, true, hd, err))
            return false;
        for (const QString &answer : {normal, hd}) {
            QDomDocument doc;
            // An empty answer is skipped before parsing. One child element under "Updates" is
            // enough; its content is not examined until a real pass.
            if (!answer.isEmpty() && XmlGuard::setContent(doc, answer) &&
                doc.documentElement().tagName() == QLatin1String("Updates") &&
                !doc.documentElement().firstChildElement().isNull())
                return true;
        }
        return false;
    }
    tmrStart->setInterval(startDelayMs);
    // The timer has to be started before exec(), which does not return until the dialog is done.
    // The timeout is then delivered inside exec(), with the window already on screen.
    tmrStart->start();
    Services::events().processEvents();
    exec();
    Services::events().processEvents();
    return m_installed;
}

// Runs the passes one after the other and then closes the window, which lets Init() return. The HD
// pass is left out when the DVD list could not be loaded or read, but it does follow a DVD pass
// that found nothing new or had a package fail.
void frmDVDArchivUpdate::tmrStart_Timer()
{
    tmrStart->stop();
    if (UpdateDVDArchiv(m_version, false) && isGerman())
        UpdateDVDArchiv(m_versionHD, true);
    unload();
}

// The way the window is closed by code. A running request is aborted first, and the flag is set
// around done() so that a close event arriving during it is let through. Clearing the flag
// afterwards makes closeEvent() refuse again.
void frmDVDArchivUpdate::unload()
{
    m_unloadByCode = true;
    m_http->abort();
    done(QDialog::Accepted);
    m_unloadByCode = false;
}

void frmDVDArchivUpdate::cmdAbbrechen_Click()
{
    if (Services::messages().show(GetString(103, QStringLiteral("Wollen Sie das Update des "
                                                                "DVD-Archiv wirklich abbrechen?")),
                                  MessageService::Icon::Question, MessageService::Buttons::YesNo,
                                  MessageService::defaultTitle(),
                                  this) == MessageService::Answer::Yes) {
        // Only a request to stop: the package in progress is not interrupted. The loops in
        // UpdateDVDArchiv() see the flag before they start the next package and clear it when they
        // act on it.
        m_cancel = true;
        // Prevents a second question while the first request is still waiting to be noticed.
        cmdAbbrechen->setEnabled(false);
    }
}

bool frmDVDArchivUpdate::prepareDownloadFolder(ErrPair &err)
{
    // Leftovers of an earlier run must never be imported: the folder starts
    // every pass empty.
    const QString folder = downloadFolder();
    // The check for an empty base path must come first. Without it the folder would be
    // "/DVD-Archiv" at the root of the file system, and the code below would empty that one.
    if (AppFolders::updatesFolder().isEmpty() || !AppFolders::makePrivateFolder(folder)) {
        fill(err, 75, QStringLiteral("Der Ordner kann nicht angelegt werden: ") + folder,
             QStringLiteral("UpdateDVDArchiv"));
        return false;
    }
    QDir dir(folder);
    // Hidden and system entries are listed too, since an entry that is passed over would stay
    // behind; "." and ".." must be excluded because the loop deletes what it gets.
    const QFileInfoList items =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &item : items) {
        // A link to a folder is removed as a link. Following it with removeRecursively() would
        // delete files outside the download folder.
        const bool removed = item.isDir() && !item.isSymLink()
                                 ? QDir(item.absoluteFilePath()).removeRecursively()
                                 : QFile::remove(item.absoluteFilePath());
        if (!removed) {
            fill(err, 75, QStringLiteral("Der Ordner kann nicht geleert werden: ") + folder,
                 QStringLiteral("UpdateDVDArchiv"));
            return false;
        }
    }
    return true;
}

// Returns true with the server's reply in answer, not yet checked to be a list; callers parse it
// themselves. On failure answer stays empty and err is filled and logged.
bool frmDVDArchivUpdate::GetUpdateList(const QString &archivState, bool hd, QString &answer,
                                       ErrPair &err)
{
    answer.clear();
    // There is no English HD stream.
    if (!isGerman() && hd)
        return true;
    ServiceAddress::Identity who;
    who.guid = OnlineUserSettings::instance().GUID();
    const ProgramVersion version = ProgramVersion::current();
    who.major = version.major;
    who.minor = version.minor;
    who.revision = version.revision;
    const QString address = ServiceAddress::dvdArchivUpdate(who, g_strDBLanguage, hd, archivState);
    // An empty address means that no service is configured, so this ends with a message of its own
    // and no request is made.
    if (address.isEmpty()) {
        fill(err, 1234,
             GetString(64120,
                       QStringLiteral("Es ist keine Dienstadresse (ServiceBase) eingestellt.")),
             QStringLiteral("GetUpdateList"));
        return false;
    }
    const HttpClient::Result r = m_http->get(QUrl(address));
    if (!r.ok()) {
        // A missing connection gets its own number in the log; other failures, such as an error
        // reply, share the general one.
        fill(err, r.noConnection() ? 35761 : 1234, r.errorText, QStringLiteral("GetUpdateList"));
        return false;
    }
    answer = r.text();
    return true;
}

// Loads one package into the download folder. The version comes from the server's list and becomes
// part of a path, so it is checked before anything is opened; an empty version or one with slashes
// or dots ends here.
bool frmDVDArchivUpdate::GetUpdate(const Update &update, bool hd, ErrPair &err)
{
    // The file is named after the version, never after the address: the
    // version is the update's eight-digit number.
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    if (!eightDigits.match(update.version).hasMatch()) {
        fill(err, 1234,
             QStringLiteral("Die Updateversion ist keine achtstellige Zahl: ") +
                 update.version.left(40),
             QStringLiteral("GetUpdate"));
        return false;
    }
    const QUrl url(update.url);
    // The package goes straight into its file (under a temporary name
    // until it is complete), never whole into memory.
    QSaveFile file(QDir(downloadFolder()).filePath(archiveName(update.version, hd)));
    // Takes the system error as an argument, so errno is read at the call, before building the
    // message can change it.
    const auto cannotSave = [&](int systemError) {
        fill(err, 75,
             QStringLiteral("Das Update kann nicht gespeichert werden: ") +
                 WriteFailure::reason(file, systemError),
             QStringLiteral("GetUpdate"));
        return false;
    };
    // Reports a folder that has vanished since the pass began as a missing path, instead of
    // relying on what opening the file would say.
    if (!QDir(downloadFolder()).exists())
        return cannotSave(ENOENT);
    if (!file.open(QIODevice::WriteOnly))
        return cannotSave(errno);
    // Packages are larger and slower than lists, so the size limit and the deadline are raised for
    // this one download. User input is allowed so that the cancel button can be used meanwhile.
    m_http->setMaxBytes(maxArchiveBytes);
    m_http->setDeadlineMs(HttpClient::LongDownloadDeadlineMs);
    m_http->setAllowUserInput(true);
    const HttpClient::Result r = m_http->download(url, file);
    // The settings are put back before the result is looked at, so a failed download does not
    // leave them changed for the next list request.
    m_http->setAllowUserInput(false);
    m_http->setMaxBytes(HttpClient::DefaultMaxBytes);
    m_http->setDeadlineMs(HttpClient::DeadlineFitsTheCap);
    if (!r.ok()) {
        // Discards the partial data; the final file name never appears for an incomplete package.
        file.cancelWriting();
        fill(err, r.noConnection() ? 35761 : 1234, r.errorText, QStringLiteral("GetUpdate"));
        return false;
    }
    // Only commit() gives the file its final name. Write errors that were held back until now also
    // show up here, so its result decides whether the package counts as loaded.
    if (!file.commit())
        return cannotSave(errno);
    return true;
}

// Unpacks into the same folder the package lies in and then deletes the package. It is kept when
// unpacking fails, until the next pass empties the folder.
bool frmDVDArchivUpdate::UnzipUpdate(const QString &version, bool hd, ErrPair &err)
{
    const QString zip = QDir(downloadFolder()).filePath(archiveName(version, hd));
    QString why;
    if (!UpdateArchive::extract(zip, downloadFolder(), why)) {
        fill(
            err, ErrUnzip,
            GetString(148, QStringLiteral("DVD-Archiv -Updatefile konnte nicht entpackt werden.")) +
                QLatin1Char(' ') + why,
            QStringLiteral("UnzipUpdate"));
        return false;
    }
    Services::events().processEvents();
    QFile::remove(zip);
    return true;
}

// Runs one pass for one stream. False means that the list could not be loaded or read; a failed
// package still gives true, because the caller uses the result only to decide whether the HD pass
// is worth trying.
bool frmDVDArchivUpdate::UpdateDVDArchiv(const QString &archivState, bool hd)
{
    MessageService &messages = Services::messages();
    const auto show = [this, &messages](const QString &text, MessageService::Icon icon) {
        messages.show(text, icon, MessageService::Buttons::Ok, MessageService::defaultTitle(),
                      this);
    };
    const QString online = GetString(113, QStringLiteral("Stellen Sie sicher, das Sie online sind "
                                                         "und starten Sie das Update erneut."));

    // The HD pass reuses the widgets of the DVD pass, so the button, bars and counts are set back
    // first.
    cmdAbbrechen->setEnabled(true);
    prgDownloads->setValue(0);
    prgInstallation->setValue(0);
    lblDownloadStatus->hide();
    lblInstallationsStatus->hide();
    lblDownloadStatus->setText(GetString(104, QStringLiteral("0 von 0")));
    lblInstallationsStatus->setText(GetString(104, QStringLiteral("0 von 0")));
    // The DVD pass hid the status frame, so it is shown again with the wording changed to HD. The
    // replacement works on the text already displayed; if the searched words do not occur in it,
    // the text stays as it is.
    if (hd) {
        lblStatusMain->setText(
            lblStatusMain->text().replace(GetString(105, QStringLiteral("DVD-Updateliste")),
                                          GetString(106, QStringLiteral("HD-Updateliste"))));
        fraStatusMain->show();
        Services::events().processEvents();
    }

    ErrPair err;
    QString answer;
    // The folder is emptied before the list is requested. Both failures lead to the same message;
    // which one it was can be read in the log.
    if (!prepareDownloadFolder(err) || !GetUpdateList(archivState, hd, answer, err)) {
        show(GetString(107, QStringLiteral("Die ")) + stream(hd, 108) +
                 GetString(110, QStringLiteral("Updateliste konnte nicht geladen werden.")) +
                 QStringLiteral("\n\n") + online,
             MessageService::Icon::Critical);
        // Only the DVD pass resets the result. A failing or empty HD pass must not erase that DVD
        // updates were installed.
        if (!hd)
            m_installed = false;
        return false;
    }
    if (hd) {
        const QString from = GetString(111, QStringLiteral("DVD-Updates"));
        const QString to = GetString(112, QStringLiteral("HD-Updates"));
        lblDownloads->setText(lblDownloads->text().replace(from, to));
        lblInstallation->setText(lblInstallation->text().replace(from, to));
        Services::events().processEvents();
    }
    fraStatusMain->hide();

    QDomDocument doc;
    // A reply can be well-formed XML and still be something else, so the root element is checked
    // as well.
    if (!XmlGuard::setContent(doc, answer) ||
        doc.documentElement().tagName() != QLatin1String("Updates")) {
        show(GetString(114, QStringLiteral("Die ")) + stream(hd, 115) +
                 GetString(117, QStringLiteral("Updateliste konnte nicht gelesen werden.")) +
                 QStringLiteral("\n\n") +
                 GetString(118, QStringLiteral("Stellen Sie sicher, das Sie online sind und "
                                               "starten Sie das Update erneut.")),
             MessageService::Icon::Critical);
        if (!hd)
            m_installed = false;
        return false;
    }
    QList<Update> updates;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        // Child elements are taken whatever their name. A missing URL or version yields an empty
        // string here, and GetUpdate() rejects an empty version when its turn comes.
        updates << Update{e.firstChildElement(QStringLiteral("UpdateURL")).text().trimmed(),
                          e.firstChildElement(QStringLiteral("UpdateVersion")).text().trimmed()};
    }
    const int n = int(updates.size());
    if (n == 0) {
        show(GetString(119, QStringLiteral("Es sind aktuell keine neuen ")) + stream(hd, 120) +
                 GetString(122, QStringLiteral("Updates für das DVD-Archiv verfügbar.")),
             MessageService::Icon::Information);
        if (!hd)
            m_installed = false;
        // Nothing new is not a failure: true lets the HD pass follow.
        return true;
    }

    // Downloads.
    bool failed = false;
    prgDownloads->setMaximum(n);
    lblDownloadStatus->setText(QStringLiteral("0") + GetString(123, QStringLiteral(" von ")) +
                               QString::number(n));
    lblDownloadStatus->show();
    int downloaded = 0;
    for (const Update &update : updates) {
        if (m_cancel) {
            // The request is used up here and the button is enabled again, because the packages
            // already loaded are still installed and that can be cancelled separately. With five
            // updates and a cancel during the third, the third is completed and three go on to
            // installation.
            m_cancel = false;
            cmdAbbrechen->setEnabled(true);
            break;
        }
        // The bar's value doubles as the counter and is raised before the download, so the first
        // of three packages shows "1 von 3" while it loads.
        prgDownloads->setValue(prgDownloads->value() + 1);
        lblDownloadStatus->setText(QString::number(prgDownloads->value()) +
                                   GetString(123, QStringLiteral(" von ")) +
                                   QString::number(prgDownloads->maximum()));
        err.clear();
        if (!GetUpdate(update, hd, err)) {
            failed = true;
            show(GetString(124, QStringLiteral("Es ist ein Fehler beim Laden eines der ")) +
                     stream(hd, 125) + GetString(127, QStringLiteral("Updates aufgetreten.")) +
                     QStringLiteral("\n\n") +
                     GetString(128, QStringLiteral("Der Download der Updates wird abgebrochen.")) +
                     QLatin1Char('\n') +
                     GetString(129, QStringLiteral("Bereits geladene Updates werden nun "
                                                   "installiert.")),
                 MessageService::Icon::Critical);
            // Stopping at the first failure keeps the loaded packages a gapless start of the list.
            // If the third of five fails, downloaded is 2 and exactly updates[0] and updates[1]
            // are installed below.
            break;
        }
        ++downloaded;
    }

    // Installations, in list order.
    prgInstallation->setMaximum(downloaded);
    lblInstallationsStatus->setText(GetString(130, QStringLiteral("0 von ")) +
                                    QString::number(downloaded));
    lblInstallationsStatus->show();
    int installed = 0;
    for (int i = 0; i < downloaded; ++i) {
        if (m_cancel) {
            m_cancel = false;
            break;
        }
        prgInstallation->setValue(prgInstallation->value() + 1);
        lblInstallationsStatus->setText(QString::number(prgInstallation->value()) +
                                        GetString(131, QStringLiteral(" von ")) +
                                        QString::number(prgInstallation->maximum()));
        err.clear();
        if (!UnzipUpdate(updates[i].version, hd, err)) {
            failed = true;
            show(GetString(132, QStringLiteral("Es ist ein Fehler beim Verarbeiten eines der ")) +
                     stream(hd, 133) + GetString(135, QStringLiteral("Updates aufgetreten.")) +
                     QStringLiteral("\n\n") +
                     GetString(136, QStringLiteral("Die Installation der Updates wird "
                                                   "abgebrochen.")),
                 MessageService::Icon::Critical);
            // Later packages are not tried after a failure, so none is installed without its
            // predecessors in the list.
            break;
        }
        // The receiver reports back through this variable, so it must be connected directly and
        // run before emit returns. It starts as false: with no receiver, or one that does not set
        // it, the package counts as failed.
        bool success = false;
        emit InstallUpdate(updates[i].version, hd, success);
        if (!success) {
            failed = true;
            show(GetString(137, QStringLiteral("Es ist ein Fehler beim Installieren eines der ")) +
                     stream(hd, 138) + GetString(140, QStringLiteral("Updates aufgetreten.")) +
                     QStringLiteral("\n\n") +
                     GetString(141, QStringLiteral("Die Installation der Updates wird "
                                                   "abgebrochen.")),
                 MessageService::Icon::Critical);
            break;
        }
        ++installed;
    }

    // The closing message names the count when something went wrong, so it
    // never reports success for updates that were not installed.
    const QString next =
        (!hd && isGerman())
            ? GetString(146, QStringLiteral("Es wird nun nach verfügbaren HD-Updates gesucht."))
            : GetString(147, QStringLiteral("Die DVD-Archiv - Ansicht wird nun aktualisiert."));
    // The total is the number of updates offered, not of those loaded: if the third of five fails
    // to load and the first two install, the message says 2 of 5.
    if (failed) {
        show(GetString(40010, QStringLiteral("Es wurden %1 von %2 ")).arg(installed).arg(n) +
                 stream(hd, 143) + GetString(40011, QStringLiteral("Updates installiert.")) +
                 QStringLiteral("\n\n") + next,
             MessageService::Icon::Information);
    } else {
        show(GetString(142, QStringLiteral("Die ")) + stream(hd, 143) +
                 GetString(145, QStringLiteral("Updates wurden erfolgreich installiert.")) +
                 QStringLiteral("\n\n") + next,
             MessageService::Icon::Information);
    }

    m_installed = true;
    cmdAbbrechen->setEnabled(false);
    // True for the last pass only: HD with a German database, otherwise the single DVD pass.
    if (hd || !isGerman())
        cmdFertigstellen->setEnabled(true);
    return true;
}

void frmDVDArchivUpdate::closeEvent(QCloseEvent *event)
{
    // Only the window's own code closes it.
    if (!m_unloadByCode) {
        // Ignoring the event keeps the dialog open and exec() running, for instance on Alt+F4
        // during a download. The user stops the work with the cancel button instead.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmDVDArchivUpdate::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppWindows::openHelpPage(HelpPage, objectName());
        event->accept();
        return;
    }
    // Esc would close the dialog behind the program's back.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handler would call reject() for this key and hide the window while a pass
        // is still running, so the key is consumed here and not passed on.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
