// The orphaned-entry finder on a temporary folder tree: list, delete and
// relink modes, the questions before deleting, and stopping a run.
#include "lookuplistfixture.h"

#include "common/general.h"
#include "maintenance/frmfindnolinkentries.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// The statements the main window hands over.
const QString Skipped =
    QStringLiteral("1 And (tblQuelle.ID)<>2 And (tblQuelle.ID)<>5 And (tblQuelle.ID)<>6");

// Hands the finder the audio statements in the order list, count, delete and update. List and
// count carry the same conditions, so the count fits the rows visited: file name and path not
// empty, source not 1, 2, 5 or 6.
void initAudio(frmFindNoLinkEntries &finder)
{
    // Skipped starts with a bare number because the text before it ends in "(tblQuelle.ID)<>";
    // together they read "(tblQuelle.ID)<>1 And (tblQuelle.ID)<>2" and so on. The LEFT JOIN keeps
    // entries without an artist, which is what addEntry creates. The DELETE spares write-protected
    // rows and treats a null flag as unprotected. The UPDATE has no WHERE, so the finder has to
    // complete it before running it.
    finder.Init(
        QStringLiteral("SELECT tblAudioMain.ID, tblAudioMain.Dateiname AS FileName, "
                       "tblAudioMain.Dateipfad AS Path, tblAudioMain.Liedtitel AS Titel, "
                       "tblInterpret.Interpret, tblQuelle.Quelle FROM tblAudioMain INNER JOIN "
                       "tblQuelle ON tblQuelle.ID = tblAudioMain.nQuelle LEFT JOIN tblInterpret "
                       "ON tblInterpret.ID = tblAudioMain.nInterpret WHERE "
                       "(((tblAudioMain.Dateiname)<>'') AND ((tblAudioMain.Dateipfad)<>'') AND "
                       "((tblQuelle.ID)<>") +
            Skipped + QStringLiteral("))"),
        QStringLiteral("SELECT Count(tblAudioMain.ID) AS [Counter] FROM tblQuelle INNER JOIN "
                       "tblAudioMain ON tblQuelle.ID = tblAudioMain.nQuelle WHERE "
                       "(((tblQuelle.ID)<>") +
            Skipped +
            QStringLiteral(") AND ((tblAudioMain.Dateiname)<>'') AND "
                           "((tblAudioMain.Dateipfad)<>''))"),
        QStringLiteral("DELETE FROM tblAudioMain WHERE ID = ? AND IFNULL(Schreibgeschützt, 0) = 0"),
        QStringLiteral("UPDATE tblAudioMain SET Dateipfad = ?"), true);
}

// The video counterpart of initAudio. Its list has no artist column, and the last argument is
// false; the finder then disables the artist check box.
void initVideo(frmFindNoLinkEntries &finder)
{
    finder.Init(
        QStringLiteral("SELECT tblVideoMain.ID, tblVideoMain.Dateiname AS FileName, "
                       "tblVideoMain.Dateipfad AS Path, tblVideoMain.Filmtitel AS Titel, "
                       "tblQuelle.Quelle FROM tblQuelle INNER JOIN tblVideoMain ON tblQuelle.ID "
                       "= tblVideoMain.nQuelle WHERE (((tblVideoMain.Dateiname)<>'') AND "
                       "((tblVideoMain.Dateipfad)<>'') AND ((tblQuelle.ID)<>") +
            Skipped + QStringLiteral("))"),
        QStringLiteral("SELECT Count([tblVideoMain].[ID]) AS [Counter] FROM tblQuelle INNER JOIN "
                       "tblVideoMain ON tblQuelle.ID = tblVideoMain.nQuelle WHERE "
                       "(((tblQuelle.ID)<>") +
            Skipped +
            QStringLiteral(") AND ((tblVideoMain.Dateiname)<>'') AND "
                           "((tblVideoMain.Dateipfad)<>''))"),
        QStringLiteral("DELETE FROM tblVideoMain WHERE ID = ? AND IFNULL(Schreibgeschützt, 0) = 0"),
        QStringLiteral("UPDATE tblVideoMain SET Dateipfad = ?"), false);
}

