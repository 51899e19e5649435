#include "../shared/productsearchtestsupport.h"
#include "archivefixture.h"
#include "brenviktestsupport.h"
#include "support/fakehttpserver.h"

#include "dvdlookup/ctlbrenvik.h"
#include "dvdlookup/frmminicoverwizzard.h"
#include "platform/appfolders.h"
#include "shared/localedate.h"
#include "shared/productsearch.h"
#include "shared/serviceaddress.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

using namespace ProductSearchFixture;

namespace {

// The video view's side: it sets the properties, calls SearchMiniCover and
// stores the picture the record names.
struct FakeVideoHost
{
    ctlBrenvik &control;
    QByteArray storedPicture;
    QString ean;
    bool stored = false;
    bool result = false;

    // Leaves stored false and ean empty when the record is not loaded, so a test can tell "nothing
    // found" from "found". The return value of SearchMiniCover is kept separately, because a
    // search without a hit can still report success.
    void search(const QString &title, qint32 mode, const QString &medium = QStringLiteral("DVD"))
    {
        control.setDeveloperToken(QStringLiteral("SECRETKEY"));
        result = control.SearchMiniCover(title, mode, -1, nullptr, nullptr, medium);
        const udtBrenvik_Data_Extended record = control.BrenvikDataExtended();
        if (!record.blnLoaded)
            return;
        QFile file(record.strMiniCoverPath);
        if (file.open(QIODevice::ReadOnly))
            storedPicture = file.readAll();
        // Decoding the bytes shows that the file holds a real picture; a file that merely exists,
        // or is empty, does not count as stored.
        stored = !QImage::fromData(storedPicture).isNull();
        ean = record.strDVDUPC;
    }
};

// Operates the wizard while the search call is still blocked inside it. Create the object before
// starting the search and keep it alive until the search returns, since the timer callback uses
// this object and the test has no other way into the dialog.
class WhenShown
{
public:
    explicit WhenShown(std::function<void(Brenvik::frmMiniCoverWizzard *)> steps)
    {
        m_timer.setInterval(5);
        // The timer fires in the dialog's own event loop. Ticks are ignored until the active modal
        // widget is a visible wizard, so another modal window is never handed to the steps.
        QObject::connect(&m_timer, &QTimer::timeout, [this, steps] {
            auto *w =
                qobject_cast<Brenvik::frmMiniCoverWizzard *>(QApplication::activeModalWidget());
            if (!w || !w->isVisible())
                return;
            // Stopping before the steps run keeps a nested event loop inside them from starting
            // the steps again. It also means that one object serves one wizard and shown never
            // exceeds 1.
            m_timer.stop();
            ++shown;
            steps(w);
            // A wizard that the steps left open, for instance because a check in them failed and
            // returned early, is rejected here; otherwise the search would wait forever and the
            // test would hang.
            if (w->isVisible())
                w->reject();
        });
        m_timer.start();
    }
    int shown = 0;

private:
    QTimer m_timer;
};

// Builds one film entry in the tag names of the German or the English service: the code, for
// example, goes into EANCode or Upc. The arguments are inserted as they are, so the caller must
// escape markup characters. An empty cover makes an entry that the search is expected to drop.
QByteArray film(const QByteArray &title, const QByteArray &cover, bool german = true,
                const QByteArray &type = "1", const QByteArray &code = "4010232001234")
{
    if (german)
        return "<DVD><Titel>" + title + "</Titel><Coverlink>" + cover + "</Coverlink><Mediatype>" +
               type +
               "</Mediatype><FSK>12</FSK><Laufzeit>95"
               "</Laufzeit><Genre>Drama</Genre><EANCode>" +
               code + "</EANCode></DVD>";
    return "<DVD><Title>" + title + "</Title><Coverlink>" + cover + "</Coverlink><Mediatype>" +
           type + "</Mediatype><Rating>R</Rating><Runtime>95</Runtime><Genre>Drama</Genre><Upc>" +
           code + "</Upc></DVD>";
}

// The declared encoding is ISO-8859-1, so text outside ASCII would have to be passed in as Latin-1
// bytes.
QByteArray list(const QByteArray &films)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Brenvik>" + films + "</Brenvik>";
}

