#include "db/maintenance/dbbackupwizzard.h"

#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/maintenance/maintenancefiles.h"
#include "platform/programlock.h"
#include "platform/services.h"
#include "platform/stoppoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <algorithm>

namespace {

const QString ModuleName = QStringLiteral("DBBackupWizzard");

DBBackupWizzard::Clock &installedClock()
{
    static DBBackupWizzard::Clock c;
    return c;
}

const QString DateFormat = QStringLiteral("yyyy.MM.dd");
const QString MainSuffix = QStringLiteral("_Tavlin.db");
const QString UserSuffix = QStringLiteral("_UserSettings.db");

// The copy in progress: hidden, and ending neither in ".db" nor in a set's
// name, so neither the due test, the count nor a delete ever takes it for
// part of a set. A run that was killed leaves it behind; the next run
// removes it.
const QString TempTemplate = QStringLiteral(".Tavlin-Backup-XXXXXX.part");

// A set file of the day that a run replaces lies under this name, followed
// by its own name, until the new set is complete. It is a backup: no
// clean-up ever removes it; a start that finds it without the complete set
// of its day puts it back.
const QString AsidePrefix = QStringLiteral(".Tavlin-Backup-Aside_");

// Held in the backup folder by a run from its clean-up to its last rename:
// the copies in progress and a set half renamed are then a running
// program's, never leftovers.
const QString LockName = QStringLiteral(".Tavlin-Backup.lock");

// The copies in progress this version makes, under its own reserved name,
// with the journal the engine writes beside them: the only files of the
// folder besides the sets that the assistant ever deletes.
bool isCopyInProgress(const QString &name)
{
    static const QRegularExpression reserved(
        QStringLiteral("^\\.Tavlin-Backup-[A-Za-z0-9]{6}\\.part(-journal|-wal|-shm)?$"));
    return reserved.match(name).hasMatch();
}

// The name of the set file that the file moved aside under this name
// stands for; empty for any other name.
QString setFileMovedAside(const QString &name)
{
    if (!name.startsWith(AsidePrefix))
        return QString();
    const QString setFile = name.mid(AsidePrefix.size());
    return DBBackupWizzard::isBackupSetFile(setFile) ? setFile : QString();
}

// Any file whose name has the length of a backup file and ends in ".db":
// the due test looks at these.
bool hasBackupShape(const QString &name)
{
    return (name.size() == 20 || name.size() == 26) &&
           name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

// The date of a prefix read as year, month and day at their places
// (characters 5 and 8 are not looked at); invalid when it is no date.
QDate prefixDate(const QString &prefix)
{
    if (prefix.size() != 10)
        return {};
    bool y = false, m = false, d = false;
    const QDate date(prefix.left(4).toInt(&y), prefix.mid(5, 2).toInt(&m),
                     prefix.mid(8, 2).toInt(&d));
    return y && m && d ? date : QDate();
}

QStringList folderFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
}

QString userSettingsFile()
{
    return QDir(g_strDBFolder).filePath(QStringLiteral("UserSettings.db"));
}

quint8 toByte(const QVariant &v, ErrPair &err)
{
    if (v.isNull()) {
        err.lngErrNo = DbError::InvalidUseOfNull;
        err.strErrDescr = QStringLiteral("Invalid use of Null");
        return 0;
    }
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < 0 || n > 255) {
        err.lngErrNo = ok ? 6 : 13; // overflow, type mismatch
        err.strErrDescr = ok ? QStringLiteral("Overflow") : QStringLiteral("Type mismatch");
        return 0;
    }
    return quint8(n);
}

} // namespace

DBBackupWizzard::DBBackupWizzard(QObject *parent) : QObject(parent) {}

void DBBackupWizzard::setClock(Clock c)
{
    installedClock() = std::move(c);
}

QDate DBBackupWizzard::today()
{
    return installedClock() ? installedClock()() : QDate::currentDate();
}

