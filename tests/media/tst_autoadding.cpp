// The folder scan: which files of a tree are found, and how they are
// sorted against the catalogue under the three import settings.

#include "common/commonfixture.h"
#include "support/unprivileged.h"

#include "media/autoadding.h"
#include "media/frmanimationautoadding.h"
#include "settings/user.h"

#include <QPushButton>

namespace {

// Missing parent folders are made first, since opening a file for writing does not create them.
// The one byte leaves the file non-empty.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

// Clicks the scan window's Cancel at the given pump call.
class CancellingPump : public EventPump
{
public:
    // click() runs its slots before it returns, so the cancel is already in effect when the scan
    // gets control back from this pump. Counting starts at 1, so the default cancelAt of -1
    // matches no call.
    void processEvents() override
    {
        ++calls;
        if (calls == cancelAt && window)
            window->cmdAbbrechen->click();
    }
    // Returns at once, so waits that go through the pump cost the tests no time.
    void wait(int) override {}
    int calls = 0;
    int cancelAt = -1;
    // A QPointer turns null when the window is destroyed. This guards the click above and lets a
    // test see that the window is gone.
    QPointer<frmAnimationAutoAdding> window;
};

// Upper case on purpose: "b.mp3" and "C.Mp3" must match "MP3" whatever their case. "GZ" has to
// catch archive.tar.gz by its last extension, while "MPEG" must not catch film.mpeg4.
const QStringList Types{QStringLiteral("MP3"), QStringLiteral("OGG"), QStringLiteral("FLAC"),
                        QStringLiteral("GZ"), QStringLiteral("MPEG")};

} // namespace

class tst_AutoAdding : public QObject
{
    Q_OBJECT

    QString m_root;

    // The tree: mixed-case and missing extensions, a compound extension,
    // an apostrophe, sub-folders, a link back up, and a trash folder.
    void makeTree(const QString &root)
    {
        // p() builds its paths from this root, so makeTree() has to run before p() is used.
        m_root = root;
        for (const char *name : {"a.MP3", "b.mp3", "C.Mp3", "noext", "archive.tar.gz",
                                 "O'Brien.mp3", "clip.mpeg", "film.mpeg4", "notes.txt", "sub/d.ogg",
                                 "sub/deeper/e.flac", "data/Trash/files/t.mp3"})
            touch(root + QLatin1Char('/') + QString::fromLatin1(name));
        // The link points from sub back to the root. A walk that followed it would meet the same
        // files again, and the exact lists in sortsAgainstTheCatalogue() would no longer match.
        QFile::link(root, root + QStringLiteral("/sub/loop"));
    }

    QString p(const char *relative) const
    {
        return m_root + QLatin1Char('/') + QString::fromUtf8(relative);
    }

private Q_SLOTS:
    void init()
    {
        // A new User for each test and data row, so that no import or sub-folder setting carries
        // over from the one before.
        g_objUser.reset(new User);
        AutoAdding::setWindowHook({});
    }
    void cleanup()
    {
        g_objUser.reset();
        // The hook of the cancel test holds a plain pointer to that test's pump, so it must not
        // outlive the test.
        AutoAdding::setWindowHook({});
    }

    void scanLeavesTheSchemaAlone()
    {
        // The file-name index belongs to the catalogue's layout; a scan of a
        // file without it changes nothing of the layout either.
        CommonFixture f;
        QVERIFY(f.openCatalogue());
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        // Without IF EXISTS the statement fails when the index is absent, so this also proves that
        // the catalogue had the index to begin with.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP INDEX tblAudioMain_Dateiname")));
        // Reads type, name and SQL text of the schema's objects, sorted by name. Any index or
        // table that the scan made, dropped or altered changes the list; rows of data do not.
        const auto layout = [&db] {
            QStringList out;
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
            while (q.next())
                out << q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
            return out;
        };
        const QStringList before = layout();
        const QString root = f.dir.filePath(QStringLiteral("tree"));
        makeTree(root);
        g_objUser->setAutoImportSetting(1);
        AutoAdding scan;
        QStringList files;
        QList<UpdateFile> found;
        bool aborted = false;
        ErrPair err;
        QVERIFY(
            scan.AddFiles(root, QStringLiteral("tblAudioMain"), Types, files, found, aborted, err));
        // Guards against a scan that left the layout alone only because it found nothing.
        QVERIFY(!files.isEmpty());
        QCOMPARE(layout(), before);
    }

