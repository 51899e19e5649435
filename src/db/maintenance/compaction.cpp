#include "db/maintenance/compaction.h"

#include "app/windows/busycompressionwindow.h"
#include "common/general.h"
#include "common/systembeep.h"
#include "controls/ctlzintra.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/filediagnosis.h"
#include "db/maintenance/maintenancefiles.h"
#include "db/maintenance/mainwindowhost.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"
#include "platform/stoppoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

enum class RunKind { Repair, Catalogue, Archive };

struct Target
{
    QString file;
    QString tempFile;
    int row = 1;     // row of the busy window's grid
    int before = 40; // progress before the engine writes the copy
    int after = 80;  // progress before the copy takes the file's place
};

// One file of a swap: the file, its compacted copy and the link to its
// original that can put it back.
struct SwapEntry
{
    QString file;
    QString temp;
    QString original;
};

const QString SwapRecordName = QStringLiteral("Tavlin_Compaction.json");

// The record of a swap of several files, beside the first of them, as
// earlier versions wrote it once every copy was complete and checked and
// before anything was renamed; it is removed when the swap is done or undone.
struct SwapRecord
{
    QString folder;
    QList<SwapEntry> entries;

    QString path() const { return QDir(folder).filePath(SwapRecordName); }

    bool read(QString &why)
    {
        QJsonObject root;
        if (!DbFiles::readJsonObject(path(), root, why))
            return false;
        entries.clear();
        for (const QJsonValue &v : root.value(QStringLiteral("files")).toArray()) {
            const QJsonObject o = v.toObject();
            entries.append({o.value(QStringLiteral("file")).toString(),
                            o.value(QStringLiteral("temp")).toString(),
                            o.value(QStringLiteral("original")).toString()});
        }
        return true;
    }

    void remove() const { QFile::remove(path()); }
};

// The spare names: the file's name, a dot and six letters or digits.
QRegularExpression spareNamePattern(const QString &file)
{
    return QRegularExpression(QStringLiteral("^") +
                              QRegularExpression::escape(QFileInfo(file).fileName()) +
                              QStringLiteral("\\.[A-Za-z0-9]{6}$"));
}

// A name beside the file that nothing uses ("Tavlin.db.AbC123"). Nothing is
// made under it: the link that keeps the original never replaces a file
// that took the name since, and a kill leaves no empty file behind.
QString freeNameBeside(const QString &file)
{
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = file + QLatin1Char('.');
        for (int i = 0; i < 6; ++i)
            name += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
    return QString();
}

QString cleanPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A record names only what this program's swap of these two files writes:
// each of the two files at most once, its copy under the copy's name
// beside it and its original under a spare name beside it. A record that
// names anything else (one copied along with its folder names the first
// folder's files) is not this catalogue's.
bool recordIsFor(const SwapRecord &record, const QString &mainFile, const QString &userFile)
{
    if (record.entries.isEmpty())
        return false;
    const QStringList ours = {cleanPath(mainFile), cleanPath(userFile)};
    const QStringList copies = {QStringLiteral("TavlinTemp.db"),
                                QStringLiteral("UserSettingsTemp.db")};
    QStringList seen;
    for (const SwapEntry &e : record.entries) {
        const QString file = cleanPath(e.file);
        if (e.file.isEmpty() || !ours.contains(file) || seen.contains(file))
            return false;
        seen << file;
        const QDir dir = QFileInfo(file).absoluteDir();
        if (cleanPath(e.temp) != cleanPath(dir.filePath(copies.at(ours.indexOf(file)))) ||
            QFileInfo(cleanPath(e.original)).absolutePath() != dir.absolutePath() ||
            !spareNamePattern(file).match(QFileInfo(e.original).fileName()).hasMatch())
            return false;
    }
    // The record lies beside the catalogue (its folder is the catalogue's).
    return seen.contains(ours.first());
}

