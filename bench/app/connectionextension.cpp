// What the program registers on every connection (the grid's collation,
// like() and the Jet functions) as a loadable SQLite extension, so that the
// stock sqlite3 shell can run the statements the start runs, with the same
// functions (bench/app/start.sh):
//
//   sqlite3 -cmd ".load path/to/libtavlin_connectionfunctions" catalogue < statements

#include "db/sqlitelayer.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" Q_DECL_EXPORT int sqlite3_tavlinconnectionfunctions_init(sqlite3 *db, char **message,
                                                                    const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    // The shell and the program share the engine library: the program's own
    // registration serves as it is.
    QString error;
    if (SqliteLayer::registerFunctions(db, &error))
        return SQLITE_OK;
    *message = sqlite3_mprintf("%s", error.toUtf8().constData());
    return SQLITE_ERROR;
}
