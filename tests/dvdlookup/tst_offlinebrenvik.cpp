/*
 * Runs OfflineBrenvik against an archive built once from fixtureRows and checks what comes back:
 * search answers, film answers, covers and the written detail page. initTestCase creates the
 * archive and stores its digest. init then builds a new environment for each test and data row and
 * points the global settings at the archive, and cleanup puts those settings back. A test may
 * therefore redirect the path, language or template without affecting the next one, but it must
 * leave the shared archive file unchanged. Answers are checked as text, through QDomDocument,
 * through xmllint and through the film reader.
 */
#include "archivefixture.h"
#include "brenviktestsupport.h"

#include "dvdlookup/brenvikglobals.h"
#include "dvdlookup/brenvikreader.h"
#include "dvdlookup/brenviktext.h"
#include "dvdlookup/frmofflinebrenvikdetailview.h"
#include "dvdlookup/offlinebrenvik.h"
#include "platform/appfolders.h"

#include <QDir>
#include <QDomDocument>
#include <QProcess>
#include <QtTest>

namespace {

// The space after \xe0 ends the hex escape. Without it the f of "fixture" would be read as one
// more hex digit.
const QByteArray Jpeg = QByteArrayLiteral("\xff\xd8\xff\xe0 fixture picture");

// 54 rows: O'Brien, Tom, 51 series titles and Ärger. Several tests rely on this total and on the
// IDs 1, 2, 3 and 101 to 151, so a new row can change their expected results.
QList<ArchiveRow> fixtureRows()
{
    QList<ArchiveRow> rows;
    ArchiveRow obrien{1, QStringLiteral("O'Brien ermittelt"),
                      QStringLiteral("O'Brien Investigates"), QStringLiteral("4001234567890")};
    // Row 1 is the one with a picture. Rows 2 and 3 have none, which the cover tests depend on.
    obrien.cover = Jpeg;
    obrien.regie = QStringLiteral("Anna Berg, Bert Czerny, Carl Dorn");
    obrien.extras = QStringLiteral("Trailer, Making-of, Interviews");
    // One CR LF and one lone LF, because the film reader and the detail page treat the two
    // differently.
    obrien.inhalt = QStringLiteral("Erster Absatz.\r\nZweiter Absatz.\nmit Zeilenumbruch");
    obrien.indiziert = true;
    rows << obrien;
    // The title holds each character that needs escaping in markup: ampersand, apostrophe,
    // quotation marks and angle brackets. The row's medium is what the medium filter is tested
    // with.
    ArchiveRow tom{2, QStringLiteral("Tom & Jerry's \"Beste\" <script>alert(1)</script>"),
                   QString(), QStringLiteral("4009999999999"), QStringLiteral("Blu-ray Disc")};
    tom.fsk = QStringLiteral("<16>");
    tom.multibox = true;
    rows << tom;
    // One title more than the 50 an answer holds. The number is padded to two digits so that text
    // order equals number order; unpadded, "Serie 10" would sort before "Serie 2".
    for (int i = 1; i <= 51; ++i)
        rows << ArchiveRow{100 + i, QStringLiteral("Serie %1").arg(i, 2, 10, QLatin1Char('0')),
                           QString(),
                           QStringLiteral("50000000000%1").arg(i, 2, 10, QLatin1Char('0'))};
    // The capital umlaut is what the search for "ärger" has to match regardless of case.
    rows << ArchiveRow{3, QStringLiteral("Ärger im Revier"), QString(),
                       QStringLiteral("4000000000001")};
    return rows;
}

// xmllint's verdict on an answer, which declares ISO-8859-1.
bool wellFormed(const QString &answer, QString *why)
{
    QProcess lint;
    // "-" makes xmllint read the document from standard input, so no file is needed.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
    // If xmllint cannot be started the answer counts as not well-formed, and why keeps whatever it
    // held before.
    if (!lint.waitForStarted())
        return false;
    // The bytes have to be in the encoding the answer declares. UTF-8 here would turn each umlaut
    // into two Latin-1 characters.
    lint.write(answer.toLatin1());
    // Ends xmllint's input. With the channel left open it would go on waiting for more, and so
    // would the next line.
    lint.closeWriteChannel();
    lint.waitForFinished();
    *why = QString::fromLocal8Bit(lint.readAllStandardError());
    // Both are needed, since the exit code means nothing after a crash.
    return lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

// Lists the UID texts in document order, so a comparison checks the order of the hits as well as
// their number. An answer that does not parse gives an empty list.
QStringList uids(const QString &answer)
{
    QDomDocument doc;
    doc.setContent(answer);
    QStringList found;
    const QDomNodeList list = doc.elementsByTagName(QStringLiteral("UID"));
    for (int i = 0; i < list.count(); ++i)
        found << list.at(i).toElement().text();
    return found;
}

} // namespace

// Qt Test runs the slots in the order of declaration and calls each _data slot before the test of
// the same name.
class TestOfflineBrenvik : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void search_data();
    void search();
    void fiftyRowsInTitleOrderPlusTies();
    void answersAreWellFormed();
    void filmAnswer();
    void readByTheFilmReader();
    void missingRow();
    void coverBytes();
    void archiveStaysByteEqual();
    void missingArchiveFile();

