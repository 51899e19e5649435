/*
 * Runs the database layer's helpers against a real SQLite engine and compares what comes back with
 * fixed expectations. One in-memory connection, prepared once at the start, serves nearly all the
 * tests; the check for deleted content opens a database file of its own, because it reads the raw
 * bytes. Table t on the shared connection keeps its rows from one test to the next, so a test that
 * depends on its content empties it first. Tables of cases are filled by the _data slots, and the
 * test of the same name runs once for each row.
 */
#include "db/dberror.h"
#include "db/jetfunctions.h"
#include "db/rowreader.h"
#include "db/schema/tabledef.h"
#include "db/sqlitelayer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// The SQL layer on a bare connection: Unicode LIKE and collation, the Jet
// functions, Booleans kept at -1/0 and the mapping of engine errors.
class TestSqliteLayer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase before the other slots and cleanupTestCase after them; the rest
    // run in the order declared here. A slot ending in _data is not a test itself but supplies the
    // rows for its namesake, so the two names must stay in step.
    void initTestCase();
    void cleanupTestCase();
    void likeIgnoresCaseForAllLetters_data();
    void likeIgnoresCaseForAllLetters();
    void collationSortsAndComparesWithoutCase();
    void collationOrdersLettersBeforeAccents_data();
    void collationOrdersLettersBeforeAccents();
    void orderPrefixDecidesAsTheCollation();
    void jetFunctions_data();
    void jetFunctions();
    void jetFunctionErrors_data();
    void jetFunctionErrors();
    void firstAndLastTakeTheGroupsRows();
    void booleansAreStoredAsMinusOne();
    void errorsMapToTheNumbersCallersTest_data();
    void errorsMapToTheNumbersCallersTest();
    void datesRoundTrip();
    void rowReaderKeepsTypesAndBindsValues();
    void topWithTiesKeepsRowsTiedAtTheCut_data();
    void topWithTiesKeepsRowsTiedAtTheCut();
    void deletedContentLeavesTheFile_data();
    void deletedContentLeavesTheFile();

private:
    QVariant scalar(const QString &expression);
    // The handle is shared by the tests, and so are the tables behind it: what one slot leaves in
    // t is still there for the next.
    QSqlDatabase m_db;
};

void TestSqliteLayer::initTestCase()
{
    // The connection has a name of its own rather than being Qt's default one; cleanupTestCase has
    // to remove it under the same name.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("layer"));
    // An in-memory database lives only as long as its connection, so closing and reopening m_db
    // between tests would lose the tables made here.
    m_db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(m_db.open());
    QString why;
    // UNOCASE and functions such as Val or Nz are not part of SQLite itself, so the connection
    // must be prepared before any statement that uses them. A failure here stops the run with the
    // reason in the message.
    QVERIFY2(SqliteLayer::prepare(m_db, &why), qPrintable(why));
    QSqlQuery q(m_db);
    // The constraints serve the error tests, which need a NOT NULL and a UNIQUE column to violate.
    // UNIQUE uses SQLite's default byte comparison, so "ol" and "Ol" can both be stored for the
    // sorting tests.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                                  "grp TEXT, CONSTRAINT u UNIQUE (name))")));
    ErrPair err;
    // This table comes from the schema code instead of handwritten SQL, so the Boolean test checks
    // the columns as that code creates them, including one with a non-ASCII name.
    QVERIFY(Schema::execAll(m_db,
                            Schema::createStatements(Schema::TableDef{
                                QStringLiteral("tblFlags"),
                                {Schema::col(QStringLiteral("ID"), Schema::ColKind::Counter),
                                 Schema::col(QStringLiteral("Zurück"), Schema::ColKind::Bit),
                                 Schema::col(QStringLiteral("Opt"), Schema::ColKind::NullableBit)},
                                {}}),
                            err));
}

void TestSqliteLayer::cleanupTestCase()
{
    m_db.close();
    // Qt wants no QSqlDatabase copy left when a connection is removed, otherwise it warns that the
    // connection is still in use. Assigning an empty handle lets go of the member's copy first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("layer"));
}

QVariant TestSqliteLayer::scalar(const QString &expression)
{
    // The expression is pasted behind SELECT, so it may bring its own FROM clause, as the CD
    // number case does. Only the first column of the first row is returned. A failed statement or
    // an empty result gives a text starting with "ERROR: ", which jetFunctionErrors looks for.
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT ") + expression) || !q.next())
        return QStringLiteral("ERROR: ") + q.lastError().databaseText();
    return q.value(0);
}

