/*
 * Drives clsKrondel::Analyser end to end through temporary folders and checks the text helpers in
 * KrondelInternal one by one. The end-to-end tests follow one path: a KrondelFixture supplies the
 * folders, AppPath and LogPath are stored under a product's name, Analyser runs, and then
 * AnalyserFile.log is read back by line index or the recorded messages are compared. The fixture
 * has to exist before a folder is set, and the folders have to be set before Analyser runs. The
 * header takes 23 lines, so the first entry has its blank line at index 23 and its heading at 24;
 * a longer or shorter header shifts those indices throughout.
 */
#include "errlog/krondel.h"
#include "krondelfixture.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

QStringList reportLines(const QString &file)
{
    // Latin-1 maps each byte to one character, so the umlauts of the single-byte report compare
    // equal to the UTF-16 literals in the tests. Decoding as UTF-8 would break every comparison of
    // a line with an umlaut.
    QStringList l = QString::fromLatin1(KrondelFixture::read(file)).split(QStringLiteral("\r\n"));
    // A report that ends in CR LF splits into one empty piece too many. Only that one is dropped,
    // so blank lines inside the report still count and the size checks stay exact. An empty file
    // gives an empty list.
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast(); // after the last line end
    return l;
}

QString hyphens(int n)
{
    // The rules of the report are compared by exact length: 32 hyphens, the 24 characters of "
    // Systeminfo Version 2.1 " and 32 hyphens again make the 88 characters of a full rule.
    return QString(n, QLatin1Char('-'));
}

QString heading(const QString &product)
{
    // The product name goes in unchanged between two runs of 16 hyphens. The umlaut matches only
    // because reportLines has already decoded the file.
    return QStringLiteral("---------------- Quorbel Krondel-Analyseeintrag für ") + product +
           QStringLiteral(" ----------------");
}

bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    // A false result means the file is not as the test needs it, so callers wrap the call in
    // QVERIFY and stop there instead of testing against a missing file.
    if (!KrondelFixture::write(path, bytes))
        return false;
    if (!executable)
        return true;
    // Adds the owner's x bit to the permissions the file already has, so it stays readable.
    // Without the flag the bit is neither set nor cleared, and the ELF row without x bit counts on
    // new files starting without it.
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

// name, size and version of a file line; empty name when it is none.
struct FileLine
{
    // The three parts stay text as they stand in the report, so a size is compared as "10" and a
    // version that is missing is an empty string, not a zero.
    QString name;
    QString size;
    QString version;
};

FileLine splitFileLine(const QString &line)
{
    // Four parts are parted by " ; ". The third, the creation text, must be there but is not
    // handed back, since it depends on when the test ran. The version may be empty: "lib.DLL ; 5
    // Bytes ; 05.03.27 09:04:07 ; " gives the name lib.DLL, the size 5 and no version. The line of
    // a file that was not found has no "Bytes" and so does not match. The pattern is static, so it
    // is built once.
    static const QRegularExpression re(
        QStringLiteral("^(.+) ; (\\d+) Bytes ; (\\S.*\\S) ; ([0-9.]*)$"));
    const auto m = re.match(line);
    if (!m.hasMatch())
        return {};
    // Group 3 is skipped on purpose: the version is group 4.
    return {m.captured(1), m.captured(2), m.captured(4)};
}

QString messageText(const QStringList &lines)
{
    // Messages part their lines with CR LF but have none at the end, unlike the report file. An
    // empty string in the list becomes the blank line between the German and the English half.
    return lines.join(QStringLiteral("\r\n"));
}

void checkA4(const RecordingMessageService &messages)
{
    // Exactly one message may have been shown. The QCOMPARE and QVERIFY2 macros return from this
    // helper only, so after a failed check the calling test still runs on, although it is already
    // marked as failed.
    QCOMPARE(messages.shown.size(), 1);
    const auto &m = messages.shown.first();
    QCOMPARE(m.title, QStringLiteral("Quorbel - Krondel"));
    QCOMPARE(m.icon, MessageService::Icon::Critical);
    const QStringList l = m.text.split(QStringLiteral("\r\n"));
    // Seven lines: number, place and description in German, a blank line, then the same three in
    // English. The descriptions at index 2 and 6 are left out of the comparison because their
    // wording depends on the error.
    QCOMPARE(l.size(), 7);
    QVERIFY2(l.at(0).startsWith(QStringLiteral("Fehler Nr. ")), qPrintable(l.at(0)));
    QCOMPARE(l.at(1), QStringLiteral("in Krondel.dll (Analyser) aufgetreten!"));
    QCOMPARE(l.at(3), QString());
    // Both halves must give the same error number, whatever it is. "Fehler Nr. " has 11 characters
    // and "Error no. " has 10, hence the different offsets.
    QCOMPARE(l.at(4).mid(10), l.at(0).mid(11)); // "Error no. " / "Fehler Nr. "
    QCOMPARE(l.at(5), QStringLiteral("occurred in Krondel.dll (Analyser)!"));
}

} // namespace