// Source keys of the template: 1 CD-ROM, 3 Festplatte, 4 Netzlaufwerk.
constexpr int HardDisk = 3;
// Neither 3 nor 4 is in Skipped, so the list statement returns both kinds; network entries are
// reported only while chkNetwork is ticked.
constexpr int Network = 4;

// Inserts an entry for a path whether or not the file exists; the tests make it an orphan by not
// calling touch() for it.
bool addEntry(const QString &table, int id, const QString &path, int source, bool readOnly = false)
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    const bool audio = table == QLatin1String("tblAudioMain");
    // Table and column names cannot be bound as values, so they are put into the text. The rest is
    // bound, which lets names such as it's.mp3 through unchanged.
    q.prepare(QStringLiteral("INSERT INTO %1 (ID, Dateiname, Dateipfad, %2, nQuelle, "
                             "Schreibgeschützt) VALUES (?, ?, ?, ?, ?, ?)")
                  .arg(table, audio ? QStringLiteral("Liedtitel") : QStringLiteral("Filmtitel")));
    q.addBindValue(id);
    // The name is cut from the path, while the path column keeps the whole text: "/gone/song.mp3"
    // gives "song.mp3" and "/gone/song.mp3".
    q.addBindValue(QFileInfo(path).fileName());
    q.addBindValue(path);
    q.addBindValue(QStringLiteral("Title %1").arg(id));
    q.addBindValue(source);
    // Any value other than 0 protects the row, since the DELETE statements ask for a flag of 0.
    q.addBindValue(readOnly ? -1 : 0);
    return q.exec();
}

// Creates an empty file, or empties an existing one. The folders are made first because QFile does
// not create them; if that fails, so does the open, and the result is false.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// IDs from column 0 in row order, so comparisons also check the order of the list.
QStringList listedIds(const frmFindNoLinkEntries &finder)
{
    QStringList ids;
    for (int row = 0; row < finder.flgFoundEntries->rowCount(); ++row)
        ids << finder.flgFoundEntries->item(row, 0)->text();
    return ids;
}

// Optical for everything below one folder; fixed elsewhere.
class FakeDrives : public DriveProbe
{
public:
    explicit FakeDrives(QString optical) : m_optical(std::move(optical)) {}
    // A plain text prefix decides: anything that begins with the optical folder is reported as
    // lying on a disc mounted at that folder.
    DriveInfo driveOf(const QString &path) const override
    {
        if (path.startsWith(m_optical))
            return {m_optical, QStringLiteral("/dev/sr0"), DriveInfo::Kind::Optical};
        return {QStringLiteral("/"), QStringLiteral("/dev/sda1"), DriveInfo::Kind::Fixed};
    }
    // One optical and one fixed drive, built by the same rule so that both functions agree.
    QList<DriveInfo> drives() const override { return {driveOf(m_optical), driveOf("/")}; }

private:
    QString m_optical;
};

// Runs a hook on the first pump of window events.
class HookPump : public EventPump
{
public:
    std::function<void()> hook;
    void processEvents() override
    {
        // The hook is taken out before it is called. It therefore runs once, does not call itself
        // if it pumps events, and may set a new hook for the next pump, as closeDuringARunStopsIt
        // does.
        if (hook)
            std::exchange(hook, nullptr)();
    }
    // Returns at once, so waits in the finder cost the test no time.
    void wait(int) override {}
};

} // namespace

// Each test builds its own databases and folder tree through LookupListFixture, sets up a finder
// with initAudio or initVideo, presses its buttons and then compares the tables, the list and the
// recorded messages.
class TestNoLinkEntries : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and data row, also after a failed one. The
    // drive probe is a local of its test, so the pointer must not be carried over to the next.
    void cleanup()
    {
        DriveProbe::setInstance(nullptr);
        frmFindNoLinkEntries::setVolumeNameReader({});
    }
    void listMode_data();
    void listMode();
    void deleteModeAsksAndDeletesLikeTheViews_data();
    void deleteModeAsksAndDeletesLikeTheViews();
    void relinkToFilesFound();
    void opticalRelinkTakesVolumeAndSource();
    void selectedRowsAreDeletedAfterAsking();
    void closeDuringARunStopsIt();
    void emptyCategory();
};

