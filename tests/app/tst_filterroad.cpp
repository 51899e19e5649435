// The road of a filter, end to end: the user builds a filter in the filter
// editor, tests it on the audio view, saves it into the tree, finds it
// there and runs it, and lists the results of a quick search. The real tree,
// main window, search and dialogs run on the catalogue files; the audio
// view is a small view whose record set filters the rows of its statement
// and which opens the search as every view does.
#include "views/audio/ctlaudio.h"
#include "app/frmtavlin.h"
#include "app/placeholderviews.h"
#include "apptestsupport.h"
#include "common/columnabstractionlayer.h"
#include "common/treenodes.h"
#include "tree/ctl_treeview.h"
#include "tree/filtergrid.h"
#include "tree/frmfastsearch.h"
#include "tree/frmsavefilter.h"
#include "tree/frmsearch.h"
#include "views/categorykeys.h"
#include "views/categorysearch.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Each test opens fresh catalogue databases, registers a creator for the audio view, and only then
// loads the main window, so that the window builds the view under test. Dialogs are modal and
// block their caller, so their steps are queued as zero timers beforehand and run in the dialog's
// event loop. A filter travels from the editor's grid to the view's record set, and the tests
// judge it by the keys of the rows left. The record set here serves the small view: each new
// filter or requery runs the statement again and refills the keys.
class FilteredRows : public GridRecordSet
{
public:
    // No filter is reported as "0", while m_filter itself stays empty; load() relies on that
    // emptiness to leave out the WHERE clause.
    QString Filter() const override { return m_filter.isEmpty() ? QStringLiteral("0") : m_filter; }
    // The criteria are stored before the query runs and load() clears the keys first, so after a
    // failure the new criteria stay and no rows are listed.
    bool setFilter(const QString &criteria, ErrPair &err) override
    {
        err.clear();
        m_filter = criteria;
        return load(err);
    }
    bool Requery(ErrPair &err) override { return load(err); }

    bool load(ErrPair &err)
    {
        ids.clear();
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // The statement becomes a subquery, so the filter can follow as a plain WHERE whatever
        // clauses the statement has itself. It must yield a column named ID.
        QString sql = QStringLiteral("SELECT ID FROM (") + statement + QLatin1Char(')');
        const SqlCondition condition = FixFilterSQL4DQE(m_filter);
        if (!m_filter.isEmpty())
            sql += QStringLiteral(" WHERE ") + condition.sql;
        if (!q.prepare(sql)) {
            err.lngErrNo = GridRecordSet::InvalidArguments;
            err.strErrDescr = q.lastError().text();
            return false;
        }
        // The condition carries its values apart from its SQL text, so they can be bound only once
        // the query with their placeholders is prepared.
        condition.bindTo(q);
        if (!q.exec()) {
            err.lngErrNo = GridRecordSet::InvalidArguments;
            err.strErrDescr = q.lastError().text();
            return false;
        }
        while (q.next())
            ids << q.value(0).toString();
        return true;
    }

    QString statement;
    QStringList ids;
    QString m_filter;
};

class AudioView : public CategoryView
{
public:
    explicit AudioView(QWidget *parent) : CategoryView(parent) {}
    // A new statement starts unfiltered: the old criteria are dropped before loading, or they
    // would narrow the new rows as well.
    bool Init(const QString &strSQLStatement, ErrPair &err, bool, bool, bool) override
    {
        m_rows.statement = strSQLStatement;
        m_rows.m_filter.clear();
        return m_rows.load(err);
    }
    // The values are not passed on; the statement runs as it stands.
    bool InitWithValues(const QString &strSQLStatement, const QVariantList &, ErrPair &err, bool,
                        bool, bool) override
    {
        return Init(strSQLStatement, err, false, false, false);
    }
    bool Terminate(bool, ErrPair &) override { return true; }
    bool CreateNew(qint16, NewEntryRequest &) override { return true; }
    void SaveChanges() override {}
    void Sort() override {}
    void RestoreGridSort() override {}
    void GetMyEntryCounts() override {}
    void CheckSchreibschutz(bool) override {}
    void SelectAllEntrys() override {}
    GridRecordSet *GridData() override { return &m_rows; }
    bool GetRowFromID(qint32 &lngRow, const QString &strID) override
    {
        const int i = m_rows.ids.indexOf(strID);
        if (i < 0)
            return false;
        // Rows count from one: the key at index 0 is row 1. For an unknown key the method returns
        // false and leaves lngRow as it was.
        lngRow = i + 1;
        return true;
    }
    void SelSpezificRow(qint32 lngRow) override { selected = lngRow; }

