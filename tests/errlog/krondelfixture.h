/*
 * Replaces the process-wide services, TMPDIR, clock and user name while one object lives, and puts
 * them back in the destructor. Tests read the recorded messages and waits through the public
 * pointers. Since all of this belongs to the whole process, two fixtures must not exist at the
 * same time.
 */
#pragma once

// A private world for one test of the error log: settings store, message
// and event services, temporary folder, clock and logon name.

#include "errlog/krondel_p.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class KrondelFixture
{
public:
    KrondelFixture()
    {
        // Read before setTempFolder overwrites it. The flag tells an unset variable from an empty
        // one, so the destructor can restore either.
        m_oldTmp = qgetenv("TMPDIR");
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        store = new IniSettingsStore(m_root.path() + QStringLiteral("/cfg"));
        Services::setSettings(store);
        messages = new RecordingMessageService;
        Services::setMessages(messages);
        events = new CountingEventPump;
        Services::setEvents(events);
        setTempFolder(makeDir(QStringLiteral("tmp")));
        // The expected entries in the tests contain this moment as 05.03.2027 and 09:04:07.
        KrondelInternal::setClock([] { return QDateTime(QDate(2027, 3, 5), QTime(9, 4, 7)); });
        KrondelInternal::setUserName([] { return QStringLiteral("tester"); });
        // Each test is a start of its own: a log that cannot be written is
        // told again.
        KrondelInternal::forgetLogFailureTold();
    }

    ~KrondelFixture()
    {
        KrondelInternal::setClock({});
        KrondelInternal::setUserName({});
        // Not set by the constructor, but a test may have set it.
        KrondelInternal::setSystemFolder({});
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
        if (m_hadTmp)
            qputenv("TMPDIR", m_oldTmp);
        else
            qunsetenv("TMPDIR");
    }

    KrondelFixture(const KrondelFixture &) = delete;
    KrondelFixture &operator=(const KrondelFixture &) = delete;

    bool valid() const { return m_root.isValid(); }

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    // Returns the path with links resolved, or an empty string if the folder could not be made.
    QString makeDir(const QString &relative) const
    {
        const QString p = path(relative);
        QDir().mkpath(p);
        return QDir(p).canonicalPath();
    }

    // The user's temporary folder as the library sees it.
    void setTempFolder(const QString &folder) { qputenv("TMPDIR", folder.toLocal8Bit()); }
    QString tempFolder() const { return KrondelInternal::tempFolder(); }

    void setFolder(const QString &product, const QString &key, const QString &value)
    {
        store->setValue(AppNames::Krondel, product, key, value);
    }

    // A file that cannot be opened reads as empty, so tests check for content where that matters.
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }

    // Replaces existing content; a short write counts as failure.
    static bool write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    IniSettingsStore *store = nullptr;
    RecordingMessageService *messages = nullptr;
    CountingEventPump *events = nullptr;

private:
    QTemporaryDir m_root;
    QByteArray m_oldTmp;
    bool m_hadTmp = false;
};
