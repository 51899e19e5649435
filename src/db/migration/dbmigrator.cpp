#include "db/migration/dbmigrator.h"

#include "app/windows/busymigrationwindow.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/dbversion.h"
#include "db/migration/safetycopy.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"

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
const QString Version20 = QStringLiteral("2.0");

struct Hooks
{
    std::shared_ptr<LegacyMigrationSteps> legacy;
    DBMigratorHooks::VolumeProbe volume;
    DBMigratorHooks::StatementProbe statement;
};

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
    const char *file = sqlite3_db_filename(handle, "main");
    if (!file || !*file)
        return QString();
    return QFileInfo(QString::fromUtf8(file)).absoluteFilePath();
}

// "Tavlin_2_3.db" beside the file for version 2.3, "Tavlin_Old.db" for a
// version below 2.0.
QString copyPathFor(const QString &file, const QString &prefix, const QString &version)
{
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
    const QString suffix = info.suffix();
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + tail +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString newerText(const QString &file, const QString &version)
{
    return GetString(9400, QStringLiteral("Die Datenbank ist neuer als diese Version von Tavlin "
                                          "und wird nicht konvertiert: ")) +
           file + QStringLiteral(" (V") + version + QLatin1Char(')');
}

QString noStepText(const QString &file, const QString &version)
{
    return GetString(9401, QStringLiteral("Für diese Datenbankversion gibt es keinen "
                                          "Konvertierungsschritt: ")) +
           QLatin1Char('"') + version + QStringLiteral("\" (") + file + QLatin1Char(')');
}

void removeFile(const QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

// Reopens a connection object on its file after a copy or a restore.
bool reopen(QSqlDatabase &db, ErrPair &err)
{
    QString why;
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
    QHash<QString, qint64> need;
    QHash<QString, DBMigratorHooks::Volume> volumes;
    bool networkShown = false;
    for (const auto &[file, factor] : files) {
        const DBMigratorHooks::Volume volume =
            DBMigratorHooks::volumeOf(QFileInfo(file).absolutePath());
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
        if (volume.bytesAvailable < 0 || volume.bytesAvailable >= it.value())
            continue;
        Services::messages().show(
            GetString(620, QStringLiteral("Auf dem Laufwerk ")) + volume.rootPath +
                GetString(621, QStringLiteral(" steht nicht genügend freier Speicher zur "
                                              "Verfügung, um die Datenbankmigration "
                                              "durchzuführen.")),
            MessageService::Icon::Critical);
        return false;
    }
    return true;
}

} // namespace

struct DBMigrator::Session
{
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
    bool firstStart = false;
    QString rebuiltPath;  // where the 1.1 catalogue is rebuilt as 2.0
    bool rebuilt = false; // the rebuild finished
    QString oldMainPath;  // where the swap moved the 1.1 catalogue
};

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
    if (runChains(s, failure, quiet)) {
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
    DisconnectDB(ignored);
    bool mainRestored = false;
    for (Session::File *file : {&s.main, &s.user}) {
        if (!file->copied || !QFileInfo::exists(file->copy))
            continue;
        QString why;
        if (SafetyCopy::replaceFile(file->copy, file->path, why)) {
            mainRestored = mainRestored || file == &s.main;
            continue;
        }
        const QString text = GetString(9404, QStringLiteral("Die Sicherheitskopie konnte nicht "
                                                            "zurückgeschrieben werden: ")) +
                             file->copy + QStringLiteral(" (") + why + QLatin1Char(')');
        Krondel::logError(DbError::GeneralFailure, text, ModuleName, QStringLiteral("Function"),
                          QStringLiteral("MigrateDB2CurrentVersion"));
        if (err.lngErrNo == 0)
            err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr += (err.strErrDescr.isEmpty() ? QString() : QStringLiteral(" / ")) + text;
    }
    // The catalogue of version 1.1 is back under its name: the file the
    // swap moved aside and an unswapped rebuild are leftovers of this run.
    if (mainRestored)
        removeFile(s.oldMainPath);
    if (s.rebuilt && s.rebuiltPath != s.main.path && QFileInfo::exists(s.rebuiltPath))
        removeFile(s.rebuiltPath);
    return false;
}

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
    if (!needMain && !needUser)
        return true;
    const bool legacy = (needMain && DbVersion::compare(s.main.version, Version20) < 0) ||
                        (needUser && DbVersion::compare(s.user.version, Version20) < 0);
    if (legacy && !hooks().legacy)
        return fail(DbError::GeneralFailure,
                    GetString(9402, QStringLiteral("Die Konvertierung von Datenbanken der "
                                                   "Version 1.x ist in dieser Installation nicht "
                                                   "verfügbar.")));
    s.main.copy = copyPathFor(s.main.path, QStringLiteral("Tavlin_"), s.main.start);
    s.user.copy = copyPathFor(s.user.path, QStringLiteral("UserSettings_"), s.user.start);
    s.rebuiltPath = siblingPath(s.main.path, QStringLiteral("_New"));
    for (const QString &copy : {s.main.copy, s.user.copy}) {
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
        quiet = true;
        return false;
    }

    // 3./4. Safety copies of every file that will change, taken while the
    // files are closed, so each copy is the file byte for byte.
    ErrPair e;
    DisconnectDB(e);
    for (Session::File *file : {&s.main, &s.user}) {
        if (file == &s.main ? !needMain : !needUser)
            continue;
        QString why;
        if (!SafetyCopy::copyDatabaseFile(file->path, file->copy, why))
            return fail(DbError::GeneralFailure,
                        GetString(9403, QStringLiteral("Die Sicherheitskopie der Datenbank konnte "
                                                       "nicht angelegt werden: ")) +
                            file->copy + QStringLiteral(" (") + why + QLatin1Char(')'));
        file->copied = true;
    }
    if (!DBConnect(e, s.main.path, s.user.path))
        return fail(e.lngErrNo, e.strErrDescr);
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
    LegacyMigrationSteps *legacy = hooks().legacy.get();

    // 6. Main catalogue, part one: version 1 to 2.0.
    while (DbVersion::compare(s.main.version, Version20) < 0) {
        ErrPair e;
        if (DbVersion::same(s.main.version, QStringLiteral("1.0")) && legacy) {
            if (!legacy->MigrationTavlinDB1_1(e))
                return raise(e);
            s.main.version = QStringLiteral("1.1");
        } else if (DbVersion::same(s.main.version, QStringLiteral("1.1")) && legacy) {
            if (!legacy->MigrationTavlinDB2_0(s.rebuiltPath, s.firstStart, e))
                return raise(e);
            s.rebuilt = true;
            s.main.version = Version20;
        } else {
            return raise({DbError::GeneralFailure, noStepText(s.main.path, s.main.version)});
        }
    }

    // 7. User settings, part one.
    while (DbVersion::compare(s.user.version, Version20) < 0) {
        ErrPair e;
        if (DbVersion::same(s.user.version, QStringLiteral("1.0")) && legacy) {
            if (!legacy->MigrationUserDB1_1(e))
                return raise(e);
            s.user.version = QStringLiteral("1.1");
        } else if (DbVersion::same(s.user.version, QStringLiteral("1.1")) && legacy) {
            if (!legacy->MigrationUserDB2_0(s.firstStart, e))
                return raise(e);
            s.user.version = Version20;
        } else {
            return raise({DbError::GeneralFailure, noStepText(s.user.path, s.user.version)});
        }
    }

    // 8.-10. A rebuilt catalogue takes the old one's place (outside the
    // first start) and both files are opened again.
    if (DbVersion::compare(s.main.start, Version20) < 0 && s.rebuilt) {
        ErrPair e;
        DisconnectDB(e);
        if (!s.firstStart) {
            QString why;
            const QString old = siblingPath(s.main.path, QStringLiteral("_1_1"));
            if (QFileInfo::exists(s.main.path)) {
                if (!SafetyCopy::replaceFile(s.main.path, old, why))
                    return raise({DbError::GeneralFailure,
                                  GetString(9406, QStringLiteral("Die Datenbankdatei konnte "
                                                                 "nicht umbenannt werden: ")) +
                                      s.main.path + QStringLiteral(" (") + why + QLatin1Char(')')});
                s.oldMainPath = old;
            }
            if (QFileInfo::exists(s.rebuiltPath) &&
                !SafetyCopy::replaceFile(s.rebuiltPath, s.main.path, why))
                return raise({DbError::GeneralFailure,
                              GetString(9406, QStringLiteral("Die Datenbankdatei konnte nicht "
                                                             "umbenannt werden: ")) +
                                  s.rebuiltPath + QStringLiteral(" (") + why + QLatin1Char(')')});
            Services::events().processEvents();
        }
        const bool connected = s.firstStart ? DBConnect(e) : DBConnect(e, s.main.path, s.user.path);
        if (!connected)
            return raise(e);
    }

    // 11. From here on the versions the files carry.
    s.user.version = GetDBVersion(DB_USER);
    s.main.version = GetDBVersion(DB_MAIN);

    // 12. Main catalogue, part two.
    struct Step
    {
        const char *from;
        const char *to;
        bool (DBMigrator::*run)(ErrPair &);
    };
    static const Step steps[] = {{"2.0", "2.1", &DBMigrator::MigrationTavlinDB2_1},
                                 {"2.1", "2.2", &DBMigrator::MigrationTavlinDB2_2},
                                 {"2.2", "2.3", &DBMigrator::MigrationTavlinDB2_3},
                                 {"2.3", "2.4", &DBMigrator::MigrationTavlinDB2_4},
                                 {"2.4", "2.5", &DBMigrator::MigrationTavlinDB2_5}};
    while (!DbVersion::same(s.main.version, s.target)) {
        const Step *found = nullptr;
        for (const Step &step : steps) {
            if (DbVersion::same(s.main.version, QString::fromLatin1(step.from)))
                found = &step;
        }
        // Each step moves one version on, so an unknown version (or one
        // beyond the last step) ends the chain here instead of looping.
        if (!found || DbVersion::compare(s.main.version, s.target) > 0)
            return raise({DbError::GeneralFailure, noStepText(s.main.path, s.main.version)});
        ErrPair e;
        if (!(this->*found->run)(e))
            return raise(e);
        s.main.version = QString::fromLatin1(found->to);
    }
    return true;
}

