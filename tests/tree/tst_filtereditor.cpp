// The filter editor and the save-filter dialog as the user works them.
#include "platform/appfolders.h"
#include "searchfixture.h"
#include "settings/modglobalsettings.h"
#include "shared/modtessaly.h"
#include "tree/filtergrid.h"
#include "tree/frmfastsearch.h"
#include "tree/frmsavefilter.h"
#include "tree/frmsearch.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// An editor over a few columns whose data types the test answers: "Titel"
// text, "Jahr" number, "IstCD" Yes/No, "Songlänge" text.
struct Editor
{
    // The columns are offered first, then the four signals the editor puts to its owner get
    // answers, and last a new filter is opened. The lambdas are connected without a context
    // object, so they run inside the emit, and the editor reads their results from the reference
    // parameters as soon as the emit returns.
    Editor()
    {
        ErrPair err;
        editor.SetPossibleCols({"Titel", "Jahr", "IstCD", "Songlänge"}, err);
        // Column numbers count from 1 here: "Jahr" is 2 and "IstCD" is 3, both of type 1 (number),
        // and "IstCD" is flagged Boolean as well. "Titel" (1) and "Songlänge" (4) get type 2
        // (text), whatever the catalogue language is.
        QObject::connect(&editor, &frmSearch::GetColDatatype,
                         [](int &col, int &type, bool &boolean) {
                             type = (col == 2 || col == 3) ? 1 : 2;
                             boolean = col == 3;
                         });
        // Each request is recorded before the two fixed values are given, so a test can tell from
        // the size of the list how often the editor asked.
        QObject::connect(&editor, &frmSearch::GetColVergleichswerte,
                         [this](QString &name, QComboBox *combo) {
                             asked << name;
                             combo->addItems({"a", "b"});
                         });
        // No real criteria are built. The filter text just tells how many filled rows the grid
        // had, "1 rows" for one line, which is enough to see what a later signal carries.
        QObject::connect(&editor, &frmSearch::CreateFilterStringAndXMLFromGrid,
                         [](QTableWidget *grid, QString &filter, QString &xml, bool &ok) {
                             filter = QString::number(FilterGrid::rows(grid).size()) +
                                      QStringLiteral(" rows");
                             xml = QStringLiteral("<Filter/>");
                             ok = true;
                         });
        // The entry is written before storeNext is looked at, so a save that ends as cancelled is
        // listed too. A filter without a node is recorded as " new", because its name is still
        // empty at that point.
        QObject::connect(&editor, &frmSearch::SaveFilter,
                         [this](QString &, QString &, QString &name, bool &create, bool &saved) {
                             saves << name + (create ? QStringLiteral(" new") : QString());
                             // Leaving saved as it came in is how the editor learns that the user
                             // cancelled the save.
                             if (!storeNext)
                                 return;
                             // A new filter gets its node name on the first save that succeeds.
                             // With create turned off below, the next save arrives with that name
                             // and is recorded without " new".
                             if (create)
                                 name = QStringLiteral("Audio.User.Mine");
                             create = false;
                             saved = true;
                         });
        // The true marks the filter as new, which is why the first save of each test arrives with
        // create set.
        editor.SetFilterValues(QString(), QString(), true, err);
    }

    // The order is that of a user going through the input row. The lost-focus slots are called by
    // hand, since setting an index moves no focus. The column must come first, because its slot
    // fills the operator list that findText searches next. The value comes last, because the slots
    // before it can load compare values into the same combo box.
    void add(const QString &column, const QString &op, const QString &value)
    {
        editor.cboSpalte->setCurrentIndex(editor.cboSpalte->findText(column));
        editor.cboSpalte_LostFocus();
        editor.cboOperator->setCurrentIndex(editor.cboOperator->findText(op));
        editor.cboOperator_LostFocus();
        editor.cboVergleichswert->setEditText(value);
        editor.AddAusdruck();
    }
    // The items are returned in list order, so comparing the result checks the order of the
    // operators as well as their choice.
    QStringList operators() const
    {
        QStringList out;
        for (int i = 0; i < editor.cboOperator->count(); ++i)
            out << editor.cboOperator->itemText(i);
        return out;
    }

