/*
 * Gives the migration steps the installation's language, the folder of their data and the signs of
 * a long run, a busy window and a wait cursor. The language is worked out anew on each call, so
 * the answer can change once g_strDBLanguage is filled. Under a plain QCoreApplication, showing
 * the window and setting the cursor do nothing.
 */
#include "db/migration/migrationcontext.h"

#include "app/windows/busymigrationwindow.h"
#include "db/dbconnection.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/modtessaly.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>

namespace MigrationContext {

Schema::Language installationLanguage()
{
    QString code = g_strDBLanguage.trimmed();
    if (code.isEmpty())
        code = modGlobalFunction::GetCurrentLocalization().trimmed();
    // The whole code must match, in either case: "en" gives English, "en-US" gives German.
    return code.compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0 ? Schema::Language::English
                                                                       : Schema::Language::German;
}

QString languageCode()
{
    return Schema::languageCode(installationLanguage());
}

QString migrationDataFolder()
{
    const QString program = AppFolders::programFolder();
    const QString german = program + QStringLiteral("/Ressourcen/Migrationsdaten");
    if (QFileInfo(german).isDir())
        return german;
    const QString english = program + QStringLiteral("/Resources/Migrationdata");
    // With neither folder present the German path is returned, so the result may not exist.
    return QFileInfo(english).isDir() ? english : german;
}

namespace {
bool hasWindows()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

void showBusyWindow(int maximum)
{
    if (!hasWindows())
        return;
    frmAnimationMigration *window = frmAnimationMigration::instance();
    window->show();
    Services::events().processEvents();
    window->prgProgress->setMaximum(maximum);
}

void unloadBusyWindow()
{
    if (frmAnimationMigration *window = frmAnimationMigration::loadedInstance())
        window->unload();
}

WaitCursor::WaitCursor()
{
    if (hasWindows()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

WaitCursor::~WaitCursor()
{
    // Qt stacks override cursors; restoring without having set one would take away another
    // caller's.
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace MigrationContext
