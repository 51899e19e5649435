/*
 * Runs the film look-up end to end, from ctlBrenvik::SearchBrenvik through the modal frmSearch
 * dialog to the record handed back, against a local fake HTTP server and a small archive file.
 * SearchBrenvik does not return while its dialog is open, so a test queues its clicks with
 * whenOpen() first, then makes the call, and checks the record, messages, log and requests
 * afterwards. The archive is built once and shared, while init() gives every test a new
 * environment and server and points the service addresses at that server. Addresses, date format,
 * program folder and Brenvik::globals() are process-wide, so the order of init() and cleanup()
 * around each test matters.
 */
#include "archivefixture.h"
#include "brenviktestsupport.h"
#include "support/fakehttpserver.h"
#include "support/peakmemory.h"

#include "dvdlookup/brenvikglobals.h"
#include "dvdlookup/brenvikreader.h"
#include "dvdlookup/brenviktext.h"
#include "dvdlookup/ctlbrenvik.h"
#include "dvdlookup/frmofflinebrenvikdetailview.h"
#include "dvdlookup/frmsearch.h"
#include "platform/appfolders.h"
#include "shared/companionstatus.h"
#include "shared/httpclient.h"
#include "shared/md5hashprovider.h"
#include "shared/serviceaddress.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <functional>


using Brenvik::frmSearch;

namespace {

// Serves both as the cover stored in the archive and as the body of /cover.jpg, so online and
// offline tests compare against the same bytes. The space after \xd8 ends the hex escape; a hex
// digit placed there would be read as part of it.
const QByteArray Picture = QByteArrayLiteral("\xff\xd8 online picture");

// Wraps search rows as well as the fields of a single film, since both kinds of answer share this
// root element.
QByteArray germanList(const QByteArray &films)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Brenvik>" + films + "</Brenvik>";
}

// The title goes into the XML as it stands, so callers must escape it themselves, as in "Alien
// &amp; Co". The uid and multibox values come back joined in the row's option tag: uid 9 with the
// default "0" gives "9|0".
QByteArray germanRow(const QByteArray &uid, const QByteArray &title,
                     const QByteArray &multibox = "0")
{
    return "<DVD><UID>" + uid + "</UID><Multibox>" + multibox + "</Multibox><Titel>" + title +
           "</Titel><Mediatype>1</Mediatype><Link>http://dvd.example/" + uid +
           "</Link><FSK>12</FSK><Laufzeit>95</Laufzeit><Genre>Drama</Genre></DVD>";
}

// Searches the top-level widgets because SearchBrenvik creates the dialog itself and hands out no
// pointer to it. Hidden dialogs are skipped, so nullptr means that none is on screen.
frmSearch *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<frmSearch *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// Lets a test check that the status window is gone by the time a search click returns, while the
// dialog is still open.
bool statusWindowOpen()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<CompanionStatusWindow *>(w) && w->isVisible())
            return true;
    }
    return false;
}

