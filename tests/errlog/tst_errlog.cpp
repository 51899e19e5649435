/*
 * Writes entries through clsKrondel::ErrLog and Krondel::logError and checks LogFile.xml byte by
 * byte, with QXmlStreamReader and with xmllint. Each test builds its own KrondelFixture, points a
 * product's LogPath at a folder, logs, and reads the file there or in the temporary folder. The
 * helpers header and entry produce the expected bytes, and parse collects what a reader gets back.
 * For the lock tests the executable starts itself again with a mode as first argument, which main
 * handles before any test runs.
 */
#include "errlog/krondel.h"
#include "krondelfixture.h"
#include "support/englishtables.h"
#include "support/smalldisk.h"

#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {

// The line end of the log. Counting lines with it shows that no line break of a description got
// into the file unescaped.
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// The lines of a CR LF text; the empty piece after the last line end is
// not a line.
QList<QByteArray> lines(const QByteArray &text)
{
    // "a\r\nb" and "a\r\nb\r\n" both give two lines. A lone LF does not split.
    QList<QByteArray> result;
    qsizetype start = 0;
    for (;;) {
        const qsizetype pos = text.indexOf(kCrLf, start);
        if (pos < 0)
            break;
        result << text.mid(start, pos - start);
        start = pos + 2;
    }
    // Text without a line end still counts as the last line.
    if (start < text.size())
        result << text.mid(start);
    return result;
}

// The five lines before the first entry. The umlaut is written as its single Latin-1 byte, because
// the file declares ISO-8859-1 and the comparison is by bytes.
QByteArray header(const QByteArray &product, const QByteArray &created = "05.03.2027 um 09:04:07")
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
           "<!-- Quorbel XML-Krondel-Logfile Version 2.0 -->\r\n"
           "<!-- Erstellt f\xfcr " +
           product + " -->\r\n<!-- Erstellt am " + created + " -->\r\n<LOG>\r\n";
}

// One entry as the fixture's clock and user write it.
QByteArray entry(const QByteArray &n, const QByteArray &number, const QByteArray &line,
                 const QByteArray &description, const QByteArray &product,
                 const QByteArray &user = "tester")
{
    // Three lines: the opening element, all fields on one line, the closing element. Number and
    // line are passed in already padded, so the expected text does not depend on the code under
    // test.
    return "<Err" + n + ">\r\n<ErrNum>" + number + "</ErrNum><ErrLine>" + line +
           "</ErrLine><ErrDescr>" + description +
           "</ErrDescr><Date>05.03.2027</Date><Time>09:04:07</Time><User>" + user +
           "</User><Product>" + product + "</Product>\r\n</Err" + n + ">\r\n";
}

// What a reader finds in a log. The lists follow the document, so the same index in each belongs
// to the same entry as long as the log is complete.
struct Parsed
{
    // Empty if the whole text parsed. After an error the lists hold what was read up to that
    // point.
    QString error;
    QStringList elements; // the entries' element names
    QStringList descriptions;
    QStringList users;
    QStringList products;
};

Parsed parse(const QByteArray &text)
{
    Parsed p;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        // Picks Err followed by at least five digits, such as Err00000 or Err100000. ErrDescr also
        // has eight characters, so it is the digit test that keeps it out.
        if (name.startsWith(QStringLiteral("Err")) && name.size() >= 8 && name.at(3).isDigit())
            p.elements << name;
        else if (name == QStringLiteral("ErrDescr"))
            p.descriptions << xml.readElementText();
        else if (name == QStringLiteral("User"))
            p.users << xml.readElementText();
        else if (name == QStringLiteral("Product"))
            p.products << xml.readElementText();
    }
    if (xml.hasError())
        p.error = xml.errorString();
    return p;
}

// xmllint's verdict: empty when the file is well-formed.
QString xmllintErrors(const QString &file)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // A missing tool is reported as an error text, so the test fails instead of passing without a
    // check.
    if (tool.isEmpty())
        return QStringLiteral("xmllint is not installed (scripts/deps.sh lists libxml2-utils)");
    QProcess proc;
    proc.start(tool, {QStringLiteral("--noout"), file});
    if (!proc.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    if (proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0)
        return QStringLiteral("");
    return QString::fromLocal8Bit(proc.readAllStandardError());
}

// Message texts use CR LF between their lines; an empty item gives the blank line between the
// German and the English part.
QString messageText(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

// Logs on the first event round, as a handler running during ErrLog may.
class LoggingPump : public EventPump
{
public:
    void processEvents() override
    {
        // Counted before logging, because the nested ErrLog may run events again. Only round 1
        // logs, so this cannot go on without end.
        ++rounds;
        if (rounds == 1)
            clsKrondel().ErrLog(7, QStringLiteral("während der Ereignisse"), 1,
                                QStringLiteral("Halvane"));
    }
    void wait(int) override {}
    // Lets the test check that events ran at all; otherwise it would prove nothing.
    int rounds = 0;
};

// The other programs of the lock tests are this executable started again
// with one of these first arguments.
const char *const kWriteLogMode = "--write-log";
// Followed by the path of the log file, without the .lock ending.
const char *const kHoldLockMode = "--hold-log-lock";

// Writes `count` entries through the log as a component does, with the
// settings under `settingsRoot`; exits with the number of failed writes.
int writeLogMain(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Expects the mode, the settings folder, the writer's name and the count. 100 marks a wrong
    // call.
    if (argc < 5)
        return 100;
    Services::setSettings(new IniSettingsStore(QString::fromLocal8Bit(argv[2])));
    auto *messages = new RecordingMessageService;
    Services::setMessages(messages);
    // Put in front of each description, so the parent can tell the two writers' entries apart.
    const QString writer = QString::fromLocal8Bit(argv[3]);
    const int count = QByteArray(argv[4]).toInt();
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        if (!Krondel::logError(i, writer + QStringLiteral(" %1").arg(i)))
            ++failed;
    }
    // Messages count as failures too, so 0 means every entry was written without a word to the
    // user. Keep the count well below 256, since Unix passes on just the low eight bits of an exit
    // code.
    return failed + int(messages->shown.size());
}

// Takes the lock of the log file named in argv[2], says so and waits to be
// killed.
int holdLockMain(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 100;
    // Has to be the name the log itself uses for its lock, the log's path with .lock added;
    // otherwise the two would not get in each other's way.
    QLockFile lock(QString::fromLocal8Bit(argv[2]) + QStringLiteral(".lock"));
    // Does not wait. 101 tells a lock already held from a wrong call.
    if (!lock.tryLock(0))
        return 101;
    // The parent waits for this line before it kills the process. Output to a pipe is buffered, so
    // without the flush it would not arrive while the process keeps running.
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    // Keeps the lock held until the process is killed.
    return app.exec();
}

