/*
 * Stores files and pictures in binary columns of a catalogue and reads them back as a file or as a
 * QImage, checking bytes, error values, log entries and messages. The SELECT text names the column
 * and row for writing as well as for reading. All test methods work on one fixture with its
 * database and directory, so rows inserted by one stay for those after it. Qt Test runs the slots
 * in the order of their declaration, and unreadableFileLeavesTheRow needs the row that
 * repairsBadFileNameOnce inserts.
 */
#include "commonfixture.h"

#include "common/dbbitmap.h"

#include <QRandomGenerator>

// Pictures and files in long-binary columns: round trips, NULL and short
// columns, missing rows, the file-name repair and the three selectors.
class TestDBBitmap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileRoundTripIsByteExact_data();
    void fileRoundTripIsByteExact();
    void pictureRoundTrip();
    void nullAndShortColumns();
    void missingRow();
    void bytesThatAreNoPicture();
    void repairsBadFileNameOnce();
    void unreadableFileLeavesTheRow();
    void selectors();

private:
    // Writes the bytes under the fixture's directory and returns the full path, or an empty string
    // when opening or writing fails. The QFile is closed on return, so the bytes are on disk
    // before the caller uses the path.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_fixture->dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    // The "<missing>" marker keeps a file that cannot be opened apart from an empty one. Without
    // it the "empty file" row would pass even if no target had been written.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Lives from initTestCase to cleanupTestCase and owns the directory that the test files are
    // written to.
    std::unique_ptr<CommonFixture> m_fixture;
};

void TestDBBitmap::initTestCase()
{
    m_fixture = std::make_unique<CommonFixture>();
    QVERIFY(m_fixture->openCatalogue());
    QVERIFY(CommonFixture::exec(g_conMainDB, {"INSERT INTO tblCover (ID, Name, Front, Back) VALUES "
                                              "(1, 'One', NULL, X'41'), (2, 'Two', NULL, NULL)"}));
}

void TestDBBitmap::cleanupTestCase()
{
    m_fixture.reset();
}

void TestDBBitmap::fileRoundTripIsByteExact_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // With 70000 random bytes about 273 zero bytes are to be expected (70000 / 256), so code that
    // stops at the first zero would come back short.
    QByteArray binary(70000, '\0');
    for (char &c : binary)
        c = char(QRandomGenerator::global()->bounded(256));
    QTest::newRow("binary with zero bytes") << binary;
    // An empty file has to arrive as a blob of length 0 and not as NULL, which the typeof check at
    // the end of the test tells apart.
    QTest::newRow("empty file") << QByteArray();
}

void TestDBBitmap::fileRoundTripIsByteExact()
{
    QFETCH(QByteArray, bytes);
    const QString source = file(QStringLiteral("source.bin"), bytes);
    QVERIFY(!source.isEmpty());
    // The target exists and is longer than what the column holds.
    QString target = file(QStringLiteral("target.bin"), QByteArray(80000, 'x'));
    DBBitmap bitmap;
    ErrPair err;
    // The second round writes over a column that is already filled and a target that already holds
    // the right bytes, so a repeated save must not append.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(bitmap.Bitmap2DB(QStringLiteral("SELECT Front FROM tblCover WHERE ID = 1"), source,
                                 err, 0));
        // The column is qualified with its table here and bare in the write above, so both forms
        // of the statement have to work.
        QVERIFY(bitmap.DB2File(QStringLiteral("SELECT tblCover.Front FROM tblCover WHERE ID = 1"),
                               target, err, 0));
        QCOMPARE(read(target), bytes);
    }
    // The rows helper joins the columns of a row with "|", so the expected text is "blob|70000"
    // for the first data row and "blob|0" for the empty file.
    QCOMPARE(CommonFixture::rows(g_conMainDB,
                                 "SELECT typeof(Front), length(Front) FROM tblCover WHERE ID = 1"),
             QStringList{QStringLiteral("blob|%1").arg(bytes.size())});
}

void TestDBBitmap::pictureRoundTrip()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    const QString path = m_fixture->dir.filePath(QStringLiteral("cover.jpg"));
    QVERIFY(image.save(path, "JPG"));
    DBBitmap bitmap;
    ErrPair err;
    // Names in square brackets must reach the same column as the bare names used for reading back
    // below.
    QVERIFY(bitmap.Bitmap2DB(QStringLiteral("SELECT [Back] FROM [tblCover] WHERE ID = 2"), path,
                             err, 0));
    QImage picture;
    QVERIFY(bitmap.DB2Bitmap(QStringLiteral("SELECT Back FROM tblCover WHERE ID = 2"), picture, err,
                             0));
    QCOMPARE(picture.size(), QSize(30, 20));
    // JPEG is lossy, so the green value in the middle may differ from 200 by up to 7; an exact
    // comparison would depend on the encoder.
    QVERIFY(qAbs(qGreen(picture.pixel(15, 10)) - 200) < 8);
}

