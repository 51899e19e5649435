/*
 * Checks the helpers for regional settings, dates, playing times and Windows version codes, nearly
 * all of them from data tables. The locale helpers read the default QLocale, so their tests set it
 * first and cleanup puts the C locale back after each row. Playing times and version codes depend
 * on their arguments alone. The fixture lives for the whole class and supplies the log count for
 * the one test that expects an entry.
 */
#include "commonfixture.h"

#include "common/localehelpers.h"

// The user's regional settings, German dates in the user's format, playing
// times and the Windows version code.
class TestLocaleHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void widensShortDateFormat_data();
    void widensShortDateFormat();
    void readsTheUserLocale_data();
    void readsTheUserLocale();
    void unknownLocaleItemIsLogged();
    void germanDateInUserFormat_data();
    void germanDateInUserFormat();
    void playingTimes_data();
    void playingTimes();
    void windowsVersionCodes_data();
    void windowsVersionCodes();

private:
    std::unique_ptr<CommonFixture> m_fixture;
};

namespace {
// Language and country are both fixed, so the expected formats do not depend on the settings of
// the machine running the tests.
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);
} // namespace

void TestLocaleHelpers::initTestCase()
{
    m_fixture = std::make_unique<CommonFixture>();
}
void TestLocaleHelpers::cleanupTestCase()
{
    m_fixture.reset();
}
// Qt Test calls this after each test function and, in data-driven tests, after each row, also when
// a comparison has failed. No locale leaks into the next row.
void TestLocaleHelpers::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestLocaleHelpers::widensShortDateFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("widened");
    QTest::newRow("day and month single") << "d.M.yyyy"
                                          << "dd.MM.yyyy";
    QTest::newRow("US") << "M/d/yy"
                        << "MM/dd/yyyy";
    QTest::newRow("two-digit year") << "dd.MM.yy"
                                    << "dd.MM.yyyy";
    QTest::newRow("ISO unchanged") << "yyyy-MM-dd"
                                   << "yyyy-MM-dd";
    // Only a single d or M is doubled and only yy becomes yyyy. In dd-MMM-yy the day and the month
    // name are left alone and the year alone grows, giving dd-MMM-yyyy.
    QTest::newRow("month name kept") << "dd-MMM-yy"
                                     << "dd-MMM-yyyy";
    QTest::newRow("one year letter kept") << "d.M.y"
                                          << "dd.MM.y";
}

void TestLocaleHelpers::widensShortDateFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, widened);
    QCOMPARE(WidenShortDateFormat(format), widened);
}

void TestLocaleHelpers::readsTheUserLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("shortDate");
    QTest::newRow("German") << German << ","
                            << "."
                            << "dd.MM.yyyy";
    // The short date is the widened form, with two digits for day and month and four for the year.
    // The separator is the character between these parts.
    QTest::newRow("English") << English << "."
                             << "/"
                             << "MM/dd/yyyy";
}

void TestLocaleHelpers::readsTheUserLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, decimal);
    QFETCH(QString, separator);
    QFETCH(QString, shortDate);
    QLocale::setDefault(locale);
    QCOMPARE(GetSystemDecimalSplitter(), decimal);
    QString sep;
    QString format;
    ErrPair err;
    QVERIFY(GetSystemDateFormat(sep, format, err));
    QCOMPARE(sep, separator);
    QCOMPARE(format, shortDate);
}

void TestLocaleHelpers::unknownLocaleItemIsLogged()
{
    // Entries from earlier tests may already be in the log, so the difference is compared: one
    // unknown item adds exactly one entry and yields an empty string.
    const int before = m_fixture->logEntries();
    QCOMPARE(GetSystemLocaleInfo(4711), QString());
    QCOMPARE(m_fixture->logEntries() - before, 1);
}

void TestLocaleHelpers::germanDateInUserFormat_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("expected");
    QTest::newRow("German stays") << German << "15.03.2004"
                                  << "15.03.2004";
    QTest::newRow("English month first") << English << "15.03.2004"
                                         << "03/15/2004";
    // Day, month and year are taken by position: 15, 03 and 2004 are found whatever stands between
    // them, and the output uses the separator of the locale.
    QTest::newRow("other separators are not looked at") << German << "15-03-2004"
                                                        << "15.03.2004";
    // Reading by position needs all ten characters, so a date without leading zeros gives an empty
    // string, not a guess.
    QTest::newRow("eight characters") << German << "1.3.2004"
                                      << "";
    QTest::newRow("empty") << English << ""
                           << "";
    // The length is right, but the parts have to form a real date as well.
    QTest::newRow("no such day") << German << "31.02.2004"
                                 << "";
}