// Runs steps on the dialog once it is shown modally; the last step should
// close it (or the test's cancel does).
void whenOpen(std::function<void(frmSearch *)> steps)
{
    // A zero timer fires only when an event loop runs, which here is the one SearchBrenvik enters
    // for its dialog. whenOpen() must therefore come before that call. The steps are captured by
    // value because whenOpen() has returned by the time they run.
    QTimer::singleShot(0, [steps] {
        frmSearch *dialog = openDialog();
        QVERIFY(dialog);
        steps(dialog);
        // A failed QVERIFY or QCOMPARE inside the steps returns only from the steps, so this line
        // is still reached. Without the reject, a dialog that the steps left open would keep
        // SearchBrenvik from returning and hang the test.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The video view's side of the look-up: it sets the six properties, calls
// SearchBrenvik and takes the record by value.
struct FakeVideoHost
{
    ctlBrenvik control;
    QString archive;
    QString language = QStringLiteral("DE");

    bool lookUp(const QString &title, bool offline, qint32 id, const QString &medium,
                udtBrenvik_Data &taken, qint32 &errNo)
    {
        control.setDVDArchivDBPath(archive);
        // These paths do not exist, and the look-ups through this host succeed all the same. A
        // test that opens the detail view has to set a real template.
        control.setDVDArchivTemplateFile(QStringLiteral("/nonexistent/Standard.html"));
        control.setDVDArchivTemplateImagePath(QStringLiteral("/nonexistent/Standard"));
        control.setUserID(QStringLiteral("USER-1"));
        control.setDeveloperToken(QStringLiteral("token"));
        control.setSearchLanguage(language);
        QString descr;
        const bool ok = control.SearchBrenvik(title, offline, id, &errNo, &descr, medium);
        // The record is copied out only on success; after a cancel or failure the caller's
        // variable keeps what it held.
        if (ok)
            taken = control.BrenvikData();
        return ok;
    }
};

} // namespace

class TestCtlBrenvik : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once, but init() and cleanup() around every test function and
    // every data row, so two rows of one test never share a server or a message queue.
    void initTestCase();
    void init();
    void cleanup();

    void loaderOutlivesTheFirstControl();
    void emptyLanguageBecomesGerman();
    void onlineGermanEndToEnd();
    void onlineEnglishEndToEnd();
    void failingNoticeKeepsTheFilm();
    void offlineEndToEnd();
    void offlineByIdWithoutTitle_data();
    void offlineByIdWithoutTitle();
    void offlineNoHit_data();
    void offlineNoHit();
    void emptyTitleAsks();
    void unreachableServiceClosesStatus();
    void brokenFilmThenCancel();
    void listClearedBeforeEverySearch();
    void longAnswerShowsItsFirstRows();
    void multiboxCancelSearchesByText();
    void pictureOnlyOverHttp_data();
    void pictureOnlyOverHttp();
    void otherLanguageSendsNothing();
    void unsetHostExplainsAndSendsNothing_data();
    void unsetHostExplainsAndSendsNothing();
    void offlineTitleOpensDetailView();
    void webAddresses_data();
    void webAddresses();

private:
    // Held by pointer so that init() can build these two afresh and cleanup() can destroy them at
    // a chosen point; unreachableServiceClosesStatus() also uses this to drop the server in
    // mid-test.
    std::unique_ptr<BrenvikTestEnvironment> m_env;
    std::unique_ptr<FakeHttpServer> m_server;
    // Lives as long as the test object, so the archive file stays in place for all tests and its
    // folder is removed at the end.
    QTemporaryDir m_data;
    QString m_archive;
};

void TestCtlBrenvik::initTestCase()
{
    m_archive = m_data.filePath(QStringLiteral("DVD-Archiv.db"));
    // Id 7 is a plain film with a cover and id 8 a multibox. Both titles contain "Alien", so an
    // offline search for that word gives two rows, while a look-up by id picks exactly one.
    ArchiveRow alien{7, QStringLiteral("Alien"), QStringLiteral("Alien"),
                     QStringLiteral("4010232001234")};
    alien.cover = Picture;
    ArchiveRow box{8, QStringLiteral("Alien Quadrilogy"), QString(),
                   QStringLiteral("4010232009999")};
    box.multibox = true;
    // The tests share this one file, so none may change it; offlineEndToEnd() compares its digest
    // before and after a look-up.
    QVERIFY(makeArchive(m_archive, {alien, box}));
}

void TestCtlBrenvik::init()
{
    m_env = std::make_unique<BrenvikTestEnvironment>();
    m_server = std::make_unique<FakeHttpServer>();
    ServiceAddress::setBaseAddress(m_server->base());
    // The German service takes host and port in one string, the English one as two separate
    // values. Both lead to the same fake server, whose port is known only after it has been
    // created.
    ServiceAddress::DvdServices services;
    services.germanHost = QStringLiteral("127.0.0.1:%1").arg(m_server->port());
    services.englishHost = QStringLiteral("127.0.0.1");
    services.englishPort = m_server->port();
    services.partnerKey = QStringLiteral("PARTNER8");
    ServiceAddress::setDvdServices(services);
    // Fixes the date format, so that expected texts such as "22.06.1999" do not depend on the
    // locale of the machine running the tests.
    BrenvikText::setLocaleDateFormat(QStringLiteral("."), QStringLiteral("dd.MM.yyyy"));
    const QByteArray coverLink = m_server->base().toLatin1() + "cover.jpg";
    // One path serves both steps of a look-up, and the action parameter decides between list and
    // film details. The cover link is captured by value because the handler runs long after init()
    // has returned.
    m_server->on("/partner/tavlin/tavlin.php", [coverLink](const FakeHttpServer::Request &r) {
        const QUrlQuery query(QString::fromLatin1(r.query()));
        if (query.queryItemValue(QStringLiteral("action")) == QStringLiteral("search"))
            return FakeHttpServer::text(germanList(germanRow("D42", "Alien &amp; Co")));
        // FSK and running time differ on purpose from those in the list row (16 and 117 here, 12
        // and 95 there), so a test can tell which answer filled the record.
        return FakeHttpServer::text(germanList(
            "<Filmtitel>Alien &amp; Co</Filmtitel><FSK>16</FSK><Laufzeit>117</Laufzeit>"
            "<Regie>Ridley Scott</Regie><Coverlink>" +
            coverLink +
            "</Coverlink>"
            "<Darsteller>Sigourney Weaver , John Hurt</Darsteller><VÖDatum>24.12.2007</VÖDatum>"
            "<Indiziert>0</Indiziert><Mediatype>1</Mediatype>"));
    });
    m_server->on("/cover.jpg", FakeHttpServer::bytes(Picture));
    m_server->on("/Services/OnlineRequest.aspx", FakeHttpServer::text("OK"));
}

void TestCtlBrenvik::cleanup()
{
    // The settings reset here belong to the process, not to the test object; left in place they
    // would carry over into the next test.
    BrenvikText::setLocaleDateFormat({}, {});
    Brenvik::globals() = Brenvik::GlobalSettings();
    AppFolders::setProgramFolder(QString());
    m_server.reset();
    m_env.reset();
    // A dialog still visible here would be found by openDialog() in the next test, which would
    // then click on the wrong one.
    QVERIFY(!openDialog());
}

void TestCtlBrenvik::loaderOutlivesTheFirstControl()
{
    // An English program folder with the component's storages.
    QTemporaryDir program;
    QDir().mkpath(program.filePath(QStringLiteral("Language")));
    QFile ini(program.filePath(QStringLiteral("Language.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The suffix _EN, the prefix Control_ and the extension .csv match the names of the storages
    // copied below, such as Control_brenvik_EN.csv.
    ini.write("[Language]\r\nLanguage=_EN\r\nPrefix=Control_\r\nExtension=.csv\r\n");
    ini.close();
    const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin/Language/");
    for (const char *kind : {"Control", "Menue", "String"}) {
        const QString name = QString::fromLatin1(kind) + QStringLiteral("_brenvik_EN.csv");
        // The copy is itself a check: if a storage is absent from the build folder, the test stops
        // here and names the file, instead of failing later on a German text.
        QVERIFY2(QFile::copy(built + name, program.filePath(QStringLiteral("Language/")) + name),
                 qPrintable(name));
    }
    AppFolders::setProgramFolder(program.path());
    const QString german = QStringLiteral("Sie müssen zuerst einen Film wählen.");

    auto first = std::make_unique<ctlBrenvik>();
    auto second = std::make_unique<ctlBrenvik>();
    // Both controls count as users of one shared loader. Destroying the first must only lower the
    // count, so text 25 still has to come out in English afterwards.
    QCOMPARE(Brenvik::loaderUsers(), 2);
    first.reset();
    QCOMPARE(Brenvik::text(25, german), QStringLiteral("Please choose a film first."));
    {
        // The inner scope destroys the dialog before the last control goes and the loader with it.
        frmSearch dialog;
        QCOMPARE(dialog.cmdSuchen->text(), QStringLiteral("Searc&h"));
    }
    // With the last user gone the count is 0 and the loader is null, and Brenvik::text() then
    // returns the German default passed to it.
    second.reset();
    QCOMPARE(Brenvik::loaderUsers(), 0);
    QVERIFY(!Brenvik::loader());
    QCOMPARE(Brenvik::text(25, german), german);
}

void TestCtlBrenvik::emptyLanguageBecomesGerman()
{
    ctlBrenvik control;
    ctlBrenvik other;
    // The language belongs to each control, the archive path to all of them. The EN set here must
    // not reach the first control, which still has no language and has to end up with DE.
    other.setSearchLanguage(QStringLiteral("EN"));
    // The archive's properties are one set for every control.
    other.setDVDArchivDBPath(QStringLiteral("/data/DVD-Archiv.db"));
    QCOMPARE(control.DVDArchivDBPath(), QStringLiteral("/data/DVD-Archiv.db"));
    udtBrenvik_Data previous;
    previous.strFilmtitel = QStringLiteral("earlier film");
    // The steps only look at the dialog and leave it open, so whenOpen() rejects it. A cancelled
    // dialog makes SearchBrenvik return false but is no error: errNo stays 0 and nothing is
    // logged.
    whenOpen([](frmSearch *d) {
        QCOMPARE(d->cboDatenbank->currentText(), QStringLiteral("OnlineBrenvik"));
    });
    qint32 errNo = 0;
    QVERIFY(!control.SearchBrenvik(QStringLiteral("Alien"), false, -1, &errNo));
    QCOMPARE(control.SearchLanguage(), QStringLiteral("DE"));
    QCOMPARE(Brenvik::globals().g_strSearchLanguage, QStringLiteral("DE"));
    QCOMPARE(errNo, 0);
    QCOMPARE(m_env->logEntries(), 0);
}

void TestCtlBrenvik::onlineGermanEndToEnd()
{
    FakeVideoHost host;
    host.archive = m_archive;
    // The search answer holds a single film, which the dialog selects by itself, so saving works
    // without a click on an option.
    whenOpen([](frmSearch *d) {
        d->cmdSuchen_Click();
        QCOMPARE(d->rowCount(), 1);
        QCOMPARE(d->selectedRow(), 0); // one film is chosen at once
        QVERIFY(d->cmdSpeichern->isEnabled());
        d->cmdSpeichern_Click();
    });
    udtBrenvik_Data film;
    qint32 errNo = 0;
    // The medium narrows the search: "Blu-ray Disc" is sent as mediatype=4 in the first request
    // checked below.
    QVERIFY(host.lookUp(QStringLiteral("Alien & Co"), false, -1, QStringLiteral("Blu-ray Disc"),
                        film, errNo));
    QCOMPARE(film.strFilmtitel, QStringLiteral("Alien & Co"));
    // The record is filled from the details and not from the list row: 16 becomes "FSK-16", and
    // the running time is 117 rather than 95.
    QCOMPARE(film.strFSK, QStringLiteral("FSK-16"));
    QCOMPARE(film.intLaufzeit, qint16(117));
    // The answer has "Sigourney Weaver , John Hurt"; the names are split at the comma and lose the
    // blanks around it.
    QCOMPARE(film.a1_strSchauspieler, (QStringList{"Sigourney Weaver", "John Hurt"}));
    QCOMPARE(film.strVÖDatum, QStringLiteral("24.12.2007"));
    QFile picture(film.strMiniCoverPath);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), Picture);

    const auto search = m_server->requestsTo("/partner/tavlin/tavlin.php");
    // Exactly two requests, first the search and then the fetch by the uid D42 from the chosen
    // row. The cover is fetched from another path and does not count here.
    QCOMPARE(search.size(), 2);
    QCOMPARE(search[0].query(),
             QByteArray("action=search&suchbegriff=Alien%20%26%20Co&version=25&mediatype=4"));
    QCOMPARE(search[1].query(), QByteArray("action=get&dvdcode=D42&version=25"));
    const auto notice = m_server->requestsTo("/Services/OnlineRequest.aspx");
    // The usage notice goes out once for each film taken, after which a whole online look-up has
    // made four requests: search, details, cover and notice.
    QCOMPARE(notice.size(), 1);
    QCOMPARE(notice[0].query(),
             QByteArray("ID=USER-1&Version=25&Mode=Inform&ModeDetail=Download&Language=DE"
                        "&Module=Brenvik&Keyword=Alien%20%26%20Co"));
    // The record went by value: a later change in the control leaves it.
    host.control.setSearchLanguage(QStringLiteral("EN"));
    QCOMPARE(film.strFilmtitel, QStringLiteral("Alien & Co"));
}

void TestCtlBrenvik::onlineEnglishEndToEnd()
{
    // Two films come back, so nothing is selected at once and the steps have to choose row 0
    // before saving. The details use another root element than the list.
    m_server->on("/Mother/xmlservice", [](const FakeHttpServer::Request &r) {
        const QUrlQuery query(QString::fromLatin1(r.query()));
        if (query.queryItemValue(QStringLiteral("action")) == QStringLiteral("search"))
            return FakeHttpServer::text(germanList(
                "<Film><Uid>E1</Uid><Title>Heat</Title><Mediatype>4</Mediatype><Link>x</Link>"
                "<Rating>R</Rating><Runtime>170</Runtime><Genre>Crime</Genre></Film>"
                "<Film><Uid>E2</Uid><Title>Heat 2</Title><Mediatype>1</Mediatype><Link>x</Link>"
                "<Rating>R</Rating><Runtime>100</Runtime><Genre>Crime</Genre></Film>"));
        return FakeHttpServer::text(
            "<movie><Title>Heat</Title><Rating>R</Rating><Mediatype>4</Mediatype>"
            "<ReleaseDate>1999-06-22</ReleaseDate></movie>");
    });
    FakeVideoHost host;
    host.archive = m_archive;
    host.language = QStringLiteral("EN");
    whenOpen([](frmSearch *d) {
        d->cmdSuchen_Click();
        QCOMPARE(d->rowCount(), 2);
        QCOMPARE(d->row(0).titleToolTip, QStringLiteral("Heat [Blu-ray Disc]"));
        d->optSelection_Click(0);
        d->cmdSpeichern_Click();
    });
    udtBrenvik_Data film;
    qint32 errNo = 0;
    // The 11 digits typed here are sent as 12: "12345678901" becomes "012345678901" with a leading
    // zero, in the keyword as well as in the hash.
    QVERIFY(
        host.lookUp(QStringLiteral("12345678901"), false, -1, QStringLiteral("all"), film, errNo));
    // Media type 4 gives two texts, the medium "Blu-ray Disc" and the type "BLU-RAY". The date
    // 1999-06-22 is turned into the format set in init().
    QCOMPARE(film.strMedium, QStringLiteral("Blu-ray Disc"));
    QCOMPARE(film.strDVDTyp, QStringLiteral("BLU-RAY"));
    QCOMPARE(film.strVÖDatum, QStringLiteral("22.06.1999"));
    // No multibox question for English films.
    QVERIFY(m_env->messages->shown.isEmpty());
    const auto requests = m_server->requestsTo("/Mother/xmlservice");
    QCOMPARE(requests.size(), 2);
    // The hash covers the partner key followed by the padded keyword, PARTNER8 and 012345678901
    // written together. The key itself must not appear in the request, which is checked below.
    const QString hash = MD5HashProvider().GetPasswordHash(QStringLiteral("PARTNER8012345678901"));
    QCOMPARE(requests[0].query(),
             ("action=search&DevId=tavlin&keyword=012345678901&Hash=" + hash + "&version=25")
                 .toLatin1());
    QVERIFY(!requests[0].target.contains("PARTNER8"));
    QVERIFY(requests[1].query().startsWith("action=get&DevId=tavlin&dvdcode=E1&Hash="));
    QVERIFY(
        m_server->requestsTo("/Services/OnlineRequest.aspx")[0].query().contains("&Language=EN&"));
}

void TestCtlBrenvik::failingNoticeKeepsTheFilm()
{
    // Takes the place of the "OK" answer from init(). The notice is sent and fails with status
    // 500, yet the look-up returns the film, and the failure shows up only as one log entry.
    m_server->on("/Services/OnlineRequest.aspx", FakeHttpServer::text("boom", 500));
    FakeVideoHost host;
    host.archive = m_archive;
    whenOpen([](frmSearch *d) {
        d->cmdSuchen_Click();
        d->cmdSpeichern_Click();
    });
    udtBrenvik_Data film;
    qint32 errNo = 0;
    QVERIFY(host.lookUp(QStringLiteral("Alien"), false, -1, QStringLiteral("DVD"), film, errNo));
    QCOMPARE(film.strFilmtitel, QStringLiteral("Alien & Co"));
    QCOMPARE(m_server->requestsTo("/Services/OnlineRequest.aspx").size(), 1);
    QCOMPARE(m_env->logEntries(), 1);
}

void TestCtlBrenvik::offlineEndToEnd()
{
    FakeVideoHost host;
    host.archive = m_archive;
    // Taken before the look-up and compared at the end, to show that searching and reading the
    // cover leave the archive unchanged byte for byte.
    const QByteArray before = fileDigest(m_archive);
    whenOpen([](frmSearch *d) {
        QCOMPARE(d->cboDatenbank->currentText(), QStringLiteral("OfflineBrenvik"));
        d->cmdSuchen_Click();
        // Both archive films match "Alien", so the row must be chosen by hand; row 0 is the plain
        // film with id 7.
        QCOMPARE(d->rowCount(), 2);
        d->optSelection_Click(0);
        d->cmdSpeichern_Click();
    });
    udtBrenvik_Data film;
    qint32 errNo = 0;
    QVERIFY(host.lookUp(QStringLiteral("Alien"), true, -1, QStringLiteral("DVD"), film, errNo));
    QCOMPARE(film.strFilmtitel, QStringLiteral("Alien"));
    QCOMPARE(film.strEANCode, QStringLiteral("4010232001234"));
    QCOMPARE(film.strVÖDatum, QStringLiteral("24.12.2007"));
    QFile picture(film.strMiniCoverPath);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), Picture);
    QVERIFY(m_server->requests.isEmpty()); // offline: no request, no usage notice
    QCOMPARE(fileDigest(m_archive), before);
}

