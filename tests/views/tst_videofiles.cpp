/*
 * Drives a real ctlVideo widget against a freshly seeded test catalogue and checks what lands in
 * the database, the grid and the messages. The outside world is replaced through process-wide
 * hooks: drives, settings, program launching, URL opening, dialogs and portable players all answer
 * from fakes or lambdas in here. init() sets up the catalogue, the hooks and the user before a
 * test, the test prepares its rows or files and calls open() to build the view, and cleanup()
 * takes everything down again. Players and opened addresses are recorded in launches and opened
 * instead of being started. Questions to the user are answered from a queue in the fixture, so
 * answers must be queued in the order in which the view asks.
 */
#include "autoaddingtrace.h"
#include "largecover.h"
#include "videofixture.h"
#include "viewrows.h"

#include "support/englishtables.h"
#include "support/fifo.h"

#include "app/windows/progresswindow.h"
#include "common/general.h"
#include "common/systembeep.h"
#include "common/usersettingsaccess.h"
#include "media/autoaddingrun.h"
#include "media/frmanimationautoadding.h"
#include "media/playerlayer.h"
#include "media/unreadfiles.h"
#include "platform/boundedread.h"
#include "settings/user.h"
#include "shared/serviceaddress.h"
#include "views/audio/viewautoaddtarget.h"
#include "views/video/ctlvideo.h"
#include "views/video/videolookupcontrol.h"
#include "views/video/videoportableplayers.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTableView>

#include <sqlite3.h>

using Answer = MessageService::Answer;

namespace {

// TAVLIN_TEST_DATA must be defined by the build as a string literal, as it is joined to "/media/"
// while compiling.
QString fixtureFile(const QString &name)
{
    return QStringLiteral(TAVLIN_TEST_DATA "/media/") + name;
}

// Files under the test's folder lie on a hard disk; the DVD drive is
// /dev/sr0, mounted at the folder "drive".
class TestDrives : public DriveProbe
{
public:
    // Empty until init() sets it. The device and the folder stand for the same optical drive, so a
    // disc can be asked for by either.
    QString driveRoot;
    DriveInfo driveOf(const QString &path) const override
    {
        DriveInfo d;
        // The test for an empty root is needed because every path starts with an empty string;
        // without it all files would count as lying on the DVD drive.
        if (!driveRoot.isEmpty() &&
            (path == QLatin1String("/dev/sr0") || path.startsWith(driveRoot))) {
            d.root = driveRoot;
            d.device = QStringLiteral("/dev/sr0");
            d.kind = DriveInfo::Kind::Optical;
            return d;
        }
        d.root = QStringLiteral("/");
        d.device = QStringLiteral("/dev/sda1");
        d.kind = DriveInfo::Kind::Fixed;
        return d;
    }
    QList<DriveInfo> drives() const override
    {
        // The second entry is the optical drive as long as driveRoot is set; with an empty root
        // both entries describe the fixed disk.
        return {driveOf(QStringLiteral("/")), driveOf(QStringLiteral("/dev/sr0"))};
    }
};

// Names the same device as TestDrives and the user setting made in init(). The three must agree,
// or the view would look for discs on a drive the probe reports as a hard disk.
struct DvdDrive : UserSettingsAccess
{
    QString DVDROMLetter() const override { return QStringLiteral("/dev/sr0"); }
};

// One recorded call of the launcher. Program and arguments stay apart so that a test can tell one
// argument with blanks from several.
struct Launch
{
    QString program;
    QStringList arguments;
};

// A portable player whose results a test scripts beforehand and whose copied paths it reads
// afterwards.
class FakePlayers : public VideoPortablePlayers
{
public:
    // Used up from the front, one for each call of copy(). Once the list is empty, further copies
    // succeed.
    QList<Outcome> outcomes;
    QStringList copied;
    bool connected = true;
    // The number 4 is what copyToAPlayer() passes to CopyFiles2Player(); connect() and copy()
    // accept whatever number they are given.
    QList<Player> players() override { return {{QStringLiteral("Stick"), 4}}; }
    void configure() override {}
    bool connect(qint32) override { return connected; }
    Outcome copy(qint32, const QString &path, QString &) override
    {
        // The path is noted before the outcome is picked, so copied also holds files whose copy is
        // then reported as failed.
        copied << path;
        return outcomes.isEmpty() ? Outcome::Copied : outcomes.takeFirst();
    }
};

// A look-up that takes the film it was given.
class TakingLookup : public VideoLookupControl
{
public:
    explicit TakingLookup(udtBrenvik_Data film) : m_film(std::move(film)) {}
    void setSettings(const Settings &) override {}
    // Reports a hit but leaves the reference parameters as the caller set them; the film itself is
    // handed over by BrenvikData().
    bool SearchBrenvik(const QString &, bool, qint32 &, qint32 &, QString &,
                       const QString &) override
    {
        return true;
    }
    udtBrenvik_Data BrenvikData() const override { return m_film; }
    // No cover is found, so a test using this look-up gets film data alone.
    bool SearchMiniCover(const QString &, qint32, qint32, qint32 &, QString &,
                         const QString &) override
    {
        return false;
    }
    udtBrenvik_Data_Extended BrenvikDataExtended() const override { return {}; }

private:
    udtBrenvik_Data m_film;
};

} // namespace

// The video view's files: details read from the analyser's fixtures, the
// biggest file of a disc, dropped files, preview covers by content,
// playback through a recording player layer, playlists, portable players
// and the information and shop addresses.
class tst_VideoFiles : public QObject
{
    Q_OBJECT

private:
    // Holds the database, the temporary folder and the message recorder the view works with, so it
    // has to outlive the view. It is declared first for that reason of order, and cleanup() resets
    // it after the view.
    std::unique_ptr<VideoFixture> fixture;
    std::unique_ptr<ctlVideo> view;
    // Registered by address as the global probe in init(), and taken out again in cleanup(); the
    // same goes for dvd.
    TestDrives probe;
    DvdDrive dvd;
    // Filled by the hooks set in init(). A test that installs its own URL opener no longer gets
    // entries in opened.
    QList<Launch> launches;
    QList<QUrl> opened;

    // Builds the view on the catalogue as it stands now. Tests that need other rows, settings or
    // discs mostly prepare them before this call. The query text is searched for again in
    // autoAddingAppendsRowsWithoutReadingTheGridAgain(), so both must stay the same.
    void open()
    {
        view.reset(new ctlVideo);
        view->resize(1000, 760);
        ErrPair err;
        QVERIFY2(
            view->Init(QStringLiteral("SELECT ID, Filmtitel, Medium FROM VideoMain ORDER BY ID"),
                       err),
            qPrintable(err.strErrDescr));
    }

