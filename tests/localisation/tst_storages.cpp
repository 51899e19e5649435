// The three storages: text files, SQLite database file, spreadsheet workbooks.

#include "testsupport.h"

#include "localisation/storages/cp1252.h"
#include "localisation/storages/storagecsv.h"
#include "localisation/storages/storagedb.h"
#include "localisation/storages/storageexcel.h"
#include "localisation/storages/workbookreader.h"
#include "platform/appfolders.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lines joined with CR LF, in the storages' single-byte code page.
QByteArray storageFile(const QStringList &lines)
{
    // Every line gets an ending, the last one too. An empty string at the end of the list
    // therefore becomes a blank line in the file, which csvBrokenFiles() relies on.
    QByteArray bytes;
    Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), bytes);
    return bytes;
}

// QVERIFY returns from the function it stands in, so a failure here marks the test as failed but
// lets the caller carry on. The file is closed, and its bytes written out, when f goes out of
// scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening a file for writing does not create its folder, and the csv folder of initTestCase()
    // does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Travels through the data tables as int and is cast back in the tests, which spares registering
// the type with Qt's meta-type system.
enum Lookup { String, Menu, Control };

// Lets one table of rows drive all three look-ups. Only the look-up by number takes a fallback;
// the other two answer a miss with an empty text, so their rows expect an empty string where
// string rows expect kFallback. For strings the key must be a decimal number, as toInt() turns
// anything else into 0.
QString ask(IStorage &storage, Lookup kind, const QString &key, const QString &fallback)
{
    switch (kind) {
    case String:
        return storage.GetString(key.toInt(), fallback);
    case Menu:
        return storage.GetMenueCaption(key);
    case Control:
        return storage.GetControlProperty(key);
    }
    return {};
}

// Values are streamed into a row in the order the columns were added. A test with a further column
// in front, such as the workbook tests with their extension, must add it before calling this.
void addLookupColumns()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
}

// The text a caller passes along with a number. Getting it back means the storage had nothing
// usable under that number.
const QString kFallback = QStringLiteral("Deutscher Text");

} // namespace

// Runs the same kinds of look-up against each storage. initTestCase() writes the text files and
// the database once, and the look-up tests only read them; tests that need broken or incomplete
// files build them in a temporary folder of their own. Each data row connects a new storage
// object, so no row depends on what an earlier one loaded.
class TestStorages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before every test function and again before every data row, so the log
    // counts in the tests start from zero each time.
    void init() { m_env->log.clear(); }
    void cleanupTestCase() { delete m_env; }

    void storageKey_data();
    void storageKey();
    void tablePath_data();
    void tablePath();

    void csvLookups_data();
    void csvLookups();
    void csvBrokenFiles_data();
    void csvBrokenFiles();
    void csvMissingFilesAndDisconnect();

    void dbLookups_data();
    void dbLookups();
    void dbFailures();

    void workbookLookups_data();
    void workbookLookups();
    void workbookTranslatorMode_data();
    void workbookTranslatorMode();
    void workbookBroken();
    void numberFormats_data();
    void numberFormats();

private:
    TestEnvironment *m_env = nullptr;
    // Holds the shared fixtures and serves as a program folder without a translator marker, so no
    // test may put one here.
    QTemporaryDir m_dir;
    // Path of the controls file only; the storage finds the menus and strings files from it.
    QString m_csvPath;
    QString m_dbPath;
};

