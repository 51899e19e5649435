/*
 * Tests the product search from the keywords to the picture on disk: cutting titles down, building
 * the request, reading the XML answer, showing dates, fetching and the handover folder. Most tests
 * call ProductSearch on plain values, while fetchedAnswers() and pictureDownload() go through
 * HttpClient to a FakeHttpServer. init() gives each data row a new folder and server, and
 * cleanup() takes back the shared settings. Hosts set with setHosts() are not taken back, so a
 * test that reads hosts() has to set them itself.
 */
#include "productsearchtestsupport.h"
#include "support/fakehttpserver.h"

#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/httpclient.h"
#include "shared/localedate.h"
#include "shared/productsearch.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace ProductSearchFixture;

class TestProductSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void albumKeywords_data();
    void albumKeywords();
    void filmKeywords_data();
    void filmKeywords();
    void request_data();
    void request();
    void keyIsEncodedAndMasked();

    void reader_data();
    void reader();
    void codeByLanguage_data();
    void codeByLanguage();
    void releaseDate_data();
    void releaseDate();

    void fetchedAnswers_data();
    void fetchedAnswers();
    void pictureDownload_data();
    void pictureDownload();
    void handoverFolderIsPrivate();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
};

void TestProductSearch::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    Services::setSettings(new IniSettingsStore(m_dir->path()));
    // Places the handover folder below the temporary folder, so the picture tests do not write
    // into the user's real data.
    AppFolders::setCommonDataRoot(m_dir->filePath(QStringLiteral("data")));
    m_server = std::make_unique<FakeHttpServer>();
}

void TestProductSearch::cleanup()
{
    m_server.reset();
    // releaseDate() changes the date format for the whole process; empty values end that override
    // before the next test.
    LocaleDate::setLocaleDateFormat({}, {});
    AppFolders::setCommonDataRoot({});
    Services::setSettings(nullptr);
}

void TestProductSearch::albumKeywords_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("keywords");
    // "Vol.", the bracketed part and "CD 1" are cut out, but the blanks around them stay, hence
    // the two blanks before the 2. Only the ends are trimmed.
    QTest::newRow("marks and brackets") << "Greatest Hits Vol. 2 (Remastered) CD 1"
                                        << "Greatest Hits  2";
    // "Vol" counts only as a word of its own, so neither "Volume" nor the middle of "Revolver" is
    // touched.
    QTest::newRow("Volume stays") << "Volume One"
                                  << "Volume One";
    QTest::newRow("Revolver stays") << "Revolver"
                                    << "Revolver";
    // "CD 1" and "CD2" are removed, but a second digit stops the match: cutting "CD1" out of
    // "CD10" would leave a stray 0.
    QTest::newRow("CD10 stays") << "Hits CD10"
                                << "Hits CD10";
    QTest::newRow("vol any case") << "Best of VOL 3"
                                  << "Best of  3";
    QTest::newRow("CD2 word") << "Live CD2"
                              << "Live";
    QTest::newRow("only brackets") << "(Live)"
                                   << "";
    // The only ")" stands before the "(", so there is no pair and the title stays whole.
    QTest::newRow("close before open") << "A) B (C"
                                       << "A) B (C";
    // One pair is removed, not all of them. "(x)" goes and leaves its two blanks, and "(y)" stays.
    QTest::newRow("first pair once") << "A (x) B (y)"
                                     << "A  B (y)";
    // The closing bracket is looked for after the opening one. Taking the first ")" of the text
    // would pair it wrongly and lose the match with "(Deluxe)".
    QTest::newRow("close before and after") << "Best) of (Deluxe) Edition"
                                            << "Best) of  Edition";
}

void TestProductSearch::albumKeywords()
{
    QFETCH(QString, title);
    QFETCH(QString, keywords);
    QCOMPARE(ProductSearch::albumKeywords(title), keywords);
}

