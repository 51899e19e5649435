#pragma once

#include <cstring>
#include <sqlite3.h>

// Counts the savepoint statements (SAVEPOINT, RELEASE, ROLLBACK TO) a
// connection runs while it is installed, and how many of them ran for the
// first time: the statements that were prepared for them.
struct SavepointTrace
{
    int runs = 0;
    int fresh = 0;

    void install(sqlite3 *h) { sqlite3_trace_v2(h, SQLITE_TRACE_STMT, &onStatement, this); }
    static void remove(sqlite3 *h) { sqlite3_trace_v2(h, 0, nullptr, nullptr); }

    static int onStatement(unsigned, void *context, void *statement, void *text)
    {
        const char *sql = static_cast<const char *>(text);
        if (std::strncmp(sql, "SAVEPOINT", 9) != 0 && std::strncmp(sql, "RELEASE", 7) != 0 &&
            std::strncmp(sql, "ROLLBACK TO", 11) != 0)
            return 0;
        auto *trace = static_cast<SavepointTrace *>(context);
        ++trace->runs;
        if (sqlite3_stmt_status(static_cast<sqlite3_stmt *>(statement), SQLITE_STMTSTATUS_RUN, 0) ==
            0)
            ++trace->fresh;
        return 0;
    }
};