// QtTest runs the private slots in the order of their declaration. A slot whose name ends in _data
// is not a test: it fills the table for the slot of the same name without the ending, which then
// runs once per row. The two names have to be changed together, or QFETCH finds no data.
class TestAnalyser : public QObject
{
    Q_OBJECT

private slots:
    void reportHasHeaderOnceAndOneEntryPerCall();
    void programFilesAreChosenByKind_data();
    void programFilesAreChosenByKind();
    void systemFilesNamedBySection();
    void failuresShowA4_data();
    void failuresShowA4();
    void refusedCallsShowTheirMessages_data();
    void refusedCallsShowTheirMessages();
    void missingFoldersUseTemp();
    void headerFailureGoesToErrorLog();
    void megabyteText_data();
    void megabyteText();
    void localeItems_data();
    void localeItems();
    void osText_data();
    void osText();
    void procFiles();
    void systemDir();
    void creationText_data();
    void creationText();
};

void TestAnalyser::reportHasHeaderOnceAndOneEntryPerCall()
{
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString prog = f.makeDir(QStringLiteral("prog"));
    const QString log = f.makeDir(QStringLiteral("log"));
    // The system folder is set for the process and not for a product. An empty one is enough here,
    // since neither product names system files, and it keeps the test independent of the machine's
    // own folder.
    KrondelInternal::setSystemFolder(f.makeDir(QStringLiteral("sys")));
    // The contents have different lengths, 10, 3, 5 and 7 bytes, so a size printed beside the
    // wrong name is noticed. help.chm and README must not turn up in the report at all.
    QVERIFY(writeFile(prog + QStringLiteral("/prog.exe"), "0123456789"));
    QVERIFY(writeFile(prog + QStringLiteral("/Mixed.Exe"), "abc"));
    QVERIFY(writeFile(prog + QStringLiteral("/lib.DLL"), "12345"));
    QVERIFY(writeFile(prog + QStringLiteral("/libfoo.so.1.2"), "1234567"));
    QVERIFY(writeFile(prog + QStringLiteral("/help.chm"), "x"));
    QVERIFY(writeFile(prog + QStringLiteral("/README"), "x"));
    f.makeDir(QStringLiteral("prog/sub.dll")); // folders are not entered
    QVERIFY(writeFile(prog + QStringLiteral("/sub.dll/inner.dll"), "x"));
    // Both products share the program and the log folder, so the second run meets the report of
    // the first and has to append to it without a new header.
    for (const QString &product : {QStringLiteral("Tavlin V2"), QStringLiteral("Pimbrel")}) {
        f.setFolder(product, QStringLiteral("AppPath"), prog);
        f.setFolder(product, QStringLiteral("LogPath"), log);
    }

    QVERIFY(clsKrondel().Analyser(QStringLiteral("Tavlin V2")));
    QVERIFY(clsKrondel().Analyser(QStringLiteral("Pimbrel")));
    QVERIFY(f.messages->shown.isEmpty());

    const QString file = log + QStringLiteral("/AnalyserFile.log");
    // The raw bytes are looked at before reportLines decodes them, because the decoded list no
    // longer shows whether the last line was ended with CR LF.
    const QByteArray raw = KrondelFixture::read(file);
    QVERIFY(raw.endsWith("\r\n"));
    QVERIFY(raw.contains("Analyseeintrag f\xfcr Pimbrel")); // single-byte text
    const QStringList l = reportLines(file);

    // The header block.
    QCOMPARE(l.at(0), QStringLiteral("----------- Quorbel Krondel-Analyserfile Version 2.0 "
                                     "-----------"));
    // The time is a fixed moment, so this line holds only while the clock that the report reads is
    // held at 5 March 2027, 09:04:07.
    QCOMPARE(l.at(1), QStringLiteral("+++++++++++++++++++++++++++ Erstellt am 05.03.2027 um "
                                     "09:04:07 +++++++++++++++++++++++++"));
    QCOMPARE(l.at(2), QString());
    QCOMPARE(l.at(3), hyphens(32) + QStringLiteral(" Systeminfo Version 2.1 ") + hyphens(32));
    QCOMPARE(l.at(3).size(), 88);
    const QStringList machine = {
        QStringLiteral("Betriebssystem: "), QStringLiteral("Totaler physischer RAM-Speicher: "),
        QStringLiteral("Davon noch frei : "), QStringLiteral("Prozessortyp: "),
        QStringLiteral("Freier Speicher auf C:\\ für aktuellen Benutzer: ")};
    for (int i = 0; i < machine.size(); ++i)
        QVERIFY2(l.at(4 + i).startsWith(machine.at(i)), qPrintable(l.at(4 + i)));
    for (int i : {5, 6, 8})
        QVERIFY2(l.at(i).endsWith(QStringLiteral(" MB")), qPrintable(l.at(i)));
    QCOMPARE(l.at(9), hyphens(88));
    // The numbers are the items asked of GetLocaleValue, in the order of the report and not
    // sorted: 31, the date format, stands before 30, the time separator. The expected value comes
    // from the same function, so only label, order and place are checked here; localeItems checks
    // the values themselves.
    const QList<QPair<QString, int>> localeLines = {
        {QStringLiteral("Systemsprache: "), 2},
        {QStringLiteral("Dezimaltrennzeichen: "), 14},
        {QStringLiteral("Tausendertrennzeichen: "), 15},
        {QStringLiteral("Währungstrennzeichen: "), 22},
        {QStringLiteral("Währungstausendertrennzeichen: "), 23},
        {QStringLiteral("Datumstrennzeichen: "), 29},
        {QStringLiteral("Datumsformat (Kurz): "), 31},
        {QStringLiteral("Zeittrennzeichen: "), 30},
        {QStringLiteral("Zeitformat: "), 4099}};
    for (int i = 0; i < localeLines.size(); ++i)
        QCOMPARE(l.at(10 + i), localeLines.at(i).first +
                                   KrondelInternal::GetLocaleValue(localeLines.at(i).second));
    QCOMPARE(l.at(19), QString());
    QCOMPARE(l.at(20), hyphens(88));
    const QString columns = l.at(21);
    // The column titles are padded to fixed positions: "Version:" starts at 70 and has 8
    // characters, which makes 78. The file lines below are not padded to these columns but parted
    // by " ; ".
    QCOMPARE(columns.size(), 78);
    QCOMPARE(columns.indexOf(QStringLiteral("Dateigrösse:")), 28);
    QCOMPARE(columns.indexOf(QStringLiteral("Erstellt:")), 48);
    QCOMPARE(columns.indexOf(QStringLiteral("Version:")), 70);
    QVERIFY(columns.startsWith(QStringLiteral("Dateiname:")));
    QCOMPARE(l.at(22), hyphens(88));

    // Two entries, no second header.
    const QStringList names = {QStringLiteral("lib.DLL"), QStringLiteral("libfoo.so.1.2"),
                               QStringLiteral("Mixed.Exe"), QStringLiteral("prog.exe")};
    // Sizes and versions run parallel to the names, which are expected in alphabetical order
    // without regard to case: with case, "Mixed.Exe" would come first. Only the name ending in
    // .so.1.2 yields a version here.
    const QStringList sizes = {QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("3"),
                               QStringLiteral("10")};
    const QStringList versions = {QString(), QStringLiteral("1.2"), QString(), QString()};
    // Each entry is a blank line, a heading and four files, so the report has 23 + 2 * (2 + 4) =
    // 35 lines. A second header or a line for help.chm, README or the folder sub.dll would break
    // this count.
    QCOMPARE(l.size(), 23 + 2 * (2 + names.size()));
    int at = 23;
    for (const QString &product : {QStringLiteral("Tavlin V2"), QStringLiteral("Pimbrel")}) {
        QCOMPARE(l.at(at++), QString());
        QCOMPARE(l.at(at++), heading(product));
        for (int i = 0; i < names.size(); ++i, ++at) {
            const FileLine fl = splitFileLine(l.at(at));
            // splitFileLine gives an empty name for a line of another form. Checking that first
            // makes the failure show the whole line rather than just an empty name.
            QVERIFY2(!fl.name.isEmpty(), qPrintable(l.at(at)));
            QCOMPARE(fl.name, names.at(i));
            QCOMPARE(fl.size, sizes.at(i));
            QCOMPARE(fl.version, versions.at(i));
        }
    }
    QVERIFY(l.at(23 + 2).endsWith(QStringLiteral(" ; "))); // no version
}

