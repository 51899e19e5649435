// The video data object's writes for new entries and for the runs over
// selected entries (lending, cover links).

#include "views/video/videostore.h"

#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/sqlitelayer.h"
#include "db/statementcache.h"
#include "db/writegroup.h"
#include "views/lookuplinks.h"
#include "views/storesupport.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using StoreSupport::mainDb;

// Puts the SQL error into err under the module name VideoStore and the given procedure. The
// helpers here return its result directly as their own, so the error has to be read from the query
// before anything else runs on it.
bool fail(ErrPair &err, const QSqlError &e, const char *procedure)
{
    return StoreSupport::fail(err, e, QStringLiteral("VideoStore"), procedure);
}

// An empty key becomes a typed NULL, so clearing a link stores NULL and not 0. As the value of "ID
// = ?" that NULL matches no row, so an empty entry key changes nothing.
QVariant keyOrNull(const QString &id)
{
    return id.isEmpty() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(id.toLongLong());
}

// The values are bound in list order to the question marks of the statement, so both must agree in
// number and order. It opens no transaction of its own. Pass a null affected when the row count
// does not matter.
bool runBound(const QString &sql, const QVariantList &values, int *affected, ErrPair &err,
              const char *procedure)
{
    err.clear();
    CachedStatement q = StatementCache::prepare(mainDb(), sql);
    if (!q.isPrepared())
        return fail(err, q->lastError(), procedure);
    for (const QVariant &v : values)
        q->addBindValue(v);
    if (!q->exec())
        return fail(err, q->lastError(), procedure);
    // SQLite counts the rows the WHERE clause matched, even when the new value equals the stored
    // one. Setting the same borrower again therefore still gives 1.
    if (affected)
        *affected = q->numRowsAffected();
    return true;
}

} // namespace

namespace VideoStore {

// strNewID is cleared at the start and filled only after the commit, so a caller never gets the
// key of a row that was rolled back.
bool create(qint32 intMedium, qint32 intBesitzstatus, QString &strNewID, ErrPair &err)
{
    err.clear();
    strNewID.clear();
    QSqlDatabase db = mainDb();
    WriteScope scope(db);
    if (!scope.isOpen())
        return StoreSupport::scopeFailed(err, scope, QStringLiteral("VideoStore"), "create");
    // The key comes back from the insert itself: no placeholder row is
    // written and searched for, so nothing is left half made.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO tblVideoMain (Dateiname, IsDVD, ErfasstAm, nMedium, "
                             "nBesitzstatus) VALUES (NULL, 0, ?, ?, ?)"));
    // The capture date is stored as today at midnight, without a time of day.
    q.addBindValue(SqliteLayer::toDbDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
    // Only a negative number means "not given" and is stored as NULL; 0 is written as a value.
    q.addBindValue(intMedium >= 0 ? QVariant(intMedium) : QVariant(QMetaType(QMetaType::Int)));
    q.addBindValue(intBesitzstatus >= 0 ? QVariant(intBesitzstatus)
                                        : QVariant(QMetaType(QMetaType::Int)));
    if (!q.exec()) {
        fail(err, q.lastError(), "create");
        scope.rollback();
        return false;
    }
    // The key is read straight after the insert, while this query's last insert is still the new
    // row, and held locally until the commit succeeds.
    const QString id = q.lastInsertId().toString();
    if (!scope.commit()) {
        StoreSupport::scopeFailed(err, scope, QStringLiteral("VideoStore"), "create");
        scope.rollback();
        return false;
    }
    strNewID = id;
    return true;
}

// Works by name, in two steps: the medium's name is read from the archive file and then looked up
// in the main catalogue, whose own key is returned. Errors stay in the local err, so a caller sees
// only -1.
qint32 archiveDiscMedium(const QString &archiveFile, qint32 archiveID)
{
    if (archiveFile.isEmpty() || archiveID < 0)
        return -1;
    QString medium;
    {
        // A connection of its own, read-only: the archive file may be in use
        // by the archive view too.
        const QString name = QStringLiteral("VideoStore.archiveDiscMedium");
        ErrPair err;
        if (!DbFiles::openConnection(name, archiveFile, DbFiles::Kind::DVDArchiv, err, true))
            return -1;
        {
            // The query has a block of its own so that it is destroyed before closeConnection; Qt
            // wants no query left on a connection that is removed. The false fetches the
            // connection without opening it again.
            QSqlQuery q(QSqlDatabase::database(name, false));
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT Medium FROM tblDVDArchivMain WHERE ID = ?"));
            q.addBindValue(archiveID);
            if (q.exec() && q.next())
                medium = q.value(0).toString().trimmed();
        }
        DbFiles::closeConnection(name);
    }
    if (medium.isEmpty())
        return -1;
    QSqlQuery q(mainDb());
    q.setForwardOnly(true);
    // NOCASE ignores case for ASCII letters only, so "blu-ray disc" finds "Blu-ray Disc".
    q.prepare(QStringLiteral("SELECT ID FROM tblMedium WHERE Medium = ? COLLATE NOCASE"));
    q.addBindValue(medium);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

bool nextFilmNumber(qint32 &lngNumber, ErrPair &err)
{
    err.clear();
    QSqlQuery q(mainDb());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT MAX(FilmNr) + 1 FROM tblVideoMain")))
        return fail(err, q.lastError(), "nextFilmNumber");
    // MAX gives NULL on an empty table or when no entry has a number, and NULL + 1 stays NULL,
    // hence the 1. With 41 as the highest the result is 42. Nothing is reserved: a second call
    // before the number is saved returns the same one.
    lngNumber = q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 1;
    return true;
}

bool ensureBorrower(const QString &strPerson, QString &strID, bool &blnAdded, ErrPair &err)
{
    err.clear();
    blnAdded = false;
    return LookupLinks::resolveValue(QStringLiteral("tblLeiher"), QStringLiteral("Person"),
                                     strPerson, strID, blnAdded, err);
}

bool setBorrower(const QString &strID, const QString &strBorrowerID, ErrPair &err)
{
    int affected = 0;
    // There is no condition on the write protection here, unlike in setCoverLink, so a protected
    // entry can still be lent and returned.
    if (!runBound(QStringLiteral("UPDATE tblVideoMain SET nVerliehen = ? WHERE ID = ?"),
                  {keyOrNull(strBorrowerID), keyOrNull(strID)}, &affected, err, "setBorrower"))
        return false;
    // No lending is recorded for an entry that is gone.
    return affected == 1 || StoreSupport::entryGone(err, QStringLiteral("VideoStore"), "setBorrower");
}

bool setCoverLink(const QString &strID, const QString &strCoverID, bool &blnChanged, ErrPair &err)
{
    int affected = 0;
    blnChanged = false;
    // The write protection is tested in the UPDATE itself, so no separate read is needed. A
    // protected entry and one that is gone look alike: the call succeeds and blnChanged stays
    // false.
    if (!runBound(QStringLiteral("UPDATE tblVideoMain SET nCover = ? WHERE ID = ? AND "
                                 "Schreibgeschützt = 0"),
                  {keyOrNull(strCoverID), keyOrNull(strID)}, &affected, err, "setCoverLink"))
        return false;
    blnChanged = affected > 0;
    return true;
}

} // namespace VideoStore