bool DBMigrator::runUserChain(Session &s, ErrPair &failure)
{
    // 13. User settings, part two.
    struct Step
    {
        const char *from;
        const char *to;
        bool (DBMigrator::*run)(ErrPair &);
    };
    static const Step steps[] = {{"2.0", "2.1", &DBMigrator::MigrationUserDB2_1},
                                 {"2.1", "2.2", &DBMigrator::MigrationUserDB2_2},
                                 {"2.2", "2.3", &DBMigrator::MigrationUserDB2_3},
                                 {"2.3", "2.4", &DBMigrator::MigrationUserDB2_4},
                                 {"2.4", "2.5", &DBMigrator::MigrationUserDB2_5}};
    while (!DbVersion::same(s.user.version, s.target)) {
        const Step *found = nullptr;
        for (const Step &step : steps) {
            if (DbVersion::same(s.user.version, QString::fromLatin1(step.from)))
                found = &step;
        }
        if (!found || DbVersion::compare(s.user.version, s.target) > 0) {
            failure = {DbError::GeneralFailure, noStepText(s.user.path, s.user.version)};
            return false;
        }
        ErrPair e;
        if (!(this->*found->run)(e)) {
            failure = e;
            if (failure.lngErrNo == 0)
                failure.lngErrNo = DbError::GeneralFailure;
            return false;
        }
        s.user.version = QString::fromLatin1(found->to);
    }
    return true;
}

