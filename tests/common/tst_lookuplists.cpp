/*
 * Tests the functions that read lookup rows from SQLite into a LookupList, copy them into a combo
 * box or menu, mark rows, and write the marks back as link records. One catalogue is opened and
 * seeded before the first test and shared through g_conMainDB until the last, so rows that one
 * test inserts or deletes are seen by the tests after it. Qt Test runs the slots in the order of
 * their declaration, and a slot ending in _data supplies the cases for the slot of the same name.
 * Failures are checked through the returned bool, the ErrPair and the growth of the log.
 */
#include "commonfixture.h"

#include "common/lookuplists.h"
#include "common/lookuporder.h"
#include "common/menucontrolarray.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>

// Lookup lists behind combo boxes and menus, their selection marks, and the
// link tables of many-valued fields.
class TestLookupLists : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows this name and the next one: it calls them once before the first and once after
    // the last test, and runs no test if a check in initTestCase fails.
    void initTestCase();
    void cleanupTestCase();
    void fillsListComboAndMenu();
    void emptyResultLeavesOneEmptyRow();
    void onlyArrayKeepsTheControls();
    void comboHoldsAnyNumberOfRows();
    void comboAsFilledItemByItem_data();
    void comboAsFilledItemByItem();
    void comboFromArray();
    void comboFromStatement();
    void selections_data();
    void selections();
    void marksAnywhereInALongList_data();
    void marksAnywhereInALongList();
    void rowsByKey_data();
    void rowsByKey();
    void marksInAHugeListWithoutReadingIt();
    void listNeverFilled();
    void newRowsGoWhereAReadPutsThem_data();
    void newRowsGoWhereAReadPutsThem();
    void marksFromLinkTable();
    void savesLinksInOneTransaction();
    void failedSaveLeavesLinksAsTheyWere();
    void picturesPerRow();
    void picturesOfTheListInOneStatement();
    void findsComboItemAndClearsMenu();

private:
    // Rows keep the order given here, so a test can name them by position. With no rows nothing is
    // appended, and the result is a list that was never filled, not one with an empty row.
    LookupList list(const QList<LookupRow> &rows)
    {
        LookupList l;
        for (const LookupRow &r : rows)
            l.append(r);
        return l;
    }
    // The links come in the order of their insertion (rowid), not by ID. A test can thus tell a
    // link that was kept from one that was deleted and inserted again, as the latter would move to
    // the end.
    QStringList links(int video)
    {
        return CommonFixture::rows(
            g_conMainDB,
            QStringLiteral(
                "SELECT IDBildformat FROM tblVideoBildformat WHERE IDVideo = %1 ORDER BY rowid")
                .arg(video));
    }
    // Encodes a small red picture in memory, as the Icon column stores it. Width and height differ
    // (4 by 3), so a check of the size also notices swapped sides.
    static QByteArray png()
    {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Lives from initTestCase to cleanupTestCase. Tests compare its log count before and after a
    // call, never the total, because earlier tests have already added entries.
    std::unique_ptr<CommonFixture> m_fixture;
};

void TestLookupLists::initTestCase()
{
    m_fixture = std::make_unique<CommonFixture>();
    QVERIFY(m_fixture->openCatalogue());
    // The names mix capitals and small letters on purpose of the sort check: without regard to
    // case the order is alpha, Beta, Gamma, while a binary order would put alpha last. tblLeiher
    // is not emptied first, so its rows start at ID 2001 and comboFromStatement reads only IDs
    // above 2000.
    QVERIFY(CommonFixture::exec(
        g_conMainDB,
        {"DELETE FROM tblStudio", "DELETE FROM tblBildformat", "DELETE FROM tblSchauspieler",
         "INSERT INTO tblStudio (ID, Studio) VALUES (1001, 'Gamma'), (1002, 'alpha'), (1003, "
         "'Beta')",
         "INSERT INTO tblLeiher (ID, Person) VALUES (2001, 'Berta'), (2002, NULL), (2003, 'Carl')",
         "INSERT INTO tblVideoMain (ID, Filmtitel) VALUES (1, 'No links'), (2, 'Linked'), (3, "
         "'Other')",
         "INSERT INTO tblBildformat (ID, Bildformat) VALUES (3, '4:3'), (5, '16:9'), (7, '21:9'), "
         "(9, 'Scope')",
         "INSERT INTO tblVideoBildformat (IDVideo, IDBildformat) VALUES (2, 3), (2, 5), (2, 9), "
         "(3, 5)"}));
}

void TestLookupLists::cleanupTestCase()
{
    m_fixture.reset();
}

// Fills the list, the combo box and the menu from one statement, then again with fewer rows, to
// show that a reload replaces the earlier rows in all three.
void TestLookupLists::fillsListComboAndMenu()
{
    QComboBox combo;
    QMenu menu;
    QAction *empty = menu.addAction(QStringLiteral("Leereintrag"));
    menu.addSeparator();
    // The existing action becomes item 0 of the array. It is reused for the first row, and further
    // rows get actions of their own.
    MenuControlArray items(&menu, empty);
    LookupList l;
    ErrPair err;
    const QString three =
        QStringLiteral("SELECT ID, Studio FROM tblStudio ORDER BY Studio COLLATE UNOCASE");
    QVERIFY(LoadComboOrMenueData(l, false, three, &combo, &items, err));
    QCOMPARE(l.rowCount(), 3);
    QCOMPARE(l.row(0).id, QStringLiteral("1002"));
    QCOMPARE(l.row(2).value, QStringLiteral("Gamma"));
    QCOMPARE(combo.count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(combo.itemText(i), l.row(i).value);
        // The item data is the index of the row in the list, not its ID. Code that holds a combo
        // item gets to the ID through the list, so the two must be filled from the same rows.
        QCOMPARE(combo.itemData(i).toInt(), i);
        QCOMPARE(items.item(i)->text(), l.row(i).value);
        QCOMPARE(MenuControlArray::tag(items.item(i)), QString::number(i));
    }
    // The loaded items follow item 0, before the rest of the menu.
    QCOMPARE(menu.actions().indexOf(items.item(2)), 2);

    // With two rows the third menu item has to go. Three actions remain: item 0, one loaded item
    // and the separator, which does not belong to the array.
    QVERIFY(
        LoadComboOrMenueData(l, false, three + QStringLiteral(" LIMIT 2"), &combo, &items, err));
    QCOMPARE(items.count(), 2);
    QCOMPARE(combo.count(), 2);
    QCOMPARE(menu.actions().size(), 3);
}

