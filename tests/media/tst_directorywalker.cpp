// The directory walker: a folder's own files before its subfolders, name
// order, no directory links, and a cancel between folders.
#include "media/directorywalker.h"

#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the missing parent folders first, because opening a QFile for writing creates the file but
// not its directories. The result of mkpath() is not checked: if it fails, open() fails too and
// the caller's QVERIFY reports it. The destructor of f closes the empty file.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

} // namespace

// The tests share one tree, built once in initTestCase() and only read afterwards. The expected
// lists depend on its exact contents, so an entry added there can change the results of several
// tests.
class TestDirectoryWalker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }

private slots:
    void initTestCase()
    {
        // In place before the first walk, and taken out again by cleanupTestCase().
        Services::setEvents(new CountingEventPump);
        QVERIFY(touch(root() + "/b/deep/x.txt"));
        QVERIFY(touch(root() + "/a/x.txt"));
        QVERIFY(touch(root() + "/top.txt"));
        // Hidden folders are walked like others, and the dot sorts this one before "a".
        QVERIFY(touch(root() + "/.hidden/h.txt"));
        // A link back to the root would walk for ever.
        QVERIFY(QFile::link(root(), root() + "/a/loop"));
        // A link to a file, unlike one to a folder, counts as a file of the folder that holds it.
        QVERIFY(QFile::link(root() + "/top.txt", root() + "/a/file-link.txt"));
    }
    void cleanupTestCase() { Services::setEvents(nullptr); }

    void walksDepthFirstWithoutFolderLinks()
    {
        QStringList seen;
        DirectoryWalker walker;
        ErrPair err;
        QVERIFY(walker.walk(
            root(),
            [&](const QString &folder, const QStringList &files) {
                // One string per visit, as in "a:file-link.txt,x.txt", so a single comparison
                // checks the order of the folders and of the files within each.
                seen << QDir(root()).relativeFilePath(folder) + ':' + files.join(',');
                return DirectoryWalker::Visit::Continue;
            },
            err));
        // The root is ".". Folder b has no files of its own but is still visited, giving "b:", and
        // it comes before its subfolder b/deep.
        QCOMPARE(seen, (QStringList{".:top.txt", ".hidden:h.txt", "a:file-link.txt,x.txt",
                                    "b:", "b/deep:x.txt"}));
        QVERIFY(!walker.stoppedByVisitor());
        QVERIFY(!err.isSet());
    }

    // The start is appended to root(), and found is relative to root(). An empty found means that
    // no folder holds the name.
    void findFile_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        // Both a and b/deep hold an x.txt; a is reached first and ends the search.
        QTest::newRow("first subfolder in name order") << ""
                                                       << "x.txt"
                                                       << "a";
        QTest::newRow("own file first") << "/b"
                                        << "x.txt"
                                        << "b/deep";
        QTest::newRow("letter case counts") << ""
                                            << "X.TXT"
                                            << "";
        QTest::newRow("start with a closing separator") << "/"
                                                        << "h.txt"
                                                        << ".hidden";
    }
    void findFile()
    {
        QFETCH(QString, start);
        QFETCH(QString, name);
        QFETCH(QString, found);
        QString folder;
        ErrPair err;
        // True means the search ran, not that it found something: the "X.TXT" row also returns
        // true and leaves folder empty. A start that cannot be walked gives false, as
        // failsForAMissingRoot() checks.
        QVERIFY(findFileInTree(root() + start, name, folder, err));
        QCOMPARE(folder.isEmpty() ? QString() : QDir(root()).relativeFilePath(folder), found);
    }

    void failsForAMissingRoot_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing") << QStringLiteral("/no/such/folder");
    }
    void failsForAMissingRoot()
    {
        QFETCH(QString, start);
        QString folder;
        ErrPair err;
        QVERIFY(!findFileInTree(start, QStringLiteral("x.txt"), folder, err));
        QCOMPARE(err.lngErrNo, DirectoryWalker::PathNotFound);
    }

    // A name that is not valid UTF-8 cannot be carried as text: it is not
    // among the names visited (no file operation could reach it by them),
    // but it is reported, with its folder; names in other alphabets are
    // not. A folder so named is not visited, and every file below it is
    // reported, after the other folders of its parent.
    void namesNotValidUtf8AreReportedNotVisited()
    {
        // A separate tree, so that these names do not alter the lists expected from the shared
        // one.
        QTemporaryDir dir;
        const QString top = dir.filePath(QStringLiteral("names"));
        QVERIFY(touch(top + QStringLiteral("/café.mp3")));
        QVERIFY(touch(top + QStringLiteral("/sub/Ωμέγα.mp3")));
        QVERIFY(touch(top + QStringLiteral("/zeta/z.mp3")));
        // The paths are built as bytes and passed to the system calls directly, since a QString
        // cannot hold a lone \xe9 byte and give it back.
        const QByteArray raw = QFile::encodeName(top);
        // Parents come before children, because mkdir() creates one level only. The last folder
        // stays empty and so adds nothing to the reported names.
        for (const QByteArray &folder :
             {QByteArray("/bad\xe9 folder"), QByteArray("/bad\xe9 folder/inner"),
              QByteArray("/bad\xe9 folder/.hidden"), QByteArray("/empty\xff")})
            QVERIFY(::mkdir((raw + folder).constData(), 0700) == 0);
        for (const QByteArray &name :
             {QByteArray("/caf\xe9.mp3"), QByteArray("/sub/\xff\xfe.ogg"),
              QByteArray("/bad\xe9 folder/b.mp3"), QByteArray("/bad\xe9 folder/a\xe9.mp3"),
              QByteArray("/bad\xe9 folder/inner/c.mp3"),
              QByteArray("/bad\xe9 folder/.hidden/d.mp3")}) {
            const int fd = ::open((raw + name).constData(), O_CREAT | O_WRONLY, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        // A link to a folder is not followed there either.
        QVERIFY(::symlink(QFile::encodeName(top + QStringLiteral("/sub")).constData(),
                          (raw + "/bad\xe9 folder/link").constData()) == 0);
        QStringList visited;
        QStringList folders;
        DirectoryWalker walker;
        ErrPair err;
        QVERIFY(walker.walk(
            top,
            [&](const QString &folder, const QStringList &files) {
                folders << QDir(top).relativeFilePath(folder);
                for (const QString &name : files)
                    visited << QDir(top).relativeFilePath(QDir(folder).filePath(name));
                return DirectoryWalker::Visit::Continue;
            },
            err));
        QCOMPARE(folders, (QStringList{".", "sub", "zeta"}));
        QCOMPARE(visited, (QStringList{QStringLiteral("café.mp3"), QStringLiteral("sub/Ωμέγα.mp3"),
                                       QStringLiteral("zeta/z.mp3")}));
        // Each byte that cannot be decoded becomes one U+FFFD, so \xff\xfe in the .ogg name below
        // turns into two.
        const QString bad = top + QStringLiteral("/bad\uFFFD folder");
        // The names under the bad folder come last, after those of top and sub. Within it the
        // order is the usual one: its own files a and b, then .hidden, then inner.
        QCOMPARE(walker.namesNotCarried(),
                 (QStringList{top + QStringLiteral("/caf\uFFFD.mp3"),
                              top + QStringLiteral("/sub/\uFFFD\uFFFD.ogg"),
                              bad + QStringLiteral("/a\uFFFD.mp3"), bad + QStringLiteral("/b.mp3"),
                              bad + QStringLiteral("/.hidden/d.mp3"),
                              bad + QStringLiteral("/inner/c.mp3")}));
        // A folder skipped for its name is not listed as one that failed to open.
        QVERIFY(walker.foldersNotOpened().isEmpty());
        // Such a name does not lead back to its file.
        QVERIFY(!QFile::exists(walker.namesNotCarried().first()));
        // The file's own name is valid here, but the replaced character in its folder's name is
        // enough to break the path.
        QVERIFY(!QFile::exists(bad + QStringLiteral("/b.mp3")));
    }

    void cancelStopsBetweenFolders()
    {
        int folders = 0;
        DirectoryWalker walker;
        // The count goes up in the visitor, so the check turns true after the second visit, and
        // the walk stops with three of the five folders unvisited.
        walker.setCancelCheck([&folders] { return folders >= 2; });
        ErrPair err;
        // A cancelled walk still returns true; cancelled() is what tells it from a complete one.
        QVERIFY(walker.walk(
            root(),
            [&](const QString &, const QStringList &) {
                ++folders;
                return DirectoryWalker::Visit::Continue;
            },
            err));
        QCOMPARE(folders, 2);
        QVERIFY(walker.cancelled());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDirectoryWalker)
#include "tst_directorywalker.moc"
