/*
 * Tests the number-block storage and the number generator without any dialog. Blocks travel
 * through the global record udtNumberBlock: a test fills it or has LoadSetting fill it, and
 * SaveSetting writes it to the table, so the order of these calls matters. Each test and each data
 * row starts on a newly opened catalogue, which keeps the expected counts and numbers exact.
 */
#include "common/commonfixture.h"

#include "wizards/numberblockwizzard.h"

#include <QtTest>

// Number blocks over a real catalogue: the name list, load and save, and
// the next free number for CD numbers and film numbers.
class tst_NumberBlocks : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CommonFixture> fixture;

    // Saves a new block and returns its ID, taking the highest ID for the newest row. The global
    // record is cleared first, because SaveSetting after a LoadSetting changes the loaded block
    // instead of adding one.
    static qint16 addBlock(const QString &name, qint32 start, qint32 end, quint8 modul)
    {
        NumberBlockWizzard w;
        w.CleanUpGlobalUDT();
        udtNumberBlock.Name = name;
        udtNumberBlock.Startnummer = start;
        udtNumberBlock.Endnummer = end;
        udtNumberBlock.Modul = modul;
        w.SaveSetting();
        return qint16(
            CommonFixture::rows(g_conMainDB, QStringLiteral("SELECT MAX(ID) FROM tblNummernBlöcke"))
                .value(0)
                .toInt());
    }

private Q_SLOTS:
    void init()
    {
        fixture.reset(new CommonFixture);
        QVERIFY(fixture->openCatalogue());
    }
    void cleanup() { fixture.reset(); }

    void nameListByStartWithSpareRow()
    {
        NumberBlockWizzard w;
        QVector<NumberBlockName> list;
        w.GetNumberBlockNameList(QStringLiteral("Audio"), list);
        // Even without any block the list has one entry, the empty spare row.
        QCOMPARE(list.size(), 1);
        QVERIFY(list.first().id.isEmpty());

        // The higher range is saved first, so that order by start and order by ID differ.
        const qint16 high = addBlock(QStringLiteral("Rock"), 500, 599, 0);
        const qint16 low = addBlock(QStringLiteral("Pop"), 100, 199, 0);
        addBlock(QStringLiteral("Filme"), 1, 99, 1);
        w.GetNumberBlockNameList(QStringLiteral("Audio"), list);
        // Rock, Pop and the spare row; "Filme" belongs to module 1 and is left out.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).text, QStringLiteral("Pop (100-199)"));
        QCOMPARE(list.at(0).id, QString::number(low));
        QCOMPARE(list.at(1).id, QString::number(high));
        QVERIFY(list.at(2).text.isEmpty() && list.at(2).id.isEmpty());

        // Saving a loaded block changes it; deleting removes it.
        w.LoadSetting(low);
        QCOMPARE(udtNumberBlock.Name, QStringLiteral("Pop"));
        udtNumberBlock.Endnummer = 299;
        w.SaveSetting();
        // Loading again overwrites the global record, so the 299 compared next comes from the
        // table and not from the assignment above.
        w.LoadSetting(low);
        QCOMPARE(udtNumberBlock.Endnummer, 299);
        w.DeleteSetting(low);
        w.LoadSetting(low);
        // An ID of -1 marks that no block was loaded.
        QCOMPARE(udtNumberBlock.ID, qint16(-1));
    }

    void nextNumber_data()
    {
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("expected");

        QTest::newRow("nothing in use: the start") << QStringList() << 100 << 199 << 100;
        // The highest used number is 150, so 151 follows; the free 101 is not filled.
        QTest::newRow("highest inside plus one, gaps stay")
            << QStringList{"100", "150", "120"} << 100 << 199 << 151;
        // 99 and 250 lie outside 100 to 199, which leaves 101 and gives 102.
        QTest::newRow("numbers outside the range do not count")
            << QStringList{"99", "250", "101"} << 100 << 199 << 102;
        // "A12" and "x" count as 0, below the start of 100, so only 105 matters.
        QTest::newRow("text numbers never count above 0")
            << QStringList{"A12", "x", "105"} << 100 << 199 << 106;
        // Here 0 lies inside the range, but 3 is higher and gives 4.
        QTest::newRow("text numbers inside a range with 0 count as 0")
            << QStringList{"A12", "3"} << 0 << 10 << 4;
        QTest::newRow("the end number itself is given") << QStringList{"198"} << 100 << 199 << 199;
        // 199 plus one would be 200, past the end: the number becomes -1 and the call returns
        // false.
        QTest::newRow("used up") << QStringList{"199"} << 100 << 199 << -1;
    }
    void nextNumber()
    {
        QFETCH(QStringList, used);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, expected);
        for (const QString &n : used)
            QVERIFY(CommonFixture::exec(g_conMainDB, {QStringLiteral("INSERT INTO tblCDNr (CDNr) "
                                                                     "VALUES ('%1')")
                                                          .arg(n)}));
        const qint16 id = addBlock(QStringLiteral("Block"), start, end, 0);
        // Starts at 0, so a -1 can only come from the call.
        qint32 number = 0;
        ErrPair err;
        const bool ok = NumberBlockWizzard().GenerateNumberFromBlock(id, number, 1, err);
        QCOMPARE(number, qint32(expected));
        QCOMPARE(ok, expected != -1);
        // A used-up block is no error in err; it shows only in the number, the return value and
        // the message.
        QCOMPARE(err.lngErrNo, 0);
        if (expected == -1) {
            QCOMPARE(fixture->messages->shown.size(), 1);
            QVERIFY(fixture->messages->shown.first().text.contains(
                QStringLiteral("Der Batch-Update wird nun abgebrochen")));
        } else {
            QVERIFY(fixture->messages->shown.isEmpty());
        }
    }

    void filmNumbersOfVideoEntries()
    {
        QVERIFY(CommonFixture::exec(g_conMainDB,
                                    {QStringLiteral("INSERT INTO tblVideoMain (Filmtitel, FilmNr) "
                                                    "VALUES ('a', 7), ('b', 12), ('c', 40)")}));
        const qint16 id = addBlock(QStringLiteral("Filme"), 1, 20, 1);
        qint32 number = 0;
        ErrPair err;
        QVERIFY(NumberBlockWizzard().GenerateNumberFromBlock(id, number, 0, err));
        // 7 and 12 lie within 1 to 20 and 40 does not, so 12 plus one is given.
        QCOMPARE(number, 13);
    }
};

// Creates only a QCoreApplication, so no test here may build a widget.
QTEST_GUILESS_MAIN(tst_NumberBlocks)
#include "tst_numberblocks.moc"