// A statement without rows counts as success. The list then has one row of empty texts, so row(0)
// can be read, while the combo box has no items and the menu falls back to item 0.
void TestLookupLists::emptyResultLeavesOneEmptyRow()
{
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    QMenu menu;
    MenuControlArray items(&menu, menu.addAction(QStringLiteral("Leereintrag")));
    // Adds an item 1 as if left from an earlier load. It must be gone afterwards, and item 0 must
    // keep its own text instead of taking the empty value of the row.
    items.load()->setText(QStringLiteral("old"));
    LookupList l;
    ErrPair err;
    QVERIFY(LoadComboOrMenueData(l, false,
                                 QStringLiteral("SELECT ID, Studio FROM tblStudio WHERE ID < 0"),
                                 &combo, &items, err));
    QCOMPARE(l.rowCount(), 1);
    QVERIFY(l.row(0).id.isEmpty() && l.row(0).value.isEmpty() && l.row(0).mark.isEmpty());
    QCOMPARE(combo.count(), 0);
    QCOMPARE(items.count(), 1);
    QCOMPARE(items.item(0)->text(), QStringLiteral("Leereintrag"));
}

// With true as second argument only the list is filled. The combo box passed along keeps its two
// items although the list has three rows, and the menu array may be null.
void TestLookupLists::onlyArrayKeepsTheControls()
{
    QComboBox combo;
    combo.addItems({QStringLiteral("x"), QStringLiteral("y")});
    LookupList l;
    ErrPair err;
    QVERIFY(LoadComboOrMenueData(l, true,
                                 QStringLiteral("SELECT ID, Studio FROM tblStudio ORDER BY ID"),
                                 &combo, nullptr, err));
    QCOMPARE(l.rowCount(), 3);
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), QStringLiteral("x"));
}

// 40,000 rows are more than a signed 16-bit index can count (32,767), so the last item shows that
// neither the count nor the stored row index is cut short.
void TestLookupLists::comboHoldsAnyNumberOfRows()
{
    QVERIFY(CommonFixture::exec(
        g_conMainDB,
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
         "INSERT INTO tblSchauspieler (ID, Schauspieler) SELECT i, 'Actor ' || i FROM n"}));
    QComboBox combo;
    LookupList l;
    ErrPair err;
    // The items go in at once: the view hears of one insertion.
    QSignalSpy inserted(combo.model(), &QAbstractItemModel::rowsInserted);
    QVERIFY(LoadComboOrMenueData(
        l, false, QStringLiteral("SELECT ID, Schauspieler FROM tblSchauspieler ORDER BY ID"),
        &combo, nullptr, err));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(combo.count(), 40000);
    QCOMPARE(combo.itemData(39999).toInt(), 39999);
    QCOMPARE(l.row(combo.itemData(39999).toInt()).value, QStringLiteral("Actor 40000"));
}

// A box that already has items loses its current item on the clear before the first new one
// becomes current; an empty box has only the second change. The cases cover both, for editable and
// fixed boxes.
void TestLookupLists::comboAsFilledItemByItem_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("before");
    QTest::newRow("editable, empty") << true << QStringList();
    QTest::newRow("editable, with items") << true << QStringList{"alt", "älter"};
    QTest::newRow("fixed, empty") << false << QStringList();
    QTest::newRow("fixed, with items") << false << QStringList{"alt"};
}

// Fills one box with addItem as the model and the other through LoadComboOrMenueData, then
// compares items, current entry and recorded signals. Code connected to the box must not notice
// that the items went in as a block.
void TestLookupLists::comboAsFilledItemByItem()
{
    QFETCH(bool, editable);
    QFETCH(QStringList, before);
    const QString sql = QStringLiteral("SELECT ID, Studio FROM tblStudio ORDER BY Studio");
    // What a combo filled one item at a time shows and says.
    QComboBox expected;
    QComboBox combo;
    for (QComboBox *c : {&expected, &combo}) {
        c->setEditable(editable);
        c->addItems(before);
    }
    // The spies are made after the first items are in, so they record only the clear and the
    // refill. Made earlier, they would also hold the signals of the preparation.
    QSignalSpy expectedIndex(&expected, &QComboBox::currentIndexChanged);
    QSignalSpy expectedText(&expected, &QComboBox::currentTextChanged);
    QSignalSpy index(&combo, &QComboBox::currentIndexChanged);
    QSignalSpy text(&combo, &QComboBox::currentTextChanged);
    LookupList l;
    ErrPair err;
    // Loads only the list, which then feeds the model box, so both boxes are filled from the same
    // rows in the same order.
    QVERIFY(LoadComboOrMenueData(l, true, sql, nullptr, nullptr, err));
    expected.clear();
    for (qsizetype i = 0; i < l.rowCount(); ++i)
        expected.addItem(l.row(i).value, qint32(i));

    QVERIFY(LoadComboOrMenueData(l, false, sql, &combo, nullptr, err));
    QCOMPARE(combo.count(), expected.count());
    for (int i = 0; i < combo.count(); ++i) {
        QCOMPARE(combo.itemText(i), expected.itemText(i));
        QCOMPARE(combo.itemData(i), expected.itemData(i));
        // QVariant keeps the exact type: an index stored as qsizetype would be a 64-bit value here
        // and still convert to the same number. Hence the type is checked as well as the value.
        QCOMPARE(combo.itemData(i).metaType(), QMetaType::fromType<qint32>());
    }
    QCOMPARE(combo.currentIndex(), expected.currentIndex());
    QCOMPARE(combo.currentText(), expected.currentText());
    QCOMPARE(index, expectedIndex);
    QCOMPARE(text, expectedText);
    // Filled from the list again, as a view does after a new value.
    l.append({QStringLiteral("5000"), QStringLiteral("Zeta"), QString()});
    expected.addItem(QStringLiteral("Zeta"), qint32(l.rowCount() - 1));
    // The list now has four rows and the box three items. The counts have to differ, as
    // LoadComboDataFromArray leaves a box with the right number of items alone.
    QVERIFY(LoadComboDataFromArray(l, &combo, err));
    QCOMPARE(combo.count(), expected.count());
    QCOMPARE(combo.itemText(combo.count() - 1), QStringLiteral("Zeta"));
    QCOMPARE(combo.itemData(combo.count() - 1), expected.itemData(expected.count() - 1));
    QCOMPARE(combo.currentIndex(), expected.currentIndex());
    QCOMPARE(combo.currentText(), expected.currentText());
}

