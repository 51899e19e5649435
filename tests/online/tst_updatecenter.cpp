/*
 * Drives the update dialog and the download helpers behind it against a scripted HTTP server. Most
 * tests build an OnlineWorld, register the answers for the version request and the patch request,
 * call Init on a fresh frmUpdateCenter, and then check labels, messages, log and requests. The
 * download tests go on to click a link and inspect the updates folder. Answers must be registered
 * and the installed version set before Init, because Init sends the requests and compares
 * versions. The executable also has a second role: started with a special flag it becomes a
 * running download, which one test needs as a second process.
 */
#include "onlinefixture.h"

#include "online/frmupdatecenter.h"
#include "shared/httpclient.h"
#include "shared/modtessaly.h"
#include "support/englishtables.h"
#include "support/peakmemory.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QGroupBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using Answer = FakeHttpServer::Answer;

// The download ceiling the large-download test sets.
constexpr qint64 DownloadCeiling = 160LL * 1024 * 1024;

// The extra text lands inside the Version element, just before its end tag, so the document stays
// well-formed however long it is. The oversized row relies on this: its 9 MiB of blanks can only
// be refused for their size.
QByteArray versionXml(const QByteArray &current, const QByteArray &extra = {})
{
    return "<?xml version=\"1.0\"?><Version><AktuelleVersion>" + current +
           "</AktuelleVersion><Link>http://dl.example/Tavlin.exe</Link>"
           "<Updateinfo>Neu &amp; besser</Updateinfo>" +
           extra + "</Version>";
}

// The values go in as they are, without escaping, so a caller that wants markup characters in a
// name has to pass entities or write its own XML.
QByteArray patch(const QByteArray &name, const QByteArray &link)
{
    return "<Patch><PatchName>" + name + "</PatchName><PatchInfo>Info " + name +
           "</PatchInfo><PatchLink>" + link + "</PatchLink></Patch>";
}

QByteArray patches(const QList<QByteArray> &items)
{
    QByteArray xml = "<UpdatesPatches>";
    for (const QByteArray &p : items)
        xml += p;
    return xml + "</UpdatesPatches>";
}

// Answers by the query's Mode.
void serve(FakeHttpServer &server, const Answer &version, const Answer &patchList)
{
    // Both requests go to the same path, so one handler has to tell them apart. A query without
    // Mode=VersionPatches gets the version answer. The answers are captured by value because the
    // handler is called long after this function has returned.
    server.on("/Services/UpdateCenter.aspx",
              [version, patchList](const FakeHttpServer::Request &r) {
                  return r.query().contains("Mode=VersionPatches") ? patchList : version;
              });
}

// Counts enabled labels instead of taking the size of the list, because one row is part of the
// design and exists even when there is no patch. The size would be 1 for no patch as well as for
// one; the enabled state tells the two apart.
int shownRows(const frmUpdateCenter &w)
{
    int rows = 0;
    for (QLabel *l : w.lblUpdatesPatchesLabel)
        rows += l->isEnabled() ? 1 : 0;
    return rows;
}

// Shared by main, which looks for it, and by the test that starts this same program again with it.
const char *const DownloadChildFlag = "--download-child";

// A download into the folder that writes a little, says where, and runs
// on until its input closes.
int runDownloadChild(const QString &folder)
{
    UpdateDownload::IncomingFile file(folder, QStringLiteral("Patch.exe"));
    // The parent does not create the folder, so start() has to. The parent then puts its own files
    // there, which only works once this step is done.
    if (!file.start() || file.write(QByteArray(64 * 1024, 'p')) != 64 * 1024)
        return 1;
    // The line is the signal the parent waits for, so it goes out only after the file exists and
    // holds data. Standard output is a pipe here and therefore buffered in full; without the flush
    // the line would stay in this process and both sides would wait.
    std::printf("%s\n", qPrintable(file.temporaryPath()));
    std::fflush(stdout);
    char c;
    // Blocks until the parent closes the write channel, when read returns 0. The download object
    // lives on during the wait. It goes out of scope at the return without keep() having been
    // called, and the parent then expects its file to be gone.
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

} // namespace

// Holds no members, so nothing passes from one test to the next. Slots ending in _data fill the
// table for the slot of the same name, which Qt Test then runs once for each row.
class TestUpdateCenter : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void requestsCarryTheKeys();
    void noConnectionIsLoggedWithoutTheKey();
    void failedCheckTellsTheUserWhyInHisLanguage_data();
    void failedCheckTellsTheUserWhyInHisLanguage();
    void emptyServiceAddressSendsNothing();
    void newerVersionOffersItsDownload();
    void serviceTextIsShownAsText();
    void longPatchListIsCapped();
    void download_data();
    void download();
    void largeDownloadGoesStraightToItsFile_data();
    void largeDownloadGoesStraightToItsFile();
    void downloadKeepsAnExistingFile();
    void downloadCancelled();
    void killedDownloadIsRemovedByTheNextRun_data();
    void killedDownloadIsRemovedByTheNextRun();
    void safeFileNames_data();
    void safeFileNames();
};