void TestDBBitmap::nullAndShortColumns()
{
    QVERIFY(
        CommonFixture::exec(g_conMainDB, {"INSERT INTO tblCover (ID, Name) VALUES (3, 'Null')"}));
    DBBitmap bitmap;
    ErrPair err;
    // The picture starts out valid, so the isNull check below proves that the call cleared it.
    QImage picture(2, 2, QImage::Format_RGB32);
    QVERIFY(bitmap.DB2Bitmap(QStringLiteral("SELECT Inlay FROM tblCover WHERE ID = 3"), picture,
                             err, 0));
    QVERIFY(picture.isNull());

    picture = QImage(2, 2, QImage::Format_RGB32);
    // A single byte is treated like NULL: the call succeeds and gives a null picture, while the
    // five unreadable bytes in bytesThatAreNoPicture are an error.
    QVERIFY(CommonFixture::exec(g_conMainDB, {"UPDATE tblCover SET Inlay = X'41' WHERE ID = 3"}));
    QVERIFY(bitmap.DB2Bitmap(QStringLiteral("SELECT Inlay FROM tblCover WHERE ID = 3"), picture,
                             err, 0));
    QVERIFY(picture.isNull());

    QString target = m_fixture->dir.filePath(QStringLiteral("never.bin"));
    QVERIFY(
        bitmap.DB2File(QStringLiteral("SELECT Back FROM tblCover WHERE ID = 3"), target, err, 0));
    // A NULL column counts as success, yet no file is created, so a true result does not mean that
    // the target exists.
    QVERIFY(!QFile::exists(target));
    QCOMPARE(err.lngErrNo, 0);
}

void TestDBBitmap::missingRow()
{
    DBBitmap bitmap;
    ErrPair err;
    QImage picture(2, 2, QImage::Format_RGB32);
    const int before = m_fixture->logEntries();
    QVERIFY(!bitmap.DB2Bitmap(QStringLiteral("SELECT Front FROM tblCover WHERE ID = 99"), picture,
                              err, 0));
    QVERIFY(!picture.isNull()); // a failure before the decoding keeps the picture
    QVERIFY(err.strErrDescr.endsWith(QLatin1String(" (Modul DBBitmap - Function DB2Bitmap)")));
    QString target = m_fixture->dir.filePath(QStringLiteral("none.bin"));
    QVERIFY(!bitmap.DB2File(QStringLiteral("SELECT Front FROM tblCover WHERE ID = 99"), target, err,
                            0));
    // The two failed reads leave two log entries together.
    QCOMPARE(m_fixture->logEntries() - before, 2);

    const QString source = file(QStringLiteral("some.bin"), "abc");
    // Writing to a row that does not exist returns true and inserts nothing, so the result alone
    // does not tell that a row was changed.
    QVERIFY(bitmap.Bitmap2DB(QStringLiteral("SELECT Front FROM tblCover WHERE ID = 99"), source,
                             err, 0));
    QCOMPARE(CommonFixture::rows(g_conMainDB, "SELECT COUNT(*) FROM tblCover WHERE ID = 99"),
             QStringList{"0"});
}

void TestDBBitmap::bytesThatAreNoPicture()
{
    QVERIFY(CommonFixture::exec(g_conMainDB,
                                {"INSERT INTO tblCover (ID, Front) VALUES (4, X'0102030405')"}));
    DBBitmap bitmap;
    ErrPair err;
    QImage picture(2, 2, QImage::Format_RGB32);
    QVERIFY(!bitmap.DB2Bitmap(QStringLiteral("SELECT Front FROM tblCover WHERE ID = 4"), picture,
                              err, 0));
    // Once decoding has been tried the old picture is gone, unlike in missingRow, where the
    // failure comes earlier.
    QVERIFY(picture.isNull());
    QCOMPARE(err.lngErrNo, 481);
}