// LoadComboDataFromArray decides by the number of items alone whether to refill. Two rows against
// the items a and b change nothing, although the texts differ; a caller that changed only texts
// cannot rely on it to show them.
void TestLookupLists::comboFromArray()
{
    const LookupList l = list({{"1", "One", ""}, {"2", "Two", ""}});
    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    ErrPair err;
    QVERIFY(LoadComboDataFromArray(l, &combo, err));
    QCOMPARE(combo.itemText(0), QStringLiteral("a")); // same count: left alone

    // Three items against two rows: now the box is cleared and filled, and the item data is again
    // the row index.
    combo.addItem(QStringLiteral("c"));
    QVERIFY(LoadComboDataFromArray(l, &combo, err));
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(1), QStringLiteral("Two"));
    QCOMPARE(combo.itemData(1).toInt(), 1);
}

// LoadComboData works without a list, so the item data is the ID from the statement itself, 2003
// for Carl, and not a row index as with the other loaders.
void TestLookupLists::comboFromStatement()
{
    QComboBox combo;
    ErrPair err;
    const QString sql =
        QStringLiteral("SELECT ID, Person FROM tblLeiher WHERE ID > 2000 ORDER BY ID");
    QVERIFY(LoadComboData(sql, &combo, false, err, 0));
    QCOMPARE(combo.count(), 2); // the NULL name is skipped
    QCOMPARE(combo.itemText(1), QStringLiteral("Carl"));
    QCOMPARE(combo.itemData(1).toInt(), 2003);

    // True as third argument leaves out the item data. The count is two and not four, so the box
    // is cleared before it is filled.
    QVERIFY(LoadComboData(sql, &combo, true, err, 0));
    QCOMPARE(combo.count(), 2);
    QVERIFY(!combo.itemData(0).isValid());

    QVERIFY(
        LoadComboData(QStringLiteral("SELECT ID, SpalteShow FROM tblAudioCols ORDER BY SpalteShow"),
                      &combo, true, err, 1));
    QVERIFY(combo.count() > 5);

    const int before = m_fixture->logEntries();
    // The last argument is 0 for a table in g_conMainDB and 1 for tblAudioCols; 7 is refused. The
    // box held more than five items before this call, so a count of 0 shows that a failed load
    // leaves it empty instead of with old entries.
    QVERIFY(!LoadComboData(sql, &combo, false, err, 7));
    QCOMPARE(combo.count(), 0);
    QCOMPARE(m_fixture->logEntries() - before, 1);
    QVERIFY(err.strErrDescr.endsWith(
        QLatin1String(" (Modul modGlobalFunction - Function LoadComboData)")));
}

// The column marked is the expected row index, with -1 for no mark. ID 12 is the third row and
// gives 2.
void TestLookupLists::selections_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("marked");
    QTest::newRow("by ID") << "12"
                           << "" << 2;
    QTest::newRow("by value, other case") << ""
                                          << "BETA" << 1;
    QTest::newRow("no match") << "99"
                              << "none" << -1;
}

void TestLookupLists::selections()
{
    QFETCH(QString, id);
    QFETCH(QString, value);
    QFETCH(int, marked);
    LookupList l = list({{"10", "Alpha", ""}, {"11", "Beta", ""}, {"12", "Gamma", ""}});
    ErrPair err;
    QVERIFY(SetSelection(l, id, value, err));
    // Starts with a value that no case expects, so a GetSelection that leaves the index unset is
    // noticed. With no mark it has to write -1.
    qint32 index = 42;
    // The last argument chooses the text returned for the marked row: true gives its ID, false its
    // value.
    const QString got = GetSelection(l, index, true);
    QCOMPARE(index, marked);
    QCOMPARE(got, marked < 0 ? QString() : l.row(marked).id);
    QCOMPARE(GetSelection(l, index, false), marked < 0 ? QString() : l.row(marked).value);
    QVERIFY(ClearSelection(l, err));
    QCOMPARE(GetSelection(l, index, true), QString());
    QCOMPARE(index, -1);
}

// Marks are written through row() or come with an appended row. The column first is the lowest
// marked index, whatever the order of writing: 4999 and then 0 gives 0. An appended row is number
// 5000, since the filled rows run from 0 to 4999.
void TestLookupLists::marksAnywhereInALongList_data()
{
    QTest::addColumn<QList<int>>("written");
    QTest::addColumn<bool>("appendMarked");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<int>("first");
    QTest::newRow("one row in the middle") << QList<int>{2500} << false << false << 2500;
    QTest::newRow("last row, then the first") << QList<int>{4999, 0} << false << false << 0;
    QTest::newRow("far apart, later one first") << QList<int>{4000, 17} << false << false << 17;
    QTest::newRow("appended with its mark") << QList<int>{} << true << false << 5000;
    QTest::newRow("written and appended") << QList<int>{3000} << true << false << 3000;
    QTest::newRow("in a copy of the list") << QList<int>{1234, 4321} << false << true << 1234;
}

