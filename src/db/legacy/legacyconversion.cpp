/*
 * Brings a version 1 catalogue forward in two steps, each started by an entry point that puts a
 * start message and a busy window around a worker function. tavlin11 changes the open main
 * database inside one transaction, while tavlin20 reads that database and lets fillCatalogue fill
 * a temporary file whose content then goes to the target. Statements remembers the first failure
 * and skips what follows, so a worker can list its steps and test the outcome at the end. Failures
 * travel back in an ErrPair, to which failWith adds the procedure's name.
 */
#include "db/legacy/legacyconversion.h"

#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/legacy/cataloguecopy.h"
#include "db/legacy/conversionreport.h"
#include "db/legacy/legacyschema.h"
#include "db/legacy/legacytext.h"
#include "db/legacy/oldcataloguecleanup.h"
#include "db/migration/migrationcontext.h"
#include "db/migration/safetycopy.h"
#include "db/sqlitelayer.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>
#include <sqlite3.h>

namespace {

// The stages must stay within the number given to showBusyWindow: tavlin11 counts up to 5,
// fillCatalogue up to 6.
void progress(qint16 stage)
{
    DBMigrator::AnimationProgress(stage);
}

// Takes three consecutive text numbers starting at first, so 626 also uses 627 and 628, and 629
// uses 630 and 631. A new caller needs such a run of three.
void startMessage(int first, const QString &german)
{
    Services::messages().show(
        MessageService::join(
            {GetString(first, german),
             GetString(first + 1, QStringLiteral("Dies kann einige Minuten dauern.")), QString(),
             GetString(first + 2, QStringLiteral("Bitte warten Sie und versuchen Sie nicht, "
                                                 "Tavlin erneut zu starten."))}),
        MessageService::Icon::Information);
}

// Statements of one step in order; the first failure is kept.
class Statements
{
public:
    explicit Statements(const QSqlDatabase &db) : m_db(db) {}

    // A text without a number also counts as a failure.
    bool ok() const { return m_errNo == 0 && m_errText.isEmpty(); }

    // Binds the values by position, the first to the first question mark. After an earlier failure
    // it returns false without touching the database, so false can also mean "not run".
    bool exec(const QString &sql, const QVariantList &values = {}, bool ignoreFailure = false)
    {
        if (!ok())
            return false;
        QSqlQuery q(m_db);
        bool done = q.prepare(sql);
        if (done) {
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            done = q.exec();
        }
        // lastError() covers both cases here, a statement that could not be prepared and one that
        // failed while running.
        if (!done && !ignoreFailure)
            fail(DbError::fromSqlError(q.lastError()), q.lastError().databaseText());
        return done;
    }

    // Later failures are dropped because they are often mere consequences of the first. A number
    // of 0 becomes GeneralFailure, so that ok() turns false even when the text is empty as well.
    void fail(qint32 number, const QString &text)
    {
        if (!ok())
            return;
        m_errNo = number ? number : DbError::GeneralFailure;
        m_errText = text;
    }