// Entry 2 is the missing file on the hard disk and entry 3 the one on a network drive.
void TestNoLinkEntries::listMode_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("hard disk only") << false << QStringList{"2"};
    QTest::newRow("with network drives") << true << QStringList{"2", "3"};
}

// Listing must change nothing: all four entries are still in the table at the end and no message
// was shown.
void TestNoLinkEntries::listMode()
{
    QFETCH(bool, network);
    QFETCH(QStringList, listed);
    LookupListFixture f;
    QVERIFY(f.open());
    const QString present = f.dir.filePath(QStringLiteral("music/here.mp3"));
    QVERIFY(touch(present));
    const QString table = QStringLiteral("tblAudioMain");
    // The file of entry 1 exists, so it is no orphan in either data row.
    QVERIFY(addEntry(table, 1, present, HardDisk));
    QVERIFY(addEntry(table, 2, f.dir.filePath(QStringLiteral("gone/a.mp3")), HardDisk));
    QVERIFY(addEntry(table, 3, f.dir.filePath(QStringLiteral("gone/b.mp3")), Network));
    QVERIFY(addEntry(table, 4, f.dir.filePath(QStringLiteral("gone/c.mp3")), 1)); // CD: skipped

    frmFindNoLinkEntries finder;
    initAudio(finder);
    finder.chkNetwork->setChecked(network);
    finder.cmdSearch->click();
    QCOMPARE(listedIds(finder), listed);
    QCOMPARE(finder.flgFoundEntries->item(0, 4)->text(),
             f.dir.filePath(QStringLiteral("gone/a.mp3")));
    QVERIFY(finder.cmdKillSelectedEntries->isEnabled());
    // The dialog is never shown, so isVisible() would be false in any case; isHidden() tells
    // whether the label itself was hidden.
    QVERIFY(finder.lblInfoMessage->isHidden());
    QVERIFY(f.messages->shown.isEmpty());
    QCOMPARE(f.valuesOf(table, QStringLiteral("ID")), (QStringList{"1", "2", "3", "4"}));
}

void TestNoLinkEntries::deleteModeAsksAndDeletesLikeTheViews_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<MessageService::Answer>("answer");
    QTest::newRow("audio, yes") << "tblAudioMain" << MessageService::Answer::Yes;
    QTest::newRow("video, yes") << "tblVideoMain" << MessageService::Answer::Yes;
    QTest::newRow("audio, no") << "tblAudioMain" << MessageService::Answer::No;
}

