// The cover search dialog offscreen against a fake cover-exchange site and
// fake English services on 127.0.0.1: searching, choosing and saving sides
// with the side choice on and off, failed side downloads, drops of files,
// addresses, image data and things that are no picture.
#include "controls/ctlorvane.h"
#include "coverexchange/frmsearch.h"
#include "mirelleworld.h"

#include "shared/httpclient.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QUrlQuery>


using Mirelle::frmSearch;
using Mirelle::frmSearchHelp;

namespace {

// One DownloadedCover signal as the handler in openDialog received it. The bytes are read while
// the signal is handled, because the file is removed straight after; they stay empty if the file
// could not be opened.
struct Saved
{
    QString side;
    QString file;
    QByteArray bytes;
};

} // namespace

// Each test follows the same path: init builds a fresh world, the test registers the server's
// replies, openDialog makes the dialog, and search or takeDrop drives it. Results are checked in
// the dialog's widgets, in m_saved, and in the world's requests, messages and opened addresses. A
// slot ending in _data supplies the rows for the slot of the same name without that ending.
class TestCoverSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void searchShowsRowsAndSaveAs();
    void sideChoiceOnSavesEachSide();
    void sideChoiceOffSavesDefaultAndCloses();
    void failedSideDownload_data();
    void failedSideDownload();
    void unreadableAnswerKeepsSaveOff_data();
    void unreadableAnswerKeepsSaveOff();
    void emptySearchResetsFirst();
    void clickChoosesOneSideInAllLists();
    void englishSearchAndDrops();
    void dropOfNoPicture();
    void englishSaveWithoutDrop();
    void failedEnglishSearchKeepsSecretsOutOfTheLog();
    void rowsScrollFromTheNinth();
    void unsetServiceExplainsAndSendsNothing_data();
    void unsetServiceExplainsAndSendsNothing();
    void hostileTitlesShowAsTextAndAreCapped();
    void titleNamesTheServiceOrNone_data();
    void titleNamesTheServiceOrNone();

private:
    frmSearch *openDialog(const QString &language, bool extension,
                          const QString &typ = QStringLiteral("CD"));
    void serveExchange();
    void search(const QString &text);

    MirelleWorld *m_world = nullptr;
    // Has no parent, so cleanup deletes it. It stays null in a test that has not opened a dialog,
    // and deleting null does nothing.
    frmSearch *m_dialog = nullptr;
    // In order of arrival, so the index tells which save an entry came from.
    QList<Saved> m_saved;
};

// Qt Test calls this before each test function and again for each data row. Checks on exact
// numbers of requests, messages or saved sides rely on starting from zero here.
void TestCoverSearch::init()
{
    m_world = new MirelleWorld;
    m_saved.clear();
}

// The dialog goes first: the world's destructor sets the settings, messages and event services to
// null, and the dialog must not outlive them.
void TestCoverSearch::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
    delete m_world;
    m_world = nullptr;
}

