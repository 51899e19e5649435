/*
 * Holds the result of an SQL statement as a table model, with its cells as UTF-8 text in one byte
 * pool. A load reads the rows into local buffers, sorts them when sort terms are given, and hands
 * them over inside one model reset. Rows live in numbered slots: the order buffer maps a shown row
 * to its slot, and while it is empty both numbers are the same. Changed or added rows arrive
 * through a second model, whose kinds are merged before its cells are copied. Rewritten and
 * removed cells stay in the pool as counted waste until compact() gathers the rows up.
 */
#include "views/gridmodel.h"

#include "common/localehelpers.h"

#include "db/dberror.h"
#include "db/jetfunctions.h"
#include "db/schema/schema.h"
#include "db/sqlitelayer.h"
#include "views/viewhelpers.h"

#include <QColor>
#include <QHash>
#include <QSqlQuery>
#include <QSqlResult>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>
// The origin of a result column (its table and column) tells the yes/no
// columns; Debian's SQLite is built with the column metadata.
#define SQLITE_ENABLE_COLUMN_METADATA 1
#include <sqlite3.h>

namespace {

// Binds one value at the engine's parameter index, which counts from 1. An invalid or null variant
// becomes NULL; a type without a case of its own goes in as its text.
bool bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Bool:
        // True is bound as -1, so an equality test against a bound true matches a stored -1 and
        // not a stored 1.
        return sqlite3_bind_int(stmt, index, v.toBool() ? -1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(stmt, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray t = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes at once; t is gone when this block
        // ends, long before the statement is stepped.
        return sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
    }
    }
}

} // namespace

namespace {

// The engine's statement behind a prepared query of the connection.
sqlite3_stmt *statementOf(const QSqlQuery &query)
{
    // The driver hands its statement out as a variant. The type name is checked before the pointer
    // is read, so a query of another driver gives nullptr instead of a wrongly cast pointer.
    const QVariant v = query.result() ? query.result()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.constData());
}

// Fills err and returns false, so that a caller can return the call itself. The message is the
// connection's last one, so this has to run before any further engine call replaces it. Without a
// handle, code is ignored and the closed-object error is reported.
bool failed(sqlite3 *h, int code, ErrPair &err)
{
    const QString text = h ? QString::fromUtf8(sqlite3_errmsg(h))
                           : QStringLiteral("Operation is not allowed when the object is closed.");
    err.lngErrNo = h ? DbError::fromSqlite(code, text) : DbError::ClosedObject;
    err.strErrDescr = text;
    return false;
}

} // namespace