// Lists the pictures fetched for the candidates. The pattern has an "s" before the underscore and
// so does not match tmpMiniCover_Brenvik.jpg, the final picture, which may stay after a search.
QStringList candidateFiles()
{
    return QDir(ProductSearch::handoverFolder())
        .entryList({QStringLiteral("tmpMiniCovers_*")}, QDir::Files);
}

} // namespace

// Qt Test calls the private slots by name: initTestCase() once, init() and cleanup() around each
// test and each data row, and a slot ending in _data to supply the rows for the slot of the same
// name.
class TestDvdMiniCover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneCandidateFromEachSource_data();
    void oneCandidateFromEachSource();
    void offlineEmptyAnswerNo();
    void unsetServiceExplainsAndSendsNothing_data();
    void unsetServiceExplainsAndSendsNothing();
    void rowsChosenInTheWizard();
    void cancelLeavesTheRecordCleared();
    void brokenAnswers_data();
    void brokenAnswers();
    void englishCaptions();

private:
    // Needs a running server, because the port is part of the address; call it after init() has
    // created m_server.
    QByteArray pic() const { return m_server->base().toLatin1() + "pic.png"; }

    QTemporaryDir m_data;
    QString m_archive;
    // Members are destroyed in reverse order, so even without cleanup() the control goes before
    // the server and the environment.
    std::unique_ptr<BrenvikTestEnvironment> m_env;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<ctlBrenvik> m_control;
    // The request handlers read these two answers when a request arrives, not when they are
    // registered. A test can therefore assign a new answer after init() and still have it served.
    QByteArray m_germanAnswer;
    QByteArray m_englishAnswer;
};

// Creates the archive once, with a single film, and all tests share it: "Alien" is a hit and
// "Nothing" a miss. If this fails, Qt Test runs none of the tests.
void TestDvdMiniCover::initTestCase()
{
    m_archive = m_data.filePath(QStringLiteral("DVD-Archiv.db"));
    ArchiveRow alien{7, QStringLiteral("Alien"), QStringLiteral("Alien"),
                     QStringLiteral("4010232001234")};
    alien.cover = picture();
    alien.medium = QStringLiteral("Blu-ray Disc");
    QVERIFY(makeArchive(m_archive, {alien}));
}

void TestDvdMiniCover::init()
{
    m_env = std::make_unique<BrenvikTestEnvironment>();
    AppFolders::setCommonDataRoot(m_env->dir.filePath(QStringLiteral("data")));
    m_server = std::make_unique<FakeHttpServer>();
    ServiceAddress::DvdServices services;
    // The German address carries its port inside the host text, while the English one has a
    // separate port field; both lead to the same local server.
    services.germanHost = QStringLiteral("127.0.0.1:%1").arg(m_server->port());
    services.englishHost = QStringLiteral("127.0.0.1");
    services.englishPort = m_server->port();
    services.partnerKey = QStringLiteral("PARTNER8");
    ServiceAddress::setDvdServices(services);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_server->port());
    ProductSearch::setHosts({host, host});
    LocaleDate::setLocaleDateFormat(QStringLiteral("."), QStringLiteral("dd.MM.yyyy"));
    m_server->on("/pic.png", FakeHttpServer::bytes(picture()));
    // Built after the server, since pic() contains its port. The two answers carry different
    // codes, so the code in the record shows which service was used.
    m_germanAnswer = list(film("Alien", pic()));
    m_englishAnswer = list(film("Alien", pic(), false, "1", "024543002538"));
    m_server->on("/partner/tavlin/tavlin.php", [this](const FakeHttpServer::Request &) {
        return FakeHttpServer::text(m_germanAnswer);
    });
    m_server->on("/Mother/xmlservice", [this](const FakeHttpServer::Request &) {
        return FakeHttpServer::text(m_englishAnswer);
    });
    m_control = std::make_unique<ctlBrenvik>();
    m_control->setDVDArchivDBPath(m_archive);
}

