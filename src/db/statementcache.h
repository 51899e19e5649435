#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

// Prepared statements kept per connection and reused.
//
// The stores run the same few statements for every entry they read or
// write; preparing them anew each time costs more than running them. A
// statement is prepared once per open connection (and thread) and handed
// out as a CachedStatement, which resets it when it goes out of scope: a
// cached statement never keeps a read open, holds a lock or blocks a
// compaction, a backup or a file replacement between two uses.
//
// The cache keeps no QSqlDatabase, so it does not keep a connection alive;
// a statement whose connection was closed, reopened on another file or
// removed is noticed at its next use and prepared again.
class CachedStatement
{
public:
    struct Slot;

    CachedStatement(CachedStatement &&other) noexcept;
    CachedStatement &operator=(CachedStatement &&) = delete;
    CachedStatement(const CachedStatement &) = delete;
    CachedStatement &operator=(const CachedStatement &) = delete;
    // Resets the statement (its rows are gone) and gives it back.
    ~CachedStatement();

    // The prepared query: bind, exec, read as usual. When preparing failed
    // it is the failed query (lastError() says why, exec() fails).
    QSqlQuery &query() { return *m_query; }
    QSqlQuery *operator->() { return m_query; }
    QSqlQuery &operator*() { return *m_query; }
    bool isPrepared() const { return m_prepared; }

private:
    friend CachedStatement prepareCached(const QSqlDatabase &db, const QString &sql);
    CachedStatement() = default;

    std::shared_ptr<Slot> m_slot; // null for a query outside the cache
    std::unique_ptr<QSqlQuery> m_own;
    QSqlQuery *m_query = nullptr;
    bool m_prepared = false;
};

namespace StatementCache {

// The forward-only statement of sql on db, prepared on its first use on
// this connection. A statement still in use further up the stack (a loop
// over rows that reads other entries with the same statement) is not
// handed out twice: the second use gets a query of its own.
CachedStatement prepare(const QSqlDatabase &db, const QString &sql);

// Drops every statement of the calling thread (an open connection keeps
// working; the statements are prepared again when needed).
void clear();

} // namespace StatementCache