void TestAnalyser::programFilesAreChosenByKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("listed");

    // The literal is split because a hex escape takes in as many hex digits as follow, so "\x7fE"
    // would swallow the E. The seven bytes are the four that open an ELF file and three more of
    // its header.
    const QByteArray elf("\x7f"
                         "ELF\x02\x01\x01",
                         7);
    // For these names the extension alone decides, in upper, lower or mixed case: the content is a
    // single "x" and the x bit is not set.
    QTest::newRow("EXE") << "prog.EXE" << QByteArray("x") << false << true;
    QTest::newRow("exe in mixed case") << "Prog.Exe" << QByteArray("x") << false << true;
    QTest::newRow("dll") << "lib.dll" << QByteArray("x") << false << true;
    QTest::newRow("OCX") << "ctl.ocx" << QByteArray("x") << false << true;
    QTest::newRow("OLB") << "types.OLB" << QByteArray("x") << false << true;
    QTest::newRow("CHM") << "help.chm" << QByteArray("x") << false << false;
    QTest::newRow("no extension") << "README" << QByteArray("x") << false << false;
    // A shared library is known by .so at the end of its name or followed by numbers only, as in
    // libfoo.so.6.1. In notes.so.txt the real extension is .txt, so it is left out.
    QTest::newRow("shared library") << "libbar.so" << QByteArray("x") << false << true;
    QTest::newRow("versioned shared library")
        << "libfoo.so.6.1" << QByteArray("x") << false << true;
    QTest::newRow("so inside a name") << "notes.so.txt" << QByteArray("x") << false << false;
    // Without a known extension a file needs both the ELF opening and the x bit. The next two rows
    // take away one of the two each: the same bytes without the bit, then the bit on a script.
    QTest::newRow("ELF program") << "tavlin" << elf << true << true;
    QTest::newRow("ELF without x bit") << "core" << elf << false << false;
    QTest::newRow("script with x bit") << "run.sh" << QByteArray("#!/bin/sh\n") << true << false;
}

