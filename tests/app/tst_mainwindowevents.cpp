// The main window's answers to the events of the category tree and of the
// category views: node selections with their query-mode fallback, the
// jumps between views, the status bar, and the reconnect after a lost
// connection.
#include "mainwindowfakes.h"

#include "common/filtertranslator.h"
#include "db/dberror.h"

#include <QLabel>
#include <QStackedWidget>
#include <QToolBar>

using namespace Fakes;

namespace {

// Inheriting the constructors lets a test pass a category index to choose the starting page. The
// tests that pass none go on to work with the audio view, which is index 3 in the select() calls.
struct Window : LoadedWindow
{
    using LoadedWindow::LoadedWindow;

    // Raises FilterSelected as the tree does.
    void select(qint16 kategorie, qint32 action, const QString &statement, const QString &criteria,
                const QString &nodeKey)
    {
        // The arguments go out as named local copies because const strings cannot bind to a
        // signal's non-const references. Whatever a handler writes into them is dropped here; a
        // test that wants such output emits the signal itself, as newCoverForAnEntry() does with
        // the ID and the name.
        QString s = statement;
        QString c = criteria;
        QString k = nodeKey;
        emit tree()->FilterSelected(kategorie, action, s, c, k);
    }
};

// Narrows the shared call log to one view, in the order the calls were made. The added dot ends
// the view's name, so "Audio" becomes "Audio." and stays apart from the tree's entries, which
// start with "Tree.".
QStringList viewCalls(const QString &key)
{
    return calls({key + QLatin1Char('.')});
}

} // namespace

// Each test builds a window around fake views and a fake tree, emits the signal a real one would
// raise, and then compares the text log the fakes wrote, together with the panels, menu items and
// messages. The order of log entries is part of what many tests check, so moving a call inside a
// handler can break them even when its outcome stays the same. Slots ending in _data supply the
// rows for the test of the same name.
class TestMainWindowEvents : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again before every data row. The log is
    // shared by the whole program, so without clearing it the entries of one row would turn up in
    // the exact comparisons of the next.
    void init() { callLog().clear(); }

    void nodeSelection_data();
    void nodeSelection();
    void statusBarEndsWithTheCountsOfTheNewList();
    void placeholdersAreAskedBeforeTheFilter();
    void refusedCriteriaLoadTheNarrowedCategory_data();
    void refusedCriteriaLoadTheNarrowedCategory();
    void narrowedStatementWithSyntaxErrorShowsTheMessageAndSelectsTheRoot();
    void secondRefusalAfterTheFallbackIsOnlyLogged();
    void archiveColumnMissingSelectsTheArchiveRoot();
    void duplicatesList_data();
    void duplicatesList();
    void treeClickDuringASelectionWaitsForIt();
    void pageChangeDuringAPageChangeWaitsForIt();
    void filterEditorFromTheTree();

    void entryCounts_data();
    void entryCounts();
    void reconnectRunsAfterTheViewsCallHasReturned();
    void reconnectRequestsWhileOneIsPendingJoinIt();
    void jumpToACover_data();
    void jumpToACover();
    void newCoverForAnEntry();
    void newCoverWithTheCoverModuleOff();
    void entriesOfACover_data();
    void entriesOfACover();
    void archiveDVDIntoTheVideoCategory();
    void sharedLookupList_data();
    void sharedLookupList();
    void otherEntryAffected_data();
    void otherEntryAffected();
    void myDVDCommands_data();
    void myDVDCommands();
    void busyStateOfAView();
    void backToTheWholeCategory_data();
    void backToTheWholeCategory();
    void oneLineHandlers();
    void dailyServiceContactFailureIsLogged();
};

// ---------------------------------------------------------------- tree

void TestMainWindowEvents::nodeSelection_data()
{
    // The category indexes are 0 archive, 1 cover, 2 video and 3 audio. Action 0 applies criteria
    // to the list already loaded, 1 loads a root statement and 2 is a special node. The expected
    // column leaves out the closing recount, which the test removes first, and an empty initFlags
    // means that no flags are compared.
    QTest::addColumn<int>("kategorie");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("initFlags");
    const QString st = QStringLiteral("SELECT x");
    // Criteria alone cause no Init: the loaded list stays, the filter is set on it and the grid
    // sort is then restored. The root rows below replace the list through Init and reset the
    // filter to an empty one.
    QTest::newRow("audio criteria on the loaded list")
        << 3 << 0
        << QStringList{"Audio.GridData 0", "Audio.setFilter Jahr = 1999", "Audio.RestoreGridSort"}
        << "";
    QTest::newRow("audio root statement")
        << 3 << 1
        << QStringList{"Audio.SaveGridColWidth", "Audio.Init SELECT x",
                       "Audio.EnableFileDeleting 0", "Audio.GridData 1", "Audio.setFilter "}
        << "100";
    // The cover view differs from audio and the archive: its column widths are not saved first,
    // the grid is read with 0 instead of 1, and the sort is restored at the end.
    QTest::newRow("cover root statement")
        << 1 << 1
        << QStringList{"Cover.Init SELECT x", "Cover.GridData 0", "Cover.setFilter ",
                       "Cover.RestoreGridSort"}
        << "100";
    // An empty expected list still means one log entry, because the end step recounts the list
    // even when the node itself does nothing.
    QTest::newRow("cover special node does nothing") << 1 << 2 << QStringList{} << "";
    QTest::newRow("archive root statement")
        << 0 << 1
        << QStringList{"DVDArchiv.SaveGridColWidth", "DVDArchiv.Init SELECT x",
                       "DVDArchiv.GridData 1", "DVDArchiv.setFilter "}
        << "110";
    // The calls are the same as for the archive root, so the log cannot tell the two apart. Only
    // the third Init flag differs, 110 against 111, which is why the flags are compared
    // separately.
    QTest::newRow("My DVDs") << 0 << 2
                             << QStringList{"DVDArchiv.SaveGridColWidth", "DVDArchiv.Init SELECT x",
                                            "DVDArchiv.GridData 1", "DVDArchiv.setFilter "}
                             << "111";
}

