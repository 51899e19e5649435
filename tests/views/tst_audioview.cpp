/*
 * Runs a ctlAudio widget under Qt Test against a catalogue that AudioFixture seeds anew for each
 * test, and compares the panel, the grid and the SQL tables. init() makes the fixture and open()
 * makes the view, so a test can alter the tables in between and have the view load the result.
 * Answers to message boxes are queued in fixture->messages before the call that shows them.
 * Signals meant for the host are caught in countAll, countShown and bidirections. The view has to
 * go before the fixture whose catalogue it works on.
 */
#include "audiofixture.h"
#include "otherprogram.h"
#include "storedrow.h"
#include "support/faultydisk.h"
#include "support/newentryplacing.h"
#include "viewrows.h"

#include "common/systembeep.h"
#include "views/audio/ctlaudio.h"

#include "settings/user.h"
#include "db/sqlitelayer.h"
#include "support/unprivileged.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>

using Answer = MessageService::Answer;

// The audio view over a seeded catalogue: loading, editing and saving every
// panel field, creating, multi-change and deleting, and the grid's sort,
// counts and selection after each.
class tst_AudioView : public QObject
{
    Q_OBJECT

private:
    // Declared before view on purpose: members are destroyed in reverse order, so the view goes
    // first even where cleanup() has not run.
    std::unique_ptr<AudioFixture> fixture;
    // Null until open() or a test fills it. Resetting it also ends the connections made from its
    // signals, so an old view can no longer write into the counts.
    std::unique_ptr<ctlAudio> view;
    // Last total received through CurrentEntryCount. The value -1 means that the signal has not
    // come since init(), which cannot be mistaken for a count of 0.
    qint32 countAll = -1;
    // Entries left by the current filter. With four entries and the Beatles filter, the pair reads
    // 4 and 2.
    qint32 countShown = -1;
    // The list names announced by BidirectionUsed, in the order they were raised, so that a test
    // can check both the names and how often they came.
    QStringList bidirections;

    // Replaces the view, connects its signals and loads it; the catalogue stays as it is, so a
    // test may call this twice. The default statement orders by ID, which makes grid row 1 entry
    // 1, and fixes the column numbers used below: 0 ID, 1 title, 2 artist, 3 album, 4 medium.
    void open(const QString &statement = QStringLiteral(
                  "SELECT ID, Songtitel, Interpret, Album, Medium FROM AudioMain ORDER BY ID"))
    {
        view.reset(new ctlAudio);
        view->resize(900, 700);
        // Connected before Init(), so that counts raised during loading are caught as well. The
        // arguments are references into the sender, hence the copies.
        connect(view.get(), &CategoryView::CurrentEntryCount, this,
                [this](qint32 &all, qint32 &shown) {
                    countAll = all;
                    countShown = shown;
                });
        connect(view.get(), &CategoryView::BidirectionUsed, this,
                [this](QString &typ) { bidirections << typ; });
        // The host's answer: the category root, i.e. no filter.
        connect(view.get(), &CategoryView::SelectMainCategory, this, [this] {
            ErrPair e;
            view->recordSet()->setFilter(QString(), e);
        });
        // If loading fails, QVERIFY2 puts the description from err into the test log instead of a
        // bare false.
        ErrPair err;
        QVERIFY2(view->Init(statement, err), qPrintable(err.strErrDescr));
    }

    // Takes an entry's ID and not a row number, so a caller stays right whatever the grid's sort
    // is.
    void selectRowOf(const QString &id) { ViewRows::selectRowOf(*view, id); }

    void selectRows(const QStringList &ids) { ViewRows::selectRows(*view, ids); }

    // Types as a user would, key by key, so that checks made while typing see each intermediate
    // text; setText() would hand over the whole text at once. The Delete key empties the box by
    // itself, which matters for an empty text: keyClicks() then sends nothing.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

private Q_SLOTS:
    // Runs before each test and each data row. The view is not made here, because many tests first
    // change the tables or the user settings that it reads while loading.
    void init()
    {
        fixture.reset(new AudioFixture);
        QVERIFY(fixture->seed());
        // An empty function keeps the run silent; cleanup() takes it away again, so the handler
        // does not outlast the test.
        setSystemBeepHandler([] {});
        countAll = countShown = -1;
        bidirections.clear();
    }
    // Runs after each test, also after a failed one. The order counts: the view still works on the
    // fixture's catalogue and may not outlive it.
    void cleanup()
    {
        view.reset();
        fixture.reset();
        setSystemBeepHandler({});
    }