void TestAnalyser::programFilesAreChosenByKind()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(bool, listed);

    KrondelFixture f;
    QVERIFY(f.valid());
    // isProgramFile gets a full path to a real file, because for names without a known extension
    // the content and the permissions count as well.
    const QString path = f.makeDir(QStringLiteral("prog")) + QLatin1Char('/') + name;
    QVERIFY(writeFile(path, content, executable));
    QCOMPARE(KrondelInternal::isProgramFile(path), listed);
}

void TestAnalyser::systemFilesNamedBySection()
{
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString prog = f.makeDir(QStringLiteral("prog"));
    const QString log = f.makeDir(QStringLiteral("log"));
    const QString sys = f.makeDir(QStringLiteral("sys"));
    f.makeDir(QStringLiteral("sys/sub"));
    // The program folder stays empty, so the file lines in this report come from the section's
    // entries File1 to File4 alone.
    QVERIFY(writeFile(sys + QStringLiteral("/present.so"), "abcd"));
    QVERIFY(writeFile(sys + QStringLiteral("/later.so.2"), "ab"));
    QVERIFY(writeFile(sys + QStringLiteral("/sub/inner.dat"), "a"));
    KrondelInternal::setSystemFolder(sys);
    const QString product = QStringLiteral("Brenvik");
    f.setFolder(product, QStringLiteral("AppPath"), prog);
    f.setFolder(product, QStringLiteral("LogPath"), log);
    f.setFolder(product, QStringLiteral("File1"), QStringLiteral("present.so"));
    f.setFolder(product, QStringLiteral("File2"), QStringLiteral("missing.so"));
    f.setFolder(product, QStringLiteral("File3"), QStringLiteral("later.so.2"));
    // An entry may name a subfolder. The .dat file is listed although it is no program file: the
    // choice by kind applies to the program folder, not to files that a section names.
    f.setFolder(product, QStringLiteral("File4"), QStringLiteral("sub/inner.dat"));

    QVERIFY(clsKrondel().Analyser(product));
    // Without a system folder the section's files are passed over.
    KrondelInternal::setSystemFolder(f.path(QStringLiteral("no-such-folder")));
    QVERIFY(clsKrondel().Analyser(product));
    QVERIFY(f.messages->shown.isEmpty());

    const QStringList l = reportLines(log + QStringLiteral("/AnalyserFile.log"));
    // 23 header lines, the first entry's blank line and heading, its four files, and the second
    // entry's two lines make 31.
    QCOMPARE(l.size(), 23 + 2 + 4 + 2);
    QCOMPARE(l.at(24), heading(product));
    const FileLine present = splitFileLine(l.at(25));
    QCOMPARE(present.name, QStringLiteral("present.so"));
    QCOMPARE(present.size, QStringLiteral("4"));
    // A missing file is reported in its place and does not end the entry, since File3 follows it.
    // The fields for creation and version stay empty but keep their separators, hence the two
    // blanks in the middle.
    QCOMPARE(l.at(26), QStringLiteral("missing.so ; konnte nicht gefunden werden ;  ; "));
    const FileLine later = splitFileLine(l.at(27));
    QCOMPARE(later.name, QStringLiteral("later.so.2"));
    QCOMPARE(later.version, QStringLiteral("2"));
    // Only the file name is printed, without the subfolder that the section gave.
    QCOMPARE(splitFileLine(l.at(28)).name, QStringLiteral("inner.dat"));
    QCOMPARE(l.at(29), QString());
    QCOMPARE(l.at(30), heading(product));
}

