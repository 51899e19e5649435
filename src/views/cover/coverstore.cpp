/*
 * Reads and writes cover entries in tblCover and their disc images in tblCD over the main
 * catalogue's named connection. Statements go through run, which prepares, binds and executes, and
 * turns a failure into a filled ErrPair and false. The functions that change pictures carry the
 * write-protection test inside the SQL itself, so no change can slip in between a check and the
 * write. save and remove touch several values or tables and therefore work inside a WriteScope;
 * the other writers rely on one statement being atomic. load leaves a baseline in asRead, which
 * save compares with the current values to find the columns to write.
 */
#include "views/cover/coverstore.h"

#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/writegroup.h"
#include "errlog/krondel.h"
#include "views/cover/coverlogic.h"
#include "views/storesupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace CoverStore {

namespace {

const QString Module = QStringLiteral("CoverStore");

// The second argument keeps Qt from opening a closed connection here; a statement on it then fails
// in run and is reported like any other error.
QSqlDatabase db()
{
    return QSqlDatabase::database(g_conMainDB, false);
}

// Returns false in every case, so a caller can report and leave with one return statement.
bool fail(ErrPair &err, const QSqlError &e, const char *procedure)
{
    DbError::fill(err, e, Module, QStringLiteral("Function"), QString::fromLatin1(procedure));
    return false;
}

// Binds by position, so the order of values must match the question marks in sql. The caller owns
// the query and reads rows, affected counts or the new key from it afterwards.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values, ErrPair &err,
         const char *procedure)
{
    if (!q.prepare(sql))
        return fail(err, q.lastError(), procedure);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return fail(err, q.lastError(), procedure);
    return true;
}

// The order of these names is a contract: entryValues, rowValues and asRead use the same
// positions, and save pairs them by index. A new column has to be added in all of them at the same
// place.
const QStringList &entryColumns()
{
    static const QStringList names = {QStringLiteral("Name"), QStringLiteral("Schreibgeschützt"),
                                      QStringLiteral("nCoverTyp"),
                                      QStringLiteral("nCoverKategorie")};
    return names;
}

// The entry's values of entryColumns as a save binds them.
QVariantList entryValues(const CoverEntry &entry)
{
    // Ids arrive as text from load and from the panel's lists. Turning "7" into the integer 7, and
    // a missing id into a typed null, lets save compare like with like.
    const auto idOrNull = [](const QVariant &id) {
        return id.isNull() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(id.toInt());
    };
    return {entry.name, entry.schreibgeschuetzt ? -1 : 0, idOrNull(entry.typId),
            idOrNull(entry.kategorieId)};
}

// A stored row's values of entryColumns as a save binds them.
QVariantList rowValues(const QSqlRecord &row)
{
    // Takes the detour over a CoverEntry so that a stored row passes through the same conversions
    // as an edited one; otherwise equal values could look different.
    CoverEntry e;
    e.name = row.value(QStringLiteral("Name")).toString();
    e.schreibgeschuetzt = row.value(QStringLiteral("Schreibgeschützt")).toInt() != 0;
    e.typId = row.value(QStringLiteral("nCoverTyp"));
    e.kategorieId = row.value(QStringLiteral("nCoverKategorie"));
    return entryValues(e);
}

// Null, fewer than two bytes or bytes of no known format all give a null image, so a damaged
// picture shows as an empty box and does not fail the load.
QImage decode(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QByteArray bytes = v.toByteArray();
    return bytes.size() < 2 ? QImage() : QImage::fromData(bytes);
}

} // namespace

