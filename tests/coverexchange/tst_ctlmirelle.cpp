// The cover control as its hosts use it: the checks of UploadCover, the
// search in debug mode, the search name handed back, the component
// analysis, and a fake cover host that stores Front and Back from the fake
// cover-exchange site as the cover view does.
#include "coverexchange/ctlmirelle.h"
#include "coverexchange/frmsearch.h"
#include "coverexchange/frmupload.h"
#include "coverexchange/mirellestatus.h"
#include "mirelleworld.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>


using Mirelle::frmSearch;
using Mirelle::frmSearchHelp;

namespace {

// Stands in for the desktop's browser in helpPages(). QDesktopServices calls its handler by slot
// name, so this has to be a QObject with open() as a slot.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// What the cover view does with DownloadedCover: "Default" means the side
// it shows; only files ending in "jpg" or "gif" are stored; the file is
// deleted afterwards.
class FakeCoverHost : public QWidget
{
public:
    FakeCoverHost()
    {
        // The control is a child of the host and is deleted with it.
        mirelle = new ctlMirelle(this);
        QObject::connect(mirelle, &ctlMirelle::DownloadedCover, this,
                         [this](const QString &file, const QString &side) {
                             // The side is resolved when the signal arrives, so a test may change
                             // currentSide at any time before saving.
                             const QString target =
                                 side.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0
                                     ? currentSide
                                     : side;
                             if (file.endsWith(QLatin1String("jpg"), Qt::CaseInsensitive) ||
                                 file.endsWith(QLatin1String("gif"), Qt::CaseInsensitive)) {
                                 // The file object lives only in this block, so the file is closed
                                 // again before it is removed below.
                                 QFile f(file);
                                 if (f.open(QIODevice::ReadOnly))
                                     sides[target] = f.readAll();
                             }
                             QFile::remove(file);
                         });
    }
    ctlMirelle *mirelle = nullptr;
    QString currentSide = QStringLiteral("Front");
    // Keyed by side name; saving a side again replaces its picture.
    QHash<QString, QByteArray> sides;
};

} // namespace

// Each test has its own MirelleWorld. Controls and hosts are mostly locals of the test function,
// so they are gone before cleanup() deletes the world. Tests that search call serveSite() first,
// because a new world knows none of these pages.
class TestCtlMirelle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void uploadChecks_data();
    void uploadChecks();
    void debugSearchReturnsAtOnce();
    void hostSavesFrontAndBack();
    void modalSearchHandsBackTheChosenName();
    void secondSearchReplacesTheFirst();
    void analysis();
    void loaderLivesUntilTheLastControl();
    void statusModes_data();
    void statusModes();
    void searchHintSwitchedOff();
    void helpPages_data();
    void helpPages();

private:
    void serveSite();
    MirelleWorld *m_world = nullptr;
};

void TestCtlMirelle::init()
{
    m_world = new MirelleWorld;
}

void TestCtlMirelle::cleanup()
{
    delete m_world;
    m_world = nullptr;
}

