// The duplicate finder: which keys a search writes into the work table,
// and a close pressed while it runs.
#include "maintenancefixture.h"

#include "common/systembeep.h"
#include "maintenance/frmfinddublettenentries.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Runs a callback at a given call of "let window events run".
class ScriptedPump : public EventPump
{
public:
    // Counting starts at one, because the counter goes up before the comparison: with at = 3 the
    // action runs inside the third call. It fires at most once per setting of at, since later
    // calls, including ones nested inside the action, see a higher count. The initial at = -1
    // never matches.
    void processEvents() override
    {
        ++calls;
        if (calls == at && action)
            action();
    }
    // Returns at once, so code that waits through this pump does not slow the test down, and no
    // scripted action is tied to it.
    void wait(int) override {}
    int calls = 0;
    int at = -1;
    std::function<void()> action;
};

// Sorted by key, so a test compares the contents of the table and not the order in which the
// search wrote them. A key written twice would show up twice in the list and fail the comparison.
QList<int> workTable(const QString &tab)
{
    QList<int> ids;
    for (const QString &row : CommonFixture::rows(
             g_conMainDB,
             QStringLiteral("SELECT IDTwice FROM tmp%1DublettenIDs ORDER BY IDTwice").arg(tab)))
        ids << row.toInt();
    return ids;
}

// Audio: two copies of one file, two CD tracks of the same song, two files
// with an apostrophe in the title and no artist, and near misses.
bool seedAudio(MaintenanceFixture &f)
{
    // The near misses each differ in one chosen place: 7 shares size and title with 5 and 6 but
    // has another file name and a length of 62 instead of 61, while 8 shares only name, size and
    // artist with 1 and 2. The expected lists in search_data() depend on these values, so a
    // changed row here means working those lists out again.
    return f.addAudio(1, "a.mp3", "/m", 4096.5, "Song", "Band", 200, false) &&
           f.addAudio(2, "a.mp3", "/m", 4096.5, "Song", "Band", 200, false) &&
           f.addAudio(3, QVariant(), QVariant(), QVariant(), "Song", "Band", 200, true) &&
           f.addAudio(4, QVariant(), QVariant(), QVariant(), "Song", "Band", 200, true) &&
           f.addAudio(5, "b.mp3", "/m", 2048, "It's", QVariant(), 61, false) &&
           f.addAudio(6, "b.mp3", "/m", 2048, "It's", QVariant(), 61, false) &&
           f.addAudio(7, "c.mp3", "/m", 2048, "It's", QVariant(), 62, false) &&
           f.addAudio(8, "a.mp3", "/n", 4096.5, "Other", "Band", 300, false);
}

} // namespace

// Each test, and each data row, builds its own fixture and seeds it. The only state carried from
// one test to the next is the beep counter.
class TestDubletten : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The handler captures this, so cleanupTestCase() has to replace it before the test object
        // goes away.
        setSystemBeepHandler([this] { ++beeps; });
    }
    void cleanupTestCase() { setSystemBeepHandler({}); }
    void search_data();
    void search();
    void nothingTicked();
    void noDuplicates();
    void entryListedTwiceIsNoDuplicateOfItself();
    void closeDuringSearch_data();
    void closeDuringSearch();

private:
    // Runs on through all tests and is never reset, so a test takes the value before its search
    // and checks the difference.
    int beeps = 0;
};

void TestDubletten::search_data()
{
    QTest::addColumn<Schema::Language>("lang");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QList<int>>("expected");

    // Every case runs in both languages with the same expected keys, so a result that depends on
    // the database language fails in one of the two halves.
    for (Schema::Language lang : {Schema::Language::German, Schema::Language::English}) {
        const QByteArray l = lang == Schema::Language::German ? "de " : "en ";
        // a.mp3 is the name of 1, 2 and 8, and b.mp3 that of 5 and 6. Tracks 3 and 4 both have
        // NULL as name, yet must not form a group when no other box is ticked.
        QTest::newRow(l + "file name only leaves CD tracks out")
            << lang << "Audio" << QStringList{"chkDateiname"} << QList<int>{1, 2, 5, 6, 8};
        // The path now separates 8, which lies in /n, from 1 and 2 in /m.
        QTest::newRow(l + "name and path")
            << lang << "Audio" << QStringList{"chkDateiname", "chkDateipfad"}
            << QList<int>{1, 2, 5, 6};
        QTest::newRow(l + "name, path and size")
            << lang << "Audio" << QStringList{"chkDateiname", "chkDateipfad", "chkDateigrösse"}
            << QList<int>{1, 2, 5, 6};
        // Here the equal NULL names of 3 and 4 do count as a match, because the title is compared
        // as well. Entry 7 drops out through its name c.mp3.
        QTest::newRow(l + "title and name: CD tracks without a file group")
            << lang << "Audio" << QStringList{"chkTitel", "chkDateiname"}
            << QList<int>{1, 2, 3, 4, 5, 6};
        // 5 and 6 must match although their artist is NULL, which a plain SQL equals would not
        // give. 7 stays out because 62 is not 61: audio lengths are not rounded to minutes.
        QTest::newRow(l + "title, artist and length: NULL and apostrophe")
            << lang << "Audio"
            << QStringList{"chkTitel", "chkInterpret_Originaltitel", "chkLaufzeit"}
            << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow(l + "length only")
            << lang << "Audio" << QStringList{"chkLaufzeit"} << QList<int>{1, 2, 3, 4, 5, 6};
        // 4096.5 groups 1, 2 and 8, and 2048 groups 5, 6 and 7. The fraction has to survive the
        // way into the comparison.
        QTest::newRow(l + "size only, a decimal size")
            << lang << "Audio" << QStringList{"chkDateigrösse"} << QList<int>{1, 2, 5, 6, 7, 8};
        // 5400 and 5410 both give 90 whole minutes, so 1 and 2 match despite the ten seconds
        // between them.
        QTest::newRow(l + "video: title, original title and minutes")
            << lang << "Video"
            << QStringList{"chkTitel", "chkInterpret_Originaltitel", "chkLaufzeit"}
            << QList<int>{1, 2, 6, 7};
        QTest::newRow(l + "video: file name only leaves discs out")
            << lang << "Video" << QStringList{"chkDateiname"} << QList<int>{4, 5};
        QTest::newRow(l + "video: files without a path group")
            << lang << "Video" << QStringList{"chkDateipfad"} << QList<int>{4, 5};
    }
}

