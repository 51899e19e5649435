#include "platform/services.h"
#include "shared/httpclient.h"
#include "support/fakehttpserver.h"
#include "support/peakmemory.h"
#include "support/smalldisk.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <limits>

using Failure = HttpClient::Failure;
Q_DECLARE_METATYPE(HttpClient::Failure)

class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void init() { Services::setSettings(new IniSettingsStore(m_dir.path())); }
    void cleanup() { Services::setSettings(nullptr); }

    void answers_data();
    void answers();
    void downloadIntoASinkThatFails();
    void downloadOntoAFullDisk_data();
    void downloadOntoAFullDisk();
    void postSendsBodyAndHeaders();
    void timeOutIsNoConnection();
    void refusedPortIsNoConnection();
    void unknownHostIsNoConnection();
    void schemesOtherThanHttpRefused_data();
    void schemesOtherThanHttpRefused();
    void abortEndsTheRequest();
    void ownerEndingAbortsTheRequest();
    void timeoutComesFromTheSetting();
    void dripFeedingServerMeetsTheDeadline();
    void deadlineFitsWhatTheRequestFetches();
    void redirectLoopIsToldAsSuch();
    void sizeCapKeepsTheHardCeiling();
    void endlessAnswerIntoMemoryStaysNearItsCap();

private:
    QTemporaryDir m_dir;
};

void TestHttpClient::answers_data()
{
    QTest::addColumn<FakeHttpServer::Answer>("answer");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("whole answer") << FakeHttpServer::text("<a/>") << qint64(100) << Failure::None
                                  << QByteArray("<a/>");
    QTest::newRow("exactly the cap")
        << FakeHttpServer::text("12345") << qint64(5) << Failure::None << QByteArray("12345");
    QTest::newRow("over the cap") << FakeHttpServer::text(QByteArray(5000, 'x')) << qint64(4999)
                                  << Failure::TooLarge << QByteArray();
    FakeHttpServer::Answer cut = FakeHttpServer::text(QByteArray(1000, 'y'));
    cut.truncateAt = 400;
    QTest::newRow("truncated") << cut << qint64(100000) << Failure::Truncated << QByteArray();
    QTest::newRow("server error") << FakeHttpServer::text("oops", 500) << qint64(100)
                                  << Failure::HttpStatus << QByteArray();
    QTest::newRow("not found") << FakeHttpServer::text("", 404) << qint64(100)
                               << Failure::HttpStatus << QByteArray();
    QTest::newRow("redirect to ftp") << FakeHttpServer::redirect("ftp://127.0.0.1/x") << qint64(100)
                                     << Failure::BadAddress << QByteArray();
    QTest::newRow("redirect to a file") << FakeHttpServer::redirect("file:///etc/passwd")
                                        << qint64(100) << Failure::BadAddress << QByteArray();
    QTest::newRow("redirect within http") << FakeHttpServer::redirect("/target") << qint64(100)
                                          << Failure::None << QByteArray("arrived");
    QByteArray made(3 * 1000 * 1000, Qt::Uninitialized);
    for (qsizetype i = 0; i < made.size(); ++i)
        made[i] = FakeHttpServer::generatedByte(i);
    QTest::newRow("made while sent")
        << FakeHttpServer::generated(made.size()) << qint64(made.size()) << Failure::None << made;
    QTest::newRow("made while sent, over the cap")
        << FakeHttpServer::generated(made.size()) << qint64(made.size() - 1) << Failure::TooLarge
        << QByteArray();
    QTest::newRow("endless chunks") << FakeHttpServer::endlessChunks() << qint64(1000 * 1000)
                                    << Failure::TooLarge << QByteArray();
}

