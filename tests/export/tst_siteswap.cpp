// The swap of a built web site into the user's folder, killed at every step
// of the swap: the next start finds one whole site, old or new, and nothing
// of the swap's own left behind, whatever folder the settings name by then.
#include "export/exportfiles.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "support/fifo.h"
#include "support/filesbelow.h"
#include "support/permissionbits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

const char *const ChildFlag = "--swap-child";
const char *const HoldFlag = "--hold-child";
const char *const BuildFlag = "--build-child";

// Stands for a FIFO in a table of lock files' contents.
const char *const FifoLock = "<a FIFO>";
const QStringList Folders = {QStringLiteral("Covers"), QStringLiteral("Resources"),
                             QStringLiteral("Details")};

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

const QMap<QString, QByteArray> &oldSite()
{
    static const QMap<QString, QByteArray> site = {
        {QStringLiteral("Index_01.html"), "old page 1"},
        {QStringLiteral("Index_02.html"), "old page 2"},
        {QStringLiteral("index.html"), "old start"},
        {QStringLiteral("Covers/1.jpg"), "old cover"},
        {QStringLiteral("Resources/site.css"), "old style"},
        {QStringLiteral("Details/1.html"), "old details"},
    };
    return site;
}

const QMap<QString, QByteArray> &newSite()
{
    static const QMap<QString, QByteArray> site = {
        {QStringLiteral("Index_01.html"), "new page 1"},
        {QStringLiteral("index.html"), "new start"},
        {QStringLiteral("Covers/7.jpg"), "new cover"},
        {QStringLiteral("Resources/site.css"), "new style"},
    };
    return site;
}

// The swap of an export: it holds its build folder as the export does.
int runChild(const QString &target, const QString &build, const QString &dataRoot)
{
    AppFolders::setCommonDataRoot(dataRoot);
    const auto hold = SiteSwap::holdBuild(build);
    QString error;
    return hold && SiteSwap::swap(target, build, Folders, error) ? 0 : 1;
}

