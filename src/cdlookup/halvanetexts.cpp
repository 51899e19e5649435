/*
 * Counts the users of one shared Tessaly loader, which get and load consult only while it exists.
 */
#include "cdlookup/halvanetexts.h"

#include "localisation/loader/tessaly.h"
#include "platform/appfolders.h"
#include "shared/modtessaly.h"

#include <QWidget>
#include <memory>

namespace {

std::unique_ptr<Tessaly> g_loader;
int g_users = 0;

} // namespace

namespace HalvaneTexts {

void acquire()
{
    if (g_users++ == 0) {
        g_loader = std::make_unique<Tessaly>();
        modTessaly::InitTessaly(*g_loader, ProgramFileName, Product, AppFolders::programFolder());
    }
}

void release()
{
    // Testing the count first keeps a surplus release from making it negative, which would stop
    // the next acquire from creating the loader.
    if (g_users > 0 && --g_users == 0)
        g_loader.reset();
}

QString get(int number, const QString &german)
{
    return g_loader ? g_loader->GetString(number, german) : german;
}

void load(QWidget *form)
{
    // Without a loader the form stays unchanged.
    if (g_loader && form)
        g_loader->Load(form->objectName(), form, true);
}

} // namespace HalvaneTexts
