// The automatic adding run in the main window, with the real audio view and
// analysers, over encoder-made fixtures, a damaged file and a file that
// cannot be read.
#include "apptestsupport.h"

#include "app/frmtavlin.h"
#include "app/programparts.h"
#include "common/general.h"
#include "db/sqlitelayer.h"
#include "media/autoaddingrun.h"
#include "media/frmanimationautoadding.h"
#include "media/playerlayer.h"
#include "media/unreadfiles.h"
#include "support/otherwriter.h"
#include "tree/ctl_treeview.h"
#include "views/audio/audiostore.h"
#include "views/audio/ctlaudio.h"
#include "views/categorykeys.h"

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// The first column of every row, in the order of the query. A failed query gives a single "ERROR"
// element with the engine's text, so a comparison with the expected list fails and shows why,
// while a query without rows gives an empty list.
QStringList column(const QString &sql)
{
    QStringList out;
    // The false keeps Qt from opening the connection here: the helper reads through the connection
    // as the test left it.
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    if (!q.exec(sql))
        return {QStringLiteral("ERROR ") + q.lastError().text()};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The audio tree's nodes, depth first, as "key|text|tag", and its current
// node.
QStringList audioTree(ctl_TreeView *tree)
{
    QStringList out;
    QTreeWidget *widget = tree->treeMedien(Kategorie::Audio);
    QList<QTreeWidgetItem *> stack;
    // The top nodes go onto the stack last to first, because takeLast takes from the end. With
    // nodes A and B the stack is B, A, so A comes out first, and its children, pushed next, come
    // out before B. The list is thus in the order in which the tree shows its nodes.
    for (int i = widget->topLevelItemCount() - 1; i >= 0; --i)
        stack << widget->topLevelItem(i);
    while (!stack.isEmpty()) {
        QTreeWidgetItem *item = stack.takeLast();
        out << ctl_TreeView::keyOf(item) + QLatin1Char('|') + item->text(0) + QLatin1Char('|') +
                   ctl_TreeView::tagOf(item);
        // Children are pushed in reverse for the same reason as the top nodes.
        for (int c = item->childCount() - 1; c >= 0; --c)
            stack << item->child(c);
    }
    // The current node is part of the list, so comparing two trees also compares which node is
    // selected.
    out << QStringLiteral("current: ") + ctl_TreeView::keyOf(widget->currentItem());
    return out;
}

// Each row as "id|value" in list order, so that one comparison covers the identifiers, the texts
// and their places.
QStringList listRows(const LookupList &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.rowCount(); ++i)
        out << list.row(i).id + QLatin1Char('|') + list.row(i).value;
    return out;
}

// An automatic adding over copies of fixtures in a folder, started from the
// main window of the given module: what the summary showed as added (and
// refreshed) lands in cells.
struct Adding
{
    // The folder chooser set in setUp reads this member through the object's address, and the
    // summary hook appends to cells in the same way. An Adding therefore has to stay where it is,
    // alive, until its run is over.
    QString folder;
    QStringList names;
    QStringList cells;
    // The tests declare the Adding after the AppWorld, so the window is destroyed before the world
    // whose catalogue it shows.
    std::unique_ptr<frmTavlin> window;

    // setting 1: the files have entries already, which the adding
    // refreshes.
    bool setUp(AppWorld &world, int modul, const QStringList &files, int setting = 0)
    {
        // Returns false at the first step that fails, and the test has to check that. The
        // catalogue is opened before the user is loaded, and the user settings are made before the
        // window is built.
        ErrPair err;
        if (!world.openCatalogue(err) || !AppWorld::loadUser(err)) {
            qWarning("%s", qPrintable(err.strErrDescr));
            return false;
        }
        folder = world.path(QStringLiteral("files"));
        QDir().mkpath(folder);
        for (int i = 0; i < files.size(); ++i) {
            // A letter in front makes the name order the list order: the second file
            // flac_tags.flac becomes b_flac_tags.flac. The tests count on this when they name the
            // first file or compare sorted paths.
            names << QString(QChar(u'a' + i)) + QLatin1Char('_') + files.at(i);
            if (!QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/media/") + files.at(i),
                             folder + QLatin1Char('/') + names.last()))
                return false;
        }
        // Existing entries get the IDs 50, 51 and so on, the title 'Old' and the full path of
        // their file in Dateipfad. The run then meets each file as known. The table and two of its
        // columns differ by category, so they are put into the text; names and paths are bound.
        if (setting == 1) {
            const bool audio = modul == 1;
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            q.prepare(
                QStringLiteral("INSERT INTO %1 (ID, %2, Dateiname, Dateipfad, %3, "
                               "Schreibgeschützt) VALUES (?, 'Old', ?, ?, 0, 0)")
                    .arg(audio ? QStringLiteral("tblAudioMain") : QStringLiteral("tblVideoMain"),
                         audio ? QStringLiteral("Liedtitel") : QStringLiteral("Filmtitel"),
                         audio ? QStringLiteral("IsCD") : QStringLiteral("IsDVD")));
            // The statement is prepared once. After exec the next addBindValue starts again at the
            // first question mark, so each round has to bind all three values in the order of the
            // columns.
            for (int i = 0; i < names.size(); ++i) {
                q.addBindValue(50 + i);
                q.addBindValue(names.at(i));
                q.addBindValue(folder + QLatin1Char('/') + names.at(i));
                if (!q.exec())
                    return false;
            }
        }
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setVideoModuleIsActive(true);
        // The startup module decides the tab the window opens on, and the adding started from the
        // window works on that category: 1 is audio, 2 is video.
        g_objUser->setStartupModule(modul);
        g_objUser->setDVDArchivIsActive(false);
        g_objUser->setAutoImportSetting(quint8(setting));
        g_objUser->setAutoFilterAudioAutoSync(false);
        ProgramParts::registerAll();
        window = std::make_unique<frmTavlin>();
        window->Form_Load();
        window->show();
        General::setFolderChooser([this](QWidget *, const QString &) { return folder; });
        // Runs in place of waiting for the user at the summary. Cell (1, 1) holds the number of
        // added files and (1, 2) the number of refreshed ones; the second is recorded only for
        // setting 1, so cells has one or two elements.
        AutoAddingRun::setSummaryWait([this, setting](frmAnimationAutoAdding *summary) {
            cells << summary->flgDetails->item(1, 1)->text();
            if (setting == 1)
                cells << summary->flgDetails->item(1, 2)->text();
        });
        // Claims success without opening anything, so no outside program starts during the test.
        PlayerLayer::setUrlOpener([](const QUrl &) { return true; });
        return true;
    }
};

} // namespace