void TestUpdateCenter::answers_data()
{
    // Only the minor number varies; the test fixes the major number at 2, so 5 stands for an
    // installed 2.5.
    QTest::addColumn<int>("installedMinor");
    QTest::addColumn<Answer>("version");
    QTest::addColumn<Answer>("patchList");
    QTest::addColumn<QStringList>("markers");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("available");
    // Counts only what follows the version request. A 0 means that the check ended, or was already
    // decided, before the patch list was asked for.
    QTest::addColumn<int>("patchRequests");
    QTest::addColumn<int>("rows");
    // Whether lblNoUpdatesAvailable is visible. It is also true for a newer version, since the
    // same label then carries the hint to install that version first.
    QTest::addColumn<bool>("nothingToHave");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("messages");

    const Answer none = FakeHttpServer::text("", 404);
    const Answer same = FakeHttpServer::text(versionXml("2.5"));
    const Answer two = FakeHttpServer::text(patches(
        {patch("A", "http://dl.example/p/A.exe"), patch("B", "http://dl.example/p/B.exe")}));
    // A patch list with two entries is ready, yet it must not be fetched: a newer program version
    // settles the question, and rows stays 0.
    QTest::newRow("newer version, no patch request")
        << 5 << FakeHttpServer::text(versionXml("2.6")) << two << QStringList() << true << true << 0
        << 0 << true << "" << 0;
    // The parts are compared as numbers. As text, 2.10 would sort before 2.5 and the older version
    // would be offered.
    QTest::newRow("installed 2.10 is newer than 2.5")
        << 10 << same << two << QStringList() << true << false << 0 << 0 << true << "" << 0;
    // With equal leading parts the longer number is the newer one, so 2.5.1 beats 2.5.
    QTest::newRow("2.5.1 is newer than 2.5")
        << 5 << FakeHttpServer::text(versionXml("2.5.1")) << two << QStringList() << true << true
        << 0 << 0 << true << "" << 0;
    // A marker file in the program folder says that a patch is installed. For the link ending in
    // A.exe it is A.cfg, so A drops out and only B is left as a row.
    QTest::newRow("one of two patches installed")
        << 5 << same << two << QStringList{"A.cfg"} << true << true << 1 << 1 << false << "" << 0;
    QTest::newRow("all patches installed") << 5 << same << two << QStringList{"A.cfg", "B.cfg"}
                                           << true << false << 1 << 0 << true << "" << 0;
    QTest::newRow("three patches")
        << 5 << same
        << FakeHttpServer::text(patches({patch("A", "http://x/A.exe"), patch("B", "http://x/B.exe"),
                                         patch("C", "http://x/C.exe")}))
        << QStringList() << true << true << 1 << 3 << false << "" << 0;
    // The ending .EXE is not turned into .cfg. The marker looked for is then C.EXE itself, and its
    // presence is enough to count the patch as installed.
    QTest::newRow("upper-case EXE: the marker is the file itself")
        << 5 << same << FakeHttpServer::text(patches({patch("C", "http://x/C.EXE")}))
        << QStringList{"C.EXE"} << true << false << 1 << 0 << true << "" << 0;
    // A list without entries is a good answer: the check succeeds and reports nothing to have. An
    // empty body, as in the next row, is a failure instead.
    QTest::newRow("empty patch list")
        << 5 << same << FakeHttpServer::text("<UpdatesPatches/>") << QStringList() << true << false
        << 1 << 0 << true << "" << 0;
    // The check at start only logs an empty answer.
    QTest::newRow("empty answer") << 5 << FakeHttpServer::text("") << two << QStringList() << false
                                  << false << 0 << 0 << false << "UpdateCenter.aspx ist leer." << 0;
    QTest::newRow("version answer not XML")
        << 5 << FakeHttpServer::text("<html><body>Fehler") << two << QStringList() << false << false
        << 0 << 0 << false << "XML-UpdateCenter_Version-Dokument" << 0;
    // The version request succeeded here, yet the whole check still fails. An unreadable patch
    // list must not pass for "no updates".
    QTest::newRow("patch answer not XML")
        << 5 << same << FakeHttpServer::text("<UpdatesPatches><Patch>") << QStringList() << false
        << false << 1 << 0 << false << "XML-UpdateCenter_UpdatesPatches-Dokument" << 0;
    QTest::newRow("no AktuelleVersion")
        << 5 << FakeHttpServer::text("<Version><Link>x</Link></Version>") << two << QStringList()
        << false << false << 0 << 0 << false << "AktuelleVersion" << 0;
    // 3.0 is newer than 2.5, but without a link there is nothing to download, so the check fails
    // and no update is reported.
    QTest::newRow("newer version without Link")
        << 5 << FakeHttpServer::text("<Version><AktuelleVersion>3.0</AktuelleVersion></Version>")
        << two << QStringList() << false << false << 0 << 0 << false << "Version/Link" << 0;
    // The entry is called P, not Patch, and it is still read far enough for the missing PatchLink
    // to be named in the log.
    QTest::newRow("patch without PatchLink")
        << 5 << same
        << FakeHttpServer::text("<UpdatesPatches><P><PatchName>A</PatchName><PatchInfo>i"
                                "</PatchInfo></P></UpdatesPatches>")
        << QStringList() << false << false << 1 << 0 << false << "PatchLink" << 0;
    QTest::newRow("version that is no number")
        << 5 << FakeHttpServer::text(versionXml("zwei")) << two << QStringList() << false << false
        << 0 << 0 << false << "keine Versionsnummer" << 0;
    // Apart from its length this answer is valid and announces a newer version, so a missing size
    // limit would show up as a successful check.
    QTest::newRow("oversized answer")
        << 5 << FakeHttpServer::text(versionXml("2.6", QByteArray(9 * 1024 * 1024, ' '))) << two
        << QStringList() << false << false << 0 << 0 << false << "größer als erlaubt" << 0;
    QTest::newRow("server error") << 5 << FakeHttpServer::text("x", 500) << two << QStringList()
                                  << false << false << 0 << 0 << false << "Status 500" << 0;
    Q_UNUSED(none);
}