    // Built afresh for each search, so the third entry tells whether the view has rows under its
    // present filter, not under the one it started with.
    ViewSearch::Context context() const
    {
        return {QStringLiteral("Audio"), g_conMainDB, !m_rows.ids.isEmpty(), true};
    }
    // The view hands itself over along with its context, so the filter editor can work on this
    // view's record set.
    void Search(const QString &name, const QString &xml, bool create) override
    {
        ViewSearch::openFilterEditor(*this, context(), QStringLiteral("ctlAudio"), name, xml,
                                     create);
    }
    bool FastSearch(QString &tag, bool &select, ErrPair &err) override
    {
        return ViewSearch::quickSearch(*this, context(), QStringLiteral("Songtitel"),
                                       QStringLiteral("ASC"), QStringLiteral("Songtitel"), tag,
                                       select, err);
    }

    FilteredRows m_rows;
    qint32 selected = 0;
};

// Node rows of a database as "name|filter|icon".
QStringList TreeNodeRows(const QString &connection)
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database(connection));
    q.exec(QStringLiteral("SELECT NodeName, NodeFilter, NodeIcon FROM tblTreeMedien"));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                   q.value(2).toString();
    return out;
}

// Types "column = value" into the editor as one expression of its grid;
// the values the editor offered for the column.
QStringList addEquals(frmSearch *editor, const QString &column, const QString &value)
{
    // Setting a combo box from code moves no focus, so the handlers that a user's leaving the
    // field would trigger are called by hand. Column comes first, then operator, and the offered
    // values are read only after both handlers have run.
    editor->cboSpalte->setCurrentIndex(editor->cboSpalte->findText(column));
    editor->cboSpalte_LostFocus();
    editor->cboOperator->setCurrentIndex(editor->cboOperator->findText(QStringLiteral("=")));
    editor->cboOperator_LostFocus();
    QStringList offered;
    for (int i = 0; i < editor->cboVergleichswert->count(); ++i)
        offered << editor->cboVergleichswert->itemText(i);
    // Typed as free text rather than picked from the list, so that a value the column does not
    // hold can be entered too.
    editor->cboVergleichswert->setEditText(value);
    editor->AddAusdruck();
    return offered;
}

// The catalogue files of a new installation, connected, with user Anna.
bool openCatalogue(AppWorld &world)
{
    // The order matters: the databases must exist before DBConnect opens them, and g_objUser is
    // used only after initUser has succeeded. A failed step returns false at once, which the
    // calling test turns into a failure.
    world.install();
    if (!world.makeDatabases() || !world.setNickName(QStringLiteral("Anna")))
        return false;
    ErrPair err;
    if (!AppBackend::instance().DBConnect(err, world.dbFolder() + QStringLiteral("/Tavlin.db"),
                                          world.dbFolder() + QStringLiteral("/UserSettings.db")))
        return false;
    AppBackend::instance().createColumnLayer();
    if (!AppBackend::instance().initUser(err, {}))
        return false;
    g_objUser->setStartupModule(1);
    return true;
}

// Null when no modal window is open or when it is of another type, so callers check the result
// before touching the dialog.
template <typename T> T *modal()
{
    return qobject_cast<T *>(QApplication::activeModalWidget());
}

} // namespace

class tst_FilterRoad : public QObject
{
    Q_OBJECT

private slots:
    void buildTestSaveFindAndRunAFilter_data();
    void buildTestSaveFindAndRunAFilter();
    void cancelAfterATestPutsBackTheFilter_data();
    void cancelAfterATestPutsBackTheFilter();
};

// The same steps run once on the small view and once on ctlAudio, so both must show the same rows
// at every stage.
void tst_FilterRoad::buildTestSaveFindAndRunAFilter_data()
{
    QTest::addColumn<bool>("shippedView");
    QTest::newRow("recording view") << false;
    QTest::newRow("the audio view as it ships") << true;
}

