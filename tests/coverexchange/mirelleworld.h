/*
 * Builds the surroundings one test needs and takes them down again. The constructor points
 * process-wide state (folders, settings, message boxes, event pump, address opener) at objects it
 * creates, so it has to run before a dialog that uses them, and the destructor resets that state
 * after the dialog is gone. What the code under test does is then read back through the public
 * members: requests from the server, shown texts, opened addresses and the log. Because the state
 * is global, two worlds alive at once would overwrite each other's setup.
 */
#pragma once

// A private world for the cover component: program and data folders in a
// temporary directory, the settings there (cover services and the maker's
// service on a fake server on 127.0.0.1), the error log in the data
// folder, scripted message boxes, event pumping that returns at once, and
// the browser replaced by a list of opened addresses.

#include "coverexchange/coverservices.h"
#include "coverexchange/mirellelocal.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/serviceaddress.h"
#include "support/fakehttpserver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

class MirelleWorld
{
public:
    MirelleWorld()
    {
        QDir().mkpath(programFolder());
        AppFolders::setProgramFolder(programFolder());
        AppFolders::setCommonDataRoot(m_dir.filePath(QStringLiteral("common")));
        AppFolders::ensureCommonFolders();
        store = new IniSettingsStore(m_dir.filePath(QStringLiteral("config")));
        Services::setSettings(store);
        // Each product gets the same two paths, so whichever name the code looks up, it lands in
        // this world's folders and logText finds the log there.
        for (const char *product : {"Mirelle", "Tavlin V2", "Tessaly", "Varnel"}) {
            store->setValue(AppNames::Krondel, QString::fromLatin1(product),
                            QStringLiteral("LogPath"), AppFolders::logFolder());
            store->setValue(AppNames::Krondel, QString::fromLatin1(product),
                            QStringLiteral("AppPath"), programFolder());
        }
        ServiceAddress::setBaseAddress(server.base());
        CoverServices::setSetting(CoverServices::ExchangeBaseKey, server.base());
        CoverServices::setSetting(CoverServices::ExchangeNameKey, QStringLiteral("Covertausch"));
        CoverServices::setSetting(CoverServices::English1BaseKey,
                                  server.base() + QStringLiteral("one"));
        CoverServices::setSetting(CoverServices::English2BaseKey,
                                  server.base() + QStringLiteral("two"));
        CoverServices::setSetting(CoverServices::English1NameKey, QStringLiteral("MusicCovers"));
        CoverServices::setSetting(CoverServices::English2NameKey, QStringLiteral("AllCovers"));
        CoverServices::setSetting(CoverServices::PartnerIdKey, QStringLiteral("partner7"));
        messages = new RecordingMessageService;
        Services::setMessages(messages);
        events = new CountingEventPump;
        Services::setEvents(events);
        MirelleLocal::setOpener([this](const QUrl &u) { opened << u.toString(); });
    }
    ~MirelleWorld()
    {
        // The opener's lambda captures this, so it has to be cleared before the members go. The
        // body runs ahead of member destruction, so the folders are reset while the directory
        // still exists.
        MirelleLocal::setOpener({});
        AppFolders::setProgramFolder(QString());
        AppFolders::setCommonDataRoot(QString());
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
    }
    // A copy would share the global setup and the opener would still point at the first object.
    MirelleWorld(const MirelleWorld &) = delete;
    MirelleWorld &operator=(const MirelleWorld &) = delete;

    QString programFolder() const { return m_dir.filePath(QStringLiteral("program")); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Gives an empty string when the log cannot be opened, for example because nothing was logged.
    QString logText() const
    {
        QFile f(AppFolders::logFolder() + QStringLiteral("/LogFile.xml"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &m : messages->shown)
            texts << m.text;
        return texts;
    }

    // A picture of one colour, as a PNG file's bytes.
    static QByteArray png(const QColor &colour, const QSize &size = QSize(40, 30))
    {
        // RGB32 has no transparency and PNG loses nothing, so a test can compare a decoded pixel
        // with the exact colour passed in.
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    FakeHttpServer server;
    IniSettingsStore *store = nullptr;
    RecordingMessageService *messages = nullptr;
    CountingEventPump *events = nullptr;
    QStringList opened;

private:
    // Deletes the directory with its contents when the world is destroyed.
    QTemporaryDir m_dir;
};
