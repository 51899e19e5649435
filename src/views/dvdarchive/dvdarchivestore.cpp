/*
 * Loads, saves, adds and removes the discs in tblDVDArchivMain, together with their lookup and
 * lending rows, over Qt SQL connections given by name. For My DVDs, load keeps the row it read
 * inside the entry; save compares the entry with that row, writes only what differs, and then
 * brings the kept row up to date for the next save. New rows come from copyFromArchive, which
 * carries a disc from one database to the other, or from insertOwnEntry. Only save opens a write
 * scope; the other functions run their statements directly on the connection. The public functions
 * that take an ErrPair clear it first and fill it when they return false.
 */
#include "views/dvdarchive/dvdarchivestore.h"

#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "db/statementcache.h"
#include "db/writegroup.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace DVDArchivStore {

namespace {

// The fallback, a table name or the SQL text, stands in when the driver reports a blank message,
// so the caller has something to show.
void fail(ErrPair &err, const QSqlError &e, const QString &fallback)
{
    err.lngErrNo = DbError::fromSqlError(e);
    err.strErrDescr = e.text().trimmed().isEmpty() ? fallback : e.text();
}

// The engine's reason for a scope that could not be opened or committed;
// the connection's last error belongs to another statement.
QSqlError scopeError(const WriteScope &scope)
{
    // The reason goes in as the database text and the driver text stays empty, so text() yields
    // just the reason. An empty reason makes fail use its fallback, "BEGIN" or "COMMIT".
    return QSqlError(QString(), scope.errorText(), QSqlError::TransactionError);
}

// The name is decoded as UTF-8 because column names contain umlauts. A column the record lacks
// gives an invalid variant, which counts as null, so the result is empty; that lets readFields
// work on rows without the x-named columns.
QString text(const QSqlRecord &r, const char *name)
{
    const QVariant v = r.value(QString::fromUtf8(name));
    return v.isNull() ? QString() : v.toString();
}

// NULL and 0 become the same here. boundValues decides for each column whether a 0 goes back as
// NULL or as 0.
qint32 number(const QSqlRecord &r, const char *name)
{
    const QVariant v = r.value(QString::fromUtf8(name));
    return v.isNull() ? 0 : v.toInt();
}

// Any value other than 0 counts as true, so the -1 that boundValues writes is read back correctly,
// and so is a 1.
bool flag(const QSqlRecord &r, const char *name)
{
    return number(r, name) != 0;
}

// An empty text is bound as a typed null, so the column holds NULL and not an empty string.
QVariant nullable(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// The ID of a lookup row with this text, added when missing; 0 for an empty
// text (the column becomes NULL).
bool lookupId(QSqlDatabase &db, const QString &table, const QString &column, const QString &value,
              qint64 &id, ErrPair &err)
{
    // The result is reset first, so a blank value returns success with 0, which idOrNull later
    // binds as NULL.
    id = 0;
    if (value.trimmed().isEmpty())
        return true;
    QSqlQuery q(db);
    // Table and column become part of the SQL text because identifiers cannot be bound; only the
    // value is a parameter. The comparison uses the named collation, and the value is trimmed both
    // here and in the insert, so stray blanks around a name do not create a second row.
    q.prepare(QStringLiteral("SELECT ID FROM %1 WHERE [%2] = ? COLLATE %3")
                  .arg(table, column, SqliteLayer::CollationName));
    q.addBindValue(value.trimmed());
    if (!q.exec()) {
        fail(err, q.lastError(), table);
        return false;
    }
    if (q.next()) {
        id = q.value(0).toLongLong();
        return true;
    }
    // The new row is written on the caller's connection. When save calls this, a later rollback
    // takes the new lookup row away as well.
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO %1 ([%2]) VALUES (?)").arg(table, column));
    ins.addBindValue(value.trimmed());
    if (!ins.exec()) {
        fail(err, ins.lastError(), table);
        return false;
    }
    id = ins.lastInsertId().toLongLong();
    return true;
}

// The entry's columns from a row of tblDVDArchivMain (the lookups' texts
// from the x-named columns of load's join, when the row has them).
void readFields(const QSqlRecord &r, bool isMyDVD, DVDArchivEntry &e)
{
    // This mapping serves both load and rowValues, so a conversion changed here affects the entry
    // and the comparison in save alike.
    e.lngID = number(r, "ID");
    e.strTitel = text(r, "Titel");
    e.strOriginaltitel = text(r, "Originaltitel");
    e.strFSK = text(r, "FSK");
    e.lngLänge = number(r, "Länge");
    e.strRegie = text(r, "Regie");
    e.strSchauspieler = text(r, "Schauspieler");
    e.strGenre = text(r, "Genre");
    e.strLand = text(r, "Land");
    e.strJahr = text(r, "Jahr");
    e.strEAN = text(r, "EAN");
    e.strDVDVö = text(r, "DVDVö");
    e.strStudio = text(r, "Studio");
    e.strBildformate = text(r, "Bildformate");
    e.strTonformate = text(r, "Tonformate");
    e.strSprachen = text(r, "Sprachen");
    e.strUntertitel = text(r, "Untertitel");
    e.strExtras = text(r, "Extras");
    e.blnIndiziert = flag(r, "Indiziert");
    e.strDVDTyp = text(r, "DVDTyp");
    e.bytDVDAnzahl = number(r, "DVDAnzahl");
    e.strRegionalcode = text(r, "Regionalcode");
    e.strVerpackung = text(r, "Verpackung");
    e.strInfoLink = text(r, "InfoLink");
    e.strInhalt = text(r, "Inhalt");
    e.strMedium = text(r, "Medium");
    e.blnMultiBox = flag(r, "MultiBox");
    e.bytCover = r.value(QStringLiteral("Cover")).toByteArray();
    if (isMyDVD) {
        e.lngFilmNr = number(r, "FilmNr");
        e.strBemerkung = text(r, "Bemerkung");
        e.bytBewertung = number(r, "Bewertung");
        e.bytBildqualität = number(r, "Bildqualität");
        e.bytTonqualität = number(r, "Tonqualität");
        e.bytBewertungExtras = number(r, "BewertungExtras");
        e.blnSchreibgeschützt = flag(r, "Schreibgeschützt");
        // Only the first 10 characters, the yyyy-MM-dd part, are kept. The stored row passes
        // through the same cut in rowValues, so a time part in the column does not look like a
        // change.
        e.strErfasstAm = text(r, "ErfasstAm").left(10);
        e.strStandort = text(r, "xStandort");
        e.strBesitzstatus = text(r, "xBesitzstatus");
        e.strVerliehen = text(r, "xPerson");
        e.strCoverID = text(r, "nCover");
        e.strCoverName = text(r, "xCoverName");
        e.strTrailer = text(r, "Trailer");
        // The whole record is kept, including nStandort, nVerliehen and nBesitzstatus, which have
        // no field of their own in the entry; save takes the unchanged IDs from here.
        e.asRead = r;
    }
}

// 0 is how lookupId says "no row", so it must reach the database as NULL and not as a reference to
// ID 0.
QVariant idOrNull(qint64 id)
{
    return id == 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(id);
}

// The columns a save writes, in the order of boundValues.
const QStringList &columnNames()
{
    // The position in this list is the column's identity in save: the old values, the new values
    // and the list of changed columns all use the same index. A column added here needs its value
    // at the same place in boundValues. Cover and MultiBox are absent, so save never writes them.
    static const QStringList names = {"Titel",
                                      "Originaltitel",
                                      "FSK",
                                      "Länge",
                                      "Regie",
                                      "Schauspieler",
                                      "Genre",
                                      "Land",
                                      "Jahr",
                                      "EAN",
                                      "DVDVö",
                                      "Studio",
                                      "Bildformate",
                                      "Tonformate",
                                      "Sprachen",
                                      "Untertitel",
                                      "Extras",
                                      "Indiziert",
                                      "DVDTyp",
                                      "DVDAnzahl",
                                      "Regionalcode",
                                      "Verpackung",
                                      "InfoLink",
                                      "Inhalt",
                                      "FilmNr",
                                      "Bemerkung",
                                      "Bewertung",
                                      "Bildqualität",
                                      "Tonqualität",
                                      "BewertungExtras",
                                      "Schreibgeschützt",
                                      "ErfasstAm",
                                      "nStandort",
                                      "nBesitzstatus",
                                      "nVerliehen",
                                      "nCover",
                                      "Trailer",
                                      "Medium"};
    return names;
}

// The entry's values as a save binds them; the location, ownership status
// and borrower by their IDs (0 for none).
QVariantList boundValues(const DVDArchivEntry &e, qint64 standort, qint64 status, qint64 leiher)
{
    // Length, number of discs, film number and year go back as NULL when the entry has none, while
    // the ratings below are written as 0. The null carries the integer type.
    const QVariant noInt(QMetaType(QMetaType::Int));
    // The three IDs follow the order nStandort, nBesitzstatus, nVerliehen. They share one type, so
    // swapping two of them would compile and store the wrong references.
    return {nullable(e.strTitel),
            nullable(e.strOriginaltitel),
            nullable(e.strFSK),
            e.lngLänge ? QVariant(e.lngLänge) : noInt,
            nullable(e.strRegie),
            nullable(e.strSchauspieler),
            nullable(e.strGenre),
            nullable(e.strLand),
            e.strJahr.isEmpty() ? noInt : QVariant(e.strJahr.toInt()),
            nullable(e.strEAN),
            nullable(e.strDVDVö),
            nullable(e.strStudio),
            nullable(e.strBildformate),
            nullable(e.strTonformate),
            nullable(e.strSprachen),
            nullable(e.strUntertitel),
            nullable(e.strExtras),
            e.blnIndiziert ? -1 : 0,
            nullable(e.strDVDTyp),
            e.bytDVDAnzahl ? QVariant(e.bytDVDAnzahl) : noInt,
            nullable(e.strRegionalcode),
            nullable(e.strVerpackung),
            nullable(e.strInfoLink),
            nullable(e.strInhalt),
            e.lngFilmNr ? QVariant(e.lngFilmNr) : noInt,
            nullable(e.strBemerkung),
            e.bytBewertung,
            e.bytBildqualität,
            e.bytTonqualität,
            e.bytBewertungExtras,
            e.blnSchreibgeschützt ? -1 : 0,
            nullable(e.strErfasstAm),
            idOrNull(standort),
            idOrNull(status),
            idOrNull(leiher),
            idOrNull(e.strCoverID.toLongLong()),
            nullable(e.strTrailer),
            nullable(e.strMedium)};
}

// A stored row's values as a save binds them.
QVariantList rowValues(const QSqlRecord &r)
{
    // Sending the stored row through the entry and back gives it the same normal form as the
    // user's values. A stored length of 0 and a NULL both end as NULL, for instance, so neither is
    // reported as a change. The IDs come straight from the row, without a lookup by text.
    DVDArchivEntry e;
    readFields(r, true, e);
    return boundValues(e, number(r, "nStandort"), number(r, "nBesitzstatus"),
                       number(r, "nVerliehen"));
}

} // namespace

bool load(const QString &connection, bool isMyDVD, const QString &strID, DVDArchivEntry &entry,
          ErrPair &err)
{
    err.clear();
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    // The LEFT JOINs keep a disc whose location, status, borrower or cover is not set; its x-named
    // columns are then NULL and read as empty texts. The aliases keep these texts apart from the
    // columns of m.*.
    const QString sql =
        isMyDVD ? QStringLiteral(
                      "SELECT m.*, s.Standort AS xStandort, b.Besitzstatus AS xBesitzstatus, "
                      "l.Person AS xPerson, c.Name AS xCoverName FROM tblDVDArchivMain m "
                      "LEFT JOIN tblDVDArchivStandort s ON s.ID = m.nStandort "
                      "LEFT JOIN tblBesitzstatus b ON b.ID = m.nBesitzstatus "
                      "LEFT JOIN tblLeiher l ON l.ID = m.nVerliehen "
                      "LEFT JOIN tblCover c ON c.ID = m.nCover WHERE m.ID = ?")
                : QStringLiteral("SELECT * FROM tblDVDArchivMain WHERE ID = ?");
    // q refers to the query held by st, so st has to live as long as q is used.
    CachedStatement st = StatementCache::prepare(db, sql);
    QSqlQuery &q = *st;
    if (!st.isPrepared()) {
        fail(err, q.lastError(), sql);
        return false;
    }
    q.addBindValue(strID.toLongLong());
    if (!q.exec()) {
        fail(err, q.lastError(), sql);
        return false;
    }
    // A missing row is an error, not an empty entry, and the caller's entry stays as it was.
    if (!q.next()) {
        err.lngErrNo = 3021;
        err.strErrDescr = QStringLiteral("No current record.");
        return false;
    }
    // The fields are filled in a copy that starts from the caller's entry. For an archive disc,
    // the fields that only My DVDs have therefore keep the values they came with.
    DVDArchivEntry e = entry;
    readFields(q.record(), isMyDVD, e);
    entry = e;
    return true;
}

// Works in a fixed order inside one write scope: find the lookup IDs, compare with the row as
// read, let the caller weigh changes made by others, update, run the caller's own step, commit.
// Every failure before the commit rolls back, including lookup rows added on the way. An entry
// with an empty asRead has nothing to compare with, so all listed columns are written.
bool save(const QString &connection, DVDArchivEntry &e, ErrPair &err,
          const AlsoInTransaction &alsoInTransaction, StoreSupport::OtherChanges *others)
{
    err.clear();
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    WriteScope scope(db);
    if (!scope.isOpen()) {
        fail(err, scopeError(scope), QStringLiteral("BEGIN"));
        return false;
    }
    // Returns false so that a failing step can end with one statement. The error must already be
    // in err by then.
    auto rollback = [&] {
        scope.rollback();
        return false;
    };
    // This is a reference to e.asRead, not a copy, so it also shows the updates made after the
    // commit. The old values have to be taken from it before that.
    const QSqlRecord &read = e.asRead;
    // A lookup whose text is the one read keeps the ID read: a list entry
    // another program renamed since is not taken for the user's change.
    const auto asRead = [&read](const QString &value, const char *textColumn) {
        // The comparison is exact, so a text that differs only in case goes to lookupId, where the
        // collation decides whether it is the same row. Two empty texts match too and keep the ID
        // 0, hence NULL.
        return !read.isEmpty() && value == text(read, textColumn);
    };
    qint64 standort = 0, leiher = 0, status = 0;
    if (asRead(e.strStandort, "xStandort"))
        standort = number(read, "nStandort");
    else if (!lookupId(db, QStringLiteral("tblDVDArchivStandort"), QStringLiteral("Standort"),
                       e.strStandort, standort, err))
        return rollback();
    if (asRead(e.strVerliehen, "xPerson"))
        leiher = number(read, "nVerliehen");
    else if (!lookupId(db, QStringLiteral("tblLeiher"), QStringLiteral("Person"), e.strVerliehen,
                       leiher, err))
        return rollback();
    if (asRead(e.strBesitzstatus, "xBesitzstatus")) {
        status = number(read, "nBesitzstatus");
    } else if (!e.strBesitzstatus.isEmpty()) {
        // Unlike locations and borrowers, a status is only looked up and never added. A text
        // without a row leaves the ID at 0, which is stored as NULL.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT ID FROM tblBesitzstatus WHERE Besitzstatus = ? COLLATE ") +
                  SqliteLayer::CollationName);
        q.addBindValue(e.strBesitzstatus);
        if (!q.exec()) {
            fail(err, q.lastError(), QStringLiteral("tblBesitzstatus"));
            return rollback();
        }
        if (q.next())
            status = q.value(0).toLongLong();
    }
    const QStringList &names = columnNames();
    QVariantList now = boundValues(e, standort, status, leiher);
    // The position is searched by name, so reordering the column list does not break it. An entry
    // without a date gets today's, which then takes part in the comparison below like a value the
    // user entered.
    const qsizetype date = names.indexOf(QStringLiteral("ErfasstAm"));
    if (now.at(date).isNull())
        now[date] = QDate::currentDate().toString(Qt::ISODate);
    const QVariantList then = read.isEmpty() ? QVariantList() : rowValues(read);
    QList<qsizetype> changed;
    // Collects indexes, not names, because the same index leads to the column's name, its old
    // value and its new one.
    for (qsizetype c = 0; c < names.size(); ++c) {
        if (then.isEmpty() || !StoreSupport::sameStoredValue(then.at(c), now.at(c)))
            changed << c;
    }
    // Runs before the update and within the scope. It is skipped when the caller passes no others,
    // or when the entry was never read and so has no old values to weigh against.
    if (others && !then.isEmpty() &&
        !StoreSupport::weighOtherChanges(QStringLiteral("tblDVDArchivMain"),
                                         QString::number(e.lngID), {names, then, now, rowValues},
                                         changed, *others, err, QStringLiteral("DVDArchivStore")))
        return rollback();
    // With nothing changed there is no UPDATE, as its SET list would be empty; the caller's step
    // and the commit still follow.
    if (!changed.isEmpty()) {
        QStringList sets;
        // The placeholders and the bound values must come from the same list in the same order,
        // with the ID last. If changed holds 0 and 8, the text is "[Titel] = ?, [Jahr] = ?", and
        // now[0], now[8] and the ID are bound.
        for (const qsizetype c : std::as_const(changed))
            sets << QLatin1Char('[') + names.at(c) + QStringLiteral("] = ?");
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE tblDVDArchivMain SET %1 WHERE ID = ?")
                      .arg(sets.join(QStringLiteral(", "))));
        for (const qsizetype c : std::as_const(changed))
            q.addBindValue(now.at(c));
        q.addBindValue(e.lngID);
        if (!q.exec()) {
            fail(err, q.lastError(), QStringLiteral("UPDATE tblDVDArchivMain"));
            return rollback();
        }
        // SQLite counts the rows matched, even when the new values equal the old ones, so a count
        // of 0 means that the disc is no longer there. Failing here also keeps the caller's step
        // from running for a missing disc.
        if (q.numRowsAffected() != 1) {
            err.lngErrNo = 3021;
            err.strErrDescr = QStringLiteral("No current record.");
            return rollback();
        }
    }
    // The caller's writes join this transaction and are undone with it when the step returns
    // false. It receives the borrower's ID because that may have just been created by lookupId; an
    // empty text means no borrower.
    if (alsoInTransaction &&
        !alsoInTransaction(leiher == 0 ? QString() : QString::number(leiher), err))
        return rollback();
    // When the commit fails, asRead is left alone, so the next attempt compares with the old row
    // again and finds the same changes.
    if (!scope.commit()) {
        fail(err, scopeError(scope), QStringLiteral("COMMIT"));
        return false;
    }
    // What is stored now, for the next save of the entry.
    if (!read.isEmpty()) {
        // Only the written columns are replaced; the others keep the values as loaded, so changes
        // made elsewhere can still be noticed at the next save.
        for (const qsizetype c : std::as_const(changed))
            e.asRead.setValue(names.at(c), now.at(c));
        // The text has to move together with its ID. Suppose the location was saved from A to B
        // and xStandort still said A: setting it back to A would then match the text as read, and
        // the next save would keep the ID of B.
        const struct
        {
            const char *id, *text;
            const QString &value;
        } lookups[] = {{"nStandort", "xStandort", e.strStandort},
                       {"nVerliehen", "xPerson", e.strVerliehen},
                       {"nBesitzstatus", "xBesitzstatus", e.strBesitzstatus}};
        for (const auto &l : lookups) {
            if (changed.contains(names.indexOf(QString::fromUtf8(l.id))))
                e.asRead.setValue(QString::fromUtf8(l.text), l.value);
        }
    }
    return true;
}