    // Call it only when ok() is false: failWith turns the number 0 into GeneralFailure, so even a
    // clean run would come back as an error.
    ErrPair error(const QString &procedure) const
    {
        ErrPair err;
        failWith(err, m_errNo, m_errText, procedure);
        return err;
    }
    // The failure without a module suffix (the caller adds its own).
    ErrPair raw() const { return ErrPair{m_errNo, m_errText}; }

private:
    QSqlDatabase m_db;
    qint32 m_errNo = 0;
    QString m_errText;
};

// Whether the connection is still inside the transaction it began: some
// failures (a full disk, an I/O error) make SQLite roll it back by itself,
// and what came after would then be written at once.
bool inTransaction(const QSqlDatabase &db)
{
    // SQLite's autocommit flag is 0 exactly while a transaction is open. A connection without a
    // handle counts as having none.
    sqlite3 *handle = SqliteLayer::handle(db);
    return handle && sqlite3_get_autocommit(handle) == 0;
}

// Empty when the connection has no handle or its main database has no file name, as with one in
// memory. tavlin20 relies on this to recognise a closed catalogue.
QString fileOf(const QSqlDatabase &db)
{
    sqlite3 *handle = SqliteLayer::handle(db);
    const char *file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    return file && *file ? QFileInfo(QString::fromUtf8(file)).absoluteFilePath() : QString();
}

// Canonical paths resolve links and ".." but are empty for a file that does not exist. If either
// file is missing, as a new target is, the absolute paths are compared instead.
bool samePath(const QString &a, const QString &b)
{
    const QFileInfo x(a);
    const QFileInfo y(b);
    const QString cx = x.canonicalFilePath();
    const QString cy = y.canonicalFilePath();
    if (!cx.isEmpty() && !cy.isEmpty())
        return cx == cy;
    return x.absoluteFilePath() == y.absoluteFilePath();
}

// Gives a column another declared type, keeping the table's rows, keys,
// indexes and key counter (SQLite changes a column only by rebuilding the
// table). Nothing happens when the column already has that type.
void retypeColumn(Statements &s, const QSqlDatabase &db, const QString &table,
                  const QString &column, const QString &type)
{
    QString create;
    QStringList indexes;
    {
        // The block ends the query before the table is dropped further down; SQLite refuses DROP
        // TABLE while a SELECT is still open on the connection. Indexes without SQL text are those
        // SQLite makes for UNIQUE and PRIMARY KEY, and the new CREATE TABLE brings them back by
        // itself.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE tbl_name = ? AND sql "
                                 "IS NOT NULL"));
        q.addBindValue(table);
        if (!q.exec()) {
            s.fail(DbError::fromSqlError(q.lastError()), q.lastError().databaseText());
            return;
        }
        while (q.next()) {
            if (q.value(0).toString() == QLatin1String("table"))
                create = q.value(1).toString();
            else if (q.value(0).toString() == QLatin1String("index"))
                indexes << q.value(1).toString();
        }
    }
    if (create.isEmpty()) {
        s.fail(DbError::TableNotFound, QStringLiteral("no such table: ") + table);
        return;
    }
    // Group 1 is the column name, quoted or not, with the blanks after it; group 2 is the type
    // with its length, if any. In "[AudioCDToc] TEXT(50)" group 2 is "TEXT(50)". The lookbehind
    // keeps the name from matching the tail of a longer one.
    const QRegularExpression definition(
        QStringLiteral("(?<![\\w])([\\[\"`]?%1[\\]\"`]?\\s+)([A-Za-z]+(?:\\s*\\(\\s*\\d+\\s*\\))?)")
            .arg(QRegularExpression::escape(column)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = definition.match(create);
    if (!m.hasMatch()) {
        s.fail(DbError::MissingParameter, QStringLiteral("no such column: ") + column);
        return;
    }
    // The length counts as part of the type, so TEXT(50) differs from TEXT and leads to a rebuild.
    if (m.captured(2).compare(type, Qt::CaseInsensitive) == 0)
        return;
    // Only the type is exchanged in the stored statement, so the other columns, defaults and
    // constraints return unchanged when it is run again.
    create.replace(m.capturedStart(2), m.capturedLength(2), type);
    QVariant counter;
    {
        // Read before the drop, because SQLite deletes a table's sqlite_sequence row along with
        // the table. The query fails where no table uses AUTOINCREMENT; counter then stays null,
        // which is no error.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
        q.addBindValue(table);
        if (q.exec() && q.next())
            counter = q.value(0);
    }
    const QString copy = QStringLiteral("temp.[tavlin_retype]");
    // A temporary table lives as long as its connection, so one of this name could still be there.
    s.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(copy));
    // CREATE TABLE AS keeps the values but not keys or constraints, so this copy is just a store
    // for the rows. The rowid gets a column of its own, since SELECT * does not return it for a
    // table without an INTEGER PRIMARY KEY.
    s.exec(QStringLiteral("CREATE TABLE %1 AS SELECT rowid AS [tavlin_rowid], * FROM %2")
               .arg(copy, sqlName(table)));
    // Drops the table's indexes too; they are created again from their saved SQL once the rows are
    // back.
    s.exec(QStringLiteral("DROP TABLE %1").arg(sqlName(table)));
    s.exec(create);
    QSqlQuery cols(db);
    QStringList names;
    // The column list is read from the new table and used for both sides of the INSERT, so each
    // value returns to the column of the same name. If the list stays empty, the INSERT is invalid
    // SQL and the failure lands in s.
    if (cols.exec(QStringLiteral("PRAGMA table_info(%1)").arg(sqlName(table)))) {
        while (cols.next())
            names << sqlName(cols.value(1).toString());
    }
    s.exec(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT [tavlin_rowid], %2 FROM %3 ORDER BY "
                          "[tavlin_rowid]")
               .arg(sqlName(table), names.join(QStringLiteral(", ")), copy));
    s.exec(QStringLiteral("DROP TABLE %1").arg(copy));
    for (const QString &index : indexes)
        s.exec(index);
    // Reinserting sets the counter to the highest key present, which may be lower than before.
    // With keys up to 40 and an old counter of 57, max() restores 57 and the next row gets 58, so
    // keys of deleted rows are not given out again.
    if (!counter.isNull())
        s.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
               {counter, table});
}

