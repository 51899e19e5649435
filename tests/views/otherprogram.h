#pragma once

// What another program does to the catalogue while a view has it open,
// through a connection of its own.

#include "common/commonfixture.h"
#include "db/dbconnection.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace OtherProgram {

// Deletes the entries of a category's main table; false when the engine
// refused.
inline bool deleteEntries(const QString &table, const QStringList &ids)
{
    const QString name = QStringLiteral("otherProgram");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        const QSqlDatabase main = QSqlDatabase::database(g_conMainDB, false);
        db.setDatabaseName(main.databaseName());
        db.setConnectOptions(main.connectOptions());
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)")
                            .arg(table, ids.join(QLatin1Char(','))));
            ok = ok && q.numRowsAffected() == ids.size();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

inline const char *const Name = "otherProgramHolding";

// Another program's connection to the fixture's catalogue file, which can
// hold the catalogue for writing.
class Connection
{
public:
    explicit Connection(const CommonFixture &fixture)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(Name));
        db.setDatabaseName(fixture.dir.filePath(QStringLiteral("de_Tavlin.db")));
        m_open = db.open();
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(Name), false);
            m_reading = QSqlQuery();
            if (m_held)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(Name));
    }
    bool isOpen() const { return m_open; }
    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(QLatin1String(Name), false));
        return q.exec(sql);
    }
    // The program's statements wait a moment for a lock, not its many
    // seconds.
    static bool shortenTheProgramsWait()
    {
        return QSqlQuery(QSqlDatabase::database(g_conMainDB))
            .exec(QStringLiteral("PRAGMA busy_timeout = 100"));
    }
    // Takes the write lock and keeps it until release().
    bool hold() { return m_held = exec(QStringLiteral("BEGIN IMMEDIATE")); }
    // Takes the lock that shuts out readers too, as a writer does at its
    // commit, and keeps it until release().
    bool holdExclusive() { return m_held = exec(QStringLiteral("BEGIN EXCLUSIVE")); }
    // Reads the table in a transaction kept open until release(): the
    // program can write, but its commit waits for the reader.
    bool holdReading(const QString &table)
    {
        if (!(m_held = exec(QStringLiteral("BEGIN"))))
            return false;
        m_reading = QSqlQuery(QSqlDatabase::database(QLatin1String(Name), false));
        return m_reading.exec(QStringLiteral("SELECT ID FROM ") + table) && m_reading.next();
    }
    bool release()
    {
        m_reading = QSqlQuery();
        m_held = false;
        return exec(QStringLiteral("ROLLBACK"));
    }

private:
    QSqlQuery m_reading;
    bool m_open = false;
    bool m_held = false;
};

// Why a write of the program was refused while a Connection held the
// catalogue, as the user reads it.
inline const QString HeldReason = QStringLiteral(
    "Grund: Ein anderes Programm hält den Katalog zum Schreiben fest; Tavlin hat 5 Sekunden "
    "darauf gewartet, dass er wieder frei wird.");

} // namespace OtherProgram
