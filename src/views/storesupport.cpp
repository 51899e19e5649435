/*
 * Reads single catalogue entries by their ID on the main connection, and weighs a save against
 * what was written since the entry was read. A read goes through the statement cache and, where
 * the driver gives its SQLite statement, steps that statement directly; the shape number it hands
 * out lets ColumnPositions keep the positions it already found. A mark taken with dataMark tells
 * weighOtherChanges whether anything was written in between. If so, the values first shown, those
 * stored now and those to be saved are compared with sameStoredValue. Failures fill an ErrPair and
 * return false, so callers can pass the result straight on.
 */
#include "views/storesupport.h"

#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "db/writegroup.h"
#include "platform/services.h"

#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <atomic>
#include <sqlite3.h>

namespace StoreSupport {

// The false keeps Qt from opening the connection here: a closed one comes back closed, and the
// failure shows at its first use.
QSqlDatabase mainDb()
{
    return QSqlDatabase::database(g_conMainDB, false);
}

// Returns false in every case, so a caller can write "return fail(...)". An error that is not
// valid is taken as a closed object, since no statement reported anything.
bool fail(ErrPair &err, const QSqlError &e, const QString &module, const char *procedure)
{
    err.lngErrNo = e.isValid() ? DbError::fromSqlError(e) : DbError::ClosedObject;
    // An error that maps to number 0 would look like success to whoever tests the number, so it
    // becomes the general failure.
    if (err.lngErrNo == 0)
        err.lngErrNo = DbError::GeneralFailure;
    err.strErrDescr = Krondel::errorText(
        e.isValid() && !e.text().isEmpty()
            ? e.text()
            : QStringLiteral("Operation is not allowed when the object is closed."),
        module, QStringLiteral("Function"), QString::fromLatin1(procedure));
    return false;
}

// The scope has only a text. Giving it the type TransactionError makes the QSqlError valid, so
// fail takes this text and not the one for a closed object.
bool scopeFailed(ErrPair &err, const WriteScope &scope, const QString &module,
                 const char *procedure)
{
    return fail(err, QSqlError(QString(), scope.errorText(), QSqlError::TransactionError), module,
                procedure);
}

// The LEFT JOIN keeps an entry without a cover: its CoverName is then NULL. The table's name is
// put into the text because SQL cannot bind one; the ID is the only bound value.
QString entrySql(const QString &table)
{
    return QStringLiteral("SELECT %1.*, tblCover.Name AS CoverName FROM %1 "
                          "LEFT JOIN tblCover ON tblCover.ID = %1.nCover WHERE %1.ID = ?")
        .arg(table);
}

CachedStatement entryStatement(const QString &table)
{
    return StatementCache::prepare(mainDb(), entrySql(table));
}

namespace {

// What the driver binds as NULL: a null value, text or byte array.
bool bindsNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    // In Qt 6 a QVariant that holds a null QString or QByteArray is not null itself, so the value
    // inside is asked too. An empty text that is not null does not count as NULL.
    if (v.typeId() == QMetaType::QString)
        return v.toString().isNull();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().isNull();
    return false;
}

bool isIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

// Strict about kinds: whole numbers of different widths can match (a stored qlonglong 3 and a
// bound int 3), but the text "3" and the number 3 do not, nor do 3.0 and 3. Two NULLs are the same
// whatever their types. A pair that fits no rule counts as different.
bool sameStoredValue(const QVariant &stored, const QVariant &bound)
{
    // The common cases first, without copying or converting the values: two
    // whole numbers of one kind (keys), two texts or two byte arrays (a
    // picture left as read shares its bytes with the read).
    const int kinds = stored.typeId();
    if (kinds == bound.typeId() && !stored.isNull() && !bound.isNull()) {
        if (kinds == QMetaType::LongLong)
            return *static_cast<const qlonglong *>(stored.constData()) ==
                   *static_cast<const qlonglong *>(bound.constData());
        if (kinds == QMetaType::Int)
            return *static_cast<const int *>(stored.constData()) ==
                   *static_cast<const int *>(bound.constData());
        if (kinds == QMetaType::QString) {
            const QString &a = *static_cast<const QString *>(stored.constData());
            const QString &b = *static_cast<const QString *>(bound.constData());
            // Null texts leave the quick way and are settled by the NULL test further down,
            // because QString's == takes a null text and an empty one as equal.
            if (!a.isNull() && !b.isNull())
                return a == b;
        } else if (kinds == QMetaType::QByteArray) {
            const QByteArray &a = *static_cast<const QByteArray *>(stored.constData());
            const QByteArray &b = *static_cast<const QByteArray *>(bound.constData());
            // Shared bytes are told by their address and size, which spares comparing a whole
            // picture.
            if (!a.isNull() && !b.isNull())
                return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
        }
    }
    const bool storedNull = bindsNull(stored), boundNull = bindsNull(bound);
    if (storedNull || boundNull)
        return storedNull && boundNull;
    const int kind = stored.typeId();
    if (kind == QMetaType::QByteArray || bound.typeId() == QMetaType::QByteArray)
        return kind == bound.typeId() && stored.toByteArray() == bound.toByteArray();
    if (kind == QMetaType::QString || bound.typeId() == QMetaType::QString)
        return kind == bound.typeId() && stored.toString() == bound.toString();
    if (isIntegral(stored) && isIntegral(bound))
        return stored.toLongLong() == bound.toLongLong();
    if (kind == QMetaType::Double && bound.typeId() == QMetaType::Double)
        return stored.toDouble() == bound.toDouble();
    return false;
}

FieldIndex::FieldIndex(const QSqlRecord &record)
{
    m_names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        m_names << record.fieldName(i);
}

// The search starts behind the last hit and wraps around, so names asked in column order are found
// at the first try. With ID, Name, nCover: after nCover (2) the next start is 3, and 3 % 3 = 0
// leads back to ID. Case is ignored. Where a name occurs twice, the hit depends on the search
// before it. A miss gives -1 and leaves the start as it was.
int FieldIndex::operator()(const QString &name) const
{
    const qsizetype count = m_names.size();
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype i = (m_next + k) % count;
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            m_next = i + 1;
            return int(i);
        }
    }
    return -1;
}

