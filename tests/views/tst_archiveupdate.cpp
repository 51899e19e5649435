// Archive update packages taken into the archive file, the automatic
// filters made from the archive, and UpdateDVDArchivDB with a fake update
// window.

#include "archiveupdatefixture.h"
#include "support/peakmemory.h"

#include "common/treenodes.h"
#include "views/archivefilterstate.h"
#include "views/dvdarchive/archivefilters.h"

#include <QCryptographicHash>
#include <QtTest>

using ArchiveUpdateFile::Options;

namespace {

// Reads the whole file and returns its SHA-256. A file that cannot be opened gives an empty array,
// and two such results would compare equal; failureLeavesTheArchiveAsItWas therefore checks first
// that its hash is not empty.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs importPackage on the fixture's archive connection, which has to be open by then. False
// means the package failed, with the reason in err; refused lines are no failure and are told
// through report.
bool import(const QString &folder, const QString &version, bool german, bool hd,
            ArchiveUpdateImport::Report &report, ErrPair &err)
{
    Options o;
    o.german = german;
    o.hd = hd;
    return ArchiveUpdateImport::importPackage(ArchiveUpdateFixture::archive(), folder, version, o,
                                              report, err);
}

// The automatic nodes of a folder: "name => criteria".
QStringList nodes(const QString &folder)
{
    // The dot before the wildcard keeps the folder's own node out: for DVDArchiv.Auto.FSK the
    // pattern is 'DVDArchiv.Auto.FSK.%'. Sorting by name makes the expected lists independent of
    // the order of writing.
    return CommonFixture::rows(g_conMainDB,
                               QStringLiteral("SELECT NodeName || ' => ' || NodeFilter FROM "
                                              "tblTreeMedien WHERE NodeName LIKE '%1.%' ORDER BY "
                                              "NodeName")
                                   .arg(folder));
}

int nodeCount(const QString &folder)
{
    return int(nodes(folder).size());
}

// IDs of the archive discs a node's criteria select, as the tree would
// apply them.
QStringList selected(const QString &criteria)
{
    // A condition that cannot be built, prepared or run comes back as a single INVALID or ERROR
    // text instead of IDs. A failing QCOMPARE then prints the reason, and an error cannot pass for
    // an empty selection.
    const SqlCondition c = FixFilterSQL4DQE(criteria);
    if (!c.isValid())
        return {QStringLiteral("INVALID ") + c.errorText};
    QSqlQuery q(QSqlDatabase::database(ArchiveUpdateFixture::archive()));
    if (!q.prepare(QStringLiteral("SELECT ID FROM tblDVDArchivMain WHERE (") + c.sql +
                   QStringLiteral(") ORDER BY ID")))
        return {QStringLiteral("ERROR ") + q.lastError().text()};
    // The condition carries its values apart from its SQL, so they are bound after prepare() and
    // before exec().
    c.bindTo(q);
    if (!q.exec())
        return {QStringLiteral("ERROR ") + q.lastError().text()};
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for its namesake. The tests that need an archive make a fixture of their own, so none
// builds on what an earlier one left.
class TestArchiveUpdate : public QObject
{
    Q_OBJECT

private slots:
    void importTakesGoodLinesAndReportsTheRest();
    void junkFileKeepsABoundedReport();
    void validLinesAreNotHeldTogether();
    void failureLeavesTheArchiveAsItWas();
    void samePackageTwiceGivesTheSameRows();
    void missingUpdateFile();
    void versionRowsByID();
    void topActors_data();
    void topActors();
    void filtersOnASeededArchive();
    void failedFilterRunKeepsTheOldNodes();
    void updateDVDArchivDB_data();
    void updateDVDArchivDB();
    void failedPackageStopsItsList();
    void longListOfRefusedLinesKeepsItsEnding();
    void filtersOwedByAnUpdateAreMadeByTheNext();
    void failedOpeningWithTheModuleOff_data();
    void failedOpeningWithTheModuleOff();
};

void TestArchiveUpdate::importTakesGoodLinesAndReportsTheRest()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    const QString file = f.makeArchive(Schema::Language::German);
    QVERIFY(f.openArchive(file));
    // Read before the import, because the package overwrites disc 3 and these two cells have to
    // survive it.
    const QString oldPlot =
        f.archiveCell(QStringLiteral("SELECT Inhalt FROM tblDVDArchivMain WHERE ID = 3"));
    const QString oldFormats =
        f.archiveCell(QStringLiteral("SELECT Bildformate FROM tblDVDArchivMain WHERE ID = 3"));

    UpdatePackage p;
    p.version = QStringLiteral("20080401");
    p.lines = {packageLine(0, "Titel").replace(QLatin1String("0|"), QLatin1String("ID|")),
               packageLine(42, "Neuer Film", 23, {{19, "ABC"}}),
               packageLine(0, "Null"),
               packageLine(1000000, "Eigener"),
               packageLine(43, "Indiziert", 23, {{16, "vielleicht"}}),
               packageLine(44, "Box", 23, {{18, "300"}}),
               packageLine(45, "Kurz", 22),
               packageLine(46, "HD-Zeile", 24),
               QString(),
               packageLine(3, "Matrix Reloaded", 23,
                           {{12, "Matrix Reloaded: 16:9, Bonus: 4:3"}, {22, ""}})};
    // Byte 0x80 is the euro sign in Windows-1252 and has to arrive as one below. The plot for disc
    // 3 is empty, which must not wipe the stored one.
    p.plots = {{"42", "Ein neuer Plot \x80"}, {"3", ""}};
    // A cover is taken when its name is a disc number with an extension and the disc exists. That
    // holds for 42.jpg; 4711.jpg has no disc, and the other three lack a number or the extension,
    // so report.covers is 1.
    p.covers = {
        {"42.jpg", "JPEG42"}, {"4711.jpg", "NOROW"}, {".jpg", "X"}, {"abc.jpg", "X"}, {"42", "X"}};
    QVERIFY(p.writeTo(f.script.folder));

    ArchiveUpdateImport::Report report;
    ErrPair err;
    QVERIFY2(import(f.script.folder, p.version, true, false, report, err),
             qPrintable(err.strErrDescr));
    QCOMPARE(report.discs, 2);
    QCOMPARE(report.covers, 1);
    QStringList lines;
    for (const auto &r : report.refusals)
        lines << QString::number(r.line);
    QCOMPARE(lines, (QStringList{"1", "3", "4", "5", "6", "7"}));
    const QString log = report.logText(p.version);
    QVERIFY(log.contains(QLatin1String("20080401")));
    // Besides refused lines the log tells of losses in accepted ones: disc 42 brings region code
    // ABC, of which just A is stored, and covers that were not taken are listed by file name.
    for (const char *told : {"Regionalcode", "4711.jpg", "abc.jpg", ".jpg", ": 42"})
        QVERIFY2(log.contains(QLatin1String(told)), told);

    QCOMPARE(f.archiveCell(QStringLiteral("SELECT Titel, Regionalcode, Medium, Inhalt, Cover "
                                          "FROM tblDVDArchivMain WHERE ID = 42")),
             QStringLiteral("Neuer Film|A|DVD|Ein neuer Plot €|JPEG42"));
    // An overwritten row keeps the plot and formats the package does not
    // bring, and becomes a multi-film box.
    QCOMPARE(
        f.archiveCell(QStringLiteral("SELECT Titel, MultiBox FROM tblDVDArchivMain WHERE ID = 3")),
        QStringLiteral("Matrix Reloaded|-1"));
    QCOMPARE(f.archiveCell(QStringLiteral("SELECT Inhalt FROM tblDVDArchivMain WHERE ID = 3")),
             oldPlot);
    QCOMPARE(f.archiveCell(QStringLiteral("SELECT Bildformate FROM tblDVDArchivMain WHERE ID = 3")),
             oldFormats);
    // Five discs from makeArchive plus the new disc 42; disc 3 was replaced and adds none.
    QCOMPARE(f.archiveCell(QStringLiteral("SELECT COUNT(*) FROM tblDVDArchivMain")),
             QStringLiteral("6"));
    // ORDER BY ID puts the row with ID 1 first, and that one takes the package's version. The row
    // with ID 2 belongs to the HD stream and stays as it was, since the import ran with hd false.
    QCOMPARE(
        f.archiveCell(QStringLiteral("SELECT LastUpdateVersion FROM tblUpdateVersion ORDER BY ID")),
        QStringLiteral("20080401"));
    QCOMPARE(f.archiveCell(
                 QStringLiteral("SELECT LastUpdateVersion FROM tblUpdateVersion WHERE ID = 2")),
             QStringLiteral("20061120"));
    // The package's files are gone after the commit.
    const QDir folder(f.script.folder);
    QVERIFY(!folder.exists(QStringLiteral("tavlin.csv")));
    QVERIFY(!folder.exists(QStringLiteral("dvdcover")));
    QVERIFY(!folder.exists(QStringLiteral("dvdinhalt")));
}

// A database failure in the middle of a package rolls it back whole: the
// file is byte for byte what it was, and the package's files stay for the
// next attempt, which then goes through.
// 64 MB of lines that are no disc: the report keeps the first refusals
// with their line numbers and counts the rest, so neither it nor the log
// text grows with the file.
void TestArchiveUpdate::junkFileKeepsABoundedReport()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.openArchive(f.makeArchive(Schema::Language::German)));
    QVERIFY(QDir().mkpath(f.script.folder));
    QFile csv(QDir(f.script.folder).filePath(ArchiveUpdateImport::updateFileName(false)));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    constexpr int Lines = 2 * 1024 * 1024;
    // Written in blocks of 1 MiB, or 32,768 lines, so that the test does not hold the 64 MiB
    // itself; the test for i == Lines writes out any remainder.
    QByteArray block;
    for (int i = 1; i <= Lines; ++i) {
        // For i = 7 this is thirty x, the 7 and the line feed. There is no | in it, so no line can
        // be split into a disc's fields.
        block += QByteArray::number(i).rightJustified(31, 'x') + '\n'; // 32 bytes a line
        if (block.size() >= 1024 * 1024 || i == Lines) {
            QCOMPARE(csv.write(block), block.size());
            block.clear();
        }
    }
    csv.close();
    QCOMPARE(QFileInfo(csv.fileName()).size(), qint64(64) * 1024 * 1024);

    // Started after the file is written and read after logText(), so that the import and the log
    // text are measured and the building of the file is not.
    const PeakMemory::Growth growth;
    QVERIFY(growth.isValid());
    ArchiveUpdateImport::Report report;
    ErrPair err;
    QVERIFY2(import(f.script.folder, QStringLiteral("20080401"), true, false, report, err),
             qPrintable(err.strErrDescr));
    const QString log = report.logText(QStringLiteral("20080401"));
    QVERIFY2(growth.mib() < 200, qPrintable(QString::number(growth.mib()) + " MiB"));

    QCOMPARE(report.discs, 0);
    QCOMPARE(report.skippedLines(), Lines);
    QCOMPARE(report.refusals.size(), ArchiveUpdateFile::MaxKeptFindings);
    QCOMPARE(report.refusals.first().line, 1);
    QCOMPARE(report.refusals.last().line, ArchiveUpdateFile::MaxKeptFindings);
    QVERIFY(log.contains(QStringLiteral(": nicht übernommene Zeilen: %1").arg(Lines)));
    // The log lists 1000 refusals and sums up the others: 2,097,152 - 1000 = 2,096,152. The limit
    // below allows about 100 characters for each listed line.
    QVERIFY(log.contains(QStringLiteral("und %1 weitere").arg(Lines - 1000)));
    QVERIFY2(log.size() < 100 * 1000, qPrintable(QString::number(log.size())));
}