void TestProductSearch::filmKeywords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("medium");
    QTest::addColumn<QString>("keywords");
    // The text is trimmed before the medium is added, and "Blu-ray Disc" is searched as "Blu-ray".
    QTest::newRow("blu-ray shortened") << "  Alien  "
                                       << "Blu-ray Disc"
                                       << "Alien Blu-ray";
    // "ALL" in any case stands for no restriction, so no word is added for the medium.
    QTest::newRow("all media") << "  Alien "
                               << "ALL"
                               << "Alien";
    QTest::newRow("all any case") << "Alien"
                                  << "all"
                                  << "Alien";
    QTest::newRow("dvd") << "Alien"
                         << "DVD"
                         << "Alien DVD";
}

void TestProductSearch::filmKeywords()
{
    QFETCH(QString, text);
    QFETCH(QString, medium);
    QFETCH(QString, keywords);
    QCOMPARE(ProductSearch::filmKeywords(text, medium), keywords);
}

void TestProductSearch::request_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("keywords");
    // Index and encoding travel as plain numbers and are turned into the enum values in request():
    // 0 is Music or Utf8, anything else DVD or Cp1252.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("expected");
    // The part that all expected addresses share; a row adds its host in front and the index and
    // keywords behind.
    const QString head = QStringLiteral(
        "/onca/xml?Service=AWSECommerceService&AWSAccessKeyId=KEY1&Operation=ItemSearch"
        "&Version=2007-10-15&ResponseGroup=ItemAttributes,Images&SearchIndex=");
    QTest::newRow("DE german host")
        << "DE"
        << "Greatest Hits" << 0 << 0
        << "http://de.example" + head + "Music&Keywords=Greatest%20Hits";
    QTest::newRow("de lower case")
        << "de"
        << "A" << 0 << 0 << "http://de.example" + head + "Music&Keywords=A";
    // The second host serves languages other than German, as the FR row also shows, and its port
    // has to survive in the address.
    QTest::newRow("EN other host")
        << "EN"
        << "A" << 0 << 0 << "http://int.example:81" + head + "Music&Keywords=A";
    // The umlaut becomes two UTF-8 bytes, %C3%B6. The "&" must become %26, or it would end the
    // Keywords value and begin a new parameter.
    QTest::newRow("utf-8") << "DE" << QStringLiteral("Bj\u00f6rk & Co") << 0 << 0
                           << "http://de.example" + head + "Music&Keywords=Bj%C3%B6rk%20%26%20Co";
    // In code page 1252 the umlaut is the single byte %FC. The bytes have to be percent-encoded
    // before QUrl sees them, as QUrl itself encodes text as UTF-8.
    QTest::newRow("cp1252 for films")
        << "DE" << QStringLiteral("M\u00fcnchen DVD") << 1 << 1
        << "http://de.example" + head + "DVD&Keywords=M%FCnchen%20DVD";
    QTest::newRow("empty keywords still sent")
        << "FR"
        << "" << 0 << 0 << "http://int.example:81" + head + "Music&Keywords=";
}

void TestProductSearch::request()
{
    QFETCH(QString, language);
    QFETCH(QString, keywords);
    QFETCH(int, index);
    QFETCH(int, encoding);
    QFETCH(QString, expected);
    ProductSearch::setHosts({QStringLiteral("de.example"), QStringLiteral("int.example:81")});
    const QUrl url = ProductSearch::request(
        ProductSearch::hosts(), language, QStringLiteral("KEY1"), keywords,
        index == 0 ? ProductSearch::Index::Music : ProductSearch::Index::DVD,
        encoding == 0 ? ProductSearch::Encoding::Utf8 : ProductSearch::Encoding::Cp1252);
    // FullyEncoded keeps the escapes visible; the default form would show %20 as a blank and hide
    // a difference.
    QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
    // No host, nothing sent.
    QVERIFY(ProductSearch::request({}, language, QStringLiteral("KEY1"), keywords,
                                   ProductSearch::Index::Music, ProductSearch::Encoding::Utf8)
                .isEmpty());
}

