#include "maintenance/auswahllisten.h"

#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/sqlitelayer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace AuswahlListen {

namespace {

const QString Module = QStringLiteral("AuswahlListen");

QSqlDatabase mainDb()
{
    return QSqlDatabase::database(g_conMainDB, false);
}

// Names come from the list catalogue, never from the user; quoted all the
// same so that a name with a blank or a keyword still reads as a name.
QString ident(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool run(QSqlQuery &q, const QString &sql, const QVariantList &values, ErrPair &err,
         const QString &procedure)
{
    if (!q.prepare(sql)) {
        DbError::fill(err, q.lastError(), Module, QStringLiteral("Function"), procedure);
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        DbError::fill(err, q.lastError(), Module, QStringLiteral("Function"), procedure);
        return false;
    }
    return true;
}

bool count(const QString &table, qint64 &n, ErrPair &err)
{
    QSqlQuery q(mainDb());
    if (!run(q, QStringLiteral("SELECT COUNT(ID) FROM ") + ident(table), {}, err,
             QStringLiteral("cleanUp")))
        return false;
    n = q.next() ? q.value(0).toLongLong() : 0;
    return true;
}

// Runs work inside one transaction; anything that fails rolls it back.
template <typename F> bool inTransaction(ErrPair &err, const QString &procedure, F work)
{
    QSqlDatabase db = mainDb();
    if (QSqlError begun; !SqliteLayer::beginWrite(db, begun)) {
        DbError::fill(err, begun, Module, QStringLiteral("Function"), procedure);
        return false;
    }
    if (!work()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        DbError::fill(err, db.lastError(), Module, QStringLiteral("Function"), procedure);
        db.rollback();
        return false;
    }
    return true;
}

QStringList fixedSourceNames()
{
    QStringList names = {QStringLiteral("Festplatte"), QStringLiteral("Hard disk"),
                         QStringLiteral("CD-ROM"), QStringLiteral("DVD-ROM"),
                         QStringLiteral("CD/DVD-ROM")};
    for (const QString *g : {&g_strDeviceTypFestplatte, &g_strDeviceTypCDROM, &g_strDeviceTypDVDROM,
                             &g_strDeviceTypCDDVDROM}) {
        if (!g->isEmpty() && !names.contains(*g, Qt::CaseInsensitive))
            names << *g;
    }
    return names;
}

} // namespace

bool readCatalogue(const QString &key, QList<AuswahlListe> &lists, ErrPair &err)
{
    lists.clear();
    QSqlQuery q(mainDb());
    if (!run(q,
             QStringLiteral("SELECT * FROM ") +
                 ident(QStringLiteral("qry") + key + QStringLiteral("Auswahldaten")) +
                 QStringLiteral(" ORDER BY VisibleTableName COLLATE ") + SqliteLayer::CollationName,
             {}, err, QStringLiteral("readCatalogue")))
        return false;
    const bool video = key.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0;
    while (q.next()) {
        AuswahlListe l;
        l.VisibleTableName = q.value(0).toString();
        l.RealTableName = q.value(1).toString();
        l.LinkColName = q.value(2).toString();
        l.OrderColName = q.value(3).toString();
        if (video && q.record().count() > 4 && !q.value(4).isNull())
            l.mTableName = q.value(4).toString();
        lists << l;
    }
    return true;
}

QList<ListReference> references(const AuswahlListe &list, ErrPair &err)
{
    QList<ListReference> refs;
    const auto add = [&refs](const ListReference &r) {
        for (const ListReference &have : refs) {
            if (have.table.compare(r.table, Qt::CaseInsensitive) == 0 &&
                have.column.compare(r.column, Qt::CaseInsensitive) == 0)
                return;
        }
        refs << r;
    };
    for (const QString &key :
         {QStringLiteral("Audio"), QStringLiteral("Video"), QStringLiteral("DVDArchiv")}) {
        QList<AuswahlListe> lists;
        if (!readCatalogue(key, lists, err))
            return {};
        for (const AuswahlListe &l : lists) {
            if (l.RealTableName.compare(list.RealTableName, Qt::CaseInsensitive) != 0)
                continue;
            if (!l.mTableName.isEmpty())
                add({l.mTableName, l.LinkColName, true});
            else
                add({QStringLiteral("tbl") + key + QStringLiteral("Main"), l.LinkColName, false});
        }
    }
    // Users of the lists that no catalogue row names.
    const QString &r = list.RealTableName;
    if (r.compare(QLatin1String("tblLeiher"), Qt::CaseInsensitive) == 0) {
        for (const char *t : {"tblAudioMain", "tblVideoMain", "tblDVDArchivMain"})
            add({QString::fromLatin1(t), QStringLiteral("nVerliehen"), false});
        add({QStringLiteral("tblLeihhistorie"), QStringLiteral("nLeiher"), false});
    } else if (r.compare(QLatin1String("tblBesitzstatus"), Qt::CaseInsensitive) == 0) {
        add({QStringLiteral("tblVideoMain"), QStringLiteral("nBesitzstatus"), false});
        add({QStringLiteral("tblDVDArchivMain"), QStringLiteral("nBesitzstatus"), false});
    } else if (r.compare(QLatin1String("tblDVDArchivStandort"), Qt::CaseInsensitive) == 0) {
        add({QStringLiteral("tblDVDArchivMain"), QStringLiteral("nStandort"), false});
    }
    return refs;
}

bool readEntries(const AuswahlListe &list, QList<QPair<QString, QString>> &entries, bool &numeric,
                 ErrPair &err)
{
    entries.clear();
    QSqlQuery q(mainDb());
    if (!run(q, QStringLiteral("PRAGMA table_info(") + ident(list.RealTableName) + QLatin1Char(')'),
             {}, err, QStringLiteral("readEntries")))
        return false;
    while (q.next()) {
        if (q.value(1).toString().compare(list.OrderColName, Qt::CaseInsensitive) != 0)
            continue;
        const QString type = q.value(2).toString().toUpper();
        numeric = type.contains(QLatin1String("INT")) || type.contains(QLatin1String("REAL")) ||
                  type.contains(QLatin1String("NUM")) || type.contains(QLatin1String("DOUB")) ||
                  type.contains(QLatin1String("FLOA"));
    }
    if (!run(q,
             QStringLiteral("SELECT ID, ") + ident(list.OrderColName) + QStringLiteral(" FROM ") +
                 ident(list.RealTableName) + QStringLiteral(" ORDER BY ") +
                 ident(list.OrderColName) +
                 (numeric ? QString() : QStringLiteral(" COLLATE ") + SqliteLayer::CollationName),
             {}, err, QStringLiteral("readEntries")))
        return false;
    while (q.next())
        entries << qMakePair(q.value(0).toString(), q.value(1).toString());
    return true;
}

bool valueExists(const AuswahlListe &list, const QString &value, bool numeric, bool &exists,
                 ErrPair &err)
{
    exists = false;
    QVariant bound = value;
    QString compare = QStringLiteral(" = ? COLLATE ") + SqliteLayer::CollationName;
    if (numeric) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok) {
            err.lngErrNo = 13;
            err.strErrDescr =
                Krondel::errorText(QStringLiteral("Type mismatch"), Module,
                                   QStringLiteral("Function"), QStringLiteral("valueExists"));
            return false;
        }
        bound = number;
        compare = QStringLiteral(" = ?");
    }
    QSqlQuery q(mainDb());
    if (!run(q,
             QStringLiteral("SELECT COUNT(*) FROM ") + ident(list.RealTableName) +
                 QStringLiteral(" WHERE ") + ident(list.OrderColName) + compare,
             {bound}, err, QStringLiteral("valueExists")))
        return false;
    exists = q.next() && q.value(0).toLongLong() > 0;
    return true;
}

