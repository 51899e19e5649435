// Requests and answers of the three cover services, the side page's
// picture link, the drawing size of a dropped picture, the presets of the
// search and upload dialogs and the upload's remote name.
#include "coverexchange/coverservices.h"
#include "platform/services.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace CoverServices;
using Outcome = Answer::Outcome;

namespace {

// A cover-exchange answer of `titles` found titles, each block twelve lines
// long; `extraLines` lines follow the last block before the table ends.
QString exchangePage(int titles, int extraLines = 1, const QString &count = QString())
{
    // The twelve entries per title matter: the reader steps through the table by line number, so a
    // test that changes this text must keep the line count. The heading is joined on afterwards,
    // so its arg() never touches percent signs in the table lines, such as width=100%.
    QStringList lines;
    for (int k = 0; k < titles; ++k) {
        // Title 0 opens the table and the later ones open a row, so the table tag takes the place
        // of a line and does not shift the blocks. With k = 0 the caption parts are "Titel 0" and
        // "Teil 0", which other tests search for literally.
        lines << (k == 0 ? QStringLiteral("<table width=100%>") : QStringLiteral("<tr>"))
              << QStringLiteral("<td>")
              << QStringLiteral("<strong>Titel %1 <small>Teil %1</small></strong>").arg(k)
              << QStringLiteral("</td>") << QStringLiteral("<td>")
              << QStringLiteral("<a href=\"javascript:openCentered('/p.php?id=%1')\">V</a>").arg(k)
              << QStringLiteral("x") << QStringLiteral("x") << QStringLiteral("x")
              << QStringLiteral(
                     "| <a href=\"javascript:s('/c.php?id=%1&s=f')\"><strong>Front</strong></a>")
                     .arg(k)
              << QStringLiteral("x") << QStringLiteral("x");
    }
    // The first of these lines closes the table. With 0 the text runs from the last block straight
    // into the closing "Ende" line, which is how a table without a following line is tested.
    for (int i = 0; i < extraLines; ++i)
        lines << QStringLiteral("</table>");
    // The heading and the end use CR LF while the table lines are joined with a bare LF, so the
    // reader meets both kinds of line end in one page.
    return QStringLiteral("<h1>Gefundene Cover: %1</h1>\r\n")
               .arg(count.isEmpty() ? QString::number(titles) : count) +
           lines.join(QLatin1Char('\n')) + QStringLiteral("\r\nEnde");
}

// Hex MD5 in lower case, as toHex() writes it. The expected addresses are compared character by
// character, so the case of the digits counts.
QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

// Qt Test runs the private slots in the order declared here, with initTestCase first and
// cleanupTestCase last. A slot named like a test plus "_data" fills that test's table, so the two
// names must be changed together. The slots share one settings store, so a test that alters a
// setting has to put it back for those after it.
class TestCoverServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void requests_data();
    void requests();
    void noAddressWithoutBaseOrLanguage();
    void categoryCodes_data();
    void categoryCodes();
    void exchangeFixturePage();
    void exchangeBlocks_data();
    void exchangeBlocks();
    void exchangeCapsAt600Lines();
    void exchangeTitleLine_data();
    void exchangeTitleLine();
    void exchangeEightSides();
    void brokenAnswers_data();
    void brokenAnswers();
    void secondEnglish();
    void firstEnglish();
    void pictureLinks_data();
    void pictureLinks();
    void siteLinks_data();
    void siteLinks();
    void fit_data();
    void fit();
    void searchPreselection_data();
    void searchPreselection();
    void uploadPreselection_data();
    void uploadPreselection();
    void remoteNames_data();
    void remoteNames();

private:
    // Holds the settings of this run, so the user's own are not touched. It is removed with the
    // test object, which happens after cleanupTestCase has detached the store.
    QTemporaryDir m_dir;
};

void TestCoverServices::initTestCase()
{
    // The store has to be in place before the first setSetting below, as those values are what the
    // address functions read.
    Services::setSettings(new IniSettingsStore(m_dir.path()));
    // This base ends in a slash and the two English ones do not. The expected addresses have
    // exactly one slash after the host in either case.
    setSetting(ExchangeBaseKey, QStringLiteral("http://covers.example.test/"));
    setSetting(English1BaseKey, QStringLiteral("http://one.example.test"));
    setSetting(English2BaseKey, QStringLiteral("https://two.example.test"));
    setSetting(PartnerIdKey, QStringLiteral("partner7"));
    setSetting(PartnerKeyAKey, QStringLiteral("AAAAAAAAAAAAAAAA"));
    setSetting(PartnerKeyBKey, QStringLiteral("BBBBBBBBBBBBBBBB"));
}

