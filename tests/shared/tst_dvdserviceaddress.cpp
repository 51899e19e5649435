/*
 * Compares the search and download addresses of the two DVD services with complete expected
 * strings; no request is sent. The data tables use services() for hosts, port and key, and hash()
 * for the digest in English addresses. An empty address means that nothing is to be requested, be
 * it for an unknown language or an unusable host. The tests share one settings folder, and only
 * settingsRoundTrip() writes to it, after first checking the defaults.
 */
#include "platform/services.h"
#include "shared/md5hashprovider.h"
#include "shared/serviceaddress.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ServiceAddress;

// The requests of the DVD look-up to its two DVD information services.
class TestDvdServiceAddress : public QObject
{
    Q_OBJECT

private slots:
    void init() { Services::setSettings(new IniSettingsStore(m_dir.path())); }
    void cleanup() { Services::setSettings(nullptr); }

    void search_data();
    void search();
    void download_data();
    void download();
    void settingsRoundTrip();
    void unusableHostSendsNothing_data();
    void unusableHostSendsNothing();

private:
    static DvdServices services()
    {
        DvdServices s;
        s.germanHost = QStringLiteral("dvd.example.de");
        s.englishHost = QStringLiteral("dvd.example.com");
        s.englishPort = 8080;
        s.partnerKey = QStringLiteral("KEY12345");
        return s;
    }
    // The key goes in front of the text, and the text must be passed as the service hashes it: not
    // percent-encoded, and with the leading 0 of a padded UPC.
    static QString hash(const QString &text)
    {
        return MD5HashProvider().GetPasswordHash(QStringLiteral("KEY12345") + text);
    }
    QTemporaryDir m_dir;
};

void TestDvdServiceAddress::search_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mediaType");
    QTest::addColumn<QString>("expected");
    const QString de = QStringLiteral(
        "http://dvd.example.de/partner/tavlin/tavlin.php?action=search&suchbegriff=");
    const QString en = QStringLiteral(
        "http://dvd.example.com:8080/Mother/xmlservice?action=search&DevId=tavlin&keyword=");
    QTest::newRow("DE, media type") << "DE"
                                    << "Alien" << 4 << de + "Alien&version=25&mediatype=4";
    // A media type of -1 stands for all, and the parameter is then left out rather than sent as
    // -1.
    QTest::newRow("de lower case, ALL") << "de"
                                        << "Alien" << -1 << de + "Alien&version=25";
    // Ü is the single byte DC in Windows-1252, hence %DC; UTF-8 would give %C3%9C. A bare & would
    // begin a new parameter, so it becomes %26.
    QTest::newRow("DE blanks, & and umlaut as 1252 bytes")
        << "DE" << QStringLiteral("Tom & Jerry Über") << 1
        << de + "Tom%20%26%20Jerry%20%DCber&version=25&mediatype=1";
    QTest::newRow("EN, media type")
        << "EN"
        << "Alien" << 4 << en + "Alien&Hash=" + hash("Alien") + "&version=25&media=4";
    // 12345678901 is sent as 012345678901, and the digest covers the padded form. It is written
    // out here, so the row does not depend on hash().
    QTest::newRow("EN 11-digit UPC gets a leading 0, hashed so")
        << "EN"
        << "12345678901" << -1
        << en + "012345678901&Hash=d7f2250c2807e28f3181816115f04e28&version=25";
    QTest::newRow("EN 12 digits unchanged")
        << "EN"
        << "123456789012" << -1 << en + "123456789012&Hash=" + hash("123456789012") + "&version=25";
    // Length alone does not cause padding: all 11 characters must be digits.
    QTest::newRow("EN 11 characters with letters unchanged")
        << "EN"
        << "12345abcdef" << -1 << en + "12345abcdef&Hash=" + hash("12345abcdef") + "&version=25";
    QTest::newRow("EN digest over the typed text, not the encoded one")
        << "en"
        << "Tom & Jerry" << -1
        << en + "Tom%20%26%20Jerry&Hash=2142234a536c2749fc73db5bfaae6954&version=25";
    QTest::newRow("other language: no request") << "FR"
                                                << "Alien" << 1 << "";
}

void TestDvdServiceAddress::search()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(int, mediaType);
    QFETCH(QString, expected);
    const QString got = dvdSearch(services(), language, text, mediaType);
    QCOMPARE(got, expected);
    // The partner key may enter an address only through the digest, never in plain form.
    QVERIFY(!got.contains(QStringLiteral("KEY12345")));
}

void TestDvdServiceAddress::download_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    // The German address carries no digest; the blank in the code still has to be encoded.
    QTest::newRow("DE")
        << "DE"
        << "12 34"
        << "http://dvd.example.de/partner/tavlin/tavlin.php?action=get&dvdcode=12%2034&version=25";
    QTest::newRow("EN") << "EN"
                        << "A&B"
                        << "http://dvd.example.com:8080/Mother/"
                           "xmlservice?action=get&DevId=tavlin&dvdcode=A%26B&Hash=" +
                               hash("A&B") + "&version=25";
    QTest::newRow("none") << ""
                          << "1"
                          << "";
}

void TestDvdServiceAddress::download()
{
    QFETCH(QString, language);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(dvdDownload(services(), language, code), expected);
}

void TestDvdServiceAddress::settingsRoundTrip()
{
    // Nothing has been stored yet, so the port has its default of 8080 and the hosts are empty,
    // which means no address can be built.
    QCOMPARE(dvdServices().englishPort, 8080);
    QVERIFY(dvdServices().germanHost.isEmpty());
    QCOMPARE(dvdSearch(dvdServices(), QStringLiteral("DE"), QStringLiteral("x"), 1), QString());
    DvdServices s = services();
    // Differs from the default 8080, so a port that was not stored would show up when read back.
    s.englishPort = 9090;
    setDvdServices(s);
    const DvdServices read = dvdServices();
    QCOMPARE(read.germanHost, s.germanHost);
    QCOMPARE(read.englishHost, s.englishHost);
    QCOMPARE(read.englishPort, 9090);
    QCOMPARE(read.partnerKey, s.partnerKey);
}

void TestDvdServiceAddress::unusableHostSendsNothing_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("empty") << "";
    QTest::newRow("path in host") << "evil.example/x?";
    QTest::newRow("blank") << "a b";
}

void TestDvdServiceAddress::unusableHostSendsNothing()
{
    QFETCH(QString, host);
    DvdServices s = services();
    s.germanHost = host;
    s.englishHost = host;
    // The German search and the English download together cover both host fields and both
    // functions.
    QCOMPARE(dvdSearch(s, QStringLiteral("DE"), QStringLiteral("x"), 1), QString());
    QCOMPARE(dvdDownload(s, QStringLiteral("EN"), QStringLiteral("x")), QString());
}

QTEST_GUILESS_MAIN(TestDvdServiceAddress)
#include "tst_dvdserviceaddress.moc"