void TestStorages::initTestCase()
{
    // Comes first because it redirects settings and log into a temporary folder before any storage
    // is used.
    m_env = new TestEnvironment;
    QVERIFY(m_dir.isValid());

    // One set of text files for all CSV look-ups.
    const QString folder = m_dir.path() + QStringLiteral("/csv");
    m_csvPath = folder + QStringLiteral("/Control_app_EN.csv");
    // The first line is the header. The rows after it cover an empty text, a surplus third field,
    // blanks and quotes that must not be trimmed or stripped, and characters beyond ASCII.
    writeFile(m_csvPath, storageFile({
                             QStringLiteral("Key\tText"),
                             QStringLiteral("frmA.lblName.Caption\tName"),
                             QStringLiteral("frmA.lblEmpty.Caption\t"),
                             QStringLiteral("frmA.lblThree.Caption\tsecond\tthird"),
                             QStringLiteral("frmA.lblQuoted.Caption\t \"Quoted\" 'x "),
                             QStringLiteral("frmA.lblSize.Caption\tGröße € ändern"),
                         }));
    // frmA.lblName.Caption is in the controls file as well, with another text. That shows which
    // table a look-up went to and that the same key in two tables is no duplicate.
    writeFile(folder + QStringLiteral("/Menue_app_EN.csv"),
              storageFile({QStringLiteral("Key\tText"), QStringLiteral("frmA.mnuDatei\t&File"),
                           QStringLiteral("frmA.lblName.Caption\tfrom the menus file")}));
    // Keys that look like numbers but are not written in plain form (007, a leading blank, 12.5)
    // must load without an error, even though no look-up by number reaches them.
    writeFile(folder + QStringLiteral("/String_app_EN.csv"),
              storageFile({QStringLiteral("ID\tText"), QStringLiteral("1\tOne"),
                           QStringLiteral("007\tSeven"), QStringLiteral(" 8\tEight"),
                           QStringLiteral("-5\tMinus five"), QStringLiteral("9\t"),
                           QStringLiteral("12.5\tdecimal")}));

    // The database storage.
    m_dbPath = m_dir.path() + QStringLiteral("/Language_EN.mdb");
    {
        // A named connection leaves Qt's default one alone. The block makes db and q go out of
        // scope before removeDatabase(), which otherwise warns that the connection is still in
        // use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        // Despite its extension the file is an SQLite database, since the driver goes by content
        // and not by name.
        db.setDatabaseName(m_dbPath);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // ID 2 holds NULL and ID 3 an empty text, to be treated alike. ID 7 occurs twice, which
        // the table allows because it has no unique key. The doubled apostrophe in the last
        // statement is SQL's way of writing one, so the stored key is frmA.lbl'Quote.Caption.
        for (const char *sql :
             {"CREATE TABLE tblStrings (ID INTEGER, English TEXT)",
              "CREATE TABLE tblMenues (Name TEXT, English TEXT)",
              "CREATE TABLE tblControls (Name TEXT, English TEXT)",
              "INSERT INTO tblStrings VALUES (1, 'One'), (2, NULL), (3, ''), (-5, 'Minus five'), "
              "(6, 'Größe'), (7, 'first'), (7, 'second')",
              "INSERT INTO tblMenues VALUES ('frmA.mnuDatei', '&File')",
              "INSERT INTO tblControls VALUES ('frmA.lblName.Caption', 'Name'), "
              "('frmA.lbl''Quote.Caption', 'Apostrophe'), ('frmA.lblNull.Caption', NULL)"})
            QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

void TestStorages::storageKey_data()
{
    // A key that reads as a number gets the prefix ID: in front of its text exactly as written;
    // any other key stays as it is. The value is never normalised, so 007 and 7 remain two
    // different keys.
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain number") << "4711"
                                  << "ID:4711";
    QTest::newRow("leading zeros kept") << "007"
                                        << "ID:007";
    QTest::newRow("blank kept") << " 7"
                                << "ID: 7";
    QTest::newRow("negative") << "-5"
                              << "ID:-5";
    // Decimals and exponents count as numbers too, and the text is kept: 1.5e3 does not become
    // 1500.
    QTest::newRow("decimal and exponent") << "1.5e3"
                                          << "ID:1.5e3";
    QTest::newRow("control key") << "frmA.lblName.Caption"
                                 << "frmA.lblName.Caption";
    // The whole text has to be a number; leading digits are not enough.
    QTest::newRow("digits then text") << "12abc"
                                      << "12abc";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStorages::storageKey()
{
    QFETCH(QString, keyText);
    QFETCH(QString, key);
    QCOMPARE(KeyTableStorage::storageKey(keyText), key);
}

void TestStorages::tablePath_data()
{
    // The controls path is the starting point, and the other two are made from it by replacing
    // Control_ in the file name.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("menus");
    QTest::addColumn<QString>("strings");
    QTest::newRow("file name") << "/p/Language/Control_tavlin_EN.csv"
                               << "/p/Language/Menue_tavlin_EN.csv"
                               << "/p/Language/String_tavlin_EN.csv";
    // Folders of the path never change, whatever their names.
    QTest::newRow("folder named Control_") << "/p/Control_files/Control_x.csv"
                                           << "/p/Control_files/Menue_x.csv"
                                           << "/p/Control_files/String_x.csv";
    // With nothing to replace, all three tables come from the same file, a case
    // csvMissingFilesAndDisconnect() goes through with real data.
    QTest::newRow("without Control_") << "/p/texts.csv"
                                      << "/p/texts.csv"
                                      << "/p/texts.csv";
    // Every occurrence in the file name is replaced, not just the first.
    QTest::newRow("twice in the name") << "/p/Control_Control_x.xls"
                                       << "/p/Menue_Menue_x.xls"
                                       << "/p/String_String_x.xls";
}

void TestStorages::tablePath()
{
    QFETCH(QString, path);
    QFETCH(QString, menus);
    QFETCH(QString, strings);
    // Asking for the controls table must hand back the path unchanged.
    QCOMPARE(KeyTableStorage::tablePath(path, KeyTableStorage::Controls), path);
    QCOMPARE(KeyTableStorage::tablePath(path, KeyTableStorage::Menus), menus);
    QCOMPARE(KeyTableStorage::tablePath(path, KeyTableStorage::Strings), strings);
}

void TestStorages::csvLookups_data()
{
    addLookupColumns();
    QTest::newRow("string") << int(String) << "1"
                            << "One";
    QTest::newRow("string missing") << int(String) << "404" << kFallback;
    // An empty text counts as missing for a number, so the row for 9 does not hide the caller's
    // text.
    QTest::newRow("string with empty text") << int(String) << "9" << kFallback;
    // The file's row is stored under ID:007, and a search for number 7 does not match it.
    QTest::newRow("key text 007 is not 7") << int(String) << "7" << kFallback;
    QTest::newRow("key text ' 8' is not 8") << int(String) << "8" << kFallback;
    QTest::newRow("negative number") << int(String) << "-5"
                                     << "Minus five";
    QTest::newRow("control") << int(Control) << "frmA.lblName.Caption"
                             << "Name";
    // Names are compared without regard to letter case, in line with the duplicate check tested in
    // csvBrokenFiles().
    QTest::newRow("control, other letter case") << int(Control) << "FRMA.LBLNAME.caption"
                                                << "Name";
    // An empty caption and a missing key look the same to the caller: both give an empty string.
    QTest::newRow("control empty text") << int(Control) << "frmA.lblEmpty.Caption"
                                        << "";
    QTest::newRow("control missing") << int(Control) << "frmA.lblNone.Caption"
                                     << "";
    QTest::newRow("third field ignored") << int(Control) << "frmA.lblThree.Caption"
                                         << "second";
    QTest::newRow("text exactly as written") << int(Control) << "frmA.lblQuoted.Caption"
                                             << " \"Quoted\" 'x ";
    QTest::newRow("umlauts and euro") << int(Control) << "frmA.lblSize.Caption"
                                      << "Größe € ändern";
    QTest::newRow("menu") << int(Menu) << "frmA.mnuDatei"
                          << "&File";
    // The controls file says Name for this key, so the answer proves that the menus table was
    // asked.
    QTest::newRow("same key in menus file") << int(Menu) << "frmA.lblName.Caption"
                                            << "from the menus file";
    QTest::newRow("menu missing") << int(Menu) << "frmA.mnuNone"
                                  << "";
}

void TestStorages::csvLookups()
{
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    StorageCSV storage;
    qint32 number = 0;
    QString description;
    QVERIFY(storage.ConnectStorage(m_csvPath, number, description));
    QCOMPARE(ask(storage, Lookup(kind), key, kFallback), expected);
    // A miss is a normal answer and must not be logged, so this holds for the rows with missing
    // keys too.
    QVERIFY(m_env->log.isEmpty());
}

void TestStorages::csvBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("controls");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("usableKey"); // read before the failure, still answered

    const QString first = QStringLiteral("frmA.lblFirst.Caption\tFirst");
    // Without even a header line the connect fails, with another number than for a malformed row.
    // No row was read, so there is no key to try afterwards.
    QTest::newRow("empty file") << QByteArray() << 62 << QString();
    // The row after the blank line is well formed, yet loading stops at the blank one.
    QTest::newRow("blank line") << storageFile({QStringLiteral("Key\tText"), first, QString(),
                                                QStringLiteral("frmA.lblLater.Caption\tLater")})
                                << 9 << "frmA.lblFirst.Caption";
    // The last empty string yields a second line ending in a row, so a stray blank line at the end
    // of a file is an error just like one in the middle.
    QTest::newRow("blank line at the end")
        << storageFile({QStringLiteral("Key\tText"), first, QString()}) << 9
        << "frmA.lblFirst.Caption";
    QTest::newRow("line without tab")
        << storageFile({QStringLiteral("Key\tText"), first, QStringLiteral("no tab here")}) << 9
        << "frmA.lblFirst.Caption";
    // The two keys differ only in letter case and count as the same key. The text read first stays
    // in place, so the look-up still says First and not Again.
    QTest::newRow("key twice, other letter case")
        << storageFile(
               {QStringLiteral("Key\tText"), first, QStringLiteral("FRMA.lblFirst.Caption\tAgain")})
        << 457 << "frmA.lblFirst.Caption";
}

void TestStorages::csvBrokenFiles()
{
    QFETCH(QByteArray, controls);
    QFETCH(int, errorNumber);
    QFETCH(QString, usableKey);

    QTemporaryDir dir;
    // The name needs Control_ in it, or the strings file written below would not be the one
    // belonging to it.
    const QString path = dir.path() + QStringLiteral("/Control_broken.csv");
    writeFile(path, controls);
    // The strings file comes after the controls file and is never read.
    writeFile(dir.path() + QStringLiteral("/String_broken.csv"),
              storageFile({QStringLiteral("ID\tText"), QStringLiteral("1\tOne")}));

    StorageCSV storage;
    qint32 number = 0;
    QString description;
    QVERIFY(!storage.ConnectStorage(path, number, description));
    QCOMPARE(number, errorNumber);
    // The storage appends the module and function that failed, so the description tells the caller
    // where the error arose.
    QVERIFY(description.endsWith(
        QLatin1String(" (Modul StorageCSV - Function IStorage_ConnectStorage)")));
    QCOMPARE(m_env->log.size(), 1);
    // One failure is reported on both ways, to the caller and to the log, with the same number and
    // with exactly one entry.
    QCOMPARE(m_env->log.first().number, errorNumber);
    QCOMPARE(m_env->log.first().product, QStringLiteral("Varnel"));
    // A failed connect does not empty the tables; the rows read before the bad line still answer.
    if (!usableKey.isEmpty())
        QCOMPARE(storage.GetControlProperty(usableKey), QStringLiteral("First"));
    // The strings file is intact and holds number 1, so the fallback shows that loading stopped
    // before reaching it.
    QCOMPARE(storage.GetString(1, kFallback), kFallback);
}

void TestStorages::csvMissingFilesAndDisconnect()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Control_only.csv");
    writeFile(path, storageFile({QStringLiteral("Key\tText"),
                                 QStringLiteral("frmA.lblName.Caption\tName")}));
    StorageCSV storage;
    qint32 number = 0;
    QString description;
    // Menus and strings files missing: no error, empty tables.
    QVERIFY(storage.ConnectStorage(path, number, description));
    // A successful connect leaves the error number at the zero it was given.
    QCOMPARE(number, 0);
    QCOMPARE(storage.GetMenueCaption(QStringLiteral("frmA.mnuDatei")), QString());
    QCOMPARE(storage.GetString(1, kFallback), kFallback);
    QCOMPARE(storage.GetControlProperty(QStringLiteral("frmA.lblName.Caption")),
             QStringLiteral("Name"));

    // Disconnecting empties the tables: the key that was found a moment ago now gives an empty
    // string.
    storage.DisconnectStorage();
    QCOMPARE(storage.GetControlProperty(QStringLiteral("frmA.lblName.Caption")), QString());

    // A path without "Control_" fills all three tables from one file.
    const QString single = dir.path() + QStringLiteral("/all.csv");
    // Both kinds of key can share a file because a number is stored with the ID: prefix and so
    // cannot collide with a menu or control name.
    writeFile(single, storageFile({QStringLiteral("Key\tText"), QStringLiteral("1\tOne"),
                                   QStringLiteral("frmA.mnuDatei\t&File")}));
    StorageCSV same;
    // The same rows go into three separate tables, so reading them repeatedly must not count as a
    // key occurring twice.
    QVERIFY(same.ConnectStorage(single, number, description));
    QCOMPARE(same.GetString(1, kFallback), QStringLiteral("One"));
    QCOMPARE(same.GetMenueCaption(QStringLiteral("frmA.mnuDatei")), QStringLiteral("&File"));
    QVERIFY(m_env->log.isEmpty());
}

void TestStorages::dbLookups_data()
{
    addLookupColumns();
    QTest::newRow("string") << int(String) << "1"
                            << "One";
    // NULL, an empty text and a missing row all lead to the caller's text, as with the text files.
    QTest::newRow("string NULL") << int(String) << "2" << kFallback;
    QTest::newRow("string empty") << int(String) << "3" << kFallback;
    QTest::newRow("string missing") << int(String) << "404" << kFallback;
    QTest::newRow("negative number") << int(String) << "-5"
                                     << "Minus five";
    QTest::newRow("umlauts") << int(String) << "6"
                             << "Größe";
    // Unlike the text files, where a second row with the same key fails the connect, the database
    // accepts it and the first row wins.
    QTest::newRow("two rows: the first") << int(String) << "7"
                                         << "first";
    QTest::newRow("menu") << int(Menu) << "frmA.mnuDatei"
                          << "&File";
    QTest::newRow("menu missing") << int(Menu) << "frmA.mnuNone"
                                  << "";
    QTest::newRow("control") << int(Control) << "frmA.lblName.Caption"
                             << "Name";
    QTest::newRow("control NULL") << int(Control) << "frmA.lblNull.Caption"
                                  << "";
    // The key travels as a bound parameter: an apostrophe is just a character.
    QTest::newRow("apostrophe in key") << int(Control) << "frmA.lbl'Quote.Caption"
                                       << "Apostrophe";
    // As a bound value this is compared as one long name that no row has. Pasted into the SQL text
    // it would match every row and return some caption.
    QTest::newRow("injection attempt") << int(Control) << "x' OR '1'='1"
                                       << "";
}

void TestStorages::dbLookups()
{
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    StorageDB storage;
    qint32 number = 0;
    QString description;
    QVERIFY2(storage.ConnectStorage(m_dbPath, number, description), qPrintable(description));
    QCOMPARE(ask(storage, Lookup(kind), key, kFallback), expected);
    // As with the text files, neither a missing row nor a NULL text is worth a log entry.
    QVERIFY(m_env->log.isEmpty());
}

void TestStorages::dbFailures()
{
    QTemporaryDir dir;
    // Shared by the blocks below, so a value from one failure is still there when the next block
    // begins.
    qint32 number = 0;
    QString description;

    // A missing file fails and is not created.
    const QString missing = dir.path() + QStringLiteral("/missing.mdb");
    {
        StorageDB storage;
        QVERIFY(!storage.ConnectStorage(missing, number, description));
        // Only checked for being set, with no particular value expected.
        QVERIFY(number != 0);
        QVERIFY(description.endsWith(
            QLatin1String(" (Modul StorageDB - Function IStorage_ConnectStorage)")));
        // SQLite by default creates a database file that does not exist, so a mistyped path would
        // otherwise leave an empty file behind and seem to connect.
        QVERIFY(!QFile::exists(missing));
        QCOMPARE(m_env->log.size(), 1);
        // Not connected: the look-up fails, is logged, and still gives the German text.
        QCOMPARE(storage.GetString(1, kFallback), kFallback);
        QCOMPARE(storage.GetControlProperty(QStringLiteral("frmA.lblName.Caption")), QString());
        // One entry from the connect and one from each of the two look-ups.
        QCOMPARE(m_env->log.size(), 3);
    }

    // A file that is no database fails at connect.
    m_env->log.clear();
    const QString text = dir.path() + QStringLiteral("/text.mdb");
    // SQLite opens files lazily and looks at the content only on first access, so failing at
    // connect means the storage really reads from the file there. The repetition makes it longer
    // than SQLite's 100-byte file header.
    writeFile(text,
              QByteArray("this is no database, only some text that is long enough\n").repeated(20));
    {
        StorageDB storage;
        // The missing file left a non-zero number here; without the reset the check below would
        // pass even if nothing were reported.
        number = 0;
        QVERIFY(!storage.ConnectStorage(text, number, description));
        QVERIFY(number != 0);
        QCOMPARE(m_env->log.size(), 1);
    }

    // A database without the tables: every look-up logs again and gives the
    // German text or the empty text.
    m_env->log.clear();
    const QString empty = dir.path() + QStringLiteral("/empty.mdb");
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("empty"));
        db.setDatabaseName(empty);
        QVERIFY(db.open());
        // Creating some table makes SQLite write a real database file. The query is a temporary,
        // gone at the end of the statement and thus before the connection is removed.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE other (x INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("empty"));
    {
        StorageDB storage;
        // Connecting does not look for the tables; their absence shows only when a text is asked
        // for.
        QVERIFY(storage.ConnectStorage(empty, number, description));
        QCOMPARE(storage.GetString(1, kFallback), kFallback);
        QCOMPARE(storage.GetString(1, kFallback), kFallback);
        QCOMPARE(storage.GetMenueCaption(QStringLiteral("frmA.mnuDatei")), QString());
        // The same number was asked for twice and logged twice, so failures are not remembered.
        // Entries 0 and 1 come from GetString, entry 2 from GetMenueCaption.
        QCOMPARE(m_env->log.size(), 3);
        QVERIFY(m_env->log.at(0).text.endsWith(
            QLatin1String(" (Modul StorageDB - Function IStorage_GetString)")));
        QVERIFY(m_env->log.at(2).text.endsWith(
            QLatin1String(" (Modul StorageDB - Function IStorage_GetMenueCaption)")));

        // Disconnect twice reports nothing; a look-up afterwards fails quietly
        // towards the caller.
        storage.DisconnectStorage();
        // The second call has nothing left to close and must neither fail nor log.
        storage.DisconnectStorage();
        QCOMPARE(storage.GetString(1, kFallback), kFallback);
        // Three entries from before, none from the two disconnects and one from the look-up
        // without a connection.
        QCOMPARE(m_env->log.size(), 4);
    }
}