namespace {

// What one cell of a sort column is compared by: its storage class as the
// engine orders them (NULL, number, text), the number, or a text's place
// among the column's texts.
struct SortCell
{
    // 0 is NULL, 1 a number, 2 a text, 3 a blob. Cells of different rank are decided by the rank
    // alone.
    quint8 rank = 0;
    bool isInt = false;
    // d counts only for a number with isInt false. For a text, i is first its index among the
    // distinct texts and later its sorted place.
    union {
        qint64 i = 0;
        double d;
    };
};

// Both cells must have rank 1. Two integers are compared as integers, without any rounding.
int compareNumbers(const SortCell &x, const SortCell &y)
{
    if (x.isInt && y.isInt)
        return x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
    // An integer against a fraction by value, as the engine compares them
    // (a long double holds every 64-bit integer).
    const long double a = x.isInt ? static_cast<long double>(x.i) : x.d;
    // As doubles the integer 9007199254740993 and the fraction 9007199254740992.0 would be equal;
    // in the wider type the integer stays the larger one.
    const long double b = y.isInt ? static_cast<long double>(y.i) : y.d;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The storage type of a cell with these bytes in a column whose kinds tell
// it: an empty cell is what the column's empty cells are, the digits of a
// number an integer unless they carry a point or an exponent (the engine
// writes every fraction so).
quint8 typeFromKinds(const char *t, size_t n, quint8 kinds)
{
    if (n == 0)
        return (kinds & GridModel::KindEmptyText) ? SQLITE_TEXT
               : (kinds & GridModel::KindBlob)    ? SQLITE_BLOB
                                                  : SQLITE_NULL;
    if (!(kinds & GridModel::KindNumber))
        return SQLITE_TEXT;
    // "12" is consumed to its end and is an integer; with "12.0" or "1e+20" the parse stops at the
    // point or the exponent, and digits beyond 64 bits give an error, so these are fractions.
    qint64 v = 0;
    const auto [end, ec] = std::from_chars(t, t + n, v);
    return ec == std::errc() && end == t + n ? SQLITE_INTEGER : SQLITE_FLOAT;
}

// The types of column c in the first slotCount slots of a pool, while the
// column's kinds (before the cell that mixed them) still tell them.
std::vector<quint8> typesOfSlots(const char *pool, const PagedBuffer<quint32> &offsets,
                                 size_t slotCount, size_t stride, int c, quint8 kinds)
{
    std::vector<quint8> types;
    // One more than the slots, because the load pushes the type of the cell that mixed the column
    // right afterwards.
    types.reserve(slotCount + 1);
    for (size_t s = 0; s < slotCount; ++s) {
        // A slot owns stride offsets, one more than it has cells, so entry i + 1 exists for its
        // last column too and ends that cell.
        const size_t i = s * stride + size_t(c);
        types.push_back(typeFromKinds(pool + offsets[i], offsets[i + 1] - offsets[i], kinds));
    }
    return types;
}

// The first sixteen bytes, so that numbers compare as memcmp() compares.
void bytePrefix(const char *t, int n, quint64 (&key)[2])
{
    // "ab" gives 0x6162000000000000 and 0. Bytes are taken unsigned, so those from 0x80 up sort
    // after ASCII. Missing bytes count as zero, so equal keys do not prove equal texts and the
    // caller still has to compare them in full.
    key[0] = key[1] = 0;
    for (int k = 0; k < 16; ++k)
        key[k / 8] = (key[k / 8] << 8) | (k < n ? uchar(t[k]) : 0u);
}

} // namespace

namespace {

// The result columns of a statement as a load takes them: their names and
// the kinds their origin gives (a yes/no column). Kept for the statement
// read last, as long as the engine names its columns and their origins
// alike: a run reads one entry's row after the other with one statement,
// and working them out for every row cost as much as reading it.
struct ColumnShape
{
    // Three entries for each column c, at 3 * c, 3 * c + 1 and 3 * c + 2. A null entry means the
    // engine gave no name, as for the table of a computed column.
    QList<QByteArray> engine; // name, table and origin of each column
    QStringList names;
    std::vector<quint8> kinds;
};

// Keeps "no name" apart from an empty name: a null pointer matches only a null array.
bool sameName(const QByteArray &kept, const char *now)
{
    return now ? !kept.isNull() && kept == now : kept.isNull();
}

// Returns a reference to the thread's single cached shape. It holds good until the next call on
// the same thread may overwrite it, so readRows() copies the names and the kinds it goes on to
// change.
const ColumnShape &columnShape(sqlite3_stmt *stmt)
{
    thread_local ColumnShape shape;
    const int columns = sqlite3_column_count(stmt);
    bool same = shape.names.size() == columns;
    for (int c = 0; same && c < columns; ++c) {
        same = sameName(shape.engine.at(3 * c), sqlite3_column_name(stmt, c)) &&
               sameName(shape.engine.at(3 * c + 1), sqlite3_column_table_name(stmt, c)) &&
               sameName(shape.engine.at(3 * c + 2), sqlite3_column_origin_name(stmt, c));
    }
    if (same)
        return shape;
    // The lists below are appended to, so they have to start empty; otherwise the entries of the
    // former statement would shift every index.
    shape = ColumnShape();
    shape.kinds.assign(size_t(columns), 0);
    for (int c = 0; c < columns; ++c) {
        const char *name = sqlite3_column_name(stmt, c);
        const char *table = sqlite3_column_table_name(stmt, c);
        const char *origin = sqlite3_column_origin_name(stmt, c);
        shape.engine << QByteArray(name) << QByteArray(table) << QByteArray(origin);
        shape.names << QString::fromUtf8(name);
        // A computed column has no table or origin and so is not marked, even when its name equals
        // that of a yes/no column.
        if (table && origin &&
            Schema::isYesNoColumn(QString::fromUtf8(table), QString::fromUtf8(origin)))
            shape.kinds[size_t(c)] |= GridModel::KindYesNo;
    }
    return shape;
}

} // namespace

// Prepares a statement of its own and finalizes it whether or not the reading succeeds. After a
// failed prepare there is no statement to finalize. On failure the grid keeps the rows it had.
bool GridModel::load(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                     ErrPair &err)
{
    err.clear();
    sqlite3 *h = SqliteLayer::handle(db);
    if (!h)
        return failed(h, 0, err);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = statement.toUtf8();
    const int rc = sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        return failed(h, rc, err);
    const bool read = readRows(h, stmt, values, err);
    sqlite3_finalize(stmt);
    return read;
}

// Works as load() does, but the rows are sorted here by the terms. Refused means that this code
// cannot sort them as asked, for instance by a blob column; err is then empty and the grid
// unchanged, so the caller can let the engine sort. Failed comes with err filled.
GridModel::SortedLoad GridModel::loadSorted(const QSqlDatabase &db, const QString &statement,
                                            const QVariantList &values,
                                            const QList<SortTerm> &terms, ErrPair &err)
{
    err.clear();
    sqlite3 *h = SqliteLayer::handle(db);
    if (!h) {
        failed(h, 0, err);
        return SortedLoad::Failed;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = statement.toUtf8();
    const int rc = sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        failed(h, rc, err);
        return SortedLoad::Failed;
    }
    bool refused = false;
    const bool read = readRows(h, stmt, values, err, &terms, &refused);
    sqlite3_finalize(stmt);
    return read ? SortedLoad::Done : refused ? SortedLoad::Refused : SortedLoad::Failed;
}

// The statement belongs to the query and is not finalized. readRows() leaves it reset and without
// bindings on each way out, so the same query can be run for the next entry.
bool GridModel::load(const QSqlQuery &prepared, const QVariantList &values, ErrPair &err)
{
    err.clear();
    sqlite3_stmt *stmt = statementOf(prepared);
    if (!stmt)
        return failed(nullptr, 0, err);
    return readRows(sqlite3_db_handle(stmt), stmt, values, err);
}

// Binds, reads, sorts and only then touches the model: until beginResetModel() everything is in
// locals, so a return of false leaves the shown rows as they were. terms and refused are given by
// loadSorted() alone.
bool GridModel::readRows(sqlite3 *h, sqlite3_stmt *stmt, const QVariantList &values, ErrPair &err,
                         const QList<SortTerm> *terms, bool *refused)
{
    // The statement is left reset, so that a prepared one can run again.
    auto fail = [&](int code) {
        // The message is fetched before the reset, which could change the connection's error
        // state.
        failed(h, code, err);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return false;
    };
    int rc = SQLITE_OK;
    for (int i = 0; i < values.size(); ++i) {
        // A value too many fails here with the engine's range error. A parameter without a value
        // stays NULL, since earlier bindings were cleared.
        if (!bindValue(stmt, i + 1, values.at(i)))
            return fail(sqlite3_errcode(h));
    }
    const ColumnShape &shape = columnShape(stmt);
    const int columns = int(shape.names.size());
    const QStringList names = shape.names;
    // The columns of the sort terms, each named by exactly one result
    // column.
    auto refuse = [&] {
        // A refusal is no error: err stays empty and the flag tells it from a failure. It can come
        // before the first row is read or after the last.
        err.clear();
        if (refused)
            *refused = true;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return false;
    };
    std::vector<int> sortColumns;
    if (terms) {
        for (const SortTerm &t : *terms) {
            int found = -1;
            for (int c = 0; c < columns; ++c) {
                if (names.at(c).compare(t.column, Qt::CaseInsensitive) != 0)
                    continue;
                // Two result columns of the same name, as a join can give, leave it open which one
                // is meant.
                if (found >= 0)
                    return refuse();
                found = c;
            }
            if (found < 0)
                return refuse();
            sortColumns.push_back(found);
        }
    }
    const size_t termCount = sortColumns.size();
    // One cell per row and term, row after row: term t of row r is at r * termCount + t.
    std::vector<SortCell> sortCells;

    PagedBuffer<char> pool;
    PagedBuffer<quint32> offsets;
    // A row's room at once: a run reads one entry's row after the other,
    // and growing from nothing took several steps for each.
    pool.reserve(512);
    offsets.reserve(size_t(columns) + 1);
    std::vector<quint8> kinds = shape.kinds;
    std::vector<int> types(size_t(columns), SQLITE_NULL); // of the row being read
    // Both lists stay empty for a column until it needs them, the types once its kinds no longer
    // tell them and the values once a fraction is inexact. From then on they hold one entry per
    // slot.
    std::vector<std::vector<quint8>> cellTypes(static_cast<size_t>(columns));
    std::vector<std::vector<double>> exact(static_cast<size_t>(columns));
    // NaN can serve as the mark for "the text is exact", because the engine turns a NaN into NULL
    // and so does not deliver one as a value.
    constexpr double textGivesIt = std::numeric_limits<double>::quiet_NaN();
    int rows = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // The row's start, followed by the end of each cell. A first row of 7, NULL and "ab" gives
        // 0, 1, 1, 3: cell c lies between entries c and c + 1, and an empty cell has two equal
        // ones.
        offsets.push_back(quint32(pool.size()));
        for (int c = 0; c < columns; ++c) {
            // Text, numbers and dates all come as their text form; NULL and
            // blobs show as empty. The kinds are what a saved row's place in
            // the sort is judged by.
            const int type = sqlite3_column_type(stmt, c);
            // Noted before the text is asked for: sqlite3_column_text() may convert the value,
            // after which the column's type is undefined. The sort cells below rely on this copy.
            types[size_t(c)] = type;
            // The kinds without this cell; they are needed below to work out the types of the rows
            // above it.
            const quint8 before = kinds[size_t(c)];
            double kept = textGivesIt;
            switch (type) {
            case SQLITE_NULL:
                kinds[size_t(c)] |= KindNull;
                break;
            case SQLITE_BLOB:
                kinds[size_t(c)] |= KindBlob;
                break;
            case SQLITE_INTEGER: {
                // The engine's text of an integer is its decimal digits;
                // written here, the engine need not convert the value.
                char digits[24];
                // A 64-bit integer takes at most 20 characters with its sign, so the buffer
                // suffices and the conversion cannot fail.
                const char *end =
                    std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(stmt, c))
                        .ptr;
                pool.append(digits, size_t(end - digits));
                kinds[size_t(c)] |= KindNumber;
                break;
            }
            default: {
                const char *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                // Asked for after the text, so that it is the length of the UTF-8 form.
                const int n = sqlite3_column_bytes(stmt, c);
                if (t && n > 0)
                    pool.append(t, size_t(n));
                kinds[size_t(c)] |=
                    type == SQLITE_TEXT ? (n > 0 ? KindText : KindEmptyText) : KindNumber;
                if (type == SQLITE_FLOAT) {
                    // The engine writes a fraction with 15 digits; where
                    // they round it, its value is kept for comparing.
                    const double value = sqlite3_column_double(stmt, c);
                    double read = 0;
                    const auto [end, ec] = std::from_chars(t, t + n, read);
                    if (ec != std::errc() || end != t + n || read != value) {
                        kinds[size_t(c)] |= KindInexact;
                        kept = value;
                    }
                }
                break;
            }
            }
            offsets.push_back(quint32(pool.size()));
            // Once the column mixes types its text cannot tell apart, each
            // cell's type is kept.
            if (!kindsTellTypes(kinds[size_t(c)])) {
                std::vector<quint8> &kept = cellTypes[size_t(c)];
                // Happens once per column, since kinds are only added and a mixed column stays
                // mixed. The slots read above are typed by the old kinds, then every further row
                // adds its own entry, so index and slot agree.
                if (kindsTellTypes(before))
                    kept = typesOfSlots(pool.data() ? pool.data() : "", offsets, size_t(rows),
                                        size_t(columns) + 1, c, before);
                kept.push_back(quint8(type));
            }
            if (kinds[size_t(c)] & KindInexact) {
                std::vector<double> &values = exact[size_t(c)];
                // The first inexact fraction of a column gives the rows above it their mark; in
                // later rows the list already has this size and the call changes nothing.
                values.resize(size_t(rows), textGivesIt);
                values.push_back(kept);
            }
        }
        for (size_t t = 0; t < termCount; ++t) {
            // The stored text is read already; the numbers come as they are
            // stored, not from their text.
            const int c = sortColumns[t];
            SortCell cell;
            switch (types[size_t(c)]) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                cell.rank = 1;
                cell.isInt = true;
                cell.i = sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                cell.rank = 1;
                cell.d = sqlite3_column_double(stmt, c);
                break;
            case SQLITE_TEXT:
                // Its place among the column's texts comes below.
                cell.rank = 2;
                break;
            // A blob. It is only noted here; the load is refused after reading, and only if there
            // is more than one row to sort.
            default:
                cell.rank = 3;
                break;
            }
            sortCells.push_back(cell);
        }
        ++rows;
    }
    // An error in the middle of the result drops the rows read so far; a partial result is not
    // shown.
    if (rc != SQLITE_DONE)
        return fail(rc);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);

    PagedBuffer<quint32> order;
    // With no terms or at most one row the order stays empty, which means that rows stand in the
    // order of their slots.
    if (termCount > 0 && rows > 1) {
        // A blob's bytes are not kept: the engine sorts such a column.
        for (const SortCell &cell : sortCells) {
            if (cell.rank == 3)
                return refuse();
        }
        const size_t stride = size_t(columns) + 1;
        // The views point into the pool, so nothing may be appended to it while the sort uses
        // them.
        auto textOf = [&](quint32 row, int c) {
            const size_t i = size_t(row) * stride + size_t(c);
            const char *base = pool.data() ? pool.data() : "";
            return std::string_view(base + offsets[i], size_t(offsets[i + 1] - offsets[i]));
        };
        // Each text column's distinct texts are sorted once (a number made
        // from their first letters decides most comparisons, the collation
        // the rest) and every row's text takes its place among them, equal
        // texts one place: the rows then sort by numbers alone.
        for (size_t t = 0; t < termCount; ++t) {
            const bool noCase = (*terms)[qsizetype(t)].noCase;
            const bool byLength = (*terms)[qsizetype(t)].byLength;
            const int c = sortColumns[t];
            std::unordered_map<std::string_view, quint32> seen;
            std::vector<std::string_view> texts;
            for (quint32 r = 0; r < quint32(rows); ++r) {
                SortCell &cell = sortCells[size_t(r) * termCount + t];
                if (cell.rank != 2)
                    continue;
                // The cell gets the index of its text in texts. The texts "b", "a", "b" give texts
                // b, a and the cells 0, 1, 0.
                const auto [at, added] = seen.emplace(textOf(r, c), quint32(texts.size()));
                if (added)
                    texts.push_back(at->first);
                cell.i = at->second;
            }
            if (texts.empty())
                continue;
            struct Key
            {
                quint64 prefix[2];
                quint32 text;
            };
            std::vector<Key> keys(texts.size());
            for (size_t k = 0; k < texts.size(); ++k) {
                keys[k].text = quint32(k);
                // Where two prefixes differ they decide alone, so the prefix has to order texts
                // exactly as compareNoCaseUtf8() does; otherwise the sort would contradict the
                // collation.
                if (noCase)
                    Jet::noCaseOrderPrefix(texts[k].data(), int(texts[k].size()), keys[k].prefix);
                else
                    bytePrefix(texts[k].data(), int(texts[k].size()), keys[k].prefix);
            }
            auto compareTexts = [&](const Key &x, const Key &y) {
                // Shorter texts come first, which puts "9" before "10". The length is in bytes, so
                // a letter outside ASCII counts more than once.
                if (byLength && texts[x.text].size() != texts[y.text].size())
                    return texts[x.text].size() < texts[y.text].size() ? -1 : 1;
                if (x.prefix[0] != y.prefix[0])
                    return x.prefix[0] < y.prefix[0] ? -1 : 1;
                if (x.prefix[1] != y.prefix[1])
                    return x.prefix[1] < y.prefix[1] ? -1 : 1;
                const std::string_view p = texts[x.text];
                const std::string_view q = texts[y.text];
                // Equal prefixes settle nothing: the texts may differ after the part the prefix
                // covers, so they are compared in full.
                if (noCase)
                    return Jet::compareNoCaseUtf8(p.data(), int(p.size()), q.data(), int(q.size()));
                const int n = p.compare(q);
                return n < 0 ? -1 : (n > 0 ? 1 : 0);
            };
            // Needs no stable sort, because texts that compare equal get the same place below.
            std::sort(keys.begin(), keys.end(),
                      [&](const Key &x, const Key &y) { return compareTexts(x, y) < 0; });
            std::vector<quint32> place(texts.size());
            quint32 next = 0;
            for (size_t k = 0; k < keys.size(); ++k) {
                // Neighbours suffice, as the keys are sorted. For the texts b, a the sorted order
                // is a, b, so place is 1 for b and 0 for a, and the cells 0, 1, 0 become 1, 0, 1.
                // Under noCase "B" and "b" are two texts here but share one place.
                if (k > 0 && compareTexts(keys[k - 1], keys[k]) != 0)
                    ++next;
                place[keys[k].text] = next;
            }
            for (quint32 r = 0; r < quint32(rows); ++r) {
                SortCell &cell = sortCells[size_t(r) * termCount + t];
                if (cell.rank == 2)
                    cell.i = place[size_t(cell.i)];
            }
        }
        auto compare = [&](quint32 a, quint32 b, size_t t) {
            const SortCell &x = sortCells[size_t(a) * termCount + t];
            const SortCell &y = sortCells[size_t(b) * termCount + t];
            if (x.rank != y.rank)
                return x.rank < y.rank ? -1 : 1;
            // NULLs are equal to each other, so the next term decides between them.
            if (x.rank == 0)
                return 0;
            if (x.rank == 1)
                return compareNumbers(x, y);
            return x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
        };
        std::vector<quint32> rowOrder(static_cast<size_t>(rows));
        std::iota(rowOrder.begin(), rowOrder.end(), 0u);
        // Stable, so rows equal in all terms keep the order in which the statement gave them.
        std::stable_sort(rowOrder.begin(), rowOrder.end(), [&](quint32 a, quint32 b) {
            for (size_t t = 0; t < termCount; ++t) {
                const int c = compare(a, b, t);
                // Only the sign is turned for a descending term. Equal rows therefore keep their
                // order in both directions, and NULLs, first when ascending, come last.
                if (c != 0)
                    return (*terms)[qsizetype(t)].descending ? c > 0 : c < 0;
            }
            return false;
        });
        // Entry r is the slot shown in row r. The pool itself is not rearranged.
        order.append(rowOrder.data(), rowOrder.size());
    }

    // From here on nothing can fail. All buffers change between the two reset signals, so no view
    // reads offsets of one result with the pool of another.
    beginResetModel();
    m_columns = names;
    pool.shrinkToFit();
    offsets.shrinkToFit();
    m_pool = std::move(pool);
    m_offsets = std::move(offsets);
    m_order = std::move(order);
    m_kinds = std::move(kinds);
    for (std::vector<quint8> &kept : cellTypes)
        kept.shrink_to_fit();
    m_types = std::move(cellTypes);
    for (std::vector<double> &values : exact)
        values.shrink_to_fit();
    m_exact = std::move(exact);
    m_rows = rows;
    m_slots = size_t(rows);
    m_unusedBytes = 0;
    m_unusedSlots = 0;
    // The shading stays on the same column number across loads unless the new result has fewer
    // columns.
    if (m_shaded >= columns)
        m_shaded = -1;
    endResetModel();
    return true;
}