void TestCtlBrenvik::offlineByIdWithoutTitle_data()
{
    QTest::addColumn<bool>("offlinePreferred");
    QTest::addColumn<QString>("title");
    QTest::newRow("offline preferred, no title") << true << QString();
    // The id outweighs the other arguments: even with online preferred and a title given, the film
    // has to come from the archive.
    QTest::newRow("online preferred") << false << QStringLiteral("Alien");
}

// An archive DVD named by the caller is taken straight from the archive
// file: no dialog to click through, no online request.
void TestCtlBrenvik::offlineByIdWithoutTitle()
{
    QFETCH(bool, offlinePreferred);
    QFETCH(QString, title);
    FakeVideoHost host;
    host.archive = m_archive;
    bool dialogShown = false;
    // whenOpen() does not fit here because it fails when no dialog appears. This guard closes an
    // unexpected dialog, so that the test fails instead of waiting for a click.
    QTimer::singleShot(0, [&dialogShown] {
        if (frmSearch *d = openDialog()) {
            dialogShown = true;
            d->reject();
        }
    });
    udtBrenvik_Data film;
    qint32 errNo = 0;
    QVERIFY(host.lookUp(title, offlinePreferred, 7, QStringLiteral("DVD"), film, errNo));
    QCOMPARE(film.strFilmtitel, QStringLiteral("Alien"));
    QCOMPARE(film.strEANCode, QStringLiteral("4010232001234"));
    QVERIFY(!dialogShown);
    QVERIFY(m_env->messages->shown.isEmpty());
    QVERIFY(m_server->requests.isEmpty());
    // The guard holds a reference to the local dialogShown, so it has to fire before this function
    // returns. If no event loop has run so far, it is still pending here.
    QCoreApplication::processEvents(); // the guard above runs now, harmlessly
    QVERIFY(!dialogShown);
}

