// Disc ID and query arguments, the readers of CDDB answers, the offline
// folders and the submission text, without windows.

#include "cdlookup/halvanestate.h"
#include "cdlookup/mqueryfs.h"
#include "cdlookup/submission.h"
#include "platform/services.h"
#include "support/peakmemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/stat.h>

namespace {

// Answers and entry files are tried with CRLF and with LF, but the notes, the entry texts of
// GetCDInfo and the submission text are expected with CRLF whatever the input used.
const QString Crlf = QStringLiteral("\r\n");

// A TOC line whose tracks start at the given seconds (frames = seconds * 75),
// with the lead-out 300 seconds after the last start.
QString tocFromSeconds(const QList<int> &seconds)
{
    // The list must not be empty, since last() is read below. The seconds 2 and 3 give 150 225
    // 22725, that is 2 * 75, 3 * 75 and (3 + 300) * 75. Whole multiples of 75 lose nothing when
    // they are divided back into seconds, so an expected disc ID can be worked out from the
    // seconds alone.
    QStringList parts;
    for (int s : seconds)
        parts << QString::number(s * 75);
    parts << QString::number((seconds.last() + 300) * 75);
    return parts.join(QLatin1Char(' '));
}

int digitSum(int v)
{
    // 243 gives 3 + 4 + 2 = 9. Zero and negative values skip the loop and give 0.
    int sum = 0;
    for (; v > 0; v /= 10)
        sum += v % 10;
    return sum;
}

// Ascending start seconds whose digit sums add up to target.
QList<int> secondsWithDigitSum(int target)
{
    QList<int> seconds;
    // The first start is second 2, which is frame 150, the first offset of the worked example too.
    int next = 2;
    int sum = 0;
    while (sum < target) {
        // Passes over seconds whose digit sum would overshoot the target. The loop ends, because a
        // power of ten with digit sum 1 comes up sooner or later. For target 10 the list is 2, 3,
        // 4 with sum 9, then 5 to 9 are too much and 10 adds the last 1.
        while (sum + digitSum(next) > target)
            ++next;
        seconds << next;
        sum += digitSum(next);
        ++next;
    }
    return seconds;
}

QString join(const QStringList &lines, const QString &eol)
{
    return lines.join(eol);
}

// A whole answer with the cases a reader has to tell apart: a track with its own artist, a title
// continued under the same key, and a line break written as backslash and n in the notes.
// readAnswer and workedExampleFields share it, so a change here changes the expected values in
// both.
const QStringList WorkedRecord{
    QStringLiteral("210 rock 1d02aa03 CD database entry follows (until terminating `.')"),
    QStringLiteral("# Revision: 3"),
    QStringLiteral("DISCID=1d02aa03"),
    QStringLiteral("DTITLE=Artist A / Album B"),
    QStringLiteral("DYEAR=1999"),
    QStringLiteral("DGENRE=Rock"),
    QStringLiteral("TTITLE0=First"),
    QStringLiteral("TTITLE1=Guest - Second"),
    QStringLiteral("TTITLE2=Third part"),
    QStringLiteral("TTITLE2= two"),
    QStringLiteral("EXTD=Line\\nNext"),
    QStringLiteral(".")};

struct Track
{
    QString artist, title;
};

QList<Track> tracksOf(const udtCDDB_Data &d)
{
    // Turns the two-index track table into named fields. The rows stay in track order, so a
    // position in the result is the track number counted from 0.
    QList<Track> out;
    for (const auto &t : d.a2_strTrackInfos)
        out.append({t[mintInterpret], t[mintSongName]});
    return out;
}

} // namespace

// Lets addColumn and QFETCH carry the list in a QVariant. The macro has to stand at global scope,
// which is why it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(QList<int>)

