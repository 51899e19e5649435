#pragma once

#include "errlog/krondel.h"

#include <QString>
#include <functional>

// The database and user-settings calls of the start-up, the main window and
// the first-start wizard, in one place so that tests can watch or replace
// them. The default goes to the database layer, the column-name layer and
// g_objUser.
class AppBackend
{
public:
    virtual ~AppBackend() = default;

    virtual bool DBConnect(ErrPair &err, const QString &strMainDBFile = QString(),
                           const QString &strUserDBFile = QString());
    virtual bool DisconnectDB(ErrPair &err);
    // Whether both connections are open.
    virtual bool databasesOpen() const;
    virtual QString GetDBVersion(qint16 intDB);
    virtual QString GetDBLanguage(qint16 intDB);

    // g_objColumnAbstractionLayer.
    virtual void createColumnLayer();
    virtual void releaseColumnLayer();

    // Creates g_objUser and runs User.Init; firstStartHook runs inside Init
    // on the first start.
    virtual bool initUser(ErrPair &err, const std::function<void()> &firstStartHook);
    virtual bool saveUser(ErrPair &err);
    // User.Terminate when g_objUser exists.
    virtual void terminateUser();
    virtual void initSessionBasedVariables();

    // The installed backend (never null). Ownership passes to the registry;
    // nullptr restores the default.
    static AppBackend &instance();
    static void setInstance(AppBackend *backend);
};
