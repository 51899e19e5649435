/*
 * Drives the audio view against real sound files and a seeded catalogue, and checks what ends up
 * in the panel, the database, the files and the messages. init() builds a fresh fixture, user
 * settings and drive probe; a test then prepares its rows and files, calls open() to create the
 * view, and cleanup() takes it all down with the view first. File dialogs, wizards, players, the
 * event pump and the reading helper are replaced through hooks, so the test decides what the user
 * answers. Entries 1 to 4 are the seeded ones, 3 of them write-protected against changes, and a
 * new entry gets a key above 4. Results are read back through SQL, ffprobe or digests, not just
 * from the view's own fields.
 */
#include "audiofixture.h"
#include "autoaddingtrace.h"
#include "runwatch.h"
#include "viewrows.h"

#include "media/hostileaudio.h"
#include "media/longwav.h"
#include "support/englishtables.h"
#include "support/fifo.h"
#include "support/fixeddiskprobe.h"
#include "support/peakmemory.h"
#include "support/unprivileged.h"

#include "common/general.h"
#include "common/systembeep.h"
#include "lending/verleihmanager.h"
#include "media/audioanalyser.h"
#include "media/audiotagwriter.h"
#include "media/autoaddingrun.h"
#include "media/frmanimationautoadding.h"
#include "media/mediainfosource.h"
#include "media/playerlayer.h"
#include "media/playerwizzard.h"
#include "media/unreadfiles.h"
#include "platform/appfolders.h"
#include "platform/boundedread.h"
#include "platform/stoppoint.h"
#include "settings/user.h"
#include "views/audio/ctlaudio.h"
#include "views/audio/viewautoaddtarget.h"

#include "app/windows/progresswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QTableView>
#include <QTimer>

#include <sqlite3.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

using Answer = MessageService::Answer;

namespace {

// Path of a file in the test data. The macro has to expand to a string literal, since it is joined
// with "/media/" at compile time. Nothing is checked here: a missing file shows up when a later
// copy or open fails.
QString fixtureFile(const QString &name)
{
    return QStringLiteral(TAVLIN_TEST_DATA "/media/") + name;
}

// Counts transactions through the pointer given to sqlite3_commit_hook(). The counter is a local
// of the test, so the hook has to be taken off the connection before that test returns.
int commitHook(void *counter)
{
    ++*static_cast<int *>(counter);
    // SQLite asks the hook just before a commit takes effect: 0 lets it go on, any other value
    // turns it into a rollback. This hook must only watch, so it stays at 0; the test of the
    // refused commit installs one that returns 1.
    return 0;
}

// Counts updates of audio entries.
void rowUpdateHook(void *counter, int operation, const char *, const char *table, sqlite3_int64)
{
    // SQLite reports inserts and deletes, and rows of other tables, through the same hook. Only
    // updates of the audio table count here, so the insert that creates a new entry adds nothing
    // and a single save of that entry gives exactly 1.
    if (operation == SQLITE_UPDATE && qstrcmp(table, "tblAudioMain") == 0)
        ++*static_cast<int *>(counter);
}

} // namespace

// Reports the drives a test puts into the list instead of those of the machine. An empty list
// means that no player is connected; an entry carries the path, the label and the free space the
// copy run has to respect.
class PlayerVolumes : public VolumeService
{
public:
    QList<PlayerVolume> volumes() const override { return list; }
    QList<PlayerVolume> list;
};

// The audio view with the files behind its entries: file details into an
// entry, tags written back, playlists, cover links, preview covers, the
// batch update, the search entry points.
class tst_AudioFiles : public QObject
{
    Q_OBJECT

private:
    // Holds the catalogue, the temporary folder and the recorded messages. It is declared before
    // the view, so that the view, which works on that catalogue, is destroyed first even without
    // cleanup().
    std::unique_ptr<AudioFixture> fixture;
    // Null until open() is called. Tests attach files and set user options first, because the view
    // reads its rows when it is opened.
    std::unique_ptr<ctlAudio> view;
    // Handed to DriveProbe by address, without ownership. It lives as long as the test object, and
    // cleanup() takes the address out again before that ends.
    FixedDiskProbe probe;
    // The criteria the view sent with its tree selections, in order. init() empties the list, so a
    // test sees its own selections; the batch tests use it to tell whether a run touched the tree.
    QStringList treeFilters;

    void open()
    {
        // Creates the view and plays the part of its host window. It needs the fixture, the user
        // object and the probe from init(). A failing check in here returns from open() alone: the
        // calling test is marked as failed but runs on.
        view.reset(new ctlAudio);
        view->resize(900, 700);
        // Both connections are made before Init(), so a selection signalled while the view loads
        // its rows is answered as well. Choosing a main category lifts the filter, which shows the
        // whole record set again.
        connect(view.get(), &CategoryView::SelectMainCategory, this, [this] {
            ErrPair e;
            view->recordSet()->setFilter(QString(), e);
        });
        // The host's answer to a tree selection: the node's criteria filter
        // the grid.
        connect(view.get(), &CategoryView::SelectSpecialTreeNode, this,
                [this](QString &, QString &filter) {
                    // The filter is noted before it is applied, so a criterion the record set
                    // refuses is still in the list when the check below fails.
                    treeFilters << filter;
                    ErrPair e;
                    // After the filter the row numbers are new, so the first entry is selected
                    // afresh. Entries start at row 1, which is also why Rows() comes out one
                    // higher than the number of entries in the tests below.
                    QVERIFY2(view->recordSet()->setFilter(filter, e), qPrintable(e.strErrDescr));
                    view->SelSpezificRow(1);
                });
        ErrPair err;
        QVERIFY2(view->Init(QStringLiteral("SELECT ID, Songtitel, Interpret, Album FROM AudioMain "
                                           "ORDER BY ID"),
                            err),
                 qPrintable(err.strErrDescr));
    }

    // The current row and the selected rows are two things. A test can make entry 2 current,
    // select 1, 3 and 4 for a run, and then expect 2 to be current again when the run is over.
    void selectRowOf(const QString &id) { ViewRows::selectRowOf(*view, id); }

    // One file read for the current entry, dropped on the path field or
    // chosen to read file details; the messages shown before are cleared.
    void readForCurrentEntry(const QString &path, bool dropped)
    {
        // The path is captured by value because the dialog hook stays installed after this helper
        // returns; cleanup() removes it. The hook ignores the title, filter and folder it is given
        // and answers as if the user had picked this file.
        ctlAudio::setFileDialog(
            [path](bool, const QString &, const QString &, const QString &) { return path; });
        // Cleared right before the read, so that the tests can demand exactly one message and know
        // that it belongs to this file.
        fixture->messages->shown.clear();
        if (dropped)
            view->txtDateiPfad_OLEDragDrop({path});
        else
            view->OpenFile2Add();
    }

    void selectRows(const QStringList &ids) { ViewRows::selectRows(*view, ids); }

    QString copyFixture(const QString &name)
    {
        // The copy keeps the name of the original, because tests compare that name with the
        // entry's file name. A second copy of the same name replaces the first; QFile::copy() does
        // not overwrite, so the old one is removed beforehand.
        const QString path = fixture->dir.filePath(name);
        QFile::remove(path);
        // An empty path stands for failure. The callers mostly pass it on, and the test then fails
        // where the file is read.
        if (!QFile::copy(fixtureFile(name), path))
            return QString();
        // QFile::copy() carries the permissions over, and the test data may be read-only. Without
        // write permission the tag tests could not change the copy.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // A tag of the file as ffprobe reads it (format or stream tags, the
    // name without regard to case).
    static QString probeTag(const QString &path, const QString &name)
    {
        // The tag is read by another program than the one that wrote it, so an error shared by the
        // view's reader and writer cannot hide. A missing ffprobe, a timeout or output that is no
        // JSON leads to an empty object and so to an empty string.
        QProcess p;
        p.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-show_entries"),
                 QStringLiteral("format_tags:stream_tags"), QStringLiteral("-of"),
                 QStringLiteral("json"), path});
        p.waitForFinished(30000);
        const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        // The tags of the container come first, then those of its streams, and the first hit wins.
        // Both are needed because ffprobe reports the tags of some formats, Ogg among them, on the
        // stream and not on the format.
        QList<QJsonObject> sources{root.value(QStringLiteral("format")).toObject()};
        for (const QJsonValue &stream : root.value(QStringLiteral("streams")).toArray())
            sources << stream.toObject();
        for (const QJsonObject &source : sources) {
            const QJsonObject tags = source.value(QStringLiteral("tags")).toObject();
            for (auto it = tags.begin(); it != tags.end(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    return it.value().toString();
        }
        return QString();
    }
    static QString probeTitle(const QString &path)
    {
        return probeTag(path, QStringLiteral("title"));
    }
    static QString probeAlbum(const QString &path)
    {
        return probeTag(path, QStringLiteral("album"));
    }

    static QByteArray digest(const QString &path)
    {
        // Compares a file's bytes before and after a run without keeping them. A file that cannot
        // be opened gives an empty array, which differs from the digest of an empty file.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }

    // Two MP3 files, the second a copy of the first, for entries 1 and 4;
    // empty when the copy fails.
    QStringList attachTwoMp3s()
    {
        // The second file has the same tag as the first, "Second Title", so a title read later
        // from one of them shows whether the entry's own values were written. Entry 1 gives
        // "Dancing Queen" and entry 4 "Help!".
        const QString first = copyFixture(QStringLiteral("mp3_id3v23.mp3"));
        const QString second = fixture->dir.filePath(QStringLiteral("second.mp3"));
        if (!QFile::copy(first, second))
            return {};
        QFile::setPermissions(second, QFile::ReadOwner | QFile::WriteOwner);
        attachFile(QStringLiteral("1"), first, QStringLiteral("MP3"));
        attachFile(QStringLiteral("4"), second, QStringLiteral("MP3"));
        return {first, second};
    }

    // The copies of songs left in the fixture's folder (".<name>.<mark>.mp3").
    QStringList copiesLeft() const
    {
        // The names start with a dot, so they are hidden on Linux and need QDir::Hidden to be
        // listed. An empty list after a run means that the copies were either moved into place or
        // deleted.
        return QDir(fixture->dir.path())
            .entryList({QStringLiteral(".*.mp3")}, QDir::Files | QDir::Hidden | QDir::System);
    }

    // attachTwoMp3s(), and a third MP3 for entry 2, last in the list.
    QStringList attachThreeMp3s()
    {
        // The order of the result is not the order of the entries: index 0 belongs to entry 1,
        // index 1 to entry 4 and index 2 to entry 2. A check of files.at(1) therefore expects
        // "Help!", not "Yesterday".
        QStringList files = attachTwoMp3s();
        const QString third = fixture->dir.filePath(QStringLiteral("third.mp3"));
        // The size is tested first, so files.first() is not called on the empty list a failed
        // attachTwoMp3s() returns.
        if (files.size() != 2 || !QFile::copy(files.first(), third))
            return {};
        QFile::setPermissions(third, QFile::ReadOwner | QFile::WriteOwner);
        attachFile(QStringLiteral("2"), third, QStringLiteral("MP3"));
        return files << third;
    }

    // Gives the entry a file on the fixed disk with the medium of that name.
    void attachFile(const QString &id, const QString &path, const QString &medium)
    {
        // Medium and source are looked up by name, and an unknown name would leave a null key. The
        // path is put between quotes as it is, so it must hold no single quote. The three-argument
        // arg() replaces the marks in one pass, so a percent sign in the path is not taken for a
        // mark.
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {QStringLiteral("UPDATE tblAudioMain SET Dateipfad = '%1', nMedium = (SELECT ID FROM "
                            "tblMedium WHERE Medium = '%2'), nQuelle = (SELECT ID FROM tblQuelle "
                            "WHERE Quelle = 'Festplatte') WHERE ID = %3")
                 .arg(path, medium, id)}));
    }

private Q_SLOTS:
    // Runs before each test function and before each row of its data. The view is not created
    // here, since many tests have to change rows or options before it loads.
    void init()
    {
        // The catalogue comes first: g_objUser and the view work on top of it.
        fixture.reset(new AudioFixture);
        QVERIFY(fixture->seed());
        // An empty handler keeps the tests silent; cleanup() gives the handler back its default.
        setSystemBeepHandler([] {});
        DriveProbe::setInstance(&probe);
        g_objUser.reset(new User);
        // Options the tests rely on are set explicitly. Automatic CD numbers are switched off so
        // that CDNr changes only when a test asks for it, as the batch test does.
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setAutoCreateCDNumbersFromBlocks(false);
        treeFilters.clear();
    }
    void cleanup()
    {
        // The view goes first because it still uses the user object, the catalogue and the probe.
        // The fixture follows, and only then is the probe's address withdrawn.
        view.reset();
        g_objUser.reset();
        fixture.reset();
        DriveProbe::setInstance(nullptr);
        setSystemBeepHandler({});
        // These hooks are static and outlive a test. Their lambdas often capture locals by
        // reference, so one left installed would reach into a stack frame that is gone.
        ctlAudio::setFileDialog({});
        ctlAudio::setBatchWizard({});
        ctlAudio::setLendingDialogs({}, {});
        PlayerLayer::setLauncher({});
        PlayerLayer::setUrlOpener({});
        PlayerWizzard::setVolumeService(nullptr);
    }