// The control is released before the server it may talk to, and the common data folder is reset
// before the environment that owns the directory is deleted.
void TestDvdMiniCover::cleanup()
{
    m_control.reset();
    m_server.reset();
    LocaleDate::setLocaleDateFormat({}, {});
    AppFolders::setCommonDataRoot({});
    m_env.reset();
}

// Mode 0 asks the online DVD service, 1 the archive and 2 the product search. An empty path means
// that no request may be sent; asked marks the row in which the user is first asked a question.
void TestDvdMiniCover::oneCandidateFromEachSource_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("asked");
    QTest::newRow("online DE") << "Alien" << 0 << "DE"
                               << "4010232001234" << QByteArray("/partner/tavlin/tavlin.php")
                               << false;
    QTest::newRow("online EN") << "Alien" << 0 << "EN"
                               << "024543002538" << QByteArray("/Mother/xmlservice") << false;
    // The code is that of the archive row, although the language is EN: the language picks the
    // online service but does not change what the archive returns.
    QTest::newRow("offline, EN reads German names") << "Alien" << 1 << "EN"
                                                    << "4010232001234" << QByteArray() << false;
    QTest::newRow("offline empty, then online")
        << "Nothing" << 1 << "DE"
        << "4010232001234" << QByteArray("/partner/tavlin/tavlin.php") << true;
    // Both product search rows get the same answer, which holds two codes; the EAN is expected for
    // DE and the UPC for EN.
    QTest::newRow("product search DE") << "Alien" << 2 << "DE"
                                       << "4000000000001" << QByteArray("/onca/xml") << false;
    QTest::newRow("product search EN") << "Alien" << 2 << "EN"
                                       << "070000000001" << QByteArray("/onca/xml") << false;
}

void TestDvdMiniCover::oneCandidateFromEachSource()
{
    QFETCH(QString, title);
    QFETCH(int, mode);
    QFETCH(QString, language);
    QFETCH(QString, code);
    QFETCH(QByteArray, path);
    QFETCH(bool, asked);
    // The first item has no picture and is dropped, which leaves one candidate. With two, the
    // wizard would open and the check on watch.shown would fail.
    m_server->on("/onca/xml",
                 FakeHttpServer::text(answer(
                     item("Other", "") +
                     item("Alien", pic(), "<EAN>4000000000001</EAN><UPC>070000000001</UPC>"))));
    // Queued for every row, but the archive miss is the one case that shows a question; there, Yes
    // continues the search online.
    m_env->messages->queueAnswer(MessageService::Answer::Yes);
    m_control->setSearchLanguage(language);
    FakeVideoHost host{*m_control};
    WhenShown watch([](auto *) {});
    host.search(title, mode, QStringLiteral("Blu-ray Disc"));
    QVERIFY(host.result);
    QCOMPARE(watch.shown, 0);
    QVERIFY(host.stored);
    QCOMPARE(host.storedPicture, picture());
    QCOMPARE(host.ean, code);
    QCOMPARE(m_control->BrenvikDataExtended().strMiniCoverPath,
             ProductSearch::handoverFolder() + QStringLiteral("/tmpMiniCover_Brenvik.jpg"));
    QVERIFY(candidateFiles().isEmpty());
    QCOMPARE(m_env->messages->shown.size(), asked ? 1 : 0);
    if (!path.isEmpty()) {
        const auto sent = m_server->requestsTo(path);
        QCOMPARE(sent.size(), 1);
        if (mode == 2) {
            QVERIFY(sent.first().query().contains("SearchIndex=DVD"));
            // The medium "Blu-ray Disc" reaches the product search as the extra keyword "Blu-ray",
            // and the German service as mediatype=4.
            QVERIFY(sent.first().query().endsWith("Keywords=Alien%20Blu-ray"));
        } else if (language == QLatin1String("DE")) {
            QVERIFY(sent.first().query().endsWith("&mediatype=4"));
        }
    } else {
        // Not even the picture is requested, because an archive hit takes it from the database.
        QVERIFY(m_server->requests.size() == 0);
    }
    QVERIFY(!m_env->logText().contains("SECRETKEY"));
}

