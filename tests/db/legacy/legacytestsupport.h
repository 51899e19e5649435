/*
 * Gives each conversion test a throwaway installation in a temporary folder, and helpers that read
 * the files a run leaves behind. Building an Env points process-wide services, folders and
 * database globals at that folder; destroying it closes the program's connection and clears them,
 * so two Envs alive at once would overwrite each other's settings. The query helpers open a
 * connection of their own for each call and therefore work on a path alone, with or without the
 * program's connection. Messages shown during a run are kept in the Env, and the report file is
 * found through the text of one of them.
 */
#pragma once

// A private world for the conversion tests: a program folder with the
// migration data and a 2.0 template, a database folder, recorded messages
// that answer the migration's questions, and an event pump that does not
// wait.

#include "db/dbconnection.h"
#include "db/legacy/legacyconversion.h"
#include "legacyfixtures.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace LegacyTest {

// Nothing is displayed: a yes/no question gets the preset yesNo, which is No until a test changes
// it, and every other set of buttons gets Ok.
class ScriptedMessages : public MessageService
{
public:
    Answer show(const QString &text, Icon, Buttons buttons, const QString &, QWidget *) override
    {
        shown << text;
        return buttons == Buttons::YesNo ? yesNo : Answer::Ok;
    }
    bool anyContains(const QString &part) const
    {
        for (const QString &t : shown) {
            if (t.contains(part))
                return true;
        }
        return false;
    }
    // Gives the first message that contains the part, in the order shown, or an empty string when
    // there is none.
    QString containing(const QString &part) const
    {
        for (const QString &t : shown) {
            if (t.contains(part))
                return t;
        }
        return QString();
    }
    QStringList shown;
    Answer yesNo = Answer::No;
};

// The path below from is cut out with its leading slash and appended to to: with from "/src",
// "/src/a/b.sql" yields "/a/b.sql". Neither folder may therefore end in a slash of its own.
inline void copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        // QFile::copy creates no folders, so the target's folder has to exist first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

struct Env
{
    // Members are destroyed after the body of ~Env, so the folder is deleted only when the
    // program's connection has been closed.
    QTemporaryDir dir;
    ScriptedMessages *messages = new ScriptedMessages;
    CountingEventPump *events = new CountingEventPump;

    explicit Env(bool withTemplate = true)
    {
        auto *store = new IniSettingsStore(dir.filePath(QStringLiteral("config")));
        QDir().mkpath(logFolder());
        store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                        logFolder());
        Services::setSettings(store);
        Services::setMessages(messages);
        Services::setEvents(events);
        // The program files go in before the template, which is written into the same program
        // folder.
        copyFolder(QStringLiteral(TAVLIN_PROGRAM_SOURCE), programFolder());
        AppFolders::setProgramFolder(programFolder());
        AppFolders::setCommonDataRoot(dir.filePath(QStringLiteral("data")));
        QDir().mkpath(AppFolders::commonDataFolder());
        if (withTemplate) {
            QString why;
            // A failure is only printed here; the test goes on and meets the missing template
            // itself.
            if (!LegacyFixtures::makeTemplate20(templatePath(), Schema::Language::German, &why))
                qWarning("template: %s", qPrintable(why));
        }
        QDir().mkpath(dbFolder());
        g_strDBLanguage.clear();
        g_strDBFolder = dbFolder();
        g_strMainDBPath = file(QStringLiteral("Tavlin.db"));
        registerLegacyConversion();
    }
    // Disconnects first, while the folders and globals still name the files that are open.
    ~Env()
    {
        ErrPair ignored;
        DisconnectDB(ignored);
        // An interruption probe may hold references to a test's local variables, and a failed
        // check returns before the test can clear it.
        DBMigratorHooks::reset();
        AppFolders::setProgramFolder(QString());
        AppFolders::setCommonDataRoot(QString());
        g_strDBLanguage.clear();
        g_strDBFolder.clear();
        g_strMainDBPath.clear();
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
    }
    QString programFolder() const { return dir.filePath(QStringLiteral("program")); }
    QString templatePath() const
    {
        return programFolder() + QStringLiteral("/Datenbank/Neu/Tavlin_Neu.db");
    }
    QString logFolder() const { return dir.filePath(QStringLiteral("log")); }
    QString dbFolder() const { return dir.filePath(QStringLiteral("db")); }
    QString file(const QString &name) const { return dbFolder() + QLatin1Char('/') + name; }
    // Hidden files count too and the names are sorted, so a test can compare the whole list and
    // notice any file left over.
    QStringList databaseFolder() const
    {
        return QDir(dbFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The report file a message names on its last line.
    QString reportNamedIn(const QString &message) const
    {
        const QString path = message.section(QLatin1Char('\n'), -1);
        // An empty message, or one whose last line is no path below the common data folder, yields
        // an empty string.
        if (!path.startsWith(AppFolders::commonDataFolder() + QLatin1Char('/')))
            return QString();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString log() const // written in ISO-8859-1
    {
        QFile f(logFolder() + QStringLiteral("/LogFile.xml"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

// A file that cannot be opened reads as an empty array.
inline QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs f with its own connection to a file.
template <typename F> void withFile(const QString &path, F f)
{
    // Qt keeps connections by name, and a fresh UUID keeps this one apart from the program's own
    // and from nested calls.
    const QString name = QStringLiteral("tst-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        f(db);
        db.close();
    }
    // The QSqlDatabase above must be out of scope by now, because Qt warns about a connection that
    // is removed while a handle to it still exists.
    QSqlDatabase::removeDatabase(name);
}

// Every row of a statement, each row its values joined by " | " (NULL
// written as "NULL").
inline QStringList rowsOf(const QString &path, const QString &sql, const QVariantList &values = {})
{
    QStringList out;
    withFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec()) {
            // A failed statement becomes a row of its own, so the comparison in the test prints
            // the SQL error.
            out << QStringLiteral("error: ") + q.lastError().text();
            return;
        }
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << cells.join(QStringLiteral(" | "));
        }
    });
    return out;
}

// First column of the first row. No row at all gives an invalid QVariant, and a failed statement
// gives its error text.
inline QVariant valueOf(const QString &path, const QString &sql, const QVariantList &values = {})
{
    QVariant v;
    withFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (q.exec() && q.next())
            v = q.value(0);
        else if (q.lastError().isValid())
            v = QStringLiteral("error: ") + q.lastError().text();
    });
    return v;
}

// Midnight of the current day as text. Tests bind it to a placeholder, so that a date column
// compared with it reads 1 in the result.
inline QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(" 00:00:00");
}

} // namespace LegacyTest

// Compares two lists of rows and shows both whole when they differ.
#define COMPARE_ROWS(actual, expected)                                                             \
    do {                                                                                           \
        const QStringList a_ = (actual);                                                           \
        const QStringList e_ = (expected);                                                         \
        QVERIFY2(a_ == e_,                                                                         \
                 qPrintable(QStringLiteral("\nactual:\n") + a_.join(QLatin1Char('\n')) +           \
                            QStringLiteral("\nexpected:\n") + e_.join(QLatin1Char('\n'))));        \
    } while (false)
