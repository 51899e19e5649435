#pragma once

// The automatic adding run of a category view over one folder, as the main
// window starts it, with every statement the engine ran on the main
// connection (bound values filled in).

#include "common/general.h"
#include "db/dbconnection.h"
#include "media/autoaddingrun.h"
#include "media/frmanimationautoadding.h"
#include "views/audio/viewautoaddtarget.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>

#include <sqlite3.h>

namespace AutoAddingTrace {

inline int traceStatement(unsigned, void *list, void *stmt, void *)
{
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
    if (sql)
        static_cast<QStringList *>(list)->append(QString::fromUtf8(sql));
    sqlite3_free(sql);
    return 0;
}

// kategorieIndex: 3 audio, 2 video.
inline AutoAddSummary run(CategoryView *view, int kategorieIndex, const QString &folder,
                          QStringList &statements)
{
    General::setFolderChooser([folder](QWidget *, const QString &) { return folder; });
    AutoAddingRun::setSummaryWait([](frmAnimationAutoAdding *) {});
    ViewAutoAddTarget target(view);
    AutoAddHost host;
    host.kategorieIndex = kategorieIndex;
    host.view = &target;
    sqlite3 *handle = *static_cast<sqlite3 **>(
        QSqlDatabase::database(g_conMainDB, false).driver()->handle().data());
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, traceStatement, &statements);
    const AutoAddSummary summary = AutoAddingRun::CreateNewAutoAddEntry(host);
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    General::setFolderChooser({});
    AutoAddingRun::setSummaryWait({});
    return summary;
}

} // namespace AutoAddingTrace