bool DBMigrator::MigrateDVDArchivDB2CurrentVersion(QString &strDVDArchivVersion,
                                                   QSqlDatabase &conDVDArchiv,
                                                   const QString &strTavlinVersion, ErrPair &err)
{
    const QString procedure = QStringLiteral("MigrateDVDArchivDB2CurrentVersion");
    auto fail = [&](qint32 number, const QString &text) {
        err.lngErrNo = number;
        err.strErrDescr =
            Krondel::errorText(text, ModuleName, QStringLiteral("Function"), procedure);
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    };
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
    if (!enoughSpace({qMakePair(path, 1.2)}))
        return false;

    const QString copy = copyPathFor(path, QStringLiteral("DVD-Archiv_"), strDVDArchivVersion);
    if (copy == path)
        return fail(DbError::GeneralFailure,
                    GetString(9405, QStringLiteral("Die Sicherheitskopie würde die Datenbank "
                                                   "selbst überschreiben: ")) +
                        copy);
    QString why;
    conDVDArchiv.close();
    if (!SafetyCopy::copyDatabaseFile(path, copy, why)) {
        ErrPair ignored;
        reopen(conDVDArchiv, ignored);
        return fail(DbError::GeneralFailure,
                    GetString(9403, QStringLiteral("Die Sicherheitskopie der Datenbank konnte "
                                                   "nicht angelegt werden: ")) +
                        copy + QStringLiteral(" (") + why + QLatin1Char(')'));
    }
    ErrPair stepErr;
    bool done = reopen(conDVDArchiv, stepErr);
    using StepFn = bool (DBMigrator::*)(QString &, QSqlDatabase &, ErrPair &);
    const QList<QPair<QString, StepFn>> steps = {
        {QStringLiteral("2.0"), &DBMigrator::MigrationDVDArchivDB2_1},
        {QStringLiteral("2.1"), &DBMigrator::MigrationDVDArchivDB2_2},
        {QStringLiteral("2.2"), &DBMigrator::MigrationDVDArchivDB2_3},
        {QStringLiteral("2.3"), &DBMigrator::MigrationDVDArchivDB2_4},
        {QStringLiteral("2.4"), &DBMigrator::MigrationDVDArchivDB2_5}};
    QString version = strDVDArchivVersion;
    while (done && !DbVersion::same(version, strTavlinVersion)) {
        StepFn found = nullptr;
        for (const auto &[from, step] : steps) {
            if (DbVersion::same(version, from))
                found = step;
        }
        if (!found) {
            stepErr = {DbError::GeneralFailure, noStepText(path, version)};
            done = false;
        } else {
            done = (this->*found)(version, conDVDArchiv, stepErr);
        }
    }
    if (done) {
        strDVDArchivVersion = version;
        removeFile(copy);
        return true;
    }
    // Back to the file as it was.
    conDVDArchiv.close();
    if (!SafetyCopy::replaceFile(copy, path, why))
        stepErr.strErrDescr += QStringLiteral(" / ") +
                               GetString(9404, QStringLiteral("Die Sicherheitskopie konnte nicht "
                                                              "zurückgeschrieben werden: ")) +
                               copy + QStringLiteral(" (") + why + QLatin1Char(')');
    ErrPair ignored;
    reopen(conDVDArchiv, ignored);
    return fail(stepErr.lngErrNo ? stepErr.lngErrNo : DbError::GeneralFailure, stepErr.strErrDescr);
}

