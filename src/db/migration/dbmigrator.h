#pragma once

#include "errlog/krondel.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

// Brings the catalogue databases of an older program version up to the
// program's schema version, one version step at a time.
//
// The driver MigrateDB2CurrentVersion migrates the main catalogue and the
// user settings on the program's two connections (g_conMainDB, g_conUserDB):
// it checks the free space, makes a safety copy of every file it will change,
// marks the migration as under way (MigrationMarker), runs the steps (each
// in one transaction, all chains through one step loop), and puts the copies
// back when anything fails. A start after a stop part-way puts them back
// through RecoverInterruptedMigration. The DVD archive view runs the archive steps on its own
// connection, one by one or through MigrateDVDArchivDB2CurrentVersion.
class DBMigrator
{
public:
    // Migrates both databases from the versions read from them to
    // strTavlinVersion (the program's "2.5"). Both connections are open on
    // entry; afterwards they are open on the migrated files, or, on failure,
    // closed with every touched file restored from its copy. A database
    // newer than the program and a version that no step handles end it as a
    // failure without changing anything. blnCalledByFirstStart: the
    // first-start wizard takes over the files of a version-1 installation.
    bool MigrateDB2CurrentVersion(const QString &strTavlinDBVersion,
                                  const QString &strUserDBVersion, const QString &strTavlinVersion,
                                  ErrPair &err, bool &blnCalledByFirstStart);

    // The DVD-archive steps: each moves the archive on conDVDArchiv exactly
    // one version on (2.0 -> 2.1, ... 2.4 -> 2.5) in one transaction and, on
    // success, sets strDVDArchivVersion to the new version. On failure the
    // file and strDVDArchivVersion stay as they were.
    bool MigrationDVDArchivDB2_1(QString &strDVDArchivVersion, QSqlDatabase &conDVDArchiv,
                                 ErrPair &err);
    bool MigrationDVDArchivDB2_2(QString &strDVDArchivVersion, QSqlDatabase &conDVDArchiv,
                                 ErrPair &err);
    bool MigrationDVDArchivDB2_3(QString &strDVDArchivVersion, QSqlDatabase &conDVDArchiv,
                                 ErrPair &err);
    bool MigrationDVDArchivDB2_4(QString &strDVDArchivVersion, QSqlDatabase &conDVDArchiv,
                                 ErrPair &err);
    bool MigrationDVDArchivDB2_5(QString &strDVDArchivVersion, QSqlDatabase &conDVDArchiv,
                                 ErrPair &err);

    // The whole archive chain for the DVD archive view: refuses a newer file
    // and a version without a step, copies the archive file beside itself
    // ("DVD-Archiv_2_3.db"), runs the steps, restores the copy on failure
    // and removes it after success. conDVDArchiv is reopened on the file
    // afterwards.
    bool MigrateDVDArchivDB2CurrentVersion(QString &strDVDArchivVersion, QSqlDatabase &conDVDArchiv,
                                           const QString &strTavlinVersion, ErrPair &err);

    // The start's first look at the database folder: when it holds the
    // marker of a migration that was stopped part-way (the program was
    // killed or the machine went down), every file of that migration gets
    // its safety copy back, the leftovers of the run are removed, and the
    // user is told. False when a file could not be restored: the user is
    // told which, the marker stays, and the start must not go on. True
    // otherwise (also when there was nothing to do).
    static bool RecoverInterruptedMigration(const QString &strDBFolder);
    // Gives a catalogue of the program's schema version the grid views
    // (AudioMain, VideoMain, DVDArchivMain and their parts) as a new file
    // has them, when the file still holds an earlier definition of the same
    // version. One transaction; nothing changes when they match already or
    // the file has another version. False with err filled on failure (the
    // old views then stay).
    static bool RefreshCatalogueViews(const QSqlDatabase &db, ErrPair &err);

