/*
 * Pins down the exact text of the request addresses that ServiceAddress builds: update centre,
 * archive update, usage notices and plain pages. Data functions list inputs with the address or
 * encoding expected, and their partners make the call and compare the strings, so order, spelling,
 * padding and escaping of the parameters all count. init puts a settings store and a fixed base
 * address in place before every row.
 */
#include "platform/services.h"
#include "shared/serviceaddress.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace ServiceAddress;

class TestServiceAddress : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row. baseAddress and emptyBaseSendsNothing change the base, so it is
    // set anew here and no test depends on what ran before it.
    void init()
    {
        Services::setSettings(new IniSettingsStore(m_dir.path()));
        setBaseAddress(QStringLiteral("http://service.example/"));
    }
    void cleanup() { Services::setSettings(nullptr); }

    void updateCenterRequest_data();
    void updateCenterRequest();
    void archiveUpdateRequest_data();
    void archiveUpdateRequest();
    void usageNotices_data();
    void usageNotices();
    void valuesStayOneValue_data();
    void valuesStayOneValue();
    void cp1252Encoding_data();
    void cp1252Encoding();
    void baseAddress_data();
    void baseAddress();
    void emptyBaseSendsNothing();

private:
    QTemporaryDir m_dir;
};

// Version=2.5 comes from the defaults of Identity, as the test sets only guid and revision.
void TestServiceAddress::updateCenterRequest_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");
    const QString page = QStringLiteral("http://service.example/Services/UpdateCenter.aspx?");
    // Build is filled up to three digits, 7 giving 007, and the language is put in capitals, de
    // giving DE.
    QTest::newRow("braces dropped, build 007")
        << "{AB-12}" << 7 << "de" << ModeVersionUpdate
        << page + "ID=AB-12&Version=2.5&Build=007&Language=DE&Mode=VersionUpdate";
    QTest::newRow("build 500, patches")
        << "{X}" << 500 << "EN" << ModeVersionPatches
        << page + "ID=X&Version=2.5&Build=500&Language=EN&Mode=VersionPatches";
    // Three digits are a minimum: 1234 is written whole.
    QTest::newRow("no localisation file") << "{X}" << 1234 << "" << ModeVersionUpdate
                                          << page + "ID=X&Version=2.5&Build=1234&Language=&Mode="
                                                    "VersionUpdate";
    QTest::newRow("identifier without braces kept whole")
        << "AB-12" << 7 << "DE" << ModeVersionUpdate
        << page + "ID=AB-12&Version=2.5&Build=007&Language=DE&Mode=VersionUpdate";
}

void TestServiceAddress::updateCenterRequest()
{
    QFETCH(QString, guid);
    QFETCH(int, revision);
    QFETCH(QString, language);
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    Identity who;
    who.guid = guid;
    who.revision = revision;
    QCOMPARE(updateCenter(who, language, mode), expected);
}

// Unlike in the update centre request, Build is not padded here: 7 stays 7. The hd flag turns
// Mode=Update into Mode=UpdateHD.
void TestServiceAddress::archiveUpdateRequest_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("dbLanguage");
    QTest::addColumn<bool>("hd");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("expected");
    const QString page = QStringLiteral("http://service.example/Services/DVDArchivUpdate.aspx?");
    QTest::newRow("normal, build 7")
        << 5 << 7 << "DE" << false << "20060101"
        << page + "ID=G&Version=2.5&Build=7&Language=DE&Mode=Update&ArchivState=20060101";
    QTest::newRow("HD")
        << 5 << 500 << "DE" << true << "20070202"
        << page + "ID=G&Version=2.5&Build=500&Language=DE&Mode=UpdateHD&ArchivState=20070202";
    // The minor version is written as a whole number after the dot, so 10 gives 2.10, which a
    // decimal fraction would shorten to 2.1.
    QTest::newRow("version 2.10, English")
        << 10 << 12 << "EN" << false << ""
        << page + "ID=G&Version=2.10&Build=12&Language=EN&Mode=Update&ArchivState=";
}

void TestServiceAddress::archiveUpdateRequest()
{
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, dbLanguage);
    QFETCH(bool, hd);
    QFETCH(QString, state);
    QFETCH(QString, expected);
    Identity who;
    who.guid = QStringLiteral("{G}");
    who.minor = minor;
    who.revision = revision;
    QCOMPARE(dvdArchivUpdate(who, dbLanguage, hd, state), expected);
}

