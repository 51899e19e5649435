/*
 * Drives the main window through its start and its menu commands with the real online parts
 * registered, while the service, the user and the message boxes are fakes. Each test prepares the
 * world and the service address, loads frmTavlin, and then reads the windows that opened, the
 * requests that arrived and the messages that were shown. Modal windows block the calling code, so
 * a timer started beforehand handles them from inside their own event loop and notes their names.
 */
#include "app/mainwindowfakes.h"
#include "onlinefixture.h"

#include "app/frmtavlin.h"
#include "app/onlineparts.h"
#include "online/frmbugreport.h"
#include "online/frmupdatecenter.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QApplication>
#include <QTimer>

// The main window with the real online parts: the first start's daily
// contact asks the (fake) service and shows the update centre only when
// there is something to have.
class TestOnlineMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void firstStartShowsUpdateCentreOnlyWithAnUpdate_data();
    void firstStartShowsUpdateCentreOnlyWithAnUpdate();
    void updateCentreThatCannotBeReachedTellsOnlyTheUser();
    void bugReportFromTheHelpMenu();
    void commandsWithoutServiceAddressExplainAndSendNothing_data();
    void commandsWithoutServiceAddressExplainAndSendNothing();
};

void TestOnlineMainWindow::firstStartShowsUpdateCentreOnlyWithAnUpdate_data()
{
    // The column types must match the fetched types exactly, hence the explicit QByteArray around
    // each value.
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("patches");
    QTest::addColumn<bool>("shown");
    QTest::newRow("newer version") << QByteArray("2.6") << QByteArray("<UpdatesPatches/>") << true;
    QTest::newRow("a patch")
        << QByteArray("2.5")
        << QByteArray("<UpdatesPatches><P><PatchName>P</PatchName><PatchInfo>i</PatchInfo>"
                      "<PatchLink>http://x/P.exe</PatchLink></P></UpdatesPatches>")
        << true;
    QTest::newRow("nothing new") << QByteArray("2.5") << QByteArray("<UpdatesPatches/>") << false;
    // A lone "<" is not well-formed XML and the patch answer is empty; the start must get through
    // this as if there were nothing new.
    QTest::newRow("service answers nonsense") << QByteArray("<") << QByteArray() << false;
}

void TestOnlineMainWindow::firstStartShowsUpdateCentreOnlyWithAnUpdate()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, patches);
    QFETCH(bool, shown);
    AppWorld world;
    Fakes::install();
    OnlineParts::registerAll();
    Fakes::makeUser();
    FakeOnlineUser user;
    // With the archive option off, the update centre is the one part this contact asks for.
    user.searchUpdates = true;
    user.syncArchive = false;
    FakeHttpServer server;
    ServiceAddress::setBaseAddress(server.base());
    // The handler reads version and patches by reference; both are locals declared before the
    // server, so they outlive it.
    server.on("/Services/UpdateCenter.aspx", [&](const FakeHttpServer::Request &r) {
        if (r.query().contains("Mode=VersionPatches"))
            return FakeHttpServer::text(patches);
        return FakeHttpServer::text("<Version><AktuelleVersion>" + version +
                                    "</AktuelleVersion><Link>http://x/T.exe</Link><Updateinfo>i"
                                    "</Updateinfo></Version>");
    });
    world.store->setValue(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("FirstStart"),
                          QStringLiteral("1"));

    // Closes the update centre once it is shown modally.
    QStringList modal;
    QTimer watch;
    watch.setInterval(10);
    // Form_Load does not return while the centre is open, so this tick is what lets the test go
    // on. The cast leaves any other modal window alone.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (auto *w = qobject_cast<frmUpdateCenter *>(QApplication::activeModalWidget())) {
            modal << w->objectName();
            w->close();
        }
    });
    watch.start();
    frmTavlin w;
    w.Form_Load();
    watch.stop();

    QCOMPARE(modal, shown ? QStringList{QStringLiteral("frmUpdateCenter")} : QStringList());
    // The service is asked in every row, so an empty modal list means that the answer was judged,
    // not that the check was skipped.
    QVERIFY(!server.requestsTo("/Services/UpdateCenter.aspx").isEmpty());
    QCOMPARE(user.saves, 1);
    // The flag goes from "1" to "0" in every row, also after an unusable answer.
    QCOMPARE(
        world.store->text(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("FirstStart")),
        QStringLiteral("0"));
}