void TestProductSearch::keyIsEncodedAndMasked()
{
    // A key with "&" cannot add keys to the request, and no log line shows it.
    const QUrl url =
        ProductSearch::request({QStringLiteral("h"), QStringLiteral("h")}, QStringLiteral("DE"),
                               QStringLiteral("sec&Operation=Other"), QStringLiteral("x"),
                               ProductSearch::Index::Music, ProductSearch::Encoding::Utf8);
    // Parses the finished address again, as a server would. An unescaped "&" in the key would show
    // up here as a second Operation value.
    const QUrlQuery query(url);
    QCOMPARE(query.allQueryItemValues(QStringLiteral("Operation")),
             QStringList{QStringLiteral("ItemSearch")});
    QCOMPARE(query.queryItemValue(QStringLiteral("AWSAccessKeyId"), QUrl::FullyDecoded),
             QStringLiteral("sec&Operation=Other"));
    const QString masked = ProductSearch::maskedAddress(url);
    QVERIFY(!masked.contains(QStringLiteral("sec")));
    // The mask covers the whole encoded value, so the next parameter follows the stars directly
    // and nothing of the key's tail is left.
    QVERIFY(masked.contains(QStringLiteral("AWSAccessKeyId=***&Operation=ItemSearch")));
}

void TestProductSearch::reader_data()
{
    QTest::addColumn<QByteArray>("document");
    // 0 means the answer was read, 1 that it is not well-formed XML, 2 that it is well-formed but
    // lacks a part the reader needs.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("serviceError");
    QTest::addColumn<QStringList>("titles");
    QByteArray eight;
    for (int i = 1; i <= 8; ++i)
        eight += item("T" + QByteArray::number(i), "http://p/" + QByteArray::number(i));
    QTest::newRow("eight give five")
        << answer(eight) << 0 << false << QStringList{"T1", "T2", "T3", "T4", "T5"};
    // The numbers have one digit, so all eight items are equally long, and the offset of the
    // second "<Item>" times six cuts after the sixth item. This needs item() to begin with that
    // tag. Five titles still come back, so skipped items do not count towards the limit of five.
    QTest::newRow("two without picture skipped")
        << answer(item("N1", "") + item("N2", "") + eight.left(eight.indexOf("<Item>", 1) * 6)) << 0
        << false << QStringList{"T1", "T2", "T3", "T4", "T5"};
    // Finding nothing usable is a normal result: the status is 0 and the list is empty.
    QTest::newRow("none with picture")
        << answer(item("N1", "") + item("N2", "")) << 0 << false << QStringList{};
    // An error reported by the service leaves the status at 0 and sets serviceError instead. The
    // item that came with it is dropped.
    QTest::newRow("Errors text, even with items")
        << answer(item("T1", "http://p/1"), "<Error><Code>AWS.InvalidKey</Code></Error>") << 0
        << true << QStringList{};
    QTest::newRow("not XML") << QByteArray("<html><body>Bad gateway") << 1 << false
                             << QStringList{};
    // Cutting the bytes leaves elements open. Items completed before the cut are not handed out
    // either.
    QTest::newRow("truncated") << answer(eight).left(200) << 1 << false << QStringList{};
    QTest::newRow("missing Items")
        << QByteArray("<ItemSearchResponse><OperationRequest/></ItemSearchResponse>") << 2 << false
        << QStringList{};
    QTest::newRow("other root") << QByteArray("<Other/>") << 2 << false << QStringList{};
    // One item with a broken picture element fails the whole answer: the good T1 before it is not
    // returned.
    QTest::newRow("MediumImage without URL")
        << answer(item("T1", "http://p/1") +
                  "<Item><MediumImage><Height>1</Height></MediumImage></Item>")
        << 2 << false << QStringList{};
}

void TestProductSearch::reader()
{
    QFETCH(QByteArray, document);
    QFETCH(int, status);
    QFETCH(bool, serviceError);
    QFETCH(QStringList, titles);
    const ProductSearch::Answer a = ProductSearch::read(document);
    QCOMPARE(int(a.status), status);
    QCOMPARE(a.serviceError, serviceError);
    QStringList read;
    for (const ProductSearch::Item &i : a.items)
        read << i.title;
    QCOMPARE(read, titles);
    // The error number is compared only for a Failed answer; the other rows make no statement
    // about it.
    if (a.status == ProductSearch::Answer::Status::Failed)
        QCOMPARE(a.errNo, ProductSearch::LoadErrorNumber);
}