    frmSearch editor;
    // One column name for each time the editor asked for compare values.
    QStringList asked;
    // One entry for each SaveFilter signal, cancelled ones included: the node name, with " new"
    // added while the filter has no node.
    QStringList saves;
    // When false, the saves that follow end like a cancelled save dialog.
    bool storeNext = true;
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a _data partner once for
// each of its rows. Where a test needs both, the SearchFixture is declared before the Editor: it
// must be there first to catch the messages and must outlive the editor.
class tst_FilterEditor : public QObject
{
    Q_OBJECT

private slots:
    void operatorsFollowTheColumnType_data();
    void operatorsFollowTheColumnType();
    void addingEditingDeletingAndMoving();
    void savingAndClosing();
    void compareValuesCanBeSwitchedOff();
    void testingNeedsALine_data();
    void testingNeedsALine();
    void saveFilterDialog();
    void quickSearchRemembersItsSettings();
    void windowsInBothLanguages_data();
    void windowsInBothLanguages();
};

// The two "Songlänge" rows differ in the catalogue language alone. The Editor reports the column
// as text both times, yet under "EN" it is expected to get the comparison operators and the
// numeric flag.
void tst_FilterEditor::operatorsFollowTheColumnType_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("operators");
    QTest::addColumn<QString>("numeric");
    const QStringList compare = {"=", "<>", "<", "<=", ">", ">="};
    const QStringList text = {"=", "<>", "enthält", "enthält nicht", "beginnt", "beginnt nicht"};
    QTest::newRow("text") << "DE"
                          << "Titel" << text << "False";
    QTest::newRow("number") << "DE"
                            << "Jahr" << compare << "True";
    QTest::newRow("yes/no") << "DE"
                            << "IstCD" << QStringList{"=", "<>"} << "True";
    QTest::newRow("song length, German catalogue") << "DE"
                                                   << "Songlänge" << text << "False";
    QTest::newRow("song length, English catalogue") << "EN"
                                                    << "Songlänge" << compare << "True";
}

// The operators are checked after the column is chosen, then one line is added to see the flag
// stored with it. "=" is in every expected list, so the same line can be added for each column.
void tst_FilterEditor::operatorsFollowTheColumnType()
{
    QFETCH(QString, language);
    QFETCH(QString, column);
    QFETCH(QStringList, operators);
    QFETCH(QString, numeric);
    SearchFixture f;
    // The language is set before the editor is built, so that all its steps see the same catalogue
    // language.
    g_strDBLanguage = language;
    Editor e;
    e.editor.cboSpalte->setCurrentIndex(e.editor.cboSpalte->findText(column));
    e.editor.cboSpalte_LostFocus();
    QCOMPARE(e.operators(), operators);
    e.add(column, QStringLiteral("="), QStringLiteral("1"));
    QCOMPARE(FilterGrid::cell(e.editor.flgFilter, 0, FilterGrid::IsNumeric), numeric);
    // The language is a global and is put back for the tests that follow.
    g_strDBLanguage = QStringLiteral("DE");
}

