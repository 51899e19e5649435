/*
 * Runs the dialog that sends one picture file by FTP and tells the user how it went. The host
 * stores its values through the setters, SetDefaultValues builds the controls and fills them, and
 * cmdSenden_Click opens a modal status window whose StartUpload signal starts the transfer. The
 * transfer reports back through m_done alone, which decides whether the dialog closes as accepted
 * or stays open for another try. When the dialog ends, the picture file is deleted if the host set
 * the kill flag.
 */
#include "coverexchange/frmupload.h"

#include "controls/ctlorvane.h"
#include "coverexchange/coverservices.h"
#include "coverexchange/ftpupload.h"
#include "coverexchange/mirellelocal.h"
#include "coverexchange/mirellestatus.h"
#include "errlog/krondel.h"
#include "platform/services.h"
#include "shared/apphelp.h"
#include "shared/httpclient.h"
#include "shared/serviceaddress.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Icon = MessageService::Icon;

namespace {
// Built from the failure kind, the HTTP status and the time-out flag alone; the requested address,
// which is made with the user ID, is not passed on to the log text.
QString safeText(const HttpClient::Result &r)
{
    return CoverServices::failureText(int(r.failure), r.httpStatus, r.timedOut);
}

// The component's own support address, else the error log's.
QString supportAddress()
{
    const QString own = CoverServices::setting(CoverServices::SupportMailKey);
    return own.isEmpty() ? Krondel::supportAddress() : own;
}

const QString Module = QStringLiteral("frmUpload");
} // namespace

frmUpload::frmUpload(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUpload"));
}

frmUpload::~frmUpload()
{
    // Covers a dialog that is destroyed without passing through done(). Once m_closed is set the
    // file has been dealt with, and a new file the host may have stored under the same name must
    // not be removed.
    if (!m_closed && m_kill && !m_fileName.isEmpty() && QFileInfo(m_fileName).isFile())
        QFile::remove(m_fileName);
}

void frmUpload::ensureLoaded()
{
    // Both SetDefaultValues and cmdSenden_Click come here, in either order, so the controls are
    // built by whichever is first and kept after that.
    if (m_loaded)
        return;
    m_loaded = true;
    setWindowTitle(QStringLiteral("Coverupload @ $Mirelle"));
    auto *main = new QVBoxLayout(this);
    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormLogo32Px(MirelleLocal::picture(MirelleLocal::Picture::Upload));
    ctlOrvane->setFormTitle(QStringLiteral("Coverupload @ $Mirelle"));
    ctlOrvane->setFormDescription(
        QStringLiteral("Cover-Upload ermöglicht, fehlende Cover an Mirelle zu übermitteln."));
    main->addWidget(ctlOrvane);
    fraUploadkriterien = new QGroupBox(QStringLiteral("Uploadkriterien:"), this);
    fraUploadkriterien->setObjectName(QStringLiteral("fraUploadkriterien"));
    auto *grid = new QGridLayout(fraUploadkriterien);
    auto *lblKategorie = new QLabel(QStringLiteral("Kategorie wählen:"), fraUploadkriterien);
    lblKategorie->setObjectName(QStringLiteral("lblKategorie"));
    cboKategorie = new QComboBox(fraUploadkriterien);
    cboKategorie->setObjectName(QStringLiteral("cboKategorie"));
    auto *lblCovertitel = new QLabel(QStringLiteral("Covertitel:"), fraUploadkriterien);
    lblCovertitel->setObjectName(QStringLiteral("lblCovertitel"));
    txtCovertitel = new QLineEdit(fraUploadkriterien);
    txtCovertitel->setObjectName(QStringLiteral("txtCovertitel"));
    txtCovertitel->setToolTip(QStringLiteral("Der Name sollte vollständig, aussagekräftig und "
                                             "korrekt geschrieben sein. Untertitel bitte "
                                             "mit einem Minus-Zeichen abtrennen."));
    txtCovertitel->setMinimumWidth(320);
    lblKategorie->setBuddy(cboKategorie);
    lblCovertitel->setBuddy(txtCovertitel);
    grid->addWidget(lblKategorie, 0, 0);
    grid->addWidget(cboKategorie, 0, 1);
    grid->addWidget(lblCovertitel, 1, 0);
    grid->addWidget(txtCovertitel, 1, 1);
    grid->setColumnStretch(1, 1);
    main->addWidget(fraUploadkriterien);
    auto *buttons = new QHBoxLayout;
    cmdSenden = new QPushButton(QStringLiteral("&Senden"), this);
    cmdSenden->setObjectName(QStringLiteral("cmdSenden"));
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    // Push buttons in a QDialog are auto-default by default; with that off for both, Enter in the
    // title field neither sends nor cancels.
    cmdSenden->setAutoDefault(false);
    cmdAbbrechen->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(cmdSenden);
    buttons->addWidget(cmdAbbrechen);
    main->addLayout(buttons);
    connect(cmdSenden, &QPushButton::clicked, this, [this] { cmdSenden_Click(); });
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    // The loader gets the finished form under its object name, so this has to follow the building
    // and naming of the controls. The placeholder $Mirelle is replaced afterwards because that
    // step works on whatever titles are set by then.
    MirelleLocal::load(this);
    // Added after the loader has run, so the entries stay as uploadCategories() returns them. The
    // upload later derives the folder code from the text of the chosen entry.
    cboKategorie->addItems(CoverServices::uploadCategories());
    cboKategorie->setCurrentIndex(0);
    const QString name = CoverServices::serviceName(CoverServices::Service::Exchange);
    // Without a name in the settings, "… @ " with nothing after it would
    // say nothing.
    const QString unnamed = MirelleLocal::text(39, QStringLiteral("Coverupload"));
    // With a service name "Covers", the title "Coverupload @ $Mirelle" becomes "Coverupload @
    // Covers".
    setWindowTitle(name.isEmpty() ? unnamed
                                  : windowTitle().replace(QStringLiteral("$Mirelle"), name));
    ctlOrvane->setFormTitle(name.isEmpty()
                                ? unnamed
                                : ctlOrvane->FormTitle().replace(QStringLiteral("$Mirelle"), name));
}

