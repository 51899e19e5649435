#pragma once

// Error numbers and the usual end of an error handler, shared by the
// sources of this folder. Callers of the library see only the numbers in
// the error pair.

#include "errlog/krondel.h"

#include <QString>

class QSqlError;

namespace CommonErrors {

// The numbers the program has always reported for these failures.
constexpr qint32 InvalidProcedureCall = 5;
constexpr qint32 SubscriptOutOfRange = 9;
constexpr qint32 TypeMismatch = 13;
constexpr qint32 BadFileName = 52;
constexpr qint32 FileNotFound = 53;
constexpr qint32 PathFileAccess = 75;
constexpr qint32 InvalidUseOfNull = 94;
constexpr qint32 DuplicateKey = 457;
constexpr qint32 InvalidPicture = 481;
constexpr qint32 NoCurrentRecord = 3021;

// The engine's description of one of the numbers above.
QString description(qint32 number);

// Fills the pair (description followed by the module suffix) and writes
// one log entry.
void fail(ErrPair &err, qint32 number, const QString &descr, const QString &module,
          const QString &kind, const QString &procedure);
// The same for a failed statement.
void failSql(ErrPair &err, const QSqlError &error, const QString &module, const QString &kind,
             const QString &procedure);
// Raises a callee's failure as the caller's own: the callee's pair gets the
// caller's suffix appended and is logged once more.
void raise(ErrPair &err, const ErrPair &inner, const QString &module, const QString &kind,
           const QString &procedure);

// A log entry without an error pair.
void log(qint32 number, const QString &descr, const QString &module, const QString &kind,
         const QString &procedure);
void logSql(const QSqlError &error, const QString &module, const QString &kind,
            const QString &procedure);

inline const QString ModGlobal = QStringLiteral("modGlobalFunction");
inline const QString Function = QStringLiteral("Function");
inline const QString Sub = QStringLiteral("Sub");

} // namespace CommonErrors