// Checks that GetSelection finds the first mark and ClearSelection removes them all, however the
// marks got into the list. If the list remembers where marks may be, that memory has to follow
// direct writes, appends and copies.
void TestLookupLists::marksAnywhereInALongList()
{
    QFETCH(QList<int>, written);
    QFETCH(bool, appendMarked);
    QFETCH(bool, copied);
    QFETCH(int, first);
    LookupList filled;
    for (int i = 0; i < 5000; ++i)
        filled.append({QString::number(i + 1), QStringLiteral("Wert %1").arg(i), QString()});
    // A mark set, cleared and read before: a clear forgets where marks were.
    filled.row(4998).mark = LookupList::Marked;
    ErrPair err;
    QVERIFY(ClearSelection(filled, err));
    for (int i : written)
        filled.row(i).mark = LookupList::Marked;
    if (appendMarked)
        filled.append({QStringLiteral("5001"), QStringLiteral("Neu"), LookupList::Marked});
    const LookupList l = copied ? LookupList(filled) : filled;
    // The clear works on a copy, so l keeps its marks and serves for the comparison.
    LookupList work = l;

    qint32 index = -2;
    QCOMPARE(GetSelection(l, index, true), l.row(first).id);
    QCOMPARE(index, first);
    QVERIFY(ClearSelection(work, err));
    // Read through a const reference, so that the loop does not go through the row() that allows
    // writing and cannot itself affect what the list knows about its marks.
    const LookupList &cleared = work;
    for (qsizetype i = 0; i < cleared.rowCount(); ++i)
        QVERIFY2(cleared.row(i).mark.isEmpty(), qPrintable(QString::number(i)));
    QCOMPARE(GetSelection(cleared, index, false), QString());
    QCOMPARE(index, -1);
    // Marked again after the clear, on either side of the rows marked before.
    for (int row : {4999, 1}) {
        QVERIFY(ClearSelection(work, err));
        // With an empty ID the value decides, in any letter case: "wert 4999" marks the row "Wert
        // 4999". The last filled row and row 1 are taken in turn, each after a clear.
        QVERIFY(SetSelection(work, QString(), QStringLiteral("wert %1").arg(row), err));
        QCOMPARE(GetSelection(work, index, false), QStringLiteral("Wert %1").arg(row));
        QCOMPARE(index, row);
    }
}

void TestLookupLists::rowsByKey_data()
{
    // Rows as "id=value", in the list's (alphabetical) order; an edit after
    // the first look-up; the IDs looked for.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("wanted");
    // Sorted by value, so the IDs 12, 3, -7, 40, 5 are in no order and a binary search over the
    // rows would miss some. The keys include absent ones that resemble present ones, such as 4, -3
    // and 120.
    const QStringList names{"12=Alpha", "3=beta", "-7=Gamma", "40=Delta", "5=Epsilon"};
    const QStringList keys{"12", "3", "-7", "40", "5", "4", "0", "-3", "120"};
    QTest::newRow("keys out of order") << names << QString() << keys;
    QTest::newRow("keys far apart")
        << QStringList{"900000000=Alpha", "3=beta", "-40000000000=Gamma", "70000=Delta"}
        << QString()
        << QStringList{"900000000", "3", "-40000000000", "70000", "4", "-3", "900000001"};
    // Key 8 belongs to rows 0 and 2, and row 0 has to be found.
    QTest::newRow("the same key twice: the first row")
        << QStringList{"8=Zoe", "2=Anna", "8=Berta"} << QString() << QStringList{"8", "2"};
    QTest::newRow("a value the table lacks, without key")
        << QStringList{"=Neu", "4=Vier", "=Auch neu", "6=Sechs"} << QString()
        << QStringList{"4", "6", "", "1"};
    // Looking up and marking differ here. For key 2, indexOfId gives row 2, but marking without a
    // value stops at row 1, whose value is empty. For key 9 both give row 0, which comes before
    // any empty value.
    QTest::newRow("empty values: the first of them or the key")
        << QStringList{"9=Neun", "7=", "2=Zwei", "5="} << QString()
        << QStringList{"9", "2", "5", "11"};
    QTest::newRow("one row of empty texts")
        << QStringList{"="} << QString() << QStringList{"1", ""};
    // Texts that are not a number's one spelling are equal only as texts.
    QTest::newRow("keys that are not plain numbers")
        << QStringList{"007=Bond", "7=Sieben", "x1=Ix", "+4=Plus", "-0=Null", " 6=Blank"}
        << QString() << QStringList{"7", "007", "x1", "X1", "4", "+4", "0", "-0", "6", " 6"};
    QTest::newRow("a leading zero looked for")
        << names << QString() << QStringList{"012", "03", "-07", "12"};
    QTest::newRow("a row added after a look-up")
        << names << QStringLiteral("append 4=Zeta") << QStringList{"4", "40", "12"};
    QTest::newRow("a row far off added after a look-up")
        << names << QStringLiteral("append 123456789=Zeta")
        << QStringList{"123456789", "40", "12", "-7"};
    // Row 1 changes its key from 3 to 4. Afterwards 3 must no longer be found and 4 must be found
    // at row 1, so a remembered key may not outlive its row.
    QTest::newRow("a row replaced after a look-up")
        << names << QStringLiteral("set 1=4=Zeta") << QStringList{"3", "4", "12", "5"};
    QTest::newRow("a key that is no number added after a look-up")
        << names << QStringLiteral("append 04=Null-Vier") << QStringList{"4", "04", "40"};
}

