#include "db/statementcache.h"

#include "db/sqlitelayer.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlResult>
#include <sqlite3.h>

struct CachedStatement::Slot
{
    QSqlQuery query;
    bool busy = false;
};

namespace {

struct Key
{
    QString connection;
    QString sql;
    bool operator==(const Key &other) const
    {
        return connection == other.connection && sql == other.sql;
    }
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.connection, key.sql);
}

// Connections belong to the thread that opened them, so each thread keeps
// its own statements and no lock is needed.
thread_local QHash<Key, std::shared_ptr<CachedStatement::Slot>> t_slots;

sqlite3_stmt *statementOf(const QSqlQuery &q)
{
    const QSqlResult *r = q.result();
    if (!r)
        return nullptr;
    const QVariant v = r->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.constData());
}

// Whether a cached query still belongs to the open connection db: closing
// a connection finalizes its statements, removing it deletes its driver,
// and reopening gives a new handle.
bool belongsTo(const QSqlQuery &q, const QSqlDatabase &db, sqlite3 *handle)
{
    if (!handle || !q.driver() || q.driver() != db.driver())
        return false;
    sqlite3_stmt *stmt = statementOf(q);
    return stmt && sqlite3_db_handle(stmt) == handle;
}

// Forgets the statements of connections that were removed.
void dropOrphans()
{
    for (auto it = t_slots.begin(); it != t_slots.end();) {
        if (!it.value()->busy && !it.value()->query.driver())
            it = t_slots.erase(it);
        else
            ++it;
    }
}

} // namespace

CachedStatement::CachedStatement(CachedStatement &&other) noexcept
    : m_slot(std::move(other.m_slot)), m_own(std::move(other.m_own)), m_query(other.m_query),
      m_prepared(other.m_prepared)
{
    other.m_query = nullptr;
}

CachedStatement::~CachedStatement()
{
    if (!m_query)
        return;
    // Resets the statement: no open read, no lock until its next use.
    m_query->finish();
    if (m_slot)
        m_slot->busy = false;
}

CachedStatement prepareCached(const QSqlDatabase &db, const QString &sql)
{
    CachedStatement out;
    sqlite3 *handle = SqliteLayer::handle(db);
    if (handle) {
        const Key key{db.connectionName(), sql};
        auto it = t_slots.find(key);
        if (it != t_slots.end() && !it.value()->busy) {
            if (belongsTo(it.value()->query, db, handle)) {
                out.m_slot = it.value();
            } else {
                t_slots.erase(it);
                it = t_slots.end();
            }
        }
        if (!out.m_slot && it == t_slots.end()) {
            dropOrphans();
            auto slot = std::make_shared<CachedStatement::Slot>();
            slot->query = QSqlQuery(db);
            slot->query.setForwardOnly(true);
            if (slot->query.prepare(sql)) {
                t_slots.insert(key, slot);
                out.m_slot = slot;
            }
        }
        if (out.m_slot) {
            out.m_slot->busy = true;
            out.m_query = &out.m_slot->query;
            out.m_prepared = true;
            return out;
        }
    }
    // In use further up, not an SQLite connection, or not preparable: a
    // query of its own, as without the cache.
    out.m_own = std::make_unique<QSqlQuery>(db);
    out.m_own->setForwardOnly(true);
    out.m_prepared = out.m_own->prepare(sql);
    out.m_query = out.m_own.get();
    return out;
}

namespace StatementCache {

CachedStatement prepare(const QSqlDatabase &db, const QString &sql)
{
    return prepareCached(db, sql);
}

void clear()
{
    for (auto it = t_slots.begin(); it != t_slots.end();) {
        if (it.value()->busy)
            ++it;
        else
            it = t_slots.erase(it);
    }
}

} // namespace StatementCache
