#include "db/dbfiles.h"
#include "db/writegroup.h"
#include "dbtestsupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

// What reaches the disk when a connection of the program commits. The
// rollback journal is removed at the end of each commit; until the folder
// that held it is synced, a power cut can bring the journal back, and the
// next open rolls the committed change back. So a commit counts as durable
// only when the journal's removal is followed by a sync of its folder.
class TestCommitDurability : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyCommitSyncsTheJournalsFolder_data();
    void everyCommitSyncsTheJournalsFolder();
};

namespace {

// A layer over the engine's default file layer, the process's default
// before any connection opens, that notes each journal removal and whether
// the engine asked for its folder to be synced after it.
sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_watching;

struct Removal
{
    QString file;
    bool folderSynced;
};
QList<Removal> g_removals;

int vDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    const QString file = QString::fromUtf8(name);
    if (file.endsWith(QLatin1String("-journal")))
        g_removals << Removal{file, syncDir != 0};
    return g_base->xDelete(g_base, name, syncDir);
}

bool installWatchingLayer()
{
    g_base = sqlite3_vfs_find(nullptr);
    if (!g_base)
        return false;
    g_watching = *g_base;
    g_watching.zName = "tavlin-test-watching-syncs";
    g_watching.xDelete = vDelete;
    g_watching.pNext = nullptr;
    return sqlite3_vfs_register(&g_watching, 1) == SQLITE_OK;
}

bool makeFile(const QString &path)
{
    sqlite3 *db = nullptr;
    const bool ok =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "CREATE TABLE t (x TEXT)", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

Q_DECLARE_METATYPE(DbFiles::Kind)

void TestCommitDurability::initTestCase()
{
    QVERIFY(installWatchingLayer());
}

void TestCommitDurability::everyCommitSyncsTheJournalsFolder_data()
{
    QTest::addColumn<DbFiles::Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("catalogue") << DbFiles::Kind::Main << QStringLiteral("Tavlin.db");
    QTest::newRow("user settings") << DbFiles::Kind::User << QStringLiteral("UserSettings.db");
    QTest::newRow("DVD archive") << DbFiles::Kind::DVDArchiv << QStringLiteral("DVD-Archiv.db");
}

void TestCommitDurability::everyCommitSyncsTheJournalsFolder()
{
    QFETCH(DbFiles::Kind, kind);
    QFETCH(QString, name);
    DbTestServices services;
    const QString file = services.dir.filePath(name);
    QVERIFY(makeFile(file));
    const QString conn = QStringLiteral("durability");
    ErrPair err;
    QVERIFY2(DbFiles::openConnection(conn, file, kind, err), qPrintable(err.strErrDescr));
    g_removals.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(conn);
        // A single save, a statement on its own, and a run's grouped writes
        // with a commit in the middle.
        {
            WriteScope save(db);
            QVERIFY(save.isOpen());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("INSERT INTO t VALUES ('save')")));
            QVERIFY(save.commit());
        }
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE t SET x = 'changed'")));
        GroupedWrites run(db, 0);
        for (int i = 0; i < 2; ++i)
            QVERIFY(run.entry([&] {
                return QSqlQuery(db).exec(QStringLiteral("INSERT INTO t VALUES ('run')"));
            }));
        QVERIFY(run.finish());
    }
    DbFiles::closeConnection(conn);
    QCOMPARE(g_removals.size(), 4);
    for (const Removal &r : std::as_const(g_removals)) {
        QCOMPARE(r.file, file + QStringLiteral("-journal"));
        QVERIFY2(r.folderSynced, "a commit removed its journal without syncing the folder");
    }
}

QTEST_GUILESS_MAIN(TestCommitDurability)
#include "tst_commitdurability.moc"