QProcessEnvironment childEnvironment(const KrondelFixture &f)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child builds no fixture of its own. It gets the temporary folder through the environment
    // and the settings folder as an argument.
    env.insert(QStringLiteral("TMPDIR"), f.tempFolder());
    return env;
}

} // namespace

// There is no init or cleanup. Each test creates its fixture on the stack, so services and
// environment are restored even if a check ends the test early.
class TestErrLog : public QObject
{
    Q_OBJECT

private slots:
    void newLogMatchesGoldenFile();
    void textsSurviveEscaping_data();
    void textsSurviveEscaping();
    void entriesAreAppendedAndNumbered();
    void existingLogIsContinued_data();
    void existingLogIsContinued();
    void fieldFormats_data();
    void fieldFormats();
    void refusedCallsShowTheirMessages_data();
    void refusedCallsShowTheirMessages();
    void logFolderResolution_data();
    void logFolderResolution();
    void unwritableLogFolderFallsBackToTemp_data();
    void unwritableLogFolderFallsBackToTemp();
    void logThatCannotBeWrittenIsToldOnce_data();
    void logThatCannotBeWrittenIsToldOnce();
    void entryLoggedWhileEventsRunIsKept();
    void twoProgramsWritingKeepEveryEntry();
    void longEntriesKeepTheLogBounded_data();
    void longEntriesKeepTheLogBounded();
    void longLogIsExtendedInPlace_data();
    void longLogIsExtendedInPlace();
    void lockedLogSendsTheEntryToTheTemporaryFolder();
    void lockOfAKilledWriterDoesNotStopTheLog();
    void englishProgramWritesAnEnglishLog();
    void fullDiskLeavesTheLogAsItWas_data();
    void fullDiskLeavesTheLogAsItWas();
};

// Entries of 5 MB each: every description is cut at whole characters, and
// a log that would pass its bound is kept as the previous one while a new
// one starts; both stay well-formed.
void TestErrLog::longEntriesKeepTheLogBounded_data()
{
    QTest::addColumn<QString>("unit"); // repeated to 5 MB of text
    QTest::addColumn<int>("entries");  // enough for at least one new log
    // Each x is one byte in the file, so this row needs the most entries to pass the bound.
    QTest::newRow("plain text") << QStringLiteral("x") << 140;
    // ISO-8859-1 has no euro sign, so each one is written as a character reference of several
    // bytes. The entries are larger and fewer of them are enough.
    QTest::newRow("signs beyond Latin-1") << QStringLiteral("\u20AC") << 25;
    // The cut falls on the first half of a pair, which goes with it.
    QTest::newRow("pair at the cut") << QStringLiteral("\U0001F600a") << 45;
}

void TestErrLog::longEntriesKeepTheLogBounded()
{
    QFETCH(QString, unit);
    QFETCH(int, entries);
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), log);
    const QString path = log + QStringLiteral("/LogFile.xml");
    const QString previous = log + QLatin1Char('/') +
                             QLatin1String(KrondelInternal::PreviousLogFileName);
    // The length is counted in UTF-16 units. The emoji row has 3 per repeat, which gives 1,666,666
    // repeats or 4,999,998 units.
    const QString text = unit.repeated(5 * 1000 * 1000 / unit.size());
    for (int i = 0; i < entries; ++i) {
        QVERIFY(clsKrondel().ErrLog(i, text, 0, QStringLiteral("Tavlin V2")));
        // Checked after each entry and not only at the end: the log has to start anew before it
        // passes the bound, not afterwards.
        QVERIFY2(QFileInfo(path).size() <= KrondelInternal::MaxLogBytes,
                 qPrintable(QStringLiteral("entry %1: %2 bytes").arg(i).arg(QFileInfo(path).size())));
    }
    // Shows that the number of entries was enough to start a new log; otherwise the checks below
    // would have nothing to look at.
    QVERIFY(QFileInfo::exists(previous));
    QVERIFY(QFileInfo(previous).size() <= KrondelInternal::MaxLogBytes);
    // Works out the cut on its own. If the last unit kept is the first half of a pair, it goes
    // too. With a bound of 4, for example, the text pair, a, pair would end in half a pair, so 3
    // units stay.
    qsizetype cut = KrondelInternal::MaxDescriptionChars;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    const QString expected = text.left(cut) + QLatin1String(KrondelInternal::CutMark);
    // The previous log was moved aside whole, so it has to be as complete as the new one.
    for (const QString &file : {previous, path}) {
        QVERIFY2(xmllintErrors(file).isEmpty(), qPrintable(xmllintErrors(file)));
        const Parsed parsed = parse(KrondelFixture::read(file));
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        // Without this an empty list would pass the loop below.
        QVERIFY(!parsed.descriptions.isEmpty());
        for (const QString &d : parsed.descriptions)
            QVERIFY(d == expected);
    }
    // The newest entry is the last of the new log.
    QVERIFY(KrondelFixture::read(path).contains(
        "<ErrNum>" + QByteArray::number(entries - 1).rightJustified(5, '0') + "</ErrNum>"));
}

// A log of thousands of entries gets one more at its end: the file stays
// the same file, every byte before the closing line stays as it was, and
// the numbering goes on from the last entry, wherever that lies.
void TestErrLog::longLogIsExtendedInPlace_data()
{
    // Put behind the closing line of the prepared log.
    QTest::addColumn<QByteArray>("after"); // text after the last entry
    QTest::addColumn<QString>("next");     // the new entry's element
    QTest::newRow("our layout") << QByteArray() << QStringLiteral("Err30000");
    // Text after the closing line: not our layout, kept whole, and the last
    // entry lies far before the end.
    QTest::newRow("foreign text after the log")
        << QByteArray("<!-- ") + QByteArray(300000, 'x') + " -->\r\n"
        << QStringLiteral("Err30000");
}