void DBMigrator::AnimationProgress(qint16 &intStep)
{
    if (frmAnimationMigration *window = frmAnimationMigration::loadedInstance()) {
        const int maximum = window->prgProgress->maximum();
        if (intStep <= maximum) {
            window->prgProgress->setValue(intStep);
            window->fraProgress->setTitle(
                GetString(648, QStringLiteral("Schritt ")) + QString::number(intStep) +
                GetString(649, QStringLiteral(" von ")) + QString::number(maximum));
        }
    }
    Services::events().processEvents();
}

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

Volume volumeOf(const QString &folder)
{
    if (hooks().volume)
        return hooks().volume(folder);
    Volume v;
    const QStorageInfo storage(folder);
    if (!storage.isValid())
        return v;
    v.bytesAvailable = storage.bytesAvailable();
    v.rootPath = storage.rootPath();
    static const QList<QByteArray> network = {"nfs",   "nfs4", "cifs",       "smb3", "smbfs",
                                              "sshfs", "9p",   "fuse.sshfs", "afs",  "ncpfs"};
    v.network = network.contains(storage.fileSystemType());
    return v;
}

void setStatementProbe(StatementProbe probe)
{
    hooks().statement = std::move(probe);
}

bool statementAllowed(const QString &procedure, int statementNo)
{
    return !hooks().statement || hooks().statement(procedure, statementNo);
}

void reset()
{
    hooks() = Hooks();
}

} // namespace DBMigratorHooks
