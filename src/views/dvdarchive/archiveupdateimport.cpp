/*
 * Imports an unpacked update package into the archive database and reads back which versions are
 * installed. importPackage streams the update file through the parser and hands full batches of
 * discs to writeDiscs; the rest of the batch, writeCovers, writeVersion and the commit follow, and
 * the first step that fails ends the chain in a rollback. Findings gather in a working Report that
 * reaches the caller after the commit. The covers have to come after the discs, because they
 * update rows by ID that the same package may just have inserted.
 */
#include "views/dvdarchive/archiveupdateimport.h"
#include "platform/boundedread.h"

#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace ArchiveUpdateImport {

namespace {

const QString Module = QStringLiteral("ctlDVDArchiv");
const QString Procedure = QStringLiteral("objDVDArchivUpdate_InstallUpdate");
// Window events run after this many rows or covers, so the update window
// keeps repainting without slowing a large package down.
constexpr int PumpEvery = 64;
// Discs read before they are written; a multiple of PumpEvery.
constexpr qsizetype DiscBatch = 16 * PumpEvery;

// The 27 placeholders are bound by position, so this column list and the value list in writeDiscs
// must keep the same order. A known ID is updated in place, which leaves columns not named here,
// such as Cover, as they are.
const QString InsertDisc = QStringLiteral(
    "INSERT INTO tblDVDArchivMain (ID, Titel, Originaltitel, FSK, Länge, Regie, Schauspieler, "
    "Genre, Land, Jahr, EAN, DVDVö, Studio, Bildformate, Tonformate, Sprachen, Untertitel, "
    "Extras, Indiziert, DVDTyp, DVDAnzahl, Regionalcode, Verpackung, InfoLink, Inhalt, MultiBox, "
    "Medium) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?) "
    "ON CONFLICT(ID) DO UPDATE SET Titel = excluded.Titel, Originaltitel = excluded.Originaltitel, "
    "FSK = excluded.FSK, Länge = excluded.Länge, Regie = excluded.Regie, "
    "Schauspieler = excluded.Schauspieler, Genre = excluded.Genre, Land = excluded.Land, "
    "Jahr = excluded.Jahr, EAN = excluded.EAN, DVDVö = excluded.DVDVö, Studio = excluded.Studio, "
    // Picture formats and the plot text are left as they are when the
    // package brings none.
    "Bildformate = COALESCE(excluded.Bildformate, tblDVDArchivMain.Bildformate), "
    "Tonformate = excluded.Tonformate, Sprachen = excluded.Sprachen, "
    "Untertitel = excluded.Untertitel, Extras = excluded.Extras, "
    "Indiziert = excluded.Indiziert, DVDTyp = excluded.DVDTyp, DVDAnzahl = excluded.DVDAnzahl, "
    "Regionalcode = excluded.Regionalcode, Verpackung = excluded.Verpackung, "
    "InfoLink = excluded.InfoLink, "
    "Inhalt = COALESCE(excluded.Inhalt, tblDVDArchivMain.Inhalt), "
    "MultiBox = excluded.MultiBox, Medium = excluded.Medium");

// Reports a database error under this module's and procedure's name, so that the helpers below
// share one origin in the log.
void dbFailure(ErrPair &err, const QSqlError &error)
{
    DbError::fill(err, error, Module, QStringLiteral("Sub"), Procedure);
}

// count is the number of items already done: with PumpEvery at 64, events run after items 64, 128
// and so on. Callers increment first, because a count of 0 would pump too.
void pumpEvery(int count)
{
    if (count % PumpEvery == 0)
        Services::events().processEvents();
}

// The plot text of a disc, or null when the package has none for it.
QVariant plotText(const QString &folder, qint32 id, bool english)
{
    // Disc 4711, for example, has its plot in dvdinhalt/4711.txt.
    QFile file(QDir(folder).filePath(QStringLiteral("dvdinhalt/%1.txt").arg(id)));
    // The null makes the COALESCE in InsertDisc keep the plot the row already has. A missing,
    // unopenable, oversized or empty file is treated alike, and no note is written for it.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QVariant();
    QByteArray bytes;
    // A plot is a few kilobytes; a larger file is no plot of the package.
    if (!BoundedRead::readAll(file, BoundedRead::TextBytes, bytes))
        return QVariant();
    const QString text = ArchiveUpdateFile::decode(bytes, english);
    // An empty string would pass the COALESCE and wipe a stored plot, so it is turned into null as
    // well.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Prefix that ties a finding or an error to its line of the update file, for example "Zeile 12: ".
QString lineText(int line)
{
    return GetString(60008, QStringLiteral("Zeile ")) + QString::number(line) +
           QStringLiteral(": ");
}

// Runs one prepared upsert for the discs of a batch, inside the transaction the caller has opened.
// An empty batch succeeds after the prepare, which the last call in importPackage relies on. When
// a disc is refused, the ones before it stay written until the caller rolls back.
bool writeDiscs(QSqlDatabase &db, const QString &folder,
                const QList<ArchiveUpdateFile::Disc> &discs, bool english, Report &report,
                ErrPair &err)
{
    QSqlQuery q(db);
    if (!q.prepare(InsertDisc)) {
        dbFailure(err, q.lastError());
        return false;
    }
    // Starts anew with each batch. As a full batch of 1024 discs is a multiple of 64, it ends on a
    // pump and the rhythm carries on in the next one.
    int done = 0;
    for (const ArchiveUpdateFile::Disc &d : discs) {
        const auto text = [](const QString &s) { return QVariant(s); };
        const QVariantList values = {d.id,
                                     text(d.titel),
                                     text(d.originaltitel),
                                     text(d.fsk),
                                     d.laenge,
                                     text(d.regie),
                                     text(d.schauspieler),
                                     text(d.genre),
                                     text(d.land),
                                     d.jahr,
                                     d.ean,
                                     d.dvdvoe,
                                     text(d.studio),
                                     d.bildformate,
                                     text(d.tonformate),
                                     text(d.sprachen),
                                     text(d.untertitel),
                                     text(d.extras),
                                     d.indiziert,
                                     text(d.dvdtyp),
                                     d.dvdanzahl,
                                     text(d.regionalcode),
                                     text(d.verpackung),
                                     text(d.infolink),
                                     plotText(folder, d.id, english),
                                     d.multibox,
                                     text(d.medium)};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec()) {
            dbFailure(err, q.lastError());
            // dbFailure has to run first: it sets the description that the line number is put in
            // front of.
            err.strErrDescr = lineText(d.line) + err.strErrDescr;
            return false;
        }
        // The notes of a disc are taken over once its row is written, not before.
        for (const QString &note : d.notes)
            report.addNote(lineText(d.line) + note);
        ++report.discs;
        pumpEvery(++done);
    }
    return true;
}

// Goes through the cover folder file by file; a package without that folder counts as complete. An
// unusable name or an unreadable or oversized file costs a note, while a statement the database
// refuses ends the import.
bool writeCovers(QSqlDatabase &db, const QString &folder, Report &report, ErrPair &err)
{
    const QDir covers(QDir(folder).filePath(QStringLiteral("dvdcover")));
    if (!covers.exists())
        return true;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE tblDVDArchivMain SET Cover = ? WHERE ID = ?"))) {
        dbFailure(err, q.lastError());
        return false;
    }
    // By name, so that of two files naming one disc the same one wins
    // every time.
    const QStringList files = covers.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    int done = 0;
    for (const QString &name : files) {
        const std::optional<qint32> id = ArchiveUpdateFile::coverID(name);
        if (!id) {
            report.addNote(GetString(60010, QStringLiteral("Cover-Datei mit unbrauchbarem "
                                                            "Namen: ")) +
                           name);
            continue;
        }
        QFile file(covers.filePath(name));
        QByteArray cover;
        if (!file.open(QIODevice::ReadOnly)) {
            report.addNote(GetString(60011, QStringLiteral("Cover-Datei nicht lesbar: ")) + name);
            continue;
        }
        if (!BoundedRead::readAll(file, BoundedRead::PictureBytes, cover)) {
            report.addNote(BoundedRead::tooLargeText(name, BoundedRead::PictureBytes));
            continue;
        }
        // Bound by position, so the values of the previous file are replaced in the reused query.
        q.bindValue(0, cover);
        q.bindValue(1, *id);
        if (!q.exec()) {
            dbFailure(err, q.lastError());
            return false;
        }
        // The UPDATE creates no row: for an ID without a disc it succeeds and changes nothing, so
        // the affected-row count is what reveals a cover without an entry.
        if (q.numRowsAffected() < 1)
            report.addNote(GetString(60009, QStringLiteral("Cover-Datei ohne passenden "
                                                            "Archiv-Eintrag: ")) +
                           name);
        else
            ++report.covers;
        // Files skipped above do not count here; only those that reached the statement do.
        pumpEvery(++done);
    }
    return true;
}