bool useCount(const AuswahlListe &list, qint64 id, qint64 &number, ErrPair &err)
{
    number = 0;
    const QList<ListReference> refs = references(list, err);
    if (err.isSet())
        return false;
    QSqlQuery q(mainDb());
    for (const ListReference &r : refs) {
        if (!run(q,
                 QStringLiteral("SELECT COUNT(*) FROM ") + ident(r.table) +
                     QStringLiteral(" WHERE ") + ident(r.column) + QStringLiteral(" = ?"),
                 {id}, err, QStringLiteral("useCount")))
            return false;
        if (q.next())
            number += q.value(0).toLongLong();
    }
    return true;
}

bool rename(const AuswahlListe &list, qint64 id, const QString &value, ErrPair &err)
{
    return inTransaction(err, QStringLiteral("rename"), [&] {
        QSqlQuery q(mainDb());
        return run(q,
                   QStringLiteral("UPDATE ") + ident(list.RealTableName) + QStringLiteral(" SET ") +
                       ident(list.OrderColName) + QStringLiteral(" = ? WHERE ID = ?"),
                   {value, id}, err, QStringLiteral("rename"));
    });
}

bool relinkAndDelete(const AuswahlListe &list, qint64 oldId, const QVariant &newId, bool blnDelete,
                     ErrPair &err)
{
    const QList<ListReference> refs = references(list, err);
    if (err.isSet())
        return false;
    const bool relink = newId.isValid() && !newId.isNull() && newId.toLongLong() != oldId;
    return inTransaction(err, QStringLiteral("relinkAndDelete"), [&] {
        QSqlQuery q(mainDb());
        const QString proc = QStringLiteral("relinkAndDelete");
        if (relink) {
            for (const ListReference &r : refs) {
                const QString t = ident(r.table), c = ident(r.column);
                if (r.linkTable &&
                    !run(q,
                         QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE ") + c +
                             QStringLiteral(" = ? AND IDVideo IN (SELECT IDVideo FROM ") + t +
                             QStringLiteral(" WHERE ") + c + QStringLiteral(" = ?)"),
                         {oldId, newId.toLongLong()}, err, proc))
                    return false;
                if (!run(q,
                         QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + c +
                             QStringLiteral(" = ? WHERE ") + c + QStringLiteral(" = ?"),
                         {newId.toLongLong(), oldId}, err, proc))
                    return false;
            }
        }
        if (blnDelete) {
            for (const ListReference &r : refs) {
                const QString t = ident(r.table), c = ident(r.column);
                const QString sql =
                    r.linkTable ? QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE ") +
                                      c + QStringLiteral(" = ?")
                                : QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + c +
                                      QStringLiteral(" = NULL WHERE ") + c + QStringLiteral(" = ?");
                if (!run(q, sql, {oldId}, err, proc))
                    return false;
            }
            if (!run(q,
                     QStringLiteral("DELETE FROM ") + ident(list.RealTableName) +
                         QStringLiteral(" WHERE ID = ?"),
                     {oldId}, err, proc))
                return false;
        }
        return true;
    });
}