void tst_FilterRoad::buildTestSaveFindAndRunAFilter()
{
    QFETCH(bool, shippedView);
    AppWorld world;
    QVERIFY(openCatalogue(world));

    const QString genre = VirtualColumnName(QStringLiteral("Genre"), QStringLiteral("Audio"));
    {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // The genre table is emptied first so that keys 1 and 2 are free and the names are known.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM tblAudioGenre")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblAudioGenre (ID, AudioGenre) VALUES (1, "
                                      "'Rock'), (2, 'Jazz')")));
        // The songs are chosen so that the two filters give different rows: Rock matches 1 and 3,
        // titles beginning with T match 2 and 3.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, nGenre) VALUES "
                                      "(1, 'One', 1), (2, 'Two', 2), (3, 'Three', 1)")));
    }

    AudioView *audio = nullptr;
    ctlAudio *shipped = nullptr;
    // Registered before the main window exists. The creator sets just one of the two pointers, and
    // shown() reads from whichever is set.
    AppHooks::setViewCreator(Kategorie::Audio,
                             [&audio, &shipped, shippedView](QWidget *parent) -> CategoryView * {
                                 if (shippedView)
                                     return shipped = new ctlAudio(parent);
                                 return audio = new AudioView(parent);
                             });
    // The keys of the rows the view shows, in key order.
    auto shown = [&audio, &shipped] {
        QStringList ids;
        if (shipped) {
            for (int r = 0; r < shipped->model()->rowCount(); ++r)
                ids << shipped->model()->id(r);
        } else if (audio) {
            ids = audio->m_rows.ids;
        }
        // Sorted so the comparisons do not depend on the view's own row order. The keys are
        // strings, which is enough for single digits.
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    frmTavlin w;
    w.Form_Load();
    w.resize(1000, 800);
    w.show();
    QVERIFY(audio || shipped);
    auto *tree = qobject_cast<ctl_TreeView *>(w.ctl_TreeView);
    QVERIFY(tree);
    QCOMPARE(shown().size(), 3);

    // The editor: one expression, tested on the view, then saved by OK.
    int testedRows = -1;
    // A failed check inside a lambda leaves only the lambda, so these flags let the test itself
    // notice steps that never ran.
    bool editorSeen = false;
    bool saveDialogSeen = false;
    QTimer::singleShot(0, [&] {
        auto *editor = modal<frmSearch>();
        QVERIFY(editor);
        editorSeen = true;
        // The value list comes from the column.
        QVERIFY(addEquals(editor, genre, QStringLiteral("Rock")).contains(QStringLiteral("Rock")));
        QCOMPARE(FilterGrid::rows(editor->flgFilter).size(), 1);
        // Applies the grid to the view while the editor is still open. The count is taken here,
        // before OK, so it shows the effect of the test alone: 2 of the 3 songs are Rock.
        editor->SetFilter();
        testedRows = shown().size();

        // Queued before the click on OK, because that click opens the save dialog and does not
        // return until it is closed.
        QTimer::singleShot(0, [&] {
            auto *save = modal<frmSaveFilter>();
            QVERIFY(save);
            saveDialogSeen = true;
            QCOMPARE(save->txtMainNode->text(), QStringLiteral("Audio"));
            save->txtFilterName->setText(QStringLiteral("Rock songs"));
            save->cmdSpeichern->click();
        });
        editor->cmdOK->click();
    });
    // Empty name and XML with create set start a new filter. The call returns after the editor has
    // closed, so the results can be checked right below.
    w.OpenFilterEditor(QString(), QString(), true);
    QVERIFY(editorSeen);
    QVERIFY(saveDialogSeen);
    QCOMPARE(testedRows, 2);

    // The filter is stored with its XML, shown in the tree and selected.
    const QStringList stored = TreeNodeRows(g_conUserDB);
    QVERIFY2(stored.contains(QStringLiteral("Audio.User.Rock songs|") + genre +
                             QStringLiteral(" = 'Rock'|UserFilter_07")),
             qPrintable(stored.join(QLatin1Char('\n'))));
    // The name typed as "Rock songs" is stored below Audio.User; the node is looked up here by its
    // full name in capitals.
    QTreeWidgetItem *saved = tree->node(3, QStringLiteral("AUDIO.USER.ROCK SONGS"));
    QVERIFY(saved);
    QCOMPARE(shown(), (QStringList{"1", "3"}));

    // Back to all rows, then the saved filter by a click.
    QTreeWidget *widget = tree->treeMedien(3);
    QTreeWidgetItem *root = tree->node(3, QStringLiteral("Audio"));
    // The category's root node shows all rows again. Without this step the click on the saved node
    // could pass merely because its filter was still set.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(root).center());
    QCOMPARE(shown().size(), 3);
    // The click is aimed at the item's rectangle in the viewport, so the item has to be scrolled
    // into sight first.
    widget->scrollToItem(saved);
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(saved).center());
    QCOMPARE(shown(), (QStringList{"1", "3"}));

    // Editing the saved filter reads its XML back into the editor's grid.
    QList<FilterRow> loaded;
    // Copies the grid and cancels, so the saved filter is only read; the copy is checked after the
    // editor has closed.
    QTimer::singleShot(0, [&] {
        auto *editor = modal<frmSearch>();
        QVERIFY(editor);
        loaded = FilterGrid::rows(editor->flgFilter);
        editor->cmdAbbrechen->click();
    });
    QString xml;
    {
        QSqlQuery q(QSqlDatabase::database(g_conUserDB));
        QVERIFY(q.exec(QStringLiteral("SELECT NodeFilterInXML FROM tblTreeMedien WHERE NodeName "
                                      "= 'Audio.User.Rock songs'")));
        QVERIFY(q.next());
        xml = q.value(0).toString();
    }
    w.OpenFilterEditor(QStringLiteral("Audio.User.Rock songs"), xml, false);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().Spalte, genre);
    QCOMPARE(loaded.first().Vergleichswert, QStringLiteral("Rock"));

    // The quick search as a list: its condition becomes the private node's.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(root).center());
    // The steps for the quick search are queued before FastSearch() opens its dialog. The
    // comparison is picked by position, so it depends on the order of that list.
    QTimer::singleShot(0, [&] {
        auto *quick = modal<frmFastSearch>();
        QVERIFY(quick);
        quick->txtSuchenNach->setText(QStringLiteral("T"));
        quick->cboSuchenIn->setCurrentIndex(quick->cboSuchenIn->findText(
            VirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("Audio"))));
        quick->cboVergleichen->setCurrentIndex(2);
        quick->optFilter->setChecked(true);
        quick->cmdSearch->click();
    });
    w.FastSearch();
    // Two and Three begin with T; One does not.
    QCOMPARE(shown(), (QStringList{"2", "3"}));

    w.close();
    // The creator holds references to this function's locals, so it is taken out before they go.
    // The column layer made by openCatalogue is released too, as the next data row creates its
    // own.
    AppHooks::setViewCreator(Kategorie::Audio, {});
    AppBackend::instance().releaseColumnLayer();
}