    // A row states what the player has (connected, free bytes), how the entries differ, and the
    // message and files expected. The message is the count copied, followed by a second paragraph
    // when files could not be taken.
    void copiesSelectedRowsToAPlayer_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<bool>("fourthFromCD");
        QTest::addColumn<bool>("secondAlreadyThere");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("onPlayer");
        const QString copied = QStringLiteral("Es wurden insgesamt %1 Dateien auf den gewählten "
                                              "Player übertragen.");
        const QString notCopied = QStringLiteral(
            "\n\n%1 Dateien konnten nicht übertragen werden, da deren Format entweder nicht vom "
            "Player unterstützt wurde, oder die Dateien nicht mehr verfügbar waren.");
        // Four rows are selected, and the fourth has its source on a CD-ROM: three are copied and
        // one is reported as not copied.
        QTest::newRow("one row from a CD-ROM")
            << true << qint64(100000) << true << false << copied.arg(3) + notCopied.arg(1)
            << QStringList{"1.mp3", "2.mp3", "3.mp3"};
        // The files have 100, 100, 5000 and 100 bytes. After two copies 800 of the 1000 bytes are
        // left, the third does not fit and the run ends there. The fourth would fit but is not
        // tried, and the message has no paragraph about files left out.
        QTest::newRow("full at the third row") << true << qint64(1000) << false << false
                                               << copied.arg(2) << QStringList{"1.mp3", "2.mp3"};
        QTest::newRow("player not connected")
            << false << qint64(100000) << false << false << copied.arg(0) << QStringList{};
        // The file already there counts as copied, hence 4, and the test reads it back to see that
        // the old content is gone.
        QTest::newRow("a file already on the player is replaced")
            << true << qint64(100000) << false << true << copied.arg(4)
            << QStringList{"1.mp3", "2.mp3", "3.mp3", "4.mp3"};
    }

    void copiesSelectedRowsToAPlayer()
    {
        QFETCH(bool, connected);
        QFETCH(qint64, free);
        QFETCH(bool, fourthFromCD);
        QFETCH(bool, secondAlreadyThere);
        QFETCH(QString, summary);
        QFETCH(QStringList, onPlayer);

        const QString player = fixture->dir.filePath(QStringLiteral("player"));
        QDir().mkpath(player);
        // Shared, because the service and this test both hold it; the list may therefore be filled
        // in before the service is set, or stay empty for a player that is not connected.
        auto volumes = std::make_shared<PlayerVolumes>();
        if (connected)
            volumes->list = {{player, QStringLiteral("CLIP"), true, free}};
        PlayerWizzard::setVolumeService(volumes);
        PlayerWizzard w;
        // The player settings are one global record. Emptying it first keeps values of an earlier
        // test row out of the player saved here.
        w.CleanUpGlobalUDT();
        // The volume name is the path followed by the label in brackets, matching the path and
        // "CLIP" in the list of volumes above.
        udtPlayerSettings.strVolumeName = player + QStringLiteral(" (CLIP)");
        udtPlayerSettings.strPlayerName = QStringLiteral("Clip");
        // The supported formats are stored as keys of the medium table, not as names, so the key
        // of MP3 is looked up. The entries below are attached as MP3 and so pass the format check.
        udtPlayerSettings.strSupportedFormats =
            CommonFixture::rows(g_conMainDB,
                                QStringLiteral("SELECT ID FROM tblMedium WHERE Medium = 'MP3'"))
                .first();
        ErrPair err;
        QVERIFY(w.SaveSetting(err));
        // The key exists only after SaveSetting() has stored the record; CopyFiles2Player() is
        // told by it which player is meant.
        const qint32 id = udtPlayerSettings.intID;

        // Four entries with files on the fixed disk; the third is large.
        for (int i = 1; i <= 4; ++i) {
            const QString file = fixture->dir.filePath(QStringLiteral("%1.mp3").arg(i));
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The third file is the large one, 5000 bytes against 100. With 1000 bytes free it is
            // the one at which the run has to stop.
            out.write(QByteArray(i == 3 ? 5000 : 100, 'x'));
            out.close();
            // Attached before open(), so the view loads the rows with their paths.
            attachFile(QString::number(i), file, QStringLiteral("MP3"));
        }
        if (fourthFromCD)
            QVERIFY(CommonFixture::exec(
                g_conMainDB, {QStringLiteral("UPDATE tblAudioMain SET nQuelle = (SELECT ID FROM "
                                             "tblQuelle WHERE Quelle = 'CD-ROM') WHERE ID = 4")}));
        if (secondAlreadyThere) {
            QFile there(player + QStringLiteral("/2.mp3"));
            QVERIFY(there.open(QIODevice::WriteOnly));
            there.write("old");
        }
        open();
        // The submenu lists the player.
        view->LoadPortablePlayerMenueList();
        QStringList entries;
        // Separators have an empty text and are skipped; what remains is the saved player by its
        // name, then the entry that configures players.
        for (QAction *a : view->copyToPlayerMenu()->actions())
            if (!a->isSeparator())
                entries << a->text();
        QCOMPARE(entries, (QStringList{"Clip", "Player konfigurieren"}));

        selectRows({"1", "2", "3", "4"});
        view->CopyFiles2Player(id);
        QVERIFY(!fixture->messages->shown.isEmpty());
        QCOMPARE(fixture->messages->shown.last().text, summary);
        // Hidden files are listed too, so a temporary copy left behind on the player would make
        // the comparison fail. The names are sorted because the expected list is in name order.
        QStringList files = QDir(player).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QCOMPARE(files, onPlayer);
        if (secondAlreadyThere) {
            QFile there(player + QStringLiteral("/2.mp3"));
            QVERIFY(there.open(QIODevice::ReadOnly));
            // The 100 bytes of the new file, nothing of the three bytes "old" that were there.
            QCOMPARE(there.readAll(), QByteArray(100, 'x'));
        }
    }

    // The three formats carry their tags in different ways but share artist and album, which the
    // test checks as constants. A track of 0 stands for none, since the query turns a null SongNr
    // into 0.
    void fileDetailsIntoANewEntry_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("medium");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("frequency");
        QTest::newRow("mp3") << "mp3_id3v23.mp3"
                             << "MP3"
                             << "MP3"
                             << "Second Title"
                             << "Rock"
                             << "1999" << 3 << "48000";
        QTest::newRow("flac") << "flac_tags.flac"
                              << "FLAC"
                              << "FLAC"
                              << "Flac Title"
                              << "Blues"
                              << "1985" << 7 << "44100";
        // Genre "(17)": the lookup row of key 18; no track number. The codec
        // list knows Ogg Vorbis by its short name only.
        QTest::newRow("ogg, numeric genre") << "ogg_tags.ogg"
                                            << "OGG"
                                            << "OGG"
                                            << "Ogg Title"
                                            << "Rock"
                                            << "2021" << 0 << "44100";
    }
    void fileDetailsIntoANewEntry()
    {
        QFETCH(QString, file);
        QFETCH(QString, medium);
        QFETCH(QString, codec);
        QFETCH(QString, title);
        QFETCH(QString, genre);
        QFETCH(QString, year);
        QFETCH(int, track);
        QFETCH(QString, frequency);
        open();
        const QString path = copyFixture(file);
        ErrPair err;
        // The flag set to true asks for a new entry; with false the details go into the current
        // one. The call leaves the new entry current and its fields changed but unsaved, so the
        // panel is checked first and the row after SaveChanges().
        QVERIFY2(view->GetANDSetFileInfos(path, true, err), qPrintable(err.strErrDescr));
        const QString id = view->currentID();
        // The seeded entries have the keys 1 to 4, so a higher key proves that a row was added and
        // none was reused.
        QVERIFY(id.toInt() > 4);
        QVERIFY(view->dataChanged());
        QCOMPARE(view->txtDateiName->text(), file);
        QCOMPARE(view->txtDateiPfad->text(), path);
        view->SaveChanges();
        // The lookups are joined back to their texts, so a wrong key in any of these columns shows
        // as a wrong word. The length is reduced to "> 0", since the formats measure the same
        // sound slightly differently.
        const QString row = fixture->cell(
            QStringLiteral(
                "SELECT m.Dateiname, m.Dateipfad, m.Dateigrösse, m.Liedtitel, i.Interpret, "
                "a.Album, g.AudioGenre, j.Jahr, IFNULL(m.SongNr, 0), md.Medium, q.Quelle, "
                "IFNULL(c.Codec, 'NULL'), f.Frequenz, m.Liedlänge > 0, m.Kanäle FROM tblAudioMain "
                "m "
                "LEFT JOIN tblInterpret i ON i.ID = m.nInterpret LEFT JOIN tblAlbum a ON a.ID = "
                "m.nAlbum LEFT JOIN tblAudioGenre g ON g.ID = m.nGenre LEFT JOIN tblJahr j ON j.ID "
                "= "
                "m.nJahr LEFT JOIN tblMedium md ON md.ID = m.nMedium LEFT JOIN tblQuelle q ON q.ID "
                "= "
                "m.nQuelle LEFT JOIN tblAudioCodec c ON c.ID = m.nCodec LEFT JOIN tblFrequenz f ON "
                "f.ID = m.nFrequenz WHERE m.ID = %1")
                .arg(id));
        const QStringList v = row.split(QLatin1Char('|'));
        // cell() puts the columns together with a bar. Fifteen parts mean that none is missing and
        // no value holds a bar itself, so the positions below are right.
        QCOMPARE(v.size(), 15);
        QCOMPARE(v.at(0), file);
        QCOMPARE(v.at(1), path);
        // The size is stored in whole kilobytes, rounded and not cut: a file of 2,560 bytes is 2.5
        // and is stored as 3.
        QCOMPARE(v.at(2).toInt(), int(qRound(QFileInfo(path).size() / 1024.0)));
        QCOMPARE(v.at(3), title);
        QCOMPARE(v.at(4), QStringLiteral("Fixture Artist"));
        QCOMPARE(v.at(5), QStringLiteral("Fixture Album"));
        QCOMPARE(v.at(6), genre);
        QCOMPARE(v.at(7), year);
        QCOMPARE(v.at(8).toInt(), track);
        QCOMPARE(v.at(9), medium);
        // The file lies in the fixture's folder, which the fixed-disk probe reports as a hard
        // disk; the source is derived from that.
        QCOMPARE(v.at(10), QStringLiteral("Festplatte"));
        QCOMPARE(v.at(11), codec);
        QCOMPARE(v.at(12), frequency);
        QCOMPARE(v.at(13), QStringLiteral("1"));
        QCOMPARE(v.at(14), QStringLiteral("2"));
    }

    void unreadableFileIsAFailure_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("empty") << "damaged_empty.mp3";
        QTest::newRow("random bytes") << "damaged_random.mp3";
        QTest::newRow("no audio stream") << "damaged_noaudio.m4a";
        QTest::newRow("cut in its headers") << "damaged_truncated.flac";
    }
    void unreadableFileIsAFailure()
    {
        // Neither a new entry of empty values nor a changed current one.
        QFETCH(QString, file);
        open();
        const QString count = QStringLiteral("SELECT COUNT(*) FROM tblAudioMain");
        // Taken after open(), so rows the view might add while loading would not be mistaken for
        // entries of the damaged file.
        const QString before = fixture->cell(count);
        const QString path = copyFixture(file);
        ErrPair err;
        QVERIFY(!view->GetANDSetFileInfos(path, true, err));
        // The error has to carry its number, the path and the place in the code. This full text is
        // for the log; the next test checks that the user is shown the reason without the place.
        QCOMPARE(err.lngErrNo, 321);
        QVERIFY(err.strErrDescr.contains(path));
        QVERIFY(err.strErrDescr.endsWith(
            QStringLiteral("(Modul ctlAudio - Function GetANDSetFileInfos)")));
        QCOMPARE(fixture->cell(count), before);
        // One more than the number of entries, as rows are numbered from 1. A row added for the
        // new entry and not taken back would show here even if the table is right.
        QCOMPARE(view->Rows(), before.toInt() + 1);

        selectRowOf(QStringLiteral("2"));
        // The second half asks for the current entry instead. On failure its fields must be
        // untouched, as a later row change would save whatever had been put into them.
        QVERIFY(!view->GetANDSetFileInfos(path, false, err));
        QVERIFY(!view->dataChanged());
        QVERIFY(view->txtDateiName->text() != file);
        QVERIFY(fixture->lastLogText().contains(path));
    }

    // A file given for the current entry that cannot be read leaves the
    // entry as it was and is named in a message with the reason the log
    // records, whichever way it came.
    void unreadableFileForTheCurrentEntryIsTold_data()
    {
        // Two ways in, dropped on the path field or chosen in the dialog, share one helper. Each
        // is tried with two kinds of damage, so neither can skip the message.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("random bytes dropped on the path field") << "damaged_random.mp3" << true;
        QTest::newRow("no audio stream dropped on the path field") << "damaged_noaudio.m4a" << true;
        QTest::newRow("empty file chosen to read file details") << "damaged_empty.mp3" << false;
        QTest::newRow("cut in its headers chosen to read file details")
            << "damaged_truncated.flac" << false;
    }
    void unreadableFileForTheCurrentEntryIsTold()
    {
        QFETCH(QString, file);
        QFETCH(bool, dropped);
        open();
        selectRowOf(QStringLiteral("2"));
        const QString row = QStringLiteral("SELECT IFNULL(Dateiname, '') || '|' || "
                                           "IFNULL(Dateipfad, '') || '|' || Liedtitel FROM "
                                           "tblAudioMain WHERE ID = 2");
        // Name, path and title in one string, compared before and after. The IFNULL calls are
        // needed because joining a null with || would make the whole string null.
        const QString before = fixture->cell(row);
        const QString path = copyFixture(file);
        readForCurrentEntry(path, dropped);
        QCOMPARE(fixture->messages->shown.size(), 1);
        const auto &shown = fixture->messages->shown.first();
        QVERIFY2(shown.text.startsWith(QStringLiteral("Die Datei konnte nicht eingelesen werden; "
                                                      "der Eintrag bleibt unverändert:")),
                 qPrintable(shown.text));
        // The path is followed by a blank line and then the reason, and the text ends with that
        // reason. So no place in the code, which the error text carries at its end, can have
        // slipped in.
        QVERIFY(shown.text.contains(path + QStringLiteral("\n\n")));
        QVERIFY2(
            shown.text.endsWith(QStringLiteral("Die Datei enthält keine lesbaren Audiodaten.")),
            qPrintable(shown.text));
        QVERIFY(fixture->lastLogText().contains(QStringLiteral("keine lesbaren Audiodaten")));
        QCOMPARE(shown.icon, MessageService::Icon::Warning);
        QVERIFY(!view->dataChanged());
        // Entry 2 is seeded without a path. An empty field here means that even the path of the
        // refused file was not left behind in the panel.
        QCOMPARE(view->txtDateiPfad->text(), QString());
        QCOMPARE(fixture->cell(row), before);
    }

    // A file that ends the reading helper (what TagLib builds of its tag is
    // over the helper's memory), read for the current entry by either road: the entry stays
    // as it was and the message says why the file was not read.
    void fileOverTheHelpersLimitsForTheCurrentEntryIsTold_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("dropped on the path field") << true;
        QTest::newRow("chosen to read file details") << false;
    }
    void fileOverTheHelpersLimitsForTheCurrentEntryIsTold()
    {
        QFETCH(bool, dropped);
        open();
        selectRowOf(QStringLiteral("2"));
        const QString row = QStringLiteral("SELECT IFNULL(Dateiname, '') || '|' || "
                                           "IFNULL(Dateipfad, '') || '|' || Liedtitel FROM "
                                           "tblAudioMain WHERE ID = 2");
        const QString before = fixture->cell(row);
        // Four megabytes of NUL bytes in an APE item: over a gigabyte of
        // strings in TagLib.
        const QString path = fixture->dir.filePath(QStringLiteral("nul.mp3"));
        // The file is a playable MP3 plus the oversized item. It is a few megabytes on disk, so
        // its size alone gives no reason to refuse it; what it costs shows only while the tag is
        // read.
        QVERIFY(HostileAudio::writeMp3WithNulApeItem(
            path, fixtureFile(QStringLiteral("mp3_id3v1.mp3")), 4 * 1000 * 1000));
        readForCurrentEntry(path, dropped);
        QCOMPARE(fixture->messages->shown.size(), 1);
        const auto &shown = fixture->messages->shown.first();
        QVERIFY2(shown.text.startsWith(QStringLiteral("Die Datei konnte nicht eingelesen werden")),
                 qPrintable(shown.text));
        QVERIFY2(shown.text.contains(path), qPrintable(shown.text));
        // The reason: over the memory, or, on a busy machine, over the time.
        QVERIFY2(
            shown.text.contains(QStringLiteral("\n\nDie Datei wurde nicht gelesen: das Lesen ")),
            qPrintable(shown.text));
        QCOMPARE(shown.icon, MessageService::Icon::Warning);
        // The helper process takes the damage. The view has to come out of it with its entry
        // unchanged and nothing waiting to be saved.
        QVERIFY(!view->dataChanged());
        QCOMPARE(fixture->cell(row), before);
    }

    // "Open the file's folder" with no program that takes it: the user is
    // told, as on every road that hands something to the desktop.
    void folderNobodyOpensIsTold()
    {
        open();
        selectRowOf(QStringLiteral("2"));
        const QString path = copyFixture(QStringLiteral("mp3_id3v23.mp3"));
        // The menu function works on the entry's path, so the current entry is given an existing
        // file first. The messages are cleared after this, not before.
        view->txtDateiPfad_OLEDragDrop({path});
        // Returning false is how the opener says that no program took the address; true would
        // count as opened.
        PlayerLayer::setUrlOpener([](const QUrl &) { return false; });
        fixture->messages->shown.clear();
        view->mnuAudioFileFunctionsNav2Folder->trigger();
        PlayerLayer::setUrlOpener({});
        QCOMPARE(fixture->messages->shown.size(), 1);
        QVERIFY2(fixture->messages->shown.first().text.startsWith(
                     QStringLiteral("Es wurde kein Programm gefunden")),
                 qPrintable(fixture->messages->shown.first().text));
        // The message names the folder, not the file, as it is the folder that was to be opened.
        QVERIFY(fixture->messages->shown.first().text.contains(QFileInfo(path).absolutePath()));
    }

    // The automatic adding over many files: each lookup table is read once
    // and the files' values matched against it case-blind in memory, not
    // searched per entry, the row with the lowest key winning among texts
    // equal but for letter case; no new entry is read back from the
    // catalogue (the panel shows what the file gave); the grid gets every
    // new row.
    void autoAddingReadsLookupsOnceAndNoEntryBack()
    {
        // The files name "Fixture Artist" and "Fixture Album". Row 906 matches the artist exactly,
        // yet 905 must win as the lower key. For the album 904 is inserted and deleted again, so
        // 905 is the lowest one still there.
        QVERIFY(CommonFixture::exec(
            g_conMainDB, {"INSERT INTO tblInterpret (ID, Interpret) VALUES (905, 'FIXTURE ARTIST')",
                          "INSERT INTO tblInterpret (ID, Interpret) VALUES (906, 'Fixture Artist')",
                          "INSERT INTO tblAlbum (ID, Album) VALUES (904, 'FIXTURE Album')",
                          "INSERT INTO tblAlbum (ID, Album) VALUES (905, 'fixture album')",
                          "DELETE FROM tblAlbum WHERE ID = 904"}));
        open();
        const QString folder = fixture->dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList sources{"mp3_id3v23.mp3", "flac_tags.flac", "ogg_tags.ogg"};
        // Three files taken three times; the number in front makes the names unique and fixes the
        // order 0 to 8 in which the folder is read.
        for (int i = 0; i < 9; ++i) {
            const QString source = sources.at(i % 3);
            QVERIFY(
                QFile::copy(fixtureFile(source), folder + QStringLiteral("/%1_").arg(i) + source));
        }
        QStringList statements;
        // Runs the adding over the folder and hands back, besides the summary, the SQL statements
        // it caused. The checks further down look at those statements, not just at the result.
        const AutoAddSummary summary = AutoAddingTrace::run(view.get(), 3, folder, statements);

        QCOMPARE(summary.added, 9);
        // Nine entries with both keys at 905 prove that the case-blind match found the existing
        // rows. The count of five artists below proves that no sixth was added for them.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE ID > 4 AND "
                                              "nInterpret = 905 AND nAlbum = 905")),
                 QStringLiteral("9"));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblInterpret")),
                 QStringLiteral("5"));
        // The files come in the order MP3, FLAC, Ogg, and their genres are Rock, Blues and Rock;
        // three rounds give this list. The inner query sorts first, as GROUP_CONCAT keeps the
        // order it is fed.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT GROUP_CONCAT(g.AudioGenre, ',') FROM "
                                              "(SELECT nGenre FROM tblAudioMain WHERE ID > 4 "
                                              "ORDER BY ID) m JOIN tblAudioGenre g ON g.ID = "
                                              "m.nGenre")),
                 QStringLiteral("Rock,Blues,Rock,Rock,Blues,Rock,Rock,Blues,Rock"));
        // Four seeded entries and nine new ones make 13, plus one. Row 13 is then the last and
        // must hold the newest key.
        QCOMPARE(view->Rows(), 14);
        QCOMPARE(view->rowID(13),
                 fixture->cell(QStringLiteral("SELECT MAX(ID) FROM tblAudioMain")));

        // Counts the statements that match a pattern. The two lookup reads are written out in full
        // with ^ and $, so a slightly different query would not be counted and the expected 1
        // would fail.
        const auto count = [&statements](const QString &pattern) {
            const QRegularExpression re(pattern);
            return statements.filter(re).size();
        };
        // A comparison with a quoted text under this collation is a search for one value; a single
        // one would mean that an entry went back to the table.
        QCOMPARE(count(QStringLiteral("= '[^']*' COLLATE UNOCASE")), 0);
        QCOMPARE(count(QStringLiteral("^SELECT ID, Interpret FROM tblInterpret WHERE Interpret IS "
                                      "NOT NULL ORDER BY ID DESC$")),
                 1);
        QCOMPARE(count(QStringLiteral(
                     "^SELECT ID, Album FROM tblAlbum WHERE Album IS NOT NULL ORDER BY ID DESC$")),
                 1);
        // The new entries have the keys 5 to 13, which is what this alternation covers. Reading
        // one of the seeded four again is allowed.
        QCOMPARE(count(QStringLiteral("^SELECT tblAudioMain\\.\\*.* WHERE tblAudioMain\\.ID = "
                                      "([5-9]|1[0-3])$")),
                 0);
    }

    // A pipe named like a sound file in a scanned folder is never opened;
    // the list of files not read says what it is, in the installation's
    // language, and the other files are added.
    void pipeInAScannedFolderIsListedAsNoFile_data()
    {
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
        // The tables hold the translated texts; the second object switches the language for its
        // lifetime when the flag is set. Both have to live until the reasons have been compared.
        EnglishTables tables(QStringLiteral("media"));
        const SpeakEnglish language(tables, english);
        open();
        const QString folder = fixture->dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(folder));
        // The ordinary file sorts before the pipe, so an entry already exists when the pipe is met
        // and the run must keep it.
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("mp3_id3v23.mp3")),
                            folder + QStringLiteral("/a.mp3")));
        const QString pipe = folder + QStringLiteral("/b.mp3");
        // Opening a pipe for reading blocks until somebody writes. A reader that opened it would
        // hang the run, so the file must be told apart by its kind before it is opened;
        // readerFound() checks that below.
        const FifoFile fifo(pipe);
        QVERIFY(fifo.made());
        QString opened;
        // The list of unread files is passed to the desktop as an address. Catching it here gives
        // the test its path and keeps a text program from starting.
        PlayerLayer::setUrlOpener([&opened](const QUrl &url) {
            opened = url.toLocalFile();
            return true;
        });
        // Answers are used up in the order of the questions: first whether to go on after the
        // failure, then whether to show the list. Swapping them would mix up the two when one of
        // them is changed to No.
        fixture->messages->queueAnswer(Answer::Yes); // go on
        fixture->messages->queueAnswer(Answer::Yes); // show the list
        QStringList statements;
        const AutoAddSummary summary = AutoAddingTrace::run(view.get(), 3, folder, statements);

        QCOMPARE(summary.added, 1);
        QVERIFY(!fifo.readerFound());
        QVERIFY(!opened.isEmpty());
        QFile list(opened);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n"));
        list.close();
        QFile::remove(opened);
        const qsizetype at = lines.indexOf(pipe);
        QVERIFY2(at > 0, qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.value(at + 1), reason);
    }

    // A file the user may not read makes no entry, and the reason says so
    // in the installation's language.
    void fileTheUserMayNotReadIsToldSo_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("reason");
        QTest::newRow("German") << false << "Die Datei lässt sich nicht zum Lesen öffnen.";
        QTest::newRow("English") << true << "The file cannot be opened for reading.";
    }
    void fileTheUserMayNotReadIsToldSo()
    {
        QFETCH(bool, english);
        QFETCH(QString, reason);
        EnglishTables tables(QStringLiteral("views"));
        const SpeakEnglish language(tables, english);
        open();
        const QString count = QStringLiteral("SELECT COUNT(*) FROM tblAudioMain");
        const QString before = fixture->cell(count);
        const QString path = copyFixture(QStringLiteral("mp3_id3v23.mp3"));
        // Only write permission is left, so the file exists and has a size but cannot be opened
        // for reading.
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        ErrPair err;
        {
            // Root may read a file whatever its permissions say, so a test run as root would see
            // no failure. The inner block gives the rights back before the catalogue is queried
            // again.
            UnprivilegedScope user(QFileInfo(path).absolutePath());
            QVERIFY(user.ok());
            QVERIFY(!view->GetANDSetFileInfos(path, true, err));
        }
        // The error text also holds the place in the code; reasonText() reduces it to the sentence
        // meant for the user, and that is what is compared in both languages.
        QCOMPARE(UnreadFiles::reasonText(err.strErrDescr, path), reason);
        QCOMPARE(fixture->cell(count), before);
    }

    // The catalogue refuses the run's commit: the summary counts none of
    // the entries, the grid shows none of them, and a message says how
    // many were not stored.
    void autoAddingRefusedCommitLeavesNoEntryBehind()
    {
        open();
        const QString folder = fixture->dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(folder));
        for (const char *name : {"a.mp3", "b.mp3", "c.mp3"})
            QVERIFY(QFile::copy(fixtureFile(QStringLiteral("mp3_id3v23.mp3")),
                                folder + QLatin1Char('/') + QString::fromLatin1(name)));
        // Qt hands out the driver's handle as a QVariant whose data is a pointer to the sqlite3
        // pointer, hence the double star. The hook must go onto this very connection, since SQLite
        // keeps hooks per connection.
        sqlite3 *handle =
            *static_cast<sqlite3 **>(QSqlDatabase::database(g_conMainDB).driver()->handle().data());
        // Every commit is turned into a rollback.
        sqlite3_commit_hook(
            handle, [](void *) { return 1; }, nullptr);
        QStringList statements;
        fixture->messages->shown.clear();
        const AutoAddSummary summary = AutoAddingTrace::run(view.get(), 3, folder, statements);
        // Taken off before the checks, so that later commits on this connection go through again,
        // those of cleanup() included.
        sqlite3_commit_hook(handle, nullptr, nullptr);

        QCOMPARE(summary.added, 0);
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain")),
                 QStringLiteral("4"));
        // The four seeded entries plus one. The grid got rows for the three files during the run
        // and has to lose them when the commit is refused.
        QCOMPARE(view->Rows(), 5);
        QCOMPARE(fixture->messages->shown.size(), 1);
        QVERIFY2(fixture->messages->shown.first().text.contains(
                     QStringLiteral("Nicht gespeicherte Einträge: 3")),
                 qPrintable(fixture->messages->shown.first().text));
    }

    // A run whose files bring many new artists and albums reads, at its
    // end, only the rows each of those lists gained, never a whole list;
    // the combo boxes, once used, then hold every value in the order a full
    // load gives (umlauts sort by their bytes, after the plain letters).
    void autoAddingReadsNewLookupValuesOnceAtTheEnd()
    {
        open();
        const QString folder = fixture->dir.filePath(QStringLiteral("newvalues"));
        QVERIFY(QDir().mkpath(folder));
        // The lists mix upper and lower case with umlauts, so a value put in its place by another
        // rule than the full load's would end up at a different position.
        const QStringList artists{"Zappa", "Ärzte", "apfel", "Öde", "Beatles", "Mann"};
        const QStringList albums{"Zeit", "Übel", "Arrival", "Äpfel", "bunt", "Ost"};
        for (int i = 0; i < artists.size(); ++i) {
            const QString path = folder + QStringLiteral("/%1.mp3").arg(i);
            QVERIFY(QFile::copy(fixtureFile(QStringLiteral("mp3_id3v23.mp3")), path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            // TagLib takes a file name in the system's encoding, so the path is converted. The
            // FileRef closes the file at the end of each round, before the run reads it.
            TagLib::FileRef file(QFile::encodeName(path).constData());
            QVERIFY(!file.isNull() && file.tag());
            // The text is handed over as UTF-8 and marked as such; without the mark TagLib takes
            // the bytes for Latin-1 and "Ärzte" would become two wrong letters and the rest.
            file.tag()->setArtist(
                TagLib::String(artists.at(i).toStdString(), TagLib::String::UTF8));
            file.tag()->setAlbum(TagLib::String(albums.at(i).toStdString(), TagLib::String::UTF8));
            QVERIFY(file.save());
        }
        QStringList statements;
        const AutoAddSummary summary = AutoAddingTrace::run(view.get(), 3, folder, statements);
        QCOMPARE(summary.added, 6);
        // The same two checks for both lookup tables. The column and table names are filled into
        // the pattern, so %1 and %2 in the texts below are not SQL.
        for (const auto &[column, table] :
             {std::pair{"Interpret", "tblInterpret"}, std::pair{"Album", "tblAlbum"}}) {
            const auto count = [&](const char *pattern) {
                return statements
                    .filter(QRegularExpression(QString::fromLatin1(pattern).arg(
                        QLatin1String(column), QLatin1String(table))))
                    .size();
            };
            // No full load in list order, and one read of the rows above a key. The key limits the
            // read to what the run added, however long the list is.
            QCOMPARE(count("^SELECT ID, %1 FROM %2 ORDER BY %1$"), 0);
            QCOMPARE(count("^SELECT ID, %1, .* FROM %2 WHERE ID > "), 1);
        }

        // A list as "text=key" lines. Comparing both parts catches a value that is in the right
        // place but stands for the wrong row.
        const auto items = [](const QComboBox *combo) {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString();
            return texts;
        };
        for (const auto &[combo, sql, values] :
             {std::make_tuple(
                  view->cboInterpret,
                  QStringLiteral("SELECT ID, Interpret FROM tblInterpret ORDER BY Interpret"),
                  artists),
              std::make_tuple(view->cboAlbum,
                              QStringLiteral("SELECT ID, Album FROM tblAlbum ORDER BY Album"),
                              albums)}) {
            LookupList list;
            QComboBox fresh;
            ErrPair err;
            QVERIFY(LoadComboOrMenueData(list, false, sql, &fresh, nullptr, err));
            // The combo boxes are brought up to date when they are used, and getting the focus
            // counts as use. Without this event the comparison would look at a list that is
            // allowed to be old.
            QFocusEvent enter(QEvent::FocusIn);
            QApplication::sendEvent(combo, &enter);
            // The second box was filled from the table by a plain full load, so its order is the
            // yardstick. After that the new values are looked for by name, as two equally
            // incomplete lists would also match.
            QCOMPARE(items(combo), items(&fresh));
            for (const QString &value : values)
                QVERIFY2(combo->findText(value, Qt::MatchExactly) >= 0, qPrintable(value));
        }
    }

    // Files of ten hours and more, an audio book in one file: the automatic
    // adding stores the length each file has and ends without a question;
    // the panel shows it with all its hours. Beside them files whose audio
    // only the media-info library describes become entries with it.
    void autoAddingStoresLongAndOtherAudioAsRead()
    {
        open();
        const QString folder = fixture->dir.filePath(QStringLiteral("long"));
        QVERIFY(QDir().mkpath(folder));
        // 36005 seconds are 10 hours and 5 seconds, and 169023 are just under 47 hours. The
        // numbers in front of the names fix the order of the files and of the expected rows.
        QVERIFY(LongWav::write(folder + QStringLiteral("/1 recording.wav"), 36005));
        QVERIFY(LongWav::write(folder + QStringLiteral("/2 audio book.wav"), 169023));
        for (const char *name :
             {"mp4_ac3.m4a", "mp4_flac.m4a", "ogg_theora_vorbis.ogg", "wav_rf64.wav"})
            QVERIFY(QFile::copy(fixtureFile(QString::fromLatin1(name)),
                                folder + QStringLiteral("/3 ") + QString::fromLatin1(name)));
        // A damaged file whose header states 27 hours in 3 KB and whose rate
        // comes out below 0: neither is stored.
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("damaged_negative_rate.mpc")),
                            folder + QStringLiteral("/4 damaged.mpc")));
        // Cleared so that the check after the run means that it asked and reported nothing at all.
        fixture->messages->shown.clear();
        QStringList statements;
        const AutoAddSummary summary = AutoAddingTrace::run(view.get(), 3, folder, statements);
        // Two long files, four whose audio the other library describes, and the damaged one, which
        // still counts as added, not as failed.
        QCOMPARE(summary.added, 7);
        QCOMPARE(summary.failed, 0);
        QVERIFY2(fixture->messages->shown.isEmpty(),
                 qPrintable(fixture->messages->shown.value(0).text));
        // Each part reads name=length/frequency/channels, with a dash where the entry has no
        // frequency from the lookup table. The damaged file has length 0 although its header
        // claims 27 hours.
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT GROUP_CONCAT(Dateiname || '=' || Liedlänge || '/' || "
                     "IFNULL(Frequenz, '-') || '/' || Kanäle, ', ') FROM (SELECT m.Dateiname, "
                     "m.Liedlänge, f.Frequenz, m.Kanäle FROM tblAudioMain m LEFT JOIN "
                     "tblFrequenz f ON f.ID = m.nFrequenz WHERE m.ID > 4 ORDER BY m.Dateiname)")),
                 QStringLiteral("1 recording.wav=36005/-/1, 2 audio book.wav=169023/-/1, "
                                "3 mp4_ac3.m4a=2/48000/2, 3 mp4_flac.m4a=2/44100/1, "
                                "3 ogg_theora_vorbis.ogg=2/22050/1, 3 wav_rf64.wav=2/-/1, "
                                "4 damaged.mpc=0/44100/2"));
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT IFNULL(m.Liedlänge, '-') || '/' || IFNULL(r.Datenrate, '-') FROM "
                     "tblAudioMain m LEFT JOIN tblAudioDatenrate r ON r.ID = m.nBitDatenrate "
                     "WHERE m.Dateiname = '4 damaged.mpc'")),
                 QStringLiteral("0/-"));
        // The rate below 0 must not get into the lookup table either, where it would be offered
        // for other entries.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblAudioDatenrate WHERE "
                                              "Datenrate <= 0")),
                 QStringLiteral("0"));
        const QString book = fixture->cell(
            QStringLiteral("SELECT ID FROM tblAudioMain WHERE Dateiname = '2 audio book.wav'"));
        selectRowOf(book);
        // 169023 seconds are 46 hours (165,600), 57 minutes (3,420) and 3 seconds. A display that
        // wraps after a day would show 22:57:03.
        QCOMPARE(view->txtLänge->text(), QStringLiteral("46:57:03"));
        QCOMPARE(view->currentEntry().Liedlänge, 169023);
    }

    // A WAV of 200 channels (ffmpeg writes it from raw samples) is stored
    // with the channels and the rate the helper read, and the panel shows
    // them whole.
    void autoAddingStoresTheChannelsRead()
    {
        open();
        const QString folder = fixture->dir.filePath(QStringLiteral("channels"));
        QVERIFY(QDir().mkpath(folder));
        const QString raw = folder + QStringLiteral("/samples.raw");
        {
            // The block closes the file, which writes out what Qt still buffers, before ffmpeg
            // opens it.
            QFile f(raw);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte per sample and 200 channels: 32,000 bytes are 160 samples for each channel,
            // or 20 milliseconds at 8,000 per second.
            QVERIFY(f.write(QByteArray(32000, char(0x80))) == 32000);
        }
        const QString wav = folder + QStringLiteral("/200 channels.wav");
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                      QStringLiteral("u8"), QStringLiteral("-ar"), QStringLiteral("8000"),
                      QStringLiteral("-ac"), QStringLiteral("200"), QStringLiteral("-i"), raw,
                      QStringLiteral("-c:a"), QStringLiteral("pcm_u8"), wav});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        // Removed so that the folder holds the WAV alone and the count of added files is exactly
        // 1.
        QVERIFY(QFile::remove(raw));
        QStringList statements;
        const AutoAddSummary summary = AutoAddingTrace::run(view.get(), 3, folder, statements);
        QCOMPARE(summary.added, 1);
        // The rate follows from the format: 8,000 samples a second times 200 channels times 8 bits
        // are 12,800,000 bits, stored as 12800 kbit/s.
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT m.Kanäle || '/' || IFNULL(r.Datenrate, '-') FROM tblAudioMain m "
                     "LEFT JOIN tblAudioDatenrate r ON r.ID = m.nBitDatenrate "
                     "WHERE m.Dateiname = '200 channels.wav'")),
                 QStringLiteral("200/12800"));
        selectRowOf(fixture->cell(
            QStringLiteral("SELECT ID FROM tblAudioMain WHERE Dateiname = '200 channels.wav'")));
        QCOMPARE(view->txtKanäle->text(), QStringLiteral("200"));
    }

    // A raw AAC file on which the media library stalls (the helper is
    // made to) is read by the helper under its time limit: the run goes on
    // and lists the file as not read.
    void autoAddingListsARawAacOverTheReadersLimit()
    {
        open();
        const QString folder = fixture->dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(folder));
        // An ordinary file before and one after the stalling one: the first proves nothing on its
        // own, the last proves that the run got past the stall.
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("aac_adts.aac")),
                            folder + QStringLiteral("/1.aac")));
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("aac_adts.aac")),
                            folder + QStringLiteral("/3.aac")));
        // Between them (the folder is read in name order) an ID3v2 tag that
        // claims 256 MB, then a hole.
        const QString hostile = folder + QStringLiteral("/2.aac");
        QFile file(hostile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An ID3v2 header stores its size in four bytes of seven bits each. With all of them set
        // this is 2^28 - 1 = 268,435,455 bytes, while the file is made only 64 MB long.
        QVERIFY(file.write(QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10)) == 10);
        // Growing the file this way leaves a hole that reads as zeros, so on most file systems the
        // test hardly takes disk space.
        QVERIFY(file.resize(64LL * 1024 * 1024));
        file.close();
        // A helper started with a flag that makes it stall on this one path. The path has to match
        // the file's name in the folder exactly, so both come from the same variable.
        const auto helper = std::make_shared<MediaInfoHelper>(
            MediaInfoHelper::helperProgram(), QStringList{QStringLiteral("--stall-on"), hostile});
        MediaInfoHelper::setShared(helper);
        // The shared helper is static. The guard puts the default back on each way out, also when
        // a check in between returns early.
        const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });

        QStringList statements;
        const AutoAddSummary summary = AutoAddingTrace::run(view.get(), 3, folder, statements);
        QCOMPARE(summary.added, 2);
        QCOMPARE(summary.failed, 1);
        // Read from the path in the summary. It must name the file that stalled and must not name
        // the first one, which was read before.
        QFile list(summary.errorList);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QString listed = QString::fromUtf8(list.readAll());
        QVERIFY2(listed.contains(hostile), qPrintable(listed));
        QVERIFY(!listed.contains(folder + QStringLiteral("/1.aac")));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE "
                                              "Dateiname = '2.aac'")),
                 QStringLiteral("0"));
        // The helper was stopped at the limit and a new one read the last file.
        QCOMPARE(helper->starts(), 2);
    }

    // A folder of files that crash, stall or fill the memory of a tag
    // reader, then an ordinary MP3: the run ends; the file that overflows
    // TagLib's stack and the one whose tag fills its memory are listed as
    // not read, each with its reason; the box that claims 2^63-1 bytes is
    // read as TagLib reads it (it steps over the box); the MP3 becomes its
    // entry; and the program's memory stays where it was.
    void autoAddingListsHostileFilesAndReadsTheRest()
    {
        open();
        const QString folder = fixture->dir.filePath(QStringLiteral("hostile"));
        QVERIFY(QDir().mkpath(folder));
        const QString m4a = fixtureFile(QStringLiteral("mp4_aac_mono.m4a"));
        const QString endless = folder + QStringLiteral("/1 endless.m4a");
        const QString deep = folder + QStringLiteral("/2 deep.m4a");
        const QString nul = folder + QStringLiteral("/3 nul.mp3");
        // The three files are built from good ones, so it is the added part alone that makes them
        // hard to read. Their numbers keep the ordinary MP3 last, behind the trouble.
        QVERIFY(HostileAudio::writeAll(
            endless, HostileAudio::mp4With(m4a, HostileAudio::endlessBox(), true)));
        // 60,000 boxes inside one another: a reader that calls itself for each level runs out of
        // stack, which ends the process and cannot be caught there.
        QVERIFY(HostileAudio::writeAll(
            deep, HostileAudio::mp4With(m4a, HostileAudio::nestedUdta(60000), true)));
        QVERIFY(HostileAudio::writeMp3WithNulApeItem(
            nul, fixtureFile(QStringLiteral("mp3_id3v1.mp3")), 4 * 1000 * 1000));
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("mp3_id3v23.mp3")),
                            folder + QStringLiteral("/4.mp3")));

        QString opened;
        PlayerLayer::setUrlOpener([&opened](const QUrl &url) {
            opened = url.toLocalFile();
            return true;
        });
        fixture->messages->shown.clear();
        fixture->messages->queueAnswer(Answer::Yes); // go on after the first failure
        fixture->messages->queueAnswer(Answer::Yes); // show the list
        // Measured from here to the end of the run. Starting it after the files are built keeps
        // the megabytes used for building them out of the result.
        const PeakMemory::Growth growth;
        QVERIFY(growth.isValid());
        QStringList statements;
        const AutoAddSummary summary = AutoAddingTrace::run(view.get(), 3, folder, statements);
        const qint64 grownMiB = growth.mib();
        PlayerLayer::setUrlOpener({});
        // Added are the file with the endless box and the ordinary MP3; failed are the deep and
        // the NUL one. The file the desktop was asked to open must be the list named in the
        // summary.
        QCOMPARE(summary.added, 2);
        QCOMPARE(summary.failed, 2);
        QCOMPARE(opened, summary.errorList);
        QCOMPARE(fixture->cell(QStringLiteral("SELECT m.Liedtitel || '|' || c.Codec FROM "
                                              "tblAudioMain m JOIN tblAudioCodec c ON c.ID = "
                                              "m.nCodec WHERE m.Dateiname = '4.mp3'")),
                 QStringLiteral("Second Title|MP3"));
        QFile list(summary.errorList);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n"));
        // Each failed file takes two lines in the list, its path and below it the reason. Only the
        // start of the reason is compared, since crash, memory and time are worded differently.
        for (const QString &file : {deep, nul}) {
            QVERIFY2(lines.contains(file), qPrintable(lines.join(u'\n')));
            const QString reason = lines.value(lines.indexOf(file) + 1);
            QVERIFY2(reason.startsWith(QStringLiteral("    Die Datei wurde nicht gelesen")),
                     qPrintable(lines.join(u'\n')));
        }
        QVERIFY(!lines.contains(folder + QStringLiteral("/4.mp3")));
        QVERIFY(!lines.contains(endless));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE "
                                              "Dateiname = '1 endless.m4a'")),
                 QStringLiteral("1"));
        // The files cost the program nothing: what TagLib built of them
        // (gigabytes for the NUL item) filled the helper only.
        QVERIFY2(grownMiB < 64, qPrintable(QString::number(grownMiB)));
    }

    // With tag write-back on, the automatic adding writes nothing into the
    // files it reads, though the catalogue holds an artist and an album of
    // 2,050 characters as their first 100 and a title without its end
    // spaces; nor does the menu's write-back of those entries afterwards.
    void autoAddingWritesNothingBackIntoItsFiles()
    {
        const QString folder = fixture->dir.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(folder));
        QString artist;
        // The word with its blank has 9 characters: 227 of them make 2,043, which is still too
        // short, and the 228th makes 2,052. The cut brings this to exactly 2,050.
        while (artist.size() < 2050)
            artist += QStringLiteral("Künstler ");
        artist = artist.left(2050);
        const QStringList files{folder + QStringLiteral("/1 id3v2.mp3"),
                                folder + QStringLiteral("/2 ape.mp3")};
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("mp3_id3v23.mp3")), files.at(0)));
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("mp3_ape_id3v1.mp3")), files.at(1)));
        QList<QByteArray> before;
        for (const QString &path : files) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            const QByteArray name = QFile::encodeName(path);
            // Held by a pointer so that the file can be closed by hand before its digest is taken,
            // within the same round of the loop.
            auto mpeg = std::make_unique<TagLib::MPEG::File>(name.constData());
            // One file gets its values into the APE tag, the other into the ID3v2 tag, so both
            // kinds are read back later. The argument true creates the tag if the file has none.
            const bool ape = path.endsWith(QLatin1String("ape.mp3"));
            TagLib::Tag *tag = ape ? static_cast<TagLib::Tag *>(mpeg->APETag(true))
                                   : static_cast<TagLib::Tag *>(mpeg->ID3v2Tag(true));
            tag->setTitle(TagLib::String("Titel mit Leerzeichen   ", TagLib::String::UTF8));
            tag->setArtist(TagLib::String(artist.toStdString(), TagLib::String::UTF8));
            tag->setAlbum(TagLib::String(("Album " + artist).toStdString(), TagLib::String::UTF8));
            // Only the chosen kind of tag is written; StripNone leaves the others in the file, and
            // DoNotDuplicate keeps TagLib from copying values between ID3v1 and ID3v2.
            QVERIFY(mpeg->save(ape ? TagLib::MPEG::File::APE : TagLib::MPEG::File::ID3v2,
                               TagLib::File::StripNone, TagLib::ID3v2::v3,
                               TagLib::File::DoNotDuplicate));
            mpeg.reset(); // its bytes are all written once it is closed
            before << digest(path);
        }
        // Switched on before the view is opened. With it off, unchanged files would prove nothing
        // about the automatic adding.
        g_objUser->setAutoTagWrite(true);
        open();
        QStringList statements;
        const AutoAddSummary summary = AutoAddingTrace::run(view.get(), 3, folder, statements);
        QCOMPARE(summary.added, 2);
        QCOMPARE(summary.failed, 0);
        // The catalogue holds less than the file: 100 of the 2,050 characters, and the title
        // without its three blanks. These differences are just what must not be taken for an edit
        // and written back.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT LENGTH(i.Interpret) || '|' || "
                                              "m.Liedtitel FROM tblAudioMain m JOIN tblInterpret "
                                              "i ON i.ID = m.nInterpret WHERE m.Dateiname = "
                                              "'1 id3v2.mp3'")),
                 QStringLiteral("100|Titel mit Leerzeichen"));
        for (int i = 0; i < files.size(); ++i)
            QVERIFY2(digest(files.at(i)) == before.at(i), qPrintable(files.at(i)));
        QVERIFY(fixture->messages->shown.isEmpty());

        QStringList ids;
        for (const QString &path : files) {
            // The path is put into the query between quotes; the names chosen above hold none.
            ids << fixture->cell(
                QStringLiteral("SELECT ID FROM tblAudioMain WHERE Dateipfad = '%1'").arg(path));
            attachFile(ids.last(), path, QStringLiteral("MP3"));
        }
        selectRowOf(ids.first());
        selectRows(ids);
        // The second half asks for a write directly. The entries' values are what the catalogue
        // made of the files' own tags, so there is nothing to write and the digests have to stay
        // the same.
        view->mnuAudioTagWriteBack_Click();
        for (int i = 0; i < files.size(); ++i)
            QVERIFY2(digest(files.at(i)) == before.at(i), qPrintable(files.at(i)));
        QVERIFY(fixture->messages->shown.isEmpty());
    }

    void truncatedFileWithReadableHeaderIsAnEntry()
    {
        open();
        selectRowOf(QStringLiteral("2"));
        // Unlike the damaged files above, this one still has a readable tag and header; that its
        // sound breaks off does not make it a failure.
        const QString path = copyFixture(QStringLiteral("truncated_audio.mp3"));
        ErrPair err;
        // With false the details overwrite the current entry. The row is checked under key 2, so a
        // new entry made by mistake would be noticed.
        QVERIFY2(view->GetANDSetFileInfos(path, false, err), qPrintable(err.strErrDescr));
        view->SaveChanges();
        QCOMPARE(
            fixture->cell(QStringLiteral(
                "SELECT m.Dateiname || '|' || m.Liedtitel || '|' || md.Medium FROM tblAudioMain m "
                "LEFT JOIN tblMedium md ON md.ID = m.nMedium WHERE m.ID = 2")),
            QStringLiteral("truncated_audio.mp3|Second Title|MP3"));
    }

    void writeProtectedEntryIsLeftAlone()
    {
        open();
        ErrPair err;
        selectRowOf(QStringLiteral("3"));
        // Entry 3 is write-protected. The call reports success, as nothing went wrong, but the
        // panel keeps its values and has nothing to save.
        QVERIFY(
            view->GetANDSetFileInfos(copyFixture(QStringLiteral("flac_tags.flac")), false, err));
        QVERIFY(view->txtDateiName->text() != QLatin1String("flac_tags.flac"));
        QVERIFY(!view->dataChanged());
    }

    void droppedFolderBecomesEntries()
    {
        open();
        // One sound file on the top level, one in a subfolder and a text file: the subfolder has
        // to be searched and the text file passed over in silence.
        QDir(fixture->dir.path()).mkpath(QStringLiteral("drop/sub"));
        const QString folder = fixture->dir.filePath(QStringLiteral("drop"));
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("mp3_id3v23.mp3")),
                            folder + QStringLiteral("/a.mp3")));
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("ogg_tags.ogg")),
                            folder + QStringLiteral("/sub/b.ogg")));
        QFile text(folder + QStringLiteral("/notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.close();
        view->flgAudio_OLEDragDrop({folder});
        QCOMPARE(
            fixture->cell(QStringLiteral("SELECT GROUP_CONCAT(Dateiname || ':' || Liedtitel, ',') "
                                         "FROM (SELECT Dateiname, Liedtitel FROM tblAudioMain "
                                         "WHERE ID > 4 ORDER BY ID)")),
            QStringLiteral("a.mp3:Second Title,b.ogg:Ogg Title"));
        // Four seeded entries and two new ones, plus one. The entries are saved by the drop
        // itself, so nothing is left to be saved in the panel.
        QCOMPARE(view->Rows(), 7);
        QVERIFY(!view->dataChanged());
    }

    // A damaged file among the dropped ones is met as the automatic adding
    // meets it: asked once, listed, the other files added.
    void droppedFolderWithADamagedFile_data()
    {
        // The answer is carried as an int, because the data table needs a registered type, and is
        // turned back into an Answer in the test.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("entries");
        QTest::newRow("go on") << int(Answer::Yes) << "a.mp3:Second Title,c.ogg:Ogg Title";
        QTest::newRow("stop") << int(Answer::No) << "a.mp3:Second Title";
    }
    void droppedFolderWithADamagedFile()
    {
        QFETCH(int, answer);
        QFETCH(QString, entries);
        open();
        const QString folder = fixture->dir.filePath(QStringLiteral("drop"));
        QVERIFY(QDir().mkpath(folder));
        // The damaged file is the middle one by name, so the entry before it is made either way
        // and the one after it shows whether the run went on.
        const QString damaged = folder + QStringLiteral("/b.mp3");
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("mp3_id3v23.mp3")),
                            folder + QStringLiteral("/a.mp3")));
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("damaged_random.mp3")), damaged));
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("ogg_tags.ogg")),
                            folder + QStringLiteral("/c.ogg")));
        QString opened;
        PlayerLayer::setUrlOpener([&opened](const QUrl &url) {
            opened = url.toLocalFile();
            return true;
        });
        fixture->messages->shown.clear();
        // With No the second answer stays unused, since a stopped run does not offer the list.
        fixture->messages->queueAnswer(Answer(answer)); // go on?
        fixture->messages->queueAnswer(Answer::Yes);    // show the list
        view->flgAudio_OLEDragDrop({folder});

        QCOMPARE(
            fixture->cell(QStringLiteral("SELECT GROUP_CONCAT(Dateiname || ':' || Liedtitel, ',') "
                                         "FROM (SELECT Dateiname, Liedtitel FROM tblAudioMain "
                                         "WHERE ID > 4 ORDER BY ID)")),
            entries);
        // The number of new entries is read off the expected text: commas plus one. For "go on"
        // that is 5 + 1 + 1 = 7 rows, for "stop" 5 + 0 + 1 = 6.
        QCOMPARE(view->Rows(), 5 + int(entries.count(QLatin1Char(','))) + 1);
        QVERIFY(!view->dataChanged());
        QVERIFY(fixture->messages->shown.size() >= 1);
        const auto &question = fixture->messages->shown.first();
        QCOMPARE(question.buttons, MessageService::Buttons::YesNo);
        QVERIFY2(question.text.contains(damaged), qPrintable(question.text));
        // It says why, as the log does.
        QVERIFY2(
            question.text.contains(QStringLiteral("Die Datei enthält keine lesbaren Audiodaten.")),
            qPrintable(question.text));
        // Both cases share the checks of the question above. From here on they part, and the
        // stopped run leaves the test early.
        if (Answer(answer) == Answer::No) {
            // Stopped at the file: nothing to list.
            QCOMPARE(fixture->messages->shown.size(), 1);
            QVERIFY(opened.isEmpty());
            return;
        }
        QCOMPARE(fixture->messages->shown.size(), 2);
        QVERIFY2(opened.startsWith(AutoAddingRun::errorListFolder() + QLatin1Char('/')),
                 qPrintable(opened));
        QFile list(opened);
        QVERIFY(list.open(QIODevice::ReadOnly));
        // Compared as a whole: heading, path, indented reason. The last element is empty because
        // the last line ends with a line break as well.
        QCOMPARE(QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n")),
                 (QStringList{QStringLiteral("Folgende Audio-Dateien konnten nicht eingelesen "
                                             "werden:"),
                              damaged,
                              QStringLiteral("    Die Datei enthält keine lesbaren Audiodaten."),
                              QString()}));
        list.close();
        // The list lies in the program's own folder for such lists, outside the fixture, so nobody
        // else removes it.
        QFile::remove(opened);
    }

    void openFile2AddSavesAndRemembersTheFolder()
    {
        open();
        selectRowOf(QStringLiteral("4"));
        const QString path = copyFixture(QStringLiteral("mp3_id3v23.mp3"));
        QString offered;
        // The first argument tells whether the dialog is for saving. Only an opening dialog gets
        // the path, so a wrong kind of dialog would look like a cancelled one.
        ctlAudio::setFileDialog(
            [&](bool save, const QString &, const QString &filter, const QString &) {
                offered = filter;
                return save ? QString() : path;
            });
        view->OpenFile2Add();
        QVERIFY(offered.contains(QLatin1String("mp3"), Qt::CaseInsensitive));
        // The folder of the chosen file is remembered, and the title is already in the catalogue
        // without a call of SaveChanges(): this road saves on its own.
        QCOMPARE(g_objUser->LastOpenPathAudio(), fixture->dir.path());
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 4")),
                 QStringLiteral("Second Title"));
        // Cancelled: nothing changes.
        ctlAudio::setFileDialog(
            [](bool, const QString &, const QString &, const QString &) { return QString(); });
        view->OpenFile2Add();
        QVERIFY(!view->dataChanged());
    }

    // A file whose name says picture but whose bytes do not is refused with
    // the reason; the entry keeps the cover it had, and nothing is changed.
    void previewCoverRefusesAFileThatIsNoPicture_data()
    {
        // The ending promises a picture in each row while the bytes do not keep it. One row starts
        // like a JPEG file, so looking at the first bytes alone is not enough.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("reason");
        const QString german = QStringLiteral("ist kein Bild im Format JPEG, PNG oder GIF");
        QTest::newRow("text named jpg")
            << "notpic.jpg" << QByteArray("this is not a picture\n") << false << german;
        QTest::newRow("text named GIF")
            << "notpic.GIF" << QByteArray("GIF? no, plain text") << false << german;
        QTest::newRow("text named png")
            << "notpic.png" << QByteArray("this is not a picture either\n") << false << german;
        QTest::newRow("JPEG head, no picture")
            << "broken.jpg" << QByteArray("\xFF\xD8\xFF\xE0 and then nothing of a picture") << false
            << german;
        QTest::newRow("text named jpg, English")
            << "notpic.jpg" << QByteArray("this is not a picture\n") << true
            << "The chosen file is not a JPEG, PNG or GIF picture and was not taken as the preview "
               "cover.";
    }

    void previewCoverRefusesAFileThatIsNoPicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, english);
        QFETCH(QString, reason);
        EnglishTables tables(QStringLiteral("videofiles"));
        const SpeakEnglish language(tables, english);
        open();
        selectRowOf(QStringLiteral("1"));
        const QString good = fixture->dir.filePath(QStringLiteral("good.jpg"));
        QVERIFY(QImage(40, 40, QImage::Format_RGB32).save(good));
        ErrPair err;
        // The entry gets a good cover first. Only then can the test tell "kept the old cover" from
        // "has no cover".
        QVERIFY(view->AddVorschaucover(good, true, err));
        const QString before = fixture->cell(
            QStringLiteral("SELECT hex(Vorschaucover) FROM tblAudioMain WHERE ID = 1"));
        const QByteArray shownBefore = view->currentEntry().Vorschaucover;
        QVERIFY(!shownBefore.isEmpty());
        // Saved, so that a change reported after the refused file can only come from that file.
        view->SaveChanges();
        QVERIFY(!view->dataChanged());

        const QString bad = fixture->dir.filePath(name);
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Cleared so that exactly one message is expected below. It has to name the file and the
        // reason, as a warning.
        fixture->messages->shown.clear();
        ctlAudio::setFileDialog(
            [&](bool, const QString &, const QString &, const QString &) { return bad; });
        view->mnuVorschaucoverAdd->trigger();
        ctlAudio::setFileDialog({});

        QCOMPARE(fixture->messages->shown.size(), 1);
        const auto &told = fixture->messages->shown.first();
        QCOMPARE(told.icon, MessageService::Icon::Warning);
        QVERIFY2(told.text.contains(reason), qPrintable(told.text));
        QVERIFY2(told.text.contains(bad), qPrintable(told.text));
        // The cover is compared in the table, in the entry in memory and as the picture shown, as
        // the three are set separately and one of them could be lost alone.
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT hex(Vorschaucover) FROM tblAudioMain WHERE ID = 1")),
                 before);
        QCOMPARE(view->currentEntry().Vorschaucover, shownBefore);
        QVERIFY(!view->imgCoverVorschau->pixmap().isNull());
        QVERIFY(!view->dataChanged());
        // Called directly, it says so too.
        QVERIFY(!view->AddVorschaucover(bad, true, err));
        QCOMPARE(err.lngErrNo, 481);
    }

    // A picture is taken by its content, whatever its name ends in: the
    // formats the refusal names, PNG and JPEG under any of its names.
    void previewCoverTakenByItsContent_data()
    {
        // In the third row the name says JPG and the bytes are PNG; in the last there is no ending
        // at all. Both must be accepted, the reverse of the test before.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG") << "mini.png" << QByteArray("PNG");
        QTest::newRow("JPEG named .jpeg") << "mini.jpeg" << QByteArray("JPEG");
        QTest::newRow("PNG named .JPG") << "mini.JPG" << QByteArray("PNG");
        QTest::newRow("GIF without an ending") << "mini" << QByteArray("GIF");
    }

    void previewCoverTakenByItsContent()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        open();
        selectRowOf(QStringLiteral("1"));
        const QString path = fixture->dir.filePath(name);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        if (format == "GIF") {
            // Qt writes no GIF: the smallest one, 1x1.
            QFile gif(path);
            QVERIFY(gif.open(QIODevice::WriteOnly));
            gif.write(
                QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));
        } else {
            // The format is given explicitly, since QImage::save() would otherwise choose it by
            // the ending and the mismatch wanted here would not arise.
            QVERIFY(image.save(path, format.constData()));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        fixture->messages->shown.clear();
        ctlAudio::setFileDialog(
            [&](bool, const QString &, const QString &, const QString &) { return path; });
        view->mnuVorschaucoverAdd->trigger();
        ctlAudio::setFileDialog({});
        QVERIFY2(fixture->messages->shown.isEmpty(),
                 qPrintable(fixture->messages->shown.value(0).text));
        // The stored cover is the file's bytes as they are, not a picture encoded anew. After the
        // save the same bytes are looked for in the table, as upper-case hex like SQLite's hex().
        QCOMPARE(view->currentEntry().Vorschaucover, bytes);
        QVERIFY(!view->imgCoverVorschau->pixmap().isNull());
        QVERIFY(view->dataChanged());
        view->SaveChanges();
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT hex(Vorschaucover) FROM tblAudioMain WHERE ID = 1")),
                 QString::fromLatin1(bytes.toHex().toUpper()));
    }

    // The preview-cover dialog and the audio files' dialogs remember their
    // folders apart: a picture chosen does not move the music folder, and
    // a remembered music folder is not where pictures are looked for.
    void pictureAndMusicFoldersAreRememberedApart()
    {
        // Two folders of their own, apart from the fixture's, so that no remembered folder can be
        // right by accident.
        QTemporaryDir music;
        QTemporaryDir pictures;
        QVERIFY(music.isValid() && pictures.isValid());
        const QString song = music.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(fixtureFile(QStringLiteral("mp3_id3v23.mp3")), song));
        const QString picture = pictures.filePath(QStringLiteral("mini.jpg"));
        QVERIFY(QImage(40, 40, QImage::Format_RGB32).save(picture));
        // The music folder is set and the picture folder is empty. The first picture dialog then
        // has no folder of its own to start in and must not fall back on the music folder.
        g_objUser->setLastOpenPathAudio(music.path());
        g_objUser->setLastOpenPathCover(QString());
        open();
        selectRowOf(QStringLiteral("4"));
        QStringList startedIn;
        QString answer;
        // The hook notes the starting folder and returns whatever the variable holds at that
        // moment, so the same dialog can pick a picture, then a song, then a picture.
        ctlAudio::setFileDialog([&](bool, const QString &, const QString &, const QString &folder) {
            startedIn << folder;
            return answer;
        });
        answer = picture;
        view->mnuVorschaucoverAdd->trigger();
        answer = song;
        view->OpenFile2Add();
        answer = picture;
        view->mnuVorschaucoverAdd->trigger();
        // The second dialog starts in the music folder although a picture was chosen just before;
        // the third starts where that picture was.
        QCOMPARE(startedIn.size(), 3);
        QVERIFY2(startedIn.at(0) != music.path(), qPrintable(startedIn.at(0)));
        QCOMPARE(startedIn.at(1), music.path());
        QCOMPARE(startedIn.at(2), pictures.path());
        QCOMPARE(g_objUser->LastOpenPathAudio(), music.path());
        QCOMPARE(g_objUser->LastOpenPathCover(), pictures.path());
    }

    void tagWriteBackNamesEveryFileItCouldNotWrite()
    {
        const QString good = copyFixture(QStringLiteral("mp3_id3v23.mp3"));
        const QString broken = copyFixture(QStringLiteral("damaged_random.ogg"));
        const QString wav = copyFixture(QStringLiteral("wav_tags.wav"));
        // The broken file belongs to the middle entry, so the WAV file after it shows that the run
        // went on.
        attachFile(QStringLiteral("1"), good, QStringLiteral("MP3"));
        attachFile(QStringLiteral("2"), broken, QStringLiteral("OGG"));
        attachFile(QStringLiteral("4"), wav, QStringLiteral("WAV"));
        const QByteArray brokenBefore = digest(broken);
        open();
        selectRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
        view->mnuAudioTagWriteBack_Click();
        // The file came with the title "Second Title"; "Dancing Queen" is the title of entry 1 and
        // can only have come from the catalogue.
        QCOMPARE(probeTitle(good), QStringLiteral("Dancing Queen"));
        QCOMPARE(digest(broken), brokenBefore);
        // A WAV file's tag is written as any other.
        QCOMPARE(probeTitle(wav), QStringLiteral("Help!"));
        QCOMPARE(fixture->messages->shown.size(), 1);
        // The file that kept its tag is named with the reason.
        QVERIFY2(fixture->messages->shown.first().text.contains(
                     broken + QStringLiteral(": Die Datei ist keine Audiodatei")),
                 qPrintable(fixture->messages->shown.first().text));
        QVERIFY(!fixture->messages->shown.first().text.contains(good));
        // The place in the code goes to the log, not to the user.
        QVERIFY(fixture->lastLogText().contains(QLatin1String("WriteMediaTag")));
        QVERIFY2(!fixture->messages->shown.first().text.contains(QLatin1String("WriteMediaTag")),
                 qPrintable(fixture->messages->shown.first().text));
    }

    // A tag write over several files shows its progress, and a Cancel
    // stops it between two files: the file before it is written, the one
    // after it keeps its tag. So for the menu's write-back and for the
    // write after a multi-change, where the catalogue holds the new values
    // already: the user is told which files kept their old tag. A Cancel
    // the write-back sees once it loaded the next row ahead (while the disk
    // took the first file's copy) leaves the first entry current and in
    // the panel, the last one handled. The copy of the second file the
    // write-back made ahead meanwhile goes, the file untouched.
    void tagWritesStopBetweenFilesOnCancel_data()
    {
        // The write-back comes in two rows: Cancel as soon as the window shows the first file, or
        // later, once the panel has moved on to the next entry. The multi-change has the early
        // case only.
        QTest::addColumn<bool>("multiChange");
        QTest::addColumn<bool>("nextLoaded");
        QTest::newRow("write back") << false << false;
        QTest::newRow("write back, the next row loaded ahead") << false << true;
        QTest::newRow("after a multi-change") << true << false;
    }
    void tagWritesStopBetweenFilesOnCancel()
    {
        QFETCH(bool, multiChange);
        QFETCH(bool, nextLoaded);
        const QStringList files = attachTwoMp3s();
        QCOMPARE(files.size(), 2);
        const QString first = files.at(0), second = files.at(1);
        const QByteArray secondBefore = digest(second);
        g_objUser->setAutoTagWrite(multiChange);
        open();
        // The user presses Cancel as the window shows the first file.
        int pressed = 0;
        // An event pump that calls back into the test on each turn. The view pumps events during a
        // run, so this is the moment at which a user could press a button.
        struct Pump : CountingEventPump
        {
            std::function<void()> hook;
            void processEvents() override
            {
                // The base class does its part first, so the hook sees the windows as they are
                // after that turn.
                CountingEventPump::processEvents();
                if (hook)
                    hook();
            }
        };
        auto *pump = new Pump;
        pump->hook = [&] {
            // The progress window is found by its type, its title and the text "1 von 2". The last
            // condition holds the press back until entry 4, the second one, is loaded, if the row
            // asks for it.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<frmAnimationFortschritt *>(w))
                    if (p->isVisible() && p->windowTitle() == QLatin1String("Tags schreiben") &&
                        p->lblFortschritt->text() == QLatin1String("1 von 2") && pressed == 0 &&
                        (!nextLoaded || view->currentID() == QLatin1String("4"))) {
                        // Counted before the click: the click may lead to another turn of the
                        // pump, and the count keeps the hook from pressing again.
                        ++pressed;
                        p->cmdAbbrechen->click();
                    }
        };
        // The registry takes the pump over (and drops the fixture's).
        fixture->events = pump;
        Services::setEvents(pump);
        int copied = 0;
        // The program calls a stop point by its name at a fixed place in its work. The action
        // captures a local counter, so the guard below clears it when the test ends.
        StopPoint::setAction("tagwrite.copied", [&copied] { ++copied; });
        const auto noAction = qScopeGuard([] { StopPoint::setAction("tagwrite.copied", {}); });
        if (multiChange) {
            // For a multi-change the rows are selected, the mode is started, one field is edited
            // and the save does the work. With automatic tag writing on, the files follow after
            // the rows.
            selectRowOf(QStringLiteral("1"));
            selectRows({QStringLiteral("1"), QStringLiteral("4")});
            view->MultiChange();
            view->cboAlbum->setEditText(QStringLiteral("Gold"));
            view->SaveChanges();
            QCOMPARE(probeAlbum(first), QStringLiteral("Gold"));
        } else {
            selectRows({QStringLiteral("1"), QStringLiteral("4")});
            view->mnuAudioTagWriteBack_Click();
            QCOMPARE(probeTitle(first), QStringLiteral("Dancing Queen"));
            // After the stop the panel, the grid's current row and the title have to agree on
            // entry 1, even if entry 4 was already loaded ahead.
            QCOMPARE(view->currentID(), QStringLiteral("1"));
            QCOMPARE(view->rowID(view->currentRow()), QStringLiteral("1"));
            QCOMPARE(view->txtTitel->text(), QStringLiteral("Dancing Queen"));
            // Both files were copied, though only the first copy took its file's place. The second
            // is the one made ahead, and the check for leftover copies below shows that it was
            // deleted.
            QCOMPARE(copied, 2);
        }
        // The pump belongs to the registry now and outlives this function's locals, which the hook
        // refers to.
        pump->hook = {};
        QCOMPARE(pressed, 1);
        QCOMPARE(digest(second), secondBefore);
        QCOMPARE(copiesLeft(), QStringList());
        QCOMPARE(fixture->messages->shown.size(), 1);
        // One message that names the second file and not the first: the one written must not be
        // reported as kept.
        const QString told = fixture->messages->shown.first().text;
        QVERIFY2(told.contains(QStringLiteral("Abgebrochen")) && told.contains(second) &&
                     !told.contains(first),
                 qPrintable(told));
    }

    // The write-back loads each row into the panel, whose values it writes,
    // and lets the windows paint only once the paint interval has passed
    // since they last did: with a clock standing still not once during the
    // run, with one that moves on a whole interval at every look as the
    // rows change the title. After the run the panel shows the last row.
    void tagWriteBackPaintsOncePerInterval_data()
    {
        // The clock is moved by the step each time it is read. With 0 no interval ever passes and
        // no painting is allowed; with 1000 each look finds one passed. Three rows mean two
        // changes of the title, hence at least 2 paints; 1000 is just a loose upper bound.
        QTest::addColumn<qint64>("step");
        QTest::addColumn<int>("fewestPaints");
        QTest::addColumn<int>("mostPaints");
        QTest::newRow("the clock standing still") << qint64(0) << 0 << 0;
        QTest::newRow("an interval at every look") << qint64(1000) << 2 << 1000;
    }
    void tagWriteBackPaintsOncePerInterval()
    {
        QFETCH(qint64, step);
        QFETCH(int, fewestPaints);
        QFETCH(int, mostPaints);
        const QStringList files = attachThreeMp3s();
        QCOMPARE(files.size(), 3);
        const QString third = files.at(2);
        // Window events run at every pump, as in the program.
        struct Pump : CountingEventPump
        {
            void processEvents() override
            {
                CountingEventPump::processEvents();
                QCoreApplication::processEvents();
            }
        };
        auto *pump = new Pump;
        // The registry takes the pump over (and drops the fixture's).
        fixture->events = pump;
        Services::setEvents(pump);
        open();
        view->show();
        // A window that is not yet on the screen gets no paint events, so the count could be 0 for
        // the wrong reason.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        qint64 now = 0;
        // The lambda returns the new time after adding the step, so even the first look is one
        // step on.
        view->setTagRunClock([&now, step] { return now += step; });
        struct PaintCount : QObject
        {
            int paints = 0;
            // Counts the paint events of the title field and returns false, so that the field
            // still gets them and paints itself.
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++paints;
                return false;
            }
        } title;
        selectRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
        // Paint events from showing the window and selecting rows are dealt with before the filter
        // is installed, so they are not counted.
        QApplication::processEvents();
        view->txtTitel->installEventFilter(&title);
        view->mnuAudioTagWriteBack_Click();
        // Taken at once: the processing of events further down lets the last title be painted,
        // which does not belong to the run.
        const int duringRun = title.paints;
        QVERIFY2(duringRun >= fewestPaints && duringRun <= mostPaints,
                 qPrintable(QString::number(duringRun)));
        QCOMPARE(probeTitle(files.at(0)), QStringLiteral("Dancing Queen"));
        QCOMPARE(probeTitle(third), QStringLiteral("Yesterday"));
        // Index 1 is the file of entry 4, see attachThreeMp3s(); index 2 above is that of entry 2.
        QCOMPARE(probeTitle(files.at(1)), QStringLiteral("Help!"));
        QVERIFY(fixture->messages->shown.isEmpty());
        QCOMPARE(view->currentID(), QStringLiteral("4"));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Help!"));
        // Painted at the run's last look or, held until then, after it.
        QApplication::processEvents();
        // Even with the clock standing still the title must be painted in the end. The painting is
        // put off, not dropped.
        QVERIFY(title.paints > 0);
        // The filter object is a local, so it is taken off the field before the test ends.
        view->txtTitel->removeEventFilter(&title);
    }

    // While the disk takes a file's copy, the next row is selected and
    // loaded into the panel, and the next file's copy is written from it:
    // when the copy is proven, just before it takes the file's place, the
    // panel shows the next entry (the last file's the last entry), and the
    // next file's copy stands beside its file already (two copies). Each file still takes the
    // values of its own entry, the first the title the user typed into the panel before the run,
    // which is saved first. A title the user types into the next entry meanwhile is what its file
    // takes: its copy is written anew.
    void tagWriteBackLoadsTheNextRowWhileTheCopySyncs_data()
    {
        // One line per file, noted just before its copy takes its place: the entry in the panel,
        // its title and the number of copies there.
        QTest::addColumn<QString>("typedAhead");
        QTest::addColumn<QStringList>("expected"); // entry:title, then the copies there
        // Three files in the order of entries 1, 2 and 4. At the first the panel shows 2 and two
        // copies exist, at the second it shows 4 and again two; at the last there is no next row,
        // so entry 4 stays and one copy is left.
        QTest::newRow("as loaded")
            << QString()
            << QStringList{QStringLiteral("2:Yesterday 2"), QStringLiteral("4:Help! 2"),
                           QStringLiteral("4:Help! 1")};
        // " live" is typed while entry 2 is loaded ahead. Its early copy is then out of date, so
        // at the second file the panel is back on entry 2 with the longer title, and only the new
        // copy exists.
        QTest::newRow("typed into while the copy syncs")
            << QStringLiteral(" live")
            << QStringList{QStringLiteral("2:Yesterday 2"), QStringLiteral("2:Yesterday live 1"),
                           QStringLiteral("4:Help! 1")};
    }
    void tagWriteBackLoadsTheNextRowWhileTheCopySyncs()
    {
        QFETCH(QString, typedAhead);
        QFETCH(QStringList, expected);
        // Kept apart, because the text in the other variable is used up by the stop point during
        // the run while the checks at the end still need it.
        const QString typed = typedAhead;
        const QStringList files = attachThreeMp3s();
        QCOMPARE(files.size(), 3);
        const QString third = files.at(2);
        // Off, so that saving the typed title does not write the tag by itself. What the files
        // hold afterwards then comes from the write-back.
        g_objUser->setAutoTagWrite(false);
        open();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        selectRowOf(QStringLiteral("1"));
        // Typed before the run and not saved. The run has to save it first, or the first file and
        // row 1 would miss " live".
        QTest::keyClicks(view->txtTitel, QStringLiteral(" live"));
        QStringList seen;
        StopPoint::setAction("tagwrite.proven", [&] {
            // Looks at the panel from inside the run. copiesLeft() counts the hidden copies at
            // this moment, the one about to be moved included.
            seen << view->currentID() + QLatin1Char(':') + view->txtTitel->text() +
                        QLatin1Char(' ') + QString::number(copiesLeft().size());
            if (!typedAhead.isEmpty())
                QTest::keyClicks(view->txtTitel, std::exchange(typedAhead, QString()));
        });
        const auto noAction = qScopeGuard([] { StopPoint::setAction("tagwrite.proven", {}); });
        selectRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
        view->mnuAudioTagWriteBack_Click();
        QCOMPARE(seen, expected);
        QCOMPARE(probeTitle(files.at(0)), QStringLiteral("Dancing Queen live"));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 1")),
                 QStringLiteral("Dancing Queen live"));
        // "Yesterday" for the first row of data and "Yesterday live" for the second; file and
        // catalogue must agree in both.
        const QString thirdTitle = QStringLiteral("Yesterday") + typed;
        QCOMPARE(probeTitle(third), thirdTitle);
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 2")),
                 thirdTitle);
        QCOMPARE(probeTitle(files.at(1)), QStringLiteral("Help!"));
        QVERIFY(fixture->messages->shown.isEmpty());
        QCOMPARE(view->currentID(), QStringLiteral("4"));
        QCOMPARE(copiesLeft(), QStringList());
    }

    // The multi-change works through its pause before the first entry; a
    // Cancel pressed within the pause, after the rows were written in the
    // open transaction, leaves the catalogue and the files as they were:
    // the rows are dropped, and no file takes a tag.
    void cancelWithinThePauseLeavesRowsAndFiles()
    {
        // The digests are taken before anything is changed, since both files have to come out with
        // the same bytes.
        const QStringList files = attachTwoMp3s();
        QCOMPARE(files.size(), 2);
        const QString first = files.at(0), second = files.at(1);
        const QByteArray firstBefore = digest(first), secondBefore = digest(second);
        // All entries with their albums in one string. Comparing it before and after covers the
        // rows that were not selected as well.
        const QString albums = QStringLiteral(
            "SELECT GROUP_CONCAT(ID || ':' || IFNULL(Album, '-'), ',') FROM (SELECT ID, "
            "Album FROM AudioMain ORDER BY ID)");
        g_objUser->setAutoTagWrite(true);
        open();
        const QString albumsBefore = fixture->cell(albums);
        // A pause that lasts until Cancel; the user presses it once both
        // rows are written, in what is left of the pause.
        struct Pump : CountingEventPump
        {
            // Reports how many rows the run has done. With both rows selected, 2 means that they
            // are written but the transaction is still open, which is the moment the test is
            // about.
            RunWatch watch;
            bool cancelled = false;
            void processEvents() override
            {
                CountingEventPump::processEvents();
                // The flag is checked first, so the button is pressed once. It is set before the
                // click, as waiting() depends on it and may be asked while the click is being
                // handled.
                if (!cancelled && watch.done() == 2) {
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (auto *p = qobject_cast<frmAnimationFortschritt *>(w))
                            if (p->isVisible() && p->windowTitle() == QLatin1String("MultiChange")) {
                                cancelled = true;
                                p->cmdAbbrechen->click();
                            }
                }
            }
            // The pause is replaced: nothing is started, and waiting() holds until Cancel was
            // pressed, so the outcome does not depend on the speed of the machine. Ending the wait
            // gives the events another turn, in which the button may be found.
            void beginWait(int) override {}
            bool waiting() const override { return !cancelled; }
            void endWait() override { processEvents(); }
        };
        auto *pump = new Pump;
        fixture->events = pump;
        Services::setEvents(pump);
        selectRowOf(QStringLiteral("1"));
        selectRows({QStringLiteral("1"), QStringLiteral("4")});
        view->MultiChange();
        view->cboAlbum->setEditText(QStringLiteral("Gold"));
        // Returns when the run is over, cancelled or not. The mode has to be left as well, and no
        // message appears: nothing was kept half-changed that the user would need to know of.
        view->SaveChanges();

        QVERIFY(pump->cancelled);
        QVERIFY(!view->multiChangeActive());
        QCOMPARE(fixture->cell(albums), albumsBefore);
        QCOMPARE(digest(first), firstBefore);
        QCOMPARE(digest(second), secondBefore);
        QVERIFY(fixture->messages->shown.isEmpty());
    }

    // A tag write over several files whose helper crashes or stalls on
    // the middle one: that file keeps its tag and is named with the reason,
    // and the run goes on, a new helper writing the file after it. So for
    // the menu's write-back and for the write after a multi-change.
    void tagWritesGoOnPastAFileTheHelperFailsOn_data()
    {
        // Two ways for the helper to fail, each tried on both roads. The reason expected differs:
        // a crash is told as needing more memory or time, a stall as taking too long.
        QTest::addColumn<QString>("helperFlag");
        QTest::addColumn<bool>("multiChange");
        QTest::addColumn<QString>("reason");
        const QString crashed = QStringLiteral("mehr Speicher oder Zeit");
        const QString stalled = QStringLiteral("dauerte zu lange");
        QTest::newRow("crash, write back") << "--crash-on" << false << crashed;
        QTest::newRow("crash, multi-change") << "--crash-on" << true << crashed;
        QTest::newRow("stall, write back") << "--stall-on" << false << stalled;
        QTest::newRow("stall, multi-change") << "--stall-on" << true << stalled;
    }
    void tagWritesGoOnPastAFileTheHelperFailsOn()
    {
        QFETCH(QString, helperFlag);
        QFETCH(bool, multiChange);
        QFETCH(QString, reason);
        const QString first = copyFixture(QStringLiteral("mp3_id3v23.mp3"));
        const QString middle = fixture->dir.filePath(QStringLiteral("middle.mp3"));
        const QString last = fixture->dir.filePath(QStringLiteral("last.mp3"));
        // Three copies of one file under different names. The helper's flag names the middle path,
        // so it fails on that one and on neither of the others.
        for (const QString &path : {middle, last}) {
            QVERIFY(QFile::copy(first, path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        attachFile(QStringLiteral("1"), first, QStringLiteral("MP3"));
        attachFile(QStringLiteral("2"), middle, QStringLiteral("MP3"));
        attachFile(QStringLiteral("4"), last, QStringLiteral("MP3"));
        const QByteArray middleBefore = digest(middle);
        // A wait that the stall outlasts and an ordinary file does not.
        MediaInfoLimits limits;
        limits.timeMs = 3000;
        const auto helper = std::make_shared<MediaInfoHelper>(
            MediaInfoHelper::helperProgram(), QStringList{helperFlag, middle}, limits);
        MediaInfoHelper::setShared(helper);
        const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
        g_objUser->setAutoTagWrite(multiChange);
        open();
        if (multiChange) {
            selectRowOf(QStringLiteral("1"));
            selectRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
            view->MultiChange();
            view->cboAlbum->setEditText(QStringLiteral("Gold"));
            view->SaveChanges();
            QCOMPARE(probeAlbum(first), QStringLiteral("Gold"));
            QCOMPARE(probeAlbum(last), QStringLiteral("Gold"));
        } else {
            selectRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
            view->mnuAudioTagWriteBack_Click();
            QCOMPARE(probeTitle(first), QStringLiteral("Dancing Queen"));
            QCOMPARE(probeTitle(last), QStringLiteral("Help!"));
        }
        QCOMPARE(digest(middle), middleBefore);
        // One helper for the first file, which ends on the middle one, and a second for the last.
        // A third start would mean that the middle file was tried again.
        QCOMPARE(helper->starts(), 2);
        QCOMPARE(fixture->messages->shown.size(), 1);
        const QString told = fixture->messages->shown.first().text;
        QCOMPARE(fixture->messages->shown.first().icon, MessageService::Icon::Warning);
        QVERIFY2(told.contains(middle + QStringLiteral(": ")), qPrintable(told));
        QVERIFY2(told.contains(reason), qPrintable(told));
        // Neither of the two files that were written may be named, as the message lists files that
        // kept their old tag.
        QVERIFY2(!told.contains(first) && !told.contains(last), qPrintable(told));
    }

    void gridMenuOffersWhatTheEntryAllows_data()
    {
        // The player flag is both the setting and the expected state of the playlist function.
        // Writing tags depends on the medium instead: possible for MP3 and WAV, not for a record
        // or an audio CD.
        QTest::addColumn<QString>("medium");
        QTest::addColumn<bool>("player");
        QTest::addColumn<bool>("tagWrite");
        QTest::newRow("mp3 without player") << "MP3" << false << true;
        QTest::newRow("wav with player") << "WAV" << true << true;
        QTest::newRow("lp") << "LP" << false << false;
        QTest::newRow("audio cd") << "Audio-CD" << true << false;
    }
    void gridMenuOffersWhatTheEntryAllows()
    {
        QFETCH(QString, medium);
        QFETCH(bool, player);
        QFETCH(bool, tagWrite);
        // A path that need not exist: opening the menu decides by the entry's medium and the
        // settings.
        attachFile(QStringLiteral("1"), QStringLiteral("/m/a"), medium);
        g_objUser->setUseWinAmp4Audio(player);
        open();
        selectRowOf(QStringLiteral("1"));
        // Sent by hand in place of a right click. The menu is closed again, since the states of
        // its entries remain readable afterwards.
        emit view->grid()->customContextMenuRequested(QPoint(5, 5));
        view->gridMenu()->close();
        QCOMPARE(view->mnuAudioTagWriteBack->isEnabled(), tagWrite);
        QCOMPARE(view->mnuAudioWinAmpAdd2Playlist->isEnabled(), player);
        QVERIFY(view->mnuAudioPlay->isEnabled());
    }

    void tagWrittenOnSaveOnlyAfterATagEdit()
    {
        const QString path = copyFixture(QStringLiteral("flac_tags.flac"));
        attachFile(QStringLiteral("1"), path, QStringLiteral("FLAC"));
        g_objUser->setAutoTagWrite(true);
        open();
        selectRowOf(QStringLiteral("1"));
        // Taken before the first edit. The remark is no tag field, so saving it must leave the
        // file's bytes alone; the title is one and must reach the file.
        const QByteArray before = digest(path);
        view->txtBemerkung->setPlainText(QStringLiteral("nur die Bemerkung"));
        view->SaveChanges();
        QCOMPARE(digest(path), before);
        view->txtTitel->setText(QStringLiteral("Neuer Titel"));
        view->SaveChanges();
        QCOMPARE(probeTitle(path), QStringLiteral("Neuer Titel"));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 1")),
                 QStringLiteral("Neuer Titel"));
        QVERIFY(fixture->messages->shown.isEmpty());

        // A file that cannot take the tag is named with the reason; the
        // entry is saved.
        const QString broken = copyFixture(QStringLiteral("damaged_random.mp3"));
        // Attached in the table while the view is open. The entry is selected only after that, so
        // the panel loads it with the new path.
        attachFile(QStringLiteral("2"), broken, QStringLiteral("MP3"));
        selectRowOf(QStringLiteral("1"));
        view->SaveChanges();
        selectRowOf(QStringLiteral("2"));
        const QByteArray brokenBefore = digest(broken);
        view->txtTitel->setText(QStringLiteral("Anders"));
        view->SaveChanges();
        QCOMPARE(digest(broken), brokenBefore);
        QCOMPARE(fixture->messages->shown.size(), 1);
        QVERIFY2(fixture->messages->shown.first().text.contains(
                     QStringLiteral("\n\n") + broken + QStringLiteral(": Die Datei ist keine")),
                 qPrintable(fixture->messages->shown.first().text));
        // The catalogue and the file may part here: the title is saved although the file could not
        // take it, and the message tells the user.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 2")),
                 QStringLiteral("Anders"));
    }

    void batchRenumbersAnAlbumInOneTransaction()
    {
        // Tracks 2 and 4 are the digital album "Help".
        QVERIFY(CommonFixture::exec(g_conMainDB,
                                    {QStringLiteral("UPDATE tblAudioMain SET SongNr = ID")}));
        open();
        // The hook fills in what the user would choose in the wizard. The minimum of 2 tracks for
        // a digital album is just met by "Help" with its two.
        ctlAudio::setBatchWizard([](ctlAudio::BatchChoices &c) {
            c.intBatchOption = 3;
            c.blnBatchCDList = true;
            c.blnBatchOnlyAudioCDList = false;
            c.blnBatchAlsoDigitalCDList = true;
            c.intBatchDigitalCDListMin = 2;
            return true;
        });
        int commits = 0;
        sqlite3 *handle = *static_cast<sqlite3 **>(
            QSqlDatabase::database(g_conMainDB, false).driver()->handle().data());
        sqlite3_commit_hook(handle, commitHook, &commits);
        // Counted from here to the end of BatchUpdate(); the hook is removed right after it,
        // before the counter goes out of scope.
        ErrPair err;
        QVERIFY2(view->BatchUpdate(err), qPrintable(err.strErrDescr));
        sqlite3_commit_hook(handle, nullptr, nullptr);
        // Entries 2 and 4 share the CD number 1. The other two have none, shown as a dash: the
        // write-protected entry and the album that does not qualify are left alone.
        QCOMPARE(
            fixture->cell(QStringLiteral("SELECT GROUP_CONCAT(ID || ':' || IFNULL(CDNr, '-'), ',') "
                                         "FROM (SELECT ID, CDNr FROM AudioMain ORDER BY ID)")),
            QStringLiteral("1:-,2:1,3:-,4:1"));
        // The reset and the album's rows: two commits, the album's two rows
        // in one of them.
        QCOMPARE(commits, 2);
        // The last message is compared, so earlier ones do not disturb. The selections noted show
        // that the batch also went through the tree.
        QVERIFY(!treeFilters.isEmpty());
        QCOMPARE(fixture->messages->shown.last().text,
                 QStringLiteral("Die Batch-Updates wurden erfolgreich beendet."));
    }

    // Option 1 runs the preview-cover search for every entry that is not
    // read-only (the search asks for its text each time).
    void batchSearchesPreviewCovers()
    {
        open();
        qint32 asked = 0;
        // Returning an empty text means that nothing is searched for, so the test needs no
        // network. It still counts how often the user was asked.
        ctlAudio::setAlbumPrompt([&asked](const QString &) {
            ++asked;
            return QString();
        });
        ctlAudio::setBatchWizard([](ctlAudio::BatchChoices &c) {
            c.intBatchOption = 1;
            return true;
        });
        ErrPair err;
        QVERIFY2(view->BatchUpdate(err), qPrintable(err.strErrDescr));
        // cleanup() does not clear this hook, and it refers to a local, so the test removes it
        // itself.
        ctlAudio::setAlbumPrompt({});
        QVERIFY(asked > 0);
        // The number expected is taken from the table: entries that are neither write-protected
        // nor have a cover already. The check for more than 0 before it keeps two zeros from
        // passing.
        QCOMPARE(QString::number(asked),
                 fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE "
                                              "Schreibgeschützt = 0 AND Vorschaucover IS NULL")));
        QCOMPARE(fixture->messages->shown.last().text,
                 QStringLiteral("Die Batch-Updates wurden erfolgreich beendet."));
    }

    void batchCancelledInTheWizardDoesNothing()
    {
        open();
        // False is the wizard's Cancel. The update reports success all the same, because
        // cancelling is no error, and neither message nor tree selection may follow.
        ctlAudio::setBatchWizard([](ctlAudio::BatchChoices &) { return false; });
        ErrPair err;
        QVERIFY(view->BatchUpdate(err));
        QVERIFY(fixture->messages->shown.isEmpty());
        QVERIFY(treeFilters.isEmpty());
    }

    void playlistOfTheSelectedRows()
    {
        attachFile(QStringLiteral("1"), QStringLiteral("/musik/a.mp3"), QStringLiteral("MP3"));
        // An umlaut and a blank in the name, to see that the playlist is written as UTF-8 and
        // without quoting.
        attachFile(QStringLiteral("2"), QStringLiteral("/musik/ü b.mp3"), QStringLiteral("MP3"));
        open();
        const QString list = fixture->dir.filePath(QStringLiteral("list.m3u"));
        ctlAudio::setFileDialog([&](bool save, const QString &, const QString &, const QString &) {
            return save ? list : QString();
        });
        QList<QUrl> opened;
        PlayerLayer::setUrlOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        // The one question after writing is whether to open the list; Yes leads to the opener
        // above.
        fixture->messages->queueAnswer(Answer::Yes);
        selectRows({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")});
        view->CreatePlayList();
        QFile f(list);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Entry 3 has no path and leaves no line, not even an empty one. Lines end with CR and LF,
        // the last one too, and the ü takes two bytes.
        QCOMPARE(f.readAll(), QByteArray("/musik/a.mp3\r\n/musik/\xc3\xbc b.mp3\r\n"));
        QCOMPARE(fixture->messages->shown.size(), 1);
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(list)});
    }

    void cancelledPlaylistIsNotReportedAsCreated()
    {
        attachFile(QStringLiteral("1"), QStringLiteral("/musik/a.mp3"), QStringLiteral("MP3"));
        attachFile(QStringLiteral("2"), QStringLiteral("/musik/b.mp3"), QStringLiteral("MP3"));
        attachFile(QStringLiteral("4"), QStringLiteral("/musik/d.mp3"), QStringLiteral("MP3"));
        open();
        const QString list = fixture->dir.filePath(QStringLiteral("cut.m3u"));
        ctlAudio::setFileDialog(
            [&](bool, const QString &, const QString &, const QString &) { return list; });
        // The user presses Cancel once the first row is written.
        int writtenRows = 0;
        const auto pressWhenFirstRowIsDone = [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<frmAnimationFortschritt *>(w))
                    if (p->isVisible() && p->prgFortschritt->value() == 1 && !writtenRows++)
                        p->cmdAbbrechen->click();
        };
        struct Pump : CountingEventPump
        {
            std::function<void()> hook;
            void processEvents() override
            {
                CountingEventPump::processEvents();
                if (hook)
                    hook();
            }
        };
        // The registry takes the pump over (and drops the fixture's).
        auto *pump = new Pump;
        pump->hook = pressWhenFirstRowIsDone;
        fixture->events = pump;
        Services::setEvents(pump);
        selectRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
        view->CreatePlayList();
        pump->hook = {};
        QFile f(list);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first row stays in the file, and the two after it are missing. There is no message,
        // since a list cut short must not be announced as created.
        QCOMPARE(f.readAll(), QByteArray("/musik/a.mp3\r\n"));
        QVERIFY(fixture->messages->shown.isEmpty());
    }

    void playPicksThePlayerOfTheSettings()
    {
        const QString path = copyFixture(QStringLiteral("mp3_vbr.mp3"));
        attachFile(QStringLiteral("1"), path, QStringLiteral("MP3"));
        // A path in the fixture's folder to which no file was ever written.
        attachFile(QStringLiteral("2"), fixture->dir.filePath(QStringLiteral("gone.mp3")),
                   QStringLiteral("MP3"));
        open();
        QStringList started;
        // Catches the program and its arguments instead of starting it; true stands for a start
        // that worked.
        PlayerLayer::setLauncher([&](const QString &program, const QStringList &args) {
            started = QStringList{program} + args;
            return true;
        });
        selectRowOf(QStringLiteral("1"));
        // The default player is switched off first, so that the setting after it decides. Later
        // that one goes off and the user's own program on, so only one is chosen at a time.
        g_objUser->setUseDefault4Audio(false);
        g_objUser->setUseWinAmp4Audio(true);
        view->PlayCurrentEntry();
        QCOMPARE(started, (QStringList{QStringLiteral("audacious"), path}));
        // The own program is started with the file as its one argument.
        g_objUser->setUseWinAmp4Audio(false);
        g_objUser->setUseUserPlayer4Audio(true);
        g_objUser->setUserPlayerPath4Audio(QStringLiteral("/bin/true"));
        view->PlayCurrentEntry();
        QCOMPARE(started, (QStringList{QStringLiteral("/bin/true"), path}));
        QVERIFY(fixture->messages->shown.isEmpty());
        // A missing file on a hard disk is told.
        selectRowOf(QStringLiteral("2"));
        // On a fixed disk a missing file is an error the user is told about; the probe makes the
        // folder count as one.
        view->PlayCurrentEntry();
        QCOMPARE(fixture->messages->shown.size(), 1);
        QVERIFY(fixture->messages->shown.first().text.startsWith(
            QStringLiteral("Die angegebende Datei konnte nicht gefunden werden.")));
        // No path at all.
        selectRowOf(QStringLiteral("3"));
        view->PlayCurrentEntry();
        QCOMPARE(fixture->messages->shown.last().text,
                 QStringLiteral("Der ausgewählte Datensatz enthält keinen Pfad zu einer Datei."));
    }

    void coverLinksSpareWriteProtectedRows()
    {
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {QStringLiteral("INSERT INTO tblCover (ID, Name) VALUES (77, 'Arrival')")}));
        open();
        selectRowOf(QStringLiteral("2"));
        selectRows({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")});
        // Links the selected rows, not the current one. Entry 3 is selected too but
        // write-protected, so it keeps its null while 1 and 4 get the cover 77.
        view->SetOrDeleteCoverLink(true, QStringLiteral("77"));
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT GROUP_CONCAT(ID || ':' || IFNULL(nCover, '-'), ',') "
                                    "FROM (SELECT ID, nCover FROM tblAudioMain ORDER BY ID)")),
                 QStringLiteral("1:77,2:-,3:-,4:77"));
        // The entry current before the run is current again.
        QCOMPARE(view->currentID(), QStringLiteral("2"));
        // Unlinking asks; No changes nothing.
        selectRows({QStringLiteral("1"), QStringLiteral("4")});
        fixture->messages->queueAnswer(Answer::No);
        view->SetOrDeleteCoverLink(false, QString());
        // Both links are still there after No. The question is the last message, which shows that
        // the run stopped at it.
        QCOMPARE(
            fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE nCover = 77")),
            QStringLiteral("2"));
        QCOMPARE(fixture->messages->shown.last().text,
                 QStringLiteral("Wollen Sie die Verknüpfung zu den Covern wirklich löschen?"));
        // Removed in the panel, the link goes with the next save.
        selectRowOf(QStringLiteral("4"));
        QCOMPARE(view->lblCovereintrag->text(), QStringLiteral("Arrival"));
        // This removes the link from the panel alone; the label is empty while the table still
        // holds 77. Selecting another row saves the panel, and only then is the link gone.
        view->mnuCoverDelete_Click();
        QVERIFY(view->lblCovereintrag->text().isEmpty());
        QCOMPARE(fixture->cell(QStringLiteral("SELECT nCover FROM tblAudioMain WHERE ID = 4")),
                 QStringLiteral("77"));
        selectRowOf(QStringLiteral("1"));
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT IFNULL(nCover, '-') FROM tblAudioMain WHERE ID = 4")),
                 QStringLiteral("-"));
    }

    // The cover-link wizard's answer: an existing cover for the selected
    // rows, a new one (asked of the host) for the panel's entry.
    void coverLinkWizardLinksRowsOrPanel()
    {
        QVERIFY(CommonFixture::exec(
            g_conMainDB, {QStringLiteral("INSERT INTO tblCover (ID, Name) VALUES (77, 'Arrival'), "
                                         "(78, 'Fresh')")}));
        QStringList asked;
        // One hook for three calls, told apart by the number of questions so far: option 1 with an
        // existing cover, option 2 for a new one, and at the third call false, which is Cancel.
        ctlAudio::setCoverLinkWizard([&asked](const QString &kategorie, const QString &typ,
                                              QString &name, QString &id, qint32 &option) {
            asked << kategorie + QLatin1Char('/') + typ;
            if (asked.size() == 1) {
                option = 1;
                id = QStringLiteral("77");
                name = QStringLiteral("Arrival");
            } else {
                option = 2;
            }
            return asked.size() < 3;
        });
        open();
        // For a new cover the view asks its host, which answers through the references: the key of
        // the new cover and whether it worked. The category and type are checked here because a
        // wrong pair makes the answer a failure.
        connect(view.get(), &CategoryView::CreateCover, this,
                [](QString &kategorie, QString &typ, QString &id, QString &, bool &ok) {
                    ok = kategorie == QLatin1String("Audio") && typ == QLatin1String("CD");
                    id = QStringLiteral("78");
                });
        selectRowOf(QStringLiteral("2"));
        selectRows({QStringLiteral("1"), QStringLiteral("3")});
        // False takes the selected rows and writes at once; true takes the panel's entry, where
        // the link waits for the save. Entry 3 is write-protected and is passed over.
        view->ShowCoverVerknüpfung(false);
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT GROUP_CONCAT(ID || ':' || IFNULL(nCover, '-'), ',') "
                                    "FROM (SELECT ID, nCover FROM tblAudioMain ORDER BY ID)")),
                 QStringLiteral("1:77,2:-,3:-,4:-"));
        // A new cover for the panel's entry: linked when the entry is saved.
        selectRowOf(QStringLiteral("4"));
        view->ShowCoverVerknüpfung(true);
        QVERIFY(view->dataChanged());
        view->SaveChanges();
        QCOMPARE(fixture->cell(QStringLiteral("SELECT nCover FROM tblAudioMain WHERE ID = 4")),
                 QStringLiteral("78"));
        // Cancelled: nothing changes.
        selectRowOf(QStringLiteral("1"));
        view->ShowCoverVerknüpfung(true);
        QVERIFY(!view->dataChanged());
        QCOMPARE(asked, (QStringList{"Audio/CD", "Audio/CD", "Audio/CD"}));
        // Not among the hooks cleanup() clears, and this one refers to the local list of
        // questions.
        ctlAudio::setCoverLinkWizard({});
    }

    void previewCoverWarnsOfALargeOneAndIsDeleted()
    {
        open();
        selectRowOf(QStringLiteral("1"));
        const QString big = fixture->dir.filePath(QStringLiteral("big.jpg"));
        const QString png = fixture->dir.filePath(QStringLiteral("small.png"));
        // The first picture is larger than the preview needs and leads to a warning; the small one
        // below does not. The warning does not stop it: the call succeeds and the bytes are
        // stored.
        QImage(300, 100, QImage::Format_RGB32).save(big);
        QImage(50, 50, QImage::Format_RGB32).save(png);
        ErrPair err;
        QVERIFY(view->AddVorschaucover(png, false, err));
        // The stored length equals the size of the file, so the cover was not encoded anew.
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT length(Vorschaucover) FROM tblAudioMain WHERE ID = 1")),
                 QString::number(QFileInfo(png).size()));
        QVERIFY(fixture->messages->shown.isEmpty());
        QVERIFY(view->AddVorschaucover(big, false, err));
        QCOMPARE(fixture->messages->shown.size(), 1);
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT length(Vorschaucover) FROM tblAudioMain WHERE ID = 1")),
                 QString::number(QFileInfo(big).size()));
        QVERIFY(!view->imgCoverVorschau->pixmap().isNull());
        view->DeleteVorschaucover();
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT Vorschaucover IS NULL FROM tblAudioMain WHERE ID = 1")),
                 QStringLiteral("1"));
        QVERIFY(view->imgCoverVorschau->pixmap().isNull());
        // A write-protected entry keeps its picture.
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {QStringLiteral("UPDATE tblAudioMain SET Vorschaucover = x'00' WHERE ID = 3")}));
        selectRowOf(QStringLiteral("3"));
        view->DeleteVorschaucover();
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT Vorschaucover IS NULL FROM tblAudioMain WHERE ID = 3")),
                 QStringLiteral("0"));
    }

    // A preview cover is stored as its file's bytes and shown at the
    // panel's size, read at that size: with too little memory allowed for
    // decoding the picture whole, the panel shows it all the same, from a
    // file's tag, a chosen picture file and a stored entry alike.
    void previewCoverIsReadAtThePanelsSize_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("embedded in a new file's tag") << "tag";
        QTest::newRow("picture file chosen") << "file";
        QTest::newRow("stored entry shown") << "entry";
    }
    void previewCoverIsReadAtThePanelsSize()
    {
        QFETCH(QString, road);
        open();
        // 1600x1200: 7.3 MB decoded whole, far above the limit below.
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor(200, 30, 40));
        const QString jpg = fixture->dir.filePath(QStringLiteral("cover.jpg"));
        QVERIFY(picture.save(jpg, "JPG"));
        QFile jpgFile(jpg);
        QVERIFY(jpgFile.open(QIODevice::ReadOnly));
        const QByteArray bytes = jpgFile.readAll();
        // The limit holds for the whole program, so the old value is kept and put back by the
        // guard, whichever way the test ends.
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(2);
        const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
        // Proves that the limit works: decoding the whole picture fails now. Without this check
        // the test would also pass with a view that decodes everything.
        QVERIFY(QImage::fromData(bytes).isNull());

        QString id;
        ErrPair err;
        if (road == QLatin1String("tag")) {
            const QString path = copyFixture(QStringLiteral("mp3_id3v23.mp3"));
            {
                TagLib::MPEG::File file(QFile::encodeName(path).constData());
                // Not deleted here, because addFrame() hands the frame over to the tag, which
                // frees it with the file. The block around it closes the file before the view
                // reads it.
                auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
                frame->setMimeType("image/jpeg");
                frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
                frame->setPicture(TagLib::ByteVector(bytes.constData(), unsigned(bytes.size())));
                file.ID3v2Tag(true)->addFrame(frame);
                QVERIFY(file.save(TagLib::MPEG::File::ID3v2));
            }
            // The picture goes into the new row with the entry's own write,
            // not in a write of its own that the entry's write repeats.
            sqlite3 *handle = *static_cast<sqlite3 **>(
                QSqlDatabase::database(g_conMainDB).driver()->handle().data());
            int rowWrites = 0;
            // Set before the entry is made, so that an early update for the picture alone would be
            // counted. The insert does not count, which leaves 1 for the save.
            sqlite3_update_hook(handle, rowUpdateHook, &rowWrites);
            const auto unhook =
                qScopeGuard([handle] { sqlite3_update_hook(handle, nullptr, nullptr); });
            QVERIFY2(view->GetANDSetFileInfos(path, true, err), qPrintable(err.strErrDescr));
            id = view->currentID();
            view->SaveChanges();
            QCOMPARE(rowWrites, 1);
        } else if (road == QLatin1String("file")) {
            id = QStringLiteral("1");
            selectRowOf(id);
            QVERIFY(view->AddVorschaucover(jpg, true, err));
        } else {
            id = QStringLiteral("2");
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            // Bound as a value, since bytes cannot be written into the text of a statement as they
            // are.
            QVERIFY(q.prepare(
                QStringLiteral("UPDATE tblAudioMain SET Vorschaucover = ? WHERE ID = 2")));
            q.addBindValue(bytes);
            QVERIFY(q.exec());
            selectRowOf(id);
        }
        QSqlQuery stored(QSqlDatabase::database(g_conMainDB));
        QVERIFY(
            stored.exec(QStringLiteral("SELECT Vorschaucover FROM tblAudioMain WHERE ID = ") + id));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toByteArray(), bytes);
        QCOMPARE(view->currentEntry().Vorschaucover, bytes);

        PreviewCoverLabel *panel = view->imgCoverVorschau;
        // The picture keeps its shape within the panel: a space of 160 by 200 would give 160 by
        // 120. The pixmap must have just this size, neither the original's nor the full panel's.
        const QSize shown =
            QSize(1600, 1200).scaled(panel->contentsRect().size(), Qt::KeepAspectRatio);
        QCOMPARE(panel->pixmap().size(), shown);
        // Painted: the picture's colour in the middle of the slot.
        const QImage painted = panel->grab().toImage();
        // JPEG changes colours slightly, so the red may be off by less than 12 from 200, and green
        // and blue need only stay low. A grey or white middle would mean that nothing was painted.
        const QColor middle = painted.pixelColor(painted.rect().center());
        QVERIFY2(qAbs(middle.red() - 200) < 12 && middle.green() < 50 && middle.blue() < 55,
                 qPrintable(middle.name()));
    }

    void albumTitleAsSearchText_data()
    {
        // The text that is cut leaves the blanks around it, which is why two blanks remain in
        // "Greatest Hits  2" and one at the end of "Best of ". "Vol" counts only as a word of its
        // own, so "Revolution" and "Volume" stay.
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("expected");
        QTest::newRow("volume mark") << "Greatest Hits Vol. 2"
                                     << "Greatest Hits  2";
        QTest::newRow("Vol as a word") << "Hits vol 3"
                                       << "Hits  3";
        QTest::newRow("Vol inside a word stays") << "Revolution"
                                                 << "Revolution";
        QTest::newRow("Volume stays") << "Volume One"
                                      << "Volume One";
        QTest::newRow("brackets") << "Best of (Remastered)"
                                  << "Best of ";
        QTest::newRow("disc mark then brackets") << "Live (CD 1) Bonus"
                                                 << "Live  Bonus";
        // The closing bracket comes before the opening one, so there is no pair to cut and the
        // title stays whole.
        QTest::newRow("closing before opening") << "A) b (c"
                                                << "A) b (c";
    }
    void albumTitleAsSearchText()
    {
        QFETCH(QString, album);
        QFETCH(QString, expected);
        // The function changes its argument and returns it too; both are checked, since callers
        // may use either.
        QCOMPARE(ctlAudio::OptimizeAlbumTitle(album), expected);
        QCOMPARE(album, expected);
    }

    void shopAddressEncodesTheKeyword()
    {
        // Stored before the view is opened. The address is built on this base, so the test can
        // compare its beginning without depending on a real service.
        fixture->store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                                 QStringLiteral("ServiceBase"),
                                 QStringLiteral("http://service.test/"));
        open();
        selectRowOf(QStringLiteral("1"));
        const QString download = view->shopAddress(ctlAudio::ShopCommand::DownloadAlbum);
        QVERIFY(download.startsWith(
            QLatin1String("http://service.test/Services/AffiliateRedirect.aspx?ID=")));
        QVERIFY(download.contains(QLatin1String("&Affiliate=Musicload&Mode=Download&Language=DE")));
        QVERIFY(download.endsWith(QLatin1String("&Search=Music&Keyword=Arrival")));
        // In an address & separates parameters and = a name from its value. Left as they are they
        // would cut the keyword after "A"; encoded they are %26 and %3D. The text is taken from
        // the panel, unsaved.
        view->cboInterpret->setEditText(QStringLiteral("A&B=C"));
        QVERIFY(view->shopAddress(ctlAudio::ShopCommand::ArtistAlbums)
                    .endsWith(QLatin1String("&Keyword=A%26B%3DC")));
    }

    void lendAndReturnSelectedRowsWithHistory()
    {
        open();
        int events = 0;
        // The signal tells the host that the lending data changed. It is expected once for a run
        // over three rows, not once per row.
        connect(view.get(), &CategoryView::BidirectionUsed, this, [&](QString &typ) {
            if (typ == QLatin1String("Verliehen"))
                ++events;
        });
        selectRowOf(QStringLiteral("2"));
        // The dialog answers by creating the manager and filling it in; the view takes it over
        // through the reference. The second hook, for returns, stays empty until it is needed.
        ctlAudio::setLendingDialogs(
            [](std::unique_ptr<VerleihManager> &lending) {
                lending = std::make_unique<VerleihManager>();
                lending->setVerliehenAn(QStringLiteral("Bernd"));
                lending->setVomDate(QDate(2026, 12, 1));
                lending->setBisDate(QDate(2026, 12, 24));
                return true;
            },
            {});
        selectRows({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")});
        view->mnuAudioVerleihVerleihen->trigger();
        QCOMPARE(events, 1);
        QCOMPARE(
            fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblLeiher WHERE Person = 'Bernd'")),
            QStringLiteral("1"));
        // "Bernd" is new, so the key is looked up after the run. The count above makes sure that
        // he was added once, not for each row.
        const QString bernd =
            fixture->cell(QStringLiteral("SELECT ID FROM tblLeiher WHERE Person = 'Bernd'"));
        // Write-protected row 3 is lent too.
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT GROUP_CONCAT(ID || ':' || IFNULL(nVerliehen, '-'), ',') "
                     "FROM (SELECT ID, nVerliehen FROM tblAudioMain ORDER BY ID)")),
                 QStringLiteral("1:%1,2:-,3:%1,4:%1").arg(bernd));
        // One open history row for each of the three entries lent, where Zurück is 0 while the
        // lending is open.
        QCOMPARE(
            fixture
                ->rows(g_conMainDB,
                       QStringLiteral(
                           "SELECT nGeliehen, Von, Bis FROM tblLeihhistorie WHERE nLeiher = %1 AND "
                           "Kategorie = 'Audio' AND Zurück = 0 ORDER BY nGeliehen")
                           .arg(bernd))
                .size(),
            3);
        // The lending of entry 3 to Anna was closed by the new one.
        QCOMPARE(
            fixture->cell(QStringLiteral("SELECT Zurück FROM tblLeihhistorie WHERE nLeiher = 901 "
                                         "AND nGeliehen = 3 AND Kategorie = 'Audio'")),
            QStringLiteral("-1"));
        QCOMPARE(view->currentID(), QStringLiteral("2"));

        // Returning two of them closes their rows.
        ctlAudio::setLendingDialogs({}, [](std::unique_ptr<VerleihManager> &giveBack,
                                           const QString &person, const QString &) {
            if (!person.isEmpty())
                return false;
            giveBack = std::make_unique<VerleihManager>();
            giveBack->setZurück(true);
            giveBack->setBisDate(QDate(2026, 12, 10));
            giveBack->setBemerkung(QStringLiteral("heil zurück"));
            return true;
        });
        selectRows({QStringLiteral("1"), QStringLiteral("4")});
        view->mnuAudioVerleihZurück->trigger();
        // Entries 1 and 4 are free again, while 3 was not selected and stays with Bernd. The arg()
        // call replaces each %1 in the text.
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT GROUP_CONCAT(ID || ':' || IFNULL(nVerliehen, '-'), ',') "
                     "FROM (SELECT ID, nVerliehen FROM tblAudioMain ORDER BY ID)")),
                 QStringLiteral("1:-,2:-,3:%1,4:-").arg(bernd));
        QCOMPARE(
            fixture->cell(
                QStringLiteral(
                    "SELECT GROUP_CONCAT(nGeliehen || ':' || Zurück || ':' || Bemerkung, ',') FROM "
                    "(SELECT nGeliehen, Zurück, Bemerkung FROM tblLeihhistorie WHERE nLeiher = %1 "
                    "AND nGeliehen IN (1, 4) ORDER BY nGeliehen)")
                    .arg(bernd)),
            QStringLiteral("1:-1:heil zurück,4:-1:heil zurück"));
        // Still 1: the return did not send the signal with this type again.
        QCOMPARE(events, 1);
    }

    void lendFromThePanelIsWrittenWithTheSave()
    {
        open();
        selectRowOf(QStringLiteral("4"));
        ctlAudio::setLendingDialogs(
            [](std::unique_ptr<VerleihManager> &lending) {
                lending = std::make_unique<VerleihManager>();
                lending->setVerliehenAn(QStringLiteral("Anna"));
                lending->setVomDate(QDate(2026, 12, 2));
                lending->setBisDate(QDate(2026, 12, 9));
                return true;
            },
            {});
        view->mnuVerleihVerleihen->trigger();
        QVERIFY(view->dataChanged());
        QCOMPARE(view->lblVerliehenAn->text(), QStringLiteral("Anna"));
        QVERIFY(!view->lblVerliehenBis->text().isEmpty());
        // The panel shows the borrower already, but the history is written only with the entry, so
        // that an edit thrown away leaves no lending behind.
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT COUNT(*) FROM tblLeihhistorie WHERE nGeliehen = 4")),
                 QStringLiteral("0"));
        view->SaveChanges();
        // Anna is already among the borrowers with the key 901 and is found by her name, not added
        // again.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT nVerliehen FROM tblAudioMain WHERE ID = 4")),
                 QStringLiteral("901"));
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT nLeiher || ':' || Zurück || ':' || Von || ':' || Bis "
                     "FROM tblLeihhistorie WHERE nGeliehen = 4 AND Kategorie = 'Audio'")),
                 QStringLiteral("901:0:2026-12-02:2026-12-09"));
        // Loaded again, the panel shows the dates; the menu offers the
        // return only, also for a write-protected entry.
        selectRowOf(QStringLiteral("1"));
        selectRowOf(QStringLiteral("4"));
        QVERIFY(!view->lblVerliehenAm->text().isEmpty());
        QVERIFY(view->ShowVerleihMenue(QPoint(1, 1)));
        view->mnuVerleih->close();
        QVERIFY(!view->mnuVerleihVerleihen->isEnabled());
        QVERIFY(view->mnuVerleihZurück->isEnabled());
        selectRowOf(QStringLiteral("3"));
        // The write-protected entry has its fields locked, yet its lending menu opens and offers
        // to lend it.
        QVERIFY(view->detailsDisabled());
        QVERIFY(view->ShowVerleihMenue(QPoint(1, 1)));
        view->mnuVerleih->close();
        QVERIFY(view->mnuVerleihVerleihen->isEnabled());

        // A return made in the panel: no menu until it is saved, then the
        // open row is closed.
        selectRowOf(QStringLiteral("4"));
        ctlAudio::setLendingDialogs({}, [](std::unique_ptr<VerleihManager> &giveBack,
                                           const QString &person, const QString &) {
            // For a single entry the dialog is given the borrower's name, unlike in the run over
            // several rows. False for another name would leave the label filled and fail the check
            // below.
            if (person != QLatin1String("Anna"))
                return false;
            giveBack = std::make_unique<VerleihManager>();
            giveBack->setZurück(true);
            giveBack->setBisDate(QDate(2026, 12, 5));
            return true;
        });
        QVERIFY(view->ShowVerleihMenue(QPoint(1, 1)));
        view->mnuVerleih->close();
        view->mnuVerleihZurück->trigger();
        QVERIFY(view->lblVerliehenAn->text().isEmpty());
        // While the return waits to be saved the menu does not open, so no second lending can be
        // put on top of it.
        QVERIFY(!view->ShowVerleihMenue(QPoint(1, 1)));
        view->SaveChanges();
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT IFNULL(nVerliehen, '-') FROM tblAudioMain WHERE ID = 4")),
                 QStringLiteral("-"));
        // The same history row is closed with -1 and takes the date of the return, 5 December, in
        // place of the planned 9 December.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Zurück || ':' || Bis FROM tblLeihhistorie "
                                              "WHERE nGeliehen = 4 AND Kategorie = 'Audio'")),
                 QStringLiteral("-1:2026-12-05"));
    }

    // A run over the selected rows after an edit in the panel: the edit is
    // saved first, and no later save of the panel writes its old borrower
    // or link over what the run wrote.
    void runsKeepThePanelsEditAndTheirOwnWrites_data()
    {
        // The column holds a piece of SQL, put into the query later. It gives 1 for a row that has
        // the value the run wrote and 0 for one that has not.
        QTest::addColumn<bool>("lend");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lend all") << true
                                  << "IFNULL(nVerliehen, '-') = (SELECT ID FROM tblLeiher "
                                     "WHERE Person = 'Bernd')"
                                  << "1:1,2:1,3:1,4:1";
        // The write-protected row 3 keeps its missing link.
        QTest::newRow("link all") << false << "IFNULL(nCover, 0) = 77"
                                  << "1:1,2:1,3:0,4:1";
    }
    void runsKeepThePanelsEditAndTheirOwnWrites()
    {
        QFETCH(bool, lend);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {QStringLiteral("INSERT INTO tblCover (ID, Name) VALUES (77, 'Arrival')")}));
        ctlAudio::setLendingDialogs(
            [](std::unique_ptr<VerleihManager> &lending) {
                lending = std::make_unique<VerleihManager>();
                lending->setVerliehenAn(QStringLiteral("Bernd"));
                lending->setVomDate(QDate(2026, 12, 1));
                lending->setBisDate(QDate(2026, 12, 24));
                return true;
            },
            {});
        open();
        selectRowOf(QStringLiteral("2"));
        // An unsaved edit in entry 2, which is both current and among the selected rows. The run
        // would write the table behind the panel's back, so the edit has to be saved before it.
        view->txtTitel->setText(QStringLiteral("Yesterday (Remaster)"));
        QVERIFY(view->dataChanged());
        selectRows(
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
        if (lend)
            view->mnuAudioVerleihVerleihen->trigger();
        else
            view->SetOrDeleteCoverLink(true, QStringLiteral("77"));
        // The next row change saves whatever the panel still holds.
        selectRowOf(QStringLiteral("4"));
        // Two changes of row and a save give an outdated panel several chances to write its old
        // borrower or cover over the new one in row 2.
        selectRowOf(QStringLiteral("2"));
        view->SaveChanges();
        QCOMPARE(fixture->cell(QStringLiteral("SELECT GROUP_CONCAT(ID || ':' || (%1), ',') FROM "
                                              "(SELECT * FROM tblAudioMain ORDER BY ID)")
                                   .arg(column)),
                 expected);
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 2")),
                 QStringLiteral("Yesterday (Remaster)"));
        if (lend)
            QCOMPARE(
                fixture->cell(QStringLiteral(
                    "SELECT COUNT(*) FROM tblLeihhistorie WHERE Zurück = 0 AND Kategorie = "
                    "'Audio' AND nLeiher = (SELECT ID FROM tblLeiher WHERE Person = 'Bernd')")),
                QStringLiteral("4"));
    }

    // A pending edit that cannot be saved stops the run before any row.
    void runDoesNotStartWhenThePendingEditFails()
    {
        open();
        selectRowOf(QStringLiteral("2"));
        view->txtTitel->setText(QStringLiteral("Neu"));
        selectRows({QStringLiteral("1"), QStringLiteral("2")});
        // The trigger refuses statements that set the title. One that sets the cover alone would
        // pass, so no link at all in the table means that the run did not start, not that it was
        // refused as well.
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF Liedtitel ON "
                            "tblAudioMain BEGIN SELECT RAISE(ABORT, 'refused'); END")}));
        view->SetOrDeleteCoverLink(true, QStringLiteral("77"));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE nCover IS "
                                              "NOT NULL")),
                 QStringLiteral("0"));
        // The edit is still pending, so the user can correct it or try again.
        QVERIFY(view->dataChanged());
    }

    // Lending and returning in multi-change mode: every taken row gets the
    // borrower and an open history row, a return closes them.
    void multiChangeLendingWritesAndClosesHistory()
    {
        // Both hooks are set at once, as the test lends first and returns later in the same view.
        ctlAudio::setLendingDialogs(
            [](std::unique_ptr<VerleihManager> &lending) {
                lending = std::make_unique<VerleihManager>();
                lending->setVerliehenAn(QStringLiteral("Bernd"));
                lending->setVomDate(QDate(2026, 12, 1));
                lending->setBisDate(QDate(2026, 12, 24));
                return true;
            },
            [](std::unique_ptr<VerleihManager> &giveBack, const QString &person, const QString &) {
                // Several entries: the dialog names no single borrower.
                if (!person.isEmpty())
                    return false;
                giveBack = std::make_unique<VerleihManager>();
                giveBack->setZurück(true);
                giveBack->setBisDate(QDate(2026, 12, 10));
                return true;
            });
        open();
        selectRowOf(QStringLiteral("1"));
        selectRows({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")});
        // In this mode the lending chosen in the panel is kept for all selected rows and written
        // by SaveChanges(), the write-protected entry 3 included.
        view->MultiChange();
        view->mnuVerleihVerleihen->trigger();
        view->SaveChanges();
        const QString bernd =
            fixture->cell(QStringLiteral("SELECT ID FROM tblLeiher WHERE Person = 'Bernd'"));
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT GROUP_CONCAT(ID || ':' || IFNULL(nVerliehen, '-'), ',') "
                     "FROM (SELECT ID, nVerliehen FROM tblAudioMain ORDER BY ID)")),
                 QStringLiteral("1:%1,2:-,3:%1,4:%1").arg(bernd));
        QCOMPARE(fixture->cell(
                     QStringLiteral(
                         "SELECT GROUP_CONCAT(nGeliehen || ':' || Von || ':' || Bis, ',') FROM "
                         "(SELECT * FROM tblLeihhistorie WHERE nLeiher = %1 AND Zurück = 0 AND "
                         "Kategorie = 'Audio' ORDER BY nGeliehen)")
                         .arg(bernd)),
                 QStringLiteral("1:2026-12-01:2026-12-24,3:2026-12-01:2026-12-24,"
                                "4:2026-12-01:2026-12-24"));

        // The mode ended with the save, so the rows are selected again and it is started a second
        // time, now for two of the three.
        selectRowOf(QStringLiteral("1"));
        selectRows({QStringLiteral("1"), QStringLiteral("4")});
        view->MultiChange();
        view->mnuVerleihZurück->trigger();
        view->SaveChanges();
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT GROUP_CONCAT(ID || ':' || IFNULL(nVerliehen, '-'), ',') "
                     "FROM (SELECT ID, nVerliehen FROM tblAudioMain ORDER BY ID)")),
                 QStringLiteral("1:-,2:-,3:%1,4:-").arg(bernd));
        // Without the condition on open rows, so a history row that was added instead of closed
        // would show up as a fourth part.
        QCOMPARE(fixture->cell(
                     QStringLiteral(
                         "SELECT GROUP_CONCAT(nGeliehen || ':' || Zurück, ',') FROM (SELECT * FROM "
                         "tblLeihhistorie WHERE nLeiher = %1 ORDER BY nGeliehen)")
                         .arg(bernd)),
                 QStringLiteral("1:-1,3:0,4:-1"));
    }

    // A preview cover chosen in multi-change mode reaches every taken row
    // that is not write-protected; emptied, it goes from them all.
    void multiChangePreviewCoverReachesEveryRow()
    {
        const QString picture = fixture->dir.filePath(QStringLiteral("mini.jpg"));
        QImage(40, 40, QImage::Format_RGB32).save(picture);
        ctlAudio::setFileDialog([&picture](bool, const QString &, const QString &,
                                           const QString &) { return picture; });
        open();
        selectRowOf(QStringLiteral("1"));
        selectRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        view->MultiChange();
        view->mnuVorschaucoverAdd->trigger();
        view->SaveChanges();
        const QString size = QString::number(QFileInfo(picture).size());
        // Entry 3 was selected but is write-protected, and entry 4 was not selected; both show a
        // dash. The length is compared with the file's, so the bytes were taken as they are.
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT GROUP_CONCAT(ID || ':' || IFNULL(length(Vorschaucover), '-'), ',') "
                     "FROM (SELECT * FROM tblAudioMain ORDER BY ID)")),
                 QStringLiteral("1:%1,2:%1,3:-,4:-").arg(size));

        selectRowOf(QStringLiteral("2"));
        selectRows({QStringLiteral("1"), QStringLiteral("2")});
        view->MultiChange();
        // Deleting a cover asks first; the answer is queued before the menu entry is triggered.
        fixture->messages->queueAnswer(Answer::Yes);
        view->mnuVorschaucoverDelete->trigger();
        view->SaveChanges();
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT COUNT(*) FROM tblAudioMain WHERE Vorschaucover IS NOT NULL")),
                 QStringLiteral("0"));
    }

    // A preview cover that cannot be taken (over the size a picture may
    // have) changes nothing in multi-change mode: every taken row keeps its
    // own cover, none gets that of the entry shown.
    void multiChangeRefusedPreviewCoverKeepsEachRowsCover()
    {
        // Covers of two and three bytes, different on purpose: if the shown entry's cover were
        // written to both rows, row 2 would read 0102.
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {QStringLiteral("UPDATE tblAudioMain SET Vorschaucover = x'0102' WHERE ID = 1"),
             QStringLiteral("UPDATE tblAudioMain SET Vorschaucover = x'030405' WHERE ID = 2")}));
        const QString picture = fixture->dir.filePath(QStringLiteral("big.jpg"));
        {
            QFile big(picture);
            QVERIFY(big.open(QIODevice::WriteOnly));
            // One byte over the limit, made by setting the length, without writing any content.
            // The size is what makes the view refuse it.
            QVERIFY(big.resize(BoundedRead::PictureBytes + 1));
        }
        ctlAudio::setFileDialog([&picture](bool, const QString &, const QString &,
                                           const QString &) { return picture; });
        open();
        selectRowOf(QStringLiteral("1"));
        selectRows({QStringLiteral("1"), QStringLiteral("2")});
        view->MultiChange();
        fixture->messages->shown.clear();
        view->mnuVorschaucoverAdd->trigger();
        QCOMPARE(fixture->messages->shown.size(), 1);
        view->SaveChanges();
        // hex() of a null is an empty text, so entries 3 and 4 end after the colon.
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT GROUP_CONCAT(ID || ':' || hex(Vorschaucover), ',') "
                                    "FROM (SELECT * FROM tblAudioMain ORDER BY ID)")),
                 QStringLiteral("1:0102,2:030405,3:,4:"));
    }

    // The preview cover's dialog opens where a picture was chosen last,
    // wherever in the program: the audio view's own older setting counts
    // only while no picture was chosen since.
    void previewCoverDialogOpensWhereAPictureWasChosenLast()
    {
        const QString older = fixture->dir.filePath(QStringLiteral("older"));
        const QString chosen = fixture->dir.filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(older));
        QVERIFY(QDir().mkpath(chosen));
        // The audio view's own older setting. The general memory of picture folders is still empty
        // at this point, so the first dialog has to use this one.
        g_objUser->setLastOpenPathCover(older);
        QString offered;
        ctlAudio::setFileDialog(
            [&offered](bool, const QString &, const QString &, const QString &folder) {
                offered = folder;
                return QString();
            });
        open();
        selectRowOf(QStringLiteral("1"));
        view->mnuVorschaucoverAdd->trigger();
        QCOMPARE(offered, older);
        // A picture chosen elsewhere (the DVD archive's preview cover).
        AppFolders::rememberFolder(AppFolders::FileKind::Pictures,
                                   QDir(chosen).filePath(QStringLiteral("mini.jpg")));
        // The folder is taken from the path of a file, which need not exist. It is newer than the
        // view's own setting and therefore wins at the second dialog.
        view->mnuVorschaucoverAdd->trigger();
        QCOMPARE(offered, chosen);
    }

    // A multi-change of a tag field writes the tags of the taken files.
    void multiChangeWritesTheTags()
    {
        const QString path = copyFixture(QStringLiteral("flac_tags.flac"));
        attachFile(QStringLiteral("1"), path, QStringLiteral("FLAC"));
        g_objUser->setAutoTagWrite(true);
        open();
        selectRowOf(QStringLiteral("1"));
        // Entry 2 has no file. It takes the album in the catalogue but leaves nothing to write,
        // and it must not disturb the writing for entry 1.
        selectRows({QStringLiteral("1"), QStringLiteral("2")});
        view->MultiChange();
        view->cboAlbum->setEditText(QStringLiteral("Gold"));
        view->SaveChanges();
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Album FROM AudioMain WHERE ID = 1")),
                 QStringLiteral("Gold"));
        QCOMPARE(probeAlbum(path), QStringLiteral("Gold"));
    }

    // The multi-change writes only the files whose tag differs from what
    // their entry gives: a file that holds it already keeps its bytes and
    // its time of change.
    void multiChangeLeavesFilesHoldingTheTagAlone()
    {
        const QString holding = copyFixture(QStringLiteral("flac_tags.flac"));
        const QString other = fixture->dir.filePath(QStringLiteral("other.flac"));
        QVERIFY(QFile::copy(holding, other));
        QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
        attachFile(QStringLiteral("1"), holding, QStringLiteral("FLAC"));
        attachFile(QStringLiteral("2"), other, QStringLiteral("FLAC"));
        g_objUser->setAutoTagWrite(true);
        open();
        // Sets one album on entries 1 and 2 by way of the multi-change. It is used twice: first to
        // bring the files level with their entries, then for the change that is checked.
        auto changeAlbum = [this](const QString &album) {
            selectRowOf(QStringLiteral("1"));
            selectRows({QStringLiteral("1"), QStringLiteral("2")});
            view->MultiChange();
            view->cboAlbum->setEditText(album);
            view->SaveChanges();
        };
        // Both files take their entry's tag.
        changeAlbum(QStringLiteral("Gold"));
        QCOMPARE(probeAlbum(holding), QStringLiteral("Gold"));
        QCOMPARE(probeAlbum(other), QStringLiteral("Gold"));

        // The first file gets the next album by another program first.
        ErrPair err;
        // Reading fills a global record, from which the fields are copied. All except the album
        // stay as they are, so after the write below the file holds exactly what its entry will
        // give once its album is "Platin" too.
        QVERIFY(AudioAnalyser().GetHeaderAndTag(holding, err));
        AudioTagFields fields;
        fields.title = udtAudioHeaderAndTag.strTitle;
        fields.artist = udtAudioHeaderAndTag.strArtist;
        fields.album = QStringLiteral("Platin");
        fields.genre = udtAudioHeaderAndTag.strGenre;
        fields.year = udtAudioHeaderAndTag.strYear;
        fields.track = QString::number(udtAudioHeaderAndTag.intTrack);
        AudioTagWriter writer;
        QVERIFY(writer.write(holding, fields));
        // Both files are dated back to 2020. A file written again gets the present time, so the
        // time of change tells whether it was touched even if its bytes came out the same.
        const QDateTime past(QDate(2020, 1, 2), QTime(3, 4, 5));
        for (const QString &path : {holding, other}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(past, QFileDevice::FileModificationTime));
        }
        // Taken after the outside write and the change of date, directly before the run that is
        // checked.
        const QByteArray holdingBytes = digest(holding);

        changeAlbum(QStringLiteral("Platin"));
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT GROUP_CONCAT(Album, ',') FROM AudioMain WHERE ID IN (1, 2)")),
                 QStringLiteral("Platin,Platin"));
        // The first file already has "Platin", so bytes and date stay. The second still had "Gold"
        // and must show both the new album and a new date.
        QCOMPARE(digest(holding), holdingBytes);
        QCOMPARE(QFileInfo(holding).lastModified(), past);
        QCOMPARE(probeAlbum(other), QStringLiteral("Platin"));
        QVERIFY(QFileInfo(other).lastModified() != past);
        QVERIFY(fixture->messages->shown.isEmpty());
    }

    // A row deleted meanwhile is passed over when its turn comes: the rows
    // before and after it take the change, in the catalogue and in their
    // files' tags, and a message names the gone row.
    void multiChangePassesOverARowDeletedMeanwhile()
    {
        const QString path = copyFixture(QStringLiteral("flac_tags.flac"));
        attachFile(QStringLiteral("1"), path, QStringLiteral("FLAC"));
        g_objUser->setAutoTagWrite(true);
        open();
        selectRowOf(QStringLiteral("1"));
        selectRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
        view->MultiChange();
        view->cboAlbum->setEditText(QStringLiteral("Gold"));
        // Deleted after the mode was started, when entry 2 is already among the rows to be
        // changed. That is how a deletion by another program looks to the view.
        QVERIFY(CommonFixture::exec(g_conMainDB, {"DELETE FROM tblAudioMain WHERE ID = 2"}));
        // Counted before the save, so that one more message can be demanded whatever was shown
        // earlier.
        const qsizetype shown = fixture->messages->shown.size();
        view->SaveChanges();

        QVERIFY(!view->multiChangeActive());
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT GROUP_CONCAT(ID || ':' || IFNULL(Album, '-'), ',') FROM (SELECT ID, "
                     "Album FROM AudioMain ORDER BY ID)")),
                 QStringLiteral("1:Gold,3:-,4:Gold"));
        QCOMPARE(fixture->messages->shown.size(), shown + 1);
        // The text ends its first line with the number of rows passed over, 1, and the entry's
        // name follows below it.
        QVERIFY2(fixture->messages->shown.last().text.startsWith(
                     QStringLiteral("Diese Einträge wurden übergangen, weil ein anderes Programm "
                                    "sie inzwischen gelöscht hat: 1\n")),
                 qPrintable(fixture->messages->shown.last().text));
        QCOMPARE(fixture->messages->shown.last().icon, MessageService::Icon::Warning);
        QCOMPARE(probeAlbum(path), QStringLiteral("Gold"));
    }

    // The grid menu's lending and cover entries by the state of the rows.
    void gridMenuRulesByRowState_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("coverModule");
        // nav, add, delete link, lend, return, cover functions
        QTest::addColumn<QString>("expected");
        // Six digits, one for each function in the order above. An unlinked, unlent row gives
        // 010101: it may get a link, may be lent, and the cover submenu is open.
        QTest::newRow("one plain row") << "" << QStringList{"1"} << false << true << "010101";
        QTest::newRow("one lent, linked row")
            << "UPDATE tblAudioMain SET nVerliehen = 901, nCover = 77 WHERE ID = 1"
            << QStringList{"1"} << false << true << "111011";
        // For a write-protected row, adding and deleting a link are off, but going to the cover
        // and lending stay possible.
        QTest::newRow("one write-protected, linked row")
            << "UPDATE tblAudioMain SET nCover = 77 WHERE ID = 3" << QStringList{"3"} << false
            << true << "100101";
        // With several rows the way to one cover is off, and the rest is on, both lending and
        // returning, since the rows may differ in state.
        QTest::newRow("two rows, the panel's lent")
            << "UPDATE tblAudioMain SET nVerliehen = 901 WHERE ID = 1" << QStringList{"1", "2"}
            << false << true << "011111";
        QTest::newRow("multi-change") << "UPDATE tblAudioMain SET nVerliehen = 901 WHERE ID = 1"
                                      << QStringList{"1", "2"} << true << true << "011111";
        // The single functions keep the state the row gives them; the last digit shows that their
        // submenu is disabled as a whole, which puts them out of reach.
        QTest::newRow("cover module off") << "UPDATE tblAudioMain SET nCover = 77 WHERE ID = 1"
                                          << QStringList{"1"} << false << false << "111100";
    }
    void gridMenuRulesByRowState()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, rows);
        QFETCH(bool, multi);
        QFETCH(bool, coverModule);
        QFETCH(QString, expected);
        // Inserted before the row's own setup, which refers to the cover by its key 77.
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {QStringLiteral("INSERT INTO tblCover (ID, Name) VALUES (77, 'Arrival')")}));
        if (!setup.isEmpty())
            QVERIFY(CommonFixture::exec(g_conMainDB, {setup}));
        g_objUser->setCoverModuleIsActive(coverModule);
        // The hook only has to be there: it cancels if it is called, so that no wizard can open
        // during the test.
        ctlAudio::setCoverLinkWizard(
            [](const QString &, const QString &, QString &, QString &, qint32 &) { return false; });
        open();
        selectRowOf(rows.first());
        selectRows(rows);
        if (multi)
            view->MultiChange();
        emit view->grid()->customContextMenuRequested(QPoint(5, 5));
        view->gridMenu()->close();
        QString state;
        // The order of this list has to match the order of the digits in the data. The submenu is
        // asked through its menuAction(), which carries its enabled state.
        for (const QAction *a :
             {view->mnuAudioCoverNav, view->mnuAudioCoverAdd, view->mnuAudioCoverDelete,
              view->mnuAudioVerleihVerleihen, view->mnuAudioVerleihZurück,
              view->mnuAudioCoverFunktionen->menuAction()})
            state += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        ctlAudio::setCoverLinkWizard({});
        QCOMPARE(state, expected);
        QVERIFY(view->mnuAudioNew->isEnabled());
    }

    // The drop picture reads a chosen file's details into the entry.
    void dropPictureReadsFileDetails()
    {
        const QString path = copyFixture(QStringLiteral("flac_tags.flac"));
        ctlAudio::setFileDialog(
            [&path](bool, const QString &, const QString &, const QString &) { return path; });
        open();
        selectRowOf(QStringLiteral("2"));
        // A double click on the picture opens the file dialog. The path is in the table without an
        // explicit save, so this road stores the entry itself.
        QTest::mouseDClick(view->imgDragDrop, Qt::LeftButton);
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Dateipfad FROM tblAudioMain WHERE ID = 2")),
                 path);
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it is required
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_AudioFiles)
#include "tst_audiofiles.moc"
