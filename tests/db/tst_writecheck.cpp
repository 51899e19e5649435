/*
 * Checks which paths DbFiles::unwritablePaths names once write rights are gone, and that SQLite
 * refuses to save in the same situation. Both tests create their files first, then take the rights
 * away and ask inside an UnprivilegedScope, because permission bits do not stop a process running
 * as root. One compares the returned list, order included, over several mixes of files and folder;
 * the other opens a read-only database and tries an insert.
 */
#include "db/writecheck.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The check at start whether the catalogue files can be written, on real
// files whose rights are taken away.
class TestWriteCheck : public QObject
{
    Q_OBJECT

private slots:
    void namesWhatCannotBeWritten_data();
    void namesWhatCannotBeWritten();
    void engineMeetsWhatTheCheckSays();
};

namespace {

// Leaves a single byte and no database, which will do only where SQLite never opens the file.
bool makeFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

} // namespace

void TestWriteCheck::namesWhatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("readOnly"); // relative to the temporary folder
    QTest::addColumn<bool>("settingsMissing");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("everything writable") << QStringList{} << false << QStringList{};
    QTest::newRow("read-only catalogue")
        << QStringList{"db/Tavlin.db"} << false << QStringList{"db/Tavlin.db"};
    QTest::newRow("read-only settings")
        << QStringList{"db/UserSettings.db"} << false << QStringList{"db/UserSettings.db"};
    QTest::newRow("both read-only")
        << QStringList{"db/Tavlin.db", "db/UserSettings.db"} << false
        << QStringList{"db/Tavlin.db", "db/UserSettings.db"};
    // Both files keep their own write rights here, yet the folder is expected, and once rather
    // than per file: SQLite has to create its journal beside the database.
    QTest::newRow("read-only folder") << QStringList{"db"} << false << QStringList{"db"};
    QTest::newRow("missing file in a writable folder")
        << QStringList{} << true << QStringList{};
    QTest::newRow("missing file in a read-only folder")
        << QStringList{"db"} << true << QStringList{"db"};
}

void TestWriteCheck::namesWhatCannotBeWritten()
{
    QFETCH(QStringList, readOnly);
    QFETCH(bool, settingsMissing);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("db")));
    const QString main = dir.filePath(QStringLiteral("db/Tavlin.db"));
    const QString user = dir.filePath(QStringLiteral("db/UserSettings.db"));
    QVERIFY(makeFile(main));
    if (!settingsMissing)
        QVERIFY(makeFile(user));
    for (const QString &path : readOnly) {
        QFile::Permissions p = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        // On a folder the execute bit is the right to reach what is inside. Without it the files
        // could not be looked up at all, which is another case than a read-only folder.
        if (QFileInfo(dir.filePath(path)).isDir())
            p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(dir.filePath(path), p));
    }
    QStringList expectedPaths;
    for (const QString &path : expected)
        expectedPaths << QDir::toNativeSeparators(dir.filePath(path));

    QStringList found;
    {
        UnprivilegedScope scope(dir.path());
        QVERIFY(scope.ok());
        // The expected lists name the catalogue before the settings, matching the order of the
        // arguments.
        found = DbFiles::unwritablePaths({main, user});
    }
    QCOMPARE(found, expectedPaths);
}

void TestWriteCheck::engineMeetsWhatTheCheckSays()
{
    // What the check reports is what makes the engine refuse the first
    // save, after an open that succeeds.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Tavlin.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("w"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (x INTEGER)")));
        // The table is committed and the connection gone before the rights change, so the later
        // insert can fail only for the missing write right and not for a missing table.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("w"));
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    UnprivilegedScope scope(dir.path());
    QVERIFY(scope.ok());
    QCOMPARE(DbFiles::unwritablePaths({file}), QStringList{file});
    // Both start as the opposite of what is expected. They are checked after the connection is
    // removed, since a failing QVERIFY returns at once and would leave it registered.
    bool opened = false;
    bool saved = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("r"));
        db.setDatabaseName(file);
        // SQLite falls back to read-only access when it may not write the file, so the open
        // succeeds and the refusal comes with the insert.
        opened = db.open();
        saved = QSqlQuery(db).exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("r"));
    QVERIFY(opened);
    QVERIFY(!saved);
}

QTEST_GUILESS_MAIN(TestWriteCheck)
#include "tst_writecheck.moc"
