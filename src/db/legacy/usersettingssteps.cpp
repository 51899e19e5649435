// The two steps of the user-settings database of version 1: 1.0 -> 1.1 in
// place, and 1.1 -> 2.0, which on the first start takes the old private
// filters into the new catalogue as public filters.

#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/legacy/legacyconversion.h"
#include "db/legacy/legacyschema.h"
#include "db/schema/tabledef.h"
#include "platform/services.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

// The saved filter "lent entries" in the filter editor's XML form.
QString lentFilterXml()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Filter><Data01>"
                          "<KlammerAuf></KlammerAuf><Spalte>Verliehen</Spalte>"
                          "<Operator>5</Operator><Vergleichswert></Vergleichswert>"
                          "<IsNumeric>Falsch</IsNumeric><KlammerZu></KlammerZu>"
                          "<Verknüpfung>UND</Verknüpfung></Data01></Filter>");
}

// Wraps one conversion step in a single transaction: the constructor begins it, exec() runs
// statements inside it, and finish() commits or rolls back. The first failure is kept and turns
// the later exec() calls into no-ops, so callers can list their statements without checking each
// one.
class Step
{
public:
    Step(const QSqlDatabase &db, const QString &procedure) : m_db(db), m_procedure(procedure)
    {
        // On a closed connection or a refused transaction the error is set and m_open stays false.
        // The step then runs nothing, and finish() reports that error without a rollback.
        if (!m_db.isOpen())
            fail(DbError::ClosedObject,
                 QStringLiteral("Operation is not allowed when the object is closed."));
        else if (!m_db.transaction())
            fail(DbError::fromSqlError(m_db.lastError()), m_db.lastError().databaseText());
        else
            m_open = true;
    }
    // Covers a step that is left without finish(); after finish() m_open is false and nothing
    // happens here.
    ~Step()
    {
        if (m_open)
            m_db.rollback();
    }

    bool ok() const { return !m_err.isSet(); }
    QSqlDatabase &db() { return m_db; }

    // Binds the values by position to the question marks. With ignoreFailure a failed statement
    // returns false but leaves the step ok, so the following statements still run and can be
    // committed.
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
        if (!done && !ignoreFailure)
            fail(DbError::fromSqlError(q.lastError()), q.lastError().databaseText());
        return done;
    }

    // Keeps only the first error, since a later one would hide the cause.
    void fail(qint32 number, const QString &text)
    {
        if (ok())
            failWith(m_err, number, text, m_procedure);
    }

    bool finish(ErrPair &err)
    {
        // A failed commit leaves m_open true on purpose: the error set here leads on to the
        // rollback below.
        if (ok() && m_open) {
            if (m_db.commit())
                m_open = false;
            else
                fail(DbError::fromSqlError(m_db.lastError()), m_db.lastError().databaseText());
        }
        if (ok())
            return true;
        if (m_open) {
            m_db.rollback();
            m_open = false;
        }
        // Reached only after a failure, so err stays untouched when the step succeeds.
        err = m_err;
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }

private:
    // A QSqlDatabase copy refers to the same connection, so the transaction also covers queries
    // made elsewhere on that connection.
    QSqlDatabase m_db;
    QString m_procedure;
    ErrPair m_err;
    // True only from a successful begin until the commit or rollback.
    bool m_open = false;
};

} // namespace