void TestErrLog::longLogIsExtendedInPlace()
{
    QFETCH(QByteArray, after);
    QFETCH(QString, next);
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), log);
    // One entry as the log writes it, repeated under the following numbers.
    const QByteArray first = KrondelInternal::appendLogEntry(
        {}, 1, QStringLiteral("Fehler"), 0, QStringLiteral("Tavlin V2"), QStringLiteral("u"));
    const qsizetype from = first.indexOf("<Err00000>");
    const qsizetype to = first.indexOf("</LOG>");
    QVERIFY(from > 0 && to > from);
    // From the opening element up to the closing line of the log, so the entry's own last line end
    // is included.
    const QByteArray entry = first.mid(from, to - from);
    QByteArray text = first.left(from);
    // Sets the space aside once, so 30,000 appends do not move the growing text again and again.
    text.reserve(entry.size() * 30000 + after.size() + 1024);
    for (int i = 0; i < 30000; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(5, '0');
        // With the > in the pattern the replacement hits both the opening and the closing element
        // and nothing else. The copy is needed because replace changes the array it is called on.
        text += QByteArray(entry).replace("Err00000>", "Err" + n + '>');
    }
    // The prepared entries run from 00000 to 29999, so the next one has to be 30000.
    text += "</LOG>\r\n" + after;
    const QString path = log + QStringLiteral("/LogFile.xml");
    {
        // The inner block closes the file, so all bytes are written before its state is read.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(text), text.size());
    }
    struct stat before
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

    QVERIFY(clsKrondel().ErrLog(7, QStringLiteral("neu"), 0, QStringLiteral("Tavlin V2")));

    struct stat now
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
    // The same inode means the existing file was extended. Writing a new file and renaming it over
    // the old one would give another inode.
    QCOMPARE(now.st_ino, before.st_ino);
    const QByteArray written = KrondelFixture::read(path);
    // In our own layout the 8 bytes of the closing line give way to the new entry. If foreign text
    // follows that line, everything stays and the entry comes after it.
    const qsizetype kept = after.isEmpty() ? text.size() - 8 : text.size(); // "</LOG>\r\n"
    QVERIFY(written.startsWith(text.left(kept)));
    const QByteArray added = written.mid(kept);
    QVERIFY2(added.startsWith(
                 (QStringLiteral("<") + next + QStringLiteral(">\r\n<ErrNum>00007")).toLatin1()),
             added.constData());
    QVERIFY(added.endsWith("</LOG>\r\n"));
    // With foreign text the new entry stands behind the end of the root element, which a parser
    // rejects, so only our own layout is parsed.
    if (after.isEmpty()) {
        const Parsed parsed = parse(written);
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QCOMPARE(parsed.descriptions.size(), 30001);
        QCOMPARE(parsed.descriptions.last(), QStringLiteral("neu"));
    }
}

// Compares a whole log with a stored file, so any change to the layout, padding or escaping shows
// up here first.
void TestErrLog::newLogMatchesGoldenFile()
{
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    // Both products write to the same folder, so their entries share one file.
    for (const char *product : {"Tavlin V2", "Halvane"})
        f.setFolder(QString::fromLatin1(product), QStringLiteral("LogPath"), log);
    // The name needs both an umlaut and an escaped ampersand.
    KrondelInternal::setUserName([] { return QStringLiteral("Jörg & Co"); });

    clsKrondel k;
    QVERIFY(k.ErrLog(91,
                     QStringLiteral("Objektvariable nicht festgelegt (Modul modGlobalFunction - "
                                    "Function GetDBValueDirect)"),
                     0, QStringLiteral("Tavlin V2")));
    // A negative number longer than five digits, and a text with "&amp;" in it that has to be
    // escaped once more to come back as typed.
    QVERIFY(k.ErrLog(-2147217900,
                     QStringLiteral("Syntaxfehler in <SQL> \"a\" & 'b' &amp; ü (Modul Search - "
                                    "Function BuildSQL)"),
                     123456, QStringLiteral("Halvane")));
    // Line break, tab, a control character XML forbids, a sign beyond Latin-1 and a surrogate pair
    // in one description.
    QVERIFY(k.ErrLog(3021, QStringLiteral("Zeile 1\r\nZeile 2\tTab \u0001 € 😀"), 42,
                     QStringLiteral("Tavlin V2")));
    QVERIFY(f.messages->shown.isEmpty());

    const QByteArray actual = KrondelFixture::read(log + QStringLiteral("/LogFile.xml"));
    const QByteArray golden =
        KrondelFixture::read(QFINDTESTDATA("../data/errlog/LogFile.golden.xml"));
    // Keeps the actual log for comparing by hand. This has to come before QCOMPARE, which leaves
    // the test when the two differ.
    if (actual != golden)
        KrondelFixture::write(QStringLiteral(TAVLIN_BUILD_DIR "/LogFile.actual.xml"), actual);
    // A stored file that is not found reads as empty. This check names that cause instead of a
    // difference.
    QVERIFY(!golden.isEmpty());
    QCOMPARE(actual, golden);
}

void TestErrLog::textsSurviveEscaping_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("expectedDescription");

    const QString tavlin = QStringLiteral("Tavlin V2");
    const QString user = QStringLiteral("tester");
    // For texts that have to come back from the reader exactly as they were logged.
    const auto same = [&](const char *row, const QString &text) {
        QTest::newRow(row) << text << user << tavlin << text;
    };
    same("plain", QStringLiteral("Datei nicht gefunden"));
    same("empty", QString());
    // "&amp;" is ordinary text here. Left alone, it would come back as a bare "&".
    same("ampersands, also escaped ones", QStringLiteral("A & B &amp; C &#38;"));
    // "]]>" and the comment marks have a meaning of their own in XML and may not take effect
    // inside a description.
    same("markup and quotes", QStringLiteral("<b a=\"1\">'x'</b> ]]> <!-- -->"));
    // A parser turns a raw CR or CR LF into LF, so these breaks survive only as character
    // references.
    same("line breaks", QStringLiteral("eins\r\nzwei\nvier\rfünf\r\n"));
    same("tab", QStringLiteral("a\tb"));
    same("C1 control", QStringLiteral("x\u0085y\u007fz"));
    same("Latin-1", QStringLiteral("äöüß ÿ ©"));
    same("beyond Latin-1", QStringLiteral("€ Ω 中文"));
    same("surrogate pair", QStringLiteral("vor 😀 nach"));
    QTest::newRow("controls XML forbids") << QStringLiteral("a\u0001b\u001fc\u000bd") << user
                                          << tavlin << QStringLiteral("a\ufffdb\ufffdc\ufffdd");
    QTest::newRow("lone surrogate") << (QString(QChar(0xD800)) + QStringLiteral("x")) << user
                                    << tavlin << QStringLiteral("\ufffdx");
    // The product also appears in a comment of the header, where "--" is forbidden. The Product
    // element still has to return it unchanged.
    QTest::newRow("user and product with markup")
        << QStringLiteral("Fehler") << QStringLiteral("O'Neil & <Sohn>")
        << QStringLiteral("Test--<&>-\r\n") << QStringLiteral("Fehler");
}