// Compares indexOfId and SetSelection with plain loops over the rows, once before and once after
// an edit. The loops define the expected answer, so a faster search may differ from them in speed
// only.
void TestLookupLists::rowsByKey()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, edit);
    QFETCH(QStringList, wanted);
    // Splits at the first equals sign: "=Neu" has an empty ID, "7=" an empty value, and "=" gives
    // a row where both are empty.
    auto parsed = [](const QString &text) {
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        return LookupRow{text.left(eq), text.mid(eq + 1), QString()};
    };
    LookupList l;
    for (const QString &r : std::as_const(rows))
        l.append(parsed(r));
    // What a row-by-row search finds: the first row with the key; when
    // marking without a value also the first row with an empty value.
    auto firstWithId = [&l](const QString &id) {
        for (qsizetype i = 0; i < l.rowCount(); ++i) {
            if (l.row(i).id == id)
                return i;
        }
        return qsizetype(-1);
    };
    // Unlike indexOfId, marking ignores the letter case of the ID. For the row "x1" the key "X1"
    // gives -1 from indexOfId but is marked by SetSelection.
    auto firstMarked = [&l](const QString &id) {
        for (qsizetype i = 0; i < l.rowCount(); ++i) {
            if (l.row(i).value.isEmpty() || l.row(i).id.compare(id, Qt::CaseInsensitive) == 0)
                return i;
        }
        return qsizetype(-1);
    };
    auto check = [&](const char *when) {
        for (const QString &id : std::as_const(wanted)) {
            const QByteArray what = QByteArray(when) + " \"" + id.toUtf8() + '"';
            QVERIFY2(l.indexOfId(id) == firstWithId(id), what.constData());
            ErrPair err;
            // Without the clear, the mark of the key before could be the first one found and be
            // taken for the result of this key.
            QVERIFY(ClearSelection(l, err));
            QVERIFY(SetSelection(l, id, QString(), err));
            qint32 marked = -2;
            GetSelection(l, marked, true);
            QVERIFY2(marked == firstMarked(id), what.constData());
        }
    };
    // This round has to come before the edit: it makes the list answer look-ups, so that the
    // second round shows whether append and setRow also reach whatever it kept from them.
    check("first look-up");
    if (edit.startsWith(QLatin1String("append "))) {
        l.append(parsed(edit.mid(7)));
    } else if (edit.startsWith(QLatin1String("set "))) {
        // "set 1=4=Zeta" falls into row 1, ID 4 and value Zeta.
        const QStringList parts = edit.mid(4).split(QLatin1Char('='));
        l.setRow(parts.at(0).toInt(), LookupRow{parts.at(1), parts.at(2), QString()});
    }
    check("after the edit");
    // The value form of the search is left as it was: the first row with
    // the value in any letter case, or without ID.
    ErrPair err;
    QVERIFY(ClearSelection(l, err));
    QVERIFY(SetSelection(l, QString(), QStringLiteral("DELTA"), err));
    qint32 marked = -2;
    GetSelection(l, marked, true);
    qint32 expected = -1;
    // Stops at the first hit. For the unedited names Delta is row 3; in the list that starts with
    // "=Neu" the row without ID wins, and the result is 0.
    for (qint32 i = 0; expected < 0 && i < l.rowCount(); ++i) {
        if (l.row(i).id.isEmpty() || l.row(i).value == QLatin1String("Delta"))
            expected = i;
    }
    QCOMPARE(marked, expected);
}

// Showing an entry marks its row in every list by key. A list of half a
// million names (the actors of a large catalogue) marked 2,000 times stays
// far within the bound; a search that reads the rows each time takes
// minutes.
void TestLookupLists::marksInAHugeListWithoutReadingIt()
{
    const int rows = 500000;
    LookupList l;
    // The IDs run against the rows: row 0 has ID 500000 and the last row ID 1. Small keys are
    // therefore found last by a search from the top.
    for (int i = 0; i < rows; ++i)
        l.append(LookupRow{QString::number(rows - i), QStringLiteral("Name %1").arg(i), QString()});
    QElapsedTimer timer;
    timer.start();
    ErrPair err;
    for (int n = 0; n < 2000; ++n) {
        // Keys near the list's end.
        const QString id = QString::number(1 + n % 50);
        // For n = 0 the ID is 1 and the row 499999; for n = 49 the ID is 50 and the row 499950.
        // After that the fifty keys repeat.
        const qsizetype row = rows - 1 - n % 50;
        QVERIFY(SetSelection(l, id, QString(), err));
        QCOMPARE(l.row(row).mark, LookupList::Marked);
        // Takes the mark away through row() and not with ClearSelection. After 2,000 rounds
        // GetSelection must still report no mark.
        l.row(row).mark.clear();
        QCOMPARE(l.indexOfId(id), row);
        // Checked in every round, so a slow search fails soon after 20 seconds instead of running
        // through all 2,000 rounds.
        QVERIFY2(timer.elapsed() < 20000, "marking takes as long as reading the list each time");
    }
    qint32 marked = 0;
    QCOMPARE(GetSelection(l, marked, false), QString());
    QCOMPARE(marked, -1);
}