bool LegacyConversion::MigrationUserDB1_1(ErrPair &err)
{
    Step s(connectionFor(DB_USER), QStringLiteral("MigrationUserDB1_1"));
    // The filters of lent entries; a file that has them already keeps its own.
    for (const char *node : {"Audio.User.-- Verliehen --", "Video.User.-- Verliehen --"})
        s.exec(QStringLiteral("INSERT INTO tblTreeMedien (NodeName, NodeFilter, NodeIcon, "
                              "NodeFilterInXML) VALUES (?, ?, ?, ?)"),
               {QString::fromUtf8(node), QStringLiteral("Verliehen <> NULL AND Verliehen <> ''"),
                QStringLiteral("UserFilter_08"), lentFilterXml()},
               true);
    // From here on failures count: one of them undoes the whole step, including the filters
    // inserted above.
    s.exec(QStringLiteral("INSERT INTO tblVideoCols (Reihenfolge, IsVisible, SpalteShow, "
                          "Spaltenbreite) VALUES (30, 0, 'Bemerkung', 995)"));
    s.exec(QStringLiteral("INSERT INTO tblVideoCols (Reihenfolge, IsVisible, SpalteShow, "
                          "Spaltenbreite) VALUES (31, 0, 'Standort', 995)"));
    using K = Schema::ColKind;
    const Schema::TableDef backup{QStringLiteral("tblBackupSettings"),
                                  {Schema::col(QStringLiteral("ID"), K::Counter),
                                   Schema::col(QStringLiteral("BackupVerzeichnis"), K::Text, 255),
                                   Schema::col(QStringLiteral("Intervall"), K::Byte),
                                   Schema::col(QStringLiteral("BackupMax"), K::Byte),
                                   Schema::col(QStringLiteral("Verfahren"), K::Byte)},
                                  {}};
    for (const QString &statement : Schema::createStatements(backup))
        s.exec(statement);
    // The ID is left out because the counter column supplies it.
    s.exec(QStringLiteral("INSERT INTO tblBackupSettings (BackupVerzeichnis, Intervall, "
                          "BackupMax, Verfahren) VALUES ('', 0, 0, 0)"));
    s.exec(QStringLiteral("ALTER TABLE tblUserSettings ADD COLUMN BrenvikSettings INTEGER"));
    s.exec(QStringLiteral("UPDATE tblUserSettings SET BrenvikSettings = -1 WHERE ID = 1"));
    // The version changes in the same transaction as the tables, so the file cannot report 1.1
    // with only part of the changes.
    s.exec(QStringLiteral("UPDATE tblVersion SET Version = '1.1' WHERE ID = 1"));
    return s.finish(err);
}

bool LegacyConversion::MigrationUserDB2_0(bool &blnCalledByFirstStart, ErrPair &err)
{
    // Outside the first start nothing is converted, yet the result is true and err stays as it
    // was: the caller sees no failure, only the user gets a message.
    if (!blnCalledByFirstStart) {
        Services::messages().show(
            GetString(635, QStringLiteral("Die Benutzerdatenbank kann nur beim ersten Start von "
                                          "Tavlin übernommen werden!")),
            MessageService::Icon::Information);
        return true;
    }
    const QString procedure = QStringLiteral("MigrationUserDB2_0");
    // The random part keeps this temporary connection from replacing another one registered under
    // the same name.
    const QString name = QStringLiteral("tavlin_legacy_user_") + QUuid::createUuid().toString();
    ErrPair openErr;
    bool ok = false;
    if (!DbFiles::openConnection(name, QDir(g_strDBFolder).filePath(QStringLiteral("Tavlin.db")),
                                 DbFiles::Kind::Main, openErr)) {
        failWith(err, openErr.lngErrNo, openErr.strErrDescr, procedure);
        Krondel::logError(err.lngErrNo, err.strErrDescr);
    } else {
        // The transaction runs on the new catalogue; the old user settings are only read, through
        // their own connection.
        Step s(QSqlDatabase::database(name, false), procedure);
        QSqlQuery old(connectionFor(DB_USER));
        old.setForwardOnly(true);
        if (s.ok() &&
            !old.exec(QStringLiteral("SELECT NodeName, NodeFilter, NodeIcon, NodeFilterInXML FROM "
                                     "tblTreeMedien WHERE NodeName LIKE '%.User.%' AND NodeName "
                                     "NOT LIKE '%.User.- Verliehen -' ORDER BY NodeName")))
            s.fail(DbError::fromSqlError(old.lastError()), old.lastError().databaseText());
        // Private filters of the old file become public ones of the catalogue.
        while (s.ok() && old.next()) {
            // "Audio.User.Jazz" is stored as "Audio.Global.Jazz", the other three columns
            // unchanged. One failed insert ends the loop, and finish() then takes back the filters
            // already copied.
            s.exec(QStringLiteral("INSERT INTO tblTreeMedien (NodeName, NodeFilter, NodeIcon, "
                                  "NodeFilterInXML) VALUES (?, ?, ?, ?)"),
                   {old.value(0).toString().replace(QStringLiteral(".User."),
                                                    QStringLiteral(".Global.")),
                    old.value(1), old.value(2), old.value(3)});
            Services::events().processEvents();
        }
        // Ends the read on the user database before the catalogue is committed.
        old.finish();
        ok = s.finish(err);
    }
    // Stands outside the block above so that the step and its queries are gone before the
    // connection is closed; it also runs when opening failed.
    DbFiles::closeConnection(name);
    return ok;
}