// A service that refuses the connection: the check at start stays quiet
// (it logs), the user's "Tavlin aktualisieren" tells him why and opens no
// window.
void TestOnlineMainWindow::updateCentreThatCannotBeReachedTellsOnlyTheUser()
{
    AppWorld world;
    Fakes::install();
    OnlineParts::registerAll();
    Fakes::makeUser();
    FakeOnlineUser user;
    user.searchUpdates = true;
    user.syncArchive = false;
    // A local port with no listener refuses at once, so the test needs neither a real network nor
    // a long timeout.
    const quint16 port = FakeHttpServer::closedPort();
    QVERIFY(port != 0);
    ServiceAddress::setBaseAddress(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    world.store->setValue(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("FirstStart"),
                          QStringLiteral("1"));
    QStringList modal;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        // Any modal window is noted and closed here, not just the update centre, so an unexpected
        // one makes the comparison fail instead of blocking the test.
        if (QWidget *m = QApplication::activeModalWidget()) {
            modal << m->objectName();
            m->close();
        }
    });
    watch.start();
    frmTavlin w;
    w.Form_Load();
    // Picks out just the messages about the unreachable server, since the start may show others.
    // It reads the list anew on each call, which allows a check before and after the menu command.
    const auto told = [&world] {
        QStringList texts;
        for (const auto &m : world.messages->shown)
            if (m.text.startsWith(QStringLiteral("Es konnten keine Daten vom Server")))
                texts << m.text;
        return texts;
    };
    // Form_Load has already met the refused connection at this point and must have kept it from
    // the user.
    QCOMPARE(told(), QStringList());

    w.menuItem(QStringLiteral("mnuExtrasUpdateCenter"))->trigger();
    watch.stop();
    // The list covers both steps, the start and the menu command.
    QCOMPARE(modal, QStringList());
    const QStringList texts = told();
    // Exactly one message: the command reports the failure once, and the quiet check at start has
    // added none.
    QCOMPARE(texts.size(), 1);
    // The text ends with the full address that was tried, port included, so the user can see which
    // service did not answer.
    QVERIFY2(
        texts.first().endsWith(QStringLiteral("versuchen Sie es erneut.\n\nKeine Verbindung "
                                              "zu http://127.0.0.1:%1/Services/UpdateCenter.aspx.")
                                   .arg(port)),
        qPrintable(texts.first()));
    QVERIFY(!texts.first().contains(QStringLiteral("SECRET")));
    QVERIFY(!w.isUnloaded());
}

