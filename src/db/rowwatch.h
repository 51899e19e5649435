#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// What a connection itself did to a table's rows since a point, so that a
// reader can keep what it read from the table while rows were only added
// after it. Every row the connection inserts, changes or deletes is seen
// (the engine's row callback); a change made through another connection or
// process is seen as a change of the file as a whole.
namespace RowWatch {

// Starts watching the connection's writes (SqliteLayer::prepare does it for
// every connection the program opens).
void install(sqlite3 *handle);

struct Mark
{
    quint64 watch = 0; // 0: no watch on the connection
    quint64 epoch = 0;
    qint64 fileVersion = -1;
};

// A point from which on every insertion, change or deletion of a row of the
// table up to and including lastRow counts.
Mark mark(const QSqlDatabase &db, const QString &table, qint64 lastRow);

// True when since the mark no row of the table up to its lastRow was
// inserted, changed or deleted through the connection, and no other
// connection changed the file. False whenever that cannot be told (the
// connection was opened again, the watch is not installed).
bool unchangedSince(const QSqlDatabase &db, const QString &table, const Mark &mark);

// One read snapshot for the reads a mark stands for and the mark itself:
// a change through another connection is then in both or in neither. On a
// connection in autocommit mode it is a read transaction of its own, ended
// with the scope; inside a transaction that is open already the reads share
// that one's snapshot anyway. held() is false when it could not be opened:
// marks taken then prove nothing.
class Snapshot
{
public:
    explicit Snapshot(const QSqlDatabase &db);
    ~Snapshot();
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;

    bool held() const { return m_held; }

private:
    QSqlDatabase m_db;
    bool m_own = false;
    bool m_held = false;
};

} // namespace RowWatch
