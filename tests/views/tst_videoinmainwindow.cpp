/*
 * Runs the video view through a real frmTavlin window and checks the results both in the view's
 * widgets and in tblVideoMain. The tests with a window keep one order: open the catalogue, load
 * and adjust g_objUser, register the view creators, then build and show the window and fetch the
 * view with findChild. Changes go in through the window's methods, the panel's widgets or the menu
 * actions, and are read back by SQL or after a new Init. The language test needs neither catalogue
 * nor window, but it must call InitTessaly before it constructs the view.
 */
#include "app/apptestsupport.h"

#include "app/frmtavlin.h"
#include "lending/verleihmanager.h"
#include "shared/modtessaly.h"
#include "views/categorykeys.h"
#include "views/dvdarchive/ctldvdarchiv.h"
#include "views/video/ctlvideo.h"
#include "support/lendingdialogfakes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

// The video view as the program runs it: inside the main window, on a
// catalogue opened by the start-up's own connection code.
class tst_VideoInMainWindow : public QObject
{
    Q_OBJECT

private:
    // Three films in the open catalogue, and a user whose program starts in
    // the video view.
    static bool threeFilmsInTheVideoView(ErrPair &err)
    {
        {
            // The IDs are fixed because the tests address the films by them later. The inner block
            // ends the query's life before the user is loaded.
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            if (!q.exec(QStringLiteral("INSERT INTO tblVideoMain (ID, Filmtitel, "
                                       "Schreibgeschützt, IsDVD, Indiziert) VALUES "
                                       "(1, 'Alien', 0, 0, 0), (2, 'Brazil', 0, 0, 0), "
                                       "(3, 'Blade Runner', 0, 0, 0)")))
                return false;
        }
        // The setters below go through g_objUser, so the user has to be loaded first.
        if (!AppWorld::loadUser(err))
            return false;
        g_objUser->setVideoModuleIsActive(true);
        g_objUser->setStartupModule(2);
        // Must be registered before the frmTavlin is built. The parent handed on puts the view
        // into the window's object tree, where findChild looks for it.
        AppHooks::setViewCreator(Kategorie::Video, [](QWidget *parent) -> CategoryView * {
            return new ctlVideo(parent);
        });
        return true;
    }

private Q_SLOTS:
    void filtersAndKeepsAnAddedActor()
    {
        // Declared before the window, so it is destroyed after it: the catalogue outlives the view
        // that works on it.
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        QVERIFY(threeFilmsInTheVideoView(err));

        frmTavlin w;
        w.Form_Load();
        w.resize(1100, 800);
        w.show();
        auto *view = w.findChild<ctlVideo *>();
        QVERIFY(view);
        ErrPair initErr;
        QVERIFY(view->Init(QString(), initErr));
        // Rows() counts the header row as well: 3 films + 1 = 4. Data rows therefore start at 1,
        // as in the loop below.
        QCOMPARE(view->Rows(), 4);

        // A tree filter narrows the grid to its rows.
        qint16 kategorie = Kategorie::Video;
        qint32 action = 0;
        QString statement;
        // The wildcard here is *, while SQL's own LIKE uses %, so the pattern has to be translated
        // on its way to the database. It fits Brazil and Blade Runner but not Alien, which makes 2
        // rows + header = 3.
        QString criteria = QStringLiteral("Filmtitel LIKE 'B*'");
        QString key = QStringLiteral("Video.Test");
        w.ctl_TreeView_FilterSelected(kategorie, action, statement, criteria, key);
        QCOMPARE(view->Rows(), 3);
        QStringList titles;
        for (int r = 1; r < view->Rows(); ++r) {
            view->SelSpezificRow(r);
            titles << view->txtTitel->text();
        }
        // Sorted so that the check does not depend on the grid's order. Reading the titles from
        // txtTitel also proves that selecting a row fills the panel.
        titles.sort();
        QCOMPARE(titles, (QStringList{"Blade Runner", "Brazil"}));

        // An actor added to an entry survives a row change and a new Init.
        qint32 row = 0;
        // Writes the grid row of the entry into row. An ID is not a row number, so the row is
        // looked up here and again after the second Init.
        QVERIFY(view->GetRowFromID(row, QStringLiteral("2")));
        view->SelSpezificRow(row);
        view->cboAuswahl[int(VideoList::Schauspieler)]->setEditText(
            QStringLiteral("Jonathan Pryce"));
        view->cmdAdd[int(VideoList::Schauspieler)]->click();
        // The button only marks the entry as changed; nothing has been saved at this point.
        QVERIFY(view->dataChanged());
        // Picks a data row other than Brazil's: row 2 if Brazil is in row 1, otherwise row 1.
        // Leaving the row is what saves the entry, as no SaveChanges is called here.
        view->SelSpezificRow(row == 1 ? 2 : 1);
        QVERIFY(!view->dataChanged());
        // Loads the grid anew without the tree filter, so the count goes from 3 back to 4, and the
        // actor below can only come from the catalogue.
        QVERIFY(view->Init(QString(), initErr));
        QCOMPARE(view->Rows(), 4);
        QVERIFY(view->GetRowFromID(row, QStringLiteral("2")));
        view->SelSpezificRow(row);
        QCOMPARE(view->listValues(VideoList::Schauspieler), QStringList{"Jonathan Pryce"});
        w.close();
    }