void TestErrLog::textsSurviveEscaping()
{
    QFETCH(QString, description);
    QFETCH(QString, user);
    QFETCH(QString, product);
    QFETCH(QString, expectedDescription);

    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    // Stored under the product of this row, so odd names have to work as a settings key too.
    f.setFolder(product, QStringLiteral("LogPath"), log);
    KrondelInternal::setUserName([user] { return user; });

    QVERIFY(clsKrondel().ErrLog(5, description, 1, product));
    const QString file = log + QStringLiteral("/LogFile.xml");
    const QByteArray text = KrondelFixture::read(file);

    // Header, one entry of three lines, closing line.
    QCOMPARE(lines(text).size(), 9);
    // The entry's closing element and the log's closing line each stand on a line of their own,
    // with nothing after them.
    QVERIFY(text.endsWith("</Err00000>\r\n</LOG>\r\n"));
    const Parsed parsed = parse(text);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.elements, QStringList{QStringLiteral("Err00000")});
    QCOMPARE(parsed.descriptions, QStringList{expectedDescription});
    QCOMPARE(parsed.users, QStringList{user});
    QCOMPARE(parsed.products, QStringList{product});

    // A second parser with its own view of the rules, for instance about "--" in comments.
    const QString lint = xmllintErrors(file);
    QVERIFY2(lint.isEmpty(), qPrintable(lint));
}

void TestErrLog::entriesAreAppendedAndNumbered()
{
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    const QStringList products = {QStringLiteral("Pimbrel"), QStringLiteral("Tavlin V2"),
                                  QStringLiteral("Mirelle"), QStringLiteral("Tavlin V2")};
    // Tavlin V2 occurs twice in the list; setting its folder again changes nothing.
    for (const QString &p : products)
        f.setFolder(p, QStringLiteral("LogPath"), log);
    const QString file = log + QStringLiteral("/LogFile.xml");

    QByteArray before;
    for (int k = 0; k < products.size(); ++k) {
        QVERIFY(clsKrondel().ErrLog(k + 1, QStringLiteral("Fehler %1").arg(k), k, products.at(k)));
        const QByteArray after = KrondelFixture::read(file);
        // Five header lines and the closing line make 6, and each entry adds 3: 9 lines after the
        // first entry, 18 after the fourth.
        QCOMPARE(lines(after).size(), 6 + 3 * (k + 1));
        // Earlier text stays byte for byte; only the closing line moves.
        if (k > 0)
            QVERIFY(after.startsWith(before.chopped(QByteArray("</LOG>\r\n").size())));
        before = after;
    }

    const Parsed parsed = parse(before);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.elements,
             (QStringList{QStringLiteral("Err00000"), QStringLiteral("Err00001"),
                          QStringLiteral("Err00002"), QStringLiteral("Err00003")}));
    QCOMPARE(parsed.products, products);
    // The header names the product that created the file.
    QCOMPARE(lines(before).at(2), QByteArray("<!-- Erstellt f\xfcr Pimbrel -->"));
    QVERIFY(f.messages->shown.isEmpty());
}

void TestErrLog::existingLogIsContinued_data()
{
    // old is the file found, kept is what has to stand before the new entry, and next is the new
    // entry's number.
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QByteArray>("next");

    const QByteArray ours = header("Tavlin V2");
    const QByteArray e0 = entry("00000", "00001", "00002", "alt", "Pimbrel");
    const QByteArray newEntryHeader = header("Tavlin V2");

    QTest::newRow("empty file") << QByteArray() << newEntryHeader << QByteArray("00000");
    // Nothing but blanks and line ends counts as empty: the text is dropped and a new header
    // written.
    QTest::newRow("only line ends")
        << QByteArray("\r\n \r\n") << newEntryHeader << QByteArray("00000");
    // The header stays even though another product and another day created it.
    const QByteArray oldHeader = header("Pimbrel", "01.01.2020 um 10:00:00");
    QTest::newRow("header of another product kept") << oldHeader + "</LOG>\r\n"
                                                    << oldHeader << QByteArray("00000");
    QTest::newRow("one entry") << ours + e0 + "</LOG>\r\n" << ours + e0 << QByteArray("00001");
    // Five digits are a minimum width, so 99999 is followed by 100000 and does not wrap round.
    const QByteArray e99999 = entry("99999", "00001", "00002", "alt", "Pimbrel");
    QTest::newRow("six-digit entry number") << ours + e99999 + "</LOG>\r\n"
                                            << ours + e99999 << QByteArray("100000");
    // The new entry follows directly, and the closing line is written again after it.
    QTest::newRow("closing line missing") << ours + e0 << ours + e0 << QByteArray("00001");
    // Only a line end is added after the broken piece. The unfinished entry does not count, so its
    // number 00001 is given again.
    QTest::newRow("cut in the middle of an entry")
        << ours + e0 + "<Err00001>\r\n<ErrNum>000" << ours + e0 + "<Err00001>\r\n<ErrNum>000\r\n"
        << QByteArray("00001");
    // The blank lines go together with the closing line they follow.
    QTest::newRow("blank lines after the closing line") << ours + e0 + "</LOG>\r\n\r\n\r\n"
                                                        << ours + e0 << QByteArray("00001");
    // Old lines keep their LF, while the new entry is written with CR LF, so the file then holds
    // both.
    QByteArray lf = ours + e0;
    lf.replace("\r\n", "\n");
    QTest::newRow("LF line ends") << lf + "</LOG>\n" << lf << QByteArray("00001");
    // Text that is no log at all is kept and gets no header. It contains no entry, so numbering
    // starts at 00000.
    QTest::newRow("foreign text") << QByteArray("hello world") << QByteArray("hello world\r\n")
                                  << QByteArray("00000");
    // Older logs wrote line breaks of a description as they stood.
    const QByteArray multiLine = entry("00004", "00001", "00002", "eins\r\nzwei", "Pimbrel");
    // The last number has to be found although the entry does not have the usual three lines.
    QTest::newRow("entry spread over four lines") << ours + multiLine + "</LOG>\r\n"
                                                  << ours + multiLine << QByteArray("00005");
}

void TestErrLog::existingLogIsContinued()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, next);

    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), log);
    const QString file = log + QStringLiteral("/LogFile.xml");
    // Written before the first call, so the log finds it as an existing file.
    QVERIFY(KrondelFixture::write(file, old));

    QVERIFY(clsKrondel().ErrLog(91, QStringLiteral("neu"), 3, QStringLiteral("Tavlin V2")));
    // Compares the whole file, so stray bytes before or after the new entry would show.
    QCOMPARE(KrondelFixture::read(file),
             kept + entry(next, "00091", "00003", "neu", "Tavlin V2") + "</LOG>\r\n");
    QVERIFY(f.messages->shown.isEmpty());
}

