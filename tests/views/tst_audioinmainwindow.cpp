/*
 * Runs the audio view inside the main window, and once on its own, and checks both what it shows
 * and what reaches the catalogue's tables. Each test starts with its own AppWorld and installs its
 * hooks and settings before it builds a window or view, since these are looked up while the window
 * loads and entries are made. User actions are played by setting widget texts, selecting grid rows
 * and triggering menu actions, and the results are read back by SQL over the g_conMainDB
 * connection. The disc test also replaces the drive, the shop and the dialogs, so that the whole
 * path from table of contents to lending history runs unattended.
 */
#include "../shared/productsearchtestsupport.h"
#include "app/apptestsupport.h"
#include "cdlookup/halvaneworld.h"

#include "app/frmtavlin.h"
#include "common/columnabstractionlayer.h"
#include "common/general.h"
#include "disctoc/linuxdrive.h"
#include "lending/verleihmanager.h"
#include "shared/productsearch.h"
#include "views/audio/ctlaudio.h"
#include "views/categorykeys.h"
#include "views/cover/ctlcover.h"
#include "support/lendingdialogfakes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>

namespace {

// A drive that answers READ TOC with the bytes of a real three-track disc.
class FixtureDrive : public TocTransport
{
public:
    bool readTocPmaAtip(const QString &, quint8 format, quint16, QByteArray &answer) override
    {
        QFile f(QStringLiteral(TAVLIN_TEST_DATA "/disctoc/toc_3_tracks.bin"));
        // Format 0 is the sole format answered. Any other request fails just like a missing
        // fixture file, and the answer buffer is then left as it was.
        if (format != 0 || !f.open(QIODevice::ReadOnly))
            return false;
        // The file is reopened on each call, so repeated reads all get the complete answer from
        // its first byte.
        answer = f.readAll();
        return true;
    }
};

// Reports one optical drive under a fixed path. The path has to match the drive letter set in the
// user settings of the disc test.
class OpticalDrive : public DriveProbe
{
public:
    QList<DriveInfo> drives() const override
    {
        return {DriveInfo{QStringLiteral("/dev/sr0"), QStringLiteral("/dev/sr0"),
                          DriveInfo::Kind::Optical}};
    }
};

} // namespace