void TestCoverServices::cleanupTestCase()
{
    // Detaches the store while its directory still exists, as m_dir lives until the test object is
    // destroyed.
    Services::setSettings(nullptr);
}

void TestCoverServices::requests_data()
{
    QTest::addColumn<QString>("language");
    // With EN, 1 selects the first English service and 0 the second. The German rows use 0.
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    // Characters that mean something in an address must be escaped inside the text: the ampersand
    // becomes %26, the slash %2F and the question mark %3F. An unescaped ampersand would end the
    // "what" value after "Tom ".
    QTest::newRow("exchange")
        << "DE" << 0 << "Tom & Jerry/1?"
        << "dvd"
        << "http://covers.example.test/"
           "search.php?action=search&what=Tom%20%26%20Jerry%2F1%3F&category=dvd";
    // The umlaut goes out as the single Latin-1 byte E4; UTF-8 would give %C3%A4. The lower-case
    // "de" also shows that the case of the language does not matter.
    QTest::newRow("exchange, umlaut as one byte")
        << "de" << 0 << "Bär"
        << "audio"
        << "http://covers.example.test/search.php?action=search&what=B%E4r&category=audio";
    // Key A comes before the text, and the digest covers the plain text, not its percent-encoded
    // form in the address.
    const QString a = md5("AAAAAAAAAAAAAAAA" + QByteArray("Tom & Jerry"));
    QTest::newRow("first English: digest of key A and the text as typed")
        << "EN" << 1 << "Tom & Jerry"
        << "music"
        << "http://one.example.test/api/search/partner7/" + a + "/Tom%20%26%20Jerry";
    // Here the order is reversed, text first and then key B. The digest is taken over Latin-1
    // bytes, so the umlaut is written as \xe4; the escape ends there because "r" is no hex digit.
    // The trailing space belongs to the digest and reappears as %20 in the address, so the text
    // must not be trimmed.
    const QString b = md5(QByteArray("B\xe4r ") + "BBBBBBBBBBBBBBBB");
    QTest::newRow("second English: digest of the text and key B")
        << "EN" << 0 << QStringLiteral("Bär ") << "ps2"
        << "https://two.example.test/api/covers?userid=partner7&title=B%E4r%20&hash=" + b +
               "&section=ps2";
}

void TestCoverServices::requests()
{
    QFETCH(QString, language);
    QFETCH(int, service);
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(searchAddress(language, service, text, code), expected);
}

void TestCoverServices::noAddressWithoutBaseOrLanguage()
{
    // A language without a service gives an empty address even though the bases are set.
    QVERIFY(searchAddress(QStringLiteral("FR"), 0, QStringLiteral("x"), QStringLiteral("dvd"))
                .isEmpty());
    // An empty base must also give an empty address, not a relative one that starts with the path.
    setSetting(English2BaseKey, QString());
    QVERIFY(searchAddress(QStringLiteral("EN"), 0, QStringLiteral("x"), QStringLiteral("dvd"))
                .isEmpty());
    // Puts the base back to the value from initTestCase, since the store is shared with the slots
    // that follow.
    setSetting(English2BaseKey, QStringLiteral("https://two.example.test"));
}

void TestCoverServices::categoryCodes_data()
{
    // The same dialog text has its own code per language: "PC-Games" is "spiele" for German and
    // "pc" for English. An unknown text gives an empty code.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("en");
    QTest::newRow("Audio") << "Audio"
                           << "audio"
                           << "music";
    QTest::newRow("PlayStation 2") << "PlayStation 2"
                                   << "psx2"
                                   << "ps2";
    QTest::newRow("PC-Games, any case") << "pc-games"
                                        << "spiele"
                                        << "pc";
    QTest::newRow("HD-DVD") << "HD-DVD"
                            << "hddvd"
                            << "hddvd";
    QTest::newRow("unknown") << "Kassette"
                             << ""
                             << "";
}