namespace {

// These are the columns that describe the disc itself, here with Cover and MultiBox. The user's
// own columns are left out, so updating an existing disc leaves ratings, remarks, location and
// borrower untouched.
const char *const discColumns[] = {
    "Titel",       "Originaltitel", "FSK",          "Länge",      "Regie",    "Schauspieler",
    "Genre",       "Land",          "Jahr",         "EAN",        "DVDVö",    "Studio",
    "Bildformate", "Tonformate",    "Sprachen",     "Untertitel", "Extras",   "Indiziert",
    "DVDTyp",      "DVDAnzahl",     "Regionalcode", "Verpackung", "InfoLink", "Inhalt",
    "Cover",       "MultiBox",      "Medium"};

} // namespace

// Reads the whole row from the archive connection before it writes to the main one, and the disc
// keeps its ID in both. The status and erfasstAm are used only for an insert; an update ignores
// them.
bool copyFromArchive(const QString &archiveConnection, const QString &mainConnection, qint32 id,
                     bool insert, qint32 status, const QString &erfasstAm, ErrPair &err)
{
    err.clear();
    QStringList names;
    for (const char *c : discColumns)
        names << QStringLiteral("[%1]").arg(QString::fromUtf8(c));
    QSqlQuery read(QSqlDatabase::database(archiveConnection, false));
    read.setForwardOnly(true);
    read.prepare(QStringLiteral("SELECT %1 FROM tblDVDArchivMain WHERE ID = ?")
                     .arg(names.join(QStringLiteral(", "))));
    read.addBindValue(id);
    if (!read.exec()) {
        fail(err, read.lastError(), QStringLiteral("tblDVDArchivMain"));
        return false;
    }
    // An ID the archive does not have ends here, before anything is written to the main database.
    if (!read.next()) {
        err.lngErrNo = 3021;
        err.strErrDescr = QStringLiteral("No current record.");
        return false;
    }
    QVariantList values;
    // The values are copied out before finish(), which releases the result they are read from.
    for (int i = 0; i < names.size(); ++i)
        values << read.value(i);
    read.finish();

    QSqlDatabase db = QSqlDatabase::database(mainConnection, false);
    QSqlQuery write(db);
    if (insert) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        write.prepare(QStringLiteral("INSERT INTO tblDVDArchivMain (ID, ErfasstAm, nBesitzstatus, "
                                     "%1) VALUES (?, ?, ?, %2)")
                          .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        // The three leading columns are bound before the disc's values, matching the column list
        // of the INSERT. A status of 0 or less is stored as NULL.
        write.addBindValue(id);
        write.addBindValue(erfasstAm);
        write.addBindValue(status > 0 ? QVariant(status) : QVariant(QMetaType(QMetaType::Int)));
    } else {
        QStringList sets;
        for (const QString &n : names)
            sets << n + QStringLiteral(" = ?");
        write.prepare(QStringLiteral("UPDATE tblDVDArchivMain SET %1 WHERE ID = ?")
                          .arg(sets.join(QStringLiteral(", "))));
    }
    // Shared by both statements, so their placeholders for these columns must follow the order of
    // discColumns. The UPDATE has its ID in the WHERE clause at the end, so it is bound after
    // them.
    for (const QVariant &v : values)
        write.addBindValue(v);
    if (!insert)
        write.addBindValue(id);
    if (!write.exec()) {
        fail(err, write.lastError(), QStringLiteral("tblDVDArchivMain"));
        return false;
    }
    return true;
}