// Sets up the chain the search dialog follows: the result page, then a cover page with a link,
// then the picture behind that link. Front is red and back is green, so the colour of a saved
// picture tells which side was fetched.
void TestCtlMirelle::serveSite()
{
    FakeHttpServer &s = m_world->server;
    QFile f(QStringLiteral(TAVLIN_TEST_DATA "/coverexchange/search_de.html"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    s.on("/search.php", FakeHttpServer::text(f.readAll()));
    s.on("/cover.php", [](const FakeHttpServer::Request &r) {
        // Any query without "side=back" counts as the front.
        const QByteArray side = r.query().contains("side=back") ? "back" : "front";
        return FakeHttpServer::text("<a target=\"_new\" href=\"pics/" + side + ".jpg\">");
    });
    s.on("/pics/front.jpg", FakeHttpServer::bytes(MirelleWorld::png(Qt::red)));
    s.on("/pics/back.jpg", FakeHttpServer::bytes(MirelleWorld::png(Qt::green)));
    s.on("/Services/OnlineRequest.aspx", FakeHttpServer::text("OK"));
}

// The rows also fix the order of the checks. The first has both no file name and a language other
// than DE, and the message is about the name, so that is checked first.
void TestCtlMirelle::uploadChecks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::newRow("no file name, English")
        << ""
        << "EN"
        << "Es wurde kein Dateiname übergeben." << int(MessageService::Icon::Critical);
    // The file exists here, so the language alone causes the refusal: "de" is not accepted for
    // "DE", and the message repeats it as given.
    QTest::newRow("language in lower case")
        << "exists"
        << "de"
        << "Der Coverupload ist in dieser Sprachversion (de ) nicht möglich."
        << int(MessageService::Icon::Information);
    QTest::newRow("missing file") << "missing"
                                  << "DE"
                                  << "Die übergebene Datei existiert nicht."
                                  << int(MessageService::Icon::Critical);
}

void TestCtlMirelle::uploadChecks()
{
    QFETCH(QString, file);
    QFETCH(QString, language);
    QFETCH(QString, message);
    QFETCH(int, icon);
    // An empty name is passed on unchanged. The others become paths in the world's folder, and
    // only "exists" is really created.
    if (!file.isEmpty()) {
        const QString path = m_world->path(file);
        if (file == QLatin1String("exists")) {
            QFile f(path);
            // Opening for writing is enough to create an empty file, which is closed at the end of
            // the block.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        file = path;
    }
    ctlMirelle control;
    QWidget owner;
    // Every row must be refused, so the call returns false and leaves exactly one message.
    QVERIFY(!control.UploadCover(&owner, file, true, QStringLiteral("DVD"), QStringLiteral("Video"),
                                 QStringLiteral("Titel"), false, QStringLiteral("U"), language));
    QCOMPARE(m_world->shownTexts(), QStringList(message));
    QCOMPARE(int(m_world->messages->shown[0].icon), icon);
    QCOMPARE(m_world->messages->shown[0].title, QStringLiteral("Mirelle"));
}

void TestCtlMirelle::debugSearchReturnsAtOnce()
{
    ctlMirelle control;
    QWidget owner;
    QString name = QStringLiteral("Kept");
    // The call returns with the dialog still open, so there is no chosen name yet: the result is
    // empty and the caller's variable keeps its text.
    QCOMPARE(control.SearchCover(&owner, true, QStringLiteral("DVD"), QStringLiteral("PS2"), &name,
                                 true, QStringLiteral("U"), QStringLiteral("DE")),
             QString());
    QVERIFY(control.searchDialog());
    QVERIFY(control.searchDialog()->isVisible());
    // The category PS2 decides the entry, although the type given is DVD.
    QCOMPARE(control.searchDialog()->cboKategorie->currentText(), QStringLiteral("PlayStation 2"));
    QCOMPARE(control.searchDialog()->txtSuchbegriff->text(), QStringLiteral("Kept"));
    QCOMPARE(name, QStringLiteral("Kept"));
}

void TestCtlMirelle::hostSavesFrontAndBack()
{
    serveSite();
    FakeCoverHost host;
    QString name = QStringLiteral("Matrix");
    host.mirelle->SearchCover(&host, true, QStringLiteral("CD"), QStringLiteral("Video"), &name,
                              true, QStringLiteral("U"), QStringLiteral("DE"));
    frmSearch *dialog = host.mirelle->searchDialog();
    QVERIFY(dialog);
    dialog->cmdSuchen_Click();
    QCOMPARE(dialog->rowCount(), 2);
    // The first number is the result row, the second the side: 0 for front, 1 for back.
    dialog->chooseSide(0, 0);
    // With an option checked the host receives that side by name. Without one it receives
    // "Default", as the modal test below shows.
    dialog->optFront->setChecked(true);
    dialog->cmdSpeichern_Click();
    dialog->chooseSide(0, 1);
    dialog->optBack->setChecked(true);
    dialog->cmdSpeichern_Click();
    QVERIFY2(m_world->messages->shown.isEmpty(), qPrintable(m_world->shownTexts().join('|')));
    QCOMPARE(host.sides.keys().size(), 2);
    // The image format is found from the content, so PNG data in a file named jpg can be read.
    QCOMPARE(QImage::fromData(host.sides.value(QStringLiteral("Front"))).pixelColor(1, 1),
             QColor(Qt::red));
    QCOMPARE(QImage::fromData(host.sides.value(QStringLiteral("Back"))).pixelColor(1, 1),
             QColor(Qt::green));
    // The host removes the file after every save, so nothing may be left at the dialog's path.
    QVERIFY(!QFile::exists(dialog->coverFilePath()));
}

void TestCtlMirelle::modalSearchHandsBackTheChosenName()
{
    serveSite();
    FakeCoverHost host;
    // The test saves a front picture while the host shows its back, so a red picture under "Back"
    // can only come from resolving "Default".
    host.currentSide = QStringLiteral("Back");
    // The user searches, chooses the second title's front and saves.
    QTimer user;
    // The modal search blocks this function, but timers still fire in its event loop, so the timer
    // plays the user.
    user.setInterval(10);
    int steps = 0;
    connect(&user, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<frmSearch *>(QApplication::activeModalWidget());
        // Ticks before the dialog appears are not counted, because the test stops at the missing
        // dialog. The first tick that finds it sees 0 and goes on, any later one returns.
        if (!dialog || steps++)
            return;
        dialog->cmdSuchen_Click();
        dialog->chooseSide(1, 0);
        dialog->cmdSpeichern_Click();
    });
    user.start();
    QString name = QStringLiteral("Tom");
    QCOMPARE(host.mirelle->SearchCover(&host, false, QStringLiteral("DVD"), QStringLiteral("Video"),
                                       &name, false, QStringLiteral("U"), QStringLiteral("DE")),
             QString());
    user.stop();
    // Exactly one tick found the dialog, so saving closed it.
    QCOMPARE(steps, 1);
    // The name typed in, "Tom", has been replaced by the full title of the chosen row.
    QCOMPARE(name, QStringLiteral("Tom & Jerry"));
    // "Default" is the side the host shows.
    QCOMPARE(host.sides.keys(), QStringList{QStringLiteral("Back")});
    QCOMPARE(QImage::fromData(host.sides.value(QStringLiteral("Back"))).pixelColor(1, 1),
             QColor(Qt::red));
}

void TestCtlMirelle::secondSearchReplacesTheFirst()
{
    serveSite();
    FakeCoverHost host;
    QString name = QStringLiteral("Matrix");
    host.mirelle->SearchCover(&host, true, {}, {}, &name, true, {}, QStringLiteral("DE"));
    // QPointer turns null when its object is destroyed, so the check after the second search
    // proves that the first dialog is still alive.
    QPointer<frmSearch> first = host.mirelle->searchDialog();
    host.mirelle->SearchCover(&host, true, {}, {}, &name, true, {}, QStringLiteral("DE"));
    QVERIFY(first);
    QVERIFY(first != host.mirelle->searchDialog());
    // The older dialog's saves no longer reach the control.
    first->cmdSuchen_Click();
    first->chooseSide(0, 0);
    first->cmdSpeichern_Click();
    // The first dialog searched and saved as usual, so an empty map means its signals are no
    // longer passed on.
    QVERIFY(host.sides.isEmpty());
    first->close();
}

void TestCtlMirelle::analysis()
{
    ctlMirelle control;
    control.KomponentAnalyse();
    // The analysis reports to a file in the log folder rather than in a message.
    QFile f(AppFolders::logFolder() + QStringLiteral("/AnalyserFile.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("Mirelle"));
}

void TestCtlMirelle::loaderLivesUntilTheLastControl()
{
    // A storage with Mirelle's own texts in the program folder.
    QDir(m_world->programFolder()).mkpath(QStringLiteral("Language"));
    QFile ini(m_world->programFolder() + QStringLiteral("/Language.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The language code and the extension match the ends of the file names copied below, such as
    // Control_mirelle_EN.csv.
    ini.write("[Language]\r\nLanguage=_EN\r\nPrefix=Control_\r\nExtension=.csv\r\n");
    ini.close();
    const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin/Language");
    // The texts come from the build folder, so the program has to be built with its language files
    // before this test can pass. They are in place before the first control is created.
    for (const QString &kind :
         {QStringLiteral("Control"), QStringLiteral("String"), QStringLiteral("Menue")})
        QVERIFY(QFile::copy(built + "/" + kind + "_mirelle_EN.csv",
                            m_world->programFolder() + "/Language/" + kind + "_mirelle_EN.csv"));
    // Both controls are on the heap so that the test decides when each one goes. The texts are
    // shared: they must survive the first deletion and be dropped with the second.
    auto *first = new ctlMirelle;
    auto *second = new ctlMirelle;
    delete first;
    QCOMPARE(MirelleLocal::text(7, QStringLiteral("Es wurden keine Ergebnisse gefunden.")),
             QStringLiteral("Nothing was found."));
    delete second;
    // With the texts unloaded, the German text passed as the second argument comes back.
    QCOMPARE(MirelleLocal::text(7, QStringLiteral("Es wurden keine Ergebnisse gefunden.")),
             QStringLiteral("Es wurden keine Ergebnisse gefunden."));
}

void TestCtlMirelle::statusModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("raised");
    // The expected entries are put together by the handlers in statusModes(): the signal's name, a
    // colon, then its arguments, with a bar between title and category.
    QTest::newRow("search") << "Search" << QStringList{"Search:Heat|dvd"};
    QTest::newRow("download") << "Download" << QStringList{"Download:<page>"};
    QTest::newRow("upload") << "Upload" << QStringList{"Upload"};
    QTest::newRow("no mode") << "" << QStringList();
}

void TestCtlMirelle::statusModes()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, raised);
    MirelleStatus status;
    QStringList seen;
    // Filled by the handlers while a step runs, so that the checks can tell afterwards which modal
    // window was up at that moment.
    QWidget *shown = nullptr;
    const auto windowUp = [&] { shown = QApplication::activeModalWidget(); };
    connect(&status, &MirelleStatus::StartSearch, this, [&](const QString &t, const QString &k) {
        windowUp();
        seen << "Search:" + t + "|" + k;
    });
    connect(&status, &MirelleStatus::StartDownload, this, [&](const QString &p) {
        windowUp();
        seen << "Download:" + p;
    });
    connect(&status, &MirelleStatus::StartUpload, this, [&] {
        windowUp();
        seen << QStringLiteral("Upload");
    });
    status.setStatusText(QStringLiteral("Cover werden gesucht . . ."));
    // At most one Init call is made, and it carries the arguments the signal later hands on. The
    // row without a mode makes none, so showModal() must return without raising anything.
    if (mode == QLatin1String("Search"))
        status.InitSearch(QStringLiteral("Heat"), QStringLiteral("dvd"));
    else if (mode == QLatin1String("Download"))
        status.InitDownload(QStringLiteral("<page>"));
    else if (mode == QLatin1String("Upload"))
        status.InitUpload();
    status.showModal();
    QCOMPARE(seen, raised);
    QCOMPARE(status.mode(), mode);
    // The step ran inside the modal window, which is gone now.
    if (!raised.isEmpty())
        QVERIFY(shown && shown->objectName() == QLatin1String("frmStatus"));
    QVERIFY(!QApplication::activeModalWidget());
    // The wait is the same in all modes, even where no step runs.
    QCOMPARE(m_world->events->waitedMs, 500);
}

void TestCtlMirelle::searchHintSwitchedOff()
{
    QVERIFY(frmSearchHelp::isWanted());
    frmSearchHelp hint;
    hint.chkDoNotShowAgain->setChecked(true);
    // Closing the hint with this button is what stores the ticked box, as "0" in the settings.
    hint.cmdAbbrechen_Click();
    QCOMPARE(m_world->store->text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                  QStringLiteral("MirelleHelpVisible")),
             QStringLiteral("0"));
    QVERIFY(!frmSearchHelp::isWanted());
    // Not shown any more: this returns without a modal window.
    frmSearchHelp::showIfWanted(nullptr);
}

void TestCtlMirelle::helpPages_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("search") << "frmSearch"
                            << "Cover-Mirelle.html"
                            << "MirelleSuche";
    QTest::newRow("search hint") << "frmSearchHelp"
                                 << "Cover-Mirelle.html"
                                 << "MirelleSuche";
    // Without an anchor the page opens at its top, and the address must have no fragment.
    QTest::newRow("upload") << "frmUpload"
                            << "Cover-Upload.html"
                            << "";
}