void TestCoverServices::categoryCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, de);
    QFETCH(QString, en);
    // The three calls also cover the language argument: upper and lower case are accepted, and a
    // language without a service gives an empty code even for a known text.
    QCOMPARE(categoryCode(text, QStringLiteral("DE")), de);
    QCOMPARE(categoryCode(text, QStringLiteral("en")), en);
    QCOMPARE(categoryCode(text, QStringLiteral("FR")), QString());
}

void TestCoverServices::exchangeFixturePage()
{
    // TAVLIN_TEST_DATA must be a string literal set by the build, because it is joined to the path
    // at compile time.
    QFile f(QStringLiteral(TAVLIN_TEST_DATA "/coverexchange/search_de.html"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so decoding the page cannot fail.
    const Answer a = readExchangePage(QString::fromLatin1(f.readAll()), QStringLiteral("dvd"));
    QCOMPARE(a.outcome, Outcome::Rows);
    QCOMPARE(a.count, QStringLiteral("2"));
    QCOMPARE(a.rows.size(), 2);
    QCOMPARE(a.rows[0].caption, QStringLiteral("Matrix --> Special Edition"));
    QCOMPARE(a.rows[0].previewLink, QStringLiteral("/preview.php?id=0"));
    QCOMPARE(a.rows[0].sides.size(), 3);
    // A relative link is handed on as it stands in the page and an absolute one stays absolute.
    // Turning them into full addresses is left to siteUrl.
    QCOMPARE(a.rows[0].sides[1].name, QStringLiteral("Back"));
    QCOMPARE(a.rows[0].sides[1].link, QStringLiteral("/cover.php?id=10&side=back"));
    QCOMPARE(a.rows[0].sides[2].link,
             QStringLiteral("http://covers.example.test/cover.php?id=10&side=cd"));
    // An empty subtitle adds no arrow; the ampersand stays single.
    QCOMPARE(a.rows[1].caption, QStringLiteral("Tom & Jerry"));
    QVERIFY(!a.capped);
}

void TestCoverServices::exchangeBlocks_data()
{
    // A block counts only if at least one more line follows it. Three titles with one extra line
    // make 37 lines and three rows; without it there are 36 lines and the third block is lost. A
    // single block of 12 lines therefore gives no row.
    QTest::addColumn<int>("titles");
    QTest::addColumn<int>("extraLines");
    QTest::addColumn<int>("rows");
    QTest::newRow("one line after the last block") << 3 << 1 << 3;
    QTest::newRow("table ends right after a block") << 3 << 0 << 2;
    QTest::newRow("fewer than 13 lines") << 1 << 0 << 0;
}

void TestCoverServices::exchangeBlocks()
{
    QFETCH(int, titles);
    QFETCH(int, extraLines);
    QFETCH(int, rows);
    const Answer a = readExchangePage(exchangePage(titles, extraLines), QStringLiteral("dvd"));
    // The outcome is Rows even in the case with 0 rows, so callers must not take Rows to mean that
    // the list has entries.
    QCOMPARE(a.outcome, Outcome::Rows);
    QCOMPARE(a.rows.size(), rows);
}

void TestCoverServices::exchangeCapsAt600Lines()
{
    // 50 blocks and one more line: exactly 601 lines.
    Answer a = readExchangePage(exchangePage(50, 1), QStringLiteral("dvd"));
    // 50 x 12 + 1 = 601 lines still yield all 50 titles, but the answer is already marked as
    // capped.
    QCOMPARE(a.rows.size(), 50);
    QVERIFY(a.capped);
    a = readExchangePage(exchangePage(70, 1), QStringLiteral("dvd"));
    // 70 titles make 841 lines, and reading stops after the same 50 rows.
    QCOMPARE(a.rows.size(), 50);
    QVERIFY(a.capped);
    a = readExchangePage(exchangePage(49, 1), QStringLiteral("dvd"));
    // 49 x 12 + 1 = 589 lines stay below the limit, so nothing is marked.
    QCOMPARE(a.rows.size(), 49);
    QVERIFY(!a.capped);
}

void TestCoverServices::exchangeTitleLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("caption");
    // The small tags become the arrow only if there is a subtitle between them, and not for the
    // audio category, where the caption keeps the tags as text. The category code passed to the
    // reader thus changes the caption.
    QTest::newRow("subtitle") << "<strong>Matrix <small>Special</small></strong>"
                              << "dvd"
                              << "Matrix --> Special";
    QTest::newRow("empty subtitle") << "<strong>Matrix <small></small></strong>"
                                    << "dvd"
                                    << "Matrix";
    QTest::newRow("audio keeps the markers") << "<strong>Album <small>Live</small></strong>"
                                             << "audio"
                                             << "Album <small>Live</small>";
}

void TestCoverServices::exchangeTitleLine()
{
    QFETCH(QString, line);
    QFETCH(QString, code);
    QFETCH(QString, caption);
    QString page = exchangePage(1, 1);
    // The search text must match what exchangePage writes for title 0. If the two drift apart
    // nothing is replaced, and the caption comparison fails on "Titel 0".
    page.replace(QStringLiteral("<strong>Titel 0 <small>Teil 0</small></strong>"), line);
    const Answer a = readExchangePage(page, code);
    QCOMPARE(a.rows.size(), 1);
    QCOMPARE(a.rows[0].caption, caption);
}

void TestCoverServices::exchangeEightSides()
{
    // Ten sides are packed into one line in place of the single one, so the block keeps its twelve
    // lines.
    QString page = exchangePage(1, 1);
    QString sides;
    for (int i = 0; i < 10; ++i)
        sides +=
            QStringLiteral("| <a href=\"javascript:s('/c%1')\"><strong>S%1</strong></a> ").arg(i);
    page.replace(
        QStringLiteral("| <a href=\"javascript:s('/c.php?id=0&s=f')\"><strong>Front</strong></a>"),
        sides);
    const Answer a = readExchangePage(page, QStringLiteral("dvd"));
    // Sides 0 to 7 are kept and the last two dropped. Reaching this limit is not an error, so
    // sidesRead stays true.
    QCOMPARE(a.rows[0].sides.size(), 8);
    QCOMPARE(a.rows[0].sides[7].link, QStringLiteral("/c7"));
    QVERIFY(a.rows[0].sidesRead);

    // A side without its link: the sides read so far stay, the row says so.
    page = exchangePage(1, 1);
    // The second side has a name but no link, and it sits on the same line so that the block
    // length does not change.
    page.replace(QStringLiteral("<strong>Front</strong></a>"),
                 QStringLiteral("<strong>Front</strong></a> | <strong>Back</strong>"));
    page.replace(QStringLiteral("javascript:s('/c.php?id=0&s=f')"),
                 QStringLiteral("javascript:s('/c.php')"));
    const Answer b = readExchangePage(page, QStringLiteral("dvd"));
    // Only Front is kept. sidesRead is false, which tells this case apart from a row that really
    // has one side.
    QCOMPARE(b.rows[0].sides.size(), 1);
    QVERIFY(!b.rows[0].sidesRead);
}

void TestCoverServices::brokenAnswers_data()
{
    QTest::addColumn<int>("service"); // 2 exchange, 1 first English, 0 second
    QTest::addColumn<QByteArray>("answer");
    // Carried as an int, so that the enum needs no metatype declaration for the table.
    QTest::addColumn<int>("outcome");

    QTest::newRow("exchange without marker")
        << 2 << QByteArray("<html>Wartung</html>") << int(Outcome::Unreadable);
    // The count decides before the table is looked for: 0 means no results although the page has
    // no table, while 3 without a table is a broken answer.
    QTest::newRow("exchange count 0")
        << 2 << QByteArray("Gefundene Cover: 0<br>") << int(Outcome::NoResults);
    QTest::newRow("exchange without table")
        << 2 << QByteArray("Gefundene Cover: 3<p>") << int(Outcome::Broken);
    // The success status is already there when the text breaks off, but XML that is not complete
    // counts as unreadable.
    QTest::newRow("second: not XML")
        << 0 << QByteArray("<response><status>success") << int(Outcome::Unreadable);
    // The title in this answer is ignored because the status is checked first.
    QTest::newRow("second: failure status")
        << 0
        << QByteArray("<response><status>error</status><title><name>x</name></title></response>")
        << int(Outcome::Unreadable);
    QTest::newRow("second: no title")
        << 0 << QByteArray("<response><status>success</status></response>")
        << int(Outcome::NoResults);
    QTest::newRow("first: not XML")
        << 1 << QByteArray("Service Unavailable") << int(Outcome::Unreadable);
    // Error code 3 is the one failure that means nothing was found; the row below with code 7 is
    // unreadable.
    QTest::newRow("first: nothing found")
        << 1 << QByteArray("<rsp stat=\"fail\"><err code=\"3\" msg=\"none\"/></rsp>")
        << int(Outcome::NoResults);
    QTest::newRow("first: other failure")
        << 1 << QByteArray("<rsp stat=\"fail\"><err code=\"7\"/></rsp>")
        << int(Outcome::Unreadable);
    // Unlike the second English service, which reports NoResults without a title, an ok answer
    // without titles counts as Rows here.
    QTest::newRow("first: ok without titles")
        << 1 << QByteArray("<rsp stat=\"ok\"/>") << int(Outcome::Rows);
}

void TestCoverServices::brokenAnswers()
{
    QFETCH(int, service);
    QFETCH(QByteArray, answer);
    QFETCH(int, outcome);
    Answer a;
    if (service == 2)
        a = readExchangePage(QString::fromLatin1(answer), QStringLiteral("dvd"));
    else if (service == 1)
        a = readFirstEnglish(answer);
    else
        a = readSecondEnglish(answer, QStringLiteral("dvd"));
    QCOMPARE(int(a.outcome), outcome);
    // succeeded() must be true for Rows and false for the other outcomes, NoResults included.
    QCOMPARE(a.succeeded(), outcome == int(Outcome::Rows));
    // Just one row of the table gets here, the ok answer without titles, so the count must be "0"
    // and not empty.
    if (a.outcome == Outcome::Rows)
        QCOMPARE(a.count, QStringLiteral("0"));
}

void TestCoverServices::secondEnglish()
{
    // The stats hold a number per category. The code "dvd" picks 61, which differs on purpose from
    // the 60 titles built below, so a count taken from the list would be noticed.
    QByteArray xml = "<?xml version=\"1.0\"?><response><status>success</status>"
                     "<stats><dvd>61</dvd><music>4</music></stats><list>";
    for (int i = 0; i < 60; ++i) {
        xml += "<title><name>Tom &amp; Jerry " + QByteArray::number(i) +
               "</name>"
               "<part><name>front</name><link>http://two.example.test/f" +
               QByteArray::number(i) +
               ".jpg</link></part>"
               "<part><name>cd</name><link>http://two.example.test/c.jpg</link></part>"
               "<part><name>Cd2</name><link>http://two.example.test/c2.jpg</link></part></title>";
    }
    xml += "</list></response>";
    const Answer a = readSecondEnglish(xml, QStringLiteral("dvd"));
    QCOMPARE(a.outcome, Outcome::Rows);
    QCOMPARE(a.count, QStringLiteral("61"));
    QCOMPARE(a.rows.size(), 60); // all kept, and the caption says 50 are shown
    QVERIFY(a.capped);
    QCOMPARE(a.rows[0].caption, QStringLiteral("Tom & Jerry 0"));
    // The preview uses the link of the front part, as this service sends no separate preview here.
    QCOMPARE(a.rows[0].previewLink, QStringLiteral("http://two.example.test/f0.jpg"));
    QCOMPARE(a.rows[0].sides.size(), 3);
    // The names are rewritten for display: "front" becomes "Front", "cd" becomes "CD" and "Cd2"
    // becomes "CD2", whatever case the service sent.
    QCOMPARE(a.rows[0].sides[0].name, QStringLiteral("Front"));
    QCOMPARE(a.rows[0].sides[1].name, QStringLiteral("CD"));
    QCOMPARE(a.rows[0].sides[2].name, QStringLiteral("CD2"));
}

void TestCoverServices::firstEnglish()
{
    QByteArray xml = "<rsp stat=\"ok\"><titles><title><name>Album</name><covers>";
    // Nine covers, one more than a row keeps.
    for (int i = 0; i < 9; ++i)
        xml += "<cover><type>side" + QByteArray::number(i) +
               "</type><url>http://one.example.test/" + QByteArray::number(i) +
               ".jpg</url></cover>";
    // The second title sits one level deeper, inside a group element, and must still be found. Its
    // empty covers element leaves a row without sides; the title is not dropped.
    xml += "</covers></title><group><title><name>Zweites</name><covers/></title></group></titles></"
           "rsp>";
    const Answer a = readFirstEnglish(xml);
    QCOMPARE(a.outcome, Outcome::Rows);
    // This count comes from the titles found, as the answer itself carries no number.
    QCOMPARE(a.count, QStringLiteral("2"));
    QCOMPARE(a.rows.size(), 2);
    QCOMPARE(a.rows[0].sides.size(), 8);
    QCOMPARE(a.rows[0].sides[0].name, QStringLiteral("side0")); // shown unchanged
    // The preview is the address of the first cover.
    QCOMPARE(a.rows[0].previewLink, QStringLiteral("http://one.example.test/0.jpg"));
    QCOMPARE(a.rows[1].caption, QStringLiteral("Zweites"));
    QVERIFY(a.rows[1].sides.isEmpty());
}

void TestCoverServices::pictureLinks_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("link");
    // The plain link before the marked one is skipped, tag and attribute names match in any case,
    // and the second marked link is ignored.
    QTest::newRow("first new-window link")
        << "<a href=\"/x\">x</a><A TARGET=\"_new\" HREF=\"/pics/front.jpg\"><img></a><a "
           "target=\"_new\" href=\"/2.jpg\">"
        << "/pics/front.jpg";
    QTest::newRow("no marker") << "<a href=\"/pics/front.jpg\">"
                               << "";
    // An address without its closing quote gives an empty link, not the remainder of the page.
    QTest::newRow("unterminated") << "<a target=\"_new\" href=\"/pics"
                                  << "";
}

