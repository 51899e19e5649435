#pragma once

// A private world for the analyser tests: settings store, the error log
// and the program's private data folder (where tag writes keep the record
// of their copies) in a temporary folder, the media fixtures.

#include "platform/appfolders.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class MediaFixture
{
public:
    // The tags ffprobe, a reader of its own, reads from the container and
    // the first stream, keys in lower case.
    static QMap<QString, QString> probe(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-show_entries"),
                 QStringLiteral("format_tags:stream_tags"), QStringLiteral("-of"),
                 QStringLiteral("json"), path});
        if (!p.waitForFinished(30000))
            return {};
        const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QMap<QString, QString> tags;
        const auto take = [&](const QJsonObject &o) {
            const QJsonObject t = o.value(QStringLiteral("tags")).toObject();
            for (auto it = t.begin(); it != t.end(); ++it)
                tags.insert(it.key().toLower(), it.value().toString());
        };
        take(root.value(QStringLiteral("format")).toObject());
        const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
        if (!streams.isEmpty())
            take(streams.first().toObject());
        return tags;
    }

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