void TestErrLog::fieldFormats_data()
{
    QTest::addColumn<qint32>("number");
    QTest::addColumn<qint32>("line");
    QTest::addColumn<QDateTime>("clock");
    QTest::addColumn<QByteArray>("fields");

    const QDateTime morning(QDate(2027, 3, 5), QTime(9, 4, 7));
    // Number and line are filled with zeros to five digits, and a one-digit hour to two.
    QTest::newRow("padded, morning") << 91 << 0 << morning
                                     << QByteArray("<ErrNum>00091</ErrNum><ErrLine>00000</ErrLine>"
                                                   "<ErrDescr>x</ErrDescr><Date>05.03.2027</Date>"
                                                   "<Time>09:04:07</Time>");
    // The sign comes in front of the five digits and does not use up one of them.
    QTest::newRow("negative, evening")
        << -5 << 7 << QDateTime(QDate(2027, 12, 31), QTime(23, 59, 58))
        << QByteArray("<ErrNum>-00005</ErrNum><ErrLine>00007</ErrLine><ErrDescr>x</ErrDescr>"
                      "<Date>31.12.2027</Date><Time>23:59:58</Time>");
    // Longer numbers are not cut.
    QTest::newRow("six digits, noon")
        << 123456 << 99999 << QDateTime(QDate(2027, 10, 1), QTime(12, 0, 0))
        << QByteArray("<ErrNum>123456</ErrNum><ErrLine>99999</ErrLine><ErrDescr>x</ErrDescr>"
                      "<Date>01.10.2027</Date><Time>12:00:00</Time>");
    // INT_MIN has no positive counterpart in 32 bits, so code that flips the sign before padding
    // would fail here.
    QTest::newRow("extremes") << qint32(INT_MIN) << qint32(INT_MAX) << morning
                              << QByteArray("<ErrNum>-2147483648</ErrNum><ErrLine>2147483647"
                                            "</ErrLine><ErrDescr>x</ErrDescr><Date>05.03.2027"
                                            "</Date><Time>09:04:07</Time>");
}

void TestErrLog::fieldFormats()
{
    QFETCH(qint32, number);
    QFETCH(qint32, line);
    QFETCH(QDateTime, clock);
    QFETCH(QByteArray, fields);

    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), log);
    // Replaces the fixture's clock; the destructor resets it.
    KrondelInternal::setClock([clock] { return clock; });

    QVERIFY(clsKrondel().ErrLog(number, QStringLiteral("x"), line, QStringLiteral("Tavlin V2")));
    const QList<QByteArray> l = lines(KrondelFixture::read(log + QStringLiteral("/LogFile.xml")));
    QCOMPARE(l.size(), 9);
    // Index 6 is the line with the fields: 0 to 4 are the header and 5 is the entry's opening
    // element.
    QCOMPARE(l.at(6), fields + "<User>tester</User><Product>Tavlin V2</Product>");
}

void TestErrLog::refusedCallsShowTheirMessages_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QVariant>("logPath"); // invalid: not set
    QTest::addColumn<QStringList>("expected");

    const QString mail = QStringLiteral("hilfe@example.org");
    // The messages give the German text, a blank line and then the same in English, and they name
    // the support address from the settings.
    const QString m1 = messageText(
        {QStringLiteral("Es wurde kein Produktname übergeben!"),
         QStringLiteral("Bitte verständigen Sie Quorbel (") + mail + QStringLiteral(")."),
         QString(), QStringLiteral("Product name has not been specified!"),
         QStringLiteral("Please inform Quorbel (") + mail + QStringLiteral(").")});
    const QString check =
        QStringLiteral("Bitte prüfen Sie ob die Anwendung fehlerfrei installiert wurde und "
                       "verständigen Sie bei weiteren Problemen Quorbel (") +
        mail + QStringLiteral(").");
    const QString checkEn =
        QStringLiteral("Please check whether the application has been installed correctly and "
                       "please inform Quorbel (") +
        mail + QStringLiteral(") if you encounter further problems.");
    const QString m2 =
        messageText({QStringLiteral("Kein Eintag in Windows-Registry gefunden!"), check, QString(),
                     QStringLiteral("No entry found in Windows-Registry!"), checkEn});
    const QString m3 =
        messageText({QStringLiteral("Es trat ein Fehler beim Bestimmen des Logging-Pfades auf!"),
                     check, QString(), QStringLiteral("Error specifying logging path!"), checkEn});

    // The call ends at the missing product: one message, and the settings are not reported on.
    QTest::newRow("no product") << QString() << QVariant(QStringLiteral("log")) << QStringList{m1};
    // Two messages in this order: first that the entry is missing, then that no log path could be
    // found.
    QTest::newRow("LogPath missing")
        << QStringLiteral("Tavlin V2") << QVariant() << QStringList{m2, m3};
    // An empty value has to be treated like one that is not set.
    QTest::newRow("LogPath empty")
        << QStringLiteral("Tavlin V2") << QVariant(QString()) << QStringList{m2, m3};
}

void TestErrLog::refusedCallsShowTheirMessages()
{
    QFETCH(QString, product);
    QFETCH(QVariant, logPath);
    QFETCH(QStringList, expected);

    KrondelFixture f;
    QVERIFY(f.valid());
    f.store->setValue(AppNames::Krondel, QStringLiteral("Krondel"), QStringLiteral("SupportMail"),
                      QStringLiteral("hilfe@example.org"));
    const QString log = f.makeDir(QStringLiteral("log"));
    // An invalid variant means the key is not written at all, unlike an empty string.
    if (logPath.isValid()) {
        const QString value = logPath.toString();
        // With no product given, a usable folder is stored for Tavlin V2, so only the missing name
        // can cause the refusal. Any value that is not empty is replaced by the real folder.
        f.setFolder(product.isEmpty() ? QStringLiteral("Tavlin V2") : product,
                    QStringLiteral("LogPath"), value.isEmpty() ? value : log);
    }

    QVERIFY(!clsKrondel().ErrLog(1, QStringLiteral("x"), 0, product));

    QStringList texts;
    for (const auto &m : f.messages->shown) {
        texts << m.text;
        QCOMPARE(m.title, QStringLiteral("Quorbel - Krondel"));
        QCOMPARE(m.icon, MessageService::Icon::Critical);
        QCOMPARE(m.buttons, MessageService::Buttons::Ok);
    }
    // Compares the list as a whole, so the number and order of the messages count too.
    QCOMPARE(texts, expected);
    // A refused call must not fall back to the temporary folder either.
    QVERIFY(QDir(log).isEmpty());
    QVERIFY(QDir(f.tempFolder()).isEmpty());
}

