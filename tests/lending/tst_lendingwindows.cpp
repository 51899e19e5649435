// The reminder and the history window over a catalogue with lendings.
#include "lendingfixture.h"
#include "support/englishtables.h"

#include "app/windows/busywindow.h"
#include "controls/ctlorvane.h"
#include "shared/modtessaly.h"

#include "lending/frmverleiherinnerung.h"
#include "lending/frmverleihhistorie.h"
#include "lending/frmverleihmanager.h"
#include "lending/lendinggrid.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace LendingData;

namespace {

// Answers the return dialog that the next command opens.
void answerReturnDialog(bool ok, const QString &remark = QString())
{
    // The dialog blocks the command inside its own event loop, so the answer has to be queued
    // before the command runs; the zero timer fires once that loop turns. A failing QVERIFY in
    // here leaves the lambda only, not the test that called the helper. The object name is
    // compared first so that some other modal window is not answered by mistake.
    QTimer::singleShot(0, qApp, [ok, remark] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        QCOMPARE(modal->objectName(), QStringLiteral("frmVerleihManagerZurück"));
        modal->findChild<QLineEdit *>(QStringLiteral("txtBemerkung"))->setText(remark);
        modal
            ->findChild<QPushButton *>(ok ? QStringLiteral("cmdOK")
                                          : QStringLiteral("cmdAbbrechen"))
            ->click();
    });
}

// Reads the cells through text(), the form shown to the user, from top to bottom, so comparing the
// result checks the row order as well as the contents.
QStringList column(const LendingRecordSet *rs, int c)
{
    QStringList out;
    for (int r = 0; r < rs->rowCount(); ++r)
        out << rs->text(r, c);
    return out;
}

