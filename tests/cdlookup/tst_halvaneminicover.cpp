/*
 * Runs the preview-cover search from the control down to the wizard against a local HTTP server
 * and checks the control's record, the files left on disk, the messages and the log. A test puts a
 * search answer on the server, with picture addresses that lead back to it, and calls
 * QueryMiniCover, which either takes the first card silently or shows the wizard modally. The
 * modal call blocks, so a WhenShown must exist beforehand to work the wizard from a timer.
 * Folders, date format and hosts are global state that init() sets anew before each data row.
 */
#include "../shared/productsearchtestsupport.h"
#include "halvaneworld.h"

#include "cdlookup/frmminicoverwizzard.h"
#include "platform/appfolders.h"
#include "shared/httpclient.h"
#include "shared/localedate.h"
#include "shared/productsearch.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

using namespace ProductSearchFixture;

namespace {

// The audio view's side of the preview-cover search: it configures the
// control, calls QueryMiniCover and stores what the record names.
struct FakeAudioHost
{
    // Held by reference, so the control has to outlive this host; the tests create it first.
    ctlHalvane &control;
    QByteArray storedPicture;
    QString ean;
    bool stored = false;

    void searchPreviewCover(const QString &album, bool fuzzy)
    {
        // A recognisable value, so that the tests can search the log for it and prove that the key
        // is not written there.
        control.setDeveloperToken(QStringLiteral("SECRETKEY"));
        control.setFuzzyMatchEnabled(fuzzy);
        qint32 no = 0;
        QString descr;
        // The return value and the error are left aside here: this host judges the outcome by the
        // record alone.
        control.QueryMiniCover(album, false, no, descr);
        const udtCDDB_Data_Extended record = control.CDDBDataExtended();
        if (!record.blnLoaded)
            return;
        QFile file(record.strMiniCoverPath);
        if (file.open(QIODevice::ReadOnly))
            storedPicture = file.readAll();
        // Counts as stored only if the bytes decode as a picture. A file that cannot be opened
        // leaves them empty, which gives a null image and therefore false.
        stored = !QImage::fromData(storedPicture).isNull();
        if (!record.strCDUPC.isEmpty())
            ean = record.strCDUPC;
    }
};

// Runs steps on the wizard once it shows modally (the timer keeps looking
// while the search runs); a wizard still open afterwards is cancelled.
// shown counts the wizards that showed. Ends with the test's scope.
class WhenShown
{
public:
    explicit WhenShown(std::function<void(Halvane::frmMiniCoverWizzard *)> steps)
    {
        m_timer.setInterval(5);
        // The lambda runs inside the wizard's own event loop while QueryMiniCover is still
        // waiting. The connection ends with m_timer, a member, so it cannot run after this object
        // is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this, steps] {
            auto *w =
                qobject_cast<Halvane::frmMiniCoverWizzard *>(QApplication::activeModalWidget());
            // The active modal widget may be missing or of another class, and the cast then gives
            // null; the timer simply tries again 5 ms later.
            if (!w || !w->isVisible())
                return;
            // Stopped before the steps, so they run once even if they start an event loop of their
            // own. For this reason shown ends as 0 or 1.
            m_timer.stop();
            ++shown;
            steps(w);
            // Without this the modal call would not return and the test would hang, for instance
            // after steps that gave up early.
            if (w->isVisible())
                w->reject();
        });
        m_timer.start();
    }
    int shown = 0;

private:
    QTimer m_timer;
};

// Lists the downloaded candidates. The "s" in the pattern matters: tmpMiniCover_CDDB.jpg, the
// picture handed to the host, does not match, so an empty list means the candidates were removed
// and says nothing about the result.
QStringList candidateFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("tmpMiniCovers_*")}, QDir::Files);
}

} // namespace