void TestCoverServices::pictureLinks()
{
    QFETCH(QString, page);
    QFETCH(QString, link);
    QCOMPARE(pictureLink(page), link);
}

void TestCoverServices::siteLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("url");
    // Relative links are resolved against the exchange base from initTestCase, with or without a
    // leading slash.
    QTest::newRow("relative to the site") << "/cover.php?id=1"
                                          << "http://covers.example.test/cover.php?id=1";
    QTest::newRow("relative without slash") << "cover.php?id=1"
                                            << "http://covers.example.test/cover.php?id=1";
    QTest::newRow("absolute stays") << "https://cdn.example.test/a.jpg"
                                    << "https://cdn.example.test/a.jpg";
    // The link comes from a web page, so a scheme such as file or javascript must give an empty
    // address and never reach the code that opens it.
    QTest::newRow("other scheme refused") << "file:///etc/passwd"
                                          << "";
    QTest::newRow("script refused") << "javascript:alert(1)"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCoverServices::siteLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, url);
    QCOMPARE(siteUrl(link).toString(), url);
}

void TestCoverServices::fit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("drawn");
    // Boxes in twips as the design gives them: front 2040 x 1320, CD 1320 x 1320.
    QTest::newRow("4:3 landscape in the front field")
        << QSize(400, 300) << QSize(2040, 1320) << QSize(1760, 1320);
    QTest::newRow("square in the CD field")
        << QSize(500, 500) << QSize(1320, 1320) << QSize(1320, 1320);
    QTest::newRow("1:2 portrait in the front field")
        << QSize(100, 200) << QSize(2040, 1320) << QSize(660, 1320);
    // Here the width is the limit: 2040 / 1000 = 2.04, and 100 x 2.04 = 204.
    QTest::newRow("wide landscape") << QSize(1000, 100) << QSize(2040, 1320) << QSize(2040, 204);
    // A side of 0 has no scale factor. The expected QSize() is the invalid size -1 x -1, not 0 x
    // 0.
    QTest::newRow("empty picture") << QSize(0, 10) << QSize(2040, 1320) << QSize();
}