// Sets up the whole chain behind one saved side: the result list, the side's page, the picture
// that page links to, and the notice sent after a download. With side=back the page links to
// /pics/back.png, which is the green picture. A failed QVERIFY here leaves only this helper; the
// test is marked as failed but runs on.
void TestCoverSearch::serveExchange()
{
    FakeHttpServer &s = m_world->server;
    QFile f(QStringLiteral(TAVLIN_TEST_DATA "/coverexchange/search_de.html"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray page = f.readAll();
    // The fixture's absolute link names the site: here the fake.
    page.replace("http://covers.example.test/", s.base().toLatin1());
    s.on("/search.php", FakeHttpServer::text(page));
    // The page also holds a plain link and a small picture. Neither address is served, so a dialog
    // that followed one of them instead of the target="_new" link would not get the side's
    // picture.
    s.on("/cover.php", [](const FakeHttpServer::Request &r) {
        const QUrlQuery q(QString::fromLatin1(r.query()));
        return FakeHttpServer::text(
            "<html><a href=\"/index\">x</a><a target=\"_new\" href=\"/pics/" +
            q.queryItemValue(QStringLiteral("side")).toLatin1() +
            ".png\"><img src=\"small.png\"></a></html>");
    });
    // Each side has its own colour, so the first pixel of a saved file shows which side was really
    // fetched.
    s.on("/pics/front.png", FakeHttpServer::bytes(MirelleWorld::png(Qt::red, QSize(60, 40))));
    s.on("/pics/back.png", FakeHttpServer::bytes(MirelleWorld::png(Qt::green)));
    s.on("/pics/cd.png", FakeHttpServer::bytes(MirelleWorld::png(Qt::blue, QSize(30, 30))));
    s.on("/Services/OnlineRequest.aspx", FakeHttpServer::text("OK"));
}

// Fills in what the host would supply and then calls SetDefaultValues, after which the type "DVD"
// shows as the category and "Matrix" as the search text. The default type "CD" together with
// "Video" gives the category Video-CD. Replies may be registered before or after this call, as
// long as they are there before the search.
frmSearch *TestCoverSearch::openDialog(const QString &language, bool extension, const QString &typ)
{
    m_dialog = new frmSearch;
    m_dialog->setTavlinExtensionEnabled(extension);
    m_dialog->setCoverTyp(typ);
    m_dialog->setCoverKategorie(QStringLiteral("Video"));
    m_dialog->setCoverSearchName(QStringLiteral("Matrix"));
    m_dialog->setUserID(QStringLiteral("USER-1"));
    m_dialog->setSearchLanguage(language);
    m_dialog->SetDefaultValues();
    // Limits the wait to five seconds, so a reply that does not come ends in a failed check and
    // not in a long hang.
    m_dialog->http().setTimeoutMs(5000);
    // Sender and receiver live in the same thread, so the handler runs inside the save and the
    // entry is in m_saved when cmdSpeichern_Click returns.
    connect(
        m_dialog, &frmSearch::DownloadedCover, this,
        [this](const QString &file, const QString &side) {
            QFile f(file);
            m_saved.append({side, file, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()});
            // The host takes the file away.
            QFile::remove(file);
        });
    return m_dialog;
}

// Calls the click handler directly. It returns with the answer already processed, which is why the
// tests check rows and messages on the next line without waiting.
void TestCoverSearch::search(const QString &text)
{
    m_dialog->txtSuchbegriff->setText(text);
    m_dialog->cmdSuchen_Click();
}

void TestCoverSearch::searchShowsRowsAndSaveAs()
{
    serveExchange();
    openDialog(QStringLiteral("DE"), true, QStringLiteral("DVD"));
    QCOMPARE(m_dialog->cboKategorie->currentText(), QStringLiteral("DVD"));
    QCOMPARE(m_dialog->txtSuchbegriff->text(), QStringLiteral("Matrix"));
    QVERIFY(m_dialog->windowTitle().endsWith(QStringLiteral("Covertausch")));
    QVERIFY(m_dialog->picFront->isHidden()); // no drop fields for the site
    search(QStringLiteral("Matrix & Co"));

    const auto requests = m_world->server.requestsTo("/search.php");
    QCOMPARE(requests.size(), 1);
    // The ampersand typed by the user has to arrive as %26; sent as it is, it would end the value
    // after "Matrix " and start another parameter.
    QCOMPARE(requests[0].query(), QByteArray("action=search&what=Matrix%20%26%20Co&category=dvd"));
    QCOMPARE(m_dialog->rowCount(), 2);
    QCOMPARE(m_dialog->rowCaption(0), QStringLiteral("Matrix --> Special Edition"));
    QCOMPARE(m_dialog->rowCaption(1), QStringLiteral("Tom & Jerry"));
    QCOMPARE(m_dialog->rowSides(0), QStringList({"Front", "Back", "CD"}));
    QCOMPARE(m_dialog->fraResults->title(), QStringLiteral("Gefundene Cover: 2"));
    QVERIFY(m_dialog->cmdSpeichern->isEnabled());
    QVERIFY(m_dialog->cmdSuchen->isEnabled());
    // The frame is visible because the dialog was opened with the side choice on;
    // sideChoiceOffSavesDefaultAndCloses checks the opposite.
    QVERIFY(!m_dialog->fraSpeichernAls->isHidden());
    // A DVD has no back side of its own.
    QVERIFY(!m_dialog->optBack->isEnabled());
    QVERIFY(m_world->messages->shown.isEmpty());

    // Double-click opens the side's page of the site, relative links made whole.
    m_dialog->chooseSide(0, 1);
    m_dialog->lstResults_DblClick(0);
    QCOMPARE(m_world->opened, QStringList(m_world->server.base() + "cover.php?id=10&side=back"));
    // The preview label opens the title's preview on the site.
    m_dialog->lblVorschau_Click(1);
    QCOMPARE(m_world->opened.last(), m_world->server.base() + "preview.php?id=1");
}

// The list entry decides which picture is fetched, the option decides the side name that is
// reported. The test moves both together and checks the name and the colour separately, so a
// mix-up of either one shows.
void TestCoverSearch::sideChoiceOnSavesEachSide()
{
    serveExchange();
    openDialog(QStringLiteral("DE"), true);
    search(QStringLiteral("Matrix"));
    // Entry numbers follow the order of row 0's sides, Front, Back, CD.
    const QList<QPair<int, QRadioButton *>> steps{
        {0, m_dialog->optFront}, {1, m_dialog->optBack}, {2, m_dialog->optCD}};
    for (const auto &[entry, option] : steps) {
        m_dialog->chooseSide(0, entry);
        option->setChecked(true);
        m_dialog->cmdSpeichern_Click();
    }
    QCOMPARE(m_saved.size(), 3);
    QCOMPARE(m_saved[0].side, QStringLiteral("Front"));
    QCOMPARE(m_saved[1].side, QStringLiteral("Back"));
    QCOMPARE(m_saved[2].side, QStringLiteral("CD"));
    // Saves reuse one path. The host has to take the file away after each signal, as the handler
    // in openDialog does, or the next side would meet the old file.
    QCOMPARE(m_saved[0].file, m_saved[2].file);
    QCOMPARE(QImage::fromData(m_saved[0].bytes).pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(QImage::fromData(m_saved[1].bytes).pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(QImage::fromData(m_saved[2].bytes).pixelColor(0, 0), QColor(Qt::blue));
    QVERIFY(!m_dialog->isHidden() || !m_dialog->result()); // stays open
    // Saving takes over the chosen row's title as the search name, replacing the "Matrix" set in
    // openDialog.
    QCOMPARE(m_dialog->CoverSearchName(), QStringLiteral("Matrix --> Special Edition"));
    const auto notices = m_world->server.requestsTo("/Services/OnlineRequest.aspx");
    QCOMPARE(notices.size(), 3);
    // The title "Matrix --> Special Edition" goes out percent-encoded: spaces become %20 and the
    // ">" becomes %3E, while the hyphens stay.
    QCOMPARE(
        notices[0].query(),
        QByteArray("ID=USER-1&Version=25&Mode=Inform&ModeDetail=Download&Language=DE&Module=Mirelle"
                   "&Keyword=Matrix%20--%3E%20Special%20Edition"));
    QVERIFY(m_dialog->cmdSpeichern->isEnabled());
}

// With the side choice off there is no option to name the side, so the signal says "Default"
// whichever entry was chosen, and the first save also closes the dialog as accepted.
void TestCoverSearch::sideChoiceOffSavesDefaultAndCloses()
{
    serveExchange();
    openDialog(QStringLiteral("DE"), false);
    // A dialog that was not shown is invisible anyway; only after show does the later check prove
    // that saving closed it.
    m_dialog->show();
    search(QStringLiteral("Matrix"));
    QVERIFY(m_dialog->fraSpeichernAls->isHidden());
    m_dialog->chooseSide(1, 0);
    m_dialog->cmdSpeichern_Click();
    QCOMPARE(m_saved.size(), 1);
    QCOMPARE(m_saved[0].side, QStringLiteral("Default"));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_dialog->CoverSearchName(), QStringLiteral("Tom & Jerry"));
}

// The rows break the chain at successive points: the side's page has no picture link, the linked
// picture answers 404, and the linked address answers with something that is not a picture.
void TestCoverSearch::failedSideDownload_data()
{
    QTest::addColumn<QByteArray>("sidePage");
    QTest::addColumn<bool>("pictureServed");
    QTest::newRow("side page without a picture link")
        << QByteArray("<html>kein Bild</html>") << true;
    QTest::newRow("picture's GET fails")
        << QByteArray("<a target=\"_new\" href=\"/pics/gone.png\">") << false;
    QTest::newRow("answer is no picture")
        << QByteArray("<a target=\"_new\" href=\"/pics/text\">") << true;
}

void TestCoverSearch::failedSideDownload()
{
    QFETCH(QByteArray, sidePage);
    QFETCH(bool, pictureServed);
    serveExchange();
    openDialog(QStringLiteral("DE"), true);
    search(QStringLiteral("Matrix"));
    // A first side arrives; the failed one must not hand it over again.
    m_dialog->chooseSide(0, 0);
    m_dialog->cmdSpeichern_Click();
    QCOMPARE(m_saved.size(), 1);
    // The handler has removed the first side's file, so the copy succeeds and a leftover lies at
    // the download path. A dialog that judged success by the file being there would now report a
    // second side, and m_saved would grow to 2. The content does not matter, so the test's own
    // source serves.
    QFile::copy(QFINDTESTDATA("tst_coversearch.cpp"), m_dialog->coverFilePath());

    // Registering a path again replaces the earlier reply, so the first save used the good page
    // and the second gets the broken one.
    m_world->server.on("/cover.php", FakeHttpServer::text(sidePage));
    m_world->server.on("/pics/gone.png", FakeHttpServer::text("missing", 404));
    if (pictureServed)
        m_world->server.on("/pics/text", FakeHttpServer::text("<html>no picture</html>"));
    m_dialog->chooseSide(0, 1);
    m_dialog->cmdSpeichern_Click();
    QCOMPARE(m_saved.size(), 1);
    QCOMPARE(
        m_world->shownTexts(),
        QStringList(QStringLiteral("Es ist ein Fehler beim Download des Covers aufgetreten.")));
    QCOMPARE(m_world->messages->shown[0].icon, MessageService::Icon::Critical);
    QCOMPARE(m_world->messages->shown[0].title, QStringLiteral("Mirelle"));
    QVERIFY(m_dialog->cmdSpeichern->isEnabled());
    // The one notice belongs to the first, successful side; a failed download is not reported to
    // the service.
    QCOMPARE(m_world->server.requestsTo("/Services/OnlineRequest.aspx").size(), 1);
}

// Three answers without usable rows, each with its own message: a page lacking the result marker,
// a marker with the count 0, and no bytes at all, which the dialog treats as a missing connection.
void TestCoverSearch::unreadableAnswerKeepsSaveOff_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("no marker") << QByteArray("<html>Wartungsarbeiten</html>")
                               << "Es ist ein Fehler beim Laden der Suchergebnisse aufgetreten.";
    QTest::newRow("nothing found")
        << QByteArray("<b>Gefundene Cover: 0</b>") << "Es wurden keine Ergebnisse gefunden.";
    QTest::newRow("empty answer")
        << QByteArray()
        << "Es scheint keine Verbindung zum Internet zu bestehen.\nBitte prüfen Sie, ob Sie "
           "online sind, und versuchen Sie es erneut.";
}

void TestCoverSearch::unreadableAnswerKeepsSaveOff()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    m_world->server.on("/search.php", FakeHttpServer::text(answer));
    openDialog(QStringLiteral("DE"), true);
    search(QStringLiteral("Matrix"));
    QCOMPARE(m_world->shownTexts(), QStringList(message));
    QVERIFY(!m_dialog->cmdSpeichern->isEnabled());
    QVERIFY(m_dialog->fraSpeichernAls->isHidden());
    QVERIFY(m_dialog->cmdSuchen->isEnabled());
    // Both sides must be equal: after an answer with content the search text is selected, ready to
    // be typed over, while after an empty answer nothing is selected and the same text can simply
    // be sent again.
    QCOMPARE(m_dialog->txtSuchbegriff->selectedText().isEmpty(), answer.isEmpty());
}

// The first search fills two rows so that there is something to reset. The empty search then
// leaves one blank row without sides, a title without a number, no selection and saving switched
// off.
void TestCoverSearch::emptySearchResetsFirst()
{
    serveExchange();
    openDialog(QStringLiteral("DE"), true);
    search(QStringLiteral("Matrix"));
    QCOMPARE(m_dialog->rowCount(), 2);
    search(QString());
    QCOMPARE(m_world->shownTexts(),
             QStringList(QStringLiteral(
                 "Sie müssen einen Suchbegriff eingeben, bevor sie nach dem Cover suchen "
                 "können.")));
    QCOMPARE(m_dialog->rowCount(), 1);
    QVERIFY(m_dialog->rowSides(0).isEmpty());
    QVERIFY(!m_dialog->cmdSpeichern->isEnabled());
    QCOMPARE(m_dialog->fraResults->title(), QStringLiteral("Gefundene Cover:"));
    QCOMPARE(m_dialog->selectedList(), -1);
}

// Each row has its own list widget, which on its own would keep its selection when another list is
// clicked. Choosing in row 1 must therefore clear row 0, or saving could not tell which side is
// meant.
void TestCoverSearch::clickChoosesOneSideInAllLists()
{
    serveExchange();
    openDialog(QStringLiteral("DE"), true);
    search(QStringLiteral("Matrix"));
    m_dialog->chooseSide(0, 2);
    m_dialog->chooseSide(1, 0);
    QCOMPARE(m_dialog->selectedList(), 1);
    QCOMPARE(m_dialog->findChildren<QListWidget *>().size(), 2);
    int selected = 0;
    // currentRow is -1 in a list without a current entry, so the sum is the number of lists that
    // still have one.
    for (QListWidget *list : m_dialog->findChildren<QListWidget *>())
        selected += list->currentRow() >= 0 ? 1 : 0;
    QCOMPARE(selected, 1);
    QVERIFY(m_world->opened.isEmpty()); // a click in German only chooses
}

void TestCoverSearch::englishSearchAndDrops()
{
    FakeHttpServer &s = m_world->server;
    // The answer has one title with two parts. The second part's link is an ftp address, so the
    // side is listed as "CD" but a click on it must open nothing.
    s.on("/two/api/covers",
         FakeHttpServer::text("<response><status>success</status><stats><dvd>1</dvd></stats>"
                              "<title><name>Heat</name><part><name>front</name><link>" +
                              s.base().toLatin1() +
                              "f.jpg</link></part><part><name>cd</name><link>ftp://x/c</link>"
                              "</part></title></response>"));
    s.on("/pics/dragged.png", FakeHttpServer::bytes(MirelleWorld::png(Qt::yellow, QSize(80, 60))));
    s.on("/Services/OnlineRequest.aspx", FakeHttpServer::text("OK"));
    openDialog(QStringLiteral("EN"), true);
    m_world->store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                             QStringLiteral("MirelleHelpVisible"), QStringLiteral("0"));
    // The service number depends on the category and runs against the settings' names: 0 is the
    // service under the English2 keys (AllCovers), 1 the one under the English1 keys
    // (MusicCovers). Switching to Audio changes it from 0 to 1 and the window title with it.
    QCOMPARE(m_dialog->englishService(), 0);
    QVERIFY(m_dialog->windowTitle().endsWith(QStringLiteral("AllCovers")));
    m_dialog->cboKategorie->setCurrentText(QStringLiteral("Audio"));
    QCOMPARE(m_dialog->englishService(), 1);
    QVERIFY(m_dialog->windowTitle().endsWith(QStringLiteral("MusicCovers")));
    m_dialog->cboKategorie->setCurrentText(QStringLiteral("DVD"));
    search(QStringLiteral("Heat"));
    QCOMPARE(m_dialog->rowSides(0), QStringList({"Front", "CD"}));

    // A click opens the picture's page; an address of another kind is not opened.
    m_dialog->chooseSide(0, 0);
    m_dialog->chooseSide(0, 1);
    QCOMPARE(m_world->opened, QStringList(s.base() + "f.jpg"));

    // A dropped file, an address and image data each become a picture file.
    const QString file = m_world->path(QStringLiteral("front.png"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(MirelleWorld::png(Qt::red, QSize(400, 300)));
    // Closing writes out what is still buffered; otherwise the dialog could read an incomplete
    // picture.
    out.close();
    QMimeData fileDrop;
    fileDrop.setUrls({QUrl::fromLocalFile(file)});
    // A dropped local file is used where it lies, so the tag is its own path. The drop also hides
    // the hint, selects the matching option and draws a preview fitted to the field.
    m_dialog->takeDrop(m_dialog->picFront, &fileDrop);
    QCOMPARE(m_dialog->picFront->tag, file);
    QVERIFY(m_dialog->picFront->lblHint->isHidden());
    QVERIFY(m_dialog->optFront->isChecked());
    QCOMPARE(m_dialog->picFront->drawnSize(),
             CoverServices::fitPicture(QSize(400, 300), m_dialog->picFront->size()));

    QMimeData urlDrop;
    urlDrop.setUrls({QUrl(s.base() + "pics/dragged.png")});
    m_dialog->takeDrop(m_dialog->picBack, &urlDrop);
    QVERIFY(!m_dialog->picBack->tag.isEmpty());
    QVERIFY(m_dialog->optBack->isChecked());

    // Image data comes without a file or address, so the dialog has nothing to point to and must
    // produce the picture file itself.
    QMimeData imageDrop;
    QImage cd(20, 20, QImage::Format_RGB32);
    cd.fill(Qt::blue);
    imageDrop.setImageData(cd);
    m_dialog->takeDrop(m_dialog->picCD, &imageDrop);
    QVERIFY(m_dialog->optCD->isChecked());
    QVERIFY(m_world->messages->shown.isEmpty());

    // For an English service, saving takes the picture dropped on the field of the checked option.
    // Red, yellow and blue come from the file, the address and the image data in that order, so
    // the colours below also show that no field was mixed up with another.
    for (QRadioButton *o : {m_dialog->optFront, m_dialog->optBack, m_dialog->optCD}) {
        o->setChecked(true);
        m_dialog->cmdSpeichern_Click();
    }
    QCOMPARE(m_saved.size(), 3);
    QCOMPARE(QImage::fromData(m_saved[0].bytes).pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(QImage::fromData(m_saved[1].bytes).pixelColor(0, 0), QColor(Qt::yellow));
    QCOMPARE(QImage::fromData(m_saved[2].bytes).pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(m_saved[2].side, QStringLiteral("CD"));
    // The keyword is the chosen row's title.
    QVERIFY(m_world->server.requestsTo("/Services/OnlineRequest.aspx")[0].query().endsWith(
        "Keyword=Heat"));
}

// Goes through drops that must be refused with the same message each time and leave the field
// empty: an address that answers with a web page, plain text, and a local file that is not a
// picture. The last drop is the contrast, a file that is accepted although it cannot be drawn.
void TestCoverSearch::dropOfNoPicture()
{
    m_world->server.on("/page.html", FakeHttpServer::text("<html>a page</html>"));
    openDialog(QStringLiteral("EN"), true);
    const QString expected = QStringLiteral(
        "Das per Drag&Drop hinzugefügte Cover konnte nicht geladen werden.\n\nPrüfen Sie, ob Sie "
        "auch das richtige Cover (nicht Vorschaucover) gewählt haben und versuchen Sie es erneut.");
    QMimeData page;
    page.setUrls({QUrl(m_world->server.base() + "page.html")});
    m_dialog->takeDrop(m_dialog->picInlay, &page);
    QMimeData text;
    text.setText(QStringLiteral("just text"));
    m_dialog->takeDrop(m_dialog->picInlay, &text);
    QCOMPARE(m_world->shownTexts(), QStringList({expected, expected}));
    QVERIFY(m_dialog->picInlay->tag.isEmpty());
    QVERIFY(!m_dialog->picInlay->lblHint->isHidden());
    // A refused drop must not move the option to the field it was dropped on; the Front option is
    // still checked.
    QVERIFY(m_dialog->optFront->isChecked());

    // A local file that is no picture is refused as well.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QFINDTESTDATA("tst_coversearch.cpp"))});
    m_dialog->takeDrop(m_dialog->picInlay, &file);
    QCOMPARE(m_world->shownTexts(), QStringList({expected, expected, expected}));
    QVERIFY(m_dialog->picInlay->tag.isEmpty());
    QVERIFY(m_dialog->picInlay->picture().isNull());

    // A picture whose data is damaged is kept but not drawn (and logged).
    const QString broken = m_world->path(QStringLiteral("broken.png"));
    QFile out(broken);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes together. The
    // first 60 bytes therefore still look like a PNG, but the rest of the data is missing and
    // decoding fails.
    out.write(MirelleWorld::png(Qt::red).left(60));
    out.close();
    QMimeData damaged;
    damaged.setUrls({QUrl::fromLocalFile(broken)});
    m_dialog->takeDrop(m_dialog->picInlay, &damaged);
    QCOMPARE(m_dialog->picInlay->tag, broken);
    QVERIFY(m_dialog->picInlay->picture().isNull());
    QVERIFY(m_world->logText().contains(QStringLiteral("LoadAndStretchCoverPreview")));
}

// Saving looks at the field of the checked option, not at whichever field has a picture. A cover
// lies on Front while Back is checked, so the first save only shows the message; after the switch
// to Front the same drop is saved.
void TestCoverSearch::englishSaveWithoutDrop()
{
    m_world->server.on("/Services/OnlineRequest.aspx", FakeHttpServer::text("OK"));
    openDialog(QStringLiteral("EN"), true);
    QFile out(m_world->path(QStringLiteral("f.png")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(MirelleWorld::png(Qt::red));
    out.close();
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(out.fileName())});
    m_dialog->takeDrop(m_dialog->picFront, &drop);
    // The drop has just selected Front, so Back has to be checked after it.
    m_dialog->optBack->setChecked(true);
    m_dialog->cmdSpeichern_Click();
    QVERIFY(m_saved.isEmpty());
    QCOMPARE(m_world->messages->shown.size(), 1);
    QVERIFY(m_world->shownTexts()[0].startsWith(
        QStringLiteral("Sie müssen für die gewählte \"Speichern als\"-Option "
                       "das gewünschte Back-Cover")));
    QVERIFY(m_world->shownTexts()[0].contains(QStringLiteral("\n\nHierzu öffnen Sie")));

    // Without a chosen row the typed text is the keyword and the name stays.
    m_dialog->txtSuchbegriff->setText(QStringLiteral("Typed Text"));
    m_dialog->optFront->setChecked(true);
    m_dialog->cmdSpeichern_Click();
    QCOMPARE(m_saved.size(), 1);
    QVERIFY(m_world->server.requestsTo("/Services/OnlineRequest.aspx")[0].query().endsWith(
        "Keyword=Typed%20Text"));
    // The typed text was not searched for and no row was chosen, so the search name is still the
    // one given in openDialog, although the notice carried "Typed Text".
    QCOMPARE(m_dialog->CoverSearchName(), QStringLiteral("Matrix"));
}

// The partner id is part of the request's path, so an error entry that quoted the address would
// put it in the log. The test lets the request fail and checks that the entry names the procedure
// but holds neither id, key nor host.
void TestCoverSearch::failedEnglishSearchKeepsSecretsOutOfTheLog()
{
    CoverServices::setSetting(CoverServices::PartnerKeyAKey, QStringLiteral("KEYAKEYAKEYAKEYA"));
    m_world->server.on("/one/api/search/partner7", FakeHttpServer::text("gone", 404));
    openDialog(QStringLiteral("EN"), true);
    // Audio selects the service under the English1 keys, the one whose request carries the partner
    // id.
    m_dialog->cboKategorie->setCurrentText(QStringLiteral("Audio"));
    search(QStringLiteral("Heat"));
    QCOMPARE(m_world->server.requests.size(), 1);
    QVERIFY(m_world->server.requests[0].target.startsWith("/one/api/search/partner7/"));
    const QString log = m_world->logText();
    // This check has to hold first: with an empty log the negative checks below would pass without
    // proving anything.
    QVERIFY(log.contains(QStringLiteral("objStatus_StartSearch")));
    QVERIFY(!log.contains(QStringLiteral("partner7")));
    // The key repeats "KEYA" four times, so this finds a shortened piece of it as well as the
    // whole.
    QVERIFY(!log.contains(QStringLiteral("KEYA")));
    QVERIFY(!log.contains(QStringLiteral("127.0.0.1")));
    QVERIFY(!m_dialog->cmdSpeichern->isEnabled());
}

// Eight rows set the reference height of the result area. Twelve rows must be listed in full
// without raising that minimum, and two rows must lower it again, which also shows that a new
// search drops the rows of the one before.
void TestCoverSearch::rowsScrollFromTheNinth()
{
    // A second English service's answer of n found titles.
    const auto answer = [](int n) {
        // The dialog's category is Video-CD: the count of "vcd" is shown.
        QByteArray xml = "<response><status>success</status><stats><dvd>99</dvd><vcd>" +
                         QByteArray::number(n) + "</vcd></stats>";
        for (int i = 0; i < n; ++i)
            xml += "<title><name>T" + QByteArray::number(i) +
                   "</name><part><name>front</name><link>http://x/f.jpg</link></part></title>";
        return xml + "</response>";
    };
    m_world->store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                             QStringLiteral("MirelleHelpVisible"), QStringLiteral("0"));
    openDialog(QStringLiteral("EN"), true);
    m_world->server.on("/two/api/covers", FakeHttpServer::text(answer(8)));
    search(QStringLiteral("T"));
    QCOMPARE(m_dialog->rowCount(), 8);
    const int eightRows = m_dialog->fraLimiter->minimumHeight();
    QVERIFY(eightRows > 0);

    m_world->server.on("/two/api/covers", FakeHttpServer::text(answer(12)));
    search(QStringLiteral("T"));
    QCOMPARE(m_dialog->rowCount(), 12);
    QCOMPARE(m_dialog->fraLimiter->minimumHeight(), eightRows);
    QCOMPARE(m_dialog->rowCaption(11), QStringLiteral("T11"));
    QCOMPARE(m_dialog->fraResults->title(), QStringLiteral("Gefundene Cover: 12"));

    m_world->server.on("/two/api/covers", FakeHttpServer::text(answer(2)));
    search(QStringLiteral("T"));
    QCOMPARE(m_dialog->rowCount(), 2);
    QVERIFY(m_dialog->fraLimiter->minimumHeight() < eightRows);
}

void TestCoverSearch::unsetServiceExplainsAndSendsNothing_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("cover exchange") << "DE";
    QTest::newRow("English service") << "EN";
}

// Without the service's address the search says which setting to fill in
// instead of blaming the connection, and sends nothing.
void TestCoverSearch::unsetServiceExplainsAndSendsNothing()
{
    QFETCH(QString, language);
    serveExchange();
    // The world's constructor filled these in, so they are emptied before the dialog is opened.
    for (const QString &key : {CoverServices::ExchangeBaseKey, CoverServices::English1BaseKey,
                               CoverServices::English2BaseKey})
        CoverServices::setSetting(key, QString());
    openDialog(language, false);
    // The message must name the setting of the service that would have been asked: the exchange
    // for "DE", otherwise the one matching the dialog's service number, where 1 stands for the
    // English1 keys.
    const QString key = language == QLatin1String("DE")   ? CoverServices::ExchangeBaseKey
                        : m_dialog->englishService() == 1 ? CoverServices::English1BaseKey
                                                          : CoverServices::English2BaseKey;
    search(QStringLiteral("Matrix"));
    // Counts requests to every path, so a notice or other side request would fail the test too,
    // even though serveExchange has replies ready.
    QCOMPARE(m_world->server.requests.size(), 0);
    QCOMPARE(m_world->messages->shown.size(), 1);
    const QString text = m_world->messages->shown.first().text;
    QVERIFY2(text.contains(QLatin1Char('"') + key + QStringLiteral("\" im Abschnitt [Mirelle]")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Krondel.ini")), qPrintable(text));
    QVERIFY(m_dialog->cmdSuchen->isEnabled());
}

// Titles are the service's text: markup in them shows as the characters it
// is made of (a picture tag naming an endless device loads nothing), and an
// answer with thousands of titles lists the 50 the page can hold.
void TestCoverSearch::hostileTitlesShowAsTextAndAreCapped()
{
    const QString picture = QStringLiteral("<img src=\"/dev/zero\">Alien");
    const QString bold = QStringLiteral("<b>Heat</b> & <a href=\"file:///etc/passwd\">x</a>");
    QByteArray xml = "<response><status>success</status><stats><vcd>5000</vcd></stats>";
    // Escapes the name so that the answer stays well-formed: "<b>Heat</b>" travels as
    // "&lt;b&gt;Heat&lt;/b&gt;" and is the original text again once the XML is parsed.
    const auto title = [&xml](const QString &name) {
        xml += "<title><name>" + name.toHtmlEscaped().toUtf8() +
               "</name><part><name>front</name><link>http://x/f.jpg</link></part></title>";
    };
    title(picture);
    title(bold);
    // Starts at 2 because the two markup titles occupy rows 0 and 1. That keeps number and row
    // equal, so row 49, the last one listed, is T49, and the titles add up to the 5000 announced.
    for (int i = 2; i < 5000; ++i)
        title(QStringLiteral("T") + QString::number(i));
    xml += "</response>";
    m_world->store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                             QStringLiteral("MirelleHelpVisible"), QStringLiteral("0"));
    openDialog(QStringLiteral("EN"), true);
    m_world->server.on("/two/api/covers", FakeHttpServer::text(xml));
    search(QStringLiteral("T"));

    QCOMPARE(m_dialog->rowCount(), 50);
    QCOMPARE(m_dialog->rowCaption(0), picture);
    QCOMPARE(m_dialog->rowCaption(1), bold);
    QCOMPARE(m_dialog->rowCaption(49), QStringLiteral("T49"));
    // The title gives the service's own count and, because fewer are listed, the number shown.
    QCOMPARE(m_dialog->fraResults->title(),
             QStringLiteral("Gefundene Cover: 5000 (davon 50 angezeigt)"));
    // Drawn, the labels show every character of the markup.
    m_dialog->show();
    QVERIFY(!m_dialog->grab().isNull());
    // The label's Index property is its row. Only rows 0 and 1 carry markup, so the others are
    // skipped.
    for (QLabel *label : m_dialog->findChildren<QLabel *>(QStringLiteral("lblTitel"))) {
        const int row = label->property("Index").toInt();
        if (row > 1)
            continue;
        // Interpreted as rich text, the tags would take no room: "<b>Heat</b>" would be as wide as
        // "Heat". A label at least as wide as the raw caption therefore shows the tags as
        // characters.
        QVERIFY2(label->sizeHint().width() >=
                     label->fontMetrics().horizontalAdvance(m_dialog->rowCaption(row)),
                 qPrintable(m_dialog->rowCaption(row)));
    }
}

// The class with Q_OBJECT is declared in this source file, so its generated code is included here.
// The definitions below belong to slots the class already declares, so they run like the rest.
QTEST_MAIN(TestCoverSearch)
#include "tst_coversearch.moc"

void TestCoverSearch::titleNamesTheServiceOrNone_data()
{
    QTest::addColumn<bool>("english");   // the installation's language
    QTest::addColumn<QString>("search"); // the search's language: its service
    QTest::addColumn<QString>("name");   // the service's name in the settings
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    // With a name the window caption and the header differ in wording; the rows without a name
    // expect one neutral text for both.
    QTest::newRow("German, named") << false << "DE"
                                   << "Covertausch"
                                   << "Mirelle @ Covertausch"
                                   << "Mirelle-Suche bei Covertausch";
    QTest::newRow("German, no name") << false << "DE"
                                     << ""
                                     << "Mirelle-Coversuche"
                                     << "Mirelle-Coversuche";
    QTest::newRow("English, named") << true << "EN"
                                    << "AllCovers"
                                    << "Mirelle cover search at AllCovers"
                                    << "Mirelle search at AllCovers";
    QTest::newRow("English, no name") << true << "EN"
                                      << ""
                                      << "Mirelle cover search"
                                      << "Mirelle cover search";
    // The language of the texts and the service being searched are independent: English texts
    // appear here with the search set to "DE".
    QTest::newRow("English, the exchange without a name") << true << "DE"
                                                          << ""
                                                          << "Mirelle cover search"
                                                          << "Mirelle cover search";
}

// The window's caption and its header name the service the search asks;
// where the settings give it no name, they say what the window is instead
// of ending in "@".
void TestCoverSearch::titleNamesTheServiceOrNone()
{
    QFETCH(bool, english);
    QFETCH(QString, search);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    // The language has to be in place before the texts are acquired and the dialog is opened.
    // Without this block the folder has no Language.ini and the German texts are expected.
    if (english) {
        // The storages the build writes, chosen by an English "Language.ini".
        QDir(m_world->programFolder()).mkpath(QStringLiteral("Language"));
        QFile ini(m_world->programFolder() + QStringLiteral("/Language.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Language]\r\nLanguage=_EN\r\nPrefix=Control_\r\nExtension=.csv\r\n");
        ini.close();
        const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin/Language");
        for (const QString &kind : {QStringLiteral("Control"), QStringLiteral("String")})
            QVERIFY(
                QFile::copy(built + "/" + kind + "_mirelle_EN.csv",
                            m_world->programFolder() + "/Language/" + kind + "_mirelle_EN.csv"));
    }
    // What the host's control holds while its dialogs are open.
    const std::shared_ptr<Tessaly> texts = MirelleLocal::acquire();
    // The English search asks the second English service for a DVD.
    CoverServices::setSetting(search == QLatin1String("DE") ? CoverServices::ExchangeNameKey
                                                            : CoverServices::English2NameKey,
                              name);
    openDialog(search, false);
    QCOMPARE(m_dialog->windowTitle(), caption);
    QCOMPARE(m_dialog->ctlOrvane->FormTitle(), title);
    // For a look, beside the other windows' pictures.
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    const QString grabs = QStringLiteral(TAVLIN_BUILD_DIR "/test-output/grabs");
    QVERIFY(QDir().mkpath(grabs));
    // The name is built from text language, search language and an ending for an unnamed service,
    // so the last row gives coversearch-en-de-unnamed.png and no row overwrites another's picture.
    QVERIFY(m_dialog->grab().save(
        grabs + QStringLiteral("/coversearch-%1-%2%3.png")
                    .arg(english ? QStringLiteral("en") : QStringLiteral("de"), search.toLower(),
                         name.isEmpty() ? QStringLiteral("-unnamed") : QString())));
}