// Row 1 holds the normal stream, row 2 the HD stream, whatever their order.
bool writeVersion(QSqlDatabase &db, qint32 row, const QString &version, ErrPair &err)
{
    // The update is tried first and the insert runs when it matched no row, so a table that lacks
    // the row still ends up with the version.
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("UPDATE tblUpdateVersion SET LastUpdateVersion = ? WHERE ID = ?"))) {
        dbFailure(err, q.lastError());
        return false;
    }
    // Version first, then the ID, as the placeholders stand; the insert below takes them the other
    // way round.
    q.addBindValue(version);
    q.addBindValue(row);
    if (!q.exec()) {
        dbFailure(err, q.lastError());
        return false;
    }
    if (q.numRowsAffected() > 0)
        return true;
    if (!q.prepare(
            QStringLiteral("INSERT INTO tblUpdateVersion (ID, LastUpdateVersion) VALUES (?, ?)"))) {
        dbFailure(err, q.lastError());
        return false;
    }
    q.addBindValue(row);
    q.addBindValue(version);
    if (!q.exec()) {
        dbFailure(err, q.lastError());
        return false;
    }
    return true;
}

// Meant for the time after the commit, when the files are no longer needed for another attempt.
// The results of the removals are not looked at, so a file that cannot be deleted does not turn a
// finished import into a failed one.
void removePackageFiles(const QString &folder, bool hd)
{
    const QDir dir(folder);
    QFile::remove(dir.filePath(updateFileName(hd)));
    QDir(dir.filePath(QStringLiteral("dvdcover"))).removeRecursively();
    QDir(dir.filePath(QStringLiteral("dvdinhalt"))).removeRecursively();
}

} // namespace