void TestSqliteLayer::likeIgnoresCaseForAllLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("umlaut any case") << "Ärger im Büro"
                                     << "är%BÜRO" << true;
    QTest::newRow("ascii") << "Tavlin"
                           << "tav%" << true;
    QTest::newRow("cyrillic") << "Москва"
                              << "мос%" << true;
    // Lower-casing by context would turn the last capital sigma into the final form, while the
    // pattern ends in the ordinary small one. The row matches only if both sides fold to the same
    // letter.
    QTest::newRow("greek final sigma folds") << "ΟΔΟΣ"
                                             << "οδοσ" << true;
    QTest::newRow("underscore is one character") << "Öl"
                                                 << "_l" << true;
    // The clef lies outside the basic plane: two UTF-16 units, four bytes in UTF-8. The underscore
    // has to take it whole, or the x would no longer line up.
    QTest::newRow("underscore on a surrogate pair") << QString::fromUtf8("𝄞x") << "_x" << true;
    QTest::newRow("underscore needs a character") << "l"
                                                  << "_l" << false;
    QTest::newRow("percent in the middle") << "Blu-ray Disc"
                                           << "%ray%" << true;
    QTest::newRow("no match") << "DVD"
                              << "HD%" << false;
    // The star is a wildcard in Access patterns but not in SQL ones; here it stands for itself, so
    // "D*" does not match "DVD".
    QTest::newRow("star is literal") << "DVD"
                                     << "D*" << false;
    QTest::newRow("empty pattern matches empty only") << ""
                                                      << "" << true;
    // After the first X the second percent sign must stretch over "bX" before the final c fits; a
    // matcher that never retries a longer run would fail.
    QTest::newRow("backtracking") << "aXbXc"
                                  << "%X%c" << true;
}

void TestSqliteLayer::likeIgnoresCaseForAllLetters()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QSqlQuery q(m_db);
    QVERIFY(q.prepare(QStringLiteral("SELECT ? LIKE ?")));
    // Binding follows the order of the question marks: the text stands left of LIKE, the pattern
    // right.
    q.addBindValue(text);
    q.addBindValue(pattern);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toBool(), matches);
}

void TestSqliteLayer::collationSortsAndComparesWithoutCase()
{
    QSqlQuery q(m_db);
    // Rows of earlier tests would show up in the sorted list, and a name used twice would break
    // the UNIQUE constraint.
    QVERIFY(q.exec(QStringLiteral("DELETE FROM t")));
    for (const char *n : {"über", "Zebra", "Apfel", "ÜBER ALLES", "apfelbaum"}) {
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (name) VALUES (?)")));
        q.addBindValue(QString::fromUtf8(n));
        QVERIFY(q.exec());
    }
    QVERIFY(q.exec(QStringLiteral("SELECT name FROM t ORDER BY name COLLATE UNOCASE")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names, QStringList({"Apfel", "apfelbaum", "über", "ÜBER ALLES", "Zebra"}));
    QVERIFY(q.prepare(QStringLiteral("SELECT count(*) FROM t WHERE name = ? COLLATE UNOCASE")));
    // Only "über" equals "ÜBER" without case; "ÜBER ALLES" is longer and must not be counted,
    // hence 1.
    q.addBindValue(QStringLiteral("ÜBER"));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // Without the collation the comparison keeps SQLite's exact meaning.
    QVERIFY(q.prepare(QStringLiteral("SELECT count(*) FROM t WHERE name = ?")));
    q.addBindValue(QStringLiteral("ÜBER"));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestSqliteLayer::collationOrdersLettersBeforeAccents_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    // "Ärzte" is compared as "arzte" first, which puts it right after its shorter neighbour "Arzt"
    // and not behind "Zebra", where its bytes would place it.
    QTest::newRow("umlaut beside its letter")
        << QStringList{"Vorbis", "Ärzte", "Zebra", "Apfel", "Arzt"}
        << QStringList{"Apfel", "Arzt", "Ärzte", "Vorbis", "Zebra"};
    // "Straße" spells out to the letters of "Strasse", and the tie puts the plain spelling first.
    // "éclair" still precedes "Eclairs": the letters already differ in length, so the accent is
    // not consulted.
    QTest::newRow("sharp s as ss, accents dropped")
        << QStringList{"Strasse", "éclair", "Straße", "Eclairs", "Stras", "Ecke"}
        << QStringList{"Ecke", "éclair", "Eclairs", "Stras", "Strasse", "Straße"};
    // "OK" leads because k comes before l. Then "ol" and "Ol" tie and keep their insertion order,
    // "Öl" follows on its accent, and "ölig" comes later because it has more letters.
    QTest::newRow("ties on the accent, case and ASCII untouched")
        << QStringList{"Öl", "ol", "Ol", "oma", "OK", "ölig"}
        << QStringList{"OK", "ol", "Ol", "Öl", "ölig", "oma"};
    // An A followed by a combining diaeresis must sort like a single Ä, so it lands as "arger"
    // after "aether1". The ligature counts as two letters, which puts "Æther" just before
    // "Aether1".
    QTest::newRow("decomposed mark and ligature")
        << QStringList{QString::fromUtf8("A\u0308rger"), "Aas", "Zorn", "Æther", "Aether1"}
        << QStringList{"Aas", "Æther", "Aether1", QString::fromUtf8("A\u0308rger"), "Zorn"};
}

void TestSqliteLayer::collationOrdersLettersBeforeAccents()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QStringLiteral("DELETE FROM t")));
    // The rows go in one by one in list order. ID is the INTEGER PRIMARY KEY and so the rowid
    // itself, which grows with each insert and can stand for the insertion order below.
    for (const QString &n : std::as_const(names)) {
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (name) VALUES (?)")));
        q.addBindValue(n);
        QVERIFY(q.exec());
    }
    // The insertion order breaks exact ties ("ol"/"Ol" are equal without case).
    QVERIFY(q.exec(QStringLiteral("SELECT name FROM t ORDER BY name COLLATE UNOCASE, rowid")));
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    QCOMPARE(got, sorted);
    // An accent still tells two texts apart for "=", letter case does not.
    QVERIFY(q.prepare(QStringLiteral("SELECT ? = ? COLLATE UNOCASE, ? = ? COLLATE UNOCASE")));
    // The four values fill two comparisons: "ARZTE" with "arzte", which must be equal, and "Ärzte"
    // with "Arzte", which must not.
    q.addBindValue(QStringLiteral("ARZTE"));
    q.addBindValue(QStringLiteral("arzte"));
    q.addBindValue(QStringLiteral("Ärzte"));
    q.addBindValue(QStringLiteral("Arzte"));
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 0);
}