// One editor is taken through all the steps, and each part relies on the rows the part before
// left. The grid holds Titel, Jahr, IstCD after adding and Titel, IstCD, Jahr after the move, and
// is emptied at the end.
void tst_FilterEditor::addingEditingDeletingAndMoving()
{
    SearchFixture f;
    Editor e;
    // A new filter shows one empty row; the first expression fills it.
    QCOMPARE(e.editor.flgFilter->rowCount(), 1);
    // The missing column is reported before the missing operator. With nothing chosen the first
    // message appears, and once a column is set the second one does.
    e.editor.AddAusdruck();
    QCOMPARE(f.messages->shown.last().text,
             QStringLiteral("Sie haben noch keine Spalte ausgewählt, die geprüft werden soll."));
    e.editor.cboSpalte->setCurrentIndex(0);
    e.editor.AddAusdruck();
    QCOMPARE(f.messages->shown.last().text,
             QStringLiteral("Sie haben noch keinen Operator ausgewählt."));
    // The choice is taken back, so that the first real line starts from an input row with nothing
    // selected.
    e.editor.cboSpalte->setCurrentIndex(-1);

    // A marked bracket label is bold. Adding the line writes "(" into the row and takes the mark
    // away again, so the next line does not open a bracket by itself.
    e.editor.toggleBracket(e.editor.lblKlammerAuf);
    e.add(QStringLiteral("Titel"), QStringLiteral("enthält"), QStringLiteral("Love"));
    QCOMPARE(e.editor.flgFilter->rowCount(), 1);
    QCOMPARE(FilterGrid::row(e.editor.flgFilter, 0),
             (FilterRow{"(", "Titel", "enthält", "Love", "", "UND", "False"}));
    QVERIFY(!e.editor.lblKlammerAuf->font().bold());
    // Index 1 is the OR link. It is chosen once, before the second line, and the third line must
    // still get it.
    e.editor.cboUndOder->setCurrentIndex(1);
    e.add(QStringLiteral("Jahr"), QStringLiteral(">"), QStringLiteral("1990"));
    e.add(QStringLiteral("IstCD"), QStringLiteral("="), QStringLiteral("True"));
    QCOMPARE(e.editor.flgFilter->rowCount(), 3);
    // The link choice stays.
    QCOMPARE(FilterGrid::cell(e.editor.flgFilter, 2, FilterGrid::Link), QStringLiteral("ODER"));
    // Three lines were added through add(), with one request for compare values each. The two
    // refused tries above asked for none.
    QCOMPARE(e.asked.size(), 3);

    // Editing loads a row into the input row; delete and move wait for it.
    e.editor.flgFilter->setCurrentCell(1, 1);
    e.editor.EditCurrentAusdruck();
    QCOMPARE(e.editor.editRow(), 1);
    QCOMPARE(e.editor.cboSpalte->currentText(), QStringLiteral("Jahr"));
    QCOMPARE(e.editor.cboOperator->currentText(), QStringLiteral(">"));
    QCOMPARE(e.editor.cboVergleichswert->currentText(), QStringLiteral("1990"));
    // The count is taken first, so that both refusals are seen: delete and move each show a
    // message, and the grid keeps its three rows.
    const int before = f.messages->shown.size();
    e.editor.DeleteCurrentAusdruck();
    e.editor.MoveAusdruck(true);
    QCOMPARE(f.messages->shown.size(), before + 2);
    QVERIFY(
        f.messages->shown.last().text.startsWith(QStringLiteral("Es wird gerade ein Ausdruck")));
    QCOMPARE(e.editor.flgFilter->rowCount(), 3);
    e.editor.cboVergleichswert->setEditText(QStringLiteral("2000"));
    // While a row is being edited, this writes the input row back into that row. Row 1 changes
    // from 1990 to 2000 and no fourth row appears.
    e.editor.AddAusdruck();
    QCOMPARE(e.editor.flgFilter->rowCount(), 3);
    QCOMPARE(FilterGrid::cell(e.editor.flgFilter, 1, FilterGrid::Vergleichswert),
             QStringLiteral("2000"));

    // Moving the second-to-last row down makes it the last; Down is off.
    e.editor.flgFilter->setCurrentCell(1, 1);
    // True moves down, so row 1 (Jahr) trades places with row 2 (IstCD). The checks below count on
    // the selection going along with the moved row.
    e.editor.MoveAusdruck(true);
    QCOMPARE(FilterGrid::cell(e.editor.flgFilter, 2, FilterGrid::Spalte), QStringLiteral("Jahr"));
    // Two actions stand for the same command, and both must be switched off at the end of the
    // grid.
    QVERIFY(!e.editor.action(QStringLiteral("AusdruckDown"))->isEnabled());
    QVERIFY(!e.editor.action(QStringLiteral("mnuEditAusdruckDown"))->isEnabled());
    QVERIFY(e.editor.action(QStringLiteral("AusdruckUp"))->isEnabled());
    e.editor.flgFilter->setCurrentCell(0, 1);
    QVERIFY(!e.editor.action(QStringLiteral("AusdruckUp"))->isEnabled());

    // Deleting the only row empties it.
    e.editor.DeleteCurrentAusdruck();
    // The current cell is not set again between the calls, so a delete has to leave a row selected
    // for the next one.
    e.editor.DeleteCurrentAusdruck();
    e.editor.DeleteCurrentAusdruck();
    QCOMPARE(e.editor.flgFilter->rowCount(), 1);
    // The grid still has one row, but FilterGrid::rows leaves an empty row out, and that makes the
    // filter count as empty.
    QVERIFY(FilterGrid::rows(e.editor.flgFilter).isEmpty());
    QVERIFY(!e.editor.saveFilterCommand(false));
    QCOMPARE(f.messages->shown.last().text,
             QStringLiteral("Sie haben noch keinen Filter angelegt, den Sie speichern könnten."));
}

