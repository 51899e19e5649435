#include "db/legacy/oldcataloguecleanup.h"

#include "db/dberror.h"
#include "db/legacy/legacyschema.h"
#include "db/legacy/legacytext.h"
#include "platform/services.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace OldCatalogueCleanup {

namespace {

// Runs statements of one operation; the first failure is kept with the
// operation's module suffix.
class Runner
{
public:
    Runner(QSqlDatabase &db, const QString &procedure) : m_db(db), m_procedure(procedure) {}

    bool ok() const { return !m_err.isSet(); }

    bool exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(m_db);
        return run(q, sql, values);
    }

    // The rows of a statement, all columns, read before anything changes.
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {})
    {
        QList<QVariantList> out;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!run(q, sql, values))
            return out;
        const int columns = q.record().count();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }

    void fail(qint32 number, const QString &description)
    {
        if (ok())
            failWith(m_err, number, description, m_procedure);
    }

    bool finish(ErrPair &err)
    {
        if (ok())
            return true;
        err = m_err;
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }

private:
    bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
    {
        if (!ok())
            return false;
        bool done = q.prepare(sql);
        if (done) {
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            done = q.exec();
        }
        if (!done)
            fail(DbError::fromSqlError(q.lastError()), q.lastError().databaseText());
        return done;
    }

    QSqlDatabase &m_db;
    QString m_procedure;
    ErrPair m_err;
};

QString unknownName(const QString &table, const QString &column = QString())
{
    return QStringLiteral("The catalogue names an unknown table or column: ") + table +
           (column.isEmpty() ? QString() : QLatin1Char('.') + column);
}

// A place that holds keys of a lookup list: a column of an entry table, or
// the key column of a link table (whose rows are deleted, not emptied).
struct Site
{
    QString table;
    QString column;
    bool link = false;
};

struct CatalogueRow
{
    QString list;   // RealTableName
    QString value;  // OrderColName
    QString column; // LinkColName
    QString link;   // mTableName ("" for a single-valued field)
};

// The rows of a lookup catalogue; its table must exist.
QList<CatalogueRow> catalogueRows(Runner &run, LegacySchema &schema, const QString &catalogue,
                                  bool withLinkTable)
{
    QList<CatalogueRow> out;
    if (!schema.hasTable(catalogue)) {
        run.fail(DbError::TableNotFound, unknownName(catalogue));
        return out;
    }
    const bool hasLink = withLinkTable && schema.hasColumn(catalogue, QStringLiteral("mTableName"));
    const QString sql =
        QStringLiteral("SELECT RealTableName, OrderColName, LinkColName%1 FROM %2 ORDER BY rowid")
            .arg(hasLink ? QStringLiteral(", mTableName") : QString(), sqlName(catalogue));
    for (const QVariantList &r : run.rows(sql)) {
        out << CatalogueRow{r.at(0).toString(), r.at(1).toString(), r.at(2).toString(),
                            hasLink ? r.at(3).toString() : QString()};
    }
    return out;
}

// The column of a lookup list whose values the entries hold. The audio
// genres of version 1 are referred to by their genre code (the number of the
// tag genre), not by the row's ID.
QString referenceKey(LegacySchema &schema, const QString &list)
{
    const QString code = QStringLiteral("GenreCode");
    if (list.compare(QStringLiteral("tblAudioGenre"), Qt::CaseInsensitive) == 0 &&
        schema.hasColumn(list, code))
        return code;
    return QStringLiteral("ID");
}

} // namespace

bool CleanupmTable(QSqlDatabase &db, ErrPair &err)
{
    Runner run(db, QStringLiteral("CleanupmTable"));
    LegacySchema schema(db);
    QList<QPair<QString, QString>> links; // link table, its key column
    for (const CatalogueRow &r :
         catalogueRows(run, schema, QStringLiteral("qryVideoAuswahldaten"), true)) {
        if (r.link.isEmpty())
            continue;
        // The film's column that files its rows in this link table.
        const QString filed = QString(r.column).replace(QStringLiteral("ID"), QStringLiteral("m"));
        if (!schema.hasColumn(r.link, QStringLiteral("IDVideo")) ||
            !schema.hasColumn(r.link, r.column)) {
            run.fail(DbError::TableNotFound, unknownName(r.link, r.column));
            break;
        }
        if (!schema.hasColumn(QStringLiteral("tblVideoMain"), filed)) {
            run.fail(DbError::MissingParameter, unknownName(QStringLiteral("tblVideoMain"), filed));
            break;
        }
        links << qMakePair(r.link, r.column);
        // Films without a key in that column do not make every row an orphan.
        run.exec(QStringLiteral("DELETE FROM %1 WHERE IDVideo NOT IN (SELECT %2 FROM tblVideoMain "
                                "WHERE %2 IS NOT NULL)")
                     .arg(sqlName(r.link), sqlName(filed)));
        Services::events().processEvents();
    }
    std::sort(links.begin(), links.end());
    for (const auto &[table, column] : links) {
        // Of each repeated pair the first row stays.
        run.exec(QStringLiteral("DELETE FROM %1 WHERE IDVideo IS NOT NULL AND %2 IS NOT NULL AND "
                                "rowid NOT IN (SELECT MIN(rowid) FROM %1 WHERE IDVideo IS NOT "
                                "NULL AND %2 IS NOT NULL GROUP BY IDVideo, %2)")
                     .arg(sqlName(table), sqlName(column)));
        Services::events().processEvents();
    }
    return run.finish(err);
}

