/*
 * Sets up the surroundings in which a test runs ctlHalvane, and takes them down again. The
 * HalvaneWorld constructor writes the language files and settings, then installs the settings,
 * messages and events in the program-wide Services, so two worlds at a time would replace each
 * other's services. A test next scripts the server and the dialogs, takes a control from control()
 * and afterwards reads what was recorded. The control is given the address of the world's dialogs
 * and the port of its server, so the world has to outlive it.
 */
#pragma once

// A private world for the look-up control: settings and the error log in a
// temporary folder, the service address and the CDDB server on a loopback
// fake, scripted message boxes and dialogs, events that return at once, and
// a drive that answers with fixture bytes or a given TOC.

#include "cdlookup/halvane.h"
#include "cdlookup/submission.h"
#include "disctoc/linuxdrive.h"
#include "disctoc/pimbrel.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/serviceaddress.h"
#include "support/fakehttpserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

// Stands in for a drive. The TOC is there at once, but the CD text comes out only after
// InitPimbrel was called with getText set; before that GetTEXT is empty even if a text was given.
class TocWay : public PimbrelDriveWay
{
public:
    TocWay(QString toc, QString text) : m_toc(std::move(toc)), m_text(std::move(text)) {}
    bool InitPimbrel(const QString &, bool getText) override
    {
        m_get = getText;
        return true;
    }
    QString GetTOC() const override { return m_toc; }
    QString GetTEXT() const override { return m_get ? m_text : QString(); }

private:
    QString m_toc, m_text;
    bool m_get = false;
};

// Answers the control's questions from the public fields below and notes what was asked, so a test
// sets the fields before the look-up and reads the lists after it.
class ScriptedDialogs : public HalvaneDialogs
{
public:
    int chooseMatch(const QStringList &titles) override
    {
        offered << titles;
        return choice;
    }
    qint32 userAction(bool offline) override
    {
        actionsAsked << offline;
        // The scripted actions are used up from the front; once the list is empty the answer is 2.
        return actions.isEmpty() ? 2 : actions.takeFirst();
    }
    QString userData(SubmitFormArgs &args) override
    {
        formArgs << args;
        // An unconfirmed form gives an empty string and leaves args as it came, while the form's
        // arguments have still been recorded.
        if (!confirm)
            return {};
        // args is passed by reference: category and send option go back to the caller through it,
        // the submission text through the return value.
        args.strCategory = category;
        args.intSendOption = sendOption;
        SubmissionFields f;
        f.toc = args.strPimbrel.split(QLatin1Char(' '));
        f.discId = args.strDiscID;
        f.revision = args.intRevision;
        f.artist = QStringLiteral("Own Artist");
        f.album = album;
        f.genre = QStringLiteral("Pop");
        // The last TOC number is the lead-out and gets no row: 150 18265 35122 51337 gives Own 1
        // to Own 3.
        for (int i = 0; i + 1 < f.toc.size(); ++i)
            f.rows.append({QString(), QStringLiteral("Own %1").arg(i + 1)});
        return buildSubmissionText(f);
    }

    int choice = 1;
    QList<qint32> actions;
    bool confirm = true;
    QString category = QStringLiteral("misc");
    QString album = QStringLiteral("Own Album");
    qint16 sendOption = 1;
    QList<QStringList> offered;
    QList<bool> actionsAsked;
    QList<SubmitFormArgs> formArgs;
};

