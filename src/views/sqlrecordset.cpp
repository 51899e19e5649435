#include "views/sqlrecordset.h"

#include "views/gridmodel.h"

#include "db/dberror.h"
#include "db/jetfunctions.h"
#include "db/sqlitelayer.h"
#include "db/statementcache.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

// Whether the engine takes the statement (a name it cannot resolve or finds
// ambiguous is an error); the name of its first result column goes to
// firstColumn.
bool compiles(const QSqlDatabase &db, const QString &sql, QString *firstColumn = nullptr)
{
    sqlite3 *h = SqliteLayer::handle(db);
    sqlite3_stmt *check = nullptr;
    const QByteArray whole = sql.toUtf8();
    const int rc = h ? sqlite3_prepare_v2(h, whole.constData(), int(whole.size()), &check, nullptr)
                     : SQLITE_MISUSE;
    const char *first = rc == SQLITE_OK && sqlite3_column_count(check) > 0
                            ? sqlite3_column_name(check, 0)
                            : nullptr;
    if (firstColumn)
        *firstColumn = first ? QString::fromUtf8(first) : QString();
    sqlite3_finalize(check);
    return rc == SQLITE_OK;
}

bool failedToPrepare(const QSqlQuery &q, ErrPair &err)
{
    err.strErrDescr = q.lastError().text();
    err.lngErrNo =
        q.lastError().type() == QSqlError::ConnectionError || !q.driver()
            ? DbError::ClosedObject
            : DbError::fromSqlite(q.lastError().nativeErrorCode().toInt(), err.strErrDescr);
    return false;
}

QString quotedName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Calls visit(i, c) for every character of the statement from `from` on
// that lies outside every bracket, quoted name and text literal, and once
// more at its end with a comma, so that a list's last term ends too; stops
// when visit returns false.
void forEachTopLevel(const QString &statement, qsizetype from,
                     const std::function<bool(qsizetype, QChar)> &visit)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = from; i <= statement.size(); ++i) {
        const QChar c = i < statement.size() ? statement.at(i) : QLatin1Char(',');
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && !visit(i, c))
            return;
    }
}

// The start of the statement's own ORDER BY list (after "BY"), outside
// every bracket, quoted name and text literal; -1 when it has none. The
// start of "ORDER" goes to clause.
qsizetype topLevelOrderList(const QString &statement, qsizetype *clause = nullptr)
{
    static const QRegularExpression orderBy(QStringLiteral(R"re(\GORDER\s+BY\b)re"),
                                            QRegularExpression::CaseInsensitiveOption);
    qsizetype found = -1;
    forEachTopLevel(statement, 0, [&](qsizetype i, QChar c) {
        if ((c == QLatin1Char('O') || c == QLatin1Char('o')) &&
            (i == 0 || !statement.at(i - 1).isLetterOrNumber())) {
            const QRegularExpressionMatch m = orderBy.match(statement, i);
            if (m.hasMatch()) {
                found = m.capturedEnd();
                if (clause)
                    *clause = i;
            }
        }
        return true;
    });
    return found;
}

// The terms of an ORDER BY list from `list` on, split at the commas outside
// brackets and quotes; a semicolon that ends the statement goes to `end`.
QStringList orderTerms(const QString &statement, qsizetype list, QString *end)
{
    QStringList terms;
    qsizetype start = list;
    forEachTopLevel(statement, list, [&](qsizetype i, QChar c) {
        if (c == QLatin1Char(',')) {
            terms << statement.mid(start, i - start);
            start = i + 1;
        }
        return true;
    });
    if (!terms.isEmpty()) {
        QString &last = terms.last();
        const qsizetype semicolon = last.lastIndexOf(QLatin1Char(';'));
        if (semicolon >= 0 && last.mid(semicolon + 1).trimmed().isEmpty()) {
            if (end)
                *end = last.mid(semicolon);
            last.truncate(semicolon);
        }
    }
    return terms;
}