// Runs the delete mode on one deletable and one write-protected orphan, and checks that dependent
// records go or stay together with their entry.
void TestNoLinkEntries::deleteModeAsksAndDeletesLikeTheViews()
{
    QFETCH(QString, table);
    QFETCH(MessageService::Answer, answer);
    LookupListFixture f;
    QVERIFY(f.open());
    const bool audio = table == QLatin1String("tblAudioMain");
    const QString category = audio ? QStringLiteral("Audio") : QStringLiteral("Video");
    QVERIFY(addEntry(table, 1, f.dir.filePath(QStringLiteral("gone/a.x")), HardDisk));
    QVERIFY(addEntry(table, 2, f.dir.filePath(QStringLiteral("gone/b.x")), HardDisk, true));
    // Both entries get a loan record in their own category and an actor record. The actor table
    // belongs to videos, so in the audio case the same IDs there must survive.
    QVERIFY(f.exec(g_conMainDB,
                   {QStringLiteral("INSERT INTO tblLeihhistorie (Kategorie, nGeliehen, nLeiher) "
                                   "VALUES ('%1', 1, 1), ('%1', 2, 1)")
                        .arg(category),
                    QStringLiteral("INSERT INTO tblVideoSchauspieler VALUES (1, 7), (2, 7)")}));

    frmFindNoLinkEntries finder;
    audio ? initAudio(finder) : initVideo(finder);
    finder.optKillEntries->setChecked(true);
    QVERIFY(!finder.chkShowTitel->isEnabled());
    // Queued beforehand because the question is asked and answered within the click.
    f.messages->queueAnswer(answer);
    finder.cmdSearch->click();

    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(f.messages->shown.first().buttons, MessageService::Buttons::YesNo);
    // The question counts both orphans, the protected one included. The spaces keep a number such
    // as 12 from matching.
    QVERIFY(f.messages->shown.first().text.contains(QStringLiteral(" 2 ")));
    const QString history =
        QStringLiteral("SELECT nGeliehen FROM tblLeihhistorie WHERE Kategorie = '%1'")
            .arg(category);
    // After a No the orphans are still listed and nothing is deleted, so the checks further down
    // do not apply.
    if (answer == MessageService::Answer::No) {
        QCOMPARE(f.valuesOf(table, QStringLiteral("ID")), (QStringList{"1", "2"}));
        QCOMPARE(f.rows(g_conMainDB, history), (QStringList{"1", "2"}));
        QCOMPARE(listedIds(finder), (QStringList{"1", "2"}));
        return;
    }
    // The read-only entry stays with its records.
    QCOMPARE(f.valuesOf(table, QStringLiteral("ID")), QStringList{"2"});
    QCOMPARE(f.rows(g_conMainDB, history), QStringList{"2"});
    // With audio the actor rows of 1 and 2 stay; with video the row of the deleted entry 1 is gone
    // and that of the protected entry 2 remains.
    QCOMPARE(f.valuesOf(QStringLiteral("tblVideoSchauspieler"), QStringLiteral("IDVideo")),
             audio ? (QStringList{"1", "2"}) : QStringList{"2"});
    QVERIFY(finder.lblInfoMessage->isVisible() || !finder.lblInfoMessage->isHidden());
    // Counts the rows really deleted: 1, although the question spoke of 2.
    QCOMPARE(finder.lblInfoMessage->text(),
             QStringLiteral("Es wurden 1 verwaiste Datensätze gefunden und gelöscht"));
    QCOMPARE(finder.flgFoundEntries->rowCount(), 0);
}