    void select(const QString &id) { ViewRows::selectRowOf(*view, id); }

    QString cell(const QString &sql) const { return fixture->cell(sql); }
    QString marked(VideoLookup kind) const { return view->markedValue(kind); }

    // Puts a fixture into the test's folder under a name of the test's choosing, which decides the
    // extension and the title the view sees. An older file is removed first because QFile::copy()
    // does not overwrite.
    QString copyFixture(const QString &name, const QString &as)
    {
        const QString path = fixture->dir.filePath(as);
        QFile::remove(path);
        QFile::copy(fixtureFile(name), path);
        return path;
    }

private Q_SLOTS:
    // Runs once before all tests, so that number and date formats do not depend on the machine's
    // own locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Qt Test calls this before each test function and before each data row, so no row sees the
    // entries or recordings of the one before.
    void init()
    {
        fixture.reset(new VideoFixture);
        QVERIFY(fixture->seed());
        setSystemBeepHandler([] {});
        // The drive's folder lies inside the fixture's temporary folder, so the fixture must exist
        // by now. Copies made by copyFixture() land beside it, not in it, and therefore count as
        // files on the hard disk.
        probe.driveRoot = fixture->dir.filePath(QStringLiteral("drive"));
        QDir().mkpath(probe.driveRoot);
        DriveProbe::setInstance(&probe);
        UserSettingsAccess::setInstance(&dvd);
        g_objUser.reset(new User);
        g_objUser->setVideoModuleIsActive(true);
        g_objUser->setDVDROMLetter(QStringLiteral("/dev/sr0"));
        // With this set, the tests expect a new entry to take its title from the file name, such
        // as "one" for one.avi.
        g_objUser->setNewVideoUseAutoAddingFileName(true);
        launches.clear();
        opened.clear();
        // Returning true tells the player layer that the start succeeded, though no program runs;
        // the URL opener below does the same.
        PlayerLayer::setLauncher([this](const QString &program, const QStringList &arguments) {
            launches << Launch{program, arguments};
            return true;
        });
        PlayerLayer::setUrlOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    // Also runs after a failed test. The view goes first, while the user and the database it works
    // with still exist.
    void cleanup()
    {
        view.reset();
        g_objUser.reset();
        fixture.reset();
        DriveProbe::setInstance(nullptr);
        UserSettingsAccess::setInstance(nullptr);
        PlayerLayer::setLauncher({});
        PlayerLayer::setUrlOpener({});
        // Several tests install lambdas that capture their own local variables by reference. Those
        // variables are gone by now, so the hooks must be emptied before the next test could call
        // them.
        ctlVideo::setFileDialog({});
        ctlVideo::setInputBox({});
        ctlVideo::setVolumeLabelReader({});
        ctlVideo::setPortablePlayers({});
        ctlVideo::setLookupControlFactory({});
        setSystemBeepHandler({});
    }

    // The automatic adding: each new entry's row joins the grid on its own,
    // the grid's rows are not read again per file.
    void autoAddingAppendsRowsWithoutReadingTheGridAgain()
    {
        // The view is open before the files are added, so new rows can reach the grid only through
        // the adding itself.
        open();
        const QString folder = fixture->dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(folder));
        // The names stand in alphabetical order, which is also the order expected of the new
        // entries' IDs further down.
        for (const char *name : {"video_h264_aac.mkv", "video_mpeg1.mpg", "video_xvid_mp3.avi"})
            QVERIFY(QFile::copy(fixtureFile(QString::fromLatin1(name)),
                                folder + QLatin1Char('/') + QString::fromLatin1(name)));
        QStringList statements;
        const AutoAddSummary summary = AutoAddingTrace::run(view.get(), 2, folder, statements);

        QCOMPARE(summary.added, 3);
        // The fixture seeds four films with the IDs 1 to 4, so anything above 4 was added by this
        // run.
        QCOMPARE(cell(QStringLiteral("SELECT GROUP_CONCAT(Dateiname, ',') FROM (SELECT Dateiname "
                                     "FROM tblVideoMain WHERE ID > 4 ORDER BY ID)")),
                 QStringLiteral("video_h264_aac.mkv,video_mpeg1.mpg,video_xvid_mp3.avi"));
        // One header row, four seeded films and three new ones make 8. Row 0 is the header, so the
        // last film is row 7 and must carry the highest ID.
        QCOMPARE(view->Rows(), 8);
        QCOMPARE(view->rowID(7), cell(QStringLiteral("SELECT MAX(ID) FROM tblVideoMain")));
        // This compares whole statements with the text open() passes to Init(). If that query were
        // changed there alone, the count would be 0 whatever the grid does, and the check would
        // prove nothing.
        QCOMPARE(statements.count(
                     QStringLiteral("SELECT ID, Filmtitel, Medium FROM VideoMain ORDER BY ID")),
                 0);
    }