// The rows are read into a model of their own first, so that a failing statement leaves this grid
// as it is.
bool GridModel::appendRows(const QSqlDatabase &db, const QString &statement,
                           const QVariantList &values, ErrPair &err)
{
    GridModel extra;
    return extra.load(db, statement, values, err) && appendFrom(extra, err);
}

bool GridModel::appendRows(const QSqlQuery &prepared, const QVariantList &values, ErrPair &err)
{
    GridModel extra;
    return extra.load(prepared, values, err) && appendFrom(extra, err);
}

bool GridModel::appendFrom(const GridModel &extra, ErrPair &err)
{
    // Only the number of columns is compared, not their names; the caller answers for the same
    // column order.
    if (extra.m_columns.size() != m_columns.size()) {
        err.lngErrNo = DbError::ClosedObject;
        err.strErrDescr = QStringLiteral("The appended rows do not match the grid's columns");
        return false;
    }
    // An empty range must not be announced: its last row would come before its first.
    if (extra.m_rows == 0)
        return true;
    // Has to come before the first appendSlot(), which decides by the merged kinds whether a type
    // and an exact value are pushed for the new slot.
    mergeKinds(extra);
    beginInsertRows(QModelIndex(), m_rows, m_rows + extra.m_rows - 1);
    // The pages grow in steps by remapping, so rows appended one at a time
    // copy nothing.
    for (int r = 0; r < extra.m_rows; ++r) {
        const quint32 slot = appendSlot(extra, r);
        // While the order is empty no slot is unused, so the new slot number equals the new row
        // number and nothing need be written down.
        if (!m_order.empty())
            m_order.push_back(slot);
        ++m_rows;
    }
    endInsertRows();
    return true;
}