    // The day's work through the main window: an empty entry made and
    // saved, genre and status of three entries changed at once, two entries
    // lent and returned from the grid menu.
    void createChangeAndLendThroughTheMainWindow()
    {
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        QVERIFY(threeFilmsInTheVideoView(err));
        // Set on the class, not on one view, so it stays in force until the test takes it back at
        // its end. The fakes answer in place of the dialogs, which would otherwise wait for a
        // user.
        ctlVideo::setLendingDialogs(LendingDialogFakes::lendTo(QStringLiteral("Bert")),
                                     LendingDialogFakes::confirmReturn());

        frmTavlin w;
        w.Form_Load();
        w.resize(1100, 800);
        w.show();
        auto *view = w.findChild<ctlVideo *>();
        QVERIFY(view);
        ErrPair initErr;
        QVERIFY(view->Init(QString(), initErr));
        QCOMPARE(view->Rows(), 4);
        // Gives -1 if the statement fails or yields no row, so a broken condition cannot pass for
        // a count of 0.
        auto count = [&](const QString &where) {
            QSqlQuery c(QSqlDatabase::database(g_conMainDB));
            c.exec(QStringLiteral("SELECT COUNT(*) FROM tblVideoMain WHERE ") + where);
            return c.next() ? c.value(0).toInt() : -1;
        };

        // The stand-in wizard makes an empty entry, shown ready for input.
        w.CreateNewEntry(0);
        // Three films, the new entry and the header make 5. The entry counts as changed before
        // anything is typed.
        QCOMPARE(view->Rows(), 5);
        QVERIFY(view->dataChanged());
        QTest::keyClicks(view->txtTitel, QStringLiteral("Dune"));
        w.SaveChanges();
        QVERIFY(!view->dataChanged());
        // The file name left empty must be stored as NULL, not as an empty text.
        QCOMPARE(count(QStringLiteral("Filmtitel = 'Dune' AND Dateiname IS NULL")), 1);

        // Genre and status of three entries.
        auto selectRows = [&](const QStringList &ids) {
            // The old selection is cleared first, then each row is added with Select, so the rows
            // add up. The Rows flag widens the index in column 0 to the whole row.
            view->grid()->selectionModel()->clearSelection();
            for (const QString &id : ids)
                view->grid()->selectionModel()->select(
                    view->model()->index(view->model()->rowOfId(id), 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        // Dune stays outside the selection and serves as the counter-check below: its genre must
        // still be NULL afterwards.
        selectRows({"1", "2", "3"});
        w.MultiChange();
        QVERIFY(view->multiChangeActive());
        view->cboGenre->setEditText(QStringLiteral("Thriller"));
        const int bestellt = view->cboStatus->findText(QStringLiteral("Bestellt"));
        QVERIFY(bestellt >= 0);
        view->cboStatus->setCurrentIndex(bestellt);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit view->cboStatus->activated(bestellt);
        w.SaveChanges();
        QVERIFY(!view->multiChangeActive());
        // The genre is compared through its row in tblVideoGenre, so the typed text must have been
        // resolved to an ID there. The saving also ends the multi-change mode.
        QCOMPARE(count(QStringLiteral("nVideoGenre = (SELECT ID FROM tblVideoGenre WHERE "
                                      "VideoGenre = 'Thriller') AND nBesitzstatus = 2")),
                 3);
        QCOMPARE(count(QStringLiteral("Filmtitel = 'Dune' AND nVideoGenre IS NULL")), 1);

        // Two entries lent and given back through the grid menu.
        selectRows({"1", "3"});
        // The action takes no arguments, so the rows it works on come from the selection. The
        // order is therefore selection, menu, action, and it is repeated in full for the return.
        view->EnableGridMenueForClick();
        view->mnuVideoVerleihVerleihen->trigger();
        QCOMPARE(count(QStringLiteral("nVerliehen = (SELECT ID FROM tblLeiher WHERE Person = "
                                      "'Bert')")),
                 2);
        selectRows({"1", "3"});
        view->EnableGridMenueForClick();
        view->mnuVideoVerleihZurück->trigger();
        // Returning sets nVerliehen back to NULL. The history keeps a row for each entry given
        // back, so two films leave two rows whose Zurück is set.
        QCOMPARE(count(QStringLiteral("nVerliehen IS NOT NULL")), 0);
        QSqlQuery h(QSqlDatabase::database(g_conMainDB));
        QVERIFY(h.exec(QStringLiteral("SELECT COUNT(*) FROM tblLeihhistorie WHERE Kategorie = "
                                      "'Video' AND Zurück <> 0")));
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toInt(), 2);
        ctlVideo::setLendingDialogs({}, {});
        // Ends the open SELECT before the window closes, so that it holds nothing in the catalogue
        // any longer.
        h.finish();
        w.close();
    }

    // A disc of the shipped sample archive taken into My DVDs, which the
    // video view keeps: the new video entry holds the archive's film, also
    // when new films are usually searched online.
    void archiveDiscTakenIntoTheVideoView()
    {
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        g_strDBLanguage = QStringLiteral("DE");
        const QString sample =
            QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin/Datenbank/DVD-Archiv.db");
        // The test works on a copy in its own folder, so the shipped archive stays as it is.
        // QFile::copy takes over the permissions too, hence the next call that makes the copy
        // writable.
        const QString archiveFile = world.path(QStringLiteral("DVD-Archiv.db"));
        QVERIFY2(QFile::copy(sample, archiveFile), qPrintable(sample));
        QFile(archiveFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setVideoModuleIsActive(true);
        g_objUser->setDVDArchivIsActive(true);
        g_objUser->setDVDArchivDBPath(archiveFile);
        g_objUser->setDVDArchivManagesDVDModule(0);
        // The setting under which the film would usually be searched online; the archive's own
        // data must be used in spite of it.
        g_objUser->setNewVideoSearchOfflineBrenvik(false);
        g_objUser->setStartupModule(4);
        AppHooks::setViewCreator(Kategorie::Video, [](QWidget *parent) -> CategoryView * {
            return new ctlVideo(parent);
        });
        AppHooks::setViewCreator(Kategorie::DVDArchiv, [](QWidget *parent) -> CategoryView * {
            return new ctlDVDArchiv(parent);
        });
        // A dialog left open would wait for a user: it is closed, so that a
        // take-over that asks fails here instead of hanging.
        QTimer closer;
        int dialogsClosed = 0;
        // A modal dialog runs its own event loop inside trigger(), and the timer still fires
        // there. Each dialog closed is counted, and the check below allows none.
        connect(&closer, &QTimer::timeout, &closer, [&dialogsClosed] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++dialogsClosed;
                d->reject();
            }
        });
        closer.start(50);

        frmTavlin w;
        w.Form_Load();
        w.resize(1100, 800);
        w.show();
        auto *archive = w.findChild<ctlDVDArchiv *>();
        auto *video = w.findChild<ctlVideo *>();
        QVERIFY(archive);
        QVERIFY(video);
        QVERIFY2(archive->Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err),
                 qPrintable(err.strErrDescr));
        // Header plus at least two discs, so that row 2 exists.
        QVERIFY(archive->Rows() > 2);
        archive->SelSpezificRow(2);
        // Held as a copy, so the comparisons below do not depend on what the archive view shows
        // after the take-over.
        const DVDArchivEntry disc = archive->currentEntry();
        // An empty title or a running time of 0 would let the comparisons below pass without any
        // data having been carried over.
        QVERIFY(!disc.strTitel.isEmpty());
        QVERIFY(disc.lngLänge > 0);
        const int before = video->Rows();
        archive->mnuDVDGridVerwaltenStatus[0]->trigger();
        closer.stop();

        QCOMPARE(dialogsClosed, 0);
        QCOMPARE(video->Rows(), before + 1);
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // The highest ID is the entry just made. The LEFT JOIN keeps its row even if it has no
        // year, so a missing year shows up as a failed comparison and not as a missing row.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT v.Filmtitel, v.Originaltitel, j.Jahr, v.Filmlänge FROM tblVideoMain v "
            "LEFT JOIN tblJahr j ON j.ID = v.nJahr ORDER BY v.ID DESC LIMIT 1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), disc.strTitel);
        QCOMPARE(q.value(1).toString(), disc.strOriginaltitel);
        QCOMPARE(q.value(2).toString(), disc.strJahr);
        // The archive holds minutes, the catalogue seconds: 90 would become 5400.
        QCOMPARE(q.value(3).toInt(), disc.lngLänge * 60);
        q.finish();
        w.close();
    }

