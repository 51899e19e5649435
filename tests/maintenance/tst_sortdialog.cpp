// The sort dialog: the stored sort text read into the three levels and
// written back, the offered columns, and cancel.
#include "maintenancefixture.h"

#include "controls/ctlorvane.h"
#include "maintenance/columnsql.h"
#include "maintenance/frmspaltensortierung.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// "Column ASC", "Column DESC", or "Column" when neither option is set.
QString level(const QComboBox *combo, const QRadioButton *asc, const QRadioButton *desc)
{
    return combo->currentText() + (asc->isChecked()    ? QStringLiteral(" ASC")
                                   : desc->isChecked() ? QStringLiteral(" DESC")
                                                       : QString());
}

} // namespace

// Each test stores a sort text in the user's settings, opens the dialog on it and compares the
// settings afterwards. prepare() fills the dialog without running it, so the widgets can be read
// and clicked directly; Init() also runs it and hands the first column back.
class TestSortDialog : public QObject
{
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
    void offersEveryColumnWithoutList();
    void initHandsBackLevelOne_data();
    void initHandsBackLevelOne();
    void noColumnNoOk();
};

// Each row goes from the stored text, through the levels shown, to the text written by OK, with
// optional changes in between.
void TestSortDialog::levels_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("primary");
    // Changes before OK: "2=Column" / "3=Column" (or "2=" for no choice).
    QTest::addColumn<QStringList>("changes");
    // The levels as Init shows them, before the changes.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("written");

    const QStringList cols = {"Interpret", "Album", "Jahr", "Songtitel"};
    // How levels 2 and 3 look when the stored text does not mention them: no column, ascending.
    const QString none = QStringLiteral("(Keine Auswahl) ASC");
    QTest::newRow("three levels") << "Interpret ASC, Album DESC, Jahr ASC" << cols << ""
                                  << QStringList{}
                                  << QStringList{"Interpret ASC", "Album DESC", "Jahr ASC"}
                                  << "Interpret ASC, Album DESC, Jahr ASC";
    // The column handed in takes the place of the stored level 1, Interpret; level 2 is kept.
    QTest::newRow("a primary column handed in")
        << "Interpret ASC, Album DESC" << cols << "Songtitel" << QStringList{}
        << QStringList{"Songtitel ASC", "Album DESC", none} << "Songtitel ASC, Album DESC";
    // A name without a direction counts as ascending and is written back with ASC.
    QTest::newRow("a bare name as the migration writes it")
        << "Jahr" << cols << "" << QStringList{} << QStringList{"Jahr ASC", none, none}
        << "Jahr ASC";
    // The gap closes in the text: with level 2 empty, Album of level 3 follows Interpret directly.
    QTest::newRow("level 2 emptied, level 3 kept")
        << "Interpret DESC, Jahr ASC, Album DESC" << cols << "" << QStringList{"2="}
        << QStringList{"Interpret DESC", "Jahr ASC", "Album DESC"} << "Interpret DESC, Album DESC";
    // Repeated columns are written as chosen; none is dropped.
    QTest::newRow("one column on several levels")
        << "" << cols << "Album" << QStringList{"2=Album", "3=Album"}
        << QStringList{"Album ASC", none, none} << "Album ASC, Album ASC, Album ASC";
    // Genre is not among the offered columns, so level 2 shows no choice but keeps DESC. An empty
    // level is left out of the written text, direction included.
    QTest::newRow("a level-2 column no longer offered")
        << "Interpret ASC, Genre DESC, Jahr DESC" << cols << "" << QStringList{}
        << QStringList{"Interpret ASC", "(Keine Auswahl) DESC", "Jahr DESC"}
        << "Interpret ASC, Jahr DESC";
    // Level 1 has no empty choice and falls back to the first entry. That is Album, although the
    // list handed in starts with Interpret; the stored DESC is kept.
    QTest::newRow("a missing level-1 column: the first entry")
        << "Genre DESC" << cols << "" << QStringList{} << QStringList{"Album DESC", none, none}
        << "Album DESC";
    QTest::newRow("empty text") << "" << cols << "" << QStringList{}
                                << QStringList{"Album ASC", none, none} << "Album ASC";
    // "UP" ticks neither option. OK then writes DESC, so descending is what results whenever
    // ascending is not ticked.
    QTest::newRow("a direction that is neither")
        << "Interpret UP" << cols << "" << QStringList{} << QStringList{"Interpret", none, none}
        << "Interpret DESC";
}

