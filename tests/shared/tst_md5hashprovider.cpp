/*
 * Runs MD5HashProvider over a table of texts and compares each result with a fixed hexadecimal
 * digest. digest() runs once for each row that digest_data() adds. A last test builds two objects
 * with different constructor arguments and expects the same digest from both. The tests share no
 * state, so their order does not matter.
 */
#include "shared/md5hashprovider.h"

#include <QtTest>

// Digests checked against Python's hashlib over the same code-page-1252
// bytes, not against QCryptographicHash, so a wrong byte conversion shows.
class TestMd5HashProvider : public QObject
{
    Q_OBJECT

private slots:
    void digest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty text: digest of zero bytes") << ""
                                                          << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("RFC 1321 abc") << "abc"
                                      << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("umlaut as one 1252 byte")
            << QStringLiteral("Müller") << "52295df07df43961283f2f6dbf08d62c";
        QTest::newRow("euro sign 0x80")
            << QStringLiteral("€uro") << "203b6da413075e767581e4be9354295b";
        // Code page 1252 has no byte for the first letter, so the digest is that of the five bytes
        // "?mega".
        QTest::newRow("character outside 1252 hashed as ?")
            << QStringLiteral("Ωmega") << "59641f4fbdcbc3bd86fc14ea08001342";
        QTest::newRow("key and text with blanks and &") << "KEY12345Tom & Jerry"
                                                        << "2142234a536c2749fc73db5bfaae6954";
    }
    void digest()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        const QString got = MD5HashProvider().GetPasswordHash(text);
        QCOMPARE(got, digest);
        QCOMPARE(got.size(), 32);
        QCOMPARE(got, got.toLower());
    }

    void secondObjectGivesTheSame()
    {
        // The constructor arguments differ while the text is the same, so an argument that entered
        // the hash would make a and b differ.
        const QString a =
            MD5HashProvider(QStringLiteral("Mirelle")).GetPasswordHash(QStringLiteral("x"));
        const QString b =
            MD5HashProvider(QStringLiteral("Brenvik")).GetPasswordHash(QStringLiteral("x"));
        QCOMPARE(a, b);
    }
};

QTEST_GUILESS_MAIN(TestMd5HashProvider)
#include "tst_md5hashprovider.moc"
