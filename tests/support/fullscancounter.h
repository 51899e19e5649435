#pragma once

// The most rows a statement naming a table stepped through in a full scan
// (of the table or of an index), taken from the engine's own counter as each
// statement on the connection ends, while the counter watches. A statement
// that finds its rows by key, or counts them from the pages, steps through
// none.

#include "db/sqlitelayer.h"

#include <QSqlDatabase>
#include <QString>

#include <sqlite3.h>

class FullScanCounter
{
public:
    FullScanCounter(const QString &connection, const QString &table)
        : m_handle(SqliteLayer::handle(QSqlDatabase::database(connection))), m_table(table)
    {
        if (m_handle)
            sqlite3_trace_v2(m_handle, SQLITE_TRACE_PROFILE, &FullScanCounter::onStatementEnd,
                             this);
    }
    ~FullScanCounter() { stop(); }
    FullScanCounter(const FullScanCounter &) = delete;
    FullScanCounter &operator=(const FullScanCounter &) = delete;

    bool watching() const { return m_handle != nullptr; }
    void stop()
    {
        if (m_handle)
            sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
        m_handle = nullptr;
    }
    // "<rows> <statement>" of the statement that stepped through most.
    QString worst() const { return QString::number(mostRows) + QLatin1Char(' ') + statement; }

    int mostRows = 0;
    QString statement;

private:
    static int onStatementEnd(unsigned, void *self, void *p, void *)
    {
        auto *counter = static_cast<FullScanCounter *>(self);
        auto *stmt = static_cast<sqlite3_stmt *>(p);
        const QString sql = QString::fromUtf8(sqlite3_sql(stmt));
        if (!sql.contains(counter->m_table))
            return 0;
        const int rows = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
        if (rows > counter->mostRows) {
            counter->mostRows = rows;
            counter->statement = sql;
        }
        return 0;
    }

    sqlite3 *m_handle;
    QString m_table;
};
