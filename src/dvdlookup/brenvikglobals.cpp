/*
 * Holds what the look-up controls share: one settings record, one counted localisation loader, and
 * wrappers that add the component's name to log entries and message boxes. A control calls
 * acquireLoader at its start and releaseLoader at its end. While a loader exists, text and
 * localise read from it; without one, text returns the German wording and localise does nothing.
 * Counter and loader are plain globals without a lock.
 */
#include "dvdlookup/brenvikglobals.h"

#include "dvdlookup/ctlbrenvik.h"
#include "localisation/loader/tessaly.h"
#include "platform/appfolders.h"
#include "platform/desktopopen.h"
#include "platform/services.h"
#include "shared/modtessaly.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace {

std::unique_ptr<Tessaly> g_brenvikTessaly;
int g_loaderUsers = 0;

} // namespace

namespace Brenvik {

GlobalSettings &globals()
{
    static GlobalSettings settings;
    return settings;
}

void acquireLoader()
{
    ++g_loaderUsers;
    // Each control's start makes a fresh loader, as the component always did.
    auto fresh = std::make_unique<Tessaly>();
    // The new loader is initialised before it replaces the old one. The assignment below destroys
    // the old one, so a pointer taken earlier from loader() is invalid after a further
    // acquireLoader.
    modTessaly::InitTessaly(*fresh, ProgramFileName, Product, AppFolders::programFolder());
    g_brenvikTessaly = std::move(fresh);
}

void releaseLoader()
{
    if (g_loaderUsers > 0)
        --g_loaderUsers;
    // The loader stays while another control still uses it.
    if (g_loaderUsers == 0)
        g_brenvikTessaly.reset();
}

Tessaly *loader()
{
    return g_brenvikTessaly.get();
}

int loaderUsers()
{
    return g_loaderUsers;
}

QString text(int number, const QString &german)
{
    return g_brenvikTessaly ? g_brenvikTessaly->GetString(number, german) : german;
}

void localise(QWidget *form)
{
    if (g_brenvikTessaly && form)
        g_brenvikTessaly->Load(form->objectName(), form, true);
}

void logError(qint32 number, const QString &description, const QString &module, const QString &kind,
              const QString &procedure)
{
    Krondel::logError(number, description, module, kind, procedure, Product);
}

void openWeb(const QUrl &address, QWidget *parent)
{
    // Should the parent be destroyed before the callback runs, the QPointer yields null instead of
    // a dangling pointer.
    QPointer<QWidget> owner(parent);
    const QString shown = address.toDisplayString();
    DesktopOpen::openOrTell(address, [owner, shown] {
        Services::messages().show(
            MessageService::join({text(43, QStringLiteral("Die Seite konnte nicht im Browser "
                                                          "geöffnet werden:")),
                                  shown}),
            MessageService::Icon::Information, MessageService::Buttons::Ok, Product, owner.data());
    });
}

bool isGerman(const QString &language)
{
    return language.compare(QStringLiteral("DE"), Qt::CaseInsensitive) == 0;
}

} // namespace Brenvik

namespace modGlobalFunctions {

qint32 GetMediaTypeFromMedium(const QString &strMedium)
{
    if (strMedium == QStringLiteral("HD DVD"))
        return mintHDDVD;
    if (strMedium == QStringLiteral("Blu-ray Disc"))
        return mintBLURAY;
    if (strMedium == QStringLiteral("WMV HD"))
        return mintWMVHD;
    // Whatever has no branch above counts as DVD video, an empty text included; ParseMovie relies
    // on this for answers without a medium.
    return mintDVDVideo;
}

QString GetMediumFromMediatype(qint32 intMediaType)
{
    switch (intMediaType) {
    case mintHDDVD:
        return QStringLiteral("HD DVD");
    case mintBLURAY:
        return QStringLiteral("Blu-ray Disc");
    case mintWMVHD:
        return QStringLiteral("WMV HD");
    default:
        return QStringLiteral("DVD");
    }
}

} // namespace modGlobalFunctions