ColumnPositions::ColumnPositions(const QStringList &names) : m_names(names) {}

// The positions of the wanted names in the row, -1 for one it lacks. The list belongs to this
// object and changes when a row with other fields comes in.
const QList<int> &ColumnPositions::in(const QSqlRecord &row, quint64 shape) const
{
    // Shape 0 means that the reader could not tell the shape, so it never matches; the field names
    // are then compared one by one.
    if (m_found && shape != 0 && shape == m_shape)
        return m_positions;
    const int count = row.count();
    bool same = m_found && m_fields.size() == count;
    // Each name costs the record a copy of its field.
    for (int i = 0; same && i < count; ++i)
        same = row.fieldName(i) == m_fields.at(i);
    // Noted before the comparison's result is used: a new number for the same fields is then
    // recognised at once the next time.
    m_shape = shape;
    if (same)
        return m_positions;
    m_fields.clear();
    m_fields.reserve(count);
    for (int i = 0; i < count; ++i)
        m_fields << row.fieldName(i);
    const FieldIndex position(row);
    m_positions.clear();
    m_positions.reserve(m_names.size());
    for (const QString &name : std::as_const(m_names))
        m_positions << position(name);
    m_found = true;
    return m_positions;
}

// On success the query stands on the entry's row, ready to be read. No row is reported as
// entryGone, apart from a failed statement.
bool readEntry(QSqlQuery &q, const QString &strID, const QString &module, ErrPair &err)
{
    q.addBindValue(strID.toLongLong());
    if (!q.exec())
        return fail(err, q.lastError(), module, "load");
    if (!q.next())
        return entryGone(err, module, "load");
    return true;
}

namespace {

// The driver's handle is a QVariant holding the pointer, so its data is a pointer to that pointer.
// The type name is checked first, as another driver's handle would make the cast invalid.
sqlite3_stmt *statementOf(const QSqlQuery &q)
{
    const QVariant v = q.result() ? q.result()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.constData());
}

// The fields of a statement's rows, made once: the names as the engine
// gives them, to see that the statement still reads the same columns.
struct RowShape
{
    QList<QByteArray> names;
    QSqlRecord record;
    quint64 number = 0;
};