// Numbers the user's own discs from 1000000 upwards. An empty table gives 1000000, a highest ID of
// 4711 is raised from 4712 to 1000000, and 1000005 gives 1000006. The caller's id is set only once
// the insert has succeeded.
bool insertOwnEntry(const QString &connection, const QString &erfasstAm, qint32 &id, ErrPair &err)
{
    err.clear();
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MAX(ID) + 1 FROM tblDVDArchivMain"))) {
        fail(err, q.lastError(), QStringLiteral("tblDVDArchivMain"));
        return false;
    }
    qint64 next = q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 1000000;
    // Ends the SELECT before the INSERT runs on the same connection.
    q.finish();
    if (next < 1000000)
        next = 1000000;
    QSqlQuery ins(db);
    ins.prepare(
        QStringLiteral("INSERT INTO tblDVDArchivMain (ID, Titel, ErfasstAm) VALUES (?, NULL, ?)"));
    ins.addBindValue(next);
    ins.addBindValue(erfasstAm);
    if (!ins.exec()) {
        fail(err, ins.lastError(), QStringLiteral("tblDVDArchivMain"));
        return false;
    }
    id = qint32(next);
    return true;
}

// Has no way to report an error: a failed query gives an empty list, just like an empty table. A
// NULL in the column comes back as an empty text.
QStringList listValues(const QString &connection, const QString &table, const QString &column)
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT [%2] FROM %1 ORDER BY [%2] COLLATE %3")
                   .arg(table, column, SqliteLayer::CollationName))) {
        while (q.next())
            out << q.value(0).toString();
    }
    return out;
}