bool DBBackupWizzard::isBackupSetFile(const QString &fileName)
{
    const bool suffixOk =
        (fileName.size() == 20 && fileName.endsWith(MainSuffix, Qt::CaseInsensitive)) ||
        (fileName.size() == 26 && fileName.endsWith(UserSuffix, Qt::CaseInsensitive));
    return suffixOk && QDate::fromString(fileName.left(10), DateFormat).isValid();
}

bool DBBackupWizzard::Init(ErrPair &err)
{
    err.clear();
    QSqlQuery q(connectionFor(DB_USER));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM tblBackupSettings WHERE ID=1"))) {
        DbError::fill(err, q.lastError(), ModuleName, QStringLiteral("Function"),
                      QStringLiteral("Init"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    if (q.next()) {
        if (!q.value(1).isNull())
            m_BackupVerzeichnis = q.value(1).toString();
        quint8 *targets[] = {&m_Intervall, &m_BackupMax, &m_Verfahren};
        for (int col = 2; col <= 4; ++col) {
            const quint8 value = toByte(q.value(col), err);
            if (err.lngErrNo != 0) {
                err.strErrDescr =
                    Krondel::errorText(err.strErrDescr, ModuleName, QStringLiteral("Function"),
                                       QStringLiteral("Init"));
                Krondel::logError(err.lngErrNo, err.strErrDescr);
                return false;
            }
            *targets[col - 2] = value;
        }
    }
    return true;
}

bool DBBackupWizzard::storeValue(const QString &column, const QVariant &value,
                                 const QString &property)
{
    // The column is one of the four fixed names; the value is bound.
    QSqlQuery q(connectionFor(DB_USER));
    q.prepare(QStringLiteral("UPDATE tblBackupSettings SET ") + column +
              QStringLiteral(" = ? WHERE ID = 1"));
    q.addBindValue(value);
    if (q.exec())
        return true;
    ErrPair err;
    DbError::fill(err, q.lastError(), ModuleName, QStringLiteral("Property"), property);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}

void DBBackupWizzard::setBackupVerzeichnis(const QString &strBackupVerzeichnis)
{
    m_BackupVerzeichnis = strBackupVerzeichnis;
    storeValue(QStringLiteral("BackupVerzeichnis"), strBackupVerzeichnis,
               QStringLiteral("BackupVerzeichnis"));
}

void DBBackupWizzard::setIntervall(quint8 bytIntervall)
{
    m_Intervall = bytIntervall;
    storeValue(QStringLiteral("Intervall"), int(bytIntervall), QStringLiteral("Intervall"));
}

void DBBackupWizzard::setBackupMax(quint8 bytBackupMax)
{
    m_BackupMax = bytBackupMax;
    storeValue(QStringLiteral("BackupMax"), int(bytBackupMax), QStringLiteral("BackupMax"));
}

void DBBackupWizzard::setVerfahren(quint8 bytVerfahren)
{
    m_Verfahren = bytVerfahren;
    storeValue(QStringLiteral("Verfahren"), int(bytVerfahren), QStringLiteral("Verfahren"));
}

QString DBBackupWizzard::GetNewestBackup() const
{
    // A lone file of a set whose partner never came (a run stopped between
    // its two renames) is no backup: it must not put the next one off.
    const QStringList complete = completeSets();
    QString newest;
    for (const QString &name : folderFiles(m_BackupVerzeichnis)) {
        if (!hasBackupShape(name))
            continue;
        if (isBackupSetFile(name) && !complete.contains(name.left(10).toUpper()))
            continue;
        const QString prefix = name.left(10);
        if (newest.isEmpty() || prefix.compare(newest, Qt::CaseInsensitive) > 0)
            newest = prefix;
    }
    return newest;
}

// The date prefixes (upper case) of the complete sets: both files there.
QStringList DBBackupWizzard::completeSets() const
{
    QSet<QString> mains;
    QSet<QString> users;
    for (const QString &name : folderFiles(m_BackupVerzeichnis)) {
        if (!isBackupSetFile(name))
            continue;
        (name.size() == 20 ? mains : users).insert(name.left(10).toUpper());
    }
    QStringList sets;
    for (const QString &prefix : std::as_const(mains)) {
        if (users.contains(prefix))
            sets << prefix;
    }
    sets.sort();
    return sets;
}

// The oldest complete set; a set whose partner file is missing does not
// count as a backup.
QString DBBackupWizzard::GetOldestBackup() const
{
    const QStringList sets = completeSets();
    return sets.isEmpty() ? QString() : sets.first();
}

// Deletes the complete sets of the given dates (upper-case prefixes), both
// files of each. Lone files and other files of the folder, whatever their
// names, stay.
bool DBBackupWizzard::deleteSets(const QStringList &datePrefixes, ErrPair &err)
{
    const QDir folder(m_BackupVerzeichnis);
    for (const QString &name : folderFiles(m_BackupVerzeichnis)) {
        if (!isBackupSetFile(name) || !datePrefixes.contains(name.left(10).toUpper()))
            continue;
        QFile file(folder.filePath(name));
        if (!file.remove()) {
            err.lngErrNo = 75; // path/file access error
            err.strErrDescr = file.errorString() + QStringLiteral(": ") + file.fileName();
            return false;
        }
    }
    return true;
}

// Writes both files of the set dated `date`: each into a copy in progress
// first, and only when both copies are complete and checked do they take
// their names. A failure removes the copies and leaves the folder as it
// was (an earlier set of the same day stays whole).
bool DBBackupWizzard::writeSet(const QString &date, ErrPair &err) const
{
    const QDir folder(m_BackupVerzeichnis);
    const QString sources[] = {g_strMainDBPath, userSettingsFile()};
    const QString targets[] = {folder.filePath(date + MainSuffix),
                               folder.filePath(date + UserSuffix)};
    QStringList temps;
    const auto dropTemps = [&temps] {
        for (const QString &t : std::as_const(temps))
            QFile::remove(t);
    };
    for (const QString &source : sources) {
        QTemporaryFile temp(folder.filePath(TempTemplate));
        if (!temp.open()) {
            err.lngErrNo = temp.error() == QFileDevice::ResourceError ? DbMaintenance::DiskFull
                                                                      : DbError::GeneralFailure;
            err.strErrDescr = temp.errorString() + QStringLiteral(": ") + temp.fileTemplate();
            dropTemps();
            return false;
        }
        temp.setAutoRemove(false);
        temps << temp.fileName();
        temp.close(); // an empty file that the engine may write into
        if (!DbMaintenance::writeCheckedCopy(source, temps.last(), err)) {
            dropTemps();
            return false;
        }
    }
    StopPoint::reach("backup-set-written");
    // A set of the same date goes aside first, its catalogue before its
    // settings file, under names no clean-up removes; the new files then
    // take their names, the catalogue first. Whatever moment a kill stops
    // this at, the next start finds the new set complete (the files aside
    // go) or puts the files aside back (restoreSetsMovedAside).
    QString asides[2];
    const auto putBack = [&] {
        for (int i = 0; i < 2; ++i) {
            ErrPair ignored;
            if (!asides[i].isEmpty())
                DbMaintenance::replaceFile(asides[i], targets[i], ignored);
        }
    };
    for (int i = 0; i < 2; ++i) {
        if (!QFileInfo::exists(targets[i]))
            continue;
        const QString aside = folder.filePath(AsidePrefix + QFileInfo(targets[i]).fileName());
        if (!DbMaintenance::replaceFile(targets[i], aside, err)) {
            putBack();
            dropTemps();
            return false;
        }
        asides[i] = aside;
    }
    StopPoint::reach("backup-set-aside");
    for (int i = 0; i < 2; ++i) {
        if (!DbMaintenance::replaceFile(temps.at(i), targets[i], err)) {
            if (i == 1)
                QFile::remove(targets[0]);
            putBack();
            dropTemps();
            return false;
        }
        StopPoint::reach("backup-set-renamed");
    }
    for (const QString &aside : asides) {
        if (!aside.isEmpty())
            QFile::remove(aside);
    }
    return true;
}

// The files of sets whose partner is missing, sorted. They are kept: such
// a file may be the user's only copy of that day; it is no set and is never
// counted or deleted.
QStringList DBBackupWizzard::loneSetFiles() const
{
    const QStringList complete = completeSets();
    QStringList lone;
    for (const QString &name : folderFiles(m_BackupVerzeichnis)) {
        if (isBackupSetFile(name) && !complete.contains(name.left(10).toUpper()))
            lone << name;
    }
    lone.sort(Qt::CaseInsensitive);
    return lone;
}

bool DBBackupWizzard::hasLeftovers() const
{
    const QStringList names = folderFiles(m_BackupVerzeichnis);
    return std::any_of(names.begin(), names.end(), [](const QString &name) {
        return isCopyInProgress(name) || !setFileMovedAside(name).isEmpty();
    });
}

// Removes the copies in progress that killed runs left; only called under
// the folder's lock, so none of them is a running copy's. One that cannot
// be removed stays; it is never counted or taken for a set.
void DBBackupWizzard::removeLeftoverCopies() const
{
    const QDir folder(m_BackupVerzeichnis);
    for (const QString &name : folderFiles(m_BackupVerzeichnis)) {
        if (isCopyInProgress(name))
            QFile::remove(folder.filePath(name));
    }
}

// Settles the files that a killed run moved aside; only called under the
// folder's lock. The catalogue goes aside first and the settings file
// takes its new name last, so both files of the date being there means the
// new set is complete: the files aside go. Otherwise they are put back
// over whatever the run had renamed, and a catalogue without one aside
// (the set moved aside had none) is the killed run's and goes. True when a
// set was put back.
bool DBBackupWizzard::restoreSetsMovedAside() const
{
    const QDir folder(m_BackupVerzeichnis);
    QMap<QString, QStringList> byDate; // the set files moved aside, by date
    for (const QString &name : folderFiles(m_BackupVerzeichnis)) {
        const QString setFile = setFileMovedAside(name);
        if (!setFile.isEmpty())
            byDate[setFile.left(10)] << setFile;
    }
    QStringList restored;
    for (auto it = byDate.cbegin(); it != byDate.cend(); ++it) {
        const QString main = folder.filePath(it.key() + MainSuffix);
        const QString user = folder.filePath(it.key() + UserSuffix);
        if (QFileInfo::exists(main) && QFileInfo::exists(user)) {
            for (const QString &setFile : it.value())
                QFile::remove(folder.filePath(AsidePrefix + setFile));
            continue;
        }
        if (!it.value().contains(it.key() + MainSuffix))
            QFile::remove(main);
        for (const QString &setFile : it.value()) {
            ErrPair err;
            if (DbMaintenance::replaceFile(folder.filePath(AsidePrefix + setFile),
                                           folder.filePath(setFile), err))
                restored << QDir::toNativeSeparators(folder.filePath(setFile));
            else
                Krondel::logError(err.lngErrNo, Krondel::errorText(err.strErrDescr, ModuleName,
                                                                   QStringLiteral("Function"),
                                                                   QStringLiteral("StartBackup")));
        }
    }
    if (restored.isEmpty())
        return false;
    // The user and the log hear of it once, here: the next start finds
    // nothing aside.
    const QString text =
        GetString(23340, QStringLiteral("Ein Backup wurde beim Erstellen unterbrochen. Die "
                                        "Dateien des Backups, das es ersetzen sollte, wurden "
                                        "wiederhergestellt:"));
    Krondel::logError(0, Krondel::errorText(text + QLatin1Char(' ') + restored.join(u' '),
                                            ModuleName, QStringLiteral("Function"),
                                            QStringLiteral("StartBackup")));
    Services::messages().show(
        text + QLatin1Char('\n') +
            MessageService::list(restored.size(),
                                 [&restored](qsizetype i) { return restored.at(i); }),
        MessageService::Icon::Information);
    return true;
}

bool DBBackupWizzard::StartBackup(bool blnRaiseBackup, ErrPair &err)
{
    err.clear();
    bool result = false;
    auto finish = [&]() {
        if (err.lngErrNo != 0) {
            err.strErrDescr =
                Krondel::errorText(err.strErrDescr, ModuleName, QStringLiteral("Function"),
                                   QStringLiteral("StartBackup"));
            Krondel::logError(err.lngErrNo, err.strErrDescr);
        }
        Q_EMIT BackupFinished();
        return result;
    };

    if (m_Intervall == 0 && !blnRaiseBackup) {
        result = true;
        return finish();
    }
    if (m_BackupVerzeichnis.isEmpty() || !QFileInfo(m_BackupVerzeichnis).isDir()) {
        Services::messages().show(
            MessageService::join(
                {GetString(610, QStringLiteral("Das eingestelle Backupverzeichnis ist nicht "
                                               "vorhanden oder aktuell nicht verfügbar!")),
                 QString(),
                 GetString(611, QStringLiteral("Stellen Sie im Menü \"Extras - "
                                               "Datenbankbackup (Einstellungen)\" ein neuens "
                                               "Backupverzeichnis ein oder stellen Sie die "
                                               "Verfügbarkeit des aktuellen Verzeichnis wieder "
                                               "her!"))}),
            MessageService::Icon::Critical);
        return finish();
    }

    // Only complete sets decide, so nothing of another copy's run that is
    // half renamed can put a backup off or make one due.
    const QDate todayDate = today();
    const QString todayText = todayDate.toString(DateFormat);
    const auto isDue = [&](bool &due) {
        const QString newest = GetNewestBackup();
        due = false;
        switch (m_Intervall) {
        case 1:
            due = newest.isEmpty() || newest.compare(todayText, Qt::CaseInsensitive) != 0;
            break;
        case 2:
        case 7:
        case 14:
            if (newest.isEmpty()) {
                due = true;
            } else {
                const QDate newestDate = prefixDate(newest);
                if (!newestDate.isValid()) {
                    err.lngErrNo = 13;
                    err.strErrDescr = QStringLiteral("Type mismatch: ") + newest;
                    return false;
                }
                due = todayDate.addDays(-m_Intervall) >= newestDate;
            }
            break;
        default:
            break;
        }
        return true;
    };
    bool due = false;
    if (!isDue(due))
        return finish();
    const bool wanted = due || blnRaiseBackup;
    // A run that is neither due nor asked for only settles what killed runs
    // left, and only when there is something: a folder that is full or
    // read-only then costs nothing at a start.
    if (!wanted && !hasLeftovers()) {
        result = true;
        return finish();
    }

    // Another running copy of the program is backing up into this folder:
    // what lies there is its work, and the set of the day is its to make.
    ProgramLock folderLock(
        QDir(m_BackupVerzeichnis).filePath(LockName),
        GetString(23276, QStringLiteral("Solange sie dort liegt, werden in diesem Ordner keine "
                                        "Backups erstellt.")));
    if (!folderLock.tryLock(0)) {
        switch (folderLock.state()) {
        case ProgramLock::State::Busy:
            // A due backup is left to the copy that runs one (it is not
            // made here, so not reported as made); one asked for is a
            // failure to tell.
            if (blnRaiseBackup) {
                err.lngErrNo = 75; // path/file access error
                err.strErrDescr =
                    GetString(23168,
                              QStringLiteral("Das Backup wurde nicht erstellt: ein anderes "
                                             "Tavlin sichert gerade in diesen Ordner, oder die "
                                             "Sperrdatei kann nicht angelegt werden:")) +
                    QLatin1Char(' ') + QDir::toNativeSeparators(folderLock.fileName());
                return finish();
            }
            result = !wanted;
            return finish();
        case ProgramLock::State::CannotMake:
            // Nothing can be written there; the clean-up waits for a run
            // that can. A run that was due or asked for has failed.
            if (wanted) {
                Services::messages().show(
                    GetString(23280,
                              QStringLiteral("Das Backup wurde nicht erstellt: im Backupordner "
                                             "%1 kann Tavlin keine Datei anlegen (kein "
                                             "Schreibrecht, oder der Datenträger ist voll)."))
                        .arg(QDir::toNativeSeparators(m_BackupVerzeichnis)),
                    MessageService::Icon::Critical);
                Krondel::logError(75, Krondel::errorText(folderLock.reason(), ModuleName,
                                                         QStringLiteral("Function"),
                                                         QStringLiteral("StartBackup")));
                return finish();
            }
            result = true;
            return finish();
        default:
            // The lock has told the user which file blocks the folder; a
            // due backup was not made and is not reported as made. A backup
            // asked for is answered each time.
            if (blnRaiseBackup)
                folderLock.tell();
            result = !wanted;
            return finish();
        }
    }
    // A set put back may be the newest: the due test is made again.
    if (restoreSetsMovedAside() && !isDue(due))
        return finish();
    removeLeftoverCopies();
    if (!due && !blnRaiseBackup) {
        result = true;
        return finish();
    }

    Q_EMIT BackupInitalized();

    // Only complete sets count: a leftover or a lone file must not push a
    // complete older set out.
    const qsizetype sets = completeSets().size();
    const bool overLimit = sets > qsizetype(m_BackupMax);
    if (overLimit && m_Verfahren == 0) {
        Services::messages().show(
            MessageService::join(
                {GetString(607, QStringLiteral("Die maximale eingestelle Anzahl von Backups "
                                               "ist erreicht.")),
                 GetString(608, QStringLiteral("Das Datenbankbackup wurde abgebrochen.")),
                 QString(),
                 GetString(609, QStringLiteral("Löschen Sie die alten Backups von Hand oder "
                                               "ändern Sie die Einstellungen des "
                                               "Datenbankbackups."))}),
            MessageService::Icon::Information);
        return finish();
    }

    // The space test comes before anything is deleted, and old sets go
    // only once the new one is complete: a disk without room for the new
    // set keeps every old one.
    const DbMaintenance::SpaceInfo space = DbMaintenance::spaceOf(m_BackupVerzeichnis);
    if (space.bytesAvailable < 0) {
        err.lngErrNo = 71; // disk not ready
        err.strErrDescr =
            QStringLiteral("The free space of the drive cannot be read: ") + m_BackupVerzeichnis;
        return finish();
    }
    const auto tellNoSpace = [&] {
        Services::messages().show(
            GetString(612, QStringLiteral("Auf dem Laufwerk ")) + space.root +
                GetString(613, QStringLiteral(" steht nicht genügend freier Speicher für das "
                                              "Datenbankbackup zur Verfügung.")) +
                QLatin1Char('\n') +
                GetString(614, QStringLiteral("Das Datenbankbackup wurde abgebrochen.")),
            MessageService::Icon::Critical);
    };
    const double needed =
        1.2 * double(QFileInfo(g_strMainDBPath).size() + QFileInfo(userSettingsFile()).size());
    if (double(space.bytesAvailable) < needed) {
        tellNoSpace();
        return finish();
    }

    if (!writeSet(todayText, err)) {
        if (err.lngErrNo == DbMaintenance::DiskFull) {
            // The disk filled during the copy: the user hears why, the
            // log keeps the engine's words.
            Krondel::logError(err.lngErrNo, Krondel::errorText(err.strErrDescr, ModuleName,
                                                               QStringLiteral("Function"),
                                                               QStringLiteral("StartBackup")));
            err.clear();
            tellNoSpace();
            return finish();
        }
        // A copy that failed is an error of the file work: its callers tell
        // the user about positive numbers only.
        err.lngErrNo = 75; // path/file access error
        return finish();
    }

    if (overLimit) {
        // Only complete sets are backups to delete; the new one stays.
        QStringList older = completeSets();
        older.removeAll(todayText.toUpper());
        switch (m_Verfahren) {
        case 1:
            if (!older.isEmpty() && !deleteSets({older.first()}, err))
                return finish();
            break;
        case 2:
            if (!deleteSets(older, err))
                return finish();
            break;
        default:
            break;
        }
    }
    result = true;
    return finish();
}
