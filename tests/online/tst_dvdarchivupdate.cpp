#include "onlinefixture.h"
#include "support/peakmemory.h"
#include "ziptestsupport.h"

#include "db/dbconnection.h"
#include "online/frmdvdarchivupdate.h"
#include "online/updatearchive.h"
#include "shared/httpclient.h"

#include <QDirIterator>
#include <QPushButton>
#include <QUrlQuery>

namespace {

// Both lists come from this one path; the Mode item in the query tells the normal list from the HD
// list.
const QByteArray ListPath = "/Services/DVDArchivUpdate.aspx";
// The archive ceiling the large-package test sets: large enough that a
// download held in memory shows, small enough for a machine with little
// room left on its disk.
constexpr qint64 Ceiling = 160LL * 1024 * 1024;

// The DVD archive view's side of the contract: it imports the unpacked
// update from the download folder, records it and removes the files.
class FakeArchiveView : public QObject
{
public:
    // The signal hands over success by reference, and the form learns the outcome from it. That
    // works because sender and receiver live in the same thread, so the slot runs directly inside
    // the emit; a queued call would come too late to answer.
    void attach(frmDVDArchivUpdate &w)
    {
        connect(&w, &frmDVDArchivUpdate::InstallUpdate, this,
                [this](const QString &version, bool hd, bool &success) {
                    onInstall(version, hd, success);
                });
    }
    // Plays one import. The version goes into seen before anything can fail, so seen also holds
    // imports that were refused, while installed holds those that succeeded. A test that needs to
    // prove no import was even attempted has to look at seen.
    void onInstall(const QString &version, bool hd, bool &success)
    {
        const QDir folder(frmDVDArchivUpdate::downloadFolder());
        QFile csv(
            folder.filePath(hd ? QStringLiteral("tavlin_hd.csv") : QStringLiteral("tavlin.csv")));
        // A CSV that is missing or cannot be opened gives empty content, not a failure: the entry
        // then ends at the bar, as in "DVD 20070101|".
        const QByteArray content = csv.open(QIODevice::ReadOnly) ? csv.readAll() : QByteArray();
        csv.close();
        seen << (hd ? QStringLiteral("HD ") : QStringLiteral("DVD ")) + version + QLatin1Char('|') +
                    QString::fromLatin1(content);
        // The zip of this update is gone by now.
        zipLeft = zipLeft || folder.exists(version + (hd ? "_hd.zip" : ".zip"));
        // The hook runs while the form is still inside its signal and the unpacked files still lie
        // in the folder, so a test can act in the middle of an import, for example by clicking
        // cancel.
        if (onEach)
            onEach(version);
        if (failing.contains(version))
            return; // leaves success false
        // The view's duty after a successful import is to take away the CSV and both folders. The
        // refused path above returns before this and leaves them lying.
        csv.remove();
        QDir(folder.filePath(QStringLiteral("dvdinhalt"))).removeRecursively();
        QDir(folder.filePath(QStringLiteral("dvdcover"))).removeRecursively();
        installed << (hd ? QStringLiteral("HD ") : QStringLiteral("DVD ")) + version;
        success = true;
    }