QString updateFileName(bool hd)
{
    return hd ? QStringLiteral("tavlin_hd.csv") : QStringLiteral("tavlin.csv");
}

// Counts every note but keeps the text of the first ones; logText works out from the difference
// how many it leaves out.
void Report::addNote(const QString &note)
{
    ++noteCount;
    if (notes.size() < ArchiveUpdateFile::MaxKeptFindings)
        notes << note;
}

QString Report::logText(const QString &version) const
{
    // The error log keeps the first 64 Ki characters of an entry. Each list
    // takes whole lines as long as they fit below that, with room for the
    // module's suffix and for both endings; the lines it leaves out are
    // counted in its ending, which so always reaches the log.
    constexpr qsizetype MaxChars = 63 * 1024;
    const auto ending = [](qsizetype count) {
        return GetString(60015, QStringLiteral("... und %1 weitere, hier nicht aufgeführt."))
            .arg(count);
    };
    // The longest possible ending, with a ten-digit count, plus its line break. Both endings are
    // set aside before the first list starts, so that list cannot use up the space of the second
    // one's ending.
    const qsizetype endingRoom = ending(std::numeric_limits<int>::max()).size() + 1;
    QStringList lines;
    lines << GetString(60006, QStringLiteral("DVD-Archiv-Update ")) + version +
                 GetString(60007, QStringLiteral(": nicht übernommene Zeilen: ")) +
                 QString::number(refusedLines);
    // Length of the joined text so far; the 1 added for each further line is the line break that
    // join puts before it.
    qsizetype size = lines.first().size();
    const qsizetype room = MaxChars - 2 * endingRoom;
    // Takes items until the next one would pass room, then adds an ending for the rest. all is the
    // true count and may exceed the items kept: with 1000 findings, 200 of them kept and 150
    // fitting, the ending says 850.
    const auto list = [&](const QStringList &items, qsizetype all) {
        qsizetype listed = 0;
        for (const QString &item : items) {
            if (size + 1 + item.size() > room)
                break;
            lines << item;
            size += 1 + item.size();
            ++listed;
        }
        if (all > listed) {
            lines << ending(all - listed);
            size += 1 + lines.last().size();
        }
    };
    QStringList refused;
    for (const ArchiveUpdateFile::Refusal &r : refusals)
        refused << lineText(r.line) + r.reason;
    list(refused, refusedLines);
    // The notes get the space the refused lines have left. Even when not one of them fits, their
    // ending is still written.
    list(notes, noteCount);
    return lines.join(QLatin1Char('\n'));
}

