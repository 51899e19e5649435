// What a sync of trash places waits for: the notes it wrote and the folders
// that list them reach the disk, never every write of the whole file
// system (other programs' writes would land on the user's delete). Where
// the file system's journal takes its changes in order, the notes are
// written out and one later change of their folder is synced, which carries
// them all; elsewhere each note is synced.

#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What the program asked for, in order: "sync <path>" (fsync), "contents
// <path>" (its pages written out and waited for), "touch <path>" (its times
// set), while s_watching is set.
std::atomic<bool> s_watching{false};
QStringList s_calls;
int s_wholeSyncs = 0;
// The type the file systems are said to be of; 0: as they are.
long s_fileSystem = 0;

QString pathOf(int fd)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).canonicalFilePath();
}

// The waits for the notes come from several threads.
QMutex s_callsLock;

void note(const QString &what, int fd)
{
    if (!s_watching)
        return;
    const QString call = what + QLatin1Char(' ') + pathOf(fd);
    const QMutexLocker locked(&s_callsLock);
    s_calls << call;
}

} // namespace

// The program's calls land here (the test binary's own definitions come
// before the C library's); each is done as the library would.
extern "C" int fsync(int fd)
{
    note(QStringLiteral("sync"), fd);
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int syncfs(int fd)
{
    ++s_wholeSyncs;
    return int(::syscall(SYS_syncfs, fd));
}

extern "C" int sync_file_range(int fd, off64_t offset, off64_t bytes, unsigned int flags)
{
    const unsigned whole =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if ((flags & whole) == whole)
        note(QStringLiteral("contents"), fd);
    return int(::syscall(SYS_sync_file_range, fd, offset, bytes, flags));
}

extern "C" int futimens(int fd, const struct timespec times[2])
{
    note(QStringLiteral("touch"), fd);
    return int(::syscall(SYS_utimensat, fd, nullptr, times, 0));
}

extern "C" int statfs(const char *path, struct statfs *buf)
{
    const int result = int(::syscall(SYS_statfs, path, buf));
    if (result == 0 && s_fileSystem != 0)
        buf->f_type = s_fileSystem;
    return result;
}

class tst_TrashSync : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        s_watching = false;
        s_fileSystem = 0;
    }

    void syncWaitsForTheNotesAndTheirFoldersOnly_data()
    {
        QTest::addColumn<long>("fileSystem");
        QTest::addColumn<bool>("together");
        QTest::newRow("a journal that keeps its order (XFS)") << 0x58465342L << true;
        QTest::newRow("no journal (tmpfs)") << 0x01021994L << false;
    }

    void syncWaitsForTheNotesAndTheirFoldersOnly()
    {
        QFETCH(long, fileSystem);
        QFETCH(bool, together);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        QList<Trash::Place> places;
        for (int i = 0; i < 20; ++i) {
            const QString file = dir.filePath(QStringLiteral("film%1.avi").arg(i));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("frames");
            f.close();
            places << Trash::reserve(file);
            QVERIFY(places.last().isValid());
        }
        const auto release = qScopeGuard([&] {
            for (const Trash::Place &place : std::as_const(places))
                Trash::release(place);
        });
        s_calls.clear();
        s_wholeSyncs = 0;
        s_fileSystem = fileSystem;
        s_watching = true;
        QVERIFY(Trash::sync(places));
        s_watching = false;
        QCOMPARE(s_wholeSyncs, 0);
        const QString info =
            QFileInfo(QFileInfo(places.first().info).absolutePath()).canonicalFilePath();
        const QString trash = QFileInfo(info).absolutePath();
        QStringList notes;
        for (const Trash::Place &place : std::as_const(places))
            notes << QFileInfo(place.info).canonicalFilePath();
        const QString calls = s_calls.join(QLatin1Char('\n'));
        if (together) {
            // Every note written out, then the folder's change after the
            // last of them synced: that one sync and no other.
            const qsizetype touched = s_calls.indexOf(QStringLiteral("touch ") + info);
            QVERIFY2(touched >= 0, qPrintable(calls));
            for (const QString &path : std::as_const(notes)) {
                const qsizetype written = s_calls.indexOf(QStringLiteral("contents ") + path);
                QVERIFY2(written >= 0 && written < touched, qPrintable(calls));
            }
            QStringList syncs = s_calls.filter(QRegularExpression(QStringLiteral("^sync ")));
            QCOMPARE(syncs, QStringList{QStringLiteral("sync ") + info});
            QVERIFY2(s_calls.indexOf(syncs.first()) > touched, qPrintable(calls));
        } else {
            const QStringList synced = notes + QStringList{info, trash};
            for (const QString &path : synced)
                QVERIFY2(s_calls.contains(QStringLiteral("sync ") + path), qPrintable(calls));
        }
    }
};

QTEST_MAIN(tst_TrashSync)
#include "tst_trashsync.moc"