bool TrimSpaces(QSqlDatabase &db, const QString &strModul, ErrPair &err)
{
    Runner run(db, QStringLiteral("TrimSpaces"));
    LegacySchema schema(db);
    const bool video = strModul == QLatin1String("Video");
    const QList<CatalogueRow> lists = catalogueRows(
        run, schema, QStringLiteral("qry") + strModul + QStringLiteral("Auswahldaten"), video);

    // Every place that refers to a list, from both catalogues: a list such
    // as the years serves audio and video entries alike.
    QList<QPair<QString, Site>> sites; // list name, site
    for (const bool audioCatalogue : {true, false}) {
        const QString catalogue = audioCatalogue ? QStringLiteral("qryAudioAuswahldaten")
                                                 : QStringLiteral("qryVideoAuswahldaten");
        if (!schema.hasTable(catalogue))
            continue;
        const QString entries =
            audioCatalogue ? QStringLiteral("tblAudioMain") : QStringLiteral("tblVideoMain");
        for (const CatalogueRow &r : catalogueRows(run, schema, catalogue, !audioCatalogue)) {
            const Site site =
                r.link.isEmpty() ? Site{entries, r.column, false} : Site{r.link, r.column, true};
            if (!schema.hasColumn(site.table, site.column) ||
                (site.link && !schema.hasColumn(site.table, QStringLiteral("IDVideo")))) {
                run.fail(DbError::MissingParameter, unknownName(site.table, site.column));
                break;
            }
            sites << qMakePair(r.list, site);
        }
    }

    for (const CatalogueRow &list : lists) {
        if (!run.ok())
            break;
        if (!schema.hasColumn(list.list, QStringLiteral("ID")) ||
            !schema.hasColumn(list.list, list.value)) {
            run.fail(DbError::TableNotFound, unknownName(list.list, list.value));
            break;
        }
        QList<Site> refs;
        for (const auto &[name, site] : sites) {
            if (name.compare(list.list, Qt::CaseInsensitive) == 0)
                refs << site;
        }
        const QString table = sqlName(list.list);
        const QString value = sqlName(list.value);
        // What the entries hold: the row's ID, except for the audio genres,
        // whose entries hold the genre code.
        const QString key = sqlName(referenceKey(schema, list.list));
        const QList<QVariantList> padded =
            run.rows(QStringLiteral("SELECT ID, %3, %1 FROM %2 WHERE %1 LIKE ' %' OR %1 LIKE '% ' "
                                    "ORDER BY rowid")
                         .arg(value, table, key));
        Services::events().processEvents();
        // Equal values: a number compares as a number, a text without regard
        // to case and with no wildcards.
        const QString same =
            schema.isNumeric(list.list, list.value)
                ? QStringLiteral("SELECT %3 FROM %1 WHERE %2 = ? AND ID <> ? ORDER BY ID LIMIT 1")
                : QStringLiteral("SELECT %3 FROM %1 WHERE %2 = ? COLLATE UNOCASE AND ID <> ? "
                                 "ORDER BY ID LIMIT 1");
        for (const QVariantList &row : padded) {
            if (!run.ok())
                break;
            const QVariant id = row.at(0);
            const QVariant old = row.at(1);
            const QString trimmed = LegacyText::trimBlanks(row.at(2).toString());
            QVariant kept;
            if (!trimmed.isEmpty()) {
                const QList<QVariantList> found =
                    run.rows(same.arg(table, value, key), {trimmed, id});
                Services::events().processEvents();
                if (found.isEmpty() || found.first().at(0).isNull()) {
                    run.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, value),
                             {trimmed, id});
                    continue;
                }
                kept = found.first().at(0);
            }
            for (const Site &s : refs) {
                const QString at = sqlName(s.table);
                const QString col = sqlName(s.column);
                if (!kept.isNull()) {
                    // A film linked to both values keeps one link.
                    if (s.link)
                        run.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND IDVideo IN "
                                                "(SELECT IDVideo FROM %1 WHERE %2 = ?)")
                                     .arg(at, col),
                                 {old, kept});
                    run.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(at, col),
                             {kept, old});
                } else if (s.link) {
                    run.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(at, col), {old});
                } else {
                    run.exec(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 = ?").arg(at, col),
                             {old});
                }
            }
            run.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {id});
        }
    }
    return run.finish(err);
}

} // namespace OldCatalogueCleanup