// The number a sort compares first must never order two texts otherwise
// than the collation does; where it cannot tell them apart the full
// comparison decides. Every pair of a varied list: accents, case, spelt-out
// letters, marks, letters beyond the table, texts sharing their start.
void TestSqliteLayer::orderPrefixDecidesAsTheCollation()
{
    // The list mixes texts equal but for case, the same letter written precomposed and decomposed,
    // a lone combining mark, an empty text, and long texts that differ only near the end, where a
    // key of fixed size may run out.
    const QStringList texts{"",
                            "a",
                            "A",
                            "Ab",
                            "ab",
                            "abc",
                            "abd",
                            "Abc1",
                            "Ärzte",
                            "Arzte",
                            "ARZTE",
                            "ärzte",
                            "Ärger",
                            "Zebra",
                            "zebra",
                            "Z",
                            "Ærø",
                            "Aerø",
                            "aero",
                            "Aes",
                            "Öl",
                            "öl",
                            "OL",
                            "ol",
                            "ölig",
                            "Œuvre",
                            "oeuvre",
                            "ß",
                            "ss",
                            "SS",
                            "Straße",
                            "strasse",
                            "Éclair",
                            "eclair",
                            "Ecke",
                            "10",
                            "9",
                            " x",
                            "\u00e9",
                            "e\u0301",
                            "A\u0308rzte",
                            "\u0301",
                            "\U0001D538bc",
                            "\U0001D539",
                            "\u4e2d\u6587",
                            "\u4e2d",
                            "\u3042",
                            "~",
                            "\u00ff",
                            "\u0178",
                            "\u0142\u00f3d\u017a",
                            "lodz",
                            "\u0111",
                            "d",
                            "abcdef",
                            "abcdeg",
                            "ABCDEFGH",
                            "abcdefgi",
                            "abcde\u00e9",
                            "Straßenbahn",
                            "Strassenbahn1"};
    // Counts the ordered pairs that the prefix alone separates. Without it, a prefix that came out
    // the same for every text would pass the loop without a single check.
    int decided = 0;
    for (const QString &a : texts) {
        const QByteArray x = a.toUtf8();
        // The key is two 64-bit numbers compared as a pair: the second matters only when the first
        // ones are equal.
        quint64 kx[2];
        Jet::noCaseOrderPrefix(x.constData(), int(x.size()), kx);
        const std::pair<quint64, quint64> px(kx[0], kx[1]);
        for (const QString &b : texts) {
            const QByteArray y = b.toUtf8();
            quint64 ky[2];
            Jet::noCaseOrderPrefix(y.constData(), int(y.size()), ky);
            const std::pair<quint64, quint64> py(ky[0], ky[1]);
            const int full =
                Jet::compareNoCaseUtf8(x.constData(), int(x.size()), y.constData(), int(y.size()));
            // Equal prefixes promise nothing: the texts may be the same or differ further on, and
            // the full comparison settles it.
            if (px == py)
                continue;
            ++decided;
            // The test for zero is needed as well. With px greater than py and full equal to 0,
            // both sides of the first comparison are false and would agree, although the prefix
            // separates two texts the collation calls equal.
            QVERIFY2((px < py) == (full < 0) && full != 0,
                     qPrintable(QStringLiteral("\"%1\" against \"%2\"").arg(a, b)));
        }
    }
    // Most pairs are told apart by the number alone.
    QVERIFY(decided > texts.size() * texts.size() / 2);
}