void TestErrLog::logFolderResolution_data()
{
    QTest::addColumn<QString>("value"); // relative to the fixture
    QTest::addColumn<bool>("inTemp");

    QTest::newRow("existing folder") << QStringLiteral("log") << false;
    QTest::newRow("trailing separator") << QStringLiteral("log/") << false;
    // Has to lead to the same folder although the text of the path differs.
    QTest::newRow("dotted path") << QStringLiteral("log/../log/.") << false;
    // The folder is not created; the entry goes to the temporary folder.
    QTest::newRow("missing folder") << QStringLiteral("gone/Log") << true;
    // The path exists but is a file, so it cannot hold a log.
    QTest::newRow("names a file") << QStringLiteral("log/plain.txt") << true;
}

void TestErrLog::logFolderResolution()
{
    QFETCH(QString, value);
    QFETCH(bool, inTemp);

    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    QVERIFY(KrondelFixture::write(log + QStringLiteral("/plain.txt"), "x"));
    // path() only joins the parts, so the trailing separator and the dots reach the log as written
    // in the row.
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), f.path(value));

    QVERIFY(clsKrondel().ErrLog(1, QStringLiteral("x"), 0, QStringLiteral("Tavlin V2")));
    QVERIFY(f.messages->shown.isEmpty());
    const QString expected = (inTemp ? f.tempFolder() : log) + QStringLiteral("/LogFile.xml");
    const QString other = (inTemp ? log : f.tempFolder()) + QStringLiteral("/LogFile.xml");
    QCOMPARE(lines(KrondelFixture::read(expected)).size(), 9);
    // The entry has to be in one place only, not in both.
    QVERIFY(!QFileInfo::exists(other));
}

void TestErrLog::unwritableLogFolderFallsBackToTemp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("LogFile.xml is a folder") << QStringLiteral("dir");
    // Nobody, root included, creates files in /proc.
    if (QFileInfo(QStringLiteral("/proc")).isDir())
        QTest::newRow("folder takes no new files") << QStringLiteral("proc");
}

void TestErrLog::unwritableLogFolderFallsBackToTemp()
{
    QFETCH(QString, kind);

    KrondelFixture f;
    QVERIFY(f.valid());
    // Used as it is by the "proc" row; the other row replaces it below.
    QString logFolder = QStringLiteral("/proc");
    if (kind == QStringLiteral("dir")) {
        logFolder = f.makeDir(QStringLiteral("log"));
        f.makeDir(QStringLiteral("log/LogFile.xml"));
        // With a file inside, the folder cannot simply be removed to make room for the log. Its
        // content is checked at the end.
        QVERIFY(KrondelFixture::write(logFolder + QStringLiteral("/LogFile.xml/keep.txt"), "keep"));
    }
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), logFolder);
    // A log already waiting in the temporary folder is continued.
    const QString tempLog = f.tempFolder() + QStringLiteral("/LogFile.xml");
    QVERIFY(clsKrondel().ErrLog(1, QStringLiteral("erster"), 0, QStringLiteral("Tavlin V2")));
    QVERIFY(clsKrondel().ErrLog(2, QStringLiteral("zweiter"), 0, QStringLiteral("Tavlin V2")));

    QVERIFY(f.messages->shown.isEmpty());
    const Parsed parsed = parse(KrondelFixture::read(tempLog));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    // Both entries in one file: the second call continued the temporary log instead of starting it
    // again.
    QCOMPARE(parsed.descriptions,
             (QStringList{QStringLiteral("erster"), QStringLiteral("zweiter")}));
    if (kind == QStringLiteral("dir"))
        QCOMPARE(KrondelFixture::read(logFolder + QStringLiteral("/LogFile.xml/keep.txt")),
                 QByteArray("keep"));
}

void TestErrLog::logThatCannotBeWrittenIsToldOnce_data()
{
    QTest::addColumn<QString>("how"); // why neither the log nor the temporary one can be written
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("told"); // what the message says, in the user's words
    QTest::addColumn<QString>("reason");
    const QString de = QStringLiteral("kann nicht geschrieben werden");
    const QString en = QStringLiteral("cannot be written");
    // told and reason are words the message has to contain, here in both languages for the same
    // cause.
    QTest::newRow("read-only, German") << "read-only" << false << de << "schreibgeschützt";
    QTest::newRow("read-only, English") << "read-only" << true << en << "read-only";
    QTest::newRow("full, German") << "full" << false << de << "kein Platz mehr frei";
    QTest::newRow("full, English") << "full" << true << en << "no free space";
    QTest::newRow("a folder in the way, German")
        << "in the way" << false << de << "Ordner lässt sich nicht beschreiben";
}

// A disk that turns read-only or fills while the program runs fails every
// entry after it: the first failure is told, once, in the user's language
// and in words, naming the log; the ones after it are only counted, and no
// system text (in English) reaches the box.
void TestErrLog::logThatCannotBeWrittenIsToldOnce()
{
    QFETCH(QString, how);
    QFETCH(bool, english);
    QFETCH(QString, told);
    QFETCH(QString, reason);
    KrondelFixture f;
    QVERIFY(f.valid());
    std::unique_ptr<SmallDisk> disk;
    QString log;
    // A folder with the log's name in both places leaves neither the log nor its fallback a file
    // to write.
    if (how == QLatin1String("in the way")) {
        log = f.makeDir(QStringLiteral("log"));
        f.makeDir(QStringLiteral("log/LogFile.xml"));
        f.setTempFolder(f.makeDir(QStringLiteral("tmp2")));
        QVERIFY(QDir().mkpath(f.tempFolder() + QStringLiteral("/LogFile.xml")));
    } else {
        // Log folder and temporary folder lie on the same small disk, so one change to it stops
        // both.
        disk = std::make_unique<SmallDisk>(512 * 1024);
        QVERIFY(disk->mounted());
        log = disk->path() + QStringLiteral("/log");
        QVERIFY(QDir().mkpath(log));
        QVERIFY(QDir().mkpath(disk->path() + QStringLiteral("/tmp")));
        f.setTempFolder(disk->path() + QStringLiteral("/tmp"));
    }
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), log);
    if (disk) {
        // Succeeds, so the log already exists and the disk fails only afterwards, while the
        // program is running.
        QVERIFY(clsKrondel().ErrLog(1, QStringLiteral("vorher"), 0, QStringLiteral("Tavlin V2")));
        if (how == QLatin1String("full"))
            QVERIFY(disk->fillUpTo(1));
        else
            QVERIFY2(::mount(nullptr, QFile::encodeName(disk->path()).constData(), nullptr,
                             MS_REMOUNT | MS_RDONLY, nullptr) == 0,
                     strerror(errno));
    }
    EnglishTables tables(QStringLiteral("common"));
    SpeakEnglish speak(tables, english);
    const int entries = 40;
    // Each of the 40 calls has to return false; only the first of them may show a message.
    for (int i = 0; i < entries; ++i)
        QVERIFY(!clsKrondel().ErrLog(100 + i, QString(2000, QLatin1Char('x')), 0,
                                     QStringLiteral("Tavlin V2")));

    QCOMPARE(f.messages->shown.size(), 1);
    const auto &m = f.messages->shown.first();
    QCOMPARE(m.title, QStringLiteral("Quorbel - Krondel"));
    QVERIFY2(m.text.contains(told), qPrintable(m.text));
    QVERIFY2(m.text.contains(reason), qPrintable(m.text));
    // The message names the log the user has set up, not the fallback in the temporary folder.
    QVERIFY2(m.text.contains(log + QStringLiteral("/LogFile.xml")), qPrintable(m.text));
    // Neither the system's own words nor the other language.
    for (const char *foreign :
         {"Fehler Nr.", "Error no.", "No space left", "Unknown error", "Read-only file system",
          "Is a directory", english ? "kann nicht" : "cannot be"})
        QVERIFY2(!m.text.contains(QLatin1String(foreign)), qPrintable(m.text));
    // The failure that was told counts as well, so the number is 40 and not 39.
    QCOMPARE(KrondelInternal::unwrittenEntries(), qint64(entries));
}