// The discs of an update file go into the archive while the file is read:
// ten times the valid lines cost no more memory (every disc was held until
// the file's end). Long extras make each disc weigh.
void TestArchiveUpdate::validLinesAreNotHeldTogether()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.openArchive(f.makeArchive(Schema::Language::German)));
    QVERIFY(QDir().mkpath(f.script.folder));
    // Index 0 is the run with 1000 lines, index 1 the one with 10,000; they are compared after the
    // loop.
    qint64 growthMiB[2] = {};
    const int sizes[2] = {1000, 10000};
    const QString extras(1500, QLatin1Char('e'));
    for (int run = 0; run < 2; ++run) {
        const int lines = sizes[run];
        {
            // The inner scope closes the file before the import reads it, otherwise the end could
            // still sit in QFile's buffer. The second round creates the file again, as a
            // successful import removes it.
            QFile csv(QDir(f.script.folder).filePath(ArchiveUpdateImport::updateFileName(false)));
            QVERIFY(csv.open(QIODevice::WriteOnly));
            QString block;
            for (int i = 1; i <= lines; ++i) {
                block += packageLine(i, QStringLiteral("Film %1").arg(i), 23, {{15, extras}}) +
                         QLatin1Char('\n');
                if (block.size() >= 1024 * 1024 || i == lines) {
                    const QByteArray bytes = block.toLatin1();
                    QCOMPARE(csv.write(bytes), bytes.size());
                    block.clear();
                }
            }
        }
        // Made when the file is complete and the block is empty, so the lines built by the test do
        // not count as growth of the import.
        const PeakMemory::Growth growth;
        QVERIFY(growth.isValid());
        ArchiveUpdateImport::Report report;
        ErrPair err;
        QVERIFY2(import(f.script.folder, QStringLiteral("20080401"), true, false, report, err),
                 qPrintable(err.strErrDescr));
        growthMiB[run] = growth.mib();
        // The second round brings discs 1 to 1000 again. Overwritten discs count like new ones, so
        // the number equals the lines of the file.
        QCOMPARE(report.discs, lines);
        QCOMPARE(report.skippedLines(), 0);
        // The disc of the last line shows that the file was taken in to its end.
        QCOMPARE(f.archiveCell(QStringLiteral("SELECT Titel FROM tblDVDArchivMain WHERE ID = %1")
                                   .arg(lines)),
                 QStringLiteral("Film %1").arg(lines));
    }
    // Held together as QString, the extras of the 9,000 additional discs alone would need 9,000 *
    // 1500 * 2 bytes, about 26 MiB, and break the margin of 16 MiB. The margin allows for growth
    // that does not depend on the number of lines.
    QVERIFY2(growthMiB[1] < growthMiB[0] + 16,
             qPrintable(QStringLiteral("%1 MiB for %2 lines, %3 MiB for %4")
                            .arg(growthMiB[0])
                            .arg(sizes[0])
                            .arg(growthMiB[1])
                            .arg(sizes[1])));
}

