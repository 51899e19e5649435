// Portable players: the rows of tblPlayerSettings and the copy of one file
// to a player that is found by the label of its volume.

#include "common/commonfixture.h"

#include "media/playerwizzard.h"

#include <QDirIterator>

namespace {

// Checks PlayerWizzard without a dialog: saving, listing and deleting players, copying one file to
// a player, and splitting stored volume names. The global udtPlayerSettings carries the player in
// and out of the calls: it is filled before a save or a copy, and a load or a successful save
// leaves the row's ID in it. Volumes are plain folders under the fixture's directory whose label,
// ready flag and free space are invented by the test. The copy test runs from a data table and
// afterwards searches the whole tree, so a file in a wrong place fails it as surely as a missing
// one.
class FakeVolumes : public VolumeService
{
public:
    // The free space is whatever the test puts into the list, so a full player needs no full disk.
    QList<PlayerVolume> volumes() const override { return list; }
    QList<PlayerVolume> list;
};

} // namespace

// Lets the data table carry the outcome as a column of its own type. The macro has to stand at
// file scope, outside the namespace.
Q_DECLARE_METATYPE(CopyOutcome)

class tst_PlayerWizzard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The hooks and the settings are shared by the whole program. A progress hook left in place
    // would also interrupt the copies of later rows, and a leftover ID would make the next save an
    // update.
    void cleanup()
    {
        PlayerWizzard::setVolumeService(nullptr);
        PlayerWizzard::setCopyProgressHook({});
        PlayerWizzard().CleanUpGlobalUDT();
    }

    // Follows players through insert, list, update and delete, and then uses an ID whose row is
    // gone.
    void storesListsAndDeletesPlayers()
    {
        CommonFixture f;
        QVERIFY(f.openCatalogue());
        PlayerWizzard w;
        // Clearing the settings first makes each save an insert. A successful save leaves the new
        // row's ID in the global settings; a failed one gives -1, which the comparison of the IDs
        // below catches.
        const auto add = [&](const QString &name, bool audio) {
            w.CleanUpGlobalUDT();
            udtPlayerSettings.strVolumeName = QStringLiteral("/media/x (X)");
            udtPlayerSettings.strPlayerName = name;
            udtPlayerSettings.strSupportedFormats = QStringLiteral("3;7");
            udtPlayerSettings.blnIsAudioPlayer = audio;
            ErrPair err;
            return w.SaveSetting(err) ? udtPlayerSettings.intID : -1;
        };
        // Saved against the order of the names, so the list has to sort by name and not by ID.
        const qint32 zeta = add(QStringLiteral("Zeta"), true);
        const qint32 alpha = add(QStringLiteral("Alpha"), true);
        const qint32 film = add(QStringLiteral("Film"), false);
        QVERIFY(zeta > 0 && alpha > zeta && film > alpha);

        // Joins name and ID in the order the list gives them. If Zeta got 1 and Alpha 2, the audio
        // players read "Alpha=2", "Zeta=1".
        const auto names = [&](const QString &module) {
            QStringList out;
            for (const PlayerWizzard::PlayerEntry &p : w.GetPlayerNameList(module))
                out << p.name + QLatin1Char('=') + QString::number(p.id);
            return out;
        };
        QCOMPARE(names(QStringLiteral("Audio")),
                 (QStringList{QStringLiteral("Alpha=%1").arg(alpha),
                              QStringLiteral("Zeta=%1").arg(zeta)}));
        // Anything but "Audio" lists the video players, "audio" included.
        QCOMPARE(names(QStringLiteral("audio")), QStringList{QStringLiteral("Film=%1").arg(film)});

        // A stored player saved again updates its row.
        w.LoadSetting(alpha);
        QCOMPARE(udtPlayerSettings.strSupportedFormats, QStringLiteral("3;7"));
        // A start folder that was never set loads as an empty text.
        QVERIFY(udtPlayerSettings.strStartFolderName.isEmpty());
        udtPlayerSettings.strPlayerName = QStringLiteral("Alpha 2");
        udtPlayerSettings.blnUseStartFolder = true;
        udtPlayerSettings.strStartFolderName = QStringLiteral("Music");
        ErrPair err;
        QVERIFY(w.SaveSetting(err));
        // The same ID as before: the save changed the row loaded above instead of adding one.
        QCOMPARE(udtPlayerSettings.intID, alpha);
        // Reads the row itself; both flags are stored as -1 for true.
        QCOMPARE(f.rows(g_conUserDB, QStringLiteral("SELECT PlayerName, UseStartFolder, "
                                                    "StartFolderName, IsAudioPlayer FROM "
                                                    "tblPlayerSettings WHERE ID=%1")
                                         .arg(alpha)),
                 QStringList{QStringLiteral("Alpha 2|-1|Music|-1")});

        // Gone rows: deleting works, updating a vanished row is reported.
        QVERIFY(w.DeleteSetting(alpha));
        // Only Zeta is left among the audio players.
        QCOMPARE(names(QStringLiteral("Audio")).size(), 1);
        // The global settings still hold the deleted ID, so this is an update that finds no row.
        // It has to fail with an error instead of passing in silence or adding the player again.
        QVERIFY(!w.SaveSetting(err));
        QVERIFY(err.strErrDescr.contains(QStringLiteral("PlayerWizzard")));
        // Loading an ID without a row puts the settings back to -1, the mark of a player not yet
        // stored.
        w.LoadSetting(alpha);
        QCOMPARE(udtPlayerSettings.intID, -1);
    }

    // Each row is a copy of a 3000 byte file of medium 9. Volumes are folder names below one base
    // directory, and the landing place is given relative to that base; an empty one means that
    // nothing new may lie on any volume.
    void copiesOneFile_data()
    {
        QTest::addColumn<QStringList>("volumes"); // "name|label|ready|free"
        QTest::addColumn<QString>("stored");      // "name|label"
        QTest::addColumn<QString>("formats");
        QTest::addColumn<QString>("startFolder"); // "" off, else the relative folder
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("source"); // "song" or "missing"
        QTest::addColumn<int>("breakAfter"); // interrupt after so many bytes, -1 never
        QTest::addColumn<CopyOutcome>("outcome");
        QTest::addColumn<QString>("landed"); // "volume/relative path" or ""

        // One ready volume with far more room than the file needs, for the rows that test
        // something else.
        const QStringList one{QStringLiteral("v1|PLAYER|1|100000")};
        QTest::newRow("stored mount carries the label")
            << one << "v1|PLAYER"
            << "5;9"
            << ""
            << ""
            << "song" << -1 << CopyOutcome::Copied << "v1/song.mp3";
        // Another volume now sits at the stored mount v1. The label decides, so the file goes to
        // v2.
        QTest::newRow("mounted elsewhere: found by label")
            << QStringList{QStringLiteral("v1|OTHER|1|100000"),
                           QStringLiteral("v2|PLAYER|1|100000")}
            << "v1|PLAYER"
            << "9"
            << ""
            << ""
            << "song" << -1 << CopyOutcome::Copied << "v2/song.mp3";
        // v1 comes first in the list and by name, yet the stored mount v2 carries the label too
        // and is preferred.
        QTest::newRow("label on two volumes: the stored one wins")
            << QStringList{QStringLiteral("v1|PLAYER|1|100000"),
                           QStringLiteral("v2|PLAYER|1|100000")}
            << "v2|PLAYER"
            << "9"
            << ""
            << ""
            << "song" << -1 << CopyOutcome::Copied << "v2/song.mp3";
        // The stored mount v3 does not exist, so it cannot settle the tie. The list names v2
        // first, and the file still goes to v1: the mount path decides, not the order of the list.
        QTest::newRow("label on two volumes: else the first by mount")
            << QStringList{QStringLiteral("v2|PLAYER|1|100000"),
                           QStringLiteral("v1|PLAYER|1|100000")}
            << "v3|PLAYER"
            << "9"
            << ""
            << ""
            << "song" << -1 << CopyOutcome::Copied << "v1/song.mp3";
        // The mount is the stored one, but the label has to match exactly, case included.
        QTest::newRow("label differs in case")
            << QStringList{QStringLiteral("v1|player|1|100000")} << "v1|PLAYER"
            << "9"
            << ""
            << ""
            << "song" << -1 << CopyOutcome::PlayerNotFound << "";
        // Mount and label both match; a volume that is not ready is passed over all the same.
        QTest::newRow("volume not ready")
            << QStringList{QStringLiteral("v1|PLAYER|0|100000")} << "v1|PLAYER"
            << "9"
            << ""
            << ""
            << "song" << -1 << CopyOutcome::PlayerNotFound << "";
        QTest::newRow("player missing") << QStringList{} << "v1|PLAYER"
                                        << "9"
                                        << ""
                                        << ""
                                        << "song" << -1 << CopyOutcome::PlayerNotFound << "";
        // Two empty labels do not count as a match, even at the stored mount, since an empty label
        // identifies no player.
        QTest::newRow("unlabelled player") << QStringList{QStringLiteral("v1||1|100000")} << "v1|"
                                           << "9"
                                           << ""
                                           << ""
                                           << "song" << -1 << CopyOutcome::PlayerNotFound << "";
        // "5;90" contains the digit 9 but not the entry 9. The list is compared by whole IDs, not
        // searched as text.
        QTest::newRow("format not played") << one << "v1|PLAYER"
                                           << "5;90"
                                           << ""
                                           << ""
                                           << "song" << -1 << CopyOutcome::Unsupported << "";
        // An empty list means that nothing is played, not that everything is.
        QTest::newRow("no formats") << one << "v1|PLAYER"
                                    << ""
                                    << ""
                                    << ""
                                    << "song" << -1 << CopyOutcome::Unsupported << "";
        QTest::newRow("source missing") << one << "v1|PLAYER"
                                        << "9"
                                        << ""
                                        << ""
                                        << "missing" << -1 << CopyOutcome::Missing << "";
        // The file has 3000 bytes and so has the free space. The copy needs more room than the
        // size of the file, so an exact fit is refused.
        QTest::newRow("full: free space equals the size")
            << QStringList{QStringLiteral("v1|PLAYER|1|3000")} << "v1|PLAYER"
            << "9"
            << ""
            << ""
            << "song" << -1 << CopyOutcome::NoRoom << "";
        QTest::newRow("start folder, relative to the player")
            << one << "v1|PLAYER"
            << "9"
            << "Music/Pop"
            << ""
            << "song" << -1 << CopyOutcome::Copied << "v1/Music/Pop/song.mp3";
        // A start folder that is not there is not created; the file goes to the root instead of
        // failing.
        QTest::newRow("start folder missing: the root")
            << one << "v1|PLAYER"
            << "9"
            << "Nowhere"
            << ""
            << "song" << -1 << CopyOutcome::Copied << "v1/song.mp3";
        // From v1 this path leads out to a neighbouring folder. The file must stay on the player,
        // so it goes to the root of v1.
        QTest::newRow("start folder leaving the player: the root")
            << one << "v1|PLAYER"
            << "9"
            << "../v2"
            << ""
            << "song" << -1 << CopyOutcome::Copied << "v1/song.mp3";
        // Arrival does not exist beforehand and is made inside the start folder, not in the root.
        QTest::newRow("album folder made")
            << one << "v1|PLAYER"
            << "9"
            << "Music/Pop"
            << "Arrival"
            << "song" << -1 << CopyOutcome::Copied << "v1/Music/Pop/Arrival/song.mp3";
        // Taken as a path, this name would climb from v1 to the folder above it. Unlike a bad
        // start folder it does not fall back to the root: the copy fails with an error.
        QTest::newRow("album name with a slash") << one << "v1|PLAYER"
                                                 << "9"
                                                 << ""
                                                 << "a/../.."
                                                 << "song" << -1 << CopyOutcome::Failed << "";
        // Has no slash and would still lead out of the target folder, so a check for slashes alone
        // would not catch it.
        QTest::newRow("album name of dots") << one << "v1|PLAYER"
                                            << "9"
                                            << ""
                                            << ".."
                                            << "song" << -1 << CopyOutcome::Failed << "";
        // Old already holds a song.mp3 of three bytes, and the copy has to take its place.
        QTest::newRow("file already there is replaced")
            << one << "v1|PLAYER"
            << "9"
            << "Old"
            << ""
            << "song" << -1 << CopyOutcome::Copied << "v1/Old/song.mp3";
        // With 0 the hook lets the copy go on only while nothing is written, so the first bytes
        // reported stop it. No partial file may stay behind.
        QTest::newRow("copy interrupted") << one << "v1|PLAYER"
                                          << "9"
                                          << ""
                                          << ""
                                          << "song" << 0 << CopyOutcome::Failed << "";
    }

    // Builds the volumes and the source from the row, copies once, and then checks outcome, error,
    // messages and files in turn.
    void copiesOneFile()
    {
        QFETCH(QStringList, volumes);
        QFETCH(QString, stored);
        QFETCH(QString, formats);
        QFETCH(QString, startFolder);
        QFETCH(QString, album);
        QFETCH(QString, source);
        QFETCH(int, breakAfter);
        QFETCH(CopyOutcome, outcome);
        QFETCH(QString, landed);

        CommonFixture f;
        const QString base = f.dir.filePath(QStringLiteral("mnt"));
        auto fake = std::make_shared<FakeVolumes>();
        for (const QString &v : volumes) {
            // "v1|PLAYER|1|100000" becomes the root mnt/v1, the label PLAYER, ready, with 100000
            // bytes free. The split keeps empty parts, so the positions also hold for
            // "v1||1|100000".
            const QStringList p = v.split(QLatin1Char('|'));
            QDir().mkpath(base + QLatin1Char('/') + p[0] + QStringLiteral("/Music/Pop"));
            QDir().mkpath(base + QLatin1Char('/') + p[0] + QStringLiteral("/Old"));
            fake->list.append({base + QLatin1Char('/') + p[0], p[1], p[2] == QLatin1String("1"),
                               p[3].toLongLong()});
        }
        PlayerWizzard::setVolumeService(fake);
        // A file of the same name already lies in "Old" on every volume.
        for (const PlayerVolume &v : fake->list) {
            QFile old(v.rootPath + QStringLiteral("/Old/song.mp3"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The file is closed, and its content written out, when it goes out of scope at the
            // end of each pass, before the copy starts.
            old.write("old");
        }
        const QString song = f.dir.filePath(QStringLiteral("song.mp3"));
        QFile s(song);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write(QByteArray(3000, 'x'));
        // Closed by hand because the object lives until the end of the test. Bytes still in its
        // buffer would make the source look shorter than 3000 to the copy.
        s.close();
        // The hook gets the bytes written so far and stops the copy by returning false. With -1
        // none is set and the copy runs through.
        if (breakAfter >= 0)
            PlayerWizzard::setCopyProgressHook(
                [breakAfter](qint64 written) { return written <= breakAfter; });

        const QStringList st = stored.split(QLatin1Char('|'));
        PlayerWizzard w;
        w.CleanUpGlobalUDT();
        // Uses PlayerWizzard's own function to join mount and label, so the text has the form that
        // the copy later takes apart.
        udtPlayerSettings.strVolumeName =
            PlayerWizzard::volumeName(base + QLatin1Char('/') + st[0], st[1]);
        udtPlayerSettings.strSupportedFormats = formats;
        // An empty column switches the start folder off. The album option below is on in each row,
        // so an empty album name must not make a folder either.
        udtPlayerSettings.blnUseStartFolder = !startFolder.isEmpty();
        udtPlayerSettings.strStartFolderName = startFolder;
        udtPlayerSettings.blnAutoCreateAlbumFolder = true;

        ErrPair err;
        // 9 is the ID of the file's medium, the one looked for in the list of formats. The other
        // source is a path where no file was created.
        const CopyOutcome got = w.CopyFile2Player(
            9, source == QLatin1String("song") ? song : f.dir.filePath(QStringLiteral("gone.mp3")),
            album, err);
        // Compared as numbers, so a mismatch prints both values.
        QCOMPARE(int(got), int(outcome));
        // An error is filled in for a failed copy alone. A missing source, a format not played or
        // a lack of room is told by the outcome, with no error set.
        QCOMPARE(err.lngErrNo != 0, outcome == CopyOutcome::Failed);
        // Of all the outcomes, only a player that was not found shows a message.
        QCOMPARE(f.messages->shown.size(), outcome == CopyOutcome::PlayerNotFound ? 1 : 0);

        // Where the file went, and that nothing else was left on a player.
        QStringList files;
        // Takes in hidden files, so a temporary file left under a dotted name would show up too.
        // With no volumes the base folder does not exist and nothing is found.
        QDirIterator it(base, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(base).relativeFilePath(it.next());
            // Drops the files laid out beforehand, except where one of them is the target. For
            // v1/song.mp3 the list leaves out v1/Old/song.mp3; for v1/Old/song.mp3 it keeps it.
            if (path == landed || !path.endsWith(QLatin1String("/Old/song.mp3")))
                files << path;
        }
        QCOMPARE(files, landed.isEmpty() ? QStringList() : QStringList{landed});
        // In the row that replaces a file, the size tells the new content from the three old
        // bytes.
        if (!landed.isEmpty())
            QCOMPARE(QFileInfo(base + QLatin1Char('/') + landed).size(), qint64(3000));
        // Every other player's file of that name, and this one's after a
        // failed copy, keeps its old content.
        for (const PlayerVolume &v : fake->list) {
            const QString oldPath = v.rootPath + QStringLiteral("/Old/song.mp3");
            // The one file that was meant to be replaced; its size is checked above.
            if (QDir(base).relativeFilePath(oldPath) == landed)
                continue;
            QFile old(oldPath);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old"));
        }
    }

    void volumeNamesSplit_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("label");
        QTest::newRow("plain") << "/media/anna/SANSA (SANSA)" << true << "/media/anna/SANSA"
                               << "SANSA";
        // The last pair of parentheses is the label: "/media/a (1) (P 2)" gives the root "/media/a
        // (1)" and the label "P 2".
        QTest::newRow("parentheses in the mount") << "/media/a (1) (P 2)" << true << "/media/a (1)"
                                                  << "P 2";
        // An empty label is still a valid form and splits; it is the copy that refuses such a
        // player.
        QTest::newRow("empty label") << "/mnt/x ()" << true << "/mnt/x"
                                     << "";
        QTest::newRow("no label part") << "E:\\" << false << ""
                                       << "";
    }

    // Root and label are compared only after a successful split; for a text without a label part
    // the test expects nothing of them.
    void volumeNamesSplit()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ok);
        QFETCH(QString, root);
        QFETCH(QString, label);
        QString r, l;
        QCOMPARE(PlayerWizzard::splitVolumeName(stored, r, l), ok);
        if (ok) {
            QCOMPARE(r, root);
            QCOMPARE(l, label);
        }
    }
};

// Runs with a QCoreApplication only, so no test here may create a widget.
QTEST_GUILESS_MAIN(tst_PlayerWizzard)
#include "tst_playerwizzard.moc"
