/*
 * Runs the daily contact and supplies the options it depends on. SyncTavlinWithServer compares the
 * clock's date with that of the last contact; on a new day it saves the options and then emits the
 * signals whose options are switched on. The options come through OnlineUserSettings::instance(),
 * which hands out the installed object or else a default that reads g_objUser.
 */
#include "online/online.h"

#include "errlog/krondel.h"
#include "settings/user.h"

namespace {

// The options of g_objUser; a missing user object fails the save.
class GlobalUserSettings : public OnlineUserSettings
{
public:
    // g_objUser is looked up at the time of the call, so it may be set or replaced later; while it
    // is null, the options read as empty or switched off.
    QString GUID() const override { return g_objUser ? g_objUser->GUID() : QString(); }
    bool AutoSearchUpdateTavlin() const override
    {
        return g_objUser && g_objUser->AutoSearchUpdateTavlin();
    }
    bool AutoSyncDVDArchiv() const override { return g_objUser && g_objUser->AutoSyncDVDArchiv(); }
    bool VideoModuleIsActive() const override
    {
        return g_objUser && g_objUser->VideoModuleIsActive();
    }
    bool DVDArchivIsActive() const override { return g_objUser && g_objUser->DVDArchivIsActive(); }
    bool Save(ErrPair &err) override
    {
        if (!g_objUser) {
            err.lngErrNo = 91;
            err.strErrDescr =
                QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt");
            return false;
        }
        return g_objUser->Save(err);
    }
};

// Borrowed: an installed object must stay alive until another one or null is set.
OnlineUserSettings *s_settings = nullptr;

const QString Module = QStringLiteral("Online");

} // namespace

OnlineUserSettings &OnlineUserSettings::instance()
{
    static GlobalUserSettings global;
    return s_settings ? *s_settings : global;
}

void OnlineUserSettings::setInstance(OnlineUserSettings *settings)
{
    s_settings = settings;
}

Online::Online(QObject *parent) : QObject(parent), m_today([] { return QDate::currentDate(); }) {}

bool Online::Init(QNetworkAccessManager *InetHttp, ErrPair &err)
{
    Q_UNUSED(err);
    m_inetHttp = InetHttp;
    return true;
}

bool Online::SyncTavlinWithServer(ErrPair &err)
{
    const QDate today = m_today();
    if (m_lastContact.isValid() && m_lastContact == today)
        return true;
    // Set before the save and the signals, so a slot that leads back here on the same day returns
    // at once. A failed save uses up the day as well.
    m_lastContact = today;

    OnlineUserSettings &user = OnlineUserSettings::instance();
    ErrPair saved;
    if (!user.Save(saved)) {
        // A save that fails without a number is reported as 1234, so the error number is not 0.
        err.lngErrNo = saved.lngErrNo ? saved.lngErrNo : 1234;
        err.strErrDescr = saved.strErrDescr +
                          Krondel::errorPlace(QStringLiteral("Online"), QStringLiteral("Function"),
                                              QStringLiteral("SyncTavlinWithServer"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    if (user.AutoSearchUpdateTavlin())
        emit Check4TavlinUpdate();
    if (user.AutoSyncDVDArchiv() && (user.VideoModuleIsActive() || user.DVDArchivIsActive()))
        emit Check4DVDArchivUpdate();
    return true;
}