// A statement whose own ORDER BY names only result columns, each compared
// with the grid's collation, split into the statement without it and the
// terms, so that the grid can sort the rows itself. False for anything
// else (an expression, a column number, another collation, a LIMIT after
// the list, a name with a table before it, which a result column's name
// does not tell).
bool splitGridOrder(const QString &statement, QString &unordered, QList<GridModel::SortTerm> &terms)
{
    qsizetype clause = -1;
    const qsizetype list = topLevelOrderList(statement, &clause);
    if (list < 0)
        return false;
    static const QRegularExpression gridTerm(
        QStringLiteral(R"re(^\s*(?:"([^"]+)"|\[([^\]]+)\]|([^\W\d]\w*))\s+COLLATE\s+)re") +
            SqliteLayer::CollationName + QStringLiteral(R"re((?:\s+(ASC|DESC))?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QList<GridModel::SortTerm> found;
    for (const QString &term : orderTerms(statement, list, nullptr)) {
        const QRegularExpressionMatch m = gridTerm.match(term);
        if (!m.hasMatch())
            return false;
        GridModel::SortTerm t;
        for (int g = 1; g <= 3 && t.column.isEmpty(); ++g)
            t.column = m.captured(g);
        t.descending = m.captured(4).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        found << t;
    }
    if (found.isEmpty())
        return false;
    unordered = statement.left(clause);
    terms = found;
    return true;
}

// A statement's own ORDER BY that ends it (no LIMIT after the list), split
// into the statement without it and the terms as written.
bool splitOwnOrder(const QString &statement, QString &unordered, QStringList &terms)
{
    qsizetype clause = -1;
    const qsizetype list = topLevelOrderList(statement, &clause);
    if (list < 0)
        return false;
    static const QRegularExpression limit(QStringLiteral(R"re(\b(?:LIMIT|OFFSET)\b)re"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QStringList found = orderTerms(statement, list, nullptr);
    if (found.isEmpty() || found.last().contains(limit))
        return false;
    unordered = statement.left(clause);
    terms = found;
    return true;
}

// The statement with every bare column of its own ORDER BY compared as a
// click on a column header compares it (the case- and accent-blind
// collation), unless the term names a collation itself. Statements stored
// with the tree's nodes (also those of older files) order by a column
// alone, which SQLite would compare byte by byte: "Ärzte" after "Zebra".
QString withGridCollation(const QString &statement)
{
    const qsizetype list = topLevelOrderList(statement);
    if (list < 0)
        return statement;
    static const QRegularExpression bareTerm(
        QStringLiteral(R"re(^(\s*(?:"[^"]+"|\[[^\]]+\]|[\w.]+))(\s+(?:ASC|DESC))?(\s*)$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // A statement's end may carry a semicolon.
    QString end;
    QStringList terms = orderTerms(statement, list, &end);
    for (QString &term : terms) {
        const QRegularExpressionMatch m = bareTerm.match(term);
        if (m.hasMatch())
            term = m.captured(1) + QStringLiteral(" COLLATE ") + SqliteLayer::CollationName +
                   m.captured(2) + m.captured(3);
    }
    return statement.left(list) + terms.join(QLatin1Char(',')) + end;
}

} // namespace

bool SqlRecordSet::open(const QString &connection, const QString &statement,
                        const QVariantList &values, ErrPair &err)
{
    m_connection = connection;
    m_statement = withGridCollation(statement);
    m_values = values;
    m_criteria.clear();
    m_condition = SqlCondition();
    m_sortColumn.clear();
    m_sortOrder.clear();
    m_open = false;
    if (!loadRows(err))
        return false;
    m_open = true;
    return true;
}

void SqlRecordSet::close()
{
    m_open = false;
    m_criteria.clear();
    m_condition = SqlCondition();
}

QString SqlRecordSet::Filter() const
{
    return m_criteria.isEmpty() ? QStringLiteral("0") : m_criteria;
}

QString SqlRecordSet::currentStatement(QVariantList *values) const
{
    return statementFor(values, m_keyBreaksTies);
}

QString SqlRecordSet::statementFor(QVariantList *values, bool keyTies, QString key) const
{
    QVariantList v = m_values;
    if (key.isEmpty())
        key = keyColumn();
    // The statement's own order with the key after its terms: as the grid
    // sorted the rows, or as the engine sorts them where the grid cannot
    // (the terms as written, over the statement's result columns).
    QString inner;
    QStringList order;
    if (keyTies && m_sortColumn.isEmpty() && !key.isEmpty()) {
        QList<GridModel::SortTerm> terms;
        if (splitGridOrder(m_statement, inner, terms)) {
            if (std::none_of(terms.cbegin(), terms.cend(), [&](const GridModel::SortTerm &t) {
                    return t.column.compare(key, Qt::CaseInsensitive) == 0;
                })) {
                for (const GridModel::SortTerm &t : std::as_const(terms))
                    order << quotedName(t.column) + QStringLiteral(" COLLATE UNOCASE") +
                                 (t.descending ? QStringLiteral(" DESC") : QString());
            }
        } else {
            splitOwnOrder(m_statement, inner, order);
        }
        if (!order.isEmpty())
            order << QStringLiteral("+") + quotedName(key);
    }
    keyTies = !order.isEmpty();
    if (m_condition.sql.isEmpty() && m_sortColumn.isEmpty() && !keyTies) {
        if (values)
            *values = v;
        return m_statement;
    }
    // The statement's own result columns (the names the grid shows) are
    // what filter and sort name, so both apply to it as a whole.
    QString sql =
        QStringLiteral("SELECT * FROM (") + (keyTies ? inner : m_statement) + QLatin1Char(')');
    if (!m_condition.sql.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + m_condition.sql;
        v += m_condition.values;
    }
    if (keyTies)
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (!m_sortColumn.isEmpty()) {
        const QString direction =
            m_sortOrder.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("DESC")
                : QStringLiteral("ASC");
        sql += QStringLiteral(" ORDER BY ");
        if (sortsByLength())
            sql += QStringLiteral("length(") + quotedName(m_sortColumn) + QStringLiteral(") ") +
                   direction + QStringLiteral(", ");
        sql += quotedName(m_sortColumn) + QStringLiteral(" COLLATE UNOCASE ") + direction;
        // Equal values keep one order, the one a saved row is placed by.
        // The unary plus keeps the key term from steering the plan: as a
        // bare column the engine may walk an index in key order and fetch
        // every row from there, which doubles the time of the sort.
        if (!key.isEmpty() && key.compare(m_sortColumn, Qt::CaseInsensitive) != 0)
            sql += QStringLiteral(", +") + quotedName(key);
    }
    if (values)
        *values = v;
    return sql;
}

bool SqlRecordSet::setFilter(const QString &criteria, ErrPair &err)
{
    err.clear();
    const QString trimmed = criteria.trimmed();
    SqlCondition condition;
    if (!trimmed.isEmpty() && trimmed != QLatin1String("0")) {
        condition = FilterTranslator::translate(trimmed);
        if (!condition.isValid()) {
            err.lngErrNo = InvalidArguments;
            err.strErrDescr = condition.errorText;
            return false;
        }
    }
    const QString oldCriteria = m_criteria;
    const SqlCondition oldCondition = m_condition;
    m_criteria = trimmed == QLatin1String("0") ? QString() : trimmed;
    m_condition = condition;
    if (!m_open)
        return true;
    ErrPair e;
    if (!Requery(e)) {
        m_criteria = oldCriteria;
        m_condition = oldCondition;
        err.lngErrNo = e.strErrDescr.contains(QLatin1String("no such column"), Qt::CaseInsensitive)
                           ? ItemNotFound
                           : InvalidArguments;
        err.strErrDescr = e.strErrDescr;
        return false;
    }
    return true;
}

bool SqlRecordSet::Requery(ErrPair &err)
{
    err.clear();
    return loadRows(err);
}

bool SqlRecordSet::loadRows(ErrPair &err)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QVariantList values;
    const QString sql = statementFor(&values, false);
    // The engine's sort calls the collation for every comparison and
    // writes the rows through its sorter; the grid sorts the rows it read
    // with keys made once per row, in the same order: the statement's own
    // terms (rows equal in them as read), or the chosen column and then the
    // key, as currentStatement() orders.
    QString inner;
    QList<GridModel::SortTerm> terms;
    const bool ownOrder = splitGridOrder(m_statement, inner, terms);
    if (!ownOrder)
        inner = m_statement;
    if (!m_sortColumn.isEmpty()) {
        GridModel::SortTerm t;
        t.column = m_sortColumn;
        t.descending = m_sortOrder.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        t.byLength = sortsByLength();
        terms = {t};
        const QString key = keyColumn();
        if (!key.isEmpty() && key.compare(m_sortColumn, Qt::CaseInsensitive) != 0) {
            GridModel::SortTerm k;
            k.column = key;
            k.noCase = false;
            terms << k;
        }
    } else if (!ownOrder) {
        // An order the grid cannot sort by itself (an expression, another
        // collation): the engine sorts, with the key after the statement's
        // terms where they read the same over its result columns, so that
        // equal rows have one place there too.
        QString key;
        QVariantList keyedValues;
        const QString keyed = compiles(db, sql, &key) ? statementFor(&keyedValues, true, key) : sql;
        if (keyed != sql && compiles(db, keyed)) {
            if (!m_model->load(db, keyed, keyedValues, err))
                return false;
            m_keyBreaksTies = true;
            return true;
        }
        return loadAsEngineOrders(db, sql, values, err);
    }
    // The statement as the engine would run it must still compile (a name
    // it finds ambiguous in the ORDER BY stays the error it is).
    QString key;
    if (!compiles(db, sql, &key))
        return loadAsEngineOrders(db, sql, values, err);
    if (m_sortColumn.isEmpty() && !key.isEmpty() &&
        std::none_of(terms.cbegin(), terms.cend(), [&](const GridModel::SortTerm &t) {
            return t.column.compare(key, Qt::CaseInsensitive) == 0;
        })) {
        // Rows equal in the statement's own terms follow in key order, as
        // they do in the record set's sort: a saved row among equal ones
        // then has one place, and the grid need not be read again for it.
        GridModel::SortTerm k;
        k.column = key;
        k.noCase = false;
        terms << k;
    }
    QString unordered = inner;
    if (!m_condition.sql.isEmpty() || !m_sortColumn.isEmpty()) {
        unordered = QStringLiteral("SELECT * FROM (") + inner + QLatin1Char(')');
        if (!m_condition.sql.isEmpty())
            unordered += QStringLiteral(" WHERE ") + m_condition.sql;
    }
    switch (m_model->loadSorted(db, unordered, values, terms, err)) {
    case GridModel::SortedLoad::Done:
        m_keyBreaksTies = true;
        return true;
    case GridModel::SortedLoad::Failed:
        return false;
    case GridModel::SortedLoad::Refused:
        break;
    }
    // A column the grid cannot sort itself (a blob): the engine sorts, with
    // the key after the statement's terms, so that equal rows have one place
    // there too.
    if (m_sortColumn.isEmpty()) {
        QVariantList keyedValues;
        const QString keyed = statementFor(&keyedValues, true, key);
        if (keyed != sql && compiles(db, keyed)) {
            if (!m_model->load(db, keyed, keyedValues, err))
                return false;
            m_keyBreaksTies = true;
            return true;
        }
    }
    return loadAsEngineOrders(db, sql, values, err);
}

bool SqlRecordSet::loadAsEngineOrders(const QSqlDatabase &db, const QString &sql,
                                      const QVariantList &values, ErrPair &err)
{
    if (!m_model->load(db, sql, values, err))
        return false;
    // The statement's own ORDER BY leaves equal values in the engine's
    // order.
    m_keyBreaksTies = false;
    return true;
}

QString SqlRecordSet::rowStatement() const
{
    return QStringLiteral("SELECT * FROM (") + m_statement + QStringLiteral(") WHERE ") +
           quotedName(keyColumn()) + QStringLiteral(" = ?");
}

bool SqlRecordSet::appendRow(const QString &strID, ErrPair &err)
{
    err.clear();
    if (!m_open || m_model->columns().isEmpty())
        return false;
    CachedStatement q =
        StatementCache::prepare(QSqlDatabase::database(m_connection, false), rowStatement());
    if (!q.isPrepared())
        return failedToPrepare(q.query(), err);
    QVariantList values = m_values;
    values << strID;
    return m_model->appendRows(*q, values, err);
}

bool SqlRecordSet::refreshRow(const QString &strID, int row, ErrPair &err)
{
    err.clear();
    if (!m_open || m_model->columns().isEmpty() || m_model->id(row) != strID)
        return false;
    CachedStatement q =
        StatementCache::prepare(QSqlDatabase::database(m_connection, false), rowStatement());
    if (!q.isPrepared())
        return failedToPrepare(q.query(), err);
    QVariantList values = m_values;
    values << strID;
    return m_model->replaceRow(row, *q, values, err);
}

bool SqlRecordSet::sortsByLength() const
{
    return !m_sortColumn.isEmpty() && m_lengthColumns.contains(m_sortColumn, Qt::CaseInsensitive);
}

void SqlRecordSet::setSortOnly(const QString &column, const QString &order)
{
    m_sortColumn = order.isEmpty() ? QString() : column;
    m_sortOrder = order;
}

bool SqlRecordSet::setSort(const QString &column, const QString &order, ErrPair &err)
{
    setSortOnly(column, order);
    if (!m_open) {
        err.clear();
        return true;
    }
    return Requery(err);
}

QString SqlRecordSet::keyColumn() const
{
    return m_model->columns().value(0);
}

SqlRecordSet::Order SqlRecordSet::order() const
{
    Order o;
    const QStringList &columns = m_model->columns();
    if (!m_sortColumn.isEmpty()) {
        Level level;
        level.column = int(columns.indexOf(m_sortColumn));
        level.descending = m_sortOrder.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        level.collation = QStringLiteral("UNOCASE");
        o.kind = level.column < 0 ? Order::Unknown : Order::Sorted;
        level.columns = {level.column};
        if (sortsByLength() && level.column >= 0) {
            Level length = level;
            length.column = -1;
            length.expression =
                QStringLiteral("length(") + quotedName(m_sortColumn) + QLatin1Char(')');
            length.collation = QStringLiteral("BINARY");
            o.levels << length;
        }
        o.levels << level;
        o.keyBreaksTies = level.column != 0;
        return o;
    }
    if (!m_statement.contains(QLatin1String("ORDER"), Qt::CaseInsensitive))
        return o;
    // The statement's own order: result columns or expressions over them,
    // each with its collation and direction, nothing after the list (a
    // column number or a LIMIT is left to a re-query; so is an ORDER BY
    // only inside brackets, whose rows the engine may still give in it).
    o.kind = Order::Unknown;
    const qsizetype list = topLevelOrderList(m_statement);
    if (list < 0)
        return o;
    static const QRegularExpression term(
        QStringLiteral(
            R"re(^\s*(?:"([^"]+)"|\[([^\]]+)\]|(\w+))(?:\s+COLLATE\s+(\w+))?(?:\s+(ASC|DESC))?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression expressionTerm(
        QStringLiteral(R"re(^\s*(.*?)(?:\s+COLLATE\s+(\w+))?(?:\s+(ASC|DESC))?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression number(QStringLiteral(R"re(^\s*\d+\s*$)re"));
    for (const QString &text : orderTerms(m_statement, list, nullptr)) {
        Level level;
        QRegularExpressionMatch m = term.match(text);
        if (m.hasMatch()) {
            QString name;
            for (int g = 1; g <= 3 && name.isEmpty(); ++g)
                name = m.captured(g);
            for (int c = 0; c < columns.size(); ++c) {
                if (columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
                    level.column = c;
            }
            if (level.column < 0)
                return o;
            level.columns = {level.column};
            level.collation = m.captured(4);
            level.descending =
                m.captured(5).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        } else {
            // An expression: the engine computes it from the cells of the
            // columns it names. That holds only where the statement ran
            // keyed over the grid's own columns: an expression that reads a
            // column the grid does not show cannot be computed from a row.
            if (!m_keyBreaksTies)
                return o;
            m = expressionTerm.match(text);
            if (!m.hasMatch() || m.captured(1).isEmpty() || number.match(m.captured(1)).hasMatch())
                return o;
            level.expression = m.captured(1);
            for (int c = 0; c < columns.size(); ++c) {
                if (level.expression.contains(columns.at(c), Qt::CaseInsensitive))
                    level.columns << c;
            }
            level.collation = m.captured(2);
            level.descending =
                m.captured(3).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        }
        if (level.collation.isEmpty())
            level.collation = QStringLiteral("BINARY");
        o.levels << level;
    }
    if (o.levels.isEmpty())
        return o;
    o.kind = Order::Sorted;
    o.keyBreaksTies = m_keyBreaksTies;
    return o;
}

namespace {

// The comparing statement, or null where the engine cannot take it (a
// collation it does not know): the caller then falls back.
sqlite3_stmt *preparedOrNull(sqlite3 *h, const QByteArray &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK)
        return stmt;
    sqlite3_finalize(stmt);
    return nullptr;
}

// The comparing statement's answer (its parameters bound): -1, 0 or 1; 1
// where the engine gives none.
int comparedBy(sqlite3_stmt *stmt)
{
    int result = 1;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        result = sqlite3_column_int(stmt, 0);
    sqlite3_reset(stmt);
    return result;
}

// Binds a grid cell with the storage type and value it was read with (a
// blob's bytes are not kept: never bound). The rows must stay as they are
// until the next binding.
void bindCell(sqlite3_stmt *stmt, int i, const GridModel &m, int row, int column)
{
    const QByteArrayView v = m.cell(row, column);
    switch (m.cellType(row, column)) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(stmt, i, QByteArray::fromRawData(v.data(), v.size()).toLongLong());
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(stmt, i, m.fraction(row, column));
        break;
    case SQLITE_TEXT:
        // Never a null pointer: that would bind NULL for the empty text.
        sqlite3_bind_text(stmt, i, v.data() ? v.data() : "", int(v.size()), SQLITE_STATIC);
        break;
    default:
        sqlite3_bind_null(stmt, i);
        break;
    }
}

// Where the engine's ORDER BY puts a storage type: NULL, numbers, texts,
// blobs.
int typeRank(int type)
{
    switch (type) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return 1;
    case SQLITE_TEXT:
        return 2;
    default:
        return 3;
    }
}

// Compares cells of one column the way the engine's ORDER BY does: NULL
// first, then numbers by value, then texts by the collation (the empty
// text first among them), then blobs; each cell as the type it was read
// with, so that a column may mix them all. Two blobs cannot be compared
// (their bytes are not kept): `unknown` is set then.
class CellOrder
{
public:
    CellOrder(sqlite3 *h, const QString &collation)
    {
        if (collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0)
            m_texts = Texts::Bytes;
        else if (collation.compare(SqliteLayer::CollationName, Qt::CaseInsensitive) == 0)
            m_texts = Texts::NoCase;
        if (!h)
            return;
        const QByteArray sql = QByteArrayLiteral("SELECT CASE WHEN ?1 = ?2 COLLATE ") +
                               collation.toUtf8() +
                               QByteArrayLiteral(" THEN 0 WHEN ?1 < ?2 COLLATE ") +
                               collation.toUtf8() + QByteArrayLiteral(" THEN -1 ELSE 1 END");
        m_stmt = preparedOrNull(h, sql);
    }
    ~CellOrder() { sqlite3_finalize(m_stmt); }
    CellOrder(const CellOrder &) = delete;
    CellOrder &operator=(const CellOrder &) = delete;

    bool usable() const { return m_stmt != nullptr; }

    // Cell (ra, column) of ma against cell (rb, column) of mb.
    int compare(const GridModel &ma, int ra, const GridModel &mb, int rb, int column,
                bool &unknown) const
    {
        const int rankA = typeRank(ma.cellType(ra, column));
        const int rankB = typeRank(mb.cellType(rb, column));
        if (rankA != rankB)
            return rankA < rankB ? -1 : 1;
        if (rankA == 0)
            return 0;
        if (rankA == 3) {
            unknown = true;
            return 0;
        }
        // A sort placing thousands of rows compares hundreds of thousands
        // of cells: whole numbers, and texts in byte order or in the
        // program's own collation, are compared here as the engine would
        // (the same function for the collation), without a statement.
        const int typeA = ma.cellType(ra, column);
        const int typeB = mb.cellType(rb, column);
        if (typeA == SQLITE_INTEGER && typeB == SQLITE_INTEGER) {
            const qint64 a = wholeNumber(ma.cell(ra, column));
            const qint64 b = wholeNumber(mb.cell(rb, column));
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        if (rankA == 2 && m_texts != Texts::Engine) {
            const QByteArrayView a = ma.cell(ra, column);
            const QByteArrayView b = mb.cell(rb, column);
            const int c = m_texts == Texts::Bytes
                              ? bytesCompared(a, b)
                              : Jet::compareNoCaseUtf8(a.data() ? a.data() : "", int(a.size()),
                                                       b.data() ? b.data() : "", int(b.size()));
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        bindCell(m_stmt, 1, ma, ra, column);
        bindCell(m_stmt, 2, mb, rb, column);
        return comparedBy(m_stmt);
    }

private:
    enum class Texts { Engine, Bytes, NoCase };

    static qint64 wholeNumber(QByteArrayView v)
    {
        return QByteArray::fromRawData(v.data(), v.size()).toLongLong();
    }
    // The engine's BINARY collation: the bytes, then the shorter first.
    static int bytesCompared(QByteArrayView a, QByteArrayView b)
    {
        const qsizetype n = std::min(a.size(), b.size());
        const int c = n > 0 ? memcmp(a.data(), b.data(), size_t(n)) : 0;
        return c != 0 ? c : (a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0));
    }

    sqlite3_stmt *m_stmt = nullptr;
    Texts m_texts = Texts::Engine;
};

// Compares two rows by an ORDER BY expression over the grid's result
// columns the way the engine's ORDER BY does: the engine computes it from
// each row's cells (bound with their storage types) and compares the
// results with the collation. Refused (usable() false) when a column the
// expression reads holds blobs, whose bytes the grid does not keep.
class ExpressionOrder
{
public:
    ExpressionOrder(sqlite3 *h, const QStringList &names, const QList<int> &columns,
                    const std::function<quint8(int)> &kinds, const QString &expression,
                    const QString &collation)
        : m_columns(columns)
    {
        if (!h)
            return;
        QStringList a, b;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (kinds(columns.at(i)) & GridModel::KindBlob)
                return;
            const QString name = quotedName(names.at(columns.at(i)));
            a << QStringLiteral("?%1 AS ").arg(i + 1) + name;
            b << QStringLiteral("?%1 AS ").arg(i + 1 + columns.size()) + name;
        }
        auto value = [&](const QStringList &cells) {
            return QStringLiteral("(SELECT (") + expression + QStringLiteral(")") +
                   (cells.isEmpty() ? QString()
                                    : QStringLiteral(" FROM (SELECT ") +
                                          cells.join(QStringLiteral(", ")) + QLatin1Char(')')) +
                   QLatin1Char(')');
        };
        const QString c = QStringLiteral(" COLLATE ") + collation;
        const QString sql =
            QStringLiteral("SELECT CASE WHEN a IS NULL AND b IS NULL THEN 0 WHEN a IS NULL THEN -1 "
                           "WHEN b IS NULL THEN 1 WHEN a = b") +
            c + QStringLiteral(" THEN 0 WHEN a < b") + c +
            QStringLiteral(" THEN -1 ELSE 1 END FROM (SELECT ") + value(a) +
            QStringLiteral(" AS a, ") + value(b) + QStringLiteral(" AS b)");
        m_stmt = preparedOrNull(h, sql.toUtf8());
    }
    ~ExpressionOrder() { sqlite3_finalize(m_stmt); }
    ExpressionOrder(const ExpressionOrder &) = delete;
    ExpressionOrder &operator=(const ExpressionOrder &) = delete;

    bool usable() const { return m_stmt != nullptr; }

    int compare(const GridModel &ma, int ra, const GridModel &mb, int rb) const
    {
        const int n = int(m_columns.size());
        for (int i = 0; i < n; ++i) {
            const int c = m_columns.at(i);
            bindCell(m_stmt, i + 1, ma, ra, c);
            bindCell(m_stmt, i + 1 + n, mb, rb, c);
        }
        return comparedBy(m_stmt);
    }

private:
    QList<int> m_columns;
    sqlite3_stmt *m_stmt = nullptr;
};

// The place among `count` rows in the grid's order before which a row
// goes, by against(i), its order against row i (below 0: before it); -1
// where it equals a neighbour: the engine's choice among equal values is
// not ours to guess.
template <class Against> int placeAmong(int count, const Against &against)
{
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (against(mid) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    if ((lo > 0 && against(lo - 1) == 0) || (lo < count && against(lo) == 0))
        return -1;
    return lo;
}

} // namespace

// Compares two rows (of the grid or of fresh rows with its columns) in
// the order the grid's rows are in, level by level, the key last where it
// breaks ties: < 0 when the first comes first.
class SqlRecordSet::RowOrder
{
public:
    RowOrder(sqlite3 *h, const Order &o, const GridModel &grid, const GridModel &fresh)
        : m_order(o), m_key(h, QStringLiteral("BINARY"))
    {
        auto kinds = [&](int c) -> quint8 { return grid.columnKinds(c) | fresh.columnKinds(c); };
        m_usable = !o.keyBreaksTies || m_key.usable();
        for (const Level &level : o.levels) {
            if (level.expression.isEmpty()) {
                m_cells.push_back(std::make_unique<CellOrder>(h, level.collation));
                m_expressions.push_back(nullptr);
                m_usable = m_usable && m_cells.back()->usable();
            } else {
                m_cells.push_back(nullptr);
                m_expressions.push_back(std::make_unique<ExpressionOrder>(
                    h, grid.columns(), level.columns, kinds, level.expression, level.collation));
                m_usable = m_usable && m_expressions.back()->usable();
            }
        }
    }

    bool usable() const { return m_usable; }
    // Set once two cells could not be compared (two blobs).
    bool unknown() const { return m_unknown; }

    int operator()(const GridModel &ma, int ra, const GridModel &mb, int rb)
    {
        for (qsizetype i = 0; i < m_order.levels.size(); ++i) {
            const Level &level = m_order.levels.at(i);
            const size_t k = size_t(i);
            const int c = m_cells[k] ? m_cells[k]->compare(ma, ra, mb, rb, level.column, m_unknown)
                                     : m_expressions[k]->compare(ma, ra, mb, rb);
            if (c != 0)
                return level.descending ? -c : c;
        }
        return m_order.keyBreaksTies ? m_key.compare(ma, ra, mb, rb, 0, m_unknown) : 0;
    }

private:
    const Order &m_order;
    CellOrder m_key;
    std::vector<std::unique_ptr<CellOrder>> m_cells;
    std::vector<std::unique_ptr<ExpressionOrder>> m_expressions;
    bool m_usable = true;
    bool m_unknown = false;
};

QString SqlRecordSet::entryStatement(QVariantList &values) const
{
    QString sql = QStringLiteral("SELECT * FROM (") + m_statement + QStringLiteral(") WHERE ");
    values = m_values;
    if (!m_condition.sql.isEmpty()) {
        sql += QLatin1Char('(') + m_condition.sql + QStringLiteral(") AND ");
        values += m_condition.values;
    }
    values << QVariant();
    return sql + quotedName(keyColumn()) + QStringLiteral(" = ?");
}

bool SqlRecordSet::refreshEntry(const QString &strID, int &row, ErrPair &err)
{
    return putEntry(strID, row, false, err);
}

bool SqlRecordSet::placeNewEntry(const QString &strID, int &row, ErrPair &err)
{
    return putEntry(strID, row, true, err);
}

bool SqlRecordSet::putEntry(const QString &strID, int &row, bool isNew, ErrPair &err)
{
    err.clear();
    const int hint = row;
    row = -1;
    if (!m_open || m_model->columns().isEmpty())
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QVariantList values;
    // Kept prepared: every save of the grid reads its row with it.
    CachedStatement q = StatementCache::prepare(db, entryStatement(values));
    if (!q.isPrepared())
        return failedToPrepare(q.query(), err);
    values.last() = strID;
    GridModel one;
    if (!one.load(*q, values, err) || one.columns() != m_model->columns() || one.rowCount() > 1)
        return false;
    // The search reads every row's key: the row the caller knows first,
    // and none for a key the grid cannot hold.
    const int old = isNew ? -1
                    : hint >= 0 && hint < m_model->rowCount() && m_model->id(hint) == strID
                        ? hint
                        : m_model->rowOfId(strID);
    if (one.rowCount() == 0) {
        // It left the filter (or is gone).
        m_model->removeRowAt(old);
        return true;
    }
    const Order o = order();
    if (o.kind == Order::Unknown)
        return false;
    const bool stays =
        old >= 0 && std::all_of(o.levels.cbegin(), o.levels.cend(), [&](const Level &level) {
            return std::all_of(level.columns.cbegin(), level.columns.cend(),
                               [&](int c) { return one.sameCell(0, c, *m_model, old); });
        });
    if (stays) {
        // Where it was: nothing it is sorted by changed.
        row = old;
        return m_model->putRow(old, old, one);
    }
    if (o.kind == Order::None)
        return false;
    RowOrder compare(SqliteLayer::handle(db), o, *m_model, one);
    if (!compare.usable())
        return false;
    // Binary search over the other rows (the saved one left out).
    const int others = old >= 0 ? m_model->rowCount() - 1 : m_model->rowCount();
    auto at = [&](int i) { return old >= 0 && i >= old ? i + 1 : i; };
    auto against = [&](int i) { return compare(one, 0, *m_model, at(i)); };
    const int lo = placeAmong(others, against);
    // Nor is a place among cells the grid cannot compare ours to guess.
    if (lo < 0 || compare.unknown())
        return false;
    row = lo;
    return m_model->putRow(old, lo, one);
}

EntryRows::EntryRows() : rows(std::make_unique<GridModel>()) {}

EntryRows::~EntryRows() = default;

void SqlRecordSet::readEntryRow(const QString &strID, EntryRows &rows) const
{
    if (!rows.usable)
        return;
    rows.usable = false;
    if (!m_open || m_model->columns().isEmpty() || rows.at.contains(strID))
        return;
    QVariantList values;
    const QString sql = entryStatement(values);
    if (rows.at.isEmpty()) {
        rows.statement = sql;
        rows.values = values;
    } else if (sql != rows.statement || values != rows.values) {
        return;
    }
    CachedStatement q = StatementCache::prepare(QSqlDatabase::database(m_connection, false), sql);
    if (!q.isPrepared())
        return;
    values.last() = strID;
    GridModel &into = *rows.rows;
    const int before = into.rowCount();
    ErrPair err;
    const bool read =
        into.columns().isEmpty() ? into.load(*q, values, err) : into.appendRows(*q, values, err);
    if (!read || into.columns() != m_model->columns() || into.rowCount() > before + 1)
        return;
    rows.at.insert(strID, into.rowCount() > before ? before : -1);
    rows.usable = true;
}

EntryRefresh::EntryRefresh() = default;

EntryRefresh::~EntryRefresh() = default;

int EntryRefresh::newRowOf(int row) const
{
    if (row < 0)
        return -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].row == row)
            return int(i);
    }
    return -1;
}

bool SqlRecordSet::refreshEntries(const QStringList &ids, ErrPair &err, EntryRows *read,
                                  const QSet<QString> &gone)
{
    EntryRefresh plan;
    return planEntries(ids, err, read, gone, plan) && applyEntries(plan);
}

bool SqlRecordSet::applyEntries(const EntryRefresh &plan)
{
    return plan.planned && plan.fresh && m_model->rearrange(plan.rows, *plan.fresh);
}

bool SqlRecordSet::planEntries(const QStringList &ids, ErrPair &err, EntryRows *read,
                               const QSet<QString> &gone, EntryRefresh &plan)
{
    err.clear();
    plan.rows.clear();
    plan.own.reset();
    plan.fresh = nullptr;
    plan.planned = false;
    if (!m_open || m_model->columns().isEmpty())
        return false;
    // Each entry's row from one pass over the keys: a search per entry
    // would read all of them every time.
    const QHash<QString, int> rowOf = m_model->rowsOfIds(ids);
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QVariantList values;
    const QString sql = entryStatement(values);
    CachedStatement q = StatementCache::prepare(db, sql);
    if (!q.isPrepared())
        return failedToPrepare(q.query(), err);
    // The rows read in the run count where they were all read with the
    // grid's statement as it stands, only for entries of this refresh, and
    // never beside rows known to be gone.
    if (read && (!gone.isEmpty() || !read->usable || read->at.isEmpty() || read->statement != sql ||
                 read->values != values || read->rows->columns() != m_model->columns() ||
                 std::any_of(read->at.keyBegin(), read->at.keyEnd(),
                             [&](const QString &id) { return !rowOf.contains(id); })))
        read = nullptr;
    // The entries' rows as they read now, one after the other (an entry
    // that left the filter or is gone reads none), and the grid's row of
    // each; first those the run read.
    if (!read)
        plan.own = std::make_unique<GridModel>();
    GridModel &fresh = read ? *read->rows : *plan.own;
    std::vector<int> oldOf(size_t(fresh.rowCount()), -1);
    oldOf.reserve(size_t(rowOf.size()));
    std::vector<char> leaves(size_t(m_model->rowCount()), 0);
    for (auto it = rowOf.cbegin(); it != rowOf.cend(); ++it) {
        if (gone.contains(it.key())) {
            if (it.value() >= 0)
                leaves[size_t(it.value())] = 1;
            continue;
        }
        if (read) {
            const auto done = read->at.constFind(it.key());
            if (done != read->at.cend()) {
                if (*done >= 0)
                    oldOf[size_t(*done)] = it.value();
                else if (it.value() >= 0)
                    leaves[size_t(it.value())] = 1;
                continue;
            }
        }
        values.last() = it.key();
        const int before = fresh.rowCount();
        const bool read = fresh.columns().isEmpty() ? fresh.load(*q, values, err)
                                                    : fresh.appendRows(*q, values, err);
        if (!read || fresh.columns() != m_model->columns() || fresh.rowCount() > before + 1)
            return false;
        if (fresh.rowCount() > before)
            oldOf.push_back(it.value());
        else if (it.value() >= 0)
            leaves[size_t(it.value())] = 1;
    }
    const Order o = order();
    if (o.kind == Order::Unknown)
        return false;
    // A row whose sort cells read as before keeps its place with its new
    // cells; the others leave their places and are placed anew.
    std::vector<int> cellsOf(size_t(m_model->rowCount()), -1);
    std::vector<int> moving;
    for (int f = 0; f < fresh.rowCount(); ++f) {
        const int old = oldOf[size_t(f)];
        const bool stays =
            old >= 0 && std::all_of(o.levels.cbegin(), o.levels.cend(), [&](const Level &level) {
                return std::all_of(level.columns.cbegin(), level.columns.cend(),
                                   [&](int c) { return fresh.sameCell(f, c, *m_model, old); });
            });
        if (stays) {
            cellsOf[size_t(old)] = f;
        } else {
            if (old >= 0)
                leaves[size_t(old)] = 1;
            moving.push_back(f);
        }
    }
    if (!moving.empty() && o.kind == Order::None)
        return false;
    std::vector<int> kept;
    kept.reserve(size_t(m_model->rowCount()));
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (!leaves[size_t(r)])
            kept.push_back(r);
    }
    // Where each moving row goes among the rows that keep their places,
    // which are in the grid's order still: a binary search each, then the
    // moving rows in their own order among themselves.
    std::vector<int> placeOf(size_t(fresh.rowCount()), 0);
    if (!moving.empty()) {
        RowOrder compare(SqliteLayer::handle(db), o, *m_model, fresh);
        if (!compare.usable())
            return false;
        const int others = int(kept.size());
        for (const int f : moving) {
            auto against = [&](int i) { return compare(fresh, f, *m_model, kept[size_t(i)]); };
            const int lo = placeAmong(others, against);
            if (lo < 0)
                return false;
            placeOf[size_t(f)] = lo;
        }
        std::stable_sort(moving.begin(), moving.end(), [&](int a, int b) {
            if (placeOf[size_t(a)] != placeOf[size_t(b)])
                return placeOf[size_t(a)] < placeOf[size_t(b)];
            return compare(fresh, a, fresh, b) < 0;
        });
        for (size_t i = 1; i < moving.size(); ++i) {
            if (placeOf[size_t(moving[i - 1])] == placeOf[size_t(moving[i])] &&
                compare(fresh, moving[i - 1], fresh, moving[i]) >= 0)
                return false;
        }
        if (compare.unknown())
            return false;
    }
    // The new order: the rows that keep their places, with the moving ones
    // merged in.
    std::vector<GridModel::Placed> &rows = plan.rows;
    rows.reserve(kept.size() + moving.size());
    size_t next = 0;
    for (size_t i = 0; i <= kept.size(); ++i) {
        while (next < moving.size() && size_t(placeOf[size_t(moving[next])]) == i) {
            const int f = moving[next++];
            rows.push_back({oldOf[size_t(f)], f});
        }
        if (i < kept.size())
            rows.push_back({kept[i], cellsOf[size_t(kept[i])]});
    }
    plan.fresh = &fresh;
    plan.planned = true;
    return true;
}
