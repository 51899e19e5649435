// The swap of a built web site into the user's folder, killed at every step
// of the swap: the next run always finds the whole new site and nothing of
// the swap's own left behind.
#include "export/exportfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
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

QMap<QString, QByteArray> contents(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return files;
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

int runChild(const QString &target, const QString &build)
{
    QString error;
    return SiteSwap::swap(target, build, Folders, error) ? 0 : 1;
}

} // namespace

class tst_SiteSwap : public QObject
{
    Q_OBJECT

private slots:
    void killedSwapIsCompletedByTheNextRun_data()
    {
        QTest::addColumn<QString>("stopAt");
        QTest::newRow("journal written") << "siteswap.aside";
        QTest::newRow("first old item aside") << "siteswap.item:1";
        QTest::newRow("old items half aside") << "siteswap.item:3";
        QTest::newRow("last old item aside") << "siteswap.item:6";
        QTest::newRow("moving in recorded") << "siteswap.in";
        QTest::newRow("new items half in") << "siteswap.item:8";
        QTest::newRow("last new item in") << "siteswap.item:10";
        QTest::newRow("journal removed") << "siteswap.done";
    }
    void killedSwapIsCompletedByTheNextRun()
    {
        QFETCH(QString, stopAt);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("site"));
        // The old site (three pages, three folders) and the user's own file.
        put(target + QStringLiteral("/Index_01.html"), "old page 1");
        put(target + QStringLiteral("/Index_02.html"), "old page 2");
        put(target + QStringLiteral("/index.html"), "old start");
        put(target + QStringLiteral("/Covers/1.jpg"), "old cover");
        put(target + QStringLiteral("/Resources/site.css"), "old style");
        put(target + QStringLiteral("/Details/1.html"), "old details");
        put(target + QStringLiteral("/notes.txt"), "mine");
        const QString build = target + QStringLiteral("/.tavlin-export-abc123");
        for (auto it = newSite().cbegin(); it != newSite().cend(); ++it)
            put(build + QLatin1Char('/') + it.key(), it.value());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVLIN_STOP_AT"), stopAt);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag), target, build});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QVERIFY(SiteSwap::finish(target));
        QMap<QString, QByteArray> expected = newSite();
        expected.insert(QStringLiteral("notes.txt"), "mine");
        QCOMPARE(contents(target), expected);
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name),
                 (QStringList{QStringLiteral("Covers"), QStringLiteral("Index_01.html"),
                              QStringLiteral("Resources"), QStringLiteral("index.html"),
                              QStringLiteral("notes.txt")}));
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
        QCOMPARE(contents(target),
                 (QMap<QString, QByteArray>{{QStringLiteral("Index_01.html"), "page"}}));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], ChildFlag) == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_SiteSwap test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_siteswap.moc"