void TestProductSearch::codeByLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");
    // German, in either case, gets the EAN of the item and the other languages get the UPC. Both
    // codes are in the same answer, so the choice is made when code() is called, not while
    // reading.
    QTest::newRow("DE") << "DE"
                        << "4005939";
    QTest::newRow("de") << "de"
                        << "4005939";
    QTest::newRow("EN") << "EN"
                        << "0724384";
    QTest::newRow("FR") << "FR"
                        << "0724384";
}

void TestProductSearch::codeByLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, code);
    const ProductSearch::Answer a = ProductSearch::read(
        answer(item("T", "http://p/1", "<EAN>4005939</EAN><UPC>0724384</UPC>")));
    QCOMPARE(a.items.size(), 1);
    QCOMPARE(a.items.first().code(language), code);
}

void TestProductSearch::releaseDate_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shown");
    QTest::newRow("german") << "."
                            << "dd.MM.yyyy"
                            << "2007-10-15"
                            << "15.10.2007";
    QTest::newRow("us short") << "/"
                              << "M/d/yyyy"
                              << "2007-10-15"
                              << "10/15/2007";
    // The pattern gives the order of the parts and the separator is set apart from it, but the
    // output has two-digit days and months and a four-digit year: 2007-10-05 becomes 05.10.2007
    // even with "d.M.yy".
    QTest::newRow("two-digit year widened") << "."
                                            << "d.M.yy"
                                            << "2007-10-05"
                                            << "05.10.2007";
    // A date without month or day is not filled up with a 1; the result is empty.
    QTest::newRow("year only") << "."
                               << "dd.MM.yyyy"
                               << "2007"
                               << "";
    QTest::newRow("year and month") << "."
                                    << "dd.MM.yyyy"
                                    << "2007-10"
                                    << "";
    // The digits are well formed, but February has no 30th day, so the calendar is checked as
    // well.
    QTest::newRow("no such day") << "."
                                 << "dd.MM.yyyy"
                                 << "2007-02-30"
                                 << "";
}

void TestProductSearch::releaseDate()
{
    QFETCH(QString, separator);
    QFETCH(QString, pattern);
    QFETCH(QString, date);
    QFETCH(QString, shown);
    LocaleDate::setLocaleDateFormat(separator, pattern);
    QCOMPARE(LocaleDate::GetLocaleDateFromYYYYMMDD(date), shown);
}

void TestProductSearch::fetchedAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("httpStatus");
    // -1 sends the body whole; another value makes the server stop after that many bytes.
    QTest::addColumn<int>("truncateAt");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("items");
    QTest::newRow("good") << answer(item("A", "http://p/1") + item("B", "http://p/2")) << 200 << -1
                          << 0 << 2;
    // The body would be readable, yet status 500 alone makes the answer count as not loaded, so no
    // items come back.
    QTest::newRow("server error") << answer(item("A", "http://p/1")) << 500 << -1 << 1 << 0;
    QTest::newRow("cut off by the server")
        << answer(item("A", "http://p/1")) << 200 << 40 << 1 << 0;
    // 3 MiB against the client's limit of 1 MiB set in fetchedAnswers().
    QTest::newRow("huge") << QByteArray(3 * 1024 * 1024, 'x') << 200 << -1 << 1 << 0;
}

void TestProductSearch::fetchedAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, httpStatus);
    QFETCH(int, truncateAt);
    QFETCH(int, status);
    QFETCH(int, items);
    FakeHttpServer::Answer a = FakeHttpServer::text(body, httpStatus);
    a.truncateAt = truncateAt;
    m_server->on("/onca/xml", a);
    // The German host is the fake server on whatever port it got. The other host is left empty for
    // the second half of the test.
    ProductSearch::setHosts({QStringLiteral("127.0.0.1:%1").arg(m_server->port()), QString()});
    HttpClient client;
    client.setMaxBytes(1024 * 1024);
    const QUrl url = ProductSearch::request(
        ProductSearch::hosts(), QStringLiteral("DE"), QStringLiteral("K"), QStringLiteral("x"),
        ProductSearch::Index::Music, ProductSearch::Encoding::Utf8);
    const ProductSearch::Answer read = ProductSearch::fetch(client, url);
    QCOMPARE(int(read.status), status);
    QCOMPARE(read.items.size(), items);
    // Exactly one request in every row: a failed or cut answer is not tried again.
    QCOMPARE(m_server->requestsTo("/onca/xml").size(), 1);
    // The international host is empty: nothing is sent.
    const QUrl none = ProductSearch::request(
        ProductSearch::hosts(), QStringLiteral("EN"), QStringLiteral("K"), QStringLiteral("x"),
        ProductSearch::Index::Music, ProductSearch::Encoding::Utf8);
    QCOMPARE(int(ProductSearch::fetch(client, none).status),
             int(ProductSearch::Answer::Status::NotLoaded));
    // The count is still 1, so the empty address was turned away before any connection.
    QCOMPARE(m_server->requestsTo("/onca/xml").size(), 1);
}