// Adds the other model's kinds to this one's, and first writes out what the old kinds still tell
// about the present slots. It must run before cells of the other model are copied in, as
// afterwards the old kinds would be applied to foreign cells.
void GridModel::mergeKinds(const GridModel &other)
{
    for (size_t c = 0; c < m_kinds.size() && c < other.m_kinds.size(); ++c) {
        const quint8 merged = m_kinds[c] | other.m_kinds[c];
        if (kindsTellTypes(m_kinds[c]) && !kindsTellTypes(merged))
            m_types[c] = typesOfSlots(poolData(), m_offsets, m_slots, stride(), int(c), m_kinds[c]);
        // Until now every text in the column gave its value, so all present slots get the mark.
        if ((merged & KindInexact) && !(m_kinds[c] & KindInexact))
            m_exact[c].assign(m_slots, std::numeric_limits<double>::quiet_NaN());
        m_kinds[c] = merged;
    }
}

// Tells whether a cell's bytes and the column's kinds give its storage type. NULLs beside 12 and
// 1.5 are clear. NULLs beside empty texts are not, both having no bytes, and neither are numbers
// beside texts, where "12" could be either.
bool GridModel::kindsTellTypes(quint8 kinds)
{
    const int empties = ((kinds & KindNull) ? 1 : 0) + ((kinds & KindEmptyText) ? 1 : 0) +
                        ((kinds & KindBlob) ? 1 : 0);
    return empties <= 1 && !((kinds & KindNumber) && (kinds & KindText));
}