void frmUpload::SetDefaultValues()
{
    ensureLoaded();
    txtCovertitel->setText(m_uploadName);
    // An empty preselection, or one that is not in the list, gives -1 and leaves the current
    // choice alone; on a freshly built form that is the first category.
    const QString entry = CoverServices::uploadPreselection(m_coverKategorie, m_coverTyp);
    const int i = entry.isEmpty() ? -1 : cboKategorie->findText(entry);
    if (i >= 0)
        cboKategorie->setCurrentIndex(i);
}

bool frmUpload::event(QEvent *event)
{
    // The window can be activated before ensureLoaded has run, when the title field is still null.
    // Later activations select the whole title, so that typing replaces it.
    if (event->type() == QEvent::WindowActivate && txtCovertitel) {
        txtCovertitel->setFocus();
        txtCovertitel->selectAll();
    }
    return QDialog::event(event);
}

void frmUpload::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Cover-Upload.html"), Module, QStringLiteral("Form_KeyUp"),
                          this);
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmUpload::cmdSenden_Click()
{
    // This method is public, so it can run before SetDefaultValues; the title field would then be
    // null.
    ensureLoaded();
    if (txtCovertitel->text().isEmpty()) {
        MirelleLocal::message(
            this,
            MirelleLocal::text(15, QStringLiteral("Sie haben noch keinen Covertitel eingegeben.")),
            Icon::Information);
        txtCovertitel->setFocus();
        return;
    }
    // Window events are still handled while the transfer runs, so the button stays locked until
    // the attempt has ended.
    cmdSenden->setEnabled(false);
    // Cleared for each attempt, so that the test below sees the outcome of this one only.
    m_done = false;
    {
        // The inner block destroys the status window, and its connection with it, before the
        // dialog is closed or unlocked. The signal is connected before InitUpload and showModal so
        // that it cannot be missed.
        MirelleStatus status(this);
        connect(&status, &MirelleStatus::StartUpload, this, &frmUpload::objStatus_StartUpload);
        status.setStatusText(MirelleLocal::text(16, QStringLiteral("Cover wird gesendet . . .")));
        status.InitUpload();
        status.showModal();
    }
    if (m_done) {
        accept();
        return;
    }
    cmdSenden->setEnabled(true);
}

