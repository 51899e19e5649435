#include "db/rowwatch.h"

#include "db/sqlitelayer.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <memory>
#include <mutex>
#include <sqlite3.h>

namespace {

struct Watch
{
    quint64 id = 0;
    struct Table
    {
        qint64 lastRow = 0;
        quint64 epoch = 0;
    };
    // By the table's name as the engine reports it, folded.
    QHash<QByteArray, Table> tables;
};

std::mutex g_mutex;
// One watch per open handle; a handle opened again at the same address
// gets a new watch, so marks of the old one no longer hold.
QHash<sqlite3 *, std::shared_ptr<Watch>> g_watches;
std::atomic<quint64> g_nextId{1};

void onRowChange(void *arg, int, const char *database, const char *table, sqlite3_int64 row)
{
    auto *watch = static_cast<Watch *>(arg);
    if (watch->tables.isEmpty() || qstrcmp(database, "main") != 0)
        return;
    // A handful of tables at most, compared in place: this runs for every
    // row the connection writes.
    for (auto it = watch->tables.begin(); it != watch->tables.end(); ++it) {
        if (qstricmp(it.key().constData(), table) == 0) {
            if (row <= it->lastRow)
                ++it->epoch;
            return;
        }
    }
}

// The connection's watch, when the engine still reports its rows to it. A
// handle that was closed and opened again at the same address without a
// watch of its own gets one now, under a new id: marks taken before no
// longer hold.
std::shared_ptr<Watch> watchOf(const QSqlDatabase &db)
{
    sqlite3 *h = SqliteLayer::handle(db);
    if (!h)
        return nullptr;
    const std::lock_guard<std::mutex> lock(g_mutex);
    std::shared_ptr<Watch> watch = g_watches.value(h);
    if (!watch) {
        watch = std::make_shared<Watch>();
        g_watches.insert(h, watch);
    }
    if (sqlite3_update_hook(h, onRowChange, watch.get()) != watch.get()) {
        watch->id = g_nextId++;
        watch->tables.clear();
    }
    return watch;
}

qint64 fileVersion(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

} // namespace

namespace RowWatch {

void install(sqlite3 *handle)
{
    if (!handle)
        return;
    auto watch = std::make_shared<Watch>();
    watch->id = g_nextId++;
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_watches.insert(handle, watch);
    }
    sqlite3_update_hook(handle, onRowChange, watch.get());
}

Mark mark(const QSqlDatabase &db, const QString &table, qint64 lastRow)
{
    const std::shared_ptr<Watch> watch = watchOf(db);
    if (!watch)
        return {};
    Watch::Table &t = watch->tables[table.toUtf8().toLower()];
    // Rows up to the highest mark count: a mark taken earlier only becomes
    // more careful.
    t.lastRow = qMax(t.lastRow, lastRow);
    return {watch->id, t.epoch, fileVersion(db)};
}

bool unchangedSince(const QSqlDatabase &db, const QString &table, const Mark &m)
{
    const std::shared_ptr<Watch> watch = watchOf(db);
    if (!watch || m.watch == 0 || watch->id != m.watch)
        return false;
    const auto it = watch->tables.constFind(table.toUtf8().toLower());
    if (it == watch->tables.cend() || it->epoch != m.epoch)
        return false;
    const qint64 version = fileVersion(db);
    return version >= 0 && version == m.fileVersion;
}

Snapshot::Snapshot(const QSqlDatabase &db) : m_db(db)
{
    sqlite3 *h = SqliteLayer::handle(m_db);
    if (!h)
        return;
    if (!sqlite3_get_autocommit(h)) {
        m_held = true;
        return;
    }
    // A deferred transaction takes its snapshot with the first read: the
    // file's version is that read, so the marks' version is the reads' one.
    QSqlQuery q(m_db);
    m_own = q.exec(QStringLiteral("BEGIN"));
    m_held = m_own && fileVersion(m_db) >= 0;
}

Snapshot::~Snapshot()
{
    if (!m_own)
        return;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("COMMIT")))
        q.exec(QStringLiteral("ROLLBACK"));
}

} // namespace RowWatch