void TestDubletten::search()
{
    QFETCH(Schema::Language, lang);
    QFETCH(QString, tab);
    QFETCH(QStringList, boxes);
    QFETCH(QList<int>, expected);

    MaintenanceFixture f;
    QVERIFY(f.open(lang));
    QVERIFY(seedAudio(f));
    // 1 and 2 agree in whole minutes (90), 3 has an original title; 4 and 5
    // are files of one name, 6 and 7 discs of one name.
    QVERIFY(f.addVideo(1, "Film", QVariant(), 5400, true));
    QVERIFY(f.addVideo(2, "Film", QVariant(), 5410, true));
    QVERIFY(f.addVideo(3, "Film", "Original", 5400, true));
    QVERIFY(f.addVideo(4, "Clip", QVariant(), 60, false, "clip.avi"));
    QVERIFY(f.addVideo(5, "Clip 2", QVariant(), 120, false, "clip.avi"));
    QVERIFY(f.addVideo(6, "Disc", QVariant(), 60, true, "disc.iso"));
    QVERIFY(f.addVideo(7, "Disc", QVariant(), 60, true, "disc.iso"));
    // The result of an earlier search goes.
    QVERIFY(f.exec(g_conMainDB, {"INSERT INTO tmpAudioDublettenIDs VALUES (99)",
                                 "INSERT INTO tmpVideoDublettenIDs VALUES (99)"}));

    frmFindDublettenEntries dialog;
    dialog.mstrActiveTab = tab;
    if (tab == QLatin1String("Video")) {
        // As the main window sets them up for the video category.
        frmFindDublettenEntries::setTag(dialog.chkInterpret_Originaltitel,
                                        VirtualColumnName("Originaltitel", "Video"));
        frmFindDublettenEntries::setTag(dialog.chkLaufzeit,
                                        VirtualColumnName("Filmlänge", "Video"));
        frmFindDublettenEntries::setTag(dialog.chkTitel, VirtualColumnName("Filmtitel", "Video"));
    }
    // The names in the data rows are the object names of the check boxes. A misspelt one makes
    // findChild() return null and the test crash here.
    for (const QString &name : boxes)
        dialog.findChild<QCheckBox *>(name)->setChecked(true);
    const int beepsBefore = beeps;
    dialog.cmdSearch_Click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(beeps, beepsBefore + 1);
    QCOMPARE(workTable(tab), expected);
    QVERIFY(dialog.cmdSearch->isEnabled());
    // The other category's result is untouched.
    QCOMPARE(workTable(tab == QLatin1String("Audio") ? "Video" : "Audio"), QList<int>{99});
    // The duplicates node's statement lists exactly these rows.
    const QString view = tab + QStringLiteral("Main");
    // The join gives one row per key only if each key exists in the view and neither side holds it
    // twice, so the count must equal the number of expected keys.
    QCOMPARE(
        f.rows(g_conMainDB, QStringLiteral("SELECT COUNT(*) FROM %1 INNER JOIN tmp%2DublettenIDs "
                                           "ON %1.ID = tmp%2DublettenIDs.IDTwice")
                                .arg(view, tab)),
        QStringList{QString::number(expected.size())});
}