void TestAnalyser::failuresShowA4_data()
{
    QTest::addColumn<QString>("kind");
    // The two rows fail at different stages: the first after part of the entry was gathered, the
    // second when the report itself is to be written.
    QTest::newRow("system file in a missing folder") << QStringLiteral("missing folder");
    QTest::newRow("report file is a folder") << QStringLiteral("report folder");
}

void TestAnalyser::failuresShowA4()
{
    QFETCH(QString, kind);

    KrondelFixture f;
    QVERIFY(f.valid());
    const QString prog = f.makeDir(QStringLiteral("prog"));
    const QString log = f.makeDir(QStringLiteral("log"));
    const QString sys = f.makeDir(QStringLiteral("sys"));
    QVERIFY(writeFile(sys + QStringLiteral("/present.so"), "abcd"));
    QVERIFY(writeFile(sys + QStringLiteral("/later.so"), "ab"));
    KrondelInternal::setSystemFolder(sys);
    const QString product = QStringLiteral("Mirelle");
    f.setFolder(product, QStringLiteral("AppPath"), prog);
    f.setFolder(product, QStringLiteral("LogPath"), log);
    f.setFolder(product, QStringLiteral("File1"), QStringLiteral("present.so"));
    // Here the folder of the file is missing, which counts as a failure, while
    // systemFilesNamedBySection shows that a missing file in an existing folder is just a line in
    // the report. File3 exists, so its absence later proves that the entry stopped at File2.
    f.setFolder(product, QStringLiteral("File2"), QStringLiteral("nodir/x.so"));
    f.setFolder(product, QStringLiteral("File3"), QStringLiteral("later.so"));
    // A folder that bears the report's name cannot be opened for writing, whatever rights the user
    // has, so this row fails for root as well.
    if (kind == QStringLiteral("report folder"))
        f.makeDir(QStringLiteral("log/AnalyserFile.log"));

    QVERIFY(!clsKrondel().Analyser(product));
    checkA4(*f.messages);
    if (kind == QStringLiteral("missing folder")) {
        // What was gathered before the failure stays; the entry ends there.
        const QStringList l = reportLines(log + QStringLiteral("/AnalyserFile.log"));
        // The header, the blank line, the heading and present.so are there; later.so is not. The
        // gathered part is thus written although Analyser returns false.
        QCOMPARE(l.size(), 23 + 3);
        QCOMPARE(l.at(24), heading(product));
        QCOMPARE(splitFileLine(l.at(25)).name, QStringLiteral("present.so"));
    } else {
        QVERIFY(QFileInfo(log + QStringLiteral("/AnalyserFile.log")).isDir());
    }
}

