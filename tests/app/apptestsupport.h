#pragma once

// A private world for the start-up and main-window tests: a program folder
// and a data folder in a temporary directory, a settings store there,
// message boxes that are answered from a script, event pumping and waits
// that return at once, and an end of the program that is only recorded.

#include "app/appbackend.h"
#include "app/apphooks.h"
#include "app/mainwindowdialogs.h"
#include "db/dbconnection.h"
#include "db/schema/schema.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/modtessaly.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class AppWorld
{
public:
    AppWorld()
    {
        QDir().mkpath(programFolder() + QStringLiteral("/Ressourcen"));
        QDir().mkpath(dataFolder() + QStringLiteral("/Log"));
        AppFolders::setProgramFolder(programFolder());
        AppFolders::setCommonDataRoot(m_dir.filePath(QStringLiteral("common")));
        store = new IniSettingsStore(m_dir.filePath(QStringLiteral("config")));
        for (const char *product :
             {"Tavlin V2", "Halvane", "Pimbrel", "Mirelle", "Brenvik", "Tessaly", "Varnel"}) {
            store->setValue(AppNames::Krondel, QString::fromLatin1(product),
                            QStringLiteral("LogPath"), dataFolder() + QStringLiteral("/Log"));
        }
        Services::setSettings(store);
        messages = new RecordingMessageService;
        Services::setMessages(messages);
        events = new CountingEventPump;
        Services::setEvents(events);
        AppHooks::reset();
        MainDialogs::reset();
        AppExit::setHandler([this](int code) { exitCodes << code; });
        AppDialogs::setOpenFileChooser(
            [this](QWidget *, const QString &title, const QString &filter, const QString &) {
                dialogs << title + QLatin1Char('|') + filter;
                return chosenFile;
            });
        g_strMainDBPath.clear();
        g_strDBFolder.clear();
        g_strDBLanguage.clear();
    }

    ~AppWorld()
    {
        ErrPair err;
        DisconnectDB(err);
        g_objUser.reset();
        AppBackend::setInstance(nullptr);
        AppHooks::reset();
        MainDialogs::reset();
        modTessaly::TerminateTessaly();
        AppFolders::setProgramFolder(QString());
        AppFolders::setCommonDataRoot(QString());
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
    }

    AppWorld(const AppWorld &) = delete;
    AppWorld &operator=(const AppWorld &) = delete;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString programFolder() const { return m_dir.filePath(QStringLiteral("program")); }
    QString dataFolder() const { return m_dir.filePath(QStringLiteral("common/Tavlin V2")); }
    QString dbFolder() const { return dataFolder() + QStringLiteral("/Datenbank"); }

    // The settings an installation leaves for the user.
    void install()
    {
        store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("AppPath"),
                        QStringLiteral("{app}"));
        store->setValue(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("DB-Path"),
                        QStringLiteral("Default"));
        store->setValue(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("FirstStart"),
                        QStringLiteral("1"));
    }

    // The installation's language (German, or English) with the text
    // storages the build writes.
    void useLanguage(bool english)
    {
        const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
        QFile ini(built + QStringLiteral("/Language.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        QFile copy(programFolder() + QStringLiteral("/Language.ini"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(english ? text.replace("_DE", "_EN") : text);
        copy.close();
        QVERIFY(QFile::link(built + QStringLiteral("/Language"),
                            programFolder() + QStringLiteral("/Language")));
        modTessaly::InitTessaly();
    }

    // Both databases in the database folder, made by the schema code, at
    // the given versions and languages.
    bool makeDatabases(const QString &mainVersion = QStringLiteral("2.5"),
                       const QString &userVersion = QStringLiteral("2.5"),
                       Schema::Language mainLanguage = Schema::Language::German,
                       Schema::Language userLanguage = Schema::Language::German)
    {
        QDir().mkpath(dbFolder());
        return makeFile(dbFolder() + QStringLiteral("/Tavlin.db"), true, mainLanguage,
                        mainVersion) &&
               makeFile(dbFolder() + QStringLiteral("/UserSettings.db"), false, userLanguage,
                        userVersion);
    }

    // Gives the settings row a user name, so the start is not the first.
    bool setNickName(const QString &name)
    {
        return exec(dbFolder() + QStringLiteral("/UserSettings.db"),
                    QStringLiteral("INSERT INTO tblUserSettings (ID, NickName) VALUES (1, '") +
                        name + QStringLiteral("')"));
    }

    // The catalogue opened the way the start-up opens it: the installation,
    // both databases, a user name, the folder globals and the main
    // connection. A language given here is taken instead of the catalogue's.
    bool openCatalogue(ErrPair &err, const QString &language = QString())
    {
        install();
        if (!makeDatabases() || !setNickName(QStringLiteral("Anna"))) {
            err.strErrDescr = QStringLiteral("the databases could not be made");
            return false;
        }
        g_strDBFolder = dbFolder();
        if (!language.isEmpty())
            g_strDBLanguage = language;
        g_strMainDBPath = dbFolder() + QStringLiteral("/Tavlin.db");
        return DBConnect(err);
    }

    // A fresh user read from the open settings database.
    static bool loadUser(ErrPair &err)
    {
        g_objUser = std::make_unique<User>();
        return g_objUser->Init(err);
    }

    static bool exec(const QString &file, const QString &sql)
    {
        bool ok = false;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("apptest"));
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q(db);
                ok = q.exec(sql);
                if (!ok)
                    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("apptest"));
        return ok;
    }

    // Texts of the messages shown so far.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &m : messages->shown)
            texts << m.text;
        return texts;
    }
    bool shown(const QString &part) const
    {
        for (const auto &m : messages->shown) {
            if (m.text.contains(part))
                return true;
        }
        return false;
    }

    IniSettingsStore *store = nullptr;
    RecordingMessageService *messages = nullptr;
    CountingEventPump *events = nullptr;
    QList<int> exitCodes;
    QStringList dialogs;
    QString chosenFile;

private:
    static bool makeFile(const QString &file, bool main, Schema::Language language,
                         const QString &version)
    {
        ErrPair err;
        const bool ok = Schema::makeDatabaseFile(
            file,
            [main, language](QSqlDatabase &db, ErrPair &e) {
                return main ? Schema::createMainCatalogue(db, language, e)
                            : Schema::createUserSettings(db, language, e);
            },
            err);
        if (!ok) {
            qWarning("%s: %s", qPrintable(file), qPrintable(err.strErrDescr));
            return false;
        }
        return exec(file, QStringLiteral("UPDATE tblVersion SET Version = '") + version +
                              QStringLiteral("'"));
    }

    QTemporaryDir m_dir;
};