void TestCoverServices::fit()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, drawn);
    QCOMPARE(fitPicture(picture, box), drawn);
}

void TestCoverServices::searchPreselection_data()
{
    QTest::addColumn<QString>("kategorie");
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QString>("text");
    QTest::newRow("Video DVD") << "Video"
                               << "DVD"
                               << "DVD";
    // Both values are compared without regard to case, unlike in the upload dialog.
    QTest::newRow("video cd, any case") << "video"
                                        << "cd"
                                        << "Video-CD";
    QTest::newRow("Video Video") << "Video"
                                 << "Video"
                                 << "Video-VHS";
    QTest::newRow("Video other") << "Video"
                                 << "Blu-ray"
                                 << "";
    QTest::newRow("PS2") << "PS2"
                         << ""
                         << "PlayStation 2";
    QTest::newRow("PSX") << "PSX"
                         << ""
                         << "PlayStation";
    QTest::newRow("PC") << "PC"
                        << ""
                        << "PC-Games";
    // The type counts only together with Video: "CD" under another category selects nothing.
    QTest::newRow("other") << "Kassette"
                           << "CD"
                           << "";
}

void TestCoverServices::searchPreselection()
{
    QFETCH(QString, kategorie);
    QFETCH(QString, typ);
    QFETCH(QString, text);
    // The namespace must be written out, because inside the class the plain name finds the test
    // slot of the same name.
    QCOMPARE(CoverServices::searchPreselection(kategorie, typ), text);
}