// Keeps a record that is not followed under a name of its own beside it,
// so that it neither acts nor blocks the clean-up of later starts; empty
// when it cannot be moved.
QString putRecordAside(const SwapRecord &record)
{
    const QString aside = freeNameBeside(record.path());
    // rename(2) alone: whatever lies there is never opened to be copied.
    if (aside.isEmpty() || ::rename(QFile::encodeName(record.path()).constData(),
                                    QFile::encodeName(aside).constData()) != 0)
        return QString();
    return aside;
}

void logSwapProblem(const QString &text)
{
    Krondel::logError(DbError::GeneralFailure, text, QStringLiteral("modGlobalFunction"),
                      QStringLiteral("Sub"), QStringLiteral("CompressDataBase"));
}

// Tells the user about a record that was found and not followed: what it
// is, where it lay and where it is kept now.
// The originals a record kept, as they lie beside this catalogue when the
// record came along with a copied folder: full copies of the catalogue's
// files from before the compaction, under the same spare names. Only files
// whose name is one the record gave an original of one of these two files.
QStringList copiedOriginals(const SwapRecord &record, const QString &mainFile,
                            const QString &userFile)
{
    QStringList found;
    for (const SwapEntry &e : record.entries) {
        const QString name = QFileInfo(e.original).fileName();
        for (const QString &file : {mainFile, userFile}) {
            const QFileInfo here(QFileInfo(file).absoluteDir().filePath(name));
            if (!file.isEmpty() && spareNamePattern(file).match(name).hasMatch() &&
                here.isFile() && !here.isSymLink() && !found.contains(here.absoluteFilePath()))
                found << here.absoluteFilePath();
        }
    }
    return found;
}

void tellRecordNotFollowed(const QString &what, const SwapRecord &record, const QString &aside,
                           const QStringList &named, const QStringList &originals = {})
{
    QStringList parts = {what, GetString(23161, QStringLiteral("Gefunden in:")) + QLatin1Char(' ') +
                                   QDir::toNativeSeparators(record.path())};
    if (!aside.isEmpty())
        parts << GetString(23162, QStringLiteral("Sie liegt jetzt hier:")) + QLatin1Char(' ') +
                     QDir::toNativeSeparators(aside);
    if (!named.isEmpty()) {
        parts << GetString(23163, QStringLiteral("Sie nennt diese Dateien:"))
              << MessageService::list(named.size(), [&named](qsizetype i) {
                     return QDir::toNativeSeparators(named.at(i));
                 });
    }
    if (!originals.isEmpty()) {
        parts << GetString(23185, QStringLiteral("Diese Dateien liegen neben der Datenbank und "
                                                 "sind Kopien ihrer Dateien von vor der "
                                                 "unterbrochenen Kompression. Die Datenbank "
                                                 "braucht sie nicht; wenn sie sich wie gewohnt "
                                                 "öffnen lässt, können Sie sie löschen:"))
              << MessageService::list(originals.size(), [&originals](qsizetype i) {
                     return QDir::toNativeSeparators(originals.at(i));
                 });
    }
    Services::messages().show(MessageService::join(parts), MessageService::Icon::Warning);
}

