/*
 * Checks small helpers for grids, labels, tool bars, file names, sorting and pictures, mostly with
 * tables of input and expected result. The fixture supplies a temporary folder for pictures and a
 * log whose entries are counted; the catalogue is not opened. The log is shared by all tests, and
 * the two sort tests check its total rather than a difference, so the tests before them must log
 * nothing and their order matters.
 */
#include "commonfixture.h"

#include "common/utilities.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

// Grid columns by header, label line breaks, the plain tool bar, file
// extensions, the numeric sort of a two-column table and picture sizes.
class TestUtilities : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void columnByHeader_data();
    void columnByHeader();
    void labelLineBreaks_data();
    void labelLineBreaks();
    void plainToolBar();
    void validFiles_data();
    void validFiles();
    void sortsByNumber();
    void sortStopsAtText();
    void pictureSizes();

private:
    std::unique_ptr<CommonFixture> m_fixture;
};

void TestUtilities::initTestCase()
{
    m_fixture = std::make_unique<CommonFixture>();
}
void TestUtilities::cleanupTestCase()
{
    m_fixture.reset();
}

void TestUtilities::columnByHeader_data()
{
    // Column 1 is also the answer when nothing matches, so a caller cannot tell a missing header
    // from a hit in column 1.
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    const QStringList grid = {"ID", "Songtitel", "Album", "Jahr"};
    QTest::newRow("other letter case") << grid << "album" << 2;
    QTest::newRow("last column") << grid << "Jahr" << 3;
    QTest::newRow("no such header") << grid << "Genre" << 1;
    QTest::newRow("column 0 is never looked at") << grid << "ID" << 1;
    // The result is 1 here as well, although the grid has no column of that number.
    QTest::newRow("grid of one column") << QStringList{"ID"} << "ID" << 1;
}

void TestUtilities::columnByHeader()
{
    QFETCH(QStringList, headers);
    QFETCH(QString, name);
    QFETCH(int, column);
    // No rows are needed, since the search reads the header texts.
    QStandardItemModel model(0, int(headers.size()));
    model.setHorizontalHeaderLabels(headers);
    QTableView grid;
    grid.setModel(&model);
    QCOMPARE(int(GetColPosFromName(name, &grid)), column);
}

void TestUtilities::labelLineBreaks_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    // In the source "\\n" is a backslash followed by the letter n, the marker as typed in a
    // caption; the expected text holds real line feeds.
    QTest::newRow("markers in both cases") << "one\\ntwo\\Nthree"
                                           << "one\ntwo\nthree";
    QTest::newRow("two in a row") << "a\\n\\nb"
                                  << "a\n\nb";
    QTest::newRow("no marker") << "plain \\ text"
                               << "plain \\ text";
}

void TestUtilities::labelLineBreaks()
{
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    QLabel label(caption);
    FormatLabelLinebrakes(&label);
    QCOMPARE(label.text(), expected);
}

void TestUtilities::plainToolBar()
{
    QToolBar bar;
    DisableReBarTheme(&bar);
    QCOMPARE(bar.style()->name(), QStringLiteral("fusion"));
    DisableReBarTheme(nullptr); // ignored
}

void TestUtilities::validFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<bool>("valid");
    const QStringList audio = {"MP3", "OGG", "FLAC", "WMA"};
    QTest::newRow("mp3") << "song.mp3" << audio << true;
    QTest::newRow("MP3") << "/music/SONG.MP3" << audio << true;
    QTest::newRow("Mp3") << "song.Mp3" << audio << true;
    QTest::newRow("four characters") << "song.flac" << audio << true;
    // The extension is in the list and is still refused: five characters are too many, four pass.
    QTest::newRow("five characters") << "film.mpeg4" << QStringList{"MPEG4", "MP4"} << false;
    QTest::newRow("no dot") << "song" << audio << false;
    QTest::newRow("only the last dot counts") << "archive.tar.mp3" << audio << true;
    // What follows the last dot is "mp3/song", which matches no extension.
    QTest::newRow("dot of a folder") << "/music.mp3/song" << audio << false;
    QTest::newRow("empty list") << "song.mp3" << QStringList() << false;
    QTest::newRow("not in the list") << "song.wav" << audio << false;
}