// A list that was never filled has no row at all, not even the empty one of an empty result.
// Reading a selection from it gives -1 quietly, while the functions that change or search it
// report failure.
void TestLookupLists::listNeverFilled()
{
    LookupList never;
    ErrPair err;
    qint32 index = 5;
    int before = m_fixture->logEntries();
    QCOMPARE(GetSelection(never, index, false), QString());
    QCOMPARE(index, -1);
    QCOMPARE(GetmSelection(never, QStringLiteral("x")), -1);
    // Fails with an error number but adds nothing to the log, so the caller gets the only notice
    // of it.
    QVERIFY(!ClearSelection(never, err));
    QCOMPARE(err.lngErrNo, 9);
    QCOMPARE(m_fixture->logEntries(), before);

    // These three calls do log, one entry each. The count taken at the start still serves, because
    // the calls above left it unchanged.
    QCOMPARE(FindIndex4Entry(never, QStringLiteral("x")), -1);
    QVERIFY(!SetSelection(never, QStringLiteral("1"), QString(), err));
    QVERIFY(!SavemSelection(QStringLiteral("SELECT 1"), QString(), QString(), never, err));
    QCOMPARE(m_fixture->logEntries() - before, 3);

    // An empty row marks before a later row with the ID; two marks give the first.
    LookupList l = list({{"1", "", ""}, {"2", "Two", ""}, {"3", "Three", "-1"}});
    QVERIFY(SetSelection(l, QStringLiteral("2"), QString(), err));
    QCOMPARE(l.row(0).mark, QStringLiteral("-1"));
    QCOMPARE(l.row(1).mark, QString());
    // The returned text is empty because the value of row 0 is empty. Only the index tells this
    // from a list without a mark, which gives -1.
    QCOMPARE(GetSelection(l, index, false), QString());
    QCOMPARE(index, 0);
    QCOMPARE(FindIndex4Entry(l, QStringLiteral("tHREE")), 2);
    QCOMPARE(GetmSelection(l, QStringLiteral("four")), -1);
}

// The column merged says whether new rows can be put into the list as it stands. False means that
// the list stays untouched and the caller has to read it again.
void TestLookupLists::newRowsGoWhereAReadPutsThem_data()
{
    QTest::addColumn<bool>("cdOrder");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("merged");
    const QStringList places = {"Keller", "Dachboden", "Regal 2", "regal 10", "Ärmel"};
    const QStringList cds = {"10", "B-Seite", "9", "2,5"};
    // Texts as SQLite orders them without a collation: capitals before
    // small letters, "Ä" after both, a character beyond U+FFFF last.
    QTest::newRow("places: new ones before, between and after")
        << false << places
        << QStringList{"INSERT INTO tblAudioStandort (Standort) VALUES ('Zimmer'), ('Abstell'), "
                       "('keller'), ('Regal 1'), ('🎵 Box'), ('ﬁch')"}
        << true;
    QTest::newRow("places: none new") << false << places << QStringList{} << true;
    // The statement sorts by the text alone, so two equal texts have no fixed order and the place
    // of the new row cannot be known.
    QTest::newRow("places: one new equal to another")
        << false << places
        << QStringList{"INSERT INTO tblAudioStandort (Standort) VALUES ('Keller')"} << false;
    // One row goes and one comes, so the table still has five rows. A comparison of counts alone
    // would miss the change.
    QTest::newRow("places: one gone, one new")
        << false << places
        << QStringList{"DELETE FROM tblAudioStandort WHERE Standort = 'Keller'",
                       "INSERT INTO tblAudioStandort (Standort) VALUES ('Flur')"}
        << false;
    QTest::newRow("places: a NULL among them")
        << false << places << QStringList{"INSERT INTO tblAudioStandort (Standort) VALUES (NULL)"}
        << false;
    QTest::newRow("CD numbers: numbers first by their value")
        << true << cds
        << QStringList{"INSERT INTO tblCDNr (CDNr) VALUES ('100'), ('1'), ('A-Seite'), ('9a'), "
                       "('2,25'), ('Z'), ('0')"}
        << true;
    // 10 and 010 are equal as numbers, and the last sort key, the text, puts 010 first. The place
    // is clear, so this can be merged, unlike two equal texts.
    QTest::newRow("CD numbers: same number, other text")
        << true << cds << QStringList{"INSERT INTO tblCDNr (CDNr) VALUES ('010')"} << true;
}

// Reads a list, changes the table, merges, and compares the result with a fresh read by the same
// statement.
void TestLookupLists::newRowsGoWhereAReadPutsThem()
{
    QFETCH(bool, cdOrder);
    QFETCH(QStringList, before);
    QFETCH(QStringList, changes);
    QFETCH(bool, merged);

    const QString table = cdOrder ? QStringLiteral("tblCDNr") : QStringLiteral("tblAudioStandort");
    const QString column = cdOrder ? QStringLiteral("CDNr") : QStringLiteral("Standort");
    const QString statement =
        cdOrder ? QStringLiteral("SELECT ID, CDNr FROM tblCDNr ORDER BY IsNumeric(CDNr), "
                                 "VAL(CDNr), CDNr")
                : QStringLiteral("SELECT ID, Standort FROM tblAudioStandort ORDER BY Standort");
    // Each case starts from an empty table; the rows of the case before would otherwise be read
    // too.
    QVERIFY(CommonFixture::exec(g_conMainDB, {QStringLiteral("DELETE FROM ") + table}));
    QSqlQuery q(QSqlDatabase::database(g_conMainDB));
    for (const QString &value : before) {
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column));
        q.addBindValue(value);
        QVERIFY(q.exec());
    }
    ErrPair err;
    LookupList l;
    QVERIFY(LoadComboOrMenueData(l, true, statement, nullptr, nullptr, err));
    const QString markedId = l.row(1).id;
    QVERIFY(SetSelection(l, markedId, QString(), err));
    auto dump = [](const LookupList &list) {
        QStringList out;
        for (qsizetype i = 0; i < list.rowCount(); ++i)
            out << list.row(i).id + QLatin1Char('|') + list.row(i).value;
        return out;
    };
    // Taken after the read and before the merge, to show that a refused merge has not moved or
    // added a row.
    const QStringList read = dump(l);
    QVERIFY(CommonFixture::exec(g_conMainDB, changes));

    // The comparison function has to sort exactly as the ORDER BY of the statement does. With
    // another one the new rows would land in places where the next read does not put them.
    QCOMPARE(MergeNewLookupRows(l, table, column,
                                cdOrder ? LookupOrder::compareCDNr : LookupOrder::compareBinary),
             merged);
    if (!merged) {
        // Left as it was, for the caller to read again.
        QCOMPARE(dump(l), read);
        return;
    }
    LookupList fresh;
    QVERIFY(LoadComboOrMenueData(fresh, true, statement, nullptr, nullptr, err));
    QCOMPARE(dump(l), dump(fresh));
    // The mark stays on its row; the new rows are found by their keys.
    qint32 index = -1;
    QCOMPARE(GetSelection(l, index, true), markedId);
    // Inserted rows push later ones down, so the look-up by key must give the new positions for
    // old rows as well.
    for (qsizetype i = 0; i < fresh.rowCount(); ++i)
        QCOMPARE(l.indexOfId(fresh.row(i).id), i);
}