// Completes a swap that a kill stopped (earlier versions swapped the two
// files by renames under such a record). Every copy was complete and
// checked before the record was written, and each is checked again now:
// the copies still waiting are written into their files through the
// engine. When one is damaged or cannot be written, the files already
// replaced get their originals back the same way. Either way the originals
// and the record go.
void finishSwap(SwapRecord &record)
{
    QStringList damaged;
    for (const SwapEntry &e : std::as_const(record.entries)) {
        ErrPair err;
        if (QFileInfo::exists(e.temp) && !DbMaintenance::isSoundDatabase(e.temp, err)) {
            logSwapProblem(err.strErrDescr + QStringLiteral(": ") + e.temp);
            damaged << e.temp;
        }
    }
    bool forward = damaged.isEmpty();
    for (const SwapEntry &e : std::as_const(record.entries)) {
        ErrPair err;
        if (!forward)
            break;
        if (QFileInfo::exists(e.temp) && !DbMaintenance::writeIntoDatabase(e.temp, e.file, err)) {
            Krondel::logError(err.lngErrNo, err.strErrDescr, QStringLiteral("modGlobalFunction"),
                              QStringLiteral("Sub"), QStringLiteral("CompressDataBase"));
            forward = false;
        }
    }
    for (const SwapEntry &e : std::as_const(record.entries)) {
        ErrPair err;
        if (!forward && !QFileInfo::exists(e.temp) && QFileInfo::exists(e.original) &&
            !DbMaintenance::writeIntoDatabase(e.original, e.file, err))
            logSwapProblem(err.strErrDescr);
        QFile::remove(e.temp);
        QFile::remove(e.original);
    }
    record.remove();
    if (!damaged.isEmpty()) {
        Services::messages().show(
            MessageService::join(
                {GetString(23164, QStringLiteral("Eine unterbrochene Kompression wurde nicht "
                                                 "abgeschlossen, weil ihre Kopie unvollständig "
                                                 "oder beschädigt war; die Datenbank behält "
                                                 "ihren vorigen Stand.")),
                 MessageService::list(
                     damaged.size(),
                     [&damaged](qsizetype i) { return QDir::toNativeSeparators(damaged.at(i)); })}),
            MessageService::Icon::Warning);
    }
}

QString beside(const QString &file, const QString &name)
{
    return QFileInfo(file).absoluteDir().filePath(name);
}

// Network drives: the engine may be slow or refuse there; the user is told
// where the file lies and the run goes on.
bool onNetworkDrive(const QString &file)
{
    return DriveProbe::instance().driveOf(QFileInfo(file).absolutePath()).kind ==
           DriveInfo::Kind::Network;
}

class CompactionRun
{
public:
    CompactionRun(RunKind kind, const MainWindowHost *host) : m_kind(kind), m_host(host) {}

    void run(const QList<Target> &targets);

private:
    bool archive() const { return m_kind == RunKind::Archive; }
    QString text(int catalogueNo, int archiveNo, const char *german) const
    {
        return GetString(archive() ? archiveNo : catalogueNo, QString::fromUtf8(german));
    }
    void status(const QString &t) const
    {
        if (m_host && m_host->setStatus)
            m_host->setStatus(t);
    }
    void progress(int value) const
    {
        if (m_window)
            m_window->prgKompression->setValue(value);
    }
    void label(const QString &t) const
    {
        if (m_window)
            m_window->lblKompression->setText(t);
    }
    void cell(int row, int col, const QString &t) const
    {
        if (m_window)
            m_window->setDetailText(row, col, t);
    }
    bool checks(const QString &file, ErrPair &err);
    bool compactAll(const QList<Target> &targets, ErrPair &err);
    void handleFailure(const ErrPair &err);
    void logFailure(const ErrPair &err) const;
    void cleanUp(const QList<Target> &targets);

    RunKind m_kind;
    const MainWindowHost *m_host;
    frmAnimationKompression *m_window = nullptr;
    // The file whose copy could not be written (the repair names it).
    QString m_failedFile;
};

// Network notice and free-space test. False with err empty: refused with
// a message; false with err set: a failure.
bool CompactionRun::checks(const QString &file, ErrPair &err)
{
    if (onNetworkDrive(file)) {
        Services::messages().show(
            MessageService::join(
                {text(308, 322,
                      archive() ? "Ihre DVD-Archiv Datenbank liegt auf einem Netzlaufwerk."
                                : "Ihre Datenbank liegt auf einem Netzlaufwerk."),
                 QString(),
                 text(309, 323,
                      archive() ? "Sollen Probleme bei der Kompression auftreten, so versuchen "
                                  "Sie, die DVD-Archiv Datenbank auf dem Computer, auf dem diese "
                                  "gespeichert ist, zu komprimieren."
                                : "Sollen Probleme bei der Kompression auftreten, so versuchen "
                                  "Sie, die Datenbank auf dem Computer, auf dem diese "
                                  "gespeichert ist, zu komprimieren.")}),
            MessageService::Icon::Information);
    }
    const DbMaintenance::SpaceInfo space = DbMaintenance::spaceOf(QFileInfo(file).absolutePath());
    if (space.bytesAvailable < 0) {
        err.lngErrNo = 71; // disk not ready
        err.strErrDescr = QStringLiteral("The free space of the drive cannot be read: ") +
                          QFileInfo(file).absolutePath();
        return false;
    }
    if (double(space.bytesAvailable) < 1.2 * double(QFileInfo(file).size())) {
        Services::messages().show(
            text(310, 324, "Auf dem Laufwerk ") + space.root +
                text(311, 325,
                     " steht nicht genügend freier Speicher zur Verfügung, um die Kompression "
                     "durchzuführen."),
            MessageService::Icon::Critical);
        return false;
    }
    return true;
}

