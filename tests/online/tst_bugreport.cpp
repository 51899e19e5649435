// The bug report against a fake service on 127.0.0.1: the checks of the
// input, "BugReport.xml" (checked by xmllint whatever was typed), the parts
// of the upload in order, the umlauts of SubmittedBy, the retry question
// when there is no connection, and an answer that is no success.
#include "onlinefixture.h"

#include "db/dbconnection.h"
#include "online/frmbugreport.h"
#include "settings/user.h"
#include "shared/httpclient.h"
#include "support/peakmemory.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// One part as raw bytes, so tests can compare the encoding. The filename stays empty for a plain
// form field.
struct Part
{
    QByteArray name;
    QByteArray filename;
    QByteArray content;
};

// The parts of a multipart body, split at the boundary of its header.
QList<Part> partsOf(const FakeHttpServer::Request &r, QByteArray *boundaryOut = nullptr)
{
    QByteArray type;
    for (const auto &h : r.headers) {
        if (h.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
            type = h.second;
    }
    // The 9 is the length of "boundary=". Everything after it counts as the boundary, so it has to
    // be the last parameter of the header and stand without quotes.
    const QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
    if (boundaryOut)
        *boundaryOut = boundary;
    QList<Part> parts;
    const QList<QByteArray> pieces = r.body.split('\n');
    Q_UNUSED(pieces);
    QByteArray rest = r.body;
    // The closing delimiter goes on with "--" where this one has a line end, so it does not match
    // and the loop stops there.
    const QByteArray sep = "--" + boundary + "\r\n";
    qsizetype at = rest.indexOf(sep);
    while (at >= 0) {
        const qsizetype start = at + sep.size();
        // The line break before a delimiter belongs to the delimiter. Searching for it together
        // with the dashes keeps it out of the part's content, which can then be compared byte for
        // byte.
        qsizetype next = rest.indexOf("\r\n--" + boundary, start);
        const QByteArray chunk = rest.mid(start, next - start);
        const qsizetype headerEnd = chunk.indexOf("\r\n\r\n");
        const QByteArray header = chunk.left(headerEnd);
        Part p;
        // The text name=" also occurs inside filename=", so this finds the right value only
        // because the name comes first in the header. From name="LogFile"; filename="/x" it cuts
        // at the first match plus 6 and ends at the next quote: LogFile.
        p.name = header.mid(header.indexOf("name=\"") + 6);
        p.name.truncate(p.name.indexOf('"'));
        if (header.contains("filename=\"")) {
            p.filename = header.mid(header.indexOf("filename=\"") + 10);
            p.filename.truncate(p.filename.indexOf('"'));
        }
        // The 4 skips the empty line (two line breaks) that ends the part's header.
        p.content = chunk.mid(headerEnd + 4);
        parts << p;
        // The search goes on from the line break before the next delimiter, so that delimiter is
        // found two bytes later and no part is skipped.
        at = rest.indexOf(sep, next);
    }
    return parts;
}

// One comma-separated value lets a single comparison check which parts were sent and in what
// order.
QByteArray names(const QList<Part> &parts)
{
    QByteArrayList list;
    for (const Part &p : parts)
        list << p.name;
    return list.join(',');
}

// Takes the place of the desktop's browser: QDesktopServices calls the handler's slot by its name,
// so open must stay a slot that takes a QUrl.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// With this as its first argument the test program runs excerptChild instead of the tests;
// logOfAnyShapeIsReadInBoundedMemory starts it that way.
const char *const ExcerptChildFlag = "--excerpt-child";

// The log's newest entry after every shape: the one the report must carry.
const QByteArray NewestEntry =
    "<Err00002>\r\n<ErrNum>6</ErrNum><ErrDescr>zuletzt</ErrDescr>\r\n</Err00002>\r\n";

// A log of a given size made on the fly, as a file of that size would
// read: its head, one piece of markup repeated to fill it, and its end.
// The shapes are those whose one item an XML reader holds whole: a CDATA
// section, a comment, an attribute (each with markup characters in it),
// and an entry of many small values.
class ShapedLog : public QIODevice
{
public:
    ShapedLog(const QByteArray &shape, qint64 size)
    {
        const QByteArray header = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<LOG>\r\n";
        if (shape == "cdata") {
            m_head = header + "<Err00001>\r\n<ErrNum>5</ErrNum><ErrDescr><![CDATA[";
            // The units of the first three shapes are 100 bytes long and end in '>', so a reader
            // that looks for the end of markup by that character meets a false one every 100
            // bytes.
            m_unit = QByteArray(99, 'c') + '>';
            m_tail = "]]></ErrDescr>\r\n</Err00001>\r\n";
        } else if (shape == "comment") {
            m_head = header + "<!-- ";
            m_unit = QByteArray(49, 'k') + '<' + QByteArray(49, 'k') + '>';
            m_tail = " -->\r\n";
        } else if (shape == "attribute") {
            m_head = header + "<Err00001 a=\"";
            m_unit = QByteArray(99, 'a') + '>';
            m_tail = "\">\r\n<ErrNum>5</ErrNum>\r\n</Err00001>\r\n";
        } else {
            m_head = header + "<Err00001>\r\n";
            m_unit = "<ErrNum>5</ErrNum>";
            m_tail = "\r\n</Err00001>\r\n";
        }
        m_tail += NewestEntry + "</LOG>\r\n";
        // Only whole units are used, so the log may be a little shorter than asked. For the
        // comment shape, head and tail take 57 + 87 = 144 bytes; of 1073741824 bytes that leaves
        // room for 10737416 units, and the log is 80 bytes short of 1 GiB.
        const qint64 units = (size - m_head.size() - m_tail.size()) / m_unit.size();
        m_middle = units * m_unit.size();
        // Opened last, when the three pieces and the middle's length are fixed, because size() and
        // readData() work from them.
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_head.size() + m_middle + m_tail.size(); }

protected:
    // Each byte is worked out from its position alone, so the device can be read from any place
    // and holds no more than its three short pieces. In the comment shape the head is 57 bytes
    // long: positions 57 and 157 both give the first byte of the unit. At the end n is 0.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 from = pos();
        const qint64 n = qMin(maxSize, size() - from);
        for (qint64 i = 0; i < n; ++i) {
            const qint64 at = from + i;
            if (at < m_head.size())
                data[i] = m_head.at(at);
            else if (at < m_head.size() + m_middle)
                data[i] = m_unit.at((at - m_head.size()) % m_unit.size());
            else
                data[i] = m_tail.at(at - m_head.size() - m_middle);
        }
        return n;
    }
    // QIODevice demands this method; -1 reports an error, as the log is for reading only.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_head;
    QByteArray m_unit;
    QByteArray m_tail;
    qint64 m_middle = 0;
};