    // Entries have the form "HD 20070201|content of the CSV"; those of installed are the same
    // without the bar and the content.
    QStringList seen;
    QStringList installed;
    // Bare version numbers without the "DVD " or "HD " prefix, so a number listed here fails in
    // the normal and in the HD pass alike.
    QStringList failing;
    // Stays true once set, so a single check after the run covers all imports of that run.
    bool zipLeft = false;
    std::function<void(const QString &)> onEach;
};

// Builds the list from "number:kind" entries, using only the part before the colon. "20070101:ok"
// with hd set becomes the URL base + "files/20070101_hd.zip" and the version 20070101. The base
// has to end in a slash, and serve must register the same file names. No versions give an empty
// but well-formed Updates element, which means "nothing new" and not "unreadable".
QByteArray listXml(const QString &base, const QStringList &versions, bool hd)
{
    QByteArray xml = "<?xml version=\"1.0\"?><Updates>";
    for (const QString &v : versions) {
        const QString file = v.section(QLatin1Char(':'), 0, 0);
        xml += "<Update><UpdateURL>" + base.toLatin1() + "files/" + file.toLatin1() +
               (hd ? "_hd.zip" : ".zip") + "</UpdateURL><UpdateVersion>" + file.toLatin1() +
               "</UpdateVersion></Update>";
    }
    return xml + "</Updates>";
}

// Serves the lists and the archives. Each version is "number:kind", kind
// one of ok, missing (404), truncated, slow (never answers), evil (an
// entry "../"), failimport (imports badly), huge (as large as the ceiling
// the test sets, and no zip) or endless (chunks without end); a list of
// the one entry "garbage" is not XML.
void serve(OnlineWorld &world, const QStringList &normal, const QStringList &hd)
{
    const QString base = world.server.base();
    const auto answerFor = [base](const QStringList &versions, bool isHd) {
        // The whole list has to be this one entry; the answer leaves its elements unclosed, so an
        // XML parser fails on it.
        if (versions == QStringList{QStringLiteral("garbage")})
            return FakeHttpServer::text("<Updates><Update>");
        return FakeHttpServer::text(listXml(base, versions, isHd));
    };
    const FakeHttpServer::Answer normalList = answerFor(normal, false);
    const FakeHttpServer::Answer hdList = answerFor(hd, true);
    // The test is for "UpdateHD" because "Mode=Update" is the beginning of both modes and would
    // match either request. The answers are captured by value, since the handler is called long
    // after serve has returned.
    world.server.on(ListPath, [normalList, hdList](const FakeHttpServer::Request &r) {
        return r.query().contains("Mode=UpdateHD") ? hdList : normalList;
    });
    for (bool isHd : {false, true}) {
        for (const QString &v : isHd ? hd : normal) {
            const QByteArray number = v.section(QLatin1Char(':'), 0, 0).toLatin1();
            const QString kind = v.section(QLatin1Char(':'), 1);
            const QByteArray path = "/files/" + number + (isHd ? "_hd.zip" : ".zip");
            // Nothing is registered for this path, though the list still names it; that is what
            // makes the download fail.
            if (kind == QLatin1String("missing"))
                continue;
            if (kind == QLatin1String("huge")) {
                world.server.on(path, FakeHttpServer::generated(Ceiling));
                continue;
            }
            if (kind == QLatin1String("endless")) {
                world.server.on(path, FakeHttpServer::endlessChunks());
                continue;
            }
            // Both kinds start from a sound archive and spoil only its delivery. "truncated" sets
            // truncateAt to 20 and hang to false; "slow" sets truncateAt to -1 and hang to true.
            if (kind == QLatin1String("truncated") || kind == QLatin1String("slow")) {
                FakeHttpServer::Answer bad = FakeHttpServer::bytes(updateZip(number, isHd));
                bad.truncateAt = kind == QLatin1String("truncated") ? 20 : -1;
                bad.hang = kind == QLatin1String("slow");
                world.server.on(path, bad);
            } else if (kind == QLatin1String("evil"))
                world.server.on(path, FakeHttpServer::bytes(makeZip(
                                          {{"tavlin.csv", "evil"}, {"../outside.txt", "x"}})));
            else
                world.server.on(path, FakeHttpServer::bytes(updateZip(number, isHd)));
        }
    }
}

// Picks out the numbers the view has to refuse: {"20070101:failimport", "20070102:ok"} gives
// {"20070101"}. The server delivers a sound archive for this kind, so the failure arises in the
// import and not in download or unpacking.
QStringList failing(const QStringList &versions)
{
    QStringList out;
    for (const QString &v : versions) {
        if (v.endsWith(QLatin1String(":failimport")))
            out << v.section(QLatin1Char(':'), 0, 0);
    }
    return out;
}

// Reduces each list request to "Mode@ArchivState", in the order of arrival, for instance
// "Update@20060101". Comparing the whole list thus checks which lists were asked for, in what
// order and with which state.
QStringList requestedModes(const OnlineWorld &world)
{
    QStringList modes;
    for (const auto &r : world.server.requestsTo(ListPath)) {
        const QUrlQuery q(QString::fromLatin1(r.query()));
        modes << q.queryItemValue(QStringLiteral("Mode")) + QLatin1Char('@') +
                     q.queryItemValue(QStringLiteral("ArchivState"));
    }
    return modes;
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills the table for its partner
// and is not a test itself. A new test has to be declared among these slots, or it is never run.
class TestDVDArchivUpdate : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test and every table row. The language is a global that would otherwise
    // carry over into the next test, where it decides whether HD updates are looked for.
    void cleanup() { g_strDBLanguage.clear(); }

    void checkMode_data();
    void checkMode();
    void fullRun_data();
    void fullRun();
    void listRequestCarriesTheKeys();
    void leftoversAreNeverImported();
    void cancelBetweenUpdates();
    void cancelDuringDownloads();
    void closeBoxIsRefused();
    void hostileArchives_data();
    void hostileArchives();
    void archiveLimits();
    void compressionBombIsRefused();
    void largePackagesStayOutOfMemory_data();
    void largePackagesStayOutOfMemory();
};

// Table for Init with its last argument true, which only asks whether updates exist. The values of
// a row must follow the order and types of the columns, as each is streamed into the next column.
void TestDVDArchivUpdate::checkMode_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("normal");
    QTest::addColumn<QStringList>("hd");
    QTest::addColumn<int>("listStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("modes");
    const QStringList one{QStringLiteral("20070101:ok")};
    // The two states differ on purpose: a form that sent the normal state with the HD request, or
    // the other way round, would fail the comparison.
    const QStringList both{QStringLiteral("Update@20060101"), QStringLiteral("UpdateHD@20060202")};
    QTest::newRow("DE, a normal update, no HD")
        << "DE" << one << QStringList() << 200 << true << both;
    QTest::newRow("DE, only an HD update") << "DE" << QStringList() << one << 200 << true << both;
    QTest::newRow("DE, nothing") << "DE" << QStringList() << QStringList() << 200 << false << both;
    QTest::newRow("EN, no HD request")
        << "EN" << one << one << 200 << true << QStringList{QStringLiteral("Update@20060101")};
    // The HD list does hold an update here, yet the result is false, because with EN that list is
    // not requested at all.
    QTest::newRow("EN, nothing") << "EN" << QStringList() << one << 200 << false
                                 << QStringList{QStringLiteral("Update@20060101")};
    QTest::newRow("list not XML") << "EN" << QStringList{QStringLiteral("garbage")} << QStringList()
                                  << 200 << false << QStringList{QStringLiteral("Update@20060101")};
    // Although the language is DE, one request is expected: after the failed normal list the HD
    // list is not asked for.
    QTest::newRow("list request fails")
        << "DE" << one << one << 500 << false << QStringList{QStringLiteral("Update@20060101")};
}

// Runs the check and then makes sure it had no side effects.
void TestDVDArchivUpdate::checkMode()
{
    QFETCH(QString, language);
    QFETCH(QStringList, normal);
    QFETCH(QStringList, hd);
    QFETCH(int, listStatus);
    QFETCH(bool, result);
    QFETCH(QStringList, modes);
    OnlineWorld world;
    g_strDBLanguage = language;
    serve(world, normal, hd);
    // Has to come after serve, as it replaces the list answer registered there.
    if (listStatus != 200)
        world.server.on(ListPath, FakeHttpServer::text("error", listStatus));
    frmDVDArchivUpdate w;
    QString version = QStringLiteral("20060101");
    QString versionHD = QStringLiteral("20060202");
    FakeArchiveView view;
    view.attach(w);
    QCOMPARE(w.Init(version, versionHD, true), result);
    QCOMPARE(requestedModes(world), modes);
    // Nothing is shown, downloaded or installed.
    QVERIFY(!w.isVisible());
    QVERIFY(world.messages->shown.isEmpty());
    QVERIFY(view.seen.isEmpty());
    // As many requests in total as list requests means that no archive was fetched.
    QCOMPARE(world.server.requests.size(), modes.size());
    QVERIFY(!world.logText().contains(QStringLiteral("SECRET-GUID-4711")));
}

// Table for complete runs. The result column is not about success: it is true once updates were
// found, even if 0 of 2 were installed, and false when the lists are empty or unreadable. The
// messages are compared as a whole list, so their number, order and exact wording count.
void TestDVDArchivUpdate::fullRun_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("normal");
    QTest::addColumn<QStringList>("hd");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("EN, two updates in order")
        << "EN" << QStringList{"20070101:ok", "20070102:ok"} << QStringList() << true
        << QStringList{"DVD 20070101", "DVD 20070102"}
        << QStringList{"Die DVD-Updates wurden erfolgreich installiert.\n\nDie DVD-Archiv - "
                       "Ansicht wird nun aktualisiert."};
    // The message between the two passes announces the search for HD updates; the refresh of the
    // view is announced after the last pass only.
    QTest::newRow("DE, normal then HD")
        << "DE" << QStringList{"20070101:ok"} << QStringList{"20070201:ok"} << true
        << QStringList{"DVD 20070101", "HD 20070201"}
        << QStringList{"Die DVD-Updates wurden erfolgreich installiert.\n\nEs wird nun nach "
                       "verfügbaren HD-Updates gesucht.",
                       "Die HD-Updates wurden erfolgreich installiert.\n\nDie DVD-Archiv - Ansicht "
                       "wird nun aktualisiert."};
    // The first failed download ends the downloading: 20070103 would be available but is not
    // installed, hence 1 of 3. What had arrived before the failure still gets installed.
    QTest::newRow("second download failing")
        << "EN" << QStringList{"20070101:ok", "20070102:missing", "20070103:ok"} << QStringList()
        << true << QStringList{"DVD 20070101"}
        << QStringList{
               "Es ist ein Fehler beim Laden eines der DVD-Updates aufgetreten.\n\nDer "
               "Download der Updates wird abgebrochen.\nBereits geladene Updates werden "
               "nun installiert.",
               "Es wurden 1 von 3 DVD-Updates installiert.\n\nDie DVD-Archiv - Ansicht wird "
               "nun aktualisiert."};
    QTest::newRow("first download failing")
        << "EN" << QStringList{"20070101:missing"} << QStringList() << true << QStringList()
        << QStringList{
               "Es ist ein Fehler beim Laden eines der DVD-Updates aufgetreten.\n\nDer "
               "Download der Updates wird abgebrochen.\nBereits geladene Updates werden "
               "nun installiert.",
               "Es wurden 0 von 1 DVD-Updates installiert.\n\nDie DVD-Archiv - Ansicht wird "
               "nun aktualisiert."};
    QTest::newRow("truncated archive")
        << "EN" << QStringList{"20070101:ok", "20070102:truncated"} << QStringList() << true
        << QStringList{"DVD 20070101"}
        << QStringList{
               "Es ist ein Fehler beim Laden eines der DVD-Updates aufgetreten.\n\nDer "
               "Download der Updates wird abgebrochen.\nBereits geladene Updates werden "
               "nun installiert.",
               "Es wurden 1 von 2 DVD-Updates installiert.\n\nDie DVD-Archiv - Ansicht wird "
               "nun aktualisiert."};
    QTest::newRow("archive that never arrives")
        << "EN" << QStringList{"20070101:slow", "20070102:ok"} << QStringList() << true
        << QStringList()
        << QStringList{
               "Es ist ein Fehler beim Laden eines der DVD-Updates aufgetreten.\n\nDer "
               "Download der Updates wird abgebrochen.\nBereits geladene Updates werden "
               "nun installiert.",
               "Es wurden 0 von 2 DVD-Updates installiert.\n\nDie DVD-Archiv - Ansicht wird "
               "nun aktualisiert."};
    // Both downloads succeed; the refused import of the first stops the run before the second is
    // offered to the view, hence 0 of 2.
    QTest::newRow("failed import of A stops B")
        << "EN" << QStringList{"20070101:failimport", "20070102:ok"} << QStringList() << true
        << QStringList()
        << QStringList{
               "Es ist ein Fehler beim Installieren eines der DVD-Updates aufgetreten.\n\n"
               "Die Installation der Updates wird abgebrochen.",
               "Es wurden 0 von 2 DVD-Updates installiert.\n\nDie DVD-Archiv - Ansicht wird "
               "nun aktualisiert."};
    // Loading, processing and installing each have their own error text. This archive arrives
    // intact and is refused on unpacking, so the text about processing is expected.
    QTest::newRow("archive leaving the folder is refused")
        << "EN" << QStringList{"20070101:evil", "20070102:ok"} << QStringList() << true
        << QStringList()
        << QStringList{
               "Es ist ein Fehler beim Verarbeiten eines der DVD-Updates aufgetreten.\n\n"
               "Die Installation der Updates wird abgebrochen.",
               "Es wurden 0 von 2 DVD-Updates installiert.\n\nDie DVD-Archiv - Ansicht wird "
               "nun aktualisiert."};
    // The server would deliver a sound archive for "2007"; the update is turned down for its
    // version alone, and reported like a failed download.
    QTest::newRow("version of other than eight digits")
        << "EN" << QStringList{"2007:ok"} << QStringList() << true << QStringList()
        << QStringList{
               "Es ist ein Fehler beim Laden eines der DVD-Updates aufgetreten.\n\nDer "
               "Download der Updates wird abgebrochen.\nBereits geladene Updates werden "
               "nun installiert.",
               "Es wurden 0 von 1 DVD-Updates installiert.\n\nDie DVD-Archiv - Ansicht wird "
               "nun aktualisiert."};
    QTest::newRow("DE, nothing in either list")
        << "DE" << QStringList() << QStringList() << false << QStringList()
        << QStringList{"Es sind aktuell keine neuen DVD-Updates für das DVD-Archiv verfügbar.",
                       "Es sind aktuell keine neuen HD-Updates für das DVD-Archiv verfügbar."};
    // An unreadable normal list ends the run: the HD update on offer is neither installed nor
    // mentioned in a message.
    QTest::newRow("list not XML: no HD pass")
        << "DE" << QStringList{"garbage"} << QStringList{"20070201:ok"} << false << QStringList()
        << QStringList{"Die DVD-Updateliste konnte nicht gelesen werden.\n\nStellen Sie sicher, "
                       "das Sie online sind und starten Sie das Update erneut."};
}

