/*
 * Sets up the global services and the user-settings database inside one temporary folder and takes
 * them down again when the object goes. The constructor installs the services; a test then calls
 * makeShippedFile() or makeOlderFile(), which leave g_conUserDB open for exec() and rows(). Since
 * the services and the connection are process-wide, only one world may exist at a time. Log
 * entries and message boxes are read back through logText() and the kept service pointers.
 */
#pragma once

// A private world for the settings tests: services that record message
// boxes and do not sleep, an error log in a temporary folder, and an open
// user-settings connection g_conUserDB on a fresh "UserSettings.db".

#include "db/dbconnection.h"
#include "db/schema/schema.h"
#include "db/sqlitelayer.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/usersettingsrecord.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

class SettingsWorld
{
public:
    SettingsWorld()
    {
        // The LogPath setting stored below points to this folder, and logText() reads from it.
        QDir().mkpath(logFolder());
        store = new IniSettingsStore(m_dir.filePath(QStringLiteral("config")));
        store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                        logFolder());
        Services::setSettings(store);
        messages = new RecordingMessageService;
        Services::setMessages(messages);
        events = new CountingEventPump;
        Services::setEvents(events);
        AppFolders::setCommonDataRoot(m_dir.filePath(QStringLiteral("common")));
    }

    ~SettingsWorld()
    {
        // This body runs before m_dir is destroyed, so the database file is closed by the time its
        // folder is deleted.
        closeConnection();
        AppFolders::setCommonDataRoot(QString());
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
    }

    SettingsWorld(const SettingsWorld &) = delete;
    SettingsWorld &operator=(const SettingsWorld &) = delete;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString logFolder() const { return m_dir.filePath(QStringLiteral("log")); }
    QString userDbPath() const { return m_dir.filePath(QStringLiteral("UserSettings.db")); }

    // The shipped layout, made by the database schema code.
    bool makeShippedFile()
    {
        ErrPair err;
        // Only creates the file; the connection that the tests use is opened on it afterwards, and
        // not at all if the creation failed.
        const bool ok = Schema::makeDatabaseFile(
            userDbPath(),
            [](QSqlDatabase &db, ErrPair &e) {
                return Schema::createUserSettings(db, Schema::Language::German, e);
            },
            err);
        if (!ok)
            qWarning("makeShippedFile: %s", qPrintable(err.strErrDescr));
        return ok && openConnection();
    }

    // A file whose tblUserSettings has the columns of an older version only
    // (0: the first layout, 22, 23: after the upgrade to 2.2, 2.3).
    bool makeOlderFile(int version)
    {
        if (!openConnection())
            return false;
        QStringList columns{QStringLiteral("ID INTEGER PRIMARY KEY")};
        // An older layout is taken as the first columns of the present one: fields 1 to count, in
        // position order, after the ID.
        const int count = UserSettingsRecord::columnCountAt(version);
        for (int position = 1; position <= count; ++position) {
            const auto &f = UserSettingsRecord::field(position);
            columns << f.columnName() + QLatin1Char(' ') + sqlType(f.type);
        }
        return exec(QStringLiteral("CREATE TABLE tblUserSettings (%1)")
                        .arg(columns.join(QStringLiteral(", "))));
    }

    bool openConnection()
    {
        // A second call reuses the connection, since addDatabase() would replace one of the same
        // name. The argument false keeps it from being opened before the file name is set.
        QSqlDatabase db = QSqlDatabase::contains(g_conUserDB)
                              ? QSqlDatabase::database(g_conUserDB, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), g_conUserDB);
        db.setDatabaseName(userDbPath());
        return db.open() && SqliteLayer::prepare(db);
    }

    static void closeConnection()
    {
        if (!QSqlDatabase::contains(g_conUserDB))
            return;
        {
            // The inner block ends the life of this handle before removeDatabase(), which
            // otherwise warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::database(g_conUserDB, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(g_conUserDB);
    }

    static QSqlDatabase db() { return QSqlDatabase::database(g_conUserDB, false); }

    static bool exec(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery q(db());
        q.prepare(statement);
        // Values are bound by position, so their order has to follow the question marks in the
        // statement.
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }

    // The stored rows of tblUserSettings, by key.
    static QList<QSqlRecord> rows()
    {
        QList<QSqlRecord> out;
        QSqlQuery q(db());
        // A failing query gives an empty list, the same as an empty table.
        if (q.exec(QStringLiteral("SELECT * FROM tblUserSettings ORDER BY ID")))
            while (q.next())
                out << q.record();
        return out;
    }

    QString logText() const
    {
        QFile f(m_dir.filePath(QStringLiteral("log/LogFile.xml")));
        // A log that does not exist yet reads as empty text, so logEntries() is 0 before the first
        // error.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    int logEntries() const { return int(logText().count(QStringLiteral("<ErrDescr>"))); }

    IniSettingsStore *store = nullptr;
    RecordingMessageService *messages = nullptr;
    CountingEventPump *events = nullptr;

private:
    static QString sqlType(UserSettingsRecord::FieldType type)
    {
        switch (type) {
        case UserSettingsRecord::FieldType::Text:
            return QStringLiteral("TEXT");
        case UserSettingsRecord::FieldType::Double:
            return QStringLiteral("REAL");
        // Whatever is neither text nor floating point is stored as an integer.
        default:
            return QStringLiteral("INTEGER");
        }
    }

    QTemporaryDir m_dir;
};
