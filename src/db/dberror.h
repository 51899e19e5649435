#pragma once

#include "errlog/krondel.h"

#include <QString>
#include <QtGlobal>

class QSqlError;
class QSqlQuery;
class QSqlDatabase;

// Error numbers that callers of the database layer test. They are the
// numbers the program has always reacted to, so that a view's handler reads
// "file in use / connection lost" or "invalid SQL" the same way whatever the
// engine underneath; SQLite's result codes are mapped onto them.
namespace DbError {

// The provider's general failure: file in use or locked, file not a
// database or damaged, disk or I/O error. Views take it as a lost
// connection.
constexpr qint32 GeneralFailure = -2147467259; // 0x80004005
// Operation on a closed connection or result.
constexpr qint32 ClosedObject = 3704;
// Invalid SQL: syntax error and every other refusal to prepare a statement.
constexpr qint32 SyntaxError = -2147217900; // 0x80040E14
// A name in the statement is not a column: Jet took it for a parameter
// without a value.
constexpr qint32 MissingParameter = -2147217904; // 0x80040E10
// A table or view named by the statement does not exist.
constexpr qint32 TableNotFound = -2147217865; // 0x80040E37
// The row was refused (NOT NULL, UNIQUE, foreign key or CHECK).
constexpr qint32 RowRefused = -2147217887; // 0x80040E21
// A NULL read where a value was required.
constexpr qint32 InvalidUseOfNull = 94;

// Maps an SQLite result code (primary or extended) and its message.
qint32 fromSqlite(int resultCode, const QString &message);
// Maps a QtSql error of a QSQLITE connection; a connection that is not
// open gives ClosedObject.
qint32 fromSqlError(const QSqlError &error);

// Fills the error pair from a failed query: the mapped number and the
// engine's text followed by the module suffix.
void fill(ErrPair &err, const QSqlError &error, const QString &module, const QString &kind,
          const QString &procedure);

// Whether the engine's text says that another connection held a lock for
// longer than the engine waits ("database is locked", "database table is
// locked").
bool isHeldByAnother(const QString &engineText);

// The reason of a refused write as the user reads it: for a lock another
// program held past the wait, that it holds the catalogue and how long the
// program waited, in the user's language; any other reason as the engine
// gave it.
QString reasonForUser(const QString &engineText);

// True for the numbers a lost or closed connection gives.
inline bool isConnectionLoss(qint32 number)
{
    return number == GeneralFailure || number == ClosedObject;
}

} // namespace DbError
