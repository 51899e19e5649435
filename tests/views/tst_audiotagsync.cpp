// What a write-back over several files waits for: each file's copy reaches
// the disk before its rename, and each folder that got a rename once,
// before the run tells its end, not once for every file in it.

#include "audiofixture.h"
#include "viewrows.h"

#include "support/fixeddiskprobe.h"

#include "common/general.h"
#include "common/systembeep.h"
#include "settings/user.h"
#include "views/audio/ctlaudio.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The paths synced, in order, as the descriptors named them then.
QStringList s_synced;
// A folder whose sync fails as a failing disk's would.
QString s_failing;

QString pathOf(int fd)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

// Takes what was synced when the run tells its end.
class ReportWatch : public RecordingMessageService
{
public:
    Answer show(const QString &text, Icon icon, Buttons buttons, const QString &title,
                QWidget *parent) override
    {
        syncedAtReport << s_synced;
        return RecordingMessageService::show(text, icon, buttons, title, parent);
    }
    QList<QStringList> syncedAtReport;
};

} // namespace

// The program's calls land here (the test binary's own definition comes
// before the C library's); each is done as the library would.
extern "C" int fsync(int fd)
{
    const QString path = pathOf(fd);
    s_synced << path;
    if (!s_failing.isEmpty() && path == s_failing) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}

// A file changed by another program in the instant its copy took its
// name, whose name then cannot be swapped back: while set, the first swap
// of two names is done and the file it put aside gets a byte more, and the
// next swap fails as a failing disk's would.
bool s_swapSticks = false;
int s_swaps = 0;

extern "C" int renameat2(int olddirfd, const char *oldpath, int newdirfd, const char *newpath,
                         unsigned int flags) noexcept
{
    if (s_swapSticks && (flags & RENAME_EXCHANGE) && ++s_swaps > 1) {
        errno = EIO;
        return -1;
    }
    const int done = int(::syscall(SYS_renameat2, olddirfd, oldpath, newdirfd, newpath, flags));
    if (s_swapSticks && done == 0 && (flags & RENAME_EXCHANGE)) {
        QFile aside(QFile::decodeName(oldpath));
        if (aside.open(QIODevice::Append))
            aside.write("x", 1);
    }
    return done;
}

