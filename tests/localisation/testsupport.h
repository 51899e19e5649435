#pragma once

// What every localisation test needs: message boxes answered by a recorder,
// settings and the error log in a temporary folder, and the log entries of
// the loader and the storages collected.

#include "localisation/localisationlog.h"
#include "platform/services.h"
#include "platform/settingsstore.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

struct LogEntry
{
    qint32 number;
    QString text;
    QString product;
};

class TestEnvironment
{
public:
    TestEnvironment()
    {
        Services::setSettings(new IniSettingsStore(m_dir.path() + QStringLiteral("/config")));
        for (const char *product : {"Tavlin V2", "Tessaly", "Varnel"}) {
            Services::settings().setValue(AppNames::Krondel, QLatin1String(product),
                                          QStringLiteral("LogPath"), m_dir.path());
            Services::settings().setValue(AppNames::Krondel, QLatin1String(product),
                                          QStringLiteral("AppPath"), m_dir.path());
        }
        m_messages = new RecordingMessageService;
        Services::setMessages(m_messages);
        LocalisationLog::setObserver([this](qint32 n, const QString &t, const QString &p) {
            log.append({n, t, p});
        });
    }
    ~TestEnvironment() { LocalisationLog::setObserver(nullptr); }

    RecordingMessageService &messages() { return *m_messages; }
    QList<LogEntry> log;

private:
    QTemporaryDir m_dir;
    RecordingMessageService *m_messages = nullptr;
};