// Success with an empty value can mean no row, a NULL or an empty text; only a failed statement
// returns false.
bool readFirstValue(const QString &connection, const QString &sql, QString &value, ErrPair &err)
{
    err.clear();
    value.clear();
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        fail(err, q.lastError(), sql);
        return false;
    }
    if (q.next())
        value = q.value(0).toString();
    return true;
}

// Blank input counts as "no date" and is valid, so the result alone does not tell it from bad
// input; ok does. With the format dd.MM.yyyy, "31.12.1999" becomes "1999-12-31", while
// "31.02.1999" gives an empty text and sets ok to false. The pointer may be null.
QString isoFromUserDate(const QString &text, const QString &format, bool *ok)
{
    if (ok)
        *ok = true;
    if (text.trimmed().isEmpty())
        return QString();
    const QDate d = QDate::fromString(text.trimmed(), format);
    if (!d.isValid()) {
        if (ok)
            *ok = false;
        return QString();
    }
    return d.toString(Qt::ISODate);
}

// A text that does not begin with an ISO date is returned as it is, so the user still sees what is
// stored. A time part after the tenth character is dropped.
QString userDateFromIso(const QString &iso, const QString &format)
{
    const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
    return d.isValid() ? d.toString(format) : iso;
}

// ------------------------------------------------------------------ runs