// Covers which file is taken when several fit, and which entries stay orphans.
void TestNoLinkEntries::relinkToFilesFound()
{
    LookupListFixture f;
    QVERIFY(f.open());
    const QString search = f.dir.filePath(QStringLiteral("search"));
    // The search folder's own file wins over one in a subfolder; letter
    // case counts; links to folders are not followed.
    QVERIFY(touch(search + QStringLiteral("/aa/song.mp3")));
    QVERIFY(touch(search + QStringLiteral("/song.mp3")));
    // Two subfolders hold film.mkv. The one in bb/deep is expected, so bb is searched to its full
    // depth before cc, although the file in cc lies less deep.
    QVERIFY(touch(search + QStringLiteral("/bb/deep/film.mkv")));
    QVERIFY(touch(search + QStringLiteral("/cc/film.mkv")));
    // Differs from entry 3 in its extension's letter case alone, so that entry must stay without a
    // file.
    QVERIFY(touch(search + QStringLiteral("/case.MP3")));
    QVERIFY(touch(f.dir.filePath(QStringLiteral("outside/linked.mp3"))));
    // linked.mp3 can be reached only through this link, so entry 4 must find nothing.
    QVERIFY(
        QFile::link(f.dir.filePath(QStringLiteral("outside")), search + QStringLiteral("/link")));
    const QString table = QStringLiteral("tblAudioMain");
    QVERIFY(addEntry(table, 1, QStringLiteral("/gone/song.mp3"), HardDisk));
    QVERIFY(addEntry(table, 2, QStringLiteral("/gone/film.mkv"), HardDisk));
    QVERIFY(addEntry(table, 3, QStringLiteral("/gone/case.mp3"), HardDisk));
    QVERIFY(addEntry(table, 4, QStringLiteral("/gone/linked.mp3"), HardDisk));
    // The apostrophe would end a text literal early if the path were put into the SQL unescaped.
    QVERIFY(addEntry(table, 5, QStringLiteral("/gone/it's.mp3"), HardDisk));
    QVERIFY(touch(search + QStringLiteral("/it's.mp3")));

    frmFindNoLinkEntries finder;
    initAudio(finder);
    finder.optFindAlternatives->setChecked(true);
    QVERIFY(finder.cmdPath->isEnabled());
    // Without a folder the run does not start.
    finder.chkShowFileName->setChecked(false);
    finder.cmdSearch->click();
    QCOMPARE(f.messages->shown.size(), 1);
    QVERIFY(f.messages->shown.first().text.contains(QStringLiteral("keinen Suchpfad")));
    // The chooser returns the folder with a closing slash, yet the paths expected below contain a
    // single one.
    General::setFolderChooser([&](QWidget *, const QString &) { return search + u'/'; });
    finder.cmdPath->click();
    // Reset right after use, because the chooser is set statically and refers to the local search
    // variable.
    General::setFolderChooser({});
    finder.cmdSearch->click();

    QCOMPARE(
        f.rows(g_conMainDB, QStringLiteral("SELECT ID, Dateipfad FROM tblAudioMain ORDER BY ID")),
        (QStringList{"1|" + search + "/song.mp3", "2|" + search + "/bb/deep/film.mkv",
                     "3|/gone/case.mp3", "4|/gone/linked.mp3", "5|" + search + "/it's.mp3"}));
    // What found no file stays listed: 3 for its letter case, 4 because of the link.
    QCOMPARE(listedIds(finder), (QStringList{"3", "4"}));
    // It was unticked before the first click; by the end of the run it is ticked again.
    QVERIFY(finder.chkShowFileName->isChecked());
    // The three are entries 1, 2 and 5.
    QCOMPARE(f.messages->shown.last().text,
             QStringLiteral("Es wurden 3 Datensätzen passende Dateien zugeordnet."));
}

// A file found on an optical disc changes more than the path: the entry also takes the disc's
// volume name and the CD-ROM source.
void TestNoLinkEntries::opticalRelinkTakesVolumeAndSource()
{
    LookupListFixture f;
    QVERIFY(f.open());
    const QString disc = f.dir.filePath(QStringLiteral("disc"));
    QVERIFY(touch(disc + QStringLiteral("/tracks/o'neil.flac")));
    // Declared before the finder and so destroyed after it; the finder may ask the probe as long
    // as it exists.
    FakeDrives drives(disc);
    DriveProbe::setInstance(&drives);
    // The quotes in the volume name test the escaping, as does the apostrophe in the file name.
    frmFindNoLinkEntries::setVolumeNameReader(
        [](const QString &) { return QStringLiteral("MIXED 'N' MATCHED"); });
    QVERIFY(
        addEntry(QStringLiteral("tblVideoMain"), 1, QStringLiteral("/gone/o'neil.flac"), HardDisk));

    frmFindNoLinkEntries finder;
    initVideo(finder);
    QVERIFY(!finder.chkShowInterpret->isEnabled());
    finder.optFindAlternatives->setChecked(true);
    finder.txtPath->setText(disc);
    finder.cmdSearch->click();
    // The source went from 3, hard disk, to 1, CD-ROM, because FakeDrives reports an optical drive
    // for everything below the folder.
    QCOMPARE(
        f.rows(g_conMainDB, QStringLiteral("SELECT Dateiname, Dateipfad, MediumName, nQuelle FROM "
                                           "tblVideoMain")),
        QStringList{"o'neil.flac|" + disc + "/tracks/o'neil.flac|MIXED 'N' MATCHED|1"});
    QCOMPARE(finder.lblInfoMessage->text(),
             QStringLiteral("Es wurden 1 verwaiste Datensätze gefunden und aktualisiert"));
}