// Says "held" once the lock file names it as the holder, and lives until
// its input closes. The file carries no lock of the file system (as on a
// network drive, where such locks do not reach the other machine's
// program): only the holder's process tells that the lock is in use.
int runHolder(const QString &lockFile)
{
    QByteArray content;
    {
        QLockFile lock(lockFile);
        if (!lock.tryLock(0))
            return 1;
        QFile f(lockFile);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        content = f.readAll();
    }
    QFile f(lockFile);
    if (!f.open(QIODevice::NewOnly) || f.write(content) != content.size())
        return 1;
    f.close();
    std::printf("held\n");
    std::fflush(stdout);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

// An export that builds its site into the target and is killed ("kill")
// or still runs until its input closes ("run").
int runBuilder(const QString &target, const QString &dataRoot, const QString &mode)
{
    AppFolders::setCommonDataRoot(dataRoot);
    SiteSwap::BuildFolder build(target);
    if (!build.isValid())
        return 1;
    for (auto it = newSite().cbegin(); it != newSite().cend(); ++it)
        put(build.path() + QLatin1Char('/') + it.key(), it.value());
    std::printf("%s\n", qPrintable(build.path()));
    std::fflush(stdout);
    if (mode == QLatin1String("kill"))
        ::kill(::getpid(), SIGKILL);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

// The target with the old site and a swap of the new one killed halfway.
void killedHalfway(const QString &target, const QString &dataRoot)
{
    for (auto it = oldSite().cbegin(); it != oldSite().cend(); ++it)
        put(target + QLatin1Char('/') + it.key(), it.value());
    const QString build = target + QStringLiteral("/.tavlin-export-abc123");
    for (auto it = newSite().cbegin(); it != newSite().cend(); ++it)
        put(build + QLatin1Char('/') + it.key(), it.value());
    QVERIFY(SiteSwap::markBuild(build));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVLIN_STOP_AT"), QStringLiteral("siteswap.item:4"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(ChildFlag), target, build, dataRoot});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

QString readLine(QProcess &child)
{
    child.waitForStarted();
    while (!child.canReadLine() && child.state() == QProcess::Running)
        child.waitForReadyRead(30000);
    return QString::fromLocal8Bit(child.readLine()).trimmed();
}

} // namespace

class tst_SiteSwap : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        AppFolders::setCommonDataRoot(m_data->path());
        m_messages = new RecordingMessageService;
        Services::setMessages(m_messages);
    }
    void cleanup()
    {
        Services::setMessages(nullptr);
        AppFolders::setCommonDataRoot(QString());
        m_data.reset();
    }

    void killedSwapIsCompletedByTheNextStart_data()
    {
        QTest::addColumn<QString>("stopAt");
        QTest::addColumn<bool>("completed");
        QTest::newRow("listed") << "siteswap.listed" << false;
        QTest::newRow("journal written") << "siteswap.aside" << true;
        QTest::newRow("first old item aside") << "siteswap.item:1" << true;
        QTest::newRow("old items half aside") << "siteswap.item:3" << true;
        QTest::newRow("last old item aside") << "siteswap.item:6" << true;
        QTest::newRow("moving in recorded") << "siteswap.in" << true;
        QTest::newRow("new items half in") << "siteswap.item:8" << true;
        QTest::newRow("last new item in") << "siteswap.item:10" << true;
        QTest::newRow("journal removed") << "siteswap.done" << true;
        QTest::newRow("not killed") << "" << true;
    }
    void killedSwapIsCompletedByTheNextStart()
    {
        QFETCH(QString, stopAt);
        QFETCH(bool, completed);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        // The old site (three pages, three folders) and the user's own file.
        for (auto it = oldSite().cbegin(); it != oldSite().cend(); ++it)
            put(target + QLatin1Char('/') + it.key(), it.value());
        put(target + QStringLiteral("/notes.txt"), "mine");
        const QString build = target + QStringLiteral("/.tavlin-export-abc123");
        for (auto it = newSite().cbegin(); it != newSite().cend(); ++it)
            put(build + QLatin1Char('/') + it.key(), it.value());
        QVERIFY(SiteSwap::markBuild(build));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVLIN_STOP_AT"), stopAt);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag), target, build, m_data->path()});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), stopAt.isEmpty() ? QProcess::NormalExit : QProcess::CrashExit);
        if (!stopAt.isEmpty())
            QCOMPARE(SiteSwap::pendingTargets(), QStringList{target});

        // The start's look at the list; it is never told the folder.
        QVERIFY(SiteSwap::finishPending());
        QMap<QString, QByteArray> expected = completed ? newSite() : oldSite();
        expected.insert(QStringLiteral("notes.txt"), "mine");
        QCOMPARE(filesBelow(target), expected);
        QStringList names = QStringList{QStringLiteral("notes.txt")};
        for (const QString &file : expected.keys())
            names << file.section(QLatin1Char('/'), 0, 0);
        names.removeDuplicates();
        names.sort();
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name),
                 names);
        // The record is gone with its lock: the data folder is as before.
        QCOMPARE(SiteSwap::pendingTargets(), QStringList());
        QCOMPARE(QDir(m_data->filePath(QStringLiteral("Tavlin V2")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A listed folder that cannot be reached at a start (a drive not
    // mounted) stays listed; once it is back the next start completes it,
    // also where the drive gives its files other inode numbers when it is
    // mounted again (as FAT and exFAT do): here, the folder comes back as
    // a copy.
    void unreachableFolderWaitsForALaterStart_data()
    {
        QTest::addColumn<bool>("copied");
        QTest::newRow("back as it was") << false;
        QTest::newRow("back with other inode numbers") << true;
    }
    void unreachableFolderWaitsForALaterStart()
    {
        QFETCH(bool, copied);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        killedHalfway(target, m_data->path());

        const QString away = dir.filePath(QStringLiteral("away"));
        QVERIFY(QDir().rename(target, away));
        QVERIFY(!SiteSwap::finishPending());
        QCOMPARE(SiteSwap::pendingTargets(), QStringList{target});
        if (copied) {
            QProcess cp;
            cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), away, target});
            QVERIFY(cp.waitForFinished(30000));
            QCOMPARE(cp.exitCode(), 0);
            QVERIFY(QDir(away).removeRecursively());
        } else {
            QVERIFY(QDir().rename(away, target));
        }
        QVERIFY(SiteSwap::finishPending());
        QCOMPARE(filesBelow(target), newSite());
        QCOMPARE(SiteSwap::pendingTargets(), QStringList());
    }

    // A list of swaps under way that cannot be read names no target: the
    // start goes on, puts it aside and says why; the swap it no longer
    // names is completed by the next export into its folder. A FIFO there
    // is never opened to be read (the open would wait for ever).
    void listThatCannotBeReadIsPutAsideAndTold_data()
    {
        QTest::addColumn<bool>("fifo"); // else a list whose permission bits keep everyone out
        QTest::addColumn<QString>("said");
        QTest::newRow("a FIFO") << true << "kann nicht gelesen werden (keine gewöhnliche Datei";
        QTest::newRow("cannot be opened (mode 000)")
            << false << "kann nicht geöffnet oder gelesen werden: ";
    }
    void listThatCannotBeReadIsPutAsideAndTold()
    {
        QFETCH(bool, fifo);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        killedHalfway(target, m_data->path());
        const QString list =
            m_data->filePath(QStringLiteral("Tavlin V2/") + SiteSwap::PendingListName);
        std::unique_ptr<FifoFile> made;
        std::optional<PermissionBitsScope> bits;
        if (fifo) {
            QVERIFY(QFile::remove(list));
            made = std::make_unique<FifoFile>(list);
            QVERIFY(made->made());
        } else {
            // Root passes permission bits: it gives that right up meanwhile.
            QVERIFY(QFile::setPermissions(list, QFileDevice::Permissions()));
            bits.emplace();
            QVERIFY(bits->ok());
        }

        QVERIFY(SiteSwap::finishPending());
        bits.reset();
        if (made)
            QVERIFY(!made->readerFound());
        QVERIFY(!QFileInfo::exists(list));
        const QString kept = list + QStringLiteral(".kept-1");
        QVERIFY(QFileInfo(kept).exists());
        QCOMPARE(QFileInfo(kept).isFile(), !fifo);
        QCOMPARE(m_messages->shown.size(), 1);
        const QString text = m_messages->shown.first().text;
        QVERIFY2(
            text.startsWith(QStringLiteral("Die Liste der unterbrochenen Website-Exporte ") + said),
            qPrintable(text));
        QVERIFY2(text.contains(kept), qPrintable(text));

        QVERIFY(SiteSwap::finish(target));
        QCOMPARE(filesBelow(target), newSite());
    }

    // A journal can only name the export's own hidden folders: one that
    // names anything else is not ours, and nothing in the folder moves or
    // goes, the journal included.
    void foreignJournalMovesNothing()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        put(target + QStringLiteral("/Index_01.html"), "page");
        put(dir.filePath(QStringLiteral("elsewhere/Index_09.html")), "not the site's");
        const QByteArray journal =
            "build=../elsewhere\naside=.tavlin-export-old-1\nphase=in\nfolders=Covers\n";
        put(target + QLatin1Char('/') + SiteSwap::JournalName, journal);
        QVERIFY(SiteSwap::finish(target));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere/Index_09.html"))));
        QCOMPARE(filesBelow(target),
                 (QMap<QString, QByteArray>{{QStringLiteral("Index_01.html"), "page"},
                                            {SiteSwap::JournalName, journal}}));
    }

    // The list names a folder that holds no journal of ours (the home
    // folder): whatever lies there stays, even under the export's names.
    void listedFolderWithoutOurJournalLosesNothing()
    {
        QTemporaryDir home;
        const QMap<QString, QByteArray> files = {
            {QStringLiteral("Index_01.html"), "the user's page"},
            {QStringLiteral("Covers/1.jpg"), "the user's cover"},
            {QStringLiteral(".tavlin-export-abc123/notes.txt"), "the user's notes"},
            {QStringLiteral(".tavlin-export-old-x1/list.txt"), "the user's list"},
            {QStringLiteral(".tavlin-export-mine/a.txt"), "the user's a"},
        };
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            put(home.filePath(it.key()), it.value());
        put(m_data->filePath(QStringLiteral("Tavlin V2/") + SiteSwap::PendingListName),
            "{\"targets\": [\"" + home.path().toUtf8() + "\"]}");
        QCOMPARE(SiteSwap::pendingTargets(), QStringList{home.path()});

        QVERIFY(SiteSwap::finishPending());
        QCOMPARE(filesBelow(home.path()), files);
        QCOMPARE(SiteSwap::pendingTargets(), QStringList());
    }

    // A journal left by another installation, or written by hand, names a
    // folder of the user's that carries a build folder's name. Without the
    // marker an export writes into its build folders, that folder is not
    // one: nothing moves into the site or aside, nothing goes.
    void journalNamingAFolderWithoutOurMarkerMovesNothing_data()
    {
        QTest::addColumn<QByteArray>("phase");
        QTest::addColumn<QByteArray>("marker"); // in the user's folder
        QTest::newRow("moving in, no marker") << QByteArray("in") << QByteArray();
        QTest::newRow("moving aside, no marker") << QByteArray("aside") << QByteArray();
        QTest::newRow("moving in, marker the journal does not name")
            << QByteArray("in")
            << QByteArray("folder=.tavlin-export-abc123\ntoken=0123456789abcdef0123456789abcdef\n");
    }
    void journalNamingAFolderWithoutOurMarkerMovesNothing()
    {
        QFETCH(QByteArray, phase);
        QFETCH(QByteArray, marker);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        for (auto it = oldSite().cbegin(); it != oldSite().cend(); ++it)
            put(target + QLatin1Char('/') + it.key(), it.value());
        const QString mine = target + QStringLiteral("/.tavlin-export-abc123");
        put(mine + QStringLiteral("/notes.txt"), "the user's notes");
        put(mine + QStringLiteral("/Index_01.html"), "the user's page");
        if (!marker.isEmpty())
            put(mine + QLatin1Char('/') + SiteSwap::MarkerName, marker);
        put(target + QLatin1Char('/') + SiteSwap::JournalName,
            "build=.tavlin-export-abc123\naside=.tavlin-export-old-x1\nphase=" + phase +
                "\nfolders=Covers/Resources/Details\n");
        put(m_data->filePath(QStringLiteral("Tavlin V2/") + SiteSwap::PendingListName),
            "{\"targets\": [\"" + target.toUtf8() + "\"]}");
        const QMap<QString, QByteArray> before = filesBelow(target);

        QVERIFY(SiteSwap::finishPending());
        QVERIFY(SiteSwap::finish(target));

        QCOMPARE(filesBelow(target), before);
    }

    // Another running program holds the list's lock, however long: it is
    // never taken from it, and the start does not wait for it. Once the
    // holder is gone, the next start completes the swap.
    void liveLockIsNeverTakenAndNotWaitedFor_data()
    {
        QTest::addColumn<int>("heldForSeconds");
        QTest::newRow("just taken") << 0;
        QTest::newRow("held for an hour") << 3600;
    }
    void liveLockIsNeverTakenAndNotWaitedFor()
    {
        QFETCH(int, heldForSeconds);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        killedHalfway(target, m_data->path());
        const QString lockFile = m_data->filePath(
            QStringLiteral("Tavlin V2/") + SiteSwap::PendingListName + QStringLiteral(".lock"));
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(HoldFlag), lockFile});
        QCOMPARE(readLine(holder), QStringLiteral("held"));
        if (heldForSeconds > 0) {
            QFile f(lockFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-heldForSeconds),
                                  QFileDevice::FileModificationTime));
        }
        const QMap<QString, QByteArray> halfway = filesBelow(target);

        QElapsedTimer took;
        took.start();
        QVERIFY(!SiteSwap::finishPending());
        QVERIFY(!SiteSwap::finish(target));
        // Far below the half minute after which a lock used to count as left.
        QVERIFY2(took.elapsed() < 20000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(filesBelow(target), halfway);
        QCOMPARE(SiteSwap::pendingTargets(), QStringList{target});
        QVERIFY(QFileInfo::exists(lockFile));

        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));
        QVERIFY(SiteSwap::finishPending());
        QCOMPARE(filesBelow(target), newSite());
    }

    // A killed export leaves its build folder in the target: the next start
    // removes it, through the list, whatever folder the settings name. The
    // build folder of an export that still runs stays.
    void buildFolderOfAKilledExportGoesAtTheNextStart_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed") << true;
        QTest::newRow("still running") << false;
    }
    void buildFolderOfAKilledExportGoesAtTheNextStart()
    {
        QFETCH(bool, killed);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        for (auto it = oldSite().cbegin(); it != oldSite().cend(); ++it)
            put(target + QLatin1Char('/') + it.key(), it.value());
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(BuildFlag), target, m_data->path(),
                     killed ? QStringLiteral("kill") : QStringLiteral("run")});
        const QString build = readLine(child);
        QVERIFY(QFileInfo(build).isDir());
        if (killed) {
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        }

        // The start, through the list alone.
        QCOMPARE(SiteSwap::finishPending(), killed);
        QCOMPARE(QFileInfo(build).isDir(), !killed);
        // An export into the same folder.
        QCOMPARE(SiteSwap::finish(target), killed);
        QCOMPARE(QFileInfo(build).isDir(), !killed);
        if (killed) {
            QCOMPARE(filesBelow(target), oldSite());
            QCOMPARE(SiteSwap::pendingTargets(), QStringList());
        } else {
            QCOMPARE(SiteSwap::pendingTargets(), QStringList{target});
            QMap<QString, QByteArray> built = filesBelow(build);
            QVERIFY(built.remove(SiteSwap::MarkerName) == 1);
            QCOMPARE(built, newSite());
            child.closeWriteChannel();
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitCode(), 0);
            QCOMPARE(filesBelow(target), oldSite());
        }
    }

    // An export killed in its first moments, as its build folder is made:
    // the next start finds the target through the list and leaves nothing
    // of the export's in it.
    void exportKilledAsItsFolderIsMadeLeavesNothing_data()
    {
        QTest::addColumn<QString>("stopAt");
        QTest::newRow("folder made, marker not written") << "export-build-made";
        QTest::newRow("marker written") << "export-build-marked";
    }
    void exportKilledAsItsFolderIsMadeLeavesNothing()
    {
        QFETCH(QString, stopAt);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        for (auto it = oldSite().cbegin(); it != oldSite().cend(); ++it)
            put(target + QLatin1Char('/') + it.key(), it.value());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVLIN_STOP_AT"), stopAt);
        child.setProcessEnvironment(env);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(BuildFlag), target, m_data->path(), QStringLiteral("kill")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(QDir(target)
                     .entryList({SiteSwap::BuildPrefix + QLatin1Char('*')},
                                QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                     .size(),
                 1);

        // The start, through the list alone.
        QVERIFY(SiteSwap::finishPending());
        QCOMPARE(QDir(target).entryList({SiteSwap::BuildPrefix + QLatin1Char('*')},
                                        QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList());
        QCOMPARE(filesBelow(target), oldSite());
        QCOMPARE(SiteSwap::pendingTargets(), QStringList());
    }

    // A lock file that cannot be read (cut off by a crash) or that names
    // another machine (a shared folder) proves nothing: the swap list or
    // the build folder it guards is left alone, not waited for, and the
    // user is told once which file blocks what. Deleted, the work goes on.
    void lockThatProvesNothingIsToldOnce_data()
    {
        QTest::addColumn<bool>("listLock"); // else a build folder's lock
        QTest::addColumn<QByteArray>("content");
        const QByteArray elsewhere = QByteArray::number(QCoreApplication::applicationPid()) +
                                     "\ntst_siteswap\nnas-buero.example\n";
        // Two computers of one name: the machine id tells them apart.
        const QByteArray sameName = QByteArray::number(QCoreApplication::applicationPid()) +
                                    "\ntst_siteswap\n" + QSysInfo::machineHostName().toUtf8() +
                                    "\n0123456789abcdef0123456789abcdef\n";
        for (const bool list : {true, false}) {
            const char *lock = list ? "list" : "build folder";
            QTest::addRow("%s, empty", lock) << list << QByteArray();
            QTest::addRow("%s, another machine", lock) << list << elsewhere;
            QTest::addRow("%s, another machine of this host name", lock) << list << sameName;
            // Never opened to be read: the open would wait for ever.
            QTest::addRow("%s, a FIFO", lock) << list << QByteArray(FifoLock);
        }
    }
    void lockThatProvesNothingIsToldOnce()
    {
        QFETCH(bool, listLock);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        QString lockFile;
        QString blocked;
        if (listLock) {
            killedHalfway(target, m_data->path());
            lockFile = m_data->filePath(QStringLiteral("Tavlin V2/") + SiteSwap::PendingListName +
                                        QStringLiteral(".lock"));
            blocked = QStringLiteral("werden unterbrochene Exporte von Websites nicht "
                                     "abgeschlossen");
        } else {
            for (auto it = oldSite().cbegin(); it != oldSite().cend(); ++it)
                put(target + QLatin1Char('/') + it.key(), it.value());
            put(target + QStringLiteral("/.tavlin-export-dead01/Index_01.html"), "never swapped");
            QVERIFY(SiteSwap::markBuild(target + QStringLiteral("/.tavlin-export-dead01")));
            lockFile = target + QStringLiteral("/.tavlin-export-dead01.lock");
            blocked = QStringLiteral("wird der Arbeitsordner ") + target +
                      QStringLiteral("/.tavlin-export-dead01 eines unterbrochenen");
        }
        std::unique_ptr<FifoFile> fifo;
        if (content == FifoLock) {
            QFile::remove(lockFile); // the killed swap's
            fifo = std::make_unique<FifoFile>(lockFile);
            QVERIFY(fifo->made());
        } else {
            put(lockFile, content);
        }
        const QMap<QString, QByteArray> before = filesBelow(target);

        // Only a swap under way is listed.
        QCOMPARE(SiteSwap::finishPending(), !listLock);
        QVERIFY(!SiteSwap::finish(target));
        QVERIFY(!SiteSwap::finish(target));
        QCOMPARE(filesBelow(target), before);
        QCOMPARE(SiteSwap::pendingTargets(), listLock ? QStringList{target} : QStringList());
        QCOMPARE(m_messages->shown.size(), 1);
        const QString text = m_messages->shown.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Die Sperrdatei ") + lockFile), qPrintable(text));
        QVERIFY2(text.contains(blocked), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("löschen Sie die Sperrdatei")), qPrintable(text));
        if (fifo) {
            QVERIFY(!fifo->readerFound());
            QVERIFY(fifo->stillThere());
        } else {
            QFile kept(lockFile);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), content);
        }

        if (listLock) {
            QVERIFY(QFile::remove(lockFile));
            QVERIFY(SiteSwap::finishPending());
            QCOMPARE(filesBelow(target), newSite());
        }
    }

private:
    std::unique_ptr<QTemporaryDir> m_data;
    RecordingMessageService *m_messages = nullptr;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], ChildFlag) == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], HoldFlag) == 0)
        return runHolder(QString::fromLocal8Bit(argv[2]));
    if (argc == 5 && std::strcmp(argv[1], BuildFlag) == 0)
        return runBuilder(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                          QString::fromLocal8Bit(argv[4]));
    tst_SiteSwap test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_siteswap.moc"
