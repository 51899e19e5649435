// Deleting entries together with their files, in the audio and the video
// view. Whatever stops the run (a kill at any moment, a commit the engine
// refuses), every entry is gone with its file in the trash, or still there
// with its file in place, once the program has started again.

#include "common/commonfixture.h"
#include "db/pendingtrash.h"
#include "db/sqlitelayer.h"
#include "platform/driveidentity.h"
#include "platform/stoppoint.h"
#include "platform/trash.h"
#include "support/fatimage.h"
#include "support/faultydisk.h"
#include "support/fifo.h"
#include "support/permissionbits.h"
#include "support/smalldisk.h"
#include "views/audio/ctlaudio.h"
#include "views/selectedrowsrun.h"
#include "views/video/ctlvideo.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The checks of folders for writing and the syncs of files the program
// makes while s_watching is set: the path of each, and the threads the
// syncs came from.
std::atomic<bool> s_watching{false};
QMutex s_watchedLock;
QList<QString> s_accessed;
QList<QString> s_synced;
QSet<Qt::HANDLE> s_syncThreads;
// The syncs, renames and removals in the order they were made: "sync
// <path>", "rename <from> <to>", "unlink <path>".
QStringList s_steps;

void watch(bool on)
{
    const QMutexLocker locked(&s_watchedLock);
    s_accessed.clear();
    s_synced.clear();
    s_syncThreads.clear();
    s_steps.clear();
    s_watching = on;
}

// Counts the statements run on a connection that read a grid's row of one
// entry (SqlRecordSet's reading of an entry again).
int countEntryReads(unsigned type, void *count, void *, void *text)
{
    const char *sql = static_cast<const char *>(text);
    if (type == SQLITE_TRACE_STMT && sql && std::strncmp(sql, "SELECT * FROM (", 15) == 0)
        ++*static_cast<int *>(count);
    return 0;
}

QString pathOfFd(int fd)
{
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}

} // namespace

// The program's calls land here (the test binary's own definitions come
// before the C library's); each is done as the library would.
extern "C" int access(const char *path, int mode)
{
    if (s_watching) {
        const QMutexLocker locked(&s_watchedLock);
        s_accessed << QFileInfo(QFile::decodeName(path)).absoluteFilePath();
    }
    return int(::syscall(SYS_faccessat, AT_FDCWD, path, mode));
}

extern "C" int fsync(int fd)
{
    if (s_watching) {
        const QString path = pathOfFd(fd);
        const QMutexLocker locked(&s_watchedLock);
        s_synced << path;
        s_syncThreads << QThread::currentThreadId();
        s_steps << QStringLiteral("sync ") + path;
    }
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char *from, const char *to)
{
    const int result = int(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
    if (s_watching && result == 0) {
        const QMutexLocker locked(&s_watchedLock);
        s_steps << QStringLiteral("rename ") + QFile::decodeName(from) + QLatin1Char(' ') +
                       QFile::decodeName(to);
    }
    return result;
}

extern "C" int unlink(const char *path)
{
    const int result = int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
    if (s_watching && result == 0) {
        const QMutexLocker locked(&s_watchedLock);
        s_steps << QStringLiteral("unlink ") + QFile::decodeName(path);
    }
    return result;
}

namespace {

enum class Kind { Audio, Video };

const char *const ChildFlag = "--delete-child";
const char *const ListChildFlag = "--list-child";

// Stands for a FIFO in a table of lock files' contents.
const char *const FifoLock = "<a FIFO>";

QString table(Kind kind)
{
    return kind == Kind::Audio ? QStringLiteral("tblAudioMain") : QStringLiteral("tblVideoMain");
}

QString fileName(Kind kind, int i)
{
    return QStringLiteral("e%1.%2").arg(i).arg(kind == Kind::Audio ? QStringLiteral("mp3")
                                                                   : QStringLiteral("avi"));
}

// Entries 1..n, each with a file of its own in folder, on a source of the
// given name (the hard disk by default).
bool fill(Kind kind, int n, const QString &folder,
          const QString &source = QStringLiteral("Festplatte"))
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 1; i <= n; ++i) {
        QFile f(QDir(folder).filePath(fileName(kind, i)));
        if (!f.open(QIODevice::WriteOnly) || f.write("data") != 4)
            return false;
    }
    const QString ext = kind == Kind::Audio ? QStringLiteral("mp3") : QStringLiteral("avi");
    const QString columns = kind == Kind::Audio
                                ? QStringLiteral("ID, Dateiname, Dateipfad, Liedtitel, nQuelle, "
                                                 "IsCD, Schreibgeschützt")
                                : QStringLiteral("ID, Dateiname, Dateipfad, Filmtitel, nQuelle, "
                                                 "IsDVD, Schreibgeschützt");
    QSqlQuery q(QSqlDatabase::database(g_conMainDB));
    q.prepare(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < %1) INSERT INTO %2 (%3) SELECT i, 'e' || i || '.%4', "
                             "? || '/e' || i || '.%4', 'Titel ' || i, (SELECT ID FROM tblQuelle "
                             "WHERE Quelle = ?), 0, 0 FROM n")
                  .arg(n)
                  .arg(table(kind), columns, ext));
    q.addBindValue(folder);
    q.addBindValue(source);
    if (!q.exec()) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

std::unique_ptr<CategoryViewBase> openView(Kind kind)
{
    std::unique_ptr<CategoryViewBase> view;
    QString statement;
    if (kind == Kind::Audio) {
        view = std::make_unique<ctlAudio>();
        statement = QStringLiteral("SELECT ID, Songtitel FROM AudioMain ORDER BY ID");
    } else {
        view = std::make_unique<ctlVideo>();
        statement = QStringLiteral("SELECT ID, Filmtitel FROM VideoMain ORDER BY ID");
    }
    view->resize(900, 700);
    ErrPair err;
    if (!view->Init(statement, err)) {
        qWarning("Init: %s", qPrintable(err.strErrDescr));
        return nullptr;
    }
    return view;
}

// "Eintrag und Datei löschen" on every row of the grid.
void deleteAllWithFiles(CategoryViewBase *view, Kind kind)
{
    view->SelectAllEntrys();
    if (kind == Kind::Audio)
        static_cast<ctlAudio *>(view)->DeleteSelected(true);
    else
        static_cast<ctlVideo *>(view)->DeleteSelected(true);
}

// The run that is killed: the program's connections on the given files,
// the view, and the delete of all its entries with their files. It says
// when the delete starts and, when it lives that long, how long it took.
int runChild(Kind kind, const QString &mainFile, const QString &userFile)
{
    CommonFixture services;
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, mainFile, DbFiles::Kind::Main, err) ||
        !DbFiles::openConnection(g_conUserDB, userFile, DbFiles::Kind::User, err))
        return 2;
    g_strDBLanguage = QStringLiteral("DE");
    InitDBMappingValues();
    std::unique_ptr<CategoryViewBase> view = openView(kind);
    if (!view)
        return 3;
    QElapsedTimer took;
    took.start();
    std::printf("deleting\n");
    std::fflush(stdout);
    deleteAllWithFiles(view.get(), kind);
    std::printf("%lld\n", took.elapsed());
    std::fflush(stdout);
    return 0;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A delete of audio entries 1..n with their files by another running copy
// of the program, as the view's run does it: it holds the list's lock,
// lists the files, commits, says "committed", and moves the files once its
// input says so. It prints how many files it could not move.
int runListChild(const QString &mainFile, int n)
{
    CommonFixture services;
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, mainFile, DbFiles::Kind::Main, err))
        return 2;
    QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
    QList<PendingTrash::Item> items;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT ID, Dateipfad FROM tblAudioMain WHERE ID <= %1").arg(n)))
        return 3;
    while (q.next())
        items << PendingTrash::Item{q.value(0).toString(), q.value(1).toString(), QString()};
    QString error;
    if (!PendingTrash::lock(db, 10000) || !db.transaction())
        return 4;
    for (const PendingTrash::Item &item : std::as_const(items)) {
        if (!PendingTrash::add(db, QStringLiteral("tblAudioMain"), item, error))
            return 4;
    }
    if (!PendingTrash::sync(db, error) ||
        !q.exec(QStringLiteral("DELETE FROM tblAudioMain WHERE ID <= %1").arg(n)) || !db.commit())
        return 4;
    std::printf("committed\n");
    std::fflush(stdout);
    std::getchar();
    int failed = 0;
    for (const PendingTrash::Item &item : std::as_const(items))
        failed += Trash::moveFile(item.path) ? 0 : 1;
    PendingTrash::done(db, QStringLiteral("tblAudioMain"), items);
    PendingTrash::unlock(db);
    std::printf("%d\n", failed);
    std::fflush(stdout);
    return 0;
}

// What a list beside the catalogue names, in the cases of a list it cannot
// vouch for.
enum class Listed { HomeFile, Folder, Catalogue, OtherTable, OtherCatalogue, Unreadable, Fifo };

// How the folder of listed files is out of reach.
enum class Away { FolderMissing, Unmounted, Unreadable };

// How a drive whose files were listed is mounted at the next start: the
// same drive under another device number, another drive in its place, or
// as it was; itemsOfOld: the items name only the device, as those of
// earlier versions do.
enum class Back { NewNumber, OtherDrive, AsItWas };

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Listed)
Q_DECLARE_METATYPE(Away)
Q_DECLARE_METATYPE(Back)
Q_DECLARE_METATYPE(FatImage::Kind)

