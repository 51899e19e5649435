#include "app/programparts.h"

#include "app/apphooks.h"
#include "app/onlineparts.h"
#include "db/maintenance/compaction.h"
#include "db/maintenance/dbbackupwizzard.h"
#include "db/maintenance/frmdbbackup.h"
#include "db/legacy/legacyconversion.h"
#include "db/migration/dbmigrator.h"
#include "views/audio/ctlaudio.h"
#include "views/video/ctlvideo.h"
#include "views/categorykeys.h"

namespace {

// The backup assistant of the maintenance layer as the start-up uses it;
// its two signals reach the creator's callbacks.
class DbBackupAssistant : public BackupAssistant
{
public:
    DbBackupAssistant()
    {
        QObject::connect(&m_wizzard, &DBBackupWizzard::BackupInitalized, [this] {
            if (BackupInitalized)
                BackupInitalized();
        });
        QObject::connect(&m_wizzard, &DBBackupWizzard::BackupFinished, [this] {
            if (BackupFinished)
                BackupFinished();
        });
    }

    bool Init(ErrPair &err) override { return m_wizzard.Init(err); }
    QString BackupVerzeichnis() const override { return m_wizzard.BackupVerzeichnis(); }
    quint8 Intervall() const override { return m_wizzard.Intervall(); }
    void setIntervall(quint8 value) override { m_wizzard.setIntervall(value); }
    bool StartBackup(bool blnRaiseBackup, ErrPair &err) override
    {
        return m_wizzard.StartBackup(blnRaiseBackup, err);
    }

private:
    DBBackupWizzard m_wizzard;
};

} // namespace

namespace ProgramParts {

void registerAll()
{
    DbCompaction::installRepairHandler();
    AppHooks::setBackupFactory([] { return std::make_unique<DbBackupAssistant>(); });
    AppHooks::setBackupDialog([](QWidget *owner) { frmDBBackup::showModal(owner); });
    AppHooks::setBackupDialogUnloader([] { frmDBBackup::unloadLoaded(); });
    AppHooks::setMigrator(&migrateDatabases);
    AppHooks::setMigrationRecovery(&DBMigrator::RecoverInterruptedMigration);
    registerLegacyConversion();
    OnlineParts::registerAll();
    AppHooks::setViewCreator(Kategorie::Audio,
                             [](QWidget *parent) -> CategoryView * { return new ctlAudio(parent); });
    AppHooks::setViewCreator(Kategorie::Video,
                             [](QWidget *parent) -> CategoryView * { return new ctlVideo(parent); });
}

} // namespace ProgramParts