    void detailView_data();
    void detailView();
    void detailViewCoverThenBlank();
    void detailViewFailureShowsText18();

private:
    // Writes a template, makes its picture folder and points both global settings at them.
    QString templateFile(const QString &content);

    // Replaced in init, so log entries and messages are counted from zero in each test.
    std::unique_ptr<BrenvikTestEnvironment> m_env;
    // Lives as long as the test object, unlike m_env, so the archive in it outlasts the single
    // tests.
    QTemporaryDir m_data;
    QString m_archive;
    // Digest of the untouched archive, the reference for archiveStaysByteEqual.
    QByteArray m_digest;
};

void TestOfflineBrenvik::initTestCase()
{
    m_archive = m_data.filePath(QStringLiteral("DVD-Archiv.db"));
    QVERIFY(makeArchive(m_archive, fixtureRows()));
    // Has to be taken before a test opens the archive; otherwise a change made by opening it would
    // be part of the reference.
    m_digest = fileDigest(m_archive);
}

void TestOfflineBrenvik::init()
{
    m_env = std::make_unique<BrenvikTestEnvironment>();
    Brenvik::globals().g_strDVDArchivDBPath = m_archive;
    Brenvik::globals().g_strSearchLanguage = QStringLiteral("DE");
    // Fixes the date format, because the expected answers hold dates such as 24.12.2007 whatever
    // the machine's own format is.
    BrenvikText::setLocaleDateFormat(QStringLiteral("."), QStringLiteral("dd.MM.yyyy"));
}

void TestOfflineBrenvik::cleanup()
{
    BrenvikText::setLocaleDateFormat({}, {});
    // The settings are shared by the whole process. Assigning a new object also clears fields that
    // init does not set, such as the template paths.
    Brenvik::globals() = Brenvik::GlobalSettings();
    m_env.reset();
}

// An id of -1 leaves the search to text and medium; any other id used here selects the row by
// itself. The rows expect IDs from fixtureRows.
void TestOfflineBrenvik::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("medium");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("apostrophe") << "O'Brien" << -1 << "DVD" << QStringList{"1"};
    QTest::newRow("original title") << "Investigates" << -1 << "DVD" << QStringList{"1"};
    // The digits occur inside 4009999999999 and in no other number, so this shows that a part of
    // an EAN is enough.
    QTest::newRow("EAN part") << "999999" << -1 << "ALL" << QStringList{"2"};
    QTest::newRow("umlaut, other case")
        << QStringLiteral("ärger") << -1 << "DVD" << QStringList{"3"};
    // The same text is searched in the next rows with other media, so the empty result comes from
    // the medium and not from the title.
    QTest::newRow("medium DVD drops Blu-ray") << "Tom" << -1 << "DVD" << QStringList{};
    QTest::newRow("medium all in any case") << "Tom" << -1 << "aLL" << QStringList{"2"};
    QTest::newRow("medium compared without case")
        << "Tom" << -1 << "blu-ray disc" << QStringList{"2"};
    // Row 2 matches neither the text nor the medium DVD, and still it is found by its ID.
    QTest::newRow("ID wins over text and medium")
        << "nothing like it" << 2 << "DVD" << QStringList{"2"};
    QTest::newRow("ID not there") << "" << 999 << "DVD" << QStringList{};
    QTest::newRow("no match") << "Zzzz" << -1 << "ALL" << QStringList{};
}