    void sortsAgainstTheCatalogue_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("subFolders");
        QTest::addColumn<QStringList>("newFiles");
        QTest::addColumn<QStringList>("updates");

        // b.mp3 and O'Brien.mp3 are missing here because the catalogue knows them. a.MP3 stays in
        // although the catalogue holds A.mp3: paths are told apart by letter case, extensions are
        // not.
        const QStringList top{"a.MP3", "archive.tar.gz", "C.Mp3", "clip.mpeg"};
        const QStringList below{"sub/d.ogg", "sub/deeper/e.flac"};
        QTest::newRow("0: known files dropped") << 0 << true << top + below << QStringList{};
        // Updates are written as "id|relative path". b.mp3 appears twice because two entries, 10
        // and 11, point to it. The list must be given in sorted order, as the test sorts only the
        // pairs it found.
        QTest::newRow("1: known files refresh every entry")
            << 1 << true << top + below << QStringList{"10|b.mp3", "11|b.mp3", "12|O'Brien.mp3"};
        QTest::newRow("2: every file new")
            << 2 << true
            << QStringList{"a.MP3", "archive.tar.gz", "b.mp3",
                           "C.Mp3", "clip.mpeg",      "O'Brien.mp3"} +
                   below
            << QStringList{};
        QTest::newRow("0: sub-folders off") << 0 << false << top << QStringList{};
        // The scan still has to return true here, although both lists stay empty.
        QTest::newRow("other setting: nothing") << 7 << true << QStringList{} << QStringList{};
    }

    void sortsAgainstTheCatalogue()
    {
        QFETCH(int, setting);
        QFETCH(bool, subFolders);
        QFETCH(QStringList, newFiles);
        QFETCH(QStringList, updates);

        CommonFixture f;
        QVERIFY(f.openCatalogue());
        const QString root = f.dir.filePath(QStringLiteral("tree"));
        makeTree(root);
        // The desktop's trash is the Trash folder below XDG_DATA_HOME, so this turns data/Trash of
        // the tree into the user's trash. It must be set before the scan; no row expects t.mp3.
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        // Two entries for b.mp3, one for the apostrophe, and one whose path
        // differs from a found file only in letter case.
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        q.prepare(QStringLiteral("INSERT INTO tblAudioMain (ID, Dateiname, Dateipfad, IsCD, "
                                 "Schreibgeschützt) VALUES (?, ?, ?, 0, 0)"));
        const QList<QStringList> rows{{"10", "b.mp3", p("b.mp3")},
                                      {"11", "b.mp3", p("b.mp3")},
                                      {"12", "O'Brien.mp3", p("O'Brien.mp3")},
                                      {"13", "A.mp3", p("A.mp3")}};
        for (const QStringList &r : rows) {
            // Values are bound by position: ID, file name, path. exec() starts the positions over,
            // so the one prepared statement serves all four rows.
            for (const QString &v : r)
                q.addBindValue(v);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        g_objUser->setAutoImportSetting(quint8(setting));
        g_objUser->setTrackSubFolders(subFolders);

        AutoAdding scan;
        QStringList files;
        QList<UpdateFile> found;
        // Starts as true so that the check below shows that AddFiles() itself sets it to false.
        bool aborted = true;
        ErrPair err;
        const bool done =
            scan.AddFiles(root, QStringLiteral("tblAudioMain"), Types, files, found, aborted, err);
        QVERIFY(done);
        QVERIFY(!aborted);
        // Depth first: the folder's own files (in the listing's order, so
        // compared sorted), then those below in walking order.
        QStringList own;
        QStringList below;
        // Once a path with a slash has been seen, a file of the start folder fails the test. For
        // a.MP3, sub/d.ogg, C.Mp3 it would fail at C.Mp3.
        for (const QString &file : std::as_const(files)) {
            const QString r = QDir(root).relativeFilePath(file);
            if (r.contains(QLatin1Char('/')))
                below << r;
            else if (below.isEmpty())
                own << r;
            else
                QFAIL("a file of the start folder after the sub-folders");
        }
        QStringList expectedOwn;
        QStringList expectedBelow;
        for (const QString &r : std::as_const(newFiles))
            (r.contains(QLatin1Char('/')) ? expectedBelow : expectedOwn) << r;
        own.sort();
        expectedOwn.sort();
        QCOMPARE(own, expectedOwn);
        // Not sorted, unlike the start folder's files: sub/d.ogg has to come before
        // sub/deeper/e.flac, so a folder's own files precede those of its sub-folders.
        QCOMPARE(below, expectedBelow);
        // Pairs follow the files' listing order; a file's entries by key.
        QStringList pairs;
        for (const UpdateFile &u : std::as_const(found))
            pairs << u.id + QLatin1Char('|') + QDir(root).relativeFilePath(u.path);
        pairs.sort();
        QCOMPARE(pairs, updates);
        // A lookup that stumbled over the apostrophe in O'Brien.mp3 would leave an unchecked file
        // or a log entry behind.
        QVERIFY(scan.problems().uncheckedFiles.isEmpty());
        QCOMPARE(f.logEntries(), 0);
    }

    void failedCheckIsReportedNotAdded()
    {
        CommonFixture f;
        QVERIFY(f.openCatalogue());
        const QString root = f.dir.filePath(QStringLiteral("tree"));
        makeTree(root);
        g_objUser->setAutoImportSetting(0);
        g_objUser->setTrackSubFolders(false);
        // A catalogue that cannot be asked must not turn every file into a
        // new one.
        DbFiles::closeConnection(g_conMainDB);
        AutoAdding scan;
        QStringList files;
        QList<UpdateFile> found;
        bool aborted = false;
        ErrPair err;
        scan.AddFiles(root, QStringLiteral("tblAudioMain"), Types, files, found, aborted, err);
        QVERIFY(files.isEmpty());
        // The six matching files of the start folder: a.MP3, b.mp3, C.Mp3, archive.tar.gz,
        // O'Brien.mp3 and clip.mpeg. Sub-folders are off, so d.ogg and e.flac do not count.
        QCOMPARE(scan.problems().uncheckedFiles.size(), 6);
        QVERIFY(f.logEntries() > 0);
        QVERIFY(
            f.lastLogText().contains(QStringLiteral("Modul AutoAdding - Function CheckDBEntry")));
    }

    void cancelStopsBeforeTheNextFile_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<int>("sorted");
        // Pumps 1 and 2 belong to the window, 3 enters "sub" and 4
        // "deeper" (the walk); then one pump before each found file.
        QTest::newRow("during the walk") << 3 << 0;
        QTest::newRow("before the first file") << 5 << 0;
        // Pumps 5, 6 and 7 come before files 1, 2 and 3, which are sorted in; pump 8 cancels
        // before the fourth.
        QTest::newRow("after three files") << 8 << 3;
    }

    void cancelStopsBeforeTheNextFile()
    {
        QFETCH(int, cancelAt);
        QFETCH(int, sorted);
        CommonFixture f;
        QVERIFY(f.openCatalogue());
        const QString root = f.dir.filePath(QStringLiteral("tree"));
        for (const char *name :
             {"1.mp3", "2.mp3", "3.mp3", "4.mp3", "5.mp3", "sub/6.mp3", "sub/deeper/7.mp3"})
            touch(root + QLatin1Char('/') + QString::fromLatin1(name));
        // With setting 2 a found file is new without regard to the catalogue, so the number sorted
        // depends on the cancel alone.
        g_objUser->setAutoImportSetting(2);
        g_objUser->setTrackSubFolders(true);
        auto *pump = new CancellingPump;
        pump->cancelAt = cancelAt;
        Services::setEvents(pump);
        // Must be set before AddFiles() runs, or the pump has no window whose Cancel it could
        // click.
        AutoAdding::setWindowHook([pump](frmAnimationAutoAdding *w) { pump->window = w; });

        AutoAdding scan;
        QStringList files;
        QList<UpdateFile> found;
        bool aborted = false;
        ErrPair err;
        QVERIFY(!scan.AddFiles(root, QStringLiteral("tblAudioMain"), Types, files, found, aborted,
                               err));
        QVERIFY(aborted);
        // Files sorted in before the cancel stay in the list, although AddFiles() returns false.
        QCOMPARE(files.size(), sorted);
        // The check is repeated while events run, which gives a deferred deletion time to happen.
        // The pump is still read here, so it is replaced only afterwards.
        QTRY_VERIFY(pump->window.isNull()); // the window is gone
        Services::setEvents(nullptr);
    }

    void unreadableFolderAndEmptyStart()
    {
        CommonFixture f;
        QTemporaryDir tree;
        const QString root = tree.path();
        touch(root + QStringLiteral("/a.mp3"));
        touch(root + QStringLiteral("/locked/b.mp3"));
        touch(root + QStringLiteral("/open/c.mp3"));
        touch(root + QStringLiteral("/empty/.keep"));
        // The catalogue is not opened in this test; setting 2 takes files as new without it, and
        // the log stays empty.
        g_objUser->setAutoImportSetting(2);
        g_objUser->setTrackSubFolders(true);
        // Root reads folders whatever their permission bits say. Without giving up those rights,
        // "locked" would open and b.mp3 would be found.
        UnprivilegedScope nobody(root);
        QVERIFY(nobody.ok());
        QVERIFY(
            QFile::setPermissions(root + QStringLiteral("/locked"), QFileDevice::Permissions()));

        AutoAdding scan;
        QStringList files;
        QList<UpdateFile> found;
        bool aborted = false;
        ErrPair err;
        QVERIFY(
            scan.AddFiles(root, QStringLiteral("tblAudioMain"), Types, files, found, aborted, err));
        // The order can be compared directly, as each readable folder holds at most one matching
        // file. The locked folder does not fail the scan: it is passed over and reported, and the
        // walk goes on to "open".
        QCOMPARE(files, (QStringList{root + QStringLiteral("/a.mp3"),
                                     root + QStringLiteral("/open/c.mp3")}));
        QCOMPARE(scan.problems().unopenedFolders, QStringList{root + QStringLiteral("/locked")});
        QCOMPARE(f.logEntries(), 0);

        // A folder without matching files: nothing found, nothing logged.
        AutoAdding empty;
        // files still holds the two paths of the first scan, so the empty list below shows that
        // AddFiles() clears what it is handed. False without aborted means that nothing matched,
        // as opposed to a cancel.
        QVERIFY(!empty.AddFiles(root + QStringLiteral("/empty"), QStringLiteral("tblAudioMain"),
                                Types, files, found, aborted, err));
        QVERIFY(files.isEmpty());
        QVERIFY(!aborted);
        // Gives the rights back so that the temporary folder can be deleted together with "locked"
        // and its file.
        QFile::setPermissions(root + QStringLiteral("/locked"), QFileDevice::ReadOwner |
                                                                    QFileDevice::WriteOwner |
                                                                    QFileDevice::ExeOwner);
        QCOMPARE(f.logEntries(), 0);
    }
};

QTEST_MAIN(tst_AutoAdding)
#include "tst_autoadding.moc"