// The rows vary where the editor is opened from, whether the test is taken off the view before
// Cancel, and whether a filter is saved before the test. Removing is tried only from a saved
// filter, where "no filter" and "the filter before" differ.
void tst_FilterRoad::cancelAfterATestPutsBackTheFilter_data()
{
    QTest::addColumn<bool>("fromSavedFilter");
    QTest::addColumn<bool>("removeTheTest");
    QTest::addColumn<bool>("saveFirst");
    QTest::newRow("from the category, test, Cancel") << false << false << false;
    QTest::newRow("from a saved filter, test, Cancel") << true << false << false;
    QTest::newRow("from a saved filter, test, remove, Cancel") << true << true << false;
    QTest::newRow("from the category, save, test, Cancel") << false << false << true;
    QTest::newRow("from a saved filter, save, test, Cancel") << true << false << true;
}

// A filter tried on the view and then abandoned leaves the view as it was
// before the test (here none): as before the editor opened, or on the
// filter the editor saved before the test.
void tst_FilterRoad::cancelAfterATestPutsBackTheFilter()
{
    QFETCH(bool, fromSavedFilter);
    QFETCH(bool, removeTheTest);
    QFETCH(bool, saveFirst);
    AppWorld world;
    QVERIFY(openCatalogue(world));
    const QString title = VirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("Audio"));
    {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel) VALUES "
                                      "(1, 'One'), (2, 'Two'), (3, 'Three')")));
        QSqlQuery u(QSqlDatabase::database(g_conUserDB));
        // Written to the user database before the main window loads, so the tree finds the node
        // when it is filled. The condition is bound because it contains quotes itself; it matches
        // Two and Three.
        QVERIFY(u.prepare(QStringLiteral("INSERT INTO tblTreeMedien (NodeName, NodeFilter, "
                                         "NodeIcon) VALUES ('Audio.User.T', ?, 'UserFilter_07')")));
        u.addBindValue(title + QStringLiteral(" Like 'T*'"));
        QVERIFY2(u.exec(), qPrintable(u.lastError().text()));
    }
    ctlAudio *shipped = nullptr;
    AppHooks::setViewCreator(Kategorie::Audio, [&shipped](QWidget *parent) -> CategoryView * {
        return shipped = new ctlAudio(parent);
    });
    // Uses the view without a null check, so it may be called only after the window has created
    // the view, which the check on shipped below confirms.
    auto shown = [&shipped] {
        QStringList ids;
        for (int r = 0; r < shipped->model()->rowCount(); ++r)
            ids << shipped->model()->id(r);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    frmTavlin w;
    w.Form_Load();
    w.resize(1000, 800);
    w.show();
    QVERIFY(shipped);
    auto *tree = qobject_cast<ctl_TreeView *>(w.ctl_TreeView);
    QVERIFY(tree);
    if (fromSavedFilter) {
        QTreeWidget *widget = tree->treeMedien(3);
        QTreeWidgetItem *saved = tree->node(3, QStringLiteral("AUDIO.USER.T"));
        QVERIFY(saved);
        widget->scrollToItem(saved);
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                          widget->visualItemRect(saved).center());
    }
    // The state Cancel has to restore: rows 2 and 3 under the saved filter, all three from the
    // category.
    const QStringList before = shown();
    QCOMPARE(before, fromSavedFilter ? (QStringList{"2", "3"}) : (QStringList{"1", "2", "3"}));

    int testedRows = -1;
    bool editorSeen = false;
    QTimer::singleShot(0, [&] {
        auto *editor = modal<frmSearch>();
        QVERIFY(editor);
        editorSeen = true;
        if (saveFirst) {
            // Saved by the editor's Apply, which keeps it open.
            addEquals(editor, title, QStringLiteral("Two"));
            // Apply opens the save dialog and waits for it, so the answer is queued before the
            // click. Afterwards the view shows the saved filter, which leaves only song 2.
            QTimer::singleShot(0, [&] {
                auto *save = modal<frmSaveFilter>();
                QVERIFY(save);
                save->txtFilterName->setText(QStringLiteral("Two"));
                save->cmdSpeichern->click();
            });
            editor->cmdÜbernehmen->click();
            QCOMPARE(shown(), QStringList{"2"});
        }
        // No title has this value, so the test leaves no rows, a result that none of the filters
        // set before it gives.
        addEquals(editor, title, QStringLiteral("Nothing like it"));
        editor->SetFilter();
        testedRows = int(shown().size());
        // Taking the test off first must not change the outcome: Cancel still has to bring back
        // the saved filter and not just leave the view unfiltered.
        if (removeTheTest)
            editor->ResetFilter();
        editor->cmdAbbrechen->click();
    });
    w.OpenFilterEditor(QString(), QString(), true);
    QVERIFY(editorSeen);
    QCOMPARE(testedRows, 0);
    // A filter saved in the editor becomes the state to return to, even when the editor was opened
    // from Audio.User.T: song 2 alone, with the new node selected.
    if (saveFirst) {
        QCOMPARE(shown(), QStringList{"2"});
        QCOMPARE(tree->GetCurrentTreeNodeName(3).toUpper(), QStringLiteral("AUDIO.USER.TWO"));
    } else {
        QCOMPARE(shown(), before);
        // The selected node must agree with the rows shown. Names are compared in capitals, so
        // their stored case does not matter.
        QCOMPARE(tree->GetCurrentTreeNodeName(3).toUpper(),
                 fromSavedFilter ? QStringLiteral("AUDIO.USER.T") : QStringLiteral("AUDIO"));
    }

    w.close();
    AppHooks::setViewCreator(Kategorie::Audio, {});
    AppBackend::instance().releaseColumnLayer();
}

QTEST_MAIN(tst_FilterRoad)
#include "tst_filterroad.moc"
