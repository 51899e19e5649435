// The lookup-list editor in the loaded main window of the shipped program: a
// genre that a saved filter compares with is renamed; after the window has
// loaded everything again, the filter finds the renamed entries.
#include "app/apptestsupport.h"

#include "app/frmsplashscreen.h"
#include "app/frmtavlin.h"
#include "app/programparts.h"
#include "maintenance/frmauswahldateneditor.h"
#include "maintenance/frmauswahldateneditorfilterupdater.h"
#include "tree/filterxml.h"
#include "views/categorykeys.h"
#include "views/categorytree.h"
#include "views/categoryview.h"
#include "views/gridrecordset.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

namespace {

// A record set that leaves every filter to the main window's query mode.
class QueryOnlyRecordSet : public GridRecordSet
{
public:
    // "0" stands for no filter here, and setFilter accepts the same word as clearing it.
    QString Filter() const override { return QStringLiteral("0"); }
    bool setFilter(const QString &criteria, ErrPair &err) override
    {
        // Clearing succeeds and any real criteria are refused: "0" or an empty text returns true,
        // while "[Genre] = 'Kosmische'" returns false with InvalidArguments. The refusal makes the
        // main window put the filter into the statement it hands to the view.
        if (criteria.isEmpty() || criteria == QLatin1String("0")) {
            err.clear();
            return true;
        }
        err.lngErrNo = InvalidArguments;
        err.strErrDescr = QStringLiteral("query mode");
        return false;
    }
    bool Requery(ErrPair &err) override
    {
        err.clear();
        return true;
    }
};

// The audio view's grid: the IDs of the statement the main window hands
// over, values bound.
class IdGridView : public CategoryView
{
public:
    explicit IdGridView(QWidget *parent) : CategoryView(parent) {}
    // Hands over to InitWithValues with no values, so both entrances fill ids in the same way. The
    // flags play no part in this view.
    bool Init(const QString &sql, ErrPair &err, bool = false, bool = false, bool = false) override
    {
        return InitWithValues(sql, {}, err);
    }
    bool InitWithValues(const QString &sql, const QVariantList &values, ErrPair &err, bool = false,
                        bool = false, bool = false) override
    {
        err.clear();
        // Emptied before the statement is prepared, so a statement that fails leaves no IDs of an
        // earlier filter behind to be taken for its result.
        ids.clear();
        QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
        if (!q.prepare(sql))
            return false;
        // Bound by position, so the values must be in the order of the placeholders, and only
        // after prepare.
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            return false;
        while (q.next())
            ids << q.value(QStringLiteral("ID")).toString();
        // Sorted as text, so the test does not depend on the row order of the statement. Text
        // order puts "10" before "2"; the IDs used here have one digit each.
        ids.sort();
        return true;
    }
    // An override hides the other overloads of the same name in the base class. The using line
    // after it makes them callable again, and CreateNew below needs the same.
    bool Terminate(bool, ErrPair &err) override
    {
        err.clear();
        return true;
    }
    using CategoryView::Terminate;
    bool CreateNew(qint16, NewEntryRequest &) override { return false; }
    using CategoryView::CreateNew;
    void SaveChanges() override {}
    void Sort() override {}
    void Search(const QString &, const QString &, bool) override {}
    bool FastSearch(QString &, bool &blnSelectNode, ErrPair &err) override
    {
        err.clear();
        blnSelectNode = false;
        return true;
    }
    void SelSpezificRow(qint32) override {}
    bool GetRowFromID(qint32 &, const QString &) override { return false; }
    void RestoreGridSort() override {}
    void GetMyEntryCounts() override {}
    void CheckSchreibschutz(bool = false) override {}
    void SelectAllEntrys() override {}
    // The record set is a member of the view, so the pointer holds only as long as the view does
    // and must not be deleted.
    GridRecordSet *GridData() override { return &m_recordSet; }