    // A pipe named like a film in a scanned folder is never opened; the
    // list of files not read says what it is (not that it is missing), in
    // the installation's language, and the other files are added.
    void pipeInAScannedFolderIsListedAsNoFile_data()
    {
        // The reasons start with four blanks because the list indents them below the path they
        // belong to.
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("reason");
        QTest::newRow("German") << false
                                << "    Dies ist keine gewöhnliche Datei, sondern eine Pipe, ein "
                                   "Gerät oder dergleichen; sie wird nicht gelesen.";
        QTest::newRow("English")
            << true
            << "    This is not an ordinary file but a pipe, a device or the like; it is "
               "not read.";
    }
    void pipeInAScannedFolderIsListedAsNoFile()
    {
        QFETCH(bool, english);
        QFETCH(QString, reason);
        EnglishTables tables(QStringLiteral("media"));
        // The language is switched before the view is built and stays switched until the test
        // ends. It works on tables, which must therefore be declared first and is destroyed last.
        const SpeakEnglish language(tables, english);
        open();
        const QString folder = fixture->dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(folder));
        // The ordinary file sorts before the pipe. It shows that the run still adds what it can
        // when another name in the folder is no file.
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("video_mpeg1.mpg")),
                            folder + QStringLiteral("/a.mpg")));
        const QString pipe = folder + QStringLiteral("/b.mkv");
        const FifoFile fifo(pipe);
        // If the pipe could not be made, the later checks would say nothing about pipes, so the
        // test stops here.
        QVERIFY(fifo.made());
        fixture->messages->queueAnswer(Answer::Yes); // go on
        fixture->messages->queueAnswer(Answer::Yes); // show the list
        QStringList statements;
        const AutoAddSummary summary = AutoAddingTrace::run(view.get(), 2, folder, statements);

        QCOMPARE(summary.added, 1);
        // Opening a pipe for reading normally waits until somebody writes to it, so a scan that
        // tried would hang on this name.
        QVERIFY(!fifo.readerFound());
        QCOMPARE(opened.size(), 1);
        QFile list(opened.first().toLocalFile());
        QVERIFY(list.open(QIODevice::ReadOnly));
        // The list is read, closed and deleted before its content is checked, because a failing
        // check leaves the function at once and would leave the file behind.
        const QStringList lines = QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n"));
        list.close();
        QFile::remove(list.fileName());
        // indexOf() gives -1 for a missing path, and 0 would be the list's first line, which is a
        // heading. The reason is the line right after the path; value() gives an empty string, not
        // a crash, should the list end there.
        const qsizetype at = lines.indexOf(pipe);
        QVERIFY2(at > 0, qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.value(at + 1), reason);
    }

    // ------------------------------------------------------------- file details

    void fileDetailsOfTheFixtures_data()
    {
        // "file" is the fixture's name and "as" the name it is copied to. An empty resolution
        // marks a file the analyser cannot read, for which the checks on length, codecs and
        // channels are left out.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("as");
        QTest::addColumn<QString>("medium");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<bool>("audio");
        QTest::newRow("XviD in AVI") << "video_xvid_mp3.avi"
                                     << "a.avi"
                                     << "XviD"
                                     << "320x240" << true;
        // This row and the one before both end in .avi but expect different media, so the medium
        // must come from the file's content and not from its extension.
        QTest::newRow("DivX in AVI") << "video_divx5_noaudio.avi"
                                     << "b.avi"
                                     << "DivX"
                                     << "160x120" << false;
        QTest::newRow("Matroska") << "video_h264_aac.mkv"
                                  << "c.mkv"
                                  << "MKV"
                                  << "320x240" << true;
        // The copy ends in .m4v instead of .mp4 and still has to come out as MPEG4.
        QTest::newRow("MP4 as MPEG4") << "video_h264_aac.mp4"
                                      << "d.m4v"
                                      << "MPEG4"
                                      << "640x360" << true;
        QTest::newRow("MPEG-1") << "video_mpeg1.mpg"
                                << "e.mpg"
                                << "MPEG"
                                << "352x288" << true;
        // With random content there is no codec to go by, and the medium falls back to plain AVI.
        QTest::newRow("unreadable AVI") << "damaged_random.avi"
                                        << "f.avi"
                                        << "AVI"
                                        << "" << false;
    }

    void fileDetailsOfTheFixtures()
    {
        QFETCH(QString, file);
        QFETCH(QString, as);
        QFETCH(QString, medium);
        QFETCH(QString, resolution);
        QFETCH(bool, audio);
        open();
        const QString path = copyFixture(file, as);
        // Taken before the call so that the test does not depend on how many films are seeded.
        const QString count = cell("SELECT COUNT(*) FROM tblVideoMain");
        ErrPair err;
        // The second argument true asks for a new entry; fileDetailsEdges() passes false to fill
        // the selected one. The entry must be saved before it can be read back by SQL.
        QVERIFY2(view->GetANDSetFileInfos(path, true, err), qPrintable(err.strErrDescr));
        view->SaveChanges();
        const QString id = view->currentID();
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoMain"), QString::number(count.toInt() + 1));
        // The size is kept in whole KiB, rounded down: a file of 2047 bytes gives 2047 / 1024 = 1.
        // The title is the part before the first dot, so a.avi becomes "a".
        QCOMPARE(
            cell("SELECT Dateiname || '|' || Dateipfad || '|' || Dateigrösse || '|' || Filmtitel "
                 "FROM tblVideoMain WHERE ID = " +
                 id),
            as + QLatin1Char('|') + path + QLatin1Char('|') +
                QString::number(QFileInfo(path).size() / 1024) + QLatin1Char('|') +
                as.section(QLatin1Char('.'), 0, 0));
        QCOMPARE(cell("SELECT m.Medium FROM tblMedium m JOIN tblVideoMain v ON v.nMedium = m.ID "
                      "WHERE v.ID = " +
                      id),
                 medium);
        // The source comes from the drive probe: the copy lies outside driveRoot, TestDrives calls
        // that a fixed disk, and the view stores "Festplatte".
        QCOMPARE(cell("SELECT q.Quelle FROM tblQuelle q JOIN tblVideoMain v ON v.nQuelle = q.ID "
                      "WHERE v.ID = " +
                      id),
                 QStringLiteral("Festplatte"));
        const QString res = cell("SELECT r.Auflösung FROM tblResolution r JOIN tblVideoMain v ON "
                                 "v.nAuflösung = r.ID WHERE v.ID = " +
                                 id);
        QCOMPARE(res, resolution.isEmpty() ? QStringLiteral("<none>") : resolution);
        if (!resolution.isEmpty()) {
            QVERIFY(cell("SELECT Filmlänge FROM tblVideoMain WHERE ID = " + id).toInt() > 0);
            QVERIFY(cell("SELECT nVideoCodec FROM tblVideoMain WHERE ID = " + id) !=
                    QStringLiteral("<none>"));
            QVERIFY(cell("SELECT nFramerate FROM tblVideoMain WHERE ID = " + id) !=
                    QStringLiteral("<none>"));
            QCOMPARE(cell("SELECT nAudioCodec IS NOT NULL FROM tblVideoMain WHERE ID = " + id),
                     audio ? QStringLiteral("1") : QStringLiteral("0"));
            // In SQL, NULL > 0 is NULL and not 0. For a film without sound this therefore demands
            // a stored number of channels, not an empty field.
            QCOMPARE(cell("SELECT Kanäle > 0 FROM tblVideoMain WHERE ID = " + id),
                     audio ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }

    // A missing file makes no entry; a write-protected one is reported and
    // left as it is; a name without an extension is taken as the title.
    void fileDetailsEdges()
    {
        open();
        const QString count = cell("SELECT COUNT(*) FROM tblVideoMain");
        ErrPair err;
        QVERIFY(!view->GetANDSetFileInfos(fixture->dir.filePath(QStringLiteral("gone.avi")), true,
                                          err));
        // The caller learns the cause from the error number; the return value alone says just that
        // nothing was read.
        QCOMPARE(err.lngErrNo, 53);
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoMain"), count);

        // Film 3 is the write-protected one among the seeded entries; previewCoversByContent()
        // relies on that too.
        select(QStringLiteral("3"));
        const QString path =
            copyFixture(QStringLiteral("video_xvid_mp3.avi"), QStringLiteral("p.avi"));
        // True comes back although the entry was left alone: the refusal has been told to the user
        // and does not count as an error. Callers must not take true as proof of a change.
        QVERIFY(view->GetANDSetFileInfos(path, false, err));
        QVERIFY(!view->dataChanged());
        QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("schreibgeschützt")));

        const QString bare =
            copyFixture(QStringLiteral("video_xvid_mp3.avi"), QStringLiteral("Metropolis"));
        QVERIFY(view->GetANDSetFileInfos(bare, true, err));
        view->SaveChanges();
        // IFNULL is needed because joining text with NULL gives NULL in SQL, which would hide the
        // title as well. The "-" shows that no medium could be chosen without an extension.
        QCOMPARE(
            cell("SELECT Filmtitel || '|' || IFNULL(nMedium, '-') FROM tblVideoMain WHERE ID = " +
                 view->currentID()),
            QStringLiteral("Metropolis|-"));
    }

    // A new Super Video-CD is read by the biggest MPG file of its MPEG2
    // folder on the DVD drive and keeps its medium; its title comes from
    // the disc's label when the look-up names none.
    void newSuperVideoCdReadsItsBiggestFile()
    {
        // The disc has to be in the drive before the entry is created, as the view searches the
        // drive's folder for the film.
        QDir(probe.driveRoot).mkpath(QStringLiteral("MPEG2"));
        QFile::copy(fixtureFile(QStringLiteral("video_mpeg1.mpg")),
                    probe.driveRoot + QStringLiteral("/MPEG2/AVSEQ01.MPG"));
        ctlVideo::setVolumeLabelReader(
            [](const QString &) { return QStringLiteral("METROPOLIS"); });
        // The film carries a genre but no title, which is the case in which the disc's label has
        // to step in.
        udtBrenvik_Data film;
        film.strGenre = QStringLiteral("Stummfilm");
        // The lambda holds its own copy of film, and each look-up gets a new control made from it.
        ctlVideo::setLookupControlFactory(
            [film](QWidget *) { return std::make_unique<TakingLookup>(film); });
        open();
        // The ID is looked up by name, as the numbers of the media belong to the seeded tables and
        // not to this test.
        const qint32 svcd =
            cell("SELECT ID FROM tblMedium WHERE Medium = 'Super Video-CD'").toInt();
        ErrPair err;
        QVERIFY(view->CreateNewEntry(svcd, 1, err));
        const QString id = view->currentID();
        QVERIFY(view->QueryBrenvikAndAddBrenvikData(true, -1, QString(), false));
        ctlVideo::setLookupControlFactory({});
        // The title is the label exactly as the reader gave it, in capitals. The file name shows
        // that the file in MPEG2 was found without the user choosing one.
        QCOMPARE(cell("SELECT Filmtitel || '|' || Dateiname FROM tblVideoMain WHERE ID = " + id),
                 QStringLiteral("METROPOLIS|AVSEQ01.MPG"));
        // Read as a plain file, the same fixture gets the medium MPEG in
        // fileDetailsOfTheFixtures(). Here the medium picked for the new entry must win.
        QCOMPARE(cell("SELECT m.Medium FROM tblMedium m JOIN tblVideoMain v ON v.nMedium = m.ID "
                      "WHERE v.ID = " +
                      id),
                 QStringLiteral("Super Video-CD"));
        // 352x288 is the resolution of the MPEG-1 fixture, so the file's content was really
        // analysed.
        QCOMPARE(cell("SELECT r.Auflösung FROM tblResolution r JOIN tblVideoMain v ON "
                      "v.nAuflösung = r.ID WHERE v.ID = " +
                      id),
                 QStringLiteral("352x288"));
    }

    // Sizes above 4 GiB compare in full; sparse files take no room.
    void biggestFileOfAFolder()
    {
        QTemporaryDir dir;
        // resize() on an empty file sets its length without writing data, which is what keeps
        // these files sparse.
        auto make = [&](const QString &name, qint64 size) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(size));
        };
        make(QStringLiteral("a.avi"), 700LL << 20);
        make(QStringLiteral("b.mkv"), 1200LL << 20);
        make(QStringLiteral("c.divx"), 1200LL << 20);
        // This is 4294967297 bytes. Cut to 32 bits it would be 1, and the file would lose to far
        // smaller ones. The LL suffix matters as well, since 4 << 30 does not fit a 32-bit int.
        make(QStringLiteral("d.ogm"), (4LL << 30) + 1);
        make(QStringLiteral("e.mpg"), 5LL << 30);
        make(QStringLiteral("noextension"), 6LL << 30);
        // The two bigger files must not win: e.mpg is of another kind, and noextension belongs to
        // none of the kinds asked for here.
        QCOMPARE(
            QFileInfo(ctlVideo::FindBiggestFile(QStringLiteral("DivX"), dir.path())).fileName(),
            QStringLiteral("d.ogm"));
        QCOMPARE(QFileInfo(ctlVideo::FindBiggestFile(QStringLiteral("AVI"), dir.path())).fileName(),
                 QStringLiteral("a.avi"));
        QCOMPARE(
            QFileInfo(ctlVideo::FindBiggestFile(QStringLiteral("MPEG"), dir.path())).fileName(),
            QStringLiteral("e.mpg"));
        // No match and a folder that does not exist give the same result, an empty path, so
        // callers cannot tell the two apart.
        QCOMPARE(ctlVideo::FindBiggestFile(QStringLiteral("RM"), dir.path()), QString());
        QCOMPARE(ctlVideo::FindBiggestFile(QStringLiteral("AVI"), dir.filePath("none")), QString());
    }

    // Files dropped on the grid become one entry each; a file the analyser
    // does not take is passed over.
    void dropOnTheGrid()
    {
        open();
        view->show();
        const QString count = cell("SELECT COUNT(*) FROM tblVideoMain");
        QMimeData data;
        // The WAV file is the one to be passed over, and it stands in the middle to show that the
        // files after it are still read.
        data.setUrls({QUrl::fromLocalFile(copyFixture("video_xvid_mp3.avi", "one.avi")),
                      QUrl::fromLocalFile(copyFixture("wav_tags.wav", "two.wav")),
                      QUrl::fromLocalFile(copyFixture("video_h264_aac.mkv", "three.mkv"))});
        // Qt delivers drag and drop for a table to its viewport, so events sent to the grid itself
        // would miss the path a real drop takes.
        QWidget *target = view->grid()->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // sendEvent() returns after the event has been handled, so the entries can be counted
        // right after the drop without waiting.
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoMain"), QString::number(count.toInt() + 2));
        QCOMPARE(fixture->rows(g_conMainDB,
                               "SELECT Filmtitel FROM tblVideoMain WHERE Dateiname IS NOT NULL AND "
                               "Dateiname <> '' AND ID > 4 ORDER BY ID"),
                 (QStringList{"one", "three"}));
    }

    // A dropped file that is gone by the time it is read is asked about once
    // and listed, the others still added; an entry the catalogue refuses
    // ends the drop with a message naming the file and the engine's reason.
    void droppedFilesThatCannotBeAdded_data()
    {
        // The second of three files makes the trouble in each row. "titles" then tells whether the
        // third was still reached: with "three" the drop went on, without it the drop ended.
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("gone, go on") << "gone" << int(Answer::Yes)
                                     << QStringList{"one", "three"};
        QTest::newRow("gone, stop") << "gone" << int(Answer::No) << QStringList{"one"};
        QTest::newRow("refused") << "refused" << int(Answer::Ok) << QStringList{"one"};
    }
    void droppedFilesThatCannotBeAdded()
    {
        QFETCH(QString, trouble);
        QFETCH(int, answer);
        QFETCH(QStringList, titles);
        open();
        const QString gone = fixture->dir.filePath(QStringLiteral("gone.mkv"));
        const QString two = trouble == QLatin1String("gone")
                                ? gone
                                : copyFixture("video_mpeg1.mpg", "two.mpg");
        // The trigger counts the rows before an insert. The first file finds the 4 seeded films
        // and passes; the second finds 5 and is refused. A change in the number of seeded films
        // has to be matched here.
        if (trouble == QLatin1String("refused"))
            QVERIFY(fixture->exec(
                g_conMainDB,
                {"CREATE TRIGGER refuseSecond BEFORE INSERT ON tblVideoMain "
                 "WHEN (SELECT COUNT(*) FROM tblVideoMain) >= 5 "
                 "BEGIN SELECT RAISE(ABORT, 'the catalogue refuses'); END"}));
        QString shownList;
        // Replaces the opener from init(), so the list's path ends up in shownList and opened
        // stays empty.
        PlayerLayer::setUrlOpener([&shownList](const QUrl &url) {
            shownList = url.toLocalFile();
            return true;
        });
        // The checks below use the first message and the number of messages, so whatever was shown
        // earlier must not count.
        fixture->messages->shown.clear();
        fixture->messages->queueAnswer(Answer(answer)); // go on? / the refusal
        // This answer is used up only in the row that goes on to the end; the other two finish
        // before the list is offered.
        fixture->messages->queueAnswer(Answer::Yes);    // show the list
        view->flgVideo_OLEDragDrop({copyFixture("video_xvid_mp3.avi", "one.avi"), two,
                                    copyFixture("video_h264_aac.mkv", "three.mkv")});

        QCOMPARE(fixture->rows(g_conMainDB,
                               "SELECT Filmtitel FROM tblVideoMain WHERE ID > 4 ORDER BY ID"),
                 titles);
        QCOMPARE(view->Rows(), 5 + int(titles.size())); // with the header row
        // The entry begun for the failing file must not stay behind as an unsaved change in the
        // view.
        QVERIFY(!view->dataChanged());
        QVERIFY(!fixture->messages->shown.isEmpty());
        const auto &first = fixture->messages->shown.first();
        // A refusal by the database ends the drop at once: there is one message, no question and
        // no list.
        if (trouble == QLatin1String("refused")) {
            QCOMPARE(fixture->messages->shown.size(), 1);
            QCOMPARE(first.icon, MessageService::Icon::Critical);
            QVERIFY2(first.text.contains(two) && first.text.contains(QLatin1String(
                                                     "the catalogue refuses")),
                     qPrintable(first.text));
            QVERIFY(shownList.isEmpty());
            return;
        }
        QCOMPARE(first.buttons, MessageService::Buttons::YesNo);
        QVERIFY2(first.text.contains(gone), qPrintable(first.text));
        // Stopping at the question also skips the list, though one file was not read.
        if (Answer(answer) == Answer::No) {
            QCOMPARE(fixture->messages->shown.size(), 1);
            QVERIFY(shownList.isEmpty());
            return;
        }
        QCOMPARE(fixture->messages->shown.size(), 2);
        QVERIFY2(shownList.startsWith(UnreadFiles::folder() + QLatin1Char('/')),
                 qPrintable(shownList));
        QFile list(shownList);
        QVERIFY(list.open(QIODevice::ReadOnly));
        // Each line ends in CR LF, the last one too, so splitting leaves an empty string at the
        // end: three lines give four parts.
        QCOMPARE(
            QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n")),
            (QStringList{QStringLiteral("Folgende Video-Dateien konnten nicht eingelesen "
                                        "werden:"),
                         gone, QStringLiteral("    Die Datei wurde nicht gefunden."), QString()}));
        list.close();
        QFile::remove(shownList);
    }

    // ------------------------------------------------------------- preview covers

    void previewCoversByContent()
    {
        open();
        select(QStringLiteral("1"));
        // The picture's name says JPEG while its content is PNG, and the second file is text
        // behind a picture's extension. If the name decided, the first would be misread and the
        // second accepted.
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString png = fixture->dir.filePath(QStringLiteral("really-a-png.jpg"));
        QVERIFY(image.save(png, "PNG"));
        const QString text = fixture->dir.filePath(QStringLiteral("text.jpg"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture");
        f.close();
        ErrPair err;
        // Returns true although nothing was stored, as the user has been told. A file above the
        // size limit gives false instead, see previewCoverTooLargeIsTold().
        QVERIFY(view->AddVorschaucover(text, err));
        QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("kein Bild")));
        QCOMPARE(cell("SELECT MiniCover IS NULL FROM tblVideoMain WHERE ID = 1"),
                 QStringLiteral("1"));
        QVERIFY(view->AddVorschaucover(png, err));
        // Equal length shows that the file goes into the database as it is and is not encoded
        // anew.
        QCOMPARE(cell("SELECT length(MiniCover) FROM tblVideoMain WHERE ID = 1"),
                 QString::number(QFileInfo(png).size()));
        QVERIFY(!view->imgCoverVorschau->pixmap().isNull());

        // A write-protected entry shows nothing it did not store.
        select(QStringLiteral("3"));
        QVERIFY(view->AddVorschaucover(png, err));
        QCOMPARE(cell("SELECT MiniCover IS NULL FROM tblVideoMain WHERE ID = 3"),
                 QStringLiteral("1"));
        QVERIFY(view->imgCoverVorschau->pixmap().isNull());
    }

    // A picture file larger than a picture may be is refused with a word to
    // the user that names it and the limit; the entry keeps its cover.
    void previewCoverTooLargeIsTold()
    {
        open();
        select(QStringLiteral("1"));
        const QString picture = fixture->dir.filePath(QStringLiteral("huge.jpg"));
        {
            // The inner block closes the file before the view reads it, so that its full length is
            // on the disk.
            QFile big(picture);
            QVERIFY(big.open(QIODevice::WriteOnly));
            // The file starts the way a JPEG does and is then stretched to one byte over the
            // limit, so its size is the reason for the refusal.
            QVERIFY(big.write("\xFF\xD8\xFF") == 3);
            QVERIFY(big.resize(BoundedRead::PictureBytes + 1));
        }
        fixture->messages->shown.clear();
        ErrPair err;
        QVERIFY(!view->AddVorschaucover(picture, err));
        QCOMPARE(fixture->messages->shown.size(), 1);
        const QString told = fixture->messages->shown.first().text;
        // The expected limit is worked out from the constants the program uses, so the test
        // follows when the limit is changed.
        QVERIFY2(told.contains(picture) &&
                     told.contains(QStringLiteral("größer als %1 MB")
                                       .arg(BoundedRead::PictureBytes / BoundedRead::MiB)),
                 qPrintable(told));
        QCOMPARE(cell("SELECT MiniCover IS NULL FROM tblVideoMain WHERE ID = 1"),
                 QStringLiteral("1"));
    }

    // A preview cover is stored as its file's bytes and shown at the
    // panel's size, read at that size: with too little memory allowed for
    // decoding the picture whole, the panel shows it all the same, from a
    // chosen picture file and a stored entry alike; saving the entry keeps
    // the bytes, deleting the cover empties the panel.
    void previewCoverIsReadAtThePanelsSize_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("picture file chosen") << "file";
        QTest::newRow("stored entry shown") << "entry";
    }
    void previewCoverIsReadAtThePanelsSize()
    {
        QFETCH(QString, road);
        open();
        const QByteArray bytes = LargeCover::jpeg();
        // Holds the memory limit for as long as the test runs, so it covers showing, saving and
        // deleting alike.
        const LargeCover::DecodeLimit limit;
        // Proves that the limit really stops a full decoding of this picture. Without that, a
        // panel that decodes the whole picture would pass the test too.
        QVERIFY(QImage::fromData(bytes).isNull());
        const QString id = QStringLiteral("1");
        if (road == QLatin1String("file")) {
            select(id);
            QFile file(fixture->dir.filePath(QStringLiteral("cover.jpg")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
            file.close();
            fixture->messages->shown.clear();
            ErrPair err;
            QVERIFY(view->AddVorschaucover(file.fileName(), err));
            // The size warning, read from the picture's header.
            QCOMPARE(fixture->messages->shown.size(), 1);
        } else {
            // The bytes go in as a bound value, since a picture cannot be written into the text of
            // a statement. This happens before select(), which is what makes the view read them.
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            QVERIFY(
                q.prepare(QStringLiteral("UPDATE tblVideoMain SET MiniCover = ? WHERE ID = 1")));
            q.addBindValue(bytes);
            QVERIFY(q.exec());
            select(id);
        }
        QCOMPARE(view->currentEntry().MiniCover, bytes);
        PreviewCoverLabel *panel = view->imgCoverVorschau;
        // The expected size is the picture fitted into the panel with its proportions kept:
        // 4000x3000 in a panel of 200x200 would be shown as 200x150.
        LargeCover::verifyShown(
            panel, LargeCover::Size.scaled(panel->contentsRect().size(), Qt::KeepAspectRatio));

        // Typing in the title gives the entry a change to save. The cover then goes through a full
        // save, which would show if the reduced picture were written back in place of the original
        // bytes.
        QTest::keyClicks(view->txtTitel, QStringLiteral(" neu"));
        QVERIFY(view->dataChanged());
        view->SaveChanges();
        QSqlQuery stored(QSqlDatabase::database(g_conMainDB));
        QVERIFY(stored.exec(QStringLiteral("SELECT MiniCover FROM tblVideoMain WHERE ID = 1")));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toByteArray(), bytes);

        // Deleting asks first. It takes effect in the database at once, as the check below reads
        // NULL without another SaveChanges().
        fixture->messages->queueAnswer(Answer::Yes);
        view->mnuMiniCoverDelete_Click();
        QVERIFY(view->imgCoverVorschau->pixmap().isNull());
        QCOMPARE(cell("SELECT MiniCover IS NULL FROM tblVideoMain WHERE ID = 1"),
                 QStringLiteral("1"));
    }

    // ------------------------------------------------------------- playback

    // The own player gets the path as one argument, blanks and quotes kept.
    void ownPlayerGetsOneArgument()
    {
        // An empty file will do as the player, because the launcher hook records the call and
        // starts nothing.
        const QString player = fixture->dir.filePath(QStringLiteral("my player"));
        QFile p(player);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.close();
        const QString film =
            copyFixture("video_xvid_mp3.avi", QStringLiteral("Der \"große\" Film; rm -rf.avi"));
        // The path becomes part of an SQL literal, so apostrophes are doubled; the temporary
        // folder's name could hold one.
        QSqlQuery(QSqlDatabase::database(g_conMainDB))
            .exec(QStringLiteral("UPDATE tblVideoMain SET Dateipfad = '%1' WHERE ID = 2")
                      .arg(QString(film).replace(QLatin1Char('\''), QStringLiteral("''"))));
        // The default player is switched off and the own one switched on, so the call arrives in
        // launches and not in opened.
        g_objUser->setUseDefault4Video(false);
        g_objUser->setUseUserPlayer4Video(true);
        g_objUser->setUserPlayerPath4Video(player);
        open();
        select(QStringLiteral("2"));
        view->PlayCurrentEntry();
        QCOMPARE(launches.size(), 1);
        QCOMPARE(launches.first().program, player);
        QCOMPARE(launches.first().arguments, QStringList{film});
    }

    // A disc is played from the drive configured now, with the rest of the
    // stored path; a disc whose label differs asks first.
    void discPlaysFromTheConfiguredDrive()
    {
        QDir(probe.driveRoot).mkpath(QStringLiteral("VIDEO_TS"));
        QFile vob(probe.driveRoot + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
        QVERIFY(vob.open(QIODevice::WriteOnly));
        vob.close();
        // The stored path begins with another mount folder than the drive has now. Just the part
        // from /VIDEO_TS on may survive; the beginning is to be replaced by driveRoot.
        QSqlQuery(QSqlDatabase::database(g_conMainDB))
            .exec(QStringLiteral("UPDATE tblVideoMain SET Dateipfad = "
                                 "'/media/anna/ALIEN/VIDEO_TS/VTS_01_1.VOB', MediumName = 'ALIEN', "
                                 "nQuelle = (SELECT ID FROM tblQuelle WHERE Quelle = 'DVD-ROM') "
                                 "WHERE ID = 1"));
        // The stored name is "ALIEN", so this also shows that letter case does not matter. The
        // reader refers to this variable, which lets the test change the disc later without a new
        // hook.
        QString label = QStringLiteral("alien");
        ctlVideo::setVolumeLabelReader([&label](const QString &) { return label; });
        g_objUser->setUseDefault4VideoCD(true);
        open();
        select(QStringLiteral("1"));
        view->PlayCurrentEntry();
        // The default player goes through the URL opener, hence opened and not launches.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toLocalFile(),
                 probe.driveRoot + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));

        label = QStringLiteral("OTHER");
        fixture->messages->queueAnswer(Answer::Cancel);
        view->PlayCurrentEntry();
        // The count stays at 1 from the first playback: a refused disc must not open anything.
        QCOMPARE(opened.size(), 1);
        QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("Bitte legen Sie")));

        label = QString();
        view->PlayCurrentEntry();
        QCOMPARE(opened.size(), 1);
        QVERIFY(fixture->messages->shown.last().text.contains(
            QStringLiteral("versuchen Sie es erneut")));
    }

    // The playlist holds the selected rows' paths in UTF-8, one a line with
    // CR LF; a run the user stops is not reported as created.
    void playlists()
    {
        // The rows are changed before open(). The umlauts are there to tell UTF-8 from a local
        // 8-bit encoding.
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        q.exec(QStringLiteral("UPDATE tblVideoMain SET Dateipfad = '/filme/Ärger im Paradies.avi', "
                              "Trailer = '/trailer/ä.mp4' WHERE ID = 1"));
        q.exec(QStringLiteral("UPDATE tblVideoMain SET Trailer = NULL WHERE ID = 2"));
        open();
        const QString list = fixture->dir.filePath(QStringLiteral("liste.m3u"));
        ctlVideo::setFileDialog(
            [&list](bool, const QString &, const QString &, const QString &) { return list; });
        view->SelectAllEntrys();
        // The list does not exist yet, so the one question comes after it is written. The later
        // runs find the file and ask about overwriting first, which needs one more answer ahead of
        // this one.
        fixture->messages->queueAnswer(Answer::No);
        view->CreatePlayList(false);
        QFile f(list);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Four films are selected but two lines come out: entries without a file path are left out
        // and leave no blank line.
        QCOMPARE(
            f.readAll(),
            QStringLiteral("/filme/Ärger im Paradies.avi\r\n/nowhere/brazil.avi\r\n").toUtf8());
        f.close();
        QVERIFY(
            fixture->messages->shown.last().text.contains(QStringLiteral("erfolgreich erstellt")));

        view->SelectAllEntrys();
        fixture->messages->queueAnswer(Answer::Yes); // overwrite
        fixture->messages->queueAnswer(Answer::No);
        // True writes the trailers instead of the films. Film 1 is the one selected row with a
        // trailer, so the list shrinks to one line and nothing of the longer old list may remain.
        view->CreatePlayList(true);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QStringLiteral("/trailer/ä.mp4\r\n").toUtf8());
        f.close();

        // Cancelled after the first row.
        const qsizetype shown = fixture->messages->shown.size();
        view->SelectAllEntrys();
        fixture->messages->queueAnswer(Answer::Yes);
        // Presses the progress window's cancel button once the first row is done.
        class Cancel : public EventPump
        {
        public:
            // The view calls this between rows, which gives the test its chance to act during a
            // run that otherwise does not return before its end.
            void processEvents() override
            {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    auto *p = qobject_cast<frmAnimationFortschritt *>(w);
                    // The blank after the 1 matters: "1 " fits the text for the first row but not
                    // one starting with "10". The flag keeps later calls from pressing the button
                    // again.
                    if (p && !pressed &&
                        p->lblFortschritt->text().startsWith(QLatin1String("1 "))) {
                        pressed = true;
                        p->cmdAbbrechen->click();
                    }
                }
            }
            // Does nothing, so the test does not sit through the view's pauses.
            void wait(int) override {}
            bool pressed = false;
        };
        Services::setEvents(new Cancel);
        view->CreatePlayList(false);
        QCOMPARE(fixture->messages->shown.size(), shown + 1); // the overwrite question only
    }

    // ------------------------------------------------------------- portable players

    void copyToAPlayer()
    {
        // Shared with the view, so the test can read copied and change connected while the view
        // uses the same object.
        auto players = std::make_shared<FakePlayers>();
        players->outcomes = {VideoPortablePlayers::Outcome::Copied,
                             VideoPortablePlayers::Outcome::NoRoom};
        ctlVideo::setPortablePlayers(players);
        // Gives Dune a file on a hard disk. With Brazil that makes two films to copy, one for each
        // scripted outcome.
        QSqlQuery(QSqlDatabase::database(g_conMainDB))
            .exec(QStringLiteral(
                "UPDATE tblVideoMain SET Dateipfad = '/filme/d.avi', nQuelle = "
                "(SELECT ID FROM tblQuelle WHERE Quelle = 'Festplatte') WHERE ID = 4"));
        open();
        view->LoadPortablePlayerMenueList();
        // One player gives two menu entries: the first is hidden and the second stands for the
        // player.
        QCOMPARE(view->mnuVideoFileFunctionsCopyToPlayerSelect.size(), 2);
        QVERIFY(!view->mnuVideoFileFunctionsCopyToPlayerSelect.first()->isVisible());
        view->SelectAllEntrys();
        view->CopyFiles2Player(4);
        // Alien and Casablanca have no file on a disk; Brazil is copied, Dune finds no room.
        QCOMPARE(players->copied, (QStringList{"/nowhere/brazil.avi", "/filme/d.avi"}));
        const QString summary = fixture->messages->shown.last().text;
        QVERIFY2(summary.startsWith(QStringLiteral("Es wurden insgesamt 1 Dateien")),
                 qPrintable(summary));
        QVERIFY(summary.contains(QStringLiteral("Brazil: übertragen")));
        QVERIFY(summary.contains(QStringLiteral("Dune: kein Speicherplatz mehr frei")));
        QVERIFY(summary.contains(QStringLiteral("Alien: nicht auf einer Festplatte")));

        // A player that is not connected has told the user; nothing is copied.
        players->connected = false;
        players->copied.clear();
        view->SelectAllEntrys();
        view->CopyFiles2Player(4);
        QVERIFY(players->copied.isEmpty());
        // The summary still comes, with a count of 0, even when the player could not be connected.
        QVERIFY(fixture->messages->shown.last().text.startsWith(
            QStringLiteral("Es wurden insgesamt 0 Dateien")));
    }

    // ------------------------------------------------------------- links

    void shopAddresses_data()
    {
        // "mode" is the number of a ShopMode: 0 buys and 1 rents. "tail" is the end of the
        // address, after the ID.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tail");
        // The ampersand in the title has to become %26. Left as it is, it would end the Keyword
        // parameter and the shop would search for "Tom" alone.
        QTest::newRow("buy, ampersand")
            << "DE" << 0 << "Tom & Jerry"
            << "Affiliate=Amazon&Mode=Buy&Language=DE&Search=Movie&Keyword=Tom%20%26%20Jerry";
        QTest::newRow("rent in English")
            << "EN" << 1 << "Alien"
            << "Affiliate=Netflix&Mode=Rent&Language=EN-US&Search=Movie&Keyword=Alien";
        // An empty title keeps the Keyword parameter and leaves it without a value.
        QTest::newRow("rent in German, empty title")
            << "DE" << 1 << ""
            << "Affiliate=Amazon&Mode=Rent&Language=DE&Search=Movie&Keyword=";
    }

    void shopAddresses()
    {
        QFETCH(QString, language);
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(QString, tail);
        // The language is a global that outlives the test, so it is kept here and put back once
        // the address has been built.
        const QString before = g_strDBLanguage;
        g_strDBLanguage = language;
        open();
        select(QStringLiteral("4"));
        view->txtTitel->setText(title);
        // setText() does not send textEdited(), which Qt keeps for typing by the user. It is sent
        // by hand so that the view takes the title as typed.
        Q_EMIT view->txtTitel->textEdited(title);
        // Without a service base nothing is opened, and the user is told.
        view->openShop(ctlVideo::ShopMode(mode));
        QVERIFY(opened.isEmpty());
        QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("nicht eingestellt")));
        ServiceAddress::setBaseAddress(QStringLiteral("https://service.example/"));
        view->openShop(ctlVideo::ShopMode(mode));
        g_strDBLanguage = before;
        QCOMPARE(opened.size(), 1);
        // Read fully encoded, because the default form of toString() may show escapes such as %20
        // decoded, and the tails are written with escapes.
        const QString address = opened.first().toString(QUrl::FullyEncoded);
        QVERIFY2(address.startsWith(
                     QStringLiteral("https://service.example/Services/AffiliateRedirect.aspx?ID=")),
                 qPrintable(address));
        QVERIFY2(address.endsWith(tail), qPrintable(address));
    }

    void links_data()
    {
        // What is typed is first turned into the stored link, and the stored link into the address
        // to open. An empty "opens" means that the link is kept but will not be opened.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("opens");
        QTest::newRow("bare host") << "dvd.example/alien"
                                   << "www.dvd.example/alien"
                                   << "http://www.dvd.example/alien";
        QTest::newRow("scheme kept") << "https://dvd.example/a?b=1&c=2"
                                     << "https://dvd.example/a?b=1&c=2"
                                     << "https://dvd.example/a?b=1&c=2";
        QTest::newRow("www inside") << "http://www.dvd.example"
                                    << "http://www.dvd.example"
                                    << "http://www.dvd.example";
        // Neither this scheme nor the two below may be opened; in these rows just http and https
        // lead to an address.
        QTest::newRow("other scheme") << "ftp://dvd.example/x"
                                      << "ftp://dvd.example/x"
                                      << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "javascript:alert(1)"
                                << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "file:///etc/passwd"
                              << "";
    }

    void links()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, opens);
        QCOMPARE(ctlVideo::linkFromInput(typed), stored);
        // A link that may not be opened comes back as an empty QUrl, whose text is the empty
        // string.
        QCOMPARE(ctlVideo::openableLink(stored).toString(), opens);
    }

    // Editing through the input box; the same link in other letter case
    // changes nothing.
    void editingTheLink()
    {
        open();
        select(QStringLiteral("2"));
        // The input box refers to this variable, so a new value stands for the user's next input.
        QString answer = QStringLiteral("dvd.example/brazil");
        ctlVideo::setInputBox([&answer](const QString &, const QString &) { return answer; });
        view->mnuDVDLinkEdit_Click();
        QVERIFY(view->dataChanged());
        view->SaveChanges();
        QCOMPARE(cell("SELECT InfoLink FROM tblVideoMain WHERE ID = 2"),
                 QStringLiteral("www.dvd.example/brazil"));
        answer = QStringLiteral("WWW.DVD.EXAMPLE/BRAZIL");
        view->mnuDVDLinkEdit_Click();
        QVERIFY(!view->dataChanged());
        view->imgInfoLink_Click();
        // The address keeps the stored small letters, so the second input left nothing behind.
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.dvd.example/brazil"))});
    }
};

// Makes a QApplication, which the widgets need, and runs the private slots as tests. The .moc file
// has to be included because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(tst_VideoFiles)
#include "tst_videofiles.moc"