void TestUpdateCenter::answers()
{
    QFETCH(int, installedMinor);
    QFETCH(Answer, version);
    QFETCH(Answer, patchList);
    QFETCH(QStringList, markers);
    QFETCH(bool, result);
    QFETCH(bool, available);
    QFETCH(int, patchRequests);
    QFETCH(int, rows);
    QFETCH(bool, nothingToHave);
    QFETCH(QString, logged);
    QFETCH(int, messages);
    OnlineWorld world;
    // The markers have to lie in the program folder before Init runs, because Init decides there
    // which patches are still open.
    for (const QString &marker : markers) {
        QFile f(world.programFolder() + QLatin1Char('/') + marker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    serve(world.server, version, patchList);
    // A second dialog that never runs Init supplies the designed height, so the comparisons below
    // need no fixed pixel number.
    frmUpdateCenter design;
    design.show();
    const int designHeight = design.height();
    frmUpdateCenter w;
    w.setInstalledVersion(2, installedMinor);
    // Starts as the opposite of what is expected. Init must therefore write the value itself, on
    // failure too, or the comparison fails.
    bool updates = !available;
    QCOMPARE(w.Init(updates), result);
    QCOMPARE(updates, available);
    // One request is taken off for the version query, which comes first; the rest are patch
    // requests.
    QCOMPARE(world.server.requestsTo("/Services/UpdateCenter.aspx").size() - 1, patchRequests);
    QCOMPARE(shownRows(w), rows);
    // isVisibleTo asks whether the label would show if its window did. The window is not shown yet
    // at this point, so isVisible would be false in any case.
    QCOMPARE(w.lblNoUpdatesAvailable->isVisibleTo(&w), nothingToHave);
    QCOMPARE(world.messages->shown.size(), messages);
    if (!logged.isEmpty())
        QVERIFY2(world.logText().contains(logged), qPrintable(world.logText()));
    else if (result)
        QVERIFY(world.logText().isEmpty());
    // One row is designed in; each further one makes the window taller.
    w.show();
    // The designed row is never removed, so the list has one label even when nothing is offered.
    QCOMPARE(w.lblUpdatesPatchesLabel.size(), qMax(rows, 1));
    if (rows == 1)
        QCOMPARE(w.height(), designHeight);
    else if (rows > 1)
        QVERIFY(w.height() > designHeight);
    QCOMPARE(w.lblVersionInstalliert->text(), QStringLiteral("2.%1").arg(installedMinor));
}

void TestUpdateCenter::requestsCarryTheKeys()
{
    OnlineWorld world;
    // The language file must be in place before Init, which puts the language into its queries.
    // The value _en is expected there as EN.
    QFile language(world.programFolder() + QStringLiteral("/Language.ini"));
    QVERIFY(language.open(QIODevice::WriteOnly));
    language.write("[Language]\r\nLanguage=_en\r\n");
    language.close();
    serve(world.server, FakeHttpServer::text(versionXml("2.5")),
          FakeHttpServer::text("<UpdatesPatches/>"));
    frmUpdateCenter w;
    w.setInstalledVersion(2, 5);
    bool updates = false;
    QVERIFY(w.Init(updates));
    const auto sent = world.server.requestsTo("/Services/UpdateCenter.aspx");
    QCOMPARE(sent.size(), 2);
    // The whole query is compared, so the order and spelling of the keys count as well. The two
    // requests differ only in Mode, with VersionUpdate first.
    QCOMPARE(
        sent[0].query(),
        QByteArray("ID=SECRET-GUID-4711&Version=2.5&Build=500&Language=EN&Mode=VersionUpdate"));
    QCOMPARE(sent[1].query(), QByteArray("ID=SECRET-GUID-4711&Version=2.5&Build=500&Language=EN"
                                         "&Mode=VersionPatches"));
}

void TestUpdateCenter::noConnectionIsLoggedWithoutTheKey()
{
    OnlineWorld world;
    const quint16 port = FakeHttpServer::closedPort();
    QVERIFY(port != 0);
    // Replaces the address the fixture's server would be reached under with a port where nobody
    // listens, so the connection is refused at once.
    ServiceAddress::setBaseAddress(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    frmUpdateCenter w;
    // Starts as true so that a failed check which leaves the value untouched is noticed; a caller
    // must not see updates after a failure.
    bool updates = true;
    QVERIFY(!w.Init(updates));
    QVERIFY(!updates);
    // Logged only; nothing is shown.
    QVERIFY(world.messages->shown.isEmpty());
    const QString log = world.logText();
    // The log names the page that could not be reached but stops before the query, since the query
    // holds the user's key. That is why neither the key nor Mode= may appear.
    QVERIFY(log.contains(QStringLiteral("UpdateCenter.aspx")));
    QVERIFY2(!log.contains(QStringLiteral("SECRET-GUID-4711")), qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("Mode=")));
}

void TestUpdateCenter::failedCheckTellsTheUserWhyInHisLanguage_data()
{
    QTest::addColumn<QString>("answer"); // "refused", "hang", or a status and body
    QTest::addColumn<bool>("userAsked");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("reason");
    // Heading for the cases where no usable data came back: refused, timed out, an error status,
    // or a blank body.
    const QString noData = QStringLiteral("No data could be received from the server.\n"
                                          "Make sure that you are connected to the internet and "
                                          "try again.\n\n");
    // Heading for the cases where data did arrive but could not be understood, either because it
    // is no XML or because the version is missing.
    const QString unreadable =
        QStringLiteral("The answer of the update service could not be read.\n\n");
    // The reason in words alone, without a number of the network layer.
    QTest::newRow("refused, asked")
        << "refused" << true << noData
        << "No connection to http://127.0.0.1:%1/Services/UpdateCenter.aspx.";
    // The rows for the check at start leave heading and reason unset. The test returns before it
    // would read them, once it has seen that nothing was shown.
    QTest::newRow("refused, at start") << "refused" << false << QString() << QString();
    QTest::newRow("no answer, asked") << "hang" << true << noData << "timed out";
    QTest::newRow("no answer, at start") << "hang" << false << QString() << QString();
    // The part before the first blank is the status and everything after it the body, so this is
    // status 500 with the body "x".
    QTest::newRow("status 500, asked")
        << "500 x" << true << noData << "answered with the status 500.";
    // Two blanks follow the status. The first one separates, so the body is a blank and a line
    // end: white space alone counts as an empty answer too.
    QTest::newRow("empty answer, asked")
        << "200  \r\n"
        << true << noData << "/Services/UpdateCenter.aspx is empty.";
    QTest::newRow("empty answer, at start") << "200 " << false << QString() << QString();
    QTest::newRow("not XML, asked") << "200 <html>" << true << unreadable
                                    << "The UpdateCenter version XML document could not be loaded.";
    QTest::newRow("no version, asked") << "200 <Version/>" << true << unreadable
                                       << "Missing from the answer: Version/AktuelleVersion";
    QTest::newRow("no version, at start") << "200 <Version/>" << false << QString() << QString();
}

// The user's own check that fails says why, in the program's language; the
// automatic check at start only logs it. No text holds the user's key.
void TestUpdateCenter::failedCheckTellsTheUserWhyInHisLanguage()
{
    QFETCH(QString, answer);
    QFETCH(bool, userAsked);
    QFETCH(QString, heading);
    QFETCH(QString, reason);
    OnlineWorld world;
    // The messages come from two sets of texts, so both are merged into one table before it is
    // handed over. After the move g_objTessaly owns it.
    auto tables = std::make_unique<EnglishTables>(QStringLiteral("online"));
    tables->strings.insert(EnglishTables(QStringLiteral("shared")).strings);
    g_objTessaly = std::make_unique<Tessaly>(std::move(tables));
    // The provider looks up g_objTessaly at each call, so that object has to be there for as long
    // as the provider is set.
    Services::setTextProvider(
        [](int number, const QString &german) { return g_objTessaly->GetString(number, german); });
    // Undoes the global state even when a failed check leaves the test early. The provider goes
    // first, so it is never left pointing at an object already reset. The dialog is declared later
    // and is therefore destroyed before this runs.
    const auto german = qScopeGuard([] {
        Services::setTextProvider(nullptr);
        g_objTessaly.reset();
    });
    if (answer == QLatin1String("refused")) {
        const quint16 port = FakeHttpServer::closedPort();
        QVERIFY(port != 0);
        ServiceAddress::setBaseAddress(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        // Only the reason of the asked row has a place for the port. The port is known only now,
        // so the table could not hold the finished text.
        if (userAsked)
            reason = reason.arg(port);
    } else if (answer == QLatin1String("hang")) {
        // The server takes the request and leaves it without an answer, so only the client's time
        // limit can end the check.
        Answer hang;
        hang.hang = true;
        world.server.on("/Services/UpdateCenter.aspx", hang);
    } else {
        world.server.on("/Services/UpdateCenter.aspx",
                        FakeHttpServer::text(answer.section(QLatin1Char(' '), 1).toUtf8(),
                                             answer.section(QLatin1Char(' '), 0, 0).toInt()));
    }
    frmUpdateCenter w;
    // Must be set before Init. It keeps the row without an answer down to about 300 ms and leads
    // to the "timed out" text.
    w.http().setTimeoutMs(300);
    w.setUserAsked(userAsked);
    bool updates = true;
    QVERIFY(!w.Init(updates));
    QVERIFY(!updates);
    const QString log = world.logText();
    QVERIFY2(!log.contains(QStringLiteral("SECRET-GUID-4711")), qPrintable(log));
    // At start a failure must not interrupt the user, so the log is the only trace of it, and it
    // has to be there.
    if (!userAsked) {
        QCOMPARE(world.shownTexts(), QStringList());
        QVERIFY(!log.isEmpty());
        return;
    }
    QCOMPARE(world.messages->shown.size(), 1);
    QCOMPARE(world.messages->shown.first().icon, MessageService::Icon::Critical);
    const QString text = world.shownTexts().first();
    QVERIFY2(text.startsWith(heading), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("SECRET-GUID-4711")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Mode=")), qPrintable(text));
    // The log has the reason in the same words.
    QVERIFY2(log.contains(reason), qPrintable(log));
}

void TestUpdateCenter::emptyServiceAddressSendsNothing()
{
    OnlineWorld world;
    ServiceAddress::setBaseAddress(QString());
    // The server would offer 2.6 if it were asked, so a request sent in spite of the empty address
    // would show in its list.
    serve(world.server, FakeHttpServer::text(versionXml("2.6")), FakeHttpServer::text(""));
    frmUpdateCenter w;
    bool updates = true;
    QVERIFY(!w.Init(updates));
    QVERIFY(world.server.requests.isEmpty());
    QVERIFY(world.messages->shown.isEmpty());
    // Nothing was sent, so nothing failed: the check of every start leaves
    // the error log alone.
    QVERIFY2(!world.logText().contains(QStringLiteral("ServiceBase")), qPrintable(world.logText()));
}

void TestUpdateCenter::newerVersionOffersItsDownload()
{
    OnlineWorld world;
    serve(world.server, FakeHttpServer::text(versionXml("2.6")), FakeHttpServer::text(""));
    frmUpdateCenter w;
    w.setInstalledVersion(2, 5);
    bool updates = false;
    QVERIFY(w.Init(updates));
    // The link is stored in the label's Tag property, and the label is enabled only when there is
    // something to fetch.
    QVERIFY(w.lblDownloadTavlin->isEnabled());
    QCOMPARE(w.lblDownloadTavlin->property("Tag").toString(),
             QStringLiteral("http://dl.example/Tavlin.exe"));
    QVERIFY(w.lblUpdateInfo->isEnabled());
    QCOMPARE(w.lblVersionAktuell->text(), QStringLiteral("2.6"));
    // The label that otherwise says there is nothing to have is reused as a hint, because patches
    // are not listed while a newer program version is waiting.
    QCOMPARE(w.lblNoUpdatesAvailable->text(),
             QStringLiteral("Installieren Sie die aktuelle Version (s.o.), um alle Updates zu "
                            "erhalten!"));
}

void TestUpdateCenter::serviceTextIsShownAsText()
{
    OnlineWorld world;
    // The markup is written as entities. The XML reader turns &lt;b&gt; back into <b>, so the
    // labels receive real tags, and only their text format keeps these from being rendered.
    serve(world.server, FakeHttpServer::text(versionXml("2.5")),
          FakeHttpServer::text(patches({"<P><PatchName>&lt;b&gt;Fix&lt;/b&gt;</PatchName>"
                                        "<PatchInfo>&lt;img src='http://evil/x.png'&gt;</PatchInfo>"
                                        "<PatchLink>http://x/F.exe</PatchLink></P>"})));
    frmUpdateCenter w;
    w.setInstalledVersion(2, 5);
    bool updates = false;
    QVERIFY(w.Init(updates));
    QCOMPARE(w.lblUpdatesPatchesLabel[0]->textFormat(), Qt::PlainText);
    QCOMPARE(w.lblUpdatesPatchesLabel[0]->text(), QStringLiteral("<b>Fix</b>"));
    // Qt guesses whether a tool tip is rich text, and it has no setting for plain text. The tag
    // must therefore not appear there in its raw form.
    QVERIFY(!w.lblUpdatesPatchesInfo[0]->toolTip().contains(QStringLiteral("<img")));
    // The information window shows the text as it came.
    QString shown;
    // Queued before the click, because lblUpdatesPatchesInfo_Click returns only after the
    // information window is closed. The timer fires while that window is open, reads it and closes
    // it. If no window is found, shown stays empty and the comparison at the end fails.
    QTimer::singleShot(0, this, [&] {
        if (auto *info = w.findChild<frmUpdateCenterInfo *>()) {
            shown = info->lblInfo->text();
            QCOMPARE(info->lblInfo->textFormat(), Qt::PlainText);
            info->cmdClose->click();
        }
    });
    w.lblUpdatesPatchesInfo_Click(0);
    QCOMPARE(shown, QStringLiteral("<img src='http://evil/x.png'>"));
}

// Ten thousand patches once made 30,000 labels, and painting the window ran
// out of stack.
void TestUpdateCenter::longPatchListIsCapped()
{
    OnlineWorld world;
    QList<QByteArray> items;
    // Names and links carry the running number, P0 to P9999, so the checks below can tell which
    // entries made it into the window and in which order.
    for (int i = 0; i < 10000; ++i) {
        const QByteArray n = QByteArray::number(i);
        items << patch("P" + n, "http://x/P" + n + ".exe");
    }
    serve(world.server, FakeHttpServer::text(versionXml("2.5")),
          FakeHttpServer::text(patches(items)));
    frmUpdateCenter w;
    w.setInstalledVersion(2, 5);
    bool updates = false;
    QVERIFY(w.Init(updates));
    QVERIFY(updates);
    w.show();
    // Grabbing the window paints every widget in it, so the test covers the painting and not just
    // the building of the rows.
    QVERIFY(!w.grab().isNull());
    QCOMPARE(shownRows(w), frmUpdateCenter::MaxPatchRows);
    // The rows keep the order of the list and are cut at its end. Counting starts at P0, so the
    // last row has a number one below the cap.
    QCOMPARE(w.lblUpdatesPatchesLabel.last()->text(),
             QStringLiteral("P%1").arg(frmUpdateCenter::MaxPatchRows - 1));
    QVERIFY(w.lblPatchesLeftOut->isVisible());
    // The user is told how many entries are missing: the 10000 sent, less the rows shown.
    QCOMPARE(w.lblPatchesLeftOut->text(),
             QStringLiteral("%1 weitere Updates/ Patches werden nicht angezeigt.")
                 .arg(10000 - frmUpdateCenter::MaxPatchRows));
    QVERIFY(!w.lblNoUpdatesAvailable->isVisible());
    // The rows shown still download their own patch.
    QCOMPARE(w.lblUpdatesPatchesLink[3]->property("Tag").toString(),
             QStringLiteral("http://x/P3.exe"));
}

void TestUpdateCenter::download_data()
{
    // A path starting with a slash. The test puts the server's own address in front of it, as that
    // is known only at run time.
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<Answer>("file");
    // The name expected in the updates folder. When it is empty, the folder must hold no file at
    // all after the download.
    QTest::addColumn<QString>("savedAs");
    // Which closing message is expected: 40001 for a saved file, 40002 for a download that failed
    // or was refused, 40003 for a file that arrived but did not pass its checks. The test maps
    // each number to the start of its German text.
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("reason"); // what a failure's message says beside the failure

    const QByteArray bytes("MZ installer bytes");
    const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    const QByteArray sha = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    QTest::newRow("no checks given")
        << QByteArray("/files/Patch_1.exe") << QByteArray() << FakeHttpServer::bytes(bytes)
        << "Patch_1.exe" << 40001 << QStringLiteral("");
    // The MD5 value is given in upper case and the SHA-256 value in lower case; both must match,
    // so the case of the digits does not count. The size given is 18, the length of the bytes
    // above.
    QTest::newRow("size and checksums match")
        << QByteArray("/files/Patch_1.exe")
        << "<PatchSize>" + QByteArray::number(bytes.size()) + "</PatchSize><PatchMD5>" +
               md5.toUpper() + "</PatchMD5><PatchSHA256>" + sha + "</PatchSHA256>"
        << FakeHttpServer::bytes(bytes) << "Patch_1.exe" << 40001 << QStringLiteral("");
    // The transfer itself succeeds and the mismatch is found afterwards. The file must still not
    // stay in the folder.
    QTest::newRow("wrong checksum")
        << QByteArray("/files/Patch_1.exe")
        << QByteArray("<PatchMD5>00112233445566778899aabbccddeeff"
                      "</PatchMD5>")
        << FakeHttpServer::bytes(bytes) << "" << 40003 << QStringLiteral("");
    // 18 bytes arrive where 5 were announced. This counts as a failed download, whereas too few
    // bytes, as in the next row, can only be noticed at the end and count as a failed check.
    QTest::newRow("larger than announced")
        << QByteArray("/files/Patch_1.exe") << QByteArray("<PatchSize>5</PatchSize>")
        << FakeHttpServer::bytes(bytes) << "" << 40002 << QStringLiteral("größer als angekündigt");
    QTest::newRow("smaller than announced")
        << QByteArray("/files/Patch_1.exe") << QByteArray("<PatchSize>500</PatchSize>")
        << FakeHttpServer::bytes(bytes) << "" << 40003 << QStringLiteral("");
    // A size no update has: refused before anything is fetched.
    QTest::newRow("announced size beyond the ceiling")
        << QByteArray("/files/Patch_1.exe") << QByteArray("<PatchSize>10737418240</PatchSize>")
        << FakeHttpServer::bytes(bytes) << "" << 40002 << QStringLiteral("größer als angekündigt");
    // The largest value a qint64 holds. Adding anything to it would overflow, so the limit has to
    // be compared without such a sum.
    QTest::newRow("announced size beyond any number")
        << QByteArray("/files/Patch_1.exe")
        << QByteArray("<PatchSize>9223372036854775807</PatchSize>") << FakeHttpServer::bytes(bytes)
        << "" << 40002 << QStringLiteral("größer als angekündigt");
    QTest::newRow("server error") << QByteArray("/files/Patch_1.exe") << QByteArray()
                                  << FakeHttpServer::text("gone", 404) << "" << 40002
                                  << QStringLiteral("Status 404");
    // Decoded, the last part of the link reads ../../.bashrc x.exe. What follows the last slash is
    // .bashrc x.exe; the leading dot goes and the blank becomes an underscore, which gives
    // bashrc_x.exe.
    QTest::newRow("unsafe name made safe")
        << QByteArray("/files/..%2F..%2F.bashrc%20x.exe") << QByteArray()
        << FakeHttpServer::bytes(bytes) << "bashrc_x.exe" << 40001 << QStringLiteral("");
}

void TestUpdateCenter::download()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, extra);
    QFETCH(Answer, file);
    QFETCH(QString, savedAs);
    QFETCH(int, message);
    QFETCH(QString, reason);
    OnlineWorld world;
    // The server's base address already ends in a slash, so the one at the start of the link is
    // cut off.
    const QByteArray address = world.server.base().toLatin1() + link.mid(1);
    serve(world.server, FakeHttpServer::text(versionXml("2.5")),
          FakeHttpServer::text("<UpdatesPatches><P><PatchName>P</PatchName><PatchInfo>i</PatchInfo>"
                               "<PatchLink>" +
                               address + "</PatchLink>" + extra + "</P></UpdatesPatches>"));
    // The handler is registered under the path in its encoded form. Decoded, %2F would become real
    // slashes and the path would no longer be the one requested.
    world.server.on(QUrl::fromEncoded(address).path(QUrl::FullyEncoded).toLatin1(), file);
    frmUpdateCenter w;
    w.setInstalledVersion(2, 5);
    bool updates = false;
    QVERIFY(w.Init(updates));
    QVERIFY(updates);
    w.lblUpdatesPatchesLink_Click(0);

    const QStringList texts = world.shownTexts();
    // Two messages are expected in every row: the notice before the download starts, then the
    // result.
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts[0].startsWith(QStringLiteral("Sie sind dabei")));
    const QDir updatesDir(AppFolders::updatesFolder());
    // Hidden files are listed too, because the temporary file of a download has a name with a
    // leading dot and would otherwise be overlooked.
    const QStringList files = updatesDir.entryList(QDir::Files | QDir::Hidden);
    if (savedAs.isEmpty()) {
        QVERIFY2(files.isEmpty(), qPrintable(files.join(QLatin1Char(','))));
        QVERIFY(w.lastSavedFile().isEmpty());
        QCOMPARE(world.messages->shown[1].icon, MessageService::Icon::Critical);
    } else {
        QCOMPARE(files, QStringList{savedAs});
        const QString path = updatesDir.filePath(savedAs);
        QCOMPARE(w.lastSavedFile(), path);
        QVERIFY(texts[1].contains(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("MZ installer bytes"));
        // Never made executable.
        QCOMPARE(QFileInfo(path).permissions() &
                     (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }
    const QHash<int, QString> starts{{40001, QStringLiteral("Das Update/ Patch wurde")},
                                     {40002, QStringLiteral("Der Download des Updates")},
                                     {40003, QStringLiteral("Die heruntergeladene Datei")}};
    QVERIFY2(texts[1].startsWith(starts.value(message)), qPrintable(texts[1]));
    QVERIFY2(texts[1].contains(reason), qPrintable(texts[1]));
}

// A download up to the ceiling is written into the updates folder as it
// arrives: memory stays flat, whether the file is taken or, as endless data
// past the ceiling, refused. The test lowers the ceiling so that a machine
// with little room left on its disk runs it too; a download held in memory
// still shows.
void TestUpdateCenter::largeDownloadGoesStraightToItsFile_data()
{
    QTest::addColumn<Answer>("file");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("saved");
    // Exactly at the limit, 167772160 bytes, and announced as such: a size equal to the ceiling is
    // still accepted.
    QTest::newRow("as large as the ceiling, as announced")
        << FakeHttpServer::generated(DownloadCeiling)
        << "<PatchSize>" + QByteArray::number(DownloadCeiling) + "</PatchSize>" << true;
    // A chunked answer announces no length, so only counting the bytes as they arrive can end it.
    QTest::newRow("endless chunked data")
        << FakeHttpServer::endlessChunks() << QByteArray() << false;
}

void TestUpdateCenter::largeDownloadGoesStraightToItsFile()
{
    QFETCH(Answer, file);
    QFETCH(QByteArray, extra);
    QFETCH(bool, saved);
    OnlineWorld world;
    const QByteArray address = world.server.base().toLatin1() + "files/Big.exe";
    serve(world.server, FakeHttpServer::text(versionXml("2.5")),
          FakeHttpServer::text("<UpdatesPatches><P><PatchName>P</PatchName><PatchInfo>i</PatchInfo>"
                               "<PatchLink>" +
                               address + "</PatchLink>" + extra + "</P></UpdatesPatches>"));
    world.server.on("/files/Big.exe", file);
    frmUpdateCenter w;
    w.setInstalledVersion(2, 5);
    // Has to be set before the click, as the download is measured against it.
    w.maxDownloadBytes = DownloadCeiling;
    bool updates = false;
    QVERIFY(w.Init(updates));

    // Measuring starts after Init, so the memory for the dialog and the check does not count
    // towards the download.
    const PeakMemory::Growth growth;
    QVERIFY(growth.isValid());
    w.lblUpdatesPatchesLink_Click(0);
    // The file is 160 MiB, so holding it in memory would go far beyond 48 MiB, while the margin
    // leaves room for buffers.
    QVERIFY2(growth.mib() < 48, qPrintable(QString::number(growth.mib()) + " MiB"));

    const QStringList texts = world.shownTexts();
    QCOMPARE(texts.size(), 2);
    const QDir updatesDir(AppFolders::updatesFolder());
    const QStringList files = updatesDir.entryList(QDir::Files | QDir::Hidden);
    if (!saved) {
        QVERIFY2(texts[1].startsWith(QStringLiteral("Der Download des Updates")),
                 qPrintable(texts[1]));
        QVERIFY2(files.isEmpty(), qPrintable(files.join(QLatin1Char(','))));
        QVERIFY(world.logText().contains(QStringLiteral("größer als erlaubt")));
        return;
    }
    QCOMPARE(files, QStringList{QStringLiteral("Big.exe")});
    QCOMPARE(w.lastSavedFile(), updatesDir.filePath(QStringLiteral("Big.exe")));
    QFile big(w.lastSavedFile());
    QCOMPARE(big.size(), file.generatedBytes);
    // Samples across the file: the bytes arrived in order.
    QVERIFY(big.open(QIODevice::ReadOnly));
    // Takes the first and last byte and two places in between. The expected value is computed from
    // the position, so a block that was lost, doubled or swapped before a sample can show up
    // there.
    for (const qint64 at :
         {qint64(0), qint64(257023), qint64(100000007), file.generatedBytes - 1}) {
        QVERIFY(big.seek(at));
        char c = 0;
        QVERIFY(big.getChar(&c));
        QCOMPARE(c, FakeHttpServer::generatedByte(at));
    }
    big.close();
    // Clears the 160 MiB away at once, so they do not take up space during the tests that follow.
    QVERIFY(big.remove());
}

void TestUpdateCenter::downloadKeepsAnExistingFile()
{
    OnlineWorld world;
    const QString address = world.server.base() + QStringLiteral("Tavlin26.exe");
    serve(world.server,
          FakeHttpServer::text("<Version><AktuelleVersion>2.6</AktuelleVersion><Link>" +
                               address.toLatin1() + "</Link><Updateinfo>i</Updateinfo></Version>"),
          FakeHttpServer::text(""));
    world.server.on("/Tavlin26.exe", FakeHttpServer::bytes("new"));
    // No download has run yet, so the folder has to be made before a file can be put into it.
    QVERIFY(AppFolders::makePrivateFolder(AppFolders::updatesFolder()));
    QFile old(AppFolders::updatesFolder() + QStringLiteral("/Tavlin26.exe"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    frmUpdateCenter w;
    w.setInstalledVersion(2, 5);
    bool updates = false;
    QVERIFY(w.Init(updates));
    w.lblDownloadTavlin_Click();
    // The number goes between the name and the ending, so the new file keeps its .exe.
    QCOMPARE(w.lastSavedFile(), AppFolders::updatesFolder() + QStringLiteral("/Tavlin26 (2).exe"));
    // Opened again for reading: the earlier file must still have its old content, not merely its
    // name.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
}

void TestUpdateCenter::downloadCancelled()
{
    OnlineWorld world;
    const QString address = world.server.base() + QStringLiteral("Tavlin26.exe");
    serve(world.server,
          FakeHttpServer::text("<Version><AktuelleVersion>2.6</AktuelleVersion><Link>" +
                               address.toLatin1() + "</Link><Updateinfo>i</Updateinfo></Version>"),
          FakeHttpServer::text(""));
    // The server never answers this request, so the download is sure to be still running when the
    // button is pressed.
    Answer slow;
    slow.hang = true;
    world.server.on("/Tavlin26.exe", slow);
    frmUpdateCenter w;
    w.setInstalledVersion(2, 5);
    bool updates = false;
    QVERIFY(w.Init(updates));
    bool progressShown = false;
    // Set up before the click, because lblDownloadTavlin_Click returns only when the download is
    // over. The timer fires while it waits, notes whether bar and button are there, and presses
    // the button.
    QTimer::singleShot(100, this, [&] {
        progressShown = w.prgDownload->isVisibleTo(&w) && w.cmdDownloadAbbrechen->isVisibleTo(&w);
        w.cmdDownloadAbbrechen->click();
    });
    w.lblDownloadTavlin_Click();
    QVERIFY(progressShown);
    // After cancelling, the bar must be hidden again, so that the dialog is ready for another try.
    QVERIFY(!w.prgDownload->isVisibleTo(&w));
    QCOMPARE(world.shownTexts().last(), QStringLiteral("Der Download wurde abgebrochen."));
    QVERIFY(QDir(AppFolders::updatesFolder()).entryList(QDir::Files).isEmpty());
}

// Where the file system gives no unnamed files, a killed download leaves
// its hidden file in the folder. The next download or the next start removes
// it; files that are not a download's by name stay, and so does the file of
// a download that still runs.
void TestUpdateCenter::killedDownloadIsRemovedByTheNextRun_data()
{
    QTest::addColumn<bool>("byDownload"); // else by the start
    QTest::newRow("the next download") << true;
    QTest::newRow("the next start") << false;
}

void TestUpdateCenter::killedDownloadIsRemovedByTheNextRun()
{
    QFETCH(bool, byDownload);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Updates"));
    QProcess child;
    // Starts this same program a second time. main sees the flag and runs the download instead of
    // the tests, which gives a file that really belongs to another living process.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(DownloadChildFlag), folder});
    QVERIFY(child.waitForStarted());
    // Waits for the line with the path, but stops if the child ends early. The path is then empty
    // and the check on its name fails.
    while (!child.canReadLine() && child.state() == QProcess::Running)
        child.waitForReadyRead(30000);
    const QString running = QString::fromLocal8Bit(child.readLine().trimmed());
    QVERIFY(QFileInfo(running).fileName().startsWith(QStringLiteral(".download-")));
    const auto put = [&folder](const QString &name) {
        QFile f(QDir(folder).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'k'));
    };
    // No process has this file open, whereas the child still holds its own. The two names look
    // alike, so the clean-up cannot decide by name alone.
    put(QStringLiteral(".download-Ab12Cd")); // the killed one
    // Two near misses: this one has the prefix but only five characters after it instead of six,
    // and the next one lacks the leading dot. Neither may be removed.
    put(QStringLiteral(".download-notes"));
    put(QStringLiteral("download-Ab12Ce"));
    const auto inFolder = [&folder] {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };

    // The leftover .download-Ab12Cd is the only file missing here; the child's file has to survive
    // the clean-up.
    QStringList expected = {QStringLiteral(".download-notes"), QStringLiteral("download-Ab12Ce"),
                            QFileInfo(running).fileName()};
    // Beginning another download has to clear the leftover by itself. Once kept, its own file
    // appears under its final name and joins the expected list.
    if (byDownload) {
        UpdateDownload::IncomingFile other(folder, QStringLiteral("Update.bin"));
        QVERIFY(other.start());
        QCOMPARE(other.write("update"), qint64(6));
        QCOMPARE(other.keep(), QDir(folder).filePath(QStringLiteral("Update.bin")));
        expected << QStringLiteral("Update.bin");
    } else {
        UpdateDownload::removeLeftovers(folder);
    }
    // Sorted in the same way as the listing, since the child's file has a random name and its
    // place among the others is not known beforehand.
    expected.sort();
    QCOMPARE(inFolder(), expected);

    // Ends the read loop in the child, which then leaves normally. Its file must now be gone
    // without any further clean-up.
    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(running));
}

void TestUpdateCenter::safeFileNames_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "http://x/a/Patch-2.5_1.exe"
                           << "Patch-2.5_1.exe";
    QTest::newRow("query ignored") << "http://x/P.exe?x=../../y"
                                   << "P.exe";
    // The encoded slashes count as separators after decoding: a/../b.exe leaves only what follows
    // the last one, b.exe.
    QTest::newRow("encoded slash") << "http://x/a%2F..%2Fb.exe"
                                   << "b.exe";
    // The colon and the blank are replaced one by one, hence the two underscores in C__Setup.exe.
    QTest::newRow("blanks and colons") << "http://x/C:%20Setup.exe"
                                       << "C__Setup.exe";
    QTest::newRow("leading dots") << "http://x/..hidden"
                                  << "hidden";
    // The name has 50 + 1 + 119 = 170 characters. Keeping the last 120 makes it start with the
    // dot, which must go as well, leaving 119. Leading dots therefore have to be removed after the
    // cut; done only before it, the result would be a hidden file.
    QTest::newRow("a dot where a long name is cut")
        << QStringLiteral("http://x/") + QString(50, QLatin1Char('a')) + QStringLiteral(".") +
               QString(119, QLatin1Char('b'))
        << QString(119, QLatin1Char('b'));
    // When the address gives no usable name, a fixed one takes its place, so a download never ends
    // up without a file name.
    QTest::newRow("nothing left") << "http://x/"
                                  << "Update.bin";
    QTest::newRow("only odd characters") << "http://x/%00%01"
                                         << "Update.bin";
}

void TestUpdateCenter::safeFileNames()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(UpdateDownload::safeFileName(QUrl(address)), name);
}

int main(int argc, char **argv)
{
    // Checked before the application object is created. The child needs no windows and makes do
    // with QCoreApplication, and Qt Test never gets to see the flag.
    if (argc == 3 && std::strcmp(argv[1], DownloadChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return runDownloadChild(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestUpdateCenter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_updatecenter.moc"
