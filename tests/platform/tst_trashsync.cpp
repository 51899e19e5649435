// What a sync of trash places waits for: the notes it wrote and the folders
// that list them reach the disk, never every write of the whole file
// system (other programs' writes would land on the user's delete).

#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

QSet<QString> s_synced;
int s_wholeSyncs = 0;

QString pathOf(int fd)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

} // namespace

// The program's calls land here (the test binary's own definitions come
// before the C library's); each is done as the library would.
extern "C" int fsync(int fd)
{
    s_synced.insert(pathOf(fd));
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int syncfs(int fd)
{
    ++s_wholeSyncs;
    return int(::syscall(SYS_syncfs, fd));
}

class tst_TrashSync : public QObject
{
    Q_OBJECT

private slots:
    void syncWaitsForTheNotesAndTheirFoldersOnly()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString data = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        QList<Trash::Place> places;
        for (int i = 0; i < 3; ++i) {
            const QString file = dir.filePath(QStringLiteral("film%1.avi").arg(i));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("frames");
            f.close();
            places << Trash::reserve(file);
            QVERIFY(places.last().isValid());
        }
        s_synced.clear();
        s_wholeSyncs = 0;
        QVERIFY(Trash::sync(places));
        QCOMPARE(s_wholeSyncs, 0);
        const QString info = QFileInfo(places.first().info).absolutePath();
        QSet<QString> wanted{QFileInfo(info).canonicalFilePath(),
                             QFileInfo(QFileInfo(info).absolutePath()).canonicalFilePath()};
        for (const Trash::Place &place : std::as_const(places))
            wanted << QFileInfo(place.info).canonicalFilePath();
        for (const QString &path : std::as_const(wanted))
            QVERIFY2(s_synced.contains(path), qPrintable(path));
        for (const Trash::Place &place : std::as_const(places))
            Trash::release(place);
    }
};

QTEST_MAIN(tst_TrashSync)
#include "tst_trashsync.moc"