void TestArchiveUpdate::failureLeavesTheArchiveAsItWas()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    const QString file = f.makeArchive(Schema::Language::German);
    QVERIFY(f.openArchive(file));
    // Makes the database fail midway: the package brings discs 10 to 109 in order, so 50 of them
    // are in before disc 60 is refused.
    QVERIFY(CommonFixture::exec(f.archive(),
                                {"CREATE TRIGGER failAt60 BEFORE INSERT ON tblDVDArchivMain "
                                 "WHEN NEW.ID = 60 BEGIN SELECT RAISE(ABORT, 'disk full'); END"}));
    // The hash is taken with the connection closed, here and after the failed import, so that
    // nothing SQLite still has open for the file can blur the comparison.
    DbFiles::closeConnection(f.archive());
    const QByteArray before = fileHash(file);
    QVERIFY(!before.isEmpty());

    UpdatePackage p;
    p.version = QStringLiteral("20080401");
    for (int id = 10; id < 110; ++id)
        p.lines << packageLine(id, QStringLiteral("Film %1").arg(id));
    // Disc 2 is already in the archive. Its cover file has to be there still after the failure,
    // and its content in the row after the second attempt.
    p.covers = {{"2.jpg", "NEWCOVER"}};
    QVERIFY(p.writeTo(f.script.folder));

    QVERIFY(f.openArchive(file));
    ArchiveUpdateImport::Report report;
    ErrPair err;
    QVERIFY(!import(f.script.folder, p.version, true, false, report, err));
    // The error text carries the engine's own message as well as the name of the routine that
    // failed.
    QVERIFY(err.strErrDescr.contains(QLatin1String("disk full")));
    QVERIFY(err.strErrDescr.contains(QLatin1String("objDVDArchivUpdate_InstallUpdate")));
    DbFiles::closeConnection(f.archive());
    QCOMPARE(fileHash(file), before);
    QVERIFY(QFile::exists(QDir(f.script.folder).filePath(QStringLiteral("tavlin.csv"))));
    QVERIFY(QFile::exists(QDir(f.script.folder).filePath(QStringLiteral("dvdcover/2.jpg"))));

    QVERIFY(f.openArchive(file));
    // The package is not written again: the second attempt works on the files the failed one left
    // behind.
    QVERIFY(CommonFixture::exec(f.archive(), {"DROP TRIGGER failAt60"}));
    QVERIFY2(import(f.script.folder, p.version, true, false, report, err),
             qPrintable(err.strErrDescr));
    // What the failed attempt had read is not added, although the same report is passed in again.
    // With the five discs of makeArchive the table then holds 105.
    QCOMPARE(report.discs, 100);
    QCOMPARE(f.archiveCell(QStringLiteral("SELECT COUNT(*) FROM tblDVDArchivMain")),
             QStringLiteral("105"));
    QCOMPARE(f.archiveCell(QStringLiteral("SELECT Cover FROM tblDVDArchivMain WHERE ID = 2")),
             QStringLiteral("NEWCOVER"));
}

void TestArchiveUpdate::samePackageTwiceGivesTheSameRows()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.openArchive(f.makeArchive(Schema::Language::English)));
    g_strDBLanguage = QStringLiteral("EN");
    UpdatePackage p;
    p.version = QStringLiteral("20080401");
    // Field 23 of these lines of 24 columns decides the medium: 4 is stored as Blu-ray Disc, 3 as
    // HD DVD.
    p.lines = {packageLine(2, "Over", 24, {{23, "4"}}), packageLine(77, "New", 24, {{23, "3"}})};
    // The three bytes before the text are a UTF-8 byte order mark, which must not end up in the
    // stored plot.
    p.plots = {{"77", "\xEF\xBB\xBFPlot"}};
    p.covers = {{"77.png", "C77"}};
    const QString all = QStringLiteral("SELECT * FROM tblDVDArchivMain ORDER BY ID");
    ArchiveUpdateImport::Report report;
    ErrPair err;
    QVERIFY(p.writeTo(f.script.folder));
    QVERIFY(import(f.script.folder, p.version, false, false, report, err));
    const QStringList once = CommonFixture::rows(f.archive(), all);
    // The first import removed the package's files, so they are written anew for the second.
    QVERIFY(p.writeTo(f.script.folder));
    QVERIFY(import(f.script.folder, p.version, false, false, report, err));
    // Compares whole rows, so a disc added twice or a column that changes on the second import
    // would show, whichever it is.
    QCOMPARE(CommonFixture::rows(f.archive(), all), once);
    QCOMPARE(
        f.archiveCell(QStringLiteral("SELECT Medium, Inhalt FROM tblDVDArchivMain WHERE ID = 77")),
        QStringLiteral("HD DVD|Plot"));
    QCOMPARE(f.archiveCell(QStringLiteral("SELECT Medium FROM tblDVDArchivMain WHERE ID = 2")),
             QStringLiteral("Blu-ray Disc"));
}

