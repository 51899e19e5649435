#include "media/autoaddingrun.h"

#include "common/general.h"
#include "common/systembeep.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/writegroup.h"
#include "errlog/krondel.h"
#include "media/audioanalyser.h"
#include "media/autoadding.h"
#include "media/directorywalker.h"
#include "media/frmanimationautoadding.h"
#include "media/mediainfosource.h"
#include "media/paintlimiter.h"
#include "media/unreadfiles.h"
#include "media/videoanalyser.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "platform/stoppoint.h"
#include "settings/user.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QUrl>

#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace AutoAddingRun {

namespace {

std::function<void(frmAnimationAutoAdding *)> &summaryWait()
{
    static std::function<void(frmAnimationAutoAdding *)> wait;
    return wait;
}

std::function<void(frmAnimationAutoAdding *)> &addingHook()
{
    static std::function<void(frmAnimationAutoAdding *)> hook;
    return hook;
}

int &commitInterval()
{
    static int ms = 1000;
    return ms;
}

// The windows are painted at most this often.
constexpr int PaintIntervalMs = 50;
// How often window events run while a commit waits for the disk (ms).
constexpr int CommitTurnMs = 10;
// The files the helper is asked for at once, this one included: with one
// ahead, every file that takes the helper longer than the program takes
// to store the one before (a frame walk, a cold read) holds the run; a few
// even it out.
constexpr int ReadAheadFiles = 4;

using Icon = MessageService::Icon;

QString fileNameOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

void showStatus(const AutoAddHost &host, const QString &text)
{
    if (host.setStatus)
        host.setStatus(text);
}

// Whether this process may write the catalogue's file and make files
// beside it (its journal).
bool catalogueWritable()
{
    QString file = QSqlDatabase::database(g_conMainDB, false).databaseName();
    if (file.startsWith(QLatin1String("file:")))
        file = QUrl(file).toLocalFile();
    if (file.isEmpty())
        return true;
    const QFileInfo info(file);
    return ::euidaccess(QFile::encodeName(info.absolutePath()).constData(), W_OK) == 0 &&
           (!info.exists() || ::euidaccess(QFile::encodeName(file).constData(), W_OK) == 0);
}

// What a refusal of the catalogue means to the user; the engine says it in
// its own words (English, as SQLite and the driver write them).
QString refusalReason(const QString &engineSaid)
{
    // The write layer gives a disk's refusal in words already.
    if (WriteScope::isDiskFailureText(engineSaid))
        return engineSaid;
    const auto said = [&engineSaid](const char *words) {
        return engineSaid.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // A journal that cannot be made beside the file is an I/O error to the
    // engine.
    if (said("readonly database") || said("unable to open database") ||
        (said("disk I/O error") && !catalogueWritable()))
        return WriteScope::diskFailureText(WriteScope::DiskFailure::ReadOnly);
    if (said("is locked") || said("database is busy"))
        return GetString(61073, QStringLiteral("Der Katalog wird gerade von einem anderen "
                                               "Programm benutzt."));
    if (said("disk is full") || said("database or disk is full"))
        return WriteScope::diskFailureText(WriteScope::DiskFailure::Full);
    if (said("disk I/O error"))
        return WriteScope::diskFailureText(WriteScope::DiskFailure::Faulty);
    return GetString(61076, QStringLiteral("Der genaue Grund steht im Fehlerprotokoll."));
}

} // namespace

void setSummaryWait(std::function<void(frmAnimationAutoAdding *)> wait)
{
    summaryWait() = std::move(wait);
}

void setAddingWindowHook(std::function<void(frmAnimationAutoAdding *)> hook)
{
    addingHook() = std::move(hook);
}

void setCommitInterval(int ms)
{
    commitInterval() = ms;
}

QString errorListFolder()
{
    return UnreadFiles::folder();
}

AutoAddSummary CreateNewAutoAddEntry(const AutoAddHost &host)
{
    AutoAddSummary summary;
    const bool audio = host.kategorieIndex == 3;
    AutoAddTarget *view = host.view;
    bool abortRequested = false; // the run's own flag, cleared as every run starts
    QPointer<frmAnimationAutoAdding> window;
    QString startFolder;
    bool scanCancelled = false;
    const QString von = GetString(61012, QStringLiteral(" von "));

    const QString logSuffix =
        Krondel::errorPlace(QStringLiteral("frmTavlin"), QStringLiteral("Sub"),
                            QStringLiteral("CreateNewAutoAddEntry"));
    UnreadFiles unread(UnreadFiles::Texts{
        audio ? GetString(61013, QStringLiteral("Es ist ein Fehler beim Ausführen von AutoAdding "
                                                "bei folgender Datei aufgetreten:"))
              : GetString(61015, QStringLiteral("Es ist ein Fehler beim Ausführen von AutoAdding "
                                                "bei folgender Datei aufgetreten:")),
        audio ? GetString(61014, QStringLiteral("Soll versucht werden, die verbleibenden Dateien "
                                                "einzulesen (fehlerhafte Dateien werden "
                                                "übersprungen)?"))
              : GetString(61016, QStringLiteral("Soll versucht werden, die verbleibenden Dateien "
                                                "einzulesen (fehlerhafte Dateien werden "
                                                "übersprungen)?")),
        audio ? GetString(61017, QStringLiteral("Folgende Audio-Dateien konnten nicht durch "
                                                "AutoAdding eingelesen werden:"))
              : GetString(61018, QStringLiteral("Folgende Video-Dateien konnten nicht durch "
                                                "AutoAdding eingelesen werden:")),
        (audio ? GetString(61019, QStringLiteral("Es traten bei mehr als 100 Dateien Fehler beim "
                                                 "Einlesen auf!"))
               : GetString(61021, QStringLiteral("Es traten bei mehr als 100 Dateien Fehler beim "
                                                 "Einlesen auf!"))) +
            QLatin1Char('\n') +
            (audio ? GetString(61020, QStringLiteral("AutoAdding wird daher abgebrochen."))
                   : GetString(61022, QStringLiteral("AutoAdding wird daher abgebrochen.")))});

    try {
        showStatus(host, GetString(61010, QStringLiteral("AutoAdding aktiv")));
        if (!view || (host.kategorieIndex != 2 && host.kategorieIndex != 3))
            throw std::invalid_argument("category");
        startFolder = General().BrowseForFolder(
            host.owner, GetString(61011, QStringLiteral("Bitte Startordner für AutoAdding wählen")),
            QString(),
            audio ? AppFolders::FileKind::AutoAddingMusic : AppFolders::FileKind::AutoAddingVideos);
        if (!startFolder.isEmpty()) {
            const QStringList types =
                audio ? AudioAnalyser().SupportedTypes() : VideoAnalyser().SupportedTypes();
            QStringList files;
            QList<UpdateFile> updates;
            ScanProblems problems;
            {
                AutoAdding scan;
                ErrPair scanErr;
                scan.AddFiles(startFolder,
                              audio ? QStringLiteral("tblAudioMain")
                                    : QStringLiteral("tblVideoMain"),
                              types, files, updates, scanCancelled, scanErr);
                problems = scan.problems();
            }
            if (!scanCancelled && !problems.catalogueHeld.isEmpty()) {
                // Told once, before any file is read: the files found after
                // the first refused look would each wait as long.
                Services::messages().show(
                    GetString(61078, QStringLiteral("AutoAdding wurde beendet, bevor die "
                                                    "gefundenen Dateien mit dem Katalog "
                                                    "verglichen werden konnten; es wurde keine "
                                                    "Datei eingelesen.")) +
                        QLatin1Char(' ') + DbError::reasonForUser(problems.catalogueHeld) +
                        QLatin1Char('\n') +
                        GetString(61079, QStringLiteral("Nicht verglichene Dateien: %1"))
                            .arg(problems.notCompared),
                    Icon::Warning);
            } else if (!scanCancelled) {
                summary.ran = true;
                const quint8 setting = g_objUser ? g_objUser->AutoImportSetting() : 0;
                // Files whose names the program cannot carry are not read;
                // each is listed with the reason, so that the list and the
                // files found add up.
                for (const QString &name : std::as_const(problems.namesNotCarried))
                    unread.listFile(name, DirectoryWalker::nameNotCarriedReason());
                // Files the catalogue could not be asked about are neither
                // added nor refreshed; they and the folders not opened head
                // the list.
                if (!problems.uncheckedFiles.isEmpty()) {
                    unread.listLines({GetString(61028, QStringLiteral("Dateien, die nicht mit dem "
                                                                      "Katalog verglichen werden "
                                                                      "konnten:"))});
                    unread.listFiles(problems.uncheckedFiles);
                }
                if (!problems.unopenedFolders.isEmpty()) {
                    unread.listLines({GetString(61027, QStringLiteral("Ordner, die nicht geöffnet "
                                                                      "werden konnten:"))});
                    unread.listLines(problems.unopenedFolders);
                }

                window = new frmAnimationAutoAdding(host.owner);
                QObject::connect(window, &frmAnimationAutoAdding::AbortAutoAdding, window,
                                 [&abortRequested](bool &blnAbort) { abortRequested = blnAbort; });
                window->show();
                window->setCurrentModule(audio ? QStringLiteral("Audio") : QStringLiteral("Video"));
                window->EnableAll(true);
                const int n = int(files.size());
                window->prgFortschritt->setMaximum(n == 0 ? 1 : n);
                window->prgFortschritt->setValue(0);
                window->lblFortschritt->setText(QStringLiteral("0") + von + QString::number(n));
                if (addingHook())
                    addingHook()(window);

                if (host.treeEnabled)
                    host.treeEnabled(false);
                if (host.tabsEnabled)
                    host.tabsEnabled(false);
                view->setEnableGrid(false);
                Services::events().processEvents();
                view->setDoNotRestoreSort(true);

                // The user's pending edit is stored on its own first: made
                // inside the first file's savepoint, a failing file would
                // roll it back with its own entry. A pending edit that cannot
                // be stored (the view has said why) keeps the run from
                // starting.
                bool stop = !view->SaveChanges(nullptr);
                // The files whose reading began, new and to refresh: the
                // rest were not tried when a refusal ended the run.
                qsizetype triedNew = 0;
                qsizetype triedUpdates = 0;
                PaintLimiter painting(PaintIntervalMs);
                // The window answers while the helper reads a long file.
                const MediaInfoHelper::PumpWhileWaiting pumpWhileReading(
                    [&painting] { painting.pump(); });
                // Files stored with a length reckoned from part of them.
                QStringList estimated;
                const auto noteEstimate = [&](const QString &path) {
                    if (audio && udtAudioHeaderAndTag.blnDurationEstimated)
                        estimated << path;
                };
                // The entries kept in the open group. Every commit of the
                // group, the run's own and the one the group makes by itself
                // when its changes outgrow the page cache, reports here: an
                // entry counts as added or refreshed once a commit took it,
                // and a refused commit names the entries it lost.
                struct GroupEntry
                {
                    QString path;
                    bool isNew = true;
                };
                QList<GroupEntry> group;
                QStringList notStored;
                bool commitRefused = false;
                // The catalogue refused an entry's writes (held by another
                // program, a full disk): a refusal like a refused commit,
                // which says nothing about the file. Its reason:
                QString storeRefusal;
                int commitsSeen = 0;
                GroupedWrites writes(QSqlDatabase::database(g_conMainDB, false),
                                     std::numeric_limits<int>::max());
                writes.setCommitHooks({}, [&](bool committed) {
                    ++commitsSeen;
                    for (const GroupEntry &e : std::as_const(group)) {
                        if (!committed)
                            notStored << e.path;
                        else if (e.isNew)
                            ++summary.added;
                        else
                            ++summary.updated;
                    }
                    group.clear();
                    if (!committed) {
                        commitRefused = true;
                        Krondel::logError(3001, writes.errorText() + logSuffix);
                    }
                });
                // The window keeps answering while a commit waits for the disk.
                writes.setCommitWait([&](const std::function<bool(int)> &back) {
                    const CommitTurns turns(window, back);
                    while (!back(CommitTurnMs))
                        painting.pump();
                });
                const auto hooksOff = qScopeGuard([&writes] {
                    writes.setCommitHooks({}, {});
                    writes.setCommitWait({});
                });
                QElapsedTimer sinceCommit;
                sinceCommit.start();
                const auto commitGroup = [&] {
                    const bool committed = writes.commit();
                    sinceCommit.restart();
                    return committed;
                };
                // One file: its entry made, filled and stored, or nothing of
                // it. False with stored false: the view could not store it,
                // which ends the run. A refused commit ends the run too, and
                // so does a catalogue that refuses the entry's writes, as it
                // makes the entry or as it stores it: its file is named as
                // not stored, never listed as unreadable.
                bool stored = true;
                // Why the last file was not read, or its entry not stored.
                QString failure;
                // The engine's reason; the places are the log's.
                const auto withoutPlaces = [](QString reason) {
                    while (Krondel::hasErrorPlace(reason))
                        reason = Krondel::withoutErrorPlace(reason);
                    return reason;
                };
                const auto readFile = [&](const QString &path, bool isNew) {
                    stored = true;
                    bool read = false;
                    bool done = false;
                    ErrPair err;
                    ErrPair saveErr;
                    const int commitsBefore = commitsSeen;
                    bool ran = false;
                    const bool kept = writes.entry([&] {
                        ran = true;
                        read = view->GetANDSetFileInfos(path, isNew, err);
                        if (read)
                            stored = view->SaveChanges(&saveErr);
                        done = read && stored;
                        if (done)
                            group.append({path, isNew});
                        return done;
                    });
                    if (!ran && !commitRefused) {
                        // The catalogue refused the group's transaction
                        // (another program held it past the wait): the file
                        // was not read, and no other file would be.
                        notStored << path;
                        storeRefusal = withoutPlaces(writes.errorText());
                        stop = true;
                        return false;
                    }
                    // The entry's savepoint could not be kept: nothing of it
                    // stays, and no commit took it.
                    if (done && !kept && commitsSeen == commitsBefore)
                        group.removeLast();
                    const ErrPair &refusal = read ? saveErr : err;
                    const bool refused = !done && DbError::isConnectionLoss(refusal.lngErrNo);
                    // An entry the view could not store because the engine
                    // dropped the whole group is lost with it.
                    if (refused || (read && !done && commitRefused && commitsSeen != commitsBefore))
                        notStored << path;
                    if (sinceCommit.elapsed() >= commitInterval())
                        commitGroup();
                    StopPoint::reach("autoadding.file");
                    if (read && !kept) {
                        stored = false;
                        view->UndoChanges();
                    }
                    if (refused) {
                        storeRefusal = withoutPlaces(refusal.strErrDescr);
                        stop = true;
                        return false;
                    }
                    if (!read) {
                        failure = err.strErrDescr;
                    } else if (!stored) {
                        const QString why = withoutPlaces(saveErr.strErrDescr);
                        failure = GetString(23001, QStringLiteral("Der Eintrag konnte nicht "
                                                                  "gespeichert werden.")) +
                                  (why.isEmpty() ? QString() : QLatin1Char(' ') + why);
                    } else {
                        failure.clear();
                    }
                    if (commitRefused)
                        stop = true;
                    return kept && !commitRefused;
                };
                for (int i = 0; i < n && !stop; ++i) {
                    painting.pump();
                    if (abortRequested) {
                        abortRequested = false;
                        stop = true;
                        break;
                    }
                    const QString &path = files.at(i);
                    ++triedNew;
                    if (window) {
                        window->prgFortschritt->setValue(i + 1);
                        window->lblFortschritt->setText(QString::number(i + 1) + von +
                                                        QString::number(n));
                        window->lblCurrentFile->setText(fileNameOf(path));
                    }
                    // The helper reads the next files while this one is stored.
                    if (audio)
                        AudioAnalyser::ReadAhead(files.mid(i, ReadAheadFiles));
                    if (readFile(path, true)) {
                        noteEstimate(path);
                        continue;
                    }
                    if (!stored || stop) {
                        // A file whose entry a refused commit or write took
                        // is not unreadable: the refusal message names it.
                        if (!stored && !commitRefused && storeRefusal.isEmpty())
                            unread.listFile(path, UnreadFiles::reasonText(failure, path));
                        stop = true;
                        break;
                    }
                    painting.release();
                    const auto holdPainting = qScopeGuard([&painting] { painting.hold(); });
                    // The question waits with nothing of the run uncommitted.
                    // The reason the read gave; an audio file the reading
                    // helper could not read says why.
                    const QString helperReason =
                        audio ? udtAudioHeaderAndTag.strReadFailure : QString();
                    if (!unread.readFailed(path, failure.isEmpty() ? helperReason : failure,
                                           commitGroup, helperReason)) {
                        stop = true;
                        break;
                    }
                }

                if (!stop && setting == 1) {
                    const int m = int(updates.size());
                    if (window) {
                        window->fraMain->setTitle(
                            GetString(61023, QStringLiteral("Aktualisieren von Datensatz:")));
                        window->prgFortschritt->setMaximum(m == 0 ? 1 : m);
                        window->prgFortschritt->setValue(0);
                        window->lblFortschritt->setText(QStringLiteral("0") + von +
                                                        QString::number(m));
                    }
                    for (int i = 0; i < m && !stop; ++i) {
                        painting.pump();
                        if (abortRequested) {
                            abortRequested = false;
                            stop = true;
                            break;
                        }
                        ++triedUpdates;
                        qint32 row = 0;
                        if (!view->GetRowFromID(row, updates.at(i).id))
                            continue;
                        view->SelSpezificRow(row);
                        if (window) {
                            window->prgFortschritt->setValue(i + 1);
                            window->lblFortschritt->setText(QString::number(i + 1) + von +
                                                            QString::number(m));
                            window->lblCurrentFile->setText(fileNameOf(updates.at(i).path));
                        }
                        if (readFile(updates.at(i).path, false)) {
                            noteEstimate(updates.at(i).path);
                        } else if (!commitRefused && storeRefusal.isEmpty()) {
                            unread.listFile(updates.at(i).path,
                                            UnreadFiles::reasonText(failure, updates.at(i).path));
                            if (!stored)
                                stop = true;
                        }
                    }
                }
                // What the run wrote is on disk before anything is asked.
                commitGroup();
                if (writes.unconfirmed())
                    WriteScope::tellUnconfirmed();
                if (commitRefused || !storeRefusal.isEmpty()) {
                    view->RequeryGrid();
                    painting.release();
                    // The engine's own words go to the log; the user reads
                    // what they mean.
                    const QString engineSaid = commitRefused ? writes.errorText() : storeRefusal;
                    if (!commitRefused)
                        Krondel::logError(3001, engineSaid + logSuffix);
                    const qsizetype notTried =
                        (n - triedNew) + (setting == 1 ? updates.size() - triedUpdates : 0);
                    Services::messages().show(
                        GetString(61070, QStringLiteral("Der Katalog hat das Speichern der "
                                                        "eingelesenen Einträge abgelehnt; "
                                                        "AutoAdding wurde beendet.")) +
                            QLatin1Char(' ') + refusalReason(engineSaid) + QLatin1Char('\n') +
                            GetString(61071, QStringLiteral("Nicht gespeicherte Einträge: ")) +
                            QString::number(notStored.size()) + QLatin1Char('\n') +
                            MessageService::list(notStored.size(),
                                                 [&notStored](qsizetype i) {
                                                     return QDir::toNativeSeparators(
                                                         notStored.at(i));
                                                 }) +
                            (notTried > 0
                                 ? QStringLiteral("\n\n") +
                                       GetString(61072,
                                                 QStringLiteral("Dateien, die nach dem Abbruch "
                                                                "nicht mehr eingelesen wurden: "
                                                                "%1"))
                                           .arg(notTried)
                                 : QString()),
                        Icon::Critical);
                }
                // Stored, and told apart from the files not read.
                if (!estimated.isEmpty()) {
                    unread.listLines({GetString(
                        61080, QStringLiteral("Dateien, deren Länge nur geschätzt ist (sie sind "
                                              "zu lang, um ihre Frames alle zu lesen):"))});
                    unread.listLines(estimated);
                }
                summary.failed = unread.files();
                view->GetMyEntryCounts();
                // The audio tree's automatic filters follow the new entries,
                // unless the run was stopped.
                if (!stop && audio && g_objUser && g_objUser->AutoFilterAudioAutoSync() &&
                    host.reInitAudioTree)
                    host.reInitAudioTree();
            }
        }
    } catch (const std::exception &e) {
        Services::messages().show(
            GetString(61026, QStringLiteral("Es ist ein Fehler beim Ausführen von AutoAdding "
                                            "aufgetreten!")),
            Icon::Critical);
        Krondel::logError(5, QString::fromLatin1(e.what()) +
                                 Krondel::errorPlace(QStringLiteral("frmTavlin"),
                                                     QStringLiteral("Sub"),
                                                     QStringLiteral("CreateNewAutoAddEntry")));
    }

    // Final display: only after a chosen folder and a scan that ran.
    if (!startFolder.isEmpty() && !scanCancelled && view) {
        // Selecting a row stores the entry the run left pending.
        view->SelSpezificRow(1);
        if (window) {
            window->cmdOK->setEnabled(true);
            window->cmdAbbrechen->setEnabled(false);
            window->flgDetails->item(1, 1)->setText(QString::number(summary.added));
            if (g_objUser && g_objUser->AutoImportSetting() == 1)
                window->flgDetails->item(1, 2)->setText(QString::number(summary.updated));
            window->ShowFinalStatus();
            SystemBeep();
            window->hide();
            window->setWindowModality(Qt::ApplicationModal);
            window->show();
            if (summaryWait()) {
                summaryWait()(window);
                if (window)
                    window->unload();
            } else {
                QEventLoop loop;
                QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
                QObject::connect(window->cmdOK, &QPushButton::clicked, &loop, &QEventLoop::quit);
                loop.exec();
            }
        }

        summary.errorList = unread.offer(logSuffix);
    }

    // Clean-up: always, whatever happened above.
    showStatus(host, QString());
    if (window)
        window->unload();
    if (host.treeEnabled)
        host.treeEnabled(true);
    if (host.tabsEnabled)
        host.tabsEnabled(true);
    if (view) {
        view->setEnableGrid(true);
        view->setDoNotRestoreSort(false);
        view->RestoreGridSort();
    }
    Services::events().processEvents();
    return summary;
}

} // namespace AutoAddingRun