class tst_DeleteWithFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CommonFixture> fixture;
    std::unique_ptr<QTemporaryDir> home;

    // On the home's file system the trash is the home trash: below data.
    QString data() const { return home->filePath(QStringLiteral("data")); }
    QString trashFiles() const { return data() + QStringLiteral("/Trash/files"); }
    QString folder() const { return home->filePath(QStringLiteral("music")); }
    QString mainFile() const { return fixture->dir.filePath(QStringLiteral("de_Tavlin.db")); }
    QString userFile() const { return fixture->dir.filePath(QStringLiteral("de_UserSettings.db")); }

    // The one message since the messages were cleared names these listed
    // files as out of reach now.
    void checkToldUnreachable(const QStringList &paths) const
    {
        QCOMPARE(fixture->messages->shown.size(), 1);
        const QString told = fixture->messages->shown.first().text;
        QVERIFY2(told.startsWith(QStringLiteral("Diese Dateien gelöschter Einträge sind "
                                                "jetzt nicht zu erreichen")),
                 qPrintable(told));
        for (const QString &path : paths)
            QVERIFY2(told.contains(path), qPrintable(told));
    }

    // Lists audio entry i's file for the trash, as a delete does.
    bool listAudio(const QSqlDatabase &db, int i, QString &error) const
    {
        return PendingTrash::add(
            db, QStringLiteral("tblAudioMain"),
            {QString::number(i), QDir(folder()).filePath(fileName(Kind::Audio, i)), QString()},
            error);
    }

    // A fresh catalogue with entries 1..n and their files, the trash empty.
    void prepare(Kind kind, int n, const QString &source = QStringLiteral("Festplatte"))
    {
        fixture.reset();
        fixture = std::make_unique<CommonFixture>();
        QVERIFY(fixture->openCatalogue());
        QVERIFY(QDir(folder()).removeRecursively());
        QVERIFY(QDir(data()).removeRecursively());
        QVERIFY(QDir().mkpath(data()));
        QVERIFY(fill(kind, n, folder(), source));
    }

    // The entries whose row and file disagree: a row whose file is not in
    // its place, or a gone row whose file is not in the trash.
    QStringList outOfStep(Kind kind, int n) const
    {
        QSet<int> present;
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        if (!q.exec(QStringLiteral("SELECT ID FROM ") + table(kind)))
            return {QStringLiteral("query failed")};
        while (q.next())
            present << q.value(0).toInt();
        QStringList out;
        for (int i = 1; i <= n; ++i) {
            const bool inPlace = QFileInfo::exists(QDir(folder()).filePath(fileName(kind, i)));
            const bool inTrash = QFileInfo::exists(QDir(trashFiles()).filePath(fileName(kind, i)));
            if (present.contains(i) ? (!inPlace || inTrash) : (inPlace || !inTrash))
                out << QString::number(i);
        }
        return out;
    }

    // Notes in the trash (the home trash unless given) whose file is not
    // there.
    QStringList notesWithoutFiles(const QString &trash = QString()) const
    {
        const QString top = trash.isEmpty() ? data() + QStringLiteral("/Trash") : trash;
        QStringList left;
        const QDir files(top + QStringLiteral("/files"));
        for (const QString &note :
             QDir(top + QStringLiteral("/info"))
                 .entryList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden)) {
            if (!QFileInfo::exists(files.filePath(note.chopped(10))))
                left << note;
        }
        return left;
    }

    int gone(Kind kind, int n) const
    {
        return n -
               fixture->rows(g_conMainDB, QStringLiteral("SELECT ID FROM ") + table(kind)).size();
    }

    // Starts the child on the catalogue; stopAt names the point where it
    // kills itself (empty: none).
    void startChild(QProcess &child, Kind kind, const QString &stopAt)
    {
        DbFiles::closeConnection(g_conMainDB);
        DbFiles::closeConnection(g_conUserDB);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!stopAt.isEmpty())
            env.insert(QStringLiteral("TAVLIN_STOP_AT"), stopAt);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag),
                     kind == Kind::Audio ? QStringLiteral("audio") : QStringLiteral("video"),
                     mainFile(), userFile()});
        QVERIFY(child.waitForStarted());
    }

    // What the next start finds: the program's connect, then the check.
    void restartAndCheck(Kind kind, int n)
    {
        ErrPair err;
        QVERIFY2(DBConnect(err, mainFile(), userFile()), qPrintable(err.strErrDescr));
        const QStringList wrong = outOfStep(kind, n);
        QVERIFY2(wrong.size() <= 1, qPrintable(QStringLiteral("%1 entries out of step: %2")
                                                   .arg(wrong.size())
                                                   .arg(wrong.mid(0, 20).join(u' '))));
        // The notes taken for entries that stay went with the list.
        const QStringList notes = notesWithoutFiles();
        QVERIFY2(notes.isEmpty(), qPrintable(QStringLiteral("%1 notes without their files: %2")
                                                 .arg(notes.size())
                                                 .arg(notes.mid(0, 20).join(u' '))));
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<QTemporaryDir>(
            QDir::home().filePath(QStringLiteral("tavlin-delete-XXXXXX")));
        QVERIFY(home->isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(data()));
    }

    void cleanup()
    {
        fixture.reset();
        home.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    void killLeavesEachEntryInStepWithItsFile_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("stopAt");
        QTest::addColumn<int>("goneAtLeast"); // entries deleted after the restart
        for (Kind kind : {Kind::Audio, Kind::Video}) {
            const char *k = kind == Kind::Audio ? "audio" : "video";
            QTest::addRow("%s, amid the group's deletes", k)
                << kind << "groupedwrites.entry:37" << 0;
            QTest::addRow("%s, files listed, before the commit", k)
                << kind << "selectedrowsrun.listed:1" << 0;
            QTest::addRow("%s, right after the commit", k) << kind << "groupedwrites.commit:1" << 1;
            QTest::addRow("%s, amid the moves after the commit", k)
                << kind << "selectedrowsrun.moved:20" << 20;
        }
    }

    void killLeavesEachEntryInStepWithItsFile()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, stopAt);
        QFETCH(int, goneAtLeast);
        const int n = 300;
        prepare(kind, n);
        QProcess child;
        startChild(child, kind, stopAt);
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        restartAndCheck(kind, n);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(gone(kind, n) >= goneAtLeast, qPrintable(QString::number(gone(kind, n))));
    }

    // Kills at moments picked at random over the delete's whole length,
    // measured first by a run that is not killed.
    void killAtRandomMomentsLeavesEachEntryInStep_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("audio") << Kind::Audio;
        QTest::newRow("video") << Kind::Video;
    }

    void killAtRandomMomentsLeavesEachEntryInStep()
    {
        QFETCH(Kind, kind);
        const int n = 2500;
        prepare(kind, n);
        qint64 length = 0;
        {
            QProcess child;
            startChild(child, kind, QString());
            QVERIFY(child.waitForFinished(300000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
            QCOMPARE(lines.size(), 2);
            length = lines.last().toLongLong();
            restartAndCheck(kind, n);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(gone(kind, n), n);
        }
        for (int round = 0; round < 6; ++round) {
            prepare(kind, n);
            QProcess child;
            startChild(child, kind, QString());
            QVERIFY(child.waitForReadyRead(120000));
            QVERIFY(child.readLine().startsWith("deleting"));
            const int after = QRandomGenerator::global()->bounded(int(length) + 1);
            QThread::msleep(after);
            child.kill();
            QVERIFY(child.waitForFinished(60000));
            restartAndCheck(kind, n);
            if (QTest::currentTestFailed())
                return;
            qInfo("killed %d ms into a delete of %lld ms: %d of %d entries gone", after, length,
                  gone(kind, n), n);
        }
    }

    // Another program reads the catalogue past the busy time-out: the commit
    // is refused, every entry stays with its file, and the message names the
    // entries (a long list cut after the first ten).
    void refusedCommitKeepsEntriesWithTheirFiles_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("audio") << Kind::Audio;
        QTest::newRow("video") << Kind::Video;
    }

    void refusedCommitKeepsEntriesWithTheirFiles()
    {
        QFETCH(Kind, kind);
        const int n = 15;
        prepare(kind, n);
        std::unique_ptr<CategoryViewBase> view = openView(kind);
        QVERIFY(view);
        {
            QSqlDatabase reader =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            reader.setDatabaseName(mainFile());
            QVERIFY(reader.open());
            QVERIFY(reader.transaction());
            QSqlQuery held(reader);
            QVERIFY(held.exec(QStringLiteral("SELECT ID FROM ") + table(kind)));
            QVERIFY(held.next());
            QVERIFY(QSqlQuery(QSqlDatabase::database(g_conMainDB))
                        .exec(QStringLiteral("PRAGMA busy_timeout = 100")));
            fixture->messages->shown.clear();
            deleteAllWithFiles(view.get(), kind);
            held = QSqlQuery();
            reader.rollback();
            reader.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));

        QCOMPARE(gone(kind, n), 0);
        QCOMPARE(outOfStep(kind, n), QStringList());
        QVERIFY(QDir(trashFiles()).isEmpty());
        QVERIFY(!fixture->messages->shown.isEmpty());
        const RecordingMessageService::Shown &told = fixture->messages->shown.last();
        QCOMPARE(told.icon, MessageService::Icon::Warning);
        QVERIFY2(told.text.startsWith(QStringLiteral("Diese Einträge wurden nicht gelöscht:\n")),
                 qPrintable(told.text));
        for (int i = 1; i <= 10; ++i)
            QVERIFY2(told.text.contains(QStringLiteral("Titel %1 (%2)")
                                            .arg(i)
                                            .arg(QDir(folder()).filePath(fileName(kind, i)))),
                     qPrintable(told.text));
        QVERIFY(!told.text.contains(QStringLiteral("Titel 11 (")));
        QVERIFY(told.text.contains(QStringLiteral("\n… und 5 weitere\n")));
        view.reset();
    }

    // The disk fails the sync of the catalogue's folder after each commit
    // removed its journal: the commits are stored, so the entries count as
    // deleted, their files go to the trash and the list is dropped; the user
    // is told once that the drive did not confirm them, never that they were
    // not deleted.
    void commitsTheDiskDidNotConfirmAreDone_data()
    {
        refusedCommitKeepsEntriesWithTheirFiles_data();
    }

    void commitsTheDiskDidNotConfirmAreDone()
    {
        QFETCH(Kind, kind);
        const int n = 15;
        const FaultyDisk::Installed layer;
        QVERIFY(layer.ok);
        prepare(kind, n);
        std::unique_ptr<CategoryViewBase> view = openView(kind);
        QVERIFY(view);
        const QStringList told = FaultyDisk::toldWhileUnconfirmed(
            *fixture->messages, [&] { deleteAllWithFiles(view.get(), kind); });

        QCOMPARE(gone(kind, n), n);
        QCOMPARE(outOfStep(kind, n), QStringList());
        QCOMPARE(view->model()->rowCount(), 0);
        QVERIFY(!QFileInfo::exists(mainFile() + QStringLiteral("-trash")));
        QCOMPARE(told.filter(QStringLiteral("nicht bestätigt")).size(), 1);
        QCOMPARE(told.filter(QStringLiteral("nicht gelöscht")).size(), 0);
        view.reset();
    }

    // A delete reads each next entry's row (the columns stored after its
    // cover with it) on a connection of its own ahead of its step, with
    // its file and without, so that a cold disk brings an entry's pages in
    // while the entries before it go; the entries and files end as without
    // it. Each entry's step waits (up to 30 s) for the reading to get past
    // it, so no verdict rests on the machine's speed.
    void deleteReadsItsNextEntriesAhead_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("withFile");
        for (Kind kind : {Kind::Audio, Kind::Video}) {
            const char *k = kind == Kind::Audio ? "audio" : "video";
            QTest::addRow("%s, with files", k) << kind << true;
            QTest::addRow("%s, entries alone", k) << kind << false;
        }
    }

    void deleteReadsItsNextEntriesAhead()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, withFile);
        const int n = 12;
        prepare(kind, n);
        std::unique_ptr<CategoryViewBase> view = openView(kind);
        QVERIFY(view);
        int stepped = 0;
        int lagging = 0;
        qsizetype warmedThrough = -1;
        StopPoint::setAction("groupedwrites.entry", [&] {
            // The entry stepped is done; the next one is read by now.
            const qsizetype next = std::min(qsizetype(++stepped), qsizetype(n - 1));
            if (lagging > 0)
                return;
            auto *run = view->findChild<SelectedRowsRun *>();
            QElapsedTimer waited;
            waited.start();
            while (run && run->warmedThrough() < next && waited.elapsed() < 30000)
                QThread::msleep(1);
            if (!run || run->warmedThrough() < next)
                ++lagging;
            else
                warmedThrough = run->warmedThrough();
        });
        const auto unset = qScopeGuard([] { StopPoint::setAction("groupedwrites.entry", {}); });
        view->SelectAllEntrys();
        if (kind == Kind::Audio)
            static_cast<ctlAudio *>(view.get())->DeleteSelected(withFile);
        else
            static_cast<ctlVideo *>(view.get())->DeleteSelected(withFile);

        QCOMPARE(stepped, n);
        // Every entry after the first was read before its step began.
        QCOMPARE(lagging, 0);
        QCOMPARE(warmedThrough, qsizetype(n - 1));
        QCOMPARE(gone(kind, n), n);
        for (int i = 1; i <= n; ++i) {
            const QString name = fileName(kind, i);
            QCOMPARE(QFileInfo::exists(QDir(trashFiles()).filePath(name)), withFile);
            QCOMPARE(QFileInfo::exists(QDir(folder()).filePath(name)), !withFile);
        }
        view.reset();
    }

    // The reading ahead opens the catalogue and closes it again in this
    // process while the delete holds the write lock; the lock stays the
    // delete's until its commit: another program's write is refused when
    // the files are listed, just before the commit, and the delete goes
    // through.
    void lockOutlastsTheReadingAhead_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("audio") << Kind::Audio;
        QTest::newRow("video") << Kind::Video;
    }

    void lockOutlastsTheReadingAhead()
    {
        QFETCH(Kind, kind);
        const int n = 6;
        prepare(kind, n);
        std::unique_ptr<CategoryViewBase> view = openView(kind);
        QVERIFY(view);
        int tries = 0;
        QString otherSaid;
        int otherExit = -1;
        StopPoint::setAction("selectedrowsrun.listed", [&] {
            ++tries;
            QProcess other;
            other.start(QStringLiteral("sqlite3"),
                        {mainFile(), QStringLiteral("BEGIN IMMEDIATE;")});
            if (other.waitForFinished(30000)) {
                otherExit = other.exitCode();
                otherSaid = QString::fromUtf8(other.readAllStandardError());
            }
        });
        const auto unset = qScopeGuard([] { StopPoint::setAction("selectedrowsrun.listed", {}); });
        deleteAllWithFiles(view.get(), kind);

        QCOMPARE(tries, 1);
        QVERIFY2(otherExit != 0 && otherSaid.contains(QStringLiteral("locked")),
                 qPrintable(QStringLiteral("%1: %2").arg(otherExit).arg(otherSaid)));
        QCOMPARE(gone(kind, n), n);
        QCOMPARE(outOfStep(kind, n), QStringList());
        view.reset();
    }

    // A list copied, edited or set beside another catalogue moves nothing
    // it cannot vouch for, and the next opening says what it left alone.
    void listMovesOnlyWhatItVouchesFor_data()
    {
        QTest::addColumn<Listed>("listed");
        QTest::addColumn<bool>("keptAside"); // the whole list is not followed
        QTest::newRow("a home file, the list edited") << Listed::HomeFile << false;
        QTest::newRow("a folder") << Listed::Folder << false;
        QTest::newRow("the catalogue") << Listed::Catalogue << false;
        QTest::newRow("a live entry of the other table") << Listed::OtherTable << false;
        QTest::newRow("another catalogue's entries") << Listed::OtherCatalogue << true;
        QTest::newRow("a list that cannot be read") << Listed::Unreadable << true;
        // Never opened to be read: the open would wait for ever.
        QTest::newRow("a FIFO in the list's place") << Listed::Fifo << true;
    }

    void listMovesOnlyWhatItVouchesFor()
    {
        QFETCH(Listed, listed);
        QFETCH(bool, keptAside);
        prepare(Kind::Audio, 3);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        const QString list = PendingTrash::listFile(db);
        const QString homeFiles = home->filePath(QStringLiteral("Musik"));
        QVERIFY(QDir().mkpath(homeFiles));
        const QString homeFile = home->filePath(QStringLiteral("notes.txt"));
        {
            QFile f(homeFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's notes");
        }
        QString named; // what must stay where it is
        std::unique_ptr<FifoFile> fifo;
        QString error;
        const auto writeList = [&](const QString &table, const QString &path) {
            named = path;
            QVERIFY2(PendingTrash::add(db, table, {QStringLiteral("999"), path, QString()}, error),
                     qPrintable(error));
        };
        switch (listed) {
        case Listed::HomeFile: {
            named = homeFile;
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(QJsonObject{{QStringLiteral("catalogue"), mainFile()}})
                        .toJson(QJsonDocument::Compact) +
                    '\n' +
                    QJsonDocument(QJsonObject{{QStringLiteral("table"), "tblAudioMain"},
                                              {QStringLiteral("id"), "999"},
                                              {QStringLiteral("path"), homeFile}})
                        .toJson(QJsonDocument::Compact) +
                    '\n');
            break;
        }
        case Listed::Folder:
            writeList(QStringLiteral("tblAudioMain"), homeFiles);
            break;
        case Listed::Catalogue:
            writeList(QStringLiteral("tblAudioMain"), mainFile());
            break;
        case Listed::OtherTable:
            writeList(QStringLiteral("tblVideoMain"),
                      QDir(folder()).filePath(fileName(Kind::Audio, 2)));
            break;
        case Listed::OtherCatalogue: {
            // Catalogue A lists its own files, whose entries it still has;
            // its list lands beside this catalogue, which has no such keys.
            const QString other = fixture->dir.filePath(QStringLiteral("A_Tavlin.db"));
            QVERIFY(QFile::copy(mainFile(), other));
            ErrPair err;
            QVERIFY(DbFiles::openConnection(QStringLiteral("A"), other, DbFiles::Kind::Main, err));
            named = homeFile;
            QVERIFY(PendingTrash::add(QSqlDatabase::database(QStringLiteral("A")),
                                      QStringLiteral("tblAudioMain"),
                                      {QStringLiteral("999"), homeFile, QString()}, error));
            DbFiles::closeConnection(QStringLiteral("A"));
            QVERIFY(QFile::rename(other + QStringLiteral("-trash"), list));
            break;
        }
        case Listed::Unreadable: {
            named = homeFile;
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"catalogue\": \"");
            break;
        }
        case Listed::Fifo:
            named = homeFile;
            fifo = std::make_unique<FifoFile>(list);
            QVERIFY(fifo->made());
            break;
        }
        const QByteArray listBytes = fifo ? QByteArray() : fileBytes(list);
        fixture->messages->shown.clear();

        // The next opening.
        ErrPair err;
        QVERIFY2(DBConnect(err, mainFile(), userFile()), qPrintable(err.strErrDescr));

        QVERIFY(QFileInfo::exists(named));
        QVERIFY(QFileInfo(mainFile()).isFile());
        QCOMPARE(outOfStep(Kind::Audio, 3), QStringList());
        QVERIFY(!QFileInfo::exists(trashFiles()) || QDir(trashFiles()).isEmpty());
        QVERIFY(!QFileInfo::exists(list));
        const QStringList aside = QFileInfo(list).absoluteDir().entryList(
            {QFileInfo(list).fileName() + QStringLiteral(".kept-*")}, QDir::Files | QDir::System);
        QCOMPARE(aside.size(), keptAside ? 1 : 0);
        QCOMPARE(fixture->messages->shown.size(), 1);
        const RecordingMessageService::Shown &told = fixture->messages->shown.first();
        QCOMPARE(told.icon, MessageService::Icon::Warning);
        if (fifo)
            QVERIFY(!fifo->readerFound());
        if (keptAside) {
            if (!fifo)
                QCOMPARE(fileBytes(QFileInfo(list).absoluteDir().filePath(aside.first())),
                         listBytes);
            QVERIFY2(told.text.contains(aside.first()), qPrintable(told.text));
        } else {
            QVERIFY2(told.text.contains(named), qPrintable(told.text));
        }
        // Told once: the next opening finds nothing more.
        QVERIFY(DBConnect(err, mainFile(), userFile()));
        QCOMPARE(fixture->messages->shown.size(), 1);
    }

    // A listed file that cannot be reached now stays listed, through the
    // next opening (which says so, once) and through the next delete with
    // files; once it can be reached, the next opening moves it to the
    // trash. Its folder is missing (a drive not mounted), answers from
    // another device (the empty mount point of a drive that is not
    // mounted), or cannot be read.
    void unreachableListedFileStaysListed_data()
    {
        QTest::addColumn<Away>("away");
        QTest::newRow("folder missing") << Away::FolderMissing;
        QTest::newRow("mount point left empty") << Away::Unmounted;
        QTest::newRow("folder made unreadable") << Away::Unreadable;
    }

    void unreachableListedFileStaysListed()
    {
        QFETCH(Away, away);
        const int n = 5;
        const int listed = 3; // entries 1..3 lie on the drive that goes
        prepare(Kind::Audio, n);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        const QString drive = folder() + QStringLiteral("/drive");
        QVERIFY(QDir().mkpath(drive));
        // The drive: a small file system of its own, seen at drive through
        // a second mount that the test takes away and gives back.
        std::unique_ptr<SmallDisk> disk;
        const QByteArray driveName = QFile::encodeName(drive);
        const auto mountDrive = [&] {
            return ::mount(QFile::encodeName(disk->path()).constData(), driveName.constData(),
                           nullptr, MS_BIND, nullptr) == 0;
        };
        const auto unmount = qScopeGuard([&] {
            if (disk)
                ::umount2(driveName.constData(), MNT_DETACH);
        });
        if (away == Away::Unmounted) {
            disk = std::make_unique<SmallDisk>(1024 * 1024);
            QVERIFY(disk->mounted());
            QVERIFY(mountDrive());
        }
        QString error;
        QStringList paths;
        for (int i = 1; i <= listed; ++i) {
            const QString path = QDir(drive).filePath(fileName(Kind::Audio, i));
            paths << path;
            QVERIFY(QFile::rename(QDir(folder()).filePath(fileName(Kind::Audio, i)), path));
            QSqlQuery q(db);
            QVERIFY(
                q.prepare(QStringLiteral("UPDATE tblAudioMain SET Dateipfad = ? WHERE ID = ?")));
            q.addBindValue(path);
            q.addBindValue(i);
            QVERIFY(q.exec());
            QVERIFY(PendingTrash::add(db, QStringLiteral("tblAudioMain"),
                                      {QString::number(i), path, QString()}, error));
        }
        QVERIFY(QSqlQuery(db).exec(
            QStringLiteral("DELETE FROM tblAudioMain WHERE ID <= %1").arg(listed)));
        const QString list = PendingTrash::listFile(db);
        const QString hidden = folder() + QStringLiteral("-unmounted");
        switch (away) {
        case Away::FolderMissing:
            QVERIFY(QDir().rename(drive, hidden));
            break;
        case Away::Unmounted:
            QCOMPARE(::umount2(driveName.constData(), MNT_DETACH), 0);
            QVERIFY(QDir(drive).isEmpty());
            break;
        case Away::Unreadable:
            QVERIFY(QFile::setPermissions(drive, QFileDevice::Permissions()));
            break;
        }
        fixture->messages->shown.clear();

        {
            const PermissionBitsScope bits;
            QVERIFY(bits.ok());
            ErrPair err;
            QVERIFY(DBConnect(err, mainFile(), userFile()));
            QVERIFY(QFileInfo::exists(list));
            checkToldUnreachable(paths);

            // The other entries go with their files; the files listed
            // before are not told again.
            std::unique_ptr<CategoryViewBase> view = openView(Kind::Audio);
            QVERIFY(view);
            deleteAllWithFiles(view.get(), Kind::Audio);
            view.reset();
            QCOMPARE(gone(Kind::Audio, n), n);
            for (int i = listed + 1; i <= n; ++i)
                QVERIFY(QFileInfo::exists(QDir(trashFiles()).filePath(fileName(Kind::Audio, i))));
            QVERIFY(QFileInfo::exists(list));
            // The opening's message and the question before the delete.
            QCOMPARE(fixture->messages->shown.size(), 2);
            QCOMPARE(notesWithoutFiles(), QStringList());
            if (disk)
                QCOMPARE(notesWithoutFiles(disk->path() + QStringLiteral("/.Trash-") +
                                           QString::number(::getuid())),
                         QStringList());
        }

        switch (away) {
        case Away::FolderMissing:
            QVERIFY(QDir().rename(hidden, drive));
            break;
        case Away::Unmounted:
            QVERIFY(mountDrive());
            break;
        case Away::Unreadable:
            QVERIFY(QFile::setPermissions(drive, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner));
            break;
        }
        ErrPair err;
        QVERIFY(DBConnect(err, mainFile(), userFile()));
        QVERIFY(!QFileInfo::exists(list));
        // The trash of the drive's own file system lies at its top.
        const QString driveTrash = drive + QStringLiteral("/.Trash-") + QString::number(::getuid());
        const QString trash =
            away == Away::Unmounted ? driveTrash + QStringLiteral("/files") : trashFiles();
        for (int i = 1; i <= listed; ++i) {
            QVERIFY(!QFileInfo::exists(QDir(drive).filePath(fileName(Kind::Audio, i))));
            QVERIFY(QFileInfo::exists(QDir(trash).filePath(fileName(Kind::Audio, i))));
        }
        QCOMPARE(notesWithoutFiles(), QStringList());
        if (away == Away::Unmounted) {
            // Each file there with its note, and no note without its file.
            QCOMPARE(QDir(driveTrash + QStringLiteral("/info"))
                         .entryList({QStringLiteral("*.trashinfo")}, QDir::Files)
                         .size(),
                     listed);
            QCOMPARE(notesWithoutFiles(driveTrash), QStringList());
        }
        QCOMPARE(fixture->messages->shown.size(), 2);
    }

    // A drive that comes back under another device number (a USB disk
    // plugged in again in another order, a share mounted again) is known
    // again by its file system's identity: the next opening moves its
    // listed files into its trash and drops the note a killed move had
    // left there. Another drive mounted in its place is never taken for
    // it: its files stay listed, and the user hears they cannot be
    // reached. Items of earlier versions, which name only the device, are
    // followed on that device.
    //
    // The drive is an overlay of a small file system of its own: each
    // mount of it answers from a device number of its own while its files
    // stay the same files; its source names a file that a folder of links
    // named after UUIDs points to, as /dev/disk/by-uuid points to disks.
    void driveBackUnderAnotherNumberIsKnownAgain_data()
    {
        QTest::addColumn<Back>("back");
        QTest::addColumn<bool>("itemsOfOld");
        QTest::addColumn<bool>("moved");
        QTest::newRow("same drive, another device number") << Back::NewNumber << false << true;
        QTest::newRow("another drive in its place") << Back::OtherDrive << false << false;
        QTest::newRow("as it was") << Back::AsItWas << false << true;
        QTest::newRow("items of old, as it was") << Back::AsItWas << true << true;
        QTest::newRow("items of old, another device number") << Back::NewNumber << true << false;
    }

    void driveBackUnderAnotherNumberIsKnownAgain()
    {
        QFETCH(Back, back);
        QFETCH(bool, itemsOfOld);
        QFETCH(bool, moved);
        const int n = 4;
        const int listed = 3; // entries 1..3 lie on the drive
        prepare(Kind::Audio, n);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);

        SmallDisk lower(1024 * 1024);
        SmallDisk upper(1024 * 1024);
        QVERIFY(lower.mounted() && upper.mounted());
        for (const char *sub : {"up1", "work1", "up2", "work2"})
            QVERIFY(QDir(upper.path()).mkdir(QString::fromLatin1(sub)));
        for (int i = 1; i <= listed; ++i)
            QVERIFY(QFile::rename(QDir(folder()).filePath(fileName(Kind::Audio, i)),
                                  QDir(lower.path()).filePath(fileName(Kind::Audio, i))));
        const QString devices = home->filePath(QStringLiteral("dev"));
        const QString links = home->filePath(QStringLiteral("by-uuid"));
        QVERIFY(QDir().mkpath(devices) && QDir().mkpath(links));
        for (const char *disk : {"disk-1", "disk-2"}) {
            QFile f(QDir(devices).filePath(QString::fromLatin1(disk)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const auto link = [&](const QString &uuid, const char *disk) {
            QFile::remove(QDir(links).filePath(uuid));
            return QFile::link(QDir(devices).filePath(QString::fromLatin1(disk)),
                               QDir(links).filePath(uuid));
        };
        QVERIFY(link(QStringLiteral("CAFE-0001"), "disk-1"));
        DriveIdentity::setUuidLinks(links);
        const auto realLinks = qScopeGuard([] { DriveIdentity::setUuidLinks(QString()); });

        const QString drive = folder() + QStringLiteral("/drive");
        QVERIFY(QDir().mkpath(drive));
        const QByteArray driveName = QFile::encodeName(drive);
        int mounts = 0;
        const auto unmount = qScopeGuard([&] {
            while (mounts-- > 0)
                ::umount2(driveName.constData(), MNT_DETACH);
        });
        // Each mount on top of the last, which so keeps its device number
        // from being given to the next; the second sees what the first
        // wrote (its notes) below its own changes.
        const auto mountDrive = [&](const char *disk, const QString &layers, const char *up) {
            QByteArray options = "lowerdir=" + QFile::encodeName(layers) +
                                 ",upperdir=" + QFile::encodeName(upper.path()) + "/up" + up +
                                 ",workdir=" + QFile::encodeName(upper.path()) + "/work" + up +
                                 ",xino=off";
            if (::geteuid() != 0)
                options += ",userxattr";
            const bool ok =
                mountOverlay(QFile::encodeName(QDir(devices).filePath(QString::fromLatin1(disk)))
                                 .constData(),
                             driveName.constData(), options.constData()) == 0;
            mounts += ok ? 1 : 0;
            return ok;
        };
        QVERIFY2(mountDrive("disk-1", lower.path(), "1"), std::strerror(errno));

        // The trash of the drive's own file system lies at its top.
        const QString driveTrash = drive + QStringLiteral("/.Trash-") + QString::number(::getuid());
        QString error;
        QStringList paths;
        for (int i = 1; i <= listed; ++i) {
            const QString path = QDir(drive).filePath(fileName(Kind::Audio, i));
            paths << path;
            QSqlQuery q(db);
            QVERIFY(
                q.prepare(QStringLiteral("UPDATE tblAudioMain SET Dateipfad = ? WHERE ID = ?")));
            q.addBindValue(path);
            q.addBindValue(i);
            QVERIFY(q.exec());
            // The first took its note in the drive's trash before the kill,
            // which left it empty.
            QString note;
            if (i == 1) {
                note = driveTrash + QStringLiteral("/info/") + fileName(Kind::Audio, i) +
                       QStringLiteral(".trashinfo");
                QVERIFY(QDir().mkpath(driveTrash + QStringLiteral("/files")));
                QVERIFY(QDir().mkpath(QFileInfo(note).absolutePath()));
                QFile f(note);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            QVERIFY(PendingTrash::add(db, QStringLiteral("tblAudioMain"),
                                      {QString::number(i), path, note}, error));
        }
        const QString list = PendingTrash::listFile(db);
        if (itemsOfOld) {
            QByteArray text = fileBytes(list);
            QList<QByteArray> lines = text.split('\n');
            for (QByteArray &line : lines) {
                QJsonObject o = QJsonDocument::fromJson(line).object();
                if (o.remove(QStringLiteral("drive")), o.contains(QStringLiteral("table")))
                    line = QJsonDocument(o).toJson(QJsonDocument::Compact);
            }
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(lines.join('\n'));
        } else {
            QVERIFY2(fileBytes(list).contains("CAFE-0001"), fileBytes(list).constData());
        }
        QVERIFY(QSqlQuery(db).exec(
            QStringLiteral("DELETE FROM tblAudioMain WHERE ID <= %1").arg(listed)));
        QCOMPARE(notesWithoutFiles(driveTrash).size(), 1);

        // The program is killed here; the drive is unplugged and plugged in
        // again, or another one takes its place.
        struct stat before;
        QCOMPARE(::stat(driveName.constData(), &before), 0);
        const QString layers = upper.path() + QStringLiteral("/up1:") + lower.path();
        if (back == Back::NewNumber) {
            QVERIFY(link(QStringLiteral("CAFE-0001"), "disk-2"));
            QVERIFY2(mountDrive("disk-2", layers, "2"), std::strerror(errno));
        } else if (back == Back::OtherDrive) {
            QVERIFY(link(QStringLiteral("BEEF-0002"), "disk-2"));
            QVERIFY2(mountDrive("disk-2", layers, "2"), std::strerror(errno));
        }
        struct stat after;
        QCOMPARE(::stat(driveName.constData(), &after), 0);
        QCOMPARE(after.st_dev == before.st_dev, back == Back::AsItWas);
        for (const QString &path : std::as_const(paths))
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        fixture->messages->shown.clear();

        ErrPair err;
        QVERIFY(DBConnect(err, mainFile(), userFile()));
        for (int i = 1; i <= listed; ++i) {
            QCOMPARE(QFileInfo::exists(paths.at(i - 1)), !moved);
            QCOMPARE(
                QFileInfo::exists(
                    QDir(driveTrash + QStringLiteral("/files")).filePath(fileName(Kind::Audio, i))),
                moved);
        }
        QCOMPARE(QFileInfo::exists(list), !moved);
        if (moved) {
            QCOMPARE(notesWithoutFiles(driveTrash), QStringList());
            QCOMPARE(fixture->messages->shown.size(), 0);
        } else {
            checkToldUnreachable(paths);
        }
    }

    // The files of a FAT or exFAT stick were listed when the program was
    // killed. The stick is plugged in again: its device has another name,
    // and the file system makes up new inode numbers for its files (their
    // change times come with them); or another stick with files of the same
    // names and sizes is in its place. The mount table names the stick's
    // image as the source of the folder, as it would name the device.
    void stickBackIsKnownByItsSerial_data()
    {
        QTest::addColumn<FatImage::Kind>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("sameStick");
        QTest::newRow("FAT, plugged in again")
            << FatImage::Kind::Fat << QStringLiteral("vfat") << true;
        QTest::newRow("FAT, another stick in its place")
            << FatImage::Kind::Fat << QStringLiteral("vfat") << false;
        QTest::newRow("exFAT, plugged in again")
            << FatImage::Kind::ExFat << QStringLiteral("exfat") << true;
        QTest::newRow("exFAT, another stick in its place")
            << FatImage::Kind::ExFat << QStringLiteral("exfat") << false;
    }

    void stickBackIsKnownByItsSerial()
    {
        QFETCH(FatImage::Kind, kind);
        QFETCH(QString, type);
        QFETCH(bool, sameStick);
        const int n = 4;
        const int listed = 3;
        prepare(Kind::Audio, n);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);

        const QString devices = home->filePath(QStringLiteral("dev"));
        QVERIFY(QDir().mkpath(devices));
        const QString first = QDir(devices).filePath(QStringLiteral("sdb1"));
        const QString next = QDir(devices).filePath(QStringLiteral("sdc1"));
        QVERIFY(FatImage::make(kind, first, QStringLiteral("1234ABCD")));
        if (sameStick)
            QVERIFY(QFile::copy(first, next));
        else
            QVERIFY(FatImage::make(kind, next, QStringLiteral("5678DCBA")));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(folder()).constData(), &st), 0);
        const QString table = home->filePath(QStringLiteral("mountinfo"));
        const auto mountedFrom = [&](const QString &source) {
            QFile f(table);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
            f.write(QStringLiteral("36 25 %1:%2 / %3 rw,relatime shared:1 - %4 %5 rw\n")
                        .arg(major(st.st_dev))
                        .arg(minor(st.st_dev))
                        .arg(folder(), type, source)
                        .toUtf8());
            return true;
        };
        QVERIFY(mountedFrom(first));
        DriveIdentity::setMountTable(table);
        const auto realTable = qScopeGuard([] { DriveIdentity::setMountTable(QString()); });

        QString error;
        QStringList paths;
        for (int i = 1; i <= listed; ++i) {
            paths << QDir(folder()).filePath(fileName(Kind::Audio, i));
            QVERIFY(PendingTrash::add(db, QStringLiteral("tblAudioMain"),
                                      {QString::number(i), paths.last(), QString()}, error));
        }
        const QString list = PendingTrash::listFile(db);
        QVERIFY2(fileBytes(list).contains("1234-ABCD"), fileBytes(list).constData());
        QVERIFY(QSqlQuery(db).exec(
            QStringLiteral("DELETE FROM tblAudioMain WHERE ID <= %1").arg(listed)));

        // Killed here. Each file comes back as the stick keeps it: name,
        // size and modification time, under another inode.
        for (const QString &path : std::as_const(paths)) {
            struct stat was;
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &was), 0);
            const QString copy = path + QStringLiteral(".copy");
            QVERIFY(QFile::copy(path, copy));
            QCOMPARE(
                ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()),
                0);
            const struct timespec times[2] = {was.st_atim, was.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
            struct stat now;
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
            QVERIFY(now.st_ino != was.st_ino);
        }
        QVERIFY(mountedFrom(next));
        fixture->messages->shown.clear();

        ErrPair err;
        QVERIFY(DBConnect(err, mainFile(), userFile()));
        for (const QString &path : std::as_const(paths)) {
            QCOMPARE(QFileInfo::exists(path), !sameStick);
            QCOMPARE(QFileInfo::exists(QDir(trashFiles()).filePath(QFileInfo(path).fileName())),
                     sameStick);
        }
        QVERIFY(QFileInfo::exists(QDir(folder()).filePath(fileName(Kind::Audio, n))));
        QCOMPARE(QFileInfo::exists(list), !sameStick);
        if (sameStick) {
            QCOMPARE(notesWithoutFiles(), QStringList());
            QCOMPARE(fixture->messages->shown.size(), 0);
        } else {
            checkToldUnreachable(paths);
        }
    }

    // A listed file whose entry is gone was deleted since and written again
    // at its path with the same size (on many file systems under the same
    // inode), or written over in place: it is another file now and stays,
    // and the user hears which.
    void fileWrittenAgainAtAListedPathStays_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("written over in place") << true;
        QTest::newRow("deleted and made again") << false;
    }

    void fileWrittenAgainAtAListedPathStays()
    {
        QFETCH(bool, inPlace);
        prepare(Kind::Audio, 1);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        const QString path = QDir(folder()).filePath(fileName(Kind::Audio, 1));
        QString error;
        QVERIFY(PendingTrash::add(db, QStringLiteral("tblAudioMain"),
                                  {QStringLiteral("1"), path, QString()}, error));
        QVERIFY(PendingTrash::sync(db, error));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM tblAudioMain")));
        // The program is killed here; the user's tool writes the file later
        // (a coarse clock steps every few milliseconds).
        QThread::msleep(20);
        if (!inPlace)
            QVERIFY(QFile::remove(path));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write("DATA"), 4);
        }
        fixture->messages->shown.clear();

        ErrPair err;
        QVERIFY(DBConnect(err, mainFile(), userFile()));

        QCOMPARE(fileBytes(path), QByteArray("DATA"));
        QVERIFY(!QFileInfo::exists(trashFiles()) || QDir(trashFiles()).isEmpty());
        QVERIFY(!QFileInfo::exists(PendingTrash::listFile(db)));
        QCOMPARE(fixture->messages->shown.size(), 1);
        const QString told = fixture->messages->shown.first().text;
        QVERIFY2(told.contains(path), qPrintable(told));
        // It says what happened to the file.
        QVERIFY2(told.contains(QStringLiteral("seitdem geändert oder ersetzt")), qPrintable(told));
    }

    // A kill in the middle of an item's line leaves it cut; the next item
    // ends it with its line break. The next opening passes over that line
    // and moves the other listed files.
    void lineCutByAKillKeepsTheRestOfTheList()
    {
        const int n = 3;
        prepare(Kind::Audio, n);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        QString error;
        const auto add = [&](int i) { return listAudio(db, i, error); };
        QVERIFY(add(1));
        {
            QFile list(PendingTrash::listFile(db));
            QVERIFY(list.open(QIODevice::Append));
            QVERIFY(list.write("{\"table\": \"tblAudioMain\", \"id\": \"2\", \"pa") > 0);
        }
        QVERIFY(add(3));
        QVERIFY(PendingTrash::sync(db, error));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM tblAudioMain")));

        ErrPair err;
        QVERIFY(DBConnect(err, mainFile(), userFile()));
        QVERIFY(!QFileInfo::exists(PendingTrash::listFile(db)));
        for (const int i : {1, 3})
            QVERIFY(QFileInfo::exists(QDir(trashFiles()).filePath(fileName(Kind::Audio, i))));
        QVERIFY(QFileInfo::exists(QDir(folder()).filePath(fileName(Kind::Audio, 2))));
    }

    // While a run holds the list, its items go to the file it opened: when
    // another file has taken the list's name meanwhile, bringing the list
    // to the disk fails, naming it, so that the commit is refused rather
    // than the rows going with their items in a file nobody reads.
    void listReplacedWhileARunHoldsItFailsItsSync()
    {
        prepare(Kind::Audio, 3);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        const QString list = PendingTrash::listFile(db);
        QString error;
        const auto add = [&](int i) { return listAudio(db, i, error); };
        QVERIFY(PendingTrash::lock(db, 0));
        QVERIFY(add(1));
        QVERIFY(PendingTrash::sync(db, error));
        QVERIFY(QFile::rename(list, list + QStringLiteral(".moved")));
        QVERIFY(QFile(list).open(QIODevice::WriteOnly));
        QVERIFY(add(2));
        QVERIFY(!PendingTrash::sync(db, error));
        QVERIFY2(error.startsWith(list + QStringLiteral(": ")), qPrintable(error));
        PendingTrash::unlock(db);
        // Taken again, the lock opens the list of that name.
        QVERIFY(QFile::remove(list));
        QVERIFY(PendingTrash::lock(db, 0));
        error.clear();
        QVERIFY(add(3));
        QVERIFY2(PendingTrash::sync(db, error), qPrintable(error));
        PendingTrash::unlock(db);
        QFile written(list);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().split('\n');
        QCOMPARE(lines.size(), 3); // the catalogue, item 3, the end
        QVERIFY(lines.at(1).contains("\"id\":\"3\""));
    }

    // Something put in the list's place after the opening read it is never
    // opened so that the open waits (a FIFO): adding to the list and
    // bringing it to the disk fail at once, naming it, and it stays.
    void listThatBecameAFifoFailsTheDeleteAtOnce()
    {
        prepare(Kind::Audio, 1);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        const QString list = PendingTrash::listFile(db);
        FifoFile fifo(list);
        QVERIFY(fifo.made());
        QString error;
        QVERIFY(!PendingTrash::add(
            db, QStringLiteral("tblAudioMain"),
            {QStringLiteral("1"), QDir(folder()).filePath(fileName(Kind::Audio, 1)), QString()},
            error));
        QVERIFY2(error.startsWith(list + QStringLiteral(": not a regular file")),
                 qPrintable(error));
        error.clear();
        QVERIFY(!PendingTrash::sync(db, error));
        QVERIFY2(error.startsWith(list + QStringLiteral(": not a regular file")),
                 qPrintable(error));
        QVERIFY(!fifo.readerFound());
        QVERIFY(fifo.stillThere());
    }

    // The list's lock file is empty (cut off by a crash) or names another
    // machine: the opening leaves the list and its files alone, a delete
    // with files fails at once instead of waiting, and the user hears once,
    // in his language, which lock file blocks what.
    void lockThatProvesNothingIsToldOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray running = QByteArray::number(QCoreApplication::applicationPid());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another machine") << running + "\ntst_deletewithfiles\nnas-flur.example\n";
        // Two computers of one name: the machine id tells them apart.
        QTest::newRow("another machine of this host name")
            << running + "\ntst_deletewithfiles\n" + QSysInfo::machineHostName().toUtf8() +
                   "\n0123456789abcdef0123456789abcdef\n";
        // Never opened to be read: the open would wait for ever.
        QTest::newRow("a FIFO") << QByteArray(FifoLock);
    }
    void lockThatProvesNothingIsToldOnce()
    {
        QFETCH(QByteArray, content);
        const int n = 6;
        prepare(Kind::Audio, n);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        QString error;
        for (int i = 1; i <= 3; ++i)
            QVERIFY(PendingTrash::add(
                db, QStringLiteral("tblAudioMain"),
                {QString::number(i), QDir(folder()).filePath(fileName(Kind::Audio, i)), QString()},
                error));
        QVERIFY(PendingTrash::sync(db, error));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM tblAudioMain WHERE ID <= 3")));
        const QString list = PendingTrash::listFile(db);
        const QString lockFile = list + QStringLiteral(".lock");
        std::unique_ptr<FifoFile> fifo;
        if (content == FifoLock) {
            fifo = std::make_unique<FifoFile>(lockFile);
            QVERIFY(fifo->made());
        } else {
            QFile f(lockFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        fixture->messages->shown.clear();

        ErrPair err;
        QVERIFY(DBConnect(err, mainFile(), userFile()));
        QVERIFY(QFileInfo::exists(list));
        for (int i = 1; i <= n; ++i)
            QVERIFY(QFileInfo::exists(QDir(folder()).filePath(fileName(Kind::Audio, i))));
        QCOMPARE(fixture->messages->shown.size(), 1);
        const QString told = fixture->messages->shown.first().text;
        QVERIFY2(told.startsWith(QStringLiteral("Die Sperrdatei ") + lockFile), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("werden die Dateien gelöschter Einträge dieses "
                                              "Katalogs nicht in den Papierkorb verschoben")),
                 qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("löschen Sie die Sperrdatei")), qPrintable(told));

        std::unique_ptr<CategoryViewBase> view = openView(Kind::Audio);
        QVERIFY(view);
        deleteAllWithFiles(view.get(), Kind::Audio);
        view.reset();
        QCOMPARE(gone(Kind::Audio, n), 3);
        for (int i = 1; i <= n; ++i)
            QVERIFY(QFileInfo::exists(QDir(folder()).filePath(fileName(Kind::Audio, i))));
        // The failed delete names the lock file in German; the lock's own
        // message is not repeated.
        QStringList texts;
        for (const RecordingMessageService::Shown &shown : std::as_const(fixture->messages->shown))
            texts << shown.text;
        QCOMPARE(texts.filter(QStringLiteral("löschen Sie die Sperrdatei")).size(), 1);
        const QString failed = texts.last();
        QVERIFY2(failed.contains(QStringLiteral("Grund: Die Sperrdatei ") + lockFile),
                 qPrintable(texts.join(QStringLiteral("\n---\n"))));
        if (fifo) {
            QVERIFY(!fifo->readerFound());
            QVERIFY(fifo->stillThere());
        } else {
            QCOMPARE(fileBytes(lockFile), content);
        }

        // A delete of the entries alone needs no list: the lock does not
        // block it, and the files stay.
        view = openView(Kind::Audio);
        QVERIFY(view);
        view->SelectAllEntrys();
        static_cast<ctlAudio *>(view.get())->DeleteSelected(false);
        view.reset();
        QCOMPARE(gone(Kind::Audio, n), n);
        for (int i = 1; i <= n; ++i)
            QVERIFY(QFileInfo::exists(QDir(folder()).filePath(fileName(Kind::Audio, i))));
    }

    // The first to meet such a lock file is a delete with files: the user
    // hears of the file once, in the delete's own message, which names the
    // entries not deleted, the lock file and how to clear it.
    void lockMetFirstByADeleteIsToldInItsMessage_data() { lockThatProvesNothingIsToldOnce_data(); }
    void lockMetFirstByADeleteIsToldInItsMessage()
    {
        QFETCH(QByteArray, content);
        const int n = 3;
        prepare(Kind::Audio, n);
        const QString lockFile =
            PendingTrash::listFile(QSqlDatabase::database(g_conMainDB)) + QStringLiteral(".lock");
        std::unique_ptr<FifoFile> fifo;
        if (content == FifoLock) {
            fifo = std::make_unique<FifoFile>(lockFile);
            QVERIFY(fifo->made());
        } else {
            QFile f(lockFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        fixture->messages->shown.clear();

        std::unique_ptr<CategoryViewBase> view = openView(Kind::Audio);
        QVERIFY(view);
        deleteAllWithFiles(view.get(), Kind::Audio);
        view.reset();
        QCOMPARE(gone(Kind::Audio, n), 0);
        for (int i = 1; i <= n; ++i)
            QVERIFY(QFileInfo::exists(QDir(folder()).filePath(fileName(Kind::Audio, i))));
        QStringList texts;
        for (const RecordingMessageService::Shown &shown : std::as_const(fixture->messages->shown))
            texts << shown.text;
        const QStringList aboutTheLock = texts.filter(lockFile);
        QVERIFY2(aboutTheLock.size() == 1, qPrintable(texts.join(QStringLiteral("\n---\n"))));
        const QString told = aboutTheLock.first();
        QVERIFY2(told.startsWith(QStringLiteral("Diese Einträge wurden nicht gelöscht:")),
                 qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Titel 1")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Grund: Die Sperrdatei ") + lockFile),
                 qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("löschen Sie die Sperrdatei")), qPrintable(told));
        if (fifo) {
            QVERIFY(!fifo->readerFound());
            QVERIFY(fifo->stillThere());
        }
    }

    // Another running copy has committed its delete and is about to move
    // the listed files when this copy opens the catalogue: this one leaves
    // the list to it, and neither warns about files that are in the trash.
    void secondCopyLeavesARunningDeleteItsList()
    {
        const int n = 5;
        prepare(Kind::Audio, n);
        DbFiles::closeConnection(g_conMainDB);
        DbFiles::closeConnection(g_conUserDB);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ListChildFlag), mainFile(), QString::number(n)});
        QVERIFY(child.waitForStarted());
        while (!child.canReadLine() && child.state() == QProcess::Running)
            child.waitForReadyRead(30000);
        QCOMPARE(child.readLine().trimmed(), QByteArray("committed"));
        fixture->messages->shown.clear();

        ErrPair err;
        QVERIFY(DBConnect(err, mainFile(), userFile()));
        QVERIFY(fixture->messages->shown.isEmpty());
        for (int i = 1; i <= n; ++i)
            QVERIFY(QFileInfo::exists(QDir(folder()).filePath(fileName(Kind::Audio, i))));

        child.write("\n");
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("0"));
        QCOMPARE(outOfStep(Kind::Audio, n), QStringList());
        QCOMPARE(gone(Kind::Audio, n), n);
    }

    // The disk of the media and of their trash is full (or fills on the
    // way): an entry goes only with its file in the trash under a whole
    // note that names where it came from, so the desktop can put it back;
    // every other entry stays with its file in place and is named.
    void fullTrashDiskKeepsEntriesWithTheirFiles_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("pagesLeft"); // free pages of the disk
        for (Kind kind : {Kind::Audio, Kind::Video}) {
            const char *k = kind == Kind::Audio ? "audio" : "video";
            QTest::addRow("%s, disk full", k) << kind << 0;
            QTest::addRow("%s, room for a few notes", k) << kind << 4;
        }
    }

    void fullTrashDiskKeepsEntriesWithTheirFiles()
    {
        QFETCH(Kind, kind);
        QFETCH(int, pagesLeft);
        const int n = 15;
        fixture.reset();
        fixture = std::make_unique<CommonFixture>();
        QVERIFY(fixture->openCatalogue());
        SmallDisk disk(1024 * 1024);
        QVERIFY(disk.mounted());
        const QString media = disk.path() + QStringLiteral("/media");
        QVERIFY(fill(kind, n, media));
        // The trash of a file system away from the home lies at its top.
        const QString trash =
            disk.path() + QStringLiteral("/.Trash-") + QString::number(::getuid());
        QVERIFY(QDir().mkpath(trash + QStringLiteral("/files")));
        QVERIFY(QDir().mkpath(trash + QStringLiteral("/info")));
        QVERIFY(disk.fillUpTo(pagesLeft * 4096 + 1));
        std::unique_ptr<CategoryViewBase> view = openView(kind);
        QVERIFY(view);
        fixture->messages->shown.clear();

        deleteAllWithFiles(view.get(), kind);

        QSet<int> present;
        for (const QString &id :
             fixture->rows(g_conMainDB, QStringLiteral("SELECT ID FROM ") + table(kind)))
            present << id.toInt();
        QStringList kept;
        for (int i = 1; i <= n; ++i) {
            const QString name = fileName(kind, i);
            const QString original = QDir(media).filePath(name);
            const QString note =
                trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
            if (present.contains(i)) {
                QVERIFY2(QFileInfo::exists(original), qPrintable(name));
                QVERIFY2(!QFileInfo::exists(note), qPrintable(name));
                kept << QStringLiteral("Titel %1 (%2)").arg(i).arg(original);
                continue;
            }
            QVERIFY2(QFileInfo::exists(trash + QStringLiteral("/files/") + name), qPrintable(name));
            QFile in(note);
            QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(name));
            const QList<QByteArray> lines = in.readAll().split('\n');
            QCOMPARE(lines.value(0), QByteArray("[Trash Info]"));
            QCOMPARE(lines.value(1), "Path=" + QUrl::toPercentEncoding(original, "/"));
            QVERIFY(lines.value(2).startsWith("DeletionDate="));
        }
        if (pagesLeft == 0)
            QCOMPARE(kept.size(), n);
        else
            QVERIFY2(kept.size() > 0 && kept.size() < n, qPrintable(QString::number(kept.size())));
        // Nothing in the trash without its note, no note without its file.
        QCOMPARE(QDir(trash + QStringLiteral("/files")).count() - 2,
                 QDir(trash + QStringLiteral("/info")).count() - 2);
        // The question before the delete, then the warning.
        QCOMPARE(fixture->messages->shown.size(), 2);
        const QString told = fixture->messages->shown.last().text;
        QVERIFY2(told.startsWith(QStringLiteral("Diese Einträge wurden nicht gelöscht:\n")),
                 qPrintable(told));
        for (const QString &entry : kept.mid(0, 10))
            QVERIFY2(told.contains(entry), qPrintable(entry));
        view.reset();
    }

    // A move killed inside leaves a note without its file in the trash: the
    // next move of that file takes that note again instead of a new name.
    void noteLeftByAKilledMoveIsTakenAgain_data()
    {
        QTest::addColumn<QByteArray>("left");      // the note's text
        QTest::addColumn<bool>("fileInTrash");     // a file of that name is in the trash
        QTest::addColumn<QString>("expectedName"); // the name the file gets there
        QTest::newRow("empty note") << QByteArray() << false << "e1.mp3";
        QTest::newRow("note naming this file")
            << QByteArray("[Trash Info]\nPath=%1\n") << false << "e1.mp3";
        QTest::newRow("note naming another file")
            << QByteArray("[Trash Info]\nPath=/elsewhere/e1.mp3\n") << false << "e1-0001.mp3";
        QTest::newRow("empty note of a trashed file") << QByteArray() << true << "e1-0001.mp3";
    }

    void noteLeftByAKilledMoveIsTakenAgain()
    {
        QFETCH(QByteArray, left);
        QFETCH(bool, fileInTrash);
        QFETCH(QString, expectedName);
        prepare(Kind::Audio, 1);
        const QString original = QDir(folder()).filePath(fileName(Kind::Audio, 1));
        const QString info = data() + QStringLiteral("/Trash/info/");
        QVERIFY(QDir().mkpath(info));
        QVERIFY(QDir().mkpath(trashFiles()));
        {
            QFile note(info + QStringLiteral("e1.mp3.trashinfo"));
            QVERIFY(note.open(QIODevice::WriteOnly));
            note.write(QByteArray(left).replace("%1", QUrl::toPercentEncoding(original, "/")));
        }
        if (fileInTrash) {
            QFile other(trashFiles() + QStringLiteral("/e1.mp3"));
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        std::unique_ptr<CategoryViewBase> view = openView(Kind::Audio);
        QVERIFY(view);

        deleteAllWithFiles(view.get(), Kind::Audio);

        QCOMPARE(gone(Kind::Audio, 1), 1);
        QVERIFY(!QFileInfo::exists(original));
        QVERIFY(QFileInfo::exists(trashFiles() + QLatin1Char('/') + expectedName));
        QFile note(info + expectedName + QStringLiteral(".trashinfo"));
        QVERIFY(note.open(QIODevice::ReadOnly));
        QVERIFY(note.readAll().contains("\nPath=" + QUrl::toPercentEncoding(original, "/") + '\n'));
        QStringList notes = QDir(info).entryList(QDir::Files);
        notes.sort();
        QCOMPARE(notes, expectedName == QLatin1String("e1.mp3")
                            ? QStringList{QStringLiteral("e1.mp3.trashinfo")}
                            : QStringList({QStringLiteral("e1-0001.mp3.trashinfo"),
                                           QStringLiteral("e1.mp3.trashinfo")}));
        view.reset();
    }

    // Two entries naming one file (duplicates): the file goes once, under
    // one whole note; no note is left without its file.
    void twoEntriesOfOneFileLeaveOneNote()
    {
        prepare(Kind::Audio, 2);
        const QString original = QDir(folder()).filePath(fileName(Kind::Audio, 1));
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(q.prepare(QStringLiteral("UPDATE tblAudioMain SET Dateipfad = ? WHERE ID = 2")));
        q.addBindValue(original);
        QVERIFY(q.exec());
        std::unique_ptr<CategoryViewBase> view = openView(Kind::Audio);
        QVERIFY(view);

        deleteAllWithFiles(view.get(), Kind::Audio);

        QCOMPARE(gone(Kind::Audio, 2), 2);
        QVERIFY(!QFileInfo::exists(original));
        QCOMPARE(QDir(trashFiles()).entryList(QDir::Files), QStringList{QStringLiteral("e1.mp3")});
        const QString info = data() + QStringLiteral("/Trash/info/");
        QCOMPARE(QDir(info).entryList(QDir::Files),
                 QStringList{QStringLiteral("e1.mp3.trashinfo")});
        QFile note(info + QStringLiteral("e1.mp3.trashinfo"));
        QVERIFY(note.open(QIODevice::ReadOnly));
        QVERIFY(note.readAll().contains("\nPath=" + QUrl::toPercentEncoding(original, "/") + '\n'));
        view.reset();
    }

    // Entries whose source is no disk go without their files: the message
    // names them (a long list cut after the first ten).
    void deleteNamesEntriesWhoseFilesStayForTheirSource_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("audio") << Kind::Audio;
        QTest::newRow("video") << Kind::Video;
    }

    void deleteNamesEntriesWhoseFilesStayForTheirSource()
    {
        QFETCH(Kind, kind);
        const int n = 13;
        prepare(kind, n, QStringLiteral("Sonstige"));
        std::unique_ptr<CategoryViewBase> view = openView(kind);
        QVERIFY(view);
        fixture->messages->shown.clear();

        deleteAllWithFiles(view.get(), kind);

        QCOMPARE(gone(kind, n), n);
        for (int i = 1; i <= n; ++i)
            QVERIFY(QFileInfo::exists(QDir(folder()).filePath(fileName(kind, i))));
        QVERIFY(!QFileInfo::exists(trashFiles()) || QDir(trashFiles()).isEmpty());
        // The question before the delete, then the warning.
        QCOMPARE(fixture->messages->shown.size(), 2);
        const RecordingMessageService::Shown &told = fixture->messages->shown.last();
        QCOMPARE(told.icon, MessageService::Icon::Warning);
        QStringList expected{QStringLiteral("Diese Einträge wurden gelöscht, ihre Dateien blieben "
                                            "wegen der Quelle des Eintrags an ihrem Platz:")};
        for (int i = 1; i <= 10; ++i)
            expected << QStringLiteral("Titel %1 (%2)")
                            .arg(i)
                            .arg(QDir(folder()).filePath(fileName(kind, i)));
        expected << QStringLiteral("… und 3 weitere");
        QCOMPARE(told.text.split(QLatin1Char('\n')), expected);
        view.reset();
    }

    // After a delete the grid shows the entries that stayed (one write-
    // protected) and no row of those that went; the rows of the deleted
    // entries leave without being read again, with or without their files.
    void gridDropsDeletedRowsUnread_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("withFiles");
        QTest::newRow("audio, with files") << Kind::Audio << true;
        QTest::newRow("audio, entries only") << Kind::Audio << false;
        QTest::newRow("video, with files") << Kind::Video << true;
        QTest::newRow("video, entries only") << Kind::Video << false;
    }

    void gridDropsDeletedRowsUnread()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, withFiles);
        const int n = 12;
        prepare(kind, n);
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(q.exec(
            QStringLiteral("UPDATE %1 SET Schreibgeschützt = -1 WHERE ID = 5").arg(table(kind))));
        std::unique_ptr<CategoryViewBase> view = openView(kind);
        QVERIFY(view);
        int reads = 0;
        sqlite3 *h = SqliteLayer::handle(QSqlDatabase::database(g_conMainDB));
        QVERIFY(h);
        sqlite3_trace_v2(h, SQLITE_TRACE_STMT, countEntryReads, &reads);
        view->SelectAllEntrys();
        if (kind == Kind::Audio)
            static_cast<ctlAudio *>(view.get())->DeleteSelected(withFiles);
        else
            static_cast<ctlVideo *>(view.get())->DeleteSelected(withFiles);
        sqlite3_trace_v2(h, 0, nullptr, nullptr);

        QCOMPARE(gone(kind, n), n - 1);
        QCOMPARE(view->model()->rowCount(), 1);
        QCOMPARE(view->model()->id(0), QStringLiteral("5"));
        QCOMPARE(QFileInfo::exists(QDir(folder()).filePath(fileName(kind, 1))), !withFiles);
        // Only the entry that stayed is read again.
        QCOMPARE(reads, 1);
        view.reset();
    }

    // A delete without files reads no entry's row before deleting it: only
    // the write-protected entry, which stays with its links, is looked at
    // (reading each entry's protection first walked its cover once more).
    void deleteReadsOnlyTheEntriesThatStay()
    {
        const int n = 12;
        prepare(Kind::Video, n);
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(
            q.exec(QStringLiteral("UPDATE tblVideoMain SET Schreibgeschützt = -1 WHERE ID = 5")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblVideoSchauspieler (IDVideo, IDSchauspieler) "
                                      "SELECT ID, 1 FROM tblVideoMain")));
        std::unique_ptr<CategoryViewBase> view = openView(Kind::Video);
        QVERIFY(view);
        int reads = 0;
        sqlite3 *h = SqliteLayer::handle(QSqlDatabase::database(g_conMainDB));
        QVERIFY(h);
        sqlite3_trace_v2(
            h, SQLITE_TRACE_STMT,
            [](unsigned, void *count, void *, void *text) {
                const char *sql = static_cast<const char *>(text);
                if (std::strncmp(sql, "SELECT ", 7) == 0 &&
                    std::strstr(sql, " FROM tblVideoMain WHERE ID = "))
                    ++*static_cast<int *>(count);
                return 0;
            },
            &reads);
        view->SelectAllEntrys();
        static_cast<ctlVideo *>(view.get())->DeleteSelected(false);
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        QCOMPARE(gone(Kind::Video, n), n - 1);
        QVERIFY(q.exec(QStringLiteral("SELECT group_concat(IDVideo) FROM tblVideoSchauspieler")) &&
                q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("5"));
        QCOMPARE(reads, 1);
        view.reset();
    }

    // A delete of many files from one folder looks at that folder and its
    // trash once, not for every file, and waits for the files' notes side
    // by side: each note is synced once, by more than one waiter.
    void trashWorkOfManyFilesIsShared_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("audio") << Kind::Audio;
        QTest::newRow("video") << Kind::Video;
    }

    void trashWorkOfManyFilesIsShared()
    {
        QFETCH(Kind, kind);
        const int n = 40;
        prepare(kind, n);
        std::unique_ptr<CategoryViewBase> view = openView(kind);
        QVERIFY(view);
        watch(true);
        deleteAllWithFiles(view.get(), kind);
        const QMutexLocker locked(&s_watchedLock);
        s_watching = false;

        QCOMPARE(gone(kind, n), n);
        QCOMPARE(QDir(trashFiles()).entryList(QDir::Files).size(), n);
        const QString files = QFileInfo(trashFiles()).absoluteFilePath();
        const QString info = data() + QStringLiteral("/Trash/info");
        QCOMPARE(s_accessed.count(files), 1);
        QCOMPARE(s_accessed.count(QFileInfo(info).absoluteFilePath()), 1);
        QCOMPARE(s_accessed.count(QFileInfo(folder()).absoluteFilePath()), 1);
        for (int i = 1; i <= n; ++i) {
            const QString note =
                QFileInfo(QDir(info).filePath(fileName(kind, i) + QStringLiteral(".trashinfo")))
                    .canonicalFilePath();
            QVERIFY2(s_synced.count(note) == 1, qPrintable(note));
        }
        QVERIFY2(s_syncThreads.size() > 1, "the notes were synced one after the other");
        view.reset();
    }

    // A delete with files from two folders: each file's move reaches the
    // disk (its folder and the trash's "files" synced after the rename)
    // before the list that names it is rewritten or removed, so that a
    // power cut after the list went cannot bring the file back into its
    // folder beside notes of a delete nobody completes. The same for the
    // moves of a list that the next start completes, the run killed right
    // after its commit.
    void movesReachTheDiskBeforeTheListGoes_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("atNextStart");
        QTest::newRow("audio") << Kind::Audio << false;
        QTest::newRow("video") << Kind::Video << false;
        QTest::newRow("audio, completed at the next start") << Kind::Audio << true;
    }

    void movesReachTheDiskBeforeTheListGoes()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, atNextStart);
        const int n = 20;
        prepare(kind, n);
        const QString other = home->filePath(QStringLiteral("more music"));
        QVERIFY(QDir().mkpath(other));
        for (int i = n / 2 + 1; i <= n; ++i)
            QVERIFY(QFile::rename(QDir(folder()).filePath(fileName(kind, i)),
                                  QDir(other).filePath(fileName(kind, i))));
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        q.prepare(QStringLiteral("UPDATE %1 SET Dateipfad = ? || '/' || Dateiname WHERE ID > ?")
                      .arg(table(kind)));
        q.addBindValue(other);
        q.addBindValue(n / 2);
        QVERIFY(q.exec());
        const QString list = mainFile() + QStringLiteral("-trash");
        std::unique_ptr<CategoryViewBase> view;
        if (atNextStart) {
            QProcess child;
            startChild(child, kind, QStringLiteral("groupedwrites.commit:1"));
            QVERIFY(child.waitForFinished(120000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QVERIFY(QFileInfo::exists(list));
            watch(true);
            ErrPair err;
            QVERIFY2(DBConnect(err, mainFile(), userFile()), qPrintable(err.strErrDescr));
        } else {
            view = openView(kind);
            QVERIFY(view);
            watch(true);
            deleteAllWithFiles(view.get(), kind);
        }
        const QMutexLocker locked(&s_watchedLock);
        s_watching = false;

        QCOMPARE(gone(kind, n), n);
        QCOMPARE(QDir(trashFiles()).entryList(QDir::Files).size(), n);
        QVERIFY(!QFileInfo::exists(list));
        const QString files = QFileInfo(trashFiles()).canonicalFilePath();
        const QString steps = s_steps.join(QLatin1Char('\n'));
        int moves = 0;
        for (qsizetype r = 0; r < s_steps.size(); ++r) {
            const QStringList parts = s_steps.at(r).split(QLatin1Char(' '));
            if (parts.first() != QLatin1String("rename") ||
                !parts.last().contains(u"/Trash/files/"))
                continue;
            ++moves;
            const QString from =
                QFileInfo(QFileInfo(s_steps.at(r).section(u' ', 1, -2)).absolutePath())
                    .canonicalFilePath();
            qsizetype dropped = r + 1;
            while (dropped < s_steps.size() && !s_steps.at(dropped).endsWith(list))
                ++dropped;
            QVERIFY2(dropped < s_steps.size(), qPrintable(steps));
            const QStringList between = s_steps.mid(r + 1, dropped - r - 1);
            for (const QString &folder : {from, files})
                QVERIFY2(between.contains(QStringLiteral("sync ") + folder),
                         qPrintable(folder + QStringLiteral(" not synced before the list went:\n") +
                                    steps));
        }
        QCOMPARE(moves, n);
        // Each folder once for the run's one group (or the one completion),
        // not once per file.
        QCOMPARE(s_steps.count(QStringLiteral("sync ") + files), 1);
        QCOMPARE(s_steps.count(QStringLiteral("sync ") + QFileInfo(other).canonicalFilePath()), 1);
        view.reset();
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], ChildFlag) == 0) {
        QApplication app(argc, argv);
        return runChild(std::strcmp(argv[2], "audio") == 0 ? Kind::Audio : Kind::Video,
                        QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    if (argc == 4 && std::strcmp(argv[1], ListChildFlag) == 0) {
        QApplication app(argc, argv);
        return runListChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    QApplication app(argc, argv);
    tst_DeleteWithFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deletewithfiles.moc"
