// The portable-player list and configuration dialogs and the playback
// programs dialog, driven offscreen.

#include "common/commonfixture.h"

#include "common/general.h"
#include "media/frmeinstellungenplayer.h"
#include "media/frmplayerkonfiguration.h"
#include "media/frmplayeruebersicht.h"
#include "media/playerlayer.h"
#include "media/playerwizzard.h"
#include "settings/user.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Drives the player configuration dialog, the player list and the playback programs dialog by
// filling their widgets and clicking their buttons, then checks the stored rows, the recorded
// messages and the user settings. Static hooks stand in for the volumes, the folder and file
// choosers, the check for installed programs and the run of the configuration dialog opened from
// the list. Before each test init opens fresh databases, creates the global user and lays out a
// small tree of mounts; cleanup takes the hooks out again. The folder chooser answers with the
// shared nextFolder, so a test sets that before the click that asks for a folder.
class FakeVolumes : public VolumeService
{
public:
    // Hands out the list as it stands at the call, so a test may still change the volumes after
    // the service is installed.
    QList<PlayerVolume> volumes() const override { return list; }
    QList<PlayerVolume> list;
};

// Keeps the order from top to bottom, so comparing the result checks the sorting of the list as
// well as its content.
QStringList itemTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Matches the whole text, case included. A text that is not in the list checks nothing and reports
// nothing; such a slip shows only in what is stored later.
void tick(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            list->item(i)->setCheckState(Qt::Checked);
}

} // namespace