void TestOfflineBrenvik::search()
{
    QFETCH(QString, text);
    QFETCH(int, id);
    QFETCH(QString, medium);
    QFETCH(QStringList, expected);
    const QString answer = OfflineBrenvik().SearchDVD(text, id, medium);
    if (expected.isEmpty()) {
        QCOMPARE(answer, QString()); // no rows: the empty text, not an empty document
        return;
    }
    QCOMPARE(uids(answer), expected);
    // Fixes the start of the answer to the letter: declaration, root with its OverAllResults
    // attribute, then the first hit numbered from 1 with its UID in front.
    QVERIFY(answer.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                             "<Brenvik OverAllResults=\"00\"><DVD1><UID>")));
}

// An answer holds the first 50 rows by title, and more only if further rows share the title of the
// 50th.
void TestOfflineBrenvik::fiftyRowsInTitleOrderPlusTies()
{
    QString answer = OfflineBrenvik().SearchDVD(QStringLiteral("Serie"), -1, QStringLiteral("DVD"));
    QStringList expected;
    // IDs 101 to 150. "Serie 51" with ID 151 matches as well but comes 51st, so it has to be
    // missing.
    for (int i = 1; i <= 50; ++i)
        expected << QString::number(100 + i);
    QCOMPARE(uids(answer), expected);
    QVERIFY(answer.contains(QStringLiteral("<DVD50>")));
    QVERIFY(!answer.contains(QStringLiteral("<DVD51>")));

    // "%" matches every row: 54 rows, the first 50 by title.
    answer = OfflineBrenvik().SearchDVD(QStringLiteral("%"), -1, QStringLiteral("ALL"));
    QCOMPARE(uids(answer).size(), 50);

    // Rows that tie with the 50th come in addition.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ties.db"));
    QList<ArchiveRow> rows;
    // 49 different titles fill the places 1 to 49.
    for (int i = 1; i <= 49; ++i)
        rows << ArchiveRow{i, QStringLiteral("A %1").arg(i, 2, 10, QLatin1Char('0')), {}, {}};
    // The first "B gleich" takes place 50 and the other two tie with it. "C danach" would be 53rd
    // and is cut off, which leaves 49 + 3 = 52.
    for (int i = 50; i <= 52; ++i)
        rows << ArchiveRow{i, QStringLiteral("B gleich"), {}, {}};
    rows << ArchiveRow{53, QStringLiteral("C danach"), {}, {}};
    QVERIFY(makeArchive(path, rows));
    Brenvik::globals().g_strDVDArchivDBPath = path;
    // Each title in this archive contains a blank, so the search text matches all 53 rows and the
    // limit alone decides.
    QCOMPARE(
        uids(OfflineBrenvik().SearchDVD(QStringLiteral(" "), -1, QStringLiteral("DVD"))).size(),
        52);
}

void TestOfflineBrenvik::answersAreWellFormed()
{
    QString why;
    // The three texts cover a title full of markup, an apostrophe and the longest answer possible
    // with this archive.
    for (const QString &text :
         {QStringLiteral("Tom"), QStringLiteral("O'Brien"), QStringLiteral("%")}) {
        const QString answer = OfflineBrenvik().SearchDVD(text, -1, QStringLiteral("ALL"));
        QVERIFY2(wellFormed(answer, &why), qPrintable(why));
    }
    for (int id : {1, 2, 3}) {
        const QString answer = OfflineBrenvik().GetDVD(id);
        QVERIFY2(wellFormed(answer, &why), qPrintable(why));
    }
    const QString tom =
        OfflineBrenvik().SearchDVD(QStringLiteral("Tom"), -1, QStringLiteral("ALL"));
    // The apostrophe becomes a numeric reference and the quotation mark a named one. The film
    // answer escapes the apostrophe the same way.
    QVERIFY(tom.contains(QStringLiteral("<Titel>Tom &amp; Jerry&#039;s &quot;Beste&quot; "
                                        "&lt;script&gt;alert(1)&lt;/script&gt;</Titel>")));
    // A search answer writes this flag as a word, while the film answer writes 0 or 1.
    QVERIFY(tom.contains(QStringLiteral("<Multibox>True</Multibox>")));
    // Without a picture the Coverlink element stays, but empty. The Mediatype differs from row 1,
    // whose film answer ends with 1.
    QVERIFY(tom.contains(QStringLiteral("<Coverlink></Coverlink><Mediatype>4</Mediatype>")));
}