void TestHttpClient::answers()
{
    QFETCH(FakeHttpServer::Answer, answer);
    QFETCH(qint64, cap);
    QFETCH(Failure, failure);
    QFETCH(QByteArray, body);
    FakeHttpServer server;
    server.on("/page", answer);
    server.on("/target", FakeHttpServer::text("arrived"));
    HttpClient client;
    client.setMaxBytes(cap);
    const bool endless = QByteArray(QTest::currentDataTag()) == "endless chunks";
    // Qt may stop reading a chunked answer into a bounded reply buffer; the
    // client's time-out then ends it, refused all the same.
    if (endless)
        client.setTimeoutMs(5000);
    const QUrl address = server.url(QStringLiteral("/page?ID=secret-key"));
    // The same answer held in memory and written into a sink as it arrives.
    for (const bool intoSink : {false, true}) {
        QBuffer sink;
        QVERIFY(sink.open(QIODevice::WriteOnly));
        const HttpClient::Result r =
            intoSink ? client.download(address, sink) : client.get(address);
        const bool stalled = endless && r.failure == Failure::NoConnection && r.timedOut;
        if (!stalled)
            QCOMPARE(r.failure, failure);
        if (intoSink) {
            QVERIFY(r.body.isEmpty());
            if (failure == Failure::None)
                QCOMPARE(sink.data(), body);
            QVERIFY(sink.data().size() <= cap);
        } else {
            QCOMPARE(r.body, body);
        }
        if (failure == Failure::None)
            QCOMPARE(r.received, body.size());
        if (failure != Failure::None) {
            QVERIFY(!r.errorText.isEmpty());
            QVERIFY2(!r.errorText.contains(QStringLiteral("secret-key")), qPrintable(r.errorText));
            QVERIFY(stalled || !r.noConnection());
        }
    }
}

// A sink that cannot take the bytes ends the download with a reason.
void TestHttpClient::downloadIntoASinkThatFails()
{
    FakeHttpServer server;
    server.on("/f", FakeHttpServer::bytes("hello"));
    HttpClient client;
    QBuffer sink;
    QVERIFY(sink.open(QIODevice::ReadOnly));
    const HttpClient::Result r = client.download(server.url(QStringLiteral("/f")), sink);
    QCOMPARE(r.failure, Failure::Other);
    QVERIFY2(r.errorText.contains(QStringLiteral("nicht geschrieben")), qPrintable(r.errorText));
}

void TestHttpClient::downloadOntoAFullDisk_data()
{
    QTest::addColumn<bool>("saveFile");
    QTest::newRow("file") << false;
    QTest::newRow("file written under a temporary name") << true;
}

// A download larger than the room left on its disk says that the disk is
// full and where it was written, not "Unknown error".
void TestHttpClient::downloadOntoAFullDisk()
{
    QFETCH(bool, saveFile);
    FakeHttpServer server;
    server.on("/big", FakeHttpServer::bytes(QByteArray(512 * 1024, 'z')));
    SmallDisk disk(128 * 1024);
    QVERIFY(disk.mounted());
    const QString path = disk.path() + QStringLiteral("/update.zip");
    std::unique_ptr<QFileDevice> sink;
    if (saveFile)
        sink = std::make_unique<QSaveFile>(path);
    else
        sink = std::make_unique<QFile>(path);
    QVERIFY(sink->open(QIODevice::WriteOnly));
    HttpClient client;
    client.setMaxBytes(1024 * 1024);
    const HttpClient::Result r = client.download(server.url(QStringLiteral("/big")), *sink);
    QCOMPARE(r.failure, Failure::Other);
    QVERIFY2(r.errorText.contains(QStringLiteral("kein Platz mehr frei")), qPrintable(r.errorText));
    QVERIFY2(r.errorText.contains(path), qPrintable(r.errorText));
    // The same reason in the user's words, for the message.
    QVERIFY2(r.writeError.contains(QStringLiteral("kein Platz mehr frei")),
             qPrintable(r.writeError));
    if (auto *save = qobject_cast<QSaveFile *>(sink.get()))
        save->cancelWriting();
}

void TestHttpClient::postSendsBodyAndHeaders()
{
    FakeHttpServer server;
    server.on("/post", FakeHttpServer::text("ok"));
    HttpClient client;
    const HttpClient::Result r =
        client.post(server.url(QStringLiteral("/post")), QByteArray("--b\r\nx\r\n--b--"),
                    {{"Content-Type", "multipart/form-data; boundary=b"}});
    QVERIFY(r.ok());
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests[0].method, QByteArray("POST"));
    QCOMPARE(server.requests[0].body, QByteArray("--b\r\nx\r\n--b--"));
    bool typed = false;
    for (const auto &h : server.requests[0].headers)
        typed = typed || (h.first.compare("Content-Type", Qt::CaseInsensitive) == 0 &&
                          h.second == "multipart/form-data; boundary=b");
    QVERIFY(typed);
}

void TestHttpClient::timeOutIsNoConnection()
{
    FakeHttpServer server;
    FakeHttpServer::Answer slow;
    slow.hang = true;
    server.on("/slow", slow);
    HttpClient client;
    client.setTimeoutMs(150);
    const HttpClient::Result r = client.get(server.url(QStringLiteral("/slow?ID=secret")));
    QCOMPARE(r.failure, Failure::NoConnection);
    QVERIFY(r.timedOut);
    QVERIFY(!r.errorText.contains(QStringLiteral("secret")));
    // The client serves the next request (given time enough, whatever the
    // machine's load).
    server.on("/fast", FakeHttpServer::text("x"));
    client.setTimeoutMs(20000);
    QVERIFY(client.get(server.url(QStringLiteral("/fast"))).ok());
}