void TestCtlBrenvik::offlineNoHit_data()
{
    QTest::addColumn<bool>("searchOnline");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TestCtlBrenvik::offlineNoHit()
{
    QFETCH(bool, searchOnline);
    // The answer must be queued before the search, because the question comes up in the middle of
    // the click on the search button.
    m_env->messages->queueAnswer(searchOnline ? MessageService::Answer::Yes
                                              : MessageService::Answer::No);
    FakeVideoHost host;
    host.archive = m_archive;
    // On Yes the same click switches the database to online and searches again. The fake server
    // returns its one film for every keyword, so a search for "Ronin" also gives one row. No film
    // is saved, hence the look-up returns false in both cases.
    whenOpen([searchOnline](frmSearch *d) {
        d->cmdSuchen_Click();
        QCOMPARE(d->rowCount(), searchOnline ? 1 : 0);
        QCOMPARE(d->cboDatenbank->currentText(),
                 searchOnline ? QStringLiteral("OnlineBrenvik") : QStringLiteral("OfflineBrenvik"));
        QCOMPARE(d->searchOffline(), !searchOnline);
    });
    udtBrenvik_Data film;
    qint32 errNo = 0;
    QVERIFY(!host.lookUp(QStringLiteral("Ronin"), true, -1, QStringLiteral("DVD"), film, errNo));
    QCOMPARE(m_env->messages->shown.size(), 1);
    QCOMPARE(m_env->messages->shown[0].text,
             QStringLiteral(
                 "Es konnte kein entsprechender Eintrag in der OfflineBrenvik gefunden werden.\n\n"
                 "Wollen Sie nach Ronin online in der Brenvik suchen?"));
    QCOMPARE(m_env->messages->shown[0].buttons, MessageService::Buttons::YesNo);
    // A "No" must not reach the service at all, while a "Yes" sends the search but no fetch of
    // details.
    QCOMPARE(m_server->requestsTo("/partner/tavlin/tavlin.php").size(), searchOnline ? 1 : 0);
}

void TestCtlBrenvik::emptyTitleAsks()
{
    ctlBrenvik control;
    whenOpen([](frmSearch *d) {
        d->txtFilmTitel->clear();
        QTest::keyClick(d->txtFilmTitel, Qt::Key_Return); // Enter works like the button
        QCOMPARE(d->rowCount(), 0);
    });
    // With an empty title and the id -1 there is nothing to look up directly, so the dialog opens
    // even though offline is preferred. Compare offlineByIdWithoutTitle(), where the id makes the
    // title unnecessary.
    QVERIFY(!control.SearchBrenvik(QString(), true, -1));
    QCOMPARE(m_env->messages->shown.size(), 1);
    QVERIFY(m_env->messages->shown[0].text.startsWith(
        QStringLiteral("Sie haben noch keinen Filmtitel")));
    QVERIFY(m_server->requests.isEmpty());
}

void TestCtlBrenvik::unreachableServiceClosesStatus()
{
    // The addresses keep naming the port of the server destroyed on the next line, so the
    // connection fails for real and no error has to be simulated.
    ServiceAddress::DvdServices services = ServiceAddress::dvdServices();
    m_server.reset(); // nobody listens there any more
    ServiceAddress::setDvdServices(services);
    ctlBrenvik control;
    control.setSearchLanguage(QStringLiteral("DE"));
    bool closed = false;
    whenOpen([&closed](frmSearch *d) {
        d->cmdSuchen_Click();
        // Checked right after the click, while the dialog is still open: the status window must go
        // away and the search button come back even when the search fails.
        closed = !statusWindowOpen();
        QVERIFY(d->cmdSuchen->isEnabled());
    });
    qint32 errNo = 0;
    QVERIFY(!control.SearchBrenvik(QStringLiteral("Alien"), false, -1, &errNo));
    QVERIFY(closed);
    // The failure has already been reported by a message and a log entry, so the caller sees the
    // same as after a cancel: false with errNo 0.
    QCOMPARE(errNo, 0);
    QCOMPARE(m_env->messages->shown.size(), 1);
    QVERIFY(m_env->messages->shown[0].text.startsWith(
        QStringLiteral("Es ist scheinbar keine Internetverbindung")));
    QCOMPARE(m_env->logEntries(), 1);
    QCOMPARE(m_env->logText().count("(Modul frmSearch - Sub objStatus_StartSearch)"), 1);
    // The error text goes to the log, and the partner key must not get in with it.
    QVERIFY(!m_env->logText().contains("PARTNER8"));
    m_server = std::make_unique<FakeHttpServer>();
}

void TestCtlBrenvik::brokenFilmThenCancel()
{
    m_server->on("/partner/tavlin/tavlin.php", [](const FakeHttpServer::Request &r) {
        // Two rows, so none is selected at first and the first attempt to save can only ask for a
        // choice.
        if (r.query().startsWith("action=search"))
            return FakeHttpServer::text(germanList(germanRow("1", "A") + germanRow("2", "B")));
        return FakeHttpServer::text(germanList("<errorDocument>no such film</errorDocument>"));
    });
    ctlBrenvik control;
    udtBrenvik_Data before;
    whenOpen([](frmSearch *d) {
        d->cmdSuchen_Click();
        d->cmdSpeichern_Click(); // nothing chosen: text 25
        d->optSelection_Click(1);
        d->cmdSpeichern_Click(); // the service's error: text 41
        // After the service's error the dialog stays open with both buttons usable, so another
        // film can be chosen or another search started.
        QVERIFY(d->isVisible());
        QVERIFY(d->cmdSpeichern->isEnabled());
        QVERIFY(d->cmdSuchen->isEnabled());
    });
    qint32 errNo = 0;
    QVERIFY(!control.SearchBrenvik(QStringLiteral("x"), false, -1, &errNo));
    QCOMPARE(errNo, 0);
    QCOMPARE(m_env->messages->shown.size(), 2);
    QCOMPARE(m_env->messages->shown[0].text,
             QStringLiteral("Sie müssen zuerst einen Film wählen."));
    QCOMPARE(m_env->messages->shown[1].text,
             QStringLiteral("Es ist ein Fehler beim Laden der Filminformationen aufgetreten."));
    // No film was handed over, so no usage notice may be sent.
    QCOMPARE(m_server->requestsTo("/Services/OnlineRequest.aspx").size(), 0);
}

void TestCtlBrenvik::listClearedBeforeEverySearch()
{
    int call = 0;
    m_server->on("/partner/tavlin/tavlin.php", [&call](const FakeHttpServer::Request &) {
        ++call;
        // The first answer breaks off after two films, the second is whole.
        if (call == 1)
            return FakeHttpServer::text(
                germanList(germanRow("1", "A") + germanRow("2", "B") + "<DVD><UID>3</UID></DVD>"));
        return FakeHttpServer::text(germanList(germanRow("9", "Z")));
    });
    ctlBrenvik control;
    whenOpen([](frmSearch *d) {
        d->cmdSuchen_Click();
        // The third entry has nothing but a UID, which breaks off the reading; the two complete
        // films before it stay in the list.
        QCOMPARE(d->rowCount(), 2);
        QVERIFY(!d->cmdSpeichern->isEnabled());
        d->cmdSuchen_Click();
        // One row and not three: the rows of the broken search are gone before the new ones are
        // added, and the single film is selected again.
        QCOMPARE(d->rowCount(), 1);
        QCOMPARE(d->row(0).optionTag, QStringLiteral("9|0"));
        QCOMPARE(d->selectedRow(), 0);
    });
    QVERIFY(!control.SearchBrenvik(QStringLiteral("x")));
}

// An answer of 44,000 films once made five widgets for each; the list
// shows the first rows and says that the answer was cut.
void TestCtlBrenvik::longAnswerShowsItsFirstRows()
{
    QByteArray films;
    constexpr int Films = 44000;
    // The uid is the running number, so a row's tag tells its place in the answer. The last row
    // shown must carry the number MaxSearchRows - 1, which proves that the first rows are kept,
    // and in order.
    for (int i = 0; i < Films; ++i)
        films += germanRow(QByteArray::number(i), "T");
    const QByteArray answer = germanList(films);
    // The answer has to fit within the client's size limit; otherwise the download would fail and
    // the limit on rows would not be tested.
    QVERIFY(answer.size() < HttpClient::DefaultMaxBytes);
    m_server->on("/partner/tavlin/tavlin.php", FakeHttpServer::text(answer));
    ctlBrenvik control;
    qint64 growthMiB = -1;
    whenOpen([&growthMiB](frmSearch *d) {
        // Measuring starts just before the click and ends just after it, so building the answer
        // above does not count, but receiving and reading it does.
        const PeakMemory::Growth growth;
        d->cmdSuchen_Click();
        growthMiB = growth.mib();
        QCOMPARE(d->rowCount(), BrenvikReader::MaxSearchRows);
        QCOMPARE(d->row(BrenvikReader::MaxSearchRows - 1).optionTag,
                 QStringLiteral("%1|0").arg(BrenvikReader::MaxSearchRows - 1));
        // The heading gives the full count of 44000 although only the first MaxSearchRows are
        // listed, so the entries beyond the limit still have to be counted.
        QCOMPARE(d->fraResults->title(),
                 QStringLiteral("Gefundene Filme: %1 (davon %2 angezeigt)")
                     .arg(Films)
                     .arg(BrenvikReader::MaxSearchRows));
        // Grabbing the dialog makes it lay out and paint itself, so the long list is drawn as well
        // as stored.
        QVERIFY(!d->grab().isNull());
    });
    QVERIFY(!control.SearchBrenvik(QStringLiteral("x")));
    // The value starts at -1, so the lower bound fails the test if the steps never ran or no
    // measurement was taken.
    QVERIFY2(growthMiB >= 0 && growthMiB < 250, qPrintable(QString::number(growthMiB)));
}

// A multibox is not taken without asking: Cancel leaves the dialog open on
// its row, and the next search goes by the typed text.
void TestCtlBrenvik::multiboxCancelSearchesByText()
{
    // Answers the question asked for a multibox; it has to be queued before the look-up starts.
    m_env->messages->queueAnswer(MessageService::Answer::Cancel);
    FakeVideoHost host;
    host.archive = m_archive;
    bool dialogShown = false;
    whenOpen([&dialogShown](frmSearch *d) {
        dialogShown = true;
        QCOMPARE(d->rowCount(), 1);
        QCOMPARE(d->row(0).optionTag, QStringLiteral("8|True"));
        // The caller passed id 8, but after Cancel the dialog holds -1, the same value that tests
        // pass to SearchBrenvik for no id. Without this the next search would find the box again
        // instead of using the typed text.
        QCOMPARE(d->offlineDVDID(), -1);
        QVERIFY(d->cmdSpeichern->isEnabled());
        QVERIFY(d->cmdSuchen->isEnabled());
        QVERIFY(!d->dataLoaded());
    });
    udtBrenvik_Data film;
    qint32 errNo = 0;
    QVERIFY(!host.lookUp(QStringLiteral("x"), false, 8, QStringLiteral("DVD"), film, errNo));
    QVERIFY(dialogShown);
    QCOMPARE(m_env->messages->shown.size(), 1);
    QCOMPARE(m_env->messages->shown[0].buttons, MessageService::Buttons::OkCancel);
    QVERIFY(m_env->messages->shown[0].text.contains(QStringLiteral("Multibox")));
}

void TestCtlBrenvik::pictureOnlyOverHttp_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("fetched");
    // %1 stands for the server's port, which is known only when the test runs and is filled in
    // there.
    QTest::newRow("http") << "http://127.0.0.1:%1/cover.jpg" << true;
    QTest::newRow("local file") << "file:///etc/hostname" << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1:%1/cover.jpg" << false;
    QTest::newRow("no scheme") << "/etc/hostname" << false;
}