// The child: makes the excerpt of a 1 GiB log of the shape with no more
// than 256 MiB beyond what the process holds at its start, and writes it
// to its output.
int excerptChild(const QByteArray &shape)
{
    // RLIMIT_AS limits the address space, so the starting value has to be the virtual size, not
    // the memory resident at the time.
    const qint64 held = PeakMemory::statusKiB("VmSize");
    // The codes 2 and 3 tell a failed measurement from a bound that could not be set. The parent
    // accepts 0 only, so a run without the bound cannot pass.
    if (held <= 0)
        return 2;
    rlimit bound{};
    // Worked in KiB, then turned into bytes: with 200000 KiB held, (200000 + 262144) * 1024 gives
    // 473235456 bytes. The cast comes before the last multiplication, so that is done in rlim_t.
    bound.rlim_cur = bound.rlim_max = rlim_t(held + 256 * 1024) * 1024;
    if (::setrlimit(RLIMIT_AS, &bound) != 0)
        return 3;
    ShapedLog log(shape, qint64(1024) * 1024 * 1024);
    const QByteArray excerpt = frmBugReport::logExcerpt(log, frmBugReport::ReportLogBytes);
    // Standard output carries the excerpt and nothing else, since the parent checks its first and
    // last bytes.
    std::fwrite(excerpt.constData(), 1, size_t(excerpt.size()), stdout);
    return 0;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and once more for each row of
// a _data function. So each row gets its own folders, databases, server and user. Most tests get
// their window from fill(), which hands it to m_report for cleanup() to delete, also when a check
// has ended the test early.
class TestBugReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void inputChecks_data();
    void inputChecks();
    void sendsPartsInOrder_data();
    void sendsPartsInOrder();
    void bugReportXmlIsWellFormed();
    void boundaryNeverInAPart();
    void retryWithoutConnection();
    void failedAnswerKeepsTheFiles();
    void unsetAddressKeepsTheReportOpen();
    void umlauts_data();
    void umlauts();
    void helpPage();
    void largeLogIsCarriedInBoundedMemory_data();
    void largeLogIsCarriedInBoundedMemory();
    void logOfAnyShapeIsReadInBoundedMemory_data();
    void logOfAnyShapeIsReadInBoundedMemory();
    void windowAnswersWhileTheLogIsRead_data();
    void windowAnswersWhileTheLogIsRead();
    void pipeAtTheLogsNameIsNotWaitedFor();

private:
    frmBugReport *fill();
    QString logFile(const QString &name) const
    {
        return AppFolders::logFolder() + QLatin1Char('/') + name;
    }

    // Both pointers are null between tests; deleting a null pointer does nothing, so a test need
    // not make a window.
    OnlineWorld *m_world = nullptr;
    frmBugReport *m_report = nullptr;
};