// A server that sends a byte well within the idle time-out, again and
// again, is still cut off by the deadline of the whole request.
void TestHttpClient::dripFeedingServerMeetsTheDeadline()
{
    FakeHttpServer server;
    FakeHttpServer::Answer drip = FakeHttpServer::text(QByteArray(1000, 'x'));
    drip.dripMs = 50;
    server.on("/drip", drip);
    HttpClient client;
    client.setTimeoutMs(5000);
    client.setDeadlineMs(800);
    const HttpClient::Result r = client.get(server.url(QStringLiteral("/drip?ID=secret")));
    QCOMPARE(r.failure, Failure::NoConnection);
    QVERIFY(r.timedOut);
    QVERIFY(r.errorText.contains(QStringLiteral("länger als erlaubt")));
    QVERIFY(!r.errorText.contains(QStringLiteral("secret")));
    // A short dripped answer within the deadline arrives whole.
    FakeHttpServer::Answer brief = FakeHttpServer::text("abc");
    brief.dripMs = 20;
    server.on("/brief", brief);
    client.setDeadlineMs(30000);
    const HttpClient::Result ok = client.get(server.url(QStringLiteral("/brief")));
    QVERIFY2(ok.ok(), qPrintable(ok.errorText));
    QCOMPARE(ok.body, QByteArray("abc"));
}

// Without a deadline of its own a request gets one that fits its size cap:
// a small answer trickled a byte at a time is cut off after the time a
// server may take to answer and to send that much, not after minutes. It
// never cuts a request short of the time-out, nor a post short of sending
// its body.
void TestHttpClient::deadlineFitsWhatTheRequestFetches()
{
    HttpClient defaults;
    QVERIFY(defaults.deadlineMs() > HttpClient::configuredTimeoutMs());
    defaults.setTimeoutMs(120 * 1000);
    QVERIFY(defaults.deadlineMs() > 120 * 1000);
    const qint64 body = 64 * HttpClient::SlowLineBytesPerSecond; // a minute's sending
    QVERIFY(defaults.deadlineMs(body) >= defaults.deadlineMs() + 64 * 1000);

    FakeHttpServer server;
    FakeHttpServer::Answer drip = FakeHttpServer::text(QByteArray(1000, 'x'));
    drip.dripMs = 100; // a hundred seconds for the whole answer
    server.on("/drip", drip);
    HttpClient client;
    client.setMaxBytes(4096);
    client.setTimeoutMs(2000); // each byte comes well within it
    const HttpClient::Result r = client.get(server.url(QStringLiteral("/drip")));
    QCOMPARE(r.failure, Failure::NoConnection);
    QVERIFY(r.timedOut);
    QVERIFY2(r.errorText.contains(QStringLiteral("länger als erlaubt")), qPrintable(r.errorText));
    QVERIFY(r.received < 1000);
}

// A redirect that leads back to itself is told as a loop of redirects, not
// as some status of the last answer.
void TestHttpClient::redirectLoopIsToldAsSuch()
{
    FakeHttpServer server;
    server.on("/loop", FakeHttpServer::redirect("/loop"));
    HttpClient client;
    const HttpClient::Result r = client.get(server.url(QStringLiteral("/loop?ID=secret")));
    QVERIFY(!r.ok());
    QVERIFY2(r.errorText.contains(QStringLiteral("Weiterleitungen")), qPrintable(r.errorText));
    QVERIFY2(r.errorText.contains(QStringLiteral("Schleife")), qPrintable(r.errorText));
    QVERIFY2(!r.errorText.contains(QStringLiteral("Status")), qPrintable(r.errorText));
    QVERIFY(!r.errorText.contains(QStringLiteral("secret")));
}

// A cap taken from a service's answer may be absurd: the client keeps its
// own ceiling and still reads what arrives.
void TestHttpClient::sizeCapKeepsTheHardCeiling()
{
    FakeHttpServer server;
    server.on("/f", FakeHttpServer::bytes("hello"));
    HttpClient client;
    client.setMaxBytes(std::numeric_limits<qint64>::max());
    QCOMPARE(client.maxBytes(), HttpClient::HardMaxBytes);
    const HttpClient::Result r = client.get(server.url(QStringLiteral("/f")));
    QVERIFY2(r.ok(), qPrintable(r.errorText));
    QCOMPARE(r.body, QByteArray("hello"));
    client.setMaxBytes(-5);
    QCOMPARE(client.get(server.url(QStringLiteral("/f"))).failure, Failure::TooLarge);
}

