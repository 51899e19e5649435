#pragma once

// What the DVD look-up tests share: a private settings store whose error
// log lies in a temporary folder, recorded message boxes and an event pump
// that never sleeps.

#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class BrenvikTestEnvironment
{
public:
    BrenvikTestEnvironment()
    {
        Services::setSettings(new IniSettingsStore(dir.path()));
        Services::settings().setValue(AppNames::Krondel, QStringLiteral("Brenvik"),
                                      QStringLiteral("LogPath"), dir.path());
        // The localisation's own entries go to a folder of their own.
        QDir().mkpath(dir.filePath(QStringLiteral("other")));
        for (const char *product : {"Tavlin V2", "Tessaly", "Varnel"})
            Services::settings().setValue(AppNames::Krondel, QString::fromLatin1(product),
                                          QStringLiteral("LogPath"),
                                          dir.filePath(QStringLiteral("other")));
        messages = new RecordingMessageService;
        Services::setMessages(messages);
        events = new CountingEventPump;
        Services::setEvents(events);
    }
    ~BrenvikTestEnvironment()
    {
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
        Services::setSettings(nullptr);
    }

    // The error log entries written so far.
    int logEntries() const
    {
        QFile log(dir.filePath(QStringLiteral("LogFile.xml")));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return static_cast<int>(log.readAll().count("<ErrNum>"));
    }
    QByteArray logText() const
    {
        QFile log(dir.filePath(QStringLiteral("LogFile.xml")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    RecordingMessageService *messages = nullptr;
    CountingEventPump *events = nullptr;
};
