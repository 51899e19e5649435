/*
 * Replaces the process-wide state that the online code reaches through static setters: folders,
 * settings, message boxes, events, the service address and the current user. Making an OnlineWorld
 * installs all of it, so a test makes one before calling that code and keeps one alive at a time.
 * The test then steers the run through the public members, such as answers queued at messages or
 * flags set on user, and reads the outcome from the server's requests, shownTexts() and logText().
 */
#pragma once

// A private world for the online services: program and data folders in a
// temporary directory, settings there (the service address pointing at a
// fake server on 127.0.0.1), the error log in the data folder, scripted
// message boxes, event pumping that returns at once, and user options that
// the test sets.

#include "online/online.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/serviceaddress.h"
#include "support/fakehttpserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class FakeOnlineUser : public OnlineUserSettings
{
public:
    // As a member of OnlineWorld this registers itself before that constructor's body runs.
    FakeOnlineUser() { setInstance(this); }
    ~FakeOnlineUser() override { setInstance(nullptr); }
    QString GUID() const override { return guid; }
    bool AutoSearchUpdateTavlin() const override { return searchUpdates; }
    bool AutoSyncDVDArchiv() const override { return syncArchive; }
    bool VideoModuleIsActive() const override { return videoActive; }
    bool DVDArchivIsActive() const override { return archiveActive; }
    // Failed calls are counted in saves too; err is filled only on failure.
    bool Save(ErrPair &err) override
    {
        ++saves;
        if (saveFails) {
            err.lngErrNo = 3704;
            err.strErrDescr = QStringLiteral("Die Datenbank ist geschlossen.");
        }
        return !saveFails;
    }

    QString guid = QStringLiteral("{SECRET-GUID-4711}");
    bool searchUpdates = true;
    bool syncArchive = false;
    bool videoActive = true;
    bool archiveActive = true;
    bool saveFails = false;
    int saves = 0;
};

class OnlineWorld
{
public:
    OnlineWorld()
    {
        // QTemporaryDir makes its own folder only, so the subfolder has to be created here.
        QDir().mkpath(programFolder());
        AppFolders::setProgramFolder(programFolder());
        AppFolders::setCommonDataRoot(m_dir.filePath(QStringLiteral("common")));
        AppFolders::ensureCommonFolders();
        store = new IniSettingsStore(m_dir.filePath(QStringLiteral("config")));
        Services::setSettings(store);
        store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                        AppFolders::logFolder());
        ServiceAddress::setBaseAddress(server.base());
        messages = new RecordingMessageService;
        Services::setMessages(messages);
        events = new CountingEventPump;
        Services::setEvents(events);
    }
    ~OnlineWorld()
    {
        AppFolders::setProgramFolder(QString());
        AppFolders::setCommonDataRoot(QString());
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
    }
    OnlineWorld(const OnlineWorld &) = delete;
    OnlineWorld &operator=(const OnlineWorld &) = delete;

    QString programFolder() const { return m_dir.filePath(QStringLiteral("program")); }
    // Empty when the log cannot be opened, so a test cannot tell a missing log from an empty one.
    QString logText() const
    {
        QFile f(AppFolders::logFolder() + QStringLiteral("/LogFile.xml"));
        // The log is written in ISO-8859-1.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &m : messages->shown)
            texts << m.text;
        return texts;
    }

    FakeHttpServer server;
    FakeOnlineUser user;
    IniSettingsStore *store = nullptr;
    RecordingMessageService *messages = nullptr;
    CountingEventPump *events = nullptr;

private:
    // Declared last and so destroyed first, yet still there while the destructor's body resets the
    // folders.
    QTemporaryDir m_dir;
};