// An answer kept in memory that never ends is refused at the default cap
// while the program holds little more than the cap: the reply's buffer
// took whatever the connection brought in before the cap was checked.
void TestHttpClient::endlessAnswerIntoMemoryStaysNearItsCap()
{
    FakeHttpServer server;
    server.on("/page", FakeHttpServer::endlessChunks());
    HttpClient client;
    QCOMPARE(client.maxBytes(), HttpClient::DefaultMaxBytes);
    const PeakMemory::Growth growth;
    QVERIFY(growth.isValid());
    const HttpClient::Result r = client.get(server.url(QStringLiteral("/page")));
    QCOMPARE(r.failure, Failure::TooLarge);
    QVERIFY(r.body.isEmpty());
    QCOMPARE(r.received, HttpClient::DefaultMaxBytes + 1);
    const qint64 capMiB = HttpClient::DefaultMaxBytes / (1024 * 1024);
    QVERIFY2(growth.mib() < 4 * capMiB, qPrintable(QString::number(growth.mib()) + " MiB"));
}

void TestHttpClient::refusedPortIsNoConnection()
{
    const quint16 port = FakeHttpServer::closedPort();
    QVERIFY(port != 0);
    HttpClient client;
    const HttpClient::Result r =
        client.get(QUrl(QStringLiteral("http://127.0.0.1:%1/x?ID=secret").arg(port)));
    QCOMPARE(r.failure, Failure::NoConnection);
    QVERIFY(!r.timedOut);
    // In words, without the query and without a number of the network layer.
    QCOMPARE(r.errorText, QStringLiteral("Keine Verbindung zu http://127.0.0.1:%1/x.").arg(port));
}

void TestHttpClient::unknownHostIsNoConnection()
{
    HttpClient client;
    client.setTimeoutMs(5000);
    const HttpClient::Result r = client.get(QUrl(QStringLiteral("http://no-such-host.invalid/")));
    QCOMPARE(r.failure, Failure::NoConnection);
}

void TestHttpClient::schemesOtherThanHttpRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("ftp") << "ftp://127.0.0.1/file";
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("empty") << "";
    QTest::newRow("no host") << "http:///x";
}

void TestHttpClient::schemesOtherThanHttpRefused()
{
    QFETCH(QString, address);
    HttpClient client;
    QCOMPARE(client.get(QUrl(address)).failure, Failure::BadAddress);
    QCOMPARE(client.post(QUrl(address), "x").failure, Failure::BadAddress);
}

void TestHttpClient::abortEndsTheRequest()
{
    FakeHttpServer server;
    FakeHttpServer::Answer slow;
    slow.hang = true;
    server.on("/slow", slow);
    HttpClient client;
    client.setTimeoutMs(20000);
    QTimer::singleShot(50, &client, &HttpClient::abort);
    QElapsedTimer clock;
    clock.start();
    const HttpClient::Result r = client.get(server.url(QStringLiteral("/slow")));
    QCOMPARE(r.failure, Failure::Aborted);
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(!client.isRunning());
}

void TestHttpClient::ownerEndingAbortsTheRequest()
{
    FakeHttpServer server;
    FakeHttpServer::Answer slow;
    slow.hang = true;
    server.on("/slow", slow);
    auto *owner = new QObject;
    QPointer<HttpClient> client = new HttpClient(nullptr, owner);
    client->setTimeoutMs(20000);
    QTimer::singleShot(50, this, [owner] { delete owner; });
    QCOMPARE(client->get(server.url(QStringLiteral("/slow"))).failure, Failure::Aborted);
    // The client ended with its owner.
    QVERIFY(client.isNull());
}

void TestHttpClient::timeoutComesFromTheSetting()
{
    QCOMPARE(HttpClient::configuredTimeoutMs(), 60000);
    Services::settings().setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                                  QStringLiteral("HttpTimeout"), 5);
    QCOMPARE(HttpClient::configuredTimeoutMs(), 5000);
    Services::settings().setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                                  QStringLiteral("HttpTimeout"), QStringLiteral("nonsense"));
    QCOMPARE(HttpClient::configuredTimeoutMs(), 60000);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
