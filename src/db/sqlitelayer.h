#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

struct sqlite3;

// The catalogue files are SQLite databases reached through QtSql (QSQLITE).
// Every connection the program opens goes through SqliteLayer::prepare(),
// which switches foreign keys on and registers, on the connection's sqlite3
// handle, the Unicode collation, the Unicode LIKE and the Jet functions.
//
// How a statement written for the Jet engine is written for this layer
// -------------------------------------------------------------------
// Every statement keeps the meaning of its Jet original; only the dialect
// changes. Apply these rules, and nothing else, when porting a statement:
//
// Values
// - User text is never pasted into SQL: bind it (QSqlQuery::addBindValue /
//   bindValue). Only fixed texts of the program appear as literals.
// - Booleans are -1 (true) and 0 (false), as stored. Write -1 and 0, never
//   True/False: SQLite reads TRUE/FALSE as 1/0. Yes/no columns normalise
//   any other non-zero value to -1 by their own triggers, so "SET x = 1"
//   still stores -1, as Jet did.
// - Dates are text "YYYY-MM-DD HH:MM:SS" (toDbDateTime()). A Jet date
//   literal #mm/dd/yyyy# becomes a bound parameter in that form; text of
//   that form compares and sorts like the date itself.
// - NULL tests: "x = NULL" / "x <> NULL" become "x IS NULL" / "x IS NOT NULL".
//
// Operators and clauses
// - "a & b" (NULL counts as empty) becomes "IFNULL(a,'') || IFNULL(b,'')";
//   "a + b" on text (NULL when either is NULL) becomes "a || b".
// - "a Mod b" becomes "a % b"; "a \ b" becomes "CAST(a / b AS INTEGER)".
// - "SELECT TOP n ... ORDER BY keys" keeps the rows that tie with the n-th
//   on the keys, as Jet's TOP does; LIMIT n would drop them. Build such a
//   statement with selectTopWithTies(). "DISTINCTROW" becomes "DISTINCT";
//   "DELETE * FROM t" becomes "DELETE FROM t".
// - Square brackets around names stay as they are ([Verliehen an],
//   [CDDB-Server]); SQLite accepts them.
// - A RIGHT JOIN chain around an entry table is written as LEFT JOINs that
//   start from the entry table: same rows, and the planner reads it best.
// - A saved query is a view: "CREATE VIEW name AS SELECT ...". Views and
//   the rest of the schema use no registered function or collation, so the
//   stock sqlite3 shell can read every file; the program adds them in its
//   own statements only. In a view, First(x) becomes MIN(x), TimeSerial of a
//   length in seconds becomes time(x,'unixepoch'), and CLng(Format(x,"0"))
//   becomes CAST(ROUND(x) AS INTEGER).
//
// Text comparison (Jet ignored letter case, SQLite folds ASCII only)
// - LIKE is replaced on every connection by a Unicode-aware like() with
//   SQLite's own wildcards (% and _) and optional ESCAPE; it ignores case for
//   all letters ("Ä" LIKE "ä"). Jet's * ? # patterns are translated to % _
//   by the filter translator, never by hand in a statement.
// - "=", "<>", ORDER BY and GROUP BY on text are case-sensitive unless the
//   statement says "COLLATE UNOCASE" (CollationName): write
//   "WHERE NodeName = ? COLLATE UNOCASE" or "ORDER BY Interpret COLLATE
//   UNOCASE" wherever the Jet original relied on case-blind comparison.
// - Table and column names fold only ASCII letters: tblFps and tblFPS meet,
//   but a name with a non-ASCII letter must be spelled exactly as the schema
//   spells it (tblVideoMain.DVDVÖ, tblDVDArchivMain.DVDVö).
//
// Functions: the Jet functions that the program's statements and saved
// filters use are registered under their Jet names (case does not matter):
// IsNumeric, Val, IsNull, Nz, CLng, CInt, CDbl, CStr, Fix, Int, Len, Left,
// Right, Mid, UCase, LCase, InStr, Year, Month, Day, Hour, Minute, Second,
// Now, Date, DateSerial, TimeSerial, Format, and the aggregates First and
// Last. Left, Right and IsNull are also SQLite keywords: call them in
// brackets, "[Left](Titel, 1)", "[IsNull](x)" (or write "x IS NULL").
// SQLite's own iif(), trim(), ltrim(), rtrim(), abs(), round(), max(),
// min() and count() have Jet's meaning and are used as they are.
//
// Errors: DbError (dberror.h) maps SQLite's result codes to the numbers
// that callers test (file in use or broken connection, invalid SQL, row
// refused).
namespace SqliteLayer {

// Name of the Unicode case-insensitive collation.
inline const QString CollationName = QStringLiteral("UNOCASE");

// The connection's sqlite3 handle; null when it is not an open QSQLITE one.
sqlite3 *handle(const QSqlDatabase &db);

// The longest a run's grouped writes go between two commits when their
// commits are slow and the interval stretches (ms).
constexpr int LongestCommitIntervalMs = 2500;
// The longest a run of this program holds the catalogue's write lock at a
// stretch: its pause before the first entry and one commit interval of its
// grouped writes after it, or one stretched interval (ms).
constexpr int LongestRunHoldMs =
    1500 + 1000 > LongestCommitIntervalMs ? 1500 + 1000 : LongestCommitIntervalMs;
// How long a statement waits for another connection's lock before the
// engine gives up (ms): such a hold, with room for the commit that ends it
// on a slow disk or a network share.
constexpr int BusyWaitMs = LongestRunHoldMs + 2500;
// How often a waiting connection asks for the lock again (ms), and how long
// a run's grouped writes let the lock go between two of their commits, so
// that another program's write waiting for it gets in between them and
// waits at most one hold, not the whole run.
constexpr int BusyRetryMs = 2;
constexpr int LockGapMs = 10;

// Switches foreign keys on and registers the collation, like() and the Jet
// functions on an open connection; secure_delete keeps the engine's
// default. Sets the engine's file settings too (applyFileSettings()). On
// failure returns false and fills errorText when given.
bool prepare(QSqlDatabase &db, QString *errorText = nullptr);

// What every connection of the program sets on its handle: it waits
// BusyWaitMs for another connection's lock, and a commit is on the disk
// when it returns, the removal of its journal included (synchronous=EXTRA
// syncs the folder after it; the journal stays in DELETE mode, so that a
// catalogue on a network share and a copied file keep working).
bool applyFileSettings(sqlite3 *db, QString *errorText = nullptr);

// Opens a write transaction: BEGIN IMMEDIATE, which takes the write lock
// at once (waiting for it as any statement does), so that no read of the
// transaction has to be upgraded later, which the engine refuses at once
// while another connection writes. A read-only connection gets a plain
// BEGIN. False with the engine's text in errorText when refused.
bool beginWrite(const QSqlDatabase &db, QString *errorText = nullptr);
// The same, with the engine's error as QtSql gives it.
bool beginWrite(const QSqlDatabase &db, QSqlError &error);

// Registers the same on a raw handle (used by prepare()).
bool registerFunctions(sqlite3 *db, QString *errorText = nullptr);

// Jet's "SELECT TOP n <columns> ... ORDER BY <orderBy>": the rows of
// statement (a SELECT without ORDER BY) ranked by orderBy, the first n of
// them and every further row that ties with the n-th on all of orderBy.
// orderBy and thenBy name the statement's result columns. The rows come in
// the order of orderBy and, among rows that tie, of thenBy (when given);
// columns is the result's column list (the statement's names). n below 1
// gives no row.
QString selectTopWithTies(const QString &columns, const QString &statement, const QString &orderBy,
                          qint64 n, const QString &thenBy = QString());

// Stored form of a date and time: "YYYY-MM-DD HH:MM:SS" (local time).
QString toDbDateTime(const QDateTime &dateTime);
QDateTime fromDbDateTime(const QString &text);

// Stored form of a Boolean.
constexpr int toDbBool(bool value)
{
    return value ? -1 : 0;
}

} // namespace SqliteLayer