void TestBugReport::init()
{
    // Comes first: the lines below need its settings store, its program folder and its server.
    m_world = new OnlineWorld;
    // Each product gets a log path and a program folder in the settings; sendsPartsInOrder looks
    // for five of these names in the analysis.
    for (const char *product :
         {"Tavlin V2", "Pimbrel", "Halvane", "Brenvik", "Mirelle", "Tessaly", "Varnel"}) {
        m_world->store->setValue(AppNames::Krondel, QString::fromLatin1(product),
                                 QStringLiteral("LogPath"), AppFolders::logFolder());
        m_world->store->setValue(AppNames::Krondel, QString::fromLatin1(product),
                                 QStringLiteral("AppPath"), m_world->programFolder());
    }
    g_objUser = std::make_unique<User>();
    g_objUser->setNickName(QStringLiteral("Anna"));
    // Both databases, each with its version.
    for (const auto &[file, version] :
         {std::pair{"Tavlin.db", "2.5"}, std::pair{"UserSettings.db", "2.4"}}) {
        // Both files use the same connection name in turn, so each round has to remove the
        // connection before the next adds it again. The inner block ends the query and the
        // database object first, because Qt wants no user of a connection left when it is removed.
        const QString name = QStringLiteral("make");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_world->programFolder() + QLatin1Char('/') +
                               QString::fromLatin1(file));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(
                q.exec(QStringLiteral("CREATE TABLE tblVersion (Version TEXT, Language TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO tblVersion VALUES ('%1', 'DE')")
                               .arg(QString::fromLatin1(version))));
        }
        QSqlDatabase::removeDatabase(name);
    }
    ErrPair err;
    // The files have to exist with their version tables by now; the versions 2.5 and 2.4 turn up
    // again in the report's XML.
    QVERIFY(DBConnect(err, m_world->programFolder() + QStringLiteral("/Tavlin.db"),
                      m_world->programFolder() + QStringLiteral("/UserSettings.db")));
    // The answer for the normal case. A test that needs another one sets it for the same path
    // before sending.
    m_world->server.on("/Services/BugReport.aspx", FakeHttpServer::text("OK"));
}

void TestBugReport::cleanup()
{
    // The step set by windowAnswersWhileTheLogIsRead refers to local variables of that test, so it
    // must not outlive it.
    frmBugReport::setLogReadStep({});
    // The window goes before the world whose settings, messages and server it works with, and the
    // databases are disconnected before the world removes the folder that holds their files.
    delete m_report;
    m_report = nullptr;
    g_objUser.reset();
    ErrPair err;
    DisconnectDB(err);
    delete m_world;
    m_world = nullptr;
}

// Gives every checked field a valid answer, so a test has to spoil just the one it is about. Call
// it once per test: a second call would overwrite m_report and lose the first window.
frmBugReport *TestBugReport::fill()
{
    m_report = new frmBugReport;
    m_report->http().setTimeoutMs(5000);
    m_report->txtBeschreibungFehler->setPlainText(QStringLiteral("Absturz beim Speichern"));
    m_report->txtBeschreibungVorgehen->setPlainText(
        QStringLiteral("Neuer Eintrag, dann Speichern"));
    // A single dash is the accepted way of giving no e-mail address, as the message in
    // inputChecks_data says.
    m_report->txtEMail->setText(QStringLiteral("-"));
    m_report->optCover->setChecked(true);
    return m_report;
}

void TestBugReport::inputChecks_data()
{
    // The object name of the field to clear, or "option" for the row that takes away the chosen
    // place. The names are looked up with findChild, so they have to match those in the window.
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("description")
        << "txtBeschreibungFehler"
        << "Sie müssen eine kurze, stichwortartige Beschreibung des Fehlers eingeben!"
        << "txtBeschreibungFehler";
    QTest::newRow("steps")
        << "txtBeschreibungVorgehen"
        << "Sie müssen eine kurze, stichwortartige Beschreibung des Vorgehens, welches zu dem "
           "Fehler führte eingeben!"
        << "txtBeschreibungVorgehen";
    QTest::newRow("e-mail")
        << "txtEMail"
        << "Sie müssen eine E-Mail-Adresse angeben, damit wir evt. für weitere Details des "
           "Fehlers Rücksprache mit Ihnen halten können.\nSollten Sie keine E-Mail-Adresse "
           "angeben wollen, so tragen Sie bitte ein \"-\" ein."
        << "txtEMail";
    // The focus is expected on optAudio, although optCover is the button that loses its mark.
    QTest::newRow("no place chosen") << "option"
                                     << "Sie müssen eine Fehlerstelle auswählen!"
                                     << "optAudio";
}