void TestArchiveUpdate::missingUpdateFile()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.openArchive(f.makeArchive(Schema::Language::German)));
    UpdatePackage p;
    p.covers = {{"1.jpg", "NEW"}};
    QVERIFY(p.writeTo(f.script.folder));
    // writeTo() makes the update file too; removing it leaves a package that consists of a cover
    // alone.
    QVERIFY(QFile::remove(QDir(f.script.folder).filePath(QStringLiteral("tavlin.csv"))));
    ArchiveUpdateImport::Report report;
    ErrPair err;
    QVERIFY(!import(f.script.folder, QStringLiteral("20080401"), true, false, report, err));
    // Without the update file the rest of the package must not be taken either: disc 1 keeps its
    // cover, the version stays, and the cover file remains for another attempt.
    QVERIFY(err.lngErrNo != 0);
    QVERIFY(f.archiveCell(QStringLiteral("SELECT Cover FROM tblDVDArchivMain WHERE ID = 1")) !=
            QLatin1String("NEW"));
    QCOMPARE(f.archiveCell(
                 QStringLiteral("SELECT LastUpdateVersion FROM tblUpdateVersion WHERE ID = 1")),
             QStringLiteral("20080301"));
    QVERIFY(QFile::exists(QDir(f.script.folder).filePath(QStringLiteral("dvdcover/1.jpg"))));
}

// The streams' versions live in the rows with ID 1 and 2, whatever order
// the rows are stored in.
void TestArchiveUpdate::versionRowsByID()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.openArchive(f.makeArchive(Schema::Language::German)));
    // The row with ID 2 is inserted first, so code that went by the order of the rows would swap
    // the two versions.
    QVERIFY(CommonFixture::exec(f.archive(),
                                {"DELETE FROM tblUpdateVersion",
                                 "INSERT INTO tblUpdateVersion (ID, LastUpdateVersion) VALUES "
                                 "(2, '20070101'), (1, '20080101')"}));
    QString normal, hd;
    ErrPair err;
    QVERIFY(ArchiveUpdateImport::readVersions(f.archive(), true, normal, hd, err));
    QCOMPARE(normal + QLatin1Char('|') + hd, QStringLiteral("20080101|20070101"));
    // hd still holds 20070101 from the call before. With the flag false it has to come back empty,
    // not merely unchanged.
    QVERIFY(ArchiveUpdateImport::readVersions(f.archive(), false, normal, hd, err));
    QCOMPARE(normal + QLatin1Char('|') + hd, QStringLiteral("20080101|"));

    UpdatePackage p;
    p.version = QStringLiteral("20080202");
    // An HD package moves the row with ID 2 alone: the HD version goes from 20070101 to 20080202
    // while the normal one stays 20080101.
    p.hd = true;
    p.lines = {packageLine(50, "HD", 24)};
    QVERIFY(p.writeTo(f.script.folder));
    ArchiveUpdateImport::Report report;
    QVERIFY(import(f.script.folder, p.version, true, true, report, err));
    QVERIFY(ArchiveUpdateImport::readVersions(f.archive(), true, normal, hd, err));
    QCOMPARE(normal + QLatin1Char('|') + hd, QStringLiteral("20080101|20080202"));
}

void TestArchiveUpdate::topActors_data()
{
    QTest::addColumn<int>("distinct");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("expected");
    // The expected number is the smaller of the first two. The row with limit 0 makes sure that 0
    // means no actors and not no limit.
    QTest::newRow("600 actors, limit 500") << 600 << 500 << 500;
    QTest::newRow("300 actors, limit 500") << 300 << 500 << 300;
    QTest::newRow("limit 0") << 10 << 0 << 0;
}

// The limit gives at most that many actors, and they are the ones with
// the most discs.
void TestArchiveUpdate::topActors()
{
    QFETCH(int, distinct);
    QFETCH(int, limit);
    QFETCH(int, expected);
    QStringList lists;
    for (int i = 0; i < distinct; ++i) {
        const QString name = QStringLiteral("Actor %1").arg(i, 4, 10, QLatin1Char('0'));
        lists << name + QStringLiteral(", Al"); // "Al" is too short to count
        // Every sixth actor, from i = 5 on, gets a second list with the name in capitals: 600
        // actors give 100 with two discs, 300 give 50. X is too short to count, like Al.
        if (i % 6 == 5)
            lists << QStringLiteral("X, ") + name.toUpper();
    }
    int pumped = 0;
    // The callback lets the caller do something during the work; it has to be called at least
    // once, with a limit of 0 too.
    const QList<ArchiveFilters::Actor> top =
        ArchiveFilters::topActors(lists, limit, [&] { ++pumped; });
    QCOMPARE(top.size(), expected);
    QVERIFY(pumped > 0);
    // Actors with two discs have to come first. For 600 actors and limit 500 this is min(500, 100)
    // = 100, so 100 entries with count 2 are followed by 400 with count 1. With limit 0 neither
    // loop runs.
    const int twice = std::min(expected, distinct / 6);
    for (int i = 0; i < twice; ++i) {
        QCOMPARE(top.at(i).count, 2);
        QVERIFY(!top.at(i).name.contains(QLatin1String("ACTOR"))); // the form first met
    }
    for (int i = twice; i < top.size(); ++i)
        QCOMPARE(top.at(i).count, 1);
}