// In the seed, video 2 is linked to 3, 5 and 9. This test needs those links as they were, so it
// has to run before savesLinksInOneTransaction, which removes 5 and adds 7.
void TestLookupLists::marksFromLinkTable()
{
    LookupList l = list({{"3", "4:3", ""}, {"5", "16:9", ""}, {"", "", ""}, {"9", "Scope", ""}});
    ErrPair err;
    const QString sql =
        QStringLiteral("SELECT IDBildformat FROM tblVideoBildformat WHERE IDVideo = 2");
    QVERIFY(SetmSelection(l, sql, err));
    QCOMPARE(l.row(0).mark, QStringLiteral("-1"));
    QCOMPARE(l.row(1).mark, QStringLiteral("-1"));
    QCOMPARE(l.row(3).mark, QString()); // behind the first row without ID

    LookupList emptyTable;
    // After reset() the list has its one empty row, as after a statement without result. That is
    // enough for SetmSelection to succeed, and the row stays unmarked.
    emptyTable.reset();
    QVERIFY(SetmSelection(emptyTable, sql, err));
    QCOMPARE(emptyTable.row(0).mark, QString());
}

void TestLookupLists::savesLinksInOneTransaction()
{
    ErrPair err;
    const auto select = [](int video) {
        return QStringLiteral("SELECT tblVideoBildformat.IDBildformat FROM tblVideoMain INNER JOIN "
                              "tblVideoBildformat ON tblVideoMain.ID = tblVideoBildformat.IDVideo "
                              "WHERE tblVideoMain.ID =%1 GROUP BY IDBildformat")
            .arg(video);
    };
    // The insert and delete statements break off where the ID belongs; SavemSelection completes
    // them for each row. The text passed for video 1 ends in "VALUES(1, ".
    const auto insert = [](int video) {
        return QStringLiteral("INSERT INTO tblVideoBildformat (IDVideo, IDBildformat) VALUES(%1, ")
            .arg(video);
    };
    const auto remove = [](int video) {
        return QStringLiteral("DELETE FROM tblVideoBildformat WHERE IDVideo =%1 AND IDBildformat =")
            .arg(video);
    };

    // No links yet: every marked row is inserted.
    const LookupList fresh = list({{"3", "4:3", "-1"}, {"5", "16:9", ""}, {"7", "21:9", "-1"}});
    QVERIFY(SavemSelection(select(1), insert(1), remove(1), fresh, err));
    QCOMPARE(links(1), QStringList({"3", "7"}));

    // Linked 3, 5 and 9 (9 not in the list): 5 is unmarked, 7 newly marked.
    const LookupList changed = list({{"3", "4:3", "-1"}, {"5", "16:9", ""}, {"7", "21:9", "-1"}});
    // 3 is linked and marked and stays, 5 is linked but unmarked and is deleted, 7 is marked but
    // not linked and is inserted. 9 is linked but not in the list and must survive. As 3 still
    // comes first by rowid, it was not written anew.
    QVERIFY(SavemSelection(select(2), insert(2), remove(2), changed, err));
    QCOMPARE(links(2), QStringList({"3", "9", "7"}));
    // Video 3 shares format 5 with video 2, so this shows that the delete was limited to one
    // video.
    QCOMPARE(links(3), QStringList({"5"}));
}

void TestLookupLists::failedSaveLeavesLinksAsTheyWere()
{
    QVERIFY(CommonFixture::exec(g_conMainDB,
                                {"INSERT INTO tblVideoMain (ID, Filmtitel) VALUES (4, 'Four')",
                                 "INSERT INTO tblVideoBildformat VALUES (4, 3), (4, 5)"}));
    // The delete of 5 runs first, then the marked row with a broken ID fails.
    const LookupList broken = list({{"3", "4:3", "-1"}, {"5", "16:9", ""}, {"x7", "21:9", "-1"}});
    ErrPair err;
    const int before = m_fixture->logEntries();
    QVERIFY(!SavemSelection(
        QStringLiteral("SELECT IDBildformat FROM tblVideoBildformat WHERE IDVideo = 4"),
        QStringLiteral("INSERT INTO tblVideoBildformat (IDVideo, IDBildformat) VALUES(4, "),
        QStringLiteral("DELETE FROM tblVideoBildformat WHERE IDVideo = 4 AND IDBildformat ="),
        broken, err));
    QVERIFY(err.lngErrNo != 0);
    QCOMPARE(m_fixture->logEntries() - before, 1);
    // Format 5 is back, so the delete was undone together with the failed insert.
    QCOMPARE(links(4), QStringList({"3", "5"}));
}