void TestBugReport::inputChecks()
{
    QFETCH(QString, empty);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    fill();
    m_report->show();
    m_report->activateWindow();
    if (empty == QLatin1String("option")) {
        // Qt does not let the checked button of an exclusive group be unchecked. Without this line
        // the next one would do nothing and the report would be sent.
        m_report->optCover->setAutoExclusive(false);
        m_report->optCover->setChecked(false);
    } else if (auto *edit = m_report->findChild<QPlainTextEdit *>(empty)) {
        edit->clear();
    } else {
        m_report->findChild<QLineEdit *>(empty)->clear();
    }
    m_report->cmdSenden_Click();
    // Comparing the whole list also shows that the checks stop at the first fault: a second
    // message would fail here.
    QCOMPARE(m_world->shownTexts(), QStringList(message));
    // A window's focusWidget() is the child that last got setFocus(), even if the window system
    // has not made the window active, so the check does not hang on activation.
    QCOMPARE(m_report->focusWidget() ? m_report->focusWidget()->objectName() : QString(), focus);
    // A refused input must stop the report before a file is written or a request goes out.
    QVERIFY(!QFile::exists(logFile(QStringLiteral("BugReport.xml"))));
    QVERIFY(m_world->server.requests.isEmpty());
}

void TestBugReport::sendsPartsInOrder_data()
{
    QTest::addColumn<bool>("withLog");
    QTest::addColumn<QByteArray>("parts");
    // Without an error log the LogFile part is left out altogether instead of being sent empty.
    QTest::newRow("no error log") << false << QByteArray("BugReport,Analyser,SubmittedBy,BugText");
    QTest::newRow("with error log")
        << true << QByteArray("BugReport,Analyser,LogFile,SubmittedBy,BugText");
}

void TestBugReport::sendsPartsInOrder()
{
    QFETCH(bool, withLog);
    QFETCH(QByteArray, parts);
    if (withLog)
        Krondel::logError(5, QStringLiteral("Ein früherer Fehler"));
    // An analysis left over from an earlier run; its text must not be found in what is sent.
    QFile old(logFile(QStringLiteral("AnalyserFile.log")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("ALTE ANALYSE\r\n");
    old.close();
    fill();
    // The same text is checked in two forms: escaped inside BugReport.xml, and as typed in the
    // BugText part. Both are in ISO-8859-1, where ä is the byte E4.
    m_report->txtBeschreibungFehler->setPlainText(QStringLiteral("Fehler & <Tag> mit Bär"));
    m_report->cmdSenden_Click();

    const auto requests = m_world->server.requestsTo("/Services/BugReport.aspx");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QByteArray boundary;
    const QList<Part> sent = partsOf(requests[0], &boundary);
    QCOMPARE(boundary, QByteArray("AaB03x"));
    QCOMPARE(names(sent), parts);
    QVERIFY(requests[0].body.endsWith("\r\n--AaB03x--"));
    // The part's file name is the full path in the log folder, in the system's 8-bit encoding.
    QCOMPARE(sent[0].filename,
             (AppFolders::logFolder() + QStringLiteral("/BugReport.xml")).toLocal8Bit());
    // The versions come from the two databases made in init(). The expected text spans several
    // lines and so fixes the order of the elements as well.
    QVERIFY(sent[0].content.contains(
        "<AuftretendeStelle>Cover</AuftretendeStelle>\r\n<AnzahlDBUser>1</AnzahlDBUser>\r\n"
        "<UserSettingsDBVersion>2.4</UserSettingsDBVersion>\r\n<TavlinDBVersion>2.5"));
    QVERIFY(sent[0].content.contains(
        "<BeschreibungFehler>Fehler &amp; &lt;Tag&gt; mit B\xe4r</BeschreibungFehler>"));
    // The analysis is fresh and holds every component.
    QVERIFY(!sent[1].content.contains("ALTE ANALYSE"));
    for (const char *product : {"Tavlin V2", "Pimbrel", "Halvane", "Brenvik", "Mirelle"})
        QVERIFY2(sent[1].content.contains(product), product);
    if (withLog)
        QVERIFY(sent[2].content.contains("Ein fr"));
    // Counted from the end, because the LogFile part moves the positions after it by one.
    QCOMPARE(sent[sent.size() - 2].content, QByteArray("Anna"));
    QCOMPARE(sent.last().content, QByteArray("Fehler & <Tag> mit B\xe4r"));

    QCOMPARE(m_world->shownTexts(),
             QStringList(QStringLiteral(
                 "Der BugReport wurde erfolgreich versendet.\nVielen Dank für Ihre Mithilfe "
                 "bei der Beseitigung von Problemen und Fehlern in Tavlin")));
    QCOMPARE(m_report->result(), int(QDialog::Accepted));
    // A successful sending removes the three files; failedAnswerKeepsTheFiles and
    // retryWithoutConnection check that they stay otherwise.
    for (const char *name : {"BugReport.xml", "AnalyserFile.log", "LogFile.xml"})
        QVERIFY2(!QFile::exists(logFile(QString::fromLatin1(name))), name);
}

void TestBugReport::bugReportXmlIsWellFormed()
{
    frmBugReport::Answers a;
    // An XML comment may not contain two dashes in a row nor end in a dash. So "--" is expected as
    // "- -", and the dash at the end gets a space after it, before the usual one.
    a.nickName = QStringLiteral("Jörg -- der Tester -");
    a.auftretendeStelle = QStringLiteral("DVD-Archiv");
    a.email = QStringLiteral("a&b@example.test");
    // The euro sign is not in ISO-8859-1 and becomes the reference &#8364;. The control character
    // 1 is not allowed in XML 1.0 and is dropped, which leaves two spaces side by side. Dashes are
    // harmless in element text and stay.
    a.beschreibungFehler = QStringLiteral("1 < 2 & \"3\" > 0 kostet 5 € \x01 ]]> --");
    // Left unescaped, this would close the element early and leave a second end tag without a
    // start, which xmllint would reject.
    a.beschreibungVorgehen = QStringLiteral("</BeschreibungVorgehen><Evil/>");
    a.vermehrt = true;
    const QByteArray xml = frmBugReport::bugReportXml(a);
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!-- User: J\xf6rg "
                           "- - der Tester -  -->\r\n"));
    QVERIFY(xml.contains("<BeschreibungFehler>1 &lt; 2 &amp; \"3\" &gt; 0 kostet 5 &#8364;  ]]&gt; "
                         "--</BeschreibungFehler>"));
    QVERIFY(xml.contains("<VermehrtesAuftreten>True</VermehrtesAuftreten>"));
    QVERIFY(xml.endsWith("</BugReport>\r\n"));

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("BugReport.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xml);
    // Closed before xmllint starts, so that all of the text is in the file.
    file.close();
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName()});
    QVERIFY(xmllint.waitForFinished());
    QCOMPARE(xmllint.exitCode(), 0);
    QVERIFY(xmllint.readAllStandardError().isEmpty());
}

