#pragma once

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/dbtestsupport.h"
#include "db/schema/schema.h"

#include <QSqlError>
#include <QSqlQuery>

// The three database files of an installation in a temporary folder: the
// main catalogue and the user settings opened as the program's two
// connections, and a DVD archive opened under its own connection name, as
// the DVD archive view holds it.
struct StatistikFiles
{
    DbTestServices services;
    QString mainPath;
    QString userPath;
    QString archivPath;
    inline static const QString ArchivConnection = QStringLiteral("tstDVDArchiv");

    bool open()
    {
        const QString folder = services.dir.filePath(QStringLiteral("Datenbank"));
        QDir().mkpath(folder);
        mainPath = QDir(folder).filePath(QStringLiteral("Tavlin.db"));
        userPath = QDir(folder).filePath(QStringLiteral("UserSettings.db"));
        archivPath = QDir(folder).filePath(QStringLiteral("DVD-Archiv.db"));
        if (!makeCatalogue(mainPath, Schema::Language::German) ||
            !makeCatalogue(userPath, Schema::Language::German, true))
            return false;
        ErrPair err;
        if (!Schema::makeDatabaseFile(
                archivPath,
                [](QSqlDatabase &db, ErrPair &e) {
                    return Schema::createDVDArchiv(db, Schema::Language::German, e);
                },
                err))
            return false;
        g_strMainDBPath = mainPath;
        g_strDBFolder = folder;
        if (!DBConnect(err))
            return false;
        return DbFiles::openConnection(ArchivConnection, archivPath, DbFiles::Kind::DVDArchiv, err);
    }

    ~StatistikFiles()
    {
        DbFiles::closeConnection(ArchivConnection);
        ErrPair err;
        DisconnectDB(err);
    }

    static QSqlDatabase main() { return connectionFor(DB_MAIN); }
    static QSqlDatabase archiv() { return QSqlDatabase::database(ArchivConnection, false); }

    QString errorLog() const
    {
        return QString::fromUtf8(
            fileBytes(services.dir.filePath(QStringLiteral("log/LogFile.xml"))));
    }
};

// Runs one statement with its values bound; a failure fails the test.
inline bool execSql(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        qWarning("prepare: %s in %s", qPrintable(q.lastError().text()), qPrintable(sql));
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("exec: %s in %s", qPrintable(q.lastError().text()), qPrintable(sql));
        return false;
    }
    return true;
}

// Seeding helpers. Keys of seeded lookup rows start at 5000, clear of the
// template's own rows.
struct Seeder
{
    QSqlDatabase db;
    int nextLookupId = 5000;
    int nextEntryId = 1;

    // A new lookup row; returns its ID (0 on failure).
    int lookup(const QString &table, const QString &column, const QVariant &value)
    {
        const int id = nextLookupId++;
        return execSql(db,
                       QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (?, ?)").arg(table, column),
                       {id, value})
                   ? id
                   : 0;
    }

    // One row of a referring table (an entry table or a link table of the
    // video entries) that points to a lookup row.
    bool reference(const QString &table, const QString &keyColumn, const QVariant &key)
    {
        const int id = nextEntryId++;
        if (table == QLatin1String("tblDVDArchivMain"))
            return column(table, keyColumn, key);
        if (table.startsWith(QLatin1String("tblVideo")) && table != QLatin1String("tblVideoMain"))
            return execSql(
                db,
                QStringLiteral("INSERT INTO %1 (IDVideo, %2) VALUES (?, ?)").arg(table, keyColumn),
                {id, key});
        return execSql(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, keyColumn),
                       {key});
    }

    // One disc of tblDVDArchivMain (the archive file's or My DVDs) with a
    // value in one column.
    bool column(const QString &table, const QString &column, const QVariant &value)
    {
        const int id = nextEntryId++;
        const bool myDVDs = db.connectionName() == g_conMainDB;
        return execSql(
            db,
            myDVDs ? QStringLiteral("INSERT INTO %1 (ID, ErfasstAm, %2) VALUES (?, "
                                    "'2024-01-01 00:00:00', ?)")
                         .arg(table, column)
                   : QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (?, ?)").arg(table, column),
            {id, value});
    }
};