class TestHalvaneMiniCover : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void takenWithoutShowing_data();
    void takenWithoutShowing();
    void chosenInTheWizard_data();
    void chosenInTheWizard();
    void cancelKeepsTheRecordCleared();
    void windowGrowsUpToThreeCards();
    void endsWithoutCards_data();
    void endsWithoutCards();
    void failedSearchGivesTheError();
    void unsetHostExplainsAndSendsNothing_data();
    void unsetHostExplainsAndSendsNothing();
    void pictureThatIsNoPictureIsNotHandedOver();
    void localised_data();
    void localised();

private:
    void serve(const QByteArray &document);
    // cancelKeepsTheRecordCleared() opens a file in here without creating the folder, so the call
    // has to return one that exists.
    QString folder() const { return ProductSearch::handoverFolder(); }

    // cleanup() leaves this folder alone; it is deleted when the next init() replaces it or the
    // test object ends. Declared before m_world, it also outlives the world at destruction.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<HalvaneWorld> m_world;
};

void TestHalvaneMiniCover::init()
{
    // A fresh folder for each data row keeps pictures of an earlier search out of the file checks.
    m_data = std::make_unique<QTemporaryDir>();
    m_world = std::make_unique<HalvaneWorld>();
    AppFolders::setCommonDataRoot(m_data->path());
    // Fixed here so that the expected dates do not depend on the machine: 2007-10-15 has to appear
    // as 15.10.2007.
    LocaleDate::setLocaleDateFormat(QStringLiteral("."), QStringLiteral("dd.MM.yyyy"));
    // The port is read from the running server, so the world must exist before the hosts are set.
    // Both entries point to it, which makes the German and the English search arrive at the same
    // place.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_world->server.port());
    ProductSearch::setHosts({host, host});
    m_world->server.on("/pic.png", FakeHttpServer::bytes(picture()));
}

void TestHalvaneMiniCover::cleanup()
{
    // The format and the folder are global and would otherwise reach beyond this test. The hosts
    // need no reset here because init() sets them again.
    LocaleDate::setLocaleDateFormat({}, {});
    AppFolders::setCommonDataRoot({});
    m_world.reset();
}

// Sets the answer to the search request. It has to be called before the search and after init(),
// which creates the server.
void TestHalvaneMiniCover::serve(const QByteArray &document)
{
    m_world->server.on("/onca/xml", FakeHttpServer::text(document));
}

// Builds count items that differ in their last digit: item 3 gets EAN 4000000000003 and UPC
// 070000000003. The codes keep their 13 and 12 digits for up to ten items. Port 0 will do where
// the pictures are not meant to be fetched; other tests pass the server's port.
QByteArray items(int count, const QByteArray &picturePath = "/pic.png", int port = 0)
{
    QByteArray xml;
    for (int i = 0; i < count; ++i)
        xml += item("Album " + QByteArray::number(i),
                    "http://127.0.0.1:" + QByteArray::number(port) + picturePath,
                    "<Artist>Artist " + QByteArray::number(i) +
                        "</Artist><ReleaseDate>2007-10-15</ReleaseDate><EAN>400000000000" +
                        QByteArray::number(i) + "</EAN><UPC>07000000000" + QByteArray::number(i) +
                        "</UPC>");
    return xml;
}

void TestHalvaneMiniCover::takenWithoutShowing_data()
{
    QTest::addColumn<int>("cards");
    QTest::addColumn<bool>("fuzzy");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");
    // A single card leaves nothing to choose, so the wizard stays hidden even with fuzzy matching
    // on.
    QTest::newRow("one card, fuzzy on") << 1 << true << "DE"
                                        << "4000000000000";
    // With fuzzy matching off the first of several cards is taken, hence the code of item 0.
    QTest::newRow("three cards, fuzzy off") << 3 << false << "DE"
                                            << "4000000000000";
    QTest::newRow("english gives the UPC") << 1 << true << "EN"
                                           << "070000000000";
}