namespace {

// The values are bound in the order of the question marks. It does not clear err, so callers do
// that first, and a caller that needs to know whether a row was hit must ask for the affected
// count.
bool run(const QString &connection, const QString &sql, const QVariantList &values, ErrPair &err,
         int *affected = nullptr)
{
    CachedStatement q = StatementCache::prepare(QSqlDatabase::database(connection, false), sql);
    for (const QVariant &v : values)
        q->addBindValue(v);
    if (!q->exec()) {
        fail(err, q->lastError(), sql);
        return false;
    }
    if (affected)
        *affected = q->numRowsAffected();
    return true;
}

// An empty or non-numeric text becomes NULL. In a WHERE clause nothing equals NULL, so such an ID
// touches no row; in a SET clause it clears the reference. Unlike the overload for numbers, this
// one keeps a "0" as 0.
QVariant idOrNull(const QString &id)
{
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    return ok ? QVariant(value) : QVariant(QMetaType(QMetaType::LongLong));
}

} // namespace

// A write-protected disc is not an error: the function returns true and removed stays false. The
// caller has to look at both.
bool remove(const QString &connection, const QString &strID, bool &removed, ErrPair &err)
{
    err.clear();
    removed = false;
    const QVariant id = idOrNull(strID);
    // The lending history goes first because its condition reads the protection from the disc's
    // row. Once that row was deleted, the subquery would give NULL and the history would stay
    // behind. The ID is bound twice, for the history and for the subquery.
    if (!run(connection,
             QStringLiteral("DELETE FROM tblLeihhistorie WHERE nGeliehen = ? AND Kategorie = "
                            "'DVD-Archiv' AND (SELECT [Schreibgeschützt] FROM tblDVDArchivMain "
                            "WHERE ID = ?) = 0"),
             {id, id}, err))
        return false;
    int affected = 0;
    if (!run(connection,
             QStringLiteral("DELETE FROM tblDVDArchivMain WHERE ID = ? AND [Schreibgeschützt] = 0"),
             {id}, err, &affected))
        return false;
    removed = affected > 0;
    return true;
}