void tst_FilterEditor::savingAndClosing()
{
    SearchFixture f;
    Editor e;
    e.add(QStringLiteral("Titel"), QStringLiteral("="), QStringLiteral("x"));

    // OK whose save was cancelled keeps the editor and its work.
    e.storeNext = false;
    // open() returns at once, unlike exec(), so the test can go on to click buttons while the
    // window is shown.
    e.editor.open();
    e.editor.cmdOK->click();
    QVERIFY(e.editor.isVisible());
    QVERIFY(e.editor.filterChanged());

    // Saving a new filter twice stores it once as new, then into its node.
    e.storeNext = true;
    e.editor.cmdÜbernehmen->click();
    e.editor.cmdÜbernehmen->click();
    // The first " new" is the cancelled OK. The second is the first click on the apply button,
    // still without a node. The third is the second click, which carries the name the save before
    // handed back.
    QCOMPARE(e.saves, (QStringList{" new", " new", "Audio.User.Mine"}));
    QVERIFY(!e.editor.filterChanged());
    QVERIFY(e.editor.isVisible());

    // Closing with unsaved changes asks; No closes and drops them.
    e.add(QStringLiteral("Jahr"), QStringLiteral("="), QStringLiteral("1"));
    // The answer must be queued before close(), because the question is put and answered inside
    // that call.
    f.messages->queueAnswer(MessageService::Answer::No);
    e.editor.close();
    QVERIFY(f.messages->shown.last().text.startsWith(
        QStringLiteral("Sie haben Ihren aktuellen Filter noch nicht gespeichert!")));
    QVERIFY(!e.editor.isVisible());
    // Still three entries: answering No did not start a save.
    QCOMPARE(e.saves.size(), 3);

    // Cancel closes without a question; the new-filter command starts empty.
    Editor other;
    other.add(QStringLiteral("Titel"), QStringLiteral("="), QStringLiteral("x"));
    other.editor.open();
    // The count before the click is kept to show that Cancel asks nothing, although the line was
    // not saved.
    const int shown = f.messages->shown.size();
    other.editor.cmdAbbrechen->click();
    QVERIFY(!other.editor.isVisible());
    QCOMPARE(f.messages->shown.size(), shown);
    // The line is still unsaved, so a No is queued for the case that the command asks about it.
    f.messages->queueAnswer(MessageService::Answer::No);
    other.editor.DeleteFilter();
    QVERIFY(FilterGrid::rows(other.editor.flgFilter).isEmpty());
    // With create set and no name, the next save is one for a new node again.
    QVERIFY(other.editor.createFilter());
    QVERIFY(other.editor.filterName().isEmpty());
}

void tst_FilterEditor::testingNeedsALine_data()
{
    QTest::addColumn<bool>("withLine");
    QTest::newRow("no line") << false;
    QTest::newRow("one line") << true;
}

// "Filter testen" on an empty grid tells so and leaves the view alone, so
// that it cannot go on showing an earlier test's result.
void tst_FilterEditor::testingNeedsALine()
{
    QFETCH(bool, withLine);
    SearchFixture f;
    Editor e;
    if (withLine)
        e.add(QStringLiteral("Titel"), QStringLiteral("="), QStringLiteral("x"));
    QStringList probed;
    connect(&e.editor, &frmSearch::ProbeTestFilter,
            [&probed](QString &filter, QString &, bool &activate) {
                // The signal also has a form with activate off, which is left out here, so the
                // list holds just the filters that were to be shown.
                if (activate)
                    probed << filter;
            });
    const int before = f.messages->shown.size();
    e.editor.SetFilter();
    QCOMPARE(probed, withLine ? QStringList{QStringLiteral("1 rows")} : QStringList());
    QCOMPARE(f.messages->shown.size(), before + (withLine ? 0 : 1));
    if (!withLine)
        QCOMPARE(f.messages->shown.last().text,
                 QStringLiteral("Sie haben noch keine Filterzeile angelegt, die getestet "
                                "werden könnte."));
}