void TestHalvaneMiniCover::takenWithoutShowing()
{
    QFETCH(int, cards);
    QFETCH(bool, fuzzy);
    QFETCH(QString, language);
    QFETCH(QString, code);
    serve(answer(items(cards, "/pic.png", m_world->server.port())));
    auto control = m_world->control(QString());
    control->setSearchLanguage(language);
    FakeAudioHost host{*control};
    // No steps are needed: if the wizard did show, it would be counted and cancelled instead of
    // blocking the test.
    WhenShown watch([](auto *) {});
    host.searchPreviewCover(QStringLiteral("Greatest Hits Vol. 2 (Live)"), fuzzy);
    QCOMPARE(watch.shown, 0);
    QVERIFY(host.stored);
    // The bytes must arrive unchanged. The file name ends in .jpg although the picture was served
    // as /pic.png, so nothing may be converted on the way.
    QCOMPARE(host.storedPicture, picture());
    QCOMPARE(host.ean, code);
    const udtCDDB_Data_Extended record = control->CDDBDataExtended();
    QCOMPARE(record.strMiniCoverPath, folder() + QStringLiteral("/tmpMiniCover_CDDB.jpg"));
    QVERIFY(candidateFiles(folder()).isEmpty());
    // The request went out with the cleaned keywords; the key is in no log line.
    const auto sent = m_world->server.requestsTo("/onca/xml");
    QCOMPARE(sent.size(), 1);
    // "Vol." and the bracketed "(Live)" are removed, but the spaces on both sides of "Vol." stay:
    // "Greatest Hits Vol. 2 (Live)" becomes "Greatest Hits  2", with two encoded spaces. endsWith
    // also shows that no blank is left at the end.
    QVERIFY(sent.first().query().endsWith("&Keywords=Greatest%20Hits%20%202"));
    QVERIFY(sent.first().query().contains("SearchIndex=Music"));
    QVERIFY(!m_world->logText().contains(QStringLiteral("SECRETKEY")));
}

void TestHalvaneMiniCover::chosenInTheWizard_data()
{
    QTest::addColumn<int>("cards");
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<int>("taken");
    QTest::newRow("two cards, second") << 2 << QList<int>{1} << 1;
    // A later tick replaces the earlier one, so card 0 is taken and card 2 is not.
    QTest::newRow("tick 2 then 0") << 3 << QList<int>{2, 0} << 0;
    // Card 3 is the fourth, beyond the three that the window has room for; it must be selectable
    // all the same.
    QTest::newRow("five cards, card 3") << 5 << QList<int>{3} << 3;
}

void TestHalvaneMiniCover::chosenInTheWizard()
{
    QFETCH(int, cards);
    QFETCH(QList<int>, ticks);
    QFETCH(int, taken);
    serve(answer(items(cards, "/pic.png", m_world->server.port())));
    auto control = m_world->control(QString());
    control->setSearchLanguage(QStringLiteral("DE"));
    FakeAudioHost host{*control};
    int messagesBeforeOk = 0;
    // A failing check in here leaves just the lambda. WhenShown then cancels the wizard, the
    // search returns, and the checks after it fail as well because nothing was stored.
    WhenShown watch([&](Halvane::frmMiniCoverWizzard *w) {
        QCOMPARE(w->rowCount(), cards);
        QCOMPARE(w->value(1, Halvane::frmMiniCoverWizzard::Release), QStringLiteral("15.10.2007"));
        // OK without a ticked card: a message, and the wizard stays.
        w->cmdOK->click();
        // Noted at this point to prove that the message came from the first OK; a count taken at
        // the end could not tell which click raised it.
        messagesBeforeOk = m_world->messages->shown.size();
        QVERIFY(w->isVisible());
        for (int t : ticks)
            w->row(t).optSelection->click();
        // The ticks behave like one group across the cards: after the clicks exactly the last one
        // chosen is on.
        for (int r = 0; r < cards; ++r)
            QCOMPARE(w->row(r).optSelection->isChecked(), r == taken);
        w->cmdOK->click();
    });
    host.searchPreviewCover(QStringLiteral("Album"), true);
    QCOMPARE(watch.shown, 1);
    QCOMPARE(messagesBeforeOk, 1);
    QCOMPARE(m_world->messages->shown.first().text,
             QStringLiteral("Sie müssen zuerst ein Vorschaucover wählen."));
    QVERIFY(host.stored);
    // Ties the result to the chosen card: for card 3 the code is 4000000000003, where the first
    // card would give a final 0.
    QCOMPARE(host.ean, QStringLiteral("400000000000%1").arg(taken));
    QVERIFY(candidateFiles(folder()).isEmpty());
    QVERIFY(QFile::exists(folder() + QStringLiteral("/tmpMiniCover_CDDB.jpg")));
}