void TestErrLog::entryLoggedWhileEventsRunIsKept()
{
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), log);
    f.setFolder(QStringLiteral("Halvane"), QStringLiteral("LogPath"), log);
    QVERIFY(clsKrondel().ErrLog(1, QStringLiteral("vorher"), 0, QStringLiteral("Tavlin V2")));

    // Installed after the first entry, so its first round falls into the ErrLog call below.
    auto *pump = new LoggingPump;
    Services::setEvents(pump);
    QVERIFY(clsKrondel().ErrLog(2, QStringLiteral("außen"), 0, QStringLiteral("Tavlin V2")));
    QVERIFY(pump->rounds >= 1);

    const QByteArray text = KrondelFixture::read(log + QStringLiteral("/LogFile.xml"));
    // Three entries of 3 lines each, besides the 6 lines of header and closing line.
    QCOMPARE(lines(text).size(), 6 + 9);
    const Parsed parsed = parse(text);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    // The nested entry gets 00001 and the outer one 00002. Had the outer call read the log before
    // the events ran, it would have used 00001 too or overwritten the nested entry.
    QCOMPARE(parsed.elements, (QStringList{QStringLiteral("Err00000"), QStringLiteral("Err00001"),
                                           QStringLiteral("Err00002")}));
    QCOMPARE(parsed.descriptions,
             (QStringList{QStringLiteral("vorher"), QStringLiteral("während der Ereignisse"),
                          QStringLiteral("außen")}));
}

void TestErrLog::twoProgramsWritingKeepEveryEntry()
{
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), log);

    constexpr int perWriter = 200;
    QProcess writers[2];
    const QStringList names = {QStringLiteral("first"), QStringLiteral("second")};
    // Both are started before either is waited for, so that their writes overlap.
    for (int w = 0; w < 2; ++w) {
        writers[w].setProcessEnvironment(childEnvironment(f));
        writers[w].start(QCoreApplication::applicationFilePath(),
                         {QLatin1String(kWriteLogMode), f.store->rootFolder(), names.at(w),
                          QString::number(perWriter)});
    }
    for (QProcess &writer : writers) {
        QVERIFY(writer.waitForFinished(240000));
        // A crash has to be ruled out first, because the exit code is valid only after a normal
        // end.
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0); // every write reported success, no message
    }

    const Parsed parsed = parse(KrondelFixture::read(log + QStringLiteral("/LogFile.xml")));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.descriptions.size(), 2 * perWriter);
    // Looked up by name, as the order in which the two writers take turns is open.
    for (const QString &name : names) {
        for (int i = 0; i < perWriter; ++i)
            QVERIFY2(parsed.descriptions.contains(name + QStringLiteral(" %1").arg(i)),
                     qPrintable(name + QStringLiteral(" %1").arg(i)));
    }
    // Numbered on without gaps or repeats.
    for (int n = 0; n < 2 * perWriter; ++n)
        QCOMPARE(parsed.elements.at(n), QStringLiteral("Err%1").arg(n, 5, 10, QLatin1Char('0')));
    // No entry may have gone to the temporary folder because the wait for the lock took too long.
    QVERIFY(!QFileInfo::exists(f.tempFolder() + QStringLiteral("/LogFile.xml")));
    // The last writer has to remove the lock file.
    QVERIFY(!QFileInfo::exists(log + QStringLiteral("/LogFile.xml.lock")));
}

void TestErrLog::lockedLogSendsTheEntryToTheTemporaryFolder()
{
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), log);
    QVERIFY(clsKrondel().ErrLog(1, QStringLiteral("vorher"), 0, QStringLiteral("Tavlin V2")));
    const QByteArray before = KrondelFixture::read(log + QStringLiteral("/LogFile.xml"));

    {
        // Another writer that does not finish.
        QLockFile other(log + QStringLiteral("/LogFile.xml.lock"));
        // Held by a second lock object in the same process. The process is alive, so the lock
        // cannot be taken for an abandoned one.
        QVERIFY(other.tryLock(0));
        const int waitsBefore = f.events->waits;
        // Returns true, since the entry was written, though in the temporary folder.
        QVERIFY(clsKrondel().ErrLog(2, QStringLiteral("gesperrt"), 0, QStringLiteral("Tavlin V2")));
        QVERIFY(f.events->waits > waitsBefore); // it waited through the event service
        QVERIFY(f.events->waitedMs <= 6000); // briefly
    }
    // The locked log must not have been touched.
    QCOMPARE(KrondelFixture::read(log + QStringLiteral("/LogFile.xml")), before);
    const Parsed fallback =
        parse(KrondelFixture::read(f.tempFolder() + QStringLiteral("/LogFile.xml")));
    QCOMPARE(fallback.descriptions, QStringList{QStringLiteral("gesperrt")});
    QVERIFY(f.messages->shown.isEmpty());

    // Once the other writer is done the log is written again.
    QVERIFY(clsKrondel().ErrLog(3, QStringLiteral("nachher"), 0, QStringLiteral("Tavlin V2")));
    // "gesperrt" is not in the list: an entry in the temporary folder stays there and is not
    // brought over later.
    QCOMPARE(parse(KrondelFixture::read(log + QStringLiteral("/LogFile.xml"))).descriptions,
             (QStringList{QStringLiteral("vorher"), QStringLiteral("nachher")}));
}