void TestCtlBrenvik::pictureOnlyOverHttp()
{
    QFETCH(QString, link);
    QFETCH(bool, fetched);
    // For the links without %1, arg() returns the text unchanged and Qt merely prints a warning.
    const QByteArray coverLink = link.arg(m_server->port()).toLatin1();
    m_server->on("/partner/tavlin/tavlin.php", [coverLink](const FakeHttpServer::Request &r) {
        if (r.query().startsWith("action=search"))
            return FakeHttpServer::text(germanList(germanRow("D1", "Alien")));
        return FakeHttpServer::text(germanList("<Filmtitel>Alien</Filmtitel><Coverlink>" +
                                               coverLink + "</Coverlink><Mediatype>1</Mediatype>"));
    });
    FakeVideoHost host;
    host.archive = m_archive;
    whenOpen([](frmSearch *d) {
        d->cmdSuchen_Click();
        d->cmdSpeichern_Click();
    });
    udtBrenvik_Data film;
    qint32 errNo = 0;
    QVERIFY(host.lookUp(QStringLiteral("Alien"), false, -1, QStringLiteral("DVD"), film, errNo));
    QCOMPARE(film.strFilmtitel, QStringLiteral("Alien"));
    // A refused link costs only the picture: the film is still taken, with an empty cover path and
    // one message to the user. For the http link there is one request and no message.
    QCOMPARE(film.strMiniCoverPath.isEmpty(), !fetched);
    QCOMPARE(m_server->requestsTo("/cover.jpg").size(), fetched ? 1 : 0);
    QCOMPARE(m_env->messages->shown.size(), fetched ? 0 : 1);
}

