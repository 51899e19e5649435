/*
 * Reads and changes the tree's rows with SQL whose names and prefixes are bound as values. Reads
 * of nodes go through select(), which lets the node's name choose the database, while the values
 * of automatic groups come straight from the main catalogue. Copying, deleting and renaming run
 * their statements inside inTransaction(), which rolls back on the first failure. nodeCondition()
 * and beginsWith() define which rows belong to a node, and the order of the values they expect
 * must match their placeholders. Failures are logged and handed back in the ErrPair together with
 * a false result.
 */
#include "tree/treenodestore.h"

#include "common/cdlistsql.h"
#include "common/treenodes.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/sqlitelayer.h"

#include <QSqlError>
#include <QSqlQuery>

namespace TreeNodeStore {

namespace {

const QString Module = QStringLiteral("ctl_TreeView");
const QString Kind = QStringLiteral("Function");
// Reported by nodeFilter() when its query runs but finds no row.
constexpr qint32 NoCurrentRecord = 3021;

// Starts with a space so that it can be put directly after an operand or a sort column. Every name
// comparison and sort by name needs it, or "Rock" and "ROCK" would be two nodes.
QString noCase()
{
    return QStringLiteral(" COLLATE ") + SqliteLayer::CollationName;
}

// A text as a bound value: an empty text stays text, never NULL.
QVariant text(const QString &s)
{
    // A null QString would bind as NULL, and a comparison with NULL matches no row.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Adds module, kind and procedure to the description before logging, so the log and the caller get
// the same text.
void fail(ErrPair &err, qint32 number, const QString &description, const QString &procedure)
{
    err.lngErrNo = number;
    err.strErrDescr = Krondel::errorText(description, Module, Kind, procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

// A failure of ExecuteFilterSQLOnDB, whose pair carries its own suffix,
// raised again as this procedure's.
void raise(ErrPair &err, const ErrPair &inner, const QString &procedure)
{
    fail(err, inner.lngErrNo, inner.strErrDescr, procedure);
}

// The counterpart of fail() for errors of the SQL driver, whose number and text DbError::fill puts
// into the pair.
void failSql(ErrPair &err, const QSqlError &error, const QString &procedure)
{
    DbError::fill(err, error, Module, Kind, procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

// Runs a query on the database that nodeName routes to. The error is collected in a pair of its
// own, so err is touched on failure only; it is not cleared on success, and callers go by the
// result.
bool select(const QString &nodeName, const QString &sql, const QVariantList &values,
            QSqlQuery &rows, ErrPair &err, const QString &procedure)
{
    ErrPair inner;
    if (ExecuteFilterSQLOnDB(nodeName, sql, true, rows, inner, values))
        return true;
    raise(err, inner, procedure);
    return false;
}

// The condition "NodeName begins with prefix", every character literal,
// letter case ignored; two values.
QString beginsWith()
{
    // Compares a cut of the name instead of using LIKE, where "%" and "_" in a node's name would
    // act as wildcards. With the prefix "Rock." the first five characters of "ROCK.Live" are
    // compared and match. The prefix has to be bound twice.
    return QStringLiteral("substr(NodeName, 1, length(?)) = ?") + noCase();
}

// The rows of a node (and below it); values appended to `values`.
QString nodeCondition(const QString &name, bool isFolder, QVariantList &values)
{
    // The condition holds an OR without brackets around it, so a caller may follow it with ORDER
    // BY but must not join an AND to it. The values are the name and, for a folder, the prefix
    // twice.
    QString where = QStringLiteral("NodeName = ?") + noCase();
    values << text(name);
    if (isFolder) {
        where += QStringLiteral(" OR ") + beginsWith();
        // The dot keeps neighbours out: "Rock." is the start of "Rock.Live" but not of "Rock2".
        const QString prefix = name + QLatin1Char('.');
        values << prefix << prefix;
    }
    return where;
}

// Binds the values by position, in list order. On false the reason is in q.lastError(), which the
// caller must take before it uses the query again.
bool exec(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

// Expects the columns NodeName, NodeFilter, NodeIcon and NodeFilterInXML in this order. All but
// the name stay QVariants, so a copied row keeps its NULLs.
QList<Row> readRows(QSqlQuery &q)
{
    QList<Row> rows;
    while (q.next())
        rows << Row{q.value(0).toString(), q.value(1), q.value(2), q.value(3)};
    return rows;
}

// Finds the rows one level below parent: the name begins with the prefix, and what follows holds
// no further dot. For parent "A", "A.B" leaves "B" and is taken, while "A.B.C" leaves "B.C" and is
// not. The prefix is bound three times, twice for beginsWith() and once for the cut. kindCondition
// and order become part of the SQL text and must bring no placeholders.
bool children(const QString &parent, const QString &kindCondition, const QString &order,
              QList<Row> &rows, ErrPair &err, const QString &procedure)
{
    rows.clear();
    const QString prefix = parent + QLatin1Char('.');
    const QString sql =
        QStringLiteral("SELECT NodeName, NodeFilter, NodeIcon, NodeFilterInXML FROM tblTreeMedien "
                       "WHERE ") +
        beginsWith() + QStringLiteral(" AND instr(substr(NodeName, length(?) + 1), '.') = 0 AND ") +
        kindCondition + QStringLiteral(" ORDER BY ") + order;
    QSqlQuery q;
    if (!select(parent, sql, {prefix, prefix, prefix}, q, err, procedure))
        return false;
    rows = readRows(q);
    return true;
}

} // namespace

// Maps each UTF-16 unit by itself instead of calling QString::toUpper, which may lengthen the
// text: "Straße" becomes "STRAßE", six characters before and after.
QString upperKey(const QString &name)
{
    QString key = name;
    for (QChar &c : key) {
        // One letter for one: characters whose upper case is longer (ß, ŉ)
        // or lies outside the basic plane stay as they are.
        if (!c.isSurrogate())
            c = c.toUpper();
    }
    return key;
}

bool nodeFilter(const QString &name, QString &filter, ErrPair &err, const QString &procedure)
{
    filter.clear();
    QSqlQuery q;
    if (!select(name,
                QStringLiteral("SELECT NodeFilter FROM tblTreeMedien WHERE NodeName = ?") +
                    noCase(),
                {text(name)}, q, err, procedure))
        return false;
    // The query itself succeeded, so a missing row has to be turned into an error here.
    if (!q.next()) {
        fail(err, NoCurrentRecord,
             QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
             procedure);
        return false;
    }
    filter = q.value(0).toString();
    return true;
}

// Unlike nodeFilter(), a name without a row is a success here; rowFound tells it apart from a row
// whose XML is empty or NULL.
bool nodeFilterXml(const QString &name, QString &xml, bool &rowFound, ErrPair &err,
                   const QString &procedure)
{
    xml.clear();
    rowFound = false;
    QSqlQuery q;
    if (!select(name,
                QStringLiteral("SELECT NodeFilterInXML FROM tblTreeMedien WHERE NodeName = ?") +
                    noCase(),
                {text(name)}, q, err, procedure))
        return false;
    if (q.next()) {
        rowFound = true;
        xml = q.value(0).toString();
    }
    return true;
}

bool childFolders(const QString &parent, QList<Row> &rows, ErrPair &err, const QString &procedure)
{
    return children(parent, QStringLiteral("NodeFilter = 'USER_FOLDER'") + noCase(),
                    QStringLiteral("NodeName") + noCase(), rows, err, procedure);
}

// A NULL filter needs no test of its own: "<>" gives NULL for it, and WHERE drops such a row. The
// table order is the order of the rowid.
bool childFilters(const QString &parent, bool keepTableOrder, QList<Row> &rows, ErrPair &err,
                  const QString &procedure)
{
    return children(parent,
                    QStringLiteral("NodeFilter <> 'USER_FOLDER'") + noCase() +
                        QStringLiteral(" AND (NodeIcon LIKE 'UserFilter%' OR NodeIcon LIKE "
                                       "'AutoFilter%')"),
                    keepTableOrder ? QStringLiteral("rowid")
                                   : QStringLiteral("NodeName") + noCase(),
                    rows, err, procedure);
}

// Builds one of two statements, depending on whether a count table is given. Table and column
// names cannot be bound, so they go into the text as they are and have to be valid SQL names.
QString autoFilterStatement(const AutoFilterSource &s)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(s.valueColumn, s.lookupTable);
    if (!s.countTable.isEmpty()) {
        // With counts of 9, 7, 7 and 3 and a limit of 2, OFFSET 1 finds 7, and three IDs pass.
        // With a limit of 5, OFFSET 4 finds nothing, COALESCE gives 0, and all four pass. A limit
        // of 0 or less selects no rows at all.
        const QString counted =
            QStringLiteral("SELECT %1 AS LinkID, COUNT(*) AS Cnt FROM %2 WHERE %1 IS NOT NULL "
                           "GROUP BY %1")
                .arg(s.linkColumn, s.countTable);
        // The IDs used at least as often as the limit-th most used one: the
        // most used ones with their ties, found without numbering every
        // group (a catalogue of 300,000 songs has some 25,000 artists).
        // Fewer groups than the limit keep every group.
        if (s.limit <= 0)
            sql += QStringLiteral(" WHERE 0");
        else
            sql += QStringLiteral(" WHERE ID IN (WITH Counted AS (%1) SELECT LinkID FROM Counted "
                                  "WHERE Cnt >= COALESCE((SELECT Cnt FROM Counted ORDER BY Cnt "
                                  "DESC LIMIT 1 OFFSET %2), 0))")
                       .arg(counted, QString::number(s.limit - 1));
        if (!s.noOrder)
            sql += QStringLiteral(" ORDER BY ") + s.valueColumn + noCase();
        return sql;
    }
    if (s.noOrder) {
        // The order in which the rows were stored.
        sql += QStringLiteral(" ORDER BY ID");
    } else {
        const QString order = ModifyCDNrOrderClause(s.valueColumn);
        sql += QStringLiteral(" ORDER BY ") + order;
        // The collation is added only when the clause came back unchanged. A rewritten clause may
        // have several terms, and a COLLATE at its end would apply to the last of them alone.
        if (order == s.valueColumn)
            sql += noCase();
    }
    return sql;
}

bool autoFilterValues(const AutoFilterSource &source, QList<QVariant> &values, ErrPair &err,
                      const QString &procedure)
{
    values.clear();
    QSqlQuery q(connectionFor(DB_MAIN));
    // The rows are read once from first to last, so the driver need not keep those already passed.
    q.setForwardOnly(true);
    if (!q.exec(autoFilterStatement(source))) {
        failSql(err, q.lastError(), procedure);
        return false;
    }
    while (q.next())
        values << q.value(0);
    return true;
}

// A name without rows gives an empty list and true; false means that the query failed.
bool nodeRows(const QString &name, bool isFolder, QList<Row> &rows, ErrPair &err,
              const QString &procedure)
{
    rows.clear();
    QVariantList values;
    const QString where = nodeCondition(name, isFolder, values);
    QSqlQuery q;
    if (!select(name,
                QStringLiteral("SELECT NodeName, NodeFilter, NodeIcon, NodeFilterInXML FROM "
                               "tblTreeMedien WHERE ") +
                    where + QStringLiteral(" ORDER BY NodeName") + noCase(),
                values, q, err, procedure))
        return false;
    rows = readRows(q);
    return true;
}

// With source and base "Root.Rock" and target "New.Rock", the row "Root.Rock.Live" loses its first
// nine characters and becomes "New.Rock.Live". The dot comes from the row's own name, so base must
// not include it.
QString movedName(const QString &rowName, const QString &source, const QString &base,
                  const QString &target)
{
    if (rowName.compare(source, Qt::CaseInsensitive) == 0)
        return target;
    return target + rowName.mid(base.length());
}

namespace {

// Runs work inside one transaction of db; rolls back on failure.
template <typename Work>
bool inTransaction(QSqlDatabase db, ErrPair &err, const QString &procedure, Work work)
{
    if (!db.isOpen()) {
        fail(err, DbError::ClosedObject,
             QStringLiteral("Operation is not allowed when the object is closed."), procedure);
        return false;
    }
    if (QSqlError begun; !SqliteLayer::beginWrite(db, begun)) {
        failSql(err, begun, procedure);
        return false;
    }
    QSqlError error;
    // The work has to put its error into the argument before it returns false. The rollback comes
    // next and could replace the error held by the connection.
    if (!work(error)) {
        db.rollback();
        failSql(err, error, procedure);
        return false;
    }
    if (!db.commit()) {
        // Taken before the rollback for the same reason. The rollback is needed because a failed
        // commit can leave the transaction open, and the connection's next one could not begin.
        const QSqlError commitError = db.lastError();
        db.rollback();
        failSql(err, commitError, procedure);
        return false;
    }
    return true;
}

// The name under which copyRows() attaches the database that a node is moved out of.
const QString SourceSchema = QStringLiteral("tvsource");

} // namespace

// Copies the rows in one of two ways. Normally they are read through nodeRows() before the
// transaction; a move across databases attaches the source to the target's connection and reads,
// inserts and deletes within one transaction.
bool copyRows(const QString &source, const QString &base, const QString &target, bool isFolder,
              bool deleteSource, ErrPair &err, const QString &procedure)
{
    const qint16 from = TreeNodeDatabase(source);
    const qint16 to = TreeNodeDatabase(target);
    QSqlDatabase db = connectionFor(to);
    const bool attach = deleteSource && from != to;

    // The whole sorted set is read before the first insert, so a copy that
    // lies below its source never reads its own rows back.
    QList<Row> rows;
    if (!attach && !nodeRows(source, isFolder, rows, err, procedure))
        return false;

    if (attach) {
        // Attached before the transaction begins and detached after it has ended, so that the
        // transaction covers both databases. The file name is bound, which spares quoting it.
        QSqlQuery a(db);
        if (!exec(a, QStringLiteral("ATTACH DATABASE ? AS ") + SourceSchema,
                  {connectionFor(from).databaseName()})) {
            failSql(err, a.lastError(), procedure);
            return false;
        }
    }
    const bool ok = inTransaction(db, err, procedure, [&](QSqlError &error) {
        QSqlQuery q(db);
        if (attach) {
            QVariantList values;
            const QString where = nodeCondition(source, isFolder, values);
            if (!exec(q,
                      QStringLiteral("SELECT NodeName, NodeFilter, NodeIcon, NodeFilterInXML FROM "
                                     "%1.tblTreeMedien WHERE ")
                              .arg(SourceSchema) +
                          where + QStringLiteral(" ORDER BY NodeName") + noCase(),
                      values)) {
                error = q.lastError();
                return false;
            }
            // Read inside the transaction, so the rows deleted below are the ones copied here.
            rows = readRows(q);
        }
        for (const Row &row : rows) {
            // Both databases hold a table of this name; the prefix "main." names the one of the
            // target.
            if (!exec(q,
                      QStringLiteral("INSERT INTO main.tblTreeMedien (NodeName, NodeFilter, "
                                     "NodeIcon, NodeFilterInXML) VALUES (?, ?, ?, ?)"),
                      {movedName(row.name, source, base, target), row.filter, row.icon, row.xml})) {
                error = q.lastError();
                return false;
            }
        }
        // The source rows go only after every insert has succeeded. An error in either step undoes
        // both.
        if (attach) {
            QVariantList values;
            const QString where = nodeCondition(source, isFolder, values);
            if (!exec(q,
                      QStringLiteral("DELETE FROM %1.tblTreeMedien WHERE ").arg(SourceSchema) +
                          where,
                      values)) {
                error = q.lastError();
                return false;
            }
        }
        return true;
    });
    // Detached after success and failure alike, since a schema name still in use would make the
    // next move's ATTACH fail.
    if (attach) {
        QSqlQuery d(db);
        d.exec(QStringLiteral("DETACH DATABASE ") + SourceSchema);
    }
    return ok;
}

// Deleting a name that has no rows counts as a success.
bool deleteRows(const QString &name, bool isFolder, ErrPair &err, const QString &procedure)
{
    QSqlDatabase db = connectionFor(TreeNodeDatabase(name));
    return inTransaction(db, err, procedure, [&](QSqlError &error) {
        QVariantList values;
        const QString where = nodeCondition(name, isFolder, values);
        QSqlQuery q(db);
        if (!exec(q, QStringLiteral("DELETE FROM tblTreeMedien WHERE ") + where, values)) {
            error = q.lastError();
            return false;
        }
        return true;
    });
}

// Renames in two steps, the node's own row and then the rows below it, which are still found by
// the old prefix. Both steps share the transaction, so a failure in the second restores the first.
bool renameRows(const QString &oldName, const QString &newName, bool isFolder, ErrPair &err,
                const QString &procedure)
{
    QSqlDatabase db = connectionFor(TreeNodeDatabase(oldName));
    return inTransaction(db, err, procedure, [&](QSqlError &error) {
        QSqlQuery q(db);
        if (!exec(q,
                  QStringLiteral("UPDATE tblTreeMedien SET NodeName = ? WHERE NodeName = ?") +
                      noCase(),
                  {text(newName), text(oldName)})) {
            error = q.lastError();
            return false;
        }
        if (isFolder) {
            // The rest of each name after the old name, counted by the
            // engine in the same characters as its substr.
            const QString prefix = oldName + QLatin1Char('.');
            // Renaming "A.B" to "A.C" turns "A.B.X" into "A.C" followed by the name from its
            // fourth character on, ".X". The length is that of the old name without the dot, so
            // the dot is kept; the condition then takes the prefix with the dot twice.
            if (!exec(q,
                      QStringLiteral("UPDATE tblTreeMedien SET NodeName = ? || substr(NodeName, "
                                     "length(?) + 1) WHERE ") +
                          beginsWith(),
                      {text(newName), text(oldName), prefix, prefix})) {
                error = q.lastError();
                return false;
            }
        }
        return true;
    });
}

} // namespace TreeNodeStore
