/*
 * Turns error numbers and failed SQL statements into error pairs and log entries in one uniform
 * way. fail and failSql start a report at the place of the failure, and raise carries it to the
 * calling procedure, lengthening the text at each level. log and logSql serve callers that have no
 * pair to hand back.
 */
#include "common/commonerrors_p.h"

#include "db/dberror.h"

#include <QSqlError>

namespace CommonErrors {

QString description(qint32 number)
{
    switch (number) {
    case InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case TypeMismatch:
        return QStringLiteral("Type mismatch");
    case BadFileName:
        return QStringLiteral("Bad file name or number");
    case FileNotFound:
        return QStringLiteral("File not found");
    case PathFileAccess:
        return QStringLiteral("Path/File access error");
    case InvalidUseOfNull:
        return QStringLiteral("Invalid use of Null");
    case DuplicateKey:
        return QStringLiteral("This key is already associated with an element of this collection");
    case InvalidPicture:
        return QStringLiteral("Invalid picture");
    case NoCurrentRecord:
        return QStringLiteral(
            "Either BOF or EOF is True, or the current record has been deleted. Requested "
            "operation requires a current record.");
    // A number without a case of its own still gets a text, so a constant added to the header
    // needs a case here to be described properly.
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

void fail(ErrPair &err, qint32 number, const QString &descr, const QString &module,
          const QString &kind, const QString &procedure)
{
    err.lngErrNo = number;
    err.strErrDescr = Krondel::errorText(descr, module, kind, procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

void failSql(ErrPair &err, const QSqlError &error, const QString &module, const QString &kind,
             const QString &procedure)
{
    DbError::fill(err, error, module, kind, procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

void raise(ErrPair &err, const ErrPair &inner, const QString &module, const QString &kind,
           const QString &procedure)
{
    // The number stays the same while the text grows. A duplicate column name, for example, is
    // logged as 457 by InitBaseColumns and again as 457 here with the suffix of
    // InitColumnAbstractionLayer.
    err.lngErrNo = inner.lngErrNo;
    err.strErrDescr = Krondel::errorText(inner.strErrDescr, module, kind, procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

void log(qint32 number, const QString &descr, const QString &module, const QString &kind,
         const QString &procedure)
{
    Krondel::logError(number, descr, module, kind, procedure);
}

void logSql(const QSqlError &error, const QString &module, const QString &kind,
            const QString &procedure)
{
    // The local pair only carries the number and text from failSql's fill step to its log call,
    // then is discarded.
    ErrPair err;
    failSql(err, error, module, kind, procedure);
}

} // namespace CommonErrors