// Works on a local entry and copies it out at the end, so a failed read leaves the caller's entry
// as it was.
bool load(const QString &strID, CoverEntry &entry, ErrPair &err)
{
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("SELECT ID, Name, Front, FrontDateityp, FrontDateigrösse, Back, "
                            "BackDateityp, BackDateigrösse, Inlay, InlayDateityp, "
                            "InlayDateigrösse, nCoverTyp, nCoverKategorie, Schreibgeschützt "
                            "FROM tblCover WHERE ID = ?"),
             {strID}, err, "load"))
        return false;
    // No row is reported as an error of its own, since the query itself succeeded and lastError
    // would say nothing.
    if (!q.next()) {
        err.lngErrNo = 3021;
        err.strErrDescr =
            Krondel::errorText(QStringLiteral("No current record."), QStringLiteral("CoverStore"),
                               QStringLiteral("Function"), QStringLiteral("load"));
        return false;
    }
    CoverEntry e;
    e.id = q.value(0).toString();
    e.name = q.value(1).toString();
    // Expects picture, type and size in three neighbouring columns: side(5, ...) reads Back from
    // 5, its type from 6 and its size from 7. Changing the SELECT list means changing these
    // numbers.
    auto side = [&q](int col, QImage &pic, QString &type, double &size) {
        if (q.value(col).isNull()) {
            pic = QImage();
            type.clear();
            size = 0;
            return;
        }
        pic = decode(q.value(col));
        type = q.value(col + 1).toString();
        size = q.value(col + 2).toDouble();
    };
    side(2, e.front, e.frontType, e.frontSize);
    side(5, e.back, e.backType, e.backSize);
    side(8, e.inlay, e.inlayType, e.inlaySize);
    e.typId = q.value(11).isNull() ? QVariant() : QVariant(q.value(11).toString());
    e.kategorieId = q.value(12).isNull() ? QVariant() : QVariant(q.value(12).toString());
    e.schreibgeschuetzt = q.value(13).toInt() != 0;
    // Taken through entryValues, the same way save builds its values, so an untouched entry
    // compares as unchanged.
    e.asRead = entryValues(e);
    entry = e;
    return true;
}

// The list is emptied before the query runs, so after a failure the caller holds no disc images
// rather than old ones.
bool discs(const QString &strID, QList<DiscImage> &list, ErrPair &err)
{
    list.clear();
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!run(q,
             QStringLiteral("SELECT CDID, Dateityp, Dateigrösse, CD FROM tblCD WHERE CoverID = ? "
                            "ORDER BY CDID"),
             {strID}, err, "discs"))
        return false;
    while (q.next()) {
        DiscImage d;
        d.cdid = q.value(0).toString();
        d.type = q.value(1).toString();
        d.size = q.value(2).toString();
        d.picture = decode(q.value(3));
        list << d;
    }
    return true;
}

bool save(CoverEntry &entry, ErrPair &err, StoreSupport::OtherChanges *others)
{
    err.clear();
    QSqlDatabase d = db();
    // Opened before the comparison with other programs' changes, so that the weighing and the
    // UPDATE belong to one transaction.
    WriteScope scope(d);
    if (!scope.isOpen())
        return StoreSupport::scopeFailed(err, scope, Module, "save");
    const QStringList &names = entryColumns();
    const QVariantList now = entryValues(entry);
    const QVariantList &then = entry.asRead;
    QList<qsizetype> changed;
    for (qsizetype c = 0; c < names.size(); ++c) {
        // A baseline of another length, such as the empty one of an entry that was not loaded,
        // marks each column as changed.
        if (then.size() != names.size() || !StoreSupport::sameStoredValue(then.at(c), now.at(c)))
            changed << c;
    }
    if (others && then.size() == names.size() &&
        !StoreSupport::weighOtherChanges(QStringLiteral("tblCover"), entry.id,
                                         {names, then, now, rowValues}, changed, *others, err,
                                         Module)) {
        scope.rollback();
        return false;
    }
    // With nothing changed no UPDATE is sent. Changed positions 0 and 2 give "[Name] = ?,
    // [nCoverTyp] = ?", with the entry's key bound last for the WHERE.
    if (!changed.isEmpty()) {
        QStringList sets;
        QVariantList values;
        for (const qsizetype c : std::as_const(changed)) {
            sets << QLatin1Char('[') + names.at(c) + QStringLiteral("] = ?");
            values << now.at(c);
        }
        values << entry.id;
        QSqlQuery q(d);
        if (!run(q,
                 QStringLiteral("UPDATE tblCover SET %1 WHERE ID = ?")
                     .arg(sets.join(QStringLiteral(", "))),
                 values, err, "save")) {
            scope.rollback();
            return false;
        }
    }
    if (!scope.commit())
        return StoreSupport::scopeFailed(err, scope, Module, "save");
    // What is stored now, for the next save of the entry.
    if (then.size() == names.size()) {
        // Moved forward only after the commit; after a failed save the old baseline still finds
        // the same differences.
        for (const qsizetype c : std::as_const(changed))
            entry.asRead[c] = now.at(c);
    }
    return true;
}