void TestProductSearch::pictureDownload_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("ok");
    // Whether the file exists after the call. pictureDownload() puts an older file there first, so
    // false also means that the older one was removed.
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("requests");
    QTest::newRow("http picture") << "pic" << true << true << 1;
    // Having no picture is not a failure: the call succeeds, sends nothing and clears the older
    // file away.
    QTest::newRow("empty link") << "" << true << false << 0;
    // Links that are not http are refused before anything is opened, hence no request, and the
    // older file goes too.
    QTest::newRow("file link") << "file:///etc/passwd" << false << false << 0;
    QTest::newRow("ftp link") << "ftp://127.0.0.1/x.jpg" << false << false << 0;
    // The server does answer here, but the body of a 404 is an error page and must not end up as
    // the picture.
    QTest::newRow("missing picture") << "missing" << false << false << 1;
}

void TestProductSearch::pictureDownload()
{
    QFETCH(QString, link);
    QFETCH(bool, ok);
    QFETCH(bool, written);
    QFETCH(int, requests);
    m_server->on("/pic.jpg", FakeHttpServer::bytes(picture()));
    m_server->on("/missing.jpg", FakeHttpServer::text("<html>Not found</html>", 404));
    QString address = link;
    // The server's port is known only at run time, so the table holds short marks that are turned
    // into full addresses here. Other links are used as they stand.
    if (link == QLatin1String("pic") || link == QLatin1String("missing"))
        address = m_server->base() + link + QStringLiteral(".jpg");
    const QString file = ProductSearch::handoverFolder() + QStringLiteral("/tmpMiniCovers_X0.jpg");
    {
        // The inner block closes the older file before the download replaces or removes it.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older");
    }
    HttpClient client;
    QString why;
    QCOMPARE(ProductSearch::downloadPicture(client, address, file, why), ok);
    QCOMPARE(QFile::exists(file), written);
    if (written) {
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), picture());
    }
    // Counts requests to any path, so a stray one to another address would also be noticed.
    QCOMPARE(m_server->requests.size(), requests);
    if (!ok)
        QVERIFY(!why.isEmpty());
}

void TestProductSearch::handoverFolderIsPrivate()
{
    const QString folder = ProductSearch::handoverFolder();
    QVERIFY(folder.startsWith(m_dir->filePath(QStringLiteral("data"))));
    const QFileInfo info(folder);
    QVERIFY(info.isDir());
    // Masks out the owner's bits and expects nothing to remain, so neither group nor others may
    // read, write or enter the folder.
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                   QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
             QFile::Permissions());
    // Two names begin with the prefix removed below. The third lacks the "s" of "Covers" and the
    // fourth has another word after the underscore, so a looser match would delete too much.
    for (const char *name : {"tmpMiniCovers_CDDB0.jpg", "tmpMiniCovers_CDDB4.jpg",
                             "tmpMiniCover_CDDB.jpg", "tmpMiniCovers_Brenvik1.jpg"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    ProductSearch::removeCandidateFiles(folder, QStringLiteral("tmpMiniCovers_CDDB"));
    // entryList() sorts by name unless told otherwise, so the order of the expected list is fixed.
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             (QStringList{"tmpMiniCover_CDDB.jpg", "tmpMiniCovers_Brenvik1.jpg"}));
}

QTEST_GUILESS_MAIN(TestProductSearch)
#include "tst_productsearch.moc"