// The saved query VideoMain of version 1.1: every film with the texts of its
// lookup values.
QString videoMainOf11()
{
    // The LEFT JOINs keep a film whose lookup key is null or has no match; it then shows null for
    // that text. Dividing by 60.0 rather than 60 keeps the fraction for ROUND: 5430 gives 90.5 and
    // so 91, where whole-number division would give 90.
    return QStringLiteral(
        "CREATE VIEW VideoMain AS SELECT tblVideoMain.ID, tblVideoMain.Dateiname, "
        "tblVideoMain.Dateipfad, tblVideoMain.Dateigrösse, tblVideoMain.Filmtitel, "
        "tblVideoMain.Originaltitel, CAST(ROUND(tblVideoMain.Filmlänge / 60.0) AS INTEGER) AS "
        "Filmlänge, tblVideoMain.Datenrate AS Videobitrate, tblVideoMain.Verliehen, "
        "tblVideoMain.Bewertung, tblVideoMain.IsDVD AS IstDVD, tblVideoMain.Bildqualität, "
        "tblVideoMain.Tonqualität, tblVideoMain.CDAnzahl, tblVideoMain.MediumName AS Mediumname, "
        "tblVideoMain.Kanäle, tblJahr.Jahr, tblVideoCodec.Codec AS Videocodec, "
        "tblResolution.Auflösung, tblTVNorm.TVNorm, tblFps.Framerate, tblAudioCodec.Codec AS "
        "Audiocodec, tblFrequenz.Frequenz, tblAudioDatenrate.Datenrate AS Audiobitrate, "
        "tblRCCode.RCCode, tblDVDTyp.DVDTyp, tblFSK.FSK, tblVideoGenre.VideoGenre AS Genre, "
        "tblMedium.Medium, tblQuelle.Quelle, tblCover.Name AS Cover, tblVideoMain.Standort, "
        "tblVideoMain.Bemerkung FROM tblVideoMain "
        "LEFT JOIN tblAudioCodec ON tblAudioCodec.ID = tblVideoMain.nAudioCodec "
        "LEFT JOIN tblAudioDatenrate ON tblAudioDatenrate.ID = tblVideoMain.nBitDatenrate "
        "LEFT JOIN tblCover ON tblCover.ID = tblVideoMain.nCover "
        "LEFT JOIN tblDVDTyp ON tblDVDTyp.ID = tblVideoMain.nDVDTyp "
        "LEFT JOIN tblFps ON tblFps.ID = tblVideoMain.nFramerate "
        "LEFT JOIN tblFrequenz ON tblFrequenz.ID = tblVideoMain.nFrequenz "
        "LEFT JOIN tblFSK ON tblFSK.ID = tblVideoMain.nFSK "
        "LEFT JOIN tblJahr ON tblJahr.ID = tblVideoMain.nJahr "
        "LEFT JOIN tblMedium ON tblMedium.ID = tblVideoMain.nMedium "
        "LEFT JOIN tblQuelle ON tblQuelle.ID = tblVideoMain.nQuelle "
        "LEFT JOIN tblRCCode ON tblRCCode.ID = tblVideoMain.nRCCode "
        "LEFT JOIN tblResolution ON tblResolution.ID = tblVideoMain.nAuflösung "
        "LEFT JOIN tblTVNorm ON tblTVNorm.ID = tblVideoMain.nTVNorm "
        "LEFT JOIN tblVideoCodec ON tblVideoCodec.ID = tblVideoMain.nVideoCodec "
        "LEFT JOIN tblVideoGenre ON tblVideoGenre.ID = tblVideoMain.nVideoGenre");
}

