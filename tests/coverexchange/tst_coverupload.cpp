// The cover upload against Debian's vsftpd, started here on 127.0.0.1 with
// a private configuration that lets anonymous users store new files (and
// refuses to overwrite them), and the usage notice against a fake server.
#include "controls/ctlorvane.h"
#include "coverexchange/frmupload.h"
#include "mirelleworld.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <unistd.h>

// One vsftpd serves the whole run, while each test function gets its own MirelleWorld and dialog.
// Stored files stay in the server's folders from one test to the next, and the server refuses to
// overwrite, so every test that uploads needs a title no other test has used.
class TestCoverUpload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void storesUnderTheCategoryFolder();
    void secondUploadIsRefused();
    void titleCannotLeaveItsFolder();
    void closedPort();
    void unknownReply();
    void failingNoticeStillSucceeds();
    void emptyTitle();
    void cancelDeletesTheFile();
    void presets_data();
    void presets();
    void titleWithoutAServiceName();

private:
    // The file lies in the current world's folder, so this works only between init() and
    // cleanup().
    QString writeCover(const QByteArray &bytes = MirelleWorld::png(Qt::red));
    frmUpload *openDialog(const QString &file, const QString &title, bool kill = true);

    // Declared before the process on purpose: members are destroyed in reverse order, so the
    // server object goes before the folder it works in is removed.
    QTemporaryDir m_ftpDir;
    QProcess m_vsftpd;
    quint16 m_port = 0;
    MirelleWorld *m_world = nullptr;
    // Owned by the fixture. A test that deletes it early must set it to null, or cleanup() would
    // delete it a second time.
    frmUpload *m_dialog = nullptr;
};