void TestCoverServices::uploadPreselection_data()
{
    QTest::addColumn<QString>("kategorie");
    QTest::addColumn<QString>("typ");
    QTest::addColumn<QString>("entry");
    QTest::newRow("Video CD") << "Video"
                              << "CD"
                              << "Video-CD";
    // The upload side compares the category exactly, so "video" finds no entry although the search
    // dialog accepts it.
    QTest::newRow("lower case video is not known") << "video"
                                                   << "DVD"
                                                   << "";
    QTest::newRow("X-Box") << "X-Box"
                           << ""
                           << "X-Box";
    // The upload dialog has its own wording: PC leads to "PC-Spiele" here and to "PC-Games" in the
    // search.
    QTest::newRow("PC") << "PC"
                        << ""
                        << "PC-Spiele";
}

void TestCoverServices::uploadPreselection()
{
    QFETCH(QString, kategorie);
    QFETCH(QString, typ);
    QFETCH(QString, entry);
    QCOMPARE(CoverServices::uploadPreselection(kategorie, typ), entry);
    // These two checks do not depend on the row and repeat with each one. The upload texts lead to
    // the same codes as the German search, "psx2" and "spiele".
    QCOMPARE(uploadCode(QStringLiteral("PlayStation 2")), QStringLiteral("psx2"));
    QCOMPARE(uploadCode(QStringLiteral("PC-Spiele")), QStringLiteral("spiele"));
}