void TestArchiveUpdate::filtersOnASeededArchive()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    // Made without discs of its own, because the counts and criteria below rest on exactly the
    // five inserted next.
    const QString file = f.makeArchive(Schema::Language::German, 0);
    QVERIFY(f.openArchive(file));
    // The rows bring what is hard to turn into names and criteria: a dot and quotes in Genre, an
    // FSK that is no number, NULL in Genre and Jahr, one actor in two spellings, and names with
    // the LIKE wildcards _ and %.
    QVERIFY(CommonFixture::exec(
        f.archive(),
        {"INSERT INTO tblDVDArchivMain (ID, Titel, FSK, Genre, Jahr, Schauspieler) VALUES "
         "(1, 'A', '6', 'Sci.Fi', 1999, 'Ann, Anna Bell, J.R. Ewing'), "
         "(2, 'B', 'o. A.', 'Rock''n''Roll', 2004, 'Anna Bell,Ann'), "
         "(3, 'C', '16', 'Drama', 2004, 'anna bell, Bob O''Neil, Jo'), "
         "(4, 'D', '6', 'Drama', NULL, 'Annabel, Ann_a, Ann%'), "
         "(5, 'E', '16', NULL, 2004, 'Ann Lee, Annx')"}));
    // An old automatic node goes; folders of other kinds stay.
    const int ratings = nodeCount(QStringLiteral("DVDArchiv.Auto.Bewertung"));
    QVERIFY(CommonFixture::exec(
        g_conMainDB, {"INSERT INTO tblTreeMedien (NodeName, NodeFilter, NodeIcon) VALUES "
                      "('DVDArchiv.Auto.Genre.Alt', 'Genre = ''Alt''', 'AutoFilter_Video_Genre'), "
                      "('DVDArchiv.Auto.Bewertung.Keep', 'x', 'AutoFilter_Video_Bewertung')"}));
    g_objUser->setAutoFilterDVDArchivLimitCount(3);

    ctlDVDArchiv view;
    QStringList statuses;
    QStringList reinit;
    QObject::connect(&view, &CategoryView::SetCurrentStatusInfo, &view,
                     [&](QString &s) { statuses << s; });
    QObject::connect(&view, &CategoryView::ReIntiTreeMedien, &view,
                     [&](QString &s) { reinit << s; });
    ErrPair err;
    QVERIFY2(view.UpdateDVDArchivAutoFilters(err), qPrintable(err.strErrDescr));
    // The status text is set for the length of the run and cleared at its end; the signal for the
    // tree comes once, not once for each folder.
    QCOMPARE(statuses, (QStringList{"AutoFilter werden aktualisiert", ""}));
    QCOMPARE(reinit, QStringList{"DVDArchiv"});

    // The name is made for reading and sorting, the criterion keeps the stored value: 6 becomes
    // FSK-06, which sorts before FSK-16, and o. A. becomes ohne.
    QCOMPARE(nodes(QStringLiteral("DVDArchiv.Auto.FSK")),
             (QStringList{"DVDArchiv.Auto.FSK.FSK-06 => FSK = '6'",
                          "DVDArchiv.Auto.FSK.FSK-16 => FSK = '16'",
                          "DVDArchiv.Auto.FSK.ohne => FSK = 'o. A.'"}));
    // Dots separate the levels of a node name, so Sci.Fi becomes Sci_Fi there but stays as it is
    // in the criterion, where quotes are doubled instead. The NULL genre of disc 5 gives no node,
    // and the old node Alt is gone.
    QCOMPARE(nodes(QStringLiteral("DVDArchiv.Auto.Genre")),
             (QStringList{"DVDArchiv.Auto.Genre.Drama => Genre = 'Drama'",
                          "DVDArchiv.Auto.Genre.Rock'n'Roll => Genre = 'Rock''n''Roll'",
                          "DVDArchiv.Auto.Genre.Sci_Fi => Genre = 'Sci.Fi'"}));
    // Discs 2, 3 and 5 share the year 2004 and get one node; the missing year of disc 4 gets none.
    QCOMPARE(nodes(QStringLiteral("DVDArchiv.Auto.Jahr")),
             (QStringList{"DVDArchiv.Auto.Jahr.1999 => Jahr = '1999'",
                          "DVDArchiv.Auto.Jahr.2004 => Jahr = '2004'"}));
    QCOMPARE(nodeCount(QStringLiteral("DVDArchiv.Auto.Bewertung")), ratings + 1);

    // Limit 3: "Anna Bell" (3, its case first met), "Ann" (2), then one
    // of the names with one disc, in name order.
    const QStringList actors = CommonFixture::rows(
        g_conMainDB,
        QStringLiteral("SELECT NodeName, NodeFilter FROM tblTreeMedien WHERE "
                       "NodeName LIKE 'DVDArchiv.Auto.Schauspieler.%' ORDER BY rowid"));
    // The rows come in rowid order, the order of writing, because the ranking shows there and not
    // in the names.
    QCOMPARE(actors.size(), 3);
    QVERIFY(actors.at(0).startsWith(QLatin1String("DVDArchiv.Auto.Schauspieler.Anna Bell|")));
    // The | is the separator between the two columns; with it the test for Ann cannot be met by
    // Ann Lee.
    QVERIFY(actors.at(1).startsWith(QLatin1String("DVDArchiv.Auto.Schauspieler.Ann|")));
    QVERIFY(actors.at(2).startsWith(QLatin1String("DVDArchiv.Auto.Schauspieler.Ann Lee|")));

    // Whole names only, letter case ignored, no wildcards in the names.
    QCOMPARE(selected(ArchiveFilters::actorCriterion(QStringLiteral("Ann"))),
             (QStringList{"1", "2"}));
    QCOMPARE(selected(ArchiveFilters::actorCriterion(QStringLiteral("anna bell"))),
             (QStringList{"1", "2", "3"}));
    // Taken as LIKE patterns these names would select too much: Ann% would fit a name on each of
    // the five discs, while just disc 4 has an actor of that name.
    QCOMPARE(selected(ArchiveFilters::actorCriterion(QStringLiteral("Ann_a"))), QStringList{"4"});
    QCOMPARE(selected(ArchiveFilters::actorCriterion(QStringLiteral("Ann%"))), QStringList{"4"});
    QCOMPARE(selected(ArchiveFilters::actorCriterion(QStringLiteral("Bob O'Neil"))),
             QStringList{"3"});
    QCOMPARE(selected(ArchiveFilters::actorCriterion(QStringLiteral("J.R. Ewing"))),
             QStringList{"1"});
    // The criterion above finds this actor by the name with its dots; the node's name has them
    // replaced, as each would open another level.
    QCOMPARE(
        ArchiveFilters::actorFolder({{QStringLiteral("J.R. Ewing"), 1}}, true).nodes.first().name,
        QStringLiteral("DVDArchiv.Auto.Schauspieler.J_R_ Ewing"));
    QCOMPARE(selected(QStringLiteral("FSK = '6'")), (QStringList{"1", "4"}));

    // A second run replaces the nodes; a source without rows keeps its
    // folder.
    QVERIFY(CommonFixture::exec(f.archive(), {"UPDATE tblDVDArchivMain SET Genre = NULL"}));
    // The genres are all NULL now, so that source is empty and its three old nodes stay. The other
    // folders are built again and still have three nodes; six would mean that the old ones had not
    // been removed.
    QVERIFY(view.UpdateDVDArchivAutoFilters(err));
    QCOMPARE(nodeCount(QStringLiteral("DVDArchiv.Auto.FSK")), 3);
    QCOMPARE(nodeCount(QStringLiteral("DVDArchiv.Auto.Genre")), 3);
    QCOMPARE(nodeCount(QStringLiteral("DVDArchiv.Auto.Schauspieler")), 3);
}