void TestUtilities::validFiles()
{
    QFETCH(QString, name);
    QFETCH(QStringList, extensions);
    QFETCH(bool, valid);
    QCOMPARE(IsThisAValidFile(name, extensions), valid);
}

void TestUtilities::sortsByNumber()
{
    // As text "12" would come before "3"; as numbers the keys run -1, 3, 5, 5, 12.
    QList<QStringList> table = {
        {"3", "Anna"}, {"12", "Bert"}, {"5", "Cleo"}, {"-1", "Dora"}, {"5", "Emil"}};
    // Both bounds are inclusive, so the last index is size - 1.
    QuickSort(table, 0, qint32(table.size()) - 1);
    QStringList keys;
    for (const QStringList &row : table)
        keys << row.at(0) + QLatin1Char('=') + row.at(1);
    QCOMPARE(keys.mid(0, 2), QStringList({"-1=Dora", "3=Anna"}));
    QCOMPARE(keys.last(), QStringLiteral("12=Bert"));
    // The sort promises no order among equal keys. Cleo and Emil may come out either way, so the
    // check stops at the key.
    QVERIFY(keys.at(2).startsWith(QLatin1String("5=")) &&
            keys.at(3).startsWith(QLatin1String("5=")));

    // An empty table gives the bounds 0 and -1, which must end the sort before it reads a row.
    QList<QStringList> empty;
    QuickSort(empty, 0, -1);
    QVERIFY(empty.isEmpty());
    QCOMPARE(m_fixture->logEntries(), 0);
}

void TestUtilities::sortStopsAtText()
{
    // "x" cannot be read as a number. The sort gives up with a single log entry and no error for
    // the caller; the three rows are still there, but their order is not checked.
    QList<QStringList> table = {{"7", "a"}, {"x", "b"}, {"1", "c"}};
    QuickSort(table, 0, 2);
    QCOMPARE(m_fixture->logEntries(), 1);
    QCOMPARE(table.size(), 3);
}

void TestUtilities::pictureSizes()
{
    // Unequal sides make swapped width and height show up.
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString jpeg = m_fixture->dir.filePath(QStringLiteral("cover.jpg"));
    const QString icon = m_fixture->dir.filePath(QStringLiteral("small.ico"));
    QVERIFY(image.save(jpeg, "JPG"));
    QVERIFY(image.scaled(32, 32).save(icon, "ICO"));
    qint32 width = 0;
    qint32 height = 0;
    GetPictureSizeFromFile(jpeg, width, height);
    QCOMPARE(width, 300);
    QCOMPARE(height, 200);
    GetPictureSizeFromFile(icon, width, height);
    QCOMPARE(width, 32);

    // These values match none of the pictures, so they prove that a failed call leaves both
    // variables as they were.
    width = 5;
    height = 6;
    GetPictureSizeFromFile(m_fixture->dir.filePath(QStringLiteral("missing.jpg")), width, height);
    GetPictureSizeFromFile(QString(), width, height);
    QFile text(m_fixture->dir.filePath(QStringLiteral("text.jpg")));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("no picture") > 0);
    // Closing writes the buffered text to disk before the file is read by name.
    text.close();
    // Counted after the missing file and the empty name, so the two entries expected below belong
    // to the unreadable file and the null image.
    const int before = m_fixture->logEntries();
    GetPictureSizeFromFile(text.fileName(), width, height);
    PictureSize(QImage(), width, height);
    QCOMPARE(width, 5);
    QCOMPARE(height, 6);
    QCOMPARE(m_fixture->logEntries() - before, 2);
    PictureSize(image, width, height);
    QCOMPARE(width, 300);
}

QTEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