    // The disk fails the sync of the catalogue's folder after the save's
    // commit removed its journal: the typing is stored and the panel saved,
    // and the user is told once that the drive did not confirm it, not that
    // the entry could not be saved.
    void saveTheDiskDidNotConfirmIsKept()
    {
        // The layer serves the connections opened after it: the fixture's
        // again.
        view.reset();
        fixture.reset();
        const FaultyDisk::Installed layer;
        QVERIFY(layer.ok);
        fixture.reset(new AudioFixture);
        QVERIFY(fixture->seed());
        open();
        typeInto(view->txtTitel, QStringLiteral("Neuer Titel"));
        const QStringList told =
            FaultyDisk::toldWhileUnconfirmed(*fixture->messages, [&] { view->SaveChanges(); });

        // Three things have to agree after the save: the row holds the new title, the panel no
        // longer counts as changed, and exactly one message was shown.
        QCOMPARE(
            fixture->cell(QStringLiteral(
                "SELECT count(*) FROM tblAudioMain WHERE ID = 1 AND Liedtitel = 'Neuer Titel'")),
            QStringLiteral("1"));
        QVERIFY(!view->dataChanged());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("nicht bestätigt")),
                 qPrintable(told.first()));
        // Both are dropped here and not left to cleanup(), because layer is local and ends with
        // this function, while the connections opened under it would live on.
        view.reset();
        fixture.reset();
    }

    // Checks the state right after loading, before anything is clicked: the first row is current,
    // its entry fills the panel, and filling the panel has not marked it as changed.
    void initShowsTheCatalogueAndLoadsRowOne()
    {
        open();
        // Rows() is one more than the number of entries: four entries give 5, and an empty grid
        // gives 1. Entry rows therefore count from 1.
        QCOMPARE(view->Rows(), 5);
        // Column 0 holds the ID by which rows are told apart. It stays in the model and is merely
        // hidden from the user.
        QVERIFY(view->grid()->isColumnHidden(0));
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Dancing Queen"));
        QCOMPARE(view->cboInterpret->currentText(), QStringLiteral("Abba"));
        QCOMPARE(view->txtLänge->text(), QStringLiteral("0:03:51"));
        QVERIFY(!view->dataChanged());
        // Makes the view raise CurrentEntryCount, whose handler in open() fills the two counts
        // compared next.
        view->GetMyEntryCounts();
        QCOMPARE(countAll, 4);
        QCOMPARE(countShown, 4);
        // An empty statement from the tree opens the whole category.
        ErrPair err;
        QVERIFY(view->Init(QString(), err));
        QCOMPARE(view->Rows(), 5);
    }

    // The count of selected rows, as the runs and the panels take it, in the
    // ways a selection is made: row by row, in blocks that overlap, with a
    // row taken out again, and cells of a row only (which make no row).
    void selectedRowsAreCountedOnce_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("rows");
        // A step: "+" selects, "-" deselects rows top..bottom; "cells"
        // takes the first two columns only.
        QTest::newRow("rows picked one by one") << "+0-0 +2-2 +3-3" << 3;
        // Rows 0 to 2 and 1 to 3 share rows 1 and 2. Adding up the block sizes would give 6, while
        // 4 rows are selected.
        QTest::newRow("overlapping blocks") << "+0-2 +1-3" << 4;
        QTest::newRow("a row taken out again") << "+0-3 -1-1" << 3;
        // Select adds to the selection and does not toggle it, so the second step changes nothing
        // and the row counts once.
        QTest::newRow("the same row twice") << "+1-1 +1-1" << 1;
        // Rows 0 and 1 are whole. Row 3 has two of its five columns selected, so it does not count
        // and the result is 2.
        QTest::newRow("cells of a row only") << "+0-1 cells+3-3" << 2;
        QTest::newRow("nothing") << "" << 0;
    }
    // Replays the steps on the selection model, without mouse or keyboard, and holds the view's
    // count against the expected number and against Qt's.
    void selectedRowsAreCountedOnce()
    {
        QFETCH(QString, steps);
        QFETCH(int, rows);
        open();
        QItemSelectionModel *selection = view->grid()->selectionModel();
        // Loading may leave a row selected; every case has to count from nothing.
        selection->clearSelection();
        const int lastColumn = view->model()->columnCount() - 1;
        // The loop takes a copy because the "cells" prefix is cut off below. Skipping empty parts
        // lets the empty case run no step at all; otherwise step.at(0) would read from an empty
        // string.
        for (QString step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool cells = step.startsWith(QLatin1String("cells"));
            if (cells)
                step = step.mid(5);
            const auto flag = step.at(0) == QLatin1Char('+') ? QItemSelectionModel::Select
                                                             : QItemSelectionModel::Deselect;
            // The sign goes first: "-1-1" becomes "1-1" and splits into top 1 and bottom 1. With
            // the sign left on, the first part would be empty.
            const QStringList range = step.mid(1).split(QLatin1Char('-'));
            // These are rows of the model, which count from 0, unlike the view's own row numbers,
            // where the first entry is row 1.
            selection->select(QItemSelection(view->model()->index(range.at(0).toInt(), 0),
                                             view->model()->index(range.at(1).toInt(),
                                                                  cells ? 1 : lastColumn)),
                              flag);
        }
        QCOMPARE(view->selectedRowCount(), rows);
        // The same as Qt's own count of rows whose cells are all selected.
        QCOMPARE(view->selectedRowCount(), qint32(selection->selectedRows().size()));
    }

    // A plain join with the lendings would list entry 3 once for each open lending. The grid would
    // then have 6 rows, and a run over the selection would handle the entry twice.
    void entryLentTwiceIsOneRowOfARun()
    {
        // Entry 3 has a second open lending, newer than the first.
        QVERIFY(AudioFixture::exec(
            g_conMainDB,
            {"INSERT INTO tblLeiher (ID, Person) VALUES (902, 'Bert')",
             "UPDATE tblLeihhistorie SET Von = '2024-01-01' WHERE nGeliehen = 3",
             "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, Zurück) VALUES "
             "(902, 3, 'Audio', '2024-02-01', 0)"}));
        open(QStringLiteral("SELECT ID, Songtitel, Verliehen FROM AudioMain ORDER BY ID"));
        QCOMPARE(view->Rows(), 5);
        view->grid()->selectAll();
        // Sorted before comparing, since this test is about each ID coming once and not about the
        // order.
        QStringList ids = view->selectedIDs();
        ids.sort();
        QCOMPARE(ids, QStringList({"1", "2", "3", "4"}));
        // Collects the borrower from every row that carries ID 3, so a second row of the entry
        // would show up as a second name.
        const QAbstractItemModel *model = view->grid()->model();
        QStringList lentTo;
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toString() == QLatin1String("3"))
                lentTo << model->index(r, 2).data().toString();
        }
        // The first lending was set to 2024-01-01 and Bert's began on 2024-02-01, so the newer
        // borrower is the one shown.
        QCOMPARE(lentTo, QStringList({"Bert"}));
    }

    // No entry has an ID below 0, so the statement is valid but returns nothing. The panel must
    // then be locked, or typing would belong to no entry.
    void emptyResultLocksThePanel()
    {
        open(QStringLiteral("SELECT ID, Songtitel FROM AudioMain WHERE ID < 0"));
        QCOMPARE(view->Rows(), 1);
        QVERIFY(view->detailsDisabled());
        QVERIFY(!view->txtTitel->isEnabled());
        // Asked with isHidden() and not isVisible(): the window is never shown here, and
        // isVisible() is false for each child of a window that is not shown.
        QVERIFY(!view->lblNoEntriesFound->isHidden());
        view->GetMyEntryCounts();
        QCOMPARE(countShown, 0);
    }

    // Lengths sort by their time, not as texts: 100 hours come after 25
    // and after 12:00:02, sorted by a click on the header, and a length
    // typed and saved puts its row where a full reading would.
    void lengthsSortByTheirTime()
    {
        // Seconds for the four entries: 169023 is 46:57:03, 90000 is 25:00:00, 360000 is
        // 100:00:00, and the ELSE branch gives entry 4 43202, which is 12:00:02.
        QVERIFY(fixture->exec(g_conMainDB,
                              {"UPDATE tblAudioMain SET Liedlänge = CASE ID WHEN 1 THEN 169023 "
                               "WHEN 2 THEN 90000 WHEN 3 THEN 360000 ELSE 43202 END"}));
        // The statement has no ORDER BY, so the order checked below comes from the click on the
        // header.
        open(QStringLiteral("SELECT ID, Songtitel, Songlänge FROM AudioMain WHERE ID <= 4"));
        // Shown, so that the length box has the focus the save reads it by.
        view->show();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // indexOf() gives -1 for a missing column, and column 0 is the ID, so a usable length
        // column has to be above 0.
        const int length = int(view->model()->columns().indexOf(QStringLiteral("Songlänge")));
        QVERIFY(length > 0);
        auto lengths = [&] { return ViewRows::columnTexts(*view, length); };
        // Sorted as texts, "100:00:00" would stand first, ahead of "12:00:02", because "0" comes
        // before "2".
        const QStringList ascending{"12:00:02", "25:00:00", "46:57:03", "100:00:00"};
        emit view->grid()->horizontalHeader()->sectionClicked(length);
        // The first click may sort either way. If it gave a descending order, that order is
        // checked in reverse, and a second click has to turn it round.
        if (view->sortOrder() == QLatin1String("DESC")) {
            QStringList shown = lengths();
            std::reverse(shown.begin(), shown.end());
            QCOMPARE(shown, ascending);
            emit view->grid()->horizontalHeader()->sectionClicked(length);
        }
        QCOMPARE(view->sortOrder(), QStringLiteral("ASC"));
        QCOMPARE(lengths(), ascending);

        selectRowOf(QStringLiteral("4"));
        // Entry 4 moves from the first place to the third: its 43202 seconds become 180000, which
        // lies between 169023 and 360000.
        typeInto(view->txtLänge, QStringLiteral("50:00:00"));
        view->SaveChanges();
        const QStringList placed{"25:00:00", "46:57:03", "50:00:00", "100:00:00"};
        QCOMPARE(lengths(), placed);
        ErrPair err;
        // Reads the rows from the catalogue again. The same order afterwards shows that the place
        // given to the row by the save agrees with a full query.
        QVERIFY(view->recordSet()->Requery(err));
        QCOMPARE(lengths(), placed);
    }

    // Sorts the title column twice and then filters, checking each time which entry stands in row
    // 1.
    void sortAlternatesAndKeepsTheSelection()
    {
        open();
        // Sort() takes the column of the current cell, here column 1, the title.
        view->setCurrentCell(1, 1);
        view->Sort();
        QCOMPARE(view->sortOrder(), QStringLiteral("ASC"));
        QCOMPARE(view->rowID(1), QStringLiteral("3")); // Boys
        // The cursor keeps its place and not its entry: row 1 held entry 1 before the sort, and
        // now Boys stands there and is loaded.
        QCOMPARE(view->currentID(), QStringLiteral("3"));
        QCOMPARE(view->model()->shadedColumn(), 1);
        view->Sort();
        QCOMPARE(view->sortOrder(), QStringLiteral("DESC"));
        QCOMPARE(view->rowID(1), QStringLiteral("2")); // Yesterday
        // A filter applied by the host keeps the sort.
        ErrPair err;
        // The filter is set on the grid's data directly, past the view, so RestoreGridSort() has
        // to bring the descending title order back.
        QVERIFY(view->GridData()->setFilter(QStringLiteral("Interpret = 'Beatles'"), err));
        view->RestoreGridSort();
        // Two Beatles entries and the extra one that Rows() counts. In descending order Yesterday
        // comes before Help!, so entry 2 leads.
        QCOMPARE(view->Rows(), 3);
        QCOMPARE(view->rowID(1), QStringLiteral("2"));
        view->GetMyEntryCounts();
        QCOMPARE(countAll, 4);
        QCOMPARE(countShown, 2);
    }

    // Each row names a widget, the input, an SQL expression read from entry 1 after the save, the
    // value expected from it, and the text the panel shows after loading again. "NULL" is how
    // fixture->cell() writes an SQL NULL. For values kept in lookup tables the expression follows
    // the key back to the name.
    void editSaveRoundTrip_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("title") << "txtTitel"
                               << "Waterloo"
                               << "Liedtitel"
                               << "Waterloo"
                               << "Waterloo";
        // The name is not in the list yet, so the save has to add it to tblInterpret and store the
        // new key in the entry.
        QTest::newRow("new artist") << "cboInterpret"
                                    << "Dire Straits"
                                    << "(SELECT Interpret FROM tblInterpret WHERE ID = nInterpret)"
                                    << "Dire Straits"
                                    << "Dire Straits";
        // Here the key itself is read: the input must find the existing artist 902 in spite of its
        // case, not add a second one, and the panel goes back to the stored spelling.
        QTest::newRow("artist in other case") << "cboInterpret"
                                              << "BEATLES"
                                              << "nInterpret"
                                              << "902"
                                              << "Beatles";
        // An emptied box clears the reference with NULL and does not point to an entry with an
        // empty name.
        QTest::newRow("emptied album") << "cboAlbum"
                                       << ""
                                       << "nAlbum"
                                       << "NULL"
                                       << "";
        QTest::newRow("new genre") << "cboGenre"
                                   << "Jazz"
                                   << "(SELECT AudioGenre FROM tblAudioGenre WHERE ID = nGenre)"
                                   << "Jazz"
                                   << "Jazz";
        QTest::newRow("new year") << "cboJahr"
                                  << "2005"
                                  << "(SELECT Jahr FROM tblJahr WHERE ID = nJahr)"
                                  << "2005"
                                  << "2005";
        // Two digits do not make a year: nothing is stored and the box comes back empty.
        QTest::newRow("short year") << "cboJahr"
                                    << "19"
                                    << "nJahr"
                                    << "NULL"
                                    << "";
        QTest::newRow("CD number") << "cboCDNr"
                                   << "A-12"
                                   << "(SELECT CDNr FROM tblCDNr WHERE ID = nCDNr)"
                                   << "A-12"
                                   << "A-12";
        QTest::newRow("location") << "cboStandort"
                                  << "Regal 3"
                                  << "(SELECT Standort FROM tblAudioStandort WHERE ID = nStandort)"
                                  << "Regal 3"
                                  << "Regal 3";
        QTest::newRow("bit rate") << "cboBitrate"
                                  << "192"
                                  << "(SELECT Datenrate FROM tblAudioDatenrate WHERE ID = "
                                     "nBitDatenrate)"
                                  << "192"
                                  << "192";
        QTest::newRow("EAN") << "txtEAN"
                             << "4006381333931"
                             << "EAN"
                             << "4006381333931"
                             << "4006381333931";
        // The apostrophe would end an SQL text too early if the value were put into the statement
        // unescaped.
        QTest::newRow("remark") << "txtBemerkung"
                                << "O'Neill's copy"
                                << "Bemerkung"
                                << "O'Neill's copy"
                                << "O'Neill's copy";
        QTest::newRow("file name") << "txtDateiName"
                                   << "x.flac"
                                   << "Dateiname"
                                   << "x.flac"
                                   << "x.flac";
        QTest::newRow("file path") << "txtDateiPfad"
                                   << "/music/x.flac"
                                   << "Dateipfad"
                                   << "/music/x.flac"
                                   << "/music/x.flac";
        // Typed in megabytes and stored in kilobytes: 3.5 * 1024 = 3584. It is shown again with
        // two decimals.
        QTest::newRow("file size") << "txtDateigrösse"
                                   << "3.5"
                                   << "Dateigrösse"
                                   << "3584"
                                   << "3.50";
        // 1373.5 * 1024 = 1406464. From 1000 on, the locale may put a group separator into the
        // number, so the expected text is made with the same locale.
        QTest::newRow("file size of 1000 MB and more")
            << "txtDateigrösse"
            << "1373.5"
            << "Dateigrösse"
            << "1406464" << QLocale().toString(1373.5, 'f', 2);
        QTest::newRow("song number") << "txtSongNr"
                                     << "7"
                                     << "SongNr"
                                     << "7"
                                     << "7";
        // An emptied number is stored as NULL, which stays distinct from a song number 0.
        QTest::newRow("song number emptied") << "txtSongNr"
                                             << ""
                                             << "SongNr"
                                             << "NULL"
                                             << "";
        QTest::newRow("channels") << "txtKanäle"
                                  << "2"
                                  << "Kanäle"
                                  << "2"
                                  << "2";
        // 1 * 3600 + 2 * 60 + 5 = 3725 seconds.
        QTest::newRow("length") << "txtLänge"
                                << "1:02:05"
                                << "Liedlänge"
                                << "3725"
                                << "1:02:05";
        // 46 * 3600 + 57 * 60 + 3 = 169023. Hours are not wrapped at 24.
        QTest::newRow("length of 46 hours") << "txtLänge"
                                            << "46:57:03"
                                            << "Liedlänge"
                                            << "169023"
                                            << "46:57:03";
        // Parts are read from the left, as hours and minutes, and missing seconds count as 0: 12 *
        // 3600 + 5 * 60 = 43500. The panel then shows all three parts.
        QTest::newRow("length, parts left out") << "txtLänge"
                                                << "12:5"
                                                << "Liedlänge"
                                                << "43500"
                                                << "12:05:00";
        // The sixth 9 would make more seconds than a length holds: refused.
        QTest::newRow("length beyond what is stored") << "txtLänge"
                                                      << "999999:59:59"
                                                      << "Liedlänge"
                                                      << "359999999"
                                                      << "99999:59:59";
        QTest::newRow("medium name") << "txtMediumName"
                                     << "Best of"
                                     << "MediumName"
                                     << "Best of"
                                     << "Best of";
        QTest::newRow("codec") << "cboCodec"
                               << "MP3"
                               << "(SELECT Codec FROM tblAudioCodec WHERE ID = nCodec)"
                               << "MP3"
                               << "MP3";
        QTest::newRow("medium") << "imgMedium"
                                << "FLAC"
                                << "(SELECT Medium FROM tblMedium WHERE ID = nMedium)"
                                << "FLAC"
                                << "FLAC";
        QTest::newRow("source") << "imgQuelle"
                                << "Festplatte"
                                << "(SELECT Quelle FROM tblQuelle WHERE ID = nQuelle)"
                                << "Festplatte"
                                << "Festplatte";
        // For the rating bars the input is the place of the click as a percentage of the bar's
        // width, and the text shown comes from the label beside the bar.
        QTest::newRow("song rating") << "prgBewertungSong"
                                     << "70"
                                     << "Bewertung"
                                     << "70"
                                     << "70 %";
        QTest::newRow("sound rating") << "prgBewertungTon"
                                      << "40"
                                      << "Tonqualität"
                                      << "40"
                                      << "40 %";
        // A checked box is stored as -1, not 1. The 1 expected in the panel is what shownText()
        // makes of the checked state.
        QTest::newRow("write protection") << "chkSchreibschutz"
                                          << "1"
                                          << "Schreibgeschützt"
                                          << "-1"
                                          << "1";
    }
    // Takes one field through the whole way: input by the means its widget type offers, save,
    // compare the table, load the entry again and compare the panel. A new widget type needs a
    // branch both in shownText and in the input chain below.
    void editSaveRoundTrip()
    {
        QFETCH(QString, field);
        QFETCH(QString, input);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        open();
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        // Reads the field by its widget type. The widget is looked up on each call, and what is
        // left after the casts are the two rating bars, whose value is read from their labels.
        auto shownText = [&]() -> QString {
            QObject *w = view->findChild<QObject *>(field);
            if (auto *c = qobject_cast<QComboBox *>(w))
                return c->currentText();
            if (auto *e = qobject_cast<QLineEdit *>(w))
                return e->text();
            if (auto *t = qobject_cast<QPlainTextEdit *>(w))
                return t->toPlainText();
            if (auto *b = qobject_cast<QToolButton *>(w))
                return b->text();
            if (auto *k = qobject_cast<QCheckBox *>(w))
                return k->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            if (field == QLatin1String("prgBewertungSong"))
                return view->lblBewertungSongEinheit->text();
            return view->lblBewertungTonEinheit->text();
        };
        // The field names in the data are object names, so renaming a widget breaks its row here
        // and not at compile time.
        QObject *w = view->findChild<QObject *>(field);
        QVERIFY2(w, qPrintable(field));
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            if (c->isEditable()) {
                c->setEditText(input);
            } else {
                // A list that is not editable takes an existing entry. Qt raises activated() for a
                // user's choice and not for setCurrentIndex(), so the test raises it itself.
                c->setCurrentIndex(c->findText(input));
                emit c->activated(c->currentIndex());
            }
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            typeInto(e, input);
            // The window is not shown in this test, so the change of focus alone cannot be relied
            // on to end the editing; editingFinished() is therefore raised as well.
            view->txtTitel->setFocus(); // leaving the box commits it
            emit e->editingFinished();
        } else if (auto *t = qobject_cast<QPlainTextEdit *>(w)) {
            t->setPlainText(input);
        } else if (auto *b = qobject_cast<QToolButton *>(w)) {
            // The value is picked from the button's menu by its text. A name missing from the menu
            // leaves chosen null and stops the test before the signal is raised.
            QAction *chosen = nullptr;
            for (QAction *a : b->menu()->actions()) {
                if (a->text() == input)
                    chosen = a;
            }
            QVERIFY(chosen);
            emit b->menu()->triggered(chosen);
        } else if (auto *k = qobject_cast<QCheckBox *>(w)) {
            // Toggles the box. Entry 1 starts without write protection, so one click switches it
            // on.
            k->click();
        } else if (auto *bar = qobject_cast<RatingBar *>(w)) {
            // For an input of 70 the click lands at 70 % of the width, halfway down the bar.
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              QPoint(bar->width() * input.toInt() / 100, bar->height() / 2));
        }
        // If the input did not reach the view, the save would have nothing to do, so this is
        // checked before saving.
        QVERIFY(view->dataChanged());
        view->SaveChanges();
        QVERIFY(!view->dataChanged());
        QCOMPARE(
            fixture->cell(QStringLiteral("SELECT %1 FROM tblAudioMain WHERE ID = 1").arg(column)),
            stored);
        // The other entry's values are untouched.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 2")),
                 QStringLiteral("Yesterday"));
        // Read back from the catalogue into the panel.
        selectRowOf(QStringLiteral("2"));
        // Entry 1 was already in the panel with the typed text. Going to entry 2 and back makes
        // the view load it, so the comparison sees the stored value.
        selectRowOf(QStringLiteral("1"));
        QCOMPARE(shownText(), shown);
        // Loading sets the same widgets a user edits, and that must not count as a change.
        QVERIFY(!view->dataChanged());
    }

    // Year and bit rate come from lists that other views may use too, so new values in them have
    // to be announced to the host.
    void newSharedValuesAreAnnounced()
    {
        open();
        view->cboJahr->setEditText(QStringLiteral("1888"));
        view->cboBitrate->setEditText(QStringLiteral("333"));
        view->SaveChanges();
        // The year was typed first, yet the bit rate is announced first: the order is the view's
        // own and does not follow the typing.
        QCOMPARE(bidirections, QStringList({"AudioBitrate", "Jahr"}));
        QVERIFY(view->cboJahr->findText(QStringLiteral("1888")) >= 0);
    }

    // Checks the input rules that act while a box is being edited, before any save.
    void invalidNumbersAreRefused()
    {
        open();
        // A fraction is no year: the box is emptied and the message asks for a whole number.
        view->cboJahr->setEditText(QStringLiteral("12,5"));
        QCOMPARE(view->cboJahr->currentText(), QString());
        QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("Ganzzahl")));
        view->cboJahr->setEditText(QStringLiteral("19991"));
        // Too many digits are cut to four, so 19991 becomes 1999 and the box is not emptied.
        QCOMPARE(view->cboJahr->currentText(), QStringLiteral("1999"));
        typeInto(view->txtDateigrösse, QStringLiteral("x"));
        // In the size box a text that is no number is replaced by "0", which lets the user go on
        // typing from a valid value.
        QCOMPARE(view->txtDateigrösse->text(), QStringLiteral("0"));
        QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("Zahl sein")));
        // More megabytes than the stored kilobytes hold.
        const int before = fixture->messages->shown.size();
        view->txtDateigrösse->selectAll(); // typed over
        // 3000000 MB are 3072000000 KB, more than the 2147483647 a signed 32-bit number holds.
        // After six digits the 307200000 KB still fit, so the seventh one is refused, with a
        // single message.
        QTest::keyClicks(view->txtDateigrösse, QStringLiteral("3000000"));
        QCOMPARE(view->txtDateigrösse->text(), QStringLiteral("0"));
        QCOMPARE(fixture->messages->shown.size(), before + 1);
    }

    // Moving to another row has to save the pending edit first, because loading overwrites the
    // panel that holds it.
    void changesAreSavedBeforeAnotherRowLoads()
    {
        open();
        // The view notices a change of the text itself, so setText() marks the entry as changed
        // just as typing does.
        view->txtTitel->setText(QStringLiteral("Mamma Mia"));
        selectRowOf(QStringLiteral("2"));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 1")),
                 QStringLiteral("Mamma Mia"));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Yesterday"));
    }

    // If an entry cannot be loaded, the panel must not keep the former entry's ID or texts; a
    // later save would otherwise write them into the wrong row.
    void failedLoadLeavesThePanelEmptyAndSavesNothing()
    {
        open();
        // The row goes while the grid still lists it.
        QVERIFY(AudioFixture::exec(g_conMainDB, {"DELETE FROM tblAudioMain WHERE ID = 2"}));
        qint32 row = 0;
        // The grid has not been read again, so it still finds a row for the deleted entry, and
        // selecting that row is what makes the load fail.
        QVERIFY(view->GetRowFromID(row, QStringLiteral("2")));
        view->SelSpezificRow(row);
        QCOMPARE(view->currentID(), QString());
        QCOMPARE(view->txtTitel->text(), QString());
        QVERIFY(view->detailsDisabled());
        // Nothing typed now can reach any row.
        view->txtTitel->setText(QStringLiteral("stray"));
        // With no current ID there is no row to write to. The count over all titles shows that the
        // text did not land in any other entry either.
        view->SaveChanges();
        QCOMPARE(fixture->cell(
                     QStringLiteral("SELECT COUNT(*) FROM tblAudioMain WHERE Liedtitel = 'stray'")),
                 QStringLiteral("0"));
        QVERIFY(fixture->logEntries() > 0);
    }

    // A refused save has to leave both sides as they were: the catalogue without any part of the
    // change, and the panel with all of the typing.
    void failedSaveIsShownAndWritesNothing()
    {
        open();
        // RAISE(ABORT) undoes the refused UPDATE but leaves its transaction open, so the artist
        // added before it disappears only if the save rolls back as a whole.
        QVERIFY(AudioFixture::exec(
            g_conMainDB, {"CREATE TRIGGER refuse BEFORE UPDATE ON tblAudioMain BEGIN SELECT "
                          "RAISE(ABORT, 'disk says no'); END"}));
        view->txtTitel->setText(QStringLiteral("Lost?"));
        view->cboInterpret->setEditText(QStringLiteral("Nobody"));
        view->SaveChanges();
        QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("nicht gespeichert")));
        // The entry still counts as changed, so the user can try the save again.
        QVERIFY(view->dataChanged());
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Lost?"));
        // Neither the row nor the new lookup value was written.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 1")),
                 QStringLiteral("Dancing Queen"));
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT COUNT(*) FROM tblInterpret WHERE Interpret = 'Nobody'")),
                 QStringLiteral("0"));
        // A click on another row keeps the unsaved entry in the panel.
        qint32 row = 0;
        QVERIFY(view->GetRowFromID(row, QStringLiteral("2")));
        // Leaving the row tries the save once more. The trigger refuses again, so the view stays
        // on entry 1 instead of loading entry 2 over the typing.
        view->setCurrentCell(row, 1);
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Lost?"));
    }

    // Creates an entry while a filter is set and while another entry with the same placeholder
    // name exists, the two conditions that could lead the view to a wrong row.
    void createFindsItsOwnRow()
    {
        open();
        ErrPair err;
        // A new entry has no artist, so with this filter left on it would not be in the grid at
        // all.
        QVERIFY(view->GridData()->setFilter(QStringLiteral("Interpret = 'Cure'"), err));
        // A placeholder left behind elsewhere is not taken.
        QVERIFY(AudioFixture::exec(
            g_conMainDB, {"INSERT INTO tblAudioMain (ID, Dateiname, IsCD, Schreibgeschützt) "
                          "VALUES (50, '--NewEntry--', 0, 0)"}));
        // CreateNew() lifts the filter, adds the row, reads it into the grid and makes it current,
        // which the checks below follow one by one.
        QVERIFY(view->CreateNew(1));
        QCOMPARE(view->recordSet()->Filter(), QStringLiteral("0"));
        const QString id = view->currentID();
        // The leftover entry 50 carries the same placeholder text, so a search by that text alone
        // could return it.
        QVERIFY(!id.isEmpty() && id != QLatin1String("50"));
        // A new entry counts as changed from the start, before anything is typed.
        QVERIFY(view->dataChanged());
        QCOMPARE(view->rowID(view->currentRow()), id);
        // Four seeded entries, the leftover placeholder and the new entry make 6. All are shown,
        // since the filter is gone.
        QCOMPARE(countAll, 6);
        QCOMPARE(countShown, 6);
        view->txtTitel->setText(QStringLiteral("Brand new"));
        view->SaveChanges();
        // The three columns come back joined by "|". The placeholder in Dateiname has been
        // replaced by NULL, so a saved entry no longer looks like a new one.
        QCOMPARE(
            fixture->cell(
                QStringLiteral("SELECT Liedtitel, IsCD, Dateiname FROM tblAudioMain WHERE ID = ") +
                id),
            QStringLiteral("Brand new|0|NULL"));
        QCOMPARE(view->currentID(), id);
    }

    // A new entry's row is read alone and takes its place in the grid's
    // sort, where a fresh query of the whole grid shows it. Neither is the
    // grid searched for it (the placing tells its row) nor are the entries
    // counted row by row, and the cursor goes straight to it: the first
    // row's entry is not loaded on the way.
    void newEntryTakesItsPlaceWithoutReadingTheGridAgain()
    {
        // Descending: the new entry's empty title comes last.
        open(QStringLiteral(
            "SELECT ID, Songtitel, Interpret FROM AudioMain ORDER BY Songtitel DESC"));
        // In descending order Boys is the last row and Yesterday the first, so the entry of the
        // first row is not in the panel when the new one is made.
        selectRowOf(QStringLiteral("3"));
        QString id;
        makeNewEntryPlacedAlone(*view, g_conMainDB, QStringLiteral("tblAudioMain"), 1, id);
    }

    // An edit still pending when a new entry is made is stored, and the
    // cursor stays on the new entry, which the panel shows.
    void newEntryKeepsThePendingEdit()
    {
        open(QStringLiteral(
            "SELECT ID, Songtitel, Interpret FROM AudioMain ORDER BY Songtitel DESC"));
        selectRowOf(QStringLiteral("1"));
        view->txtTitel->setText(QStringLiteral("Zuletzt"));
        QVERIFY(view->dataChanged());
        QVERIFY(view->CreateNew(1));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 1")),
                 QStringLiteral("Zuletzt"));
        // The new entry has the highest ID, which gives the test its key without asking the view
        // it is checking.
        const QString id = fixture->cell(QStringLiteral("SELECT MAX(ID) FROM tblAudioMain"));
        QCOMPARE(view->currentID(), id);
        QCOMPARE(view->rowID(view->currentRow()), id);
        // An empty title shows that the panel belongs to the new entry and has not kept the text
        // typed for entry 1.
        QCOMPARE(view->txtTitel->text(), QString());
        // The edited entry moved to the top of the descending titles.
        QCOMPARE(view->rowID(1), QStringLiteral("1"));
    }

    // Changes three entries at once, one of them write-protected. Fields left alone have to keep
    // their different values in each entry.
    void multiChangeAppliesOnlyChangedFields()
    {
        open();
        view->setCurrentCell(1, 1);
        // The sort is set before the run, so that the checks at the end can tell whether saving
        // has disturbed it.
        view->Sort(); // by title: Boys, Dancing Queen, Help!, Yesterday
        selectRows({"1", "2", "3"});
        view->MultiChange();
        QVERIFY(view->multiChangeActive());
        view->cboAlbum->setEditText(QStringLiteral("Gold"));
        // Emptying the remark is a change like any other: the run has to write NULL and not take
        // the empty box for an untouched one.
        view->txtBemerkung->setPlainText(QString());
        view->chkSchreibschutz->setEnabled(true);
        // Counts full resets of the grid's model from here on, so resets from opening and sorting
        // are not included.
        QSignalSpy reread(view->model(), &QAbstractItemModel::modelReset);
        view->SaveChanges();
        QVERIFY(!view->multiChangeActive());
        // Only the rows of the run were read again, not the grid.
        QCOMPARE(reread.size(), 0);
        // Joins album, remark and title into one text for each entry. In SQL a NULL would turn the
        // whole joined text into NULL, hence the IFNULL around both columns.
        const QString album = QStringLiteral(
            "SELECT IFNULL((SELECT Album FROM tblAlbum WHERE ID = nAlbum), 'NULL') || '|' || "
            "IFNULL(Bemerkung, 'NULL') || '|' || Liedtitel FROM tblAudioMain WHERE ID = ");
        QCOMPARE(fixture->cell(album + "1"), QStringLiteral("Gold|NULL|Dancing Queen"));
        QCOMPARE(fixture->cell(album + "2"), QStringLiteral("Gold|NULL|Yesterday"));
        // The write-protected row keeps everything; the unselected one too.
        QCOMPARE(fixture->cell(album + "3"), QStringLiteral("NULL|drei|Boys"));
        QCOMPARE(fixture->cell(album + "4"), QStringLiteral("Help|vier|Help!"));
        QCOMPARE(
            fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblAlbum WHERE Album = 'Gold'")),
            QStringLiteral("1"));
        // The grid keeps its rows and its sort.
        QCOMPARE(view->Rows(), 5);
        QCOMPARE(view->sortOrder(), QStringLiteral("ASC"));
        // By title the order is Boys, Dancing Queen, Help!, Yesterday, so entry 3 stands in row 1
        // and entry 2 in row 4.
        QCOMPARE(view->rowID(1), QStringLiteral("3"));
        QCOMPARE(view->rowID(4), QStringLiteral("2"));
        QVERIFY(!view->currentID().isEmpty());
    }

    // A save writes only what the user changed: the columns he did not
    // change keep their stored values exactly, NULLs (no size, channels or
    // sound quality) and a rating with a fraction; in a save of the title
    // and in a multi-change of the album and the remark.
    void unchangedColumnsKeepTheirStoredValues_data()
    {
        // Both ways of saving run through the same checks, since a column could be rewritten by
        // either of them.
        QTest::addColumn<bool>("multi");
        QTest::newRow("title saved") << false;
        QTest::newRow("album and remark multi-change") << true;
    }
    void unchangedColumnsKeepTheirStoredValues()
    {
        QFETCH(bool, multi);
        // A rating of 7.5 cannot pass through a panel that shows whole percentages without losing
        // its fraction, so a needless write would show.
        QVERIFY(AudioFixture::exec(
            g_conMainDB, {"UPDATE tblAudioMain SET Bewertung = 7.5 WHERE ID IN (1, 2)"}));
        // The columns each case means to change. They are left out of the comparison, and their
        // new values are checked separately through the album query.
        const QStringList changed = multi ? QStringList{"nAlbum", "Bemerkung"}
                                          : QStringList{"Liedtitel"};
        auto stored = [&](const char *id) {
            return StoredRow::of(g_conMainDB, QStringLiteral("tblAudioMain"),
                                 QString::fromLatin1(id), changed);
        };
        // Taken before the view opens, so that changes made by loading alone would be found too.
        const QStringList first = stored("1"), second = stored("2");
        // Makes sure that the row really holds the values this test is about. The texts also name
        // the storage type, so a NULL turned into 0 or a real turned into an integer is noticed.
        QVERIFY(first.contains(QStringLiteral("Dateigrösse: null NULL")));
        QVERIFY(first.contains(QStringLiteral("Bewertung: real 7.5")));
        open();
        if (multi) {
            selectRows({"1", "2"});
            view->MultiChange();
            QVERIFY(view->multiChangeActive());
            view->cboAlbum->setEditText(QStringLiteral("Gold"));
            view->txtBemerkung->setPlainText(QStringLiteral("neu"));
        } else {
            // The second pass moves the cursor to entry 2, and the SaveChanges() after the branch
            // stores that one.
            for (const char *id : {"1", "2"}) {
                // Loading the second entry saves the first.
                selectRowOf(QString::fromLatin1(id));
                typeInto(view->txtTitel, view->txtTitel->text() + QStringLiteral(" II"));
            }
        }
        view->SaveChanges();
        QVERIFY(!view->dataChanged());
        const QString album = QStringLiteral(
            "SELECT IFNULL((SELECT Album FROM tblAlbum WHERE ID = nAlbum), 'NULL') || '|' || "
            "IFNULL(Bemerkung, 'NULL') || '|' || Liedtitel FROM tblAudioMain WHERE ID = ");
        QCOMPARE(fixture->cell(album + "1"), multi ? QStringLiteral("Gold|neu|Dancing Queen")
                                                   : QStringLiteral("Arrival|eins|Dancing Queen II"));
        QCOMPARE(fixture->cell(album + "2"), multi ? QStringLiteral("Gold|neu|Yesterday")
                                                   : QStringLiteral("Help|zwei|Yesterday II"));
        // Compares every remaining column, with its type, with the state from before the view was
        // opened.
        QCOMPARE(stored("1"), first);
        QCOMPARE(stored("2"), second);
    }

    // Keys the panel's lists do not offer, as a catalogue of an older
    // version or another program holds them (a codec and a medium of the
    // video lists, a frequency and a source whose rows are gone): a save
    // of the title keeps them; a picked medium replaces the key it shows
    // nothing of, the others stay.
    void keysTheListsDoNotOfferAreKept_data()
    {
        QTest::addColumn<QString>("stored");   // what the entry holds before the save
        QTest::addColumn<QString>("pick");     // the medium the user picks ("" none)
        QTest::addColumn<QString>("expected"); // codec|medium|frequency|source after it
        // The keys are looked up by name, since their numbers depend on how the catalogue was
        // filled.
        const QString video =
            QStringLiteral("nCodec = (SELECT ID FROM tblAudioCodec WHERE Codec = 'AC3'), "
                           "nMedium = (SELECT ID FROM tblMedium WHERE Medium = 'DVD')");
        QTest::newRow("codec and medium of the video lists") << video << ""
                                                             << "AC3|DVD|NULL|NULL";
        // No lookup row has these two keys, so the panel has nothing to show for them, and an
        // empty field must not be taken for an emptied one.
        QTest::newRow("frequency and source of rows gone") << "nFrequenz = 9001, nQuelle = 9002"
                                                           << ""
                                                           << "NULL|NULL|9001|9002";
        QTest::newRow("medium picked instead of a video medium") << video << "FLAC"
                                                                 << "AC3|FLAC|NULL|NULL";
    }
    void keysTheListsDoNotOfferAreKept()
    {
        QFETCH(QString, stored);
        QFETCH(QString, pick);
        QFETCH(QString, expected);
        QVERIFY(AudioFixture::exec(
            g_conMainDB, {QStringLiteral("UPDATE tblAudioMain SET %1 WHERE ID = 1").arg(stored)}));
        // The medium is left out of the comparison in the case that picks a new one. In the other
        // cases it has to stay exactly as it was.
        const QStringList changed =
            pick.isEmpty() ? QStringList{"Liedtitel"} : QStringList{"Liedtitel", "nMedium"};
        const QStringList before = StoredRow::of(g_conMainDB, QStringLiteral("tblAudioMain"),
                                                 QStringLiteral("1"), changed);
        open();
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        typeInto(view->txtTitel, QStringLiteral("Dancing Queen II"));
        // Without a pick the medium button is not touched, and that is the case in which its
        // unknown key has to survive.
        if (!pick.isEmpty()) {
            QAction *chosen = nullptr;
            for (QAction *a : view->imgMedium->menu()->actions()) {
                if (a->text() == pick)
                    chosen = a;
            }
            QVERIFY(chosen);
            emit view->imgMedium->menu()->triggered(chosen);
        }
        view->SaveChanges();
        QVERIFY(!view->dataChanged());
        // Codec and medium are given by name where the lookup finds one, otherwise by their bare
        // key, and as NULL where there is none. Frequency and source are read as bare keys, so
        // 9001 and 9002 appear as they are.
        QCOMPARE(fixture->cell(QStringLiteral(
                     "SELECT IFNULL((SELECT Codec FROM tblAudioCodec WHERE ID = nCodec), "
                     "IFNULL(nCodec, 'NULL')) || '|' || IFNULL((SELECT Medium FROM tblMedium "
                     "WHERE ID = nMedium), IFNULL(nMedium, 'NULL')) || '|' || "
                     "IFNULL(nFrequenz, 'NULL') || '|' || IFNULL(nQuelle, 'NULL') || '|' || "
                     "Liedtitel FROM tblAudioMain WHERE ID = 1")),
                 expected + QStringLiteral("|Dancing Queen II"));
        QCOMPARE(StoredRow::of(g_conMainDB, QStringLiteral("tblAudioMain"), QStringLiteral("1"),
                               changed),
                 before);
    }

    // Entries another program deleted after the user chose them are passed
    // over: the others take the change, and the gone ones are named.
    void multiChangePassesOverGoneEntries()
    {
        // Three entries are chosen, and the middle one is deleted from outside after the run has
        // begun but before it writes.
        open();
        selectRows({"1", "2", "4"});
        view->MultiChange();
        QVERIFY(view->multiChangeActive());
        QVERIFY(OtherProgram::deleteEntries(QStringLiteral("tblAudioMain"), {"2"}));
        view->cboAlbum->setEditText(QStringLiteral("Gold"));
        // Opening may already have shown messages, so the count is taken just before the save and
        // compared with one more after it.
        const qsizetype shown = fixture->messages->shown.size();
        view->SaveChanges();
        QVERIFY(!view->multiChangeActive());
        const QString album =
            QStringLiteral("SELECT IFNULL((SELECT Album FROM tblAlbum WHERE ID = nAlbum), 'NULL') "
                           "FROM tblAudioMain WHERE ID = ");
        QCOMPARE(fixture->cell(album + "1"), QStringLiteral("Gold"));
        QCOMPARE(fixture->cell(album + "2"), QStringLiteral("<none>"));
        QCOMPARE(fixture->cell(album + "4"), QStringLiteral("Gold"));
        QCOMPARE(fixture->messages->shown.size(), shown + 1);
        const QString told = fixture->messages->shown.last().text;
        // The message opens with the number of entries passed over and then their titles.
        // Yesterday can still be named although its row is gone.
        QVERIFY2(told.startsWith(QStringLiteral("Diese Einträge wurden übergangen, weil ein "
                                                "anderes Programm sie inzwischen gelöscht hat: "
                                                "1\nYesterday")),
                 qPrintable(told));
        // The deleted entry has left the grid as well: three entries and the extra one that Rows()
        // counts.
        QCOMPARE(view->Rows(), 4);
    }

    // The rows are written one by one: a row the catalogue refuses is
    // rolled back alone and logged, the others keep the change.
    void multiChangeRowThatFailsIsRolledBackAlone()
    {
        // The trigger fires for entry 2 alone and only when the album is written, so the entries
        // before and after it in the run go through.
        QVERIFY(AudioFixture::exec(
            g_conMainDB, {QStringLiteral("CREATE TRIGGER refuse2 BEFORE UPDATE OF nAlbum ON "
                                         "tblAudioMain WHEN OLD.ID = 2 BEGIN "
                                         "SELECT RAISE(ABORT, 'refused'); END")}));
        open();
        selectRows({"1", "2", "4"});
        view->MultiChange();
        QVERIFY(view->multiChangeActive());
        view->cboAlbum->setEditText(QStringLiteral("Gold"));
        fixture->messages->queueAnswer(Answer::Ok);
        const qsizetype shown = fixture->messages->shown.size();
        view->SaveChanges();
        QVERIFY(!view->multiChangeActive());
        const QString album =
            QStringLiteral("SELECT IFNULL((SELECT Album FROM tblAlbum WHERE ID = nAlbum), 'NULL') "
                           "FROM tblAudioMain WHERE ID = ");
        QCOMPARE(fixture->cell(album + "1"), QStringLiteral("Gold"));
        // Entry 2 keeps its former album, while entry 4, written after the failure, has the new
        // one: the run did not stop at the refused row.
        QCOMPARE(fixture->cell(album + "2"), QStringLiteral("Help"));
        QCOMPARE(fixture->cell(album + "4"), QStringLiteral("Gold"));
        // The failure is told once, naming the row and the engine's reason,
        // and no transaction is left open.
        QCOMPARE(fixture->messages->shown.size(), shown + 1);
        const QString told = fixture->messages->shown.last().text;
        QVERIFY2(told.startsWith(QStringLiteral("Einträge, die nicht geändert wurden: 1\n"
                                                "Yesterday\nGrund: ")) &&
                     told.contains(QStringLiteral("refused")),
                 qPrintable(told));
        // SQLite does not allow a transaction within another, so a successful begin proves that
        // the run has closed its own. The rollback then ends this trial one.
        QVERIFY(QSqlDatabase::database(g_conMainDB).transaction());
        QVERIFY(QSqlDatabase::database(g_conMainDB).rollback());
    }

    // The catalogue's folder turns read-only while a multi-change writes:
    // its commit is refused and the journal cannot be removed, so the
    // catalogue cannot be read until the folder is writable again. The
    // message still names the entries that were not changed.
    void multiChangeOnAFolderMadeReadOnlyNamesTheEntries()
    {
        open();
        // The connection names its database as a file URL, so it is turned into a local path
        // before the folder is taken from it.
        const QString folder =
            QFileInfo(QUrl(QSqlDatabase::database(g_conMainDB).databaseName()).toLocalFile())
                .absolutePath();
        selectRows({"1", "2", "4"});
        view->MultiChange();
        QVERIFY(view->multiChangeActive());
        view->cboAlbum->setEditText(QStringLiteral("Gold"));
        // Permissions hold for the run as for an ordinary user.
        UnprivilegedScope user(fixture->dir.path());
        QVERIFY(user.ok());
        // The folder turns read-only once the first entry is written.
        struct Turn
        {
            // What the trace callback needs: the folder as bytes for chmod(), and the number of
            // UPDATE statements seen so far.
            QByteArray folder;
            int updates = 0;
        } turn{QFile::encodeName(folder)};
        sqlite3 *h = SqliteLayer::handle(QSqlDatabase::database(g_conMainDB));
        QVERIFY(h);
        // SQLite calls this back as each statement starts to run, which lets the test act in the
        // middle of the save. The callback is a plain function pointer and cannot capture, so turn
        // travels through the context pointer and must stay alive while the trace is set.
        sqlite3_trace_v2(
            h, SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *statement, void *) -> int {
                auto *t = static_cast<Turn *>(context);
                const QByteArray sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
                // The count rises only for updates of the entries' table, and it passes 2 once, so
                // the folder is changed a single time. Mode 0555 leaves it readable but forbids
                // creating or removing files in it.
                if (sql.startsWith("UPDATE tblAudioMain") && ++t->updates == 2)
                    ::chmod(t->folder.constData(), 0555);
                return 0;
            },
            &turn);
        // Declared after turn and the user scope, so it runs before both end, also when a check
        // returns early: the trace is removed while turn still exists, and the folder becomes
        // writable again for the fixture to be cleared away.
        const auto restore = qScopeGuard([&] {
            sqlite3_trace_v2(h, 0, nullptr, nullptr);
            ::chmod(turn.folder.constData(), 0755);
        });
        fixture->messages->queueAnswer(Answer::Ok);
        const qsizetype shown = fixture->messages->shown.size();
        view->SaveChanges();
        // Guards the test itself: with fewer than two updates the folder was never changed, and
        // the checks below would prove nothing.
        QVERIFY(turn.updates >= 2);
        QVERIFY(fixture->messages->shown.size() > shown);
        QString told;
        // The save may show more than one message here, so all those that came since are searched
        // for the one that lists entries.
        for (qsizetype i = shown; i < fixture->messages->shown.size(); ++i) {
            if (fixture->messages->shown.at(i).text.startsWith(
                    QStringLiteral("Einträge, die nicht geändert wurden: ")))
                told = fixture->messages->shown.at(i).text;
        }
        // All three chosen entries are expected as not changed, the first of them included.
        QVERIFY2(told.startsWith(QStringLiteral("Einträge, die nicht geändert wurden: 3\n")),
                 qPrintable(told));
        const QStringList lines = told.split(QLatin1Char('\n'));
        // Each title is looked for at the start of a line, so a title mentioned within a reason
        // does not count as an entry of the list.
        for (const char *title : {"Dancing Queen", "Yesterday", "Help!"}) {
            QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                                 [title](const QString &line) {
                                     return line.startsWith(QString::fromUtf8(title));
                                 }),
                     qPrintable(told));
        }
    }

    // Checks both ends of the mode: it does not begin with a single row, and it ends when another
    // entry is loaded.
    void multiChangeNeedsTwoRowsAndEndsOnAnUnchangedLoad()
    {
        open();
        selectRows({"1"});
        view->MultiChange();
        QVERIFY(!view->multiChangeActive());
        selectRows({"1", "2"});
        view->MultiChange();
        QVERIFY(view->multiChangeActive());
        // Nothing was changed in the run, so moving to entry 4 ends it without a save.
        selectRowOf(QStringLiteral("4"));
        QVERIFY(!view->multiChangeActive());
        // The slots hold the run's values; after its end the album slot has to be empty, so that
        // nothing carries over into the next run.
        QCOMPARE(view->multiChangeSlot(ctlAudio::SlotAlbum), QString());
    }

    // The left column lists the IDs that remain. Entry 3 is write-protected and survives in each
    // case; after a refusal all four stay.
    void deleteSkipsWriteProtectedRows_data()
    {
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("left");
        // Without a question the answer is not used. Its 0 merely has to differ from Answer::No,
        // which selects the branch of checks below.
        QTest::newRow("no question") << false << 0 << "3|4";
        QTest::newRow("confirmed") << true << int(Answer::Yes) << "3|4";
        QTest::newRow("refused") << true << int(Answer::No) << "1|2|3|4";
    }
    void deleteSkipsWriteProtectedRows()
    {
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(QString, left);
        // The question before deleting depends on the user's settings, so this test needs a user
        // object. It is global and is taken away again at the end, or later tests would run with
        // it.
        g_objUser.reset(new User);
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setQuestionBeforDelete(ask);
        open();
        // An edit of an entry that is not deleted survives.
        selectRowOf(QStringLiteral("4"));
        view->txtTitel->setText(QStringLiteral("Help! (mono)"));
        // The selection leaves out entry 4, whose edit is still pending in the panel.
        selectRows({"1", "2", "3"});
        if (ask)
            fixture->messages->queueAnswer(Answer(answer));
        // Answers are used up in the order they were queued: first the one to the question, if it
        // is asked, then this one for the closing message.
        fixture->messages->queueAnswer(Answer::Ok);
        view->DeleteSelected(false);
        QCOMPARE(AudioFixture::rows(g_conMainDB,
                                    QStringLiteral("SELECT ID FROM tblAudioMain ORDER BY ID"))
                     .join(QLatin1Char('|')),
                 left);
        if (answer == int(Answer::No)) {
            // Nothing confirmed, nothing lost: the edit is still pending.
            QVERIFY(view->dataChanged());
            QCOMPARE(view->txtTitel->text(), QStringLiteral("Help! (mono)"));
        } else {
            QCOMPARE(
                fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 4")),
                QStringLiteral("Help! (mono)"));
            // The protected entry keeps its lending history, the video entry
            // of the same key too; the deleted one's history is gone.
            QCOMPARE(AudioFixture::rows(g_conMainDB,
                                        QStringLiteral("SELECT Kategorie, nGeliehen FROM "
                                                       "tblLeihhistorie ORDER BY Kategorie, "
                                                       "nGeliehen")),
                     QStringList({"Audio|3", "Video|1"}));
            // Two entries were deleted and one was passed over, so the leading 1 matches the
            // write-protected entry.
            QVERIFY(fixture->messages->shown.last().text.startsWith(QStringLiteral("1 ")));
            // Two entries remain, and Rows() counts one more. The cursor is back on the first of
            // them.
            QCOMPARE(view->Rows(), 3);
            QCOMPARE(view->currentRow(), 1);
            QCOMPARE(countShown, 2);
        }
        g_objUser.reset();
    }

    // Three entries have an existing file, and each stands for one outcome: entry 2 loses row and
    // file, entry 3 keeps both, and entry 4 loses its row but keeps its file.
    void deleteWithFileMovesOnlyFilesOfDeletedRows()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data/Trash/files"))));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data/Trash/info"))));
        // The home trash lies in the folder "Trash" under XDG_DATA_HOME, so files deleted here go
        // into the temporary folder and not into the trash of whoever runs the tests.
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        const QString kept = home.filePath(QStringLiteral("kept.mp3"));
        const QString gone = home.filePath(QStringLiteral("gone.mp3"));
        const QString cdFile = home.filePath(QStringLiteral("cd.mp3"));
        for (const QString &f : {kept, gone, cdFile}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        const QString disk =
            fixture->cell(QStringLiteral("SELECT ID FROM tblQuelle WHERE Quelle = 'Festplatte'"));
        const QString cd =
            fixture->cell(QStringLiteral("SELECT ID FROM tblQuelle WHERE Quelle = 'CD-ROM'"));
        // arg() with two texts fills both places in one pass, so a percent sign within a path
        // would not be taken for another place.
        QVERIFY(AudioFixture::exec(
            g_conMainDB,
            {QStringLiteral("UPDATE tblAudioMain SET nQuelle = %1, Dateipfad = '%2' WHERE ID = 2")
                 .arg(disk, gone),
             QStringLiteral("UPDATE tblAudioMain SET nQuelle = %1, Dateipfad = '%2' WHERE ID = 3")
                 .arg(disk, kept),
             QStringLiteral("UPDATE tblAudioMain SET nQuelle = %1, Dateipfad = '%2' WHERE ID = 4")
                 .arg(cd, cdFile)}));
        g_objUser.reset(new User);
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setQuestionBeforDelete(false);
        open();
        view->EnableFileDeleting(true);
        // The command for deleting files is hidden until it is allowed, and the end of the test
        // checks that it disappears again.
        QVERIFY(view->mnuAudioDeleteEntryAndFile->isVisible());
        selectRows({"2", "3", "4"});
        fixture->messages->queueAnswer(Answer::Ok);
        view->DeleteSelected(true);
        // The row of entry 4 is gone although its file stays: a source that is no disk forbids
        // touching the file, not deleting the entry.
        QCOMPARE(AudioFixture::rows(g_conMainDB,
                                    QStringLiteral("SELECT ID FROM tblAudioMain ORDER BY ID")),
                 QStringList({"1", "3"}));
        QVERIFY(!QFile::exists(gone));
        QVERIFY(QFile::exists(kept));   // write-protected entry
        QVERIFY(QFile::exists(cdFile)); // source is no disk
        view->EnableFileDeleting(false);
        QVERIFY(!view->mnuAudioDeleteEntryAndFile->isVisible());
        g_objUser.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    // A file that cannot go to the trash keeps its entry: row and file stay
    // together.
    void deleteKeepsTheRowWhoseFileStays()
    {
        // On the home's file system the trash is the home trash; a plain
        // file in the place of its "files" folder refuses every move.
        QTemporaryDir home(QDir::home().filePath(QStringLiteral("tavlin-trash-XXXXXX")));
        QVERIFY(home.isValid());
        const QString data = home.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/Trash/info")));
        const QString file = home.filePath(QStringLiteral("stays.mp3"));
        // Makes two plain files: one in the place where the trash folder should be, which blocks
        // it, and the one that is to be deleted.
        for (const QString &f : {data + QStringLiteral("/Trash/files"), file}) {
            QFile out(f);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("x");
        }
        const QString disk =
            fixture->cell(QStringLiteral("SELECT ID FROM tblQuelle WHERE Quelle = 'Festplatte'"));
        // Only entry 2 gets a disk as its source and a path. Entry 4 has no file to move and shows
        // that the run goes on after the failure.
        QVERIFY(AudioFixture::exec(
            g_conMainDB,
            {QStringLiteral("UPDATE tblAudioMain SET nQuelle = %1, Dateipfad = '%2' WHERE ID = 2")
                 .arg(disk, file)}));
        g_objUser.reset(new User);
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setQuestionBeforDelete(false);
        qputenv("XDG_DATA_HOME", data.toUtf8());
        open();
        view->EnableFileDeleting(true);
        selectRows({"2", "4"});
        view->DeleteSelected(true);
        // Unset before the checks, so that a failing one cannot leave the changed variable to the
        // tests that follow.
        qunsetenv("XDG_DATA_HOME");
        QVERIFY(QFile::exists(file));
        // Entry 2 stays because its file could not be moved, while entry 4, also selected, is
        // gone.
        QCOMPARE(AudioFixture::rows(g_conMainDB,
                                    QStringLiteral("SELECT ID FROM tblAudioMain ORDER BY ID")),
                 QStringList({"1", "2", "3"}));
        QCOMPARE(view->Rows(), 4);
        g_objUser.reset();
    }

    // The lookup lists are read once and kept through further Init() calls; Terminate() drops
    // them, so the next Init() reads them again.
    void lookupListsLoadOnceUntilTerminate()
    {
        open();
        // Added behind the view's back after its lists were loaded, so finding the name tells
        // whether a list was read again.
        QVERIFY(AudioFixture::exec(
            g_conMainDB, {"INSERT INTO tblInterpret (ID, Interpret) VALUES (950, 'Zaz')"}));
        ErrPair err;
        // A pending edit is saved before the grid is replaced.
        view->txtTitel->setText(QStringLiteral("Fernando"));
        QVERIFY(view->Init(QStringLiteral("SELECT ID, Songtitel FROM AudioMain"), err, true));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 1")),
                 QStringLiteral("Fernando"));
        // FindIndex4Entry() gives -1 for a missing name: the second Init() has used the lists
        // already in memory.
        QCOMPARE(FindIndex4Entry(view->ma2_strInterpret, QStringLiteral("Zaz")), -1);
        QVERIFY(view->Terminate(false, err));
        QVERIFY(view->Init(QStringLiteral("SELECT ID, Songtitel FROM AudioMain"), err));
        QVERIFY(FindIndex4Entry(view->ma2_strInterpret, QStringLiteral("Zaz")) >= 0);
        // Its combo box offers it once the user reaches the field.
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        // The window is not shown and gets no focus of its own, so the event is sent to the box
        // directly.
        QApplication::sendEvent(view->cboInterpret, &focus);
        QVERIFY(view->cboInterpret->findText(QStringLiteral("Zaz")) >= 0);
        // Filling the box with the new list must not replace the artist of the current entry.
        QCOMPARE(view->cboInterpret->currentText(), QStringLiteral("Abba"));
    }

    // The title column tells what the table should hold after the end: the edit on an expected
    // one, the old title when the connection broke.
    void terminateSavesOnlyOnAnExpectedEnd_data()
    {
        QTest::addColumn<bool>("unexpected");
        QTest::addColumn<QString>("title");
        QTest::newRow("expected") << false << "Chiquitita";
        QTest::newRow("connection broke") << true << "Dancing Queen";
    }
    // With a broken connection a save could not succeed, so the edit is given up, yet Terminate()
    // still has to report success.
    void terminateSavesOnlyOnAnExpectedEnd()
    {
        QFETCH(bool, unexpected);
        QFETCH(QString, title);
        open();
        view->txtTitel->setText(QStringLiteral("Chiquitita"));
        ErrPair err;
        QVERIFY(view->Terminate(unexpected, err));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 1")),
                 title);
    }

    // With the module switched off, Init() succeeds but loads nothing, although the catalogue
    // holds four entries.
    void switchedOffModuleShowsNoRows()
    {
        g_objUser.reset(new User);
        g_objUser->setAudioModuleIsActive(false);
        // Made by hand instead of through open(), because DisableTreeAndRegister has to be
        // connected before Init() raises it.
        view.reset(new ctlAudio);
        QList<bool> states;
        connect(view.get(), &CategoryView::DisableTreeAndRegister, this,
                [&states](bool &state) { states << state; });
        connect(view.get(), &CategoryView::CurrentEntryCount, this,
                [this](qint32 &all, qint32 &shown) {
                    countAll = all;
                    countShown = shown;
                });
        ErrPair err;
        QVERIFY(view->Init(QStringLiteral("SELECT ID, Songtitel FROM AudioMain"), err));
        // Comparing the whole list checks both the value and that the signal came exactly once.
        QCOMPARE(states, QList<bool>{false});
        QCOMPARE(view->Rows(), 1);
        QVERIFY(view->lblNoEntriesFound->text().startsWith(QStringLiteral("Audio-Modul wurde")));
        // Both counts are 0, the total included, whereas an empty filter result keeps the total of
        // the category.
        view->GetMyEntryCounts();
        QCOMPARE(countAll, 0);
        QCOMPARE(countShown, 0);
        g_objUser.reset();
    }

    // The column offered says whether the new year should appear in the box after the reload was
    // asked for.
    void sharedListReloadKeepsTheEntryUnchanged_data()
    {
        QTest::addColumn<QString>("typ");
        QTest::addColumn<bool>("offered");
        QTest::newRow("year") << "Jahr" << true;
        // The name of the list is compared without regard to case.
        QTest::newRow("year in small letters") << "jahr" << true;
        QTest::newRow("other list") << "Genre" << false;
    }
    // Plays the part of another view that has added a year: the row is written directly, then
    // Bidirection() is told which list changed.
    void sharedListReloadKeepsTheEntryUnchanged()
    {
        QFETCH(QString, typ);
        QFETCH(bool, offered);
        open();
        QVERIFY(AudioFixture::exec(g_conMainDB,
                                   {"INSERT INTO tblJahr (ID, Jahr) VALUES (950, '1777')"}));
        ErrPair err;
        // Succeeds for a list this test does not expect to bring the year too; such a call just
        // leaves the year box alone.
        QVERIFY(view->Bidirection(typ, err));
        QCOMPARE(view->cboJahr->findText(QStringLiteral("1777")) >= 0, offered);
        QCOMPARE(view->cboJahr->currentText(), QStringLiteral("1976"));
        QVERIFY(!view->dataChanged());
        // Nothing counts as changed, so this save must leave the key as it is. A reload that lost
        // the box's text would show up here as NULL.
        view->SaveChanges();
        QCOMPARE(fixture->cell(QStringLiteral("SELECT nJahr FROM tblAudioMain WHERE ID = 1")),
                 QStringLiteral("901"));
    }

    // Uses two views of its own, one after the other. The inner block destroys the first, so the
    // second can know the state from the settings alone.
    void hiddenDetailsAreRemembered()
    {
        {
            ctlAudio first;
            QVERIFY(first.detailsVisible());
            first.picMinimize->click();
            QVERIFY(!first.detailsVisible());
        }
        QCOMPARE(fixture->store->text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                      QStringLiteral("AudioDetailsVisible")),
                 QStringLiteral("0"));
        // The state is read while the view is constructed; no Init() is needed for it.
        ctlAudio second;
        QVERIFY(!second.detailsVisible());
        QVERIFY(second.tabDetails->isHidden());
    }

    // Texts are quoted and an apostrophe within them is doubled, while the year is compared as a
    // number without quotes.
    void quickFiltersNameTheCurrentValue_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("filter");
        QTest::newRow("album") << "mnuAudioFastSearchAlbum"
                               << "Album = 'O''Neill'";
        QTest::newRow("artist") << "mnuAudioFastSearchInterpret"
                                << "Interpret = 'Abba'";
        QTest::newRow("year") << "mnuAudioFastSearchJahr"
                              << "Jahr = 1976";
    }
    // Triggers a menu command on entry 1 and catches the filter it hands to the host. The view
    // passes the condition on and leaves applying it to the receiver.
    void quickFiltersNameTheCurrentValue()
    {
        QFETCH(QString, action);
        QFETCH(QString, filter);
        // In SQL the doubled apostrophe stands for one, so the album is now called O'Neill. It is
        // changed before open(), which makes the panel load the new name.
        QVERIFY(AudioFixture::exec(g_conMainDB,
                                   {"UPDATE tblAlbum SET Album = 'O''Neill' WHERE ID = 901"}));
        open();
        QStringList raised;
        connect(
            view.get(), &CategoryView::SelectSpecialTreeNode, this,
            [&raised](QString &node, QString &sql) { raised << node + QLatin1Char('|') + sql; });
        view->findChild<QAction *>(action)->trigger();
        // Node and condition are joined by "|", so one comparison checks both and also that the
        // signal came once.
        QCOMPARE(raised, QStringList{QStringLiteral("Audio.User|") + filter});
    }

    // Opens the context menu first on an empty grid and then on an entry. Creating stays possible
    // without an entry; commands that need one do not.
    void gridMenuFollowsTheEntry()
    {
        open(QStringLiteral("SELECT ID, Songtitel FROM AudioMain WHERE ID < 0"));
        view->EnableFileDeleting(true);
        // Raises the signal that a right click in the grid would cause, so the view's own handler
        // prepares the menu.
        QMetaObject::invokeMethod(view->grid(), "customContextMenuRequested",
                                  Q_ARG(QPoint, QPoint(5, 5)));
        QVERIFY(!view->mnuAudioDelete->isEnabled());
        QVERIFY(!view->mnuAudioFastSearchAlbum->isEnabled());
        QVERIFY(view->mnuAudioNew->isEnabled());
        // The menu is still open after the call. It is closed before open() replaces the view it
        // belongs to.
        view->mnuAudio->close();
        open();
        view->EnableFileDeleting(true);
        QMetaObject::invokeMethod(view->grid(), "customContextMenuRequested",
                                  Q_ARG(QPoint, QPoint(5, 5)));
        QVERIFY(view->mnuAudioDelete->isEnabled());
        // The entry's source is no disk: its file is not offered for deletion.
        QVERIFY(!view->mnuAudioDeleteEntryAndFile->isEnabled());
        view->mnuAudio->close();
    }

    // An optional UPDATE prepares the entry, and three flags say what stays editable: the title,
    // the fields about the file, and the remark.
    void panelFollowsMediumAndWriteProtection_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("titleEnabled");
        QTest::addColumn<bool>("fileEnabled");
        QTest::addColumn<bool>("remarkEditable");
        QTest::newRow("ordinary entry") << ""
                                        << "1" << true << true << true;
        QTest::newRow("write-protected") << ""
                                         << "3" << false << false << false;
        // A record has no file, so path and codec are locked while the entry's own texts stay
        // open.
        QTest::newRow("long-playing record")
            << "UPDATE tblAudioMain SET nMedium = (SELECT ID FROM tblMedium WHERE Medium = 'LP') "
               "WHERE ID = 1"
            << "1" << true << false << true;
        // A nonzero IsCD marks the track, which locks the file fields in the same way whatever its
        // medium is.
        QTest::newRow("audio-CD track") << "UPDATE tblAudioMain SET IsCD = -1 WHERE ID = 1"
                                        << "1" << true << false << true;
    }
    // The setup runs before open(), since the locks are set from the values loaded with the entry.
    void panelFollowsMediumAndWriteProtection()
    {
        QFETCH(QString, setup);
        QFETCH(QString, id);
        QFETCH(bool, titleEnabled);
        QFETCH(bool, fileEnabled);
        QFETCH(bool, remarkEditable);
        if (!setup.isEmpty())
            QVERIFY(AudioFixture::exec(g_conMainDB, {setup}));
        open();
        selectRowOf(id);
        QCOMPARE(view->txtTitel->isEnabled(), titleEnabled);
        QCOMPARE(view->txtDateiPfad->isEnabled(), fileEnabled);
        QCOMPARE(view->cboCodec->isEnabled(), fileEnabled);
        // The remark is made read-only and not disabled, so its text can still be selected and
        // scrolled.
        QCOMPARE(!view->txtBemerkung->isReadOnly(), remarkEditable);
        // The protection itself can always be switched.
        QVERIFY(view->chkSchreibschutz->isEnabled());
    }

    // Takes back a plain text and a lookup value together. The album typed here is not in the
    // list, and undoing must not leave it behind in tblAlbum.
    void undoShowsTheStoredEntryAgain()
    {
        open();
        view->txtTitel->setText(QStringLiteral("Typo"));
        view->cboAlbum->setEditText(QStringLiteral("Nothing"));
        view->UndoChanges();
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Dancing Queen"));
        QCOMPARE(view->cboAlbum->currentText(), QStringLiteral("Arrival"));
        QVERIFY(!view->dataChanged());
        QCOMPARE(
            fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblAlbum WHERE Album = 'Nothing'")),
            QStringLiteral("0"));
    }

    // The last argument of Init() decides about the sort: true keeps the user's column, and
    // leaving it out goes back to the default one.
    void selectAllAndInitKeepOrResetTheSort()
    {
        open();
        view->SelectAllEntrys();
        // Four IDs for four entries: the extra row counted by Rows() adds none.
        QCOMPARE(view->selectedIDs().size(), 4);
        view->setCurrentCell(1, 2);
        view->Sort();
        // The second call turns the order to descending, so Cure comes before Beatles and Abba.
        view->Sort();
        QCOMPARE(view->sortCol(), 2);
        ErrPair err;
        // A tree node: the user's sort stays.
        QVERIFY(view->Init(
            QStringLiteral("SELECT ID, Songtitel, Interpret, Album, Medium FROM AudioMain"), err,
            true));
        QCOMPARE(view->sortCol(), 2);
        QCOMPARE(view->rowID(1), QStringLiteral("3")); // Cure, descending by artist
        // The category root: back to the user's sort column (none set: 1).
        QVERIFY(view->Init(
            QStringLiteral("SELECT ID, Songtitel, Interpret, Album, Medium FROM AudioMain"), err));
        QCOMPARE(view->sortCol(), 1);
    }

    // Calls the conversions directly, without going through a box, to reach their limits.
    void lengthAndRatingConversions()
    {
        open();
        QCOMPARE(view->GetSeconds(QStringLiteral("1:02:05")), 3725);
        QCOMPARE(view->GetSeconds(QStringLiteral("9:59:59")), 35999);
        // Minutes and seconds above 59 are brought down to 59: 3600 + 59 * 60 + 59 = 7199. The
        // message count is checked next and again after the valid lengths, which must not add to
        // it.
        QCOMPARE(view->GetSeconds(QStringLiteral("1:75:75")), 7199);
        QCOMPARE(fixture->messages->shown.size(), 2);
        // Any number of hours, read and made back alike.
        QCOMPARE(view->GetSeconds(QStringLiteral("10:00:05")), 36005);
        QCOMPARE(view->GetSeconds(QStringLiteral("46:57:03")), 169023);
        QCOMPARE(ctlAudio::GetTime(169023), QStringLiteral("46:57:03"));
        // The largest 32-bit value, 2147483647 seconds, is 596523:14:07, and it has to come back
        // without overflowing.
        QCOMPARE(view->GetSeconds(ctlAudio::GetTime(std::numeric_limits<qint32>::max())),
                 std::numeric_limits<qint32>::max());
        QCOMPARE(fixture->messages->shown.size(), 2);
        QCOMPARE(ctlAudio::GetTime(59), QStringLiteral("0:00:59"));
        QCOMPARE(ctlAudio::GetTime(3600), QStringLiteral("1:00:00"));
        // Close to either end the rating snaps to the end, so 0 and 100 can be reached without
        // hitting the last pixel.
        QCOMPARE(RatingBar::ratingAt(4, 100), 0);
        QCOMPARE(RatingBar::ratingAt(96, 100), 100);
        // Places 25 and 35 lie halfway between two tens, and each goes to the even one: 2.5 to 2
        // and 3.5 to 4, hence 20 and 40.
        QCOMPARE(RatingBar::ratingAt(25, 100), 20);
        QCOMPARE(RatingBar::ratingAt(35, 100), 40);
    }

    // Boxes take as much as their column holds, never half of a character
    // outside the Basic Multilingual Plane; the cut text is what is saved.
    void boxesCutToTheirColumnAtWholeCharacters_data()
    {
        // The width is the number of UTF-16 units the column takes, which is also how QString
        // counts its length.
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("column");
        QTest::newRow("title") << "txtTitel" << 255 << "Liedtitel";
        QTest::newRow("medium name") << "txtMediumName" << 255 << "MediumName";
        QTest::newRow("EAN") << "txtEAN" << 13 << "EAN";
        QTest::newRow("file name") << "txtDateiName" << 255 << "Dateiname";
        QTest::newRow("remark") << "txtBemerkung" << 255 << "Bemerkung";
    }
    // Sets a text whose limit falls in the middle of a character, then checks what the box keeps
    // and what is stored.
    void boxesCutToTheirColumnAtWholeCharacters()
    {
        QFETCH(QString, box);
        QFETCH(int, width);
        QFETCH(QString, column);
        open();
        selectRowOf(QStringLiteral("1"));
        // One unit short of the width, then a character of two units.
        const QString fits = QString(width - 1, QLatin1Char('7'));
        // The four bytes are one character that QString holds as two units. For the EAN box, 12
        // digits are followed by units 13 and 14, so a cut at 13 would keep half of it; the box
        // has to stop at 12 and not take up the "x" either.
        const QString text = fits + QString::fromUtf8("\xF0\x9F\x8E\xB5") + QStringLiteral("x");
        QWidget *w = view->findChild<QWidget *>(box);
        QVERIFY(w);
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            line->setText(text);
            QCOMPARE(line->text(), fits);
        } else {
            auto *plain = qobject_cast<QPlainTextEdit *>(w);
            QVERIFY(plain);
            plain->setPlainText(text);
            QCOMPARE(plain->toPlainText(), fits);
        }
        view->SaveChanges();
        // The stored text equals the one shown, so the cut happens in the box and nothing more is
        // lost on the way to the table.
        QCOMPARE(
            fixture->cell(QStringLiteral("SELECT %1 FROM tblAudioMain WHERE ID = 1").arg(column)),
            fits);
    }
};

// Supplies main() with an application object for the widgets and runs the slots. The class is
// declared in a source file, so its moc output has to be included below.
QTEST_MAIN(tst_AudioView)
#include "tst_audioview.moc"