void TestCtlBrenvik::otherLanguageSendsNothing()
{
    FakeVideoHost host;
    host.archive = m_archive;
    // Neither of the two services is for FR. The search ends with the message also used for a
    // failed connection, before any request is sent.
    host.language = QStringLiteral("FR");
    whenOpen([](frmSearch *d) { d->cmdSuchen_Click(); });
    udtBrenvik_Data film;
    qint32 errNo = 0;
    QVERIFY(!host.lookUp(QStringLiteral("Alien"), false, -1, QStringLiteral("DVD"), film, errNo));
    QVERIFY(m_server->requests.isEmpty());
    QCOMPARE(m_env->messages->shown.size(), 1);
    QCOMPARE(
        m_env->messages->shown[0].text,
        QStringLiteral("Es ist scheinbar keine Internetverbindung vorhanden, oder der Server ist "
                       "nicht erreichbar.\nBitte stellen Sie sicher, dass Sie mit dem Internet "
                       "verbunden sind und versuchen Sie es erneut."));
}

void TestCtlBrenvik::unsetHostExplainsAndSendsNothing_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    QTest::newRow("online DE") << "DE" << false << "Alien"
                               << "DVDServiceHostDE";
    QTest::newRow("online EN") << "EN" << false << "Alien"
                               << "DVDServiceHostEN";
    // "Nobody" is not in the archive, so the Yes queued in the test leads on to the online search,
    // which then finds no host.
    QTest::newRow("offline miss, then online") << "DE" << true << "Nobody"
                                               << "DVDServiceHostDE";
}