void TestOfflineBrenvik::filmAnswer()
{
    const QString answer = OfflineBrenvik().GetDVD(1);
    // The names are stored as "Anna Berg, Bert Czerny" but leave with a blank on both sides of the
    // comma. FSK and Laufzeit are not set in fixtureRows; they come from the archive fixture.
    QVERIFY(answer.startsWith(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Brenvik>"
                       "<Filmtitel>O&#039;Brien ermittelt</Filmtitel><FSK>FSK-12</FSK>"
                       "<Laufzeit>117</Laufzeit>"
                       "<Regie>Anna Berg , Bert Czerny , Carl Dorn</Regie>")));
    // The link is the row's own ID, the number GetDVDCover expects.
    QVERIFY(answer.contains(QStringLiteral("<Coverlink>1</Coverlink>")));
    QVERIFY(answer.contains(QStringLiteral("<VÖDatum>24.12.2007</VÖDatum>")));
    QVERIFY(answer.contains(QStringLiteral("<Indiziert>1</Indiziert><Multibox>0</Multibox>")));
    QVERIFY(answer.endsWith(QStringLiteral("<Mediatype>1</Mediatype></Brenvik>")));
    QVERIFY(!answer.contains(QStringLiteral("<UID>")));
}

// Sends the answer through the reader and compares the resulting fields, so both ends have to
// agree on separators, escapes and line breaks.
void TestOfflineBrenvik::readByTheFilmReader()
{
    BrenvikReader::MovieContext c;
    c.workingLanguage = QStringLiteral("DE");
    c.globalLanguage = QStringLiteral("DE");
    c.offlineAnswer = true;
    // Stands in for fetching a picture: the link from the answer is a row ID, so it is turned into
    // a number and looked up in the archive.
    c.fetchCover = [](const QString &link, bool, QByteArray &bytes, QString &) {
        bytes = OfflineBrenvik().GetDVDCover(link.toInt());
        return true;
    };
    udtBrenvik_Data data;
    ErrPair err;
    QVERIFY(BrenvikReader::ParseMovie(OfflineBrenvik().GetDVD(1), c, data, err));
    QCOMPARE(data.strFilmtitel, QStringLiteral("O'Brien ermittelt"));
    // The blanks around the commas are gone again. The outer parentheses keep the macro from
    // taking the commas in the braces as its own.
    QCOMPARE(data.a1_strRegiesseure, (QStringList{"Anna Berg", "Bert Czerny", "Carl Dorn"}));
    QCOMPARE(data.a1_strHerstellungsland, (QStringList{"USA", "GB"}));
    // The comma list "Trailer, Making-of, Interviews" becomes one line per item.
    QCOMPARE(data.strExtras, QStringLiteral("Trailer\r\nMaking-of\r\nInterviews"));
    // The lone LF comes out as CR LF, so both kinds of line break end up the same.
    QCOMPARE(data.strFilminhalt,
             QStringLiteral("Erster Absatz.\r\nZweiter Absatz.\r\nmit Zeilenumbruch"));
    QCOMPARE(data.strVÖDatum, QStringLiteral("24.12.2007"));
    QCOMPARE(data.strRCCode, QStringLiteral("RC-2"));
    QCOMPARE(data.strHerstellungsjahr, QStringLiteral("1979"));
    QCOMPARE(data.bytCDAnzahl, quint8(2));
    QVERIFY(data.blnIndiziert);
    // The reader stores the picture as a file and hands back its path. Comparing the content shows
    // that the bytes passed through unchanged.
    QFile picture(data.strMiniCoverPath);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), Jpeg);
}

void TestOfflineBrenvik::missingRow()
{
    QCOMPARE(OfflineBrenvik().GetDVD(999), QString());
    // One failure gives two entries, because GetDVDData logs it and GetDVD logs it again on the
    // way out.
    QCOMPARE(m_env->logEntries(), 2);
    // The second entry carries both operations' suffixes, each once.
    const QByteArray log = m_env->logText();
    // The inner suffix stands once in each entry, hence 2. The inner suffix followed by the outer
    // one stands in the second entry alone, hence 1.
    QCOMPARE(log.count(" (Modul OfflineBrenvik - Function GetDVDData)"), 2);
    QCOMPARE(log.count(" (Modul OfflineBrenvik - Function GetDVDData) (Modul OfflineBrenvik - "
                       "Function GetDVD)"),
             1);
}