void frmUpload::objStatus_StartUpload()
{
    // With the code "dvd" and the remote name "Name.jpg" the path becomes "/upload/dvd/Name.jpg".
    // It is kept unencoded here, since send() encodes each segment itself.
    const QString code = CoverServices::uploadCode(cboKategorie->currentText());
    m_lastRemote = QStringLiteral("/upload/") + code + QLatin1Char('/') +
                   CoverServices::remoteName(txtCovertitel->text(), m_fileName);
    const FtpUpload::Result result = FtpUpload::send(
        CoverServices::setting(CoverServices::FtpHostKey), m_lastRemote, m_fileName, m_timeout, [] {
            // send() blocks this thread, so the windows are only repainted and served from this
            // callback. It returns true each time and thus never aborts the transfer.
            Services::events().processEvents();
            return true;
        });
    if (!result.ok) {
        MirelleLocal::log(35764, result.errorText, Module, QStringLiteral("Sub"),
                          QStringLiteral("objStatus_StartUpload"));
        // 550 and 553 are FTP replies for a refused file action. They are tested before the
        // connection flag, so a refusal by the server is told as such.
        if (result.replyCode == 550 || result.replyCode == 553) {
            MirelleLocal::message(
                this,
                MirelleLocal::text(19, QStringLiteral("Zugriff verweigert. Evtl. ist schon eine "
                                                      "Datei mit dem selben Namen vorhanden.")),
                Icon::Critical);
        } else if (result.couldNotConnect) {
            // A time-out also lands here, even in the middle of a transfer, because send() counts
            // it as couldNotConnect.
            MirelleLocal::message(
                this,
                MirelleLocal::text(
                    17, QStringLiteral("Es scheint keine Verbindung zum Internet zu bestehen.")) +
                    QLatin1Char('\n') +
                    MirelleLocal::text(18,
                                       QStringLiteral("Bitte prüfen Sie, ob Sie online sind, und "
                                                      "versuchen Sie es erneut.")),
                Icon::Information);
        } else {
            // Takes the remaining failures, including those where send() gives up before
            // connecting, such as an unset server or an unreadable local file. The log entry
            // written above holds the actual cause.
            MirelleLocal::message(
                this,
                MirelleLocal::text(20, QStringLiteral("Unbekannter Responseheader.")) +
                    QLatin1Char('\n') +
                    MirelleLocal::text(
                        21, QStringLiteral("Bitte überprüfen Sie Ihre Internetverbindung. "
                                           "Möglicherweise blockiert eine Firewall (lokal oder "
                                           "auf einem Router) den FTP-Port 21.")) +
                    QLatin1Char('\n') +
                    MirelleLocal::text(22, QStringLiteral("Anderenfalls verständigen Sie bitte ")) +
                    supportAddress(),
                Icon::Critical);
        }
        // m_done is still false here, so cmdSenden_Click unlocks the button and the user can try
        // again with another title.
        return;
    }
    // The picture is stored: a notice that fails changes nothing of that.
    m_done = true;
    const QString address = ServiceAddress::usageNotice(ServiceAddress::Notice::MirelleUpload,
                                                        m_userId, QString(), m_uploadName);
    // An empty address means that no notice is sent. A failed notice is only logged and the user
    // sees no message, since the upload itself has succeeded.
    if (!address.isEmpty()) {
        HttpClient http(nullptr, this);
        const HttpClient::Result notice = http.get(QUrl(address));
        if (!notice.ok())
            MirelleLocal::log(35761, safeText(notice), Module, QStringLiteral("Sub"),
                              QStringLiteral("objStatus_StartUpload"));
    }
    Services::events().processEvents();
}

void frmUpload::done(int result)
{
    // Accepting, cancelling and closing the visible window all pass through here, so the picture
    // is deleted after a cancel too, not only after an upload. The flag limits this to the first
    // call.
    if (!m_closed) {
        m_closed = true;
        if (m_kill && !m_fileName.isEmpty() && QFileInfo(m_fileName).isFile())
            QFile::remove(m_fileName);
    }
    // The base call emits finished(), so the file is already gone when the host reacts to that
    // signal.
    QDialog::done(result);
}
