// The disc TOC library: decoding of the drive's answers (fixtures written by
// tests/data/disctoc/make_fixtures.py, and packs built here for the edge
// cases), the command block, and the choice of a way on fake drives.

#include "disctoc/linuxdrive.h"
#include "disctoc/mmisc.h"
#include "disctoc/pimbrel.h"
#include "platform/services.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A fixture that cannot be opened comes back as an empty array, not as an error, so a wrong path
// shows only in the comparisons of the test that uses it.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TAVLIN_TEST_DATA "/disctoc/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A TOC answer: header, then one descriptor per start frame (the last is
// the lead-out), with the ADR bit unless adr is 0.
QByteArray tocAnswer(int first, int last, const QList<int> &frames, quint8 adr = 0x10)
{
    QByteArray out(4, '\0');
    out[2] = char(first);
    out[3] = char(last);
    for (int f : frames) {
        QByteArray d(8, '\0');
        d[1] = char(adr);
        // Splits the frame number at 75 frames a second and 4500 a minute: 10150 becomes 2, 15 and
        // 25, since 9000 + 1125 + 25 = 10150.
        d[5] = char(f / 4500);
        d[6] = char(f / 75 % 60);
        d[7] = char(f % 75);
        out += d;
    }
    return out;
}

// Track 0 stands for the album. In the rows below type 0x80 is a title, 0x81 a performer and 0x85
// a message.
struct Pack
{
    quint8 type;
    quint8 track;
    QByteArray text; // up to 12 bytes, padded with 0
    int seq = -1;    // -1: the pack's position
};

// Each pack takes 18 bytes after the 4-byte header: type, track, sequence number, a byte left at
// 0, 12 bytes of text and two checksum bytes left at 0. The rows therefore count on decoding that
// does not test the checksum.
QByteArray textAnswer(const QList<Pack> &packs)
{
    QByteArray out(4, '\0');
    for (int k = 0; k < packs.size(); ++k) {
        const Pack &p = packs.at(k);
        QByteArray pack(18, '\0');
        pack[0] = char(p.type);
        pack[1] = char(p.track);
        pack[2] = char(p.seq < 0 ? k : p.seq);
        const QByteArray text = p.text.left(12);
        // Replacing exactly as many bytes as the text has keeps the pack at 18 bytes. Text past 12
        // bytes is cut without notice, so longer strings must be spread over packs by hand.
        pack.replace(4, text.size(), text);
        out += pack;
    }
    return out;
}

QByteArray z(const char *text) // text with its closing 0 byte
{
    return QByteArray(text) + '\0';
}

} // namespace

// Plays back a script instead of touching a drive. InitPimbrel notes the call and returns the
// scripted result; the CD text is handed out only if InitPimbrel was asked for it.
class FakeWay : public PimbrelDriveWay
{
public:
    struct Script
    {
        bool ok = false;
        QString toc;
        QString text;
        // Belongs to the test and must outlive the way, which its factory builds afresh while the
        // test collects the calls of several ways in one list. Null turns the noting off.
        QStringList *calls = nullptr;
        QString name;
    };
    explicit FakeWay(Script s) : m(std::move(s)) {}
    bool InitPimbrel(const QString &drive, bool getText) override
    {
        if (m.calls)
            *m.calls << m.name + QLatin1Char(':') + drive + (getText ? ":text" : ":toc");
        m_getText = getText;
        return m.ok;
    }
    QString GetTOC() const override { return m.toc; }
    QString GetTEXT() const override { return m_getText ? m.text : QString(); }

private:
    Script m;
    bool m_getText = false;
};

// Takes the place of the device below cSGIO. Format 0 gets the TOC bytes, other formats the text
// bytes. The answer is filled even when the call reports failure, so a caller has to go by the
// return value.
class FakeTransport : public TocTransport
{
public:
    bool readTocPmaAtip(const QString &device, quint8 format, quint16 length,
                        QByteArray &answer) override
    {
        calls << QStringLiteral("%1 %2 %3").arg(device).arg(format).arg(length);
        answer = format == 0 ? toc : text;
        return format == 0 ? tocOk : textOk;
    }
    QByteArray toc, text;
    bool tocOk = true, textOk = true;
    QStringList calls;
};