    QStringList ids;

private:
    QueryOnlyRecordSet m_recordSet;
};

// A log that cannot be opened gives an empty text, so the result can go into a failure message at
// any time.
QString logOf(const AppWorld &world)
{
    QFile f(world.dataFolder() + QStringLiteral("/Log/LogFile.xml"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The one test runs the program's own start, opens the editor through its menu command and reads
// the outcome from IdGridView. What the tree, the filter and the reload do together thus shows up
// as a plain list of IDs.
class TestLookupListWindow : public QObject
{
    Q_OBJECT

private slots:
    void renamedGenreKeepsItsFilter();
};

// The databases are filled before the splash screen starts the program, so the filter and the
// songs are there when the window first loads. The hooks must also be set before that point.
void TestLookupListWindow::renamedGenreKeepsItsFilter()
{
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases());
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    const QString catalogue = world.dbFolder() + QStringLiteral("/Tavlin.db");
    // Two genres are needed so that the filter has something to leave out: songs 1 and 3 get genre
    // 900, song 2 gets 901.
    QVERIFY(world.exec(catalogue, "INSERT INTO tblAudioGenre (ID, AudioGenre) VALUES (900, "
                                  "'Kosmische')"));
    QVERIFY(world.exec(catalogue, "INSERT INTO tblAudioGenre (ID, AudioGenre) VALUES (901, "
                                  "'Schlager')"));
    QVERIFY(world.exec(catalogue, "INSERT INTO tblInterpret (ID, Interpret) VALUES (1, 'Can')"));
    // Each row text loses its closing bracket and gets the shared columns appended: "(1, 'A',
    // 900)" becomes "(1, 'A', 900, 0, 1, 1, 1, '2024-06-01 12:00:00')".
    for (const char *row : {"(1, 'A', 900)", "(2, 'B', 901)", "(3, 'C', 900)"})
        QVERIFY(world.exec(catalogue,
                           QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, nGenre, IsCD, "
                                          "nInterpret, nMedium, nQuelle, ErfasstAm) VALUES ") +
                               QString::fromLatin1(row).chopped(1) +
                               QStringLiteral(", 0, 1, 1, 1, '2024-06-01 12:00:00')")));
    const QString xml =
        FilterXml::write({FilterRow{"", "Genre", "=", "Kosmische", "", "UND", "False"}});
    // The filter is stored twice, as criteria and as XML, and both name the old genre. The XML is
    // pasted into the statement as a literal, so its apostrophes are doubled.
    QVERIFY(world.exec(catalogue,
                       QStringLiteral("INSERT INTO tblTreeMedien (NodeName, NodeFilter, NodeIcon, "
                                      "NodeFilterInXML) VALUES ('Audio.Global.Kraut', "
                                      "'[Genre] = ''Kosmische''', 'UserFilter_01', '") +
                           QString(xml).replace(QLatin1Char('\''), QStringLiteral("''")) +
                           QStringLiteral("')")));

    ProgramParts::registerAll();
    // Set after registerAll so that this creator is the last one given for audio, and before the
    // main window is built and asks for its view.
    AppHooks::setViewCreator(Kategorie::Audio,
                             [](QWidget *parent) { return new IdGridView(parent); });
    auto *splash = new frmSplashScreen();
    splash->Form_Load();
    QVERIFY(splash->startupFinished());
    g_objUser->setAudioModuleIsActive(true);
    // Called directly instead of waiting for the timer. The main window exists afterwards, so the
    // user's audio module has to be switched on before this call.
    splash->tmrSplash_Timer();
    // The pointer turns null by itself if the window is destroyed during the test.
    QPointer<frmTavlin> w;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<frmTavlin *>(top))
            w = main;
    }
    QVERIFY(w);
    // The calculated position counts from one and the tab bar from zero, hence the 1 taken off.
    // The check below makes sure that the audio page really came to the front.
    w->tabKategorie->setCurrentIndex(
        w->CalcCurrentKTabPos(Kategorie::modulOfIndex(Kategorie::Audio)) - 1);
    QCOMPARE(w->tabTavlin->currentIndex(), int(Kategorie::Audio));

    bool editorSeen = false;
    bool updaterSeen = false;
    // Runs inside the editor's event loop, which starts in trigger() below, so it must be armed
    // first. Capturing by reference works because trigger() returns only after the editor has
    // closed, while the locals still exist.
    QTimer::singleShot(0, [&] {
        frmAuswahldatenEditor *d = frmAuswahldatenEditor::loadedInstance();
        editorSeen = d && d->isVisible();
        // Without an editor both flags stay false, and the check after trigger() fails with the
        // program's log as its message.
        if (!d)
            return;
        d->cboAuswahlliste->setCurrentText(QStringLiteral("Genre"));
        d->lstAuswahldaten->setCurrentItem(
            d->lstAuswahldaten->findItems(QStringLiteral("Kosmische"), Qt::MatchExactly).value(0));
        // The ampersand makes the new name pass through the escaping of the stored XML as well.
        d->txtRename->setText(QStringLiteral("Kraut & Rock"));
        // A second timer, nested in the first, because the updater opens from the click on
        // cmdAusfuehren and blocks it. Its boxes are left as they are, so the test also relies on
        // public filters being ticked from the start.
        QTimer::singleShot(0, [&] {
            auto *u = qobject_cast<frmAuswahldatenEditorFilterUpdater *>(
                QApplication::activeModalWidget());
            updaterSeen = u != nullptr;
            if (u)
                u->cmdOK->click();
        });
        d->cmdAusfuehren->click();
        // Closes the editor, so that trigger() can return and the window can load again.
        d->cmdClose->click();
    });
    QAction *command = w->findChild<QAction *>(QStringLiteral("mnuDatenAuswahldatenEditieren"));
    // The action is looked up by its object name. The null test comes first, so a renamed action
    // fails here instead of crashing.
    QVERIFY(command && command->isEnabled());
    command->trigger();
    QVERIFY2(editorSeen && updaterSeen, qPrintable(logOf(world)));

    // The window loaded everything again: the renamed filter selects the
    // entries of the renamed genre.
    auto *grid = dynamic_cast<IdGridView *>(w->view(Kategorie::Audio));
    // IdGridView has no Q_OBJECT, so the cast has to be a dynamic_cast. It is null if the window
    // made another kind of view.
    QVERIFY(grid);
    // Selecting the node runs its filter. Genre 900 now has the new name, so songs 1 and 3 are
    // found only if the filter was rewritten to match; with the old name the list would be empty.
    w->ctl_TreeView->SelectTreeNode(Kategorie::Audio, QStringLiteral("Audio.Global.Kraut"));
    QCOMPARE(grid->ids, (QStringList{"1", "3"}));
    // An entry in the log that names one of these modules counts as a failure, even if the filter
    // worked.
    for (const char *module : {"frmAuswahldatenEditor", "AuswahlListen"})
        QVERIFY2(!logOf(world).contains(QLatin1String(module)), qPrintable(logOf(world)));
    w->close();
    // The handler belongs to the class and not to the window, so closing the window does not
    // remove it.
    DbConnect::setRepairHandler({});
}

QTEST_MAIN(TestLookupListWindow)
#include "tst_lookuplistwindow.moc"