class tst_AudioTagSync : public QObject
{
    Q_OBJECT

private slots:
    // The menu's write-back, and the write of the files after a
    // multi-change; a folder whose sync fails is told with the end.
    void runSyncsEachFolderOnceBeforeItsEnd_data()
    {
        QTest::addColumn<bool>("multiChange");
        QTest::addColumn<bool>("folderFails");
        QTest::newRow("write back") << false << false;
        QTest::newRow("after a multi-change") << true << false;
        QTest::newRow("write back, a folder not synced") << false << true;
        QTest::newRow("after a multi-change, a folder not synced") << true << true;
    }
    void runSyncsEachFolderOnceBeforeItsEnd()
    {
        QFETCH(bool, multiChange);
        QFETCH(bool, folderFails);
        AudioFixture fixture;
        QVERIFY(fixture.seed());
        // The services own it from here, in the place of the fixture's.
        auto *watch = new ReportWatch;
        Services::setMessages(watch);
        FixedDiskProbe probe;
        DriveProbe::setInstance(&probe);
        setSystemBeepHandler([] {});
        g_objUser.reset(new User);
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setAutoTagWrite(multiChange);
        const auto back = qScopeGuard([] {
            g_objUser.reset();
            DriveProbe::setInstance(nullptr);
            setSystemBeepHandler({});
        });

        // Two files in each of two folders, and a file that keeps its tag,
        // so that the run tells its end with a message.
        const QDir base(fixture.dir.path());
        QVERIFY(base.mkpath(QStringLiteral("one")) && base.mkpath(QStringLiteral("two")));
        const QStringList files{
            base.filePath(QStringLiteral("one/a.mp3")), base.filePath(QStringLiteral("one/b.mp3")),
            base.filePath(QStringLiteral("two/c.mp3")), base.filePath(QStringLiteral("two/d.mp3"))};
        const QStringList ids{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4")};
        for (int i = 0; i < files.size(); ++i) {
            QVERIFY(
                QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/media/mp3_id3v23.mp3"), files.at(i)));
            QFile::setPermissions(files.at(i), QFile::ReadOwner | QFile::WriteOwner);
        }
        const QString broken = base.filePath(QStringLiteral("two/e.ogg"));
        QVERIFY(QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/media/damaged_random.ogg"), broken));
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {QStringLiteral("INSERT INTO tblAudioMain (ID, Dateiname, Liedtitel) VALUES (5, "
                            "'e.ogg', 'Kaputt')")}));
        QStringList all = ids;
        all << QStringLiteral("5");
        const QStringList paths = QStringList(files) << broken;
        for (int i = 0; i < all.size(); ++i)
            QVERIFY(CommonFixture::exec(
                g_conMainDB,
                {QStringLiteral("UPDATE tblAudioMain SET Dateipfad = '%1', nMedium = (SELECT ID "
                                "FROM tblMedium WHERE Medium = '%2'), nQuelle = (SELECT ID FROM "
                                "tblQuelle WHERE Quelle = 'Festplatte') WHERE ID = %3")
                     .arg(paths.at(i),
                          i < files.size() ? QStringLiteral("MP3") : QStringLiteral("OGG"),
                          all.at(i))}));

        ctlAudio view;
        view.resize(900, 700);
        ErrPair err;
        QVERIFY2(view.Init(QStringLiteral("SELECT ID, Songtitel, Interpret, Album FROM AudioMain "
                                          "ORDER BY ID"),
                           err),
                 qPrintable(err.strErrDescr));
        s_synced.clear();
        const QString failing =
            folderFails ? QFileInfo(base.filePath(QStringLiteral("two"))).canonicalFilePath()
                        : QString();
        s_failing = failing;
        const auto healed = qScopeGuard([] { s_failing.clear(); });
        if (multiChange) {
            ViewRows::selectRowOf(view, all.first());
            ViewRows::selectRows(view, all);
            view.MultiChange();
            view.cboAlbum->setEditText(QStringLiteral("Gold"));
            view.SaveChanges();
        } else {
            ViewRows::selectRows(view, all);
            view.mnuAudioTagWriteBack_Click();
        }

        // The files took their tags (in a multi-change not the
        // write-protected entry's), the broken one kept its own and is told.
        QFile original(QStringLiteral(TAVLIN_TEST_DATA "/media/mp3_id3v23.mp3"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray originalBytes = original.readAll();
        QHash<QString, int> written; // by folder
        for (int i = 0; i < files.size(); ++i) {
            QFile f(files.at(i));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const bool changed = f.readAll() != originalBytes;
            QCOMPARE(changed, !(multiChange && all.at(i) == QLatin1String("3")));
            if (changed)
                ++written[QFileInfo(files.at(i)).canonicalPath()];
        }
        QCOMPARE(watch->shown.size(), 1);
        QVERIFY2(watch->shown.first().text.contains(broken), qPrintable(watch->shown.first().text));
        for (const QString &file : files)
            QVERIFY2(!watch->shown.first().text.contains(file), qPrintable(file));
        // The files of a folder that did not reach the disk are written,
        // but the user learns that a power cut may undo that.
        const QString told = watch->shown.first().text;
        QCOMPARE(told.contains(QStringLiteral("nach einem Stromausfall")), folderFails);
        // The folder with why in the user's words, not the system's.
        if (folderFails)
            QVERIFY2(told.contains(failing + QStringLiteral(": der Datenträger meldete einen "
                                                            "Lese- oder Schreibfehler")) &&
                         !told.contains(QString::fromLocal8Bit(std::strerror(EIO))),
                     qPrintable(told));
        QCOMPARE(watch->syncedAtReport.size(), 1);
        const QStringList synced = watch->syncedAtReport.first();
        const QStringList folders{
            QFileInfo(base.filePath(QStringLiteral("one"))).canonicalFilePath(),
            QFileInfo(base.filePath(QStringLiteral("two"))).canonicalFilePath()};
        for (const QString &folder : folders)
            QCOMPARE(synced.count(folder), 1);
        // Each copy before its rename: one sync a file, of a file in its
        // folder that is gone under that name now (it took the file's);
        // the folders after the last of them.
        qsizetype lastCopy = -1;
        for (const QString &folder : folders) {
            qsizetype copies = 0;
            for (qsizetype i = 0; i < synced.size(); ++i) {
                if (QFileInfo(synced.at(i)).absolutePath() == folder) {
                    ++copies;
                    lastCopy = std::max(lastCopy, i);
                }
            }
            QCOMPARE(copies, qsizetype(written.value(folder)));
        }
        for (const QString &folder : folders)
            QVERIFY(synced.indexOf(folder) > lastCopy);
    }
    // A file that took its new tag, though changed meanwhile (its changed
    // version lies beside it): the write-back tells it under a headline of
    // its own, not as a file left as it was.
    void fileChangedInTheSwapIsNotToldAsUnchanged()
    {
        AudioFixture fixture;
        QVERIFY(fixture.seed());
        auto *watch = new ReportWatch;
        Services::setMessages(watch);
        FixedDiskProbe probe;
        DriveProbe::setInstance(&probe);
        setSystemBeepHandler([] {});
        g_objUser.reset(new User);
        g_objUser->setAudioModuleIsActive(true);
        const auto back = qScopeGuard([] {
            g_objUser.reset();
            DriveProbe::setInstance(nullptr);
            setSystemBeepHandler({});
            s_swapSticks = false;
        });
        const QString file = QDir(fixture.dir.path()).filePath(QStringLiteral("a.mp3"));
        QVERIFY(QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/media/mp3_id3v23.mp3"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {QStringLiteral("UPDATE tblAudioMain SET Dateipfad = '%1', nMedium = (SELECT ID FROM "
                            "tblMedium WHERE Medium = 'MP3'), nQuelle = (SELECT ID FROM tblQuelle "
                            "WHERE Quelle = 'Festplatte') WHERE ID = 1")
                 .arg(file)}));
        ctlAudio view;
        view.resize(900, 700);
        ErrPair err;
        QVERIFY2(view.Init(QStringLiteral("SELECT ID, Songtitel, Interpret, Album FROM AudioMain "
                                          "ORDER BY ID"),
                           err),
                 qPrintable(err.strErrDescr));
        ViewRows::selectRows(view, {QStringLiteral("1")});
        s_swaps = 0;
        s_swapSticks = true;
        view.mnuAudioTagWriteBack_Click();
        s_swapSticks = false;
        QCOMPARE(s_swaps, 2);
        QCOMPARE(watch->shown.size(), 1);
        const QString told = watch->shown.first().text;
        QVERIFY2(told.startsWith(QStringLiteral("Folgende Dateien haben den neuen Tag")) &&
                     told.contains(file) &&
                     told.contains(QStringLiteral("bekam doch den neuen Tag")) &&
                     !told.contains(QStringLiteral("die Dateien sind unverändert")),
                 qPrintable(told));
    }
};

QTEST_MAIN(tst_AudioTagSync)
#include "tst_audiotagsync.moc"
