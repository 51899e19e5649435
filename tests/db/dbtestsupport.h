#pragma once

#include "db/dbpages.h"
#include "db/schema/schema.h"
#include "platform/services.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Services for database tests: recorded message boxes, an event pump that
// does not sleep, and a settings store in a temporary folder whose error
// log goes there too.
struct DbTestServices
{
    QTemporaryDir dir;
    RecordingMessageService *messages = new RecordingMessageService;
    CountingEventPump *events = new CountingEventPump;

    DbTestServices()
    {
        auto *store = new IniSettingsStore(dir.filePath(QStringLiteral("config")));
        QDir().mkpath(dir.filePath(QStringLiteral("log")));
        store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                        dir.filePath(QStringLiteral("log")));
        Services::setSettings(store);
        Services::setMessages(messages);
        Services::setEvents(events);
    }
    ~DbTestServices()
    {
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
    }

    // Messages of the program itself (the error log's own boxes have another title).
    int programMessages() const
    {
        int n = 0;
        for (const auto &m : messages->shown)
            n += m.title == MessageService::defaultTitle();
        return n;
    }
};

// Builds a main catalogue or settings file of the given layout.
inline bool makeCatalogue(const QString &path, Schema::Language language, bool userSettings = false)
{
    ErrPair err;
    const bool ok = Schema::makeDatabaseFile(
        path,
        [&](QSqlDatabase &db, ErrPair &e) {
            return userSettings ? Schema::createUserSettings(db, language, e)
                                : Schema::createMainCatalogue(db, language, e);
        },
        err);
    if (!ok)
        qWarning("makeCatalogue: %s", qPrintable(err.strErrDescr));
    return ok;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