void tst_FilterEditor::compareValuesCanBeSwitchedOff()
{
    SearchFixture f;
    Editor e;
    e.editor.setShowCompareValues(false);
    // The setting is shown by two actions, which must agree whichever way it is changed.
    QVERIFY(!e.editor.action(QStringLiteral("ShowCompareValues"))->isChecked());
    QVERIFY(!e.editor.action(QStringLiteral("mnuExtrasShowCompareValues"))->isChecked());
    e.editor.cboSpalte->setCurrentIndex(e.editor.cboSpalte->findText(QStringLiteral("Titel")));
    e.editor.cboSpalte_LostFocus();
    e.editor.cboVergleichswert->setEditText(QStringLiteral("typed"));
    e.editor.cboOperator->setCurrentIndex(0);
    e.editor.cboOperator_LostFocus();
    // Both lost-focus slots have run by now, and neither asked for values. The typed text is still
    // there because nothing refilled the combo box.
    QVERIFY(e.asked.isEmpty());
    QCOMPARE(e.editor.cboVergleichswert->currentText(), QStringLiteral("typed"));
    // Triggering one action must switch the setting and tick the other action too.
    e.editor.action(QStringLiteral("mnuExtrasShowCompareValues"))->trigger();
    QVERIFY(e.editor.ShowCompareValues());
    QVERIFY(e.editor.action(QStringLiteral("ShowCompareValues"))->isChecked());
}

void tst_FilterEditor::saveFilterDialog()
{
    SearchFixture f;
    QVERIFY(f.open());
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.Rock"), QStringLiteral("x"),
                                QStringLiteral("UserFilter_01"), QStringLiteral("<Filter/>")));

    // Init shows the dialog modally and does not return until it is closed. The user's steps are
    // therefore queued with a zero timer, which fires in the dialog's own event loop, and the
    // dialog is found there as the active modal widget. node and create go in and come back
    // changed if the filter was stored.
    auto run = [&](const QString &module, QString &node, bool &create,
                   const std::function<void(frmSaveFilter *)> &user) {
        frmSaveFilter dialog;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<frmSaveFilter *>(QApplication::activeModalWidget());
            QVERIFY(d);
            user(d);
        });
        return dialog.Init(module, QStringLiteral("Jahr = 2000"), QStringLiteral("<Filter/>"), node,
                           create);
    };

    // A new private filter: name with a dot, the preset icon.
    QString node;
    bool create = true;
    // An empty node leads to the private folder "Audio.User". The dot separates the levels of a
    // node name, so "Best.Of" is stored as "Best_Of" and a message tells the user.
    QVERIFY(run(QStringLiteral("Audio"), node, create, [](frmSaveFilter *d) {
        QCOMPARE(d->txtMainNode->text(), QStringLiteral("Audio"));
        QCOMPARE(d->imgcboIcons->currentData().toString(), QStringLiteral("UserFilter_07"));
        d->txtFilterName->setText(QStringLiteral("Best.Of"));
        d->cmdSpeichern->click();
    }));
    QCOMPARE(node, QStringLiteral("Audio.User.Best_Of"));
    // create comes back off, so that a later save writes to this node and does not make another.
    QVERIFY(!create);
    QVERIFY(f.messages->shown.last().text.startsWith(
        QStringLiteral("In Ihrem Filternamen ist ein Punkt")));
    QCOMPARE(TreeFixture::nodeRows(g_conUserDB, QStringLiteral("Audio.User.Best_Of")),
             QStringList{QStringLiteral("Audio.User.Best_Of|Jahr = 2000|UserFilter_07|<Filter/>")});

    // Empty name, a name in use (any case), then Cancel: nothing stored.
    node = QStringLiteral("Audio.User");
    create = true;
    // All three steps happen in one dialog, since a refused name keeps it open. "ROCK" collides
    // with the stored "Audio.User.Rock" because letter case does not count.
    QVERIFY(!run(QStringLiteral("Audio"), node, create, [&](frmSaveFilter *d) {
        d->cmdSpeichern->click();
        QCOMPARE(f.messages->shown.last().text,
                 QStringLiteral("Sie haben keinen Filternamen eingegeben!"));
        d->txtFilterName->setText(QStringLiteral("ROCK"));
        d->cmdSpeichern->click();
        QVERIFY(f.messages->shown.last().text.startsWith(
            QStringLiteral("Der von Ihnen eingegebene Filtername wird bereits verwendet.")));
        QVERIFY(d->isVisible());
        // The refused name is selected, so that typing replaces it.
        QCOMPARE(d->txtFilterName->selectedText(), QStringLiteral("ROCK"));
        d->cmdAbbrechen->click();
    }));
    // A cancelled dialog leaves both values as they were. The next run uses this create, which is
    // still true.
    QCOMPARE(node, QStringLiteral("Audio.User"));
    QVERIFY(create);

    // A public folder goes to the main catalogue; apostrophes stay.
    node = QStringLiteral("Video.Global");
    QVERIFY(run(QStringLiteral("Video"), node, create, [](frmSaveFilter *d) {
        // Index 2 is the third icon, UserFilter_03 in the row checked below.
        d->imgcboIcons->setCurrentIndex(2);
        d->txtFilterName->setText(QStringLiteral("Rock'n'Roll"));
        d->cmdSpeichern->click();
    }));
    QCOMPARE(node, QStringLiteral("Video.Global.Rock'n'Roll"));
    QCOMPARE(TreeFixture::nodeRows(g_conMainDB, QStringLiteral("Video.Global.Rock")),
             QStringList{
                 QStringLiteral("Video.Global.Rock'n'Roll|Jahr = 2000|UserFilter_03|<Filter/>")});

    // A stored filter is written back without the dialog.
    frmSaveFilter dialog;
    node = QStringLiteral("AUDIO.USER.ROCK");
    create = false;
    // No timer is set here: a dialog would wait for a user and the call would not return. The node
    // name is given in capitals, yet the existing row is updated and keeps its own spelling and
    // its icon.
    QVERIFY(dialog.Init(QStringLiteral("Audio"), QStringLiteral("Jahr = 1"),
                        QStringLiteral("<Filter></Filter>"), node, create));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(node, QStringLiteral("AUDIO.USER.ROCK"));
    QCOMPARE(
        TreeFixture::nodeRows(g_conUserDB, QStringLiteral("Audio.User.Rock")),
        QStringList{QStringLiteral("Audio.User.Rock|Jahr = 1|UserFilter_01|<Filter></Filter>")});
}