// Kept by thread, so no lock is needed; only the counter is shared. The address alone does not
// identify a statement, since a freed one can be used again, hence the comparison of the names.
// Numbers start at 1, which leaves 0 for "not known". The reference holds until the next call on
// this thread, which may move the hash's entries.
const RowShape &shapeOf(sqlite3_stmt *stmt)
{
    static std::atomic<quint64> made{0};
    thread_local QHash<sqlite3_stmt *, RowShape> shapes;
    RowShape &shape = shapes[stmt];
    const int columns = sqlite3_column_count(stmt);
    bool same = shape.names.size() == columns;
    for (int c = 0; same && c < columns; ++c)
        same = shape.names.at(c) == sqlite3_column_name(stmt, c);
    if (!same) {
        shape = RowShape();
        for (int c = 0; c < columns; ++c) {
            const char *name = sqlite3_column_name(stmt, c);
            shape.names << QByteArray(name);
            shape.record.append(QSqlField(QString::fromUtf8(name)));
        }
        shape.number = ++made;
    }
    return shape;
}

} // namespace

bool readEntryRow(CachedStatement &q, const QString &strID, const QString &module, QSqlRecord &row,
                  ErrPair &err, quint64 *shape, QVariantList *values)
{
    if (shape)
        *shape = 0;
    if (values)
        values->clear();
    sqlite3_stmt *stmt = q.isPrepared() ? statementOf(*q) : nullptr;
    // Without the engine's statement the row is read through Qt, and shape stays 0.
    if (!stmt) {
        if (!readEntry(*q, strID, module, err))
            return false;
        row = q->record();
        if (values) {
            values->reserve(row.count());
            for (int c = 0; c < row.count(); ++c)
                *values << row.value(c);
        }
        return true;
    }
    sqlite3 *h = sqlite3_db_handle(stmt);
    // SQLite refuses to bind to a statement that has been stepped and not reset. A reset keeps the
    // old bindings, so they are cleared separately.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    int rc = sqlite3_bind_int64(stmt, 1, strID.toLongLong());
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        sqlite3_reset(stmt);
        // SQLITE_DONE without a row means that no entry has this ID; every other code here is an
        // error of the engine.
        if (rc == SQLITE_DONE)
            return entryGone(err, module, "load");
        const QString text = QString::fromUtf8(sqlite3_errmsg(h));
        err.lngErrNo = DbError::fromSqlite(rc, text);
        if (err.lngErrNo == 0)
            err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr =
            Krondel::errorText(text, module, QStringLiteral("Function"), QStringLiteral("load"));
        return false;
    }
    // Asked after the step, because SQLite may prepare the statement anew within it when the
    // schema has changed, and the columns with it.
    const RowShape &fields = shapeOf(stmt);
    // A copy of the ready-made record, so the fields are not built again for this row; the loop
    // below sets their values.
    row = fields.record;
    if (shape)
        *shape = fields.number;
    QVariantList own;
    QVariantList &read = values ? *values : own;
    read.reserve(row.count());
    for (int c = 0; c < row.count(); ++c) {
        // SQLite types each value, not the column, so the type is asked for every row anew.
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            read << qlonglong(sqlite3_column_int64(stmt, c));
            break;
        case SQLITE_FLOAT:
            read << sqlite3_column_double(stmt, c);
            break;
        case SQLITE_BLOB:
            read << QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)),
                               sqlite3_column_bytes(stmt, c));
            break;
        case SQLITE_NULL:
            // NULL becomes a null value of type text, which bindsNull recognises.
            read << QVariant(QMetaType::fromType<QString>());
            break;
        default:
            read << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                      sqlite3_column_bytes(stmt, c));
            break;
        }
        row.setValue(c, read.at(c));
    }
    // No read stays open between two entries.
    sqlite3_reset(stmt);
    return true;
}

bool entryGone(ErrPair &err, const QString &module, const char *procedure)
{
    err.lngErrNo = EntryGone;
    err.strErrDescr = Krondel::errorText(
        GetString(23062, QStringLiteral("Der Eintrag ist nicht mehr im Katalog; ein anderes "
                                        "Programm hat ihn gelöscht.")),
        module, QStringLiteral("Function"), QString::fromLatin1(procedure));
    return false;
}