void TestSqliteLayer::jetFunctions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    // Truth values follow Jet: -1 for true, 0 for false.
    QTest::newRow("IsNumeric number text") << "IsNumeric(' 12.5 ')" << QVariant(-1);
    QTest::newRow("IsNumeric word") << "IsNumeric('12a')" << QVariant(0);
    QTest::newRow("IsNumeric NULL") << "IsNumeric(NULL)" << QVariant(0);
    // Blanks inside the number are skipped too, so "12 34" reads as 1234; reading ends at the
    // first letter.
    QTest::newRow("Val skips blanks, stops at letters") << "Val(' 12 34abc')" << QVariant(1234);
    QTest::newRow("Val decimal") << "Val('3.75 kg')" << QVariant(3.75);
    QTest::newRow("Val hex") << "Val('&HFF')" << QVariant(255);
    QTest::newRow("Val no number") << "Val('CD A')" << QVariant(0);
    // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    QTest::newRow("CLng rounds half to even") << "CLng(2.5)" << QVariant(2);
    QTest::newRow("CLng 3.5") << "CLng(3.5)" << QVariant(4);
    QTest::newRow("CLng of text") << "CLng('41.6')" << QVariant(42);
    QTest::newRow("CInt negative") << "CInt(-2.5)" << QVariant(-2);
    // Fix and Int differ only below zero: Fix cuts -3.7 to -3, while Int goes down from -3.2 to
    // -4.
    QTest::newRow("Fix toward zero") << "Fix(-3.7)" << QVariant(-3);
    QTest::newRow("Int floors") << "Int(-3.2)" << QVariant(-4);
    // ISNULL is an operator in SQLite's grammar, and LEFT and RIGHT are join keywords. The
    // brackets make the parser read them as plain function names.
    QTest::newRow("IsNull, a keyword, in brackets") << "[IsNull](NULL)" << QVariant(-1);
    QTest::newRow("Nz default") << "Nz(NULL, 'leer')" << QVariant("leer");
    QTest::newRow("Nz value") << "Nz('x', 'leer')" << QVariant("x");
    // Length counts characters, not bytes: the text has 6 characters but takes 7 bytes in UTF-8.
    QTest::newRow("Len of umlauts") << "Len('Grösse')" << QVariant(6);
    QTest::newRow("Left") << "[Left]('Tavlin', 3)" << QVariant("Tav");
    QTest::newRow("Right") << "[Right]('Tavlin', 2)" << QVariant("in");
    QTest::newRow("Mid") << "Mid('Tavlin', 2, 3)" << QVariant("avl");
    QTest::newRow("Mid to the end") << "Mid('Tavlin', 4)" << QVariant("lin");
    // The sharp s becomes two letters, so the result is one character longer than the input.
    QTest::newRow("UCase unicode") << "UCase('größe')" << QVariant("GRÖSSE");
    QTest::newRow("LCase unicode") << "LCase('ÄRGER')" << QVariant("ärger");
    QTest::newRow("InStr ignores case") << "InStr('Blu-ray Disc', 'RAY')" << QVariant(5);
    // Positions count from 1, and b stands at 2 and 5. A search from 6 finds neither and gives 0.
    QTest::newRow("InStr with start") << "InStr(6, 'abcabc', 'b')" << QVariant(0);
    QTest::newRow("InStr missing") << "InStr('DVD', 'x')" << QVariant(0);
    QTest::newRow("Year") << "Year('2007-11-20 10:11:12')" << QVariant(2007);
    QTest::newRow("Month") << "Month('2007-11-20 10:11:12')" << QVariant(11);
    QTest::newRow("Day of a date without time") << "Day('2007-11-20')" << QVariant(20);
    QTest::newRow("Minute") << "Minute('2007-11-20 10:11:12')" << QVariant(11);
    // Month 13 of 2007 carries over into January 2008.
    QTest::newRow("DateSerial rolls over")
        << "DateSerial(2007, 13, 1)" << QVariant("2008-01-01 00:00:00");
    // 65 minutes become one hour and five minutes, and a pure time comes back without a date part.
    QTest::newRow("TimeSerial of a song length") << "TimeSerial(0, 65, 5)" << QVariant("01:05:05");
    // 5430 / 60.0 is 90.5, which Format rounds up to 91, unlike CLng, which would take the even
    // 90.
    QTest::newRow("Format whole minutes") << "Format(5430 / 60.0, '0')" << QVariant("91");
    QTest::newRow("Format two decimals") << "Format(1.005e1, '0.00')" << QVariant("10.05");
    // In these patterns mm is the month and nn the minute.
    QTest::newRow("Format date") << "Format('2007-11-20 10:11:12', 'dd.mm.yyyy hh:nn')"
                                 << QVariant("20.11.2007 10:11");
    // Numeric texts have IsNumeric -1 and sort before the words with 0. Val then puts 2 before 10,
    // where text order would not. "B" and "a1" both have Val 0, so plain byte order decides, with
    // capitals first.
    QTest::newRow("CD numbers sort numerically first")
        << "group_concat(v, ',') FROM (SELECT v FROM (SELECT '10' AS v UNION SELECT '2' UNION "
           "SELECT 'B' UNION SELECT 'a1') ORDER BY IsNumeric(v), Val(v), v)"
        << QVariant("2,10,B,a1");
    // The outer AND is SQLite's own operator, so true is 1 here and not -1.
    QTest::newRow("Now has the stored form")
        << "length(Now()) = 19 AND Now() LIKE '____-__-__ __:__:__'" << QVariant(1);
    // The date and the blank after it take 11 characters, so the time starts at the twelfth.
    QTest::newRow("Date is today at midnight") << "substr(Date(), 12)" << QVariant("00:00:00");
}