// True means no database error, not that something was stored: an unknown side, a missing entry
// and a protected one return true with written false.
bool storeSide(const QString &strID, const QString &side, const QByteArray &bytes,
               const QString &fileType, double size, bool &written, ErrPair &err)
{
    written = false;
    const QString col = CoverLogic::sideColumn(side);
    if (col.isEmpty())
        return true;
    // The column name cannot be bound, so it comes from sideColumn's fixed set. "Front" fills
    // Front, FrontDateityp and FrontDateigrösse.
    QSqlQuery q(db());
    if (!run(q,
             QStringLiteral("UPDATE tblCover SET %1 = ?, %1Dateityp = ?, %1Dateigrösse = ? "
                            "WHERE ID = ? AND Schreibgeschützt = 0")
                 .arg(col),
             {bytes, fileType, size, strID}, err, "storeSide"))
        return false;
    written = q.numRowsAffected() > 0;
    return true;
}

bool addDisc(const QString &strID, const QByteArray &bytes, const QString &fileType, double size,
             QString &cdid, ErrPair &err)
{
    cdid.clear();
    QSqlQuery q(db());
    // The INSERT selects its key from tblCover, so a missing or protected entry yields no source
    // row and nothing is inserted.
    if (!run(q,
             QStringLiteral("INSERT INTO tblCD (CoverID, CD, Dateityp, Dateigrösse) SELECT ID, ?, "
                            "?, ? FROM tblCover WHERE ID = ? AND Schreibgeschützt = 0"),
             {bytes, fileType, size, strID}, err, "addDisc"))
        return false;
    // Read only when a row went in; an empty cdid together with true tells the caller that the
    // entry took no image.
    if (q.numRowsAffected() > 0)
        cdid = q.lastInsertId().toString();
    return true;
}

bool deleteSide(const QString &strID, const QString &side, ErrPair &err)
{
    const QString col = CoverLogic::sideColumn(side);
    if (col.isEmpty())
        return true;
    QSqlQuery q(db());
    return run(q,
               QStringLiteral("UPDATE tblCover SET %1 = NULL, %1Dateityp = '', %1Dateigrösse = 0 "
                              "WHERE ID = ? AND Schreibgeschützt = 0")
                   .arg(col),
               {strID}, err, "deleteSide");
}

// The entry's key is bound twice, for the disc row and for the protection test. Without a cover
// row the subquery is null and nothing is deleted.
bool deleteDisc(const QString &strID, const QString &cdid, ErrPair &err)
{
    QSqlQuery q(db());
    return run(q,
               QStringLiteral("DELETE FROM tblCD WHERE CoverID = ? AND CDID = ? AND (SELECT "
                              "Schreibgeschützt FROM tblCover WHERE ID = ?) = 0"),
               {strID, cdid, strID}, err, "deleteDisc");
}

bool sideBytes(const QString &strID, const QString &side, QByteArray &bytes, ErrPair &err)
{
    bytes.clear();
    const QString col = CoverLogic::sideColumn(side);
    if (col.isEmpty())
        return true;
    QSqlQuery q(db());
    if (!run(q, QStringLiteral("SELECT %1 FROM tblCover WHERE ID = ?").arg(col), {strID}, err,
             "sideBytes"))
        return false;
    if (q.next())
        bytes = q.value(0).toByteArray();
    return true;
}

bool discBytes(const QString &cdid, QByteArray &bytes, ErrPair &err)
{
    bytes.clear();
    QSqlQuery q(db());
    if (!run(q, QStringLiteral("SELECT CD FROM tblCD WHERE CDID = ?"), {cdid}, err, "discBytes"))
        return false;
    if (q.next())
        bytes = q.value(0).toByteArray();
    return true;
}

