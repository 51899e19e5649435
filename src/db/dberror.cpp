/*
 * Turns SQLite and QtSql errors into the few numbers that handlers test, and into text. The
 * result-code mapping is the core: a QtSql error with a numeric native code goes through it, and
 * only one without falls back to its error type. Filling an error pair builds on both. The lock
 * text for the user works separately, from the engine's wording alone.
 */
#include "db/dberror.h"

#include "db/sqlitelayer.h"
#include "platform/services.h"

#include <QSqlError>
#include <sqlite3.h>

namespace DbError {

qint32 fromSqlite(int resultCode, const QString &message)
{
    // Extended codes keep the primary code in the low byte: 2067 (a UNIQUE violation) & 0xff is
    // 19, SQLITE_CONSTRAINT.
    switch (resultCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return 0;
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return RowRefused;
    case SQLITE_MISUSE:
        return ClosedObject;
    case SQLITE_ERROR: {
        // SQLite reports both kinds of missing name under the general SQLITE_ERROR, so only the
        // message tells them apart.
        if (message.contains(QLatin1String("no such column"), Qt::CaseInsensitive))
            return MissingParameter;
        if (message.contains(QLatin1String("no such table"), Qt::CaseInsensitive))
            return TableNotFound;
        return SyntaxError;
    }
    default:
        // BUSY, LOCKED, CANTOPEN, NOTADB, CORRUPT, IOERR, FULL, READONLY,
        // PERM, NOMEM, ...: the file cannot be used now.
        return GeneralFailure;
    }
}

qint32 fromSqlError(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return 0;
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok)
        return fromSqlite(code, error.databaseText());
    if (error.type() == QSqlError::ConnectionError)
        return ClosedObject;
    // Both texts are joined so that the name searches see whichever one holds the phrase.
    if (error.type() == QSqlError::StatementError)
        return fromSqlite(SQLITE_ERROR, error.databaseText() + error.driverText());
    return GeneralFailure;
}

void fill(ErrPair &err, const QSqlError &error, const QString &module, const QString &kind,
          const QString &procedure)
{
    err.lngErrNo = fromSqlError(error);
    // The pair describes a failure, so a mapped 0, which reads as success, is replaced.
    if (err.lngErrNo == 0)
        err.lngErrNo = GeneralFailure;
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    err.strErrDescr = Krondel::errorText(text, module, kind, procedure);
}

bool isHeldByAnother(const QString &engineText)
{
    return engineText.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
           engineText.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive) ||
           engineText.contains(QLatin1String("database is busy"), Qt::CaseInsensitive);
}

QString reasonForUser(const QString &engineText)
{
    if (!isHeldByAnother(engineText))
        return engineText;
    return GetString(9241, QStringLiteral("Ein anderes Programm hält den Katalog zum Schreiben "
                                          "fest; Tavlin hat %1 Sekunden darauf gewartet, dass er "
                                          "wieder frei wird."))
        .arg(SqliteLayer::BusyWaitMs / 1000);
}

} // namespace DbError