// A failure while the nodes are written keeps every old node; a failure
// while the archive is read changes nothing either.
void TestArchiveUpdate::failedFilterRunKeepsTheOldNodes()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.openArchive(f.makeArchive(Schema::Language::German, 40)));
    ctlDVDArchiv view;
    QStringList reinit;
    QObject::connect(&view, &CategoryView::ReIntiTreeMedien, &view,
                     [&](QString &s) { reinit << s; });
    ErrPair err;
    QVERIFY(view.UpdateDVDArchivAutoFilters(err));
    const QString all = QStringLiteral("SELECT * FROM tblTreeMedien ORDER BY rowid");
    const QStringList before = CommonFixture::rows(g_conMainDB, all);
    // Makes sure that the first run wrote nodes, as comparing two nearly empty lists later would
    // prove nothing.
    QVERIFY(before.size() > 10);

    // Refuses the actor nodes alone. Changes to the other folders that went through before the
    // failure have to be undone with them.
    QVERIFY(CommonFixture::exec(g_conMainDB,
                                {"CREATE TRIGGER noActors BEFORE INSERT ON tblTreeMedien WHEN "
                                 "NEW.NodeName LIKE 'DVDArchiv.Auto.Schauspieler.%' BEGIN "
                                 "SELECT RAISE(ABORT, 'refused'); END"}));
    // With FSK 99 on all discs a new FSK folder would differ from the old one. Without this change
    // a folder that was rebuilt and not rolled back could look untouched.
    QVERIFY(CommonFixture::exec(f.archive(), {"UPDATE tblDVDArchivMain SET FSK = '99'"}));
    const int logged = f.logEntries();
    QVERIFY(!view.UpdateDVDArchivAutoFilters(err));
    QVERIFY(err.strErrDescr.contains(QLatin1String("UpdateDVDArchivAutoFilters")));
    QCOMPARE(f.logEntries(), logged + 1);
    QVERIFY(CommonFixture::exec(g_conMainDB, {"DROP TRIGGER noActors"}));
    QCOMPARE(CommonFixture::rows(g_conMainDB, all), before);

    // This failure comes from the archive instead: the genres cannot be read without the view
    // qryGenreList.
    QVERIFY(CommonFixture::exec(f.archive(), {"DROP VIEW qryGenreList"}));
    QVERIFY(!view.UpdateDVDArchivAutoFilters(err));
    QCOMPARE(CommonFixture::rows(g_conMainDB, all), before);
    // The one signal is from the first run; a failed run must not make the tree load again.
    QCOMPARE(reinit.size(), 1);
}

// UpdateDVDArchivDB with the module on and off, in check and full mode,
// for German and English catalogues.
void TestArchiveUpdate::updateDVDArchivDB_data()
{
    QTest::addColumn<bool>("moduleOn");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("withPackages");
    QTest::addColumn<bool>("autoFilters");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("init");  // what Init was handed
    QTest::addColumn<int>("rowsAfter"); // grid rows with header; -1 grid not open
    QTest::addColumn<bool>("filtersBuilt");

    // The init text is the normal version, the HD version and the mode, joined by |. An English
    // catalogue leaves the HD part empty. Six rows are the header and the five discs of
    // makeArchive.
    QTest::newRow("on, check, German")
        << true << true << false << true << true << true << "20080301|20061120|check" << 6 << false;
    QTest::newRow("on, check, English: no HD version")
        << true << true << true << true << true << true << "20080301||check" << 6 << false;
    // The three packages bring 2 + 1 + 1 good discs, so the grid has 1 + 5 + 4 = 10 rows.
    QTest::newRow("on, full, packages")
        << true << false << false << true << true << true << "20080301|20061120|full" << 10 << true;
    // The HD package is left out for English, which makes 1 + 5 + 3 = 9 rows.
    QTest::newRow("on, full, English")
        << true << false << true << true << true << true << "20080301||full" << 9 << true;
    QTest::newRow("on, full, no filter sync") << true << false << false << true << false << true
                                              << "20080301|20061120|full" << 10 << false;
    // Filter sync is on, but with nothing installed there is no reason to build the filters.
    QTest::newRow("on, full, nothing found") << true << false << false << false << true << true
                                             << "20080301|20061120|full" << 6 << false;
    // The packages go into the archive with the module off too, which is checked in the table as
    // there is no grid. The filters are not built, although their sync is on.
    QTest::newRow("off, full") << false << false << false << true << true << true
                               << "20080301|20061120|full" << -1 << false;
    QTest::newRow("off, check") << false << true << false << true << true << true
                                << "20080301|20061120|check" << -1 << false;
}