void TestOfflineBrenvik::coverBytes()
{
    QCOMPARE(OfflineBrenvik().GetDVDCover(1), Jpeg);
    QVERIFY(OfflineBrenvik().GetDVDCover(2).isEmpty());
    QVERIFY(OfflineBrenvik().GetDVDCover(999).isEmpty());
    // No picture and no such row are both ordinary empty results, so nothing may be logged.
    QCOMPARE(m_env->logEntries(), 0);
}

void TestOfflineBrenvik::archiveStaysByteEqual()
{
    OfflineBrenvik().SearchDVD(QStringLiteral("%"), -1, QStringLiteral("ALL"));
    OfflineBrenvik().GetDVD(1);
    OfflineBrenvik().GetDVDCover(1);
    // The digest dates from before the first test, so this also catches a change left by the tests
    // that ran earlier.
    QCOMPARE(fileDigest(m_archive), m_digest);
}

void TestOfflineBrenvik::missingArchiveFile()
{
    Brenvik::globals().g_strDVDArchivDBPath = m_data.filePath(QStringLiteral("missing.db"));
    QCOMPARE(OfflineBrenvik().SearchDVD(QStringLiteral("x")), QString());
    QCOMPARE(OfflineBrenvik().GetDVD(1), QString());
    // Opening a database can create the missing file. An empty archive left behind would hide the
    // wrong path from the next call.
    QVERIFY(!QFile::exists(Brenvik::globals().g_strDVDArchivDBPath));
    // At least one entry for each of the two failed calls.
    QVERIFY(m_env->logEntries() >= 2);
}

QString TestOfflineBrenvik::templateFile(const QString &content)
{
    const QString folder = m_env->dir.filePath(QStringLiteral("Templates"));
    // Creates Templates and the picture folder Standard in one step. The template file is written
    // beside that folder.
    QDir().mkpath(folder + QStringLiteral("/Standard"));
    const QString path = folder + QStringLiteral("/Standard.html");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content.toUtf8());
    Brenvik::globals().g_strDVDArchivTemplateFile = path;
    Brenvik::globals().g_strDVDArchivTemplateImagePath = folder + QStringLiteral("/Standard");
    return path;
}

// Each row gives a template and the page expected from it. The square brackets show where an empty
// value stood.
void TestOfflineBrenvik::detailView_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("expected");
    // The language is given in small letters here and in capitals in the next row; both have to
    // select the German names.
    QTest::newRow("German names")
        << "de" << 1 << "[$Titel|$Länge|$Regie|$DVDVö|$Indiziert]"
        << "[O'Brien ermittelt|117|Anna Berg, Bert Czerny, Carl Dorn|24.12.2007|True]";
    QTest::newRow("lower-case placeholder") << "DE" << 1 << "<p>$titel $EAN</p>"
                                            << "<p>O'Brien ermittelt 4001234567890</p>";
    // With English set, $Titel is an unknown name and stays in the page as typed.
    QTest::newRow("English names, German ones stay")
        << "EN" << 1 << "[$Title|$Runtime|$UPC|$Titel]"
        << "[O'Brien ermittelt|117|4001234567890|$Titel]";
    QTest::newRow("Extras with dashes and br") << "DE" << 1 << "$Extras"
                                               << "- Trailer<br>- Making-of<br>- Interviews";
    // Row 3 has no Extras, so neither a dash nor a br may appear.
    QTest::newRow("empty Extras") << "DE" << 3 << "[$Extras]"
                                  << "[]";
    QTest::newRow("Inhalt: br per CR LF, lone LF kept")
        << "DE" << 1 << "$Inhalt"
        << "Erster Absatz.<br>Zweiter Absatz.\nmit Zeilenumbruch";
    // The page leaves the apostrophe as it is, while the XML answers turn it into a reference.
    QTest::newRow("script shown as text")
        << "DE" << 2 << "<h1>$Titel</h1>"
        << "<h1>Tom &amp; Jerry's &quot;Beste&quot; &lt;script&gt;alert(1)&lt;/script&gt;</h1>";
}

