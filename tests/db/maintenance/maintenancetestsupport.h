#pragma once

#include "common/general.h"
#include "common/systembeep.h"
#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/dbtestsupport.h"
#include "db/maintenance/maintenancefiles.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>

// A database folder with a German catalogue and settings file, the globals
// pointing at it, and the services of DbTestServices. Nothing is opened.
struct CatalogueFolder
{
    DbTestServices services;

    CatalogueFolder()
    {
        QDir().mkpath(folder());
        g_strDBFolder = folder();
        g_strMainDBPath = mainFile();
        g_strDBLanguage = QStringLiteral("DE");
        makeCatalogue(mainFile(), Schema::Language::German);
        makeCatalogue(userFile(), Schema::Language::German, true);
        setSystemBeepHandler([] {});
    }
    ~CatalogueFolder()
    {
        ErrPair err;
        DisconnectDB(err);
        DbMaintenance::setSpaceProbe({});
        DbMaintenance::setFaultHook({});
        setSystemBeepHandler({});
        g_strDBLanguage.clear();
    }

    QString folder() const { return services.dir.filePath(QStringLiteral("db")); }
    QString mainFile() const { return folder() + QStringLiteral("/Tavlin.db"); }
    QString userFile() const { return folder() + QStringLiteral("/UserSettings.db"); }
    QString path(const QString &name) const { return services.dir.filePath(name); }

    // What the error log holds so far.
    QString logText() const
    {
        QFile f(services.dir.filePath(QStringLiteral("log/LogFile.xml")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The program's own message boxes, text by text.
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto &m : services.messages->shown) {
            if (m.title == MessageService::defaultTitle())
                texts << m.text;
        }
        return texts;
    }
};

// Runs statements on a file through a connection of its own.
inline bool execOn(const QString &file, const QStringList &statements)
{
    const QString name = QStringLiteral("test-exec");
    ErrPair err;
    if (!DbFiles::openConnection(name, file, DbFiles::Kind::Main, err))
        return false;
    bool ok = true;
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        for (const QString &s : statements) {
            if (!q.exec(s)) {
                qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
                ok = false;
                break;
            }
        }
    }
    DbFiles::closeConnection(name);
    return ok;
}

// The first column of the first row of a query on a file.
inline QVariant valueOn(const QString &file, const QString &statement)
{
    const QString name = QStringLiteral("test-value");
    ErrPair err;
    if (!DbFiles::openConnection(name, file, DbFiles::Kind::Main, err, true))
        return {};
    QVariant v;
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        if (q.exec(statement) && q.next())
            v = q.value(0);
    }
    DbFiles::closeConnection(name);
    return v;
}

// Adds covers with pictures of `bytes` bytes, then deletes all but `keep`:
// the file then holds many free pages.
inline bool fillAndThin(const QString &file, int rows, int bytes, int keep)
{
    return execOn(file, {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                                        "FROM n WHERE i < %1) INSERT INTO tblCover (Name, Front) "
                                        "SELECT printf('Cover %05d', i), randomblob(%2) FROM n")
                             .arg(rows)
                             .arg(bytes),
                         QStringLiteral("DELETE FROM tblCover WHERE ID > %1").arg(keep)});
}

// A digest of every remaining cover, to prove that compaction keeps the rows.
inline QByteArray coverDigest(const QString &file)
{
    return valueOn(file, QStringLiteral("SELECT group_concat(ID || ':' || Name || ':' || "
                                        "hex(Front), ',') FROM (SELECT * FROM tblCover ORDER BY "
                                        "ID)"))
        .toString()
        .toUtf8();
}

// Drives whose kind the test decides.
class TestDrives : public DriveProbe
{
public:
    explicit TestDrives(DriveInfo::Kind kind) : m_kind(kind) { setInstance(this); }
    ~TestDrives() override { setInstance(nullptr); }
    DriveInfo driveOf(const QString &path) const override
    {
        DriveInfo d;
        d.root = path;
        d.kind = m_kind;
        return d;
    }

private:
    DriveInfo::Kind m_kind;
};