// Has no condition on the write protection, unlike setCoverLink, so a protected disc can still be
// lent and returned. An empty borrower ID clears the column.
bool setBorrower(const QString &connection, const QString &strID, const QString &strIDLeiher,
                 ErrPair &err)
{
    err.clear();
    return run(connection,
               QStringLiteral("UPDATE tblDVDArchivMain SET nVerliehen = ? WHERE ID = ?"),
               {idOrNull(strIDLeiher), idOrNull(strID)}, err);
}

// A protected disc keeps its link and the result is still true, as the count of affected rows is
// not requested. An empty cover ID removes the link.
bool setCoverLink(const QString &connection, const QString &strID, const QString &strCoverID,
                  ErrPair &err)
{
    err.clear();
    return run(connection,
               QStringLiteral("UPDATE tblDVDArchivMain SET nCover = ? WHERE ID = ? AND "
                              "[Schreibgeschützt] = 0"),
               {idOrNull(strCoverID), idOrNull(strID)}, err);
}

// Not just a query: a person who is not yet in tblLeiher is added by lookupId. A blank name gives
// an empty ID and adds nothing.
bool borrowerID(const QString &connection, const QString &strPerson, QString &strIDLeiher,
                ErrPair &err)
{
    err.clear();
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    qint64 id = 0;
    if (!lookupId(db, QStringLiteral("tblLeiher"), QStringLiteral("Person"), strPerson, id, err))
        return false;
    strIDLeiher = id == 0 ? QString() : QString::number(id);
    return true;
}