void TestStorages::workbookLookups_data()
{
    QTest::addColumn<QString>("extension");
    // Added before the common columns because the helper below streams the extension first.
    addLookupColumns();
    // Both formats run through the same rows, so the two readers are held to the same answers;
    // where they differ, the rows follow the loop.
    for (const char *ext : {"xls", "xlsx"}) {
        const QString e = QLatin1String(ext);
        // Names the row after its format, fills in the extension and returns the address of Qt's
        // row object so that the caller can stream the rest into it. A pointer is used because a
        // lambda with a deduced result would return the object by value, and QTestData cannot be
        // copied.
        const auto row = [&](const char *name) {
            return &(QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name))) << e);
        };
        *row("string") << int(String) << "1"
                       << "One";
        *row("key text 007 is not 7") << int(String) << "7" << kFallback;
        *row("umlauts") << int(String) << "42"
                        << "Größe";
        *row("negative number") << int(String) << "-5"
                                << "Minus five";
        *row("number shown as text") << int(String) << "3"
                                     << "12.5";
        *row("empty text cell") << int(String) << "5" << kFallback;
        *row("row after the end") << int(String) << "99" << kFallback;
        *row("control") << int(Control) << "frmTest.lblName.Caption"
                        << "Name (EN)";
        *row("rich text and umlauts") << int(Control) << "frmTest.cmdOK.Caption"
                                      << "Größe ändern";
        *row("number in control text") << int(Control) << "frmTest.lblCount.Caption"
                                       << "12.5";
        *row("control after the end") << int(Control) << "frmTest.lblHidden.Caption"
                                      << "";
        *row("header row never read") << int(Control) << "Key"
                                      << "";
        *row("second sheet never read") << int(Control) << "decoy"
                                        << "";
        *row("menu") << int(Menu) << "frmTest.mnuDateiEnde"
                     << "E&xit";
    }
    // FreeXL gives no number formats: dates come in ISO form from .xls.
    QTest::newRow("xls date") << "xls" << int(String) << "4"
                              << "2004-12-24";
    // The .xlsx reader knows the cell's format and gives the date as the sheet shows it.
    QTest::newRow("xlsx date as formatted") << "xlsx" << int(String) << "4"
                                            << "24.12.2004";
    // The key is taken as displayed, so the cell holding 8 is stored as ID:008 and number 8 misses
    // it, just as 7 misses 007.
    QTest::newRow("xlsx key 8 shown as 008") << "xlsx" << int(String) << "8" << kFallback;
}