// Port 0 lets the system pick an unused port. The probe stops listening when it goes out of scope,
// so the returned number has no listener at that moment. That serves both to place vsftpd and, in
// closedPort() and failingNoticeStillSucceeds(), to get an address that refuses connections.
static quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void TestCoverUpload::initTestCase()
{
    // With a folder list given, only these two folders are searched and not PATH, which for
    // ordinary users often lacks the sbin folders.
    const QString vsftpd =
        QStandardPaths::findExecutable(QStringLiteral("vsftpd"), {"/usr/sbin", "/sbin"});
    QVERIFY2(!vsftpd.isEmpty(), "vsftpd is not installed (scripts/deps.sh installs it)");
    // The server's users walk into these folders; the root of the
    // anonymous area must not be writable, the category folders must.
    const QString root = m_ftpDir.filePath(QStringLiteral("root"));
    const QString empty = m_ftpDir.filePath(QStringLiteral("empty"));
    // mkpath creates the parents too, so root and upload exist after this. All folders must be
    // made before the modes below take the write permission from root and upload.
    QVERIFY(QDir().mkpath(root + QStringLiteral("/upload/dvd")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/upload/audio")));
    QVERIFY(QDir().mkpath(empty));
    const auto mode = [](const QString &path, QFile::Permissions p) {
        QVERIFY(QFile::setPermissions(path, p));
    };
    // This is mode 0555, and rwx below is 0777. The rights for others matter because a server
    // started as root handles anonymous sessions under another account.
    const QFile::Permissions rx = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QFile::Permissions rwx = rx | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // The temporary folder starts out open to its owner only. Mode 0755 lets the server's user
    // pass through, and the owner keeps the right to create the configuration and the log here.
    mode(m_ftpDir.path(), rx | QFile::WriteOwner);
    mode(empty, rx);
    mode(root + QStringLiteral("/upload"), rx);
    mode(root + QStringLiteral("/upload/dvd"), rwx);
    mode(root + QStringLiteral("/upload/audio"), rwx);
    mode(root, rx);

    m_port = freePort();
    // write_enable and anon_upload_enable together allow new files, while
    // anon_other_write_enable=NO rules out overwriting, deleting and renaming, which
    // secondUploadIsRefused() relies on. The umask 022 turns 0666 into 0644, so the test can read
    // a stored file even if another user owns it. With background=NO the server remains the
    // process that m_vsftpd started and can end.
    QStringList conf{"listen=YES",
                     "listen_ipv6=NO",
                     "listen_address=127.0.0.1",
                     QStringLiteral("listen_port=%1").arg(m_port),
                     "background=NO",
                     "anonymous_enable=YES",
                     "local_enable=NO",
                     "write_enable=YES",
                     "anon_upload_enable=YES",
                     "anon_mkdir_write_enable=NO",
                     "anon_other_write_enable=NO",
                     "anon_root=" + root,
                     "no_anon_password=YES",
                     "anon_umask=022",
                     "secure_chroot_dir=" + empty,
                     "seccomp_sandbox=NO",
                     "pasv_enable=YES",
                     "pasv_address=127.0.0.1",
                     "connect_from_port_20=NO",
                     "xferlog_enable=NO",
                     "syslog_enable=NO",
                     "vsftpd_log_file=" + m_ftpDir.filePath(QStringLiteral("vsftpd.log"))};
    // Without root rights vsftpd cannot switch to another user, so it has to stay with the one
    // that launched it.
    if (geteuid() != 0)
        conf << QStringLiteral("run_as_launching_user=YES");
    QFile file(m_ftpDir.filePath(QStringLiteral("vsftpd.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(conf.join(QLatin1Char('\n')).toUtf8() + '\n');
    // Closing flushes the text to disk, and the server reads the file as soon as it starts.
    file.close();
    // Error output joins normal output, so readAll() in the last check shows why the server did
    // not come up.
    m_vsftpd.setProcessChannelMode(QProcess::MergedChannels);
    m_vsftpd.start(vsftpd, {file.fileName()});
    QVERIFY(m_vsftpd.waitForStarted());
    bool up = false;
    // Up to 20 s for the server to listen, however busy the machine.
    for (int i = 0; i < 100 && !up; ++i) {
        // Each round takes a new socket. A refused connection fails at once and costs only the 100
        // ms pause, one that hangs costs 100 ms more, so 100 rounds last between about 10 and 20
        // seconds.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        up = probe.waitForConnected(100);
        if (!up)
            QTest::qWait(100);
    }
    QVERIFY2(up, m_vsftpd.readAll().constData());
}

void TestCoverUpload::cleanupTestCase()
{
    // The wait gives the server up to three seconds to end before the members, and with them its
    // folder, are destroyed.
    m_vsftpd.terminate();
    m_vsftpd.waitForFinished(3000);
}

void TestCoverUpload::init()
{
    m_world = new MirelleWorld;
    m_world->server.on("/Services/OnlineRequest.aspx", FakeHttpServer::text("OK"));
    // The setting holds host and port in one string. Tests that need another server overwrite it
    // before they open the dialog.
    CoverServices::setSetting(CoverServices::FtpHostKey,
                              QStringLiteral("127.0.0.1:%1").arg(m_port));
    CoverServices::setSetting(CoverServices::SupportMailKey,
                              QStringLiteral("support@example.test"));
}

void TestCoverUpload::cleanup()
{
    // The dialog goes first, while the world it was working with still exists. Deleting null is
    // harmless for tests that never opened one.
    delete m_dialog;
    m_dialog = nullptr;
    delete m_world;
    m_world = nullptr;
}

QString TestCoverUpload::writeCover(const QByteArray &bytes)
{
    // The path is the same on every call, so a second call within a test replaces the first
    // picture.
    const QString path = m_world->path(QStringLiteral("tmpCover.jpg"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

frmUpload *TestCoverUpload::openDialog(const QString &file, const QString &title, bool kill)
{
    // The pointer is simply replaced, so an earlier dialog must be deleted before the next call.
    // The values are set before SetDefaultValues(), which brings them into the controls, as
    // presets() checks. show() does not block, so the test goes on and presses the buttons itself.
    m_dialog = new frmUpload;
    m_dialog->setFileName(file);
    m_dialog->setKillAfterUpload(kill);
    m_dialog->setCoverTyp(QStringLiteral("DVD"));
    m_dialog->setCoverKategorie(QStringLiteral("Video"));
    m_dialog->setCoverUploadName(title);
    m_dialog->setUserID(QStringLiteral("USER-1"));
    m_dialog->SetDefaultValues();
    m_dialog->setTimeoutSeconds(10);
    m_dialog->show();
    return m_dialog;
}

void TestCoverUpload::storesUnderTheCategoryFolder()
{
    const QByteArray picture = MirelleWorld::png(Qt::red);
    const QString file = writeCover(picture);
    openDialog(file, QStringLiteral("Der Film - Teil 2_Front"));
    QCOMPARE(m_dialog->cboKategorie->currentText(), QStringLiteral("DVD"));
    QVERIFY(m_dialog->windowTitle().endsWith(QStringLiteral("Covertausch")));
    // The call returns only when the upload is over, so the checks can follow directly.
    m_dialog->cmdSenden_Click();
    QVERIFY2(m_world->messages->shown.isEmpty(), qPrintable(m_world->shownTexts().join('|')));
    // The type DVD leads to the folder dvd. Each space in the title becomes an underscore, hyphen
    // and underscore stay, and .jpg is appended.
    QCOMPARE(m_dialog->lastRemotePath(), QStringLiteral("/upload/dvd/Der_Film_-_Teil_2_Front.jpg"));
    QFile stored(m_ftpDir.filePath(QStringLiteral("root/upload/dvd/Der_Film_-_Teil_2_Front.jpg")));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    // Comparing every byte would also reveal a text mode transfer that changes line ends.
    QCOMPARE(stored.readAll(), picture);
    QVERIFY(m_dialog->uploaded());
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(!QFile::exists(file)); // deleted on close
    const auto notices = m_world->server.requestsTo("/Services/OnlineRequest.aspx");
    QCOMPARE(notices.size(), 1);
    // The keyword is the title as typed, with spaces as %20, and not the file name with its
    // underscores.
    QCOMPARE(notices[0].query(),
             QByteArray("ID=USER-1&Version=25&Mode=Inform&ModeDetail=Upload&Module=Mirelle"
                        "&Keyword=Der%20Film%20-%20Teil%202_Front"));
}

void TestCoverUpload::secondUploadIsRefused()
{
    openDialog(writeCover(), QStringLiteral("Zweimal"));
    m_dialog->cmdSenden_Click();
    QVERIFY(m_dialog->uploaded());
    delete m_dialog;
    m_dialog = nullptr;

    // The same title gives the same remote name, which the first upload has already taken.
    openDialog(writeCover(MirelleWorld::png(Qt::blue)), QStringLiteral("Zweimal"));
    m_dialog->cmdSenden_Click();
    QCOMPARE(m_world->shownTexts(),
             QStringList(QStringLiteral(
                 "Zugriff verweigert. Evtl. ist schon eine Datei mit dem selben Namen "
                 "vorhanden.")));
    QCOMPARE(m_world->messages->shown[0].icon, MessageService::Icon::Critical);
    QVERIFY(!m_dialog->uploaded());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_dialog->cmdSenden->isEnabled());
    // The one request comes from the first upload; the refused one must not send a notice.
    QCOMPARE(m_world->server.requestsTo("/Services/OnlineRequest.aspx").size(), 1);

    // A changed title goes through.
    m_dialog->txtCovertitel->setText(QStringLiteral("Zweimal - Neu"));
    // The same dialog sends again, so the refusal must have left both the local file and the
    // button usable.
    m_dialog->cmdSenden_Click();
    QVERIFY(m_dialog->uploaded());
}

void TestCoverUpload::titleCannotLeaveItsFolder()
{
    // Dots and slashes each become an underscore, so the six characters before the x give six
    // underscores. Taken literally, the path would climb from /upload/audio to the root, which is
    // why the last check looks for stray files there.
    openDialog(writeCover(), QStringLiteral("../../x"));
    m_dialog->cboKategorie->setCurrentText(QStringLiteral("Audio"));
    m_dialog->cmdSenden_Click();
    QVERIFY(m_dialog->uploaded());
    QCOMPARE(m_dialog->lastRemotePath(), QStringLiteral("/upload/audio/______x.jpg"));
    QVERIFY(QFile::exists(m_ftpDir.filePath(QStringLiteral("root/upload/audio/______x.jpg"))));
    QCOMPARE(QDir(m_ftpDir.filePath(QStringLiteral("root"))).entryList(QDir::Files), QStringList());
}

void TestCoverUpload::closedPort()
{
    CoverServices::setSetting(CoverServices::FtpHostKey,
                              QStringLiteral("127.0.0.1:%1").arg(freePort()));
    openDialog(writeCover(), QStringLiteral("Nirgends"));
    m_dialog->cmdSenden_Click();
    QCOMPARE(m_world->shownTexts(),
             QStringList(QStringLiteral(
                 "Es scheint keine Verbindung zum Internet zu bestehen.\nBitte prüfen Sie, "
                 "ob Sie online sind, und versuchen Sie es erneut.")));
    QVERIFY(!m_dialog->uploaded());
    QVERIFY(m_dialog->cmdSenden->isEnabled());
    QVERIFY(m_world->logText().contains(QStringLiteral("objStatus_StartUpload")));
}

void TestCoverUpload::unknownReply()
{
    // A server that is no FTP server answers something else.
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    connect(&other, &QTcpServer::newConnection, this, [&other] {
        QTcpSocket *s = other.nextPendingConnection();
        // An FTP client expects a three-digit reply code at the start of the greeting, which this
        // line does not have.
        s->write("HTTP/1.0 400 Bad Request\r\n\r\n");
        // Pending bytes are still sent before the socket closes. The socket is a child of the
        // server object and is freed with it.
        s->disconnectFromHost();
    });
    CoverServices::setSetting(CoverServices::FtpHostKey,
                              QStringLiteral("127.0.0.1:%1").arg(other.serverPort()));
    // The events of the waiting server run while the upload lets events run.
    Services::setEvents(new QtEventPump);
    // The world's own pump is no longer the installed one, so its pointer is cleared.
    m_world->events = nullptr;
    m_world->messages->shown.clear();
    openDialog(writeCover(), QStringLiteral("Woanders"));
    m_dialog->setTimeoutSeconds(3);
    m_dialog->cmdSenden_Click();
    QCOMPARE(
        m_world->shownTexts(),
        QStringList(QStringLiteral(
            "Unbekannter Responseheader.\nBitte überprüfen Sie Ihre Internetverbindung. "
            "Möglicherweise blockiert eine Firewall (lokal oder auf einem Router) den FTP-Port "
            "21.\nAnderenfalls verständigen Sie bitte support@example.test")));
    QVERIFY(!m_dialog->uploaded());
}

void TestCoverUpload::failingNoticeStillSucceeds()
{
    // Only the notice goes to this closed port; the FTP setting still points to the running
    // server. The upload must count as done and the window close without a message.
    ServiceAddress::setBaseAddress(QStringLiteral("http://127.0.0.1:%1/").arg(freePort()));
    openDialog(writeCover(), QStringLiteral("Ohne Meldung"));
    m_dialog->cmdSenden_Click();
    QVERIFY(m_dialog->uploaded());
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(m_world->messages->shown.isEmpty());
}

void TestCoverUpload::emptyTitle()
{
    openDialog(writeCover(), QString());
    m_dialog->cmdSenden_Click();
    QCOMPARE(m_world->shownTexts(),
             QStringList(QStringLiteral("Sie haben noch keinen Covertitel eingegeben.")));
    QVERIFY(m_dialog->isVisible());
}

void TestCoverUpload::cancelDeletesTheFile()
{
    const QString file = writeCover();
    openDialog(file, QStringLiteral("Abgebrochen"));
    m_dialog->cmdAbbrechen->click();
    QVERIFY(!QFile::exists(file));
    delete m_dialog;
    m_dialog = nullptr;

    const QString kept = writeCover();
    // The last argument switches off deletion, so the file must outlive the cancelled dialog.
    openDialog(kept, QStringLiteral("Abgebrochen"), false);
    m_dialog->cmdAbbrechen->click();
    QVERIFY(QFile::exists(kept));
}

void TestCoverUpload::presets_data()
{
    QTest::addColumn<QString>("kategorie");
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QString>("entry");
    QTest::newRow("Video CD") << "Video"
                              << "CD"
                              << "Video-CD";
    QTest::newRow("PS2") << "PS2"
                         << ""
                         << "PlayStation 2";
    // The category is compared with its case: "Video" with DVD selects "DVD" in openDialog(),
    // while "video" ends at "Audio".
    QTest::newRow("video in lower case") << "video"
                                         << "DVD"
                                         << "Audio";
}

void TestCoverUpload::presets()
{
    QFETCH(QString, kategorie);
    QFETCH(QString, typ);
    QFETCH(QString, entry);
    frmUpload dialog;
    dialog.setCoverKategorie(kategorie);
    dialog.setCoverTyp(typ);
    dialog.setCoverUploadName(QStringLiteral("Titel"));
    dialog.SetDefaultValues();
    QCOMPARE(dialog.cboKategorie->currentText(), entry);
    // The number of entries must not depend on the preset.
    QCOMPARE(dialog.cboKategorie->count(), 9);
    QCOMPARE(dialog.txtCovertitel->text(), QStringLiteral("Titel"));
}

// Where the settings give the exchange no name, caption and header say what
// the window is instead of ending in "@".
void TestCoverUpload::titleWithoutAServiceName()
{
    // The name must be cleared before the dialog is made and fills its caption.
    CoverServices::setSetting(CoverServices::ExchangeNameKey, QString());
    openDialog(writeCover(), QStringLiteral("Ohne Namen"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Coverupload"));
    QCOMPARE(m_dialog->ctlOrvane->FormTitle(), QStringLiteral("Coverupload"));
}

// The macro supplies a main() with the application object that widgets need. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCoverUpload)
#include "tst_coverupload.moc"
