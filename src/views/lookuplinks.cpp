/*
 * Keeps an entry's many-valued field in step with its link table and turns typed texts into keys
 * of a lookup table. A save goes through writeLinks, which has resolveValue supply a key for each
 * value that has only a text; that in turn asks findValue first and inserts a row only when
 * nothing matches. The resulting set of keys is then compared with the one the caller loaded, and
 * just the difference is written. Table and column names are put into the SQL text, since SQLite
 * binds values only.
 */
#include "views/lookuplinks.h"

#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "db/statementcache.h"
#include "views/storesupport.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using StoreSupport::mainDb;

bool fail(ErrPair &err, const QSqlError &e, const char *procedure)
{
    return StoreSupport::fail(err, e, QStringLiteral("LookupLinks"), procedure);
}

QString name(const char *n)
{
    return QString::fromUtf8(n);
}

} // namespace

namespace LookupLinks {

// The inner join leaves out links whose lookup row is gone. ids is assigned only once the query
// has run, so a failed query leaves the caller's list as it was.
bool readLinks(const LinkTable &def, const QString &entryID, QStringList &ids, ErrPair &err)
{
    err.clear();
    CachedStatement st = StatementCache::prepare(
        mainDb(),
        QStringLiteral("SELECT DISTINCT l.%1 FROM %2 l INNER JOIN %3 v ON v.ID = l.%1 "
                       "WHERE l.%4 = ? ORDER BY v.%5 COLLATE %6")
            .arg(name(def.linkColumn), name(def.linkTable), name(def.valueTable),
                 name(def.entryColumn), name(def.valueColumn), SqliteLayer::CollationName));
    QSqlQuery &q = *st;
    q.addBindValue(entryID.toLongLong());
    if (!q.exec())
        return fail(err, q.lastError(), "readLinks");
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    ids = out;
    return true;
}

// An empty result means either no match or a failed query; only err tells them apart. Where
// several rows match, the lowest ID wins, so repeated calls agree.
QString findValue(const QString &table, const QString &column, const QString &text, ErrPair &err)
{
    err.clear();
    CachedStatement st = StatementCache::prepare(
        mainDb(), QStringLiteral("SELECT ID FROM %1 WHERE %2 = ? COLLATE %3 ORDER BY ID LIMIT 1")
                      .arg(table, column, SqliteLayer::CollationName));
    QSqlQuery &q = *st;
    q.addBindValue(text);
    if (!q.exec()) {
        fail(err, q.lastError(), "findValue");
        return QString();
    }
    return q.next() ? q.value(0).toString() : QString();
}

bool resolveValue(const QString &table, const QString &column, const QString &text, QString &id,
                  bool &inserted, ErrPair &err)
{
    inserted = false;
    id = findValue(table, column, text, err);
    // Must come before the insert: after a failed search id is empty too, and a value that already
    // exists could be added twice.
    if (err.isSet())
        return false;
    if (!id.isEmpty())
        return true;
    CachedStatement st = StatementCache::prepare(
        mainDb(), QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column));
    QSqlQuery &q = *st;
    q.addBindValue(text);
    if (!q.exec())
        return fail(err, q.lastError(), "resolveValue");
    id = q.lastInsertId().toString();
    inserted = true;
    return true;
}

// With before 3 and 5, and values holding 5 and a new text that gets key 9, link 3 is deleted, 9
// inserted and 5 left alone. A failure midway leaves the earlier writes in place, for the caller's
// transaction to undo.
bool writeLinks(const LinkTable &def, const QString &entryID, const QStringList &before,
                QList<LinkValue> &values, bool &inserted, ErrPair &err)
{
    err.clear();
    inserted = false;
    QSet<QString> after;
    for (LinkValue &v : values) {
        if (v.id.isEmpty()) {
            const QString text = v.text.trimmed();
            // A blank typed value gets no key and no link, but stays in the list with its id
            // empty.
            if (text.isEmpty())
                continue;
            bool added = false;
            if (!resolveValue(name(def.valueTable), name(def.valueColumn), text, v.id, added, err))
                return false;
            inserted = inserted || added;
        }
        // A set, so a text typed twice makes one link: the second finds the row the first one
        // added.
        after.insert(v.id);
    }
    // The comparison is with the list the caller loaded, not with what the link table holds now.
    const QSet<QString> old(before.cbegin(), before.cend());
    const qint64 entry = entryID.toLongLong();
    // Most saves leave the links as they were: prepare only what runs.
    QStringList gone;
    for (const QString &id : old) {
        if (!after.contains(id))
            gone << id;
    }
    if (!gone.isEmpty()) {
        CachedStatement del = StatementCache::prepare(
            mainDb(), QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                          .arg(name(def.linkTable), name(def.entryColumn), name(def.linkColumn)));
        for (const QString &id : std::as_const(gone)) {
            del->addBindValue(entry);
            del->addBindValue(id.toLongLong());
            if (!del->exec())
                return fail(err, del->lastError(), "writeLinks");
        }
    }
    QStringList added;
    for (const QString &id : std::as_const(after)) {
        if (!old.contains(id))
            added << id;
    }
    if (!added.isEmpty()) {
        CachedStatement ins = StatementCache::prepare(
            mainDb(), QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                          .arg(name(def.linkTable), name(def.entryColumn), name(def.linkColumn)));
        for (const QString &id : std::as_const(added)) {
            ins->addBindValue(entry);
            ins->addBindValue(id.toLongLong());
            if (!ins->exec())
                return fail(err, ins->lastError(), "writeLinks");
        }
    }
    return true;
}

} // namespace LookupLinks