// Runs one table row from the lists to the last message. By the time Init returns the window is
// hidden again, so all results can be compared at once without waiting.
void TestDVDArchivUpdate::fullRun()
{
    QFETCH(QString, language);
    QFETCH(QStringList, normal);
    QFETCH(QStringList, hd);
    QFETCH(bool, result);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, messages);
    OnlineWorld world;
    g_strDBLanguage = language;
    serve(world, normal, hd);
    frmDVDArchivUpdate w;
    w.startDelayMs = 0;
    // The archive that never arrives waits this out; the others' answers
    // come well within it, whatever the machine's load.
    w.http().setTimeoutMs(3000);
    FakeArchiveView view;
    view.failing = failing(normal) + failing(hd);
    view.attach(w);
    QString version = QStringLiteral("20060101");
    QString versionHD = QStringLiteral("20060202");
    QCOMPARE(w.Init(version, versionHD, false), result);
    QCOMPARE(view.installed, installed);
    QCOMPARE(world.shownTexts(), messages);
    QVERIFY(!view.zipLeft);
    QVERIFY(!w.isVisible());
    // Nothing of a refused archive was written anywhere.
    QVERIFY(!QFileInfo::exists(AppFolders::updatesFolder() + QStringLiteral("/outside.txt")));
    QVERIFY(!QFileInfo::exists(AppFolders::commonDataFolder() + QStringLiteral("/outside.txt")));
    // Failures are logged without the identifier of the query.
    QVERIFY(!world.logText().contains(QStringLiteral("SECRET-GUID-4711")));
}