void TestBugReport::boundaryNeverInAPart()
{
    QByteArray boundary;
    // The file's content holds a line equal to the usual delimiter. Sent with that boundary, the
    // receiver would split the part in two, so another one has to be chosen and handed back.
    const QByteArray body = frmBugReport::uploadBody(
        {{QStringLiteral("BugReport"), QStringLiteral("/log/BugReport.xml"),
          QByteArray("x\r\n--AaB03x\r\ny")}},
        QStringLiteral("Anna"), QStringLiteral("Text"), &boundary);
    QVERIFY(boundary != "AaB03x");
    QVERIFY(boundary.startsWith("AaB03x"));
    // One file, SubmittedBy and BugText make three parts. With the usual boundary the count would
    // be 4, as the line in the content would match too.
    QCOMPARE(body.count("--" + boundary + "\r\n"), 3);
    QVERIFY(body.endsWith("--" + boundary + "--"));
}

void TestBugReport::retryWithoutConnection()
{
    // Port 0 would mean that no closed port was found, and the test would then prove nothing.
    const quint16 port = FakeHttpServer::closedPort();
    QVERIFY(port != 0);
    ServiceAddress::setBaseAddress(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    // The Yes brings a second attempt and with it the same question again; the No ends it. Hence
    // two equal texts below.
    m_world->messages->queueAnswer(MessageService::Answer::Yes);
    m_world->messages->queueAnswer(MessageService::Answer::No);
    fill();
    m_report->cmdSenden_Click();
    const QString question =
        QStringLiteral("Es ist keine Internetverbindung vorhanden.\nFalls Sie die Daten nun senden "
                       "wollen, stellen Sie sicher, das Sie mit dem Internet verbunden sind und "
                       "drücken Sie JA.");
    QCOMPARE(m_world->shownTexts(), QStringList({question, question}));
    QCOMPARE(m_world->messages->shown[0].buttons, MessageService::Buttons::YesNo);
    QCOMPARE(m_report->result(), int(QDialog::Rejected));
    // The failure is logged under the method's name. That entry also accounts for LogFile.xml
    // being there below, as the test itself logs nothing.
    QVERIFY(m_world->logText().contains(QStringLiteral("cmdSenden_Click")));
    for (const char *name : {"BugReport.xml", "AnalyserFile.log", "LogFile.xml"})
        QVERIFY2(QFile::exists(logFile(QString::fromLatin1(name))), name);
}

void TestBugReport::failedAnswerKeepsTheFiles()
{
    // Takes the place of the OK set in init(). The server is reached, so this is no missing
    // connection and the question about one must not appear.
    m_world->server.on("/Services/BugReport.aspx", FakeHttpServer::text("Server Error", 500));
    fill();
    m_report->cmdSenden_Click();
    QCOMPARE(m_world->server.requestsTo("/Services/BugReport.aspx").size(), 1);
    QVERIFY(m_world->messages->shown.isEmpty());
    QCOMPARE(m_report->result(), int(QDialog::Rejected));
    QVERIFY(QFile::exists(logFile(QStringLiteral("BugReport.xml"))));
    QVERIFY(QFile::exists(logFile(QStringLiteral("AnalyserFile.log"))));
    // With no message box shown, the log is where the failure can be found.
    QVERIFY(m_world->logText().contains(QStringLiteral("frmBugReport")));
}

// With no service address the report is not closed as if it had gone: the
// window stays with the user's text and says where to set the address.
void TestBugReport::unsetAddressKeepsTheReportOpen()
{
    ServiceAddress::setBaseAddress(QString());
    fill();
    // Shown without an event loop of its own, so the test goes on and can check afterwards that
    // the window is still visible.
    m_report->open();
    m_report->cmdSenden_Click();
    QVERIFY(m_world->server.requests.isEmpty());
    QVERIFY(m_report->isVisible());
    // The button has to work again, so the user can send once the address is set.
    QVERIFY(m_report->cmdSenden->isEnabled());
    QCOMPARE(m_world->messages->shown.size(), 1);
    const QString text = m_world->messages->shown.first().text;
    QVERIFY2(text.contains(QStringLiteral("\"ServiceBase\" im Abschnitt [ProgrammSettings]")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("erfolgreich")));
    m_report->reject();
}

void TestBugReport::umlauts_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QByteArray>("submitted");
    // Only ä, ö and ü are spelled out; ß stays the single byte DF of ISO-8859-1.
    QTest::newRow("small umlauts")
        << QStringLiteral("Jürgen Bär Höß") << QByteArray("Juergen Baer Hoe\xdf");
    // Capital umlauts come out in small letters, also at the start of a name: "Östen" is expected
    // as "oesten".
    QTest::newRow("capital at the start")
        << QStringLiteral("Östen Ü Ä") << QByteArray("oesten ue ae");
}