void TestSqliteLayer::jetFunctions()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    const QVariant v = scalar(expression);
    // Doubles are compared as numbers, with QCOMPARE's small tolerance. Everything else is
    // compared as text, so it does not matter whether the engine hands back a wider integer type
    // than the expected int.
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(v.toDouble(), expected.toDouble());
    else
        QCOMPARE(v.toString(), expected.toString());
}

void TestSqliteLayer::jetFunctionErrors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::newRow("CLng of a word") << "CLng('abc')";
    // 3000000000 is above 2147483647, the largest 32-bit value; likewise 40000 in the next row is
    // above the 16-bit limit of 32767.
    QTest::newRow("CLng overflow") << "CLng(3000000000)";
    QTest::newRow("CInt overflow") << "CInt(40000)";
    QTest::newRow("Mid from 0") << "Mid('abc', 0, 1)";
    QTest::newRow("Year of a word") << "Year('soon')";
}

void TestSqliteLayer::jetFunctionErrors()
{
    QFETCH(QString, expression);
    // The function has to raise an error in the statement; a silent NULL or 0 would fail here.
    QVERIFY(scalar(expression).toString().startsWith(QStringLiteral("ERROR: ")));
}

void TestSqliteLayer::firstAndLastTakeTheGroupsRows()
{
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QStringLiteral("DELETE FROM t")));
    // The IDs of group A go in as 5, 3, 9, so insertion order and ID order differ: by ID the first
    // name is "c" and the last "i". Group B has a single row, which is its first as well.
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO t (ID, name, grp) VALUES (5, 'e', 'A'), (3, 'c', 'A'), "
                              "(9, 'i', 'A'), (4, 'd', 'B')")));
    // First and Last depend on the order in which rows reach them, which the ORDER BY of the inner
    // query is there to set.
    QVERIFY(q.exec(
        QStringLiteral("SELECT grp, First(name), Last(name) FROM (SELECT * FROM t ORDER BY ID) "
                       "GROUP BY grp ORDER BY grp")));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("c"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("i"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("d"));
}

void TestSqliteLayer::booleansAreStoredAsMinusOne()
{
    QSqlQuery q(m_db);
    // Neither 1 nor 7 is the stored form of true; both must read back as -1.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO tblFlags (Zurück, Opt) VALUES (1, 7)")));
    const qlonglong id = q.lastInsertId().toLongLong();
    QVERIFY(q.exec(QStringLiteral("INSERT INTO tblFlags DEFAULT VALUES")));
    const qlonglong plain = q.lastInsertId().toLongLong();
    QVERIFY(q.exec(QStringLiteral("SELECT Zurück, Opt FROM tblFlags WHERE ID = %1").arg(id)) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), -1);
    QCOMPARE(q.value(1).toInt(), -1);
    // A new row is "no"; a settings flag stays NULL until written.
    QVERIFY(q.exec(QStringLiteral("SELECT Zurück, Opt FROM tblFlags WHERE ID = %1").arg(plain)) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(q.value(1).isNull());
    // The same conversion has to hold when an existing row is changed, not only on insert. The 0
    // written to Opt must stay apart from the NULL it replaces.
    QVERIFY(
        q.exec(QStringLiteral("UPDATE tblFlags SET Zurück = 1, Opt = 0 WHERE ID = %1").arg(plain)));
    QVERIFY(q.exec(QStringLiteral("SELECT Zurück, Opt FROM tblFlags WHERE ID = %1").arg(plain)) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), -1);
    QCOMPARE(q.value(1).toInt(), 0);
}