void TestCtlBrenvik::unsetHostExplainsAndSendsNothing()
{
    QFETCH(QString, language);
    QFETCH(bool, offline);
    QFETCH(QString, title);
    QFETCH(QString, key);
    ServiceAddress::DvdServices services = ServiceAddress::dvdServices();
    services.germanHost.clear();
    services.englishHost.clear();
    ServiceAddress::setDvdServices(services);
    // Used up only by the offline row, where the question about searching online comes first. For
    // the online rows it stays in the queue and goes away with the environment.
    m_env->messages->queueAnswer(MessageService::Answer::Yes);
    FakeVideoHost host;
    host.archive = m_archive;
    host.language = language;
    whenOpen([](frmSearch *d) { d->cmdSuchen_Click(); });
    udtBrenvik_Data film;
    qint32 errNo = 0;
    QVERIFY(!host.lookUp(title, offline, -1, QStringLiteral("DVD"), film, errNo));
    QCOMPARE(m_server->requests.size(), 0);
    // The last message is the one to check, because the offline row shows the question before the
    // explanation.
    const QString text = m_env->messages->shown.last().text;
    QVERIFY2(text.contains(QLatin1Char('"') + key + QStringLiteral("\" im Abschnitt [Brenvik]")),
             qPrintable(text));
    // An unset host must be explained by naming the setting, not by the message about a lost
    // connection that otherLanguageSendsNothing() expects.
    QVERIFY2(!text.contains(QStringLiteral("Internetverbindung")), qPrintable(text));
}