void TestBugReport::umlauts()
{
    QFETCH(QString, nick);
    QFETCH(QByteArray, submitted);
    // Set before fill(), so the window is made with this name in place of the one from init().
    g_objUser->setNickName(nick);
    fill();
    m_report->cmdSenden_Click();
    const auto requests = m_world->server.requestsTo("/Services/BugReport.aspx");
    QCOMPARE(requests.size(), 1);
    const QList<Part> sent = partsOf(requests[0]);
    QCOMPARE(sent[sent.size() - 2].name, QByteArray("SubmittedBy"));
    QCOMPARE(sent[sent.size() - 2].content, submitted);
    // The comment line keeps the umlauts.
    QVERIFY(sent[0].content.contains("<!-- User: " + nick.toLatin1() + " -->"));
}

void TestBugReport::helpPage()
{
    // The help pages are in the build's share folder, not in the temporary one, so the program
    // folder is moved there for this test. The world's destructor resets it.
    const QString shipped = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
    AppFolders::setProgramFolder(shipped);
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    frmBugReport report;
    QTest::keyClick(&report, Qt::Key_F1);
    // Taken back before the recorder goes out of scope, so no later file address is handed to it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(recorder.opened.size(), 1);
    // Only the file's name is compared, so the check holds whichever language folder is opened.
    QCOMPARE(QFileInfo(recorder.opened.first().toLocalFile()).fileName(),
             QStringLiteral("BugReport.html"));
    QVERIFY(QFile::exists(shipped + QStringLiteral("/Help/de/BugReport.html")));
    QVERIFY(QFile::exists(shipped + QStringLiteral("/Help/en/BugReport.html")));
}

// The error log comes from outside (any program may write it): one of any
// size costs the report no more than what it carries, its newest entries,
// and one the reader cannot read to its end gives the entries before.
void TestBugReport::largeLogIsCarriedInBoundedMemory_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<qint64>("padTo");    // zeros up to this size after the entries (0: none)
    QTest::addColumn<qint64>("hugeText"); // an entry of this much text before them (0: none)
    // An entry takes 1096 bytes, so 24 * 1024 of them make about 25.7 MiB.
    QTest::newRow("24 MiB of entries") << 24 * 1024 << qint64(0) << qint64(0);
    QTest::newRow("1 GiB, unreadable after its entries")
        << 10 << qint64(1024) * 1024 * 1024 << qint64(0);
    QTest::newRow("an entry of 64 MiB before the entries")
        << 10 << qint64(0) << qint64(64) * 1024 * 1024;
}