// Selects the data rows whose columns 0 and 1 are given ("Audio:10").
void selectRows(frmVerleihErinnerung &w, const QStringList &keys)
{
    LendingRecordSet *rs = w.flgVerliehen->recordSet();
    // The select call below only adds rows, so a row that the window selected on its own has to go
    // first.
    w.flgVerliehen->clearSelection();
    for (const QString &key : keys) {
        for (int r = 0; r < rs->rowCount(); ++r) {
            // The key puts the category first although it sits in column 1: ID 10 in column 0 and
            // Audio in column 1 give "Audio:10". The ID alone would not do, since Audio, Video and
            // DVD-Archiv each have an entry 1.
            if (rs->text(r, 1) + QLatin1Char(':') + rs->text(r, 0) == key)
                w.flgVerliehen->selectionModel()->select(
                    rs->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // A key that is not in the list, or is given twice, leaves fewer selected rows than keys and
    // fails here. The failure ends this helper only; the calling test runs on but is already
    // marked as failed.
    QCOMPARE(w.flgVerliehen->selectedDataRows().size(), keys.size());
}

} // namespace

// Works the windows as a user would: sets check and combo boxes, emits the signals of clicks,
// calls the menu command and answers its dialog from a timer, then compares what the window shows
// with what the database holds. The expected numbers rest on the lendings that fill() writes and
// on 2024-05-15 as today: seven entries are open, five of them due by that day and two due on the
// 16th, and four closed lendings make up the history.
class TestLendingWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<CommonFixture> m_fx;

private slots:
    // Qt Test runs init before each test function and again for each data row, so a test may
    // change the lendings freely and the tests need no order among themselves.
    void init()
    {
        m_fx = std::make_unique<CommonFixture>();
        QVERIFY(m_fx->openCatalogue());
        QVERIFY(fill());
    }
    void cleanup()
    {
        // The day is static state of LendingClock and does not go away with the fixture, so it is
        // handed an empty date separately.
        m_fx.reset();
        LendingClock::setToday({});
    }

    void reminderLists_data()
    {
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("red");
        // Two lendings due on 2024-05-14 and three due on 2024-05-15 make five; show all adds the
        // two due on the 16th. The red flag applies to the whole list and not to single rows: in
        // the full list even the overdue rows stay uncoloured.
        QTest::newRow("due only") << false << 5 << true;
        QTest::newRow("show all") << true << 7 << false;
    }
    void reminderLists()
    {
        QFETCH(bool, showAll);
        QFETCH(int, rows);
        QFETCH(bool, red);
        frmVerleihErinnerung w;
        w.chkShowAll->setChecked(showAll);
        // Fetched after the check box is set, because the box decides which rows are loaded.
        LendingRecordSet *rs = w.flgVerliehen->recordSet();
        QCOMPARE(w.dataRows(), rows);
        QCOMPARE(w.lblHeader->text(),
                 QStringLiteral("Aktuell verliehene Audio- und Videodaten (%1):").arg(rows));
        QCOMPARE(rs->columnCount(), 6);
        QVERIFY(w.flgVerliehen->isColumnHidden(0));
        QCOMPARE(rs->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Verliehen an"));
        // The window is not shown in this test, so isVisible would be false in either case;
        // isVisibleTo tells whether the label would appear together with its window.
        QVERIFY(!w.lblInfoMessage->isVisibleTo(&w));
        const QColor redColour(255, 0, 0);
        for (int r = 0; r < rows; ++r) {
            // Column 5 holds the due date and is the cell that may turn red. Column 2 has to stay
            // white in both modes, so the mark must not spread over the row.
            const QColor due = rs->index(r, 5).data(Qt::BackgroundRole).value<QBrush>().color();
            QCOMPARE(due == redColour, red);
            QCOMPARE(rs->index(r, 2).data(Qt::BackgroundRole).value<QBrush>().color(),
                     QColor(Qt::white));
        }
    }

    void reminderWithNothingDue()
    {
        // -1 is how Zurück stores true, so this closes the seven open lendings and leaves their
        // dates alone.
        QVERIFY(CommonFixture::exec(g_conMainDB, {"UPDATE tblLeihhistorie SET Zurück = -1"}));
        // With nothing to list, showReminder returns false. A window built directly still comes
        // up, with a count of 0 and the information label in view.
        QVERIFY(!frmVerleihErinnerung::showReminder(nullptr, true));
        frmVerleihErinnerung w;
        QCOMPARE(w.lblHeader->text(),
                 QStringLiteral("Aktuell verliehene Audio- und Videodaten (0):"));
        QVERIFY(w.lblInfoMessage->isVisibleTo(&w));
        QCOMPARE(w.lblInfoMessage->text(),
                 QStringLiteral("Aktuell sind keine Audio- & Videodaten fällig/ verliehen"));
    }

    // Marking rows returned in the window: the entries behind exactly those
    // rows come back with the dialog's date and remark.
    void reminderReturns_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("returned");
        QTest::addColumn<QString>("returnDay");
        // One row proposes its due date as the return day, several rows today.
        QTest::newRow("one row") << QStringList{"DVD-Archiv:1"} << QStringList{"DVD-Archiv:1"}
                                 << "2024-05-14";
        // Video:1 is due on the 16th and Audio:1 on the 14th, yet both are stored with the 15th,
        // so with several rows their own due dates play no part.
        QTest::newRow("several rows")
            << QStringList{"Video:1", "Audio:1", "Audio:20"}
            << QStringList{"Audio:1", "Audio:20", "Video:1"} << "2024-05-15";
        // Audio:12 is Bernd's track of the Blue Album disc; Anna's tracks of the same disc have to
        // stay lent.
        QTest::newRow("CD row") << QStringList{"Audio:12"} << QStringList{"Audio:12"}
                                << "2024-05-15";
    }
    void reminderReturns()
    {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, returned);
        QFETCH(QString, returnDay);
        frmVerleihErinnerung w;
        // Video:1 is due on the 16th and would be missing from the shorter list. The full list
        // also gives the seven rows that the count at the end starts from.
        w.chkShowAll->setChecked(true);
        selectRows(w, selected);
        const QStringList openBefore = openRows();
        answerReturnDialog(true, QStringLiteral("gut"));
        w.mnuGridZurück_Click();
        // Taking just the expected entries out of the list read beforehand also shows that no
        // other lending was closed along with them.
        QStringList expectedOpen = openBefore;
        for (const QString &e : returned)
            expectedOpen.removeOne(e);
        QCOMPARE(openRows(), expectedOpen);
        for (const QString &e : returned) {
            // An entry such as "DVD-Archiv:1" is split at the colon: the part before it picks the
            // main table, the part after it is the ID there.
            const QString table = LendingReturn::mainTable(e.section(QLatin1Char(':'), 0, 0));
            // ifnull turns an SQL NULL into a text, so a cleared mark can be told from an empty
            // one.
            QCOMPARE(CommonFixture::rows(g_conMainDB,
                                         QStringLiteral("SELECT ifnull(nVerliehen, 'NULL') FROM "
                                                        "%1 WHERE ID = %2")
                                             .arg(table, e.section(QLatin1Char(':'), 1))),
                     QStringList{"NULL"});
        }
        // The return day replaces the due date in Bis. For three returned rows the count has to be
        // 3, so a row closed with another day or without the remark is noticed.
        QCOMPARE(CommonFixture::rows(g_conMainDB,
                                     QStringLiteral("SELECT count(*) FROM tblLeihhistorie WHERE "
                                                    "Bemerkung = 'gut' AND Bis = '%1'")
                                         .arg(returnDay)),
                 QStringList{QString::number(returned.size())});
        // The list drops them and keeps a row selected.
        QCOMPARE(w.dataRows(), 7 - selected.size());
        QCOMPARE(w.flgVerliehen->selectedDataRows().size(), 1);
    }

    // The dialog proposes the row's borrower and due date for one row.
    void reminderPresetsTheDialogForOneRow()
    {
        frmVerleihErinnerung w;
        selectRows(w, {QStringLiteral("Audio:10")});
        QString person;
        QString date;
        // Capturing by reference works because the timer fires while the command below is still
        // waiting in its dialog, so person and date are alive. Both are read before the dialog is
        // cancelled.
        QTimer::singleShot(0, qApp, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            person = modal->findChild<QLineEdit *>(QStringLiteral("txtVerliehenAn"))->text();
            date = modal->findChild<QDateEdit *>(QStringLiteral("dtpVerliehenBis"))
                       ->date()
                       .toString(Qt::ISODate);
            modal->findChild<QPushButton *>(QStringLiteral("cmdAbbrechen"))->click();
        });
        const QStringList before = history();
        w.mnuGridZurück_Click();
        QCOMPARE(person, QStringLiteral("Anna"));
        QCOMPARE(date, QStringLiteral("2024-05-15"));
        QCOMPARE(history(), before); // cancelled
    }

    void reminderReturnOfTheLastRowSelectsTheNewLast()
    {
        frmVerleihErinnerung w;
        LendingRecordSet *rs = w.flgVerliehen->recordSet();
        // Five rows are listed, so last is 4: after the return four rows remain, and row 3 as the
        // new last one is selected.
        const int last = rs->rowCount() - 1;
        const QString key = rs->text(last, 1) + QLatin1Char(':') + rs->text(last, 0);
        selectRows(w, {key});
        answerReturnDialog(true);
        w.mnuGridZurück_Click();
        QCOMPARE(w.dataRows(), last);
        QCOMPARE(w.flgVerliehen->selectedDataRows(), QList<int>{last - 1});
    }

    void reminderWithoutSelectionTellsTheUser()
    {
        frmVerleihErinnerung w;
        // The window may come up with a row already selected, so the selection is emptied
        // explicitly.
        w.flgVerliehen->clearSelection();
        const QStringList before = history();
        answerReturnDialog(true);
        w.mnuGridZurück_Click();
        QCOMPARE(m_fx->messages->shown.size(), 1);
        QVERIFY(m_fx->messages->shown.first().text.startsWith(
            QStringLiteral("Sie müssen erst einen oder mehrere Einträge selektieren")));
        QCOMPARE(history(), before);
    }

    // A failing write is told and leaves every selected entry lent.
    void reminderFailedReturnIsShown()
    {
        // Row 8 of the history is the DVD's lending. Audio:1 by itself could be written, so
        // unchanged history and marks show that one failing entry takes the other back with it.
        QVERIFY(failWritesTo(8));
        frmVerleihErinnerung w;
        selectRows(w, {QStringLiteral("Audio:1"), QStringLiteral("DVD-Archiv:1")});
        const QStringList historyBefore = history();
        const QStringList marksBefore = marks();
        answerReturnDialog(true);
        w.mnuGridZurück_Click();
        QCOMPARE(m_fx->messages->shown.size(), 1);
        QCOMPARE(m_fx->messages->shown.first().icon, MessageService::Icon::Critical);
        QVERIFY(m_fx->messages->shown.first().text.contains(QStringLiteral("injected failure")));
        QCOMPARE(history(), historyBefore);
        QCOMPARE(marks(), marksBefore);
        // Both rows still count among the five due ones, because their lendings stayed open.
        QCOMPARE(w.dataRows(), 5);
    }

    void reminderMenuNeedsASelection()
    {
        frmVerleihErinnerung w;
        w.show();
        w.flgVerliehen->clearSelection();
        // Emitting the signal stands in for a right click. The menu has to open without blocking,
        // since the test goes on while it is visible and closes it itself.
        emit w.flgVerliehen->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(!w.mnuGrid->isVisible());
        w.flgVerliehen->selectRow(0);
        emit w.flgVerliehen->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(w.mnuGrid->isVisible());
        w.mnuGrid->close();
    }

    void reminderSortsByHeaderClick()
    {
        frmVerleihErinnerung w;
        w.chkShowAll->setChecked(true);
        LendingRecordSet *rs = w.flgVerliehen->recordSet();
        // The first click on a column sorts upwards, the second click on the same column
        // downwards. The same record set is read after both clicks, so sorting must not replace
        // it.
        emit w.flgVerliehen->horizontalHeader()->sectionClicked(3);
        QStringList people = column(rs, 3);
        QStringList sorted = people;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(people, sorted);
        emit w.flgVerliehen->horizontalHeader()->sectionClicked(3);
        people = column(rs, 3);
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        QCOMPARE(people, sorted);
    }

    // Each kind of filter, a borrower with an apostrophe, and two entries
    // with one title.
    void historyFilters_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("titles");
        // The titles of the closed lendings in list order. The two Film A rows are the different
        // Video entries 1 and 2, which share a title.
        const QStringList all = {"Green Album - Song A", "Film A", "Film A", "DVD A"};
        for (bool english : {false, true}) {
            const char *lang = english ? "EN" : "DE";
            QTest::addRow("%s no filter", lang)
                << english << 0 << QStringList() << QString() << all;
            // Picking a kind of filter without a choice leaves the list whole; an empty choice
            // stands for this case. Four lendings give three names, so a borrower with two of them
            // is offered once.
            QTest::addRow("%s person chosen later", lang)
                << english << 1 << QStringList{"Anna", "Bernd", "O'Brien"} << QString() << all;
            QTest::addRow("%s person with apostrophe", lang)
                << english << 1 << QStringList{"Anna", "Bernd", "O'Brien"} << "O'Brien"
                << QStringList{"Film A"};
            QTest::addRow("%s audio title", lang)
                << english << 2 << QStringList{"Green Album - Song A"} << "Green Album - Song A"
                << QStringList{"Green Album - Song A"};
            // Film A is offered twice, and indexOf picks the first. Both rows are still listed, so
            // the filter goes by the title and not by the ID.
            QTest::addRow("%s video title", lang) << english << 3 << QStringList{"Film A", "Film A"}
                                                  << "Film A" << QStringList{"Film A", "Film A"};
            QTest::addRow("%s DVD title", lang)
                << english << 4 << QStringList{"DVD A"} << "DVD A" << QStringList{"DVD A"};
        }
    }
    void historyFilters()
    {
        QFETCH(bool, english);
        QFETCH(int, kind);
        QFETCH(QStringList, choices);
        QFETCH(QString, choice);
        QFETCH(QStringList, titles);
        if (english) {
            // init has already opened a German catalogue. It is dropped first because a plain
            // assignment would build the second fixture while the first still exists, and both
            // work on g_conMainDB.
            m_fx.reset();
            m_fx = std::make_unique<CommonFixture>();
            QVERIFY(m_fx->openCatalogue(Schema::Language::English));
            QVERIFY(fill());
        }
        frmVerleihHistorie w;
        QCOMPARE(w.cboFilterliste->count(), 5);
        QCOMPARE(w.cboFilterliste->currentIndex(), 0);
        // Changing the kind refills cboFilterauswahl. Its index has to stay at -1 afterwards, or
        // the list would be narrowed before the user has chosen anything.
        w.cboFilterliste->setCurrentIndex(kind);
        QStringList offered;
        for (int i = 0; i < w.cboFilterauswahl->count(); ++i)
            offered << w.cboFilterauswahl->itemText(i);
        QCOMPARE(offered, choices);
        QCOMPARE(w.cboFilterauswahl->currentIndex(), -1);
        if (!choice.isEmpty())
            w.cboFilterauswahl->setCurrentIndex(offered.indexOf(choice));
        LendingRecordSet *rs = w.flgHistorie->recordSet();
        QCOMPARE(column(rs, 3), titles);
        QCOMPARE(rs->columnCount(), 8);
        QVERIFY(w.flgHistorie->isColumnHidden(0));
        QVERIFY(!w.lblInfoMessage->isVisibleTo(&w));
    }

    // The four windows in English: every key of the text table belongs to
    // one of their controls, and the controls take the English texts.
    void englishTexts()
    {
        auto tables = std::make_unique<EnglishTables>(QStringLiteral("lending"));
        // Ownership moves into Tessaly below, so this plain pointer is kept to read the tables. It
        // is valid only until g_objTessaly is reset.
        EnglishTables *english = tables.get();
        g_objTessaly = std::make_unique<Tessaly>(std::move(tables));
        Services::setTextProvider([](int number, const QString &german) {
            return g_objTessaly->GetString(number, german);
        });
        AppWindows::setFormLocaliser([](QWidget *form) { modTessaly::LoadForm(form); });
        {
            // The windows must be built before the keys are compared, because asked fills up while
            // their controls take their texts. The inner block destroys them before the hooks are
            // removed.
            frmVerleihManager lend;
            frmVerleihManagerZurück back;
            frmVerleihErinnerung reminder;
            frmVerleihHistorie history;
            QStringList unused;
            for (auto it = english->controls.cbegin(); it != english->controls.cend(); ++it) {
                if (!english->asked.contains(it.key()))
                    unused << it.key();
            }
            QVERIFY2(unused.isEmpty(), qPrintable(unused.join(QLatin1Char(' '))));
            QCOMPARE(lend.windowTitle(), QStringLiteral("Lending manager"));
            QCOMPARE(lend.lblTage->text(), QStringLiteral("days"));
            QCOMPARE(back.lblBemerkung->text(), QStringLiteral("Remark:"));
            QCOMPARE(reminder.lblHeader->text(), QStringLiteral("Entries currently lent (5):"));
            QCOMPARE(reminder.chkShowAll->text(), QStringLiteral("Also show entries not yet due"));
            QCOMPARE(history.ctlOrvane->FormTitle(), QStringLiteral("Lending history"));
            QCOMPARE(history.cboFilterliste->itemText(1), QStringLiteral("Persons"));
            // The history's columns keep their German names for the filters;
            // the header reads in English.
            LendingRecordSet *rs = history.flgHistorie->recordSet();
            QVERIFY(rs);
            QStringList header;
            // Starts at 1 to leave out the hidden ID column.
            for (int c = 1; c < rs->columnCount(); ++c)
                header << rs->headerData(c, Qt::Horizontal).toString();
            // The extra parentheses keep the commas of the braced list from splitting the macro's
            // arguments.
            QCOMPARE(header, (QStringList{"Category", "Medium", "Title", "Lent to", "From",
                                          "Until", "Remark"}));
            QCOMPARE(rs->fieldNames().value(4), QStringLiteral("Verliehen an"));
        }
        // The text provider reaches into g_objTessaly, so the hooks are removed before that object
        // is destroyed.
        AppWindows::setFormLocaliser(nullptr);
        Services::setTextProvider(nullptr);
        g_objTessaly.reset();
    }

    // The cell under the pointer becomes the tip; an empty cell keeps the
    // tip it had.
    void historyCellTips()
    {
        frmVerleihHistorie w;
        // Shown so that the cells are laid out and visualRect returns their real place.
        w.show();
        LendingGrid *grid = w.flgHistorie;
        LendingRecordSet *rs = grid->recordSet();
        // The centre of the cell is in viewport coordinates, as the help event needs for its local
        // position. sendEvent delivers at once, so the tip can be read right after the call.
        const auto hover = [grid](int row, int column) {
            const QPoint pos = grid->visualRect(grid->model()->index(row, column)).center();
            QHelpEvent tip(QEvent::ToolTip, pos, grid->viewport()->mapToGlobal(pos));
            QCoreApplication::sendEvent(grid->viewport(), &tip);
        };
        // The remark's tip has to be set first: the empty medium cell in row 0 shows nothing
        // unless there is an older tip to keep.
        hover(1, 7);
        QCOMPARE(grid->currentCellTip(), QStringLiteral("Kratzer"));
        QCOMPARE(rs->text(0, 2), QString()); // no medium
        hover(0, 2);
        QCOMPARE(grid->currentCellTip(), QStringLiteral("Kratzer"));
        hover(0, 3);
        QCOMPARE(grid->currentCellTip(), rs->text(0, 3));
    }

    void historyWithNothingClosed()
    {
        // Open lendings stay in the table, so a count of 0 also shows that they are not taken for
        // history.
        QVERIFY(
            CommonFixture::exec(g_conMainDB, {"DELETE FROM tblLeihhistorie WHERE Zurück <> 0"}));
        frmVerleihHistorie w;
        QCOMPARE(w.dataRows(), 0);
        QVERIFY(w.lblInfoMessage->isVisibleTo(&w));
        // The choices are drawn from closed lendings: borrowers with open ones still exist, yet
        // none is offered.
        for (int kind = 1; kind <= 4; ++kind) {
            w.cboFilterliste->setCurrentIndex(kind);
            QCOMPARE(w.cboFilterauswahl->count(), 0);
        }
    }
};

// Widgets need a QApplication, which QTEST_MAIN provides. The moc file is included because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestLendingWindows)
#include "tst_lendingwindows.moc"