void TestCtlBrenvik::offlineTitleOpensDetailView()
{
    QTemporaryDir templates;
    QDir().mkpath(templates.filePath(QStringLiteral("Standard")));
    QFile templ(templates.filePath(QStringLiteral("Standard.html")));
    QVERIFY(templ.open(QIODevice::WriteOnly));
    // A minimal template with two placeholders; the text read from the view shows that both were
    // filled from the archive row.
    templ.write("<h1>$Titel</h1><p>$EAN</p>");
    templ.close();
    ctlBrenvik control;
    control.setDVDArchivDBPath(m_archive);
    control.setDVDArchivTemplateFile(templ.fileName());
    control.setDVDArchivTemplateImagePath(templates.filePath(QStringLiteral("Standard")));
    control.setSearchLanguage(QStringLiteral("DE"));
    QString shown;
    whenOpen([&shown](frmSearch *d) {
        d->cmdSuchen_Click();
        QCOMPARE(d->rowCount(), 2);
        // The click on the title below waits in the detail view until that is closed, so the steps
        // for the view must be queued beforehand, in the same way as whenOpen() does for the
        // dialog.
        QTimer::singleShot(0, [&shown] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *view = qobject_cast<frmOfflineBrenvikDetailView *>(w);
                    view && view->isVisible()) {
                    // The text is read before the button closes the view. The heading and the
                    // paragraph come out as two lines, "Alien" and the EAN.
                    shown = view->IEDVD->toPlainText();
                    view->cmdSchliessen->click();
                }
            }
        });
        d->lblTitelResult_Click(0);
    });
    // Opening the detail view takes no film; the dialog is rejected afterwards and the search
    // returns false.
    QVERIFY(!control.SearchBrenvik(QStringLiteral("Alien"), true));
    QCOMPARE(shown, QStringLiteral("Alien\n4010232001234"));
    QVERIFY(m_env->messages->shown.isEmpty());
}

void TestCtlBrenvik::webAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("web");
    QTest::newRow("http") << "http://dvd.example/film/1" << true;
    QTest::newRow("https") << "https://dvd.example/film/1" << true;
    // Only http and https count as web addresses. Another scheme, a plain path and an empty text
    // are all refused.
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("program") << "/usr/bin/xterm" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCtlBrenvik::webAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, web);
    // isWebAddress() is static, so the rule is tested without opening a dialog.
    QCOMPARE(frmSearch::isWebAddress(address), web);
}

// Creates the QApplication that the widgets need and runs the slots. The .moc include below is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCtlBrenvik)
#include "tst_ctlbrenvik.moc"