void TestMainWindowEvents::nodeSelection()
{
    QFETCH(int, kategorie);
    QFETCH(int, action);
    QFETCH(QStringList, expected);
    QFETCH(QString, initFlags);
    Window win(kategorie);
    const QString key = Kategorie::keyOfIndex(kategorie);

    // The statement is passed for action 0 as well, although that step must not load it: the
    // expected calls for the criteria row contain no Init.
    win.select(qint16(kategorie), action, QStringLiteral("SELECT x"),
               action == 0 ? QStringLiteral("Jahr = 1999") : QString(),
               key + QStringLiteral(".User.F"));

    // The step's own calls; the end step then recounts the list shown.
    QStringList steps = viewCalls(key);
    // takeLast() needs a list that is not empty and also shortens it, so this check has to come
    // before the comparison of the remaining steps. For the audio root row it takes off the second
    // "Audio.GridData 1" and leaves five entries to compare.
    QCOMPARE(steps.takeLast(),
             key + (kategorie == Kategorie::Cover ? QStringLiteral(".GridData 0")
                                                  : QStringLiteral(".GridData 1")));
    QCOMPARE(steps, expected);
    if (!initFlags.isEmpty())
        QCOMPARE(win.view(kategorie)->lastInitFlags, initFlags);
    // Every selection waits half a second and leaves the hourglass off.
    QVERIFY(static_cast<CountingEventPump &>(Services::events()).waitedMs >= 500);
    // Qt keeps override cursors on a stack and returns null only when the stack is empty, so one
    // missing restore on any path through the handler would fail here.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestMainWindowEvents::statusBarEndsWithTheCountsOfTheNewList()
{
    // Checks that the panels are filled from the last read of the list and not from the one made
    // while the filter was being applied.
    Window win;
    View *audio = win.view(Kategorie::Audio);
    audio->all = 40;
    audio->current = 40;
    // The list after the filter: its count comes with the last read.
    audio->onInit = nullptr;
    // The lambda ignores the signal's arguments and changes the count stored in the view. A report
    // made with 40 thus sets up 7 for the next one, and the panel can end at 7 only if the list is
    // read again after the first report. The total stays at 40 throughout.
    QObject::connect(audio, &CategoryView::CurrentEntryCount, audio,
                     [audio](qint32 &, qint32 &) { audio->current = 7; });

    win.select(3, 0, QString(), QStringLiteral("Jahr = 1999"), QStringLiteral("Audio.User.F"));

    QCOMPARE(win.panel("GesamtEinträge"), QStringLiteral("Gesamteinträge: 40"));
    QCOMPARE(win.panel("AktuelleEinträge"), QStringLiteral("Sichtbare Einträge: 7"));
    // The end step reads the list once more, keeping the selected row.
    QCOMPARE(viewCalls(QStringLiteral("Audio")).last(), QStringLiteral("Audio.GridData 1"));
}

void TestMainWindowEvents::placeholdersAreAskedBeforeTheFilter()
{
    Window win;
    QStringList asked;
    // The replacer edits the criteria in place and returns whether the values were obtained. Here
    // "Interpret = $Vergleichswert" turns into "Interpret = 'Nena'". Recording the text before the
    // change proves that the question comes once and with the untouched criteria.
    MainDialogs::setPlaceholderReplacer([&asked](QString &criteria) {
        asked << criteria;
        criteria.replace(QStringLiteral("$Vergleichswert"), QStringLiteral("'Nena'"));
        return true;
    });

    win.select(3, 0, QString(), QStringLiteral("Interpret = $Vergleichswert"),
               QStringLiteral("Audio.User.Frage"));

    QCOMPARE(asked, QStringList{QStringLiteral("Interpret = $Vergleichswert")});
    QVERIFY(callLog().contains(QStringLiteral("Audio.setFilter Interpret = 'Nena'")));

    // Values that could not be asked for leave the view as it is instead
    // of showing every row.
    MainDialogs::setPlaceholderReplacer([](QString &criteria) {
        // Both signs of failure are given, the emptied text and the false result. A handler that
        // went by the text alone would pass an empty filter to the view, so the return value has
        // to decide.
        criteria.clear();
        return false;
    });
    // The first selection logged a setFilter call, which would fail the loop below if it were
    // still there.
    callLog().clear();
    win.select(3, 0, QString(), QStringLiteral("$Vergleichswert = 1"),
               QStringLiteral("Audio.User.Frage"));
    for (const QString &call : callLog())
        QVERIFY2(!call.startsWith(QLatin1String("Audio.setFilter")), qPrintable(call));
}

void TestMainWindowEvents::refusedCriteriaLoadTheNarrowedCategory_data()
{
    // The refusal column is the error the record set raises for the criteria. The load column is
    // the statement that must follow, with its bound value after the bar, and dqe is the tree call
    // that marks the switch to query mode.
    QTest::addColumn<int>("kategorie");
    QTest::addColumn<qint32>("refusal");
    QTest::addColumn<QString>("rootStatement");
    QTest::addColumn<bool>("myDVDArea");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("dqe");
    QTest::addColumn<QString>("initFlags");
    // The translation can be followed here: Interpret Like 'Ne*' becomes ([Interpret] LIKE ?) with
    // "Ne%" as the bound value, so the wildcard changes from * to % and the value never stands in
    // the SQL text. The condition is placed in front of ORDER BY.
    QTest::newRow("audio, wrong type")
        << 3 << GridRecordSet::InvalidArguments << "SELECT ID FROM AudioMain ORDER BY ID" << false
        << "Audio.InitWithValues SELECT ID FROM AudioMain WHERE ([Interpret] LIKE ?) ORDER BY ID | "
           "Ne%"
        << "Tree.AudioDQE 1"
        << "100";
    // With no ORDER BY to stand in front of, the condition goes at the end of the statement. The
    // other refusal code leads to the same fallback as the wrong type does.
    QTest::newRow("cover, unknown field, statement without ORDER BY")
        << 1 << GridRecordSet::ItemNotFound << "SELECT * FROM CoverMain" << false
        << "Cover.InitWithValues SELECT * FROM CoverMain WHERE ([Interpret] LIKE ?) | Ne%"
        << "Tree.CoverDQE 1"
        << "100";
    // The narrowed load has to start from the statement of the My DVDs node, not from that of the
    // whole archive, and has to keep the third flag set. Otherwise the user would leave the area
    // just by choosing a filter.
    QTest::newRow("My DVDs stay in their area")
        << 0 << GridRecordSet::InvalidArguments << "SELECT ID FROM MyDVDs ORDER BY Titel" << true
        << "DVDArchiv.InitWithValues SELECT ID FROM MyDVDs WHERE ([Interpret] LIKE ?) ORDER BY "
           "Titel | Ne%"
        << "Tree.DVDArchivDQE 1"
        << "111";
}

void TestMainWindowEvents::refusedCriteriaLoadTheNarrowedCategory()
{
    QFETCH(int, kategorie);
    QFETCH(qint32, refusal);
    QFETCH(QString, rootStatement);
    QFETCH(bool, myDVDArea);
    QFETCH(QString, load);
    QFETCH(QString, dqe);
    QFETCH(QString, initFlags);
    Window win(kategorie);
    const QString key = Kategorie::keyOfIndex(kategorie);
    const QString criteria = QStringLiteral("Interpret Like 'Ne*'");
    View *v = win.view(kategorie);
    // The refusal is tied to this exact criteria text. The later filter "ID <> NULL" is a
    // different text and is therefore accepted, which lets the fallback run to its end.
    v->recordSet.refused.insert(criteria, refusal);
    v->mblnIsMyDVDArea = myDVDArea;
    // The statement is stored only under the key the handler is meant to ask for, so a lookup
    // under the wrong node would produce a different load and fail the comparison.
    win.tree()->statements.insert(myDVDArea ? QStringLiteral("DVDArchiv.MyDVDs") : key,
                                  rootStatement);

    win.select(qint16(kategorie), 0, QString(), criteria, key + QStringLiteral(".User.Meine"));

    QVERIFY2(callLog().contains(load), qPrintable(callLog().join(QLatin1Char('\n'))));
    QCOMPARE(v->lastInitFlags, initFlags);
    QVERIFY(callLog().contains(dqe));
    // The narrowed list shows every row it loaded.
    QVERIFY(callLog().contains(key + QStringLiteral(".setFilter ID <> NULL")));
    // The switch to query mode is meant to go unnoticed: once it succeeds, no text remains in the
    // status panel and no message box has been shown.
    QVERIFY(win.panel("Status").isEmpty());
    QVERIFY(static_cast<RecordingMessageService &>(Services::messages()).shown.isEmpty());
}

void TestMainWindowEvents::narrowedStatementWithSyntaxErrorShowsTheMessageAndSelectsTheRoot()
{
    // Covers the case where the fallback fails as well. The record set refuses the criteria, the
    // narrowed statement is tried, the database reports a syntax error, and the user gets one
    // message and the root node.
    Window win;
    View *audio = win.view(Kategorie::Audio);
    // Criteria the translator cannot take: the statement fails; nothing is
    // dropped silently.
    const QString criteria = QStringLiteral("Jahr = 1; DELETE FROM tblAudioMain");
    audio->recordSet.refused.insert(criteria, GridRecordSet::InvalidArguments);
    // The fake fails only on statements that contain this text, so the narrowed load breaks while
    // the plain root statement would still go through. That makes a silent retry without the
    // criteria visible as a second load.
    audio->initFailsOn = QStringLiteral("WHERE");
    audio->initError = DbError::SyntaxError;

    win.select(3, 0, QString(), criteria, QStringLiteral("Audio.User.Kaputt"));

    QCOMPARE(win.world.shownTexts(),
             QStringList{QStringLiteral("Ein Teil Ihres Filters ist logisch nicht korrekt.\n"
                                        "Überprüfen Sie z.B. die Klammersetzung.")});
    QCOMPARE(win.world.messages->shown.first().icon, MessageService::Icon::Critical);
    QVERIFY(callLog().contains(QStringLiteral("Tree.SelectTreeNode 3 Audio")));
    // The statement was tried with the criteria in it, not without them.
    const QStringList loads = calls({QStringLiteral("Audio.Init")});
    // Exactly one load proves that no second attempt was made. The marker inside the parentheses
    // shows that criteria which cannot be translated are replaced by something the database
    // rejects, rather than left out, which would show the whole category as if it were the
    // filtered list.
    QCOMPARE(loads.size(), 1);
    QVERIFY(loads.first().contains(QStringLiteral("WHERE (") + FilterTranslator::InvalidSql));
}

void TestMainWindowEvents::secondRefusalAfterTheFallbackIsOnlyLogged()
{
    // The narrowed load fails with the same code that triggers the fallback. Reacting to it again
    // would repeat the fallback without end, so the second refusal must stop the step: one
    // InitWithValues, no message, no jump to the root, just a log entry.
    Window win;
    View *audio = win.view(Kategorie::Audio);
    const QString criteria = QStringLiteral("Unbekannt = 3");
    audio->recordSet.refused.insert(criteria, GridRecordSet::ItemNotFound);
    audio->initFailsOn = QStringLiteral("WHERE");
    audio->initError = GridRecordSet::ItemNotFound;

    win.select(3, 0, QString(), criteria, QStringLiteral("Audio.User.F"));

    QCOMPARE(calls({QStringLiteral("Audio.InitWithValues")}).size(), 1);
    QVERIFY(win.world.messages->shown.isEmpty());
    QVERIFY(!callLog().contains(QStringLiteral("Tree.SelectTreeNode 3 Audio")));
    QFile log(win.world.dataFolder() + QStringLiteral("/Log/LogFile.xml"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("(Modul frmTavlin - Sub ctl_TreeView_FilterSelected)"));
}

void TestMainWindowEvents::archiveColumnMissingSelectsTheArchiveRoot()
{
    // In the archive, a missing parameter in the narrowed statement leads to the root node without
    // a message, whereas the syntax error in the audio test above shows one before it selects the
    // root.
    Window win(Kategorie::DVDArchiv);
    View *archive = win.view(Kategorie::DVDArchiv);
    const QString criteria = QStringLiteral("Interpret = 'Nena'");
    archive->recordSet.refused.insert(criteria, GridRecordSet::ItemNotFound);
    archive->initFailsOn = QStringLiteral("WHERE");
    archive->initError = DbError::MissingParameter;

    win.select(0, 0, QString(), criteria, QStringLiteral("DVDArchiv.Global.F"));

    QVERIFY(win.world.messages->shown.isEmpty());
    QVERIFY(callLog().contains(QStringLiteral("Tree.SelectTreeNode 0 DVDArchiv")));
}

void TestMainWindowEvents::duplicatesList_data()
{
    // The refreshed column is the window's flag that a search has just been made. Only when it is
    // false does the question appear, and only the answer Yes starts a search before the list is
    // shown.
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("searched");
    QTest::newRow("right after a search: no question") << true << false << 0 << false;
    QTest::newRow("later, No shows the list") << false << false << 1 << false;
    QTest::newRow("later, Yes searches first") << false << true << 1 << true;
}

void TestMainWindowEvents::duplicatesList()
{
    QFETCH(bool, refreshed);
    QFETCH(bool, yes);
    QFETCH(int, questions);
    QFETCH(bool, searched);
    Window win(Kategorie::Video);
    int searches = 0;
    // The replacement dialog only counts its calls, so the test can tell whether a search ran
    // without searching anything.
    MainDialogs::setFindDubletten(
        [&searches](QWidget *, const MainDialogs::DublettenSetup &) { ++searches; });
    win.setUp();
    win.tree()->raiseOnSelect = true;
    win.w->mblnDublettenRefreshed = refreshed;
    // An answer is queued even for the row that expects no question. There it stays unused, and
    // the count of shown messages is what proves that nobody was asked.
    win.world.messages->queueAnswer(yes ? MessageService::Answer::Yes : MessageService::Answer::No);

    win.select(2, 2, QStringLiteral("SELECT Video.Dubletten"), QString(),
               QStringLiteral("Video.Dubletten"));

    QCOMPARE(win.world.messages->shown.size(), questions);
    if (questions) {
        const QString text = win.world.shownTexts().first();
        QVERIFY(text.startsWith(QStringLiteral(
            "Der Dubletten-Filter zeigt alle mehrfach vorhandenen Datensätze an.\n\nHierbei")));
        QVERIFY(text.endsWith(QStringLiteral("ohne Aktualisierung anzuzeigen.")));
        // Three blank lines separate four paragraphs. Together with the sentence check below, this
        // catches a paragraph lost or cut short when the text is put together from its pieces.
        QCOMPARE(text.count(QStringLiteral("\n\n")), 3);
        // Each line is a whole sentence (the menu's name inside one).
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(line.endsWith(QLatin1Char('.')) && line.size() > 1, qPrintable(line));
        QVERIFY(text.contains(QStringLiteral("über das Menü \"Daten - Datenbank aufräumen - "
                                             "Doppelte Einträge/ Daten finden\" starten.")));
    }
    QCOMPARE(searches, searched ? 1 : 0);
    // The list is shown once, from the duplicates statement, whatever the
    // path; the flag is spent.
    QCOMPARE(calls({QStringLiteral("Video.Init SELECT Video.Dubletten")}).size(), 1);
    // The duplicates statement already yields the wanted rows, so the filter lets all of them
    // through. File deleting is switched on for this list, while the audio root in nodeSelection()
    // expects it off.
    QVERIFY(callLog().contains(QStringLiteral("Video.setFilter ID <> NULL")));
    QVERIFY(callLog().contains(QStringLiteral("Video.EnableFileDeleting 1")));
    // The flag covers one display only. If it stayed set, a much later visit to the node would
    // show an outdated list without asking.
    QVERIFY(!win.w->mblnDublettenRefreshed);
}

void TestMainWindowEvents::treeClickDuringASelectionWaitsForIt()
{
    // Guards against re-entry. A selection lets events run while it waits, so a second one can
    // arrive in the middle of the first; it has to be kept and carried out afterwards, neither
    // nested nor lost.
    Window win;
    auto *pump = new ScriptedPump;
    Services::setEvents(pump);
    // A further click arrives while the first selection lets events run.
    pump->work << [&win] {
        win.select(3, 0, QString(), QStringLiteral("Jahr = 2000"), QStringLiteral("Audio.User.B"));
    };

    win.select(3, 0, QString(), QStringLiteral("Jahr = 1999"), QStringLiteral("Audio.User.A"));
    // Compared as soon as select() returns: the second click has already been raised by the pump,
    // yet only the filter for 1999 has been set.
    QCOMPARE(calls({QStringLiteral("Audio.setFilter")}),
             QStringList{QStringLiteral("Audio.setFilter Jahr = 1999")});

    // QTRY_COMPARE keeps the event loop running until the values match or its time is up, which
    // gives the postponed selection its chance to run. The extra parentheses are needed because
    // the preprocessor would otherwise split the list at its commas.
    QTRY_COMPARE(calls({QStringLiteral("Audio.setFilter")}),
                 (QStringList{QStringLiteral("Audio.setFilter Jahr = 1999"),
                              QStringLiteral("Audio.setFilter Jahr = 2000")}));
}

void TestMainWindowEvents::pageChangeDuringAPageChangeWaitsForIt()
{
    // The same re-entry rule for page changes. If the second change ran inside the first, the
    // cover being left could be saved after the audio page was already shown, or not at all.
    Window win(Kategorie::Cover);
    auto *pump = new ScriptedPump;
    Services::setEvents(pump);
    frmTavlin &w = *win.w;
    // Leaving the cover page for video; while that page change lets events
    // run, the user clicks the audio tab.
    pump->work << [&w] { w.tabKategorie->setCurrentIndex(w.CalcCurrentKTabPos(1) - 1); };

    // The tabs are not in the order of the category indexes. CalcCurrentKTabPos() takes 1 for
    // audio and 2 for video here and counts from one, hence the subtraction for the tab widget.
    w.tabKategorie->setCurrentIndex(w.CalcCurrentKTabPos(2) - 1);

    // The first change ends (saving the cover it left) before the second
    // starts.
    QCOMPARE(
        calls({QStringLiteral("Tree.ShowTreeView"), QStringLiteral("Cover.SaveCurrentData"),
               QStringLiteral("Video.CheckSchreibschutz"),
               QStringLiteral("Audio.CheckSchreibschutz")}),
        (QStringList{QStringLiteral("Tree.ShowTreeView 2"),
                     QStringLiteral("Video.CheckSchreibschutz 1"),
                     QStringLiteral("Cover.SaveCurrentData"), QStringLiteral("Tree.ShowTreeView 3"),
                     QStringLiteral("Audio.CheckSchreibschutz 1")}));
    // tabTavlin is indexed by category, so it compares directly with Kategorie::Audio, unlike
    // tabKategorie above.
    QCOMPARE(w.tabTavlin->currentIndex(), int(Kategorie::Audio));
}

void TestMainWindowEvents::filterEditorFromTheTree()
{
    // Editing and creating a filter both end in the view's Search and differ in what they pass.
    // Editing hands over the node, its XML and 0; creating hands over the folder, an empty XML
    // text and 1.
    Window win(Kategorie::Cover);
    qint16 k = 1;
    QString node = QStringLiteral("Cover.Global.Alt");
    QString xml = QStringLiteral("<XMLNodeFilter/>");
    emit win.tree()->FilterEdit(k, node, xml);
    QString folder = QStringLiteral("Cover.User");
    emit win.tree()->FilterCreate(k, folder);
    emit win.tree()->UpdateDVDArchivAutoFilter();

    QCOMPARE(calls({QStringLiteral("Cover.Search"),
                    QStringLiteral("DVDArchiv.UpdateDVDArchivAutoFilters")}),
             (QStringList{QStringLiteral("Cover.Search Cover.Global.Alt|<XMLNodeFilter/>|0"),
                          QStringLiteral("Cover.Search Cover.User||1"),
                          QStringLiteral("DVDArchiv.UpdateDVDArchivAutoFilters")}));
}

// ---------------------------------------------------------------- views

void TestMainWindowEvents::entryCounts_data()
{
    // The saveBefore column is chosen so that a change shows: it is true where the event must
    // switch saving off and false where it must switch it on. In the two rows that leave the
    // commands alone it is true and has to stay true.
    QTest::addColumn<int>("kategorie");
    QTest::addColumn<int>("manages");
    QTest::addColumn<qint32>("visible");
    QTest::addColumn<bool>("saveBefore");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("cancel");
    // Any count other than zero enables the commands, a negative one included, so a test for
    // greater than zero would break this row.
    QTest::newRow("video, negative count enables") << 2 << 0 << -1 << false << true << true;
    QTest::newRow("cover keeps cancelling off") << 1 << 0 << 5 << false << true << false;
    QTest::newRow("archive, none visible") << 0 << 1 << 0 << true << false << false;
    // Four visible rows would normally allow saving, but with mode 0 the archive does not keep the
    // user's own DVDs, so saving is switched off whatever the count.
    QTest::newRow("archive with own DVDs in video") << 0 << 0 << 4 << true << false << false;
    QTest::newRow("archive keeping own DVDs leaves them") << 0 << 1 << 4 << true << true << false;
    QTest::newRow("archive in mode 2 leaves them") << 0 << 2 << 4 << true << true << false;
}

void TestMainWindowEvents::entryCounts()
{
    QFETCH(int, kategorie);
    QFETCH(int, manages);
    QFETCH(qint32, visible);
    QFETCH(bool, saveBefore);
    QFETCH(bool, save);
    QFETCH(bool, cancel);
    Window win(kategorie);
    g_objUser->setDVDArchivManagesDVDModule(quint8(manages));
    QAction *saveItem = win.w->menuItem(QStringLiteral("mnuEditSaveChanges"));
    QAction *cancelItem = win.w->menuItem(QStringLiteral("mnuEditCancelChanges"));
    QAction *saveButton = win.w->toolbarButton(win.w->tlbMain, QStringLiteral("Save"));
    saveItem->setEnabled(saveBefore);
    saveButton->setEnabled(saveBefore);
    // Cancelling starts disabled, so the video row can end enabled only through the event itself.
    cancelItem->setEnabled(false);
    View *v = win.view(kategorie);
    v->all = 1234;
    v->current = visible;

    v->GetMyEntryCounts();

    QCOMPARE(win.panel("GesamtEinträge"), QStringLiteral("Gesamteinträge: 1234"));
    // The count is shown as it arrives, without being adjusted: the first row expects the panel to
    // read "Sichtbare Einträge: -1".
    QCOMPARE(win.panel("AktuelleEinträge"),
             QStringLiteral("Sichtbare Einträge: ") + QString::number(visible));
    QCOMPARE(saveItem->isEnabled(), save);
    QCOMPARE(saveButton->isEnabled(), save);
    QCOMPARE(cancelItem->isEnabled(), cancel);
}

void TestMainWindowEvents::reconnectRunsAfterTheViewsCallHasReturned()
{
    // The reconnect has two parts. The signal is raised from inside a view's own call, so shutting
    // the views down at once would pull the ground from under the code still running there. The
    // handler therefore only reports and sets the abort flag, and leaves the rest to the event
    // loop.
    Window win;
    View *audio = win.view(Kategorie::Audio);

    emit audio->RestartDBConnection();
    // Inside the view's call: the message and the abort flag, nothing more.
    QCOMPARE(calls({QStringLiteral("Audio."), QStringLiteral("Video."), QStringLiteral("Cover."),
                    QStringLiteral("DVDArchiv."), QStringLiteral("DisconnectDB"),
                    QStringLiteral("DBConnect")}),
             QStringList{QStringLiteral("Audio.ESCAbort 1")});
    QCOMPARE(win.world.shownTexts(),
             QStringList{QStringLiteral("Die Datenbankverbindung ist unterbrochen worden.\n"
                                        "Die Verbindung wird nun neu gestartet.\n\n"
                                        "Sollte es dennoch Probleme geben, so starten Sie Tavlin "
                                        "bitte erneut!")});
    QCOMPARE(win.world.messages->shown.first().icon, MessageService::Icon::Critical);
    QVERIFY(win.w->reconnectPending());

    // Runs the event loop until the postponed part has finished; the sequence below is complete
    // only after that.
    QTRY_VERIFY(!win.w->reconnectPending());
    const QStringList sequence =
        calls({QStringLiteral("Audio.Terminate"), QStringLiteral("Video.Terminate"),
               QStringLiteral("Cover.Terminate"), QStringLiteral("DVDArchiv.Terminate"),
               QStringLiteral("DisconnectDB"), QStringLiteral("DBConnect"),
               QStringLiteral("Tree.Init"), QStringLiteral("Audio.Init")});
    // The order matters: all four views let go of their data before the connection is closed, and
    // the tree is rebuilt on the new connection before the view loads its list.
    QCOMPARE(sequence,
             (QStringList{QStringLiteral("Audio.Terminate 1"), QStringLiteral("Video.Terminate 1"),
                          QStringLiteral("Cover.Terminate 1"),
                          QStringLiteral("DVDArchiv.Terminate 1"), QStringLiteral("DisconnectDB"),
                          QStringLiteral("DBConnect |"), QStringLiteral("Tree.Init"),
                          QStringLiteral("Audio.Init SELECT * FROM Audio ORDER BY Titel")}));
    QCOMPARE(win.world.events->waitedMs >= 1000, true);
    QVERIFY(win.w->isEnabled());
}

void TestMainWindowEvents::reconnectRequestsWhileOneIsPendingJoinIt()
{
    // Three requests meet one reconnect: two before it starts and one raised while it is running.
    // They must share a single message and a single new connection, since each one starting its
    // own would close the connection the other had just opened.
    Window win(Kategorie::Cover);
    View *cover = win.view(Kategorie::Cover);
    // The re-initialisation itself loses the connection again.
    int inits = 0;
    // Only the first Init raises the signal again. Without the counter, a handler that did start
    // over would go round forever and the test would hang instead of failing.
    cover->onInit = [cover, &inits] {
        if (++inits == 1)
            emit cover->RestartDBConnection();
    };

    emit cover->RestartDBConnection();
    emit win.view(Kategorie::DVDArchiv)->RestartDBConnection();
    QTRY_VERIFY(!win.w->reconnectPending());
    // One more pass through the event loop gives a wrongly queued second reconnect the chance to
    // run before the calls are counted.
    QTest::qWait(0);

    QCOMPARE(win.world.messages->shown.size(), 1);
    QCOMPARE(win.world.messages->shown.first().text.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Die Datenbankverbindung ist unterbrochen worden."));
    QCOMPARE(calls({QStringLiteral("DBConnect")}).size(), 1);
    // The cover and archive views have no abort flag.
    QVERIFY(
        calls({QStringLiteral("Cover.ESCAbort"), QStringLiteral("DVDArchiv.ESCAbort")}).isEmpty());
}

void TestMainWindowEvents::jumpToACover_data()
{
    // The ID is looked up in the cover view's rows, where just 77 is entered, at row 5. For 404
    // nothing is found and row 0 is selected, so the jump still ends on a valid place.
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("row");
    QTest::newRow("known cover") << "77" << 5;
    QTest::newRow("unknown cover selects the first row") << "404" << 0;
}

void TestMainWindowEvents::jumpToACover()
{
    QFETCH(QString, id);
    QFETCH(int, row);
    Window win(Kategorie::Video);
    win.view(Kategorie::Cover)->rows.insert(QStringLiteral("77"), 5);

    QString coverID = id;
    emit win.view(Kategorie::Video)->Navigate2Cover(coverID);

    QCOMPARE(win.w->tabTavlin->currentIndex(), int(Kategorie::Cover));
    // The marker that requested the tree selection must be used up by this jump. The last part of
    // the test shows the effect: a later visit to the page does not select the root again.
    QVERIFY(win.w->tabTavlinTag.isEmpty());
    QCOMPARE(calls({QStringLiteral("Tree.SelectTreeNode"), QStringLiteral("Cover.GetRowFromID"),
                    QStringLiteral("Cover.SelSpezificRow")}),
             (QStringList{QStringLiteral("Tree.SelectTreeNode 1 Cover"),
                          QStringLiteral("Cover.GetRowFromID ") + id,
                          QStringLiteral("Cover.SelSpezificRow %1").arg(row)}));

    // A plain click on the cover page later keeps the tree as it is.
    win.w->tabKategorie->setCurrentIndex(0);
    // The test moves to another tab first because a tab widget reports no change when it is set to
    // its current index. Clearing the log here limits the check to the return.
    callLog().clear();
    win.w->tabKategorie->setCurrentIndex(2);
    QVERIFY(calls({QStringLiteral("Tree.SelectTreeNode")}).isEmpty());
}

void TestMainWindowEvents::newCoverForAnEntry()
{
    Window win(Kategorie::Audio);
    View *cover = win.view(Kategorie::Cover);
    // The ID the fake cover view hands out for the next new entry; it has to travel back through
    // the signal to the audio view.
    cover->newCoverID = QStringLiteral("901");

    QString kategorie = QStringLiteral("CD");
    QString typ = QStringLiteral("Front");
    QString id;
    QString name = QStringLiteral("Nena - 99");
    bool successful = false;
    // The last three arguments carry results back: the ID goes from empty to 901, the name gains "
    // (neu)" and successful turns true. The log entry still has the name without the addition, so
    // the addition was made during or after the creation and was not passed into it.
    emit win.view(Kategorie::Audio)->CreateCover(kategorie, typ, id, name, successful);

    QVERIFY(successful);
    QCOMPARE(id, QStringLiteral("901"));
    QCOMPARE(name, QStringLiteral("Nena - 99 (neu)"));
    QVERIFY(callLog().contains(QStringLiteral("Cover.CreateNew 0 -1|-1||CD|Front|Nena - 99")));
    QCOMPARE(win.w->tabTavlin->currentIndex(), int(Kategorie::Cover));
    // Without the navigation marker the cover tree is left alone.
    QVERIFY(calls({QStringLiteral("Tree.SelectTreeNode")}).isEmpty());
}

void TestMainWindowEvents::newCoverWithTheCoverModuleOff()
{
    // The world is put together by hand here because the cover module has to be switched off
    // between makeUser() and Form_Load(), so that the window starts without it.
    AppWorld world;
    install();
    makeUser();
    g_objUser->setCoverModuleIsActive(false);
    frmTavlin w;
    w.Form_Load();
    callLog().clear();

    QString kategorie, typ, id, name = QStringLiteral("X");
    // Starts as true so that the false expected below can only have been written by the handler.
    bool successful = true;
    emit viewOf(w, Kategorie::Video)->CreateCover(kategorie, typ, id, name, successful);

    QVERIFY(!successful);
    QVERIFY(calls({QStringLiteral("Cover.CreateNew")}).isEmpty());
    QFile log(world.dataFolder() + QStringLiteral("/Log/LogFile.xml"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("(Modul frmTavlin - Sub ctlVideo_CreateCover)"));
}

void TestMainWindowEvents::entriesOfACover_data()
{
    // The tree column lists the expected calls in order. It is empty in the two refused cases,
    // where the tree must not be touched at all.
    QTest::addColumn<QString>("kategorie");
    QTest::addColumn<bool>("videoOn");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("tree");
    // The IDs "4,9" become the condition ID IN (4,9) on the category's User node. The node gets
    // its statement before it is selected, as selecting it first would show its previous content.
    QTest::newRow("video entries")
        << "Video" << true << ""
        << QStringList{"Tree.SetTreeNodeStatement 2 Video.User|ID IN (4,9)|0",
                       "Tree.SelectTreeNode 2 Video.User"};
    QTest::newRow("archive: My DVDs first")
        << "DVDArchiv" << true << ""
        << QStringList{"Tree.SelectTreeNode 0 DVDArchiv.MyDVDs",
                       "Tree.SetTreeNodeStatement 0 DVDArchiv.User|ID IN (4,9)|0",
                       "Tree.SelectTreeNode 0 DVDArchiv.User"};
    QTest::newRow("video switched off")
        << "Video" << false
        << "Die Navigation zu den Datensätzen im Video-Modul ist nicht möglich, da dieses Modul "
           "aktuell deaktiviert ist!\n\nSie können das Modul in den Einstellungen auf der "
           "Registerkarte Video aktivieren."
        << QStringList{};
    // A category that cannot be jumped to gets the same text as one switched off, with its name
    // filled in at both places.
    QTest::newRow("unknown category")
        << "Cover" << true
        << "Die Navigation zu den Datensätzen im Cover-Modul ist nicht möglich, da dieses Modul "
           "aktuell deaktiviert ist!\n\nSie können das Modul in den Einstellungen auf der "
           "Registerkarte Cover aktivieren."
        << QStringList{};
}

void TestMainWindowEvents::entriesOfACover()
{
    QFETCH(QString, kategorie);
    QFETCH(bool, videoOn);
    QFETCH(QString, message);
    QFETCH(QStringList, tree);
    Window win(Kategorie::Cover);
    g_objUser->setVideoModuleIsActive(videoOn);

    QString k = kategorie;
    QString ids = QStringLiteral("4,9");
    emit win.view(Kategorie::Cover)->Navigate2Records(k, ids);

    QCOMPARE(
        calls({QStringLiteral("Tree.SelectTreeNode"), QStringLiteral("Tree.SetTreeNodeStatement")}),
        tree);
    // An empty message stands for success, in which case the page of the target category is shown.
    // After a refusal the user stays on the cover page.
    if (message.isEmpty()) {
        QVERIFY(win.world.messages->shown.isEmpty());
        QCOMPARE(win.w->tabTavlin->currentIndex(), Kategorie::indexOfKey(kategorie));
    } else {
        QCOMPARE(win.world.shownTexts(), QStringList{message});
        QCOMPARE(win.world.messages->shown.first().icon, MessageService::Icon::Information);
        QCOMPARE(win.w->tabTavlin->currentIndex(), int(Kategorie::Cover));
    }
}

void TestMainWindowEvents::archiveDVDIntoTheVideoCategory()
{
    // The values arrive as ID, title and status but are handed on with the status first: 4711,
    // "Metropolis" and 3 give 3|4711|Metropolis in the log. The page has to change to video as
    // well.
    Window win(Kategorie::DVDArchiv);
    qint32 id = 4711;
    QString title = QStringLiteral("Metropolis");
    qint16 status = 3;
    emit win.view(Kategorie::DVDArchiv)->AddDVD2VideoModule(id, title, status);

    QCOMPARE(win.w->tabTavlin->currentIndex(), int(Kategorie::Video));
    QVERIFY(callLog().contains(QStringLiteral("Video.CreateNew 2 3|4711|Metropolis|||")));
}

void TestMainWindowEvents::sharedLookupList_data()
{
    // The view that raised the signal is left out, and the others are told in the order audio,
    // video, archive. The cover view is part of the log query, so a call to it would show up,
    // though none is expected.
    QTest::addColumn<int>("raisedBy");
    QTest::addColumn<bool>("firstFails");
    QTest::addColumn<QStringList>("called");
    QTest::newRow("audio") << 3 << false
                           << QStringList{"Video.Bidirection Jahr", "DVDArchiv.Bidirection Jahr"};
    QTest::newRow("video") << 2 << false
                           << QStringList{"Audio.Bidirection Jahr", "DVDArchiv.Bidirection Jahr"};
    QTest::newRow("archive") << 0 << false
                             << QStringList{"Audio.Bidirection Jahr", "Video.Bidirection Jahr"};
    // When the first view fails, the handler stops there: the archive is not told, and the failure
    // ends in the log.
    QTest::newRow("audio, the video view fails")
        << 3 << true << QStringList{"Video.Bidirection Jahr"};
}

void TestMainWindowEvents::sharedLookupList()
{
    QFETCH(int, raisedBy);
    QFETCH(bool, firstFails);
    QFETCH(QStringList, called);
    Window win;
    // Picks the view that is told first: video if audio raised the signal, otherwise audio. A
    // failure anywhere else in the chain would not show that the later calls are dropped.
    win.view(raisedBy == Kategorie::Audio ? Kategorie::Video : Kategorie::Audio)->bidirectionFails =
        firstFails;

    QString typ = QStringLiteral("Jahr");
    emit win.view(raisedBy)->BidirectionUsed(typ);

    QCOMPARE(calls({QStringLiteral("Audio.Bidirection"), QStringLiteral("Video.Bidirection"),
                    QStringLiteral("Cover.Bidirection"), QStringLiteral("DVDArchiv.Bidirection")}),
             called);
    if (firstFails) {
        QFile log(win.world.dataFolder() + QStringLiteral("/Log/LogFile.xml"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("(Modul frmTavlin - Sub ctlAudio_BidirectionUsed)"));
    }
}

void TestMainWindowEvents::otherEntryAffected_data()
{
    // The side is a text and is spelled "audio" in lower case but "DVDArchiv" as in the category
    // keys. An unknown text is ignored without an error.
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("manages");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("audio") << "audio" << 0
                           << QStringList{"Audio.GridData 0", "Audio.Requery",
                                          "Audio.RestoreGridSort"};
    QTest::newRow("archive keeping own DVDs")
        << "DVDArchiv" << 1
        << QStringList{"DVDArchiv.GridData 0", "DVDArchiv.Requery", "DVDArchiv.RestoreGridSort"};
    // With mode 0 the user's own DVDs are not kept in the archive, so a change to one of them
    // leaves the archive list alone. No other view is refreshed in its place.
    QTest::newRow("archive with own DVDs in video") << "DVDArchiv" << 0 << QStringList{};
    QTest::newRow("unknown side") << "Cover" << 1 << QStringList{};
}

void TestMainWindowEvents::otherEntryAffected()
{
    QFETCH(QString, side);
    QFETCH(int, manages);
    QFETCH(QStringList, expected);
    Window win(Kategorie::Cover);
    g_objUser->setDVDArchivManagesDVDModule(quint8(manages));

    QString s = side;
    emit win.view(Kategorie::Cover)->OtherEntryAffecteByChange(s);

    QCOMPARE(
        calls({QStringLiteral("Audio."), QStringLiteral("Video."), QStringLiteral("DVDArchiv.")}),
        expected);
}

void TestMainWindowEvents::myDVDCommands_data()
{
    // The rows follow from three rules. New entries need the archive switched on and mode 1. The
    // lookup needs the same and, in addition, that My DVDs are not shown. All other commands
    // simply follow the flag the signal carries, so in mode 2 saving is possible while adding is
    // not.
    QTest::addColumn<int>("manages");
    QTest::addColumn<bool>("archiveOn");
    QTest::addColumn<bool>("myDVDs");
    QTest::addColumn<bool>("newEntry");
    QTest::addColumn<bool>("lookup");
    QTest::newRow("My DVDs shown") << 1 << true << true << true << false;
    QTest::newRow("archive list shown") << 1 << true << false << true << true;
    QTest::newRow("mode 2") << 2 << true << true << false << false;
    QTest::newRow("archive switched off") << 1 << false << false << false << false;
}

void TestMainWindowEvents::myDVDCommands()
{
    QFETCH(int, manages);
    QFETCH(bool, archiveOn);
    QFETCH(bool, myDVDs);
    QFETCH(bool, newEntry);
    QFETCH(bool, lookup);
    // Every dialog registered, so that only the event decides.
    MainDialogs::reset();
    // The dialogs are reset before the window is built and registered before setUp() runs, so
    // nothing left over from an earlier test can influence which commands are available.
    Window win(Kategorie::DVDArchiv);
    MainDialogs::setAuswahldatenEditor([](QWidget *, const QString &, ErrPair &) { return true; });
    MainDialogs::setAuswahllistenAufraeumen(
        [](QWidget *, const QString &, ErrPair &) { return true; });
    win.setUp();
    g_objUser->setDVDArchivManagesDVDModule(quint8(manages));
    g_objUser->setDVDArchivIsActive(archiveOn);

    bool enabled = myDVDs;
    emit win.view(Kategorie::DVDArchiv)->MyDVDDetailsEnabled(enabled);

    frmTavlin &w = *win.w;
    QCOMPARE(w.toolbarButton(w.tlbMain, QStringLiteral("Neu"))->isEnabled(), newEntry);
    QCOMPARE(w.menuItem(QStringLiteral("mnuDateiNewEntry"))->isEnabled(), newEntry);
    QCOMPARE(w.toolbarButton(w.tlbMain, QStringLiteral("CDDB-Brenvik-Mirelle"))->isEnabled(),
             lookup);
    QCOMPARE(w.menuItem(QStringLiteral("mnuDateiNewAudioCD"))->isEnabled(), lookup);
    for (const char *key : {"Save", "Undo_Cancel", "Export", "Drucken"})
        QCOMPARE(w.toolbarButton(w.tlbMain, QString::fromLatin1(key))->isEnabled(), myDVDs);
    QCOMPARE(w.toolbarButton(w.tlbPlayer, QStringLiteral("Play"))->isEnabled(), myDVDs);
    // These names are read as UTF-8 because one of them contains an umlaut; read as Latin-1 it
    // would not match the menu item. The toolbar keys above are plain ASCII, where both readings
    // give the same text.
    for (const char *name :
         {"mnuDateiDatenExport", "mnuDateiDrucken", "mnuDateiDruckvorlagenBearbeiten",
          "mnuEditSaveChanges", "mnuEditCancelChanges", "mnuDatenAuswahllistenAufräumen",
          "mnuDatenAuswahldatenEditieren"})
        QCOMPARE(w.menuItem(QString::fromUtf8(name))->isEnabled(), myDVDs);
}

void TestMainWindowEvents::busyStateOfAView()
{
    // The flag works the opposite way to the signal's name: true leaves the view enabled and false
    // disables it. With true the grid is enabled too, while the false case expects no EnableGrid
    // call. The video view is handled although its module is switched off.
    Window win;
    g_objUser->setVideoModuleIsActive(false);

    bool state = true;
    emit win.view(Kategorie::Video)->DisableTreeAndRegister(state);
    state = false;
    emit win.view(Kategorie::DVDArchiv)->DisableTreeAndRegister(state);

    QCOMPARE(calls({QStringLiteral("Tree.treeMedienEnabled"), QStringLiteral("Video.EnableGrid"),
                    QStringLiteral("DVDArchiv.EnableGrid")}),
             (QStringList{QStringLiteral("Tree.treeMedienEnabled 2 10"),
                          QStringLiteral("Video.EnableGrid 1"),
                          QStringLiteral("Tree.treeMedienEnabled 0 01")}));
    QVERIFY(win.view(Kategorie::Video)->isEnabled());
    QVERIFY(!win.view(Kategorie::DVDArchiv)->isEnabled());
}

void TestMainWindowEvents::backToTheWholeCategory_data()
{
    // Both categories return to their root node, but only the archive first saves a cover that may
    // still be open for editing.
    QTest::addColumn<int>("kategorie");
    QTest::addColumn<bool>("coverSaved");
    QTest::newRow("video") << 2 << false;
    QTest::newRow("archive saves a pending cover") << 0 << true;
}

void TestMainWindowEvents::backToTheWholeCategory()
{
    QFETCH(int, kategorie);
    QFETCH(bool, coverSaved);
    Window win(kategorie);
    emit win.view(kategorie)->SelectMainCategory();

    const QString key = Kategorie::keyOfIndex(kategorie);
    QCOMPARE(callLog().contains(QStringLiteral("Cover.SaveCurrentData")), coverSaved);
    // The tree has to show the category before a node in it can be selected. For video the two
    // entries read "Tree.ShowTreeView 2" and "Tree.SelectTreeNode 2 Video".
    QCOMPARE(calls({QStringLiteral("Tree.ShowTreeView"), QStringLiteral("Tree.SelectTreeNode")}),
             (QStringList{QStringLiteral("Tree.ShowTreeView %1").arg(kategorie),
                          QStringLiteral("Tree.SelectTreeNode %1 ").arg(kategorie) + key}));
    QVERIFY(callLog().contains(key + QStringLiteral(".GetMyEntryCounts")));
}

void TestMainWindowEvents::oneLineHandlers()
{
    // Gathers handlers that mostly pass a call on. They share one window and one log, so the tree
    // calls are compared as one sequence in the order of the emits; a new emit placed in between
    // changes the expected list.
    Window win;
    int scans = 0;
    // The handover gives the dialog a function for writing to the status bar, so it needs no
    // access to the window. A failing comparison in here leaves only the lambda, and the missing
    // status text then fails the check further down.
    MainDialogs::setAutoAdding([&scans](const MainDialogs::AutoAddingHandover &handover) {
        ++scans;
        QCOMPARE(handover.kategorieIndex, int(Kategorie::Audio));
        handover.setStatus(QStringLiteral("AutoAdding aktiv"));
    });
    View *audio = win.view(Kategorie::Audio);

    QString status = QStringLiteral("Speichern ...");
    emit audio->SetCurrentStatusInfo(status);
    QCOMPARE(win.panel("Status"), status);

    bool details = false;
    emit audio->FileDetailsEnabled(details);
    QVERIFY(!win.w->menuItem(QStringLiteral("mnuDateiNewFileAdd"))->isEnabled());

    // Filled by the handler through the reference: the tree's answer comes back to the view in the
    // same call.
    QString filter;
    emit audio->GetCurrentTreeNodeSQLFilter(filter);
    QCOMPARE(filter, QStringLiteral("Jahr = 1999"));

    QString node = QStringLiteral("Audio.Auto.Jahr");
    emit audio->ReIntiTreeMedien(node);
    QString special = QStringLiteral("Audio.Dubletten");
    // An empty statement means that the node is just selected. With a statement, the node is given
    // it first and is selected afterwards, the same order as in entriesOfACover().
    QString noStatement;
    emit audio->SelectSpecialTreeNode(special, noStatement);
    QString withStatement = QStringLiteral("ID IN (1)");
    emit audio->SelectSpecialTreeNode(node, withStatement);
    QCOMPARE(calls({QStringLiteral("Tree.ReInitTreeView"), QStringLiteral("Tree.SelectTreeNode"),
                    QStringLiteral("Tree.SetTreeNodeStatement"),
                    QStringLiteral("Tree.GetCurrentTreeNodeSQLFilter")}),
             (QStringList{QStringLiteral("Tree.GetCurrentTreeNodeSQLFilter 3"),
                          QStringLiteral("Tree.ReInitTreeView 3 Audio.Auto.Jahr"),
                          QStringLiteral("Tree.SelectTreeNode 3 Audio.Dubletten"),
                          QStringLiteral("Tree.SetTreeNodeStatement 3 Audio.Auto.Jahr|ID IN (1)|0"),
                          QStringLiteral("Tree.SelectTreeNode 3 Audio.Auto.Jahr")}));

    emit audio->StartAutoAdding();
    QCOMPARE(scans, 1);
    QCOMPARE(win.panel("Status"), QStringLiteral("AutoAdding aktiv"));

    emit audio->SyncTavlinWithServer();
    QVERIFY(callLog().contains(QStringLiteral("Online.SyncTavlinWithServer")));
}

void TestMainWindowEvents::dailyServiceContactFailureIsLogged()
{
    // A service that cannot be reached must not disturb the user's work, so the error ends in the
    // log with its text and the name of the handler for the view that raised it.
    Window win(Kategorie::Cover);
    // The cast holds only while the object behind objOnline really is the fake; with any other
    // type the assignment would be undefined behaviour.
    static_cast<Online *>(win.w->objOnline.get())->fails = true;

    emit win.view(Kategorie::Cover)->SyncTavlinWithServer();

    QFile log(win.world.dataFolder() + QStringLiteral("/Log/LogFile.xml"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("Dienst nicht erreichbar"));
    QVERIFY(text.contains("(Modul frmTavlin - Sub ctlCover_SyncTavlinWithServer)"));
}

// Supplies main() with an application object, which the widgets need before the first window is
// built. The moc output has to be included below because the class with Q_OBJECT is declared in a
// source file and not in a header.
QTEST_MAIN(TestMainWindowEvents)
#include "tst_mainwindowevents.moc"