void TestDBBitmap::repairsBadFileNameOnce()
{
    QVERIFY(CommonFixture::exec(g_conMainDB,
                                {"INSERT INTO tblCover (ID, Front) VALUES (5, X'00FF10')"}));
    // Messages of earlier tests are dropped, so the counts below cover this test only.
    m_fixture->messages->shown.clear();
    DBBitmap bitmap;
    ErrPair err;
    QString target = m_fixture->dir.filePath(QStringLiteral("Best <of> Rock?.jpg"));
    QVERIFY(
        bitmap.DB2File(QStringLiteral("SELECT Front FROM tblCover WHERE ID = 5"), target, err, 0));
    // The target is changed through the reference: "<", ">" and "?" are removed, and the caller
    // learns from it where the file really is.
    QCOMPARE(target, m_fixture->dir.filePath(QStringLiteral("Best of Rock.jpg")));
    // The length 3 is needed because the data starts with a zero byte; without it the expected
    // array would be empty.
    QCOMPARE(read(target), QByteArray("\x00\xff\x10", 3));
    QCOMPARE(m_fixture->messages->shown.size(), 1);
    QCOMPARE(m_fixture->messages->shown.first().icon, MessageService::Icon::Critical);
    QVERIFY(m_fixture->messages->shown.first().text.startsWith(QStringLiteral(
        "Es sind ungültige Zeichen für den Dateinamen im Covername vorhanden.\n\nTavlin wird")));

    QString second = m_fixture->dir.filePath(QStringLiteral("a|b.jpg"));
    // The second bad name with the same object is not repaired: the call fails with error 52,
    // shows no further message and writes no "ab.jpg".
    QVERIFY(
        !bitmap.DB2File(QStringLiteral("SELECT Front FROM tblCover WHERE ID = 5"), second, err, 0));
    QCOMPARE(err.lngErrNo, 52);
    QCOMPARE(m_fixture->messages->shown.size(), 1);
    QVERIFY(!QFile::exists(m_fixture->dir.filePath(QStringLiteral("ab.jpg"))));
}

void TestDBBitmap::unreadableFileLeavesTheRow()
{
    DBBitmap bitmap;
    ErrPair err;
    // Row 5 comes from repairsBadFileNameOnce and holds "00FF10"; the same value has to be there
    // after the failed write.
    const QStringList before =
        CommonFixture::rows(g_conMainDB, "SELECT hex(Front) FROM tblCover WHERE ID = 5");
    QVERIFY(!bitmap.Bitmap2DB(QStringLiteral("SELECT Front FROM tblCover WHERE ID = 5"),
                              m_fixture->dir.filePath(QStringLiteral("missing.jpg")), err, 0));
    QCOMPARE(err.lngErrNo, 53);
    QVERIFY(err.strErrDescr.endsWith(QLatin1String(" (Modul DBBitmap - Function Bitmap2DB)")));
    QCOMPARE(CommonFixture::rows(g_conMainDB, "SELECT hex(Front) FROM tblCover WHERE ID = 5"),
             before);
}

void TestDBBitmap::selectors()
{
    const QString own = QStringLiteral("tst_own_archive");
    {
        // The block ends the life of the handle db, since Qt wants no QSqlDatabase object left for
        // a connection when removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), own);
        db.setDatabaseName(m_fixture->dir.filePath(QStringLiteral("own.db")));
        QVERIFY(db.open());
        QVERIFY(CommonFixture::exec(
            own, {"CREATE TABLE tblDVDArchivMain (ID INTEGER PRIMARY KEY, Cover BLOB)",
                  "INSERT INTO tblDVDArchivMain (ID) VALUES (7)"}));
    }
    const QString source = file(QStringLiteral("archive.bin"), "archive cover");
    DBBitmap bitmap;
    ErrPair err;
    // Selector 2 uses the connection passed as the last argument. The temporary handle is gone at
    // the end of the statement, so it does not stand in the way of removeDatabase.
    QVERIFY(bitmap.Bitmap2DB(QStringLiteral("SELECT Cover FROM tblDVDArchivMain WHERE ID = 7"),
                             source, err, 2, QSqlDatabase::database(own, false)));
    QCOMPARE(CommonFixture::rows(own, "SELECT Cover FROM tblDVDArchivMain"),
             QStringList{"archive cover"});

    QString target = m_fixture->dir.filePath(QStringLiteral("fromuser.bin"));
    QVERIFY(CommonFixture::exec(g_conUserDB,
                                {"CREATE TABLE tstBlobs (ID INTEGER PRIMARY KEY, Data BLOB)",
                                 "INSERT INTO tstBlobs VALUES (1, X'4142')"}));
    // Selector 1 reads from the user database, where the table was just created; X'4142' are the
    // characters "AB".
    QVERIFY(
        bitmap.DB2File(QStringLiteral("SELECT Data FROM tstBlobs WHERE ID = 1"), target, err, 1));
    QCOMPARE(read(target), QByteArray("AB"));

    const int before = m_fixture->logEntries();
    // Selector 3 stands for no database, so the call fails and leaves one log entry.
    QVERIFY(
        !bitmap.DB2File(QStringLiteral("SELECT Data FROM tstBlobs WHERE ID = 1"), target, err, 3));
    QCOMPARE(m_fixture->logEntries() - before, 1);
    QSqlDatabase::removeDatabase(own);
}

QTEST_MAIN(TestDBBitmap)
#include "tst_dbbitmap.moc"