void TestSortDialog::levels()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, columns);
    QFETCH(QString, primary);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, shown);
    QFETCH(QString, written);

    MaintenanceFixture f;
    QVERIFY(f.open());
    g_objUser->setSortColAudioPrint(stored);
    // A different setting that the print dialog must leave alone; checked at the end.
    g_objUser->setSortColAudioExport(QStringLiteral("Jahr ASC"));
    frmSpaltensortierung dialog;
    ErrPair err;
    QVERIFY(dialog.prepare("Audio", "Druck", "Excel", primary, &columns, err));
    QCOMPARE(QStringList({level(dialog.cboSort01, dialog.optSort01_ASC, dialog.optSort01_DESC),
                          level(dialog.cboSort02, dialog.optSort02_ASC, dialog.optSort02_DESC),
                          level(dialog.cboSort03, dialog.optSort03_ASC, dialog.optSort03_DESC)}),
             shown);
    for (const QString &change : changes) {
        // The first character names the level and the text starts after the equals sign: "3=Album"
        // puts Album into level 3, and "2=" sets level 2 to no choice.
        QComboBox *combo = change.startsWith('2') ? dialog.cboSort02 : dialog.cboSort03;
        const QString text = change.mid(2);
        combo->setCurrentText(text.isEmpty() ? QStringLiteral("(Keine Auswahl)") : text);
    }
    dialog.cmdOK->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(g_objUser->SortColAudioPrint(), written);
    // The first word of the written text is the level-1 column: "Interpret DESC, Album DESC" gives
    // Interpret.
    QCOMPARE(dialog.primarySortCol(), written.section(' ', 0, 0));
    QCOMPARE(g_objUser->SortColAudioExport(), QStringLiteral("Jahr ASC"));
}

// A null list means that all columns of the category are offered, in contrast to the empty list in
// noColumnNoOk.
void TestSortDialog::offersEveryColumnWithoutList()
{
    MaintenanceFixture f;
    QVERIFY(f.open(Schema::Language::English));
    // Just one column is chosen for the export, so a dialog that offered the chosen ones would
    // fail the count below.
    QVERIFY(f.choose("Video", "Export", {"Filmtitel"}));
    frmSpaltensortierung dialog;
    ErrPair err;
    QVERIFY(dialog.prepare("Video", "Export", "HTML", "", nullptr, err));
    // Every column of the category, also those not chosen for the export.
    QCOMPARE(dialog.cboSort01->count(),
             f.rows(g_conUserDB, "SELECT COUNT(*) FROM tblVideoCols").value(0).toInt());
    QCOMPARE(dialog.cboSort02->itemText(0), QStringLiteral("(Keine Auswahl)"));
    // Level 2 has one entry more, the empty choice at its top.
    QCOMPARE(dialog.cboSort02->count(), dialog.cboSort01->count() + 1);
    QVERIFY(dialog.cboSort01->findText("OriginalTitle") >= 0);
    QVERIFY(dialog.ctlOrvane->FormDescription().contains("der Export sortiert"));
}

void TestSortDialog::initHandsBackLevelOne_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("stored");
    QTest::newRow("OK") << true << "Originaltitel"
                        << "Originaltitel DESC, Jahr ASC";
    // The timer step changes column and direction in both rows; after cancel neither the setting
    // nor the caller's variable may show it.
    QTest::newRow("cancel stores nothing") << false << "Filmtitel"
                                           << "Filmtitel ASC, Jahr ASC";
}

// Init reports through its last-column argument: it goes in as Filmtitel and comes back as the
// level-1 column after OK.
void TestSortDialog::initHandsBackLevelOne()
{
    QFETCH(bool, ok);
    QFETCH(QString, primary);
    QFETCH(QString, stored);
    MaintenanceFixture f;
    QVERIFY(f.open());
    g_objUser->setSortColDVDArchivPrint("Filmtitel ASC, Jahr ASC");
    frmSpaltensortierung dialog;
    // Queued before Init, which does not return until the dialog is closed; the step runs inside
    // the dialog's event loop.
    QTimer::singleShot(0, [&dialog, ok] {
        dialog.cboSort01->setCurrentText("Originaltitel");
        dialog.optSort01_DESC->setChecked(true);
        (ok ? dialog.cmdOK : dialog.cmdAbbrechen)->click();
    });
    QString primaryCol = QStringLiteral("Filmtitel");
    ErrPair err;
    // True after cancel as well, so a caller cannot tell the two endings apart by this value.
    QVERIFY(dialog.Init("DVDArchiv", "Druck", "Bericht", primaryCol, nullptr, err));
    QCOMPARE(primaryCol, primary);
    QCOMPARE(g_objUser->SortColDVDArchivPrint(), stored);
}

// With an empty column list there is nothing to sort by, so OK must be impossible and the stored
// text must stay.
void TestSortDialog::noColumnNoOk()
{
    MaintenanceFixture f;
    QVERIFY(f.open());
    g_objUser->setSortColAudioExport(QStringLiteral("Interpret ASC"));
    const QStringList empty;
    frmSpaltensortierung dialog;
    ErrPair err;
    QVERIFY(dialog.prepare("Audio", "Export", "Excel", "", &empty, err));
    QCOMPARE(dialog.cboSort01->count(), 0);
    QVERIFY(!dialog.cmdOK->isEnabled());
    // A click on a disabled button does nothing, so the handler is called directly to show that it
    // refuses by itself.
    dialog.cmdOK_Click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(g_objUser->SortColAudioExport(), QStringLiteral("Interpret ASC"));
}

QTEST_MAIN(TestSortDialog)
#include "tst_sortdialog.moc"