void TestCtlMirelle::helpPages()
{
    QFETCH(QString, form);
    QFETCH(QString, page);
    QFETCH(QString, anchor);
    const QString shipped = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
    // The built program folder takes the place of the world's, because the real help pages are
    // needed here.
    AppFolders::setProgramFolder(shipped);
    UrlRecorder recorder;
    // Taking over the "file" scheme keeps a browser from starting and records the address instead.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    // The three windows share only their QWidget base, whose virtual destructor lets this pointer
    // delete any of them.
    std::unique_ptr<QWidget> window;
    if (form == QLatin1String("frmSearch")) {
        auto *search = new frmSearch;
        search->SetDefaultValues();
        window.reset(search);
    } else if (form == QLatin1String("frmSearchHelp")) {
        window.reset(new frmSearchHelp);
    } else {
        auto *upload = new frmUpload;
        upload->SetDefaultValues();
        window.reset(upload);
    }
    QTest::keyClick(window.get(), Qt::Key_F1);
    // The handler must be removed while the recorder still exists; it is a local object and would
    // otherwise be called after its end.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(recorder.opened.size(), 1);
    const QUrl url = recorder.opened.first();
    QCOMPARE(QFileInfo(url.toLocalFile()).fileName(), page);
    QCOMPARE(url.fragment(), anchor);
    // F1 opens the page in one language only, so page and anchor are checked in both folders
    // directly.
    for (const char *language : {"de", "en"}) {
        QFile file(shipped + "/Help/" + language + "/" + page);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        if (!anchor.isEmpty())
            QVERIFY(file.readAll().contains("id=\"" + anchor.toLatin1() + "\""));
    }
    QVERIFY(m_world->messages->shown.isEmpty());
}

QTEST_MAIN(TestCtlMirelle)
#include "tst_ctlmirelle.moc"
