/*
 * Checks the functions that fill a combo box with birth years, countries or the states of a
 * country. Each test builds its own box, calls the function and compares the entry count and the
 * entries at known positions. Years and countries are appended to what the box holds, while states
 * replace it. The last two tests set the global g_strDBLanguage themselves, so neither relies on a
 * value left by the other.
 */
#include "commonfixture.h"

#include "common/fixedlists.h"

#include <QComboBox>

// Years of birth, countries by the database language and the states of a
// country.
class TestFixedLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void yearsAreAddedEachTime();
    void countriesByDatabaseLanguage_data();
    void countriesByDatabaseLanguage();
    void statesOfACountry_data();
    void statesOfACountry();

private:
    std::unique_ptr<CommonFixture> m_fixture;
};

void TestFixedLists::initTestCase()
{
    m_fixture = std::make_unique<CommonFixture>();
}
void TestFixedLists::cleanupTestCase()
{
    m_fixture.reset();
}

void TestFixedLists::yearsAreAddedEachTime()
{
    QComboBox combo;
    GetYears(&combo);
    // The list runs from 1930 to ten years before the current year, both included. In 2024 that
    // would give last = 2014 and 2014 - 1930 + 1 = 85 entries, then 170 after the second call.
    const int last = QDate::currentDate().year() - 10;
    QCOMPARE(combo.count(), last - 1930 + 1);
    QCOMPARE(combo.itemText(0), QStringLiteral("1930"));
    QCOMPARE(combo.itemText(combo.count() - 1), QString::number(last));
    GetYears(&combo);
    QCOMPARE(combo.count(), 2 * (last - 1930 + 1));
}

void TestFixedLists::countriesByDatabaseLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::newRow("German in small letters") << "de" << 4 << "Deutschland";
    QTest::newRow("English") << "EN" << 239 << "Afghanistan";
    QTest::newRow("no language") << "" << 239 << "Afghanistan";
}

void TestFixedLists::countriesByDatabaseLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    QFETCH(QString, first);
    g_strDBLanguage = language;
    QComboBox combo;
    // This entry has to survive the call, so the box ends up with count + 1 entries and the first
    // country stands at index 1.
    combo.addItem(QStringLiteral("kept"));
    GetLänder(&combo);
    QCOMPARE(combo.count(), count + 1);
    QCOMPARE(combo.itemText(1), first);
    QCOMPARE(combo.itemText(combo.count() - 1), QStringLiteral("---Andere---"));
    // Both branches look at the entry just before ---Andere---. The German box holds 4 + 1 = 5
    // entries, which makes that index 3.
    if (count == 4)
        QCOMPARE(combo.itemText(3), QStringLiteral("Österreich"));
    else
        QCOMPARE(combo.itemText(combo.count() - 2), QStringLiteral("Zimbabwe"));
}

void TestFixedLists::statesOfACountry_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("germany in small letters") << "germany" << 16 << "Baden-Württemberg"
                                              << "Thüringen";
    QTest::newRow("Deutschland") << "Deutschland" << 16 << "Baden-Württemberg"
                                 << "Thüringen";
    QTest::newRow("Österreich") << "ÖSTERREICH" << 9 << "Burgenland"
                                << "Wien";
    QTest::newRow("Switzerland") << "switzerland" << 26 << "Aargau"
                                 << "Zürich";
    QTest::newRow("USA") << "USA" << 50 << "Alabama"
                         << "Wyoming";
    // Without a list of states the catch-all is the sole entry, so first and last both name index
    // 0.
    QTest::newRow("country without a list") << "France" << 1 << "---Andere---"
                                            << "---Andere---";
    QTest::newRow("the other entry") << "---Andere---" << 1 << "---Andere---"
                                     << "---Andere---";
}

void TestFixedLists::statesOfACountry()
{
    QFETCH(QString, country);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    g_strDBLanguage = QStringLiteral("EN");
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    // The second run starts from a filled box: Germany has to stay at 16 entries and not grow to
    // 32.
    for (int run = 0; run < 2; ++run) {
        GetBundesländer(country, &combo);
        QCOMPARE(combo.count(), count);
        QCOMPARE(combo.itemText(0), first);
        QCOMPARE(combo.itemText(count - 1), last);
    }
}

QTEST_MAIN(TestFixedLists)
#include "tst_fixedlists.moc"