class TestDiscToc : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    IniSettingsStore *m_store = nullptr;

    QString logText() const
    {
        QFile f(m_dir.filePath(QStringLiteral("log/LogFile.xml")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

private Q_SLOTS:
    // LogPath sends the library's error log into the temporary folder, where logText looks for it,
    // and the recording service takes the messages instead of a box on the screen.
    void initTestCase()
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("log")));
        m_store = new IniSettingsStore(m_dir.filePath(QStringLiteral("config")));
        Services::setSettings(m_store);
        m_store->setValue(AppNames::Krondel, QStringLiteral("Pimbrel"), QStringLiteral("LogPath"),
                          m_dir.filePath(QStringLiteral("log")));
        Services::setMessages(new RecordingMessageService);
    }
    void cleanupTestCase()
    {
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
    }

    void processTOC_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("logged");

        QStringList twelve;
        // Twelve starts from 150 to 165150, then the lead-out at 150 + 180000 + 4321 = 184471.
        for (int i = 0; i < 12; ++i)
            twelve << QString::number(150 + 15000 * i);
        twelve << QString::number(150 + 15000 * 12 + 4321);
        QTest::newRow("12 tracks, 13 numbers from 150")
            << fixture(QStringLiteral("toc_12_tracks.bin")) << twelve.join(QLatin1Char(' '))
            << false;
        QTest::newRow("worked example") << fixture(QStringLiteral("toc_3_tracks.bin"))
                                        << QStringLiteral("150 18265 35122 51337") << false;
        // First and last track both 0 give an empty line without a log entry, while the reversed
        // range 5 to 4 further down is logged as an error.
        QTest::newRow("first = last = 0") << tocAnswer(0, 0, {150, 300}) << QString() << false;
        QList<int> hundred;
        for (int i = 0; i <= 100; ++i)
            hundred << 150 + i * 100;
        QTest::newRow("over 99 tracks") << tocAnswer(1, 100, hundred) << QString() << false;
        QList<int> ninetyNine = hundred.mid(0, 100);
        // 99 tracks and the lead-out make 100 descriptors, so the answer has 4 + 100 * 8 = 804
        // bytes, the very length sgioWay expects to be requested.
        QTest::newRow("99 tracks fill the buffer") << tocAnswer(1, 99, ninetyNine)
                                                   << QStringList([&] {
                                                          QStringList l;
                                                          for (int f : ninetyNine)
                                                              l << QString::number(f);
                                                          return l;
                                                      }())
                                                          .join(QLatin1Char(' '))
                                                   << false;
        QTest::newRow("last below first") << tocAnswer(5, 4, {150, 300}) << QString() << true;
        QTest::newRow("no ADR bit") << tocAnswer(1, 2, {150, 300, 450}, 0x00) << QString() << false;
        QTest::newRow("ADR bit on one descriptor only") << [] {
            QByteArray a = tocAnswer(1, 2, {150, 300, 450}, 0x00);
            // Index 21 is the second byte of the third descriptor, the lead-out. One descriptor
            // with the ADR bit is enough for the whole TOC to be accepted.
            a[4 + 8 * 2 + 1] = char(0x14);
            return a;
        }() << QStringLiteral("150 300 450") << false;
        // Keeps 33 of 36 bytes, so the lead-out's descriptor ends just before its minute byte. The
        // three complete starts are not returned on their own.
        QTest::newRow("truncated before the lead-out")
            << fixture(QStringLiteral("toc_3_tracks.bin")).left(4 + 8 * 3 + 5) << QString() << true;
        QTest::newRow("header only") << QByteArray(3, '\1') << QString() << true;
    }
    void processTOC()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, line);
        QFETCH(bool, logged);
        // The log still holds the entries of earlier rows, so only the growth between the two
        // counts tells whether this row logged.
        const int before = logText().count(QStringLiteral("Function processTOC"));
        QCOMPARE(mMisc::processTOC(answer), line);
        QCOMPARE(logText().count(QStringLiteral("Function processTOC")) > before, logged);
    }

    // The expected line separates its fields by bars: album performer, album title, two that stay
    // blank in these rows, the messages, then one field per track, written as performer / title
    // when there is a performer.
    void processTEXT_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("logged");

        QTest::newRow("fixture: titles, performers, message")
            << fixture(QStringLiteral("cdtext_two_tracks.bin"))
            << QStringLiteral("Artist A|Album B|||Liner note|Song One|Guest G / Song Two") << false;
        QTest::newRow("no packs") << QByteArray(4, '\0') << QString() << false;
        QTest::newRow("first pack's sequence number is not 0")
            << textAnswer({{0x80, 0, z("Album"), 1}}) << QString() << false;
        // The third pack sits at position 2 but carries number 5, so reading stops there; what
        // came before the gap is kept.
        QTest::newRow("packs after a gap are ignored")
            << textAnswer({{0x80, 0, z("Album")}, {0x80, 1, z("One")}, {0x80, 2, z("Two"), 5}})
            << QStringLiteral("|Album||||One") << false;
        QTest::newRow("only unused pack types")
            << textAnswer({{0x8F, 0, z("x")}}) << QString() << false;
        // Each closing 0 moves on to the next track: Alb belongs to track 0, T1 to 1 and T2 to 2,
        // although the pack names only track 0.
        QTest::newRow("album and track 1 end in one pack")
            << textAnswer({{0x80, 0, z("Alb") + z("T1") + z("T2")}, {0x80, 3, z("T3")}})
            << QStringLiteral("|Alb||||T1|T2|T3") << false;
        QTest::newRow("a string running over two packs")
            << textAnswer({{0x80, 1, "A very long "}, {0x80, 1, z("title")}})
            << QStringLiteral("|||||A very long title") << false;
        QTest::newRow("performer without a title")
            << textAnswer({{0x81, 1, z("Solo")}}) << QStringLiteral("|||||Solo / ") << false;
        // The message for track 2 also widens the line to two blank track fields, though neither
        // track has a title.
        QTest::newRow("messages of album and tracks run together untrimmed")
            << textAnswer({{0x85, 0, z(" Note ")}, {0x85, 2, z("two")}})
            << QStringLiteral("|||| Note two||") << false;
        QTest::newRow("songwriter, composer and arranger are dropped")
            << textAnswer({{0x82, 1, z("W")}, {0x83, 1, z("C")}, {0x84, 1, z("A")}})
            << QStringLiteral("|||||") << false;
        // In CD-Text a lone TAB means the same text as the track before. It is passed on as it is,
        // so the trimming of blanks must leave it alone.
        QTest::newRow("a TAB string stays a TAB")
            << textAnswer({{0x80, 1, z("T1")}, {0x80, 2, z("\t")}}) << QStringLiteral("|||||T1|\t")
            << false;
        QTest::newRow("blanks are trimmed, nothing else")
            << textAnswer({{0x80, 0, z("  Alb  ")}}) << QStringLiteral("|Alb||||") << false;
        // A bar within a text becomes the broken bar U+00A6; otherwise B would slip into the next
        // field.
        QTest::newRow("a bar inside a string keeps the fields in place")
            << textAnswer({{0x80, 0, z("A|B")}, {0x80, 1, z("T")}})
            << QStringLiteral("|A\u00A6B||||T") << false;
        QTest::newRow("messages for track 14 on a disc of 12 titles") <<
            [] {
                QList<Pack> p{{0x80, 0, z("Alb")}};
                for (int t = 1; t <= 12; ++t)
                    p.append({0x80, quint8(t), z(qPrintable(QStringLiteral("T%1").arg(t)))});
                p.append({0x85, 14, z("m")});
                return textAnswer(p);
            }() << QStringLiteral("|Alb|||m|T1|T2|T3|T4|T5|T6|T7|T8|T9|T10|T11|T12||")
                                                                      << false;
        QTest::newRow("CP1252 bytes") << textAnswer({{0x80, 0, z("M\xfcller \x80")}})
                                      << QStringLiteral("|M\u00fcller \u20ac||||") << false;
        QTest::newRow("a title for track 100 is never stored")
            << textAnswer({{0x80, 100, z("x")}}) << QString() << true;
        // The first string belongs to track 99 and the second counts on to 100, which empties the
        // whole line, the valid title included.
        QTest::newRow("a title counted past track 99 is never stored")
            << textAnswer({{0x80, 99, z("a") + z("b")}}) << QString() << true;
        // Unlike a title, a message out of range is kept. The line stops at 100 blank track fields
        // after the five fixed ones instead of growing to 120.
        QTest::newRow("track byte above 99 without a title to store") <<
            [] {
                QList<Pack> p{{0x81, 1, z("")}};
                p.append({0x85, 120, z("m")});
                return textAnswer(p);
            }() << QStringLiteral("||||m|") + QString(99, QLatin1Char('|'))
                                                                      << true;
        // 32 bytes hold the header, one whole pack and 10 of the next pack's 18 bytes. A line with
        // album text alone still ends in one blank track field.
        QTest::newRow("a cut pack is not read")
            << textAnswer({{0x80, 0, z("Alb")}, {0x80, 1, z("T1")}}).left(4 + 18 + 10)
            << QStringLiteral("|Alb||||") << false;
    }
    void processTEXT()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, line);
        QFETCH(bool, logged);
        const int before = logText().count(QStringLiteral("Function processTEXT"));
        QCOMPARE(mMisc::processTEXT(answer), line);
        QCOMPARE(logText().count(QStringLiteral("Function processTEXT")) > before, logged);
        if (!line.isEmpty())
            QVERIFY(line.split(QLatin1Char('|')).size() >= mintAlbumTracks);
    }

    // Opcode 0x43 is READ TOC/PMA/ATIP. Byte 2 is the format, and bytes 7 and 8 hold the length,
    // high byte first: 0x0324 is 804, and 0x1204 is 4612, which is 4 + 256 * 18.
    void commandBlock()
    {
        QCOMPARE(mMisc::readTocCommand(0, mMisc::TocBufferSize),
                 QByteArray::fromHex("43020000000000032400"));
        QCOMPARE(mMisc::readTocCommand(5, mMisc::CDTextBufferSize),
                 QByteArray::fromHex("43020500000000120400"));
    }

    // The test keeps its share of the transport, so it can change the answers between the cSGIO
    // objects and read back what they requested.
    void sgioWay()
    {
        auto transport = std::make_shared<FakeTransport>();
        transport->toc = fixture(QStringLiteral("toc_3_tracks.bin"));
        transport->text = fixture(QStringLiteral("cdtext_two_tracks.bin"));
        cSGIO plain(transport);
        QVERIFY(plain.InitPimbrel(QStringLiteral("/dev/sr0"), false));
        QCOMPARE(plain.GetTOC(), QStringLiteral("150 18265 35122 51337"));
        QCOMPARE(plain.GetTEXT(), QString());
        QCOMPARE(transport->calls, QStringList{QStringLiteral("/dev/sr0 0 804")});

        transport->calls.clear();
        cSGIO withText(transport);
        QVERIFY(withText.InitPimbrel(QStringLiteral("/dev/sr1"), true));
        QCOMPARE(transport->calls, (QStringList{QStringLiteral("/dev/sr1 0 804"),
                                                QStringLiteral("/dev/sr1 5 4612")}));
        QVERIFY(withText.GetTEXT().startsWith(QStringLiteral("Artist A|Album B|")));

        // A TOC that reads but decodes to nothing still counts as read.
        transport->toc = tocAnswer(1, 1, {150, 300}, 0);
        cSGIO empty(transport);
        QVERIFY(empty.InitPimbrel(QStringLiteral("/dev/sr0"), false));
        QCOMPARE(empty.GetTOC(), QString());

        // The TOC decides: once it is refused the way fails, although the transport would still
        // deliver the text.
        transport->tocOk = false;
        cSGIO failing(transport);
        QVERIFY(!failing.InitPimbrel(QStringLiteral("/dev/sr0"), true));
    }

    void realWaysOnMissingOrWrongDevices()
    {
        // No drive here: a missing node and a node that is no drive fail
        // cleanly, and the class returns empty texts.
        const QString missing = m_dir.filePath(QStringLiteral("no-such-drive"));
        QByteArray answer;
        QVERIFY(!SgIoTransport().readTocPmaAtip(missing, 0, 804, answer));
        // Unlike the missing path, /dev/null can be opened, so here it is the drive command itself
        // that must fail.
        QVERIFY(!SgIoTransport().readTocPmaAtip(QStringLiteral("/dev/null"), 0, 804, answer));
        QVERIFY(!cCDROMIoctl().InitPimbrel(QStringLiteral("/dev/null"), false));
        AnalysePimbrel pimbrel;
        QCOMPARE(pimbrel.GetPimbrel(missing), QString());
        QCOMPARE(pimbrel.GetMediaText(missing), QString());
    }

    void wayOrder_data()
    {
        QTest::addColumn<bool>("firstOk");
        QTest::addColumn<QString>("firstToc");
        QTest::addColumn<bool>("secondOk");
        QTest::addColumn<QString>("toc");
        QTest::addColumn<int>("waysTried");

        const QString none;
        QTest::newRow("first way reads")
            << true << QStringLiteral("150 300") << true << QStringLiteral("150 300") << 1;
        QTest::newRow("first way reads an empty TOC: search ends")
            << true << none << true << none << 1;
        QTest::newRow("second way after the first failed")
            << false << none << true << QStringLiteral("150 999") << 2;
        QTest::newRow("no way reads") << false << none << false << none << 2;
    }
    // The two ways give different TOCs, 150 300 and 150 999, so the result shows which one
    // answered, and the number of noted calls shows whether the search went on.
    void wayOrder()
    {
        QFETCH(bool, firstOk);
        QFETCH(QString, firstToc);
        QFETCH(bool, secondOk);
        QFETCH(QString, toc);
        QFETCH(int, waysTried);
        QStringList calls;
        AnalysePimbrel pimbrel(
            {[&] {
                 return std::make_unique<FakeWay>(
                     FakeWay::Script{firstOk, firstToc, QString(), &calls, QStringLiteral("1")});
             },
             [&] {
                 return std::make_unique<FakeWay>(FakeWay::Script{
                     secondOk, QStringLiteral("150 999"), QString(), &calls, QStringLiteral("2")});
             }});
        QCOMPARE(pimbrel.GetPimbrel(QStringLiteral("/dev/sr0")), toc);
        QCOMPARE(calls.size(), waysTried);
    }

    // Asking for the media text changes later calls on the same object: the first GetPimbrel
    // requests the TOC alone, but the one after GetMediaText requests the text as well.
    void cdTextOnlyAfterGetMediaText()
    {
        QStringList calls;
        AnalysePimbrel pimbrel({[&] {
            return std::make_unique<FakeWay>(FakeWay::Script{true, QStringLiteral("150 300"),
                                                             QStringLiteral("A|B|||||T"), &calls,
                                                             QStringLiteral("w")});
        }});
        QCOMPARE(pimbrel.GetPimbrel(QStringLiteral("/dev/sr0")), QStringLiteral("150 300"));
        QCOMPARE(pimbrel.GetMediaText(QStringLiteral("/dev/sr0")), QStringLiteral("A|B|||||T"));
        QCOMPARE(pimbrel.GetPimbrel(QStringLiteral("/dev/sr0")), QStringLiteral("150 300"));
        QCOMPARE(calls,
                 (QStringList{QStringLiteral("w:/dev/sr0:toc"), QStringLiteral("w:/dev/sr0:text"),
                              QStringLiteral("w:/dev/sr0:text")}));
    }

    // The factory reads ok through a reference each time it builds a way, so clearing it makes the
    // next look-up fail. The CD text survives that failure; the TOC comes back empty.
    void noWayKeepsTheFormerCDText()
    {
        bool ok = true;
        AnalysePimbrel pimbrel({[&] {
            return std::make_unique<FakeWay>(FakeWay::Script{
                ok, QStringLiteral("150 300"), QStringLiteral("A|B||||"), nullptr, {}});
        }});
        QCOMPARE(pimbrel.GetMediaText(QStringLiteral("/dev/sr0")), QStringLiteral("A|B||||"));
        ok = false;
        QCOMPARE(pimbrel.GetMediaText(QStringLiteral("/dev/sr0")), QStringLiteral("A|B||||"));
        QCOMPARE(pimbrel.GetPimbrel(QStringLiteral("/dev/sr0")), QString());
    }
};

QTEST_GUILESS_MAIN(TestDiscToc)
#include "tst_disctoc.moc"