void TestLookupLists::picturesPerRow()
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO tblMedium (ID, Medium, Icon) VALUES (?, ?, ?)")));
    // One icon that can be read, one NULL of byte array type, and one with bytes that are no
    // picture.
    const QList<QVariantList> rows = {
        {3001, "With icon", png()},
        {3002, "Without icon", QVariant(QMetaType(QMetaType::QByteArray))},
        {3003, "Broken icon", QByteArray("not a picture")}};
    for (const QVariantList &r : rows) {
        // The values are bound by position in the order ID, Medium, Icon. After exec() the
        // positions start again, so one prepared statement serves all rows.
        for (const QVariant &v : r)
            q.addBindValue(v);
        QVERIFY(q.exec());
    }
    LookupList l;
    ErrPair err;
    // Leaves out 3003, so the first load meets only a good icon and a NULL. The broken one is
    // appended further down.
    QVERIFY(LoadComboOrMenueData(
        l, true,
        QStringLiteral("SELECT ID, Medium FROM tblMedium WHERE ID IN (3001, 3002) ORDER BY ID"),
        nullptr, nullptr, err));
    QList<QImage> pictures;
    // The statement ends before the ID, which is added for each row of the list. A NULL icon is no
    // error: its place in pictures holds a null image, which keeps both lists in step.
    QVERIFY(
        LoadPicData(QStringLiteral("SELECT Icon FROM tblMedium WHERE ID = "), pictures, l, err));
    QCOMPARE(pictures.size(), 2);
    QCOMPARE(pictures.at(0).size(), QSize(4, 3));
    QVERIFY(pictures.at(1).isNull());

    l.append({QStringLiteral("3003"), QStringLiteral("Broken icon"), QString()});
    const int before = m_fixture->logEntries();
    QVERIFY(
        !LoadPicData(QStringLiteral("SELECT Icon FROM tblMedium WHERE ID = "), pictures, l, err));
    // Each function adds its own name on the way up, the inner one first, and each writes a log
    // entry, which makes two.
    QVERIFY(err.strErrDescr.endsWith(QLatin1String(" (Modul DBBitmap - Function DB2Bitmap) (Modul "
                                                   "modGlobalFunction - Function LoadPicData)")));
    QCOMPARE(m_fixture->logEntries() - before, 2);
}

void TestLookupLists::picturesOfTheListInOneStatement()
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO tblMedium (ID, Medium, Icon) VALUES (?, ?, ?)")));
    const QList<QVariantList> rows = {
        {3101, "With icon", png()},
        {3102, "Without icon", QVariant(QMetaType(QMetaType::QByteArray))},
        {3103, "Broken icon", QByteArray("not a picture")},
        {3104, "Second icon", png()}};
    for (const QVariantList &r : rows) {
        for (const QVariant &v : r)
            q.addBindValue(v);
        QVERIFY(q.exec());
    }
    // The list in its own order; a row the statement leaves out has no
    // picture, and each picture lands on its own row.
    LookupList l;
    ErrPair err;
    // Sorted downwards by name the rows are 3102, 3101, 3104, an order that differs from that of
    // the IDs. Pictures assigned in the order of reading would end up on the wrong rows.
    QVERIFY(LoadComboOrMenueData(l, true,
                                 QStringLiteral("SELECT ID, Medium FROM tblMedium WHERE ID IN "
                                                "(3101, 3102, 3104) ORDER BY Medium DESC"),
                                 nullptr, nullptr, err));
    QCOMPARE(l.row(0).id, QStringLiteral("3102"));
    QList<QImage> pictures;
    // The statement and the list overlap only in part. 3104 is listed but not read and gets a null
    // image; 3103 is read but not listed, so its broken icon must not make the call fail.
    QVERIFY(LoadPicDataOfList(
        QStringLiteral("SELECT ID, Icon FROM tblMedium WHERE ID IN (3101, 3102, 3103)"), pictures,
        l, err));
    QCOMPARE(pictures.size(), 3);
    QVERIFY(pictures.at(0).isNull());
    QCOMPARE(pictures.at(1).size(), QSize(4, 3));
    QVERIFY(pictures.at(2).isNull());

    // A broken picture of a listed row fails and keeps the pictures.
    l.append({QStringLiteral("3103"), QStringLiteral("Broken icon"), QString()});
    // Now 3103 is listed, and the same broken icon is an error. The three pictures from before
    // stay, so a caller can go on showing them.
    QVERIFY(!LoadPicDataOfList(QStringLiteral("SELECT ID, Icon FROM tblMedium"), pictures, l, err));
    QVERIFY(err.strErrDescr.endsWith(
        QLatin1String("(Modul modGlobalFunction - Function LoadPicDataOfList)")));
    QCOMPARE(pictures.size(), 3);

    // An empty list keeps its one empty slot.
    LookupList none;
    QVERIFY(
        LoadPicDataOfList(QStringLiteral("SELECT ID, Icon FROM tblMedium"), pictures, none, err));
    QCOMPARE(pictures.size(), 1);
    QVERIFY(pictures.at(0).isNull());
}

void TestLookupLists::findsComboItemAndClearsMenu()
{
    QComboBox combo;
    combo.addItem(QStringLiteral("no data"));
    combo.addItem(QStringLiteral("Berta"), 2001);
    combo.addItem(QStringLiteral("Carl"), 2003);
    QCOMPARE(FindIndex4ComboID(&combo, 2003), 2);
    // The first item has no data, and an invalid QVariant converts to 0. A search that compared
    // only the converted number would wrongly return item 0 here.
    QCOMPARE(FindIndex4ComboID(&combo, 0), -1);

    QMenu menu;
    MenuControlArray items(&menu, menu.addAction(QStringLiteral("Leereintrag")));
    items.item(0)->setChecked(true);
    items.load()->setChecked(true);
    ErrPair err;
    // Has to reach item 0 as well as the loaded item, since either can carry the check mark.
    QVERIFY(ClearMenüSelection(&items, err));
    QVERIFY(!items.item(0)->isChecked() && !items.item(1)->isChecked());
}

// Supplies main() with the application object that combo boxes and menus need. The include after
// it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLookupLists)
#include "tst_lookuplists.moc"