int genreLimit(const QString &key)
{
    return key.compare(QLatin1String("Audio"), Qt::CaseInsensitive) == 0 ? 126 : 53;
}

bool cleanUp(const QString &key, const AuswahlListe &list, bool blnKeepGenres, qint64 &before,
             qint64 &after, ErrPair &err)
{
    before = after = 0;
    const QList<ListReference> refs = references(list, err);
    if (err.isSet())
        return false;
    if (!count(list.RealTableName, before, err))
        return false;
    QStringList used;
    for (const ListReference &r : refs)
        used << QStringLiteral("SELECT ") + ident(r.column) + QStringLiteral(" FROM ") +
                    ident(r.table) + QStringLiteral(" WHERE ") + ident(r.column) +
                    QStringLiteral(" IS NOT NULL");
    QString sql = QStringLiteral("DELETE FROM ") + ident(list.RealTableName);
    sql += used.isEmpty() ? QStringLiteral(" WHERE 1")
                          : QStringLiteral(" WHERE ID NOT IN (") +
                                used.join(QStringLiteral(" UNION ")) + QLatin1Char(')');
    QVariantList values;
    if (blnKeepGenres &&
        list.VisibleTableName.compare(QLatin1String("Genre"), Qt::CaseInsensitive) == 0)
        sql += QStringLiteral(" AND ID > ") + QString::number(genreLimit(key));
    if (list.RealTableName.compare(QLatin1String("tblQuelle"), Qt::CaseInsensitive) == 0) {
        // The orphan finder and the drive handling find these by key or name.
        const QStringList names = fixedSourceNames();
        sql += QStringLiteral(" AND ID NOT IN (1, 2, 5, 6) AND NOT (COALESCE(") +
               ident(list.OrderColName) + QStringLiteral(", '') COLLATE ") +
               SqliteLayer::CollationName + QStringLiteral(" IN (") +
               QStringList(names.size(), QStringLiteral("?")).join(u',') + QStringLiteral("))");
        for (const QString &n : names)
            values << n;
    }
    const bool ok = inTransaction(err, QStringLiteral("cleanUp"), [&] {
        QSqlQuery q(mainDb());
        return run(q, sql, values, err, QStringLiteral("cleanUp"));
    });
    if (!ok)
        return false;
    return count(list.RealTableName, after, err);
}

} // namespace AuswahlListen
