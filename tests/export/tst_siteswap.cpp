// The swap of a built web site into the user's folder, killed at every step
// of the swap: the next start finds one whole site, old or new, and nothing
// of the swap's own left behind, whatever folder the settings name by then.
#include "export/exportfiles.h"
#include "platform/appfolders.h"
#include "support/filesbelow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

const char *const ChildFlag = "--swap-child";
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

int runChild(const QString &target, const QString &build, const QString &dataRoot)
{
    AppFolders::setCommonDataRoot(dataRoot);
    QString error;
    return SiteSwap::swap(target, build, Folders, error) ? 0 : 1;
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
    }
    void cleanup()
    {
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
    // mounted) stays listed; once it is back the next start completes it.
    void unreachableFolderWaitsForALaterStart()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        for (auto it = oldSite().cbegin(); it != oldSite().cend(); ++it)
            put(target + QLatin1Char('/') + it.key(), it.value());
        const QString build = target + QStringLiteral("/.tavlin-export-abc123");
        for (auto it = newSite().cbegin(); it != newSite().cend(); ++it)
            put(build + QLatin1Char('/') + it.key(), it.value());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVLIN_STOP_AT"), QStringLiteral("siteswap.item:4"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag), target, build, m_data->path()});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QString away = dir.filePath(QStringLiteral("away"));
        QVERIFY(QDir().rename(target, away));
        QVERIFY(!SiteSwap::finishPending());
        QCOMPARE(SiteSwap::pendingTargets(), QStringList{target});
        QVERIFY(QDir().rename(away, target));
        QVERIFY(SiteSwap::finishPending());
        QCOMPARE(filesBelow(target), newSite());
        QCOMPARE(SiteSwap::pendingTargets(), QStringList());
    }

    // A journal can only name the export's own hidden folders: one that
    // names anything else is dropped and moves nothing.
    void foreignJournalMovesNothing()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        put(target + QStringLiteral("/Index_01.html"), "page");
        put(dir.filePath(QStringLiteral("elsewhere/Index_09.html")), "not the site's");
        put(target + QLatin1Char('/') + SiteSwap::JournalName,
            "build=../elsewhere\naside=.tavlin-export-old-1\nphase=in\nfolders=Covers\n");
        QVERIFY(SiteSwap::finish(target));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere/Index_09.html"))));
        QCOMPARE(filesBelow(target),
                 (QMap<QString, QByteArray>{{QStringLiteral("Index_01.html"), "page"}}));
    }

private:
    std::unique_ptr<QTemporaryDir> m_data;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], ChildFlag) == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    tst_SiteSwap test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_siteswap.moc"