void TestStorages::workbookLookups()
{
    QFETCH(QString, extension);
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    AppFolders::setProgramFolder(m_dir.path()); // no translator marker there
    StorageExcel storage;
    qint32 number = 0;
    QString description;
    // TAVLIN_TEST_DATA has to be defined as a string literal by the build, because it is joined
    // with the next literal at compile time.
    const QString path = QStringLiteral(TAVLIN_TEST_DATA "/localisation/Control_test.") + extension;
    QVERIFY2(storage.ConnectStorage(path, number, description), qPrintable(description));
    QCOMPARE(ask(storage, Lookup(kind), key, kFallback), expected);
    QVERIFY(m_env->log.isEmpty());
}

void TestStorages::workbookTranslatorMode_data()
{
    // In translator mode other columns of the same workbooks are used: controls have their key in
    // column 2 and their text in column 6, menus use 2 and 4, strings 1 and 4. The English text
    // thus becomes the key for controls and menus, while strings keep their number.
    QTest::addColumn<QString>("extension");
    addLookupColumns();
    for (const char *ext : {"xls", "xlsx"}) {
        const QString e = QLatin1String(ext);
        const auto row = [&](const char *name) {
            return &(QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name))) << e);
        };
        *row("controls: key 2, text 6") << int(Control) << "Name (EN)"
                                        << "Name (translator)";
        *row("controls: column 1 no key") << int(Control) << "frmTest.lblName.Caption"
                                          << "";
        *row("menus: key 2, text 4") << int(Menu) << "&File"
                                     << "&Fichier (translator)";
        *row("strings: key 1, text 4") << int(String) << "1"
                                       << "Eins (translator)";
        *row("strings: empty column 4") << int(String) << "42" << kFallback;
    }
}