// The stored value of a fraction that its text rounds, or NaN when the text is to be read instead.
// Indexed by slot, not by row.
double GridModel::keptFraction(size_t slot, int c) const
{
    if (!(m_kinds[size_t(c)] & KindInexact))
        return std::numeric_limits<double>::quiet_NaN();
    return m_exact[size_t(c)][slot];
}

// Gives the number in a cell, from the kept value if there is one and else from the text. A cell
// outside the grid and a text that does not start with a number give 0.
double GridModel::fraction(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return 0;
    const double kept = keptFraction(slotOf(row), column);
    if (!std::isnan(kept))
        return kept;
    const QByteArrayView v = cell(row, column);
    double value = 0;
    std::from_chars(v.data(), v.data() + v.size(), value);
    return value;
}

// The type is compared because the text "12" and the number 12 have the same bytes. The value is
// compared because two different fractions can be written alike, as 0.3 and the sum 0.1 + 0.2.
bool GridModel::sameCell(int row, int column, const GridModel &other, int otherRow) const
{
    const int type = cellType(row, column);
    return type == other.cellType(otherRow, column) &&
           cell(row, column) == other.cell(otherRow, column) &&
           (type != SQLITE_FLOAT || fraction(row, column) == other.fraction(otherRow, column));
}

// Gives the engine's type code of a cell, and SQLITE_NULL outside the grid. Kept types are looked
// up by slot, since a sort moves rows but not slots.
int GridModel::cellType(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return SQLITE_NULL;
    const quint8 kinds = m_kinds[size_t(column)];
    if (!kindsTellTypes(kinds))
        return m_types[size_t(column)][slotOf(row)];
    const QByteArrayView v = cell(row, column);
    return typeFromKinds(v.data(), size_t(v.size()), kinds);
}