void tst_FilterEditor::quickSearchRemembersItsSettings()
{
    SearchFixture f;
    // The quick search keeps its last choices in globals of the category. Compare mode 2 is the
    // index in the combo box, and result mode 2 stands for the filter option, 1 for the jump
    // option.
    g_strVideoFastSearchCol = QStringLiteral("Titel");
    g_lngVideoFastSearchCompare = 2;
    g_lngVideoFastSearchResultMode = 2;
    auto typed = [](frmFastSearch &quick) {
        QObject::connect(&quick, &frmFastSearch::GetColDatatype,
                         [](int &col, int &type) { type = col == 2 ? 1 : 2; });
    };
    ErrPair err;
    {
        frmFastSearch quick;
        typed(quick);
        // "Video" decides which category's remembered choices are read.
        QVERIFY(quick.SetPossibleCols({"Titel", "Jahr"}, QString(), QStringLiteral("Video"), err));
        QCOMPARE(quick.cboSuchenIn->currentText(), QStringLiteral("Titel"));
        QCOMPARE(quick.cboVergleichen->currentIndex(), 2);
        QVERIFY(quick.optFilter->isChecked());
        QVERIFY(!quick.cmdSearch->isEnabled());

        // A numeric column compares the whole field and searches in mode 3.
        QList<int> modes;
        QObject::connect(&quick, &frmFastSearch::Search,
                         [&](QString &, int &, quint8 &mode, quint8 &) { modes << mode; });
        quick.cboSuchenIn->setCurrentIndex(quick.cboSuchenIn->findText(QStringLiteral("Jahr")));
        quick.optJump->setChecked(true);
        quick.txtSuchenNach->setText(QStringLiteral("1990"));
        QVERIFY(quick.cmdSearch->isEnabled());
        // The search goes out with mode 3 because "Jahr" (column 2) is numeric, and the compare
        // box moves from 2 to 1, the whole field.
        quick.cmdSearch_Click();
        QCOMPARE(modes, QList<int>{3});
        QCOMPARE(quick.cboVergleichen->currentIndex(), 1);
        quick.open();
        // Even Cancel keeps the choices, as the globals checked after this block show.
        quick.cmdAbbrechen->click();
    }
    // Closing kept the choices for the next quick search of the category.
    QCOMPARE(g_strVideoFastSearchCol, QStringLiteral("Jahr"));
    QCOMPARE(g_lngVideoFastSearchCompare, 1);
    QCOMPARE(g_lngVideoFastSearchResultMode, 1);

    // A remembered column that is not offered chooses the first entry.
    g_strVideoFastSearchCol = QStringLiteral("Gone");
    frmFastSearch again;
    QVERIFY(again.SetPossibleCols({"Titel", "Jahr"}, QString(), QStringLiteral("Video"), err));
    QCOMPARE(again.cboSuchenIn->currentIndex(), 0);
}

