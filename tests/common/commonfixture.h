#pragma once

// A private world for the tests of the shared helpers: settings store,
// recorded message boxes, an event pump that does not sleep, the error log
// in a temporary folder, and, on request, a main catalogue and a user
// settings file of the real layout opened as the program's two connections.

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/schema/schema.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

class CommonFixture
{
public:
    CommonFixture()
    {
        store = new IniSettingsStore(dir.filePath(QStringLiteral("config")));
        QDir().mkpath(logFolder());
        store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                        logFolder());
        Services::setSettings(store);
        Services::setMessages(messages);
        Services::setEvents(events);
    }

    ~CommonFixture()
    {
        DbFiles::closeConnection(g_conMainDB);
        DbFiles::closeConnection(g_conUserDB);
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
    }

    CommonFixture(const CommonFixture &) = delete;
    CommonFixture &operator=(const CommonFixture &) = delete;

    // Builds both files of the layout and opens them as g_conMainDB and
    // g_conUserDB; sets the database language and the drive-type names.
    bool openCatalogue(Schema::Language language = Schema::Language::German)
    {
        const QString tag =
            language == Schema::Language::German ? QStringLiteral("de") : QStringLiteral("en");
        const QString mainFile = dir.filePath(tag + QStringLiteral("_Tavlin.db"));
        const QString userFile = dir.filePath(tag + QStringLiteral("_UserSettings.db"));
        ErrPair err;
        const bool built =
            (QFile::exists(mainFile) || Schema::makeDatabaseFile(
                                            mainFile,
                                            [&](QSqlDatabase &db, ErrPair &e) {
                                                return Schema::createMainCatalogue(db, language, e);
                                            },
                                            err)) &&
            (QFile::exists(userFile) || Schema::makeDatabaseFile(
                                            userFile,
                                            [&](QSqlDatabase &db, ErrPair &e) {
                                                return Schema::createUserSettings(db, language, e);
                                            },
                                            err));
        if (!built || !DbFiles::openConnection(g_conMainDB, mainFile, DbFiles::Kind::Main, err) ||
            !DbFiles::openConnection(g_conUserDB, userFile, DbFiles::Kind::User, err)) {
            qWarning("openCatalogue: %s", qPrintable(err.strErrDescr));
            return false;
        }
        g_strDBLanguage = Schema::languageCode(language);
        InitDBMappingValues();
        return true;
    }

    // Runs statements on a connection; false (with a warning) at the first
    // failure.
    static bool exec(const QString &connection, const QStringList &statements)
    {
        QSqlQuery q(QSqlDatabase::database(connection, false));
        for (const QString &s : statements) {
            if (!q.exec(s)) {
                qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
                return false;
            }
        }
        return true;
    }

    // The rows of a statement, each its columns joined by "|" (NULL as
    // "NULL").
    static QStringList rows(const QString &connection, const QString &sql)
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(connection, false));
        if (!q.exec(sql))
            return {QStringLiteral("ERROR ") + q.lastError().text()};
        while (q.next()) {
            QStringList parts;
            for (int c = 0; c < q.record().count(); ++c)
                parts << (q.isNull(c) ? QStringLiteral("NULL") : q.value(c).toString());
            out << parts.join(QLatin1Char('|'));
        }
        return out;
    }

    QString logFolder() const { return dir.filePath(QStringLiteral("log")); }

    // Entries in the error log so far.
    int logEntries() const
    {
        QFile f(QDir(logFolder()).filePath(QStringLiteral("LogFile.xml")));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return int(f.readAll().count("<ErrNum>"));
    }

    QString lastLogText() const
    {
        QFile f(QDir(logFolder()).filePath(QStringLiteral("LogFile.xml")));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray text = f.readAll();
        const qsizetype start = text.lastIndexOf("<ErrDescr>");
        const qsizetype end = text.lastIndexOf("</ErrDescr>");
        return start < 0 ? QString() : QString::fromLatin1(text.mid(start + 10, end - start - 10));
    }

    QTemporaryDir dir;
    IniSettingsStore *store = nullptr;
    RecordingMessageService *messages = new RecordingMessageService;
    CountingEventPump *events = new CountingEventPump;
};
