// The video view's playback and playlists, the copy to portable players
// and the folder of an entry's file.

#include "views/video/ctlvideo.h"

#include "app/windows/progresswindow.h"
#include "common/general.h"
#include "media/playerlayer.h"
#include "media/playlistwriter.h"
#include "platform/services.h"
#include "settings/user.h"
#include "views/gridmodel.h"
#include "views/video/videoportableplayers.h"
#include "views/viewhelpers.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStorageInfo>
#include <QUrl>

#include <algorithm>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

namespace {

const QString Module = QStringLiteral("ctlVideo");

using ViewHelpers::pump;
using ViewHelpers::sameText;

Answer message(const QString &text, Icon icon, Buttons buttons = Buttons::Ok)
{
    return Services::messages().show(text, icon, buttons);
}

// The object lives in a function-local static, so all instances of the view share one, and it is
// created empty on the first call. It is returned by reference because setPortablePlayers assigns
// through it. Until that has happened the pointer is null, so each user has to test it before
// calling into it.
std::shared_ptr<VideoPortablePlayers> &portablePlayers()
{
    static std::shared_ptr<VideoPortablePlayers> players;
    return players;
}

// True for the three disc drive types. PlayCurrentEntry uses it to decide whether the stored path
// must first be moved onto the configured drive and the inserted disc's label checked.
bool isDriveSource(const QString &source)
{
    return sameText(source, g_strDeviceTypCDROM) || sameText(source, g_strDeviceTypDVDROM) ||
           sameText(source, g_strDeviceTypCDDVDROM);
}

// Media played with the disc player settings.
bool isPlayedAsDisc(const QString &medium)
{
    // A medium outside this list, an empty one included, counts as an ordinary video file and gets
    // the other set of player settings in PlayCurrentEntry.
    for (const char *m : {"DVD", "Video-CD", "Super Video-CD", "Blu-ray Disc", "HD DVD", "WMV HD"})
        if (sameText(medium, QString::fromLatin1(m)))
            return true;
    return false;
}

// Hard disk or network drive. Copying to a player and opening an entry's folder are limited to
// these two, since both work on the stored path as it stands, without moving it onto a drive.
bool isLocalSource(const QString &source)
{
    return sameText(source, g_strDeviceTypFestplatte) ||
           sameText(source, g_strDeviceTypNetzlaufwerk);
}

// The stored path of a disc's file, moved onto the drive configured now:
// the part after the disc's mount folder (named by its label) or after the
// old drive's root follows the drive's root.
QString onDrive(const QString &stored, const QString &drive, const QString &label)
{
    // A disc entry without a file path stands for the whole disc, so the drive itself becomes the
    // target.
    if (stored.isEmpty())
        return drive;
    // A path already on the configured drive, or one that still exists elsewhere, needs no moving.
    // The first test is a plain prefix comparison of the text and does not ask whether the file is
    // there.
    if (stored.startsWith(drive) || QFileInfo::exists(stored))
        return stored;
    const QStringList parts = stored.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The value -1 means that no folder named like the label was found, which the branch further
    // down depends on.
    qsizetype cut = -1;
    // The loop runs on after a hit, so the last folder matching the label wins. With stored
    // "/media/disk/FILM1/VIDEO_TS/a.ifo", label "FILM1" and drive "/mnt/dvd", the hit at index 2
    // sets cut to 3, the rest is "VIDEO_TS/a.ifo" and the result "/mnt/dvd/VIDEO_TS/a.ifo". With
    // an empty label the loop never starts.
    for (qsizetype i = 0; !label.isEmpty() && i < parts.size(); ++i)
        if (sameText(parts.at(i), label))
            cut = i + 1;
    QString rest;
    if (cut >= 0) {
        // If the label is the last part of the path, cut equals the number of parts and the rest
        // is empty, which ends in the bare drive below.
        rest = parts.mid(cut).join(QLatin1Char('/'));
    } else {
        // Without a label match the old root is cut off by its length. If no root is recognised,
        // the whole path is kept below the new drive.
        const QString oldRoot = DriveRootOfPath(stored);
        rest = oldRoot.isEmpty() ? parts.join(QLatin1Char('/')) : stored.mid(oldRoot.size());
    }
    // QDir::filePath returns an absolute name unchanged, so a slash left at the front would make
    // it ignore the new drive.
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return rest.isEmpty() ? drive : QDir(drive).filePath(rest);
}

} // namespace

