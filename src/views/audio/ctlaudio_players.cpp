/*
 * Builds the menu that offers the configured players and copies the files of the selected rows to
 * the player picked there. A menu entry hands its player id to CopyFiles2Player, which loads that
 * player's settings once and then lets runOverSelectedRows call a lambda for the rows. The lambda
 * shares counters and two flags with the code behind the run: the counters feed the closing
 * summary, the flags tell whether the run ended early and whether an error replaces that summary.
 * To end the run from inside, the lambda sets the member mblnAbort, which is cleared once the run
 * is over.
 */
#include "views/audio/ctlaudio.h"

#include "app/windows/progresswindow.h"
#include "common/lookuplists.h"
#include "db/dbconnection.h"
#include "errlog/krondel.h"
#include "media/frmplayeruebersicht.h"
#include "media/playerwizzard.h"
#include "platform/services.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>

namespace {

void pumpEvents()
{
    Services::events().processEvents();
}

} // namespace

// Clearing first lets this be called again after the players have changed: the menu deletes the
// actions it owns, and their connections go with them.
void ctlAudio::LoadPortablePlayerMenueList()
{
    QMenu *menu = mnuAudioFileFunctionsCopyToPlayer;
    menu->clear();
    const QList<PlayerWizzard::PlayerEntry> players =
        PlayerWizzard().GetPlayerNameList(QStringLiteral("Audio"));
    // Without players a disabled entry stands in and gets no connection, so it can't start a copy.
    // The entry for configuring players is added in either case.
    if (players.isEmpty()) {
        QAction *none = menu->addAction(GetString(61090, QStringLiteral("Player wählen")));
        none->setObjectName(QStringLiteral("mnuAudioFileFunctionsCopyToPlayerSelect"));
        none->setEnabled(false);
    }
    for (const PlayerWizzard::PlayerEntry &p : players) {
        QAction *item = menu->addAction(p.name);
        item->setObjectName(QStringLiteral("mnuAudioFileFunctionsCopyToPlayerSelect"));
        item->setData(p.id);
        // The id is copied because the handler runs long after this loop, when the list that p
        // refers to no longer exists.
        const qint32 id = p.id;
        connect(item, &QAction::triggered, this, [this, id] { CopyFiles2Player(id); });
    }
    menu->addSeparator();
    QAction *configure = menu->addAction(GetString(61091, QStringLiteral("Player konfigurieren")));
    configure->setObjectName(QStringLiteral("mnuAudioFileFunctionsCopyToPlayerConfigure"));
    connect(configure, &QAction::triggered, this, [this] {
        // The dialog lives on the stack and is destroyed as soon as Init returns.
        frmPlayerÜbersicht dialog(window());
        dialog.Init(QStringLiteral("Audio"));
    });
}