void TestBugReport::largeLogIsCarriedInBoundedMemory()
{
    QFETCH(int, entries);
    QFETCH(qint64, padTo);
    QFETCH(qint64, hugeText);
    {
        QFile log(logFile(QStringLiteral("LogFile.xml")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<LOG>\r\n");
        if (hugeText > 0) {
            log.write("<Err999999>\r\n<ErrNum>5</ErrNum><ErrDescr>");
            // Written piece by piece, 64 times 1 MiB, so the test itself does not hold the whole
            // text.
            const QByteArray text(1024 * 1024, 'y');
            for (qint64 written = 0; written < hugeText; written += text.size())
                log.write(text);
            log.write("</ErrDescr>\r\n</Err999999>\r\n");
        }
        const QByteArray filler(1000, 'x');
        for (int i = 1; i <= entries; ++i) {
            // Padded to six digits, 7 becomes 000007, so a search for one entry's tag cannot hit
            // another's.
            const QByteArray n = QByteArray::number(i).rightJustified(6, '0');
            log.write("<Err" + n + ">\r\n<ErrNum>5</ErrNum><ErrDescr>Eintrag " + n + " " + filler +
                      " B\xe4r &amp; Co</ErrDescr>\r\n</Err" + n + ">\r\n");
        }
        if (padTo > 0)
            QVERIFY(log.resize(padTo)); // a hole: no disk space
        else
            log.write("</LOG>\r\n");
    }
    fill();
    // Starts after the log is written, so the memory used for making it is not charged to the
    // report.
    PeakMemory::Growth growth;
    QVERIFY(growth.isValid());
    m_report->cmdSenden_Click();
    // Read at once, before partsOf() makes its own copies of the body.
    const qint64 grown = growth.mib();

    const auto requests = m_world->server.requestsTo("/Services/BugReport.aspx");
    QCOMPARE(requests.size(), 1);
    const QList<Part> sent = partsOf(requests[0]);
    QCOMPARE(names(sent), QByteArray("BugReport,Analyser,LogFile,SubmittedBy,BugText"));
    const QByteArray log = sent[2].content;
    // The 1024 bytes leave room for the XML head and the closing tag around the entries.
    QVERIFY2(log.size() <= frmBugReport::ReportLogBytes + 1024,
             qPrintable(QString::number(log.size())));
    // The newest entry, whole, in the log's own form.
    const QByteArray last = QByteArray::number(entries).rightJustified(6, '0');
    QVERIFY2(log.contains("<Err" + last + ">\r\n<ErrNum>5</ErrNum><ErrDescr>Eintrag " + last),
             log.right(300).constData());
    QVERIFY(log.contains(" B\xe4r &amp; Co</ErrDescr>\r\n</Err" + last + ">\r\n</LOG>"));
    // All of a short log's entries, before what cannot be read and after
    // an entry larger than the report.
    QCOMPARE(log.contains("<Err000001>"), entries == 10);
    QVERIFY(!log.contains("<Err999999>"));
    // Well below the 64 MiB of the single entry and the 1 GiB of the padded file, so holding
    // either of them whole would show.
    QVERIFY2(grown < 40, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
}

// A log of any shape costs the report what it carries, whatever the
// markup of the log's older part: the excerpt of a log of 1 GiB is made
// within a bound that the whole log would burst, and carries the newest
// entry after the shape.
void TestBugReport::logOfAnyShapeIsReadInBoundedMemory_data()
{
    QTest::addColumn<QByteArray>("shape");
    QTest::newRow("one CDATA section") << QByteArray("cdata");
    QTest::newRow("one comment") << QByteArray("comment");
    QTest::newRow("one attribute with a '>' every 100 bytes") << QByteArray("attribute");
    QTest::newRow("one entry of many small values") << QByteArray("values");
}

void TestBugReport::logOfAnyShapeIsReadInBoundedMemory()
{
    QFETCH(QByteArray, shape);
    QProcess child;
    // A process of its own is needed because the bound covers a whole process and its hard limit
    // is lowered too, which an ordinary process cannot raise again. Set here, it would weigh on
    // all later tests.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(ExcerptChildFlag), QString::fromLatin1(shape)});
    QVERIFY(child.waitForFinished(120000));
    // A child that runs out of its bound and aborts is seen here; codes 2 and 3 are caught by the
    // next line.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QByteArray log = child.readAllStandardOutput();
    QVERIFY2(log.size() <= frmBugReport::ReportLogBytes + 1024,
             qPrintable(QString::number(log.size())));
    QVERIFY2(log.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"), log.left(200));
    // The newest entry has to follow the opening tag directly: nothing of the older shape, not
    // even a cut piece, may stand between them.
    QVERIFY2(log.endsWith("<LOG>\r\n" + NewestEntry + "</LOG>\r\n"), log.right(300).constData());
    QVERIFY(!log.contains("<Err00001>"));
}

// The log is read off the window's thread: the window's events run while
// it is read (the reading thread waits for the window to answer), the
// window tells that it works, and a Cancel meanwhile closes it without
// sending anything.
void TestBugReport::windowAnswersWhileTheLogIsRead_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("sent after the read") << false;
    QTest::newRow("cancelled while it reads") << true;
}

void TestBugReport::windowAnswersWhileTheLogIsRead()
{
    QFETCH(bool, cancel);
    Krondel::logError(5, QStringLiteral("Ein früherer Fehler"));
    fill();
    QSemaphore answered;
    bool sawReading = false;
    // The lambdas take the locals by reference, which holds because sending is over before the
    // test function returns; cleanup() then clears the step.
    frmBugReport::setLogReadStep([&] {
        // Queued to the window's thread, so it runs only when that thread handles its events,
        // which is what the test is about. A direct call would run on the reading thread and prove
        // nothing.
        QMetaObject::invokeMethod(
            m_report,
            [&] {
                // The window is never shown here, so isVisible() would be false for its label.
                // isVisibleTo() tells whether the label would be seen if the window were.
                sawReading = m_report->lblWorking->isVisibleTo(m_report) &&
                             m_report->lblWorking->text() ==
                                 QStringLiteral("Das Fehlerprotokoll wird gelesen …") &&
                             !m_report->cmdSenden->isEnabled() && QApplication::overrideCursor() &&
                             QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                if (cancel)
                    m_report->cmdAbbrechen->click();
                // Released after the click, so the read goes on only when the Cancel is already
                // in.
                answered.release();
            },
            Qt::QueuedConnection);
        // A window that does not answer leaves the read waiting here: the
        // wait ends (and the check fails) long after it should have answered.
        answered.tryAcquire(1, 60000);
    });
    m_report->cmdSenden_Click();
    QVERIFY(sawReading);
    // Label and wait cursor have to be gone after a Cancel as well as after a sending.
    QVERIFY(!m_report->lblWorking->isVisibleTo(m_report));
    QVERIFY(!QApplication::overrideCursor());
    const auto requests = m_world->server.requestsTo("/Services/BugReport.aspx");
    QCOMPARE(requests.size(), cancel ? 0 : 1);
    QCOMPARE(m_report->result(), int(cancel ? QDialog::Rejected : QDialog::Accepted));
    if (cancel) {
        // Nothing went: the files wait for the next report.
        QVERIFY(QFile::exists(logFile(QStringLiteral("LogFile.xml"))));
        QVERIFY(QFile::exists(logFile(QStringLiteral("BugReport.xml"))));
        QVERIFY(m_world->shownTexts().isEmpty());
    } else {
        // With an error log present, the part at index 2 is LogFile, after BugReport and Analyser.
        QVERIFY(partsOf(requests[0])[2].content.contains("Ein fr"));
    }
}

// A pipe at the error log's name (nobody writes into it) is not read: the
// window does not wait for a writer for ever, and the report goes without
// the log.
void TestBugReport::pipeAtTheLogsNameIsNotWaitedFor()
{
    const QString log = logFile(QStringLiteral("LogFile.xml"));
    // mkfifo fails if the name is already taken, so a log that is there has to go first.
    QFile::remove(log);
    QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    fill();
    m_report->cmdSenden_Click();
    const auto requests = m_world->server.requestsTo("/Services/BugReport.aspx");
    QCOMPARE(requests.size(), 1);
    for (const auto &part : partsOf(requests[0]))
        QVERIFY(!part.content.contains("<LOG>"));
    // The pipe has to survive the sending, although a regular log is deleted after a success.
    QVERIFY(QFileInfo(log).exists());
    QFile::remove(log);
}

int main(int argc, char **argv)
{
    // Looked at before Qt Test sees the arguments, which would not know the flag. The child needs
    // no windows, so a QCoreApplication is enough and adds less to the size measured at its start.
    if (argc == 3 && std::strcmp(argv[1], ExcerptChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return excerptChild(QByteArray(argv[2]));
    }
    // The tests make widgets and so need a QApplication. Below, the usual steps of QTEST_MAIN are
    // written out, since that macro leaves no place for the child's branch.
    QApplication app(argc, argv);
    TestBugReport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bugreport.moc"