void TestHalvaneMiniCover::cancelKeepsTheRecordCleared()
{
    // A copy from an earlier search stays where it is.
    const QString earlier = folder() + QStringLiteral("/tmpMiniCover_CDDB.jpg");
    {
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(picture());
    }
    serve(answer(items(3, "/pic.png", m_world->server.port())));
    auto control = m_world->control(QString());
    FakeAudioHost host{*control};
    WhenShown watch([](Halvane::frmMiniCoverWizzard *w) {
        // A card is ticked before cancelling, to show that a choice without OK does not count.
        w->row(1).optSelection->click();
        w->cmdAbort->click();
    });
    host.searchPreviewCover(QStringLiteral("Album"), true);
    QCOMPARE(watch.shown, 1);
    QVERIFY(!host.stored);
    QCOMPARE(control->CDDBDataExtended().blnLoaded, false);
    QVERIFY(control->CDDBDataExtended().strMiniCoverPath.isEmpty());
    QVERIFY(candidateFiles(folder()).isEmpty());
    QVERIFY(QFile::exists(earlier));
}

void TestHalvaneMiniCover::windowGrowsUpToThreeCards()
{
    // The wizard is given this client, so it is declared first and destroyed last.
    HttpClient http;
    Halvane::frmMiniCoverWizzard w(http);
    w.show();
    // Height with the single card the wizard starts with; the expected heights are counted from
    // here.
    const int designed = w.height();
    const int row = w.rowHeightPixels();
    QVERIFY(row > 0);
    // One row more for the second card, two for the third, and no further growth for the fourth
    // and fifth.
    const int expected[] = {designed + row, designed + 2 * row, designed + 2 * row,
                            designed + 2 * row};
    // loadRow() returns the index of the new card, so k + 1 cards exist. Scrolling starts with the
    // fourth: k = 3 gives a maximum of 1, k = 4 gives 2, the number of cards that do not fit.
    for (int k = 1; k <= 4; ++k) {
        QCOMPARE(w.loadRow(), k);
        QCOMPARE(w.height(), expected[k - 1]);
        QCOMPARE(w.vScroll->isEnabled(), k >= 3);
        QCOMPARE(w.vScroll->maximum(), qMax(0, k - 2));
    }
    w.vScroll->setValue(2);
    // One scroll step is one card: at value 2 the strip sits two row heights above its start.
    QCOMPARE(w.stripTop(), -2 * row);
    // The caption labels of new cards carry the texts of the first.
    QCOMPARE(w.caption(4, Halvane::frmMiniCoverWizzard::EAN), w.caption(0, 3));
}

void TestHalvaneMiniCover::endsWithoutCards_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString noConnection = QStringLiteral(
        "Es ist scheinbar keine Internetverbindung vorhanden, oder der Server ist nicht "
        "erreichbar.\nBitte stellen Sie sicher, dass Sie mit dem Internet verbunden sind und "
        "versuchen Sie es erneut.");
    const QString nothing =
        QStringLiteral("Es wurden keine Vorschaucover für das aktuelle Album gefunden.");
    // The error outweighs the two items in the same answer: no card is made from them.
    QTest::newRow("service error") << answer(items(2), "<Error>Invalid</Error>") << 200 << nothing;
    // Items without a picture address get no card, so two of them end like an empty result.
    QTest::newRow("no picture anywhere") << answer(item("A", "") + item("B", "")) << 200 << nothing;
    // An answer that is not XML is reported as a missing connection even though the status is 200.
    QTest::newRow("not XML") << QByteArray("<html>busy") << 200 << noConnection;
    // Here the document itself is good, and the status alone leads to the connection message.
    QTest::newRow("server error") << answer(items(2)) << 503 << noConnection;
}