// Declining the online search is not an error: the call still returns true, the record stays in
// its default state and nothing is sent.
void TestDvdMiniCover::offlineEmptyAnswerNo()
{
    m_env->messages->queueAnswer(MessageService::Answer::No);
    FakeVideoHost host{*m_control};
    host.search(QStringLiteral("Nothing"), 1);
    QVERIFY(host.result);
    QVERIFY(!host.stored);
    QCOMPARE(m_control->BrenvikDataExtended(), udtBrenvik_Data_Extended());
    QVERIFY(m_server->requests.isEmpty());
    QCOMPARE(m_env->messages->shown.size(), 1);
    QCOMPARE(m_env->messages->shown.first().buttons, MessageService::Buttons::YesNo);
    QVERIFY(m_env->messages->shown.first().text.contains(QStringLiteral("Nothing")));
}

void TestDvdMiniCover::unsetServiceExplainsAndSendsNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("named");
    QTest::newRow("online DE") << 0 << "DE"
                               << "Alien"
                               << "\"DVDServiceHostDE\" im Abschnitt [Brenvik]";
    QTest::newRow("online EN") << 0 << "EN"
                               << "Alien"
                               << "\"DVDServiceHostEN\" im Abschnitt [Brenvik]";
    QTest::newRow("offline miss, then online") << 1 << "DE"
                                               << "Nothing"
                                               << "\"DVDServiceHostDE\" im Abschnitt [Brenvik]";
    QTest::newRow("product search DE") << 2 << "DE"
                                       << "Alien"
                                       << "\"HostDE\" im Abschnitt [ProductSearch]";
    QTest::newRow("product search EN") << 2 << "EN"
                                       << "Alien"
                                       << "\"HostINT\" im Abschnitt [ProductSearch]";
}

// An unset address is no missing connection: the search names the setting
// and the file, and nothing reaches the service.
void TestDvdMiniCover::unsetServiceExplainsAndSendsNothing()
{
    QFETCH(int, mode);
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, named);
    // Undoes the addresses set by init(), which sets them again before the next row.
    ServiceAddress::setDvdServices(ServiceAddress::DvdServices());
    ProductSearch::setHosts({});
    m_env->messages->queueAnswer(MessageService::Answer::Yes);
    m_control->setSearchLanguage(language);
    FakeVideoHost host{*m_control};
    WhenShown watch([](auto *) {});
    host.search(title, mode);
    QCOMPARE(watch.shown, 0);
    QVERIFY(!host.stored);
    QCOMPARE(m_server->requests.size(), 0);
    // The last message is the one to check, because the archive miss first shows its yes/no
    // question and then the explanation.
    const QString text = m_env->messages->shown.last().text;
    QVERIFY2(text.contains(named), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Krondel.ini")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Internetverbindung")), qPrintable(text));
}