bool create(const QString &name, qint32 typId, qint32 kategorieId, QString &strNewID, ErrPair &err)
{
    QSqlQuery q(db());
    const QVariant none(QMetaType(QMetaType::Int));
    if (!run(q,
             QStringLiteral("INSERT INTO tblCover (Name, nCoverTyp, nCoverKategorie, "
                            "Schreibgeschützt) VALUES (?, ?, ?, 0)"),
             {name, typId > 0 ? QVariant(typId) : none,
              kategorieId > 0 ? QVariant(kategorieId) : none},
             err, "create"))
        return false;
    strNewID = q.lastInsertId().toString();
    return true;
}

// Returns true with deleted false when there was nothing to do, so a bulk delete goes on past
// protected entries.
bool remove(const QString &strID, LinkChanges &changes, bool &deleted, ErrPair &err)
{
    deleted = false;
    QSqlDatabase d = db();
    QSqlQuery q(d);
    if (!run(q, QStringLiteral("SELECT Schreibgeschützt FROM tblCover WHERE ID = ?"), {strID}, err,
             "remove"))
        return false;
    if (!q.next() || q.value(0).toInt() != 0)
        return true; // gone already, or protected: nothing to do
    // Ends the SELECT before the write scope opens; the same query object then serves the updates.
    q.finish();
    WriteScope scope(d);
    if (!scope.isOpen())
        return StoreSupport::scopeFailed(err, scope, Module, "remove");
    // Collected apart from changes and merged after the commit, so that a failed delete reports no
    // changed category.
    LinkChanges found;
    struct Link
    {
        const char *table;
        bool LinkChanges::*flag;
    };
    const Link linksOf[] = {{"tblAudioMain", &LinkChanges::audio},
                            {"tblVideoMain", &LinkChanges::video},
                            {"tblDVDArchivMain", &LinkChanges::myDvd}};
    bool ok = true;
    for (const Link &l : linksOf) {
        ok = run(q,
                 QStringLiteral("UPDATE %1 SET nCover = NULL WHERE nCover = ?")
                     .arg(QLatin1String(l.table)),
                 {strID}, err, "remove");
        if (!ok)
            break;
        if (q.numRowsAffected() > 0)
            found.*(l.flag) = true;
    }
    ok =
        ok && run(q, QStringLiteral("DELETE FROM tblCD WHERE CoverID = ?"), {strID}, err, "remove");
    ok = ok && run(q, QStringLiteral("DELETE FROM tblCover WHERE ID = ? AND Schreibgeschützt = 0"),
                   {strID}, err, "remove");
    if (!ok || !scope.commit()) {
        // With ok still true it was the commit that failed and err is empty so far; otherwise run
        // has filled it already.
        if (ok)
            fail(err, d.lastError(), "remove");
        return false;
    }
    // Or-ed in, because a bulk delete passes the same object for one entry after another.
    changes.audio = changes.audio || found.audio;
    changes.video = changes.video || found.video;
    changes.myDvd = changes.myDvd || found.myDvd;
    deleted = true;
    return true;
}

bool links(const QString &strID, CoverLinks &result, ErrPair &err)
{
    result = CoverLinks();
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!run(q,
             QStringLiteral("SELECT ID, 'Audio' AS Kategorie FROM tblAudioMain WHERE nCover = ? "
                            "UNION SELECT ID, 'Video' AS Kategorie FROM tblVideoMain WHERE nCover "
                            "= ? UNION SELECT ID, 'DVDArchiv' AS Kategorie FROM tblDVDArchivMain "
                            "WHERE nCover = ? ORDER BY Kategorie, ID"),
             {strID, strID, strID}, err, "links"))
        return false;
    // Rows come sorted by category, so the loop can stop at the first row of another one. Audio
    // entries 3 and 8 and a video entry 2 give "Audio" with 3 and 8.
    while (q.next()) {
        const QString k = q.value(1).toString();
        if (result.kategorie.isEmpty())
            result.kategorie = k;
        else if (k.compare(result.kategorie, Qt::CaseInsensitive) != 0)
            break;
        result.ids << q.value(0).toString();
    }
    return true;
}

} // namespace CoverStore