// Compares the raw queries byte for byte, so the order of the items counts as well as their
// values. Two empty lists are enough, as the requests are made before anything is known about
// updates.
void TestDVDArchivUpdate::listRequestCarriesTheKeys()
{
    OnlineWorld world;
    g_strDBLanguage = QStringLiteral("DE");
    serve(world, {}, {});
    frmDVDArchivUpdate w;
    QString version = QStringLiteral("20060101");
    QString versionHD = QStringLiteral("20060202");
    w.Init(version, versionHD, true);
    const auto sent = world.server.requestsTo(ListPath);
    // A failing QCOMPARE leaves the function, so the indexes 0 and 1 below are not reached with
    // fewer entries.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].query(), QByteArray("ID=SECRET-GUID-4711&Version=2.5&Build=500&Language=DE"
                                         "&Mode=Update&ArchivState=20060101"));
    QCOMPARE(sent[1].query(), QByteArray("ID=SECRET-GUID-4711&Version=2.5&Build=500&Language=DE"
                                         "&Mode=UpdateHD&ArchivState=20060202"));
}

void TestDVDArchivUpdate::leftoversAreNeverImported()
{
    OnlineWorld world;
    g_strDBLanguage = QStringLiteral("EN");
    // A failed run left an unpacked update and an archive behind.
    const QDir folder(frmDVDArchivUpdate::downloadFolder());
    QVERIFY(AppFolders::makePrivateFolder(folder.path()));
    QVERIFY(folder.mkpath(QStringLiteral("dvdcover")));
    // The names are chosen to be mistaken for this run's files: tavlin.csv is what the view
    // imports, and 20070102.zip is the archive whose download fails below.
    for (const char *name : {"tavlin.csv", "20070102.zip", "dvdcover/old.jpg"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }
    // This run's only update cannot be downloaded.
    serve(world, {QStringLiteral("20070102:missing")}, {});
    frmDVDArchivUpdate w;
    w.startDelayMs = 0;
    FakeArchiveView view;
    view.attach(w);
    QString version = QStringLiteral("20070101");
    QString versionHD;
    w.Init(version, versionHD, false);
    // Checks seen and not installed: the view must not even be asked to import the stale files.
    QVERIFY(view.seen.isEmpty());
    QVERIFY(folder.exists());
    // The folder itself remains, but emptied of files, subfolders and hidden entries.
    QVERIFY(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void TestDVDArchivUpdate::cancelBetweenUpdates()
{
    OnlineWorld world;
    g_strDBLanguage = QStringLiteral("EN");
    serve(world, {QStringLiteral("20070101:ok"), QStringLiteral("20070102:ok")}, {});
    frmDVDArchivUpdate w;
    w.startDelayMs = 0;
    FakeArchiveView view;
    view.attach(w);
    // While the first update is imported the user cancels and confirms.
    view.onEach = [&](const QString &) {
        if (w.cmdAbbrechen->isEnabled()) {
            // The answer must be waiting before the click, because the click opens the question
            // and the answer is taken from the queue there.
            world.messages->queueAnswer(MessageService::Answer::Yes);
            w.cmdAbbrechen->click();
        }
    };
    QString version = QStringLiteral("20060101");
    QString versionHD;
    QVERIFY(w.Init(version, versionHD, false));
    // The cancelled run finishes the import it was in and leaves out the next, although that one
    // was available. Init still returns true.
    QCOMPARE(view.installed, QStringList{QStringLiteral("DVD 20070101")});
    QCOMPARE(world.messages->shown.first().text,
             QStringLiteral("Wollen Sie das Update des DVD-Archiv wirklich abbrechen?"));
    QCOMPARE(world.messages->shown.first().buttons, MessageService::Buttons::YesNo);
}

// Cancels from within the server's handler, which is the one moment when the download is known to
// be under way. The archive in transit still completes.
void TestDVDArchivUpdate::cancelDuringDownloads()
{
    OnlineWorld world;
    g_strDBLanguage = QStringLiteral("EN");
    serve(world,
          {QStringLiteral("20070101:ok"), QStringLiteral("20070102:ok"),
           QStringLiteral("20070103:ok")},
          {});
    frmDVDArchivUpdate w;
    w.startDelayMs = 0;
    // The user cancels while the second archive downloads.
    const QByteArray second = updateZip("20070102");
    // Replaces the plain answer that serve registered for this path, so it has to follow serve.
    // The archive is built beforehand and captured by reference, like the form and the world,
    // which all outlive the run.
    world.server.on("/files/20070102.zip", [&](const FakeHttpServer::Request &) {
        world.messages->queueAnswer(MessageService::Answer::Yes);
        w.cmdAbbrechen->click();
        return FakeHttpServer::bytes(second);
    });
    FakeArchiveView view;
    view.attach(w);
    QString version = QStringLiteral("20060101");
    QString versionHD;
    QVERIFY(w.Init(version, versionHD, false));
    // The downloads stop; what arrived is installed.
    QCOMPARE(view.installed,
             (QStringList{QStringLiteral("DVD 20070101"), QStringLiteral("DVD 20070102")}));
    // Shows that the third archive was not requested, and not merely that it was left uninstalled.
    QVERIFY(world.server.requestsTo("/files/20070103.zip").isEmpty());
}

// QWidget::close returns false when the widget ignores the close event; the window has to stay
// open even though no update is running.
void TestDVDArchivUpdate::closeBoxIsRefused()
{
    OnlineWorld world;
    frmDVDArchivUpdate w;
    w.show();
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
}

// In most rows a harmless ok.txt comes first: code that checked entries one at a time while
// writing would leave it behind, and the test would see it. The third value of an entry marks a
// link, whose content is then its target.
void TestDVDArchivUpdate::hostileArchives_data()
{
    QTest::addColumn<QList<ZipEntry>>("entries");
    QTest::newRow("parent folder") << QList<ZipEntry>{{"ok.txt", "a"}, {"../evil.txt", "x"}};
    // The first ".." only undoes dvdcover, the second one leaves the target. Looking at the start
    // of the name alone would miss this.
    QTest::newRow("parent inside a path")
        << QList<ZipEntry>{{"ok.txt", "a"}, {"dvdcover/../../evil.txt", "x"}};
    QTest::newRow("absolute path") << QList<ZipEntry>{{"ok.txt", "a"}, {"/tmp/evil.txt", "x"}};
    QTest::newRow("drive letter") << QList<ZipEntry>{{"ok.txt", "a"}, {"C:/evil.txt", "x"}};
    QTest::newRow("backslashes") << QList<ZipEntry>{{"ok.txt", "a"}, {"..\\evil.txt", "x"}};
    QTest::newRow("link") << QList<ZipEntry>{{"ok.txt", "a"}, {"dvdcover", "/etc", true}};
    // Neither name contains "..": the link l points to the parent, and l/evil.txt would be written
    // through it into the folder above the target.
    QTest::newRow("link then a file through it")
        << QList<ZipEntry>{{"l", "..", true}, {"l/evil.txt", "x"}};
}

void TestDVDArchivUpdate::hostileArchives()
{
    QFETCH(QList<ZipEntry>, entries);
    QTemporaryDir root;
    // The target lies two levels below root, so a file that climbs one or two levels still lands
    // inside root, where the listing below finds it.
    const QString target = root.filePath(QStringLiteral("updates/DVD-Archiv"));
    QVERIFY(QDir().mkpath(target));
    QFile keep(target + QStringLiteral("/keep.txt"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    const QByteArray zip = makeZip(entries);
    // An empty archive would be refused as well, but for the wrong reason.
    QVERIFY(!zip.isEmpty());
    QFile file(root.filePath(QStringLiteral("u.zip")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(zip);
    file.close();

    QString error;
    QVERIFY(!UpdateArchive::extract(file.fileName(), target, error));
    QVERIFY(!error.isEmpty());
    // Refused whole: the folder holds what it held, nothing lies beside it.
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("keep.txt")});
    QStringList everything;
    // Walks all of root, folders and hidden entries included, so that an escaped file shows
    // wherever it landed. The iterator promises no order, hence the sort before comparing.
    QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        everything << QDir(root.path()).relativeFilePath(it.next());
    everything.sort();
    QCOMPARE(everything, (QStringList{QStringLiteral("u.zip"), QStringLiteral("updates"),
                                      QStringLiteral("updates/DVD-Archiv"),
                                      QStringLiteral("updates/DVD-Archiv/keep.txt")}));
    // The absolute path leads out of root, where the listing cannot see it.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil.txt")));
}

void TestDVDArchivUpdate::archiveLimits()
{
    QTemporaryDir root;
    const QString target = root.filePath(QStringLiteral("t"));
    // Writes each archive to the same file; opening it for writing discards the previous one. The
    // file is closed when f goes out of scope, so the data is on disk before extract opens it.
    const auto write = [&](const QByteArray &bytes) {
        QFile f(root.filePath(QStringLiteral("u.zip")));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    QString error;
    UpdateArchive::Limits limits;
    limits.maxEntries = 2;
    QVERIFY(!UpdateArchive::extract(write(makeZip({{"a", "1"}, {"b", "2"}, {"c", "3"}})), target,
                                    error, limits));
    // Back to the defaults, so that only one limit is tight at a time. Each entry has 600 bytes
    // and would fit under 1000; their sum of 1200 does not, so the limit has to apply to the
    // total.
    limits = UpdateArchive::Limits();
    limits.maxTotalBytes = 1000;
    QVERIFY(!UpdateArchive::extract(
        write(makeZip({{"a", QByteArray(600, 'a')}, {"b", QByteArray(600, 'b')}})), target, error,
        limits));
    // Starts with the signature of a zip entry, so a look at the first bytes alone would accept
    // it.
    QVERIFY(!UpdateArchive::extract(write("PK\x03\x04 not really a zip"), target, error));
    // After a refusal the target may be missing or may exist, as long as it is empty. The same
    // target is then used for the sound archive.
    QVERIFY(
        !QDir(target).exists() ||
        QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // A sound archive unpacks with its folders.
    QVERIFY2(UpdateArchive::extract(write(updateZip("20070101")), target, error),
             qPrintable(error));
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/tavlin.csv")));
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/dvdinhalt/20070101.html")));
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/dvdcover/20070101.jpg")));
}

// A package of 1 MB that unpacks to 1 GiB of zeros: refused by the
// default limits before anything is written.
void TestDVDArchivUpdate::compressionBombIsRefused()
{
    QTemporaryDir root;
    const QString target = root.filePath(QStringLiteral("t"));
    const QString bomb = QStringLiteral(TAVLIN_TEST_DATA "/online/bomb_1g.zip");
    // The package itself is small, so a limit on its own size would let it through; what counts is
    // the size after unpacking.
    QVERIFY(QFileInfo(bomb).size() < 2 * 1024 * 1024);
    QString error;
    QVERIFY(!UpdateArchive::extract(bomb, target, error));
    // The exact text ties the refusal to the unpacked size; a missing or damaged file would be
    // refused too, but not with this message.
    QCOMPARE(error, QStringLiteral("Das Archiv ist entpackt größer als erlaubt."));
    QVERIFY(!QDir(target).exists() || QDir(target).isEmpty());
}

// A package as large as the ceiling, and one of endless data refused at
// the ceiling, go into their file as they arrive: memory stays flat, and
// nothing of a refused download stays behind.
void TestDVDArchivUpdate::largePackagesStayOutOfMemory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("as large as the ceiling") << QStringLiteral("huge");
    QTest::newRow("endless chunks") << QStringLiteral("endless");
}

// Runs a download of the ceiling's size or beyond and measures how much memory the process gained
// by it.
void TestDVDArchivUpdate::largePackagesStayOutOfMemory()
{
    QFETCH(QString, kind);
    OnlineWorld world;
    g_strDBLanguage = QStringLiteral("EN");
    serve(world, {QStringLiteral("20070101:") + kind}, {});
    frmDVDArchivUpdate w;
    w.startDelayMs = 0;
    w.maxArchiveBytes = Ceiling;
    FakeArchiveView view;
    view.attach(w);
    QString version = QStringLiteral("20060101");
    QString versionHD = QStringLiteral("20060202");
    // Taken after the world, the form and the view exist, so their memory is not counted as growth
    // of the run.
    const PeakMemory::Growth growth;
    QVERIFY(growth.isValid());
    w.Init(version, versionHD, false);
    // Ceiling is 160 MiB, so a package held in memory would go far beyond 48; the margin below
    // that leaves room for buffers and the server in the same process.
    QVERIFY2(growth.mib() < 48, qPrintable(QString::number(growth.mib()) + " MiB"));
    // Neither kind delivers a usable archive, so both rows end without an import and with at least
    // one message.
    QVERIFY(view.installed.isEmpty());
    QVERIFY(!world.shownTexts().isEmpty());
    // Only the endless row goes past the ceiling; the other one sends exactly Ceiling bytes, so no
    // message about the size is asked of it.
    if (kind == QLatin1String("endless")) {
        QVERIFY2(world.logText().contains(QStringLiteral("größer als erlaubt")),
                 qPrintable(world.logText()));
        const QDir folder(frmDVDArchivUpdate::downloadFolder());
        const QStringList left = folder.entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(','))));
    }
}

// Provides the application object that widgets need before they can be created. The moc output is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestDVDArchivUpdate)

#include "tst_dvdarchivupdate.moc"