void ctlAudio::CopyFiles2Player(qint32 intPlayerID)
{
    using Icon = MessageService::Icon;
    PlayerWizzard wizzard;
    wizzard.LoadSetting(intPlayerID);
    qint32 handled = 0;
    qint32 notCopied = 0;
    qint32 alreadyThere = 0;
    bool stopped = false; // the run ends after the row in hand
    bool failed = false;  // a copy failed: no summary
    ErrPair failure;
    runOverSelectedRows(
        GetString(61092, QStringLiteral("Übertragen")), GetString(61093, QStringLiteral(" von ")),
        [&] {
            // Once the run is to end, a further call for a row must change neither the counters
            // nor the failure kept for the log.
            if (stopped)
                return;
            const QString source = markedValue(ma2_strQuelle);
            const QString path = m_rec.Dateipfad;
            // Only a row whose source is a network drive or a hard disk, and which has a path, is
            // tried. Others count as not copied without a message of their own and turn up in that
            // number of the summary.
            const bool onDisk =
                source.compare(g_strDeviceTypNetzlaufwerk, Qt::CaseInsensitive) == 0 ||
                source.compare(g_strDeviceTypFestplatte, Qt::CaseInsensitive) == 0;
            if (!onDisk || path.isEmpty()) {
                ++handled;
                ++notCopied;
                return;
            }
            qint32 index = -1;
            bool numeric = false;
            const qint32 formatID = GetSelection(ma2_strMedium, index, true).toInt(&numeric);
            // toInt leaves numeric false for an empty text as well as for one that is no number.
            // The wizard needs the format id, so the run ends as failed and this row enters no
            // counter.
            if (!numeric) {
                failure.lngErrNo = 13;
                failure.strErrDescr = QStringLiteral("Type mismatch: the entry has no medium");
                failed = stopped = true;
                mblnAbort = true; // ends the run over the rows
                return;
            }
            ErrPair err;
            switch (wizzard.CopyFile2Player(formatID, path, markedValue(ma2_strAlbum), err)) {
            case CopyOutcome::Copied:
                ++handled;
                break;
            case CopyOutcome::Unsupported:
            case CopyOutcome::Missing:
                ++handled;
                ++notCopied;
                break;
            case CopyOutcome::AlreadyThere:
                ++handled;
                ++alreadyThere;
                break;
            // A full player ends the run but isn't marked as failed, so the summary still follows
            // and tells what was copied up to here. The row in hand is not counted.
            case CopyOutcome::NoRoom:
                Services::messages().show(
                    GetString(61094, QStringLiteral("Es ist kein weiterer Speicherplatz auf dem "
                                                    "gewählten Player frei.")) +
                        QStringLiteral("\n\n") +
                        GetString(61095, QStringLiteral("Die Übertragung wird abgebrochen.")),
                    Icon::Critical);
                stopped = true;
                mblnAbort = true;
                return;
            case CopyOutcome::PlayerNotFound:
                stopped = true;
                mblnAbort = true;
                return;
            case CopyOutcome::Failed:
                Services::messages().show(
                    GetString(61096, QStringLiteral("Es ist ein Fehler beim Übertragen der "
                                                    "gewählten Dateien auf den Player "
                                                    "aufgetreten.")),
                    Icon::Critical);
                // err belongs to this one call of the lambda; the copy in failure outlives it for
                // the log entry written after the run.
                failure = err;
                failed = stopped = true;
                mblnAbort = true;
                return;
            }
            // Lets the window repaint and take input between two copies.
            pumpEvents();
        });
    // Cleared ahead of the early return below, so that the flag doesn't stay set after a failed
    // run either.
    mblnAbort = false;
    if (failed) {
        Krondel::logError(failure.lngErrNo,
                          failure.strErrDescr +
                              Krondel::errorPlace(QStringLiteral("ctlAudio"), QStringLiteral("Sub"),
                                                  QStringLiteral("CopyFiles2Player")));
        return;
    }
    pumpEvents();
    // notCopied and alreadyThere are both parts of handled, so the copied files are what remains:
    // 10 handled, 2 not copied and 3 already there give 5.
    QString text =
        GetString(61097, QStringLiteral("Es wurden insgesamt ")) +
        QString::number(handled - notCopied - alreadyThere) +
        GetString(61098, QStringLiteral(" Dateien auf den gewählten Player übertragen."));
    if (notCopied > 0)
        text += QStringLiteral("\n\n") + QString::number(notCopied) +
                GetString(61099, QStringLiteral(" Dateien konnten nicht übertragen werden, da "
                                                "deren Format entweder nicht vom Player "
                                                "unterstützt wurde, oder die Dateien nicht mehr "
                                                "verfügbar waren."));
    if (alreadyThere > 0)
        text += QStringLiteral("\n\n") + QString::number(alreadyThere) +
                GetString(61100, QStringLiteral(" Dateien lagen bereits auf dem Player und wurden "
                                                "nicht ersetzt."));
    Services::messages().show(text, Icon::Information);
}