// Copies one row of another model into a new slot and returns its number. The kinds must be merged
// already; the caller has to count the row and enter the slot in m_order if that is in use.
quint32 GridModel::appendSlot(const GridModel &from, int row)
{
    const size_t n = stride();
    const size_t first = from.firstOffset(row);
    const quint32 start = from.m_offsets[first];
    const quint32 base = quint32(m_pool.size());
    m_pool.append(from.poolData() + start, from.rowBytes(row));
    // Offsets are shifted to the new place: with the source row starting at 40 and the pool ending
    // at 100, an offset of 43 becomes 103.
    for (size_t c = 0; c < n; ++c)
        m_offsets.push_back(base + (from.m_offsets[first + c] - start));
    for (size_t c = 0; c < m_kinds.size(); ++c) {
        if (!kindsTellTypes(m_kinds[c]))
            m_types[c].push_back(quint8(from.cellType(row, int(c))));
        if (m_kinds[c] & KindInexact)
            m_exact[c].push_back(from.keptFraction(from.slotOf(row), int(c)));
    }
    return quint32(m_slots++);
}

void GridModel::rewriteRow(int row, const GridModel &one)
{
    rewriteSlot(slotOf(row), one, 0);
}

void GridModel::rewriteSlot(size_t slot, const GridModel &from, int fromRow)
{
    // The old range stays where it is, unused, until the pool is gathered
    // up: no other row's cells move.
    const size_t n = stride();
    const size_t first = slot * n;
    // Counted before the loop below overwrites the offsets, which are the only record of the old
    // range.
    m_unusedBytes += m_offsets[first + n - 1] - m_offsets[first];
    const quint32 base = quint32(m_pool.size());
    const size_t fromFirst = from.firstOffset(fromRow);
    const quint32 start = from.m_offsets[fromFirst];
    m_pool.append(from.poolData() + start, from.rowBytes(fromRow));
    for (size_t c = 0; c < n; ++c)
        m_offsets[first + c] = base + (from.m_offsets[fromFirst + c] - start);
    for (size_t c = 0; c < m_kinds.size(); ++c) {
        if (!kindsTellTypes(m_kinds[c]))
            m_types[c][slot] = quint8(from.cellType(fromRow, int(c)));
        if (m_kinds[c] & KindInexact)
            m_exact[c][slot] = from.keptFraction(from.slotOf(fromRow), int(c));
    }
}

// Writes the order out as 0, 1, 2 and so on, so that single entries can be moved or removed. An
// empty grid has nothing to write.
void GridModel::spellOutOrder()
{
    if (!m_order.empty() || m_rows == 0)
        return;
    m_order.reserve(size_t(m_rows));
    for (int r = 0; r < m_rows; ++r)
        m_order.push_back(quint32(r));
}

// In a pool of 1000 bytes, 250 unused bytes are still kept and 251 are gathered up. When the last
// row goes, every slot is unused and the test is true, so an order emptied that way does not stay
// beside old slots and cannot be mistaken for "row equals slot".
void GridModel::compactIfWasteful()
{
    // A quarter: gathering up copies every row, so it comes only after
    // saves that together wrote a quarter of the pool anew, and the waste
    // stays small.
    if (m_unusedBytes * 4 > m_pool.size() || m_unusedSlots * 4 > m_slots)
        compact();
}

// Copies the rows in shown order into new buffers, so that row r gets slot r and the order can be
// empty again. Row numbers and contents do not change, hence no signal, but slot numbers taken
// before the call no longer hold.
void GridModel::compact()
{
    PagedBuffer<char> pool;
    PagedBuffer<quint32> offsets;
    pool.reserve(m_pool.size() - m_unusedBytes);
    offsets.reserve(size_t(m_rows) * stride());
    const size_t n = stride();
    for (int r = 0; r < m_rows; ++r) {
        const size_t first = firstOffset(r);
        const quint32 start = m_offsets[first];
        const quint32 base = quint32(pool.size());
        pool.append(poolData() + start, rowBytes(r));
        for (size_t c = 0; c < n; ++c)
            offsets.push_back(base + (m_offsets[first + c] - start));
    }
    // slotOf() needs the old order here, so types and values are gathered before m_order is
    // replaced below.
    for (size_t c = 0; c < m_kinds.size(); ++c) {
        if (!kindsTellTypes(m_kinds[c])) {
            std::vector<quint8> kept(static_cast<size_t>(m_rows));
            for (int r = 0; r < m_rows; ++r)
                kept[size_t(r)] = m_types[c][slotOf(r)];
            m_types[c] = std::move(kept);
        }
        if (m_kinds[c] & KindInexact) {
            std::vector<double> kept(static_cast<size_t>(m_rows));
            for (int r = 0; r < m_rows; ++r)
                kept[size_t(r)] = m_exact[c][slotOf(r)];
            m_exact[c] = std::move(kept);
        }
    }
    m_pool = std::move(pool);
    m_offsets = std::move(offsets);
    m_order = PagedBuffer<quint32>();
    m_slots = size_t(m_rows);
    m_unusedBytes = 0;
    m_unusedSlots = 0;
}

// A row outside the grid gives false and leaves err alone. So a false result need not carry an
// error: a statement that gives no row, or several, is also turned down, with err just cleared by
// the load.
bool GridModel::replaceRow(int row, const QSqlDatabase &db, const QString &statement,
                           const QVariantList &values, ErrPair &err)
{
    if (row < 0 || row >= m_rows)
        return false;
    GridModel one;
    return one.load(db, statement, values, err) && replaceFrom(row, one);
}

bool GridModel::replaceRow(int row, const QSqlQuery &prepared, const QVariantList &values,
                           ErrPair &err)
{
    if (row < 0 || row >= m_rows)
        return false;
    GridModel one;
    return one.load(prepared, values, err) && replaceFrom(row, one);
}

bool GridModel::replaceFrom(int row, const GridModel &one)
{
    return putRow(row, row, one);
}

