#pragma once

// What the DVD look-up tests share: a private settings store whose error
// log lies in a temporary folder, recorded message boxes and an event pump
// that never sleeps.

#include "platform/services.h"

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