    // Builds a program folder whose Language.ini is the built one with each _DE turned into _EN,
    // and links the language files next to it. The texts are then compared on tabs, labels, group
    // boxes, tool tips and menus, since each kind of widget is given its text by a different
    // setter.
    void englishStoragesReachTheView()
    {
        AppWorld world;
        const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
        QFile ini(built + QStringLiteral("/Language.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QFile english(world.programFolder() + QStringLiteral("/Language.ini"));
        QVERIFY(english.open(QIODevice::WriteOnly));
        english.write(ini.readAll().replace("_DE", "_EN"));
        // Closed before InitTessaly so that the whole text has been written to disk.
        english.close();
        QVERIFY(QFile::link(built + QStringLiteral("/Language"),
                            world.programFolder() + QStringLiteral("/Language")));
        modTessaly::InitTessaly();

        ctlVideo view;
        QCOMPARE(view.tabDetails->tabText(1), QStringLiteral("Film details"));
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("lblSchauspieler"))->text(),
                 QStringLiteral("Actors:"));
        QCOMPARE(view.fraDVDEigenschaften->title(), QStringLiteral("DVD properties:"));
        QCOMPARE(view.cmdAdd[int(VideoList::Firma)]->toolTip(),
                 QStringLiteral("Add company/distributor"));
        QCOMPARE(view.chkSchreibschutz->text(), QStringLiteral("Write-protected"));
        QCOMPARE(view.mnuVideoDeleteEntryAndFile->text(), QStringLiteral("Delete entry and file"));
        QCOMPARE(view.mnuListeRemoveAllEntries->text(), QStringLiteral("Remove all entries"));
        QCOMPARE(view.mnuVideoFastSearch->title(), QStringLiteral("More films of this"));
        QCOMPARE(view.mnuVideoVerleihVerleihen->text(), QStringLiteral("DVD / film lent"));
        QCOMPARE(view.mnuCoverDelete->text(), QStringLiteral("Delete cover link"));
        QCOMPARE(GetString(55010, QString()), QStringLiteral("MultiChange active"));
        QCOMPARE(GetString(1134, QString()),
                 QStringLiteral("The value you entered is wrong. This field must be a whole "
                                "number."));
    }
};

// Supplies a main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_VideoInMainWindow)
#include "tst_videoinmainwindow.moc"