// Puts the single row of one at place to: as a new row when from is negative, else in place of row
// from, which moves there. to is counted without the moving row, so with 5 rows it may be 0 to 4
// for a move and 0 to 5 for a new row.
bool GridModel::putRow(int from, int to, const GridModel &one)
{
    const int columns = int(m_columns.size());
    const int others = from >= 0 ? m_rows - 1 : m_rows;
    if (one.m_rows != 1 || one.m_columns.size() != columns || from >= m_rows || to < 0 ||
        to > others)
        return false;
    mergeKinds(one);
    if (from == to) {
        // Same place: only the row's own cells change.
        rewriteRow(from, one);
        compactIfWasteful();
        Q_EMIT dataChanged(index(from, 0), index(from, columns - 1));
        return true;
    }
    // Qt counts the target before the row is taken out. Moving row 1 to place 3 is therefore
    // announced with target 4, and moving row 3 to place 1 with target 1.
    if (from >= 0)
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to >= from ? to + 1 : to);
    else
        beginInsertRows(QModelIndex(), to, to);
    spellOutOrder();
    quint32 slot = 0;
    if (from >= 0) {
        // The cells are rewritten while from still names this row; after the erase the same number
        // would mean the next one.
        rewriteRow(from, one);
        slot = m_order[size_t(from)];
        m_order.erase(size_t(from), 1);
    } else {
        slot = appendSlot(one, 0);
        ++m_rows;
    }
    m_order.insert(size_t(to), &slot, 1);
    compactIfWasteful();
    if (from >= 0) {
        endMoveRows();
        // Sent after the move has ended, because only then is the row known under its new number.
        Q_EMIT dataChanged(index(to, 0), index(to, columns - 1));
    } else {
        endInsertRows();
    }
    return true;
}

void GridModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    spellOutOrder();
    // Measured before the erase, which makes row stand for its successor. The bytes stay in the
    // pool until a compaction.
    m_unusedBytes += rowBytes(row);
    ++m_unusedSlots;
    m_order.erase(size_t(row), 1);
    --m_rows;
    compactIfWasteful();
    endRemoveRows();
}

// Removes many rows with one model reset instead of a signal for each. The list may be unsorted
// and may hold duplicates or numbers outside the grid; these are dropped first, since the walk
// below needs ascending, distinct rows.
void GridModel::dropRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    while (!rows.isEmpty() && rows.first() < 0)
        rows.removeFirst();
    while (!rows.isEmpty() && rows.last() >= m_rows)
        rows.removeLast();
    if (rows.isEmpty())
        return;
    beginResetModel();
    PagedBuffer<quint32> order;
    order.reserve(size_t(m_rows) - size_t(rows.size()));
    qsizetype next = 0;
    for (int r = 0; r < m_rows; ++r) {
        // Both sequences ascend, so one pass suffices: of rows 0 to 4 with 1 and 3 in the list,
        // the slots of 0, 2 and 4 remain.
        if (next < rows.size() && rows.at(next) == r) {
            m_unusedBytes += rowBytes(r);
            ++m_unusedSlots;
            ++next;
        } else {
            order.push_back(quint32(slotOf(r)));
        }
    }
    m_order = std::move(order);
    m_rows -= int(rows.size());
    compactIfWasteful();
    endResetModel();
}

// Entry i of rows describes the new row i: an old row kept as it is, an old row with cells from
// fresh, or, when row is negative, a fresh row added. Old rows not mentioned are dropped. All
// entries are checked before the first signal, so false means that nothing changed.
bool GridModel::rearrange(const std::vector<Placed> &rows, const GridModel &fresh)
{
    if (rows.size() > size_t(std::numeric_limits<int>::max()))
        return false;
    // Every old row at most once, every fresh row one of the same columns.
    std::vector<int> newRowOf(size_t(m_rows), -1);
    bool added = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Placed &p = rows[i];
        // newRowOf doubles as the test for an old row named twice. An entry with neither an old
        // nor a fresh row has no source for its cells.
        if (p.row >= m_rows || (p.row >= 0 && newRowOf[size_t(p.row)] >= 0) ||
            p.fresh >= fresh.m_rows || (p.row < 0 && p.fresh < 0))
            return false;
        if (p.row >= 0)
            newRowOf[size_t(p.row)] = int(i);
        else
            added = true;
    }
    const bool anyFresh =
        std::any_of(rows.cbegin(), rows.cend(), [](const Placed &p) { return p.fresh >= 0; });
    if (anyFresh && fresh.m_columns.size() != m_columns.size())
        return false;
    // The same rows in another order keep what the views hold of them (the
    // current cell, a selection); rows that come or go read all anew.
    const bool sameRows = !added && rows.size() == size_t(m_rows);
    QModelIndexList before;
    if (sameRows) {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Fetched after the signal, because a view may make further persistent indexes while
        // answering it.
        before = persistentIndexList();
    } else {
        beginResetModel();
    }
    // Before any slot is rewritten or added, for the same reason as in an append.
    if (anyFresh)
        mergeKinds(fresh);
    spellOutOrder();
    // The dropped rows are counted while m_order still describes the old arrangement.
    for (int r = 0; r < m_rows; ++r) {
        if (newRowOf[size_t(r)] < 0) {
            m_unusedBytes += rowBytes(r);
            ++m_unusedSlots;
        }
    }
    // Built beside the old order, because entries further down still look up their slot by the old
    // row number.
    PagedBuffer<quint32> order;
    order.reserve(rows.size());
    for (const Placed &p : rows) {
        quint32 slot = 0;
        if (p.row >= 0) {
            slot = m_order[size_t(p.row)];
            if (p.fresh >= 0)
                rewriteSlot(slot, fresh, p.fresh);
        } else {
            slot = appendSlot(fresh, p.fresh);
        }
        order.push_back(slot);
    }
    m_order = std::move(order);
    m_rows = int(rows.size());
    compactIfWasteful();
    if (sameRows) {
        QModelIndexList after;
        after.reserve(before.size());
        // Each index keeps its position in the list, as the model pairs the two lists entry by
        // entry. No row was dropped on this path, so every old row has a new number.
        for (const QModelIndex &i : std::as_const(before))
            after << index(newRowOf[size_t(i.row())], i.column());
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    } else {
        endResetModel();
    }
    return true;
}