class tst_PlayerDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<CommonFixture> f;
    // Shared with PlayerWizzard from init to cleanup; the member keeps the list within reach of
    // the tests. Each init replaces it.
    std::shared_ptr<FakeVolumes> volumes;
    // The answer of the folder chooser, read at each call. It stays until it is set again, also
    // across tests; an empty text stands for a cancelled dialog.
    QString nextFolder;

    // Counts the rows of audio and video players together, whichever category a dialog was opened
    // for.
    int players() const
    {
        return f->rows(g_conUserDB, QStringLiteral("SELECT ID FROM tblPlayerSettings")).size();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so no row sees the players
    // stored by another.
    void init()
    {
        f = std::make_unique<CommonFixture>();
        QVERIFY(f->openCatalogue());
        g_objUser.reset(new User);
        ErrPair err;
        QVERIFY2(g_objUser->Init(err), qPrintable(err.strErrDescr));
        volumes = std::make_shared<FakeVolumes>();
        const QString mnt = f->dir.filePath(QStringLiteral("mnt"));
        // The player gets folders below its root, so a chosen folder can lie deeper than the mount
        // and serve as a start folder.
        QDir().mkpath(mnt + QStringLiteral("/sansa/Music/Pop"));
        QDir().mkpath(mnt + QStringLiteral("/nolabel"));
        // Root path, label, ready flag and free space. The volume "/" comes first and contains
        // every path here, so the tests also show that the mount nearest to the chosen folder is
        // taken: mnt/sansa/Music belongs to SANSA, not to root.
        volumes->list = {{QStringLiteral("/"), QStringLiteral("root"), true, 1000},
                         {mnt + QStringLiteral("/sansa"), QStringLiteral("SANSA"), true, 1000},
                         {mnt + QStringLiteral("/nolabel"), QString(), true, 1000}};
        PlayerWizzard::setVolumeService(volumes);
        General::setFolderChooser([this](QWidget *, const QString &) { return nextFolder; });
    }

    // The hooks are static and would outlive the test. Some of them capture local variables of a
    // test by reference, which are gone by now, so they have to be taken out before the next test
    // runs. The user and the fixture then go in the reverse order of init.
    void cleanup()
    {
        General::setFolderChooser({});
        PlayerWizzard::setVolumeService(nullptr);
        PlayerLayer::setAvailabilityCheck({});
        frmEinstellungenPlayer::setFileChooser({});
        frmPlayerÜbersicht::setConfigurationRunner({});
        g_objUser.reset();
        f.reset();
    }

    // Each row satisfies the checks before its own and leaves the later ones unmet, which pins
    // their order: player, name, format, start folder. The first row lacks all four and still
    // expects only the message about the player.
    void configurationChecksInOrder_data()
    {
        QTest::addColumn<bool>("volume");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("format");
        QTest::addColumn<bool>("startOption");
        QTest::addColumn<QString>("message"); // the start of the message; "" saved
        QTest::newRow("459/460 player missing")
            << false << "" << false << true << "Die Player-Bezeichnung ist notwendig";
        QTest::newRow("461/462 name missing")
            << true << "" << false << true << "Der Player-Name ist notwendig";
        QTest::newRow("463 no format")
            << true << "Sansa" << false << true << "Sie müssen mindestens ein unterstütztes Format";
        QTest::newRow("464/465 start folder missing")
            << true << "Sansa" << true << true << "Der Start-Ordner ist notwendig";
        // Two blanks count as a name, so the name is not trimmed before the check. With the start
        // option off, the empty start folder is not asked about.
        QTest::newRow("a name of blanks passes") << true << "  " << true << false << "";
    }

    // Calls SaveSettings directly to see its result, which is true exactly when no message is
    // expected. A refused save must leave the table empty.
    void configurationChecksInOrder()
    {
        QFETCH(bool, volume);
        QFETCH(QString, name);
        QFETCH(bool, format);
        QFETCH(bool, startOption);
        QFETCH(QString, message);
        frmPlayerKonfiguration d;
        // The ID -1 stands for a player that has no row yet.
        d.prepare(QStringLiteral("Audio"), -1);
        if (volume) {
            // A folder inside the player is enough; the dialog works out the volume from it.
            nextFolder = f->dir.filePath(QStringLiteral("mnt/sansa/Music"));
            d.cmdPlayerVolumeSelection->click();
        }
        d.txtPlayerName->setText(name);
        if (format)
            tick(d.lstSupportedFormats, QStringLiteral("MP3"));
        d.chkUseStartFolder->setChecked(startOption);
        QCOMPARE(d.SaveSettings(), message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(f->messages->shown.isEmpty());
            QCOMPARE(players(), 1);
        } else {
            // One message even where several entries are missing: the checks stop at the first
            // that fails.
            QCOMPARE(f->messages->shown.size(), 1);
            QVERIFY2(f->messages->shown.first().text.startsWith(message),
                     qPrintable(f->messages->shown.first().text));
            QCOMPARE(players(), 0);
        }
    }

    // Apply stores the new player and keeps the dialog usable. OK then has to update that same row
    // with the changed name, which works only if the dialog remembers the ID it got from the first
    // save.
    void applyThenOkMakesOneRow()
    {
        frmPlayerKonfiguration d;
        d.prepare(QStringLiteral("Audio"), -1);
        // Only the digital media of the category, by name.
        QCOMPARE(itemTexts(d.lstSupportedFormats),
                 (QStringList{"AAC", "APE", "FLAC", "MP3", "MP4", "MPC", "OGG", "WAV", "WMA"}));
        nextFolder = f->dir.filePath(QStringLiteral("mnt/sansa/Music"));
        d.cmdPlayerVolumeSelection->click();
        // The folder chosen was mnt/sansa/Music, yet the field holds the root of the volume
        // followed by its label in parentheses.
        QCOMPARE(d.txtPlayerVolumeName->text(),
                 f->dir.filePath(QStringLiteral("mnt/sansa")) + QStringLiteral(" (SANSA)"));
        d.txtPlayerName->setText(QStringLiteral("Sansa"));
        // Ticked against the order of the list, so that the stored text can tell the order of the
        // list from the order of the clicks.
        tick(d.lstSupportedFormats, QStringLiteral("OGG"));
        tick(d.lstSupportedFormats, QStringLiteral("AAC"));
        d.chkUseStartFolder->setChecked(true);
        QVERIFY(d.txtStartFolder->isEnabled());
        // The chooser answers with an absolute path; the player's root mnt/sansa is cut off it,
        // which leaves Music/Pop.
        nextFolder = f->dir.filePath(QStringLiteral("mnt/sansa/Music/Pop"));
        d.cmdStartFolderSelect->click();
        // Kept relative to the player's root.
        QCOMPARE(d.txtStartFolder->text(), QStringLiteral("Music/Pop"));
        d.cmdÜbernehmen->click();
        QCOMPARE(players(), 1);
        d.txtPlayerName->setText(QStringLiteral("Sansa Clip"));
        d.cmdOK->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Read with SQL rather than through the dialog, to check the stored form itself: a true
        // flag is stored as -1, and the columns are joined with a bar.
        const QStringList rows = f->rows(
            g_conUserDB, QStringLiteral("SELECT PlayerName, SupportedFormats, UseStartFolder, "
                                        "StartFolderName, IsAudioPlayer FROM tblPlayerSettings"));
        QCOMPARE(rows.size(), 1);
        // The formats in the order of the list: AAC before OGG.
        const QString aac =
            f->rows(g_conMainDB, QStringLiteral("SELECT ID FROM tblMedium WHERE Medium='AAC'"))
                .first();
        const QString ogg =
            f->rows(g_conMainDB, QStringLiteral("SELECT ID FROM tblMedium WHERE Medium='OGG'"))
                .first();
        // The IDs are looked up in the catalogue instead of being fixed here. With AAC as 3 and
        // OGG as 7 the row would read "Sansa Clip|3;7|-1|Music/Pop|-1".
        QCOMPARE(rows.first(), QStringLiteral("Sansa Clip|%1;%2|-1|Music/Pop|-1").arg(aac, ogg));

        // Opened again, the dialog shows what was stored.
        frmPlayerKonfiguration again;
        // Uses the ID that the first dialog reports after saving, so a dialog still answering -1
        // would open an empty player here and fail the checks below.
        again.prepare(QStringLiteral("Audio"), d.settingID());
        QCOMPARE(again.txtPlayerName->text(), QStringLiteral("Sansa Clip"));
        QCOMPARE(again.GetSupportedFormats(), aac + QLatin1Char(';') + ogg);
        QVERIFY(again.chkUseStartFolder->isChecked());
        QVERIFY(again.txtStartFolder->isEnabled());
    }

    // The count of messages runs on through the whole test: one for the volume without a label,
    // and still only two after the bad start folder, so the good volume chosen in between raised
    // none.
    void volumesThatCannotServe()
    {
        frmPlayerKonfiguration d;
        d.prepare(QStringLiteral("Audio"), -1);
        // An unlabelled volume cannot be found again: refused with a message.
        nextFolder = f->dir.filePath(QStringLiteral("mnt/nolabel"));
        d.cmdPlayerVolumeSelection->click();
        QVERIFY(d.txtPlayerVolumeName->text().isEmpty());
        QCOMPARE(f->messages->shown.size(), 1);
        // A start folder off the player is refused too.
        nextFolder = f->dir.filePath(QStringLiteral("mnt/sansa"));
        d.cmdPlayerVolumeSelection->click();
        d.chkUseStartFolder->setChecked(true);
        nextFolder = f->dir.filePath(QStringLiteral("mnt/nolabel"));
        d.cmdStartFolderSelect->click();
        QVERIFY(d.txtStartFolder->text().isEmpty());
        QCOMPARE(f->messages->shown.size(), 2);
        // A cancelled folder dialog keeps the field.
        nextFolder.clear();
        // The empty answer must neither clear the volume chosen before nor be taken for a path.
        d.cmdPlayerVolumeSelection->click();
        QVERIFY(d.txtPlayerVolumeName->text().endsWith(QStringLiteral("(SANSA)")));
    }

    // Covers what differs for video and a save that fails in the database. All entries are filled
    // in first, so the message can come only from storing, not from one of the checks.
    void videoPlayerAndFailedSave()
    {
        frmPlayerKonfiguration d;
        d.prepare(QStringLiteral("Video"), -1);
        // The dialog is not shown yet, so isVisible would be false for each of its widgets;
        // isHidden tells whether this one was hidden on purpose.
        QVERIFY(d.chkCreateAlbumFolder->isHidden());
        QCOMPARE(itemTexts(d.lstSupportedFormats),
                 (QStringList{"AVI", "DivX", "MKV", "MOV", "MPEG", "MPEG4", "OGM", "RM", "WMV",
                              "XviD"}));
        nextFolder = f->dir.filePath(QStringLiteral("mnt/sansa"));
        d.cmdPlayerVolumeSelection->click();
        d.txtPlayerName->setText(QStringLiteral("Tablet"));
        tick(d.lstSupportedFormats, QStringLiteral("MKV"));
        // A player that could not be stored is told, and the dialog stays.
        QVERIFY(f->exec(g_conUserDB, {QStringLiteral("DROP TABLE tblPlayerSettings")}));
        // Has to be visible before the click, or the check that it stays open would say nothing.
        d.show();
        d.cmdOK->click();
        QVERIFY(d.isVisible());
        QCOMPARE(f->messages->shown.size(), 1);
        QVERIFY(f->messages->shown.first().text.startsWith(
            QStringLiteral("Der Player konnte nicht gespeichert werden.")));
        d.close();
    }

    // Follows the list from empty through create, edit and delete. The selection is set anew
    // before each action, because a refill puts it back on the first entry.
    void listCreatesEditsAndDeletes()
    {
        // Stores a player through the global settings without a dialog. They are cleared first, so
        // that the ID left by the save before does not turn a new player into an update of the old
        // one.
        const auto store = [](const QString &name, bool audio) {
            PlayerWizzard w;
            w.CleanUpGlobalUDT();
            udtPlayerSettings.strVolumeName = QStringLiteral("/m (L)");
            udtPlayerSettings.strPlayerName = name;
            udtPlayerSettings.strSupportedFormats = QStringLiteral("6");
            udtPlayerSettings.blnIsAudioPlayer = audio;
            ErrPair err;
            return w.SaveSetting(err);
        };
        frmPlayerÜbersicht list;
        list.prepare(QStringLiteral("Audio"));
        QCOMPARE(list.lstPlayerOverview->count(), 0);
        QVERIFY(!list.cmdPlayerEdit->isEnabled());
        QVERIFY(!list.cmdPlayerDelete->isEnabled());

        // Stored while the list is already open, out of name order and with one video player. The
        // list can show them only after a refill, and then has to sort them and leave Tablet out.
        QVERIFY(store(QStringLiteral("Zen"), true));
        QVERIFY(store(QStringLiteral("Clip"), true));
        QVERIFY(store(QStringLiteral("Tablet"), false));
        // Creating goes through the configuration dialog; the list is
        // refilled and its first entry chosen.
        QString module;
        // Starts at 0, which the create case cannot yield, so the -1 expected below must have come
        // from the runner.
        qint32 id = 0;
        // Takes the place of running the dialog: it notes how the dialog was prepared and stores
        // nothing. The category is read from the album folder box, which is hidden for video.
        frmPlayerÜbersicht::setConfigurationRunner([&](frmPlayerKonfiguration &c) {
            id = c.settingID();
            module = c.findChild<QCheckBox *>(QStringLiteral("chkCreateAlbumFolder"))->isHidden()
                         ? QStringLiteral("Video")
                         : QStringLiteral("Audio");
        });
        list.cmdPlayerCreate->click();
        QCOMPARE(id, -1);
        QCOMPARE(module, QStringLiteral("Audio"));
        QCOMPARE(itemTexts(list.lstPlayerOverview), (QStringList{"Clip", "Zen"}));
        QCOMPARE(list.lstPlayerOverview->currentRow(), 0);
        list.lstPlayerOverview->setCurrentRow(1);
        list.cmdPlayerEdit->click();
        // The entry carries the ID of its row as user data. Reading it after the refill is fine,
        // since the names and so their order did not change.
        QCOMPARE(id, list.lstPlayerOverview->item(1)->data(Qt::UserRole).toInt());
        QCOMPARE(list.lstPlayerOverview->currentRow(), 0);

        // Delete asks first; No keeps the player.
        list.lstPlayerOverview->setCurrentRow(1);
        // The answer has to be queued before the click, because the question is asked and answered
        // within it.
        f->messages->queueAnswer(MessageService::Answer::No);
        list.cmdPlayerDelete->click();
        QCOMPARE(f->messages->shown.size(), 1);
        QCOMPARE(f->messages->shown.first().text,
                 QStringLiteral("Wollen Sie den Player \"Zen\" wirklich löschen?"));
        QCOMPARE(list.lstPlayerOverview->count(), 2);
        list.lstPlayerOverview->setCurrentRow(1);
        f->messages->queueAnswer(MessageService::Answer::Yes);
        list.cmdPlayerDelete->click();
        QCOMPARE(itemTexts(list.lstPlayerOverview), QStringList{"Clip"});
        // Three were stored and Zen is gone; Clip and the video player Tablet remain, as the count
        // takes in both categories.
        QCOMPARE(players(), 2);
    }

    // The stored column joins the three flags and the path, and exactly one flag is set in each
    // row. Choosing an own program without a path falls back to the default: "1|0|0|".
    void playbackPrograms_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("mediaChoice"); // d, c, o
        QTest::addColumn<QString>("mediaPath");
        QTest::addColumn<QString>("stored"); // default|configured|own|path
        QTest::newRow("audio, own program") << "Audio" << true << "o"
                                            << "/usr/bin/mpv"
                                            << "0|0|1|/usr/bin/mpv";
        QTest::newRow("audio, empty own path is the default") << "Audio" << true << "o"
                                                              << ""
                                                              << "1|0|0|";
        QTest::newRow("video in lower case, configured player") << "video" << true << "c"
                                                                << ""
                                                                << "0|1|0|";
    }

    void playbackPrograms()
    {
        QFETCH(QString, module);
        QFETCH(bool, installed);
        QFETCH(QString, mediaChoice);
        QFETCH(QString, mediaPath);
        QFETCH(QString, stored);
        // Gives the same answer for whatever program is asked about.
        PlayerLayer::setAvailabilityCheck([installed](const QString &) { return installed; });
        int fileDialogs = 0;
        // Returns the path it was given, like a dialog closed without a new choice, so an empty
        // path stays empty. The counter shows whether the dialog was offered at all.
        frmEinstellungenPlayer::setFileChooser([&](const QString &, const QString &current) {
            ++fileDialogs;
            return current;
        });
        frmEinstellungenPlayer d;
        d.prepare(module);
        // The defaults: both groups on the default program.
        QVERIFY(d.optPlayerSettingsMultimediaUseDefault->isChecked());
        QVERIFY(d.optPlayerSettingsExternalUseDefault->isChecked());
        QCOMPARE(fileDialogs, 0);
        // Set before the choice is clicked, because that click looks at the path to decide whether
        // to offer the file dialog.
        d.txtPlayerSettingsMultimediaSpecialPlayer->setText(mediaPath);
        QRadioButton *choice =
            mediaChoice == QLatin1String("o")   ? d.optPlayerSettingsMultimediaUseSpecial
            : mediaChoice == QLatin1String("c") ? d.optPlayerSettingsMultimediaUseWinAmp
                                                : d.optPlayerSettingsMultimediaUseDefault;
        choice->click();
        // The own program with an empty path offers the file dialog.
        QCOMPARE(fileDialogs, mediaChoice == QLatin1String("o") && mediaPath.isEmpty() ? 1 : 0);
        // Apply alone has to store the settings; leaving with Cancel afterwards must not take them
        // back.
        d.cmdÜbernehmen->click();
        d.cmdAbbrechen->click();
        const User &u = *g_objUser;
        // Matches the case exactly, so the row with "video" takes the video settings on this side.
        const bool audio = module == QLatin1String("Audio");
        // Builds the form used in the data table, with flags as 1 or 0: an own audio program gives
        // "0|0|1|/usr/bin/mpv".
        const QString got =
            QStringList{QString::number(audio ? u.UseDefault4Audio() : u.UseDefault4Video()),
                        QString::number(audio ? u.UseWinAmp4Audio() : u.UseWinAmp4Video()),
                        QString::number(audio ? u.UseUserPlayer4Audio() : u.UseUserPlayer4Video()),
                        audio ? u.UserPlayerPath4Audio() : u.UserPlayerPath4Video()}
                .join(QLatin1Char('|'));
        QCOMPARE(got, stored);
        // The other category stays untouched.
        QVERIFY(audio ? u.UseDefault4Video() : u.UseDefault4Audio());
        if (!audio)
            QCOMPARE(d.fraPlayerSettingsExternal->title(),
                     QStringLiteral("Player für DVDs, VCDs, etc.:"));
    }

    // A program that is not installed cannot be chosen, but a choice stored earlier is neither
    // hidden nor dropped: OK without a change writes it back as it was.
    void configuredPlayerOffWhenNotInstalled()
    {
        PlayerLayer::setAvailabilityCheck([](const QString &) { return false; });
        // The choices are separate flags, so the default is switched off along with setting the
        // other one.
        g_objUser->setUseWinAmp4AudioCD(true);
        g_objUser->setUseDefault4AudioCD(false);
        frmEinstellungenPlayer d;
        d.prepare(QStringLiteral("Audio"));
        QVERIFY(!d.optPlayerSettingsMultimediaUseWinAmp->isEnabled());
        QVERIFY(!d.optPlayerSettingsExternalUseWinAmp->isEnabled());
        // A stored choice is shown, and stays stored unless changed.
        QVERIFY(d.optPlayerSettingsExternalUseWinAmp->isChecked());
        d.cmdOK->click();
        QVERIFY(g_objUser->UseWinAmp4AudioCD());
    }
};

// Creates a full QApplication, which the widgets need.
QTEST_MAIN(tst_PlayerDialogs)
#include "tst_playerdialogs.moc"