void TestLocaleHelpers::germanDateInUserFormat()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, german);
    QFETCH(QString, expected);
    QLocale::setDefault(locale);
    QCOMPARE(GetLocaleDateFromGerman(german), expected);
}

void TestLocaleHelpers::playingTimes_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("unit");
    QTest::addColumn<bool>("alwaysHours");
    QTest::addColumn<QString>("expected");
    QTest::newRow("audio 0") << 0 << 1 << "Audio" << true << false << "0:00 Min.";
    QTest::newRow("audio 59") << 59 << 1 << "Audio" << false << false << "0:59";
    QTest::newRow("audio 60") << 60 << 1 << "Audio" << false << false << "1:00";
    QTest::newRow("audio 3599") << 3599 << 1 << "Audio" << false << false << "59:59";
    QTest::newRow("audio 3600 with unit")
        << 3600 << 1 << "Audio" << true << false << "1:00:00 Std.";
    // Audio times are in seconds: 3723 = 1 * 3600 + 2 * 60 + 3. Hours appear from 3600 on, and
    // minutes then get a leading zero.
    QTest::newRow("audio 3723") << 3723 << 1 << "Audio" << false << false << "1:02:03";
    // Forcing the hours changes the digits but not the unit: 226 seconds stay below an hour and
    // keep Min.
    QTest::newRow("audio always hours") << 226 << 1 << "Audio" << true << true << "0:03:46 Min.";
    QTest::newRow("audio seconds with unit") << 226 << 0 << "Audio" << true << false << "226 Sek.";
    QTest::newRow("audio in small letters") << 226 << 1 << "audio" << false << false << "3:46";
    // Video times are in minutes, so 45 becomes 0:45 with the unit for hours, and 600 becomes
    // 10:00. Format 0 leaves the number as it is and adds the unit of the category, Sek. or Min.
    QTest::newRow("video 45 with unit") << 45 << 1 << "Video" << true << false << "0:45 Std.";
    QTest::newRow("video 600") << 600 << 1 << "Video" << false << false << "10:00";
    QTest::newRow("video minutes with unit") << 112 << 0 << "Video" << true << false << "112 Min.";
    QTest::newRow("DVD archive") << 112 << 1 << "DVDArchiv" << false << true << "1:52";
    // An unknown category or format gives the bare number, even though a unit is asked for.
    QTest::newRow("other category") << 112 << 1 << "Cover" << true << false << "112";
    QTest::newRow("other format") << 112 << 2 << "Audio" << true << false << "112";
}

void TestLocaleHelpers::playingTimes()
{
    QFETCH(int, time);
    QFETCH(int, format);
    QFETCH(QString, module);
    QFETCH(bool, unit);
    QFETCH(bool, alwaysHours);
    QFETCH(QString, expected);
    QCOMPARE(GetTimeFromLong(time, format, module, unit, alwaysHours), expected);
}

void TestLocaleHelpers::windowsVersionCodes_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("code");
    QTest::newRow("98") << 1 << 4 << 10 << 1998 << 0;
    QTest::newRow("98 SE") << 1 << 4 << 10 << 2222 << 1;
    // The high word 0x040A repeats the version, 4 and 10, above the build number. Only the low
    // word, 1998, may count, or the code would differ from that of the plain build.
    QTest::newRow("98 build in the high word") << 1 << 4 << 10 << (0x40A0000 | 1998) << 0;
    QTest::newRow("Me") << 1 << 4 << 90 << 3000 << 2;
    // 9 is the code for versions without one of their own. The platform matters too: 4.0 gives 9
    // on platform 1 but 3 on platform 2.
    QTest::newRow("95") << 1 << 4 << 0 << 950 << 9;
    QTest::newRow("NT 4") << 2 << 4 << 0 << 1381 << 3;
    QTest::newRow("2000") << 2 << 5 << 0 << 2195 << 4;
    QTest::newRow("XP") << 2 << 5 << 1 << 2600 << 5;
    QTest::newRow("2003") << 2 << 5 << 2 << 3790 << 9;
    QTest::newRow("6.2") << 2 << 6 << 2 << 9200 << 6;
    QTest::newRow("10") << 2 << 10 << 0 << 19045 << 9;
    QTest::newRow("other platform") << 0 << 6 << 0 << 0 << 9;
}

void TestLocaleHelpers::windowsVersionCodes()
{
    QFETCH(int, platform);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(int, code);
    QCOMPARE(OSVersionCode(platform, major, minor, build), code);
    // This result does not depend on the row; it is the code for the system the tests run on.
    QCOMPARE(GetOSVersion(), 9);
}

QTEST_MAIN(TestLocaleHelpers)
#include "tst_localehelpers.moc"
