/*
 * Runs one statement on the connection's raw sqlite3 handle and copies its whole result into
 * memory. readRows gets the handle, prepares, lets bind() attach the values, takes the column
 * names and then steps through the rows. Once the statement is prepared, each path out finalizes
 * it, and the fail lambda turns the SQLite code into err. The result is all or nothing: on failure
 * the caller gets an empty RowSet.
 */
#include "db/rowreader.h"

#include "db/dberror.h"
#include "db/sqlitelayer.h"

#include <sqlite3.h>

namespace {

bool bind(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Bool:
        // True is stored as -1, the same form the sample archive writes, so SQL that compares such
        // a column with 1 finds nothing.
        return sqlite3_bind_int(stmt, index, v.toBool() ? -1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(stmt, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()),
                                   SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QDateTime:
        // The UTF-8 bytes are a temporary that ends with this statement; SQLITE_TRANSIENT makes
        // SQLite take its own copy during the call.
        return sqlite3_bind_text(stmt, index,
                                 SqliteLayer::toDbDateTime(v.toDateTime()).toUtf8().constData(), -1,
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
    }
    }
}

} // namespace

bool readRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
              RowSet &out, ErrPair &err)
{
    out = RowSet();
    auto fail = [&](sqlite3 *h, int code) {
        const QString text =
            h ? QString::fromUtf8(sqlite3_errmsg(h))
              : QStringLiteral("Operation is not allowed when the object is closed.");
        err.lngErrNo = h ? DbError::fromSqlite(code, text) : DbError::ClosedObject;
        err.strErrDescr =
            Krondel::errorText(text, QStringLiteral("RowReader"), QStringLiteral("Function"),
                               QStringLiteral("readRows"));
        return false;
    };
    sqlite3 *h = SqliteLayer::handle(db);
    if (!h)
        return fail(nullptr, 0);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = statement.toUtf8();
    int rc = sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        return fail(h, rc);
    for (int i = 0; i < values.size(); ++i) {
        if (!bind(stmt, i + 1, values.at(i))) {
            // Read the code before finalizing, since a later call on the connection can replace
            // it.
            rc = sqlite3_errcode(h);
            sqlite3_finalize(stmt);
            return fail(h, rc);
        }
    }
    // A statement without a result has 0 columns; it is still executed by the first step and
    // leaves both lists empty.
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c)
        out.columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                out.cells.append(qlonglong(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                out.cells.append(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                out.cells.append(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                      sqlite3_column_bytes(stmt, c)));
                break;
            case SQLITE_BLOB:
                out.cells.append(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)),
                                            sqlite3_column_bytes(stmt, c)));
                break;
            // NULL must add a cell too: RowSet::at() computes row * columns + column, so with 3
            // columns a skipped cell would shift everything behind it.
            default:
                out.cells.append(QVariant());
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    // Any end other than SQLITE_DONE, such as a busy or interrupted database, discards the rows
    // already read.
    if (rc != SQLITE_DONE) {
        out = RowSet();
        return fail(h, rc);
    }
    return true;
}
