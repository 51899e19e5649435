/*
 * Keeps one registry of replaceable functions and routes the program's calls through it. Setters
 * store a function; the matching call runs it when it is set and otherwise takes a fallback, which
 * is a real dialog, a default widget, a null pointer, an error pair or nothing at all.
 * Registration therefore has to come before the first call that should use it. There is no locking
 * around the registry.
 */
#include "app/apphooks.h"

#include "app/placeholderviews.h"
#include "platform/appfolders.h"
#include "tree/ctl_treeview.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <cstdio>
#include <cstdlib>

namespace {

// An empty std::function stands for "not registered", which is what the calls below test before
// they run one.
struct Registry
{
    AppExit::Handler exitHandler;
    AppDialogs::OpenFileChooser chooser;
    AppHooks::Migrator migrator;
    AppHooks::MigrationRecovery migrationRecovery;
    AppHooks::BackupFactory backupFactory;
    AppHooks::BackupDialog backupDialog;
    AppHooks::Unloader backupDialogUnloader;
    AppHooks::OnlineFactory onlineFactory;
    AppHooks::TreeCreator treeCreator;
    AppHooks::ViewCreator viewCreators[4];
    QStringList unloaderNames;
    QHash<QString, AppHooks::Unloader> unloaders;
};

Registry &registry()
{
    // Built at the first call, so a registration does not depend on the order in which static
    // objects are set up.
    static Registry r;
    return r;
}

} // namespace

namespace AppExit {

void setHandler(Handler handler)
{
    registry().exitHandler = std::move(handler);
}

void endProgram(int exitCode)
{
    // With a handler this function returns, so callers need their own return after it.
    if (registry().exitHandler) {
        registry().exitHandler(exitCode);
        return;
    }
    // The settings store writes through at once, so nothing is pending but
    // the standard streams.
    std::fflush(nullptr);
    // Skips destructors and atexit handlers, hence the flush before it.
    std::_Exit(exitCode);
}

} // namespace AppExit

namespace AppDialogs {

void setOpenFileChooser(OpenFileChooser chooser)
{
    registry().chooser = std::move(chooser);
}

QString getOpenFileName(QWidget *parent, const QString &title, const QString &filterDescription,
                        const QString &pattern, const QString &preset,
                        AppFolders::FileKind kind)
{
    // Qt reads the pattern from the parentheses of the description; add them
    // where the description does not already name the pattern.
    QString filter = filterDescription;
    // "Tavlin Datenbank (Tavlin.db)" with the pattern "Tavlin.db" stays as it is, while "Programme
    // (EXE)" with "*.exe" becomes "Programme (EXE) (*.exe)".
    if (!pattern.isEmpty() &&
        !filterDescription.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'))) {
        filter = filterDescription + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    // A registered chooser gets the finished filter but not kind, and its result does not change
    // the remembered folder.
    if (registry().chooser)
        return registry().chooser(parent, title, filter, preset);
    QFileDialog dialog(parent, title,
                       AppFolders::dialogStartFolder(kind, preset),
                       filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!preset.isEmpty())
        dialog.selectFile(preset);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // Reached only after a choice; a cancelled dialog leaves the remembered folder alone.
    AppFolders::rememberFolder(kind, dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

} // namespace AppDialogs

namespace AppHooks {

void setMigrator(Migrator migrator)
{
    registry().migrator = std::move(migrator);
}

void setMigrationRecovery(MigrationRecovery recovery)
{
    registry().migrationRecovery = std::move(recovery);
}

bool recoverInterruptedMigration(const QString &strDBFolder)
{
    // True without a registered recovery, so the start goes on.
    return !registry().migrationRecovery || registry().migrationRecovery(strDBFolder);
}

bool migrate(const QString &strTavlinDBVersion, const QString &strUserDBVersion,
             const QString &strTavlinVersion, ErrPair &err, bool blnCalledByFirstStart)
{
    if (registry().migrator) {
        return registry().migrator(strTavlinDBVersion, strUserDBVersion, strTavlinVersion, err,
                                   blnCalledByFirstStart);
    }
    // The error pair is filled and logged here, so a caller without a driver gets the same kind of
    // failure as from a migration that went wrong.
    err.lngErrNo = 5;
    err.strErrDescr = Krondel::errorText(
        QStringLiteral("Die Datenbankmigration ist in dieser Version nicht verfügbar (V") +
            strTavlinDBVersion + QStringLiteral(" / V") + strUserDBVersion +
            QStringLiteral(" nach V") + strTavlinVersion + QLatin1Char(')'),
        QStringLiteral("DBMigrator"), QStringLiteral("Function"),
        QStringLiteral("MigrateDB2CurrentVersion"));
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}

void setBackupFactory(BackupFactory factory)
{
    registry().backupFactory = std::move(factory);
}

std::unique_ptr<BackupAssistant> createBackupAssistant()
{
    return registry().backupFactory ? registry().backupFactory() : nullptr;
}

void setBackupDialog(BackupDialog dialog)
{
    registry().backupDialog = std::move(dialog);
}

bool showBackupDialog(QWidget *owner)
{
    if (!registry().backupDialog)
        return false;
    registry().backupDialog(owner);
    return true;
}

void setBackupDialogUnloader(Unloader unloader)
{
    registry().backupDialogUnloader = std::move(unloader);
}

void unloadBackupDialog()
{
    if (registry().backupDialogUnloader)
        registry().backupDialogUnloader();
}

void setOnlineFactory(OnlineFactory factory)
{
    registry().onlineFactory = std::move(factory);
}

std::unique_ptr<OnlineContact> createOnline()
{
    return registry().onlineFactory ? registry().onlineFactory() : nullptr;
}

void setTreeCreator(TreeCreator creator)
{
    registry().treeCreator = std::move(creator);
}

void setViewCreator(int kategorieIndex, ViewCreator creator)
{
    // An index outside 0 to 3 is ignored and its creator dropped.
    if (kategorieIndex >= 0 && kategorieIndex < 4)
        registry().viewCreators[kategorieIndex] = std::move(creator);
}

CategoryTree *createTree(QWidget *parent)
{
    if (registry().treeCreator)
        return registry().treeCreator(parent);
    return new ctl_TreeView(parent);
}

CategoryView *createView(int kategorieIndex, QWidget *parent)
{
    // The range is tested before the array is read; an unknown index still gets a placeholder
    // view.
    if (kategorieIndex >= 0 && kategorieIndex < 4 && registry().viewCreators[kategorieIndex])
        return registry().viewCreators[kategorieIndex](parent);
    return new PlaceholderView(kategorieIndex, parent);
}

void addSecondaryWindowUnloader(const QString &formName, Unloader unloader)
{
    // QHash keeps no order, so the names are listed apart. Registering a form again replaces its
    // unloader but keeps its first place in the list.
    if (!registry().unloaders.contains(formName))
        registry().unloaderNames << formName;
    registry().unloaders.insert(formName, std::move(unloader));
}

Unloader secondaryWindowUnloader(const QString &formName)
{
    // An unknown name gives an empty function, which must be tested before it is called.
    return registry().unloaders.value(formName);
}

QStringList secondaryWindowNames()
{
    return registry().unloaderNames;
}

void reset()
{
    // Also drops the exit handler and the file chooser, so the real program end and the real
    // dialog are back.
    registry() = Registry();
}

} // namespace AppHooks