void TestCoverServices::remoteNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("remote");
    // Spaces become underscores, hyphens stay, and only the ending of the local file is used, not
    // its name.
    QTest::newRow("example") << "Der Film - Teil 2_Front"
                             << "/tmp/x/tmpCover.jpg"
                             << "Der_Film_-_Teil_2_Front.jpg";
    // Each pair of dots becomes two underscores and each slash one, so "../../" turns into six and
    // the name cannot leave its folder on the server.
    QTest::newRow("climbing out") << "../../etc/passwd"
                                  << "/tmp/tmpCover.gif"
                                  << "______etc_passwd.gif";
    QTest::newRow("backslash") << "a\\b"
                               << "/tmp/tmpCover.jpg"
                               << "a_b.jpg";
    // The dot at the end of the title and the one of the ending must not stand side by side, so
    // only one is left. The single dot after "Vol" stays.
    QTest::newRow("title ending in a dot") << "Best of Vol. 2."
                                           << "/tmp/x/tmpCover.jpg"
                                           << "Best_of_Vol._2.jpg";
    // Of the three dots, the first pair becomes two underscores and the last one merges with the
    // dot of ".gif".
    QTest::newRow("title of dots") << "..."
                                   << "/tmp/x/tmpCover.gif"
                                   << "__.gif";
    // The ending begins at the dot in the whole path, even if that dot belongs to a folder. Here
    // it is ".b/tmpCover", and its slash becomes an underscore, so the replacement must cover the
    // ending as well as the title.
    QTest::newRow("dot in a folder name only") << "Titel"
                                               << "/tmp/a.b/tmpCover"
                                               << "Titel.b_tmpCover";
}

void TestCoverServices::remoteNames()
{
    QFETCH(QString, title);
    QFETCH(QString, local);
    QFETCH(QString, remote);
    QCOMPARE(remoteName(title, local), remote);
    // Checked apart from the exact name, as the rule that holds for any new row: no slash may
    // remain, whether it came from the title or from the local path.
    QVERIFY(!remoteName(title, local).contains(QLatin1Char('/')));
}

// Runs with a QCoreApplication and needs no display; QSize, the only size type used, belongs to
// QtCore. The moc file must be included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestCoverServices)
#include "tst_coverservices.moc"