class TestCddbAnswers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Kept as a plain pointer next to the one handed to Services; cleanupTestCase takes the
    // service out, so it is not to be used after that.
    RecordingMessageService *m_messages = nullptr;

    QString logText() const
    {
        // The path matches the LogPath that initTestCase sets. A log that cannot be opened gives
        // an empty string, so a contains() check on it fails rather than passing unnoticed.
        QFile f(m_dir.filePath(QStringLiteral("log/LogFile.xml")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    static HalvaneState fresh()
    {
        // A state as it stands before an answer is read. The category list must be filled, since
        // the look-up rows expect a category outside it to be refused. The disc ID of eight ones
        // occurs in no answer, so a check can tell an ID that was kept from one that was taken
        // over.
        HalvaneState s;
        s.ma1_strCategories = cddbCategories();
        HalvaneState::resetTracks(s.mudtCDDBData);
        s.mstrDiscID = QStringLiteral("11111111");
        return s;
    }
    void write(const QString &relative, const QByteArray &content)
    {
        // Missing folders are made on the way, so a test creates a category folder just by naming
        // it. A file already there is replaced, which entryLineCap relies on when its second row
        // writes the same path.
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // In a helper QVERIFY returns from the helper alone: a failed open is recorded as a
        // failure, but the calling test goes on to its next line.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The log folder is made before the settings name it, so that errors provoked by the tests
        // can be written and read back through logText.
        QDir().mkpath(m_dir.filePath(QStringLiteral("log")));
        auto *store = new IniSettingsStore(m_dir.filePath(QStringLiteral("config")));
        Services::setSettings(store);
        store->setValue(AppNames::Krondel, QStringLiteral("Halvane"), QStringLiteral("LogPath"),
                        m_dir.filePath(QStringLiteral("log")));
        m_messages = new RecordingMessageService;
        Services::setMessages(m_messages);
        Services::setEvents(new CountingEventPump);
    }
    void cleanupTestCase()
    {
        // Runs while m_dir still exists, so the services are gone before their folder is removed.
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
    }

    void discId_data()
    {
        // An empty discId, query or lengths column means that discId() makes no exact comparison
        // for it; the general checks on the form still run for the row.
        QTest::addColumn<QString>("toc");
        QTest::addColumn<QString>("discId");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("lengths");

        // The starts lie at seconds 2, 243 and 468 with digit sums 2 + 9 + 18 = 29, hex 1d. The
        // lead-out is at second 684, and 684 - 2 = 682 is hex 02aa; three tracks give 03. The
        // lead-out does not enter the digit sum. The query ends in its second, 684, not in its
        // frame number.
        QTest::newRow("worked example")
            << QStringLiteral("150 18265 35122 51337") << QStringLiteral("1d02aa03")
            << QStringLiteral("1d02aa03+3+150+18265+35122+684") << QList<int>{241, 224, 216};
        // libdiscid's test disc, whose freedb ID is published with it.
        QTest::newRow("published 22-track disc")
            << QStringLiteral("150 9700 25887 39297 53795 63735 77517 94877 107270 123552 135522 "
                              "148422 161197 174790 192022 205545 218010 228700 239590 255470 "
                              "266932 288750 303602")
            << QStringLiteral("370fce16") << QString() << QList<int>();
        // Tells two roundings apart. Track lengths divide the frame difference: (18100 - 200) / 75
        // gives 238, while the whole seconds 241 - 2 would give 239. The length inside the disc ID
        // is the other way round: 400 - 2 = 398 is hex 018e, where the frame difference 29800 / 75
        // would give 397.
        QTest::newRow("length divides the frame difference")
            << QStringLiteral("200 18100 30000") << QStringLiteral("09018e02")
            << QStringLiteral("09018e02+2+200+18100+400") << QList<int>{238, 158};
        // The digit sum is taken modulo 255, not 256, so 255 wraps to 00. The list holds the
        // seconds 2 to 42, which add up to 254, and then 100: 42 tracks, length 100 + 300 - 2 =
        // 398, so the expected ID is 00018e2a.
        const QList<int> s255 = secondsWithDigitSum(255);
        QTest::newRow("S = 255 gives 00")
            << tocFromSeconds(s255)
            << QStringLiteral("00") +
                   QStringLiteral("%1").arg(s255.last() + 300 - s255.first(), 4, 16,
                                            QLatin1Char('0')) +
                   QStringLiteral("%1").arg(s255.size(), 2, 16, QLatin1Char('0'))
            << QString() << QList<int>();
        // One step past the wrap: 256 modulo 255 is 1. After 2 to 42 and 100 the next second that
        // adds just 1 is 1000, so there are 43 tracks with length 1298, and the ID is 0105122b.
        const QList<int> s256 = secondsWithDigitSum(256);
        QTest::newRow("S = 256 gives 01")
            << tocFromSeconds(s256)
            << QStringLiteral("01") +
                   QStringLiteral("%1").arg(s256.last() + 300 - s256.first(), 4, 16,
                                            QLatin1Char('0')) +
                   QStringLiteral("%1").arg(s256.size(), 2, 16, QLatin1Char('0'))
            << QString() << QList<int>();
        // Ten is the first count where decimal and hexadecimal differ: the ID has to end in 0a,
        // not 10. The row leaves the expected values empty, because discId() works the ending out
        // from the number of tracks.
        QList<int> ten;
        for (int i = 0; i < 10; ++i)
            ten << 2 + 60 * i;
        QTest::newRow("10 tracks end in 0a")
            << tocFromSeconds(ten) << QString() << QString() << QList<int>();
        // The most tracks a disc can hold, started 30 seconds apart; 99 is hex 63, so the count
        // still fits its two digits.
        QList<int> ninetyNine;
        for (int i = 0; i < 99; ++i)
            ninetyNine << 2 + 30 * i;
        QTest::newRow("99 tracks end in 63")
            << tocFromSeconds(ninetyNine) << QString() << QString() << QList<int>();
    }
    void discId()
    {
        QFETCH(QString, toc);
        QFETCH(QString, discId);
        QFETCH(QString, query);
        QFETCH(QList<int>, lengths);
        const DiscIdentity id = computeDiscIdentity(toc);
        QVERIFY(id.ok);
        // A TOC line has one number more than the disc has tracks, the lead-out.
        const int n = int(toc.split(QLatin1Char(' ')).size()) - 1;
        QCOMPARE(id.trackCount, n);
        QCOMPARE(id.discId.size(), 8);
        QCOMPARE(id.discId.right(2), QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')));
        if (!discId.isEmpty())
            QCOMPARE(id.discId, discId);
        if (!query.isEmpty())
            QCOMPARE(id.query, query);
        QVERIFY(id.query.startsWith(id.discId + QLatin1Char('+') + QString::number(n) +
                                    QLatin1Char('+')));
        // The query joins the ID, the count, n offsets and the length, which makes n + 3 parts and
        // so n + 2 plus signs: five for the three tracks of the worked example.
        QCOMPARE(id.query.count(QLatin1Char('+')), n + 2);
        if (!lengths.isEmpty())
            QCOMPARE(id.trackLengths, QList<qint32>(lengths.begin(), lengths.end()));
        QCOMPARE(id.trackLengths.size(), n);
    }

    void discIdRefusesBrokenLines()
    {
        // A line too short to hold a track is reported through ok, without an exception, whereas
        // text that is no number throws. A caller has to be ready for both.
        QVERIFY(!computeDiscIdentity(QStringLiteral("150")).ok);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 computeDiscIdentity(QStringLiteral("150 x 300")));
        // Two blanks in a row leave an empty part between them, which counts as a broken number
        // and is not skipped.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 computeDiscIdentity(QStringLiteral("150  300")));
        // Offsets at the ends of the number range: no wrapped difference.
        QVERIFY_THROWS_EXCEPTION(
            std::overflow_error,
            computeDiscIdentity(QStringLiteral("-9223372036854775808 9223372036854775807")));
        // Here the first pair of offsets can be subtracted, and the overflow comes with the
        // lead-out, so the last difference is guarded as well.
        QVERIFY_THROWS_EXCEPTION(
            std::overflow_error,
            computeDiscIdentity(QStringLiteral("150 9223372036854775807 -9223372036854775808")));
        // Padding fills up to the width and does not cut: a longer text comes back whole.
        QCOMPARE(LeftZeroPad(QStringLiteral("1d"), 4), QStringLiteral("001d"));
        QCOMPARE(LeftZeroPad(QStringLiteral("12345"), 4), QStringLiteral("12345"));
    }

    void lookupAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("discId");
        QTest::addColumn<QStringList>("offered");

        // An empty last column says that the chooser was not called, since lookupAnswer() starts
        // with an empty list and fills it from the callback.
        const QStringList none;
        const QString own = QStringLiteral("11111111");
        // Lines of a list read category, disc ID, title. The chooser is offered the title part
        // alone, while category and ID of the chosen line go into the state.
        const QStringList list211{
            QStringLiteral("211 Found inexact matches, list follows (until terminating `.')"),
            QStringLiteral("misc aaaaaaaa Artist A / Album One"),
            QStringLiteral("rock bbbbbbbb Artist B / Album Two"), QStringLiteral(".")};
        const QStringList titles{QStringLiteral("Artist A / Album One"),
                                 QStringLiteral("Artist B / Album Two")};

        // In the state column 2 stands for the single exact match, 1 for an entry taken from a
        // list and 0 for no match. An exact match takes over the category but leaves the disc ID
        // of the state as it was.
        QTest::newRow("200 one exact match")
            << QStringLiteral("200 rock 1d02aa03 Artist A / Album B") << false << 0 << true << 2
            << QStringLiteral("rock") << own << none;
        QTest::newRow("202 no match") << QStringLiteral("202 No match for disc ID 1d02aa03.")
                                      << false << 0 << true << 0 << QString() << own << none;
        QTest::newRow("211 fuzzy off takes the first, CRLF")
            << join(list211, Crlf) << false << 0 << true << 1 << QStringLiteral("misc")
            << QStringLiteral("aaaaaaaa") << none;
        QTest::newRow("211 fuzzy off takes the first, LF")
            << join(list211, QStringLiteral("\n")) << false << 0 << true << 1
            << QStringLiteral("misc") << QStringLiteral("aaaaaaaa") << none;
        // The chooser's answer counts from 1, so 2 takes the second title, Artist B.
        QTest::newRow("211 fuzzy on, second chosen")
            << join(list211, Crlf) << true << 2 << true << 1 << QStringLiteral("rock")
            << QStringLiteral("bbbbbbbb") << titles;
        // A choice of 0 is the user's cancel. It is the one case here that returns false, and
        // still no error is set, so a caller must not take false for a failure with an error text.
        QTest::newRow("210 fuzzy on, cancelled")
            << join(list211, Crlf).replace(0, 3, QStringLiteral("210")) << true << 0 << false << 0
            << QString() << own << titles;
        // An answer that breaks off before the line with the dot is still used as far as it came.
        QTest::newRow("list without its end line")
            << join(list211.mid(0, 3), Crlf) << true << 1 << true << 1 << QStringLiteral("misc")
            << QStringLiteral("aaaaaaaa") << titles;
        QTest::newRow("500 server error is no match")
            << QStringLiteral("500 Command syntax error") << false << 0 << true << 0 << QString()
            << own << none;
        QTest::newRow("truncated status")
            << QStringLiteral("21") << false << 0 << true << 0 << QString() << own << none;
        // The length 11 is given because the bytes start with a zero; without it the array would
        // end there and the row would test an empty answer.
        QTest::newRow("binary") << QString::fromLatin1(QByteArray("\x00\xff\x01\x80garbage", 11))
                                << false << 0 << true << 0 << QString() << own << none;
        QTest::newRow("empty list") << QStringLiteral("210 Found exact matches\r\n.") << false << 0
                                    << true << 0 << QString() << own << none;
        // The category must be one of the known names. It also serves as a folder name in the
        // offline files, and a name outside the list is treated as no match rather than kept in
        // the state.
        QTest::newRow("unknown category from the server")
            << QStringLiteral("200 ../../x 1d02aa03 T") << false << 0 << true << 0 << QString()
            << own << none;
        // The second field goes on after the eight hex digits, so it is no disc ID; the line is
        // passed over and nothing of it reaches the state.
        QTest::newRow("hostile disc ID in a list")
            << QStringLiteral("211 x\r\nrock 1d02aa03&cmd=x T\r\n.") << false << 0 << true << 0
            << QString() << own << none;
        // Category names are compared with their case: Rock is not rock, and the entry is not
        // taken.
        QTest::newRow("category in another case")
            << QStringLiteral("211 x\r\nRock 1d02aa03 T\r\n.") << false << 0 << true << 0
            << QString() << own << none;
        // There is no second blank after which a title could start, so the whole line is offered
        // instead. Category and disc ID are still read from it.
        QTest::newRow("title with fewer than two blanks")
            << QStringLiteral("211 x\r\nrock 1d02aa03\r\n.") << true << 1 << true << 1
            << QStringLiteral("rock") << QStringLiteral("1d02aa03")
            << QStringList{QStringLiteral("rock 1d02aa03")};
    }
    void lookupAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, fuzzy);
        QFETCH(int, choice);
        QFETCH(bool, result);
        QFETCH(int, state);
        QFETCH(QString, category);
        QFETCH(QString, discId);
        QFETCH(QStringList, offered);
        // Each row gets its own state, so a category or disc ID taken over in one row cannot make
        // the next one pass.
        HalvaneState s = fresh();
        QStringList shown;
        ErrPair err;
        QCOMPARE(CddbAnswer::ParseLookupResult(
                     s, answer, fuzzy,
                     [&](const QStringList &titles) {
                         shown = titles;
                         return choice;
                     },
                     err),
                 result);
        QCOMPARE(int(s.mbytLookupState), state);
        QCOMPARE(s.mstrCategory, category);
        QCOMPARE(s.mstrDiscID, discId);
        QCOMPARE(shown, offered);
        // Unreadable answers and a cancelled choice alike leave the error empty; the outcome shows
        // in the return value and the state.
        QVERIFY(!err.isSet());
    }

    void readAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QStringList>("tracks"); // "artist|title" each

        {
            // A record of 120 tracks: a disc holds 99, the rest is passed over,
            // continuation lines of a passed-over track too.
            QString answer = QStringLiteral("210 rock 1d02aa03\r\nDTITLE=A / B\r\n");
            // Tracks 0 to 98 are expected, with the disc's artist A filled in because their titles
            // name none. The second line for each number adds the plus sign, so t0 becomes t0+.
            QStringList kept;
            for (int i = 0; i < 120; ++i) {
                answer += QStringLiteral("TTITLE%1=t%1\r\n").arg(i);
                answer += QStringLiteral("TTITLE%1=+\r\n").arg(i);
                if (i < 99)
                    kept << QStringLiteral("A|t%1+").arg(i);
            }
            QTest::newRow("120 tracks keep 99")
                << answer + QStringLiteral(".") << 1 << QStringLiteral("A") << QStringLiteral("B")
                << QString() << kept;
        }
        {
            // Title and notes spread over 20,000 lines each are joined whole.
            QString answer = QStringLiteral("210 rock 1d02aa03\r\nDTITLE=Artist / \r\n");
            // The first title line ends in the separator and its blank. If that blank were trimmed
            // before the lines are joined, artist and album could no longer be told apart.
            for (int i = 0; i < 20000; ++i)
                answer += QStringLiteral("DTITLE=x\r\nEXTD=n\\n\r\n");
            QString notes;
            for (int i = 0; i < 20000; ++i)
                notes += QStringLiteral("n\r\n");
            // The artist of the disc is not put into the empty track that stands in for missing
            // track lines, so this row expects a bare separator.
            QTest::newRow("title and notes of 20,000 lines")
                << answer + QStringLiteral(".") << 1 << QStringLiteral("Artist")
                << QString(20000, QLatin1Char('x')) << notes << QStringList{QStringLiteral("|")};
        }
        QTest::newRow("worked example, CRLF")
            << join(WorkedRecord, Crlf) << 1 << QStringLiteral("Artist A")
            << QStringLiteral("Album B") << QStringLiteral("Line\r\nNext")
            << QStringList{QStringLiteral("Artist A|First"), QStringLiteral("Guest|Second"),
                           QStringLiteral("Artist A|Third part two")};
        QTest::newRow("worked example, LF")
            << join(WorkedRecord, QStringLiteral("\n")) << 1 << QStringLiteral("Artist A")
            << QStringLiteral("Album B") << QStringLiteral("Line\r\nNext")
            << QStringList{QStringLiteral("Artist A|First"), QStringLiteral("Guest|Second"),
                           QStringLiteral("Artist A|Third part two")};
        // Keys are matched without regard to case. A track title is split once, at the
        // blank-dash-blank, and the slash behind it stays in the title.
        QTest::newRow("continued disc title, lower-case key, both separators")
            << join({QStringLiteral("210 x"), QStringLiteral("dtitle=Artist A / Album"),
                     QStringLiteral("DTITLE= B"), QStringLiteral("TTITLE0=X - Y / Z"),
                     QStringLiteral(".")},
                    Crlf)
            << 1 << QStringLiteral("Artist A") << QStringLiteral("Album B") << QString()
            << QStringList{QStringLiteral("X|Y / Z")};
        // The backslash ends one line and the n starts the next. The line break appears only if
        // the lines are joined first and the escape is replaced in the joined text.
        QTest::newRow("notes over two lines, a \\n split between them")
            << join({QStringLiteral("210 x"), QStringLiteral("EXTD=One\\"),
                     QStringLiteral("EXTD=nTwo"), QStringLiteral("EXTD= three"),
                     QStringLiteral(".")},
                    Crlf)
            << 1 << QString() << QString() << QStringLiteral("One\r\nTwo three")
            << QStringList{QStringLiteral("|")};
        // A disc title without a separator serves as both artist and album.
        QTest::newRow("no track lines: one empty track")
            << join({QStringLiteral("210 x"), QStringLiteral("DTITLE=A"), QStringLiteral(".")},
                    Crlf)
            << 1 << QStringLiteral("A") << QStringLiteral("A") << QString()
            << QStringList{QStringLiteral("|")};
        // A key inside another value is plain text. If keys were searched within the line, the
        // notes and the year would be filled from the song title, and the album would become Z.
        QTest::newRow("keys count only at the start of a line")
            << join({QStringLiteral("210 x"), QStringLiteral("DTITLE=A / B"),
                     QStringLiteral("TTITLE0=Song EXTD=x DYEAR=1"),
                     QStringLiteral("EXTT0=DTITLE=Z"), QStringLiteral(".")},
                    Crlf)
            << 1 << QStringLiteral("A") << QStringLiteral("B") << QString()
            << QStringList{QStringLiteral("A|Song EXTD=x DYEAR=1")};
        QTest::newRow("lines after the end line are not read")
            << join({QStringLiteral("210 x"), QStringLiteral("TTITLE0=One"), QStringLiteral("."),
                     QStringLiteral("TTITLE1=Two")},
                    Crlf)
            << 1 << QString() << QString() << QString() << QStringList{QStringLiteral("|One")};
        // An answer without the record code returns true and sets no data: the caller learns of
        // the missing entry from the lookup state, which falls to 0.
        QTest::newRow("401 no such entry")
            << QStringLiteral("401 rock 1d02aa03 No such CD entry") << 0 << QString() << QString()
            << QString() << QStringList{QStringLiteral("|")};
        QTest::newRow("another code is no record")
            << QStringLiteral("402 Server error.") << 0 << QString() << QString() << QString()
            << QStringList{QStringLiteral("|")};
        QTest::newRow("empty") << QString() << 0 << QString() << QString() << QString()
                               << QStringList{QStringLiteral("|")};
        // The status line alone makes this a found record, so the state stays 1 although nothing
        // readable follows. The length 3 keeps the leading zero byte.
        QTest::newRow("binary after a 210")
            << QStringLiteral("210 x\r\n") + QString::fromLatin1(QByteArray("\x00\x01\xfe", 3)) << 1
            << QString() << QString() << QString() << QStringList{QStringLiteral("|")};
    }
    void readAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(int, state);
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(QString, notes);
        QFETCH(QStringList, tracks);
        HalvaneState s = fresh();
        // Starts from a found state, so the rows that expect 0 show that the reader itself clears
        // it.
        s.mbytLookupState = 1;
        ErrPair err;
        QVERIFY(CddbAnswer::ParseReadResult(s, answer, err));
        QCOMPARE(int(s.mbytLookupState), state);
        const udtCDDB_Data &d = s.mudtCDDBData;
        QCOMPARE(d.strInterpret, artist);
        QCOMPARE(d.strAlbumName, album);
        QCOMPARE(d.strNotesInfo, notes);
        QStringList got;
        // Artist and title are joined with a bar, so that a mismatch prints as one readable list.
        for (const Track &t : tracksOf(d))
            got << t.artist + QLatin1Char('|') + t.title;
        QCOMPARE(got, tracks);
    }

    void workedExampleFields()
    {
        HalvaneState s = fresh();
        ErrPair err;
        QVERIFY(CddbAnswer::ParseReadResult(s, join(WorkedRecord, Crlf), err));
        QCOMPARE(s.mintRevision, qint16(3));
        QCOMPARE(s.mudtCDDBData.strCDYear, QStringLiteral("1999"));
        QCOMPARE(s.mudtCDDBData.strCDGenre, QStringLiteral("Rock"));
        // The upper bound is the last index, so three tracks give 2.
        QCOMPARE(s.mudtCDDBData.trackUpperBound(), 2);
        QVERIFY(s.mblnFoundData);
    }

    void brokenRevisionStopsTheReader()
    {
        // The revision line stands after the title and before the track, to show where the reader
        // stops: the album already read stays in the state, and the lookup state 2 is left alone.
        // After a false return the data may therefore be half filled.
        HalvaneState s = fresh();
        s.mbytLookupState = 2;
        ErrPair err;
        QVERIFY(!CddbAnswer::ParseReadResult(
            s,
            join({QStringLiteral("210 x"), QStringLiteral("DTITLE=A / B"),
                  QStringLiteral("# Revision: many"), QStringLiteral("TTITLE0=Lost"),
                  QStringLiteral(".")},
                 Crlf),
            err));
        QCOMPARE(err.lngErrNo, 13);
        // The place of the failure is added to the end of the message, and the same place is
        // looked for in the log.
        QVERIFY(err.strErrDescr.endsWith(
            QStringLiteral(" (Modul ctlHalvane - Function ParseReadResult)")));
        QVERIFY(logText().contains(QStringLiteral("Function ParseReadResult")));
        QCOMPARE(s.mudtCDDBData.strAlbumName, QStringLiteral("B"));
        QCOMPARE(int(s.mbytLookupState), 2);

        HalvaneState big = fresh();
        ErrPair overflow;
        // 40000 is a number but exceeds 32767, the largest qint16, so the error differs from that
        // of a word: 6 here, 13 above.
        QVERIFY(!CddbAnswer::ParseReadResult(big, QStringLiteral("210 x\n# Revision: 40000\n."),
                                             overflow));
        QCOMPARE(overflow.lngErrNo, 6);
    }

    void hugeRecord()
    {
        QStringList lines{QStringLiteral("210 x")};
        // Without the limit the table would grow with the track numbers the answer claims. Unlike
        // the 120-track row this one uses LF and has no continuation lines.
        for (int i = 0; i < 20000; ++i)
            lines << QStringLiteral("TTITLE%1=Song %1").arg(i);
        lines << QStringLiteral(".");
        HalvaneState s = fresh();
        ErrPair err;
        QVERIFY(CddbAnswer::ParseReadResult(s, lines.join(QLatin1Char('\n')), err));
        // A disc holds at most 99 tracks.
        QCOMPARE(s.mudtCDDBData.trackUpperBound(), 98);
        QCOMPARE(s.mudtCDDBData.a2_strTrackInfos.last()[mintSongName], QStringLiteral("Song 98"));
    }

    void offlineFiles()
    {
        const QString root = m_dir.filePath(QStringLiteral("unix"));
        // In this layout one file holds one entry and is named by the disc ID. The title goes over
        // two lines, and the disc ID line has blanks and a CR at its end that must not reach the
        // result.
        const QByteArray entry = "# xmcd\r\nDISCID=5a0b0c0d   \r\nDTITLE=Art / Alb\r\nDTITLE=um\r\n"
                                 "TTITLE0=T\r\nPLAYORDER=\r\n";
        write(QStringLiteral("unix/rock/5a0b0c0d"), entry);
        // PLAYORDER= marks the end of an entry. Without it the entry counts as cut off, and
        // GetCDTitle gives an empty string instead of the part it read.
        write(QStringLiteral("unix/misc/5a0b0c0d"), "DTITLE=No end\n");
        // The name has to be the disc ID exactly; a file with an ending is not found.
        write(QStringLiteral("unix/jazz/5a0b0c0d.txt"), entry);

        QCOMPARE(mQueryFS::GetPossibleFile(root, QStringLiteral("rock"), QStringLiteral("5a0b0c0d"),
                                           true),
                 QStringLiteral("5a0b0c0d"));
        QCOMPARE(mQueryFS::GetPossibleFile(root, QStringLiteral("jazz"), QStringLiteral("5a0b0c0d"),
                                           true),
                 QString());
        // The result has the form of a list line in a server answer: category, disc ID, title.
        QCOMPARE(mQueryFS::GetCDTitle(root, QStringLiteral("rock"), QStringLiteral("5a0b0c0d"),
                                      QStringLiteral("5a0b0c0d"), QStringLiteral("PLAYORDER="),
                                      true),
                 QStringLiteral("rock 5a0b0c0d Art / Album"));
        QCOMPARE(mQueryFS::GetCDTitle(root, QStringLiteral("misc"), QStringLiteral("5a0b0c0d"),
                                      QStringLiteral("5a0b0c0d"), QStringLiteral("PLAYORDER="),
                                      true),
                 QString());
        const QString info =
            mQueryFS::GetCDInfo(root, QStringLiteral("rock"), QStringLiteral("5a0b0c0d"),
                                QStringLiteral("5a0b0c0d"), QStringLiteral("PLAYORDER="), true);
        // Trailing blanks and the CR of each line are gone.
        QCOMPARE(info, QStringLiteral("# xmcd\r\nDISCID=5a0b0c0d\r\nDTITLE=Art / Alb\r\n"
                                      "DTITLE=um\r\nTTITLE0=T\r\nPLAYORDER=\r\n."));

        const QString win = m_dir.filePath(QStringLiteral("win"));
        // In this layout a file holds many entries and is named by the range of the first two hex
        // digits. 5a lies between 40 and 7f, so the two neighbouring files hold wrong titles that
        // would show up if the wrong range were opened.
        write(QStringLiteral("win/rock/00to3f"), "#FILENAME=3a000000\nDTITLE=Wrong\nPLAYORDER=\n");
        // The wanted entry sits between two others. Reading has to begin after its own FILENAME
        // line and stop at its PLAYORDER= line, or the title Other or the next marker would get
        // into the result.
        write(QStringLiteral("win/rock/40to7f"),
              "#FILENAME=4a000000\nDTITLE=Other\nPLAYORDER=\n#FILENAME=5a0b0c0d\r\n# xmcd\r\n"
              "DTITLE=Right / One\r\nTTITLE0=Song\r\nPLAYORDER=\r\n#FILENAME=6a000000\n");
        write(QStringLiteral("win/rock/80tobf"), "#FILENAME=5a0b0c0d\nDTITLE=Wrong\nPLAYORDER=\n");
        write(QStringLiteral("win/misc/40to7f"), "#FILENAME=5a0b0c0d\nDTITLE=No end\n");
        QCOMPARE(mQueryFS::GetPossibleFile(win, QStringLiteral("rock"), QStringLiteral("5a0b0c0d"),
                                           false),
                 QStringLiteral("40to7f"));
        QCOMPARE(mQueryFS::GetCDTitle(win, QStringLiteral("rock"), QStringLiteral("40to7f"),
                                      QStringLiteral("5a0b0c0d"), QStringLiteral("PLAYORDER="),
                                      false),
                 QStringLiteral("rock 5a0b0c0d Right / One"));
        // The FILENAME line that finds the entry is not part of it, whereas the xmcd comment after
        // it is. The added dot ends the text as it ends a server record.
        QCOMPARE(mQueryFS::GetCDInfo(win, QStringLiteral("rock"), QStringLiteral("40to7f"),
                                     QStringLiteral("5a0b0c0d"), QStringLiteral("PLAYORDER="),
                                     false),
                 QStringLiteral("# xmcd\r\nDTITLE=Right / One\r\nTTITLE0=Song\r\nPLAYORDER=\r\n."));
        QCOMPARE(mQueryFS::GetCDTitle(win, QStringLiteral("misc"), QStringLiteral("40to7f"),
                                      QStringLiteral("5a0b0c0d"), QStringLiteral("PLAYORDER="),
                                      false),
                 QString());
        // A category without a folder gives an empty name, the same as a disc that is not listed.
        QCOMPARE(mQueryFS::GetPossibleFile(win, QStringLiteral("jazz"), QStringLiteral("5a0b0c0d"),
                                           false),
                 QString());
        // A disc ID that does not start with two hex digits is logged.
        QCOMPARE(mQueryFS::GetPossibleFile(win, QStringLiteral("rock"), QStringLiteral("zz000000"),
                                           false),
                 QString());
        QVERIFY(logText().contains(QStringLiteral("Function GetPossibleFile")));
    }

    // Range files and entries that are no regular file are never read: a
    // link to /dev/zero or to a pipe would be read (or waited on) without
    // end. A link to a regular file is followed.
    void offlineFilesThatAreNoRegularFile_data()
    {
        // The target is a path or one of the words pipe, folder and regular, for which the test
        // makes the thing in its own temporary folder and links to that.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("unixLayout");
        QTest::addColumn<bool>("read");
        QTest::newRow("link to /dev/zero") << QStringLiteral("/dev/zero") << false << false;
        QTest::newRow("unix: link to /dev/zero") << QStringLiteral("/dev/zero") << true << false;
        QTest::newRow("link to a pipe") << QStringLiteral("pipe") << false << false;
        QTest::newRow("link to a folder") << QStringLiteral("folder") << false << false;
        QTest::newRow("link to a range file") << QStringLiteral("regular") << false << true;
        QTest::newRow("unix: link to an entry") << QStringLiteral("regular") << true << true;
    }

    void offlineFilesThatAreNoRegularFile()
    {
        QFETCH(QString, target);
        QFETCH(bool, unixLayout);
        QFETCH(bool, read);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("cddb"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/rock")));
        const QString discId = QStringLiteral("5a0b0c0d");
        QString path = target;
        if (target == QLatin1String("pipe")) {
            path = dir.filePath(target);
            // Nobody writes to this pipe, so a plain open for reading would wait and the test
            // would hang rather than fail.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (target == QLatin1String("folder")) {
            path = dir.filePath(target);
            QVERIFY(QDir().mkpath(path));
        } else if (target == QLatin1String("regular")) {
            path = dir.filePath(target);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One content serves both layouts: the FILENAME line finds the entry in a range file,
            // and in the one-entry layout it is a line without meaning for the title.
            f.write("#FILENAME=5a0b0c0d\n5a0b0c0d\nDTITLE=Linked\nPLAYORDER=\n");
        }
        // The range 00 to ff takes in any first two hex digits, so the name fits the disc ID
        // without working out its range.
        const QString name = unixLayout ? discId : QStringLiteral("00toff");
        QVERIFY(QFile::link(path, root + QStringLiteral("/rock/") + name));

        QCOMPARE(mQueryFS::GetPossibleFile(root, QStringLiteral("rock"), discId, unixLayout),
                 read ? name : QString());
        // Asked for the name directly, the reader refuses it as well.
        QCOMPARE(mQueryFS::GetCDTitle(root, QStringLiteral("rock"), name, discId,
                                      QStringLiteral("PLAYORDER="), unixLayout),
                 read ? QStringLiteral("rock 5a0b0c0d Linked") : QString());
        QCOMPARE(mQueryFS::GetCDInfo(root, QStringLiteral("rock"), name, discId,
                                     QStringLiteral("PLAYORDER="), unixLayout)
                     .isEmpty(),
                 !read);
    }

    // An entry is read up to 10,000 lines, each line counted, the title
    // built in one pass (copying it again for each line took minutes); one
    // line more and the entry is refused and logged.
    void entryLineCap_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the cap") << 10000 << true;
        QTest::newRow("one over the cap") << 10001 << false;
    }

    void entryLineCap()
    {
        QFETCH(int, lines);
        QFETCH(bool, read);
        // Title lines with an empty line between two, and the end marker.
        const int titles = (lines - 1) / 2 + 1;
        // The FILENAME line comes on top of the counted lines; the end marker is one of them,
        // which is why the loop writes one line less.
        QByteArray entry = "#FILENAME=5a0b0c0d\n";
        for (int i = 0; i < lines - 1; ++i)
            entry += i % 2 == 0 ? "DTITLE=abcdefghijklmn\n" : "\n";
        entry += "PLAYORDER=\n";
        write(QStringLiteral("many/rock/00toff"), entry);
        const QString root = m_dir.filePath(QStringLiteral("many"));
        const QString title =
            mQueryFS::GetCDTitle(root, QStringLiteral("rock"), QStringLiteral("00toff"),
                                 QStringLiteral("5a0b0c0d"), QStringLiteral("PLAYORDER="), false);
        const QString info =
            mQueryFS::GetCDInfo(root, QStringLiteral("rock"), QStringLiteral("00toff"),
                                QStringLiteral("5a0b0c0d"), QStringLiteral("PLAYORDER="), false);
        if (!read) {
            QCOMPARE(title, QString());
            QCOMPARE(info, QString());
            QVERIFY(logText().contains(QStringLiteral("Function GetCDTitle")));
            QVERIFY(logText().contains(QStringLiteral("Function GetCDInfo")));
            return;
        }
        // Each title line adds its 14 letters without a blank between: 14 for the start plus 5000
        // * 14 gives 70014.
        QCOMPARE(title.size(), qsizetype(std::strlen("rock 5a0b0c0d ")) + titles * 14);
        QVERIFY(title.startsWith(QStringLiteral("rock 5a0b0c0d abcdefghijklmnabcdefghijklmn")));
        // Empty lines are passed over.
        QCOMPARE(info.count(QStringLiteral("\r\n")), titles + 1);
        QVERIFY(info.endsWith(QStringLiteral("DTITLE=abcdefghijklmn\r\nPLAYORDER=\r\n.")));
    }

    // Entries far longer than any real one, but under the file cap, are
    // refused as not found without being held: their lines were held twice,
    // and 63 MB of line breaks ended the program. Line breaks before the
    // entry belong to no entry and are read past.
    void hugeEntriesAreRefused_data()
    {
        QTest::addColumn<bool>("unixLayout");
        QTest::addColumn<QByteArray>("filler");
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<bool>("beforeEntry");
        QTest::newRow("unix, 16 MB of LF") << true << QByteArray("\n") << 16 << false;
        QTest::newRow("unix, 63 MB of LF") << true << QByteArray("\n") << 63 << false;
        QTest::newRow("unix, 63 MB of CR LF") << true << QByteArray("\r\n") << 63 << false;
        QTest::newRow("windows, 16 MB of CR LF") << false << QByteArray("\r\n") << 16 << false;
        QTest::newRow("windows, 63 MB of LF") << false << QByteArray("\n") << 63 << false;
        QTest::newRow("windows, 63 MB of CR LF") << false << QByteArray("\r\n") << 63 << false;
        QTest::newRow("windows, one line of 16 MB") << false << QByteArray("x") << 16 << false;
        QTest::newRow("windows, 63 MB of LF before the entry")
            << false << QByteArray("\n") << 63 << true;
    }

    void hugeEntriesAreRefused()
    {
        QFETCH(bool, unixLayout);
        QFETCH(QByteArray, filler);
        QFETCH(int, megabytes);
        QFETCH(bool, beforeEntry);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString discId = QStringLiteral("5a0b0c0d");
        const QString name = unixLayout ? discId : QStringLiteral("00toff");
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("rock"))));
        {
            QFile f(dir.filePath(QStringLiteral("rock/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray head = "#FILENAME=5a0b0c0d\nDTITLE=Art / Alb\n";
            QByteArray block;
            // The block grows to one mebibyte. With CR LF it ends exactly there, after a whole
            // pair, so no pair is torn apart between two writes.
            while (block.size() < 1024 * 1024)
                block += filler;
            // The place of the head decides the outcome: written first, the filler belongs to the
            // entry and makes it too long; written last, the same filler is merely read past.
            if (!beforeEntry)
                QCOMPARE(f.write(head), head.size());
            for (qint64 left = qint64(megabytes) * 1024 * 1024; left > 0; left -= block.size())
                QCOMPARE(f.write(block.left(qsizetype(qMin<qint64>(left, block.size())))),
                         qMin<qint64>(left, block.size()));
            // The line feed closes the filler, so that the FILENAME marker starts a line of its
            // own.
            if (beforeEntry)
                QCOMPARE(f.write("\n" + head), head.size() + 1);
            // The entry is complete, with an end marker, so a refusal comes from its size and not
            // from a missing end. The leading line feed ends the filler, which matters for the row
            // with one long line.
            const QByteArray tail = "\nDTITLE=um\nPLAYORDER=\n";
            QCOMPARE(f.write(tail), tail.size());
        }
        // Made after the file is written and closed, so the blocks built above do not count as
        // growth of the readers. It spans both calls, and the limit applies to the two together.
        const PeakMemory::Growth growth;
        QVERIFY(growth.isValid());
        const QString title = mQueryFS::GetCDTitle(dir.path(), QStringLiteral("rock"), name,
                                                   discId, QStringLiteral("PLAYORDER="),
                                                   unixLayout);
        const QString info = mQueryFS::GetCDInfo(dir.path(), QStringLiteral("rock"), name, discId,
                                                 QStringLiteral("PLAYORDER="), unixLayout);
        QVERIFY2(growth.mib() < 200, qPrintable(QString::number(growth.mib()) + " MiB"));
        if (beforeEntry) {
            QCOMPARE(title, QStringLiteral("rock 5a0b0c0d Art / Album"));
            QCOMPARE(info, QStringLiteral("DTITLE=Art / Alb\r\nDTITLE=um\r\nPLAYORDER=\r\n."));
            return;
        }
        QCOMPARE(title, QString());
        QCOMPARE(info, QString());
        // The refusal has to name category and file in the log, since the empty result looks the
        // same as an entry that is not there.
        QVERIFY(logText().contains(QStringLiteral("rock/") + name));
    }

    void submissionText()
    {
        SubmissionFields f;
        // The last number is the lead-out: it gives the disc length, 45000 / 75 = 600 seconds, and
        // gets no offset line.
        f.toc = QStringList{QStringLiteral("150"), QStringLiteral("15000"), QStringLiteral("30000"),
                            QStringLiteral("45000")};
        // The ID is written as given and not worked out from the offsets, which would make it
        // 08025603.
        f.discId = QStringLiteral("0a025a03");
        f.revision = 4;
        f.artist = QStringLiteral("A");
        f.album = QStringLiteral("B");
        f.year = QStringLiteral("2001");
        f.genre = QStringLiteral("Pop");
        f.notes = QStringLiteral("one\ntwo");
        // A row with its own artist is written with the separator, G / T1; a row without one gets
        // the title alone.
        f.rows = {{QString(), QStringLiteral("T0")},
                  {QStringLiteral("G"), QStringLiteral("T1")},
                  {QString(), QStringLiteral("T2")}};
        const QStringList expected{
            QStringLiteral("# xmcd"),
            QStringLiteral("#"),
            QStringLiteral("# Track frame offsets:"),
            QStringLiteral("#\t150"),
            QStringLiteral("#\t15000"),
            QStringLiteral("#\t30000"),
            QStringLiteral("#"),
            QStringLiteral("# Disc length: 600 seconds"),
            QStringLiteral("#"),
            QStringLiteral("# Revision: 4"),
            QStringLiteral("# Submitted via: Quorbel - Halvane Version: 2.5"),
            QStringLiteral("#"),
            QStringLiteral("DISCID=0a025a03"),
            QStringLiteral("DTITLE=A / B"),
            QStringLiteral("DYEAR=2001"),
            QStringLiteral("DGENRE=Pop"),
            QStringLiteral("TTITLE0=T0"),
            QStringLiteral("TTITLE1=G / T1"),
            QStringLiteral("TTITLE2=T2"),
            QStringLiteral("EXTD=one\\ntwo"),
            QStringLiteral("EXTT0="),
            QStringLiteral("EXTT1="),
            QStringLiteral("EXTT2="),
            QStringLiteral("PLAYORDER="),
            QString()};
        // The text ends with a line end, so the split leaves an empty last part, which the
        // expected list has to contain.
        QCOMPARE(buildSubmissionText(f).split(Crlf), expected);

        // Read back as the user's own entry is.
        HalvaneState s = fresh();
        ErrPair err;
        // The bare 210 joins onto the first comment line and turns it into the status line. The
        // text has no closing dot, and the reader accepts that. The empty artist of the third
        // track comes back as the disc's artist A, and the single line feed in the notes as CRLF,
        // so the round trip does not restore the fields exactly.
        QVERIFY(
            CddbAnswer::ParseReadResult(s, QStringLiteral("210") + buildSubmissionText(f), err));
        QCOMPARE(s.mintRevision, qint16(4));
        QCOMPARE(s.mudtCDDBData.strNotesInfo, QStringLiteral("one\r\ntwo"));
        QCOMPARE(tracksOf(s.mudtCDDBData).at(1).artist, QStringLiteral("G"));
        QCOMPARE(tracksOf(s.mudtCDDBData).at(2).artist, QStringLiteral("A"));
    }

    void submissionHeaderLines()
    {
        // The mail address is put together from a fixed name and the host. The list is compared in
        // order, so moving a header fails the test, as does the fixed index 3 below.
        const auto headers = submissionHeaders(
            QStringLiteral("rock"), QStringLiteral("1d02aa03"), QStringLiteral("example.org"), true,
            QStringLiteral("Tavlin"), QStringLiteral("2.5"), 321);
        QList<QPair<QByteArray, QByteArray>> expected{{"Category", "rock"},
                                                      {"Discid", "1d02aa03"},
                                                      {"User-Email", "cddb@example.org"},
                                                      {"Submit-Mode", "test"},
                                                      {"X-Cddbd-Note", "Sent by Tavlin 2.5"},
                                                      {"Content-Length", "321"}};
        QCOMPARE(headers, expected);
        // The flag alone decides between test and submit. Empty arguments do not drop a header, or
        // the mode would no longer be the fourth.
        QCOMPARE(submissionHeaders({}, {}, {}, false, {}, {}, 0).at(3).second,
                 QByteArray("submit"));
    }

    void submissionAnswers_data()
    {
        QTest::addColumn<QString>("statusLine");
        // An empty first line means success: the message as a whole is then empty, and the extra
        // text is not shown.
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("200 OK") << QStringLiteral("HTTP/1.1 200 OK") << QString();
        QTest::newRow("500") << QStringLiteral("HTTP/1.1 500 Internal Server Error")
                             << QStringLiteral("Missing required header information.");
        QTest::newRow("501") << QStringLiteral("HTTP/1.1 501 Not Implemented")
                             << QStringLiteral("Invalid header information [details].");
        QTest::newRow("404") << QStringLiteral("HTTP/1.1 404 Not Found")
                             << QStringLiteral("Unknown Responseheader.");
        // The code is searched for in the whole status line, so 500 in the reason text wins over
        // the 403 in front of it.
        QTest::newRow("500 in the reason text")
            << QStringLiteral("HTTP/1.1 403 Error 500")
            << QStringLiteral("Missing required header information.");
    }
    void submissionAnswers()
    {
        QFETCH(QString, statusLine);
        QFETCH(QString, firstLine);
        const QString text = submissionAnswerMessage(statusLine, QStringLiteral("Tell us"));
        // The message is the explanation, a line end and the caller's text, so the first section
        // is compared alone and the rest after it.
        QCOMPARE(text.section(Crlf, 0, 0), firstLine);
        if (!firstLine.isEmpty())
            QCOMPARE(text.section(Crlf, 1), QStringLiteral("Tell us"));
    }
};

// Runs with a QCoreApplication, so a test that makes a widget cannot be added here; it would abort
// the program.
QTEST_GUILESS_MAIN(TestCddbAnswers)
#include "tst_cddbanswers.moc"