void TestAnalyser::refusedCallsShowTheirMessages_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("appPath");
    QTest::addColumn<bool>("logPath");
    QTest::addColumn<QStringList>("expected");

    // The address is taken from the code under test, so the expected texts follow it when it
    // changes and only the wording around it is fixed here.
    const QString mail = Krondel::supportAddress();
    const QString check =
        QStringLiteral("Bitte prüfen Sie ob die Anwendung fehlerfrei installiert wurde und "
                       "verständigen Sie bei weiteren Problemen Quorbel (") +
        mail + QStringLiteral(").");
    const QString checkEn =
        QStringLiteral("Please check whether the application has been installed correctly and "
                       "please inform Quorbel (") +
        mail + QStringLiteral(") if you encounter further problems.");
    const QString a1 = messageText(
        {QStringLiteral("Es wurde kein Produktname übergeben!"),
         QStringLiteral("Bitte verständigen Sie Quorbel (") + mail + QStringLiteral(")."),
         QString(), QStringLiteral("Product name has not been specified!"),
         QStringLiteral("Please inform Quorbel (") + mail + QStringLiteral(").")});
    const QString missing =
        messageText({QStringLiteral("Kein Eintag in Windows-Registry gefunden!"), check, QString(),
                     QStringLiteral("No entry found in Windows-Registry!"), checkEn});
    const QString a2 = messageText(
        {QStringLiteral("Es trat ein Fehler beim Bestimmen des Anwendungs-Pfades auf!"), check,
         QString(), QStringLiteral("Error specifying application path!"), checkEn});
    const QString a3 =
        messageText({QStringLiteral("Es trat ein Fehler beim Bestimmen des Logging-Pfades auf!"),
                     check, QString(), QStringLiteral("Error specifying logging path!"), checkEn});

    // A refused call shows its messages in order. Without a product name there is one; with a
    // missing folder entry there are two, first the one about the registry and then the one that
    // says which path is affected.
    QTest::newRow("no product") << QString() << true << true << QStringList{a1};
    QTest::newRow("AppPath missing")
        << QStringLiteral("Halvane") << false << true << QStringList{missing, a2};
    QTest::newRow("LogPath missing")
        << QStringLiteral("Halvane") << true << false << QStringList{missing, a3};
}

void TestAnalyser::refusedCallsShowTheirMessages()
{
    QFETCH(QString, product);
    QFETCH(bool, appPath);
    QFETCH(bool, logPath);
    QFETCH(QStringList, expected);

    KrondelFixture f;
    QVERIFY(f.valid());
    const QString log = f.makeDir(QStringLiteral("log"));
    // For the row without a product the folders are stored under another name, so the empty name
    // is the only thing that can make the call fail.
    const QString section = product.isEmpty() ? QStringLiteral("Tavlin V2") : product;
    if (appPath)
        f.setFolder(section, QStringLiteral("AppPath"), f.makeDir(QStringLiteral("prog")));
    if (logPath)
        f.setFolder(section, QStringLiteral("LogPath"), log);

    QVERIFY(!clsKrondel().Analyser(product));
    QStringList texts;
    for (const auto &m : f.messages->shown) {
        texts << m.text;
        QCOMPARE(m.title, QStringLiteral("Quorbel - Krondel"));
        QCOMPARE(m.icon, MessageService::Icon::Critical);
    }
    QCOMPARE(texts, expected);
    // A refused call must leave nothing behind: no report in the log folder, and neither a report
    // nor an error log in the temporary folder.
    QVERIFY(QDir(log).isEmpty());
    QVERIFY(QDir(f.tempFolder()).isEmpty());
}

void TestAnalyser::missingFoldersUseTemp()
{
    KrondelFixture f;
    QVERIFY(f.valid());
    KrondelInternal::setSystemFolder(f.makeDir(QStringLiteral("sys")));
    QVERIFY(writeFile(f.tempFolder() + QStringLiteral("/tool.dll"), "xyz"));
    // The entries exist but name folders that do not. That is no refusal, unlike a missing entry:
    // both paths fall back to the temporary folder, so tool.dll is found there and the report is
    // written beside it.
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("AppPath"),
                f.path(QStringLiteral("gone/prog")));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                f.path(QStringLiteral("gone/log")));

    QVERIFY(clsKrondel().Analyser(QStringLiteral("Tavlin V2")));
    QVERIFY(f.messages->shown.isEmpty());
    const QStringList l = reportLines(f.tempFolder() + QStringLiteral("/AnalyserFile.log"));
    QCOMPARE(l.size(), 23 + 3);
    QCOMPARE(splitFileLine(l.at(25)).name, QStringLiteral("tool.dll"));
}

void TestAnalyser::headerFailureGoesToErrorLog()
{
    // The test relies on a folder that exists and yet refuses new files even to root, which taking
    // away write rights would not achieve. Systems without /proc skip it.
    if (!QFileInfo(QStringLiteral("/proc")).isDir())
        QSKIP("needs a folder that takes no new files");
    KrondelFixture f;
    QVERIFY(f.valid());
    // Nobody, root included, creates files in /proc.
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("AppPath"),
                f.makeDir(QStringLiteral("prog")));
    f.setFolder(QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"), QStringLiteral("/proc"));

    // Unlike the failures in failuresShowA4, this one shows no message, so the result false and
    // the error log are its only traces.
    QVERIFY(!clsKrondel().Analyser(QStringLiteral("Tavlin V2")));
    QVERIFY(f.messages->shown.isEmpty());
    // The error log takes the failure; its own folder fails the same way, so
    // the entry lands in the temporary folder.
    const QByteArray logText =
        KrondelFixture::read(f.tempFolder() + QStringLiteral("/LogFile.xml"));
    QVERIFY2(logText.contains(" (Modul clsKrondel - Function Analyser)</ErrDescr>"),
             logText.constData());
    QVERIFY(logText.contains("<Product>Tavlin V2</Product>"));
    QVERIFY(!QFileInfo::exists(f.tempFolder() + QStringLiteral("/AnalyserFile.log")));
}

