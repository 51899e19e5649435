#include "app/mainwindowfakes.h"
#include "onlinefixture.h"

#include "app/frmtavlin.h"
#include "app/onlineparts.h"
#include "online/frmupdatecenter.h"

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
};

void TestOnlineMainWindow::firstStartShowsUpdateCentreOnlyWithAnUpdate_data()
{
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
    user.searchUpdates = true;
    user.syncArchive = false;
    FakeHttpServer server;
    ServiceAddress::setBaseAddress(server.base());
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
    QVERIFY(!server.requestsTo("/Services/UpdateCenter.aspx").isEmpty());
    QCOMPARE(user.saves, 1);
    QCOMPARE(
        world.store->text(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("FirstStart")),
        QStringLiteral("0"));
}

QTEST_MAIN(TestOnlineMainWindow)
#include "tst_onlinemainwindow.moc"