// Two counters are needed: data_version changes when another connection commits, but not for
// writes on this one, which sqlite3_total_changes64 counts. Both mean something only within one
// connection, so its handle is part of the mark. If one cannot be read, the mark stays empty.
DataMark dataMark()
{
    DataMark mark;
    const QSqlDatabase db = mainDb();
    sqlite3 *h = SqliteLayer::handle(db);
    if (!h)
        return mark;
    CachedStatement q = StatementCache::prepare(db, QStringLiteral("PRAGMA data_version"));
    if (!q.isPrepared() || !q->exec() || !q->next())
        return mark;
    mark.connection = h;
    mark.version = q->value(0).toLongLong();
    mark.changes = sqlite3_total_changes64(h);
    return mark;
}

// To be called after the save, whose own writes raise the change count. If others wrote since the
// read, a new mark would hide their changes, so an empty one is returned.
DataMark markAfterSave(const DataMark &read, const OtherChanges *others)
{
    return others && read.known() && !others->any ? dataMark() : DataMark();
}

// True lets the save go on, with changed perhaps shortened; false means a failed read or a clash
// nobody has decided on yet.
bool weighOtherChanges(const QString &table, const QString &strID, const SaveValues &values,
                       QList<qsizetype> &changed, OtherChanges &others, ErrPair &err,
                       const QString &module, const std::function<bool(qsizetype)> &compared)
{
    others.columns.clear();
    others.any = false;
    const QStringList &names = values.names;
    QString columns = QStringLiteral("*");
    if (values.readMark.known()) {
        // Equal marks mean that nothing was written since the read, so the entry need not be read
        // at all.
        if (dataMark() == values.readMark)
            return true;
        // The pictures and long texts the save leaves alone are not read.
        others.any = true;
        QStringList written;
        for (const qsizetype c : std::as_const(changed)) {
            if (!compared || compared(c))
                written << QLatin1Char('[') + names.at(c) + QLatin1Char(']');
        }
        if (written.isEmpty())
            return true;
        columns = written.join(u", ");
    }
    CachedStatement stored = StatementCache::prepare(
        mainDb(), QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(columns, table));
    if (!readEntry(*stored, strID, module, err))
        return false;
    const QVariantList current = values.valuesOf(stored->record());
    const QVariantList &then = values.then;
    const QVariantList &now = values.now;
    if (current.size() != then.size() || now.size() != then.size())
        return true;
    // Only needed without a mark: with one, any is already set, and columns left unread must not
    // be compared here.
    for (qsizetype c = 0; c < then.size() && !others.any; ++c)
        others.any = !sameStoredValue(then.at(c), current.at(c));
    if (!others.any)
        return true;
    QList<qsizetype> kept;
    for (const qsizetype c : std::as_const(changed)) {
        // The other program's value, or the same one typed here, is no clash.
        const bool clash = (!compared || compared(c)) &&
                           !sameStoredValue(then.at(c), current.at(c)) &&
                           !sameStoredValue(now.at(c), current.at(c));
        if (clash)
            others.columns << names.at(c);
        // Taking theirs drops the clashing columns from the save, so the stored values stay; the
        // other changed columns are still written.
        if (!clash || others.take != OtherChanges::Take::Theirs)
            kept << c;
    }
    // With Mine, changed stays whole and overwrites the stored values; the clashing names remain
    // in others.columns.
    if (others.columns.isEmpty() || others.take == OtherChanges::Take::Mine)
        return true;
    if (others.take == OtherChanges::Take::Theirs) {
        changed = kept;
        return true;
    }
    err.lngErrNo = ChangedByAnother;
    err.strErrDescr = Krondel::errorText(
        GetString(23090, QStringLiteral("Ein anderes Programm hat den Eintrag geändert, seit er "
                                        "hier angezeigt wird: ")) +
            others.columns.join(QStringLiteral(", ")),
        module, QStringLiteral("Function"), QStringLiteral("save"));
    return false;
}

} // namespace StoreSupport