    // Moves the progress bar of the migration's busy window to a stage and
    // captions its frame "Schritt n von m"; nothing when no window is shown
    // or the stage is beyond the bar's maximum.
    static void AnimationProgress(qint16 &intStep);

private:
    bool MigrationTavlinDB2_1(ErrPair &err);
    bool MigrationTavlinDB2_2(ErrPair &err);
    bool MigrationTavlinDB2_3(ErrPair &err);
    bool MigrationTavlinDB2_4(ErrPair &err);
    bool MigrationTavlinDB2_5(ErrPair &err);
    bool MigrationUserDB2_1(ErrPair &err);
    bool MigrationUserDB2_2(ErrPair &err);
    bool MigrationUserDB2_3(ErrPair &err);
    bool MigrationUserDB2_4(ErrPair &err);
    bool MigrationUserDB2_5(ErrPair &err);

    struct Session;
    bool runChains(Session &s, ErrPair &failure, bool &quiet);
    bool runMainChain(Session &s, ErrPair &failure);
    bool runUserChain(Session &s, ErrPair &failure);
};

// The driver with the signature the start-up's migration hook expects
// (AppHooks::setMigrator(&migrateDatabases)): a new DBMigrator per call.
bool migrateDatabases(const QString &strTavlinDBVersion, const QString &strUserDBVersion,
                      const QString &strTavlinVersion, ErrPair &err, bool blnCalledByFirstStart);

// The steps that bring version-1 databases to version 2.0, supplied by the
// conversion of old catalogues and registered with
// DBMigratorHooks::setLegacySteps(). Each returns false with the error pair
// filled (description with its own module suffix) when it failed.
class LegacyMigrationSteps
{
public:
    virtual ~LegacyMigrationSteps() = default;
    // Main catalogue 1.0 -> 1.1, in place on g_conMainDB.
    virtual bool MigrationTavlinDB1_1(ErrPair &err) = 0;
    // User settings 1.0 -> 1.1, in place on g_conUserDB.
    virtual bool MigrationUserDB1_1(ErrPair &err) = 0;
    // Main catalogue 1.1 -> 2.0: a new catalogue filled from g_conMainDB.
    // Outside the first start it is built at strRebuiltPath (beside the old
    // catalogue, which it never writes to or deletes) and the driver swaps
    // the files afterwards; on the first start it fills the database
    // folder's "Tavlin.db" and sets g_strMainDBPath to it.
    virtual bool MigrationTavlinDB2_0(const QString &strRebuiltPath, bool &blnCalledByFirstStart,
                                      ErrPair &err) = 0;
    // User settings 1.1 -> 2.0 (filters into the new catalogue on the first
    // start; writes no version).
    virtual bool MigrationUserDB2_0(bool &blnCalledByFirstStart, ErrPair &err) = 0;
};

// What the driver takes from its surroundings, replaceable by tests.
namespace DBMigratorHooks {

// The version-1 steps; without them a version-1 database cannot be migrated.
void setLegacySteps(std::shared_ptr<LegacyMigrationSteps> steps);
std::shared_ptr<LegacyMigrationSteps> legacySteps();

// The volume a folder lies on. bytesAvailable < 0: unknown (no check).
struct Volume
{
    qint64 bytesAvailable = -1;
    QString rootPath;
    bool network = false;
};
using VolumeProbe = std::function<Volume(const QString &folder)>;
void setVolumeProbe(VolumeProbe probe); // empty: QStorageInfo
Volume volumeOf(const QString &folder);

// Asked before each statement of a step (numbered from 1 within the step,
// procedure = the step's name); false makes that statement fail. For tests
// that need a step to fail part-way.
using StatementProbe = std::function<bool(const QString &procedure, int statementNo)>;
void setStatementProbe(StatementProbe probe);
bool statementAllowed(const QString &procedure, int statementNo);

// Asked at the points where the program could be killed (after every
// version step, named "after 2.1 -> 2.2 of Tavlin.db", and "swap" between
// copying the old catalogue aside and renaming the rebuilt one over it);
// true makes the driver stop there at once, leaving the files and the
// marker as a killed program would. For tests of the start after a stop.
using InterruptionProbe = std::function<bool(const QString &point)>;
void setInterruptionProbe(InterruptionProbe probe);
bool interrupted(const QString &point);

// Everything back to the defaults.
void reset();

} // namespace DBMigratorHooks