void TestDubletten::nothingTicked()
{
    MaintenanceFixture f;
    QVERIFY(f.open());
    QVERIFY(f.exec(g_conMainDB, {"INSERT INTO tmpAudioDublettenIDs VALUES (99)"}));
    frmFindDublettenEntries dialog;
    dialog.cmdSearch_Click();
    QCOMPARE(f.messages->shown.size(), 1);
    QVERIFY(f.messages->shown.first().text.startsWith("Sie müssen mindestens eine Auswahl"));
    QCOMPARE(dialog.result(), 0); // still open
    // The old key is still there, so the check for ticked boxes has to come before the work table
    // is emptied.
    QCOMPARE(workTable("Audio"), QList<int>{99});
}

void TestDubletten::noDuplicates()
{
    MaintenanceFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addAudio(1, "a.mp3", "/m", 1, "One", "Band", 1, false));
    QVERIFY(f.addAudio(2, "b.mp3", "/m", 1, "Two", "Band", 1, false));
    QVERIFY(f.exec(g_conMainDB, {"INSERT INTO tmpAudioDublettenIDs VALUES (99)"}));
    frmFindDublettenEntries dialog;
    dialog.chkTitel->setChecked(true);
    const int beepsBefore = beeps;
    dialog.cmdSearch_Click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(beeps, beepsBefore + 1);
    // Finding nothing still counts as a finished search: the dialog is accepted, it beeps, and the
    // stale key 99 is gone.
    QCOMPARE(workTable("Audio"), QList<int>{});
}

void TestDubletten::entryListedTwiceIsNoDuplicateOfItself()
{
    MaintenanceFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addAudio(1, "a.mp3", "/m", 1, "Same", "Band", 1, false));
    QVERIFY(f.addAudio(2, "b.mp3", "/m", 1, "Same", "Band", 1, false));
    QVERIFY(f.addAudio(3, "c.mp3", "/m", 1, "Alone", "Band", 1, false));
    // Two open lendings each: the list query still shows every entry once.
    QVERIFY(f.exec(g_conMainDB,
                   {"INSERT INTO tblLeiher (ID, Person) VALUES (1, 'Ann')",
                    "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Zurück) VALUES "
                    "(1, 1, 'Audio', 0)",
                    "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Zurück) VALUES "
                    "(1, 1, 'Audio', 0)",
                    "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Zurück) VALUES "
                    "(1, 3, 'Audio', 0)",
                    "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Zurück) VALUES "
                    "(1, 3, 'Audio', 0)"}));
    // Guards the premise of the test. If the lendings multiplied the rows of the view, entry 3
    // would share its title with itself and turn up in the result.
    QCOMPARE(f.rows(g_conMainDB, "SELECT COUNT(*) FROM AudioMain WHERE ID = 1"), QStringList{"1"});
    frmFindDublettenEntries dialog;
    dialog.chkTitel->setChecked(true);
    dialog.cmdSearch_Click();
    QCOMPARE(workTable("Audio"), QList<int>({1, 2}));
}

void TestDubletten::closeDuringSearch_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Schließen") << false;
    QTest::newRow("the window's close box") << true;
}

void TestDubletten::closeDuringSearch()
{
    QFETCH(bool, closeBox);
    MaintenanceFixture f;
    QVERIFY(f.open());
    // Ten groups of two.
    for (int i = 0; i < 20; ++i)
        QVERIFY(
            f.addAudio(i + 1, QStringLiteral("f%1.mp3").arg(i / 2), "/m", 1, "t", "a", 1, false));
    auto *pump = new ScriptedPump; // owned by the services from here
    Services::setEvents(pump);
    frmFindDublettenEntries dialog;
    // The dialog must be visible first, otherwise the isVisible() checks below would say nothing
    // about closing.
    dialog.show();
    dialog.chkDateiname->setChecked(true);
    bool closedUnderLoop = false;
    bool searchingWhenClosed = false;
    // Call 1 before the search, 2 after the count, 3 after the first group.
    pump->at = 3;
    // Runs in the middle of cmdSearch_Click(). It only records what it sees, and the checks follow
    // once the search has returned.
    pump->action = [&] {
        searchingWhenClosed = dialog.isSearching();
        if (closeBox)
            dialog.close();
        else
            dialog.cmdClose->click();
        closedUnderLoop = !dialog.isVisible();
    };
    dialog.cmdSearch_Click();
    // The action refers to local variables of this function, so it is dropped before they go out
    // of scope.
    pump->action = nullptr;

    QVERIFY(searchingWhenClosed);
    // The close is put off: the window is still visible right after the request and disappears
    // only by the time cmdSearch_Click() has returned.
    QVERIFY(!closedUnderLoop);
    QVERIFY(!dialog.isSearching());
    QVERIFY(!dialog.isVisible());
    // The keys of the group handled before the stop stay.
    QCOMPARE(workTable("Audio"), QList<int>({1, 2}));
    // Twenty entries named by i / 2 make ten groups, and the stop came after the first, so the bar
    // stands at 1 of 10.
    QCOMPARE(dialog.prgStatus->maximum(), 10);
    QCOMPARE(dialog.prgStatus->value(), 1);
}

// The class is declared in this .cpp file, so the moc output has to be included below for its
// meta-object code to be built.
QTEST_MAIN(TestDubletten)
#include "tst_dubletten.moc"
