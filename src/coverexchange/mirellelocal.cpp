#include "coverexchange/mirellelocal.h"

#include "errlog/krondel.h"
#include "localisation/loader/tessaly.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/modtessaly.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

namespace MirelleLocal {

namespace {
std::weak_ptr<Tessaly> s_loader;
Opener s_opener;
} // namespace

std::shared_ptr<Tessaly> acquire()
{
    if (auto loader = s_loader.lock())
        return loader;
    auto loader = std::make_shared<Tessaly>();
    modTessaly::InitTessaly(*loader, FileName, Product, AppFolders::programFolder());
    s_loader = loader;
    return loader;
}

QString text(int number, const QString &german)
{
    if (auto loader = s_loader.lock())
        return loader->GetString(number, german);
    return german;
}

void load(QWidget *form)
{
    if (auto loader = s_loader.lock())
        loader->Load(form->objectName(), form, true);
}

MessageService::Answer message(QWidget *parent, const QString &text, MessageService::Icon icon,
                               MessageService::Buttons buttons)
{
    return Services::messages().show(text, icon, buttons, Product, parent);
}

void log(qint32 number, const QString &description, const QString &module, const QString &kind,
         const QString &procedure)
{
    Krondel::logError(number, description, module, kind, procedure, Product);
}

void setOpener(Opener opener)
{
    s_opener = std::move(opener);
}

void openWeb(const QUrl &address)
{
    if (s_opener)
        s_opener(address);
    else
        QDesktopServices::openUrl(address);
}

} // namespace MirelleLocal