void tst_FilterEditor::windowsInBothLanguages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("captions");
    // The captions are in the order the test reads them: editor title, its file menu, quick search
    // title, its label, save dialog title, its button.
    QTest::newRow("German") << "DE"
                            << QStringList{"Filtereditor", "&Datei",           "Suche",
                                           "Suchen nach:", "Filter speichern", "&Speichern"};
    QTest::newRow("English") << "EN" << QStringList{"Filter editor", "&File",       "Search",
                                                    "Search for:",   "Save filter", "&Save"};
}

void tst_FilterEditor::windowsInBothLanguages()
{
    QFETCH(QString, language);
    QFETCH(QStringList, captions);
    SearchFixture f;
    QVERIFY(f.open());
    // The storages the build writes, chosen by the program folder's
    // "Language.ini".
    const QString program = f.dir.filePath(QStringLiteral("program"));
    // The test makes a program folder of its own in the fixture's folder, so that the language can
    // be chosen without touching the built files.
    QVERIFY(QDir().mkpath(program));
    const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
    QFile ini(built + QStringLiteral("/Language.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QFile chosen(program + QStringLiteral("/Language.ini"));
    QVERIFY(chosen.open(QIODevice::WriteOnly));
    // For "EN" each "_DE" in the file becomes "_EN". For "DE" the text stays as it is.
    chosen.write(ini.readAll().replace("_DE", "_" + language.toLatin1()));
    chosen.close();
    QVERIFY(
        QFile::link(built + QStringLiteral("/Language"), program + QStringLiteral("/Language")));
    // The folder must be set, with the ini file and the link in place, before InitTessaly, and the
    // windows are built after it so that they take their texts from the chosen storage.
    AppFolders::setProgramFolder(program);
    modTessaly::InitTessaly();

    Editor e;
    frmFastSearch quick;
    ErrPair err;
    quick.SetPossibleCols({"Titel"}, QString(), QStringLiteral("Audio"), err);
    frmSaveFilter save;
    QCOMPARE(e.editor.windowTitle(), captions.at(0));
    QCOMPARE(e.editor.findChild<QMenu *>(QStringLiteral("mnuFile"))->title(), captions.at(1));
    QCOMPARE(quick.windowTitle(), captions.at(2));
    QCOMPARE(quick.findChild<QLabel *>(QStringLiteral("lblSuchenNach"))->text(), captions.at(3));
    QCOMPARE(save.windowTitle(), captions.at(4));
    QCOMPARE(save.cmdSpeichern->text(), captions.at(5));
    QCOMPARE(e.editor.cboUndOder->itemText(0),
             language == QLatin1String("EN") ? QStringLiteral("AND") : QStringLiteral("UND"));

    // No text is cut: every label and button gets the room it asks for.
    for (QWidget *w : std::initializer_list<QWidget *>{&e.editor, &quick, &save}) {
        // The widths are final once the window is shown and laid out, so they are measured after
        // it is exposed.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (QLabel *l : w->findChildren<QLabel *>()) {
            // Hidden and empty labels cut nothing, and a label that wraps may be narrower than its
            // size hint without losing text.
            if (l->isVisible() && !l->text().isEmpty() && !l->wordWrap())
                QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
        }
        for (QPushButton *b : w->findChildren<QPushButton *>())
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        w->hide();
    }
    modTessaly::TerminateTessaly();
}

QTEST_MAIN(tst_FilterEditor)
#include "tst_filtereditor.moc"