void TestStorages::workbookTranslatorMode()
{
    QFETCH(QString, extension);
    QFETCH(int, kind);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // A program folder for this row alone, because a marker in m_dir would switch
    // workbookLookups() to translator mode as well.
    QTemporaryDir program;
    AppFolders::setProgramFolder(program.path());
    // The folder must be set before this, as the marker's path depends on it. The file is empty:
    // it is its presence that counts.
    writeFile(StorageExcel::translatorModeMarker(), QByteArray());
    StorageExcel storage;
    qint32 number = 0;
    QString description;
    const QString path = QStringLiteral(TAVLIN_TEST_DATA "/localisation/Control_test.") + extension;
    // The result is kept rather than checked at once, because a failing QVERIFY2 would return
    // before the program folder is reset and leave it set for the tests that follow.
    const bool connected = storage.ConnectStorage(path, number, description);
    AppFolders::setProgramFolder(QString());
    QVERIFY2(connected, qPrintable(description));
    // The marker's folder is no longer set at this point, so the columns must have been chosen
    // during the connect.
    QCOMPARE(ask(storage, Lookup(kind), key, kFallback), expected);
}

void TestStorages::workbookBroken()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Control_broken.xls");
    // A valid text table under a workbook's extension: the reader must reject it by content and
    // not fall back to reading text.
    writeFile(path, QByteArray("Key\tText\r\nfrmA.lblName.Caption\tName\r\n"));
    StorageExcel storage;
    qint32 number = 0;
    QString description;
    QVERIFY(!storage.ConnectStorage(path, number, description));
    // Every failure to read a workbook is expected under the storage's own constant here, not
    // under a number from the library.
    QCOMPARE(number, StorageExcel::ErrWorkbook);
    QVERIFY(description.endsWith(
        QLatin1String(" (Modul StorageExcel - Function IStorage_ConnectStorage)")));
    QCOMPARE(m_env->log.size(), 1);
    QCOMPARE(m_env->log.first().product, QStringLiteral("Varnel"));

    // A workbook with only the controls file: the other tables stay empty.
    QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/localisation/Control_test.xlsx"),
                dir.path() + QStringLiteral("/Control_alone.xlsx"));
    // Only the controls workbook was copied; its menus and strings companions stay behind in the
    // test data folder. As with the text files, their absence is no error.
    StorageExcel alone;
    QVERIFY(alone.ConnectStorage(dir.path() + QStringLiteral("/Control_alone.xlsx"), number,
                                 description));
    QCOMPARE(alone.GetMenueCaption(QStringLiteral("frmTest.mnuDatei")), QString());
    QCOMPARE(alone.GetString(1, kFallback), kFallback);
}