void TestErrLog::lockOfAKilledWriterDoesNotStopTheLog()
{
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), log);

    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(),
                 {QLatin1String(kHoldLockMode), log + QStringLiteral("/LogFile.xml")});
    // Waits for the child's line; killed any earlier, it might not hold the lock yet.
    QVERIFY(holder.waitForReadyRead(60000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    holder.kill(); // SIGKILL: the lock file stays behind
    // Also collects the ended child. Until then its process ID would still exist.
    QVERIFY(holder.waitForFinished(60000));
    QVERIFY(QFileInfo::exists(log + QStringLiteral("/LogFile.xml.lock")));

    // The lock names a process that is gone, so the log has to take it over instead of waiting.
    QVERIFY(clsKrondel().ErrLog(5, QStringLiteral("danach"), 0, QStringLiteral("Tavlin V2")));
    QCOMPARE(parse(KrondelFixture::read(log + QStringLiteral("/LogFile.xml"))).descriptions,
             QStringList{QStringLiteral("danach")});
    // The entry reached the real log, not the fallback.
    QVERIFY(!QFileInfo::exists(f.tempFolder() + QStringLiteral("/LogFile.xml")));
}

// The log's disk fills up: an entry that does not fit leaves the log byte
// for byte as it was, a well-formed file, and the next entry that fits is
// added to it.
void TestErrLog::fullDiskLeavesTheLogAsItWas_data()
{
    QTest::addColumn<int>("chars"); // the description's length
    // Pages left free on the disk: the lock file takes one while the log
    // is written.
    QTest::addColumn<int>("pages");
    // The lock file takes the one page, so nothing is left for the entry.
    QTest::newRow("short entry, room for the lock only") << 60 << 1;
    // After the lock two pages, or 8192 bytes, are left for 40,000 characters. The part already
    // written has to be taken back.
    QTest::newRow("long entry, part of it fits") << 40000 << 3;
}

void TestErrLog::fullDiskLeavesTheLogAsItWas()
{
    QFETCH(int, chars);
    QFETCH(int, pages);
    KrondelFixture f;
    QVERIFY(f.valid());
    SmallDisk disk(512 * 1024);
    QVERIFY(disk.mounted());
    const QString log = disk.path() + QStringLiteral("/log");
    QVERIFY(QDir().mkpath(log));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), log);
    const QString path = log + QStringLiteral("/LogFile.xml");
    // Builds a new QFileInfo at each call, because an existing one may keep the old size.
    auto size = [&] { return QFileInfo(path).size(); };
    // This entry also brings the header, so its size is no measure for an entry. The second one is
    // logged for that.
    QVERIFY(clsKrondel().ErrLog(0, QStringLiteral("v"), 0, QStringLiteral("Tavlin V2")));
    const qint64 first = size();
    QVERIFY(clsKrondel().ErrLog(1, QStringLiteral("v"), 0, QStringLiteral("Tavlin V2")));
    // An entry's bytes besides its description.
    const qint64 frame = size() - first - 1;
    // The third entry fills the log's last page: whatever is added needs a
    // new one.
    qint64 fill = (4096 - size() % 4096) % 4096 - frame;
    // If the frame alone does not fit, the entry runs to the end of the next page. With a size of
    // 3996 and a frame of 200 the result is -100, which becomes 3996, and the log ends at 8192.
    if (fill < 1)
        fill += 4096;
    QVERIFY(clsKrondel().ErrLog(2, QString(int(fill), QLatin1Char('v')), 0,
                                QStringLiteral("Tavlin V2")));
    // Checks the calculation. With space left in the last page a short entry could still fit, and
    // the test would prove nothing.
    QCOMPARE(size() % 4096, 0);
    const QByteArray before = KrondelFixture::read(path);
    QVERIFY(disk.fillUpTo(pages * 4096 + 1));

    // The result is not checked, because the entry may go to the fixture's temporary folder, which
    // is not on the small disk. What counts is the log itself.
    clsKrondel().ErrLog(9, QString(chars, QLatin1Char('d')), 0, QStringLiteral("Tavlin V2"));

    // Not one byte of the failed entry may remain, and the closing line has to be back in place.
    QCOMPARE(KrondelFixture::read(path), before);
    QVERIFY2(xmllintErrors(path).isEmpty(), qPrintable(xmllintErrors(path)));
    // Removes the file that fills the disk, so the next entry fits again.
    QVERIFY(QFile::remove(disk.path() + QStringLiteral("/filler")));
    QVERIFY(clsKrondel().ErrLog(10, QStringLiteral("danach"), 0, QStringLiteral("Tavlin V2")));
    const Parsed parsed = parse(KrondelFixture::read(path));
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    // The three entries from before and the new one. The failed entry was not added later.
    QCOMPARE(parsed.descriptions.size(), 4);
    QCOMPARE(parsed.descriptions.last(), QStringLiteral("danach"));
}

// The English program writes the log's header and the place of each entry
// in English, as it shows every other text.
void TestErrLog::englishProgramWritesAnEnglishLog()
{
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), log);
    EnglishTables english(QStringLiteral("common"));
    // The provider holds a reference to the local tables, so it has to be removed before they go
    // out of scope.
    Services::setTextProvider([&english](int number, const QString &german) {
        return english.GetString(number, german);
    });
    // No product is passed; the header checked below names Tavlin V2, the product this call logs
    // under.
    const bool logged =
        Krondel::logError(53, QStringLiteral("File not found"), QStringLiteral("ctlAudio"),
                          QStringLiteral("Function"), QStringLiteral("GetANDSetFileInfos"));
    // Comes before QVERIFY, which leaves the function on failure and would leave the provider
    // behind with a dead reference.
    Services::setTextProvider({});
    QVERIFY(logged);
    const QByteArray text = KrondelFixture::read(log + QStringLiteral("/LogFile.xml"));
    const QList<QByteArray> l = lines(text);
    QCOMPARE(l.at(2), QByteArray("<!-- Created for Tavlin V2 -->"));
    QCOMPARE(l.at(3), QByteArray("<!-- Created on 05.03.2027 at 09:04:07 -->"));
    // The place is built from module, kind and name and put after the description, with "Module"
    // instead of the German "Modul".
    QVERIFY2(text.contains("File not found (Module ctlAudio - Function GetANDSetFileInfos)"),
             text.constData());
}

int main(int argc, char *argv[])
{
    // The modes are handled before the application object below exists, because each creates its
    // own and there may be only one. Qt Test would also not know these arguments.
    if (argc > 1 && qstrcmp(argv[1], kWriteLogMode) == 0)
        return writeLogMain(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kHoldLockMode) == 0)
        return holdLockMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestErrLog tc;
    // Tells Qt Test where this source lies, so that QFINDTESTDATA can find files relative to it.
    // QTEST_MAIN would do this by itself.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_errlog.moc"