void TestAnalyser::megabyteText_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    const QLocale c = QLocale::c();
    const QLocale de(QLocale::German, QLocale::Germany);
    // The amount is divided by 1048576 and given two decimals without group separators: 1610612736
    // / 1048576 = 1536.00. Below one the leading zero is left out, so 524288 becomes ".50" and
    // zero ".00". 1048575 is a byte short of a megabyte and rounds up to 1.00.
    QTest::newRow("1 GiB") << 1073741824.0 << c << QStringLiteral("1024.00 MB");
    QTest::newRow("1.5 GiB") << 1610612736.0 << c << QStringLiteral("1536.00 MB");
    QTest::newRow("German separator") << 1610612736.0 << de << QStringLiteral("1536,00 MB");
    QTest::newRow("nothing") << 0.0 << c << QStringLiteral(".00 MB");
    QTest::newRow("nothing, German") << 0.0 << de << QStringLiteral(",00 MB");
    QTest::newRow("half a megabyte") << 524288.0 << c << QStringLiteral(".50 MB");
    QTest::newRow("rounded") << 1048575.0 << c << QStringLiteral("1.00 MB");
    QTest::newRow("beyond 32 bits") << 5497558138880.0 << c << QStringLiteral("5242880.00 MB");
}

void TestAnalyser::megabyteText()
{
    QFETCH(double, bytes);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(KrondelInternal::megabyteText(bytes, locale), expected);
}

void TestAnalyser::localeItems_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("expected"); // items 2, 14, 15, 22, 23, 29, 31, 30, 4099

    // The texts stand in the order of the item list in localeItems, with 31 before 30; a change to
    // one list needs the same change in the other. Items 22 and 23, the currency separators, equal
    // 14 and 15 in both locales.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << QStringList{QStringLiteral("Deutsch (Deutschland)"),
                                           QStringLiteral(","),
                                           QStringLiteral("."),
                                           QStringLiteral(","),
                                           QStringLiteral("."),
                                           QStringLiteral("."),
                                           QStringLiteral("dd.MM.yy"),
                                           QStringLiteral(":"),
                                           QStringLiteral("HH:mm:ss")};
    QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                << QStringList{QStringLiteral("American English (United States)"),
                                               QStringLiteral("."),
                                               QStringLiteral(","),
                                               QStringLiteral("."),
                                               QStringLiteral(","),
                                               QStringLiteral("/"),
                                               QStringLiteral("M/d/yy"),
                                               QStringLiteral(":"),
                                               QStringLiteral("h:mm:ss AP")};
}

void TestAnalyser::localeItems()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, expected);

    QStringList actual;
    for (int item : {2, 14, 15, 22, 23, 29, 31, 30, 4099})
        actual << KrondelInternal::GetLocaleValue(item, locale);
    QCOMPARE(actual, expected);
    QCOMPARE(KrondelInternal::GetLocaleValue(3, locale), QString()); // not an item of the report
}

void TestAnalyser::osText_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("kernelType");
    QTest::addColumn<QString>("kernelVersion");
    QTest::addColumn<QString>("expected");

    // The kernel's name is given in lower case and printed with a capital. An empty product name
    // or the word "unknown" is replaced by the German text, and without a kernel the brackets are
    // left out altogether.
    QTest::newRow("distribution and kernel")
        << QStringLiteral("Debian GNU/Linux 12 (bookworm)") << QStringLiteral("linux")
        << QStringLiteral("6.1.0-18-amd64")
        << QStringLiteral("Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64)");
    QTest::newRow("no product name")
        << QString() << QStringLiteral("linux") << QStringLiteral("6.1")
        << QStringLiteral("Unbekanntes Betriebssystem (Linux 6.1)");
    QTest::newRow("nothing known") << QStringLiteral("unknown") << QString() << QString()
                                   << QStringLiteral("Unbekanntes Betriebssystem");
}

void TestAnalyser::osText()
{
    QFETCH(QString, product);
    QFETCH(QString, kernelType);
    QFETCH(QString, kernelVersion);
    QFETCH(QString, expected);
    QCOMPARE(KrondelInternal::osText(product, kernelType, kernelVersion), expected);
}