// Every file's compacted copy is written and checked before any file is
// written into, so that a file that cannot be copied (a damaged settings
// file) leaves the other as it was. The copies are written into the files
// through the engine, never renamed over them: another program that holds
// a file open keeps writing into the same file and loses nothing. A
// compaction changes no content, so a failure of the second write leaves
// the first file compacted and both whole.
bool CompactionRun::compactAll(const QList<Target> &targets, ErrPair &err)
{
    std::vector<std::unique_ptr<DbMaintenance::CompactionInPlace>> files;
    for (const Target &t : targets) {
        Services::events().processEvents();
        progress(t.before);
        // The command closes the program's own connections first; one left
        // open means a window still works on the file.
        if (DbMaintenance::isOpenInProcess(t.file)) {
            err.lngErrNo = DbError::GeneralFailure;
            err.strErrDescr = QStringLiteral("The database file is in use: ") + t.file;
            return false;
        }
        QFile::remove(t.tempFile); // a leftover of an earlier run; never the only copy
        files.push_back(std::make_unique<DbMaintenance::CompactionInPlace>(t.file, t.tempFile));
        if (!files.back()->prepare(err)) {
            m_failedFile = t.file;
            return false;
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        progress(targets.at(int(i)).after);
        Services::events().processEvents();
        if (!files.at(i)->write(err)) {
            m_failedFile = targets.at(int(i)).file;
            return false;
        }
    }
    return true;
}

void CompactionRun::handleFailure(const ErrPair &err)
{
    if (m_window) {
        m_window->unload();
        m_window = nullptr;
    }
    if (err.lngErrNo == DbMaintenance::DiskFull) {
        // The drive filled while the copy was written: that is what the
        // user hears, never that the file is damaged. The engine's words go
        // to the error log.
        const QString file = m_failedFile.isEmpty() ? g_strMainDBPath : m_failedFile;
        const DbMaintenance::SpaceInfo space =
            DbMaintenance::spaceOf(QFileInfo(file).absolutePath());
        const QString noSpace =
            text(310, 324, "Auf dem Laufwerk ") + space.root +
            text(311, 325,
                 " steht nicht genügend freier Speicher zur Verfügung, um die Kompression "
                 "durchzuführen.");
        logFailure(err);
        Services::messages().show(
            m_kind == RunKind::Repair
                ? GetString(1240, QStringLiteral("Die Datenbank konnte aufgrund folgenden "
                                                 "Fehlers nicht repariert, bzw. komprimiert "
                                                 "werden:")) +
                      QLatin1Char('\n') + GetString(9195, QStringLiteral("Datei:")) +
                      QLatin1Char(' ') + QDir::toNativeSeparators(file) + QLatin1Char('\n') +
                      noSpace
                : noSpace,
            MessageService::Icon::Critical);
        return;
    }
    if (err.lngErrNo == DbMaintenance::FileHeld) {
        // Another program kept the file for itself longer than the program
        // waits: nothing was written, and the user reads that in words.
        const QString file = m_failedFile.isEmpty() ? g_strMainDBPath : m_failedFile;
        logFailure(err);
        Services::messages().show(
            MessageService::join(
                {GetString(23400, QStringLiteral("Die Datenbank wurde nicht komprimiert: ein "
                                                 "anderes Programm (etwa ein zweites Tavlin) "
                                                 "hält sie fest; Tavlin hat %1 Sekunden darauf "
                                                 "gewartet. Die Datei ist unverändert."))
                     .arg(SqliteLayer::BusyWaitMs / 1000),
                 GetString(9195, QStringLiteral("Datei:")) + QLatin1Char(' ') +
                     QDir::toNativeSeparators(file),
                 GetString(23401, QStringLiteral("Beenden Sie das andere Programm und versuchen "
                                                 "Sie es dann erneut."))}),
            MessageService::Icon::Critical);
        return;
    }
    if (err.lngErrNo == DbError::GeneralFailure) {
        QString message;
        if (m_kind == RunKind::Repair) {
            // The user reads which file and what is wrong with it; the
            // engine's own text goes to the error log.
            QString reason = err.strErrDescr;
            if (!m_failedFile.isEmpty()) {
                reason = GetString(9195, QStringLiteral("Datei:")) + QLatin1Char(' ') +
                         QDir::toNativeSeparators(m_failedFile) + QLatin1Char('\n') +
                         DbDiagnosis::describe(DbDiagnosis::diagnose(m_failedFile));
                Krondel::logError(err.lngErrNo, err.strErrDescr,
                                  QStringLiteral("modGlobalFunction"), QStringLiteral("Sub"),
                                  QStringLiteral("CompressDataBase"));
            }
            message = GetString(1240, QStringLiteral("Die Datenbank konnte aufgrund folgenden "
                                                     "Fehlers nicht repariert, bzw. komprimiert "
                                                     "werden:")) +
                      QLatin1Char('\n') + reason;
        } else {
            message = MessageService::join(
                {text(319, 335,
                      "Entweder konnte der direkte Zugriff auf die Datenbank nicht erfolgen, "
                      "oder es verwendet noch ein weiterer Benutzer die Datenbank."),
                 text(320, 336,
                      "Stellen Sie sicher, das kein weiterer Benutzer die Datenbank geöffnet "
                      "hat, starten Sie Tavlin neu und versuchen Sie es erneut."),
                 QString(),
                 text(321, 337,
                      "Sollte es dann noch immer nicht gehen, so versuchen Sie es nach einem "
                      "Rechnerneustart sofort nach dem Start von Tavlin, bevor Sie Daten "
                      "eingeben oder ändern.")});
        }
        Services::messages().show(message, MessageService::Icon::Critical);
        return;
    }
    logFailure(err);
}

// The engine's or the system's words go to the error log, under the
// procedure the user started.
void CompactionRun::logFailure(const ErrPair &err) const
{
    Krondel::logError(err.lngErrNo, err.strErrDescr,
                      m_kind == RunKind::Repair ? QStringLiteral("modGlobalFunction")
                                                : QStringLiteral("frmTavlin"),
                      QStringLiteral("Sub"),
                      archive() ? QStringLiteral("CompressArchivDataBase")
                                : QStringLiteral("CompressDataBase"));
}

void CompactionRun::cleanUp(const QList<Target> &targets)
{
    // The copies are written into their files through the engine, so a
    // temporary file left here is never the only copy of a database.
    for (const Target &t : targets) {
        if (QFileInfo::exists(t.tempFile) && !QFile::remove(t.tempFile)) {
            Krondel::logError(DbError::GeneralFailure,
                              QStringLiteral("Cannot delete ") + t.tempFile,
                              m_kind == RunKind::Repair ? QStringLiteral("modGlobalFunction")
                                                        : QStringLiteral("frmTavlin"),
                              QStringLiteral("Sub"),
                              archive() ? QStringLiteral("CompressArchivDataBase")
                                        : QStringLiteral("CompressDataBase"));
        }
    }
    Services::events().processEvents();
    Services::events().wait(1000);
    if (m_kind == RunKind::Repair || !m_host)
        return;
    // The window always gets its connections back, whatever happened.
    ErrPair ignored;
    DBConnect(ignored);
    Services::events().processEvents();
    if (m_host->init)
        m_host->init();
    status(QString());
}

void CompactionRun::run(const QList<Target> &targets)
{
    // Only the two catalogue files are swapped together under a record.
    if (targets.size() == 2)
        DbCompaction::finishInterruptedSwap(targets.at(0).file, targets.at(1).file);
    ErrPair err;
    bool ok = checks(targets.first().file, err);
    if (ok && archive()) {
        Services::messages().show(
            MessageService::join(
                {GetString(327, QStringLiteral("Die Kompression der DVD-Archiv Datenbank kann "
                                               "je nach Größe der Datei einige Zeit dauern.")),
                 QString(),
                 GetString(328, QStringLiteral("Die Anwendug und auch die Fortschrittsanzeige "
                                               "kann in dieser Zeit \"einfrieren\"!")),
                 GetString(329, QStringLiteral("Versuchen Sie nicht, die Anwendung zu beenden, "
                                               "und warten Sie ab, bis die Kompression "
                                               "abgeschlossen ist."))}),
            MessageService::Icon::Information);
    }
    if (ok) {
        // Every run starts with the window as designed, not with what the
        // last finished run left in it.
        if (frmAnimationKompression *old = frmAnimationKompression::loadedInstance())
            old->unload();
        m_window = frmAnimationKompression::instance(m_host ? m_host->window : nullptr);
        m_window->show();
        if (archive()) {
            cell(1, 0, GetString(330, QStringLiteral("DVD-Archiv")));
            m_window->setDetailRows(2);
        }
        Services::events().processEvents();
        if (archive()) {
            progress(20);
            status(GetString(331, QStringLiteral("DVD-Archiv Datenbank wird komprimiert")));
            label(GetString(332, QStringLiteral("DVD-Archiv Datenbank wird komprimiert ...")));
        } else {
            progress(5);
            status(GetString(313, QStringLiteral("Datenbank wird optimiert")));
            label(GetString(314, QStringLiteral("Datenbank wird optimiert ...")));
            progress(20);
            status(GetString(315, QStringLiteral("Datenbank wird komprimiert")));
            label(GetString(316, QStringLiteral("Datenbank wird komprimiert ...")));
        }
        if (m_host) {
            if (m_host->closeConnections)
                m_host->closeConnections();
            Services::events().processEvents();
            Services::events().wait(1000);
            Services::events().processEvents();
        }
        for (const Target &t : targets)
            cell(t.row, 1, DbMaintenance::sizeText(t.file));
        ok = compactAll(targets, err);
        if (ok) {
            progress(100);
            label(text(317, 333, "Datenbankkompression erfolgreich abgeschlossen."));
            for (const Target &t : targets)
                cell(t.row, 2, DbMaintenance::sizeText(t.file));
            if (m_window) {
                m_window->cmdComplete->setEnabled(true);
                m_window->ctlZintra->setTimerEnabled(false);
            }
            SystemBeep();
            Services::messages().show(
                archive() ? GetString(334, QStringLiteral("Die DVD-Archiv Datenbank wurde "
                                                          "erfolgreich komprimiert."))
                          : GetString(318, QStringLiteral("Die Datenbank wurde erfolgreich "
                                                          "komprimiert.")),
                MessageService::Icon::Information);
        }
    }
    if (!ok && err.lngErrNo != 0)
        handleFailure(err);
    cleanUp(targets);
}

QList<Target> catalogueTargets(const QString &mainFile, const QString &userFile)
{
    return {{mainFile, beside(mainFile, QStringLiteral("TavlinTemp.db")), 1, 40, 85},
            {userFile, beside(userFile, QStringLiteral("UserSettingsTemp.db")), 2, 80, 95}};
}

QString userSettingsFile()
{
    return QDir(g_strDBFolder).filePath(QStringLiteral("UserSettings.db"));
}

} // namespace

