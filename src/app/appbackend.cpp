/*
 * Forwards the start-up's database and user-settings calls to the free functions and globals of
 * the lower layers, behind virtual methods that a replacement can override. Callers reach it
 * through instance(), which builds the default on demand. The forwarders hold no state of their
 * own: connections, g_objUser and g_objColumnAbstractionLayer live outside, so a replaced backend
 * finds them as the last one left them.
 */
#include "app/appbackend.h"

#include "common/columnabstractionlayer.h"
#include "db/dbconnection.h"
#include "settings/modglobalsettings.h"
#include "settings/user.h"

#include <QSqlDatabase>
#include <memory>

namespace {
std::unique_ptr<AppBackend> &installed()
{
    static std::unique_ptr<AppBackend> b;
    return b;
}
} // namespace

AppBackend &AppBackend::instance()
{
    if (!installed())
        installed() = std::make_unique<AppBackend>();
    return *installed();
}

void AppBackend::setInstance(AppBackend *backend)
{
    // Deletes the backend installed before, so references from instance() must not be kept across
    // this call.
    installed().reset(backend);
}

bool AppBackend::DBConnect(ErrPair &err, const QString &strMainDBFile, const QString &strUserDBFile)
{
    return ::DBConnect(err, strMainDBFile, strUserDBFile);
}

bool AppBackend::DisconnectDB(ErrPair &err)
{
    return ::DisconnectDB(err);
}

bool AppBackend::databasesOpen() const
{
    return connectionFor(DB_MAIN).isOpen() && connectionFor(DB_USER).isOpen();
}

QString AppBackend::GetDBVersion(qint16 intDB)
{
    return ::GetDBVersion(intDB);
}

QString AppBackend::GetDBLanguage(qint16 intDB)
{
    return ::GetDBLanguage(intDB);
}

void AppBackend::createColumnLayer()
{
    delete g_objColumnAbstractionLayer;
    g_objColumnAbstractionLayer = new ColumnAbstractionLayer();
}

void AppBackend::releaseColumnLayer()
{
    delete g_objColumnAbstractionLayer;
    // A null pointer makes a second release, or a later createColumnLayer(), delete nothing.
    g_objColumnAbstractionLayer = nullptr;
}

bool AppBackend::initUser(ErrPair &err, const std::function<void()> &firstStartHook)
{
    g_objUser = std::make_unique<User>();
    g_objUser->setFirstStartHook(firstStartHook);
    const bool ok = g_objUser->Init(err);
    // Dropped once Init is through, so that nothing the hook captured is held longer.
    g_objUser->setFirstStartHook({});
    return ok;
}

bool AppBackend::saveUser(ErrPair &err)
{
    if (!g_objUser) {
        err.lngErrNo = 91;
        err.strErrDescr = QStringLiteral("Objektvariable nicht festgelegt");
        return false;
    }
    return g_objUser->Save(err);
}

void AppBackend::terminateUser()
{
    if (g_objUser)
        g_objUser->Terminate();
}

void AppBackend::initSessionBasedVariables()
{
    modGlobalSettings::InitSessionBasedVariables();
}