// Help - "Bug&Report senden" opens the report; it is sent to the (fake)
// service, and the program then tells why it ends and closes.
void TestOnlineMainWindow::bugReportFromTheHelpMenu()
{
    AppWorld world;
    Fakes::install();
    OnlineParts::registerAll();
    Fakes::makeUser();
    for (const char *product : {"Tavlin V2", "Halvane", "Pimbrel", "Mirelle", "Brenvik"})
        world.store->setValue(AppNames::Krondel, QString::fromLatin1(product),
                              QStringLiteral("AppPath"), world.programFolder());
    FakeHttpServer server;
    ServiceAddress::setBaseAddress(server.base());
    server.on("/Services/BugReport.aspx", FakeHttpServer::text("OK"));
    frmTavlin w;
    w.Form_Load();

    QStringList modal;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *report = qobject_cast<frmBugReport *>(QApplication::activeModalWidget());
        // Ticks that come before the report is open, or while its send button is disabled, do
        // nothing; a later tick tries again.
        if (!report || !report->cmdSenden->isEnabled())
            return;
        modal << report->objectName();
        report->txtBeschreibungFehler->setPlainText(QStringLiteral("Fehler"));
        report->txtBeschreibungVorgehen->setPlainText(QStringLiteral("Vorgehen"));
        report->txtEMail->setText(QStringLiteral("-"));
        // This choice is what appears as "Andere" in the AuftretendeStelle element of the request
        // body.
        report->optAndere->setChecked(true);
        report->cmdSenden->click();
    });
    watch.start();
    w.menuItem(QStringLiteral("mnuHelpBugReport"))->trigger();
    watch.stop();

    // A single entry shows that the form was filled in and sent once, although the timer keeps
    // ticking until the menu command returns.
    QCOMPARE(modal, QStringList{QStringLiteral("frmBugReport")});
    const auto sent = server.requestsTo("/Services/BugReport.aspx");
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent[0].body.contains("<AuftretendeStelle>Andere</AuftretendeStelle>"));
    // The body is multipart form data: the field's header line, an empty line, then the value.
    QVERIFY(sent[0].body.contains("name=\"SubmittedBy\"\r\n\r\nAnna\r\n"));
    QStringList texts;
    for (const auto &m : world.messages->shown)
        texts << m.text;
    QVERIFY(texts.contains(
        QStringLiteral("Der BugReport wurde erfolgreich versendet.\nVielen Dank für Ihre "
                       "Mithilfe bei der Beseitigung von Problemen und Fehlern in Tavlin")));
    // The order counts: the thanks may stand anywhere in the list, but the message explaining the
    // end of the program must be the last one before the window unloads.
    QVERIFY(texts.last().startsWith(QStringLiteral("Beim Laden des BugReports")));
    QVERIFY(w.isUnloaded());
}

void TestOnlineMainWindow::commandsWithoutServiceAddressExplainAndSendNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("base");
    // Plain literals are enough here, because QtTest stores a const char * in a data row as a
    // QString.
    QTest::newRow("update centre, unset") << "mnuExtrasUpdateCenter"
                                          << "";
    // An address made up of blanks has to be treated like an empty one.
    QTest::newRow("update centre, blanks") << "mnuExtrasUpdateCenter"
                                           << "   ";
    QTest::newRow("bug report, unset") << "mnuHelpBugReport"
                                       << "";
}

// The shipped default has no service address: the user's command says
// which setting in which file to fill in, opens no window, sends nothing,
// and the bug report does not end the program.
void TestOnlineMainWindow::commandsWithoutServiceAddressExplainAndSendNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, base);
    AppWorld world;
    Fakes::install();
    OnlineParts::registerAll();
    Fakes::makeUser();
    FakeOnlineUser user;
    FakeHttpServer server;
    server.on("/Services/UpdateCenter.aspx", FakeHttpServer::text("<Version/>"));
    server.on("/Services/BugReport.aspx", FakeHttpServer::text("OK"));
    frmTavlin w;
    w.Form_Load();
    // Set after Form_Load, so the address under test is the one in force when the command runs.
    // Clearing the messages next keeps those of the start out of the count below.
    ServiceAddress::setBaseAddress(base);
    world.messages->shown.clear();

    QStringList modal;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        // Without this, a window opened by mistake would block trigger() and the test would hang
        // rather than fail.
        if (QWidget *m = QApplication::activeModalWidget()) {
            modal << m->objectName();
            m->close();
        }
    });
    watch.start();
    w.menuItem(command)->trigger();
    watch.stop();

    QCOMPARE(modal, QStringList());
    QCOMPARE(server.requests.size(), 0);
    // One message must carry it all: that nothing was sent, the name of the setting with its
    // section, and the file it belongs in.
    QCOMPARE(world.messages->shown.size(), 1);
    const QString text = world.messages->shown.first().text;
    QVERIFY2(text.contains(QStringLiteral("es wurde nichts gesendet")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\"ServiceBase\" im Abschnitt [ProgrammSettings]")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Tavlin V2.ini")), qPrintable(text));
    // This differs from a report that was sent, after which the main window is unloaded.
    QVERIFY(!w.isUnloaded());
}

QTEST_MAIN(TestOnlineMainWindow)
#include "tst_onlinemainwindow.moc"