void TestDvdMiniCover::rowsChosenInTheWizard()
{
    // Four films make three rows, since "Empty" has no cover. The types 4, 1 and 3 appear as
    // Blu-ray Disc, DVD and HD DVD in the row titles, and the codes 1, 2 and 3 tell the rows apart
    // afterwards.
    m_germanAnswer = list(film("Alien", pic(), true, "4", "1") + film("Empty", "") +
                          film("Aliens", pic(), true, "1", "2") +
                          film("Alien 3 &amp; 4", pic(), true, "3", "3"));
    m_control->setSearchLanguage(QStringLiteral("DE"));
    FakeVideoHost host{*m_control};
    QStringList titles;
    int okMessages = 0;
    // A failing check in here leaves the lambda, not the test function; WhenShown then closes the
    // wizard and the checks after the search still run.
    WhenShown watch([&](Brenvik::frmMiniCoverWizzard *w) {
        for (int r = 0; r < w->rowCount(); ++r)
            titles << w->value(r, Brenvik::frmMiniCoverWizzard::Filmtitel);
        QCOMPARE(w->value(0, Brenvik::frmMiniCoverWizzard::Laufzeit), QStringLiteral("95 Min."));
        QVERIFY(w->hasPicture(2));
        // With no row chosen, OK shows a message and keeps the wizard open, so the steps below can
        // go on. The count is taken now to show that the message came from this click.
        w->cmdOK->click();
        okMessages = m_env->messages->shown.size();
        // Choosing row 2 and then row 0 shows that the buttons exclude each other. The second OK
        // must therefore deliver row 0, whose code is "1".
        w->row(2).optSelection->click();
        w->row(0).optSelection->click();
        QVERIFY(!w->row(2).optSelection->isChecked());
        w->cmdOK->click();
    });
    host.search(QStringLiteral("Alien"), 0, QStringLiteral("ALL"));
    QCOMPARE(watch.shown, 1);
    QCOMPARE(titles, (QStringList{"Alien [Blu-ray Disc]", "Aliens [DVD]", "Alien 3 & 4 [HD DVD]"}));
    QCOMPARE(okMessages, 1);
    QCOMPARE(m_env->messages->shown.first().text,
             QStringLiteral("Sie müssen zuerst ein Vorschaucover wählen."));
    QVERIFY(host.stored);
    QCOMPARE(host.ean, QStringLiteral("1"));
    // The medium "ALL" places no limit, so the parameter is left out of the request altogether.
    QVERIFY(
        !m_server->requestsTo("/partner/tavlin/tavlin.php").first().query().contains("mediatype"));
    QVERIFY(candidateFiles().isEmpty());
}

void TestDvdMiniCover::cancelLeavesTheRecordCleared()
{
    // Two films with covers are needed to open the wizard. No language is set, so the test relies
    // on a new control asking the German service; the English answer has one film and would open
    // nothing.
    m_germanAnswer = list(film("Alien", pic()) + film("Aliens", pic()));
    FakeVideoHost host{*m_control};
    WhenShown watch([](Brenvik::frmMiniCoverWizzard *w) {
        // A row is chosen before the abort, so the test also covers a selection that must not
        // reach the record.
        w->row(1).optSelection->click();
        w->cmdAbort->click();
    });
    host.search(QStringLiteral("Alien"), 0);
    QCOMPARE(watch.shown, 1);
    QVERIFY(host.result);
    QCOMPARE(m_control->BrenvikDataExtended(), udtBrenvik_Data_Extended());
    QVERIFY(candidateFiles().isEmpty());
}

// An empty message means that none may be shown. The result is false in one row, where the product
// search answer is valid XML but lacks Items; the other bad answers count as a search that found
// nothing.
void TestDvdMiniCover::brokenAnswers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("german");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("logged");
    const QString none =
        QStringLiteral("Es wurden keine Vorschaucover für den zu suchenden Film gefunden.");
    QTest::newRow("DVD answer not XML")
        << 0 << QByteArray("<html>") << QByteArray() << true << QString() << true;
    QTest::newRow("DVD errorDocument") << 0 << list("<errorDocument>x</errorDocument>")
                                       << QByteArray() << true << QString() << true;
    QTest::newRow("DVD films without cover")
        << 0 << list(film("A", "") + film("B", "")) << QByteArray() << true << none << false;
    QTest::newRow("product search error text")
        << 2 << QByteArray() << answer(item("A", "http://p/1"), "<Error/>x") << true << none
        << false;
    QTest::newRow("product search missing Items")
        << 2 << QByteArray() << QByteArray("<ItemSearchResponse/>") << false
        << QStringLiteral("Es ist ein Fehler beim Laden der Vorschaucover aufgetreten.") << true;
    QTest::newRow("product search not XML")
        << 2 << QByteArray() << QByteArray("<html>oops") << true
        << QStringLiteral("Es ist scheinbar keine Internetverbindung vorhanden, oder der Server "
                          "ist nicht erreichbar.\nBitte stellen Sie sicher, dass Sie mit dem "
                          "Internet verbunden sind und versuchen Sie es erneut.")
        << false;
    QTest::newRow("unknown mode") << 7 << QByteArray() << QByteArray() << true << none << false;
}