class tst_AutoAddingMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and every data row, also after a failed one. The hooks are
    // static and the lambdas in them refer to locals of the test that has just returned, so they
    // have to be emptied before anything can call them again.
    void cleanup()
    {
        General::setFolderChooser({});
        AutoAddingRun::setSummaryWait({});
        PlayerLayer::setUrlOpener({});
    }

    void addsRefreshesAndLists_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("showList");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("updatedCell");
        QTest::addColumn<int>("flacRows");
        // Five names are found: the mp3, the ogg, the known flac, a damaged file and a dead link.
        // Setting 0 adds the mp3 and the ogg, hence 2. Setting 1 adds the same two and refreshes
        // the flac, hence "1" in the second cell. Setting 2 adds the flac as well, hence 3 added
        // and two flac rows.
        QTest::newRow("0: known file left out") << 0 << false << 2 << "" << 1;
        QTest::newRow("1: known file refreshed") << 1 << true << 2 << "1" << 1;
        QTest::newRow("2: known file added again") << 2 << false << 3 << "" << 2;
    }

    void addsRefreshesAndLists()
    {
        QFETCH(int, setting);
        QFETCH(bool, showList);
        QFETCH(int, added);
        QFETCH(QString, updatedCell);
        QFETCH(int, flacRows);

        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));

        const QString folder = world.path(QStringLiteral("scan"));
        QDir().mkpath(folder);
        for (const char *name :
             {"mp3_id3v23.mp3", "flac_tags.flac", "ogg_tags.ogg", "damaged_random.mp3"})
            QVERIFY(
                QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/media/") + QString::fromLatin1(name),
                            folder + QLatin1Char('/') + QString::fromLatin1(name)));
        // Found by the scan, gone when it is read.
        QVERIFY(
            QFile::link(folder + QStringLiteral("/nowhere"), folder + QStringLiteral("/gone.mp3")));
        const QString flac = folder + QStringLiteral("/flac_tags.flac");
        // The known file: its entry has the ID 50, the full path in Dateipfad and the title 'Old'.
        // The title later shows whether the run wrote to this entry.
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        q.prepare(QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, Dateiname, Dateipfad, "
                                 "IsCD, Schreibgeschützt) VALUES (50, 'Old', 'flac_tags.flac', ?, "
                                 "0, 0)"));
        q.addBindValue(flac);
        QVERIFY(q.exec());

        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setStartupModule(1);
        g_objUser->setDVDArchivIsActive(false);
        g_objUser->setAutoImportSetting(quint8(setting));
        g_objUser->setAutoFilterAudioAutoSync(false);
        ProgramParts::registerAll();

        frmTavlin w;
        w.Form_Load();
        w.show();
        auto *view = w.findChild<ctlAudio *>();
        QVERIFY(view);
        // The run takes its category from the tab in front, so the test makes sure that the audio
        // tab is open and that the menu offers the command before it starts.
        QCOMPARE(w.tabTavlin->currentIndex(), int(Kategorie::Audio));
        QVERIFY(w.menuItem(QStringLiteral("mnuDateiNewAutoAdd"))->isEnabled());

        General::setFolderChooser([folder](QWidget *, const QString &) { return folder; });
        QStringList cells;
        bool lockedDuringRun = false;
        // Called while CreateNewAutoAddEntry is still running. That makes it the one place where
        // the test can see the tabs and the grid locked; once the call returns they are enabled
        // again.
        AutoAddingRun::setSummaryWait([&](frmAnimationAutoAdding *window) {
            cells << window->flgDetails->item(1, 1)->text()
                  << window->flgDetails->item(1, 2)->text();
            lockedDuringRun = !w.tabTavlin->isEnabled() && !view->grid()->isEnabled();
        });
        QString opened;
        PlayerLayer::setUrlOpener([&opened](const QUrl &url) {
            opened = url.toLocalFile();
            return true;
        });
        // The first failing file (the damaged one): go on; the list: shown
        // or not.
        world.messages->queueAnswer(MessageService::Answer::Yes);
        world.messages->queueAnswer(showList ? MessageService::Answer::Yes
                                             : MessageService::Answer::No);
        w.CreateNewAutoAddEntry();

        // For setting 1 this is "2" and "1". For settings 0 and 2 the second cell is an empty
        // text, not "0".
        QCOMPARE(cells, (QStringList{QString::number(added), updatedCell}));
        QVERIFY(lockedDuringRun);
        const QStringList texts = world.shownTexts();
        QVERIFY2(texts.size() == 2, qPrintable(texts.join(QStringLiteral(" || "))));
        QVERIFY(texts.at(0).contains(folder + QStringLiteral("/damaged_random.mp3")));

        // Entries: every readable file once more, no placeholder, the known
        // file refreshed (1) or doubled (2).
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE Dateiname = "
                                       "'--NewEntry--'")),
                 QStringList{QStringLiteral("0")});
        // The 1 is the entry that was there before. Settings 0 and 1 end with 3 rows, setting 2
        // with 4.
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain")),
                 QStringList{QString::number(1 + added)});
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE Dateiname = "
                                       "'flac_tags.flac'")),
                 QStringList{QString::number(flacRows)});
        // Only setting 1 may touch the old entry. With setting 2 the file's title goes into a
        // second row and this one keeps 'Old'.
        QCOMPARE(column(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 50")),
                 QStringList{setting == 1 ? QStringLiteral("Flac Title") : QStringLiteral("Old")});
        QVERIFY(column(QStringLiteral("SELECT Liedtitel FROM tblAudioMain"))
                    .contains(QStringLiteral("Ogg Title")));
        // The damaged file is no entry.
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE Dateiname = "
                                       "'damaged_random.mp3'")),
                 QStringList{QStringLiteral("0")});

        // The error list: shown from the private temporary folder, or gone.
        const QDir lists(AutoAddingRun::errorListFolder());
        const QStringList written =
            lists.entryList({UnreadFiles::fileNamePrefix() + QLatin1Char('*')}, QDir::Files);
        // Counts all lists in the folder, not only those of this row. It holds because a row that
        // shows its list also removes it further down; a list left by setting 1 would make the row
        // for setting 2 fail.
        QCOMPARE(written.size(), showList ? 1 : 0);
        // first() is reached only with showList, and the comparison above has then established
        // that there is exactly one file. Without the list the path is empty, and so is opened,
        // because the opener was never called.
        const QString list = showList ? lists.filePath(written.first()) : QString();
        QCOMPARE(opened, list);
        if (showList) {
            QFile file(list);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The whole text is compared: a heading, then for each file its path and an indented
            // reason, with \r\n as line ends. The dead link is listed with a reason of its own,
            // though no question was asked about it.
            QCOMPARE(QString::fromUtf8(file.readAll()),
                     QStringLiteral("Folgende Audio-Dateien konnten nicht durch AutoAdding "
                                    "eingelesen werden:\r\n") +
                         folder +
                         QStringLiteral("/damaged_random.mp3\r\n"
                                        "    Die Datei enthält keine lesbaren Audiodaten.\r\n") +
                         folder +
                         QStringLiteral("/gone.mp3\r\n"
                                        "    Datei nicht gefunden.\r\n"));
            // In Qt's permission flags 0x0070 stands for the group and 0x0007 for others, so the
            // folder of the list must give neither of them any right.
            QCOMPARE(QFileInfo(QFileInfo(list).absolutePath()).permissions() & 0x0077, 0);
            QFile::remove(list);
        }

        // Everything released, and the view sorts again.
        QVERIFY(w.tabTavlin->isEnabled());
        QVERIFY(w.tabKategorie->isEnabled());
        QVERIFY(view->grid()->isEnabled());
        // One more than the number of entries: with setting 0 the table holds 3 and Rows gives 4.
        QCOMPARE(view->Rows(), 2 + added);
        w.close();
    }

    void treeAndListsHoldTheNewValues()
    {
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        const QString folder = world.path(QStringLiteral("scan"));
        QDir().mkpath(folder);
        // Artist "Fixture Artist", album "Fixture Album"; genres Blues
        // (flac), Rock (mp3).
        for (const char *name : {"mp3_id3v23.mp3", "flac_tags.flac", "ogg_tags.ogg"})
            QVERIFY(
                QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/media/") + QString::fromLatin1(name),
                            folder + QLatin1Char('/') + QString::fromLatin1(name)));
        // The catalogue knows the artist and a genre in other letter case,
        // and values that sort around the new ones.
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // The lookup tables are emptied first, so that the fixed IDs are free and only the known
        // values can decide the order checked later. The texts go through fromUtf8 because 'Ärger'
        // is not plain ASCII.
        for (const char *sql :
             {"DELETE FROM tblAudioGenre", "DELETE FROM tblInterpret", "DELETE FROM tblAlbum",
              "INSERT INTO tblAudioGenre (ID, AudioGenre) VALUES (61, 'rock'), (62, 'Acid'), "
              "(63, 'Zydeco')",
              "INSERT INTO tblInterpret (ID, Interpret) VALUES (71, 'FIXTURE artist'), "
              "(72, 'Zappa')",
              "INSERT INTO tblAlbum (ID, Album) VALUES (81, 'Ärger'), (82, 'Abbey Road')",
              "INSERT INTO tblAudioMain (Liedtitel, nInterpret, nAlbum, nGenre) VALUES "
              "('Old', 72, 82, 62)"})
            QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));

        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setStartupModule(1);
        g_objUser->setDVDArchivIsActive(false);
        g_objUser->setAutoImportSetting(0);
        // The other tests that set this switch it off. Here it is on, and the automatic nodes of
        // the tree are expected to follow the entries the run adds.
        g_objUser->setAutoFilterAudioAutoSync(true);
        ProgramParts::registerAll();

        frmTavlin w;
        w.Form_Load();
        w.show();
        auto *view = w.findChild<ctlAudio *>();
        auto *tree = w.findChild<ctl_TreeView *>();
        QVERIFY(view && tree);
        // Boxes as the user met them before the run: the albums' box,
        // filled when first used, was entered.
        view->cboGenre->showPopup();
        view->cboGenre->hidePopup();
        // sendEvent delivers the event at once, so the box is filled when the call returns,
        // whether or not the window really has the focus.
        QFocusEvent enter(QEvent::FocusIn);
        QApplication::sendEvent(view->cboAlbum, &enter);
        // The two albums in the catalogue so far, 'Ärger' and 'Abbey Road'. The third has to come
        // from the run.
        QCOMPARE(view->cboAlbum->count(), 2);
        General::setFolderChooser([folder](QWidget *, const QString &) { return folder; });
        AutoAddingRun::setSummaryWait([](frmAnimationAutoAdding *) {});
        w.CreateNewAutoAddEntry();
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain")),
                 QStringList{QStringLiteral("4")});

        // The known artist and genre took the new entries; album and genre
        // new to the catalogue were added once.
        QCOMPARE(column(QStringLiteral("SELECT DISTINCT nInterpret FROM tblAudioMain WHERE "
                                       "Liedtitel <> 'Old'")),
                 QStringList{QStringLiteral("71")});
        // The mp3 carries "Rock" and has to use the existing 'rock' with the ID 61.
        QCOMPARE(column(QStringLiteral("SELECT nGenre FROM tblAudioMain WHERE Liedtitel = "
                                       "'Second Title'")),
                 QStringList{QStringLiteral("61")});
        // Sorted by ID, the new album stands last, and it stands there once although all three
        // files name it.
        QCOMPARE(column(QStringLiteral("SELECT Album FROM tblAlbum ORDER BY ID")),
                 (QStringList{QStringLiteral("Ärger"), QStringLiteral("Abbey Road"),
                              QStringLiteral("Fixture Album")}));

        // The tree shows what a tree built now shows, the new nodes in
        // their places.
        const QStringList shown = audioTree(tree);
        ctl_TreeView fresh;
        QVERIFY(fresh.Init(err));
        QCOMPARE(shown, audioTree(&fresh));
        for (const char *key : {"AUDIO.AUTO.ALBUM.FIXTURE ALBUM", "AUDIO.AUTO.GENRE.BLUES",
                                "AUDIO.AUTO.INTERPRET.FIXTURE ARTIST"})
            QVERIFY2(tree->node(Kategorie::Audio, QString::fromLatin1(key)), key);
        QStringList genres;
        QTreeWidgetItem *group = tree->node(Kategorie::Audio, QStringLiteral("Audio.Auto.Genre"));
        for (int i = 0; i < group->childCount(); ++i)
            genres << group->child(i)->text(0);
        // The tree sorts without regard to case: 'rock' stands between Blues and Zydeco. It also
        // keeps the catalogue's spelling, not the "Rock" of the file.
        QCOMPARE(genres, (QStringList{"Acid", "Blues", "rock", "Zydeco"}));

        // The view's lists and the genre box hold the new values where a
        // new read puts them.
        for (AudioLookup kind : {AudioLookup::Album, AudioLookup::Interpret, AudioLookup::Genre}) {
            // Reads the same lookup afresh with its own list statement. Comparing the rows in
            // order shows that a new value was put in its right place and not just appended, and
            // that the rows after it kept their IDs.
            LookupList read;
            QVERIFY(LoadComboOrMenueData(read, true,
                                         QString::fromLatin1(audioLookupDef(kind).listSql), nullptr,
                                         nullptr, err));
            const LookupList &list = kind == AudioLookup::Album       ? view->ma2_strAlbum
                                     : kind == AudioLookup::Interpret ? view->ma2_strInterpret
                                                                      : view->ma2_strGenre;
            QCOMPARE(listRows(list), listRows(read));
        }
        // Text and item data together. The data is expected to be the row's place in the list,
        // counted from 0, so a value inserted in the middle has to raise the number of each item
        // behind it.
        const auto items = [](const QComboBox *combo) {
            QStringList out;
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString();
            return out;
        };
        // Other than in the tree, capitals come before small letters here, so 'rock' follows
        // Zydeco. In the album box 'Ärger' comes after the plain letters for the same kind of
        // reason.
        QCOMPARE(items(view->cboGenre), (QStringList{"Acid=0", "Blues=1", "Zydeco=2", "rock=3"}));
        QCOMPARE(items(view->cboAlbum),
                 (QStringList{"Abbey Road=0", "Fixture Album=1", "Ärger=2"}));
        w.close();
    }

    void everyFixtureGivesItsFieldsOrAListedFailure()
    {
        // Encoder-made files of every kind, and three that hold no audio
        // that can be read.
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        const QString folder = world.path(QStringLiteral("music"));
        QDir().mkpath(folder);
        // Twelve files: nine with readable audio, the truncated one among them, and three without.
        // The nine are the number in the summary and the three are the lines of the list.
        for (const char *name :
             {"mp3_tsse_id3v1.mp3", "mp3_id3v23.mp3", "mp3_id3v24.mp3", "mp3_ape_id3v1.mp3",
              "flac_tags.flac", "ogg_tags.ogg", "mp4_aac.m4a", "wav_tags.wav", "damaged_empty.mp3",
              "damaged_random.mp3", "damaged_noaudio.m4a", "truncated_audio.mp3"})
            QVERIFY(
                QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/media/") + QString::fromLatin1(name),
                            folder + QLatin1Char('/') + QString::fromLatin1(name)));
        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setStartupModule(1);
        g_objUser->setDVDArchivIsActive(false);
        g_objUser->setAutoImportSetting(0);
        g_objUser->setAutoFilterAudioAutoSync(false);
        ProgramParts::registerAll();
        frmTavlin w;
        w.Form_Load();
        w.show();
        General::setFolderChooser([folder](QWidget *, const QString &) { return folder; });
        QStringList cells;
        // Takes both cells, as no file is known here: the second has to be an empty text.
        AutoAddingRun::setSummaryWait([&cells](frmAnimationAutoAdding *window) {
            cells << window->flgDetails->item(1, 1)->text()
                  << window->flgDetails->item(1, 2)->text();
        });
        QString opened;
        PlayerLayer::setUrlOpener([&opened](const QUrl &url) {
            opened = url.toLocalFile();
            return true;
        });
        world.messages->queueAnswer(MessageService::Answer::Yes); // go on
        world.messages->queueAnswer(MessageService::Answer::Yes); // show the list
        w.CreateNewAutoAddEntry();

        // Asked once, at the first file that failed; then about the list.
        const QStringList texts = world.shownTexts();
        QVERIFY2(texts.size() == 2, qPrintable(texts.join(QStringLiteral(" || "))));
        // The files are read in the order of their names, so damaged_empty.mp3 is the first to
        // fail. The two failures after it are not asked about again, which the count of two
        // messages shows.
        QVERIFY(texts.at(0).contains(folder + QStringLiteral("/damaged_empty.mp3")));
        QVERIFY(texts.at(1).startsWith(QStringLiteral("Es wurden Fehler beim Einlesen")));
        QCOMPARE(cells, (QStringList{QStringLiteral("9"), QString()}));

        // file | title | artist | album | genre | year | track | codec | medium
        const QStringList entries = column(QStringLiteral(
            "SELECT m.Dateiname || '|' || m.Liedtitel || '|' || IFNULL(i.Interpret, '') || '|' "
            "|| IFNULL(a.Album, '') || '|' || IFNULL(g.AudioGenre, '') || '|' || IFNULL(j.Jahr, "
            "'') || '|' || IFNULL(m.SongNr, '') || '|' || IFNULL(c.Codec, '') || '|' || "
            "IFNULL(md.Medium, '') FROM tblAudioMain m LEFT JOIN tblInterpret i ON i.ID = "
            "m.nInterpret LEFT JOIN tblAlbum a ON a.ID = m.nAlbum LEFT JOIN tblAudioGenre g ON "
            "g.ID = m.nGenre LEFT JOIN tblJahr j ON j.ID = m.nJahr LEFT JOIN tblAudioCodec c ON "
            "c.ID = m.nCodec LEFT JOIN tblMedium md ON md.ID = m.nMedium ORDER BY m.Dateiname"));
        // Every readable fixture has the same artist and album, so only the other fields tell the
        // rows apart.
        const QString by = QStringLiteral("Fixture Artist|Fixture Album|");
        QCOMPARE(
            entries,
            (QStringList{
                QStringLiteral("flac_tags.flac|Flac Title|") + by + "Blues|1985|7|FLAC|FLAC",
                QStringLiteral("mp3_ape_id3v1.mp3|Ape Title|") + by + "Jazz|1994|9|MP3|MP3",
                QStringLiteral("mp3_id3v23.mp3|Second Title|") + by + "Rock|1999|3|MP3|MP3",
                QStringLiteral("mp3_id3v24.mp3|Dritter Titel äöü|") + by +
                    "Pop (Live)|2010|12|MP3|MP3",
                QStringLiteral("mp3_tsse_id3v1.mp3|Tsse Title|") + by + "Rock|2004|6|MP3|MP3",
                QStringLiteral("mp4_aac.m4a|Mp4 Title|") + by + "Jazz|2015|5|MP4|MP4",
                QStringLiteral("ogg_tags.ogg|Ogg Title|") + by + "Rock|2021||OGG|OGG",
                QStringLiteral("truncated_audio.mp3|Second Title|") + by + "Rock|1999|3|MP3|MP3",
                QStringLiteral("wav_tags.wav|Wav Title|") + by + "Ambient|2007||WAV|WAV",
            }));

        // The three files without readable audio, in the order they failed,
        // each with its reason.
        const QString noAudio =
            QStringLiteral("    Die Datei enthält keine lesbaren Audiodaten.\r\n");
        // Checks the place before the file is read: the opener must have been given a path inside
        // the error list folder. An empty path, as when no list was opened, fails here with a
        // clear message.
        QVERIFY2(opened.startsWith(AutoAddingRun::errorListFolder() + QLatin1Char('/')),
                 qPrintable(opened));
        QFile list(opened);
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(list.readAll()),
                 QStringLiteral("Folgende Audio-Dateien konnten nicht durch AutoAdding "
                                "eingelesen werden:\r\n") +
                     folder + QStringLiteral("/damaged_empty.mp3\r\n") + noAudio + folder +
                     QStringLiteral("/damaged_noaudio.m4a\r\n") + noAudio + folder +
                     QStringLiteral("/damaged_random.mp3\r\n") + noAudio);
        // Taken away because other tests count or compare the lists in this folder.
        list.remove();
        w.close();
    }

    // An entry the view cannot store ends the run in either category: the
    // entries before it stay, it is listed, nothing after it is read.
    void entryThatCannotBeStoredEndsTheRun_data()
    {
        // The table and the heading of the list differ by category; the course of the run has to
        // be the same in both.
        QTest::addColumn<int>("modul");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("listHead");
        QTest::newRow("audio") << 1 << "tblAudioMain"
                               << QStringList{"mp3_id3v23.mp3", "flac_tags.flac", "ogg_tags.ogg"}
                               << "Folgende Audio-Dateien konnten nicht durch AutoAdding "
                                  "eingelesen werden:";
        QTest::newRow("video") << 2 << "tblVideoMain"
                               << QStringList{"video_h264_aac.mkv", "video_mpeg1.mpg",
                                              "video_xvid_mp3.avi"}
                               << "Folgende Video-Dateien konnten nicht durch AutoAdding "
                                  "eingelesen werden:";
    }
    void entryThatCannotBeStoredEndsTheRun()
    {
        QFETCH(int, modul);
        QFETCH(QString, table);
        QFETCH(QStringList, files);
        QFETCH(QString, listHead);
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        const QString folder = world.path(QStringLiteral("files"));
        QDir().mkpath(folder);
        // Named so that the scan reads them in this order.
        const QStringList names{QStringLiteral("a_") + files.at(0),
                                QStringLiteral("b_") + files.at(1),
                                QStringLiteral("c_") + files.at(2)};
        for (int i = 0; i < 3; ++i)
            QVERIFY(QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/media/") + files.at(i),
                                folder + QLatin1Char('/') + names.at(i)));
        // The catalogue refuses the second file's entry when it is stored.
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // The trigger fires on UPDATE only. A new entry begins as a placeholder row and gets its
        // file name when it is stored, so the insert goes through and the storing fails.
        // RAISE(ABORT) undoes that statement and hands 'refused' to the program as the reason.
        QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 WHEN "
                                       "NEW.Dateiname = '%2' BEGIN SELECT RAISE(ABORT, "
                                       "'refused'); END")
                            .arg(table, names.at(1))),
                 qPrintable(q.lastError().text()));

        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setVideoModuleIsActive(true);
        g_objUser->setStartupModule(modul);
        g_objUser->setDVDArchivIsActive(false);
        g_objUser->setAutoImportSetting(0);
        g_objUser->setAutoFilterAudioAutoSync(false);
        ProgramParts::registerAll();
        frmTavlin w;
        w.Form_Load();
        w.show();
        QCOMPARE(w.tabTavlin->currentIndex(), Kategorie::indexOfModul(modul));
        General::setFolderChooser([folder](QWidget *, const QString &) { return folder; });
        QStringList cells;
        AutoAddingRun::setSummaryWait([&cells](frmAnimationAutoAdding *window) {
            cells << window->flgDetails->item(1, 1)->text();
        });
        QString opened;
        PlayerLayer::setUrlOpener([&opened](const QUrl &url) {
            opened = url.toLocalFile();
            return true;
        });
        // The refused store is a message to be confirmed with Ok, not a question whether to go on.
        // The second answer belongs to the question about the list.
        world.messages->queueAnswer(MessageService::Answer::Ok);  // not stored
        world.messages->queueAnswer(MessageService::Answer::Yes); // show the list
        w.CreateNewAutoAddEntry();

        const QStringList texts = world.shownTexts();
        QVERIFY2(texts.size() == 2, qPrintable(texts.join(QStringLiteral(" || "))));
        QVERIFY(
            texts.at(0).startsWith(QStringLiteral("Der Eintrag konnte nicht gespeichert werden.")));
        QVERIFY(texts.at(1).startsWith(QStringLiteral("Es wurden Fehler beim Einlesen")));
        // Only the first file counts as added. The third could be read and stored, but the run has
        // ended before it.
        QCOMPARE(cells, QStringList{QStringLiteral("1")});
        // One name also means that the placeholder row of the refused file is gone, and that
        // nothing was made for the third file.
        QCOMPARE(column(QStringLiteral("SELECT Dateiname FROM %1 ORDER BY ID").arg(table)),
                 QStringList{names.at(0)});
        QVERIFY2(opened.startsWith(AutoAddingRun::errorListFolder() + QLatin1Char('/')),
                 qPrintable(opened));
        QFile list(opened);
        QVERIFY(list.open(QIODevice::ReadOnly));
        // The file, and why: its entry was not stored, with the catalogue's
        // reason (the engine's text follows the trigger's).
        const QStringList lines = QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n"));
        // Splitting at \r\n gives the heading, the path, the reason and an empty text behind the
        // last line end, hence four. A second listed file would add two more lines.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.mid(0, 2), (QStringList{listHead, folder + QLatin1Char('/') + names.at(1)}));
        QVERIFY2(lines.at(2).startsWith(
                     QStringLiteral("    Der Eintrag konnte nicht gespeichert werden. refused")),
                 qPrintable(lines.at(2)));
        QCOMPARE(lines.at(3), QString());
        list.remove();
        w.close();
    }

    // Another program holds the catalogue for writing while the files are
    // added or refreshed: a refused store, like a full disk. The run ends
    // with the refusal message naming the file not stored, asks nothing
    // about the file and lists none as unreadable.
    void catalogueHeldByAnotherWriterRefusesTheStore_data()
    {
        QTest::addColumn<int>("modul");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("files");
        // 1: the files have entries, which the run refreshes.
        QTest::addColumn<int>("setting");
        const QStringList audio{"mp3_id3v23.mp3", "flac_tags.flac", "ogg_tags.ogg"};
        const QStringList video{"video_h264_aac.mkv", "video_mpeg1.mpg", "video_xvid_mp3.avi"};
        // Setting 0 stores new rows, setting 1 changes rows that exist. Each category goes through
        // both ways of writing, and the refusal has to look the same in all four.
        QTest::newRow("audio") << 1 << "tblAudioMain" << audio << 0;
        QTest::newRow("video") << 2 << "tblVideoMain" << video << 0;
        QTest::newRow("audio, refreshed") << 1 << "tblAudioMain" << audio << 1;
        QTest::newRow("video, refreshed") << 2 << "tblVideoMain" << video << 1;
    }
    void catalogueHeldByAnotherWriterRefusesTheStore()
    {
        QFETCH(int, modul);
        QFETCH(QString, table);
        QFETCH(QStringList, files);
        QFETCH(int, setting);
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        const QString folder = world.path(QStringLiteral("files"));
        QDir().mkpath(folder);
        QStringList names;
        for (int i = 0; i < files.size(); ++i) {
            // The letter in front makes names.first() the first file the run tries to store, the
            // one the message has to name.
            names << QString(QChar(u'a' + i)) + QLatin1Char('_') + files.at(i);
            QVERIFY(QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/media/") + files.at(i),
                                folder + QLatin1Char('/') + names.last()));
        }
        const bool audio = modul == 1;
        const QString title = audio ? QStringLiteral("Liedtitel") : QStringLiteral("Filmtitel");
        // What the table has to hold after the run, as "name title". It stays empty for setting 0;
        // with setting 1 it has elements such as "a_mp3_id3v23.mp3 Old", so a refresh that got
        // through in part would show in the title.
        QStringList entries; // the entries' names and titles before the run
        if (setting == 1) {
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            QVERIFY(q.prepare(
                QStringLiteral("INSERT INTO %1 (ID, %2, Dateiname, Dateipfad, %3, "
                               "Schreibgeschützt) VALUES (?, 'Old', ?, ?, 0, 0)")
                    .arg(table, title, audio ? QStringLiteral("IsCD") : QStringLiteral("IsDVD"))));
            for (int i = 0; i < names.size(); ++i) {
                q.addBindValue(50 + i);
                q.addBindValue(names.at(i));
                q.addBindValue(folder + QLatin1Char('/') + names.at(i));
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
                entries << names.at(i) + QStringLiteral(" Old");
            }
        }
        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setVideoModuleIsActive(true);
        g_objUser->setStartupModule(modul);
        g_objUser->setDVDArchivIsActive(false);
        g_objUser->setAutoImportSetting(quint8(setting));
        g_objUser->setAutoFilterAudioAutoSync(false);
        ProgramParts::registerAll();
        frmTavlin w;
        w.Form_Load();
        w.show();
        General::setFolderChooser([folder](QWidget *, const QString &) { return folder; });
        QStringList cells;
        AutoAddingRun::setSummaryWait([&cells](frmAnimationAutoAdding *window) {
            cells << window->flgDetails->item(1, 1)->text();
        });
        QString opened;
        PlayerLayer::setUrlOpener([&opened](const QUrl &url) {
            opened = url.toLocalFile();
            return true;
        });

        // The other program's write lock, held for the whole run.
        const QString holderName = QStringLiteral("holder");
        {
            // The block ends the life of the query and of the local connection handles, while the
            // connection itself stays open under its name and keeps its transaction. It takes the
            // file name and options of the program's own connection, so both work on the same
            // catalogue.
            const QSqlDatabase main = QSqlDatabase::database(g_conMainDB);
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
            holder.setConnectOptions(main.connectOptions());
            holder.setDatabaseName(main.databaseName());
            QVERIFY(holder.open());
            QSqlQuery hold(holder);
            // BEGIN IMMEDIATE takes the write lock at once and still lets others read. The run can
            // therefore compare the files with the catalogue and read them, and is stopped only
            // when it stores.
            QVERIFY2(hold.exec(QStringLiteral("BEGIN IMMEDIATE")),
                     qPrintable(hold.lastError().text()));
        }
        // The engine waits a moment, not the program's seconds.
        QVERIFY(QSqlQuery(QSqlDatabase::database(g_conMainDB))
                    .exec(QStringLiteral("PRAGMA busy_timeout = 100")));
        // Releases the lock on every way out, also when a check below returns early. The inner
        // block is needed because removeDatabase wants no QSqlDatabase object of that name to be
        // left. Being declared after the window, the guard runs before the window is destroyed.
        const auto release = qScopeGuard([&holderName] {
            {
                QSqlDatabase holder = QSqlDatabase::database(holderName, false);
                QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
                holder.close();
            }
            QSqlDatabase::removeDatabase(holderName);
        });
        const QDir lists(AutoAddingRun::errorListFolder());
        const auto listsWritten = [&lists] {
            return lists.entryList({UnreadFiles::fileNamePrefix() + QLatin1Char('*')}, QDir::Files);
        };
        // Compared with the folder after the run, so lists from elsewhere do not matter.
        const QStringList listsBefore = listsWritten();
        w.CreateNewAutoAddEntry();

        const QStringList texts = world.shownTexts();
        // Three files, but one message: the run stops at the first refusal and does not meet the
        // lock again with each file.
        QVERIFY2(texts.size() == 1, qPrintable(texts.join(QStringLiteral(" || "))));
        const QString told = texts.first();
        QVERIFY2(told.startsWith(QStringLiteral("Der Katalog hat das Speichern der eingelesenen "
                                                "Einträge abgelehnt")),
                 qPrintable(told));
        // The number is 1 since the run ended with the first file; the two behind it were never
        // read and do not count as not stored.
        QVERIFY2(told.contains(QStringLiteral("Nicht gespeicherte Einträge: 1\n")),
                 qPrintable(told));
        QVERIFY2(told.contains(folder + QLatin1Char('/') + names.first()), qPrintable(told));
        // The log's place stays in the log.
        QVERIFY2(!told.contains(QStringLiteral("Function")), qPrintable(told));
        // The summary is still shown after a refusal, and it must not count the file whose store
        // failed.
        QCOMPARE(cells, QStringList{QStringLiteral("0")});
        QVERIFY(opened.isEmpty());
        QCOMPARE(listsWritten(), listsBefore);
        // With setting 0 this list has to be empty, which also rules out a placeholder row that
        // stayed behind. Reading works although the other connection still holds its lock.
        QCOMPARE(column(QStringLiteral("SELECT Dateiname || ' ' || %1 FROM %2 ORDER BY ID")
                            .arg(title, table)),
                 entries);
        w.close();
    }

    // Another program writes the catalogue while the files are added: it
    // holds its write lock as long as a run of this program can hold it at
    // a stretch. The adding waits for it: every file is added, nothing is
    // told, and the other program's write stays.
    void addingWaitsForAnotherProgramsWrite_data()
    {
        QTest::addColumn<int>("modul");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("setting");
        const QStringList audio{"mp3_id3v23.mp3", "flac_tags.flac", "ogg_tags.ogg"};
        // Two videos are enough here; the checks take their numbers from the length of the list.
        const QStringList video{"video_h264_aac.mkv", "video_mpeg1.mpg"};
        QTest::newRow("audio") << 1 << "tblAudioMain" << audio << 0;
        QTest::newRow("video") << 2 << "tblVideoMain" << video << 0;
        QTest::newRow("audio, refreshed") << 1 << "tblAudioMain" << audio << 1;
        QTest::newRow("video, refreshed") << 2 << "tblVideoMain" << video << 1;
    }
    void addingWaitsForAnotherProgramsWrite()
    {
        QFETCH(int, modul);
        QFETCH(QString, table);
        QFETCH(QStringList, files);
        QFETCH(int, setting);
        AppWorld world;
        Adding adding;
        // Unlike in the tests with a held lock, the wait of the program's connection is left as it
        // is, because that wait is what is tested.
        QVERIFY(adding.setUp(world, modul, files, setting));
        QProcess writer;
        // The writer is a process of its own and gets the path from the engine's handle, so it
        // writes to the very file the program has open. It holds the lock for LongestRunHoldMs; a
        // longer hold could outlast the program's wait.
        QVERIFY(OtherWriter::start(
            writer,
            QString::fromUtf8(sqlite3_db_filename(
                SqliteLayer::handle(QSqlDatabase::database(g_conMainDB)), "main")),
            SqliteLayer::LongestRunHoldMs));
        adding.window->CreateNewAutoAddEntry();
        // The writer's end and its exit code are checked before the catalogue is read, so its row
        // can be expected there and a writer that failed is not mistaken for a lost write.
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitCode(), 0);

        QCOMPARE(world.shownTexts(), QStringList());
        const QString all = QString::number(files.size());
        // With setting 1 no file is added and all are refreshed, so three audio files give "0" and
        // "3". With setting 0 only the first cell was recorded, giving "3".
        const QStringList shown =
            setting == 1 ? QStringList{QStringLiteral("0"), all} : QStringList{all};
        QCOMPARE(adding.cells, shown);
        QStringList added;
        for (const QString &name : std::as_const(adding.names))
            added << adding.folder + QLatin1Char('/') + name;
        // The letters in front of the names put the sorted paths in the order of the list. Each
        // path may occur once only, so a file stored twice after the wait would fail here.
        QCOMPARE(column(QStringLiteral("SELECT Dateipfad FROM %1 ORDER BY Dateipfad").arg(table)),
                 added);
        // The row the other program wrote. It shows that the run waited for the write and did not
        // undo it.
        QCOMPARE(column(QStringLiteral("SELECT Person FROM tblLeiher WHERE Person = 'Carla'")),
                 QStringList{QStringLiteral("Carla")});
        adding.window->close();
    }

    // Another program holds the catalogue past the wait while the files
    // found are compared with it: the adding stops at the first file,
    // reads none, and tells once, in the user's language, what it did not
    // do and why; no file is listed as unreadable.
    void addingAgainstAHeldCatalogueTellsOnce_data()
    {
        QTest::addColumn<int>("modul");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("audio") << 1 << "tblAudioMain"
                               << QStringList{"mp3_id3v23.mp3", "flac_tags.flac", "ogg_tags.ogg"};
        QTest::newRow("video") << 2 << "tblVideoMain"
                               << QStringList{"video_h264_aac.mkv", "video_mpeg1.mpg"};
    }
    void addingAgainstAHeldCatalogueTellsOnce()
    {
        QFETCH(int, modul);
        QFETCH(QString, table);
        QFETCH(QStringList, files);
        AppWorld world;
        Adding adding;
        // No setting is given, so it is 0 and the table starts empty.
        QVERIFY(adding.setUp(world, modul, files));
        const QString holderName = QStringLiteral("holder");
        {
            const QSqlDatabase main = QSqlDatabase::database(g_conMainDB);
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
            holder.setConnectOptions(main.connectOptions());
            holder.setDatabaseName(main.databaseName());
            QVERIFY(holder.open());
            QSqlQuery hold(holder);
            // Nobody may even read.
            QVERIFY2(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")),
                     qPrintable(hold.lastError().text()));
        }
        // A named lambda because it is used twice: by the guard, when a check fails early, and by
        // hand at the end, when the table has to be read.
        const auto release = [&holderName] {
            {
                QSqlDatabase holder = QSqlDatabase::database(holderName, false);
                QSqlQuery(holder).exec(QStringLiteral("ROLLBACK"));
                holder.close();
            }
            QSqlDatabase::removeDatabase(holderName);
        };
        auto released = qScopeGuard(release);
        // The engine waits a moment, not the program's seconds.
        QVERIFY(QSqlQuery(QSqlDatabase::database(g_conMainDB))
                    .exec(QStringLiteral("PRAGMA busy_timeout = 100")));
        const QDir lists(AutoAddingRun::errorListFolder());
        const auto listsWritten = [&lists] {
            return lists.entryList({UnreadFiles::fileNamePrefix() + QLatin1Char('*')}, QDir::Files);
        };
        const QStringList listsBefore = listsWritten();
        adding.window->CreateNewAutoAddEntry();

        // The text names 5 seconds although the engine's wait was cut to 100 milliseconds above,
        // so the number does not follow the connection's setting. The last line counts all files
        // found, since the run stopped before it had compared the first.
        QCOMPARE(world.shownTexts(),
                 QStringList{QStringLiteral("AutoAdding wurde beendet, bevor die gefundenen "
                                            "Dateien mit dem Katalog verglichen werden konnten; "
                                            "es wurde keine Datei eingelesen. Ein anderes "
                                            "Programm hält den Katalog zum Schreiben fest; "
                                            "Tavlin hat 5 Sekunden darauf gewartet, dass er "
                                            "wieder frei wird.\nNicht verglichene Dateien: ") +
                             QString::number(files.size())});
        QCOMPARE(listsWritten(), listsBefore);
        // No summary either: the hook that fills cells was never called, unlike after a refused
        // store, where it shows "0".
        QCOMPARE(adding.cells, QStringList());
        // The guard is dismissed first, or it would release a second time on leaving. The lock has
        // to go before the next query, because under BEGIN EXCLUSIVE that query could not read the
        // table.
        released.dismiss();
        release();
        QCOMPARE(column(QStringLiteral("SELECT count(*) FROM %1").arg(table)),
                 QStringList{QStringLiteral("0")});
        adding.window->close();
    }

    void cancelledFolderChoiceChangesNothing()
    {
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setStartupModule(1);
        g_objUser->setDVDArchivIsActive(false);
        ProgramParts::registerAll();
        frmTavlin w;
        w.Form_Load();
        // An empty path is what the chooser gives when the user cancels.
        General::setFolderChooser([](QWidget *, const QString &) { return QString(); });
        bool summary = false;
        // Only notes that it was called. With no folder the run must end before it has anything to
        // sum up.
        AutoAddingRun::setSummaryWait([&summary](frmAnimationAutoAdding *) { summary = true; });
        w.CreateNewAutoAddEntry();
        QVERIFY(!summary);
        QVERIFY2(world.shownTexts().isEmpty(),
                 qPrintable(world.shownTexts().join(QStringLiteral(" || "))));
        // The tabs have to be usable after the cancelled choice, as they are after a full run.
        QVERIFY(w.tabTavlin->isEnabled());
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain")),
                 QStringList{QStringLiteral("0")});
    }
};

int main(int argc, char **argv)
{
    // The same executable also serves as the other program that writes to the catalogue. A result
    // of 0 or more is the exit code of that role and ends the process here, before a QApplication
    // is made; a negative one means that the tests are to run.
    if (const int child = OtherWriter::runIfAsked(argc, argv); child >= 0)
        return child;
    QApplication app(argc, argv);
    tst_AutoAddingMainWindow test;
    // Tells Qt Test where this source lies, which QTEST_MAIN would do by itself; a main written by
    // hand has to do it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_autoaddingmainwindow.moc"