void TestSqliteLayer::errorsMapToTheNumbersCallersTest_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("number");
    QTest::newRow("syntax error") << "SELEC * FROM t" << DbError::SyntaxError;
    // Jet takes an unknown name in a query for a parameter that was given no value, so callers
    // expect that number for a missing column.
    QTest::newRow("unknown column") << "SELECT nosuchcolumn FROM t" << DbError::MissingParameter;
    QTest::newRow("unknown table") << "SELECT * FROM tblNothing" << DbError::TableNotFound;
    QTest::newRow("NOT NULL refused")
        << "INSERT INTO t (name) VALUES (NULL)" << DbError::RowRefused;
    // Both equal names are in the one statement, so the refusal does not depend on what earlier
    // tests left in t. SQLite undoes the whole statement, and neither row stays.
    QTest::newRow("duplicate refused")
        << "INSERT INTO t (name) VALUES ('dup'), ('dup')" << DbError::RowRefused;
}

void TestSqliteLayer::errorsMapToTheNumbersCallersTest()
{
    QFETCH(QString, statement);
    QFETCH(int, number);
    QSqlQuery q(m_db);
    QVERIFY(!q.exec(statement));
    QCOMPARE(DbError::fromSqlError(q.lastError()), number);
    // These codes are passed in directly, since a locked file or a file that is no database cannot
    // be provoked on the in-memory connection.
    QCOMPARE(DbError::fromSqlite(5 /* SQLITE_BUSY: file in use */, QString()),
             DbError::GeneralFailure);
    QCOMPARE(DbError::fromSqlite(26 /* SQLITE_NOTADB */, QString()), DbError::GeneralFailure);
}

void TestSqliteLayer::datesRoundTrip()
{
    // A leap day shortly before midnight shows up a lost second or a shifted day at once.
    const QDateTime dt(QDate(2008, 2, 29), QTime(23, 59, 58));
    QCOMPARE(SqliteLayer::toDbDateTime(dt), QStringLiteral("2008-02-29 23:59:58"));
    QCOMPARE(SqliteLayer::fromDbDateTime(QStringLiteral("2008-02-29 23:59:58")), dt);
    QCOMPARE(SqliteLayer::fromDbDateTime(QStringLiteral("2008-02-29")),
             QDateTime(QDate(2008, 2, 29), QTime(0, 0)));
    // A date in German order must come back invalid rather than be read with its parts mixed up.
    QVERIFY(!SqliteLayer::fromDbDateTime(QStringLiteral("29.02.2008")).isValid());
    QCOMPARE(SqliteLayer::toDbBool(true), -1);
}

void TestSqliteLayer::rowReaderKeepsTypesAndBindsValues()
{
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QStringLiteral("DELETE FROM t")));
    QVERIFY(q.exec(QStringLiteral(
        "INSERT INTO t (ID, name, grp) VALUES (1, 'Ärger', NULL), (2, 'b''c', 'x')")));
    RowSet rows;
    ErrPair err;
    // The value is bound, never pasted: the apostrophe needs no doubling.
    QVERIFY(readRows(
        m_db,
        QStringLiteral("SELECT ID, name, grp, 2.5, x'00ff' FROM t WHERE name LIKE ? OR name = ? "
                       "ORDER BY ID"),
        {QStringLiteral("ä%"), QStringLiteral("b'c")}, rows, err));
    QCOMPARE(rows.columns, QStringList({"ID", "name", "grp", "2.5", "x'00ff'"}));
    QCOMPARE(rows.rowCount(), 2);
    // Integers arrive as 64-bit values, and NULL, double and blob keep their kind as well instead
    // of all turning into text.
    QCOMPARE(rows.at(0, 0).typeId(), QMetaType::LongLong);
    QCOMPARE(rows.at(0, 1).toString(), QStringLiteral("Ärger"));
    QVERIFY(rows.at(0, 2).isNull());
    QCOMPARE(rows.at(1, 2).toString(), QStringLiteral("x"));
    QCOMPARE(rows.at(1, 3).toDouble(), 2.5);
    // The size is given because the data starts with a zero byte, where a length taken from the C
    // string would end at once.
    QCOMPARE(rows.at(1, 4).toByteArray(), QByteArray("\x00\xff", 2));

    // rows still holds the two rows of the successful read, so the count of 0 below shows that a
    // failed read empties it.
    QVERIFY(!readRows(m_db, QStringLiteral("SELECT * FROM tblNothing"), {}, rows, err));
    QCOMPARE(err.lngErrNo, DbError::TableNotFound);
    QVERIFY(err.strErrDescr.endsWith(QStringLiteral(" (Modul RowReader - Function readRows)")));
    QCOMPARE(rows.rowCount(), 0);
    // A default-made QSqlDatabase has no driver behind it; the reader must report that as a closed
    // object.
    QVERIFY(!readRows(QSqlDatabase(), QStringLiteral("SELECT 1"), {}, rows, err));
    QCOMPARE(err.lngErrNo, DbError::ClosedObject);
}

