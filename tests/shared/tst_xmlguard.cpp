// Outside XML nested deeper than any document of ours is refused before the
// DOM sees it; everything else reads as before.
#include "shared/xmlguard.h"

#include <QDomDocument>
#include <QtTest>

namespace {

QByteArray nested(int depth)
{
    QByteArray xml;
    xml.reserve(depth * 7 + 16);
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    xml += "x";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml;
}

} // namespace

class TestXmlGuard : public QObject
{
    Q_OBJECT

private slots:
    void depth_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("read");
        QTest::newRow("plain answer")
            << QByteArray("<rsp stat=\"ok\"><title>T</title></rsp>") << true;
        QTest::newRow("at the limit") << nested(XmlGuard::MaxDepth) << true;
        QTest::newRow("one level more") << nested(XmlGuard::MaxDepth + 1) << false;
        QTest::newRow("100,000 levels") << nested(100000) << false;
        // Deep, and never closed: refused as well, without reading to the end.
        QTest::newRow("100,000 open levels") << QByteArray("<a>").repeated(100000) << false;
        QTest::newRow("siblings do not add up")
            << QByteArray("<r>") + QByteArray("<a><b/></a>").repeated(10000) + "</r>" << true;
    }
    void depth()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, read);
        QCOMPARE(XmlGuard::depthWithin(xml), read);
        QCOMPARE(XmlGuard::depthWithin(QString::fromUtf8(xml)), read);
        QDomDocument doc;
        QCOMPARE(XmlGuard::setContent(doc, xml), read);
        QCOMPARE(doc.documentElement().isNull(), !read);
    }

    // A document over the size bound is refused before any parser reads
    // it; one at the bound reads.
    void sizeBound_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the bound") << XmlGuard::MaxSize << true;
        QTest::newRow("one more") << XmlGuard::MaxSize + 1 << false;
    }
    void sizeBound()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, read);
        const QByteArray head = "<a>";
        const QByteArray tail = "</a>";
        const QByteArray xml = head + QByteArray(size - head.size() - tail.size(), ' ') + tail;
        QDomDocument doc;
        QCOMPARE(XmlGuard::setContent(doc, xml), read);
        QCOMPARE(XmlGuard::setContent(doc, QString::fromLatin1(xml)), read);
        QCOMPARE(doc.documentElement().tagName(), read ? QStringLiteral("a") : QString());
    }

    void brokenXmlIsLeftToTheParser()
    {
        QVERIFY(XmlGuard::depthWithin(QByteArray("<a><b></a>")));
        QDomDocument doc;
        QVERIFY(!XmlGuard::setContent(doc, QByteArray("<a><b></a>")));
        // A document read before is not left behind by one refused after it.
        QVERIFY(XmlGuard::setContent(doc, QStringLiteral("<ok/>")));
        QVERIFY(!XmlGuard::setContent(doc, nested(1000)));
        QVERIFY(doc.documentElement().isNull());
    }
};

QTEST_GUILESS_MAIN(TestXmlGuard)
#include "tst_xmlguard.moc"