void TestHalvaneMiniCover::endsWithoutCards()
{
    QFETCH(QByteArray, document);
    QFETCH(int, status);
    QFETCH(QString, message);
    m_world->server.on("/onca/xml", FakeHttpServer::text(document, status));
    auto control = m_world->control(QString());
    WhenShown watch([](auto *) {});
    qint32 no = 0;
    QString descr;
    // Ending without cards is not an error: the call returns true and leaves the number at 0, and
    // the user gets one message.
    QVERIFY(control->QueryMiniCover(QStringLiteral("Album"), true, no, descr));
    QCOMPARE(no, 0);
    QCOMPARE(watch.shown, 0);
    QCOMPARE(m_world->messages->shown.size(), 1);
    QCOMPARE(m_world->messages->shown.first().text, message);
    QCOMPARE(m_world->messages->shown.first().title, QStringLiteral("Halvane"));
    QVERIFY(!control->CDDBDataExtended().blnLoaded);
    QVERIFY(candidateFiles(folder()).isEmpty());
}

void TestHalvaneMiniCover::unsetHostExplainsAndSendsNothing_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    // The search language decides which setting is named: HostDE for German, HostINT for English.
    QTest::newRow("German") << "DE"
                            << "HostDE";
    QTest::newRow("English") << "EN"
                             << "HostINT";
}

// No host is set: the search names the setting instead of blaming the
// connection, and nothing reaches the service.
void TestHalvaneMiniCover::unsetHostExplainsAndSendsNothing()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    serve(items(1, "/pic.png", m_world->server.port()));
    // Undoes what init() set, for this row only, since the next init() sets the hosts again.
    ProductSearch::setHosts({});
    auto control = m_world->control(QString());
    control->setSearchLanguage(language);
    WhenShown watch([](auto *) {});
    qint32 no = 0;
    QString descr;
    QVERIFY(control->QueryMiniCover(QStringLiteral("Album"), true, no, descr));
    QCOMPARE(watch.shown, 0);
    // Counts requests for any path, so a picture fetched without a search would be noticed too.
    QCOMPARE(m_world->server.requests.size(), 0);
    QCOMPARE(m_world->messages->shown.size(), 1);
    const QString text = m_world->messages->shown.first().text;
    // The German wording is expected in both rows: the search language changes the name of the
    // setting, not the language of the message.
    QVERIFY2(
        text.contains(QLatin1Char('"') + key + QStringLiteral("\" im Abschnitt [ProductSearch]")),
        qPrintable(text));
    QVERIFY(!control->CDDBDataExtended().blnLoaded);
}

void TestHalvaneMiniCover::failedSearchGivesTheError()
{
    // Well-formed XML that holds no result. Unlike the answers in endsWithoutCards(), this one
    // makes the call fail.
    serve("<ItemSearchResponse><OperationRequest/></ItemSearchResponse>");
    auto control = m_world->control(QString());
    control->setDeveloperToken(QStringLiteral("SECRETKEY"));
    qint32 no = 0;
    QString descr;
    QVERIFY(!control->QueryMiniCover(QStringLiteral("Album"), true, no, descr));
    QCOMPARE(no, 12345);
    // The description collects the functions the error passes through, from ParseSearch up to
    // SearchMiniCover, and both have to be named.
    QVERIFY(descr.contains(QStringLiteral("(Modul frmMiniCoverWizzard - Function ParseSearch)")));
    QVERIFY(
        descr.contains(QStringLiteral("(Modul frmMiniCoverWizzard - Function SearchMiniCover)")));
    // The error crosses several functions but must be shown to the user once.
    QCOMPARE(m_world->messages->shown.size(), 1);
    QCOMPARE(m_world->messages->shown.first().icon, MessageService::Icon::Critical);
    QVERIFY(m_world->logText().contains(QStringLiteral("ParseSearch")));
    QVERIFY(!m_world->logText().contains(QStringLiteral("SECRETKEY")));
    QVERIFY(!control->CDDBDataExtended().blnLoaded);
}