void CompressDataBase()
{
    DbCompaction::compressCatalogueFiles(g_strMainDBPath, userSettingsFile());
}

namespace DbCompaction {

void compressCatalogueFiles(const QString &mainFile, const QString &userFile)
{
    CompactionRun(RunKind::Repair, nullptr).run(catalogueTargets(mainFile, userFile));
}

bool finishInterruptedSwap(const QString &mainFile, const QString &userFile)
{
    SwapRecord record;
    record.folder = mainFile.isEmpty() ? QString() : QFileInfo(mainFile).absolutePath();
    if (record.folder.isEmpty() || !QFileInfo::exists(record.path()))
        return true;
    QString why;
    if (!record.read(why)) {
        // Kept aside for whoever wants to look at it; the clean-up goes on.
        logSwapProblem(why + QStringLiteral(": ") + record.path());
        const QString aside = putRecordAside(record);
        tellRecordNotFollowed(GetString(23165, QStringLiteral("Die Aufzeichnung einer "
                                                              "unterbrochenen Kompression ist "
                                                              "beschädigt und wurde nicht "
                                                              "ausgeführt.")),
                              record, aside, {});
        return !aside.isEmpty();
    }
    if (!recordIsFor(record, mainFile, userFile)) {
        // Nothing it names is touched, wherever it lies.
        QStringList named;
        for (const SwapEntry &e : std::as_const(record.entries))
            named << e.file << e.temp << e.original;
        named.removeAll(QString());
        named.removeDuplicates();
        logSwapProblem(QStringLiteral("Compaction record not for this catalogue: ") +
                       record.path());
        const QString aside = putRecordAside(record);
        tellRecordNotFollowed(GetString(23160, QStringLiteral("Die Aufzeichnung einer "
                                                              "unterbrochenen Kompression nennt "
                                                              "Dateien, die nicht zu dieser "
                                                              "Datenbank gehören (etwa weil der "
                                                              "Ordner kopiert wurde). Sie wurde "
                                                              "nicht ausgeführt; keine Datei "
                                                              "wurde verändert.")),
                              record, aside, named, copiedOriginals(record, mainFile, userFile));
        return !aside.isEmpty();
    }
    finishSwap(record);
    return true;
}

void recoverAtStart(const QString &mainFile, const QString &userFile)
{
    if (mainFile.isEmpty())
        return;
    const QString folder = QFileInfo(mainFile).absolutePath();
    if (!finishInterruptedSwap(mainFile, userFile) ||
        QFileInfo::exists(QDir(folder).filePath(SwapRecordName)))
        return; // its files are still needed to complete or undo the swap
    const QStringList keep = {QFileInfo(mainFile).absoluteFilePath(),
                              QFileInfo(userFile).absoluteFilePath()};
    const auto removeOurs = [&keep](const QString &path) {
        const QFileInfo info(path);
        if (info.isFile() && !info.isSymLink() && !keep.contains(info.absoluteFilePath()))
            QFile::remove(path);
    };
    for (const Target &t : catalogueTargets(mainFile, userFile)) {
        if (t.file.isEmpty())
            continue;
        // No record: the files were never touched, and a copy is only a copy.
        removeOurs(t.tempFile);
        removeOurs(t.tempFile + QStringLiteral("-journal"));
        // Spare names that were reserved by an empty file; a file with
        // content under such a name is not the compaction's and stays.
        const QDir dir = QFileInfo(t.file).absoluteDir();
        const QRegularExpression spare = spareNamePattern(t.file);
        for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (info.size() == 0 && spare.match(info.fileName()).hasMatch())
                removeOurs(info.absoluteFilePath());
        }
    }
}

void installRepairHandler()
{
    DbConnect::setRepairHandler([](const QString &mainFile, const QString &userFile) {
        compressCatalogueFiles(mainFile, userFile);
    });
}

void compressCatalogueCommand(const MainWindowHost &host)
{
    CompactionRun(RunKind::Catalogue, &host)
        .run(catalogueTargets(g_strMainDBPath, userSettingsFile()));
}

void compressArchiveCommand(const MainWindowHost &host)
{
    const QString file = DbUser::values().dvdArchivDBPath;
    if (file.isEmpty())
        return; // the command is offered only while an archive file is set
    CompactionRun(RunKind::Archive, &host)
        .run({{file, beside(file, QStringLiteral("DVD-ArchivTemp.db")), 1, 60, 80}});
}

} // namespace DbCompaction
