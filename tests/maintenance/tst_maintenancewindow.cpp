// The column chooser and the duplicate finder in the loaded main window of
// the shipped program: the chosen columns reach the grid in their order and
// sorted by the ticked column; a search fills the duplicates node.
#include "app/apptestsupport.h"

#include "app/frmsplashscreen.h"
#include "app/frmtavlin.h"
#include "app/programparts.h"
#include "maintenance/frmfinddublettenentries.h"
#include "maintenance/frmspaltenauswahl.h"
#include "views/categorykeys.h"
#include "views/categoryview.h"
#include "views/gridrecordset.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

// The test data table stores its cells by meta type, so the enum is declared to Qt here for the
// lang column and its QFETCH.
Q_DECLARE_METATYPE(Schema::Language)

namespace {

class SqlRecordSet : public GridRecordSet
{
public:
    // An empty filter reads back as "0", so a caller that sets "" gets "0" and not "".
    QString Filter() const override { return m_filter.isEmpty() ? QStringLiteral("0") : m_filter; }
    bool setFilter(const QString &criteria, ErrPair &err) override
    {
        err.clear();
        m_filter = criteria;
        return true;
    }
    // Reports success without running the statement again, since this record set holds no rows of
    // its own.
    bool Requery(ErrPair &err) override
    {
        err.clear();
        return true;
    }

private:
    QString m_filter;
};

// The audio view's grid while the real view is not there: the rows of the
// statement that the main window hands over.
class SqlGridView : public CategoryView
{
public:
    // The table is a child widget and is deleted by Qt. The model is a member and is destroyed
    // earlier, which Qt's item views cope with by letting go of a destroyed model.
    explicit SqlGridView(QWidget *parent) : CategoryView(parent)
    {
        grid = new QTableView(this);
        grid->setModel(&model);
    }
    bool Init(const QString &strSQLStatement, ErrPair &err, bool = false, bool = false,
              bool = false) override
    {
        err.clear();
        // Stored before the query runs, so statement() shows the text even if the database rejects
        // it.
        m_statement = strSQLStatement;
        // The false keeps this call from opening a closed connection; the main database must
        // already be open.
        model.setQuery(strSQLStatement, QSqlDatabase::database(g_conMainDB, false));
        // QSqlQueryModel loads rows in blocks when the driver cannot tell the result size, as with
        // SQLite. Without this loop rowCount() could fall short and column() would miss rows.
        while (model.canFetchMore())
            model.fetchMore();
        return !model.lastError().isValid();
    }
    // The values are dropped, so a statement with placeholders would run unbound.
    bool InitWithValues(const QString &strSQLStatement, const QVariantList &, ErrPair &err,
                        bool = false, bool = false, bool = false) override
    {
        return Init(strSQLStatement, err);
    }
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
    // Succeeds but reports that there is no node to select.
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
    // The view keeps ownership; the pointer is good for as long as the view lives.
    GridRecordSet *GridData() override { return &m_recordSet; }

    QString statement() const { return m_statement; }
    // Header texts in the order of the SELECT list, which is how the test sees the chosen column
    // order.
    QStringList headers() const
    {
        QStringList out;
        for (int c = 0; c < model.columnCount(); ++c)
            out << model.headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Texts of one column from top to bottom, so the result also shows the sort order. The index
    // counts from 0, and column 0 is the ID in this test.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.data(model.index(r, c)).toString();
        return out;
    }