// The audio view as the program runs it: inside the main window, on a
// catalogue opened by the start-up's own connection code.
class tst_AudioInMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheCatalogueAndEditsAnEntry()
    {
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // The interpreters go in first, because the audio rows below refer to them by ID: 901 for
        // entry 1, and 902 for entries 2 and 3.
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO tblInterpret (ID, Interpret) VALUES (901, 'Abba'), (902, 'Beatles')")));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO tblAudioMain (ID, Liedtitel, nInterpret, IsCD, Schreibgeschützt) VALUES "
            "(1, 'Waterloo', 901, 0, 0), (2, 'Michelle', 902, 0, 0), (3, 'Girl', 902, 0, 0)")));
        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setStartupModule(1);
        // Registered before Form_Load(), because after that call the test expects to find a
        // ctlAudio among the window's children.
        AppHooks::setViewCreator(Kategorie::Audio, [](QWidget *parent) -> CategoryView * {
            return new ctlAudio(parent);
        });

        frmTavlin w;
        w.Form_Load();
        w.resize(1100, 800);
        w.show();
        auto *view = w.findChild<ctlAudio *>();
        QVERIFY(view);
        // Rows() counts one more than the entries: three inserted songs give 4.
        QCOMPARE(view->Rows(), 4);
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Waterloo"));
        // The counts reached the status bar.
        QVERIFY(w.statusBar()->findChildren<QLabel *>().size() > 0);
        bool counted = false;
        // One matching label is enough, so the check does not depend on which label holds the
        // count or on the text around it.
        for (QLabel *l : w.statusBar()->findChildren<QLabel *>())
            counted = counted || l->text().contains(QStringLiteral("3"));
        QVERIFY(counted);

        // Edit the second entry, move on (which saves), come back.
        qint32 row = 0;
        // GetRowFromID() writes its result into row, counted from one, while the table view counts
        // from zero. Hence the row - 1 in the selection below; without it the entry after the
        // wanted one would be selected.
        QVERIFY(view->GetRowFromID(row, QStringLiteral("2")));
        view->grid()->selectRow(row - 1);
        QCOMPARE(view->currentID(), QStringLiteral("2"));
        view->txtTitel->setText(QStringLiteral("Michelle (remastered)"));
        // Leaving the row is what triggers the save; nothing here calls a save method. The SELECT
        // below therefore tests the automatic save on a change of row.
        view->grid()->selectRow(0);
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QVERIFY(q.exec(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 2")) &&
                q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Michelle (remastered)"));
        // The grid shows the saved title.
        bool listed = false;
        // Searches all cells, so that the test does not fix the column in which the title stands.
        // The model is read without reloading it, which shows that the save also refreshed the
        // grid.
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            for (int c = 0; c < view->model()->columnCount(); ++c)
                listed =
                    listed || view->model()->text(r, c) == QLatin1String("Michelle (remastered)");
        }
        QVERIFY(listed);
        // Ends the SELECT that is still active before the window closes, because q itself lives
        // until the end of the function.
        q.finish();
        w.close();
    }

    void englishStoragesReachTheView()
    {
        AppWorld world;
        const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
        QFile ini(built + QStringLiteral("/Language.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QFile english(world.programFolder() + QStringLiteral("/Language.ini"));
        QVERIFY(english.open(QIODevice::WriteOnly));
        // Turns the German settings file into an English one by replacing each "_DE" with "_EN",
        // and writes it to the test's own program folder. The built file stays unchanged.
        english.write(ini.readAll().replace("_DE", "_EN"));
        // Closing flushes the buffered text to disk. InitTessaly() below could otherwise find an
        // incomplete file.
        english.close();
        QVERIFY(QFile::link(built + QStringLiteral("/Language"),
                            world.programFolder() + QStringLiteral("/Language")));
        // Has to come after the settings file and the Language link are in place, and before the
        // view is constructed, because the texts are checked right after construction.
        modTessaly::InitTessaly();

        ctlAudio view;
        QCOMPARE(view.tabDetails->tabText(0), QStringLiteral("Song"));
        QCOMPARE(view.tabDetails->tabText(2), QStringLiteral("User data"));
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("lblInterpret"))->text(),
                 QStringLiteral("Artist:"));
        QCOMPARE(view.fraDateiEigenschaften->title(), QStringLiteral("File properties"));
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("lblKanäle"))->text(),
                 QStringLiteral("Channels:"));
        QCOMPARE(view.chkSchreibschutz->text(), QStringLiteral("Write-protected"));
        QCOMPARE(view.mnuAudioDeleteEntryAndFile->text(), QStringLiteral("Delete entry and file"));
        QCOMPARE(view.picMinimize->toolTip(), QStringLiteral("Hide details"));
        QCOMPARE(view.mnuAudioTagWriteBack->text(), QStringLiteral("Write tag back into file"));
        QCOMPARE(view.mnuAudioFileFunctionsNav2Folder->text(),
                 QStringLiteral("Go to the file's folder"));
        QCOMPARE(view.mnuVorschaucoverDelete->text(), QStringLiteral("Delete preview cover"));
        QCOMPARE(view.mnuCoverNav->text(), QStringLiteral("Go to cover"));
        // The text passed in is German, so the English result can only come from the loaded
        // storage and not from the argument.
        QCOMPARE(GetString(23001, QStringLiteral("Der Eintrag konnte nicht gespeichert werden.")),
                 QStringLiteral("The entry could not be saved."));
    }

    // A new audio CD read from the drive through the main window, with the
    // automatic cover and the look-up's preview cover, then every track lent
    // and given back from the grid menu.
    void newAudioCDThenLendAndReturnAllTracks()
    {
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err, QStringLiteral("DE")), qPrintable(err.strErrDescr));
        // The drive types of the catalogue's language, as the start-up sets them.
        InitDBMappingValues();
        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setCoverModuleIsActive(true);
        g_objUser->setStartupModule(1);
        // Must be the same path that OpticalDrive reports.
        g_objUser->setCDROMLetter(QStringLiteral("/dev/sr0"));
        g_objUser->setNewAudioAutoCreateCover(true);
        g_objUser->setAutoLoadCDCoverAndEAN(true);
        g_objUser->setAutoCreateAudioFilter(false);
        g_objUser->setAutoCreateCDNumbers(false);
        g_objUser->setNewAudioShowCDDBDataBeforeUse(false);
        OpticalDrive probe;
        // The probe is a local object handed over as a plain pointer, so it has to be taken out
        // again before the function ends.
        DriveProbe::setInstance(&probe);
        AppHooks::setViewCreator(Kategorie::Audio, [](QWidget *parent) -> CategoryView * {
            return new ctlAudio(parent);
        });
        AppHooks::setViewCreator(Kategorie::Cover, [](QWidget *parent) -> CategoryView * {
            return new ctlCover(parent);
        });
        // The wizard's choice: a new audio CD entered by hand (CD-Text).
        ctlAudio::setNewEntryWizard([](qint16 &option, bool &direct, qint16 &) {
            // Fills the choices through the references and returns true, as if the user had
            // confirmed the wizard.
            option = 2;
            direct = true;
            return true;
        });
        // An empty function in place of the settings dialog, so that nothing waits for input.
        ctlAudio::setSettingsDialog([] {});
        // The shop that finds the disc's preview cover.
        FakeHttpServer shop;
        // The port is known only at run time, so the host text is built from the running server.
        const QString host = QStringLiteral("127.0.0.1:%1").arg(shop.port());
        ProductSearch::setHosts({host, host});
        shop.on("/pic.png", FakeHttpServer::bytes(ProductSearchFixture::picture()));
        // The answer carries the picture's address on the same server and the EAN. Both turn up
        // again in the track rows checked after the save.
        shop.on("/onca/xml",
                FakeHttpServer::text(ProductSearchFixture::answer(ProductSearchFixture::item(
                    "Own Album", shop.base().toLatin1() + "pic.png", "<EAN>7320000000001</EAN>"))));
        ctlAudio::setLendingDialogs(LendingDialogFakes::lendTo(QStringLiteral("Bert")),
                                     LendingDialogFakes::confirmReturn());

        frmTavlin w;
        w.Form_Load();
        w.resize(1100, 800);
        w.show();
        auto *view = w.findChild<ctlAudio *>();
        QVERIFY(view);
        // The disc is entered by hand (CD-Text form) for want of a server.
        ScriptedDialogs dialogs;
        // The scripted dialogs record the arguments of each form, from which the disc ID is
        // checked below.
        view->halvane()->setDialogs(&dialogs);
        auto drive = std::make_shared<FixtureDrive>();
        // Offers a single way to read the disc, cSGIO over the fixture drive. Both lambdas hold
        // the shared pointer by value, so the drive lives as long as a factory that may still use
        // it.
        view->setPimbrelFactory([drive] {
            return std::make_unique<AnalysePimbrel>(
                std::vector<PimbrelWayFactory>{[drive] { return std::make_unique<cSGIO>(drive); }});
        });

        w.CreateNewEntry(2);
        // One form call shows that the disc was asked for once. The ID passed to it shows that the
        // fixture's table of contents was read and evaluated.
        QCOMPARE(dialogs.formArgs.size(), 1);
        QCOMPARE(dialogs.formArgs.at(0).strDiscID, QStringLiteral("1d02aa03"));
        // The cover view made the cover; back in the audio view the tracks
        // wait in multi-change for the save that links them.
        w.tabKategorie->setCurrentIndex(
            w.CalcCurrentKTabPos(Kategorie::modulOfIndex(Kategorie::Audio)) - 1);
        // The save goes through the window, so the audio tab has to be current first. Multi-change
        // must be over afterwards.
        w.SaveChanges();
        QVERIFY(!view->multiChangeActive());
        // Returns the first column of each result row as text. A failed statement gives an empty
        // list, which matches none of the lists expected below, so an SQL error fails the check.
        auto rows = [](const QString &sql) {
            QStringList out;
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            if (q.exec(sql))
                while (q.next())
                    out << q.value(0).toString();
            return out;
        };
        const QString size = QString::number(ProductSearchFixture::picture().size());
        // The inner join drops a track without a cover, and a NULL preview or EAN would turn the
        // whole joined text into NULL. Three complete lines therefore prove link, picture and EAN
        // for each track.
        QCOMPARE(rows(QStringLiteral(
                     "SELECT m.Dateiname || '|' || c.Name || '|' || length(m.Vorschaucover) || "
                     "'|' || m.EAN FROM tblAudioMain m JOIN tblCover c ON c.ID = m.nCover "
                     "ORDER BY m.ID")),
                 (QStringList{"Track01.cda|Own Album|" + size + "|7320000000001",
                              "Track02.cda|Own Album|" + size + "|7320000000001",
                              "Track03.cda|Own Album|" + size + "|7320000000001"}));
        // All three tracks share one cover; a cover made per track would give 3 here.
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM tblCover")), QStringList{"1"});

        // Every track lent from the grid menu, then given back.
        auto gridMenu = [&] {
            // Emitting the signal stands in for a right click. The menu is closed again because
            // the tests trigger its actions directly.
            view->SelectAllEntrys();
            emit view->grid()->customContextMenuRequested(QPoint(5, 5));
            view->gridMenu()->close();
        };
        gridMenu();
        view->mnuAudioVerleihVerleihen->trigger();
        // The loan is stored as the borrower's ID. If Bert were missing from tblLeiher, the
        // subquery would be NULL and the count 0.
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE nVerliehen = "
                                     "(SELECT ID FROM tblLeiher WHERE Person = 'Bert')")),
                 QStringList{"3"});
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM tblLeihhistorie WHERE Kategorie = "
                                     "'Audio' AND Zurück = 0")),
                 QStringList{"3"});
        gridMenu();
        view->mnuAudioVerleihZurück->trigger();
        // A return sets the borrower back to NULL, not to 0, which this count would still include.
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE nVerliehen IS NOT "
                                     "NULL")),
                 QStringList{"0"});
        // The history rows are kept on return and only marked: the three that had Zurück = 0 now
        // have another value.
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM tblLeihhistorie WHERE Kategorie = "
                                     "'Audio' AND Zurück <> 0")),
                 QStringList{"3"});
        // The links and pictures stayed through both runs.
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE nCover IS NOT NULL "
                                     "AND Vorschaucover IS NOT NULL")),
                 QStringList{"3"});
        // The hooks are static and outlast this test, so they are emptied here.
        ctlAudio::setLendingDialogs({}, {});
        ctlAudio::setNewEntryWizard({});
        ctlAudio::setSettingsDialog({});
        DriveProbe::setInstance(nullptr);
        w.close();
    }
};

// Supplies main() with the application object that widgets need, and runs the private slots in the
// order of their declaration.
QTEST_MAIN(tst_AudioInMainWindow)
#include "tst_audioinmainwindow.moc"
