/*
 * Answers text look-ups straight from an SQLite file through Qt SQL. ConnectStorage registers and
 * opens a connection under a name unique to the object; the three Get methods pass through lookup,
 * which prepares a statement at first need and keeps it for later calls. Failures are logged here,
 * and the getters then return the fallback or an empty text. Prepared queries must be released
 * before the connection is removed, so DisconnectStorage does both in that order, and reconnecting
 * and destruction go through it.
 */
#include "localisation/storages/storagedb.h"

#include "localisation/localisationlog.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Qt keeps connections in a process-wide registry by name, so two storages sharing a name would
// replace each other's connection. The atomic counter keeps the names distinct across threads too.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("Varnel.StorageDB.%1").arg(counter.fetchAndAddRelaxed(1));
}

// The driver reports its code as text; an empty or non-numeric code becomes 1, as does "0".
qint32 errorNumber(const QSqlError &error)
{
    bool ok = false;
    const qint32 n = error.nativeErrorCode().toInt(&ok);
    // The error pair never carries 0 for a failure.
    return ok && n != 0 ? n : 1;
}

QString errorDescription(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Database error") : text;
}

// Indexed by Lookup, so the order must match that enum: strings, menus, controls. SQLite's NOCASE
// folds ASCII letters only, so names differing in the case of an umlaut stay different.
const char *const kStatements[3] = {
    "SELECT English FROM tblStrings WHERE ID=?",
    "SELECT English FROM tblMenues WHERE Name=? COLLATE NOCASE",
    "SELECT English FROM tblControls WHERE Name=? COLLATE NOCASE",
};
const char *const kOperations[3] = {"IStorage_GetString", "IStorage_GetMenueCaption",
                                    "IStorage_GetControlProperty"};
} // namespace

StorageDB::StorageDB() : m_connectionName(nextConnectionName()) {}

StorageDB::~StorageDB()
{
    DisconnectStorage();
}

bool StorageDB::ConnectStorage(const QString &strStoragePath, qint32 &lngErrNo,
                               QString &strErrDescr)
{
    // Connecting again starts fresh: old statements and the old connection go before the same name
    // is registered again.
    DisconnectStorage();
    QSqlError failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_hasConnection = true;
        db.setDatabaseName(strStoragePath);
        // Read-only: the storage never writes, and a missing file must fail
        // instead of being created empty.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            failure = db.lastError();
        } else {
            // SQLite reads the file only at the first statement; a damaged
            // file or one that is no database shows up here.
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                failure = probe.lastError();
        }
        // A failed connect closes the database but leaves its name registered; lookup then finds
        // it not open, and the next DisconnectStorage removes it.
        if (failure.isValid())
            db.close();
    }
    if (!failure.isValid())
        return true;
    lngErrNo = errorNumber(failure);
    strErrDescr = errorDescription(failure) +
                  QStringLiteral(" (Modul StorageDB - Function IStorage_ConnectStorage)");
    LocalisationLog::write(lngErrNo, strErrDescr, __LINE__, LocalisationLog::StorageProduct);
    return false;
}

void StorageDB::DisconnectStorage()
{
    dropQueries();
    if (!m_hasConnection)
        return;
    {
        // The handle must be out of scope before removeDatabase, which expects no live copies of
        // the connection. The false argument keeps Qt from opening a closed database here.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_hasConnection = false;
}

void StorageDB::dropQueries()
{
    for (auto &q : m_queries)
        q.reset();
}

// An absent row is a success with empty text; false is kept for a closed database or a failed
// prepare or execute.
bool StorageDB::lookup(Lookup which, const QVariant &key, QString &text)
{
    text.clear();
    QSqlError failure;
    QSqlDatabase db;
    if (m_hasConnection)
        db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen()) {
        failure = QSqlError(QStringLiteral("The localisation database is not open"), {},
                            QSqlError::ConnectionError, QStringLiteral("3704"));
    } else {
        auto &q = m_queries[which];
        if (!q) {
            auto prepared = std::make_unique<QSqlQuery>(db);
            prepared->setForwardOnly(true);
            // A missing table fails here; the next look-up prepares again.
            if (prepared->prepare(QString::fromLatin1(kStatements[which])))
                q = std::move(prepared);
            else
                failure = prepared->lastError();
        }
        if (q) {
            q->bindValue(0, key);
            if (!q->exec()) {
                failure = q->lastError();
            } else {
                if (q->next() && !q->value(0).isNull())
                    text = q->value(0).toString();
                // Resets the statement so that it holds no read lock on the file between look-ups,
                // yet stays prepared.
                q->finish();
            }
        }
    }
    if (!failure.isValid())
        return true;
    LocalisationLog::write(errorNumber(failure),
                           errorDescription(failure) +
                               QStringLiteral(" (Modul StorageDB - Function ") +
                               QLatin1String(kOperations[which]) + QLatin1Char(')'),
                           __LINE__, LocalisationLog::StorageProduct);
    return false;
}

QString StorageDB::GetString(qint32 lngLocalizeID, const QString &strFallbackString)
{
    QString text;
    // A failed statement gives the German text too: no caller is left
    // without a text.
    lookup(Strings, QVariant(lngLocalizeID), text);
    // An empty or NULL English text counts as untranslated and also gives the fallback.
    return text.isEmpty() ? strFallbackString : text;
}

QString StorageDB::GetMenueCaption(const QString &strFullMenueName)
{
    QString text;
    lookup(Menus, QVariant(strFullMenueName), text);
    return text;
}

QString StorageDB::GetControlProperty(const QString &strFullControlPropertyName)
{
    QString text;
    lookup(Controls, QVariant(strFullControlPropertyName), text);
    return text;
}