void TestArchiveUpdate::updateDVDArchivDB()
{
    QFETCH(bool, moduleOn);
    QFETCH(bool, check);
    QFETCH(bool, english);
    QFETCH(bool, withPackages);
    QFETCH(bool, autoFilters);
    QFETCH(bool, result);
    QFETCH(QString, init);
    QFETCH(int, rowsAfter);
    QFETCH(bool, filtersBuilt);

    ArchiveUpdateFixture f;
    const Schema::Language language =
        english ? Schema::Language::English : Schema::Language::German;
    QVERIFY(f.openCatalogue(language));
    const QString file = f.makeArchive(language);
    // Taken before the view opens the file, for the row that checks for updates with the module
    // off.
    const QByteArray before = fileHash(file);
    g_objUser->setAutoFilterDVDArchivAutoSync(autoFilters);
    f.script.available = true;
    if (withPackages) {
        const int width = english ? 24 : 23;
        // The line with ID 0 is refused. It is the one skipped line that the end of the test looks
        // for, and leaves this package with two discs.
        UpdatePackage one{QStringLiteral("20080401"),
                          false,
                          {packageLine(100, "Eins", width), packageLine(101, "Zwei", width),
                           packageLine(0, "Kaputt", width)}};
        UpdatePackage two{QStringLiteral("20080501"), false, {packageLine(102, "Drei", width)}};
        f.script.packages << one << two;
        if (!english)
            f.script.packages << UpdatePackage{
                QStringLiteral("20080601"), true, {packageLine(103, "Vier HD", 24)}};
    }

    ctlDVDArchiv view;
    g_objUser->setDVDArchivIsActive(true);
    ErrPair err;
    QVERIFY2(view.Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err),
             qPrintable(err.strErrDescr));
    // The rows with the module off start from a view that was open and has been closed again, so
    // the run has to open the archive by itself.
    if (!moduleOn) {
        QVERIFY(view.Terminate(false, err));
        g_objUser->setDVDArchivIsActive(false);
    }
    QStringList selectedNodes;
    QList<qint32> counts;
    QObject::connect(&view, &CategoryView::SelectSpecialTreeNode, &view,
                     [&](QString &node, QString &filter) { selectedNodes << node + '|' + filter; });
    QObject::connect(&view, &CategoryView::CurrentEntryCount, &view,
                     [&](qint32 &all, qint32 &) { counts << all; });

    QCOMPARE(view.UpdateDVDArchivDB(check, err), result);
    QCOMPARE(err.lngErrNo, 0);
    // One window serves the whole run, however many packages it installs, and is handed its data
    // once.
    QCOMPARE(f.script.inits, QStringList{init});
    QCOMPARE(f.script.windows, 1);
    // With the module on the tree goes back to the root node with an empty filter, hence DVDArchiv
    // and a bare |. With it off nothing is selected, and the connection opened for the run is gone
    // afterwards.
    QCOMPARE(selectedNodes, moduleOn ? QStringList{"DVDArchiv|"} : QStringList());
    QCOMPARE(view.DVDArchivConnection().isEmpty(), !moduleOn);
    QCOMPARE(nodeCount(QStringLiteral("DVDArchiv.Auto.Genre")) > 0, filtersBuilt);

    // A check installs nothing, reports no entry count and shows no message. The file is compared
    // just with the module off, since otherwise the view still has the archive open.
    if (check) {
        QVERIFY(f.script.installed.isEmpty());
        QVERIFY(counts.isEmpty());
        QVERIFY(f.messages->shown.isEmpty());
        if (!moduleOn)
            QCOMPARE(fileHash(file), before);
        return;
    }
    // Each package that was tried leaves one result in installed, so the list has to be as long as
    // the number of packages and hold nothing but true.
    const int packages = withPackages ? (english ? 2 : 3) : 0;
    QCOMPARE(f.script.installed, QList<bool>(packages, true));
    if (moduleOn) {
        QCOMPARE(view.Rows(), rowsAfter);
        // Row 0 is the header, so row 1 is the first disc, and the count sent to the window is one
        // less than the rows.
        QCOMPARE(view.currentRow(), 1);
        QVERIFY(!counts.isEmpty());
        QCOMPARE(counts.last(), rowsAfter - 1);
    } else {
        QVERIFY(counts.isEmpty());
        // The view no longer has a connection here, so the test opens the file itself. It holds
        // the five old discs and the four from the packages.
        QVERIFY(f.openArchive(file));
        QCOMPARE(f.archiveCell(QStringLiteral("SELECT COUNT(*) FROM tblDVDArchivMain")),
                 QStringLiteral("9"));
    }
    // The skipped line is counted after the run and logged.
    if (withPackages) {
        // One message covers the whole run and gives the number of skipped lines; the log entry
        // names the version of the package they came from.
        QCOMPARE(view.skippedUpdateLines(), 1);
        QCOMPARE(f.messages->shown.size(), 1);
        QVERIFY(f.messages->shown.first().text.contains(QLatin1String(": 1")));
        QVERIFY(f.lastLogText().contains(QLatin1String("20080401")));
    } else {
        QVERIFY(f.messages->shown.isEmpty());
    }
}

// An update whose filter rebuild did not get written owes the filters; the
// next update makes them even when it finds nothing to install.
void TestArchiveUpdate::filtersOwedByAnUpdateAreMadeByTheNext()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    f.makeArchive(Schema::Language::German);
    g_objUser->setAutoFilterDVDArchivAutoSync(true);
    f.script.available = true;
    f.script.packages << UpdatePackage{
        QStringLiteral("20080401"),
        false,
        {packageLine(100, "Eins", 23), packageLine(101, "Zwei", 23)}};
    ctlDVDArchiv view;
    g_objUser->setDVDArchivIsActive(true);
    ErrPair err;
    QVERIFY2(view.Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err),
             qPrintable(err.strErrDescr));
    // Nothing may be owed yet, otherwise the same check after the update would say nothing about
    // the update.
    QVERIFY(!ArchiveFilterState::rebuildPending());

    // The rebuild after the install does not reach the catalogue.
    QVERIFY(CommonFixture::exec(g_conMainDB,
                                {"CREATE TRIGGER noNodes BEFORE INSERT ON tblTreeMedien WHEN "
                                 "NEW.NodeName LIKE 'DVDArchiv.Auto.%' BEGIN "
                                 "SELECT RAISE(ABORT, 'refused'); END"}));
    // The update still returns true: the package is in the archive, and the rebuild that failed is
    // remembered in ArchiveFilterState instead of failing the run.
    QVERIFY(view.UpdateDVDArchivDB(false, err));
    QCOMPARE(f.script.installed, QList<bool>{true});
    QCOMPARE(nodeCount(QStringLiteral("DVDArchiv.Auto.Genre")), 0);
    QVERIFY(ArchiveFilterState::rebuildPending());

    // The next update finds no package and still makes the owed filters.
    QVERIFY(CommonFixture::exec(g_conMainDB, {"DROP TRIGGER noNodes"}));
    f.script.packages.clear();
    QVERIFY(view.UpdateDVDArchivDB(false, err));
    // installed still has just the entry of the first update, so the filters below were made
    // because they were owed and not because of a new package.
    QCOMPARE(f.script.installed, QList<bool>{true});
    QVERIFY(nodeCount(QStringLiteral("DVDArchiv.Auto.Genre")) > 0);
    QVERIFY(!ArchiveFilterState::rebuildPending());

    // With nothing owed, an update that installs nothing makes none.
    QVERIFY(CommonFixture::exec(g_conMainDB, {"DELETE FROM tblTreeMedien WHERE NodeName LIKE "
                                              "'DVDArchiv.Auto.%'"}));
    QVERIFY(view.UpdateDVDArchivDB(false, err));
    // The nodes were deleted by hand above, so a rebuild without a reason would show here.
    QCOMPARE(nodeCount(QStringLiteral("DVDArchiv.Auto.Genre")), 0);
    QVERIFY(!ArchiveFilterState::rebuildPending());
}