// The notice settles both ModeDetail and Module; CddbUpload, for example, gives Upload and CDDB.
// The version has no dot in these addresses, 25 instead of 2.5.
void TestServiceAddress::usageNotices_data()
{
    QTest::addColumn<int>("notice");
    QTest::addColumn<QString>("expected");
    const QString start =
        QStringLiteral("http://service.example/Services/OnlineRequest.aspx?ID=G-1&Version=25");
    QTest::newRow("CD found") << int(Notice::CddbDownload)
                              << start + "&Mode=Inform&ModeDetail=Download&Language=DE"
                                         "&Module=CDDB&Keyword=Kw";
    QTest::newRow("CD submitted") << int(Notice::CddbUpload)
                                  << start + "&Mode=Inform&ModeDetail=Upload&Language=DE"
                                             "&Module=CDDB&Keyword=Kw";
    QTest::newRow("DVD information") << int(Notice::BrenvikDownload)
                                     << start + "&Mode=Inform&ModeDetail=Download&Language=DE"
                                                "&Module=Brenvik&Keyword=Kw";
    QTest::newRow("cover saved") << int(Notice::MirelleDownload)
                                 << start + "&Mode=Inform&ModeDetail=Download&Language=DE"
                                            "&Module=Mirelle&Keyword=Kw";
    // The test passes DE for this row too, yet the address has no Language parameter at all: this
    // notice leaves it out.
    QTest::newRow("cover uploaded, no language")
        << int(Notice::MirelleUpload)
        << start + "&Mode=Inform&ModeDetail=Upload&Module=Mirelle&Keyword=Kw";
}

void TestServiceAddress::usageNotices()
{
    QFETCH(int, notice);
    QFETCH(QString, expected);
    QCOMPARE(usageNotice(Notice(notice), QStringLiteral("G-1"), QStringLiteral("DE"),
                         QStringLiteral("Kw")),
             expected);
}

// Everything but letters, digits and - _ . ~ is percent-encoded. A bare & would start a new
// parameter, # would cut the query off as a fragment, and + may be read as a blank.
void TestServiceAddress::valuesStayOneValue_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("ampersand") << "Tom & Jerry"
                               << "Tom%20%26%20Jerry";
    QTest::newRow("hash and equals") << "#1=a"
                                     << "%231%3Da";
    QTest::newRow("blanks") << "  a  b "
                            << "%20%20a%20%20b%20";
    // The Ü is encoded byte by byte in UTF-8, C3 9C, while encodeCp1252 gives the single byte DC.
    QTest::newRow("umlaut as UTF-8") << "Über"
                                     << "%C3%9Cber";
    QTest::newRow("plus and slash") << "a+b/c?"
                                    << "a%2Bb%2Fc%3F";
    QTest::newRow("unreserved stay") << "A-z_0.9~"
                                     << "A-z_0.9~";
}

void TestServiceAddress::valuesStayOneValue()
{
    QFETCH(QString, keyword);
    QFETCH(QString, encoded);
    const QString notice =
        usageNotice(Notice::CddbDownload, QStringLiteral("G"), QStringLiteral("DE"), keyword);
    QVERIFY(notice.endsWith(QStringLiteral("&Keyword=") + encoded));
    // Read back as a query, the keyword is one value and the same text.
    const QUrlQuery query(QUrl(notice).query(QUrl::FullyEncoded));
    // ID, Version, Mode, ModeDetail, Language, Module and Keyword make seven; an unescaped & in
    // Tom & Jerry would make eight.
    QCOMPARE(query.queryItems().size(), 7);
    QCOMPARE(query.queryItemValue(QStringLiteral("Keyword"), QUrl::FullyDecoded), keyword);
}

void TestServiceAddress::cp1252Encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("umlaut one byte") << "Über"
                                     << "%DCber";
    // The euro sign tells Windows-1252 from Latin-1, which has no such character; its byte is 80.
    QTest::newRow("euro sign") << "5 €"
                               << "5%20%80";
    QTest::newRow("ampersand") << "a&b"
                               << "a%26b";
    QTest::newRow("outside the code page") << "a\u4e2db"
                                           << "a%3Fb";
}

void TestServiceAddress::cp1252Encoding()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(encodeCp1252(text), encoded);
}

// Blanks around the setting are dropped and a missing final slash is added, so a base ending in /x
// yields /x/Services/P.aspx.
void TestServiceAddress::baseAddress_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("page");
    QTest::newRow("with slash") << "http://a.example/"
                                << "http://a.example/Services/P.aspx";
    QTest::newRow("slash added") << "http://a.example/x"
                                 << "http://a.example/x/Services/P.aspx";
    QTest::newRow("blanks around") << " https://a.example/ "
                                   << "https://a.example/Services/P.aspx";
}

void TestServiceAddress::baseAddress()
{
    QFETCH(QString, setting);
    QFETCH(QString, page);
    setBaseAddress(setting);
    QCOMPARE(pageAddress(QStringLiteral("P.aspx")), page);
}

void TestServiceAddress::emptyBaseSendsNothing()
{
    setBaseAddress(QString());
    // Left at its defaults, since the missing base alone must make the results empty.
    Identity who;
    QCOMPARE(updateCenter(who, QStringLiteral("DE"), ModeVersionUpdate), QString());
    QCOMPARE(dvdArchivUpdate(who, QStringLiteral("DE"), false, QStringLiteral("1")), QString());
    QCOMPARE(usageNotice(Notice::CddbDownload, QStringLiteral("G"), QStringLiteral("DE"),
                         QStringLiteral("k")),
             QString());
    QCOMPARE(bugReport(), QString());
}

QTEST_GUILESS_MAIN(TestServiceAddress)
#include "tst_serviceaddress.moc"