class HalvaneWorld
{
public:
    // language: "_DE" or "_EN"; the component's storages of the build.
    explicit HalvaneWorld(const QString &language = QStringLiteral("_DE"))
    {
        useLanguage(m_dir.filePath(QStringLiteral("program")), language);
        QDir().mkpath(m_dir.filePath(QStringLiteral("log")));
        AppFolders::setProgramFolder(m_dir.filePath(QStringLiteral("program")));
        store = new IniSettingsStore(m_dir.filePath(QStringLiteral("config")));
        Services::setSettings(store);
        // The log path is set under five product names, so that code logging under one of them
        // finds the temporary folder.
        for (const QString &product :
             {QStringLiteral("Halvane"), QStringLiteral("Pimbrel"), QStringLiteral("Tavlin V2"),
              QStringLiteral("Tessaly"), QStringLiteral("Varnel")})
            store->setValue(AppNames::Krondel, product, QStringLiteral("LogPath"),
                            m_dir.filePath(QStringLiteral("log")));
        store->setValue(AppNames::Krondel, QStringLiteral("Halvane"), QStringLiteral("HelloHost"),
                        QStringLiteral("host.example"));
        ServiceAddress::setBaseAddress(server.base());
        messages = new RecordingMessageService;
        Services::setMessages(messages);
        Services::setEvents(new CountingEventPump);
        server.on("/Services/OnlineRequest.aspx", FakeHttpServer::text("OK"));
    }
    ~HalvaneWorld()
    {
        // This body runs before the members are destroyed, so the services are taken out while the
        // temporary folder and the server still exist.
        AppFolders::setProgramFolder(QString());
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
    }
    HalvaneWorld(const HalvaneWorld &) = delete;

    static void useLanguage(const QString &programFolder, const QString &language)
    {
        QDir().mkpath(programFolder + QStringLiteral("/Language"));
        QFile ini(programFolder + QStringLiteral("/Language.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Language]\r\nLanguage=" + language.toLatin1() +
                      "\r\nPrefix=Control_\r\nExtension=.csv\r\n");
        const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin/Language/");
        for (const QString &kind :
             {QStringLiteral("Control"), QStringLiteral("String"), QStringLiteral("Menue")}) {
            const QString name =
                kind + QStringLiteral("_halvane") + language + QStringLiteral(".csv");
            // QFile::copy does not overwrite, so an older copy has to go first; without this a
            // second call for the same folder would keep the old file.
            QFile::remove(programFolder + QStringLiteral("/Language/") + name);
            QFile::copy(built + name, programFolder + QStringLiteral("/Language/") + name);
        }
    }
    HalvaneWorld &operator=(const HalvaneWorld &) = delete;

    // The control as a host sets it up, the drive holding toc.
    std::unique_ptr<ctlHalvane> control(const QString &toc, const QString &cdText = QString())
    {
        auto c = std::make_unique<ctlHalvane>();
        // The lambdas hold copies of toc and cdText, because the factory may run after control()
        // has returned.
        c->setPimbrelFactory([toc, cdText] {
            return std::make_unique<AnalysePimbrel>(std::vector<PimbrelWayFactory>{
                [toc, cdText] { return std::make_unique<TocWay>(toc, cdText); }});
        });
        c->setDialogs(&dialogs);
        c->setCDDBServer(QStringLiteral("127.0.0.1:%1").arg(server.port()));
        c->setUserID(QStringLiteral("USER-ID"));
        c->setSearchLanguage(QStringLiteral("EN"));
        return c;
    }

    // The CDDB program answers queries and reads from the given scripts.
    void cddb(std::function<QByteArray(const QString &cmd)> answer)
    {
        server.on("/~cddb/cddb.cgi/", [answer](const FakeHttpServer::Request &r) {
            // QUrlQuery does not turn a plus sign into a blank, so the script gets cmd with its
            // plus signs.
            const QUrlQuery q(QString::fromLatin1(r.query()));
            return FakeHttpServer::text(answer(q.queryItemValue(QStringLiteral("cmd"))), 200);
        });
    }
    QList<QByteArray> cddbTargets() const
    {
        QList<QByteArray> out;
        for (const auto &r : server.requestsTo("/~cddb/cddb.cgi/"))
            out << r.target;
        return out;
    }

    QString logText() const
    {
        QFile f(m_dir.filePath(QStringLiteral("log/LogFile.xml")));
        // A log that was not written yet reads as an empty string, the same as an empty log.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &m : messages->shown)
            texts << m.text;
        return texts;
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    FakeHttpServer server;
    ScriptedDialogs dialogs;
    IniSettingsStore *store = nullptr;
    RecordingMessageService *messages = nullptr;

private:
    QTemporaryDir m_dir;
};