// Runs the tidying, the plot texts, the column type, the view and the version number as one
// transaction. On failure it logs the error itself, fills err and returns false, unlike tavlin20,
// which leaves the logging to its caller.
bool tavlin11(ErrPair &err)
{
    const QString procedure = QStringLiteral("MigrationTavlinDB1_1");
    QSqlDatabase db = connectionFor(DB_MAIN);
    Statements s(db);
    if (!db.isOpen()) {
        s.fail(DbError::ClosedObject,
               QStringLiteral("Operation is not allowed when the object is closed."));
    } else if (!db.transaction()) {
        s.fail(DbError::fromSqlError(db.lastError()), db.lastError().databaseText());
    } else {
        // The tidying goes on past its own failures, which it logs.
        ErrPair ignored;
        progress(1);
        OldCatalogueCleanup::CleanupmTable(db, ignored);
        progress(2);
        OldCatalogueCleanup::TrimSpaces(db, QStringLiteral("Audio"), ignored);
        progress(3);
        OldCatalogueCleanup::TrimSpaces(db, QStringLiteral("Video"), ignored);
        progress(4);
        // Checked right after the tidying because its errors are ignored. Had SQLite ended the
        // transaction there, each statement below would be committed on its own and could no
        // longer be rolled back.
        if (!inTransaction(db))
            s.fail(DbError::GeneralFailure,
                   QStringLiteral("The database ended the conversion's transaction."));

        // Typographic quotes and bare line feeds of the plots.
        QList<QPair<QVariant, QString>> changed;
        {
            // The changed texts are collected first and written after this query is gone, so no
            // row is updated while the SELECT is still walking through the same table.
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (s.ok() && !q.exec(QStringLiteral("SELECT ID, Filminhalt FROM tblVideoMain WHERE "
                                                 "Filminhalt IS NOT NULL ORDER BY rowid")))
                s.fail(DbError::fromSqlError(q.lastError()), q.lastError().databaseText());
            while (s.ok() && q.next()) {
                const QString text = q.value(1).toString();
                const QString replaced = LegacyText::ReplaceStrangeCharacters(text);
                // Only texts that really differ are kept, which spares a write for every other
                // film.
                if (replaced != text)
                    changed << qMakePair(q.value(0), replaced);
            }
        }
        QSqlQuery update(db);
        if (s.ok() && !changed.isEmpty() &&
            !update.prepare(QStringLiteral("UPDATE tblVideoMain SET Filminhalt = ? WHERE ID = ?")))
            s.fail(DbError::fromSqlError(update.lastError()), update.lastError().databaseText());
        // One prepared statement serves all rows; only the two values are bound anew. The first
        // failure ends the loop.
        for (const auto &[id, text] : changed) {
            if (!s.ok())
                break;
            update.bindValue(0, text);
            update.bindValue(1, id);
            if (!update.exec())
                s.fail(DbError::fromSqlError(update.lastError()),
                       update.lastError().databaseText());
        }
        Services::events().processEvents();
        progress(5);

        retypeColumn(s, db, QStringLiteral("tblAudioMain"), QStringLiteral("AudioCDToc"),
                     QStringLiteral("TEXT"));
        s.exec(QStringLiteral("DROP VIEW IF EXISTS VideoMain"));
        s.exec(videoMainOf11());
        // Set in the same transaction as the changes, so the file calls itself 1.1 only when all
        // of them are committed.
        s.exec(QStringLiteral("UPDATE tblVersion SET Version = '1.1' WHERE ID = 1"));
        if (s.ok() && !db.commit())
            s.fail(DbError::fromSqlError(db.lastError()), db.lastError().databaseText());
        // A failed commit can leave the transaction open, and then it must be rolled back. Where
        // SQLite has already ended it, there is nothing left to undo.
        if (!s.ok() && inTransaction(db))
            db.rollback();
    }
    if (s.ok())
        return true;
    err = s.error(procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}

// The copies of the step 1.1 -> 2.0, in their order, on the open new file.
bool fillCatalogue(const QSqlDatabase &conOld, const QSqlDatabase &conNew, ConversionReport &report,
                   ErrPair &err)
{
    CatalogueCopy copy(conOld, conNew, report);
    // The new file may already hold rows, since on the first start it can begin as the installed
    // catalogue. These highest keys mark where the copied rows begin, so they must be read before
    // any copying.
    const qint64 audioBefore = copy.maxKey(QStringLiteral("tblAudioMain"));
    const qint64 videoBefore = copy.maxKey(QStringLiteral("tblVideoMain"));
    // Copies lists whose table and column have the same names in both files, in the given order,
    // and stops at the first that fails.
    auto lists = [&copy, &err](const QList<QPair<const char *, const char *>> &tables) {
        for (const auto &[table, column] : tables) {
            const QString t = QString::fromUtf8(table);
            const QString c = QString::fromUtf8(column);
            if (!copy.nTableCopy(t, t, c, c, err))
                return false;
        }
        return true;
    };
    progress(1);
    progress(2);
    if (!copy.tblCoverCopy(err) || !copy.tblCDCopy(err))
        return false;
    progress(3);
    if (!lists({{"tblInterpret", "Interpret"},
                {"tblAlbum", "Album"},
                {"tblJahr", "Jahr"},
                {"tblAudioDatenrate", "Datenrate"},
                {"tblCDNr", "CDNr"}}))
        return false;
    progress(4);
    if (!copy.tblAudioMainCopy(err))
        return false;
    Statements s(conNew);
    // Ratings went from 0-10 to 0-100; only the rows just taken over.
    s.exec(QStringLiteral("UPDATE tblAudioMain SET Bewertung = Bewertung * 10 WHERE ID > ?"),
           {audioBefore});
    progress(5);
    // A failure in s skips the remaining copies and reaches err at the end through raw(), while a
    // failed copy returns at once with the err it was given.
    if (s.ok() && !lists({{"tblResolution", "Auflösung"},
                          {"tblBildformat", "Bildformat"},
                          {"tblFps", "Framerate"},
                          {"tblTonFormat", "TonFormat"},
                          {"tblSprache", "Sprache"},
                          {"tblSchauspieler", "Schauspieler"},
                          {"tblHerstellungsland", "Herstellungsland"},
                          {"tblStudio", "Studio"},
                          {"tblVideoGenre", "VideoGenre"},
                          {"tblRegisseur", "Regisseur"},
                          {"tblDrehbuch", "Drehbuch"}}))
        return false;
    progress(6);
    // Comes after the lists because films refer to them by key, as the joins in videoMainOf11 show
    // for tblFps or tblVideoGenre.
    if (s.ok() && !copy.tblVideoMainCopy(err))
        return false;
    // With videoBefore at 12, film 12 keeps its values while film 13 goes from 7 to 70. A null
    // value stays null.
    for (const char *column : {"Bewertung", "Bildqualität", "Tonqualität"})
        s.exec(QStringLiteral("UPDATE tblVideoMain SET %1 = %1 * 10 WHERE ID > ?")
                   .arg(sqlName(QString::fromUtf8(column))),
               {videoBefore});
    if (s.ok())
        return true;
    // No suffix here: tavlin20 adds the one with its procedure name.
    err = s.raw();
    return false;
}

// Chooses target and starting file, fills a temporary copy in one transaction and hands it to the
// target only after the commit. Every early return leaves the target as it was before that last
// step and has err filled.
bool tavlin20(const QString &rebuiltPath, bool firstStart, ConversionReport &report, ErrPair &err)
{
    const QString procedure = QStringLiteral("MigrationTavlinDB2_0");
    // Returns false so that a caller can fill err and leave in one statement.
    auto fail = [&err, &procedure](qint32 number, const QString &text) {
        failWith(err, number, text, procedure);
        return false;
    };
    const QSqlDatabase conOld = connectionFor(DB_MAIN);
    const QString oldFile = fileOf(conOld);
    if (oldFile.isEmpty())
        return fail(DbError::ClosedObject,
                    QStringLiteral("Operation is not allowed when the object is closed."));

    // Where the new catalogue goes, and the file it starts from.
    QString target;
    QString base;
    // On the first start an existing Tavlin.db is itself the starting file, so the rows it holds
    // are kept beside the copied ones. In the other case the build begins from the template,
    // whatever rebuiltPath may already contain.
    if (firstStart) {
        target = QDir(g_strDBFolder).filePath(QStringLiteral("Tavlin.db"));
        base = QFileInfo::exists(target) ? target : LegacyConversion::templateCatalogue();
    } else {
        target = rebuiltPath;
        base = LegacyConversion::templateCatalogue();
    }
    if (base.isEmpty()) {
        Services::messages().show(
            MessageService::join(
                {GetString(632, QStringLiteral("Die Initialdatenbank von Tavlin ist nicht an der "
                                               "vorgesehenen Stelle vorhanden.")),
                 GetString(633, QStringLiteral("Installieren Sie Tavlin erneut, um dieses Problem "
                                               "zu beheben!"))}),
            MessageService::Icon::Critical);
        return fail(12345, GetString(634, QStringLiteral("Initialdatenbank von Tavlin ist nicht "
                                                         "an der vorgesehenen Stelle "
                                                         "vorhanden.")));
    }
    // The catalogue being converted is only ever read.
    if (target.isEmpty() || samePath(target, oldFile))
        return fail(DbError::GeneralFailure,
                    QStringLiteral("The new catalogue would replace the old one: ") + target);

    // Built under a temporary name beside the target; the target gets only
    // the complete file.
    QTemporaryFile temp(QFileInfo(target).absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return fail(DbError::GeneralFailure,
                    temp.errorString() + QStringLiteral(": ") + temp.fileName());
    // Closing keeps the file and its name, which the copy and SQLite then open by path. The
    // QTemporaryFile object deletes it on every return before setAutoRemove(false).
    temp.close();
    QString why;
    if (!SafetyCopy::copyDatabaseFile(base, temp.fileName(), why))
        return fail(DbError::GeneralFailure, why);

    // The random part keeps the name from replacing a connection that is already registered.
    const QString name = QStringLiteral("tavlin_legacy_") + QUuid::createUuid().toString();
    ErrPair openErr;
    bool built = false;
    if (!DbFiles::openConnection(name, temp.fileName(), DbFiles::Kind::Main, openErr)) {
        failWith(err, openErr.lngErrNo, openErr.strErrDescr, procedure);
    } else {
        QSqlDatabase conNew = QSqlDatabase::database(name, false);
        // The file is new and is thrown away when the step fails: its
        // rollback journal can stay in memory, so that filling a large
        // catalogue does not wait for the disk row by row.
        QSqlQuery pragma(conNew);
        // Must come before transaction(), as SQLite does not change the journal mode inside one.
        pragma.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        // A negative size counts in KiB, so this is 64 MiB of page cache.
        pragma.exec(QStringLiteral("PRAGMA cache_size = -65536"));
        pragma.finish();
        Services::events().processEvents();
        if (!conNew.transaction()) {
            failWith(err, DbError::fromSqlError(conNew.lastError()),
                     conNew.lastError().databaseText(), procedure);
        } else if (!fillCatalogue(conOld, conNew, report, err)) {
            // The copy's own suffix stays in front of the step's.
            failWith(err, err.lngErrNo, err.strErrDescr, procedure);
            conNew.rollback();
        } else if (!conNew.commit()) {
            // The error is read before rollback(), which could put one of its own in its place.
            failWith(err, DbError::fromSqlError(conNew.lastError()),
                     conNew.lastError().databaseText(), procedure);
            conNew.rollback();
        } else {
            built = true;
        }
    }
    // Runs on success and failure alike, and before writeInto, so that the connection no longer
    // holds the file when its content is passed on.
    DbFiles::closeConnection(name);
    Services::events().processEvents();
    if (!built)
        return false;
    // An existing target (the installed empty catalogue) may be open in a
    // second copy of the program: the new content is written into it.
    if (!SafetyCopy::writeInto(temp.fileName(), target, why))
        return fail(DbError::GeneralFailure, why + QStringLiteral(": ") + target);
    temp.setAutoRemove(false);
    // The program's path moves to the new catalogue only after it has been written; a failed first
    // start leaves the old path in place.
    if (firstStart)
        g_strMainDBPath = target;
    return true;
}

} // namespace

QString LegacyConversion::templateCatalogue()
{
    const QString program = AppFolders::programFolder();
    for (const char *relative : {"/Datenbank/Neu/Tavlin_Neu.db", "/Database/New/Tavlin_New.db"}) {
        const QString path = program + QString::fromUtf8(relative);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

// The result is held in ok so that the busy window is closed on failure too.
bool LegacyConversion::MigrationTavlinDB1_1(ErrPair &err)
{
    startMessage(626, QStringLiteral("Die Konvertierung der Datenbank von Version 1.0 nach "
                                     "Version 1.1 wird nun gestartet."));
    MigrationContext::showBusyWindow(5);
    const bool ok = tavlin11(err);
    MigrationContext::unloadBusyWindow();
    return ok;
}

// The report is shown only after success, since a failed run discards the new file and its items
// would describe nothing that exists. It waits until the busy window is gone.
bool LegacyConversion::MigrationTavlinDB2_0(const QString &strRebuiltPath,
                                            bool &blnCalledByFirstStart, ErrPair &err)
{
    startMessage(629, QStringLiteral("Die Übernahme der Daten aus Version 1.1 wird nun "
                                     "gestartet."));
    MigrationContext::showBusyWindow(6);
    ConversionReport report;
    const bool ok = tavlin20(strRebuiltPath, blnCalledByFirstStart, report, err);
    if (!ok)
        Krondel::logError(err.lngErrNo, err.strErrDescr);
    Services::events().processEvents();
    MigrationContext::unloadBusyWindow();
    if (ok)
        report.logAndTell(QStringLiteral("MigrationTavlinDB2_0"));
    return ok;
}

void registerLegacyConversion()
{
    DBMigratorHooks::setLegacySteps(std::make_shared<LegacyConversion>());
}
