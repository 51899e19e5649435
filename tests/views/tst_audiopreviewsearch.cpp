// The audio view's web search for a preview cover: the proposed search text
// and the hand-off to the CD look-up's wizard, over a loopback product search.

#include "../shared/productsearchtestsupport.h"
#include "audiofixture.h"

#include "cdlookup/halvaneworld.h"
#include "common/general.h"
#include "platform/appfolders.h"
#include "settings/user.h"
#include "shared/productsearch.h"
#include "views/audio/ctlaudio.h"

#include <QLineEdit>

using namespace ProductSearchFixture;

// Qt Test calls init() before and cleanup() after each test function, so each test gets a freshly
// seeded database and a new user. open() is no slot and is called by the tests themselves, once
// their data is ready.
class tst_AudioPreviewSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<AudioFixture> fixture;
    std::unique_ptr<ctlAudio> view;
    // Shared by all tests, and nothing here clears its request list. The test that expects no
    // request runs first, and the one that expects a single search runs next, so a new searching
    // test belongs after them.
    FakeHttpServer server;
    QTemporaryDir data;
    QStringList proposals;
    // What the album prompt returns. It is read when the prompt is called, so a test may set it
    // after init(); an empty text means cancel.
    QString answer;

    void open()
    {
        // Needs the database and user from init().
        view.reset(new ctlAudio);
        view->resize(900, 700);
        ErrPair err;
        QVERIFY2(view->Init(QStringLiteral("SELECT ID, Songtitel, Interpret, Album, Medium FROM "
                                           "AudioMain ORDER BY ID"),
                            err),
                 qPrintable(err.strErrDescr));
    }

private Q_SLOTS:
    void init()
    {
        fixture.reset(new AudioFixture);
        QVERIFY(fixture->seed());
        g_objUser.reset(new User);
        g_objUser->setAudioModuleIsActive(true);
        AppFolders::setCommonDataRoot(data.path());
        const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
        ProductSearch::setHosts({host, host});
        server.on("/pic.png", FakeHttpServer::bytes(picture()));
        proposals.clear();
        // Records each proposed text before answering, so a test can check both what was proposed
        // and how often the user was asked.
        ctlAudio::setAlbumPrompt([this](const QString &proposal) {
            proposals << proposal;
            return answer;
        });
    }
    void cleanup()
    {
        // The view goes first, while the database and user it works with still exist.
        view.reset();
        ctlAudio::setAlbumPrompt({});
        AppFolders::setCommonDataRoot({});
        g_objUser.reset();
        fixture.reset();
    }

    void cancelConfiguresNothing()
    {
        open();
        answer.clear();
        QString album = QStringLiteral("Arrival (Live)");
        view->SearchVorschaucoverOnline(album, true, true);
        // The proposal is cut at the bracket: "Arrival (Live)" becomes "Arrival ", with the space
        // before the bracket kept.
        QCOMPARE(proposals, QStringList{QStringLiteral("Arrival ")});
        QVERIFY(server.requests.isEmpty());
        QVERIFY(!view->dataChanged());
    }

    void chosenCoverBecomesTheEntrysPreview()
    {
        server.on("/onca/xml", FakeHttpServer::text(ProductSearchFixture::answer(
                                   item("Arrival", server.base().toLatin1() + "pic.png",
                                        "<EAN>7320000000001</EAN>"))));
        open();
        answer = QStringLiteral("Arrival");
        QString album = QStringLiteral("Arrival");
        view->SearchVorschaucoverOnline(album, true, true);
        // Only the search itself is counted, since the picture is fetched under another path.
        QCOMPARE(server.requestsTo("/onca/xml").size(), 1);
        QCOMPARE(view->currentEntry().Vorschaucover, picture());
        QCOMPARE(view->txtEAN->text(), QStringLiteral("7320000000001"));
        // The cover is set in the entry but not yet saved, so the view has to report a change.
        QVERIFY(view->dataChanged());
        // The picture stays for the save; the candidates are gone.
        const QString folder = ProductSearch::handoverFolder();
        QCOMPARE(QDir(folder).entryList({QStringLiteral("tmpMiniCover*")}, QDir::Files),
                 QStringList{QStringLiteral("tmpMiniCover_CDDB.jpg")});
    }

    // Batch option 1 over albums: the picture found for an album goes to
    // every track of it, not only to the one shown in the panel.
    void batchGivesEveryTrackOfTheAlbumItsCover()
    {
        server.on("/onca/xml",
                  FakeHttpServer::text(ProductSearchFixture::answer(item(
                      "Help", server.base().toLatin1() + "pic.png", "<EAN>7320000000002</EAN>"))));
        // Tracks 2 and 4 are the digital album "Help".
        QVERIFY(CommonFixture::exec(g_conMainDB,
                                    {QStringLiteral("UPDATE tblAudioMain SET SongNr = ID")}));
        open();
        // The host shows the album node's rows.
        connect(view.get(), &CategoryView::SelectSpecialTreeNode, this,
                [this](QString &, QString &filter) {
                    // Sender and receiver live in the same thread, so this runs inside the emit
                    // and the filter is in force before the batch goes on.
                    ErrPair e;
                    QVERIFY2(view->recordSet()->setFilter(filter, e), qPrintable(e.strErrDescr));
                    // Rows count from one here, so this shows the album's first track, leaving the
                    // other one out of the panel.
                    view->SelSpezificRow(1);
                });
        answer = QStringLiteral("Help");
        ctlAudio::setBatchWizard([](ctlAudio::BatchChoices &c) {
            // Digital albums are included from two tracks on. "Help", with tracks 2 and 4, just
            // reaches that minimum.
            c.intBatchOption = 1;
            c.blnBatchCDList = true;
            c.blnBatchOnlyAudioCDList = false;
            c.blnBatchAlsoDigitalCDList = true;
            c.intBatchDigitalCDListMin = 2;
            return true;
        });
        ErrPair err;
        QVERIFY2(view->BatchUpdate(err), qPrintable(err.strErrDescr));
        // cleanup() does not reset this hook, so it is emptied here.
        ctlAudio::setBatchWizard({});
        // One proposal for two tracks: the user is asked per album, not per track.
        QCOMPARE(proposals, QStringList{QStringLiteral("Help")});
        // IFNULL keeps a line readable where a value is missing, because joining with NULL would
        // make the whole text NULL. Untouched track 1 reads "1:-:-", while track 2 shows the
        // picture's size and the EAN.
        QCOMPARE(
            fixture->rows(g_conMainDB,
                          QStringLiteral("SELECT ID || ':' || IFNULL(length(Vorschaucover), "
                                         "'-') || ':' || IFNULL(EAN, '-') FROM tblAudioMain "
                                         "ORDER BY ID")),
            (QStringList{"1:-:-", "2:" + QString::number(picture().size()) + ":7320000000002",
                         "3:-:-", "4:" + QString::number(picture().size()) + ":7320000000002"}));
    }
};

QTEST_MAIN(tst_AudioPreviewSearch)
#include "tst_audiopreviewsearch.moc"