void TestStorages::numberFormats_data()
{
    // Values are given as the cell stores them, formats in the spreadsheet's own notation. This is
    // what decides how a number cell reads as a key or as a text.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("general integer") << 4711.0 << "General"
                                     << "4711";
    QTest::newRow("general decimal") << 12.5 << "General"
                                     << "12.5";
    QTest::newRow("fixed decimals") << 3.14159 << "0.00"
                                    << "3.14";
    // This is how a numeric cell ends up as a key with leading zeros, such as the 008 in
    // workbookLookups_data().
    QTest::newRow("leading zeros") << 7.0 << "000"
                                   << "007";
    // The percent sign also multiplies: 0.25 is shown as 25.
    QTest::newRow("percent") << 0.25 << "0%"
                             << "25%";
    QTest::newRow("thousands") << 1234567.0 << "#,##0"
                               << "1,234,567";
    // The part after the semicolon is for negative numbers and brings its own marking, so the
    // minus sign is dropped: -2 becomes (2.00) and not (-2.00).
    QTest::newRow("negative section") << -2.0 << "0.00;(0.00)"
                                      << "(2.00)";
    // Dates are day counts. 1 January 2004 is day 37987, and 358 days later comes 24 December, day
    // 38345.
    QTest::newRow("date") << 38345.0 << "dd.mm.yyyy"
                          << "24.12.2004";
    // The fraction is the part of the day: 0.75 of 24 hours is 18:00. The code mm means the month
    // after yyyy but minutes after hh, so the formatter has to look at what stands before it.
    QTest::newRow("date and time, minutes after hours") << 38345.75 << "yyyy-mm-dd hh:mm:ss"
                                                        << "2004-12-24 18:00:00";
    // Three letters m ask for the short month name, expected in English.
    QTest::newRow("month name") << 38345.0 << "mmm yy"
                                << "Dec 04";
    // Text in quotes is copied without the quotes and is not searched for format codes.
    QTest::newRow("quoted text") << 5.0 << "0\" Stück\""
                                 << "5 Stück";
}

void TestStorages::numberFormats()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    // A static function, so the formats can be tested without a workbook.
    QCOMPARE(WorkbookSheet::formatNumber(value, format), shown);
}

// Starts a QCoreApplication without a GUI, so the tests run on machines with no display.
QTEST_GUILESS_MAIN(TestStorages)
#include "tst_storages.moc"