// Replaces the shared object for every instance of the view. Passing null switches the feature
// off: configuring and copying then do nothing and the menu gets no players. A menu already built
// is not refreshed here; LoadPortablePlayerMenueList has to run again for that.
void ctlVideo::setPortablePlayers(std::shared_ptr<VideoPortablePlayers> players)
{
    portablePlayers() = std::move(players);
}

void ctlVideo::configurePortablePlayers()
{
    if (portablePlayers())
        portablePlayers()->configure();
}

// ------------------------------------------------------------------ runs over rows

QList<qint32> ctlVideo::selectedRowsInOrder() const
{
    // The ids come in the order of the selection, which need not be that of the grid, so each is
    // looked up in the model and the row numbers are sorted at the end. An id the model does not
    // hold is dropped without notice.
    const QStringList ids = selectedIDs();
    QList<qint32> rows;
    for (const QString &id : ids) {
        for (int r = 0; r < m_model->rowCount(); ++r) {
            if (m_model->id(r) == id) {
                // Row numbers are counted from 1 here, while the model counts from 0. Ids found at
                // model rows 4 and 0 give 5 and 1, and after sorting 1 and 5.
                rows << r + 1;
                break;
            }
        }
    }
    // Playlist entries and copied files follow this order, so they appear as the grid shows them.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ------------------------------------------------------------------ playback

void ctlVideo::PlayCurrentEntry()
{
    // A DVD entry may lack a path, because it can be played from the drive as a whole. Any other
    // entry without one ends here.
    if (m_rec.Dateipfad.isEmpty() && !mblnIsDVD) {
        message(GetString(1200, QStringLiteral("Der ausgewählte Datensatz enthält keinen Pfad zu "
                                               "einer Datei.")),
                Icon::Information);
        return;
    }
    QString target = m_rec.Dateipfad;
    const QString source = markedValue(VideoLookup::Quelle);
    // For disc drives the order matters: the drive setting is checked first, then the drive is
    // determined, its label read, and only then the stored path is moved onto it. The comparison
    // of labels comes last, as it needs a readable disc.
    if (isDriveSource(source)) {
        const QString discName = m_rec.MediumName.isEmpty() ? m_rec.Filmtitel : m_rec.MediumName;
        // The error details are not used here; the return value alone decides whether playback
        // goes on.
        ErrPair ignored;
        if (!CheckDVDROMSetting(ignored))
            return;
        const QString drive = GetDriveCharFromDeviceTyp(source);
        const QString readLabel = readVolumeLabel(drive);
        // The test is for a null string, not an empty one: null is handled as no readable disc in
        // the drive, while an empty label passes and is compared with the stored name below.
        if (readLabel.isNull()) {
            message(GetString(1201, QStringLiteral("Bitte legen Sie die CD/DVD \"")) + discName +
                        GetString(1202, QStringLiteral("\" in das Laufwerk \"")) + drive +
                        GetString(1203, QStringLiteral("\" und versuchen Sie es erneut.")),
                    Icon::Information);
            return;
        }
        // The entry's medium name doubles as the disc's label, so it serves to find the mount
        // folder inside the stored path.
        target = onDrive(m_rec.Dateipfad, drive, m_rec.MediumName);
        // The question is asked only if the labels differ, thanks to the short-circuit. A
        // differing label is no proof of a wrong disc, so OK plays what is in the drive and any
        // other answer ends the call.
        if (!sameText(readLabel, m_rec.MediumName) &&
            message(GetString(1180, QStringLiteral("Bitte legen Sie die CD/DVD \"")) + discName +
                        GetString(1181, QStringLiteral("\" in das Laufwerk \"")) + drive +
                        QStringLiteral("\"\n") +
                        GetString(1182, QStringLiteral("Sollte diese bereits eingelegt sein, so "
                                                       "drücken Sie OK.")) +
                        QStringLiteral("\n\n") +
                        GetString(1183, QStringLiteral("Anderenfalls wählen Sie Abbrechen und "
                                                       "versuchen es nach dem Einlegen der "
                                                       "richtigen CD/DVD erneut.")),
                    Icon::None, Buttons::OkCancel) != Answer::Ok)
            return;
    }
    // For a DVD in a DVD or CD/DVD drive the target may be the drive or a folder, which isFile()
    // refuses. This flag lets such a target through the file test that follows.
    const bool discFromDrive = mblnIsDVD && (sameText(source, g_strDeviceTypDVDROM) ||
                                             sameText(source, g_strDeviceTypCDDVDROM));
    // From here on the target is either an existing file or a DVD to be played from its drive. The
    // source only selects the explanation shown.
    if (!QFileInfo(target).isFile() && !discFromDrive) {
        if (sameText(source, g_strDeviceTypFestplatte))
            message(GetString(1194, QStringLiteral("Die angegebende Datei konnte nicht gefunden "
                                                   "werden.")) +
                        QLatin1Char('\n') +
                        GetString(1195, QStringLiteral("Um verweiste Einträge zu entfernen, gehen "
                                                       "Sie auf das Menü Extras - Datenbank "
                                                       "aufräumen - Verweiste Einträge finden!")),
                    Icon::Critical);
        else if (sameText(source, g_strDeviceTypNetzlaufwerk))
            message(GetString(1196, QStringLiteral("Die Datei kommt von einem Netzlaufwerk.")) +
                        QLatin1Char('\n') +
                        GetString(1197, QStringLiteral("Möglicherweise ist Ihr Computer nicht mit "
                                                       "dem relevanten Rechner verbunden.")),
                    Icon::Critical);
        else if (sameText(source, g_strDeviceTypSonstige))
            message(GetString(1198, QStringLiteral("Die Datei kommt von einem nicht "
                                                   "identifizierten Laufwerk (MO-Drive, "
                                                   "Zip-Drive, etc.).")) +
                        QLatin1Char('\n') +
                        GetString(1199, QStringLiteral("Möglicherweise ist der relevante "
                                                       "Datenträger nicht verfügbar.")),
                    Icon::Critical);
        return;
    }
    const QString medium = markedValue(VideoLookup::Medium);
    // From here the medium, not the source, picks between the two sets of settings: a film with
    // the medium "DVD" uses the disc settings even if its file lies on a hard disk.
    const bool disc = isPlayedAsDisc(medium);
    const User *u = g_objUser.get();
    if (!u)
        return;
    // The branches are tried in this order, so the default program wins if several settings are
    // on. If none of the three is on, the call ends without playing anything.
    if (disc ? u->UseDefault4VideoCD() : u->UseDefault4Video()) {
        if (!PlayerLayer::openWithDefault(target)) {
            if (disc)
                message(
                    GetString(1184, QStringLiteral("Es ist kein Standardplayer mit dem Medium ")) +
                        medium + GetString(1185, QStringLiteral(" verknüpft.")) +
                        QLatin1Char('\n') +
                        GetString(1186, QStringLiteral("Die CD/DVD kann daher nicht abgespielt "
                                                       "werden.")),
                    Icon::Information);
            else
                message(
                    GetString(1189, QStringLiteral("Es ist kein Standardplayer mit dem Medium ")) +
                        medium + GetString(1190, QStringLiteral(" verknüpft.")) +
                        QLatin1Char('\n') +
                        GetString(1191, QStringLiteral("Die Datei kann daher nicht abgespielt "
                                                       "werden.")),
                    Icon::Information);
        }
    } else if (disc ? u->UseWinAmp4VideoCD() : u->UseWinAmp4Video()) {
        // The same command channel serves Pause and Stopp, so those two act on this player and not
        // on a program started by the other branches.
        PlayerLayer::player(PlayerLayer::Command::Play, target);
        pump();
    } else if (disc ? u->UseUserPlayer4VideoCD() : u->UseUserPlayer4Video()) {
        // An empty path, a path that is no file and a program that fails to start all fall through
        // to the same message below; only a successful start returns early.
        const QString program = disc ? u->UserPlayerPath4DVD() : u->UserPlayerPath4Video();
        // The program gets the path as one argument; no shell reads it.
        if (!program.isEmpty() && QFileInfo(program).isFile() &&
            PlayerLayer::startProgram(program, target))
            return;
        if (disc)
            message(GetString(1187, QStringLiteral("Sie haben für den benutzerdefinierten "
                                                   "DVD-Player einen ungültigen Player "
                                                   "angegeben.")) +
                        QLatin1Char('\n') +
                        GetString(1188, QStringLiteral("Gehen die in die Einstellungen auf die "
                                                       "Registerkarte \"Video\" und wählen Sie "
                                                       "dort einen gültigen DVD-Player aus.")),
                    Icon::Critical);
        else
            message(GetString(1192, QStringLiteral("Sie haben für den benutzerdefinierten "
                                                   "Multimediaplayer einen ungültigen Player "
                                                   "angegeben.")) +
                        QLatin1Char('\n') +
                        GetString(1193, QStringLiteral("Gehen die in die Einstellungen auf die "
                                                       "Registerkarte \"Video\" und wählen Sie "
                                                       "dort einen gültigen Multimediaplayer "
                                                       "aus.")),
                    Icon::Critical);
    }
}

// Neither the record nor the player settings are consulted: the command goes to the player layer
// whichever way the entry was started.
void ctlVideo::Pause()
{
    PlayerLayer::player(PlayerLayer::Command::Pause);
    pump();
}

void ctlVideo::Stopp()
{
    PlayerLayer::player(PlayerLayer::Command::Stop);
    pump();
}

// A trailer is always handed to the system's default program; the player settings that
// PlayCurrentEntry follows have no say here.
void ctlVideo::mnuVideoPlayTrailer_Click()
{
    if (m_rec.Trailer.isEmpty() || !QFileInfo(m_rec.Trailer).isFile()) {
        message(GetString(1126, QStringLiteral("Der ausgewählte Datensatz enthält keinen Pfad zu "
                                               "einem Trailer, oder der vorhandene Trailer wurde "
                                               "gelöscht.")),
                Icon::Information);
        return;
    }
    if (!PlayerLayer::openWithDefault(m_rec.Trailer))
        message(GetString(1124, QStringLiteral("Es ist kein Standardplayer für das Format des "
                                               "Trailers vorhanden.")) +
                    QLatin1Char('\n') +
                    GetString(1125, QStringLiteral("Der Trailer kann daher nicht abgespielt "
                                                   "werden.")),
                Icon::Information);
}

// Asks for a target file, writes one path per selected row, then offers to open the list. With
// blnTrailer the trailers' paths are written instead of the films'. Failure to write, a stopped
// run and success end differently: an error message, silence, or the closing question.
void ctlVideo::CreatePlayList(bool blnTrailer)
{
    QString path;
    // The loop ends with a new file name or a confirmed overwrite. Declining the overwrite leads
    // back to the file dialog, and an empty path, meaning no file was chosen, leaves the whole
    // method.
    for (;;) {
        path = chooseFile(true, GetString(1249, QStringLiteral("Playlist speichern unter:")),
                          GetString(1250, QStringLiteral("Playlisten")) +
                              QStringLiteral(" (*.m3u)|*.m3u"));
        if (path.isEmpty())
            return;
        if (!QFileInfo::exists(path))
            break;
        if (message(GetString(1251, QStringLiteral("Die von Ihnen ausgewählte Datei besteht "
                                                   "schon.")) +
                        QLatin1Char('\n') +
                        GetString(1252, QStringLiteral("Wollen Sie sie überschreiben?")),
                    Icon::Question, Buttons::YesNo) == Answer::Yes)
            break;
    }
    // The rows are fixed once, before the run, so the count compared at the end belongs to the
    // same list that was worked through.
    const QList<qint32> rows = selectedRowsInOrder();
    PlaylistWriter writer(path);
    // The writer's failure is logged and shown.
    const auto writeFailed = [&writer] {
        // The writer is captured by reference, so its error text is read at the moment of the
        // call. The lambda must therefore be called after the failing step and while the writer
        // still exists.
        ErrPair err{75, writer.errorString()};
        Krondel::logError(err.lngErrNo,
                          Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Sub"),
                                             QStringLiteral("CreatePlayList")));
        message(GetString(56030, QStringLiteral("Die Playlist konnte nicht geschrieben werden:")) +
                    QLatin1Char('\n') + err.strErrDescr,
                Icon::Critical);
    };
    if (!writer.open()) {
        writeFailed();
        return;
    }
    // The two variables separate the ways a run can end early: written turns false on a write
    // error, handled stays below the number of rows if the user stopped it.
    bool written = true;
    qint32 handled = 0;
    // The callback gets only a running count and reads the fields from m_rec, so it relies on the
    // run making each row the current record first. Returning false ends the run.
    runOverRows(rows, GetString(1253, QStringLiteral("Hinzufügen")),
                GetString(1254, QStringLiteral(" von ")), mblnAbort, [&](qint32 count) {
                    handled = count;
                    const QString line = blnTrailer ? m_rec.Trailer : m_rec.Dateipfad;
                    // A row without a path adds no line but still counts as handled, so it does
                    // not make the run look stopped.
                    if (!line.isEmpty())
                        written = writer.addPath(line) && written;
                    pump();
                    return written;
                });
    // finish() stands on the left so that it is called even after a failed write; with the
    // operands swapped the short-circuit would skip it.
    written = writer.finish() && written;
    // Tested before the check for a stopped run, because a write error also ends the run early and
    // would otherwise pass in silence.
    if (!written) {
        writeFailed();
        return;
    }
    // A run the user stopped wrote only part of the rows: it is not
    // reported as created.
    if (handled < rows.size())
        return;
    if (message(GetString(1255, QStringLiteral("Die Playlist mit den selektierten ")) +
                    (blnTrailer ? GetString(1257, QStringLiteral("Trailern"))
                                : GetString(1256, QStringLiteral("Filmen"))) +
                    GetString(1258, QStringLiteral(" wurde erfolgreich erstellt.")) +
                    QLatin1Char('\n') +
                    GetString(1259, QStringLiteral("Wollen Sie die Playlist jetzt öffnen?")),
                Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    // The list stays on disk whether or not a program could open it.
    if (!PlayerLayer::openWithDefault(path))
        message(GetString(1260, QStringLiteral("Es ist kein Standardplayer mit der erstellten "
                                               "Playlist (*.m3u) verknüpft.")) +
                    QLatin1Char('\n') +
                    GetString(1261, QStringLiteral("Die Playlist kann daher nicht abgespielt "
                                                   "werden.")),
                Icon::Information);
}

// ------------------------------------------------------------------ portable players

void ctlVideo::LoadPortablePlayerMenueList()
{
    // The first element is the menu's fixed entry, shown while there are no players. It is never
    // removed, and value(0) gives null instead of failing if the list is empty.
    QAction *choose = mnuVideoFileFunctionsCopyToPlayerSelect.value(0);
    // Removes the players of the previous call, so that calling this again does not double them.
    // removeAction takes an item out of the menu at once, while deleteLater postpones its
    // destruction until the event loop runs, so an item whose own signal is still being handled is
    // not destroyed under it.
    while (mnuVideoFileFunctionsCopyToPlayerSelect.size() > 1) {
        QAction *item = mnuVideoFileFunctionsCopyToPlayerSelect.takeLast();
        mnuVideoFileFunctionsCopyToPlayer->removeAction(item);
        item->deleteLater();
    }
    const QList<VideoPortablePlayers::Player> players =
        portablePlayers() ? portablePlayers()->players() : QList<VideoPortablePlayers::Player>();
    // Must be fetched after the old items are gone, as index 1 could otherwise be one of them.
    // Inserting each player before this same action keeps their order: players A and B end up
    // between the menu's first and second action as A, B. If there is no second action, the null
    // pointer makes insertAction append.
    QAction *before = mnuVideoFileFunctionsCopyToPlayer->actions().value(1);
    for (const VideoPortablePlayers::Player &p : players) {
        auto *item = new QAction(p.name, mnuVideoFileFunctionsCopyToPlayer);
        // The lambda outlives the loop, so it holds its own copy of the id and not a reference to
        // p.
        const qint32 id = p.id;
        connect(item, &QAction::triggered, this, [this, id] { CopyFiles2Player(id); });
        mnuVideoFileFunctionsCopyToPlayer->insertAction(before, item);
        // The list is what the next call uses to find and remove these items.
        mnuVideoFileFunctionsCopyToPlayerSelect << item;
    }
    // A size of 1 means that only the fixed entry is left, so it is visible exactly when no player
    // was added.
    if (choose)
        choose->setVisible(mnuVideoFileFunctionsCopyToPlayerSelect.size() == 1);
}

// Copies the selected rows' files one by one and collects a report line for each row reached. A
// format the player does not support, a missing file or one already there is counted and the run
// goes on; a full player or a transfer error stops it. The summary is shown in each of these
// cases.
void ctlVideo::CopyFiles2Player(qint32 intPlayerID)
{
    VideoPortablePlayers *players = portablePlayers().get();
    if (!players)
        return;
    const QList<qint32> rows = selectedRowsInOrder();
    // Without a connection the run is skipped, and the summary then names 0 copied files.
    const bool connected = players->connect(intPlayerID);
    using Outcome = VideoPortablePlayers::Outcome;
    QStringList report;
    qint32 copied = 0;
    qint32 notCopied = 0;
    bool failed = false;
    QString failure;
    // Failed leaves the switch and gets the text after it, which also serves as the fallback the
    // function needs for any other value.
    const auto outcomeText = [](Outcome o) {
        switch (o) {
        case Outcome::Copied:
            return GetString(56020, QStringLiteral("übertragen"));
        case Outcome::Unsupported:
            return GetString(56021, QStringLiteral("Format vom Player nicht unterstützt"));
        case Outcome::Missing:
            return GetString(56022, QStringLiteral("Datei nicht vorhanden"));
        case Outcome::NoRoom:
            return GetString(56023, QStringLiteral("kein Speicherplatz mehr frei"));
        case Outcome::AlreadyThere:
            return GetString(56024, QStringLiteral("bereits auf dem Player"));
        case Outcome::Failed:
            break;
        }
        return GetString(56025, QStringLiteral("Fehler beim Übertragen"));
    };
    if (connected) {
        runOverRows(
            rows, GetString(1212, QStringLiteral("Übertragen")),
            GetString(1213, QStringLiteral(" von ")), mblnAbort, [&](qint32) {
                const QString name = m_rec.Filmtitel.isEmpty() ? m_rec.Dateipfad : m_rec.Filmtitel;
                // Entries on discs or other media, or without a path, are never offered to the
                // player. They count as not copied and the run continues.
                if (!isLocalSource(markedValue(VideoLookup::Quelle)) || m_rec.Dateipfad.isEmpty()) {
                    ++notCopied;
                    report << name + QStringLiteral(": ") +
                                  GetString(56026, QStringLiteral("nicht auf einer "
                                                                  "Festplatte oder einem "
                                                                  "Netzlaufwerk"));
                    return true;
                }
                qint32 index = -1;
                // The medium's number from the look-up list tells the player object which format
                // the file has. toInt gives 0 if the value is no number.
                const qint32 format =
                    GetSelection(ma2_strLookup[int(VideoLookup::Medium)], index, true).toInt();
                QString errorText;
                const Outcome o = players->copy(format, m_rec.Dateipfad, errorText);
                pump();
                // Added before the outcome is judged, so the row that stops the run is listed in
                // the report as well.
                report << name + QStringLiteral(": ") + outcomeText(o);
                // The return value decides whether the run goes on. With five rows whose first
                // three give Copied, AlreadyThere and NoRoom, copied is 1, notCopied is 1, the
                // report has three lines, and rows four and five are neither tried nor listed.
                switch (o) {
                case Outcome::Copied:
                    ++copied;
                    return true;
                case Outcome::NoRoom:
                    message(GetString(1214, QStringLiteral("Es ist kein weiterer "
                                                           "Speicherplatz auf dem "
                                                           "gewählten Player frei.")) +
                                QStringLiteral("\n\n") +
                                GetString(1215, QStringLiteral("Die Übertragung wird "
                                                               "abgebrochen.")),
                            Icon::Information);
                    return false;
                case Outcome::Failed:
                    failed = true;
                    // Only noted here; logging and showing the error wait until the run has ended.
                    failure = errorText;
                    return false;
                // Unsupported, Missing and AlreadyThere concern a single file only, so the next
                // row is still tried.
                default:
                    ++notCopied;
                    return true;
                }
            });
    }
    if (failed) {
        Krondel::logError(12345, Krondel::errorText(failure, Module, QStringLiteral("Sub"),
                                                    QStringLiteral("CopyFiles2Player")));
        message(GetString(1216, QStringLiteral("Es ist ein Fehler beim Übertragen der gewählten "
                                               "Dateien auf den Player aufgetreten.")) +
                    QStringLiteral("\n\n") + failure,
                Icon::Critical);
    }
    QString summary = GetString(1217, QStringLiteral("Es wurden insgesamt ")) +
                      QString::number(copied) +
                      GetString(1218, QStringLiteral(" Dateien auf den gewählten Player "
                                                     "übertragen."));
    // Counts just the rows that were passed over; the row on which the player was full or the
    // transfer failed appears in the report lines but not in this number.
    if (notCopied > 0)
        summary += QStringLiteral("\n\n") + QString::number(notCopied) +
                   GetString(1219, QStringLiteral(" Dateien konnten nicht übertragen werden, da "
                                                  "deren Format entweder nicht vom Player "
                                                  "unterstützt wurde, oder die Dateien nicht mehr "
                                                  "verfügbar waren."));
    if (!report.isEmpty())
        summary += QStringLiteral("\n\n") + report.join(QLatin1Char('\n'));
    message(summary, Icon::Information);
}

// The stored path is opened as it is, so the source must be a hard disk or network drive. For
// "/films/a/b.avi" the folder opened is "/films/a"; the file itself is not looked for first.
void ctlVideo::mnuVideoFileFunctionsNav2Folder_Click()
{
    if (!isLocalSource(markedValue(VideoLookup::Quelle)) || m_rec.Dateipfad.isEmpty()) {
        message(GetString(1122, QStringLiteral("Die gewählte Datei liegt nicht auf einer der "
                                               "lokalen Festplatten oder einem Netzlaufwerk.")) +
                    QStringLiteral("\n\n") +
                    GetString(1123, QStringLiteral("Die Navigation zu Ordnern auf CD-/ DVD-ROMs "
                                                   "oder sonstigen Laufwerken wird nicht "
                                                   "unterstützt!")),
                Icon::Information);
        return;
    }
    PlayerLayer::openOrTell(QUrl::fromLocalFile(QFileInfo(m_rec.Dateipfad).absolutePath()));
}
