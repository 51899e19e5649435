/*
 * Brings the main catalogue and the user settings to the program's version as one unit, and the
 * DVD archive file on its own. A run checks versions and free space, closes the connections,
 * copies the files it will change, writes a marker and only then runs the steps. A failure puts
 * the copies back; after a killed run the marker tells the recovery what to restore, so that has
 * to happen before the databases are opened. The chains share one loop, and the probes and 1.x
 * steps sit in one static object.
 */
#include "db/migration/dbmigrator.h"

#include "app/windows/busymigrationwindow.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/dbversion.h"
#include "db/migration/migrationmarker.h"
#include "db/migration/safetycopy.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QProgressBar>
#include <QSqlError>
#include <QStorageInfo>
#include <sqlite3.h>

namespace {

const QString ModuleName = QStringLiteral("DBMigrator");
// The border between the two kinds of steps: below it a file needs the separately installed legacy
// steps, from it on the member functions of DBMigrator do the work.
const QString Version20 = QStringLiteral("2.0");

// An empty entry means the normal behaviour: without legacy steps files of version 1.x are
// refused, without a volume probe QStorageInfo is asked, without a statement probe each statement
// may run, and without an interruption probe no run is stopped.
struct Hooks
{
    std::shared_ptr<LegacyMigrationSteps> legacy;
    DBMigratorHooks::VolumeProbe volume;
    DBMigratorHooks::StatementProbe statement;
    DBMigratorHooks::InterruptionProbe interruption;
};

// The object is made on first use, so a setter called while another file's statics are being
// initialised already finds it.
Hooks &hooks()
{
    static Hooks h;
    return h;
}

// The file a connection has open ("" when it is not open).
QString databaseFile(const QSqlDatabase &db)
{
    sqlite3 *handle = SqliteLayer::handle(db);
    if (!handle)
        return QString();
    // SQLite gives null or an empty name for a temporary or in-memory database; both count here
    // like a connection that is not open, since there is no file to copy.
    const char *file = sqlite3_db_filename(handle, "main");
    if (!file || !*file)
        return QString();
    return QFileInfo(QString::fromUtf8(file)).absoluteFilePath();
}

// "Tavlin_2_3.db" beside the file for version 2.3, "Tavlin_Old.db" for a
// version below 2.0.
QString copyPathFor(const QString &file, const QString &prefix, const QString &version)
{
    // 1.0 and 1.1 both give "Old", so a run from either version uses the same copy name.
    const QString tail = DbVersion::compare(version, Version20) < 0
                             ? QStringLiteral("Old")
                             : QString(version).replace(QLatin1Char('.'), QLatin1Char('_'));
    return QFileInfo(file).absolutePath() + QLatin1Char('/') + prefix + tail +
           QStringLiteral(".db");
}

// A file beside another: same folder, its base name followed by tail
// ("Tavlin.db" -> "Tavlin_New.db").
QString siblingPath(const QString &file, const QString &tail)
{
    const QFileInfo info(file);
    // The suffix is what follows the last dot, so "a.b.db" with "_New" becomes "a.b_New.db"; a
    // name without a dot gets the tail alone.
    const QString suffix = info.suffix();
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + tail +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// The refusal of a file whose version lies beyond the target. Both callers give it before they
// copy or change anything.
QString newerText(const QString &file, const QString &version)
{
    return GetString(9400, QStringLiteral("Die Datenbank ist neuer als diese Version von Tavlin "
                                          "und wird nicht konvertiert: ")) +
           file + QStringLiteral(" (V") + version + QLatin1Char(')');
}

// Used for a version without a step, for one that cannot be compared and for an invalid target; in
// the last case the file is empty.
QString noStepText(const QString &file, const QString &version)
{
    return GetString(9401, QStringLiteral("Für diese Datenbankversion gibt es keinen "
                                          "Konvertierungsschritt: ")) +
           QLatin1Char('"') + version + QStringLiteral("\" (") + file + QLatin1Char(')');
}

// An empty path is ignored, so callers may pass a path that this run never filled. The result of
// the removal is not reported: a file that cannot be deleted simply stays.
void removeFile(const QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

// Reopens a connection object on its file after a copy or a restore.
bool reopen(QSqlDatabase &db, ErrPair &err)
{
    QString why;
    // prepare() runs only on a connection that did open. If opening fails, why is still empty and
    // the driver's own text is reported instead.
    if (db.open() && SqliteLayer::prepare(db, &why))
        return true;
    err.lngErrNo = DbError::fromSqlError(db.lastError());
    err.strErrDescr = why.isEmpty() ? db.lastError().databaseText() : why;
    return false;
}

// Enough room for the safety copies (and for the growth of the files while
// they are migrated) on every volume concerned; otherwise the user is told
// and false returned.
bool enoughSpace(const QList<QPair<QString, double>> &files)
{
    // The needs are summed per volume, so files on the same drive share its free space: a
    // catalogue of 100 MB and settings of 10 MB, both with factor 1.2, need 120 + 12 = 132 MB
    // together.
    QHash<QString, qint64> need;
    QHash<QString, DBMigratorHooks::Volume> volumes;
    bool networkShown = false;
    for (const auto &[file, factor] : files) {
        const DBMigratorHooks::Volume volume =
            DBMigratorHooks::volumeOf(QFileInfo(file).absolutePath());
        // Shown at most once per call, even when both files lie on network drives. It only
        // informs; the check goes on.
        if (volume.network && !networkShown) {
            networkShown = true;
            Services::messages().show(
                MessageService::join(
                    {GetString(618, QStringLiteral("Ihre Datenbank liegt auf einem "
                                                   "Netzlaufwerk.")),
                     GetString(619, QStringLiteral("Sollen Probleme bei der Konvertierung "
                                                   "auftreten, so versuchen Sie, die Datenbank "
                                                   "auf dem Computer, auf dem diese gespeichert "
                                                   "ist, zu konvertieren."))}),
                MessageService::Icon::Information);
        }
        volumes.insert(volume.rootPath, volume);
        need[volume.rootPath] += qint64(double(QFileInfo(file).size()) * factor);
    }
    for (auto it = need.cbegin(); it != need.cend(); ++it) {
        const DBMigratorHooks::Volume &volume = volumes.value(it.key());
        // A negative figure means that the free space is unknown, which does not block the
        // migration. Exactly the needed amount is enough.
        if (volume.bytesAvailable < 0 || volume.bytesAvailable >= it.value())
            continue;
        Services::messages().show(
            GetString(620, QStringLiteral("Auf dem Laufwerk ")) + volume.rootPath +
                GetString(621, QStringLiteral(" steht nicht genügend freier Speicher zur "
                                              "Verfügung, um die Datenbankmigration "
                                              "durchzuführen.")),
            MessageService::Icon::Critical);
        // The first volume that is too small ends the check, so the user sees one message even if
        // another volume is short as well.
        return false;
    }
    return true;
}

} // namespace

// The state of one run. It passes by reference through runChains and the two chain functions and
// back to MigrateDB2CurrentVersion, which decides from it what to restore and what to delete. The
// flags copied, marked and rebuilt are set only after the matching work succeeded, so the clean-up
// can rely on them.
struct DBMigrator::Session
{
    // start stays fixed while version moves with each step; start names the copy and later still
    // tells whether the file began below 2.0. The copy path is filled before the copy exists, so
    // only copied says that this run wrote it.
    struct File
    {
        QString path;
        QString start;   // version when the migration began
        QString version; // version reached
        QString copy;    // path of its safety copy
        bool copied = false;
    };
    File main;
    File user;
    QString target;
    // On a first start the rebuilt catalogue is not swapped over the old one, and its file is
    // neither listed as a leftover nor removed.
    bool firstStart = false;
    QString rebuiltPath;  // where the 1.1 catalogue is rebuilt as 2.0
    bool rebuilt = false; // the rebuild finished
    QString oldMainPath;  // where the swap copied the 1.1 catalogue
    QString markerFolder; // where the marker of this run lies
    bool marked = false;  // the marker is written
    bool stopped = false; // a test stopped the run as if the program had been killed
};

namespace {

// The folder of the marker: the database folder, where the next start
// looks, else the folder of the user settings.
QString markerFolderFor(const QString &userPath)
{
    return !g_strDBFolder.isEmpty() ? g_strDBFolder : QFileInfo(userPath).absolutePath();
}

// A step of a chain: the version it starts from, the one it reaches, and the
// work (false with the error pair filled on failure).
struct VersionStep
{
    QString from;
    QString to;
    std::function<bool(ErrPair &)> run;
};

// Failed and Stopped must stay apart: in the run over the two databases a failure puts the copies
// back, while a stop leaves files and marker exactly as they are.
enum class ChainEnd { Reached, Failed, Stopped };

// The one loop of every chain: from version on, one step at a time, until
// target is reached. A version without a step, or one beyond the target,
// ends the chain as failed instead of looping; after each step a test may
// stop the run there as if the program had been killed.
ChainEnd runSteps(QString &version, const QString &target, const QList<VersionStep> &steps,
                  const QString &file, ErrPair &failure)
{
    // From 2.3 to 2.5 the body runs twice, for 2.3 -> 2.4 and 2.4 -> 2.5. A version already equal
    // to the target gives Reached without running a step.
    while (!DbVersion::same(version, target)) {
        const VersionStep *found = nullptr;
        for (const VersionStep &step : steps) {
            if (DbVersion::same(version, step.from))
                found = &step;
        }
        // The second test is needed because a step may exist beyond the target: at 2.4 with target
        // 2.3 the step to 2.5 is found, yet running it would lead further away.
        if (!found || DbVersion::compare(version, target) > 0) {
            failure = {DbError::GeneralFailure, noStepText(file, version)};
            return ChainEnd::Failed;
        }
        // A fresh pair for each step, so that text left by an earlier successful step is not
        // reported as the cause of a later failure.
        ErrPair e;
        if (!found->run(e)) {
            failure = e;
            // A step may fail without giving a number; the callers rely on a failure having one
            // that is not zero.
            if (failure.lngErrNo == 0)
                failure.lngErrNo = DbError::GeneralFailure;
            return ChainEnd::Failed;
        }
        // The version moves only after the step succeeded, and it is taken from the table rather
        // than read from the file. It is set before the stop below, so a stopped run counts this
        // step as done.
        version = found->to;
        if (DBMigratorHooks::interrupted(QStringLiteral("after ") + found->from +
                                         QStringLiteral(" -> ") + found->to +
                                         QStringLiteral(" of ") + QFileInfo(file).fileName()))
            return ChainEnd::Stopped;
    }
    return ChainEnd::Reached;
}

// True when the chain reached its target; a stop is noted for the caller.
bool chainReached(ChainEnd end, bool &stopped)
{
    if (end == ChainEnd::Stopped)
        stopped = true;
    return end == ChainEnd::Reached;
}

QString stoppedText()
{
    return QStringLiteral("The migration was stopped.");
}

} // namespace

// Runs the chains and settles one of three outcomes: stopped, done or failed. It also returns true
// when there was nothing to migrate. When space is short it returns false and leaves err alone,
// because the user has already seen the message.
bool DBMigrator::MigrateDB2CurrentVersion(const QString &strTavlinDBVersion,
                                          const QString &strUserDBVersion,
                                          const QString &strTavlinVersion, ErrPair &err,
                                          bool &blnCalledByFirstStart)
{
    Session s;
    s.main.start = s.main.version = strTavlinDBVersion.trimmed();
    s.user.start = s.user.version = strUserDBVersion.trimmed();
    s.target = strTavlinVersion.trimmed();
    s.firstStart = blnCalledByFirstStart;

    ErrPair failure;
    bool quiet = false;
    const bool done = runChains(s, failure, quiet);
    // Tested before the other outcomes, because a stopped run also comes back as not done and
    // would otherwise be restored below.
    if (s.stopped) {
        // As if the program ended here: nothing is put back or removed.
        ErrPair ignored;
        // The end of a program would close the connections too; with them closed, the recovery can
        // work on the files afterwards.
        DisconnectDB(ignored);
        err = {DbError::GeneralFailure, stoppedText()};
        return false;
    }
    if (done) {
        // The marker goes before the question about the copies. If the program ended while that
        // dialog was open and the marker still lay there, the next start would undo a finished
        // migration.
        if (s.marked && !MigrationMarker::remove(s.markerFolder))
            Krondel::logError(DbError::GeneralFailure,
                              QStringLiteral("The migration marker's removal may not be on the "
                                             "disk: ") +
                                  MigrationMarker::pathIn(s.markerFolder),
                              ModuleName, QStringLiteral("Function"),
                              QStringLiteral("MigrateDB2CurrentVersion"));
        // Without a copy of this run there is nothing to offer, so files that were already current
        // bring no question.
        if (s.main.copied || s.user.copied) {
            const MessageService::Answer answer = Services::messages().show(
                MessageService::join(
                    {GetString(622, QStringLiteral("Vor der Konvertierung Ihrer Datenbanken "
                                                   "wurden Sicherheitskopien angelegt.")),
                     GetString(623, QStringLiteral("Diese werden nun nicht mehr benötigt, und "
                                                   "können gelöscht werden!")),
                     QString(),
                     GetString(624, QStringLiteral("Sollten Sie evtl. zur vorhergehenden Version "
                                                   "zurückwechseln wollen, oder Ihren "
                                                   "Datenbestand vor dem Löschen prüfen wollen, "
                                                   "beantworten Sie diesen Dialog mit "
                                                   "\"Nein\".")),
                     QString(),
                     GetString(625, QStringLiteral("Wollen Sie die durch den "
                                                   "Migrationsassistenten angelegten "
                                                   "Datenbanksicherungen löschen?"))}),
                MessageService::Icon::None, MessageService::Buttons::YesNo);
            // Exactly the files this run made; nothing else in the folder.
            if (answer == MessageService::Answer::Yes) {
                if (s.main.copied)
                    removeFile(s.main.copy);
                if (s.user.copied)
                    removeFile(s.user.copy);
                removeFile(s.oldMainPath);
            }
        }
        return true;
    }

    // quiet is set only when space was short. That happens before any copy is made, so the restore
    // loop below then finds nothing to do either.
    if (!quiet) {
        err.lngErrNo = failure.lngErrNo ? failure.lngErrNo : DbError::GeneralFailure;
        err.strErrDescr =
            Krondel::errorText(failure.strErrDescr, ModuleName, QStringLiteral("Function"),
                               QStringLiteral("MigrateDB2CurrentVersion"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
    }

    // Back to the state before the migration: every changed file gets its
    // copy back. A file that cannot be restored is reported; the others are
    // still restored.
    ErrPair ignored;
    // The restore writes over the files, so neither connection may still have them open.
    DisconnectDB(ignored);
    bool mainRestored = false;
    bool allRestored = true;
    for (Session::File *file : {&s.main, &s.user}) {
        // copied keeps a file of the same name from an earlier run from being taken for this run's
        // copy, for instance when the run failed before copying anything.
        if (!file->copied || !QFileInfo::exists(file->copy))
            continue;
        QString why;
        if (MigrationMarker::restore({file->path, file->copy}, why)) {
            // Only the catalogue counts here: once it is back, the 1.1 file that the swap copied
            // aside is no longer needed.
            mainRestored = mainRestored || file == &s.main;
            continue;
        }
        allRestored = false;
        const QString text = GetString(9404, QStringLiteral("Die Sicherheitskopie konnte nicht "
                                                            "zurückgeschrieben werden: ")) +
                             file->copy + QStringLiteral(" (") + why + QLatin1Char(')');
        Krondel::logError(DbError::GeneralFailure, text, ModuleName, QStringLiteral("Function"),
                          QStringLiteral("MigrateDB2CurrentVersion"));
        // The number of the original failure is kept; a restore problem only supplies one if there
        // is none yet, and its text is added behind the first after " / ".
        if (err.lngErrNo == 0)
            err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr += (err.strErrDescr.isEmpty() ? QString() : QStringLiteral(" / ")) + text;
    }
    // The catalogue of version 1.1 is back under its name: the file the
    // swap moved aside and an unswapped rebuild are leftovers of this run.
    if (mainRestored)
        removeFile(s.oldMainPath);
    // Only a run that rebuilds the catalogue writes that file (a stopped
    // rebuild leaves it without the rebuilt mark).
    if (DbVersion::compare(s.main.start, Version20) < 0 && !s.firstStart &&
        s.rebuiltPath != s.main.path && QFileInfo::exists(s.rebuiltPath))
        removeFile(s.rebuiltPath);
    // A file still without its copy keeps the marker: the next start tries
    // again before it opens anything.
    if (s.marked && allRestored)
        MigrationMarker::remove(s.markerFolder);
    // The migration still failed, even if each file was put back without trouble.
    return false;
}

// Carries out the run from the checks to the last chain. Up to DisconnectDB nothing on the disk is
// changed, so a refusal before that needs no undoing. False with failure filled, except when quiet
// is set or a stop was noted in s.
bool DBMigrator::runChains(Session &s, ErrPair &failure, bool &quiet)
{
    auto fail = [&failure](qint32 number, const QString &text) {
        failure.lngErrNo = number;
        failure.strErrDescr = text;
        return false;
    };

    // 1. The files of the two connections and their versions.
    s.main.path = databaseFile(connectionFor(DB_MAIN));
    s.user.path = databaseFile(connectionFor(DB_USER));
    if (s.main.path.isEmpty() || s.user.path.isEmpty())
        return fail(DbError::ClosedObject,
                    QStringLiteral("Operation is not allowed when the object is closed."));
    if (!DbVersion::isValid(s.target))
        return fail(DbError::GeneralFailure, noStepText(QString(), s.target));
    // Both files are checked before either is touched, so a newer settings file also stops the
    // migration of an older catalogue.
    for (const Session::File *file : {&s.main, &s.user}) {
        bool ok = false;
        const int c = DbVersion::compare(file->version, s.target, &ok);
        if (!ok)
            return fail(DbError::GeneralFailure, noStepText(file->path, file->version));
        if (c > 0)
            return fail(DbError::GeneralFailure, newerText(file->path, file->version));
    }
    const bool needMain = DbVersion::compare(s.main.version, s.target) < 0;
    const bool needUser = DbVersion::compare(s.user.version, s.target) < 0;
    // Success without copies or marker: the caller then has nothing to remove and nothing to ask.
    if (!needMain && !needUser)
        return true;
    // One old file is enough: settings of 1.1 beside a catalogue of 2.3 need the legacy steps too.
    // Refusing here means that runMainChain meets a 1.x file only when those steps are installed.
    const bool legacy = (needMain && DbVersion::compare(s.main.version, Version20) < 0) ||
                        (needUser && DbVersion::compare(s.user.version, Version20) < 0);
    if (legacy && !hooks().legacy)
        return fail(DbError::GeneralFailure,
                    GetString(9402, QStringLiteral("Die Konvertierung von Datenbanken der "
                                                   "Version 1.x ist in dieser Installation nicht "
                                                   "verfügbar.")));
    // Both paths are filled even if only one file will be copied, so that the check below covers
    // them all.
    s.main.copy = copyPathFor(s.main.path, QStringLiteral("Tavlin_"), s.main.start);
    s.user.copy = copyPathFor(s.user.path, QStringLiteral("UserSettings_"), s.user.start);
    s.rebuiltPath = siblingPath(s.main.path, QStringLiteral("_New"));
    for (const QString &copy : {s.main.copy, s.user.copy}) {
        // A catalogue of version 2.3 that is itself named "Tavlin_2_3.db" would be its own copy
        // target. Each copy is compared with both files, so the catalogue's copy cannot land on
        // the settings either.
        if (copy == s.main.path || copy == s.user.path)
            return fail(DbError::GeneralFailure,
                        GetString(9405, QStringLiteral("Die Sicherheitskopie würde die Datenbank "
                                                       "selbst überschreiben: ")) +
                            copy);
    }

    // 2. Room for the copies; a catalogue of 1.0 is rebuilt beside itself.
    QList<QPair<QString, double>> files;
    if (needMain)
        files << qMakePair(
            s.main.path, DbVersion::same(s.main.version, QStringLiteral("1.0")) ? 2.5 : 1.2);
    if (needUser)
        files << qMakePair(s.user.path, 1.2);
    if (!enoughSpace(files)) {
        // enoughSpace has already told the user, so failure stays empty and the caller neither
        // logs nor reports again.
        quiet = true;
        return false;
    }

    // 3./4. Safety copies of every file that will change, taken while the
    // files are closed, so each copy is the file byte for byte.
    ErrPair e;
    DisconnectDB(e);
    for (Session::File *file : {&s.main, &s.user}) {
        // A file that is already current is left out: it gets no copy and is therefore not
        // restored or named in the marker.
        if (file == &s.main ? !needMain : !needUser)
            continue;
        QString why;
        if (!SafetyCopy::copyDatabaseFile(file->path, file->copy, why))
            return fail(DbError::GeneralFailure,
                        GetString(9403, QStringLiteral("Die Sicherheitskopie der Datenbank konnte "
                                                       "nicht angelegt werden: ")) +
                            file->copy + QStringLiteral(" (") + why + QLatin1Char(')'));
        // Set file by file: if the copy of the settings fails, the catalogue already counts as
        // copied and the caller handles it accordingly.
        file->copied = true;
    }

    // 5. From here on the two files change: the marker makes the migration
    // one unit, which a start after a stop undoes from the copies.
    MigrationMarker::Marker marker;
    for (const Session::File *file : {&s.main, &s.user}) {
        if (file->copied)
            marker.files << MigrationMarker::File{file->path, file->copy};
    }
    // The rebuilt file is recorded only when this run is going to write it, since the recovery
    // deletes what is listed as a leftover.
    if (needMain && DbVersion::compare(s.main.version, Version20) < 0 && !s.firstStart)
        marker.leftovers << s.rebuiltPath;
    s.markerFolder = markerFolderFor(s.user.path);
    QString why;
    // Written after the copies are complete, because the recovery restores from whatever the
    // marker names, and before the first step changes a file. A marker written earlier could point
    // to a half-finished copy.
    if (!MigrationMarker::write(s.markerFolder, marker, why))
        return fail(DbError::GeneralFailure,
                    GetString(9447, QStringLiteral("Die Markierung der laufenden Konvertierung "
                                                   "konnte nicht geschrieben werden: ")) +
                        MigrationMarker::pathIn(s.markerFolder) + QStringLiteral(" (") + why +
                        QLatin1Char(')'));
    s.marked = true;
    // What a run stopped before this one left of a rebuild or a copy.
    for (const QString &file : {s.rebuiltPath, s.main.copy, s.user.copy,
                                siblingPath(s.main.path, QStringLiteral("_1_1"))})
        MigrationMarker::removeTemporarySiblings(file);
    // A rebuilt file from an earlier run must be gone before the legacy step writes to this path.
    if (needMain && DbVersion::compare(s.main.version, Version20) < 0 && !s.firstStart)
        removeFile(s.rebuiltPath);

    // The connections were closed for copying; the steps need them open again on exactly the files
    // that were copied.
    if (!DBConnect(e, s.main.path, s.user.path))
        return fail(e.lngErrNo, e.strErrDescr);
    // Handles waiting events, so that windows can repaint before the chains occupy the thread.
    Services::events().processEvents();

    // 6.-13. The two chains.
    return runMainChain(s, failure) && runUserChain(s, failure);
}

bool DBMigrator::runMainChain(Session &s, ErrPair &failure)
{
    auto raise = [&failure](const ErrPair &e) {
        failure = e;
        if (failure.lngErrNo == 0)
            failure.lngErrNo = DbError::GeneralFailure;
        return false;
    };
    // Each chain ends as the loop left it; a stop leaves everything as it is.
    auto chain = [&s, &failure](Session::File &file, const QString &target,
                                const QList<VersionStep> &steps) {
        return chainReached(runSteps(file.version, target, steps, file.path, failure), s.stopped);
    };
    // Null when no legacy steps are installed; the lambdas that use it are built only when it is
    // set. The hooks own the object, so the steps must not be exchanged during a run.
    LegacyMigrationSteps *legacy = hooks().legacy.get();
    const QString v10 = QStringLiteral("1.0");
    const QString v11 = QStringLiteral("1.1");

    // 6./7. Part one of both chains: version 1 to 2.0.
    QList<VersionStep> mainLegacy;
    QList<VersionStep> userLegacy;
    if (legacy) {
        mainLegacy = {{v10, v11, [legacy](ErrPair &e) { return legacy->MigrationTavlinDB1_1(e); }},
                      {v11, Version20, [legacy, &s](ErrPair &e) {
                           if (!legacy->MigrationTavlinDB2_0(s.rebuiltPath, s.firstStart, e))
                               return false;
                           // Only a completed rebuild may take the catalogue's place; the swap
                           // below depends on this flag.
                           s.rebuilt = true;
                           return true;
                       }}};
        userLegacy = {{v10, v11, [legacy](ErrPair &e) { return legacy->MigrationUserDB1_1(e); }},
                      {v11, Version20, [legacy, &s](ErrPair &e) {
                           return legacy->MigrationUserDB2_0(s.firstStart, e);
                       }}};
    }
    // The test is not a mere shortcut: a catalogue at 2.3 sent into the chain to 2.0 would lie
    // beyond the target and end as failed.
    if (DbVersion::compare(s.main.version, Version20) < 0 && !chain(s.main, Version20, mainLegacy))
        return false;
    if (DbVersion::compare(s.user.version, Version20) < 0 && !chain(s.user, Version20, userLegacy))
        return false;

    // 8.-10. A rebuilt catalogue takes the old one's place (outside the
    // first start) and both files are opened again. The catalogue file
    // exists at every moment: the 1.1 file is copied aside, and the rebuilt
    // file is renamed over it in one step.
    if (DbVersion::compare(s.main.start, Version20) < 0 && s.rebuilt) {
        ErrPair e;
        // The catalogue file is about to be replaced, so the connections have to let go of it and
        // be opened anew on the rebuilt one.
        DisconnectDB(e);
        if (!s.firstStart) {
            QString why;
            const QString old = siblingPath(s.main.path, QStringLiteral("_1_1"));
            if (QFileInfo::exists(s.main.path)) {
                if (!SafetyCopy::copyDatabaseFile(s.main.path, old, why))
                    return raise({DbError::GeneralFailure,
                                  GetString(9403, QStringLiteral("Die Sicherheitskopie der "
                                                                 "Datenbank konnte nicht angelegt "
                                                                 "werden: ")) +
                                      old + QStringLiteral(" (") + why + QLatin1Char(')')});
                // Noted only once the copy is complete. After a success it is deleted along with
                // the safety copies if the user agrees, after a failure once the catalogue is
                // back.
                s.oldMainPath = old;
            }
            // A test can stop here, where the rebuilt file and the 1.1 catalogue lie side by side.
            // failure stays empty, because the caller looks at stopped first.
            if (DBMigratorHooks::interrupted(QStringLiteral("swap"))) {
                s.stopped = true;
                return false;
            }
            if (QFileInfo::exists(s.rebuiltPath)) {
                if (!SafetyCopy::writeInto(s.rebuiltPath, s.main.path, why))
                    return raise({DbError::GeneralFailure,
                                  GetString(9406, QStringLiteral("Die Datenbankdatei konnte "
                                                                 "nicht umbenannt werden: ")) +
                                      s.rebuiltPath + QStringLiteral(" (") + why +
                                      QLatin1Char(')')});
            }
            Services::events().processEvents();
        }
        // A first start opens the databases without given paths; otherwise the paths read at the
        // beginning are used, where the rebuilt catalogue now lies.
        const bool connected = s.firstStart ? DBConnect(e) : DBConnect(e, s.main.path, s.user.path);
        if (!connected)
            return raise(e);
    }

    // 11. From here on the versions the files carry.
    s.user.version = GetDBVersion(DB_USER);
    s.main.version = GetDBVersion(DB_MAIN);

    // 12. Main catalogue, part two.
    auto main = [this](bool (DBMigrator::*step)(ErrPair &)) {
        return [this, step](ErrPair &e) { return (this->*step)(e); };
    };
    // The chain ends at the target, not at the last row. A target of 2.6 would run up to 2.5, find
    // no step there and fail, so a new version needs a row here and in the settings' table.
    return chain(
        s.main, s.target,
        {{QStringLiteral("2.0"), QStringLiteral("2.1"), main(&DBMigrator::MigrationTavlinDB2_1)},
         {QStringLiteral("2.1"), QStringLiteral("2.2"), main(&DBMigrator::MigrationTavlinDB2_2)},
         {QStringLiteral("2.2"), QStringLiteral("2.3"), main(&DBMigrator::MigrationTavlinDB2_3)},
         {QStringLiteral("2.3"), QStringLiteral("2.4"), main(&DBMigrator::MigrationTavlinDB2_4)},
         {QStringLiteral("2.4"), QStringLiteral("2.5"), main(&DBMigrator::MigrationTavlinDB2_5)}});
}

// Must follow runMainChain, which lifts old settings to 2.0 and reads the version the file
// carries. Settings that are already at the target run no step.
bool DBMigrator::runUserChain(Session &s, ErrPair &failure)
{
    // 13. User settings, part two.
    auto user = [this](bool (DBMigrator::*step)(ErrPair &)) {
        return [this, step](ErrPair &e) { return (this->*step)(e); };
    };
    return chainReached(runSteps(
        s.user.version, s.target,
        {{QStringLiteral("2.0"), QStringLiteral("2.1"), user(&DBMigrator::MigrationUserDB2_1)},
         {QStringLiteral("2.1"), QStringLiteral("2.2"), user(&DBMigrator::MigrationUserDB2_2)},
         {QStringLiteral("2.2"), QStringLiteral("2.3"), user(&DBMigrator::MigrationUserDB2_3)},
         {QStringLiteral("2.3"), QStringLiteral("2.4"), user(&DBMigrator::MigrationUserDB2_4)},
         {QStringLiteral("2.4"), QStringLiteral("2.5"), user(&DBMigrator::MigrationUserDB2_5)}},
        s.user.path, failure),
                        s.stopped);
}

// Migrates the archive on the caller's connection, which must be open and is closed and reopened
// on the way. There is no marker and no question: the copy is deleted after a success and written
// back after a failure. The version text changes only on success.
bool DBMigrator::MigrateDVDArchivDB2CurrentVersion(QString &strDVDArchivVersion,
                                                   QSqlDatabase &conDVDArchiv,
                                                   const QString &strTavlinVersion, ErrPair &err)
{
    const QString procedure = QStringLiteral("MigrateDVDArchivDB2CurrentVersion");
    // Fills err, logs the same text and returns false, so that each refusal can leave the function
    // in one statement.
    auto fail = [&](qint32 number, const QString &text) {
        err.lngErrNo = number;
        err.strErrDescr =
            Krondel::errorText(text, ModuleName, QStringLiteral("Function"), procedure);
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    };
    // Read while the connection is open; after the close below it could no longer name its file.
    const QString path = databaseFile(conDVDArchiv);
    if (path.isEmpty())
        return fail(DbError::ClosedObject,
                    QStringLiteral("Operation is not allowed when the object is closed."));
    bool ok = false;
    const int c = DbVersion::compare(strDVDArchivVersion, strTavlinVersion, &ok);
    if (!ok)
        return fail(DbError::GeneralFailure, noStepText(path, strDVDArchivVersion));
    if (c > 0)
        return fail(DbError::GeneralFailure, newerText(path, strDVDArchivVersion));
    if (c == 0)
        return true;
    // As in the main run, err stays untouched here because the message was already shown.
    if (!enoughSpace({qMakePair(path, 1.2)}))
        return false;

    const QString copy = copyPathFor(path, QStringLiteral("DVD-Archiv_"), strDVDArchivVersion);
    if (copy == path)
        return fail(DbError::GeneralFailure,
                    GetString(9405, QStringLiteral("Die Sicherheitskopie würde die Datenbank "
                                                   "selbst überschreiben: ")) +
                        copy);
    QString why;
    // Closed so that the copy is taken from a file this connection is not working on.
    conDVDArchiv.close();
    if (!SafetyCopy::copyDatabaseFile(path, copy, why)) {
        ErrPair ignored;
        // The caller gets its connection back open, if possible, although the migration is
        // refused. An error from this attempt would only hide the real cause, so it is dropped.
        reopen(conDVDArchiv, ignored);
        return fail(DbError::GeneralFailure,
                    GetString(9403, QStringLiteral("Die Sicherheitskopie der Datenbank konnte "
                                                   "nicht angelegt werden: ")) +
                        copy + QStringLiteral(" (") + why + QLatin1Char(')'));
    }
    ErrPair stepErr;
    // If the file cannot be opened again, no step runs, and the code goes on to write the copy
    // back with this error as the reason.
    bool done = reopen(conDVDArchiv, stepErr);
    using StepFn = bool (DBMigrator::*)(QString &, QSqlDatabase &, ErrPair &);
    auto archiv = [this, &conDVDArchiv](StepFn step) {
        return [this, step, &conDVDArchiv](ErrPair &e) {
            QString version; // the step's own copy; the loop advances its own
            return (this->*step)(version, conDVDArchiv, e);
        };
    };
    // The loop counts on a copy, so after a failure the caller's text still fits the restored
    // file.
    QString version = strDVDArchivVersion;
    if (done)
        done = runSteps(version, strTavlinVersion,
                        {{QStringLiteral("2.0"), QStringLiteral("2.1"),
                          archiv(&DBMigrator::MigrationDVDArchivDB2_1)},
                         {QStringLiteral("2.1"), QStringLiteral("2.2"),
                          archiv(&DBMigrator::MigrationDVDArchivDB2_2)},
                         {QStringLiteral("2.2"), QStringLiteral("2.3"),
                          archiv(&DBMigrator::MigrationDVDArchivDB2_3)},
                         {QStringLiteral("2.3"), QStringLiteral("2.4"),
                          archiv(&DBMigrator::MigrationDVDArchivDB2_4)},
                         {QStringLiteral("2.4"), QStringLiteral("2.5"),
                          archiv(&DBMigrator::MigrationDVDArchivDB2_5)}},
                        path, stepErr) == ChainEnd::Reached;
    if (done) {
        strDVDArchivVersion = version;
        removeFile(copy);
        return true;
    }
    // Back to the file as it was.
    conDVDArchiv.close();
    // A failed restore does not replace the first error: its text is added behind it, and the
    // number of the failed step stays.
    if (!SafetyCopy::writeInto(copy, path, why))
        stepErr.strErrDescr += QStringLiteral(" / ") +
                               GetString(9404, QStringLiteral("Die Sicherheitskopie konnte nicht "
                                                              "zurückgeschrieben werden: ")) +
                               copy + QStringLiteral(" (") + why + QLatin1Char(')');
    ErrPair ignored;
    reopen(conDVDArchiv, ignored);
    return fail(stepErr.lngErrNo ? stepErr.lngErrNo : DbError::GeneralFailure, stepErr.strErrDescr);
}

// Undoes a migration that was cut off, recognised by its marker. True means that the caller may go
// on, either because no marker lies there or because the files are back; false means that a file
// may be half migrated. It has to run before the databases are opened.
bool DBMigrator::RecoverInterruptedMigration(const QString &strDBFolder)
{
    if (!MigrationMarker::exists(strDBFolder))
        return true;
    const QString procedure = QStringLiteral("RecoverInterruptedMigration");
    MigrationMarker::Marker marker;
    QString why;
    if (!MigrationMarker::read(strDBFolder, marker, why)) {
        // Nothing to act on: the files stay as they are and the user hears
        // where the record lies.
        const QString text =
            GetString(9446, QStringLiteral("Die Angaben zur unterbrochenen Konvertierung sind "
                                           "nicht lesbar: ")) +
            MigrationMarker::pathIn(strDBFolder) + QStringLiteral(" (") + why + QLatin1Char(')');
        Krondel::logError(DbError::GeneralFailure, text, ModuleName, QStringLiteral("Function"),
                          procedure);
        Services::messages().show(text, MessageService::Icon::Critical);
        return false;
    }

    QStringList restored;
    QStringList failed;
    // One failure does not end the loop, so the remaining files still get their copies back.
    for (const MigrationMarker::File &file : marker.files) {
        // A copy that is gone was put back already (by a restore that was
        // itself stopped).
        if (!QFileInfo::exists(file.copy))
            continue;
        if (MigrationMarker::restore(file, why)) {
            restored << QDir::toNativeSeparators(file.path);
            continue;
        }
        failed << QDir::toNativeSeparators(file.copy) + QStringLiteral(" -> ") +
                      QDir::toNativeSeparators(file.path) + QStringLiteral(" (") + why +
                      QLatin1Char(')');
    }
    // Marker and leftovers stay in this case. If one of two files was restored, the next start
    // skips it, as its copy is gone, and tries only the other.
    if (!failed.isEmpty()) {
        const QString text = MessageService::join(
            {GetString(9440, QStringLiteral("Eine Konvertierung der Datenbanken wurde beim "
                                            "letzten Start von Tavlin unterbrochen.")),
             GetString(9443, QStringLiteral("Die folgenden Datenbanken konnten nicht aus ihren "
                                            "Sicherheitskopien wiederhergestellt werden:")),
             failed.join(QLatin1Char('\n')), QString(),
             GetString(9444, QStringLiteral("Bitte stellen Sie diese Dateien von Hand wieder "
                                            "her, bevor Sie Tavlin erneut starten."))});
        Krondel::logError(DbError::GeneralFailure, text, ModuleName, QStringLiteral("Function"),
                          procedure);
        Services::messages().show(text, MessageService::Icon::Critical);
        return false;
    }
    // Reached only when no restore failed, so the rebuilt file is deleted only once the old
    // catalogue is in place.
    for (const QString &leftover : marker.leftovers) {
        removeFile(leftover);
        MigrationMarker::removeTemporarySiblings(leftover);
    }
    // The marker goes last. If the program ends before this point, the next start repeats the
    // work, and copies or leftovers that are already gone do no harm.
    MigrationMarker::remove(strDBFolder);
    Services::messages().show(
        MessageService::join(
            {GetString(9440, QStringLiteral("Eine Konvertierung der Datenbanken wurde beim "
                                            "letzten Start von Tavlin unterbrochen.")),
             GetString(9441, QStringLiteral("Die Datenbanken wurden aus den Sicherheitskopien "
                                            "wiederhergestellt:")),
             restored.join(QLatin1Char('\n')), QString(),
             GetString(9442, QStringLiteral("Die Konvertierung wird beim Öffnen der Datenbanken "
                                            "erneut angeboten."))}),
        MessageService::Icon::Information);
    return true;
}

// Shows the step in the progress window if one is loaded. The number is only read, although it is
// passed by reference.
void DBMigrator::AnimationProgress(qint16 &intStep)
{
    if (frmAnimationMigration *window = frmAnimationMigration::loadedInstance()) {
        const int maximum = window->prgProgress->maximum();
        // A number above the bar's maximum leaves the display as it was: with a maximum of 12,
        // step 13 changes neither the bar nor the title.
        if (intStep <= maximum) {
            window->prgProgress->setValue(intStep);
            window->fraProgress->setTitle(
                GetString(648, QStringLiteral("Schritt ")) + QString::number(intStep) +
                GetString(649, QStringLiteral(" von ")) + QString::number(maximum));
        }
    }
    // Handled even without a window, so the program keeps responding during long steps.
    Services::events().processEvents();
}

// Entry point for callers without a DBMigrator of their own. The flag is taken by value, which
// gives the member function the variable its reference needs; a change to it would not reach the
// caller.
bool migrateDatabases(const QString &strTavlinDBVersion, const QString &strUserDBVersion,
                      const QString &strTavlinVersion, ErrPair &err, bool blnCalledByFirstStart)
{
    DBMigrator migrator;
    return migrator.MigrateDB2CurrentVersion(strTavlinDBVersion, strUserDBVersion, strTavlinVersion,
                                             err, blnCalledByFirstStart);
}

namespace DBMigratorHooks {

void setLegacySteps(std::shared_ptr<LegacyMigrationSteps> steps)
{
    hooks().legacy = std::move(steps);
}

std::shared_ptr<LegacyMigrationSteps> legacySteps()
{
    return hooks().legacy;
}

void setVolumeProbe(VolumeProbe probe)
{
    hooks().volume = std::move(probe);
}

// An installed probe answers alone; QStorageInfo is not asked in addition.
Volume volumeOf(const QString &folder)
{
    if (hooks().volume)
        return hooks().volume(folder);
    Volume v;
    const QStorageInfo storage(folder);
    // A folder without a valid volume gives the default values instead of an error.
    if (!storage.isValid())
        return v;
    // This is the space the current user may write, which can be less than what is free on the
    // volume.
    v.bytesAvailable = storage.bytesAvailable();
    v.rootPath = storage.rootPath();
    // File system types that count as network drives. The name must match exactly: "cifs" brings
    // the hint in enoughSpace, while a type not listed here counts as local.
    static const QList<QByteArray> network = {"nfs",   "nfs4", "cifs",       "smb3", "smbfs",
                                              "sshfs", "9p",   "fuse.sshfs", "afs",  "ncpfs"};
    v.network = network.contains(storage.fileSystemType());
    return v;
}

void setStatementProbe(StatementProbe probe)
{
    hooks().statement = std::move(probe);
}

// Without a probe each statement is allowed; with one, its answer decides for the given procedure
// and statement number.
bool statementAllowed(const QString &procedure, int statementNo)
{
    return !hooks().statement || hooks().statement(procedure, statementNo);
}

void setInterruptionProbe(InterruptionProbe probe)
{
    hooks().interruption = std::move(probe);
}

// The default is the reverse of statementAllowed: without a probe the answer is no. The points
// asked in this file are "swap" and texts such as "after 2.3 -> 2.4 of Tavlin.db".
bool interrupted(const QString &point)
{
    return hooks().interruption && hooks().interruption(point);
}

void reset()
{
    hooks() = Hooks();
}

} // namespace DBMigratorHooks