// Finds the rows of many keys in one pass over the first column; a key that is not there gets -1.
// Keys must match exactly, letter case included, unlike in rowOfId().
QHash<QString, int> GridModel::rowsOfIds(const QStringList &ids) const
{
    ++m_keyScans;
    // The keys are compared as the rows store them: turning each row's key
    // into a string cost more than the whole search.
    QHash<QByteArray, int> stored;
    stored.reserve(ids.size());
    for (const QString &id : ids)
        stored.insert(id.toUtf8(), -1);
    // From the bottom up, so that a key found twice gives its first row.
    for (int r = m_rows - 1; r >= 0; --r) {
        const QByteArrayView key = cell(r, 0);
        // Wraps the pool's bytes without copying them, which is enough for a lookup. Such an array
        // must not be stored, as it would outlive the bytes.
        const auto found = stored.find(QByteArray::fromRawData(key.data(), key.size()));
        if (found != stored.end())
            *found = r;
    }
    QHash<QString, int> rows;
    rows.reserve(ids.size());
    for (const QString &id : ids)
        rows.insert(id, stored.value(id.toUtf8(), -1));
    return rows;
}

// Empties the grid but keeps its columns, so that rows can be appended again from slot 0.
void GridModel::clearRows()
{
    beginResetModel();
    m_pool = PagedBuffer<char>();
    m_offsets = PagedBuffer<quint32>();
    m_order = PagedBuffer<quint32>();
    // The yes/no mark comes from the column itself and stays; the other kinds described cells that
    // are gone.
    for (quint8 &kinds : m_kinds)
        kinds &= KindYesNo;
    for (std::vector<quint8> &kept : m_types)
        kept = std::vector<quint8>();
    for (std::vector<double> &kept : m_exact)
        kept = std::vector<double>();
    m_rows = 0;
    m_slots = 0;
    m_unusedBytes = 0;
    m_unusedSlots = 0;
    endResetModel();
}

// The model is a flat table: a valid parent is a cell, and cells have no rows or columns below
// them.
int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString GridModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return QString();
    const size_t i = firstOffset(row) + size_t(column);
    const quint32 start = m_offsets[i];
    return QString::fromUtf8(poolData() + start, qsizetype(m_offsets[i + 1] - start));
}

// A view into the pool without a copy. It is good only until the pool changes, so a caller that
// loads, appends or replaces rows has to copy what it still needs.
QByteArrayView GridModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return {};
    const size_t i = firstOffset(row) + size_t(column);
    const quint32 start = m_offsets[i];
    return QByteArrayView(poolData() + start, qsizetype(m_offsets[i + 1] - start));
}

QString GridModel::shownText(const QString &stored, quint8 kinds)
{
    // Dates are stored as text, fractions as numbers: each is shown in the
    // program's language (the default locale), the rows keep the stored form
    // that filters and sorting compare.
    if ((kinds & KindYesNo) && !stored.isEmpty()) {
        // In a yes/no column "-1" and "1" show as yes and "0" as no. A text that is no integer
        // falls through to the rules below.
        bool number = false;
        const int value = stored.toInt(&number);
        if (number)
            return ViewHelpers::yesNo(value != 0);
    }
    // A column with both numbers and texts shows the stored form: from the text alone a number
    // cannot be told from a text of digits, which must not be reformatted.
    if (kinds & KindNumber)
        return (kinds & KindText) ? stored : LocaleNumberFromStored(stored);
    return LocaleDateFromStored(stored);
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString t = text(index.row(), index.column());
        // An empty cell gives no tooltip at all, not an empty one.
        if (role == Qt::ToolTipRole && t.isEmpty())
            return {};
        return shownText(t, columnKinds(index.column()));
    }
    case Qt::BackgroundRole:
        return index.column() == m_shaded ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? m_columns.at(section) : QVariant();
    // The row header counts from 1.
    return section + 1;
}

// Gives the first row whose key equals strID without regard to letter case, or -1. Plain ASCII
// keys are compared byte by byte; others need Unicode case rules and so a string for each row.
int GridModel::rowOfId(const QString &strID) const
{
    ++m_keyScans;
    // Compared as bytes: a QString per row costs more than the whole scan.
    const QByteArray wanted = strID.toUtf8();
    const bool ascii =
        std::all_of(wanted.cbegin(), wanted.cend(), [](char ch) { return uchar(ch) < 0x80; });
    for (int r = 0; r < m_rows; ++r) {
        const QByteArrayView key = cell(r, 0);
        if (ascii) {
            if (key.size() == wanted.size() &&
                qstrnicmp(key.data(), wanted.constData(), size_t(wanted.size())) == 0)
                return r;
        } else if (id(r).compare(strID, Qt::CaseInsensitive) == 0) {
            return r;
        }
    }
    return -1;
}

void GridModel::setShadedColumn(int column)
{
    m_shaded = column;
    // The whole grid is announced, which covers both the column that loses the shading and the one
    // that gets it. An empty grid has no valid indexes to announce.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1),
                         {Qt::BackgroundRole});
}

// Counts the mapped pages of the three buffers and the room of the per-slot lists, which is zero
// for columns that never needed one. Column names and kinds are left out.
qsizetype GridModel::memoryUse() const
{
    size_t types = 0;
    for (const std::vector<quint8> &kept : m_types)
        types += kept.capacity();
    for (const std::vector<double> &kept : m_exact)
        types += kept.capacity() * sizeof(double);
    return qsizetype(m_pool.mappedBytes() + m_offsets.mappedBytes() + m_order.mappedBytes() +
                     types);
}