// A package that cannot be installed stops its list; the packages before
// it stay installed and recorded, and the run still counts as done.
void TestArchiveUpdate::failedPackageStopsItsList()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    f.makeArchive(Schema::Language::German);
    // Three packages in the order of their versions with the failing one in the middle, so that
    // there is one before it to keep and one after it to leave alone.
    f.script.packages
        << UpdatePackage{QStringLiteral("20080401"), false, {packageLine(100, "Eins")}}
        << UpdatePackage{QStringLiteral("20080501"), false, {packageLine(101, "Zwei")}}
        << UpdatePackage{QStringLiteral("20080601"), false, {packageLine(102, "Drei")}};
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err));
    // Comes after Init, because that is what opens the archive connection in this test.
    QVERIFY(CommonFixture::exec(f.archive(),
                                {"CREATE TRIGGER failAt101 BEFORE INSERT ON tblDVDArchivMain "
                                 "WHEN NEW.ID = 101 BEGIN SELECT RAISE(ABORT, 'refused'); END"}));
    const int logged = f.logEntries();
    QVERIFY(view.UpdateDVDArchivDB(false, err));
    // Two results for three packages: after the failure of 20080501 the package 20080601 is not
    // tried.
    QCOMPARE(f.script.installed, (QList<bool>{true, false}));
    QCOMPARE(f.logEntries(), logged + 1);
    QVERIFY(f.lastLogText().contains(QLatin1String("refused")));
    // Disc 101 was refused and 102 never reached, so 100 is the one new ID.
    QCOMPARE(f.archiveCell(
                 QStringLiteral("SELECT group_concat(ID) FROM tblDVDArchivMain WHERE ID >= 100")),
             QStringLiteral("100"));
    // The recorded version is that of the last package that went in, not of the one that failed.
    QCOMPARE(f.archiveCell(
                 QStringLiteral("SELECT LastUpdateVersion FROM tblUpdateVersion WHERE ID = 1")),
             QStringLiteral("20080401"));
    // This is the update file of the failed package, which stays in place as it does after a
    // failed import.
    QVERIFY(QFile::exists(QDir(f.script.folder).filePath(QStringLiteral("tavlin.csv"))));
}

// A package of 1,500 refused lines whose reasons quote a long value: their
// list goes into one log entry, and the entry holds whole lines and the
// count of those it leaves out, all 1,500 accounted for.
void TestArchiveUpdate::longListOfRefusedLinesKeepsItsEnding()
{
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    f.makeArchive(Schema::Language::German);
    UpdatePackage package{QStringLiteral("20080401"), false, {}};
    for (int i = 0; i < 1500; ++i) {
        // Takes a good line and puts 100 x in place of its number, keeping the rest from the first
        // | on. With the value quoted in each reason the full list would exceed 1500 * 100 =
        // 150,000 characters.
        const QString good = packageLine(100 + i, QStringLiteral("Film"));
        package.lines << QString(100, QLatin1Char('x')) + good.mid(good.indexOf(QLatin1Char('|')));
    }
    f.script.packages << package;
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err));
    QVERIFY(view.UpdateDVDArchivDB(false, err));
    QCOMPARE(view.skippedUpdateLines(), 1500);

    const QString log = f.lastLogText();
    QVERIFY(log.contains(QStringLiteral(": nicht übernommene Zeilen: 1500")));
    // The $ demands that the ending closes the entry; a text simply cut at some length would have
    // lost it. The group captures how many lines were left out.
    const QRegularExpressionMatch ending =
        QRegularExpression(QStringLiteral("\\.\\.\\. und (\\d+) weitere, hier nicht aufgeführt\\. "
                                          "\\(Modul ctlDVDArchiv - Sub "
                                          "objDVDArchivUpdate_InstallUpdate\\)$"))
            .match(log);
    QVERIFY2(ending.hasMatch(), qPrintable(log.right(300)));
    const int listed = int(log.count(QRegularExpression(QStringLiteral("Zeile \\d+: "))));
    // More than 100 makes sure that the list is not given up in favour of the count. Both together
    // have to make 1500: with 600 lines listed the ending has to say 900.
    QVERIFY(listed > 100);
    QCOMPARE(listed + ending.captured(1).toInt(), 1500);
}

void TestArchiveUpdate::failedOpeningWithTheModuleOff_data()
{
    QTest::addColumn<bool>("garbage"); // a file that is no database, else a missing file
    QTest::addColumn<bool>("autoSyncAfter");
    QTest::addColumn<bool>("errorPassedOn");
    QTest::newRow("missing file, no other chosen: path cleared") << false << false << false;
    QTest::newRow("no database: path kept") << true << true << true;
}

// With the module off an archive that cannot be opened ends the run; when
// that left no archive path, automatic updates are switched off.
void TestArchiveUpdate::failedOpeningWithTheModuleOff()
{
    QFETCH(bool, garbage);
    QFETCH(bool, autoSyncAfter);
    QFETCH(bool, errorPassedOn);
    ArchiveUpdateFixture f;
    QVERIFY(f.openCatalogue());
    const QString path = f.dir.filePath(QStringLiteral("DVD-Archiv.db"));
    if (garbage) {
        // A run of x does not begin with the header of an SQLite file, so the file is there but is
        // no database. It is closed at the end of the block, before the view tries to open it.
        QFile g(path);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(QByteArray(4096, 'x'));
    }
    g_objUser->setDVDArchivIsActive(false);
    g_objUser->setDVDArchivDBPath(path);
    g_objUser->setAutoSyncDVDArchiv(true);
    // Answers the question for another file with an empty path, as a cancelled dialog would, so
    // that the test does not wait for a user.
    ctlDVDArchiv::setFileChooser([](QWidget *, const QString &, const QString &,
                                    AppFolders::FileKind) { return QString(); });
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(!view.UpdateDVDArchivDB(false, err));
    ctlDVDArchiv::setFileChooser({});
    // For the missing file the path is cleared, automatic updates go off and no error is passed
    // on. For the file that is no database the path is kept, automatic updates stay on and the
    // caller gets the error.
    QCOMPARE(g_objUser->AutoSyncDVDArchiv(), autoSyncAfter);
    QCOMPARE(err.lngErrNo != 0, errorPassedOn);
    if (errorPassedOn)
        QVERIFY(err.strErrDescr.contains(QLatin1String("UpdateDVDArchivDB")) ||
                err.strErrDescr.contains(QLatin1String("InitDBConnection")));
    // The archive has to be open before the update window is made, so a failed opening ends the
    // run without one and leaves no connection behind.
    QCOMPARE(f.script.windows, 0);
    QVERIFY(view.DVDArchivConnection().isEmpty());
}

// The test class with its Q_OBJECT stands in a .cpp, so the generated meta-object code has to be
// included below for the slots to be found.
QTEST_MAIN(TestArchiveUpdate)
#include "tst_archiveupdate.moc"