// Should several lendings be open, the one with the highest ID wins, since only the first row of
// the descending order is read. Without an open lending both dates stay empty and the result is
// true.
bool openLending(const QString &connection, const QString &strID, QString &von, QString &bis,
                 ErrPair &err)
{
    err.clear();
    von.clear();
    bis.clear();
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.prepare(QStringLiteral("SELECT Von, Bis FROM tblLeihhistorie WHERE nGeliehen = ? AND "
                             "Kategorie = 'DVD-Archiv' AND [Zurück] = 0 ORDER BY ID DESC"));
    q.addBindValue(idOrNull(strID));
    if (!q.exec()) {
        fail(err, q.lastError(), QStringLiteral("tblLeihhistorie"));
        return false;
    }
    if (q.next()) {
        von = q.value(0).toString().left(10);
        bis = q.value(1).toString().left(10);
    }
    return true;
}

// Empties the picture stored in the disc's own row; the link in nCover is not touched. A protected
// disc keeps its picture, and the result is true all the same.
bool clearPreviewCover(const QString &connection, const QString &strID, ErrPair &err)
{
    err.clear();
    return run(connection,
               QStringLiteral("UPDATE tblDVDArchivMain SET Cover = NULL WHERE ID = ? AND "
                              "[Schreibgeschützt] = 0"),
               {idOrNull(strID)}, err);
}

} // namespace DVDArchivStore