// Counts per value: a 5, b 5, c 3, d 3, e 1.
void TestSqliteLayer::topWithTiesKeepsRowsTiedAtTheCut_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("cut inside a tie at the top") << 1 << QStringList{"a", "b"};
    QTest::newRow("cut at the end of a tie") << 2 << QStringList{"a", "b"};
    // The third place falls on c with 3, and d has 3 as well, so four values come back for n = 3.
    QTest::newRow("cut inside a later tie") << 3 << QStringList{"a", "b", "c", "d"};
    QTest::newRow("all rows") << 5 << QStringList{"a", "b", "c", "d", "e"};
    QTest::newRow("more than there are") << 50 << QStringList{"a", "b", "c", "d", "e"};
    QTest::newRow("none") << 0 << QStringList{};
    QTest::newRow("negative") << -3 << QStringList{};
}

void TestSqliteLayer::topWithTiesKeepsRowsTiedAtTheCut()
{
    QFETCH(int, n);
    QFETCH(QStringList, expected);
    QSqlQuery q(m_db);
    // A temporary table belongs to the connection and outlasts a single data row, so later rows
    // find it in place and only empty it.
    QVERIFY(q.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ties (v TEXT)")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM ties")));
    // The values are seeded out of order, so a sorted result must come from the statement and not
    // from the order of insertion.
    const QList<QPair<QString, int>> seed = {{"e", 1}, {"c", 3}, {"b", 5}, {"d", 3}, {"a", 5}};
    for (const auto &[value, count] : seed) {
        for (int i = 0; i < count; ++i) {
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO ties (v) VALUES (?)")));
            q.addBindValue(value);
            QVERIFY(q.exec());
        }
    }
    // Ordering by Cnt alone leaves the order of tied values open. The last argument names v for
    // that, so that a comes before b and the list can be compared exactly.
    const QString sql = SqliteLayer::selectTopWithTies(
        QStringLiteral("v, Cnt"), QStringLiteral("SELECT v, COUNT(*) AS Cnt FROM ties GROUP BY v"),
        QStringLiteral("Cnt DESC"), n, QStringLiteral("v"));
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    // Just v and Cnt may come back; a helper column used for the cut must not reach the caller.
    QCOMPARE(q.record().count(), 2);
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    QCOMPARE(got, expected);
}

void TestSqliteLayer::deletedContentLeavesTheFile_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("manyGone"); // the 200 short entries
    QTest::newRow("entry with a picture deleted")
        << QStringLiteral("DELETE FROM t WHERE ID = 2") << false;
    // The row itself stays here: its content must vanish from the file although the entry is only
    // updated.
    QTest::newRow("picture and remark removed")
        << QStringLiteral("UPDATE t SET pic = NULL, remark = NULL WHERE ID = 2") << false;
    // Whole pages of entries go to the free list.
    QTest::newRow("many entries deleted")
        << QStringLiteral("DELETE FROM t WHERE ID = 2 OR ID >= 100") << true;
}

