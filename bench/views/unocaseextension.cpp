// The grid's case- and accent-blind collation as a loadable SQLite
// extension, so that the stock sqlite3 shell can run the statement the grid
// runs, with the same comparison (bench/views/run.sh):
//
//   sqlite3 -cmd ".load path/to/libtavlin_unocase" catalogue "... COLLATE UNOCASE"

#include "db/jetfunctions.h"
#include "db/sqlitelayer.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

int compare(void *, int lenA, const void *a, int lenB, const void *b)
{
    return Jet::compareNoCaseUtf8(static_cast<const char *>(a), lenA, static_cast<const char *>(b),
                                  lenB);
}

} // namespace

extern "C" Q_DECL_EXPORT int sqlite3_tavlinunocase_init(sqlite3 *db, char **,
                                                        const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_collation_v2(db, SqliteLayer::CollationName.toUtf8().constData(),
                                       SQLITE_UTF8, nullptr, compare, nullptr);
}