    QTableView *grid = nullptr;
    QSqlQueryModel model;

private:
    QString m_statement;
    SqlRecordSet m_recordSet;
};

// Gives the first exact match, or null if the list has no such text. Callers here use the result
// unchecked, so the name must be in the list at that moment.
QListWidgetItem *itemOf(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Text of the program's log, shown when a dialog did not appear; empty if the file cannot be
// opened.
QString logOf(const AppWorld &world)
{
    QFile f(world.dataFolder() + QStringLiteral("/Log/LogFile.xml"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestMaintenanceWindow : public QObject
{
    Q_OBJECT

private slots:
    void columnsAndDuplicates_data();
    void columnsAndDuplicates();
};

void TestMaintenanceWindow::columnsAndDuplicates_data()
{
    QTest::addColumn<Schema::Language>("lang");
    QTest::addColumn<QStringList>("names"); // Songtitel, Interpret, Medium, ID
    QTest::newRow("German") << Schema::Language::German
                            << QStringList{"Songtitel", "Interpret", "Medium"};
    QTest::newRow("English") << Schema::Language::English
                             << QStringList{"SongTitle", "Artist", "Media"};
}

void TestMaintenanceWindow::columnsAndDuplicates()
{
    QFETCH(Schema::Language, lang);
    QFETCH(QStringList, names);
    AppWorld world;
    world.install();
    QVERIFY(world.makeDatabases("2.5", "2.5", lang, lang));
    QVERIFY(world.setNickName(QStringLiteral("Anna")));
    const QString catalogue = world.dbFolder() + QStringLiteral("/Tavlin.db");
    QVERIFY(world.exec(catalogue, "INSERT INTO tblInterpret (ID, Interpret) VALUES (1, 'Zed')"));
    QVERIFY(world.exec(catalogue, "INSERT INTO tblInterpret (ID, Interpret) VALUES (2, 'Abba')"));
    // Titles out of order; 2 and 4 are the same song.
    const char *rows[] = {"(1, 'Cello', 1, 0)", "(2, 'Anthem', 2, 0)", "(3, 'Blues', 1, 0)",
                          "(4, 'Anthem', 2, 0)"};
    for (const char *r : rows) {
        // chopped(1) removes the closing bracket so that the shared values can follow: "(2,
        // 'Anthem', 2, 0)" becomes "(2, 'Anthem', 2, 0, 1, 1, '2024-06-01 12:00:00')", seven
        // values for the seven columns.
        QVERIFY(world.exec(catalogue, QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, "
                                                     "nInterpret, IsCD, nMedium, nQuelle, "
                                                     "ErfasstAm) VALUES ") +
                                          QString::fromLatin1(r).chopped(1) +
                                          QStringLiteral(", 1, 1, '2024-06-01 12:00:00')")));
    }

    ProgramParts::registerAll();
    // Set after registerAll, so a creator registered there for audio cannot replace this one, and
    // before the main window is brought up.
    AppHooks::setViewCreator(Kategorie::Audio,
                             [](QWidget *parent) { return new SqlGridView(parent); });
    auto *splash = new frmSplashScreen();
    splash->Form_Load();
    QVERIFY(splash->startupFinished());
    g_objUser->setAudioModuleIsActive(true);
    // Calls the timer's handler directly instead of waiting for it. The audio module is switched
    // on first, and the main window is looked up only afterwards.
    splash->tmrSplash_Timer();
    // A QPointer turns null by itself if the window is deleted. The window has to be searched
    // among the top-level widgets because the splash screen does not hand it out here.
    QPointer<frmTavlin> w;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<frmTavlin *>(top))
            w = main;
    }
    QVERIFY(w);
    // The calculated position is one higher than the tab bar's index, which starts at 0, hence the
    // -1.
    w->tabKategorie->setCurrentIndex(
        w->CalcCurrentKTabPos(Kategorie::modulOfIndex(Kategorie::Audio)) - 1);
    QCOMPARE(w->tabTavlin->currentIndex(), int(Kategorie::Audio));
    // SqlGridView has no Q_OBJECT macro, so qobject_cast would not do. A null here means the
    // creator set above was not used.
    auto *grid = dynamic_cast<SqlGridView *>(w->view(Kategorie::Audio));
    QVERIFY(grid);

    // Artist first, then the title, sorted by the title.
    bool chooserSeen = false;
    // Queued before the menu handler is called, because it must run in the event loop of the open
    // dialog: chooserSeen is checked as soon as the handler returns.
    QTimer::singleShot(0, [&] {
        frmSpaltenauswahl *d = frmSpaltenauswahl::loadedInstance();
        chooserSeen = d && d->isVisible();
        if (!d)
            return;
        // Starts from an empty selection, so the order of the moves below alone decides the order:
        // artist, then title.
        d->cmdRemoveAll_Click();
        for (const QString &name : {names.at(1), names.at(0)}) {
            d->lstAvailableCols->setCurrentItem(itemOf(d->lstAvailableCols, name));
            d->cmdSelectSelected_Click();
        }
        // The ticked item is the sort column. It can be ticked only after the move, when it is in
        // the list of selected columns.
        itemOf(d->lstSelectedCols, names.at(0))->setCheckState(Qt::Checked);
        d->cmdOK->click();
    });
    w->mnuAnsichtSpalten_Click();
    QVERIFY2(chooserSeen, qPrintable(logOf(world)));
    // The ID comes first and the medium last, although the steps above picked neither.
    QCOMPARE(grid->headers(), QStringList({"ID", names.at(1), names.at(0), names.at(2)}));
    QCOMPARE(grid->column(2), QStringList({"Anthem", "Anthem", "Blues", "Cello"}));
    // The artists must move along with their titles: Anthem twice by Abba, then Blues and Cello by
    // Zed.
    QCOMPARE(grid->column(1), QStringList({"Abba", "Abba", "Zed", "Zed"}));

    // A search by title: the duplicates node lists the two anthems.
    bool finderSeen = false;
    // Same pattern as above: the step is queued first and runs while the finder is open.
    QTimer::singleShot(0, [&] {
        frmFindDublettenEntries *d = frmFindDublettenEntries::loadedInstance();
        finderSeen = d && d->isVisible();
        if (!d)
            return;
        d->chkTitel->setChecked(true);
        d->cmdSearch->click();
    });
    w->mnuDatenCleanDBFindTwice_Click();
    QVERIFY2(finderSeen, qPrintable(logOf(world)));
    QVERIFY(grid->statement().contains(QStringLiteral("tmpAudioDublettenIDs")));
    // Rows 2 and 4 share title and artist; Cello and Blues occur once and stay out.
    QCOMPARE(grid->column(0), QStringList({"2", "4"}));
    QVERIFY(grid->headers().contains(names.at(0)));
    w->close();
    // The handler is set through a static function and would otherwise remain for the next data
    // row.
    DbConnect::setRepairHandler({});
}

QTEST_MAIN(TestMaintenanceWindow)
#include "tst_maintenancewindow.moc"