bool importPackage(const QString &connection, const QString &folder, const QString &version,
                   const ArchiveUpdateFile::Options &options, Report &report, ErrPair &err)
{
    // Emptied at once and filled after the commit, so a failed import hands back an empty report.
    report = Report();
    QFile file(QDir(folder).filePath(updateFileName(options.hd)));
    if (!file.open(QIODevice::ReadOnly)) {
        err.lngErrNo = 53; // file not found
        err.strErrDescr =
            Krondel::errorText(file.fileName() + QStringLiteral(": ") + file.errorString(), Module,
                               QStringLiteral("Sub"), Procedure);
        return false;
    }
    // The false keeps Qt from opening a closed connection by itself, so the check below sees its
    // real state.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isOpen()) {
        err.lngErrNo = DbError::ClosedObject;
        err.strErrDescr = Krondel::errorText(QStringLiteral("The archive file is not open"), Module,
                                             QStringLiteral("Sub"), Procedure);
        return false;
    }
    // From here on a failure has to leave through the rollback below.
    if (QSqlError begun; !SqliteLayer::beginWrite(db, begun)) {
        dbFailure(err, begun);
        return false;
    }
    // The discs go into the transaction in batches while the file is read,
    // so a file of a million lines is never held whole.
    Report written;
    QList<ArchiveUpdateFile::Disc> batch;
    bool failed = false;
    // Writes and empties the batch. The result is also kept in failed, because the outcome of a
    // write inside the parser's callback has to be known after parse has returned. The language
    // flag is turned round: the options say german, writeDiscs asks for english.
    const auto writeBatch = [&] {
        failed = !writeDiscs(db, folder, batch, !options.german, written, err);
        batch.clear();
        return !failed;
    };
    const ArchiveUpdateFile::Parsed parsed =
        ArchiveUpdateFile::parse(file, options, [&](ArchiveUpdateFile::Disc &&d) {
            batch << std::move(d);
            // Up to 1023 discs are just collected; the 1024th fills the batch and has it written.
            // A refused write goes back to the parser as false.
            return batch.size() < DiscBatch || writeBatch();
        });
    file.close();
    // The refused lines are counted by the parser; until here, written holds the discs and their
    // notes.
    written.refusals = parsed.refusals;
    written.refusedLines = parsed.refusedLines;
    // The order matters. failed comes first, so nothing more is written after a refused batch;
    // then the discs that did not fill a batch, the covers that need those discs, and the version,
    // which must not be stored without its content. The commit is last.
    if (failed || !writeBatch() || !writeCovers(db, folder, written, err) ||
        !writeVersion(db, options.hd ? 2 : 1, version, err) || !db.commit()) {
        // The helpers fill err themselves, so an err without a number points to the commit. This
        // needs an err that comes in cleared.
        if (err.lngErrNo == 0)
            dbFailure(err, db.lastError());
        db.rollback();
        return false;
    }
    report = written;
    removePackageFiles(folder, options.hd);
    return true;
}

bool readVersions(const QString &connection, bool withHD, QString &normal, QString &hd,
                  ErrPair &err)
{
    // Emptied first, so a missing row or a failed query gives an empty version.
    normal.clear();
    hd.clear();
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.exec(QStringLiteral("SELECT ID, LastUpdateVersion FROM tblUpdateVersion "
                               "WHERE ID IN (1, 2)"))) {
        DbError::fill(err, q.lastError(), Module, QStringLiteral("Function"),
                      QStringLiteral("UpdateDVDArchivDB"));
        return false;
    }
    while (q.next()) {
        const QString value = q.value(1).toString();
        // The query lets through IDs 1 and 2, so a row that is not 1 is the HD one; it is passed
        // over unless withHD is set.
        if (q.value(0).toInt() == 1)
            normal = value;
        else if (withHD)
            hd = value;
    }
    return true;
}

} // namespace ArchiveUpdateImport
