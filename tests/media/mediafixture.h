#pragma once

// A private world for the analyser tests: settings store, the error log
// and the program's private data folder (where tag writes keep the record
// of their copies) in a temporary folder, the media fixtures.

#include "platform/appfolders.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class MediaFixture
{
public:
    MediaFixture()
    {
        store = new IniSettingsStore(dir.filePath(QStringLiteral("config")));
        QDir().mkpath(logFolder());
        store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                        logFolder());
        Services::setSettings(store);
        AppFolders::setCommonDataRoot(dataRoot());
    }
    ~MediaFixture()
    {
        AppFolders::setCommonDataRoot(QString());
        Services::setSettings(nullptr);
    }

    MediaFixture(const MediaFixture &) = delete;
    MediaFixture &operator=(const MediaFixture &) = delete;

    static QString fixture(const QString &name)
    {
        return QStringLiteral(TAVLIN_TEST_DATA "/media/") + name;
    }

    QString logFolder() const { return dir.filePath(QStringLiteral("log")); }
    QString dataRoot() const { return dir.filePath(QStringLiteral("data")); }

    int logEntries() const
    {
        QFile f(QDir(logFolder()).filePath(QStringLiteral("LogFile.xml")));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return int(f.readAll().count("<ErrNum>"));
    }

    QTemporaryDir dir;
    IniSettingsStore *store = nullptr;
};