// What a user deletes is gone from the file he may pass on right after the
// delete, without a compaction: the connections keep the engine's
// secure_delete (Debian's engine zeroes deleted content), as a connection
// of the engine's own shell has it.
void TestSqliteLayer::deletedContentLeavesTheFile()
{
    QFETCH(QString, statement);
    QFETCH(bool, manyGone);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pictures.db"));
    // Insert and search build the text through the same function, so they cannot drift apart. It
    // is plain ASCII and has the same bytes in the UTF-8 file.
    auto shortRemark = [](int id) {
        return QStringLiteral("remark of entry %1, which goes").arg(id).toLatin1();
    };
    // A marker that a picture's random bytes cannot hold by chance.
    const QByteArray remark = QByteArrayLiteral("remark-that-must-go-").repeated(20);
    // 300 times 13 bytes make 3900, less than a 4096-byte page, so the mark crosses at most one
    // page border.
    const QByteArray pictureMark = QByteArrayLiteral("PICTURE-MARK-").repeated(300);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pictures"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QString why;
        QVERIFY2(SqliteLayer::prepare(db, &why), qPrintable(why));
        QSqlQuery q(db);
        // A raw connection tells the engine's own default, so the test does not fix a value that
        // differs between builds. This presumes that the test and Qt's driver run on engines with
        // the same default.
        sqlite3 *fresh = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &fresh), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(fresh, "PRAGMA secure_delete", -1, &st, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        const int engineDefault = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(fresh);
        QVERIFY(q.exec(QStringLiteral("PRAGMA secure_delete")) && q.next());
        QCOMPARE(q.value(0).toInt(), engineDefault);
        q.finish();

        // The page size can be set freely only while the database is still empty, so this comes
        // before the first table.
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_size = 4096")));
        QVERIFY(q.exec(
            QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, remark TEXT, pic BLOB)")));
        // One transaction spares a separate commit to disk for each of the 203 inserts.
        QVERIFY(db.transaction());
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO t (ID, remark, pic) VALUES (?, ?, ?)")));
        // The fixed seed gives the same picture bytes in every run, so a failure can be repeated.
        QRandomGenerator random(84);
        for (int id = 1; id <= 3; ++id) {
            // 70 KB: a picture on overflow pages of its own.
            QByteArray picture(70 * 1024, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(picture.data()), picture.size() / 4);
            // The mark replaces as many bytes as it has, so the picture keeps its 71680 bytes.
            if (id == 2)
                picture.replace(1000, pictureMark.size(), pictureMark);
            q.bindValue(0, id);
            q.bindValue(1, id == 2 ? QString::fromLatin1(remark) : QStringLiteral("kept"));
            q.bindValue(2, picture);
            QVERIFY(q.exec());
        }
        for (int id = 100; id < 300; ++id) {
            q.bindValue(0, id);
            q.bindValue(1, QString::fromLatin1(shortRemark(id)));
            // A typed but empty QVariant is bound as NULL. Without pictures these entries are
            // short and many share a page, so deleting them frees whole pages.
            q.bindValue(2, QVariant(QMetaType(QMetaType::QByteArray)));
            QVERIFY(q.exec());
        }
        QVERIFY(db.commit());
        db.close();
    }
    // A file that cannot be opened gives an empty array, in which nothing is found; the isEmpty
    // check after the delete keeps that from passing as success.
    auto fileBytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The marks are long: a window of them lies whole on a page.
    const QByteArray remarkWindow = remark.left(40), pictureWindow = pictureMark.left(26);
    // The marks must be found before the delete, or their absence afterwards would prove nothing.
    QVERIFY(fileBytes().contains(remarkWindow));
    QVERIFY(fileBytes().contains(pictureWindow));
    QVERIFY(fileBytes().contains(shortRemark(150)));
    {
        // Qt reopens the registered connection under its name. To the engine it is a new one, so
        // it has to be prepared again before the delete runs.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("pictures"));
        QString why;
        QVERIFY2(SqliteLayer::prepare(db, &why), qPrintable(why));
        QSqlQuery q(db);
        QVERIFY(q.exec(statement));
        // 201 is entry 2 plus the 200 short entries from 100 to 299.
        QCOMPARE(q.numRowsAffected(), manyGone ? 201 : 1);
        // The other entries are whole.
        QVERIFY(q.exec(QStringLiteral("SELECT count(*), sum(length(pic)) FROM t WHERE remark = "
                                      "'kept'")) &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toLongLong(), 2 * 70 * 1024);
        q.finish();
        db.close();
    }
    // The handles and queries of both blocks are gone by now, so the connection can be removed
    // without Qt's warning.
    QSqlDatabase::removeDatabase(QStringLiteral("pictures"));
    const QByteArray after = fileBytes();
    QVERIFY(!after.isEmpty());
    QVERIFY(!after.contains(remarkWindow));
    QVERIFY(!after.contains(pictureWindow));
    QStringList left;
    for (int id = 100; id < 300; ++id)
        if (after.contains(shortRemark(id)))
            left << QString::number(id);
    // When only entry 2 is touched, all 200 short remarks must still be found, which also shows
    // that the search works on the changed file.
    QCOMPARE(left.size(), manyGone ? 0 : 200);
}

QTEST_GUILESS_MAIN(TestSqliteLayer)
#include "tst_sqlitelayer.moc"
