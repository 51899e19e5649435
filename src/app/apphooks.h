#pragma once

#include "platform/appfolders.h"

#include "errlog/krondel.h"
// AppHelp::openPage, the one help opener, for the windows that reach the
// rest of the program through this header.
#include "shared/apphelp.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CategoryTree;
class CategoryView;
class QNetworkAccessManager;
class QWidget;

// Where the start-up and the main window meet parts of the program that
// are built elsewhere (the migration driver, the backup assistant, the
// online services, the category views and tree) and the few platform calls
// that tests must replace (ending the program, the open-file dialog). The
// program's main() registers what exists; what is not registered fails
// cleanly or does nothing, as each entry says.

// Ending the program at once: no further window events, no unload handlers.
namespace AppExit {
using Handler = std::function<void(int exitCode)>;
// Tests install a handler that records the end; an empty one restores the
// real end. The caller returns after endProgram() in either case.
void setHandler(Handler handler);
void endProgram(int exitCode = 0);
} // namespace AppExit

// The open-file dialog of the start-up and the first-start wizard.
namespace AppDialogs {
// Returns the chosen file, or "" when the user cancelled.
using OpenFileChooser = std::function<QString(QWidget *parent, const QString &title,
                                              const QString &filter, const QString &preset)>;
void setOpenFileChooser(OpenFileChooser chooser); // empty: the real QFileDialog
// filterDescription and pattern as the forms give them ("Tavlin Datenbank
// (Tavlin.db)", "Tavlin.db"); the dialog lists only files of that pattern
// and does not require the file to exist.
// Without a preset the dialog opens in the folder of kind (the catalogue's
// files: the database folder).
QString getOpenFileName(QWidget *parent, const QString &title, const QString &filterDescription,
                        const QString &pattern, const QString &preset,
                        AppFolders::FileKind kind = AppFolders::FileKind::Catalogue);
} // namespace AppDialogs

// The backup assistant (DBBackupWizzard) as the start-up and the first-start
// wizard use it.
class BackupAssistant
{
public:
    virtual ~BackupAssistant() = default;
    // Reads the stored backup settings.
    virtual bool Init(ErrPair &err) = 0;
    virtual QString BackupVerzeichnis() const = 0;
    virtual quint8 Intervall() const = 0;
    // Writes the interval at once.
    virtual void setIntervall(quint8 value) = 0;
    // The number of sets kept; written at once.
    virtual quint8 BackupMax() const { return 0; }
    virtual void setBackupMax(quint8) {}
    // Backs up when due (or always with blnRaiseBackup). False with error
    // number 0 when the assistant stopped with its own message.
    virtual bool StartBackup(bool blnRaiseBackup, ErrPair &err) = 0;

    // Its events; the creator sets them.
    std::function<void()> BackupInitalized;
    std::function<void()> BackupFinished;
};

// The main window's online object (Online): the daily service contact.
class OnlineContact : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool Init(QNetworkAccessManager *InetHttp, ErrPair &err) = 0;
    virtual bool SyncTavlinWithServer(bool flag, ErrPair &err) = 0;
Q_SIGNALS:
    void Check4TavlinUpdate();
    void Check4DVDArchivUpdate();
};

namespace AppHooks {

// DBMigrator.MigrateDB2CurrentVersion. Without a driver every migration
// fails with an error pair that says so.
using Migrator =
    std::function<bool(const QString &strTavlinDBVersion, const QString &strUserDBVersion,
                       const QString &strTavlinVersion, ErrPair &err, bool blnCalledByFirstStart)>;
void setMigrator(Migrator migrator);
bool migrate(const QString &strTavlinDBVersion, const QString &strUserDBVersion,
             const QString &strTavlinVersion, ErrPair &err, bool blnCalledByFirstStart);

// The start's look for a migration that was stopped part-way
// (DBMigrator::RecoverInterruptedMigration): it restores the safety copies
// and tells the user. False: files could not be restored and the start
// ends. Without one registered nothing is looked at.
using MigrationRecovery = std::function<bool(const QString &strDBFolder)>;
void setMigrationRecovery(MigrationRecovery recovery);
bool recoverInterruptedMigration(const QString &strDBFolder);

// A new backup assistant; null while none is registered (no backup runs,
// the first-start wizard cannot show the backup settings).
using BackupFactory = std::function<std::unique_ptr<BackupAssistant>()>;
void setBackupFactory(BackupFactory factory);
std::unique_ptr<BackupAssistant> createBackupAssistant();

// The backup settings dialog (frmDBBackup), shown modally over owner.
using BackupDialog = std::function<void(QWidget *owner)>;
void setBackupDialog(BackupDialog dialog);
bool showBackupDialog(QWidget *owner); // false when none is registered
// Unloads the backup settings dialog when it is loaded.
using Unloader = std::function<void()>;
void setBackupDialogUnloader(Unloader unloader);
void unloadBackupDialog();

// A new online object for the main window; null while none is registered.
using OnlineFactory = std::function<std::unique_ptr<OnlineContact>()>;
void setOnlineFactory(OnlineFactory factory);
std::unique_ptr<OnlineContact> createOnline();

// The category tree and the four views of the main window. Without a
// registered creator the tree is the real one (ctl_TreeView) and a view a
// plain placeholder that shows an empty grid.
using TreeCreator = std::function<CategoryTree *(QWidget *parent)>;
using ViewCreator = std::function<CategoryView *(QWidget *parent)>;
void setTreeCreator(TreeCreator creator);
// kategorieIndex: 0 DVD archive, 1 cover, 2 video, 3 audio.
void setViewCreator(int kategorieIndex, ViewCreator creator);
CategoryTree *createTree(QWidget *parent);
CategoryView *createView(int kategorieIndex, QWidget *parent);

// The secondary windows that the main window unloads at shut-down, by form
// name ("frmAbout", "frmEinstellungen", ...). The main window runs them in
// its fixed order of forms, then any other in the order registered; each
// does nothing when its window is not loaded.
void addSecondaryWindowUnloader(const QString &formName, Unloader unloader);
// The unloader of a form ("" when none is registered).
Unloader secondaryWindowUnloader(const QString &formName);
QStringList secondaryWindowNames();

// Everything back to unregistered (tests).
void reset();

} // namespace AppHooks