void TestNoLinkEntries::selectedRowsAreDeletedAfterAsking()
{
    LookupListFixture f;
    QVERIFY(f.open());
    const QString table = QStringLiteral("tblAudioMain");
    for (int id = 1; id <= 3; ++id)
        QVERIFY(
            addEntry(table, id, f.dir.filePath(QStringLiteral("gone/%1.mp3").arg(id)), HardDisk));
    frmFindNoLinkEntries finder;
    initAudio(finder);
    finder.cmdSearch->click();
    QCOMPARE(listedIds(finder), (QStringList{"1", "2", "3"}));

    // Nothing is selected yet, so the click brings a hint instead of a question.
    finder.cmdKillSelectedEntries->click();
    QVERIFY(f.messages->shown.last().text.startsWith(QStringLiteral("Sie müssen erst")));

    finder.flgFoundEntries->selectRow(0);
    // setRangeSelected adds to the selection, whereas a second selectRow could replace the first.
    // Rows 0 and 2 are now selected, which are the entries 1 and 3; columns 0 to 4 cover the whole
    // row.
    finder.flgFoundEntries->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 4), true);
    f.messages->queueAnswer(MessageService::Answer::No);
    finder.cmdKillSelectedEntries->click();
    QVERIFY(f.messages->shown.last().text.contains(QStringLiteral(" 2 ")));
    QCOMPARE(f.valuesOf(table, QStringLiteral("ID")), (QStringList{"1", "2", "3"}));

    f.messages->queueAnswer(MessageService::Answer::Yes);
    // The selection outlived the refused question, so the same two rows are deleted without
    // selecting them again.
    finder.cmdKillSelectedEntries->click();
    QCOMPARE(f.valuesOf(table, QStringLiteral("ID")), QStringList{"2"});
    // The run is repeated at once.
    QCOMPARE(listedIds(finder), QStringList{"2"});
}

void TestNoLinkEntries::closeDuringARunStopsIt()
{
    LookupListFixture f;
    QVERIFY(f.open());
    for (int id = 1; id <= 5; ++id)
        QVERIFY(addEntry(QStringLiteral("tblAudioMain"), id,
                         f.dir.filePath(QStringLiteral("gone/%1.mp3").arg(id)), HardDisk));
    // The raw pointer is kept to change the hook during the run; the test must not delete it.
    auto *pump = new HookPump; // owned by the services from here
    Services::setEvents(pump);
    frmFindNoLinkEntries finder;
    initAudio(finder);
    // Shown on purpose: the later check that the dialog is not visible would prove nothing for one
    // that never was.
    finder.show();
    int pumped = 0;
    // The run pumps after the count, before its loop and before each entry.
    std::function<void()> countdown = [&] {
        // Pumps 1 and 2 come before the loop, 3 before the first entry and 4 before the second.
        // Closing at 4 therefore stops the run with most entries still unchecked.
        if (++pumped == 4)
            finder.cmdClose->click();
        // processEvents emptied the hook before this call, so it has to be set again to count the
        // next pump.
        pump->hook = countdown;
    };
    pump->hook = countdown;
    finder.cmdSearch->click();
    // The hook refers to locals of this function and must not be called after they are gone.
    pump->hook = nullptr;
    // Fewer than the five orphans shows that the run broke off and did not finish behind the
    // closed dialog.
    QVERIFY(finder.flgFoundEntries->rowCount() < 5);
    QVERIFY(!finder.isVisible());
    QCOMPARE(finder.result(), int(QDialog::Rejected));
    QVERIFY(f.messages->shown.isEmpty());
}

// An empty table ends the search with a message at once; the list stays empty.
void TestNoLinkEntries::emptyCategory()
{
    LookupListFixture f;
    QVERIFY(f.open());
    frmFindNoLinkEntries finder;
    initAudio(finder);
    finder.cmdSearch->click();
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(f.messages->shown.first().text,
             QStringLiteral("Es sind noch keine Daten in dieser Kategorie angelegt.\nSie können "
                            "deshalb keine Suche starten."));
    QCOMPARE(finder.flgFoundEntries->rowCount(), 0);
}

QTEST_MAIN(TestNoLinkEntries)
#include "tst_nolinkentries.moc"