void TestDvdMiniCover::brokenAnswers()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, german);
    QFETCH(QByteArray, product);
    QFETCH(bool, result);
    QFETCH(QString, message);
    QFETCH(bool, logged);
    m_germanAnswer = german;
    m_server->on("/onca/xml", FakeHttpServer::text(product));
    FakeVideoHost host{*m_control};
    qint32 no = 0;
    QString descr;
    m_control->setDeveloperToken(QStringLiteral("SECRETKEY"));
    // Called directly, not through FakeVideoHost, to receive the error number and description.
    // They are checked when the call returns false, and the description must name the function
    // that failed.
    QCOMPARE(m_control->SearchMiniCover(QStringLiteral("Alien"), mode, -1, &no, &descr), result);
    QCOMPARE(m_control->BrenvikDataExtended(), udtBrenvik_Data_Extended());
    QCOMPARE(m_env->messages->shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(m_env->messages->shown.first().text, message);
    QCOMPARE(m_env->logEntries() > 0, logged);
    if (!result) {
        QCOMPARE(no, 12345);
        QVERIFY(descr.contains(QStringLiteral("Function ParseAmazonSearch)")));
    }
    QVERIFY(!m_env->logText().contains("SECRETKEY"));
    QVERIFY(candidateFiles().isEmpty());
}

// Builds a small program folder with Language.ini and the English tables from the build directory,
// so the build must have produced these files before the test runs.
void TestDvdMiniCover::englishCaptions()
{
    QTemporaryDir program;
    QDir().mkpath(program.filePath(QStringLiteral("Language")));
    QFile ini(program.filePath(QStringLiteral("Language.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Language]\r\nLanguage=_EN\r\nPrefix=Control_\r\nExtension=.csv\r\n");
    ini.close();
    const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin/Language/");
    for (const char *kind : {"Control", "Menue", "String"}) {
        const QString name = QString::fromLatin1(kind) + QStringLiteral("_brenvik_EN.csv");
        QVERIFY(QFile::copy(built + name, program.filePath(QStringLiteral("Language/")) + name));
    }
    AppFolders::setProgramFolder(program.path());
    // The control from init() was created before the program folder changed, so it is replaced
    // before a wizard is opened.
    m_control.reset();
    m_control = std::make_unique<ctlBrenvik>();
    {
        // The inner block destroys the wizard before the control is released below.
        Brenvik::frmMiniCoverWizzard w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Preview cover wizard"));
        QCOMPARE(w.caption(0, Brenvik::frmMiniCoverWizzard::Laufzeit),
                 QStringLiteral("Running time:"));
        // Row 0 exists from the start; this call adds row 1, whose captions must be translated
        // too.
        w.loadRow();
        QCOMPARE(w.caption(1, Brenvik::frmMiniCoverWizzard::FSK), QStringLiteral("Rating:"));
        if (qEnvironmentVariableIsSet("GRAB43")) {
            w.loadRow();
            w.show();
            w.grab().save(qEnvironmentVariable("GRAB43") + QStringLiteral("/dvd_EN.png"));
        }
    }
    m_control.reset();
    // cleanup() does not reset the program folder, so it is done here, before the temporary
    // directory is deleted at the end of the function.
    AppFolders::setProgramFolder(QString());
    // Makes no checks: if GRAB43 names a folder, a picture of the wizard without the English
    // tables is saved there, to compare with dvd_EN.png by eye.
    if (qEnvironmentVariableIsSet("GRAB43")) {
        m_control = std::make_unique<ctlBrenvik>();
        Brenvik::frmMiniCoverWizzard w;
        w.loadRow();
        w.loadRow();
        w.loadRow();
        w.show();
        w.grab().save(qEnvironmentVariable("GRAB43") + QStringLiteral("/dvd_DE.png"));
    }
}

// Creates the QApplication that the widgets need. The moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDvdMiniCover)
#include "tst_dvdminicover.moc"