void TestHalvaneMiniCover::pictureThatIsNoPictureIsNotHandedOver()
{
    // An HTML error page where the picture should be: the card shows none,
    // and the automatic choice hands the host nothing.
    m_world->server.on("/page.png", FakeHttpServer::text("<html>Server error</html>"));
    serve(answer(items(1, "/page.png", m_world->server.port())));
    auto control = m_world->control(QString());
    FakeAudioHost host{*control};
    host.searchPreviewCover(QStringLiteral("Album"), true);
    QVERIFY(!host.stored);
    const udtCDDB_Data_Extended record = control->CDDBDataExtended();
    QVERIFY(!record.blnLoaded);
    QVERIFY(record.strMiniCoverPath.isEmpty());
    QVERIFY(record.strCDUPC.isEmpty());
    // The automatic choice leaves its log entry under cmdOK_Click although no button was clicked.
    QVERIFY(m_world->logText().contains(QStringLiteral("cmdOK_Click")));
    QVERIFY(candidateFiles(folder()).isEmpty());
}

void TestHalvaneMiniCover::localised_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("German") << "_DE" << QStringLiteral("Wählen Sie das passende Vorschaucover:")
                            << "Interpret:"
                            << "&Abbrechen";
    QTest::newRow("English") << "_EN"
                             << "Choose the matching preview cover:"
                             << "Artist:"
                             << "&Cancel";
}

void TestHalvaneMiniCover::localised()
{
    QFETCH(QString, language);
    QFETCH(QString, frame);
    QFETCH(QString, artist);
    QFETCH(QString, cancel);
    // The old world goes first. Assigning directly would build the new one while the old one still
    // exists, and the two would overlap.
    m_world.reset();
    m_world = std::make_unique<HalvaneWorld>(language);
    auto control = m_world->control(QString());
    HttpClient http;
    Halvane::frmMiniCoverWizzard w(http);
    QCOMPARE(w.fraStep1->title(), frame);
    QCOMPARE(w.cmdAbort->text(), cancel);
    // Adds a second card, so the caption can be compared on the built-in card 0 and on a created
    // one.
    w.loadRow();
    QCOMPARE(w.caption(0, Halvane::frmMiniCoverWizzard::Interpret), artist);
    QCOMPARE(w.caption(1, Halvane::frmMiniCoverWizzard::Interpret), artist);
    // Optional picture for checking by eye: with GRAB43 set to a folder, three filled cards are
    // saved there, for German as cd_DE.png. An ordinary run skips this.
    if (qEnvironmentVariableIsSet("GRAB43")) {
        w.loadRow();
        for (int r = 0; r < 3; ++r) {
            w.setValue(r, 0, QStringLiteral("Greatest Hits"));
            w.setValue(r, 1, QStringLiteral("Some Artist"));
            w.setValue(r, 2, QStringLiteral("15.10.2007"));
            w.setValue(r, 3, QStringLiteral("4005939000000"));
        }
        w.show();
        w.grab().save(qEnvironmentVariable("GRAB43") + QStringLiteral("/cd") + language + ".png");
    }
}

// Creates the QApplication that the widgets need, and a main() of its own, so the two test files
// must be built as separate programs.
QTEST_MAIN(TestHalvaneMiniCover)
#include "tst_halvaneminicover.moc"
