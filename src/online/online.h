#pragma once

#include "errlog/krondel.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <functional>

#include <QNetworkAccessManager>

// What the online services read and write of the user's options.
// The default reads g_objUser; tests install their own.
class OnlineUserSettings
{
public:
    virtual ~OnlineUserSettings() = default;
    virtual QString GUID() const = 0;
    virtual bool AutoSearchUpdateTavlin() const = 0;
    virtual bool AutoSyncDVDArchiv() const = 0;
    virtual bool VideoModuleIsActive() const = 0;
    virtual bool DVDArchivIsActive() const = 0;
    virtual bool Save(ErrPair &err) = 0;

    // The installed one (the default over g_objUser when none is set).
    static OnlineUserSettings &instance();
    // Not owned; null restores the default.
    static void setInstance(OnlineUserSettings *settings);
};

// The daily service contact. The main window owns one, hands it its
// network manager and calls SyncTavlinWithServer at start and after every
// update run; once a day it saves the settings and raises the events that
// start the automatic update checks.
class Online : public QObject
{
    Q_OBJECT

public:
    explicit Online(QObject *parent = nullptr);

    // Keeps the main window's network manager for later requests.
    bool Init(QNetworkAccessManager *InetHttp, ErrPair &err);
    QNetworkAccessManager *inetHttp() const { return m_inetHttp; }

    // True when the contact ran or had already run today; false with the
    // error pair filled (and logged) when saving the settings failed.
    bool SyncTavlinWithServer(ErrPair &err);

    // The date of the last contact; null until the first of this run.
    QDate lastContact() const { return m_lastContact; }
    // Today's date (tests set the clock).
    void setClock(std::function<QDate()> today) { m_today = std::move(today); }

Q_SIGNALS:
    void Check4TavlinUpdate();
    void Check4DVDArchivUpdate();

private:
    QPointer<QNetworkAccessManager> m_inetHttp;
    QDate m_lastContact;
    std::function<QDate()> m_today;
};