void TestAnalyser::procFiles()
{
    // Both start at 1 so that the zeros expected for empty input prove that the function writes
    // its results rather than leaving them alone.
    quint64 total = 1;
    quint64 available = 1;
    KrondelInternal::memoryFromMeminfo("MemTotal:       16303428 kB\n"
                                       "MemFree:          412340 kB\n"
                                       "MemAvailable:    9876544 kB\n"
                                       "Buffers:          100000 kB\n",
                                       total, available);
    // The file counts in units of 1024 bytes. The cast comes before the multiplication because
    // 16303428 * 1024 = 16694710272 does not fit in 32 bits. MemAvailable is taken even though
    // MemFree stands before it.
    QCOMPARE(total, quint64(16303428) * 1024);
    QCOMPARE(available, quint64(9876544) * 1024);
    // Kernels before 3.14 give no MemAvailable.
    KrondelInternal::memoryFromMeminfo("MemTotal: 2048 kB\nMemFree: 1024 kB\n", total, available);
    QCOMPARE(total, quint64(2048) * 1024);
    QCOMPARE(available, quint64(1024) * 1024);
    KrondelInternal::memoryFromMeminfo(QByteArray(), total, available);
    QCOMPARE(total, quint64(0));
    QCOMPARE(available, quint64(0));

    // The first model name wins, so the second processor's "other" is ignored. Text without such a
    // line, as in the next check, gives an empty string.
    QCOMPARE(KrondelInternal::processorFromCpuinfo("processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                                   "model name\t: Intel(R) Core(TM) i7 CPU @ "
                                                   "2.80GHz\nprocessor\t: 1\nmodel name\t: "
                                                   "other\n"),
             QStringLiteral("Intel(R) Core(TM) i7 CPU @ 2.80GHz"));
    QCOMPARE(KrondelInternal::processorFromCpuinfo("processor\t: 0\nBogoMIPS\t: 48.00\n"),
             QString());

    // The machine's own figures take the same form.
    static const QRegularExpression memory(
        QStringLiteral("^\\d*\\D\\d\\d MB\r\nDavon noch frei : \\d*\\D\\d\\d MB$"));
    QVERIFY2(memory.match(KrondelInternal::GetPhysicalMemory()).hasMatch(),
             qPrintable(KrondelInternal::GetPhysicalMemory()));
}

void TestAnalyser::systemDir()
{
    KrondelFixture f;
    QVERIFY(f.valid());
    const QString sys = f.makeDir(QStringLiteral("sys"));
    KrondelInternal::setSystemFolder(sys);
    QCOMPARE(KrondelInternal::GetSystemDir(false), sys);
    // The flag asks for a slash at the end, so a file name can be appended directly.
    QCOMPARE(KrondelInternal::GetSystemDir(true), sys + QLatin1Char('/'));
    KrondelInternal::setSystemFolder(f.path(QStringLiteral("missing")));
    // A missing folder gives an empty text even when the slash is asked for. A lone "/" would turn
    // a file name into a path at the root.
    QCOMPARE(KrondelInternal::GetSystemDir(true), QString());
}

void TestAnalyser::creationText_data()
{
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    const QLocale de(QLocale::German, QLocale::Germany);
    const QDate date(2027, 3, 5);
    // Date and time follow the locale's short forms. A time of exactly 00:00:00 is left out, while
    // one second later it is printed in full, so midnight cannot be told from a date without a
    // time.
    QTest::newRow("morning") << QDateTime(date, QTime(9, 4, 7)) << de
                             << QStringLiteral("05.03.27 09:04:07");
    QTest::newRow("midnight leaves the time out")
        << QDateTime(date, QTime(0, 0)) << de << QStringLiteral("05.03.27");
    QTest::newRow("a second after midnight")
        << QDateTime(date, QTime(0, 0, 1)) << de << QStringLiteral("05.03.27 00:00:01");
    QTest::newRow("US evening") << QDateTime(date, QTime(21, 4, 7))
                                << QLocale(QLocale::English, QLocale::UnitedStates)
                                << QStringLiteral("3/5/27 9:04:07 PM");
}

void TestAnalyser::creationText()
{
    QFETCH(QDateTime, created);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(KrondelInternal::creationText(created, locale), expected);
}

// Runs the slots with a QCoreApplication and no display. That is enough because messages are
// recorded, not shown; a test that opens a widget here would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TestAnalyser)
#include "tst_errlog_analyser.moc"