void TestOfflineBrenvik::detailView()
{
    QFETCH(QString, language);
    QFETCH(int, id);
    QFETCH(QString, templ);
    QFETCH(QString, expected);
    Brenvik::globals().g_strSearchLanguage = language;
    const QString path = templateFile(templ);
    const QString page = OfflineBrenvik().GetDVDDetailView(id);
    // The page is written beside the template with the ending .htm. The path is copied first
    // because replace changes the string it is called on.
    QCOMPARE(page, QString(path).replace(QStringLiteral(".html"), QStringLiteral(".htm")));
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), expected);
    // The template itself stays as it was.
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(original.readAll()), templ);
}

// Renders two films one after the other into the same page and picture folder, to show that the
// second leaves nothing of the first.
void TestOfflineBrenvik::detailViewCoverThenBlank()
{
    templateFile(QStringLiteral("<img src=\"$Cover\">"));
    const QString images = Brenvik::globals().g_strDVDArchivTemplateImagePath;
    const QString withCover = OfflineBrenvik().GetDVDDetailView(1);
    QFile page(withCover);
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(page.readAll()),
             QStringLiteral("<img src=\"%1/Cover.jpg\">").arg(images));
    // Closed so that it can be opened again below, once the second film has overwritten the same
    // path.
    page.close();
    QCOMPARE(fileDigest(images + QStringLiteral("/Cover.jpg")),
             QCryptographicHash::hash(Jpeg, QCryptographicHash::Sha256));

    // An installation with only the English resources folder still gives a
    // German page its blank cover.
    QTemporaryDir program;
    QDir().mkpath(program.filePath(QStringLiteral("Resources")));
    QFile blank(program.filePath(QStringLiteral("Resources/blank_cover.gif")));
    QVERIFY(blank.open(QIODevice::WriteOnly));
    blank.write("GIF89a blank");
    blank.close();
    // Redirects the search for the blank cover to the folder just filled. It is reset right after
    // the one call that needs it.
    AppFolders::setProgramFolder(program.path());
    QVERIFY(!OfflineBrenvik().GetDVDDetailView(2).isEmpty());
    AppFolders::setProgramFolder(QString());
    // The first film's picture has to go; otherwise it would lie beside the blank one.
    QVERIFY(!QFile::exists(images + QStringLiteral("/Cover.jpg")));
    QCOMPARE(fileDigest(images + QStringLiteral("/Cover.gif")),
             QCryptographicHash::hash("GIF89a blank", QCryptographicHash::Sha256));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(page.readAll()),
             QStringLiteral("<img src=\"%1/Cover.gif\">").arg(images));
}

void TestOfflineBrenvik::detailViewFailureShowsText18()
{
    const QString path = templateFile(QStringLiteral("$Titel"));
    // An older page lies beside the template; a failure must not show it.
    QFile old(QString(path).replace(QStringLiteral(".html"), QStringLiteral(".htm")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old page");
    old.close();

    // First failure: the row does not exist. The window has to stay hidden and must not show the
    // old page lying there.
    frmOfflineBrenvikDetailView unknownId;
    unknownId.LoadDetailView(999);
    QVERIFY(unknownId.shownFile().isEmpty());
    QVERIFY(!unknownId.isVisible());

    // A picture folder that cannot be written fails the page as well.
    Brenvik::globals().g_strDVDArchivTemplateImagePath =
        m_env->dir.filePath(QStringLiteral("no/such/folder"));
    // Second failure: row 1 exists and has a picture, so only the missing folder can be the cause.
    frmOfflineBrenvikDetailView noFolder;
    noFolder.LoadDetailView(1);
    QVERIFY(noFolder.shownFile().isEmpty());

    // One message for each failed window.
    QCOMPARE(m_env->messages->shown.size(), 2);
    for (const auto &shown : m_env->messages->shown) {
        QVERIFY(shown.text.startsWith(
            QStringLiteral("Es ist ein Fehler beim Laden der Detailansicht")));
        QCOMPARE(shown.icon, MessageService::Icon::Critical);
        QCOMPARE(shown.title, QStringLiteral("Brenvik"));
    }
}

// The test class is declared in a .cpp file, so its generated meta-object code has to be included
// here.
QTEST_MAIN(TestOfflineBrenvik)
#include "tst_offlinebrenvik.moc"
